#pragma once
// Comparison and printing of pixels for the render tests.

#include <ostream>

#include "Common/Core/Ranges.h"

namespace vekt {

inline bool operator==(const TSVGPixelRec& x, const TSVGPixelRec& y) { return x.Color() == y.Color(); }

inline void PrintTo(const TSVGPixelRec& p, std::ostream* os) {
  *os << "(" << int(p.B) << "," << int(p.G) << "," << int(p.R) << "," << int(p.A) << ")";
}

}  // namespace vekt
