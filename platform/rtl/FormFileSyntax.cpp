/*
 * Parses the form text into a tree of objects, properties and values, and prints such a tree back.
 * A value keeps its kind and its text; numbers and booleans are converted when an As method asks
 * for them, so a malformed number surfaces there and not in the parser. The parser descends
 * recursively with one token of look-ahead and limits text size, nesting and the number of values.
 * The printer emits the forms the parser reads, with properties ahead of child objects.
 */
#include "platform/rtl/FormFileSyntax.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "platform/rtl/Exception.h"

namespace vekt::platform::rtl {

namespace {

// A value does not know its line; callers such as ReadProperties add it.
[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }

// Plain ASCII ranges, independent of the locale. Bytes from 0x80 up belong to no class here and
// can stand only inside quoted strings.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Expects a code already checked against 0x10FFFF and the surrogate range, as LexString does. Code
// 233 (0xE9) takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void AppendUtf8(std::string& aOut, uint32_t aCode) {
  if (aCode < 0x80) {
    aOut += static_cast<char>(aCode);
  } else if (aCode < 0x800) {
    aOut += static_cast<char>(0xC0 | (aCode >> 6));
    aOut += static_cast<char>(0x80 | (aCode & 0x3F));
  } else if (aCode < 0x10000) {
    aOut += static_cast<char>(0xE0 | (aCode >> 12));
    aOut += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
    aOut += static_cast<char>(0x80 | (aCode & 0x3F));
  } else {
    aOut += static_cast<char>(0xF0 | (aCode >> 18));
    aOut += static_cast<char>(0x80 | ((aCode >> 12) & 0x3F));
    aOut += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
    aOut += static_cast<char>(0x80 | (aCode & 0x3F));
  }
}

// A property name: identifiers joined by single dots.
bool IsPropertyName(std::string_view aText) {
  // True while the next character must begin an identifier. Starting true and having to end false
  // rejects an empty name, "A.", ".A" and "A..B".
  bool partStart = true;
  for (char c : aText) {
    if (c == '.') {
      if (partStart) return false;
      partStart = true;
    } else if (partStart) {
      if (!IsIdentStart(c)) return false;
      partStart = false;
    } else if (!IsIdentChar(c)) {
      return false;
    }
  }
  return !partStart;
}

}  // namespace

TFormValue TFormValue::Integer(int64_t aValue) { return {TFormValueKind::vkNumber, std::to_string(aValue)}; }

TFormValue TFormValue::Double(double aValue) {
  char buffer[64];
  // Without a format to_chars gives the shortest text that reads back as the same double, so no
  // digits are lost and 1.0 becomes "1". Negative zero becomes "-0" and stays distinct from "0"
  // when values are compared.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), aValue);
  std::string text(buffer, result.ptr);
  // "inf" and "nan" stand as identifiers; with a sign they are numbers.
  return {std::isfinite(aValue) || text[0] == '-' ? TFormValueKind::vkNumber : TFormValueKind::vkIdent,
          std::move(text)};
}

TFormValue TFormValue::Boolean(bool aValue) { return {TFormValueKind::vkIdent, aValue ? "True" : "False"}; }
TFormValue TFormValue::String(std::string aValue) { return {TFormValueKind::vkString, std::move(aValue)}; }
TFormValue TFormValue::Ident(std::string aValue) { return {TFormValueKind::vkIdent, std::move(aValue)}; }
TFormValue TFormValue::Binary(std::string aBytes) { return {TFormValueKind::vkBinary, std::move(aBytes)}; }

TFormValue TFormValue::Set(std::vector<std::string> aIdents) {
  TFormValue value(TFormValueKind::vkSet, {});
  for (std::string& ident : aIdents) value.FItems.push_back(Ident(std::move(ident)));
  return value;
}

TFormValue TFormValue::List(std::vector<TFormValue> aItems) {
  TFormValue value(TFormValueKind::vkList, {});
  value.FItems = std::move(aItems);
  return value;
}

