/*
 * Tests the conversion of WOFF2 files to plain sfnt fonts and the loader that binds the Brotli
 * decoder at run time. One test compresses a real font with the reference encoder, converts it
 * back and compares the result with FreeType. The others assemble small files from a header, a
 * directory and a compressed block, then break one thing at a time and check the error message.
 * The loader tests cover missing libraries, decoding, and release followed by a new load.
 */
#include "Common/FontFiles/SFNTConvertWOFF2.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <woff2/encode.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Common/FontFiles/Brotli.h"
#include "Common/FontFiles/TrueTypeFont.h"
#include "FontBuilder.h"
#include "TestSupport.h"
#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

using fontbuilder::TBytes;
using fonttest::ErrorOf;

std::string Convert(const std::string& woff2) { return fonttest::ConvertWith(WOFF2ReadHeader, woff2); }

std::string BrotliEncode(const std::string& data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
  std::string out(size, '\0');
  // size goes in as the capacity of the buffer and comes back as the number of bytes written,
  // which is why out is trimmed afterwards.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                        reinterpret_cast<const uint8_t*>(data.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Seven bits per byte, highest group first, with the top bit set on all but the last byte. 0x2000
// becomes C0 00. The loop runs at least once, so zero still yields one byte.
std::string Base128(uint32_t value) {
  std::string bytes;
  do {
    bytes.insert(bytes.begin(), static_cast<char>((value & 0x7F) | (bytes.empty() ? 0 : 0x80)));
    value >>= 7;
  } while (value);
  return bytes;
}

// Transformed only decides whether TransformLength is written. It is not derived from Transform,
// so the caller must keep the two consistent: for glyf and loca, version 0 is the transformed form
// and 3 the plain one, while for other tables 0 is plain.
struct TWoff2Table {
  int KnownIndex;  // index of a known tag (10 glyf, 11 loca, 5 name ...)
  int Transform;   // the flag byte's transform version
  uint32_t OrigLength;
  uint32_t TransformLength = 0;  // written when the table is transformed
  bool Transformed = false;
};

// A WOFF2 file with the given directory and compressed block.
std::string Woff2(const std::vector<TWoff2Table>& tables, const std::string& compressed) {
  TBytes directory;
  for (const TWoff2Table& t : tables) {
    // The low six bits hold the tag index and the top two the version: loca, 11, with version 3
    // gives 0xCB.
    directory.U8(static_cast<unsigned>(t.KnownIndex | (t.Transform << 6))).Raw(Base128(t.OrigLength));
    if (t.Transformed) directory.Raw(Base128(t.TransformLength));
  }
  // The header is 48 bytes, and the length field covers the whole file including the header
  // itself.
  auto length = static_cast<uint32_t>(48 + directory.Size() + compressed.size());
  TBytes header;
  // The length lands at byte 8 and the compressed size at byte 20, the positions that
  // RefusesBrokenFiles overwrites.
  header.Tag("wOF2").U32(0x00010000).U32(length).U16(static_cast<unsigned>(tables.size())).U16(0)
      .U32(1000).U32(static_cast<uint32_t>(compressed.size())).U16(1).U16(0).Zeros(20);
  return header.Str() + directory.Str() + compressed;
}

TEST(Woff2, ConvertsARealFontThatFreeTypeLoads) {
  std::string ttf = platform::rtl::ReadFileBytes(fonttest::DejaVuSans());
  std::string woff2(woff2::MaxWOFF2CompressedSize(reinterpret_cast<const uint8_t*>(ttf.data()), ttf.size()), '\0');
  // Passed as the capacity and returned as the encoded length, like the size in BrotliEncode.
  size_t size = woff2.size();
  woff2::WOFF2Params params;
  params.brotli_quality = 5;
  ASSERT_TRUE(woff2::ConvertTTFToWOFF2(reinterpret_cast<const uint8_t*>(ttf.data()), ttf.size(),
                                       reinterpret_cast<uint8_t*>(woff2.data()), &size, params));
  woff2.resize(size);
  std::string sfnt = Convert(woff2);

  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(sfnt.data()),
                               static_cast<FT_Long>(sfnt.size()), 0, &face), 0);
  EXPECT_STREQ(face->family_name, "DejaVu Sans");
  EXPECT_EQ(face->num_glyphs, 6253);
  FT_UInt glyph = FT_Get_Char_Index(face, 0x42);
  EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
  // An outline with points shows that the glyph data was rebuilt, not just the directory and the
  // metrics.
  EXPECT_GT(face->glyph->outline.n_points, 0);

  TSFNTFontStream stream;
  stream.LoadFromMemory(sfnt.data(), static_cast<int32_t>(sfnt.size()));
  auto font = stream.CreateFont();
  EXPECT_EQ(font->GetGlyphID(0x42), glyph);
  EXPECT_EQ(font->GetAdvanceWidth(static_cast<uint16_t>(glyph)), face->glyph->advance.x);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(Woff2, RefusesBrokenFiles) {
  // The smallest name table: format 0, no records, and a storage offset of 6, right behind the
  // header.
  std::string name = TBytes().U16(0).U16(0).U16(6);
  std::string block = BrotliEncode(name);
  std::string good = Woff2({{5, 0, 6}}, block);
  // The unmodified file must convert, or the cases below could fail for a reason they share.
  ASSERT_NO_THROW(Convert(good));

  struct Case {
    const char* name;
    std::string data;
    const char* message;
  };
  // The truncated case keeps 49 bytes, the header and the flag byte alone, so the entry's length
  // is missing. The size 0x10000001 is one byte over 256 MB.
  std::vector<Case> cases = {
      {"signature", "wOFF" + good.substr(4), "Invalid WOFF2 file."},
      {"length", good + "x", "Invalid WOFF2 file."},
      {"no tables", Woff2({}, block), "Invalid WOFF2 file."},
      {"nothing to decompress", Woff2({{5, 0, 0}}, block), "Invalid WOFF2 file."},
      {"compressed block outside the file", good.substr(0, 20) + TBytes().U32(4000).Str() + good.substr(24),
       "Invalid WOFF2 file."},
      {"truncated directory", Woff2({{5, 0, 6}}, "").substr(0, 49), "Invalid WOFF2 file."},
      {"declared size above 256 MB", Woff2({{5, 0, 0x10000001}}, block), "Invalid WOFF2 file."},
      {"glyf without loca", Woff2({{10, 3, 6}}, block), "Cannot have just one of glyf/loca"},
      {"one of glyf and loca transformed", Woff2({{10, 0, 6, 6, true}, {11, 3, 6}}, block),
       "Cannot transform just one of glyf/loca"},
      {"broken compressed data", Woff2({{5, 0, 6}}, std::string(block.size(), '\xFF')),
       "Brotli decompression error."},
  };
  for (Case& c : cases) {
    // Keep the length field honest unless the case is about it.
    if (c.data.size() >= 12 && std::string(c.name) != "length") {
      // Without this, cases that change the file size would be refused for their length and would
      // not reach the check they are about. The 12-byte guard makes sure that the field at bytes 8
      // to 11 exists.
      c.data.replace(8, 4, TBytes().U32(static_cast<uint32_t>(c.data.size())).Str());
    }
    EXPECT_EQ(ErrorOf([&] { Convert(c.data); }), c.message) << c.name;
  }
}

