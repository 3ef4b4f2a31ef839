#pragma once
// Small records that hold a keyword or a length: baseline shift, letter and
// word spacing, marker orientation. Their text forms are written beside the
// other value writers.

#include <string>

#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"

namespace vekt {

struct TSVGBaselineShift {
  TSVGBaseLineShiftMode Mode = bsBaseLine;
  TSVGDimension Value;  // meaningful for bsValue

  static constexpr TSVGBaselineShift Init(TSVGBaseLineShiftMode aMode,
                                          const TSVGDimension& aValue) {
    return {aMode, aValue};
  }
  // "baseline", "sub", "super" or the length; another mode writes "".
  std::string GetAsString() const;
};

struct TSVGSpacing {
  bool Normal = true;
  TSVGDimension Space;  // meaningful when not Normal

  static constexpr TSVGSpacing Init(bool aNormal, const TSVGDimension& aSpace) {
    return {aNormal, aSpace};
  }
  // "normal" or the length.
  std::string GetAsString() const;
};

struct TSVGMarkerOrient {
  TSVGMarkerOrientType MarkerOrientType = motAngle;
  double Angle = 0;  // meaningful for motAngle

  static constexpr TSVGMarkerOrient Init(TSVGMarkerOrientType aMarkerOrientType, double aAngle) {
    return {aMarkerOrientType, aAngle};
  }
  // The angle in degrees, "auto" or "auto-start-reverse"; another type
  // writes "Invalid".
  std::string GetAsString() const;
};

}  // namespace vekt
