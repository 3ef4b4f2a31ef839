/*
 * Carries an animation from its attributes to a value fraction for the derived class. The
 * attribute hooks parse texts into fields and ask for a new check; IsValid runs that check on
 * demand, and the check also prepares from, to and end values through the derived class's Calc
 * methods and builds the paced key times. ApplyAnimation takes the progress from the timed
 * element, picks the pair of values and the fraction, and hands them to CalcAnimatedValue. The
 * fraction helpers rely on this order: they read lists whose sizes the check has compared. Target
 * lookup and event listeners connect the timed element to the document.
 */
#include "Common/AnimationElements/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Common/Core/StringParser.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/NodeKinds.h"

namespace vekt {

namespace {

TSMILTime Indefinite() {
  TSMILTime t;
  t.InitIndefinite();
  return t;
}

TSMILTime Unresolved() {
  TSMILTime t;
  t.InitUnresolved();
  return t;
}

double Clamp01(double aValue) {
  // Written as a negated test so that NaN becomes 0 as well.
  if (!(aValue > 0)) return 0;
  return aValue < 1 ? aValue : 1;
}

// Position of aX between aStart and aEnd; a segment without length is
// passed at once.
double SegmentFraction(double aX, double aStart, double aEnd) {
  const double span = aEnd - aStart;
  if (!(span > 0)) return aX >= aEnd ? 1 : 0;
  // 0.3 between 0.2 and 0.6 gives 0.25.
  return Clamp01((aX - aStart) / span);
}

// Which of aCount equal parts of [0, 1] aX falls in. aX times aCount can
// round across a whole number where aX lies at a part's start (0.29 x 100
// gives 28.999...), which would show the neighbouring part: the start,
// computed as the quotient that aX itself was, decides.
size_t EvenPartIndex(double aX, size_t aCount) {
  const double count = static_cast<double>(aCount);
  // aX must not be negative, since the cast is to an unsigned type. An aX of 1 would give aCount
  // itself, so callers limit the index they get.
  size_t i = static_cast<size_t>(aX * count);
  // For 0.29 and 100 the cast gives 28; 29 / 100 is not above 0.29, so the index moves up to 29.
  if (i + 1 < aCount && static_cast<double>(i + 1) / count <= aX) ++i;
  else if (i > 0 && static_cast<double>(i) / count > aX) --i;
  return i;
}

// White space around a value belongs to the markup, not to the value:
// " visible" names the keyword visible, which a keyword reader would not
// find after the space.
std::string TrimmedValue(std::string_view aText) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = aText.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(aText.substr(first, aText.find_last_not_of(kSpace) - first + 1));
}

// The "values" texts between ";" separators, each trimmed.
std::vector<std::string> SplitValues(const std::string& aText) {
  const std::string_view text(aText);
  std::vector<std::string> list;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(';', start);
    const size_t count = end == std::string_view::npos ? std::string_view::npos : end - start;
    // Empty values inside the list stay, so that positions still match the key times: "a;;b" gives
    // three values. An empty text gives one empty value, not an empty list.
    list.push_back(TrimmedValue(text.substr(start, count)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A ";" closing the list ends it rather than adding an empty value.
  if (list.size() > 1 && list.back().empty()) list.pop_back();
  return list;
}

}  // namespace

TSVGAnimation::~TSVGAnimation() {
  // An animation still attached is kept alive by its target, so one that
  // goes was detached and disconnected already; listeners left on elements
  // found by id only hold the timed element, and go with those elements.
  FListeners.clear();
  FWTargetElement = nullptr;
  FTimedElement = nullptr;
}

void TSVGAnimation::AfterConstruction() {
  TSVGElement::AfterConstruction();
  // Gives the field a value for elements that carry no calcMode attribute, for which
  // ReadAnimationAttribute does not set it.
  FCalcMode = DefaultCalcMode();
}

// The types given here must agree with the ones the getters below ask TypedAttributeOr for.
TSVGAttrDataType TSVGAnimation::AttributeDataType(const std::string& aAttributeName) {
  const std::string& n = aAttributeName;
  if (n == "href") return adtIri;
  if (n == "attributeName" || n == "values" || n == "from" || n == "to" || n == "by") return adtString;
  // The key lists are read here, ";"-separated, so their texts always
  // arrive, and a list that does not read makes the animation invalid.
  if (n == "keyPoints" || n == "keyTimes" || n == "keySplines") return adtString;
  if (n == "attributeType") return adtAttributeSource;
  if (n == "begin" || n == "end") return adtTimingList;
  if (n == "dur" || n == "min" || n == "max" || n == "repeatDur") return adtTime;
  if (n == "restart") return adtRestart;
  if (n == "repeatCount") return adtRepeatCount;
  if (n == "fill") return adtFill;
  if (n == "calcMode") return adtCalcMode;
  if (n == "additive") return adtAdditive;
  if (n == "accumulate") return adtAccumulate;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGAnimation::Clear() {
  TSVGElement::Clear();
  FValueList.reset();
  FValueFrom.clear();
  FValueTo.clear();
  FValueBy.clear();
  FHasTo = FHasBy = false;
  FKeyPointList.clear();
  FKeySplineList.clear();
  FKeyTimeList.clear();
  FKeyTimePacedList.clear();
  FKeyListBad = false;
  InvalidateAnimation();
}

// ---------------------------------------------------------------------------
// Attributes

TSVGAccumulate TSVGAnimation::GetAccumulate() {
  return TypedAttributeOr("accumulate", adtAccumulate, &ISVGAttribute::GetAsAccumulate, acNone);
}

TSVGAdditive TSVGAnimation::GetAdditive() {
  return TypedAttributeOr("additive", adtAdditive, &ISVGAttribute::GetAsAdditive, adReplace);
}

std::string TSVGAnimation::GetAttributeName() {
  return TypedAttributeOr("attributeName", adtString, &ISVGAttribute::GetAsString, std::string());
}

TSVGAttrSource TSVGAnimation::GetAttributeSource() {
  return TypedAttributeOr("attributeType", adtAttributeSource, &ISVGAttribute::GetAsAttributeSource, asAuto);
}

TSVGCalcMode TSVGAnimation::GetCalcMode() {
  return TypedAttributeOr("calcMode", adtCalcMode, &ISVGAttribute::GetAsCalcMode, DefaultCalcMode());
}

TSMILTime TSVGAnimation::GetDur() {
  // A negative duration is an error in the document: it reads as absent.
  const TSMILTime dur = TypedAttributeOr("dur", adtTime, &ISVGAttribute::GetAsTime, Indefinite());
  // Only a definite time is compared; zero and indefinite pass through as they are.
  return dur.IsDefinite() && dur.Time < 0 ? Indefinite() : dur;
}

TSVGFill TSVGAnimation::GetFill() {
  return TypedAttributeOr("fill", adtFill, &ISVGAttribute::GetAsFill, flRemove);
}

TSVGIri TSVGAnimation::GetHRef() {
  return TypedAttributeOr("href", adtIri, &ISVGAttribute::GetAsIri, TSVGIri());
}

TSMILTime TSVGAnimation::GetMax() {
  const TSMILTime max = TypedAttributeOr("max", adtTime, &ISVGAttribute::GetAsTime, Unresolved());
  // Zero is dropped along with negative times, unlike in GetMin, where only a negative time is
  // replaced by the default. Unresolved stands for no max at all.
  return max.IsDefinite() && max.Time <= 0 ? Unresolved() : max;
}

TSMILTime TSVGAnimation::GetMin() {
  const TSMILTime min = TypedAttributeOr("min", adtTime, &ISVGAttribute::GetAsTime, TSMILTime{});
  return min.IsDefinite() && min.Time < 0 ? TSMILTime{} : min;
}

TSMILRepeatCount TSVGAnimation::GetRepeatCount() {
  return TypedAttributeOr("repeatCount", adtRepeatCount, &ISVGAttribute::GetAsRepeatCount, TSMILRepeatCount());
}

TSMILTime TSVGAnimation::GetRepeatDur() {
  const TSMILTime dur = TypedAttributeOr("repeatDur", adtTime, &ISVGAttribute::GetAsTime, Unresolved());
  // A negative time falls back to unresolved, the same answer as for an absent repeatDur, whereas
  // an absent dur reads as indefinite.
  return dur.IsDefinite() && dur.Time < 0 ? Unresolved() : dur;
}

TSVGRestart TSVGAnimation::GetRestart() {
  return TypedAttributeOr("restart", adtRestart, &ISVGAttribute::GetAsRestart, rsAlways);
}

// The setters write attribute text and leave the parsed fields to AttributeChanged, so values set
// by code and by markup are read in the same way.
void TSVGAnimation::SetAccumulate(TSVGAccumulate aValue) { SetAttribute("accumulate", ConvertAccumulate(aValue)); }
void TSVGAnimation::SetAdditive(TSVGAdditive aValue) { SetAttribute("additive", ConvertAdditive(aValue)); }
void TSVGAnimation::SetAttributeName(const std::string& aValue) { SetAttribute("attributeName", aValue); }
void TSVGAnimation::SetAttributeSource(TSVGAttrSource aValue) {
  SetAttribute("attributeType", ConvertAttributeSource(aValue));
}
void TSVGAnimation::SetCalcMode(TSVGCalcMode aValue) { SetAttribute("calcMode", ConvertCalcMode(aValue)); }
void TSVGAnimation::SetDur(const TSMILTime& aValue) { SetAttribute("dur", aValue.AsString()); }
void TSVGAnimation::SetFill(TSVGFill aValue) { SetAttribute("fill", aValue == flFreeze ? "freeze" : "remove"); }
void TSVGAnimation::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }
void TSVGAnimation::SetMax(const TSMILTime& aValue) { SetAttribute("max", aValue.AsString()); }
void TSVGAnimation::SetMin(const TSMILTime& aValue) { SetAttribute("min", aValue.AsString()); }
void TSVGAnimation::SetRepeatCount(const TSMILRepeatCount& aValue) { SetAttribute("repeatCount", aValue.AsString()); }
void TSVGAnimation::SetRepeatDur(const TSMILTime& aValue) { SetAttribute("repeatDur", aValue.AsString()); }
void TSVGAnimation::SetRestart(TSVGRestart aValue) {
  // Indexed by the enum value, so the names must stay in the order of TSVGRestart. A value past
  // rsNever is written as "always".
  static constexpr const char* kNames[] = {"always", "whenNotActive", "never"};
  SetAttribute("restart", kNames[aValue <= rsNever ? aValue : rsAlways]);
}

namespace {

std::string NumberListText(const std::vector<double>& aValues) {
  std::string text;
  for (size_t i = 0; i < aValues.size(); ++i) {
    // The separator goes between numbers only, so the text has none at its end.
    if (i) text += ";";
    text += ConvertNumber(aValues[i]);
  }
  return text;
}

}  // namespace

void TSVGAnimation::SetKeyPoints(const std::vector<double>& aValue) { SetAttribute("keyPoints", NumberListText(aValue)); }
void TSVGAnimation::SetKeyTimes(const std::vector<double>& aValue) { SetAttribute("keyTimes", NumberListText(aValue)); }
void TSVGAnimation::SetKeySplines(const std::vector<TSVGSpline>& aValue) {
  std::string text;
  for (size_t i = 0; i < aValue.size(); ++i) {
    if (i) text += ";";
    const TSVGSpline& s = aValue[i];
    text += ConvertNumberArray({s.FP1X, s.FP1Y, s.FP2X, s.FP2Y});
  }
  SetAttribute("keySplines", text);
}

// keySplines: groups of four numbers separated by ";". A ";" after the last
// group is tolerated, as it is in values and keyTimes, so a list written with a
// trailing separator keeps its splines instead of disabling the animation.
bool TSVGAnimation::ReadKeySplines(const std::string& aText, std::vector<TSVGSpline>& aList) {
  aList.clear();
  std::string_view text(aText);
  while (!text.empty() && TSVGStringParser::IsWhiteSpace(text.back())) text.remove_suffix(1);
  // One separator is taken off, not a run of them; white space before it was removed by the loop
  // above.
  if (!text.empty() && text.back() == ';') text.remove_suffix(1);
  TSVGStringParser parser(std::string(text), false, false);
  if (parser.ReadSplineList(aList)) return true;
  // A list read halfway must not stay: CheckAnimationParameters counts its entries against values
  // and key times.
  aList.clear();
  return false;
}

bool TSVGAnimation::ReadKeyList(const std::string& aText, std::vector<double>& aList) {
  aList.clear();
  TSVGStringParser parser(aText, false, false);
  // Read into a local list first, so aList is either complete or empty, even when the text fails
  // after its last number.
  std::vector<double> values;
  if (!parser.ReadSeparatedNumbers(values, U';')) return false;
  parser.SkipWhiteSpace();
  if (!parser.AtEnd()) return false;
  aList = std::move(values);
  return true;
}

// Texts are parsed here from aText, while enumerated attributes go through their getters, which
// also supply the defaults. ResetAnimationAttribute is the counterpart on removal: a new attribute
// with a parsed field needs a branch in both.
void TSVGAnimation::ReadAnimationAttribute(const std::string& aName, const std::string& aText) {
  if (aName == "calcMode") {
    FCalcMode = GetCalcMode();
  } else if (aName == "from") {
    FValueFrom = TrimmedValue(aText);
  } else if (aName == "to") {
    FValueTo = TrimmedValue(aText);
    // The flag is separate from the text because an empty to still selects a to mode in
    // GetAnimationMode, whereas an empty from counts as absent.
    FHasTo = true;
  } else if (aName == "by") {
    FValueBy = TrimmedValue(aText);
    FHasBy = true;
  } else if (aName == "values") {
    // ApplyAnimation compares the current pair with the last one by text; a new list must not be
    // matched against a pair of the old one.
    FHasLastValues = false;
    FValueList = SplitValues(aText);
  } else if (aName == "keyPoints") {
    // A failure only raises the flag here. AttributeChanged lowers it beforehand, since the flag
    // is shared by the three key lists.
    if (!ReadKeyList(aText, FKeyPointList)) FKeyListBad = true;
  } else if (aName == "keyTimes") {
    if (!ReadKeyList(aText, FKeyTimeList)) FKeyListBad = true;
  } else if (aName == "keySplines") {
    if (!ReadKeySplines(aText, FKeySplineList)) FKeyListBad = true;
  } else if (aName == "accumulate") {
    FAccumulate = GetAccumulate();
  } else if (aName == "additive") {
    FAdditive = GetAdditive();
  } else if (aName == "href") {
    // The old href's target no longer holds, and a refusal of the new one should be logged again.
    SetTargetElement(nullptr);
    FRefusalLogged = false;
  } else if (aName == "attributeName") {
    FRefusalLogged = false;
  }
}

void TSVGAnimation::ResetAnimationAttribute(const std::string& aName) {
  if (aName == "calcMode") {
    FCalcMode = DefaultCalcMode();
  } else if (aName == "from") {
    FValueFrom.clear();
  } else if (aName == "to") {
    FValueTo.clear();
    FHasTo = false;
  } else if (aName == "by") {
    FValueBy.clear();
    FHasBy = false;
  } else if (aName == "values") {
    FHasLastValues = false;
    // Reset rather than emptied: an empty list that is present would still select
    // amValuesAnimation and hide to and by.
    FValueList.reset();
  } else if (aName == "keyPoints") {
    FKeyPointList.clear();
  } else if (aName == "keyTimes") {
    FKeyTimeList.clear();
  } else if (aName == "keySplines") {
    FKeySplineList.clear();
  } else if (aName == "accumulate") {
    FAccumulate = acNone;
  } else if (aName == "additive") {
    FAdditive = adReplace;
  } else if (aName == "href") {
    SetTargetElement(nullptr);
    FRefusalLogged = false;
  }
}

void TSVGAnimation::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  const std::string name = aAttr->GetLocalName();
  // A list that read badly before may read now: start from a clean flag
  // when a key list changes.
  if (name == "keyPoints" || name == "keyTimes" || name == "keySplines") FKeyListBad = false;
  ReadAnimationAttribute(name, aAttr->GetAsString());
  if (name == "keyPoints" || name == "keyTimes" || name == "keySplines") {
    // The other two lists keep their own verdicts.
    std::vector<double> scratch;
    // Only the verdict on the other lists is wanted, so they are read into scratch. If keyTimes is
    // bad and keyPoints changes, the flag was lowered above and has to be raised again for
    // keyTimes.
    std::vector<TSVGSpline> splines;
    for (const char* other : {"keyPoints", "keyTimes"}) {
      if (name != other && TXMLNode::HasAttribute(other) && !ReadKeyList(TXMLNode::GetAttribute(other), scratch))
        FKeyListBad = true;
    }
    if (name != "keySplines" && TXMLNode::HasAttribute("keySplines")) {
      if (!ReadKeySplines(TXMLNode::GetAttribute("keySplines"), splines)) FKeyListBad = true;
    }
  }
  InvalidateAnimation();
}

void TSVGAnimation::AttributeRemoved(ISVGAttribute* aAttr) {
  const std::string name = aAttr->GetLocalName();
  ResetAnimationAttribute(name);
  if (name == "keyPoints" || name == "keyTimes" || name == "keySplines") FKeyListBad = false;
  InvalidateAnimation();
  TSVGElement::AttributeRemoved(aAttr);
}

// ---------------------------------------------------------------------------
// Target and events

void TSVGAnimation::SetTargetElement(ISVGElement* aValue) {
  if (aValue == FWTargetElement) return;
  // The old target's listeners were removed when it let the animation go,
  // or go with it when it is destroyed: forget them without a call.
  std::erase_if(FListeners, [](const TListener& aListener) { return aListener.ElementID.empty(); });
  // Runs while FWTargetElement is still the old target; its counterpart below runs with the new
  // one.
  DoTargetElementBeforeChange();
  FWTargetElement = aValue;
  InvalidateAnimation();
  DoTargetElementAfterChange();
}

bool TSVGAnimation::TargetElementTryFind(RefPtr<ISVGElement>& aElement) {
  aElement = nullptr;
  GetAttributeList();
  ISVGXMLDocument* doc = SVGDocument();
  if (!doc) return false;
  // Names the animation in the log messages below. They share one flag, so just the first refusal
  // is logged until href or attributeName changes.
  const std::string tag = GetNodeName() + (GetID().empty() ? "" : " \"" + GetID() + "\"");
  // With an href the parent is no fallback: an id that is not found leaves the animation without a
  // target.
  if (RefPtr<ISVGAttribute> href = TypedAttribute("href", adtIri)) {
    const std::string fragment = href->GetAsIri().GetFragment();
    if (!doc->ElementTryFind(fragment, aElement) || !aElement) {
      aElement = nullptr;
      LogOnce(FRefusalLogged, tag + ": target \"" + fragment + "\" not found, animation ignored");
      return false;
    }
  } else {
    aElement = RefPtr<ISVGElement>(ElementAs<ISVGElement>(GetParentNode()));
    if (!aElement) {
      LogOnce(FRefusalLogged, tag + ": no target element, animation ignored");
      return false;
    }
  }
  // An href may name the animation's own id.
  if (aElement.get() == static_cast<ISVGElement*>(this)) {
    aElement = nullptr;
    LogOnce(FRefusalLogged, tag + ": an animation cannot target itself, animation ignored");
    return false;
  }
  if (!TargetAttributeAnimatable(aElement.get())) {
    if (GetAttributeName().empty()) {
      aElement = nullptr;
      LogOnce(FRefusalLogged, tag + ": no attribute name, animation ignored");
      return false;
    }
    // An attribute the target cannot animate changes nothing, but the
    // animation still runs its timing: others may begin or end with it.
    LogOnce(FRefusalLogged, tag + ": attribute \"" + GetAttributeName() + "\" cannot be animated, only its timing runs");
  }
  return true;
}

std::vector<TSMILTiming> TSVGAnimation::TimingList(const std::string& aName) {
  return TypedAttributeOr(aName, adtTimingList, &ISVGAttribute::GetAsTimingList, {});
}

// The object's address makes the tag differ between animations alive at the same time, and it is
// the same text at each call, so removal finds exactly the listeners that connecting added.
std::string TSVGAnimation::ListenerTag() const {
  char text[40];
  std::snprintf(text, sizeof text, "smil:%p", static_cast<const void*>(this));
  return text;
}

void TSVGAnimation::EventListeners(bool aConnect) {
  ISVGXMLDocument* doc = SVGDocument();
  if (!aConnect) {
    const std::string tag = ListenerTag();
    // Removal matches listeners with a handler by their value.
    const TProcSVGEvent any = [](ISVGEvent*, const std::string&) {};
    // Elements are looked up again rather than held: an element that holds
    // this animation (its parent, say) must not be kept alive by it.
    for (const TListener& listener : FListeners) {
      // Starts as the target, which is right for an empty id; the lookup replaces it when the
      // timing names another element.
      RefPtr<ISVGElement> element(FWTargetElement);
      if (!listener.ElementID.empty() && (!doc || !doc->ElementTryFind(listener.ElementID, element))) continue;
      if (element) element->EventListenerRemove(listener.Type, any, tag);
    }
    // Cleared even if some element could not be found again, so the next connect starts with an
    // empty record.
    FListeners.clear();
    return;
  }
  if (!FWTargetElement || !doc || !FTimedElement) return;
  RefPtr<ISMILTimedElement> timed = FTimedElement;
  // The handler holds the timed element and not this animation, so an element that keeps the
  // listener does not keep the animation alive.
  const TProcSVGEvent handler = [timed](ISVGEvent* aEvent, const std::string& aValue) {
    timed->DoEvent(aEvent, aValue);
  };
  const std::string tag = ListenerTag();
  for (const char* name : {"begin", "end"}) {
    for (const TSMILTiming& timing : TimingList(name)) {
      // Other kinds of timing need no listener; they reach the timed element through
      // UpdateBeginTimes and UpdateEndTimes.
      if (timing.Kind != tkEvent) continue;
      RefPtr<ISVGElement> element(FWTargetElement);
      if (!timing.ElementID.empty() && (!doc->ElementTryFind(timing.ElementID, element) || !element)) continue;
      element->EventListenerAdd(timing.EventType, handler, tag);
      // Recorded by id and type, which is what the removal above needs to look the element up
      // again.
      FListeners.push_back({timing.ElementID, timing.EventType});
    }
  }
}

void TSVGAnimation::EventHandlersConnect() {
  // Old listeners go first; otherwise a second connect would register each handler again and one
  // event would reach DoEvent twice.
  EventListeners(false);
  EventListeners(true);
}

void TSVGAnimation::EventHandlersDisConnect() { EventListeners(false); }

// ---------------------------------------------------------------------------
// Timing

void TSVGAnimation::SetTimedElement(ISMILTimedElement* aValue) {
  FTimedElement = RefPtr<ISMILTimedElement>(aValue);
  if (!FTimedElement) return;
  // The getters supply cleaned values: a negative dur, for instance, arrives as indefinite and not
  // as a negative time.
  FTimedElement->SetID(GetID());
  FTimedElement->SetDur(GetDur());
  FTimedElement->SetFill(GetFill());
  FTimedElement->SetMax(GetMax());
  FTimedElement->SetMin(GetMin());
  FTimedElement->SetRepeatCount(GetRepeatCount());
  FTimedElement->SetRepeatDur(GetRepeatDur());
  FTimedElement->SetRestart(GetRestart());
  UpdateBeginTimes(FTimedElement.get());
  UpdateEndTimes(FTimedElement.get());
}

int32_t TSVGAnimation::Comparison(ISMILAnimation* aOther, const TSMILTime& aTime) {
  if (!aOther || !FTimedElement) return 0;
  RefPtr<ISMILTimedElement> other = aOther->GetTimedElement();
  if (!other) return 0;
  const TSMILTime b1 = FTimedElement->ComparisonBeginTime(aTime);
  const TSMILTime b2 = other->ComparisonBeginTime(aTime);
  // Both tests put the other animation first and this one second, so turning round one of them
  // would break the ordering. With indexes 2 here and 5 there the answer is 3. Equal begin times
  // alone let document order decide.
  if (b1 == b2) return aOther->GetDocumentOrderIndex() - GetDocumentOrderIndex();
  return TSMILTime::Compare(b2, b1);
}

bool TSVGAnimation::IsContributing(const TSMILTime& aTime) {
  return FTimedElement && FTimedElement->IsContributing(aTime);
}

void TSVGAnimation::UpdateProgressState(const TSMILTime& aTime) {
  if (FTimedElement) FTimedElement->UpdateProgressState(aTime);
}

void TSVGAnimation::UpdateBeginTimes(ISMILTimedElement* aTimedElement) {
  if (aTimedElement) aTimedElement->InstanceListInit(TimingList("begin"), true);
}

void TSVGAnimation::UpdateEndTimes(ISMILTimedElement* aTimedElement) {
  // Without an end attribute the call is left out altogether, while an absent begin still passes
  // an empty list.
  if (aTimedElement && TXMLNode::HasAttribute("end")) aTimedElement->InstanceListInit(TimingList("end"), false);
}

// ---------------------------------------------------------------------------
// Modes and validation

TSVGAnimationMode TSVGAnimation::GetAnimationMode() {
  // The order of the tests is the precedence: values wins over to, and to over by. With from, to
  // and by all given, by is ignored.
  if (FValueList) return amValuesAnimation;
  if (FHasTo) return FValueFrom.empty() ? amToAnimation : amFromToAnimation;
  if (FHasBy) return FValueFrom.empty() ? amByAnimation : amFromByAnimation;
  return amNoAnimation;
}

bool TSVGAnimation::GetIsAdditive() { return FAdditive == adSum; }

// True only for a replacing animation whose mode is not to, by or none. Those three answer false
// even when additive is replace, and so does an accumulating one.
bool TSVGAnimation::OverwritesAnimationValue() {
  if (GetIsAdditive() || FAccumulate == acSum) return false;
  const TSVGAnimationMode mode = GetAnimationMode();
  return mode != amToAnimation && mode != amByAnimation && mode != amNoAnimation;
}

bool TSVGAnimation::IsValid(ISVGRoot* aRoot) {
  GetAttributeList();
  // The verdict is kept until it is unknown again. The check does more than judge, as it also
  // prepares the values, so it must run before values are calculated.
  if (FAnimationValid == avUnknown) FAnimationValid = CheckAnimationParameters(aRoot) ? avValid : avInvalid;
  return FAnimationValid == avValid;
}

bool TSVGAnimation::CheckAnimationParameters(ISVGRoot* aRoot) {
  // GetKeyTimesInUse prefers this list whenever it has entries, so one left from an earlier paced
  // check would hide the keyTimes attribute.
  FKeyTimePacedList.clear();
  FHasLastValues = false;
  if (FKeyListBad) return false;
  const TSVGAnimationMode mode = GetAnimationMode();
  if (mode == amNoAnimation) return false;
  const size_t kt = FKeyTimeList.size(), kp = FKeyPointList.size(), ks = FKeySplineList.size();
  const size_t nv = FValueList ? FValueList->size() : 0;
  // A key point is reached at its own key time, so the lists must be equally long.
  if (kp && kt != kp) return false;
  if (FCalcMode == cmSpline) {
    // Each spline shapes the stretch between two neighbouring stops, so there is one fewer than
    // stops: three values need two splines.
    if (ks < 1) return false;
    if (kp && kp != ks + 1) return false;
    if (mode == amValuesAnimation && nv != ks + 1) return false;
    if (kt && kt != ks + 1) return false;
  }
  const bool fromToBy = mode == amFromToAnimation || mode == amFromByAnimation || mode == amToAnimation ||
                        mode == amByAnimation;
  // A single key point leaves no stretch to move along, so at least two are required.
  if (fromToBy && kp && (kt <= 1 || kt != kp)) return false;
  switch (mode) {
    case amFromToAnimation: return CalcFromAndToValues(aRoot, FValueFrom, FValueTo);
    case amFromByAnimation: return CalcFromAndByValues(aRoot, FValueFrom, FValueBy);
    case amToAnimation: return CalcFromAndToValues(aRoot, "", FValueTo);
    case amByAnimation: return CalcFromAndByValues(aRoot, "", FValueBy);
    case amValuesAnimation: return CalcValuesAnimation(aRoot);
    // A paced motion ignores its key points, as ApplyAnimation does, so a list of just one is
    // accepted there.
    case amPathAnimation: return FCalcMode == cmPaced || !kp || (kt > 1 && kt == kp);
    default: return false;
  }
}

bool TSVGAnimation::CalcValuesAnimation(ISVGRoot* aRoot) {
  // FValueList is dereferenced without a test: callers must be in amValuesAnimation, the mode that
  // GetAnimationMode gives only when the list is present.
  const std::vector<std::string>& values = *FValueList;
  const size_t nv = values.size(), kt = FKeyTimeList.size(), kp = FKeyPointList.size(),
               ks = FKeySplineList.size();
  if (nv == 0) return false;
  // Key times belong to the values one by one, unless key points take over the mapping or paced
  // mode calculates its own times.
  if (!kp && kt && FCalcMode != cmPaced && kt != nv) return false;
  // The last stretch must end with the duration. In discrete mode the last value simply holds from
  // its time on, so its time may be earlier.
  if (FCalcMode != cmDiscrete && kt && FKeyTimeList.back() != 1.0) return false;
  if (FCalcMode == cmSpline && (ks < 1 || nv != ks + 1 || (kp && kp != ks + 1))) return false;
  if (kp && (!kt || kt <= 1 || kt != kp)) return false;
  // Prepares the amount that a repeat accumulates, and refuses the animation if the last value
  // does not read.
  if (!CalcToAtEndOfDurationValue(aRoot, values.back())) return false;
  if (FCalcMode == cmPaced) CalcKeyTimesForCalcModePaced(aRoot);
  return true;
}

void TSVGAnimation::CalcKeyTimesForCalcModePaced(ISVGRoot* aRoot) {
  FKeyTimePacedList.clear();
  const std::vector<std::string>& values = *FValueList;
  // One value has no distances, and the even spacing below would divide by n - 1 = 0. The list
  // stays empty, so the keyTimes attribute remains in use.
  if (values.size() < 2) return;
  std::vector<double> distances;
  distances.reserve(values.size() - 1);
  double total = 0;
  bool measurable = true;
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    const double d = CalcDistance(aRoot, values[i], values[i + 1]);
    // The negated test catches NaN as well as the -1 of a CalcDistance that could not measure.
    if (!(d >= 0) || !std::isfinite(d)) {
      measurable = false;
      break;
    }
    distances.push_back(d);
    total += d;
  }
  // Values without a distance, or all equal, share the duration evenly
  // instead of dividing by a zero total.
  const size_t n = values.size();
  FKeyTimePacedList.resize(n);
  if (!measurable || !(total > 0) || !std::isfinite(total)) {
    // Three values get the times 0, 0.5 and 1.
    for (size_t i = 0; i < n; ++i) FKeyTimePacedList[i] = static_cast<double>(i) / static_cast<double>(n - 1);
  } else {
    double sum = 0;
    FKeyTimePacedList[0] = 0;
    for (size_t i = 1; i < n; ++i) {
      sum += distances[i - 1];
      // Time is shared out by distance, which keeps the speed constant: distances 10 and 30 give
      // the times 0, 0.25 and 1.
      FKeyTimePacedList[i] = sum / total;
    }
  }
  FKeyTimePacedList.back() = 1.0;
}

