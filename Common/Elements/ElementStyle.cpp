// The style cascade of an element: presentation attributes, style-sheet
// declarations, CSS keyframe runs, the style attribute and animated values
// written over the parent's computed style, then the font size, baseline
// shift and font weight resolved against the parent, and the element's own
// em and ex lengths of inherited properties against its font size. Also the
// evaluated style-sheet cache and the saved style.

#include "Common/Elements/ElementCore.h"

#include <algorithm>
#include <utility>

#include "Common/Animation/KeyframesInstance.h"
#include "Common/Attributes/Attributes.h"
#include "Common/Attributes/StyleRecord.h"
#include "Common/Attributes/ValuesList.h"
#include "Common/Core/Exceptions.h"
#include "Common/Css/CssAnimations.h"
#include "Common/Css/StyleSheet.h"
#include "Common/Elements/DashList.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"

namespace vekt {

namespace {

bool IsAnimationProperty(TSVGAttrType aType) {
  return aType >= atAnimationName && aType <= atAnimationPlayState;
}

TSVGFontWeight BolderThan(TSVGFontWeight aParent, TSVGFontWeight aCurrent) {
  switch (aParent) {
    case sfwNormal: case sfw400: case sfw500: return sfw700;
    case sfw100: case sfw200: case sfw300: return sfw400;
    case sfwBold: case sfw600: case sfw700: case sfw800: case sfw900: return sfw900;
    default: return aCurrent;
  }
}

TSVGFontWeight LighterThan(TSVGFontWeight aParent, TSVGFontWeight aCurrent) {
  switch (aParent) {
    case sfwNormal: case sfw100: case sfw200: case sfw300: case sfw400: case sfw500: return sfw100;
    case sfwBold: case sfw600: case sfw700: return sfw400;
    case sfw800: case sfw900: return sfw700;
    default: return aCurrent;
  }
}

TSVGFontWeight ResolveFontWeight(TSVGFontWeight aValue, TSVGFontWeight aParent,
                                 TSVGFontWeight aCurrent) {
  switch (aValue) {
    case sfwNormal: return sfw400;
    case sfwBold: return sfw700;
    case sfwBolder: return BolderThan(aParent, aCurrent);
    case sfwLighter: return LighterThan(aParent, aCurrent);
    case sfw100: case sfw200: case sfw300: case sfw400: case sfw500:
    case sfw600: case sfw700: case sfw800: case sfw900: return aValue;
    default: return aCurrent;
  }
}

// Whether the winning declaration of an evaluated property was marked
// important in the sheet.
bool IsImportant(ICSSStyleSheet& aSheet, const TCSSEvaluatedProperty& aProperty) {
  const auto& declarations = aSheet.GetDeclarationList();
  const auto* declaration = dynamic_cast<const TCSSDeclaration*>(
      declarations[static_cast<size_t>(aProperty.DeclarationIndex)].get());
  return declaration && declaration->IsImportant(aProperty.Name);
}

// The running keyframes instances of an element in the order of its
// animation-name list, so that a later animation overrides an earlier one.
std::vector<RefPtr<ICSSKeyframesInstance>> RunningInstances(ICSSEvaluatedStyleSheet& aEvaluated) {
  std::vector<RefPtr<ICSSKeyframesInstance>> result;
  auto& instances = aEvaluated.GetKeyframesInstanceList();
  if (instances.empty()) return result;
  if (auto* evaluated = dynamic_cast<TCSSEvaluatedStyleSheet*>(&aEvaluated)) {
    for (const TCSSAnimationSetup& setup : evaluated->GetAnimations()) {
      auto it = instances.find(setup.Decl.Name);
      if (it != instances.end() && it->second) result.push_back(it->second);
    }
    if (result.size() == instances.size()) return result;
    result.clear();
  }
  for (const auto& [name, instance] : instances) {
    if (instance) result.push_back(instance);
  }
  return result;
}

// The inherited length properties whose em and ex lengths the cascade turns
// into user units, in an attribute of its own at each cascade.
constexpr std::pair<TSVGAttrType, const char*> kFontRelativeLengths[] = {
    {atStrokeWidth, "stroke-width"},
    {atStrokeDashArray, "stroke-dasharray"},
    {atStrokeDashOffset, "stroke-dashoffset"},
    {atLetterSpacing, "letter-spacing"}};

// Writes attributes into the current style. Font size, baseline shift and
// font weight are resolved against the parent only when the element itself
// gives a value: the record keeps the baseline-shift and font-weight slots
// of an ancestor, and a relative value (sub, bolder, 2em...) must not apply
// again at every level below the element that set it. A baseline shift of
// inherit gives the parent's value: it shifts again from the parent's
// baseline.
class TCascadeWriter {
 public:
  TCascadeWriter(ISVGStyleAttributes& aCSA, const TSVGStyleAttributeRec& aParent)
      : FCSA(aCSA), FParent(aParent) {}

