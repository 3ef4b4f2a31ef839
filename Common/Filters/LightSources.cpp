#include "Common/Filters/LightSources.h"

#include "Common/Core/ValueWriters.h"

namespace vekt {

namespace {

bool IsOneOf(const std::string& aName, std::initializer_list<const char*> aNames) {
  for (const char* name : aNames)
    if (aName == name) return true;
  return false;
}

}  // namespace

double TSVGFilterLightSource::Number(const std::string& aName, double aDefault) {
  RefPtr<ISVGAttribute> attr = TypedAttribute(aName, adtNumber);
  return attr ? attr->GetAsNumber() : aDefault;
}

void TSVGFilterLightSource::SetNumber(const std::string& aName, double aValue) {
  SetAttribute(aName, ConvertNumber(aValue));
}

void TSVGFilterDistantLight::AfterConstruction() {
  TSVGFilterLightSource::AfterConstruction();
  SetElementType(elFeDistantLight);
}

double TSVGFilterDistantLight::GetAzimuth() { return Number("azimuth", 0); }
double TSVGFilterDistantLight::GetElevation() { return Number("elevation", 0); }
void TSVGFilterDistantLight::SetAzimuth(double aValue) { SetNumber("azimuth", aValue); }
void TSVGFilterDistantLight::SetElevation(double aValue) { SetNumber("elevation", aValue); }

TSVGAttrDataType TSVGFilterDistantLight::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"azimuth", "elevation"})) return adtNumber;
  return TSVGFilterLightSource::AttributeDataType(aAttributeName);
}

void TSVGFilterPointLight::AfterConstruction() {
  TSVGFilterLightSource::AfterConstruction();
  SetElementType(elFePointLight);
}

double TSVGFilterPointLight::GetX() { return Number("x", 0); }
double TSVGFilterPointLight::GetY() { return Number("y", 0); }
double TSVGFilterPointLight::GetZ() { return Number("z", 0); }
void TSVGFilterPointLight::SetX(double aValue) { SetNumber("x", aValue); }
void TSVGFilterPointLight::SetY(double aValue) { SetNumber("y", aValue); }
void TSVGFilterPointLight::SetZ(double aValue) { SetNumber("z", aValue); }

TSVGAttrDataType TSVGFilterPointLight::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"x", "y", "z"})) return adtNumber;
  return TSVGFilterLightSource::AttributeDataType(aAttributeName);
}

void TSVGFilterSpotLight::AfterConstruction() {
  TSVGFilterLightSource::AfterConstruction();
  SetElementType(elFeSpotLight);
}

double TSVGFilterSpotLight::GetLimitingConeAngle() { return Number("limitingConeAngle", 90); }
bool TSVGFilterSpotLight::HasLimitingConeAngle() { return TypedAttribute("limitingConeAngle", adtNumber) != nullptr; }
double TSVGFilterSpotLight::GetPointsAtX() { return Number("pointsAtX", 0); }
double TSVGFilterSpotLight::GetPointsAtY() { return Number("pointsAtY", 0); }
double TSVGFilterSpotLight::GetPointsAtZ() { return Number("pointsAtZ", 0); }
double TSVGFilterSpotLight::GetSpecularExponent() { return Number("specularExponent", 1); }
double TSVGFilterSpotLight::GetX() { return Number("x", 0); }
double TSVGFilterSpotLight::GetY() { return Number("y", 0); }
double TSVGFilterSpotLight::GetZ() { return Number("z", 0); }
void TSVGFilterSpotLight::SetLimitingConeAngle(double aValue) { SetNumber("limitingConeAngle", aValue); }
void TSVGFilterSpotLight::SetPointsAtX(double aValue) { SetNumber("pointsAtX", aValue); }
void TSVGFilterSpotLight::SetPointsAtY(double aValue) { SetNumber("pointsAtY", aValue); }
void TSVGFilterSpotLight::SetPointsAtZ(double aValue) { SetNumber("pointsAtZ", aValue); }
void TSVGFilterSpotLight::SetSpecularExponent(double aValue) { SetNumber("specularExponent", aValue); }
void TSVGFilterSpotLight::SetX(double aValue) { SetNumber("x", aValue); }
void TSVGFilterSpotLight::SetY(double aValue) { SetNumber("y", aValue); }
void TSVGFilterSpotLight::SetZ(double aValue) { SetNumber("z", aValue); }

TSVGAttrDataType TSVGFilterSpotLight::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"x", "y", "z", "pointsAtX", "pointsAtY", "pointsAtZ", "specularExponent",
                               "limitingConeAngle"}))
    return adtNumber;
  return TSVGFilterLightSource::AttributeDataType(aAttributeName);
}

}  // namespace vekt
