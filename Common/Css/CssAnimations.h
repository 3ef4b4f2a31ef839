#pragma once
// CSS animations of one element: the animation-* properties read into one
// set-up per animation name, the keyframes rule of each name turned into
// property segments, and the evaluated style sheet that holds both and runs
// them as keyframes instances under a time container of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/CssRecords.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/IntfAttributes.h"
#include "Common/Core/IntfSmil.h"
#include "Common/Core/Timing.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

// One entry of an element's animation-name list with the matching items of
// the other animation-* lists. Times are whole milliseconds.
struct TCSSAnimationDecl {
  std::string Name;
  int32_t Delay = 0;
  int32_t Duration = 0;
  TCSSAnimationDirection Direction = adNormal;
  int32_t IterationCount = 1;  // -1 for infinite
  TCSSAnimationFillMode FillMode = afmNone;
  TCSSAnimationPlayState PlayState = apsRunning;
  TCSSAnimationTimingFunction TimingFunction;
};

// One property's change between two offsets (0 to 1) of a keyframes rule;
// an empty text means that end has no value of its own.
struct TCSSKeyframeSegment {
  std::string Name;
  double PointFrom = 0;
  double PointTo = 0;
  std::string ValueFrom;
  std::string ValueTo;
  TCSSAnimationTimingFunction TimingFunction;
};

// Reads the animation-* properties: one set-up per name of animation-name
// (names "none" included, so the other lists stay aligned); a list shorter
// than the names repeats its last item. Empty without animation-name.
std::vector<TCSSAnimationDecl> ReadCSSAnimations(const TCSSEvaluatedPropertyDict& aProperties);

// The segments of a keyframes rule, its steps taken by offset (a later
// step at the same offset overrides an earlier one): each property runs
// from one offset it is given at to the next, from offset 0 when first
// given later, and holds its last value to offset 1. An
// animation-timing-function inside a step eases the segments that start
// at that step; offsets outside 0 to 1 are left out.
std::vector<TCSSKeyframeSegment> BuildKeyframeSegments(
    ICSSKeyFrames& aKeyframes, const TCSSAnimationTimingFunction& aTimingFunction);

// The keyframe segments that the CSS animations of all elements evaluated
// against one style sheet hold at a time. Each element keeps its own copy of
// every segment of its animations (some hundred bytes each), so a long
// keyframes rule run by many elements would otherwise cost the product of
// the two: a 100 KB document could ask for gigabytes.
inline constexpr size_t kMaxCSSKeyframeSegments = size_t{1} << 17;

// The segment count shared by a style sheet and the evaluations that hold
// segments under it; an evaluation gives its segments back when it stops.
class TCSSKeyframeBudget {
 public:
  // Takes aCount segments when that many are left.
  bool Take(size_t aCount);
  void Give(size_t aCount);
  // True the first time only, so that a refusal is reported once per sheet.
  bool FirstRefusal();

 private:
  std::mutex FLock;
  size_t FUsed = 0;
  bool FRefused = false;
};

// An animation of an element with the segments of its keyframes rule.
struct TCSSAnimationSetup {
  TCSSAnimationDecl Decl;
  std::vector<TCSSKeyframeSegment> Segments;
};

// The result of evaluating the style sheet for one element: the winning
// declaration per property, the CSS animations those declarations name and,
// once the document's timing runs, a time container of its own that drives
// them.
class TCSSEvaluatedStyleSheet : public virtual ICSSEvaluatedStyleSheet,
                                public virtual ISMILAnimationTarget {
 public:
  explicit TCSSEvaluatedStyleSheet(platform::xml::IXMLDocument* aOwnerDocument)
      : FWXMLDocument(aOwnerDocument) {}
  // Takes the timed elements away from the instances and the time container
  // out of its parent, so that nothing keeps driving this sheet.
  ~TCSSEvaluatedStyleSheet() override;
  static RefPtr<TCSSEvaluatedStyleSheet> Create(platform::xml::IXMLDocument* aOwnerDocument);

  std::unordered_map<std::string, RefPtr<ICSSKeyframesInstance>>& GetKeyframesInstanceList()
      override {
    return FKeyframesInstanceList;
  }
  TCSSEvaluatedPropertyDict& GetProperties() override { return FProperties; }
  // Rebuilds the animation set-ups from the evaluated properties and one
  // running keyframes instance per set-up: one per name that is not "none"
  // (any letter case) and names a keyframes rule of aStyleSheet. A name
  // listed twice keeps its last set-up, as the later animation wins in CSS.
  // An animation whose segments no longer fit in the sheet's budget
  // (kMaxCSSKeyframeSegments) is not run, and the document logs it once.
  // The time container of earlier instances is dropped.
  void CreateKeyframesInstances(ICSSStyleSheet* aStyleSheet) override;

  // ISMILAnimationTarget
  RefPtr<ISMILTimeContainer> GetTimeContainer() override { return FTimeContainer; }
  // Builds a time container under aParent with one timed element per
  // instance; none without instances or without an SVG document. An
  // instance runs from the parent's present time, or from when it was
  // applied before; when the parent has already run, the new timing catches
  // up with it at once, so the next cascade sees the animation where it is.
  void TimeContainerCreate(ISVGRoot* aRoot, ISMILTimeContainer* aParent) override;
  // Brings every instance's progress to the container's time. Always true:
  // the cascade asks the instances for their values on every frame.
  bool CalcAnimations(ISVGRoot* aRoot, ISMILTimeContainer* aTimeContainer) override;
  // Counts the animation steps run, so that a style worked out before the
  // latest one can be told apart.
  uint64_t GetAnimationStep() const { return FAnimationStep; }

  // Instances whose name was running in aPrevious (an earlier evaluation
  // for the same element) keep the time they were applied at, so that a
  // re-evaluation that keeps an animation does not restart it.
  void ContinueAnimations(TCSSEvaluatedStyleSheet& aPrevious);
  // Stops the time container and takes it out of its parent.
  void TimeContainerDetach();
  // Gives the keyframe segments of this evaluation back to the sheet's
  // budget; done for an evaluation being replaced, before its successor
  // takes its own.
  void BudgetRelease();

  // The set-ups in the order of animation-name; later ones override earlier
  // ones in the cascade.
  const std::vector<TCSSAnimationSetup>& GetAnimations() const { return FAnimations; }
  platform::xml::IXMLDocument* GetOwnerDocument() const { return FWXMLDocument; }

 private:
  void InstancesRelease();

  platform::xml::IXMLDocument* FWXMLDocument;
  TCSSEvaluatedPropertyDict FProperties;
  std::unordered_map<std::string, RefPtr<ICSSKeyframesInstance>> FKeyframesInstanceList;
  std::vector<TCSSAnimationSetup> FAnimations;
  RefPtr<ISMILTimeContainer> FTimeContainer;
  uint64_t FAnimationStep = 0;
  // The budget the segments of FAnimations were taken from.
  std::shared_ptr<TCSSKeyframeBudget> FBudget;
  size_t FBudgetTaken = 0;
};

}  // namespace vekt
