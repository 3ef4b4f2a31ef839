/*
 * Decodes picture streams into raw pixels, encodes them again, and chooses the graphic class a
 * picture needs. A load reads the rest of the stream, decodes it into a local image and then
 * replaces the pixels, so failed decoding leaves the old picture in place. Pixel changes call
 * ImageChanged before Changed, so a class can drop data derived from the old pixels before
 * listeners run. TPicture finds its class by extension in a registry shared under a lock, or by
 * the leading bytes of a stream.
 */
#include "platform/vcl/Picture.h"

#include <algorithm>
#include <cctype>

namespace vekt::platform::vcl {

namespace {

// Reads from the current position, not from the start, to the end of the stream. Nothing left, or
// more than 2 GiB, raises before any memory is taken.
std::vector<uint8_t> ReadRest(rtl::TStream& aStream) {
  const int64_t remaining = aStream.GetSize() - aStream.GetPosition();
  if (remaining <= 0 || remaining > (int64_t{1} << 31)) throw EInvalidGraphic("The picture data is empty or too large");
  std::vector<uint8_t> bytes(size_t(remaining), 0);
  aStream.ReadBuffer(bytes.data(), remaining);
  return bytes;
}

std::string Lower(std::string aText) {
  // The unsigned parameter matters: tolower is undefined for negative char values, which bytes
  // above 127 can be.
  std::transform(aText.begin(), aText.end(), aText.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return aText;
}

// The file-format registry of pictures.
struct TFormatRegistry {
  std::mutex Lock;
  // The order counts: lookups take the first match and registrations go in at the front.
  std::vector<TFileFormat> Formats;
  TFormatRegistry() {
    Formats = {{"bmp", "Bitmaps", GraphicClassOf<TBitmap>()},
               {"png", "Portable Network Graphics", GraphicClassOf<TPngImage>()},
               {"jpg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
               {"jpeg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
               {"ico", "Icons", GraphicClassOf<TIcon>()}};
  }
};

// Built on first use, which C++ makes thread-safe, so registration during static initialisation
// also works.
TFormatRegistry& Registry() {
  static TFormatRegistry registry;
  return registry;
}

}  // namespace

void TRasterImage::SetSize(int aWidth, int aHeight) {
  // The signs are tested first, because a negative size cast to unsigned would become a huge one.
  if (aWidth < 0 || aHeight < 0 || !codecs::ImageSizeAllowed(uint64_t(aWidth), uint64_t(aHeight)))
    throw EInvalidGraphic("Invalid image size");
  FImage.Width = uint32_t(aWidth);
  FImage.Height = uint32_t(aHeight);
  // Four bytes a pixel, so 3 by 2 pixels take 24 zero bytes. The casts come before the
  // multiplication to keep it out of int.
  FImage.Pixels.assign(size_t(aWidth) * size_t(aHeight) * 4, 0);
  ImageChanged();
  Changed();
}

bool TRasterImage::AssignToBitmap(TBitmap& aBitmap) const {
  if (GetEmpty()) {
    aBitmap.SetSize(0, 0);
    return true;
  }
  aBitmap.LoadFromRaw(FImage.Width, FImage.Height, FImage.Pixels);
  return true;
}

// Pixels are copied straight from another raster image; other graphics go through a temporary
// bitmap. FFormat is not copied, so a JPEG picture assigned from a PNG one still saves as JPEG.
void TRasterImage::Assign(const TGraphic& aSource) {
  if (&aSource == this) return;
  if (const auto* raster = dynamic_cast<const TRasterImage*>(&aSource)) {
    FImage = raster->FImage;
  } else {
    auto bitmap = rtl::MakeRef<TBitmap>();
    bitmap->Assign(aSource);
    FImage.Width = uint32_t(bitmap->GetWidth());
    FImage.Height = uint32_t(bitmap->GetHeight());
    FImage.Pixels = bitmap->ToRaw();
  }
  ImageChanged();
  Changed();
}

void TRasterImage::Draw(TCanvas& aCanvas, const TRect& aRect) {
  if (GetEmpty()) return;
  auto bitmap = rtl::MakeRef<TBitmap>();
  AssignToBitmap(*bitmap);
  bitmap->Draw(aCanvas, aRect);
}

void TRasterImage::LoadFromStream(rtl::TStream& aStream) {
  const std::vector<uint8_t> bytes = ReadRest(aStream);
  codecs::TRawImage image;
  std::string error;
  bool ok = false;
  switch (FFormat) {
    case codecs::TImageFormat::ifPng: ok = codecs::DecodePng(bytes.data(), bytes.size(), image, error); break;
    case codecs::TImageFormat::ifJpeg: ok = codecs::DecodeJpeg(bytes.data(), bytes.size(), image, error); break;
    case codecs::TImageFormat::ifIco: ok = codecs::DecodeIco(bytes.data(), bytes.size(), image, error); break;
    default: ok = codecs::DecodeImage(bytes.data(), bytes.size(), image, error); break;
  }
  if (!ok) throw EInvalidGraphic("The picture data is not valid: " + error);
  FImage = std::move(image);
  ImageChanged();
  Changed();
}

void TRasterImage::SaveToStream(rtl::TStream& aStream) const {
  if (GetEmpty()) throw EInvalidGraphicOperation("Cannot save an empty picture");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!codecs::EncodeImage(FFormat, FImage, bytes, error)) throw EInvalidGraphicOperation(error);
  aStream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

// The base load calls ImageChanged, which clears FFile, so the file's bytes must be kept after it.
// That takes a second read from the same start, and hence a stream that can seek.
void TIcon::LoadFromStream(rtl::TStream& aStream) {
  const int64_t start = aStream.GetPosition();
  TRasterImage::LoadFromStream(aStream);
  aStream.SetPosition(start);
  FFile = ReadRest(aStream);
}

void TIcon::SaveToStream(rtl::TStream& aStream) const {
  // FFile is empty once the pixels have been changed, and then they are encoded anew.
  if (FFile.empty()) {
    TRasterImage::SaveToStream(aStream);
    return;
  }
  aStream.WriteBuffer(FFile.data(), int64_t(FFile.size()));
}

void TPicture::RegisterFileFormat(const std::string& aExtension, const std::string& aDescription,
                                  TGraphicClass aGraphicClass) {
  TFormatRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  registry.Formats.insert(registry.Formats.begin(), {Lower(aExtension), aDescription, aGraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass aGraphicClass) {
  TFormatRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  // Removes all entries of the class: unregistering the JPEG class drops both jpg and jpeg.
  std::erase_if(registry.Formats, [&](const TFileFormat& f) { return f.GraphicClass == aGraphicClass; });
}

// Returns a copy, so the caller can walk it without holding the lock.
std::vector<TFileFormat> TPicture::GetFileFormats() {
  TFormatRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  return registry.Formats;
}

TGraphicClass TPicture::FindGraphicClass(const std::string& aExtension) {
  const std::string ext = Lower(aExtension);
  TFormatRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  for (const TFileFormat& f : registry.Formats) {
    if (f.Extension == ext) return f.GraphicClass;
  }
  return nullptr;
}

void TPicture::SetGraphic(rtl::RefPtr<TGraphic> aGraphic) {
  FGraphic = std::move(aGraphic);
  Changed();
}

// Converting replaces FGraphic and raises OnChange, so a plain pointer taken from GetGraphic
// earlier may no longer be valid.
TBitmap& TPicture::GetBitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) return *bitmap;
  auto bitmap = rtl::MakeRef<TBitmap>();
  if (FGraphic) bitmap->Assign(*FGraphic);
  FGraphic = bitmap;
  Changed();
  return *bitmap;
}

void TPicture::LoadFromFile(const std::string& aFileName) {
  const size_t dot = aFileName.find_last_of('.');
  const size_t slash = aFileName.find_last_of('/');
  // A dot before the last slash belongs to a directory: "a.b/photo" has no extension, while
  // "a.b/photo.PNG" gives "PNG", which the lookup lowers.
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                                   : aFileName.substr(dot + 1);
  TGraphicClass graphicClass = FindGraphicClass(ext);
  if (!graphicClass) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  rtl::RefPtr<TGraphic> graphic = graphicClass();
  graphic->LoadFromFile(aFileName);
  // Set after loading, so a file that fails to load leaves the current graphic alone.
  SetGraphic(graphic);
}

void TPicture::SaveToFile(const std::string& aFileName) const {
  if (FGraphic) FGraphic->SaveToFile(aFileName);
}

// Peeks at up to eight bytes and goes back to the start, since the chosen graphic must read its
// own header again. The extension registry plays no part here.
void TPicture::LoadFromStream(rtl::TStream& aStream) {
  const int64_t start = aStream.GetPosition();
  uint8_t head[8] = {};
  const int64_t got = aStream.Read(head, sizeof head);
  aStream.SetPosition(start);
  rtl::RefPtr<TGraphic> graphic;
  // A negative read count becomes 0, as a cast to size_t would make it enormous.
  switch (codecs::SniffImageFormat(head, size_t(std::max<int64_t>(got, 0)))) {
    case codecs::TImageFormat::ifBmp: graphic = rtl::MakeRef<TBitmap>(); break;
    case codecs::TImageFormat::ifPng: graphic = rtl::MakeRef<TPngImage>(); break;
    case codecs::TImageFormat::ifJpeg: graphic = rtl::MakeRef<TJPEGImage>(); break;
    case codecs::TImageFormat::ifIco: graphic = rtl::MakeRef<TIcon>(); break;
    default: throw EInvalidGraphic("Unsupported picture format");
  }
  graphic->LoadFromStream(aStream);
  SetGraphic(graphic);
}

void TPicture::SaveToStream(rtl::TStream& aStream) const {
  if (FGraphic) FGraphic->SaveToStream(aStream);
}

}  // namespace vekt::platform::vcl
