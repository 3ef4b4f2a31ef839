#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

#include "tests/Common/Elements/painted_root_fixture.h"

namespace vekt::test {
namespace {

using PatternTest = PaintedRootTest;

// 'R' red, 'B' blue, '.' transparent, 'F' the #00FF00 fallback, '?' other.
char Kind(uint32_t aPixel) {
  if (Channel(aPixel, 24) < 16) return '.';
  if (aPixel == 0xFFFF0000) return 'R';
  if (aPixel == 0xFF0000FF) return 'B';
  if (aPixel == 0xFF00FF00) return 'F';
  return '?';
}

std::string Row(ISVGBitmap* aBitmap, int aY, std::initializer_list<int> aXs) {
  std::string row;
  for (int x : aXs) row += Kind(PixelAt(aBitmap, x, aY));
  return row;
}

// A 16 x 16 tile in box units of a 64 x 64 square: red top-left and blue
// bottom-right quarter.
const std::string kQuarters =
    "<pattern id='p' width='0.25' height='0.25'>"
    "<rect width='8' height='8' fill='#FF0000'/><rect x='8' y='8' width='8' height='8' fill='#0000FF'/></pattern>";

TEST_F(PatternTest, BoundingBoxTilesRepeatOverTheShape) {
  Load(kQuarters + "<rect width='64' height='64' fill='url(#p)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Row(rc.get(), 4, {4, 12, 20, 28, 52, 60}), "R.R.R.");
  EXPECT_EQ(Row(rc.get(), 60, {4, 12, 20, 28, 52, 60}), ".B.B.B");
}

TEST_F(PatternTest, HrefLendsContentAndAttributes) {
  Load(kQuarters + "<pattern id='q' href='#p' x='0.125'> text </pattern>"
                   "<rect width='64' height='64' fill='url(#q)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  // Shifted by half a tile (8 px): red starts at x = 8.
  EXPECT_EQ(Row(rc.get(), 4, {4, 12, 20, 28}), ".R.R");
}

// The content comes from the pattern an animated href names in each frame.
TEST_F(PatternTest, AnimatedHrefLendsContentFrameByFrame) {
  Load("<pattern id='red' width='1' height='1'><rect width='64' height='64' fill='#FF0000'/></pattern>"
       "<pattern id='blue' width='1' height='1'><rect width='64' height='64' fill='#0000FF'/></pattern>"
       "<pattern id='p' href='#red'/><set href='#p' attributeName='href' to='#blue' begin='1s' dur='1s'/>"
       "<rect width='64' height='64' fill='url(#p)'/>");
  Doc->SetTimeContainerIsStarted(true);
  std::string kinds;
  for (uint32_t time : {0, 1500, 2500, 1200}) {
    Root->SetAnimationTime(time);
    kinds += Kind(PixelAt(Paint().get(), 32, 32));
  }
  EXPECT_EQ(kinds, "RBRB");
}

TEST_F(PatternTest, BorrowedContentInheritsFromThePatternThatHoldsIt) {
  // The square of p inherits red from p's group; q borrows it and sets
  // blue on itself: the square stays red there too, as it does in p.
  Load("<g fill='#FF0000'><pattern id='p' patternUnits='userSpaceOnUse' width='16' height='16'>"
       "<rect width='8' height='8'/></pattern></g>"
       "<pattern id='q' href='#p' fill='#0000FF'/>"
       "<rect width='32' height='64' fill='url(#p)'/><rect x='32' width='32' height='64' fill='url(#q)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Row(rc.get(), 4, {4, 12, 36, 44}), "R.R.");
}

TEST_F(PatternTest, RotatedTransformTilesAlongTheRotatedEdges) {
  // Stripes 8 wide, repeating every 16 px, turned by 90 degrees: they run
  // horizontally.
  Load("<pattern id='p' patternUnits='userSpaceOnUse' width='16' height='16' patternTransform='rotate(90)'>"
       "<rect width='8' height='16' fill='#FF0000'/></pattern>"
       "<rect width='64' height='64' fill='url(#p)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Row(rc.get(), 4, {4, 20, 36, 60}), "RRRR");
  EXPECT_EQ(Row(rc.get(), 12, {4, 20, 36, 60}), "....");
  EXPECT_EQ(Row(rc.get(), 20, {4, 20, 36, 60}), "RRRR");
}

TEST_F(PatternTest, UprightTilesSnapToTheNearestPixelAndHalfwayToTheLowerOne) {
  // Red 8 px wide in a 16 px tile whose origin lies inside pixel 0 or 1:
  // the lattice moves to the nearest whole pixel, and from halfway to the
  // lower one, as sampling the tile at pixel centres places it.
  const struct {
    const char* X;
    const char* Row;  // pixels 0, 1, 7, 8, 9
  } cases[] = {{"0.3", "RRR.."}, {"0.5", "RRR.."}, {"0.7", ".RRR."}, {"1.5", ".RRR."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    Load(std::string("<pattern id='p' patternUnits='userSpaceOnUse' x='") + c.X +
         "' width='16' height='16'><rect width='8' height='16' fill='#FF0000'/></pattern>"
         "<rect width='64' height='64' fill='url(#p)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Row(rc.get(), 4, {0, 1, 7, 8, 9}), c.Row);
  }
}

TEST_F(PatternTest, CopiesSitOnTheExactLatticeWithoutBlur) {
  // Squares 3 px wide repeat every 7.5 px from a fractional origin. Along a
  // row through them each copy must lie 7.5 px from the last (within a
  // fraction of a pixel, not rounded to 7 or 8), keep its full width, and
  // show crisp edges: at most one partly covered pixel on each side (a copy
  // resampled to a fractional place blurs its edges over two).
  const char* const cases[] = {
      "x='0.3' y='0.6' width='7.5' height='7.5'><rect x='1.5' y='1.5' width='3' height='3' fill='#FF0000'/>",
      "x='0.24' y='0.48' width='6' height='6' patternTransform='scale(1.25)'>"
      "<rect x='1.2' y='1.2' width='2.4' height='2.4' fill='#FF0000'/>",
  };
  for (const char* pattern : cases) {
    SCOPED_TRACE(pattern);
    Load(std::string("<pattern id='p' patternUnits='userSpaceOnUse' ") + pattern +
         "</pattern><rect width='64' height='64' fill='url(#p)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    std::vector<double> centres;
    for (int x = 0; x < kSize;) {
      if (AlphaAt(rc.get(), x, 3) == 0) {
        ++x;
        continue;
      }
      double mass = 0, moment = 0;
      int partial = 0;
      for (; x < kSize && AlphaAt(rc.get(), x, 3) > 0; ++x) {
        const int alpha = AlphaAt(rc.get(), x, 3);
        mass += alpha / 255.0;
        moment += (x + 0.5) * alpha / 255.0;
        partial += alpha < 255;
      }
      if (x == kSize) break;  // cut by the picture's edge
      EXPECT_NEAR(mass, 3, 0.1);
      EXPECT_LE(partial, 2);
      centres.push_back(moment / mass);
    }
    ASSERT_GE(centres.size(), 7u);
    for (size_t k = 1; k < centres.size(); ++k) EXPECT_NEAR(centres[k] - centres[k - 1], 7.5, 0.2) << k;
  }
}

TEST_F(PatternTest, FilledTilesOfFractionalSizeJoinWithoutSeams) {
  // Each tile is filled whole at half opacity, and its copies meet inside
  // pixels: the two parts of such a pixel make it as opaque as the rest,
  // where copies drawn over each other left it fainter (a grid of lines
  // over the fill). The fill reaches past the tile, which must not count
  // twice either. (The sizes are whole eighths of a pixel, so that copies
  // lie exactly on the sub-pixel grid.)
  const char* const cases[] = {
      "width='7.5' height='7.5'",
      "x='0.3' y='0.7' width='6.25' height='5.5'",
      "width='3' height='3' patternTransform='scale(1.25)'",
  };
  for (const char* tile : cases) {
    SCOPED_TRACE(tile);
    Load(std::string("<pattern id='p' patternUnits='userSpaceOnUse' ") + tile +
         "><rect x='-5' y='-5' width='20' height='20' fill='#0000FF' fill-opacity='0.5'/></pattern>"
         "<rect width='64' height='64' fill='url(#p)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    int uneven = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) uneven += std::abs(AlphaAt(rc.get(), x, y) - 127) > 2;
    EXPECT_EQ(uneven, 0);
  }
}

TEST_F(PatternTest, FilledTilesJoinWithoutSeamsInsideGroupsUnderAScale) {
  // The same inside a translucent, masked or clipped group, drawn at 64/74
  // of its size: the group's buffer carries the scale, and a buffer that
  // came back one pixel off (an edge at 13.999999 floored to 13) cut the
  // last row of a tile, leaving a faint line between copies, or the last
  // row and column of the picture, left unpainted.
  const char* const groups[] = {
      "<g>",
      "<g opacity='0.999'>",
      "<g mask='url(#m)'>",
      "<g clip-path='url(#c)'>",
  };
  for (const char* group : groups) {
    SCOPED_TRACE(group);
    Load(std::string("<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='80' height='80'>"
                     "<rect width='80' height='80' fill='white'/></mask>"
                     "<clipPath id='c'><rect width='80' height='80'/></clipPath>"
                     "<pattern id='p' patternUnits='userSpaceOnUse' x='0.3' y='0.7' width='6.25' height='5.5'>"
                     "<rect x='-5' y='-5' width='20' height='20' fill='#0000FF' fill-opacity='0.5'/></pattern>"
                     "<svg width='64' height='64' viewBox='0 0 74 74'>") +
         group + "<rect x='3' y='3' width='80' height='80' fill='url(#p)'/></g></svg>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    int seams = 0;
    for (int y = 3; y < kSize; ++y)
      for (int x = 3; x < kSize; ++x) seams += std::abs(AlphaAt(rc.get(), x, y) - 127) > 24;
    EXPECT_EQ(seams, 0);
  }
}

TEST_F(PatternTest, RotatedCopiesMatchTheSameSquaresDrawnOneByOne) {
  // Squares 4 wide on a lattice 7 apart, turned by 30 degrees: no copy
  // starts on whole pixels. The copies must sit so close to their places
  // that their edges come out nearly as the squares drawn directly do; the
  // rasterizer's own sampling differs between the two, so the edges are
  // compared on average. Copies placed to a quarter pixel are off by about
  // 12 levels on average, and by up to 57. A lattice whose first tile does
  // not start on a whole pixel must not be moved onto one: moved, the
  // last three cases are off by over 40 levels on average.
  std::string squares;
  for (int j = -6; j <= 12; ++j) {
    for (int i = -6; i <= 12; ++i) {
      squares += "<rect x='" + std::to_string(7 * i) + "' y='" + std::to_string(7 * j) +
                 "' width='4' height='4' fill='#FF0000'/>";
    }
  }
  auto alphas = [this](const std::string& aBody) {
    Load(aBody);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    std::vector<int> result;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) result.push_back(AlphaAt(rc.get(), x, y));
    return result;
  };
  // The pattern's transform, the painted square's, and the two together
  // for the squares drawn directly. The fourth case turns the lattice and
  // turns it back: it comes out upright but off whole pixels, and must be
  // placed as exactly as a turned one. In the last the square is clipped,
  // so it is drawn through a buffer whose render context carries the turn:
  // the lattice is turned all the same.
  struct Case {
    std::string Pattern, Shape, Direct;
    bool Clipped = false;
  };
  for (const Case& c : {Case{"rotate(30)", "", "rotate(30)"},
                        Case{"translate(0.4 -0.45) rotate(30)", "", "translate(0.4 -0.45) rotate(30)"},
                        Case{"rotate(30 40 40)", "", "rotate(30 40 40)"},
                        Case{"rotate(30)", "rotate(-30 -10 30)", "rotate(-30 -10 30) rotate(30)"},
                        Case{"", "translate(0.4 -0.45) rotate(30)", "translate(0.4 -0.45) rotate(30)", true}}) {
    SCOPED_TRACE(c.Pattern + " / " + c.Shape);
    const std::vector<int> direct = alphas("<g transform='" + c.Direct + "'>" + squares + "</g>");
    const std::vector<int> patterned =
        alphas("<pattern id='p' patternUnits='userSpaceOnUse' width='7' height='7' patternTransform='" + c.Pattern +
               "'><rect width='4' height='4' fill='#FF0000'/></pattern>"
               "<clipPath id='all'><rect x='-100' y='-100' width='300' height='300'/></clipPath><g transform='" +
               c.Shape + (c.Clipped ? "' clip-path='url(#all)" : "") +
               "'><rect x='-40' y='-40' width='150' height='150' fill='url(#p)'/></g>");
    int worst = 0, edges = 0;
    double sum = 0;
    for (size_t k = 0; k < direct.size(); ++k) {
      const int difference = std::abs(direct[k] - patterned[k]);
      worst = std::max(worst, difference);
      if (direct[k] % 255 != 0 || patterned[k] % 255 != 0) {
        sum += difference;
        ++edges;
      }
    }
    ASSERT_GT(edges, 1000);
    EXPECT_LT(sum / edges, 9);
    EXPECT_LE(worst, 40);
  }
}

TEST_F(PatternTest, TurnedTileCutsContentReachingBeyondIt) {
  // A band 8 wide centred on the tile's left edge, turned by 45 degrees:
  // only its right half lies in the tile, so the stripes are 4 wide
  // (tile x 0..4 of every 16), not 8.
  Load("<pattern id='p' patternUnits='userSpaceOnUse' width='16' height='16' patternTransform='rotate(45)'>"
       "<rect x='-4' width='8' height='16' fill='#FF0000'/></pattern>"
       "<rect width='64' height='64' fill='url(#p)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  // Pixel centres at tile x 2.9 (in the band) and 14.7 (the cut half).
  EXPECT_GT(AlphaAt(rc.get(), 39, 32), 240);
  EXPECT_LT(AlphaAt(rc.get(), 33, 32), 16);
}

TEST_F(PatternTest, TurnedOpaqueTilesJoinWithoutSeamsOrDots) {
  // An opaque tile, turned: every pixel of the fill is opaque. Copies
  // stamped one by one each antialiased their own edges, and where they met
  // the partial pixels added up to less than a whole: dots at the corners
  // (down to about 235 levels), and with a viewBox, whose content is cut to
  // the tile on every side, hairlines along the edges (down to about 60).
  // The square from the tile's corner past its far edges, the circle
  // reaching out of the tile and the tiles two to three pixels wide must
  // join just as well.
  const std::string opaque =
      "<rect width='10' height='10' fill='#FF0000'/><circle cx='5' cy='5' r='3' fill='#0000FF'/>";
  struct Case {
    std::string Tile, Content;
  };
  const Case cases[] = {
      {"patternUnits='userSpaceOnUse' width='10' height='10'", opaque},
      {"patternUnits='userSpaceOnUse' width='10' height='10'", "<rect width='15' height='15' fill='#FF0000'/>"},
      {"patternUnits='userSpaceOnUse' width='10' height='10'",
       "<rect width='10' height='10' fill='#FF0000'/><circle cx='10' cy='5' r='4' fill='#0000FF'/>"},
      {"width='0.125' height='0.125' viewBox='0 0 10 10'", opaque},
      {"width='0.125' height='0.125' viewBox='0 0 20 20' overflow='visible'",
       "<rect width='20' height='20' fill='#FF0000'/><circle cx='10' cy='10' r='6' fill='#0000FF'/>"},
      {"patternUnits='userSpaceOnUse' width='2.3' height='2.3'", "<rect width='2.3' height='2.3' fill='#FF0000'/>"},
      {"patternUnits='userSpaceOnUse' width='3.3' height='3.3'", "<rect width='10' height='10' fill='#FF0000'/>"},
  };
  for (const Case& c : cases) {
    for (const char* transform : {"rotate(30)", "rotate(-20) scale(1.3)", "skewX(25)", "skewY(10) scale(0.8)",
                                  "rotate(-35) scale(0.9)", "rotate(45) scale(0.3)"}) {
      SCOPED_TRACE(c.Tile + " " + c.Content + " " + transform);
      Load("<pattern id='p' " + c.Tile + " patternTransform='" + transform + "'>" + c.Content +
           "</pattern><rect x='-10' y='-10' width='84' height='84' fill='url(#p)'/>");
      RefPtr<TSVGContextD2dWic> rc = Paint();
      int weakest = 255;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) weakest = std::min(weakest, AlphaAt(rc.get(), x, y));
      EXPECT_EQ(weakest, 255);
    }
  }
}

TEST_F(PatternTest, StrokesAreTiledAllOverEvenBeyondTheirBoxOrWithoutArea) {
  // A stroke reaching many tiles beyond the shape's box, and a horizontal
  // line, whose box has no height: both are covered by a user-space tile.
  struct Case {
    const char* Shape;
    int X, Y;
  };
  for (const Case& c : {Case{"<rect x='24' y='24' width='16' height='16' fill='none' stroke-width='30'", 11, 32},
                        Case{"<rect x='24' y='24' width='16' height='16' fill='none' stroke-width='30'", 52, 52},
                        Case{"<line x1='8' y1='32' x2='56' y2='32' stroke-width='10'", 30, 29}}) {
    SCOPED_TRACE(c.Shape);
    Load(std::string("<pattern id='p' patternUnits='userSpaceOnUse' width='4' height='4'>"
                     "<rect width='4' height='4' fill='#FF0000'/></pattern>") +
         c.Shape + " stroke='url(#p)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Kind(PixelAt(rc.get(), c.X, c.Y)), 'R');
  }
}

TEST_F(PatternTest, OpacitiesOfTheShapeApplyToItsPatternPaint) {
  struct Case {
    const char* shape;
    int alpha;
  };
  const Case cases[] = {
      {"<rect width='64' height='64' fill='url(#p)' fill-opacity='0.4'/>", 102},
      {"<rect width='64' height='64' fill='url(#p)' opacity='0.5'/>", 128},
      {"<rect width='64' height='64' fill='url(#p)' opacity='0.5' fill-opacity='0.5'/>", 64},
      {"<rect x='8' y='8' width='48' height='48' fill='none' stroke='url(#p)' stroke-width='16' "
       "stroke-opacity='0.4'/>",
       102},
      // A group composes its own buffer with its opacity: applied once.
      {"<g opacity='0.5'><rect width='64' height='64' fill='url(#p)'/></g>", 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    Load(std::string("<pattern id='p' patternUnits='userSpaceOnUse' width='8' height='8'>"
                     "<rect width='8' height='8' fill='#FF0000'/></pattern>") +
         c.shape);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_NEAR(AlphaAt(rc.get(), 4, 4), c.alpha, 2);
  }
}

// A tile many thousand pixels wide, given so or scaled up, is drawn where
// it lands on the picture instead of needing a bitmap of its full size,
// which is more than any allowed.
TEST_F(PatternTest, TilesFarLargerThanThePictureAreDrawnWhereTheyLand) {
  const char* const patterns[] = {
      "<pattern id='p' patternUnits='userSpaceOnUse' width='40000' height='40000'>",
      "<pattern id='p' patternUnits='userSpaceOnUse' width='4' height='4' patternTransform='scale(10000)'>",
      "<pattern id='p' patternUnits='userSpaceOnUse' width='40000' height='40000' "
      "patternTransform='rotate(90 32 32)'>",
  };
  for (const char* pattern : patterns) {
    SCOPED_TRACE(pattern);
    // Red over the tile's first 32 units, blue at its far end.
    Load(std::string(pattern) +
         "<rect width='32' height='40000' fill='#FF0000'/><rect x='39968' width='32' height='40000' "
         "fill='#0000FF'/></pattern><rect width='64' height='64' fill='url(#p)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Kind(PixelAt(rc.get(), 8, 8)), 'R');
  }
  // A tile whose two ends both land on the picture, its copies meeting in
  // the middle.
  Load("<pattern id='p' patternUnits='userSpaceOnUse' x='-39968' width='40000' height='40000'>"
       "<rect width='32' height='40000' fill='#FF0000'/><rect x='39968' width='32' height='40000' "
       "fill='#0000FF'/></pattern><rect width='64' height='64' fill='url(#p)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Row(rc.get(), 8, {8, 24, 40, 56}), "BBRR");
}

TEST_F(PatternTest, CostlyTilesAtManySubPixelPositionsAreRenderedOnceAndRepeated) {
  // A tile of 600 elements, 63/32 px wide: its copies fall on every one of
  // the 32 x 32 sub-pixel positions. Rendered once for each, the tile
  // would spend the render's whole budget and the picture would be
  // refused; it is drawn from one rendering instead, all over the shape.
  std::string tile;
  for (int i = 0; i < 600; ++i) tile += "<rect width='1.96875' height='1.96875' fill='#FF0000'/>";
  Load("<pattern id='p' patternUnits='userSpaceOnUse' width='1.96875' height='1.96875'>" + tile +
       "</pattern><rect x='2' y='2' width='60' height='60' fill='url(#p)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(LogCount("Render stopped"), 0);
  int wrong = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x >= 2 && x < 62 && y >= 2 && y < 62;
      wrong += Kind(PixelAt(rc.get(), x, y)) != (inside ? 'R' : '.');
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PatternTest, TilesPastTheStampLimitAreResampledFromOneRendering) {
  // Hatches of tiles half red and half clear over the picture, more copies
  // than the limit lets the render place: drawn from one rendering of the
  // tile instead of stopping the render. Tiles of a quarter pixel show as
  // their average, half covered; tiles of two pixels as columns.
  TSVGRenderLimits limits;
  limits.PatternStamps = 1000;
  Root->SetRenderLimits(limits);
  for (const char* size : {"0.25", "2"}) {
    SCOPED_TRACE(size);
    const double side = std::stod(size);
    Load("<pattern id='p' patternUnits='userSpaceOnUse' width='" + std::string(size) + "' height='" + size +
         "'><rect width='" + std::to_string(side / 2) + "' height='" + size +
         "' fill='#FF0000'/></pattern><rect width='64' height='64' fill='url(#p)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(LogCount("Render stopped"), 0);
    for (const int at : {2, 30, 60}) {
      const uint32_t left = PixelAt(rc.get(), at, 63 - at), right = PixelAt(rc.get(), at + 1, 63 - at);
      EXPECT_EQ(Channel(left, 16), Channel(left, 24)) << at;
      if (side < 1) {
        EXPECT_NEAR(Channel(left, 24), 128, 8) << at;
        EXPECT_NEAR(Channel(right, 24), 128, 8) << at;
      } else {
        EXPECT_GT(Channel(left, 24), 200) << at;
        EXPECT_LT(Channel(right, 24), 56) << at;
      }
    }
  }
  // Past the limit even so, the render stops.
  limits.PatternStamps = 10;
  Root->SetRenderLimits(limits);
  Paint();
  EXPECT_EQ(LogCount("Render stopped"), 1);
  Root->SetRenderLimits(TSVGRenderLimits{});
}

TEST_F(PatternTest, EmptySingularAndSelfReferencingPatterns) {
  Load("<pattern id='empty' width='0' height='10'><rect width='5' height='5'/></pattern>"
       "<pattern id='flat' patternUnits='userSpaceOnUse' width='8' height='8' patternTransform='scale(0 1)'>"
       "<rect width='8' height='8' fill='#FF0000'/></pattern>"
       "<pattern id='self' patternUnits='userSpaceOnUse' width='15.5' height='16'>"
       "<rect width='8' height='8' fill='url(#self) #0000FF'/></pattern>"
       "<rect width='32' height='32' fill='url(#empty) #00FF00'/>"
       "<rect x='32' width='32' height='32' fill='url(#flat) #00FF00'/>"
       "<rect y='32' width='32' height='32' fill='url(#self)'/>"
       "<pattern id='a' href='#b' patternUnits='userSpaceOnUse' width='4' height='4'>"
       "<rect width='2' height='4' fill='#0000FF'/></pattern><pattern id='b' href='#a'/>"
       "<rect x='32' y='32' width='32' height='32' fill='url(#b) #00FF00'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Kind(PixelAt(rc.get(), 10, 10)), 'F');
  EXPECT_EQ(Kind(PixelAt(rc.get(), 40, 10)), '.');
  // The inner rect's fill refers back to the pattern being drawn: it takes
  // its fallback, once logged.
  EXPECT_EQ(Kind(PixelAt(rc.get(), 4, 36)), 'B');
  EXPECT_EQ(Kind(PixelAt(rc.get(), 12, 36)), '.');
  // Two patterns that refer to each other: b's chain ends where it comes
  // back to b, so b borrows a's size and content like any other href.
  EXPECT_EQ(Row(rc.get(), 40, {33, 35, 37, 39}), "B.B.");
  // Once for each cycle, though the tile is rendered for two sub-pixel
  // positions and the picture painted twice.
  Paint();
  EXPECT_EQ(LogCount("Circular reference"), 2);
}

TEST_F(PatternTest, NegativeSizesTakeTheFallbackAsZeroOnesDo) {
  for (const char* size : {"width='-8' height='8'", "width='8' height='-50%'"}) {
    SCOPED_TRACE(size);
    Load(std::string("<pattern id='p' patternUnits='userSpaceOnUse' ") + size +
         "><rect width='4' height='4' fill='#FF0000'/></pattern>"
         "<rect width='32' height='32' fill='url(#p) #00FF00'/><rect x='32' width='32' height='32' fill='url(#p)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Row(rc.get(), 2, {2, 6, 34, 38}), "FF..");
  }
}

TEST_F(PatternTest, PatternsInsideTilesNestThreeDeepAndDeeperOnesAreRefusedOncePerRender) {
  // Every level renders its tile once for each sub-pixel position of the
  // level above (fractional tile sizes use many): unbounded, a chain of a
  // few dozen patterns would take forever.
  auto chain = [](const std::string& aName, int aLength, const std::string& aSize) {
    std::string defs;
    for (int i = 0; i < aLength; ++i) {
      defs += "<pattern id='" + aName + std::to_string(i) + "' patternUnits='userSpaceOnUse' width='" + aSize +
              "' height='" + aSize + "'><rect width='4' height='4' fill='url(#" + aName + std::to_string(i + 1) +
              ")'/></pattern>";
    }
    return defs + "<pattern id='" + aName + std::to_string(aLength) + "' patternUnits='userSpaceOnUse' width='" +
           aSize + "' height='" + aSize + "'><rect width='4' height='4' fill='#FF0000'/></pattern>";
  };
  Load(chain("a", 2, "8") + chain("b", 40, "8.3") + "<rect width='32' height='64' fill='url(#a0)'/>" +
       "<rect x='32' width='32' height='64' fill='url(#b0)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Row(rc.get(), 2, {2, 6, 10}), "R.R");
  EXPECT_EQ(Row(rc.get(), 2, {34, 38}), "..");
  // Once per render, however often the tiles are rendered.
  EXPECT_EQ(LogCount("Patterns nested more than 3 deep"), 1);
  Paint();
  EXPECT_EQ(LogCount("Patterns nested more than 3 deep"), 2);
}

TEST_F(PatternTest, ManyShapesSharingADetailedTileRenderEachPlaceOnceAndMatchSeparatePatterns) {
  // A chart's hatching: a tile of 64 small squares whose copies fall on
  // fractional pixels (6.4 px apart), filling 100 overlapping circles, some
  // of them inside translucent groups (buffers whole and part pixels away)
  // or under another scale. Rendered once per shape and sub-pixel place,
  // the tile's squares alone were drawn about 170,000 times, and the
  // elements limit stopped such a chart; each place is rendered once per
  // render.
  // The picture must be the one that a pattern of its own for every
  // circle, rendered afresh each time, gives.
  auto document = [](bool aShared) {
    std::string squares;
    for (int i = 0; i < 64; ++i)
      squares += "<rect x='" + std::to_string(i % 8 * 2) + "' y='" + std::to_string(i / 8 * 2 + i % 2) +
                 "' width='1' height='1' fill='#0000FF'/>";
    std::string defs, shapes;
    for (int k = 0; k < 100; ++k) {
      const std::string id = aShared ? "p" : "p" + std::to_string(k);
      if (!aShared || k == 0)
        defs += "<pattern id='" + id + "' patternUnits='userSpaceOnUse' width='16' height='16'>" + squares +
                "</pattern>";
      std::string circle = "<circle cx='" + std::to_string(k % 10 * 16 + 8) + "' cy='" +
                           std::to_string(k / 10 * 16 + 8) + "' r='20' fill='url(#" + id + ")'/>";
      if (k % 10 == 3) circle = "<g opacity='0.5'>" + circle + "</g>";
      if (k % 10 == 6) circle = "<g opacity='0.5' transform='translate(0.3 0.7)'>" + circle + "</g>";
      if (k % 10 == 9) circle = "<g transform='scale(0.9)'>" + circle + "</g>";
      shapes += circle;
    }
    return defs + "<g transform='scale(0.4)'>" + shapes + "</g>";
  };
  TSVGRenderLimits limits;
  limits.DrawnElements = 30000;
  limits.DrawnElementsPerElement = 0;
  Root->SetRenderLimits(limits);
  Load(document(true));
  RefPtr<TSVGContextD2dWic> shared = Paint();
  EXPECT_EQ(LogCount("Render stopped"), 0);
  Root->SetRenderLimits(TSVGRenderLimits{});
  Load(document(false));
  RefPtr<TSVGContextD2dWic> separate = Paint();
  int blue = 0, different = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint32_t a = PixelAt(shared.get(), x, y), b = PixelAt(separate.get(), x, y);
      blue += Channel(b, 0) > 64;
      for (int shift : {0, 8, 16, 24}) different += std::abs(Channel(a, shift) - Channel(b, shift)) > 2;
    }
  }
  EXPECT_GT(blue, 500);
  EXPECT_EQ(different, 0);
}

}  // namespace
}  // namespace vekt::test
