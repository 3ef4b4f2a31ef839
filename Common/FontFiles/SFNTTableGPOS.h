/*
 * Gives typed access to the GPOS header and the lookup subtable layouts by binding field names to
 * byte offsets. A common base supplies the index check for offset arrays, and the formats of one
 * lookup type share a base class where their leading fields agree. No class here tests PosFormat,
 * so the caller must pick the class that matches it. Indexed accessors read the stored count on
 * each access, so write a count before the entries it admits.
 */
#pragma once
// Field views of the glyph-positioning table (GPOS) and its lookup
// subtables. Offsets are returned as stored, relative to the table or
// subtable; the views do not follow them. Indexed fields raise "Index out of
// range." for an index not below their count.

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

// An indexed 16-bit field at aBase + 2 * index, checked against aCount().
#define VEKT_SFNT_INDEXED(Name, Base, Count)                                       \
  uint16_t Get##Name(uint16_t aIndex) const { return GetU16(Entry(Base, aIndex, Count())); } \
  void Set##Name(uint16_t aIndex, uint16_t aValue) { SetU16(Entry(Base, aIndex, Count()), aValue); }

// Lets the indexed accessors share one bounds check. Entry only does arithmetic: base 10 and index
// 3 give byte 16, provided the count is above 3.
class TSFNTTableGPOSView : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

 protected:
  // Field offset of entry aIndex of an array at aBase with aCount entries.
  static uint64_t Entry(uint64_t aBase, uint16_t aIndex, uint16_t aCount);
};

// The list offsets count from the start of this header. A version 1.0 header ends at byte 10, so
// check the version before reading FeatureVariationsOffset.
class TSFNTTableGPOS : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, MajorVersion, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, MinorVersion, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, ScriptListOffset, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, FeatureListOffset, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, LookupListOffset, 8, U16)
  // Present from version 1.1.
  VEKT_SFNT_FIELD(uint32_t, FeatureVariationsOffset, 10, U32)
};

// Common start of the single adjustment formats. ValueFormat decides the size of a value record,
// one 16-bit word per set bit, so records cannot be stepped over without it.
class TSFNTTableGPOSSinglePosFormat : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, ValueFormat, 4, U16)
};

// Adds no field: a single value record, starting at byte 6, serves all covered glyphs.
class TSFNTTableGPOSSinglePosFormat1 : public TSFNTTableGPOSSinglePosFormat {
 public:
  using TSFNTTableGPOSSinglePosFormat::TSFNTTableGPOSSinglePosFormat;
};

// Here byte 6 holds a count, and the value records, one per covered glyph, start at byte 8.
class TSFNTTableGPOSSinglePosFormat2 : public TSFNTTableGPOSSinglePosFormat {
 public:
  using TSFNTTableGPOSSinglePosFormat::TSFNTTableGPOSSinglePosFormat;
  VEKT_SFNT_FIELD(uint16_t, ValueCount, 6, U16)
};

class TSFNTTableGPOSPairPosFormat : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, ValueFormat1, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, ValueFormat2, 6, U16)
};

// Pairs listed by glyph, with one pair set per covered first glyph. The offset of set 2 is at byte
// 10 + 4 = 14.
class TSFNTTableGPOSPairPosFormat1 : public TSFNTTableGPOSPairPosFormat {
 public:
  using TSFNTTableGPOSPairPosFormat::TSFNTTableGPOSPairPosFormat;
  VEKT_SFNT_FIELD(uint16_t, PairSetCount, 8, U16)
  VEKT_SFNT_INDEXED(PairSetOffset, 10, GetPairSetCount)
};

// Pairs listed by glyph class. The records start at byte 16 as Class1Count rows of Class2Count
// columns, so changing either count alters how the bytes after it are understood.
class TSFNTTableGPOSPairPosFormat2 : public TSFNTTableGPOSPairPosFormat {
 public:
  using TSFNTTableGPOSPairPosFormat::TSFNTTableGPOSPairPosFormat;
  VEKT_SFNT_FIELD(uint16_t, ClassDef1Offset, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, ClassDef2Offset, 10, U16)
  VEKT_SFNT_FIELD(uint16_t, Class1Count, 12, U16)
  VEKT_SFNT_FIELD(uint16_t, Class2Count, 14, U16)
};

// Entry and exit anchors for cursive joining. The records, two 16-bit offsets each, begin at byte
// 6 and have no accessor here.
class TSFNTTableGPOSCursivePosFormat1 : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, EntryExitCount, 4, U16)
};

// Attaches marks to base glyphs. MarkClassCount is also the number of anchors per base glyph, so
// the base array cannot be walked without it.
class TSFNTTableGPOSMarkBasePosFormat1 : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, MarkCoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, BaseCoverageOffset, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, MarkClassCount, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, MarkArrayOffset, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, BaseArrayOffset, 10, U16)
};

// Same layout as the mark-to-base view, but the second coverage and array describe ligatures,
// which carry anchors per component.
class TSFNTTableGPOSMarkLigPosFormat1 : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, MarkCoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, LigatureCoverageOffset, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, MarkClassCount, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, MarkArrayOffset, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, LigatureArrayOffset, 10, U16)
};

// Mark1 is the mark being attached, Mark2 the one it attaches to.
class TSFNTTableGPOSMarkMarkPosFormat1 : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, Mark1CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, Mark2CoverageOffset, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, MarkClassCount, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, Mark1ArrayOffset, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, Mark2ArrayOffset, 10, U16)
};

