#pragma once
// Interfaces of the sfnt font objects: tables, fonts, glyphs and the outline
// renderer a caller supplies.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/FontFiles/SFNTTypes.h"
#include "platform/rtl/Interface.h"

namespace vekt {

namespace platform::rtl {
class TStringList;
}

class TSFNTTable;

using TSFNTTableDirectory = std::unordered_map<TTableTag, TSFNTTableEntry, TTableTagHash>;

struct ISFNTTable : virtual platform::rtl::IInterface {
  virtual void ToStrings(platform::rtl::TStringList& aLines) = 0;
};

struct ISFNTStreamedFont : virtual platform::rtl::IInterface {
  virtual const TSFNTTableDirectory& GetTableEntry() const = 0;
  // Raises "Table %s not found" for a tag the directory lacks.
  virtual void DumpTable(const TTableTag& aTag, platform::rtl::TStringList& aLines) = 0;
  // A new view of the table (the class its tag selects); false without a
  // stream, "Table %s not found" for a tag the directory lacks.
  virtual bool TryGetTable(const TTableTag& aTag, platform::rtl::RefPtr<TSFNTTable>& aTable) = 0;
};

struct ISFNTGlyph : virtual platform::rtl::IInterface {};

// The renderer's own state, saved around each component of a composite glyph
// and handed back unchanged.
struct TSFNTRenderState {
  TSFNTMatrix Matrix;
};

// Receives a glyph outline; coordinates are font units, y up, and every
// segment gets its start point explicitly.
struct ISFNTRenderer : virtual platform::rtl::IInterface {
  virtual void SaveState(TSFNTRenderState& aState) = 0;
  virtual void RestoreState(const TSFNTRenderState& aState) = 0;
  virtual void Transform(const TSFNTMatrix& aMatrix) = 0;
  virtual void BeginGlyph() = 0;
  virtual void MoveTo(int32_t aX, int32_t aY) = 0;
  virtual void LineTo(int32_t aX0, int32_t aY0, int32_t aX1, int32_t aY1) = 0;
  virtual void QuadTo(int32_t aX0, int32_t aY0, int32_t aCX, int32_t aCY, int32_t aX1,
                      int32_t aY1) = 0;
  virtual void CubicTo(int32_t aX0, int32_t aY0, int32_t aC1X, int32_t aC1Y, int32_t aC2X,
                       int32_t aC2Y, int32_t aX1, int32_t aY1) = 0;
  virtual void ClosePath() = 0;
  virtual void EndGlyph() = 0;
};

struct ISFNTGlyphSimple : virtual ISFNTGlyph {
  virtual void Render(ISFNTRenderer& aRenderer) = 0;
};

struct ISFNTGlyphCompound : virtual ISFNTGlyph {
  virtual const std::vector<TSFNTComponent>& GetComponents() const = 0;
};

struct ISFNTFont : virtual ISFNTStreamedFont {
  virtual uint16_t GetAdvanceWidth(uint16_t aGlyphID) = 0;
  virtual std::string GetFamilyName() = 0;
  virtual platform::rtl::RefPtr<ISFNTGlyph> GetGlyph(uint16_t aGlyphID) = 0;
  virtual uint16_t GetGlyphID(uint32_t aChar) = 0;
  virtual std::string GetPostscriptName() = 0;
  virtual uint16_t GetNumberOfHMetrics() = 0;
  virtual uint16_t GetNumGlyphs() = 0;
  virtual uint16_t GetUnitsPerEm() = 0;
  virtual int16_t GetXMax() = 0;
  virtual int16_t GetXMin() = 0;
  virtual int16_t GetYMax() = 0;
  virtual int16_t GetYMin() = 0;
  virtual void RenderGlyph(uint16_t aGlyphID, ISFNTRenderer& aRenderer) = 0;
};

}  // namespace vekt
