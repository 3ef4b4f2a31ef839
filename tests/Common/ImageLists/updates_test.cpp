#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Common/ImageLists/ListUpdates.h"

namespace vekt {
namespace {

// What leaving one level of the bracket did, in order: "R" rendered, "E"
// ended the widget set's update.
void Leave(int& aCounter, bool aNeedRecreate, std::string& aCalls, bool aRenderRaises = false) {
  EndImageListUpdate(
      aCounter, aNeedRecreate,
      [&] {
        aCalls += "R";
        if (aRenderRaises) throw std::runtime_error("render");
      },
      [&] { aCalls += "E"; });
}

TEST(ImageListUpdates, OnlyTheOutermostLevelRendersAndOnlyWhenAsked) {
  const struct {
    int Counter;
    bool Need;
    int CounterAfter;
    const char* Calls;
  } cases[] = {
      {3, true, 2, "E"},   // an inner level
      {1, true, 0, "RE"},  // the outermost
      {1, false, 0, "E"},  // nothing changed
      {0, true, 0, "RE"},  // an end without a begin stays at 0
  };
  for (const auto& c : cases) {
    int counter = c.Counter;
    std::string calls;
    Leave(counter, c.Need, calls);
    EXPECT_EQ(calls, c.Calls) << c.Counter << " " << c.Need;
    EXPECT_EQ(counter, c.CounterAfter) << c.Counter << " " << c.Need;
  }
}

TEST(ImageListUpdates, ARenderThatRaisesStillEndsTheWidgetSetsUpdate) {
  int counter = 1;
  std::string calls;
  EXPECT_THROW(Leave(counter, true, calls, true), std::runtime_error);
  EXPECT_EQ(calls, "RE");
  EXPECT_EQ(counter, 0);
}

}  // namespace
}  // namespace vekt