TFormValue TFormValue::Collection(std::vector<TFormObject> aItems) {
  TFormValue value(TFormValueKind::vkCollection, {});
  value.FObjects = std::move(aItems);
  return value;
}

namespace {

// The whole of aText, after an optional '+', as a number of type T; false
// when it is not one or does not fit.
template <class T>
bool ParseNumber(const std::string& aText, T& aValue) {
  const char* first = aText.data();
  const char* last = first + aText.size();
  // from_chars takes a leading minus but no plus.
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, aValue);
  // Both tests are needed: "1.5" read as an integer succeeds with 1 but stops at the point, while
  // a number too large consumes all its digits and fails through ec.
  return result.ec == std::errc() && result.ptr == last;
}

}  // namespace

TFormValue::TFormValue(TFormValueKind aKind, std::string aText) : FKind(aKind), FText(std::move(aText)) {}

int64_t TFormValue::AsInteger() const {
  int64_t value = 0;
  if (FKind != TFormValueKind::vkNumber || !ParseNumber(FText, value)) InvalidValue();
  return value;
}

double TFormValue::AsDouble() const {
  double value = 0;
  // Whole numbers are accepted too. Identifiers are let through for "inf" and "nan"; any other
  // word fails in ParseNumber.
  if ((FKind != TFormValueKind::vkNumber && FKind != TFormValueKind::vkIdent) || !ParseNumber(FText, value))
    InvalidValue();
  return value;
}

bool TFormValue::AsBoolean() const {
  // The spelling must match exactly; "true" is refused.
  if (FKind == TFormValueKind::vkIdent && FText == "True") return true;
  if (FKind == TFormValueKind::vkIdent && FText == "False") return false;
  InvalidValue();
}

const std::string& TFormValue::AsString() const {
  if (FKind != TFormValueKind::vkString) InvalidValue();
  return FText;
}

const std::string& TFormValue::AsIdent() const {
  if (FKind != TFormValueKind::vkIdent) InvalidValue();
  return FText;
}

const std::string& TFormValue::AsBinary() const {
  if (FKind != TFormValueKind::vkBinary) InvalidValue();
  return FText;
}

// Line is left out here and for objects, so a tree parsed from text can equal one built in memory,
// whose lines differ.
bool operator==(const TFormProperty& aLeft, const TFormProperty& aRight) {
  return aLeft.Name == aRight.Name && aLeft.Value == aRight.Value;
}

bool operator==(const TFormObject& aLeft, const TFormObject& aRight) {
  return aLeft.Inherited == aRight.Inherited && aLeft.Name == aRight.Name && aLeft.ClassName == aRight.ClassName &&
         aLeft.Properties == aRight.Properties && aLeft.Children == aRight.Children;
}

// Compares spelling, not numeric value: "5" and "+5" differ. Values made by Integer and Double are
// spelled uniformly, which is what the comparison with an ancestor relies on.
bool operator==(const TFormValue& aLeft, const TFormValue& aRight) {
  return aLeft.FKind == aRight.FKind && aLeft.FText == aRight.FText && aLeft.FItems == aRight.FItems &&
         aLeft.FObjects == aRight.FObjects;
}

// Reads tokens on demand, one token of look-ahead.
class TFormParser {
 public:
  explicit TFormParser(std::string_view aText) : FText(aText) {}

  TFormObject ParseRoot() {
    // Loads the first token; from here on each parse method starts with its first token current
    // and leaves the one after its construct.
    Advance();
    if (!IsKeyword("object") && !IsKeyword("inherited")) Fail("object expected");
    TFormObject root = ParseObject(1);
    // Nothing but blanks may follow the root's "end".
    if (FToken.Kind != tkEnd) Fail("end of file expected");
    return root;
  }

 private:
  enum TTokenKind { tkEnd, tkIdent, tkNumber, tkString, tkSymbol };
  // Text is filled for identifiers, numbers and strings, Symbol for symbols. Line is where the
  // token starts.
  struct TToken {
    TTokenKind Kind = tkEnd;
    std::string Text;
    char Symbol = 0;
    int Line = 1;
  };

