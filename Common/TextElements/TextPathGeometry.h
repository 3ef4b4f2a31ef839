#pragma once
// The geometry a textPath lays text along: its path, transformed and
// flattened once into fine line segments, with the distance at the end of
// each, so that the point and direction at a distance are found by
// bisection instead of walking the path again for every glyph.

#include <vector>

#include "Common/Core/IntfPathData.h"

namespace vekt {

class TSVGTextPathGeometry {
 public:
  // Curves are flattened within this distance of the true curve (in the
  // units of the text), which keeps the length to a small fraction of that.
  static constexpr double kTolerance = 0.001;
  // A hostile path stops adding points here; the rest is not followed.
  static constexpr size_t kMaxPoints = size_t{1} << 20;

  TSVGTextPathGeometry() = default;
  TSVGTextPathGeometry(ISVGPathDataList* aList, const TSVGMatrix& aMatrix);

  double GetLength() const { return FLength.empty() ? 0 : FLength.back(); }
  TSVGPoint GetLastPoint() const { return FPoints.empty() ? TSVGPoint{} : FPoints.back(); }
  // The point at aDistance along the path (subpaths follow each other
  // without the moves between them counting) and the unit tangent there.
  // False for an empty path.
  bool PointAt(double aDistance, TSVGPoint& aPoint, TSVGPoint& aTangent) const;

 private:
  void AddSegmentTo(const TSVGPoint& aPoint, bool aNewFigure);

  // Segment i runs from FPoints[i - 1] to FPoints[i] unless FStarts[i]
  // marks a new figure; FLength[i] is the distance at FPoints[i].
  std::vector<TSVGPoint> FPoints;
  std::vector<double> FLength;
  std::vector<char> FStarts;
};

}  // namespace vekt
