/*
 * Turns one placement of a marker into matrices, a clip rectangle and a paint or measuring pass.
 * The Indirect methods push a record holding the marked shape's stroke width onto the render
 * state's MarkerPlacements, then run the group's pass. UpdateCTM fits that record, storing the
 * viewBox scale and the clip, and CalcContentMatrix and CalcCliprect read the stored numbers back.
 * With no fitted record they fit a local one instead. SetMarkerMatrix has to come before the pass,
 * since UpdateCTM multiplies the stored matrix in.
 */
#include "Common/Masking/Marker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/RenderState.h"
#include "Common/Masking/MaskingUtil.h"

namespace vekt {

namespace {

// Min alignments have no test of their own, because Fit leaves the clip rectangle where it is for
// them. arNone answers false to all four tests.
bool IsXMid(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMidYMin || aAlign == arXMidYMid || aAlign == arXMidYMax;
}
bool IsXMax(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMaxYMin || aAlign == arXMaxYMid || aAlign == arXMaxYMax;
}
bool IsYMid(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMinYMid || aAlign == arXMidYMid || aAlign == arXMaxYMid;
}
bool IsYMax(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMinYMax || aAlign == arXMidYMax || aAlign == arXMaxYMax;
}

// An infinite width would pass w > 0, give a scale of 0 in Fit and then 0 times infinity, a NaN,
// for the clip; hence the isfinite tests.
bool HasFiniteArea(const TSVGRect& aRect) {
  const double w = aRect.GetWidth();
  const double h = aRect.GetHeight();
  return !RectIsUndefined(aRect) && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

// Opens the record of one placement of aMarker for as long as it lives.
// The marker is entered with the marked shape's style current: its stroke
// width is read now.
class TPlacementScope {
 public:
  // FPlacements refers to the vector, not to a record. A nested placement may reallocate it on
  // push_back, so a record's address must not be kept while content is painted. Without a current
  // style the record keeps its default StrokeWidth.
  TPlacementScope(ISVGRoot* aRoot, const ISVGElement* aMarker) : FPlacements(aRoot->GetRenderState().MarkerPlacements) {
    TSVGMarkerPlacement placement{aMarker};
    if (RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA())
      placement.StrokeWidth = aRoot->CalcDimAsLength(csa->GetStrokeWidth());
    FPlacements.push_back(placement);
  }
  // Placements end in the reverse order of their beginning.
  ~TPlacementScope() { FPlacements.pop_back(); }
  TPlacementScope(const TPlacementScope&) = delete;
  TPlacementScope& operator=(const TPlacementScope&) = delete;

 private:
  std::vector<TSVGMarkerPlacement>& FPlacements;
};

}  // namespace

void TSVGMarker::AfterConstruction() {
  TSVGGroup::AfterConstruction();
  SetElementType(elMarker);
}

TSVGDimension TSVGMarker::GetMarkerHeight() { return DimensionAttribute("markerHeight", SVGDim(3)); }
TSVGDimension TSVGMarker::GetMarkerWidth() { return DimensionAttribute("markerWidth", SVGDim(3)); }
TSVGDimension TSVGMarker::GetRefX() { return DimensionAttribute("refX", SVGDimZero()); }
TSVGDimension TSVGMarker::GetRefY() { return DimensionAttribute("refY", SVGDimZero()); }

// An attribute that is present but invalid counts as absent, here and in the three getters below.
TSVGMarkerUnits TSVGMarker::GetMarkerUnits() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("markerUnits", adtMarkerUnits);
  return attr && attr->GetValid() ? attr->GetAsMarkerUnits() : muStrokeWidth;
}

TSVGMarkerOrient TSVGMarker::GetOrient() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("orient", adtMarkerOrient);
  return attr && attr->GetValid() ? attr->GetAsMarkerOrient() : TSVGMarkerOrient::Init(motAngle, 0);
}

TSVGPreserveAspectRatio TSVGMarker::GetPreserveAspectRatio() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("preserveAspectRatio", adtPreserveAspectRatio);
  return attr && attr->GetValid() ? attr->GetAsPreserveAspectRatio() : TSVGPreserveAspectRatio::InitDefault();
}

TSVGRect TSVGMarker::GetViewBox() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("viewBox", adtNumArray);
  return attr && attr->GetValid() ? attr->GetAsRect() : TSVGRect::CreateUndefined();
}

void TSVGMarker::SetMarkerHeight(const TSVGDimension& aValue) { SetAttribute("markerHeight", aValue.GetAsString()); }
void TSVGMarker::SetMarkerWidth(const TSVGDimension& aValue) { SetAttribute("markerWidth", aValue.GetAsString()); }
void TSVGMarker::SetMarkerUnits(TSVGMarkerUnits aValue) { SetAttribute("markerUnits", ConvertMarkerUnits(aValue)); }
void TSVGMarker::SetOrient(const TSVGMarkerOrient& aValue) { SetAttribute("orient", aValue.GetAsString()); }
void TSVGMarker::SetRefX(const TSVGDimension& aValue) { SetAttribute("refX", aValue.GetAsString()); }
void TSVGMarker::SetRefY(const TSVGDimension& aValue) { SetAttribute("refY", aValue.GetAsString()); }

