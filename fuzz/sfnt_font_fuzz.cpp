// Reads an sfnt font and every table view it offers: the directory, names,
// glyph ids, metrics, OS/2, dumps and the outlines of the first glyphs.
#include <cstddef>
#include <cstdint>

#include "Common/FontFiles/SFNTTableCMap.h"
#include "Common/FontFiles/SFNTTableGPOS.h"
#include "Common/FontFiles/SFNTTableHmtx.h"
#include "Common/FontFiles/SFNTTableMaXP.h"
#include "Common/FontFiles/SFNTTableName.h"
#include "Common/FontFiles/SFNTTableOS2.h"
#include "Common/FontFiles/TrueTypeFont.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace {

using namespace vekt;

// A sink that drops everything it is sent: RenderGlyph must still read and walk the glyph's
// outline to make these calls, and no state builds up between glyphs.
class TNullRenderer : public platform::rtl::TInterfacedObject, public virtual ISFNTRenderer {
 public:
  void SaveState(TSFNTRenderState&) override {}
  void RestoreState(const TSFNTRenderState&) override {}
  void Transform(const TSFNTMatrix&) override {}
  void BeginGlyph() override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t, int32_t, int32_t) override {}
  void QuadTo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void CubicTo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void ClosePath() override {}
  void EndGlyph() override {}
};

// Each step gets its own Try, so a library exception ends that step alone and the later ones still
// run. Only platform::rtl::Exception is swallowed; another exception type leaves the entry point
// and is reported.
template <class F>
void Try(F&& action) {
  try {
    action();
  } catch (const platform::rtl::Exception&) {
  }
}

// Lays three different views over the same bytes, each from the table's start, without following
// offsets to real subtables. The pair and chain views therefore take their counts and offsets from
// whatever the header holds there.
void ReadGpos(TSFNTTable& table) {
  TSFNTTableGPOS gpos(table.Data(), table.DataOffset(), table.DataLength());
  Try([&] { gpos.GetFeatureVariationsOffset(); });
  TSFNTTableGPOSPairPosFormat1 pair(table.Data(), table.DataOffset(), table.DataLength());
  // A count of 3 asks for index 2, the last one. A count of 0 gives -1, which the cast turns into
  // 65535, so an empty list is asked for an index far outside it.
  Try([&] { pair.GetPairSetOffset(static_cast<uint16_t>(pair.GetPairSetCount() - 1)); });
  TSFNTTableGPOSChainContextPosFormat3 chain(table.Data(), table.DataOffset(), table.DataLength());
  Try([&] { chain.GetPosCount(); });
  Try([&] { chain.GetLookaheadCoverageOffset(0); });
}

void ReadFont(TTrueTypeFont& font) {
  Try([&] { font.GetFamilyName(); });
  Try([&] { font.GetPostscriptName(); });
  for (uint32_t c : {0x20u, 0x41u, 0xE9u, 0x20ACu, 0xFFFFu, 0x1F600u}) Try([&] { font.GetGlyphID(c); });
  Try([&] { font.GetUnitsPerEm(); });
  Try([&] { font.GetNumGlyphs(); });
  Try([&] { font.GetTableHmtx().GetLeftSideBearing(5); });
  for (uint16_t g = 0; g < 4; ++g) Try([&] { font.GetAdvanceWidth(g); });
  for (const auto& item : font.GetTableEntry()) {
    const TTableTag& tag = item.first;
    const TSFNTTableEntry& entry = item.second;
    // One Try covers the whole table: if ToStrings throws, the dump and the typed getters for this
    // table are skipped and the loop goes on with the next entry.
    Try([&] {
      platform::rtl::RefPtr<TSFNTTable> table;
      font.TryGetTable(tag, table);
      platform::rtl::TStringList lines;
      table->ToStrings(lines);
      // The limit on the entry's length keeps one large table from dominating the run time.
      if (entry.Length <= 4096) font.DumpTable(tag, lines);
      if (auto* os2 = dynamic_cast<TSFNTTableOS2*>(table.get())) {
        os2->GetUsWeightClass();
        os2->GetPanose(9);
      }
      if (tag == MakeTag("GPOS")) ReadGpos(*table);
    });
  }
  TNullRenderer renderer;
  // The ids are fixed and not checked against GetNumGlyphs, so a font with fewer than 16 glyphs is
  // also asked for ids it lacks.
  for (uint16_t g = 0; g < 16; ++g) Try([&] { font.RenderGlyph(g, renderer); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Besides bounding the work, the 1 MiB limit keeps the cast of size to int32_t below from
  // changing the value.
  if (size > 1 << 20) return 0;
  TSFNTFontStream stream;
  stream.LoadFromMemory(data, static_cast<int32_t>(size));
  Try([&] {
    platform::rtl::RefPtr<TTrueTypeFont> font(new TTrueTypeFont(&stream, false));
    ReadFont(*font);
  });
  // A copy renamed for an @font-face rule is read the same way.
  TSFNTFontStream renamed;
  // Stays false when the copy throws, so the renamed stream is read only after a reported success.
  bool copied = false;
  Try([&] { copied = SFNTCopyWithFamilyName(stream, "Renamed", renamed); });
  if (copied) {
    Try([&] {
      platform::rtl::RefPtr<TTrueTypeFont> font(new TTrueTypeFont(&renamed, false));
      ReadFont(*font);
    });
  }
  return 0;
}
