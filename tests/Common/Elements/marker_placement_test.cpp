#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "Common/Core/StringParser.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Elements/MarkerPlacement.h"
#include "Common/Render/PathDataUtil.h"

namespace vekt::test {
namespace {

constexpr double kPi = std::numbers::pi;

struct TExpected {
  TSVGMarkerPosition Position;
  double X, Y;
  double Angle;  // radians
};

std::string Describe(const std::vector<TSVGMarkerVertex>& aVertices) {
  std::string text;
  for (const TSVGMarkerVertex& v : aVertices) {
    text += "[" + std::to_string(v.Position) + " " + std::to_string(v.Point.X) + "," +
            std::to_string(v.Point.Y) + " " + std::to_string(v.Angle) + "] ";
  }
  return text;
}

void ExpectVertices(const std::vector<TSVGMarkerVertex>& aActual, const std::vector<TExpected>& aExpected) {
  ASSERT_EQ(aActual.size(), aExpected.size()) << Describe(aActual);
  for (size_t i = 0; i < aExpected.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i) + ": " + Describe(aActual));
    EXPECT_EQ(aActual[i].Position, aExpected[i].Position);
    EXPECT_NEAR(aActual[i].Point.X, aExpected[i].X, 1e-9);
    EXPECT_NEAR(aActual[i].Point.Y, aExpected[i].Y, 1e-9);
    EXPECT_NEAR(aActual[i].Angle, aExpected[i].Angle, 1e-9);
  }
}

RefPtr<ISVGPathDataList> PathList(const std::string& aText) {
  RefPtr<ISVGPathDataList> list = MakeRef<TSVGPathDataListUtil>();
  list->ParseSVGPathString(aText);
  return list;
}

struct TPathCase {
  const char* Name;
  const char* D;
  std::vector<TExpected> Expected;
};

TEST(MarkerPlacement, PathVerticesAndAngles) {
  const TPathCase cases[] = {
      {"corner", "M0,0 L10,0 L10,10",
       {{mpStart, 0, 0, 0}, {mpMid, 10, 0, kPi / 4}, {mpEnd, 10, 10, kPi / 2}}},
      // The close gets a mid vertex where it leaves and the end vertex at
      // the subpath start; the start vertex is not repeated there.
      {"closed", "M0,0 L10,0 L10,10 Z",
       {{mpStart, 0, 0, 0},
        {mpMid, 10, 0, kPi / 4},
        {mpMid, 10, 10, std::atan2((1 - std::sqrt(0.5)) / 2, -std::sqrt(0.5) / 2)},
        {mpEnd, 0, 0, -3 * kPi / 4}}},
      // Where one subpath ends and the next begins: two mid vertices, the
      // first along its incoming direction. One end for the whole path.
      {"two subpaths", "M0,0 L10,0 M20,10 L30,10",
       {{mpStart, 0, 0, 0}, {mpMid, 10, 0, 0}, {mpMid, 20, 10, 0}, {mpEnd, 30, 10, 0}}},
      // Unreadable text after the close, or a last move back to where the
      // drawing ended, draws nothing: the end vertex stays at the close.
      {"closed, then text that is not path data", "M0,0 L10,0 L10,10 Z #",
       {{mpStart, 0, 0, 0},
        {mpMid, 10, 0, kPi / 4},
        {mpMid, 10, 10, std::atan2((1 - std::sqrt(0.5)) / 2, -std::sqrt(0.5) / 2)},
        {mpEnd, 0, 0, -3 * kPi / 4}}},
      {"closed, then a last move to its start", "M0,0 L10,0 L10,10 Z M0,0",
       {{mpStart, 0, 0, 0},
        {mpMid, 10, 0, kPi / 4},
        {mpMid, 10, 10, std::atan2((1 - std::sqrt(0.5)) / 2, -std::sqrt(0.5) / 2)},
        {mpEnd, 0, 0, -3 * kPi / 4}}},
      // Drawing on from the start after the close: both vertices there, as
      // where any subpath ends and the next begins.
      {"closed, then drawn on from its start", "M0,0 L10,0 L10,10 Z L0,10",
       {{mpStart, 0, 0, 0},
        {mpMid, 10, 0, kPi / 4},
        {mpMid, 10, 10, std::atan2((1 - std::sqrt(0.5)) / 2, -std::sqrt(0.5) / 2)},
        {mpMid, 0, 0, -3 * kPi / 4},
        {mpMid, 0, 0, kPi / 2},
        {mpEnd, 0, 10, kPi / 2}}},
      {"closed then open", "M0,0 L10,0 L10,10 Z M20,0 L20,10",
       {{mpStart, 0, 0, 0},
        {mpMid, 10, 0, kPi / 4},
        {mpMid, 10, 10, std::atan2((1 - std::sqrt(0.5)) / 2, -std::sqrt(0.5) / 2)},
        {mpMid, 0, 0, -3 * kPi / 4},
        {mpMid, 20, 0, kPi / 2},
        {mpEnd, 20, 10, kPi / 2}}},
      // A later subpath's first vertex points along its own first segment,
      // whatever direction the previous subpath ended in.
      {"subpath after a turn", "M0,0 L10,0 M20,0 L20,10 L30,10",
       {{mpStart, 0, 0, 0}, {mpMid, 10, 0, 0}, {mpMid, 20, 0, kPi / 2}, {mpMid, 20, 10, kPi / 4}, {mpEnd, 30, 10, 0}}},
      {"subpath starting with a curve", "M20,100 L80,100 M120,100 C140,80 160,120 180,100",
       {{mpStart, 20, 100, 0}, {mpMid, 80, 100, 0}, {mpMid, 120, 100, -kPi / 4}, {mpEnd, 180, 100, -kPi / 4}}},
      // Curves: the tangents at the ends, not the chord.
      {"curve", "M0,0 C0,10 10,10 10,0",
       {{mpStart, 0, 0, kPi / 2}, {mpEnd, 10, 0, -kPi / 2}}},
      {"curve after line", "M-10,0 L0,0 C10,0 10,10 10,20",
       {{mpStart, -10, 0, 0}, {mpMid, 0, 0, 0}, {mpEnd, 10, 20, kPi / 2}}},
      // A control point on the end point: the direction towards the next
      // distinct control point.
      {"degenerate tangents", "M0,0 C0,0 10,10 10,10",
       {{mpStart, 0, 0, kPi / 4}, {mpEnd, 10, 10, kPi / 4}}},
      // Quadratic curves and arcs arrive as cubics.
      {"quadratic", "M0,0 Q10,0 10,10", {{mpStart, 0, 0, 0}, {mpEnd, 10, 10, kPi / 2}}},
      {"quarter arc", "M0,0 A10,10 0 0 1 10,10", {{mpStart, 0, 0, 0}, {mpEnd, 10, 10, kPi / 2}}},
      // Zero-length segments have no direction.
      {"zero length", "M5,5 L5,5", {{mpStart, 5, 5, 0}, {mpEnd, 5, 5, 0}}},
      {"move only", "M5,5", {}},
      {"empty", "", {}},
  };
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectVertices(SVGMarkerVerticesPath(PathList(c.D).get()), c.Expected);
  }
}

