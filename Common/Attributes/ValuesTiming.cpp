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
  // A baseline shift or a spacing holds one length: "10 20" or "10foo" is
  // invalid, not the length it starts with.
  if (FValue.FDataType != adtBaselineShift && FValue.FDataType != adtSpacing) return true;
  aParser.SkipWhiteSpace();
  return aParser.AtEnd();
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
