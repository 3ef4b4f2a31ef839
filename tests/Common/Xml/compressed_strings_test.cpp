/*
 * Sends string lists through CompressStringList and DecompressStringList and checks both ends: the
 * raw bytes in the stream, and the lines and encoding that come back. Target lists start with a
 * leftover line, so old content that survives would show.
 */
#include "Common/Xml/CompressedStrings.h"

#include <gtest/gtest.h>

#include "Common/Xml/XMLReader.h"
#include "platform/rtl/ZLib.h"

namespace vekt {
namespace {

using platform::rtl::TEncoding;
using platform::rtl::TMemoryStream;
using platform::rtl::TStringList;

std::string DataFile(const std::string& name) {
  return std::string(VEKT_TEST_DATA_DIR) + "/xml/" + name;
}

// Compressing leaves the position unspecified here, so the stream is rewound first. Each piece is
// appended with its length, because UTF-16 text holds zero bytes that would end a C string.
std::string Inflate(TMemoryStream& stream) {
  stream.SetPosition(0);
  platform::rtl::TZDecompressionStream inflater(stream);
  std::string out;
  char buf[256];
  for (int64_t n; (n = inflater.Read(buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  return out;
}

TEST(CompressedStrings, RoundTripKeepsLinesAndEncoding) {
  struct Case {
    const char* file;  // loaded through the XML loader, or null
    const TEncoding* encoding;
    std::string_view mark;
  };
  const Case cases[] = {
      {"editor.svg", TEncoding::UTF8(), "\xEF\xBB\xBF"},
      {"utf16.svg", TEncoding::Unicode(), "\xFF\xFE"},
      // Lines only assigned as text have no encoding; they are stored as
      // UTF-8 with its mark so that no character is lost.
      {nullptr, TEncoding::UTF8(), "\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    TStringList lines;
    if (c.file)
      XMLLoadToStrings(DataFile(c.file), lines);
    else
      lines.SetText("<svg>\n<title>Gr\xC3\xBC\xC3\x9F" "e \xE2\x98\x83</title>\n\n</svg>");
    TMemoryStream stored;
    CompressStringList(lines, stored);
    ASSERT_GE(stored.GetSize(), 2);
    // 0x78 0x9C is the usual zlib header for a 32K window at the default level.
    EXPECT_EQ(stored.Memory()[0], 0x78);
    EXPECT_EQ(stored.Memory()[1], 0x9C);
    const std::string raw = Inflate(stored);
    EXPECT_EQ(raw.substr(0, c.mark.size()), c.mark);

    TStringList back;
    back.Add("stale");
    DecompressStringList(stored, back);
    EXPECT_EQ(back.Strings(), lines.Strings()) << (c.file ? c.file : "text");
    EXPECT_EQ(back.GetEncoding(), c.encoding);
  }
}

TEST(CompressedStrings, StoredLayoutEmptyListAndStreamReuse) {
  TStringList lines;
  lines.SetText("a\nb");
  TMemoryStream stored;
  // The filler is longer than the compressed result, so its tail stays behind the zlib data;
  // inflating must stop where that data ends.
  stored.WriteBuffer("0123456789012345678901234567890123456789012345678901234567890123", 64);
  CompressStringList(lines, stored);
  EXPECT_EQ(stored.GetSize(), 64);  // not truncated
  EXPECT_EQ(Inflate(stored), "\xEF\xBB\xBF" "a\r\nb\r\n");

  TStringList empty;
  TMemoryStream emptyStored;
  CompressStringList(empty, emptyStored);
  TStringList back;
  back.Add("x");
  DecompressStringList(emptyStored, back);
  EXPECT_TRUE(back.IsEmpty());
}

TEST(CompressedStrings, MarklessTextIsAnsiAndBadDataFails) {
  TMemoryStream stored;
  {
    platform::rtl::TZCompressionStream deflater(stored);
    // Eleven bytes with no mark in front: 0xE9 is read as ANSI and becomes the UTF-8 pair C3 A9.
    deflater.WriteBuffer("caf\xE9\r\nline2", 11);
    deflater.Finish();
  }
  TStringList lines;
  DecompressStringList(stored, lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], "caf\xC3\xA9");
  EXPECT_EQ(lines.GetEncoding(), TEncoding::ANSI());

  TMemoryStream junk;
  // The text has no zlib header. The list is emptied even though the call throws.
  junk.WriteBuffer("<svg/> not compressed", 21);
  lines.Add("kept?");
  EXPECT_THROW(DecompressStringList(junk, lines), platform::rtl::EZDecompressionError);
  EXPECT_TRUE(lines.IsEmpty());
}

}  // namespace
}  // namespace vekt
