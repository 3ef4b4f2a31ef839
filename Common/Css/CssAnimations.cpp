#include "Common/Css/CssAnimations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Common/Animation/KeyframesInstance.h"
#include "Common/Animation/TimeContainer.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/IntfSmil.h"
#include "Common/Css/CssText.h"
#include "Common/Css/KeyframesRules.h"
#include "Common/Css/StyleSheet.h"

namespace vekt {

using namespace css;

namespace {

// Whole milliseconds, rounded and kept within the 32-bit range.
int32_t ToMilliseconds(double aValue) {
  if (!std::isfinite(aValue)) return 0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::llround(std::clamp(aValue, -kMax, kMax)));
}

// Reads the items of one comma-separated animation-* list in turn; once the
// list has run out it keeps giving the item it gave last.
template <class T>
class TListReader {
 public:
  TListReader(const TCSSEvaluatedPropertyDict& aProperties, const char* aName,
              const char* aDefault, T aInitial)
      : FParser(ValueOf(aProperties, aName, aDefault)), FLast(aInitial) {
    FParser.SkipWhiteSpace();
  }

  template <class ReadItem>
  T Next(ReadItem&& aReadItem) {
    if (AtEnd(FParser)) return FLast;
    const int32_t start = FParser.GetPos();
    T value = FLast;
    bool read = false;
    try {
      read = aReadItem(FParser, value);
    } catch (const Exception&) {
      read = false;
    }
    if (read) FLast = value;
    // An item that did not read is passed over up to its comma, so the
    // lists stay aligned.
    if (!read || FParser.GetPos() == start) {
      FParser.SetPos(start);
      SkipItem();
    }
    FParser.SkipWhiteSpaceAndComma();
    return FLast;
  }

 private:
  static std::string ValueOf(const TCSSEvaluatedPropertyDict& aProperties, const char* aName,
                             const char* aDefault) {
    auto found = aProperties.find(aName);
    return found == aProperties.end() ? std::string(aDefault) : found->second.Value.Text();
  }

  void SkipItem() {
    const std::string_view text = FParser.View();
    size_t pos = static_cast<size_t>(FParser.GetPos());
    int depth = 0;
    for (; pos < text.size(); ++pos) {
      if (text[pos] == '(') ++depth;
      if (text[pos] == ')' && depth > 0) --depth;
      if (text[pos] == ',' && depth == 0) break;
    }
    FParser.SetPos(static_cast<int32_t>(pos));
  }

  TSVGCssParser FParser;
  T FLast;
};

// A number with the unit s or ms; any other unit, or none, gives 0.
bool ReadTime(TSVGCssParser& aParser, int32_t& aOutput) {
  const double number = aParser.ReadFloat(0);
  const std::string_view text = aParser.View();
  const size_t start = static_cast<size_t>(aParser.GetPos());
  size_t end = text.find_first_of(" \t\r\n,", start);
  if (end == std::string_view::npos) end = text.size();
  const std::string unit = AsciiLower(text.substr(start, end - start));
  aParser.SetPos(static_cast<int32_t>(end));
  aOutput = unit == "s" ? ToMilliseconds(number * 1000) : unit == "ms" ? ToMilliseconds(number) : 0;
  return true;
}

bool ReadIterationCount(TSVGCssParser& aParser, int32_t& aOutput) {
  if (aParser.ReadValue("infinite")) {
    aOutput = -1;
    return true;
  }
  int32_t count = 0;
  if (!aParser.ReadInteger(count)) count = 0;
  // A negative count is no count: the default of one run, not the -1 that
  // stands for "infinite".
  aOutput = count < 0 ? 1 : count;
  return true;
}

// The animation names: words between white space and commas, the first
// kMaxCSSAnimations of them.
std::vector<std::string> SplitNames(std::string_view aText) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < aText.size() && names.size() < kMaxCSSAnimations) {
    while (i < aText.size() && TSVGStringParser::IsWhiteSpaceOrComma(aText[i])) ++i;
    const size_t start = i;
    while (i < aText.size() && !TSVGStringParser::IsWhiteSpaceOrComma(aText[i])) ++i;
    if (i > start) names.emplace_back(aText.substr(start, i - start));
  }
  return names;
}

// The most segments one animation of aKeyframes can make (see
// TCSSKeyFrames::GetSegmentBound), counted once when the rule was read.
size_t SegmentBound(ICSSKeyFrames& aKeyframes) {
  if (auto* own = dynamic_cast<TCSSKeyFrames*>(&aKeyframes)) return own->GetSegmentBound();
  size_t bound = 0;
  for (const auto& step : aKeyframes.GetRuleList()) {
    bound += (step->GetTimeSelectorList().size() + 1) * step->GetPropertyList().size();
  }
  return bound;
}

}  // namespace

