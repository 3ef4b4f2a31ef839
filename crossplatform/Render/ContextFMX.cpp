/*
 * Carries out the engine's drawing calls on a toolkit canvas. ApplyFill and ApplyStroke turn
 * brushes, pen and fill rule into canvas state and store the opacity in FOpacity; the shape and
 * path calls that follow rely on both. FMatrix is this context's own record of the matrix, sent to
 * the canvas again when a scene begins or a state is restored. Paths pass through CanvasPath
 * first, and lists of several are joined into one. The bitmap context draws the same way and
 * leaves mapping, copying and drawing of its pixels to a TSVGBitmapFMX.
 */
#include "crossplatform/Render/ContextFMX.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Core/ImageSniff.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Render/PixelMath.h"
#include "crossplatform/Render/FmxConvert.h"
#include "crossplatform/Render/PathDataFMX.h"
#include "platform/fmx/BitmapCodec.h"

namespace vekt {

namespace fmxg = platform::fmx;

namespace {

// A side of 0 counts as 1 when a point is put in terms of a box: a line's
// box keeps its gradient along the other side.
double Side(double aSide) { return aSide == 0 || !std::isfinite(aSide) ? 1.0 : aSide; }

bool IsGradient(TSVGBrushType aType) {
  return aType == btGradient || aType == btLinearGradient || aType == btRadialGradient;
}

// The stop goes before the first point whose offset is greater (aAfterEqual)
// or greater or equal.
void InsertStop(std::vector<fmxg::TGradientPoint>& aPoints, fmxg::TGradientPoint aPoint, bool aAfterEqual) {
  // The list stays sorted by offset. With A at 0.2 and B at 0.5, a new stop at 0.5 goes behind B
  // when aAfterEqual is set and between A and B when it is not. If no point qualifies, the stop is
  // appended.
  auto at = std::find_if(aPoints.begin(), aPoints.end(), [&](const fmxg::TGradientPoint& p) {
    return aAfterEqual ? p.Offset > aPoint.Offset : p.Offset >= aPoint.Offset;
  });
  aPoints.insert(at, aPoint);
}

}  // namespace

TSVGContextCanvasFMX::TSVGContextCanvasFMX(fmxg::TCanvas* aCanvas, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : FCanvas(aCanvas), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {}

TSVGContextCanvasFMX::~TSVGContextCanvasFMX() { FCanvas = nullptr; }

void TSVGContextCanvasFMX::SetCanvas(fmxg::TCanvas* aCanvas) {
  // The saved states came from the old canvas and must not be restored into the new one. FMatrix
  // is kept and reaches the new canvas with the next BeginScene or SetMatrix.
  FStateStack.clear();
  FCanvas = aCanvas;
}

int TSVGContextCanvasFMX::GetWidth() { return FCanvas ? FCanvas->Width() : 0; }
int TSVGContextCanvasFMX::GetHeight() { return FCanvas ? FCanvas->Height() : 0; }
int TSVGContextCanvasFMX::GetBeginSceneCount() { return FCanvas ? FCanvas->BeginSceneCount() : 0; }
TSVGPoint TSVGContextCanvasFMX::GetAbsoluteScale() { return ScaleFromTransform(FMatrix); }

bool TSVGContextCanvasFMX::BeginScene() {
  if (!FCanvas) return false;
  const bool result = FCanvas->BeginScene();
  // Sent again here so that a matrix set earlier, even before a change of canvas, holds in the new
  // scene.
  FCanvas->SetMatrix(ToFmx(FMatrix));
  return result;
}

bool TSVGContextCanvasFMX::EndScene() {
  if (!FCanvas) return false;
  FCanvas->EndScene();
  return true;
}

void TSVGContextCanvasFMX::Clear(TAlphaColor aColor) {
  if (FCanvas) FCanvas->Clear(aColor);
}

void TSVGContextCanvasFMX::SetMatrix(const TSVGMatrix& aValue) {
  FMatrix = aValue;
  if (FCanvas) FCanvas->SetMatrix(ToFmx(FMatrix));
}

void TSVGContextCanvasFMX::MultiplyMatrix(const TSVGMatrix& aMatrix) {
  // The left factor acts on points first, so aMatrix works inside the current matrix: a move by 10
  // under a scaling by 2 shifts the drawing by 20.
  SetMatrix(TSVGMatrix::Multiply(aMatrix, FMatrix));
}

std::unique_ptr<TSVGCanvasSaveStateFMX> TSVGContextCanvasFMX::SaveCanvasState() {
  auto state = std::make_unique<TSVGCanvasSaveStateFMX>();
  state->FMatrix = FMatrix;
  if (FCanvas) state->FCanvasState = FCanvas->SaveState();
  return state;
}

// Takes the state over, so each one is restored once. Null is ignored.
void TSVGContextCanvasFMX::RestoreCanvasState(std::unique_ptr<TSVGCanvasSaveStateFMX> aState) {
  if (!aState) return;
  FMatrix = aState->FMatrix;
  if (FCanvas) {
    FCanvas->RestoreState(aState->FCanvasState);
    // Set after RestoreState, so that the canvas and FMatrix agree whatever matrix the canvas
    // brought back.
    FCanvas->SetMatrix(ToFmx(FMatrix));
  }
}

void TSVGContextCanvasFMX::PushClipRect(const TSVGRect& aRect) {
  // Saved before the clip is narrowed, so that PopClipRect can bring the wider clip back. The
  // state includes the matrix: a matrix set between push and pop is undone by the pop as well.
  FStateStack.push_back(SaveCanvasState());
  IntersectClipRect(aRect);
}

void TSVGContextCanvasFMX::PopClipRect() {
  // A pop without a matching push is ignored.
  if (FStateStack.empty()) return;
  std::unique_ptr<TSVGCanvasSaveStateFMX> state = std::move(FStateStack.back());
  FStateStack.pop_back();
  RestoreCanvasState(std::move(state));
}

TSVGRect TSVGContextCanvasFMX::GetClipBounds() {
  fmxg::TRectF bounds;
  // An undefined rectangle tells the caller that there is no canvas or that the canvas reports no
  // clip.
  if (!FCanvas || !FCanvas->ClipBounds(bounds)) return TSVGRect::CreateUndefined();
  return TSVGRect::Create(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
}

void TSVGContextCanvasFMX::IntersectClipRect(const TSVGRect& aRect) {
  if (FCanvas) FCanvas->IntersectClipRect(ToFmx(aRect));
}

// Translates the stops, spread and geometry of a gradient for the canvas, which wants linear ends
// as fractions of the brush's bounds and a radial circle as a transform of that box. AssignBrush
// calls it with two stops or more and, for a radial brush, a radius above 0; the divisions by the
// radius below count on that.
void TSVGContextCanvasFMX::AssignGradient(fmxg::TGradient& aGradient, ISVGGradientBrush* aBrush, double aBrushOpacity) {
  const TSVGRect r = aBrush->GetBounds();
  const double w = Side(r.GetWidth()), h = Side(r.GetHeight());
  aBrush->PreparePoints();
  aGradient.Points.clear();
  // The cast also recognises a radial brush that reports the general gradient type.
  const bool radial = aBrush->GetBrushType() == btRadialGradient || dynamic_cast<ISVGRadGradBrush*>(aBrush);
  aGradient.Style = radial ? fmxg::TGradientStyle::Radial : fmxg::TGradientStyle::Linear;
  for (const TSVGGradientPoint& p : aBrush->GetPoints()) {
    // Offsets are held within 0 to 1. A radial stop at 0.25 is then stored at 0.75. The opacities
    // multiply: a brush at 0.5 and a stop at 0.5 give 0.25.
    const double offset = std::clamp(p.CorrOffset, 0.0, 1.0);
    const fmxg::TGradientPoint point{SVGMakeColor(p.Color, aBrushOpacity * p.Opacity),
                                     static_cast<float>(radial ? 1 - offset : offset)};
    // Equal offsets keep the document's order along the gradient; radial
    // offsets run from the edge inwards, so there that is the reverse.
    InsertStop(aGradient.Points, point, !radial);
  }
  const TSVGSpreadMethod spread = aBrush->GetSpreadMethod();
  aGradient.Spread = spread == smReflect  ? fmxg::TGradientSpread::Reflect
                     : spread == smRepeat ? fmxg::TGradientSpread::Repeat
                                          : fmxg::TGradientSpread::Pad;
  // The centre of the circle. It remains when the focus worked out below is not finite.
  aGradient.RadialFocus = {0.5f, 0.5f};
  const TSVGMatrix transform = aBrush->GetTransform();
  const bool boundingBox = aBrush->GetUnits() == ouObjectBoundingBox;
  if (!radial) {
    auto* linear = dynamic_cast<ISVGLinGradBrush*>(aBrush);
    if (!linear) return;
    // The gradient's units into user space: its transform, then the box.
    TSVGMatrix toUser = transform;
    if (boundingBox)
      toUser = TSVGMatrix::Multiply(
          transform, TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(w, h), TSVGMatrix::CreateTranslation(r.Left, r.Top)));
    const TSVGPoint g1{linear->GetX1(), linear->GetY1()}, g2{linear->GetX2(), linear->GetY2()};
    const TSVGPoint p1 = TSVGMatrix::Multiply(g1, toUser);
    TSVGPoint p2 = TSVGMatrix::Multiply(g2, toUser);
    // The canvas runs the colours along the line from p1 to p2 with lines of
    // equal colour across it. A transform that shears turns those lines
    // against the mapped vector: the end is moved onto the normal of the
    // mapped lines, as far along it as the mapped end lies.
    const TSVGPoint d{g2.X - g1.X, g2.Y - g1.Y};
    // The direction of equal colour, which is d turned by a quarter, mapped without the
    // translation because it is a direction and not a point. For a gradient from (0,0) to (1,1) on
    // a box 200 wide and 100 high at the origin it is (-200, 100).
    const TSVGPoint across{-d.Y * toUser.m11 + d.X * toUser.m21, -d.Y * toUser.m12 + d.X * toUser.m22};
    const TSVGPoint normal{-across.Y, across.X};
    const double normalLength2 = normal.X * normal.X + normal.Y * normal.Y;
    // Projects the mapped end onto the normal. In the example the normal is (-100, -200) and the
    // mapped end (200, 100), so along is -40000 / 50000 = -0.8 and the end moves to (80, 160). The
    // box corners (200, 0) and (0, 100) then both lie halfway, as they do in the unit square.
    const double along = ((p2.X - p1.X) * normal.X + (p2.Y - p1.Y) * normal.Y) / normalLength2;
    // Ends that coincide or a transform that flattens the plane make the division above yield
    // infinity or NaN; p2 then stays where the transform put it.
    if (normalLength2 > 0 && std::isfinite(along)) p2 = {p1.X + normal.X * along, p1.Y + normal.Y * along};
    // User space becomes fractions of the bounds: with a left edge at 10 and a width of 200, an x
    // of 90 gives 0.4.
    aGradient.StartPosition = ToFmx(TSVGPoint{(p1.X - r.Left) / w, (p1.Y - r.Top) / h});
    aGradient.StopPosition = ToFmx(TSVGPoint{(p2.X - r.Left) / w, (p2.Y - r.Top) / h});
    return;
  }
  auto* rad = dynamic_cast<ISVGRadGradBrush*>(aBrush);
  if (!rad) return;
  // The unit circle's box (0, 0, w, h) placed on the gradient's circle, in
  // the brush's units and then through its transform (and, in bounding-box
  // units, onto the box).
  const double cx = rad->GetCx(), cy = rad->GetCy(), radius = rad->GetR();
  // The focus in fractions of the circle's box, kept where it is when it
  // lies outside the circle, as the Direct2D context keeps it.
  const TSVGPoint focus{0.5 + (rad->GetFx() - cx) / (2 * radius), 0.5 + (rad->GetFy() - cy) / (2 * radius)};
  // With a centre at 50, a radius of 40 and a focus at 70, the fraction is 0.5 + 20 / 80 = 0.75.
  if (std::isfinite(focus.X) && std::isfinite(focus.Y)) aGradient.RadialFocus = ToFmx(focus);
  TSVGMatrix m;
  if (boundingBox) {
    // In bounding-box units, a width of 200 and a radius of 0.5 give a scale of 0.005, so the box
    // shrinks to a width of 1 and starts at cx - 0.5. The gradient's transform has to act at this
    // size, before the next two steps stretch the result onto the bounds and move it there.
    m = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(2 * radius / w, 2 * radius / h),
                             TSVGMatrix::CreateTranslation(cx - radius, cy - radius));
    m = TSVGMatrix::Multiply(m, transform);
    m = TSVGMatrix::Multiply(m, TSVGMatrix::CreateScaling(r.GetWidth(), r.GetHeight()));
    m = TSVGMatrix::Multiply(m, TSVGMatrix::CreateTranslation(r.Left, r.Top));
  } else {
    // Here the circle is in user units already: a width of 200 and a radius of 50 give a scale of
    // 0.5 and a box 100 wide. The transform is the last step, as there are no bounds to stretch
    // onto.
    m = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(2 * radius / w, 2 * radius / h),
                             TSVGMatrix::CreateTranslation(cx - radius, cy - radius));
    m = TSVGMatrix::Multiply(m, transform);
  }
  // m as scaling, shear, rotation and translation, which hold any affine
  // matrix: the first row gives the scale along x and the angle, the second
  // the scale along y and the shear.
  fmxg::TRotatedTransform& t = aGradient.RadialTransform;
  // The angle is the direction in which the matrix sends the x axis; the length of that first row
  // becomes the x scale below.
  const double angle = std::atan2(m.m12, m.m11);
  const double cosine = std::cos(angle), sine = std::sin(angle);
  // Turns the second row back by the angle and takes its y part as the scale. For rows (0, 2) and
  // (-3, 0) the angle is 90 degrees, the x scale 2, the y scale 3 and the shear 0. The x scale is
  // a length and cannot be negative, so a mirroring shows up as a negative y scale.
  const double scaleY = -m.m21 * sine + m.m22 * cosine;
  // A matrix that flattens y has no shear to recover, and the test avoids dividing by zero.
  const double shear = scaleY != 0 ? (m.m21 * cosine + m.m22 * sine) / scaleY : 0;
  // The translation is where the box's top left corner (0, 0) ends up.
  t.Position = {static_cast<float>(m.m31), static_cast<float>(m.m32)};
  t.Scale = {static_cast<float>(std::hypot(m.m11, m.m12)), static_cast<float>(scaleY)};
  t.Skew = {static_cast<float>(shear), 0};
  t.RotationAngle = static_cast<float>(angle * 180 / std::numbers::pi);
}

