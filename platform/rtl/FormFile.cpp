#include "platform/rtl/FormFile.h"

#include <charconv>

#include "platform/rtl/Exception.h"

namespace vekt::platform::rtl {

namespace {

constexpr int64_t kMaxFormText = 1 << 20;

std::string Trim(const std::string& aText) {
  const size_t first = aText.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = aText.find_last_not_of(" \t\r");
  return aText.substr(first, last - first + 1);
}

bool IsIdent(const std::string& aText) {
  if (aText.empty()) return false;
  for (char c : aText) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return !(aText[0] >= '0' && aText[0] <= '9');
}

[[noreturn]] void Malformed(size_t aLine, const std::string& aWhat) {
  throw EReadError("Form file line " + std::to_string(aLine) + ": " + aWhat);
}

}  // namespace

void TFormWriter::WriteInteger(const std::string& aName, int64_t aValue) {
  FProperties.push_back({aName, std::to_string(aValue)});
}

void TFormWriter::WriteBoolean(const std::string& aName, bool aValue) {
  FProperties.push_back({aName, aValue ? "True" : "False"});
}

int64_t TFormValue::AsInteger() const {
  int64_t value = 0;
  const char* end = FText.data() + FText.size();
  const auto result = std::from_chars(FText.data(), end, value);
  if (FText.empty() || result.ec != std::errc() || result.ptr != end) throw EReadError("Invalid property value");
  return value;
}

bool TFormValue::AsBoolean() const {
  if (FText == "True") return true;
  if (FText == "False") return false;
  throw EReadError("Invalid property value");
}

void WriteComponentText(TStream& aStream, const std::string& aName, const std::string& aClassName,
                        const std::function<void(TFormWriter&)>& aWrite) {
  TFormWriter writer;
  if (aWrite) aWrite(writer);
  std::string text = "object " + aName + ": " + aClassName + "\n";
  for (const TFormWriter::TProperty& property : writer.Properties())
    text += "  " + property.Name + " = " + property.Value + "\n";
  text += "end\n";
  aStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

std::string ReadComponentText(TStream& aStream, const std::string& aClassName,
                              const std::function<void(const std::string& aName, const TFormValue& aValue)>& aRead) {
  const int64_t available = aStream.GetSize() - aStream.GetPosition();
  if (available > kMaxFormText) throw EReadError("Form file too large");
  std::string text(static_cast<size_t>(available > 0 ? available : 0), '\0');
  if (!text.empty()) aStream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));

  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  size_t index = 0;
  while (index < lines.size() && lines[index].empty()) ++index;
  if (index >= lines.size() || lines[index].rfind("object ", 0) != 0) Malformed(index + 1, "object expected");
  const std::string header = lines[index].substr(7);
  const size_t colon = header.find(':');
  if (colon == std::string::npos) Malformed(index + 1, "class name expected");
  const std::string name = Trim(header.substr(0, colon));
  const std::string className = Trim(header.substr(colon + 1));
  if (!name.empty() && !IsIdent(name)) Malformed(index + 1, "invalid object name");
  if (className != aClassName) Malformed(index + 1, "class " + aClassName + " expected");
  for (++index; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (line.empty()) continue;
    if (line == "end") return name;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) Malformed(index + 1, "property expected");
    const std::string property = Trim(line.substr(0, equals));
    if (!IsIdent(property)) Malformed(index + 1, "invalid property name");
    if (aRead) aRead(property, TFormValue(Trim(line.substr(equals + 1))));
  }
  Malformed(lines.size(), "end expected");
}

}  // namespace vekt::platform::rtl
