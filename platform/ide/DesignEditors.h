#pragma once
// The host's design-time interfaces that packages derive from: the
// designer of the form being edited, property editors and component
// editors. A host (or a test) makes an editor from its registration record
// (Registration.h) and calls these operations as a form designer would.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"

namespace vekt::platform::ide {

// A component class as a designer tells its instances: by name, and by a
// test of the object (two packages may name different classes alike).
struct TComponentClassRef {
  std::string ClassName;
  std::function<bool(const rtl::TComponent*)> IsInstance;
};

// The designer of one form or data module.
class IDesigner {
 public:
  virtual ~IDesigner() = default;
  // The form changed: the host marks it for saving.
  virtual void Modified() = 0;
  // The names of the form's components of aClass, in creation order.
  virtual void GetComponentNames(const TComponentClassRef& aClass,
                                 const std::function<void(const std::string&)>& aProc) = 0;
  // The form's component of that name, or null.
  virtual rtl::TComponent* GetComponent(const std::string& aName) = 0;
};

// A designer over a form (the root component and the components it owns),
// counting the modifications it is told of.
class TFormDesigner final : public IDesigner {
 public:
  explicit TFormDesigner(rtl::TComponent& aRoot) : FRoot(aRoot) {}
  void Modified() override { ++FModifiedCount; }
  void GetComponentNames(const TComponentClassRef& aClass,
                         const std::function<void(const std::string&)>& aProc) override;
  rtl::TComponent* GetComponent(const std::string& aName) override;
  int ModifiedCount() const { return FModifiedCount; }

 private:
  rtl::TComponent& FRoot;
  int FModifiedCount = 0;
};

enum TPropertyAttribute : uint8_t { paValueList, paSubProperties, paDialog, paMultiSelect, paSortList, paReadOnly };

class TPropertyAttributes {
 public:
  constexpr TPropertyAttributes() = default;
  constexpr TPropertyAttributes(std::initializer_list<TPropertyAttribute> aValues) {
    for (TPropertyAttribute value : aValues) FBits |= uint32_t(1u << value);
  }
  constexpr bool Contains(TPropertyAttribute aValue) const { return (FBits & (1u << aValue)) != 0; }
  constexpr bool operator==(const TPropertyAttributes&) const = default;

 private:
  uint32_t FBits = 0;
};

// Edits one property of the first selected component.
class TPropertyEditor {
 public:
  TPropertyEditor(IDesigner* aDesigner, rtl::TComponent* aComponent) : FDesigner(aDesigner), FComponent(aComponent) {}
  virtual ~TPropertyEditor() = default;
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;

  virtual TPropertyAttributes GetAttributes() { return {paMultiSelect}; }
  // The ellipsis button or a double click; nothing by default.
  virtual void Edit() {}
  // The drop-down list's values; none by default.
  virtual void GetValues(const std::function<void(const std::string&)>& /*aProc*/) {}
  virtual std::string GetValue() = 0;
  virtual void SetValue(const std::string& aValue) = 0;

  rtl::TComponent* GetComponent() const { return FComponent; }
  IDesigner* Designer() const { return FDesigner; }

 private:
  IDesigner* FDesigner;
  rtl::TComponent* FComponent;
};

// How a string property of a component is read and written.
struct TStringPropertyAccess {
  std::function<std::string()> Get;
  std::function<void(const std::string&)> Set;
};

class TStringProperty : public TPropertyEditor {
 public:
  TStringProperty(IDesigner* aDesigner, rtl::TComponent* aComponent, TStringPropertyAccess aAccess)
      : TPropertyEditor(aDesigner, aComponent), FAccess(std::move(aAccess)) {}
  std::string GetValue() override { return FAccess.Get ? FAccess.Get() : std::string(); }
  // Writes the property and tells the designer.
  void SetValue(const std::string& aValue) override;

 private:
  TStringPropertyAccess FAccess;
};

// Adds verbs to a component's context menu and opens its editor.
class TComponentEditor {
 public:
  TComponentEditor(rtl::TComponent* aComponent, IDesigner* aDesigner)
      : FComponent(aComponent), FDesigner(aDesigner) {}
  virtual ~TComponentEditor() = default;
  TComponentEditor(const TComponentEditor&) = delete;
  TComponentEditor& operator=(const TComponentEditor&) = delete;

  virtual int GetVerbCount() { return 0; }
  // Empty text for an index without a verb.
  virtual std::string GetVerb(int /*aIndex*/) { return {}; }
  virtual void ExecuteVerb(int /*aIndex*/) {}
  // A double click on the component: its first verb, when it has one.
  virtual void Edit() {
    if (GetVerbCount() > 0) ExecuteVerb(0);
  }

  rtl::TComponent* Component() const { return FComponent; }
  IDesigner* Designer() const { return FDesigner; }

 private:
  rtl::TComponent* FComponent;
  IDesigner* FDesigner;
};

// Make an editor for a component of the registered class; null for a
// component the editor cannot edit.
using TPropertyEditorFactory =
    std::function<std::unique_ptr<TPropertyEditor>(IDesigner* aDesigner, rtl::TComponent* aComponent)>;
using TComponentEditorFactory =
    std::function<std::unique_ptr<TComponentEditor>(rtl::TComponent* aComponent, IDesigner* aDesigner)>;

}  // namespace vekt::platform::ide
