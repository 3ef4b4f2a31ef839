#include "Common/Css/CssAnimations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Common/Animation/KeyframesInstance.h"
#include "Common/Animation/TimeContainer.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/IntfSmil.h"
#include "Common/Css/CssText.h"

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
  aOutput = aParser.ReadInteger(count) ? count : 0;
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
  };
  std::vector<TKeyframe> keyframes;
  for (const auto& step : aKeyframes.GetRuleList()) {
    for (double offset : step->GetTimeSelectorList()) {
      if (!(offset >= 0 && offset <= 1)) continue;
      auto at = std::lower_bound(keyframes.begin(), keyframes.end(), offset,
                                 [](const TKeyframe& aKeyframe, double aOffset) { return aKeyframe.Offset < aOffset; });
      if (at == keyframes.end() || at->Offset != offset) at = keyframes.insert(at, TKeyframe{offset, {}, {}});
      for (const TCSSProperty& property : step->GetPropertyList()) {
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
        auto given = std::find_if(at->Values.begin(), at->Values.end(),
                                  [&](const auto& aEntry) { return aEntry.first == property.Name; });
        if (given != at->Values.end())
          given->second = property.Value;
        else
          at->Values.emplace_back(property.Name, property.Value);
      }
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
  for (const TKeyframe& keyframe : keyframes) {
    const TCSSAnimationTimingFunction timing = keyframe.Timing.value_or(aTimingFunction);
    for (const auto& [name, value] : keyframe.Values) {
      auto previous = std::find_if(last.begin(), last.end(),
                                   [&name = name](const auto& aEntry) { return aEntry.first == name; });
      if (previous == last.end()) {
        if (keyframe.Offset != 0) segments.push_back({name, 0, keyframe.Offset, "", value, aTimingFunction});
        last.emplace_back(name, TLast{value, keyframe.Offset, timing});
        continue;
      }
      TLast& from = previous->second;
      segments.push_back({name, from.Offset, keyframe.Offset, from.Value, value, from.Timing});
      from = TLast{value, keyframe.Offset, timing};
    }
  }
  for (const auto& [name, from] : last) {
    if (from.Offset != 1) segments.push_back({name, from.Offset, 1, from.Value, "", from.Timing});
  }
  return segments;
}

RefPtr<TCSSEvaluatedStyleSheet> TCSSEvaluatedStyleSheet::Create(
    platform::xml::IXMLDocument* aOwnerDocument) {
  return MakeRef<TCSSEvaluatedStyleSheet>(aOwnerDocument);
}

TCSSEvaluatedStyleSheet::~TCSSEvaluatedStyleSheet() { InstancesRelease(); }

void TCSSEvaluatedStyleSheet::InstancesRelease() {
  TimeContainerDetach();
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
  for (TCSSAnimationDecl& decl : ReadCSSAnimations(FProperties)) {
    if (AsciiLower(decl.Name) == "none") continue;
    auto rule = rules.find(decl.Name);
    if (rule == rules.end()) continue;
    std::erase_if(FAnimations, [&](const TCSSAnimationSetup& aSetup) {
      return aSetup.Decl.Name == decl.Name;
    });
    std::vector<TCSSKeyframeSegment> segments =
        BuildKeyframeSegments(*rule->second, decl.TimingFunction);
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
  const TSMILTime time = aTimeContainer->GetCurrentTime();
  for (const auto& [name, instance] : FKeyframesInstanceList) {
    if (auto* animation = dynamic_cast<ISMILAnimation*>(instance.get()))
      animation->UpdateProgressState(time);
  }
  return true;
}

}  // namespace vekt
