#pragma once
// A running CSS animation: the keyframe segments of one "keyframes" rule
// applied to an element, timed by a SMIL timed element, answering the
// animated property values at the current time.

#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/IntfAttributes.h"
#include "Common/Core/IntfSmil.h"
#include "Common/Core/Timing.h"

namespace vekt {

// One property animated between two keyframe offsets (fractions of one
// iteration).
class TCSSAttributeKeyframe : public TInterfacedObject, public virtual ICSSAttributeKeyframe {
 public:
  TCSSAttributeKeyframe(ISVGAttribute* aAttribute, const TCSSAnimationTimingFunction& aTimingFunction,
                        const std::string& aValueTo, const std::string& aValueFrom, double aPointTo,
                        double aPointFrom);

  RefPtr<ISVGAttribute> GetAttribute() override { return FAttribute; }
  double GetPointFrom() override { return FPointFrom; }
  double GetPointTo() override { return FPointTo; }
  TCSSAnimationTimingFunction GetTimingFunction() override { return FTimingFunction; }
  std::string GetValueFrom() override { return FValueFrom->GetAsString(); }
  bool GetValueFromDefined() override { return FValueFromDefined; }
  std::string GetValueTo() override { return FValueTo->GetAsString(); }
  bool GetValueToDefined() override { return FValueToDefined; }
  void SetValueFrom(const std::string& aValue) override;
  void SetValueTo(const std::string& aValue) override;
  // Sets the attribute's value to the segment's value at offset aX; a start
  // or end without a value takes the element's computed value, else the
  // property's initial value; inherit takes the parent's computed value.
  void CalcValue(double aX, ISVGStyleAttributes* aCurrentStyle, const TSVGStyleAttributeRec* aParentStyle,
                 ISVGRefDimensions* aRef) override;
  // The same for a value held while the run has not started or has ended
  // going backwards (the before flag of the step functions).
  void CalcValue(double aX, bool aBeforeFlag, ISVGStyleAttributes* aCurrentStyle,
                 const TSVGStyleAttributeRec* aParentStyle, ISVGRefDimensions* aRef);

  bool GetValid() const { return FValid; }
  // Whether the last CalcValue produced a value.
  bool GetComputed() const { return FComputed; }
  // The eased position inside the segment for offset aX.
  double CalcPosition(double aX, bool aBeforeFlag = false) const;

 private:
  bool FillUndefined(ISVGValue* aValue, bool aDefined, ISVGStyleAttributes* aCurrentStyle);

  RefPtr<ISVGAttribute> FAttribute;
  double FPointFrom;
  double FPointTo;
  TCSSAnimationTimingFunction FTimingFunction;
  RefPtr<ISVGValue> FValueFrom;
  bool FValueFromDefined;
  RefPtr<ISVGValue> FValueTo;
  bool FValueToDefined;
  bool FValid = false;
  bool FComputed = false;
};

// Orders keyframes by their start offset.
struct TCSSAttributeKeyframeComparer {
  int Compare(ICSSAttributeKeyframe* aLeft, ICSSAttributeKeyframe* aRight) const;
};

class TCSSKeyframesInstance : public TInterfacedObject,
                              public virtual ISMILAnimation,
                              public virtual ICSSKeyframesInstance {
 public:
  TCSSKeyframesInstance() = default;

  // ICSSKeyframesInstance
  const std::vector<RefPtr<ISVGAttribute>>& GetAttributeList() override { return FAttributeList; }
  int32_t GetDuration() override { return FDuration; }
  int32_t GetIteration() override { return FIteration; }
  int32_t GetIterationCount() override { return FIterationCount; }
  std::string GetName() override { return FName; }
  // Delay plus all iterations in ms; infinite for an endless animation.
  double GetTimeEnd() override;
  double GetTimeStart() override { return FDelay; }
  RefPtr<ISMILTimedElement> GetTimedElement() override { return FTimedElement; }
  void SetDuration(int32_t aValue) override { FDuration = aValue; }
  void SetIteration(int32_t aValue) override { FIteration = aValue; }
  void SetIterationCount(int32_t aValue) override { FIterationCount = aValue; }
  void SetName(const std::string& aValue) override { FName = aValue; }
  void SetTimedElement(ISMILTimedElement* aValue) override;
  const std::vector<RefPtr<ISVGAttribute>>& CalcAttributes(
      ISVGRoot* aRoot, ISVGStyleAttributes* aCurrentStyle, const TSVGStyleAttributeRec* aParentStyle) override;
  void SortKeyFrames() override;

  void AddAttributeKeyFrame(const std::string& aName, const std::string& aValueFrom,
                            const TCSSAnimationTimingFunction& aTimingFunction,
                            const std::string& aValueTo, double aPointTo, double aPointFrom);
  int32_t GetDelay() const { return FDelay; }
  void SetDelay(int32_t aValue) { FDelay = aValue; }
  TCSSAnimationDirection GetDirection() const { return FDirection; }
  void SetDirection(TCSSAnimationDirection aValue) { FDirection = aValue; }
  TCSSAnimationFillMode GetFillMode() const { return FFillMode; }
  void SetFillMode(TCSSAnimationFillMode aValue) { FFillMode = aValue; }
  // The time of the driving container at which the animation was applied
  // to the element; its delay counts from there. kNotApplied until the
  // animation first runs.
  static constexpr int32_t kNotApplied = TSMILTime::Latest().Time;
  int32_t GetAppliedAt() const { return FAppliedAt; }
  void SetAppliedAt(int32_t aValue) { FAppliedAt = aValue; }
  const std::vector<RefPtr<TCSSAttributeKeyframe>>& GetKeyFrameList() const { return FKeyFrameList; }

  // ISMILAnimation: timing goes to the timed element; the values reach the
  // element through CalcAttributes, so the value operations do nothing.
  int32_t GetDocumentOrderIndex() override { return 0; }
  void AnimatedValueClear() override {}
  void AnimatedValueReset() override {}
  int32_t Comparison(ISMILAnimation*, const TSMILTime&) override { return 0; }
  bool IsContributing(const TSMILTime& aTime) override;
  void UpdateProgressState(const TSMILTime& aTime) override;
  void UpdateBeginTimes(ISMILTimedElement* aTimedElement) override;
  void UpdateEndTimes(ISMILTimedElement* aTimedElement) override;
  bool OverwritesAnimationValue() override { return true; }
  void ApplyAnimation(ISVGRoot*, ISMILAnimation*) override {}
  void ApplyResultsToTarget() override {}

 private:
  // Adds the keyframes holding offset aX: inside [from, to) while running
  // (offset 1 belongs to the segments ending there), inside [from, to] for
  // the values held before and after.
  void AddValues(double aX, bool aInclusiveEnd, bool aBeforeFlag, ISVGStyleAttributes* aCurrentStyle,
                 const TSVGStyleAttributeRec* aParentStyle, ISVGRefDimensions* aRef);

  std::vector<RefPtr<TCSSAttributeKeyframe>> FKeyFrameList;
  std::string FName;
  int32_t FDelay = 0;
  int32_t FDuration = 0;
  TCSSAnimationDirection FDirection = adNormal;
  TCSSAnimationFillMode FFillMode = afmNone;
  int32_t FIteration = 0;
  int32_t FIterationCount = 1;
  int32_t FAppliedAt = kNotApplied;
  std::vector<RefPtr<ISVGAttribute>> FAttributeList;
  RefPtr<ISMILTimedElement> FTimedElement;
};

}  // namespace vekt