TEST(MarkerPlacement, PointListsAndSeveralItems) {
  RefPtr<ISVGPathDataList> polygon = MakeRef<TSVGPathDataListUtil>();
  polygon->ParseSVGPolygonString("0,0 10,0 10,10", true);
  // Closed: the last segment returns to the first point, which takes the
  // end vertex.
  const std::vector<TSVGMarkerVertex> closed = SVGMarkerVerticesPath(polygon.get());
  ASSERT_FALSE(closed.empty());
  EXPECT_EQ(closed.back().Position, mpEnd);
  EXPECT_NEAR(closed.back().Point.X, 0, 1e-9);
  EXPECT_NEAR(closed.back().Point.Y, 0, 1e-9);
  EXPECT_NEAR(closed.back().Angle, -3 * kPi / 4, 1e-9);

  RefPtr<ISVGPathDataList> polyline = MakeRef<TSVGPathDataListUtil>();
  polyline->ParseSVGPolygonString("0,0 10,0 10,10", false);
  ExpectVertices(SVGMarkerVerticesPath(polyline.get()),
                 {{mpStart, 0, 0, 0}, {mpMid, 10, 0, kPi / 4}, {mpEnd, 10, 10, kPi / 2}});

  // A list split into one item per subpath (as back ends may split it)
  // walks as one path: a single end vertex.
  RefPtr<ISVGPathDataList> list = MakeRef<TSVGPathDataListUtil>();
  RefPtr<ISVGPathDataList> first = PathList("M0,0 L10,0");
  RefPtr<ISVGPathDataList> second = PathList("M10,0 L10,10");
  list->Add(first->GetItem(0).get());
  list->Add(second->GetItem(0).get());
  ExpectVertices(SVGMarkerVerticesPath(list.get()), {{mpStart, 0, 0, 0},
                                                      {mpMid, 10, 0, 0},
                                                      {mpMid, 10, 0, kPi / 2},
                                                      {mpEnd, 10, 10, kPi / 2}});
  EXPECT_TRUE(SVGMarkerVerticesPath(nullptr).empty());
}

