/*
 * Recolours one input image: the colour matrix and the component transfer read their parameters
 * from attributes and leave the pixel work to the render context. Both evaluations run in the same
 * order: fetch the input, create the output buffer, reserve the work for its pixels, then make the
 * render call. A failed step ends the evaluation with false. The channel function elements compute
 * nothing themselves; their parent collects them from its child list, one parameter set for each
 * channel.
 */
#include "Common/Filters/ColorPrimitives.h"

#include "Common/Core/ValueWriters.h"
#include "Common/Elements/NodeKinds.h"

namespace vekt {

namespace {

// Four rows of five numbers, one row for each output channel, with the fifth column a constant
// that is added. The ones stand at indexes 0, 6, 12 and 18, so each channel is taken from itself
// alone. The array is built on the first call and shared by reference afterwards.
const TSVGNumberArray& IdentityMatrix() {
  static const TSVGNumberArray identity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  return identity;
}

// The parameters of one channel's function.
struct TTransferFunction {
  // The identity type is what lets an entry with no function element pass its channel through; the
  // zeros below are then not used.
  TSVGFilterFunctionType Type = ffIdentity;
  TSVGNumberArray Table;
  double Slope = 0;
  double Intercept = 0;
  double Amplitude = 0;
  double Exponent = 0;
  double Offset = 0;
};

// Index of the channel a function element's tag names (R, G, B, A), or -1.
int ChannelOf(const std::string& aLocalName) {
  // The comparison is case-sensitive and sees the local name only, so a namespace prefix makes no
  // difference: svg:feFuncG gives 1. The numbers index the channel array in the component
  // transfer.
  if (aLocalName == "feFuncR") return 0;
  if (aLocalName == "feFuncG") return 1;
  if (aLocalName == "feFuncB") return 2;
  if (aLocalName == "feFuncA") return 3;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// feColorMatrix

void TSVGFilterColorMatrix::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeColorMatrix);
}

TSVGColorMatrixType TSVGFilterColorMatrix::GetColorMatrixType() {
  return TypedAttributeOr("type", adtColorMatrixType, &ISVGAttribute::GetAsColorMatrixType, cmMatrix);
}

void TSVGFilterColorMatrix::SetColorMatrixType(TSVGColorMatrixType aValue) {
  SetAttribute("type", ConvertColorMatrixType(aValue));
}

// The types given here are those the getters ask for, so a change to one side needs the other;
// names not known here go to the base class.
TSVGAttrDataType TSVGFilterColorMatrix::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "type") return adtColorMatrixType;
  if (aAttributeName == "values") return adtNumArray;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

bool TSVGFilterColorMatrix::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                    RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  // Without an input there is nothing to recolour, so this returns before a buffer is allocated.
  if (!GetFilterInput(aEval, aRoot, GetInName(), in)) return false;
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, InterpolationColorSpace(aRoot), false);
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  // The output buffer may already be set when this returns false, so a caller must go by the
  // result and not by the pointer.
  if (!aOutBuffer || !rc) return false;
  // One matrix product for each output pixel.
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), BufferPixels(*aOutBuffer), {in.get()})) return false;
  const TSVGNumberArray values = GetValues();
  switch (GetColorMatrixType()) {
    // Only the first number counts here: values of "0.5 2" saturate by 0.5, and an empty list
    // gives 1, which leaves the colours as they are.
    case cmSaturate: return rc->FilterColorMatrixSaturate(in.get(), aOutBuffer.get(), values.empty() ? 1 : values[0]);
    case cmHueRotate: return rc->FilterColorMatrixHueRotate(in.get(), aOutBuffer.get(), values.empty() ? 0 : values[0]);
    case cmLuminanceToAlpha: return rc->FilterColorMatrixLuminanceToAlpha(in.get(), aOutBuffer.get());
    default:
      // This branch also serves the plain matrix type. The length must be exactly 20: a list of 19
      // numbers is dropped whole, not padded, and the image keeps its colours.
      return rc->FilterColorMatrix(in.get(), aOutBuffer.get(), values.size() == 20 ? values : IdentityMatrix());
  }
}

// ---------------------------------------------------------------------------
// feFuncR, feFuncG, feFuncB, feFuncA

void TSVGFilterFunc::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elFeFunc);
}

