#pragma once
// The one attribute class of the element tree and the style machinery:
// presentation attributes, items of style attributes, style-sheet rules and
// keyframe steps. An attribute knows its name, where it came from, the
// presentation property it stands for and the data type that selects the
// class of its value; the value is created on first use. Every typed
// accessor goes through the value.

#include <string>

#include "Common/Attributes/AttributeListener.h"
#include "Common/Attributes/Values.h"

namespace vekt {

// The keyword-valued accessors: kind, result type, setter parameter type.
// Each reads or writes the member of the value's TSVGEnumeration record of
// the same name; the setter's data type is adt<kind>.
#define VEKT_SVG_ENUM_ACCESSORS(X)                                        \
  X(Accumulate, TSVGAccumulate, TSVGAccumulate)                           \
  X(Additive, TSVGAdditive, TSVGAdditive)                                 \
  X(ArabicForm, TSVGGlyphArabicForm, TSVGGlyphArabicForm)                 \
  X(AttributeSource, TSVGAttrSource, TSVGAttrSource)                      \
  X(BaselineShift, TSVGBaselineShift, const TSVGBaselineShift&)           \
  X(BlendMode, TSVGBlendMode, TSVGBlendMode)                              \
  X(Boolean, bool, bool)                                                  \
  X(CalcMode, TSVGCalcMode, TSVGCalcMode)                                 \
  X(ColorComponent, TSVGColorComponent, TSVGColorComponent)               \
  X(ColorMatrixType, TSVGColorMatrixType, TSVGColorMatrixType)            \
  X(ColorSpace, TSVGColorSpace, TSVGColorSpace)                           \
  X(CompositeOperator, TSVGCompositeOperator, TSVGCompositeOperator)      \
  X(Direction, TSVGDirection, TSVGDirection)                              \
  X(Display, TSVGDisplay, TSVGDisplay)                                    \
  X(EdgeMode, TSVGEdgeMode, TSVGEdgeMode)                                 \
  X(EnableBackground, TSVGEnableBackground, const TSVGEnableBackground&)  \
  X(Fill, TSVGFill, TSVGFill)                                             \
  X(FillRule, TSVGFillRule, TSVGFillRule)                                 \
  X(FilterFunctionType, TSVGFilterFunctionType, TSVGFilterFunctionType)   \
  X(FontStretch, TSVGFontStretch, TSVGFontStretch)                        \
  X(FontStyle, TSVGFontStyle, TSVGFontStyle)                              \
  X(FontVariant, TSVGFontVariant, TSVGFontVariant)                        \
  X(FontWeight, TSVGFontWeight, TSVGFontWeight)                           \
  X(GlyphOrientation, TSVGGlyphOrientation, TSVGGlyphOrientation)        \
  X(Integer, int32_t, int32_t)                                            \
  X(IsolationMode, TSVGIsolationMode, TSVGIsolationMode)                  \
  X(LengthAdjust, TSVGLengthAdjust, TSVGLengthAdjust)                     \
  X(MarkerOrient, TSVGMarkerOrient, const TSVGMarkerOrient&)              \
  X(MarkerUnits, TSVGMarkerUnits, TSVGMarkerUnits)                        \
  X(MorphologyOperator, TSVGMorphologyOperator, TSVGMorphologyOperator)   \
  X(ObjectUnits, TSVGObjectUnits, TSVGObjectUnits)                        \
  X(Overflow, TSVGOverflow, TSVGOverflow)                                 \
  X(PointerEventsType, TSVGPointerEventsType, TSVGPointerEventsType)      \
  X(PreserveAspectRatio, TSVGPreserveAspectRatio, const TSVGPreserveAspectRatio&) \
  X(Restart, TSVGRestart, TSVGRestart)                                    \
  X(Spacing, TSVGSpacing, const TSVGSpacing&)                             \
  X(SpreadMethod, TSVGSpreadMethod, TSVGSpreadMethod)                     \
  X(StitchTiles, TSVGStitchTiles, TSVGStitchTiles)                        \
  X(StrokeCap, TSVGStrokeCap, TSVGStrokeCap)                              \
  X(StrokeJoin, TSVGStrokeJoin, TSVGStrokeJoin)                           \
  X(TextAlign, TSVGTextAlign, TSVGTextAlign)                              \
  X(TextAnchor, TSVGTextAnchor, TSVGTextAnchor)                           \
  X(TextDecoration, TSVGTextDecoration, TSVGTextDecoration)               \
  X(TransformBox, TSVGTransformBox, TSVGTransformBox)                     \
  X(TransformType, TSVGTransformType, TSVGTransformType)                  \
  X(TurbulenceType, TSVGTurbulenceType, TSVGTurbulenceType)               \
  X(UnicodeBidi, TSVGUnicodeBidi, TSVGUnicodeBidi)                        \
  X(Visibility, TSVGVisibility, TSVGVisibility)                           \
  X(WhiteSpace, TSVGWhiteSpace, TSVGWhiteSpace)                           \
  X(WritingMode, TSVGWritingMode, TSVGWritingMode)

class TSVGAttribute : public TInterfacedObject, public virtual ISVGAttribute {
 public:
  // An attribute of an element. The name's presentation property is looked
  // up exactly for XML attributes and case-insensitively otherwise; a
  // namespace prefix is ignored for the lookup but kept in LocalName.
  TSVGAttribute(ISVGElement* aParentNode, const std::string& aLocalName, TSVGAttrSource aAttrSource,
                TSVGAttrDataType aAttrDataType);
  // A CSS property made from its name alone (style sheets, keyframes): the
  // data type comes from the name, adtUnknown for names not known.
  explicit TSVGAttribute(const std::string& aLocalName);
  ~TSVGAttribute() override;
  TSVGAttribute(const TSVGAttribute&) = delete;
  TSVGAttribute& operator=(const TSVGAttribute&) = delete;

