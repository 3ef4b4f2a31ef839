#pragma once
// The base of the SMIL animation elements (animate, set, animateColor,
// animateTransform, animateMotion): reads the timing attributes into its
// timed element, finds its target, listens for the events its begin and end
// conditions name, checks that values, from/to/by, calcMode and the key
// lists fit together, and turns the timed element's progress into the
// fraction the subclass interpolates with.

#include <optional>
#include <string>
#include <vector>

#include "Common/Core/IntfSmil.h"
#include "Common/Core/Timing.h"
#include "Common/Elements/ElementCore.h"

namespace vekt {

enum TSVGAnimationValid : uint8_t { avUnknown, avValid, avInvalid };
enum TSVGAnimationMode : uint8_t {
  amNoAnimation,
  amValuesAnimation,
  amFromToAnimation,
  amFromByAnimation,
  amToAnimation,
  amByAnimation,
  amPathAnimation
};

class TSVGAnimation : public TSVGElement, public virtual ISVGAnimation, public virtual ISMILAnimation {
 public:
  using TSVGElement::TSVGElement;
  ~TSVGAnimation() override;

  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  void Clear() override;

  // ISVGAnimation
  TSVGAccumulate GetAccumulate() override;
  TSVGAdditive GetAdditive() override;
  std::string GetAttributeName() override;
  TSVGAttrSource GetAttributeSource() override;
  TSVGCalcMode GetCalcMode() override;
  int32_t GetDocumentOrderIndex() override { return FDocumentOrderIndex; }
  TSMILTime GetDur() override;
  TSVGFill GetFill() override;
  TSVGIri GetHRef() override;
  TSMILTime GetMax() override;
  TSMILTime GetMin() override;
  TSMILRepeatCount GetRepeatCount() override;
  TSMILTime GetRepeatDur() override;
  TSVGRestart GetRestart() override;
  RefPtr<ISVGElement> GetTargetElement() override { return RefPtr<ISVGElement>(FWTargetElement); }
  void SetAccumulate(TSVGAccumulate aValue) override;
  void SetAdditive(TSVGAdditive aValue) override;
  void SetAttributeName(const std::string& aValue) override;
  void SetAttributeSource(TSVGAttrSource aValue) override;
  void SetCalcMode(TSVGCalcMode aValue) override;
  void SetDocumentOrderIndex(int32_t aValue) override { FDocumentOrderIndex = aValue; }
  void SetDur(const TSMILTime& aValue) override;
  void SetFill(TSVGFill aValue) override;
  void SetHRef(const TSVGIri& aValue) override;
  void SetMax(const TSMILTime& aValue) override;
  void SetMin(const TSMILTime& aValue) override;
  void SetRepeatCount(const TSMILRepeatCount& aValue) override;
  void SetRepeatDur(const TSMILTime& aValue) override;
  void SetRestart(TSVGRestart aValue) override;
  void SetTargetElement(ISVGElement* aValue) override;
  void EventHandlersConnect() override;
  void EventHandlersDisConnect() override;
  // The element href names, else the parent element. An animation that
  // names itself, names a missing element or animates an attribute that
  // cannot animate finds nothing and logs one line saying why.
  bool TargetElementTryFind(RefPtr<ISVGElement>& aElement) override;

  // ISMILAnimation
  RefPtr<ISMILTimedElement> GetTimedElement() override { return FTimedElement; }
  void SetTimedElement(ISMILTimedElement* aValue) override;
  int32_t Comparison(ISMILAnimation* aOther, const TSMILTime& aTime) override;
  bool IsContributing(const TSMILTime& aTime) override;
  void UpdateProgressState(const TSMILTime& aTime) override;
  void UpdateBeginTimes(ISMILTimedElement* aTimedElement) override;
  void UpdateEndTimes(ISMILTimedElement* aTimedElement) override;
  bool OverwritesAnimationValue() override;
  void ApplyAnimation(ISVGRoot* aRoot, ISMILAnimation* aResultAnimation) override;

  const std::vector<double>& GetKeyPoints() const { return FKeyPointList; }
  const std::vector<TSVGSpline>& GetKeySplines() const { return FKeySplineList; }
  const std::vector<double>& GetKeyTimes() const { return FKeyTimeList; }
  void SetKeyPoints(const std::vector<double>& aValue);
  void SetKeySplines(const std::vector<TSVGSpline>& aValue);
  void SetKeyTimes(const std::vector<double>& aValue);
  bool GetIsAccumulated() { return FAccumulate == acSum; }
  // The verdict on the animation's parameters; worked out again after any
  // of its attributes changed.
  bool IsValid(ISVGRoot* aRoot);

