/*
 * Gives the contracts, as pure interfaces, by which CSS keyframes and SVG animation elements are
 * driven on one timeline. Time containers are timed elements themselves, so they nest into a tree
 * that takes a document root and a time through Seek, or a root alone through Update. A timed
 * element works out intervals and progress, while an animation turns progress into a value for its
 * target. The sandwich stacks animations by priority, and its stack has to be brought to a time
 * before values are applied. Counted pointers lead down the tree and plain ones lead back up.
 */
#pragma once
// The SMIL timing model (timed elements, time containers, events and the
// animation sandwich), CSS keyframe runs and the animation elements.

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/IntfElements.h"

namespace vekt {

// Declared ahead because ISMILTimedElement points to its container, while the container derives
// from ISMILTimedElement and so has to come after it.
struct ISMILTimeContainer;
struct ISMILAnimation;

struct ICSSAttributeKeyframe : virtual IInterface {
  virtual RefPtr<ISVGAttribute> GetAttribute() = 0;
  virtual double GetPointFrom() = 0;
  virtual double GetPointTo() = 0;
  // In CSS the timing function shapes progress between two neighbouring keyframes, not over the
  // run as a whole.
  virtual TCSSAnimationTimingFunction GetTimingFunction() = 0;
  virtual std::string GetValueFrom() = 0;
  // Tells a missing value from an empty text, which GetValueFrom alone cannot show. In CSS a
  // missing first or last keyframe takes the element's own computed value.
  virtual bool GetValueFromDefined() = 0;
  virtual std::string GetValueTo() = 0;
  virtual bool GetValueToDefined() = 0;
  virtual void SetValueFrom(const std::string& aValue) = 0;
  virtual void SetValueTo(const std::string& aValue) = 0;
  // aParentStyle is the parent's computed style, what inherit stands for
  // (null: the initial values).
  virtual void CalcValue(double aX, ISVGStyleAttributes* aCurrentStyle,
                         const TSVGStyleAttributeRec* aParentStyle, ISVGRefDimensions* aRef) = 0;
};

struct ICSSKeyframesInstance : virtual IInterface {
  // Returned by reference: a caller that keeps the list across later changes needs its own copy.
  virtual const std::vector<RefPtr<ISVGAttribute>>& GetAttributeList() = 0;
  virtual int32_t GetDuration() = 0;
  virtual int32_t GetIteration() = 0;
  virtual int32_t GetIterationCount() = 0;
  virtual std::string GetName() = 0;
  virtual double GetTimeEnd() = 0;
  virtual double GetTimeStart() = 0;
  virtual RefPtr<ISMILTimedElement> GetTimedElement() = 0;
  virtual void SetDuration(int32_t aValue) = 0;
  virtual void SetIteration(int32_t aValue) = 0;
  virtual void SetIterationCount(int32_t aValue) = 0;
  virtual void SetName(const std::string& aValue) = 0;
  virtual void SetTimedElement(ISMILTimedElement* aValue) = 0;
  virtual const std::vector<RefPtr<ISVGAttribute>>& CalcAttributes(
      ISVGRoot* aRoot, ISVGStyleAttributes* aCurrentStyle, const TSVGStyleAttributeRec* aParentStyle) = 0;
  // CSS lets a rule list its keyframes in any order, so they need sorting by position before
  // neighbours can be paired.
  virtual void SortKeyFrames() = 0;
};

struct ISMILAnimation : virtual IInterface {
  // Breaks ties in the sandwich: by SMIL rules the animation that begins later has priority, and
  // of two with the same begin the one later in the document.
  virtual int32_t GetDocumentOrderIndex() = 0;
  virtual RefPtr<ISMILTimedElement> GetTimedElement() = 0;
  virtual void SetTimedElement(ISMILTimedElement* aValue) = 0;
  virtual void AnimatedValueClear() = 0;
  virtual void AnimatedValueReset() = 0;
  // Sandwich order of two animations at a time: negative, 0 or positive.
  virtual int32_t Comparison(ISMILAnimation* aOther, const TSMILTime& aTime) = 0;
  virtual bool IsContributing(const TSMILTime& aTime) = 0;
  virtual void UpdateProgressState(const TSMILTime& aTime) = 0;
  virtual void UpdateBeginTimes(ISMILTimedElement* aTimedElement) = 0;
  virtual void UpdateEndTimes(ISMILTimedElement* aTimedElement) = 0;
  // A non-additive animation replaces what lies beneath it, so the layers below have no effect on
  // the result.
  virtual bool OverwritesAnimationValue() = 0;
  // In the sandwich model a layer builds on the result of the layer beneath, so layers are applied
  // from lowest to highest priority.
  virtual void ApplyAnimation(ISVGRoot* aRoot, ISMILAnimation* aPrevious) = 0;
  // A step apart from ApplyAnimation, so that a stack can be worked through before its result
  // reaches the target.
  virtual void ApplyResultsToTarget() = 0;
};

struct ISMILEvent : virtual IInterface {
  virtual TSMILTime GetEventTime() = 0;
  virtual TSMILEventKind GetEventKind() = 0;
};

struct ISMILTimedElement : virtual IInterface {
  virtual TSMILInterval GetCurrentInterval() = 0;
  // The document and the parent container are back links.
  virtual ISVGXMLDocument* GetDocument() = 0;
  virtual std::string GetID() = 0;
  virtual TSMILTime GetDur() = 0;
  virtual TSVGFill GetFill() = 0;
  // SMIL clamps the active duration to min and max: a 2s dur repeated 3 times gives 6s, which a
  // max of 5s cuts to 5s.
  virtual TSMILTime GetMax() = 0;
  virtual TSMILTime GetMin() = 0;
  // Plain pointer on purpose: the container holds its children by RefPtr, and a counted link back
  // would keep both alive for good.
  virtual ISMILTimeContainer* GetParent() = 0;
  virtual TSMILProgressState GetProgressState() = 0;
  virtual TSMILRepeatCount GetRepeatCount() = 0;
  // With both repeat limits set, SMIL takes the shorter: dur 2s, count 3 and repeatDur 5s give 5s,
  // not 6s.
  virtual TSMILTime GetRepeatDur() = 0;
  virtual TSVGRestart GetRestart() = 0;
  virtual void SetDur(const TSMILTime& aValue) = 0;
  virtual void SetFill(TSVGFill aValue) = 0;
  virtual void SetID(const std::string& aValue) = 0;
  virtual void SetMax(const TSMILTime& aValue) = 0;
  virtual void SetMin(const TSMILTime& aValue) = 0;
  virtual void SetParent(ISMILTimeContainer* aValue) = 0;
  virtual void SetProgressState(const TSMILProgressState& aValue) = 0;
  virtual void SetRepeatCount(const TSMILRepeatCount& aValue) = 0;
  virtual void SetRepeatDur(const TSMILTime& aValue) = 0;
  virtual void SetRestart(TSVGRestart aValue) = 0;
  virtual void Reset() = 0;
  // SMIL keeps separate lists of begin and end times; aAtBegin picks which one aValue fills.
  virtual void InstanceListInit(const std::vector<TSMILTiming>& aValue, bool aAtBegin) = 0;
  virtual TSMILTime ComparisonBeginTime(const TSMILTime& aTime) = 0;
  virtual void DoEvent(ISVGEvent* aEvent, const std::string& aValue) = 0;
  virtual TSMILInterval GetActiveInterval(const TSMILTime& aTime) = 0;
  // Serves timing that depends on another element, such as begin="a.end": when the sender's times
  // change, its dependents have to follow.
  virtual void Notify(ISMILTimedElement* aSender, const TSMILNotifyDependentsInfo& aInfo) = 0;
  virtual bool IsContributing(const TSMILTime& aTime) = 0;
  virtual void UpdateProgressState(const TSMILTime& aTime) = 0;
  // Takes a span, not a moment: a begin or end that falls between two updates lies inside the span
  // though neither update hits it.
  virtual TSMILEventKind BehaviourFunction(ISVGRoot* aRoot, const TSMILTime& aFrom,
                                           const TSMILTime& aTo) = 0;
  virtual double InterpolateFunction(const TSMILTime& aTime) = 0;
};

struct ISMILAnimationTarget : virtual IInterface {
  virtual RefPtr<ISMILTimeContainer> GetTimeContainer() = 0;
  virtual void TimeContainerCreate(ISVGRoot* aRoot, ISMILTimeContainer* aParent) = 0;
  virtual bool CalcAnimations(ISVGRoot* aRoot, ISMILTimeContainer* aTimeContainer) = 0;
};

// The virtual base gives an implementation one shared ISMILTimedElement, but getting from that
// base back to the container takes a dynamic_cast.
struct ISMILTimeContainer : virtual ISMILTimedElement {
  // A plain back link: the target hands out its container as a RefPtr, so this pointer does not
  // keep the target alive.
  virtual ISMILAnimationTarget* GetAnimationTarget() = 0;
  virtual TSMILTime GetCurrentTime() = 0;
  virtual bool GetIsPaused() = 0;
  virtual bool GetIsStarted() = 0;
  virtual TSMILSchedulingState GetSchedulingState() = 0;
  virtual void SetAnimationTarget(ISMILAnimationTarget* aValue) = 0;
  virtual void SetIsPaused(bool aValue) = 0;
  virtual void SetIsStarted(bool aValue) = 0;
  virtual void SetSchedulingState(TSMILSchedulingState aValue) = 0;
  virtual const std::vector<RefPtr<ISMILTimedElement>>& GetChildren() = 0;
  virtual void Add(ISMILTimedElement* aElement) = 0;
  virtual void Seek(ISVGRoot* aRoot, const TSMILTime& aTargetTime) = 0;
  virtual void Update(ISVGRoot* aRoot) = 0;
  virtual void LogMsg(const std::string& aMsg) = 0;
};

struct ISMILAnimationSandwich : virtual IInterface {
  virtual void Add(ISMILAnimation* aAnimation) = 0;
  virtual void Remove(ISMILAnimation* aAnimation) = 0;
  virtual void UpdateActiveAnimationStack(const TSMILTime& aTime) = 0;
  // Takes no time of its own, so UpdateActiveAnimationStack has to run for the wanted time first.
  virtual bool ApplyAnimationValues(ISVGRoot* aRoot) = 0;
  virtual bool IsEmpty() = 0;
};

// An animation element (animate, set, animateColor, animateMotion,
// animateTransform).
struct ISVGAnimation : virtual ISVGElement {
  // With accumulate="sum" a repeat builds on the one before: an animation from 0 to 10 starts its
  // third run at 20.
  virtual TSVGAccumulate GetAccumulate() = 0;
  virtual TSVGAdditive GetAdditive() = 0;
  virtual std::string GetAttributeName() = 0;
  virtual TSVGAttrSource GetAttributeSource() = 0;
  virtual TSVGCalcMode GetCalcMode() = 0;
  virtual int32_t GetDocumentOrderIndex() = 0;
  virtual TSMILTime GetDur() = 0;
  virtual TSVGFill GetFill() = 0;
  virtual TSVGIri GetHRef() = 0;
  virtual TSMILTime GetMax() = 0;
  virtual TSMILTime GetMin() = 0;
  virtual TSMILRepeatCount GetRepeatCount() = 0;
  virtual TSMILTime GetRepeatDur() = 0;
  virtual TSVGRestart GetRestart() = 0;
  // By SVG rules the target is the element href names, or the parent element when there is no
  // href.
  virtual RefPtr<ISVGElement> GetTargetElement() = 0;
  virtual void SetAccumulate(TSVGAccumulate aValue) = 0;
  virtual void SetAdditive(TSVGAdditive aValue) = 0;
  virtual void SetAttributeName(const std::string& aValue) = 0;
  virtual void SetAttributeSource(TSVGAttrSource aValue) = 0;
  virtual void SetCalcMode(TSVGCalcMode aValue) = 0;
  virtual void SetDocumentOrderIndex(int32_t aValue) = 0;
  virtual void SetDur(const TSMILTime& aValue) = 0;
  virtual void SetFill(TSVGFill aValue) = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual void SetMax(const TSMILTime& aValue) = 0;
  virtual void SetMin(const TSMILTime& aValue) = 0;
  virtual void SetRepeatCount(const TSMILRepeatCount& aValue) = 0;
  virtual void SetRepeatDur(const TSMILTime& aValue) = 0;
  virtual void SetRestart(TSVGRestart aValue) = 0;
  virtual void SetTargetElement(ISVGElement* aValue) = 0;
  virtual void EventHandlersConnect() = 0;
  virtual void EventHandlersDisConnect() = 0;
  virtual bool TargetElementTryFind(RefPtr<ISVGElement>& aElement) = 0;
};

struct ISVGAnimate : virtual ISVGAnimation {
  virtual RefPtr<ISVGValue> GetAnimatedValue() = 0;
  virtual void SetAnimatedValue(ISVGValue* aValue) = 0;
};

struct ISVGAnimateMotion : virtual ISVGAnimation {
  // Motion is a transform applied on top of the target's own transform attribute, so it travels as
  // a matrix and not as an attribute value.
  virtual TSVGMatrix GetMatrix() = 0;
  virtual void SetMatrix(const TSVGMatrix& aValue) = 0;
};

struct ISVGMPath : virtual ISVGElement {
  virtual TSVGIri GetHRef() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
};

}  // namespace vekt
