#pragma once
// All animations of one attribute of one element: ordered by priority, the
// contributing ones write the attribute's animated value in turn.

#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/IntfSmil.h"

namespace vekt {

// Orders animations by ascending priority at a given time: the last one
// has the highest priority.
struct TSMILPriorityComparer {
  TSMILTime FTime;

  int32_t Compare(ISMILAnimation* aLeft, ISMILAnimation* aRight) const {
    return aRight->Comparison(aLeft, FTime);
  }
};

class TSMILAnimationSandwich : public TInterfacedObject, public virtual ISMILAnimationSandwich {
 public:
  void Add(ISMILAnimation* aAnimation) override;
  void Remove(ISMILAnimation* aAnimation) override;
  void UpdateActiveAnimationStack(const TSMILTime& aTime) override;
  bool ApplyAnimationValues(ISVGRoot* aRoot) override;
  bool IsEmpty() override { return FSandwich.empty(); }

  const std::vector<RefPtr<ISMILAnimation>>& GetSandwich() const { return FSandwich; }
  // Contributing animations, lowest priority first; the first one holds
  // the combined value.
  const std::vector<RefPtr<ISMILAnimation>>& GetActive() const { return FActive; }

 private:
  std::vector<RefPtr<ISMILAnimation>> FSandwich;
  std::vector<RefPtr<ISMILAnimation>> FActive;
};

}  // namespace vekt
