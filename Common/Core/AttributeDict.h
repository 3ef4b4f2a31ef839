#pragma once
// An element's (or a style rule's) attributes by name. Elements hold a
// handful each, so the entries sit in one small vector and a lookup compares
// names in turn; past a few dozen entries a hash index takes over, so that a
// rule with a million properties still fills in linear time. The order of
// the entries is the order they were added in, except that erasing moves
// the last entry into the gap.

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Common/Core/Atom.h"
#include "Common/Core/Base.h"

namespace vekt {

struct ISVGAttribute;

class TSVGAttributeDict {
 public:
  using key_type = TSVGAtom;
  using mapped_type = RefPtr<ISVGAttribute>;
  using value_type = std::pair<TSVGAtom, RefPtr<ISVGAttribute>>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  TSVGAttributeDict() noexcept;
  TSVGAttributeDict(const TSVGAttributeDict& aOther);
  TSVGAttributeDict(TSVGAttributeDict&& aOther) noexcept;
  TSVGAttributeDict& operator=(const TSVGAttributeDict& aOther);
  TSVGAttributeDict& operator=(TSVGAttributeDict&& aOther) noexcept;
  ~TSVGAttributeDict();

  iterator begin() noexcept { return FItems.begin(); }
  iterator end() noexcept { return FItems.end(); }
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }
  size_t size() const noexcept { return FItems.size(); }
  bool empty() const noexcept { return FItems.empty(); }

  iterator find(std::string_view aKey);
  const_iterator find(std::string_view aKey) const;
  size_t count(std::string_view aKey) const { return IndexOf(aKey) < 0 ? 0 : 1; }
  // The attribute under aKey; throws std::out_of_range when there is none.
  RefPtr<ISVGAttribute>& at(std::string_view aKey);
  // The entry under aKey, added empty when there is none.
  RefPtr<ISVGAttribute>& operator[](std::string_view aKey);
  // Adds aAttr under aKey unless the key is taken; the iterator points at
  // the entry under aKey either way.
  std::pair<iterator, bool> emplace(std::string_view aKey, RefPtr<ISVGAttribute> aAttr);
  std::pair<iterator, bool> try_emplace(std::string_view aKey, RefPtr<ISVGAttribute> aAttr) {
    return emplace(aKey, std::move(aAttr));
  }
  size_t erase(std::string_view aKey);
  // Returns the position of the entry that took the erased one's place.
  iterator erase(const_iterator aPos);
  void clear() noexcept;
  void swap(TSVGAttributeDict& aOther) noexcept;
  // Makes room for aCount entries at once, for a list whose length is
  // known before it is filled.
  void reserve(size_t aCount) { FItems.reserve(aCount); }
  // Gives back the room growing left over; for lists that are complete.
  void shrink_to_fit();

 private:
  struct TIndex;
  ptrdiff_t IndexOf(std::string_view aKey) const;
  void Append(TSVGAtom aKey, RefPtr<ISVGAttribute> aAttr);

  std::vector<value_type> FItems;
  std::unique_ptr<TIndex> FIndex;
};

inline void swap(TSVGAttributeDict& a, TSVGAttributeDict& b) noexcept { a.swap(b); }

}  // namespace vekt
