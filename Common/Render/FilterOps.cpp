// The software filter operations of TSVGBaseRenderContext: each maps its
// buffers, converts the inputs to the output's pixel format, runs one pixel
// kernel and releases the maps (in reverse order, also when a kernel
// raises). Inputs are converted on their mapped copies, never in the
// buffers, and only the output is written back.

#include "Common/Core/ValueWriters.h"
#include "Common/Render/FilterKernels.h"
#include "Common/Render/RenderContext.h"

namespace vekt {

namespace {

using render::TSVGFilterBlend;
using render::TSVGFilterColorMatrix;
using render::TSVGFilterCompTrans;
using render::TSVGFilterHueRotate;
using render::TSVGFilterLuminanceToAlpha;
using render::TSVGFilterPixelShift;
using render::TSVGFilterSaturate;
using render::TSVGFilterComposite;

// Where the output's pixel (0, 0) lies in the input's pixels: a kernel reads
// the input at output position plus this offset.
TPoint InputOffset(ISVGBuffer* aIn, const TSVGRect& aOutAbsRect) {
  return (aOutAbsRect.TopLeft() - aIn->GetAbsRect().TopLeft()).Round();
}

// One input converted to the output's pixel format, then the output. The
// inputs are mapped first so that an input with nothing to map stops the
// operation before the output is touched: the output keeps what it held.
// Map answers False (after giving back whatever it took) when any buffer
// has nothing to map.
struct TOneInput {
  TOneInput(ISVGBuffer* aIn, ISVGBuffer* aOut) : In(aIn), Out(aOut), FOut(aOut) {}

  bool Map(TSVGMapAccess aOutAccess) {
    if (!In.MapConvert(FOut->GetColorSpace(), FOut->GetPremultiplied(), maRead)) return false;
    if (!Out.Map(aOutAccess)) {
      In.Release();
      return false;
    }
    return true;
  }
  void Release() {
    Out.Release();
    In.Release();
  }

  // Declared so that the output is given back before the input.
  TSVGMapGuard In;
  TSVGMapGuard Out;

 private:
  ISVGBuffer* FOut;
};

// Two inputs and the output; the same buffer as both inputs is mapped once
// and serves as both.
struct TTwoInputs {
  TTwoInputs(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut)
      : Same(aIn1 == aIn2),
        In1(aIn1),
        In2(Same ? nullptr : static_cast<ISVGBitmap*>(aIn2)),
        Out(aOut),
        FOut(aOut) {}

  bool Map(TSVGMapAccess aOutAccess) {
    const TSVGColorSpace colorSpace = FOut->GetColorSpace();
    const bool premultiplied = FOut->GetPremultiplied();
    if (!In1.MapConvert(colorSpace, premultiplied, maRead)) return false;
    if (!Same && !In2.MapConvert(colorSpace, premultiplied, maRead)) {
      In1.Release();
      return false;
    }
    if (!Out.Map(aOutAccess)) {
      In2.Release();
      In1.Release();
      return false;
    }
    return true;
  }
  TSVGMapData& Map2() const { return Same ? *In1 : *In2; }
  void Release() {
    Out.Release();
    In2.Release();
    In1.Release();
  }

  bool Same;
  TSVGMapGuard In1;
  TSVGMapGuard In2;
  TSVGMapGuard Out;

 private:
  ISVGBuffer* FOut;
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
  if (aIn == nullptr || aOut == nullptr) return true;
  const TPoint offset = InputOffset(aIn, aOut->GetAbsRect());
  TOneInput maps(aIn, aOut);
  if (!maps.Map(maWrite)) return true;
  aMake(*maps.In, *maps.Out, offset).Execute();
  maps.Release();
  return true;
}

}  // namespace

bool TSVGBaseRenderContext::FilterBlend(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                                        TSVGBlendMode aBlendMode) {
  if (aIn1 == nullptr || aIn2 == nullptr || aOut == nullptr) return true;
  const TSVGRect outRect = aOut->GetAbsRect();
  const TPoint offset1 = InputOffset(aIn1, outRect);
  const TPoint offset2 = InputOffset(aIn2, outRect);
  TTwoInputs maps(aIn1, aIn2, aOut);
  if (!maps.Map(maWrite)) return true;
  TSVGFilterBlend(*maps.In1, maps.Map2(), aBlendMode, offset1, offset2, *maps.Out).Execute();
  maps.Release();
  return true;
}

bool TSVGBaseRenderContext::FilterColorMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                              const TSVGNumberArray& aColorMatrix) {
  return RunOneInput(aIn, aOut, [&](const TSVGMapData& in, TSVGMapData& out, TPoint offset) {
    return TSVGFilterColorMatrix(in, aColorMatrix, offset, out);
  });
}