std::vector<TCSSAnimationDecl> ReadCSSAnimations(const TCSSEvaluatedPropertyDict& aProperties) {
  std::vector<TCSSAnimationDecl> result;
  auto names = aProperties.find("animation-name");
  if (names == aProperties.end()) return result;

  TListReader<int32_t> durations(aProperties, "animation-duration", "0s", 0);
  TListReader<int32_t> delays(aProperties, "animation-delay", "0s", 0);
  TListReader<TCSSAnimationDirection> directions(aProperties, "animation-direction", "normal",
                                                 adNormal);
  TListReader<int32_t> counts(aProperties, "animation-iteration-count", "1", 1);
  TListReader<TCSSAnimationFillMode> fillModes(aProperties, "animation-fill-mode", "none",
                                               afmNone);
  TListReader<TCSSAnimationTimingFunction> timings(aProperties, "animation-timing-function",
                                                   "ease", TCSSAnimationTimingFunction{});
  TListReader<TCSSAnimationPlayState> playStates(aProperties, "animation-play-state", "running",
                                                 apsRunning);

  for (std::string& name : SplitNames(names->second.Value.Text())) {
    TCSSAnimationDecl decl;
    decl.Name = std::move(name);
    decl.Duration = durations.Next(ReadTime);
    decl.Delay = delays.Next(ReadTime);
    decl.Direction = directions.Next(
        [](TSVGCssParser& p, TCSSAnimationDirection& v) { return p.ReadAnimationDirection(v); });
    decl.IterationCount = counts.Next(ReadIterationCount);
    decl.FillMode = fillModes.Next(
        [](TSVGCssParser& p, TCSSAnimationFillMode& v) { return p.ReadAnimationFillMode(v); });
    decl.TimingFunction = timings.Next([](TSVGCssParser& p, TCSSAnimationTimingFunction& v) {
      return p.ReadAnimationTimingFunction(v);
    });
    decl.PlayState = playStates.Next(
        [](TSVGCssParser& p, TCSSAnimationPlayState& v) { return p.ReadAnimationPlayState(v); });
    result.push_back(std::move(decl));
  }
  return result;
}

std::vector<TCSSKeyframeSegment> BuildKeyframeSegments(
    ICSSKeyFrames& aKeyframes, const TCSSAnimationTimingFunction& aTimingFunction) {
  // The keyframes by offset, whatever order the steps are written in; a
  // step written later at the same offset adds to the earlier one and
  // overrides what both give.
  struct TKeyframe {
    double Offset = 0;
    std::optional<TCSSAnimationTimingFunction> Timing;
    std::vector<std::pair<std::string, std::string>> Values;
    // Where each property name sits in Values: a step of many properties
    // is merged in linear time.
    std::unordered_map<std::string, size_t> Index;
  };
  // Steps are ordered by offset first (stable, so that steps at one offset
  // keep their written order): inserting each into a sorted list would
  // cost time that grows with the square of a long rule written backwards.
  struct TPlacedStep {
    double Offset;
    ICSSKeyframesRule* Step;
  };
  std::vector<TPlacedStep> placed;
  for (const auto& step : aKeyframes.GetRuleList()) {
    for (double offset : step->GetTimeSelectorList()) {
      if (offset >= 0 && offset <= 1) placed.push_back({offset, step.get()});
    }
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const TPlacedStep& aLeft, const TPlacedStep& aRight) { return aLeft.Offset < aRight.Offset; });
  std::vector<TKeyframe> keyframes;
  for (const TPlacedStep& placedStep : placed) {
    if (keyframes.empty() || keyframes.back().Offset != placedStep.Offset)
      keyframes.push_back(TKeyframe{placedStep.Offset, {}, {}, {}});
    TKeyframe* at = &keyframes.back();
    for (const TCSSProperty& property : placedStep.Step->GetPropertyList()) {
      if (AsciiLower(property.Name) == "animation-timing-function") {
        TSVGCssParser parser(property.Value.Text());
        TCSSAnimationTimingFunction timing;
        try {
          if (parser.ReadAnimationTimingFunction(timing)) at->Timing = timing;
        } catch (const Exception&) {
          // A timing function that does not read leaves the keyframe's.
        }
        continue;
      }
      const auto [given, added] = at->Index.try_emplace(property.Name, at->Values.size());
      if (added)
        at->Values.emplace_back(property.Name, property.Value);
      else
        at->Values[given->second].second = property.Value;
    }
  }

  // Each property runs from a keyframe that gives it to the next one that
  // does, eased by the timing function of the keyframe it starts at.
  struct TLast {
    std::string Value;
    double Offset = 0;
    TCSSAnimationTimingFunction Timing;
  };
  std::vector<TCSSKeyframeSegment> segments;
  std::vector<std::pair<std::string, TLast>> last;
  std::unordered_map<std::string, size_t> lastIndex;
  // A property that a keyframe at offset 0 leaves out still starts there,
  // eased by that keyframe's timing function when it gives one.
  const TCSSAnimationTimingFunction firstTiming =
      !keyframes.empty() && keyframes.front().Offset == 0 ? keyframes.front().Timing.value_or(aTimingFunction)
                                                          : aTimingFunction;
  for (const TKeyframe& keyframe : keyframes) {
    const TCSSAnimationTimingFunction timing = keyframe.Timing.value_or(aTimingFunction);
    for (const auto& [name, value] : keyframe.Values) {
      const auto [previous, added] = lastIndex.try_emplace(name, last.size());
      if (added) {
        if (keyframe.Offset != 0) segments.push_back({name, 0, keyframe.Offset, "", value, firstTiming});
        last.emplace_back(name, TLast{value, keyframe.Offset, timing});
        continue;
      }
      TLast& from = last[previous->second].second;
      segments.push_back({name, from.Offset, keyframe.Offset, from.Value, value, from.Timing});
      from = TLast{value, keyframe.Offset, timing};
    }
  }
  for (const auto& [name, from] : last) {
    if (from.Offset != 1) segments.push_back({name, from.Offset, 1, from.Value, "", from.Timing});
  }
  return segments;
}