void TSVGMarker::SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) {
  SetAttribute("preserveAspectRatio", aValue.GetAsString());
}

// The text holds a size, not the far corner: a rectangle from (10, 20) to (110, 70) is written
// with the numbers 10, 20, 100, 50.
void TSVGMarker::SetViewBox(const TSVGRect& aValue) {
  SetAttribute("viewBox", ConvertNumberArray({aValue.Left, aValue.Top, aValue.GetWidth(), aValue.GetHeight()}));
}

// Once this has run, the current style is no longer the marked shape's, so the stroke width has to
// be in the placement record by then.
void TSVGMarker::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

TSVGAttrDataType TSVGMarker::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "refX" || aAttributeName == "refY" || aAttributeName == "markerWidth" ||
      aAttributeName == "markerHeight")
    return adtDimension;
  if (aAttributeName == "markerUnits") return adtMarkerUnits;
  if (aAttributeName == "orient") return adtMarkerOrient;
  if (aAttributeName == "viewBox") return adtNumArray;
  if (aAttributeName == "preserveAspectRatio") return adtPreserveAspectRatio;
  return TSVGGroup::AttributeDataType(aAttributeName);
}

bool TSVGMarker::GetClipping(ISVGRoot* aRoot) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetAttribute(atOverflow)) {
    // A marker that says nothing clips. One that declares overflow and
    // still has none computed said inherit (in an attribute, its style or
    // a style sheet) to a parent without an overflow of its own: it takes
    // the initial value, visible.
    return !DeclaresOverflow();
  }
  const TSVGOverflow overflow = csa->GetOverflow();
  return overflow == ofHidden || overflow == ofScroll;
}

// The rectangle passed in is ignored. An undefined clip means that overflow shows the content or
// that the fit failed, and it is returned before the group can reduce it.
TSVGRect TSVGMarker::CalcCliprect(ISVGRoot* aRoot, const TSVGRect&) {
  TSVGMarkerPlacement scratch{this};
  const TSVGRect clip = Fitted(aRoot, scratch).ClipRect;
  if (RectIsUndefined(clip)) return clip;
  return TSVGGroup::CalcCliprect(aRoot, clip);
}

TSVGRect TSVGMarker::CalcViewPort(ISVGRoot* aRoot) {
  return aRoot->CalcDimRect(SVGDimZero(), SVGDimZero(), GetMarkerWidth(), GetMarkerHeight());
}

TSVGRect TSVGMarker::CalcViewBox(ISVGRoot* aRoot) {
  const TSVGRect viewBox = GetViewBox();
  return RectIsUndefined(viewBox) ? CalcViewPort(aRoot) : viewBox;
}

// Scales without moving the viewBox origin to 0; UpdateCTM's offset already accounts for where the
// content lies.
TSVGMatrix TSVGMarker::CalcContentMatrix(ISVGRoot* aRoot) {
  TSVGMarkerPlacement scratch{this};
  const TSVGMarkerPlacement& placement = Fitted(aRoot, scratch);
  return TSVGMatrix::CreateScaling(placement.ScaleX, placement.ScaleY);
}

// Searches from the newest record back, so a marker placed again inside itself finds the inner
// placement, and records of other markers on top are passed over.
TSVGMarkerPlacement* TSVGMarker::Placement(ISVGRoot* aRoot) {
  std::vector<TSVGMarkerPlacement>& placements = aRoot->GetRenderState().MarkerPlacements;
  for (auto it = placements.rbegin(); it != placements.rend(); ++it)
    if (it->Marker == this) return &*it;
  return nullptr;
}

// A fitted record is preferred because UpdateViewport replaces the viewport with the view box,
// against which a percentage markerWidth would resolve differently. The result may refer to
// aScratch, so the caller has to keep that alive.
const TSVGMarkerPlacement& TSVGMarker::Fitted(ISVGRoot* aRoot, TSVGMarkerPlacement& aScratch) {
  TSVGMarkerPlacement* placement = Placement(aRoot);
  if (placement && placement->Fitted) return *placement;
  Fit(aRoot, aScratch);
  return aScratch;
}

