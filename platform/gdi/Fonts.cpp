// Memory device contexts, font objects, text metrics, kerning pairs, font
// enumeration and private fonts.

#include "platform/gdi/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gdi/FontTable.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::gdi {

namespace {

// The em size of a logical font with no height.
constexpr double kDefaultEmSize = 12;
// Pixels per em beyond which a font is refused: no device needs more.
constexpr double kMaxEmSize = 1 << 20;

// sfnt tables are big-endian: the bytes 0x01 0x02 give 258.
uint16_t ReadU16(const uint8_t* aData) { return static_cast<uint16_t>((aData[0] << 8) | aData[1]); }

// The two stock fonts start with the same values but are separate objects; other indexes give
// null. They are not realised here: RealisedFont does that at first use.
TGdiFont* StockFont(int aIndex) {
  auto make = [] {
    auto* font = new TGdiFont;
    font->Stock = true;
    font->LogFont.lfHeight = -16;
    font->LogFont.lfWeight = FW_NORMAL;
    font->LogFont.lfCharSet = DEFAULT_CHARSET;
    return font;
  };
  // Stock objects live as long as the process, as on the platform.
  static TGdiFont* const system = make();
  static TGdiFont* const gui = make();
  return aIndex == SYSTEM_FONT ? system : aIndex == DEFAULT_GUI_FONT ? gui : nullptr;
}

// Guards the first realisation of the stock fonts, which device contexts on different threads may
// share.
std::mutex& StockLock() {
  static std::mutex lock;
  return lock;
}

// Finds the face and the factor from font units to pixels. Height -16 with 2048 units per em gives
// an em of 16 and a scale of 0.0078125. Height 20 with ascent 1854 and descent 434 gives 20 * 2048
// / 2288, about 17.9. Height 0 takes the default.
void Realise(TGdiFont& aFont) {
  if (aFont.Face) return;
  RefPtr<TFaceData> face = TFontTable::Instance().Map(aFont.LogFont);
  if (!face) return;
  const fontcore::TFaceMetrics& m = face->Metrics();
  double em = kDefaultEmSize;
  if (aFont.LogFont.lfHeight < 0) {
    em = -static_cast<double>(aFont.LogFont.lfHeight);
  } else if (aFont.LogFont.lfHeight > 0) {
    // A positive height is the cell: ascent and descent.
    em = aFont.LogFont.lfHeight * static_cast<double>(m.UnitsPerEm) / std::max(1, m.Ascent + m.Descent);
  }
  aFont.EmSize = em;
  aFont.Scale = em / m.UnitsPerEm;
  // A set Face marks the font as realised. When mapping fails it stays unset, so a later call
  // tries again.
  aFont.Face = face;
}

// Only stock fonts can arrive here without a face, as CreateFontIndirectW realises its fonts
// before handing them out; those need no lock. Null means no context, no font or no face.
TGdiFont* RealisedFont(HDC aDC) {
  TGdiFont* font = aDC ? aDC->Font : nullptr;
  if (!font) return nullptr;
  if (font->Stock) {
    std::lock_guard<std::mutex> lock(StockLock());
    Realise(*font);
  }
  return font->Face ? font : nullptr;
}

// The caller must hold the face's lock, because the FreeType face is read here.
TEXTMETRICW TextMetricsOf(const TGdiFont& aFont) {
  const TFaceData& face = *aFont.Face;
  const fontcore::TFaceMetrics& m = face.Metrics();
  TEXTMETRICW tm;
  tm.tmAscent = aFont.Round(m.Ascent);
  tm.tmDescent = aFont.Round(m.Descent);
  // Added from the rounded parts so that the three values agree: 14.48 and 3.39 give 14 + 3 = 17,
  // where rounding the sum would give 18.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the cell beyond the em, 1 for a height of 17 and an em of 16; it is kept at 0 when
  // the em is the larger.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - aFont.Round(m.UnitsPerEm));
  tm.tmExternalLeading = std::max<LONG>(0, aFont.Round(m.LineGap));
  tm.tmWeight = face.Weight();
  tm.tmItalic = face.Italic() ? 255 : 0;
  tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | TMPF_FIXED_PITCH;
  tm.tmCharSet = 0;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  const FT_Face ft = face.Face();
  tm.tmMaxCharWidth = aFont.Round(static_cast<double>(ft->max_advance_width));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  // Without an OS/2 table half the widest advance stands in for the average.
  tm.tmAveCharWidth = os2 && os2->version != 0xFFFF ? aFont.Round(os2->xAvgCharWidth) : tm.tmMaxCharWidth / 2;
  return tm;
}

// The pairs of the horizontal format-0 subtables of the kern table, by
// glyph, in font units; later overriding subtables replace earlier values.
std::map<std::pair<uint16_t, uint16_t>, int> KernTable(FT_Face aFace) {
  std::map<std::pair<uint16_t, uint16_t>, int> pairs;
  FT_ULong length = 0;
  // With a null buffer FreeType only reports the table's length; 4 bytes are needed for the
  // version and the subtable count.
  if (FT_Load_Sfnt_Table(aFace, TTAG_kern, 0, nullptr, &length) != 0 || length < 4) return pairs;
  std::vector<uint8_t> table(length);
  if (FT_Load_Sfnt_Table(aFace, TTAG_kern, 0, table.data(), &length) != 0) return pairs;
  // Only version 0 of the table is read; the other layout, with a 32-bit version, starts with a 1.
  if (ReadU16(table.data()) != 0) return pairs;
  const uint16_t subtables = ReadU16(table.data() + 2);
  size_t offset = 4;
  for (uint16_t s = 0; s < subtables && offset + 6 <= length; ++s) {
    const uint16_t subtableLength = ReadU16(table.data() + offset + 2);
    const uint16_t coverage = ReadU16(table.data() + offset + 4);
    // A stated length below the 6-byte header counts as 6, so the loop always moves forward, and
    // the end never passes the table's end.
    const size_t end = std::min<size_t>(length, offset + std::max<size_t>(subtableLength, 6));
    // Bit 0 marks horizontal kerning, bit 1 minimum values and bit 2 cross-stream kerning. A
    // coverage of 1 is taken, 3 and 5 are skipped.
    const bool horizontal = (coverage & 0x1) != 0 && (coverage & 0x6) == 0;
    // The high byte of the coverage is the format. Pairs start at 14: 6 bytes of subtable header,
    // then 8 of the format's own.
    if (horizontal && (coverage >> 8) == 0 && offset + 14 <= end) {
      const uint16_t count = ReadU16(table.data() + offset + 6);
      const bool replace = (coverage & 0x8) != 0;
      for (size_t i = 0, p = offset + 14; i < count && p + 6 <= end; ++i, p += 6) {
        const auto key = std::make_pair(ReadU16(table.data() + p), ReadU16(table.data() + p + 2));
        const auto value = static_cast<int16_t>(ReadU16(table.data() + p + 4));
        int& amount = pairs[key];
        // A new key starts at 0. Values of -50 and then -10 for one pair add up to -60, or give
        // -10 when the later subtable has the override bit.
        amount = replace ? value : amount + value;
      }
    }
    // A subtable length that wraps (a large table) is recovered from its
    // pair count by the bound above; the next subtable starts after it.
    offset = end;
  }
  return pairs;
}

}  // namespace

