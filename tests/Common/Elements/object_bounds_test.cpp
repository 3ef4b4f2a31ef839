/*
 * Checks the sizes objects report and which of them a point finds. The measuring tests go straight
 * from Load to BBox or Size, which reset the root's state and ask one element for its rectangle in
 * picture coordinates. The hit and event tests call Paint first, because the lookup works with
 * what painting left in the element's cache, such as its transform. Expected rectangles are the
 * children's boxes taken through the transforms by hand, and the same root serves both halves, so
 * a measurement must leave its matrix as it found it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Common/Elements/objects_fixture.h"

namespace vekt::test {
namespace {

// Wraps the root-level entry points of an object. The null passed to them stands where a container
// would hand its own cache to a child, so the element under test is treated as having no parent.
class ObjectBoundsTest : public ObjectsTest {
 protected:
  // The state a measuring entry of the root sets up.
  void StartMeasure() {
    // Starting from identity makes the results picture coordinates, and resetting the style keeps
    // one measurement in a test from colouring the next.
    Root->GetCSA()->Init();
    Root->CTMSetIdentity();
    Root->CVPSet(TSVGRect::Create(0, 0, kSize, kSize));
  }
  TSVGRect BBox(const std::string& aID, TSVGBoundsInclusionSet aBounds) {
    StartMeasure();
    return Get(aID).CalcBBoxScreenIndirect(Root.get(), nullptr, aBounds);
  }
  TSVGRect Size(const std::string& aID) {
    StartMeasure();
    return Get(aID).CalcSizeScreenIndirect(Root.get(), nullptr);
  }
  // Does no StartMeasure: the point is in picture coordinates and the element must have been
  // painted before, or nothing is found.
  RefPtr<ISVGObject> HitAt(const std::string& aID, double aX, double aY, bool aIfHitTest = false) {
    return Get(aID).ObjectAtPtIndirect(Root.get(), nullptr, {aX, aY}, aIfHitTest);
  }
  ISVGObject* Object(const std::string& aID) { return &Get(aID); }
};

TEST_F(ObjectBoundsTest, GroupBoxIsUnionOfChildrenAndClippedByViewport) {
  Load("<vekt-group id='g' transform='translate(10,0)'><vekt-box width='10' height='10'/>"
       "<vekt-box x='20' y='30' width='10' height='10' transform='scale(2)'/></vekt-group>"
       "<vekt-viewport id='v' width='30' height='30'><vekt-box width='100' height='100'/></vekt-viewport>"
       "<vekt-box id='hidden' display='none'/>");
  // The first box moves to x 10..20. The second is scaled to (40, 60)-(60, 80) and then moved to
  // (50, 60)-(70, 80), which gives the union (10, 0)-(70, 80).
  EXPECT_EQ(BBox("g", {biFill}), TSVGRect::Create(10, 0, 70, 80));
  EXPECT_EQ(BBox("v", {biFill}), TSVGRect::Create(0, 0, 100, 100));
  // The child is 100 wide either way; biClipped is what brings the viewport's 30 by 30 into the
  // result.
  EXPECT_EQ(BBox("v", {biFill, biClipped}), TSVGRect::Create(0, 0, 30, 30));
  EXPECT_TRUE(RectIsUndefined(BBox("hidden", {biFill})));
  EXPECT_TRUE(Root->GetCTM().IsIdentity());
}

// A child with opacity 0 paints nothing but still takes its place in the
// group's box (a transparent rectangle that sizes a filter or clip region),
// while the painted size leaves it out.
TEST_F(ObjectBoundsTest, InvisibleChildCountsInTheBoxButNotInThePaintedSize) {
  Load("<vekt-group id='g'><vekt-box width='10' height='10'/>"
       "<vekt-box x='40' y='40' width='10' height='10' opacity='0'/></vekt-group>"
       "<vekt-group id='only'><vekt-group opacity='0'><vekt-box x='5' y='5' width='10' height='10'/>"
       "</vekt-group></vekt-group>");
  // The transparent box spans 40..50 and stretches the union to 50, while the size below stops at
  // the first box's 10.
  EXPECT_EQ(BBox("g", {biFill}), TSVGRect::Create(0, 0, 50, 50));
  EXPECT_EQ(Size("g"), TSVGRect::Create(0, 0, 10, 10));
  EXPECT_EQ(BBox("only", {biFill}), TSVGRect::Create(5, 5, 15, 15));
  EXPECT_TRUE(RectIsUndefined(Size("only")));
}

TEST_F(ObjectBoundsTest, SizeGrowsByFilterRegionAndShrinksToClipPath) {
  Load("<vekt-filter id='f' grow='5'/><vekt-clip id='c'><vekt-box width='15' height='15'/></vekt-clip>"
       "<vekt-box id='filtered' x='10' y='10' width='10' height='10' filter='url(#f)'/>"
       "<vekt-box id='clipped' x='10' y='10' width='10' height='10' clip-path='url(#c)'/>"
       "<vekt-group id='g' transform='translate(1,2)'><vekt-box x='10' y='10' width='10' height='10' "
       "filter='url(#f)'/></vekt-group>");
  Root->SetRenderOptions({sroClippath, sroFilters});
  // 10..20 grown by 5 on each side gives 5..25.
  EXPECT_EQ(Size("filtered"), TSVGRect::Create(5, 5, 25, 25));
  // The clip content covers 0..15, so only 10..15 of the box is left.
  EXPECT_EQ(Size("clipped"), TSVGRect::Create(10, 10, 15, 15));
  // The child's filtered 5..25 moved by (1, 2): a group's size includes the effects of its
  // children.
  EXPECT_EQ(Size("g"), TSVGRect::Create(6, 7, 26, 27));
  // The filter takes its region from this box on the root; it must not linger once measuring is
  // done.
  EXPECT_TRUE(RectIsUndefined(Root->GetCBBox()));

  std::vector<TSVGRenderStage> stages;
  // Setting aRendered to false vetoes the element, which then has no size. The handler writes to a
  // local vector, so it must not be called after this test ends.
  Root->SetOnRenderSVGObject([&](ISVGObject*, ISVGObjectCache*, TSVGRenderStage aStage, bool& aRendered) {
    stages.push_back(aStage);
    aRendered = false;
  });
  EXPECT_TRUE(RectIsUndefined(Size("filtered")));
  EXPECT_EQ(stages, std::vector<TSVGRenderStage>{rsMeasuring});
}

// Two squares overlapping at (20..30, 20..30); the second is on top.
TEST_F(ObjectBoundsTest, HitTestFindsTopmostPaintedDescendant) {
  Load("<vekt-group id='g'><vekt-box id='a' width='30' height='30' fill='red'/>"
       "<vekt-box id='b' x='20' y='20' width='30' height='30' fill='blue'/>"
       "<vekt-box id='s' x='40' y='0' width='20' height='10' fill='none' stroke='black'/></vekt-group>"
       "<vekt-box id='unpainted' width='64' height='64'/>");
  Paint("g");
  // The group's screen box covers its descendants.
  EXPECT_EQ(Get("g").GetCacheList()[0]->GetScreenBBox(), TSVGRect::Create(0, 0, 60, 50));
  struct TCase {
    TSVGPoint Point;
    const char* Expected;  // null: nothing
  };
  // (25, 25) lies in both squares and goes to the later sibling. For the stroked square, (50, 5)
  // is inside the inner edge 41..59 and misses, while (40.5, 5) falls between the outer edge 39
  // and the inner edge 41.
  const TCase cases[] = {
      {{5, 5}, "a"},    {{25, 25}, "b"},   {{45, 45}, "b"},    {{55, 45}, nullptr},
      {{50, 5}, nullptr},  // inside the stroked square, away from its outline
      {{40.5, 5}, "s"},    // on its outline
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Point.X) + "," + std::to_string(c.Point.Y));
    RefPtr<ISVGObject> hit = HitAt("g", c.Point.X, c.Point.Y);
    EXPECT_EQ(hit.get(), c.Expected ? Object(c.Expected) : nullptr);
  }
  // Only g was painted, so this box has no painted state to test against, although (5, 5) lies
  // within its rectangle.
  EXPECT_EQ(HitAt("unpainted", 5, 5), nullptr);

  // Asking only for elements that take part in hit tests.
  EXPECT_EQ(HitAt("g", 5, 5, true), nullptr);
  // The flag takes effect without painting again.
  Get("a").SetHitTest(true);
  EXPECT_EQ(HitAt("g", 5, 5, true).get(), Object("a"));
  EXPECT_TRUE(Root->GetCTM().IsIdentity());
}

TEST_F(ObjectBoundsTest, HitTestUsesThePaintedTransform) {
  Load("<vekt-group id='g' transform='rotate(90, 32, 32)'><vekt-box id='a' width='20' height='10'/></vekt-group>");
  Paint("g");
  // (0..20, 0..10) turned about the centre lands at x 54..64, y 0..20.
  EXPECT_EQ(HitAt("g", 58, 15).get(), Object("a"));
  // This point is inside the box as written in the document but outside the place where it was
  // painted.
  EXPECT_EQ(HitAt("g", 15, 5), nullptr);
}

struct TEventCase {
  const char* Name;
  const char* Style;
  bool InteriorHit;
  bool OutlineHit;
};

// The box spans (10, 10)-(30, 30); the interior point is (20, 20), the
// outline point (10.5, 20).
TEST_F(ObjectBoundsTest, EventCaptureByPointerEventsAndVisibility) {
  // The outline point lies inside the rectangle 10..30 as well as in the stroke band 9..11, so a
  // case that accepts the fill hits at both points, and only a stroke-only case tells them apart.
  const TEventCase cases[] = {
      {"default on a filled box", "fill='blue'", true, true},
      {"none", "fill='blue' pointer-events='none'", false, false},
      {"hidden under visiblePainted", "fill='blue' visibility='hidden'", false, false},
      {"hidden under painted", "fill='blue' visibility='hidden' pointer-events='painted'", true, true},
      {"hidden under fill", "fill='blue' visibility='hidden' pointer-events='fill'", true, true},
      {"stroke only", "fill='blue' stroke='red' pointer-events='stroke'", false, true},
      {"visible ignores paints", "fill='none' pointer-events='visible'", true, true},
      {"painted stroke without fill", "fill='none' stroke='red'", false, true},
      {"all on a hidden unpainted box", "fill='none' visibility='hidden' pointer-events='all'", true, true},
  };
  for (const TEventCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(std::string("<vekt-group id='g'><vekt-box id='b' x='10' y='10' width='20' height='20' ") + c.Style +
         "/></vekt-group>");
    Paint("g");
    for (const auto& [point, expected] :
         {std::pair{TSVGPoint{20, 20}, c.InteriorHit}, std::pair{TSVGPoint{10.5, 20}, c.OutlineHit}}) {
      // The manager keeps its target and appends elements, so without this the previous point's
      // result would still be there.
      Root->Events->Clear();
      Root->Events->Point = point;
      Get("g").EventCaptureIndirect(Root.get(), nullptr);
      ASSERT_EQ(Root->Events->GetTarget() != nullptr, expected) << point.X;
      if (!expected) continue;
      // The target is held as an ISVGElement pointer, so the object is cast to that base before
      // the addresses are compared.
      EXPECT_EQ(Root->Events->GetTarget().get(), static_cast<ISVGElement*>(&Get("b")));
      // The propagation path: the element, then its ancestors along the path.
      ASSERT_EQ(Root->Events->Elements.size(), 2u);
      EXPECT_EQ(Root->Events->Elements[1].get(), static_cast<ISVGElement*>(&Get("g")));
    }
  }
}

}  // namespace
}  // namespace vekt::test
