#pragma once
// The sfnt container: offset table, table directory, table lookup, checksums
// and dumps. The directory is read once, at construction; every entry must
// lie inside the font data.

#include <memory>

#include "Common/FontFiles/SFNTFontStream.h"
#include "Common/FontFiles/SFNTIntf.h"

namespace vekt {

class TSFNTFont : public platform::rtl::TInterfacedObject, public virtual ISFNTStreamedFont {
 public:
  // Reads the offset table and directory from the start of the stream.
  // Raises "Font file not recognized." for a directory that does not fit the
  // data or names a table outside it, and EListError "Duplicates not
  // allowed" for a tag named twice. An owned stream goes with the font.
  TSFNTFont(TSFNTFontStream* aFontStream, bool aOwnsFontStream);

  TSFNTFontStream* FontStream() const { return FFontStream; }
  uint32_t ScalarType() const { return FScalarType; }
  uint16_t NumTables() const { return FNumTables; }
  uint16_t SearchRange() const { return FSearchRange; }
  uint16_t EntrySelector() const { return FEntrySelector; }
  uint16_t RangeShift() const { return FRangeShift; }

  const TSFNTTableDirectory& GetTableEntry() const override { return FTables; }
  void DumpTable(const TTableTag& aTag, platform::rtl::TStringList& aLines) override;
  bool TryGetTable(const TTableTag& aTag, platform::rtl::RefPtr<TSFNTTable>& aTable) override;

  // The sum of the 32-bit words of (aLength + 3) / 4 words from aOffset in
  // the stream's byte order; a word the stream ends inside is zero-padded.
  uint32_t CalculateTableChecksum(uint32_t aOffset, uint32_t aLength);

  // The entry of a tag, or null.
  const TSFNTTableEntry* FindEntry(const TTableTag& aTag) const;
  // The entry of a tag; "Table %s not found" when the directory lacks it.
  const TSFNTTableEntry& RequireEntry(const TTableTag& aTag) const;

 private:
  void ReadOffsetTables();

  std::unique_ptr<TSFNTFontStream> FOwnedStream;
  TSFNTFontStream* FFontStream;
  uint32_t FScalarType = 0;
  uint16_t FNumTables = 0;
  uint16_t FSearchRange = 0;
  uint16_t FEntrySelector = 0;
  uint16_t FRangeShift = 0;
  TSFNTTableDirectory FTables;
};

[[noreturn]] void RaiseTableNotFound(const TTableTag& aTag);

}  // namespace vekt
