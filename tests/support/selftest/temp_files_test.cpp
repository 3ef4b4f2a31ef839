// The shared test helpers clean up after themselves.

#include <fstream>

#include "tests/support/TempFiles.h"

namespace vekt::testing_support {
namespace {

// A parameterised test's folder lies directly in the temporary folder and
// goes with all it holds: one named after the test as it is ("Name/0")
// left an empty folder behind for every run.
class TempFolderTest : public ::testing::TestWithParam<int> {};

TEST_P(TempFolderTest, IsRemovedWithWhatItHolds) {
  std::filesystem::path made;
  {
    TTempFolder folder("vekt-support-");
    made = folder.Path();
    std::ofstream(folder.File("file.txt")) << "x";
    std::filesystem::create_directories(made / "inner");
    EXPECT_EQ(made.parent_path(), std::filesystem::temp_directory_path());
  }
  EXPECT_FALSE(std::filesystem::exists(made));
}

INSTANTIATE_TEST_SUITE_P(Runs, TempFolderTest, ::testing::Values(0));

}  // namespace
}  // namespace vekt::testing_support
