#include "Common/Animation/TimedElement.h"

#include <algorithm>

#include "Common/Animation/TimeContainer.h"

namespace vekt {

namespace {

TSMILTime MakeTime(int32_t aMs) {
  TSMILTime result;
  result.Init(aMs);
  return result;
}

TSMILTime IndefiniteTime() {
  TSMILTime result;
  result.InitIndefinite();
  return result;
}

TSMILTime UnresolvedTime() {
  TSMILTime result;
  result.InitUnresolved();
  return result;
}

TSMILInterval UnresolvedInterval() {
  TSMILInterval result;
  result.InitUnresolved();
  return result;
}

TSMILInterval MakeInterval(TSMILTime aBegin, TSMILTime aEnd) {
  TSMILInterval result;
  result.Init(aBegin, aEnd);
  return result;
}

}  // namespace

// --- TSMILTimeInstanceList ---------------------------------------------------

void TSMILTimeInstanceList::Append(TSMILTime aTime, TSMILTimeInstanceKind aKind) {
  TSMILTimeInstance instance;
  instance.Init(aTime, aKind);
  FItems.push_back(instance);
  FKinds |= KindBit(aKind);
}

void TSMILTimeInstanceList::InsertSortedAndUnique(TSMILTime aTime, TSMILTimeInstanceKind aKind) {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), aTime,
                             [](const TSMILTimeInstance& item, TSMILTime t) { return item.FTime < t; });
  for (; it != FItems.end() && it->FTime == aTime; ++it) {
    if (it->FKind == aKind) return;
  }
  TSMILTimeInstance instance;
  instance.Init(aTime, aKind);
  FItems.insert(it, instance);
  FKinds |= KindBit(aKind);
}

TSMILTime TSMILTimeInstanceList::NextAfter(TSMILTime aTime) const {
  auto it = std::upper_bound(FItems.begin(), FItems.end(), aTime,
                             [](TSMILTime t, const TSMILTimeInstance& item) { return t < item.FTime; });
  if (it != FItems.end()) return it->FTime;
  return UnresolvedTime();
}

void TSMILTimeInstanceList::Remove(TSMILTimeInstanceKind aKind) {
  if ((FKinds & KindBit(aKind)) == 0) return;
  std::erase_if(FItems, [aKind](const TSMILTimeInstance& item) { return item.FKind == aKind; });
  FKinds &= ~KindBit(aKind);
}

void TSMILTimeInstanceList::Clear() {
  FItems.clear();
  FKinds = 0;
}

void TSMILTimeInstanceList::Sort() { std::stable_sort(FItems.begin(), FItems.end()); }

// --- TSMILTimedElement: set-up and properties ---------------------------------

TSMILTimedElement::TSMILTimedElement(ISVGXMLDocument* aOwnerDocument)
    : FWDocument(aOwnerDocument) {
  TSMILTimedElement::Reset();
  FDur.InitIndefinite();
  FMax.InitUnresolved();
  FMin.Init(0);
  FRepeatCount.InitUnspecified();
  FRepeatDur.InitUnresolved();
  FBeginTimes.Clear();
  FEndTimes.Clear();
  FBeginTimes.Append(MakeTime(0), tikAttribute);
}

void TSMILTimedElement::SetParent(ISMILTimeContainer* aValue) {
  if (aValue == FWParent) return;
  // Leaving the old parent drops its reference; keep this object alive
  // until the new parent holds one.
  RefPtr<ISMILTimedElement> self;
  if (RefCount() > 0) self = this;
  DoParentBeforeChange();
  FWParent = aValue;
  DoParentAfterChange();
}

void TSMILTimedElement::DoParentBeforeChange() {
  if (auto* parent = dynamic_cast<TSMILTimeContainer*>(FWParent)) parent->Remove(this);
}

void TSMILTimedElement::DoParentAfterChange() {
  if (FWParent) FWParent->Add(this);
}

void TSMILTimedElement::Reset() {
  FState = esStartup;
  FNextState = esStartup;
  FNextInterval = UnresolvedInterval();
  FCurrentInterval = UnresolvedInterval();
  FPreviousInterval = UnresolvedInterval();
  FProgressState.Init(MakeTime(0), esStartup, 0, 0);
  FEventKind = ekNone;
  FIsNotifyingDependents = false;
  FEndHasEventConditions = false;
  FBeginTimes.Remove(tikScript);
  FEndTimes.Remove(tikScript);
}

TSMILTime TSMILTimedElement::GetCurrentTime() {
  if (!FWParent) return UnresolvedTime();
  return FWParent->GetCurrentTime();
}

