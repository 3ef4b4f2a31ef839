/*
 * Stores attributes in a vector of name and attribute pairs and finds them either by scanning or
 * through a hash map of positions. Every keyed lookup goes through IndexOf, and every new entry
 * through Append, which builds the map once the vector outgrows the linear limit. From then on the
 * map must hold exactly one position per entry, so Append and erase update both together. Erasing
 * back below the limit keeps the map; clear drops it.
 */
#include "Common/Core/AttributeDict.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "Common/Core/IntfAttributes.h"

namespace vekt {

namespace {

// Up to this many entries a lookup compares names in turn; that beats
// hashing for the few attributes elements have.
constexpr size_t kLinearLimit = 24;

}  // namespace

// Position of each entry by name. The keys view the atoms' characters,
// which stay where they are while the atoms move about in the vector.
struct TSVGAttributeDict::TIndex {
  std::unordered_map<std::string_view, size_t> Positions;
};

// These are defaulted here, not in the header, because destroying the unique_ptr needs the
// complete TIndex.
TSVGAttributeDict::TSVGAttributeDict() noexcept = default;
TSVGAttributeDict::TSVGAttributeDict(TSVGAttributeDict&& aOther) noexcept = default;
TSVGAttributeDict& TSVGAttributeDict::operator=(TSVGAttributeDict&& aOther) noexcept = default;
TSVGAttributeDict::~TSVGAttributeDict() = default;

TSVGAttributeDict::TSVGAttributeDict(const TSVGAttributeDict& aOther) {
  FItems.reserve(aOther.size());
  for (const value_type& item : aOther) Append(item.first, item.second);
}

TSVGAttributeDict& TSVGAttributeDict::operator=(const TSVGAttributeDict& aOther) {
  if (this != &aOther) {
    // Copying first means an exception leaves this list unchanged; the old entries are released
    // with the temporary after the swap.
    TSVGAttributeDict copy(aOther);
    swap(copy);
  }
  return *this;
}

ptrdiff_t TSVGAttributeDict::IndexOf(std::string_view aKey) const {
  if (FIndex) {
    auto it = FIndex->Positions.find(aKey);
    return it == FIndex->Positions.end() ? -1 : static_cast<ptrdiff_t>(it->second);
  }
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i].first.View() == aKey) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

TSVGAttributeDict::iterator TSVGAttributeDict::find(std::string_view aKey) {
  const ptrdiff_t index = IndexOf(aKey);
  return index < 0 ? end() : begin() + index;
}

TSVGAttributeDict::const_iterator TSVGAttributeDict::find(std::string_view aKey) const {
  const ptrdiff_t index = IndexOf(aKey);
  return index < 0 ? end() : begin() + index;
}

RefPtr<ISVGAttribute>& TSVGAttributeDict::at(std::string_view aKey) {
  const ptrdiff_t index = IndexOf(aKey);
  if (index < 0) throw std::out_of_range("no attribute " + std::string(aKey));
  return FItems[static_cast<size_t>(index)].second;
}

RefPtr<ISVGAttribute>& TSVGAttributeDict::operator[](std::string_view aKey) {
  return emplace(aKey, nullptr).first->second;
}

// The caller must know that aKey is absent: a duplicate would enter the vector while the map kept
// the first position.
void TSVGAttributeDict::Append(TSVGAtom aKey, RefPtr<ISVGAttribute> aAttr) {
  FItems.emplace_back(std::move(aKey), std::move(aAttr));
  if (FIndex) {
    // The view is taken from the stored atom, since aKey has been moved from.
    FIndex->Positions.emplace(FItems.back().first.View(), FItems.size() - 1);
  } else if (FItems.size() > kLinearLimit) {
    // The 25th entry triggers this, and all 25 are indexed at once.
    FIndex = std::make_unique<TIndex>();
    FIndex->Positions.reserve(FItems.size() * 2);
    for (size_t i = 0; i < FItems.size(); ++i) FIndex->Positions.emplace(FItems[i].first.View(), i);
  }
}

std::pair<TSVGAttributeDict::iterator, bool> TSVGAttributeDict::emplace(std::string_view aKey,
                                                                       RefPtr<ISVGAttribute> aAttr) {
  const ptrdiff_t index = IndexOf(aKey);
  if (index >= 0) return {begin() + index, false};
  Append(TSVGAtom(aKey), std::move(aAttr));
  return {end() - 1, true};
}

size_t TSVGAttributeDict::erase(std::string_view aKey) {
  const ptrdiff_t index = IndexOf(aKey);
  if (index < 0) return 0;
  erase(begin() + index);
  return 1;
}

TSVGAttributeDict::iterator TSVGAttributeDict::erase(const_iterator aPos) {
  const size_t index = static_cast<size_t>(aPos - FItems.cbegin());
  const size_t last = FItems.size() - 1;
  // The entry leaves the vector before its attribute is released: a
  // releasing attribute may run code that looks at this list.
  value_type removed = std::move(FItems[index]);
  // The map key views characters that the removed atom keeps alive until this function returns.
  if (FIndex) FIndex->Positions.erase(removed.first.View());
  if (index != last) {
    FItems[index] = std::move(FItems[last]);
    // With 30 entries, erasing position 4 moves entry 29 there and changes its mapped position
    // from 29 to 4.
    if (FIndex) FIndex->Positions[FItems[index].first.View()] = index;
  }
  FItems.pop_back();
  return begin() + static_cast<ptrdiff_t>(index);
}

void TSVGAttributeDict::clear() noexcept {
  std::vector<value_type> removed;
  // Attributes are released when the local vector goes out of scope, by which time the list is
  // empty and unindexed.
  removed.swap(FItems);
  FIndex.reset();
}

void TSVGAttributeDict::swap(TSVGAttributeDict& aOther) noexcept {
  FItems.swap(aOther.FItems);
  FIndex.swap(aOther.FIndex);
}

void TSVGAttributeDict::shrink_to_fit() { FItems.shrink_to_fit(); }

}  // namespace vekt
