/*
 * Maps file extensions to codec factories and loads and saves images through them. File names and
 * SaveToStream pick a codec by extension, while LoadFromStream looks at the leading bytes and then
 * asks the registered codecs that are not built in. The built-in codecs decode to straight pixels,
 * which ToSurface premultiplies and shrinks, and turn rows back to straight for encoding. The
 * table is shared by the whole process and guarded by one mutex; factories are copied out under
 * the lock and run after it is released. A codec reports failure by returning false, which the
 * manager's load and save calls turn into an rtl::Exception.
 */
#include "platform/fmx/BitmapCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/codecs/ImageCodecs.h"
#include "platform/fmx/Canvas.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::fmx {

namespace {

namespace codecs = platform::codecs;

std::string Lower(std::string s) {
  // Passing a negative char to tolower is undefined, hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads from the current position to the end, not from the start, and leaves the stream where the
// read stopped. Callers that need the old position restore it themselves.
std::vector<uint8_t> ReadAll(rtl::TStream& aStream) {
  const int64_t position = aStream.Seek(0, rtl::TSeekOrigin::soCurrent);
  const int64_t size = aStream.GetSize() - position;
  std::vector<uint8_t> bytes;
  if (size <= 0) return bytes;
  bytes.resize(static_cast<size_t>(size));
  // Keeps just the bytes that Read delivered; a negative result counts as none.
  bytes.resize(static_cast<size_t>(std::max<int64_t>(aStream.Read(bytes.data(), size), 0)));
  return bytes;
}

// Straight rows into premultiplied ones, shrunk to fit aMaxSizeLimit per
// side (keeping the aspect ratio) when it is positive.
void ToSurface(codecs::TRawImage& aImage, TBitmapSurface& aBitmap, int aMaxSizeLimit) {
  const int w = static_cast<int>(aImage.Width), h = static_cast<int>(aImage.Height);
  // Premultiplying comes before scaling, so that the hidden colour of transparent pixels does not
  // bleed into their neighbours. It changes aImage in place.
  for (int y = 0; y < h; ++y) PremultiplyRow(aImage.Pixels.data() + static_cast<size_t>(y) * w * 4, w);
  if (aMaxSizeLimit <= 0 || (w <= aMaxSizeLimit && h <= aMaxSizeLimit)) {
    aBitmap.SetSize(w, h);
    if (!aImage.Pixels.empty()) std::memcpy(aBitmap.Bits(), aImage.Pixels.data(), aImage.Pixels.size());
    return;
  }
  // The smaller ratio makes both sides fit: 400 x 300 with limit 100 gives 0.25 and thus 100 x 75.
  // A very thin image keeps at least one pixel: 1000 x 2 with limit 100 would round to a height of
  // 0.
  const double scale = std::min(double(aMaxSizeLimit) / w, double(aMaxSizeLimit) / h);
  const int nw = std::max(1, static_cast<int>(std::lround(w * scale)));
  const int nh = std::max(1, static_cast<int>(std::lround(h * scale)));
  // Scaling is done by a canvas, which draws from one TBitmap to another, so the pixels pass
  // through full and source into target and from there into aBitmap.
  TBitmap source(w, h), target(nw, nh);
  TBitmapSurface full;
  full.SetSize(w, h);
  std::memcpy(full.Bits(), aImage.Pixels.data(), aImage.Pixels.size());
  source.Assign(full);
  TCanvas& canvas = target.Canvas();
  if (canvas.BeginScene()) {
    canvas.DrawBitmap(source, {0, 0, float(w), float(h)}, {0, 0, float(nw), float(nh)}, 1, false);
    canvas.EndScene();
  }
  target.AssignTo(aBitmap);
}

// PNG, JPEG, GIF and BMP through the raw codecs.
class TRasterCodec : public TCustomBitmapCodec {
 public:
  explicit TRasterCodec(codecs::TImageFormat aFormat) : FFormat(aFormat) {}

  // Decodes the whole file to learn its size, so it costs as much as loading. An image that fails
  // to decode gives a default TPointF.
  TPointF GetImageSize(const std::string& aFileName) override {
    TBitmapSurface surface;
    if (!LoadFromFile(aFileName, surface, 0)) return {};
    return {float(surface.Width()), float(surface.Height())};
  }
  bool IsValid(rtl::TStream& aStream) override {
    const int64_t position = aStream.Seek(0, rtl::TSeekOrigin::soCurrent);
    uint8_t head[16] = {};
    const int64_t read = aStream.Read(head, sizeof head);
    // Puts the stream back, so that a load after this test starts at the same byte.
    aStream.Seek(position, rtl::TSeekOrigin::soBeginning);
    return read > 0 && codecs::SniffImageFormat(head, static_cast<size_t>(read)) == FFormat;
  }
  bool LoadFromFile(const std::string& aFileName, TBitmapSurface& aBitmap, int aMaxSizeLimit) override {
    rtl::TFileStream stream(aFileName, rtl::fmOpenRead);
    return LoadFromStream(stream, aBitmap, aMaxSizeLimit);
  }
  bool LoadFromStream(rtl::TStream& aStream, TBitmapSurface& aBitmap, int aMaxSizeLimit) override {
    const std::vector<uint8_t> bytes = ReadAll(aStream);
    codecs::TRawImage image;
    std::string error;
    // DecodeImage is not told FFormat and goes by the bytes, so a PNG file named .jpg can still
    // load through the JPEG entry. The error text is dropped here; the caller just sees false.
    if (!codecs::DecodeImage(bytes.data(), bytes.size(), image, error)) return false;
    ToSurface(image, aBitmap, aMaxSizeLimit);
    return true;
  }
  bool LoadThumbnailFromFile(const std::string& aFileName, float aFitWidth, float aFitHeight, bool,
                             TBitmapSurface& aBitmap) override {
    // The smaller side of the box limits both sides of the image. The limit is at least 1, because
    // 0 would mean no limit to ToSurface.
    const float fit = std::min(aFitWidth, aFitHeight);
    return LoadFromFile(aFileName, aBitmap, std::isfinite(fit) && fit >= 1 ? static_cast<int>(fit) : 1);
  }
  bool SaveToFile(const std::string& aFileName, const TBitmapSurface& aBitmap,
                  const TBitmapCodecSaveParams* aSaveParams) override {
    rtl::TFileStream stream(aFileName, rtl::fmCreate);
    return SaveToStream(stream, aBitmap, ExtractFileExtLower(aFileName), aSaveParams);
  }
  bool SaveToStream(rtl::TStream& aStream, const TBitmapSurface& aBitmap, const std::string&,
                    const TBitmapCodecSaveParams*) override {
    codecs::TImageRows rows;
    rows.Width = static_cast<uint32_t>(aBitmap.Width());
    rows.Height = static_cast<uint32_t>(aBitmap.Height());
    // Called by the encoder for aCount rows from aTop, with room for them in aScratch. The surface
    // has no padding between rows, so one copy and one call treat the block as a single long row.
    // The copy is needed because the pixels are made straight in place and aBitmap must not
    // change.
    rows.Rows = [&](uint32_t aTop, uint32_t aCount, uint8_t* aScratch) -> const uint8_t* {
      const size_t pitch = static_cast<size_t>(aBitmap.Pitch());
      std::memcpy(aScratch, aBitmap.Scanline(static_cast<int>(aTop)), pitch * aCount);
      UnpremultiplyRow(aScratch, static_cast<int>(rows.Width * aCount));
      return aScratch;
    };
    std::string error;
    return codecs::EncodeImage(FFormat, rows,
                               [&](const uint8_t* aData, size_t aSize) {
                                 // A short write counts as a failure, so a full disk does not pass
                                 // for a saved image.
                                 return aStream.Write(aData, static_cast<int64_t>(aSize)) == static_cast<int64_t>(aSize);
                               },
                               error);
  }

 private:
  codecs::TImageFormat FFormat;
};

// Extension is kept in lower case with its leading dot, the form that ExtractFileExtLower returns;
// an entry without the dot would not be found by file name. Raster marks the built-in entries,
// which LoadFromStream passes over because it has already checked for their formats.
struct TCodecEntry {
  std::string Extension;
  std::string Description;
  bool CanSave = false;
  TCustomBitmapCodecClass CodecClass;
  bool Raster = false;
};

// The table and its mutex. Find does not lock: callers hold Lock for the call and for as long as
// they use the returned pointer, since adding or erasing entries can move them.
class TRegistry {
 public:
  TRegistry() {
    AddRaster(".png", "Portable Network Graphic", codecs::TImageFormat::ifPng);
    AddRaster(".jpg", "JPEG image", codecs::TImageFormat::ifJpeg);
    AddRaster(".jpeg", "JPEG image", codecs::TImageFormat::ifJpeg);
    AddRaster(".gif", "GIF image", codecs::TImageFormat::ifGif);
    AddRaster(".bmp", "Bitmap image", codecs::TImageFormat::ifBmp);
  }
  std::mutex Lock;
  std::vector<TCodecEntry> Entries;

  TCodecEntry* Find(const std::string& aExtension) {
    const std::string ext = Lower(aExtension);
    for (TCodecEntry& e : Entries)
      if (e.Extension == ext) return &e;
    return nullptr;
  }

 private:
  void AddRaster(const char* aExtension, const char* aDescription, codecs::TImageFormat aFormat) {
    // The factory captures the format by value and makes a new codec on each call, so codec
    // objects are not shared between threads by the table.
    Entries.push_back({aExtension, aDescription, true,
                       [aFormat] { return std::unique_ptr<TCustomBitmapCodec>(new TRasterCodec(aFormat)); }, true});
  }
};

TRegistry& Registry() {
  // Built on first use, so code that registers codecs during static initialization finds the
  // built-in entries already there. The language makes this first construction thread-safe.
  static TRegistry registry;
  return registry;
}

// A codec for the extension, made outside the lock so that a codec may use
// the manager itself.
std::unique_ptr<TCustomBitmapCodec> CodecFor(const std::string& aExtension, bool* aCanSave = nullptr) {
  TCustomBitmapCodecClass make;
  {
    std::lock_guard lock(Registry().Lock);
    TCodecEntry* entry = Registry().Find(aExtension);
    if (!entry) return nullptr;
    // Copied because the entry may be unregistered as soon as the lock is released.
    make = entry->CodecClass;
    // Left untouched when no entry is found, so callers start their flag at false.
    if (aCanSave) *aCanSave = entry->CanSave;
  }
  return make();
}

[[noreturn]] void NoCodec(const std::string& aWhat) {
  throw rtl::Exception("Bitmap codec not found for " + aWhat + ".");
}

}  // namespace

std::string ExtractFileExtLower(const std::string& aFileName) {
  // The result includes the dot: "Photo.PNG" gives ".png". A name without an extension, or one
  // such as ".png" with nothing before its only dot, gives an empty string.
  return Lower(std::filesystem::path(aFileName).extension().string());
}

bool TBitmapCodecManager::RegisterBitmapCodecClass(const std::string& aExtension, const std::string& aDescription,
                                                   bool aCanSave, TCustomBitmapCodecClass aCodecClass) {
  std::lock_guard lock(Registry().Lock);
  // The first registration wins: ".PNG" is refused while ".png" is in the table. To replace a
  // codec, built-in ones included, unregister its extension first.
  if (aExtension.empty() || !aCodecClass || Registry().Find(aExtension)) return false;
  Registry().Entries.push_back({Lower(aExtension), aDescription, aCanSave, std::move(aCodecClass), false});
  return true;
}

// Works on built-in entries too. Without ".png", loading by that file name fails, but PNG data in
// a stream still loads, because LoadFromStream recognizes it without the table. An unknown
// extension changes nothing.
void TBitmapCodecManager::UnregisterBitmapCodecClass(const std::string& aExtension) {
  std::lock_guard lock(Registry().Lock);
  auto& entries = Registry().Entries;
  const std::string ext = Lower(aExtension);
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const TCodecEntry& e) { return e.Extension == ext; }),
                entries.end());
}

