/*
 * Computes the matrix that moves, and where asked turns, an animation's target. Attribute and
 * child hooks keep FRotate, FMPath and the cached path list current; the base class's checks call
 * CalcFromAndToValues or CalcFromAndByValues, which leave their points in the fields;
 * CalcAnimatedValue then combines those fields, or the path, with the progress fraction. Its
 * outcome goes into the result element's matrix, which may be this object's own FMatrix.
 * ApplyResultsToTarget publishes that matrix, so it has to run after the motions have written
 * theirs.
 */
#include "Common/AnimationElements/AnimateMotion.h"

#include <cmath>
#include <numbers>

#include "Common/Core/IntfRoot.h"
#include "Common/Core/StringParser.h"

namespace vekt {

namespace {

// Two numbers and nothing else.
bool ReadPoint(const std::string& aText, TSVGPoint& aPoint) {
  TSVGStringParser parser(aText, false, false);
  parser.SkipWhiteSpace();
  if (!parser.ReadPoint(aPoint)) return false;
  parser.SkipWhiteSpace();
  // Leftover text fails the value: "10,20 30" is no point. aPoint may already be written when the
  // answer is false, so callers must go by the answer.
  return parser.AtEnd() && std::isfinite(aPoint.X) && std::isfinite(aPoint.Y);
}

}  // namespace

// ---------------------------------------------------------------------------
// mpath

void TSVGMPath::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elMPath);
}

TSVGAttrDataType TSVGMPath::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "href") return adtIri;
  return TSVGElement::AttributeDataType(aAttributeName);
}

// A missing href, or one not stored as an IRI, gives a default TSVGIri.
TSVGIri TSVGMPath::GetHRef() {
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute("href", attr) || !attr || attr->GetDataType() != adtIri) return TSVGIri();
  return attr->GetAsIri();
}

void TSVGMPath::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

void TSVGMPath::ParentPathDrop() {
  // The cast covers an mpath without a parent or under another kind of element: neither has a path
  // to drop.
  if (auto* motion = dynamic_cast<TSVGAnimateMotion*>(GetParentNode())) motion->PathDrop();
}

void TSVGMPath::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  if (aAttr->GetLocalName() == "href") ParentPathDrop();
}

void TSVGMPath::AttributeRemoved(ISVGAttribute* aAttr) {
  if (aAttr->GetLocalName() == "href") ParentPathDrop();
  TSVGElement::AttributeRemoved(aAttr);
}

// ---------------------------------------------------------------------------
// animateMotion: attributes and children

void TSVGAnimateMotion::AfterConstruction() {
  TSVGAnimation::AfterConstruction();
  SetElementType(elAnimateMotion);
  // Must follow the base call, which sets the calc mode from DefaultCalcMode and would overwrite
  // this one.
  SetCalcModeField(cmPaced);
}

TSVGAttrDataType TSVGAnimateMotion::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "rotate") return adtRotate;
  if (aAttributeName == "path") return adtString;
  return TSVGAnimation::AttributeDataType(aAttributeName);
}

std::string TSVGAnimateMotion::GetPath() { return TXMLNode::GetAttribute("path"); }
void TSVGAnimateMotion::SetPath(const std::string& aValue) { SetAttribute("path", aValue); }

TSVGRotate TSVGAnimateMotion::GetRotate() {
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute("rotate", attr) || !attr || attr->GetDataType() != adtRotate) return TSVGRotate();
  return attr->GetAsRotate();
}

void TSVGAnimateMotion::SetRotate(const TSVGRotate& aValue) { SetAttribute("rotate", aValue.AsString()); }

void TSVGAnimateMotion::AttributeChanged(ISVGAttribute* aAttr) {
  const std::string name = aAttr->GetLocalName();
  // Kept as a parsed copy because Rotation needs it at each step.
  if (name == "rotate") FRotate = aAttr->GetAsRotate();
  if (name == "path") PathDrop();
  TSVGAnimation::AttributeChanged(aAttr);
}

void TSVGAnimateMotion::AttributeRemoved(ISVGAttribute* aAttr) {
  const std::string name = aAttr->GetLocalName();
  if (name == "rotate") FRotate = TSVGRotate();
  if (name == "path") PathDrop();
  TSVGAnimation::AttributeRemoved(aAttr);
}

void TSVGAnimateMotion::ChildAdded(TXMLNode* node) {
  TSVGAnimation::ChildAdded(node);
  if (auto* mpath = dynamic_cast<ISVGMPath*>(node)) {
    FMPath = RefPtr<ISVGMPath>(mpath);
    PathDrop();
    // The mode may just have become amPathAnimation, so an earlier verdict on from, to or values
    // no longer counts.
    InvalidateAnimation();
  }
}

