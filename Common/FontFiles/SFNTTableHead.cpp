/*
 * Turns the font header into readable text, one labelled line per field in stored order.
 */
#include "Common/FontFiles/SFNTTableHead.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

namespace vekt {

// Adds to aLines without clearing it, so a caller can gather several tables in one list. Values
// come from the getters on each call.
void TSFNTTableHead::ToStrings(platform::rtl::TStringList& aLines) {
  using platform::rtl::DateTimeToStr;
  using platform::rtl::Format;
  aLines.Add(Format("Version %4.4f", {GetTableVersion()}));
  aLines.Add(Format("FontRevision %4.4f", {GetFontRevision()}));
  aLines.Add(Format("ChecksumAdjustment %d", {GetChecksumAdjustment()}));
  // The magic number and the flags are printed in hexadecimal; MacStyle, also a set of bits, is
  // printed in decimal.
  aLines.Add(Format("MagicNumber %x", {GetMagicNumber()}));
  aLines.Add(Format("Flags %x", {GetFlags()}));
  aLines.Add(Format("UnitsPerEm %d", {GetUnitsPerEm()}));
  aLines.Add(Format("Created %s", {DateTimeToStr(GetCreated())}));
  aLines.Add(Format("Modified %s", {DateTimeToStr(GetModified())}));
  aLines.Add(Format("XMin %d", {GetXMin()}));
  aLines.Add(Format("YMin %d", {GetYMin()}));
  aLines.Add(Format("XMax %d", {GetXMax()}));
  aLines.Add(Format("YMax %d", {GetYMax()}));
  aLines.Add(Format("MacStyle %d", {GetMacStyle()}));
  aLines.Add(Format("FLowestRecPPEM %d", {GetLowestRecPPEM()}));
  aLines.Add(Format("FontDirectionHint %d", {GetFontDirectionHint()}));
  aLines.Add(Format("IndexToLocFormat %d", {GetIndexToLocFormat()}));
  aLines.Add(Format("GlyphDataFormat %d", {GetGlyphDataFormat()}));
}

}  // namespace vekt
