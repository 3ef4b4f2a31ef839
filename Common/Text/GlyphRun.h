#pragma once
// A run of shaped glyphs of one font face and one bidi level, covering a
// range of characters of a text layout.

#include <cstdint>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Core/IntfText.h"

namespace vekt {

class TSVGBaseGlyphRun : public virtual ISVGGlyphRun, public TInterfacedObject {
 public:
  TSVGBaseGlyphRun(int32_t aStartPos, int32_t aLength, int32_t aBidiLevel, ISVGFontFace* aFontFace,
                   double aFontEmSize);

  // ISVGGlyphRun
  const std::vector<TSVGPoint>& GetAdvances() override { return FAdvances; }
  int32_t GetBidiLevel() override { return FBidiLevel; }
  const TSVGIntArray& GetClusterMap() override { return FClusterMap; }
  double GetFontEmSize() override { return FFontEmSize; }
  RefPtr<ISVGFontFace> GetFontFace() override { return FFontFace; }
  const std::vector<TSVGRect>& GetGlyphBoxes() override { return FGlyphBoxes; }
  const TSVGIntArray& GetGlyphIndices() override { return FGlyphIndices; }
  TSVGLayoutInfo GetLayoutInfo() override { return FLayoutInfo; }
  int32_t GetLength() override { return FLength; }
  int32_t GetStartPos() override { return FStartPos; }
  void SetFontEmSize(double aValue) override { FFontEmSize = aValue; }
  void SetFontFace(ISVGFontFace* aValue) override { FFontFace = aValue; }
  void SetLayoutInfo(const TSVGLayoutInfo& aValue) override { FLayoutInfo = aValue; }
  void SetLength(int32_t aValue) override { FLength = aValue; }
  void SetStartPos(int32_t aValue) override { FStartPos = aValue; }
  // Asks the face for the outline, scaled to the run's em size and placed
  // by the matrix.
  void AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) override;
  void AddGlyph(int32_t aGlyphIndex, const TSVGPoint& aAdvance, const TSVGRect& aBox) override;
  // A glyph placed off its pen position by the shaper (a mark on its base):
  // aOffset runs along the run's direction and up.
  void AddGlyph(int32_t aGlyphIndex, const TSVGPoint& aAdvance, const TSVGRect& aBox, const TSVGPoint& aOffset);
  // The offset of a glyph, (0, 0) where the shaper gave none.
  TSVGPoint GetGlyphOffset(int32_t aGlyph) const;
  // Room for aCount glyphs, so that a long run is not copied as it grows.
  void ReserveGlyphs(size_t aCount);
  // Writes the cluster map to the root's log, three columns per entry.
  void Debug(ISVGRoot* aRoot) override;

  int32_t GetGlyphCount() const { return static_cast<int32_t>(FGlyphIndices.size()); }
  // The owned lists, for the layouts that fill them.
  TSVGIntArray& ClusterMap() { return FClusterMap; }
  void BidiLevel(int32_t aValue) { FBidiLevel = aValue; }

 private:
  int32_t FStartPos;
  int32_t FLength;
  RefPtr<ISVGFontFace> FFontFace;
  double FFontEmSize;
  int32_t FBidiLevel;
  TSVGLayoutInfo FLayoutInfo;
  TSVGIntArray FGlyphIndices;
  std::vector<TSVGRect> FGlyphBoxes;
  std::vector<TSVGPoint> FAdvances;
  // Empty until a glyph has an offset; then one per glyph.
  std::vector<TSVGPoint> FOffsets;
  TSVGIntArray FClusterMap;
};

}  // namespace vekt
