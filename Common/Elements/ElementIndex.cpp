#include "Common/Elements/ElementIndex.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace vekt {

namespace {

size_t IdHash(std::string_view aID) { return std::hash<std::string_view>{}(aID); }

}  // namespace

size_t TSVGElementIndex::Probe(std::string_view aID, size_t aHash) const {
  const size_t mask = FSlots.size() - 1;
  for (size_t i = aHash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (!slot.First || (slot.Hash == aHash && slot.First->GetID() == aID)) return i;
  }
}

void TSVGElementIndex::Grow() {
  std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(std::max<size_t>(16, FSlots.size() * 2)));
  const size_t mask = FSlots.size() - 1;
  for (TSlot& slot : old) {
    if (!slot.First) continue;
    size_t i = slot.Hash & mask;
    while (FSlots[i].First) i = (i + 1) & mask;
    FSlots[i] = std::move(slot);
  }
}

void TSVGElementIndex::Add(ISVGElement* aElement, const std::string& aID) {
  if (aID.empty() || !aElement) return;
  // At most three quarters full: probes stay short and one always ends.
  if ((FCount + 1) * 4 > FSlots.size() * 3) Grow();
  const size_t hash = IdHash(aID);
  TSlot& slot = FSlots[Probe(aID, hash)];
  if (!slot.First) {
    slot.Hash = hash;
    slot.First = aElement;
    ++FCount;
    return;
  }
  if (slot.First.get() == aElement) return;
  if (!slot.More) slot.More = std::make_unique<std::vector<RefPtr<ISVGElement>>>();
  for (const RefPtr<ISVGElement>& element : *slot.More) {
    if (element.get() == aElement) return;
  }
  slot.More->emplace_back(aElement);
}

void TSVGElementIndex::Remove(ISVGElement* aElement, const std::string& aID) {
  if (FCount == 0 || aID.empty()) return;
  const size_t index = Probe(aID, IdHash(aID));
  TSlot& slot = FSlots[index];
  if (!slot.First) return;
  // The element goes last, once the table is consistent again: its release
  // may run code that asks the index.
  RefPtr<ISVGElement> removed;
  if (slot.First.get() == aElement) {
    removed = std::move(slot.First);
    if (slot.More && !slot.More->empty()) {
      slot.First = std::move(slot.More->front());
      slot.More->erase(slot.More->begin());
      if (slot.More->empty()) slot.More = nullptr;
    } else {
      Erase(index);
    }
    return;
  }
  if (!slot.More) return;
  auto found = std::find_if(slot.More->begin(), slot.More->end(),
                            [aElement](const RefPtr<ISVGElement>& element) { return element.get() == aElement; });
  if (found == slot.More->end()) return;
  removed = std::move(*found);
  slot.More->erase(found);
  if (slot.More->empty()) slot.More = nullptr;
}

void TSVGElementIndex::Erase(size_t aIndex) {
  const size_t mask = FSlots.size() - 1;
  FSlots[aIndex] = TSlot();
  --FCount;
  size_t hole = aIndex;
  for (size_t i = (aIndex + 1) & mask; FSlots[i].First; i = (i + 1) & mask) {
    // A slot whose home lies cyclically in (hole, i] is still reached from
    // its home; any other moves into the hole.
    const size_t home = FSlots[i].Hash & mask;
    const bool reached = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (reached) continue;
    FSlots[hole] = std::move(FSlots[i]);
    FSlots[i] = TSlot();
    hole = i;
  }
}

ISVGElement* TSVGElementIndex::Find(std::string_view aID) const {
  if (FCount == 0 || aID.empty()) return nullptr;
  return FSlots[Probe(aID, IdHash(aID))].First.get();
}

std::vector<std::string> TSVGElementIndex::Ids() const {
  std::vector<std::string> ids;
  ids.reserve(FCount);
  for (const TSlot& slot : FSlots) {
    if (slot.First) ids.push_back(slot.First->GetID());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void TSVGElementIndex::Clear() {
  // Released after the table is empty, for the same reason as in Remove.
  std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>());
  FCount = 0;
}

}  // namespace vekt
