/*
 * Reads numbers, lengths, points, class names and delimited strings out of a text by moving one
 * byte position, FPos, forward through it. The text is the inherited builder's buffer, possibly
 * borrowed, so a Text() pointer or View() taken by a method holds until the builder is changed.
 * List, point and dimension readers build on ReadNumber, which passes to ScanNumber, and that
 * falls back on SVGConvertNumber for numbers its quick arithmetic cannot round exactly. Failure is
 * told by a false result or through RaiseError, which stores a message and throws when FExceptions
 * is set; a failed read may still have moved FPos.
 */
#include "Common/Core/StringParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <iterator>
#include <system_error>

#include "Common/Core/Dimensions.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/StringUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

bool SameText(std::string_view a, std::string_view b, bool caseSensitive) {
  return caseSensitive ? a == b : SameTextNoCase(a, b);
}

// First code points of the runs of ten decimal digits (Unicode category Nd)
// outside ASCII.
constexpr char32_t kDigitRunStarts[] = {
    0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,
    0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,
    0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,
    0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0,
    0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950,
    0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2,
    0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0};

// The table must stay in ascending order for the binary search. upper_bound finds the first run
// starting after c, so the run before it is the one that can hold c: 0x0665 lands in the run at
// 0x0660 with offset 5 and is a digit, while 0x066A has offset 10 and is not.
bool IsUnicodeDigit(char32_t c) {
  if (c >= '0' && c <= '9') return true;
  if (c < 0x0660) return false;
  const auto* it = std::upper_bound(std::begin(kDigitRunStarts), std::end(kDigitRunStarts), c);
  if (it == std::begin(kDigitRunStarts)) return false;
  return c - *(it - 1) < 10;
}

// Saturating decimal exponent of a number text's exponent part.
int64_t ExponentValue(std::string_view digits, bool negative) {
  int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // Stopping here bounds the value at 1000000009 however many digits follow, so neither this
    // loop nor the later sum with the magnitude can overflow.
    if (value > 100000000) break;
  }
  return negative ? -value : value;
}

}  // namespace

// The whole text must be one number: "5.", ".5" and "+1e3" convert, while "", ".", "1e" and "1 "
// fail. aValue is written on success and left as it was on failure.
bool SVGConvertNumber(std::string_view aText, double& aValue) {
  size_t i = 0;
  const size_t n = aText.size();
  bool negative = false;
  if (i < n && (aText[i] == '+' || aText[i] == '-')) negative = aText[i++] == '-';
  const size_t mantissaStart = i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < n && TSVGStringParser::IsDigit(aText[i])) ++i, ++intDigits;
  const size_t intEnd = i;
  if (i < n && aText[i] == '.') {
    ++i;
    while (i < n && TSVGStringParser::IsDigit(aText[i])) ++i, ++fracDigits;
  }
  // A sign or a point without a digit on either side is no number.
  if (intDigits + fracDigits == 0) return false;
  const size_t mantissaEnd = i;
  int64_t exponent = 0;
  if (i < n && (aText[i] == 'e' || aText[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (aText[i] == '+' || aText[i] == '-')) expNegative = aText[i++] == '-';
    const size_t expStart = i;
    while (i < n && TSVGStringParser::IsDigit(aText[i])) ++i;
    if (i == expStart) return false;
    exponent = ExponentValue(aText.substr(expStart, i - expStart), expNegative);
  }
  if (i != n) return false;

  // from_chars accepts a minus but no leading plus, so conversion starts after the sign and the
  // sign is applied to the result. This also turns "-0" into negative zero.
  const char* first = aText.data() + mantissaStart;
  double value = 0;
  const auto result = std::from_chars(first, aText.data() + n, value, std::chars_format::general);
  if (result.ec == std::errc()) {
    aValue = negative ? -value : value;
    return true;
  }
  // from_chars reports overflow and underflow with the same code and leaves the value unmodified,
  // so the two are separated below from the text itself.
  if (result.ec != std::errc::result_out_of_range) return false;
  // Out of range: tell overflow from underflow by the decimal magnitude of
  // the first significant digit.
  int64_t magnitude = 0;
  size_t k = mantissaStart;
  while (k < intEnd && aText[k] == '0') ++k;
  if (k < intEnd) {
    // Counts the integer digits from the first nonzero one: "0123e400" gives 3, and 3 + 400 is
    // above zero, an overflow.
    magnitude = static_cast<int64_t>(intEnd - k);
  } else {
    // With no nonzero integer digit, the zeros right after the point are counted instead:
    // "0.001e-400" gives -2, and the sum -402 marks an underflow.
    size_t f = intEnd + 1;
    while (f < mantissaEnd && aText[f] == '0') ++f;
    magnitude = -static_cast<int64_t>(f - intEnd - 1);
  }
  // Overflow is a failure, but a number too small for a double is accepted as zero with its sign.
  if (magnitude + exponent > 0) return false;
  aValue = negative ? -0.0 : 0.0;
  return true;
}

