/*
 * Checks the positioning table views against hand-made bytes. Most tests lay a single subtable
 * over a bare stream, with no font around it, and read or write its fields through the view. The
 * last one goes through a font, which returns GPOS as the base table type, and builds the GPOS
 * view from that table's data, offset and length.
 */
#include "Common/FontFiles/SFNTTableGPOS.h"

#include <gtest/gtest.h>

#include "Common/FontFiles/TrueTypeFont.h"
#include "FontBuilder.h"
#include "TestFont.h"
#include "TestSupport.h"

namespace vekt {
namespace {

using fontbuilder::TBytes;
using fonttest::ErrorOf;

// Views made here get a pointer to Stream and span all of it from offset 0, so the TView must
// outlive them.
struct TView {
  TSFNTFontStream Stream;
  explicit TView(const std::string& data) { Stream.LoadFromMemory(data.data(), static_cast<int32_t>(data.size())); }
  template <class T>
  T Make() { return T(&Stream, 0, static_cast<uint32_t>(Stream.Size())); }
};

TEST(Gpos, SubtableFields) {
  TView single(TBytes().U16(2).U16(8).U16(4).U16(3).Zeros(6));
  auto format2 = single.Make<TSFNTTableGPOSSinglePosFormat2>();
  EXPECT_EQ(format2.GetPosFormat(), 2);
  EXPECT_EQ(format2.GetValueCount(), 3);

  TView pair(TBytes().U16(1).U16(20).U16(4).U16(0).U16(2).U16(30).U16(40));
  auto format1 = pair.Make<TSFNTTableGPOSPairPosFormat1>();
  EXPECT_EQ(format1.GetPairSetOffset(1), 40);
  EXPECT_EQ(ErrorOf([&] { format1.GetPairSetOffset(2); }), "Index out of range.");
  EXPECT_EQ(ErrorOf([&] { format1.SetPairSetOffset(2, 1); }), "Index out of range.");
  format1.SetPairSetOffset(0, 33);
  // Five words come before the pair set offsets, so entry 0 is at byte 10.
  EXPECT_EQ(pair.Stream.ReadUInt16(10), 33);
  // A count larger than the subtable is caught by the view's bounds.
  format1.SetPairSetCount(100);
  // Index 50 now passes the count check, but its word would be at 10 + 50 * 2 = 110 in a 14-byte
  // view, hence the other message.
  EXPECT_EQ(ErrorOf([&] { format1.GetPairSetOffset(50); }), "Font file not recognized.");

  TView extension(TBytes().U16(1).U16(2).U32(0x00012345));
  EXPECT_EQ(extension.Make<TSFNTTableGPOSExtensionPosFormat1>().GetExtensionOffset(), 0x12345u);
}

TEST(Gpos, ChainedContextFormat3Layout) {
  // 1 backtrack, 2 input, 0 lookahead coverages, then the positioning count.
  TView chain(TBytes().U16(3).U16(1).U16(100).U16(2).U16(200).U16(201).U16(0).U16(7));
  // Each array moves what follows it: with one backtrack entry the input count is at byte 6, and
  // with two inputs the lookahead count is at 12 and the positioning count at 14.
  auto format3 = chain.Make<TSFNTTableGPOSChainContextPosFormat3>();
  EXPECT_EQ(format3.GetBacktrackCoverageOffset(0), 100);
  EXPECT_EQ(format3.GetInputGlyphCount(), 2);
  EXPECT_EQ(format3.GetInputCoverageOffset(0), 200);
  EXPECT_EQ(format3.GetInputCoverageOffset(1), 201);
  EXPECT_EQ(format3.GetLookaheadGlyphCount(), 0);
  EXPECT_EQ(format3.GetPosCount(), 7);
  EXPECT_EQ(ErrorOf([&] { format3.GetLookaheadCoverageOffset(0); }), "Index out of range.");
  EXPECT_EQ(ErrorOf([&] { format3.GetInputCoverageOffset(2); }), "Index out of range.");
}

TEST(Gpos, FontHandsOutAPlainView) {
  fonttest::TTestFont test({""});
  test.Replace["GPOS"] = TBytes().U16(1).U16(0).U16(10).U16(12).U16(14);
  std::string data = test.Build();
  TSFNTFontStream stream;
  stream.LoadFromMemory(data.data(), static_cast<int32_t>(data.size()));
  auto font = stream.CreateFont();
  platform::rtl::RefPtr<TSFNTTable> table;
  ASSERT_TRUE(font->TryGetTable(MakeTag("GPOS"), table));
  EXPECT_EQ(typeid(*table), typeid(TSFNTTable));
  TSFNTTableGPOS gpos(table->Data(), table->DataOffset(), table->DataLength());
  EXPECT_EQ(gpos.GetLookupListOffset(), 14);
  // The header is 10 bytes long, and this field would start at byte 10.
  EXPECT_EQ(ErrorOf([&] { gpos.GetFeatureVariationsOffset(); }), "Font file not recognized.");
}

}  // namespace
}  // namespace vekt
