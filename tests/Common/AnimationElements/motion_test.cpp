/*
 * Seeks small animated documents to fixed times and checks where the target ends up. One
 * parameterised test runs a table of motion cases and reads the shift and the turn from the
 * animated matrix; the other tests edit mpath children between two seeks, or paint the document
 * and read alpha back from the bitmap. The order is load, seek, then read or paint, because the
 * results asked for belong to the last seek. Times are in milliseconds, so 5000 is halfway through
 * a dur of 10s.
 */
#include <cmath>
#include <string>

#include "Common/AnimationElements/AnimateMotion.h"
#include "Common/Render/MapData.h"
#include "tests/Common/AnimationElements/animation_fixture.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {
namespace {

// One row of the table. Name becomes the suffix of the generated test's name, so it must be unique
// and hold only letters, digits and underscores.
struct TMotionCase {
  const char* Name;
  const char* Animation;
  uint32_t Time;
  TSVGPoint Origin;  // where the target's origin moves
  double Angle;      // its turn in degrees
};

class MotionTest : public AnimationTest, public ::testing::WithParamInterface<TMotionCase> {};

TEST_P(MotionTest, OriginAndTurnAtTime) {
  const TMotionCase& c = GetParam();
  // The animation is a child of the rect and so moves it. The track runs down while most case
  // paths run to the right, so an mpath that is followed shows in Y instead of X.
  Load(std::string("<path id='track' d='M0,0 L0,100'/><rect id='r' width='10' height='10'>") + c.Animation +
       "</rect>");
  Seek(c.Time);
  const TSVGMatrix m = Element("r").GetAnimatedTransform();
  // The rect has no transform of its own, so m31 and m32 hold the motion's shift alone.
  EXPECT_NEAR(m.m31, c.Origin.X, 1e-6) << c.Animation;
  EXPECT_NEAR(m.m32, c.Origin.Y, 1e-6) << c.Animation;
  // The first row of the matrix is the turned x axis: for a quarter turn m11 is 0 and m12 is 1,
  // which gives 90. The arc cosine of -1 is pi.
  EXPECT_NEAR(std::atan2(m.m12, m.m11) * 180 / std::acos(-1.0), c.Angle, 1e-6) << c.Animation;
}

// Worked values: path_corner is 75% along a length of 200, so 150, which is 100 across and 50
// down. accumulate adds one whole run of 100 to half of the next. key_points at 2500 is halfway to
// key time 0.5, so 0.1 of the path, or 10. Paced values cover 40 units in 4 s, so 10 after 1 s,
// while linear gives both segments 2 s and has reached only 5. values_accumulate_last_value is 500
// ms into the second run: 5 carried over plus 5.
const TMotionCase kMotionCases[] = {
    {"path", "<animateMotion path='M0,0 L100,0' dur='10s'/>", 5000, {50, 0}, 0},
    {"path_corner", "<animateMotion path='M0,0 L100,0 L100,100' dur='10s'/>", 7500, {100, 50}, 0},
    {"auto", "<animateMotion path='M0,0 L0,100' dur='10s' rotate='auto'/>", 5000, {0, 50}, 90},
    {"auto_reverse", "<animateMotion path='M0,0 L100,0' dur='10s' rotate='auto-reverse'/>", 5000, {50, 0}, 180},
    {"numeric_rotate", "<animateMotion path='M0,0 L100,0' dur='10s' rotate='30'/>", 5000, {50, 0}, 30},
    {"accumulate", "<animateMotion path='M0,0 L100,0' dur='10s' repeatCount='2' accumulate='sum'/>", 15000,
     {150, 0}, 0},
    {"key_points", "<animateMotion path='M0,0 L100,0' dur='10s' keyPoints='0;0.2;1' keyTimes='0;0.5;1' "
                   "calcMode='linear'/>", 2500, {10, 0}, 0},
    {"mpath_wins", "<animateMotion path='M0,0 L100,0' dur='10s'><mpath xlink:href='#track'/></animateMotion>",
     5000, {0, 50}, 0},
    {"from_to", "<animateMotion from='10,10' to='30,50' dur='10s'/>", 5000, {20, 30}, 0},
    {"values_paced", "<animateMotion values='0,0;10,0;40,0' dur='4s'/>", 1000, {10, 0}, 0},
    {"values_linear", "<animateMotion values='0,0;10,0;40,0' calcMode='linear' dur='4s'/>", 1000, {5, 0}, 0},
    {"to_only_from_origin", "<animateMotion to='30,40' dur='10s'/>", 5000, {15, 20}, 0},
    {"by_only_from_origin", "<animateMotion by='30,40' dur='10s'/>", 5000, {15, 20}, 0},
    {"values_accumulate", "<animateMotion values='0,0;10,0' dur='1s' repeatCount='3' accumulate='sum' "
                          "fill='freeze'/>", 10000, {30, 0}, 0},
    // Each repeat starts where the last value left the target, whichever
    // pair of values the step falls in.
    {"values_accumulate_last_value", "<animateMotion values='0,0;10,0;5,0' calcMode='linear' dur='2s' "
                                     "repeatCount='2' accumulate='sum'/>", 2500, {10, 0}, 0},
    {"unreadable_point", "<animateMotion from='1' to='30,40' dur='10s'/>", 5000, {0, 0}, 0},
    {"zero_length_path", "<animateMotion path='M20,30 L20,30' dur='10s' rotate='auto'/>", 5000, {20, 30}, 0},
    {"missing_mpath_target", "<animateMotion dur='10s'><mpath xlink:href='#none'/></animateMotion>", 5000, {0, 0}, 0},
};

INSTANTIATE_TEST_SUITE_P(Modes, MotionTest, ::testing::ValuesIn(kMotionCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// The later of two mpath children is used; a new href is read at the next
// step, and removing the unused mpath keeps the path.
TEST_F(AnimationTest, MPathChangesReadTheRightPath) {
  // The two paths lie on different axes, so the matrix tells which one was read: p1 changes only
  // m31 and p2 only m32.
  Load("<path id='p1' d='M0,0 L100,0'/><path id='p2' d='M0,0 L0,100'/>"
       "<rect id='r' width='10' height='10'><animateMotion id='a' dur='10s'><mpath id='unused' xlink:href='#p2'/>"
       "<mpath id='m' xlink:href='#p1'/></animateMotion></rect>");
  Seek(5000);
  EXPECT_NEAR(Element("r").GetAnimatedTransform().m31, 50, 1e-6);
  // The document is not loaded again. At 6000 the target must stand 60 along p2, which is (0, 60).
  TestElement<TSVGMPath>(*Doc, "m").SetHRef(TSVGIri::Create("#p2"));
  Seek(6000);
  const TSVGMatrix m = Element("r").GetAnimatedTransform();
  EXPECT_NEAR(m.m31, 0, 1e-6);
  EXPECT_NEAR(m.m32, 60, 1e-6);
  // The used mpath goes back to p1 before the other is removed, so an X of 70 at 7000 shows that
  // the remaining child still supplies the path.
  TestElement<TSVGMPath>(*Doc, "m").SetHRef(TSVGIri::Create("#p1"));
  TestElement<TSVGAnimateMotion>(*Doc, "a").GetChildNodes()->Remove(
      RefPtr<IXMLNode>(&TestElement<TSVGMPath>(*Doc, "unused")));
  Seek(7000);
  EXPECT_NEAR(Element("r").GetAnimatedTransform().m31, 70, 1e-6);
}

// The element's own scale comes first and the motion moves the scaled result. The other way round
// the shift of 50 would be doubled to 100 and the square would leave the picture.
TEST_F(AnimationTest, MotionAppliesAfterOwnTransform) {
  Load("<rect id='r' width='10' height='10' transform='scale(2)'>"
       "<animateMotion from='0,0' to='100,0' dur='10s'/></rect>");
  Seek(5000);
  RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(100, 100, csSRGB, true, bqHighQuality);
  ASSERT_TRUE(rc->BeginScene());
  // Clearing to transparent makes a nonzero alpha mean that something was painted there.
  rc->Clear(0);
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 100, 100));
  rc->EndScene();
  TSVGMapGuard map(rc.get());
  ASSERT_TRUE(map.Map(maRead));
  // Rows are GetStride() bytes apart, which need not equal width times 4; alpha is the last of a
  // pixel's 4 bytes.
  auto alpha = [&](int x, int y) { return map->GetData()[y * map->GetStride() + x * 4 + 3]; };
  // The scaled square (20 x 20) moved 50 to the right.
  EXPECT_EQ(alpha(60, 10), 255);
  // The square covers x 50 to 70, so its place without the motion and a point just past its right
  // edge must both stay empty.
  EXPECT_EQ(alpha(10, 10), 0);
  EXPECT_EQ(alpha(75, 10), 0);
}

// The same document drawn at two times differs where the animation moves
// its shape, and nowhere else.
TEST_F(AnimationTest, PictureDiffersBetweenTimes) {
  Load("<rect id='r' x='0' y='0' width='20' height='20' fill='black'>"
       "<animate attributeName='x' from='0' to='80' dur='4s'/></rect>"
       "<circle cx='50' cy='80' r='10' fill='black'/>");
  // Draws into a fresh context and returns the alpha values packed 100 to a row, so a pixel's
  // index is y * 100 + x whatever the stride was.
  auto draw = [&](uint32_t aTime) {
    Seek(aTime);
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(100, 100, csSRGB, true, bqHighQuality);
    // EXPECT instead of ASSERT, because ASSERT returns without a value and this lambda returns a
    // vector.
    EXPECT_TRUE(rc->BeginScene());
    rc->Clear(0);
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 100, 100));
    rc->EndScene();
    TSVGMapGuard map(rc.get());
    EXPECT_TRUE(map.Map(maRead));
    std::vector<uint8_t> alpha;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) alpha.push_back(map->GetData()[y * map->GetStride() + x * 4 + 3]);
    return alpha;
  };
  // The two are initialised from left to right, so the document is only sought forwards. At 3000 x
  // is 60 and the square covers 60 to 80.
  const std::vector<uint8_t> early = draw(0), late = draw(3000);
  EXPECT_EQ(early[10 * 100 + 10], 255);
  EXPECT_EQ(late[10 * 100 + 10], 0);
  EXPECT_EQ(late[10 * 100 + 70], 255);
  // These rows lie below the moving square, which ends at y 20, and contain the whole circle.
  for (int y = 40; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(early[y * 100 + x], late[y * 100 + x]) << x << "," << y;
}

}  // namespace
}  // namespace vekt::test
