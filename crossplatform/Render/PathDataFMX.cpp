/*
 * Keeps a path's points in a toolkit path, FData, while the base class tracks the point count and
 * end points beside it. Drawing operations update both, and the iterator turns stored points back
 * into the engine's form. Copies between two paths of this class transfer FData whole; other path
 * data is replayed point by point through Append, which uses the same drawing operations.
 */
#include "crossplatform/Render/PathDataFMX.h"

#include <algorithm>

#include "crossplatform/Render/FmxConvert.h"

namespace vekt {

using platform::fmx::TPathData;
using platform::fmx::TPathPointKind;

TSVGPathDataFMX::TSVGPathDataFMX(const TPathData& aPath) { FData.Assign(aPath); }

bool TSVGPathDataFMX::GetIsClosed() {
  // Only the last point counts: move, line, close is closed, but a further move after the close
  // makes it open.
  return !FData.IsEmpty() && FData.Points(FData.Count() - 1).Kind == TPathPointKind::Close;
}

uint32_t TSVGPathDataFMX::GetCount() { return static_cast<uint32_t>(FData.Count()); }

RefPtr<TSVGPathData> TSVGPathDataFMX::CreatePathData() { return RefPtr<TSVGPathData>(new TSVGPathDataFMX); }

RefPtr<TSVGPathData> TSVGPathDataFMX::CreatePathData(const TSVGMatrix& aMatrix) {
  RefPtr<TSVGPathData> path(new TSVGPathDataFMX);
  // Assign takes its direct-copy branch here, so the matrix changes the new path and leaves this
  // one as it was.
  path->AssignTransform(this, aMatrix);
  return path;
}

RefPtr<ISVGPathData> TSVGPathDataFMX::CreateCopy() {
  RefPtr<ISVGPathData> copy(new TSVGPathDataFMX);
  copy->Assign(this);
  return copy;
}

RefPtr<ISVGPathDataIterator> TSVGPathDataFMX::CreateIterator() {
  // The iterator reads FData in place, not a snapshot, so points added during a walk are seen by
  // it.
  return RefPtr<ISVGPathDataIterator>(new TSVGPathDataIteratorFMX(this, FData));
}

void TSVGPathDataFMX::Assign(IInterface* Source) {
  // Assigning a path to itself leaves its points and caches alone.
  if (Source == static_cast<ISVGPathData*>(this)) return;
  if (auto* own = dynamic_cast<TSVGPathDataFMX*>(Source)) {
    FData.Assign(own->FData);
    TSVGPathData::Assign(Source);
    InvalidateCaches();
    return;
  }
  auto* other = dynamic_cast<ISVGPathData*>(Source);
  // A source that is not path data leaves this path unchanged, since the check comes before Clear.
  if (!other) return;
  Clear();
  Append(other, nullptr);
}

void TSVGPathDataFMX::AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) {
  Assign(Source);
  ApplyMatrix(aMatrix);
}

void TSVGPathDataFMX::MoveTo(const TSVGPoint& aP) {
  // Each drawing operation goes to the base class and to FData; skipping either would put the
  // bookkeeping out of step with the geometry.
  TSVGPathData::MoveTo(aP);
  FData.MoveTo(ToFmx(aP));
}

void TSVGPathDataFMX::LineTo(const TSVGPoint& aP) {
  TSVGPathData::LineTo(aP);
  FData.LineTo(ToFmx(aP));
}

void TSVGPathDataFMX::CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) {
  TSVGPathData::CurveTo(aCP1, aCP2, aP2);
  FData.CurveTo(ToFmx(aCP1), ToFmx(aCP2), ToFmx(aP2));
}

void TSVGPathDataFMX::ClosePath(bool aClosed) {
  TSVGPathData::ClosePath(aClosed);
  if (aClosed) FData.ClosePath();
}

void TSVGPathDataFMX::Clear() {
  FData.Clear();
  // The inherited bookkeeping must be reset along with FData, or later points would be counted on
  // top of the old ones.
  FPointCount = 0;
  FFirstPoint = TSVGPoint{};
  FLastPoint = TSVGPoint{};
  InvalidateCaches();
}