  void Apply(ISVGAttribute* aAttr) {
    if (!aAttr) return;
    TSVGAttrType type = aAttr->GetAttrType();
    if (type == atUnknown || type >= SVGAttrTypeCount) return;
    // inherit takes the parent's slot, also when that is empty.
    bool inherit = aAttr->GetInherit();
    FCSA.SetAttribute(type, inherit ? FParent.AttrArray[type].get() : aAttr);
    switch (type) {
      case atFontSize: FOwnFontSize = !inherit; break;
      case atBaselineShift: FOwnBaselineShift = true; break;
      case atFontWeight: FOwnFontWeight = !inherit; break;
      default: break;
    }
  }

  void Resolve(ISVGRoot* aRoot) {
    if (FOwnFontSize) ResolveFontSize();
    if (FOwnBaselineShift) ResolveBaselineShift(aRoot);
    if (FOwnFontWeight) ResolveFontWeight();
    ResolveFontRelativeLengths();
  }

 private:
  ISVGAttribute* Slot(TSVGAttrType aType) { return FCSA.GetAttribute(aType).get(); }

  // A length in em or ex on an inherited property stands for a width at the
  // font size of the element that gives it: descendants with another font
  // size inherit that width, not the factor. So the element's own value is
  // turned into user units here and the slot gets an attribute that holds
  // them; a slot still shared with the parent (inherited or inherit) was
  // resolved where it was given.
  void ResolveFontRelativeLengths() {
    for (const auto& [type, name] : kFontRelativeLengths) {
      ISVGAttribute* attr = Slot(type);
      if (!attr || attr == FParent.AttrArray.Get(type) || !attr->GetValid()) continue;
      if (RefPtr<ISVGAttribute> resolved = ResolvedLength(*attr, type, name)) FCSA.SetAttribute(type, resolved.get());
    }
  }

  // The resolved copy of a dash list lives in the computed style of each
  // element being drawn, so a deep tree under one style rule holds a copy
  // per level at once. A longer list is left as written: the element that
  // sets it still draws it at its own font size, only a descendant of
  // another font size measures its em and ex at its own. No drawing needs
  // that many dashes in font units; a hostile one would hold depth times
  // its length.
  static constexpr size_t kMaxResolvedDashes = 1024;

  static bool IsFontRelative(const TSVGDimension& aDim) { return aDim.DimType == dimEm || aDim.DimType == dimEx; }

  // aAttr with its em and ex lengths in user units; null when it has none.
  RefPtr<ISVGAttribute> ResolvedLength(ISVGAttribute& aAttr, TSVGAttrType aType, const char* aName) {
    const double fontSize = FCSA.GetCurFontSize();
    switch (aType) {
      case atStrokeDashArray: {
        // Read once, where the attribute keeps it when it can be: a long
        // list of plain numbers is not copied at every element that sets
        // it, and what is checked is what gets resolved.
        const TSVGDimArray* kept = SVGKeptDashArray(&aAttr);
        TSVGDimArray copy;
        if (!kept) copy = aAttr.GetAsDimArray();
        const TSVGDimArray& items = kept ? *kept : copy;
        if (items.size() > kMaxResolvedDashes || std::none_of(items.begin(), items.end(), IsFontRelative))
          return nullptr;
        TSVGDimArray dashes = kept ? items : std::move(copy);
        for (TSVGDimension& dash : dashes)
          if (IsFontRelative(dash)) dash = SVGDim(dash.Convert(fontSize));
        auto resolved = MakeRef<TSVGAttribute>(aName);
        resolved->SetAsDimArray(dashes);
        return resolved;
      }
      case atLetterSpacing: {
        TSVGSpacing spacing = aAttr.GetAsSpacing();
        if (spacing.Normal || !IsFontRelative(spacing.Space)) return nullptr;
        spacing.Space = SVGDim(spacing.Space.Convert(fontSize));
        auto resolved = MakeRef<TSVGAttribute>(aName);
        resolved->SetAsSpacing(spacing);
        return resolved;
      }
      default: {
        const TSVGDimension length = aAttr.GetAsDimension();
        if (!IsFontRelative(length)) return nullptr;
        auto resolved = MakeRef<TSVGAttribute>(aName);
        resolved->SetAsDimension(SVGDim(length.Convert(fontSize)));
        return resolved;
      }
    }
  }

