/*
 * mkdtemp fills in the X's of the pattern in place, so that string becomes the root, and the
 * destructor deletes it through the error_code overload, where a failed removal does not throw.
 */
#include "TempTree.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vekt::hostile {

namespace fs = std::filesystem;

TTempTree::TTempTree() {
  std::string pattern = (fs::temp_directory_path() / "vekt-hostile-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  FRoot = pattern;
}

TTempTree::TTempTree(const fs::path& aKeep) : FRoot(aKeep), FKeep(true) { fs::create_directories(FRoot); }

TTempTree::~TTempTree() {
  if (FKeep) return;
  std::error_code error;
  fs::remove_all(FRoot, error);
}

std::string TTempTree::Write(const std::string& aRelative, const std::string& aBytes) const {
  // aRelative must be relative: joining an absolute path would drop FRoot.
  const fs::path path = FRoot / aRelative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(aBytes.data(), static_cast<std::streamsize>(aBytes.size()));
  return path.string();
}

}  // namespace vekt::hostile
