#include "Common/Filters/Filter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Filters/FilterPrimitive.h"
#include "Common/Render/Buffers.h"

namespace vekt {

namespace {

bool IsRegionEmpty(const TSVGRect& aRect) { return RectIsUndefined(aRect) || aRect.IsEmpty(); }

bool FitsBufferLimits(const TSVGRect& aDeviceRect) {
  const double width = std::ceil(aDeviceRect.GetWidth());
  const double height = std::ceil(aDeviceRect.GetHeight());
  // Written so that NaN extents fail too.
  return width <= TSVGFilter::kMaxBufferSide && height <= TSVGFilter::kMaxBufferSide &&
         width * height <= TSVGFilter::kMaxBufferPixels;
}

// Ends the scenes of a buffer's context, however deeply they nest, so that
// its pixels can be read (raising when what was drawn into it failed), and
// Restore begins as many again. When the evaluation raises instead, the
// destructor begins them quietly: that exception is the failure reported.
class TReadableBuffer {
 public:
  explicit TReadableBuffer(ISVGRenderBuffer* aBuffer) {
    if (!aBuffer) return;
    FRC = aBuffer->GetRC();
    if (!FRC) return;
    bool drawn = true;
    for (const int scenes = FRC->GetBeginSceneCount(); FEnded < scenes; ++FEnded) drawn = FRC->EndScene() && drawn;
    if (!drawn) {
      Restore();
      throw ESvgRcException("Drawing into a buffer failed");
    }
  }
  ~TReadableBuffer() {
    try {
      Restore();
    } catch (...) {
    }
  }
  TReadableBuffer(const TReadableBuffer&) = delete;
  TReadableBuffer& operator=(const TReadableBuffer&) = delete;

  void Restore() {
    for (; FEnded > 0; --FEnded) FRC->BeginScene();
  }

 private:
  RefPtr<ISVGRenderContext> FRC;
  int FEnded = 0;
};

// The group buffer and, when it is another one, the background buffer.
class TReadableBuffers {
 public:
  explicit TReadableBuffers(ISVGRoot* aRoot)
      : FGroup(aRoot->GetCGB().get()),
        FBackground(aRoot->GetCBB() == aRoot->GetCGB() ? nullptr : aRoot->GetCBB().get()) {}

  void Restore() {
    FBackground.Restore();
    FGroup.Restore();
  }

 private:
  TReadableBuffer FGroup;
  TReadableBuffer FBackground;
};

}  // namespace

void TSVGFilter::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFilter);
}

TSVGIri TSVGFilter::GetHRef() { return ServerHRef(*this); }

void TSVGFilter::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

bool TSVGFilter::AcceptsLink(ISVGElement* aElement) { return dynamic_cast<TSVGFilter*>(aElement) != nullptr; }

RefPtr<ISVGAttribute> TSVGFilter::GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) {
  for (TSVGElement* filter : FFilter.Chain(aRoot)) {
    RefPtr<ISVGAttribute> attr;
    if (filter->TryGetAttribute(aName, attr)) return attr;
  }
  return nullptr;
}

RefPtr<ISVGAttribute> TSVGFilter::RefAttribute(ISVGRoot* aRoot, const std::string& aName, TSVGAttrDataType aType) {
  return ChainAttribute(FFilter.Chain(aRoot), aName, aType);
}

TSVGDimension TSVGFilter::RefDimension(ISVGRoot* aRoot, const std::string& aName, const TSVGDimension& aDefault) {
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, aName, adtDimension);
  if (!attr) return aDefault;
  const TSVGDimension value = attr->GetAsDimension();
  return value.IsUndefined() ? aDefault : value;
}

std::vector<RefPtr<ISVGFilterPrimitive>> TSVGFilter::GetRefList(ISVGRoot* aRoot) {
  std::vector<RefPtr<ISVGFilterPrimitive>> primitives;
  TXMLNodeList* children = ChainContent(FFilter.Chain(aRoot));
  if (!children) return primitives;
  for (int i = 0; i < children->GetCount(); ++i) {
    if (ISVGFilterPrimitive* primitive = ElementAs<ISVGFilterPrimitive>(children->NodeAt(i)))
      primitives.emplace_back(primitive);
  }
  return primitives;
}

