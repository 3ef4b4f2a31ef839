#pragma once
// The timeline of a group of timed elements: turns the parent's clock into
// its own time (start, pause, seek), lets every child change state in time
// order up to that time, forwards syncbase notifications to the children
// and finally asks its animation target for the animated values.

#include <string>
#include <unordered_map>
#include <vector>

#include "Common/Animation/TimedElement.h"

namespace vekt {

class TSMILTimeContainer : public TSMILTimedElement, public virtual ISMILTimeContainer {
 public:
  // Longest stretch of time one pass of the event loop covers; longer steps
  // are run as several stretches in a row.
  static constexpr int32_t kMaxTimeStep = 600000;

  explicit TSMILTimeContainer(ISVGXMLDocument* aOwnerDocument);
  ~TSMILTimeContainer() override;

  // ISMILTimeContainer
  ISMILAnimationTarget* GetAnimationTarget() override { return FWAnimationTarget; }
  TSMILTime GetCurrentTime() override { return FCurrentTime; }
  bool GetIsPaused() override { return FIsPaused; }
  bool GetIsStarted() override { return FIsStarted; }
  TSMILSchedulingState GetSchedulingState() override { return FSchedulingState; }
  void SetAnimationTarget(ISMILAnimationTarget* aValue) override { FWAnimationTarget = aValue; }
  void SetIsPaused(bool aValue) override;
  void SetIsStarted(bool aValue) override;
  void SetSchedulingState(TSMILSchedulingState aValue) override;
  const std::vector<RefPtr<ISMILTimedElement>>& GetChildren() override { return FChildren; }
  void Add(ISMILTimedElement* aElement) override;
  void Seek(ISVGRoot* aRoot, const TSMILTime& aTargetTime) override;
  void Update(ISVGRoot* aRoot) override;
  void LogMsg(const std::string& aMsg) override { TSMILTimedElement::LogMsg(aMsg); }

  // ISMILTimedElement overrides
  void Reset() override;
  void Notify(ISMILTimedElement* aSender, const TSMILNotifyDependentsInfo& aInfo) override;
  // Runs the event loop for (aFrom, aTo]; a container never reports a
  // pending change of its own to its parent.
  TSMILEventKind BehaviourFunction(ISVGRoot* aRoot, const TSMILTime& aFrom,
                                   const TSMILTime& aTo) override;

  // Takes a child out of the list (its parent link is the child's own).
  void Remove(ISMILTimedElement* aElement);
  TSMILTime GetParentOffset() const { return FParentOffset; }

 private:
  TSMILTime GetParentTime();
  void UpdateCurrentTime();
  void RunEvents(ISVGRoot* aRoot, TSMILTime aFrom, TSMILTime aTo);
  // True while the first seek of this container or its parent runs the
  // loop for a time equal to the current one.
  bool SeekingAtStart();
  // Which children listen for which syncbase ids, by position in the
  // children list.
  void ListenerIndexBuild();

  ISMILAnimationTarget* FWAnimationTarget = nullptr;
  TSMILTime FCurrentTime;
  TSMILTime FParentOffset;
  TSMILTime FPauseStart;
  TSMILSchedulingState FSchedulingState = ssIdle;
  bool FIsPaused = false;
  bool FIsStarted = false;
  // Set once the event loop ran; FSeekAtStart while a first seek runs it
  // for a time equal to the current one.
  bool FHasRun = false;
  bool FSeekAtStart = false;
  std::vector<RefPtr<ISMILTimedElement>> FChildren;
  std::unordered_map<std::string, std::vector<size_t>> FListenerIndex;
  std::vector<size_t> FAlwaysNotified;
  bool FListenerIndexValid = false;
};

}  // namespace vekt
