#pragma once
// The toolkit's bitmap codecs: a codec class per file extension in one
// process-wide registry. PNG, JPEG, GIF and BMP are built in (the raw
// codecs of platform/codecs); others, like the ".svg" codec of the
// cross-platform package, are registered by their packages.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Types.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::fmx {

struct TBitmapCodecSaveParams {
  // JPEG quality, 1..100.
  int Quality = 90;
};

class TCustomBitmapCodec {
 public:
  virtual ~TCustomBitmapCodec() = default;
  virtual TPointF GetImageSize(const std::string& aFileName) = 0;
  // Whether the stream holds an image of this codec; the stream's position
  // is left where it was.
  virtual bool IsValid(rtl::TStream& aStream) = 0;
  // aMaxSizeLimit > 0 bounds each side of the loaded picture.
  virtual bool LoadFromFile(const std::string& aFileName, TBitmapSurface& aBitmap, int aMaxSizeLimit) = 0;
  virtual bool LoadFromStream(rtl::TStream& aStream, TBitmapSurface& aBitmap, int aMaxSizeLimit) = 0;
  virtual bool LoadThumbnailFromFile(const std::string& aFileName, float aFitWidth, float aFitHeight,
                                     bool aUseEmbedded, TBitmapSurface& aBitmap) = 0;
  virtual bool SaveToFile(const std::string& aFileName, const TBitmapSurface& aBitmap,
                          const TBitmapCodecSaveParams* aSaveParams) = 0;
  virtual bool SaveToStream(rtl::TStream& aStream, const TBitmapSurface& aBitmap, const std::string& aExtension,
                            const TBitmapCodecSaveParams* aSaveParams) = 0;
};

using TCustomBitmapCodecClass = std::function<std::unique_ptr<TCustomBitmapCodec>()>;

// Class methods only; the registry is guarded, so any thread may use it.
class TBitmapCodecManager {
 public:
  TBitmapCodecManager() = delete;

  // Extensions with their dot, compared without case. False when the
  // extension is already registered.
  static bool RegisterBitmapCodecClass(const std::string& aExtension, const std::string& aDescription,
                                       bool aCanSave, TCustomBitmapCodecClass aCodecClass);
  static void UnregisterBitmapCodecClass(const std::string& aExtension);
  static bool CodecExists(const std::string& aExtension);
  static std::string Description(const std::string& aExtension);
  // "Description (*.ext)|*.ext" entries joined by "|", in registration order.
  static std::string GetFilterString();

  // Raise rtl::Exception with the reason when nothing can be loaded.
  static TPointF GetImageSize(const std::string& aFileName);
  // The codec by the file's extension.
  static void LoadFromFile(const std::string& aFileName, TBitmapSurface& aBitmap, int aMaxSizeLimit);
  // The codec by content: the raster formats by their leading bytes, then
  // each other codec's IsValid in registration order.
  static void LoadFromStream(rtl::TStream& aStream, TBitmapSurface& aBitmap, int aMaxSizeLimit);
  // The raster formats only.
  static void LoadRasterFromStream(rtl::TStream& aStream, TBitmapSurface& aBitmap, int aMaxSizeLimit);
  static void SaveToFile(const std::string& aFileName, const TBitmapSurface& aBitmap,
                         const TBitmapCodecSaveParams* aSaveParams = nullptr);
  static void SaveToStream(rtl::TStream& aStream, const TBitmapSurface& aBitmap, const std::string& aExtension,
                           const TBitmapCodecSaveParams* aSaveParams = nullptr);
};

// The file name's extension with its dot, lower case ("" when none).
std::string ExtractFileExtLower(const std::string& aFileName);

}  // namespace vekt::platform::fmx