RefPtr<ISVGFilter> TSVGFilter::GetRefFilter(ISVGRoot* aRoot) {
  return RefPtr<ISVGFilter>(dynamic_cast<TSVGFilter*>(FFilter.Get(aRoot)));
}

TSVGDimension TSVGFilter::GetRefX(ISVGRoot* aRoot) { return RefDimension(aRoot, "x", SVGDim(-10, dimPerc)); }
TSVGDimension TSVGFilter::GetRefY(ISVGRoot* aRoot) { return RefDimension(aRoot, "y", SVGDim(-10, dimPerc)); }
TSVGDimension TSVGFilter::GetRefWidth(ISVGRoot* aRoot) { return RefDimension(aRoot, "width", SVGDim(120, dimPerc)); }

TSVGDimension TSVGFilter::GetRefHeight(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "height", SVGDim(120, dimPerc));
}

TSVGObjectUnits TSVGFilter::GetRefFilterUnits(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, "filterUnits", adtObjectUnits);
  return attr ? attr->GetAsObjectUnits() : ouObjectBoundingBox;
}

TSVGObjectUnits TSVGFilter::GetRefPrimitiveUnits(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, "primitiveUnits", adtObjectUnits);
  return attr ? attr->GetAsObjectUnits() : ouUserSpaceOnUse;
}

TSVGNumberArray TSVGFilter::GetRefFilterRes(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, "filterRes", adtNumber);
  if (!attr) return {};
  return TSVGNumberArray{attr->GetAsNumber()};
}

// ---------------------------------------------------------------------------
// Standard inputs

RefPtr<ISVGBuffer> TSVGFilter::CopyRegion(ISVGRoot* aRoot, ISVGRenderBuffer* aFrom) {
  if (!aFrom || IsRegionEmpty(FEffectsRegion)) return nullptr;
  RefPtr<TSVGBitmapBuffer> buffer = MakeRef<TSVGBitmapBuffer>(aFrom, FEffectsRegion, aFrom->GetColorSpace(),
                                                              aFrom->GetPremultiplied(), true);
  if (buffer->GetIsEmpty() || !ReserveBufferPixels(aRoot, BufferPixels(*buffer))) return nullptr;
  buffer->CopyFrom(aFrom, TSVGPoint{0, 0}, buffer->GetDestRect());
  return buffer;
}

RefPtr<ISVGBuffer> TSVGFilter::AlphaOf(ISVGRoot* aRoot, ISVGBuffer* aBuffer) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!aBuffer || !target || !rc) return nullptr;
  RefPtr<TSVGBitmapBuffer> alpha = MakeRef<TSVGBitmapBuffer>(target.get(), FEffectsRegion, aBuffer->GetColorSpace(),
                                                             aBuffer->GetPremultiplied(), true);
  if (!ReserveBufferPixels(aRoot, BufferPixels(*alpha))) return nullptr;
  rc->FilterColorMatrixAlphaMask(aBuffer, alpha.get());
  return alpha;
}

RefPtr<ISVGBuffer> TSVGFilter::GetSourceBuffer(ISVGRoot* aRoot) {
  if (!FSourceBuffer) FSourceBuffer = CopyRegion(aRoot, aRoot->GetCGB().get());
  return FSourceBuffer;
}

RefPtr<ISVGBuffer> TSVGFilter::GetSourceAlphaBuffer(ISVGRoot* aRoot) {
  if (!FSourceAlphaBuffer) FSourceAlphaBuffer = AlphaOf(aRoot, GetSourceBuffer(aRoot).get());
  return FSourceAlphaBuffer;
}

RefPtr<ISVGBuffer> TSVGFilter::GetBackgroundBuffer(ISVGRoot* aRoot) {
  if (!FBackgroundBuffer) {
    RefPtr<ISVGRenderBuffer> background = aRoot->GetCBB();
    FBackgroundBuffer = CopyRegion(aRoot, background ? background.get() : aRoot->GetCGB().get());
  }
  return FBackgroundBuffer;
}

RefPtr<ISVGBuffer> TSVGFilter::GetBackgroundAlphaBuffer(ISVGRoot* aRoot) {
  if (!FBackgroundAlphaBuffer) FBackgroundAlphaBuffer = AlphaOf(aRoot, GetBackgroundBuffer(aRoot).get());
  return FBackgroundAlphaBuffer;
}

