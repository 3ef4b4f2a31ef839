/*
 * Turns the attributes of rect, circle and ellipse elements into resolved lengths, and from these
 * answers bounding-box requests and hit tests and paints the shape. Boxes and hit tests work on
 * local values, while PaintContent stores the geometry in members, which the drawing callbacks
 * then read, so it has to run before them. Painting first asks the culling helpers whether the
 * shape shows at all, then hands the root one callback for the fill and one for the stroke. Stroke
 * width comes from the root's current style, so the root must be set up for the element being
 * asked about. SVGBindShapeClasses ties the tag names to the classes.
 */
#include "Common/Elements/Shapes.h"

#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/StringUtils.h"
#include "Common/Elements/Culling.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

namespace {

// Half, because a stroke is centred on the outline: a width of 4 reaches 2 to each side. Whether
// the stroke is painted is not looked at here; the boxes go through BoxStrokeHalfWidth for that,
// while the hit tests call this directly.
double StrokeHalfWidth(ISVGRoot* aRoot) {
  return aRoot->CalcDimAsLength(aRoot->GetCSA()->GetStrokeWidth()) / 2;
}

// What a bounding box adds for the stroke: nothing unless the stroke is
// asked for and painted.
double BoxStrokeHalfWidth(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  if (!aBoundsInclusion.Contains(biStroke) || !aRoot->GetCSA()->GetStroke().IsPainted()) return 0;
  return StrokeHalfWidth(aRoot);
}

// The shapes here test only biFill and biStroke; the other two flags make no difference to their
// boxes.
TSVGBoundsInclusionSet AllBounds() { return {biFill, biStroke, biMarkers, biClipped}; }

// Asked only when painting: a hidden shape still has its box and still answers hit tests.
bool IsVisible(ISVGRoot* aRoot) {
  const TSVGVisibility visibility = aRoot->GetCSA()->GetVisibility();
  return visibility != vbHidden && visibility != vbCollapse;
}

// Detects a negative width or height after resolving. The comparison is strict, so a rectangle of
// zero size is not inverted and still gets a box.
bool IsInverted(const TSVGRect& aRect) { return aRect.Left > aRect.Right || aRect.Top > aRect.Bottom; }

// ((x - cx) / rx)^2 + ((y - cy) / ry)^2: at most 1 inside the ellipse.
double EllipseValue(const TSVGPoint& aPt, double aCX, double aCY, double aRX, double aRY) {
  // Callers must rule out zero radii first, as both are divisors. With the centre at 0,0 and radii
  // 4 and 2, the point 2,1 gives 0.25 + 0.25 = 0.5, which is inside.
  const double dx = (aPt.X - aCX) / aRX;
  const double dy = (aPt.Y - aCY) / aRY;
  return dx * dx + dy * dy;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGRectangle

void TSVGRectangle::AfterConstruction() {
  TSVGShape::AfterConstruction();
  SetElementType(elRect);
}

TSVGDimension TSVGRectangle::GetHeight() { return DimensionAttribute("height", SVGDimZero()); }
// Undefined rather than zero, so that CalcRadii can tell a missing radius, which copies the other
// one, from an explicit 0, which stays 0.
TSVGDimension TSVGRectangle::GetRx() { return DimensionAttribute("rx", SVGDimUndefined()); }
TSVGDimension TSVGRectangle::GetRY() { return DimensionAttribute("ry", SVGDimUndefined()); }
TSVGDimension TSVGRectangle::GetWidth() { return DimensionAttribute("width", SVGDimZero()); }
TSVGDimension TSVGRectangle::GetX() { return DimensionAttribute("x", SVGDimZero()); }
TSVGDimension TSVGRectangle::GetY() { return DimensionAttribute("y", SVGDimZero()); }
// The setters write only the attribute text, which the getters read back. The bounds and radii
// kept from the last paint do not change until the next one.
void TSVGRectangle::SetHeight(const TSVGDimension& aValue) { SetAttribute("height", aValue.GetAsString()); }
void TSVGRectangle::SetRx(const TSVGDimension& aValue) { SetAttribute("rx", aValue.GetAsString()); }
void TSVGRectangle::SetRY(const TSVGDimension& aValue) { SetAttribute("ry", aValue.GetAsString()); }
void TSVGRectangle::SetWidth(const TSVGDimension& aValue) { SetAttribute("width", aValue.GetAsString()); }
void TSVGRectangle::SetX(const TSVGDimension& aValue) { SetAttribute("x", aValue.GetAsString()); }
void TSVGRectangle::SetY(const TSVGDimension& aValue) { SetAttribute("y", aValue.GetAsString()); }

// Looks at the numbers as written, before units are resolved, which is why the root is not needed.
// An animated zero size is kept because a later frame may give it an extent; PaintContent deals
// with the frames where it is 0.
bool TSVGRectangle::IsEmpty(ISVGRoot*) {
  const TSVGDimension width = GetWidth();
  const TSVGDimension height = GetHeight();
  if (width.DimValue < 0 || height.DimValue < 0) return true;
  return (width.IsZero() || height.IsZero()) && !GetIsAnimated();
}

TSVGAttrDataType TSVGRectangle::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"x", "y", "width", "height", "rx", "ry"})) return adtDimension;
  return TSVGShape::AttributeDataType(aAttributeName);
}

