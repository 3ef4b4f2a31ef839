/*
 * Collects shaped glyphs into parallel lists, where one index finds a glyph's number, advance and
 * box, and passes outline requests to the font face. Offsets take no room until a glyph has a
 * nonzero one.
 */
#include "Common/Text/GlyphRun.h"

#include <cstdio>
#include <string>

#include "Common/Core/IntfRoot.h"

namespace vekt {

TSVGBaseGlyphRun::TSVGBaseGlyphRun(int32_t aStartPos, int32_t aLength, int32_t aBidiLevel,
                                   ISVGFontFace* aFontFace, double aFontEmSize)
    : FStartPos(aStartPos),
      FLength(aLength),
      FFontFace(aFontFace),
      FFontEmSize(aFontEmSize),
      FBidiLevel(aBidiLevel),
      FLayoutInfo(TSVGLayoutInfo::Init(ckGlyphsToPaths, 0)) {}

void TSVGBaseGlyphRun::AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink,
                                  const TSVGMatrix& aMatrix) {
  if (FFontFace) FFontFace->AddOutline(aGlyphIndex, aSink, FFontEmSize, aMatrix);
}

void TSVGBaseGlyphRun::AddGlyph(int32_t aGlyphIndex, const TSVGPoint& aAdvance,
                                const TSVGRect& aBox) {
  FGlyphIndices.push_back(aGlyphIndex);
  FAdvances.push_back(aAdvance);
  FGlyphBoxes.push_back(aBox);
}

void TSVGBaseGlyphRun::AddGlyph(int32_t aGlyphIndex, const TSVGPoint& aAdvance, const TSVGRect& aBox,
                                const TSVGPoint& aOffset) {
  // Earlier glyphs get zero offsets before this one is counted: if the third glyph is the first
  // with an offset, the list grows to 2 here and to 3 below.
  if (FOffsets.empty() && (aOffset.X != 0 || aOffset.Y != 0)) FOffsets.resize(FGlyphIndices.size());
  AddGlyph(aGlyphIndex, aAdvance, aBox);
  if (!FOffsets.empty()) FOffsets.push_back(aOffset);
}

TSVGPoint TSVGBaseGlyphRun::GetGlyphOffset(int32_t aGlyph) const {
  // An empty list, as in a run without offsets, also ends here.
  if (aGlyph < 0 || static_cast<size_t>(aGlyph) >= FOffsets.size()) return {};
  return FOffsets[static_cast<size_t>(aGlyph)];
}

void TSVGBaseGlyphRun::ReserveGlyphs(size_t aCount) {
  FGlyphIndices.reserve(aCount);
  FAdvances.reserve(aCount);
  FGlyphBoxes.reserve(aCount);
}

void TSVGBaseGlyphRun::Debug(ISVGRoot* aRoot) {
  if (!aRoot) return;
  std::string line;
  char column[16];
  for (int32_t entry : FClusterMap) {
    // Three is the minimum width, so entries from 100 up run together; the longest 32-bit value,
    // 11 characters, still fits.
    std::snprintf(column, sizeof column, "%3d", entry);
    line += column;
  }
  aRoot->LogMsg(nullptr, line);
}

}  // namespace vekt
