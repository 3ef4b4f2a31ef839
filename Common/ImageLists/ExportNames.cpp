/*
 * Builds export file names from user text and maps image types to file extensions and back. The
 * functions share no state and return new strings. ExportItemName and ExportImageName leave
 * separators and dots as the user typed them, so their result still has to go through
 * SafeExportName before an extension is added.
 */
#include "Common/ImageLists/ExportNames.h"

#include <filesystem>

#include "Common/Core/StringUtils.h"

namespace vekt {

std::string SafeExportName(std::string_view aName) {
  std::string result;
  result.reserve(aName.size());
  for (const char c : aName) {
    // A signed char would make UTF-8 bytes above 0x7F negative, and the test below 0x20 would then
    // turn them into "_".
    const auto u = static_cast<unsigned char>(c);
    result += (u < 0x20 || u == 0x7F || c == '/' || c == '\\') ? '_' : c;
  }
  // Each pass shortens the text by one character, so the loop ends: "a....b" becomes "a_..b", then
  // "a__b".
  for (size_t at; (at = result.find("..")) != std::string::npos;) result.replace(at, 2, "_");
  if (result.empty() || result == ".") result = "_";
  return result;
}

namespace {

std::string_view Trimmed(std::string_view aText) {
  const size_t first = aText.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const size_t last = aText.find_last_not_of(" \t\r\n\f\v");
  return aText.substr(first, last - first + 1);
}

}  // namespace

std::string ExportItemName(std::string_view aName, int aIndex) {
  const std::string_view name = Trimmed(aName);
  if (name.empty()) return "Image" + std::to_string(aIndex);
  return std::string(name);
}

std::string ExportImageName(std::string_view aStyleName, std::string_view aSVGName, int aSVGIndex,
                            std::string_view aSeparator) {
  std::string base = ExportItemName(aSVGName, aSVGIndex);
  if (aStyleName.empty()) return base;
  std::string result(aStyleName);
  result.append(aSeparator).append(base);
  return result;
}

std::string ExportSizeText(int aWidth, int aHeight) {
  return std::to_string(aWidth) + "x" + std::to_string(aHeight);
}

const char* ExportExtension(TSVGExportImageType aType) {
  switch (aType) {
    case etBmp: return ".bmp";
    case etJpg: return ".jpg";
    case etPng: return ".png";
    case etIco: return ".ico";
    case etSvg: return ".svg";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

bool ExportImageTypeFromFileName(std::string_view aFileName, TSVGExportImageType& aType) {
  const std::string name = std::filesystem::path(std::string(aFileName)).filename().string();
  // Only the last path component is searched, so "/a.b/icon" has no extension; aType keeps its
  // value whenever the result is false.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = AsciiLower(std::string_view(name).substr(dot));
  if (ext == ".bmp") aType = etBmp;
  else if (ext == ".png") aType = etPng;
  else if (ext == ".jpg" || ext == ".jpeg") aType = etJpg;
  else if (ext == ".ico") aType = etIco;
  else if (ext == ".svg") aType = etSvg;
  else return false;
  return true;
}

std::string ExtractName(std::string_view aFileName) {
  const size_t slash = aFileName.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? aFileName : aFileName.substr(slash + 1);
  // Without a dot, find gives npos and substr keeps the whole name; ".svg" gives an empty one.
  return std::string(name.substr(0, name.find('.')));
}

}  // namespace vekt
