#include "Common/Filters/FilterImage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/Elements/Culling.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Root.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Filters/FilterDraw.h"
#include "Common/Render/DrawableGeometry.h"
#include "Common/UseImage/UseImage.h"

namespace vekt {

namespace {

using platform::rtl::TStream;

// Elements of a referenced subtree looked at for a walk in progress; a
// larger subtree is not searched (its re-entries are skipped silently by
// the walk itself).
constexpr int kMaxLeadsBackNodes = 4096;

// True when aObject or an element below it is being drawn: drawing it
// again from inside that drawing would enter it again.
bool LeadsBack(ISVGRoot* aRoot, ISVGObject* aObject) {
  const TSVGRenderState& state = aRoot->GetRenderState();
  std::vector<IXMLNode*> pending{aObject};
  for (int visited = 0; !pending.empty() && visited < kMaxLeadsBackNodes; ++visited) {
    IXMLNode* node = pending.back();
    pending.pop_back();
    if (auto* object = dynamic_cast<TSVGObject*>(node); object && SVGIsInWalk(state, object)) return true;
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
  return TypedAttributeOr("href", adtIri, &ISVGAttribute::GetAsIri, TSVGIri());
}

TSVGPreserveAspectRatio TSVGFilterImage::GetPreserveAspectRatio() {
  return TypedAttributeOr("preserveAspectRatio", adtPreserveAspectRatio, &ISVGAttribute::GetAsPreserveAspectRatio,
                          TSVGPreserveAspectRatio::InitDefault());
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
  }
}

void TSVGFilterImage::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGFilterCustom::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") {
    DropData();
    FResourceLoaded = false;
  }
}

void TSVGFilterImage::DropData() {
  FRefObject = nullptr;
  if (FRefDoc) FRefDoc->SetOwner(nullptr);
  FRefDoc = nullptr;
  FData.Clear();
  FDataMimeType = mtUnknown;
  FDecoded.Reset();
}

void TSVGFilterImage::LoadResource(ISVGRoot* aRoot) {
  const TSVGIri href = GetHRef();
  if (href.IsEmpty() || (FResourceLoaded && FDataMimeType != mtUnknown)) return;
  FResourceLoaded = true;
  DropData();
  const std::optional<std::string> failure =
      SVGFindImageResource(aRoot, *this, href, FLoadingIri, std::bind_front(&TSVGFilterImage::DoLoadResource, this),
                           std::bind_front(&TSVGFilterImage::DoFindElement, this));
  if (failure) {
    // A resource that cannot be had leaves the primitive without output;
    // the rest of the filter goes on.
    DropData();
    LogOnce(aRoot, loImageRefused, *failure);
  }
}

void TSVGFilterImage::DoFindElement(ISVGRoot*, ISVGElement* aElement) {
  // Only the kind is kept: the element is looked up again when it is
  // drawn, so that no reference count ties it (or the content around
  // this primitive that it may hold) in a cycle.
  if (Supports<ISVGObject>(aElement)) FDataMimeType = mtImgSvg;
}

RefPtr<ISVGObject> TSVGFilterImage::RefObject(ISVGRoot* aRoot) {
  if (FRefDoc) return FRefObject;
  RefPtr<ISVGElement> element;
  if (!aRoot->TryFindElement(this, GetHRef(), element)) return nullptr;
  return RefPtr<ISVGObject>(Supports<ISVGObject>(element.get()));
}

void TSVGFilterImage::DoLoadResource(ISVGRoot* aRoot, TSVGMimeType aMimeType, TStream& aStream) {
  if (IsRasterMimeType(aMimeType)) {
    SVGTakeImageData(aRoot, aStream, FData);
    FDataMimeType = aMimeType;
  } else if (aMimeType == mtImgSvg) {
    LoadDocument(aRoot, aStream);
  } else {
    FDataMimeType = mtUnsupported;
  }
}

void TSVGFilterImage::LoadDocument(ISVGRoot* aRoot, TStream& aStream) {
  switch (SVGCheckImageDocumentChain(*this, FLoadingIri)) {
    case TSVGImageChain::icCircular:
      LogOnce(aRoot, loImageRefused, "feImage: circular reference: " + SVGQuotedIri(FLoadingIri));
      FDataMimeType = mtUnsupported;
      return;
    case TSVGImageChain::icTooDeep:
      SVGReportLimit(aRoot, this, dkPictureDepth,
                     "Pictures nested more than " + std::to_string(kMaxNestedImageDocuments) +
                         " deep: refused: " + SVGQuotedIri(GetHRef()));
      FDataMimeType = mtUnsupported;
      return;
    default:
      break;
  }
  RefPtr<ISVGObject> svg = SVGLoadImageDocument(aRoot, *this, FLoadingIri, aStream, FRefDoc);
  FRefObject = svg;
  FDataMimeType = svg ? mtImgSvg : mtUnsupported;
}

bool TSVGFilterImage::ShowsContentBeingDrawn(ISVGRoot* aRoot) {
  // Only an element of this document can be in its drawing; naming another
  // document loads nothing here.
  if (GetHRef().GetScheme() != isLocalFragment) return false;
  RefPtr<ISVGObject> object = RefObject(aRoot);
  if (!object || !LeadsBack(aRoot, object.get())) return false;
  LogOnce(aRoot, loImageRefused,
          "feImage: the referenced content is being drawn (it uses this filter): refused, the object is drawn "
          "without the filter");
  return true;
}

