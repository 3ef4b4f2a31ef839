/*
 * Builds and edits a text held as UTF-8 bytes; lengths and indexes count bytes, not characters.
 * The text is either borrowed, with FBorrowed pointing at characters owned elsewhere, or owned in
 * FData, whose size is the capacity and whose first FLength bytes are the text. Edits that write
 * characters call Own first, which turns borrowed text into an owned copy. Growth goes through
 * Grow, SetLength and ExpandCapacity, and insertions and text replacements end in the Replace that
 * takes an index and a count.
 */
#include "Common/Core/StringBuilder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <new>

#include "Common/Core/Base.h"
#include "Common/Core/GeomTypes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

[[noreturn]] void Fail(const char* message) { throw Exception(message); }

}  // namespace

TBaseStringBuilder::TBaseStringBuilder() : TBaseStringBuilder(DefaultCapacity) {}

TBaseStringBuilder::TBaseStringBuilder(int32_t aCapacity) {
  if (aCapacity < 0) Fail("Capacity cannot be negative");
  FData.resize(static_cast<size_t>(aCapacity));
}

// Sized to the text: a parser made over a long value holds it once.
TBaseStringBuilder::TBaseStringBuilder(std::string_view aValue)
    : TBaseStringBuilder(aValue.size() > static_cast<size_t>(DefaultCapacity) && aValue.size() < INT32_MAX
                             ? static_cast<int32_t>(aValue.size())
                             : DefaultCapacity) {
  // A text longer than the default capacity finds a buffer of exactly its size here, so Append
  // copies it without growing. One too long for the capacity type starts at the default, and
  // Append then refuses it.
  Append(aValue);
}

TBaseStringBuilder::TBaseStringBuilder(const TBaseStringBuilder& aOther)
    : FData(aOther.FData), FLength(aOther.FLength), FMaxCapacity(aOther.FMaxCapacity) {
  // The copy takes the characters themselves, so it does not depend on how long the borrowed text
  // lives.
  if (aOther.FBorrowed) FData.assign(aOther.FBorrowed, static_cast<size_t>(aOther.FLength));
}

TBaseStringBuilder& TBaseStringBuilder::operator=(const TBaseStringBuilder& aOther) {
  Assign(aOther);
  return *this;
}

// The characters are not copied: they must stay alive and unchanged until the builder owns its
// text, is cleared or is given another.
void TBaseStringBuilder::Borrow(std::string_view aText) {
  if (aText.size() >= static_cast<size_t>(FMaxCapacity)) Fail("Length exceeds maximum capacity");
  std::string().swap(FData);
  FBorrowed = aText.data();
  FLength = static_cast<int32_t>(aText.size());
  // Text() must not be null for an empty borrowed text.
  if (!FBorrowed) FBorrowed = "";
}

// Copies only FLength bytes, so a borrowed text that SetLength has shortened stays short. Anything
// that writes to FData must call this first, because FData is empty while text is borrowed.
void TBaseStringBuilder::Own() {
  if (!FBorrowed) return;
  const char* text = FBorrowed;
  FBorrowed = nullptr;
  FData.assign(text, static_cast<size_t>(FLength));
}

// Only makes room: FLength already includes the extra bytes on return, and the caller has to fill
// them. The sum is taken in 64 bits so that it cannot wrap before the limit is checked.
void TBaseStringBuilder::Grow(size_t extra) {
  const int64_t newLength = static_cast<int64_t>(FLength) + static_cast<int64_t>(extra);
  if (newLength > FMaxCapacity) Fail("Length exceeds maximum capacity");
  SetLength(static_cast<int32_t>(newLength));
}

// True when aValue starts inside the own buffer, spare capacity included. std::less orders
// pointers even into unrelated blocks, where a plain < has no guaranteed result. Borrowed text
// needs no copy, since edits never move or change it.
bool TBaseStringBuilder::Overlaps(std::string_view aValue) const {
  const std::less<const char*> before;
  return !FBorrowed && !aValue.empty() && !before(aValue.data(), FData.data()) &&
         before(aValue.data(), FData.data() + FData.size());
}

