/*
 * Pins down the font stream's contract: growth, reading and writing at the current position or at
 * a given offset, byte order, and the number formats of font files. Two kinds of stream appear:
 * one that owns a growing buffer, and a read-only view over bytes held by the test. Failures are
 * compared by exception message through ErrorOf. The free helpers for tags, checksums and storing
 * into raw buffers are covered too, as are font signatures and the segment search.
 */
#include "Common/FontFiles/SFNTFontStream.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/rtl/StringList.h"

namespace vekt {
namespace {

using fonttest::ErrorOf;

TEST(FontStream, GrowsInSteps) {
  TSFNTFontStream stream;
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
  stream.WriteUInt8(1);
  // Capacity moves in steps of 8192: one byte takes a full step, and the 8193rd byte below takes a
  // second.
  EXPECT_EQ(stream.Capacity(), 8192);
  std::string block(8192, 'x');
  stream.WriteBytes(block.data(), 8192);
  EXPECT_EQ(stream.Size(), 8193);
  EXPECT_EQ(stream.Capacity(), 16384);

  TSFNTFontStream sized;
  sized.SetSize(100);
  EXPECT_EQ(sized.Capacity(), 8192);
  EXPECT_EQ(sized.Size(), 100);
  sized.SetPosition(80);
  // Shrinking below the current position pulls it back to the new end, from 80 to 50.
  sized.SetSize(50);
  EXPECT_EQ(sized.Position(), 50);
  sized.SetSize(0);
  EXPECT_EQ(sized.Memory(), nullptr);
}

TEST(FontStream, WritingPastTheEndZeroFillsTheGap) {
  TSFNTFontStream stream;
  // Seeking beyond the end of an empty stream is allowed; the size changes only with the write, to
  // 6 + 2 = 8.
  stream.Seek(6, platform::rtl::TSeekOrigin::soBeginning);
  stream.WriteUInt16(0xABCD);
  ASSERT_EQ(stream.Size(), 8);
  EXPECT_EQ(stream.ReadUInt32(0), 0u);
  EXPECT_EQ(stream.ReadUInt32(4), 0xABCDu);
}

TEST(FontStream, ReadsInEitherByteOrder) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  // The third argument selects little-endian reading; the default is big-endian.
  TSFNTFontStreamRef big(bytes, 4), little(bytes, 4, true);
  EXPECT_EQ(big.ReadUInt16(0), 0x1234);
  EXPECT_EQ(little.ReadUInt16(0), 0x3412);
  EXPECT_EQ(big.ReadUInt32(0), 0x12345678u);
  EXPECT_EQ(little.ReadUInt32(0), 0x78563412u);
  // A Fixed has 16 integer and 16 fraction bits, so the raw value is divided by 65536, here to
  // about 4660.34.
  EXPECT_EQ(big.ReadFixed(0), 0x12345678 / 65536.0);
}

TEST(FontStream, ReadsPastTheEndFail) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
  TSFNTFontStreamRef stream(bytes, 7);
  stream.SetPosition(4);
  // Three bytes are left for a four-byte read. It fails, yet the position still moves to the end.
  EXPECT_EQ(ErrorOf([&] { stream.ReadUInt32(); }), "End of stream reached.");
  EXPECT_EQ(stream.Position(), 7);
  EXPECT_EQ(ErrorOf([&] { stream.ReadUInt16(6); }), "End of stream reached.");
  EXPECT_EQ(ErrorOf([&] { stream.ReadUInt8(-1); }), "End of stream reached.");

  uint8_t buffer[10];
  // Read reports a short count instead of raising: 0 for a negative offset or count, the 5 bytes
  // left from offset 2, and 0 at the end.
  EXPECT_EQ(stream.Read(buffer, -1, 3), 0);
  EXPECT_EQ(stream.Read(buffer, 0, -3), 0);
  EXPECT_EQ(stream.Read(buffer, 2, 10), 5);
  EXPECT_EQ(stream.Read(buffer, 7, 1), 0);
}

