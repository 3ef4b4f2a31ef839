#pragma once
// The light sources of the lighting primitives: feDistantLight,
// fePointLight and feSpotLight. They only hold numbers; the lighting
// primitive that contains one places and uses it.

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/ElementCore.h"

namespace vekt {

class TSVGFilterLightSource : public TSVGElement, public virtual ISVGFilterLightSource {
 public:
  using TSVGElement::TSVGElement;

 protected:
  void SetNumber(const std::string& aName, double aValue);
};

class TSVGFilterDistantLight : public TSVGFilterLightSource, public virtual ISVGFilterDistantLight {
 public:
  using TSVGFilterLightSource::TSVGFilterLightSource;
  void AfterConstruction() override;

  // Degrees; 0 when absent.
  double GetAzimuth() override;
  double GetElevation() override;
  void SetAzimuth(double aValue) override;
  void SetElevation(double aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
};

class TSVGFilterPointLight : public TSVGFilterLightSource, public virtual ISVGFilterPointLight {
 public:
  using TSVGFilterLightSource::TSVGFilterLightSource;
  void AfterConstruction() override;

  // In the filter's primitive units; 0 when absent.
  double GetX() override;
  double GetY() override;
  double GetZ() override;
  void SetX(double aValue) override;
  void SetY(double aValue) override;
  void SetZ(double aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
};

class TSVGFilterSpotLight : public TSVGFilterLightSource, public virtual ISVGFilterSpotLight {
 public:
  using TSVGFilterLightSource::TSVGFilterLightSource;
  void AfterConstruction() override;

  // 90 when absent; HasLimitingConeAngle tells an absent cone apart.
  double GetLimitingConeAngle() override;
  bool HasLimitingConeAngle();
  double GetPointsAtX() override;
  double GetPointsAtY() override;
  double GetPointsAtZ() override;
  // 1 when absent.
  double GetSpecularExponent() override;
  double GetX() override;
  double GetY() override;
  double GetZ() override;
  void SetLimitingConeAngle(double aValue) override;
  void SetPointsAtX(double aValue) override;
  void SetPointsAtY(double aValue) override;
  void SetPointsAtZ(double aValue) override;
  void SetSpecularExponent(double aValue) override;
  void SetX(double aValue) override;
  void SetY(double aValue) override;
  void SetZ(double aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
};

}  // namespace vekt
