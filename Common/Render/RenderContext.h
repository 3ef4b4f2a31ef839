#pragma once
// The back-end independent half of every render context: the scene
// handlers, alpha and luminance masks, saving, and the software filter
// operations. Drawing, state and resources are left to the back ends
// (every ISVGRenderContext operation not defined here stays pure virtual).
//
// Back ends keep the scene nesting count: BeginScene at depth 0 calls
// DoBeginScene (which a back end overrides by calling this one first, so
// the handler fires, then creating its drawing resources) and increments
// the depth only on success; at a positive depth it only increments.
// EndScene at depth 1 calls DoEndScene; a positive depth is decremented.
//
// A back end that overrides one ApplyStroke overload should add
// `using TSVGBaseRenderContext::ApplyStroke;` so that the dash-less form
// stays visible on the derived class.

#include <string>

#include "Common/Core/Enumerations.h"
#include "Common/Core/IntfRender.h"
#include "Common/Render/Bitmap.h"

namespace vekt {

class TSVGBaseRenderContext : public TInterfacedObject, public virtual ISVGRenderContext {
 public:
  TSVGBaseRenderContext() = default;

  // What the back end offers, answered without an instance; back ends
  // declare their own static Capabilities.
  static TSVGRenderContextCapabilities Capabilities() { return {}; }

  TSVGMatrix GetGeometryMatrix() override { return TSVGMatrix::CreateIdentity(); }
  void SetGeometryMatrix(const TSVGMatrix&) override {}
  TNotifyEvent GetOnBeginScene() override { return FOnBeginScene; }
  TNotifyEvent GetOnEndScene() override { return FOnEndScene; }
  void SetOnBeginScene(TNotifyEvent aValue) override { FOnBeginScene = std::move(aValue); }
  void SetOnEndScene(TNotifyEvent aValue) override { FOnEndScene = std::move(aValue); }

  // The stroke without dashes: the full form with no dash array and dash
  // offset 0.
  void ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity, double aOpacity,
                   TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin, double aStrokeMiterLimit) final;
  using ISVGRenderContext::ApplyStroke;

  // Unknown: a back end that tracks its clip says more.
  TSVGRect GetClipBounds() override { return TSVGRect::CreateUndefined(); }

  // Saves the bitmap the context renders into; nothing without one.
  void SaveToFile(const std::string& aFilename) override;
  // Raises: only back ends with command lists draw them.
  void DrawCmdList(ISVGRenderContextCmdList* aCmdList, const TSVGRect& aDestRect) override;

  // Multiplies every byte of the context's pixels by the mask's alpha. Both
  // must cover the same pixels; nothing happens when either cannot be
  // mapped.
  void AlphaMask(ISVGBuffer* aMask) override;
  // Scales the pixels of aDest (a buffer that draws into this context) by
  // the luminance of aMask, worked out in aColorSpace, premultiplied; the
  // mask is read at the offset between the two buffers' destination
  // rectangles.
  void LuminanceToAlphaMask(ISVGBuffer* aDest, ISVGBuffer* aMask, TSVGColorSpace aColorSpace) override;

