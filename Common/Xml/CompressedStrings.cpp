/*
 * Turns a string list into one zlib stream and back. Compression encodes the joined lines and
 * writes mark and text into a compressor that feeds the target stream; decompression inflates
 * everything into a memory stream first and then lets the list load itself from there.
 */
#include "Common/Xml/CompressedStrings.h"

#include "platform/rtl/ZLib.h"

namespace vekt {

using platform::rtl::TEncoding;
using platform::rtl::TMemoryStream;
using platform::rtl::TStream;
using platform::rtl::TStringList;

void SaveLinesToStream(const TStringList& aLines, TStream& aStream, const TEncoding* aEncoding) {
  const std::string_view preamble = aEncoding->GetPreamble();
  aStream.WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
  std::string text;
  size_t size = 0;
  // The 2 is the CR LF after each line: the lines "ab" and "" take 4 + 2 = 6 bytes.
  for (const std::string& line : aLines) size += line.size() + 2;
  text.reserve(size);
  for (const std::string& line : aLines) text.append(line).append("\r\n");
  const std::string bytes = aEncoding->GetBytes(text);
  aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void CompressStringList(const TStringList& aList, TStream& aStream) {
  const TEncoding* encoding = aList.GetEncoding() ? aList.GetEncoding() : TEncoding::UTF8();
  aStream.SetPosition(0);
  platform::rtl::TZCompressionStream compressor(aStream, platform::rtl::TZCompressionLevel::zcDefault);
  SaveLinesToStream(aList, compressor, encoding);
  compressor.Finish();
}

void DecompressStringList(TStream& aStream, TStringList& aList) {
  aStream.SetPosition(0);
  aList.Clear();
  platform::rtl::TZDecompressionStream decompressor(aStream);
  TMemoryStream inflated;
  char buffer[4096];
  for (;;) {
    const int64_t count = decompressor.Read(buffer, sizeof buffer);
    if (count <= 0) break;
    // Tested before the write, so the memory stream itself stays within the limit.
    if (inflated.GetSize() + count > kMaxDecompressedStringList)
      throw platform::rtl::EZDecompressionError("Decompressed text is too large");
    inflated.WriteBuffer(buffer, count);
  }
  inflated.SetPosition(0);
  aList.LoadFromStream(inflated, TEncoding::ANSI());
}

}  // namespace vekt
