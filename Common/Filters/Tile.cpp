#include "Common/Filters/Tile.h"

#include <algorithm>
#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Filters/FilterDraw.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/MapData.h"

namespace vekt {

void TSVGFilterTile::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeTile);
}

// Every copy shows the whole input region, wherever it lies.
TSVGPoint TSVGFilterTile::Reach(TFilterEvaluation&, ISVGRoot*) {
  return kReachesAnywhere;
}

bool TSVGFilterTile::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  TSVGRect inRegion;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in, inRegion)) return false;
  // The input has no pixels beyond the area computed (the effects region
  // unless it is too large for a buffer): a subregion reaching past it
  // repeats with the width that is left, not with a gap. The area's edges
  // count as the whole pixels they cut, so that a region starting a
  // fraction of a pixel into a tile does not shorten it.
  TSVGRect effects = aEval.Area();
  if (RefPtr<ISVGRenderBuffer> buffer = aRoot->GetCRB()) {
    RefPtr<ISVGRenderContext> bufferRC = buffer->GetRC();
    const TSVGMatrix toPixels = bufferRC ? bufferRC->GetMatrix() : TSVGMatrix::CreateIdentity();
    if (toPixels.Determinant() != 0) {
      TSVGRect pixels = TransformRect(effects, toPixels);
      pixels = TSVGRect::Create(std::floor(pixels.Left), std::floor(pixels.Top), std::ceil(pixels.Right),
                                std::ceil(pixels.Bottom));
      effects = TransformRect(pixels, toPixels.Inverse());
    }
  }
  inRegion = SVGRectIntersect(inRegion, effects);
  const double width = inRegion.GetWidth();
  const double height = inRegion.GetHeight();
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target) return false;
  RefPtr<ISVGRenderBuffer> out =
      CreateOutputRenderBuffer(aEval, aRoot, aSubRegion, target->GetColorSpace(), target->GetPremultiplied());
  if (!out) return false;
  aOutBuffer = out;
  // An input region without area tiles nothing: the result is transparent,
  // and the primitives that read it still run.
  if (!(width > 0) || !(height > 0)) return SVGFilterTransparent(RenderContext(aRoot).get(), out.get());

  // Only the copies over the area computed are counted: a subregion the
  // size of a huge region cut to the view lays no more.
  const TSVGRect sub = SVGRectIntersect(aSubRegion, aEval.Area());
  if (RectIsUndefined(sub) || sub.IsEmpty()) return true;
  const double firstI = std::floor((sub.Left - inRegion.Left) / width - 1);
  const double endI = std::ceil((sub.Right - inRegion.Left) / width);
  const double firstJ = std::floor((sub.Top - inRegion.Top) / height - 1);
  const double endJ = std::ceil((sub.Bottom - inRegion.Top) / height);
  const double tiles = (endI - firstI) * (endJ - firstJ);
  if (!(tiles <= kMaxTiles)) {
    LogOnce(aRoot, loTileCount, "feTile: too many tiles (" + ConvertNumber(tiles) + "), nothing drawn");
    return false;
  }
  // Each copy is an exact copy of the input's pixels, laid at the whole
  // device pixel nearest to where its region falls. The period keeps its
  // fraction: copy i starts at the nearest pixel to i periods, so a region
  // 7.3 pixels wide repeats 7 or 8 pixels apart and the copies stay where
  // they belong across the subregion, instead of drifting 0.3 pixels per
  // copy from where the same picture drawn larger puts them.
  // The period is the input region's extent on the device axes, which a
  // quarter turn swaps.
  double deviceWidth = width * out->GetBufferScaleX();
  double deviceHeight = height * out->GetBufferScaleY();
  if (RefPtr<ISVGRenderContext> targetRC = target->GetRC()) {
    const TSVGRect device = TransformRect(inRegion, targetRC->GetMatrix());
    deviceWidth = device.GetWidth();
    deviceHeight = device.GetHeight();
  }
  const double periodX = std::max(1.0, deviceWidth);
  const double periodY = std::max(1.0, deviceHeight);
  // Every copy of the input is drawn whole.
  if (!ReserveWork(aEval, aRoot, out.get(), tiles * std::ceil(periodX) * std::ceil(periodY), {in.get()})) return false;
  TSVGRect sourceRect = in->GetSrceRect();
  TSVGRect inRect = SVGRectInBuffer(in.get(), out.get());
  // The tile is the input's region: a standard input's buffer covers the
  // whole effects region while its region is the tile's own subregion, and
  // stamping all of it a region's width apart would lay copies over each
  // other. Only the region's pixels are copied.
  if (RefPtr<ISVGRenderContext> targetRC = target->GetRC()) {
    TSVGRect tile = SVGRectRound(TransformRect(inRegion, targetRC->GetMatrix()));
    const TSVGRect targetAbs = target->GetAbsRect();
    tile.Offset(targetAbs.Left, targetAbs.Top);
    const TSVGRect inAbs = in->GetAbsRect();
    tile = SVGRectIntersect(tile, inAbs);
    const TSVGRect outAbs = out->GetAbsRect();
    sourceRect = TSVGRect::Create(sourceRect.Left + tile.Left - inAbs.Left, sourceRect.Top + tile.Top - inAbs.Top,
                                  sourceRect.Left + tile.Right - inAbs.Left, sourceRect.Top + tile.Bottom - inAbs.Top);
    inRect = TSVGRect::Create(tile.Left - outAbs.Left, tile.Top - outAbs.Top, tile.Right - outAbs.Left,
                              tile.Bottom - outAbs.Top);
  }
  // The copies are counted in device pixels from the input's place in the
  // output buffer: a mirroring or rotating transform turns user space's
  // rightward or downward steps into other device directions, and indices
  // taken from user space would lay every copy on the wrong side.
  const TSVGRect outPixels = out->GetAbsRect();
  const double firstDevI = std::floor(-inRect.Left / periodX) - 1;
  const double endDevI = std::ceil((outPixels.GetWidth() - inRect.Left) / periodX) + 1;
  const double firstDevJ = std::floor(-inRect.Top / periodY) - 1;
  const double endDevJ = std::ceil((outPixels.GetHeight() - inRect.Top) / periodY) + 1;
  if (!((endDevI - firstDevI) * (endDevJ - firstDevJ) <= kMaxTiles)) return false;
  // The copies are written straight into the output's pixels (a map taken
  // for writing starts transparent): drawing each through the render
  // context cost microseconds a copy, and a region of one-pixel tiles, or
  // a chain of such primitives, took many seconds.
  TSVGMapGuard outMap(out.get());
  if (!outMap.Map(maWrite)) return true;
  TSVGMapGuard inMap(in.get());
  if (!inMap.MapConvert(outMap->GetColorSpace(), outMap->GetPremultiplied(), maRead)) {
    outMap.Release();
    return true;
  }
  const int sourceLeft = SVGRoundToInt(sourceRect.Left);
  const int sourceTop = SVGRoundToInt(sourceRect.Top);
  // Copies aColumns x aRows pixels from the input at the source's corner to
  // the output at (aLeft, aTop), cut to both maps.
  const auto copy = [&](int aLeft, int aTop, int aColumns, int aRows) {
    const int skipX = std::max({0, -sourceLeft, -aLeft});
    const int endX = std::min({aColumns, inMap->GetWidth() - sourceLeft, outMap->GetWidth() - aLeft});
    const int skipY = std::max({0, -sourceTop, -aTop});
    const int endY = std::min({aRows, inMap->GetHeight() - sourceTop, outMap->GetHeight() - aTop});
    if (endX <= skipX) return;
    for (int r = skipY; r < endY; ++r) {
      const TSVGPixelRec* from = inMap->Row(sourceTop + r) + sourceLeft + skipX;
      std::copy(from, from + (endX - skipX), outMap->Row(aTop + r) + aLeft + skipX);
    }
  };
  // Where copy aIndex starts, in whole pixels from the first one.
  auto start = [](double aIndex, double aPeriod) { return std::floor(aIndex * aPeriod + 0.5); };
  for (double j = firstDevJ; j < endDevJ && !inRect.IsEmpty(); ++j) {
    const double top = start(j, periodY);
    // A copy reaches to where the next one starts: the tile's buffer is a
    // pixel longer than a period that is not whole, and copies that
    // overlapped in that pixel would show a translucent input darker
    // along every tile border.
    const double rows = std::min(start(j + 1, periodY) - top, sourceRect.GetHeight());
    for (double i = firstDevI; i < endDevI; ++i) {
      const double left = start(i, periodX);
      const double columns = std::min(start(i + 1, periodX) - left, sourceRect.GetWidth());
      if (!(rows > 0) || !(columns > 0)) continue;
      copy(SVGRoundToInt(inRect.Left + left), SVGRoundToInt(inRect.Top + top), SVGRoundToInt(columns),
           SVGRoundToInt(rows));
    }
  }
  inMap.Release();
  outMap.Release();
  return true;
}

}  // namespace vekt
