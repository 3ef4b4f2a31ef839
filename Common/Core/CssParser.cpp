#include "Common/Core/CssParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "Common/Core/Enumerations.h"
#include "Common/Core/StringUtils.h"
#include "Common/Core/Timing.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

constexpr int64_t kErrorContextChars = 256;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNonAscii(char c) { return static_cast<uint8_t>(c) >= 0x80; }
bool IsHexDigit(char c) { return TSVGStringParser::IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A word that begins a number: optional sign, optional ".", then a digit.
// A plain "-" or "+" is not enough, so identifiers such as "-slide" stay
// names.
bool StartsLikeNumber(std::string_view word) {
  size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (i < word.size() && word[i] == '.') ++i;
  return i < word.size() && TSVGStringParser::IsDigit(word[i]);
}

// An iteration count: a whole number that is not negative ("+2" included).
bool IsIterationCount(std::string_view word) {
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last && first != last && value >= 0;
}

// Whether the comment just read was a line comment that took the ";" of its
// declaration with it (a block comment ends in "*/" or whitespace): the
// declaration ends there too, rather than running on into the next one.
bool LineCommentEndedDeclaration(const char* aData, int32_t aPos) {
  return aPos > 0 && aData[static_cast<size_t>(aPos) - 1] == ';';
}

bool IsImportant(std::string_view word) { return SameTextNoCase(word, "!important"); }

// Drops a trailing "!important" (the "!" at aBang, read outside quotes): the
// value is what the property gets, the priority is not part of it.
void StripImportant(std::string& aValue, int32_t aBang) {
  if (aBang < 0 || static_cast<size_t>(aBang) >= aValue.size()) return;
  std::string_view rest = std::string_view(aValue).substr(static_cast<size_t>(aBang) + 1);
  while (!rest.empty() && TSVGStringParser::IsWhiteSpace(rest.front())) rest.remove_prefix(1);
  if (!SameTextNoCase(rest, "important")) return;
  size_t end = static_cast<size_t>(aBang);
  while (end > 0 && aValue[end - 1] == ' ') --end;
  aValue.resize(end);
}

// Runs a keyword reader on a whole shorthand word: the keyword must span
// the word, so a family or animation name that merely starts with a keyword
// ("Smallville", "linear-fade") stays a name.
template <class T>
bool ReadWholeWord(TSVGCssParser& aScratch, std::string_view aWord, bool (TSVGStringParser::*aReader)(T&),
                   T& aOutput) {
  aScratch.Clear();
  aScratch.Append(aWord);
  T value{};
  if (!(aScratch.*aReader)(value) || !aScratch.AtEnd()) return false;
  aOutput = value;
  return true;
}

}  // namespace

TSVGCssParser::TSVGCssParser() : TSVGStringParser(false, false) {}

TSVGCssParser::TSVGCssParser(std::string_view aValue) : TSVGStringParser(aValue, false, false) {}

void TSVGCssParser::RaiseError(const std::string& aErrorText) {
  const int32_t position = CharIndex(FPos);
  const std::string_view text = View();
  std::string_view context;
  if (position >= 0 && FLength > 0) {
    const size_t first = static_cast<size_t>(std::max<int64_t>(0, int64_t{position} - (kErrorContextChars - 1)));
    const size_t startByte = platform::rtl::Utf8OffsetOfChar(text, first);
    const size_t endByte = platform::rtl::Utf8OffsetOfChar(text, static_cast<size_t>(position) + 1);
    if (startByte < endByte) context = text.substr(startByte, endByte - startByte);
  }
  throw ESvgParserException(
      platform::rtl::Format("Error parsing css, %s at %d (%s)", {aErrorText, position, context}));
}

bool TSVGCssParser::ReadCSSComment() {
  if (FPos < 0 || AtEnd() || Peek() != '/') return false;
  const int32_t start = FPos;
  ++FPos;
  if (!AtEnd() && Peek() == '*') {
    const size_t close = View().find("*/", static_cast<size_t>(FPos) + 1);
    // An unclosed comment runs to the end of the text; scanning it once and
    // consuming it keeps reading linear however many comments stay open.
    FPos = close == std::string_view::npos ? FLength : static_cast<int32_t>(close) + 2;
    SkipWhiteSpace();
    return true;
  }
  if (!AtEnd() && Peek() == '/') {
    ++FPos;
    // The line comment of this dialect ends its declaration (at ";") or a
    // braced block opened inside it. A "}" met outside such a block closes
    // the enclosing block, so it ends the comment and stays unread.
    int depth = 0;
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth == 0) return true;
        if (depth == 1) {
          ++FPos;
          return true;
        }
        --depth;
      } else if (c == ';' && depth == 0) {
        ++FPos;
        return true;
      }
      ++FPos;
    }
    return true;
  }
  FPos = start;
  return false;
}