// ---------------------------------------------------------------------------
// Region and graph

TSVGRect TSVGFilter::BoundRegion(ISVGRoot* aRoot, const TSVGRect& aRegion) {
  // Measuring walks have no buffer to bound against.
  if (aRoot->GetRenderState().RBStack.empty()) return aRegion;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (IsRegionEmpty(aRegion) || !rc || !target) return aRegion;
  const TSVGMatrix toDevice = TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix());
  if (FitsBufferLimits(TransformRect(aRegion, toDevice))) return aRegion;
  const TSVGRect visible = TransformRect(target->GetSrceRect(), Inv(toDevice));
  const TSVGRect clipped = SVGRectIntersect(aRegion, visible);
  if (!IsRegionEmpty(clipped) && FitsBufferLimits(TransformRect(clipped, toDevice))) return clipped;
  LogOnce(FSizeLogged, "filter \"" + GetID() + "\": effects region too large for a buffer: filter skipped");
  return TSVGRect::CreateUndefined();
}

void TSVGFilter::CalcEffectsRegion(ISVGRoot* aRoot) {
  const TSVGRect region = CalcRegion(aRoot, GetRefX(aRoot), GetRefY(aRoot), GetRefWidth(aRoot), GetRefHeight(aRoot),
                                     TSVGRect::CreateZero(), GetRefFilterUnits(aRoot), aRoot->GetCBBox());
  FEffectsRegion = BoundRegion(aRoot, region);
}

size_t TSVGFilter::PositionOf(ISVGRoot* aRoot, ISVGFilterPrimitive* aPrimitive,
                              std::vector<RefPtr<ISVGFilterPrimitive>>& aScratch) {
  if (FIndex) {
    const auto it = FIndex->Position.find(aPrimitive);
    return it == FIndex->Position.end() ? FIndex->List.size() : it->second;
  }
  aScratch = GetRefList(aRoot);
  for (size_t i = 0; i < aScratch.size(); ++i) {
    if (aScratch[i].get() == aPrimitive) return i;
  }
  return aScratch.size();
}

RefPtr<ISVGFilterPrimitive> TSVGFilter::FindPrevious(ISVGRoot* aRoot, ISVGFilterPrimitive* aRefPrimitive) {
  std::vector<RefPtr<ISVGFilterPrimitive>> scratch;
  const size_t position = PositionOf(aRoot, aRefPrimitive, scratch);
  const std::vector<RefPtr<ISVGFilterPrimitive>>& list = FIndex ? FIndex->List : scratch;
  if (position == 0 || position >= list.size()) return nullptr;
  return list[position - 1];
}

RefPtr<ISVGFilterPrimitive> TSVGFilter::Find(ISVGRoot* aRoot, ISVGFilterPrimitive* aRefPrimitive,
                                             const std::string& aName) {
  std::vector<RefPtr<ISVGFilterPrimitive>> scratch;
  const size_t position = PositionOf(aRoot, aRefPrimitive, scratch);
  if (FIndex) {
    const auto it = FIndex->Results.find(aName);
    if (it == FIndex->Results.end() || position >= FIndex->List.size()) return nullptr;
    // The positions are ascending: take the last one before the reference.
    const auto after = std::lower_bound(it->second.begin(), it->second.end(), position);
    if (after == it->second.begin()) return nullptr;
    return FIndex->List[*std::prev(after)];
  }
  for (size_t i = position; i-- > 0 && position < scratch.size();) {
    if (scratch[i]->GetResultName() == aName) return scratch[i];
  }
  return nullptr;
}

bool TSVGFilter::ReserveDrawPixels(ISVGRoot* aRoot, double aPixels) {
  return SVGChargeWork(aRoot, this, dkFilterDrawPixels, aPixels);
}

bool TSVGFilter::ReserveBufferPixels(ISVGRoot* aRoot, double aPixels) {
  return SVGChargeWork(aRoot, this, dkFilterBufferPixels, aPixels);
}

