/*
 * Gives table views their shared base: a check that turns a field's place within a table into a
 * stream offset, and a factory that picks the view class by tag.
 */
#include "Common/FontFiles/SFNTTable.h"

#include "Common/FontFiles/SFNTTableCMap.h"
#include "Common/FontFiles/SFNTTableHHea.h"
#include "Common/FontFiles/SFNTTableHead.h"
#include "Common/FontFiles/SFNTTableHmtx.h"
#include "Common/FontFiles/SFNTTableMaXP.h"
#include "Common/FontFiles/SFNTTableName.h"
#include "Common/FontFiles/SFNTTableOS2.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace vekt {

using platform::rtl::MakeRef;
using platform::rtl::RefPtr;

void RaiseFontNotRecognized() { throw platform::rtl::Exception("Font file not recognized."); }

void RaiseIndexOutOfRange() { throw platform::rtl::Exception("Index out of range."); }

// Stores the range unchecked; a bad one shows only when a field is accessed. The stream is not
// owned and must outlive the view.
TSFNTTable::TSFNTTable(TSFNTFontStream* aData, uint32_t aOffset, uint32_t aLength)
    : FData(aData), FDataOffset(aOffset), FDataLength(aLength) {}

void TSFNTTable::ToStrings(platform::rtl::TStringList& aLines) { aLines.Add("Not implemented"); }

// In a view at 100 with length 54, a two-byte field at 52 gives 152, while one at 53 raises
// because 55 exceeds 54. A kToEnd view passes nearly any offset, leaving the stream's own bounds
// check to raise.
int64_t TSFNTTable::At(uint64_t aField, uint32_t aSize) const {
  if (!Holds(aField, aSize)) RaiseFontNotRecognized();
  return int64_t{FDataOffset} + static_cast<int64_t>(aField);
}

RefPtr<TSFNTTable> TSFNTTable::CreateTable(const TTableTag& aTableTag, TSFNTFontStream* aData,
                                           uint32_t aOffset, uint32_t aLength) {
  if (aTableTag == MakeTag("cmap")) return MakeRef<TSFNTTableCMap>(aData, aOffset, aLength);
  if (aTableTag == MakeTag("head")) return MakeRef<TSFNTTableHead>(aData, aOffset, aLength);
  if (aTableTag == MakeTag("hhea")) return MakeRef<TSFNTTableHHea>(aData, aOffset, aLength);
  if (aTableTag == MakeTag("hmtx")) return MakeRef<TSFNTTableHmtx>(aData, aOffset, aLength);
  if (aTableTag == MakeTag("maxp")) return MakeRef<TSFNTTableMaXP>(aData, aOffset, aLength);
  if (aTableTag == MakeTag("name")) return MakeRef<TSFNTTableName>(aData, aOffset, aLength);
  if (aTableTag == MakeTag("OS/2")) return MakeRef<TSFNTTableOS2>(aData, aOffset, aLength);
  return MakeRef<TSFNTTable>(aData, aOffset, aLength);
}

}  // namespace vekt
