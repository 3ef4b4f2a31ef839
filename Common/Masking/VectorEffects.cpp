/*
 * Defines the vector effect element and its primitives, which hand path data on through an out
 * parameter and report by a bool whether there is any. GetVectorOutput forwards to
 * GetVectorOutputIndirect, the step that the fill primitive replaces. The fill shares its path
 * with the paint callback through FPathDataList, which is set just for the length of one paint.
 */
#include "Common/Masking/VectorEffects.h"

#include "Common/Elements/ValueScope.h"

namespace vekt {

void TSVGVectorEffect::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elVectorEffect);
}

TSVGAttrDataType TSVGVectorEffect::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "vectorEffectUnits") return adtObjectUnits;
  if (aAttributeName == "clipout") return adtClipOut;
  return TSVGElement::AttributeDataType(aAttributeName);
}

std::string TSVGVectorEffectPrimitive::GetInName() { return AnimatedText("in"); }
std::string TSVGVectorEffectPrimitive::GetIn2Name() { return AnimatedText("in2"); }
std::string TSVGVectorEffectPrimitive::GetResultName() { return AnimatedText("result"); }
TSVGTransformList TSVGVectorEffectPrimitive::GetTransform() { return TransformAttribute("transform"); }
TSVGTransformList TSVGVectorEffectPrimitive::GetTransformPath() { return TransformAttribute("trandformPath"); }

// A missing or invalid attribute gives an empty list.
TSVGTransformList TSVGVectorEffectPrimitive::TransformAttribute(const std::string& aName) {
  RefPtr<ISVGAttribute> attr = TypedAttribute(aName, adtTransform);
  return attr && attr->GetValid() ? attr->GetAsTransform() : TSVGTransformList{};
}

// The out parameter is cleared so that a caller cannot go on with a path left from an earlier
// call.
bool TSVGVectorEffectPrimitive::GetVectorInput(ISVGRoot*, const std::string&, RefPtr<ISVGPathDataList>& aPathList) {
  aPathList = nullptr;
  return false;
}

bool TSVGVectorEffectPrimitive::GetVectorOutput(ISVGRoot* aRoot, RefPtr<ISVGPathDataList>& aPathList) {
  return GetVectorOutputIndirect(aRoot, aPathList);
}

bool TSVGVectorEffectPrimitive::GetVectorOutputIndirect(ISVGRoot*, RefPtr<ISVGPathDataList>& aPathList) {
  aPathList = nullptr;
  return false;
}

TSVGAttrDataType TSVGVectorEffectPrimitive::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "in" || aAttributeName == "in2" || aAttributeName == "result") return adtString;
  if (aAttributeName == "transform" || aAttributeName == "trandformPath") return adtTransform;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGVectorEffectFill::AfterConstruction() {
  TSVGVectorEffectPrimitive::AfterConstruction();
  SetElementType(elVeFill);
}

void TSVGVectorEffectFill::PaintFill(ISVGRenderContext* aRenderContext) {
  // The path is null outside a paint, and then nothing is filled.
  if (FPathDataList) aRenderContext->FillPath(FPathDataList.get());
}

// The input path is also the output: it is painted and handed on unchanged. Without a path it
// returns false and paints nothing.
bool TSVGVectorEffectFill::GetVectorOutputIndirect(ISVGRoot* aRoot, RefPtr<ISVGPathDataList>& aPathList) {
  if (!GetVectorInput(aRoot, GetInName(), aPathList) || !aPathList) return false;
  // Released when painting ends, also when it fails.
  TValueScope painting(FPathDataList, aPathList);
  // The callback reads the member, not aPathList, so it depends on the scope above being open when
  // it runs.
  aRoot->PaintServerFill(nullptr, aPathList->GetBounds(),
                         [this](ISVGRenderContext* aRenderContext) { PaintFill(aRenderContext); });
  return true;
}

}  // namespace vekt
