#include "Common/Animation/Sandwich.h"

#include <algorithm>

namespace vekt {

void TSMILAnimationSandwich::Add(ISMILAnimation* aAnimation) {
  if (!aAnimation) return;
  if (std::find(FSandwich.begin(), FSandwich.end(), aAnimation) != FSandwich.end()) return;
  FSandwich.emplace_back(aAnimation);
}

void TSMILAnimationSandwich::Remove(ISMILAnimation* aAnimation) {
  auto it = std::find(FSandwich.begin(), FSandwich.end(), aAnimation);
  if (it == FSandwich.end()) return;
  // Keep the animation alive until its value has left the target.
  RefPtr<ISMILAnimation> removed = std::move(*it);
  FSandwich.erase(it);
  if (!FActive.empty() && FActive.front() == aAnimation) {
    removed->AnimatedValueClear();
    FActive.clear();
    return;
  }
  // A removed animation must not write into the result before the next
  // update rebuilds the stack.
  std::erase(FActive, removed);
}

void TSMILAnimationSandwich::UpdateActiveAnimationStack(const TSMILTime& aTime) {
  const TSMILPriorityComparer comparer{aTime};
  const bool outOfOrder =
      std::adjacent_find(FSandwich.begin(), FSandwich.end(),
                         [&comparer](const RefPtr<ISMILAnimation>& a, const RefPtr<ISMILAnimation>& b) {
                           return comparer.Compare(a.get(), b.get()) > 0;
                         }) != FSandwich.end();
  // Stable: animations of equal priority keep the order they were added in.
  if (outOfOrder)
    std::stable_sort(FSandwich.begin(), FSandwich.end(),
                     [&comparer](const RefPtr<ISMILAnimation>& a, const RefPtr<ISMILAnimation>& b) {
                       return comparer.Compare(a.get(), b.get()) < 0;
                     });

  RefPtr<ISMILAnimation> previous = FActive.empty() ? nullptr : FActive.front();
  FActive.clear();
  FActive.reserve(FSandwich.size());
  for (const RefPtr<ISMILAnimation>& animation : FSandwich) {
    if (!animation->IsContributing(aTime)) continue;
    animation->UpdateProgressState(aTime);
    FActive.push_back(animation);
  }
  const ISMILAnimation* result = FActive.empty() ? nullptr : FActive.front().get();
  if (previous && previous.get() != result) previous->AnimatedValueClear();
}

bool TSMILAnimationSandwich::ApplyAnimationValues(ISVGRoot* aRoot) {
  if (FActive.empty()) return false;
  // A snapshot: an animation's callbacks must not invalidate the walk.
  const std::vector<RefPtr<ISMILAnimation>> active = FActive;
  ISMILAnimation* result = active.front().get();
  result->AnimatedValueReset();
  // Start at the highest-priority animation below the top that replaces
  // the value: everything under it would be overwritten anyway.
  size_t start = 0;
  for (size_t i = active.size() - 1; i-- > 0;) {
    if (active[i]->OverwritesAnimationValue()) {
      start = i;
      break;
    }
  }
  for (size_t i = start; i < active.size(); ++i) active[i]->ApplyAnimation(aRoot, result);
  result->ApplyResultsToTarget();
  return true;
}

}  // namespace vekt
