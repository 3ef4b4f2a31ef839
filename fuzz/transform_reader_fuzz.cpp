// Runs the transform, geometry and keyword readers over arbitrary text, with
// the parser's exceptions off and on. A transform list that was read is
// written back and must read again to the same number of items.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Core/EnumerationValue.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueRecords.h"
#include "Common/Core/ValueWriters.h"

namespace {

using vekt::TSVGStringParser;

// Numbers this close to the double range may round past it when written
// with 15 digits; the write-read check skips them.
bool Writable(const vekt::TSVGTransform& t) {
  for (double v : {t.FMatrix.m11, t.FMatrix.m12, t.FMatrix.m21, t.FMatrix.m22, t.FMatrix.m31, t.FMatrix.m32,
                   t.FX.DimValue, t.FY.DimValue, t.FScaleX, t.FScaleY, t.FAngle * 180})
    if (!std::isfinite(v) || std::fabs(v) > 1e300) return false;
  return true;
}

void CheckTransformList(TSVGStringParser& p) {
  std::vector<vekt::TSVGTransform> list;
  if (!p.ReadTransformList(list)) return;
  // Percentages and font-relative lengths need a reference box.
  const auto ref = vekt::MakeRef<vekt::TSVGRefDimensions>(vekt::SVGRect(0, 0, 200, 100), 16.0);
  (void)vekt::CalcMatrixFromTransformList(list, ref.get());
  for (const vekt::TSVGTransform& t : list)
    if (!Writable(t)) return;
  const std::string text = vekt::ConvertTransform(list);
  TSVGStringParser again(text, true, false);
  std::vector<vekt::TSVGTransform> reread;
  if (!again.ReadTransformList(reread) || reread.size() != list.size()) std::abort();
}

void ReadAll(const std::string& text, bool exceptions) {
  const auto run = [&](auto&& reader) {
    TSVGStringParser parser(text, false, exceptions);
    try {
      reader(parser);
    } catch (const vekt::ESvgParserException&) {
    }
  };
  run(CheckTransformList);
  run([](TSVGStringParser& p) {
    vekt::TSVGTransformOrigin origin;
    p.ReadTransformOrigin(origin);
  });
  run([](TSVGStringParser& p) {
    vekt::TSVGPreserveAspectRatio ratio;
    if (p.ReadPreserveAspectRatio(ratio)) (void)ratio.GetAsString();
  });
  run([](TSVGStringParser& p) {
    std::vector<vekt::TSVGDimension> sides;
    if (p.ReadClipRect(sides))
      (void)vekt::ConvertDimRect(vekt::TSVGDimRect::Init(sides[3], sides[0], sides[1], sides[2]));
  });
  run([](TSVGStringParser& p) {
    vekt::TSVGMarkerOrient orient;
    if (p.ReadMarkerOrient(orient)) (void)orient.GetAsString();
  });
  // Every data type through the dispatcher, each on a fresh parser.
  for (int type = 0; type < vekt::SVGAttrDataTypeCount; ++type) {
    run([type](TSVGStringParser& p) {
      vekt::TSVGEnumeration value;
      value.FDataType = static_cast<vekt::TSVGAttrDataType>(type);
      p.ReadEnumeration(value);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadAll(text, false);
  ReadAll(text, true);
  return 0;
}
