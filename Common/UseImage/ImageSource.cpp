#include "Common/UseImage/ImageSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Common/Core/ImageSniff.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Root.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Render/Bitmap.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

TSVGImageChain SVGCheckImageDocumentChain(TSVGElement& aElement, const TSVGIri& aIri) {
  int depth = 0;
  for (TSVGElement* element = &aElement; element;) {
    RefPtr<ISVGXMLDocument> doc = element->GetDoc();
    if (!doc) break;
    if (!aIri.IsEmpty() && doc->GetIri().IsSameResource(aIri)) return TSVGImageChain::icCircular;
    auto* imageDoc = dynamic_cast<TSVGImageDocument*>(doc.get());
    element = imageDoc ? imageDoc->GetOwner() : nullptr;
    if (element && ++depth >= kMaxNestedImageDocuments) return TSVGImageChain::icTooDeep;
  }
  return TSVGImageChain::icAllowed;
}

bool SVGNamesDocumentFile(const TSVGIri& aHref) {
  return aHref.GetScheme() != isData && FileMimeType(aHref.GetPath()) == mtImgSvg;
}

RefPtr<ISVGObject> SVGLoadImageDocument(ISVGRoot* aRoot, TSVGElement& aOwner, const TSVGIri& aIri,
                                        platform::rtl::TStream& aStream, RefPtr<TSVGImageDocument>& aDocument) {
  aDocument = nullptr;
  RefPtr<TSVGImageDocument> doc = MakeRef<TSVGImageDocument>();
  doc->AfterConstruction();
  doc->SetDOMVendor(aRoot->GetDOMVendor());
  // References inside resolve from where the document came from. A
  // document from a data IRI comes from nowhere: like a document read from
  // a stream it has no folder and reads no files (as in browsers, where
  // its relative references resolve against the data IRI itself).
  doc->SetIri(aIri);
  doc->SetOwner(&aOwner);
  // A picture's document is loaded for each image that shows it, so a
  // chain of documents that each show several pictures of the next loads
  // ever more documents while drawing little of each, and a large file
  // shown many times is read each time: loading is work of the render.
  const int64_t bytes = aStream.GetSize() - aStream.GetPosition();
  try {
    doc->LoadFromStream(aStream);
  } catch (...) {
    doc->SetOwner(nullptr);
    SVGChargeDocumentLoad(aRoot, &aOwner, bytes, doc->GetElementCount());
    throw;
  }
  SVGChargeDocumentLoad(aRoot, &aOwner, bytes, doc->GetElementCount());
  RefPtr<ISVGObject> svg(Supports<ISVGObject>(doc->GetDocumentElement().get()));
  if (!svg) {
    doc->SetOwner(nullptr);
    return nullptr;
  }
  aDocument = doc;
  return svg;
}

std::optional<std::string> SVGFindImageResource(ISVGRoot* aRoot, TSVGElement& aReferer, const TSVGIri& aHref,
                                                TSVGIri& aLoadingIri, const TProcLoadResource& aLoad,
                                                const TProcFindElement& aFind) {
  TValueScope loading(aLoadingIri,
                      aHref.GetScheme() == isData ? TSVGIri() : TSVGRoot::ResolveIri(&aReferer, aHref));
  try {
    aRoot->FindResourceIri(&aReferer, aHref, aLoad, aFind);
  } catch (const Exception& e) {
    return e.Message();
  }
  return std::nullopt;
}

namespace {

size_t BytesHash(const std::vector<uint8_t>& aBytes) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(aBytes.data()), aBytes.size()));
}

bool SameBytes(const std::vector<uint8_t>& aOne, const std::vector<uint8_t>& aOther) {
  return &aOne == &aOther ||
         (aOne.size() == aOther.size() && (aOne.empty() || std::memcmp(aOne.data(), aOther.data(), aOne.size()) == 0));
}

}  // namespace