TSVGStringParser::TSVGStringParser(std::string_view aValue, bool aCaseSensitive, bool aExceptions)
    : TBaseStringBuilder(aValue) {
  Init(aCaseSensitive, aExceptions);
}

TSVGStringParser::TSVGStringParser(int32_t aCapacity, bool aCaseSensitive, bool aExceptions)
    : TBaseStringBuilder(aCapacity) {
  Init(aCaseSensitive, aExceptions);
}

TSVGStringParser::TSVGStringParser(bool aCaseSensitive, bool aExceptions) : TBaseStringBuilder() {
  Init(aCaseSensitive, aExceptions);
}

TSVGStringParser::~TSVGStringParser() = default;

// The text set by the base constructor is left alone; position, options, error message and scratch
// builders are what start afresh.
void TSVGStringParser::Init(bool aCaseSensitive, bool aExceptions) {
  FPos = 0;
  FCaseSensitive = aCaseSensitive;
  FExceptions = aExceptions;
  FExceptionMsg.clear();
  FNumBuffer.reset();
  FCompValue.reset();
  FTempValue.reset();
}

// The base class knows nothing of the position, so it is rewound here to keep it from pointing
// past the emptied text. The case and exception options stay as they are.
void TSVGStringParser::Clear() {
  TBaseStringBuilder::Clear();
  FPos = 0;
}

// The builder is created on first use and then handed out again with its old content, so a user
// sets its length to 0 before filling it.
TBaseStringBuilder& TSVGStringParser::Scratch(std::unique_ptr<TBaseStringBuilder>& aBuilder) {
  if (!aBuilder) aBuilder = std::make_unique<TBaseStringBuilder>();
  return *aBuilder;
}

TBaseStringBuilder& TSVGStringParser::TempValue() { return Scratch(FTempValue); }

// Moves by one code point inside the text. Outside it the position still moves by one, which lets
// DecPos undo the step.
void TSVGStringParser::IncPos() {
  if (FPos < 0 || FPos >= FLength) {
    ++FPos;
    return;
  }
  const size_t len = platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(Text()[FPos]));
  // A multi-byte character cut off by the end of the text would otherwise carry the position past
  // the end.
  FPos = std::min(FPos + static_cast<int32_t>(len), FLength);
}

// Bytes of the form 10xxxxxx continue a UTF-8 character, so after one step back they are passed
// over until its first byte. In "a" followed by a two-byte character, position 3 goes to 1.
void TSVGStringParser::DecPos() {
  if (FPos <= 0 || FPos > FLength) {
    --FPos;
    return;
  }
  --FPos;
  while (FPos > 0 && (static_cast<uint8_t>(Text()[FPos]) & 0xC0) == 0x80) --FPos;
}

char32_t TSVGStringParser::PeekChar() const {
  GetChars(FPos);
  const char c = Text()[FPos];
  if (static_cast<uint8_t>(c) < 0x80) return static_cast<char32_t>(c);
  // Decoding works on a local position, so peeking leaves FPos where it is; ReadChar makes the
  // move itself.
  size_t pos = static_cast<size_t>(FPos);
  return platform::rtl::Utf8Decode(View(), pos);
}

char32_t TSVGStringParser::ReadChar() {
  const char32_t c = PeekChar();
  IncPos();
  return c;
}

// Position and length are in bytes. A length beyond the end is cut: position 3 with length 10 in a
// text of 5 bytes gives the last 2.
std::string TSVGStringParser::SubString(int32_t aPos, int32_t aLength) const {
  if (aPos < 0 || aLength <= 0 || aPos >= FLength) return std::string();
  return std::string(View().substr(static_cast<size_t>(aPos), static_cast<size_t>(aLength)));
}

std::string TSVGStringParser::RemainderToString() const {
  if (FPos < 0) return ToString();
  if (FPos >= FLength) return std::string();
  return std::string(View().substr(static_cast<size_t>(FPos)));
}

