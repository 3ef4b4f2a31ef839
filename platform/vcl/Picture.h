#pragma once
// Pictures in files: PNG, JPEG and icon images (straight-alpha pixels read
// and written by the raw codecs), and the picture container that picks a
// graphic class by file extension from a registry of file formats.

#include <mutex>
#include <string>
#include <vector>

#include "platform/codecs/ImageCodecs.h"
#include "platform/vcl/Bitmap.h"

namespace vekt::platform::vcl {

// A picture of straight-alpha pixels in one file format.
class TRasterImage : public TGraphic {
 public:
  bool GetEmpty() const override { return FImage.Width == 0 || FImage.Height == 0; }
  int GetWidth() const override { return int(FImage.Width); }
  int GetHeight() const override { return int(FImage.Height); }
  // A new size clears the picture to transparent.
  void SetWidth(int aValue) override { SetSize(aValue, GetHeight()); }
  void SetHeight(int aValue) override { SetSize(GetWidth(), aValue); }
  void SetSize(int aWidth, int aHeight) override;
  bool GetSupportsPartialTransparency() const override { return true; }
  void Draw(TCanvas& aCanvas, const TRect& aRect) override;
  void LoadFromStream(rtl::TStream& aStream) override;
  void SaveToStream(rtl::TStream& aStream) const override;
  bool AssignToBitmap(TBitmap& aBitmap) const override;
  // The bitmap's straight colours (premultiplied pixels are divided by
  // their alpha, so soft edges keep their colour); or another picture.
  void Assign(const TGraphic& aSource);
  const codecs::TRawImage& GetImage() const { return FImage; }

 protected:
  explicit TRasterImage(codecs::TImageFormat aFormat) : FFormat(aFormat) {}
  virtual void ImageChanged() {}

  codecs::TRawImage FImage;

 private:
  codecs::TImageFormat FFormat;
};

class TPngImage : public TRasterImage {
 public:
  TPngImage() : TRasterImage(codecs::TImageFormat::ifPng) {}
};

class TJPEGImage : public TRasterImage {
 public:
  TJPEGImage() : TRasterImage(codecs::TImageFormat::ifJpeg) {}
};

// An icon file: shows its largest image; saves the file it was loaded
// from, or one PNG image of its pixels.
class TIcon : public TRasterImage {
 public:
  TIcon() : TRasterImage(codecs::TImageFormat::ifIco) {}
  void LoadFromStream(rtl::TStream& aStream) override;
  void SaveToStream(rtl::TStream& aStream) const override;

 protected:
  void ImageChanged() override { FFile.clear(); }

 private:
  std::vector<uint8_t> FFile;
};

// Makes a new picture of one class; the registry identifies classes by it.
using TGraphicClass = rtl::RefPtr<TGraphic> (*)();
template <class T>
rtl::RefPtr<TGraphic> CreateGraphicOf() {
  return rtl::MakeRef<T>();
}
template <class T>
TGraphicClass GraphicClassOf() {
  return &CreateGraphicOf<T>;
}

struct TFileFormat {
  std::string Extension;  // lower case, without the dot
  std::string Description;
  TGraphicClass GraphicClass = nullptr;
};

class TPicture {
 public:
  TPicture() = default;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // The formats known to every picture: bmp, png, jpg, jpeg and ico, then
  // those registered; a later registration of an extension wins.
  static void RegisterFileFormat(const std::string& aExtension, const std::string& aDescription,
                                 TGraphicClass aGraphicClass);
  static void UnregisterGraphicClass(TGraphicClass aGraphicClass);
  static std::vector<TFileFormat> GetFileFormats();
  // Null for an unknown extension.
  static TGraphicClass FindGraphicClass(const std::string& aExtension);

  TGraphic* GetGraphic() const { return FGraphic.get(); }
  // Keeps aGraphic (null clears the picture).
  void SetGraphic(rtl::RefPtr<TGraphic> aGraphic);
  // The picture as a bitmap: the graphic itself when it is one, else it
  // becomes one (a copy of the picture).
  TBitmap& GetBitmap();
  int GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
  int GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

  // Raises EInvalidGraphic "Unknown picture file extension (.%s)".
  void LoadFromFile(const std::string& aFileName);
  void SaveToFile(const std::string& aFileName) const;
  // The class the leading bytes announce (BMP, PNG, JPEG, ICO).
  void LoadFromStream(rtl::TStream& aStream);
  void SaveToStream(rtl::TStream& aStream) const;

  std::function<void(TPicture* Sender)> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  rtl::RefPtr<TGraphic> FGraphic;
};

}  // namespace vekt::platform::vcl
