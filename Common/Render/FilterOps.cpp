// The software filter operations of TSVGBaseRenderContext: each maps its
// buffers, converts the inputs to the output's pixel format, runs one pixel
// kernel and releases the maps (in reverse order, also when a kernel
// raises). Inputs are converted on their mapped copies, never in the
// buffers, and only the output is written back.
//
// The output is mapped first, write-only, so it starts cleared: when an
// input cannot be mapped the operation gives the cleared output back and
// answers False, and a result never holds the output's old pixels.

#include <cmath>
#include <optional>

#include "Common/Core/ValueWriters.h"
#include "Common/Render/FilterBlur.h"
#include "Common/Render/FilterConvolve.h"
#include "Common/Render/FilterKernels.h"
#include "Common/Render/FilterLighting.h"
#include "Common/Render/FilterMorphology.h"
#include "Common/Render/FilterTurbulence.h"
#include "Common/Render/RenderContext.h"

namespace vekt {

namespace {

using render::TSVGFilterBlend;
using render::TSVGFilterColorMatrix;
using render::TSVGFilterCompTrans;
using render::TSVGFilterConvolveMatrix;
using render::TSVGFilterCopy;
using render::TSVGFilterCopyAlpha;
using render::TSVGFilterDiffuseDistant;
using render::TSVGFilterDiffusePoint;
using render::TSVGFilterDiffuseSpot;
using render::TSVGFilterHueRotate;
using render::TSVGFilterLuminanceToAlpha;
using render::TSVGFilterPixelShift;
using render::TSVGFilterSaturate;
using render::TSVGFilterSpecularDistant;
using render::TSVGFilterSpecularPoint;
using render::TSVGFilterSpecularSpot;
using render::TSVGFilterComposite;
using render::TSVGSpotCone;
using render::TSVGTurbulenceBuffer;

// Where the output's pixel (0, 0) lies in the input's pixels: a kernel reads
// the input at output position plus this offset.
TPoint InputOffset(ISVGBuffer* aIn, const TSVGRect& aOutAbsRect) {
  return (aOutAbsRect.TopLeft() - aIn->GetAbsRect().TopLeft()).Round();
}

// The answer of an operation that could not run: the output (when there is
// one to map) is cleared, so no caller takes its old pixels for a result.
bool NoResult(ISVGBuffer* aOut) {
  if (aOut == nullptr) return false;
  TSVGMapGuard out(aOut);
  if (out.Map(maWrite)) {
    out->Clear();
    out.Release();
  }
  return false;
}

// The output, then one input converted to the output's pixel format. Map
// answers False (after giving back whatever it took, the output cleared)
// when any buffer has nothing to map.
struct TOneInput {
  TOneInput(ISVGBuffer* aIn, ISVGBuffer* aOut) : Out(aOut), In(aIn) {}

  bool Map(TSVGMapAccess aOutAccess) {
    if (!Out.Map(aOutAccess)) return false;
    if (!In.MapConvert(Out->GetColorSpace(), Out->GetPremultiplied(), maRead)) {
      Out->Clear();
      Out.Release();
      return false;
    }
    return true;
  }
  void Release() {
    In.Release();
    Out.Release();
  }

  // Declared so that the input is given back before the output.
  TSVGMapGuard Out;
  TSVGMapGuard In;
};

// The output and two inputs; the same buffer as both inputs is mapped once
// and serves as both.
struct TTwoInputs {
  TTwoInputs(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut)
      : Same(aIn1 == aIn2), Out(aOut), In1(aIn1), In2(Same ? nullptr : static_cast<ISVGBitmap*>(aIn2)) {}

  bool Map(TSVGMapAccess aOutAccess) {
    if (!Out.Map(aOutAccess)) return false;
    const TSVGColorSpace colorSpace = Out->GetColorSpace();
    const bool premultiplied = Out->GetPremultiplied();
    if (!In1.MapConvert(colorSpace, premultiplied, maRead) ||
        (!Same && !In2.MapConvert(colorSpace, premultiplied, maRead))) {
      In1.Release();
      Out->Clear();
      Out.Release();
      return false;
    }
    return true;
  }
  TSVGMapData& Map2() const { return Same ? *In1 : *In2; }
  void Release() {
    In2.Release();
    In1.Release();
    Out.Release();
  }

