#include "Common/Filters/FilterImage.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "Common/Core/ImageSniff.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Root.h"
#include "Common/Elements/ValueScope.h"
#include "Common/UseImage/UseImage.h"

namespace vekt {

namespace {

using platform::rtl::TStream;

// The document that shows aDoc: the one holding the feImage or image
// element that loaded it; null for a document nobody loaded.
ISVGXMLDocument* ShowingDocument(ISVGXMLDocument* aDoc) {
  if (auto* filterDoc = dynamic_cast<TSVGFilterImageDocument*>(aDoc)) {
    TSVGFilterImage* owner = filterDoc->GetOwnerImage();
    return owner ? owner->GetDoc().get() : nullptr;
  }
  if (auto* imageDoc = dynamic_cast<TSVGImageDocument*>(aDoc)) {
    TSVGImage* owner = imageDoc->GetOwnerImage();
    return owner ? owner->GetDoc().get() : nullptr;
  }
  return nullptr;
}

// Elements of a referenced subtree looked at for a walk in progress; a
// larger subtree is not searched (its re-entries are skipped silently by
// the walk itself).
constexpr int kMaxLeadsBackNodes = 4096;

// True when aObject or an element below it is being drawn: drawing it
// again from inside that drawing would enter it again.
bool LeadsBack(ISVGObject* aObject) {
  std::vector<IXMLNode*> pending{aObject};
  for (int visited = 0; !pending.empty() && visited < kMaxLeadsBackNodes; ++visited) {
    IXMLNode* node = pending.back();
    pending.pop_back();
    if (auto* object = dynamic_cast<TSVGObject*>(node); object && object->GetInWalk()) return true;
    platform::xml::IXMLNodeList* children = node->GetChildNodes();
    for (int i = 0; children && i < children->GetCount(); ++i) pending.push_back(children->Get(i).get());
  }
  return false;
}

}  // namespace

TSVGFilterImage::~TSVGFilterImage() { DropData(); }

void TSVGFilterImage::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeImage);
}

TSVGIri TSVGFilterImage::GetHRef() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("href", adtIri);
  return attr ? attr->GetAsIri() : TSVGIri();
}

TSVGPreserveAspectRatio TSVGFilterImage::GetPreserveAspectRatio() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("preserveAspectRatio", adtPreserveAspectRatio);
  return attr ? attr->GetAsPreserveAspectRatio() : TSVGPreserveAspectRatio::InitDefault();
}

void TSVGFilterImage::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

void TSVGFilterImage::SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) {
  SetAttribute("preserveAspectRatio", aValue.GetAsString());
}

TSVGAttrDataType TSVGFilterImage::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "href") return adtIri;
  if (aAttributeName == "preserveAspectRatio") return adtPreserveAspectRatio;
  if (aAttributeName == "externalResourcesRequired") return adtBoolean;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

void TSVGFilterImage::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGFilterCustom::AttributeChanged(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") {
    DropData();
    FResourceLoaded = false;
    FRefusedLogged = false;
  }
}

void TSVGFilterImage::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGFilterCustom::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") {
    DropData();
    FResourceLoaded = false;
    FRefusedLogged = false;
  }
}

void TSVGFilterImage::DropData() {
  FRefObject = nullptr;
  if (FRefDoc) FRefDoc->SetOwnerImage(nullptr);
  FRefDoc = nullptr;
  FData.Clear();
  FDataMimeType = mtUnknown;
  FImage = nullptr;
  FImageFailed = false;
}

void TSVGFilterImage::LogRefused(ISVGRoot* aRoot, const std::string& aText) {
  if (!FRefusedLogged) aRoot->LogMsg(GetDoc().get(), aText);
  FRefusedLogged = true;
}

