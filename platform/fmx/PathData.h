#pragma once
// The toolkit's path: a list of points, each tagged with its kind. A move,
// a line and a close are one point each, a cubic curve three (both control
// points, then the end point), all in single precision. A close point
// carries the start of the figure it closes.

#include <cstddef>
#include <vector>

#include "platform/fmx/Types.h"

namespace vekt::platform::fmx {

enum class TPathPointKind : uint8_t { MoveTo, LineTo, CurveTo, Close };

struct TPathPoint {
  TPathPointKind Kind = TPathPointKind::MoveTo;
  TPointF Point;
};

class TPathData {
 public:
  void MoveTo(TPointF aPoint);
  // A line or curve with no figure open starts one at the last point (the
  // origin on an empty path).
  void LineTo(TPointF aPoint);
  void CurveTo(TPointF aControl1, TPointF aControl2, TPointF aEnd);
  // Nothing when no figure is open.
  void ClosePath();
  void Clear() noexcept {
    FPoints.clear();
    FFigureStart = -1;
  }
  void Assign(const TPathData& aSource) {
    FPoints = aSource.FPoints;
    FFigureStart = aSource.FFigureStart;
  }

  size_t Count() const noexcept { return FPoints.size(); }
  bool IsEmpty() const noexcept { return FPoints.empty(); }
  const TPathPoint& Points(size_t aIndex) const { return FPoints[aIndex]; }
  const std::vector<TPathPoint>& PointList() const noexcept { return FPoints; }
  // The last point that is not a close point's (the origin when none).
  TPointF LastPoint() const noexcept;

  // The smallest rectangle holding the path's geometry: lines and the
  // curves themselves (not their control points); (0, 0, 0, 0) for an
  // empty path.
  TRectF GetBounds() const noexcept;
  void ApplyMatrix(const TMatrix& aMatrix) noexcept;
  void Translate(float aX, float aY) noexcept;

 private:
  void EnsureFigure();

  std::vector<TPathPoint> FPoints;
  // Index of the open figure's move point, or -1.
  std::ptrdiff_t FFigureStart = -1;
};

}  // namespace vekt::platform::fmx
