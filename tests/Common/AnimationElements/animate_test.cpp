/*
 * Loads small SVG documents, seeks them to a time and compares the animated number, string,
 * colour, path bounds or matrix with values worked out by hand. Two tables, one for the x of a
 * rectangle and one for transforms, feed parameterised tests; the other tests load markup of their
 * own for units, events, logging and attributes changed while running. A document is loaded first,
 * then sought, then read. An event is dispatched after the seek that sets the time it counts from,
 * and its effect is read after a further seek.
 */
#include <cmath>
#include <string>

#include "Common/AnimationElements/Animate.h"
#include "Common/Elements/Events.h"
#include "tests/Common/AnimationElements/animation_fixture.h"

namespace vekt::test {
namespace {

// One animated rectangle (id r, x = 40 unless the case says otherwise)
// sampled at a time.
struct TSampleCase {
  const char* Name;
  // Goes inside the rectangle as its children. With several animations their order matters:
  // later_replace_wins expects the second one's value.
  const char* Body;
  // Milliseconds, reached in a single seek from a fresh load.
  uint32_t Time;
  double Expected;
};

// The base x of 40 shows through wherever no animation applies, so an expected 40 in the table
// below means not begun, already removed or inert.
std::string Rect(const std::string& aAnimations, const std::string& aX = "40") {
  return "<rect id='r' x='" + aX + "' y='0' width='10' height='10'>" + aAnimations + "</rect>";
}

// Uses WithParamInterface and not TestWithParam, because the fixture already brings the
// ::testing::Test base and a second one would be ambiguous.
class AnimateSampleTest : public AnimationTest, public ::testing::WithParamInterface<TSampleCase> {};

TEST_P(AnimateSampleTest, AnimatedXAtTime) {
  const TSampleCase& c = GetParam();
  Load(Rect(c.Body));
  // One jump from the start, with no samples between. The syncbase row therefore needs the end of
  // its base at 1000 to be worked out within the seek to 1500.
  Seek(c.Time);
  // The tolerance is loose enough for the spline rows, whose expected values are rounded to six
  // decimals.
  EXPECT_NEAR(Number("r", "x"), c.Expected, 1e-3) << c.Body << " at " << c.Time << " ms";
}

// Some rows worked through: paced_second_leg covers 10 + 30 = 40 units in 4 s, so 2.5 s is 25
// units along. key_times_second_segment is (0.65 - 0.3) / 0.7 = half way from 50 to 100, giving
// 75. to_animation_over_lower starts from the 50 the first animation gives and goes half way to
// 200, giving 125. accumulate_third_iteration adds two finished iterations of 10 to the current 5.
// equal_key_times_jump takes the later of the two values that share key time 0.5.
const TSampleCase kSampleCases[] = {
    {"from_to_linear", "<animate attributeName='x' from='0' to='100' dur='10s'/>", 2500, 25},
    {"start_is_from", "<animate attributeName='x' from='10' to='100' dur='10s'/>", 0, 10},
    {"begin_offset", "<animate attributeName='x' from='0' to='100' begin='2s' dur='10s'/>", 7000, 50},
    {"before_begin_base", "<animate attributeName='x' from='0' to='100' begin='2s' dur='10s'/>", 1000, 40},
    {"removed_after_end", "<animate attributeName='x' from='0' to='100' dur='1s'/>", 5000, 40},
    {"frozen_after_end", "<animate attributeName='x' from='0' to='100' dur='1s' fill='freeze'/>", 5000, 100},
    {"discrete_quarters", "<animate attributeName='x' values='0;10;20;30' calcMode='discrete' dur='4s'/>", 1500, 10},
    {"discrete_last_quarter", "<animate attributeName='x' values='0;10;20;30' calcMode='discrete' dur='4s'/>", 3999,
     30},
    // 15/22 of the duration times 22 values rounds to 14.999...: the value
    // whose part begins there shows, not the one before.
    {"discrete_part_start_of_many",
     "<animate attributeName='x' calcMode='discrete' dur='22s' "
     "values='0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21'/>", 15000, 15},
    {"discrete_from_to", "<animate attributeName='x' from='0' to='10' calcMode='discrete' dur='4s'/>", 2500, 10},
    {"key_times_reach_second_value",
     "<animate attributeName='x' values='0;50;100' keyTimes='0;0.3;1' dur='10s'/>", 3000, 50},
    {"key_times_second_segment",
     "<animate attributeName='x' values='0;50;100' keyTimes='0;0.3;1' dur='10s'/>", 6500, 75},
    {"values_evenly_without_key_times", "<animate attributeName='x' values='0;10;40' dur='4s'/>", 3000, 25},
    {"paced_by_distance", "<animate attributeName='x' values='0;10;40' calcMode='paced' dur='4s'/>", 1000, 10},
    {"paced_second_leg", "<animate attributeName='x' values='0;10;40' calcMode='paced' dur='4s'/>", 2500, 25},
    {"paced_equal_values", "<animate attributeName='x' values='5;5;5' calcMode='paced' dur='4s'/>", 2000, 5},
    {"spline_eases", "<animate attributeName='x' from='0' to='100' calcMode='spline' keyTimes='0;1' "
                     "keySplines='0.5 0 0.5 1' dur='10s'/>", 2500, 10.589254},
    {"spline_values", "<animate attributeName='x' values='0;100;200' calcMode='spline' keyTimes='0;0.5;1' "
                      "keySplines='0 0 1 1;0.5 0 0.5 1' dur='10s'/>", 6250, 110.589254},
    {"spline_trailing_separator", "<animate attributeName='x' values='0;100;200' calcMode='spline' "
                                  "keyTimes='0;0.5;1' keySplines='0 0 1 1;0.5 0 0.5 1; ' dur='10s'/>", 6250,
     110.589254},
    {"from_by", "<animate attributeName='x' from='10' by='20' dur='10s'/>", 5000, 20},
    {"to_from_base", "<animate attributeName='x' to='80' dur='10s'/>", 5000, 60},
    {"by_from_base", "<animate attributeName='x' by='20' dur='10s'/>", 5000, 50},
    {"additive_over_replace", "<animate attributeName='x' from='0' to='100' dur='10s'/>"
                              "<animate attributeName='x' from='0' to='10' additive='sum' dur='10s'/>", 5000, 55},
    {"later_replace_wins", "<animate attributeName='x' from='0' to='100' dur='10s'/>"
                           "<animate attributeName='x' from='0' to='10' dur='10s'/>", 5000, 5},
    {"to_animation_over_lower", "<animate attributeName='x' from='0' to='100' dur='10s'/>"
                                "<animate attributeName='x' to='200' dur='10s'/>", 5000, 125},
    {"accumulate_third_iteration", "<animate attributeName='x' from='0' to='10' dur='1s' repeatCount='3' "
                                   "accumulate='sum'/>", 2500, 25},
    {"repeat_without_accumulate", "<animate attributeName='x' from='0' to='10' dur='1s' repeatCount='3'/>", 2500, 5},
    {"accumulate_values_end", "<animate attributeName='x' values='0;5;10' dur='1s' repeatCount='2' "
                              "accumulate='sum' fill='freeze'/>", 5000, 20},
    {"set_before_begin", "<set attributeName='x' to='70' begin='1s'/>", 500, 40},
    {"set_holds", "<set attributeName='x' to='70' begin='1s'/>", 1500, 70},
    {"set_ends", "<set attributeName='x' to='70' begin='1s' dur='1s'/>", 2500, 40},
    {"syncbase_begin", "<animate id='a' attributeName='y' from='0' to='1' dur='1s'/>"
                       "<animate attributeName='x' begin='a.end' from='0' to='100' dur='1s'/>", 1500, 50},
    {"equal_key_times_jump", "<animate attributeName='x' values='0;10;20;30' keyTimes='0;0.5;0.5;1' dur='10s'/>",
     5000, 20},
    // Parameters that do not fit together animate nothing.
    {"last_key_time_not_one", "<animate attributeName='x' values='0;100' keyTimes='0;0.5' dur='10s'/>", 5000, 40},
    {"key_times_count_mismatch", "<animate attributeName='x' values='0;50;100' keyTimes='0;1' dur='10s'/>", 5000,
     40},
    {"spline_without_splines", "<animate attributeName='x' values='0;100' calcMode='spline' dur='10s'/>", 5000, 40},
    {"unreadable_key_splines", "<animate attributeName='x' values='0;100' calcMode='spline' "
                               "keySplines='0.5 0 0.5 1;;' dur='10s'/>", 5000, 40},
    {"unreadable_key_times", "<animate attributeName='x' values='0;100' keyTimes='0;x' dur='10s'/>", 5000, 40},
    {"unreadable_to", "<animate attributeName='x' from='0' to='wide' dur='10s'/>", 5000, 40},
    {"no_values", "<animate attributeName='x' dur='10s'/>", 5000, 40},
};

INSTANTIATE_TEST_SUITE_P(Samples, AnimateSampleTest, ::testing::ValuesIn(kSampleCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(AnimationTest, PercentageMeetsLengthAlongItsAxis) {
  // Half way from a length to 100%: a percentage of x is of the viewport's
  // width, one of y of its height, one of r of its normalised diagonal.
  Doc = TestRootLoad(*Root, "file:/tmp/animation.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                     "<rect id='r' width='10' height='10'>"
                     "<animate attributeName='x' from='0' to='100%' dur='2s'/>"
                     "<animate attributeName='y' from='0' to='100%' dur='2s'/></rect>"
                     "<circle id='c' r='0'><animate attributeName='r' from='0' to='100%' dur='2s'/></circle></svg>");
  // This test loads its own root element to fix the viewport at 200 x 100, so it also starts the
  // time container itself before seeking.
  Doc->SetTimeContainerIsStarted(true);
  Seek(1000);
  // Half of 100% of the width 200; the y below is half of the height 100.
  EXPECT_NEAR(Number("r", "x"), 100, 1e-6);
  EXPECT_NEAR(Number("r", "y"), 50, 1e-6);
  // The normalised diagonal is sqrt((200² + 100²) / 2), about 158.11, and half way from 0 that is
  // about 79.06.
  EXPECT_NEAR(Number("c", "r"), std::sqrt((200.0 * 200 + 100 * 100) / 2) / 2, 1e-6);
}

TEST_F(AnimationTest, DegenerateDurationsNeverProduceNaN) {
  // Zero, negative and shorter than a millisecond: durations for which dividing elapsed time by
  // duration could give 0/0 or infinity.
  for (const char* dur : {"0s", "-1s", "0.0001s"}) {
    // The first and last segments have no length in time and the middle one, 10 to 10, has no
    // distance, so divisions by segment length and by paced distance are put to the test as well.
    Load(Rect(std::string("<animate attributeName='x' values='0;10;10;20' calcMode='paced' keyTimes='0;0;1;1' dur='") +
              dur + "'/>"));
    for (uint32_t t : {0u, 1u, 500u, 1000u}) {
      Seek(t);
      // Only finiteness is required. The value such a duration gives is left open here.
      EXPECT_TRUE(std::isfinite(Number("r", "x"))) << dur << " at " << t;
    }
  }
}

TEST_F(AnimationTest, StringAttributeSwitchesAtHalf) {
  Load("<rect id='r' width='10' height='10' class='a'>"
       "<animate attributeName='class' from='a' to='b' dur='10s'/></rect>");
  // Strings have no values in between, so from shows for the first half of the 10 s and to for the
  // second. The samples at 4 s and 6 s keep clear of the switch itself.
  Seek(4000);
  EXPECT_EQ(Attr("r", "class")->GetAsString(), "a");
  Seek(6000);
  EXPECT_EQ(Attr("r", "class")->GetAsString(), "b");
}

// Adding needs arithmetic, which a class name lacks, so the base value stays and by is neither
// shown nor appended.
TEST_F(AnimationTest, ByAnimationOfValueWithoutArithmeticIsInert) {
  Load("<rect id='r' width='10' height='10' class='a'><animate attributeName='class' by='b' dur='10s'/></rect>");
  Seek(5000);
  EXPECT_EQ(Attr("r", "class")->GetAsString(), "a");
}

TEST_F(AnimationTest, AnimateColorInterpolatesFill) {
  Load("<rect id='r' width='10' height='10' fill='#000000'>"
       "<animateColor attributeName='fill' from='#000000' to='#C8C864' dur='10s' fill='freeze'/></rect>");
  Seek(5000);
  const TAlphaColor half = Attr("r", "fill")->GetAsPaint().Paint.Color;
  // Half way, each of the three colour channels must lie strictly between its two ends. No exact
  // value is asked for, so the check holds whichever colour space the blend uses.
  for (int shift : {0, 8, 16}) {
    const uint32_t channel = (half >> shift) & 0xFF, end = (0xC8C864u >> shift) & 0xFF;
    EXPECT_GT(channel, 0u);
    EXPECT_LT(channel, end);
  }
  // Well past the end at 10 s, where the freeze has to hold the to colour exactly. The mask below
  // leaves the top byte out of the comparison.
  Seek(20000);
  EXPECT_EQ(Attr("r", "fill")->GetAsPaint().Paint.Color & 0xFFFFFF, 0xC8C864u);
}

TEST_F(AnimationTest, PathGeometryInterpolatesAndFreezesAtTo) {
  Load("<path id='p' d='M10,10 L90,10 L90,20 Z'><animate attributeName='d' from='M10,10 L90,10 L90,20 Z' "
       "to='M10,50 L90,50 L90,90 Z' dur='1s' fill='freeze'/></path>");
  // The top edge is the smallest y of the path: 10 in from and 50 in to, so 500 ms gives 10 + 40 x
  // 0.5 = 30. At 1000 the end is reached, and 2000 shows it frozen.
  for (const auto& [time, top] : {std::pair{500u, 30.0}, {1000u, 50.0}, {2000u, 50.0}}) {
    Seek(time);
    RefPtr<ISVGPathDataList> list = Attr("p", "d")->GetValue()->GetAsPathData();
    // Stops the test here if the value is no path, since the next line dereferences the list.
    ASSERT_TRUE(list) << time;
    EXPECT_NEAR(list->GetBounds().Top, top, 1e-9) << time;
  }
}

TEST_F(AnimationTest, StyleDeclarationIsBaseOfToAnimation) {
  Load("<rect id='r' width='10' height='10' style='fill:#0000FF'>"
       "<animate attributeName='fill' to='#FF0000' dur='2s'/></rect>");
  Seek(1000);
  const TAlphaColor color = Attr("r", "fill")->GetAsPaint().Paint.Color;
  // Red can only come from to, and blue only from the style declaration. A start from the default
  // black fill would leave blue at 0.
  EXPECT_GT((color >> 16) & 0xFF, 0u);
  EXPECT_GT(color & 0xFF, 0u);
}

// The root element animating itself draws animated and, under the leak
// checker, lets its document go.
TEST_F(AnimationTest, RootElementAnimatesItself) {
  // The animation names no target and sits directly in the root element, so it acts on that
  // element, its parent.
  Load("<animate attributeName='width' from='100' to='200' dur='10s'/>");
  Seek(5000);
  RefPtr<ISVGAttribute> width;
  // The null check comes first in the condition, so the cast result is dereferenced only when
  // there is a document element.
  ASSERT_TRUE(Doc->GetDocumentElement() &&
              dynamic_cast<ISVGElement*>(Doc->GetDocumentElement().get())->TryGetAttribute("width", width));
  EXPECT_NEAR(width->GetAsDimension().DimValue, 150, 1e-9);
}

TEST_F(AnimationTest, EventBeginStartsAtEventTime) {
  Load(Rect("<animate attributeName='x' begin='click' from='0' to='100' dur='1s'/>"));
  // Fixes the time at which the click counts. The interval then runs 1000..2000, and 1250 is a
  // quarter of the way, giving 25.
  Seek(1000);
  // Before the click the begin is unresolved and the base value shows.
  EXPECT_NEAR(Number("r", "x"), 40, 1e-9);
  RefPtr<TSVGEvent> click = MakeRef<TSVGEvent>(etClick);
  Element("r").ProcessEvent(Root.get(), click.get());
  Seek(1250);
  EXPECT_NEAR(Number("r", "x"), 25, 1e-9);
}

TEST_F(AnimationTest, EventOnNamedElement) {
  Load(Rect("<animate attributeName='x' begin='b.click+0.5s' from='0' to='100' dur='1s'/>") +
       "<rect id='b' width='5' height='5'/>");
  // The click on b at 200 plus the 0.5 s offset begins the animation of r at 700, so 1200 is 500
  // ms into its 1 s, giving 50.
  Seek(200);
  RefPtr<TSVGEvent> click = MakeRef<TSVGEvent>(etClick);
  Element("b").ProcessEvent(Root.get(), click.get());
  Seek(1200);
  EXPECT_NEAR(Number("r", "x"), 50, 1e-9);
}

TEST_F(AnimationTest, ValidityFollowsAttributeChanges) {
  // The last key time is 0.5 and not 1, so the animation starts out invalid and the base value
  // shows at 5000.
  Load(Rect("<animate id='a' attributeName='x' values='0;100' keyTimes='0;0.5' dur='10s'/>"));
  Seek(5000);
  EXPECT_NEAR(Number("r", "x"), 40, 1e-9);
  // Changing the attribute makes the running animation valid. Its timing still counts from 0, so
  // 6000 of 10000 ms gives 60.
  TestElement<TSVGAnimate>(*Doc, "a").SetAttribute("keyTimes", std::string("0;1"));
  Seek(6000);
  EXPECT_NEAR(Number("r", "x"), 60, 1e-9);
  // Invalid again: the target must fall back to its base 40 and not keep the last valid value.
  TestElement<TSVGAnimate>(*Doc, "a").SetAttribute("keyTimes", std::string("0;0.2"));
  Seek(7000);
  EXPECT_NEAR(Number("r", "x"), 40, 1e-9);
}

TEST_F(AnimationTest, InertTargetsLogOnce) {
  struct TCase {
    const char* Body;
    // A part of the expected message. The three texts differ, so a line logged for one case cannot
    // count for another.
    const char* Log;
  };
  // Three ways to have nothing to animate: the element itself as target, an ID that does not
  // exist, and an attribute the target does not know.
  const TCase cases[] = {
      {"<animate id='a' xlink:href='#a' attributeName='x' to='1' dur='1s'/>", "cannot target itself"},
      {"<animate xlink:href='#missing' attributeName='x' to='1' dur='1s'/>", "not found"},
      {"<rect id='r' width='1' height='1'><animate attributeName='no-such' to='1' dur='1s'/></rect>",
       "cannot be animated"},
  };
  for (const TCase& c : cases) {
    Load(c.Body);
    Seek(500);
    Seek(100);  // backwards: the time container is built again
    int hits = 0;
    // Adds 1 for a line that contains the text, so this counts lines and not occurrences within a
    // line.
    for (const std::string& line : Log) hits += line.find(c.Log) != std::string::npos;
    // Two hits would mean that the rebuild after the backward seek reported the same problem
    // again.
    EXPECT_EQ(hits, 1) << c.Body;
  }
}

// ---------------------------------------------------------------------------
// animateTransform

struct TTransformCase {
  const char* Name;
  const char* Animation;
  uint32_t Time;
  // Nine numbers row by row; the translation is in the third row, as the seventh and eighth.
  TSVGMatrix Expected;
};

class AnimateTransformTest : public AnimationTest, public ::testing::WithParamInterface<TTransformCase> {};

TEST_P(AnimateTransformTest, MatrixAtTime) {
  const TTransformCase& c = GetParam();
  // The element's own translate(5,5) tells replacing from adding: 5,5 remains in the result only
  // if the animation is additive or changes nothing.
  Load(std::string("<rect id='r' width='10' height='10' transform='translate(5,5)'>") + c.Animation + "</rect>");
  Seek(c.Time);
  const TSVGMatrix m = Transform("r");
  const TSVGMatrix& e = c.Expected;
  // The third column is not compared, as it is 0, 0, 1 for each expected matrix.
  EXPECT_NEAR(m.m11, e.m11, 1e-6) << c.Animation;
  EXPECT_NEAR(m.m12, e.m12, 1e-6) << c.Animation;
  EXPECT_NEAR(m.m21, e.m21, 1e-6) << c.Animation;
  EXPECT_NEAR(m.m22, e.m22, 1e-6) << c.Animation;
  EXPECT_NEAR(m.m31, e.m31, 1e-6) << c.Animation;
  EXPECT_NEAR(m.m32, e.m32, 1e-6) << c.Animation;
}

// Sine and cosine of 45 degrees, the half-way angle of the rotate row. It must stay above the
// table, whose initialiser reads it.
const double kHalf = std::sqrt(0.5);

// The translate row expects 5,10, half of 10,20 without the base added. A missing second number
// counts as 0 for translate but repeats the first for scale. A half turn about (50,50) maps x to
// 100 - x, and y likewise, hence -1 on the diagonal and an offset of 100,100. In
// additive_after_base the scale acts inside the translated system, so the offset stays 5,5 and is
// not doubled to 10,10.
const TTransformCase kTransformCases[] = {
    {"translate", "<animateTransform attributeName='transform' type='translate' from='0 0' to='10 20' dur='10s'/>",
     5000, {1, 0, 0, 0, 1, 0, 5, 10, 1}},
    {"translate_one_number", "<animateTransform attributeName='transform' from='0' to='10' dur='10s'/>", 5000,
     {1, 0, 0, 0, 1, 0, 5, 0, 1}},
    {"scale", "<animateTransform attributeName='transform' type='scale' from='1' to='3' dur='10s'/>", 5000,
     {2, 0, 0, 0, 2, 0, 0, 0, 1}},
    {"scale_two", "<animateTransform attributeName='transform' type='scale' from='1 1' to='3 5' dur='10s'/>", 5000,
     {2, 0, 0, 0, 3, 0, 0, 0, 1}},
    {"rotate", "<animateTransform attributeName='transform' type='rotate' from='0' to='90' dur='10s'/>", 5000,
     {kHalf, kHalf, 0, -kHalf, kHalf, 0, 0, 0, 1}},
    {"rotate_about_point", "<animateTransform attributeName='transform' type='rotate' from='0 50 50' to='180 50 50' "
                           "dur='10s' fill='freeze'/>", 20000, {-1, 0, 0, 0, -1, 0, 100, 100, 1}},
    {"skewX", "<animateTransform attributeName='transform' type='skewX' from='0' to='45' dur='1s' fill='freeze'/>",
     5000, {1, 0, 0, 1, 1, 0, 0, 0, 1}},
    {"skewY", "<animateTransform attributeName='transform' type='skewY' from='0' to='45' dur='1s' fill='freeze'/>",
     5000, {1, 1, 0, 0, 1, 0, 0, 0, 1}},
    {"additive_after_base", "<animateTransform attributeName='transform' type='scale' from='2' to='2' dur='10s' "
                            "additive='sum'/>", 5000, {2, 0, 0, 0, 2, 0, 5, 5, 1}},
    // A type this element does not animate leaves the transform as it is.
    {"matrix_invalid", "<animateTransform attributeName='transform' type='matrix' from='1 0 0 1 0 0' "
                       "to='1 0 0 1 9 9' dur='10s'/>", 5000, {1, 0, 0, 0, 1, 0, 5, 5, 1}},
};

// A single row can be run by its name, for example with the filter
// Types/AnimateTransformTest.MatrixAtTime/skewX.
INSTANTIATE_TEST_SUITE_P(Types, AnimateTransformTest, ::testing::ValuesIn(kTransformCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
}  // namespace vekt::test
