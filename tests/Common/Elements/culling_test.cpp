// Drawing that lands wholly outside the clip of the render target is left
// out before it reaches the context; drawing that reaches into the clip in
// any way (in part, through the matrix, with its stroke) is kept. Either
// way the picture is the one drawn without leaving anything out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "RenderRoot.h"
#include "Common/Render/MapData.h"
#include "tests/Common/Elements/test_root.h"
#include "tests/support/TestFonts.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {
namespace {

constexpr int kSize = 64;

// Counts the fills and strokes that reach the context and the most paths
// one of them held. With aCull false it cannot tell its clip, so nothing
// is left out.
class TCountingContext : public TSVGContextD2dWic {
 public:
  explicit TCountingContext(bool aCull)
      : TSVGContextD2dWic(kSize, kSize, csSRGB, true, bqHighQuality), FCull(aCull) {}

  TSVGRect GetClipBounds() override {
    return FCull ? TSVGContextD2dWic::GetClipBounds() : TSVGRect::CreateUndefined();
  }
  void PushClipRect(const TSVGRect& aRect) override {
    ++Clips;
    TSVGContextD2dWic::PushClipRect(aRect);
  }
  void FillRect(const TSVGRect& aRect, double aRX, double aRY) override {
    ++Draws;
    TSVGContextD2dWic::FillRect(aRect, aRX, aRY);
  }
  void DrawRect(const TSVGRect& aRect, double aRX, double aRY) override {
    ++Draws;
    TSVGContextD2dWic::DrawRect(aRect, aRX, aRY);
  }
  void FillEllipse(double aCX, double aCY, double aRX, double aRY) override {
    ++Draws;
    TSVGContextD2dWic::FillEllipse(aCX, aCY, aRX, aRY);
  }
  void DrawEllipse(double aCX, double aCY, double aRX, double aRY) override {
    ++Draws;
    TSVGContextD2dWic::DrawEllipse(aCX, aCY, aRX, aRY);
  }
  void DrawLine(double aX1, double aY1, double aX2, double aY2) override {
    ++Draws;
    TSVGContextD2dWic::DrawLine(aX1, aY1, aX2, aY2);
  }
  void FillPath(ISVGPathDataList* aList) override {
    Count(aList);
    TSVGContextD2dWic::FillPath(aList);
  }
  void DrawPath(ISVGPathDataList* aList) override {
    Count(aList);
    TSVGContextD2dWic::DrawPath(aList);
  }
  using TSVGContextD2dWic::DrawPath;
  using TSVGContextD2dWic::DrawRect;
  using TSVGContextD2dWic::FillPath;
  using TSVGContextD2dWic::FillRect;

  int Draws = 0;
  int MostPaths = 0;
  int Clips = 0;

