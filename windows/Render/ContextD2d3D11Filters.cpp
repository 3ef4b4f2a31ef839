// The filter operations of the Direct3D 11 context as effect chains. Each
// input is converted to the format its effect reads and moved so that its
// pixels keep their absolute position; the chain's output is cropped to
// the output buffer and converted to the output buffer's format, so the
// image stored in the output is labelled as its pixels are and holds the
// pixels the software operation writes. Nothing is computed until the
// image is drawn or read.

#include <cmath>

#include "Common/Core/ValueWriters.h"
#include "Common/Render/FilterBlur.h"
#include "Common/Render/FilterConvolve.h"
#include "windows/Render/ContextD2d3D11.h"

namespace vekt {

namespace {

using d2d::ID2D1Image;

class TChain {
 public:
  TChain(TSVGContextD2d3D11& aRC, ISVGBuffer* aOut) : FRC(aRC), FOut(aOut) {
    if (!aOut) return;
    const TSVGRect srce = aOut->GetSrceRect();
    FWidth = SVGRoundToInt(srce.GetWidth());
    FHeight = SVGRoundToInt(srce.GetHeight());
    FOrigin = aOut->GetAbsRect().TopLeft();
  }

  bool Valid() const { return FOut && FWidth > 0 && FHeight > 0; }
  TSVGColorSpace ColorSpace() const { return FOut->GetColorSpace(); }
  bool Premultiplied() const { return FOut->GetPremultiplied(); }

  // The input's image in aColorSpace and aPremultiplied, at the output's
  // origin; null when the input is missing. Another kind of bitmap is
  // read through its pixels.
  RefPtr<ID2D1Image> Prepare(ISVGBuffer* aIn, TSVGColorSpace aColorSpace, bool aPremultiplied) {
    if (!aIn || !Valid()) return nullptr;
    RefPtr<ISVGBitmap> bitmap = aIn->GetBitmap();
    if (!bitmap) return nullptr;
    RefPtr<ID2D1Image> source;
    if (auto* image = dynamic_cast<ISVGImageD2d3D11*>(bitmap.get())) {
      source = image->GetID2D1Image();
    } else {
      const int width = bitmap->GetWidth();
      const std::vector<uint8_t> pixels =
          SVGBitmapPixels(bitmap.get(), width, bitmap->GetColorSpace(), bitmap->GetPremultiplied());
      if (pixels.empty()) return nullptr;
      source = FRC.CreateD2D1Bitmap1(width, bitmap->GetHeight(), width * 4, pixels.data());
    }
    RefPtr<ID2D1Image> result = FRC.EffectConvert(source.get(), bitmap->GetColorSpace(), aColorSpace,
                                                  bitmap->GetPremultiplied(), aPremultiplied);
    // Where the software operation reads the input: output position plus
    // this offset.
    const TPoint offset = (FOrigin - aIn->GetAbsRect().TopLeft()).Round();
    if (result && (offset.X != 0 || offset.Y != 0))
      result = FRC.EffectAffineTransform(result.get(), D2DTranslationMatrix(static_cast<float>(-offset.X),
                                                                            static_cast<float>(-offset.Y)));
    return result;
  }
  RefPtr<ID2D1Image> Prepare(ISVGBuffer* aIn, bool aPremultiplied) {
    return Prepare(aIn, ColorSpace(), aPremultiplied);
  }

  // As Prepare, covering exactly the output (transparent where the input
  // has no pixels), for the kernels that read neighbourhoods.
  RefPtr<ID2D1Image> PrepareWhole(ISVGBuffer* aIn, bool aPremultiplied) {
    return PrepareOver(aIn, aPremultiplied, Whole());
  }
  // The same over aArea, in the output's pixels.
  RefPtr<ID2D1Image> PrepareOver(ISVGBuffer* aIn, bool aPremultiplied, const d2d::D2D1_RECT_F& aArea) {
    RefPtr<ID2D1Image> image = Prepare(aIn, aPremultiplied);
    if (!image) return nullptr;
    const d2d::D2D1_RECT_F b = image->GetImageBounds();
    if (b.left == aArea.left && b.top == aArea.top && b.right == aArea.right && b.bottom == aArea.bottom)
      return image;
    RefPtr<ID2D1Image> clear = FRC.EffectCrop(FRC.EffectFlood(0).get(), aArea);
    return FRC.EffectCrop(FRC.EffectComposite(image.get(), clear.get(), coOver, 0, 0, 0, 0).get(), aArea);
  }