void TSVGFilterImage::LoadResource(ISVGRoot* aRoot) {
  const TSVGIri href = GetHRef();
  if (href.IsEmpty() || (FResourceLoaded && FDataMimeType != mtUnknown)) return;
  FResourceLoaded = true;
  DropData();
  FLoadingIri = href.GetScheme() == isData ? TSVGIri() : TSVGRoot::ResolveIri(this, href);
  try {
    aRoot->FindResource(
        this, href.AsString(),
        [this](ISVGRoot* aLoadRoot, TSVGMimeType aMimeType, TStream& aStream) {
          DoLoadResource(aLoadRoot, aMimeType, aStream);
        },
        [this](ISVGRoot* aFindRoot, ISVGElement* aElement) { DoFindElement(aFindRoot, aElement); });
  } catch (const Exception& e) {
    // A resource that cannot be had leaves the primitive without output;
    // the rest of the filter goes on.
    DropData();
    LogRefused(aRoot, e.Message());
  }
  FLoadingIri = TSVGIri();
}

void TSVGFilterImage::DoFindElement(ISVGRoot*, ISVGElement* aElement) {
  RefPtr<ISVGObject> object(Supports<ISVGObject>(aElement));
  if (!object) return;
  FRefObject = object;
  FDataMimeType = mtImgSvg;
}

void TSVGFilterImage::DoLoadResource(ISVGRoot* aRoot, TSVGMimeType aMimeType, TStream& aStream) {
  if (IsRasterMimeType(aMimeType)) {
    aStream.SetPosition(0);
    FData.LoadFromStream(aStream);
    FData.SetPosition(0);
    FDataMimeType = aMimeType;
  } else if (aMimeType == mtImgSvg) {
    LoadDocument(aRoot, aStream);
  } else {
    FDataMimeType = mtUnsupported;
  }
}

bool TSVGFilterImage::CheckDocumentChain(ISVGRoot* aRoot, const TSVGIri& aIri) {
  int depth = 0;
  for (ISVGXMLDocument* doc = GetDoc().get(); doc; doc = ShowingDocument(doc)) {
    if (!aIri.IsEmpty() && doc->GetIri().IsSameResource(aIri)) {
      LogRefused(aRoot, "feImage: circular reference: " + aIri.AsString());
      return false;
    }
    if (++depth > kMaxNestedDocuments) {
      LogRefused(aRoot, "References nested too deeply or expanding too far: " + GetHRef().AsString());
      return false;
    }
  }
  return true;
}

void TSVGFilterImage::LoadDocument(ISVGRoot* aRoot, TStream& aStream) {
  if (!CheckDocumentChain(aRoot, FLoadingIri)) {
    FDataMimeType = mtUnsupported;
    return;
  }
  RefPtr<TSVGFilterImageDocument> doc = MakeRef<TSVGFilterImageDocument>();
  doc->AfterConstruction();
  doc->SetDOMVendor(aRoot->GetDOMVendor());
  TSVGIri iri = FLoadingIri;
  if (iri.IsEmpty()) {
    if (RefPtr<ISVGXMLDocument> own = GetDoc()) iri = own->GetIri();
  }
  doc->SetIri(iri);
  doc->SetOwnerImage(this);
  try {
    doc->LoadFromStream(aStream);
  } catch (...) {
    doc->SetOwnerImage(nullptr);
    throw;
  }
  RefPtr<ISVGObject> svg(Supports<ISVGObject>(doc->GetDocumentElement().get()));
  if (!svg) {
    doc->SetOwnerImage(nullptr);
    FDataMimeType = mtUnsupported;
    return;
  }
  FRefDoc = doc;
  FRefObject = svg;
  FDataMimeType = mtImgSvg;
}

