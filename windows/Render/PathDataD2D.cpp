/*
 * Builds SVG paths as Direct2D path geometries and answers bounds, lengths, points and iteration
 * from them. BeginFigure opens a sink, MoveTo, LineTo, CurveTo and ClosePath write to it, and the
 * outermost EndFigure closes it; until then the geometry in FData cannot be read. As a written
 * geometry cannot be reopened, AddPathData, ApplyMatrix and a later BeginFigure write a new one,
 * replay the old figures into it and replace FData. Bounds and the untransformed length are
 * measured on request and kept until the recalculation flags ask for them again.
 */
#include "windows/Render/PathDataD2D.h"

#include "Common/Core/GeomUtility.h"
#include "Common/Render/PathDataUtil.h"
#include "Common/Render/PathString.h"
#include "windows/Render/ContextD2D.h"

namespace vekt {

namespace {

// Used when figures are read back as lines and cubics, for copies and iterators. Equal to
// Direct2D's default flattening tolerance.
constexpr float kFlatteningTolerance = 0.25f;
// Lengths and points at a length are measured on a flattening this close to
// the curve: a chord falls short of its arc by about the square of its
// distance from it over its length, which at the drawing tolerance loses
// tenths of a unit on a small circle.
constexpr float kLengthTolerance = 0.01f;
// The fill rule is the context's (GetFillData); geometries are written in
// the non-zero rule, SVG's default, so that most fills use them as they are.
constexpr d2d::D2D1_FILL_MODE kPathFillMode = d2d::D2D1_FILL_MODE_WINDING;

// Direct2D geometry is single precision, so coordinates keep about seven significant digits from
// here on.
d2d::D2D1_POINT_2F ToD2D(const TSVGPoint& p) { return {static_cast<float>(p.X), static_cast<float>(p.Y)}; }

// Replays iterator points into an open sink: a move ends a figure still
// open, a curve takes three points, a close ends the figure as closed.
class TSinkWriter {
 public:
  // The sink is borrowed: the caller keeps it alive and closes it after the last Walk.
  explicit TSinkWriter(d2d::ID2D1GeometrySink* aSink) : FSink(aSink) {}
  // A figure left open at the end of the data stays open, so several sources can be walked one
  // after the other. The caller has to finish with EndOpen, because a sink closed inside a figure
  // fails.
  void Walk(ISVGPathDataIterator* aIterator, const TSVGMatrix* aMatrix) {
    if (!aIterator) return;
    aIterator->Rewind();
    TSVGPathPoint p;
    // Maps control points as well as end points. An affine map of a cubic's four points gives
    // exactly the mapped cubic, so nothing has to be flattened.
    auto next = [&](TSVGPathPoint& aPoint) {
      if (!aIterator->NextPoint(aPoint)) return false;
      if (aMatrix) aPoint.Point = TransformPoint(aPoint.Point, *aMatrix);
      return true;
    };
    while (next(p)) {
      switch (p.Kind) {
        case ppMoveTo:
          EndOpen();
          FSink->BeginFigure(ToD2D(p.Point), d2d::D2D1_FIGURE_BEGIN_FILLED);
          FOpen = true;
          break;
        case ppLineTo:
          // Dropped when no figure is open: a sink accepts segments only between BeginFigure and
          // EndFigure.
          if (FOpen) FSink->AddLine(ToD2D(p.Point));
          break;
        case ppCurveTo: {
          TSVGPathPoint c2, e;
          // p holds the first control point; the second one and the end point are the next two
          // entries. Data that stops inside a curve loses that curve, and the figure ends with the
          // segments before it.
          if (!next(c2) || !next(e)) return EndOpen();
          if (FOpen) FSink->AddBezier({ToD2D(p.Point), ToD2D(c2.Point), ToD2D(e.Point)});
          break;
        }
        case ppClose:
          if (FOpen) FSink->EndFigure(d2d::D2D1_FIGURE_END_CLOSED);
          FOpen = false;
          break;
        default:
          break;
      }
    }
  }
  void EndOpen() {
    if (FOpen) FSink->EndFigure(d2d::D2D1_FIGURE_END_OPEN);
    FOpen = false;
  }

