// Numbers, repeat counts, rotate values, lengths and font sizes.

#include <cmath>

#include "Common/Attributes/Values.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/Timing.h"

namespace vekt {

namespace {

// A number or length attribute is that value alone: "44mmx" or "5mm" for
// a plain number is invalid, not the number that starts it.
bool NothingButWhiteSpaceLeft(TSVGCssParser& aParser) {
  aParser.SkipWhiteSpace();
  return aParser.AtEnd();
}

}  // namespace

// ---- numbers ----

void TSVGValueNumber::SetAsNumber(double aValue) {
  FValue = aValue;
  FValid = true;
}

bool TSVGValueNumber::ReadPayload(TSVGCssParser& aParser) {
  return aParser.ReadNumber(FValue) && NothingButWhiteSpaceLeft(aParser);
}

RefPtr<TSVGValue> TSVGValueNumber::NewInstance() { return MakeRef<TSVGValueNumber>(FCaseSensitive); }

void TSVGValueNumber::AssignPayload(ISVGValue* aValue) { FValue = aValue->GetAsNumber(); }

void TSVGValueNumber::Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  const double a = aValue1->GetAsNumber();
  const double b = aValue2->GetAsNumber();
  FValue = b * aRepeatCount + a;
  FValid = true;
}

double TSVGValueNumber::Distance(ISVGValue* aToValue, ISVGRefDimensions*) {
  if (!aToValue) return -1;
  return std::fabs(aToValue->GetAsNumber() - FValue);
}

void TSVGValueNumber::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  const double a = aValue1->GetAsNumber();
  const double b = aValue2->GetAsNumber();
  FValue = a + aX * (b - a);
  FValid = true;
}

// ---- repeat counts ----

TSMILRepeatCount TSVGValueRepeatCount::GetAsRepeatCount() {
  TSMILRepeatCount result;
  result.Init(FValue);
  return result;
}

void TSVGValueRepeatCount::SetAsRepeatCount(const TSMILRepeatCount& aValue) {
  FValue = aValue.FCount;
  FValid = true;
}

bool TSVGValueRepeatCount::ReadPayload(TSVGCssParser& aParser) {
  // What the reader got so far is kept even when the text then fails.
  TSMILRepeatCount count;
  count.Init(FValue);
  const bool ok = aParser.ReadRepeatCount(count);
  FValue = count.FCount;
  return ok;
}

RefPtr<TSVGValue> TSVGValueRepeatCount::NewInstance() { return MakeRef<TSVGValueRepeatCount>(FCaseSensitive); }

// ---- rotate ----

TSVGRotate TSVGValueRotate::GetAsRotate() { return TSVGRotate::Init(FMode, FValue); }

void TSVGValueRotate::SetAsRotate(const TSVGRotate& aValue) {
  FValue = aValue.FValue;
  FMode = aValue.FMode;
  FValid = true;
}

void TSVGValueRotate::Clear() {
  FValue = 0;
  FMode = rmAuto;
}

bool TSVGValueRotate::ReadPayload(TSVGCssParser& aParser) {
  TSVGRotate rotate;
  if (!aParser.ReadRotate(rotate)) return false;
  FValue = rotate.FValue;
  FMode = rotate.FMode;
  return true;
}

RefPtr<TSVGValue> TSVGValueRotate::NewInstance() { return MakeRef<TSVGValueRotate>(FCaseSensitive); }

void TSVGValueRotate::AssignPayload(ISVGValue* aValue) {
  // A copy of a rotate value keeps its mode; another number only gives the
  // angle.
  if (auto* rotate = dynamic_cast<TSVGValueRotate*>(aValue)) {
    FValue = rotate->FValue;
    FMode = rotate->FMode;
    return;
  }
  TSVGValueNumber::AssignPayload(aValue);
}

// ---- lengths ----

void TSVGValueDimension::SetAsDimension(const TSVGDimension& aValue) {
  FValue = aValue;
  FValid = true;
}

bool TSVGValueDimension::ReadPayload(TSVGCssParser& aParser) {
  return aParser.ReadDimension(FValue) && NothingButWhiteSpaceLeft(aParser);
}

RefPtr<TSVGValue> TSVGValueDimension::NewInstance() { return MakeRef<TSVGValueDimension>(FCaseSensitive); }

void TSVGValueDimension::AssignPayload(ISVGValue* aValue) { FValue = aValue->GetAsDimension(); }

void TSVGValueDimension::Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount,
                             ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  FValue = TSVGDimension::Add(aValue1->GetAsDimension(), aValue2->GetAsDimension(), aRef, aRepeatCount);
  FValid = true;
}

double TSVGValueDimension::Distance(ISVGValue* aToValue, ISVGRefDimensions* aRef) {
  if (!aToValue) return -1;
  return TSVGDimension::Distance(FValue, aToValue->GetAsDimension(), aRef);
}

void TSVGValueDimension::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX,
                                     ISVGRefDimensions* aRef) {
  if (!aValue1 || !aValue2) return;
  FValue = TSVGDimension::Interpolate(aX, aValue1->GetAsDimension(), aValue2->GetAsDimension(), aRef);
  FValid = true;
}

// ---- font sizes ----

TSVGFontSize TSVGValueFontSize::GetAsFontSize() { return TSVGFontSize::Init(fsValue, FValue); }

void TSVGValueFontSize::SetAsFontSize(const TSVGFontSize& aValue) {
  // larger and smaller are kept as the percentages of the parent's size
  // they stand for, so that they stay relative to the parent.
  if (aValue.Mode == fsLarger) {
    FValue = SVGDim(100 * kFontSizeStep, dimPerc);
  } else if (aValue.Mode == fsSmaller) {
    FValue = SVGDim(100 / kFontSizeStep, dimPerc);
  } else {
    FValue = aValue.ConvertToDim();
  }
  FValid = true;
}

bool TSVGValueFontSize::ReadPayload(TSVGCssParser& aParser) {
  TSVGFontSize size;
  // A size followed by anything else ("30foo", a unit not known here) is
  // no size: the value is invalid rather than read as its number alone.
  if (!aParser.ReadFontSize(size) || !NothingButWhiteSpaceLeft(aParser)) return false;
  SetAsFontSize(size);
  return true;
}

RefPtr<TSVGValue> TSVGValueFontSize::NewInstance() { return MakeRef<TSVGValueFontSize>(FCaseSensitive); }

}  // namespace vekt
