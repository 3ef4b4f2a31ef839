#pragma once
// The engine bitmap over a toolkit bitmap: mapped for the software pixel
// operations, copied, drawn into canvas contexts and saved.

#include <memory>

#include "Common/Render/Bitmap.h"
#include "platform/fmx/Bitmap.h"

namespace vekt {

struct ISVGBitmapFMX : virtual ISVGBitmap {
  virtual platform::fmx::TBitmap* GetFMXBitmap() = 0;
};

class TSVGBitmapFMX : public TSVGBaseBitmap, public virtual ISVGBitmapFMX {
 public:
  // Over a caller's bitmap, which must outlive this object.
  TSVGBitmapFMX(platform::fmx::TBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied);
  // Owning the bitmap.
  TSVGBitmapFMX(std::unique_ptr<platform::fmx::TBitmap> aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied);
  // A mapping still open is closed.
  ~TSVGBitmapFMX() override;

  int GetWidth() override { return FBitmap ? FBitmap->Width() : 0; }
  int GetHeight() override { return FBitmap ? FBitmap->Height() : 0; }
  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }
  platform::fmx::TBitmap* GetFMXBitmap() override { return FBitmap; }

  // False while a mapping is open or for an empty bitmap. A read map is a
  // copy (callers may convert it in place without touching the bitmap); a
  // write map lies on the pixels and starts cleared; a read-write map lies
  // on the pixels as they are.
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  // Closes the open mapping, taking the map's tags after a write; anything
  // but the open mapping is ignored.
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override;
  // Pixels of the same tags from another canvas bitmap are copied (not
  // blended) to aDestPoint, the rectangle clipped to the source; other
  // bitmaps are copied with conversion by the base.
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  // Into a canvas context; a bitmap of other tags than the destination's is
  // drawn from a converted copy, so the shared pixels keep their precision.
  // Another back end's context draws a copy in a bitmap of its own.
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  // PNG through the engine's writer (any tags); other extensions through
  // the toolkit's codecs from an sRGB premultiplied copy.
  void SaveToFile(const std::string& aFilename) override;

 private:
  platform::fmx::TBitmap* FBitmap = nullptr;
  std::unique_ptr<platform::fmx::TBitmap> FOwned;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
  platform::fmx::TBitmapData FBitmapData;
  bool FMapped = false;
  // The map handed out, to tell it from others.
  const TSVGMapData* FMap = nullptr;
};

// A copy of the bitmap's pixels converted to the tags.
std::unique_ptr<platform::fmx::TBitmap> SVGConvertedCopy(ISVGBitmapFMX* aBitmap, TSVGColorSpace aColorSpace,
                                                         bool aPremultiplied);

}  // namespace vekt
