/*
 * Answers font queries by finding a table in the directory, laying a typed view over its bytes and
 * reading the value from that view. Views are cached in the font, so a table is looked up once and
 * a missing one raises only when a query needs it, except for head, which the constructor reads.
 * Outlines take a longer path: loca gives the byte range within glyf, the contour count picks the
 * simple or compound glyph class, and rendering walks compound glyphs recursively.
 */
#include "Common/FontFiles/TrueTypeFont.h"

#include "Common/FontFiles/SFNTTableCMap.h"
#include "Common/FontFiles/SFNTTableGlyf.h"
#include "Common/FontFiles/SFNTTableHHea.h"
#include "Common/FontFiles/SFNTTableHead.h"
#include "Common/FontFiles/SFNTTableHmtx.h"
#include "Common/FontFiles/SFNTTableMaXP.h"
#include "Common/FontFiles/SFNTTableName.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt {

using platform::rtl::Exception;
using platform::rtl::Format;
using platform::rtl::MakeRef;
using platform::rtl::RefPtr;

namespace {

// The cache is filled only after the directory lookup succeeds, so a missing table raises again on
// each call. The returned reference points into the view held by the font and must not outlive it.
template <class T>
T& CachedView(TSFNTFont& font, RefPtr<T>& cache, const char (&tag)[5]) {
  if (!cache) {
    const TSFNTTableEntry& entry = font.RequireEntry(MakeTag(tag));
    cache = MakeRef<T>(font.FontStream(), entry.Offset, entry.Length);
  }
  return *cache;
}

[[noreturn]] void RaiseGlyphOutOfBounds() { throw Exception("Error glyph index out of bounds."); }

}  // namespace

RefPtr<ISFNTFont> TSFNTFontStream::CreateFont() {
  SetPosition(0);
  TTableTag tag = ReadTag();
  // Accepts version 1.0 (bytes 0, 1, 0, 0) and OTTO. Anything else is refused, including a font
  // collection, which starts with ttcf.
  if (tag != TTableTag{0, 1, 0, 0} && tag != MakeTag("OTTO")) RaiseFontNotRecognized();
  SetPosition(0);
  return RefPtr<ISFNTFont>(new TTrueTypeFont(this, false));
}

TTrueTypeFont::TTrueTypeFont(TSFNTFontStream* aFontStream, bool aOwnsFontStream)
    : TSFNTFont(aFontStream, aOwnsFontStream) {
  // Without a stream there is no directory to search, so the head check is skipped.
  if (FontStream()) ReadHeadTable();
}

void TTrueTypeFont::ReadHeadTable() { GetTableHead(); }

// Defined here because the header only forward-declares the table classes that the RefPtr members
// release.
TTrueTypeFont::~TTrueTypeFont() = default;

TSFNTTableHead& TTrueTypeFont::GetTableHead() { return CachedView(*this, FTableHead, "head"); }
TSFNTTableCMap& TTrueTypeFont::GetTableCMap() { return CachedView(*this, FTableCMap, "cmap"); }
TSFNTTableHHea& TTrueTypeFont::GetTableHHea() { return CachedView(*this, FTableHHea, "hhea"); }
TSFNTTableMaXP& TTrueTypeFont::GetTableMaXP() { return CachedView(*this, FTableMaXP, "maxp"); }
TSFNTTableName& TTrueTypeFont::GetTableName() { return CachedView(*this, FTableName, "name"); }

// Doesn't use CachedView because this view also needs counts from hhea and, when present, maxp.
TSFNTTableHmtx& TTrueTypeFont::GetTableHmtx() {
  if (!FTableHmtx) {
    const TSFNTTableEntry& entry = RequireEntry(MakeTag("hmtx"));
    auto view = MakeRef<TSFNTTableHmtx>(FontStream(), entry.Offset, entry.Length);
    view->SetHMetricCount(GetTableHHea().GetNumberOfHMetrics());
    // The glyph count makes the bearings past the metric pairs reachable.
    if (FindEntry(MakeTag("maxp"))) view->SetGlyphCount(GetTableMaXP().GetNumGlyphs());
    // Cached last: if reading hhea or maxp raises, no view without its counts is left behind for
    // the next call.
    FTableHmtx = view;
  }
  return *FTableHmtx;
}

uint16_t TTrueTypeFont::GetAdvanceWidth(uint16_t aGlyphID) { return GetTableHmtx().GetAdvanceWidth(aGlyphID); }
std::string TTrueTypeFont::GetFamilyName() { return GetTableName().GetName(1); }
std::string TTrueTypeFont::GetPostscriptName() { return GetTableName().GetName(6); }
uint16_t TTrueTypeFont::GetGlyphID(uint32_t aChar) {
  return static_cast<uint16_t>(GetTableCMap().GlyphId(aChar));
}
uint16_t TTrueTypeFont::GetNumberOfHMetrics() { return GetTableHHea().GetNumberOfHMetrics(); }
uint16_t TTrueTypeFont::GetNumGlyphs() { return GetTableMaXP().GetNumGlyphs(); }
uint16_t TTrueTypeFont::GetUnitsPerEm() { return GetTableHead().GetUnitsPerEm(); }
int16_t TTrueTypeFont::GetXMax() { return GetTableHead().GetXMax(); }
int16_t TTrueTypeFont::GetXMin() { return GetTableHead().GetXMin(); }
int16_t TTrueTypeFont::GetYMax() { return GetTableHead().GetYMax(); }
int16_t TTrueTypeFont::GetYMin() { return GetTableHead().GetYMin(); }

