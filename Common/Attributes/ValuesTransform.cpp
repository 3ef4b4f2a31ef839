// Transform-list values and their item-by-item animation arithmetic.

#include <algorithm>
#include <optional>

#include "Common/Attributes/ValuesList.h"
#include "Common/Core/GeomUtility.h"

namespace vekt {

namespace {

// Two items can be combined item by item when they are of the same known
// kind; a missing item is stood in for by a neutral copy of the other one.
bool ItemsMatch(const TSVGTransformList& aA, const TSVGTransformList& aB, size_t aIndex) {
  const bool inA = aIndex < aA.size();
  const bool inB = aIndex < aB.size();
  if (inA && inB)
    return aA[aIndex].FTransformType == aB[aIndex].FTransformType && aA[aIndex].FTransformType != ttUnknown;
  const TSVGTransform& present = inA ? aA[aIndex] : aB[aIndex];
  return present.FTransformType != ttUnknown;
}

// The items aList[aLast] ... aList[0] as one matrix: the item nearest the
// end of the list acts first, as it does on the element.
TSVGMatrix ComposeFrom(const TSVGTransformList& aList, size_t aLast, ISVGRefDimensions* aRef) {
  TSVGMatrix result = TSVGMatrix::CreateIdentity();
  if (aList.empty()) return result;
  for (size_t i = std::min(aLast, aList.size() - 1) + 1; i-- > 0;)
    result = MatrixMultiply(result, aList[i].CalcMatrix(aRef));
  return result;
}

// Pairs the items of aA and aB from the end. aPair combines two items of the
// same kind, aNeutral turns a copy of an item into its neutral form. Where a
// pair does not match, the rest of both lists down to the start collapses
// into one matrix item made by aJoin of the two composed matrices.
template <typename Neutral, typename Pair, typename Join>
TSVGTransformList CombineLists(const TSVGTransformList& aA, const TSVGTransformList& aB, ISVGRefDimensions* aRef,
                               Neutral aNeutral, Pair aPair, Join aJoin) {
  const size_t n = std::max(aA.size(), aB.size());
  TSVGTransformList result(n);
  std::optional<size_t> mismatch;
  for (size_t i = n; i-- > 0;) {
    if (!ItemsMatch(aA, aB, i)) {
      mismatch = i;
      break;
    }
    if (i >= aA.size()) {
      TSVGTransform neutral = aB[i];
      aNeutral(neutral);
      result[i] = aPair(neutral, aB[i]);
    } else if (i >= aB.size()) {
      TSVGTransform neutral = aA[i];
      aNeutral(neutral);
      result[i] = aPair(aA[i], neutral);
    } else {
      result[i] = aPair(aA[i], aB[i]);
    }
  }
  if (!mismatch) return result;
  const size_t k = *mismatch;
  result[k].SetMatrix(aJoin(ComposeFrom(aA, k, aRef), ComposeFrom(aB, k, aRef)));
  result.erase(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(k));
  return result;
}

}  // namespace

void TSVGValueTransform::SetAsTransformList(const TSVGTransformList& aValue) {
  FValue = aValue;
  FValid = true;
}

TSVGTransform TSVGValueTransform::GetAsTransform() {
  if (!FValue.empty()) return FValue.front();
  TSVGTransform identity;
  identity.SetMatrix(TSVGMatrix::CreateIdentity());
  return identity;
}

void TSVGValueTransform::SetAsTransform(const TSVGTransform& aValue) {
  FValue = {aValue};
  FValid = true;
}

bool TSVGValueTransform::ReadPayload(TSVGCssParser& aParser) { return aParser.ReadTransformList(FValue); }

RefPtr<TSVGValue> TSVGValueTransform::NewInstance() { return MakeRef<TSVGValueTransform>(FCaseSensitive); }

void TSVGValueTransform::AssignPayload(ISVGValue* aValue) { FValue = aValue->GetAsTransformList(); }

void TSVGValueTransform::Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount,
                             ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  const TSVGTransformList a = aValue1->GetAsTransformList();
  const TSVGTransformList b = aValue2->GetAsTransformList();
  const size_t n = std::max(a.size(), b.size());
  if (n == 0 || n > kSVGMaxValueListItems) return;
  FValue = CombineLists(
      a, b, aRef, [](TSVGTransform& aItem) { aItem.SetZero(); },
      [aRef, aRepeatCount](const TSVGTransform& aFirst, const TSVGTransform& aSecond) {
        return TSVGTransform::Add(aFirst, aSecond, aRef, aRepeatCount);
      },
      [](const TSVGMatrix& aM1, const TSVGMatrix& aM2) { return TSVGMatrix::Multiply(aM1, aM2); });
  FValid = true;
}

void TSVGValueTransform::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  const TSVGTransformList a = aValue1->GetAsTransformList();
  const TSVGTransformList b = aValue2->GetAsTransformList();
  const size_t n = std::max(a.size(), b.size());
  if (n > kSVGMaxValueListItems) return;
  if (n == 0) {
    FValue.clear();
    return;
  }
  FValue = CombineLists(
      a, b, aRef, [](TSVGTransform& aItem) { aItem.SetIdentity(); },
      [aRef, aX](const TSVGTransform& aFirst, const TSVGTransform& aSecond) {
        return TSVGTransform::Interpolate(aX, aFirst, aSecond, aRef);
      },
      [aX](const TSVGMatrix& aM1, const TSVGMatrix& aM2) { return TSVGMatrix::Interpolate(aX, aM1, aM2); });
  FValid = true;
}

}  // namespace vekt
