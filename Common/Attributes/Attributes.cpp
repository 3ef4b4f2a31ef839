#include "Common/Attributes/Attributes.h"

namespace vekt {

namespace {

TSVGAttrDataType DataTypeOfName(const std::string& aLocalName) {
  TSVGAttrDataType result = adtUnknown;
  TryConvertAttrDataType(aLocalName, false, result);
  return result;
}

}  // namespace

TSVGAttribute::TSVGAttribute(ISVGElement* aParentNode, const std::string& aLocalName, TSVGAttrSource aAttrSource,
                             TSVGAttrDataType aAttrDataType)
    : FAttrSource(aAttrSource),
      FAttrDataType(aAttrDataType),
      FLocalName(aLocalName),
      FCaseSensitive(aAttrSource == asXML) {
  SetWeak(FWParentNode, aParentNode);
  TryConvertAttrType(FLocalName, FCaseSensitive, FAttrType);
}

TSVGAttribute::TSVGAttribute(const std::string& aLocalName)
    : TSVGAttribute(nullptr, aLocalName, asCSS, DataTypeOfName(aLocalName)) {}

TSVGAttribute::~TSVGAttribute() { FWParentNode = nullptr; }

RefPtr<ISVGValue> TSVGAttribute::GetValue() {
  if (!FValue) FValue = TSVGValue::CreateValue(FAttrDataType, FCaseSensitive);
  return FValue;
}

void TSVGAttribute::SetValue(ISVGValue* aValue) { FValue = aValue; }

ISVGValue& TSVGAttribute::ValueFor(TSVGAttrDataType aDataType) {
  FAttrDataType = aDataType;
  GetValue();
  return *FValue;
}

std::string TSVGAttribute::GetErrorMsg() { return GetValue()->GetErrorMsg(); }
bool TSVGAttribute::GetInherit() { return GetValue()->GetInherit(); }
std::string TSVGAttribute::GetNodeValue() { return GetValue()->GetAsString(); }
bool TSVGAttribute::GetValid() { return GetValue()->GetValid(); }

TSVGCssParser& TSVGAttribute::GetParser() {
  GetValue();
  return FValue->GetParser();
}

void TSVGAttribute::SetNodeValue(const std::string& aValue) {
  GetValue()->SetAsString(aValue);
  DoChange();
}

void TSVGAttribute::DoChange() {
  if (!FOnChange) return;
  // The callback may replace or drop this attribute's handler (or the
  // attribute itself), so it runs from a copy and nothing is touched after.
  const TProcAttributeChange onChange = FOnChange;
  onChange(this);
}

TAlphaColor TSVGAttribute::GetAsColor() { return GetValue()->GetAsColor(); }
TSVGDimRect TSVGAttribute::GetAsDimRect() { return GetValue()->GetAsDimRect(); }
TSVGDimension TSVGAttribute::GetAsDimension() { return GetValue()->GetAsDimension(); }
TSVGDimArray TSVGAttribute::GetAsDimArray() { return GetValue()->GetAsDimArray(); }
TSVGIri TSVGAttribute::GetAsIri() { return GetValue()->GetAsIri(); }
double TSVGAttribute::GetAsNumber() { return GetValue()->GetAsNumber(); }
TSVGNumberArray TSVGAttribute::GetAsNumArray() { return GetValue()->GetAsNumberArray(); }
TSVGPaint TSVGAttribute::GetAsPaint() { return GetValue()->GetAsPaint(); }
TSVGPaintColor TSVGAttribute::GetAsPaintColor() { return GetValue()->GetAsPaintColor(); }
TSVGRect TSVGAttribute::GetAsRect() { return GetValue()->GetAsRect(); }
TSMILRepeatCount TSVGAttribute::GetAsRepeatCount() { return GetValue()->GetAsRepeatCount(); }
TSVGRotate TSVGAttribute::GetAsRotate() { return GetValue()->GetAsRotate(); }
std::string TSVGAttribute::GetAsString() { return GetValue()->GetAsString(); }
TSMILTime TSVGAttribute::GetAsTime() { return GetValue()->GetAsTime(); }
std::vector<TSMILTiming> TSVGAttribute::GetAsTimingList() { return GetValue()->GetAsTimingList(); }
TSVGTransformList TSVGAttribute::GetAsTransform() { return GetValue()->GetAsTransformList(); }
TSVGTransformOrigin TSVGAttribute::GetAsTransformOrigin() { return GetValue()->GetAsTransformOrigin(); }
std::string TSVGAttribute::GetAsUnicodeString() { return GetValue()->GetAsString(); }

TSVGFontSize TSVGAttribute::GetAsFontSize() {
  if (!GetValid()) return TSVGFontSize::Init(fsValue, SVGDim(12, dimDefault));
  return FValue->GetAsFontSize();
}

void TSVGAttribute::SetAsColor(uint32_t aValue) { ValueFor(adtColor).SetAsColor(aValue); }
void TSVGAttribute::SetAsDimension(const TSVGDimension& aValue) { ValueFor(adtDimension).SetAsDimension(aValue); }
void TSVGAttribute::SetAsDimRect(const TSVGDimRect& aValue) { ValueFor(adtDimArray).SetAsDimRect(aValue); }
void TSVGAttribute::SetAsDimArray(const TSVGDimArray& aValue) { ValueFor(adtDimArray).SetAsDimArray(aValue); }
void TSVGAttribute::SetAsFontSize(const TSVGFontSize& aValue) { ValueFor(adtFontSize).SetAsFontSize(aValue); }
void TSVGAttribute::SetAsIri(const TSVGIri& aValue) { ValueFor(adtIri).SetAsIri(aValue); }
void TSVGAttribute::SetAsNumber(double aValue) { ValueFor(adtNumber).SetAsNumber(aValue); }
void TSVGAttribute::SetAsNumArray(const TSVGNumberArray& aValue) {
  ValueFor(adtNumArray).SetAsNumberArray(aValue);
}
void TSVGAttribute::SetAsPaint(const TSVGPaint& aValue) { ValueFor(adtPaint).SetAsPaint(aValue); }
void TSVGAttribute::SetAsPaintColor(const TSVGPaintColor& aValue) {
  ValueFor(adtPaintColor).SetAsPaintColor(aValue);
}
void TSVGAttribute::SetAsRect(const TSVGRect& aValue) { ValueFor(adtNumArray).SetAsRect(aValue); }
void TSVGAttribute::SetAsRepeatCount(const TSMILRepeatCount& aValue) {
  ValueFor(adtRepeatCount).SetAsRepeatCount(aValue);
}
void TSVGAttribute::SetAsRotate(const TSVGRotate& aValue) { ValueFor(adtRotate).SetAsRotate(aValue); }
void TSVGAttribute::SetAsString(const std::string& aValue) { ValueFor(adtString).SetAsString(aValue); }
void TSVGAttribute::SetAsTime(const TSMILTime& aValue) { ValueFor(adtTime).SetAsTime(aValue); }
void TSVGAttribute::SetAsTimingList(const std::vector<TSMILTiming>& aValue) {
  ValueFor(adtTimingList).SetAsTimingList(aValue);
}
void TSVGAttribute::SetAsTransform(const TSVGTransformList& aValue) {
  ValueFor(adtTransform).SetAsTransformList(aValue);
}
// A fresh attribute gets a transform-origin value (a plain length list would
// refuse the origin).
void TSVGAttribute::SetAsTransformOrigin(const TSVGTransformOrigin& aValue) {
  ValueFor(adtTransformOrigin).SetAsTransformOrigin(aValue);
}
void TSVGAttribute::SetAsUnicodeString(const std::string& aValue) {
  ValueFor(adtUnicodeString).SetAsString(aValue);
}

TSVGEnumeration TSVGAttribute::EnumerationOf(TSVGAttrDataType aDataType) {
  const TSVGEnumeration record = GetValue()->GetAsEnumeration();
  // Reading a member the record does not hold would give a meaningless
  // value; colour-matrix attributes hold their type under adtColorMatrix.
  const bool sameKind = record.FDataType == aDataType ||
                        (aDataType == adtColorMatrixType && record.FDataType == adtColorMatrix);
  if (!sameKind) throw Exception("Invalid cast");
  return record;
}

void TSVGAttribute::SetEnumeration(const TSVGEnumeration& aValue) {
  ValueFor(aValue.FDataType).SetAsEnumeration(aValue);
}

#define VEKT_DEFINE_ENUM_ACCESSOR(Kind, Type, Param)                               \
  Type TSVGAttribute::GetAs##Kind() { return EnumerationOf(adt##Kind).Kind; } \
  void TSVGAttribute::SetAs##Kind(Param aValue) {                                  \
    TSVGEnumeration record;                                                        \
    record.Init(aValue);                                                           \
    SetEnumeration(record);                                                        \
  }
VEKT_SVG_ENUM_ACCESSORS(VEKT_DEFINE_ENUM_ACCESSOR)
#undef VEKT_DEFINE_ENUM_ACCESSOR

}  // namespace vekt
