#include "Common/AnimationElements/Animate.h"

#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "Common/Attributes/StyleRecord.h"
#include "Common/Attributes/Values.h"
#include "Common/Core/AttrTypes.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Core/StringParser.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/RenderState.h"

namespace vekt {

namespace {

ISVGRefDimensions* RefOf(ISVGRoot* aRoot) { return dynamic_cast<ISVGRefDimensions*>(aRoot); }

// The value an element reads for an attribute it does not carry, where that
// is not zero. Region and gradient geometry in bounding-box units is given
// as fractions, so that it meets the fractions an animation names.
template <class Given>
std::optional<std::string> AbsentAttributeText(ISVGElement& aElement, const std::string& aName, Given&& aGiven) {
  const auto userSpace = [&aGiven](const char* aUnitsName) {
    RefPtr<ISVGValue> units = aGiven(aUnitsName);
    return units && units->GetAsString().find("userSpaceOnUse") != std::string::npos;
  };
  const auto region = [&](const char* aUnitsName) -> std::optional<std::string> {
    const bool user = userSpace(aUnitsName);
    if (aName == "x" || aName == "y") return std::string(user ? "-10%" : "-0.1");
    if (aName == "width" || aName == "height") return std::string(user ? "120%" : "1.2");
    return std::nullopt;
  };
  switch (aElement.GetElementType()) {
    case elLinearGradient:
      if (aName == "x2") return std::string(userSpace("gradientUnits") ? "100%" : "1");
      return std::nullopt;
    case elRadialGradient: {
      if (aName == "fx" || aName == "fy") {
        // The focus sits on the centre unless it is given.
        if (RefPtr<ISVGValue> centre = aGiven(aName == "fx" ? "cx" : "cy")) return centre->GetAsString();
      } else if (aName != "cx" && aName != "cy" && aName != "r") {
        return std::nullopt;
      }
      return std::string(userSpace("gradientUnits") ? "50%" : "0.5");
    }
    case elMask: return region("maskUnits");
    case elFilter: return region("filterUnits");
    case elMarker:
      if (aName == "markerWidth" || aName == "markerHeight") return std::string("3");
      return std::nullopt;
    case elFeFunc:
      if (aName == "slope" || aName == "amplitude" || aName == "exponent") return std::string("1");
      return std::nullopt;
    case elSVG:
      if (aName == "width" || aName == "height") return std::string("100%");
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The viewport side a percentage of an attribute refers to, as the shapes,
// text and gradients resolve them; none for the normalised diagonal.
enum TPercentAxis : uint8_t { paDiagonal, paWidth, paHeight };

TPercentAxis PercentAxisOf(const std::string& aName) {
  static const std::unordered_map<std::string_view, TPercentAxis> axes = {
      {"x", paWidth},  {"cx", paWidth},  {"x1", paWidth},  {"x2", paWidth},     {"width", paWidth},
      {"rx", paWidth}, {"dx", paWidth},  {"fx", paWidth},  {"y", paHeight},     {"cy", paHeight},
      {"y1", paHeight}, {"y2", paHeight}, {"height", paHeight}, {"ry", paHeight}, {"dy", paHeight},
      {"fy", paHeight}};
  auto it = axes.find(aName);
  return it == axes.end() ? paDiagonal : it->second;
}

// What an animation resolves relative units against when two of its values
// differ in unit and must meet in user units: the document's viewport for
// percentages (its width for a horizontal attribute, its height for a
// vertical one), the target's font size for em and ex. A font size is
// relative to the parent's font size in all three, as the cascade resolves
// it. The font size takes a cascade, so it is worked out only when a unit
// asks.
class TAnimationRefDimensions : public TInterfacedObject, public ISVGRefDimensions {
 public:
  TAnimationRefDimensions(ISVGRoot* aRoot, ISVGRefDimensions* aViewport, ISVGElement* aTarget, bool aFontSize,
                          TPercentAxis aAxis)
      : FRoot(aRoot),
        FViewport(aViewport),
        FTarget(dynamic_cast<TSVGElement*>(aTarget)),
        FOfFontSize(aFontSize),
        FAxis(aAxis) {}

  double GetRefFontSize() override { return FontSize(); }
  double GetRefWidth() override { return FOfFontSize ? FontSize() : FViewport->GetRefWidth(); }
  double GetRefHeight() override { return FOfFontSize ? FontSize() : FViewport->GetRefHeight(); }
  double GetRefLeft() override { return FViewport->GetRefLeft(); }
  double GetRefTop() override { return FViewport->GetRefTop(); }
  double GetRefLength() override {
    if (FOfFontSize) return FontSize();
    switch (FAxis) {
      case paWidth: return FViewport->GetRefWidth();
      case paHeight: return FViewport->GetRefHeight();
      default: return FViewport->GetRefLength();
    }
  }

 private:
  double FontSize() {
    if (FFontSize) return *FFontSize;
    FFontSize = FViewport->GetRefFontSize();
    if (FTarget) {
      TSVGStyleAttributeRec parentRec, rec;
      FTarget->CalcComputedStyle(FRoot, parentRec, rec);
      FFontSize = FOfFontSize ? parentRec.CurFontSize : rec.CurFontSize;
    }
    return *FFontSize;
  }

  ISVGRoot* FRoot;
  ISVGRefDimensions* FViewport;
  TSVGElement* FTarget;
  bool FOfFontSize;
  TPercentAxis FAxis;
  std::optional<double> FFontSize;
};

// The color-interpolation that applies to aElement: its own (style attribute
// before presentation attribute) or the nearest ancestor's, sRGB when none
// says. Style sheet rules are not consulted: an animation step runs outside
// the cascade. The ancestors' answers are kept for the step.
TSVGColorSpace ColorInterpolationOf(ISVGRoot* aRoot, ISVGElement* aElement) {
  TSVGStepStyles* kept = SVGStepStyles(aRoot);
  std::vector<ISVGElement*> walked;
  TSVGColorSpace result = csSRGB;
  for (ISVGElement* element = aElement; element;) {
    if (kept && element != aElement) {
      auto found = kept->ColorInterpolation.find(element);
      if (found != kept->ColorInterpolation.end()) {
        result = found->second;
        break;
      }
      walked.push_back(element);
    }
    RefPtr<ISVGAttribute> attribute;
    const TSVGAttributeDict& inlineStyle = element->GetInlineStyle();
    if (auto it = inlineStyle.find("color-interpolation"); it != inlineStyle.end() && it->second &&
                                                            it->second->GetValid())
      attribute = it->second;
    else
      element->TryGetAttribute("color-interpolation", attribute);
    if (attribute && !attribute->GetInherit()) {
      result = attribute->GetAsColorSpace();
      break;
    }
    auto* node = dynamic_cast<platform::xml::TXMLNode*>(element);
    element = node ? dynamic_cast<ISVGElement*>(node->ParentNode()) : nullptr;
  }
  if (!kept) return result;
  if (kept->ColorInterpolation.size() + walked.size() > TSVGStepStyles::kMaxStyles) kept->ColorInterpolation.clear();
  for (ISVGElement* element : walked) kept->ColorInterpolation.emplace(element, result);
  return result;
}

// Assign copies a value's payload but not inherit, which belongs to its
// parse: a value that is or was inherit is read again from the text.
void CopyValue(ISVGValue& aTarget, ISVGValue& aSource) {
  if (aSource.GetInherit() || aTarget.GetInherit())
    aTarget.Parse(aSource.GetAsString());
  else
    aTarget.Assign(&aSource);
}

}  // namespace

void TSVGAnimate::AfterConstruction() {
  TSVGAnimation::AfterConstruction();
  SetElementType(elAnimate);
}

void TSVGAnimateColor::AfterConstruction() {
  TSVGAnimate::AfterConstruction();
  SetElementType(elAnimateColor);
}

void TSVGSet::AfterConstruction() {
  TSVGAnimate::AfterConstruction();
  SetElementType(elSet);
}

// A set without to has nothing to set.
TSVGAnimationMode TSVGSet::GetAnimationMode() { return HasValueTo() ? amToAnimation : amNoAnimation; }

// ---------------------------------------------------------------------------
// Attributes

void TSVGAnimate::AttributeNameChanged(const std::string& aName) {
  if (FAttribute) AnimatedValueClear();
  FAttribute = nullptr;
  FFromValue = FToValue = FEndOfDurationValue = FByValue = nullptr;
  FDataType = adtUnknown;
  const size_t colon = aName.find(':');
  FAttrPrefix = colon == std::string::npos ? std::string() : aName.substr(0, colon);
  FAttrLocalName = colon == std::string::npos ? aName : aName.substr(colon + 1);
}

void TSVGAnimate::AttributeChanged(ISVGAttribute* aAttr) {
  const std::string name = aAttr->GetLocalName();
  if (name == "attributeName") AttributeNameChanged(aAttr->GetAsString());
  if (name == "attributeType") {
    FAttrSource = aAttr->GetAsAttributeSource();
    FAttribute = nullptr;
    FDataType = adtUnknown;
  }
  TSVGAnimation::AttributeChanged(aAttr);
}

void TSVGAnimate::AttributeRemoved(ISVGAttribute* aAttr) {
  const std::string name = aAttr->GetLocalName();
  if (name == "attributeName") AttributeNameChanged("");
  if (name == "attributeType") {
    FAttrSource = asAuto;
    FAttribute = nullptr;
    FDataType = adtUnknown;
  }
  TSVGAnimation::AttributeRemoved(aAttr);
}

void TSVGAnimate::DoTargetElementBeforeChange() {
  // The animated attribute and the prepared values belong to the old target.
  FAttribute = nullptr;
  FFromValue = FToValue = FEndOfDurationValue = FByValue = nullptr;
  FDataType = adtUnknown;
}

bool TSVGAnimate::TargetAttributeAnimatable(ISVGElement* aTarget) {
  GetAttributeList();
  return aTarget && !FAttrLocalName.empty() && aTarget->AttributeDataType(FAttrLocalName) != adtUnknown;
}

// ---------------------------------------------------------------------------
// Values

bool TSVGAnimate::TryCreateValue(RefPtr<ISVGValue>& aValue) {
  aValue = nullptr;
  ISVGElement* target = TargetElement();
  if (!target) return false;
  if (FDataType == adtUnknown) FDataType = target->AttributeDataType(FAttrLocalName);
  if (FDataType == adtUnknown) return false;
  aValue = TSVGValue::CreateValue(FDataType, FAttrSource == asXML);
  return aValue != nullptr;
}

bool TSVGAnimate::TryCreateAnimatedAttr(RefPtr<ISVGAttribute>& aAttribute) {
  aAttribute = nullptr;
  ISVGElement* target = TargetElement();
  return target && target->TryCreateAttribute(FAttrLocalName, FAttrSource, aAttribute) && aAttribute;
}

bool TSVGAnimate::EnsureAttribute() {
  if (!FAttribute) TryCreateAnimatedAttr(FAttribute);
  return FAttribute != nullptr;
}

RefPtr<ISVGValue> TSVGAnimate::GetAnimatedValue() { return FAttribute ? FAttribute->GetValue() : nullptr; }

void TSVGAnimate::SetAnimatedValue(ISVGValue* aValue) {
  if (!EnsureAttribute()) return;
  FAttribute->SetValue(aValue);
  FHoldsNoValue = false;
}

bool TSVGAnimate::ValueSupportsAddition() {
  if (!EnsureAttribute()) return false;
  RefPtr<ISVGValue> value = FAttribute->GetValue();
  return value && value->GetIsInterpolatable();
}

bool TSVGAnimate::ValueParse(ISVGRoot* aRoot, ISVGValue* aValue, const std::string& aText) {
  // A missing value gives the animation nothing to apply, although an empty
  // paint reads as none in a document. A text or a path may be empty (a
  // path without commands draws nothing).
  const bool mayBeEmpty = FDataType == adtString || FDataType == adtPathData || FDataType == adtPolygon ||
                          FDataType == adtPolyline;
  if (aText.empty() && !mayBeEmpty) return false;
  if (!aValue || !aValue->Parse(aText)) return false;
  // inherit is a keyword of the style properties only.
  TSVGAttrType property = atUnknown;
  if (aValue->GetInherit() && !TryConvertAttrType(FAttrLocalName, true, property)) return false;
  // Geometry is read only with a root, whose back end makes the path list;
  // the plain read above decides whether the text is valid.
  if (aRoot && (FDataType == adtPathData || FDataType == adtPolygon || FDataType == adtPolyline)) {
    aValue->Parse(aRoot, aText);
    if (!aValue->GetValid()) aValue->SetAsPathData(aValue->GetAsPathData().get());
  }
  return aValue->GetValid();
}

RefPtr<ISVGValue> TSVGAnimate::TargetBaseValue() {
  ISVGElement* target = TargetElement();
  if (!target) return nullptr;
  // The plain attribute, not the animated value that lies over it; for a
  // property set in the style attribute, that declaration.
  const auto given = [target](const std::string& aName) -> RefPtr<ISVGValue> {
    for (TSVGAttributeDict* dict : {&target->GetAttributeList(), &target->GetInlineStyle()}) {
      auto it = dict->find(aName);
      if (it != dict->end() && it->second && it->second->GetValid() && it->second->GetValue())
        return it->second->GetValue();
    }
    return nullptr;
  };
  if (RefPtr<ISVGValue> value = given(FAttrLocalName)) return value;
  // An absent attribute whose element reads it as something other than
  // zero starts from that value, as the element draws it.
  const std::optional<std::string> text = AbsentAttributeText(*target, FAttrLocalName, given);
  RefPtr<ISVGValue> value;
  if (!text || !TryCreateValue(value) || !value->Parse(*text)) return nullptr;
  return value;
}

bool TSVGAnimate::ValueCopyFromTarget(ISVGRoot* aRoot, ISVGValue* aValue) {
  if (!TargetElement() || !aValue) return false;
  if (RefPtr<ISVGValue> base = TargetBaseValue()) {
    aValue->Assign(base.get());
    return true;
  }
  TSVGAttrType attrType;
  if (!aRoot || !TryConvertAttrType(FAttrLocalName, FAttrSource == asXML, attrType)) return false;
  RefPtr<ISVGStyleAttributes> style = aRoot->GetCSA();
  RefPtr<ISVGAttribute> property = style ? style->GetAttribute(attrType) : nullptr;
  if (!property || !property->GetValue()) return false;
  aValue->Assign(property->GetValue().get());
  return true;
}

RefPtr<ISVGRefDimensions> TSVGAnimate::RefFor(ISVGRoot* aRoot) {
  ISVGRefDimensions* viewport = RefOf(aRoot);
  if (!viewport) return nullptr;
  return MakeRef<TAnimationRefDimensions>(aRoot, viewport, TargetElement(), FDataType == adtFontSize,
                                         PercentAxisOf(FAttrLocalName));
}

bool TSVGAnimate::CalcFromAndToValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aTo) {
  EnsureAttribute();
  if (!TryCreateValue(FFromValue) || !TryCreateValue(FToValue)) return false;
  if (aFrom.empty())
    ValueCopyFromTarget(aRoot, FFromValue.get());
  else if (!ValueParse(aRoot, FFromValue.get(), aFrom))
    return false;
  return ValueParse(aRoot, FToValue.get(), aTo);
}

// aBelow followed by this by-animation's transform taken aCount times. When
// the last item below is of the same kind, the two are added item by item
// (a translation below a translation moves on); otherwise, and for turns
// about a centre, whose centres would add up, the by item is appended,
// starting from its zero for a count of 0.
TSVGTransformList TSVGAnimate::ByTransformAfter(const TSVGTransformList& aBelow, int32_t aCount,
                                                ISVGRefDimensions* aRef) {
  TSVGTransformList list = aBelow;
  const TSVGTransformList by = FByValue->GetAsTransformList();
  if (by.size() != 1 || by.front().FTransformType == ttUnknown) return list;
  const TSVGTransform& item = by.front();
  if (!list.empty() && list.back().FTransformType == item.FTransformType && item.FTransformType != ttRotatePoint) {
    list.back() = TSVGTransform::Add(list.back(), item, aRef, aCount);
  } else {
    TSVGTransform zero = item;
    zero.SetZero();
    list.push_back(TSVGTransform::Add(zero, item, aRef, aCount));
  }
  return list;
}

// by is an offset, not a font size: it may shrink the size by a length as
// it may by an em or a percentage.
bool TSVGAnimate::ReadFontSizeOffset(ISVGValue* aValue, const std::string& aText) {
  if (FDataType != adtFontSize) return false;
  RefPtr<ISVGValue> length = TSVGValue::CreateValue(adtDimension, FAttrSource == asXML);
  if (!length || !length->Parse(aText) || length->GetInherit()) return false;
  aValue->SetAsDimension(length->GetAsDimension());
  return aValue->GetValid();
}

bool TSVGAnimate::CalcFromAndByValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aBy) {
  EnsureAttribute();
  if (aFrom.empty() && !ValueSupportsAddition()) return false;
  if (!TryCreateValue(FFromValue) || !TryCreateValue(FToValue)) return false;
  if (aFrom.empty())
    ValueCopyFromTarget(aRoot, FFromValue.get());
  else if (!ValueParse(aRoot, FFromValue.get(), aFrom))
    return false;
  RefPtr<ISVGValue> by;
  if (!TryCreateValue(by)) return false;
  if (!ValueParse(aRoot, by.get(), aBy) && !ReadFontSizeOffset(by.get(), aBy)) return false;
  if (auto* color = dynamic_cast<TSVGValueColor*>(FToValue.get()))
    color->SetColorInterpolation(ColorInterpolationOf(aRoot, TargetElement()));
  RefPtr<ISVGRefDimensions> ref = RefFor(aRoot);
  FToValue->Add(FFromValue.get(), by.get(), 1, ref.get());
  FByValue = by;
  return true;
}

bool TSVGAnimate::CalcToAtEndOfDurationValue(ISVGRoot* aRoot, const std::string& aValue) {
  if (aValue.empty()) return false;
  EnsureAttribute();
  return TryCreateValue(FEndOfDurationValue) && ValueParse(aRoot, FEndOfDurationValue.get(), aValue);
}

double TSVGAnimate::CalcDistance(ISVGRoot* aRoot, const std::string& aValue1, const std::string& aValue2) {
  RefPtr<ISVGValue> a, b;
  if (!TryCreateValue(a) || !TryCreateValue(b)) return -1;
  if (!ValueParse(aRoot, a.get(), aValue1) || !ValueParse(aRoot, b.get(), aValue2)) return -1;
  RefPtr<ISVGRefDimensions> ref = RefFor(aRoot);
  return a->Distance(b.get(), ref.get());
}

bool TSVGAnimate::GetIsAdditive() {
  const TSVGAnimationMode mode = GetAnimationMode();
  if (mode == amByAnimation || mode == amFromByAnimation)
    return ValueSupportsAddition() && GetAdditive() == adSum;
  return GetAdditive() == adSum;
}

// ---------------------------------------------------------------------------
// Sandwich

bool TSVGAnimate::StyleProperty(TSVGAttrType& aType) {
  aType = atUnknown;
  // A transform is the element's geometry, not a value it inherits.
  return TryConvertAttrType(FAttrLocalName, FAttrSource == asXML, aType) && aType != atTransform &&
         aType < SVGAttrTypeCount;
}

RefPtr<ISVGValue> TSVGAnimate::CalcComputedValues() {
  FStyleValuesReady = true;
  FInheritedValue = nullptr;
  FCurrentColor = SVGColorOpaqueBlack;
  TSVGAttrType type;
  auto* target = dynamic_cast<TSVGElement*>(TargetElement());
  ISVGXMLDocument* doc = SVGDocument();
  ISVGRoot* root = doc ? doc->GetSVGRoot() : nullptr;
  if (!StyleProperty(type) || !target || !root) return nullptr;
  TSVGStyleAttributeRec parentRec, rec;
  target->CalcComputedStyle(root, parentRec, rec);

  if (FDataType == adtUnknown) FDataType = target->AttributeDataType(FAttrLocalName);
  const auto valueOf = [this](const TSVGStyleAttributeRec& aRec, TSVGAttrType aType) {
    return SVGComputedValue(aRec, aType, FDataType, FAttrSource == asXML);
  };
  FInheritedValue = valueOf(parentRec, type);
  if (ISVGAttribute* color = rec.AttrArray.Get(atColor); color && color->GetValue() && color->GetValue()->GetValid())
    FCurrentColor = color->GetValue()->GetAsColor();
  return valueOf(rec, type);
}

bool TSVGAnimate::ResetToComputedValue() {
  FStyleValuesReady = false;
  TSVGAttrType type;
  ISVGElement* target = TargetElement();
  if (!StyleProperty(type) || !target) return false;
  // The last step's value of this attribute must not count in the cascade
  // that gives the value beneath it; ApplyResultsToTarget puts it back.
  target->AnimatedAttributeClear(FAttrLocalName);
  // Over an animation that replaces the value nothing reads the value
  // beneath it, which would cost a cascade down the target's ancestors at
  // every step; what inherit and currentColor stand for is worked out when
  // a value asks.
  if (OverwritesAnimationValue()) return false;
  RefPtr<ISVGValue> base = CalcComputedValues();
  FHoldsNoValue = !base;
  if (!base && !TryCreateValue(base)) return true;
  FAttribute->SetValue(base.get());
  return true;
}

RefPtr<ISVGValue> TSVGAnimate::BlendableValue(ISVGValue* aValue, TSVGAnimate* aResult) {
  if (!aValue || !aResult) return RefPtr<ISVGValue>(aValue);
  if (!aValue->GetInherit() && !SVGIsCurrentColor(aValue)) return RefPtr<ISVGValue>(aValue);
  if (!aResult->FStyleValuesReady) aResult->CalcComputedValues();
  if (aValue->GetInherit()) return aResult->FInheritedValue ? aResult->FInheritedValue : RefPtr<ISVGValue>(aValue);
  if (aResult->FCurrentColor) return SVGResolveCurrentColor(aValue, *aResult->FCurrentColor);
  return RefPtr<ISVGValue>(aValue);
}

void TSVGAnimate::AnimatedValueReset() {
  ISVGElement* target = TargetElement();
  FHoldsNoValue = false;
  if (!target || !EnsureAttribute()) return;
  if (ResetToComputedValue()) return;
  if (RefPtr<ISVGValue> base = TargetBaseValue()) {
    FAttribute->SetValue(base->Clone().get());
    return;
  }
  // An animation that cannot run (its values do not read) writes nothing
  // over this; publishing it would replace what the cascade gives the
  // target with an empty value.
  FHoldsNoValue = true;
  RefPtr<ISVGValue> value;
  if (!TryCreateValue(value)) return;
  FAttribute->SetValue(value.get());
}

void TSVGAnimate::ApplyResultsToTarget() {
  ISVGElement* target = TargetElement();
  if (!target) return;
  if (FAttribute && !FHoldsNoValue)
    target->GetAnimatedAttrList()[FAttrLocalName] = FAttribute;
  else
    target->AnimatedAttributeClear(FAttrLocalName);
}

void TSVGAnimate::AnimatedValueClear() {
  if (ISVGElement* target = TargetElement()) target->AnimatedAttributeClear(FAttrLocalName);
  if (FAttribute) {
    if (RefPtr<ISVGValue> value = FAttribute->GetValue()) value->Clear();
  }
}

void TSVGAnimate::CalcAnimatedValue(ISVGRoot* aRoot, int32_t aIteration, ISMILAnimation* aResultAnimation,
                                    double aFraction) {
  auto* result = dynamic_cast<ISVGAnimate*>(aResultAnimation);
  if (!result || FDataType == adtUnknown) return;
  const TSVGAnimationMode mode = GetAnimationMode();
  const TSVGCalcMode calcMode = CalcModeField();
  double f = aFraction;
  if (GetElementType() == elSet)
    f = 1;
  else if (calcMode == cmDiscrete)
    f = f < 0.5 ? 0 : 1;
  RefPtr<ISVGValue> end = FEndOfDurationValue ? FEndOfDurationValue : FToValue;
  RefPtr<ISVGValue> a = mode == amToAnimation ? result->GetAnimatedValue() : FFromValue;
  RefPtr<ISVGValue> b = FToValue;
  if (!b) return;
  const RefPtr<ISVGRefDimensions> refHolder = RefFor(aRoot);
  ISVGRefDimensions* ref = refHolder.get();
  auto* resultAnimate = dynamic_cast<TSVGAnimate*>(aResultAnimation);
  const auto blendable = [this, resultAnimate](ISVGValue* aValue) { return BlendableValue(aValue, resultAnimate); };
  // Colours add and blend in the space color-interpolation names.
  std::optional<TSVGColorSpace> colorSpace;
  const auto inColorSpace = [&](ISVGValue* aValue) {
    auto* color = dynamic_cast<TSVGValueColor*>(aValue);
    if (!color) return;
    if (!colorSpace) colorSpace = ColorInterpolationOf(aRoot, TargetElement());
    color->SetColorInterpolation(*colorSpace);
  };
  // currentColor stands for the element's colour, known only now: a from-by
  // pair that names it is summed here instead of at preparation.
  if (mode == amFromByAnimation && FFromValue && FByValue &&
      (SVGIsCurrentColor(FFromValue.get()) || SVGIsCurrentColor(FByValue.get()))) {
    RefPtr<ISVGValue> to;
    if (!TryCreateValue(to)) return;
    inColorSpace(to.get());
    to->Add(blendable(FFromValue.get()).get(), blendable(FByValue.get()).get(), 1, ref);
    b = to;
    if (!FEndOfDurationValue) end = to;
  }
  // A by-animation runs from the value beneath it (the lower animations, or
  // the base value) to that value plus by, and accumulates by itself: its
  // prepared pair starts at the base value, which would count that value
  // twice under an addition and drop what lower animations wrote.
  const bool byAnimation = mode == amByAnimation && FByValue && ValueSupportsAddition();
  bool accumulated = false;
  if (byAnimation) {
    RefPtr<ISVGValue> below = result->GetAnimatedValue();
    const bool belowValid = below && below->GetValid();
    // An element without a transform has the identity beneath: a scale by
    // 1 still grows from the zero scale there rather than being lost.
    if (belowValid || FDataType == adtTransform) {
      RefPtr<ISVGValue> to;
      if (!TryCreateValue(to)) return;
      if (FDataType == adtTransform) {
        // A transform by-animation acts after the transform beneath it, as
        // a later item of the list does, so that a translation below a
        // rotation moves along the turned axes. Its repeats are counted in
        // before the pair is made.
        const int32_t done = aIteration > 0 && GetIsAccumulated() ? aIteration : 0;
        const TSVGTransformList base = belowValid ? below->GetAsTransformList() : TSVGTransformList();
        RefPtr<ISVGValue> from;
        if (!TryCreateValue(from)) return;
        from->SetAsTransformList(ByTransformAfter(base, done, ref));
        to->SetAsTransformList(ByTransformAfter(base, done + 1, ref));
        a = from;
        accumulated = true;
      } else {
        inColorSpace(to.get());
        to->Add(below.get(), blendable(FByValue.get()).get(), 1, ref);
        a = below;
      }
      b = to;
    }
    end = blendable(FByValue.get());
  }
  if (ValueSupportsAddition()) {
    RefPtr<ISVGValue> r;
    if (!TryCreateValue(r)) return;
    inColorSpace(r.get());
    if (calcMode != cmDiscrete) {
      if (f == 0 && a)
        CopyValue(*r, *a);
      else if (f == 1 || !a)
        CopyValue(*r, *b);
      else
        r->Interpolate(blendable(a.get()).get(), blendable(b.get()).get(), f, ref);
    } else {
      CopyValue(*r, f < 0.5 && a ? *a : *b);
    }
    if (mode != amToAnimation) {
      if (aIteration > 0 && GetIsAccumulated() && end && !accumulated) {
        RefPtr<ISVGValue> sum = r->Clone();
        r->Add(sum.get(), blendable(end.get()).get(), aIteration, ref);
      }
      if (GetIsAdditive() && !byAnimation) {
        RefPtr<ISVGValue> below = result->GetAnimatedValue();
        if (below && below->GetValid()) {
          if (FDataType == adtTransform) {
            // A transform adds by following the one beneath it, as a later
            // item of a transform list does: scale(2) plus scale(1) stays
            // scale(2).
            TSVGTransformList list = below->GetAsTransformList();
            const TSVGTransformList own = r->GetAsTransformList();
            list.insert(list.end(), own.begin(), own.end());
            r->SetAsTransformList(list);
          } else {
            RefPtr<ISVGValue> sum = r->Clone();
            r->Add(sum.get(), below.get(), 1, ref);
          }
        }
      }
    }
    if (FDataType == adtFontSize && r->GetValid() && !r->GetInherit()) {
      // A shrinking font size stops at nothing rather than turning over.
      const TSVGDimension size = r->GetAsDimension();
      if (size.DimValue < 0) r->SetAsDimension(TSVGDimension::Init(0, size.DimType));
    }
    result->SetAnimatedValue(r.get());
    return;
  }
  const bool takeTo = (mode == amFromToAnimation && f > 0.5) || mode == amToAnimation || f == 1;
  ISVGValue* chosen = takeTo || !a ? b.get() : a.get();
  RefPtr<ISVGValue> present = result->GetAnimatedValue();
  if (!present) present = chosen->Clone();
  CopyValue(*present, *chosen);
  result->SetAnimatedValue(present.get());
}

// ---------------------------------------------------------------------------
// animateTransform

void TSVGAnimateTransform::AfterConstruction() {
  TSVGAnimate::AfterConstruction();
  SetElementType(elAnimateTransform);
}

TSVGAttrDataType TSVGAnimateTransform::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "type") return adtTransformType;
  return TSVGAnimate::AttributeDataType(aAttributeName);
}