std::string TSVGStringParser::ReadRemaining() {
  std::string result = RemainderToString();
  // A position already past the end is kept rather than pulled back to it.
  FPos = std::max(FPos, FLength);
  return result;
}

void TSVGStringParser::TrimLeft() {
  int32_t n = 0;
  while (n < FLength && IsWhiteSpace(Text()[n])) ++n;
  // Counting first and removing once moves the rest of the text a single time.
  if (n > 0) Remove(0, n);
}

void TSVGStringParser::TrimRight() {
  int32_t end = FLength;
  while (end > 1 && IsWhiteSpace(Text()[end - 1])) --end;
  if (end < FLength) Remove(end, FLength - end);
}

// Changes the whole text, also the part already read, and leaves the position at the end so that
// nothing remains unread.
void TSVGStringParser::ConvertToFilePath() {
  Replace(U'/', U'\\');
  FPos = FLength;
}

void TSVGStringParser::ConvertToUrlPath() {
  Replace(U'\\', U'/');
  FPos = FLength;
}

// The four code points open a left-to-right or right-to-left embedding or override. The position
// is tested first because PeekChar needs a character to look at.
bool TSVGStringParser::IsBidiControlChar() const {
  if (FPos < 0 || AtEnd()) return false;
  const char32_t c = PeekChar();
  return c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E;
}

// This test moves the position: whitespace and commas are consumed even when the answer is false.
// The list readers rely on it to step over separators before each item.
bool TSVGStringParser::NextCharIsNumber() {
  SkipWhiteSpaceAndComma();
  if (FPos < 0 || AtEnd()) return false;
  const char c = Text()[FPos];
  if (IsDigit(c) || c == '+' || c == '-' || c == '.') return true;
  if (static_cast<uint8_t>(c) < 0x80) return false;
  return IsUnicodeDigit(PeekChar());
}

bool TSVGStringParser::ReadValue(std::string_view aValue) { return ReadValue(aValue, FCaseSensitive); }

// Compares at the position and moves past the value on a match; on a mismatch the position stays,
// so several values can be tried in turn as ReadDimType does. An empty value matches anywhere.
bool TSVGStringParser::ReadValue(std::string_view aValue, bool aCaseSensitive) {
  if (aValue.empty()) return true;
  // The sum is formed in 64 bits because a large position plus the length could overflow 32 bits.
  // The test also keeps substr from starting past the end.
  if (FPos < 0 || static_cast<int64_t>(FPos) + static_cast<int64_t>(aValue.size()) > FLength) return false;
  if (!SameText(View().substr(static_cast<size_t>(FPos), aValue.size()), aValue, aCaseSensitive)) return false;
  FPos += static_cast<int32_t>(aValue.size());
  return true;
}

bool TSVGStringParser::ReadValue(const TBaseStringBuilder& aValue, bool aCaseSensitive) {
  return ReadValue(aValue.View(), aCaseSensitive);
}

bool TSVGStringParser::EndsWith(std::string_view aValue) { return EndsWith(aValue, FCaseSensitive); }

bool TSVGStringParser::EndsWith(std::string_view aValue, bool aCaseSensitive) {
  // Without this test the unsigned subtraction below would wrap for a value longer than the text.
  if (aValue.size() > static_cast<size_t>(FLength)) return false;
  return SameText(View().substr(static_cast<size_t>(FLength) - aValue.size()), aValue, aCaseSensitive);
}

void TSVGStringParser::SkipWhiteSpace() {
  if (FPos < 0) return;
  const char* data = Text();
  while (FPos < FLength && IsWhiteSpace(data[FPos])) ++FPos;
}

void TSVGStringParser::SkipWhiteSpaceAndComma() {
  if (FPos < 0) return;
  const char* data = Text();
  while (FPos < FLength && IsWhiteSpaceOrComma(data[FPos])) ++FPos;
}

