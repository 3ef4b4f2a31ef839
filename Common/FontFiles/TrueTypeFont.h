#pragma once
// A TrueType or OpenType font over an sfnt stream: names, glyph ids, metrics,
// bounds and glyph outlines, from table views created on first use and kept.

#include "Common/FontFiles/SFNTFont.h"

namespace vekt {

class TSFNTTableCMap;
class TSFNTTableHead;
class TSFNTTableHHea;
class TSFNTTableHmtx;
class TSFNTTableMaXP;
class TSFNTTableName;

class TTrueTypeFont : public TSFNTFont, public virtual ISFNTFont {
 public:
  // Composite glyphs nest at most this deep.
  static constexpr int kMaxComponentDepth = 8;

  // Reads the head table at once (ReadHeadTable): a font without head
  // raises "Table head not found".
  TTrueTypeFont(TSFNTFontStream* aFontStream, bool aOwnsFontStream);
  ~TTrueTypeFont() override;

  // The cached views; "Table %s not found" when the directory lacks one.
  TSFNTTableHead& GetTableHead();
  TSFNTTableCMap& GetTableCMap();
  TSFNTTableHHea& GetTableHHea();
  TSFNTTableHmtx& GetTableHmtx();
  TSFNTTableMaXP& GetTableMaXP();
  TSFNTTableName& GetTableName();

  uint16_t GetAdvanceWidth(uint16_t aGlyphID) override;
  std::string GetFamilyName() override;
  platform::rtl::RefPtr<ISFNTGlyph> GetGlyph(uint16_t aGlyphID) override;
  uint16_t GetGlyphID(uint32_t aChar) override;
  std::string GetPostscriptName() override;
  uint16_t GetNumberOfHMetrics() override;
  uint16_t GetNumGlyphs() override;
  uint16_t GetUnitsPerEm() override;
  int16_t GetXMax() override;
  int16_t GetXMin() override;
  int16_t GetYMax() override;
  int16_t GetYMin() override;
  // BeginGlyph, the outline, EndGlyph (also on failure). A composite that
  // names itself or an ancestor, or nests deeper than kMaxComponentDepth,
  // is refused.
  void RenderGlyph(uint16_t aGlyphID, ISFNTRenderer& aRenderer) override;

  int GetPlatformID() const { return 3; }
  // Absolute offset of the glyph's data.
  uint32_t GetGlyphOffset(uint16_t aGlyphID);

 private:
  void ReadHeadTable();
  struct TGlyphRange {
    uint32_t Start;  // within glyf
    uint32_t End;
  };
  TGlyphRange GetGlyphRange(uint16_t aGlyphID);
  void RenderGlyphAt(uint16_t aGlyphID, ISFNTRenderer& aRenderer, uint16_t* aChain, int aDepth);

  platform::rtl::RefPtr<TSFNTTableHead> FTableHead;
  platform::rtl::RefPtr<TSFNTTableCMap> FTableCMap;
  platform::rtl::RefPtr<TSFNTTableHHea> FTableHHea;
  platform::rtl::RefPtr<TSFNTTableHmtx> FTableHmtx;
  platform::rtl::RefPtr<TSFNTTableMaXP> FTableMaXP;
  platform::rtl::RefPtr<TSFNTTableName> FTableName;
};

}  // namespace vekt
