#pragma once
// The computed style of one element while the tree is walked: for every
// presentation property the attribute that currently applies (the
// element's own or one kept from an ancestor), three values already
// resolved against the ancestors, and the defaults that answer for a
// property without an attribute. The cascade fills it; renderers read the
// typed getters. It does no cascading of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Common/Core/IntfAttributes.h"
#include "platform/rtl/StringList.h"

namespace vekt {

// One attribute slot per presentation property (indexed by TSVGAttrType),
// empty where the property is not set. An element sets a handful of the 83
// properties, so only the set slots are kept, in property order, with one
// bit per property telling which; up to kInline of them live inside the
// array itself. A copy thus copies a few counted references and allocates
// nothing unless more than kInline properties are set.
class TSVGStyleAttributeArray {
 public:
  static constexpr size_t kInline = 14;

  TSVGStyleAttributeArray() noexcept = default;
  TSVGStyleAttributeArray(const TSVGStyleAttributeArray& aSource);
  TSVGStyleAttributeArray(TSVGStyleAttributeArray&& aSource) noexcept;
  TSVGStyleAttributeArray& operator=(const TSVGStyleAttributeArray& aSource);
  TSVGStyleAttributeArray& operator=(TSVGStyleAttributeArray&& aSource) noexcept;
  ~TSVGStyleAttributeArray() = default;

  // The slot of a property: an empty reference when it is not set (also
  // for a type beyond the last property).
  const RefPtr<ISVGAttribute>& operator[](size_t aType) const noexcept;
  ISVGAttribute* Get(size_t aType) const noexcept { return (*this)[aType].get(); }
  // Stores aValue in the slot of aType; null empties it.
  void Set(size_t aType, ISVGAttribute* aValue);
  // Empties every slot.
  void Clear() noexcept;
  // Empties the slots of the types aTypes lists.
  void Clear(const uint64_t (&aTypes)[2]) noexcept;
  // The number of set slots.
  size_t Count() const noexcept { return FCount; }
  // Whether both set the same slots to the same attribute objects.
  bool operator==(const TSVGStyleAttributeArray& aOther) const noexcept;

 private:
  RefPtr<ISVGAttribute>* Data() noexcept { return FHeap ? FHeap.get() : FInline; }
  const RefPtr<ISVGAttribute>* Data() const noexcept { return FHeap ? FHeap.get() : FInline; }
  bool Has(size_t aType) const noexcept { return (FSet[aType >> 6] >> (aType & 63)) & 1; }
  // The position of aType's slot among the set ones.
  size_t Rank(size_t aType) const noexcept;
  // Room for aCount slots; moves to the heap when the inline room is short.
  void Reserve(size_t aCount);
  // Makes this array hold aCount slots copied from aSource.
  void CopyFrom(const TSVGStyleAttributeArray& aSource);

  uint64_t FSet[2] = {0, 0};
  uint32_t FCount = 0;
  // Null while the slots fit inline; otherwise room for every property.
  std::unique_ptr<RefPtr<ISVGAttribute>[]> FHeap;
  RefPtr<ISVGAttribute> FInline[kInline];
};

// Saved and restored at every step of a tree walk, so it is a compact value:
// copying it copies the counted references of the set slots, and two
// records may share attribute objects.
struct TSVGStyleAttributeRec {
  double CurBaselineShift = 0;
  double CurFontSize = 12;
  TSVGFontWeight CurFontWeight = sfw400;
  TSVGStyleAttributeArray AttrArray;

  // Empties every slot and resets the resolved values.
  void Init() noexcept;
  bool operator==(const TSVGStyleAttributeRec& aOther) const noexcept {
    return CurBaselineShift == aOther.CurBaselineShift && CurFontSize == aOther.CurFontSize &&
           CurFontWeight == aOther.CurFontWeight && AttrArray == aOther.AttrArray;
  }
};

// Property aType's computed value in aRec as a new value of aDataType: the
// slot's value, else for font-size the resolved size the record keeps,
// else the property's initial value; null when there is none. What inherit
// stands for in an element is this value of its parent's record.
RefPtr<ISVGValue> SVGComputedValue(const TSVGStyleAttributeRec& aRec, TSVGAttrType aType,
                                   TSVGAttrDataType aDataType, bool aCaseSensitive);

class TSVGStyleAttributes : public TInterfacedObject, public virtual ISVGStyleAttributes {
 public:
  TSVGStyleAttributes();
  ~TSVGStyleAttributes() override;