TSVGRect TSVGRectangle::CalcRect(ISVGRoot* aRoot) {
  // The result may be inverted when a size is negative, so the box, stroke and paint code test it
  // with IsInverted.
  return aRoot->CalcDimRect(GetX(), GetY(), GetWidth(), GetHeight());
}

TSVGRect TSVGRectangle::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  // biFill is the gate for the whole box: asking for biStroke alone still gives an undefined
  // rectangle.
  if (!aBoundsInclusion.Contains(biFill)) return TSVGRect::CreateUndefined();
  TSVGRect rect = CalcRect(aRoot);
  if (IsInverted(rect)) return TSVGRect::CreateUndefined();
  const double half = BoxStrokeHalfWidth(aRoot, aBoundsInclusion);
  // Grows every side: a rectangle from 10 to 30 with a painted stroke of width 4 spans 8 to 32.
  rect.Inflate(half, half);
  return rect;
}

TSVGRect TSVGRectangle::CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  const TSVGRect rect = CalcBBox(aRoot, aBoundsInclusion);
  // Undefined is passed on untouched, since a matrix could turn it into something callers no
  // longer recognise as undefined.
  if (RectIsUndefined(rect)) return rect;
  // The stroke was added before the matrix, so it scales with the shape: under a scale of 2, a
  // half width of 2 adds 4.
  return TransformRect(rect, aRoot->GetCTM());
}

TSVGRect TSVGRectangle::CalcSize(ISVGRoot* aRoot) { return CalcBBox(aRoot, AllBounds()); }
TSVGRect TSVGRectangle::CalcSizeCTM(ISVGRoot* aRoot) { return CalcBBoxCTM(aRoot, AllBounds()); }

bool TSVGRectangle::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  return CalcRect(aRoot).ContainsPoint(aPt);
}

bool TSVGRectangle::PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  const TSVGRect rect = CalcRect(aRoot);
  // Must come before the inflating, which could make a negative size look valid: a width of -2
  // grown by 3 on both sides would become 4.
  if (IsInverted(rect)) return false;
  const double half = StrokeHalfWidth(aRoot);
  TSVGRect outer = rect;
  TSVGRect inner = rect;
  outer.Inflate(half, half);
  inner.Inflate(-half, -half);
  // If the stroke is wider than the rectangle, the inner one is shrunk past zero and contains no
  // point, so everything within the outer one counts as stroke.
  return outer.ContainsPoint(aPt) && !inner.ContainsPoint(aPt);
}