 private:
  d2d::ID2D1GeometrySink* FSink;
  bool FOpen = false;
};

// Compares exactly, so a matrix that differs by a rounding error counts as a transform and its
// length is measured anew.
bool IsIdentity(const TSVGMatrix& m) {
  return m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.m31 == 0 && m.m32 == 0;
}

TSVGRect BoundsOf(d2d::ID2D1Geometry* aGeometry, const d2d::D2D_MATRIX_3X2_F* aMatrix) {
  d2d::D2D1_RECT_F r;
  // Direct2D reports an empty geometry as a rectangle with left greater than right. The negated
  // test catches that and NaN too, while a vertical line, with right equal to left, keeps its
  // bounds.
  if (!aGeometry || d2d::FAILED(aGeometry->GetBounds(aMatrix, r)) || !(r.right >= r.left))
    return TSVGRect::CreateUndefined();
  return TSVGRect::Create(r.left, r.top, r.right, r.bottom);
}

}  // namespace

// During construction the call stays in this class, so the empty Clear of
// TSVGPathDataTransformedD2D does not take part and the base still starts with a geometry.
TSVGPathDataD2D::TSVGPathDataD2D() { TSVGPathDataD2D::Clear(); }

// Leaves a fresh geometry that was never opened, so the next BeginFigure can write into it without
// a copy.
void TSVGPathDataD2D::Clear() {
  RefPtr<d2d::ID2D1PathGeometry> geometry;
  CheckD2dResult(TSVGContextD2D::GetSharedFactory()->CreatePathGeometry(geometry), "CreatePathGeometry failed in Clear",
                 true);
  FData = geometry;
  FSink = nullptr;
  FFigureOpen = false;
  FClosed = true;
  FBounds = TSVGRect::CreateUndefined();
  FPathLength = 0;
  FState = 0;
  InvalidateCaches();
}

// The local reference may go at once, since FSink keeps the sink open.
void TSVGPathDataD2D::BeginFigure() {
  RefPtr<d2d::ID2D1GeometrySink> sink;
  BeginFigure(sink);
}

// Nested figure sequences share the open sink. A geometry that was already
// written is copied into a fresh one first, as platform geometries cannot
// be reopened: nothing written before is lost.
void TSVGPathDataD2D::BeginFigure(RefPtr<d2d::ID2D1GeometrySink>& aSink) {
  // Other kinds of geometry, such as a transformed one, have no sink to open. The throw comes
  // before the base or FState changes.
  auto* path = FData ? FData->AsPathGeometry() : nullptr;
  if (!path) throw ESvgRcD2dException("Begin figure not supported for this geometry.");
  TSVGPathData::BeginFigure();
  ++FState;
  if (FSink) {
    aSink = FSink;
    return;
  }
  // A geometry never opened takes the figures itself.
  if (d2d::SUCCEEDED(path->Open(FSink))) {
    // Has to precede the first figure: a sink takes no fill mode after that.
    FSink->SetFillMode(kPathFillMode);
    aSink = FSink;
    return;
  }
  RefPtr<d2d::ID2D1PathGeometry> fresh;
  CheckD2dResult(TSVGContextD2D::GetSharedFactory()->CreatePathGeometry(fresh), "CreatePathGeometry failed in BeginFigure",
                 true);
  CheckD2dResult(fresh->Open(FSink), "Open failed in BeginFigure", true);
  FSink->SetFillMode(kPathFillMode);
  uint32_t figures = 0;
  // A geometry that was opened and closed without figures has nothing to carry over.
  if (d2d::SUCCEEDED(path->GetFigureCount(figures)) && figures > 0) {
    auto copier = MakeRef<TSVGPathDataUtil>();
    TMapSimpleSink mapper(copier.get());
    path->Simplify(d2d::D2D1_GEOMETRY_SIMPLIFICATION_OPTION_CUBICS_AND_LINES, nullptr, kFlatteningTolerance, &mapper);
    TSinkWriter writer(FSink.get());
    writer.Walk(copier.get(), nullptr);
    // Leaves the sink between figures, which is what FFigureOpen says at this point; the next
    // MoveTo starts cleanly after the copied figures.
    writer.EndOpen();
  }
  // path points into the geometry FData holds, so FData is replaced only when the copy is
  // complete.
  FData = fresh;
  aSink = FSink;
}

void TSVGPathDataD2D::EndFigure() {
  TSVGPathData::EndFigure();
  // Two nested BeginFigure calls take FState to 2; the first EndFigure lowers it to 1 and leaves
  // the sink open, the second reaches 0 and closes it. A surplus call finds no sink and returns.
  if (FState > 0) --FState;
  if (FState > 0 || !FSink) return;
  // Close fails while a figure is open, so this comes first.
  EndOpenFigure();
  CheckD2dResult(FSink->Close(), "Close failed in EndFigure", false);
  FSink = nullptr;
  InvalidateCaches();
}

// Callers make sure that FSink is set.
void TSVGPathDataD2D::EndOpenFigure() {
  if (FFigureOpen) FSink->EndFigure(d2d::D2D1_FIGURE_END_OPEN);
  FFigureOpen = false;
}

// Without an open sink the call is ignored before the base sees it, so the recorded points do not
// run ahead of the geometry.
void TSVGPathDataD2D::MoveTo(const TSVGPoint& aP) {
  if (!FSink) return;
  TSVGPathData::MoveTo(aP);
  EndOpenFigure();
  FSink->BeginFigure(ToD2D(aP), d2d::D2D1_FIGURE_BEGIN_FILLED);
  FFigureOpen = true;
  FClosed = false;
}

// A segment after a closed figure continues from its start point, which the
// base class holds as the last point.
void TSVGPathDataD2D::LineTo(const TSVGPoint& aP) {
  if (!FSink) return;
  // After M 10 10 L 20 10 Z, a line to 30 30 opens a new figure at 10 10.
  if (!FFigureOpen) MoveTo(GetLastPoint());
  TSVGPathData::LineTo(aP);
  FSink->AddLine(ToD2D(aP));
}

void TSVGPathDataD2D::CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) {
  if (!FSink) return;
  // Comes before the base records the curve, because the last point is needed as it was before
  // this segment.
  if (!FFigureOpen) MoveTo(GetLastPoint());
  TSVGPathData::CurveTo(aCP1, aCP2, aP2);
  FSink->AddBezier(D2DBezierSegment(aCP1.X, aCP1.Y, aCP2.X, aCP2.Y, aP2.X, aP2.Y));
}

