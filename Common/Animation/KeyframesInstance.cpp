#include "Common/Animation/KeyframesInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/Attributes/Attributes.h"
#include "Common/Attributes/StyleRecord.h"
#include "Common/Attributes/Values.h"
#include "Common/Core/AttrTypes.h"
#include "Common/Core/StringUtils.h"

namespace vekt {

namespace {

// Between a shown and a hidden keyframe the element stays shown for the
// whole step, not just its second or first half: visibility is visible,
// and a display of none gives way to the other value. nullptr for other
// values and at the ends of the step.
ISVGValue* ShownInside(TSVGAttrDataType aDataType, ISVGValue* aFrom, ISVGValue* aTo, double aPosition) {
  if (!(aPosition > 0 && aPosition < 1)) return nullptr;
  if (aDataType == adtVisibility) {
    if (aFrom->GetAsEnumeration().Visibility == vbVisible) return aFrom;
    if (aTo->GetAsEnumeration().Visibility == vbVisible) return aTo;
    return nullptr;
  }
  if (aDataType == adtDisplay) {
    const bool fromNone = aFrom->GetAsEnumeration().Display == dpNone;
    const bool toNone = aTo->GetAsEnumeration().Display == dpNone;
    if (fromNone != toNone) return fromNone ? aTo : aFrom;
  }
  return nullptr;
}

// For the colour itself currentColor is the colour it inherits.
std::string KeyframeText(ISVGAttribute* aAttribute, const std::string& aText) {
  if (!aAttribute || aAttribute->GetAttrType() != atColor) return aText;
  const size_t first = aText.find_first_not_of(" \t\r\n");
  const size_t last = aText.find_last_not_of(" \t\r\n");
  if (first == std::string::npos) return aText;
  return SameTextNoCase(std::string_view(aText).substr(first, last - first + 1), "currentColor") ? "inherit" : aText;
}

}  // namespace

// --- TCSSAttributeKeyframe ------------------------------------------------------

TCSSAttributeKeyframe::TCSSAttributeKeyframe(ISVGAttribute* aAttribute,
                                             const TCSSAnimationTimingFunction& aTimingFunction,
                                             const std::string& aValueTo,
                                             const std::string& aValueFrom, double aPointTo,
                                             double aPointFrom)
    : FAttribute(aAttribute),
      FPointFrom(aPointFrom),
      FPointTo(aPointTo),
      FTimingFunction(aTimingFunction),
      FValueFromDefined(!aValueFrom.empty()),
      FValueToDefined(!aValueTo.empty()) {
  const TSVGAttrDataType dataType = FAttribute ? FAttribute->GetDataType() : adtUnknown;
  FValueFrom = TSVGValue::CreateValue(dataType, false);
  FValueTo = TSVGValue::CreateValue(dataType, false);
  FValueFrom->SetAsString(KeyframeText(FAttribute.get(), aValueFrom));
  FValueTo->SetAsString(KeyframeText(FAttribute.get(), aValueTo));
  FValid = FValueFrom->GetValid() && FValueTo->GetValid();
}

void TCSSAttributeKeyframe::SetValueFrom(const std::string& aValue) {
  const bool fromValid = FValueFrom->Parse(KeyframeText(FAttribute.get(), aValue));
  FValid = fromValid && FValueTo->Parse(FValueTo->GetAsString());
}

void TCSSAttributeKeyframe::SetValueTo(const std::string& aValue) {
  const bool toValid = FValueTo->Parse(KeyframeText(FAttribute.get(), aValue));
  FValid = toValid && FValueFrom->Parse(FValueFrom->GetAsString());
}

double TCSSAttributeKeyframe::CalcPosition(double aX, bool aBeforeFlag) const {
  const double width = FPointTo - FPointFrom;
  // A segment without width jumps at its offset.
  if (!(width > 0)) return aX >= FPointTo ? 1.0 : 0.0;
  return FTimingFunction.Calc((aX - FPointFrom) / width, aBeforeFlag);
}

bool TCSSAttributeKeyframe::FillUndefined(ISVGValue* aValue, bool aDefined,
                                          ISVGStyleAttributes* aCurrentStyle) {
  if (aDefined) return aValue->GetValid();
  const TSVGAttrType attrType = FAttribute->GetAttrType();
  if (aCurrentStyle) {
    RefPtr<ISVGAttribute> computed = aCurrentStyle->GetAttribute(attrType);
    if (computed && computed->GetValid()) {
      aValue->Assign(computed->GetValue().get());
      if (aValue->GetValid()) return true;
    }
  }
  std::string initial;
  if (!TryGetAttrDefault(attrType, initial)) return false;
  return aValue->Parse(initial);
}

void TCSSAttributeKeyframe::CalcValue(double aX, ISVGStyleAttributes* aCurrentStyle,
                                      const TSVGStyleAttributeRec* aParentStyle, ISVGRefDimensions* aRef) {
  CalcValue(aX, false, aCurrentStyle, aParentStyle, aRef);
}

void TCSSAttributeKeyframe::CalcValue(double aX, bool aBeforeFlag, ISVGStyleAttributes* aCurrentStyle,
                                      const TSVGStyleAttributeRec* aParentStyle, ISVGRefDimensions* aRef) {
  FComputed = false;
  if (!FAttribute) return;
  const bool fromReady = FillUndefined(FValueFrom.get(), FValueFromDefined, aCurrentStyle);
  const bool toReady = FillUndefined(FValueTo.get(), FValueToDefined, aCurrentStyle);
  if (!fromReady || !toReady) return;
  RefPtr<ISVGValue> value = FAttribute->GetValue();
  if (!value) return;
  // inherit stands for the parent's computed value, which the segment
  // blends from or to like any other.
  const auto resolved = [this, aParentStyle](ISVGValue* aValue) {
    if (!aValue->GetInherit()) return RefPtr<ISVGValue>(aValue);
    const TSVGStyleAttributeRec initial;
    RefPtr<ISVGValue> parent = SVGComputedValue(aParentStyle ? *aParentStyle : initial, FAttribute->GetAttrType(),
                                                FAttribute->GetDataType(), false);
    return parent ? parent : RefPtr<ISVGValue>(aValue);
  };
  const RefPtr<ISVGValue> from = resolved(FValueFrom.get());
  const RefPtr<ISVGValue> to = resolved(FValueTo.get());
  const double position = CalcPosition(aX, aBeforeFlag);
  if (value->GetIsInterpolatable()) {
    if (auto* color = dynamic_cast<TSVGValueColor*>(value.get()); color && aCurrentStyle)
      color->SetColorInterpolation(aCurrentStyle->GetColorInterpolation());
    // currentColor blends as the element's colour, not as the black its
    // paint record carries.
    const auto blendable = [aCurrentStyle](ISVGValue* aValue) {
      return aCurrentStyle ? SVGResolveCurrentColor(aValue, aCurrentStyle->GetColor()) : RefPtr<ISVGValue>(aValue);
    };
    // A font size in percentages or em is the parent's font size times it.
    ISVGRefDimensions* ref = aRef;
    RefPtr<ISVGRefDimensions> parentFont;
    if (FAttribute->GetDataType() == adtFontSize) {
      const double size = aParentStyle ? aParentStyle->CurFontSize : TSVGStyleAttributeRec().CurFontSize;
      parentFont = MakeRef<TSVGRefDimensions>(TSVGRect::Create(0, 0, size, size), size);
      ref = parentFont.get();
    }
    value->Interpolate(blendable(from.get()).get(), blendable(to.get()).get(), position, ref);
  } else if (ISVGValue* shown = ShownInside(FAttribute->GetDataType(), from.get(), to.get(), position)) {
    value->Assign(shown);
  } else {
    // Values without arithmetic (keywords, strings) switch half way.
    value->Assign(position < 0.5 ? from.get() : to.get());
  }
  FComputed = true;
}

int TCSSAttributeKeyframeComparer::Compare(ICSSAttributeKeyframe* aLeft,
                                           ICSSAttributeKeyframe* aRight) const {
  const double a = aLeft->GetPointFrom();
  const double b = aRight->GetPointFrom();
  return a < b ? -1 : (b < a ? 1 : 0);
}

// --- TCSSKeyframesInstance ------------------------------------------------------

double TCSSKeyframesInstance::GetTimeEnd() {
  if (FIterationCount < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(FDuration) * FIterationCount + FDelay;
}

void TCSSKeyframesInstance::AddAttributeKeyFrame(const std::string& aName,
                                                 const std::string& aValueFrom,
                                                 const TCSSAnimationTimingFunction& aTimingFunction,
                                                 const std::string& aValueTo, double aPointTo,
                                                 double aPointFrom) {
  auto attribute = MakeRef<TSVGAttribute>(aName);
  FKeyFrameList.push_back(MakeRef<TCSSAttributeKeyframe>(attribute.get(), aTimingFunction, aValueTo,
                                                         aValueFrom, aPointTo, aPointFrom));
}

void TCSSKeyframesInstance::SortKeyFrames() {
  const TCSSAttributeKeyframeComparer comparer;
  std::stable_sort(FKeyFrameList.begin(), FKeyFrameList.end(),
                   [&comparer](const RefPtr<TCSSAttributeKeyframe>& a,
                               const RefPtr<TCSSAttributeKeyframe>& b) {
                     return comparer.Compare(a.get(), b.get()) < 0;
                   });
}

void TCSSKeyframesInstance::SetTimedElement(ISMILTimedElement* aValue) {
  FTimedElement = aValue;
  if (!aValue) return;
  TSMILTime time;
  aValue->SetID("");
  time.Init(FDuration);
  aValue->SetDur(time);
  aValue->SetFill(FFillMode == afmNone ? flRemove : flFreeze);
  time.InitUnresolved();
  aValue->SetMax(time);
  time.Init(0);
  aValue->SetMin(time);
  TSMILRepeatCount count;
  if (FIterationCount == -1)
    count.InitIndefinite();
  else
    count.Init(FIterationCount);
  aValue->SetRepeatCount(count);
  time.InitUnresolved();
  aValue->SetRepeatDur(time);
  aValue->SetRestart(rsAlways);
  UpdateBeginTimes(aValue);
  UpdateEndTimes(aValue);
}

void TCSSKeyframesInstance::UpdateBeginTimes(ISMILTimedElement* aTimedElement) {
  if (!aTimedElement) return;
  const int64_t applied = FAppliedAt == kNotApplied ? 0 : FAppliedAt;
  TSMILTiming begin;
  TSMILTime start;
  // Kept among the definite times, away from the reserved values.
  start.Init(static_cast<int32_t>(std::clamp<int64_t>(applied + FDelay, TSMILTime::Earliest().Time,
                                                      TSMILTime::Latest().Time)));
  begin.Init(start, true);
  aTimedElement->InstanceListInit({begin}, true);
}

void TCSSKeyframesInstance::UpdateEndTimes(ISMILTimedElement* aTimedElement) {
  if (aTimedElement) aTimedElement->InstanceListInit({}, false);
}

bool TCSSKeyframesInstance::IsContributing(const TSMILTime& aTime) {
  return FTimedElement && FTimedElement->IsContributing(aTime);
}

void TCSSKeyframesInstance::UpdateProgressState(const TSMILTime& aTime) {
  if (FTimedElement) FTimedElement->UpdateProgressState(aTime);
}

void TCSSKeyframesInstance::AddValues(double aX, bool aInclusiveEnd, bool aBeforeFlag, ISVGStyleAttributes* aCurrentStyle,
                                      const TSVGStyleAttributeRec* aParentStyle, ISVGRefDimensions* aRef) {
  for (const RefPtr<TCSSAttributeKeyframe>& keyframe : FKeyFrameList) {
    const double from = keyframe->GetPointFrom();
    const double to = keyframe->GetPointTo();
    const bool holds = from <= aX && (aX < to || ((aInclusiveEnd || aX >= 1) && aX <= to));
    if (!holds) continue;
    keyframe->CalcValue(aX, aBeforeFlag, aCurrentStyle, aParentStyle, aRef);
    if (keyframe->GetComputed()) FAttributeList.push_back(keyframe->GetAttribute());
  }
}

const std::vector<RefPtr<ISVGAttribute>>& TCSSKeyframesInstance::CalcAttributes(
    ISVGRoot* aRoot, ISVGStyleAttributes* aCurrentStyle, const TSVGStyleAttributeRec* aParentStyle) {
  FAttributeList.clear();
  // No iterations (a count of 0 or below, other than the infinite -1) means
  // the animation never shows.
  if (FDuration <= 0 || !FTimedElement || FIterationCount == 0 || FIterationCount < -1)
    return FAttributeList;
  ISVGRefDimensions* ref = dynamic_cast<ISVGRefDimensions*>(aRoot);
  // The stored progress changes only while the element contributes; bring
  // it to the container's time so an ended run is seen as ended.
  TSMILTime now;
  now.InitUnresolved();
  if (ISMILTimeContainer* parent = FTimedElement->GetParent()) {
    now = parent->GetCurrentTime();
    FTimedElement->UpdateProgressState(now);
  }
  TSMILProgressState state = FTimedElement->GetProgressState();
  const bool infinite = FIterationCount == -1;
  // A negative delay can put the whole run before the timeline starts: the
  // timed element then never begins, but the run is over, not yet to come.
  if ((state.State == esStartup || state.State == esWaiting) && !infinite && now.IsDefinite()) {
    const int64_t applied = FAppliedAt == kNotApplied ? 0 : FAppliedAt;
    if (static_cast<double>(now.Time) >= static_cast<double>(applied) + GetTimeEnd()) state.State = esPostActive;
  }
  const bool reversed = FDirection == adReverse || FDirection == adAlternateReverse;

  if (state.State == esActive || (infinite && state.State > esWaiting)) {
    double p = state.Progress;
    const bool odd = (state.RepeatCount % 2) != 0;
    if (FDirection == adReverse || (FDirection == adAlternate && odd) ||
        (FDirection == adAlternateReverse && !odd))
      p = 1 - p;
    // A reversed iteration starts at offset 1: the segments ending there
    // hold it, so the start does not flash the values of offset 0.
    if (!(p >= 0) || p > 1) p = 0;
    AddValues(p, false, false, aCurrentStyle, aParentStyle, ref);
    return FAttributeList;
  }
  if (state.State == esEnd || state.State == esPostActive) {
    // The held values are those where the last iteration stopped; with
    // alternating directions that depends on whether it ran backwards.
    const bool lastOdd = ((FIterationCount - 1) % 2) != 0;
    const bool lastReversed = FDirection == adReverse || (FDirection == adAlternate && lastOdd) ||
                              (FDirection == adAlternateReverse && !lastOdd);
    // A run that ended going backwards holds offset 0 as a step function
    // sees it before its first jump.
    if (FFillMode == afmForwards || FFillMode == afmBoth)
      AddValues(lastReversed ? 0 : 1, true, lastReversed, aCurrentStyle, aParentStyle, ref);
    return FAttributeList;
  }
  // Before a run that goes forwards, a step-start function has not jumped yet.
  if (FFillMode == afmBackwards || FFillMode == afmBoth)
    AddValues(reversed ? 1 : 0, true, !reversed, aCurrentStyle, aParentStyle, ref);
  return FAttributeList;
}

}  // namespace vekt