  // Empties every slot and resets the resolved values; the defaults stay.
  void Init() override { FAttr.Init(); }
  // Empties the slots of the properties a child does not inherit.
  void ResetNonInherited() override;
  // Copies the defaults (not the font-name list) and the record from
  // another TSVGStyleAttributes; any other source is ignored.
  void Assign(IInterface* aSource);

  RefPtr<ISVGAttribute> GetAttribute(TSVGAttrType aAttrType) override;
  // An empty reference empties the slot.
  void SetAttribute(TSVGAttrType aAttrType, ISVGAttribute* aValue) override;
  const TSVGStyleAttributeRec& GetStyleAttrRec() override { return FAttr; }
  void SetStyleAttrRec(const TSVGStyleAttributeRec& aValue) override { FAttr = aValue; }

  double GetCurBaselineShift() override { return FAttr.CurBaselineShift; }
  double GetCurFontSize() override { return FAttr.CurFontSize; }
  TSVGFontWeight GetCurFontWeight() override { return FAttr.CurFontWeight; }
  void SetCurBaselineShift(double aValue) override { FAttr.CurBaselineShift = aValue; }
  void SetCurFontSize(double aValue) override { FAttr.CurFontSize = aValue; }
  void SetCurFontWeight(TSVGFontWeight aValue) override { FAttr.CurFontWeight = aValue; }
  // The resolved values, not the slots.
  double GetBaselineShift() override { return FAttr.CurBaselineShift; }
  double GetFontSize() override { return FAttr.CurFontSize; }
  TSVGFontWeight GetFontWeight() override { return FAttr.CurFontWeight; }

  // True when the slot holds a valid attribute whose text is not "none".
  bool GetHasClippath() override { return HasReference(atClippath); }
  // A list of filter functions (blur(2px), brightness(120%), ...) is not
  // drawn: the element shows unfiltered rather than vanishing as if it
  // named a missing filter element.
  bool GetHasFilter() override;
  bool GetHasMask() override { return HasReference(atMask); }

  std::string GetAnimationName() override;
  std::string GetAnimationDuration() override;
  std::string GetAnimationDelay() override;
  std::string GetAnimationIterationCount() override;
  std::string GetAnimationDirection() override;
  std::string GetAnimationTimingFunction() override;
  std::string GetAnimationFillMode() override;
  std::string GetAnimationPlayState() override;
  TSVGDimRect GetClip() override;
  TSVGIri GetClipPath() override;
  TSVGFillRule GetClipRule() override;
  TAlphaColor GetColor() override;
  TSVGColorSpace GetColorInterpolation() override;
  TSVGColorSpace GetColorInterpolationFilters() override;
  TSVGDimArray GetDashArray() override;
  TSVGDimension GetDashOffset() override;
  TSVGDirection GetDirection() override;
  TSVGDisplay GetDisplay() override;
  TSVGEnableBackground GetEnableBackground() override;
  TSVGPaint GetFill() override;
  double GetFillOpacity() override;
  TSVGFillRule GetFillRule() override;
  TSVGIri GetFilter() override;
  TSVGPaint GetFloodColor() override;
  double GetFloodOpacity() override;
  std::string GetFontFamily() override;
  TSVGFontStretch GetFontStretch() override;
  TSVGFontStyle GetFontStyle() override;
  TSVGFontVariant GetFontVariant() override;
  TSVGIsolationMode GetIsolationMode() override;
  TSVGSpacing GetLetterSpacing() override;
  TSVGPaint GetLightingColor() override;
  TSVGIri GetMarker() override;
  TSVGIri GetMarkerStart() override;
  TSVGIri GetMarkerMid() override;
  TSVGIri GetMarkerEnd() override;
  TSVGIri GetMask() override;
  double GetOpacity() override;
  TSVGOverflow GetOverflow() override;
  TSVGPointerEventsType GetPointerEvents() override;
  std::string GetRequiredExtensions() override;
  std::string GetRequiredFeatures() override;
  std::string GetSystemLanguage() override;
  TSVGPaint GetStopColor() override;
  double GetStopOpacity() override;
  TSVGPaint GetStroke() override;
  TSVGStrokeCap GetStrokeCap() override;
  TSVGStrokeJoin GetStrokeJoin() override;
  double GetStrokeMiterLimit() override;
  double GetStrokeOpacity() override;
  TSVGDimension GetStrokeWidth() override;
  TSVGTextAnchor GetTextAnchor() override;
  TSVGTextDecoration GetTextDecoration() override;
  TSVGTransformBox GetTransformBox() override;
  TSVGTransformOrigin GetTransformOrigin() override;
  TSVGUnicodeBidi GetUnicodeBidi() override;
  TSVGVisibility GetVisibility() override;
  TSVGWhiteSpace GetWhiteSpace() override;
  TSVGWritingMode GetWritingMode() override;