void TSMILTimedElement::LogMsg(const std::string& aMsg) {
  if (!FWDocument) return;
  if (aMsg.empty()) {
    FWDocument->LogMsg(aMsg);
    return;
  }
  std::string line;
  // Bounded by the ancestor count; a cycle cannot form because a container
  // holds its children counted and a child names one parent.
  int depth = 0;
  for (ISMILTimeContainer* p = FWParent; p && depth < 1000; p = p->GetParent()) ++depth;
  line.append(static_cast<size_t>(depth) * 4, ' ');
  line += FID.empty() ? std::string("Unknkown") : FID;
  line += ": ";
  line += aMsg;
  FWDocument->LogMsg(line);
}

// --- Conditions and instance times ---------------------------------------------

void TSMILTimedElement::InstanceListInit(const std::vector<TSMILTiming>& aValue, bool aAtBegin) {
  TSMILTimeInstanceList& target = aAtBegin ? FBeginTimes : FEndTimes;
  if (!aAtBegin) FEndHasEventConditions = false;
  target.Remove(tikAttribute);
  for (TSMILTiming timing : aValue) {
    timing.IsBegin = aAtBegin;
    FConditionList.push_back(timing);
    if (!aAtBegin && (timing.Kind == tkSyncbase || timing.Kind == tkEvent))
      FEndHasEventConditions = true;
  }
  if (aAtBegin && aValue.empty()) {
    TSMILTiming timing;
    timing.Init(MakeTime(0), true);
    FConditionList.push_back(timing);
  }
  target.Sort();
}

void TSMILTimedElement::InstanceTimeAdd(bool aIsBegin, TSMILTime aTime,
                                        TSMILTimeInstanceKind aKind) {
  if (!aTime.IsDefinite()) return;
  (aIsBegin ? FBeginTimes : FEndTimes).InsertSortedAndUnique(aTime, aKind);
}

void TSMILTimedElement::Notify(ISMILTimedElement* aSender, const TSMILNotifyDependentsInfo& aInfo) {
  if (!aSender) return;
  // Read once: the sender's id does not change during a notification.
  std::string senderID;
  bool senderIDRead = false;
  for (const TSMILTiming& c : FConditionList) {
    if (c.Kind == tkOffset) {
      if (aInfo.Kind == tikSyncBase && FWParent &&
          dynamic_cast<IInterface*>(aSender) == dynamic_cast<IInterface*>(FWParent))
        InstanceTimeAdd(c.IsBegin, aInfo.BeginTime + c.Offset, tikAttribute);
      continue;
    }
    if (c.Kind != tkSyncbase || c.ElementID.empty()) continue;
    if (!senderIDRead) {
      senderID = aSender->GetID();
      senderIDRead = true;
    }
    if (senderID != c.ElementID) continue;
    if (aInfo.Kind == tikSyncBase) {
      if (c.Symbol == tsBegin)
        InstanceTimeAdd(c.IsBegin, aInfo.BeginTime + c.Offset, aInfo.Kind);
      else if (c.Symbol == tsEnd)
        InstanceTimeAdd(c.IsBegin, aInfo.EndTime + c.Offset, aInfo.Kind);
    } else if (aInfo.Kind == tikRepeat) {
      TSMILTime repeatTime;
      if (c.Symbol == tsRepeat && aInfo.RepeatTime(c.RepeatCount, repeatTime))
        InstanceTimeAdd(c.IsBegin, repeatTime + c.Offset, aInfo.Kind);
    }
  }
}

void TSMILTimedElement::DoEvent(ISVGEvent* aEvent, const std::string& /*aValue*/) {
  if (!aEvent) return;
  const TSVGEventType type = aEvent->GetEventType();
  const TSMILTime now = GetCurrentTime();
  for (const TSMILTiming& c : FConditionList) {
    if (c.Kind == tkEvent && c.EventType == type)
      InstanceTimeAdd(c.IsBegin, now + c.Offset, tikEvent);
  }
}

// --- Durations and intervals ----------------------------------------------------

TSMILTime TSMILTimedElement::SimpleDuration() { return TSMILTime::Min(GetDur(), IndefiniteTime()); }

TSMILTime TSMILTimedElement::CalcRepeatingDuration() {
  TSMILRepeatCount count = GetRepeatCount();
  if (!count.IsUnspecified() && count.FCount <= 0) count.Init(1);
  const TSMILTime d = SimpleDuration();
  if (d == MakeTime(0)) return d;
  const TSMILTime repeatDur = GetRepeatDur();
  if (repeatDur.IsUnResolved() && count.IsUnspecified()) return d;
  const TSMILTime rd = TSMILTime::Min(repeatDur, IndefiniteTime());
  const TSMILTime p = d * count;
  return p.IsResolved() ? TSMILTime::Min(rd, p) : rd;
}