void TSVGPathDataD2D::ClosePath(bool aClosed) {
  if (!FSink) return;
  TSVGPathData::ClosePath(aClosed);
  if (!FFigureOpen) return;
  FSink->EndFigure(aClosed ? d2d::D2D1_FIGURE_END_CLOSED : d2d::D2D1_FIGURE_END_OPEN);
  FFigureOpen = false;
  // Tells of the latest figure: a close sets it and the next MoveTo clears it.
  if (aClosed) FClosed = true;
}

// A written geometry keeps its fill mode, so another rule needs a group around it. With FData in
// winding mode, a first even-odd fill makes the group, a winding fill returns FData itself, and
// the next even-odd fill finds the group again.
RefPtr<d2d::ID2D1Geometry> TSVGPathDataD2D::GetFillData(d2d::D2D1_FILL_MODE aFillMode) {
  if (!FData || FData->GetFillMode() == aFillMode) return FData;
  if (FFillGroup && FFillGroupSource == FData.get() && FFillGroup->GetFillMode() == aFillMode) return FFillGroup;
  d2d::ID2D1Geometry* members[] = {FData.get()};
  // Let go before the new call, so a failure leaves no group for the test above to match.
  FFillGroup = nullptr;
  if (!CheckD2dResult(TSVGContextD2D::GetSharedFactory()->CreateGeometryGroup(aFillMode, members, 1, FFillGroup),
                      "CreateGeometryGroup failed in DrawRenderContext", false))
    return nullptr;
  FFillGroupSource = FData.get();
  return FFillGroup;
}

// Figures count too: an open path of a move and two lines gives 2 segments + 1 figure = 3. The
// counts exist once the sink is closed; ParseSVGPathString relies on 0 to leave out empty
// subpaths.
uint32_t TSVGPathDataD2D::GetCount() {
  auto* path = FData ? FData->AsPathGeometry() : nullptr;
  if (!path) return 0;
  uint32_t segments = 0, figures = 0;
  if (d2d::FAILED(path->GetSegmentCount(segments)) || d2d::FAILED(path->GetFigureCount(figures))) return 0;
  return segments + figures;
}

TSVGRect TSVGPathDataD2D::GetBounds() {
  if (FRecalcBounds) {
    const d2d::D2D_MATRIX_3X2_F identity = D2DIdentityMatrix();
    // An undefined result is kept as well, so an empty path is not measured on each request.
    FBounds = BoundsOf(FData.get(), &identity);
    FRecalcBounds = false;
  }
  return FBounds;
}

