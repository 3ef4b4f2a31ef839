/*
 * Keeps one attribute's name, source, data type and value, and tells a single listener when its
 * text is set. Reads go through Value(), which creates the value object on first use; typed
 * setters go through ValueFor(), which records the data type first. FListener is either a borrowed
 * object or a callback wrapper the attribute owns, and FOwnsListener says which, so the two must
 * change together. Of the setters here, only SetNodeValue calls DoChange itself.
 */
#include "Common/Attributes/Attributes.h"

#include <utility>

namespace vekt {

namespace {

// The result starts as adtUnknown, so a name for which the lookup sets nothing keeps that type.
TSVGAttrDataType DataTypeOfName(const std::string& aLocalName) {
  TSVGAttrDataType result = adtUnknown;
  TryConvertAttrDataType(aLocalName, false, result);
  return result;
}

// A change callback given as a function, kept by the attribute.
class TCallbackListener final : public TSVGAttributeListener {
 public:
  explicit TCallbackListener(TProcAttributeChange aProc) : Proc(std::move(aProc)) {}
  void AttributeChanged(ISVGAttribute* aAttr) override { Proc(aAttr); }

  // Public because GetOnChange hands out a copy and DoChange runs one.
  TProcAttributeChange Proc;
};

}  // namespace

// Case sensitivity is settled once from the source: true for asXML, false for anything else. It
// steers the name lookup here and is passed on later when Value() creates the value.
TSVGAttribute::TSVGAttribute(ISVGElement* aParentNode, const std::string& aLocalName, TSVGAttrSource aAttrSource,
                             TSVGAttrDataType aAttrDataType)
    : FAttrSource(aAttrSource),
      FAttrDataType(aAttrDataType),
      FCaseSensitive(aAttrSource == asXML) {
  SetWeak(FWParentNode, aParentNode);
  FLocalName = TSVGAtom(aLocalName);
  TryConvertAttrType(aLocalName, FCaseSensitive, FAttrType);
}

// An attribute with no parent element: it counts as CSS, so it is not case-sensitive, and takes
// its data type from its name.
TSVGAttribute::TSVGAttribute(const std::string& aLocalName)
    : TSVGAttribute(nullptr, aLocalName, asCSS, DataTypeOfName(aLocalName)) {}

TSVGAttribute::~TSVGAttribute() {
  DropListener();
  FWParentNode = nullptr;
}

// Both fields are reset before the delete, so nothing can reach the dying wrapper through them.
// The cast is needed because the listener base has a protected, non-virtual destructor;
// FOwnsListener guarantees that the object really is a TCallbackListener.
void TSVGAttribute::DropListener() {
  TSVGAttributeListener* listener = std::exchange(FListener, nullptr);
  if (std::exchange(FOwnsListener, false)) delete static_cast<TCallbackListener*>(listener);
}

// Gives an empty function when there is no listener and a copy of the stored callback when the
// attribute owns one. For a borrowed listener it wraps the bare pointer, so the returned function
// must not be called after that listener is gone.
TProcAttributeChange TSVGAttribute::GetOnChange() {
  if (!FListener) return nullptr;
  if (FOwnsListener) return static_cast<TCallbackListener*>(FListener)->Proc;
  TSVGAttributeListener* listener = FListener;
  return [listener](ISVGAttribute* aAttr) { listener->AttributeChanged(aAttr); };
}

void TSVGAttribute::SetOnChange(TProcAttributeChange aValue) {
  // A callback of somebody else's must stay with this very attribute.
  FReadFromText = false;
  // The old callback may be the one running now (it may replace itself):
  // it goes only after the new one is in place, and a running callback
  // works from its own copy (DoChange).
  TSVGAttributeListener* old = FListener;
  // Read before the flag is overwritten below: when a callback replaces a borrowed listener this
  // is false, and the borrowed object is not deleted.
  const bool ownedOld = FOwnsListener;
  // An empty function stores no wrapper at all, which removes the handler and means DoChange never
  // calls an empty function.
  FListener = aValue ? new TCallbackListener(std::move(aValue)) : nullptr;
  FOwnsListener = FListener != nullptr;
  if (ownedOld) delete static_cast<TCallbackListener*>(old);
}

// The listener stays the caller's and must outlive its use here. DropListener has left
// FOwnsListener false, so this pointer is never deleted by the attribute.
void TSVGAttribute::SetListener(TSVGAttributeListener* aListener) {
  DropListener();
  FListener = aListener;
}

RefPtr<ISVGValue> TSVGAttribute::GetValue() {
  // Whoever gets the value may change it behind the attribute's back.
  FReadFromText = false;
  return RefPtr<ISVGValue>(&Value());
}

// A count above one means somebody besides this attribute holds the value. Asking does not create
// a value; without one the answer is false.
bool TSVGAttribute::GetValueShared() const noexcept { return FValue && FValue->RefCount() > 1; }

// FAttrDataType matters only at the moment of creation; changing it later does not rebuild an
// existing value.
ISVGValue& TSVGAttribute::Value() {
  if (!FValue) FValue = TSVGValue::CreateValue(FAttrDataType, FCaseSensitive);
  return *FValue;
}

// Puts another value object in place without touching FAttrDataType or notifying the listener.
// After a null, the next Value() call creates a new one.
void TSVGAttribute::SetValue(ISVGValue* aValue) {
  FReadFromText = false;
  FValue = aValue;
}

// An existing value object is kept and receives the new data; the type picks the kind of value
// only when there is none yet.
ISVGValue& TSVGAttribute::ValueFor(TSVGAttrDataType aDataType) {
  FReadFromText = false;
  FAttrDataType = aDataType;
  return Value();
}

std::string TSVGAttribute::GetErrorMsg() { return Value().GetErrorMsg(); }
bool TSVGAttribute::GetInherit() { return Value().GetInherit(); }
// The cast throws std::bad_cast for a value not built on TSVGValue. The view does not own its
// characters, so don't keep it across a change of the value.
std::string_view TSVGAttribute::TextView() { return dynamic_cast<TSVGValue&>(Value()).TextView(); }

std::string TSVGAttribute::GetNodeValue() { return Value().GetAsString(); }
bool TSVGAttribute::GetValid() { return Value().GetValid(); }

TSVGCssParser& TSVGAttribute::GetParser() { return Value().GetParser(); }

// The listener is told last, so it sees the new value and may even drop the attribute. There is no
// comparison with the old text: setting the same text again notifies too.
void TSVGAttribute::SetNodeValue(const std::string& aValue) {
  FReadFromText = false;
  Value().SetAsString(aValue);
  DoChange();
}

void TSVGAttribute::DoChange() {
  if (!FListener) return;
  // The callback may replace or drop this attribute's handler (or the
  // attribute itself), so it runs from a copy and nothing is touched after.
  if (!FOwnsListener) {
    TSVGAttributeListener* listener = FListener;
    listener->AttributeChanged(this);
    return;
  }
  const TProcAttributeChange onChange = static_cast<TCallbackListener*>(FListener)->Proc;
  onChange(this);
}

// These getters forward to Value(), so reading an attribute that has no value yet creates one
// instead of failing on a null pointer. They leave FReadFromText as it is.
TAlphaColor TSVGAttribute::GetAsColor() { return Value().GetAsColor(); }
TSVGDimRect TSVGAttribute::GetAsDimRect() { return Value().GetAsDimRect(); }
TSVGDimension TSVGAttribute::GetAsDimension() { return Value().GetAsDimension(); }
TSVGDimArray TSVGAttribute::GetAsDimArray() { return Value().GetAsDimArray(); }
TSVGIri TSVGAttribute::GetAsIri() { return Value().GetAsIri(); }
double TSVGAttribute::GetAsNumber() { return Value().GetAsNumber(); }
TSVGNumberArray TSVGAttribute::GetAsNumArray() { return Value().GetAsNumberArray(); }
TSVGPaint TSVGAttribute::GetAsPaint() { return Value().GetAsPaint(); }
TSVGPaintColor TSVGAttribute::GetAsPaintColor() { return Value().GetAsPaintColor(); }
TSVGRect TSVGAttribute::GetAsRect() { return Value().GetAsRect(); }
TSMILRepeatCount TSVGAttribute::GetAsRepeatCount() { return Value().GetAsRepeatCount(); }
TSVGRotate TSVGAttribute::GetAsRotate() { return Value().GetAsRotate(); }
std::string TSVGAttribute::GetAsString() { return Value().GetAsString(); }
TSMILTime TSVGAttribute::GetAsTime() { return Value().GetAsTime(); }
std::vector<TSMILTiming> TSVGAttribute::GetAsTimingList() { return Value().GetAsTimingList(); }
TSVGTransformList TSVGAttribute::GetAsTransform() { return Value().GetAsTransformList(); }
TSVGTransformOrigin TSVGAttribute::GetAsTransformOrigin() { return Value().GetAsTransformOrigin(); }
std::string TSVGAttribute::GetAsUnicodeString() { return Value().GetAsString(); }

// An invalid value reads as a size of 12 in the default unit. Using FValue directly afterwards is
// fine because GetValid has already gone through Value(), which creates it.
TSVGFontSize TSVGAttribute::GetAsFontSize() {
  if (!GetValid()) return TSVGFontSize::Init(fsValue, SVGDim(12, dimDefault));
  return FValue->GetAsFontSize();
}

void TSVGAttribute::SetAsColor(uint32_t aValue) { ValueFor(adtColor).SetAsColor(aValue); }
void TSVGAttribute::SetAsDimension(const TSVGDimension& aValue) { ValueFor(adtDimension).SetAsDimension(aValue); }
// Rectangles are recorded under a list type: this one as adtDimArray, the plain one in SetAsRect
// as adtNumArray.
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
// Stores the text just as SetAsString does; only the recorded data type differs.
void TSVGAttribute::SetAsUnicodeString(const std::string& aValue) {
  ValueFor(adtUnicodeString).SetAsString(aValue);
}

// The exception works one way only: asking for adtColorMatrixType accepts a record tagged
// adtColorMatrix, while asking for adtColorMatrix of a record tagged adtColorMatrixType throws.
TSVGEnumeration TSVGAttribute::EnumerationOf(TSVGAttrDataType aDataType) {
  const TSVGEnumeration record = Value().GetAsEnumeration();
  // Reading a member the record does not hold would give a meaningless
  // value; colour-matrix attributes hold their type under adtColorMatrix.
  const bool sameKind = record.FDataType == aDataType ||
                        (aDataType == adtColorMatrixType && record.FDataType == adtColorMatrix);
  if (!sameKind) throw Exception("Invalid cast");
  return record;
}

// The record brings its own data type, so the attribute's type follows whatever the record was
// initialised with.
void TSVGAttribute::SetEnumeration(const TSVGEnumeration& aValue) {
  ValueFor(aValue.FDataType).SetAsEnumeration(aValue);
}

// Kind is used three ways: in the method names, in the adt constant and as the record's member
// name. An entry in the accessor list therefore has to spell all three alike. The getter checks
// the tag through EnumerationOf before it reads the member.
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
