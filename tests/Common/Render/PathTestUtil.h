#pragma once
// Helpers of the path tests: parsing into a point-list path and a compact,
// rounded text form of its entries to compare against.

#include <cmath>
#include <string>

#include "Common/Render/PathDataUtil.h"
#include "Common/Render/PathString.h"
#include "platform/rtl/Format.h"

namespace vekt::testing {

inline RefPtr<TSVGPathDataUtil> ParsePath(const std::string& aText) {
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  path->ParseSVGPathString(aText);
  return path;
}

// A number rounded to 1e-6, in the general format ("-0" shown as "0").
inline std::string Num(double aValue) {
  double rounded = std::round(aValue * 1e6) / 1e6;
  if (rounded == 0) rounded = 0;
  return platform::rtl::FloatToStr(rounded);
}

inline std::string Pt(const TSVGPoint& aP) { return Num(aP.X) + "," + Num(aP.Y); }

// The entries as "M x,y L x,y C x,y x,y x,y Z" with rounded numbers.
inline std::string Dump(const std::vector<TSVGPathPoint>& aEntries) {
  std::string result;
  const size_t n = aEntries.size();
  for (size_t i = 0; i < n; ++i) {
    if (!result.empty()) result += ' ';
    const TSVGPathPoint& e = aEntries[i];
    switch (e.Kind) {
      case ppMoveTo:
        result += "M" + Pt(e.Point);
        break;
      case ppLineTo:
        result += "L" + Pt(e.Point);
        break;
      case ppClose:
        result += "Z";
        break;
      case ppCurveTo:
        result += "C" + Pt(e.Point);
        for (int j = 0; j < 2 && i + 1 < n; ++j) result += " " + Pt(aEntries[++i].Point);
        break;
    }
  }
  return result;
}

inline std::string Dump(TSVGPathDataUtil& aPath) { return Dump(aPath.GetData()); }

}  // namespace vekt::testing
