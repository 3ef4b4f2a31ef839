#include "Common/PaintServers/Gradients.h"

#include <algorithm>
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
  const TSVGPaint stopColor = aCSA->GetStopColor();
  if (!stopColor.HRef.IsEmpty() || stopColor.Paint.Kind == pkNone) return SVGColorOpaqueBlack;
  return stopColor.Paint.Kind == pkCurrentColor ? aCSA->GetColor() : stopColor.Paint.Color;
}

// In bounding-box units a plain number above 5 in magnitude is read as a
// percentage (100 means the whole box); smaller numbers are fractions.
TSVGDimension BoxUnitsDimension(const TSVGDimension& aDim) {
  if (std::fabs(aDim.DimValue) > 5 && aDim.DimType != dimPerc) return TSVGDimension::Init(aDim.DimValue, dimPerc);
  return aDim;
}

// The stop a child node is; null for any other node. Elements of ours
// answer by their kind, without a cast across the stop's interfaces.
ISVGGradientStop* StopOf(TXMLNode* aNode) {
  if (TSVGElement* element = SVGElementOf(aNode))
    return element->GetElementType() == elStop ? static_cast<TSVGGradientStop*>(element) : nullptr;
  return ElementAs<ISVGGradientStop>(aNode);
}

bool IsStop(TXMLNode* aNode) { return StopOf(aNode) != nullptr; }

// How much smaller than the end circle a focal circle of the same size is
// drawn when its centre is elsewhere (see CreateBrush).
constexpr double kStripNarrowing = 1e-3;
// The shortest period, as a part of the larger circle, for which a
// repeating gradient with a focal circle is drawn with it.
constexpr double kMinPeriod = 1.0 / 256;

// One period of a repeating gradient with a focal circle, as the stops of
// a brush that repeats: the stops made to span [0, 1] (the padding before
// the first and after the last made explicit), followed by their mirror
// image when the gradient reflects, reversed when the period runs inwards,
// and turned so that the period starts aPhase into the brush's [0, 1].
std::vector<TSVGGradientPoint> FocalPeriodStops(const std::vector<TSVGGradientPoint>& aStops, bool aReflect,
                                                bool aInwards, double aPhase, TSVGColorSpace aColorSpace) {
  std::vector<TSVGGradientPoint> span;
  double running = 0;
  for (TSVGGradientPoint point : aStops) {
    running = std::max(running, point.Offset);
    point.Offset = running;
    span.push_back(point);
  }
  if (span.front().Offset > 0) span.insert(span.begin(), span.front()), span.front().Offset = 0;
  if (span.back().Offset < 1) span.push_back(span.back()), span.back().Offset = 1;
  if (aReflect) {
    const size_t n = span.size();
    for (size_t i = n; i-- > 0;) {
      span.push_back(span[i]);
      span.back().Offset = 1 - span[i].Offset / 2;
    }
    for (size_t i = 0; i < n; ++i) span[i].Offset /= 2;
  }
  if (aInwards) {
    std::reverse(span.begin(), span.end());
    for (TSVGGradientPoint& point : span) point.Offset = 1 - point.Offset;
  }
  for (TSVGGradientPoint& point : span) point.CorrOffset = point.Offset;
  if (aPhase <= 0) return span;
  // The brush's 0 falls at 1 - aPhase of the period: the stops from there
  // on come first, then the period starts again at aPhase.
  const double cut = 1 - aPhase;
  TSVGLinGradBrush interpolation;
  interpolation.Points() = span;
  const TAlphaColor color = interpolation.InterpolateColor(cut, aColorSpace);
  const TSVGGradientPoint edge =
      TSVGGradientPoint::Init(color | 0xFF000000u, static_cast<double>(color >> 24) / 255, 0);
  std::vector<TSVGGradientPoint> turned{edge};
  for (const TSVGGradientPoint& point : span) {
    if (point.Offset >= cut) turned.push_back(point), turned.back().Offset -= cut;
  }
  for (const TSVGGradientPoint& point : span) {
    if (point.Offset <= cut) turned.push_back(point), turned.back().Offset += aPhase;
  }
  turned.push_back(edge);
  turned.back().Offset = 1;
  for (TSVGGradientPoint& point : turned) point.CorrOffset = point.Offset;
  return turned;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGGradientStop

void TSVGGradientStop::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elStop);
}

double TSVGGradientStop::GetOffset() {
  const TSVGDimension offset = DimensionAttribute("offset", SVGDimZero());
  const double value = offset.DimType == dimPerc ? offset.DimValue / 100 : offset.DimValue;
  if (!(value > 0)) return 0;
  return value > 1 ? 1 : value;
}

void TSVGGradientStop::SetOffset(double aValue) { SetAttribute("offset", ConvertNumber(aValue)); }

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