bool TBitmapCodecManager::CodecExists(const std::string& aExtension) {
  std::lock_guard lock(Registry().Lock);
  return Registry().Find(aExtension) != nullptr;
}

std::string TBitmapCodecManager::Description(const std::string& aExtension) {
  std::lock_guard lock(Registry().Lock);
  const TCodecEntry* entry = Registry().Find(aExtension);
  return entry ? entry->Description : std::string();
}

std::string TBitmapCodecManager::GetFilterString() {
  std::lock_guard lock(Registry().Lock);
  std::string filter;
  for (const TCodecEntry& e : Registry().Entries) {
    if (!filter.empty()) filter += '|';
    // Each entry adds a label and a pattern, in table order: "Portable Network Graphic
    // (*.png)|*.png|JPEG image (*.jpg)|*.jpg".
    filter += e.Description + " (*" + e.Extension + ")|*" + e.Extension;
  }
  return filter;
}

TPointF TBitmapCodecManager::GetImageSize(const std::string& aFileName) {
  auto codec = CodecFor(ExtractFileExtLower(aFileName));
  if (!codec) NoCodec(aFileName);
  return codec->GetImageSize(aFileName);
}

void TBitmapCodecManager::LoadFromFile(const std::string& aFileName, TBitmapSurface& aBitmap, int aMaxSizeLimit) {
  auto codec = CodecFor(ExtractFileExtLower(aFileName));
  if (!codec) NoCodec(aFileName);
  if (!codec->LoadFromFile(aFileName, aBitmap, aMaxSizeLimit))
    throw rtl::Exception("Cannot load the image in " + aFileName + ".");
}