TSVGFilterFunctionType TSVGFilterFunc::GetFunctionType() {
  return TypedAttributeOr("type", adtFilterFunctionType, &ISVGAttribute::GetAsFilterFunctionType, ffIdentity);
}

TSVGNumberArray TSVGFilterFunc::GetTableValues() {
  return TypedAttributeOr("tableValues", adtNumArray, &ISVGAttribute::GetAsNumArray, {});
}

// The setters store text in the attribute and keep no field, so the getters read back what was
// written here.
void TSVGFilterFunc::SetAmplitude(double aValue) { SetAttribute("amplitude", ConvertNumber(aValue)); }
void TSVGFilterFunc::SetExponent(double aValue) { SetAttribute("exponent", ConvertNumber(aValue)); }
void TSVGFilterFunc::SetIntercept(double aValue) { SetAttribute("intercept", ConvertNumber(aValue)); }
void TSVGFilterFunc::SetOffset(double aValue) { SetAttribute("offset", ConvertNumber(aValue)); }
void TSVGFilterFunc::SetSlope(double aValue) { SetAttribute("slope", ConvertNumber(aValue)); }

void TSVGFilterFunc::SetFunctionType(TSVGFilterFunctionType aValue) {
  SetAttribute("type", ConvertFilterFunctionType(aValue));
}

void TSVGFilterFunc::SetTableValues(const TSVGNumberArray& aValue) {
  SetAttribute("tableValues", ConvertNumberArray(aValue));
}

TSVGAttrDataType TSVGFilterFunc::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "type") return adtFilterFunctionType;
  if (aAttributeName == "tableValues") return adtNumArray;
  if (aAttributeName == "slope" || aAttributeName == "intercept" || aAttributeName == "amplitude" ||
      aAttributeName == "exponent" || aAttributeName == "offset")
    return adtNumber;
  return TSVGElement::AttributeDataType(aAttributeName);
}

// ---------------------------------------------------------------------------
// feComponentTransfer

void TSVGFilterComponentTransfer::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeComponentTransfer);
}

bool TSVGFilterComponentTransfer::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                          RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in)) return false;
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, InterpolationColorSpace(aRoot), false);
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!aOutBuffer || !rc) return false;
  // Four table lookups for each output pixel.
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), BufferPixels(*aOutBuffer), {in.get()})) return false;

  // All four entries start as identity, which covers the channels that have no function element.
  TTransferFunction channels[4];
  TXMLNodeList* children = ChildList();
  for (int i = 0; children && i < children->GetCount(); ++i) {
    ISVGFilterFunc* func = ElementAs<ISVGFilterFunc>(children->NodeAt(i));
    // Children of another kind give a null function and so -1, which also keeps the tag lookup
    // from running on them.
    const int channel = func ? ChannelOf(children->NodeAt(i)->GetLocalName()) : -1;
    if (channel < 0) continue;
    // The braces fill the fields in the order they are declared; swapping two of the numbers would
    // still compile. The whole entry is replaced, so nothing carries over from an earlier element:
    // after a feFuncR with slope 2, a second one without a slope leaves red with the default 1.
    channels[channel] = TTransferFunction{func->GetFunctionType(), func->GetTableValues(), func->GetSlope(),
                                          func->GetIntercept(),    func->GetAmplitude(),   func->GetExponent(),
                                          func->GetOffset()};
  }
  const TTransferFunction& r = channels[0];
  const TTransferFunction& g = channels[1];
  const TTransferFunction& b = channels[2];
  const TTransferFunction& a = channels[3];
  // Each channel passes the same seven arguments, in the order red, green, blue, alpha.
  return rc->FilterComponentTransfer(in.get(), aOutBuffer.get(), r.Type, r.Table, r.Slope, r.Intercept, r.Amplitude,
                                     r.Exponent, r.Offset, g.Type, g.Table, g.Slope, g.Intercept, g.Amplitude,
                                     g.Exponent, g.Offset, b.Type, b.Table, b.Slope, b.Intercept, b.Amplitude,
                                     b.Exponent, b.Offset, a.Type, a.Table, a.Slope, a.Intercept, a.Amplitude,
                                     a.Exponent, a.Offset);
}

}  // namespace vekt