  TSVGAttribute* OwnAttribute() noexcept override { return this; }
  TSVGAttrSource GetAttrSource() override { return FAttrSource; }
  TSVGAttrType GetAttrType() override { return FAttrType; }
  TSVGAttrDataType GetDataType() override { return FAttrDataType; }
  bool GetCaseSensitive() const { return FCaseSensitive; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool aValue) { FReadOnly = aValue; }
  std::string GetLocalName() override { return FLocalName.Str(); }
  const TSVGAtom& LocalName() const { return FLocalName; }
  ISVGElement* GetParentNode() override { return FWParentNode; }
  // A listener set with SetListener is returned as a callback that calls it.
  TProcAttributeChange GetOnChange() override;
  void SetOnChange(TProcAttributeChange aValue) override;
  // Changes go to aListener, which is not owned and must stay until it is
  // replaced; null for none. Replaces any change callback.
  void SetListener(TSVGAttributeListener* aListener);

  // The value, created for the current data type when there is none yet.
  RefPtr<ISVGValue> GetValue() override;
  // Shares aValue; no notification, the data type stays.
  void SetValue(ISVGValue* aValue) override;

  // True while the value is exactly what the owning element read from its
  // markup text (MarkReadFromText): every setter, a change callback and
  // handing out the value (GetValue) clear it. An element may then drop
  // the attribute and read the same text again when it is next asked.
  bool GetReadFromText() const noexcept { return FReadFromText; }
  void MarkReadFromText() noexcept { FReadFromText = true; }
  // A declaration of a style attribute marked "!important": it goes over
  // the important declarations of the style sheets too.
  bool GetImportant() const noexcept { return FImportant; }
  void SetImportant(bool aValue) noexcept { FImportant = aValue; }
  // True when somebody besides this attribute holds its value.
  bool GetValueShared() const noexcept;
  // The value for the owning element's own lazy reading of the text (path
  // data is read into the value when first painted): unlike GetValue it
  // hands nothing out and keeps the mark.
  ISVGValue& TextValue() { return Value(); }
  // The value's text without a copy, valid until the text changes; like
  // TextValue it keeps the mark.
  std::string_view TextView();

  std::string GetErrorMsg() override;
  bool GetInherit() override;
  std::string GetNodeValue() override;
  TSVGCssParser& GetParser() override;
  bool GetValid() override;
  // Reads aValue into the value and then notifies the change callback, also
  // when the text did not read.
  void SetNodeValue(const std::string& aValue) override;

