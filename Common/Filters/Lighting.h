#pragma once
// feDiffuseLighting and feSpecularLighting: the alpha of their input lit
// as a height map by their light-source child in lighting-color.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterLighting : public TSVGFilterCustom, public virtual ISVGFilterLighting {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;

  // The last light-source child in document order; none without one.
  // Found on each request, so it follows insertions and removals and never
  // outlives its element.
  RefPtr<ISVGFilterLightSource> GetLightSource() override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;

 protected:
  // Everything a lighting operation needs besides its constants.
  struct TLightingSetup {
    RefPtr<ISVGBuffer> In;
    RefPtr<ISVGRenderContext> RC;
    // The lighting colour in the output's colour space.
    TAlphaColor Color = 0;
    // surfaceScale times the device scale.
    double SurfaceScale = 1;
  };

  // Resolves the input, creates the output and the colour; False when the
  // input or the light is missing.
  bool Prepare(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer, TLightingSetup& aSetup);
  // A light position in the filter's primitive units mapped to the device
  // pixels of aIn.
  TSVGPoint3D LightPosition(TFilterEvaluation& aEval, ISVGRoot* aRoot, ISVGBuffer* aIn, double aX, double aY, double aZ);
  double SurfaceScaleAttribute() { return NumberAttribute("surfaceScale", 1); }
};

class TSVGFilterDiffuseLighting : public TSVGFilterLighting, public virtual ISVGFilterDiffuseLighting {
 public:
  using TSVGFilterLighting::TSVGFilterLighting;
  void AfterConstruction() override;

  // 1 and 1 when absent.
  double GetDiffuseConstant() override;
  double GetSurfaceScale() override { return SurfaceScaleAttribute(); }
  void SetDiffuseConstant(double aValue) override;
  void SetSurfaceScale(double aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

class TSVGFilterSpecularLighting : public TSVGFilterLighting, public virtual ISVGFilterSpecularLighting {
 public:
  using TSVGFilterLighting::TSVGFilterLighting;
  void AfterConstruction() override;

  // 1, 1 and 1 when absent.
  double GetSurfaceScale() override { return SurfaceScaleAttribute(); }
  double GetSpecularConstant() override;
  double GetSpecularExponent() override;
  void SetSpecularConstant(double aValue) override;
  void SetSpecularExponent(double aValue) override;
  void SetSurfaceScale(double aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
