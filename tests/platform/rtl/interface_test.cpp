/*
 * Checks an intrusive reference count: the count lives in the object, RefPtr raises and lowers it,
 * and the object is deleted when its last RefPtr lets go. The test classes add one to an int
 * through a pointer when destroyed. Each test declares that int before its pointers, so it
 * outlives the objects that write to it.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Interface.h"

using namespace vekt::platform::rtl;

namespace {

// IShape and INamed both inherit IInterface virtually, so in Square they share one base subobject
// rather than bringing one each.
struct IShape : virtual IInterface {
  virtual int Sides() const = 0;
};
struct INamed : virtual IInterface {
  virtual const char* Name() const = 0;
};

struct Square : TInterfacedObject, IShape, INamed {
  explicit Square(int* freed) : FFreed(freed) {}
  ~Square() override { ++*FFreed; }
  int Sides() const override { return 4; }
  const char* Name() const override { return "square"; }
  int* FFreed;
};

// A parent owns its children; children point back without counting.
struct Node : TInterfacedObject {
  explicit Node(int* freed) : FFreed(freed) {}
  ~Node() override { ++*FFreed; }
  RefPtr<Node> FChild;
  Node* FParent = nullptr;
  int* FFreed;
};

}  // namespace

TEST(Interface, OneCountAcrossInterfacesAndQueries) {
  int freed = 0;
  {
    RefPtr<IShape> shape = MakeRef<Square>(&freed);
    EXPECT_EQ(shape->RefCount(), 1);
    RefPtr<INamed> named = Supports<INamed>(shape);
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->Name(), "square");
    EXPECT_EQ(shape->RefCount(), 2);
    // Dropping the first interface takes the count from 2 to 1, and the object lives on through
    // the other interface.
    shape = nullptr;
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(named->RefCount(), 1);
  }
  EXPECT_EQ(freed, 1);
}

TEST(Interface, MovesAndSelfAssignmentKeepTheCount) {
  int freed = 0;
  RefPtr<Square> a = MakeRef<Square>(&freed);
  RefPtr<Square> b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(b->RefCount(), 1);
  RefPtr<Square>& alias = b;
  b = alias;
  EXPECT_EQ(b->RefCount(), 1);
  // Assigning the raw pointer already held must not let the count touch zero on the way, or the
  // object would be deleted and b left dangling.
  b = b.get();
  EXPECT_EQ(b->RefCount(), 1);
  b = nullptr;
  EXPECT_EQ(freed, 1);
}

TEST(Interface, BackLinksDoNotKeepParentsAlive) {
  int freed = 0;
  {
    RefPtr<Node> parent = MakeRef<Node>(&freed);
    parent->FChild = MakeRef<Node>(&freed);
    // A counted link here would form a cycle in which neither count reaches zero, and freed would
    // stay at 0.
    SetWeak(parent->FChild->FParent, parent.get());
    EXPECT_EQ(parent->RefCount(), 1);
    EXPECT_EQ(parent->FChild->FParent, parent.get());
  }
  // The parent's destructor adds one, then its FChild member is destroyed and releases the child,
  // which adds the second.
  EXPECT_EQ(freed, 2);
}

TEST(Interface, CopiesStartUnowned) {
  int freed = 0;
  RefPtr<Square> a = MakeRef<Square>(&freed);
  // Copies the object, not the pointer: the new Square gets its own count but shares the FFreed
  // pointer with the first.
  RefPtr<Square> b = MakeRef<Square>(*a);
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(b->RefCount(), 1);
}