void TSVGAnimateMotion::ChildRemoved(TXMLNode* node) {
  TSVGAnimation::ChildRemoved(node);
  // Only the mpath in use matters: removing another one keeps the path.
  auto* mpath = dynamic_cast<ISVGMPath*>(node);
  if (mpath && mpath == FMPath.get()) {
    FMPath = nullptr;
    PathDrop();
    InvalidateAnimation();
  }
}

TSVGAnimationMode TSVGAnimateMotion::GetAnimationMode() {
  // A path wins over values, from, to and by. The mpath child counts by being there, even when its
  // href finds nothing.
  if (FMPath || !GetPath().empty()) return amPathAnimation;
  return TSVGAnimation::GetAnimationMode();
}

RefPtr<ISVGPathDataList> TSVGAnimateMotion::GetPathDataList(ISVGRoot* aRoot) {
  // Without a root no list can be created, so the caller gets the cached one or null.
  if (FPathDataList || !aRoot) return FPathDataList;
  RefPtr<ISVGPathDataList> list = aRoot->CreatePathDataList();
  if (!list) return nullptr;
  if (FMPath) {
    const std::string fragment = FMPath->GetHRef().GetFragment();
    RefPtr<ISVGElement> element;
    ISVGXMLDocument* doc = SVGDocument();
    if (!fragment.empty() && doc && doc->ElementTryFind(fragment, element)) {
      if (auto* path = dynamic_cast<ISVGPath*>(element.get())) list->ParseSVGPathString(path->GetD());
    }
  } else {
    const std::string path = GetPath();
    if (!path.empty()) list->ParseSVGPathString(path);
  }
  // An empty list is cached as well, so a reference that found no path is not looked up at each
  // step.
  FPathDataList = list;
  return FPathDataList;
}

// ---------------------------------------------------------------------------
// Values

bool TSVGAnimateMotion::CalcFromAndToValues(ISVGRoot*, const std::string& aFrom, const std::string& aTo) {
  // A values motion prepares each pair here; its last value stays what a
  // repeat accumulates.
  if (GetAnimationMode() != amValuesAnimation) FHasEndOfDurationPoint = false;
  // Without from the motion starts at the untransformed position.
  FFromPoint = TSVGPoint{};
  if (!aFrom.empty() && !ReadPoint(aFrom, FFromPoint)) return false;
  return ReadPoint(aTo, FToPoint);
}

bool TSVGAnimateMotion::CalcFromAndByValues(ISVGRoot*, const std::string& aFrom, const std::string& aBy) {
  FHasEndOfDurationPoint = false;
  FFromPoint = TSVGPoint{};
  if (!aFrom.empty() && !ReadPoint(aFrom, FFromPoint)) return false;
  TSVGPoint by;
  if (!ReadPoint(aBy, by)) return false;
  // From "10,5" by "20,0" ends at 30,5; without from, the by point itself is the end.
  FToPoint = FFromPoint + by;
  return true;
}

bool TSVGAnimateMotion::CalcToAtEndOfDurationValue(ISVGRoot*, const std::string& aValue) {
  // Kept apart from FToPoint, which changes with each pair of values, while a repeat must add the
  // end of the whole list.
  FHasEndOfDurationPoint = ReadPoint(aValue, FEndOfDurationPoint);
  return FHasEndOfDurationPoint;
}

double TSVGAnimateMotion::CalcDistance(ISVGRoot*, const std::string& aValue1, const std::string& aValue2) {
  TSVGPoint a, b;
  // -1 tells CalcKeyTimesForCalcModePaced that there is no distance, and it then spaces the values
  // evenly. "0,0" to "3,4" gives 5.
  if (!ReadPoint(aValue1, a) || !ReadPoint(aValue2, b)) return -1;
  return std::hypot(b.X - a.X, b.Y - a.Y);
}

// ---------------------------------------------------------------------------
// Sandwich

void TSVGAnimateMotion::AnimatedValueReset() { FMatrix = TSVGMatrix::CreateIdentity(); }

void TSVGAnimateMotion::AnimatedValueClear() {
  // Unlike AnimatedValueReset, this also takes the published motion off the target.
  if (ISVGElement* target = TargetElement()) target->SetAnimatedTransform(TSVGMatrix::CreateIdentity());
  FMatrix = TSVGMatrix::CreateIdentity();
}

void TSVGAnimateMotion::ApplyResultsToTarget() {
  ISVGElement* target = TargetElement();
  if (!target) return;
  // Multiplies onto the transform already there, so a second call without a clear in between would
  // apply the motion twice.
  target->SetAnimatedTransform(TSVGMatrix::Multiply(FMatrix, target->GetAnimatedTransform()));
}

