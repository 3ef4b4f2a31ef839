/*
 * Keeps lines in one ordered vector and looks for the separator only when a name or value is asked
 * for, so changing the separator reinterprets lines already stored. Lookups scan from the front
 * and stop at the first match, so duplicates further down stay hidden. Loading reads the stream's
 * bytes, picks an encoding, decodes and splits them with SetText; saving joins the lines with Text
 * and encodes the result. The encoding remembered by a load links the two, as a later save falls
 * back to it.
 */
#include "platform/rtl/StringList.h"

#include <algorithm>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::rtl {

namespace {

[[noreturn]] void RaiseIndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

const std::string& TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  return FStrings[static_cast<size_t>(index)];
}

void TStringList::Put(int index, std::string value) {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  FStrings[static_cast<size_t>(index)] = std::move(value);
}

int TStringList::Add(std::string value) {
  FStrings.push_back(std::move(value));
  return Count() - 1;
}

int TStringList::AddPair(std::string_view name, std::string_view value) {
  std::string line;
  line.reserve(name.size() + 1 + value.size());
  line.append(name).push_back(FSeparator);
  line.append(value);
  return Add(std::move(line));
}

void TStringList::Insert(int index, std::string value) {
  // Count itself is a valid index here, unlike in Get, Put and Delete: inserting there appends.
  if (index < 0 || index > Count()) RaiseIndexError(index);
  FStrings.insert(FStrings.begin() + index, std::move(value));
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  FStrings.erase(FStrings.begin() + index);
}

int TStringList::IndexOf(std::string_view value) const {
  for (int i = 0; i < Count(); ++i) {
    if (FStrings[static_cast<size_t>(i)] == value) return i;
  }
  return -1;
}

std::string TStringList::Names(int index) const {
  const std::string& line = Get(index);
  // Without a separator find gives npos, and substr then takes the whole line.
  return line.substr(0, line.find(FSeparator));
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& line = Get(index);
  const size_t sep = line.find(FSeparator);
  // Splits at the first separator only: "a=b=c" has the name "a" and the value "b=c". For "a=" the
  // start equals the length, which substr accepts and answers with an empty string.
  return sep == std::string::npos ? std::string() : line.substr(sep + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = FStrings[static_cast<size_t>(i)];
    const std::string_view lineName = std::string_view(line).substr(0, line.find(FSeparator));
    if (lineName == name) return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValues(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  if (index < 0) {
    AddPair(name, value);
    return;
  }
  // The new line is complete before the old one is replaced, so name and value may be views into
  // the line being changed.
  std::string line(name);
  line.push_back(FSeparator);
  line.append(value);
  FStrings[static_cast<size_t>(index)] = std::move(line);
}

// Compares whole lines by byte value, not by name or locale: "B" comes before "a", and "a1=x"
// before "a=x" because '1' is less than '='.
void TStringList::Sort() { std::stable_sort(FStrings.begin(), FStrings.end()); }

std::string TStringList::Text() const {
  size_t size = 0;
  for (const std::string& s : FStrings) size += s.size() + FLineBreak.size();
  std::string text;
  text.reserve(size);
  for (const std::string& s : FStrings) text.append(s).append(FLineBreak);
  return text;
}

void TStringList::SetText(std::string_view text) {
  FStrings.clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      FStrings.emplace_back(text.substr(start));
      return;
    }
    FStrings.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // Skips the LF of a CRLF pair so it doesn't count as a second break: "a\r\n\nb" gives "a", ""
    // and "b".
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

void TStringList::LoadFromStream(TStream& stream, const TEncoding* encoding) {
  // Only the bytes from the current position on are loaded; with none left the list ends up empty.
  const int64_t size = stream.GetSize() - stream.GetPosition();
  std::string bytes;
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    stream.ReadBuffer(bytes.data(), size);
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t preamble = 0;
  const TEncoding* found = TEncoding::GetBufferEncoding(data, bytes.size(), preamble);
  if (!found) found = encoding;
  const TEncoding* decoder = found ? found : TEncoding::UTF8();
  SetText(decoder->GetString(data + preamble, bytes.size() - preamble));
  // Stays null when UTF-8 was merely the fallback, so a later save adds no mark. The pointer is
  // kept as given, so the encoding must outlive its use by this list.
  FEncoding = found;
}

void TStringList::LoadFromFile(const std::string& fileName, const TEncoding* encoding) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(file, encoding);
}

void TStringList::SaveToStream(TStream& stream, const TEncoding* encoding) const {
  if (!encoding) encoding = FEncoding;
  const TEncoding* enc = encoding ? encoding : TEncoding::UTF8();
  // Tests encoding rather than enc, which is never null: the UTF-8 fallback must not write a
  // preamble.
  if (encoding) {
    const std::string_view preamble = enc->GetPreamble();
    stream.WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
  }
  const std::string bytes = enc->GetBytes(Text());
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStringList::SaveToFile(const std::string& fileName, const TEncoding* encoding) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file, encoding);
}

}  // namespace vekt::platform::rtl