bool TSVGCssParser::ReadCSSEscape(TBaseStringBuilder& aOutput) {
  if (FPos < 0 || AtEnd() || Peek() != '\\') return false;
  const int32_t start = FPos;
  ++FPos;
  if (AtEnd()) {
    aOutput.AppendChar(0xFFFD);
    return true;
  }
  const char c = Peek();
  if (c == '\n' || c == '\r') {
    FPos = start;
    return false;
  }
  if (!IsHexDigit(c)) {
    aOutput.AppendChar(ReadChar());
    return true;
  }
  uint32_t value = 0;
  for (int i = 0; i < 6 && !AtEnd() && IsHexDigit(Peek()); ++i) {
    const char d = Peek();
    value = value * 16 + static_cast<uint32_t>(IsDigit(d) ? d - '0' : AsciiLower(d) - 'a' + 10);
    ++FPos;
  }
  SkipWhiteSpace();
  const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  aOutput.AppendChar(valid ? static_cast<char32_t>(value) : 0xFFFD);
  return true;
}

bool TSVGCssParser::ReadCSSIdent(std::string& aOutput) {
  if (FPos < 0 || AtEnd()) return false;
  const int32_t start = FPos;
  TBaseStringBuilder& out = TempValue();
  out.SetLength(0);
  if (Peek() == '-') {
    out.AppendByte('-');
    ++FPos;
  }
  const char first = Peek();
  if (AtEnd()) {
    FPos = start;
    return false;
  }
  if (IsAsciiLetter(first) || first == '_' || IsNonAscii(first)) {
    out.AppendByte(first);
    ++FPos;
  } else if (first != '\\' || !ReadCSSEscape(out)) {
    FPos = start;
    return false;
  }
  while (!AtEnd()) {
    const char c = Peek();
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '_' && !IsNonAscii(c)) break;
    out.AppendByte(c);
    ++FPos;
  }
  aOutput = out.ToString();
  return true;
}

void TSVGCssParser::ReadCSSIgnoreBlock() {
  if (FPos < 0) FPos = 0;
  int depth = 0;
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '/' && ReadCSSComment()) continue;
    ++FPos;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 1) return;
      --depth;
    }
  }
}

void TSVGCssParser::ReadCSSPropertyList(std::vector<TCSSProperty>& aOutput) {
  while (ReadCSSProperty(aOutput)) {
  }
}

size_t CSSSkipString(std::string_view aText, size_t aPos) {
  const char quote = aText[aPos++];
  while (aPos < aText.size() && aText[aPos] != quote) {
    if (aText[aPos] == '\\') ++aPos;
    ++aPos;
  }
  return std::min(aPos + 1, aText.size());
}

size_t CSSSkipComment(std::string_view aText, size_t aPos) {
  const size_t close = aText.find("*/", aPos + 2);
  return close == std::string_view::npos ? aText.size() : close + 2;
}

bool CSSDeclarationIsImportant(std::string_view aRaw) {
  // Comments around or inside the marker ("! /* c */ important") do not
  // count: read the text without them.
  std::string uncommented;
  if (aRaw.find("/*") != std::string_view::npos) {
    for (size_t i = 0; i < aRaw.size();) {
      const char c = aRaw[i];
      if (c == '"' || c == '\'') {
        const size_t end = CSSSkipString(aRaw, i);
        uncommented.append(aRaw.substr(i, end - i));
        i = end;
      } else if (c == '/' && i + 1 < aRaw.size() && aRaw[i + 1] == '*') {
        i = CSSSkipComment(aRaw, i);
        uncommented += ' ';
      } else {
        uncommented += c;
        ++i;
      }
    }
    aRaw = uncommented;
  }
  const auto trim = [](std::string_view aText) {
    while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.front())) aText.remove_prefix(1);
    while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.back())) aText.remove_suffix(1);
    return aText;
  };
  aRaw = trim(aRaw);
  if (!aRaw.empty() && aRaw.back() == ';') aRaw = trim(aRaw.substr(0, aRaw.size() - 1));
  constexpr std::string_view kImportant = "important";
  if (aRaw.size() < kImportant.size() + 1) return false;
  if (!SameTextNoCase(aRaw.substr(aRaw.size() - kImportant.size()), kImportant)) return false;
  aRaw = trim(aRaw.substr(0, aRaw.size() - kImportant.size()));
  return !aRaw.empty() && aRaw.back() == '!';
}