namespace {

// Whether the character starting at text[pos] is one of the delimiters.
// An ASCII byte is compared directly; bytes of a multi-byte delimiter are
// never ASCII, so they cannot match one by accident.
bool IsDelimiterAt(std::string_view text, size_t pos, std::string_view delimiters, bool asciiOnly,
                   size_t& charLength) {
  const uint8_t lead = static_cast<uint8_t>(text[pos]);
  if (lead < 0x80) {
    charLength = 1;
    return delimiters.find(static_cast<char>(lead)) != std::string_view::npos;
  }
  // The length is set even when nothing matches, because SkipDelimited advances by it. It is cut
  // to the bytes that remain when the last character is incomplete.
  charLength = std::min(platform::rtl::Utf8SequenceLength(lead), text.size() - pos);
  if (asciiOnly) return false;
  const std::string_view encoded = text.substr(pos, charLength);
  size_t i = 0;
  // The delimiters are walked a whole character at a time, so a comparison cannot begin in the
  // middle of one.
  while (i < delimiters.size()) {
    const size_t len = platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(delimiters[i]));
    if (delimiters.substr(i, len) == encoded) return true;
    i += len;
  }
  return false;
}

bool IsAsciiText(std::string_view text) {
  for (char c : text)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// Stops on the delimiter without consuming it, or at the end when there is none. The caller
// decides whether to read past it.
void TSVGStringParser::SkipDelimited(std::string_view aDelimiters) {
  if (FPos < 0) return;
  // Determined once per call, so that multi-byte characters in the text are skipped without
  // searching a list that cannot contain them.
  const bool asciiOnly = IsAsciiText(aDelimiters);
  const std::string_view text = View();
  size_t charLength = 1;
  while (FPos < FLength && !IsDelimiterAt(text, static_cast<size_t>(FPos), aDelimiters, asciiOnly, charLength))
    FPos += static_cast<int32_t>(charLength);
}

// Appends to aOutput without clearing it. The result counts code points, not bytes: a two-byte
// character counts as 1 although the position moves by 2.
int32_t TSVGStringParser::ReadDelimited(TBaseStringBuilder& aOutput, std::string_view aDelimiters) {
  if (FPos < 0 || FPos >= FLength) return 0;
  const int32_t start = FPos;
  SkipDelimited(aDelimiters);
  const std::string_view read = View().substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start));
  aOutput.Append(read);
  return static_cast<int32_t>(platform::rtl::Utf8Length(read));
}

std::string TSVGStringParser::ReadDelimited(std::string_view aDelimiters) {
  TBaseStringBuilder& temp = TempValue();
  temp.SetLength(0);
  ReadDelimited(temp, aDelimiters);
  return temp.ToString();
}

// For id = "a" the name is id, the value is a, and the position is left on the closing quote.
// Without a closing quote the value runs to the end of the text. When false is returned, aName has
// already been replaced but aValue has not.
bool TSVGStringParser::ReadAttribute(std::string& aName, std::string& aValue) {
  ResetError();
  aName = ReadDelimited(std::string_view(" \r\n\t=", 5));
  SkipWhiteSpace();
  if (AtEnd() || Peek() != '=') return false;
  ++FPos;
  SkipWhiteSpace();
  if (AtEnd()) return false;
  const char quote = Peek();
  if (quote != '"' && quote != '\'') return false;
  ++FPos;
  // The opening quote is the sole delimiter, so the other kind of quote may appear inside the
  // value.
  aValue = ReadDelimited(std::string_view(&quote, 1));
  return true;
}

// Adds words to aOutput, keeping what it already holds, up to a double quote or the end of the
// text. The quote is consumed, so reading can go on behind the attribute value.
void TSVGStringParser::ReadClassNames(platform::rtl::TStringList& aOutput) {
  ResetError();
  if (FPos < 0) FPos = 0;
  const std::string_view text = View();
  int32_t wordStart = FPos;
  auto addWord = [&](int32_t end) {
    // Leading or trailing whitespace yields an empty word, which is dropped here.
    if (end > wordStart)
      aOutput.Add(std::string(text.substr(static_cast<size_t>(wordStart), static_cast<size_t>(end - wordStart))));
  };
  while (FPos < FLength) {
    const char c = text[static_cast<size_t>(FPos)];
    if (c == '"') {
      addWord(FPos);
      ++FPos;
      return;
    }
    if (IsWhiteSpace(c)) {
      addWord(FPos);
      SkipWhiteSpace();
      wordStart = FPos;
      continue;
    }
    ++FPos;
  }
  addWord(FPos);
}

