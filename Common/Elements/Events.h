#pragma once
// Pointer events: DOM-style event objects, the root's event manager and the
// entry routines a control calls with its mouse input.
//
// One input runs in three steps. The manager records it (kind, button,
// modifiers, position); the root's event capture walks the drawing and
// hands the manager the element hit and its ancestors, nearest first; the
// manager then builds the events for that input and runs the listeners of
// those elements in list order: the target first (at target), then each
// ancestor (bubbling). There is no capturing phase. Between inputs the
// manager keeps the previous list and target, so that a move onto another
// element becomes mouseout plus mouseover, and the position of the last
// press, so that repeated press-release pairs at one point count clicks.

#include <cstdint>
#include <vector>

#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfRoot.h"

namespace vekt {

class TSVGEvent : public TInterfacedObject, public virtual ISVGEvent {
 public:
  TSVGEvent();
  explicit TSVGEvent(TSVGEventType aEventType);

  bool GetBubbles() override { return FBubbles; }
  bool GetCancelable() override { return FCancelable; }
  RefPtr<ISVGElement> GetCurrentTarget() override { return FCurrentTarget; }
  TSVGEventPhase GetEventPhase() override { return FEventPhase; }
  TSVGEventType GetEventType() override { return FEventType; }
  RefPtr<ISVGElement> GetTarget() override { return FTarget; }
  uint32_t GetTimeStamp() override { return FTimeStamp; }
  void SetCurrentTarget(ISVGElement* aValue) override;
  void SetTarget(ISVGElement* aValue) override;
  // Marks the default action as cancelled; ignored when not cancelable.
  void PreventDefault() override;
  // Keeps the event from the elements after the current one.
  void StopPropagation() override;

  bool GetCanceled() const { return FCanceled; }
  bool GetStopBubbling() const { return FStopBubbling; }
  void SetBubbles(bool aValue) { FBubbles = aValue; }
  void SetCancelable(bool aValue) { FCancelable = aValue; }
  void SetEventPhase(TSVGEventPhase aValue) { FEventPhase = aValue; }
  void SetEventType(TSVGEventType aValue) { FEventType = aValue; }
  void SetTimeStamp(uint32_t aValue) { FTimeStamp = aValue; }

 private:
  TSVGEventType FEventType = etNone;
  RefPtr<ISVGElement> FTarget;
  RefPtr<ISVGElement> FCurrentTarget;
  TSVGEventPhase FEventPhase = epCapturing;
  bool FBubbles = true;
  bool FCancelable = true;
  uint32_t FTimeStamp = 0;
  bool FStopBubbling = false;
  bool FCanceled = false;
};

class TSVGMouseEvent : public TSVGEvent, public virtual ISVGMouseEvent {
 public:
  using TSVGEvent::TSVGEvent;

  bool GetAltKey() override { return FAltKey; }
  int32_t GetButton() override { return static_cast<int32_t>(FButton); }
  double GetClientX() override { return FClientX; }
  double GetClientY() override { return FClientY; }
  TSVGPoint GetClientPt() const { return SVGPoint(FClientX, FClientY); }
  bool GetCtrlKey() override { return FCtrlKey; }
  int32_t GetDetail() override { return FDetail; }
  bool GetMetaKey() override { return FMetaKey; }
  RefPtr<ISVGElement> GetRelatedTarget() override { return FRelatedTarget; }
  double GetScreenX() override { return FScreenX; }
  double GetScreenY() override { return FScreenY; }
  bool GetShiftKey() override { return FShiftKey; }

  void SetAltKey(bool aValue) { FAltKey = aValue; }
  void SetButton(TMouseButton aValue) { FButton = aValue; }
  void SetClientX(double aValue) { FClientX = aValue; }
  void SetClientY(double aValue) { FClientY = aValue; }
  void SetCtrlKey(bool aValue) { FCtrlKey = aValue; }
  void SetDetail(int32_t aValue) { FDetail = aValue; }
  void SetMetaKey(bool aValue) { FMetaKey = aValue; }
  void SetRelatedTarget(ISVGElement* aValue);
  void SetScreenX(double aValue) { FScreenX = aValue; }
  void SetScreenY(double aValue) { FScreenY = aValue; }
  void SetShiftKey(bool aValue) { FShiftKey = aValue; }

