// Reads arbitrary text as path data and as a point list, then runs every
// query on the result: measurement, hit tests, rectangle detection and the
// text writer, whose output must read back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Common/Render/PathDataUtil.h"
#include "Common/Render/PathString.h"

namespace {

using vekt::ESvgParserException;
using vekt::MakeRef;
using vekt::RefPtr;
using vekt::TSVGMatrix;
using vekt::TSVGPathDataListUtil;
using vekt::TSVGPathDataString;
using vekt::TSVGPathDataUtil;
using vekt::TSVGPathStringParser;
using vekt::TSVGPoint;
using vekt::TSVGRect;

void Query(TSVGPathDataUtil& path) {
  const TSVGMatrix scale = TSVGMatrix::CreateScaling(2, -3);
  const double length = path.GetPathLength();
  path.GetPathLength(scale);
  TSVGPoint point, tangent;
  path.CalcPointOnPath(TSVGMatrix::CreateIdentity(), length / 2, point, tangent);
  path.CalcPointOnPath(scale, length, point, tangent);
  const TSVGRect bounds = path.GetBounds();
  const TSVGPoint centre = {(bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2};
  path.PtInPath(centre, vekt::frNonZero);
  path.PtInPath(centre, vekt::frEvenOdd);
  path.PtInStroke(centre, 2);
  TSVGRect rect = TSVGRect::CreateUndefined();
  path.IsRect(rect);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  try {
    path->ParseSVGPathString(text);
  } catch (const ESvgParserException&) {
  }
  Query(*path);

  // What the writer produces reads back without error, into the same
  // number of entries.
  const std::string written = path->GetSVGPathString();
  RefPtr<TSVGPathDataUtil> again = MakeRef<TSVGPathDataUtil>();
  bool finite = true;
  for (const auto& e : path->GetData()) finite = finite && std::isfinite(e.Point.X) && std::isfinite(e.Point.Y);
  if (finite) {
    again->ParseSVGPathString(written);
    if (again->GetCount() != path->GetCount()) __builtin_trap();
  }

  RefPtr<TSVGPathDataString> writer = MakeRef<TSVGPathDataString>();
  try {
    TSVGPathStringParser(text, TSVGMatrix::CreateScaling(1, -1)).ParsePath(*writer);
  } catch (const ESvgParserException&) {
  }

  RefPtr<TSVGPathDataListUtil> list = MakeRef<TSVGPathDataListUtil>();
  try {
    list->ParseSVGPolygonString(text, true);
  } catch (const ESvgParserException&) {
  }
  if (list->GetCount() == 1) if (auto* item = dynamic_cast<TSVGPathDataUtil*>(list->GetItem(0).get())) Query(*item);
  return 0;
}
