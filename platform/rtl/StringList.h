#pragma once
// An ordered list of strings with name=value access, as the runtime class
// library's string list.

#include <string>
#include <string_view>
#include <vector>

namespace vekt::platform::rtl {

class TEncoding;
class TStream;

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(FStrings.size()); }
  bool IsEmpty() const { return FStrings.empty(); }
  // Index checks raise EListError "List index out of bounds (%d)".
  const std::string& Get(int index) const;
  void Put(int index, std::string value);
  const std::string& operator[](int index) const { return Get(index); }

  int Add(std::string value);
  // Adds the line name=value.
  int AddPair(std::string_view name, std::string_view value);
  void Insert(int index, std::string value);
  void Delete(int index);
  void Clear() { FStrings.clear(); }
  int IndexOf(std::string_view value) const;  // exact match, -1 when absent

  // name=value access. A line without the separator has the whole line as
  // its name and an empty value.
  char NameValueSeparator() const { return FSeparator; }
  void SetNameValueSeparator(char separator) { FSeparator = separator; }
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  int IndexOfName(std::string_view name) const;
  // The value of the first line with that name, "" when absent.
  std::string Values(std::string_view name) const;
  // Sets the value of the first line with that name, adds a line when
  // absent, deletes the line when value is empty.
  void SetValues(std::string_view name, std::string_view value);

  void Sort();

  // The lines joined, each followed by the line break (LineBreak unless
  // SetLineBreak chose another, e.g. CR LF for text stored in that form).
  std::string Text() const;
  // Splits text at LF, CRLF or CR; a trailing line break adds no empty line.
  void SetText(std::string_view text);
  static constexpr std::string_view LineBreak = "\n";
  const std::string& GetLineBreak() const { return FLineBreak; }
  void SetLineBreak(std::string lineBreak) { FLineBreak = std::move(lineBreak); }

  // Loading detects a byte-order mark; without one it decodes with the
  // given encoding (UTF-8 when null). The list keeps the encoding it was
  // loaded with: the mark's, else the given one, else none.
  // Saving uses the given encoding, else the kept one, writing its preamble;
  // a list with neither is written as UTF-8 without a mark.
  const TEncoding* GetEncoding() const { return FEncoding; }
  void LoadFromStream(TStream& stream, const TEncoding* encoding = nullptr);
  void LoadFromFile(const std::string& fileName, const TEncoding* encoding = nullptr);
  void SaveToStream(TStream& stream, const TEncoding* encoding = nullptr) const;
  void SaveToFile(const std::string& fileName, const TEncoding* encoding = nullptr) const;

  const std::vector<std::string>& Strings() const { return FStrings; }
  auto begin() const { return FStrings.begin(); }
  auto end() const { return FStrings.end(); }

 private:
  std::vector<std::string> FStrings;
  char FSeparator = '=';
  std::string FLineBreak{LineBreak};
  const TEncoding* FEncoding = nullptr;
};

}  // namespace vekt::platform::rtl