  bool Same;
  TSVGMapGuard Out;
  TSVGMapGuard In1;
  TSVGMapGuard In2;
};

void InitTransferTable(TSVGPixelConvTable& aTable, TSVGFilterFunctionType aFunc, const TSVGNumberArray& aValues,
                       double aSlope, double aIntercept, double aAmplitude, double aExponent, double aOffset) {
  switch (aFunc) {
    case ffTable:
      render::SVGCompTransTableInitTable(aTable, aValues);
      return;
    case ffDiscrete:
      render::SVGCompTransTableInitDiscrete(aTable, aValues);
      return;
    case ffLinear:
      render::SVGCompTransTableInitLinear(aTable, aSlope, aIntercept);
      return;
    case ffGamma:
      render::SVGCompTransTableInitGamma(aTable, aAmplitude, aExponent, aOffset);
      return;
    default:
      render::SVGCompTransTableInitIdentity(aTable);
      return;
  }
}

// Runs a one-input kernel made by aMake(in map, out map, offset).
template <class MakeKernel>
bool RunOneInput(ISVGBuffer* aIn, ISVGBuffer* aOut, MakeKernel aMake) {
  if (aIn == nullptr || aOut == nullptr) return NoResult(aOut);
  const TPoint offset = InputOffset(aIn, aOut->GetAbsRect());
  TOneInput maps(aIn, aOut);
  if (!maps.Map(maWrite)) return false;
  aMake(*maps.In, *maps.Out, offset).Execute();
  maps.Release();
  return true;
}

// Runs aRun(in map, out map) on maps without an offset between them: the
// kernels that read neighbourhoods take input and output to share their
// origin and size. An output over another area (a primitive subregion that
// differs from its input's) gets the part of a result made over the input's
// area that it covers, so that nothing slides by the distance between the
// two corners.
template <class Run>
bool RunInPlace(ISVGBuffer* aIn, ISVGBuffer* aOut, Run aRun) {
  if (aIn == nullptr || aOut == nullptr) return NoResult(aOut);
  const TPoint offset = InputOffset(aIn, aOut->GetAbsRect());
  TOneInput maps(aIn, aOut);
  if (!maps.Map(maWrite)) return false;
  const TSVGMapData& in = *maps.In;
  TSVGMapData& out = *maps.Out;
  if (offset.X == 0 && offset.Y == 0 && in.GetWidth() == out.GetWidth() && in.GetHeight() == out.GetHeight()) {
    aRun(in, out);
  } else {
    TSVGMapData work(in.GetWidth() * in.GetHeight() * 4, in.GetWidth() * 4, in.GetWidth(), in.GetHeight(),
                     out.GetColorSpace(), out.GetPremultiplied(), maReadWrite);
    aRun(in, work);
    TSVGFilterCopy(work, offset, out).Execute();
  }
  maps.Release();
  return true;
}

// Runs a two-input kernel made by aMake(in1 map, in2 map, out map, offset1,
// offset2).
template <class MakeKernel>
bool RunTwoInputs(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, MakeKernel aMake) {
  if (aIn1 == nullptr || aIn2 == nullptr || aOut == nullptr) return NoResult(aOut);
  const TSVGRect outRect = aOut->GetAbsRect();
  const TPoint offset1 = InputOffset(aIn1, outRect);
  const TPoint offset2 = InputOffset(aIn2, outRect);
  TTwoInputs maps(aIn1, aIn2, aOut);
  if (!maps.Map(maWrite)) return false;
  aMake(*maps.In1, maps.Map2(), *maps.Out, offset1, offset2).Execute();
  maps.Release();
  return true;
}

}  // namespace

bool TSVGBaseRenderContext::FilterBlend(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                                        TSVGBlendMode aBlendMode) {
  return RunTwoInputs(aIn1, aIn2, aOut,
                      [&](const TSVGMapData& in1, const TSVGMapData& in2, TSVGMapData& out, TPoint p1, TPoint p2) {
                        return TSVGFilterBlend(in1, in2, aBlendMode, p1, p2, out);
                      });
}

bool TSVGBaseRenderContext::FilterColorMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                              const TSVGNumberArray& aColorMatrix) {
  return RunOneInput(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out, TPoint offset) {
    return TSVGFilterColorMatrix(in, aColorMatrix, offset, out);
  });
}

// The alpha matrix's result, (0, 0, 0, A), taken directly rather than
// through a product of the whole matrix at every pixel.
bool TSVGBaseRenderContext::FilterColorMatrixAlphaMask(ISVGBuffer* aIn, ISVGBuffer* aOut) {
  return RunOneInput(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out, TPoint offset) {
    return TSVGFilterCopyAlpha(in, offset, out);
  });
}