const std::vector<double>& TSVGAnimation::GetKeyTimesInUse() const {
  return FKeyTimePacedList.empty() ? FKeyTimeList : FKeyTimePacedList;
}

size_t TSVGAnimation::CalcKeyTimesIndex(double aX) const {
  const std::vector<double>& keyTimes = GetKeyTimesInUse();
  // Outside discrete mode the last key time only ends the last segment, so it is left out and,
  // with two or more times, index + 1 is still a valid position. For 0, 0.5 and 1 an aX of 1 gives
  // index 1; in discrete mode it gives 2.
  const size_t n = keyTimes.size() - (FCalcMode == cmDiscrete || keyTimes.empty() ? 0 : 1);
  size_t index = 0;
  for (size_t i = 1; i < n; ++i) {
    // The last time not above aX wins, so of two equal key times the later one is taken.
    if (keyTimes[i] <= aX) index = i;
  }
  return index;
}

double TSVGAnimation::SplineAt(size_t aIndex, double aX) const {
  // Where no spline belongs to the index the progress stays linear.
  if (aIndex >= FKeySplineList.size()) return aX;
  return FKeySplineList[aIndex].Solve(Clamp01(aX));
}

double TSVGAnimation::CalcPercentFromKeyPoints(double aX) const {
  if (FKeyPointList.empty()) return aX;
  if (aX >= 1) return FKeyPointList.back();
  const std::vector<double>& keyTimes = GetKeyTimesInUse();
  size_t i = CalcKeyTimesIndex(aX);
  // Keeps the index inside the key points even if the key times in use are longer.
  if (i >= FKeyPointList.size()) i = FKeyPointList.size() - 1;
  if (FCalcMode == cmDiscrete || i + 1 >= FKeyPointList.size() || i + 1 >= keyTimes.size())
    return FKeyPointList[i];
  double f = SegmentFraction(aX, keyTimes[i], keyTimes[i + 1]);
  if (FCalcMode == cmSpline) f = SplineAt(i, f);
  // Key points 0, 1 and 0.5 at times 0, 0.5 and 1: a linear aX of 0.75 lies halfway through the
  // second stretch and gives 1 - 0.5 * 0.5 = 0.75. Points may thus run backwards.
  return FKeyPointList[i] + (FKeyPointList[i + 1] - FKeyPointList[i]) * f;
}