bool TCSSKeyframeBudget::Take(size_t aCount) {
  const std::lock_guard lock(FLock);
  if (aCount > kMaxCSSKeyframeSegments - FUsed) return false;
  FUsed += aCount;
  return true;
}

void TCSSKeyframeBudget::Give(size_t aCount) {
  const std::lock_guard lock(FLock);
  FUsed -= std::min(aCount, FUsed);
}

bool TCSSKeyframeBudget::FirstRefusal() {
  const std::lock_guard lock(FLock);
  return !std::exchange(FRefused, true);
}

RefPtr<TCSSEvaluatedStyleSheet> TCSSEvaluatedStyleSheet::Create(
    platform::xml::IXMLDocument* aOwnerDocument) {
  return MakeRef<TCSSEvaluatedStyleSheet>(aOwnerDocument);
}

TCSSEvaluatedStyleSheet::~TCSSEvaluatedStyleSheet() { InstancesRelease(); }

void TCSSEvaluatedStyleSheet::BudgetRelease() {
  if (FBudget) FBudget->Give(FBudgetTaken);
  FBudget = nullptr;
  FBudgetTaken = 0;
}

void TCSSEvaluatedStyleSheet::InstancesRelease() {
  TimeContainerDetach();
  BudgetRelease();
  for (const auto& [name, instance] : FKeyframesInstanceList) {
    if (instance) instance->SetTimedElement(nullptr);
  }
  FKeyframesInstanceList.clear();
}