// Only PosFormat is common: byte 2 is a coverage offset in formats 1 and 2 but a glyph count in
// format 3.
class TSFNTTableGPOSContextPosFormat : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
};

class TSFNTTableGPOSContextPosFormat1 : public TSFNTTableGPOSContextPosFormat {
 public:
  using TSFNTTableGPOSContextPosFormat::TSFNTTableGPOSContextPosFormat;
  VEKT_SFNT_FIELD(uint16_t, CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, PosRuleSetCount, 4, U16)
  VEKT_SFNT_INDEXED(PosRuleSetOffset, 6, GetPosRuleSetCount)
};

class TSFNTTableGPOSContextPosFormat2 : public TSFNTTableGPOSContextPosFormat {
 public:
  using TSFNTTableGPOSContextPosFormat::TSFNTTableGPOSContextPosFormat;
  VEKT_SFNT_FIELD(uint16_t, CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, ClassDefOffset, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, PosClassSetCount, 6, U16)
  VEKT_SFNT_INDEXED(PosClassSetOffset, 8, GetPosClassSetCount)
};

// Uses one coverage table per glyph position instead of rule sets. The positioning records follow
// the offset array: with 2 glyphs they start at byte 6 + 4 = 10.
class TSFNTTableGPOSContextPosFormat3 : public TSFNTTableGPOSContextPosFormat {
 public:
  using TSFNTTableGPOSContextPosFormat::TSFNTTableGPOSContextPosFormat;
  VEKT_SFNT_FIELD(uint16_t, GlyphCount, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, PosCount, 4, U16)
  VEKT_SFNT_INDEXED(CoverageOffset, 6, GetGlyphCount)
};

class TSFNTTableGPOSChainContextPosFormat : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
};

class TSFNTTableGPOSChainContextPosFormat1 : public TSFNTTableGPOSChainContextPosFormat {
 public:
  using TSFNTTableGPOSChainContextPosFormat::TSFNTTableGPOSChainContextPosFormat;
  VEKT_SFNT_FIELD(uint16_t, CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, ChainPosRuleSetCount, 4, U16)
  VEKT_SFNT_INDEXED(ChainPosRuleSetOffset, 6, GetChainPosRuleSetCount)
};

class TSFNTTableGPOSChainContextPosFormat2 : public TSFNTTableGPOSChainContextPosFormat {
 public:
  using TSFNTTableGPOSChainContextPosFormat::TSFNTTableGPOSChainContextPosFormat;
  VEKT_SFNT_FIELD(uint16_t, CoverageOffset, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, BacktrackClassDefOffset, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, InputClassDefOffset, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, LookaheadClassDefOffset, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, ChainPosClassSetCount, 10, U16)
  VEKT_SFNT_INDEXED(ChainPosClassSetOffset, 12, GetChainPosClassSetCount)
};

// Three counted arrays one after the other (backtrack, input, lookahead
// coverages), then the positioning records. Each count is read when needed;
// setting a count moves the fields after it without shifting data.
class TSFNTTableGPOSChainContextPosFormat3 : public TSFNTTableGPOSChainContextPosFormat {
 public:
  using TSFNTTableGPOSChainContextPosFormat::TSFNTTableGPOSChainContextPosFormat;
  VEKT_SFNT_FIELD(uint16_t, BacktrackGlyphCount, 2, U16)
  VEKT_SFNT_INDEXED(BacktrackCoverageOffset, 4, GetBacktrackGlyphCount)
  uint16_t GetInputGlyphCount() const { return GetU16(InputBase()); }
  // The write position depends on the backtrack count, so set that count first.
  void SetInputGlyphCount(uint16_t aValue) { SetU16(InputBase(), aValue); }
  VEKT_SFNT_INDEXED(InputCoverageOffset, InputBase() + 2, GetInputGlyphCount)
  uint16_t GetLookaheadGlyphCount() const { return GetU16(LookaheadBase()); }
  // Both earlier counts must be in place, or this lands on the wrong bytes.
  void SetLookaheadGlyphCount(uint16_t aValue) { SetU16(LookaheadBase(), aValue); }
  VEKT_SFNT_INDEXED(LookaheadCoverageOffset, LookaheadBase() + 2, GetLookaheadGlyphCount)
  uint16_t GetPosCount() const { return GetU16(PosCountField()); }
  void SetPosCount(uint16_t aValue) { SetU16(PosCountField(), aValue); }

 private:
  // Each position builds on the counts before it. With 2 backtrack, 1 input and 3 lookahead
  // glyphs, the input count is at 4 + 4 = 8, the lookahead count at 8 + 2 + 2 = 12 and the
  // positioning count at 12 + 2 + 6 = 20.
  uint64_t InputBase() const { return 4 + 2 * uint64_t{GetBacktrackGlyphCount()}; }
  uint64_t LookaheadBase() const { return InputBase() + 2 + 2 * uint64_t{GetInputGlyphCount()}; }
  uint64_t PosCountField() const {
    return LookaheadBase() + 2 + 2 * uint64_t{GetLookaheadGlyphCount()};
  }
};

// Redirects to a subtable of another lookup type. The 32-bit offset counts from this subtable and
// reaches data that 16-bit offsets cannot.
class TSFNTTableGPOSExtensionPosFormat1 : public TSFNTTableGPOSView {
 public:
  using TSFNTTableGPOSView::TSFNTTableGPOSView;
  VEKT_SFNT_FIELD(uint16_t, PosFormat, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, ExtensionLookupType, 2, U16)
  VEKT_SFNT_FIELD(uint32_t, ExtensionOffset, 4, U32)
};

}  // namespace vekt