void TSVGFilter::ClearBuffers(ISVGRoot* aRoot) {
  FSourceBuffer = nullptr;
  FSourceAlphaBuffer = nullptr;
  FBackgroundBuffer = nullptr;
  FBackgroundAlphaBuffer = nullptr;
  FFillPaintBuffer = nullptr;
  FStrokePaintBuffer = nullptr;
  for (const RefPtr<ISVGFilterPrimitive>& primitive : FIndex ? FIndex->List : GetRefList(aRoot)) primitive->Init();
}

void TSVGFilter::Evaluate(ISVGRoot* aRoot) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  const std::vector<RefPtr<ISVGFilterPrimitive>>& list = FIndex->List;
  RefPtr<ISVGBuffer> output;
  bool produced = false;
  if (!list.empty()) {
    // In document order: every input a primitive names comes earlier, so
    // its result is cached before it is asked for, and a long chain of
    // primitives never nests its evaluations deeply.
    const TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
    for (const RefPtr<ISVGFilterPrimitive>& primitive : list) {
      if (budget.IsSpent()) {
        produced = false;
        break;
      }
      TSVGRect region;
      output = nullptr;
      produced = primitive->GetFilterOutput(aRoot, region, output) && output;
    }
  }
  TSVGSceneScope scene(rc.get());
  if (!scene.Begun()) return;
  rc->Clear(0);
  if (produced) {
    if (output->GetColorSpace() != rc->GetColorSpace() || output->GetPremultiplied() != rc->GetPremultiplied())
      rc->FilterConvert(output.get(), rc->GetColorSpace(), rc->GetPremultiplied());
    output->Apply(1.0);
  }
  scene.End();
}

void TSVGFilter::Apply(ISVGRoot* aRoot, const TSVGRect& aObjectBBox) {
  const std::vector<RefPtr<ISVGFilterPrimitive>> list = GetRefList(aRoot);
  TSVGFilter* owner = this;
  if (!list.empty()) {
    if (auto* primitive = dynamic_cast<TSVGFilterPrimitive*>(list.front().get())) {
      if (auto* parent = dynamic_cast<TSVGFilter*>(primitive->ParentNode())) owner = parent;
    }
  }
  if (FApplying || FLentTo || owner->FApplying || owner->FLentTo) {
    LogOnce(FReentryLogged, "filter \"" + GetID() + "\" is applied again while it runs: refused");
    RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
    TSVGSceneScope scene(rc.get());
    if (scene.Begun()) rc->Clear(0);
    scene.End();
    return;
  }
  TValueScope<bool> applying(FApplying, true);
  TValueScope<TSVGFilter*> lent(owner->FLentTo, owner == this ? nullptr : this);

  FObjectBBox = aObjectBBox;
  FIndex = std::make_unique<TGraphIndex>();
  FIndex->List = list;
  for (size_t i = 0; i < list.size(); ++i) {
    FIndex->Position.emplace(list[i].get(), i);
    FIndex->Results[list[i]->GetResultName()].push_back(i);
  }
  ClearBuffers(aRoot);
  TReadableBuffers readable(aRoot);
  TSVGRenderStateScope style(aRoot, {rspCSA});
  ApplyStyle(aRoot, style.SavedCSA());
  try {
    Evaluate(aRoot);
  } catch (...) {
    ClearBuffers(aRoot);
    FIndex.reset();
    throw;
  }
  ClearBuffers(aRoot);
  FIndex.reset();
  readable.Restore();
}

// ---------------------------------------------------------------------------
// Element

void TSVGFilter::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

TSVGAttrDataType TSVGFilter::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "x" || aAttributeName == "y" || aAttributeName == "width" || aAttributeName == "height")
    return adtDimension;
  if (aAttributeName == "filterRes") return adtNumber;
  if (aAttributeName == "filterUnits" || aAttributeName == "primitiveUnits") return adtObjectUnits;
  if (aAttributeName == "href") return adtIri;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGFilter::SMILAnimationPrepare() {
  TSVGElement::SMILAnimationPrepare();
  ISVGXMLDocument* doc = SVGDocument();
  ISVGRoot* root = doc ? doc->GetSVGRoot() : nullptr;
  for (const RefPtr<ISVGFilterPrimitive>& primitive : GetRefList(root)) primitive->SMILAnimationPrepare();
}

void TSVGFilter::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FFilter.Drop();
}

void TSVGFilter::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGElement::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FFilter.Drop();
}

}  // namespace vekt
