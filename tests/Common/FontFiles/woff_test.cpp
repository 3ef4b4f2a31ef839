/*
 * Wraps fonts built in memory, or a real font file, as WOFF, converts them back and compares the
 * bytes or the error text. Convert runs the input through WOFFReadHeader, so a test sees only the
 * finished font or an exception. The tests for broken input damage copies of one good file, and so
 * each failure can be traced to its own change.
 */
#include "Common/FontFiles/SFNTConvertWOFF.h"

#include <gtest/gtest.h>

#include "FontBuilder.h"
#include "TestSupport.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/ZLib.h"

namespace vekt {
namespace {

using fontbuilder::BuildSfnt;
using fontbuilder::BuildWoff;
using fontbuilder::ReadBE16;
using fontbuilder::ReadBE32;
using fontbuilder::TBytes;
using fonttest::ErrorOf;

std::string Convert(const std::string& woff) { return fonttest::ConvertWith(WOFFReadHeader, woff); }

void PatchBE32(std::string& data, size_t offset, uint32_t value) {
  data.replace(offset, 4, TBytes().U32(value).Str());
}

// Four 32-bit fields and 38 zeros make the 54 bytes of a head table. The field at offset 8 is
// checkSumAdjustment; it is nonzero, so summing it in would give a wrong table checksum.
std::string HeadData() {
  return TBytes().U32(0x00010000).U32(0x00010000).U32(0x12345678).U32(0x5F0F3CF5).Zeros(38);
}

TEST(Woff, RoundTripsARealFontByteForByte) {
  std::string ttf = platform::rtl::ReadFileBytes(fonttest::DejaVuSans());
  struct Case {
    const char* name;
    fontbuilder::TWoffOptions options;
  } cases[] = {{"compressed", {}},
               {"stored", {false, "", ""}},
               {"with metadata and private data", {true, "<metadata/>", "private bytes"}}};
  for (const Case& c : cases) {
    std::string woff = BuildWoff(ttf, c.options);
    // Shows that Compress took effect: compressed output must stay below three quarters of the
    // font, while stored output may exceed it by the larger WOFF header and directory.
    ASSERT_LT(woff.size(), c.options.Compress ? ttf.size() * 3 / 4 : ttf.size() + 1024) << c.name;
    // Holds only because the font already has the table order and checksums that the converter
    // writes. EXPECT_TRUE avoids printing two whole fonts on failure.
    EXPECT_TRUE(Convert(woff) == ttf) << c.name;
  }
}

TEST(Woff, WritesSortedPaddedTablesWithFreshChecksums) {
  // Stored in the order name, cmap, head; name is 6 bytes long.
  std::string sfnt = BuildSfnt({{"name", "abcdef"}, {"cmap", TBytes().U32(0x01020304)}, {"head", HeadData()}});
  std::string out = Convert(BuildWoff(sfnt));
  // 12 header bytes and three 16-byte entries end at 60. Then come cmap with 4 bytes, head with 54
  // padded to 56 and name with 6 padded to 8, 128 in all.
  ASSERT_EQ(out.size(), 12u + 48 + 4 + 56 + 8);
  EXPECT_EQ(ReadBE16(out, 4), 3);
  // Table checksums are taken with head's checkSumAdjustment at zero.
  std::string zeroed = out;
  PatchBE32(zeroed, 64 + 8, 0);
  const char* order[] = {"cmap", "head", "name"};
  uint32_t offsets[] = {60, 64, 120};
  uint32_t lengths[] = {4, 54, 6};
  for (int i = 0; i < 3; ++i) {
    size_t entry = 12 + 16 * static_cast<size_t>(i);
    EXPECT_EQ(out.substr(entry, 4), order[i]);
    EXPECT_EQ(ReadBE32(out, entry + 8), offsets[i]);
    EXPECT_EQ(ReadBE32(out, entry + 12), lengths[i]);
    EXPECT_EQ(ReadBE32(out, entry + 4), fontbuilder::Checksum(zeroed, offsets[i], lengths[i]));
  }
  EXPECT_EQ(out.substr(120, 8), std::string("abcdef\0\0", 8));
  EXPECT_EQ(fontbuilder::Checksum(out, 0, out.size()), 0xB1B0AFBAu);
  // The adjustment makes the whole file sum to the constant above, so it equals that constant
  // minus the sum taken with the field at zero, modulo 2^32.
  EXPECT_EQ(ReadBE32(out, 64 + 8), 0xB1B0AFBAu - fontbuilder::Checksum(zeroed, 0, zeroed.size()));
}

TEST(Woff, SearchFieldsFollowTheTableCount) {
  std::vector<fontbuilder::TTable> tables;
  for (const char* tag : {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"}) tables.push_back({tag, "1234"});
  std::string out = Convert(BuildWoff(BuildSfnt(tables)));
  // The largest power of two within six tables is 4, so searchRange is 4 * 16 = 64, entrySelector
  // is log2(4) = 2 and rangeShift is 6 * 16 - 64 = 32.
  EXPECT_EQ(ReadBE16(out, 6), 64);
  EXPECT_EQ(ReadBE16(out, 8), 2);
  EXPECT_EQ(ReadBE16(out, 10), 32);
}

TEST(Woff, OutlineFontsNeedBothGlyfAndLoca) {
  std::string cff = BuildSfnt({{"CFF ", "data"}, {"head", HeadData()}}, 0x4F54544F);
  EXPECT_EQ(Convert(BuildWoff(cff)).substr(0, 4), "OTTO");
  std::string glyfOnly = BuildSfnt({{"glyf", "data"}, {"head", HeadData()}});
  EXPECT_EQ(ErrorOf([&] { Convert(BuildWoff(glyfOnly)); }), "Cannot have just one of glyf/loca");
}

TEST(Woff, RefusesBrokenFiles) {
  std::string table(400, 'x');  // compresses well
  std::string good = BuildWoff(BuildSfnt({{"head", HeadData()}, {"zzzz", table}}));
  // Directory entries start at 44: tag, offset, compLength, origLength, checksum.
  const size_t zzzz = 44 + 20;
  ASSERT_LT(ReadBE32(good, zzzz + 8), 400u);
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  };
  std::vector<Case> cases;
  auto patched = [&](const char* name, size_t offset, uint32_t value, const char* message) {
    std::string data = good;
    PatchBE32(data, offset, value);
    cases.push_back({name, data, message});
  };
  patched("signature", 0, 0x774F4632, "Invalid WOFF file.");
  patched("length one more than the data", 8, static_cast<uint32_t>(good.size() + 1), "Invalid WOFF file.");
  cases.push_back({"no tables", good.substr(0, 12) + std::string(2, '\0') + good.substr(14), "Invalid WOFF file."});
  patched("table data outside the file", zzzz + 4, static_cast<uint32_t>(good.size() - 4), "Invalid WOFF file.");
  patched("inflates beyond its length", zzzz + 12, 399, "Woff decompression error.");
  patched("inflates short of its length", zzzz + 12, 401, "Woff decompression error.");
  patched("declared size above 256 MB", zzzz + 12, 0x10000001, "Invalid WOFF file.");
  patched("short head", 44 + 12, 11, "Invalid WOFF file.");
  cases.push_back({"truncated directory", good.substr(0, 50), "End of stream reached."});
  {
    std::string data = good;
    data.replace(zzzz, 4, "head");
    cases.push_back({"repeated tag", data, "Duplicates not allowed"});
  }
  for (Case& c : cases) {
    // Brings the header's length field back in line with the data, so that an edited or shortened
    // case fails for its own defect and not for its length.
    if (c.data.size() >= 12 && std::string(c.name) != "length one more than the data") {
      PatchBE32(c.data, 8, static_cast<uint32_t>(c.data.size()));
    }
    EXPECT_EQ(ErrorOf([&] { Convert(c.data); }), c.message) << c.name;
  }
  std::string corrupt = good;
  size_t data = ReadBE32(good, zzzz + 4);
  // 78 9C is a valid zlib header, and the FF bytes after it select the reserved deflate block
  // type, so the error comes from the inflater itself.
  corrupt.replace(data, 8, "\x78\x9C\xFF\xFF\xFF\xFF\xFF\xFF");
  EXPECT_THROW(Convert(corrupt), platform::rtl::EZDecompressionError);
}

}  // namespace
}  // namespace vekt
