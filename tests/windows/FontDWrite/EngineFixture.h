#pragma once
// Font files and outline recording shared by the font-engine tests.

#include <string>
#include <vector>

#include "Common/Render/PathDataUtil.h"
#include "tests/Common/FontFiles/FontBuilder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestFonts.h"
#include "windows/FontDWrite/FontDWrite.h"

namespace vekt::test {

// Encoding is slow: the tests share one WOFF2 file of DejaVu Sans.
inline const std::string& DejaVuSansWoff2() {
  static const std::string woff2 = ToWoff2(ReadFile(DejaVuSansPath()));
  return woff2;
}

inline void LoadBytes(ISVGCustomFontCollection& aCollection, const std::string& aBytes) {
  platform::rtl::TMemoryStream stream;
  stream.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
  stream.SetPosition(0);
  aCollection.LoadFromStream(stream);
}

// The best face of a family in a collection, or null.
inline RefPtr<ISVGFontFace> FaceOf(ISVGFontCollection& aCollection, const std::string& aFamily,
                                   TSVGFontWeight aWeight = sfwNormal, TSVGFontStyle aStyle = sfsNormal) {
  RefPtr<ISVGFontFamily> family;
  RefPtr<ISVGFontDescriptor> descriptor;
  if (!aCollection.SelectByFamilyName(aFamily, family) ||
      !family->SelectBestMatch(aStyle, sfvNormal, aWeight, sfstNormal, descriptor))
    return nullptr;
  return Supports<ISVGFontFace>(descriptor);
}

// The path points of a glyph outline at an em size.
inline std::vector<TSVGPathPoint> OutlineOf(ISVGFontFace& aFace, int32_t aGlyph, double aEmSize) {
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  aFace.AddOutline(aGlyph, path.get(), aEmSize, TSVGMatrix::CreateIdentity());
  std::vector<TSVGPathPoint> points;
  path->Rewind();
  TSVGPathPoint point;
  while (path->NextPoint(point)) points.push_back(point);
  return points;
}

}  // namespace vekt::test