void TSVGContextCanvasFMX::AssignBrush(fmxg::TBrush& aTarget, double aBrushOpacity, ISVGBrush* aBrush) {
  // Starting from None makes the early returns paint nothing, be it for a null brush or for one
  // whose interface does not match its type.
  aTarget.Kind = fmxg::TBrushKind::None;
  if (!aBrush) return;
  const TSVGBrushType type = aBrush->GetBrushType();
  // A brush of type btUnknown is identified by its interfaces, in the order solid, bitmap,
  // gradient. One that offers none of them leaves the target at None.
  if (type == btSolid || type == btUnknown) {
    if (auto* solid = dynamic_cast<ISVGSolidBrush*>(aBrush)) {
      aTarget.Kind = fmxg::TBrushKind::Solid;
      aTarget.Color = SVGMakeColor(solid->GetColor(), aBrushOpacity);
      return;
    }
  }
  // The canvas has no bitmap brush: refused instead of painting nothing.
  if (type == btBitmap || (type == btUnknown && dynamic_cast<ISVGBitmapBrush*>(aBrush)))
    throw ESvgRcException("Bitmap brushes are not supported by this render context.");
  if (!IsGradient(type) && type != btUnknown) return;
  auto* gradient = dynamic_cast<ISVGGradientBrush*>(aBrush);
  if (!gradient) return;
  const std::vector<TSVGGradientPoint>& points = gradient->GetPoints();
  auto* radial = dynamic_cast<ISVGRadGradBrush*>(aBrush);
  aTarget.Kind = fmxg::TBrushKind::Solid;
  // A gradient without stops becomes a solid of colour 0, which is fully transparent. In the next
  // case the radius test is written as a negation so that a NaN radius also ends in the solid
  // colour and never reaches AssignGradient.
  if (points.empty()) {
    aTarget.Color = 0;
  } else if (points.size() == 1 || (radial && !(radial->GetR() > 0))) {
    // One stop, or a radial gradient of no size: the last stop's colour.
    aTarget.Color = SVGMakeColor(points.back().Color, points.back().Opacity * aBrushOpacity);
  } else {
    aTarget.Kind = fmxg::TBrushKind::Gradient;
    AssignGradient(aTarget.Gradient, gradient, aBrushOpacity);
  }
}

