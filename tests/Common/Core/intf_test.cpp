/*
 * Proves with two small local classes that the interfaces can be implemented on TInterfacedObject
 * and handled through RefPtr. One test calls through an interface pointer and queries for
 * interfaces the object lacks, the other views one object through a derived and a base interface
 * at the same time.
 */
#include <gtest/gtest.h>

#include "Common/Core/Intf.h"
#include "Common/Core/IntfPathData.h"
#include "Common/Core/IntfRender.h"

using namespace vekt;

namespace {

// A minimal print job: enough to show that the interfaces are implementable
// and that their queries and lifetimes follow the object model.
struct TCountingPrintJob : TInterfacedObject, ISVGPrintJob {
  RefPtr<ISVGRenderContext> BeginPage(double, double) override {
    ++FPages;
    return nullptr;
  }
  void EndPage() override { ++FEnded; }
  int FPages = 0;
  int FEnded = 0;
};

}  // namespace

TEST(Interfaces, ImplementedInterfacesAnswerQueries) {
  RefPtr<ISVGPrintJob> job = MakeRef<TCountingPrintJob>();
  EXPECT_FALSE(job->BeginPage(100, 200));
  job->EndPage();
  // The counters are not part of the interface, so the test casts back to the struct. The raw
  // pointer owns nothing and is valid only while job holds the object.
  auto* counting = dynamic_cast<TCountingPrintJob*>(job.get());
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(counting->FPages, 1);
  EXPECT_EQ(counting->FEnded, 1);
  EXPECT_FALSE(Supports<ISVGRenderContext>(job));
  EXPECT_FALSE(Supports<ISVGBuffer>(job));
}

#include "Common/Core/IntfText.h"

TEST(Interfaces, FontInterfacesShareOneCount) {
  struct TFontCollection : TInterfacedObject, ISVGCustomFontCollection {
    bool SelectByFamilyName(const std::string& aFamilyName,
                            RefPtr<ISVGFontFamily>& aFontFamily) override {
      // Cleared on success and failure alike; the return value alone tells whether the name
      // matched.
      aFontFamily = nullptr;
      return aFamilyName == FLoaded;
    }
    void LoadFromFile(const std::string& aFileName) override { FLoaded = aFileName; }
    void LoadFromStream(platform::rtl::TStream&) override {}
    std::string FLoaded;
  };
  RefPtr<ISVGCustomFontCollection> custom = MakeRef<TFontCollection>();
  // Converting to the base interface adds a reference to the same object instead of copying it, so
  // the name loaded through custom is found through plain and the count ends at 2.
  RefPtr<ISVGFontCollection> plain = custom;
  custom->LoadFromFile("Face");
  RefPtr<ISVGFontFamily> family;
  EXPECT_TRUE(plain->SelectByFamilyName("Face", family));
  EXPECT_FALSE(plain->SelectByFamilyName("Other", family));
  EXPECT_EQ(custom->RefCount(), 2);
}