TEST(Woff2, RefusesImplausibleCompressionRatios) {
  std::string block = BrotliEncode(std::string(6, '\0'));
  // The ratio depends on the file size, which depends on how many bytes the declared length takes.
  // Values from 128 to 16383 take two, so measuring with 0x2000 gives the final size as long as
  // size * 150 stays in that range; the assertion below checks it.
  size_t size = Woff2({{5, 0, 0x2000}}, block).size();  // same base-128 width as below
  auto declared = static_cast<uint32_t>(size * 150);
  std::string file = Woff2({{5, 0, declared}}, block);
  ASSERT_EQ(file.size(), size);
  // The block really holds six bytes, so the error rests on the declared size alone.
  EXPECT_EQ(ErrorOf([&] { Convert(file); }), "Implausible compression ratio 150.0");
}

TEST(BrotliLoader, LoadsBindsAndReleasesTheDecoder) {
  TBrotliLoader missing("libvekt-no-such-brotlicommon.so", "libbrotlidec.so.1");
  EXPECT_EQ(ErrorOf([&] { missing.Init(); }), "Unable to load Brotli lib.");
  // The second attempt must fail in the same way, so a failed load is not taken for a finished
  // one.
  EXPECT_EQ(ErrorOf([&] { missing.Init(); }), "Unable to load Brotli lib.");

  TBrotliLoader noDecoder("libbrotlicommon.so.1", "libvekt-no-such-brotlidec.so");
  // A missing decoder library does not make Init throw; the error is put off until Decompress is
  // called, and each call reports it.
  noDecoder.Init();
  size_t size = 0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ErrorOf([&] { noDecoder.Decompress(0, nullptr, size, nullptr); }),
              "Brotli decoding lib not loaded.");
  }

  std::string encoded = BrotliEncode("hello, fonts");
  TBrotliLoader loader("libbrotlicommon.so.1", "libbrotlidec.so.1");
  loader.Init();
  std::string decoded(64, '\0');
  // size is the room in the buffer before the call and the decoded length after it, so it must be
  // set again before each use.
  size = decoded.size();
  // 1 is the decoder's success result; any other value is a failure that comes back as a return
  // value and not as an exception.
  EXPECT_EQ(loader.Decompress(encoded.size(), reinterpret_cast<const uint8_t*>(encoded.data()), size,
                              reinterpret_cast<uint8_t*>(decoded.data())), 1);
  EXPECT_EQ(decoded.substr(0, size), "hello, fonts");
  // Too small an output buffer is a decoder failure, not an overrun.
  size = 4;
  EXPECT_NE(loader.Decompress(encoded.size(), reinterpret_cast<const uint8_t*>(encoded.data()), size,
                              reinterpret_cast<uint8_t*>(decoded.data())), 1);
  // Done puts the loader back to the unloaded state, where decompressing throws, and a later Init
  // can load the libraries again.
  loader.Done();
  EXPECT_EQ(ErrorOf([&] { loader.Decompress(0, nullptr, size, nullptr); }), "Brotli decoding lib not loaded.");
  loader.Init();
  EXPECT_TRUE(loader.DecoderLoaded());
}

}  // namespace
}  // namespace vekt
