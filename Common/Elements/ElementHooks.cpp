// What the element core offers the rest of the tree besides attributes and
// style: the conditional-processing tests, the event listeners and the
// hooks through which SMIL animations attach to the element they animate.

#include "Common/Core/StringUtils.h"
#include "Common/Elements/ElementCore.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "Common/Animation/Sandwich.h"
#include "Common/Core/Globals.h"
#include "Common/Core/StringParser.h"

namespace vekt {

namespace {

// Splits at the micro-syntax whitespace; runs of it separate one item.
std::vector<std::string_view> SplitAtWhiteSpace(std::string_view aText) {
  // The items are views into aText, so the text passed in must outlive the returned list.
  std::vector<std::string_view> items;
  size_t start = 0;
  while (start < aText.size()) {
    while (start < aText.size() && TSVGStringParser::IsWhiteSpace(aText[start])) ++start;
    size_t end = start;
    while (end < aText.size() && !TSVGStringParser::IsWhiteSpace(aText[end])) ++end;
    // With trailing whitespace the inner loops leave end equal to start at the end of the text.
    // The test keeps that from adding an empty item, so "a b " gives two items and a blank text
    // gives none.
    if (end > start) items.push_back(aText.substr(start, end - start));
    start = end;
  }
  return items;
}

std::string_view TrimWhiteSpace(std::string_view aText) {
  while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.back())) aText.remove_suffix(1);
  return aText;
}

// aPrefix equals aTag, or is followed in aTag by a "-" subtag separator.
bool IsLanguagePrefix(std::string_view aPrefix, std::string_view aTag) {
  // An empty prefix never matches, so the empty items of a list such as "en,,fr" are passed over.
  if (aPrefix.empty() || aPrefix.size() > aTag.size()) return false;
  if (!SameTextNoCase(aPrefix, aTag.substr(0, aPrefix.size()))) return false;
  // The next character must end the subtag: "en" is a prefix of "en-US" but not of "eng".
  return aPrefix.size() == aTag.size() || aTag[aPrefix.size()] == '-';
}

// An empty list counts as fully supported here, as all_of is true for an empty range. Callers for
// which an empty attribute must fail test for that first.
template <size_t N>
bool AllSupported(const std::vector<std::string_view>& aItems,
                  const std::array<std::string_view, N>& aSupported) {
  return std::all_of(aItems.begin(), aItems.end(), [&](std::string_view item) {
    return std::find(aSupported.begin(), aSupported.end(), item) != aSupported.end();
  });
}

// The first variable that is set and not empty decides, in the order of the list. An empty one is
// treated as unset, and "en" is the answer when none is usable.
std::string LanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return SVGLanguageFromLocale(value);
  }
  return "en";
}

// Known separates a language not yet looked up from one set to the empty string, so an empty Value
// is a valid state. Both fields are read and written only with Lock held.
struct TSystemLanguage {
  std::mutex Lock;
  bool Known = false;
  std::string Value;
};

TSystemLanguage& SystemLanguage() {
  static TSystemLanguage language;
  return language;
}

bool EventTypeMatches(const TSVGListenerItem& aItem, TSVGEventType aEventType,
                      const TProcSVGEvent& aHandler, const std::string& aValue) {
  if (aItem.EventType != aEventType) return false;
  // Handlers cannot be compared: listeners without a handler match by type
  // alone; those with one match by type and value.
  if (!aItem.Handler && !aHandler) return true;
  return aItem.Handler && aHandler && aItem.Value == aValue;
}

}  // namespace

// ---------------------------------------------------------------------------
// System language