// Measures the mapped geometry, not the mapped box. A circle of radius 10 turned by 45 degrees
// stays 20 wide, where its turned box would be about 28.3 wide.
TSVGRect TSVGPathDataD2D::GetBounds(const TSVGMatrix& aMatrix) {
  const d2d::D2D_MATRIX_3X2_F m = SVGMatrixToD2DMatrix(aMatrix);
  return BoundsOf(FData.get(), &m);
}

double TSVGPathDataD2D::GetPathLength() { return GetPathLength(TSVGMatrix::CreateIdentity()); }

// Only the untransformed length is cached: a length under one matrix says
// nothing about the length under another.
double TSVGPathDataD2D::GetPathLength(const TSVGMatrix& aMatrix) {
  const bool identity = IsIdentity(aMatrix);
  if (identity && !FRecalcPathLength) return FPathLength;
  const d2d::D2D_MATRIX_3X2_F m = SVGMatrixToD2DMatrix(aMatrix);
  float length = 0;
  // No geometry or a failed measurement gives length 0, which is also kept when the matrix is the
  // identity.
  if (!FData || d2d::FAILED(FData->ComputeLength(&m, kLengthTolerance, length))) length = 0;
  if (!identity) return length;
  FPathLength = length;
  FRecalcPathLength = false;
  return FPathLength;
}

// aPos runs along the path as mapped by aMatrix, in the same units as GetPathLength with that
// matrix. On failure both outputs keep what the caller put in them.
void TSVGPathDataD2D::CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint,
                                      TSVGPoint& aTangent) {
  if (!FData) return;
  const d2d::D2D_MATRIX_3X2_F m = SVGMatrixToD2DMatrix(aMatrix);
  d2d::D2D1_POINT_2F point, tangent;
  if (d2d::FAILED(FData->ComputePointAtLength(static_cast<float>(aPos), &m, kLengthTolerance, &point, &tangent)))
    return;
  aPoint = {point.x, point.y};
  aTangent = {tangent.x, tangent.y};
}

// The iterator walks a snapshot, so later changes to this path do not reach it. Arcs and quadratic
// curves come back as cubics.
RefPtr<ISVGPathDataIterator> TSVGPathDataD2D::CreateIterator() {
  auto util = MakeRef<TSVGPathDataUtil>();
  if (FData) {
    auto sink = MakeRef<TMapSimpleSink>(util.get());
    FData->Simplify(d2d::D2D1_GEOMETRY_SIMPLIFICATION_OPTION_CUBICS_AND_LINES, nullptr, kFlatteningTolerance,
                    sink.get());
  }
  return RefPtr<ISVGPathDataIterator>(util.get());
}

RefPtr<ISVGPathData> TSVGPathDataD2D::CreateCopy() {
  auto copy = MakeRef<TSVGPathDataD2D>();
  copy->Assign(this);
  return RefPtr<ISVGPathData>(copy.get());
}

RefPtr<TSVGPathData> TSVGPathDataD2D::CreatePathData() { return RefPtr<TSVGPathData>(new TSVGPathDataD2D); }

RefPtr<TSVGPathData> TSVGPathDataD2D::CreatePathData(const TSVGMatrix& aMatrix) {
  return RefPtr<TSVGPathData>(new TSVGPathDataTransformedD2D(this, aMatrix));
}

void TSVGPathDataD2D::AddPathData(ISVGPathData* aPathData) { AddPathData(aPathData, TSVGMatrix::CreateIdentity()); }

RefPtr<d2d::ID2D1PathGeometry> TSVGPathDataD2D::BuildGeometry(const TSVGMatrix* aOwnMatrix, ISVGPathData* aPathData,
                                                              const TSVGMatrix& aMatrix) {
  RefPtr<d2d::ID2D1PathGeometry> geometry;
  RefPtr<d2d::ID2D1GeometrySink> sink;
  CheckD2dResult(TSVGContextD2D::GetSharedFactory()->CreatePathGeometry(geometry), "CreatePathGeometry failed in AddPathData",
                 true);
  CheckD2dResult(geometry->Open(sink), "Open failed in AddPathData", true);
  sink->SetFillMode(kPathFillMode);
  TSinkWriter writer(sink.get());
  // The temporary iterator lives until the end of the statement, long enough for Walk. Since it is
  // a snapshot and FData is replaced by the caller afterwards, a path can be added to itself.
  if (FData) writer.Walk(CreateIterator().get(), aOwnMatrix);
  if (aPathData) writer.Walk(aPathData->CreateIterator().get(), &aMatrix);
  writer.EndOpen();
  CheckD2dResult(sink->Close(), "Close failed in AddPathData", true);
  return geometry;
}

