// GDI+ text of the stand-in: private collections, fonts, driver strings and
// string measuring.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gdi/GdiPlusGraphics.h"
#include "platform/gdi/GdiPlusText.h"
#include "platform/rtl/Unicode.h"
#include "tests/support/TempFiles.h"

using namespace vekt::platform::gdi::gdiplus;
namespace gdi = vekt::platform::gdi;

namespace {

// Every draw call below that uses this passes a single position: the lookup flag makes the units
// characters instead of glyph ids, and the advance flag lets the later glyphs follow from that one
// origin.
constexpr int32_t kFromOrigin = DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance;
const char16_t kSerifFile[] = u"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Opened in binary so that the font's bytes arrive unchanged. A file that cannot be opened gives
// an empty string, not an exception.
std::string SerifBytes() {
  std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Counts the pixels more than half opaque. A failed lock gives -1, which no real count can be, so
// a test asking for ink fails instead of passing on an empty result.
int Ink(Bitmap& aBitmap) {
  BitmapData data;
  if (aBitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok) return -1;
  int ink = 0;
  for (uint32_t y = 0; y < data.Height; ++y) {
    // Rows are stepped by the stride in bytes, since it need not equal the width times four.
    const auto* row = static_cast<const uint8_t*>(data.Scan0) + y * data.Stride;
    // A pixel is four bytes with alpha last. Black ink on a transparent bitmap leaves the colour
    // bytes at zero, so alpha alone tells a glyph from the background; the comparison adds 0 or 1.
    for (uint32_t x = 0; x < data.Width; ++x) ink += row[x * 4 + 3] > 128;
  }
  aBitmap.UnlockBits(&data);
  return ink;
}

// The first family of a collection holding DejaVu Serif.
struct TSerif {
  // Declared before Family and so destroyed after it: the collection outlives the family taken
  // from it.
  PrivateFontCollection Fonts;
  FontFamily Family;
  // Uses EXPECT because gtest's ASSERT macros return from the function and cannot stand in a
  // constructor.
  TSerif() {
    EXPECT_EQ(Fonts.AddFontFile(kSerifFile), Ok);
    int32_t found = 0;
    Fonts.GetFamilies(1, &Family, &found);
    EXPECT_EQ(found, 1);
  }
};

}  // namespace

TEST(GdiPlusText, PrivateCollectionsFromFilesAndMemory) {
  TSerif serif;
  char16_t name[gdi::LF_FACESIZE];
  ASSERT_EQ(serif.Family.GetFamilyName(name), Ok);
  EXPECT_EQ(std::u16string(name), u"DejaVu Serif");
  // The same family again, from memory, stays one family.
  const std::string bytes = SerifBytes();
  // The collection already holds this font from the file, so the count below shows that families
  // are merged by name and not by source.
  EXPECT_EQ(serif.Fonts.AddMemoryFont(bytes.data(), static_cast<int32_t>(bytes.size())), Ok);
  EXPECT_EQ(serif.Fonts.GetFamilyCount(), 1);

  vekt::testing_support::TTempFolder folder("vekt-gdiplus-text-");
  // The unnamed stream closes at the end of this statement, so the text is on disk before
  // AddFontFile reads it.
  std::ofstream(folder.File("junk.ttf")) << "no font at all";
  PrivateFontCollection bad;
  EXPECT_EQ(bad.AddFontFile(vekt::platform::rtl::Utf8ToUtf16(folder.File("junk.ttf")).c_str()), UnknownImageFormat);
  EXPECT_EQ(bad.AddFontFile(u"/no/such/font.ttf"), FileNotFound);
  EXPECT_EQ(bad.AddMemoryFont("junk", 4), UnknownImageFormat);
  // A null pointer with a length is a bad argument, kept apart from readable bytes that are no
  // font. None of the four failures may leave a family behind.
  EXPECT_EQ(bad.AddMemoryFont(nullptr, 4), InvalidParameter);
  EXPECT_EQ(bad.GetFamilyCount(), 0);

  Font font(&serif.Family, 12, FontStyleBold);
  EXPECT_EQ(font.GetLastStatus(), Ok);
  // The size is in points, 72 to the inch: 12 * 96 / 72 = 16 pixels.
  EXPECT_DOUBLE_EQ(font.EmPixels(96), 16);
  // NAN compares false with any bound, so a plain "not positive" check would let it through; the
  // last value tests the upper limit.
  for (REAL size : {0.0f, -1.0f, NAN, 1e9f}) EXPECT_EQ(Font(&serif.Family, size).GetLastStatus(), InvalidParameter);
  FontFamily empty;
  EXPECT_EQ(Font(&empty, 12).GetLastStatus(), FontFamilyNotFound);
}

// Driver strings: from one origin by the glyphs' advances or a position
// per unit; options and values that cannot be laid out are refused before
// anything is drawn.
TEST(GdiPlusText, DriverStringsPlaceAndDraw) {
  TSerif serif;
  Font font(&serif.Family, 30, FontStyleRegular, UnitPixel);
  const std::u16string text = u"Hi\U0001F600x";  // a surrogate pair is one glyph
  const auto* units = reinterpret_cast<const uint16_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  std::vector<TPlacedGlyph> glyphs;
  const PointF origin{5, 30};
  ASSERT_EQ(PlaceDriverString(units, length, font, 30, &origin,
                              DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance, nullptr, glyphs),
            Ok);
  ASSERT_EQ(glyphs.size(), 4u);
  // The origin is on the baseline at the first glyph's left, and the first glyph is placed there
  // unchanged.
  EXPECT_EQ(glyphs[0].Origin, origin);
  EXPECT_GT(glyphs[1].Origin.X, origin.X + 10) << "after the H's advance";
  EXPECT_NE(glyphs[0].Index, 0u);
  // The matrix scales the advances but not the origin. Were the origin scaled too, the second
  // glyph would lie 5 further right than the check below allows.
  const Matrix doubled(2, 0, 0, 2, 0, 0);
  std::vector<TPlacedGlyph> wide;
  PlaceDriverString(units, length, font, 30, &origin, DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance,
                    &doubled, wide);
  EXPECT_NEAR(wide[1].Origin.X - origin.X, 2 * (glyphs[1].Origin.X - origin.X), 1e-3);

  // One position per UTF-16 unit, five for four glyphs: the pair at units 2 and 3 takes {5, 6},
  // {7, 8} is passed over, and the x at unit 4 gets {9, 10}.
  const PointF each[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  ASSERT_EQ(PlaceDriverString(units, length, font, 30, each, DriverStringOptionsCmapLookup, nullptr, glyphs), Ok);
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[2].Origin, (PointF{5, 6})) << "the unit after the pair";
  EXPECT_EQ(glyphs[3].Origin, (PointF{9, 10}));
  const uint16_t ids[] = {36, 37};
  // Without the lookup flag the numbers are glyph ids and skip the character map.
  ASSERT_EQ(PlaceDriverString(ids, 2, font, 30, each, 0, nullptr, glyphs), Ok);
  EXPECT_EQ(glyphs[1].Index, 37u) << "glyph ids as given";

  Bitmap bitmap(80, 40);
  Graphics graphics(&bitmap);
  SolidBrush black(Color(0xFF000000));
  EXPECT_EQ(graphics.DrawDriverString(units, length, &font, &black, &origin, kFromOrigin, nullptr),
            Ok);
  EXPECT_GT(Ink(bitmap), 100);
  const PointF nowhere[] = {{NAN, 0}};
  // A singular matrix is still finite, so it is accepted and flattens the glyphs to nothing, while
  // the infinite one below is refused as a bad parameter.
  const Matrix singular(0, 0, 0, 0, 0, 0);
  const Matrix infinite(INFINITY, 0, 0, 1, 0, 0);
  // The refused calls and one good call share this bitmap, so stray pixels from a refused call
  // would show in the final comparison with the bitmap drawn once.
  Bitmap blank(80, 40);
  Graphics onBlank(&blank);
  EXPECT_EQ(onBlank.DrawDriverString(units, length, &font, &black, &origin, DriverStringOptionsVertical, nullptr),
            InvalidParameter);
  EXPECT_EQ(onBlank.DrawDriverString(units, length, &font, &black, nowhere, kFromOrigin, nullptr), InvalidParameter);
  EXPECT_EQ(onBlank.DrawDriverString(units, length, &font, &black, &origin, kFromOrigin, &infinite), InvalidParameter);
  // Driver strings take no -1 for "up to the terminator", unlike MeasureString in the next test.
  EXPECT_EQ(onBlank.DrawDriverString(units, -1, &font, &black, &origin, kFromOrigin, nullptr), InvalidParameter);
  EXPECT_EQ(onBlank.DrawDriverString(units, length, &font, &black, &origin, kFromOrigin, &singular), Ok);
  EXPECT_EQ(onBlank.DrawDriverString(units, length, &font, &black, &origin, kFromOrigin, nullptr), Ok);
  EXPECT_EQ(Ink(blank), Ink(bitmap)) << "a singular matrix drew nothing and left the graphics usable";
}

TEST(GdiPlusText, MeasureStringAndDriverString) {
  TSerif serif;
  Font font(&serif.Family, 20, FontStyleRegular, UnitPixel);
  Bitmap bitmap(4, 4);
  Graphics graphics(&bitmap);
  // Copied because the flags are changed below and GDI+ hands out the generic format as a shared
  // object.
  StringFormat typographic(*StringFormat::GenericTypographic());
  RectF box, spaced, padded;
  // The length -1 measures up to the terminator. The two trailing spaces are left out of the width
  // until the flag below asks for them.
  ASSERT_EQ(graphics.MeasureString(u"ab  ", -1, &font, {3, 4}, &typographic, &box), Ok);
  EXPECT_EQ(box.X, 3);
  EXPECT_EQ(box.Y, 4);
  EXPECT_GT(box.Width, 10);
  EXPECT_NEAR(box.Height, 20 * (1901 + 483) / 2048.0, 0.01);
  typographic.SetFormatFlags(typographic.GetFormatFlags() | StringFormatFlagsMeasureTrailingSpaces);
  ASSERT_EQ(graphics.MeasureString(u"ab  ", 4, &font, {3, 4}, &typographic, &spaced), Ok);
  EXPECT_GT(spaced.Width, box.Width + 5) << "trailing spaces count when asked";
  ASSERT_EQ(graphics.MeasureString(u"ab", 2, &font, {3, 4}, nullptr, &padded), Ok);
  EXPECT_NEAR(padded.Width, box.Width + 20 / 3.0, 1e-3) << "the default format pads a sixth of an em each side";

  const PointF origin{0, 10};
  RectF cells;
  ASSERT_EQ(graphics.MeasureDriverString(reinterpret_cast<const uint16_t*>(u"ab"), 2, &font, &origin,
                                         DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance, nullptr,
                                         &cells),
            Ok);
  EXPECT_NEAR(cells.Width, box.Width, 1e-3);
  // The box starts above the baseline given as origin: 20 * 1901 / 2048 is about 18.56, so the top
  // is near -8.56.
  EXPECT_NEAR(cells.Y, 10 - 20 * 1901 / 2048.0, 1e-3);
  EXPECT_EQ(graphics.MeasureString(nullptr, 3, &font, {0, 0}, nullptr, &box), InvalidParameter);
}
