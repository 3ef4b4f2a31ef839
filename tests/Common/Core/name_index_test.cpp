#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Core/NameIndex.h"

using namespace vekt;

namespace {

TEST(NameIndexTest, FindsEachNameAtItsPositionAndNothingElse) {
  // Enough names that many share a slot and probe past each other.
  std::vector<std::string> storage;
  for (int i = 0; i < 500; ++i) storage.push_back("name-" + std::to_string(i));
  storage.push_back("fill");
  storage.push_back("");
  std::vector<std::string_view> names(storage.begin(), storage.end());
  names.push_back("fill");  // a repeat is found at its first position
  const TSVGNameIndex index(names);
  for (size_t i = 0; i < storage.size(); ++i) EXPECT_EQ(index.Find(storage[i]), static_cast<int>(i)) << storage[i];
  for (const char* other : {"name-", "name-5000", "Fill", "fil", "fills", "name-1 ", "x"})
    EXPECT_EQ(index.Find(other), -1) << other;
}

TEST(NameIndexTest, EmptyIndexFindsNothing) {
  const TSVGNameIndex index({});
  EXPECT_EQ(index.Find("fill"), -1);
  EXPECT_EQ(index.Find(""), -1);
}

}  // namespace
