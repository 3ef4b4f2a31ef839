#include "Common/Elements/ElementIndex.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace vekt {

namespace {

uint32_t IdHash(std::string_view aID) {
  const size_t hash = std::hash<std::string_view>{}(aID);
  return static_cast<uint32_t>(hash ^ (static_cast<uint64_t>(hash) >> 32));
}

}  // namespace

size_t TSVGElementIndex::Probe(std::string_view aID, uint32_t aHash) const {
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
  // At most thirteen sixteenths full: probes stay short and one always
  // ends at a free slot.
  if ((FCount + 1) * 16 > FSlots.size() * 13) Grow();
  const uint32_t hash = IdHash(aID);
  TSlot& slot = FSlots[Probe(aID, hash)];
  if (!slot.First) {
    slot.First = aElement;
    slot.Hash = hash;
    slot.HasMore = false;
    ++FCount;
    return;
  }
  if (slot.First.get() == aElement) return;
  std::vector<RefPtr<ISVGElement>>& more = FMore[slot.First.get()];
  slot.HasMore = true;
  for (const RefPtr<ISVGElement>& element : more) {
    if (element.get() == aElement) return;
  }
  more.emplace_back(aElement);
}

void TSVGElementIndex::Remove(ISVGElement* aElement, const std::string& aID) {
  if (FCount == 0 || aID.empty()) return;
  const size_t index = Probe(aID, IdHash(aID));
  TSlot& slot = FSlots[index];
  if (!slot.First) return;
  // The element goes last, once the index is consistent again: its release
  // may run code that asks the index.
  RefPtr<ISVGElement> removed;
  const auto more = slot.HasMore ? FMore.find(slot.First.get()) : FMore.end();
  if (slot.First.get() == aElement) {
    removed = std::move(slot.First);
    if (more == FMore.end()) {
      Erase(index);
      return;
    }
    // The next element takes the slot, and the rest wait under it.
    std::vector<RefPtr<ISVGElement>> rest = std::move(more->second);
    FMore.erase(more);
    slot.First = std::move(rest.front());
    rest.erase(rest.begin());
    slot.HasMore = !rest.empty();
    if (slot.HasMore) FMore.emplace(slot.First.get(), std::move(rest));
    return;
  }
  if (more == FMore.end()) return;
  std::vector<RefPtr<ISVGElement>>& list = more->second;
  auto found = std::find_if(list.begin(), list.end(),
                            [aElement](const RefPtr<ISVGElement>& element) { return element.get() == aElement; });
  if (found == list.end()) return;
  removed = std::move(*found);
  list.erase(found);
  if (list.empty()) {
    FMore.erase(more);
    slot.HasMore = false;
  }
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
  // Released after the index is empty, for the same reason as in Remove.
  std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>());
  auto oldMore = std::exchange(FMore, {});
  FCount = 0;
}

}  // namespace vekt
