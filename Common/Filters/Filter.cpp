#include "Common/Filters/Filter.h"

#include <cmath>

#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Filters/FilterEvaluation.h"
#include "Common/Filters/FilterImage.h"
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
// Region and graph

TSVGPoint TSVGFilter::ChainReach(ISVGRoot* aRoot, const TSVGRect& aRegion, TFilterPlan aPlan) {
  // Summed over the whole list rather than along the paths results take:
  // a little more than needed where results run side by side, never less.
  TFilterEvaluation evaluation(*this, aRoot, aRegion, aRegion, aRoot->GetCBBox(), std::move(aPlan));
  TSVGPoint reach{0, 0};
  for (const RefPtr<ISVGFilterPrimitive>& item : evaluation.Primitives()) {
    auto* primitive = dynamic_cast<TSVGFilterPrimitive*>(item.get());
    if (!primitive) continue;
    const TSVGPoint own = primitive->Reach(evaluation, aRoot);
    // Written so that NaN reads as anywhere too.
    if (!(own.X >= 0 && own.Y >= 0)) return TSVGFilterPrimitive::kReachesAnywhere;
    reach.X += own.X;
    reach.Y += own.Y;
  }
  return reach;
}

TSVGRect TSVGFilter::BoundRegion(ISVGRoot* aRoot, const TSVGRect& aRegion, const TSVGMatrix* aToView) {
  // Measuring walks have no buffer to bound against.
  if (aRoot->GetRenderState().RBStack.empty()) return aRegion;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (IsRegionEmpty(aRegion) || !rc || !target) return aRegion;
  // A measurement kept for reuse at other offsets is taken without the
  // offset, which places the region on the buffer.
  const TSVGPoint shift = aRoot->GetRenderState().MeasureShift;
  const TSVGMatrix toDevice = TSVGMatrix::Multiply(
      TSVGMatrix::Multiply(aRoot->GetCTM(), TSVGMatrix::CreateTranslation(shift.X, shift.Y)), rc->GetMatrix());
  // The buffer's pixels, taken into those the region is measured in: a
  // turned object's filter runs unturned, and its result is turned as it
  // is drawn into the buffer.
  TSVGRect view = target->GetSrceRect();
  const bool viewMapped = aToView && aToView->Determinant() != 0;
  if (viewMapped) view = TransformRect(view, aToView->Inverse());
  // A region millions of pixels off the buffer shows nothing of the object,
  // and its buffers would lie where the context cannot address them. The
  // margin is wide because a turned object's filter runs in a buffer that is
  // not turned, whose space matches the view's only roughly.
  constexpr double kFarOff = 4194304;
  TSVGRect reach = view;
  reach.Inflate(kFarOff, kFarOff);
  const TSVGRect deviceRegion = TransformRect(aRegion, toDevice);
  if (!TSVGRect::Intersects(deviceRegion, reach)) return TSVGRect::CreateZero();
  // The results and standard inputs held at once take a buffer of up to the
  // region's size each from the render's budget of filter buffers.
  const TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  TFilterPlan plan(GetRefList(aRoot));
  const double buffers = plan.PeakBuffers();
  const double available = static_cast<double>(SVGWorkLimit(budget, dkFilterBufferPixels)) - budget.FilterBufferPixels;
  const auto fitsBudget = [&](const TSVGRect& aRect) {
    const TSVGRect device = TransformRect(aRect, toDevice);
    return std::ceil(device.GetWidth()) * std::ceil(device.GetHeight()) * buffers <= available;
  };
  // Only the pixels within the primitives' reach of the view can change what
  // it shows; the others are not computed. The values of those computed do
  // not change: subregions, images and paints are still measured against
  // the whole region (TFilterEvaluation::EffectsRegion).
  if (viewMapped) {
    const TSVGPoint reach = ChainReach(aRoot, aRegion, std::move(plan));
    if (std::isfinite(reach.X) && std::isfinite(reach.Y)) {
      // A turned result is resampled as it is drawn, from the pixels around
      // each it lands on.
      constexpr double kResampled = 2;
      TSVGRect shown = view;
      shown.Inflate(reach.X + kResampled, reach.Y + kResampled);
      const TSVGRect cut = SVGRectIntersect(aRegion, TransformRect(shown, Inv(toDevice)));
      if (IsRegionEmpty(cut)) return TSVGRect::CreateZero();
      if (FitsBufferLimits(TransformRect(cut, toDevice)) && fitsBudget(cut)) return cut;
    }
  }
  const bool fitsLimits = FitsBufferLimits(deviceRegion);
  if (fitsLimits && fitsBudget(aRegion)) return aRegion;
  // A region too large for a buffer, or whose buffers would not fit in what
  // is left of the budget (a user-space region under a large scale), is cut
  // to the visible area and a margin of that area's size around it. The
  // margin holds what a blur or an offset brings into view, so the edges of
  // the view show the object as it continues beyond them.
  TSVGRect around = view;
  around.Inflate(view.GetWidth(), view.GetHeight());
  const TSVGRect near = SVGRectIntersect(aRegion, TransformRect(around, Inv(toDevice)));
  if (!IsRegionEmpty(near) && FitsBufferLimits(TransformRect(near, toDevice)) && fitsBudget(near)) return near;
  // The budget stops a render whose region cannot be cut to fit, rather than
  // leaving the filter out unseen.
  if (fitsLimits) return aRegion;
  const TSVGRect clipped = SVGRectIntersect(aRegion, TransformRect(view, Inv(toDevice)));
  if (!IsRegionEmpty(clipped) && FitsBufferLimits(TransformRect(clipped, toDevice))) return clipped;
  LogOnce(aRoot, loFilterSize, "filter \"" + GetID() + "\": effects region too large for a buffer: filter skipped");
  return TSVGRect::CreateUndefined();
}