bool TSVGBaseRenderContext::FilterColorMatrixHueRotate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aHueRotate) {
  return RunOneInput(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out, TPoint offset) {
    return TSVGFilterHueRotate(in, aHueRotate, offset, out);
  });
}

bool TSVGBaseRenderContext::FilterColorMatrixLuminanceToAlpha(ISVGBuffer* aIn, ISVGBuffer* aOut) {
  return RunOneInput(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out, TPoint offset) {
    return TSVGFilterLuminanceToAlpha(in, offset, out);
  });
}

bool TSVGBaseRenderContext::FilterColorMatrixSaturate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSaturation) {
  return RunOneInput(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out, TPoint offset) {
    return TSVGFilterSaturate(in, aSaturation, offset, out);
  });
}

bool TSVGBaseRenderContext::FilterComponentTransfer(
    ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGFilterFunctionType aFuncR, const TSVGNumberArray& aTableR,
    double aSlopeR, double aInterceptR, double aAmplitudeR, double aExponentR, double aOffsetR,
    TSVGFilterFunctionType aFuncG, const TSVGNumberArray& aTableG, double aSlopeG, double aInterceptG,
    double aAmplitudeG, double aExponentG, double aOffsetG, TSVGFilterFunctionType aFuncB,
    const TSVGNumberArray& aTableB, double aSlopeB, double aInterceptB, double aAmplitudeB, double aExponentB,
    double aOffsetB, TSVGFilterFunctionType aFuncA, const TSVGNumberArray& aTableA, double aSlopeA,
    double aInterceptA, double aAmplitudeA, double aExponentA, double aOffsetA) {
  TSVGPixelConvTable tableR, tableG, tableB, tableA;
  InitTransferTable(tableR, aFuncR, aTableR, aSlopeR, aInterceptR, aAmplitudeR, aExponentR, aOffsetR);
  InitTransferTable(tableG, aFuncG, aTableG, aSlopeG, aInterceptG, aAmplitudeG, aExponentG, aOffsetG);
  InitTransferTable(tableB, aFuncB, aTableB, aSlopeB, aInterceptB, aAmplitudeB, aExponentB, aOffsetB);
  InitTransferTable(tableA, aFuncA, aTableA, aSlopeA, aInterceptA, aAmplitudeA, aExponentA, aOffsetA);
  return RunOneInput(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out, TPoint offset) {
    return TSVGFilterCompTrans(in, tableA, tableB, tableG, tableR, offset, out);
  });
}

bool TSVGBaseRenderContext::FilterComposite(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                                            TSVGCompositeOperator aOperator, double aK1, double aK2, double aK3,
                                            double aK4) {
  return RunTwoInputs(aIn1, aIn2, aOut,
                      [&](const TSVGMapData& in1, const TSVGMapData& in2, TSVGMapData& out, TPoint p1, TPoint p2) {
                        return TSVGFilterComposite(in1, in2, aOperator, aK1, aK2, aK3, aK4, p1, p2, out);
                      });
}

bool TSVGBaseRenderContext::FilterConvert(ISVGBuffer* aBuffer, TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (aBuffer == nullptr) return false;
  aBuffer->Convert(aColorSpace, aPremultiplied);
  return true;
}

bool TSVGBaseRenderContext::FilterConvolveMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, int aKernelSizeX,
                                                 int aKernelSizeY, const TSVGNumberArray& aKernelMatrix,
                                                 double aDivisor, double aBias, const TSVGPoint& aOffset,
                                                 TSVGEdgeMode aEdgeMode, bool aPreserveAlpha) {
  const int targetX = SVGRoundToInt(aOffset.X);
  const int targetY = SVGRoundToInt(aOffset.Y);
  // Orders, a target or a matrix length the kernel cannot use leave the
  // output transparent, and later primitives still get it; only work
  // beyond the budget fails the filter.
  bool overBudget = false;
  const bool mapped = RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    TSVGFilterConvolveMatrix kernel(in, aPreserveAlpha, aEdgeMode, targetY, targetX, aBias, aDivisor,
                                    aKernelSizeY, aKernelSizeX, aKernelMatrix, out);
    overBudget = kernel.OverBudget();
    kernel.Execute();
  });
  return mapped && !overBudget;
}

