#pragma once
// Parameter helpers shared by the spatial, lighting and turbulence
// primitives.

#include "Common/Core/GeomTypes.h"
#include "Common/Core/ValueArrays.h"

namespace vekt {

// The pair of a one- or two-number attribute (stdDeviation, radius,
// baseFrequency): both the one number when there is one, the two when
// there are two, and (0, 0) when there is none or more than two (such a
// list does not read, so the attribute counts as absent).
TSVGPoint SVGNumberPair(const TSVGNumberArray& aValues) noexcept;

// A device length in whole pixels for a kernel that takes an int: rounded
// (halves to even) after capping at aLimit, so that hostile magnitudes
// never reach the conversion. NaN gives 0.
int SVGDeviceInt(double aValue, double aLimit) noexcept;

}  // namespace vekt
