/*
 * Holds the design-time records in three process-wide lists behind one mutex. Each registration
 * checks its input before taking the lock, erases the record with the same key and appends the new
 * one, so a replaced record moves to the end of its list. Lookups scan in that order and return
 * copies, so a caller holds nothing that a later registration could invalidate. The two functions
 * that make editors copy the factory out under the lock and call it only after the lock is
 * released.
 */
#include "platform/ide/Registration.h"

#include <algorithm>
#include <mutex>

namespace vekt::platform::ide {

namespace {

struct TRegistry {
  // Guards all three lists. The mutex is not recursive, so code that holds it must not call
  // another function here that locks.
  std::mutex Lock;
  std::vector<TComponentRegistration> Components;
  std::vector<TPropertyEditorRegistration> PropertyEditors;
  std::vector<TComponentEditorRegistration> ComponentEditors;
};

// The function-local static is built on the first call, so a registration made during static
// initialization elsewhere still finds a constructed registry.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

void RegisterComponents(const std::string& aPackage, const std::string& aPage,
                        std::vector<TComponentClass> aClasses) {
  // The vector came by value, so stamping the package leaves the caller's classes as they were.
  for (TComponentClass& componentClass : aClasses) componentClass.Package = aPackage;
  RegisterComponents(aPage, aClasses);
}

void RegisterComponents(const std::string& aPage, const std::vector<TComponentClass>& aClasses) {
  if (aPage.empty()) throw ERegistrationError("A palette page needs a name");
  // The whole list is checked before the first record changes, because the loop further down edits
  // the registry class by class and has no way to undo it.
  for (const TComponentClass& componentClass : aClasses) {
    if (componentClass.ClassName.empty())
      throw ERegistrationError("A component class needs a name");
    if (!componentClass.Create)
      throw ERegistrationError("Component class " + componentClass.ClassName +
                               " cannot be created");
  }
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  for (const TComponentClass& componentClass : aClasses) {
    // The key is class name plus package, not the page, so registering a class under another page
    // moves it there. With records A, B, registering A again leaves B, A.
    std::erase_if(registry.Components, [&](const TComponentRegistration& r) {
      return r.ComponentClass.ClassName == componentClass.ClassName &&
             r.ComponentClass.Package == componentClass.Package;
    });
    registry.Components.push_back({aPage, componentClass});
  }
}

void RegisterPropertyEditor(const std::string& aPropertyType, const std::string& aComponentClass,
                            const std::string& aPropertyName, const std::string& aEditorClass) {
  // The package and the factory stay empty here, so the record is listed but CreatePropertyEditor
  // passes over it.
  RegisterPropertyEditor({aPropertyType, aComponentClass, aPropertyName, aEditorClass, {}, {}});
}

void RegisterPropertyEditor(TPropertyEditorRegistration aRegistration) {
  if (aRegistration.PropertyType.empty()) throw ERegistrationError("A property editor needs a property type");
  if (aRegistration.EditorClass.empty()) throw ERegistrationError("A property editor needs an editor class");
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  // The editor class is not part of the key, so a new editor for the same target takes the old
  // one's place. The comparison must come before the record is moved into the list.
  std::erase_if(registry.PropertyEditors, [&](const TPropertyEditorRegistration& r) {
    return r.PropertyType == aRegistration.PropertyType && r.ComponentClass == aRegistration.ComponentClass &&
           r.PropertyName == aRegistration.PropertyName && r.Package == aRegistration.Package;
  });
  registry.PropertyEditors.push_back(std::move(aRegistration));
}

void RegisterComponentEditor(const std::string& aComponentClass, const std::string& aEditorClass) {
  // Without a factory the record can be read back, but CreateComponentEditor returns null for it.
  RegisterComponentEditor({aComponentClass, aEditorClass, {}, {}});
}

void RegisterComponentEditor(TComponentEditorRegistration aRegistration) {
  if (aRegistration.ComponentClass.empty() || aRegistration.EditorClass.empty())
    throw ERegistrationError("A component editor needs a component class and an editor class");
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  std::erase_if(registry.ComponentEditors, [&](const TComponentEditorRegistration& r) {
    return r.ComponentClass == aRegistration.ComponentClass && r.Package == aRegistration.Package;
  });
  registry.ComponentEditors.push_back(std::move(aRegistration));
}

std::vector<TComponentRegistration> RegisteredComponents() {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  // The copy is complete before the guard releases the lock.
  return registry.Components;
}

std::vector<TPropertyEditorRegistration> RegisteredPropertyEditors() {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  return registry.PropertyEditors;
}

std::vector<TComponentEditorRegistration> RegisteredComponentEditors() {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  return registry.ComponentEditors;
}

std::optional<TComponentRegistration> FindComponentClass(const std::string& aClassName) {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  for (const TComponentRegistration& r : registry.Components) {
    // The oldest surviving record wins. If packages P and Q both register X, P's is returned; once
    // P registers X again, its record sits behind Q's and Q's is returned.
    if (r.ComponentClass.ClassName == aClassName) return r;
  }
  return std::nullopt;
}

std::optional<TComponentRegistration> FindComponentClass(const std::string& aPackage, const std::string& aClassName) {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  for (const TComponentRegistration& r : registry.Components) {
    if (r.ComponentClass.ClassName == aClassName && r.ComponentClass.Package == aPackage) return r;
  }
  return std::nullopt;
}

std::unique_ptr<TComponentEditor> CreateComponentEditor(const std::string& aPackage, const std::string& aClassName,
                                                        rtl::TComponent* aComponent, IDesigner* aDesigner) {
  TComponentEditorFactory factory;
  {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    // Class and package together are unique in this list, so at most one record matches and the
    // loop needs no break.
    for (const TComponentEditorRegistration& r : registry.ComponentEditors)
      if (r.Package == aPackage && r.ComponentClass == aClassName) factory = r.Create;
  }
  // The editor runs outside the lock: it may register or look up records.
  return factory && aComponent ? factory(aComponent, aDesigner) : nullptr;
}

std::unique_ptr<TPropertyEditor> CreatePropertyEditor(const std::string& aPackage, const std::string& aClassName,
                                                      const std::string& aPropertyName, rtl::TComponent* aComponent,
                                                      IDesigner* aDesigner) {
  TPropertyEditorFactory factory;
  {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    // A record for the class wins over one for every class.
    for (const TPropertyEditorRegistration& r : registry.PropertyEditors) {
      // Records without a factory are skipped, so they cannot hide a usable one. The property type
      // is not compared.
      if (r.Package != aPackage || r.PropertyName != aPropertyName || !r.Create) continue;
      if (r.ComponentClass == aClassName) {
        // An exact class match replaces any general factory found earlier and ends the search.
        factory = r.Create;
        break;
      }
      // The first general factory is kept while the scan goes on, as a class-specific record may
      // follow. With a general record and then one for TFoo, TFoo gets the second and TBar the
      // first.
      if (r.ComponentClass.empty() && !factory) factory = r.Create;
    }
  }
  // Called after the lock is released, as for component editors, but this factory takes the
  // designer first.
  return factory && aComponent ? factory(aDesigner, aComponent) : nullptr;
}

void ClearRegistrations() {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  registry.Components.clear();
  registry.PropertyEditors.clear();
  registry.ComponentEditors.clear();
}

}  // namespace vekt::platform::ide