void TCSSEvaluatedStyleSheet::CreateKeyframesInstances(ICSSStyleSheet* aStyleSheet) {
  InstancesRelease();
  FAnimations.clear();
  if (aStyleSheet == nullptr) return;
  const auto& rules = aStyleSheet->GetKeyframeList();
  // The animations that run, in order: a name listed again moves to its
  // later place with its later set-up.
  std::vector<std::pair<TCSSAnimationDecl, ICSSKeyFrames*>> chosen;
  for (TCSSAnimationDecl& decl : ReadCSSAnimations(FProperties)) {
    if (AsciiLower(decl.Name) == "none") continue;
    auto rule = rules.find(decl.Name);
    if (rule == rules.end() || !rule->second) continue;
    std::erase_if(chosen, [&](const auto& aChosen) { return aChosen.first.Name == decl.Name; });
    chosen.emplace_back(std::move(decl), rule->second.get());
  }
  if (auto* sheet = dynamic_cast<TCSSStyleSheet*>(aStyleSheet)) FBudget = sheet->GetKeyframeBudget();
  for (auto& [decl, keyframes] : chosen) {
    const size_t bound = FBudget ? SegmentBound(*keyframes) : 0;
    if (FBudget && !FBudget->Take(bound)) {
      auto* doc = dynamic_cast<ISVGXMLDocument*>(FWXMLDocument);
      if (doc && FBudget->FirstRefusal())
        doc->LogMsg("CSS animations hold more than " + std::to_string(kMaxCSSKeyframeSegments) +
                    " keyframe segments: animations that do not fit are not run, the first is " + decl.Name);
      continue;
    }
    std::vector<TCSSKeyframeSegment> segments = BuildKeyframeSegments(*keyframes, decl.TimingFunction);
    if (FBudget) {
      FBudget->Give(bound - std::min(bound, segments.size()));
      FBudgetTaken += std::min(bound, segments.size());
    }
    FAnimations.push_back({std::move(decl), std::move(segments)});
  }
  for (const TCSSAnimationSetup& setup : FAnimations) {
    auto instance = MakeRef<TCSSKeyframesInstance>();
    instance->SetName(setup.Decl.Name);
    instance->SetDelay(setup.Decl.Delay);
    instance->SetDuration(setup.Decl.Duration);
    instance->SetIterationCount(setup.Decl.IterationCount);
    instance->SetDirection(setup.Decl.Direction);
    instance->SetFillMode(setup.Decl.FillMode);
    for (const TCSSKeyframeSegment& segment : setup.Segments) {
      instance->AddAttributeKeyFrame(segment.Name, segment.ValueFrom, segment.TimingFunction,
                                     segment.ValueTo, segment.PointTo, segment.PointFrom);
    }
    instance->SortKeyFrames();
    FKeyframesInstanceList[setup.Decl.Name] = instance;
  }
}

void TCSSEvaluatedStyleSheet::ContinueAnimations(TCSSEvaluatedStyleSheet& aPrevious) {
  for (const auto& [name, instance] : FKeyframesInstanceList) {
    auto previous = aPrevious.FKeyframesInstanceList.find(name);
    if (previous == aPrevious.FKeyframesInstanceList.end()) continue;
    auto* from = dynamic_cast<TCSSKeyframesInstance*>(previous->second.get());
    auto* to = dynamic_cast<TCSSKeyframesInstance*>(instance.get());
    if (from && to) to->SetAppliedAt(from->GetAppliedAt());
  }
}

void TCSSEvaluatedStyleSheet::TimeContainerDetach() {
  if (!FTimeContainer) return;
  RefPtr<ISMILTimeContainer> container = std::move(FTimeContainer);
  container->SetAnimationTarget(nullptr);
  container->SetParent(nullptr);
}

void TCSSEvaluatedStyleSheet::TimeContainerCreate(ISVGRoot* aRoot, ISMILTimeContainer* aParent) {
  TimeContainerDetach();
  auto* doc = dynamic_cast<ISVGXMLDocument*>(FWXMLDocument);
  if (!doc || FKeyframesInstanceList.empty()) return;
  TSMILTime now;
  if (aParent) now = aParent->GetCurrentTime();
  if (!now.IsDefinite() || now.Time < 0) now.Init(0);

  RefPtr<TSMILTimeContainer> container = MakeRef<TSMILTimeContainer>(doc);
  FTimeContainer = container;
  // In the order of animation-name, so that equal event times resolve the
  // same way on every run.
  for (const TCSSAnimationSetup& setup : FAnimations) {
    auto found = FKeyframesInstanceList.find(setup.Decl.Name);
    if (found == FKeyframesInstanceList.end() || !found->second) continue;
    // A rebuilt timeline (parent at 0) restarts every animation with it.
    if (auto* instance = dynamic_cast<TCSSKeyframesInstance*>(found->second.get()))
      instance->SetAppliedAt(std::min(instance->GetAppliedAt(), now.Time));
    RefPtr<TSMILTimedElement> timed = MakeRef<TSMILTimedElement>(doc);
    timed->SetParent(container.get());
    found->second->SetTimedElement(timed.get());
  }
  container->SetParent(aParent);
  container->SetAnimationTarget(this);
  if (now.Time > 0) container->BehaviourFunction(aRoot, TSMILTime{0}, now);
}

bool TCSSEvaluatedStyleSheet::CalcAnimations(ISVGRoot* /*aRoot*/,
                                             ISMILTimeContainer* aTimeContainer) {
  if (!aTimeContainer) return true;
  ++FAnimationStep;
  const TSMILTime time = aTimeContainer->GetCurrentTime();
  for (const auto& [name, instance] : FKeyframesInstanceList) {
    if (auto* animation = dynamic_cast<ISMILAnimation*>(instance.get()))
      animation->UpdateProgressState(time);
  }
  return true;
}

}  // namespace vekt