double TSVGAnimation::FromToFraction(double aX) const {
  const std::vector<double>& keyTimes = GetKeyTimesInUse();
  // With key times 0 and 0.3 an aX of 0.3 still gives 0, and 0.31 gives 1. Without exactly two key
  // times aX passes through, and CalcAnimatedValue makes its own choice from it.
  if (FCalcMode == cmDiscrete && keyTimes.size() == 2) return aX > keyTimes[1] ? 1 : 0;
  return aX;
}

void TSVGAnimation::CurrentValuesForValuesAnimation(double aX, std::string& aFrom, std::string& aTo,
                                                    double& aFraction) {
  const std::vector<std::string>& values = *FValueList;
  const size_t nv = values.size();
  // Also keeps a single value away from the code below, where nv - 2 would wrap round as an
  // unsigned number.
  if (aX >= 1 || nv == 1) {
    aFrom = aTo = values.back();
    aFraction = 1;
    return;
  }
  aX = Clamp01(aX);
  // Values that cannot be added cannot be interpolated either, so they jump from one to the next
  // whatever calcMode says.
  const TSVGCalcMode mode = ValueSupportsAddition() ? FCalcMode : cmDiscrete;
  const std::vector<double>& keyTimes = GetKeyTimesInUse();
  const double segments = static_cast<double>(nv - 1);
  if (!FKeyPointList.empty() && mode != cmPaced) {
    const double p = Clamp01(CalcPercentFromKeyPoints(aX));
    // With three values a key point of 0.75 lies at 0.75 * 2 = 1.5: the second pair, halfway. A
    // key point of 1 has no pair of its own and takes the last one, with fraction 1.
    size_t i = p >= 1 ? nv - 2 : static_cast<size_t>(p * segments);
    if (i > nv - 2) i = nv - 2;
    aFrom = values[i];
    aTo = values[i + 1];
    // The key point is a position along all the values: the fraction is
    // its place inside the pair it falls in.
    aFraction = mode == cmDiscrete ? 0 : Clamp01(p * segments - static_cast<double>(i));
    if (mode == cmDiscrete) aTo = aFrom;
    return;
  }
  if (mode != cmDiscrete) {
    size_t i;
    double start, end;
    if (keyTimes.size() < 2) {
      i = std::min(EvenPartIndex(aX, nv - 1), nv - 2);
      // The same quotient that EvenPartIndex compares with, so aX does not fall just before the
      // start of its own segment.
      start = static_cast<double>(i) / segments;
      end = static_cast<double>(i + 1) / segments;
    } else {
      // Values and key times may differ in number, and the shorter list sets the limit. Both have
      // at least two entries here, so the subtraction cannot wrap.
      i = std::min(CalcKeyTimesIndex(aX), std::min(nv, keyTimes.size()) - 2);
      start = keyTimes[i];
      end = keyTimes[i + 1];
    }
    aFrom = values[i];
    aTo = values[i + 1];
    aFraction = SegmentFraction(aX, start, end);
    // The spline bends the progress inside its own segment, so it is applied after the segment's
    // fraction is known.
    if (mode == cmSpline) aFraction = SplineAt(i, aFraction);
    return;
  }
  // Jumping values share the time in nv parts, not nv - 1, so that the last one is shown too: of
  // four values, 0.6 shows the third.
  size_t i = keyTimes.empty() ? EvenPartIndex(aX, nv) : CalcKeyTimesIndex(aX);
  if (i >= nv) i = nv - 1;
  aFrom = aTo = values[i];
  aFraction = 0;
}