 private:
  void Count(ISVGPathDataList* aList) {
    ++Draws;
    if (aList && aList->GetCount() > MostPaths) MostPaths = aList->GetCount();
  }
  bool FCull;
};

struct TCase {
  const char* Name;
  std::string Body;
  // Fills and strokes that reach the context when outside drawing is left
  // out.
  int Draws;
  // The most paths (glyphs) one of them may hold; -1: not checked.
  int MostPaths;
  // A pixel that must be painted (x < 0: none).
  int X = -1, Y = -1;
};

void PrintTo(const TCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

// 400 characters in a line of 20 px glyphs: about 6 of them fall in the
// picture.
std::string LongLine() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "abcdefghij";
  return text;
}

const TCase kCases[] = {
    {"ShapeInside", "<rect x='10' y='10' width='20' height='20'/>", 1, -1, 20, 20},
    {"ShapePartlyInside", "<circle cx='70' cy='20' r='10'/>", 1, -1, 62, 20},
    {"ShapeOutside", "<rect x='70' y='10' width='20' height='20'/><circle cx='20' cy='-20' r='10'/>", 0, -1},
    {"PathOutside",
     "<path d='M70 0C80 10 90 10 100 0Z'/><line x1='0' y1='70' x2='64' y2='90' stroke='black'/>"
     "<path d='M80 10L90 30L100 10' fill='none' stroke='black' stroke-width='4'/>",
     0, -1},
    // The geometry lies outside, its matrix brings it in.
    {"MovedInside", "<g transform='translate(-60 0)'><rect x='70' y='10' width='5' height='5'/></g>", 1, -1, 12, 12},
    // The geometry lies outside, half the stroke's width reaches in.
    {"ThickStrokeReachesIn",
     "<rect x='70' y='10' width='10' height='10' fill='none' stroke='black' stroke-width='16'/>", 1, -1, 63, 15},
    // Half the width stays outside; the miter of the sharp corner at x 70
    // reaches to about x 52.
    {"MiterReachesIn",
     "<path d='M100 0L70 5L100 10' fill='none' stroke='black' stroke-width='6' stroke-miterlimit='10'/>", 1, -1, 60,
     5},
    // With a low miter limit the corner is bevelled and stays outside.
    {"MiterCutByItsLimit",
     "<path d='M100 0L70 5L100 10' fill='none' stroke='black' stroke-width='6' stroke-miterlimit='1'/>", 0, -1},
    // A corner so sharp that its miter is longer than the limit allows is
    // bevelled and stays outside, though the limit would reach in.
    {"MiterBeyondItsLimit",
     "<path d='M100 0L70 1L100 2' fill='none' stroke='black' stroke-width='6' stroke-miterlimit='10'/>", 0, -1},
    // A miter limit far beyond any corner of the shape does not make it
    // reach past the device: shapes without corners, square ones and a
    // turn back on itself (bevelled) are drawn.
    {"HugeMiterLimitSquareCorners",
     "<rect x='10' y='10' width='40' height='40' fill='none' stroke='black' stroke-width='4' "
     "stroke-miterlimit='1e7'/>",
     1, -1, 10, 30},
    {"HugeMiterLimitPolygon",
     "<polygon points='5 60 32 20 60 60' fill='none' stroke='black' stroke-width='4' stroke-miterlimit='1e7'/>", 1,
     -1, 32, 19},
    {"HugeMiterLimitTurnBack",
     "<path d='M5 30L60 30L5 30.000001' fill='none' stroke='black' stroke-width='4' stroke-miterlimit='1e7'/>", 1,
     -1, 30, 30},
    {"HugeMiterLimitCurve",
     "<path d='M5 30C20 10 40 50 60 30' fill='none' stroke='black' stroke-width='4' stroke-miterlimit='1e7'/>", 1,
     -1, 5, 30},
    {"HugeMiterLimitCircleAndLine",
     "<circle cx='32' cy='32' r='20' fill='none' stroke='black' stroke-width='4' stroke-miterlimit='1e7'/>"
     "<line x1='0' y1='5' x2='64' y2='5' stroke='black' stroke-width='4' stroke-miterlimit='1e7'/>",
     2, -1, 12, 32},
    // Only the glyphs in the picture go into the path that is filled.
    {"TextPartlyInside", "<text x='2' y='30' font-family='DejaVu Sans' font-size='20'>" + LongLine() + "</text>", 1,
     12, 5, 25},
    {"TextOutside", "<text x='70' y='30' font-family='DejaVu Sans' font-size='20'>" + LongLine() + "</text>", 0, -1},
    // A glyph whose box lies outside while its stroke reaches in.
    {"TextStrokeReachesIn",
     "<text x='66' y='30' font-family='DejaVu Sans' font-size='20' stroke='black' stroke-width='12'>l</text>", 2, -1,
     63, 25},
};

RefPtr<TCountingContext> Render(const std::string& aBody, bool aCull) {
  RefPtr<TSVGRenderRoot> root = MakeRef<TSVGRenderRoot>();
  TestRootLoad(*root, "file:/tmp/cull.svg",
               "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>" + aBody + "</svg>");
  RefPtr<TCountingContext> rc = MakeRef<TCountingContext>(aCull);
  EXPECT_TRUE(rc->BeginScene());
  rc->Clear(0);
  root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
  rc->EndScene();
  return rc;
}

class Culling : public ::testing::TestWithParam<TCase> {
 protected:
  static void SetUpTestSuite() { UseTestFonts(); }
};

bool SamePixels(ISVGBitmap* aLeft, ISVGBitmap* aRight) {
  TSVGMapGuard left(aLeft), right(aRight);
  if (!left.Map(maRead) || !right.Map(maRead)) return false;
  for (int y = 0; y < kSize; ++y) {
    if (std::memcmp(left->GetData() + y * left->GetStride(), right->GetData() + y * right->GetStride(), kSize * 4))
      return false;
  }
  return true;
}

int AlphaAt(ISVGBitmap* aBitmap, int aX, int aY) {
  TSVGMapGuard map(aBitmap);
  if (!map.Map(maRead)) return -1;
  return map->GetData()[aY * map->GetStride() + aX * 4 + 3];
}

TEST_P(Culling, LeavesOutOnlyWhatCannotShow) {
  const TCase& test = GetParam();
  RefPtr<TCountingContext> culled = Render(test.Body, true);
  RefPtr<TCountingContext> whole = Render(test.Body, false);
  EXPECT_EQ(culled->Draws, test.Draws);
  if (test.MostPaths >= 0) {
    EXPECT_GT(culled->MostPaths, 0);
    EXPECT_LE(culled->MostPaths, test.MostPaths);
    EXPECT_GT(whole->MostPaths, 100);
  }
  EXPECT_TRUE(SamePixels(culled.get(), whole.get()));
  if (test.X >= 0) {
    EXPECT_GT(AlphaAt(culled.get(), test.X, test.Y), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Culling, ::testing::ValuesIn(kCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
}  // namespace vekt::test

namespace vekt::test {
namespace {

// A marker instance whose viewport lies wholly outside the picture is not
// set up at all (its clip is never pushed); one reaching in is drawn, a
// filter on its content included.
TEST(CullingMarkers, InstancesOutsideThePictureAreSkipped) {
  const std::string body =
      "<filter id='f' x='-1' y='-1' width='3' height='3'><feFlood flood-color='blue'/></filter>"
      "<marker id='m' markerWidth='6' markerHeight='6' refX='3' refY='3' markerUnits='userSpaceOnUse'>"
      "<rect width='6' height='6' filter='url(#f)'/></marker>"
      "<path d='M10 10L62 10L100 10L200 10' stroke='black' marker-start='url(#m)' marker-mid='url(#m)' "
      "marker-end='url(#m)'/>";
  RefPtr<TCountingContext> culled = Render(body, true);
  RefPtr<TCountingContext> whole = Render(body, false);
  EXPECT_EQ(culled->Clips, whole->Clips - 2);
  EXPECT_TRUE(SamePixels(culled.get(), whole.get()));
  EXPECT_GT(AlphaAt(culled.get(), 10, 10), 0);
  EXPECT_GT(AlphaAt(culled.get(), 60, 10), 0);
}

// A path reaching far past the range the back end draws in is drawn
// through its part near the picture: the picture is that of a path of
// ordinary size with the same outline there (it used to be left out).
struct THugePathCase {
  const char* Name;
  std::string Huge;
  std::string Small;
  // Curves that show are flattened on the device within a twentieth of a
  // pixel, which moves their edge pixels by a few levels.
  int Tolerance = 2;
};

void PrintTo(const THugePathCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

const THugePathCase kHugePathCases[] = {
    // The corners at (20 20) and (40 60) keep their miter joins, the first
    // one where the closed subpath starts and ends.
    {"FarVertex", "<path d='M20 20L1e8 20L40 60Z' fill='green' stroke='blue' stroke-width='4'/>",
     "<path d='M20 20L200 20L200 60L40 60Z' fill='green' stroke='blue' stroke-width='4'/>"},
    {"OpenStrokeThroughTheCorner",
     "<path d='M-1e8 -1e8L32 50L1e8 -1e8' fill='none' stroke='black' stroke-width='6' stroke-linejoin='round'/>",
     "<path d='M-100 -82L32 50L164 -82' fill='none' stroke='black' stroke-width='6' stroke-linejoin='round'/>"},
    // A circle of radius 1e7 whose top lies at y 32: flat across the
    // picture.
    {"HugeArc",
     "<path d='M-9999900 10000032A1e7 1e7 0 0 1 10000100 10000032A1e7 1e7 0 0 1 -9999900 10000032Z' fill='green' "
     "stroke='blue' stroke-width='4'/>",
     "<path d='M-10 32H74V100H-10Z' fill='green' stroke='blue' stroke-width='4'/>"},
    {"EvenOddHole", "<path d='M-1e8 -1e8H1e8V1e8H-1e8ZM20 20h20v20h-20Z' fill-rule='evenodd'/>",
     "<path d='M-10 -10H74V74H-10ZM20 20h20v20h-20Z' fill-rule='evenodd'/>"},
    {"Polygon", "<polygon points='10,10 3e7,10 3e7,50 10,50' fill='green'/>",
     "<polygon points='10,10 80,10 80,50 10,50' fill='green'/>"},
    // A straight edge given as a curve (a quadratic with its control point
    // on its start) is as long for the rasteriser as the line it is.
    {"LongStraightCurve", "<path d='M-100000 100040Q-100000 100040 100000 -99960L100000 100040Z' fill='green'/>",
     "<path d='M-100 140L100 -60L100 140Z' fill='green'/>"},
    // Circles and ellipses too: their outline is made on the device.
    {"HugeCircle", "<circle cx='32' cy='10000032' r='1e7' fill='green' stroke='blue' stroke-width='4'/>",
     "<path d='M-10 32H74V100H-10Z' fill='green' stroke='blue' stroke-width='4'/>"},
    {"HugeEllipseTurned",
     "<ellipse cx='32' cy='-1e7' rx='5e7' ry='10000032' fill='green' stroke='blue' stroke-width='4' "
     "transform='rotate(90 32 32)'/>",
     "<path d='M32 -10H74V74H32Z' fill='green' stroke='blue' stroke-width='4'/>"},
    // Rectangles with round corners through their outline, a corner in
    // the picture and turned.
    {"HugeRoundedRect", "<rect x='20' y='10' width='1e8' height='30' rx='10' fill='green' stroke='blue' stroke-width='4'/>",
     "<rect x='20' y='10' width='200' height='30' rx='10' fill='green' stroke='blue' stroke-width='4'/>", 20},
    {"HugeRoundedRectTurned",
     "<rect x='-1e8' y='20' width='2e8' height='24' rx='8' ry='4' fill='green' stroke='blue' stroke-width='4' "
     "transform='rotate(30 32 32)'/>",
     "<rect x='-100' y='20' width='300' height='24' rx='8' ry='4' fill='green' stroke='blue' stroke-width='4' "
     "transform='rotate(30 32 32)'/>", 20},
    // A dashed line keeps its dashes where they were: the small line
    // starts a whole number of dash periods (12; 28 for the odd list taken
    // twice) before where the huge one crosses x = 0.
    {"HugeDashedLine", "<line x1='-1e7' y1='32' x2='1e7' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='8 4'/>",
     "<line x1='-124' y1='32' x2='200' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='8 4'/>"},
    {"HugeDashedLineTurned",
     "<line x1='-1e7' y1='32' x2='1e7' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='8 4 2' "
     "stroke-dashoffset='3' transform='rotate(30 32 32)'/>",
     "<line x1='-304' y1='32' x2='200' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='8 4 2' "
     "stroke-dashoffset='3' transform='rotate(30 32 32)'/>"},
    // The same rules written as paths of one segment.
    {"HugeDashedPath", "<path d='M-1e7 32 L1e7 32' stroke='blue' stroke-width='6' stroke-dasharray='8 4'/>",
     "<line x1='-124' y1='32' x2='200' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='8 4'/>"},
    {"HugeDashedPathTurned",
     "<path d='M-1e7 32 H1e7' stroke='blue' stroke-width='6' stroke-dasharray='8 4 2' "
     "stroke-dashoffset='3' transform='rotate(30 32 32)'/>",
     "<line x1='-304' y1='32' x2='200' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='8 4 2' "
     "stroke-dashoffset='3' transform='rotate(30 32 32)'/>"},
    // A huge dash offset lays the dashes as the same offset within one
    // period does (the back end kept it in single precision, in stroke
    // widths, and moved the dashes).
    {"HugeDashOffset",
     "<line x1='4' y1='32' x2='64' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='20 10' "
     "stroke-dashoffset='100000005'/><line x1='4' y1='40' x2='64' y2='40' stroke='blue' stroke-width='6' "
     "stroke-dasharray='20 10' stroke-dashoffset='-99999995'/>",
     "<line x1='4' y1='32' x2='64' y2='32' stroke='blue' stroke-width='6' stroke-dasharray='20 10' "
     "stroke-dashoffset='15'/><line x1='4' y1='40' x2='64' y2='40' stroke='blue' stroke-width='6' "
     "stroke-dasharray='20 10' stroke-dashoffset='25'/>"},
    // Clip paths are cut the same way, whether the one outline clips
    // directly or several are painted into a mask; a far-off figure of an
    // even-odd clip path used to clip the whole picture away.
    {"ClipPathFarFigure",
     "<clipPath id='c'><path clip-rule='evenodd' d='M10 10H50V50H10ZM2e8 1.7e9 2.1e8 1.7e9 2e8 1.8e9Z'/></clipPath>"
     "<rect width='64' height='64' fill='green' clip-path='url(#c)'/>",
     "<rect x='10' y='10' width='40' height='40' fill='green'/>"},
    // A clip path paints no strokes: dashes on its children do not hold
    // the cut back.
    {"ClipPathDashedChild",
     "<clipPath id='c'><path stroke='black' stroke-dasharray='5 5' d='M10 10H50V50H10ZM2e8 1.7e9 2.1e8 1.7e9 2e8 "
     "1.8e9Z' clip-rule='evenodd'/><rect stroke='black' stroke-dasharray='3' x='54' y='-1e8' width='6' height='2e8'/>"
     "</clipPath><rect width='64' height='64' fill='green' clip-path='url(#c)'/>",
     "<rect x='10' y='10' width='40' height='40' fill='green'/><rect x='54' width='6' height='64' fill='green'/>"},
    {"ClipPathHugeShapes",
     "<clipPath id='c'><rect x='10' y='-1e8' width='20' height='2e8'/><circle cx='1e7' cy='32' r='9999960'/>"
     "</clipPath><rect width='64' height='64' fill='green' clip-path='url(#c)'/>",
     "<clipPath id='c'><rect x='10' y='-10' width='20' height='84'/><rect x='40' y='-10' width='40' height='84'/>"
     "</clipPath><rect width='64' height='64' fill='green' clip-path='url(#c)'/>"},
    // Coordinates all past 65535 (or all below -65535), brought into the
    // picture by a transform: the box of the path is its own, so it is
    // neither refused as out of range nor given a box-relative paint
    // server's wrong box.
    {"FarCoordinatesScaledDown",
     "<g transform='matrix(256 0 0 256 -25600000 -25600000)'><path d='M100000.0390625 100000.0390625"
     "H100000.1953125V100000.1953125H100000.0390625Z' fill='green'/></g>",
     "<path d='M10 10H50V50H10Z' fill='green'/>"},
    {"FarCoordinatesBoxGradient",
     "<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
     "<path d='M-99990 -99990H-99950V-99950H-99990Z' fill='url(#g)' transform='translate(1e5 1e5)'/>"
     "<path d='M100010 100010H100050V100050H100010Z' fill='url(#g)' stroke='green' stroke-width='4' "
     "transform='translate(-1e5 -1e5) rotate(90 100030 100030)'/>",
     "<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
     "<path d='M10 10H50V50H10Z' fill='url(#g)'/>"
     "<path d='M10 10H50V50H10Z' fill='url(#g)' stroke='green' stroke-width='4' transform='rotate(90 30 30)'/>"},
};

class CullingHugePaths : public ::testing::TestWithParam<THugePathCase> {};

TEST_P(CullingHugePaths, DrawTheirPartNearThePicture) {
  const THugePathCase& test = GetParam();
  RefPtr<TCountingContext> huge = Render(test.Huge, true);
  RefPtr<TCountingContext> small = Render(test.Small, true);
  TSVGMapGuard left(huge.get()), right(small.get());
  ASSERT_TRUE(left.Map(maRead) && right.Map(maRead));
  int worst = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int i = 0; i < kSize * 4; ++i) {
      const int a = left->GetData()[y * left->GetStride() + i], b = right->GetData()[y * right->GetStride() + i];
      worst = std::max(worst, std::abs(a - b));
    }
  }
  EXPECT_LE(worst, test.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, CullingHugePaths, ::testing::ValuesIn(kHugePathCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
}  // namespace vekt::test
