#pragma once
// WOFF 1.0 to sfnt conversion: the tables, sorted by tag, each inflated
// (zlib) or copied, padded to four bytes, with the directory checksums and
// head's checkSumAdjustment recomputed from the output.

#include <cstdint>
#include <vector>

#include "Common/FontFiles/SFNTFontStream.h"

namespace vekt {

// Declared sizes above this are refused.
inline constexpr uint64_t kMaxWebFontSize = 256u * 1024 * 1024;

struct TWOFFTable {
  TTableTag Tag{};
  uint32_t Offset = 0;  // in the WOFF file, then in the sfnt output once written
  uint32_t CompLength = 0;
  uint32_t OrigLength = 0;
  uint32_t OrigChecksum = 0;
};

struct TWOFFHeader {
  uint32_t Signature = 0;
  uint32_t Flavor = 0;
  uint32_t Length = 0;
  uint16_t NumTables = 0;
  uint16_t Reserved = 0;
  uint32_t TotalSfntSize = 0;
  uint16_t MajorVersion = 0;
  uint16_t MinorVersion = 0;
  uint32_t MetaOffset = 0;
  uint32_t MetaLength = 0;
  uint32_t MetaOrigLength = 0;
  uint32_t PrivOffset = 0;
  uint32_t PrivLength = 0;
  std::vector<TWOFFTable> Tables;  // file order until the output is written

  // Reads the header and directory from position 0. "Invalid WOFF file." for
  // a wrong signature, a length other than the data's, no tables, table data
  // outside the file or declared sizes above kMaxWebFontSize.
  void Read(TSFNTFontStreamRef& aStream);
};

// Converts the WOFF file in aSource into sfnt data in the empty aDestination,
// leaving its position at the end. Errors: "Invalid WOFF file.", "Cannot
// have just one of glyf/loca", "Woff decompression error." (a table that
// inflates to another size than declared; inflating stops as soon as it
// passes it), zlib errors, EListError "Duplicates not allowed".
void WOFFReadHeader(TSFNTFontStreamRef& aSource, TSFNTFontStream& aDestination);

}  // namespace vekt