TSMILTime TSMILTimedElement::ResolveActiveEnd(TSMILTime aBeginTime) {
  TSMILTime e = IndefiniteTime();
  if (!FEndTimes.IsEmpty()) {
    const TSMILTime n = FEndTimes.NextAfter(aBeginTime);
    if (n.IsResolved())
      e = n;
    else if (!FEndHasEventConditions)
      return UnresolvedTime();  // no end can come any more
  }
  TSMILTime ad;
  if (GetDur().IsUnResolved() && GetRepeatDur().IsUnResolved() && GetRepeatCount().IsUnspecified())
    ad = e - aBeginTime;
  else if (e.IsDefinite())
    ad = TSMILTime::Min(CalcRepeatingDuration(), e - aBeginTime);
  else
    ad = CalcRepeatingDuration();
  TSMILTime minTime = GetMin();
  TSMILTime maxTime = GetMax();
  if (minTime > maxTime) {
    minTime = MakeTime(0);
    maxTime = IndefiniteTime();
  }
  return aBeginTime + TSMILTime::Min(maxTime, TSMILTime::Max(minTime, ad));
}

TSMILInterval TSMILTimedElement::ResolveInterval(TSMILTime aEarliestBegin, TSMILTime aEndAfter) {
  const size_t count = FBeginTimes.Count();
  const size_t maxPasses = 4 * count;
  size_t index = 0;
  for (size_t pass = 0; pass <= maxPasses; ++pass) {
    // The list is sorted: skip the begins before the earliest one by
    // bisection, so a long history of instances costs little.
    const std::vector<TSMILTimeInstance>& items = FBeginTimes.Items();
    index = static_cast<size_t>(
        std::lower_bound(items.begin() + static_cast<std::ptrdiff_t>(index), items.end(), aEarliestBegin,
                         [](const TSMILTimeInstance& aItem, TSMILTime aTime) { return aItem.FTime < aTime; }) -
        items.begin());
    if (index >= count) break;
    const TSMILTime begin = FBeginTimes[index].FTime;
    if (!begin.IsDefinite()) break;
    const TSMILTime end = ResolveActiveEnd(begin);
    if (end.IsUnResolved()) break;
    if (end > aEndAfter) return MakeInterval(begin, end);
    // This begin gives an interval that is over; look from its end on. The
    // walk moves past it, so a zero-length interval cannot stall it.
    aEarliestBegin = end;
    ++index;
  }
  return UnresolvedInterval();
}

TSMILInterval TSMILTimedElement::GetActiveInterval(const TSMILTime& aTime) {
  if (!FCurrentInterval.IsResolved()) return FPreviousInterval;
  if (FPreviousInterval.IsResolved() && FCurrentInterval.BeginsAfter(aTime))
    return FPreviousInterval;
  return FCurrentInterval;
}

TSMILTime TSMILTimedElement::ComparisonBeginTime(const TSMILTime& aTime) {
  if (FState == esPostActive && GetFill() == flFreeze && FCurrentInterval.BeginsAfter(aTime))
    return FPreviousInterval.BeginTime;
  return FCurrentInterval.BeginTime;
}

bool TSMILTimedElement::IsContributing(const TSMILTime& aTime) {
  switch (FState) {
    case esActive:
      return GetFill() == flFreeze || aTime <= FCurrentInterval.BeginTime + CalcRepeatingDuration();
    case esPostActive:
      return GetFill() == flFreeze;
    default:
      return false;
  }
}

// --- Progress ---------------------------------------------------------------------