void TSVGAnimation::ApplyAnimation(ISVGRoot* aRoot, ISMILAnimation* aResultAnimation) {
  // IsValid has to come first: it prepares the from and to values and the paced key times that the
  // rest of this method uses.
  if (!FTimedElement || !IsValid(aRoot)) return;
  const TSMILProgressState state = FTimedElement->GetProgressState();
  const double x = Clamp01(state.Progress);
  const int32_t iteration = std::max<int32_t>(0, state.RepeatCount);
  const TSVGAnimationMode mode = GetAnimationMode();
  double fraction = x;
  if (mode == amValuesAnimation) {
    std::string from, to;
    CurrentValuesForValuesAnimation(x, from, to, fraction);
    // A pair is parsed again only when it changes; in between, the derived class still holds the
    // last one. This is why the check clears FHasLastValues: it calls the derived class's Calc
    // methods itself.
    if (!FHasLastValues || from != FLastValuesFrom || to != FLastValuesTo) {
      if (!CalcFromAndToValues(aRoot, from, to)) {
        // The check parses just the last value, so a bad one in the middle shows up here. The
        // whole animation then stays off until its next check.
        FAnimationValid = avInvalid;
        return;
      }
      FLastValuesFrom = from;
      FLastValuesTo = to;
      FHasLastValues = true;
    }
  } else if (!FKeyPointList.empty() && FCalcMode != cmPaced) {
    // Key points turn the time into a position between the two values or along the path. Paced
    // mode passes them over.
    fraction = CalcPercentFromKeyPoints(x);
  } else if (FCalcMode == cmSpline && FKeyPointList.empty()) {
    fraction = SplineAt(CalcKeyTimesIndex(x), x);
  } else if (mode == amFromToAnimation || mode == amToAnimation) {
    fraction = FromToFraction(x);
  }
  // A fraction outside 0 to 1 can arrive here, since key points are not limited on this way.
  CalcAnimatedValue(aRoot, iteration, aResultAnimation, fraction);
}

}  // namespace vekt
