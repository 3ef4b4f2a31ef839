#pragma once
// Lengths and angles with their unit (TSVGDimension), the reference values
// they are resolved against (ISVGRefDimensions), the records built from them
// (dimension rectangle, viewport, viewport settings), preserveAspectRatio
// with the view-box matrix, enable-background and the buffer-size routines.

#include <cstdint>
#include <string>

#include "Common/Core/Base.h"
#include "Common/Core/GeomTypes.h"

namespace vekt {

enum TSVGDimensionType : uint8_t {
  dimUndefined,
  dimDefault,  // a plain number in user units (or a plain angle in degrees)
  dimPx,
  dimPt,
  dimPc,
  dimMm,
  dimCm,
  dimIn,
  dimPerc,
  dimEm,
  dimEx,
  dimDeg,
  dimGrad,
  dimRad,
  dimTurn,
  dimVw,
  dimVh
};

enum TSVGAspectRatioAlign : uint8_t {
  arNone,
  arXMinYMin,
  arXMidYMin,
  arXMaxYMin,
  arXMinYMid,
  arXMidYMid,
  arXMaxYMid,
  arXMinYMax,
  arXMidYMax,
  arXMaxYMax
};

enum TSVGAspectRatioMeetOrSlice : uint8_t { arMeet, arSlice };

enum TSVGEnableBackgroundMode : uint8_t { ebNone, ebAccumulate, ebNew };

// The reference values relative lengths are resolved against: the current
// viewport box and font size.
struct ISVGRefDimensions : virtual IInterface {
  virtual double GetRefFontSize() = 0;
  virtual double GetRefWidth() = 0;
  virtual double GetRefHeight() = 0;
  virtual double GetRefLeft() = 0;
  virtual double GetRefTop() = 0;
  // The normalised diagonal sqrt((width^2 + height^2) / 2), for percentages
  // that are neither horizontal nor vertical.
  virtual double GetRefLength() = 0;
};

// A fixed reference box and font size.
class TSVGRefDimensions : public TInterfacedObject, public ISVGRefDimensions {
 public:
  TSVGRefDimensions(const TSVGRect& aRefRect, double aFontSize);

  double GetRefFontSize() override { return FFontSize; }
  double GetRefWidth() override { return FRefRect.GetWidth(); }
  double GetRefHeight() override { return FRefRect.GetHeight(); }
  double GetRefLeft() override { return FRefRect.Left; }
  double GetRefTop() override { return FRefRect.Top; }
  double GetRefLength() override { return FRefLength; }

 private:
  TSVGRect FRefRect;
  double FFontSize;
  double FRefLength;
};

// A number with its unit, resolved into user units only when used.
// Methods that take an ISVGRefDimensions* treat a null reference as "no
// reference": they resolve like the reference-free Convert().
struct TSVGDimension {
  double DimValue = 0;
  TSVGDimensionType DimType = dimDefault;

  static constexpr TSVGDimension Init(double aDimValue) noexcept { return {aDimValue, dimDefault}; }
  static constexpr TSVGDimension Init(double aDimValue, TSVGDimensionType aDimType) noexcept {
    return {aDimValue, aDimType};
  }
  static constexpr TSVGDimension Zero() noexcept { return {0, dimDefault}; }
  static constexpr TSVGDimension Undefined() noexcept { return {0, dimUndefined}; }

  constexpr bool IsUndefined() const noexcept { return DimType == dimUndefined; }
  constexpr bool IsZero() const noexcept { return DimValue == 0; }
  static constexpr bool IsEqual(const TSVGDimension& aDim1, const TSVGDimension& aDim2) noexcept {
    return aDim1.DimValue == aDim2.DimValue && aDim1.DimType == aDim2.DimType;
  }
  // The number plus aValue, in the same unit.
  constexpr TSVGDimension Add(double aValue) const noexcept { return {DimValue + aValue, DimType}; }

