/*
 * Checks a registry of component classes, property editors and component editors that is kept in
 * global state. Registering adds records, the query functions return them in order, and
 * registering the same key again replaces the earlier record. Because the records outlive a single
 * test, the fixture clears them on both sides of each one.
 */
#include "platform/ide/Registration.h"

#include <gtest/gtest.h>

using namespace vekt::platform;
using namespace vekt::platform::ide;

namespace {

// Every class made here creates a plain TComponent, so the name is what tells the records apart.
// An empty name is passed through, which the failure test depends on.
TComponentClass ClassOf(const std::string& aName) {
  return {aName, [](rtl::TComponent* aOwner) {
            return rtl::RefPtr<rtl::TComponent>(rtl::CreateComponent<rtl::TComponent>(aOwner));
          }};
}

class RegistrationTest : public ::testing::Test {
 protected:
  // Clearing before as well as after keeps out records that code outside this fixture may have
  // registered.
  void SetUp() override { ClearRegistrations(); }
  void TearDown() override { ClearRegistrations(); }
};

TEST_F(RegistrationTest, ComponentsAreRecordedPerPageAndCanBeCreated) {
  RegisterComponents("Vekt", {ClassOf("TA"), ClassOf("TB")});
  RegisterComponents("Other", {ClassOf("TC")});
  const auto components = RegisteredComponents();
  ASSERT_EQ(components.size(), 3u);
  EXPECT_EQ(components[0].Page, "Vekt");
  EXPECT_EQ(components[0].ComponentClass.ClassName, "TA");
  EXPECT_EQ(components[1].ComponentClass.ClassName, "TB");
  EXPECT_EQ(components[2].Page, "Other");

  auto form = rtl::CreateComponent<rtl::TComponent>(nullptr);
  auto found = FindComponentClass("TB");
  ASSERT_TRUE(found.has_value());
  // The returned reference is dropped at once; the count of one shows that the form holds the new
  // component by itself.
  found->ComponentClass.Create(form.get());
  EXPECT_EQ(form->GetComponentCount(), 1);
  EXPECT_FALSE(FindComponentClass("TZ").has_value());
}

TEST_F(RegistrationTest, RegisteringAgainReplacesTheEarlierRecord) {
  RegisterComponents("Vekt", {ClassOf("TA"), ClassOf("TB")});
  // TA leaves its old page and joins the end of the list, so TB moves up to first place.
  RegisterComponents("Moved", {ClassOf("TA")});
  RegisterPropertyEditor("string", "TA", "FileName", "TFirstEditor");
  RegisterPropertyEditor("string", "TA", "FileName", "TSecondEditor");
  // An empty component class is a key of its own. This record stands beside the one for TA and
  // does not replace it, which leaves two editors from three calls.
  RegisterPropertyEditor("string", "", "FileName", "TAnyClassEditor");
  RegisterComponentEditor("TA", "TFirst");
  RegisterComponentEditor("TA", "TSecond");

  const auto components = RegisteredComponents();
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0].ComponentClass.ClassName, "TB");
  EXPECT_EQ(components[1].Page, "Moved");

  const auto editors = RegisteredPropertyEditors();
  ASSERT_EQ(editors.size(), 2u);
  EXPECT_EQ(editors[0].EditorClass, "TSecondEditor");
  EXPECT_EQ(editors[1].ComponentClass, "");
  const auto componentEditors = RegisteredComponentEditors();
  ASSERT_EQ(componentEditors.size(), 1u);
  EXPECT_EQ(componentEditors[0].EditorClass, "TSecond");
}

TEST_F(RegistrationTest, IncompleteRegistrationsRaiseAndKeepNothing) {
  EXPECT_THROW(RegisterComponents("", {ClassOf("TA")}), ERegistrationError);
  // The first class is complete, yet it must not be recorded either: a call is taken as a whole or
  // not at all. The empty list checked below proves it.
  EXPECT_THROW(RegisterComponents("Vekt", {ClassOf("TA"), ClassOf("")}), ERegistrationError);
  // A name without a creation function is refused at registration, before anyone tries to create
  // the component.
  EXPECT_THROW(RegisterComponents("Vekt", {TComponentClass{"TA", nullptr}}), ERegistrationError);
  EXPECT_THROW(RegisterPropertyEditor("", "TA", "X", "TEditor"), ERegistrationError);
  EXPECT_THROW(RegisterPropertyEditor("string", "TA", "X", ""), ERegistrationError);
  EXPECT_THROW(RegisterComponentEditor("TA", ""), ERegistrationError);
  EXPECT_TRUE(RegisteredComponents().empty());
  EXPECT_TRUE(RegisteredPropertyEditors().empty());
  EXPECT_TRUE(RegisteredComponentEditors().empty());
}

}  // namespace