bool TSVGBaseRenderContext::FilterDisplacementMap(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                                                  double aScale, TSVGColorComponent aXChannelSelect,
                                                  TSVGColorComponent aYChannelSelect,
                                                  TSVGColorSpace aMapColorSpace) {
  if (aIn1 == nullptr || aIn2 == nullptr || aOut == nullptr) return NoResult(aOut);
  const TSVGRect outRect = aOut->GetAbsRect();
  const TPoint offset1 = InputOffset(aIn1, outRect);
  const TPoint offset2 = InputOffset(aIn2, outRect);
  // The displacement values are read not premultiplied in aMapColorSpace
  // while the image is read in the output's format; one buffer cannot be mapped
  // in two formats at once, so the same buffer as both inputs gives its
  // displacement values through a private copy.
  RefPtr<ISVGBuffer> displacementCopy;
  if (aIn1 == aIn2) displacementCopy = aIn2->CreateCopy(true);
  ISVGBuffer* displacement = displacementCopy ? displacementCopy.get() : aIn2;

  TOneInput maps(aIn1, aOut);
  if (!maps.Map(maWrite)) return false;
  TSVGMapGuard displacementMap(displacement);
  if (!displacementMap.MapConvert(aMapColorSpace, false, maRead)) {
    maps.Out->Clear();
    maps.Release();
    return false;
  }
  TSVGFilterPixelShift(*maps.In, aYChannelSelect, aXChannelSelect, aScale, offset2, offset1, *displacementMap,
                       *maps.Out)
      .Execute();
  displacementMap.Release();
  maps.Release();
  return true;
}

bool TSVGBaseRenderContext::FilterFlood(ISVGBuffer* aOut, TAlphaColor aColor) {
  if (aOut == nullptr) return false;
  TSVGMapGuard out(aOut);
  if (!out.Map(maReadWrite)) return false;
  SVGFlood(*out, aOut->GetSrceRect().Round(), aColor);
  out.Release();
  return true;
}

bool TSVGBaseRenderContext::FilterGaussianBlur(ISVGBuffer* aIn, ISVGBuffer* aOut, double aRadiusX,
                                               double aRadiusY) {
  if (aIn == nullptr || aOut == nullptr) return NoResult(aOut);
  const TSVGRect outRect = aOut->GetAbsRect();
  const render::TBlurMargins margins =
      render::SVGGaussianBlurMargins(outRect, aIn->GetAbsRect(), aRadiusX, aRadiusY);
  const TPoint offset = InputOffset(aIn, outRect);
  TSVGMapGuard out(aOut);
  if (!out.Map(maWrite)) return false;
  // Blurred premultiplied whatever the output holds, so that colours of
  // transparent pixels do not bleed into their neighbours.
  TSVGMapGuard in(aIn);
  if (!in.MapConvert(out->GetColorSpace(), true, maRead)) {
    out->Clear();
    out.Release();
    return false;
  }
  const int width = out->GetWidth() + margins.Left + margins.Right;
  const int height = out->GetHeight() + margins.Top + margins.Bottom;
  const auto makeWork = [&] {
    return TSVGMapData(width * height * 4, width * 4, width, height, out->GetColorSpace(), true, maReadWrite);
  };
  // The blur reads a map over the output and its margins, which it may use
  // as scratch. An input over exactly those pixels is one already: its read
  // map is a copy of its own, so no second copy is made.
  const TPoint start{offset.X - margins.Left, offset.Y - margins.Top};
  std::optional<TSVGMapData> copy;
  if (start.X != 0 || start.Y != 0 || in->GetWidth() != width || in->GetHeight() != height) {
    copy.emplace(width * height * 4, width * 4, width, height, out->GetColorSpace(), true, maReadWrite);
    TSVGFilterCopy(*in, start, *copy).Execute();
    in.Release();
  }
  TSVGMapData& source = copy ? *copy : *in;
  if (width == out->GetWidth() && height == out->GetHeight()) {
    render::SVGGaussianBlur4(source, *out, aRadiusX, aRadiusY);
  } else {
    TSVGMapData blurred = makeWork();
    render::SVGGaussianBlur4(source, blurred, aRadiusX, aRadiusY);
    in.Release();
    copy.reset();
    TSVGFilterCopy(blurred, TPoint{margins.Left, margins.Top}, *out).Execute();
  }
  in.Release();
  if (!out->GetPremultiplied()) SVGUnPremultiply(*out);
  out.Release();
  return true;
}

bool TSVGBaseRenderContext::FilterMorphology(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGMorphologyOperator aMode,
                                             int aWidth, int aHeight) {
  return RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    // A radius below 1 in either direction leaves the input as it is.
    if (aWidth < 1 || aHeight < 1) {
      TSVGFilterCopy(in, TPoint{0, 0}, out).Execute();
      return;
    }
    render::SVGMorphology(in, out, aMode == moDilate, aWidth, aHeight);
  });
}