// Looks up where a glyph starts and ends, relative to glyf. Entries are 4 bytes in the long format
// and 2 in the short one. For glyph 5 in the long format, field is 20 and loca must hold at least
// 28 bytes, since entry 6 is read as well.
TTrueTypeFont::TGlyphRange TTrueTypeFont::GetGlyphRange(uint16_t aGlyphID) {
  const TSFNTTableEntry& loca = RequireEntry(MakeTag("loca"));
  bool longOffsets = GetTableHead().GetIndexToLocFormat() == 1;
  uint64_t entrySize = longOffsets ? 4 : 2;
  uint64_t field = entrySize * aGlyphID;
  // The glyph's end is the next entry, so an empty glyph has no outline.
  if (field + 2 * entrySize > loca.Length) RaiseGlyphOutOfBounds();
  const TSFNTFontStream& stream = *FontStream();
  auto read = [&](uint64_t at) -> uint32_t {
    int64_t offset = int64_t{loca.Offset} + static_cast<int64_t>(at);
    // The short format stores half the byte offset, so a stored 100 means byte 200.
    return longOffsets ? stream.ReadUInt32(offset) : 2u * stream.ReadUInt16(offset);
  };
  TGlyphRange range{read(field), read(field + entrySize)};
  // Called only for its exception when glyf is missing; the range itself doesn't depend on it.
  RequireEntry(MakeTag("glyf"));
  return range;
}

uint32_t TTrueTypeFont::GetGlyphOffset(uint16_t aGlyphID) {
  uint32_t start = GetGlyphRange(aGlyphID).Start;
  return RequireEntry(MakeTag("glyf")).Offset + start;
}

// Returns null for a glyph without an outline, so callers must test the result.
RefPtr<ISFNTGlyph> TTrueTypeFont::GetGlyph(uint16_t aGlyphID) {
  TGlyphRange range = GetGlyphRange(aGlyphID);
  const TSFNTTableEntry& glyf = RequireEntry(MakeTag("glyf"));
  // This test comes before the bounds check, so a start at or past the end of glyf counts as
  // empty. With a glyf of 1000 bytes, 1000 to 1200 gives null, while 900 to 1200 raises.
  if (range.Start >= glyf.Length || range.Start == range.End) return nullptr;
  if (range.End < range.Start || range.End > glyf.Length) RaiseGlyphOutOfBounds();
  uint32_t offset = glyf.Offset + range.Start;
  uint32_t length = range.End - range.Start;
  // A temporary compound view serves just to read the contour count, which decides the real class:
  // -1 is compound, zero or more is simple.
  int16_t contours = TSFNTGlyphCompound(FontStream(), offset, length).GetNumberOfContours();
  if (contours < -1) throw Exception(Format("Invalid number of contours %d", {contours}));
  RefPtr<TSFNTGlyph> glyph;
  if (contours == -1) {
    glyph = MakeRef<TSFNTGlyphCompound>(FontStream(), offset, length);
  } else {
    glyph = MakeRef<TSFNTGlyphSimple>(FontStream(), offset, length);
  }
  glyph->Read();
  return glyph;
}

void TTrueTypeFont::RenderGlyph(uint16_t aGlyphID, ISFNTRenderer& aRenderer) {
  // Holds the compound glyphs from the root down to the current one, shared by all levels of the
  // recursion.
  uint16_t chain[kMaxComponentDepth + 1];
  aRenderer.BeginGlyph();
  try {
    RenderGlyphAt(aGlyphID, aRenderer, chain, 0);
  } catch (...) {
    aRenderer.EndGlyph();
    throw;
  }
  aRenderer.EndGlyph();
}

void TTrueTypeFont::RenderGlyphAt(uint16_t aGlyphID, ISFNTRenderer& aRenderer, uint16_t* aChain,
                                  int aDepth) {
  RefPtr<ISFNTGlyph> glyph = GetGlyph(aGlyphID);
  if (!glyph) return;
  if (auto* simple = dynamic_cast<ISFNTGlyphSimple*>(glyph.get())) {
    simple->Render(aRenderer);
    return;
  }
  auto* compound = dynamic_cast<ISFNTGlyphCompound*>(glyph.get());
  // Checked before the write below, so the highest index written is kMaxComponentDepth - 1. A
  // simple glyph may still sit at depth 8.
  if (aDepth >= kMaxComponentDepth) throw Exception("Composite glyphs nest too deep.");
  aChain[aDepth] = aGlyphID;
  for (const TSFNTComponent& component : compound->GetComponents()) {
    // Only ancestors are compared, so a glyph may use the same component twice. If glyph 10 uses
    // 20 and 20 uses 10, the chain is 10, 20 when the second 10 is met, and it raises.
    for (int i = 0; i <= aDepth; ++i) {
      if (aChain[i] == component.GlyphIndex) {
        throw Exception(Format("Composite glyph %d refers to itself.", {component.GlyphIndex}));
      }
    }
    // Saved and restored around each component, also on failure, so that its matrix doesn't carry
    // over to the next one.
    TSFNTRenderState state;
    aRenderer.SaveState(state);
    try {
      aRenderer.Transform(component.Matrix);
      RenderGlyphAt(component.GlyphIndex, aRenderer, aChain, aDepth + 1);
    } catch (...) {
      aRenderer.RestoreState(state);
      throw;
    }
    aRenderer.RestoreState(state);
  }
}

}  // namespace vekt