// Searches from the start of the text whatever the position was, and compares whole words: btn
// does not match btn-red. The position ends right behind the word that decided the answer.
bool TSVGStringParser::EvalClassName(std::string_view aClassName) {
  ResetError();
  FPos = 0;
  const std::string_view text = View();
  int32_t wordStart = 0;
  auto matches = [&](int32_t end) {
    return SameText(text.substr(static_cast<size_t>(wordStart), static_cast<size_t>(end - wordStart)), aClassName,
                    FCaseSensitive);
  };
  while (FPos < FLength) {
    const char c = text[static_cast<size_t>(FPos)];
    if (c == '"') return matches(FPos);
    if (IsWhiteSpace(c)) {
      if (matches(FPos)) return true;
      SkipWhiteSpace();
      wordStart = FPos;
      continue;
    }
    ++FPos;
  }
  return matches(FPos);
}

std::unique_ptr<platform::rtl::TStringList> TSVGStringParser::ReadSpaceSeparatedStrings() {
  ResetError();
  auto result = std::make_unique<platform::rtl::TStringList>();
  while (!AtEnd()) {
    SkipWhiteSpace();
    std::string word = ReadDelimited(std::string_view(" \t\r\n", 4));
    // After trailing whitespace the text is used up and the word is empty, which ends the list.
    if (word.empty()) break;
    result->Add(std::move(word));
  }
  return result;
}

// A delimiter of 0 means there is none, and the rest of the text becomes one item. Whitespace
// before an item is skipped but whitespace at its end is kept: "a , b" split at the comma gives "a
// " and "b".
bool TSVGStringParser::ReadSeparatedStrings(platform::rtl::TStringList& aOutput, char32_t aDelimiter) {
  aOutput.Clear();
  std::string delimiter;
  if (aDelimiter != 0) platform::rtl::Utf8Append(delimiter, aDelimiter);
  while (!AtEnd()) {
    SkipWhiteSpace();
    std::string item = aDelimiter == 0 ? ReadRemaining() : ReadDelimited(delimiter);
    if (item.empty()) break;
    aOutput.Add(std::move(item));
    SkipWhiteSpace();
    if (aDelimiter == 0 || !ReadValue(delimiter, true)) break;
  }
  return true;
}

// Whitespace ends a number whatever the delimiter. With a comma as delimiter "1 2" gives 1 and
// stops before the 2; with 0 it gives both. On a malformed number the items read before it remain
// in aOutput.
bool TSVGStringParser::ReadSeparatedNumbers(std::vector<double>& aOutput, char32_t aDelimiter) {
  aOutput.clear();
  std::string delimiters(" \t\r\n", 4);
  std::string delimiter;
  if (aDelimiter != 0) {
    platform::rtl::Utf8Append(delimiter, aDelimiter);
    delimiters += delimiter;
  }
  while (!AtEnd()) {
    SkipWhiteSpace();
    const int32_t start = FPos;
    SkipDelimited(delimiters);
    if (FPos == start) break;
    double value = 0;
    if (!SVGConvertNumber(View().substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start)), value))
      return false;
    aOutput.push_back(value);
    SkipWhiteSpace();
    if (aDelimiter != 0 && !ReadValue(delimiter, true)) break;
  }
  return true;
}

int32_t TSVGStringParser::ReadSign(TBaseStringBuilder& aOutput) {
  const char c = Peek();
  if ((c != '+' && c != '-') || AtEnd() || FPos < 0) return 0;
  aOutput.AppendByte(c);
  ++FPos;
  return 1;
}

int32_t TSVGStringParser::ReadDigitSequence(TBaseStringBuilder& aOutput) {
  if (FPos < 0 || FPos >= FLength) return 0;
  const int32_t start = FPos;
  const char* data = Text();
  while (FPos < FLength && IsDigit(data[FPos])) ++FPos;
  aOutput.Append(View().substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start)));
  return FPos - start;
}

int32_t TSVGStringParser::ReadExponentInternal(TBaseStringBuilder& aOutput) {
  const int32_t sign = ReadSign(aOutput);
  const int32_t digits = ReadDigitSequence(aOutput);
  // With exceptions off this returns, and the caller gets a count that covers at most the sign.
  if (digits == 0) RaiseError("Exponent digits expected.");
  return sign + digits;
}

// Copies the number's characters to aOutput and returns how many were appended. Separators
// swallowed after the exponent letter are not counted: "1e ,5" appends "1e5" and returns 3.
int32_t TSVGStringParser::ReadNumberInternal(TBaseStringBuilder& aOutput) {
  int32_t count = ReadSign(aOutput);
  count += ReadDigitSequence(aOutput);
  if (!AtEnd() && Peek() == '.') {
    aOutput.AppendByte('.');
    ++FPos;
    ++count;
    count += ReadDigitSequence(aOutput);
  }
  if (AtEnd()) return count;
  const char letter = Peek();
  if (letter != 'e' && letter != 'E') return count;
  ++FPos;
  // Comma-whitespace between the letter and the exponent is swallowed; when
  // no exponent follows, "em"/"ex" units after the number stay unread.
  if (NextCharIsNumber()) {
    aOutput.AppendByte(letter);
    ++count;
    count += ReadExponentInternal(aOutput);
  } else {
    --FPos;
  }
  return count;
}