  void ResolveFontSize() {
    ISVGAttribute* attr = Slot(atFontSize);
    if (!attr) return;
    try {
      FCSA.SetCurFontSize(attr->GetAsFontSize().CalcFontSize(FParent.CurFontSize));
    } catch (const ESvgException&) {
      // A size that cannot be resolved keeps the parent's.
    }
  }

  void ResolveBaselineShift(ISVGRoot* aRoot) {
    ISVGAttribute* attr = Slot(atBaselineShift);
    if (!attr) return;
    const TSVGBaselineShift shift = attr->GetAsBaselineShift();
    const double base = FParent.CurBaselineShift;
    const double fontSize = FParent.CurFontSize;
    switch (shift.Mode) {
      // The element sits on its parent's (possibly shifted) baseline.
      case bsBaseLine: FCSA.SetCurBaselineShift(base); break;
      case bsSub: FCSA.SetCurBaselineShift(base + 0.5 * fontSize); break;
      case bsSuper: FCSA.SetCurBaselineShift(base - 0.5 * fontSize); break;
      case bsValue: ResolveShiftLength(aRoot, shift.Value, base, fontSize); break;
    }
  }

  void ResolveShiftLength(ISVGRoot* aRoot, const TSVGDimension& aValue, double aBase,
                          double aFontSize) {
    switch (aValue.DimType) {
      case dimUndefined: return;
      // Relative lengths refer to the parent's font, not the element's new
      // size.
      case dimPerc: FCSA.SetCurBaselineShift(aBase - aFontSize * aValue.DimValue / 100); return;
      case dimEm: FCSA.SetCurBaselineShift(aBase - aFontSize * aValue.DimValue); return;
      case dimEx: FCSA.SetCurBaselineShift(aBase - aFontSize * aValue.DimValue * 0.5); return;
      default: break;
    }
    if (!aRoot) return;
    try {
      FCSA.SetCurBaselineShift(aBase - aRoot->CalcDimAsLength(aValue));
    } catch (const ESvgException&) {
      // A length that cannot be resolved leaves the shift unchanged.
    }
  }

  void ResolveFontWeight() {
    ISVGAttribute* attr = Slot(atFontWeight);
    if (!attr) return;
    FCSA.SetCurFontWeight(
        vekt::ResolveFontWeight(attr->GetAsFontWeight(), FParent.CurFontWeight, FCSA.GetCurFontWeight()));
  }

  ISVGStyleAttributes& FCSA;
  const TSVGStyleAttributeRec& FParent;
  bool FOwnFontSize = false;
  bool FOwnBaselineShift = false;
  bool FOwnFontWeight = false;
};

}  // namespace

void TSVGElement::ApplyStyle() {
  ISVGXMLDocument* doc = SVGDocument();
  ISVGRoot* root = doc ? doc->GetSVGRoot() : nullptr;
  if (!root) return;
  RefPtr<ISVGStyleAttributes> csa = root->GetCSA();
  if (csa) CascadeStyle(root, csa->GetStyleAttrRec());
}

void TSVGElement::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) {
  CascadeStyle(aRoot, aParentRec);
}

