/*
 * Turns mouse presses, moves and releases into events and hands them to the elements under the
 * pointer. An entry routine first asks the root which event types are wanted, then has it record
 * the input, capture the elements at that point and process the events, in that order. The manager
 * keeps the pending input, the captured target and element list, and those of the input before,
 * which it compares to tell a plain move from a change of hover. The click count also lives there
 * and carries over from one press and release to the next. A false result means that a listener
 * canceled an event.
 */
#include "Common/Elements/Events.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/rtl/Time.h"

namespace vekt {

namespace {

// The whole list counts, in its order, not just the target: the same target reached through other
// elements is a change of hover too.
bool SameHover(const std::vector<RefPtr<ISVGElement>>& aList, ISVGElement* aTarget,
               const std::vector<RefPtr<ISVGElement>>& aPrevList, ISVGElement* aPrevTarget) {
  return aTarget == aPrevTarget && aList == aPrevList;
}

}  // namespace

// ---------------------------------------------------------------------------
// Event objects

TSVGEvent::TSVGEvent() : FTimeStamp(platform::rtl::GetTickCount()) {}

TSVGEvent::TSVGEvent(TSVGEventType aEventType) : TSVGEvent() { FEventType = aEventType; }

void TSVGEvent::SetCurrentTarget(ISVGElement* aValue) {
  if (FCurrentTarget.get() != aValue) FCurrentTarget = aValue;
}

void TSVGEvent::SetTarget(ISVGElement* aValue) {
  if (FTarget.get() != aValue) FTarget = aValue;
}

// Canceling does not stop the dispatch: later elements still get the event, and Dispatch reports
// the flag at the end. An event that is not cancelable ignores the call.
void TSVGEvent::PreventDefault() {
  if (FCancelable) FCanceled = true;
}

void TSVGEvent::StopPropagation() { FStopBubbling = true; }

void TSVGMouseEvent::SetRelatedTarget(ISVGElement* aValue) {
  if (FRelatedTarget.get() != aValue) FRelatedTarget = aValue;
}

// ---------------------------------------------------------------------------
// Event manager

TSVGEventManager::TSVGEventManager() { Clear(); }

TSVGEventManager::~TSVGEventManager() { Clear(); }

// The list is emptied even when the target stays the same, so the target has to be set before
// AddElement is called.
void TSVGEventManager::SetTarget(ISVGElement* aValue) {
  FElementList.clear();
  if (FTarget.get() != aValue) FTarget = aValue;
}

void TSVGEventManager::Clear() {
  FTarget = nullptr;
  FPrevTarget = nullptr;
  FElementList.clear();
  FPrevElementList.clear();
  FClientPt = TSVGPoint();
  FMouseDownPt = TSVGPoint();
  FClickCount = 0;
}

void TSVGEventManager::InitInput(TSVGEventType aEventType, TMouseButton aButton,
                                 TShiftState aShift, double aClientX, double aClientY,
                                 double aScreenX, double aScreenY) {
  FTarget = nullptr;
  FEventType = aEventType;
  FButton = aButton;
  FShift = aShift;
  FClientPt = SVGPoint(aClientX, aClientY);
  FScreenPt = SVGPoint(aScreenX, aScreenY);
}

void TSVGEventManager::InitMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX,
                                     double aClientY, double aScreenX, double aScreenY) {
  InitInput(etMouseDown, aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
  // A press at another point starts a new count. Press and release twice at (10, 10) gives clicks
  // 1 and 2; a press at (12, 10) then resets the count to 0 and its release gives 1.
  if (FClientPt != FMouseDownPt) {
    FClickCount = 0;
    FMouseDownPt = FClientPt;
  }
}

bool TSVGEventManager::InitMouseMove(TShiftState aShift, double aClientX, double aClientY,
                                     double aScreenX, double aScreenY) {
  // Only the client point is compared, and with that of the last input of any kind: a move to the
  // point of the last press is dropped, as is one where only the shift state differs.
  if (aClientX == FClientPt.X && aClientY == FClientPt.Y) return false;
  InitInput(etMouseMove, FButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
  return true;
}

void TSVGEventManager::InitMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX,
                                   double aClientY, double aScreenX, double aScreenY) {
  InitInput(etMouseUp, aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
}

// The order of the calls is the order of dispatch, so the target's own element goes first. A
// repeated element keeps its first place and gets each event once.
void TSVGEventManager::AddElement(ISVGElement* aElement) {
  if (!aElement) return;
  if (std::find(FElementList.begin(), FElementList.end(), aElement) != FElementList.end()) return;
  FElementList.emplace_back(aElement);
}

// Each event is a new object, so a stop or cancel in one does not carry over to the next.
RefPtr<TSVGMouseEvent> TSVGEventManager::InitMouseEvent(TSVGEventType aEventType) const {
  RefPtr<TSVGMouseEvent> event = MakeRef<TSVGMouseEvent>(aEventType);
  event->SetClientX(FClientPt.X);
  event->SetClientY(FClientPt.Y);
  event->SetScreenX(FScreenPt.X);
  event->SetScreenY(FScreenPt.Y);
  event->SetButton(FButton);
  event->SetAltKey((FShift & platform::rtl::ssAlt) != 0);
  event->SetCtrlKey((FShift & platform::rtl::ssCtrl) != 0);
  event->SetShiftKey((FShift & platform::rtl::ssShift) != 0);
  return event;
}

// The phase follows the place in the list, not aTarget: the first element is at target, the rest
// are bubbling. A stop takes effect before the next element; the current one finishes its own
// processing. With an empty list a fresh event gives true.
bool TSVGEventManager::Dispatch(ISVGRoot* aRoot, TSVGMouseEvent* aEvent, const TElementList& aList,
                                ISVGElement* aTarget) {
  aEvent->SetTarget(aTarget);
  for (size_t i = 0; i < aList.size() && !aEvent->GetStopBubbling(); ++i) {
    aEvent->SetCurrentTarget(aList[i].get());
    aEvent->SetEventPhase(i == 0 ? epAtTarget : epBubbling);
    aList[i]->ProcessEvent(aRoot, aEvent);
  }
  return !aEvent->GetCanceled();
}

bool TSVGEventManager::ProcessEvents(ISVGRoot* aRoot) {
  // The input is closed before any listener runs, so that a listener that
  // raises, or that feeds the root further input, leaves a consistent state:
  // the captured list and target become the previous ones and the pending
  // input is consumed (a second call does not count a click twice). The
  // dispatch runs over these copies.
  const TSVGEventType eventType = std::exchange(FEventType, etNone);
  const TElementList list = std::exchange(FElementList, TElementList());
  const RefPtr<ISVGElement> target = FTarget;
  const TElementList prevList = std::exchange(FPrevElementList, list);
  const RefPtr<ISVGElement> prevTarget = std::exchange(FPrevTarget, target);

  switch (eventType) {
    case etMouseDown:
      return Dispatch(aRoot, InitMouseEvent(etMouseDown).get(), list, target.get());
    case etMouseUp:
      return ProcessMouseUp(aRoot, list, target.get());
    case etMouseMove: {
      // An unchanged hover sends one move event; a changed one sends out to the previous list and
      // over to the new one instead.
      if (SameHover(list, target.get(), prevList, prevTarget.get()))
        return Dispatch(aRoot, InitMouseEvent(etMouseMove).get(), list, target.get());
      RefPtr<TSVGMouseEvent> out = InitMouseEvent(etMouseOut);
      out->SetRelatedTarget(target.get());
      RefPtr<TSVGMouseEvent> over = InitMouseEvent(etMouseOver);
      over->SetRelatedTarget(prevTarget.get());
      bool result = Dispatch(aRoot, out.get(), prevList, prevTarget.get());
      // The over event goes out even when the out event was canceled; either one canceled makes
      // the result false.
      if (!Dispatch(aRoot, over.get(), list, target.get())) result = false;
      return result;
    }
    default:
      return true;
  }
}

bool TSVGEventManager::ProcessMouseUp(ISVGRoot* aRoot, const TElementList& aList,
                                      ISVGElement* aTarget) {
  RefPtr<TSVGMouseEvent> up = InitMouseEvent(etMouseUp);
  // A release at the point of the press makes a click; repeated ones count
  // up without a time limit.
  RefPtr<TSVGMouseEvent> click;
  if (FClientPt == FMouseDownPt) {
    // The count stays at the largest value, as going past it would overflow a signed integer.
    if (FClickCount < std::numeric_limits<int32_t>::max()) ++FClickCount;
    click = InitMouseEvent(etClick);
    click->SetDetail(FClickCount);
  } else {
    FClickCount = 0;
  }
  // Both events were built before this dispatch, so a listener that feeds in further input cannot
  // change the click's point or count. Canceling the release does not hold back the click.
  bool result = Dispatch(aRoot, up.get(), aList, aTarget);
  if (click && !Dispatch(aRoot, click.get(), aList, aTarget)) result = false;
  return result;
}

// ---------------------------------------------------------------------------
// Entry routines

bool SVGMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                  double aScreenX, double aScreenY, ISVGRoot* aRoot) {
  if (!aRoot) return true;
  const TSVGEventTypeSet types = aRoot->GetEventTypeSet();
  // Wanting clicks alone is enough to let a press through, because the release is compared with
  // the point recorded here.
  if (!types.Contains(etClick) && !types.Contains(etMouseDown)) return true;
  aRoot->InitMouseDown(aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
  aRoot->EventCapture();
  return aRoot->ProcessEvents();
}

bool SVGMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                double aScreenX, double aScreenY, ISVGRoot* aRoot) {
  if (!aRoot) return true;
  const TSVGEventTypeSet types = aRoot->GetEventTypeSet();
  if (!types.Contains(etClick) && !types.Contains(etMouseUp)) return true;
  aRoot->InitMouseUp(aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
  aRoot->EventCapture();
  return aRoot->ProcessEvents();
}

bool SVGMouseMove(TShiftState aShift, double aClientX, double aClientY, double aScreenX,
                  double aScreenY, ISVGRoot* aRoot) {
  if (!aRoot) return true;
  const TSVGEventTypeSet types = aRoot->GetEventTypeSet();
  if (!types.Contains(etMouseOut) && !types.Contains(etMouseMove) && !types.Contains(etMouseOver))
    return true;
  // Without a real move, the capture and the dispatch are both skipped.
  if (!aRoot->InitMouseMove(aShift, aClientX, aClientY, aScreenX, aScreenY)) return true;
  aRoot->EventCapture();
  return aRoot->ProcessEvents();
}

RefPtr<ISVGObject> SVGObjectAt(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest) {
  return aRoot ? aRoot->ObjectAtPt(aPt, aIfHitTest) : nullptr;
}

}  // namespace vekt