bool TSVGBaseRenderContext::FilterDistantDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                         double aDiffuseConstant, double aAzimuth,
                                                         double aElevation, TAlphaColor aColor) {
  return RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    TSVGFilterDiffuseDistant(in, aDiffuseConstant, aAzimuth, aElevation, aColor, aSurfaceScale, out).Execute();
  });
}

bool TSVGBaseRenderContext::FilterDistantSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                          double aSpecularConstant, double aSpecularExponent,
                                                          double aAzimuth, double aElevation, TAlphaColor aColor) {
  return RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    TSVGFilterSpecularDistant(in, aSpecularConstant, aSpecularExponent, aAzimuth, aElevation, aColor,
                              aSurfaceScale, out)
        .Execute();
  });
}

bool TSVGBaseRenderContext::FilterPointDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                       double aDiffuseConstant, const TSVGPoint3D& aLightPosition,
                                                       TAlphaColor aColor) {
  return RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    TSVGFilterDiffusePoint(in, aDiffuseConstant, aLightPosition, aColor, aSurfaceScale, out).Execute();
  });
}

bool TSVGBaseRenderContext::FilterPointSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                        double aSpecularConstant, double aSpecularExponent,
                                                        const TSVGPoint3D& aLightPosition, TAlphaColor aColor) {
  return RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    TSVGFilterSpecularPoint(in, aSpecularConstant, aSpecularExponent, aLightPosition, aColor, aSurfaceScale, out)
        .Execute();
  });
}

bool TSVGBaseRenderContext::FilterSpotDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                      double aDiffuseConstant, const TSVGPoint3D& aLightPosition,
                                                      const TSVGPoint3D& aPointsAt, double aFocus,
                                                      double aLimitingConeAngle, TAlphaColor aColor) {
  const TSVGSpotCone spot{aLightPosition, aPointsAt, aFocus, aLimitingConeAngle};
  return RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    TSVGFilterDiffuseSpot(in, aDiffuseConstant, spot, aColor, aSurfaceScale, out).Execute();
  });
}

bool TSVGBaseRenderContext::FilterSpotSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                                       double aSpecularConstant, double aSpecularExponent,
                                                       const TSVGPoint3D& aLightPosition,
                                                       const TSVGPoint3D& aPointsAt, double aFocus,
                                                       double aLimitingConeAngle, TAlphaColor aColor) {
  const TSVGSpotCone spot{aLightPosition, aPointsAt, aFocus, aLimitingConeAngle};
  return RunInPlace(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out) {
    TSVGFilterSpecularSpot(in, aSpecularConstant, aSpecularExponent, spot, aColor, aSurfaceScale, out).Execute();
  });
}

bool TSVGBaseRenderContext::FilterTurbulence(ISVGBuffer* aOut, const TSVGRect& aSubRegion,
                                             const TSVGPoint& aBaseFrequency, int aNumOctaves, int aSeed,
                                             bool aNoise, bool aStitchable, const TSVGMatrix&) {
  if (aOut == nullptr) return false;
  // Frequencies are per user unit and the pixels are device pixels; a
  // degenerate scale has no device frequency.
  const TSVGPoint scale = GetAbsoluteScale();
  if (!(scale.X != 0) || !(scale.Y != 0) || !std::isfinite(scale.X) || !std::isfinite(scale.Y)) return false;
  TSVGMapGuard out(aOut);
  if (!out.Map(maWrite)) return false;
  const double x0 = aSubRegion.Left * scale.X;
  const double y0 = aSubRegion.Top * scale.Y;
  const TSVGRect srce = aOut->GetSrceRect();
  // The tile that stitching makes seamless is the primitive's subregion in
  // the same device pixels the samples are taken at.
  const TSVGTurbulenceBuffer noise(aSeed, aBaseFrequency.X / scale.X, aBaseFrequency.Y / scale.Y, aNumOctaves,
                                   aNoise, aStitchable, x0, y0, srce.GetWidth(), srce.GetHeight());
  for (int j = 0; j < out->GetHeight(); ++j) {
    PSVGPixelRec row = out->Row(j);
    for (int i = 0; i < out->GetWidth(); ++i) row[i] = noise.CalcPixelOut(x0 + i, y0 + j);
  }
  // The noise is straight colour in the output's colour space (the working
  // space of the primitive).
  if (out->GetPremultiplied()) SVGPremultiply(*out);
  out.Release();
  return true;
}

}  // namespace vekt
