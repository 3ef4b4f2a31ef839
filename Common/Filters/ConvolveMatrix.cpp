/*
 * Turns the attributes of feConvolveMatrix into a single FilterConvolveMatrix call on the render
 * context. The getters return plain fallbacks for absent attributes, while the defaults that
 * depend on other values (divisor, order, target) are worked out when the primitive runs. Orders
 * serves both Reach and GetFilterOutputIndirect, so the distance announced for the kernel and the
 * kernel that runs come from the same numbers. A run ends with false when the input, the output
 * buffer, the work reservation or the render context cannot be had.
 */
#include "Common/Filters/ConvolveMatrix.h"

#include <algorithm>
#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Filters/FilterParams.h"

namespace vekt {

namespace {

// The sum of the kernel's values; 0 for a sum that is zero up to the
// rounding of its terms (0.1 eight times less 0.8 is not exactly 0), which
// would otherwise divide by almost nothing.
double KernelSum(const TSVGNumberArray& aKernel) {
  // The magnitude makes the tolerance relative to the kernel's own size. Eight times 0.1 and one
  // -0.8 have a magnitude of 1.6, so a sum within 1.6e-9 counts as zero, while a kernel of tiny
  // positive values keeps its sum.
  double sum = 0;
  double magnitude = 0;
  for (double value : aKernel) {
    sum += value;
    magnitude += std::fabs(value);
  }
  return std::fabs(sum) <= 1e-9 * magnitude ? 0 : sum;
}

}  // namespace

void TSVGFilterConvolveMatrix::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeConvolveMatrix);
}

double TSVGFilterConvolveMatrix::GetBias() { return NumberAttribute("bias", 0); }
// A result of 0 means either absent or written as 0; GetFilterOutputIndirect treats both alike and
// takes the kernel's sum.
double TSVGFilterConvolveMatrix::GetDivisor() { return NumberAttribute("divisor", 0); }

TSVGEdgeMode TSVGFilterConvolveMatrix::GetEdgeMode() {
  return TypedAttributeOr("edgeMode", adtEdgeMode, &ISVGAttribute::GetAsEdgeMode, emDuplicate);
}

TSVGNumberArray TSVGFilterConvolveMatrix::GetKernelMatrix() { return NumberArrayAttribute("kernelMatrix"); }
TSVGNumberArray TSVGFilterConvolveMatrix::GetOrder() { return NumberArrayAttribute("order"); }

bool TSVGFilterConvolveMatrix::GetPreserveAlpha() {
  return TypedAttributeOr("preserveAlpha", adtBoolean, &ISVGAttribute::GetAsBoolean, false);
}

int32_t TSVGFilterConvolveMatrix::GetTargetX() {
  return TypedAttributeOr("targetX", adtInteger, &ISVGAttribute::GetAsInteger, 0);
}

int32_t TSVGFilterConvolveMatrix::GetTargetY() {
  return TypedAttributeOr("targetY", adtInteger, &ISVGAttribute::GetAsInteger, 0);
}

void TSVGFilterConvolveMatrix::SetBias(double aValue) { SetNumberAttribute("bias", aValue); }
void TSVGFilterConvolveMatrix::SetDivisor(double aValue) { SetNumberAttribute("divisor", aValue); }
void TSVGFilterConvolveMatrix::SetEdgeMode(TSVGEdgeMode aValue) { SetAttribute("edgeMode", ConvertEdgeMode(aValue)); }

void TSVGFilterConvolveMatrix::SetKernelMatrix(const TSVGNumberArray& aValue) {
  SetNumberArrayAttribute("kernelMatrix", aValue);
}

void TSVGFilterConvolveMatrix::SetOrder(const TSVGNumberArray& aValue) { SetNumberArrayAttribute("order", aValue); }

void TSVGFilterConvolveMatrix::SetPreserveAlpha(bool aValue) {
  SetAttribute("preserveAlpha", aValue ? "true" : "false");
}

void TSVGFilterConvolveMatrix::SetTargetX(int32_t aValue) { SetAttribute("targetX", std::to_string(aValue)); }
void TSVGFilterConvolveMatrix::SetTargetY(int32_t aValue) { SetAttribute("targetY", std::to_string(aValue)); }