// Needs FBoundsRect to be set already and not inverted, because the radii are limited by its
// sides.
void TSVGRectangle::CalcRadii(ISVGRoot* aRoot) {
  TSVGDimension rx = GetRx();
  TSVGDimension ry = GetRY();
  // Done before the auto rules below, so that a negative rx beside an ry of 5 takes the 5 as well.
  if (rx.DimValue < 0) rx = SVGDimUndefined();
  if (ry.DimValue < 0) ry = SVGDimUndefined();
  if (rx.IsUndefined() && ry.IsUndefined()) {
    FRadX = FRadY = 0;
  } else if (rx.IsUndefined()) {
    // The one given radius is resolved along its own axis and that same length serves both
    // directions.
    FRadX = FRadY = aRoot->CalcDimAsY(ry);
  } else if (ry.IsUndefined()) {
    FRadX = FRadY = aRoot->CalcDimAsX(rx);
  } else {
    FRadX = aRoot->CalcDimAsX(rx);
    FRadY = aRoot->CalcDimAsY(ry);
  }
  const double halfWidth = FBoundsRect.GetWidth() / 2;
  const double halfHeight = FBoundsRect.GetHeight() / 2;
  // Each radius is limited separately, after any copying. A 100 by 20 rectangle with only rx = 30
  // starts with 30 and 30 and ends with 30 and 10.
  if (FRadX > halfWidth) FRadX = halfWidth;
  if (FRadY > halfHeight) FRadY = halfHeight;
}

void TSVGRectangle::PaintContent(ISVGRoot* aRoot, bool aBuffered) {
  TSVGShape::PaintContent(aRoot, aBuffered);
  if (!IsVisible(aRoot)) return;
  // Kept in the member because CalcRadii and the callbacks' paint set-up use it. A hidden shape
  // returns earlier and keeps the bounds of its last visible paint.
  FBoundsRect = CalcRect(aRoot);
  if (IsInverted(FBoundsRect)) return;
  // A rectangle without width or height is not drawn. IsEmpty cannot say so
  // for an animated one, whose size changes from frame to frame; without
  // this its stroke would show as a line while an animation holds it at 0.
  if (aRoot->CalcDimAsX(GetWidth()) == 0 || aRoot->CalcDimAsY(GetHeight()) == 0) return;
  CalcRadii(aRoot);
  // Far past the picture only the part that shows is drawn (paint servers
  // still see the whole rectangle); with round corners through the part of
  // its outline that shows.
  TSVGRect drawn = FBoundsRect;
  if (FRadX != 0 || FRadY != 0) {
    RefPtr<ISVGPathDataList> fill, stroke;
    // True means nothing is left to paint. Otherwise the two paths are set only if the outline was
    // cut down; with no paths, the whole round rectangle is drawn by the calls at the end.
    if (RoundRectLeftOut(aRoot, this, FBoundsRect, FRadX, FRadY, fill, stroke)) return;
    if (fill) {
      // The callbacks hold their own references to the path data, so it lives as long as they do.
      // The fill comes before the stroke so that the stroke lies on top.
      aRoot->PaintServerFill(this, FBoundsRect, [fill](ISVGRenderContext* aRC) { aRC->FillPath(fill.get()); });
      aRoot->PaintServerStroke(this, FBoundsRect, [stroke](ISVGRenderContext* aRC) { aRC->DrawPath(stroke.get()); });
      return;
    }
  } else if (RectLeftOut(aRoot, this, drawn)) {
    return;
  }
  // The radii are read from the members when the callback runs; for a square-cornered rectangle
  // both are 0.
  aRoot->PaintServerFill(this, FBoundsRect,
                         [this, drawn](ISVGRenderContext* aRC) { aRC->FillRect(drawn, FRadX, FRadY); });
  aRoot->PaintServerStroke(this, FBoundsRect,
                           [this, drawn](ISVGRenderContext* aRC) { aRC->DrawRect(drawn, FRadX, FRadY); });
}

// ---------------------------------------------------------------------------
// TSVGCircle

void TSVGCircle::AfterConstruction() {
  TSVGShape::AfterConstruction();
  SetElementType(elCircle);
}

TSVGDimension TSVGCircle::GetCX() { return DimensionAttribute("cx", SVGDimZero()); }
TSVGDimension TSVGCircle::GetCY() { return DimensionAttribute("cy", SVGDimZero()); }
TSVGDimension TSVGCircle::GetR() { return DimensionAttribute("r", SVGDimZero()); }
void TSVGCircle::SetCX(const TSVGDimension& aValue) { SetAttribute("cx", aValue.GetAsString()); }
void TSVGCircle::SetCY(const TSVGDimension& aValue) { SetAttribute("cy", aValue.GetAsString()); }
void TSVGCircle::SetR(const TSVGDimension& aValue) { SetAttribute("r", aValue.GetAsString()); }

bool TSVGCircle::IsEmpty(ISVGRoot*) {
  const TSVGDimension r = GetR();
  if (r.DimValue < 0) return true;
  return r.IsZero() && !GetIsAnimated();
}

