/*
 * Combines several images into one: blend and composite take two inputs, merge stacks any number
 * of them. The two-input primitives share one preparation step that fetches both images, settles
 * the region, creates the output and reserves the work, after which each makes its own render
 * call. Merge instead folds its child nodes one by one, each result becoming the backdrop of the
 * next. The region methods work from the input names alone and fetch no images.
 */
#include "Common/Filters/Compositing.h"

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"

namespace vekt {

// ---------------------------------------------------------------------------
// Two inputs

TSVGRect TSVGFilterTwoInputs::CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  // The union covers both inputs, so a region of 0 to 10 beside one of 5 to 20 gives 0 to 20.
  return SVGRectUnion(CalcNodeSubregion(aEval, aRoot, In2Name()), CalcNodeSubregion(aEval, aRoot, GetInName()));
}

TSVGAttrDataType TSVGFilterTwoInputs::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "in2") return adtString;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

bool TSVGFilterTwoInputs::PrepareOutput(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aIn,
                                        RefPtr<ISVGBuffer>& aIn2, RefPtr<ISVGBuffer>& aOut) {
  TSVGRect inRegion = TSVGRect::CreateUndefined();
  TSVGRect in2Region = TSVGRect::CreateUndefined();
  TSVGRect inResult = TSVGRect::CreateUndefined();
  TSVGRect in2Result = TSVGRect::CreateUndefined();
  // The result rectangles gathered by these two calls feed the default region below, so both
  // inputs must be fetched before the region is settled. If the second fetch fails, the first
  // image may already be set, and only the false result counts.
  if (!GetFilterInput(aEval, aRoot, GetInName(), aIn, inRegion, &inResult)) return false;
  if (!GetFilterInput(aEval, aRoot, In2Name(), aIn2, in2Region, &in2Result)) return false;
  // The primitive's own x, y, width and height, also when an input is
  // another primitive's result (whose region is its own, not this
  // primitive's).
  aSubRegion = OwnRegion(aEval, aRoot, TwoInputDefaultRegion(aEval, inResult, in2Result));
  // The region has to be final at this point, since the buffer is created for it.
  aOut = CreateOutputBuffer(aEval, aRoot, aSubRegion, InterpolationColorSpace(aRoot), true);
  // One pixel of each input mixed into each output pixel.
  return aOut && ReserveWork(aEval, aRoot, aOut.get(), BufferPixels(*aOut), {aIn.get(), aIn2.get()});
}

// ---------------------------------------------------------------------------
// feBlend

void TSVGFilterBlend::AfterConstruction() {
  TSVGFilterTwoInputs::AfterConstruction();
  SetElementType(elFeBlend);
}

TSVGBlendMode TSVGFilterBlend::GetBlendMode() {
  return TypedAttributeOr("mode", adtBlendMode, &ISVGAttribute::GetAsBlendMode, bmNormal);
}

void TSVGFilterBlend::SetBlendMode(TSVGBlendMode aValue) { SetAttribute("mode", ConvertBlendMode(aValue)); }

TSVGAttrDataType TSVGFilterBlend::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "mode") return adtBlendMode;
  return TSVGFilterTwoInputs::AttributeDataType(aAttributeName);
}

bool TSVGFilterBlend::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  RefPtr<ISVGBuffer> in2;
  if (!PrepareOutput(aEval, aRoot, aSubRegion, in, in2, aOutBuffer)) return false;
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!rc) return false;
  const TSVGBlendMode mode = GetBlendMode();
  // Normal blending equals source-over, so the compositor does it and the four zero coefficients
  // go unused. With premultiplied values, an input of 0.3 at alpha 0.5 over an opaque 0.2 gives
  // 0.3 + 0.2 * (1 - 0.5) = 0.4 either way.
  if (mode == bmNormal) return rc->FilterComposite(in.get(), in2.get(), aOutBuffer.get(), coOver, 0, 0, 0, 0);
  return rc->FilterBlend(in.get(), in2.get(), aOutBuffer.get(), mode);
}

// ---------------------------------------------------------------------------
// feComposite

void TSVGFilterComposite::AfterConstruction() {
  TSVGFilterTwoInputs::AfterConstruction();
  SetElementType(elFeComposite);
}

// A missing operator means over, the default the SVG standard gives.
TSVGCompositeOperator TSVGFilterComposite::GetOperator() {
  return TypedAttributeOr("operator", adtCompositeOperator, &ISVGAttribute::GetAsCompositeOperator, coOver);
}

void TSVGFilterComposite::SetOperator(TSVGCompositeOperator aValue) {
  SetAttribute("operator", ConvertCompositeOperator(aValue));
}

