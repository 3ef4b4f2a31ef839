#pragma once
// animateMotion moves its target along a path or between points, turned
// along the path's direction or by a fixed angle; its mpath child names the
// path element to move along. The motion is a matrix: the sandwich's result
// element publishes it as the target's animated transform, applied on top
// of the target's own transform.

#include <string>

#include "Common/AnimationElements/Animation.h"

namespace vekt {

class TSVGAnimateMotion;

class TSVGMPath : public TSVGElement, public virtual ISVGMPath {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  TSVGIri GetHRef() override;
  void SetHRef(const TSVGIri& aValue) override;

 protected:
  // A new href makes the parent motion read its path again.
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 private:
  void ParentPathDrop();
};

class TSVGAnimateMotion : public TSVGAnimation, public virtual ISVGAnimateMotion {
 public:
  using TSVGAnimation::TSVGAnimation;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGMatrix GetMatrix() override { return FMatrix; }
  void SetMatrix(const TSVGMatrix& aValue) override { FMatrix = aValue; }
  std::string GetPath();
  void SetPath(const std::string& aValue);
  TSVGRotate GetRotate();
  void SetRotate(const TSVGRotate& aValue);

  TSVGAnimationMode GetAnimationMode() override;
  void AnimatedValueClear() override;
  void AnimatedValueReset() override;
  void ApplyResultsToTarget() override;
  // Drops the cached motion path; the next step reads it again.
  void PathDrop() { FPathDataList = nullptr; }
  // The motion path, read on first use and kept until "path", the mpath
  // child or its href changes.
  RefPtr<ISVGPathDataList> GetPathDataList(ISVGRoot* aRoot);

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;
  void ChildAdded(TXMLNode* node) override;
  void ChildRemoved(TXMLNode* node) override;

  bool CalcToAtEndOfDurationValue(ISVGRoot* aRoot, const std::string& aValue) override;
  bool CalcFromAndToValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aTo) override;
  bool CalcFromAndByValues(ISVGRoot* aRoot, const std::string& aFrom, const std::string& aBy) override;
  double CalcDistance(ISVGRoot* aRoot, const std::string& aValue1, const std::string& aValue2) override;
  void CalcAnimatedValue(ISVGRoot* aRoot, int32_t aIteration, ISMILAnimation* aResultAnimation,
                         double aFraction) override;
  bool ValueSupportsAddition() override { return true; }

 private:
  // The turn of the motion at a point whose path direction is aTangent.
  TSVGMatrix Rotation(const TSVGPoint& aTangent) const;

  RefPtr<ISVGPathDataList> FPathDataList;
  RefPtr<ISVGMPath> FMPath;
  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
  TSVGRotate FRotate;
  TSVGPoint FFromPoint;
  TSVGPoint FToPoint;
  TSVGPoint FEndOfDurationPoint;
  bool FHasEndOfDurationPoint = false;
};

}  // namespace vekt