// FPos must not be negative. aScanned tells whether number text was found, apart from whether it
// converted: for "1e999" it is true with a false result, for "x" both are false. aOutput changes
// on success only.
bool TSVGStringParser::ScanNumber(double& aOutput, bool* aScanned) {
  // The number is scanned in place. Its digits are gathered as it goes, so
  // that the common short number converts without a second pass: a
  // mantissa of at most 2^53 times or divided by an exact power of ten up to
  // 10^22 is exactly rounded by one floating-point operation. Longer numbers
  // go through the general conversion. The scratch buffer is needed only
  // when comma-whitespace between the exponent letter and its digits makes
  // the characters non-contiguous.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Up to 2^53 every integer is exactly representable as a double, so the conversion of the
  // mantissa loses nothing.
  constexpr uint64_t kMaxExactMantissa = uint64_t{1} << 53;
  constexpr int kMaxGathered = 19;  // digits that always fit in 64 bits

  const int32_t start = FPos;
  const char* data = Text();
  int32_t p = FPos;
  bool negative = false;
  if (p < FLength && (data[p] == '+' || data[p] == '-')) negative = data[p++] == '-';
  uint64_t mantissa = 0;
  int gathered = 0;
  int mantissaDigits = 0;
  // The power of ten that scales the mantissa. "12.50" gathers 1250 with exponent -2, and 1250 /
  // 100 is 12.5.
  int64_t exponent10 = 0;
  bool exact = true;
  auto gather = [&](char c, bool fraction) {
    ++mantissaDigits;
    // Leading zeros use up none of the 19 places, but those after the point still scale the
    // number: "0.05" gives mantissa 5 with exponent -2.
    if (mantissa == 0 && c == '0') {
      if (fraction) --exponent10;
      return;
    }
    // From here on mantissa and exponent no longer describe the number. Clearing exact sends its
    // text through the general conversion instead.
    if (gathered == kMaxGathered) {
      exact = false;
      return;
    }
    mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
    ++gathered;
    if (fraction) --exponent10;
  };
  while (p < FLength && IsDigit(data[p])) gather(data[p++], false);
  if (p < FLength && data[p] == '.') {
    ++p;
    while (p < FLength && IsDigit(data[p])) gather(data[p++], true);
  }
  FPos = p;
  int32_t numberEnd = p;
  bool valid = mantissaDigits > 0;
  if (p < FLength && (data[p] == 'e' || data[p] == 'E')) {
    const char next = PeekAt(p + 1);
    if (IsDigit(next) || next == '+' || next == '-') {
      FPos = p + 1;
      bool expNegative = false;
      if (next == '+' || next == '-') expNegative = data[FPos++] == '-';
      const int32_t digitsStart = FPos;
      int64_t exponent = 0;
      while (FPos < FLength && IsDigit(data[FPos])) {
        // Digits beyond the cap are consumed but not added, so the exponent stays below 10^9 and
        // cannot overflow.
        if (exponent < 100000000) exponent = exponent * 10 + (data[FPos] - '0');
        ++FPos;
      }
      if (FPos == digitsStart) {
        RaiseError("Exponent digits expected.");
        // Needed when exceptions are off and RaiseError returns: "1e+" must still fail.
        valid = false;
      }
      exponent10 += expNegative ? -exponent : exponent;
      numberEnd = FPos;
    } else {
      FPos = p + 1;
      if (NextCharIsNumber()) {
        // The text up to and including the letter is copied, then the exponent's sign and digits
        // are appended behind it: "2e ,3" becomes "2e3" and converts to 2000.
        TBaseStringBuilder& buffer = Scratch(FNumBuffer);
        buffer.SetLength(0);
        buffer.Append(View().substr(static_cast<size_t>(start), static_cast<size_t>(p + 1 - start)));
        ReadExponentInternal(buffer);
        if (aScanned) *aScanned = true;
        return SVGConvertNumber(buffer.View(), aOutput);
      }
      --FPos;
    }
  }
  if (aScanned) *aScanned = numberEnd > start;
  if (!valid) return false;
  // Zero stays zero under any exponent, so "0e999" ends here and is not taken for an overflow.
  if (exact && mantissa == 0) {
    aOutput = negative ? -0.0 : 0.0;
    return true;
  }
  // "1.25e3" has mantissa 125 and exponent -2 + 3 = 1, which gives 1250 by one multiplication.
  if (exact && mantissa <= kMaxExactMantissa && exponent10 >= -22 && exponent10 <= 22) {
    double value = static_cast<double>(mantissa);
    // Divides instead of multiplying by a negative power, because values such as 0.01 have no
    // exact double and would add a second rounding.
    if (exponent10 < 0) value /= kPow10[-exponent10];
    else value *= kPow10[exponent10];
    aOutput = negative ? -value : value;
    return true;
  }
  return SVGConvertNumber(View().substr(static_cast<size_t>(start), static_cast<size_t>(numberEnd - start)),
                          aOutput);
}

