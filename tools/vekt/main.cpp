// vekt: the command-line front end. For now it reads SVG files and prints a
// summary of what the XML reader found in each.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Common/Xml/XMLReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

namespace {

// Totals for one file. The map keeps element names sorted, so they print alphabetically, while
// entities keep the order they were reported in, repeats included.
struct Summary {
  std::map<std::string, int> elements;
  int elementCount = 0;
  int attributeCount = 0;
  std::vector<std::string> entities;
  size_t textChars = 0;
  int comments = 0;
};

void Print(const std::string& fileName, const std::string& encoding, const Summary& s) {
  std::printf("%s\n", fileName.c_str());
  std::printf("  encoding:        %s\n", encoding.c_str());
  std::printf("  elements:        %d", s.elementCount);
  // The first item is preceded by the opening bracket and later ones by a comma: two g and one svg
  // print as " (g 2, svg 1)". With no items neither bracket appears.
  const char* separator = " (";
  for (const auto& [name, count] : s.elements) {
    std::printf("%s%s %d", separator, name.c_str(), count);
    separator = ", ";
  }
  std::printf("%s\n", s.elements.empty() ? "" : ")");
  std::printf("  attributes:      %d\n", s.attributeCount);
  std::printf("  entities:        %zu", s.entities.size());
  separator = " (";
  for (const auto& name : s.entities) {
    std::printf("%s%s", separator, name.c_str());
    separator = ", ";
  }
  std::printf("%s\n", s.entities.empty() ? "" : ")");
  std::printf("  text characters: %zu\n", s.textChars);
  std::printf("  comments:        %d\n", s.comments);
}

// Reads one file; prints its summary or the error. False on failure.
bool Summarize(const std::string& fileName) {
  using vekt::TSVGXMLReader;
  using vekt::platform::rtl::TStringList;
  Summary s;
  TSVGXMLReader reader;
  // The handlers hold s by reference, so it has to live until Parse returns.
  reader.OnElementStart = [&](TSVGXMLReader&, const std::string& name, TStringList& attributes,
                              bool&) {
    ++s.elements[name];
    ++s.elementCount;
    s.attributeCount += attributes.Count();
  };
  reader.OnEntity = [&](TSVGXMLReader&, const std::string& name, const std::string&,
                        const std::string&, const std::string&,
                        const std::string&) { s.entities.push_back(name); };
  reader.OnCharacters = [&](TSVGXMLReader&, const std::string& text) {
    // Not text.size(), because a character outside ASCII takes several bytes in UTF-8.
    s.textChars += vekt::platform::rtl::Utf8Length(text);
  };
  // Must follow the assignment of OnCharacters, whose handler it takes over; CDATA text thus adds
  // to the same total.
  reader.OnCData = reader.OnCharacters;
  reader.OnComment = [&](TSVGXMLReader&, const std::string&) { ++s.comments; };
  try {
    // When this throws, the counts gathered so far are dropped, as Print comes after it.
    reader.Parse(fileName);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", fileName.c_str(), e.what());
    return false;
  }
  Print(fileName, std::string(reader.Encoding()->EncodingName()), s);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vekt FILE.svg...\n");
    return 2;
  }
  bool ok = true;
  // Summarize stands before the && so that it runs for each file even after an earlier one failed.
  for (int i = 1; i < argc; ++i) ok = Summarize(argv[i]) && ok;
  return ok ? 0 : 1;
}