bool TSVGGradient::AcceptsLink(ISVGElement* aElement) { return dynamic_cast<TSVGGradient*>(aElement) != nullptr; }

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
  RefPtr<ISVGAttribute> attr = RefAttribute(aRoot, aName, adtDimension);
  if (!attr) return aDefault;
  const TSVGDimension value = attr->GetAsDimension();
  // A keyword such as inherit leaves the dimension undefined: not set.
  return value.IsUndefined() ? aDefault : value;
}

bool TSVGGradient::StopPointsCurrent(ISVGRoot* aRoot) {
  if (!FStopPoints || FStopPoints->ChainStamp != FGradient.GetChainStamp()) return false;
  for (const TStopRead& read : FStopPoints->Stops) {
    if (!read.Element) return false;
    const std::shared_ptr<TSVGStyleAttributeRec>& style = read.Element->SavedStyleRecord(aRoot);
    if (!style || style.owner_before(read.Style) || read.Style.owner_before(style)) return false;
  }
  return true;
}

const std::vector<TSVGGradientPoint>& TSVGGradient::StopPoints(ISVGRoot* aRoot) {
  // Made current first: its stamp tells whether it was made again.
  const std::vector<TSVGElement*>& chain = FGradient.Chain(aRoot);
  if (StopPointsCurrent(aRoot)) return FStopPoints->Points;
  if (!FStopPoints) FStopPoints = std::make_unique<TStopPoints>();
  TStopPoints& cache = *FStopPoints;
  cache.ChainStamp = FGradient.GetChainStamp();
  cache.Stops.clear();
  cache.Points.clear();
  TXMLNodeList* children = ChainContent(chain, IsStop);
  for (int i = 0; i < children->GetCount(); ++i) {
    TXMLNode* node = children->NodeAt(i);
    ISVGGradientStop* stop = StopOf(node);
    if (!stop) continue;
    TSVGRenderStateScope state(aRoot, {rspCSA});
    stop->ApplyStyle(aRoot, state.SavedCSA());
    RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
    cache.Points.push_back(
        TSVGGradientPoint::Init(CurrentStopColor(csa.get()), csa->GetStopOpacity(), stop->GetOffset(), 0));
    TSVGElement* ours = SVGElementOf(node);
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
  for (const RefPtr<ISVGGradientStop>& stop : GetRefList(root)) stop->SMILAnimationPrepare();
}

void TSVGGradient::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FGradient.Drop();
}

void TSVGGradient::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGElement::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FGradient.Drop();
}

std::vector<double> TSVGGradient::ResolveCoordinates(ISVGRoot* aRoot, const std::vector<TSVGDimension>& aDims,
                                                     const char* aAxes) {
  const bool boxUnits = GetRefGradientUnits(aRoot) == ouObjectBoundingBox;
  // Font-relative lengths take the gradient's own font size, not that of
  // the shape it paints; percentages stay those of the shape's viewport.
  TSVGRenderStateScope state(aRoot, {rspCVP, rspCSA});
  ApplySavedStyle(aRoot);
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
    TSVGRenderStateScope state(aRoot, {rspCSA});
    ApplySavedStyle(aRoot);
    if (units == ouObjectBoundingBox) {
      // Relative lengths inside the transform resolve against the box.
      RefPtr<TSVGRefDimensions> ref = MakeRef<TSVGRefDimensions>(aBounds, aRoot->GetCSA()->GetFontSize());
      matrix = CalcMatrixFromTransformList(transform, ref.get());
    } else {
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
  if (!points || stops.empty()) return false;
  // The stops are read again for every shape the gradient paints: they
  // count as elements drawn, so that many shapes under a gradient of many
  // stops cannot take unbounded time.
  if (!SVGChargeWork(aRoot, this, dkDrawnElements, static_cast<double>(stops.size()))) return false;
  points->Points() = stops;
  return true;
}

RefPtr<ISVGBrush> TSVGGradient::CreateBrushFromLastPoint(ISVGRoot* aRoot) {
  const std::vector<TSVGGradientPoint>& stops = StopPoints(aRoot);
  if (stops.empty()) return nullptr;
  return MakeRef<TSVGSolidBrush>(SVGMakeColor(stops.back().Color, stops.back().Opacity));
}

// ---------------------------------------------------------------------------
// TSVGLinearGradient

void TSVGLinearGradient::AfterConstruction() {
  TSVGGradient::AfterConstruction();
  SetElementType(elLinearGradient);
}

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
  if (IsOneOf(aAttributeName, {"x1", "y1", "x2", "y2"})) return adtDimension;
  return TSVGGradient::AttributeDataType(aAttributeName);
}