TSVGAttrDataType TSVGCircle::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"cx", "cy", "r"})) return adtDimension;
  return TSVGShape::AttributeDataType(aAttributeName);
}

// Writes to the caller's variables, so boxes and hit tests leave the painted geometry alone; only
// PaintContent passes the members. The radius belongs to neither axis and is resolved as a plain
// length, like the stroke width.
void TSVGCircle::Resolve(ISVGRoot* aRoot, double& aCX, double& aCY, double& aR) {
  aCX = aRoot->CalcDimAsX(GetCX());
  aCY = aRoot->CalcDimAsY(GetCY());
  aR = aRoot->CalcDimAsLength(GetR());
}

TSVGRect TSVGCircle::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  if (!aBoundsInclusion.Contains(biFill)) return TSVGRect::CreateUndefined();
  double cx, cy, r;
  Resolve(aRoot, cx, cy, r);
  // Tested before the stroke is added, which could otherwise turn a radius of -1 into a positive
  // one.
  if (r < 0) return TSVGRect::CreateUndefined();
  const double radius = r + BoxStrokeHalfWidth(aRoot, aBoundsInclusion);
  return GetAxisAlignBoundingBoxEllipse(cx, cy, radius, radius, TSVGMatrix::CreateIdentity());
}

TSVGRect TSVGCircle::CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  if (!aBoundsInclusion.Contains(biFill)) return TSVGRect::CreateUndefined();
  double cx, cy, r;
  Resolve(aRoot, cx, cy, r);
  if (r < 0) return TSVGRect::CreateUndefined();
  const double radius = r + BoxStrokeHalfWidth(aRoot, aBoundsInclusion);
  // Works on the curve itself instead of transforming the box from CalcBBox. A circle of radius 10
  // turned by 45 degrees keeps a half width of 10, where the corners of its square would give
  // about 14.1.
  return GetAxisAlignBoundingBoxEllipse(cx, cy, radius, radius, aRoot->GetCTM());
}

TSVGRect TSVGCircle::CalcSize(ISVGRoot* aRoot) { return CalcBBox(aRoot, AllBounds()); }
TSVGRect TSVGCircle::CalcSizeCTM(ISVGRoot* aRoot) { return CalcBBoxCTM(aRoot, AllBounds()); }

bool TSVGCircle::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  double cx, cy, r;
  Resolve(aRoot, cx, cy, r);
  // The edge counts as inside. A negative radius never matches, because a distance is at least 0.
  return std::hypot(aPt.X - cx, aPt.Y - cy) <= r;
}

bool TSVGCircle::PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  double cx, cy, r;
  Resolve(aRoot, cx, cy, r);
  if (r < 0) return false;
  const double half = StrokeHalfWidth(aRoot);
  const double distance = std::hypot(aPt.X - cx, aPt.Y - cy);
  // A ring with both edges included: radius 5 and stroke width 4 match distances from 3 to 7. When
  // the stroke is wider than the diameter the lower limit is negative and the ring becomes a full
  // disc.
  return r - half <= distance && distance <= r + half;
}

namespace {

// Paints a circle or an ellipse within aBounds: not at all when it lies out
// of sight, through its part near the picture when it reaches far past it,
// else with the shape's own fill and stroke.
template <class TRound>
void PaintRound(ISVGRoot* aRoot, TRound* aShape, const TSVGRect& aBounds) {
  RefPtr<ISVGPathDataList> fill, stroke;
  // After a false result, a null fill means that the shape was not cut and can draw itself with
  // its own primitive.
  if (EllipseLeftOut(aRoot, aShape, aBounds, fill, stroke)) return;
  if (fill) {
    aRoot->PaintServerFill(aShape, aBounds, [fill](ISVGRenderContext* aRC) { aRC->FillPath(fill.get()); });
    aRoot->PaintServerStroke(aShape, aBounds, [stroke](ISVGRenderContext* aRC) { aRC->DrawPath(stroke.get()); });
    return;
  }
  // TRound has to offer PaintFill and PaintStroke. They read the shape's members, so the caller
  // must have resolved those first.
  aRoot->PaintServerFill(aShape, aBounds, [aShape](ISVGRenderContext* aRC) { aShape->PaintFill(aRC); });
  aRoot->PaintServerStroke(aShape, aBounds, [aShape](ISVGRenderContext* aRC) { aShape->PaintStroke(aRC); });
}

}  // namespace