void TSVGElement::CascadeStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) {
  if (!aRoot) return;
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa) return;
  // The parent's record is often the current style itself, which the
  // cascade overwrites: then work from a copy.
  std::optional<TSVGStyleAttributeRec> parentCopy;
  const TSVGStyleAttributeRec* parent = &aParentRec;
  if (parent == &csa->GetStyleAttrRec()) parent = &parentCopy.emplace(aParentRec);

  TCascadeWriter writer(*csa, *parent);
  csa->ResetNonInherited();

  for (const auto& [name, attr] : GetAttributeList()) writer.Apply(attr.get());

  // Important sheet declarations go over the style attribute.
  std::vector<ISVGAttribute*> important;
  RefPtr<ICSSStyleSheet> sheet;
  RefPtr<ICSSEvaluatedStyleSheet> evaluated;
  if (TryGetStyleSheet(sheet) && sheet && (evaluated = GetStyleSheetStyle())) {
    const int32_t count = static_cast<int32_t>(sheet->GetDeclarationList().size());
    const bool calcCache = aRoot->GetRenderMode().Contains(rsCalcCache);
    for (const auto& [name, property] : evaluated->GetProperties()) {
      if (property.DeclarationIndex < 0 || property.DeclarationIndex >= count) continue;
      TSVGAttributeDict& attributes = sheet->GetStyleAttributes(property.DeclarationIndex);
      auto it = attributes.find(name);
      if (it == attributes.end() || !it->second) continue;
      ISVGAttribute* attr = it->second.get();
      if (calcCache && IsAnimationProperty(attr->GetAttrType())) SetIsAnimated(true);
      if (IsImportant(*sheet, property))
        important.push_back(attr);
      else
        writer.Apply(attr);
    }
    const std::vector<RefPtr<ICSSKeyframesInstance>> instances = RunningInstances(*evaluated);
    // currentColor in a keyframe stands for the colour of this step: when
    // the animations move the colour, that is worked out first and the
    // other values against it.
    const bool movesColor = std::any_of(instances.begin(), instances.end(), [](const auto& aInstance) {
      auto* own = dynamic_cast<TCSSKeyframesInstance*>(aInstance.get());
      return own && std::any_of(own->GetKeyFrameList().begin(), own->GetKeyFrameList().end(), [](const auto& aKeyframe) {
               return aKeyframe->GetAttribute() && aKeyframe->GetAttribute()->GetAttrType() == atColor;
             });
    });
    // Copies: working the keyframes out again below must not move them.
    std::vector<RefPtr<ISVGAttribute>> colors;
    if (movesColor) {
      for (const RefPtr<ICSSKeyframesInstance>& instance : instances) {
        for (const RefPtr<ISVGAttribute>& attr : instance->CalcAttributes(aRoot, csa.get(), parent)) {
          if (attr->GetAttrType() != atColor || !attr->GetValue()) continue;
          auto color = MakeRef<TSVGAttribute>(std::string("color"));
          color->SetValue(attr->GetValue()->Clone().get());
          writer.Apply(color.get());
          colors.push_back(color);
        }
      }
    }
    // Each animation's values go in before the next one's are worked out:
    // a keyframe without a value takes what the animations before it gave.
    for (const RefPtr<ICSSKeyframesInstance>& instance : instances) {
      // The instance rebuilds its list on the next call: keep the
      // attributes alive while they are applied.
      const std::vector<RefPtr<ISVGAttribute>> values = instance->CalcAttributes(aRoot, csa.get(), parent);
      for (const RefPtr<ISVGAttribute>& attr : values) {
        if (!movesColor || attr->GetAttrType() != atColor) writer.Apply(attr.get());
      }
    }
  }

  // Important declarations of the style attribute go over those of the
  // sheets: they are set apart only when the sheets have any.
  const auto inlineImportant = [&](ISVGAttribute* aAttr) {
    auto* own = important.empty() ? nullptr : OwnAttributeOf(aAttr);
    return own && own->GetImportant();
  };
  if (FInlineStyle) {
    for (const auto& [name, attr] : *FInlineStyle)
      if (!inlineImportant(attr.get())) writer.Apply(attr.get());
  }
  for (ISVGAttribute* attr : important) writer.Apply(attr);
  if (FInlineStyle && !important.empty()) {
    for (const auto& [name, attr] : *FInlineStyle)
      if (inlineImportant(attr.get())) writer.Apply(attr.get());
  }

  if (FAnimatedAttrList) {
    for (const auto& [name, attr] : *FAnimatedAttrList) writer.Apply(attr.get());
  }

  writer.Resolve(aRoot);
}

