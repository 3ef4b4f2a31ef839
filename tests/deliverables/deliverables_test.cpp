#include <gtest/gtest.h>

#include <string>

namespace vekt::vcl {
const char* PackageName();
}
namespace vekt::fmx {
const char* PackageName();
}

TEST(Deliverables, BothWidgetSetPackagesLinkAgainstTheEngine) {
  EXPECT_EQ(std::string(vekt::vcl::PackageName()), "VektVcl");
  EXPECT_EQ(std::string(vekt::fmx::PackageName()), "VektFmx");
}
