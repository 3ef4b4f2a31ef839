// Number lists, dimension lists, clip rectangles and transform origins, and
// the factory of every list-valued kind.

#include "Common/Attributes/ValuesList.h"

#include <algorithm>

namespace vekt {

// The value classes here each keep their payload in one vector, FValue, which the getters
// reinterpret as a rectangle, clip or origin by position and item count. Setters replace FValue
// and mark the value valid, while ReadPayload fills FValue from the parser and reports success
// without touching FValid. Add and Interpolate fetch both operands through the ISVGValue getters
// and pass them to CombineItems, which writes the receiver only on success. Clip and
// transform-origin values inherit the dimension list's storage and arithmetic. The predicate and
// the factory switch over the same set of types and must be extended together.
bool SVGIsListDataType(TSVGAttrDataType aDataType) noexcept {
  switch (aDataType) {
    case adtClip:
    case adtDimArray:
    case adtNumArray:
    case adtPathData:
    case adtPolygon:
    case adtPolyline:
    case adtTransform:
    case adtTransformOrigin: return true;
    default: return false;
  }
}

// Throws for any type outside the switch, so a caller with an arbitrary type has to ask
// SVGIsListDataType first.
RefPtr<ISVGValue> SVGCreateListValue(TSVGAttrDataType aDataType, bool aCaseSensitive) {
  switch (aDataType) {
    case adtClip: return MakeRef<TSVGValueClip>(aCaseSensitive);
    case adtDimArray: return MakeRef<TSVGValueDimArray>(aCaseSensitive);
    case adtNumArray: return MakeRef<TSVGValueNumberArray>(aCaseSensitive);
    case adtPathData: return MakeRef<TSVGValuePathData>(aCaseSensitive);
    case adtPolygon: return MakeRef<TSVGValuePolygon>(aCaseSensitive);
    case adtPolyline: return MakeRef<TSVGValuePolyline>(aCaseSensitive);
    case adtTransform: return MakeRef<TSVGValueTransform>(aCaseSensitive);
    case adtTransformOrigin: return MakeRef<TSVGValueTransformOrigin>(aCaseSensitive);
    default: throw Exception("Invalid cast");
  }
}

namespace {

// Walks two lists side by side, padding the shorter one: a missing item is
// aZero(other list's item). The result has the longer list's length. False
// (nothing written) when that length is beyond the arithmetic limit.
template <typename T, typename Zero, typename Op>
bool CombineItems(const std::vector<T>& aA, const std::vector<T>& aB, Zero aZero, Op aOp,
                  std::vector<T>& aResult) {
  const size_t n = std::max(aA.size(), aB.size());
  if (n > kSVGMaxValueListItems) return false;
  // Built apart from aResult, so a refused or throwing combination leaves the receiver's list
  // whole.
  std::vector<T> result;
  result.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Since i stays below the longer length, at most one list has run out here and indexing the
    // other is in range.
    if (i >= aA.size()) {
      result.push_back(aOp(aZero(aB[i]), aB[i]));
    } else if (i >= aB.size()) {
      result.push_back(aOp(aA[i], aZero(aA[i])));
    } else {
      result.push_back(aOp(aA[i], aB[i]));
    }
  }
  aResult = std::move(result);
  return true;
}

// The argument is ignored; it is there to fit the aZero(item) call in CombineItems.
double ZeroNumber(double) { return 0; }

// A zero keeps the unit of the item it stands beside, so 10px against a
// missing item interpolates within px.
TSVGDimension ZeroDimLike(const TSVGDimension& aDim) { return SVGDim(0, aDim.DimType); }

}  // namespace

// ---- number lists ----

void TSVGValueNumberArray::SetAsNumberArray(const TSVGNumberArray& aValue) {
  FValue = aValue;
  FValid = true;
}

TSVGRect TSVGValueNumberArray::GetAsRect() {
  if (FValue.size() != 4) return TSVGRect::CreateUndefined();
  // Width and height become right and bottom edges: the list 10 20 30 40 gives left 10, top 20,
  // right 40, bottom 60.
  return TSVGRect::Create(FValue[0], FValue[1], FValue[0] + FValue[2], FValue[1] + FValue[3]);
}

void TSVGValueNumberArray::SetAsRect(const TSVGRect& aValue) {
  // The inverse of GetAsRect: edges are turned back into x, y, width, height.
  FValue = {aValue.Left, aValue.Top, aValue.Right - aValue.Left, aValue.Bottom - aValue.Top};
  FValid = true;
}

bool TSVGValueNumberArray::ReadPayload(TSVGCssParser& aParser) { return aParser.ReadNumberArray(FValue); }

RefPtr<TSVGValue> TSVGValueNumberArray::NewInstance() { return MakeRef<TSVGValueNumberArray>(FCaseSensitive); }

// Writes FValue directly because SetAsNumberArray would also mark the value valid, and validity is
// not part of the payload.
void TSVGValueNumberArray::AssignPayload(ISVGValue* aValue) { FValue = aValue->GetAsNumberArray(); }

