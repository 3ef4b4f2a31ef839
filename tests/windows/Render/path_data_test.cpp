/*
 * Builds Direct2D path geometries from SVG path text and from single figure calls, and checks
 * their element counts, bounds, lengths and points. A list splits the text into one path for each
 * subpath, while a single path keeps all its figures together. Reading bounds or length works on a
 * closed geometry, and figures written afterwards have to be joined to it. Paths made from another
 * path and a matrix have bounds but no elements of their own and refuse new figures, whereas
 * ApplyMatrix changes a path in place.
 */
#include <gtest/gtest.h>

#include "windows/Render/PathDataD2D.h"

namespace vekt {
namespace {

// Counts cubic curves by walking the path's points. A cubic gives three points of the curve kind,
// two control points and the end point, hence the division by 3; an arc left as another kind of
// element would not be counted.
int CurveCount(ISVGPathData* aPath) {
  RefPtr<ISVGPathDataIterator> it = aPath->CreateIterator();
  it->Rewind();
  int curves = 0;
  TSVGPathPoint p;
  while (it->NextPoint(p)) curves += p.Kind == ppCurveTo;
  return curves / 3;
}

TEST(D2dPathData, EachSubpathBecomesOnePathData) {
  TSVGPathDataListD2D list;
  list.ParseSVGPathString("M0 0 L10 0 M20 20 L30 20");
  // The count must be certain before the items are accessed, so this check ends the test on
  // failure.
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetItem(0)->GetCount(), 2u);  // one figure, one segment
  EXPECT_EQ(list.GetItem(1)->GetCount(), 2u);
  // A horizontal line has bounds of zero height. They must still count as defined and keep the
  // position of the second subpath.
  EXPECT_EQ(list.GetItem(1)->GetBounds(), TSVGRect::Create(20, 20, 30, 20));