  // To user units. Raise ESvgException for an undefined dimension and for
  // the units that need a reference (%, vw, vh) when none is given.
  double Convert() const;
  double Convert(double aRefValue) const;
  double CalcAsX(ISVGRefDimensions* aRef) const;
  double CalcAsY(ISVGRefDimensions* aRef) const;
  double CalcAsLength(ISVGRefDimensions* aRef) const;
  double CalcAsFontSize(double aRef) const;
  // Never raises: units that cannot be resolved give the bare number.
  double CalcDefault(ISVGRefDimensions* aRef) const noexcept;
  // An angle in radians; non-angle units give 0.
  double ToRadians() const noexcept;

  // From user units into aDimType (the number a dimension of that unit needs
  // to measure aValue user units).
  static double Convert(double aValue, TSVGDimensionType aDimType);
  // A zero reference gives 0 for %, vw, vh, em and ex.
  static double Convert(double aValue, double aRefValue, TSVGDimensionType aDimType);
  static double CalcAsX(double aValue, TSVGDimensionType aDimType, ISVGRefDimensions* aRef);
  static double CalcAsY(double aValue, TSVGDimensionType aDimType, ISVGRefDimensions* aRef);

  // aDim1 + aRepeatCount * aDim2; different units are reconciled through
  // CalcDefault and give a dimDefault result.
  static TSVGDimension Add(const TSVGDimension& aDim1, const TSVGDimension& aDim2, ISVGRefDimensions* aRef,
                           int aRepeatCount) noexcept;
  static TSVGDimension Interpolate(double aFactor, const TSVGDimension& aDimFrom, const TSVGDimension& aDimTo,
                                   ISVGRefDimensions* aRef) noexcept;
  static double Distance(const TSVGDimension& aDimFrom, const TSVGDimension& aDimTo,
                         ISVGRefDimensions* aRef) noexcept;

  // The number in the general format followed by the unit suffix.
  std::string GetAsString() const;
};

inline constexpr TSVGDimension SVGDim(double aValue) noexcept { return TSVGDimension::Init(aValue); }
inline constexpr TSVGDimension SVGDim(double aValue, TSVGDimensionType aDimType) noexcept {
  return TSVGDimension::Init(aValue, aDimType);
}
inline constexpr TSVGDimension SVGDimZero() noexcept { return TSVGDimension::Zero(); }
inline constexpr TSVGDimension SVGDimUndefined() noexcept { return TSVGDimension::Undefined(); }

struct TSVGDimRect {
  TSVGDimension Left;
  TSVGDimension Top;
  TSVGDimension Right;
  TSVGDimension Bottom;

  static constexpr TSVGDimRect Init(const TSVGDimension& aLeft, const TSVGDimension& aTop,
                                    const TSVGDimension& aRight, const TSVGDimension& aBottom) noexcept {
    return {aLeft, aTop, aRight, aBottom};
  }
  static constexpr TSVGDimRect Empty() noexcept {
    return {SVGDimUndefined(), SVGDimUndefined(), SVGDimUndefined(), SVGDimUndefined()};
  }
  constexpr bool IsEmpty() const noexcept {
    return Left.IsUndefined() || Top.IsUndefined() || Right.IsUndefined() || Bottom.IsUndefined();
  }
};

struct TSVGViewPort {
  TSVGDimension X;
  TSVGDimension Y;
  TSVGDimension Width;
  TSVGDimension Height;

  static constexpr TSVGViewPort Init(const TSVGDimension& aX, const TSVGDimension& aY,
                                     const TSVGDimension& aWidth, const TSVGDimension& aHeight) noexcept {
    return {aX, aY, aWidth, aHeight};
  }
  constexpr bool IsEqual(const TSVGViewPort& aOther) const noexcept {
    return TSVGDimension::IsEqual(X, aOther.X) && TSVGDimension::IsEqual(Y, aOther.Y) &&
           TSVGDimension::IsEqual(Width, aOther.Width) && TSVGDimension::IsEqual(Height, aOther.Height);
  }
};

struct TSVGPreserveAspectRatio {
  bool Defer = false;
  TSVGAspectRatioAlign Align = arXMidYMid;
  TSVGAspectRatioMeetOrSlice MeetOrSlice = arMeet;