TBaseStringBuilder& TBaseStringBuilder::Append(std::string_view aValue) {
  Own();
  if (aValue.empty()) return *this;
  // Text taken from this builder would move when the buffer grows.
  if (Overlaps(aValue)) {
    const std::string copy(aValue);
    return Append(std::string_view(copy));
  }
  // Taken before Grow, which moves FLength past the new bytes.
  const int32_t at = FLength;
  Grow(aValue.size());
  std::memcpy(FData.data() + at, aValue.data(), aValue.size());
  return *this;
}

TBaseStringBuilder& TBaseStringBuilder::Append(const TBaseStringBuilder& aValue) {
  return Append(aValue.View());
}

TBaseStringBuilder& TBaseStringBuilder::Append(const TSVGPoint& aValue) {
  Append(platform::rtl::FloatToStr(aValue.X));
  AppendByte(',');
  return Append(platform::rtl::FloatToStr(aValue.Y));
}

TBaseStringBuilder& TBaseStringBuilder::Append(uint16_t aValue) {
  char digits[8];
  // The largest value, 65535, takes five digits, so the conversion always fits.
  const auto result = std::to_chars(digits, digits + sizeof digits, aValue);
  return Append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

TBaseStringBuilder& TBaseStringBuilder::AppendChar(char32_t aChar) {
  if (aChar < 0x80) return AppendByte(static_cast<char>(aChar));
  std::string encoded;
  platform::rtl::Utf8Append(encoded, aChar);
  return Append(std::string_view(encoded));
}

TBaseStringBuilder& TBaseStringBuilder::AppendByte(char aByte) {
  Own();
  // The quick path for a byte at a time: with spare capacity, nothing has to be checked against
  // the maximum or resized.
  if (FLength < static_cast<int32_t>(FData.size())) {
    FData[static_cast<size_t>(FLength++)] = aByte;
    return *this;
  }
  const int32_t at = FLength;
  Grow(1);
  FData[static_cast<size_t>(at)] = aByte;
  return *this;
}

void TBaseStringBuilder::Assign(const TBaseStringBuilder& aSource) {
  if (&aSource == this) return;
  FData = aSource.FData;
  FBorrowed = nullptr;
  if (aSource.FBorrowed) FData.assign(aSource.FBorrowed, static_cast<size_t>(aSource.FLength));
  FLength = aSource.FLength;
  FMaxCapacity = aSource.FMaxCapacity;
}

void TBaseStringBuilder::Insert(int32_t Index, std::string_view Value) {
  if (Index < 0) Fail("Index cannot be negative");
  // An index equal to the length is allowed and appends.
  if (Index > FLength) Fail("Length exceeds maximum capacity");
  if (Value.empty()) return;
  Replace(Index, 0, Value);
}

void TBaseStringBuilder::Remove(int32_t StartIndex, int32_t RemLength) {
  Own();
  if (RemLength == 0) return;
  if (StartIndex < 0) Fail("Index cannot be negative");
  if (RemLength < 0) Fail("Length cannot be negative");
  CheckBounds(StartIndex);
  // Tests the last byte to go, in 64 bits so that a huge length cannot wrap. With 5 bytes,
  // removing 2 from index 3 ends at 4 and passes; removing 3 ends at 5 and fails.
  if (static_cast<int64_t>(StartIndex) + RemLength - 1 >= FLength) Fail("Index exceeds bounds");
  char* data = FData.data();
  std::memmove(data + StartIndex, data + StartIndex + RemLength,
               static_cast<size_t>(FLength - StartIndex - RemLength));
  FLength -= RemLength;
  ReduceCapacity();
}

// Swaps Count bytes at Index for New and returns whether the capacity changed. Bounds are not
// checked here: Insert and the searching Replace pass ranges they have already checked against the
// text.
bool TBaseStringBuilder::Replace(int32_t Index, int32_t Count, std::string_view New) {
  Own();
  if (Overlaps(New)) {
    const std::string copy(New);
    return Replace(Index, Count, std::string_view(copy));
  }
  const int32_t oldCapacity = GetCapacity();
  // The bytes after the replaced part, counted before FLength changes. Replacing 2 bytes at index
  // 1 of "abcdef" by "XYZ" gives a tail of 3 and a delta of 1; the tail moves from 3 to 4 and the
  // text becomes "aXYZdef".
  const int32_t tail = FLength - Index - Count;
  const int64_t delta = static_cast<int64_t>(New.size()) - Count;
  if (delta > 0) Grow(static_cast<size_t>(delta));
  else FLength += static_cast<int32_t>(delta);
  // Fetched only now, because Grow may have moved the buffer. The tail must move before New is
  // written, or a longer New would overwrite its start.
  char* data = FData.data();
  std::memmove(data + Index + New.size(), data + Index + Count, static_cast<size_t>(tail));
  if (!New.empty()) std::memcpy(data + Index, New.data(), New.size());
  return GetCapacity() != oldCapacity;
}

void TBaseStringBuilder::Replace(std::string_view OldValue, std::string_view NewValue,
                                 int32_t StartIndex, int32_t Count) {
  Own();
  if (Count == 0) return;
  if (StartIndex < 0) Fail("Index cannot be negative");
  if (Count < 0) Fail("Count cannot be negative.");
  if (static_cast<int64_t>(StartIndex) + Count > FLength) Fail("StartIndex + Count exceeds buffer.");
  if (OldValue.empty()) return;
  if (Overlaps(OldValue) || Overlaps(NewValue)) {
    const std::string oldCopy(OldValue), newCopy(NewValue);
    return Replace(std::string_view(oldCopy), std::string_view(newCopy), StartIndex, Count);
  }
  const int64_t delta = static_cast<int64_t>(NewValue.size()) - static_cast<int64_t>(OldValue.size());
  int64_t end = static_cast<int64_t>(StartIndex) + Count;
  int64_t pos = StartIndex;
  while (pos + static_cast<int64_t>(OldValue.size()) <= end) {
    // Cutting the view at end keeps out matches that reach past the requested range.
    const size_t found = View().substr(0, static_cast<size_t>(end)).find(OldValue, static_cast<size_t>(pos));
    if (found == std::string_view::npos) return;
    Replace(static_cast<int32_t>(found), static_cast<int32_t>(OldValue.size()), NewValue);
    // The search goes on after the inserted text, so a replacement containing OldValue is not
    // replaced again. Turning "a" into "aa" in "aaa" makes pos 2, 4, 6 and end 4, 5, 6, and stops
    // at six letters.
    pos = static_cast<int64_t>(found) + static_cast<int64_t>(NewValue.size());
    end += delta;
  }
}

void TBaseStringBuilder::Replace(std::string_view OldValue, std::string_view NewValue) {
  Replace(OldValue, NewValue, 0, FLength);
}

void TBaseStringBuilder::Replace(char32_t OldChar, char32_t NewChar, int32_t StartIndex,
                                 int32_t Count) {
  Own();
  if (Count == 0) return;
  if (StartIndex < 0) Fail("Index cannot be negative");
  if (Count < 0) Fail("Count cannot be negative.");
  CheckBounds(StartIndex);
  if (static_cast<int64_t>(StartIndex) + Count - 1 >= FLength) Fail("Index exceeds bounds");
  // In UTF-8 a byte below 0x80 is always a whole character, so ASCII can be swapped byte by byte
  // without hitting part of a longer sequence.
  if (OldChar < 0x80 && NewChar < 0x80) {
    char* data = FData.data();
    for (int32_t i = StartIndex; i < StartIndex + Count; ++i)
      if (data[i] == static_cast<char>(OldChar)) data[i] = static_cast<char>(NewChar);
    return;
  }
  // A character outside ASCII is a multi-byte sequence: replace it as text.
  std::string oldText, newText;
  platform::rtl::Utf8Append(oldText, OldChar);
  platform::rtl::Utf8Append(newText, NewChar);
  Replace(oldText, newText, StartIndex, Count);
}

void TBaseStringBuilder::Replace(char32_t OldChar, char32_t NewChar) {
  Replace(OldChar, NewChar, 0, FLength);
}

void TBaseStringBuilder::Clear() {
  FBorrowed = nullptr;
  FLength = 0;
  FData.resize(DefaultCapacity);
  // Gives back the block of a long text, which resize alone would keep.
  FData.shrink_to_fit();
}

char TBaseStringBuilder::GetChars(int32_t Index) const {
  if (Index < 0) Fail("Index cannot be negative");
  if (Index >= FLength) Fail("Index exceeds bounds");
  return Text()[Index];
}

void TBaseStringBuilder::SetChars(int32_t Index, char Value) {
  Own();
  if (Index < 0) Fail("Index cannot be negative");
  if (Index >= FLength) Fail("Index exceeds bounds");
  FData[static_cast<size_t>(Index)] = Value;
}

void TBaseStringBuilder::SetCapacity(int32_t n) {
  Own();
  if (n < FLength) Fail("Capacity cannot be negative");
  if (n > FMaxCapacity) Fail("Capacity exceeds maximum capacity");
  FData.resize(static_cast<size_t>(n));
}

void TBaseStringBuilder::SetLength(int32_t n) {
  // Shortening borrowed text only narrows the view of it.
  if (FBorrowed && n >= 0 && n <= FLength) {
    FLength = n;
    return;
  }
  Own();
  if (n < 0) Fail("Length cannot be negative");
  if (n > FMaxCapacity) Fail("Length exceeds maximum capacity");
  const int32_t oldLength = FLength;
  // Set before growing because ExpandCapacity sizes the buffer from FLength; the handlers below
  // put the old length back if that fails. Added bytes within the present capacity are not cleared
  // and keep what the buffer held.
  FLength = n;
  if (GetCapacity() >= n) return;
  try {
    ExpandCapacity();
  } catch (const std::bad_alloc&) {
    FLength = oldLength;
    throw;
  } catch (const std::length_error&) {
    FLength = oldLength;
    // A size the string type refuses is reported like a failed allocation, so callers meet one
    // kind of error.
    throw std::bad_alloc();
  }
}

// Doubles the capacity, or takes twice the length when doubling is too little, up to the maximum:
// from 16, a length of 17 gives 32 and a length of 100 gives 200.
void TBaseStringBuilder::ExpandCapacity() {
  int64_t newCapacity = static_cast<int64_t>(GetCapacity()) * 2;
  if (newCapacity < FLength) newCapacity = static_cast<int64_t>(FLength) * 2;
  newCapacity = std::min<int64_t>(newCapacity, FMaxCapacity);
  if (newCapacity < FLength) newCapacity = FLength;
  FData.resize(static_cast<size_t>(newCapacity));
}

void TBaseStringBuilder::ReduceCapacity() {
  const int32_t capacity = GetCapacity();
  // Shrinks by half only once three quarters are unused, so that removing and appending in turn
  // does not resize each time: a capacity of 64 stays at length 17 and becomes 32 at length 16.
  if (FLength > capacity / 4) return;
  FData.resize(static_cast<size_t>(std::max(capacity / 2, FLength)));
}

void TBaseStringBuilder::CheckBounds(int32_t Index) const {
  if (Index < 0 || Index >= FLength) Fail("Index exceeds bounds");
}

}  // namespace vekt
