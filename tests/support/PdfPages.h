#pragma once
// The number of pages of a PDF file, counted by its page objects.

#include <fstream>
#include <sstream>
#include <string>

namespace vekt::testing_support {

inline int PdfPageCount(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  int pages = 0;
  for (size_t at = s.find("/Type /Page"); at != std::string::npos; at = s.find("/Type /Page", at + 1))
    pages += s.compare(at, 12, "/Type /Pages") != 0;
  return pages;
}

}  // namespace vekt::testing_support
