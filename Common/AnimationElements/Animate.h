#pragma once
// The animation elements that write one attribute or property of their
// target through typed values: animate, animateColor, set and
// animateTransform. The animated value lives in an attribute object of the
// target's animated-attribute list, which the cascade and the attribute
// getters read before the plain attributes.

#include <optional>
#include <string>

#include "Common/AnimationElements/Animation.h"

namespace vekt {

class TSVGAnimate : public TSVGAnimation, public virtual ISVGAnimate {
 public:
  using TSVGAnimation::TSVGAnimation;
  void AfterConstruction() override;

  RefPtr<ISVGValue> GetAnimatedValue() override;
  void SetAnimatedValue(ISVGValue* aValue) override;

  void AnimatedValueClear() override;
  void AnimatedValueReset() override;
  void ApplyResultsToTarget() override;
  bool GetIsAdditive() override;

  const std::string& GetAttrLocalName() const { return FAttrLocalName; }
  TSVGAttrDataType GetDataType() const { return FDataType; }

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;
  void DoTargetElementBeforeChange() override;

  bool CalcToAtEndOfDurationValue(ISVGRoot* aRoot, const std::string& aValue) override;
  bool CalcFromAndToValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aTo) override;
  bool CalcFromAndByValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aBy) override;
  double CalcDistance(ISVGRoot* aRoot, const std::string& aValue1, const std::string& aValue2) override;
  void CalcAnimatedValue(ISVGRoot* aRoot, int32_t aIteration, ISMILAnimation* aResultAnimation,
                         double aFraction) override;
  bool ValueSupportsAddition() override;
  bool TargetAttributeAnimatable(ISVGElement* aTarget) override;

  // The base value when from is absent: the target's own attribute, else
  // the property of the current style.
  virtual bool ValueCopyFromTarget(ISVGRoot* aRoot, ISVGValue* aValue);
  virtual bool ValueParse(ISVGRoot* aRoot, ISVGValue* aValue, const std::string& aText);

  // The target's own value under the animation: its attribute, else the
  // declaration in its style attribute; null when it has neither.
  RefPtr<ISVGValue> TargetBaseValue();
  // For a style property: sets the animated value to the target's computed
  // value without this attribute's animations (its own declaration, else
  // the inherited value, else the initial one) and keeps what inherit and
  // currentColor stand for at this step. False for a plain attribute.
  bool ResetToComputedValue();
  // Whether the animated name is a style property that takes part in the
  // cascade (a transform does not), and which.
  bool StyleProperty(TSVGAttrType& aType);
  // Works out the target's computed style under the animated value of this
  // attribute: keeps what inherit and currentColor stand for and answers
  // the value beneath the animations (null when there is none).
  RefPtr<ISVGValue> CalcComputedValues();
  // aValue as an interpolation end: inherit and currentColor become the
  // values they stand for at this step, which the result element keeps.
  RefPtr<ISVGValue> BlendableValue(ISVGValue* aValue, TSVGAnimate* aResult);
  // The reference for relative units of this animation's values.
  RefPtr<ISVGRefDimensions> RefFor(ISVGRoot* aRoot);
  bool TryCreateValue(RefPtr<ISVGValue>& aValue);
  bool TryCreateAnimatedAttr(RefPtr<ISVGAttribute>& aAttribute);
  // Creates the animated attribute on the target when there is none yet.
  bool EnsureAttribute();

 private:
  void AttributeNameChanged(const std::string& aName);
  bool ReadFontSizeOffset(ISVGValue* aValue, const std::string& aText);
  TSVGTransformList ByTransformAfter(const TSVGTransformList& aBelow, int32_t aCount, ISVGRefDimensions* aRef);

  RefPtr<ISVGAttribute> FAttribute;
  std::string FAttrPrefix;
  std::string FAttrLocalName;
  TSVGAttrSource FAttrSource = asXML;
  TSVGAttrDataType FDataType = adtUnknown;
  RefPtr<ISVGValue> FFromValue;
  RefPtr<ISVGValue> FToValue;
  RefPtr<ISVGValue> FEndOfDurationValue;
  // The by value of a by-animation, which adds to the value beneath it.
  RefPtr<ISVGValue> FByValue;
  // The animated value is the empty one the last reset made, with nothing
  // beneath it: no animation has written it since, so it is not published.
  bool FHoldsNoValue = false;
  // Set by the last reset of a style property: the parent's computed
  // value (what inherit means) and the target's color.
  RefPtr<ISVGValue> FInheritedValue;
  std::optional<TAlphaColor> FCurrentColor;
  // Whether the two above belong to the present step.
  bool FStyleValuesReady = false;
};

class TSVGAnimateColor : public TSVGAnimate {
 public:
  using TSVGAnimate::TSVGAnimate;
  void AfterConstruction() override;
};

// set: a to-animation whose value holds for the whole active duration.
class TSVGSet : public TSVGAnimate {
 public:
  using TSVGAnimate::TSVGAnimate;
  void AfterConstruction() override;
  TSVGAnimationMode GetAnimationMode() override;
};

class TSVGAnimateTransform : public TSVGAnimate {
 public:
  using TSVGAnimate::TSVGAnimate;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // ttTranslate without "type"; ttUnknown when "type" names no kind this
  // element animates (every value then fails to read).
  TSVGTransformType GetTransformType();

 protected:
  bool ValueSupportsAddition() override { return true; }
  bool ValueParse(ISVGRoot* aRoot, ISVGValue* aValue, const std::string& aText) override;
};

}  // namespace vekt