bool TSVGCssParser::ReadCSSProperty(std::vector<TCSSProperty>& aOutput) {
  if (FPos < 0) FPos = 0;
  while (!AtEnd()) {
    const char c = Peek();
    // Empty declarations (";;") are skipped like whitespace.
    if (IsWhiteSpace(c) || c == ';') {
      ++FPos;
      continue;
    }
    if (c == '/' && ReadCSSComment()) continue;
    if (c == '}') return false;
    if (ReadValue("-webkit-") || ReadValue("-moz-") || ReadValue("-ms-") || ReadValue("-o-")) {
      while (!AtEnd()) {
        const char d = Peek();
        if (d == '/' && ReadCSSComment()) {
          if (LineCommentEndedDeclaration(Text(), FPos)) break;
          continue;
        }
        if (d == '}') break;
        ++FPos;
        if (d == ';') break;
      }
      return true;
    }
    std::string name = ReadCSSPropertyName();
    if (AtEnd() || Peek() != ':') {
      // A declaration without a colon is dropped; the list goes on after
      // its ";" and ends at "}" or the end of the text.
      return !AtEnd() && Peek() == ';';
    }
    ++FPos;
    if (SameTextNoCase(name, "font")) {
      ReadCSSShorthandFont(aOutput);
    } else if (SameTextNoCase(name, "animation")) {
      ReadCSSShorthandAnimation(aOutput);
    } else if (SameTextNoCase(name, "marker")) {
      AddMarkerLonghands(ReadCSSPropertyValue(), aOutput);
    } else {
      std::string value = ReadCSSPropertyValue();
      aOutput.push_back(TCSSProperty{std::move(name), std::move(value)});
    }
    return true;
  }
  return false;
}

void AddMarkerLonghands(const std::string& aValue, std::vector<TCSSProperty>& aOutput) {
  // The shorthand sets the three longhands where it stands, so a longhand
  // declared after it, by a later or more specific rule or on a descendant,
  // overrides its part.
  for (const char* longhand : {"marker-start", "marker-mid", "marker-end"}) {
    aOutput.push_back(TCSSProperty{longhand, aValue});
  }
}

std::string TSVGCssParser::ReadCSSPropertyName() {
  TBaseStringBuilder& out = TempValue();
  out.SetLength(0);
  if (FPos < 0) FPos = 0;
  while (!AtEnd()) {
    const char c = Peek();
    if (c == ':' || c == ';' || c == '}') break;
    if (IsWhiteSpace(c)) {
      ++FPos;
      continue;
    }
    if (c == '/' && ReadCSSComment()) continue;
    out.AppendByte(c);
    ++FPos;
  }
  return out.ToString();
}

std::string TSVGCssParser::ReadCSSPropertyValue() {
  TBaseStringBuilder& out = TempValue();
  out.SetLength(0);
  if (FPos < 0) FPos = 0;
  SkipWhiteSpace();
  bool pendingSpace = false;
  int32_t bang = -1;
  while (!AtEnd()) {
    const char c = Peek();
    if (IsWhiteSpace(c)) {
      pendingSpace = true;
      ++FPos;
      continue;
    }
    if (c == '"' || c == '\'') {
      ++FPos;
      ReadCSSQuotedPropertyValue(out, c);
      pendingSpace = false;
      continue;
    }
    if (c == '/' && ReadCSSComment()) {
      if (LineCommentEndedDeclaration(Text(), FPos)) break;
      continue;
    }
    if (c == ';') {
      ++FPos;
      break;
    }
    if (c == '}') break;
    if (pendingSpace && out.GetLength() > 0) out.AppendByte(' ');
    pendingSpace = false;
    if (c == '!') bang = out.GetLength();
    if ((c == 'u' || c == 'U') && ReadValue("url(")) {
      // The reference is kept as written up to its ")": URLs hold "//",
      // and data: URLs ";", which must not end the value or start a comment.
      out.Append(View().substr(static_cast<size_t>(FPos) - 4, 4));
      while (!AtEnd() && Peek() != ')') {
        const char d = Peek();
        ++FPos;
        if (d == '"' || d == '\'') ReadCSSQuotedPropertyValue(out, d);
        else out.AppendByte(d);
      }
      if (!AtEnd()) {
        out.AppendByte(')');
        ++FPos;
      }
      continue;
    }
    out.AppendByte(c);
    ++FPos;
  }
  std::string value = out.ToString();
  StripImportant(value, bang);
  return value;
}

