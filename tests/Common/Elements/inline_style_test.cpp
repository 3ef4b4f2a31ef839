// Style attributes read while a document is drawn: a render reads each
// style text once for all the elements that have it, and every element
// still takes all of its declarations, and reads its text again when it
// changes.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Common/Elements/ElementCore.h"
#include "tests/Common/Elements/painted_root_fixture.h"

namespace vekt::test {
namespace {

constexpr uint32_t kGreen = 0xFF008000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

class InlineStyleTest : public PaintedRootTest {
 protected:
  // Three squares side by side, each with its own style text.
  static std::string Squares(const std::string& aFirst, const std::string& aSecond, const std::string& aThird) {
    return "<style>rect { fill: red !important; stroke-width: 6 }</style>"
           "<rect id='a' x='4' y='20' width='14' height='14' style='" + aFirst + "'/>"
           "<rect id='b' x='25' y='20' width='14' height='14' style='" + aSecond + "'/>"
           "<rect id='c' x='46' y='20' width='14' height='14' style='" + aThird + "'/>";
  }

  // The centre and the outline of each square, in order.
  std::vector<uint32_t> Sample(ISVGBitmap* aBitmap) {
    std::vector<uint32_t> result;
    for (int x : {11, 32, 53}) {
      result.push_back(PixelAt(aBitmap, x, 27));
      result.push_back(PixelAt(aBitmap, x - 7, 27));
    }
    return result;
  }
};

// The same text on three elements draws as three texts that differ only in
// a trailing separator, which the render reads one by one; an error in the
// text is logged for each element that has it.
TEST_F(InlineStyleTest, ElementsSharingATextEachTakeAllItsDeclarations) {
  struct TCase {
    const char* Style;
    uint32_t Centre;
    int LogLines;  // per element
  };
  const TCase cases[] = {
      {"fill: green !important; STROKE: blue; Stroke-Width: 2", kGreen, 0},
      {"fill: green; stroke: blue", kRed, 0},  // the sheet's important fill wins
      // The reader stops at the error; what it read before applies.
      {"fill: green !important; animation: 1s 2s 3s; stroke: blue", kGreen, 1},
      {"fill: nonsense; fill: green !important; {{{; stroke: blue", kGreen, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Style);
    const std::string style = c.Style;
    Load(Squares(style, style + ";", style + " ;"));
    const std::vector<uint32_t> distinct = Sample(Paint().get());
    Load(Squares(style, style, style));
    const std::vector<uint32_t> shared = Sample(Paint().get());
    EXPECT_EQ(shared, distinct);
    EXPECT_EQ(shared[0], c.Centre);
    EXPECT_EQ(shared[2], shared[0]);
    EXPECT_EQ(shared[4], shared[0]);
    EXPECT_EQ(LogCount("Invalid attribute value"), 3 * c.LogLines);
  }
}

// Also for a root that drops what the elements read from their markup once
// they are drawn, and reads it again in the next render.
TEST_F(InlineStyleTest, AChangedTextIsReadAgainOnTheNextRender) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "dropped");
    const std::string style = "fill: green !important; stroke: none";
    Load(Squares(style, style, style));
    Root->SetKeepObjectCaches(keep);
    std::vector<uint32_t> picture = Sample(Paint().get());
    EXPECT_EQ(picture[0], kGreen);
    EXPECT_EQ(picture[2], kGreen);

    Get<TSVGElement>("b").SetAttribute("style", std::string("fill: blue !important"));
    Get<TSVGElement>("c").FindAttributeNode("style")->SetNodeValue(style + "; fill: blue !important");
    picture = Sample(Paint().get());
    EXPECT_EQ(picture[0], kGreen);
    EXPECT_EQ(picture[2], kBlue);
    EXPECT_EQ(picture[4], kBlue);

    // Back to the text the first one has, and then no style at all.
    Get<TSVGElement>("b").SetAttribute("style", style);
    Get<TSVGElement>("c").SetAttribute("style", std::nullopt);
    picture = Sample(Paint().get());
    EXPECT_EQ(picture[0], kGreen);
    EXPECT_EQ(picture[2], kGreen);
    EXPECT_EQ(picture[4], kRed);
  }
}

}  // namespace
}  // namespace vekt::test
