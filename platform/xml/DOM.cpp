/*
 * Keeps the process-wide list of DOM vendors and raises the error for operations a vendor lacks.
 * The list holds bare pointers in registration order, and lookups walk it from the front under one
 * mutex, so a vendor must stay alive for as long as it is registered.
 */
#include "platform/xml/DOM.h"

#include <algorithm>
#include <mutex>

namespace vekt::platform::xml {

namespace {

// The one process-wide table the XML library keeps; vendors register from
// any thread at start-up, so every access takes the lock.
struct TVendorRegistry {
  std::mutex Lock;
  std::vector<TDOMVendor*> Vendors;
};

TVendorRegistry& Registry() {
  // A local static is built at the first call, and that is thread-safe, so vendors can register
  // from static initialisers in other source files whatever order those run in.
  static TVendorRegistry registry;
  return registry;
}

}  // namespace

void DOMVendorNotSupported(const std::string& operation, const std::string& vendorDescription) {
  throw EDOMError("Operation \"" + operation + "\" is not supported by the DOM vendor \"" +
                  vendorDescription + "\"");
}

void RegisterDOMVendor(TDOMVendor* vendor) {
  if (!vendor) return;
  TVendorRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto& vendors = registry.Vendors;
  if (std::find(vendors.begin(), vendors.end(), vendor) == vendors.end()) vendors.push_back(vendor);
}

void UnRegisterDOMVendor(TDOMVendor* vendor) {
  TVendorRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto& vendors = registry.Vendors;
  // A vendor that is not in the list, or null, leaves the list as it was.
  vendors.erase(std::remove(vendors.begin(), vendors.end(), vendor), vendors.end());
}

TDOMVendor* GetDOMVendor(const std::string& vendorDesc) {
  TVendorRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  for (TDOMVendor* vendor : registry.Vendors) {
    // Description runs while the mutex is held, and std::mutex is not recursive: an implementation
    // that called back into the registry would block itself.
    if (vendorDesc.empty() || vendor->Description() == vendorDesc) return vendor;
  }
  if (vendorDesc.empty()) throw EDOMError("No DOM vendor is registered");
  throw EDOMError("No DOM vendor with the description \"" + vendorDesc + "\" is registered");
}

std::vector<std::string> DOMVendorDescriptions() {
  TVendorRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  std::vector<std::string> result;
  result.reserve(registry.Vendors.size());
  for (TDOMVendor* vendor : registry.Vendors) result.push_back(vendor->Description());
  return result;
}

}  // namespace vekt::platform::xml
