#pragma once
// A folder of its own per test, removed afterwards, and the output of a
// shell command, for tests that write files and read them with tools.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vekt::testing_support {

class TTempFolder {
 public:
  explicit TTempFolder(const std::string& aPrefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a slash ("Name/0"): taken as it is,
    // it would make a folder inside another, and only the inner one would
    // be removed.
    std::string name = info ? info->name() : "outside-a-test";
    for (char& c : name)
      if (c == '/') c = '-';
    FPath = std::filesystem::temp_directory_path() / (aPrefix + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FPath);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string File(const std::string& aName) const { return (FPath / aName).string(); }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

inline std::string RunCommand(const std::string& aCommand) {
  std::string out;
  if (FILE* pipe = popen(aCommand.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// pdfinfo's "W x H pts (name)" of each page of a PDF file.
inline std::vector<std::string> PdfPageSizes(const std::string& aFile) {
  std::istringstream info(RunCommand("pdfinfo -f 1 -l 99 '" + aFile + "'"));
  std::vector<std::string> sizes;
  for (std::string line; std::getline(info, line);) {
    const size_t at = line.find(" size:");
    if (line.rfind("Page ", 0) != 0 || at == std::string::npos) continue;
    sizes.push_back(line.substr(line.find_first_not_of(' ', at + 6)));
  }
  return sizes;
}

}  // namespace vekt::testing_support