void TSVGCircle::PaintContent(ISVGRoot* aRoot, bool aBuffered) {
  TSVGShape::PaintContent(aRoot, aBuffered);
  if (!IsVisible(aRoot)) return;
  // Stored in the members because PaintFill and PaintStroke receive only the render context.
  Resolve(aRoot, FCX, FCY, FRadius);
  if (FRadius < 0) return;
  // The bare geometry without the stroke: a centre of 50 and radius of 20 span 30 to 70. Paint
  // servers get this box for fill and stroke alike.
  FBoundsRect = TSVGRect::Create(FCX - FRadius, FCY - FRadius, FCX + FRadius, FCY + FRadius);
  PaintRound(aRoot, this, FBoundsRect);
}

void TSVGCircle::PaintFill(ISVGRenderContext* aRenderContext) { aRenderContext->FillCircle(FCX, FCY, FRadius); }

void TSVGCircle::PaintStroke(ISVGRenderContext* aRenderContext) { aRenderContext->DrawCircle(FCX, FCY, FRadius); }

// ---------------------------------------------------------------------------
// TSVGEllipse

void TSVGEllipse::AfterConstruction() {
  TSVGShape::AfterConstruction();
  SetElementType(elEllipse);
}

TSVGDimension TSVGEllipse::GetCX() { return DimensionAttribute("cx", SVGDimZero()); }
TSVGDimension TSVGEllipse::GetCY() { return DimensionAttribute("cy", SVGDimZero()); }
// Unlike in a rect, a missing radius is 0 and is not copied from the other one, so the ellipse is
// empty unless animated.
TSVGDimension TSVGEllipse::GetRx() { return DimensionAttribute("rx", SVGDimZero()); }
TSVGDimension TSVGEllipse::GetRY() { return DimensionAttribute("ry", SVGDimZero()); }
void TSVGEllipse::SetCX(const TSVGDimension& aValue) { SetAttribute("cx", aValue.GetAsString()); }
void TSVGEllipse::SetCY(const TSVGDimension& aValue) { SetAttribute("cy", aValue.GetAsString()); }
void TSVGEllipse::SetRx(const TSVGDimension& aValue) { SetAttribute("rx", aValue.GetAsString()); }
void TSVGEllipse::SetRY(const TSVGDimension& aValue) { SetAttribute("ry", aValue.GetAsString()); }

bool TSVGEllipse::IsEmpty(ISVGRoot*) {
  const TSVGDimension rx = GetRx();
  const TSVGDimension ry = GetRY();
  if (rx.DimValue < 0 || ry.DimValue < 0) return true;
  return (rx.IsZero() || ry.IsZero()) && !GetIsAnimated();
}

TSVGAttrDataType TSVGEllipse::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"cx", "cy", "rx", "ry"})) return adtDimension;
  return TSVGShape::AttributeDataType(aAttributeName);
}

// Each radius is resolved along its own axis, unlike the single radius of a circle.
void TSVGEllipse::Resolve(ISVGRoot* aRoot, double& aCX, double& aCY, double& aRX, double& aRY) {
  aCX = aRoot->CalcDimAsX(GetCX());
  aCY = aRoot->CalcDimAsY(GetCY());
  aRX = aRoot->CalcDimAsX(GetRx());
  aRY = aRoot->CalcDimAsY(GetRY());
}

TSVGRect TSVGEllipse::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  if (!aBoundsInclusion.Contains(biFill)) return TSVGRect::CreateUndefined();
  double cx, cy, rx, ry;
  Resolve(aRoot, cx, cy, rx, ry);
  // One negative radius is enough to have no box, and the test must precede adding the stroke,
  // which could hide the sign.
  if (rx < 0 || ry < 0) return TSVGRect::CreateUndefined();
  const double half = BoxStrokeHalfWidth(aRoot, aBoundsInclusion);
  // Half the stroke goes onto each radius: radii 10 and 5 with a stroke width of 4 give a box for
  // radii 12 and 7.
  return GetAxisAlignBoundingBoxEllipse(cx, cy, rx + half, ry + half, TSVGMatrix::CreateIdentity());
}