  // Stores aImage (in aColorSpace, aPremultiplied) cropped to the output
  // and converted to the output's format; False without an image.
  bool Finish(const RefPtr<ID2D1Image>& aImage, TSVGColorSpace aColorSpace, bool aPremultiplied) {
    if (!aImage) return false;
    RefPtr<ID2D1Image> image = FRC.EffectCrop(aImage.get(), Whole());
    image = FRC.EffectConvert(image.get(), aColorSpace, ColorSpace(), aPremultiplied, Premultiplied());
    if (!image) return false;
    FOut->SetBitmap(MakeRef<TSVGImageD2d3D11>(image.get(), FWidth, FHeight, ColorSpace(), Premultiplied()).get());
    return true;
  }
  bool Finish(const RefPtr<ID2D1Image>& aImage, bool aPremultiplied) {
    return Finish(aImage, ColorSpace(), aPremultiplied);
  }

  d2d::D2D1_RECT_F Whole() const { return {0, 0, static_cast<float>(FWidth), static_cast<float>(FHeight)}; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 private:
  TSVGContextD2d3D11& FRC;
  ISVGBuffer* FOut;
  int FWidth = 0, FHeight = 0;
  TSVGPoint FOrigin;
};

std::array<double, 20> MatrixOf(const TSVGNumberArray& aValues) {
  std::array<double, 20> m{};
  for (size_t i = 0; i < m.size() && i < aValues.size(); ++i) m[i] = aValues[i];
  return m;
}

}  // namespace

bool TSVGContextD2d3D11::FilterBlend(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, TSVGBlendMode aBlendMode) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  // Blended in the output's format, as the software kernel reads it.
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in1 = chain.Prepare(aIn1, premultiplied), in2 = chain.Prepare(aIn2, premultiplied);
  if (!in1 || !in2) return false;
  // Normal blending has no blend mode of its own: it is the source drawn
  // over the backdrop.
  if (aBlendMode == bmNormal)
    return chain.Finish(EffectComposite(in1.get(), in2.get(), coOver, 0, 0, 0, 0), premultiplied);
  return chain.Finish(EffectBlend(in1.get(), in2.get(), aBlendMode), premultiplied);
}

bool TSVGContextD2d3D11::FilterComposite(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                                         TSVGCompositeOperator aOperator, double aK1, double aK2, double aK3,
                                         double aK4) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in1 = chain.Prepare(aIn1, premultiplied), in2 = chain.Prepare(aIn2, premultiplied);
  if (!in1 || !in2) return false;
  return chain.Finish(EffectComposite(in1.get(), in2.get(), aOperator, aK1, aK2, aK3, aK4), premultiplied);
}

bool TSVGContextD2d3D11::FilterDisplacementMap(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, double aScale,
                                               TSVGColorComponent aXChannelSelect,
                                               TSVGColorComponent aYChannelSelect, TSVGColorSpace aMapColorSpace) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> image = chain.Prepare(aIn1, premultiplied);
  RefPtr<ID2D1Image> map = chain.Prepare(aIn2, aMapColorSpace, false);
  if (!image || !map) return false;
  return chain.Finish(EffectDisplacementMap(image.get(), map.get(), aScale, aXChannelSelect, aYChannelSelect),
                      premultiplied);
}

bool TSVGContextD2d3D11::FilterColorMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, const TSVGNumberArray& aColorMatrix) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in = chain.Prepare(aIn, premultiplied);
  if (!in) return false;
  // A matrix of another length leaves the colours as they are.
  if (aColorMatrix.size() != 20) return chain.Finish(in, premultiplied);
  return chain.Finish(EffectColorMatrix(in.get(), SVGColorMatrixToD2DMatrix5x4(MatrixOf(aColorMatrix)),
                                        premultiplied, true),
                      premultiplied);
}

bool TSVGContextD2d3D11::FilterColorMatrixAlphaMask(ISVGBuffer* aIn, ISVGBuffer* aOut) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in = chain.Prepare(aIn, premultiplied);
  if (!in) return false;
  return chain.Finish(EffectColorMatrix(in.get(), SVGColorMatrixToD2DMatrix5x4(MatrixOf(SVGColorMatrixAlpha())),
                                        premultiplied, true),
                      premultiplied);
}

bool TSVGContextD2d3D11::FilterColorMatrixHueRotate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aHueRotate) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in = chain.Prepare(aIn, premultiplied);
  if (!in) return false;
  return chain.Finish(EffectColorMatrixHueRotate(in.get(), aHueRotate), premultiplied);
}

