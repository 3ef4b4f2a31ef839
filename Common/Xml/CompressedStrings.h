#pragma once
// The stored form of SVG text in form files (property "SVGComp"): the lines
// of a string list, as the list writes itself, in one zlib stream.
//
// Uncompressed bytes: the byte-order mark of the list's encoding (if it has
// one), then every line followed by CR LF, encoded in that encoding. Nothing
// precedes or follows the zlib stream.

#include <cstdint>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace vekt {

// Inflated text larger than this is refused: stored SVG text never comes
// near it, a crafted value could otherwise claim all memory.
inline constexpr int64_t kMaxDecompressedStringList = 256 * 1024 * 1024;

// Writes the lines in aEncoding (its mark first), each followed by CR LF.
void SaveLinesToStream(const platform::rtl::TStringList& aLines, platform::rtl::TStream& aStream,
                       const platform::rtl::TEncoding* aEncoding);

// Writes the compressed form of aList from position 0 of aStream (which is
// not truncated). A list without an encoding of its own is stored as UTF-8
// with its mark, so that every character survives the round trip.
void CompressStringList(const platform::rtl::TStringList& aList, platform::rtl::TStream& aStream);

// Clears aList, then loads it from the compressed form at position 0 of
// aStream. A UTF-8 or UTF-16 mark selects that encoding (which the list
// keeps); text without a mark is read as ANSI. Data that is not zlib data
// raises EZDecompressionError; so does inflated text above
// kMaxDecompressedStringList.
void DecompressStringList(platform::rtl::TStream& aStream, platform::rtl::TStringList& aList);

}  // namespace vekt
