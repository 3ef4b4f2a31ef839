/*
 * Reads font facts through FreeType and fontconfig and turns them into plain numbers and UTF-16
 * strings. The two handle classes own their C library object and release it on destruction; a
 * failed load leaves the handle null instead of throwing. Metrics are chosen from the sfnt tables
 * in order of preference, with values derived from the em size where a table gives nothing usable,
 * then clamped to the 16-bit result fields. Family names are ranked by platform and language, and
 * compared through the ASCII case folding at the end.
 */
#include "platform/fontcore/FontCore.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

namespace vekt::platform::fontcore {

namespace {

uint16_t ClampU16(long aValue) { return static_cast<uint16_t>(std::clamp<long>(aValue, 0, 0xFFFF)); }
int16_t ClampI16(long aValue) { return static_cast<int16_t>(std::clamp<long>(aValue, -0x8000, 0x7FFF)); }

// Microsoft and Apple Unicode names are big-endian byte pairs, so 0x00 0x41 gives 'A' and an odd
// last byte is dropped. Other platforms use one byte per character in encodings not converted
// here: ASCII passes, the rest becomes '?'.
std::u16string DecodeName(const FT_SfntName& aName) {
  std::u16string result;
  if (aName.platform_id == TT_PLATFORM_MICROSOFT || aName.platform_id == TT_PLATFORM_APPLE_UNICODE) {
    for (FT_UInt i = 0; i + 1 < aName.string_len; i += 2)
      result.push_back(static_cast<char16_t>((aName.string[i] << 8) | aName.string[i + 1]));
  } else {
    for (FT_UInt i = 0; i < aName.string_len; ++i)
      result.push_back(aName.string[i] < 0x80 ? aName.string[i] : u'?');
  }
  return result;
}

}  // namespace

TFreeTypeLibrary::TFreeTypeLibrary() {
  if (FT_Init_FreeType(&FLibrary) != 0) FLibrary = nullptr;
}

TFreeTypeLibrary::~TFreeTypeLibrary() {
  if (FLibrary) FT_Done_FreeType(FLibrary);
}

FcConfig* TFontConfig::Handle() {
  // The load runs once even when several threads ask first. A null result is kept too, so a failed
  // load is not tried again.
  std::call_once(FLoaded, [this] { FConfig = FcInitLoadConfigAndFonts(); });
  return FConfig;
}

TFontConfig::~TFontConfig() {
  if (FConfig) FcConfigDestroy(FConfig);
}

double PatternNumber(FcPattern* aPattern, const char* aObject, double aDefault) {
  FcValue value;
  // Reads the first value of the property only. A value of another type, such as a range, gives
  // the default just as a missing one does.
  if (FcPatternGet(aPattern, aObject, 0, &value) != FcResultMatch) return aDefault;
  switch (value.type) {
    case FcTypeInteger: return value.u.i;
    case FcTypeDouble: return value.u.d;
    default: return aDefault;
  }
}

bool IsOutlineSfnt(FcPattern* aPattern) {
  FcBool outline = FcTrue;
  if (FcPatternGetBool(aPattern, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) return false;
  FcChar8* format = nullptr;
  // A pattern that names no format passes; one that does must match exactly.
  if (FcPatternGetString(aPattern, FC_FONTFORMAT, 0, &format) != FcResultMatch) return true;
  const std::string_view text(reinterpret_cast<const char*>(format));
  return text == "TrueType" || text == "CFF";
}

TFaceMetrics ReadFaceMetrics(FT_Face aFace) {
  TFaceMetrics m;
  m.UnitsPerEm = aFace->units_per_EM > 0 ? aFace->units_per_EM : 1000;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(aFace, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(aFace, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(aFace, FT_SFNT_POST));
  // FreeType marks a missing OS/2 table with version 0xFFFF, so a non-null pointer alone is not
  // enough.
  const bool hasOs2 = os2 && os2->version != 0xFFFF;
  long ascent = hhea ? hhea->Ascender : aFace->ascender;
  // These tables store the descent as negative below the baseline; the sign is turned here because
  // Descent is positive. usWinDescent below is positive already.
  long descent = hhea ? -hhea->Descender : -aFace->descender;
  long lineGap = hhea ? hhea->Line_Gap : 0;
  // Bit 7 of fsSelection is the font's request to use its typographic metrics. Otherwise the
  // Windows pair wins when it is not zero, and the line gap stays the one read above.
  if (hasOs2 && (os2->fsSelection & 0x80) != 0) {
    ascent = os2->sTypoAscender;
    descent = -os2->sTypoDescender;
    lineGap = os2->sTypoLineGap;
  } else if (hasOs2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  // With 1000 units per em this gives 800 and 200.
  if (ascent + descent <= 0) {
    ascent = m.UnitsPerEm * 4 / 5;
    descent = m.UnitsPerEm / 5;
  }
  m.Ascent = ClampU16(ascent);
  m.Descent = ClampU16(descent);
  m.LineGap = ClampI16(lineGap);
  // The cap and x heights exist in the OS/2 table from version 2 on. Without them an ascent of 800
  // gives 560 and 400.
  const bool hasHeights = hasOs2 && os2->version >= 2;
  m.CapHeight = ClampU16(hasHeights && os2->sCapHeight > 0 ? os2->sCapHeight : ascent * 7 / 10);
  m.XHeight = ClampU16(hasHeights && os2->sxHeight > 0 ? os2->sxHeight : ascent / 2);
  long underlineThickness = post ? post->underlineThickness : 0;
  if (underlineThickness <= 0) underlineThickness = m.UnitsPerEm / 14;
  long underlinePosition = post ? post->underlinePosition : 0;
  if (underlinePosition == 0) underlinePosition = -m.UnitsPerEm / 10;
  m.UnderlinePosition = ClampI16(underlinePosition);
  m.UnderlineThickness = ClampU16(underlineThickness);
  long strikeSize = hasOs2 ? os2->yStrikeoutSize : 0;
  long strikePosition = hasOs2 ? os2->yStrikeoutPosition : 0;
  if (strikeSize <= 0) strikeSize = underlineThickness;
  // Needs m.XHeight, so it must come after the x height is settled.
  if (strikePosition <= 0) strikePosition = m.XHeight / 2;
  m.StrikethroughPosition = ClampI16(strikePosition);
  m.StrikethroughThickness = ClampU16(strikeSize);
  return m;
}

std::vector<std::u16string> SfntFamilyNames(FT_Face aFace) {
  // Per name id: English Windows names first, then any Windows name, then
  // the others.
  std::u16string best[2];
  // Rank 0 means no name yet. Only a higher rank replaces a name, so the first of equals stays.
  int bestRank[2] = {0, 0};
  const FT_UInt count = FT_Get_Sfnt_Name_Count(aFace);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(aFace, i, &name) != 0) continue;
    const int slot = name.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY ? 0
                     : name.name_id == TT_NAME_ID_FONT_FAMILY      ? 1
                                                                   : -1;
    if (slot < 0) continue;
    int rank = 1;
    if (name.platform_id == TT_PLATFORM_MICROSOFT) rank = name.language_id == 0x409 ? 3 : 2;
    if (rank <= bestRank[slot]) continue;
    std::u16string text = DecodeName(name);
    // An empty name must not take the rank, or it would block a usable one of the same rank later
    // on.
    if (text.empty()) continue;
    best[slot] = std::move(text);
    bestRank[slot] = rank;
  }
  std::vector<std::u16string> result;
  for (std::u16string& name : best) {
    if (!name.empty() && (result.empty() || FoldCase(result[0]) != FoldCase(name)))
      result.push_back(std::move(name));
  }
  if (result.empty() && aFace->family_name) {
    std::u16string fallback;
    // The cast keeps bytes from 0x80 up from being sign-extended into 0xFFxx units.
    for (const char* p = aFace->family_name; *p; ++p) fallback.push_back(static_cast<unsigned char>(*p));
    result.push_back(std::move(fallback));
  }
  return result;
}

std::u16string FoldCase(std::u16string_view aText) {
  std::u16string result(aText);
  for (char16_t& c : result) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return result;
}

}  // namespace vekt::platform::fontcore