  // Advance sets the token's line before reading its characters, so errors found inside a token
  // are placed correctly as well.
  [[noreturn]] void Fail(const std::string& aWhat) const { FailAt(FToken.Line, aWhat); }
  [[noreturn]] static void FailAt(int aLine, const std::string& aWhat) {
    throw EReadError("Form file line " + std::to_string(aLine) + ": " + aWhat);
  }

  // Keywords are ordinary identifiers recognised by position and exact case, so "end" where a
  // property may start closes the object.
  bool IsKeyword(std::string_view aWord) const { return FToken.Kind == tkIdent && FToken.Text == aWord; }
  bool IsSymbol(char aSymbol) const { return FToken.Kind == tkSymbol && FToken.Symbol == aSymbol; }
  void Expect(char aSymbol) {
    if (!IsSymbol(aSymbol)) Fail(std::string("'") + aSymbol + "' expected");
    Advance();
  }
  // One total for the whole text: objects, collection items, properties, single values and binary
  // blocks each add one, so "Level = 5" adds two.
  void Count() {
    if (++FValues > kMaxFormValues) Fail("too many values");
  }

  void SkipBlanks() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) {
      // Only the line feed counts, so a carriage return and line feed pair is one line.
      if (FText[FPos] == '\n') ++FLine;
      ++FPos;
    }
  }

  void Advance() {
    SkipBlanks();
    // The fresh token is of kind tkEnd, and at the end of the text it stays so; further calls keep
    // answering the end.
    FToken = TToken{};
    FToken.Line = FLine;
    if (FPos >= FText.size()) return;
    const char c = FText[FPos];
    const char next = FPos + 1 < FText.size() ? FText[FPos + 1] : '\0';
    if (IsIdentStart(c)) {
      // Dots are taken in, making "Font.Size" one token. Whether they are well placed is checked
      // by IsPropertyName where a name is required.
      const size_t start = FPos;
      while (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) ++FPos;
      FToken.Kind = tkIdent;
      FToken.Text = FText.substr(start, FPos - start);
    } else if (IsDigit(c) || ((c == '-' || c == '+') && (IsIdentChar(next) || next == '.'))) {
      // A sign starts a number only if a letter, digit, underscore or point follows, which lets
      // "-inf" through here; a lone sign is an unexpected character.
      LexNumber();
    } else if (c == '\'' || c == '#') {
      LexString();
    } else if (std::string_view("=:[](),<>{}").find(c) != std::string_view::npos) {
      FToken.Kind = tkSymbol;
      FToken.Symbol = c;
      ++FPos;
    } else {
      Fail("unexpected character");
    }
  }

  // Signs, digits, a point, an exponent with its sign, and the letters of
  // inf and nan; what they spell is checked where the number is read.
  void LexNumber() {
    const size_t start = FPos;
    const size_t first = FText[start] == '-' || FText[start] == '+' ? start + 1 : start;
    const bool numeric = first < FText.size() && IsDigit(FText[first]);
    // The first character is taken unseen, so FPos - 1 in the loop stays inside the token.
    ++FPos;
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      const char previous = FText[FPos - 1];
      // In "1.5e-3" the minus follows an e in a number that began with a digit, so it belongs to
      // the token. In "1-2" it follows a digit and ends the token, leaving "-2" as the next one.
      const bool exponentSign = numeric && (c == '-' || c == '+') && (previous == 'e' || previous == 'E');
      if (!IsIdentChar(c) && c != '.' && !exponentSign) break;
      ++FPos;
    }
    FToken.Kind = tkNumber;
    FToken.Text = FText.substr(start, FPos - start);
  }

  // Quoted runs and #n code points, written without blanks between them.
  void LexString() {
    FToken.Kind = tkString;
    while (FPos < FText.size()) {
      if (FText[FPos] == '\'') {
        ++FPos;
        for (;;) {
          // A quoted run cannot span lines; a line break in the value has to be written as #13 or
          // #10.
          if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') Fail("unterminated string");
          const char c = FText[FPos++];
          if (c != '\'') {
            // The text 'It''s'#10 gives It's and a line feed: a doubled quote stands for one, a
            // single quote ends the run, and the outer loop goes on with the code.
            FToken.Text += c;
          } else if (FPos < FText.size() && FText[FPos] == '\'') {
            FToken.Text += '\'';
            ++FPos;
          } else {
            break;
          }
        }
      } else if (FText[FPos] == '#') {
        ++FPos;
        uint32_t code = 0;
        size_t digits = 0;
        while (FPos < FText.size() && IsDigit(FText[FPos])) {
          // Seven digits reach at most 9999999, so code cannot overflow before the range check
          // below.
          if (++digits > 7) Fail("invalid character code");
          code = code * 10 + static_cast<uint32_t>(FText[FPos++] - '0');
        }
        // Refuses a bare '#', codes beyond Unicode and surrogates, which have no valid UTF-8 form.
        if (digits == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) Fail("invalid character code");
        AppendUtf8(FToken.Text, code);
      } else {
        break;
      }
    }
  }

  TFormObject ParseObject(int aDepth) {
    // The root counts as depth 1. Collections continue the same count, so the limit covers objects
    // and collections nested in each other.
    if (aDepth > kMaxFormDepth) Fail("objects nested too deeply");
    Count();
    TFormObject object;
    object.Line = FToken.Line;
    object.Inherited = IsKeyword("inherited");
    Advance();
    if (IsSymbol(':')) {
      Advance();
    } else {
      if (FToken.Kind != tkIdent || !IsPropertyName(FToken.Text)) Fail("object name or class name expected");
      // Whether this identifier is a name or a class shows only at the next token. In "object Ok:
      // TButton" it is first kept as the class, then the colon moves it to Name and the class is
      // read below.
      object.ClassName = FToken.Text;
      Advance();
      if (IsSymbol(':')) {
        if (object.ClassName.find('.') != std::string::npos) Fail("invalid object name");
        object.Name = std::move(object.ClassName);
        // A moved-from string may hold anything, and the test for a missing class name below
        // depends on its being empty.
        object.ClassName.clear();
        Advance();
      }
    }
    if (object.ClassName.empty()) {
      if (FToken.Kind != tkIdent || !IsPropertyName(FToken.Text)) Fail("class name expected");
      object.ClassName = FToken.Text;
      Advance();
    }
    // Properties and children may be mixed in the text, but they land in two lists, so their order
    // relative to each other is not kept.
    for (;;) {
      if (IsKeyword("end")) {
        Advance();
        return object;
      }
      if (IsKeyword("object") || IsKeyword("inherited")) {
        object.Children.push_back(ParseObject(aDepth + 1));
      } else {
        object.Properties.push_back(ParseProperty(aDepth));
      }
    }
  }

  TFormProperty ParseProperty(int aDepth) {
    // Also ends the loops in ParseObject and ParseCollection when the text stops before "end".
    if (FToken.Kind == tkEnd) Fail("end expected");
    if (FToken.Kind != tkIdent || !IsPropertyName(FToken.Text)) Fail("property name expected");
    Count();
    // Integer(0) merely fills the field until the value is parsed. The line is taken here because
    // Advance replaces the token.
    TFormProperty property{FToken.Text, TFormValue::Integer(0), FToken.Line};
    Advance();
    Expect('=');
    property.Value = ParseValue(aDepth);
    return property;
  }

  TFormValue ParseScalar() {
    Count();
    TFormValueKind kind = TFormValueKind::vkNumber;
    switch (FToken.Kind) {
      case tkNumber: kind = TFormValueKind::vkNumber; break;
      case tkString: kind = TFormValueKind::vkString; break;
      case tkIdent: kind = TFormValueKind::vkIdent; break;
      default: Fail("value expected");
    }
    // Taking the token's text by move is fine because Advance replaces the token right after.
    TFormValue value(kind, std::move(FToken.Text));
    Advance();
    return value;
  }

  TFormValue ParseValue(int aDepth) {
    if (IsSymbol('[')) return ParseSet();
    if (IsSymbol('(')) return ParseList();
    if (IsSymbol('<')) return ParseCollection(aDepth + 1);
    if (IsSymbol('{')) return ParseBinary();
    return ParseScalar();
  }

  TFormValue ParseSet() {
    TFormValue value(TFormValueKind::vkSet, {});
    Advance();
    if (IsSymbol(']')) {
      Advance();
      return value;
    }
    for (;;) {
      // An identifier must follow each comma, so "[a,]" is refused; the empty set has been handled
      // above.
      if (FToken.Kind != tkIdent) Fail("identifier expected");
      value.FItems.push_back(ParseScalar());
      if (IsSymbol(']')) break;
      Expect(',');
    }
    Advance();
    return value;
  }

  TFormValue ParseList() {
    TFormValue value(TFormValueKind::vkList, {});
    // Items are separated by blanks alone.
    Advance();
    while (!IsSymbol(')')) value.FItems.push_back(ParseScalar());
    // The loop above also ends on a missing parenthesis, since ParseScalar refuses the end of the
    // text. It refuses an opening bracket too, so lists do not nest.
    Advance();
    return value;
  }

  TFormValue ParseCollection(int aDepth) {
    if (aDepth > kMaxFormDepth) Fail("collections nested too deeply");
    TFormValue value(TFormValueKind::vkCollection, {});
    Advance();
    while (!IsSymbol('>')) {
      if (!IsKeyword("item")) Fail("item expected");
      Count();
      TFormObject item;
      item.Line = FToken.Line;
      // Steps past "item" after its line is stored; that line is the one ReadCollection reports
      // for the item.
      Advance();
      while (!IsKeyword("end")) item.Properties.push_back(ParseProperty(aDepth));
      Advance();
      value.FObjects.push_back(std::move(item));
    }
    Advance();
    return value;
  }

  // The current token is the opening brace and nothing after it is read:
  // the hexadecimal digits are read here, up to the closing brace.
  TFormValue ParseBinary() {
    Count();
    std::string bytes;
    // Holds the first digit of a pair, or -1 when none is waiting. Blanks may fall between the
    // two: "4 1" still gives the byte 0x41.
    int high = -1;
    for (;;) {
      SkipBlanks();
      if (FPos >= FText.size()) Fail("'}' expected");
      const char c = FText[FPos++];
      if (c == '}') break;
      const int digit = HexDigit(c);
      // Uses FLine because the current token is still the opening brace, perhaps many lines above.
      if (digit < 0) FailAt(FLine, "invalid binary data");
      if (high < 0) {
        high = digit;
      } else {
        bytes += static_cast<char>(high << 4 | digit);
        high = -1;
      }
    }
    if (high >= 0) FailAt(FLine, "odd number of hexadecimal digits");
    // Returns to reading by tokens; until now FPos moved on without touching the current token.
    Advance();
    return TFormValue(TFormValueKind::vkBinary, std::move(bytes));
  }

  // A view only: the text must outlive the parser.
  std::string_view FText;
  size_t FPos = 0;
  int FLine = 1;
  TToken FToken;
  int64_t FValues = 0;
};