void TBitmapCodecManager::LoadRasterFromStream(rtl::TStream& aStream, TBitmapSurface& aBitmap, int aMaxSizeLimit) {
  const int64_t position = aStream.Seek(0, rtl::TSeekOrigin::soCurrent);
  const std::vector<uint8_t> bytes = ReadAll(aStream);
  // Rewinds before decoding, so the stream is back at its starting position whether the decoding
  // succeeds or raises.
  aStream.Seek(position, rtl::TSeekOrigin::soBeginning);
  codecs::TRawImage image;
  std::string error;
  if (!codecs::DecodeImage(bytes.data(), bytes.size(), image, error))
    throw rtl::Exception("Cannot load the image: " + (error.empty() ? std::string("unknown format") : error) + ".");
  ToSurface(image, aBitmap, aMaxSizeLimit);
}

void TBitmapCodecManager::LoadFromStream(rtl::TStream& aStream, TBitmapSurface& aBitmap, int aMaxSizeLimit) {
  const int64_t position = aStream.Seek(0, rtl::TSeekOrigin::soCurrent);
  uint8_t head[16] = {};
  const int64_t read = aStream.Read(head, sizeof head);
  aStream.Seek(position, rtl::TSeekOrigin::soBeginning);
  // Data recognized here is settled by the built-in decoder: if it turns out damaged, the call
  // raises and the registered codecs are not tried.
  if (read > 0 && codecs::SniffImageFormat(head, static_cast<size_t>(read)) != codecs::TImageFormat::ifUnknown)
    return LoadRasterFromStream(aStream, aBitmap, aMaxSizeLimit);
  // Copies the factories under the lock and runs them outside it, so a codec may call the manager
  // without deadlock.
  std::vector<TCustomBitmapCodecClass> others;
  {
    std::lock_guard lock(Registry().Lock);
    for (const TCodecEntry& e : Registry().Entries)
      if (!e.Raster) others.push_back(e.CodecClass);
  }
  for (const TCustomBitmapCodecClass& make : others) {
    auto codec = make();
    // Codecs are asked in the order of registration. IsValid must leave the stream position as it
    // found it, because nothing rewinds between one codec and the next or before the load.
    if (!codec->IsValid(aStream)) continue;
    if (codec->LoadFromStream(aStream, aBitmap, aMaxSizeLimit)) return;
    // The first codec to accept the data decides; its failure is not passed on to the next one.
    throw rtl::Exception("Cannot load the image from the stream.");
  }
  NoCodec("the stream");
}

