#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Render/Bitmap.h"
#include "RenderJob.h"

namespace vekt::test {
namespace {

// A 20x20 document rendered at one time; the colour of its centre pixel.
struct TFrameCase {
  const char* Name;
  const char* Body;
  uint32_t TimeMs;
  std::array<int, 4> Rgba;
};

std::array<int, 4> CentreAt(const std::string& aBody, uint32_t aTimeMs) {
  // Cases run as processes of their own at the same time: one file each.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vekt-animated-pixels-" + std::to_string(getpid()) + ".svg");
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>" << aBody << "</svg>";
  TRenderJob job;
  job.TimeMs = aTimeMs;
  std::string message;
  RefPtr<ISVGRenderContext> rc = job.RenderFile(file.string(), message);
  std::filesystem::remove(file);
  EXPECT_TRUE(rc) << message;
  auto* bitmap = rc ? dynamic_cast<ISVGBitmap*>(rc.get()) : nullptr;
  if (!bitmap) return {-1, -1, -1, -1};
  TSVGMapGuard map(bitmap);
  if (!map.Map(maRead)) return {-1, -1, -1, -1};
  const uint8_t* p = map->GetData() + 10 * map->GetStride() + 10 * 4;
  return {p[2], p[1], p[0], p[3]};
}

class AnimatedFrameTest : public ::testing::TestWithParam<TFrameCase> {};

TEST_P(AnimatedFrameTest, CentrePixel) {
  const TFrameCase& c = GetParam();
  const std::array<int, 4> actual = CentreAt(c.Body, c.TimeMs);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], c.Rgba[i], 1) << c.Body << " at " << c.TimeMs << " ms, channel " << i;
}

#define FULL "width='20' height='20'"
#define DISPLAY_TO_INHERIT                                         \
  "<g display='inline'><rect " FULL " fill='red' display='none'>" \
  "<set attributeName='display' to='inherit' begin='1s'/></rect></g>"