// These types have to agree with those the getters request, such as adtInteger for targetX, so
// change both together.
TSVGAttrDataType TSVGFilterConvolveMatrix::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "order" || aAttributeName == "kernelMatrix") return adtNumArray;
  if (aAttributeName == "divisor" || aAttributeName == "bias" || aAttributeName == "kernelUnitLength")
    return adtNumber;
  if (aAttributeName == "targetX" || aAttributeName == "targetY") return adtInteger;
  if (aAttributeName == "edgeMode") return adtEdgeMode;
  if (aAttributeName == "preserveAlpha") return adtBoolean;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

void TSVGFilterConvolveMatrix::Orders(int& aOrderX, int& aOrderY) {
  const TSVGNumberArray order = GetOrder();
  aOrderX = 3;
  aOrderY = 3;
  // A single value serves both directions: "5" gives 5 x 5, "5 3" gives orderX 5 and orderY 3.
  // Further values are ignored.
  if (!order.empty()) {
    aOrderX = SVGDeviceInt(order[0], kMaxOrder);
    aOrderY = order.size() > 1 ? SVGDeviceInt(order[1], kMaxOrder) : aOrderX;
  }
}

// The kernel reads no farther than its size; wrapped edges read the
// opposite side of the input, however far off.
TSVGPoint TSVGFilterConvolveMatrix::Reach(TFilterEvaluation&, ISVGRoot*) {
  if (GetEdgeMode() == emWrap) return kReachesAnywhere;
  int orderX = 0;
  int orderY = 0;
  Orders(orderX, orderY);
  // Measured from any target inside it, a kernel extends at most its order less one: 5 x 3 gives 4
  // and 2. The lower bound of 0 matters because TSVGFilter::ChainReach takes a negative reach as
  // unlimited.
  return TSVGPoint{static_cast<double>(std::max(orderX - 1, 0)), static_cast<double>(std::max(orderY - 1, 0))};
}

bool TSVGFilterConvolveMatrix::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                       RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in)) return false;
  const bool preserveAlpha = GetPreserveAlpha();
  // The last argument asks for premultiplied pixels. With preserveAlpha the colours are convolved
  // apart from alpha, so they have to be unpremultiplied.
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, InterpolationColorSpace(aRoot), !preserveAlpha);
  if (!aOutBuffer) return false;

  const TSVGNumberArray kernel = GetKernelMatrix();
  double divisor = GetDivisor();
  // A kernel of 1 2 1 is divided by 4; an edge kernel of -1 0 1 sums to 0 and is divided by 1, so
  // no zero divisor is passed on.
  if (divisor == 0) divisor = KernelSum(kernel);
  if (divisor == 0) divisor = 1;

  int orderX = 3;
  int orderY = 3;
  Orders(orderX, orderY);
  // Presence is tested separately because GetTargetX and GetTargetY return 0 for an absent
  // attribute, and 0 is also a valid target. The integer division puts the default at 1 for order
  // 3 and at 2 for order 4.
  const bool hasTargetX = TypedAttribute("targetX", adtInteger) != nullptr;
  const bool hasTargetY = TypedAttribute("targetY", adtInteger) != nullptr;
  const TSVGPoint target{static_cast<double>(hasTargetX ? GetTargetX() : orderX / 2),
                         static_cast<double>(hasTargetY ? GetTargetY() : orderY / 2)};

  // Every pixel of the input sums a kernel cell for each of the kernel's
  // values (a kernel of another size runs nothing); a result not placed as
  // the input is (another subregion) is copied out once more.
  const double pixels = BufferPixels(*in);
  // The signs are checked before the casts, which would turn a negative order into a huge size.
  // The product is taken in size_t because two orders at the cap, 65536 each, overflow an int.
  const bool fits = orderX > 0 && orderY > 0 &&
                    kernel.size() == static_cast<size_t>(orderX) * static_cast<size_t>(orderY);
  const double sums = fits ? pixels * static_cast<double>(kernel.size()) : 0;
  const double moved = in->GetAbsRect() == aOutBuffer->GetAbsRect() ? 0 : pixels;
  // A 100 x 100 input under a 3 x 3 kernel reserves 90000, and 10000 more when the output lies
  // elsewhere. Reserving comes before the convolution so that a refusal costs none of that work.
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), sums + moved, {in.get()})) return false;
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!rc) return false;
  return rc->FilterConvolveMatrix(in.get(), aOutBuffer.get(), orderX, orderY, kernel, divisor, GetBias(), target,
                                  GetEdgeMode(), preserveAlpha);
}

}  // namespace vekt
