/*
 * Keeps a path as a GDI+ graphics path next to the point records of the base class. Each drawing
 * call updates both, and FCurrent holds the pen position in single precision because GDI+ lines
 * and curves are given their start point explicitly. Paths with GDI+ data are appended whole,
 * others are replayed entry by entry through their iterator. The iterator at the end does the
 * reverse, turning GDI+ points and type bytes back into path entries.
 */
#include "windows/RenderGP/ConvertGP.h"
#include "windows/RenderGP/PathDataGP.h"

namespace vekt {

namespace {

TSVGRect BoundsOf(const gdiplus::GraphicsPath& aPath, const gdiplus::Matrix* aMatrix) {
  gdiplus::RectF r;
  // An empty path gives an undefined rectangle rather than a zero one at the origin, which would
  // distort a union of bounds.
  if (aPath.GetPointCount() == 0 || aPath.GetBounds(&r, aMatrix) != gdiplus::Ok) return TSVGRect::CreateUndefined();
  return {r.X, r.Y, r.X + r.Width, r.Y + r.Height};
}

}  // namespace

void TSVGPathDataGP::Clear() {
  FPath.Reset();
  FClosed = true;
  FPointCount = 0;
  FFirstPoint = TSVGPathData::FLastPoint = {};
  FCurrent = {};
  InvalidateCaches();
}

void TSVGPathDataGP::MoveTo(const TSVGPoint& aP) {
  TSVGPathData::MoveTo(aP);
  FCurrent = ToGP(aP);
  // Without a new figure, GDI+ would join the next segment to the end of the previous one with a
  // line.
  FPath.StartFigure();
  FClosed = false;
}

void TSVGPathDataGP::LineTo(const TSVGPoint& aP) {
  TSVGPathData::LineTo(aP);
  const gdiplus::PointF p = ToGP(aP);
  FPath.AddLine(FCurrent, p);
  FCurrent = p;
}

void TSVGPathDataGP::CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) {
  TSVGPathData::CurveTo(aCP1, aCP2, aP2);
  const gdiplus::PointF p = ToGP(aP2);
  FPath.AddBezier(FCurrent, ToGP(aCP1), ToGP(aCP2), p);
  FCurrent = p;
}

void TSVGPathDataGP::ClosePath(bool aClosed) {
  TSVGPathData::ClosePath(aClosed);
  // An open end needs nothing in GDI+: the next StartFigure leaves the figure unclosed.
  if (!aClosed) return;
  FPath.CloseFigure();
  FClosed = true;
  // Drawing that goes on after a close without a move starts from the first point, as in SVG.
  FCurrent = ToGP(FFirstPoint);
}

void TSVGPathDataGP::ApplyMatrix(const TSVGMatrix& aMatrix) {
  TSVGPathData::ApplyMatrix(aMatrix);
  const gdiplus::Matrix m = ToGP(aMatrix);
  FPath.Transform(&m);
  // The pen position has to move with the path, or the next segment would start at the old place.
  m.TransformPoints(&FCurrent);
}

void TSVGPathDataGP::Replay(ISVGPathData* aPathData, const TSVGMatrix* aMatrix) {
  RefPtr<ISVGPathDataIterator> it = aPathData->CreateIterator();
  if (!it) return;
  std::vector<TSVGPathPoint> entries;
  TSVGPathPoint entry;
  it->Rewind();
  while (it->NextPoint(entry)) {
    // Points are transformed in double precision, before MoveTo and the others round them to
    // float. A close entry carries no position of its own, so it is left as it is.
    if (aMatrix && entry.Kind != ppClose) entry.Point = TSVGMatrix::Multiply(entry.Point, *aMatrix);
    entries.push_back(entry);
  }
  // A move ends the figure before it unclosed, as a close point closes it.
  AddPoints(entries);
}

void TSVGPathDataGP::AddPathData(ISVGPathData* aPathData) {
  // Appending a path to itself does nothing.
  if (!aPathData || aPathData == static_cast<ISVGPathData*>(this)) return;
  auto* gp = dynamic_cast<ISVGPathDataGP*>(aPathData);
  if (!gp) {
    Replay(aPathData, nullptr);
    return;
  }
  // With false, the added figures stay separate instead of being connected to the last open one.
  FPath.AddPath(gp->GetData(), false);
  FCurrent = ToGP(aPathData->GetLastPoint());
  // An empty path takes over the first point of the added one. The test comes before the base
  // call, so it sees the point count from before the append.
  if (FPointCount == 0) FFirstPoint = aPathData->GetFirstPoint();
  FClosed = gp->GetIsClosed();
  TSVGPathData::AddPathData(aPathData);
}

void TSVGPathDataGP::AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) {
  if (!aPathData || aPathData == static_cast<ISVGPathData*>(this)) return;
  auto* gp = dynamic_cast<ISVGPathDataGP*>(aPathData);
  if (!gp) {
    Replay(aPathData, &aMatrix);
    return;
  }
  // Works on a copy, so the source path keeps its own coordinates.
  gdiplus::GraphicsPath moved(*gp->GetData());
  const gdiplus::Matrix m = ToGP(aMatrix);
  moved.Transform(&m);
  FPath.AddPath(&moved, false);
  FCurrent = ToGP(TSVGMatrix::Multiply(aPathData->GetLastPoint(), aMatrix));
  if (FPointCount == 0) FFirstPoint = TSVGMatrix::Multiply(aPathData->GetFirstPoint(), aMatrix);
  FClosed = gp->GetIsClosed();
  TSVGPathData::AddPathData(aPathData, aMatrix);
}