RefPtr<ISVGBrush> TSVGLinearGradient::CreateBrush(ISVGRoot* aRoot, const TSVGRect& aBounds) {
  const std::vector<double> c =
      ResolveCoordinates(aRoot, {GetRefX1(aRoot), GetRefY1(aRoot), GetRefX2(aRoot), GetRefY2(aRoot)}, "xyxy");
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
  return RefDimension(aRoot, "fx", GetRefCX(aRoot));
}
TSVGDimension TSVGRadialGradient::GetRefFocalY(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "fy", GetRefCY(aRoot));
}

TSVGDimension TSVGRadialGradient::GetRefFocalR(ISVGRoot* aRoot) {
  return RefDimension(aRoot, "fr", TSVGDimension::Init(0, dimPerc));
}

TSVGAttrDataType TSVGRadialGradient::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"cx", "cy", "r", "fx", "fy", "fr"})) return adtDimension;
  return TSVGGradient::AttributeDataType(aAttributeName);
}

RefPtr<ISVGBrush> TSVGRadialGradient::CreateBrush(ISVGRoot* aRoot, const TSVGRect& aBounds) {
  const std::vector<double> c = ResolveCoordinates(aRoot,
                                                   {GetRefCX(aRoot), GetRefCY(aRoot), GetRefR(aRoot),
                                                    GetRefFocalX(aRoot), GetRefFocalY(aRoot), GetRefFocalR(aRoot)},
                                                   "xylxyl");
  if (c[2] == 0) return CreateBrushFromLastPoint(aRoot);
  RefPtr<TSVGRadGradBrush> brush = MakeRef<TSVGRadGradBrush>();
  if (!SetUpBrush(aRoot, brush.get(), aBounds)) return nullptr;
  const TSVGPoint centre{c[0], c[1]}, focus{c[3], c[4]};
  TSVGPoint outer = centre, origin = focus;
  double radius = c[2];
  // A focal circle (a negative radius counts as none) is drawn by the
  // gradient the brushes know, one from a focal point to a circle: both
  // sweep the same circles, the stops moved to where the focal circle's
  // gradient puts them. Circle t of the focal gradient has its centre at
  // focus + t (centre - focus) and the radius fr + t (r - fr); the brush's
  // circle s has its centre at origin + s (outer - origin) and the radius
  // s R. The two agree for s = a + b t with a = fr / R and b = (r - fr) / R.
  // A padded gradient takes R the larger of r and fr, so that s runs over
  // [0, 1] where t does; one that repeats takes R = |r - fr| (twice that
  // when it reflects), so that it repeats in s as often as in t.
  const double r = c[2];
  double fr = c[5];
  // Circles of one size moving from the focus to the centre sweep a strip:
  // the brushes draw a cone, so a slightly smaller focal circle, whose apex
  // lies far off, stands in for it.
  const TSVGSpreadMethod spread = brush->GetSpreadMethod();
  if (spread == smPad && fr == r && (focus.X != centre.X || focus.Y != centre.Y)) fr = r * (1 - kStripNarrowing);
  // One that repeats is drawn so while the brush's point lies a few
  // hundred periods away at most: farther, the back ends cannot tell one
  // period from the next, and the focal circle is left out.
  if (fr > 0 && std::isfinite(fr) && (spread == smPad || std::fabs(r - fr) >= kMinPeriod * std::max(r, fr))) {
    const double big = spread == smPad ? std::max(r, fr) : std::fabs(r - fr) * (spread == smReflect ? 2 : 1);
    const double a = fr / big, b = (r - fr) / big;
    std::vector<TSVGGradientPoint>& points = brush->Points();
    if (spread == smPad) {
      double running = 0;
      for (TSVGGradientPoint& point : points) {
        running = std::max(running, point.Offset);
        point.Offset = a + running * b;
        point.CorrOffset = point.Offset;
      }
      // A focal circle larger than the end circle runs the stops inwards.
      if (b < 0) std::reverse(points.begin(), points.end());
    } else {
      points = FocalPeriodStops(points, spread == smReflect, b < 0, a - std::floor(a), brush->GetColorInterpolation());
      brush->SetSpreadMethod(smRepeat);
    }
    if (b == 0) {
      // Circles of one size: inside, the first stop; outside, the last.
      origin = centre;
    } else {
      // The brush's point s = 0 and circle s = 1 on the focal gradient.
      const double t0 = -a / b, t1 = (1 - a) / b;
      origin = {focus.X + t0 * (centre.X - focus.X), focus.Y + t0 * (centre.Y - focus.Y)};
      outer = {focus.X + t1 * (centre.X - focus.X), focus.Y + t1 * (centre.Y - focus.Y)};
      radius = big;
    }
  }
  brush->SetCx(outer.X);
  brush->SetCy(outer.Y);
  brush->SetR(radius);
  brush->SetFx(origin.X);
  brush->SetFy(origin.Y);
  return brush;
}

}  // namespace vekt
