/*
 * Turns lengths and angles with units into user units and back, and works out how one rectangle is
 * fitted into another. The instance methods CalcAsX, CalcAsY and CalcAsLength choose a reference
 * size for the unit and pass through Convert for most units, which raises when the unit is
 * undefined or its reference is missing. The static overloads of Convert, CalcAsX and CalcAsY run
 * the other way, from user units to a unit. Add, Interpolate and Distance rest on CalcDefault
 * instead, which has a fallback number where Convert would raise. The fitting code splits an
 * alignment into a horizontal and a vertical part and sets aside rectangles without area before it
 * divides by their sides.
 */
#include "Common/Core/Dimensions.h"

#include <cmath>
#include <numbers>

#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Core/Globals.h"
#include "platform/rtl/Format.h"

namespace vekt {

namespace {

constexpr double kPi = std::numbers::pi;

[[noreturn]] void RaiseUndefined() { throw ESvgException("Dimension is undefined."); }
[[noreturn]] void RaiseNeedsReference() { throw ESvgException("Dimension perc needs reference value."); }

// User units per unit for the absolute units; 0 for every other unit.
constexpr double AbsoluteUnitFactor(TSVGDimensionType aType) noexcept {
  switch (aType) {
    case dimPt: return SVG_StdDPI / 72;
    case dimPc: return SVG_StdDPI / 6;
    case dimMm: return SVG_StdDPI / 25.4;
    case dimCm: return SVG_StdDPI / 2.54;
    case dimIn: return SVG_StdDPI;
    default: return 0;
  }
}

// These units have no fallback: Convert without a reference value raises for them, while em and ex
// get a fixed size there.
constexpr bool IsViewportRelative(TSVGDimensionType aType) noexcept {
  return aType == dimPerc || aType == dimVw || aType == dimVh;
}

// The reference value CalcAsX / CalcAsY resolve a unit against.
double RefForX(TSVGDimensionType aType, ISVGRefDimensions& aRef) {
  switch (aType) {
    case dimPerc:
    case dimVw: return aRef.GetRefWidth();
    case dimVh: return aRef.GetRefHeight();
    default: return aRef.GetRefFontSize();
  }
}

double RefForY(TSVGDimensionType aType, ISVGRefDimensions& aRef) {
  switch (aType) {
    case dimPerc:
    case dimVh: return aRef.GetRefHeight();
    case dimVw: return aRef.GetRefWidth();
    default: return aRef.GetRefFontSize();
  }
}

constexpr bool NeedsReference(TSVGDimensionType aType) noexcept {
  return IsViewportRelative(aType) || aType == dimEm || aType == dimEx;
}

const char* UnitSuffix(TSVGDimensionType aType) noexcept {
  switch (aType) {
    case dimPx: return "px";
    case dimPt: return "pt";
    case dimPc: return "pc";
    case dimMm: return "mm";
    case dimCm: return "cm";
    case dimIn: return "in";
    case dimPerc: return "%";
    case dimEm: return "em";
    case dimEx: return "ex";
    case dimVw: return "vw";
    case dimVh: return "vh";
    default: return "";
  }
}

// Horizontal and vertical placement of an alignment: 0 min, 1 mid, 2 max.
int AlignX(TSVGAspectRatioAlign aAlign) noexcept { return (static_cast<int>(aAlign) - 1) % 3; }
// Both formulas rely on the nine alignments being numbered from 1, row by row, after none at 0.
// xMidYMax is 8, so AlignX gives 7 % 3 = 1 (mid) and AlignY gives 7 / 3 = 2 (max). None must be
// ruled out beforehand, as it would give -1 for x.
int AlignY(TSVGAspectRatioAlign aAlign) noexcept { return (static_cast<int>(aAlign) - 1) / 3; }

// A NaN side fails the comparisons with 0, and an infinite one fails isfinite, so callers may
// divide by either side afterwards.
bool HasArea(const TSVGRect& aRect) noexcept {
  const double w = aRect.GetWidth();
  const double h = aRect.GetHeight();
  return w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
}

// Sends every point to the origin, so that nothing drawn through it has any extent.
TSVGMatrix CollapseMatrix() noexcept { return {0, 0, 0, 0, 0, 0, 0, 0, 1}; }

bool IsFinite(const TSVGMatrix& m) noexcept {
  // Only the scale and translation cells are tested, because CreateViewBoxMatrix fills the others
  // with constants.
  return std::isfinite(m.m11) && std::isfinite(m.m22) && std::isfinite(m.m31) && std::isfinite(m.m32);
}

}  // namespace

TSVGRefDimensions::TSVGRefDimensions(const TSVGRect& aRefRect, double aFontSize)
    : FRefRect(aRefRect), FFontSize(aFontSize) {
  const double w = aRefRect.GetWidth();
  const double h = aRefRect.GetHeight();
  // The reference for lengths that belong to neither axis is the root mean square of the sides:
  // 100 by 700 gives sqrt(500000 / 2) = 500, and a square gives its own side.
  FRefLength = std::sqrt((w * w + h * h) / 2);
}

double TSVGDimension::Convert() const {
  if (DimType == dimUndefined) RaiseUndefined();
  if (IsViewportRelative(DimType)) RaiseNeedsReference();
  // A factor of 0 marks a unit that is not absolute, so the test both finds the factor and lets
  // em, ex, px and plain numbers through to the lines below.
  if (const double f = AbsoluteUnitFactor(DimType); f != 0) return DimValue * f;
  // Without a font, an em counts as 20 user units and an ex as one.
  if (DimType == dimEm) return DimValue * 20;
  return DimValue;
}

// The reference is the full size that 100% or 1em stands for: 50% of 200 gives 100, and 2ex at a
// font size of 16 gives 16, an ex being half an em. Units that need no reference ignore aRefValue.
double TSVGDimension::Convert(double aRefValue) const {
  switch (DimType) {
    case dimUndefined: RaiseUndefined();
    case dimPerc:
    case dimVw:
    case dimVh: return aRefValue * DimValue / 100;
    case dimEm: return aRefValue * DimValue;
    case dimEx: return aRefValue * DimValue * 0.5;
    default: return Convert();
  }
}

double TSVGDimension::CalcAsX(ISVGRefDimensions* aRef) const {
  // A null aRef is accepted, but then a percentage, vw or vh raises in Convert, and an em counts
  // as 20. The reference object is asked only when the unit depends on it.
  if (!aRef || !NeedsReference(DimType)) return Convert();
  return Convert(RefForX(DimType, *aRef));
}

double TSVGDimension::CalcAsY(ISVGRefDimensions* aRef) const {
  if (!aRef || !NeedsReference(DimType)) return Convert();
  return Convert(RefForY(DimType, *aRef));
}

// Takes percentages from the reference length instead of from one side. The vw and vh cases use
// their own side directly, as there is no axis to choose by.
double TSVGDimension::CalcAsLength(ISVGRefDimensions* aRef) const {
  if (!aRef) return Convert();
  switch (DimType) {
    case dimPerc: return Convert(aRef->GetRefLength());
    case dimEm:
    case dimEx: return Convert(aRef->GetRefFontSize());
    case dimVw: return aRef->GetRefWidth() * DimValue / 100;
    case dimVh: return aRef->GetRefHeight() * DimValue / 100;
    default: return Convert();
  }
}

double TSVGDimension::CalcAsFontSize(double aRef) const {
  // Percentages, em and ex all scale aRef, the font size to build on: 150% and 1.5em of 10 both
  // give 15. Here vw and vh have no viewport to refer to and raise.
  if (DimType == dimPerc || DimType == dimEm || DimType == dimEx) return Convert(aRef);
  return Convert();
}

// The lenient counterpart of CalcAsLength, needed by the noexcept arithmetic below. An undefined
// unit yields its bare number, and so does a percentage when aRef is null: 50% becomes 50.
double TSVGDimension::CalcDefault(ISVGRefDimensions* aRef) const noexcept {
  if (const double f = AbsoluteUnitFactor(DimType); f != 0) return DimValue * f;
  if (!aRef) return DimType == dimEm ? DimValue * 20 : DimValue;
  switch (DimType) {
    case dimPerc: return aRef->GetRefLength() * DimValue / 100;
    case dimEm: return aRef->GetRefFontSize() * DimValue;
    case dimEx: return aRef->GetRefFontSize() * DimValue * 0.5;
    case dimVw: return aRef->GetRefWidth() * DimValue / 100;
    case dimVh: return aRef->GetRefHeight() * DimValue / 100;
    default: return DimValue;
  }
}

// A number without a unit counts as degrees. A full turn is 400 grad, so 100 grad gives pi / 2.
// Units that are not angles give 0 instead of raising.
double TSVGDimension::ToRadians() const noexcept {
  switch (DimType) {
    case dimDefault:
    case dimDeg: return DimValue * kPi / 180;
    case dimGrad: return DimValue * 2 * kPi / 400;
    case dimRad: return DimValue;
    case dimTurn: return DimValue * 2 * kPi;
    default: return 0;
  }
}

// The inverse of the instance Convert, dividing where that multiplies: 40 user units are 2em. Its
// fallback for em must stay equal to the one there, or a value would not survive the way there and
// back.
double TSVGDimension::Convert(double aValue, TSVGDimensionType aDimType) {
  if (aDimType == dimUndefined) RaiseUndefined();
  if (IsViewportRelative(aDimType)) RaiseNeedsReference();
  if (const double f = AbsoluteUnitFactor(aDimType); f != 0) return aValue / f;
  if (aDimType == dimEm) return aValue / 20;
  return aValue;
}

double TSVGDimension::Convert(double aValue, double aRefValue, TSVGDimensionType aDimType) {
  if (aDimType == dimUndefined) RaiseUndefined();
  if (!NeedsReference(aDimType)) return Convert(aValue, aDimType);
  // Against a reference of 0 no number of units could give aValue, so 0 stands in for the
  // division. Otherwise 50 user units against a width of 200 become 50 * 100 / 200 = 25%.
  if (aRefValue == 0) return 0;
  switch (aDimType) {
    case dimEm: return aValue / aRefValue;
    case dimEx: return aValue / (aRefValue * 0.5);
    default: return aValue * 100 / aRefValue;
  }
}

double TSVGDimension::CalcAsX(double aValue, TSVGDimensionType aDimType, ISVGRefDimensions* aRef) {
  if (!aRef || !NeedsReference(aDimType)) return Convert(aValue, aDimType);
  return Convert(aValue, RefForX(aDimType, *aRef), aDimType);
}

double TSVGDimension::CalcAsY(double aValue, TSVGDimensionType aDimType, ISVGRefDimensions* aRef) {
  if (!aRef || !NeedsReference(aDimType)) return Convert(aValue, aDimType);
  return Convert(aValue, RefForY(aDimType, *aRef), aDimType);
}

TSVGDimension TSVGDimension::Add(const TSVGDimension& aDim1, const TSVGDimension& aDim2, ISVGRefDimensions* aRef,
                                 int aRepeatCount) noexcept {
  // Equal units are added without a reference and keep their unit: 10% plus 5% repeated 3 times is
  // 25%. Mixed units become plain user units: at a font size of 16, 1em plus 5px repeated twice is
  // 26.
  if (aDim1.DimType == aDim2.DimType) return {aDim1.DimValue + aRepeatCount * aDim2.DimValue, aDim1.DimType};
  return {aDim1.CalcDefault(aRef) + aRepeatCount * aDim2.CalcDefault(aRef), dimDefault};
}

// The factor is not clamped, so values outside 0 to 1 extrapolate. Between equal units the unit is
// kept: from 20% to 60% at 0.25 gives 30%.
TSVGDimension TSVGDimension::Interpolate(double aFactor, const TSVGDimension& aDimFrom, const TSVGDimension& aDimTo,
                                         ISVGRefDimensions* aRef) noexcept {
  if (aDimFrom.DimType == aDimTo.DimType)
    return {aDimFrom.DimValue + (aDimTo.DimValue - aDimFrom.DimValue) * aFactor, aDimFrom.DimType};
  const double from = aDimFrom.CalcDefault(aRef);
  const double to = aDimTo.CalcDefault(aRef);
  return {from + (to - from) * aFactor, dimDefault};
}

double TSVGDimension::Distance(const TSVGDimension& aDimFrom, const TSVGDimension& aDimTo,
                               ISVGRefDimensions* aRef) noexcept {
  // Equal units are resolved as well, so with a reference the result is in user units and
  // distances between different units can be compared.
  return std::fabs(aDimTo.CalcDefault(aRef) - aDimFrom.CalcDefault(aRef));
}

std::string TSVGDimension::GetAsString() const { return platform::rtl::FloatToStr(DimValue) + UnitSuffix(DimType); }

std::string TSVGPreserveAspectRatio::GetAsString() const {
  // Indexed by the enumeration value, so the order must follow that of TSVGAspectRatioAlign; the
  // check below keeps the index inside the table.
  static constexpr const char* kAlign[] = {"none",     "xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid",
                                           "xMidYMid", "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
  if (Align > arXMaxYMax) throw Exception("Unknown preserveAspectRatio align value");
  std::string s;
  if (Defer) s = "defer ";
  s += kAlign[Align];
  s += MeetOrSlice == arSlice ? " slice" : " meet";
  return s;
}

void TSVGPreserveAspectRatio::CalcSrceAndDestRect(const TSVGRect& aViewPortRect, const TSVGRect& aUserRect,
                                                  TSVGRect& aSrceRect, TSVGRect& aDestRect) const noexcept {
  // Both results are set before the early returns, so the caller gets whole rectangles, unscaled,
  // even when no fitting takes place.
  aSrceRect = aViewPortRect;
  aDestRect = aUserRect;
  if (Align == arNone || Align > arXMaxYMax) return;
  // Without area on either side there is no scale to compute: the content
  // is left as it is instead of producing infinite or NaN rectangles.
  if (!HasArea(aViewPortRect) || !HasArea(aUserRect)) return;

  const TSVGRect& vp = aViewPortRect;
  const double vw = vp.GetWidth(), vh = vp.GetHeight();
  const double uw = aUserRect.GetWidth(), uh = aUserRect.GetHeight();
  const int ax = AlignX(Align), ay = AlignY(Align);
  // Offset of an extent `inner` placed within `outer` by alignment a.
  auto place = [](int a, double outer, double inner) { return a == 0 ? 0 : a == 1 ? (outer - inner) / 2 : outer - inner; };

  // The viewport is the wider of the two in shape. Meet then fits the height and narrows the
  // source: for a 200 by 100 viewport at the origin and a 50 by 50 user rectangle, w is 100 and
  // xMid puts it at 50 to 150. Slice fits the width and crops the user rectangle instead: h is 100
  // / 4 = 25, and yMid puts its top at 12.5.
  if (vw / vh > uw / uh) {
    if (MeetOrSlice == arMeet) {
      const double w = uw * (vh / uh);
      const double left = vp.Left + place(ax, vw, w);
      aSrceRect = {left, vp.Top, left + w, vp.Bottom};
    } else {
      const double h = vh / (vw / uw);
      const double top = place(ay, uh, h);
      aDestRect = {0, top, uw, top + h};
    }
  } else {
    // The same with the axes exchanged: meet fits the width and shortens the source, slice fits
    // the height and crops the sides. Equal proportions come here too and leave nothing over to
    // place.
    if (MeetOrSlice == arMeet) {
      const double h = uh * (vw / uw);
      const double top = vp.Top + place(ay, vh, h);
      aSrceRect = {vp.Left, top, vp.Right, top + h};
    } else {
      const double w = vw / (vh / uh);
      const double left = place(ax, uw, w);
      aDestRect = {left, 0, left + w, uh};
    }
  }
}

std::string TSVGEnableBackground::GetAsString() const {
  switch (Mode) {
    case ebAccumulate: return "accumulate";
    case ebNew: return "new";
    default: throw Exception("Unknown enable-background value");
  }
}

TSVGMatrix CreateViewBoxMatrix(const TSVGRect& aViewPort, const TSVGRect& aViewBox, TSVGAspectRatioAlign aAlign,
                               TSVGAspectRatioMeetOrSlice aMeetOrSlice) noexcept {
  const double vpw = aViewPort.GetWidth(), vph = aViewPort.GetHeight();
  // Ruled out first, since the height is a divisor below.
  if (vpw == 0 || vph == 0) return CollapseMatrix();

  double sx = 1, sy = 1, tx = 0, ty = 0;
  const double vbw = aViewBox.GetWidth(), vbh = aViewBox.GetHeight();
  // A view box without area sets no scale: the content keeps its size and is only moved to the
  // viewport's corner.
  if (vbw > 0 && vbh > 0) {
    if (aAlign == arNone || aAlign > arXMaxYMax) {
      sx = vpw / vbw;
      sy = vph / vbh;
      tx = -aViewBox.Left * sx;
      ty = -aViewBox.Top * sy;
    } else {
      const bool wider = vpw / vph > vbw / vbh;
      const bool slice = aMeetOrSlice == arSlice;
      // Meet needs the smaller of the two ratios and slice the larger. With a 200 by 100 viewport
      // and a 50 by 50 view box, wider is true, so meet takes 100 / 50 = 2 and slice takes 200 /
      // 50 = 4.
      const double s = (wider == slice) ? vpw / vbw : vph / vbh;
      sx = sy = s;
      // Lines up the starts, the middles or the ends of both extents after scaling. In the meet
      // example above, xMid gives 200 / 2 - 2 * 25 = 50 for a view box that starts at 0.
      auto offset = [s](int a, double vpExtent, double vbExtent, double vbStart) {
        switch (a) {
          case 0: return -s * vbStart;
          case 1: return vpExtent / 2 - s * (vbExtent / 2 + vbStart);
          default: return vpExtent - s * (vbExtent + vbStart);
        }
      };
      tx = offset(AlignX(aAlign), vpw, vbw, aViewBox.Left);
      ty = offset(AlignY(aAlign), vph, vbh, aViewBox.Top);
    }
  }
  const TSVGMatrix m{sx, 0, 0, 0, sy, 0, tx + aViewPort.Left, ty + aViewPort.Top, 1};
  // A view box so small (or numbers so large) that the scale overflows, or
  // NaN input, would spread inf/NaN through every later transformation:
  // treat it like a viewport without area.
  return IsFinite(m) ? m : CollapseMatrix();
}

void CalcBufferSize(const TSVGRect& aRect, const TSVGMatrix& aMatrix, TSVGRect& aBufferRect,
                    TSVGRect& aSizeRect) noexcept {
  // Rounding comes before the size is taken, so aSizeRect, the same area moved to the origin,
  // matches the rounded buffer exactly.
  aBufferRect = SVGRectRound(TransformRect(aRect, aMatrix));
  aSizeRect = {0, 0, aBufferRect.GetWidth(), aBufferRect.GetHeight()};
}

void CalcBufferSize(const TSVGRect& aRect, const TSVGMatrix& aMatrix, const TSVGRect& aClipRect,
                    TSVGRect& aBufferRect, TSVGRect& aSizeRect) noexcept {
  // The clip is applied after the transformation, so aClipRect must be in the coordinates aMatrix
  // maps to, not in those of aRect.
  aBufferRect = TSVGRect::Intersect(SVGRectRound(TransformRect(aRect, aMatrix)), aClipRect);
  aSizeRect = {0, 0, aBufferRect.GetWidth(), aBufferRect.GetHeight()};
}

}  // namespace vekt
