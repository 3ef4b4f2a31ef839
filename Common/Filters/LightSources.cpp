/*
 * Gives the three light source elements typed access to their numeric attributes. The classes add
 * no fields: a getter reads the attribute with a default for when it is missing, and a setter
 * writes the attribute through the shared SetNumber, so the element's attributes are the only copy
 * of a light's parameters. AttributeDataType declares which names hold numbers and leaves the
 * others to the base class.
 */
#include "Common/Filters/LightSources.h"

#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueWriters.h"

namespace vekt {

// Goes through SetAttribute like any other attribute change, so there is no cached number to keep
// in step with it.
void TSVGFilterLightSource::SetNumber(const std::string& aName, double aValue) {
  SetAttribute(aName, ConvertNumber(aValue));
}

void TSVGFilterDistantLight::AfterConstruction() {
  // The base runs first, so the type set after it is the one that stands.
  TSVGFilterLightSource::AfterConstruction();
  SetElementType(elFeDistantLight);
}

double TSVGFilterDistantLight::GetAzimuth() { return NumberAttribute("azimuth", 0); }
double TSVGFilterDistantLight::GetElevation() { return NumberAttribute("elevation", 0); }
void TSVGFilterDistantLight::SetAzimuth(double aValue) { SetNumber("azimuth", aValue); }
void TSVGFilterDistantLight::SetElevation(double aValue) { SetNumber("elevation", aValue); }

TSVGAttrDataType TSVGFilterDistantLight::AttributeDataType(const std::string& aAttributeName) {
  // A new numeric attribute needs its name here as well as a getter and a setter; otherwise the
  // base class decides its type.
  if (IsOneOf(aAttributeName, {"azimuth", "elevation"})) return adtNumber;
  return TSVGFilterLightSource::AttributeDataType(aAttributeName);
}

void TSVGFilterPointLight::AfterConstruction() {
  TSVGFilterLightSource::AfterConstruction();
  SetElementType(elFePointLight);
}

// Plain numbers, unlike the x and y of a filter primitive, which are TSVGDimension values.
double TSVGFilterPointLight::GetX() { return NumberAttribute("x", 0); }
double TSVGFilterPointLight::GetY() { return NumberAttribute("y", 0); }
double TSVGFilterPointLight::GetZ() { return NumberAttribute("z", 0); }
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

// The default of 90 is also a value that can be written. After SetLimitingConeAngle(90) this
// getter answers the same as before on a light without the attribute, but HasLimitingConeAngle
// changes from false to true.
double TSVGFilterSpotLight::GetLimitingConeAngle() { return NumberAttribute("limitingConeAngle", 90); }
// Tests for the typed attribute itself, not its value, so a cone of 0 counts as present.
bool TSVGFilterSpotLight::HasLimitingConeAngle() { return TypedAttribute("limitingConeAngle", adtNumber) != nullptr; }
double TSVGFilterSpotLight::GetPointsAtX() { return NumberAttribute("pointsAtX", 0); }
double TSVGFilterSpotLight::GetPointsAtY() { return NumberAttribute("pointsAtY", 0); }
double TSVGFilterSpotLight::GetPointsAtZ() { return NumberAttribute("pointsAtZ", 0); }
// Defaults to 1 rather than 0 because a power of 1 leaves its base unchanged, while a power of 0
// would flatten it to 1.
double TSVGFilterSpotLight::GetSpecularExponent() { return NumberAttribute("specularExponent", 1); }
double TSVGFilterSpotLight::GetX() { return NumberAttribute("x", 0); }
double TSVGFilterSpotLight::GetY() { return NumberAttribute("y", 0); }
double TSVGFilterSpotLight::GetZ() { return NumberAttribute("z", 0); }
// Writing a number cannot bring back the state without a cone; no setter here removes an
// attribute.
void TSVGFilterSpotLight::SetLimitingConeAngle(double aValue) { SetNumber("limitingConeAngle", aValue); }
void TSVGFilterSpotLight::SetPointsAtX(double aValue) { SetNumber("pointsAtX", aValue); }
void TSVGFilterSpotLight::SetPointsAtY(double aValue) { SetNumber("pointsAtY", aValue); }
void TSVGFilterSpotLight::SetPointsAtZ(double aValue) { SetNumber("pointsAtZ", aValue); }
void TSVGFilterSpotLight::SetSpecularExponent(double aValue) { SetNumber("specularExponent", aValue); }
void TSVGFilterSpotLight::SetX(double aValue) { SetNumber("x", aValue); }
void TSVGFilterSpotLight::SetY(double aValue) { SetNumber("y", aValue); }
void TSVGFilterSpotLight::SetZ(double aValue) { SetNumber("z", aValue); }

TSVGAttrDataType TSVGFilterSpotLight::AttributeDataType(const std::string& aAttributeName) {
  // The eight names match the eight number getters above.
  if (IsOneOf(aAttributeName, {"x", "y", "z", "pointsAtX", "pointsAtY", "pointsAtZ", "specularExponent",
                               "limitingConeAngle"}))
    return adtNumber;
  return TSVGFilterLightSource::AttributeDataType(aAttributeName);
}

}  // namespace vekt