 private:
  RefPtr<ISVGElement> FRelatedTarget;
  double FClientX = 0;
  double FClientY = 0;
  double FScreenX = 0;
  double FScreenY = 0;
  TMouseButton FButton = platform::rtl::mbLeft;
  int32_t FDetail = 0;
  bool FAltKey = false;
  bool FCtrlKey = false;
  bool FShiftKey = false;
  bool FMetaKey = false;
};

class TSVGEventManager : public TInterfacedObject, public virtual ISVGEventManager {
 public:
  TSVGEventManager();
  ~TSVGEventManager() override;

  bool GetCapturing() override { return FCapturing; }
  TSVGPoint GetClientPt() override { return FClientPt; }
  const std::vector<RefPtr<ISVGElement>>& GetElementList() override { return FElementList; }
  RefPtr<ISVGElement> GetTarget() override { return FTarget; }
  void SetCapturing(bool aValue) override { FCapturing = aValue; }
  // Called by the capture walk for every element hit, before it adds the
  // element and its ancestors. Elements are hit in paint order, so a later
  // hit lies above the earlier ones: its propagation path replaces theirs,
  // and the list always holds the path of the topmost element only.
  void SetTarget(ISVGElement* aValue) override;
  // Both targets and lists, the positions and the click series.
  void Clear() override;
  // A press at another point than the last one starts a new click series.
  void InitMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                     double aScreenX, double aScreenY) override;
  // False, and nothing recorded, when the pointer has not moved.
  bool InitMouseMove(TShiftState aShift, double aClientX, double aClientY, double aScreenX,
                     double aScreenY) override;
  void InitMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                   double aScreenX, double aScreenY) override;
  // Dispatches the events of the recorded input over the captured elements;
  // False when a listener cancelled one of them. Exceptions of listeners
  // pass, but the input is still closed: the lists and the target move to
  // "previous" so that the next input starts clean.
  bool ProcessEvents(ISVGRoot* aRoot) override;
  // Appends an element not yet in the list.
  void AddElement(ISVGElement* aElement) override;

  int32_t GetClickCount() const { return FClickCount; }
  const std::vector<RefPtr<ISVGElement>>& GetPrevElementList() const { return FPrevElementList; }
  RefPtr<ISVGElement> GetPrevTarget() const { return FPrevTarget; }

 private:
  using TElementList = std::vector<RefPtr<ISVGElement>>;

  void InitInput(TSVGEventType aEventType, TMouseButton aButton, TShiftState aShift,
                 double aClientX, double aClientY, double aScreenX, double aScreenY);
  RefPtr<TSVGMouseEvent> InitMouseEvent(TSVGEventType aEventType) const;
  // Runs aEvent over aList with aTarget as its target; False when a
  // listener cancelled it.
  static bool Dispatch(ISVGRoot* aRoot, TSVGMouseEvent* aEvent, const TElementList& aList,
                       ISVGElement* aTarget);
  bool ProcessMouseUp(ISVGRoot* aRoot, const TElementList& aList, ISVGElement* aTarget);
  bool ProcessMouseMove(ISVGRoot* aRoot, const TElementList& aList, ISVGElement* aTarget);

  TSVGEventType FEventType = etNone;
  TElementList FElementList;
  TElementList FPrevElementList;
  TMouseButton FButton = platform::rtl::mbLeft;
  TShiftState FShift = 0;
  RefPtr<ISVGElement> FTarget;
  RefPtr<ISVGElement> FPrevTarget;
  bool FCapturing = false;
  TSVGPoint FClientPt;
  TSVGPoint FScreenPt;
  TSVGPoint FMouseDownPt;
  int32_t FClickCount = 0;
};

// Entry routines for a control's mouse input. Client coordinates are in
// drawing units (padding and scale already removed), screen coordinates as
// the control reports them. Each answers True when the default action may
// proceed: no listener cancelled the event, or the root has no listener
// for that kind of input (then nothing else happens). A null root answers
// True.
bool SVGMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                  double aScreenX, double aScreenY, ISVGRoot* aRoot);
bool SVGMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                double aScreenX, double aScreenY, ISVGRoot* aRoot);
// Pointer moves that do not change the position send nothing.
bool SVGMouseMove(TShiftState aShift, double aClientX, double aClientY, double aScreenX,
                  double aScreenY, ISVGRoot* aRoot);
// The topmost object at aPt (device space) in the root's current drawing;
// with aIfHitTest only objects whose hit-test flag is set. Null when none,
// and for a null root.
RefPtr<ISVGObject> SVGObjectAt(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest);

}  // namespace vekt