// A zero tangent, as from a path without length, makes atan2 return 0: auto then does not turn,
// and auto-reverse makes a half turn.
TSVGMatrix TSVGAnimateMotion::Rotation(const TSVGPoint& aTangent) const {
  constexpr double kPi = std::numbers::pi;
  switch (FRotate.FMode) {
    case rmAuto: return TSVGMatrix::CreateRotation(std::atan2(aTangent.Y, aTangent.X));
    case rmAutoReverse: return TSVGMatrix::CreateRotation(std::atan2(aTangent.Y, aTangent.X) + kPi);
    default:
      if (FRotate.FValue == 0 || !std::isfinite(FRotate.FValue)) return TSVGMatrix::CreateIdentity();
      // The fixed angle is in degrees and CreateRotation takes radians: 90 becomes pi / 2.
      return TSVGMatrix::CreateRotation(FRotate.FValue * kPi / 180);
  }
}

void TSVGAnimateMotion::CalcAnimatedValue(ISVGRoot* aRoot, int32_t aIteration, ISMILAnimation* aResultAnimation,
                                          double aFraction) {
  auto* result = dynamic_cast<ISVGAnimateMotion*>(aResultAnimation);
  if (!result) return;
  const TSVGAnimationMode mode = GetAnimationMode();
  // A by-motion is an offset from where the motions beneath it put the
  // target, as a by-animation of any value is; a to-motion ends at its to
  // point whatever additive says, as a to-animation of any value does.
  const bool additive = (GetIsAdditive() && mode != amToAnimation) || mode == amByAnimation;
  // Read before this motion writes: the result element may be this one,
  // whose matrix is about to hold this motion alone.
  const TSVGMatrix below = result->GetMatrix();
  // Matters when the path branch returns early: if this element is the result, it then holds no
  // motion. An additive one keeps its matrix, which may be the motion beneath.
  if (!additive) FMatrix = TSVGMatrix::CreateIdentity();
  const bool accumulate = aIteration > 0 && GetIsAccumulated();
  if (mode == amPathAnimation) {
    RefPtr<ISVGPathDataList> list = GetPathDataList(aRoot);
    if (!list) return;
    const TSVGMatrix identity = TSVGMatrix::CreateIdentity();
    const double length = list->GetPathLength();
    TSVGPoint offset, point, tangent;
    if (accumulate) {
      TSVGPoint endTangent;
      list->CalcPointOnPath(identity, length, offset, endTangent);
      // Each finished run moves the path's start on by its end point: a path ending at 100,0 is
      // shifted by 200,0 in iteration 2.
      offset = offset * static_cast<double>(aIteration);
    }
    if (length > 0)
      list->CalcPointOnPath(identity, aFraction * length, point, tangent);
    else if (RefPtr<ISVGPathData> first = list->GetCount() > 0 ? list->GetItem(0) : nullptr;
             first && first->GetCount() > 0)
      point = first->GetFirstPoint();  // a path without length holds its target at its start
    const TSVGPoint p = point + offset;
    FMatrix = TSVGMatrix::Multiply(Rotation(tangent), TSVGMatrix::CreateTranslation(p.X, p.Y));
  } else {
    // In a values motion FToPoint is only the end of the current pair, so the repeat offset comes
    // from the list's last value. From-to and by motions have cleared the flag and use FToPoint.
    const bool useEnd = mode != amToAnimation && accumulate && FHasEndOfDurationPoint;
    const TSVGPoint end = useEnd ? FEndOfDurationPoint : FToPoint;
    TSVGPoint p;
    // The two points get half of the fraction each, 0.5 already showing the second. A discrete
    // values motion passes the same point twice, so the split does not show there.
    if (CalcModeField() == cmDiscrete)
      p = aFraction < 0.5 ? FFromPoint : FToPoint;
    else
      p = TSVGPoint::Interpolate(aFraction, FFromPoint, FToPoint);
    // From 0,0 to 30,0 at fraction 0.5 in iteration 2 gives 15 + 2 * 30 = 75. A to-motion repeats
    // without building up.
    if (mode != amToAnimation && accumulate) p = p + end * static_cast<double>(aIteration);
    // The direction of a straight motion is the line between its points.
    FMatrix = TSVGMatrix::Multiply(Rotation(FToPoint - FFromPoint), TSVGMatrix::CreateTranslation(p.X, p.Y));
  }
  // Matrix products do not commute: this motion is the first factor, as in ApplyResultsToTarget,
  // and what lies below is the second.
  if (additive)
    result->SetMatrix(TSVGMatrix::Multiply(FMatrix, below));
  else
    result->SetMatrix(FMatrix);
}

}  // namespace vekt