bool TSVGContextD2d3D11::FilterColorMatrixLuminanceToAlpha(ISVGBuffer* aIn, ISVGBuffer* aOut) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in = chain.Prepare(aIn, premultiplied);
  if (!in) return false;
  return chain.Finish(EffectColorMatrixLuminanceToAlpha(in.get()), premultiplied);
}

bool TSVGContextD2d3D11::FilterColorMatrixSaturate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSaturation) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in = chain.Prepare(aIn, premultiplied);
  if (!in) return false;
  return chain.Finish(EffectColorMatrixSaturate(in.get(), aSaturation), premultiplied);
}

bool TSVGContextD2d3D11::FilterComponentTransfer(
    ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGFilterFunctionType aFuncR, const TSVGNumberArray& aTableR,
    double aSlopeR, double aInterceptR, double aAmplitudeR, double aExponentR, double aOffsetR,
    TSVGFilterFunctionType aFuncG, const TSVGNumberArray& aTableG, double aSlopeG, double aInterceptG,
    double aAmplitudeG, double aExponentG, double aOffsetG, TSVGFilterFunctionType aFuncB,
    const TSVGNumberArray& aTableB, double aSlopeB, double aInterceptB, double aAmplitudeB, double aExponentB,
    double aOffsetB, TSVGFilterFunctionType aFuncA, const TSVGNumberArray& aTableA, double aSlopeA,
    double aInterceptA, double aAmplitudeA, double aExponentA, double aOffsetA) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  // The tables apply to the colour as the output holds it (straight for
  // the filter elements), as in the software operation.
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> image = chain.Prepare(aIn, premultiplied);
  if (!image) return false;
  // Pixels without alpha count as transparent black, as in the software
  // operation: the identity matrix clears their straight colour once, before
  // the transfer steps (which leave it to this step).
  if (!premultiplied) {
    static const TSVGNumberArray identity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    image = EffectColorMatrix(image.get(), SVGColorMatrixToD2DMatrix5x4(MatrixOf(identity)), false, true);
    if (!image) return false;
  }
  const std::array<TSVGFilterFunctionType, 4> funcs{aFuncR, aFuncG, aFuncB, aFuncA};
  const std::array<const TSVGNumberArray*, 4> tables{&aTableR, &aTableG, &aTableB, &aTableA};
  const auto disabled = [&](TSVGFilterFunctionType aType) {
    std::array<bool, 4> disable{};
    bool any = false;
    for (size_t c = 0; c < 4; ++c) {
      disable[c] = funcs[c] != aType;
      any = any || !disable[c];
    }
    return std::pair{disable, any};
  };
  if (const auto [disable, any] = disabled(ffTable); any) image = EffectTableTransfer(image.get(), disable, tables, true);
  if (const auto [disable, any] = disabled(ffDiscrete); any && image)
    image = EffectDiscreteTransfer(image.get(), disable, tables, true);
  if (const auto [disable, any] = disabled(ffGamma); any && image)
    image = EffectGammaTransfer(image.get(), disable, {aAmplitudeR, aAmplitudeG, aAmplitudeB, aAmplitudeA},
                                {aExponentR, aExponentG, aExponentB, aExponentA},
                                {aOffsetR, aOffsetG, aOffsetB, aOffsetA}, true);
  if (const auto [disable, any] = disabled(ffLinear); any && image)
    image = EffectLinearTransfer(image.get(), disable, {aInterceptR, aInterceptG, aInterceptB, aInterceptA},
                                 {aSlopeR, aSlopeG, aSlopeB, aSlopeA}, true);
  return chain.Finish(image, premultiplied);
}