void TSVGElement::ApplySavedStyle(ISVGRoot* aRoot) {
  if (!aRoot) return;
  aRoot->CSARestore(GetSavedStyle(aRoot));
}

void TSVGElement::SaveStyle(ISVGRoot* aRoot) {
  if (!aRoot) return;
  SavedStyleStepMark();
  FSavedStyle = std::make_shared<TSVGStyleAttributeRec>(aRoot->CSASave());
}

uint64_t TSVGElement::CSSAnimationStep() const {
  if (!FStyleSheetEvaluation) return 0;
  auto* evaluated = dynamic_cast<TCSSEvaluatedStyleSheet*>(FStyleSheetEvaluation->Style.get());
  return evaluated ? evaluated->GetAnimationStep() : 0;
}

void TSVGElement::SavedStyleStepMark() {
  if (FStyleSheetEvaluation) FStyleSheetEvaluation->SavedStep = CSSAnimationStep();
}

const TSVGStyleAttributeRec& TSVGElement::GetSavedStyle(ISVGRoot* aRoot) {
  // A style saved before the element's CSS animations last stepped may
  // lack the values they apply now.
  if (FSavedStyle && FStyleSheetEvaluation && FStyleSheetEvaluation->SavedStep != CSSAnimationStep())
    FSavedStyle = nullptr;
  if (FSavedStyle) return *FSavedStyle;
  if (!aRoot) {
    static const TSVGStyleAttributeRec initial;
    return initial;
  }
  // This element and its ancestors without a saved style, nearest first;
  // built from the top down without recursion, so that deep trees cannot
  // exhaust the stack.
  std::vector<TSVGElement*> chain;
  for (TSVGElement* element = this; element && !element->FSavedStyle;
       element = SVGElementOf(element->ParentNode())) {
    chain.push_back(element);
  }
  TSVGRenderStateScope state(aRoot, {rspCSA});
  const TSVGStyleAttributeRec initial;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    TSVGElement* element = *it;
    TSVGElement* parent = SVGElementOf(element->ParentNode());
    // The outermost element starts from the initial values and still gets
    // its own attributes, so that what it sets (color, font-size...)
    // reaches the descendants that compute their style from here.
    const TSVGStyleAttributeRec parentRec =
        parent && parent->FSavedStyle ? *parent->FSavedStyle : initial;
    aRoot->CSARestore(parentRec);
    element->CascadeStyle(aRoot, parentRec);
    element->FSavedStyle = std::make_shared<TSVGStyleAttributeRec>(aRoot->CSASave());
    element->SavedStyleStepMark();
  }
  return *FSavedStyle;
}

void TSVGElement::CalcComputedStyle(ISVGRoot* aRoot, TSVGStyleAttributeRec& aParentRec,
                                    TSVGStyleAttributeRec& aRec) {
  aParentRec = TSVGStyleAttributeRec();
  aRec = TSVGStyleAttributeRec();
  if (!aRoot) return;
  // In an animation step the ancestors' styles are kept: the cascade
  // starts below the nearest ancestor already worked out. The element's
  // own style is never kept, as its animations change it during the step.
  TSVGStepStyles* kept = SVGStepStyles(aRoot);
  std::vector<TSVGElement*> chain;
  for (TSVGElement* element = this; element; element = SVGElementOf(element->ParentNode())) {
    if (kept && element != this) {
      auto found = kept->Styles.find(element);
      if (found != kept->Styles.end()) {
        aRec = found->second;
        break;
      }
    }
    chain.push_back(element);
  }
  if (kept && kept->Styles.size() + chain.size() > TSVGStepStyles::kMaxStyles) kept->Styles.clear();
  TSVGRenderStateScope state(aRoot, {rspCSA});
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    aParentRec = std::move(aRec);
    aRoot->CSARestore(aParentRec);
    (*it)->CascadeStyle(aRoot, aParentRec);
    aRec = aRoot->CSASave();
    if (kept && *it != this) kept->Styles.emplace(*it, aRec);
  }
}

bool TSVGElement::TryGetStyleSheet(RefPtr<ICSSStyleSheet>& aStyleSheet) {
  aStyleSheet = nullptr;
  ISVGXMLDocument* doc = SVGDocument();
  if (!doc) return false;
  aStyleSheet = doc->GetStyleSheet();
  return true;
}

