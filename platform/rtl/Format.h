#pragma once
// Locale-independent number text and printf-style message formatting.
// Every number the library writes or reads as text goes through these, with
// "." as the decimal separator, whatever the process locale.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace vekt::platform::rtl {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};

// The fixed "." settings every number in the library is written and read with.
const TFormatSettings& USFormatSettings();

// General float format, 15 significant digits, shortest form:
// 0.1 -> "0.1", 100 -> "100", 1e20 -> "1E20", 1.5e-7 -> "1.5E-7".
// Fixed notation is used while the decimal exponent is in -5..14.
std::string FloatToStr(double value);
// Fixed format with the given number of decimals ("%.*f").
std::string FloatToStrFixed(double value, int decimals);

// Reads a whole string as a decimal float ("1", "-2.5", ".5", "1e3", "1E-3";
// surrounding blanks are not allowed). Locale-independent.
bool TryStrToFloat(std::string_view text, double& value);
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::string_view text);

// Decimal, or hexadecimal with a leading "$" or "0x"; optional sign.
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
// Raise EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);

std::string IntToStr(int64_t value);
// The text between two quote characters, each quote inside it doubled:
// it's -> 'it''s'.
std::string QuotedStr(std::string_view text, char quote = '\'');
// Upper-case hexadecimal, at least digits wide.
std::string IntToHex(uint64_t value, int digits);

// A printf-style formatter for the library's messages. Supports %s, %d, %u,
// %x, %X, %g (FloatToStr), %f/%.Nf/%W.Nf (fixed), %e and %%. Arguments are
// taken in order; a missing or mismatched argument is written as text and
// never causes undefined behaviour.
using TFormatArg = std::variant<int64_t, uint64_t, double, std::string_view>;
struct FormatArg {
  TFormatArg Value;
  FormatArg(int v) : Value(static_cast<int64_t>(v)) {}
  FormatArg(long v) : Value(static_cast<int64_t>(v)) {}
  FormatArg(long long v) : Value(static_cast<int64_t>(v)) {}
  FormatArg(unsigned v) : Value(static_cast<uint64_t>(v)) {}
  FormatArg(unsigned long v) : Value(static_cast<uint64_t>(v)) {}
  FormatArg(unsigned long long v) : Value(static_cast<uint64_t>(v)) {}
  FormatArg(double v) : Value(v) {}
  FormatArg(float v) : Value(static_cast<double>(v)) {}
  FormatArg(const char* v) : Value(std::string_view(v ? v : "")) {}
  FormatArg(std::string_view v) : Value(v) {}
  FormatArg(const std::string& v) : Value(std::string_view(v)) {}
};
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace vekt::platform::rtl
