// Pairs of documents written differently that must draw the same picture.
// Each pair is drawn into its own 64 x 64 context and compared pixel by
// pixel; only rounding may differ.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/Common/Elements/painted_root_fixture.h"

namespace vekt::test {
namespace {

struct TEquivalentPair {
  const char* Name;
  std::string First;
  std::string Second;
};

class EquivalentDocuments : public PaintedRootTest {
 protected:
  RefPtr<TSVGContextD2dWic> Draw(const std::string& aBody) {
    Load(aBody);
    Root->SetRenderOptions({sroClippath, sroFilters});
    return Paint();
  }

  // Pixels where a channel differs by more than a rounding difference.
  static int DifferingPixels(ISVGBitmap* aFirst, ISVGBitmap* aSecond) {
    TSVGMapGuard first(aFirst), second(aSecond);
    if (!first.Map(maRead) || !second.Map(maRead)) return -1;
    int count = 0;
    for (int y = 0; y < kSize; ++y) {
      const uint8_t* a = first->GetData() + y * first->GetStride();
      const uint8_t* b = second->GetData() + y * second->GetStride();
      for (int x = 0; x < kSize; ++x) {
        bool differs = false;
        for (int i = x * 4; i < x * 4 + 4; ++i) differs |= std::abs(a[i] - b[i]) > kRounding;
        count += differs;
      }
    }
    return count;
  }

  void ExpectSamePictures(const TEquivalentPair* aBegin, const TEquivalentPair* aEnd) {
    for (const TEquivalentPair* pair = aBegin; pair != aEnd; ++pair) {
      RefPtr<TSVGContextD2dWic> first = Draw(pair->First);
      RefPtr<TSVGContextD2dWic> second = Draw(pair->Second);
      EXPECT_EQ(DifferingPixels(first.get(), second.get()), 0) << pair->Name;
    }
  }

  static constexpr int kRounding = 8;
};

std::string Within(const char* aTransform, const std::string& aBody) {
  return std::string("<g transform='") + aTransform + "'>" + aBody + "</g>";
}

// A whole number of quarter turns draws what the exact matrix draws: the
// rounding error of sin(pi) made the picture count as tilted, and filter
// results came out a pixel off.
TEST_F(EquivalentDocuments, QuarterTurnsDrawAsTheExactMatrix) {
  const std::string offset =
      "<filter id='f'><feOffset dx='5' dy='2'/></filter>"
      "<rect x='6' y='10' width='33' height='21' fill='green' filter='url(#f)'/>";
  const std::string flood =
      "<filter id='f' primitiveUnits='userSpaceOnUse'><feFlood flood-color='green' x='9' y='14' width='13' height='7'/>"
      "</filter><rect x='6' y='10' width='33' height='21' filter='url(#f)'/>";
  const std::string tile =
      "<filter id='f'><feFlood flood-color='green' x='6' y='10' width='5' height='5'/><feOffset dx='1'/><feTile/>"
      "</filter><rect x='6' y='10' width='33' height='21' filter='url(#f)'/>";
  const std::string lighting =
      "<filter id='f'><feDiffuseLighting surfaceScale='5'><feDistantLight azimuth='30' elevation='40'/>"
      "</feDiffuseLighting></filter><circle cx='26' cy='26' r='16' fill='green' filter='url(#f)'/>";
  const TEquivalentPair pairs[] = {
      {"offset, half turn", Within("rotate(-180 32 32)", offset), Within("matrix(-1 0 0 -1 64 64)", offset)},
      {"flood subregion, whole turn", Within("rotate(360 32 32)", flood), flood},
      {"tile, whole turn", Within("rotate(360 32 32)", tile), tile},
      {"lighting, half turn", Within("rotate(180 32 32)", lighting), Within("matrix(-1 0 0 -1 64 64)", lighting)},
  };
  ExpectSamePictures(std::begin(pairs), std::end(pairs));
}

// A filter region or primitive subregion on whole pixels of the picture
// stays on them when a viewBox scale brings it there a rounding error short
// (11 * 100 / 44 is 24.999999999999996): it used to start a pixel early and
// lose its last row and column.
TEST_F(EquivalentDocuments, RegionsOnWholePixelsThroughAScaleStayOnThem) {
  auto flood = [](int aAt, int aSize, int aWhole) {
    const std::string at = std::to_string(aAt), size = std::to_string(aSize), whole = std::to_string(aWhole);
    return "<filter id='f' primitiveUnits='userSpaceOnUse'><feFlood flood-color='green' x='" + at + "' y='" + at +
           "' width='" + size + "' height='" + size + "'/></filter><rect width='" + whole + "' height='" + whole +
           "' filter='url(#f)'/>";
  };
  auto region = [](int aAt, int aSize, int aWhole) {
    const std::string at = std::to_string(aAt), size = std::to_string(aSize), whole = std::to_string(aWhole);
    return "<filter id='f' filterUnits='userSpaceOnUse' x='" + at + "' y='" + at + "' width='" + size +
           "' height='" + size + "'><feOffset/></filter><rect width='" + whole + "' height='" + whole +
           "' fill='green' filter='url(#f)'/>";
  };
  const std::string scaled = "<svg width='100' height='100' viewBox='0 0 44 44'>";
  const TEquivalentPair pairs[] = {
      {"flood subregion", scaled + flood(11, 11, 44) + "</svg>", flood(25, 25, 64)},
      {"filter region", scaled + region(11, 11, 44) + "</svg>", region(25, 25, 64)},
  };
  ExpectSamePictures(std::begin(pairs), std::end(pairs));
}

// Lengths in em on a pattern, a gradient or a filter primitive take the
// font size that element has, as those of a shape do; they took that of the
// shape being painted.
TEST_F(EquivalentDocuments, FontRelativeLengthsOfPaintServersAndPrimitivesUseTheirOwnFontSize) {
  const std::string stops = "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>";
  const TEquivalentPair pairs[] = {
      {"pattern",
       "<pattern id='p' patternUnits='userSpaceOnUse' width='2em' height='2em' font-size='8'>"
       "<rect width='8' height='8' fill='green'/></pattern><rect width='64' height='64' fill='url(#p)'/>",
       "<pattern id='p' patternUnits='userSpaceOnUse' width='16' height='16'>"
       "<rect width='8' height='8' fill='green'/></pattern><rect width='64' height='64' fill='url(#p)'/>"},
      {"gradient inheriting its font size",
       "<g font-size='8'><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='1em' x2='7em'>" + stops +
           "</linearGradient></g><rect width='64' height='64' fill='url(#g)'/>",
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='8' x2='56'>" + stops +
           "</linearGradient><rect width='64' height='64' fill='url(#g)'/>"},
      {"primitive subregion",
       "<filter id='f' primitiveUnits='userSpaceOnUse'><feFlood flood-color='green' x='1em' y='1em' width='3em' "
       "height='3em' font-size='8'/></filter><rect width='64' height='64' filter='url(#f)'/>",
       "<filter id='f' primitiveUnits='userSpaceOnUse'><feFlood flood-color='green' x='8' y='8' width='24' "
       "height='24'/></filter><rect width='64' height='64' filter='url(#f)'/>"},
  };
  ExpectSamePictures(std::begin(pairs), std::end(pairs));
}

}  // namespace
}  // namespace vekt::test
