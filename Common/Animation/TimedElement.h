#pragma once
// The timing model of one animation: begin and end instance times, the
// conditions that produce them, interval resolution and the state machine
// that a time container drives step by step.

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Core/IntfSmil.h"
#include "Common/Core/Timing.h"

namespace vekt {

// Instance times sorted by time, with the set of kinds present so that
// removing an absent kind costs nothing.
class TSMILTimeInstanceList {
 public:
  void Append(TSMILTime aTime, TSMILTimeInstanceKind aKind);
  // Inserts after the instances of equal time; nothing when one of them
  // already has this kind.
  void InsertSortedAndUnique(TSMILTime aTime, TSMILTimeInstanceKind aKind);
  // Time of the first instance later than aTime; unresolved when none.
  TSMILTime NextAfter(TSMILTime aTime) const;
  void Remove(TSMILTimeInstanceKind aKind);
  void Clear();
  void Sort();

  bool IsEmpty() const { return FItems.empty(); }
  size_t Count() const { return FItems.size(); }
  const TSMILTimeInstance& operator[](size_t aIndex) const { return FItems[aIndex]; }
  const std::vector<TSMILTimeInstance>& Items() const { return FItems; }

 private:
  static uint32_t KindBit(TSMILTimeInstanceKind aKind) { return 1u << aKind; }

  std::vector<TSMILTimeInstance> FItems;
  uint32_t FKinds = 0;
};

class TSMILTimeContainer;

class TSMILTimedElement : public virtual ISMILTimedElement, public virtual ISMILEvent {
 public:
  explicit TSMILTimedElement(ISVGXMLDocument* aOwnerDocument);
  ~TSMILTimedElement() override = default;
  TSMILTimedElement(const TSMILTimedElement&) = delete;
  TSMILTimedElement& operator=(const TSMILTimedElement&) = delete;

  // ISMILEvent: the pending state change.
  TSMILTime GetEventTime() override { return FEventTime; }
  TSMILEventKind GetEventKind() override { return FEventKind; }

  // ISMILTimedElement
  TSMILInterval GetCurrentInterval() override { return FCurrentInterval; }
  ISVGXMLDocument* GetDocument() override { return FWDocument; }
  std::string GetID() override { return FID; }
  TSMILTime GetDur() override { return FDur; }
  TSVGFill GetFill() override { return FFill; }
  TSMILTime GetMax() override { return FMax; }
  TSMILTime GetMin() override { return FMin; }
  ISMILTimeContainer* GetParent() override { return FWParent; }
  TSMILProgressState GetProgressState() override { return FProgressState; }
  TSMILRepeatCount GetRepeatCount() override { return FRepeatCount; }
  TSMILTime GetRepeatDur() override { return FRepeatDur; }
  TSVGRestart GetRestart() override { return FRestart; }
  void SetDur(const TSMILTime& aValue) override { FDur = aValue; }
  void SetFill(TSVGFill aValue) override { FFill = aValue; }
  void SetID(const std::string& aValue) override { FID = aValue; }
  void SetMax(const TSMILTime& aValue) override { FMax = aValue; }
  void SetMin(const TSMILTime& aValue) override { FMin = aValue; }
  void SetParent(ISMILTimeContainer* aValue) override;
  void SetProgressState(const TSMILProgressState& aValue) override { FProgressState = aValue; }
  void SetRepeatCount(const TSMILRepeatCount& aValue) override { FRepeatCount = aValue; }
  void SetRepeatDur(const TSMILTime& aValue) override { FRepeatDur = aValue; }
  void SetRestart(TSVGRestart aValue) override { FRestart = aValue; }
  void Reset() override;
  void InstanceListInit(const std::vector<TSMILTiming>& aValue, bool aAtBegin) override;
  TSMILTime ComparisonBeginTime(const TSMILTime& aTime) override;
  void DoEvent(ISVGEvent* aEvent, const std::string& aValue) override;
  TSMILInterval GetActiveInterval(const TSMILTime& aTime) override;
  void Notify(ISMILTimedElement* aSender, const TSMILNotifyDependentsInfo& aInfo) override;
  bool IsContributing(const TSMILTime& aTime) override;
  void UpdateProgressState(const TSMILTime& aTime) override;
  // Computes the state change the element would make within (aFrom, aTo];
  // ekNone when there is none. Only InterpolateFunction makes the change.
  TSMILEventKind BehaviourFunction(ISVGRoot* aRoot, const TSMILTime& aFrom,
                                   const TSMILTime& aTo) override;
  // Makes the pending change at aTime; answers the progress stored.
  double InterpolateFunction(const TSMILTime& aTime) override;

