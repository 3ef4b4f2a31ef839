#pragma once
// The document's elements by id.
//
// An open-addressing hash table (linear probing) whose slots hold the
// elements themselves: an element's own id is its key, so the index keeps
// no copy of the text. Each slot keeps 32 bits of its id's hash, so a probe
// asks an element for its id only when those match; a slot is 16 bytes. An
// element must leave the index under the id it was added with (the
// document removes an element before its id changes).
//
// Several elements may share an id: the first one added is the one found;
// the later ones wait behind it, in the order they were added, and the
// next one is found once the first leaves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Common/Core/IntfElements.h"

namespace vekt {

class TSVGElementIndex {
 public:
  // Adds aElement under aID (its id); adding an element that is already
  // there keeps its place. An empty id adds nothing.
  void Add(ISVGElement* aElement, const std::string& aID);
  // Removes aElement from under aID; nothing when it is not there.
  void Remove(ISVGElement* aElement, const std::string& aID);
  // The element found for aID; null when none has it.
  ISVGElement* Find(std::string_view aID) const;
  // Every id of the index, sorted by byte value.
  std::vector<std::string> Ids() const;
  void Clear();

 private:
  struct TSlot {
    // Null for a free slot.
    RefPtr<ISVGElement> First;
    uint32_t Hash = 0;
    // Later elements with the same id wait in FMore under First.
    bool HasMore = false;
  };

  // The slot of aID, or the free slot where it would go.
  size_t Probe(std::string_view aID, uint32_t aHash) const;
  void Grow();
  // Frees slot aIndex and moves the slots after it back into the gap, so
  // that every probe still reaches its slot without tombstones.
  void Erase(size_t aIndex);

  std::vector<TSlot> FSlots;
  size_t FCount = 0;
  // The elements that share an id with an earlier one, by the slot's first
  // element: ids are unique in most documents, so this is mostly empty.
  std::unordered_map<const ISVGElement*, std::vector<RefPtr<ISVGElement>>> FMore;
};

}  // namespace vekt
