/*
 * Turns a gradient element into a brush for the bounds of one painted shape. CreateBrush of the
 * linear or radial class reads its coordinates through the href chain and resolves them to
 * numbers; degenerate geometry then gets a solid brush, and otherwise SetUpBrush fills in what
 * both kinds share. Stops come from StopPoints, whose cache holds while the chain stamp and each
 * stop's saved style record are unchanged. Styles are applied to the root's shared render state,
 * so each step that needs one opens a TSVGRenderStateScope first to keep it from reaching the
 * shape being painted.
 */
#include "Common/PaintServers/Gradients.h"

#include <cmath>

#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/PixelMath.h"

namespace vekt {

namespace {

// The colour of a stop whose style is current: stop-color, with
// currentColor taken from the current color. stop-color takes a colour
// only; none or a url names none, and the stop keeps the initial black
// (as flood-color does) instead of turning transparent.
TAlphaColor CurrentStopColor(ISVGStyleAttributes* aCSA) {
  // currentColor is settled here, while the stop's style is current, so the kept point holds a
  // plain colour and needs no render state later.
  const TSVGPaint stopColor = aCSA->GetStopColor();
  if (!stopColor.HRef.IsEmpty() || stopColor.Paint.Kind == pkNone) return SVGColorOpaqueBlack;
  return stopColor.Paint.Kind == pkCurrentColor ? aCSA->GetColor() : stopColor.Paint.Color;
}

// In bounding-box units a plain number above 5 in magnitude is read as a
// percentage (100 means the whole box); smaller numbers are fractions.
TSVGDimension BoxUnitsDimension(const TSVGDimension& aDim) {
  // So 100 becomes 100% and -20 becomes -20%, while 5 itself stays 5, five times the box. Only
  // percentages are exempt: a value in another unit is converted by its bare number too.
  if (std::fabs(aDim.DimValue) > 5 && aDim.DimType != dimPerc) return TSVGDimension::Init(aDim.DimValue, dimPerc);
  return aDim;
}

// The stop a child node is; null for any other node. Elements of ours
// answer by their kind, without a cast across the stop's interfaces.
ISVGGradientStop* StopOf(TXMLNode* aNode) {
  // The static cast holds only because the kind is tested first. An element of ours of another
  // kind answers null at once; the interface lookup below is for nodes that are not ours.
  if (TSVGElement* element = SVGElementOf(aNode))
    return element->GetElementType() == elStop ? static_cast<TSVGGradientStop*>(element) : nullptr;
  return ElementAs<ISVGGradientStop>(aNode);
}

// Handed to ChainContent as its test, so a gradient whose children include no stop lends nothing
// and the search goes on along the chain. When no gradient has one, the list that comes back holds
// no stops and the loops over it find nothing.
bool IsStop(TXMLNode* aNode) { return StopOf(aNode) != nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// TSVGGradientStop

void TSVGGradientStop::AfterConstruction() {
  TSVGElement::AfterConstruction();
  // StopOf casts by this kind, so only classes derived from TSVGGradientStop may carry it.
  SetElementType(elStop);
}

double TSVGGradientStop::GetOffset() {
  const TSVGDimension offset = DimensionAttribute("offset", SVGDimZero());
  const double value = offset.DimType == dimPerc ? offset.DimValue / 100 : offset.DimValue;
  // Written as a negated test so that NaN gives 0 as well. 25% gives 0.25, 150% gives 1.5 and is
  // cut to 1, and -0.2 gives 0.
  if (!(value > 0)) return 0;
  return value > 1 ? 1 : value;
}

void TSVGGradientStop::SetOffset(double aValue) { SetAttribute("offset", ConvertNumber(aValue)); }

// The parent record is not used, so a stop lent through href is not restyled by the gradient that
// borrows it.
void TSVGGradientStop::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

TSVGAttrDataType TSVGGradientStop::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "offset") return adtDimension;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGGradientStop::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  if (aAttr && aAttr->GetLocalName() == "offset") SavedStyleClear();
}

void TSVGGradientStop::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGElement::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "offset") SavedStyleClear();
}

