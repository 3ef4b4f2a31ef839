#pragma once
// Vector effects: a graph of path operations modelled on the filter graph.
// A vectorEffect container holds primitives that take path-data lists by
// name (in, in2) and produce one (result). Only a fill primitive exists.
// No tag is bound to these classes and a primitive's input lookup finds
// nothing yet, so vector effects never paint: the classes hold the
// attributes and the flow for when inputs are resolved.

#include <string>

#include "Common/Elements/ElementCore.h"

namespace vekt {

class TSVGVectorEffect : public TSVGElement {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;
  // vectorEffectUnits (object units) and clipout.
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
};

class TSVGVectorEffectPrimitive : public TSVGElement {
 public:
  using TSVGElement::TSVGElement;

  // The attribute's text, or empty when absent.
  std::string GetInName();
  std::string GetIn2Name();
  std::string GetResultName();
  // The transform lists of "transform" and "trandformPath"; empty when
  // absent or not valid.
  TSVGTransformList GetTransform();
  TSVGTransformList GetTransformPath();

  // The path-data list named aInName. Inputs are not resolved yet: always
  // False with a null list.
  bool GetVectorInput(ISVGRoot* aRoot, const std::string& aInName, RefPtr<ISVGPathDataList>& aPathList);
  // The primitive's output.
  bool GetVectorOutput(ISVGRoot* aRoot, RefPtr<ISVGPathDataList>& aPathList);

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  // False with a null list in the base class.
  virtual bool GetVectorOutputIndirect(ISVGRoot* aRoot, RefPtr<ISVGPathDataList>& aPathList);

 private:
  TSVGTransformList TransformAttribute(const std::string& aName);
};

class TSVGVectorEffectFill : public TSVGVectorEffectPrimitive {
 public:
  using TSVGVectorEffectPrimitive::TSVGVectorEffectPrimitive;
  void AfterConstruction() override;

  // Fills the list being painted, when there is one.
  void PaintFill(ISVGRenderContext* aRenderContext);

 protected:
  // The input becomes the output and is painted with the current fill
  // over its bounds; False when there is no input.
  bool GetVectorOutputIndirect(ISVGRoot* aRoot, RefPtr<ISVGPathDataList>& aPathList) override;

 private:
  RefPtr<ISVGPathDataList> FPathDataList;
};

}  // namespace vekt