  TAlphaColor GetAsColor() override;
  TSVGDimRect GetAsDimRect() override;
  TSVGDimension GetAsDimension() override;
  TSVGDimArray GetAsDimArray() override;
  // 12 user units when the value is not valid.
  TSVGFontSize GetAsFontSize() override;
  TSVGIri GetAsIri() override;
  double GetAsNumber() override;
  TSVGNumberArray GetAsNumArray() override;
  TSVGPaint GetAsPaint() override;
  TSVGPaintColor GetAsPaintColor() override;
  TSVGRect GetAsRect() override;
  TSMILRepeatCount GetAsRepeatCount() override;
  TSVGRotate GetAsRotate() override;
  std::string GetAsString() override;
  TSMILTime GetAsTime() override;
  std::vector<TSMILTiming> GetAsTimingList() override;
  TSVGTransformList GetAsTransform() override;
  TSVGTransformOrigin GetAsTransformOrigin() override;
  std::string GetAsUnicodeString() override;

  void SetAsColor(uint32_t aValue) override;
  void SetAsDimension(const TSVGDimension& aValue) override;
  void SetAsDimRect(const TSVGDimRect& aValue) override;
  void SetAsDimArray(const TSVGDimArray& aValue) override;
  void SetAsFontSize(const TSVGFontSize& aValue) override;
  void SetAsIri(const TSVGIri& aValue) override;
  void SetAsNumber(double aValue) override;
  void SetAsNumArray(const TSVGNumberArray& aValue) override;
  void SetAsPaint(const TSVGPaint& aValue) override;
  void SetAsPaintColor(const TSVGPaintColor& aValue) override;
  void SetAsRect(const TSVGRect& aValue) override;
  void SetAsRepeatCount(const TSMILRepeatCount& aValue) override;
  void SetAsRotate(const TSVGRotate& aValue) override;
  void SetAsString(const std::string& aValue) override;
  void SetAsTime(const TSMILTime& aValue) override;
  void SetAsTimingList(const std::vector<TSMILTiming>& aValue) override;
  void SetAsTransform(const TSVGTransformList& aValue) override;
  void SetAsTransformOrigin(const TSVGTransformOrigin& aValue) override;
  void SetAsUnicodeString(const std::string& aValue) override;

#define VEKT_DECLARE_ENUM_ACCESSOR(Kind, Type, Param) \
  Type GetAs##Kind() override;                        \
  void SetAs##Kind(Param aValue) override;
  VEKT_SVG_ENUM_ACCESSORS(VEKT_DECLARE_ENUM_ACCESSOR)
#undef VEKT_DECLARE_ENUM_ACCESSOR

 private:
  // The value, created for the current data type when there is none yet;
  // the typed accessors go through here without counting a reference.
  ISVGValue& Value();
  // Sets the data type a typed setter stands for and returns the value; an
  // existing value keeps its class.
  ISVGValue& ValueFor(TSVGAttrDataType aDataType);
  // The keyword record of the value, checked to be of kind aDataType.
  TSVGEnumeration EnumerationOf(TSVGAttrDataType aDataType);
  void SetEnumeration(const TSVGEnumeration& aValue);
  void DoChange();
  void DropListener();

  // Attributes are many (several per element), so the fields are laid out
  // to fit in few bytes: the name is an atom, the change callback one
  // pointer, the kinds and flags share one word.
  ISVGElement* FWParentNode = nullptr;
  TSVGAtom FLocalName;
  RefPtr<ISVGValue> FValue;
  // Owned (a change callback given to SetOnChange) when FOwnsListener.
  TSVGAttributeListener* FListener = nullptr;
  TSVGAttrSource FAttrSource;
  TSVGAttrType FAttrType = atUnknown;
  TSVGAttrDataType FAttrDataType;
  bool FReadOnly = false;
  bool FCaseSensitive;
  bool FOwnsListener = false;
  bool FReadFromText = false;
  bool FImportant = false;
};

}  // namespace vekt
