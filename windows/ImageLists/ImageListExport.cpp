/*
 * Exports images of the list as bitmaps, icons or SVG text. The folder export builds a name for
 * each image and hands it to the file export, which reads the type back from that name and passes
 * a stream to SaveImageToStream. Bitmaps are rendered there at the requested size, while icons
 * gather the registered resolutions into one file.
 */
#include <filesystem>

#include "Common/ImageLists/ExportNames.h"
#include "Common/ImageLists/ImageIndexes.h"
#include "platform/rtl/Format.h"
#include "windows/ImageLists/ImageListVCL.h"
#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;
namespace pvcl = platform::vcl;

namespace {

// These types hold one picture of a fixed size, so size, mask and resolution matter to the export
// just for them.
bool IsBitmapType(TSVGExportImageType aType) { return aType == etBmp || aType == etJpg || aType == etPng; }

}  // namespace

std::string TVektBaseImageList::ExportNameFormat(int aIndex, int aResolutionIndex, bool aMask) {
  // A bad index gives an empty name here, whereas SaveImageToStream throws.
  if (aIndex < 0 || aIndex >= GetCount()) return std::string();
  const char* extension = ExportExtension(FExportImageType);
  if (*extension == '\0') throw rtl::Exception("Unsuported export image type.");
  int v = 0, s = 0;
  CalcIndexes(aIndex, v, s);
  const TSVGListItem* item = GetSVGItem(v);
  // Without styles s has no style to point to, and the name is built with an empty style part.
  const TSVGImageStyle* style = GetSVGStyleCount() > 0 ? GetStyleItem(s) : nullptr;
  std::string name = ExportImageName(style ? style->GetStyleName() : std::string(),
                                     item ? item->GetSVGName() : std::string(), v, FExportSeparator);
  if (IsBitmapType(FExportImageType)) {
    int width = GetWidth(), height = GetHeight();
    // Index 0 stands for the list's own size. An unknown resolution falls back to that size too.
    if (aResolutionIndex != 0) {
      const TSVGImageListResolution* resolution = GetResolutionByIndex(aResolutionIndex);
      width = resolution ? resolution->GetWidth() : width;
      height = resolution ? resolution->GetHeight() : height;
    }
    // Size and mask suffix keep the files of one image apart; otherwise a later one would replace
    // an earlier one.
    name += FExportSeparator + ExportSizeText(width, height);
    if (aMask) name += FExportSeparator + "Mask";
  }
  // The extension is added after the cleaning, so SafeExportName cannot alter it.
  return SafeExportName(name) + extension;
}

void TVektBaseImageList::SaveImageToStream(rtl::TStream& aStream, TSVGExportImageType aType, int aIndex, int aWidth,
                                           int aHeight, bool aMask) {
  if (aIndex < 0 || aIndex >= GetCount()) throw rtl::Exception("Index out of range.");
  if (IsBitmapType(aType)) {
    RefPtr<TBitmap> bitmap = CreateDefaultBitmap(aWidth, aHeight);
    if (bitmap->GetEmpty()) throw rtl::Exception("Invalid bitmap.");
    RefPtr<ISVGRoot> root = CreateSVGRoot(aIndex);
    DoProgress(psRender, aIndex, aWidth, aHeight, std::string());
    RenderSVG(root.get(), bitmap.get(), true);
    RefPtr<TBitmap> image, mask;
    ConvertToImageAndMask(*bitmap, image, &mask);
    // If a mask is asked for but the conversion gave none, the image itself is written.
    TBitmap* written = aMask && mask ? mask.get() : image.get();
    if (aType == etBmp)
      written->SaveToStream(aStream);
    else if (aType == etJpg)
      SaveBitmapAsJpg(written, aStream);
    else
      SaveBitmapAsPng(written, aStream);
    return;
  }
  // Icons and SVG ignore the width, height and mask arguments.
  if (aType == etIco) {
    CreateIcon(aIndex)->SaveToStream(aStream);
    return;
  }
  if (aType == etSvg) {
    SaveSVGToStream(aIndex, aStream);
    return;
  }
  throw rtl::Exception("Unsupported image type");
}

void TVektBaseImageList::SaveImageToFile(const std::string& aFilename, int aIndex, int aWidth, int aHeight,
                                         bool aMask) {
  // The file name decides the type, not FExportImageType, and an unknown extension throws before
  // any file is written.
  TSVGExportImageType type;
  if (!ExportImageTypeFromFileName(aFilename, type)) throw rtl::Exception("Unsupported image type");
  SaveFileReplacing(aFilename,
                    [&](rtl::TStream& aStream) { SaveImageToStream(aStream, type, aIndex, aWidth, aHeight, aMask); });
}

void TVektBaseImageList::SaveImagesToExportFolder() {
  std::error_code error;
  // With the error_code overload a failed lookup counts as a missing folder and ends in the same
  // exception.
  if (FExportFolder.empty() || !std::filesystem::is_directory(FExportFolder, error))
    throw rtl::Exception(rtl::Format("Folder %s does not exist", {FExportFolder}));
  const bool bitmapType = IsBitmapType(FExportImageType);
  int r = 0;
  // The first pass writes the list's own size, even if no resolution is registered. Icon and SVG
  // names carry no size, so further passes would write the same files again; they get a single
  // pass.
  do {
    int width = GetWidth(), height = GetHeight();
    if (r > 0) {
      width = GetResolutionByIndex(r)->GetWidth();
      height = GetResolutionByIndex(r)->GetHeight();
    }
    for (int i = 0; i < GetCount(); ++i) {
      const auto file = [&](bool aMask) {
        return (std::filesystem::path(FExportFolder) / ExportNameFormat(i, r, aMask)).string();
      };
      SaveImageToFile(file(false), i, width, height, false);
      // The second file has "Mask" in its name and leaves the first one in place.
      if (bitmapType && GetMasked()) SaveImageToFile(file(true), i, width, height, true);
    }
    ++r;
  } while (bitmapType && r < GetResolutionCount());
}

RefPtr<pvcl::TIcon> TVektBaseImageList::CreateIcon(int aIndex) {
  std::vector<RefPtr<TBitmap>> images, masks;
  // Renders the SVG anew for each size, so no picture in the icon is a scaled copy of another.
  const auto addPicture = [&](int aWidth, int aHeight) {
    RefPtr<TBitmap> bitmap = CreateDefaultBitmap(aWidth, aHeight);
    RefPtr<ISVGRoot> root = CreateSVGRoot(aIndex);
    DoProgress(psRender, aIndex, aWidth, aHeight, std::string());
    RenderSVG(root.get(), bitmap.get(), true);
    RefPtr<TBitmap> image, mask;
    ConvertToImageAndMask(*bitmap, image, &mask);
    images.push_back(image);
    if (mask) masks.push_back(mask);
  };
  for (int r = 0; r < GetResolutionCount(); ++r) {
    const TSVGImageListResolution* resolution = GetResolutionByIndex(r);
    addPicture(resolution->GetWidth(), resolution->GetHeight());
  }
  // An icon of no pictures opens nowhere: without resolutions it holds
  // the list's own size.
  if (images.empty()) addPicture(GetWidth(), GetHeight());
  // These are borrowed pointers: images and masks hold the references and must live until
  // SVGCreateIcon returns.
  std::vector<TBitmap*> imagePtrs, maskPtrs;
  for (const auto& image : images) imagePtrs.push_back(image.get());
  for (const auto& mask : masks) maskPtrs.push_back(mask.get());
  return SVGCreateIcon(imagePtrs, GetMasked() ? &maskPtrs : nullptr);
}

}  // namespace vekt::vcl
