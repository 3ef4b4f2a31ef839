#pragma once
// A temporary folder for the documents of one test, removed afterwards
// unless it was asked to be kept.

#include <filesystem>
#include <string>

namespace vekt::hostile {

class TTempTree {
 public:
  TTempTree();
  // The folder aKeep (made as needed), left in place afterwards so its
  // documents can be measured or looked at.
  explicit TTempTree(const std::filesystem::path& aKeep);
  ~TTempTree();
  TTempTree(const TTempTree&) = delete;
  TTempTree& operator=(const TTempTree&) = delete;

  const std::filesystem::path& Root() const { return FRoot; }
  // Writes aBytes to aRelative below the root (folders made as needed) and
  // returns the full path.
  std::string Write(const std::string& aRelative, const std::string& aBytes) const;

 private:
  std::filesystem::path FRoot;
  bool FKeep = false;
};

}  // namespace vekt::hostile
