#include "Common/Attributes/StyleRecord.h"

#include "Common/Core/ValueWriters.h"

namespace vekt {

namespace {

// Properties a child does not take over from its parent: the cascade
// empties these before it applies the child's own attributes.
constexpr TSVGAttrType kNonInherited[] = {
    atAnimationName, atAnimationDuration,   atAnimationDelay, atAnimationIterationCount,
    atAnimationDirection, atAnimationTimingFunction, atAnimationFillMode, atAnimationPlayState,
    atClip,          atClippath,            atDisplay,        atEnableBackground,
    atFilter,        atFloodColor,          atFloodOpacity,   atFontSize,
    atIsolation,     atMask,                atLightingColor,  atOpacity,
    atOverflow,      atStopColor,           atStopOpacity,    atTransform,
    atTransformOrigin};

}  // namespace

void TSVGStyleAttributeRec::Init() noexcept {
  for (RefPtr<ISVGAttribute>& slot : AttrArray) slot = nullptr;
  CurBaselineShift = 0;
  CurFontSize = 12;
  CurFontWeight = sfw400;
}

TSVGStyleAttributes::TSVGStyleAttributes()
    : FDefOpacity(1),
      FDefFill(SVGPaintBlackSolid()),
      FDefFillOpacity(1),
      FDefStroke(SVGPaintNone()),
      FDefStrokeOpacity(1),
      FDefStrokeWidth(SVGDim(1, dimDefault)),
      FDefStrokeLineCap(scButt),
      FDefStrokeLineJoin(sjMiter) {
  FDefFontNameList.Add("Default");
  FAttr.Init();
}

TSVGStyleAttributes::~TSVGStyleAttributes() = default;

void TSVGStyleAttributes::ResetNonInherited() {
  for (TSVGAttrType attrType : kNonInherited) FAttr.AttrArray[attrType] = nullptr;
}

void TSVGStyleAttributes::Assign(IInterface* aSource) {
  auto* source = dynamic_cast<TSVGStyleAttributes*>(aSource);
  if (!source || source == this) return;
  FDefOpacity = source->FDefOpacity;
  FDefFill = source->FDefFill;
  FDefFillOpacity = source->FDefFillOpacity;
  FDefStroke = source->FDefStroke;
  FDefStrokeOpacity = source->FDefStrokeOpacity;
  FDefStrokeWidth = source->FDefStrokeWidth;
  FDefStrokeLineCap = source->FDefStrokeLineCap;
  FDefStrokeLineJoin = source->FDefStrokeLineJoin;
  FAttr = source->FAttr;
}

RefPtr<ISVGAttribute> TSVGStyleAttributes::GetAttribute(TSVGAttrType aAttrType) {
  if (aAttrType >= SVGAttrTypeCount) return nullptr;
  return FAttr.AttrArray[aAttrType];
}

void TSVGStyleAttributes::SetAttribute(TSVGAttrType aAttrType, ISVGAttribute* aValue) {
  if (aAttrType >= SVGAttrTypeCount) throw Exception("Invalid attribute type");
  FAttr.AttrArray[aAttrType] = RefPtr<ISVGAttribute>(aValue);
}

bool TSVGStyleAttributes::HasReference(TSVGAttrType aAttrType) const {
  ISVGAttribute* attr = Slot(aAttrType);
  return attr && attr->GetValid() && attr->GetAsString() != "none";
}

std::string TSVGStyleAttributes::TextOr(TSVGAttrType aAttrType, const char* aDefault) const {
  ISVGAttribute* attr = Slot(aAttrType);
  return attr ? attr->GetAsString() : std::string(aDefault);
}

TSVGIri TSVGStyleAttributes::IriOf(TSVGAttrType aAttrType) const {
  ISVGAttribute* attr = Slot(aAttrType);
  return attr ? attr->GetAsIri() : TSVGIri::Empty();
}

double TSVGStyleAttributes::ValidNumberOr(TSVGAttrType aAttrType, double aDefault) const {
  // A value that did not parse must not turn into 0 (fully transparent).
  ISVGAttribute* attr = Slot(aAttrType);
  return attr && attr->GetValid() ? attr->GetAsNumber() : aDefault;
}

std::string TSVGStyleAttributes::GetAnimationName() { return TextOr(atAnimationName, "none"); }
std::string TSVGStyleAttributes::GetAnimationDuration() { return TextOr(atAnimationDuration, "0ms"); }
std::string TSVGStyleAttributes::GetAnimationDelay() { return TextOr(atAnimationDelay, "0ms"); }
std::string TSVGStyleAttributes::GetAnimationIterationCount() { return TextOr(atAnimationIterationCount, "1"); }
std::string TSVGStyleAttributes::GetAnimationDirection() { return TextOr(atAnimationDirection, "normal"); }
std::string TSVGStyleAttributes::GetAnimationTimingFunction() { return TextOr(atAnimationTimingFunction, "ease"); }
std::string TSVGStyleAttributes::GetAnimationFillMode() { return TextOr(atAnimationFillMode, "none"); }
std::string TSVGStyleAttributes::GetAnimationPlayState() { return TextOr(atAnimationPlayState, "running"); }
std::string TSVGStyleAttributes::GetFontFamily() { return TextOr(atFontFamily, ""); }
std::string TSVGStyleAttributes::GetRequiredExtensions() { return TextOr(atRequiredExtensions, ""); }
std::string TSVGStyleAttributes::GetRequiredFeatures() { return TextOr(atRequiredFeatures, ""); }
std::string TSVGStyleAttributes::GetSystemLanguage() { return TextOr(atSystemLanguage, ""); }

TSVGIri TSVGStyleAttributes::GetClipPath() { return IriOf(atClippath); }
TSVGIri TSVGStyleAttributes::GetFilter() { return IriOf(atFilter); }
TSVGIri TSVGStyleAttributes::GetMarker() { return IriOf(atMarker); }
TSVGIri TSVGStyleAttributes::GetMarkerStart() { return IriOf(atMarkerStart); }
TSVGIri TSVGStyleAttributes::GetMarkerMid() { return IriOf(atMarkerMid); }
TSVGIri TSVGStyleAttributes::GetMarkerEnd() { return IriOf(atMarkerEnd); }
TSVGIri TSVGStyleAttributes::GetMask() { return IriOf(atMask); }

double TSVGStyleAttributes::GetOpacity() { return ValidNumberOr(atOpacity, FDefOpacity); }
double TSVGStyleAttributes::GetFillOpacity() { return ValidNumberOr(atFillOpacity, FDefFillOpacity); }
double TSVGStyleAttributes::GetStrokeOpacity() { return ValidNumberOr(atStrokeOpacity, FDefStrokeOpacity); }
double TSVGStyleAttributes::GetFloodOpacity() { return ValidNumberOr(atFloodOpacity, 1); }
double TSVGStyleAttributes::GetStopOpacity() { return ValidNumberOr(atStopOpacity, 1); }
double TSVGStyleAttributes::GetStrokeMiterLimit() { return ValidNumberOr(atStrokeMiterLimit, 4); }

// The remaining getters read a present attribute whatever its validity:
// its value then answers from whatever its payload holds.
#define VEKT_STYLE_GETTER(Type, Name, AttrType, Accessor, Default) \
  Type TSVGStyleAttributes::Name() {                               \
    ISVGAttribute* attr = Slot(AttrType);                          \
    return attr ? attr->Accessor() : (Default);                    \
  }

VEKT_STYLE_GETTER(TSVGDimRect, GetClip, atClip, GetAsDimRect, TSVGDimRect::Empty())
VEKT_STYLE_GETTER(TSVGFillRule, GetClipRule, atClipRule, GetAsFillRule, frNonZero)
VEKT_STYLE_GETTER(TAlphaColor, GetColor, atColor, GetAsColor, SVGColorOpaqueBlack)
VEKT_STYLE_GETTER(TSVGColorSpace, GetColorInterpolation, atColorInterpolation, GetAsColorSpace, csSRGB)
VEKT_STYLE_GETTER(TSVGColorSpace, GetColorInterpolationFilters, atColorInterpolationFilters, GetAsColorSpace,
                  csLinear)
VEKT_STYLE_GETTER(TSVGDimArray, GetDashArray, atStrokeDashArray, GetAsDimArray, TSVGDimArray())
VEKT_STYLE_GETTER(TSVGDimension, GetDashOffset, atStrokeDashOffset, GetAsDimension, TSVGDimension::Zero())
VEKT_STYLE_GETTER(TSVGDirection, GetDirection, atDirection, GetAsDirection, drLtr)
VEKT_STYLE_GETTER(TSVGDisplay, GetDisplay, atDisplay, GetAsDisplay, dpOther)
VEKT_STYLE_GETTER(TSVGEnableBackground, GetEnableBackground, atEnableBackground, GetAsEnableBackground,
                  TSVGEnableBackground::Init(ebNone, TSVGRect::CreateUndefined()))
VEKT_STYLE_GETTER(TSVGPaint, GetFill, atFill, GetAsPaint, FDefFill)
VEKT_STYLE_GETTER(TSVGFillRule, GetFillRule, atFillRule, GetAsFillRule, frNonZero)
VEKT_STYLE_GETTER(TSVGPaint, GetFloodColor, atFloodColor, GetAsPaint, SVGPaint(SVGColorOpaqueBlack))
VEKT_STYLE_GETTER(TSVGFontStretch, GetFontStretch, atFontStretch, GetAsFontStretch, sfstNormal)
VEKT_STYLE_GETTER(TSVGFontStyle, GetFontStyle, atFontStyle, GetAsFontStyle, sfsNormal)
VEKT_STYLE_GETTER(TSVGFontVariant, GetFontVariant, atFontVariant, GetAsFontVariant, sfvNormal)
VEKT_STYLE_GETTER(TSVGIsolationMode, GetIsolationMode, atIsolation, GetAsIsolationMode, imAuto)
VEKT_STYLE_GETTER(TSVGSpacing, GetLetterSpacing, atLetterSpacing, GetAsSpacing,
                  TSVGSpacing::Init(true, SVGDimZero()))
VEKT_STYLE_GETTER(TSVGPaint, GetLightingColor, atLightingColor, GetAsPaint, SVGPaint(SVGColorOpaqueWhite))
VEKT_STYLE_GETTER(TSVGOverflow, GetOverflow, atOverflow, GetAsOverflow, ofHidden)
VEKT_STYLE_GETTER(TSVGPointerEventsType, GetPointerEvents, atPointerEvents, GetAsPointerEventsType,
                  peVisiblePainted)
VEKT_STYLE_GETTER(TSVGPaint, GetStopColor, atStopColor, GetAsPaint, SVGPaint(SVGColorOpaqueBlack))
VEKT_STYLE_GETTER(TSVGPaint, GetStroke, atStroke, GetAsPaint, FDefStroke)
VEKT_STYLE_GETTER(TSVGStrokeCap, GetStrokeCap, atStrokeLineCap, GetAsStrokeCap, FDefStrokeLineCap)
VEKT_STYLE_GETTER(TSVGStrokeJoin, GetStrokeJoin, atStrokeLineJoin, GetAsStrokeJoin, FDefStrokeLineJoin)
VEKT_STYLE_GETTER(TSVGDimension, GetStrokeWidth, atStrokeWidth, GetAsDimension, FDefStrokeWidth)
VEKT_STYLE_GETTER(TSVGTextAnchor, GetTextAnchor, atTextAnchor, GetAsTextAnchor, taStart)
VEKT_STYLE_GETTER(TSVGTextDecoration, GetTextDecoration, atTextDecoration, GetAsTextDecoration, tdNone)
VEKT_STYLE_GETTER(TSVGTransformBox, GetTransformBox, atTransformBox, GetAsTransformBox, tbViewBox)
VEKT_STYLE_GETTER(TSVGTransformOrigin, GetTransformOrigin, atTransformOrigin, GetAsTransformOrigin,
                  TSVGTransformOrigin::Init())
VEKT_STYLE_GETTER(TSVGUnicodeBidi, GetUnicodeBidi, atUnicodeBidi, GetAsUnicodeBidi, ubNormal)
VEKT_STYLE_GETTER(TSVGVisibility, GetVisibility, atVisibility, GetAsVisibility, vbVisible)
VEKT_STYLE_GETTER(TSVGWhiteSpace, GetWhiteSpace, atWhiteSpace, GetAsWhiteSpace, wsNormal)
VEKT_STYLE_GETTER(TSVGWritingMode, GetWritingMode, atWritingMode, GetAsWritingMode, wmLrTb)

#undef VEKT_STYLE_GETTER

}  // namespace vekt
