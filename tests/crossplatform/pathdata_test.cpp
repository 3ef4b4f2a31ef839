/*
 * Checks the canvas path data and its list through parsing, drawing calls, bounds, assignment and
 * copying. Expected values are worked out by hand or taken from TSVGPathDataUtil, a second
 * implementation that is handed over through the shared interfaces. Each test makes its own
 * objects, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "Common/Render/PathDataUtil.h"
#include "crossplatform/Render/PathDataFMX.h"

namespace vekt {
namespace {

// Walks a fresh iterator to its end. The iterator must report the last point once NextPoint has
// returned false, and that holds for a path with no points too.
std::vector<TSVGPathPointKind> Kinds(ISVGPathData& aPath) {
  std::vector<TSVGPathPointKind> kinds;
  RefPtr<ISVGPathDataIterator> it = aPath.CreateIterator();
  TSVGPathPoint p;
  while (it->NextPoint(p)) kinds.push_back(p.Kind);
  EXPECT_TRUE(it->GetIsLastPoint());
  return kinds;
}

TEST(CanvasPathData, PointsKindsAndClosing) {
  struct TCase {
    const char* Path;
    uint32_t Count;
    std::vector<TSVGPathPointKind> Kinds;
    bool Closed;
  };
  // Count is in stored points, not in commands: a cubic adds three and a close adds one. The
  // quadratic case expects three curve points as well, so it is stored as a cubic.
  const TCase cases[] = {
      {"M0 0 C1 1 2 2 3 3", 4, {ppMoveTo, ppCurveTo, ppCurveTo, ppCurveTo}, false},
      {"M0 0 L5 0 L5 5 Z", 4, {ppMoveTo, ppLineTo, ppLineTo, ppClose}, true},
      {"M0 0 Q5 5 10 0", 4, {ppMoveTo, ppCurveTo, ppCurveTo, ppCurveTo}, false},
      {"", 0, {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    auto path = MakeRef<TSVGPathDataFMX>();
    path->ParseSVGPathString(c.Path);
    EXPECT_EQ(path->GetCount(), c.Count);
    EXPECT_EQ(Kinds(*path), c.Kinds);
    EXPECT_EQ(path->GetIsClosed(), c.Closed);
  }
  auto open = MakeRef<TSVGPathDataFMX>();
  open->MoveTo({0, 0});
  open->LineTo({1, 0});
  open->ClosePath(false);
  EXPECT_EQ(open->GetCount(), 2u) << "an unclosed close adds nothing";
}

TEST(CanvasPathData, Bounds) {
  auto empty = MakeRef<TSVGPathDataFMX>();
  EXPECT_TRUE(empty->GetBounds(TSVGMatrix::CreateScaling(2, 2)) == TSVGRect::CreateZero());
  auto curve = MakeRef<TSVGPathDataFMX>();
  curve->ParseSVGPathString("M0 0 C0 10 10 10 10 0");
  const TSVGRect tight = curve->GetBounds();
  // With control heights 0, 10, 10, 0 the curve's height is 30t(1-t), which peaks at t = 0.5 with
  // 7.5.
  EXPECT_NEAR(tight.Bottom, 7.5, 1e-4) << "the curve, not its control points";
  EXPECT_NEAR(curve->GetBounds(TSVGMatrix::CreateIdentity()).Bottom, 10, 1e-6) << "control points with a matrix";
  curve->ApplyMatrix(TSVGMatrix::CreateTranslation(5, 0));
  EXPECT_NEAR(curve->GetBounds().Left, 5, 1e-6);
  EXPECT_NEAR(curve->GetLastPoint().X, 15, 1e-6);
}

// Another back end's path is taken through its iterator, with the point
// count and end points in step; appending keeps them in step too.
TEST(CanvasPathData, ForeignAssignAndAppend) {
  auto util = MakeRef<TSVGPathDataUtil>();
  util->ParseSVGPathString("M1 2 L3 4 C5 6 7 8 9 10 Z");
  auto path = MakeRef<TSVGPathDataFMX>();
  // These points must be gone after Assign; if they stayed, the count would be two too high and
  // the first point would be 100,100.
  path->ParseSVGPathString("M100 100 L200 200");
  path->Assign(util.get());
  EXPECT_EQ(path->GetCount(), util->GetCount());
  EXPECT_EQ(Kinds(*path), Kinds(*util));
  EXPECT_TRUE(path->GetFirstPoint() == TSVGPoint::Create(1, 2));
  // The source has 1 + 1 + 3 + 1 = 6 points, so appending gives 12. Its start at 1,2 is shifted to
  // 11,2. A shift keeps lengths, so the total length doubles only if the jump between the figures
  // is not counted.
  path->AddPathData(util.get(), TSVGMatrix::CreateTranslation(10, 0));
  EXPECT_EQ(path->GetCount(), 2 * util->GetCount());
  EXPECT_TRUE(path->GetLastPoint() == TSVGPoint::Create(11, 2)) << "the added figure closed at its start";
  EXPECT_NEAR(path->GetPathLength(), 2 * util->GetPathLength(), 1e-3);
}

TEST(CanvasPathData, ListCopiesAreSeparate) {
  auto list = MakeRef<TSVGPathDataListFMX>();
  list->ParseSVGPathString("M0 0 L1 1 M5 5 L6 6");
  RefPtr<ISVGPathDataList> copy = list->CreateCopy();
  // Stops the test on a mismatch, because the loop uses the original's count to index the copy.
  ASSERT_EQ(copy->GetCount(), list->GetCount());
  for (int i = 0; i < list->GetCount(); ++i) {
    EXPECT_NE(copy->GetItem(i).get(), list->GetItem(i).get());
    EXPECT_NE(dynamic_cast<ISVGPathDataFMX*>(copy->GetItem(i).get()), nullptr);
  }
}

}  // namespace
}  // namespace vekt