// A path whose iterator hands out a fixed run of points, however they are
// stored.
class TFixedPointsPath : public TSVGPathDataUtil {
 public:
  class TIterator : public TInterfacedObject, public virtual ISVGPathDataIterator {
   public:
    explicit TIterator(std::vector<TSVGPathPoint> aPoints) : FPoints(std::move(aPoints)) {}
    bool GetIsLastPoint() override { return FIndex == FPoints.size(); }
    void Rewind() override { FIndex = 0; }
    bool NextPoint(TSVGPathPoint& aPathPoint) override {
      if (FIndex >= FPoints.size()) return false;
      aPathPoint = FPoints[FIndex++];
      return true;
    }

   private:
    std::vector<TSVGPathPoint> FPoints;
    size_t FIndex = 0;
  };

  std::vector<TSVGPathPoint> Points;
  RefPtr<ISVGPathDataIterator> CreateIterator() override { return MakeRef<TIterator>(Points); }
};

TEST(MarkerPlacement, CurveCutShortEndsItsPath) {
  // The curve lacks its end point: its path ends there, the next path of
  // the list is still walked.
  RefPtr<TFixedPointsPath> cut = MakeRef<TFixedPointsPath>();
  cut->Points = {{ppMoveTo, {0, 0}}, {ppLineTo, {10, 0}}, {ppCurveTo, {20, 0}}, {ppCurveTo, {20, 10}}};
  RefPtr<ISVGPathDataList> list = MakeRef<TSVGPathDataListUtil>();
  list->Add(cut.get());
  list->Add(PathList("M30,0 L40,0")->GetItem(0).get());
  ExpectVertices(SVGMarkerVerticesPath(list.get()),
                 {{mpStart, 0, 0, 0}, {mpMid, 10, 0, 0}, {mpMid, 30, 0, 0}, {mpEnd, 40, 0, 0}});

  // Invalid text keeps the part read before the error.
  RefPtr<ISVGPathDataList> partial = MakeRef<TSVGPathDataListUtil>();
  EXPECT_THROW(partial->ParseSVGPathString("M0,0 L10,0 L10,10 L5"), ESvgParserException);
  ExpectVertices(SVGMarkerVerticesPath(partial.get()),
                 {{mpStart, 0, 0, 0}, {mpMid, 10, 0, kPi / 4}, {mpEnd, 10, 10, kPi / 2}});
}

TEST(MarkerPlacement, LineVertices) {
  ExpectVertices(SVGMarkerVerticesLine({0, 0}, {10, 10}), {{mpStart, 0, 0, kPi / 4}, {mpEnd, 10, 10, kPi / 4}});
  ExpectVertices(SVGMarkerVerticesLine({3, 3}, {3, 3}), {{mpStart, 3, 3, 0}, {mpEnd, 3, 3, 0}});
}

TEST(MarkerPlacement, OrientAngles) {
  struct TCase {
    TSVGMarkerOrient Orient;
    TSVGMarkerPosition Position;
    double PathAngle;
    double Expected;
  };
  const TCase cases[] = {
      {TSVGMarkerOrient::Init(motAngle, 90), mpStart, 1.0, kPi / 2},
      {TSVGMarkerOrient::Init(motAngle, 90), mpEnd, -2.0, kPi / 2},
      {TSVGMarkerOrient::Init(motAngle, 0), mpMid, 1.0, 0},
      {TSVGMarkerOrient::Init(motAuto, 0), mpStart, 1.0, 1.0},
      {TSVGMarkerOrient::Init(motAuto, 0), mpEnd, -2.0, -2.0},
      {TSVGMarkerOrient::Init(motAutoStartReverse, 0), mpStart, 1.0, 1.0 + kPi},
      {TSVGMarkerOrient::Init(motAutoStartReverse, 0), mpMid, 1.0, 1.0},
      {TSVGMarkerOrient::Init(motAutoStartReverse, 0), mpEnd, 1.0, 1.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Orient.GetAsString() + " at " + std::to_string(c.Position));
    EXPECT_NEAR(SVGMarkerCalcAngle(c.Orient, c.Position, c.PathAngle), c.Expected, 1e-12);
  }
}

TEST(MarkerPlacement, MatrixRotatesThenMoves) {
  const TSVGMatrix m = SVGMarkerMatrix({10, 20}, kPi / 2);
  // The marker's x axis points down the path at the vertex.
  const TSVGPoint origin = TransformPoint(0, 0, m);
  const TSVGPoint unitX = TransformPoint(1, 0, m);
  EXPECT_NEAR(origin.X, 10, 1e-12);
  EXPECT_NEAR(origin.Y, 20, 1e-12);
  EXPECT_NEAR(unitX.X, 10, 1e-12);
  EXPECT_NEAR(unitX.Y, 21, 1e-12);
}

}  // namespace
}  // namespace vekt::test