// Skips whitespace but no comma, unlike ReadFloat and ReadInteger; callers that allow a comma,
// such as ReadPoint, skip it themselves.
bool TSVGStringParser::ReadNumber(double& aOutput) {
  ResetError();
  SkipWhiteSpace();
  if (FPos < 0) return false;
  return ScanNumber(aOutput, nullptr);
}

// Does not reset the error state, so in a run of calls a later good number does not erase the
// message of an earlier bad one.
double TSVGStringParser::ReadFloat(double aDefValue) {
  SkipWhiteSpaceAndComma();
  bool scanned = false;
  double value = 0;
  const bool converted = FPos >= 0 && ScanNumber(value, &scanned);
  // A number too large for a double ("1e999") is an error like a missing
  // one, so that a list or path stops there instead of going on with the
  // default in its place.
  if (!scanned) RaiseError("Number expected.");
  else if (!converted) RaiseError("Number out of range.");
  return converted ? value : aDefValue;
}

// Reads digits up to the first other character: "12.5" gives 12 and leaves the position on the
// point.
bool TSVGStringParser::ReadInteger(int32_t& aOutput) {
  ResetError();
  SkipWhiteSpaceAndComma();
  if (FPos < 0) return false;
  const char* data = Text();
  bool negative = false;
  if (FPos < FLength && (data[FPos] == '+' || data[FPos] == '-')) negative = data[FPos++] == '-';
  const int32_t digitsStart = FPos;
  while (FPos < FLength && IsDigit(data[FPos])) ++FPos;
  if (FPos == digitsStart) return false;
  // Parse the magnitude with its sign so that -2147483648 fits.
  const char* first = data + (negative ? digitsStart - 1 : digitsStart);
  int32_t value = 0;
  const auto result = std::from_chars(first, data + FPos, value);
  // A value outside the 32-bit range, such as 3000000000, fails here with its digits already
  // consumed.
  if (result.ec != std::errc() || result.ptr != data + FPos) return false;
  aOutput = value;
  return true;
}

// A missing or unknown unit is no failure: the type stays dimDefault and the result is true.
// Whitespace before the unit is allowed, as in "10 px".
bool TSVGStringParser::ReadDimType(TSVGDimensionType& aOutput) {
  struct Unit {
    std::string_view Text;
    TSVGDimensionType Type;
  };
  static constexpr Unit kUnits[] = {
      {"px", dimPx},     {"pt", dimPt},       {"pc", dimPc},     {"mm", dimMm},
      {"cm", dimCm},     {"in", dimIn},       {"%", dimPerc},    {"em", dimEm},
      {"ex", dimEx},     {"deg", dimDeg},     {"grad", dimGrad}, {"rad", dimRad},
      {"turn", dimTurn}, {"vh", dimVh},       {"vw", dimVw}};
  SkipWhiteSpace();
  aOutput = dimDefault;
  if (AtEnd()) return true;
  // The first unit found at the position wins, whatever follows it. No entry begins with another
  // now; a longer unit added later must stand before any unit it begins with.
  for (const Unit& unit : kUnits) {
    if (ReadValue(unit.Text)) {
      aOutput = unit.Type;
      break;
    }
  }
  return true;
}

bool TSVGStringParser::ReadDimension(TSVGDimension& aOutput) {
  double value = 0;
  if (!ReadNumber(value)) return false;
  TSVGDimensionType type = dimDefault;
  // In "2em" the number scan steps back onto the e when no exponent follows, which leaves "em" to
  // be read here as the unit.
  ReadDimType(type);
  aOutput = TSVGDimension::Init(value, type);
  return true;
}

