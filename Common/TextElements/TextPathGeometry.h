#pragma once
// The geometry a textPath lays text along: its path, transformed and
// flattened once into fine line segments, with the distance at the end of
// each, so that the point and direction at a distance are found by
// bisection instead of walking the path again for every glyph.

#include <memory>
#include <unordered_map>
#include <vector>

#include "Common/Core/IntfPathData.h"

namespace vekt {

struct ISVGPath;

class TSVGTextPathGeometry {
 public:
  // Curves are flattened within this distance of the true curve (in the
  // units of the text), which keeps the length to a small fraction of that.
  static constexpr double kTolerance = 0.001;
  // The most points a path is flattened into: the curves of a longer one
  // take fewer chords each, and a hostile path of more segments stops
  // here (the rest is not followed).
  static constexpr size_t kMaxPoints = size_t{1} << 17;

  TSVGTextPathGeometry() = default;
  TSVGTextPathGeometry(ISVGPathDataList* aList, const TSVGMatrix& aMatrix);

  double GetLength() const { return FLength.empty() ? 0 : FLength.back(); }
  TSVGPoint GetLastPoint() const { return FPoints.empty() ? TSVGPoint{} : FPoints.back(); }
  // The point at aDistance along the path (subpaths follow each other
  // without the moves between them counting) and the unit tangent there.
  // False for an empty path.
  bool PointAt(double aDistance, TSVGPoint& aPoint, TSVGPoint& aTangent) const;

 private:
  struct TSVGTangentPair {
    TSVGPoint From;
    TSVGPoint To;
  };

  void AddSegmentTo(const TSVGPoint& aPoint, bool aNewFigure);
  // aScale (at most 1) scales the chords the curve takes at kTolerance.
  void AddCubic(const TSVGPoint& aP0, const TSVGPoint& aP1, const TSVGPoint& aP2, const TSVGPoint& aP3,
                double aScale);

  // Segment i runs from FPoints[i - 1] to FPoints[i] unless FStarts[i]
  // marks a new figure; FLength[i] is the distance at FPoints[i].
  std::vector<TSVGPoint> FPoints;
  std::vector<double> FLength;
  std::vector<char> FStarts;
  // The direction at the start and at the end of segment i: the chord's for
  // a line, the curve's own for a chord of a curve.
  std::vector<TSVGTangentPair> FTangents;
};

// The geometries one text layout has built, by path data and transform:
// text whose textPaths all follow one path flattens it once, not once per
// textPath (40,000 textPaths on one curve held 370 MB of copies).
class TSVGTextPathGeometryCache {
 public:
  std::shared_ptr<const TSVGTextPathGeometry> Get(ISVGPathDataList* aList, const TSVGMatrix& aMatrix);
  // The transform aPath is drawn with, worked out by aCalc the first time
  // a textPath of the layout follows it: that takes the path's style.
  template <class F>
  TSVGMatrix PathMatrix(const ISVGPath* aPath, F&& aCalc) {
    auto [it, added] = FMatrices.try_emplace(aPath);
    if (added) it->second = aCalc();
    return it->second;
  }

 private:
  struct TEntry {
    TSVGMatrix Matrix;
    std::shared_ptr<const TSVGTextPathGeometry> Geometry;
  };
  // The path data is owned by its path element, which outlives the layout.
  std::unordered_map<const ISVGPathDataList*, std::vector<TEntry>> FEntries;
  std::unordered_map<const ISVGPath*, TSVGMatrix> FMatrices;
};

}  // namespace vekt
