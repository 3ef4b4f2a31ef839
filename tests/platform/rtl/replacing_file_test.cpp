// Files replaced only when complete.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFile.h"
#include "tests/support/TempFiles.h"

namespace vekt::platform::rtl {
namespace {

// Binary mode and raw buffer iterators keep every byte, including whitespace and line breaks.
std::string ReadAll(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the direct entries only, folders included, without descending into subfolders.
size_t FilesIn(const std::string& aFolder) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder)) {
    (void)entry;
    ++files;
  }
  return files;
}

TEST(SaveFileReplacing, AFailedWriteLeavesTheOldFile) {
  testing_support::TTempFolder folder("replacing-");
  const std::string file = folder.File("icon.png");
  // Builds a writer callback that holds its own copy of the text, so the callback does not depend
  // on the argument's lifetime.
  auto write = [](const std::string& aText) {
    return [aText](TStream& aStream) { aStream.WriteBuffer(aText.data(), static_cast<int64_t>(aText.size())); };
  };
  SaveFileReplacing(file, write("first"));
  EXPECT_EQ(ReadAll(file), "first");
  // The writer emits 3 bytes and then throws. The exception must reach the caller, and those bytes
  // must not reach the target.
  EXPECT_THROW(SaveFileReplacing(file,
                                 [](TStream& aStream) {
                                   aStream.WriteBuffer("par", 3);
                                   throw Exception("render failed");
                                 }),
               Exception);
  EXPECT_EQ(ReadAll(file), "first");
  SaveFileReplacing(file, write("second"));
  EXPECT_EQ(ReadAll(file), "second");
  EXPECT_THROW(SaveFileReplacing(folder.File("missing/icon.png"), write("x")), EFCreateError);
  // One entry means that neither the failed write nor the failed create left anything beside
  // icon.png.
  EXPECT_EQ(FilesIn(folder.File("")), 1u);
}

// A writer may seek back to fill in what it learns later (sizes, offsets);
// a file never committed leaves nothing, and a failed rename is reported.
TEST(ReplacingFile, SeeksAndCommitsOnlyWhenAsked) {
  testing_support::TTempFolder folder("replacing-");
  const std::string target = folder.File("out.bin");
  {
    TReplacingFile file(target);
    // Writes 8 bytes with a 4-byte placeholder. The seek to 0 lets "head" overwrite just the dots,
    // so the end is still at 8.
    file.WriteBuffer("....tail", 8);
    file.Seek(0, TSeekOrigin::soBeginning);
    file.WriteBuffer("head", 4);
    EXPECT_EQ(file.Seek(0, TSeekOrigin::soEnd), 8);
    EXPECT_FALSE(std::filesystem::exists(target)) << "not before the commit";
    file.Commit();
  }
  EXPECT_EQ(ReadAll(target), "headtail");
  {
    // Destroyed without Commit, so its 4 bytes are dropped and the earlier "headtail" stays in
    // place.
    TReplacingFile abandoned(target);
    abandoned.WriteBuffer("lost", 4);
  }
  EXPECT_EQ(ReadAll(target), "headtail");
  EXPECT_EQ(FilesIn(folder.File("")), 1u) << "no partial file left";
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directory(folder.File("taken"));
  // This nested folder is not counted below, because FilesIn looks at one level only.
  std::filesystem::create_directory(folder.File("taken/inside"));
  TReplacingFile file(folder.File("taken"));
  file.WriteBuffer("x", 1);
  EXPECT_THROW(file.Commit(), EWriteError);
  // The two entries are out.bin and taken. The count is made while file is still alive, so the
  // failed Commit itself must have left no partial file in the folder.
  EXPECT_EQ(FilesIn(folder.File("")), 2u);
}

}  // namespace
}  // namespace vekt::platform::rtl
