#pragma once
// WOFF2 to sfnt conversion. The header and table directory are checked here
// (signature, length, table data inside the file, declared sizes, the
// compression ratio); the woff2 decoder library then decompresses the
// tables and rebuilds the transformed glyf, loca and hmtx tables.

#include "Common/FontFiles/SFNTFontStream.h"

namespace vekt {

// Converts the WOFF2 file in aSource into sfnt data (a font or a font
// collection) in the empty aDestination, leaving its position at the end.
// Errors: "Unable to load Brotli lib.", "Brotli decoding lib not loaded.",
// "Invalid WOFF2 file.", "Implausible compression ratio %.01f", "Brotli
// decompression error.", "Cannot have just one of glyf/loca", "Cannot
// transform just one of glyf/loca".
void WOFF2ReadHeader(TSFNTFontStreamRef& aSource, TSFNTFontStream& aDestination);

}  // namespace vekt
