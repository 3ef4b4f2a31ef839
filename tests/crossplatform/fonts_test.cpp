/*
 * Checks the canvas font classes: which face a style and weight request ends up with, how family
 * names resolve, and what glyphs, clusters, advances and outlines a text yields. The tests share a
 * fixture that installs the test fonts before any of them runs, since the expected numbers depend
 * on those fonts. The last test draws one SVG through two render paths and compares the lowest row
 * with ink.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Common/Render/PathDataUtil.h"
#include "Common/Xml/SaxParser.h"
#include "RenderJob.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/Render/BitmapFMX.h"
#include "crossplatform/Render/FontFMX.h"
#include "Common/Core/ValueWriters.h"
#include "tests/support/TestFonts.h"

namespace vekt {
namespace {

namespace fmxg = platform::fmx;

class CanvasFonts : public testing::Test {
 protected:
  // Googletest calls this once before the first test of the suite, not before each one.
  static void SetUpTestSuite() { test::UseTestFonts(); }
};

RefPtr<TSVGFontFaceFMX> Face(TSVGFontStyle aStyle, TSVGFontWeight aWeight) {
  TSVGFontFamilyFMX family("DejaVu Sans");
  RefPtr<ISVGFontDescriptor> descriptor;
  // EXPECT is used because ASSERT cannot return from a function with a result. If no face matches
  // or it has another type, the reference is null, and callers use it without a check.
  EXPECT_TRUE(family.SelectBestMatch(aStyle, sfvNormal, aWeight, sfstNormal, descriptor));
  return RefPtr<TSVGFontFaceFMX>(dynamic_cast<TSVGFontFaceFMX*>(descriptor.get()));
}

// Requests collapse to two weights: bold, 700 and 600 give 600, while 500 and below give 400.
// Oblique still finds a match but gets the upright face.
TEST_F(CanvasFonts, StyleAndWeightTable) {
  struct TCase {
    TSVGFontStyle Style;
    TSVGFontWeight Weight;
    TSVGFontStyle FaceStyle;
    TSVGFontWeight FaceWeight;
  };
  const TCase cases[] = {
      {sfsNormal, sfwBold, sfsNormal, sfw600},   {sfsNormal, sfw700, sfsNormal, sfw600},
      {sfsNormal, sfw600, sfsNormal, sfw600},    {sfsNormal, sfw500, sfsNormal, sfw400},
      {sfsNormal, sfwNormal, sfsNormal, sfw400}, {sfsItalic, sfw400, sfsItalic, sfw400},
      {sfsOblique, sfw400, sfsNormal, sfw400},
  };
  for (const TCase& c : cases) {
    RefPtr<TSVGFontFaceFMX> face = Face(c.Style, c.Weight);
    EXPECT_EQ(face->GetFontStyle(), c.FaceStyle) << int(c.Style) << "/" << int(c.Weight);
    EXPECT_EQ(face->GetFontWeight(), c.FaceWeight) << int(c.Style) << "/" << int(c.Weight);
  }
  RefPtr<TSVGFontFaceFMX> face = Face(sfsNormal, sfw400);
  // 16 / 512 = 0.03125, a power of two, so the exact comparison holds in floating point.
  EXPECT_EQ(face->GetScaleFactor(16).X, 0.03125);
  EXPECT_EQ(face->GetUnitsPerEM(), 512);
  // In units of 512 per em, 0.55 em is about 282, well within the bounds of 200 and 330.
  EXPECT_GT(face->GetXHeight(), 200) << "measured on x: DejaVu's is about 0.55 em";
  EXPECT_LT(face->GetXHeight(), 330);
  EXPECT_LT(face->GetUnderlinePosition(), 0);
  EXPECT_GT(face->GetUnderlineThickness(), 0);
}

TEST_F(CanvasFonts, FamiliesFallThroughUnknownNames) {
  TSVGFontCollectionFMX collection;
  RefPtr<ISVGFontFamily> family;
  EXPECT_FALSE(collection.SelectByFamilyName("No Such Family 42", family));
  EXPECT_FALSE(family);
  EXPECT_TRUE(collection.SelectByFamilyName("DejaVu Serif", family));
  EXPECT_TRUE(collection.SelectByFamilyName("serif", family));
  EXPECT_TRUE(collection.SelectByFamilyName(std::string(FallbackFontsArray.back()), family)) << "the final fallback";
}

// A right-to-left letter lies left of its origin; a surrogate pair is one
// glyph whose two units share a cluster.
TEST_F(CanvasFonts, GlyphsOfRightToLeftLettersAndSurrogatePairs) {
  RefPtr<TSVGFontFaceFMX> face = Face(sfsNormal, sfw400);
  // Four UTF-16 units but three characters, as the last one takes a surrogate pair.
  const std::u16string text = u"a\u05D0\U0001D400";
  TSVGIntArray glyphs, clusters;
  TSVGFloatArray advances;
  ASSERT_TRUE(face->SelectGlyphs(text, 0, static_cast<int32_t>(text.size()), glyphs, clusters, advances));
  // Glyph numbers are the code points themselves, so the pair appears as one value.
  EXPECT_EQ(glyphs, (TSVGIntArray{'a', 0x05D0, 0x1D400}));
  EXPECT_EQ(clusters, (TSVGIntArray{0, 1, 2, 2}));
  // There is one advance per glyph, not per unit. The ASSERT guards the index used below.
  ASSERT_EQ(advances.size(), 3u);
  auto outline = MakeRef<TSVGPathDataUtil>();
  // Size 512 equals the units per em, so the outline can be compared with the advances without
  // scaling.
  face->AddOutline(0x05D0, outline.get(), 512, TSVGMatrix::CreateIdentity());
  const TSVGRect alef = outline->GetBounds();
  EXPECT_LT(alef.Right, 1);
  EXPECT_GT(alef.Left, -advances[1] - 1);
  EXPECT_LT(alef.Bottom, 1) << "on the baseline, y down";
  TSVGGlyphMetrics metrics;
  EXPECT_TRUE(face->GetGlyphMetrics('a', metrics));
  // Metrics exist only for glyphs that SelectGlyphs has already met; 'a' was in the text and 'q'
  // was not.
  EXPECT_FALSE(face->GetGlyphMetrics('q', metrics)) << "not made yet";
  auto nothing = MakeRef<TSVGPathDataUtil>();
  // An unknown glyph adds no path data instead of failing.
  face->AddOutline('q', nothing.get(), 16, TSVGMatrix::CreateIdentity());
  EXPECT_EQ(nothing->GetCount(), 0u);
}

// The lowest row with ink in a picture (-1 for none).
int LowestInkRow(ISVGBitmap* aBitmap) {
  std::unique_ptr<TSVGMapData> map;
  // A bitmap that cannot be mapped gives the same -1 as one without ink.
  if (!aBitmap->Map(map, maRead)) return -1;
  int lowest = -1;
  // Rows run downwards, so the last match is the lowest. Alpha must exceed 128, which keeps faint
  // antialiased edges from counting.
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x)
      if ((map->GetPixel(x, y) >> 24) > 128) lowest = y;
  aBitmap->Unmap(map);
  return lowest;
}

// Text sits on the same baseline as with the Direct2D-style context.
TEST_F(CanvasFonts, BaselineAgreesWithTheImagingContext) {
  // The process id keeps test processes running at the same time from sharing a file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vekt-canvas-baseline-" + std::to_string(getpid()) + ".svg");
  // The temporary stream closes at the end of the statement, so the text is on disk before the job
  // reads it.
  std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">)"
                      << R"(<text x="10" y="50" font-family="DejaVu Sans" font-size="40">xn</text></svg>)";
  TRenderJob job;
  job.Width = 100;
  job.Height = 80;
  std::string message;
  RefPtr<ISVGRenderContext> wic = job.RenderFile(file.string(), message);
  ASSERT_TRUE(wic) << message;
  auto root = MakeRef<TSVGRootFmx>();
  TSVGSaxParser parser;
  parser.Parse(file.string(), root.get(), nullptr);
  // Both render paths read the file, so it can go only after the second parse.
  std::filesystem::remove(file);
  fmxg::TBitmap bitmap(100, 80);
  SVGRenderToBitmap(root.get(), &bitmap, TSVGRenderOptions{sroClippath, sroFilters}, false, arXMidYMid, arMeet, 0);
  // Wraps the painted bitmap so that the same row scan can read both results.
  auto canvas = MakeRef<TSVGBitmapFMX>(&bitmap, csSRGB, true);
  const int expected = LowestInkRow(wic.get());
  // The baseline is at y = 50 and neither letter goes below it, so the last inked row is 49, give
  // or take one for antialiasing.
  EXPECT_NEAR(expected, 49, 1);
  EXPECT_NEAR(LowestInkRow(canvas.get()), expected, 1);
}

}  // namespace
}  // namespace vekt