// Fitted is set before the size test, so a failed fit is also kept and not repeated by later
// readers.
bool TSVGMarker::Fit(ISVGRoot* aRoot, TSVGMarkerPlacement& aPlacement) {
  aPlacement.Fitted = true;
  aPlacement.ClipRect = TSVGRect::CreateUndefined();
  const double mw = aRoot->CalcDimAsX(GetMarkerWidth());
  const double mh = aRoot->CalcDimAsY(GetMarkerHeight());
  const TSVGRect viewBox = CalcViewBox(aRoot);
  // Written as !(mw > 0) rather than mw <= 0 so that a NaN is turned away too.
  if (!HasFiniteArea(viewBox) || !(mw > 0) || !(mh > 0)) {
    // Nothing is drawn (see IsEmpty); keep the numbers finite.
    aPlacement.ScaleX = aPlacement.ScaleY = 0;
    return false;
  }
  // With markerWidth 6, markerHeight 3 and a viewBox of 0 0 10 10 the scales are 0.6 and 0.3: meet
  // takes 0.3 for both, slice 0.6, and arNone keeps them apart.
  double scaleX = mw / viewBox.GetWidth();
  double scaleY = mh / viewBox.GetHeight();
  const TSVGPreserveAspectRatio ratio = GetPreserveAspectRatio();
  if (ratio.Align != arNone) {
    const double scale = ratio.MeetOrSlice == arSlice ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    scaleX = scaleY = scale;
  }
  aPlacement.ScaleX = scaleX;
  aPlacement.ScaleY = scaleY;
  if (!GetClipping(aRoot)) return true;
  const double w = viewBox.GetWidth() * scaleX;
  const double h = viewBox.GetHeight() * scaleY;
  double x = viewBox.Left * scaleX;
  double y = viewBox.Top * scaleY;
  // The clip is shifted instead of the content, so that the reference point stays on the vertex.
  // In the example above with meet, w is 3 and mw is 6: xMid gives a clip from -1.5 to 4.5,
  // centred on content from 0 to 3, and xMax one from -3 to 3. With slice the difference is
  // negative and the clip moves inwards.
  if (IsXMid(ratio.Align)) x -= (mw - w) / 2;
  if (IsXMax(ratio.Align)) x -= mw - w;
  if (IsYMid(ratio.Align)) y -= (mh - h) / 2;
  if (IsYMax(ratio.Align)) y -= mh - h;
  aPlacement.ClipRect = TSVGRect::Create(x, y, x + mw, y + mh);
  return true;
}

// The order of the multiplications matters: the vertex matrix comes first, then the stroke-width
// scale, then the offset, which is therefore measured in marker units.
void TSVGMarker::UpdateCTM(ISVGRoot* aRoot) {
  TSVGGroup::UpdateCTM(aRoot);
  TSVGMarkerPlacement scratch{this};
  // The record is fitted in place, so that CalcContentMatrix and CalcCliprect find it; outside a
  // placement the result is dropped on return.
  TSVGMarkerPlacement& placement = [&]() -> TSVGMarkerPlacement& {
    TSVGMarkerPlacement* own = Placement(aRoot);
    return own ? *own : scratch;
  }();
  aRoot->CTMMultiply(FMarkerMatrix);
  const double s = GetMarkerUnits() == muUserSpaceOnUse ? 1.0 : placement.StrokeWidth;
  aRoot->CTMMultiply(TSVGMatrix::CreateScaling(s, s));
  if (!Fit(aRoot, placement)) return;
  const double refX = aRoot->CalcDimAsX(GetRefX());
  const double refY = aRoot->CalcDimAsY(GetRefY());
  // The content matrix is not part of the CTM yet, so the offset is scaled here. With refX 5 and a
  // scale of 0.3 the shift is -1.5, and content at x = 5, scaled to 1.5, lands on 0, the vertex.
  aRoot->CTMMultiply(TSVGMatrix::CreateTranslation(-refX * placement.ScaleX, -refY * placement.ScaleY));
}

void TSVGMarker::UpdateViewport(ISVGRoot* aRoot) { aRoot->CVPSet(CalcViewBox(aRoot)); }

// Tests the same conditions as the early return in Fit; the two have to change together.
bool TSVGMarker::IsEmpty(ISVGRoot* aRoot) {
  if (!HasFiniteArea(CalcViewBox(aRoot))) return true;
  return !(aRoot->CalcDimAsX(GetMarkerWidth()) > 0) || !(aRoot->CalcDimAsY(GetMarkerHeight()) > 0);
}

void TSVGMarker::PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) {
  TSVGInUseScope painting(aRoot, this);
  if (!painting.Entered()) {
    LogCycleOnce(aRoot, *this, "marker");
    return;
  }
  // Opened after the cycle test, so a refused marker adds no record, and before the group's pass,
  // which may change the current style.
  TPlacementScope placement(aRoot, this);
  TSVGGroup::PaintIndirect(aRoot, aBuffered, aParentCache);
}

TSVGRect TSVGMarker::CalcBBoxScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                            TSVGBoundsInclusionSet aBoundsInclusion) {
  // Measuring has its own record, so a marker measured during its own painting leaves the outer
  // placement's numbers untouched.
  TPlacementScope placement(aRoot, this);
  return TSVGGroup::CalcBBoxScreenIndirect(aRoot, aParentCache, aBoundsInclusion);
}

TSVGRect TSVGMarker::CalcSizeScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  TPlacementScope placement(aRoot, this);
  return TSVGGroup::CalcSizeScreenIndirect(aRoot, aParentCache);
}

}  // namespace vekt