// Colours blend channel by channel on their sRGB values (red to blue half
// way is (127, 0, 127)) unless color-interpolation asks for linear light.
const TFrameCase kFrameCases[] = {
    {"smil_fill_srgb", "<rect " FULL " fill='red'><animate attributeName='fill' from='red' to='blue' dur='2s'/></rect>",
     1000, {127, 0, 127, 255}},
    {"smil_fill_linear_own",
     "<rect " FULL " fill='red' color-interpolation='linearRGB'>"
     "<animate attributeName='fill' from='red' to='blue' dur='2s'/></rect>",
     1000, {187, 0, 187, 255}},
    {"smil_fill_linear_inherited",
     "<g style='color-interpolation:linearRGB'><rect " FULL " fill='red'>"
     "<animate attributeName='fill' from='red' to='blue' dur='2s'/></rect></g>",
     1000, {187, 0, 187, 255}},
    {"animate_color_css_on_style",
     "<rect " FULL " style='fill:red'>"
     "<animateColor attributeName='fill' attributeType='CSS' from='red' to='blue' dur='2s'/></rect>",
     1000, {127, 0, 127, 255}},
    {"animate_color_stroke",
     "<rect " FULL " fill='none' stroke='red' stroke-width='40'>"
     "<animateColor attributeName='stroke' from='red' to='blue' dur='2s'/></rect>",
     1000, {127, 0, 127, 255}},
    {"by_colour", "<rect " FULL " fill='black'><animate attributeName='fill' by='#800000' dur='2s'/></rect>", 1000,
     {64, 0, 0, 255}},
    // Colours add channel by channel in the same space: a by-animation ends
    // at the channel sums (linear light only when asked for), and
    // currentColor adds as the element's colour.
    {"by_colour_channel_sums",
     "<rect " FULL " fill='#4B0082'><animate attributeName='fill' by='#AAF573' dur='2s' fill='freeze'/></rect>", 3000,
     {245, 245, 245, 255}},
    {"by_colour_linear",
     "<rect " FULL " fill='#4B0082' color-interpolation='linearRGB'>"
     "<animate attributeName='fill' by='#AAF573' dur='2s' fill='freeze'/></rect>",
     3000, {183, 245, 169, 255}},
    {"by_current_color",
     "<g color='#AAF573'><rect " FULL " fill='#4B0082'>"
     "<animate attributeName='fill' by='currentColor' dur='2s' fill='freeze'/></rect></g>",
     3000, {245, 245, 245, 255}},
    {"from_current_color_by",
     "<g color='#4B0082'><rect " FULL " fill='black'>"
     "<animate attributeName='fill' from='currentColor' by='#AAF573' dur='2s' fill='freeze'/></rect></g>",
     1000, {160, 122, 187, 255}},
    {"from_by_current_color",
     "<g color='#AAF573'><rect " FULL " fill='black'>"
     "<animate attributeName='fill' from='#4B0082' by='currentColor' dur='2s' fill='freeze'/></rect></g>",
     3000, {245, 245, 245, 255}},
    {"css_keyframes_srgb",
     "<style>rect{animation:k 2s linear}@keyframes k{from{fill:red}to{fill:blue}}</style><rect " FULL "/>", 1000,
     {127, 0, 127, 255}},
    {"css_keyframes_from_current_color",
     "<style>rect{animation:k 2s linear}@keyframes k{from{fill:currentColor}to{fill:blue}}</style>"
     "<g color='red'><rect " FULL "/></g>",
     1000, {127, 0, 127, 255}},
    // A keyframe without a value starts from what the animations listed
    // before it give.
    {"css_keyframe_without_value_over_earlier_animation",
     "<style>rect{animation:a 2s linear, b 2s linear}@keyframes a{from,to{opacity:0.2}}@keyframes b{to{opacity:0.6}}"
     "</style><rect " FULL " fill='blue'/>",
     1000, {0, 0, 102, 102}},
    // A text draws with the opacity its keyframes give, from the first frame.
    {"css_keyframes_opacity_of_text",
     "<style>text{animation:k 2s linear}@keyframes k{from,to{opacity:0.5}}</style>"
     "<text x='5' y='15' font-size='10' fill='blue' stroke='blue' stroke-width='40'>I</text>",
     1000, {0, 0, 128, 128}},
    // currentColor as the colour itself is the colour inherited.
    {"css_keyframes_color_to_current_color",
     "<style>rect{animation:k 2s linear}@keyframes k{from{color:red}to{color:currentColor}}</style>"
     "<g color='blue'><rect " FULL " fill='currentColor'/></g>",
     1000, {127, 0, 127, 255}},
    // currentColor in a keyframe follows the colour the animations give.
    {"css_keyframes_to_current_color_animated",
     "<style>rect{animation:k 2s linear}@keyframes k{from{fill:red;color:blue}to{fill:currentColor;color:lime}}</style>"
     "<rect " FULL "/>",
     1000, {127, 63, 63, 255}},
    // inherit in a keyframe is the parent's computed value, also for a
    // property that does not inherit by itself.
    {"css_keyframes_from_inherit",
     "<style>rect{animation:k 2s linear}@keyframes k{from{fill:inherit}to{fill:blue}}</style>"
     "<g fill='red'><rect " FULL "/></g>",
     1000, {127, 0, 127, 255}},
    {"css_keyframes_to_inherit_not_inherited",
     "<style>stop{animation:k 2s linear}@keyframes k{from{stop-opacity:1}to{stop-opacity:inherit}}</style>"
     "<linearGradient id='g' stop-opacity='0.2'><stop stop-color='blue'/></linearGradient>"
     "<rect " FULL " fill='url(#g)'/>",
     1000, {0, 0, 153, 153}},
    // The animation shorthand with two animations runs both; the later one
    // wins while it applies.
    {"css_shorthand_list_first",
     "<style>rect{animation:a 2s linear, b 1s linear 1s forwards}"
     "@keyframes a{from{fill:red}to{fill:blue}}@keyframes b{from{fill:yellow}to{fill:lime}}</style><rect " FULL "/>",
     500, {191, 0, 64, 255}},
    {"css_shorthand_list_second",
     "<style>rect{animation:a 2s linear, b 1s linear 1s forwards}"
     "@keyframes a{from{fill:red}to{fill:blue}}@keyframes b{from{fill:yellow}to{fill:lime}}</style><rect " FULL "/>",
     1500, {127, 255, 0, 255}},
    {"css_keyframes_linear",
     "<style>rect{animation:k 2s linear}@keyframes k{from{fill:red}to{fill:blue}}</style>"
     "<rect " FULL " color-interpolation='linearRGB'/>",
     1000, {187, 0, 187, 255}},
    // A step-start run has not jumped while its delay holds offset 0, nor
    // after a reversed run ends back at offset 0.
    {"css_step_start_before_delay",
     "<style>rect{animation:k 4s step-start 1s both}@keyframes k{from{fill:red}to{fill:blue}}</style><rect " FULL "/>",
     500, {255, 0, 0, 255}},
    {"css_steps_start_after_reversed_run",
     "<style>rect{animation:k 1s steps(2,start) reverse forwards}@keyframes k{from{fill:red}to{fill:blue}}</style>"
     "<rect " FULL "/>",
     2000, {255, 0, 0, 255}},
    {"css_steps_start_while_running",
     "<style>rect{animation:k 4s steps(2,start) 1s both}@keyframes k{from{fill:red}to{fill:blue}}</style><rect " FULL "/>",
     1000, {127, 0, 127, 255}},
    // A negative delay longer than the whole run: it is over before the
    // timeline starts, so a forwards fill holds the end and no other fill
    // shows anything.
    {"css_run_over_before_start_forwards",
     "<style>rect{animation:k 0.5s linear -1.2s forwards}@keyframes k{from{fill:red}to{fill:blue}}</style>"
     "<rect " FULL " fill='lime'/>",
     0, {0, 0, 255, 255}},
    {"css_run_over_before_start_both_reverse",
     "<style>rect{animation:k 0.5s linear -1s 2 reverse both}@keyframes k{from{fill:red}to{fill:blue}}</style>"
     "<rect " FULL " fill='lime'/>",
     500, {255, 0, 0, 255}},
    {"css_run_over_before_start_backwards",
     "<style>rect{animation:k 0.5s linear -1.2s backwards}@keyframes k{from{fill:red}to{fill:blue}}</style>"
     "<rect " FULL " fill='lime'/>",
     0, {0, 255, 0, 255}},
    // Keyframes between shown and hidden show the element for the whole step.
    {"css_visibility_hidden_to_visible_early",
     "<style>rect{animation:k 2s linear}@keyframes k{from{visibility:hidden}to{visibility:visible}}</style>"
     "<rect " FULL " fill='blue'/>",
     200, {0, 0, 255, 255}},
    {"css_visibility_visible_to_hidden_late",
     "<style>rect{animation:k 2s linear}@keyframes k{from{visibility:visible}to{visibility:hidden}}</style>"
     "<rect " FULL " fill='blue'/>",
     1800, {0, 0, 255, 255}},
    {"css_display_none_to_inline_early",
     "<style>rect{animation:k 2s linear}@keyframes k{from{display:none}to{display:inline}}</style>"
     "<rect " FULL " fill='blue'/>",
     200, {0, 0, 255, 255}},
    {"css_display_inline_to_none_late",
     "<style>rect{animation:k 2s linear}@keyframes k{from{display:inline}to{display:none}}</style>"
     "<rect " FULL " fill='blue'/>",
     1800, {0, 0, 255, 255}},
    {"css_display_none_at_its_keyframe",
     "<style>rect{animation:k 2s linear 2 alternate}@keyframes k{from{display:inline}to{display:none}}</style>"
     "<rect " FULL " fill='blue'/>",
     2000, {0, 0, 0, 0}},
    {"stop_color_inherited_by_stop",
     "<linearGradient id='g' stop-color='red'><animate attributeName='stop-color' from='red' to='blue' dur='2s'/>"
     "<stop stop-color='inherit'/></linearGradient><rect " FULL " fill='url(#g)'/>",
     1000, {127, 0, 127, 255}},
    {"color_on_ancestor_current_color_stop",
     "<g color='red'><animate attributeName='color' from='red' to='blue' dur='2s'/>"
     "<linearGradient id='g'><stop stop-color='currentColor'/></linearGradient><rect " FULL " fill='url(#g)'/></g>",
     1000, {127, 0, 127, 255}},
    // display and visibility set to inherit take the parent's value.
    {"display_before_inherit", DISPLAY_TO_INHERIT, 500, {0, 0, 0, 0}},
    {"display_to_inherit", DISPLAY_TO_INHERIT, 1500, {255, 0, 0, 255}},
    {"visibility_to_inherit",
     "<g visibility='hidden'><rect " FULL " fill='red' visibility='visible'>"
     "<set attributeName='visibility' to='inherit' begin='1s'/></rect></g>",
     1500, {0, 0, 0, 0}},
    {"visibility_back_from_inherit",
     "<g visibility='hidden'><rect " FULL " fill='red' visibility='visible'>"
     "<animate attributeName='visibility' values='inherit;visible' dur='2s' fill='freeze'/></rect></g>",
     1500, {255, 0, 0, 255}},
    // Points interpolate while the fill rule switches half way.
    {"fill_rule_discrete",
     "<polygon points='0,0 20,0 20,20 0,20 0,0 5,5 15,5 15,15 5,15 5,5' fill='red'>"
     "<animate attributeName='fill-rule' from='nonzero' to='evenodd' dur='2s' fill='freeze'/></polygon>",
     1500, {0, 0, 0, 0}},
    {"points_half_way",
     "<polygon points='0,0 20,0 20,20' fill='red'>"
     "<animate attributeName='points' from='0,0 20,0 20,20' to='0,20 0,0 20,20' dur='2s' fill='freeze'/></polygon>",
     1000, {255, 0, 0, 255}},
    {"root_view_box_unanimated", "<rect width='12' height='12' fill='red'/>", 3000, {255, 0, 0, 255}},
    {"root_view_box",
     "<animate attributeName='viewBox' from='0 0 20 20' to='0 0 40 40' dur='2s' fill='freeze'/>"
     "<rect width='12' height='12' fill='red'/>",
     3000, {0, 0, 0, 0}},
    {"transform_by",
     "<rect width='5' height='5' fill='red'>"
     "<animateTransform attributeName='transform' type='translate' from='4 4' by='4 4' dur='2s' fill='freeze'/></rect>",
     3000, {255, 0, 0, 255}},
    // Paced colours move at an even speed through red, green and blue.
    {"paced_colours",
     "<rect " FULL " fill='black'><animate attributeName='fill' values='red;lime;blue' calcMode='paced' dur='2s'/></rect>",
     1500, {0, 127, 127, 255}},
    // A number animated to a percentage meets it in user units of the
    // document's viewport.
    {"number_to_percentage",
     "<rect width='0' height='20' fill='red'><animate attributeName='width' from='0' to='100%' dur='2s'/></rect>",
     1500, {255, 0, 0, 255}},
    // Values in different units meet in user units: em is the target's font
    // size (here 2) and, in a font size, em and percentages are the
    // parent's. A rect 3em wide reaches the centre from a font size of 10/3.
    {"stroke_width_em_half_way",
     "<g font-size='2'><line x1='0' y1='0' x2='20' y2='0' stroke='red' stroke-width='1'>"
     "<animate attributeName='stroke-width' from='1px' to='15em' dur='2s' fill='freeze'/></line></g>",
     1000, {0, 0, 0, 0}},
    {"stroke_width_em_end",
     "<g font-size='2'><line x1='0' y1='0' x2='20' y2='0' stroke='red' stroke-width='1'>"
     "<animate attributeName='stroke-width' from='1px' to='15em' dur='2s' fill='freeze'/></line></g>",
     3000, {255, 0, 0, 255}},
    {"font_size_percentage_by_px_half_way",
     "<g font-size='2'><rect width='3em' height='20' fill='red'>"
     "<animate attributeName='font-size' from='100%' by='2px' dur='2s' fill='freeze'/></rect></g>",
     1000, {0, 0, 0, 0}},
    {"font_size_px_to_em_end",
     "<g font-size='2'><rect width='3em' height='20' fill='red'>"
     "<animate attributeName='font-size' from='1px' to='2em' dur='2s' fill='freeze'/></rect></g>",
     3000, {255, 0, 0, 255}},
    {"font_size_px_to_em_half_way",
     "<g font-size='2'><rect width='3em' height='20' fill='red'>"
     "<animate attributeName='font-size' from='1px' to='2em' dur='2s' fill='freeze'/></rect></g>",
     1000, {0, 0, 0, 0}},
    // by is an offset: a font size may shrink by a length, and stops at 0.
    {"font_size_by_negative_length",
     "<g font-size='2'><rect width='3em' height='20' fill='red'>"
     "<animate attributeName='font-size' from='6px' by='-4px' dur='2s' fill='freeze'/></rect></g>",
     1000, {255, 0, 0, 255}},
    {"font_size_by_past_zero",
     "<g font-size='2'><text x='0' y='15' font-size='12' fill='red'>&#x2588;&#x2588;&#x2588;"
     "<animate attributeName='font-size' from='12px' by='-10em' dur='2s' fill='freeze'/></text></g>",
     3000, {0, 0, 0, 0}},
    {"css_keyframes_font_size_px_to_percentage",
     "<style>rect{animation:k 2s linear}@keyframes k{from{font-size:1px}to{font-size:200%}}</style>"
     "<g font-size='2'><rect width='3em' height='20' fill='red'/></g>",
     1000, {0, 0, 0, 0}},
    // An additive transform follows the one beneath it: scale(2) then
    // scale(1) stays scale(2).
    {"transform_additive_same_kind",
     "<rect x='4' y='4' width='2' height='2' fill='red' transform='scale(2)'>"
     "<animateTransform attributeName='transform' type='scale' from='1' to='1' additive='sum' dur='2s' "
     "fill='freeze'/></rect>",
     3000, {255, 0, 0, 255}},
    // A by-animation adds to the value beneath it, once, and accumulates by.
    {"by_additive",
     "<rect x='-10' " FULL " fill='red'><animate attributeName='x' by='10' additive='sum' dur='2s' fill='freeze'/></rect>",
     3000, {255, 0, 0, 255}},
    {"by_over_frozen_animation",
     "<rect x='-30' " FULL " fill='red'><animate attributeName='x' to='-10' dur='1s' fill='freeze'/>"
     "<animate attributeName='x' by='10' begin='1s' dur='1s' fill='freeze'/></rect>",
     3000, {255, 0, 0, 255}},
    {"by_accumulate",
     "<rect x='-30' " FULL " fill='red'>"
     "<animate attributeName='x' by='10' accumulate='sum' repeatCount='3' dur='1s' fill='freeze'/></rect>",
     5000, {255, 0, 0, 255}},
    {"transform_by_additive",
     "<rect width='10' height='10' fill='red' transform='translate(-5 -5)'>"
     "<animateTransform attributeName='transform' type='translate' by='10 10' additive='sum' dur='2s' "
     "fill='freeze'/></rect>",
     3000, {255, 0, 0, 255}},
    // A by-animation of a transform acts after the element's own one: the
    // translation runs along the turned axes, also while it accumulates.
    {"transform_by_after_rotation",
     "<rect x='-1' y='7' width='6' height='6' fill='red' transform='rotate(90 10 10)'>"
     "<animateTransform attributeName='transform' type='translate' by='8 0' dur='1s' fill='freeze'/></rect>",
     2000, {255, 0, 0, 255}},
    {"transform_by_after_rotation_accumulating",
     "<rect x='-1' y='7' width='6' height='6' fill='red' transform='rotate(90 10 10)'>"
     "<animateTransform attributeName='transform' type='translate' by='4 0' dur='1s' repeatCount='2' "
     "accumulate='sum' fill='freeze'/></rect>",
     1500, {255, 0, 0, 255}},
    {"transform_by_turn_about_centre_after_turn",
     "<rect x='7' y='7' width='6' height='6' fill='red' transform='rotate(90 10 10)'>"
     "<animateTransform attributeName='transform' type='rotate' by='90 10 10' dur='1s' fill='freeze'/></rect>",
     2000, {255, 0, 0, 255}},
    // An additive motion that is alone on its target moves it once.
    {"motion_additive_alone",
     "<rect x='-5' y='-5' width='10' height='10' fill='red'>"
     "<animateMotion path='M0,0 L20,20' additive='sum' dur='2s'/></rect>",
     1000, {255, 0, 0, 255}},
    // A by-motion moves on from where the motion beneath it left the target.
    {"motion_by_over_motion",
     "<rect x='-5' y='-5' width='10' height='10' fill='red'>"
     "<animateMotion from='0,0' to='10,0' dur='1s' fill='freeze'/>"
     "<animateMotion by='0,10' begin='1s' dur='1s' fill='freeze'/></rect>",
     3000, {255, 0, 0, 255}},
    {"motion_to_additive_ends_at_to",
     "<rect x='-5' y='-5' width='10' height='10' fill='red'>"
     "<animateMotion from='0,0' to='10,0' dur='1s' fill='freeze'/>"
     "<animateMotion to='10,10' additive='sum' begin='1s' dur='1s' fill='freeze'/></rect>",
     3000, {255, 0, 0, 255}},
    // The value beneath a to- or by-animation is the target's computed one
    // (pixels are premultiplied):
    // inherited when the target does not set the property, the style
    // attribute over the presentation attribute, a sheet rule, the initial
    // value of a property that does not inherit.
    {"to_from_inherited",
     "<g fill='red'><rect " FULL "><animate attributeName='fill' to='blue' dur='2s'/></rect></g>", 1000,
     {127, 0, 127, 255}},
    {"to_from_inherited_two_levels",
     "<g fill='red'><g><rect " FULL "><animate attributeName='fill' to='blue' dur='2s'/></rect></g></g>", 1000,
     {127, 0, 127, 255}},
    {"by_from_inherited",
     "<g fill='red'><rect " FULL "><animate attributeName='fill' by='#000080' dur='2s'/></rect></g>", 1000,
     {255, 0, 64, 255}},
    {"to_from_inherited_opacity_like",
     "<g fill-opacity='0.2'><rect " FULL "><animate attributeName='fill-opacity' to='1' dur='2s'/></rect></g>", 1000,
     {0, 0, 0, 153}},
    {"to_from_inherited_current_color",
     "<g color='red' fill='currentColor'><rect " FULL "><animate attributeName='fill' to='blue' dur='2s'/></rect></g>",
     1000, {127, 0, 127, 255}},
    {"to_from_inherited_color",
     "<g color='red'><rect " FULL " fill='currentColor'><animate attributeName='color' to='blue' dur='2s'/></rect></g>",
     1000, {127, 0, 127, 255}},
    {"to_from_inherited_animated",
     "<g fill='red'><rect " FULL "><animate attributeName='fill' to='blue' dur='2s'/></rect>"
     "<animate attributeName='fill' from='red' to='lime' dur='2s'/></g>",
     1000, {64, 64, 127, 255}},
    {"to_from_sheet_rule",
     "<style>.s{fill:lime}</style><rect class='s' " FULL "><animate attributeName='fill' to='blue' dur='2s'/></rect>",
     1000, {0, 127, 127, 255}},
    {"to_from_style_attribute",
     "<rect " FULL " fill='red' style='fill:lime'><animate attributeName='fill' to='blue' dur='2s'/></rect>", 1000,
     {0, 127, 127, 255}},
    {"to_from_initial_opacity",
     "<g opacity='0.5'><rect " FULL " fill='blue'><animate attributeName='opacity' to='0' dur='2s'/></rect></g>",
     1000, {0, 0, 64, 64}},
    // An animation whose values do not read changes nothing, also where
    // the target's value comes from the cascade.
    {"unreadable_to_keeps_inherited_fill",
     "<g fill='lime'><rect " FULL "><animate attributeName='fill' from='red' to='bogus' dur='2s'/></rect></g>", 1000,
     {0, 255, 0, 255}},
    {"unreadable_to_keeps_inherited_opacity",
     "<g fill-opacity='0.5'><rect " FULL " fill='lime'><animate attributeName='fill-opacity' from='1' to='x' "
     "dur='2s'/></rect></g>",
     1000, {0, 128, 0, 128}},
    // inherit and currentColor blend as the values they stand for.
    {"from_inherit",
     "<g fill='red'><rect " FULL " fill='lime'><animate attributeName='fill' from='inherit' to='blue' dur='2s'/>"
     "</rect></g>",
     1000, {127, 0, 127, 255}},
    {"values_through_inherit",
     "<g fill='red'><rect " FULL " fill='lime'><animate attributeName='fill' values='blue;inherit' dur='2s'/>"
     "</rect></g>",
     500, {64, 0, 191, 255}},
    {"from_current_color",
     "<g color='red'><rect " FULL "><animate attributeName='fill' from='currentColor' to='blue' dur='2s'/></rect></g>",
     1000, {127, 0, 127, 255}},
    // A seek past both a restart and the end of the interval it cuts runs
    // the restarted interval.
    {"restart_within_one_seek",
     "<rect " FULL " fill='red'><animate attributeName='fill' values='lime;blue;yellow' calcMode='discrete' "
     "begin='0s;2s' dur='3s' fill='freeze'/></rect>",
     3500, {0, 0, 255, 255}},
    // An end cut short by a restart is the end that elements timed from it
    // see, also in a seek past both: the set runs 2..2.5 s and, never
    // restarting, not again.
    {"syncbase_end_cut_by_restart_one_seek",
     "<rect width='1' height='1'><set id='a' attributeName='x' to='0' begin='1s;2.5s' dur='2s'/></rect>"
     "<rect " FULL " fill='blue' visibility='hidden'>"
     "<set attributeName='visibility' to='visible' begin='a.end-0.5s' dur='0.5s' restart='never'/></rect>",
     2700, {0, 0, 0, 0}},
    // A begin list keeps its items after an event, and waits for events
    // and access keys that have not come.
    {"begin_after_event_item",
     "<rect " FULL " fill='red'><set attributeName='fill' to='blue' begin='click; 1s'/></rect>", 2000,
     {0, 0, 255, 255}},
    {"begin_after_syncbase_item",
     "<rect " FULL " fill='red'><set id='a' attributeName='x' to='0' begin='indefinite'/>"
     "<set attributeName='fill' to='blue' begin='a.begin;1s'/></rect>",
     2000, {0, 0, 255, 255}},
    // A to-animation of an attribute the element does not carry starts from
    // what the element reads for it, not from zero.
    {"to_from_absent_gradient_x2",
     "<linearGradient id='g'><animate attributeName='x2' to='2' dur='2s'/><stop offset='0.5' stop-color='red'/>"
     "<stop offset='0.5' stop-color='blue'/></linearGradient><rect " FULL " fill='url(#g)'/>",
     1000, {255, 0, 0, 255}},
    {"to_from_absent_slope",
     "<filter id='f'><feComponentTransfer><feFuncR type='linear'><animate attributeName='slope' to='0' dur='2s'/>"
     "</feFuncR></feComponentTransfer></filter><rect " FULL " fill='red' filter='url(#f)'/>",
     1000, {188, 0, 0, 255}},
    {"to_from_absent_mask_width",
     "<mask id='m'><animate attributeName='width' to='0.5' dur='2s'/><rect " FULL " fill='white'/></mask>"
     "<rect " FULL " fill='green' mask='url(#m)'/>",
     1000, {0, 128, 0, 255}},
    // An animation of an attribute its target does not have changes nothing
    // but keeps its timing; one without an attribute name is left out.
    {"syncbase_end_of_unanimatable_attribute",
     "<rect " FULL " fill='red'><animate id='a' attributeName='no-such' from='0' to='1' dur='1s'/>"
     "<set attributeName='fill' to='blue' begin='a.end'/></rect>",
     1500, {0, 0, 255, 255}},
    {"syncbase_end_of_transform_of_a_length",
     "<rect " FULL " fill='red'><animateTransform id='a' attributeName='x' type='rotate' from='0' to='90' dur='1s'/>"
     "<set attributeName='fill' to='blue' begin='a.end'/></rect>",
     1500, {0, 0, 255, 255}},
    {"syncbase_of_animation_without_attribute_name",
     "<rect " FULL " fill='red'><animate id='a' dur='1s'/><set attributeName='fill' to='blue' begin='a.end'/></rect>",
     1500, {255, 0, 0, 255}},
    // A syncbase that resolves while the element waits for a later begin
    // starts it at the earlier time; a later begin inside that interval
    // then cuts it there.
    {"syncbase_begin_before_waiting_offset",
     "<rect " FULL " fill='red'><set id='b' attributeName='x' to='0' begin='1s'/>"
     "<set attributeName='fill' to='blue' begin='10s; b.begin' dur='10s'/></rect>",
     2000, {0, 0, 255, 255}},
    {"syncbase_end_moved_earlier_by_restart",
     "<rect " FULL " fill='red'><set id='a' attributeName='x' to='0' begin='0s; 1s' dur='10s'/>"
     "<set attributeName='fill' to='blue' begin='3s; a.end' dur='2s'/></rect>",
     2000, {0, 0, 255, 255}},
    // An animation without a value changes nothing, though an empty paint
    // reads as none in a document; an empty path is a path.
    {"set_without_to_keeps_fill", "<rect " FULL " fill='blue'><set attributeName='fill'/></rect>", 1000,
     {0, 0, 255, 255}},
    {"set_without_to_keeps_path",
     "<path d='M0,0H20V20H0Z' fill='blue'><set attributeName='d'/></path>", 1000, {0, 0, 255, 255}},
    {"empty_to_keeps_stroke",
     "<rect " FULL " fill='none' stroke='blue' stroke-width='40'><animate attributeName='stroke' to='' dur='2s'/>"
     "</rect>",
     1000, {0, 0, 255, 255}},
    {"empty_value_item_keeps_fill",
     "<rect " FULL " fill='blue'><animate attributeName='fill' values='red;;lime' dur='3s'/></rect>", 1200,
     {0, 0, 255, 255}},
    {"set_empty_path", "<path d='M0,0H20V20H0Z' fill='blue'><set attributeName='d' to=''/></path>", 1000,
     {0, 0, 0, 0}},
    // A filter primitive reads its animated input and result names.
    {"filter_animated_in",
     "<filter id='f'><feFlood flood-color='red' result='a'/><feFlood flood-color='blue' result='b'/>"
     "<feOffset in='a'><set attributeName='in' to='b' begin='1s'/></feOffset></filter>"
     "<rect " FULL " filter='url(#f)'/>",
     2000, {0, 0, 255, 255}},
    {"filter_animated_result",
     "<filter id='f'><feFlood flood-color='red' result='a'/>"
     "<feFlood flood-color='blue' result='x'><set attributeName='result' to='a' begin='1s'/></feFlood>"
     "<feOffset in='a'/></filter><rect " FULL " filter='url(#f)'/>",
     2000, {0, 0, 255, 255}},
    {"begin_other_dom_event",
     "<rect " FULL " fill='red'><set attributeName='fill' to='blue' begin='mouseenter'/></rect>", 1000,
     {255, 0, 0, 255}},
    // "animation: none" in a more specific rule turns the animation off.
    {"css_shorthand_none",
     "<style>rect{animation:k 2s linear} rect.off{animation:none}"
     "@keyframes k{from{fill:red}to{fill:blue}}</style><rect class='off' " FULL " fill='lime'/>",
     1000, {0, 255, 0, 255}},
    {"css_keyframes_on_root_svg",
     "<style>svg{animation:k 2s linear}@keyframes k{from{fill:red}to{fill:blue}}</style><rect " FULL "/>", 1000,
     {127, 0, 127, 255}},
    // A keyframed transform inside the element's own box: the stroke box
    // holds fill and stroke (2..10 here, so 100% is 8), and a length origin
    // is measured from the box's corner.
    {"css_transform_stroke_box",
     "<style>rect{animation:k 2s;transform-box:stroke-box}@keyframes k{from,to{transform:translate(100%,100%)}}"
     "</style><rect x='4' y='4' width='4' height='4' fill='red' stroke='red' stroke-width='4'/>",
     1000, {255, 0, 0, 255}},
    {"css_transform_origin_length_in_fill_box",
     "<style>rect{animation:k 2s;transform-box:fill-box;transform-origin:0 0}@keyframes k{from,to{transform:scale(2)}}"
     "</style><rect x='6' y='6' width='4' height='4' fill='red'/>",
     1000, {255, 0, 0, 255}},
    {"begin_access_key",
     "<rect " FULL " fill='red'><set attributeName='fill' to='blue' begin='accessKey(a)'/></rect>", 1000,
     {255, 0, 0, 255}},
    // Keywords in a values list may stand after white space.
    {"values_keyword_after_space",
     "<rect " FULL " fill='blue' visibility='hidden'>"
     "<animate attributeName='visibility' values='hidden; visible' dur='2s'/></rect>",
     1500, {0, 0, 255, 255}},
    {"to_keyword_between_spaces",
     "<rect " FULL " fill='blue' visibility='hidden'><set attributeName='visibility' to=' visible ' dur='2s'/></rect>",
     1000, {0, 0, 255, 255}},
    {"values_display_none_after_space",
     "<rect " FULL " fill='blue'><animate attributeName='display' values='inline; none' dur='2s'/></rect>", 1500,
     {0, 0, 0, 0}},
    // Elements begun by a repeat of another: seeking straight past that
    // repeat, or past the end of the other, still begins them (a set
    // without a duration stays on; a frozen one holds its value).
    {"repeat_begin_passed_by_seek",
     "<rect " FULL " fill='red'><animate id='a' attributeName='x' from='0' to='0' dur='1s' repeatCount='3'/>"
     "<set attributeName='fill' to='lime' begin='a.repeat(1)'/></rect>",
     2500, {0, 255, 0, 255}},
    {"repeat_begin_after_its_base_ended",
     "<rect " FULL " fill='red'><animate id='a' attributeName='x' from='0' to='0' dur='1s' repeatCount='3'/>"
     "<set attributeName='fill' to='lime' begin='a.repeat(2)'/></rect>",
     3500, {0, 255, 0, 255}},
    {"repeat_begin_frozen_after_its_base_ended",
     "<rect " FULL " fill='red'><animate id='a' attributeName='x' from='0' to='0' dur='1s' repeatCount='3'/>"
     "<set attributeName='fill' to='lime' begin='a.repeat(2)' dur='0.2s' fill='freeze'/></rect>",
     5000, {0, 255, 0, 255}},
    // A rectangle animated to no width draws nothing, its stroke included.
    {"rect_animated_to_zero_width",
     "<rect x='10' width='5' height='20' fill='none' stroke='blue' stroke-width='4'>"
     "<set attributeName='width' to='0' dur='2s'/></rect>",
     1000, {0, 0, 0, 0}},
    // currentColor in a fill is this step's colour, whichever animation
    // comes first in the document.
    {"fill_to_current_color_animated_later",
     "<rect " FULL " fill='black' color='red'><animate attributeName='fill' from='black' to='currentColor' dur='2s'/>"
     "<set attributeName='color' to='lime' dur='2s'/></rect>",
     1000, {0, 127, 0, 255}},
    // A scale by-animation of an element without a transform grows from the
    // zero scale: a quarter of the way the rectangle covers 0..5.
    {"scale_by_without_base_transform",
     "<rect " FULL " fill='blue'><animateTransform attributeName='transform' type='scale' by='1' dur='2s'/></rect>",
     500, {0, 0, 0, 0}},
    {"scale_by_without_base_transform_late",
     "<rect " FULL " fill='blue'><animateTransform attributeName='transform' type='scale' by='1' dur='2s'/></rect>",
     1500, {0, 0, 255, 255}},
    // A keyframed translate from none to a percentage moves by a share of the
    // element's own box: three quarters of the way, 6 of its 8 units (covering
    // 6..14), not of the 20-unit viewport.
    {"css_translate_percent_of_fill_box",
     "<style>rect{animation:k 2s linear;transform-box:fill-box}@keyframes k{to{transform:translate(100%)}}</style>"
     "<rect width='8' height='20' fill='blue'/>",
     1500, {0, 0, 255, 255}},
    {"css_translate_percent_of_fill_box_vertical",
     "<style>rect{animation:k 2s linear;transform-box:fill-box}@keyframes k{from{transform:translate(0)}"
     "to{transform:translate(0,100%)}}</style><rect width='20' height='8' fill='blue'/>",
     1500, {0, 0, 255, 255}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AnimatedFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
}  // namespace vekt::test