void TSVGValueNumberArray::Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount,
                               ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  const double count = aRepeatCount;
  // The second operand is the one repeated: 5 and 2 with a count of 3 give 3 * 2 + 5 = 11.
  auto add = [count](double aFirst, double aSecond) { return count * aSecond + aFirst; };
  if (CombineItems(aValue1->GetAsNumberArray(), aValue2->GetAsNumberArray(), ZeroNumber, add, FValue))
    FValid = true;
}

void TSVGValueNumberArray::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  // Must be set before CombineItems runs, as the lambda reads the factor through this. It is not
  // clamped, so a factor outside 0 to 1 extrapolates.
  FPercent = aX;
  auto lerp = [this](double aFirst, double aSecond) { return aFirst + FPercent * (aSecond - aFirst); };
  // At factor 0.5 the lists 1 2 3 and 10 give 5.5 1 1.5, the missing items counting as 0.
  if (CombineItems(aValue1->GetAsNumberArray(), aValue2->GetAsNumberArray(), ZeroNumber, lerp, FValue))
    FValid = true;
}

// ---- dimension lists ----

void TSVGValueDimArray::SetAsDimArray(const TSVGDimArray& aValue) {
  FValue = aValue;
  FValid = true;
}

TSVGDimRect TSVGValueDimArray::GetAsDimRect() {
  // Init takes left first, so the stored items 1 2 3 4 are passed as 4, 1, 2, 3.
  if (FValue.size() != 4) return TSVGDimRect::Empty();
  // Stored in CSS order: top, right, bottom, left.
  return TSVGDimRect::Init(FValue[3], FValue[0], FValue[1], FValue[2]);
}

void TSVGValueDimArray::SetAsDimRect(const TSVGDimRect& aValue) {
  // Must match the order that GetAsDimRect indexes.
  FValue = {aValue.Top, aValue.Right, aValue.Bottom, aValue.Left};
  FValid = true;
}

TSVGTransformOrigin TSVGValueDimArray::GetAsTransformOrigin() {
  TSVGTransformOrigin result{SVGDimUndefined(), SVGDimUndefined(), SVGDimUndefined()};
  if (FValue.empty() || FValue.size() > 3) return result;
  result.FXValue = FValue[0];
  if (FValue.size() > 1) result.FYValue = FValue[1];
  if (FValue.size() > 2) result.FZValue = FValue[2];
  return result;
}

bool TSVGValueDimArray::ReadPayload(TSVGCssParser& aParser) { return aParser.ReadDimArray(FValue); }

RefPtr<TSVGValue> TSVGValueDimArray::NewInstance() { return MakeRef<TSVGValueDimArray>(FCaseSensitive); }

void TSVGValueDimArray::AssignPayload(ISVGValue* aValue) { FValue = aValue->GetAsDimArray(); }

void TSVGValueDimArray::Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount,
                            ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  auto add = [aRef, aRepeatCount](const TSVGDimension& aFirst, const TSVGDimension& aSecond) {
    // The repeat count applies inside the dimension's own Add, and aRef is handed on unchecked,
    // null included.
    return TSVGDimension::Add(aFirst, aSecond, aRef, aRepeatCount);
  };
  if (CombineItems(aValue1->GetAsDimArray(), aValue2->GetAsDimArray(), ZeroDimLike, add, FValue)) FValid = true;
}

void TSVGValueDimArray::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  FPercent = aX;
  auto lerp = [this, aRef](const TSVGDimension& aFirst, const TSVGDimension& aSecond) {
    return TSVGDimension::Interpolate(FPercent, aFirst, aSecond, aRef);
  };
  if (CombineItems(aValue1->GetAsDimArray(), aValue2->GetAsDimArray(), ZeroDimLike, lerp, FValue)) FValid = true;
}

// ---- clip rectangles ----

bool TSVGValueClip::ReadPayload(TSVGCssParser& aParser) { return aParser.ReadClipRect(FValue); }

// Without this override the inherited version would make a plain dimension list, which reads its
// text with ReadDimArray instead of ReadClipRect.
RefPtr<TSVGValue> TSVGValueClip::NewInstance() { return MakeRef<TSVGValueClip>(FCaseSensitive); }

// ---- transform origins ----

void TSVGValueTransformOrigin::SetAsTransformOrigin(const TSVGTransformOrigin& aValue) {
  // Three items are stored even when some are undefined, so the inherited GetAsTransformOrigin
  // finds each component at its own index.
  FValue = {aValue.FXValue, aValue.FYValue, aValue.FZValue};
  FValid = true;
}

bool TSVGValueTransformOrigin::ReadPayload(TSVGCssParser& aParser) {
  // What the reader got is kept even when the text then fails.
  TSVGTransformOrigin origin = TSVGTransformOrigin::Init();
  // The result is held back until the list is stored. A component the reader does not set keeps
  // its value from Init.
  const bool ok = aParser.ReadTransformOrigin(origin);
  FValue = {origin.FXValue, origin.FYValue, origin.FZValue};
  return ok;
}

RefPtr<TSVGValue> TSVGValueTransformOrigin::NewInstance() {
  return MakeRef<TSVGValueTransformOrigin>(FCaseSensitive);
}

}  // namespace vekt