TSVGTransformType TSVGAnimateTransform::GetTransformType() {
  if (!TXMLNode::HasAttribute("type")) return ttTranslate;
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute("type", attr) || !attr || attr->GetDataType() != adtTransformType) return ttUnknown;
  return attr->GetAsTransformType();
}

bool TSVGAnimateTransform::ValueParse(ISVGRoot*, ISVGValue* aValue, const std::string& aText) {
  // Only a transform attribute takes a transform; any other makes the
  // animation invalid.
  if (!aValue || GetDataType() != adtTransform) return false;
  TSVGStringParser parser(aText, false, false);
  std::vector<double> n;
  if (!parser.ReadNumberArray(n) || n.empty()) return false;
  constexpr double kPi = std::numbers::pi;
  TSVGTransform transform;
  switch (GetTransformType()) {
    case ttTranslate: transform.SetTranslate(SVGDim(n[0]), SVGDim(n.size() > 1 ? n[1] : 0)); break;
    case ttScale: transform.SetScale(n[0], n.size() > 1 ? n[1] : n[0]); break;
    case ttRotate:
      if (n.size() >= 3)
        transform.SetRotate(n[0] * kPi / 180, SVGDim(n[1]), SVGDim(n[2]));
      else
        transform.SetRotate(n[0] * kPi / 180);
      break;
    case ttSkewX: transform.SetSkewX(n[0] * kPi / 180); break;
    case ttSkewY: transform.SetSkewY(n[0] * kPi / 180); break;
    default: return false;
  }
  aValue->SetAsTransform(transform);
  return aValue->GetValid();
}

}  // namespace vekt
