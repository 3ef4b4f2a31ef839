/*
 * Checks how element objects keep a cache for each path that reaches them, and how styles and
 * transforms feed the decisions made before drawing. A path is identified by the parent's cache,
 * so an object's caches form chains that invalidation, screen boxes and animation counts travel
 * along. The table-driven tests share one sequence: load markup, initialise the root's style
 * attributes, apply the element's style, then ask for a matrix, a rendering decision or a
 * rectangle. Style has to be applied before the question, because the answers depend on it. The
 * root also carries the current viewport and matrix, which the tests set explicitly wherever a
 * result depends on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Common/Core/ValueWriters.h"
#include "tests/Common/Elements/objects_fixture.h"

namespace vekt::test {
namespace {

// Compares each coordinate with an absolute tolerance of 1e-9, because the sine and cosine of a
// quarter turn are not exact in floating point.
void ExpectPoint(const TSVGPoint& aActual, double aX, double aY) {
  EXPECT_NEAR(aActual.X, aX, 1e-9);
  EXPECT_NEAR(aActual.Y, aY, 1e-9);
}

// Two paths reach the box: through group cache ga and through gb, as two
// use elements would.
TEST_F(ObjectsTest, OneCachePerPathAndInvalidationPerPath) {
  Load("<vekt-group id='g'><vekt-box id='b'/></vekt-group>");
  TSVGObject& group = Get("g");
  TSVGObject& box = Get("b");
  RefPtr<ISVGObjectCache> ga = group.ObjectCacheFindOrCreate(nullptr);
  // The group's own cache serves as the parent here, which gives the same group a second path
  // without a second element. The resulting chains are ga, ga-gb, ga-ba and ga-gb-bb.
  RefPtr<ISVGObjectCache> gb = group.ObjectCacheFindOrCreate(ga.get());
  RefPtr<ISVGObjectCache> ba = box.ObjectCacheFindOrCreate(ga.get());
  RefPtr<ISVGObjectCache> bb = box.ObjectCacheFindOrCreate(gb.get());
  // Asking again for a known path returns the existing cache and adds nothing. It also makes that
  // cache current again: bb was the last one created, yet ba is current afterwards.
  EXPECT_EQ(box.ObjectCacheFindOrCreate(ga.get()), ba);
  EXPECT_EQ(box.GetCurCache(), ba);
  EXPECT_EQ(box.GetCacheList().size(), 2u);
  EXPECT_EQ(ba->GetOwner(), static_cast<ISVGObject*>(&box));
  EXPECT_EQ(ba->GetParentCache(), ga.get());
  // A common starting version makes each later drop readable as the number of invalidations that
  // reached a cache.
  for (const RefPtr<ISVGObjectCache>& cache : {ga, gb, ba, bb}) cache->SetVersion(5);

  // Through the path of gb only: gb and the box below it.
  group.ObjectCacheInvalidate(ga.get());
  // The argument selects caches by their parent, so ga itself is untouched although it belongs to
  // the same group. gb has ga as its parent and drops from 5 to 4, and bb follows because its
  // parent is gb.
  EXPECT_EQ(ga->GetVersion(), 5);
  EXPECT_EQ(gb->GetVersion(), 4);
  EXPECT_EQ(ba->GetVersion(), 5);
  EXPECT_EQ(bb->GetVersion(), 4);
  // All paths.
  group.ObjectCacheInvalidate(nullptr);
  // Null means all paths here, whereas for finding, creating and clearing it names the single path
  // without a parent. bb goes from 4 to 3, so one call lowers it once, even though it sits two
  // levels below ga.
  EXPECT_EQ(ga->GetVersion(), 4);
  EXPECT_EQ(ba->GetVersion(), 4);
  EXPECT_EQ(bb->GetVersion(), 3);

  // Screen boxes add up along the path, not into the cache itself.
  ga->SetScreenBBox(TSVGRect::CreateUndefined());
  // ga starts undefined and gb starts with a small box away from the added one, so the results
  // show what is passed upwards. gb becomes the union (0,0)-(20,20), while ga receives only the
  // added (10,10)-(20,20), not gb's union.
  gb->SetScreenBBox(TSVGRect::Create(0, 0, 1, 1));
  bb->SetScreenBBox(TSVGRect::Create(5, 5, 6, 6));
  bb->ScreenBBoxAdd(TSVGRect::Create(10, 10, 20, 20));
  EXPECT_EQ(bb->GetScreenBBox(), TSVGRect::Create(5, 5, 6, 6));
  EXPECT_EQ(gb->GetScreenBBox(), TSVGRect::Create(0, 0, 20, 20));
  EXPECT_EQ(ga->GetScreenBBox(), TSVGRect::Create(10, 10, 20, 20));

  // Only the cache whose parent is ga leaves the list; bb stays, although ga is further up its
  // chain.
  box.ObjectCacheClear(ga.get());
  EXPECT_EQ(box.GetCacheList().size(), 1u);
  EXPECT_EQ(box.GetCacheList()[0], bb);
}

// An element reached along many paths finds each path's cache while the
// list grows past the point where it is indexed, and while caches leave in
// an order that moves the others within the list.
TEST_F(ObjectsTest, EveryPathFindsItsCacheAsCachesComeAndGo) {
  Load("<vekt-group id='g'><vekt-box id='b'/></vekt-group>");
  TSVGObject& group = Get("g");
  TSVGObject& box = Get("b");
  // The first parent is null, so the path without a parent is tested as a key like the others.
  std::vector<RefPtr<ISVGObjectCache>> parents{nullptr};
  // Each group cache is created under the previous one, which yields 19 distinct parents and, with
  // null, 20 paths to the box.
  for (int i = 1; i < 20; ++i) parents.push_back(group.ObjectCacheFindOrCreate(parents.back().get()));
  std::vector<RefPtr<ISVGObjectCache>> own;
  for (const RefPtr<ISVGObjectCache>& parent : parents) {
    own.push_back(box.ObjectCacheFindOrCreate(parent.get()));
    // All earlier paths are looked up again after each insertion, so a failure shows at the list
    // size where it first occurs. The assertion stops the test there instead of repeating the
    // failure for larger lists.
    for (size_t i = 0; i < own.size(); ++i) ASSERT_EQ(box.ObjectCacheFind(parents[i].get()), own[i].get()) << i;
  }
  EXPECT_EQ(box.GetCacheList().size(), parents.size());
  // A repeated request in the long list must still return the old cache and move the current cache
  // back from the last one created to this one.
  EXPECT_EQ(box.ObjectCacheFindOrCreate(parents[3].get()), own[3]);
  EXPECT_EQ(box.GetCurCache(), own[3]);

  // Front, middle and back leave; the rest are still found.
  for (size_t gone : {0u, 10u, 19u, 1u}) box.ObjectCacheClear(parents[gone].get());
  // The cleared paths must be reported as missing as well. An index left pointing at an old
  // position would return a neighbour's cache, which comparing with own[i] exposes.
  for (size_t i = 0; i < parents.size(); ++i) {
    const bool gone = i == 0 || i == 1 || i == 10 || i == 19;
    EXPECT_EQ(box.ObjectCacheFind(parents[i].get()), gone ? nullptr : own[i].get()) << i;
  }
  EXPECT_EQ(box.GetCacheList().size(), parents.size() - 4);
  // A cleared path gets a new cache; clearing every path empties the list,
  // and a path reached again afterwards gets a cache once more.
  RefPtr<ISVGObjectCache> again = box.ObjectCacheFindOrCreate(parents[10].get());
  // own still holds the cleared cache, so its memory cannot be reused and a different pointer
  // really means a new object.
  EXPECT_NE(again, own[10]);
  // A cache that outlives its removal no longer names an owner, so holders of a reference can tell
  // that it is detached.
  EXPECT_EQ(own[10]->GetOwner(), nullptr);
  // Paths 0, 1 and 19 were cleared earlier and have no cache now, so this loop also covers
  // clearing a path that has nothing to remove.
  for (const RefPtr<ISVGObjectCache>& parent : parents) box.ObjectCacheClear(parent.get());
  EXPECT_TRUE(box.GetCacheList().empty());
  EXPECT_EQ(box.ObjectCacheFind(parents[5].get()), nullptr);
  EXPECT_EQ(box.ObjectCacheFindOrCreate(parents[5].get())->GetParentCache(), parents[5].get());
  EXPECT_EQ(box.GetCacheList().size(), 1u);
}

TEST_F(ObjectsTest, AnimatedDescendantsAreCountedOnEveryAncestorOnce) {
  Load("<vekt-group id='outer'><vekt-group id='g'><vekt-box id='b'/></vekt-group></vekt-group>");
  TSVGObject& outer = Get("outer");
  TSVGObject& group = Get("g");
  TSVGObject& box = Get("b");
  RefPtr<ISVGObjectCache> o = outer.ObjectCacheFindOrCreate(nullptr);
  RefPtr<ISVGObjectCache> g1 = group.ObjectCacheFindOrCreate(o.get());
  // Only g1 leads on to outer; g2 has no parent. The box is therefore reached through two group
  // caches but a single outer cache.
  RefPtr<ISVGObjectCache> g2 = group.ObjectCacheFindOrCreate(nullptr);
  box.ObjectCacheFindOrCreate(g1.get());
  box.ObjectCacheFindOrCreate(g2.get());

  box.IsAnimatedInc();
  EXPECT_EQ(box.GetIsAnimatedCounter(), 1);
  EXPECT_EQ(group.GetIsAnimatedCounter(), 1);  // two paths, one owner
  EXPECT_EQ(outer.GetIsAnimatedCounter(), 1);
  // The second decrement meets a counter already at 0, which must stay there for the box and its
  // ancestors instead of going negative.
  box.IsAnimatedDec();
  box.IsAnimatedDec();
  EXPECT_EQ(box.GetIsAnimatedCounter(), 0);
  EXPECT_EQ(group.GetIsAnimatedCounter(), 0);

  // Caches of a group that dropped its own stay usable below it.
  group.InitBuffers();
  EXPECT_TRUE(group.GetCacheList().empty());
  // The box's cache keeps its link to the group's cache after the group has emptied its list. The
  // parent is still a valid object, but it has lost its owner.
  ISVGObjectCache* parent = box.GetCacheList()[0]->GetParentCache();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetOwner(), nullptr);
  // Counting upwards has to cope with a parent cache that has no owner: the group is no longer
  // reached, so its counter stays 0.
  box.IsAnimatedInc();
  EXPECT_EQ(group.GetIsAnimatedCounter(), 0);
}

TEST_F(ObjectsTest, SetAttributeOutdatesAllPathsAndMarksAnimated) {
  Load("<vekt-group id='g'><vekt-box id='b'/></vekt-group>");
  TSVGObject& group = Get("g");
  RefPtr<ISVGObjectCache> g = group.ObjectCacheFindOrCreate(nullptr);
  RefPtr<ISVGObjectCache> b = Get("b").ObjectCacheFindOrCreate(g.get());
  // Both versions start at 3, so a drop in either one can only come from the attribute change
  // below.
  g->SetVersion(3);
  b->SetVersion(3);
  TSVGTransform translate;
  translate.SetTranslate(SVGDim(4), SVGDim(5));
  group.SetTransform({translate});
  ASSERT_EQ(group.GetTransform().size(), 1u);
  // The translation by (4, 5) takes (1, 1) to (5, 6), which shows that the list was stored as
  // given.
  ExpectPoint(TSVGMatrix::Multiply(TSVGPoint{1, 1}, CalcMatrixFromTransformList(group.GetTransform(), nullptr)),
              5, 6);
  // Only a drop is required, not a particular number of steps. The child's cache has to fall too,
  // since its place depends on the group's transform.
  EXPECT_LT(g->GetVersion(), 3);
  EXPECT_LT(b->GetVersion(), 3);
  EXPECT_TRUE(group.GetIsAnimated());
}

// One row of markup and its result. Attributes is inserted into the box's start tag, so it needs
// its own quotes.
struct TTransformCase {
  const char* Name;
  const char* Attributes;
  TSVGPoint Expected;  // where (100, 100) goes
};

// The box spans (100, 100) to (200, 300); a quarter turn maps (x, y) about
// the centre c to (c.x - (y - c.y), c.y + (x - c.x)).
TEST_F(ObjectsTest, TransformTurnsAboutOriginWithinBox) {
  // For fill-box the centre is (150, 200), so (100, 100) goes to (150 + 100, 200 - 50) = (250,
  // 150). For 50% 50% the 64 x 64 viewport gives the centre (32, 32), hence (32 - 68, 32 + 68) =
  // (-36, 100). The translation takes 10% of the width 100 and 50% of the height 200, which adds
  // (10, 100).
  const TTransformCase cases[] = {
      {"attribute turns about user origin", "transform='rotate(90)'", {-100, 100}},
      {"css without box or origin turns about 0 0", "style='transform: rotate(90deg)'", {-100, 100}},
      {"css fill-box turns about the box centre", "style='transform: rotate(90deg); transform-box: fill-box'",
       {250, 150}},
      {"css origin of lengths", "style='transform: rotate(90deg); transform-origin: 100px 100px'", {100, 100}},
      {"css origin in the view box", "style='transform: rotate(90deg); transform-origin: 50% 50%'", {-36, 100}},
      {"css translation percentages refer to the box",
       "style='transform: translate(10%, 50%); transform-box: fill-box'", {110, 200}},
  };
  for (const TTransformCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(std::string("<vekt-box id='b' x='100' y='100' width='100' height='200' ") + c.Attributes + "/>");
    TSVGObject& box = Get("b");
    Root->GetCSA()->Init();
    // This viewport is the reference for the percentage origin, so it must be set before the
    // matrix is calculated.
    Root->CVPSet(TSVGRect::Create(0, 0, 64, 64));
    box.ApplyStyle(Root.get(), Root->CSASave());
    const TSVGMatrix m = box.CalcUserMatrix(Root.get());
    ExpectPoint(TSVGMatrix::Multiply(TSVGPoint{100, 100}, m), c.Expected.X, c.Expected.Y);
    // Calculating the matrix must leave the viewport as it was, including in the rows that refer
    // to the box instead.
    EXPECT_EQ(Root->GetCVP(), TSVGRect::Create(0, 0, 64, 64));
  }
}

TEST_F(ObjectsTest, AnimatedTransformFollowsOwnTransformAndUpdateCTMKeepsIt) {
  Load("<vekt-box id='b' transform='scale(2)'/>");
  TSVGObject& box = Get("b");
  // The order of the two transforms matters: scaling first takes (1, 1) to (2, 2) and the animated
  // translation then to (3, 2). The other way round the result would be (4, 2).
  box.SetAnimatedTransform(TSVGMatrix::CreateTranslation(1, 0));
  Root->GetCSA()->Init();
  box.ApplyStyle(Root.get(), Root->CSASave());
  // The cache has to exist before UpdateCTM runs, which stores the user matrix in it.
  RefPtr<ISVGObjectCache> cache = box.ObjectCacheFindOrCreate(nullptr);
  // The matrix already in force is applied last, so (3, 2) ends at (3, 12). The cache keeps the
  // user matrix without this outer part.
  Root->CTMRestore(TSVGMatrix::CreateTranslation(0, 10));
  box.UpdateCTM(Root.get());
  ExpectPoint(TSVGMatrix::Multiply(TSVGPoint{1, 1}, cache->GetUserMatrix()), 3, 2);
  ExpectPoint(TSVGMatrix::Multiply(TSVGPoint{1, 1}, Root->GetCTM()), 3, 12);
}

// ClippathRendering says whether the question is asked while a clip path is being rendered, where
// an opacity of 0 does not remove the element.
struct TRenderedCase {
  const char* Name;
  const char* Element;
  bool ClippathRendering;
  bool Expected;
};

TEST_F(ObjectsTest, IsRenderedByDisplayConditionsAndOpacity) {
  // The last two rows differ on purpose: a reference to a clip path that does not exist is
  // ignored, while an existing one without content clips everything away and the element is not
  // rendered.
  const TRenderedCase cases[] = {
      {"plain", "<vekt-box id='x'/>", false, true},
      {"display none", "<vekt-box id='x' display='none'/>", false, false},
      {"hidden is still rendered", "<vekt-box id='x' visibility='hidden'/>", false, true},
      {"empty required features", "<vekt-box id='x' requiredFeatures=''/>", false, false},
      {"required extension", "<vekt-box id='x' requiredExtensions='http://example.org/x'/>", false, false},
      {"switch ignores conditions", "<vekt-switch id='x' requiredFeatures=''/>", false, true},
      {"symbol ignores display", "<vekt-symbol id='x' display='none'/>", false, true},
      {"switch honours display", "<vekt-switch id='x' display='none'/>", false, false},
      {"opacity 0", "<vekt-box id='x' opacity='0'/>", false, false},
      {"opacity 0 inside a clip path", "<vekt-box id='x' opacity='0'/>", true, true},
      {"missing clip path", "<vekt-box id='x' clip-path='url(#none)'/>", false, true},
      {"empty clip path", "<vekt-clip id='c'/><vekt-box id='x' clip-path='url(#c)'/>", false, false},
  };
  for (const TRenderedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Element);
    TSVGObject& element = Get("x");
    Root->GetCSA()->Init();
    element.ApplyStyle(Root.get(), Root->CSASave());
    // The increment is paired with the decrement after the check. A row that left the counter
    // raised would change the opacity result of the rows after it.
    if (c.ClippathRendering) Root->ClippathRenderingInc();
    EXPECT_EQ(element.GetIsRendered(Root.get()), c.Expected);
    if (c.ClippathRendering) Root->ClippathRenderingDec();
  }
}

// Options holds the features switched on for the row, and RotatedCTM chooses a matrix that turns
// the axes instead of only scaling them.
struct TBufferCase {
  const char* Name;
  const char* Element;
  TSVGRenderOptions Options;
  bool RotatedCTM;
  bool Expected;
};

TEST_F(ObjectsTest, BufferDecisions) {
  // These sets differ only in filters. Masks have no set of their own in the table: with
  // sroClippath a mask needs a buffer, with no options it does not.
  const TSVGRenderOptions clip{sroClippath};
  const TSVGRenderOptions all{sroClippath, sroFilters};
  const TBufferCase cases[] = {
      {"plain group", "<vekt-group id='x'/>", all, false, false},
      {"group opacity", "<vekt-group id='x' opacity='0.5'/>", all, false, true},
      {"shape opacity is drawn directly", "<vekt-box id='x' opacity='0.5'/>", all, false, false},
      {"isolation", "<vekt-box id='x' style='isolation: isolate'/>", all, false, true},
      {"filter", "<vekt-box id='x' filter='url(#f)'/>", all, false, true},
      {"filter switched off", "<vekt-box id='x' filter='url(#f)'/>", clip, false, false},
      {"mask", "<vekt-box id='x' mask='url(#m)'/>", clip, false, true},
      {"mask switched off", "<vekt-box id='x' mask='url(#m)'/>", TSVGRenderOptions{}, false, false},
      {"rectangular clip path", "<vekt-clip id='r'/><vekt-box id='x' clip-path='url(#r)'/>", clip, false, false},
      {"rectangular clip path rotated", "<vekt-clip id='r'/><vekt-box id='x' clip-path='url(#r)'/>", clip, true,
       true},
      {"shaped clip path", "<vekt-clip id='s'/><vekt-box id='x' clip-path='url(#s)'/>", clip, false, true},
      {"missing clip path", "<vekt-box id='x' clip-path='url(#none)'/>", clip, false, false},
      {"clip path of another kind", "<vekt-group id='g'/><vekt-box id='x' clip-path='url(#g)'/>", clip, false,
       false},
  };
  for (const TBufferCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Element);
    RefPtr<ISVGElement> rect;
    // Only the clip with id r is made rectangular; s keeps its default and so counts as shaped.
    // Rows without r skip this step.
    if (Doc->ElementTryFind("r", rect)) dynamic_cast<TTestClip&>(*rect).ClipRect = true;
    Root->SetRenderOptions(c.Options);
    TSVGObject& element = Get("x");
    Root->GetCSA()->Init();
    // Unequal scaling keeps a rectangle aligned with the axes, so a rectangular clip needs no
    // buffer. After a rotation it is no longer aligned, and the same clip path needs one.
    Root->CTMRestore(c.RotatedCTM ? TSVGMatrix::CreateRotation(0.3) : TSVGMatrix::CreateScaling(2, 3));
    element.ApplyStyle(Root.get(), Root->CSASave());
    EXPECT_EQ(element.GetHasBuffer(Root.get()), c.Expected);
  }
}

TEST_F(ObjectsTest, GroupOpacityOnlyForContainerKinds) {
  Load("<vekt-group id='g' opacity='0.5'/><vekt-switch id='s' opacity='0.5'/><vekt-box id='b' opacity='0.5'/>"
       "<vekt-group id='o' opacity='1'/>");
  // The box is refused because of its kind, despite its opacity of 0.5. The group o is of the
  // right kind, but an opacity of 1 leaves nothing to blend as a group.
  const std::pair<const char*, bool> cases[] = {{"g", true}, {"s", true}, {"b", false}, {"o", false}};
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id);
    Root->GetCSA()->Init();
    Get(id).ApplyStyle(Root.get(), Root->CSASave());
    EXPECT_EQ(Get(id).GetHasGroupOpacity(Root.get()), expected);
  }
}

TEST_F(ObjectsTest, RegionsInUserSpaceAndBoundingBoxUnits) {
  Root->CVPSet(TSVGRect::Create(0, 0, 200, 100));
  // In bounding box units, offsets count from the box's corner: x -0.1 gives 10 - 10 = 0 and y 10%
  // gives 20 + 5 = 25. The size 1.2 by 20 becomes 120 by 10, so that region ends at (120, 35).
  const TSVGRect box = TSVGRect::Create(10, 20, 110, 70);  // 100 x 50
  const TSVGRect fallback = TSVGRect::Create(-1, -2, 3, 4);
  const TSVGDimension none = SVGDimUndefined();
  // In user space, 50% refers to the viewport height of 100 and gives 50. The missing height comes
  // from the fallback's own height, 4 - (-2) = 6, so the region ends at 50 + 6 = 56.
  EXPECT_EQ(CalcRegion(Root.get(), SVGDim(5), SVGDim(50, dimPerc), SVGDim(10), none, fallback, ouUserSpaceOnUse,
                       box),
            TSVGRect::Create(5, 50, 15, 56));
  // 1.2 is 120 %, 20 is 20 %, a percentage stays one.
  EXPECT_EQ(CalcRegion(Root.get(), SVGDim(-0.1), SVGDim(10, dimPerc), SVGDim(1.2), SVGDim(20), fallback,
                       ouObjectBoundingBox, box),
            TSVGRect::Create(0, 25, 120, 35));
  // A length with a unit counts by its user units: 0.375pt is 0.5 (50 %),
  // 0.25in is 24 (24 %), 0.75pt is 1 (100 %).
  EXPECT_EQ(CalcRegion(Root.get(), SVGDim(0.375, dimPt), SVGDim(0), SVGDim(0.25, dimIn), SVGDim(0.75, dimPt),
                       fallback, ouObjectBoundingBox, box),
            TSVGRect::Create(60, 20, 84, 70));
  // With all four values missing, the fallback comes back unchanged, even when the units are
  // undefined.
  EXPECT_EQ(CalcRegion(Root.get(), none, none, none, none, fallback, ouUndefined, box), fallback);
  // Bounding box units without a box yield an undefined region; the fallback does not step in
  // here.
  EXPECT_TRUE(RectIsUndefined(CalcRegion(Root.get(), SVGDim(0), SVGDim(0), SVGDim(1), SVGDim(1), fallback,
                                         ouObjectBoundingBox, TSVGRect::CreateUndefined())));
  EXPECT_EQ(Root->GetCVP(), TSVGRect::Create(0, 0, 200, 100));
}

TEST_F(ObjectsTest, ClipPropertyMovesTheEdgesInwards) {
  Load("<vekt-box id='auto'/><vekt-box id='clip' style='clip: rect(1px, 2px, 3px, 4px)'/>");
  const TSVGRect rect = TSVGRect::Create(0, 0, 100, 50);
  // The four lengths are top, right, bottom and left, each measured inwards from its own edge:
  // left 0 + 4, top 0 + 1, right 100 - 2 = 98, bottom 50 - 3 = 47. Without the property the
  // rectangle passes through unchanged.
  for (const auto& [id, expected] :
       {std::pair{"auto", rect}, std::pair{"clip", TSVGRect::Create(4, 1, 98, 47)}}) {
    SCOPED_TRACE(id);
    Root->GetCSA()->Init();
    Get(id).ApplyStyle(Root.get(), Root->CSASave());
    EXPECT_EQ(Get(id).CalcCliprect(Root.get(), rect), expected);
  }
}

}  // namespace
}  // namespace vekt::test
