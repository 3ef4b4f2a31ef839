#pragma once
// A growable text buffer with the operations of a string builder. It is the
// storage of the string parsers (a parser's text is its builder buffer) and
// of the XML writer.
//
// The text is UTF-8. Indexes, lengths and capacities count bytes: Chars,
// Insert, Remove and the ranged Replace address byte positions. Callers that
// work with whole characters use the parsers, which decode code points.

#include <cstdint>
#include <string>
#include <string_view>

namespace vekt {

struct TSVGPoint;

class TBaseStringBuilder {
 public:
  static constexpr int32_t DefaultCapacity = 16;

  TBaseStringBuilder();
  explicit TBaseStringBuilder(int32_t aCapacity);
  explicit TBaseStringBuilder(std::string_view aValue);
  virtual ~TBaseStringBuilder() = default;
  // A copy owns its text, also when the source reads borrowed text.
  TBaseStringBuilder(const TBaseStringBuilder& aOther);
  TBaseStringBuilder& operator=(const TBaseStringBuilder& aOther);

  TBaseStringBuilder& Append(std::string_view aValue);
  TBaseStringBuilder& Append(const char* aValue) { return Append(std::string_view(aValue)); }
  TBaseStringBuilder& Append(const std::string& aValue) { return Append(std::string_view(aValue)); }
  TBaseStringBuilder& Append(const TBaseStringBuilder& aValue);
  // X, a comma and Y in the general float format, no space.
  TBaseStringBuilder& Append(const TSVGPoint& aValue);
  // The decimal text of the number, not the character with that code.
  TBaseStringBuilder& Append(uint16_t aValue);
  // One code point, encoded as UTF-8.
  TBaseStringBuilder& AppendChar(char32_t aChar);
  // One byte; the fast path of the scanners for ASCII text.
  TBaseStringBuilder& AppendByte(char aByte);

  void Assign(const TBaseStringBuilder& aSource);
  void Insert(int32_t Index, std::string_view Value);
  void Remove(int32_t StartIndex, int32_t RemLength);
  void Replace(std::string_view OldValue, std::string_view NewValue, int32_t StartIndex,
               int32_t Count);
  void Replace(std::string_view OldValue, std::string_view NewValue);
  void Replace(char32_t OldChar, char32_t NewChar, int32_t StartIndex, int32_t Count);
  void Replace(char32_t OldChar, char32_t NewChar);
  void Clear();

  char GetChars(int32_t Index) const;
  void SetChars(int32_t Index, char Value);
  int32_t GetCapacity() const { return FBorrowed ? FLength : static_cast<int32_t>(FData.size()); }
  void SetCapacity(int32_t n);
  int32_t GetLength() const { return FLength; }
  void SetLength(int32_t n);
  int32_t GetMaxCapacity() const { return FMaxCapacity; }

  virtual std::string ToString() const { return std::string(View()); }
  std::string ToUnicodeString() const { return ToString(); }
  // The held text without a copy; valid until the builder changes.
  std::string_view View() const { return std::string_view(Text(), static_cast<size_t>(FLength)); }

  // Reads aText where it is instead of a copy of it (a long attribute value
  // or style sheet is then held once). aText must stay unchanged and alive
  // while the builder reads it; the first change to the builder copies it.
  void Borrow(std::string_view aText);

  void CheckBounds(int32_t Index) const;

 protected:
  // The held text: the borrowed text or the builder's own buffer.
  const char* Text() const { return FBorrowed ? FBorrowed : FData.data(); }
  // Copies borrowed text into the own buffer before a change.
  void Own();
  // Replaces Count bytes at Index by New, moving the tail; true when the
  // buffer had to grow.
  bool Replace(int32_t Index, int32_t Count, std::string_view New);
  void ExpandCapacity();
  void ReduceCapacity();
  // Whether the text lies in this builder's own buffer.
  bool Overlaps(std::string_view aValue) const;
  // Makes room for extra more bytes; raises when the maximum would be passed.
  void Grow(size_t extra);

  std::string FData;  // its size is the capacity; empty while text is borrowed
  const char* FBorrowed = nullptr;
  int32_t FLength = 0;
  int32_t FMaxCapacity = 2147483647;
};

}  // namespace vekt
