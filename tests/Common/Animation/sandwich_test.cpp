/*
 * Checks how a sandwich orders the animations of one target and which value calls it makes on
 * them. The fakes write their calls into one shared log, so a test can compare the exact sequence
 * across animations. UpdateActiveAnimationStack picks and orders the contributing animations, then
 * ApplyAnimationValues resets the lowest one, applies the others' values into it and publishes it.
 * That lowest animation is the result element, and it must be cleared when another takes over its
 * role or when it is removed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Common/Animation/Sandwich.h"
#include "smil_test_support.h"

namespace vekt::test {
namespace {

using TCallLog = std::vector<std::string>;

// An animation with a fixed begin time, document order, contribution and
// replace/add behaviour that records the value calls made on it.
class TFakeAnimation : public TInterfacedObject, public virtual ISMILAnimation {
 public:
  TFakeAnimation(std::string aName, int32_t aBegin, int32_t aOrder, bool aOverwrites,
                 std::shared_ptr<TCallLog> aLog)
      : Name(std::move(aName)), Begin(aBegin), Order(aOrder), Overwrites(aOverwrites),
        Log(std::move(aLog)) {}

  std::string Name;
  int32_t Begin;
  int32_t Order;
  bool Overwrites;
  bool Contributing = true;
  // Shared by the fakes of a fixture, so entries from different animations keep their relative
  // order.
  std::shared_ptr<TCallLog> Log;

  int32_t GetDocumentOrderIndex() override { return Order; }
  RefPtr<ISMILTimedElement> GetTimedElement() override { return nullptr; }
  void SetTimedElement(ISMILTimedElement*) override {}
  void AnimatedValueClear() override { Log->push_back("clear " + Name); }
  void AnimatedValueReset() override { Log->push_back("reset " + Name); }
  // Positive when aOther has the higher priority, that is when it begins later or, on equal
  // begins, comes later in the document. For begins 0 and 500 the earlier one gets 500 - 0 = 500.
  // The other animation must be a TFakeAnimation too, as the cast result is used directly.
  int32_t Comparison(ISMILAnimation* aOther, const TSMILTime&) override {
    auto* other = dynamic_cast<TFakeAnimation*>(aOther);
    if (other->Begin == Begin) return other->Order - Order;
    return other->Begin - Begin;
  }
  bool IsContributing(const TSMILTime&) override { return Contributing; }
  void UpdateProgressState(const TSMILTime&) override {}
  void UpdateBeginTimes(ISMILTimedElement*) override {}
  void UpdateEndTimes(ISMILTimedElement*) override {}
  bool OverwritesAnimationValue() override { return Overwrites; }
  void ApplyAnimation(ISVGRoot*, ISMILAnimation* aResult) override {
    Log->push_back("apply " + Name + " into " + dynamic_cast<TFakeAnimation*>(aResult)->Name);
  }
  void ApplyResultsToTarget() override { Log->push_back("publish " + Name); }
};

struct TSandwichFixture : ::testing::Test {
  std::shared_ptr<TCallLog> Log = std::make_shared<TCallLog>();
  RefPtr<TSMILAnimationSandwich> Sandwich = MakeRef<TSMILAnimationSandwich>();

  RefPtr<TFakeAnimation> Add(const std::string& aName, int32_t aBegin, int32_t aOrder,
                             bool aOverwrites = true) {
    auto a = MakeRef<TFakeAnimation>(aName, aBegin, aOrder, aOverwrites, Log);
    Sandwich->Add(a.get());
    return a;
  }
  // Empties the log first, so the returned copy holds the calls of this round alone. The stack has
  // to be updated before values are applied, or a changed Contributing flag would not be seen.
  TCallLog Apply() {
    Log->clear();
    Sandwich->UpdateActiveAnimationStack(Ms(0));
    Sandwich->ApplyAnimationValues(nullptr);
    return *Log;
  }
};

// All four replace, so "first" is hidden and never applied, and "early" merely holds the result.
// Adding "late" twice must leave a single entry, as the final order shows.
TEST_F(TSandwichFixture, PriorityByBeginTimeThenDocumentOrder) {
  auto late = Add("late", 500, 0);
  Add("second", 100, 2);
  Add("first", 100, 1);
  Add("early", 0, 3);
  Sandwich->Add(late.get());  // already present
  // The top is applied over the replacing animation just below it.
  EXPECT_EQ(Apply(), (TCallLog{"reset early", "apply second into early", "apply late into early",
                               "publish early"}));
  std::vector<std::string> order;
  for (const auto& a : Sandwich->GetSandwich())
    order.push_back(dynamic_cast<TFakeAnimation*>(a.get())->Name);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "first", "second", "late"}));
}

// Work starts at "replace", the highest animation that overwrites, because whatever "base"
// computes would be lost. "base" is still the result element, being the lowest contributor.
TEST_F(TSandwichFixture, AdditiveAnimationsStackOnHighestReplacingOne) {
  Add("base", 0, 0);
  Add("replace", 0, 1);
  Add("add1", 0, 2, false);
  Add("add2", 0, 3, false);
  EXPECT_EQ(Apply(), (TCallLog{"reset base", "apply replace into base", "apply add1 into base",
                               "apply add2 into base", "publish base"}));
}

// With nothing that overwrites, no animation can be skipped, so the lowest is applied into itself
// first.
TEST_F(TSandwichFixture, AllAdditiveStartsAtLowest) {
  Add("a", 0, 0, false);
  Add("b", 0, 1, false);
  EXPECT_EQ(Apply(), (TCallLog{"reset a", "apply a into a", "apply b into a", "publish a"}));
}

// Comparison returns 0 for these, so the ordering must be stable for the result to be predictable.
TEST_F(TSandwichFixture, EqualPrioritiesKeepInsertionOrder) {
  Add("x", 0, 0, false);
  Add("y", 0, 0, false);
  Add("z", 0, 0, false);
  EXPECT_EQ(Apply(), (TCallLog{"reset x", "apply x into x", "apply y into x", "apply z into x",
                               "publish x"}));
}

TEST_F(TSandwichFixture, ResultElementChangeClearsOldValue) {
  auto low = Add("low", 0, 0);
  Add("high", 0, 1, false);
  Apply();
  // This hands the result role from "low" to "high". The old value on "low" is cleared before
  // "high" is reset, otherwise it would linger.
  low->Contributing = false;
  EXPECT_EQ(Apply(), (TCallLog{"clear low", "reset high", "apply high into high", "publish high"}));
}

TEST_F(TSandwichFixture, NothingContributingAppliesNothing) {
  auto a = Add("a", 0, 0);
  a->Contributing = false;
  Sandwich->UpdateActiveAnimationStack(Ms(0));
  EXPECT_FALSE(Sandwich->ApplyAnimationValues(nullptr));
}

TEST_F(TSandwichFixture, RemoveResultElementClearsItsValue) {
  auto low = Add("low", 0, 0);
  auto high = Add("high", 0, 1, false);
  Apply();
  Log->clear();
  // "high" only fed its value into "low", so taking it out clears nothing. The apply that follows
  // has no stack update before it, which shows that Remove also drops the animation from the
  // active stack.
  Sandwich->Remove(high.get());
  EXPECT_TRUE(Log->empty());
  Sandwich->ApplyAnimationValues(nullptr);
  EXPECT_EQ(*Log, (TCallLog{"reset low", "apply low into low", "publish low"}));
  Log->clear();
  // "low" holds the published result, so removing it must clear that value at once.
  Sandwich->Remove(low.get());
  EXPECT_EQ(*Log, (TCallLog{"clear low"}));
  EXPECT_FALSE(Sandwich->ApplyAnimationValues(nullptr));
  EXPECT_TRUE(Sandwich->IsEmpty());
}

}  // namespace
}  // namespace vekt::test