// The two opacities take different ways: aFillOpacity is worked into the brush colours here, while
// aOpacity waits in FOpacity and goes to the canvas with each shape. ApplyStroke writes the same
// field, so the later of the two calls decides it.
void TSVGContextCanvasFMX::ApplyFill(ISVGBrush* aFill, double aFillOpacity, double aOpacity, TSVGFillRule aFillRule) {
  FOpacity = aOpacity;
  if (!FCanvas) return;
  AssignBrush(FCanvas->Fill(), aFillOpacity, aFill);
  FCanvas->SetFillRule(aFillRule == frEvenOdd ? fmxg::TFillRule::EvenOdd : fmxg::TFillRule::NonZero);
}

void TSVGContextCanvasFMX::ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity,
                                       double aOpacity, TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin,
                                       double aStrokeMiterLimit, const TSVGDimArray& aDashArray,
                                       double aDashOffset) {
  FOpacity = aOpacity;
  if (!FCanvas) return;
  // The pen belongs to the canvas and keeps its values between calls, so each property is set
  // anew.
  fmxg::TStrokeBrush& s = FCanvas->Stroke();
  AssignBrush(s, aStrokeOpacity, aStroke);
  s.Cap = aStrokeCap == scRound ? fmxg::TStrokeCap::Round
          : aStrokeCap == scSquare ? fmxg::TStrokeCap::Square
                                   : fmxg::TStrokeCap::Flat;
  s.Join = aStrokeJoin == sjRound   ? fmxg::TStrokeJoin::Round
           : aStrokeJoin == sjBevel ? fmxg::TStrokeJoin::Bevel
                                    : fmxg::TStrokeJoin::Miter;
  s.Thickness = static_cast<float>(aStrokeThickness);
  s.MiterLimit = static_cast<float>(aStrokeMiterLimit);
  // Back to solid before the early return below, or a dash pattern from an earlier stroke would
  // stay in force.
  s.Dash = fmxg::TStrokeDash::Solid;
  // The thickness divides the dash lengths below, so zero and non-finite widths stop here.
  if (aDashArray.empty() || aStrokeThickness == 0 || !std::isfinite(aStrokeThickness)) return;
  // Entries in multiples of the width; an odd list is written twice. The
  // canvas strokes solid for a list with a negative entry or no length.
  const size_t n = aDashArray.size();
  std::vector<float> dashes;
  dashes.reserve(n % 2 ? 2 * n : n);
  // Writing an odd list twice lets dashes and gaps swap roles in the second round. For 6, 3, 2 at
  // a width of 2 the result is 3, 1.5, 1, 3, 1.5, 1.
  for (size_t k = 0; k < (n % 2 ? 2 * n : n); ++k)
    dashes.push_back(static_cast<float>(aDashArray[k % n].Convert() / aStrokeThickness));
  // The offset is measured in the same unit as the dashes: 4 at a width of 2 becomes 2.
  s.SetCustomDash(std::move(dashes), static_cast<float>(aDashOffset / aStrokeThickness));
}