std::string SVGLanguageFromLocale(std::string_view aLocale) {
  // The encoding and modifier go first, so "en_US.UTF-8" becomes "en_US" and then "en-US", and
  // "C.UTF-8" is recognised below as "C". Without either sign the whole text is kept.
  aLocale = aLocale.substr(0, aLocale.find_first_of(".@"));
  if (aLocale == "C" || aLocale == "POSIX") return "en";
  std::string tag(aLocale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

// The environment is read on the first call only, unless SVGSetSystemLanguage has stored a value
// before. The result is copied while the lock is held, so a later change cannot touch it.
std::string SVGGetSystemLanguage() {
  TSystemLanguage& language = SystemLanguage();
  std::lock_guard<std::mutex> lock(language.Lock);
  if (!language.Known) {
    language.Value = LanguageFromEnvironment();
    language.Known = true;
  }
  return language.Value;
}

void SVGSetSystemLanguage(const std::string& aLanguage) {
  TSystemLanguage& language = SystemLanguage();
  std::lock_guard<std::mutex> lock(language.Lock);
  // An empty language stays empty instead of returning to the environment.
  // SVGSystemLanguageMatches then rejects every list.
  language.Value = aLanguage.empty() ? std::string() : SVGLanguageFromLocale(aLanguage);
  language.Known = true;
}

// Accepts a comma-separated list if one item and the language are equal or either is a prefix of
// the other by whole subtags. For "en-US", both "de, en" and "en-US-x" match, while "en-GB" does
// not.
bool SVGSystemLanguageMatches(std::string_view aValue, std::string_view aLanguage) {
  if (aLanguage.empty()) return false;
  while (!aValue.empty()) {
    size_t comma = aValue.find(',');
    std::string_view item = TrimWhiteSpace(aValue.substr(0, comma));
    if (IsLanguagePrefix(item, aLanguage) || IsLanguagePrefix(aLanguage, item)) return true;
    if (comma == std::string_view::npos) break;
    aValue.remove_prefix(comma + 1);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Conditional processing

std::optional<std::string> TSVGElement::ConditionalText(const std::string& aName) {
  // No value means that the attribute is absent, which passes the tests below. An attribute that
  // is present but empty gives an empty string, which fails them.
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute(aName, attr)) return std::nullopt;
  return attr->GetAsString();
}

bool TSVGElement::EvaluateRequiredFeatures() {
  std::optional<std::string> text = ConditionalText("requiredFeatures");
  if (!text) return true;
  // The items point into text, which therefore has to stay in scope until the check is done.
  std::vector<std::string_view> items = SplitAtWhiteSpace(*text);
  return !items.empty() && AllSupported(items, SVGFeatureStrings);
}

bool TSVGElement::EvaluateRequiredExtensions() {
  std::optional<std::string> text = ConditionalText("requiredExtensions");
  if (!text) return true;
  std::vector<std::string_view> items = SplitAtWhiteSpace(*text);
  return !items.empty() && AllSupported(items, SVGExtensionStrings);
}

bool TSVGElement::EvaluateSystemLanguage() {
  std::optional<std::string> text = ConditionalText("systemLanguage");
  if (!text) return true;
  return SVGSystemLanguageMatches(*text, SVGGetSystemLanguage());
}

// ---------------------------------------------------------------------------
// Event listeners

void TSVGElement::EventListenerAdd(TSVGEventType aEventType, const TProcSVGEvent& aHandler,
                                   const std::string& aValue) {
  // Duplicates are not filtered: a listener added twice is called twice, and one matching removal
  // takes out both.
  Extras().ListenerList.push_back({aEventType, aHandler, aValue});
}

void TSVGElement::EventListenerRemove(TSVGEventType aEventType, const TProcSVGEvent& aHandler,
                                      const std::string& aValue) {
  if (!FExtras) return;
  std::erase_if(FExtras->ListenerList, [&](const TSVGListenerItem& item) {
    return EventTypeMatches(item, aEventType, aHandler, aValue);
  });
}

TSVGEventTypeSet TSVGElement::CheckEventTypes() {
  TSVGEventTypeSet result;
  if (!FExtras) return result;
  for (const TSVGListenerItem& item : FExtras->ListenerList) result.Include(item.EventType);
  return result;
}

void TSVGElement::ProcessEvent(ISVGRoot* aRoot, ISVGEvent* aEvent) {
  if (!aEvent || !FExtras) return;
  // The type is read once, before any handler runs, so all listeners are tested against the same
  // value.
  TSVGEventType eventType = aEvent->GetEventType();
  // A handler may change the list: run over a copy.
  const std::vector<TSVGListenerItem> listeners = FExtras->ListenerList;
  for (const TSVGListenerItem& item : listeners) {
    if (item.EventType != eventType) continue;
    // A listener of its own (an event attribute) hands its text to the
    // application's event handler.
    TProcSVGEvent handler = item.Handler;
    // The fallback is looked up for each listener in turn, so a handler that replaces the root's
    // one affects the listeners after it.
    if (!handler && aRoot) handler = aRoot->GetOnEvent();
    if (handler) handler(aEvent, item.Value);
  }
}

// ---------------------------------------------------------------------------
// SMIL animations

void TSVGElement::SMILAnimationAdd(ISVGAnimation* aAnimation) {
  // An element being destroyed takes no new animations, as they would be given a target that is
  // about to vanish.
  if (!aAnimation || FDestroying) return;
  RefPtr<ISVGAnimation> animation(aAnimation);
  TExtras& extras = Extras();
  std::vector<RefPtr<ISVGAnimation>>& animations = extras.SMILAnimationList;
  if (std::find(animations.begin(), animations.end(), animation) != animations.end()) return;
  animations.push_back(animation);
  animation->SetTargetElement(this);
  animation->EventHandlersConnect();
  // Animations of one attribute share one sandwich, found by this name. SMILAnimationRemove looks
  // it up by the name again, so the name must not change while the animation is attached.
  const std::string name = animation->GetAttributeName();
  auto& sandwiches = extras.SMILSandwichList;
  auto it = std::find_if(sandwiches.begin(), sandwiches.end(),
                         [&](const auto& entry) { return entry.first == name; });
  if (it == sandwiches.end()) {
    // The values of the other properties may name currentColor, which
    // stands for this step's colour only once the color sandwich has
    // written it: that one goes first, wherever its animations stand.
    if (name == "color") {
      it = sandwiches.emplace(sandwiches.begin(), name, MakeRef<TSMILAnimationSandwich>());
    } else {
      sandwiches.emplace_back(name, MakeRef<TSMILAnimationSandwich>());
      it = std::prev(sandwiches.end());
    }
  }
  // An animation without the ISMILAnimation interface is still listed and targeted, but adds
  // nothing to the sandwich.
  if (auto* smil = dynamic_cast<ISMILAnimation*>(animation.get())) it->second->Add(smil);
  FIsAnimated = true;
}

void TSVGElement::SMILAnimationRemove(ISVGAnimation* aAnimation) {
  if (!FExtras) return;
  std::vector<RefPtr<ISVGAnimation>>& animations = FExtras->SMILAnimationList;
  auto found = std::find(animations.begin(), animations.end(), aAnimation);
  if (found == animations.end()) return;
  // This reference keeps the animation alive after the list drops its own, since it is still used
  // down to the clearing of its target.
  RefPtr<ISVGAnimation> animation = *found;
  animations.erase(found);
  // During destruction the handlers and sandwiches are left alone; SMILAnimationListClear drops
  // all sandwiches at its end.
  if (!FDestroying) {
    animation->EventHandlersDisConnect();
    const std::string name = animation->GetAttributeName();
    auto& sandwiches = FExtras->SMILSandwichList;
    auto it = std::find_if(sandwiches.begin(), sandwiches.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it != sandwiches.end()) {
      RefPtr<ISMILAnimationSandwich> sandwich = it->second;
      if (auto* smil = dynamic_cast<ISMILAnimation*>(animation.get())) sandwich->Remove(smil);
      if (sandwich->IsEmpty()) sandwiches.erase(it);
    }
  }
  animation->SetTargetElement(nullptr);
  FIsAnimated = !FExtras->SMILAnimationList.empty();
}

void TSVGElement::SMILAnimationListClear() {
  if (!FExtras) return;
  // Each removal shortens the list by one, so the loop ends. Taking the last entry spares moving
  // the others.
  while (!FExtras->SMILAnimationList.empty())
    SMILAnimationRemove(FExtras->SMILAnimationList.back().get());
  FExtras->SMILSandwichList.clear();
}

// Runs one animation step in list order, so a color sandwich is written first. The matrix restarts
// from identity, so nothing carries over from the step before. The result is true if at least one
// sandwich reports a change, and the rest are still applied after that.
bool TSVGElement::SMILAnimationsApply(ISVGRoot* aRoot, const TSMILTime& aTime) {
  if (!FExtras) return false;
  FExtras->AnimatedMatrix = TSVGMatrix::CreateIdentity();
  // A sandwich may detach animations while it writes: walk a snapshot.
  std::vector<RefPtr<ISMILAnimationSandwich>> sandwiches;
  sandwiches.reserve(FExtras->SMILSandwichList.size());
  for (const auto& entry : FExtras->SMILSandwichList) sandwiches.push_back(entry.second);
  bool changed = false;
  for (const RefPtr<ISMILAnimationSandwich>& sandwich : sandwiches) {
    sandwich->UpdateActiveAnimationStack(aTime);
    if (sandwich->ApplyAnimationValues(aRoot)) changed = true;
  }
  return changed;
}

void TSVGElement::SMILAnimationPrepare() { FSavedStyle = nullptr; }

void TSVGElement::SMILAnimationReset() {
  SMILAnimationListClear();
  if (FExtras) FExtras->AnimatedMatrix = TSVGMatrix::CreateIdentity();
  if (FAnimatedAttrList) {
    // The callback is cleared before the list is dropped, so an attribute that is still held
    // elsewhere no longer calls back.
    for (auto& [key, attr] : *FAnimatedAttrList) {
      if (attr) attr->SetOnChange(nullptr);
    }
    FAnimatedAttrList.reset();
  }
  FIsAnimated = false;
}

bool TSVGElement::GetHasAnimatedChildren() {
  // The search starts with this element, so it also answers true when only the element itself is
  // animated. An explicit stack replaces recursion, so deep trees do not use up the call stack.
  std::vector<TXMLNode*> pending{this};
  while (!pending.empty()) {
    TXMLNode* node = pending.back();
    pending.pop_back();
    // Only element children are followed.
    auto* element = dynamic_cast<ISVGElement*>(node);
    if (!element) continue;
    if (element->GetIsAnimated()) return true;
    TXMLNodeList* children = node->ChildList();
    for (int i = 0; i < children->GetCount(); ++i) pending.push_back(children->NodeAt(i));
  }
  return false;
}

}  // namespace vekt
