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

// A DejaVu font under another family name of the same length (by default
// DejaVu Sans as "DejaVu Sanz", which no installed font has), so the font
// is found only where it was loaded.
inline std::string RenamedDejaVu(std::string aData, const std::string& aFrom = "DejaVu Sans",
                                 const std::string& aTo = "DejaVu Sanz") {
  auto replace = [&](const std::string& aOld, const std::string& aNew) {
    for (size_t at = aData.find(aOld); at != std::string::npos; at = aData.find(aOld, at + aNew.size()))
      aData.replace(at, aOld.size(), aNew);
  };
  std::string wideFrom, wideTo;
  for (char c : aFrom) wideFrom += {'\0', c};
  for (char c : aTo) wideTo += {'\0', c};
  replace(wideFrom, wideTo);
  replace(aFrom, aTo);
  return aData;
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
