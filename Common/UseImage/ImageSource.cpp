#include "Common/UseImage/ImageSource.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Common/Core/ImageSniff.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Root.h"
#include "Common/Elements/ValueScope.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

// Reading a KiB of markup takes about as long as drawing one element.
constexpr double kMarkupBytesPerElement = 1024;

// A picture's document is loaded for each image that shows it, so a chain
// of documents that each show several pictures of the next loads ever more
// documents while drawing little of each; and a large file shown many
// times is read and parsed each time. Loading is therefore work of the
// render that meets it, counted as elements drawn: those the document
// holds and one for each KiB of its markup. A budget that runs out stops
// the render; the document loaded is kept for later renders.
void ChargeLoad(ISVGRoot* aRoot, TSVGElement& aOwner, int64_t aBytes, size_t aElements) {
  if (aRoot->GetRenderState().Budget.Walks == 0) return;
  const double markup = std::ceil(static_cast<double>(std::max<int64_t>(aBytes, 0)) / kMarkupBytesPerElement);
  SVGChargeWork(aRoot, &aOwner, dkDrawnElements, static_cast<double>(aElements) + markup);
}

}  // namespace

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
  const int64_t bytes = aStream.GetSize() - aStream.GetPosition();
  try {
    doc->LoadFromStream(aStream);
  } catch (...) {
    doc->SetOwner(nullptr);
    ChargeLoad(aRoot, aOwner, bytes, doc->GetElementCount());
    throw;
  }
  ChargeLoad(aRoot, aOwner, bytes, doc->GetElementCount());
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

void SVGTakeImageData(platform::rtl::TStream& aStream, platform::rtl::TMemoryStream& aData) {
  if (auto* memory = dynamic_cast<platform::rtl::TMemoryStream*>(&aStream)) {
    aData.TakeFrom(*memory);
  } else {
    aData.LoadFromStream(aStream);
  }
  aData.SetPosition(0);
}

RefPtr<ISVGRenderContext> TSVGDecodedImage::Get(ISVGRenderContext* aRC, platform::rtl::TMemoryStream& aData,
                                                TSVGMimeType aMimeType, std::optional<std::string>& aFailure) {
  const TSVGRenderContextType kind = aRC->GetRenderContextType();
  if (FImage && FMaker == kind) return FImage;
  if (FFailed) return nullptr;
  FImage = nullptr;
  std::string error;
  try {
    aData.SetPosition(0);
    FImage = aRC->CreateRenderContext(&aData, aMimeType);
    FMaker = kind;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (FImage) return FImage;
  FFailed = true;
  aFailure = error;
  return nullptr;
}

void TSVGDecodedImage::Reset() {
  FImage = nullptr;
  FFailed = false;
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

TSVGRect SVGRasterImageBox(ISVGRenderContext* aImage, platform::rtl::TMemoryStream& aData) {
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