void TSMILTimedElement::CalcIteration(const TSMILInterval& aInterval, TSMILTime aTime,
                                      int32_t& aIteration, double& aProgress) {
  aIteration = 0;
  aProgress = 0;
  const TSMILTime d = SimpleDuration();
  if (d.IsInDefinite()) return;
  if (d == MakeTime(0)) {
    aProgress = 1.0;
    return;
  }
  if (!aInterval.IsResolved()) return;
  const TSMILTime x = aTime - aInterval.BeginTime;
  const TSMILTime r = CalcRepeatingDuration();
  const bool ended = aTime >= aInterval.EndTime;
  if (ended || x > r) {
    // An interval stretched past the repeating duration (by min or an end
    // instance) still holds the value at the end of the repeats.
    const TSMILTime frozen =
        ended ? TSMILTime::Min(aInterval.EndTime - aInterval.BeginTime, r) : r;
    if (!frozen.IsDefinite()) return;
    const int32_t iteration = (frozen / d).Time;
    const TSMILTime remainder = frozen % d;
    if (remainder == MakeTime(0)) {
      // A freeze at the end of an iteration shows that iteration's end, not
      // the start of the next. A zero-length interval stays in iteration 0.
      aProgress = 1.0;
      aIteration = std::max(iteration - 1, 0);
      return;
    }
    aIteration = iteration;
    aProgress = static_cast<double>((remainder - TSMILTime::Epsilon()).Time) / d.Time;
    return;
  }
  if (!x.IsDefinite()) return;
  aIteration = (x / d).Time;
  aProgress = static_cast<double>((x % d).Time) / d.Time;
}

TSMILProgressState TSMILTimedElement::CalcProgressState(TSMILTime aTime) {
  int32_t iteration = 0;
  double progress = 0;
  CalcIteration(GetActiveInterval(aTime), aTime, iteration, progress);
  TSMILProgressState result;
  result.Init(ComparisonBeginTime(aTime), FState, progress, iteration);
  return result;
}

void TSMILTimedElement::UpdateProgressState(const TSMILTime& aTime) {
  SetProgressState(CalcProgressState(aTime));
}

// --- State machine ------------------------------------------------------------------

void TSMILTimedElement::RefreshEnd(TSMILTime aFrom) {
  if (!FNextInterval.IsResolved() || !FNextInterval.EndsAfter(aFrom)) return;
  const TSMILTime end = ResolveActiveEnd(FNextInterval.BeginTime);
  if (end.IsUnResolved()) {
    FNextInterval = UnresolvedInterval();
    if (!FPreviousInterval.IsResolved()) FState = esWaiting;
    return;
  }
  FNextInterval = MakeInterval(FNextInterval.BeginTime, end);
}

TSMILTime TSMILTimedElement::RestartCut() {
  if (GetRestart() != rsAlways) return UnresolvedTime();
  const TSMILTime c = FBeginTimes.NextAfter(FNextInterval.BeginTime);
  return FNextInterval.EndsAfter(c) ? c : UnresolvedTime();
}

bool TSMILTimedElement::EndsBy(TSMILTime aTo) {
  if ((FState == esActive || FState == esPostActive) && GetRestart() == rsNever) return false;
  if (!FNextInterval.IsResolved()) return true;
  // The cut is looked for also when the interval would end by aTo: a step
  // that passes both a restart and the interval's own end must end it at
  // the restart, as a run of small steps does.
  const TSMILTime cut = RestartCut();
  if (cut.IsResolved()) FNextInterval = MakeInterval(FNextInterval.BeginTime, cut);
  return FNextInterval.EndsBefore(aTo);
}

bool TSMILTimedElement::NewInterval(TSMILTime aFrom) {
  TSMILTime earliest = TSMILTime::Earliest();
  if (FState != esStartup && FState != esWaiting) {
    if (FCurrentInterval.IsResolved())
      earliest = FCurrentInterval.EndTime;
    else if (FPreviousInterval.IsResolved())
      earliest = FPreviousInterval.EndTime;
  }
  FNextInterval = ResolveInterval(earliest, aFrom);
  return FNextInterval != FCurrentInterval;
}

void TSMILTimedElement::SetPending(TSMILElementState aNextState, TSMILEventKind aKind,
                                   TSMILTime aTime) {
  FNextState = aNextState;
  FEventKind = aKind;
  FEventTime = aTime;
}

void TSMILTimedElement::DetectRepeat(TSMILTime aTo) {
  const bool watch = (FNextState == esActive &&
                      (GetFill() == flFreeze ||
                       aTo <= FNextInterval.BeginTime + CalcRepeatingDuration())) ||
                     (FNextState == esPostActive && GetFill() == flFreeze);
  if (!watch) return;
  const TSMILTime d = SimpleDuration();
  if (!d.IsDefinite() || d <= MakeTime(0)) return;
  // The iteration is read the way a sample at aTo reads it, so a freeze at
  // the end of an iteration does not announce the next one over and over.
  int32_t iteration = 0;
  double progress = 0;
  CalcIteration(GetActiveInterval(aTo), aTo, iteration, progress);
  if (iteration <= FProgressState.RepeatCount) return;
  SetPending(FNextState, ekRepeat,
             FNextInterval.BeginTime + MakeTime(iteration) * d);
}

