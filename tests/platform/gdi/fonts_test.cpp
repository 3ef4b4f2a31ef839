/*
 * Exercises font selection, metrics, kerning, glyph outlines, enumeration and added fonts through
 * GDI-style calls. FontDC pairs a memory device context with a selected font and undoes both at
 * the end of its scope. Outline tests fetch a raw buffer with NativeOutline and decode it with
 * Walk, so the byte layout is checked along with the numbers. Tests of added fonts use a renamed
 * copy of DejaVu Sans, because only a family name that is not installed can show whether adding
 * and removing take effect.
 */
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/Fonts.h"
#include "tests/support/TestFonts.h"

namespace gdi = vekt::platform::gdi;
namespace fs = std::filesystem;

namespace {

// Each FIXED is written as fraction, then whole part, so {0, 1} is 1.0 and the matrix leaves
// outlines unchanged.
constexpr gdi::MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Binary mode keeps the font bytes exact. A file that can't be opened gives an empty string.
std::string ReadBytes(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The search goes on behind each replacement, so text just inserted is never matched again.
void Replace(std::string& aData, const std::string& aFrom, const std::string& aTo) {
  for (size_t at = aData.find(aFrom); at != std::string::npos; at = aData.find(aFrom, at + aTo.size()))
    aData.replace(at, aFrom.size(), aTo);
}

// Puts a zero byte before each character, so "De" becomes 00 44 00 65. This is right for ASCII
// only.
std::string Utf16Be(const std::string& aAscii) {
  std::string result;
  for (char c : aAscii) result += {'\0', c};
  return result;
}

// DejaVu Sans under a family name no installed font has.
std::string RenamedDejaVu() {
  std::string data = ReadBytes(vekt::test::DejaVuSansPath());
  // The font stores its names both as UTF-16 and as single bytes, so both forms are replaced. The
  // new name has the same length, which keeps all offsets inside the font file valid.
  Replace(data, Utf16Be("DejaVu Sans"), Utf16Be("DejaVu Sanz"));
  Replace(data, "DejaVu Sans", "DejaVu Sanz");
  return data;
}

// A negative height asks for an em of that size, a positive one for the whole cell. The family may
// have at most 31 characters, to leave room for the terminator in lfFaceName.
gdi::LOGFONTW LogFont(const std::u16string& aFamily, gdi::LONG aHeight, gdi::LONG aWeight = gdi::FW_NORMAL) {
  gdi::LOGFONTW logFont;
  logFont.lfHeight = aHeight;
  logFont.lfWeight = aWeight;
  logFont.lfCharSet = gdi::DEFAULT_CHARSET;
  std::copy(aFamily.begin(), aFamily.end(), logFont.lfFaceName);
  return logFont;
}

// A memory device context with a font of the family selected.
class FontDC {
 public:
  FontDC(const std::u16string& aFamily, gdi::LONG aHeight, gdi::LONG aWeight = gdi::FW_NORMAL)
      : FDC(gdi::CreateCompatibleDC(nullptr)) {
    const gdi::LOGFONTW logFont = LogFont(aFamily, aHeight, aWeight);
    FFont = gdi::CreateFontIndirectW(&logFont);
    // Keeps the object that was selected before, because the destructor must put it back.
    if (FFont) FPrevious = gdi::SelectObject(FDC, FFont);
  }
  // The order matters: a font that is still selected can't be deleted, so the previous object goes
  // back in first, then the font is deleted, then the context.
  ~FontDC() {
    if (FFont) gdi::SelectObject(FDC, FPrevious);
    gdi::DeleteObject(FFont);
    gdi::DeleteDC(FDC);
  }
  gdi::HDC DC() const { return FDC; }
  bool Valid() const { return FFont != nullptr; }
  // Reports the face that was really chosen, which can differ from the family asked for. Empty if
  // the call fails.
  std::u16string Face() const {
    char16_t name[gdi::LF_FACESIZE] = {};
    return gdi::GetTextFaceW(FDC, gdi::LF_FACESIZE, name) > 0 ? std::u16string(name) : std::u16string();
  }

 private:
  gdi::HDC FDC;
  gdi::HFONT FFont = nullptr;
  gdi::HGDIOBJ FPrevious = nullptr;
};

// The fraction counts in 1/65536 and is always added: value 2 with fract 32768 is 2.5, and value
// -2 with the same fract is -1.5.
double Fixed(const gdi::FIXED& aValue) { return aValue.value + aValue.fract / 65536.0; }

// Flattens all contours into one list of curve record types and one of points. When WellFormed is
// false, the lists hold only what was read before the error.
struct TRecordSummary {
  std::vector<gdi::WORD> Types;
  std::vector<std::pair<double, double>> Points;  // starts and record points
  bool WellFormed = true;
};

// Walks a native outline buffer, checking every length against the buffer.
TRecordSummary Walk(const std::vector<uint8_t>& aBuffer) {
  TRecordSummary summary;
  size_t offset = 0;
  // Copies the point out with memcpy, since the byte buffer gives no promise of alignment.
  auto point = [&](size_t at) {
    gdi::POINTFX p;
    std::memcpy(&p, aBuffer.data() + at, sizeof p);
    summary.Points.emplace_back(Fixed(p.x), Fixed(p.y));
  };
  // Each contour begins with a 16-byte header: its total length, its type and the start point.
  while (offset + 16 <= aBuffer.size()) {
    gdi::TTPOLYGONHEADER header;
    std::memcpy(&header, aBuffer.data() + offset, 16);
    // A length below 16 must be refused here: a length of 0 would keep the loop at the same offset
    // for ever.
    if (header.dwType != gdi::TT_POLYGON_TYPE || header.cb < 16 || offset + header.cb > aBuffer.size()) {
      summary.WellFormed = false;
      return summary;
    }
    point(offset + 8);
    size_t at = offset + 16;
    // A curve record is a 2-byte type, a 2-byte count and 8 bytes per point, so three points take
    // 4 + 24 = 28 bytes.
    while (at + 4 <= offset + header.cb) {
      gdi::WORD type = 0, count = 0;
      std::memcpy(&type, aBuffer.data() + at, 2);
      std::memcpy(&count, aBuffer.data() + at + 2, 2);
      if (at + 4 + 8u * count > offset + header.cb) {
        summary.WellFormed = false;
        return summary;
      }
      summary.Types.push_back(type);
      for (size_t i = 0; i < count; ++i) point(at + 4 + 8 * i);
      at += 4 + 8u * count;
    }
    // The records must fill the contour's stated length exactly; a few bytes left over make the
    // buffer malformed.
    summary.WellFormed &= at == offset + header.cb;
    offset += header.cb;
  }
  // Catches a tail too short for another header. An empty buffer passes, with no points.
  summary.WellFormed &= offset == aBuffer.size();
  return summary;
}

std::vector<uint8_t> NativeOutline(gdi::HDC aDC, gdi::UINT aGlyph, gdi::GLYPHMETRICS& aMetrics,
                                   const gdi::MAT2& aMatrix = kIdentity) {
  // Unhinted, so that coordinates scale in proportion to the size instead of being fitted to the
  // pixel grid.
  const gdi::UINT format = gdi::GGO_NATIVE | gdi::GGO_GLYPH_INDEX | gdi::GGO_UNHINTED;
  // The first call, without a buffer, returns the number of bytes needed; the second must then
  // write exactly that many. An empty result can mean a failed request or a glyph without an
  // outline.
  const gdi::DWORD size = gdi::GetGlyphOutlineW(aDC, aGlyph, format, &aMetrics, 0, nullptr, &aMatrix);
  if (size == gdi::GDI_ERROR) return {};
  std::vector<uint8_t> buffer(size);
  EXPECT_EQ(gdi::GetGlyphOutlineW(aDC, aGlyph, format, &aMetrics, size, buffer.data(), &aMatrix), size);
  return buffer;
}

// Sets up the test fonts once for the suite; the expected numbers and substitutes below depend on
// them.
class GdiFonts : public testing::Test {
 protected:
  static void SetUpTestSuite() { vekt::test::UseTestFonts(); }
};

TEST_F(GdiFonts, MetricsScaleFromTheEmSquare) {
  // An em of 2048 equals the font's own design grid, so metrics come back in unscaled font units.
  FontDC em(u"DejaVu Sans", -2048);
  FontDC small(u"DejaVu Sans", -16);
  ASSERT_TRUE(em.Valid() && small.Valid());
  EXPECT_EQ(em.Face(), u"DejaVu Sans");
  gdi::OUTLINETEXTMETRICW otm;
  // Without a buffer the call returns the size it needs.
  ASSERT_EQ(gdi::GetOutlineTextMetricsW(em.DC(), 0, nullptr), sizeof otm);
  ASSERT_EQ(gdi::GetOutlineTextMetricsW(em.DC(), sizeof otm, &otm), sizeof otm);
  EXPECT_EQ(otm.otmEMSquare, 2048u);
  EXPECT_EQ(otm.otmTextMetrics.tmAscent, 1901);
  EXPECT_EQ(otm.otmTextMetrics.tmDescent, 483);
  EXPECT_EQ(otm.otmTextMetrics.tmHeight, 1901 + 483);
  EXPECT_EQ(otm.otmTextMetrics.tmInternalLeading, 1901 + 483 - 2048);
  EXPECT_LT(otm.otmsUnderscorePosition, 0);
  EXPECT_GT(otm.otmsUnderscoreSize, 0);
  EXPECT_GT(otm.otmsStrikeoutPosition, 0);
  gdi::TEXTMETRICW tm;
  ASSERT_TRUE(gdi::GetTextMetricsW(small.DC(), &tm));
  EXPECT_EQ(tm.tmAscent, 15);  // 1901 * 16 / 2048, rounded
  // 483 * 16 / 2048 = 3.77, rounded to 4.
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmWeight, 400);
  // A positive height is the cell, ascent plus descent.
  FontDC cell(u"DejaVu Sans", 1901 + 483);
  ASSERT_TRUE(gdi::GetTextMetricsW(cell.DC(), &tm));
  // The cell of 1901 + 483 = 2384 corresponds to an em of 2048, hence the same ascent as above.
  EXPECT_EQ(tm.tmAscent, 1901);
}

TEST_F(GdiFonts, UnknownFamiliesMapToASubstituteAndBoldToTheBoldFace) {
  FontDC unknown(u"No Such Family", -16);
  ASSERT_TRUE(unknown.Valid());
  // An unknown family still yields a usable font, and Face names the substitute rather than the
  // family asked for.
  EXPECT_EQ(unknown.Face(), u"DejaVu Sans");
  FontDC bold(u"DejaVu Sans", -16, gdi::FW_BOLD);
  gdi::TEXTMETRICW tm;
  ASSERT_TRUE(gdi::GetTextMetricsW(bold.DC(), &tm));
  EXPECT_EQ(tm.tmWeight, 700);
}

TEST_F(GdiFonts, SelectedFontsAreNotDeletedAndTheStockFontIsSelectedFirst) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  // The setter returns the mode it replaces, which shows that a new context starts in the
  // compatible mode.
  EXPECT_EQ(gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED), gdi::GM_COMPATIBLE);
  EXPECT_EQ(gdi::GetGraphicsMode(dc), gdi::GM_ADVANCED);
  const gdi::LOGFONTW logFont = LogFont(u"DejaVu Sans", -20);
  gdi::HFONT font = gdi::CreateFontIndirectW(&logFont);
  gdi::HGDIOBJ stock = gdi::SelectObject(dc, font);
  EXPECT_EQ(stock, gdi::GetStockObject(gdi::SYSTEM_FONT));
  // Deleting fails while the font is selected. Once the stock font is back in its place, the same
  // call succeeds.
  EXPECT_FALSE(gdi::DeleteObject(font));
  EXPECT_EQ(gdi::SelectObject(dc, stock), font);
  EXPECT_TRUE(gdi::DeleteObject(font));
  gdi::TEXTMETRICW tm;
  EXPECT_TRUE(gdi::GetTextMetricsW(dc, &tm));
  EXPECT_TRUE(gdi::DeleteObject(stock));  // refused quietly: stock objects stay
  EXPECT_TRUE(gdi::GetTextMetricsW(dc, &tm));
  // Selecting nothing is refused.
  EXPECT_EQ(gdi::SelectObject(dc, nullptr), nullptr);
  gdi::DeleteDC(dc);
}

