#pragma once
// The naming table (name): a header, 12-byte name records and the string
// storage the records point into.

#include <string>

#include "Common/FontFiles/SFNTFontStream.h"
#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTNameRecord : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  VEKT_SFNT_FIELD(uint16_t, PlatformID, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, EncodingID, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, LanguageID, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, NameID, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, Length, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, Offset, 10, U16)
};

class TSFNTTableName : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  VEKT_SFNT_FIELD(uint16_t, Format, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, Count, 2, U16)
  VEKT_SFNT_FIELD(uint16_t, StringOffset, 4, U16)

  // Record aIndex; "Index out of range." unless it is below Count.
  platform::rtl::RefPtr<TSFNTNameRecord> GetNameRecord(int aIndex) const;
  // The aLength bytes at aOffset of the string storage, decoded by platform
  // and encoding: UTF-16 big-endian for Unicode, ISO and the Windows
  // Unicode encodings, Mac Roman for Macintosh encoding 0; any other
  // combination gives "". Bytes past the table read as zero.
  std::string GetName(uint16_t aOffset, uint16_t aLength, uint16_t aPlatformID,
                      uint16_t aEncoding) const;
  // The first record with this name id in language 0 or 0x0409; "" if none.
  std::string GetName(uint16_t aNameID) const;

  // "Platform: %d Encoding: %d Language: %d Name: %d Value: %s" per record.
  void ToStrings(platform::rtl::TStringList& aLines) override;
};

// The language-tag count of a format 1 table; the view is placed on it.
class TSFNTTableName1 : public TSFNTTableName {
 public:
  using TSFNTTableName::TSFNTTableName;

  VEKT_SFNT_FIELD(uint16_t, LangTagCount, 0, U16)
};

// Copies the single sfnt font in aSource (TrueType or OpenType outlines) to
// aDestination with its family renamed: the naming table keeps every record
// but the family names (ids 1, 16 and 21), and gains one English Windows
// family record holding aFamilyName. Tables are copied unchanged otherwise.
// False, with aDestination in an unspecified state, for data that is not
// such a font, a table directory that reaches past the data, an empty or
// overlong name, or a naming table that would outgrow its 16-bit offsets.
bool SFNTCopyWithFamilyName(const TSFNTFontStreamRef& aSource, const std::string& aFamilyName,
                            TSFNTFontStream& aDestination);

}  // namespace vekt
