/*
 * Lets the engine map, copy, draw and save a toolkit bitmap. The colour space and the
 * premultiplied flag are kept here as tags beside the pixels. Where source and target tags differ,
 * drawing and saving go through a converted copy and copying goes to the base. One mapping can be
 * open at a time: Map sets FMapped, Unmap clears it, and until then a second Map fails and Draw
 * does nothing.
 */
#include "crossplatform/Render/BitmapFMX.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/Core/Exceptions.h"
#include "crossplatform/Render/ContextFMX.h"
#include "crossplatform/Render/FmxConvert.h"
#include "platform/fmx/BitmapCodec.h"

namespace vekt {

using platform::fmx::TBitmap;
using platform::fmx::TBitmapData;
using platform::fmx::TMapAccess;

namespace {

TMapAccess ToFmx(TSVGMapAccess aAccess) {
  switch (aAccess) {
    case maRead:
      return TMapAccess::Read;
    case maWrite:
      return TMapAccess::Write;
    default:
      return TMapAccess::ReadWrite;
  }
}

}  // namespace

TSVGBitmapFMX::TSVGBitmapFMX(TBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : FBitmap(aBitmap), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {}

// FBitmap is declared before FOwned and so is set first, while aBitmap still holds the pointer.
// With the two fields swapped, get() would run after the move and give null.
TSVGBitmapFMX::TSVGBitmapFMX(std::unique_ptr<TBitmap> aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : FBitmap(aBitmap.get()), FOwned(std::move(aBitmap)), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {}

TSVGBitmapFMX::~TSVGBitmapFMX() {
  // A read map has already released the toolkit's mapping inside Map, so FMapped alone does not
  // show that there is something to unmap.
  if (FMapped && FBitmap && FBitmap->IsMapped()) FBitmap->Unmap(FBitmapData);
}

bool TSVGBitmapFMX::Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  if (FMapped || !FBitmap || !FBitmap->Map(ToFmx(aAccess), FBitmapData)) return false;
  // Counted in whole rows with their padding: a pitch of 16 bytes and 2 rows give 32, even if a
  // row holds just 3 pixels.
  const int size = FBitmapData.Pitch * FBitmapData.Height;
  if (aAccess == maRead) {
    Data = std::make_unique<TSVGMapData>(size, FBitmapData.Pitch, FBitmapData.Width, FBitmapData.Height, FColorSpace,
                                         FPremultiplied, aAccess);
    std::memcpy(Data->GetData(), FBitmapData.Data, static_cast<size_t>(size));
    // The pixels are in the copy now, so the toolkit's mapping closes at once. FMapped stays set
    // until the caller hands the map back.
    FBitmap->Unmap(FBitmapData);
  } else {
    if (aAccess == maWrite) std::memset(FBitmapData.Data, 0, static_cast<size_t>(size));
    Data = std::make_unique<TSVGMapData>(FBitmapData.Data, size, FBitmapData.Pitch, FBitmapData.Width,
                                         FBitmapData.Height, FColorSpace, FPremultiplied, aAccess);
  }
  FMapped = true;
  FMap = Data.get();
  return true;
}

void TSVGBitmapFMX::Unmap(std::unique_ptr<TSVGMapData>& Data) {
  if (!FMapped || !Data || Data.get() != FMap) return;
  if (Data->GetAccess() != maRead) {
    // The caller may have converted the pixels in place, so the tags have to follow the map.
    // Converting a read map changed its copy alone, and the old tags still hold.
    FColorSpace = Data->GetColorSpace();
    FPremultiplied = Data->GetPremultiplied();
    FBitmap->Unmap(FBitmapData);
  }
  Data.reset();
  FMapped = false;
  FMap = nullptr;
}

void TSVGBitmapFMX::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (!aSrce || !FBitmap) return;
  // A bitmap context copies from the bitmap behind it.
  RefPtr<ISVGBitmap> behind;
  if (auto* context = dynamic_cast<ISVGRenderContext*>(aSrce)) behind = context->GetBitmap();
  auto* source = dynamic_cast<ISVGBitmapFMX*>(behind ? behind.get() : aSrce);
  // Raw pixels may be copied only between bitmaps of equal tags. The tags come from aSrce itself,
  // the pixels from the bitmap behind it.
  if (!source || !source->GetFMXBitmap() || aSrce->GetColorSpace() != FColorSpace ||
      aSrce->GetPremultiplied() != FPremultiplied) {
    TSVGBaseBitmap::CopyFrom(aSrce, aDestPoint, aSrceRect);
    return;
  }
  // Converting a double outside the range of int is undefined, so far or non-finite points are
  // dropped first; 1e9 still fits 32 bits. Below, floor takes -0.5 to -1, where a plain cast would
  // give 0.
  if (!std::isfinite(aDestPoint.X) || !std::isfinite(aDestPoint.Y) || std::abs(aDestPoint.X) > 1e9 ||
      std::abs(aDestPoint.Y) > 1e9)
    return;
  FBitmap->CopyFromBitmap(*source->GetFMXBitmap(), ToFmx(aSrceRect), static_cast<int>(std::floor(aDestPoint.X)),
                          static_cast<int>(std::floor(aDestPoint.Y)));
}

std::unique_ptr<TBitmap> SVGConvertedCopy(ISVGBitmapFMX* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied) {
  // Both aBitmap and its toolkit bitmap must exist; neither is tested here.
  TBitmap* source = aBitmap->GetFMXBitmap();
  auto copy = std::make_unique<TBitmap>(source->Width(), source->Height());
  copy->CopyFromBitmap(*source, {0, 0, float(source->Width()), float(source->Height())}, 0, 0);
  TBitmapData data;
  if (!copy->Map(TMapAccess::ReadWrite, data)) return copy;
  // This map lies directly on the copy's pixels, so Convert changes the copy in place and the
  // source keeps its own.
  TSVGMapData map(data.Data, data.Pitch * data.Height, data.Pitch, data.Width, data.Height, aBitmap->GetColorSpace(),
                  aBitmap->GetPremultiplied(), maReadWrite);
  map.Convert(aColorSpace, aPremultiplied);
  copy->Unmap(data);
  return copy;
}

void TSVGBitmapFMX::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                         double aOpacity) {
  auto* dest = dynamic_cast<ISVGContextFMX*>(aDestRC);
  if (!FBitmap || FMapped) return;
  if (!dest) return SVGDrawBitmapThrough(this, aDestRC, aSrceRect, aDestRect, aOpacity);
  if (aDestRC->GetColorSpace() == FColorSpace && aDestRC->GetPremultiplied() == FPremultiplied) {
    dest->DrawBitmap(*FBitmap, aSrceRect, aDestRect, aOpacity);
    return;
  }
  const std::unique_ptr<TBitmap> converted = SVGConvertedCopy(this, aDestRC->GetColorSpace(), aDestRC->GetPremultiplied());
  dest->DrawBitmap(*converted, aSrceRect, aDestRect, aOpacity);
}

void TSVGBitmapFMX::SaveToFile(const std::string& aFilename) {
  if (!FBitmap) return;
  if (platform::fmx::ExtractFileExtLower(aFilename) == ".png") return SVGSaveBitmapToPNG(this, aFilename);
  if (FColorSpace == csSRGB && FPremultiplied) return FBitmap->SaveToFile(aFilename);
  SVGConvertedCopy(this, csSRGB, true)->SaveToFile(aFilename);
}

}  // namespace vekt
