/*
 * Stores one setting of whichever kind was assigned last, next to a tag that names the kind.
 * Writing goes through a family of Init overloads: the static type of the argument picks the
 * overload, which sets the tag and the matching member together. Reading goes the other way round:
 * test the tag first, then take the member of that kind. The whole object can be copied as plain
 * bytes, so a copy carries its tag and its value with it.
 */
#pragma once
// One keyword-valued attribute value of any kind: the data type says which
// member of the value area holds the value. A single typed-value class serves
// every keyword property through it.

#include <type_traits>

#include "Common/Core/AttrTypes.h"
#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueRecords.h"

namespace vekt {

// A later Init overwrites tag and value, even when the kind changes. Bytes beyond a smaller new
// member are not reset: going from an enable-background record to a visibility writes only the
// visibility and the tag. So compare two objects by tag and selected member, not by their raw
// memory.
struct TSVGEnumeration {
  // Written out because members such as TSVGEnableBackground have default field values and so no
  // trivial default constructor, which would leave the implicit constructor of this type deleted.
  // A fresh object has Integer 0 under adtUnknown, which differs from Init(0), where the tag is
  // adtInteger.
  constexpr TSVGEnumeration() : Integer(0) {}

  // Stays adtUnknown until the first Init; no overload sets it back. The fields are public, so
  // code that writes a member directly must keep this tag in step.
  TSVGAttrDataType FDataType = adtUnknown;
  // Only the member FDataType selects holds a value.
  union {
    // The members share one address, so their order has no effect, and an object holding a bool is
    // as large as one holding the biggest record. A new kind needs a member here, a tag value and
    // an Init overload.
    int Integer;
    bool Boolean;
    TSVGBaselineShift BaselineShift;
    TSVGEnableBackground EnableBackground;
    TSVGMarkerOrient MarkerOrient;
    TSVGSpacing Spacing;
    TSVGPreserveAspectRatio PreserveAspectRatio;
    TSVGAdditive Additive;
    TSVGAccumulate Accumulate;
    TSVGGlyphArabicForm ArabicForm;
    TSVGAttrSource AttributeSource;
    TSVGBlendMode BlendMode;
    TSVGCalcMode CalcMode;
    TSVGColorComponent ColorComponent;
    TSVGColorMatrixType ColorMatrixType;
    TSVGColorSpace ColorSpace;
    TSVGCompositeOperator CompositeOperator;
    TSVGDirection Direction;
    TSVGDisplay Display;
    TSVGEdgeMode EdgeMode;
    TSVGFill Fill;
    TSVGFillRule FillRule;
    TSVGFilterFunctionType FilterFunctionType;
    TSVGFontStretch FontStretch;
    TSVGFontStyle FontStyle;
    TSVGFontVariant FontVariant;
    TSVGFontWeight FontWeight;
    TSVGGlyphOrientation GlyphOrientation;
    TSVGIsolationMode IsolationMode;
    TSVGLengthAdjust LengthAdjust;
    TSVGMarkerUnits MarkerUnits;
    TSVGMorphologyOperator MorphologyOperator;
    TSVGObjectUnits ObjectUnits;
    TSVGOverflow Overflow;
    TSVGPointerEventsType PointerEventsType;
    TSVGRestart Restart;
    TSVGSpreadMethod SpreadMethod;
    TSVGStitchTiles StitchTiles;
    TSVGStrokeCap StrokeCap;
    TSVGStrokeJoin StrokeJoin;
    TSVGTextAlign TextAlign;
    TSVGTextAnchor TextAnchor;
    TSVGTextDecoration TextDecoration;
    TSVGTransformBox TransformBox;
    TSVGTransformType TransformType;
    TSVGTurbulenceType TurbulenceType;
    TSVGUnicodeBidi UnicodeBidi;
    TSVGVisibility Visibility;
    TSVGWhiteSpace WhiteSpace;
    TSVGWritingMode WritingMode;
  };

