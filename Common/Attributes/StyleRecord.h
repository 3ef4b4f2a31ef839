#pragma once
// The computed style of one element while the tree is walked: for every
// presentation property the attribute that currently applies (the
// element's own or one kept from an ancestor), three values already
// resolved against the ancestors, and the defaults that answer for a
// property without an attribute. The cascade fills it; renderers read the
// typed getters. It does no cascading of its own.

#include <array>

#include "Common/Core/IntfAttributes.h"
#include "platform/rtl/StringList.h"

namespace vekt {

using TSVGStyleAttributeArray = std::array<RefPtr<ISVGAttribute>, SVGAttrTypeCount>;

// Saved and restored at every step of a tree walk, so it is a flat value:
// copying it copies counted references (no allocation), and two records may
// share attribute objects.
struct TSVGStyleAttributeRec {
  double CurBaselineShift = 0;
  double CurFontSize = 12;
  TSVGFontWeight CurFontWeight = sfw400;
  TSVGStyleAttributeArray AttrArray;

  // Empties every slot and resets the resolved values.
  void Init() noexcept;
};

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
  bool GetHasFilter() override { return HasReference(atFilter); }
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
  ISVGAttribute* Slot(TSVGAttrType aAttrType) const { return FAttr.AttrArray[aAttrType].get(); }
  bool HasReference(TSVGAttrType aAttrType) const;
  std::string TextOr(TSVGAttrType aAttrType, const char* aDefault) const;
  TSVGIri IriOf(TSVGAttrType aAttrType) const;
  // The number of a valid attribute, else aDefault.
  double ValidNumberOr(TSVGAttrType aAttrType, double aDefault) const;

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