void TSVGPathDataFMX::ApplyMatrix(const TSVGMatrix& aMatrix) {
  TSVGPathData::ApplyMatrix(aMatrix);
  FData.ApplyMatrix(ToFmx(aMatrix));
}

TSVGRect TSVGPathDataFMX::GetBounds() {
  if (FData.IsEmpty()) return TSVGRect::CreateUndefined();
  const platform::fmx::TRectF r = FData.GetBounds();
  return TSVGRect::Create(r.Left, r.Top, r.Right, r.Bottom);
}

TSVGRect TSVGPathDataFMX::GetBounds(const TSVGMatrix& aMatrix) {
  return FData.IsEmpty() ? TSVGRect::CreateZero() : TSVGPathData::GetBounds(aMatrix);
}

void TSVGPathDataFMX::AddPathData(ISVGPathData* aPathData) { Append(aPathData, nullptr); }

void TSVGPathDataFMX::AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) { Append(aPathData, &aMatrix); }

// Through the sink operations, so the bookkeeping follows every point. A
// path added to itself reads the points it had before.
void TSVGPathDataFMX::Append(ISVGPathData* aPathData, const TSVGMatrix* aMatrix) {
  if (!aPathData) return;
  std::vector<TSVGPathPoint> points;
  if (RefPtr<ISVGPathDataIterator> it = aPathData->CreateIterator()) {
    it->Rewind();
    TSVGPathPoint p;
    while (it->NextPoint(p)) points.push_back(p);
  }
  // The matrix is applied to the collected copies, so the source path is not altered.
  if (aMatrix)
    for (TSVGPathPoint& p : points) p.Point = TSVGMatrix::Multiply(p.Point, *aMatrix);
  for (size_t i = 0; i < points.size(); ++i) {
    const TSVGPathPoint& p = points[i];
    switch (p.Kind) {
      case ppMoveTo:
        MoveTo(p.Point);
        break;
      case ppLineTo:
        LineTo(p.Point);
        break;
      case ppCurveTo:
        // A curve is three consecutive points: two controls and the end. With 5 points, a curve
        // starting at index 3 lacks its end, so appending stops there.
        if (i + 2 >= points.size()) return;
        CurveTo(p.Point, points[i + 1].Point, points[i + 2].Point);
        // With the loop's own increment this moves on three points, from index 1 to 4.
        i += 2;
        break;
      default:
        ClosePath(true);
        break;
    }
  }
}

bool TSVGPathDataIteratorFMX::NextPoint(TSVGPathPoint& aPathPoint) {
  // At the end aPathPoint is left untouched, and further calls keep answering false until Rewind.
  if (FIndex >= FPathData.Count()) return false;
  const auto& p = FPathData.Points(FIndex++);
  switch (p.Kind) {
    case TPathPointKind::MoveTo:
      aPathPoint.Kind = ppMoveTo;
      break;
    case TPathPointKind::LineTo:
      aPathPoint.Kind = ppLineTo;
      break;
    case TPathPointKind::CurveTo:
      aPathPoint.Kind = ppCurveTo;
      break;
    default:
      aPathPoint.Kind = ppClose;
      break;
  }
  aPathPoint.Point = {p.Point.X, p.Point.Y};
  return true;
}

RefPtr<ISVGPathData> TSVGPathDataListFMX::CreatePathData() { return RefPtr<ISVGPathData>(new TSVGPathDataFMX); }

RefPtr<ISVGPathDataList> TSVGPathDataListFMX::CreatePathDataList() {
  return RefPtr<ISVGPathDataList>(new TSVGPathDataListFMX);
}

RefPtr<ISVGPathDataList> TSVGPathDataListFMX::CreateCopy() {
  RefPtr<ISVGPathDataList> copy(new TSVGPathDataListFMX);
  copy->Assign(this);
  return copy;
}

}  // namespace vekt
