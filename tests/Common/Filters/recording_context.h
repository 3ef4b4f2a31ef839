/*
 * Lets a test see which filter operations a paint issued, and with what arguments, while the
 * picture is still really drawn. Each Filter override first hands its arguments to Record, which
 * appends one TFilterCall to Log, then calls the base class explicitly and returns its result, so
 * an operation that fails is logged too. CreateRenderContext passes the same Log to the contexts
 * it makes, so work done on intermediate buffers lands in one list, in call order. A test paints
 * first and then reads Log directly or through Calls and Names.
 */
#pragma once
// A cairo context that records every software filter operation called on
// it or on the contexts of the buffers created from it, then runs it. A
// call keeps the device rectangles of its buffers (inputs first, the
// output last), the output's colour space and premultiplication, and its
// parameters as numbers in signature order (enumerations as their values,
// points as x, y[, z], colours as their 32-bit value).

#include <memory>
#include <string>
#include <vector>

#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {

struct TFilterCall {
  std::string Name;
  // One rectangle per input, then the output's: a blur gives two entries, a blend three, a flood
  // just one. A null input still takes its place as an undefined rectangle, while a null output
  // adds nothing, so the last entry is the output only if there was one.
  std::vector<TSVGRect> Buffers;
  // This and OutPremultiplied keep their defaults when the call had no output buffer.
  TSVGColorSpace OutColorSpace = csSRGB;
  bool OutPremultiplied = true;
  // Tests address these by index, so changing the order or number of values an override records
  // shifts what they read. A double holds a 32-bit colour exactly: 0xFFFF8000 is stored as
  // 4294934528 and casts back to the same TAlphaColor.
  std::vector<double> Args;
  // Arguments that are number lists go here rather than into Args, since their length varies;
  // empty for operations without one.
  std::vector<TSVGNumberArray> Tables;
};
using TFilterLog = std::vector<TFilterCall>;

