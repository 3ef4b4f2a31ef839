#pragma once
// Value records with a text form of their own: paints, font size, the
// animateMotion rotate value, plus the small records the text and gradient
// code fill (decoration metrics, resolved gradient stops) and the transform
// list. Their writers and builders are in ValueWriters.h.

#include <string>
#include <vector>

#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Iri.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueArrays.h"

namespace vekt {

using TSVGTransformList = std::vector<TSVGTransform>;

inline constexpr TAlphaColor SVGColorOpaqueBlack = 0xFF000000;
inline constexpr TAlphaColor SVGColorOpaqueWhite = 0xFFFFFFFF;

// A plain paint: nothing, a colour (ARGB, alpha in the top byte) or the
// current colour.
struct TSVGPaintColor {
  TSVGPaintKind Kind = pkNone;
  TAlphaColor Color = SVGColorOpaqueBlack;

  // "none", "#RRGGBB" or "currentColor"; any other kind writes nothing.
  std::string GetAsString() const;
};

// A paint: a paint-server reference with its fallback colour, or a plain
// colour when HRef is empty.
struct TSVGPaint {
  TSVGPaintColor Paint;
  TSVGIri HRef;

  // The colour's text, or "url(<iri>)" followed by " <colour>" unless the
  // fallback is none.
  std::string GetAsString() const;
  // Whether the paint draws something: it has a colour or names a paint
  // server.
  bool IsPainted() const { return Paint.Kind != pkNone || !HRef.IsEmpty(); }
};

// The ratio between adjacent keyword font sizes, by which larger and
// smaller step from the parent's size.
inline constexpr double kFontSizeStep = 1.2;

struct TSVGFontSize {
  TSVGFontSizeMode Mode = fsMedium;
  TSVGDimension Size = SVGDim(12);  // meaningful for fsValue

  static constexpr TSVGFontSize Init(TSVGFontSizeMode aMode, const TSVGDimension& aSize) noexcept {
    return {aMode, aSize};
  }
  // The keyword, or the length for fsValue; an out-of-range mode writes "".
  std::string GetAsString() const;
  // The keyword sizes as point lengths (smaller, larger and initial give
  // the medium 12pt); fsValue gives Size.
  TSVGDimension ConvertToDim() const noexcept;
  // The size in user units; %, em, ex, larger and smaller are relative to
  // the parent font size aRef.
  double CalcFontSize(double aRef) const;
};

// The animateMotion rotate value: auto, auto-reverse or a fixed angle.
struct TSVGRotate {
  TSVGRotationMode FMode = rmValue;
  double FValue = 0;  // meaningful for rmValue

  static constexpr TSVGRotate Init(TSVGRotationMode aMode, double aValue) noexcept { return {aMode, aValue}; }
  // "auto", "auto-reverse" or the number; an out-of-range mode writes "".
  std::string AsString() const;
};

struct TSVGTextDecorationMetrics {
  double Position = 0;
  double Thickness = 0;

  static constexpr TSVGTextDecorationMetrics Init(double aPosition, double aThickness) noexcept {
    return {aPosition, aThickness};
  }
};

// One resolved gradient stop. CorrOffset is a second offset the gradient
// code adjusts (for example when stops are out of order); it starts as
// Offset.
struct TSVGGradientPoint {
  TAlphaColor Color = 0;
  double Opacity = 1;
  double Offset = 0;
  double CorrOffset = 0;

  static constexpr TSVGGradientPoint Init(TAlphaColor aColor, double aOpacity, double aOffset) noexcept {
    return {aColor, aOpacity, aOffset, aOffset};
  }
  static constexpr TSVGGradientPoint Init(TAlphaColor aColor, double aOpacity, double aOffset,
                                          double aCorrOffset) noexcept {
    return {aColor, aOpacity, aOffset, aCorrOffset};
  }
};

}  // namespace vekt