// Read at first use and kept in font units, so that fonts of different sizes can share the list.
// The caller must hold the face's lock, since both the list and the FreeType face are touched.
const std::vector<KERNINGPAIR>& TFaceData::KerningPairs() {
  if (FKerningRead) return FKerningPairs;
  // Set before reading, so a face without kerning is not scanned again at each call.
  FKerningRead = true;
  const std::map<std::pair<uint16_t, uint16_t>, int> glyphPairs = KernTable(FFace);
  if (glyphPairs.empty()) return FKerningPairs;
  // Pairs are reported by character: each glyph by its lowest code.
  std::unordered_map<FT_UInt, uint16_t> codeOf;
  FT_UInt glyph = 0;
  // FreeType walks the codes in ascending order and emplace keeps the first entry, which makes it
  // the lowest code. The walk stops at 0xFFFF because KERNINGPAIR codes are 16 bits wide.
  for (FT_ULong code = FT_Get_First_Char(FFace, &glyph); glyph != 0 && code <= 0xFFFF;
       code = FT_Get_Next_Char(FFace, code, &glyph))
    codeOf.emplace(glyph, static_cast<uint16_t>(code));
  for (const auto& [key, amount] : glyphPairs) {
    const auto first = codeOf.find(key.first);
    const auto second = codeOf.find(key.second);
    // Pairs with a glyph that no such code reaches, a ligature for example, are dropped.
    if (first != codeOf.end() && second != codeOf.end()) FKerningPairs.push_back({first->second, second->second, amount});
  }
  std::sort(FKerningPairs.begin(), FKerningPairs.end(), [](const KERNINGPAIR& aLeft, const KERNINGPAIR& aRight) {
    return aLeft.wFirst != aRight.wFirst ? aLeft.wFirst < aRight.wFirst : aLeft.wSecond < aRight.wSecond;
  });
  return FKerningPairs;
}

// Halves round away from zero, so -2.5 becomes -3. Scale must have been set by Realise.
LONG TGdiFont::Round(double aUnits) const { return static_cast<LONG>(std::lround(aUnits * Scale)); }

TGdiFont* SelectedFont(HDC aDC) { return RealisedFont(aDC); }

