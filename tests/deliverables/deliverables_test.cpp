/*
 * Links both widget-set packages into one program and checks their start-up against the one table
 * that maps XML tags to element classes. The table is copied before and after start-up, and the
 * two copies are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Common/Elements/XmlDocument.h"
#include "Common/UseImage/UseImage.h"
#include "crossplatform/Package.h"
#include "windows/Package.h"

namespace {

using vekt::platform::xml::TNodeClassInfo;
using vekt::platform::xml::TXMLNodeClass;
using vekt::platform::xml::XMLNodeClassOf;

// Returns the class of the first binding for the tag, or null when there is none, which fails the
// comparisons below.
TXMLNodeClass ClassOf(const std::vector<TNodeClassInfo>& aBindings, const std::string& aTag) {
  for (const TNodeClassInfo& binding : aBindings) {
    if (binding.NodeName == aTag) return binding.NodeClass;
  }
  return nullptr;
}

TEST(Deliverables, BothWidgetSetPackagesLinkAgainstTheEngine) {
  EXPECT_EQ(std::string(vekt::vcl::PackageName()), "VektVcl");
  EXPECT_EQ(std::string(vekt::fmx::PackageName()), "VektFmx");
}

TEST(Deliverables, StartUpBindsTheElementFamiliesOnceFromAnyThread) {
  using vekt::TSVGXMLDocument;
  // This copy has to be taken before any package start-up in the process, as the checks below
  // expect the plain element class.
  const std::vector<TNodeClassInfo> before = TSVGXMLDocument::ClassDocBindings();
  // The core alone leaves the family's tags to the plain element.
  EXPECT_EQ(ClassOf(before, "use"), XMLNodeClassOf<vekt::TSVGElement>);
  EXPECT_EQ(ClassOf(before, "image"), XMLNodeClassOf<vekt::TSVGElement>);

  std::vector<std::thread> threads;
  // Odd passes start one package and even passes the other, so each is started twice, with the
  // threads free to overlap.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back(i % 2 ? vekt::vcl::InitializePackage : vekt::fmx::InitializePackage);
  for (std::thread& thread : threads) thread.join();
  // One more call after the threads are done covers plain repetition.
  vekt::vcl::InitializePackage();

  const std::vector<TNodeClassInfo> after = TSVGXMLDocument::ClassDocBindings();
  EXPECT_EQ(ClassOf(after, "use"), XMLNodeClassOf<vekt::TSVGUse>);
  EXPECT_EQ(ClassOf(after, "image"), XMLNodeClassOf<vekt::TSVGImage>);
  // Rebinding keeps every tag once, in its place.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].NodeName, before[i].NodeName);
}

}  // namespace