// The separator is optional, since a sign also starts a new number: "1-2" gives x = 1 and y = -2.
// aOutput is set once both numbers are read.
bool TSVGStringParser::ReadPoint(TSVGPoint& aOutput) {
  double x = 0, y = 0;
  if (!ReadNumber(x)) return false;
  SkipWhiteSpaceAndComma();
  if (!ReadNumber(y)) return false;
  aOutput = TSVGPoint::Create(x, y);
  return true;
}

size_t TSVGStringParser::ItemsAhead() const {
  // Runs of characters between whitespace and commas, up to a character
  // that no number or unit holds (the ")" after transform arguments): as
  // many as a list of numbers or lengths holds items, so it is read without
  // regrowth.
  const char* data = Text();
  size_t items = 0;
  bool inItem = false;
  for (int32_t i = std::max(FPos, 0); i < FLength; ++i) {
    const char c = data[i];
    const bool separator = IsWhiteSpaceOrComma(c);
    const bool inNumber = static_cast<uint8_t>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) ||
                          c == '.' || c == '+' || c == '-' || c == '%';
    if (!separator && !inNumber) break;
    // An item is counted at its first character: "10, 20)" counts at the 1 and the 2, then stops
    // at the parenthesis with 2.
    if (!separator && !inItem) ++items;
    inItem = !separator;
  }
  return items;
}

bool TSVGStringParser::ReadNumberArray(std::vector<double>& aOutput) {
  ResetError();
  SkipWhiteSpace();
  // Items are collected apart from aOutput, which therefore keeps its old content when a number
  // fails.
  std::vector<double> items;
  items.reserve(ItemsAhead());
  // A character that cannot start a number ends the list successfully and stays unread for the
  // caller. A list with no items also succeeds and empties aOutput.
  while (!AtEnd() && NextCharIsNumber()) {
    double value = 0;
    if (!ReadNumber(value)) return false;
    items.push_back(value);
    SkipWhiteSpaceAndComma();
  }
  aOutput = std::move(items);
  return true;
}

// Follows the same rules as ReadNumberArray, with an optional unit after each number: "10px, 5%"
// gives two items.
bool TSVGStringParser::ReadDimArray(std::vector<TSVGDimension>& aOutput) {
  ResetError();
  SkipWhiteSpace();
  std::vector<TSVGDimension> items;
  items.reserve(ItemsAhead());
  while (!AtEnd() && NextCharIsNumber()) {
    TSVGDimension value;
    if (!ReadDimension(value)) return false;
    items.push_back(value);
    SkipWhiteSpaceAndComma();
  }
  aOutput = std::move(items);
  return true;
}

// Turns a byte position into a count of code points for error messages. After a two-byte character
// and "1", byte 3 becomes 2. Any distance past the end is added unchanged, and a position of zero
// or less is returned as it is.
int32_t TSVGStringParser::CharIndex(int32_t aBytePos) const {
  if (aBytePos <= 0) return aBytePos;
  const int32_t inText = std::min(aBytePos, FLength);
  return static_cast<int32_t>(platform::rtl::Utf8Length(View().substr(0, static_cast<size_t>(inText)))) +
         (aBytePos - inText);
}

void TSVGStringParser::RaiseError(const std::string& aErrorText) {
  // The context runs from the first character up to and including the
  // character at the position (the whole text at or past the end).
  size_t contextEnd = static_cast<size_t>(FLength);
  if (FPos < 0) {
    contextEnd = 0;
  } else if (FPos < FLength) {
    const size_t len = platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(Text()[FPos]));
    contextEnd = std::min(static_cast<size_t>(FPos) + len, static_cast<size_t>(FLength));
  }
  // The message is stored before the throw, so it is there with exceptions on or off. With them
  // off this method returns, and the caller must handle the failure itself.
  FExceptionMsg = platform::rtl::Format("Error parsing string, %s at %d (%s)",
                                        {aErrorText, CharIndex(FPos), View().substr(0, contextEnd)});
  if (FExceptions) throw ESvgParserException(FExceptionMsg);
}

void TSVGStringParser::RaiseExpected(const std::string& aExpected) {
  RaiseError(platform::rtl::Format("\"%s\" expected.", {aExpected}));
}

}  // namespace vekt