HDC CreateCompatibleDC(HDC) {
  auto* dc = new TDeviceContext;
  dc->Font = StockFont(SYSTEM_FONT);
  // The stock font is counted too, to balance the decrement in SelectObject.
  ++dc->Font->Selected;
  return dc;
}

// Returns 0 for a null context or an unknown mode and then changes nothing.
int SetGraphicsMode(HDC aDC, int aMode) {
  if (!aDC || (aMode != GM_COMPATIBLE && aMode != GM_ADVANCED)) return 0;
  const int previous = aDC->GraphicsMode;
  aDC->GraphicsMode = aMode;
  return previous;
}

int GetGraphicsMode(HDC aDC) { return aDC ? aDC->GraphicsMode : 0; }

HGDIOBJ GetStockObject(int aIndex) { return StockFont(aIndex); }

// The cast turns null and objects other than fonts into null, which is refused with the selection
// unchanged. Selecting the current font again leaves its count as it was.
HGDIOBJ SelectObject(HDC aDC, HGDIOBJ aObject) {
  auto* font = dynamic_cast<TGdiFont*>(aObject);
  if (!aDC || !font) return nullptr;
  TGdiFont* previous = aDC->Font;
  if (previous) --previous->Selected;
  ++font->Selected;
  aDC->Font = font;
  return previous;
}

BOOL DeleteObject(HGDIOBJ aObject) {
  if (!aObject) return 0;
  // Tested before the selection count: deleting a stock object reports success and does nothing,
  // even while it is selected.
  if (aObject->Stock) return 1;
  // A context still points to the font, so it must be deselected first.
  if (aObject->Selected > 0) return 0;
  delete aObject;
  return 1;
}

HFONT CreateFontIndirectW(const LOGFONTW* aLogFont) {
  if (!aLogFont) return nullptr;
  // Converted to double before abs, since the lowest LONG has no positive counterpart.
  if (std::abs(static_cast<double>(aLogFont->lfHeight)) > kMaxEmSize) return nullptr;
  auto* font = new TGdiFont;
  font->LogFont = *aLogFont;
  // Realising at once lets the call fail when no face can be found, and spares later users the
  // lock that stock fonts need.
  Realise(*font);
  if (!font->Face) {
    delete font;
    return nullptr;
  }
  return font;
}

BOOL GetTextMetricsW(HDC aDC, TEXTMETRICW* aMetrics) {
  TGdiFont* font = RealisedFont(aDC);
  if (!font || !aMetrics) return 0;
  std::lock_guard<std::mutex> lock(font->Face->Lock());
  *aMetrics = TextMetricsOf(*font);
  return 1;
}

// Lengths include the terminator. For "Arial" a null buffer gives 6, and a buffer of 4 receives
// "Ari" and gives 4.
int GetTextFaceW(HDC aDC, int aCount, char16_t* aName) {
  TGdiFont* font = RealisedFont(aDC);
  if (!font) return 0;
  const std::u16string& name = font->Face->FamilyName();
  if (!aName) return static_cast<int>(name.size()) + 1;
  if (aCount <= 0) return 0;
  const size_t copied = std::min(name.size(), static_cast<size_t>(aCount - 1));
  std::copy_n(name.begin(), copied, aName);
  aName[copied] = 0;
  return static_cast<int>(copied) + 1;
}