  TSMILElementState GetState() const { return FState; }
  const TSMILTimeInstanceList& GetBeginTimes() const { return FBeginTimes; }
  const TSMILTimeInstanceList& GetEndTimes() const { return FEndTimes; }
  const std::vector<TSMILTiming>& GetConditionList() const { return FConditionList; }
  // The parent container's current time; unresolved without a parent.
  virtual TSMILTime GetCurrentTime();
  int32_t GetDocumentOrderIndex() const { return FDocumentOrderIndex; }
  virtual void LogMsg(const std::string& aMsg);

  // Adds an instance time to the begin or end list (sorted, one per kind
  // and time).
  void InstanceTimeAdd(bool aIsBegin, TSMILTime aTime, TSMILTimeInstanceKind aKind);

  TSMILTime SimpleDuration();
  TSMILTime CalcRepeatingDuration();
  TSMILTime ResolveActiveEnd(TSMILTime aBeginTime);
  TSMILInterval ResolveInterval(TSMILTime aEarliestBegin, TSMILTime aEndAfter);
  TSMILProgressState CalcProgressState(TSMILTime aTime);

 protected:
  virtual void DoParentBeforeChange();
  virtual void DoParentAfterChange();
  void NotifyDependents(const TSMILNotifyDependentsInfo& aInfo);
  void SetCurrentInterval(const TSMILInterval& aValue);

 private:
  friend class TSMILTimeContainer;

  // Iteration and progress inside interval aInterval at aTime, the way a
  // sample at aTime reads them.
  void CalcIteration(const TSMILInterval& aInterval, TSMILTime aTime, int32_t& aIteration,
                     double& aProgress);
  void RefreshEnd(TSMILTime aFrom);
  TSMILTime RestartCut();
  bool EndsBy(TSMILTime aTo);
  bool NewInterval(TSMILTime aFrom);
  void DetectRepeat(TSMILTime aTo);
  // With the end of the active interval pending: the last repeat that
  // begins before that end, when not yet announced, is made the pending
  // event instead.
  void DetectRepeatBeforeEnd();
  void SetPending(TSMILElementState aNextState, TSMILEventKind aKind, TSMILTime aTime);

  ISVGXMLDocument* FWDocument = nullptr;
  ISMILTimeContainer* FWParent = nullptr;
  TSMILTimeInstanceList FBeginTimes;
  TSMILTimeInstanceList FEndTimes;
  std::vector<TSMILTiming> FConditionList;
  TSMILInterval FCurrentInterval;
  TSMILInterval FPreviousInterval;
  TSMILInterval FNextInterval;
  TSMILElementState FState = esStartup;
  TSMILElementState FNextState = esStartup;
  TSMILEventKind FEventKind = ekNone;
  TSMILTime FEventTime;
  TSMILProgressState FProgressState;
  bool FEndHasEventConditions = false;
  bool FIsNotifyingDependents = false;
  int32_t FDocumentOrderIndex = 0;
  TSMILTime FDur;
  TSVGFill FFill = flRemove;
  std::string FID;
  TSMILTime FMax;
  TSMILTime FMin;
  TSMILRepeatCount FRepeatCount;
  TSMILTime FRepeatDur;
  TSVGRestart FRestart = rsAlways;
};

}  // namespace vekt