// ---------------------------------------------------------------------------
// TSVGGradient

TSVGIri TSVGGradient::GetHRef() { return ServerHRef(*this); }

void TSVGGradient::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

// Either kind may borrow from the other: a linear gradient can take its stops, units and transform
// from a radial one.
bool TSVGGradient::AcceptsLink(ISVGElement* aElement) { return dynamic_cast<TSVGGradient*>(aElement) != nullptr; }

// Takes the first attribute of that name whatever its type, unlike RefAttribute, which passes over
// one of another type and looks further along the chain.
RefPtr<ISVGAttribute> TSVGGradient::GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) {
  for (TSVGElement* gradient : FGradient.Chain(aRoot)) {
    RefPtr<ISVGAttribute> attr;
    if (gradient->TryGetAttribute(aName, attr)) return attr;
  }
  return nullptr;
}

RefPtr<ISVGAttribute> TSVGGradient::RefAttribute(ISVGRoot* aRoot, const std::string& aName,
                                                 TSVGAttrDataType aType) {
  return ChainAttribute(FGradient.Chain(aRoot), aName, aType);
}

TSVGDimension TSVGGradient::RefDimension(ISVGRoot* aRoot, const std::string& aName,
                                         const TSVGDimension& aDefault) {
  // The search ends at the first attribute of dimension type. If that one is undefined the default
  // applies, even when a gradient further along has a usable value.
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, aName, adtDimension);
  if (!attr) return aDefault;
  const TSVGDimension value = attr->GetAsDimension();
  // A keyword such as inherit leaves the dimension undefined: not set.
  return value.IsUndefined() ? aDefault : value;
}

bool TSVGGradient::StopPointsCurrent(ISVGRoot* aRoot) {
  // The stamp is compared as it stands, so the caller must have called Chain first; otherwise a
  // chain due to be remade would still look current.
  if (!FStopPoints || FStopPoints->ChainStamp != FGradient.GetChainStamp()) return false;
  for (const TStopRead& read : FStopPoints->Stops) {
    if (!read.Element) return false;
    const std::shared_ptr<TSVGStyleAttributeRec>& style = read.Element->SavedStyleRecord(aRoot);
    // Neither owning before the other means both pointers share one control block. The kept weak
    // pointer holds that block, so a new record that happens to reuse a freed record's address is
    // still told apart. A stop with no saved record is never current.
    if (!style || style.owner_before(read.Style) || read.Style.owner_before(style)) return false;
  }
  return true;
}

// The reference is to the cache itself and its contents change when a later call reads the stops
// again, so copy the points to keep them. An empty result is kept too, until the chain is made
// again.
const std::vector<TSVGGradientPoint>& TSVGGradient::StopPoints(ISVGRoot* aRoot) {
  // Made current first: its stamp tells whether it was made again.
  const std::vector<TSVGElement*>& chain = FGradient.Chain(aRoot);
  if (StopPointsCurrent(aRoot)) return FStopPoints->Points;
  if (!FStopPoints) FStopPoints = std::make_unique<TStopPoints>();
  TStopPoints& cache = *FStopPoints;
  // Stored before the stops are read: if applying a style causes the chain to be made again, the
  // older stamp fails the next check and the stops are read anew.
  cache.ChainStamp = FGradient.GetChainStamp();
  cache.Stops.clear();
  cache.Points.clear();
  TXMLNodeList* children = ChainContent(chain, IsStop);
  for (int i = 0; i < children->GetCount(); ++i) {
    TXMLNode* node = children->NodeAt(i);
    ISVGGradientStop* stop = StopOf(node);
    if (!stop) continue;
    // Opened anew for each stop, so one stop's style is undone before the next is applied.
    TSVGRenderStateScope state(aRoot, {rspCSA});
    stop->ApplyStyle(aRoot, state.SavedCSA());
    RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
    cache.Points.push_back(
        TSVGGradientPoint::Init(CurrentStopColor(csa.get()), csa->GetStopOpacity(), stop->GetOffset(), 0));
    TSVGElement* ours = SVGElementOf(node);
    // StopOf has accepted this node, so an element of ours here is of kind elStop and the cast
    // holds. Element is a bare pointer; the counted reference stored beside it keeps the stop
    // alive even if it leaves the tree.
    auto* element = ours ? static_cast<TSVGGradientStop*>(ours) : nullptr;
    cache.Stops.push_back(TStopRead{RefPtr<ISVGGradientStop>(stop), element,
                                    element ? element->SavedStyleRecord(aRoot) : nullptr});
  }
  return cache.Points;
}