  // Software filter operations (FilterOps.cpp). Each maps its buffers,
  // converts inputs to the output's pixel format, runs one kernel and
  // releases the maps; a buffer that cannot be mapped makes it skip its
  // work. The result tells whether the operation ran (False: produced no
  // output, the caller treats the result as empty).
  bool FilterBlend(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, TSVGBlendMode aBlendMode) override;
  bool FilterColorMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, const TSVGNumberArray& aColorMatrix) override;
  bool FilterColorMatrixAlphaMask(ISVGBuffer* aIn, ISVGBuffer* aOut) override;
  bool FilterColorMatrixHueRotate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aHueRotate) override;
  bool FilterColorMatrixLuminanceToAlpha(ISVGBuffer* aIn, ISVGBuffer* aOut) override;
  bool FilterColorMatrixSaturate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSaturation) override;
  bool FilterComponentTransfer(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGFilterFunctionType aFuncR,
                               const TSVGNumberArray& aTableR, double aSlopeR, double aInterceptR,
                               double aAmplitudeR, double aExponentR, double aOffsetR,
                               TSVGFilterFunctionType aFuncG, const TSVGNumberArray& aTableG, double aSlopeG,
                               double aInterceptG, double aAmplitudeG, double aExponentG, double aOffsetG,
                               TSVGFilterFunctionType aFuncB, const TSVGNumberArray& aTableB, double aSlopeB,
                               double aInterceptB, double aAmplitudeB, double aExponentB, double aOffsetB,
                               TSVGFilterFunctionType aFuncA, const TSVGNumberArray& aTableA, double aSlopeA,
                               double aInterceptA, double aAmplitudeA, double aExponentA,
                               double aOffsetA) override;
  bool FilterComposite(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, TSVGCompositeOperator aOperator,
                       double aK1, double aK2, double aK3, double aK4) override;
  bool FilterConvert(ISVGBuffer* aBuffer, TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  bool FilterConvolveMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, int aKernelSizeX, int aKernelSizeY,
                            const TSVGNumberArray& aKernelMatrix, double aDivisor, double aBias,
                            const TSVGPoint& aOffset, TSVGEdgeMode aEdgeMode, bool aPreserveAlpha) override;
  bool FilterDisplacementMap(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, double aScale,
                             TSVGColorComponent aXChannelSelect, TSVGColorComponent aYChannelSelect,
                             TSVGColorSpace aMapColorSpace = csLinear) override;
  bool FilterFlood(ISVGBuffer* aOut, TAlphaColor aColor) override;
  bool FilterGaussianBlur(ISVGBuffer* aIn, ISVGBuffer* aOut, double aRadiusX, double aRadiusY) override;
  bool FilterMorphology(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGMorphologyOperator aMode, int aWidth,
                        int aHeight) override;
  bool FilterDistantDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                    double aDiffuseConstant, double aAzimuth, double aElevation,
                                    TAlphaColor aColor) override;
  bool FilterDistantSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                     double aSpecularConstant, double aSpecularExponent, double aAzimuth,
                                     double aElevation, TAlphaColor aColor) override;
  bool FilterPointDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                  double aDiffuseConstant, const TSVGPoint3D& aLightPosition,
                                  TAlphaColor aColor) override;
  bool FilterPointSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                   double aSpecularConstant, double aSpecularExponent,
                                   const TSVGPoint3D& aLightPosition, TAlphaColor aColor) override;
  bool FilterSpotDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aDiffuseConstant,
                                 const TSVGPoint3D& aLightPosition, const TSVGPoint3D& aPointsAt, double aFocus,
                                 double aLimitingConeAngle, TAlphaColor aColor) override;
  bool FilterSpotSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                  double aSpecularConstant, double aSpecularExponent,
                                  const TSVGPoint3D& aLightPosition, const TSVGPoint3D& aPointsAt, double aFocus,
                                  double aLimitingConeAngle, TAlphaColor aColor) override;
  bool FilterTurbulence(ISVGBuffer* aOut, const TSVGRect& aSubRegion, const TSVGPoint& aBaseFrequency,
                        int aNumOctaves, int aSeed, bool aNoise, bool aStitchable,
                        const TSVGMatrix& aMatrix) override;

 protected:
  // Called by the back end's BeginScene / EndScene for the outermost scene
  // only: they fire the handler (with this context as sender) when one is
  // assigned. DoBeginScene answers whether drawing may start; DoEndScene's
  // result is a back-end status code, 0 here.
  virtual bool DoBeginScene();
  virtual int DoEndScene();
  // Hooks for process-wide resources of a back end.
  virtual void SharedResourcesCreate() {}
  virtual void SharedResourcesDestroy() {}

 private:
  TNotifyEvent FOnBeginScene;
  TNotifyEvent FOnEndScene;
};

}  // namespace vekt
