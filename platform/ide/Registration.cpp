#include "platform/ide/Registration.h"

#include <algorithm>
#include <mutex>

namespace vekt::platform::ide {

namespace {

struct TRegistry {
  std::mutex Lock;
  std::vector<TComponentRegistration> Components;
  std::vector<TPropertyEditorRegistration> PropertyEditors;
  std::vector<TComponentEditorRegistration> ComponentEditors;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

void RegisterComponents(const std::string& aPage, const std::vector<TComponentClass>& aClasses) {
  if (aPage.empty()) throw ERegistrationError("A palette page needs a name");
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
    std::erase_if(registry.Components, [&](const TComponentRegistration& r) {
      return r.ComponentClass.ClassName == componentClass.ClassName;
    });
    registry.Components.push_back({aPage, componentClass});
  }
}

void RegisterPropertyEditor(const std::string& aPropertyType, const std::string& aComponentClass,
                            const std::string& aPropertyName, const std::string& aEditorClass) {
  if (aPropertyType.empty()) throw ERegistrationError("A property editor needs a property type");
  if (aEditorClass.empty()) throw ERegistrationError("A property editor needs an editor class");
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  std::erase_if(registry.PropertyEditors, [&](const TPropertyEditorRegistration& r) {
    return r.PropertyType == aPropertyType && r.ComponentClass == aComponentClass &&
           r.PropertyName == aPropertyName;
  });
  registry.PropertyEditors.push_back({aPropertyType, aComponentClass, aPropertyName, aEditorClass});
}

void RegisterComponentEditor(const std::string& aComponentClass, const std::string& aEditorClass) {
  if (aComponentClass.empty() || aEditorClass.empty())
    throw ERegistrationError("A component editor needs a component class and an editor class");
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  std::erase_if(registry.ComponentEditors, [&](const TComponentEditorRegistration& r) {
    return r.ComponentClass == aComponentClass;
  });
  registry.ComponentEditors.push_back({aComponentClass, aEditorClass});
}

std::vector<TComponentRegistration> RegisteredComponents() {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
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
    if (r.ComponentClass.ClassName == aClassName) return r;
  }
  return std::nullopt;
}

void ClearRegistrations() {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Lock);
  registry.Components.clear();
  registry.PropertyEditors.clear();
  registry.ComponentEditors.clear();
}

}  // namespace vekt::platform::ide