  static constexpr TSVGPreserveAspectRatio Init(bool aDefer, TSVGAspectRatioAlign aAlign,
                                                TSVGAspectRatioMeetOrSlice aMeetOrSlice) noexcept {
    return {aDefer, aAlign, aMeetOrSlice};
  }
  static constexpr TSVGPreserveAspectRatio InitDefault() noexcept { return {false, arXMidYMid, arMeet}; }
  constexpr bool IsEqual(const TSVGPreserveAspectRatio& aOther) const noexcept {
    return Defer == aOther.Defer && Align == aOther.Align && MeetOrSlice == aOther.MeetOrSlice;
  }
  // "[defer ]<align> <meetOrSlice>"; meet or slice is always written.
  std::string GetAsString() const;

  // Places content of size aUserRect into aViewPortRect. aSrceRect receives
  // the part of the viewport the content is drawn into, aDestRect the part
  // of the content that is shown (in the content's own coordinates). When
  // either rectangle has no area both are returned as given.
  void CalcSrceAndDestRect(const TSVGRect& aViewPortRect, const TSVGRect& aUserRect, TSVGRect& aSrceRect,
                           TSVGRect& aDestRect) const noexcept;
};

struct TSVGViewPortSettings {
  TSVGDimension X;
  TSVGDimension Y;
  TSVGDimension Width;
  TSVGDimension Height;
  TSVGRect ViewBox;
  TSVGPreserveAspectRatio PreserveAspectRatio;

  static constexpr TSVGViewPortSettings Init(const TSVGDimension& aX, const TSVGDimension& aY,
                                             const TSVGDimension& aWidth, const TSVGDimension& aHeight,
                                             const TSVGRect& aViewBox,
                                             const TSVGPreserveAspectRatio& aPreserveAspectRatio) noexcept {
    return {aX, aY, aWidth, aHeight, aViewBox, aPreserveAspectRatio};
  }
  static constexpr TSVGViewPortSettings InitUndefined() noexcept {
    return {SVGDimUndefined(),          SVGDimUndefined(), SVGDimUndefined(), SVGDimUndefined(),
            TSVGRect::CreateUndefined(), TSVGPreserveAspectRatio::InitDefault()};
  }
  bool IsEqual(const TSVGViewPortSettings& aOther) const noexcept {
    return TSVGDimension::IsEqual(X, aOther.X) && TSVGDimension::IsEqual(Y, aOther.Y) &&
           TSVGDimension::IsEqual(Width, aOther.Width) && TSVGDimension::IsEqual(Height, aOther.Height) &&
           ViewBox == aOther.ViewBox && PreserveAspectRatio.IsEqual(aOther.PreserveAspectRatio);
  }
};

struct TSVGEnableBackground {
  TSVGEnableBackgroundMode Mode = ebNone;
  TSVGRect Region;

  static constexpr TSVGEnableBackground Init(TSVGEnableBackgroundMode aMode, const TSVGRect& aRegion) noexcept {
    return {aMode, aRegion};
  }
  // "accumulate" or "new"; ebNone raises Exception.
  std::string GetAsString() const;
};

// The matrix that maps aViewBox into aViewPort for the given alignment. A
// viewport without area collapses everything; a view box without area gives
// a translation to the viewport's corner.
TSVGMatrix CreateViewBoxMatrix(const TSVGRect& aViewPort, const TSVGRect& aViewBox, TSVGAspectRatioAlign aAlign,
                               TSVGAspectRatioMeetOrSlice aMeetOrSlice) noexcept;

// The device rectangle an off-screen buffer for aRect under aMatrix needs
// (snapped outward to whole pixels), and its size as (0, 0, width, height).
void CalcBufferSize(const TSVGRect& aRect, const TSVGMatrix& aMatrix, TSVGRect& aBufferRect,
                    TSVGRect& aSizeRect) noexcept;
// The same, limited to aClipRect.
void CalcBufferSize(const TSVGRect& aRect, const TSVGMatrix& aMatrix, const TSVGRect& aClipRect,
                    TSVGRect& aBufferRect, TSVGRect& aSizeRect) noexcept;

}  // namespace vekt