TEST_F(GdiFonts, KerningPairsComeFromTheKernTableByCharacter) {
  FontDC em(u"DejaVu Sans", -2048);
  FontDC half(u"DejaVu Sans", -1024);
  // Without a buffer the call just counts the pairs; with a smaller buffer, as in the request for
  // 3 below, it fills what fits and returns that number.
  const gdi::DWORD count = gdi::GetKerningPairsW(em.DC(), 0, nullptr);
  ASSERT_GT(count, 100u);
  std::vector<gdi::KERNINGPAIR> pairs(count), halfPairs(count);
  ASSERT_EQ(gdi::GetKerningPairsW(em.DC(), count, pairs.data()), count);
  ASSERT_EQ(gdi::GetKerningPairsW(half.DC(), count, halfPairs.data()), count);
  EXPECT_EQ(gdi::GetKerningPairsW(em.DC(), 3, pairs.data()), 3u);
  bool foundAV = false;
  for (gdi::DWORD i = 0; i < count; ++i) {
    // Amounts are whole numbers, so halving can be off by half a unit: -131 becomes -65 or -66
    // instead of -65.5. Both lists must be in the same order for this comparison.
    EXPECT_NEAR(halfPairs[i].iKernAmount, pairs[i].iKernAmount / 2.0, 0.51);
    // Pairs are named by character, not by glyph index. A negative amount moves the V closer to
    // the A.
    if (pairs[i].wFirst == u'A' && pairs[i].wSecond == u'V') {
      foundAV = true;
      EXPECT_LT(pairs[i].iKernAmount, 0);
    }
  }
  EXPECT_TRUE(foundAV);
}

