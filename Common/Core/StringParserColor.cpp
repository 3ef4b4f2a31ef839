#include <algorithm>
#include <string>
#include <string_view>

#include "Common/Core/ColorNames.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/StringUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

// Case-insensitive three-way comparison of two ASCII names.
constexpr int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char ca = AsciiLower(a[i]);
    const char cb = AsciiLower(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <class Table>
constexpr bool SortedNoCase(const Table& table) {
  for (size_t i = 1; i < table.size(); ++i)
    if (CompareNoCase(table[i - 1].Name, table[i].Name) >= 0) return false;
  return true;
}

static_assert(SortedNoCase(CSSColorNames), "colour names must stay sorted for the binary search");
static_assert(SortedNoCase(CSSSystemColorNames), "system colour names must stay sorted for the binary search");

template <class Table>
const typename Table::value_type* FindNoCase(const Table& table, std::string_view name) {
  const auto it = std::lower_bound(table.begin(), table.end(), name, [](const auto& entry, std::string_view key) {
    return CompareNoCase(entry.Name, key) < 0;
  });
  if (it == table.end() || CompareNoCase(it->Name, name) != 0) return nullptr;
  return &*it;
}

// There is no desktop theme to ask on this platform, so the system colour
// names resolve to a fixed light theme (0x00RRGGBB by system colour index):
// white windows with black text, light grey 3D faces, a blue selection.
constexpr uint32_t kLightThemeColors[] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 desktop background
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
};

// A unit-interval value as a byte: clamped to 0..1 first so out-of-range
// opacities saturate instead of wrapping; NaN counts as 0.
uint32_t UnitToByte(double aValue) {
  if (!(aValue > 0)) return 0;
  if (aValue >= 1) return 255;
  return static_cast<uint32_t>(aValue * 255);
}

// A colour channel, truncated toward zero and clamped to 0..255.
uint32_t ChannelToByte(double aValue) {
  if (!(aValue > 0)) return 0;
  if (aValue >= 255) return 255;
  return static_cast<uint32_t>(aValue);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

uint32_t HexValue(char c) {
  if (c <= '9') return static_cast<uint32_t>(c - '0');
  return static_cast<uint32_t>(AsciiLower(c) - 'a' + 10);
}

// The digits after "#": three (each doubled) or six hexadecimal digits. A
// text of the right length with a character that is no hexadecimal digit
// is a conversion error, as for any hexadecimal number text.
bool ConvertHexColor(std::string_view aDigits, uint32_t aAlpha, uint32_t& aOutput) {
  const size_t count = platform::rtl::Utf8Length(aDigits);
  if (count != 3 && count != 6) return false;
  if (!std::all_of(aDigits.begin(), aDigits.end(), IsHexDigit)) {
    std::string text = "$" + platform::rtl::IntToHex(aAlpha, 2);
    for (char c : aDigits) {
      text += c;
      if (count == 3) text += c;
    }
    throw platform::rtl::EConvertError(platform::rtl::Format("'%s' is not a valid integer value", {text}));
  }
  uint32_t rgb = 0;
  for (char c : aDigits) {
    rgb = (rgb << 4) | HexValue(c);
    if (count == 3) rgb = (rgb << 4) | HexValue(c);
  }
  aOutput = (aAlpha << 24) | rgb;
  return true;
}

// One rgb()/rgba() channel: a number (comma-whitespace before it), optional
// whitespace and an optional "%" that scales 100% to 255. Whitespace after
// the "%" is skipped as after a plain number, so "rgb(80%, 20%, 20% )"
// closes as "rgb(204, 51, 51 )" does.
uint32_t ReadChannel(TSVGStringParser& aParser) {
  double value = aParser.ReadFloat(0);
  aParser.SkipWhiteSpace();
  if (aParser.ReadValue("%", true)) {
    value = value / 100 * 255;
    aParser.SkipWhiteSpace();
  }
  return ChannelToByte(value);
}

uint32_t ReadChannels(TSVGStringParser& aParser) {
  const uint32_t r = ReadChannel(aParser);
  const uint32_t g = ReadChannel(aParser);
  const uint32_t b = ReadChannel(aParser);
  return (r << 16) | (g << 8) | b;
}

}  // namespace