std::vector<RefPtr<ISVGGradientStop>> TSVGGradient::GetRefList(ISVGRoot* aRoot) {
  std::vector<RefPtr<ISVGGradientStop>> stops;
  TXMLNodeList* children = ChainContent(FGradient.Chain(aRoot), IsStop);
  for (int i = 0; i < children->GetCount(); ++i) {
    if (ISVGGradientStop* stop = StopOf(children->NodeAt(i))) stops.emplace_back(stop);
  }
  return stops;
}

TSVGTransformList TSVGGradient::GetRefGradientTransform(ISVGRoot* aRoot) {
  // The list comes whole from one gradient; transforms along the chain are not combined.
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, "gradientTransform", adtTransform);
  return attr ? attr->GetAsTransform() : TSVGTransformList{};
}

TSVGObjectUnits TSVGGradient::GetRefGradientUnits(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, "gradientUnits", adtObjectUnits);
  return attr ? attr->GetAsObjectUnits() : ouObjectBoundingBox;
}

TSVGSpreadMethod TSVGGradient::GetRefSpreadMethod(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, "spreadMethod", adtSpreadMethod);
  return attr ? attr->GetAsSpreadMethod() : smPad;
}

void TSVGGradient::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

TSVGAttrDataType TSVGGradient::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "gradientUnits") return adtObjectUnits;
  if (aAttributeName == "gradientTransform") return adtTransform;
  if (aAttributeName == "spreadMethod") return adtSpreadMethod;
  if (aAttributeName == "href") return adtIri;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGGradient::SMILAnimationPrepare() {
  TSVGElement::SMILAnimationPrepare();
  ISVGXMLDocument* doc = SVGDocument();
  ISVGRoot* root = doc ? doc->GetSVGRoot() : nullptr;
  // Without a root the chain is this gradient alone, so only its own stops are prepared.
  for (const RefPtr<ISVGGradientStop>& stop : GetRefList(root)) stop->SMILAnimationPrepare();
}

void TSVGGradient::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  // Drop also reports the change to the document, so kept chains of other gradients that pass
  // through this one are made again. It does nothing while the attributes are first being built.
  if (aAttr && aAttr->GetLocalName() == "href") FGradient.Drop();
}

void TSVGGradient::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGElement::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FGradient.Drop();
}

// aAxes must have a letter for every entry of aDims; its length is not checked. Results keep the
// order of aDims, which is how the callers index them.
std::vector<double> TSVGGradient::ResolveCoordinates(ISVGRoot* aRoot, const std::vector<TSVGDimension>& aDims,
                                                     const char* aAxes) {
  const bool boxUnits = GetRefGradientUnits(aRoot) == ouObjectBoundingBox;
  // Font-relative lengths take the gradient's own font size, not that of
  // the shape it paints; percentages stay those of the shape's viewport.
  TSVGRenderStateScope state(aRoot, {rspCVP, rspCSA});
  ApplySavedStyle(aRoot);
  // With a 1 by 1 viewport an x of 50% resolves to 0.5, the same as a plain 0.5. Box-unit results
  // are thus fractions of the box, which matches the units SetUpBrush gives the brush.
  if (boxUnits) aRoot->CVPSet(TSVGRect::Create(0, 0, 1, 1));
  std::vector<double> values;
  values.reserve(aDims.size());
  for (size_t i = 0; i < aDims.size(); ++i) {
    const TSVGDimension dim = boxUnits ? BoxUnitsDimension(aDims[i]) : aDims[i];
    switch (aAxes[i]) {
      case 'x': values.push_back(aRoot->CalcDimAsX(dim)); break;
      case 'y': values.push_back(aRoot->CalcDimAsY(dim)); break;
      default: values.push_back(aRoot->CalcDimAsLength(dim)); break;
    }
  }
  return values;
}

