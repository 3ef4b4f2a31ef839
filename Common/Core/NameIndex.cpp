#include "Common/Core/NameIndex.h"

#include <utility>

namespace vekt {

TSVGNameIndex::TSVGNameIndex(std::vector<std::string_view> aNames) : FNames(std::move(aNames)) {
  // At most half the slots in use keeps the probe runs short.
  size_t size = 16;
  while (size < FNames.size() * 2) size *= 2;
  FSlots.assign(size, 0);
  FMask = size - 1;
  for (size_t i = 0; i < FNames.size(); ++i) {
    if (Find(FNames[i]) >= 0) continue;
    size_t slot = Hash(FNames[i]) & FMask;
    while (FSlots[slot] != 0) slot = (slot + 1) & FMask;
    FSlots[slot] = static_cast<uint32_t>(i + 1);
  }
}

int TSVGNameIndex::Find(std::string_view aName) const noexcept {
  for (size_t slot = Hash(aName) & FMask;; slot = (slot + 1) & FMask) {
    const uint32_t entry = FSlots[slot];
    if (entry == 0) return -1;
    if (FNames[entry - 1] == aName) return static_cast<int>(entry - 1);
  }
}

// FNV-1a: names are short, so a byte at a time is quick enough.
uint64_t TSVGNameIndex::Hash(std::string_view aName) noexcept {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : aName) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash ^ (hash >> 29);
}

}  // namespace vekt