class TRecordingContext : public TSVGContextD2dWic {
 public:
  // For the outermost context of a test. The default argument is evaluated at each construction,
  // so two contexts made without a log do not share one. Pass a log to gather several contexts
  // into one list.
  TRecordingContext(int aWidth, int aHeight, std::shared_ptr<TFilterLog> aLog = std::make_shared<TFilterLog>())
      : TSVGContextD2dWic(aWidth, aHeight, csSRGB, true, bqHighQuality), Log(std::move(aLog)) {}
  // For contexts made by CreateRenderContext, which must honour the requested colour space and
  // premultiplication instead of the fixed sRGB, premultiplied setup above. aLog must not be null,
  // because Record, Calls and Names dereference it unchecked.
  TRecordingContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                    std::shared_ptr<TFilterLog> aLog)
      : TSVGContextD2dWic(aWidth, aHeight, aColorSpace, aPremultiplied, bqHighQuality), Log(std::move(aLog)) {}

  // The calls named aName, in order.
  std::vector<TFilterCall> Calls(const std::string& aName) const {
    // The match is on the whole name, so FilterColorMatrix does not bring in
    // FilterColorMatrixSaturate. The entries are copies and stay valid when later painting grows
    // the log; no match gives an empty vector.
    std::vector<TFilterCall> calls;
    for (const TFilterCall& call : *Log)
      if (call.Name == aName) calls.push_back(call);
    return calls;
  }
  std::vector<std::string> Names() const {
    // Repeated operations stay repeated, so the result can be compared with an expected sequence
    // of steps.
    std::vector<std::string> names;
    for (const TFilterCall& call : *Log) names.push_back(call.Name);
    return names;
  }

  // Without this override, contexts for intermediate buffers would not be given this log, and
  // filter calls made on them would be missing from it. The child can create further contexts in
  // the same way, so nesting to any depth still feeds the one list.
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override {
    return RefPtr<ISVGRenderContext>(new TRecordingContext(aWidth, aHeight, aColorSpace, aPremultiplied, Log));
  }

  bool FilterBlend(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, TSVGBlendMode aBlendMode) override {
    // The explicit double(...) is needed here and below: inside braces C++ refuses an implicit
    // integer to double conversion as narrowing.
    Record("FilterBlend", {aIn1, aIn2}, aOut, {double(aBlendMode)});
    return TSVGContextD2dWic::FilterBlend(aIn1, aIn2, aOut, aBlendMode);
  }
  bool FilterColorMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, const TSVGNumberArray& aColorMatrix) override {
    // The matrix goes to Tables and Args stays empty, unlike the saturate and hue rotate variants,
    // whose single parameter is Args[0].
    Record("FilterColorMatrix", {aIn}, aOut, {}, {aColorMatrix});
    return TSVGContextD2dWic::FilterColorMatrix(aIn, aOut, aColorMatrix);
  }
  bool FilterColorMatrixAlphaMask(ISVGBuffer* aIn, ISVGBuffer* aOut) override {
    Record("FilterColorMatrixAlphaMask", {aIn}, aOut, {});
    // The base runs it through FilterColorMatrix; that call is not recorded.
    TSVGNumberArray alpha(20, 0.0);
    // The matrix has four rows of five, in the order R, G, B, A, so index 18 = 3 * 5 + 3 is the
    // alpha row's alpha factor. Output alpha equals input alpha and the colour rows stay zero. The
    // class-qualified call below bypasses virtual dispatch, which keeps this at one log entry.
    alpha[18] = 1;
    return TSVGContextD2dWic::FilterColorMatrix(aIn, aOut, alpha);
  }
  bool FilterColorMatrixHueRotate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aHueRotate) override {
    Record("FilterColorMatrixHueRotate", {aIn}, aOut, {aHueRotate});
    return TSVGContextD2dWic::FilterColorMatrixHueRotate(aIn, aOut, aHueRotate);
  }
  bool FilterColorMatrixLuminanceToAlpha(ISVGBuffer* aIn, ISVGBuffer* aOut) override {
    Record("FilterColorMatrixLuminanceToAlpha", {aIn}, aOut, {});
    return TSVGContextD2dWic::FilterColorMatrixLuminanceToAlpha(aIn, aOut);
  }
  bool FilterColorMatrixSaturate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSaturation) override {
    Record("FilterColorMatrixSaturate", {aIn}, aOut, {aSaturation});
    return TSVGContextD2dWic::FilterColorMatrixSaturate(aIn, aOut, aSaturation);
  }
  bool FilterComponentTransfer(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGFilterFunctionType aFuncR,
                               const TSVGNumberArray& aTableR, double aSlopeR, double aInterceptR, double aAmplitudeR,
                               double aExponentR, double aOffsetR, TSVGFilterFunctionType aFuncG,
                               const TSVGNumberArray& aTableG, double aSlopeG, double aInterceptG, double aAmplitudeG,
                               double aExponentG, double aOffsetG, TSVGFilterFunctionType aFuncB,
                               const TSVGNumberArray& aTableB, double aSlopeB, double aInterceptB, double aAmplitudeB,
                               double aExponentB, double aOffsetB, TSVGFilterFunctionType aFuncA,
                               const TSVGNumberArray& aTableA, double aSlopeA, double aInterceptA, double aAmplitudeA,
                               double aExponentA, double aOffsetA) override {
    // Six numbers per channel: R at 0 to 5, G at 6 to 11, B at 12 to 17, A at 18 to 23. The alpha
    // slope, for example, is Args[19]. Tables follows the same channel order, so alpha's table is
    // Tables[3]. Values are kept whatever the function type, even those that type has no use for.
    Record("FilterComponentTransfer", {aIn}, aOut,
           {double(aFuncR), aSlopeR, aInterceptR, aAmplitudeR, aExponentR, aOffsetR,
            double(aFuncG), aSlopeG, aInterceptG, aAmplitudeG, aExponentG, aOffsetG,
            double(aFuncB), aSlopeB, aInterceptB, aAmplitudeB, aExponentB, aOffsetB,
            double(aFuncA), aSlopeA, aInterceptA, aAmplitudeA, aExponentA, aOffsetA},
           {aTableR, aTableG, aTableB, aTableA});
    return TSVGContextD2dWic::FilterComponentTransfer(
        aIn, aOut, aFuncR, aTableR, aSlopeR, aInterceptR, aAmplitudeR, aExponentR, aOffsetR, aFuncG, aTableG, aSlopeG,
        aInterceptG, aAmplitudeG, aExponentG, aOffsetG, aFuncB, aTableB, aSlopeB, aInterceptB, aAmplitudeB,
        aExponentB, aOffsetB, aFuncA, aTableA, aSlopeA, aInterceptA, aAmplitudeA, aExponentA, aOffsetA);
  }
  bool FilterComposite(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, TSVGCompositeOperator aOperator,
                       double aK1, double aK2, double aK3, double aK4) override {
    // The four factors are logged for every operator, so Args always has five values.
    Record("FilterComposite", {aIn1, aIn2}, aOut, {double(aOperator), aK1, aK2, aK3, aK4});
    return TSVGContextD2dWic::FilterComposite(aIn1, aIn2, aOut, aOperator, aK1, aK2, aK3, aK4);
  }
  bool FilterConvolveMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, int aKernelSizeX, int aKernelSizeY,
                            const TSVGNumberArray& aKernelMatrix, double aDivisor, double aBias,
                            const TSVGPoint& aOffset, TSVGEdgeMode aEdgeMode, bool aPreserveAlpha) override {
    // The offset fills two slots, which puts the edge mode at Args[6] and the preserve-alpha flag,
    // as 0 or 1, at Args[7]. The kernel is Tables[0].
    Record("FilterConvolveMatrix", {aIn}, aOut,
           {double(aKernelSizeX), double(aKernelSizeY), aDivisor, aBias, aOffset.X, aOffset.Y, double(aEdgeMode),
            double(aPreserveAlpha)},
           {aKernelMatrix});
    return TSVGContextD2dWic::FilterConvolveMatrix(aIn, aOut, aKernelSizeX, aKernelSizeY, aKernelMatrix, aDivisor,
                                                   aBias, aOffset, aEdgeMode, aPreserveAlpha);
  }
  bool FilterDisplacementMap(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, double aScale,
                             TSVGColorComponent aXChannelSelect, TSVGColorComponent aYChannelSelect,
                             TSVGColorSpace aMapColorSpace) override {
    // Buffers[0] is aIn1, Buffers[1] is aIn2 and Buffers[2] the output; swapped inputs show up
    // only there.
    Record("FilterDisplacementMap", {aIn1, aIn2}, aOut,
           {aScale, double(aXChannelSelect), double(aYChannelSelect), double(aMapColorSpace)});
    return TSVGContextD2dWic::FilterDisplacementMap(aIn1, aIn2, aOut, aScale, aXChannelSelect, aYChannelSelect,
                                                    aMapColorSpace);
  }
  bool FilterFlood(ISVGBuffer* aOut, TAlphaColor aColor) override {
    // With no input, the output's rectangle is Buffers[0].
    Record("FilterFlood", {}, aOut, {double(aColor)});
    return TSVGContextD2dWic::FilterFlood(aOut, aColor);
  }
  bool FilterGaussianBlur(ISVGBuffer* aIn, ISVGBuffer* aOut, double aRadiusX, double aRadiusY) override {
    Record("FilterGaussianBlur", {aIn}, aOut, {aRadiusX, aRadiusY});
    return TSVGContextD2dWic::FilterGaussianBlur(aIn, aOut, aRadiusX, aRadiusY);
  }
  bool FilterMorphology(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGMorphologyOperator aMode, int aWidth,
                        int aHeight) override {
    Record("FilterMorphology", {aIn}, aOut, {double(aMode), double(aWidth), double(aHeight)});
    return TSVGContextD2dWic::FilterMorphology(aIn, aOut, aMode, aWidth, aHeight);
  }
  bool FilterDistantDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aDiffuseConstant,
                                    double aAzimuth, double aElevation, TAlphaColor aColor) override {
    // The colour comes last in each lighting call, here at Args[4]. Its index differs between
    // light kinds, as the position and cone values come before it.
    Record("FilterDistantDiffuseLighting", {aIn}, aOut,
           {aSurfaceScale, aDiffuseConstant, aAzimuth, aElevation, double(aColor)});
    return TSVGContextD2dWic::FilterDistantDiffuseLighting(aIn, aOut, aSurfaceScale, aDiffuseConstant, aAzimuth,
                                                           aElevation, aColor);
  }
  bool FilterDistantSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                     double aSpecularConstant, double aSpecularExponent, double aAzimuth,
                                     double aElevation, TAlphaColor aColor) override {
    // Specular calls insert the exponent at index 2, so whatever follows sits one place later than
    // in the diffuse call for the same light.
    Record("FilterDistantSpecularLighting", {aIn}, aOut,
           {aSurfaceScale, aSpecularConstant, aSpecularExponent, aAzimuth, aElevation, double(aColor)});
    return TSVGContextD2dWic::FilterDistantSpecularLighting(aIn, aOut, aSurfaceScale, aSpecularConstant,
                                                            aSpecularExponent, aAzimuth, aElevation, aColor);
  }
  bool FilterPointDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aDiffuseConstant,
                                  const TSVGPoint3D& aLightPosition, TAlphaColor aColor) override {
    // The light position is Args[2] to Args[4], in the coordinates the caller passed, and the
    // colour is Args[5].
    Record("FilterPointDiffuseLighting", {aIn}, aOut,
           {aSurfaceScale, aDiffuseConstant, aLightPosition.X, aLightPosition.Y, aLightPosition.Z, double(aColor)});
    return TSVGContextD2dWic::FilterPointDiffuseLighting(aIn, aOut, aSurfaceScale, aDiffuseConstant, aLightPosition,
                                                         aColor);
  }
  bool FilterPointSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aSpecularConstant,
                                   double aSpecularExponent, const TSVGPoint3D& aLightPosition,
                                   TAlphaColor aColor) override {
    Record("FilterPointSpecularLighting", {aIn}, aOut,
           {aSurfaceScale, aSpecularConstant, aSpecularExponent, aLightPosition.X, aLightPosition.Y,
            aLightPosition.Z, double(aColor)});
    return TSVGContextD2dWic::FilterPointSpecularLighting(aIn, aOut, aSurfaceScale, aSpecularConstant,
                                                          aSpecularExponent, aLightPosition, aColor);
  }
  bool FilterSpotDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aDiffuseConstant,
                                 const TSVGPoint3D& aLightPosition, const TSVGPoint3D& aPointsAt, double aFocus,
                                 double aLimitingConeAngle, TAlphaColor aColor) override {
    // Position at 2 to 4, target at 5 to 7, focus at 8, cone at 9, colour at 10. A spot without a
    // cone arrives as NaN and is logged as such; NaN never equals itself, so test it with
    // std::isnan rather than ==.
    Record("FilterSpotDiffuseLighting", {aIn}, aOut,
           {aSurfaceScale, aDiffuseConstant, aLightPosition.X, aLightPosition.Y, aLightPosition.Z, aPointsAt.X,
            aPointsAt.Y, aPointsAt.Z, aFocus, aLimitingConeAngle, double(aColor)});
    return TSVGContextD2dWic::FilterSpotDiffuseLighting(aIn, aOut, aSurfaceScale, aDiffuseConstant, aLightPosition,
                                                        aPointsAt, aFocus, aLimitingConeAngle, aColor);
  }
  bool FilterSpotSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aSpecularConstant,
                                  double aSpecularExponent, const TSVGPoint3D& aLightPosition,
                                  const TSVGPoint3D& aPointsAt, double aFocus, double aLimitingConeAngle,
                                  TAlphaColor aColor) override {
    // Twelve values: exponent at 2, position at 3 to 5, target at 6 to 8, focus at 9, cone at 10,
    // colour at 11.
    Record("FilterSpotSpecularLighting", {aIn}, aOut,
           {aSurfaceScale, aSpecularConstant, aSpecularExponent, aLightPosition.X, aLightPosition.Y,
            aLightPosition.Z, aPointsAt.X, aPointsAt.Y, aPointsAt.Z, aFocus, aLimitingConeAngle, double(aColor)});
    return TSVGContextD2dWic::FilterSpotSpecularLighting(aIn, aOut, aSurfaceScale, aSpecularConstant,
                                                         aSpecularExponent, aLightPosition, aPointsAt, aFocus,
                                                         aLimitingConeAngle, aColor);
  }
  bool FilterTurbulence(ISVGBuffer* aOut, const TSVGRect& aSubRegion, const TSVGPoint& aBaseFrequency,
                        int aNumOctaves, int aSeed, bool aNoise, bool aStitchable, const TSVGMatrix& aMatrix) override {
    // Sixteen values: the subregion's edges at 0 to 3, frequencies at 4 and 5, octaves at 6, seed
    // at 7, the two flags at 8 and 9, and the matrix from 10 to 15. The subregion is a parameter,
    // so it is not in Buffers, which holds just the output's rectangle.
    Record("FilterTurbulence", {}, aOut,
           {aSubRegion.Left, aSubRegion.Top, aSubRegion.Right, aSubRegion.Bottom, aBaseFrequency.X, aBaseFrequency.Y,
            double(aNumOctaves), double(aSeed), double(aNoise), double(aStitchable), aMatrix.m11, aMatrix.m12,
            aMatrix.m21, aMatrix.m22, aMatrix.m31, aMatrix.m32});
    return TSVGContextD2dWic::FilterTurbulence(aOut, aSubRegion, aBaseFrequency, aNumOctaves, aSeed, aNoise,
                                               aStitchable, aMatrix);
  }

  // Shared by this context and those created from it, so the entries outlive any single one of
  // them. Nothing in this class clears it: a second paint on the same context appends to the first
  // one's calls.
  std::shared_ptr<TFilterLog> Log;

 private:
  // Must run before the base operation so that entries stand in the order the calls were made. It
  // reads the buffers' properties and keeps no pointer to them, so an entry remains usable after
  // its buffers are gone.
  void Record(const std::string& aName, std::initializer_list<ISVGBuffer*> aInputs, ISVGBuffer* aOut,
              std::vector<double> aArgs, std::vector<TSVGNumberArray> aTables = {}) {
    TFilterCall call;
    call.Name = aName;
    // The placeholder for a null input keeps the later rectangles at their usual indices.
    for (ISVGBuffer* input : aInputs) call.Buffers.push_back(input ? input->GetAbsRect() : TSVGRect::CreateUndefined());
    if (aOut) {
      call.Buffers.push_back(aOut->GetAbsRect());
      call.OutColorSpace = aOut->GetColorSpace();
      call.OutPremultiplied = aOut->GetPremultiplied();
    }
    call.Args = std::move(aArgs);
    call.Tables = std::move(aTables);
    Log->push_back(std::move(call));
  }
};

}  // namespace vekt::test
