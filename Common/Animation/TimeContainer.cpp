#include "Common/Animation/TimeContainer.h"

#include <algorithm>

namespace vekt {

namespace {

// A bound on the walk from a timed element up through its containers.
constexpr size_t kMaxContainerDepth = 4096;

TSMILTime MakeTime(int64_t aMs) {
  TSMILTime result;
  result.Init(static_cast<int32_t>(std::clamp<int64_t>(aMs, TSMILTime::Earliest().Time,
                                                       TSMILTime::Latest().Time)));
  return result;
}

struct TPendingEvent {
  ISMILTimedElement* Element;
  TSMILTime Time;
};

}  // namespace

TSMILTimeContainer::TSMILTimeContainer(ISVGXMLDocument* aOwnerDocument)
    : TSMILTimedElement(aOwnerDocument) {}

TSMILTimeContainer::~TSMILTimeContainer() {
  // The children may outlive this container through other owners; their
  // back links must not dangle.
  for (const RefPtr<ISMILTimedElement>& child : FChildren) {
    if (auto* timed = dynamic_cast<TSMILTimedElement*>(child.get());
        timed && timed->FWParent == this)
      timed->FWParent = nullptr;
  }
}

void TSMILTimeContainer::Add(ISMILTimedElement* aElement) {
  if (aElement) FChildren.emplace_back(aElement);
  FListenerIndexValid = false;
}

void TSMILTimeContainer::Remove(ISMILTimedElement* aElement) {
  auto it = std::find(FChildren.begin(), FChildren.end(), aElement);
  if (it == FChildren.end()) return;
  // Move the reference out first: erasing may free the element, and the
  // list must be consistent before that happens.
  RefPtr<ISMILTimedElement> removed = std::move(*it);
  FChildren.erase(it);
  FListenerIndexValid = false;
}

// --- Clock ------------------------------------------------------------------------

TSMILTime TSMILTimeContainer::GetParentTime() {
  if (ISMILTimeContainer* parent = GetParent()) return parent->GetCurrentTime();
  if (ISVGXMLDocument* doc = GetDocument()) return MakeTime(doc->GetAnimationSampleTime());
  return MakeTime(0);
}

void TSMILTimeContainer::UpdateCurrentTime() {
  FCurrentTime = (FIsPaused ? FPauseStart : GetParentTime()) - FParentOffset;
}

void TSMILTimeContainer::SetIsStarted(bool aValue) {
  if (!aValue) {
    FIsStarted = false;
    return;
  }
  if (FIsStarted) return;
  if (FIsPaused) {
    FParentOffset = MakeTime(0);
    FPauseStart = MakeTime(0);
  } else {
    FParentOffset = GetParentTime();
  }
  FIsStarted = true;
}

void TSMILTimeContainer::SetIsPaused(bool aValue) {
  if (aValue == FIsPaused) return;
  if (aValue) {
    FPauseStart = FIsStarted ? GetParentTime() : MakeTime(0);
    FIsPaused = true;
    return;
  }
  FIsPaused = false;
  if (FIsStarted) FParentOffset = FParentOffset + (GetParentTime() - FPauseStart);
}

void TSMILTimeContainer::SetSchedulingState(TSMILSchedulingState aValue) {
  if (aValue == FSchedulingState) return;
  FSchedulingState = aValue;
  if (ISMILTimeContainer* parent = GetParent()) parent->SetSchedulingState(aValue);
}

void TSMILTimeContainer::Update(ISVGRoot* aRoot) {
  const TSMILTime from = FCurrentTime;
  UpdateCurrentTime();
  BehaviourFunction(aRoot, from, FCurrentTime);
}

void TSMILTimeContainer::Seek(ISVGRoot* aRoot, const TSMILTime& aTargetTime) {
  const TSMILTime target = TSMILTime::Max(aTargetTime, MakeTime(0));
  const TSMILTime parentTime = GetParentTime();
  FParentOffset = parentTime - target;
  if (FIsPaused) FPauseStart = parentTime;
  if (!FIsStarted) return;
  const TSMILTime from = FCurrentTime;
  UpdateCurrentTime();
  // The first seek of a container brings its children to the target even
  // when that is the start: elements that begin at 0 are shown at 0.
  if (!FHasRun && FCurrentTime == from) {
    FSeekAtStart = true;
    BehaviourFunction(aRoot, from, FCurrentTime);
    FSeekAtStart = false;
    return;
  }
  BehaviourFunction(aRoot, FCurrentTime < from ? MakeTime(0) : from, FCurrentTime);
}

bool TSMILTimeContainer::SeekingAtStart() {
  if (FHasRun) return false;
  if (FSeekAtStart) return true;
  // A child container runs inside its parent's loop.
  auto* parent = dynamic_cast<TSMILTimeContainer*>(GetParent());
  return parent && parent->FSeekAtStart;
}

void TSMILTimeContainer::Reset() {
  TSMILTimedElement::Reset();
  FCurrentTime = MakeTime(0);
  FParentOffset = MakeTime(0);
  FPauseStart = MakeTime(0);
  FSchedulingState = ssIdle;
  FIsStarted = false;
  FIsPaused = false;
  FHasRun = false;
}

void TSMILTimeContainer::ListenerIndexBuild() {
  FListenerIndex.clear();
  FAlwaysNotified.clear();
  for (size_t i = 0; i < FChildren.size(); ++i) {
    auto* timed = dynamic_cast<TSMILTimedElement*>(FChildren[i].get());
    if (!timed || dynamic_cast<TSMILTimeContainer*>(timed)) {
      FAlwaysNotified.push_back(i);
      continue;
    }
    for (const TSMILTiming& condition : timed->GetConditionList()) {
      if (condition.Kind != tkSyncbase || condition.ElementID.empty()) continue;
      std::vector<size_t>& listeners = FListenerIndex[condition.ElementID];
      if (listeners.empty() || listeners.back() != i) listeners.push_back(i);
    }
  }
  FListenerIndexValid = true;
}

void TSMILTimeContainer::Notify(ISMILTimedElement* aSender, const TSMILNotifyDependentsInfo& aInfo) {
  if (!aSender) return;
  // The container itself reaches every child (their offsets count from
  // its begin). Another sender reaches only the children whose syncbase
  // conditions name it, and the child containers, which pass it on: the
  // others would ignore it, and asking all of them on every change makes
  // many animations that wait for each other cost the square of their
  // number.
  std::vector<RefPtr<ISMILTimedElement>> children;
  if (dynamic_cast<IInterface*>(aSender) == static_cast<IInterface*>(this)) {
    children = FChildren;
  } else if (aSender->GetID().empty()) {
    // No condition can name a sender without an id; only the offsets of
    // the sender's own children count from it. They are reached through
    // the child on the sender's way up to this container, or not at all.
    // (Thousands of CSS animations, each in a container of its own, would
    // otherwise ask every container on every begin and repeat.)
    ISMILTimedElement* onPath = aSender;
    for (size_t depth = 0; onPath && depth < kMaxContainerDepth; ++depth) {
      ISMILTimeContainer* parent = onPath->GetParent();
      if (parent && dynamic_cast<void*>(parent) == dynamic_cast<void*>(this)) break;
      onPath = parent;
    }
    if (!onPath || !dynamic_cast<ISMILTimeContainer*>(onPath)) return;
    for (const RefPtr<ISMILTimedElement>& child : FChildren) {
      if (dynamic_cast<void*>(child.get()) == dynamic_cast<void*>(onPath)) children.push_back(child);
    }
  } else {
    if (!FListenerIndexValid) ListenerIndexBuild();
    auto found = FListenerIndex.find(aSender->GetID());
    std::vector<size_t> indexes = FAlwaysNotified;
    if (found != FListenerIndex.end()) {
      indexes.insert(indexes.end(), found->second.begin(), found->second.end());
      std::sort(indexes.begin(), indexes.end());
    }
    children.reserve(indexes.size());
    for (size_t index : indexes) children.push_back(FChildren[index]);
  }
  // A snapshot: a child's reaction must not invalidate the walk.
  for (const RefPtr<ISMILTimedElement>& child : children) child->Notify(aSender, aInfo);
}

// --- Event loop ---------------------------------------------------------------------

TSMILEventKind TSMILTimeContainer::BehaviourFunction(ISVGRoot* aRoot, const TSMILTime& aFrom,
                                                     const TSMILTime& aTo) {
  // Copies: callers pass this container's own current time, which the loop
  // moves.
  const TSMILTime first = aFrom;
  const TSMILTime last = aTo;
  SetSchedulingState(ssIdle);
  // Children may have received conditions since the last run.
  FListenerIndexValid = false;
  if (!first.IsDefinite() || !last.IsDefinite()) return ekNone;
  if (!(first < last) && !(first == last && SeekingAtStart())) return ekNone;
  FHasRun = true;
  if (first == last) RunEvents(aRoot, first, last);
  // A long step (a seek far ahead, a clock that jumped) runs as a series of
  // bounded stretches, each with its own pass budget.
  for (TSMILTime from = first; from < last;) {
    const TSMILTime to = TSMILTime::Min(last, MakeTime(int64_t{from.Time} + kMaxTimeStep));
    RunEvents(aRoot, from, to);
    from = to;
  }
  FCurrentTime = last;
  if (FWAnimationTarget && FWAnimationTarget->CalcAnimations(aRoot, this))
    SetSchedulingState(ssFrame);
  return ekNone;
}

void TSMILTimeContainer::RunEvents(ISVGRoot* aRoot, TSMILTime aFrom, TSMILTime aTo) {
  // Every pass applies at least one change; a document whose elements keep
  // producing changes without time advancing is cut off here. The children
  // then catch up on later updates, so the document stays usable.
  const int64_t span = int64_t{aTo.Time} - aFrom.Time;
  const int64_t maxPasses = (span / 1000 + 10) * (static_cast<int64_t>(FChildren.size()) + 1);
  std::vector<TPendingEvent> events;
  for (int64_t pass = 0;; ++pass) {
    if (pass > maxPasses) {
      LogMsg("Max iteration count reached.");
      break;
    }
    events.clear();
    // A snapshot keeps the children alive and the walk valid while their
    // changes are made.
    const std::vector<RefPtr<ISMILTimedElement>> children = FChildren;
    if (TSMILTimedElement::BehaviourFunction(aRoot, aFrom, aTo) != ekNone) {
      events.push_back({this, GetEventTime()});
    } else {
      for (const RefPtr<ISMILTimedElement>& child : children) {
        if (child->BehaviourFunction(aRoot, aFrom, aTo) == ekNone) continue;
        if (auto* event = dynamic_cast<ISMILEvent*>(child.get()))
          events.push_back({child.get(), event->GetEventTime()});
      }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TPendingEvent& a, const TPendingEvent& b) { return a.Time < b.Time; });
    if (events.empty() || events.front().Time > aTo) break;
    FCurrentTime = events.front().Time;
    for (const TPendingEvent& event : events) {
      if (event.Time > FCurrentTime) break;
      event.Element->InterpolateFunction(FCurrentTime);
    }
  }
  FCurrentTime = aTo;
}

}  // namespace vekt