bool TSVGGradient::SetUpBrush(ISVGRoot* aRoot, ISVGGradientBrush* aBrush, const TSVGRect& aBounds) {
  aBrush->SetBounds(aBounds);
  const TSVGObjectUnits units = GetRefGradientUnits(aRoot);
  const TSVGTransformList transform = GetRefGradientTransform(aRoot);
  TSVGMatrix matrix;
  {
    // The gradient's own style is current here so that font-relative lengths in the transform use
    // its font size, as its coordinates do. The scope closes before the stops are read.
    TSVGRenderStateScope state(aRoot, {rspCSA});
    ApplySavedStyle(aRoot);
    if (units == ouObjectBoundingBox) {
      // Relative lengths inside the transform resolve against the box.
      RefPtr<TSVGRefDimensions> ref = MakeRef<TSVGRefDimensions>(aBounds, aRoot->GetCSA()->GetFontSize());
      matrix = CalcMatrixFromTransformList(transform, ref.get());
    } else {
      // In user space the root itself is the reference, so relative lengths follow the current
      // viewport rather than the painted box.
      matrix = CalcMatrixFromTransformList(transform, dynamic_cast<ISVGRefDimensions*>(aRoot));
    }
  }
  // A transform that flattens the plane (scale(0), a zero matrix) maps no
  // point back into the gradient: it counts as invalid and is dropped, as
  // one that cannot be read is, rather than leaving the back end to paint
  // whatever its failed inversion gives.
  aBrush->SetTransform(matrix.Determinant() == 0 ? TSVGMatrix::CreateIdentity() : matrix);
  aBrush->SetUnits(units);
  aBrush->SetSpreadMethod(GetRefSpreadMethod(aRoot));
  {
    // The stops blend in the colour space of the gradient that paints,
    // not of the shape or of the gradient that lends them.
    TSVGRenderStateScope state(aRoot, {rspCSA});
    ApplyStyle(aRoot, state.SavedCSA());
    aBrush->SetColorInterpolation(aRoot->GetCSA()->GetColorInterpolation());
  }

  auto* points = dynamic_cast<TSVGGradientBrush*>(aBrush);
  const std::vector<TSVGGradientPoint>& stops = StopPoints(aRoot);
  // By now the brush already has its bounds, transform and units, so on False the caller must
  // discard it. A refused work charge below ends the same way, even though the gradient has stops.
  if (!points || stops.empty()) return false;
  // The stops are read again for every shape the gradient paints: they
  // count as elements drawn, so that many shapes under a gradient of many
  // stops cannot take unbounded time.
  if (!SVGChargeWork(aRoot, this, dkDrawnElements, static_cast<double>(stops.size()))) return false;
  // The points are copied, so the brush does not change when the cache is filled again.
  points->Points() = stops;
  return true;
}

RefPtr<ISVGBrush> TSVGGradient::CreateBrushFromLastPoint(ISVGRoot* aRoot) {
  const std::vector<TSVGGradientPoint>& stops = StopPoints(aRoot);
  // Null here gives a degenerate gradient without stops the same outcome as any other gradient
  // without stops. Last means last in document order, not the highest offset.
  if (stops.empty()) return nullptr;
  return MakeRef<TSVGSolidBrush>(SVGMakeColor(stops.back().Color, stops.back().Opacity));
}

// ---------------------------------------------------------------------------
// TSVGLinearGradient

void TSVGLinearGradient::AfterConstruction() {
  TSVGGradient::AfterConstruction();
  SetElementType(elLinearGradient);
}

// With no coordinates anywhere in the chain, the line runs from 0% to 100% in x at a y of 0%:
// straight from the left edge to the right.
TSVGDimension TSVGLinearGradient::GetRefX1(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "x1", TSVGDimension::Init(0, dimPerc));
}
TSVGDimension TSVGLinearGradient::GetRefY1(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "y1", TSVGDimension::Init(0, dimPerc));
}
TSVGDimension TSVGLinearGradient::GetRefX2(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "x2", TSVGDimension::Init(100, dimPerc));
}
TSVGDimension TSVGLinearGradient::GetRefY2(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "y2", TSVGDimension::Init(0, dimPerc));
}

