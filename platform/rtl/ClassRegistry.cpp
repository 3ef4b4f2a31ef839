/*
 * Maps each class name to its type, factory and instance test under one lock. Both registration
 * functions go through one helper and differ only when another type holds the name: one throws,
 * the other returns false. FindClass returns a copy, so its factory can run without the lock.
 */
#include "platform/rtl/ClassRegistry.h"

#include <map>
#include <mutex>

namespace vekt::platform::rtl {

namespace {

struct TClassRegistry {
  std::mutex Lock;
  std::map<std::string, TComponentClassInfo> Classes;
};

TClassRegistry& Registry() {
  static TClassRegistry registry;
  return registry;
}

}  // namespace

namespace {

// False when another class holds the name.
bool Register(TComponentClassInfo& aInfo) {
  // Incomplete info throws for both callers, even the one that reports a taken name by returning
  // false.
  if (aInfo.Name.empty() || !aInfo.Create || !aInfo.IsInstance) throw EFilerError("Invalid class registration");
  TClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto found = registry.Classes.find(aInfo.Name);
  if (found != registry.Classes.end() && found->second.Type != aInfo.Type) return false;
  // The key needs its own string, because the info that holds the name is moved in the same call.
  std::string name = aInfo.Name;
  registry.Classes.insert_or_assign(std::move(name), std::move(aInfo));
  return true;
}

}  // namespace

void RegisterComponentClass(TComponentClassInfo aInfo) {
  const std::string name = aInfo.Name;
  if (!Register(aInfo)) throw EFilerError("A class named " + name + " already exists");
}

bool RegisterComponentClassIfFree(TComponentClassInfo aInfo) { return Register(aInfo); }

void UnRegisterClass(const std::string& aName) {
  TClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  registry.Classes.erase(aName);
}

std::optional<TComponentClassInfo> FindClass(const std::string& aName) {
  TClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto found = registry.Classes.find(aName);
  if (found == registry.Classes.end()) return std::nullopt;
  return found->second;
}

}  // namespace vekt::platform::rtl