TEST_F(GdiFonts, NativeOutlinesAreWellFormedAndScaled) {
  FontDC em(u"DejaVu Sans", -2048);
  FontDC half(u"DejaVu Sans", -1024);
  const gdi::UINT glyphO = 50;  // 'O': quadratic splines
  gdi::GLYPHMETRICS gm, halfGm, wideGm;
  const std::vector<uint8_t> outline = NativeOutline(em.DC(), glyphO, gm);
  ASSERT_FALSE(outline.empty());
  const TRecordSummary summary = Walk(outline);
  ASSERT_TRUE(summary.WellFormed);
  EXPECT_NE(std::find(summary.Types.begin(), summary.Types.end(), gdi::TT_PRIM_QSPLINE), summary.Types.end());
  // Every point lies in the black box (splines of a TrueType 'O' touch it
  // only at on-curve points, which carry its extremes).
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& [x, y] : summary.Points) {
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  // The glyph origin is the top left corner of the black box and y grows upwards, so the bottom
  // edge is the origin's y minus the box height. At this em the coordinates are whole units, which
  // allows exact comparison.
  EXPECT_EQ(minX, gm.gmptGlyphOrigin.x);
  EXPECT_EQ(maxX, gm.gmptGlyphOrigin.x + static_cast<double>(gm.gmBlackBoxX));
  EXPECT_EQ(maxY, gm.gmptGlyphOrigin.y);
  EXPECT_EQ(minY, gm.gmptGlyphOrigin.y - static_cast<double>(gm.gmBlackBoxY));
  EXPECT_GT(gm.gmCellIncX, 0);
  EXPECT_EQ(gm.gmCellIncY, 0);
  // Half the size: half the coordinates; a matrix doubling x: twice the x.
  const TRecordSummary halved = Walk(NativeOutline(half.DC(), glyphO, halfGm));
  // Only the first entry, which scales x by x, is 2.
  const gdi::MAT2 wide{{0, 2}, {0, 0}, {0, 0}, {0, 1}};
  const TRecordSummary widened = Walk(NativeOutline(em.DC(), glyphO, wideGm, wide));
  ASSERT_EQ(halved.Points.size(), summary.Points.size());
  ASSERT_EQ(widened.Points.size(), summary.Points.size());
  for (size_t i = 0; i < summary.Points.size(); ++i) {
    EXPECT_NEAR(halved.Points[i].first, summary.Points[i].first / 2, 1e-4);
    EXPECT_NEAR(halved.Points[i].second, summary.Points[i].second / 2, 1e-4);
    EXPECT_EQ(widened.Points[i].first, summary.Points[i].first * 2);
    EXPECT_EQ(widened.Points[i].second, summary.Points[i].second);
  }
  // The matrix applies to the advance as well as to the points.
  EXPECT_EQ(wideGm.gmCellIncX, gm.gmCellIncX * 2);
}