  // Parsing replaces the contents of the list: the two paths from before are gone. Empty text and
  // text of spaces are no error and give no path.
  list.ParseSVGPathString("");
  EXPECT_EQ(list.GetCount(), 0);
  list.ParseSVGPathString("   ");
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(D2dPathData, BrokenPathTextKeepsWhatWasRead) {
  TSVGPathDataListD2D list;
  // The text is good up to the second L, whose y coordinate is not a number. The exception is
  // raised, but the first line segment has already been stored.
  EXPECT_ANY_THROW(list.ParseSVGPathString("M0 0 L10 0 L 5 x"));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_GE(list.GetItem(0)->GetCount(), 2u);
}

TEST(D2dPathData, ArcsWithEqualCoordinatesBecomeCubics) {
  auto vertical = MakeRef<TSVGPathDataD2D>();
  vertical->BeginFigure();
  vertical->MoveTo({0, 0});
  // Start and end share x = 0 and lie 10 apart, exactly the diameter, so the arc is a half circle
  // around (0, 5). It reaches x = 5 on the right, which the bounds must show; a chord in place of
  // the arc would give 0.
  vertical->ArcSvgTo({0, 0}, {5, 5}, 0, false, true, {0, 10});
  vertical->EndFigure();
  EXPECT_GT(CurveCount(vertical.get()), 0);
  EXPECT_NEAR(vertical->GetBounds().Right, 5, 0.05);

  auto diagonal = MakeRef<TSVGPathDataD2D>();
  diagonal->BeginFigure();
  diagonal->MoveTo({0, 0});
  // The end points are 14.14 apart, more than the diameter of 10, so by the SVG rules the radii
  // grow to half the distance, 5 * sqrt(2) = 7.07. Around the centre (5, 5) this gives a right
  // edge of 12.07, a top of -2.07 and a length of 22.2.
  diagonal->ArcSvgTo({0, 0}, {5, 5}, 0, false, true, {10, 10});
  diagonal->EndFigure();
  // A half circle through (0,0) and (10,10) bulges to the upper right.
  const TSVGRect b = diagonal->GetBounds();
  EXPECT_NEAR(b.Right, 5 + 5 * std::sqrt(2.0), 0.1);
  EXPECT_NEAR(b.Top, 5 - 5 * std::sqrt(2.0), 0.1);
  EXPECT_NEAR(diagonal->GetPathLength(), M_PI * 5 * std::sqrt(2.0), 0.1);
}

TEST(D2dPathData, EmptyAndTransformedPaths) {
  auto empty = MakeRef<TSVGPathDataD2D>();
  // A path without figures has undefined bounds, not a rectangle of zeros at the origin. Its
  // length is plainly 0.
  EXPECT_TRUE(empty->GetBounds().IsUndefined());
  EXPECT_EQ(empty->GetCount(), 0u);
  EXPECT_EQ(empty->GetPathLength(), 0);

  auto path = MakeRef<TSVGPathDataD2D>();
  path->ParseSVGPathString("M0 0 H10 V10");
  RefPtr<TSVGPathData> moved = path->CreatePathData(TSVGMatrix::CreateTranslation(100, 0));
  // The moved path is a transformed geometry over the first one: it counts no elements, although
  // its bounds are those of the source shifted by 100.
  EXPECT_EQ(moved->GetCount(), 0u);
  EXPECT_EQ(moved->GetBounds(), TSVGRect::Create(100, 0, 110, 10));
  // The message is part of the check, so the exception is caught by hand; EXPECT_THROW would test
  // the type alone.
  try {
    moved->BeginFigure();
    FAIL() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_EQ(std::string(e.what()), "Begin figure not supported for this geometry.");
  }
}

// The untransformed length is cached; a length under a matrix is not
// answered from that cache.
TEST(D2dPathData, LengthFollowsTheMatrix) {
  auto path = MakeRef<TSVGPathDataD2D>();
  path->ParseSVGPathString("M0 0 H10");
  EXPECT_DOUBLE_EQ(path->GetPathLength(), 10);
  EXPECT_DOUBLE_EQ(path->GetPathLength(TSVGMatrix::CreateScaling(3, 3)), 30);
  // Asked again after the scaled length, the plain one must still be 10. It would be 30 if the
  // result under the matrix had been stored in the cache.
  EXPECT_DOUBLE_EQ(path->GetPathLength(), 10);
  TSVGPoint point, tangent;
  // The distance 4 along a line from (0, 0) to (10, 0) gives the point (4, 0), and the tangent
  // comes as a unit vector.
  path->CalcPointOnPath(TSVGMatrix::CreateIdentity(), 4, point, tangent);
  EXPECT_EQ(point, (TSVGPoint{4, 0}));
  EXPECT_EQ(tangent, (TSVGPoint{1, 0}));
}

TEST(D2dPathData, AddAssignAndApplyMatrixKeepGeometryAndBoundsTogether) {
  auto a = MakeRef<TSVGPathDataD2D>();
  a->ParseSVGPathString("M0 0 H10 V10 Z");
  auto b = MakeRef<TSVGPathDataD2D>();
  b->ParseSVGPathString("M0 0 H5");
  // The bounds are read before the path is added to, so a stored value that was not renewed would
  // show in the next check.
  EXPECT_EQ(a->GetBounds(), TSVGRect::Create(0, 0, 10, 10));
  // Shifted by (20, 20), the line of b runs from (20, 20) to (25, 20); together with the triangle
  // the bounds become (0, 0, 25, 20). The matrix applies to the added figures, and b itself stays
  // where it is.
  a->AddPathData(b.get(), TSVGMatrix::CreateTranslation(20, 20));
  EXPECT_EQ(a->GetBounds(), TSVGRect::Create(0, 0, 25, 20));

  RefPtr<ISVGPathData> copy = a->CreateCopy();
  EXPECT_EQ(copy->GetBounds(), a->GetBounds());
  // Lengths of two geometries are compared with a small tolerance, since the copy is measured
  // anew.
  EXPECT_NEAR(copy->GetPathLength(), a->GetPathLength(), 1e-4);

  a->ApplyMatrix(TSVGMatrix::CreateScaling(2, 2));
  EXPECT_EQ(a->GetBounds(), TSVGRect::Create(0, 0, 50, 40));

  // A figure written after the geometry was closed is added, not lost.
  b->BeginFigure();
  // The line at y = 10 joins the one at y = 0. Had the old figure been lost, the top of the bounds
  // would be 10 instead of 0.
  b->MoveTo({0, 10});
  b->LineTo({5, 10});
  b->EndFigure();
  EXPECT_EQ(b->GetBounds(), TSVGRect::Create(0, 0, 5, 10));
}

}  // namespace
}  // namespace vekt
