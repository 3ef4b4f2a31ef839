#pragma once
// Attribute identities: the presentation property an attribute is
// (TSVGAttrType, its slot in the computed style), the kind of value it holds
// (TSVGAttrDataType, which selects the typed value class), the lookups from a
// bare attribute or property name, and each property's initial value.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vekt {

enum TSVGAttrType : uint8_t {
  atUnknown,
  atAlignmentBaseline,
  atAnimationName,
  atAnimationDuration,
  atAnimationDelay,
  atAnimationIterationCount,
  atAnimationDirection,
  atAnimationTimingFunction,
  atAnimationFillMode,
  atAnimationPlayState,
  atBaselineShift,
  atClippath,
  atClipRule,
  atClip,
  atColorInterpolationFilters,
  atColorInterpolation,
  atColorProfile,
  atColorRendering,
  atColor,
  atCursor,
  atDirection,
  atDisplay,
  atDominantBaseLine,
  atEnableBackground,
  atFillOpacity,
  atFillRule,
  atFill,
  atFilter,
  atFloodColor,
  atFloodOpacity,
  atFontFamily,
  atFontSizeAdjust,
  atFontSize,
  atFontStretch,
  atFontStyle,
  atFontVariant,
  atFontWeight,
  atGlyphOrientationHorizontal,
  atGlyphOrientationVertical,
  atImageRendering,
  atIsolation,
  atKerning,
  atLetterSpacing,
  atLightingColor,
  atMarker,
  atMarkerEnd,
  atMarkerMid,
  atMarkerStart,
  atMask,
  atOpacity,
  atOverflow,
  atPointerEvents,
  atRequiredExtensions,
  atRequiredFeatures,
  atShapeRendering,
  atStopColor,
  atStopOpacity,
  atStrokeDashArray,
  atStrokeDashOffset,
  atStrokeLineCap,
  atStrokeLineJoin,
  atStrokeMiterLimit,
  atStrokeOpacity,
  atStrokeWidth,
  atStroke,
  atSystemLanguage,
  atTextAnchor,
  atTextDecoration,
  atTextRendering,
  atUnicodeBidi,
  atVisibility,
  atWhiteSpace,
  atWordSpacing,
  atWritingMode,
  atOnClick,
  atOnMouseDown,
  atOnMouseUp,
  atOnMouseMove,
  atOnMouseOver,
  atOnMouseOut,
  atTransform,
  atTransformBox,
  atTransformOrigin,
};
// The computed-style record has one slot per value.
inline constexpr int SVGAttrTypeCount = atTransformOrigin + 1;
static_assert(SVGAttrTypeCount == 83);

enum TSVGAttrDataType : uint8_t {
  adtUnknown,
  adtAdditive,
  adtAccumulate,
  adtAnimationDirection,
  adtAnimationFillMode,
  adtAnimationPlayState,
  adtClip,
  adtColor,
  adtArabicForm,
  adtAttributeSource,
  adtBaselineShift,
  adtBoolean,
  adtBlendMode,
  adtCalcMode,
  adtClipOut,
  adtColorComponent,
  adtColorMatrixType,
  adtColorMatrix,
  adtColorSpace,
  adtCompositeOperator,
  adtDimension,
  adtDimArray,
  adtDisplay,
  adtDirection,
  adtEdgeMode,
  adtEnableBackground,
  adtFill,
  adtFillRule,
  adtFilterFunctionType,
  adtFontSize,
  adtFontStyle,
  adtFontVariant,
  adtFontWeight,
  adtFontStretch,
  adtInteger,
  adtIsolationMode,
  adtIri,
  adtGlyphOrientation,
  adtLengthAdjust,
  adtMarkerOrient,
  adtMarkerUnits,
  adtMorphologyOperator,
  adtNumber,
  adtNumArray,
  adtObjectUnits,
  adtOverflow,
  adtPaint,
  adtPaintColor,
  adtPathData,
  adtPolygon,
  adtPolyline,
  adtPointerEventsType,
  adtPreserveAspectRatio,
  adtRepeatCount,
  adtRestart,
  adtRotate,
  adtSpacing,
  adtSpreadMethod,
  adtStitchTiles,
  adtStrokeCap,
  adtString,
  adtStringList,
  adtStrokeJoin,
  adtTextAlign,
  adtTextAnchor,
  adtTextDecoration,
  adtTime,
  adtTimingList,
  adtTransform,
  adtTransformBox,
  adtTransformOrigin,
  adtTransformType,
  adtTurbulenceType,
  adtUnicodeBidi,
  adtUnicodeString,
  adtVisibility,
  adtWhiteSpace,
  adtWritingMode,
};
inline constexpr int SVGAttrDataTypeCount = adtWritingMode + 1;
static_assert(SVGAttrDataTypeCount == 78);

// Name lookups. A namespace prefix is dropped ("xml:space" is looked up as
// "space"), the name is lower-cased unless aCaseSensitive, and then compared
// exactly. On false aAttrType / aDataType are left unchanged; callers fall
// back to atUnknown / adtUnknown.
bool TryConvertAttrType(std::string_view aName, bool aCaseSensitive, TSVGAttrType& aAttrType);
bool TryConvertAttrDataType(std::string_view aName, bool aCaseSensitive,
                            TSVGAttrDataType& aDataType);

// The initial value of a property as text. True for every property that has
// one, even when the text is empty (font-family, marker-start/mid/end); false
// with an empty text otherwise.
bool TryGetAttrDefault(TSVGAttrType aAttrType, std::string& aValue);

// One row of the name table.
struct TSVGAttrName {
  std::string_view Name;
  TSVGAttrType AttrType;
  TSVGAttrDataType DataType;  // adtUnknown: the name has no data type
};
// Every known name, sorted by name.
std::span<const TSVGAttrName> SVGAttrNames();

}  // namespace vekt
