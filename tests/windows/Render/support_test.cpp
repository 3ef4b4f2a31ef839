/*
 * Checks the helpers between the SVG types and Direct2D: result codes, colours, matrices,
 * enumerations and a geometry sink that writes mapped segments into path data. Each test calls the
 * conversions with fixed values and compares the outcome field by field. No device or render
 * target is created and the tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Common/Render/PathDataUtil.h"
#include "windows/Render/ContextD2DSupport.h"

namespace vekt {
namespace {

TEST(D2dSupport, CheckResultPassesSuccessAndReportsFailures) {
  EXPECT_TRUE(CheckD2dResult(d2d::S_OK, "never shown", true));
  EXPECT_TRUE(CheckD2dResult(1, "positive codes are success", true));
  // The last argument chooses how a failure is reported: false gives a false return, true an
  // exception.
  EXPECT_FALSE(CheckD2dResult(d2d::E_FAIL, "CreateThing failed in Test", false));
  try {
    CheckD2dResult(d2d::E_FAIL, "CreateThing failed in Test", true);
    FAIL() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    // The text is the result code as eight hex digits, a space, then the caller's message.
    EXPECT_EQ(std::string(e.what()), "80004005 CreateThing failed in Test");
  }
  EXPECT_THROW(CheckD2dResult(d2d::D2DERR_RECREATE_TARGET, "x", true), ESvgRcException);
}

TEST(D2dSupport, ColourConversions) {
  const d2d::D2D1_COLOR_F c = SVGColorToD2DColor(0x80FF0000, 0.5);
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_FLOAT_EQ(c.g, 0);
  EXPECT_FLOAT_EQ(c.b, 0);
  // Alpha 0x80 is 128 of 255, and the opacity of 0.5 scales it to about 0.251.
  EXPECT_NEAR(c.a, 128.0 / 255 * 0.5, 1e-6);
  const d2d::D2D1_COLOR_F straight = SVGColorToD2DColor(0x40204060, 1);
  EXPECT_NEAR(straight.g, 0x40 / 255.0, 1e-6);  // not premultiplied
  // The input has red in its low byte (0x11) and blue in its third (0x33); the result swaps them
  // and sets full alpha.
  EXPECT_EQ(ColorToAlphaColor(0x00332211), 0xFF112233u);
}

TEST(D2dSupport, MatrixConversions) {
  const d2d::D2D_MATRIX_3X2_F m = SVGMatrixToD2DMatrix(TSVGMatrix{2, 3, 0, 4, 5, 0, 6, 7, 1});
  EXPECT_EQ(m._11, 2);
  EXPECT_EQ(m._12, 3);
  EXPECT_EQ(m._21, 4);
  EXPECT_EQ(m._22, 5);
  EXPECT_EQ(m._31, 6);
  EXPECT_EQ(m._32, 7);

  std::array<double, 20> identity{};
  // The 20 values are four rows of five, so the diagonal lies at 0, 6, 12 and 18.
  identity[0] = identity[6] = identity[12] = identity[18] = 1;
  const d2d::D2D_MATRIX_5X4_F id = SVGColorMatrixToD2DMatrix5x4(identity);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(id.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
  std::array<double, 20> offsets{};
  offsets[1] = 0.5;   // R row, G factor
  offsets[9] = 0.25;  // G row offset
  // Direct2D keeps outputs in columns, so the matrix is transposed: index 1 (row 0, column 1)
  // lands in m[1][0], and index 9 (row 1, column 4) in m[4][1].
  const d2d::D2D_MATRIX_5X4_F t = SVGColorMatrixToD2DMatrix5x4(offsets);
  EXPECT_EQ(t.m[1][0], 0.5f);
  EXPECT_EQ(t.m[4][1], 0.25f);
}

TEST(D2dSupport, EnumerationMaps) {
  EXPECT_EQ(SVGBlendModeToD2D(bmNormal), d2d::D2D1_BLEND_MODE_SCREEN);
  EXPECT_EQ(SVGBlendModeToD2D(bmLuminosity), d2d::D2D1_BLEND_MODE_LUMINOSITY);
  EXPECT_EQ(SVGCompositeOperatorToD2D(coArithmetic), d2d::D2D1_COMPOSITE_MODE_SOURCE_OVER);
  EXPECT_EQ(SVGCompositeOperatorToD2D(coLighter), d2d::D2D1_COMPOSITE_MODE_PLUS);
  EXPECT_EQ(SVGColorSpaceToD2D(csLinear), d2d::D2D1_COLOR_SPACE_SCRGB);
  EXPECT_EQ(SVGColorComponentToD2D(ccBlue), d2d::D2D1_CHANNEL_SELECTOR_B);
  try {
    // A value outside the enumeration must throw, not fall back to some channel.
    SVGColorComponentToD2D(static_cast<TSVGColorComponent>(9));
    FAIL() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid color component.");
  }
}

// The sinks forward every kind of segment through the matrix; open figures
// arrive as ClosePath(false).
TEST(D2dSupport, MapSinkForwardsMappedSegments) {
  auto path = MakeRef<TSVGPathDataUtil>();
  auto sink = MakeRef<TMapSink>(path.get(), TSVGMatrix::CreateTranslation(10, 0));
  sink->BeginFigure({0, 0}, d2d::D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine({1, 0});
  sink->AddBezier({{1, 1}, {2, 1}, {2, 0}});
  sink->EndFigure(d2d::D2D1_FIGURE_END_OPEN);
  sink->BeginFigure({5, 5}, d2d::D2D1_FIGURE_BEGIN_FILLED);
  sink->AddQuadraticBezier({{6, 6}, {7, 5}});
  sink->EndFigure(d2d::D2D1_FIGURE_END_CLOSED);
  EXPECT_EQ(sink->Close(), d2d::S_OK);

  const std::vector<TSVGPathPoint>& points = path->GetData();
  std::vector<TSVGPathPointKind> kinds;
  for (const TSVGPathPoint& p : points) kinds.push_back(p.Kind);
  // The quadratic arrives as a cubic, hence three ppCurveTo entries for it, and the open figure
  // leaves no ppClose.
  const std::vector<TSVGPathPointKind> expected{ppMoveTo,  ppLineTo,  ppCurveTo, ppCurveTo, ppCurveTo, ppMoveTo,
                                                ppCurveTo, ppCurveTo, ppCurveTo, ppClose};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(points[0].Point, (TSVGPoint{10, 0}));
  // Entry 4 ends the cubic, (2, 0) moved by 10; entry 8 ends the quadratic, (7, 5) moved to (17,
  // 5).
  EXPECT_EQ(points[4].Point, (TSVGPoint{12, 0}));
  EXPECT_EQ(points[8].Point, (TSVGPoint{17, 5}));
}

}  // namespace
}  // namespace vekt
