/*
 * Tests the font object and its table views, from reading the directory to renaming a whole font.
 * Fonts are generated in memory, with tables left out, replaced or damaged as a case needs, then
 * loaded from a stream and queried. Views read and write the stream's bytes directly, so several
 * tests set a field through a view and check the raw bytes. FreeType serves as the second opinion
 * for renamed copies and for a real font.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Common/FontFiles/SFNTTableHead.h"
#include "Common/FontFiles/SFNTTableHmtx.h"
#include "Common/FontFiles/SFNTTableMaXP.h"
#include "Common/FontFiles/SFNTTableName.h"
#include "Common/FontFiles/SFNTTableOS2.h"
#include "Common/FontFiles/TrueTypeFont.h"
#include "TestFont.h"
#include "TestSupport.h"
#include "platform/rtl/StringList.h"

namespace vekt {
namespace {

using fontbuilder::TBytes;
using fonttest::ErrorOf;
using fonttest::TLoadedFont;
using fonttest::TTestFont;
using platform::rtl::MakeRef;
using platform::rtl::RefPtr;

// The expected values are the defaults that TTestFont writes; changing those means changing these.
TEST(SfntFont, AnswersFromItsTables) {
  TLoadedFont loaded(TTestFont{{"", "", ""}}.Build());
  ISFNTFont& font = *loaded.Font;
  EXPECT_EQ(font.GetFamilyName(), "Test Sans");
  EXPECT_EQ(font.GetPostscriptName(), "TestSans-Regular");
  EXPECT_EQ(font.GetUnitsPerEm(), 1000);
  EXPECT_EQ(font.GetXMin(), -10);
  EXPECT_EQ(font.GetYMax(), 800);
  EXPECT_EQ(font.GetNumGlyphs(), 3);
  EXPECT_EQ(font.GetNumberOfHMetrics(), 3);
  EXPECT_EQ(font.GetAdvanceWidth(2), 520);
  EXPECT_EQ(font.GetGlyphID('B'), 2);
  EXPECT_EQ(font.GetTableEntry().size(), 9u);
}

TEST(SfntFont, MissingTables) {
  TTestFont noHead{{""}};
  noHead.Omit = {"head"};
  std::string data = noHead.Build();
  TSFNTFontStream stream;
  stream.LoadFromMemory(data.data(), static_cast<int32_t>(data.size()));
  // The head table is needed as soon as the font is created, while a missing cmap shows up when
  // something asks for it.
  EXPECT_EQ(ErrorOf([&] { stream.CreateFont(); }), "Table head not found");

  TTestFont noCMap{{""}};
  noCMap.Omit = {"cmap"};
  TLoadedFont loaded(noCMap.Build());
  EXPECT_EQ(ErrorOf([&] { loaded.Font->GetGlyphID('A'); }), "Table cmap not found");
  RefPtr<TSFNTTable> table;
  // Despite its name, TryGetTable throws for an absent table instead of returning false, and
  // leaves the reference empty.
  EXPECT_EQ(ErrorOf([&] { loaded.Font->TryGetTable(MakeTag("cmap"), table); }), "Table cmap not found");
  EXPECT_FALSE(table);
}

TEST(SfntFont, TryGetTableMakesTheViewOfTheTag) {
  TTestFont test{{""}};
  test.Replace["post"] = TBytes().U32(0x00030000).Zeros(28);
  TLoadedFont loaded(test.Build());
  RefPtr<TSFNTTable> table;
  ASSERT_TRUE(loaded.Font->TryGetTable(MakeTag("post"), table));
  // The typeid check demands exactly the base class: post gets no view of its own, and the base
  // ToStrings prints a fixed line.
  EXPECT_EQ(typeid(*table), typeid(TSFNTTable));
  platform::rtl::TStringList lines;
  table->ToStrings(lines);
  EXPECT_EQ(lines.Text(), "Not implemented\n");
  ASSERT_TRUE(loaded.Font->TryGetTable(MakeTag("OS/2"), table));
  // The raw pointer does not keep the view alive; it is good only while table still refers to it.
  auto* os2 = dynamic_cast<TSFNTTableOS2*>(table.get());
  ASSERT_NE(os2, nullptr);
  EXPECT_EQ(os2->GetUsWeightClass(), 700);
  EXPECT_EQ(os2->GetUsWidthClass(), 5);
  EXPECT_EQ(os2->GetFsSelection(), 0x20);
  EXPECT_EQ(TagToString(os2->GetAchVendId()), "VEKT");
  EXPECT_EQ(os2->GetPanose(0), 2);
  EXPECT_EQ(os2->GetPanose(9), 9);
  EXPECT_EQ(ErrorOf([&] { os2->GetPanose(10); }), "Index out of range");
  // The getter throws for index 10 but the setter drops the write, so the neighbouring entry 9
  // must be unchanged.
  os2->SetPanose(10, 1);  // ignored
  EXPECT_EQ(os2->GetPanose(9), 9);
}

TEST(SfntFont, CachesItsViews) {
  TLoadedFont loaded(TTestFont{{""}}.Build());
  TTrueTypeFont& font = loaded.TrueType();
  TSFNTTableName* first = &font.GetTableName();
  EXPECT_EQ(font.GetFamilyName(), font.GetFamilyName());
  // The same address after two name lookups shows that one view is kept and reused. Callers may
  // hold the reference between calls.
  EXPECT_EQ(&font.GetTableName(), first);
}

// The cuts follow the sfnt layout: a 12-byte header with the table count at bytes 4 and 5, then
// 16-byte entries of tag, checksum, offset and length. The first entry's offset is thus at 12 + 8
// = 20, and the second entry's tag at 28. Lengths are passed for the replacement strings because
// they contain zero bytes, which would end a plain literal early.
TEST(SfntFont, RefusesDirectoriesThatLie) {
  std::string good = TTestFont{{""}}.Build();
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  } cases[] = {
      {"too short", good.substr(0, 10), "Font file not recognized."},
      {"more tables than data", good.substr(0, 4) + std::string("\x40\x00", 2) + good.substr(6),
       "Font file not recognized."},
      // The first entry's offset moves past the end of the data.
      {"table outside", good.substr(0, 12 + 8) + std::string("\x7F\x00\x00\x00", 4) + good.substr(24),
       "Font file not recognized."},
      {"repeated tag", good.substr(0, 28) + good.substr(12, 4) + good.substr(32), "Duplicates not allowed"},
  };
  for (const Case& c : cases) {
    TSFNTFontStream stream;
    stream.LoadFromMemory(c.data.data(), static_cast<int32_t>(c.data.size()));
    // Building the font object is enough to trigger the directory checks; no table has to be
    // requested.
    EXPECT_EQ(ErrorOf([&] { TTrueTypeFont font(&stream, false); }), c.message) << c.name;
  }
}

TEST(SfntFont, ViewsStayInsideTheirTable) {
  TTestFont test{{""}};
  test.Replace["maxp"] = TBytes().U32(0x00005000).U16(1);  // version 0.5: 6 bytes
  TLoadedFont loaded(test.Build());
  TSFNTTableMaXP& maxp = loaded.TrueType().GetTableMaXP();
  EXPECT_EQ(maxp.GetNumGlyphs(), 1);
  EXPECT_EQ(ErrorOf([&] { maxp.GetMaxPoints(); }), "Font file not recognized.");
  // The field would start at byte 6 of a 6-byte table. Writing is refused like reading, so a
  // setter cannot spill into the bytes after the table.
  EXPECT_EQ(ErrorOf([&] { maxp.SetMaxPoints(3); }), "Font file not recognized.");
}

TEST(SfntFont, TableChecksumReadsThePaddedLength) {
  std::string data = fontbuilder::BuildSfnt({{"abcd", "\x01\x02\x03\x04\x05"}, {"efgh", "\x10\x20\x30\x40"}});
  TSFNTFontStream stream;
  stream.LoadFromMemory(data.data(), static_cast<int32_t>(data.size()));
  // The base font class accepts a directory of made-up tags, with none of the usual tables
  // present.
  TSFNTFont font(&stream, false);
  const TSFNTTableEntry& entry = font.RequireEntry(MakeTag("abcd"));
  // Five bytes are summed as two big-endian words, the second being 05 and three bytes of padding.
  EXPECT_EQ(font.CalculateTableChecksum(entry.Offset, entry.Length), 0x01020304u + 0x05000000u);
  // Starting inside the data, the last word takes the bytes that follow.
  EXPECT_EQ(font.CalculateTableChecksum(entry.Offset + 4, 1), 0x05000000u);
  // Length 6 is rounded up to two words. The first is the whole efgh table, and the expected sum
  // shows that the second, past the end of the data, adds nothing.
  EXPECT_EQ(font.CalculateTableChecksum(entry.Offset + 8, 6), 0x10203040u);
  platform::rtl::TStringList lines;
  font.DumpTable(MakeTag("abcd"), lines);
  // Unlike the checksum, the dump stops at the real length of 5 and shows no padding.
  EXPECT_EQ(lines.Text(), "0000 - 01 02 03 04 05  - .....\n");
}

TEST(SfntTables, HeadFields) {
  TSFNTFontStream stream;
  std::string head = fonttest::HeadTable();
  stream.LoadFromMemory(head.data(), static_cast<int32_t>(head.size()));
  TSFNTTableHead view(&stream, 0, 54);
  EXPECT_EQ(view.GetTableVersion(), 1.0);
  view.SetTableVersion(1.3125);
  // The version is 16.16 fixed point: 0.3125 * 65536 = 20480 = 0x5000, below an integer part of 1.
  EXPECT_EQ(stream.ReadUInt32(0), 0x00015000u);
  EXPECT_EQ(view.GetMagicNumber(), 0x5F0F3CF5u);
  EXPECT_EQ(view.GetIndexToLocFormat(), 0);
  platform::rtl::TStringList lines;
  view.ToStrings(lines);
  ASSERT_EQ(lines.Count(), 17);
  EXPECT_EQ(lines[0], "Version 1.3125");
  EXPECT_EQ(lines[3], "MagicNumber 5f0f3cf5");
  // Font dates count seconds from the start of 1904, so a zero field prints as this date.
  EXPECT_EQ(lines[6], "Created 1904-01-01 00:00:00");
  EXPECT_EQ(lines[13], "FLowestRecPPEM 8");
}

TEST(SfntTables, HorizontalMetrics) {
  // Three full records of width and bearing take 12 bytes; the 40 bytes after them are 20 bearings
  // without a width.
  std::string data = TBytes().U16(100).I16(1).U16(200).I16(2).U16(300).I16(3).Raw(std::string(40, '\x01'));
  TSFNTFontStream stream;
  stream.LoadFromMemory(data.data(), static_cast<int32_t>(data.size()));
  TSFNTTableHmtx hmtx(&stream, 0, static_cast<uint32_t>(data.size()));
  // The table does not store its own counts. Until SetHMetricCount is called, even glyph 0 is out
  // of range.
  EXPECT_EQ(ErrorOf([&] { hmtx.GetAdvanceWidth(0); }), "Index out of range.");
  hmtx.SetHMetricCount(3);
  EXPECT_EQ(hmtx.GetAdvanceWidth(1), 200);
  // Glyphs past the last full record share its width, so glyph 10 gets the 300 of glyph 2.
  EXPECT_EQ(hmtx.GetAdvanceWidth(10), 300);
  EXPECT_EQ(hmtx.GetLeftSideBearing(2), 3);
  // Without a glyph count the view cannot tell how many bare bearings there are, so it refuses any
  // index past the full records.
  EXPECT_EQ(ErrorOf([&] { hmtx.GetLeftSideBearing(10); }),
            "Metric count exceeds glyph count, not sure if this is allowed.");
  hmtx.SetGlyphCount(20);
  EXPECT_EQ(hmtx.GetLeftSideBearing(10), 0x0101);
  EXPECT_EQ(ErrorOf([&] { hmtx.GetLeftSideBearing(20); }), "Index out of range.");
  hmtx.SetLeftSideBearing(10, -5);
  // Bearing 10 is the eighth bare one, at 12 + (10 - 3) * 2 = byte 26.
  EXPECT_EQ(stream.ReadInt16(12 + 14), -5);
  hmtx.SetAdvanceWidth(10, 333);
  // Setting the width of glyph 10 wrote to the shared last record, so glyph 2 changes with it.
  EXPECT_EQ(hmtx.GetAdvanceWidth(2), 333);
}

// Windows and Unicode names are UTF-16BE, while Macintosh Roman maps single bytes: 0x8E is e acute
// and 0xA5 a bullet. Records with another encoding or language are skipped, giving an empty string
// when nothing is left. Table order decides between usable records: the German one is passed over
// and the Mac one is taken before the English Windows one.
TEST(SfntTables, NamesDecodeByPlatform) {
  struct Case {
    const char* name;
    std::vector<fonttest::TNameRecord> records;
    std::string family;
  } cases[] = {
      {"windows", {{3, 1, 0x409, 1, fonttest::Utf16BE("Win")}}, "Win"},
      {"unicode", {{0, 3, 0, 1, fonttest::Utf16BE("Uni")}}, "Uni"},
      {"mac roman", {{1, 0, 0, 1, "Caf\x8E \xA5"}}, "Caf\xC3\xA9 \xE2\x80\xA2"},
      {"mac other encoding", {{1, 1, 0, 1, "abc"}}, ""},
      {"windows other encoding", {{3, 10, 0x409, 1, "abc"}}, ""},
      {"other language only", {{3, 1, 0x407, 1, fonttest::Utf16BE("De")}}, ""},
      {"first match wins", {{3, 1, 0x407, 1, fonttest::Utf16BE("De")}, {1, 0, 0, 1, "Mac"},
                            {3, 1, 0x409, 1, fonttest::Utf16BE("Win")}}, "Mac"},
      {"record past the storage", {{3, 1, 0x409, 1, std::string("\0A", 2)}}, "A"},
  };
  for (const Case& c : cases) {
    std::string table = fonttest::NameTable(c.records);
    TSFNTFontStream stream;
    stream.LoadFromMemory(table.data(), static_cast<int32_t>(table.size()));
    TSFNTTableName name(&stream, 0, static_cast<uint32_t>(table.size()));
    EXPECT_EQ(name.GetName(1), c.family) << c.name;
  }

  std::string table = fonttest::NameTable({{3, 1, 0x409, 1, fonttest::Utf16BE("Win")}});
  TSFNTFontStream stream;
  stream.LoadFromMemory(table.data(), static_cast<int32_t>(table.size()));
  TSFNTTableName name(&stream, 0, static_cast<uint32_t>(table.size()));
  EXPECT_EQ(name.GetName(0, 0, 3, 1), "");
  // Offset 4 and length 10 ask for more than the six stored bytes. The last letter is found, and
  // the eight bytes past the end read as zero, giving four NUL characters.
  EXPECT_EQ(name.GetName(4, 10, 3, 1), std::string("n\0\0\0\0", 5));
  EXPECT_EQ(ErrorOf([&] { name.GetNameRecord(1); }), "Index out of range.");
  platform::rtl::TStringList lines;
  name.ToStrings(lines);
  // Language 1033 is 0x409 in decimal.
  EXPECT_EQ(lines.Text(), "Platform: 3 Encoding: 1 Language: 1033 Name: 1 Value: Win\n");
}

// A renamed copy keeps every table and name but the family, which FreeType
// then reports; data that is not one sfnt font is refused.
TEST(SfntFont, CopyWithFamilyNameReplacesOnlyTheFamily) {
  using fonttest::Utf16BE;
  TTestFont test{{"", "", ""}};
  test.Replace["name"] = fonttest::NameTable({{1, 0, 0, 1, "Old"},
                                              {3, 1, 0x409, 1, Utf16BE("Old")},
                                              {3, 1, 0x409, 4, Utf16BE("Old Full")},
                                              {3, 1, 0x409, 16, Utf16BE("Old Typo")}});
  // A source without a name table must still yield a copy with a family name, so the table has to
  // be created.
  TTestFont unnamed{{"", "", ""}};
  unnamed.Omit = {"name"};
  for (const std::string& data : {test.Build(), unnamed.Build()}) {
    // The source refers to data, which lives to the end of the loop body.
    TSFNTFontStreamRef source(data.data(), static_cast<int32_t>(data.size()));
    TSFNTFontStream copy;
    ASSERT_TRUE(SFNTCopyWithFamilyName(source, "cmr10 \xC3\xA9", copy));
    std::string bytes(reinterpret_cast<const char*>(copy.Memory()), static_cast<size_t>(copy.Size()));
    TLoadedFont loaded(bytes);
    EXPECT_EQ(loaded.Font->GetFamilyName(), "cmr10 \xC3\xA9");
    EXPECT_EQ(loaded.Font->GetGlyphID('B'), 2);
    EXPECT_EQ(loaded.Font->GetAdvanceWidth(2), 520);
    TSFNTTableName& name = loaded.TrueType().GetTableName();
    EXPECT_EQ(name.GetName(4), data == test.Build() ? "Old Full" : "");
    // Name 16 is the typographic family. FreeType prefers it to name 1, so a leftover would hide
    // the new family.
    EXPECT_EQ(name.GetName(16), "");
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    // FreeType reads from the given memory without copying it, so copy must outlive the face.
    ASSERT_EQ(FT_New_Memory_Face(library, copy.Memory(), copy.Size(), 0, &face), 0);
    // FreeType reduces the family name to ASCII, so only the part before the accented letter is
    // compared.
    EXPECT_EQ(std::string(face->family_name).substr(0, 6), "cmr10 ");
    EXPECT_EQ(face->num_glyphs, 3);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  const std::string good = test.Build();
  // In turn: a header cut short, the tag of a font collection, and a table that lies outside the
  // data.
  const std::string refused[] = {
      good.substr(0, 10),
      "ttcf" + good.substr(4),
      // The first entry's offset moves past the end of the data.
      good.substr(0, 12 + 8) + std::string("\x7F\x00\x00\x00", 4) + good.substr(24),
  };
  for (const std::string& data : refused) {
    TSFNTFontStreamRef source(data.data(), static_cast<int32_t>(data.size()));
    TSFNTFontStream copy;
    EXPECT_FALSE(SFNTCopyWithFamilyName(source, "x", copy));
  }
  TSFNTFontStreamRef source(good.data(), static_cast<int32_t>(good.size()));
  TSFNTFontStream copy;
  // An empty family name is refused even though the source font is good.
  EXPECT_FALSE(SFNTCopyWithFamilyName(source, "", copy));
}

// The font object against FreeType on a real font: glyph ids, advances, names.
TEST(SfntFont, AgreesWithFreeTypeOnDejaVu) {
  TSFNTFontStream stream;
  stream.LoadFromFile(fonttest::DejaVuSans());
  RefPtr<ISFNTFont> font = stream.CreateFont();
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, fonttest::DejaVuSans(), 0, &face), 0);
  EXPECT_EQ(font->GetFamilyName(), face->family_name);
  EXPECT_EQ(font->GetNumGlyphs(), face->num_glyphs);
  EXPECT_EQ(font->GetUnitsPerEm(), face->units_per_EM);
  // FreeType gives glyph 0 for a character the font does not map, so GetGlyphID must return 0
  // there too and not throw.
  for (uint32_t c : {0x20u, 0x41u, 0x7Au, 0xE9u, 0x3A9u, 0x20ACu, 0xFFFDu, 0xE000u}) {
    FT_UInt glyph = FT_Get_Char_Index(face, c);
    EXPECT_EQ(font->GetGlyphID(c), glyph) << c;
    // Without scaling, FreeType reports the advance in font units, which is what GetAdvanceWidth
    // returns.
    ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
    EXPECT_EQ(font->GetAdvanceWidth(static_cast<uint16_t>(glyph)), face->glyph->advance.x) << c;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace vekt