  // Each Init stores the value and sets the data type of its kind.
  constexpr void Init(int aValue) {
    // An unscoped enumeration without an overload of its own also ends up here, because its
    // promotion to int ranks above a conversion to bool.
    FDataType = adtInteger;
    Integer = aValue;
  }
  // Chosen on an exact match only against Init(int): Init(true) gives adtBoolean, Init(1) gives
  // adtInteger with 1. A double converts equally well to both and does not compile.
  constexpr void Init(bool aValue) {
    FDataType = adtBoolean;
    Boolean = aValue;
  }
  constexpr void Init(const TSVGBaselineShift& aValue) {
    FDataType = adtBaselineShift;
    BaselineShift = aValue;
  }
  // Takes the mode together with its region. The mode alone does not arrive here: Init(ebNew)
  // promotes to int and is stored as adtInteger with Integer 2.
  constexpr void Init(const TSVGEnableBackground& aValue) {
    FDataType = adtEnableBackground;
    EnableBackground = aValue;
  }
  constexpr void Init(const TSVGMarkerOrient& aValue) {
    FDataType = adtMarkerOrient;
    MarkerOrient = aValue;
  }
  constexpr void Init(const TSVGSpacing& aValue) {
    FDataType = adtSpacing;
    Spacing = aValue;
  }
  // Defer and MeetOrSlice travel with the alignment. Wrap a lone alignment in
  // TSVGPreserveAspectRatio::Init first, since Init(arXMidYMid) would store the integer 5.
  constexpr void Init(const TSVGPreserveAspectRatio& aValue) {
    FDataType = adtPreserveAspectRatio;
    PreserveAspectRatio = aValue;
  }
  // No overload checks its argument: a number cast to the enumeration beforehand is stored as it
  // is.
  constexpr void Init(TSVGAdditive aValue) {
    FDataType = adtAdditive;
    Additive = aValue;
  }
  constexpr void Init(TSVGAccumulate aValue) {
    FDataType = adtAccumulate;
    Accumulate = aValue;
  }
  constexpr void Init(TSVGGlyphArabicForm aValue) {
    FDataType = adtArabicForm;
    ArabicForm = aValue;
  }
  constexpr void Init(TSVGAttrSource aValue) {
    FDataType = adtAttributeSource;
    AttributeSource = aValue;
  }
  constexpr void Init(TSVGBlendMode aValue) {
    FDataType = adtBlendMode;
    BlendMode = aValue;
  }
  constexpr void Init(TSVGCalcMode aValue) {
    FDataType = adtCalcMode;
    CalcMode = aValue;
  }
  constexpr void Init(TSVGColorComponent aValue) {
    FDataType = adtColorComponent;
    ColorComponent = aValue;
  }
  constexpr void Init(TSVGColorMatrixType aValue) {
    FDataType = adtColorMatrixType;
    ColorMatrixType = aValue;
  }
  constexpr void Init(TSVGColorSpace aValue) {
    FDataType = adtColorSpace;
    ColorSpace = aValue;
  }
  constexpr void Init(TSVGCompositeOperator aValue) {
    FDataType = adtCompositeOperator;
    CompositeOperator = aValue;
  }
  constexpr void Init(TSVGDirection aValue) {
    FDataType = adtDirection;
    Direction = aValue;
  }
  constexpr void Init(TSVGDisplay aValue) {
    FDataType = adtDisplay;
    Display = aValue;
  }
  constexpr void Init(TSVGEdgeMode aValue) {
    FDataType = adtEdgeMode;
    EdgeMode = aValue;
  }
  // A separate kind from TSVGFillRule below, with its own tag and member, so the declared type of
  // the argument decides which of the two is written.
  constexpr void Init(TSVGFill aValue) {
    FDataType = adtFill;
    Fill = aValue;
  }
  constexpr void Init(TSVGFillRule aValue) {
    FDataType = adtFillRule;
    FillRule = aValue;
  }
  constexpr void Init(TSVGFilterFunctionType aValue) {
    FDataType = adtFilterFunctionType;
    FilterFunctionType = aValue;
  }
  constexpr void Init(TSVGFontStretch aValue) {
    FDataType = adtFontStretch;
    FontStretch = aValue;
  }
  constexpr void Init(TSVGFontStyle aValue) {
    FDataType = adtFontStyle;
    FontStyle = aValue;
  }
  constexpr void Init(TSVGFontVariant aValue) {
    FDataType = adtFontVariant;
    FontVariant = aValue;
  }
  constexpr void Init(TSVGFontWeight aValue) {
    FDataType = adtFontWeight;
    FontWeight = aValue;
  }
  constexpr void Init(TSVGGlyphOrientation aValue) {
    FDataType = adtGlyphOrientation;
    GlyphOrientation = aValue;
  }
  constexpr void Init(TSVGIsolationMode aValue) {
    FDataType = adtIsolationMode;
    IsolationMode = aValue;
  }
  constexpr void Init(TSVGLengthAdjust aValue) {
    FDataType = adtLengthAdjust;
    LengthAdjust = aValue;
  }
  constexpr void Init(TSVGMarkerUnits aValue) {
    FDataType = adtMarkerUnits;
    MarkerUnits = aValue;
  }
  constexpr void Init(TSVGMorphologyOperator aValue) {
    FDataType = adtMorphologyOperator;
    MorphologyOperator = aValue;
  }
  constexpr void Init(TSVGObjectUnits aValue) {
    FDataType = adtObjectUnits;
    ObjectUnits = aValue;
  }
  constexpr void Init(TSVGOverflow aValue) {
    FDataType = adtOverflow;
    Overflow = aValue;
  }
  constexpr void Init(TSVGPointerEventsType aValue) {
    FDataType = adtPointerEventsType;
    PointerEventsType = aValue;
  }
  constexpr void Init(TSVGRestart aValue) {
    FDataType = adtRestart;
    Restart = aValue;
  }
  constexpr void Init(TSVGSpreadMethod aValue) {
    FDataType = adtSpreadMethod;
    SpreadMethod = aValue;
  }
  constexpr void Init(TSVGStitchTiles aValue) {
    FDataType = adtStitchTiles;
    StitchTiles = aValue;
  }
  constexpr void Init(TSVGStrokeCap aValue) {
    FDataType = adtStrokeCap;
    StrokeCap = aValue;
  }
  constexpr void Init(TSVGStrokeJoin aValue) {
    FDataType = adtStrokeJoin;
    StrokeJoin = aValue;
  }
  constexpr void Init(TSVGTextAlign aValue) {
    FDataType = adtTextAlign;
    TextAlign = aValue;
  }
  constexpr void Init(TSVGTextAnchor aValue) {
    FDataType = adtTextAnchor;
    TextAnchor = aValue;
  }
  constexpr void Init(TSVGTextDecoration aValue) {
    FDataType = adtTextDecoration;
    TextDecoration = aValue;
  }
  constexpr void Init(TSVGTransformBox aValue) {
    FDataType = adtTransformBox;
    TransformBox = aValue;
  }
  constexpr void Init(TSVGTransformType aValue) {
    FDataType = adtTransformType;
    TransformType = aValue;
  }
  constexpr void Init(TSVGTurbulenceType aValue) {
    FDataType = adtTurbulenceType;
    TurbulenceType = aValue;
  }
  constexpr void Init(TSVGUnicodeBidi aValue) {
    FDataType = adtUnicodeBidi;
    UnicodeBidi = aValue;
  }
  constexpr void Init(TSVGVisibility aValue) {
    FDataType = adtVisibility;
    Visibility = aValue;
  }
  constexpr void Init(TSVGWhiteSpace aValue) {
    FDataType = adtWhiteSpace;
    WhiteSpace = aValue;
  }
  // A plain number has to become the enumeration before the call, or it is tagged adtInteger.
  // ConvertWritingMode(int) returns the type that selects this overload.
  constexpr void Init(TSVGWritingMode aValue) {
    FDataType = adtWritingMode;
    WritingMode = aValue;
  }
};
// Copying must not have to look at FDataType to learn which member is held. Adding a member that
// manages memory, such as std::string, makes this fail at compile time.
static_assert(std::is_trivially_copyable_v<TSVGEnumeration>);

}  // namespace vekt