TSVGRect TSVGFilter::WholeRegion(ISVGRoot* aRoot) {
  // Font-relative lengths of the region follow the filter element's own
  // font size, not that of the object it is applied to.
  TSVGRenderStateScope style(aRoot, {rspCSA});
  ApplyStyle(aRoot, style.SavedCSA());
  // Primitive lengths that are fractions of a box without an area (an empty
  // group, a vertical line) have no size: the filter cannot run and the
  // object is not shown, as with a region in those units. Filling the
  // whole region instead would ignore every subregion and offset.
  const TSVGRect box = aRoot->GetCBBox();
  if (GetRefPrimitiveUnits(aRoot) == ouObjectBoundingBox && (RectIsUndefined(box) || box.IsEmpty()))
    return TSVGRect::CreateUndefined();
  const TSVGRect region = CalcRegion(aRoot, GetRefX(aRoot), GetRefY(aRoot), GetRefWidth(aRoot), GetRefHeight(aRoot),
                                     TSVGRect::CreateZero(), GetRefFilterUnits(aRoot), aRoot->GetCBBox());
  // A negative width or height shows nothing, as a zero one does.
  return EmptyIfInverted(region);
}

TSVGRect TSVGFilter::CalcEffectsRegion(ISVGRoot* aRoot) { return BoundRegion(aRoot, WholeRegion(aRoot), nullptr); }

TSVGRect TSVGFilter::CalcVisibleEffectsRegion(ISVGRoot* aRoot, const TSVGMatrix& aToView) {
  return BoundRegion(aRoot, WholeRegion(aRoot), &aToView);
}