void TSVGPathDataD2D::AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) {
  if (!aPathData) return;
  // Replacing FData now would leave FSink writing to a geometry that this path no longer holds.
  if (FSink) throw ESvgRcD2dException("Cannot add path data while a figure is open.");
  FData = BuildGeometry(nullptr, aPathData, aMatrix);
  InvalidateCaches();
}

void TSVGPathDataD2D::Assign(IInterface* Source) {
  auto* source = dynamic_cast<TSVGPathData*>(Source);
  // Assigning a path to itself would drop FData below before it was read.
  if (!source || source == this) return;
  FBounds = source->GetBounds();
  FClosed = true;
  // AddPathData refuses an open sink, and with FData null the source's figures replace the old
  // ones where they would otherwise follow them.
  FSink = nullptr;
  FFigureOpen = false;
  FState = 0;
  FData = nullptr;
  AddPathData(source);
  TSVGPathData::Assign(Source);
}

// Writes the mapped points into a geometry of its own, unlike CreatePathData with a matrix, which
// wraps the source's geometry.
void TSVGPathDataD2D::AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) {
  auto* source = dynamic_cast<TSVGPathData*>(Source);
  if (!source || source == this) return;
  FClosed = true;
  FSink = nullptr;
  FFigureOpen = false;
  FState = 0;
  FData = nullptr;
  AddPathData(source, aMatrix);
}

// The geometry follows the matrix together with the recorded end points,
// so that bounds, drawing and the points agree.
void TSVGPathDataD2D::ApplyMatrix(const TSVGMatrix& aMatrix) {
  TSVGPathData::ApplyMatrix(aMatrix);
  if (!FData || FSink || !FData->AsPathGeometry()) return;
  // With no second path the last argument has no effect; the own figures are replayed under
  // aMatrix.
  FData = BuildGeometry(&aMatrix, nullptr, aMatrix);
  InvalidateCaches();
}

// The base constructor has made an empty geometry, which is replaced here. Without a source FData
// ends up null, for which bounds are undefined and the length is 0. The view refers to the
// geometry the source has now; a source that later replaces its FData does not change it.
TSVGPathDataTransformedD2D::TSVGPathDataTransformedD2D(ISVGPathDataD2D* aSrcePath, const TSVGMatrix& aMatrix) {
  RefPtr<d2d::ID2D1TransformedGeometry> geometry;
  if (aSrcePath)
    TSVGContextD2D::GetSharedFactory()->CreateTransformedGeometry(aSrcePath->GetData().get(),
                                                                   SVGMatrixToD2DMatrix(aMatrix), geometry);
  FData = geometry;
  FClosed = true;
  FBounds = TSVGRect::CreateUndefined();
  FPathLength = 0;
  FState = 0;
}

RefPtr<ISVGPathData> TSVGPathDataListD2D::CreatePathData() { return RefPtr<ISVGPathData>(new TSVGPathDataD2D); }

RefPtr<ISVGPathDataList> TSVGPathDataListD2D::CreatePathDataList() {
  return RefPtr<ISVGPathDataList>(new TSVGPathDataListD2D);
}

RefPtr<ISVGPathDataList> TSVGPathDataListD2D::CreateCopy() {
  RefPtr<ISVGPathDataList> copy(new TSVGPathDataListD2D);
  copy->Assign(this);
  return copy;
}

void TSVGPathDataListD2D::ParseSVGPathString(std::string_view aValue) {
  Clear();
  TSVGPathStringParser parser{std::string_view()};
  parser.Borrow(aValue);
  // Kept outside the loop so that a subpath starting with a relative move counts from where the
  // one before ended.
  TSVGPoint current;
  parser.SkipWhiteSpace();
  while (!parser.AtEnd()) {
    const int32_t start = parser.GetPos();
    auto path = MakeRef<TSVGPathDataD2D>();
    path->BeginFigure();
    try {
      parser.ParsePath(*path, current);
    } catch (...) {
      // What was read before the error stays in the list, since SVG draws a faulty path up to its
      // error, and the caller still gets the exception. EndFigure comes first because GetCount
      // needs a closed sink.
      path->EndFigure();
      if (path->GetCount() != 0) Add(path.get());
      throw;
    }
    path->EndFigure();
    if (path->GetCount() != 0) Add(path.get());
    parser.SkipWhiteSpace();
    // A parser that read nothing would loop forever.
    if (parser.GetPos() == start) break;
  }
}

}  // namespace vekt