bool TSVGContextD2d3D11::FilterConvolveMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, int aKernelSizeX, int aKernelSizeY,
                                              const TSVGNumberArray& aKernelMatrix, double aDivisor, double aBias,
                                              const TSVGPoint& aOffset, TSVGEdgeMode aEdgeMode, bool aPreserveAlpha) {
  TChain chain(*this, aOut);
  if (!chain.Valid() || !aIn) return false;
  // The software kernel's checks: work beyond the budget fails; orders
  // outside the picture, a target outside the kernel or a matrix of another
  // length leave the output transparent.
  const int width = std::min(chain.Width(), SVGRoundToInt(aIn->GetSrceRect().GetWidth()));
  const int height = std::min(chain.Height(), SVGRoundToInt(aIn->GetSrceRect().GetHeight()));
  const int targetX = SVGRoundToInt(aOffset.X), targetY = SVGRoundToInt(aOffset.Y);
  if (static_cast<double>(aKernelSizeX) * aKernelSizeY * width * height > render::kMaxConvolveCells) return false;
  if (aKernelSizeX < 1 || aKernelSizeY < 1 || aKernelSizeX > width || aKernelSizeY > height || targetX < 0 ||
      targetY < 0 || targetX >= aKernelSizeX || targetY >= aKernelSizeY ||
      aKernelMatrix.size() != static_cast<size_t>(aKernelSizeX) * static_cast<size_t>(aKernelSizeY))
    return chain.Finish(EffectFlood(0), true);
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, premultiplied);
  if (!in) return false;
  return chain.Finish(EffectConvolveMatrix(in.get(), aKernelSizeX, aKernelSizeY, aKernelMatrix, aDivisor, aBias,
                                           aOffset, aEdgeMode, aPreserveAlpha),
                      premultiplied);
}

bool TSVGContextD2d3D11::FilterGaussianBlur(ISVGBuffer* aIn, ISVGBuffer* aOut, double aRadiusX, double aRadiusY) {
  TChain chain(*this, aOut);
  if (!aIn || !chain.Valid()) return false;
  // Blurred premultiplied, so that colours of transparent pixels do not
  // bleed into their neighbours; over the output widened by what the blur
  // reads beyond it.
  const render::TBlurMargins margins =
      render::SVGGaussianBlurMargins(aOut->GetAbsRect(), aIn->GetAbsRect(), aRadiusX, aRadiusY);
  const d2d::D2D1_RECT_F whole = chain.Whole();
  RefPtr<ID2D1Image> in = chain.PrepareOver(
      aIn, true,
      {whole.left - static_cast<float>(margins.Left), whole.top - static_cast<float>(margins.Top),
       whole.right + static_cast<float>(margins.Right), whole.bottom + static_cast<float>(margins.Bottom)});
  if (!in) return false;
  // The software blur's own bound on deviations, applied before they
  // become singles.
  const auto deviation = [](double d) { return std::isnan(d) ? d : std::min(d, 1e8); };
  return chain.Finish(EffectGaussianBlur(in.get(), deviation(aRadiusX), deviation(aRadiusY)), true);
}

bool TSVGContextD2d3D11::FilterMorphology(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGMorphologyOperator aMode,
                                          int aWidth, int aHeight) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const bool premultiplied = chain.Premultiplied();
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, premultiplied);
  if (!in) return false;
  // A radius below 1 in either direction leaves the input as it is; a
  // radius past the picture's size changes nothing more.
  if (aWidth < 1 || aHeight < 1) return chain.Finish(in, premultiplied);
  const int limit = std::max(chain.Width(), chain.Height());
  return chain.Finish(EffectMorphology(in.get(), aMode, std::min(aWidth, limit), std::min(aHeight, limit)),
                      premultiplied);
}

bool TSVGContextD2d3D11::FilterDistantDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                      double aDiffuseConstant, double aAzimuth, double aElevation,
                                                      TAlphaColor aColor) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, chain.Premultiplied());
  if (!in) return false;
  return chain.Finish(EffectDistantDiffuseLighting(in.get(), aSurfaceScale, aDiffuseConstant, aAzimuth, aElevation,
                                                   aColor),
                      chain.Premultiplied());
}

bool TSVGContextD2d3D11::FilterDistantSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                       double aSpecularConstant, double aSpecularExponent,
                                                       double aAzimuth, double aElevation, TAlphaColor aColor) {
  // The highlight's colour never exceeds its alpha: the effect's image is
  // premultiplied whatever the output holds, and is converted to it.
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, true);
  if (!in) return false;
  return chain.Finish(EffectDistantSpecularLighting(in.get(), aSurfaceScale, aSpecularConstant, aSpecularExponent,
                                                    aAzimuth, aElevation, aColor),
                      true);
}

bool TSVGContextD2d3D11::FilterPointDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                    double aDiffuseConstant, const TSVGPoint3D& aLightPosition,
                                                    TAlphaColor aColor) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, chain.Premultiplied());
  if (!in) return false;
  return chain.Finish(EffectPointDiffuseLighting(in.get(), aSurfaceScale, aDiffuseConstant, aLightPosition, aColor),
                      chain.Premultiplied());
}

