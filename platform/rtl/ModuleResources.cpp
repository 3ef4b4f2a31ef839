/*
 * Holds named blobs of bytes in a process-wide map guarded by one mutex. Registering copies the
 * bytes into an immutable shared blob, lookups hand out a share of it, and the resource stream
 * fills its own data from such a lookup.
 */
#include "platform/rtl/ModuleResources.h"

#include <map>
#include <mutex>

#include "platform/rtl/Format.h"

namespace vekt::platform::rtl {

namespace {

// Folds only the ASCII letters a to z, so lookups ignore their case: name "logo" and type "png"
// give PNG, a zero byte, LOGO.
std::string Key(std::string_view name, std::string_view type) {
  std::string key;
  key.reserve(name.size() + type.size() + 1);
  for (char c : type) key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  key += '\0';  // cannot occur in either part, so keys never collide
  for (char c : name) key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  return key;
}

struct TRegistry {
  std::mutex Mutex;
  std::map<std::string, std::shared_ptr<const std::string>> Resources;
};

TRegistry& Registry() {
  // Allocated once and never destroyed, so it stays usable from the destructors of other static
  // objects at exit.
  static TRegistry* registry = new TRegistry;
  return *registry;
}

}  // namespace

void RegisterResource(std::string_view name, std::string_view type, std::string_view bytes) {
  auto blob = std::make_shared<const std::string>(bytes);
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.Mutex);
  // An existing key gets the new blob; callers still holding the old one keep it intact.
  registry.Resources[Key(name, type)] = std::move(blob);
}

bool UnregisterResource(std::string_view name, std::string_view type) {
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.Mutex);
  return registry.Resources.erase(Key(name, type)) > 0;
}

std::shared_ptr<const std::string> FindResource(std::string_view name, std::string_view type) {
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.Mutex);
  auto it = registry.Resources.find(Key(name, type));
  return it == registry.Resources.end() ? nullptr : it->second;
}

TResourceStream::TResourceStream(std::string_view name, std::string_view type) {
  auto blob = FindResource(name, type);
  if (!blob) throw EResNotFound(Format("Resource %s not found", {name}));
  FData.assign(blob->begin(), blob->end());
}

int64_t TResourceStream::Write(const void*, int64_t) {
  throw EStreamError("Can't write to a read-only resource stream");
}

}  // namespace vekt::platform::rtl
