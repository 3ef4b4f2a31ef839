// The main of test programs that build documents the way the deliverables
// do: every element family is registered before the first test runs.
#include <gtest/gtest.h>

#include "Common/Package.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vekt::RegisterVektElements();
  return RUN_ALL_TESTS();
}
