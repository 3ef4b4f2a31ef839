/*
 * Exercises component ownership and the messages components send each other when one goes. An
 * owner holds a reference to its components, so they live until the owner releases them, even when
 * no one else refers to them. Links without ownership are plain pointers, cleared through free
 * notifications. A watcher writes what happens to a log, so the tests can check both the order and
 * the number of events.
 */
#include "platform/rtl/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vekt::platform::rtl;

namespace {

// Records what it is told and drops its plain pointer to a component that
// goes, as a component with a link to another one does.
class TWatcher : public TComponent {
 public:
  // The log is borrowed and must outlive the watcher, whose destructor still writes to it; null
  // turns logging off.
  explicit TWatcher(std::vector<std::string>* aLog = nullptr) : FLog(aLog) {}
  ~TWatcher() override {
    if (FLog) FLog->push_back("destroyed");
  }
  TComponent* Linked = nullptr;

 protected:
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    if (FLog)
      FLog->push_back(aOperation == TOperation::opInsert ? "insert" : "remove");
    // The reference taken here is released while the component is already being destroyed, and
    // that release must not start a second destruction.
    if (aOperation == TOperation::opRemove && aComponent == Linked) {
      // A handler may take a reference to the component while it goes.
      RefPtr<TComponent> transient(aComponent);
      Linked = nullptr;
    }
  }

 private:
  std::vector<std::string>* FLog;
};

TEST(ComponentTest, OwnerKeepsItsComponentsUntilItGoes) {
  std::vector<std::string> log;
  auto owner = CreateComponent<TWatcher>(nullptr);
  // The reference returned here ends with this statement. The raw pointer stays valid because the
  // owner keeps its own reference.
  TComponent* child = CreateComponent<TWatcher>(owner.get(), &log).get();
  ASSERT_EQ(owner->GetComponentCount(), 1);
  EXPECT_EQ(owner->GetComponent(0), child);
  EXPECT_EQ(child->GetOwner(), owner.get());
  EXPECT_THROW(owner->GetComponent(1), EListError);

  // Dropping the last reference destroys the owner, which releases the child; the single log entry
  // shows that it was destroyed once.
  owner = nullptr;
  EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
}

TEST(ComponentTest, InsertMovesBetweenOwnersAndRefusesCycles) {
  auto a = CreateComponent<TComponent>(nullptr);
  auto b = CreateComponent<TComponent>(nullptr);
  auto c = CreateComponent<TComponent>(a.get());
  // Inserting a component that has an owner takes it out of that owner first, so it is never
  // listed in two places.
  b->InsertComponent(c.get());
  EXPECT_EQ(a->GetComponentCount(), 0);
  EXPECT_EQ(c->GetOwner(), b.get());

  // b owns c at this point. If c owned b as well, each would keep the other alive and neither
  // could be destroyed.
  EXPECT_THROW(c->InsertComponent(b.get()), EComponentError);
  EXPECT_THROW(c->InsertComponent(c.get()), EComponentError);
  b->RemoveComponent(c.get());
  EXPECT_EQ(c->GetOwner(), nullptr);
  // The owner gave up its reference, and the one left is the local variable's.
  EXPECT_EQ(c->RefCount(), 1);
}

TEST(ComponentTest, FreeNotificationWorksBothWaysAndCanBeWithdrawn) {
  std::vector<std::string> log;
  auto watcher = CreateComponent<TWatcher>(nullptr, &log);
  auto target = CreateComponent<TComponent>(nullptr);
  watcher->Linked = target.get();
  target->FreeNotification(watcher.get());
  target->FreeNotification(watcher.get());  // once only
  // The plain pointer in the watcher does not keep the target alive, so the target is destroyed
  // here and the watcher told once, in spite of the double request.
  target = nullptr;
  EXPECT_EQ(watcher->Linked, nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"remove"});

  // The watcher going first leaves no stale link behind in the target.
  auto other = CreateComponent<TWatcher>(nullptr);
  // The link is recorded at both ends. The watcher goes first here, so the later destruction of
  // the other must not reach for it.
  watcher->FreeNotification(other.get());
  watcher = nullptr;
  other = nullptr;

  log.clear();
  auto kept = CreateComponent<TWatcher>(nullptr, &log);
  auto gone = CreateComponent<TComponent>(nullptr);
  gone->FreeNotification(kept.get());
  gone->RemoveFreeNotification(kept.get());
  gone = nullptr;
  EXPECT_TRUE(log.empty());
}

TEST(ComponentTest, DesigningSpreadsToOwnedComponentsAndLoadedEndsLoading) {
  auto owner = CreateComponent<TComponent>(nullptr);
  // One component joins before the flag is set and one after, since the state has to spread to
  // existing components and be taken over by new ones.
  auto before = CreateComponent<TComponent>(owner.get());
  owner->SetDesigning(true);
  auto after = CreateComponent<TComponent>(owner.get());
  EXPECT_TRUE(before->InState(csDesigning));
  EXPECT_TRUE(after->InState(csDesigning));

  owner->SetLoading(true);
  EXPECT_TRUE(after->InState(csLoading));
  // Ends loading for this component alone; its owner stays in the loading state until its own
  // call.
  after->Loaded();
  EXPECT_FALSE(after->InState(csLoading));
  EXPECT_TRUE(owner->InState(csLoading));
}

}  // namespace