void TSMILTimedElement::DetectRepeatBeforeEnd() {
  const TSMILTime d = SimpleDuration();
  const TSMILTime end = TSMILTime::Min(FNextInterval.EndTime, FNextInterval.BeginTime + CalcRepeatingDuration());
  if (!d.IsDefinite() || d <= MakeTime(0) || !end.IsDefinite()) return;
  // The last repeat that begins before the end.
  const TSMILTime passed = end - FNextInterval.BeginTime - TSMILTime::Epsilon();
  if (passed < MakeTime(0)) return;
  const int32_t iteration = (passed / d).Time;
  if (iteration <= FProgressState.RepeatCount) return;
  SetPending(esActive, ekRepeat, FNextInterval.BeginTime + MakeTime(iteration) * d);
}

TSMILEventKind TSMILTimedElement::BehaviourFunction(ISVGRoot* /*aRoot*/, const TSMILTime& aFrom,
                                                    const TSMILTime& aTo) {
  FNextInterval = FCurrentInterval;
  FNextState = FState;
  FEventKind = ekNone;
  switch (FState) {
    case esStartup:
      NewInterval(aFrom);
      SetPending(esWaiting, ekWaiting, aFrom);
      break;
    case esWaiting:
      // Nothing has begun yet, so the candidate is chosen afresh: a begin
      // added since the last step (a syncbase that resolved, an event) may
      // come before the one chosen then.
      NewInterval(aFrom);
      // A later begin that cuts the candidate short stays applied, also when
      // the step passes the cut: the interval begins with the end it really
      // has, and elements timed from that end hear of no other.
      EndsBy(aTo);
      if (FNextInterval.BeginsBefore(aTo))
        SetPending(esActive, ekBegin, FNextInterval.BeginTime);
      break;
    case esActive:
      RefreshEnd(aFrom);
      if (EndsBy(aTo) || !FNextInterval.Contains(aTo)) {
        SetPending(esPostActive, ekEnd, FNextInterval.EndTime);
        // Repeats the step passes before the end are announced first, so a
        // seek past the end still tells the elements timed from them.
        DetectRepeatBeforeEnd();
      }
      break;
    case esEnd:
    case esPostActive:
      RefreshEnd(aFrom);
      if (EndsBy(aTo) && NewInterval(aFrom) && FNextInterval.BeginsBefore(aTo)) {
        if (FNextInterval.IsResolved())
          SetPending(esActive, ekBegin, FNextInterval.BeginTime);
        else
          FNextState = esActive;
      }
      break;
  }
  if (FEventKind == ekNone) DetectRepeat(aTo);
  return FEventKind;
}

void TSMILTimedElement::SetCurrentInterval(const TSMILInterval& aValue) {
  if (aValue == FCurrentInterval) return;
  FCurrentInterval = aValue;
  if (!aValue.IsResolved()) return;
  TSMILNotifyDependentsInfo info;
  info.Init(aValue);
  NotifyDependents(info);
}

double TSMILTimedElement::InterpolateFunction(const TSMILTime& aTime) {
  if (FState == esActive && FNextState != esActive) {
    FBeginTimes.Remove(tikScript);
    FEndTimes.Remove(tikScript);
  }
  FState = FNextState;
  if (FCurrentInterval.IsResolved()) FPreviousInterval = FCurrentInterval;
  SetCurrentInterval(FNextInterval);
  if (IsContributing(aTime)) {
    const TSMILProgressState state = CalcProgressState(aTime);
    if (state.RepeatCount != FProgressState.RepeatCount) {
      // Every repeat since the last one announced, when a step passed
      // several.
      const int32_t first =
          state.RepeatCount > FProgressState.RepeatCount ? FProgressState.RepeatCount + 1 : state.RepeatCount;
      const TSMILTime d = SimpleDuration();
      TSMILNotifyDependentsInfo info;
      info.InitRepeats(first, state.RepeatCount, FCurrentInterval.BeginTime + MakeTime(state.RepeatCount) * d, d);
      NotifyDependents(info);
    }
    SetProgressState(state);
  }
  FEventKind = ekNone;
  return FProgressState.Progress;
}

void TSMILTimedElement::NotifyDependents(const TSMILNotifyDependentsInfo& aInfo) {
  if (FIsNotifyingDependents || !FWDocument) return;
  FIsNotifyingDependents = true;
  struct ClearFlag {
    bool& flag;
    ~ClearFlag() { flag = false; }
  } clear{FIsNotifyingDependents};
  FWDocument->SyncbaseClientsNotify(this, aInfo);
}

}  // namespace vekt