// Where TrueType implies an on-curve point between two controls, one
// record carries both controls; the implied point is their midpoint.
TEST_F(GdiFonts, ImpliedPointsStayImplied) {
  FontDC em(u"DejaVu Sans", -2048);
  gdi::GLYPHMETRICS gm;
  const std::vector<uint8_t> outline = NativeOutline(em.DC(), 50, gm);
  // Skips the header of the first contour, so that the loop starts at its first curve record.
  size_t offset = 16;
  bool longRecord = false;
  while (offset + 4 <= outline.size() && !longRecord) {
    gdi::WORD type = 0, count = 0;
    std::memcpy(&type, outline.data() + offset, 2);
    std::memcpy(&count, outline.data() + offset + 2, 2);
    // The last point of a spline record lies on the curve and the others are controls. Three or
    // more points therefore mean at least two controls in a row, with the point between them left
    // out.
    longRecord = type == gdi::TT_PRIM_QSPLINE && count >= 3;
    offset += 4 + 8u * count;
  }
  EXPECT_TRUE(longRecord);
}

TEST_F(GdiFonts, BadGlyphRequestsFail) {
  FontDC em(u"DejaVu Sans", -2048);
  gdi::GLYPHMETRICS gm;
  const gdi::UINT native = gdi::GGO_NATIVE | gdi::GGO_GLYPH_INDEX;
  // A glyph index beyond the end of the font.
  EXPECT_EQ(gdi::GetGlyphOutlineW(em.DC(), 60000, native, &gm, 0, nullptr, &kIdentity), gdi::GDI_ERROR);
  EXPECT_EQ(gdi::GetGlyphOutlineW(em.DC(), 50, native, &gm, 0, nullptr, nullptr), gdi::GDI_ERROR);
  const gdi::DWORD size = gdi::GetGlyphOutlineW(em.DC(), 50, native, &gm, 0, nullptr, &kIdentity);
  ASSERT_NE(size, gdi::GDI_ERROR);
  // One byte too few must fail as a whole rather than return a cut-off outline.
  std::vector<uint8_t> small(size - 1);
  EXPECT_EQ(gdi::GetGlyphOutlineW(em.DC(), 50, native, &gm, size - 1, small.data(), &kIdentity), gdi::GDI_ERROR);
  // A space has metrics and no outline; characters map through the cmap.
  EXPECT_EQ(gdi::GetGlyphOutlineW(em.DC(), u' ', gdi::GGO_NATIVE, &gm, 0, nullptr, &kIdentity), 0u);
  EXPECT_GT(gm.gmCellIncX, 0);
  gdi::HDC bare = gdi::CreateDCOnSurface(nullptr);
  EXPECT_EQ(gdi::GetGlyphOutlineW(bare, 50, native, &gm, 0, nullptr, &kIdentity), gdi::GDI_ERROR);
}