bool TSVGContextD2d3D11::FilterPointSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                     double aSpecularConstant, double aSpecularExponent,
                                                     const TSVGPoint3D& aLightPosition, TAlphaColor aColor) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, true);
  if (!in) return false;
  return chain.Finish(EffectPointSpecularLighting(in.get(), aSurfaceScale, aSpecularConstant, aSpecularExponent,
                                                  aLightPosition, aColor),
                      true);
}

bool TSVGContextD2d3D11::FilterSpotDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                   double aDiffuseConstant, const TSVGPoint3D& aLightPosition,
                                                   const TSVGPoint3D& aPointsAt, double aFocus,
                                                   double aLimitingConeAngle, TAlphaColor aColor) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, chain.Premultiplied());
  if (!in) return false;
  return chain.Finish(EffectSpotDiffuseLighting(in.get(), aSurfaceScale, aDiffuseConstant, aLightPosition, aPointsAt,
                                                aFocus, aLimitingConeAngle, aColor),
                      chain.Premultiplied());
}

bool TSVGContextD2d3D11::FilterSpotSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                    double aSpecularConstant, double aSpecularExponent,
                                                    const TSVGPoint3D& aLightPosition, const TSVGPoint3D& aPointsAt,
                                                    double aFocus, double aLimitingConeAngle, TAlphaColor aColor) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  RefPtr<ID2D1Image> in = chain.PrepareWhole(aIn, true);
  if (!in) return false;
  return chain.Finish(EffectSpotSpecularLighting(in.get(), aSurfaceScale, aSpecularConstant, aSpecularExponent,
                                                 aLightPosition, aPointsAt, aFocus, aLimitingConeAngle, aColor),
                      true);
}

bool TSVGContextD2d3D11::FilterFlood(ISVGBuffer* aOut, TAlphaColor aColor) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  return chain.Finish(EffectFlood(aColor), true);
}

// The noise is computed in device pixels, as the software operation does:
// frequencies per device pixel, pixel (i, j) of the output sampled at the
// subregion's device origin plus (i, j), with no resampling. The values
// are the same numbers whatever the output's colour space.
bool TSVGContextD2d3D11::FilterTurbulence(ISVGBuffer* aOut, const TSVGRect& aSubRegion,
                                          const TSVGPoint& aBaseFrequency, int aNumOctaves, int aSeed, bool aNoise,
                                          bool aStitchable, const TSVGMatrix&) {
  TChain chain(*this, aOut);
  if (!chain.Valid()) return false;
  const TSVGPoint scale = GetAbsoluteScale();
  if (!(scale.X != 0) || !(scale.Y != 0) || !std::isfinite(scale.X) || !std::isfinite(scale.Y)) return false;
  const double x0 = aSubRegion.Left * scale.X, y0 = aSubRegion.Top * scale.Y;
  if (!(std::fabs(x0) < 1e9 && std::fabs(y0) < 1e9)) return false;
  const TSVGRect srce = aOut->GetSrceRect();
  RefPtr<ID2D1Image> noise =
      EffectTurbulence(TSVGRect::Create(x0, y0, x0 + srce.GetWidth(), y0 + srce.GetHeight()),
                       {aBaseFrequency.X / scale.X, aBaseFrequency.Y / scale.Y}, aNumOctaves, aSeed, aNoise,
                       aStitchable);
  const float dx = static_cast<float>(std::floor(static_cast<float>(x0)));
  const float dy = static_cast<float>(std::floor(static_cast<float>(y0)));
  if (noise && (dx != 0 || dy != 0)) noise = EffectAffineTransform(noise.get(), D2DTranslationMatrix(-dx, -dy));
  return chain.Finish(noise, true);
}

bool TSVGContextD2d3D11::FilterConvert(ISVGBuffer* aBuffer, TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (!aBuffer) return false;
  RefPtr<ISVGBitmap> bitmap = aBuffer->GetBitmap();
  auto* image = dynamic_cast<TSVGImageD2d3D11*>(bitmap.get());
  if (!image) return false;
  RefPtr<ID2D1Image> converted = EffectConvert(image->GetID2D1Image().get(), image->GetColorSpace(), aColorSpace,
                                               image->GetPremultiplied(), aPremultiplied);
  if (!converted) return false;
  image->SetID2D1Image(converted.get());
  image->SetFormat(aColorSpace, aPremultiplied);
  aBuffer->SetColorSpace(aColorSpace);
  aBuffer->SetPremultiplied(aPremultiplied);
  return true;
}

}  // namespace vekt
