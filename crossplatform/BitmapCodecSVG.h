#pragma once
// The toolkit bitmap codec for ".svg" files: a document is parsed into a
// root of its own and rendered into a bitmap of its intrinsic size. It
// cannot save.

#include "crossplatform/ElementsFMX.h"
#include "platform/fmx/BitmapCodec.h"

namespace vekt {

class TBitmapCodecSVG : public platform::fmx::TCustomBitmapCodec {
 public:
  // Largest picture a load makes: per side and in all.
  static constexpr double kMaxSide = 32768;
  static constexpr double kMaxPixels = 268435456;  // 2^28

  // The intrinsic size with no limit; (0, 0) without an svg element.
  platform::fmx::TPointF GetImageSize(const std::string& aFileName) override;
  // True when the stream holds a document with an outermost svg element;
  // the stream's position is kept.
  bool IsValid(platform::rtl::TStream& aStream) override;
  // False (and no bitmap made) without an svg element or for a size below
  // one pixel, not finite, or over the limits above. Parse errors raise.
  bool LoadFromFile(const std::string& aFileName, platform::fmx::TBitmapSurface& aBitmap, int aMaxSizeLimit) override;
  bool LoadFromStream(platform::rtl::TStream& aStream, platform::fmx::TBitmapSurface& aBitmap,
                      int aMaxSizeLimit) override;
  // At the fit size, the drawing fitted into it.
  bool LoadThumbnailFromFile(const std::string& aFileName, float aFitWidth, float aFitHeight, bool aUseEmbedded,
                             platform::fmx::TBitmapSurface& aBitmap) override;
  bool SaveToFile(const std::string&, const platform::fmx::TBitmapSurface&,
                  const platform::fmx::TBitmapCodecSaveParams*) override {
    return false;
  }
  bool SaveToStream(platform::rtl::TStream&, const platform::fmx::TBitmapSurface&, const std::string&,
                    const platform::fmx::TBitmapCodecSaveParams*) override {
    return false;
  }

  // The size the codec loads a root's document at: its width and height
  // against its viewBox (128 x 128 without one), whose sides are each cut
  // to aMaxSize when it is not 0.
  static TSVGRect CalcImageSize(TSVGRootFmx& aRoot, double aMaxSize);
};

}  // namespace vekt