RefPtr<ICSSEvaluatedStyleSheet> TSVGElement::GetStyleSheetStyle() {
  RefPtr<ICSSStyleSheet> sheet;
  TStyleSheetEvaluation* evaluation = FStyleSheetEvaluation.get();
  // Without a source the evaluation is only kept for its animations.
  if (!TryGetStyleSheet(sheet) || !sheet)
    return evaluation && evaluation->Source ? evaluation->Style : nullptr;
  // A sheet without rules matches nothing: no evaluation is kept for it.
  if (!evaluation && sheet->GetDeclarationList().empty() && sheet->GetKeyframeCount() == 0)
    return nullptr;
  if (evaluation && evaluation->Source == sheet) {
    // An animated class (or a class changed behind the element's back)
    // changes which rules match here, below and at later siblings.
    if (GetAttribute("class") == evaluation->Class) return evaluation->Style;
    AttributeMatchesChanged("class", sheet.get());
  }
  EvaluateStyleSheet(sheet.get());
  return FStyleSheetEvaluation->Style;
}

void TSVGElement::EvaluateStyleSheet(ICSSStyleSheet* aStyleSheet) {
  RefPtr<TCSSEvaluatedStyleSheet> evaluated = TCSSEvaluatedStyleSheet::Create(OwnerDocument());
  if (!FStyleSheetEvaluation) FStyleSheetEvaluation = std::make_unique<TStyleSheetEvaluation>();
  TStyleSheetEvaluation& evaluation = *FStyleSheetEvaluation;
  // The earlier evaluation stops running when this one replaces it.
  RefPtr<TCSSEvaluatedStyleSheet> previous =
      RefPtr<TCSSEvaluatedStyleSheet>(dynamic_cast<TCSSEvaluatedStyleSheet*>(evaluation.Style.get()));
  evaluation.Style = evaluated;
  evaluation.Source = RefPtr<ICSSStyleSheet>(aStyleSheet);
  evaluation.Class = GetAttribute("class");
  if (previous) {
    previous->TimeContainerDetach();
    previous->BudgetRelease();
  }
  if (!aStyleSheet) return;
  // In a render or a style pass, what matching finds out about the
  // document tree is kept for the elements styled after this one while the
  // tree stays as it is. An element outside the tree is matched on its
  // own: nothing tells of changes around it.
  ISVGXMLDocument* document = SVGDocument();
  TCSSMatchCache* cache = document ? SVGSelectorCache(document->GetSVGRoot()) : nullptr;
  if (cache && !InDocumentTree()) cache = nullptr;
  if (cache) cache->Follow(document, document->GetSelectorVersion());
  aStyleSheet->Evaluate(this, evaluated->GetProperties(), cache);
  evaluated->CreateKeyframesInstances(aStyleSheet);
  if (evaluated->GetKeyframesInstanceList().empty()) return;
  if (previous) evaluated->ContinueAnimations(*previous);
  // While the document's timing runs, the animations join it at once; the
  // document's set-up joins them itself when it builds its timing.
  ISVGXMLDocument* doc = SVGDocument();
  RefPtr<ISMILTimeContainer> container = doc ? doc->GetTimeContainer() : nullptr;
  if (!container) return;
  evaluated->TimeContainerCreate(doc->GetSVGRoot(), container.get());
  // As the document's set-up does for animated elements: this element now
  // changes from frame to frame and must not be painted from a kept buffer.
  auto* object = dynamic_cast<TSVGObject*>(this);
  if (!object || object->GetIsAnimatedCounter() != 0) return;
  SetIsAnimated(true);
  IsAnimatedInc();
}

void TSVGElement::StyleSheetStyleClear() {
  // The evaluation is kept, marked as without a source, until the next one
  // replaces it: the animations that one keeps then continue where they
  // are instead of starting over.
  if (FStyleSheetEvaluation) FStyleSheetEvaluation->Source = nullptr;
  FSavedStyle = nullptr;
  // Whatever makes rules match here differently may have changed what
  // they match elsewhere: the answers kept for the tree are stale.
  if (ISVGXMLDocument* document = SVGDocument()) document->SelectorsChanged();
}

}  // namespace vekt
