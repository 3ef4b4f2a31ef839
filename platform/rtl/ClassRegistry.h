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
// The same without the error: false, the registry unchanged, when another
// class holds the name. Both widget sets name classes alike (TVektImageList):
// in a program that starts both, the first to register keeps the name.
bool RegisterComponentClassIfFree(TComponentClassInfo aInfo);
void UnRegisterClass(const std::string& aName);
std::optional<TComponentClassInfo> FindClass(const std::string& aName);

template <class T>
TComponentClassInfo ClassInfoOf(const std::string& aName, TComponentFactory aFactory = {}) {
  if (!aFactory) aFactory = [](TComponent* aOwner) -> RefPtr<TComponent> { return CreateComponent<T>(aOwner); };
  return {aName, std::type_index(typeid(T)), std::move(aFactory),
          [](const TComponent* aComponent) { return dynamic_cast<const T*>(aComponent) != nullptr; }};
}

template <class T>
void RegisterClass(const std::string& aName, TComponentFactory aFactory = {}) {
  RegisterComponentClass(ClassInfoOf<T>(aName, std::move(aFactory)));
}

template <class T>
bool RegisterClassIfFree(const std::string& aName) {
  return RegisterComponentClassIfFree(ClassInfoOf<T>(aName));
}

}  // namespace vekt::platform::rtl