void TBitmapCodecManager::SaveToFile(const std::string& aFileName, const TBitmapSurface& aBitmap,
                                     const TBitmapCodecSaveParams* aSaveParams) {
  bool canSave = false;
  auto codec = CodecFor(ExtractFileExtLower(aFileName), &canSave);
  // A codec that can only load is reported like a missing one. The test comes before the codec is
  // asked to save, so no file is created or overwritten in that case.
  if (!codec || !canSave) NoCodec(aFileName);
  if (!codec->SaveToFile(aFileName, aBitmap, aSaveParams)) throw rtl::Exception("Cannot save " + aFileName + ".");
}

void TBitmapCodecManager::SaveToStream(rtl::TStream& aStream, const TBitmapSurface& aBitmap,
                                       const std::string& aExtension, const TBitmapCodecSaveParams* aSaveParams) {
  bool canSave = false;
  // The extension needs its dot, as in the table, but may be in any case. The codec receives it as
  // the caller wrote it.
  auto codec = CodecFor(aExtension, &canSave);
  if (!codec || !canSave) NoCodec(aExtension);
  if (!codec->SaveToStream(aStream, aBitmap, aExtension, aSaveParams))
    throw rtl::Exception("Cannot save the image as " + aExtension + ".");
}

}  // namespace vekt::platform::fmx