  virtual TSVGAnimationMode GetAnimationMode();
  virtual bool GetIsAdditive();

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

  // Value side, filled in by the subclasses.
  virtual bool CalcToAtEndOfDurationValue(ISVGRoot* aRoot, const std::string& aValue) = 0;
  virtual bool CalcFromAndToValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aTo) = 0;
  virtual bool CalcFromAndByValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aBy) = 0;
  // Distance between two values for paced timing; -1 when not measurable.
  virtual double CalcDistance(ISVGRoot*, const std::string&, const std::string&) { return -1; }
  virtual void CalcAnimatedValue(ISVGRoot* aRoot, int32_t aIteration, ISMILAnimation* aResultAnimation,
                                 double aFraction) = 0;
  virtual void DoTargetElementBeforeChange() {}
  virtual void DoTargetElementAfterChange() {}
  virtual bool ValueSupportsAddition() = 0;
  // Whether the target can animate this animation's attribute; used to
  // refuse the target with a log line.
  virtual bool TargetAttributeAnimatable(ISVGElement*) { return true; }

  TSVGCalcMode DefaultCalcMode() { return GetElementType() == elAnimateMotion ? cmPaced : cmLinear; }
  ISVGElement* TargetElement() { return FWTargetElement; }
  const std::string& ValueFrom() const { return FValueFrom; }
  const std::string& ValueTo() const { return FValueTo; }
  const std::string& ValueBy() const { return FValueBy; }
  bool HasValueTo() const { return FHasTo; }
  bool HasValueBy() const { return FHasBy; }
  bool HasValueList() const { return FValueList.has_value(); }
  TSVGCalcMode CalcModeField() const { return FCalcMode; }
  void SetCalcModeField(TSVGCalcMode aValue) { FCalcMode = aValue; }
  // Drops the verdict so that the next step checks the parameters again.
  void InvalidateAnimation() { FAnimationValid = avUnknown; }

 private:
  bool CheckAnimationParameters(ISVGRoot* aRoot);
  bool CalcValuesAnimation(ISVGRoot* aRoot);
  void CalcKeyTimesForCalcModePaced(ISVGRoot* aRoot);
  const std::vector<double>& GetKeyTimesInUse() const;
  size_t CalcKeyTimesIndex(double aX) const;
  double CalcPercentFromKeyPoints(double aX) const;
  double FromToFraction(double aX) const;
  // The value pair around progress aX and the fraction between them.
  void CurrentValuesForValuesAnimation(double aX, std::string& aFrom, std::string& aTo, double& aFraction);
  double SplineAt(size_t aIndex, double aX) const;
  // Reads a ";"-separated number list; false when it does not read.
  static bool ReadKeyList(const std::string& aText, std::vector<double>& aList);
  // Reads keySplines; false (and an empty list) when it does not read.
  static bool ReadKeySplines(const std::string& aText, std::vector<TSVGSpline>& aList);
  void ReadAnimationAttribute(const std::string& aName, const std::string& aText);
  void ResetAnimationAttribute(const std::string& aName);
  std::vector<TSMILTiming> TimingList(const std::string& aName);
  void EventListeners(bool aConnect);
  std::string ListenerTag() const;

  ISVGElement* FWTargetElement = nullptr;
  RefPtr<ISMILTimedElement> FTimedElement;
  TSVGAnimationValid FAnimationValid = avUnknown;
  int32_t FDocumentOrderIndex = 0;
  TSVGCalcMode FCalcMode = cmLinear;
  TSVGAccumulate FAccumulate = acNone;
  TSVGAdditive FAdditive = adReplace;
  std::optional<std::vector<std::string>> FValueList;
  std::string FValueFrom, FValueTo, FValueBy;
  bool FHasTo = false, FHasBy = false;
  std::vector<double> FKeyPointList;
  std::vector<TSVGSpline> FKeySplineList;
  std::vector<double> FKeyTimeList;
  std::vector<double> FKeyTimePacedList;
  // A key list whose text did not read: the animation is invalid.
  bool FKeyListBad = false;
  std::string FLastValuesFrom, FLastValuesTo;
  bool FHasLastValues = false;
  // The listeners connected, to remove exactly those: on the element of
  // that id, or on the target for an empty id.
  struct TListener {
    std::string ElementID;
    TSVGEventType Type = etNone;
  };
  std::vector<TListener> FListeners;
  bool FRefusalLogged = false;
};

}  // namespace vekt
