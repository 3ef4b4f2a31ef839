/*
 * Answers a designer's queries about the components under a form's root, and writes string
 * properties through the accessor they were given, telling the designer of each write.
 */
#include "platform/ide/DesignEditors.h"

namespace vekt::platform::ide {

void TFormDesigner::GetComponentNames(const TComponentClassRef& aClass,
                                      const std::function<void(const std::string&)>& aProc) {
  for (int i = 0; i < FRoot.GetComponentCount(); ++i) {
    const rtl::TComponent* component = FRoot.GetComponent(i);
    if (!component || component->GetName().empty()) continue;
    // The type test, when the reference has one, decides alone; the exact class name counts only
    // without it.
    const bool match =
        aClass.IsInstance ? aClass.IsInstance(component) : component->ClassName() == aClass.ClassName;
    if (match) aProc(component->GetName());
  }
}

rtl::TComponent* TFormDesigner::GetComponent(const std::string& aName) {
  return aName.empty() ? nullptr : FRoot.FindComponent(aName);
}

void TStringProperty::SetValue(const std::string& aValue) {
  // A property without a setter ignores the write, so the form is not marked as changed.
  if (!FAccess.Set) return;
  FAccess.Set(aValue);
  if (Designer()) Designer()->Modified();
}

}  // namespace vekt::platform::ide
