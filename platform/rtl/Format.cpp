/*
 * Converts numbers to text and back, quotes strings, and fills in a printf-like template. Number
 * text is produced by std::to_chars and read by std::from_chars, so the process locale plays no
 * part, and the results are then reshaped into this library's own forms. Format drives the second
 * half: it scans the template, has ParseSpec read each specifier into a TSpec, ArgText turn the
 * matching argument into text, and AppendPadded bring that to the requested width. The reading
 * functions come in pairs: the Try form reports failure as false, and the other wraps it and
 * throws EConvertError.
 */
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::rtl {

namespace {

// Longest fixed form: 309 integer digits, sign, point and the capped decimals.
constexpr int kMaxDecimals = 64;
// Bounds the width and precision read from a template, so neither can overflow an int while its
// digits are read, nor ask for huge padding.
constexpr int kMaxWidth = 4096;

// NaN is tested first because every ordered comparison with it is false, so it would otherwise
// come out as INF. Format relies on each of these texts containing a capital N.
const char* NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Splits a finite, non-zero value into its significant digits (rounded to
// `precision`, trailing zeros removed) and its decimal exponent, so that
// |value| = d.ddd * 10^exponent.
struct TDecimal {
  // Not terminated; Count says how many characters are valid. GeneralFormat limits the precision
  // to 17, which fits.
  char Digits[24];
  int Count = 0;
  int Exponent = 0;
};

TDecimal Decompose(double magnitude, int precision) {
  char buf[40];
  // In scientific form one digit stands before the point, hence precision - 1 decimals. Rounding
  // happens here, so the exponent already reflects a carry: 9.996 at precision 3 becomes 1.00e+01,
  // giving digits "1" and exponent 1.
  const auto res =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
  TDecimal dec;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') dec.Digits[dec.Count++] = *p;
  }
  while (dec.Count > 1 && dec.Digits[dec.Count - 1] == '0') --dec.Count;
  // p stands on the 'e'. std::from_chars accepts a minus but no plus, so a plus has to be stepped
  // over.
  std::from_chars(p + 1 + (p[1] == '+'), res.ptr, dec.Exponent);
  return dec;
}

// The general format: fixed while the exponent is in -5..precision-1, else
// "d.dddE<exp>" with no "+" and no leading zeros in the exponent.
std::string GeneralFormat(double value, int precision) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  // Decompose expects a non-zero value, so zero is answered before it.
  if (value == 0) return "0";  // also -0
  precision = std::clamp(precision, 1, 17);
  const TDecimal dec = Decompose(std::fabs(value), precision);
  std::string out;
  if (value < 0) out.push_back('-');
  const std::string_view digits(dec.Digits, static_cast<size_t>(dec.Count));
  const int e = dec.Exponent;
  if (e >= -5 && e < precision) {
    if (e < 0) {
      // The point comes before all digits: 0.00012 has digits "12" and exponent -4, so three zeros
      // follow "0.".
      out.append("0.").append(static_cast<size_t>(-e - 1), '0').append(digits);
      return out;
    }
    const size_t intDigits = static_cast<size_t>(e) + 1;
    if (digits.size() <= intDigits) {
      // Trailing zeros were stripped from the digits and are put back here: 1200 has digits "12"
      // and exponent 3, so two zeros are added to fill four integer places.
      out.append(digits).append(intDigits - digits.size(), '0');
    } else {
      out.append(digits.substr(0, intDigits)).push_back('.');
      out.append(digits.substr(intDigits));
    }
    return out;
  }
  out.push_back(digits[0]);
  if (digits.size() > 1) out.append(".").append(digits.substr(1));
  out.push_back('E');
  out.append(std::to_string(e));
  return out;
}

// Expects text without its sign. An empty text also counts as zero.
bool IsAllZero(std::string_view text) {
  return text.find_first_not_of("0.") == std::string_view::npos;
}

std::string FixedFormat(double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // Room for the longest double in fixed form, 309 integer digits, plus sign, point and at most
  // kMaxDecimals decimals. The clamp above must stay in step with this size.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  // A value that rounds to zero prints without a sign.
  if (!text.empty() && text[0] == '-' && IsAllZero(text.substr(1))) text.remove_prefix(1);
  return std::string(text);
}

// Keeps the exponent as std::to_chars writes it, with a sign and at least two digits: 1.5 with two
// decimals gives 1.50e+00, unlike the bare exponent of GeneralFormat.
std::string ScientificFormat(double value, int decimals, bool upper) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  char buf[128];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, decimals);
  std::string out(buf, static_cast<size_t>(res.ptr - buf));
  if (upper) std::replace(out.begin(), out.end(), 'e', 'E');
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the position of the first non-digit at or after pos, or the text's size; pos itself
// comes back when no digit stands there.
size_t SkipDigits(std::string_view text, size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// Decimal magnitude of a syntactically valid number whose conversion fell out
// of range: positive means overflow, otherwise the value underflowed. Only
// its sign matters, so an estimate to within a digit or two is enough.
int64_t Magnitude(std::string_view text) {
  // Reading the first character, and later the one after the 'e', without a bounds check is valid
  // only because IsDecimalNumber has accepted the text.
  size_t pos = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  int64_t magnitude = 0;
  bool significant = false;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    significant = significant || text[pos] != '0';
    if (significant) ++magnitude;  // integer digits from the first non-zero one
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    // With no significant integer digit, zeros after the point lower the estimate: "0.0005" gives
    // -3, while "12.5" stays at 2.
    for (; !significant && pos < text.size() && text[pos] == '0'; ++pos) --magnitude;
    pos = SkipDigits(text, pos);
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    const bool negative = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+') ++pos;
    int64_t exponent = 0;
    for (; pos < text.size(); ++pos) {
      // The cap keeps an exponent of any length from overflowing while staying far beyond the
      // range of a double.
      exponent = std::min<int64_t>(exponent * 10 + (text[pos] - '0'), 1'000'000'000);
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], nothing else.
bool IsDecimalNumber(std::string_view text) {
  size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const size_t intStart = pos;
  pos = SkipDigits(text, pos);
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." alone
  // fails.
  size_t mantissaDigits = pos - intStart;
  if (pos < text.size() && text[pos] == '.') {
    const size_t fracStart = ++pos;
    pos = SkipDigits(text, pos);
    mantissaDigits += pos - fracStart;
  }
  if (mantissaDigits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const size_t expStart = pos;
    pos = SkipDigits(text, pos);
    if (pos == expStart) return false;
  }
  return pos == text.size();
}

// Shared by the 32-bit and 64-bit readers. The magnitude is read as unsigned and the sign applied
// afterwards, which lets the lowest value of T be read without signed overflow. value is written
// only on success.
template <class T>
bool TryStrToIntT(std::string_view text, T& value) {
  using U = std::make_unsigned_t<T>;
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    pos += 1;
  } else if (text.size() - pos > 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  // Sign and prefix are consumed by now, so a digit must come next; a second sign or a lone "$" is
  // refused. Decimal text starting with a letter passes this test but fails in std::from_chars.
  const std::string_view digits = text.substr(pos);
  if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) return false;
  U magnitude = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  // Fails when the magnitude exceeds the unsigned type, as "$1FFFFFFFF" does for 32 bits, and when
  // anything is left over, trailing blanks included.
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return false;
  if (base == 16) {
    // Hexadecimal is a bit pattern: "$FFFFFFFF" is -1 for a 32-bit value.
    value = static_cast<T>(negative ? U(0) - magnitude : magnitude);
    return true;
  }
  // The negative side reaches one further: for 32 bits, 2147483648 is accepted with a minus and
  // refused without one.
  const U limit = static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
  if (magnitude > limit) return false;
  value = negative ? static_cast<T>(U(0) - magnitude) : static_cast<T>(magnitude);
  return true;
}

}  // namespace

const TFormatSettings& USFormatSettings() {
  static const TFormatSettings settings;
  return settings;
}

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3. The text
// therefore need not read back as the same double.
std::string FloatToStr(double value) { return GeneralFormat(value, 15); }

std::string FloatToStrFixed(double value, int decimals) { return FixedFormat(value, decimals); }

bool TryStrToFloat(std::string_view text, double& value) {
  // The syntax check comes first because std::from_chars would also take "inf" and "nan" and would
  // stop quietly at trailing text. It also rules out an empty text, which makes number[0] valid
  // below.
  if (!IsDecimalNumber(text)) return false;
  std::string_view number = text;
  if (number[0] == '+') number.remove_prefix(1);
  double result = 0;
  const auto res = std::from_chars(number.data(), number.data() + number.size(), result);
  if (res.ec == std::errc::result_out_of_range) {
    // std::from_chars reports overflow and underflow with the same error. Overflow such as "1e400"
    // fails, while underflow such as "-1e-400" succeeds as a zero that keeps its sign.
    if (Magnitude(text) > 0) return false;
    value = text[0] == '-' ? -0.0 : 0.0;
    return true;
  }
  if (res.ec != std::errc() || res.ptr != number.data() + number.size()) return false;
  value = result;
  return true;
}

double StrToFloat(std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return value;
}

bool TryStrToInt(std::string_view text, int32_t& value) { return TryStrToIntT(text, value); }

bool TryStrToInt64(std::string_view text, int64_t& value) { return TryStrToIntT(text, value); }

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

int64_t StrToInt64(std::string_view text) {
  int64_t value = 0;
  if (!TryStrToInt64(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

// A quote inside the text is doubled, so It's with a single quote becomes 'It''s'. An empty text
// gives just the two quotes.
std::string QuotedStr(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (const char c : text) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

std::string IntToStr(int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// digits is a minimum, never a cut: 255 with 4 gives 00FF, with 1 it gives FF. Values outside 0 to
// 64 are clamped, so the -1 of an absent precision means no padding.
std::string IntToHex(uint64_t value, int digits) {
  char buf[20];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string hex(buf, res.ptr);
  std::transform(hex.begin(), hex.end(), hex.begin(),
                 [](char c) { return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c; });
  const size_t width = static_cast<size_t>(std::clamp(digits, 0, 64));
  if (hex.size() < width) hex.insert(0, width - hex.size(), '0');
  return hex;
}

namespace {

struct TSpec {
  bool LeftAlign = false;
  bool ZeroPad = false;
  int Width = 0;
  int Precision = -1;  // -1 when absent
  char Type = 0;
};

// Parses the specifier after '%'; returns the position after it, or npos
// when the text is no complete specifier.
size_t ParseSpec(std::string_view fmt, size_t pos, TSpec& spec) {
  // Flags may come in any order and repeat. Leading zeros are taken here, so in "%08d" the 0 is
  // the flag and 8 the width.
  for (; pos < fmt.size(); ++pos) {
    if (fmt[pos] == '-') spec.LeftAlign = true;
    else if (fmt[pos] == '0') spec.ZeroPad = true;
    else break;
  }
  for (; pos < fmt.size() && IsDigit(fmt[pos]); ++pos) {
    spec.Width = std::min(spec.Width * 10 + (fmt[pos] - '0'), kMaxWidth);
  }
  if (pos < fmt.size() && fmt[pos] == '.') {
    // A point without digits means precision 0, which differs from an absent precision.
    spec.Precision = 0;
    for (++pos; pos < fmt.size() && IsDigit(fmt[pos]); ++pos) {
      spec.Precision = std::min(spec.Precision * 10 + (fmt[pos] - '0'), kMaxWidth);
    }
  }
  if (pos >= fmt.size()) return std::string_view::npos;
  spec.Type = fmt[pos];
  return pos + 1;
}

bool IsIntegral(double v) {
  // The bound lies just under 2^63, so the cast to int64_t in ArgText stays defined.
  return std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18;
}

// Pads the digits of a number to the precision as a minimum digit count.
std::string MinDigits(std::string digits, int precision) {
  // The sign is not counted and stays in front: "-5" with precision 3 becomes "-005".
  const bool negative = !digits.empty() && digits[0] == '-';
  const size_t have = digits.size() - (negative ? 1 : 0);
  if (precision > 0 && have < static_cast<size_t>(precision)) {
    digits.insert(negative ? 1 : 0, static_cast<size_t>(precision) - have, '0');
  }
  return digits;
}

std::string HexText(uint64_t bits, const TSpec& spec) {
  std::string hex = IntToHex(bits, spec.Precision);
  if (spec.Type == 'x') {
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return c >= 'A' ? static_cast<char>(c - 'A' + 'a') : c; });
  }
  return hex;
}

std::string FloatText(double v, const TSpec& spec) {
  switch (spec.Type) {
    case 'g': case 'G': return GeneralFormat(v, spec.Precision < 0 ? 15 : std::max(spec.Precision, 1));
    case 'f': case 'F': return FixedFormat(v, spec.Precision < 0 ? 6 : spec.Precision);
    case 'e': case 'E': return ScientificFormat(v, spec.Precision < 0 ? 6 : spec.Precision, spec.Type == 'E');
    default: return GeneralFormat(v, 15);
  }
}

// The text of one argument for one specifier. Arguments of another kind
// than the specifier asks for are written in their natural text form.
std::string ArgText(const TFormatArg& arg, const TSpec& spec) {
  const bool intSpec = spec.Type == 'd' || spec.Type == 'i' || spec.Type == 'u';
  const bool hexSpec = spec.Type == 'x' || spec.Type == 'X';
  if (const auto* s = std::get_if<std::string_view>(&arg)) {
    if (spec.Type != 's' || spec.Precision < 0) return std::string(*s);
    size_t pos = 0;
    // Precision on a string counts code points, not bytes, so the cut does not split a multi-byte
    // character.
    for (int n = 0; n < spec.Precision && pos < s->size(); ++n) Utf8Decode(*s, pos);
    return std::string(s->substr(0, pos));
  }
  if (const auto* d = std::get_if<double>(&arg)) {
    if ((intSpec || hexSpec) && IsIntegral(*d)) {
      // A whole double is handed on as an integer, so 3.0 under "%d" prints 3 and honours
      // precision as a digit count. 2.5 under "%d" falls through to the general format and prints
      // 2.5.
      return ArgText(TFormatArg(static_cast<int64_t>(*d)), spec);
    }
    return FloatText(*d, spec);
  }
  if (const auto* i = std::get_if<int64_t>(&arg)) {
    if (hexSpec) {
      // A negative value that fits 32 bits prints as its 32-bit pattern,
      // which is what an int argument means.
      const bool fits32 = *i >= std::numeric_limits<int32_t>::min();
      // So -1 prints as FFFFFFFF, while -2147483649 no longer fits and prints all sixteen digits,
      // FFFFFFFF7FFFFFFF.
      const uint64_t bits = *i < 0 && fits32 ? static_cast<uint32_t>(*i) : static_cast<uint64_t>(*i);
      return HexText(bits, spec);
    }
    if (spec.Type == 'f' || spec.Type == 'F' || spec.Type == 'e' || spec.Type == 'E') {
      return FloatText(static_cast<double>(*i), spec);
    }
    // Precision acts as a digit count only for d, i and u; with s or g the integer is written
    // plainly.
    return MinDigits(IntToStr(*i), intSpec ? spec.Precision : -1);
  }
  const uint64_t u = std::get<uint64_t>(arg);
  if (hexSpec) return HexText(u, spec);
  if (spec.Type == 'f' || spec.Type == 'F' || spec.Type == 'e' || spec.Type == 'E') {
    return FloatText(static_cast<double>(u), spec);
  }
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, u);
  return MinDigits(std::string(buf, res.ptr), intSpec ? spec.Precision : -1);
}

// Zero padding goes between the sign and the digits, and only for numbers.
void AppendPadded(std::string& out, const std::string& text, const TSpec& spec, bool numeric) {
  // Numeric text is ASCII, so its bytes are its characters; other text is measured by Utf8Length
  // to pad by characters.
  const size_t length = numeric ? text.size() : Utf8Length(text);
  const size_t width = static_cast<size_t>(spec.Width);
  if (length >= width) {
    out.append(text);
    return;
  }
  const size_t pad = width - length;
  // Tested before zero padding, so left alignment wins when both flags are given.
  if (spec.LeftAlign) {
    out.append(text).append(pad, ' ');
    return;
  }
  if (spec.ZeroPad && numeric) {
    // -42 under "%05d" becomes -0042.
    const size_t signLength = (text[0] == '-') ? 1 : 0;
    out.append(text, 0, signLength).append(pad, '0').append(text, signLength);
    return;
  }
  out.append(pad, ' ').append(text);
}

constexpr std::string_view kTypes = "diuxXgGfFeEs";

}  // namespace

// Arguments are taken strictly in order, one for each specifier that is filled in. Surplus
// arguments are ignored.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  auto next = args.begin();
  size_t pos = 0;
  while (pos < format.size()) {
    const size_t percent = format.find('%', pos);
    if (percent == std::string_view::npos) {
      out.append(format.substr(pos));
      break;
    }
    out.append(format.substr(pos, percent - pos));
    // Checked before ParseSpec, so only an adjacent "%%" gives a percent sign; "%5%" is an unknown
    // specifier and is copied unchanged.
    if (percent + 1 < format.size() && format[percent + 1] == '%') {
      out.push_back('%');
      pos = percent + 2;
      continue;
    }
    TSpec spec;
    const size_t end = ParseSpec(format, percent + 1, spec);
    // An incomplete or unknown specifier, or one without an argument left,
    // is written as it stands.
    if (end == std::string_view::npos) {
      // ParseSpec gives up only at the end of the template, so nothing after this point is left to
      // scan: "100%" comes out whole.
      out.append(format.substr(percent));
      break;
    }
    if (kTypes.find(spec.Type) == std::string_view::npos || next == args.end()) {
      // next is not advanced, so an unknown specifier leaves its argument for the following one.
      out.append(format.substr(percent, end - percent));
      pos = end;
      continue;
    }
    const std::string text = ArgText(next->Value, spec);
    // Decides whether zero padding may apply. Under "s" even a number is padded with blanks.
    const bool numeric = spec.Type != 's' && !std::holds_alternative<std::string_view>(next->Value) &&
                         text.find('N') == std::string::npos;  // not NAN or INF
    AppendPadded(out, text, spec, numeric);
    ++next;
    pos = end;
  }
  return out;
}

}  // namespace vekt::platform::rtl