namespace {

// The bytes of aStream, shared where they already are.
platform::rtl::TBytesStream::TBytes StreamBytes(platform::rtl::TStream& aStream) {
  auto* shared = dynamic_cast<platform::rtl::TBytesStream*>(&aStream);
  if (shared && shared->GetBytes()) return shared->GetBytes();
  platform::rtl::TMemoryStream memory;
  if (auto* source = dynamic_cast<platform::rtl::TMemoryStream*>(&aStream)) {
    memory.TakeFrom(*source);
  } else {
    memory.LoadFromStream(aStream);
  }
  return std::make_shared<const std::vector<uint8_t>>(memory.ReleaseData());
}

}  // namespace

void SVGTakeImageData(ISVGRoot* aRoot, platform::rtl::TStream& aStream, platform::rtl::TBytesStream& aData) {
  platform::rtl::TBytesStream::TBytes bytes = StreamBytes(aStream);
  TSVGRenderMemo* memo = SVGRenderMemo(aRoot);
  if (memo && !memo->PictureHashes.contains(bytes.get())) {
    const size_t hash = BytesHash(*bytes);
    const auto [first, last] = memo->PictureBytes.equal_range(hash);
    const auto same = std::find_if(first, last, [&](const auto& aEntry) { return SameBytes(*aEntry.second, *bytes); });
    if (same != last) {
      bytes = same->second;
    } else {
      memo->PictureBytes.emplace(hash, bytes);
      memo->PictureHashes.emplace(bytes.get(), hash);
    }
  }
  aData.SetBytes(std::move(bytes));
}

RefPtr<ISVGRenderContext> TSVGDecodedImage::Get(ISVGRoot* aRoot, ISVGElement* aElement, ISVGRenderContext* aRC,
                                                platform::rtl::TBytesStream& aData, TSVGMimeType aMimeType,
                                                std::optional<std::string>& aFailure) {
  if (FFailed || !aData.GetBytes()) return nullptr;
  if (SVGRenderMemo(aRoot)) return GetShared(aRoot, aElement, aRC, aData, aMimeType, aFailure);
  // Outside a render there is nothing to share with and no budget.
  if (FImage && FMaker == aRC->GetRenderContextType()) return FImage;
  std::string error;
  if (Decode(aRC, aData, aMimeType, error)) return FImage;
  FFailed = true;
  aFailure = error;
  return nullptr;
}

RefPtr<ISVGRenderContext> TSVGDecodedImage::GetShared(ISVGRoot* aRoot, ISVGElement* aElement, ISVGRenderContext* aRC,
                                                      platform::rtl::TBytesStream& aData, TSVGMimeType aMimeType,
                                                      std::optional<std::string>& aFailure) {
  TSVGRenderMemo& memo = *SVGRenderMemo(aRoot);
  const TSVGRenderContextType kind = aRC->GetRenderContextType();
  const size_t hash = DataHash(memo, aData);
  const auto [first, last] = memo.Pictures.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    const TSVGRenderMemo::TDecodedPicture& picture = it->second;
    if (picture.MimeType != aMimeType || picture.Maker != kind || !SameBytes(*picture.Bytes, *aData.GetBytes()))
      continue;
    if (!picture.Image) {
      FFailed = true;
      aFailure = picture.Failure;
      return nullptr;
    }
    // Equal bytes read outside a render (measured before it was drawn)
    // are held once from here on.
    if (picture.Bytes != aData.GetBytes()) {
      aData.SetBytes(picture.Bytes);
      FHashedBytes = picture.Bytes.get();
    }
    FImage = picture.Image;
    FMaker = kind;
    return FImage;
  }

  // The first element of the render to show these bytes. A picture it
  // still holds from an earlier render is held while this one draws, and
  // counts as if decoded now. A picture is charged before it is decoded,
  // from the size its header gives, so that one past the budget is never
  // decoded. A header past the size of any bitmap is not charged: the
  // back end refuses such a picture without decoding it.
  const bool held = FImage && FMaker == kind;
  if (!held) FImage = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  const bool sized = ReadImageSize(aData.Memory(), static_cast<size_t>(aData.GetSize()), width, height) &&
                     width > 0 && height > 0 && width <= SVG_MaxBitmapSide && height <= SVG_MaxBitmapSide &&
                     int64_t{width} * height <= SVG_MaxBitmapPixels;
  if (sized && !SVGChargeWork(aRoot, aElement, dkImagePixels, static_cast<double>(width) * height)) return nullptr;
  std::string error;
  if (!held && !Decode(aRC, aData, aMimeType, error)) {
    FFailed = true;
    aFailure = error;
    memo.Pictures.emplace(hash, TSVGRenderMemo::TDecodedPicture{aData.GetBytes(), aMimeType, kind, nullptr, error});
    return nullptr;
  }
  if (!sized && !SVGChargeWork(aRoot, aElement, dkImagePixels,
                               static_cast<double>(FImage->GetWidth()) * FImage->GetHeight())) {
    FImage = nullptr;
    return nullptr;
  }
  memo.Pictures.emplace(hash, TSVGRenderMemo::TDecodedPicture{aData.GetBytes(), aMimeType, kind, FImage, {}});
  return FImage;
}