// Receives the address of the caller's vector through aParam, so the cast must match the type used
// in Enumerate exactly. Returning 1 asks for the next entry.
int CollectFamilies(const gdi::LOGFONTW* aLogFont, const gdi::TEXTMETRICW*, gdi::DWORD aType, gdi::LPARAM aParam) {
  auto& names = *reinterpret_cast<std::vector<std::pair<std::u16string, gdi::DWORD>>*>(aParam);
  names.emplace_back(aLogFont->lfFaceName, aType);
  return 1;
}

// Returning 0 ends the enumeration; the counter shows how often it was called.
int StopAtOnce(const gdi::LOGFONTW*, const gdi::TEXTMETRICW*, gdi::DWORD, gdi::LPARAM aParam) {
  ++*reinterpret_cast<int*>(aParam);
  return 0;
}

// An empty family name lists the families, a given one lists the faces of that family. The
// callback has filled the vector by the time the enumeration call returns.
std::vector<std::pair<std::u16string, gdi::DWORD>> Enumerate(const std::u16string& aFamily) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::LOGFONTW logFont = LogFont(aFamily, 0);
  std::vector<std::pair<std::u16string, gdi::DWORD>> names;
  gdi::EnumFontFamiliesExW(dc, &logFont, CollectFamilies, reinterpret_cast<gdi::LPARAM>(&names), 0);
  gdi::DeleteDC(dc);
  return names;
}

