/*
 * Builds a complete small TrueType font around glyph data supplied by a test. Helpers write single
 * tables, and the font description derives loca, hmtx, maxp and the rest from the glyph list so
 * that their counts agree. Tables can then be replaced, added or left out before the sfnt builder
 * joins them, which also allows deliberately broken fonts. The loader at the end turns the bytes
 * into a stream and a font object.
 */
#pragma once
// A small TrueType font for the table tests, built from its glyphs' data.

#include <map>
#include <string>
#include <vector>

#include "Common/FontFiles/TrueTypeFont.h"
#include "FontBuilder.h"

namespace vekt::fonttest {

using fontbuilder::TBytes;

// Bytes must already be in the encoding that the platform and encoding fields announce, since
// NameTable stores them unchanged.
struct TNameRecord {
  uint16_t Platform, Encoding, Language, NameID;
  std::string Bytes;
};

inline std::string NameTable(const std::vector<TNameRecord>& records) {
  TBytes table;
  auto count = static_cast<unsigned>(records.size());
  // String storage starts after the 6-byte header and 12 bytes per record, at 30 for two records.
  table.U16(0).U16(count).U16(6 + 12 * count);
  std::string storage;
  for (const TNameRecord& r : records) {
    table.U16(r.Platform).U16(r.Encoding).U16(r.Language).U16(r.NameID);
    // String offsets count from the start of the storage, so they are read before appending: an
    // 18-byte first string puts the second at 18.
    table.U16(static_cast<unsigned>(r.Bytes.size())).U16(static_cast<unsigned>(storage.size()));
    storage += r.Bytes;
  }
  return table.Raw(storage);
}

inline std::string Utf16BE(const std::string& ascii) {
  std::string out;
  // Puts a zero high byte before each character, which is right for ASCII only.
  for (char c : ascii) out += std::string(1, '\0') + c;
  return out;
}

inline std::string HeadTable(int indexToLocFormat = 0) {
  return TBytes().U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(0).U16(1000)
      .Zeros(16).I16(-10).I16(-20).I16(900).I16(800).U16(0).U16(8).I16(2)
      .I16(indexToLocFormat).I16(0);
}

// cmap with one format 4 subtable mapping 'A'.. to glyphs 1.. (count glyphs).
inline std::string CMapTable(unsigned count) {
  TBytes sub;
  sub.U16(4).U16(32).U16(0).U16(4).U16(4).U16(1).U16(0);
  // With a count of 3 the first segment runs from 0x41 to 0x43. A count of 0 makes it end at 0x40,
  // before its start, so it holds no code.
  sub.U16(0x40 + count).U16(0xFFFF).U16(0).U16(0x41).U16(0xFFFF);
  // The delta of -64 takes 0x41 to glyph 1. In the closing segment 0xFFFF + 1 wraps to glyph 0.
  sub.I16(1 - 0x41).I16(1).U16(0).U16(0);
  return TBytes().U16(0).U16(1).U16(3).U16(1).U32(12).Raw(sub);
}

struct TTestFont {
  explicit TTestFont(std::vector<std::string> aGlyphs) : Glyphs(std::move(aGlyphs)) {}

  std::vector<std::string> Glyphs;  // glyph 0 first; "" is an empty glyph
  std::map<std::string, std::string> Replace;  // tables to replace or add
  std::vector<std::string> Omit;
  // 1 selects 32-bit loca offsets, otherwise they are 16-bit halves. The head table gets the same
  // value, so the two agree unless one is replaced.
  int IndexToLocFormat = 0;

  std::string Build() const {
    auto count = static_cast<unsigned>(Glyphs.size());
    TBytes loca, glyf;
    for (const std::string& glyph : Glyphs) {
      // Short loca entries hold half the offset, so each glyph must start at an even one.
      std::string padded = glyph + std::string(glyph.size() % 2, '\0');
      if (IndexToLocFormat == 1) loca.U32(static_cast<uint32_t>(glyf.Size())); else loca.U16(static_cast<unsigned>(glyf.Size() / 2));
      glyf.Raw(padded);
    }
    // One entry more than there are glyphs marks the end of the last. Glyphs of 10, 0 and 7 bytes
    // give short entries 0, 5, 5, 9, where the repeated 5 is the empty glyph.
    if (IndexToLocFormat == 1) loca.U32(static_cast<uint32_t>(glyf.Size())); else loca.U16(static_cast<unsigned>(glyf.Size() / 2));
    TBytes hmtx;
    for (unsigned i = 0; i < count; ++i) hmtx.U16(500 + 10 * i).I16(static_cast<int>(i));
    // The map sorts by tag, which gives the ascending order an sfnt directory needs. The cmap gets
    // one glyph less than the font, as glyph 0 stays unmapped.
    std::map<std::string, std::string> tables = {
        {"OS/2", TBytes().U16(4).I16(500).U16(700).U16(5).Zeros(24).U8(2).U8(11).Zeros(7).U8(9)
                     .Zeros(16).Tag("VEKT").U16(0x20).Zeros(36)},
        {"cmap", CMapTable(count > 0 ? count - 1 : 0)},
        {"glyf", glyf},
        {"head", HeadTable(IndexToLocFormat)},
        {"hhea", TBytes().U32(0x00010000).I16(800).I16(-200).I16(90).U16(600).Zeros(22).U16(count)},
        {"hmtx", hmtx},
        {"loca", loca},
        {"maxp", TBytes().U32(0x00010000).U16(count).Zeros(26)},
        {"name", NameTable({{3, 1, 0x409, 1, Utf16BE("Test Sans")}, {3, 1, 0x409, 6, Utf16BE("TestSans-Regular")}})},
    };
    // Replacements come before the omission check, so a tag in both lists is left out.
    for (const auto& [tag, data] : Replace) tables[tag] = data;
    std::vector<fontbuilder::TTable> list;
    for (const auto& [tag, data] : tables) {
      bool omitted = false;
      for (const std::string& o : Omit) omitted |= o == tag;
      if (!omitted) list.push_back({tag, data});
    }
    return fontbuilder::BuildSfnt(list);
  }
};

// A font object over its own copy of font data.
struct TLoadedFont {
  // Declared before Font and so destroyed after it, which keeps the stream in place while the font
  // is released.
  TSFNTFontStream Stream;
  platform::rtl::RefPtr<ISFNTFont> Font;
  explicit TLoadedFont(const std::string& data) {
    Stream.LoadFromMemory(data.data(), static_cast<int32_t>(data.size()));
    Font = Stream.CreateFont();
  }
  explicit TLoadedFont(const TTestFont& test) : TLoadedFont(test.Build()) {}
  // Throws std::bad_cast if the loaded font is of another type.
  TTrueTypeFont& TrueType() { return dynamic_cast<TTrueTypeFont&>(*Font); }
};

}  // namespace vekt::fonttest