// The other quote character is text inside the string ("Tom's"): ending
// the string there would start a new one at the closing quote that runs on
// over the declarations that follow.
void TSVGCssParser::ReadCSSQuotedPropertyValue(TBaseStringBuilder& aOutput, char aQuote) {
  if (FPos < 0) FPos = 0;
  const int32_t start = FPos;
  while (!AtEnd() && Peek() != aQuote) ++FPos;
  aOutput.Append(View().substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start)));
  if (!AtEnd()) ++FPos;
}

void TSVGCssParser::ReadCSSPseudoClass(TCSSPseudoClass& aOutput) {
  if (FPos < 0) FPos = 0;
  if (aOutput.Name == csspcNthChild || aOutput.Name == csspcNthOfType) {
    // An optional sign (1 or -1; 1 without one) and a run of ASCII digits
    // that fits 32 bits.
    auto readSign = [this]() {
      const char c = Peek();
      if (AtEnd() || (c != '+' && c != '-')) return 1;
      ++FPos;
      return c == '-' ? -1 : 1;
    };
    auto readDigits = [this](int32_t& aValue) {
      const int32_t first = FPos;
      while (!AtEnd() && IsDigit(Peek())) ++FPos;
      const char* data = Text();
      const auto result = std::from_chars(data + first, data + FPos, aValue);
      if (FPos > first && result.ec == std::errc()) return true;
      FPos = first;
      return false;
    };
    SkipWhiteSpace();
    if (ReadValue("even")) {
      aOutput.A = 2;
      aOutput.B = 0;
    } else if (ReadValue("odd")) {
      aOutput.A = 2;
      aOutput.B = 1;
    } else {
      // an+b: the coefficient may be a bare sign or missing ("n", "-n+3"),
      // and whitespace may surround the sign of b ("2n + 1").
      const int32_t start = FPos;
      const int32_t sign = readSign();
      int32_t number = 0;
      const bool hasNumber = readDigits(number);
      SkipWhiteSpace();
      if (ReadValue("n")) {
        aOutput.A = hasNumber ? sign * number : sign;
        aOutput.B = 0;
        SkipWhiteSpace();
        const int32_t bStart = FPos;
        const int32_t bSign = readSign();
        SkipWhiteSpace();
        int32_t b = 0;
        if (readDigits(b)) aOutput.B = bSign * b;
        else FPos = bStart;
      } else if (hasNumber) {
        aOutput.A = 0;
        aOutput.B = sign * number;
      } else {
        FPos = start;
        aOutput.A = 0;
        aOutput.B = 0;
      }
    }
  } else if (aOutput.Name == csspcLanguage) {
    aOutput.Data = ReadDelimited(")");
  }
  SkipWhiteSpace();
  if (!ReadValue(")", true)) RaiseExpected(")");
}

template <class WordRule>
void TSVGCssParser::ReadShorthandWords(WordRule&& aWordRule) {
  if (FPos < 0) FPos = 0;
  std::string word;
  // Whitespace inside parentheses belongs to the word, so a function such as
  // cubic-bezier(0.25, 0.1, 0.25, 1) stays one word.
  int depth = 0;
  auto flush = [&]() {
    depth = 0;
    if (word.empty()) return;
    aWordRule(std::string_view(word));
    word.clear();
  };
  while (!AtEnd()) {
    const char c = Peek();
    if (IsWhiteSpace(c)) {
      ++FPos;
      if (depth > 0) {
        if (word.back() != ' ') word += ' ';
      } else {
        flush();
      }
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == '/' && ReadCSSComment()) {
      flush();
      if (LineCommentEndedDeclaration(Text(), FPos)) return;
      continue;
    }
    if (c == ';') {
      ++FPos;
      break;
    }
    if (c == '}') break;
    ++FPos;
    word += c;
    if (c != '"' && c != '\'') continue;
    // A quoted family name stays one word, quotes included.
    while (!AtEnd() && Peek() != c) word += Text()[FPos++];
    if (!AtEnd()) word += Text()[FPos++];
  }
  flush();
}