std::optional<uint32_t> SVGFindColorName(std::string_view aName) {
  const TCSSColorName* entry = FindNoCase(CSSColorNames, aName);
  if (!entry) return std::nullopt;
  return entry->Value;
}

std::optional<uint32_t> SVGFindSystemColor(std::string_view aName) {
  const TCSSSystemColorName* entry = FindNoCase(CSSSystemColorNames, aName);
  if (!entry) return std::nullopt;
  return SVGSystemColor(entry->Value & 0xFF);
}

uint32_t SVGSystemColor(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int32_t>(std::size(kLightThemeColors))) return 0;
  return kLightThemeColors[aIndex];
}

bool TSVGStringParser::ReadColor(uint32_t& aOutput, double aOpacity) {
  ResetError();
  aOutput = 0;
  if (FPos < 0) FPos = 0;
  if (AtEnd()) return false;
  const uint32_t alpha = UnitToByte(aOpacity);
  SkipWhiteSpace();

  if (ReadValue("#")) {
    const int32_t start = FPos;
    SkipDelimited(";");
    // Whitespace after the digits ends the colour as it ends a colour name
    // ("#ff0000 " is red); whitespace between digits still spoils it.
    std::string_view digits = View().substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start));
    while (!digits.empty() && IsWhiteSpace(digits.back())) digits.remove_suffix(1);
    return ConvertHexColor(digits, alpha, aOutput);
  }
  if (ReadValue("rgba(")) {
    const uint32_t rgb = ReadChannels(*this);
    const uint32_t rgbaAlpha = UnitToByte(ReadFloat(0));
    if (!ReadValue(")", true)) return false;
    aOutput = (rgbaAlpha << 24) | rgb;
    return true;
  }
  if (ReadValue("rgb(")) {
    const uint32_t rgb = ReadChannels(*this);
    if (!ReadValue(")", true)) return false;
    aOutput = (alpha << 24) | rgb;
    return true;
  }

  const int32_t start = FPos;
  SkipDelimited(std::string_view(" \r\n\t;", 5));
  const std::string_view word = View().substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start));
  if (CompareNoCase(word, "transparent") == 0) return true;
  if (const auto rgb = SVGFindColorName(word)) {
    aOutput = (alpha << 24) | *rgb;
    return true;
  }
  if (const auto rgb = SVGFindSystemColor(word)) {
    aOutput = (alpha << 24) | *rgb;
    return true;
  }
  return false;
}

bool TSVGStringParser::ReadPaintColor(TSVGPaintColor& aOutput) {
  ResetError();
  SkipWhiteSpace();
  if (AtEnd() || ReadValue("none")) {
    aOutput.Kind = pkNone;
    return true;
  }
  if (ReadValue("currentColor")) {
    aOutput.Kind = pkCurrentColor;
    return true;
  }
  aOutput.Kind = pkSolid;
  uint32_t color = 0;
  const bool ok = ReadColor(color, 1);
  aOutput.Color = color;
  return ok;
}

bool TSVGStringParser::ReadPaint(TSVGPaint& aOutput) {
  ResetError();
  TSVGPaintColor paint;
  paint.Kind = pkNone;
  paint.Color = 0;
  std::string reference;
  if (!ReadUrl(reference)) {
    const bool ok = ReadPaintColor(paint);
    aOutput.Paint = paint;
    aOutput.HRef = TSVGIri::Empty();
    return ok;
  }
  if (!ReadValue(")", true)) {
    // An unterminated url( still names the server; paint black meanwhile.
    aOutput.Paint.Kind = pkSolid;
    aOutput.Paint.Color = SVGColorOpaqueBlack;
    aOutput.HRef = TSVGIri::Create(reference);
    return true;
  }
  const bool ok = ReadPaintColor(paint);
  aOutput.Paint = paint;
  aOutput.HRef = TSVGIri::Create(reference);
  return ok;
}

}  // namespace vekt