UINT GetOutlineTextMetricsW(HDC aDC, UINT aSize, OUTLINETEXTMETRICW* aData) {
  TGdiFont* font = RealisedFont(aDC);
  if (!font) return 0;
  if (!aData) return sizeof(OUTLINETEXTMETRICW);
  // A buffer too small for even the leading size field is refused.
  if (aSize < sizeof(UINT)) return 0;
  TFaceData& face = *font->Face;
  const fontcore::TFaceMetrics& m = face.Metrics();
  OUTLINETEXTMETRICW otm;
  otm.otmSize = sizeof(OUTLINETEXTMETRICW);
  // Taken before TextMetricsOf, which relies on its caller for the lock, and held while the
  // FreeType tables are read.
  std::lock_guard<std::mutex> lock(face.Lock());
  otm.otmTextMetrics = TextMetricsOf(*font);
  const FT_Face ft = face.Face();
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  const bool hasOs2 = os2 && os2->version != 0xFFFF;
  otm.otmfsSelection = hasOs2 ? os2->fsSelection : 0;
  otm.otmfsType = hasOs2 ? os2->fsType : 0;
  otm.otmEMSquare = m.UnitsPerEm;
  otm.otmAscent = font->Round(hasOs2 ? os2->sTypoAscender : m.Ascent);
  // Table descenders are negative below the baseline while the face's Descent is positive, hence
  // the sign on the fallback.
  otm.otmDescent = font->Round(hasOs2 ? os2->sTypoDescender : -m.Descent);
  otm.otmLineGap = static_cast<UINT>(std::max<LONG>(0, font->Round(hasOs2 ? os2->sTypoLineGap : m.LineGap)));
  otm.otmsCapEmHeight = static_cast<UINT>(font->Round(m.CapHeight));
  otm.otmsXHeight = static_cast<UINT>(font->Round(m.XHeight));
  // Font units run upwards, so the top comes from yMax and the bottom from yMin.
  otm.otmrcFontBox = {font->Round(ft->bbox.xMin), font->Round(ft->bbox.yMax), font->Round(ft->bbox.xMax),
                      font->Round(ft->bbox.yMin)};
  otm.otmMacAscent = font->Round(hhea ? hhea->Ascender : m.Ascent);
  otm.otmMacDescent = font->Round(hhea ? hhea->Descender : -m.Descent);
  otm.otmMacLineGap = static_cast<UINT>(std::max<LONG>(0, font->Round(hhea ? hhea->Line_Gap : 0)));
  // The table holds degrees as 16.16 fixed point and GDI wants tenths: -12 degrees become -120.
  otm.otmItalicAngle = post ? static_cast<int>((post->italicAngle >> 16) * 10) : 0;
  otm.otmsStrikeoutSize = static_cast<UINT>(font->Round(m.StrikethroughThickness));
  otm.otmsStrikeoutPosition = font->Round(m.StrikethroughPosition);
  otm.otmsUnderscoreSize = font->Round(m.UnderlineThickness);
  otm.otmsUnderscorePosition = font->Round(m.UnderlinePosition);
  // A smaller buffer gets the leading bytes only, while otmSize inside still states the full size.
  const UINT copied = std::min<UINT>(aSize, sizeof(OUTLINETEXTMETRICW));
  std::memcpy(static_cast<void*>(aData), &otm, copied);
  return copied;
}

// With no buffer the result is the number of pairs; otherwise it is the number written, at most
// aCount.
DWORD GetKerningPairsW(HDC aDC, DWORD aCount, KERNINGPAIR* aPairs) {
  TGdiFont* font = RealisedFont(aDC);
  if (!font) return 0;
  TFaceData& face = *font->Face;
  std::lock_guard<std::mutex> lock(face.Lock());
  const std::vector<KERNINGPAIR>& pairs = face.KerningPairs();
  if (!aPairs) return static_cast<DWORD>(pairs.size());
  const size_t copied = std::min<size_t>(aCount, pairs.size());
  // Scaled here and not in the shared list: -50 units at 1000 per em and an em of 100 give -5.
  // Pairs that round to 0 are still reported.
  for (size_t i = 0; i < copied; ++i) aPairs[i] = {pairs[i].wFirst, pairs[i].wSecond, font->Round(pairs[i].iKernAmount)};
  return static_cast<DWORD>(copied);
}

// The context is only checked for null; the fonts listed do not depend on it.
int EnumFontFamiliesExW(HDC aDC, LOGFONTW* aLogFont, FONTENUMPROCW aProc, LPARAM aParam, DWORD) {
  if (!aDC || !aLogFont || !aProc) return 0;
  return TFontTable::Instance().Enumerate(*aLogFont, aProc, aParam);
}

// Returns the number of faces in the file, 0 on failure. The path and flags must be given again in
// the same form to remove it.
int AddFontResourceExW(const char16_t* aFileName, DWORD aFlags, void* aReserved) {
  if (!aFileName || aReserved) return 0;
  return TFontTable::Instance().AddFile(rtl::Utf16ToUtf8(aFileName), aFlags);
}

BOOL RemoveFontResourceExW(const char16_t* aFileName, DWORD aFlags, void* aReserved) {
  if (!aFileName || aReserved) return 0;
  return TFontTable::Instance().RemoveFile(rtl::Utf16ToUtf8(aFileName), aFlags) ? 1 : 0;
}

HANDLE AddFontMemResourceEx(const void* aData, DWORD aSize, void* aReserved, DWORD* aFontCount) {
  // The count is mandatory because AddMemory writes it through a reference, setting it to 0 when
  // no face is usable.
  if (aReserved || !aFontCount) return nullptr;
  const uintptr_t handle = TFontTable::Instance().AddMemory(aData, aSize, *aFontCount);
  return reinterpret_cast<HANDLE>(handle);
}

// The handle is the table's counter value in pointer form, not an address, and must never be
// dereferenced.
BOOL RemoveFontMemResourceEx(HANDLE aHandle) {
  return aHandle && TFontTable::Instance().RemoveMemory(reinterpret_cast<uintptr_t>(aHandle)) ? 1 : 0;
}

}  // namespace vekt::platform::gdi