TEST(FontStream, ReadOnlyViewsAndPositionedWritesStayInside) {
  const uint8_t bytes[] = {1, 2};
  TSFNTFontStreamRef view(bytes, 2);
  EXPECT_EQ(ErrorOf([&] { view.Write(bytes, 1); }), "Stream is read only.");

  TSFNTFontStream stream;
  stream.SetSize(4);
  stream.WriteUInt16(2, 0x0102);
  EXPECT_EQ(stream.ReadUInt16(2), 0x0102);
  // Writes at a given offset do not grow the stream, unlike those at the current position. Four
  // bytes from offset 1 would end at 5, past the size of 4.
  EXPECT_EQ(ErrorOf([&] { stream.WriteUInt32(1, 7); }), "End of stream reached.");
  EXPECT_EQ(ErrorOf([&] { stream.WriteUInt8(-1, 7); }), "End of stream reached.");
  EXPECT_EQ(ErrorOf([&] { stream.WriteBytes(bytes, 4, 1); }), "End of stream reached.");
  EXPECT_EQ(stream.Size(), 4);
}

TEST(FontStream, DecodesWoff2Numbers) {
  // Lead byte 253 announces a 16-bit value, here 0x0102 = 258. 254 adds 506 to the next byte, 5 +
  // 506 = 511, and 255 adds 253, 5 + 253 = 258. Smaller lead bytes are the value itself.
  struct Case {
    std::basic_string<uint8_t> bytes;
    uint16_t value;
  } cases255[] = {{{0xFD, 0x01, 0x02}, 258}, {{0xFE, 0x05}, 511}, {{0xFF, 0x05}, 258}, {{0x05}, 5}};
  for (const Case& c : cases255) {
    TSFNTFontStreamRef stream(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(stream.Read255UInt16(), c.value);
    EXPECT_EQ(stream.Position(), static_cast<int32_t>(c.bytes.size()));
  }

  // Each byte carries seven bits, and its top bit says that another follows: 0x81 0x00 is 1 * 128
  // + 0. Refused are a leading 0x80, which adds only zeros, a value beyond 32 bits, and a fifth
  // byte that still announces another. The lead 0x8F carries 15, just enough to fill 32 bits.
  struct Base128 {
    std::basic_string<uint8_t> bytes;
    bool ok;
    uint32_t value;
  } cases128[] = {{{0x3F}, true, 63},
                  {{0x81, 0x00}, true, 128},
                  {{0x80, 0x01}, false, 0},
                  {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, false, 0},
                  {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, true, 0xFFFFFFFF},
                  {{0x81, 0x81, 0x81, 0x81, 0x81}, false, 0}};
  for (const Base128& c : cases128) {
    TSFNTFontStreamRef stream(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    // A preset value shows that a refused number leaves the output argument untouched.
    uint32_t value = 12345;
    EXPECT_EQ(stream.ReadUIntBase128(value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 12345u);
  }
}

TEST(FontStream, DatesCountSecondsFrom1904) {
  const uint8_t zero[8] = {};
  TSFNTFontStreamRef stream(zero, 8);
  EXPECT_EQ(platform::rtl::DateTimeToStr(stream.ReadDate(0)), "1904-01-01 00:00:00");

  TSFNTFontStream out;
  // A date takes eight bytes, and the positioned write needs them to be there already.
  out.SetSize(8);
  platform::rtl::TDateTime date = platform::rtl::EncodeDateTime(2023, 3, 10, 12, 34, 56, 0);
  out.WriteDate(0, date);
  EXPECT_EQ(platform::rtl::DateTimeToStr(out.ReadDate(0)), "2023-03-10 12:34:56");
  // A date before the epoch is stored as a negative count, here 1460 days or -126144000 seconds,
  // so it must be read back as signed.
  out.WriteDate(0, platform::rtl::EncodeDate(1900, 1, 1));
  EXPECT_EQ(platform::rtl::DateTimeToStr(out.ReadDate(0)), "1900-01-01 00:00:00");
}

TEST(FontStream, FixedRoundsHalfToEven) {
  TSFNTFontStream out;
  out.SetSize(8);
  // 1.5 and 2.5 units both become 2. Rounding halves up would make the second 3, and truncation
  // would make the first 1.
  out.WriteFixed(0, 1.5 / 65536.0);
  out.WriteFixed(4, 2.5 / 65536.0);
  EXPECT_EQ(out.ReadInt32(0), 2);
  EXPECT_EQ(out.ReadInt32(4), 2);
}

TEST(FontStream, DumpsSixteenBytesALine) {
  // Seventeen bytes, one more than a line holds. The control character 0x01 must show as a dot in
  // the text column.
  std::string data = "ABCDEFGHIJKLMNO\x01Q";
  TSFNTFontStreamRef stream(data.data(), static_cast<int32_t>(data.size()));
  platform::rtl::TStringList lines;
  stream.Dump(0, 17, lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0],
            "0000 - 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 01  - ABCDEFGHIJKLMNO.");
  EXPECT_EQ(lines[1], "0010 - 51  - Q");
  platform::rtl::TStringList empty;
  // A dump of no bytes still adds one line.
  stream.Dump(0, 0, empty);
  EXPECT_EQ(empty.Count(), 1);
}

TEST(FontStream, TagsChecksumsAndStores) {
  EXPECT_EQ(TagToString(StringToTag("OS/2")), "OS/2");
  // Tags shorter than four characters are filled up with spaces.
  EXPECT_EQ(TagToString(StringToTag("cv")), "cv  ");
  const uint8_t data[] = {0, 0, 0, 1, 2};
  // The fifth byte is padded with zeros to a word: 0x00000001 + 0x02000000. Read as little-endian,
  // the words are 0x01000000 and 2.
  EXPECT_EQ(CalcChecksum(data, 5), 0x02000001u);
  EXPECT_EQ(CalcChecksum(data, 5, true), 0x01000000u + 2u);

  uint8_t buffer[8] = {};
  // Each store returns the offset just after what it wrote, so the three calls fill the buffer
  // without a gap: 0 to 2, to 6, to 8.
  EXPECT_EQ(StoreUInt16(buffer, 0, 0x1234), 2u);
  EXPECT_EQ(StoreUInt32(buffer, 2, 0xA1B2C3D4, true), 6u);
  EXPECT_EQ(StoreInt16(buffer, 6, -2), 8u);
  const uint8_t expected[8] = {0x12, 0x34, 0xD4, 0xC3, 0xB2, 0xA1, 0xFF, 0xFE};
  EXPECT_EQ(std::basic_string<uint8_t>(buffer, 8), std::basic_string<uint8_t>(expected, 8));
  size_t offset = 1;
  // This one moves the offset through its argument instead, from 1 to 3, so the second byte lands
  // at index 2.
  StoreBytes(expected, 2, offset, buffer);
  EXPECT_EQ(offset, 3u);
  EXPECT_EQ(buffer[2], 0x34);
}

TEST(FontStream, CreateFontAcceptsOnlySfntSignatures) {
  for (const char* signature : {"ttcf", "true", "wOFF"}) {
    TSFNTFontStream stream;
    stream.WriteBytes(signature, 4);
    // Gives the stream more than the four signature bytes.
    stream.SetSize(64);
    EXPECT_EQ(ErrorOf([&] { stream.CreateFont(); }), "Font file not recognized.") << signature;
  }
}

TEST(FontStream, SearchesSegments) {
  // Lower bounds 10, 20, 30 at 0.., upper bounds 15, 25, 35 at 6..
  const uint8_t data[] = {0, 10, 0, 20, 0, 30, 0, 15, 0, 25, 0, 35};
  TSFNTFontStreamRef stream(data, sizeof data);
  struct Case {
    uint16_t key;
    int32_t segment;
  } cases[] = {{9, -1}, {10, 0}, {15, 0}, {16, -1}, {25, 1}, {30, 2}, {35, 2}, {36, -1}};
  // The arguments give the offset and step of the lower bounds, then of the upper bounds, then the
  // segment count. Both bounds belong to the segment, so 10 and 15 find 0, while 16 falls in the
  // gap before 20 and gives -1.
  for (const Case& c : cases) EXPECT_EQ(stream.SearchUInt16(0, 2, 6, 2, 3, c.key), c.segment) << c.key;
}

}  // namespace
}  // namespace vekt