void TSVGCssParser::ReadCSSShorthandFont(std::vector<TCSSProperty>& aOutput) {
  TSVGCssParser scratch;
  bool hasSize = false, hasStyle = false, hasSizeMode = false, hasWeight = false, hasVariant = false;
  bool lineHeightNext = false;
  std::string family;
  int words = 0;
  bool inherit = false;
  auto add = [&](const char* aName, std::string_view aValue) {
    aOutput.push_back(TCSSProperty{aName, std::string(aValue)});
  };
  ReadShorthandWords([&](std::string_view word) {
    if (IsImportant(word)) return;
    inherit = ++words == 1 && SameTextNoCase(word, "inherit");
    if (StartsWithNoCase(word, "normal")) return;
    // The line height after "size/" is not a longhand of its own here.
    if (lineHeightNext) {
      lineHeightNext = false;
      return;
    }
    if (hasSize && word.front() == '/') {
      lineHeightNext = word.size() == 1;
      return;
    }
    TSVGFontStyle style;
    TSVGFontSizeMode sizeMode;
    TSVGFontWeight weight;
    TSVGFontVariant variant;
    if (StartsLikeNumber(word)) {
      // A number weight comes before the size; any later number is the size.
      if (!hasWeight && !hasSize && ReadWholeWord(scratch, word, &TSVGStringParser::ReadFontWeight, weight)) {
        hasWeight = true;
        add("font-weight", word);
        return;
      }
      if (hasSize) return;
      hasSize = true;
      const size_t slash = word.find('/');
      add("font-size", word.substr(0, slash));
      lineHeightNext = slash != std::string_view::npos && slash + 1 == word.size();
      return;
    }
    // A size keyword with a line height ("large/1.5").
    const size_t slash = word.find('/');
    if (slash != std::string_view::npos && !hasSize &&
        ReadWholeWord(scratch, word.substr(0, slash), &TSVGStringParser::ReadFontSizeMode, sizeMode)) {
      hasSizeMode = hasSize = true;
      add("font-size", word.substr(0, slash));
      lineHeightNext = slash + 1 == word.size();
      return;
    }
    if (!hasStyle && ReadWholeWord(scratch, word, &TSVGStringParser::ReadFontStyle, style)) {
      hasStyle = true;
      add("font-style", word);
    } else if (!hasSizeMode && !hasSize && ReadWholeWord(scratch, word, &TSVGStringParser::ReadFontSizeMode, sizeMode)) {
      hasSizeMode = hasSize = true;
      add("font-size", word);
    } else if (!hasWeight && ReadWholeWord(scratch, word, &TSVGStringParser::ReadFontWeight, weight)) {
      hasWeight = true;
      add("font-weight", word);
    } else if (!hasVariant && ReadWholeWord(scratch, word, &TSVGStringParser::ReadFontVariant, variant)) {
      hasVariant = true;
      add("font-variant", word);
    } else {
      if (!family.empty()) family += ' ';
      family += word;
    }
  });
  // "inherit" alone takes every part of the font from the parent, the
  // size included; read as a family it would leave the size as it was.
  if (inherit && words == 1) {
    for (const char* name : {"font-style", "font-variant", "font-weight", "font-stretch", "font-size", "font-family"})
      add(name, "inherit");
    return;
  }
  if (!family.empty()) add("font-family", family);
  // A complete shorthand sets every part it can give: the parts left out
  // go back to normal instead of keeping what a lighter rule or an
  // ancestor gave them.
  if (!hasSize || family.empty()) return;
  if (!hasStyle) add("font-style", "normal");
  if (!hasVariant) add("font-variant", "normal");
  if (!hasWeight) add("font-weight", "normal");
}

