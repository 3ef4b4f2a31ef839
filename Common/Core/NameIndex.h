#pragma once
// A fixed set of names found by hash instead of by binary search: the
// engine's constant tables of attribute and property names are asked for
// every attribute of every element a document has, several times each.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vekt {

class TSVGNameIndex {
 public:
  // The names must outlive the index; a name given twice is found at its
  // first position.
  explicit TSVGNameIndex(std::vector<std::string_view> aNames);

  // The position of aName among the names given, or -1.
  int Find(std::string_view aName) const noexcept;

 private:
  static uint64_t Hash(std::string_view aName) noexcept;

  std::vector<std::string_view> FNames;
  std::vector<uint32_t> FSlots;  // position + 1; 0 marks an empty slot
  size_t FMask = 0;
};

}  // namespace vekt