namespace {

// Runs the primitives in document order into the root's current context:
// every input a primitive names comes earlier, so its result is made before
// it is asked for, and a long chain of primitives never nests its
// evaluations deeply. The last primitive's output replaces the context's
// contents; without one the object is left invisible.
void Evaluate(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  RefPtr<ISVGBuffer> output;
  bool produced = false;
  const TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  for (size_t position = 0; position < aEval.Count(); ++position) {
    if (budget.IsSpent()) {
      produced = false;
      break;
    }
    TSVGRect region;
    output = nullptr;
    auto* primitive = dynamic_cast<TSVGFilterPrimitive*>(aEval.Primitives()[position].get());
    produced = primitive && primitive->GetFilterOutput(aEval, aRoot, region, output) && output;
    // The results and inputs no later primitive reads are freed now; the
    // last result stays held here.
    aEval.Ran(position);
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

// The part of aRegion that the current render buffer holds: the filtered
// object's buffer, sized by the region as CalcVisibleEffectsRegion cut it.
TSVGRect BufferedArea(ISVGRoot* aRoot, const TSVGRect& aRegion) {
  if (IsRegionEmpty(aRegion) || aRoot->GetRenderState().RBStack.empty()) return aRegion;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!rc || !target) return aRegion;
  const TSVGMatrix toDevice = TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix());
  if (toDevice.Determinant() == 0) return aRegion;
  // A buffer over the whole region may end a fraction of a pixel short of
  // it, as whole pixels do: that is no cut.
  const TSVGRect pixels = SVGRectRound(TransformRect(aRegion, toDevice));
  const TSVGRect held = target->GetSrceRect();
  if (pixels.Left >= held.Left && pixels.Top >= held.Top && pixels.Right <= held.Right && pixels.Bottom <= held.Bottom)
    return aRegion;
  return SVGRectIntersect(aRegion, TransformRect(held, Inv(toDevice)));
}

// Clears the current context: the object is not shown.
void LeaveInvisible(ISVGRoot* aRoot) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  TSVGSceneScope scene(rc.get());
  if (scene.Begun()) rc->Clear(0);
  scene.End();
}

}  // namespace

void TSVGFilter::Apply(ISVGRoot* aRoot, const TSVGRect& aObjectBBox) {
  std::vector<RefPtr<ISVGFilterPrimitive>> list = GetRefList(aRoot);
  // The filter whose primitives are evaluated: this one, or the one its
  // href borrows them from. Both are in use while the graph runs.
  TSVGFilter* owner = this;
  if (!list.empty()) {
    if (auto* primitive = dynamic_cast<TSVGFilterPrimitive*>(list.front().get())) {
      if (auto* parent = dynamic_cast<TSVGFilter*>(primitive->ParentNode())) owner = parent;
    }
  }
  if (SVGIsInUse(aRoot, this) || SVGIsInUse(aRoot, owner)) {
    LogOnce(aRoot, loFilterReentry, "filter \"" + GetID() + "\" is applied again while it runs: refused");
    LeaveInvisible(aRoot);
    return;
  }
  // An feImage showing content that is being drawn (the filtered object,
  // or a group holding it) would draw it again from inside its own
  // drawing: the filter is left out and the object shows as drawn.
  for (const RefPtr<ISVGFilterPrimitive>& primitive : list) {
    if (primitive->GetElementType() != elFeImage) continue;
    if (auto* image = dynamic_cast<TSVGFilterImage*>(primitive.get()); image && image->ShowsContentBeingDrawn(aRoot))
      return;
  }
  TSVGInUseScope applying(aRoot, this);
  TSVGInUseScope lent(aRoot, owner);

  // The region is measured here, not kept from the measure that sized the
  // object's buffer: content drawn into that buffer may use this filter too.
  // Only what that buffer holds of it is computed.
  const TSVGRect region = WholeRegion(aRoot);
  TFilterEvaluation evaluation(*this, aRoot, region, BufferedArea(aRoot, region), aObjectBBox,
                               TFilterPlan(std::move(list)));
  TReadableBuffers readable(aRoot);
  {
    TSVGRenderStateScope style(aRoot, {rspCSA});
    ApplyStyle(aRoot, style.SavedCSA());
    Evaluate(evaluation, aRoot);
  }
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
