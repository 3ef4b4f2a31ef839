#pragma once
// Small records that hold a keyword or a length: baseline shift, letter and
// word spacing, marker orientation. Their text forms are written beside the
// other value writers.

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
};

struct TSVGSpacing {
  bool Normal = true;
  TSVGDimension Space;  // meaningful when not Normal

  static constexpr TSVGSpacing Init(bool aNormal, const TSVGDimension& aSpace) {
    return {aNormal, aSpace};
  }
};

struct TSVGMarkerOrient {
  TSVGMarkerOrientType MarkerOrientType = motAngle;
  double Angle = 0;  // meaningful for motAngle

  static constexpr TSVGMarkerOrient Init(TSVGMarkerOrientType aMarkerOrientType, double aAngle) {
    return {aMarkerOrientType, aAngle};
  }
};

}  // namespace vekt