TSVGAttrDataType TSVGLinearGradient::AttributeDataType(const std::string& aAttributeName) {
  // RefDimension finds only attributes of dimension type, so a coordinate typed otherwise would be
  // passed over and its default used.
  if (IsOneOf(aAttributeName, {"x1", "y1", "x2", "y2"})) return adtDimension;
  return TSVGGradient::AttributeDataType(aAttributeName);
}

RefPtr<ISVGBrush> TSVGLinearGradient::CreateBrush(ISVGRoot* aRoot, const TSVGRect& aBounds) {
  const std::vector<double> c =
      ResolveCoordinates(aRoot, {GetRefX1(aRoot), GetRefY1(aRoot), GetRefX2(aRoot), GetRefY2(aRoot)}, "xyxy");
  // Compared after resolving, so in box units 50% and 0.5 count as the same point. Both axes must
  // agree: a vertical line has equal x values and is still a gradient.
  if (c[0] == c[2] && c[1] == c[3]) return CreateBrushFromLastPoint(aRoot);
  RefPtr<TSVGLinGradBrush> brush = MakeRef<TSVGLinGradBrush>();
  if (!SetUpBrush(aRoot, brush.get(), aBounds)) return nullptr;
  brush->SetX1(c[0]);
  brush->SetY1(c[1]);
  brush->SetX2(c[2]);
  brush->SetY2(c[3]);
  return brush;
}

// ---------------------------------------------------------------------------
// TSVGRadialGradient

void TSVGRadialGradient::AfterConstruction() {
  TSVGGradient::AfterConstruction();
  SetElementType(elRadialGradient);
}

TSVGDimension TSVGRadialGradient::GetRefCX(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "cx", TSVGDimension::Init(50, dimPerc));
}
TSVGDimension TSVGRadialGradient::GetRefCY(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "cy", TSVGDimension::Init(50, dimPerc));
}
TSVGDimension TSVGRadialGradient::GetRefR(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "r", TSVGDimension::Init(50, dimPerc));
}
TSVGDimension TSVGRadialGradient::GetRefFocalX(ISVGRoot* aRoot) {
  // The whole chain is searched for fx before cx is considered. With cx of 20% here and fx of 70%
  // on a lender, the focal x is 70%, not 20%.
  return RefDimension(aRoot, "fx", GetRefCX(aRoot));
}
TSVGDimension TSVGRadialGradient::GetRefFocalY(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "fy", GetRefCY(aRoot));
}

TSVGAttrDataType TSVGRadialGradient::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"cx", "cy", "r", "fx", "fy"})) return adtDimension;
  return TSVGGradient::AttributeDataType(aAttributeName);
}

RefPtr<ISVGBrush> TSVGRadialGradient::CreateBrush(ISVGRoot* aRoot, const TSVGRect& aBounds) {
  // The letters pair with cx, cy, r, fx and fy in turn, and c is read below by the same positions.
  // Adding or moving a coordinate means changing the list, the letters and the indices together.
  const std::vector<double> c = ResolveCoordinates(
      aRoot, {GetRefCX(aRoot), GetRefCY(aRoot), GetRefR(aRoot), GetRefFocalX(aRoot), GetRefFocalY(aRoot)},
      "xylxy");
  // Tested before SetUpBrush, so this path makes no gradient brush and charges no work for the
  // stops.
  if (c[2] == 0) return CreateBrushFromLastPoint(aRoot);
  RefPtr<TSVGRadGradBrush> brush = MakeRef<TSVGRadGradBrush>();
  if (!SetUpBrush(aRoot, brush.get(), aBounds)) return nullptr;
  brush->SetCx(c[0]);
  brush->SetCy(c[1]);
  brush->SetR(c[2]);
  brush->SetFx(c[3]);
  brush->SetFy(c[4]);
  return brush;
}

}  // namespace vekt
