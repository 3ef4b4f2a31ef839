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

void RegisterComponentClass(TComponentClassInfo aInfo) {
  if (aInfo.Name.empty() || !aInfo.Create || !aInfo.IsInstance) throw EFilerError("Invalid class registration");
  TClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto found = registry.Classes.find(aInfo.Name);
  if (found != registry.Classes.end() && found->second.Type != aInfo.Type)
    throw EFilerError("A class named " + aInfo.Name + " already exists");
  std::string name = aInfo.Name;
  registry.Classes.insert_or_assign(std::move(name), std::move(aInfo));
}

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