bool TSVGFilterImage::DrawRaster(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!rc || FData.GetSize() == 0) return false;
  std::optional<std::string> failure;
  RefPtr<ISVGRenderContext> image = FDecoded.Get(aRoot, this, rc.get(), FData, FDataMimeType, failure);
  if (failure)
    LogOnce(aRoot, loImageRefused,
            "Image could not be decoded: " + SVGQuotedIri(GetHRef()) + (failure->empty() ? "" : " (" + *failure + ")"));
  if (!image) return false;
  RefPtr<ISVGRenderBuffer> out =
      CreateOutputRenderBuffer(aEval, aRoot, aSubRegion, image->GetColorSpace(), image->GetPremultiplied());
  if (!out) return false;
  aOutBuffer = out;
  const TSVGRect box = SVGRasterImageBox(image.get(), FData);
  if (!(box.GetWidth() > 0) || !(box.GetHeight() > 0)) return false;
  TSVGRect drawnInto;
  TSVGRect shown;
  GetPreserveAspectRatio().CalcSrceAndDestRect(aSubRegion, box, drawnInto, shown);
  const double opacity = aRoot->GetCSA()->GetOpacity();
  RefPtr<ISVGRenderContext> outRC = out->GetRC();
  // A picture placed past what the back end can draw (a subregion beyond
  // single precision) would put the buffer's context in an error state and
  // fail the whole drawing: it is refused, and the result is transparent.
  const bool drawable = outRC && SVGDrawableBox(drawnInto, 0, outRC->GetMatrix());
  if (!drawable) SVGLogGeometryRefused(*aRoot, this);
  TSVGSceneScope scene(outRC.get());
  if (scene.Begun()) {
    outRC->Clear(0);
    if (drawable) image->Draw(outRC.get(), shown, drawnInto, opacity);
    scene.End();
  }
  return true;
}

bool TSVGFilterImage::DrawObject(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target) return false;
  RefPtr<ISVGObject> object = RefObject(aRoot);
  if (!object) return false;
  if (LeadsBack(aRoot, object.get())) {
    LogOnce(aRoot, loImageRefused, "feImage: the referenced content is being drawn (it uses this filter): refused");
    return false;
  }
  // A chain of distinct elements (or of outside documents that come back
  // under ever new names) is no cycle, but would nest as deep as it is
  // long.
  int32_t& nesting = aRoot->GetRenderState().PictureNesting;
  if (nesting >= kMaxNestedImageDocuments) {
    SVGReportLimit(aRoot, this, dkPictureDepth,
                   "Pictures nested more than " + std::to_string(kMaxNestedImageDocuments) +
                       " deep: refused: " + SVGQuotedIri(GetHRef()));
    return false;
  }
  TValueScope nested(nesting, nesting + 1);
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVPS, rspBufferStack});
  // A mask, clip path, pattern or marker is drawn only for what names it as
  // such: the picture of one is empty, as a use of it is. A symbol is drawn
  // only through a use, so its own picture is empty too.
  if (SVGIsDrawnOnlyForItsOwnReferences(object.get()) || object->GetElementType() == elSymbol) {
    aOutBuffer = CreateOutputRenderBuffer(aEval, aRoot, aSubRegion, target->GetColorSpace(), target->GetPremultiplied());
    return aOutBuffer && SVGFilterTransparent(RenderContext(aRoot).get(), aOutBuffer.get());
  }
  // A picture of another document is fitted into the subregion, as a
  // raster image is, and as an image element fits it (one with a size but
  // no viewBox is scaled as if its size were its viewBox). The subregion
  // is measured in user space whatever the primitive units, so a width of
  // 0.5 in bounding-box units fits the picture into half the box, not into
  // half a unit. An svg element of this document keeps its own position
  // and size, as a use of it would.
  if (ISVG* svg = dynamic_cast<ISVG*>(object.get()); svg && FRefDoc) {
    const TSVGPreserveAspectRatio own = GetPreserveAspectRatio();
    aRoot->CVPSSet(svg->GetX(), svg->GetY(), SVGDim(aSubRegion.GetWidth()), SVGDim(aSubRegion.GetHeight()),
                   SVGImageDocumentViewBox(svg), own.Defer ? svg->GetPreserveAspectRatio() : own);
  } else if (svg) {
    aRoot->CVPSSet(svg->GetX(), svg->GetY(), svg->GetWidth(), svg->GetHeight(), svg->GetViewBox(),
                   svg->GetPreserveAspectRatio());
  }
  RefPtr<ISVGRenderBuffer> out =
      CreateOutputRenderBuffer(aEval, aRoot, aSubRegion, target->GetColorSpace(), target->GetPremultiplied());
  if (!out) return false;
  aOutBuffer = out;
  aRoot->PushBuffer(out.get());
  RefPtr<ISVGRenderContext> outRC = out->GetRC();
  TSVGSceneScope scene(outRC.get());
  if (scene.Begun()) {
    aRoot->CTMMultiply(TSVGMatrix::CreateTranslation(aSubRegion.Left, aSubRegion.Top));
    outRC->Clear(0);
    TSVGInUseScope painting(aRoot, this);
    object->PaintIndirect(aRoot, true, nullptr);
    scene.End();
  }
  return true;
}

bool TSVGFilterImage::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                              RefPtr<ISVGBuffer>& aOutBuffer) {
  if (SVGIsInUse(aRoot, this)) {
    LogOnce(aRoot, loImageRefused, "feImage: the referenced content leads back to its own filter: refused");
    return false;
  }
  LoadResource(aRoot);
  if (IsRasterMimeType(FDataMimeType)) return DrawRaster(aEval, aRoot, aSubRegion, aOutBuffer);
  if (FDataMimeType == mtImgSvg) return DrawObject(aEval, aRoot, aSubRegion, aOutBuffer);
  return false;
}

}  // namespace vekt
