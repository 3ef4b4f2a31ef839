#pragma once
// The classes a form-file reader can make by name: each registered with a
// factory that makes a component of the class for an owner.
//
// The registry is process-wide and guarded by a lock.

#include <functional>
#include <optional>
#include <string>
#include <typeindex>

#include "platform/rtl/Component.h"

namespace vekt::platform::rtl {

using TComponentFactory = std::function<RefPtr<TComponent>(TComponent* aOwner)>;

struct TComponentClassInfo {
  std::string Name;
  std::type_index Type;
  TComponentFactory Create;
  // Whether a component is of this class or a class derived from it.
  std::function<bool(const TComponent*)> IsInstance;
};

// Registering a name again for the same class replaces the factory; for
// another class it raises EFilerError "A class named <name> already exists".
void RegisterComponentClass(TComponentClassInfo aInfo);
void UnRegisterClass(const std::string& aName);
std::optional<TComponentClassInfo> FindClass(const std::string& aName);

template <class T>
void RegisterClass(const std::string& aName, TComponentFactory aFactory = {}) {
  if (!aFactory) aFactory = [](TComponent* aOwner) -> RefPtr<TComponent> { return CreateComponent<T>(aOwner); };
  RegisterComponentClass({aName, std::type_index(typeid(T)), std::move(aFactory),
                          [](const TComponent* aComponent) { return dynamic_cast<const T*>(aComponent) != nullptr; }});
}

}  // namespace vekt::platform::rtl