void TSVGContextCanvasFMX::DrawRect(const TSVGRect& aRect) {
  // The zero radii ask for square corners.
  if (FCanvas) FCanvas->DrawRect(ToFmx(aRect), 0, 0, static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::DrawRect(const TSVGRect& aRect, double aXRadius, double aYRadius) {
  if (FCanvas)
    FCanvas->DrawRect(ToFmx(aRect), static_cast<float>(aXRadius), static_cast<float>(aYRadius),
                      static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::FillRect(const TSVGRect& aRect) {
  if (FCanvas) FCanvas->FillRect(ToFmx(aRect), 0, 0, static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::FillRect(const TSVGRect& aRect, double aXRadius, double aYRadius) {
  if (FCanvas)
    FCanvas->FillRect(ToFmx(aRect), static_cast<float>(aXRadius), static_cast<float>(aYRadius),
                      static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::DrawCircle(double aCX, double aCY, double aR) { DrawEllipse(aCX, aCY, aR, aR); }
void TSVGContextCanvasFMX::FillCircle(double aCX, double aCY, double aR) { FillEllipse(aCX, aCY, aR, aR); }

// The canvas takes an ellipse by its box: a centre of 50 and a radius of 20 span 30 to 70. Circles
// come through here as well, with two equal radii.
void TSVGContextCanvasFMX::DrawEllipse(double aCX, double aCY, double aRX, double aRY) {
  if (FCanvas)
    FCanvas->DrawEllipse(ToFmx(TSVGRect{aCX - aRX, aCY - aRY, aCX + aRX, aCY + aRY}), static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::FillEllipse(double aCX, double aCY, double aRX, double aRY) {
  if (FCanvas)
    FCanvas->FillEllipse(ToFmx(TSVGRect{aCX - aRX, aCY - aRY, aCX + aRX, aCY + aRY}), static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::DrawLine(double aX1, double aY1, double aX2, double aY2) {
  if (FCanvas) FCanvas->DrawLine(ToFmx(TSVGPoint{aX1, aY1}), ToFmx(TSVGPoint{aX2, aY2}), static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::DrawPath(ISVGPathData* aPathData) {
  if (!FCanvas) return;
  // A path for which CanvasPath gives nothing is skipped.
  if (RefPtr<ISVGPathDataFMX> path = CanvasPath(aPathData))
    FCanvas->DrawPath(path->GetData(), static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::FillPath(ISVGPathData* aPathData) {
  if (!FCanvas) return;
  if (RefPtr<ISVGPathDataFMX> path = CanvasPath(aPathData))
    FCanvas->FillPath(path->GetData(), static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::DrawPath(ISVGPathDataList* aPathDataList) {
  if (!FCanvas || !aPathDataList) return;
  // A single item has nothing to be joined with, so it is drawn directly and its points are not
  // copied into another path.
  if (aPathDataList->GetCount() == 1) return DrawPath(aPathDataList->GetItem(0).get());
  fmxg::TPathData all;
  if (JoinCanvasPaths(aPathDataList, all)) FCanvas->DrawPath(all, static_cast<float>(FOpacity));
}

void TSVGContextCanvasFMX::FillPath(ISVGPathDataList* aPathDataList) {
  if (!FCanvas || !aPathDataList) return;
  if (aPathDataList->GetCount() == 1) return FillPath(aPathDataList->GetItem(0).get());
  fmxg::TPathData all;
  if (JoinCanvasPaths(aPathDataList, all)) FCanvas->FillPath(all, static_cast<float>(FOpacity));
}

namespace {

// Its address tells the canvas's copies of other back ends' paths apart.
constexpr char kCanvasPathKind = 0;

}  // namespace

RefPtr<ISVGPathDataFMX> TSVGContextCanvasFMX::CanvasPath(ISVGPathData* aPathData) {
  return SVGPathInForm<ISVGPathDataFMX>(aPathData, &kCanvasPathKind, [](ISVGPathData* aSource) {
    // Builds the canvas form of a path from its figures, for use when the path is not in that form
    // already.
    auto copy = MakeRef<TSVGPathDataFMX>();
    copy->AddPathData(aSource);
    // RefPtr counts references in the object itself, so this second pointer shares ownership with
    // copy.
    return RefPtr<ISVGPathDataFMX>(copy.get());
  });
}

// The items (a path's subpaths, or a text's glyphs) are drawn as one path,
// as the other contexts draw them: the fill rule sees every subpath (an
// inner ring is a hole under even-odd) and a translucent paint is no darker
// where two items overlap.
bool TSVGContextCanvasFMX::JoinCanvasPaths(ISVGPathDataList* aPathDataList, fmxg::TPathData& aAll) {
  for (int i = 0; i < aPathDataList->GetCount(); ++i) {
    RefPtr<ISVGPathDataFMX> path = CanvasPath(aPathDataList->GetItem(i).get());
    if (!path) continue;
    const fmxg::TPathData& data = path->GetData();
    for (size_t k = 0; k < data.Count(); ++k) {
      const fmxg::TPathPoint& p = data.Points(k);
      switch (p.Kind) {
        case fmxg::TPathPointKind::MoveTo:
          aAll.MoveTo(p.Point);
          break;
        case fmxg::TPathPointKind::LineTo:
          aAll.LineTo(p.Point);
          break;
        case fmxg::TPathPointKind::CurveTo:
          // A curve is stored as three points, two controls and the end. One cut short at the end
          // of the data is left out, so the reads below stay within it.
          if (k + 2 >= data.Count()) break;
          aAll.CurveTo(p.Point, data.Points(k + 1).Point, data.Points(k + 2).Point);
          // The loop's own step adds the third: a curve at points 1 to 3 continues at point 4.
          k += 2;
          break;
        case fmxg::TPathPointKind::Close:
          aAll.ClosePath();
          break;
      }
    }
  }
  // False when no item added anything, and the callers then leave the canvas alone.
  return !aAll.IsEmpty();
}

// Uses the opacity it is given and not FOpacity, which belongs to the shapes drawn with fill and
// stroke.
void TSVGContextCanvasFMX::DrawBitmap(fmxg::TBitmap& aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                                      double aOpacity) {
  if (!FCanvas) return;
  // Asked for when the image keeps its size: 20 by 20 onto 20 by 20 qualifies under an identity
  // matrix, onto 40 by 40 it does not.
  const bool highSpeed = aSrceRect.GetWidth() == aDestRect.GetWidth() &&
                         aSrceRect.GetHeight() == aDestRect.GetHeight() && FMatrix.m11 == 1 && FMatrix.m22 == 1;
  FCanvas->DrawBitmap(aBitmap, ToFmx(aSrceRect), ToFmx(aDestRect), static_cast<float>(aOpacity), highSpeed);
}

RefPtr<ISVGBitmap> TSVGContextCanvasFMX::CreateBitmap(int aWidth, int aHeight) {
  // The new bitmap takes this context's tags, so drawing it back here needs no converted copy.
  return CreateBitmap(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextCanvasFMX::CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                      bool aPremultiplied) {
  // The size is checked before memory for the pixels is requested.
  SVGCheckBitmapSize(aWidth, aHeight);
  return RefPtr<ISVGBitmap>(
      new TSVGBitmapFMX(std::make_unique<fmxg::TBitmap>(aWidth, aHeight), aColorSpace, aPremultiplied));
}

RefPtr<ISVGBitmap> TSVGContextCanvasFMX::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize,
                                                      void* aBuffer) {
  return CreateBitmap(aWidth, aHeight, aStride, aBufferSize, aBuffer, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextCanvasFMX::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize,
                                                      void* aBuffer, TSVGColorSpace aColorSpace,
                                                      bool aPremultiplied) {
  // Checked before the copy loop, which reads aHeight rows of the caller's buffer and relies on
  // them being there. The pixels are copied, so the new bitmap does not depend on the buffer
  // afterwards.
  SVGCheckBitmapBuffer(aWidth, aHeight, aStride, aBufferSize, aBuffer);
  auto bitmap = std::make_unique<fmxg::TBitmap>(aWidth, aHeight);
  fmxg::TBitmapData data;
  if (bitmap->Map(fmxg::TMapAccess::Write, data)) {
    const size_t pitch = static_cast<size_t>(std::abs(aStride));
    const auto* bytes = static_cast<const uint8_t*>(aBuffer);
    // Bottom-up rows (a negative stride) start at the last row of memory.
    for (int y = 0; y < aHeight; ++y) {
      // With a stride of -16 and 3 rows, row 0 of the bitmap comes from row 2 of the buffer, at
      // byte 32.
      const size_t row = aStride < 0 ? static_cast<size_t>(aHeight - 1 - y) : static_cast<size_t>(y);
      // Copies the pixels at 4 bytes each and not the whole pitch, because the two sides may pad
      // their rows differently: 3 pixels are 12 bytes, whatever the strides.
      std::memcpy(data.Data + static_cast<size_t>(y) * data.Pitch, bytes + row * pitch, static_cast<size_t>(aWidth) * 4);
    }
    bitmap->Unmap(data);
  }
  return RefPtr<ISVGBitmap>(new TSVGBitmapFMX(std::move(bitmap), aColorSpace, aPremultiplied));
}

namespace {

// Decodes a raster image from the stream's start into a new bitmap, with
// the colour space its file declares; the pixels are premultiplied.
std::unique_ptr<fmxg::TBitmap> LoadRaster(TStream& aStream, TSVGMimeType aMimeType, TSVGColorSpace& aColorSpace) {
  aStream.Seek(0, platform::rtl::TSeekOrigin::soBeginning);
  bool premultiplied = false;
  // The flag read from the file is not passed on, because the decoded pixels are premultiplied
  // whatever the file says.
  GetColorSpaceAndPremultipliedFromImage(aStream, aMimeType, aColorSpace, premultiplied);
  fmxg::TBitmapSurface surface;
  try {
    fmxg::TBitmapCodecManager::LoadRasterFromStream(aStream, surface, 0);
  } catch (const platform::rtl::Exception& e) {
    throw ESvgRcException(e.Message());
  }
  // The size is known only after decoding, so the check sits here, ahead of the bitmap that
  // receives the pixels.
  SVGCheckBitmapSize(surface.Width(), surface.Height());
  auto bitmap = std::make_unique<fmxg::TBitmap>();
  bitmap->Assign(surface);
  return bitmap;
}

}  // namespace

RefPtr<ISVGBitmap> TSVGContextCanvasFMX::CreateBitmap(TStream& aStream, TSVGMimeType aMimeType) {
  TSVGColorSpace colorSpace = csSRGB;
  std::unique_ptr<fmxg::TBitmap> bitmap = LoadRaster(aStream, aMimeType, colorSpace);
  // The tag true matches the premultiplied pixels LoadRaster delivers; colorSpace has been filled
  // in by that call.
  return RefPtr<ISVGBitmap>(new TSVGBitmapFMX(std::move(bitmap), colorSpace, true));
}

RefPtr<ISVGRenderContext> TSVGContextCanvasFMX::CreateRenderContext(int aWidth, int aHeight) {
  return CreateRenderContext(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGRenderContext> TSVGContextCanvasFMX::CreateRenderContext(int aWidth, int aHeight,
                                                                    TSVGColorSpace aColorSpace, bool aPremultiplied) {
  SVGCheckBitmapSize(aWidth, aHeight);
  // The new context draws into a bitmap of its own and shares nothing with this canvas.
  return RefPtr<ISVGRenderContext>(new TSVGContextBitmapFMX(aWidth, aHeight, aColorSpace, aPremultiplied));
}

RefPtr<ISVGRenderContext> TSVGContextCanvasFMX::CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) {
  // No stream gives no context, so callers have to test the result.
  if (!aStream) return nullptr;
  TSVGColorSpace colorSpace = csSRGB;
  std::unique_ptr<fmxg::TBitmap> bitmap = LoadRaster(*aStream, aMimeType, colorSpace);
  return RefPtr<ISVGRenderContext>(
      new TSVGContextBitmapFMX(MakeRef<TSVGBitmapFMX>(std::move(bitmap), colorSpace, true)));
}

// This constructor and the next wrap their bitmap and hand it to the last one. A bitmap passed in
// by pointer stays the caller's and must outlive the context.
TSVGContextBitmapFMX::TSVGContextBitmapFMX(fmxg::TBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : TSVGContextBitmapFMX(MakeRef<TSVGBitmapFMX>(aBitmap, aColorSpace, aPremultiplied)) {}

TSVGContextBitmapFMX::TSVGContextBitmapFMX(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : TSVGContextBitmapFMX(
          MakeRef<TSVGBitmapFMX>(std::make_unique<fmxg::TBitmap>(aWidth, aHeight), aColorSpace, aPremultiplied)) {}

// The base is initialised before the members, so the canvas and tags are read from aBitmap before
// it is moved into FBitmap. The canvas is the bitmap's own, and FBitmap holds on to the wrapper
// for as long as the context lives.
TSVGContextBitmapFMX::TSVGContextBitmapFMX(RefPtr<TSVGBitmapFMX> aBitmap)
    : TSVGContextCanvasFMX(aBitmap->GetFMXBitmap() ? &aBitmap->GetFMXBitmap()->Canvas() : nullptr,
                           aBitmap->GetColorSpace(), aBitmap->GetPremultiplied()),
      FBitmap(std::move(aBitmap)) {}

// Refused with an exception, so that a caller does not take a missing copy for a finished one. The
// bitmap context overrides this and Draw, as it has pixels to work on.
void TSVGContextCanvasFMX::CopyFrom(ISVGBitmap*, const TSVGPoint&, const TSVGRect&) {
  throw ESvgRcException("Copying pixels into a canvas is not supported by this render context.");
}

void TSVGContextCanvasFMX::Draw(ISVGRenderContext*, const TSVGRect&, const TSVGRect&, double) {
  throw ESvgRcException("Drawing a canvas into another context is not supported by this render context.");
}

void TSVGContextBitmapFMX::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  FBitmap->CopyFrom(aSrce, aDestPoint, aSrceRect);
}

void TSVGContextBitmapFMX::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                                double aOpacity) {
  // The bitmap draws nothing while it is mapped, so a map of this context has to be closed first.
  FBitmap->Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
}

// The bitmap keeps the record of the open mapping, so a second map fails here just as it does on
// the bitmap itself.
bool TSVGContextBitmapFMX::DoMap(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  return FBitmap->Map(Data, aAccess);
}

void TSVGContextBitmapFMX::DoUnmap(std::unique_ptr<TSVGMapData>& Data) { FBitmap->Unmap(Data); }

}  // namespace vekt