namespace {

constexpr size_t kBytesPerLine = 32;

void PrintString(std::string& aOut, const std::string& aText) {
  // Without the pair of quotes nothing would stand after the equals sign, and the parser would
  // refuse the property.
  if (aText.empty()) {
    aOut += "''";
    return;
  }
  bool quoted = false;
  for (const char c : aText) {
    const auto byte = static_cast<unsigned char>(c);
    // Control characters go outside the quotes as codes, so a, line feed, b prints as 'a'#10'b'. A
    // digit that follows a code is quoted, so it cannot be read as part of it. Bytes from 0x80 up
    // are copied as they are, which keeps UTF-8 text intact.
    if (byte < 0x20 || byte == 0x7F) {
      if (quoted) aOut += '\'';
      quoted = false;
      aOut += '#';
      aOut += std::to_string(byte);
      continue;
    }
    if (!quoted) aOut += '\'';
    quoted = true;
    aOut += c;
    if (c == '\'') aOut += '\'';
  }
  if (quoted) aOut += '\'';
}

// Declared ahead because collection items hold properties, whose values may again be collections.
void PrintProperties(std::string& aOut, const std::vector<TFormProperty>& aProperties, size_t aIndent);

void PrintValue(std::string& aOut, const TFormValue& aValue, size_t aIndent) {
  const std::string inner(aIndent + 2, ' ');
  switch (aValue.Kind()) {
    case TFormValueKind::vkNumber:
    case TFormValueKind::vkIdent:
      aOut += aValue.Text();
      break;
    case TFormValueKind::vkString:
      PrintString(aOut, aValue.Text());
      break;
    case TFormValueKind::vkSet:
      aOut += '[';
      for (size_t i = 0; i < aValue.Items().size(); ++i) {
        if (i > 0) aOut += ", ";
        aOut += aValue.Items()[i].Text();
      }
      aOut += ']';
      break;
    case TFormValueKind::vkList:
      aOut += '(';
      for (const TFormValue& item : aValue.Items()) {
        aOut += '\n' + inner;
        PrintValue(aOut, item, aIndent + 2);
      }
      aOut += ')';
      break;
    case TFormValueKind::vkCollection:
      aOut += '<';
      for (const TFormObject& item : aValue.CollectionItems()) {
        // "item" and its "end" stand two columns in from the property, the item's own properties
        // four.
        aOut += '\n' + inner + "item\n";
        PrintProperties(aOut, item.Properties, aIndent + 4);
        aOut += inner + "end";
      }
      aOut += '>';
      break;
    case TFormValueKind::vkBinary: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      aOut += '{';
      const std::string& bytes = aValue.Text();
      for (size_t i = 0; i < bytes.size(); ++i) {
        // Breaks before bytes 0, 32, 64 and so on, giving at most 64 digits a line; empty data
        // prints as {}.
        if (i % kBytesPerLine == 0) aOut += '\n' + inner;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        aOut += kHex[byte >> 4];
        aOut += kHex[byte & 15];
      }
      aOut += '}';
      break;
    }
  }
}