  // The defaults that answer for properties without an attribute.
  double GetDefOpacity() const { return FDefOpacity; }
  void SetDefOpacity(double aValue) { FDefOpacity = aValue; }
  const TSVGPaint& GetDefFill() const { return FDefFill; }
  void SetDefFill(const TSVGPaint& aValue) { FDefFill = aValue; }
  double GetDefFillOpacity() const { return FDefFillOpacity; }
  void SetDefFillOpacity(double aValue) { FDefFillOpacity = aValue; }
  const TSVGPaint& GetDefStroke() const { return FDefStroke; }
  void SetDefStroke(const TSVGPaint& aValue) { FDefStroke = aValue; }
  double GetDefStrokeOpacity() const { return FDefStrokeOpacity; }
  void SetDefStrokeOpacity(double aValue) { FDefStrokeOpacity = aValue; }
  const TSVGDimension& GetDefStrokeWidth() const { return FDefStrokeWidth; }
  void SetDefStrokeWidth(const TSVGDimension& aValue) { FDefStrokeWidth = aValue; }
  TSVGStrokeCap GetDefStrokeLineCap() const { return FDefStrokeLineCap; }
  void SetDefStrokeLineCap(TSVGStrokeCap aValue) { FDefStrokeLineCap = aValue; }
  TSVGStrokeJoin GetDefStrokeLineJoin() const { return FDefStrokeLineJoin; }
  void SetDefStrokeLineJoin(TSVGStrokeJoin aValue) { FDefStrokeLineJoin = aValue; }
  // The default font names ("Default" at creation); kept per object.
  platform::rtl::TStringList& GetDefFontNameList() { return FDefFontNameList; }

 private:
  ISVGAttribute* Slot(TSVGAttrType aAttrType) const { return FAttr.AttrArray.Get(aAttrType); }
  bool HasReference(TSVGAttrType aAttrType) const;
  // The text starts with a function other than url(...).
  static bool IsFilterFunctionList(std::string_view aText);
  std::string TextOr(TSVGAttrType aAttrType, const char* aDefault) const;
  TSVGIri IriOf(TSVGAttrType aAttrType) const;
  // The number (length) of a valid attribute, else aDefault.
  double ValidNumberOr(TSVGAttrType aAttrType, double aDefault) const;
  double ValidOpacityOr(TSVGAttrType aAttrType, double aDefault) const;
  TSVGDimension ValidDimensionOr(TSVGAttrType aAttrType, const TSVGDimension& aDefault) const;

  double FDefOpacity;
  TSVGPaint FDefFill;
  double FDefFillOpacity;
  TSVGPaint FDefStroke;
  double FDefStrokeOpacity;
  TSVGDimension FDefStrokeWidth;
  TSVGStrokeCap FDefStrokeLineCap;
  TSVGStrokeJoin FDefStrokeLineJoin;
  platform::rtl::TStringList FDefFontNameList;
  TSVGStyleAttributeRec FAttr;
};

}  // namespace vekt
