#include "Common/Core/FileAccess.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vekt {

namespace fs = std::filesystem;

std::string FileBesideDocument(const std::string& aPath, const std::string& aDocumentPath) {
  if (aDocumentPath.empty()) return std::string();
  std::error_code error;
  // The document itself need not exist as a file: a document read from
  // text may be named after where it belongs.
  const fs::path document = fs::absolute(aDocumentPath, error);
  return error ? std::string() : FileInFolder(aPath, document.parent_path().string());
}

std::string FileInFolder(const std::string& aPath, const std::string& aFolder) {
  if (aPath.empty() || aFolder.empty()) return std::string();
  std::error_code error;
  const fs::path folder = fs::canonical(aFolder, error);
  if (error) return std::string();
  const fs::path file = fs::canonical(aPath, error);
  if (error) return std::string();
  // Component by component, so that "/a/bc" is not taken to lie in "/a/b".
  const auto [inFolder, inFile] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  if (inFolder != folder.end() || inFile == file.end()) return std::string();
  return file.string();
}

}  // namespace vekt