void TSVGCssParser::ReadCSSShorthandAnimation(std::vector<TCSSProperty>& aOutput) {
  TSVGCssParser scratch;
  int times = 0;
  bool hasCount = false, hasTiming = false, hasDirection = false, hasFillMode = false, hasPlayState = false;
  // Commas outside parentheses separate animations. The first animation's
  // longhands go straight to the output; once a second one starts, every
  // animation's parts are kept and written at the end as one list per
  // longhand, each part missing from an animation filled with its initial
  // value so that the lists stay aligned.
  static constexpr std::array<std::pair<const char*, const char*>, 8> kParts = {{
      {"animation-name", "none"},
      {"animation-duration", "0s"},
      {"animation-timing-function", "ease"},
      {"animation-delay", "0s"},
      {"animation-iteration-count", "1"},
      {"animation-direction", "normal"},
      {"animation-fill-mode", "none"},
      {"animation-play-state", "running"},
  }};
  using TLayer = std::array<std::string, kParts.size()>;
  std::vector<TLayer> layers(1);
  const size_t firstOutput = aOutput.size();
  auto add = [&](const char* aName, std::string_view aValue) {
    if (layers.size() == 1) aOutput.push_back(TCSSProperty{aName, std::string(aValue)});
    for (size_t i = 0; i < kParts.size(); ++i) {
      // The first name an animation gives is its name.
      if (std::string_view(kParts[i].first) == aName && layers.back()[i].empty()) layers.back()[i] = aValue;
    }
  };
  // Set once the animations reach kMaxCSSAnimations: the words after are
  // passed over.
  bool full = false;
  auto nextLayer = [&] {
    if (layers.size() >= kMaxCSSAnimations) {
      full = true;
      return;
    }
    layers.emplace_back();
    times = 0;
    hasCount = hasTiming = hasDirection = hasFillMode = hasPlayState = false;
  };
  auto wordRule = [&](std::string_view word) {
    if (IsImportant(word) || StartsWithNoCase(word, "normal")) return;
    TCSSAnimationTimingFunction timing;
    TCSSAnimationDirection direction;
    TCSSAnimationFillMode fillMode;
    TCSSAnimationPlayState playState;
    if (StartsLikeNumber(word)) {
      const size_t unitStart = word.find_first_of("msMS");
      const std::string_view unit = unitStart == std::string_view::npos ? std::string_view() : word.substr(unitStart);
      if (SameTextNoCase(unit, "ms") || SameTextNoCase(unit, "s")) {
        double seconds = 0;
        if (!SVGConvertNumber(word.substr(0, unitStart), seconds))
          throw Exception("Could not read time value: " + std::string(word));
        if (times >= 2) RaiseError("Unexpected time.");
        add(times == 0 ? "animation-duration" : "animation-delay", word);
        ++times;
        return;
      }
      if (hasCount) RaiseError("Unexpected number.");
      if (!IsIterationCount(word)) throw Exception("Could not read iteration count: " + std::string(word));
      hasCount = true;
      add("animation-iteration-count", word);
      return;
    }
    if (!hasCount && SameTextNoCase(word, "infinite")) {
      hasCount = true;
      add("animation-iteration-count", word);
    } else if (!hasTiming &&
               ReadWholeWord(scratch, word, &TSVGStringParser::ReadAnimationTimingFunction, timing)) {
      hasTiming = true;
      add("animation-timing-function", word);
    } else if (!hasDirection && ReadWholeWord(scratch, word, &TSVGStringParser::ReadAnimationDirection, direction)) {
      hasDirection = true;
      add("animation-direction", word);
    } else if (!hasFillMode && ReadWholeWord(scratch, word, &TSVGStringParser::ReadAnimationFillMode, fillMode)) {
      hasFillMode = true;
      add("animation-fill-mode", word);
    } else if (!hasPlayState && ReadWholeWord(scratch, word, &TSVGStringParser::ReadAnimationPlayState, playState)) {
      hasPlayState = true;
      add("animation-play-state", word);
    } else {
      add("animation-name", word);
    }
  };
  ReadShorthandWords([&](std::string_view aWord) {
    if (full) return;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < aWord.size(); ++i) {
      if (aWord[i] == '(') ++depth;
      if (aWord[i] == ')' && depth > 0) --depth;
      if (aWord[i] != ',' || depth > 0) continue;
      if (i > start) wordRule(aWord.substr(start, i - start));
      nextLayer();
      if (full) return;
      start = i + 1;
    }
    if (start < aWord.size()) wordRule(aWord.substr(start));
  });
  if (layers.size() == 1) {
    // A shorthand that names no animation, "animation: none" among them,
    // turns off the animations a less specific rule gave.
    if (layers[0][0].empty()) aOutput.push_back(TCSSProperty{kParts[0].first, kParts[0].second});
    return;
  }
  aOutput.erase(aOutput.begin() + static_cast<std::ptrdiff_t>(firstOutput), aOutput.end());
  for (size_t i = 0; i < kParts.size(); ++i) {
    std::string list;
    for (const TLayer& layer : layers) {
      if (!list.empty()) list += ", ";
      list += layer[i].empty() ? kParts[i].second : layer[i];
    }
    aOutput.push_back(TCSSProperty{kParts[i].first, std::move(list)});
  }
}

}  // namespace vekt
