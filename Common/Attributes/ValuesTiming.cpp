// Keyword values, times and begin/end timing lists.

#include <cstring>

#include "Common/Attributes/Values.h"
#include "Common/Core/Timing.h"

namespace vekt {

namespace {

// The record with every byte of its value area zero: the first member of
// every kind, integer 0.
TSVGEnumeration ClearedEnumeration(TSVGAttrDataType aDataType) {
  TSVGEnumeration result;
  std::memset(static_cast<void*>(&result), 0, sizeof(result));
  result.FDataType = aDataType;
  return result;
}

}  // namespace

// ---- keyword values ----

TSVGValueEnumeration::TSVGValueEnumeration(TSVGAttrDataType aDataType, bool aCaseSensitive)
    : TSVGValue(aCaseSensitive), FValue(ClearedEnumeration(aDataType)) {}

void TSVGValueEnumeration::SetAsEnumeration(const TSVGEnumeration& aValue) {
  FValue = aValue;
  FValid = true;
}

void TSVGValueEnumeration::Clear() { FValue = ClearedEnumeration(FValue.FDataType); }

bool TSVGValueEnumeration::ReadPayload(TSVGCssParser& aParser) {
  if (!aParser.ReadEnumeration(FValue)) return false;
  // An oblique style may go on with its angle ("oblique 10deg").
  if (FValue.FDataType == adtFontStyle && FValue.FontStyle == sfsOblique) return true;
  return !IsSingleWord(FValue.FDataType) || NothingMoreFollows(aParser);
}

// The kinds whose value is one keyword, one length or one angle: "10 20",
// "10foo", "30px" for a marker's orient or "none foo" is invalid, not the
// value it starts with. Kinds read from several words (text-decoration,
// preserveAspectRatio, enable-background), the other angles and numbers,
// and the animation timing keywords are left as they read.
bool TSVGValueEnumeration::IsSingleWord(TSVGAttrDataType aDataType) {
  switch (aDataType) {
    case adtBaselineShift:
    case adtSpacing:
    case adtDisplay:
    case adtVisibility:
    case adtFillRule:
    case adtStrokeCap:
    case adtStrokeJoin:
    case adtTextAnchor:
    case adtWritingMode:
    case adtDirection:
    case adtUnicodeBidi:
    case adtOverflow:
    case adtColorSpace:
    case adtSpreadMethod:
    case adtObjectUnits:
    case adtEdgeMode:
    case adtCompositeOperator:
    case adtMorphologyOperator:
    case adtColorMatrixType:
    case adtColorMatrix:
    case adtColorComponent:
    case adtStitchTiles:
    case adtTurbulenceType:
    case adtLengthAdjust:
    case adtMarkerUnits:
    case adtMarkerOrient:
    case adtFontStyle:
    case adtFontWeight:
    case adtFontStretch:
    case adtFontVariant:
    case adtWhiteSpace: return true;
    default: return false;
  }
}

RefPtr<TSVGValue> TSVGValueEnumeration::NewInstance() {
  return MakeRef<TSVGValueEnumeration>(FValue.FDataType, FCaseSensitive);
}

void TSVGValueEnumeration::AssignPayload(ISVGValue* aValue) { FValue = aValue->GetAsEnumeration(); }

// ---- times ----

void TSVGValueTime::SetAsTime(const TSMILTime& aValue) {
  FTime = aValue;
  FValid = true;
}

bool TSVGValueTime::ReadPayload(TSVGCssParser& aParser) { return aParser.ReadTimeInstance(FTime); }

RefPtr<TSVGValue> TSVGValueTime::NewInstance() { return MakeRef<TSVGValueTime>(FCaseSensitive); }

void TSVGValueTime::AssignPayload(ISVGValue* aValue) { FTime = aValue->GetAsTime(); }

// ---- timing lists ----

void TSVGValueTimingList::SetAsTimingList(const std::vector<TSMILTiming>& aValue) {
  FList = aValue;
  FValid = true;
}

bool TSVGValueTimingList::ReadPayload(TSVGCssParser& aParser) {
  FList.clear();
  // Each further item needs a ";" to be consumed, so the loop ends within
  // the length of the text. Anything after the last item that is not ";"
  // is ignored.
  while (!aParser.AtEnd()) {
    TSMILTiming timing;
    if (!aParser.ReadTiming(timing)) return false;
    FList.push_back(std::move(timing));
    aParser.SkipWhiteSpace();
    if (!aParser.ReadValue(";")) break;
  }
  return true;
}

RefPtr<TSVGValue> TSVGValueTimingList::NewInstance() { return MakeRef<TSVGValueTimingList>(FCaseSensitive); }

void TSVGValueTimingList::AssignPayload(ISVGValue* aValue) {
  // A copy of our own list: the source may be this very value.
  std::vector<TSMILTiming> items = aValue->GetAsTimingList();
  FList = std::move(items);
}

}  // namespace vekt