TSVGAttrDataType TSVGFilterComposite::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "operator") return adtCompositeOperator;
  if (aAttributeName == "k1" || aAttributeName == "k2" || aAttributeName == "k3" || aAttributeName == "k4")
    return adtNumber;
  return TSVGFilterTwoInputs::AttributeDataType(aAttributeName);
}

bool TSVGFilterComposite::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                  RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  RefPtr<ISVGBuffer> in2;
  if (!PrepareOutput(aEval, aRoot, aSubRegion, in, in2, aOutBuffer)) return false;
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  // The coefficients are passed for every operator, though only arithmetic makes use of them. A
  // null context gives false even though the output buffer already exists.
  return rc && rc->FilterComposite(in.get(), in2.get(), aOutBuffer.get(), GetOperator(), GetK1(), GetK2(), GetK3(),
                                   GetK4());
}

// ---------------------------------------------------------------------------
// feMerge

void TSVGFilterMergeNode::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFeMergeNode);
}

TSVGAttrDataType TSVGFilterMergeNode::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "in") return adtString;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGFilterMerge::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeMerge);
}

namespace {

// Calls the procedure for each merge node in document order, before returning, so callers may
// capture locals by reference. It offers no way to stop early; a caller that wants to must skip
// the remaining calls itself.
template <class TProc>
void ForEachMergeNode(TSVGElement& aMerge, TProc aProc) {
  TXMLNodeList* children = aMerge.ChildList();
  if (!children) return;
  for (int i = 0; i < children->GetCount(); ++i) {
    // Children of other kinds, such as text or comments, give null and are passed over.
    if (ISVGFilterMergeNode* node = ElementAs<ISVGFilterMergeNode>(children->NodeAt(i))) aProc(*node);
  }
}

}  // namespace

TSVGRect TSVGFilterMerge::CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  // With no merge nodes the region stays undefined, and that is what the caller gets.
  TSVGRect region = TSVGRect::CreateUndefined();
  ForEachMergeNode(*this, [&](ISVGFilterMergeNode& aNode) {
    region = SVGRectUnion(region, CalcNodeSubregion(aEval, aRoot, aNode.GetInName()));
  });
  return region;
}

std::vector<std::string> TSVGFilterMerge::InputNames() {
  std::vector<std::string> names;
  // Names keep the order of the nodes and may repeat: two nodes that read the same result list it
  // twice.
  ForEachMergeNode(*this, [&](ISVGFilterMergeNode& aNode) { names.push_back(aNode.GetInName()); });
  return names;
}

bool TSVGFilterMerge::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!rc) return false;
  // The inputs are laid over each other in the merge's own colour space,
  // each over the result of the ones before it.
  const TSVGColorSpace colorSpace = InterpolationColorSpace(aRoot);
  // This first buffer is the backdrop of the first node, and the whole output when there are no
  // nodes.
  RefPtr<ISVGBuffer> merged = CreateOutputBuffer(aEval, aRoot, aSubRegion, colorSpace, true);
  if (!merged) return false;
  // Turns false at the first failed step; the nodes after it then return at once, because the loop
  // itself runs on.
  bool ok = true;
  ForEachMergeNode(*this, [&](ISVGFilterMergeNode& aNode) {
    RefPtr<ISVGBuffer> input;
    TSVGRect inputRegion = TSVGRect::CreateUndefined();
    // An input that can't be fetched only drops its own node: the flag stays true and the later
    // nodes are still laid over what is there.
    if (!ok || !GetFilterInput(aEval, aRoot, aNode.GetInName(), input, inputRegion)) return;
    // The compositor reads the merged image while it writes, so each step needs a buffer of its
    // own. For nodes A, B and C the steps are A over the empty start, B over that, then C over
    // that, which leaves C on top.
    RefPtr<ISVGBuffer> next = CreateOutputBuffer(aEval, aRoot, aSubRegion, colorSpace, true);
    // Each node is laid over what the ones before it made, into a new buffer.
    ok = next && ReserveWork(aEval, aRoot, next.get(), BufferPixels(*next), {input.get(), merged.get()}) &&
         rc->FilterComposite(input.get(), merged.get(), next.get(), coOver, 0, 0, 0, 0);
    // Moves on only after a successful step, so the merged image is a finished layer and never a
    // half-written one.
    if (ok) merged = next;
  });
  // The output is set even after a failure, holding the layers done so far; the returned flag
  // tells whether it is complete.
  aOutBuffer = merged;
  return ok;
}

}  // namespace vekt
