#include <gtest/gtest.h>

#include "Common/Core/IntfPathData.h"
#include "Common/Core/IntfRender.h"

using namespace vekt;

namespace {

// A minimal print job: enough to show that the interfaces are implementable
// and that their queries and lifetimes follow the object model.
struct TCountingPrintJob : TInterfacedObject, ISVGPrintJob {
  void BeginPage() override { ++FPages; }
  void EndPage() override { ++FEnded; }
  int FPages = 0;
  int FEnded = 0;
};

}  // namespace

TEST(Interfaces, ImplementedInterfacesAnswerQueries) {
  RefPtr<ISVGPrintJob> job = MakeRef<TCountingPrintJob>();
  job->BeginPage();
  job->EndPage();
  auto* counting = dynamic_cast<TCountingPrintJob*>(job.get());
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(counting->FPages, 1);
  EXPECT_EQ(counting->FEnded, 1);
  EXPECT_FALSE(Supports<ISVGRenderContext>(job));
  EXPECT_FALSE(Supports<ISVGBuffer>(job));
}