void TSVGPathDataGP::Assign(IInterface* Source) {
  if (Source == static_cast<IInterface*>(static_cast<ISVGPathData*>(this))) return;
  // Asks for the class, not the interface, because it copies private members. Any other path is
  // rebuilt by Replay, and a source that is no path at all leaves this one unchanged.
  if (auto* gp = dynamic_cast<TSVGPathDataGP*>(Source)) {
    FPath = gp->FPath;
    FClosed = gp->FClosed;
    FCurrent = gp->FCurrent;
    TSVGPathData::Assign(Source);
    InvalidateCaches();
    return;
  }
  auto* other = dynamic_cast<ISVGPathData*>(Source);
  if (!other) return;
  Clear();
  FClosed = false;
  Replay(other, nullptr);
}

void TSVGPathDataGP::AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) {
  // If Source is this path, Assign returns at once and the matrix is applied in place.
  Assign(Source);
  ApplyMatrix(aMatrix);
}

TSVGRect TSVGPathDataGP::GetBounds() { return BoundsOf(FPath, nullptr); }

TSVGRect TSVGPathDataGP::GetBounds(const TSVGMatrix& aMatrix) {
  const gdiplus::Matrix m = ToGP(aMatrix);
  // GDI+ applies the matrix to the path before measuring, which can be tighter than transforming
  // the finished box: a diagonal line turned upright has no width.
  return BoundsOf(FPath, &m);
}

RefPtr<ISVGPathDataIterator> TSVGPathDataGP::CreateIterator() {
  return RefPtr<ISVGPathDataIterator>(new TSVGPathDataIteratorGP(FPath));
}

RefPtr<ISVGPathData> TSVGPathDataGP::CreateCopy() {
  RefPtr<TSVGPathDataGP> copy = MakeRef<TSVGPathDataGP>();
  copy->Assign(static_cast<ISVGPathData*>(this));
  return RefPtr<ISVGPathData>(copy.get());
}

RefPtr<TSVGPathData> TSVGPathDataGP::CreatePathData() { return MakeRef<TSVGPathDataGP>(); }

RefPtr<TSVGPathData> TSVGPathDataGP::CreatePathData(const TSVGMatrix& aMatrix) {
  RefPtr<TSVGPathDataGP> copy = MakeRef<TSVGPathDataGP>();
  copy->AssignTransform(static_cast<ISVGPathData*>(this), aMatrix);
  return copy;
}

TSVGPathDataIteratorGP::TSVGPathDataIteratorGP(const gdiplus::GraphicsPath& aPath)
    : FPoints(aPath.Points()), FTypes(aPath.Types()) {}

// Turns true once the points are used up, though NextPoint may still have a close entry to give; a
// loop should go by the result of NextPoint, as Replay does.
bool TSVGPathDataIteratorGP::GetIsLastPoint() { return FIndex >= FPoints.size(); }

void TSVGPathDataIteratorGP::Rewind() {
  FIndex = 0;
  FClosure = false;
}

bool TSVGPathDataIteratorGP::NextPoint(TSVGPathPoint& aPathPoint) {
  for (;;) {
    // GDI+ marks a close as a flag on the last point of a figure, so it is given out as an extra
    // entry on the call after that point. FClosure stops it from being repeated. A triangle with
    // types start, line, line+close gives move, line, line, close, then false. This test must
    // precede the end test, or the close of the last figure would be lost.
    if (FIndex >= 1 && !FClosure && (FTypes[FIndex - 1] & gdiplus::PathPointTypeCloseSubpath)) {
      FClosure = true;
      aPathPoint = {ppClose, {0, 0}};
      return true;
    }
    if (FIndex >= FPoints.size()) return false;
    FClosure = false;
    const gdiplus::PointF p = FPoints[FIndex];
    const uint8_t type = FTypes[FIndex] & gdiplus::PathPointTypePathTypeMask;
    ++FIndex;
    TSVGPathPointKind kind;
    switch (type) {
      case gdiplus::PathPointTypeStart: kind = ppMoveTo; break;
      case gdiplus::PathPointTypeLine: kind = ppLineTo; break;
      // Each point of a Bezier has this type, so one curve comes out as three ppCurveTo entries in
      // a row.
      case gdiplus::PathPointTypeBezier: kind = ppCurveTo; break;
      default:
        // Passed over; its close flag still closes the figure.
        FClosure = false;
        continue;
    }
    aPathPoint = {kind, {p.X, p.Y}};
    return true;
  }
}

RefPtr<ISVGPathDataList> TSVGPathDataListGP::CreateCopy() {
  RefPtr<TSVGPathDataListGP> copy = MakeRef<TSVGPathDataListGP>();
  copy->Assign(static_cast<ISVGPathDataList*>(this));
  return RefPtr<ISVGPathDataList>(copy.get());
}

// Paths made here are of the GDI+ class, so Assign between them copies the graphics path directly
// instead of replaying it.
RefPtr<ISVGPathData> TSVGPathDataListGP::CreatePathData() { return RefPtr<ISVGPathData>(MakeRef<TSVGPathDataGP>().get()); }

RefPtr<ISVGPathDataList> TSVGPathDataListGP::CreatePathDataList() {
  return RefPtr<ISVGPathDataList>(MakeRef<TSVGPathDataListGP>().get());
}

}  // namespace vekt
