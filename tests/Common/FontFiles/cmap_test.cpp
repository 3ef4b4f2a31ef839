/*
 * Checks how character codes are turned into glyph numbers by a cmap table. Small writers produce
 * format 0 and format 4 subtables, and CMap puts them behind encoding records in the given order.
 * Most checks go through Lookup, which loads the bytes into a new stream and asks for one code;
 * others hold the table object to test its accessors. Damaged input is made by overwriting single
 * bytes of a valid table or by giving a false range offset.
 */
#include "Common/FontFiles/SFNTTableCMap.h"

#include <gtest/gtest.h>

#include "FontBuilder.h"
#include "TestSupport.h"

namespace vekt {
namespace {

using fontbuilder::TBytes;
using fonttest::ErrorOf;

struct TSegment {
  uint16_t Start, End;
  int16_t Delta;
  uint16_t RangeOffset;
};

// A format 4 subtable; glyphIds follow the range-offset array.
std::string Format4(const std::vector<TSegment>& segments, const std::vector<uint16_t>& glyphIds = {}) {
  auto n = static_cast<unsigned>(segments.size());
  TBytes sub;
  // The length covers 16 fixed bytes, 8 per segment and 2 per glyph id: three segments and three
  // ids make 46. The segment count is stored doubled, and the three search fields are left zero.
  sub.U16(4).U16(16 + 8 * n + 2 * static_cast<unsigned>(glyphIds.size())).U16(0).U16(2 * n).U16(0).U16(0).U16(0);
  // The format stores parallel arrays, not whole segments, hence one loop per field. The zero word
  // after the end codes is part of the layout.
  for (const TSegment& s : segments) sub.U16(s.End);
  sub.U16(0);
  for (const TSegment& s : segments) sub.U16(s.Start);
  for (const TSegment& s : segments) sub.I16(s.Delta);
  for (const TSegment& s : segments) sub.U16(s.RangeOffset);
  for (uint16_t g : glyphIds) sub.U16(g);
  return sub;
}

std::string Format0(uint8_t first, uint8_t last) {
  TBytes sub;
  // 6 header bytes and one glyph byte for each of 256 codes make 262. Only codes 0 and 255 get a
  // glyph, which tests both ends of the array.
  sub.U16(0).U16(262).U16(0).Zeros(256);
  std::string data = sub;
  data[6] = static_cast<char>(first);
  data[6 + 255] = static_cast<char>(last);
  return data;
}

// A cmap table with one encoding record per subtable, in order.
std::string CMap(const std::vector<std::string>& subtables) {
  TBytes table;
  auto n = static_cast<unsigned>(subtables.size());
  table.U16(0).U16(n);
  // Subtables begin after the 4-byte header and 8 bytes per record: at 12 for one subtable, at 20
  // for two.
  uint32_t offset = 4 + 8 * n;
  for (const std::string& sub : subtables) {
    table.U16(3).U16(1).U32(offset);
    offset += static_cast<uint32_t>(sub.size());
  }
  for (const std::string& sub : subtables) table.Raw(sub);
  return table;
}

// Exceptions from reading the table pass through to the caller, so the tests can wrap this in
// ErrorOf.
uint32_t Lookup(const std::string& table, uint32_t code) {
  TSFNTFontStream stream;
  stream.LoadFromMemory(table.data(), static_cast<int32_t>(table.size()));
  return TSFNTTableCMap(&stream, 0, static_cast<uint32_t>(table.size())).GlyphId(code);
}

TEST(CMap, Format4Segments) {
  // Range offset 4 of the second segment points two entries past its own
  // slot: the first glyph-array entry.
  std::string table = CMap({Format4({{0x41, 0x5A, -29, 0}, {100, 102, -200 + 0x100, 4}, {0xFFFF, 0xFFFF, 1, 0}},
                                    {7, 0, 9})});
  // Without a range offset the delta is added to the code: 0x41 is 65, and 65 - 29 = 36. With one,
  // it is added to the glyph id found, so 100 gives 7 + 56 = 63, but the id 0 of code 101 stays 0.
  // The code 0x10041 must not be cut to 16 bits and taken for 0x41.
  struct Case {
    uint32_t code, glyph;
  } cases[] = {{0x41, 36}, {0x5A, 61}, {0x5B, 0}, {0x40, 0}, {100, 7 + 56}, {101, 0}, {102, 9 + 56},
               {0xFFFF, 0}, {0x10041, 0}};
  for (const Case& c : cases) EXPECT_EQ(Lookup(table, c.code), c.glyph) << c.code;
  // Glyph numbers wrap modulo 65536: 100 - 200 = -100 becomes 65436.
  EXPECT_EQ(Lookup(CMap({Format4({{100, 100, -200, 0}})}), 100), 65436u);
}

TEST(CMap, RecordsAreTriedInOrder) {
  // The first subtable gives glyph 0 for 0x41, which counts as not found, so the second is asked.
  EXPECT_EQ(Lookup(CMap({Format0(0, 0), Format4({{0x41, 0x41, -29, 0}})}), 0x41), 36u);
  // Both subtables map code 0, to 5 and to 1; the earlier record wins.
  EXPECT_EQ(Lookup(CMap({Format0(5, 6), Format4({{0, 0xFF, 1, 0}})}), 0), 5u);
  EXPECT_EQ(Lookup(CMap({Format0(5, 6)}), 255), 6u);
  EXPECT_EQ(Lookup(CMap({Format0(5, 6)}), 256), 0u);
}

TEST(CMap, SubtablesWithoutAReaderMapNothing) {
  // One group maps 0x41 to 0x5A from glyph 3 on. The lookup below gives 36 instead of 3, so this
  // subtable is passed over and the next one answers.
  std::string format12 = TBytes().U16(12).U16(0).U32(28).U32(0).U32(1).U32(0x41).U32(0x5A).U32(3);
  std::string table = CMap({format12, Format4({{0x41, 0x41, -29, 0}})});
  EXPECT_EQ(Lookup(table, 0x41), 36u);
  EXPECT_EQ(Lookup(CMap({format12}), 0x41), 0u);
  TSFNTFontStream stream;
  stream.LoadFromMemory(table.data(), static_cast<int32_t>(table.size()));
  TSFNTTableCMap cmap(&stream, 0, static_cast<uint32_t>(table.size()));
  EXPECT_FALSE(cmap.GetFormatTable(cmap.GetEncoding(0)->GetOffset()));
  EXPECT_EQ(ErrorOf([&] { cmap.GetEncoding(2); }), "Index out of range.");
  EXPECT_EQ(ErrorOf([&] { cmap.GetEncoding(-1); }), "Index out of range.");
}

TEST(CMap, Format4Accessors) {
  std::string table = CMap({Format4({{0x41, 0x5A, -29, 0}, {0xFFFF, 0xFFFF, 1, 0}})});
  TSFNTFontStream stream;
  stream.LoadFromMemory(table.data(), static_cast<int32_t>(table.size()));
  TSFNTTableCMap cmap(&stream, 0, static_cast<uint32_t>(table.size()));
  // The only subtable starts at 12, after the 4-byte header and one 8-byte record.
  auto sub = cmap.GetFormatTable(12);
  auto* format4 = dynamic_cast<TSFNTTableCMapFormat4*>(sub.get());
  ASSERT_NE(format4, nullptr);
  EXPECT_EQ(format4->SegCount(), 2);
  EXPECT_EQ(format4->StartCode(1), 0xFFFF);
  EXPECT_EQ(format4->IdDelta(0), -29);
  // The location is absolute in the stream: the subtable at 12, 16 bytes for its header and the
  // zero word, 12 for three arrays of two entries, and 2 for the first range offset, 42 in all.
  EXPECT_EQ(format4->IdRangeOffsetLocation(1), 12u + 16 + 12 + 2);
  EXPECT_EQ(ErrorOf([&] { format4->StartCode(2); }), "Index out of range.");
  EXPECT_EQ(ErrorOf([&] { format4->IdRangeOffset(-1); }), "Index out of range.");
}

TEST(CMap, LyingSubtablesAreRefused) {
  // A segment count whose arrays run past the table.
  std::string big = Format4({{0x41, 0x41, 0, 0}});
  // Byte 7 is the low byte of the doubled segment count. 100 announces 50 segments, which need 416
  // bytes where the subtable has 24.
  big[7] = 100;
  EXPECT_EQ(ErrorOf([&] { Lookup(CMap({big}), 0x41); }), "Font file not recognized.");
  // A range offset pointing past the table.
  EXPECT_EQ(ErrorOf([&] { Lookup(CMap({Format4({{0x41, 0x41, 0, 4000}})}), 0x41); }),
            "Font file not recognized.");
  // A record offset past the table.
  std::string table = CMap({Format0(1, 2)});
  // Byte 8 is the high byte of the first record's offset, which turns 12 into 0x7F00000C.
  table[8] = 0x7F;
  EXPECT_EQ(ErrorOf([&] { Lookup(table, 1); }), "Font file not recognized.");
}

}  // namespace
}  // namespace vekt