TEST_F(GdiFonts, EnumerationListsEachFamilyOnceOrTheFacesOfOne) {
  const auto families = Enumerate(u"");
  std::set<std::u16string> unique;
  // The insertion reports false for a name already in the set.
  for (const auto& [name, type] : families) EXPECT_TRUE(unique.insert(name).second) << "twice";
  EXPECT_TRUE(unique.count(u"DejaVu Sans"));
  EXPECT_TRUE(unique.count(u"DejaVu Serif"));
  // The search ignores case, but the faces come back under the font's real name.
  const auto faces = Enumerate(u"dejavu sans");
  ASSERT_GE(faces.size(), 2u);  // regular and bold at least
  for (const auto& [name, type] : faces) {
    EXPECT_EQ(name, u"DejaVu Sans");
    EXPECT_EQ(type, gdi::TRUETYPE_FONTTYPE);
  }
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::LOGFONTW logFont = LogFont(u"", 0);
  int calls = 0;
  // The enumeration returns the callback's last value, here 0.
  EXPECT_EQ(gdi::EnumFontFamiliesExW(dc, &logFont, StopAtOnce, reinterpret_cast<gdi::LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
  gdi::DeleteDC(dc);
}

// Searches the full enumeration for an exact name, so a font that can be selected but is not
// enumerated gives false.
bool Listed(const std::u16string& aFamily) {
  const auto families = Enumerate(u"");
  return std::any_of(families.begin(), families.end(), [&](const auto& entry) { return entry.first == aFamily; });
}

TEST_F(GdiFonts, FileFontsAreCountedEnumeratedAndMappedUntilRemoved) {
  // The process id in the name keeps parallel runs from overwriting each other's file.
  const fs::path file = fs::temp_directory_path() / ("vekt-gdi-font-" + std::to_string(getpid()) + ".ttf");
  std::ofstream(file, std::ios::binary) << RenamedDejaVu();
  const std::u16string path = file.u16string();
  EXPECT_NE(FontDC(u"DejaVu Sanz", -16).Face(), u"DejaVu Sanz");
  EXPECT_EQ(gdi::AddFontResourceExW(path.c_str(), gdi::FR_PRIVATE, nullptr), 1);
  // Adding the same file again succeeds and is counted, so it takes two removals before the family
  // is gone.
  EXPECT_EQ(gdi::AddFontResourceExW(path.c_str(), gdi::FR_PRIVATE, nullptr), 1);
  EXPECT_EQ(FontDC(u"dejavu sanz", -16).Face(), u"DejaVu Sanz");
  EXPECT_TRUE(Listed(u"DejaVu Sanz"));
  // Removal must use the same flags as the adding call; otherwise it fails and the count stays as
  // it was.
  EXPECT_FALSE(gdi::RemoveFontResourceExW(path.c_str(), gdi::FR_PRIVATE | gdi::FR_NOT_ENUM, nullptr));
  EXPECT_TRUE(gdi::RemoveFontResourceExW(path.c_str(), gdi::FR_PRIVATE, nullptr));
  EXPECT_TRUE(Listed(u"DejaVu Sanz"));
  EXPECT_TRUE(gdi::RemoveFontResourceExW(path.c_str(), gdi::FR_PRIVATE, nullptr));
  EXPECT_FALSE(Listed(u"DejaVu Sanz"));
  EXPECT_NE(FontDC(u"DejaVu Sanz", -16).Face(), u"DejaVu Sanz");
  // Both additions have been undone, so a third removal finds nothing.
  EXPECT_FALSE(gdi::RemoveFontResourceExW(path.c_str(), gdi::FR_PRIVATE, nullptr));
  std::ofstream(file, std::ios::binary) << "not a font at all";
  // The result is the number of fonts added: 0 for a file that holds no font, and again below once
  // the file is gone.
  EXPECT_EQ(gdi::AddFontResourceExW(path.c_str(), gdi::FR_PRIVATE, nullptr), 0);
  fs::remove(file);
  EXPECT_EQ(gdi::AddFontResourceExW(path.c_str(), gdi::FR_PRIVATE, nullptr), 0);
}

TEST_F(GdiFonts, MemoryFontsAreMappedButNotEnumerated) {
  const std::string data = RenamedDejaVu();
  // Starts at a value other than 0, so the check below proves that a failed call resets the count.
  gdi::DWORD count = 99;
  EXPECT_EQ(gdi::AddFontMemResourceEx("garbage!", 8, nullptr, &count), nullptr);
  EXPECT_EQ(count, 0u);
  // The first 4 bytes of a real font are not enough to load it.
  EXPECT_EQ(gdi::AddFontMemResourceEx(data.data(), 4, nullptr, &count), nullptr);
  gdi::HANDLE handle = gdi::AddFontMemResourceEx(data.data(), static_cast<gdi::DWORD>(data.size()), nullptr, &count);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(count, 1u);
  {
    // A font made while the data is added keeps its face after removal.
    FontDC font(u"DejaVu Sanz", -16);
    EXPECT_EQ(font.Face(), u"DejaVu Sanz");
    // The family can be selected by name, yet it does not show up in an enumeration.
    EXPECT_FALSE(Listed(u"DejaVu Sanz"));
    EXPECT_TRUE(gdi::RemoveFontMemResourceEx(handle));
    gdi::TEXTMETRICW tm;
    EXPECT_TRUE(gdi::GetTextMetricsW(font.DC(), &tm));
    EXPECT_EQ(font.Face(), u"DejaVu Sanz");
  }
  // The handle was used up by the removal above, so a second one fails, and a newly made font gets
  // a substitute again.
  EXPECT_FALSE(gdi::RemoveFontMemResourceEx(handle));
  EXPECT_NE(FontDC(u"DejaVu Sanz", -16).Face(), u"DejaVu Sanz");
}

}  // namespace