RefPtr<ISVGRenderContext> TSVGFilterImage::DecodedImage(ISVGRoot* aRoot, ISVGRenderContext* aRC) {
  const TSVGRenderContextType kind = aRC->GetRenderContextType();
  if (FImage && FImageMaker == kind) return FImage;
  if (FImageFailed) return nullptr;
  FImage = nullptr;
  std::string error;
  try {
    FData.SetPosition(0);
    FImage = aRC->CreateRenderContext(&FData, FDataMimeType);
    FImageMaker = kind;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (FImage) return FImage;
  FImageFailed = true;
  LogRefused(aRoot, "Image could not be decoded: " + GetHRef().AsString() + (error.empty() ? "" : " (" + error + ")"));
  return nullptr;
}

bool TSVGFilterImage::DrawRaster(ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!rc || FData.GetSize() == 0) return false;
  RefPtr<ISVGRenderContext> image = DecodedImage(aRoot, rc.get());
  if (!image) return false;
  RefPtr<ISVGRenderBuffer> out =
      CreateOutputRenderBuffer(aRoot, aSubRegion, image->GetColorSpace(), image->GetPremultiplied());
  if (!out) return false;
  aOutBuffer = out;
  // A back end may pad the decoded picture (to an even width); only the
  // size the file declares is the image.
  double width = image->GetWidth();
  double height = image->GetHeight();
  uint32_t fileWidth = 0;
  uint32_t fileHeight = 0;
  if (ReadImageSize(FData.Memory(), static_cast<size_t>(FData.GetSize()), fileWidth, fileHeight) && fileWidth > 0 &&
      fileHeight > 0) {
    width = std::min<double>(width, fileWidth);
    height = std::min<double>(height, fileHeight);
  }
  if (!(width > 0) || !(height > 0)) return false;
  TSVGRect drawnInto;
  TSVGRect shown;
  GetPreserveAspectRatio().CalcSrceAndDestRect(aSubRegion, TSVGRect::Create(0, 0, width, height), drawnInto, shown);
  const double opacity = aRoot->GetCSA()->GetOpacity();
  RefPtr<ISVGRenderContext> outRC = out->GetRC();
  TSVGSceneScope scene(outRC.get());
  if (scene.Begun()) {
    outRC->Clear(0);
    image->Draw(outRC.get(), shown, drawnInto, opacity);
  }
  return true;
}

bool TSVGFilterImage::DrawObject(ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target) return false;
  RefPtr<ISVGObject> object = FRefObject;
  if (LeadsBack(object.get())) {
    LogRefused(aRoot, "feImage: the referenced content is being drawn (it uses this filter): refused");
    return false;
  }
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVPS, rspBufferStack});
  if (ISVG* svg = dynamic_cast<ISVG*>(object.get())) {
    // A picture is fitted into the subregion, as a raster image is, unless
    // the primitive gives a width and height of its own.
    const TSVGPreserveAspectRatio own = GetPreserveAspectRatio();
    const TSVGDimension width = GetWidth();
    const TSVGDimension height = GetHeight();
    aRoot->CVPSSet(svg->GetX(), svg->GetY(), width.IsUndefined() ? SVGDim(aSubRegion.GetWidth()) : width,
                   height.IsUndefined() ? SVGDim(aSubRegion.GetHeight()) : height, svg->GetViewBox(),
                   own.Defer ? svg->GetPreserveAspectRatio() : own);
  }
  RefPtr<ISVGRenderBuffer> out =
      CreateOutputRenderBuffer(aRoot, aSubRegion, target->GetColorSpace(), target->GetPremultiplied());
  if (!out) return false;
  aOutBuffer = out;
  aRoot->PushBuffer(out.get());
  RefPtr<ISVGRenderContext> outRC = out->GetRC();
  TSVGSceneScope scene(outRC.get());
  if (scene.Begun()) {
    aRoot->CTMMultiply(TSVGMatrix::CreateTranslation(aSubRegion.Left, aSubRegion.Top));
    outRC->Clear(0);
    TValueScope painting(FPainting, true);
    object->PaintIndirect(aRoot, true, nullptr);
  }
  return true;
}

bool TSVGFilterImage::GetFilterOutputIndirect(ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                              RefPtr<ISVGBuffer>& aOutBuffer) {
  if (FPainting) {
    LogRefused(aRoot, "feImage: the referenced content leads back to its own filter: refused");
    return false;
  }
  LoadResource(aRoot);
  if (IsRasterMimeType(FDataMimeType)) return DrawRaster(aRoot, aSubRegion, aOutBuffer);
  if (FDataMimeType == mtImgSvg && FRefObject) return DrawObject(aRoot, aSubRegion, aOutBuffer);
  return false;
}

}  // namespace vekt