TSVGRect TSVGEllipse::CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  if (!aBoundsInclusion.Contains(biFill)) return TSVGRect::CreateUndefined();
  double cx, cy, rx, ry;
  Resolve(aRoot, cx, cy, rx, ry);
  if (rx < 0 || ry < 0) return TSVGRect::CreateUndefined();
  const double half = BoxStrokeHalfWidth(aRoot, aBoundsInclusion);
  return GetAxisAlignBoundingBoxEllipse(cx, cy, rx + half, ry + half, aRoot->GetCTM());
}

TSVGRect TSVGEllipse::CalcSize(ISVGRoot* aRoot) { return CalcBBox(aRoot, AllBounds()); }
TSVGRect TSVGEllipse::CalcSizeCTM(ISVGRoot* aRoot) { return CalcBBoxCTM(aRoot, AllBounds()); }

bool TSVGEllipse::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  double cx, cy, rx, ry;
  Resolve(aRoot, cx, cy, rx, ry);
  // EllipseValue would divide by zero for a flat ellipse, which has no area to hit anyway.
  if (rx == 0 || ry == 0) return false;
  return EllipseValue(aPt, cx, cy, rx, ry) <= 1;
}

bool TSVGEllipse::PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  double cx, cy, rx, ry;
  Resolve(aRoot, cx, cy, rx, ry);
  if (rx < 0 || ry < 0) return false;
  const double half = StrokeHalfWidth(aRoot);
  const double outerX = rx + half;
  const double outerY = ry + half;
  // Without a stroke width a zero radius stays zero here and could not be divided by.
  if (outerX <= 0 || outerY <= 0) return false;
  if (EllipseValue(aPt, cx, cy, outerX, outerY) > 1) return false;
  // The stroke reaches the centre along an axis where it is at least as
  // wide as the radius: there is no hole left.
  const double innerX = rx - half;
  const double innerY = ry - half;
  if (innerX <= 0 || innerY <= 0) return true;
  // Inside the outer ellipse, so it is stroke unless it lies in the hole. With radii 10 and 5 and
  // a half width of 2, the point 9 to the right of the centre gives 81/144 outside and 81/64
  // inside, a hit.
  return EllipseValue(aPt, cx, cy, innerX, innerY) > 1;
}

void TSVGEllipse::PaintContent(ISVGRoot* aRoot, bool aBuffered) {
  TSVGShape::PaintContent(aRoot, aBuffered);
  if (!IsVisible(aRoot)) return;
  // Fills the members that the two paint callbacks and the bounds below depend on.
  Resolve(aRoot, FCX, FCY, FRadX, FRadY);
  if (FRadX < 0 || FRadY < 0) return;
  FBoundsRect = TSVGRect::Create(FCX - FRadX, FCY - FRadY, FCX + FRadX, FCY + FRadY);
  PaintRound(aRoot, this, FBoundsRect);
}

void TSVGEllipse::PaintFill(ISVGRenderContext* aRenderContext) {
  aRenderContext->FillEllipse(FCX, FCY, FRadX, FRadY);
}

void TSVGEllipse::PaintStroke(ISVGRenderContext* aRenderContext) {
  aRenderContext->DrawEllipse(FCX, FCY, FRadX, FRadY);
}

// ---------------------------------------------------------------------------
// Registration

void SVGBindShapeClasses(std::vector<platform::xml::TNodeClassInfo>& aBindings) {
  using platform::xml::XMLNodeClassOf;
  // Changes existing entries in place and adds none, so a tag missing from the list stays unbound.
  for (platform::xml::TNodeClassInfo& binding : aBindings) {
    // A rect tag of another namespace keeps whatever class it has.
    if (binding.NamespaceURI != SSVGNamespaceURI) continue;
    // Names are compared exactly, including case; entries with other names are left as they are.
    if (binding.NodeName == "rect")
      binding.NodeClass = XMLNodeClassOf<TSVGRectangle>;
    else if (binding.NodeName == "circle")
      binding.NodeClass = XMLNodeClassOf<TSVGCircle>;
    else if (binding.NodeName == "ellipse")
      binding.NodeClass = XMLNodeClassOf<TSVGEllipse>;
  }
}

}  // namespace vekt
