#pragma once
// The document's elements by id.
//
// An open-addressing hash table (linear probing) whose slots hold the
// elements themselves: an element's own id is its key, so the index keeps
// no copy of the text. Each slot keeps the hash of its id, so a probe asks
// an element for its id only when the hashes match. An element must leave
// the index under the id it was added with (the document removes an
// element before its id changes).
//
// Several elements may share an id: the first one added is the one found;
// the later ones wait behind it, in the order they were added, and the
// next one is found once the first leaves.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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
    size_t Hash = 0;
    // Null for a free slot.
    RefPtr<ISVGElement> First;
    // The later elements with the same id; made only for a shared id.
    std::unique_ptr<std::vector<RefPtr<ISVGElement>>> More;
  };

  // The slot of aID, or the free slot where it would go.
  size_t Probe(std::string_view aID, size_t aHash) const;
  void Grow();
  // Frees slot aIndex and moves the slots after it back into the gap, so
  // that every probe still reaches its slot without tombstones.
  void Erase(size_t aIndex);

  std::vector<TSlot> FSlots;
  size_t FCount = 0;
};

}  // namespace vekt