void PrintProperties(std::string& aOut, const std::vector<TFormProperty>& aProperties, size_t aIndent) {
  for (const TFormProperty& property : aProperties) {
    aOut.append(aIndent, ' ');
    aOut += property.Name + " = ";
    PrintValue(aOut, property.Value, aIndent);
    aOut += '\n';
  }
}

void PrintObject(std::string& aOut, const TFormObject& aObject, size_t aIndent) {
  aOut.append(aIndent, ' ');
  aOut += aObject.Inherited ? "inherited " : "object ";
  // With no name the colon goes too, and the parser then takes the single identifier as the class.
  if (!aObject.Name.empty()) aOut += aObject.Name + ": ";
  aOut += aObject.ClassName + '\n';
  PrintProperties(aOut, aObject.Properties, aIndent + 2);
  for (const TFormObject& child : aObject.Children) PrintObject(aOut, child, aIndent + 2);
  aOut.append(aIndent, ' ');
  aOut += "end\n";
}

}  // namespace

TFormObject ParseFormText(std::string_view aText) {
  // Checked before any parsing, so callers that pass text directly meet the same limit as those
  // reading a stream.
  if (static_cast<int64_t>(aText.size()) > kMaxFormText) throw EReadError("Form file too large");
  return TFormParser(aText).ParseRoot();
}

std::string PrintFormText(const TFormObject& aObject) {
  std::string text;
  PrintObject(text, aObject, 0);
  return text;
}

}  // namespace vekt::platform::rtl