bool TSVGBaseRenderContext::FilterColorMatrixAlphaMask(ISVGBuffer* aIn, ISVGBuffer* aOut) {
  return FilterColorMatrix(aIn, aOut, SVGColorMatrixAlpha());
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
  if (aIn1 == nullptr || aIn2 == nullptr || aOut == nullptr) return true;
  const TSVGRect outRect = aOut->GetAbsRect();
  const TPoint offset1 = InputOffset(aIn1, outRect);
  const TPoint offset2 = InputOffset(aIn2, outRect);
  TTwoInputs maps(aIn1, aIn2, aOut);
  if (!maps.Map(maWrite)) return true;
  TSVGFilterComposite(*maps.In1, maps.Map2(), aOperator, aK1, aK2, aK3, aK4, offset1, offset2, *maps.Out)
      .Execute();
  maps.Release();
  return true;
}

bool TSVGBaseRenderContext::FilterConvert(ISVGBuffer* aBuffer, TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (aBuffer != nullptr) aBuffer->Convert(aColorSpace, aPremultiplied);
  return true;
}

bool TSVGBaseRenderContext::FilterDisplacementMap(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                                                  double aScale, TSVGColorComponent aXChannelSelect,
                                                  TSVGColorComponent aYChannelSelect) {
  if (aIn1 == nullptr || aIn2 == nullptr || aOut == nullptr) return true;
  const TSVGRect outRect = aOut->GetAbsRect();
  const TPoint offset1 = InputOffset(aIn1, outRect);
  const TPoint offset2 = InputOffset(aIn2, outRect);
  // The displacement values are read linear and not premultiplied while
  // the image is read in the output's format; one buffer cannot be mapped
  // in two formats at once, so the same buffer as both inputs gives its
  // displacement values through a private copy.
  RefPtr<ISVGBuffer> displacementCopy;
  if (aIn1 == aIn2) displacementCopy = aIn2->CreateCopy(true);
  ISVGBuffer* displacement = displacementCopy ? displacementCopy.get() : aIn2;

  TSVGMapGuard displacementMap(displacement);
  if (!displacementMap.MapConvert(csLinear, false, maRead)) return true;
  TOneInput maps(aIn1, aOut);
  if (!maps.Map(maWrite)) {
    displacementMap.Release();
    return true;
  }
  TSVGFilterPixelShift(*maps.In, aYChannelSelect, aXChannelSelect, aScale, offset2, offset1, *displacementMap,
                       *maps.Out)
      .Execute();
  maps.Release();
  displacementMap.Release();
  return true;
}

bool TSVGBaseRenderContext::FilterFlood(ISVGBuffer* aOut, TAlphaColor aColor) {
  if (aOut == nullptr) return true;
  TSVGMapGuard out(aOut);
  if (!out.Map(maReadWrite)) return true;
  SVGFlood(*out, aOut->GetSrceRect().Round(), aColor);
  out.Release();
  return true;
}

bool TSVGBaseRenderContext::FilterMorphology(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGMorphologyOperator,
                                             int aWidth, int aHeight) {
  if (aIn == nullptr || aOut == nullptr) return true;
  // A radius below 1 in either direction leaves the input as it is.
  if (aWidth < 1 || aHeight < 1) {
    aOut->CopyFrom(aIn, TSVGPoint{0, 0}, aIn->GetSrceRect());
    return true;
  }
  // The morphology kernel is not built yet: no output.
  return false;
}

// The kernels of the operations below are not built yet; each answers that
// it produced no output rather than pretending to.

bool TSVGBaseRenderContext::FilterGaussianBlur(ISVGBuffer*, ISVGBuffer*, double, double) { return false; }

bool TSVGBaseRenderContext::FilterConvolveMatrix(ISVGBuffer*, ISVGBuffer*, int, int, const TSVGNumberArray&,
                                                 double, double, const TSVGPoint&, TSVGEdgeMode, bool) {
  return false;
}

bool TSVGBaseRenderContext::FilterDistantDiffuseLighting(ISVGBuffer*, ISVGBuffer*, double, double, double, double,
                                                         TAlphaColor) {
  return false;
}

bool TSVGBaseRenderContext::FilterDistantSpecularLighting(ISVGBuffer*, ISVGBuffer*, double, double, double,
                                                          double, double, TAlphaColor) {
  return false;
}

bool TSVGBaseRenderContext::FilterPointDiffuseLighting(ISVGBuffer*, ISVGBuffer*, double, double,
                                                       const TSVGPoint3D&, TAlphaColor) {
  return false;
}

bool TSVGBaseRenderContext::FilterPointSpecularLighting(ISVGBuffer*, ISVGBuffer*, double, double, double,
                                                        const TSVGPoint3D&, TAlphaColor) {
  return false;
}

bool TSVGBaseRenderContext::FilterSpotDiffuseLighting(ISVGBuffer*, ISVGBuffer*, double, double, const TSVGPoint3D&,
                                                      const TSVGPoint3D&, double, double, TAlphaColor) {
  return false;
}

bool TSVGBaseRenderContext::FilterSpotSpecularLighting(ISVGBuffer*, ISVGBuffer*, double, double, double,
                                                       const TSVGPoint3D&, const TSVGPoint3D&, double, double,
                                                       TAlphaColor) {
  return false;
}

bool TSVGBaseRenderContext::FilterTurbulence(ISVGBuffer*, const TSVGRect&, const TSVGPoint&, int, int, bool, bool,
                                             const TSVGMatrix&) {
  return false;
}

}  // namespace vekt
