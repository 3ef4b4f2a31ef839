#pragma once
// TrueType glyphs of the glyf table: the glyph header, simple glyphs
// (contours of on- and off-curve points) and composite glyphs (components
// with a 2x2 transform and offsets). A glyph view covers exactly the glyph's
// bytes, so no read strays into the glyph that follows.

#include <vector>

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTGlyph : public TSFNTTable, public virtual ISFNTGlyph {
 public:
  using TSFNTTable::TSFNTTable;

  VEKT_SFNT_FIELD(int16_t, NumberOfContours, 0, I16)
  VEKT_SFNT_FIELD(int16_t, XMin, 2, I16)
  VEKT_SFNT_FIELD(int16_t, YMin, 4, I16)
  VEKT_SFNT_FIELD(int16_t, XMax, 6, I16)
  VEKT_SFNT_FIELD(int16_t, YMax, 8, I16)

  virtual void Read() = 0;
};

class TSFNTGlyphSimple : public TSFNTGlyph, public virtual ISFNTGlyphSimple {
 public:
  using TSFNTGlyph::TSFNTGlyph;

  // Raises "Invalid repeat count %d." for a flag repeat of 0.
  void Read() override;
  // Sends each contour as MoveTo, LineTo / QuadTo and ClosePath. A contour
  // without on-curve points starts at the midpoint of its first two points;
  // off-curve points before the start close the contour with a curve.
  void Render(ISFNTRenderer& aRenderer) override;

  const std::vector<uint16_t>& ContourEnds() const { return FContourEnds; }
  const std::vector<TSFNTPoint>& Points() const { return FPoints; }

 private:
  void RenderContour(ISFNTRenderer& aRenderer, size_t aFirst, size_t aLast) const;

  std::vector<uint16_t> FContourEnds;
  std::vector<TSFNTPoint> FPoints;
};

class TSFNTGlyphCompound : public TSFNTGlyph, public virtual ISFNTGlyphCompound {
 public:
  using TSFNTGlyph::TSFNTGlyph;

  void Read() override;
  const std::vector<TSFNTComponent>& GetComponents() const override { return FComponents; }

 private:
  std::vector<TSFNTComponent> FComponents;
};

}  // namespace vekt
