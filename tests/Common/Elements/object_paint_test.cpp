#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Common/Render/Brushes.h"
#include "tests/Common/Elements/objects_fixture.h"

namespace vekt::test {
namespace {

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kNothing = 0;

uint32_t Alpha(uint32_t aPixel) { return aPixel >> 24; }

TEST_F(ObjectsTest, PaintDrawsContentAndRefreshesTheCache) {
  Load("<vekt-box id='b' x='10' y='10' width='20' height='20' fill='blue' transform='translate(5,5)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint("b");
  EXPECT_EQ(PixelAt(rc.get(), 20, 20), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 12, 12), kNothing);
  EXPECT_EQ(PixelAt(rc.get(), 40, 40), kNothing);

  TTestBox& box = Get<TTestBox>("b");
  ASSERT_EQ(box.GetCacheList().size(), 1u);
  RefPtr<ISVGObjectCache> cache = box.GetCacheList()[0];
  EXPECT_EQ(cache->GetScreenBBox(), TSVGRect::Create(15, 15, 35, 35));
  EXPECT_EQ(cache->GetVersion(), Root->Getversion());
  EXPECT_EQ(cache->GetCVP(), TSVGRect::Create(0, 0, kSize, kSize));
  EXPECT_TRUE(cache->GetCTM().IsEqual(TSVGMatrix::CreateTranslation(5, 5)));
  EXPECT_TRUE(Root->GetCTM().IsIdentity());
}

// Two overlapping squares: a group with opacity is composed once, so the
// overlap is as transparent as the rest; opacity on the shapes adds up.
TEST_F(ObjectsTest, GroupOpacityComposesOnceShapeOpacityPerShape) {
  struct TCase {
    const char* Name;
    const char* GroupOpacity;
    const char* ShapeOpacity;
    uint32_t SingleAlpha;
    uint32_t OverlapAlpha;
  };
  const TCase cases[] = {{"group", "0.5", "1", 128, 128}, {"shapes", "1", "0.5", 128, 191}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string shape = std::string("fill='red' opacity='") + c.ShapeOpacity + "'";
    Load(std::string("<vekt-group id='g' opacity='") + c.GroupOpacity + "'>" +
         "<vekt-box width='40' height='40' " + shape + "/><vekt-box x='20' y='20' width='40' height='40' " +
         shape + "/></vekt-group>");
    RefPtr<TSVGContextD2dWic> rc = Paint("g");
    const uint32_t single = PixelAt(rc.get(), 10, 10);
    const uint32_t overlap = PixelAt(rc.get(), 30, 30);
    EXPECT_NEAR(Alpha(single), c.SingleAlpha, 2);
    EXPECT_NEAR(Alpha(overlap), c.OverlapAlpha, 2);
    EXPECT_EQ((overlap >> 16) & 0xFF, Alpha(overlap));  // red, premultiplied
    EXPECT_EQ(overlap & 0xFFFF, 0u);
  }
}

// Content far wider than the largest bitmap allowed: the group's buffer
// only needs the part that lands in the picture.
TEST_F(ObjectsTest, GroupBufferCoversOnlyThePicture) {
  Load("<vekt-group id='g' opacity='0.5'>"
       "<vekt-box x='-40000' y='8' width='80000' height='16' fill='red'/></vekt-group>");
  RefPtr<TSVGContextD2dWic> rc = Paint("g");
  EXPECT_NEAR(Alpha(PixelAt(rc.get(), 2, 16)), 128, 2);
  EXPECT_NEAR(Alpha(PixelAt(rc.get(), 62, 16)), 128, 2);
  EXPECT_EQ(PixelAt(rc.get(), 32, 40), kNothing);
}

// The clip path is the square (10, 10)-(30, 30). Axis-aligned it becomes a
// clip rectangle; turned a quarter about the centre it goes through the
// element's buffer and the clip path's content, which lands at x 34..54.
TEST_F(ObjectsTest, RectangularClipPathAxisAlignedAndRotated) {
  struct TCase {
    const char* Name;
    const char* Transform;
    TSVGPoint Inside;
    TSVGPoint Outside;
  };
  const TCase cases[] = {{"axis-aligned", "", {20, 20}, {44, 20}},
                         {"rotated", "transform='rotate(90, 32, 32)'", {44, 20}, {20, 20}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(std::string("<vekt-clip id='c'><vekt-box x='10' y='10' width='20' height='20'/></vekt-clip>") +
         "<vekt-box id='b' width='64' height='64' fill='blue' clip-path='url(#c)' " + c.Transform + "/>");
    TTestClip& clip = Get<TTestClip>("c");
    clip.ClipRect = true;
    clip.Rect = TSVGRect::Create(10, 10, 30, 30);
    RefPtr<TSVGContextD2dWic> rc = Paint("b");
    EXPECT_EQ(PixelAt(rc.get(), int(c.Inside.X), int(c.Inside.Y)), kBlue);
    EXPECT_EQ(PixelAt(rc.get(), int(c.Outside.X), int(c.Outside.Y)), kNothing);
    EXPECT_EQ(PixelAt(rc.get(), 60, 60), kNothing);
  }
}

// A viewport (16, 16)-(48, 48) clipping a child that covers everything:
// through a clip rectangle, and under a rotation by 45 degrees through a
// mask buffer shaped like the turned viewport.
TEST_F(ObjectsTest, ViewportClippingAxisAlignedAndRotated) {
  struct TCase {
    const char* Name;
    const char* Transform;
    TSVGPoint Inside;
    TSVGPoint Outside;
  };
  const TCase cases[] = {{"axis-aligned", "", {18, 18}, {32, 12}},
                         {"rotated", "transform='rotate(45, 32, 32)'", {32, 12}, {18, 18}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(std::string("<vekt-viewport id='v' x='16' y='16' width='32' height='32' ") + c.Transform +
         "><vekt-box width='64' height='64' fill='blue'/></vekt-viewport>");
    RefPtr<TSVGContextD2dWic> rc = Paint("v");
    EXPECT_EQ(PixelAt(rc.get(), int(c.Inside.X), int(c.Inside.Y)), kBlue);
    EXPECT_EQ(PixelAt(rc.get(), int(c.Outside.X), int(c.Outside.Y)), kNothing);
    EXPECT_EQ(PixelAt(rc.get(), 32, 32), kBlue);
  }
}

// The filter floods its whole buffer. The buffer is axis-aligned at device
// scale and covers the filter region (the box grown by 4), and is drawn
// back turned: a diamond around the centre, not the square it was painted in.
TEST_F(ObjectsTest, RotatedFilterRunsOnAnUnrotatedBuffer) {
  Load("<vekt-filter id='f' grow='4'/>"
       "<vekt-box id='b' x='20' y='20' width='24' height='24' fill='blue' filter='url(#f)' "
       "transform='rotate(45, 32, 32)'/>");
  Root->SetRenderOptions({sroClippath, sroFilters});
  RefPtr<TSVGContextD2dWic> rc = Paint("b");
  TTestFilter& filter = Get<TTestFilter>("f");
  ASSERT_EQ(filter.AppliedUnder.size(), 1u);
  EXPECT_NEAR(filter.AppliedUnder[0].m12, 0, 1e-9);
  EXPECT_NEAR(filter.AppliedUnder[0].m21, 0, 1e-9);
  EXPECT_NEAR(filter.AppliedUnder[0].m11, 1, 1e-9);
  EXPECT_EQ(PixelAt(rc.get(), 32, 12), TTestFilter::kFlood);
  EXPECT_EQ(PixelAt(rc.get(), 32, 32), TTestFilter::kFlood);
  EXPECT_EQ(PixelAt(rc.get(), 18, 18), kNothing);
}

TEST_F(ObjectsTest, NothingIsPaintedForMissingFilterOrVeto) {
  Load("<vekt-box id='missing' width='64' height='64' fill='blue' filter='url(#none)'/>"
       "<vekt-box id='vetoed' width='64' height='64' fill='blue'/>");
  Root->SetRenderOptions({sroClippath, sroFilters});
  EXPECT_EQ(PixelAt(Paint("missing").get(), 32, 32), kNothing);

  std::vector<TSVGRenderStage> stages;
  Root->SetOnRenderSVGObject([&](ISVGObject*, ISVGObjectCache*, TSVGRenderStage aStage, bool& aRendered) {
    stages.push_back(aStage);
    aRendered = false;
  });
  EXPECT_EQ(PixelAt(Paint("vetoed").get(), 32, 32), kNothing);
  EXPECT_EQ(stages, std::vector<TSVGRenderStage>{rsPainting});
  EXPECT_EQ(Get<TTestBox>("vetoed").PaintCount, 0);
}

TEST_F(ObjectsTest, PersistentBufferKeepsStaticSubtreeUntilVersionOrAnimation) {
  Load("<vekt-group id='g'><vekt-box id='b' x='8' y='8' width='16' height='16' fill='blue'/></vekt-group>");
  Root->SetRenderOptions({sroClippath, sroPersistentBuffers});
  TTestBox& box = Get<TTestBox>("b");
  TSVGObject& group = Get("g");

  EXPECT_EQ(PixelAt(Paint("g").get(), 16, 16), kBlue);
  EXPECT_EQ(box.PaintCount, 1);
  EXPECT_TRUE(group.GetBuffer());
  // Same version: the buffer is drawn, the box is not asked again.
  EXPECT_EQ(PixelAt(Paint("g", false).get(), 16, 16), kBlue);
  EXPECT_EQ(box.PaintCount, 1);
  // Any change of version rebuilds it.
  EXPECT_EQ(PixelAt(Paint("g").get(), 16, 16), kBlue);
  EXPECT_EQ(box.PaintCount, 2);
  // An animated descendant makes the whole chain paint directly.
  box.IsAnimatedInc();
  EXPECT_EQ(group.GetIsAnimatedCounter(), 1);
  EXPECT_EQ(PixelAt(Paint("g", false).get(), 16, 16), kBlue);
  EXPECT_EQ(PixelAt(Paint("g", false).get(), 16, 16), kBlue);
  EXPECT_EQ(box.PaintCount, 4);
  // A full render bypasses the buffers of static subtrees too.
  box.IsAnimatedDec();
  Root->SetRenderMode({rsFullrender});
  Paint("g", false);
  EXPECT_EQ(box.PaintCount, 5);
}

TEST_F(ObjectsTest, DebuggingOutlinesTheScreenBox) {
  Load("<vekt-box id='b' x='10' y='10' width='20' height='20' fill='none'/>");
  Root->SetRenderMode({rsDebugging});
  RefPtr<TSVGContextD2dWic> rc = Paint("b");
  const uint32_t edge = PixelAt(rc.get(), 20, 10);
  EXPECT_GT(Alpha(edge), 0u);
  EXPECT_EQ(edge & 0xFF, Alpha(edge));      // blue only
  EXPECT_EQ((edge >> 8) & 0xFFFF, 0u);
  EXPECT_EQ(PixelAt(rc.get(), 20, 20), kNothing);
}

// A failure while drawing leaves the matrix, the style and the context's
// clip rectangles as they were.
TEST_F(ObjectsTest, FailingPaintRestoresTheRenderState) {
  Load("<vekt-clip id='c'><vekt-box/></vekt-clip>"
       "<vekt-box id='b' width='64' height='64' fill='blue' fail='1' clip-path='url(#c)' transform='translate(2,3)'/>");
  TTestClip& clip = Get<TTestClip>("c");
  clip.ClipRect = true;
  clip.Rect = TSVGRect::Create(0, 0, 8, 8);
  RefPtr<TSVGContextD2dWic> rc = NewContext();
  ASSERT_TRUE(rc->BeginScene());
  EXPECT_THROW(Walk(rc.get(), [&] { Get("b").Paint(Root.get(), false, nullptr); }), Exception);
  EXPECT_TRUE(Root->GetCTM().IsIdentity());
  EXPECT_FALSE(Root->GetCSA()->GetAttribute(atFill));
  auto blue = MakeRef<TSVGSolidBrush>(kBlue);
  rc->ApplyFill(blue.get(), 1, 1, frNonZero);
  rc->FillRect(TSVGRect::Create(0, 0, kSize, kSize));
  rc->EndScene();
  EXPECT_EQ(PixelAt(rc.get(), 40, 40), kBlue);
}

}  // namespace
}  // namespace vekt::test