bool TSVGDecodedImage::Decode(ISVGRenderContext* aRC, platform::rtl::TBytesStream& aData, TSVGMimeType aMimeType,
                              std::string& aError) {
  FImage = nullptr;
  try {
    aData.SetPosition(0);
    FImage = aRC->CreateRenderContext(&aData, aMimeType);
    FMaker = aRC->GetRenderContextType();
  } catch (const std::exception& e) {
    FImage = nullptr;
    aError = e.what();
  }
  return FImage != nullptr;
}

size_t TSVGDecodedImage::DataHash(const TSVGRenderMemo& aMemo, const platform::rtl::TBytesStream& aData) {
  const std::vector<uint8_t>* bytes = aData.GetBytes().get();
  if (FHashedBytes != bytes) {
    const auto known = aMemo.PictureHashes.find(bytes);
    FHash = known != aMemo.PictureHashes.end() ? known->second : BytesHash(*bytes);
    FHashedBytes = bytes;
  }
  return FHash;
}

void TSVGDecodedImage::Reset() {
  FImage = nullptr;
  FFailed = false;
  FHashedBytes = nullptr;
}

bool SVGAbsoluteLength(const TSVGDimension& aDim, double& aValue) {
  if (aDim.IsUndefined() || aDim.DimType == dimPerc || aDim.DimType == dimVw || aDim.DimType == dimVh ||
      aDim.DimType == dimEm || aDim.DimType == dimEx)
    return false;
  aValue = aDim.Convert();
  return aValue > 0;
}

TSVGRect SVGImageDocumentViewBox(ISVG* aSvg) {
  const TSVGRect viewBox = aSvg->GetViewBox();
  if (!viewBox.IsUndefined() && viewBox.GetWidth() > 0 && viewBox.GetHeight() > 0) return viewBox;
  double width = 0;
  double height = 0;
  if (SVGAbsoluteLength(aSvg->GetWidth(), width) && SVGAbsoluteLength(aSvg->GetHeight(), height))
    return TSVGRect::Create(0, 0, width, height);
  return viewBox;
}

TSVGRect SVGRasterImageBox(ISVGRenderContext* aImage, platform::rtl::TBytesStream& aData) {
  double width = aImage->GetWidth();
  double height = aImage->GetHeight();
  uint32_t fileWidth = 0;
  uint32_t fileHeight = 0;
  if (ReadImageSize(aData.Memory(), static_cast<size_t>(aData.GetSize()), fileWidth, fileHeight) && fileWidth > 0 &&
      fileHeight > 0) {
    width = std::min<double>(width, fileWidth);
    height = std::min<double>(height, fileHeight);
  }
  return TSVGRect::Create(0, 0, width, height);
}

std::string SVGQuotedIri(const TSVGIri& aIri) {
  constexpr size_t kQuoted = 200;
  const std::string& path = aIri.GetPath();
  if (aIri.GetScheme() != isData || path.size() <= kQuoted) return aIri.AsString();
  const size_t cut = platform::rtl::Utf8CutPoint(path, kQuoted);
  return "data:" + path.substr(0, cut) + " ... (" + std::to_string(path.size() - cut) + " more bytes)";
}

}  // namespace vekt
