/*
 * Builds small image byte strings in memory and checks how ParseImageInfo and
 * GetColorSpaceAndPremultipliedFromImage interpret them. PngBuilder appends chunks in call order,
 * so a test can also produce a wrong order or a missing end, or cut the result short. A recognised
 * signature sets the type, a PNG's chunks decide gamma and colour space, and a damaged chunk list
 * must raise ESvgParserException.
 */
#include "Common/Core/ImageSniff.h"

#include <gtest/gtest.h>

#include <string>

#include "Common/Core/StringParser.h"
#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

using platform::rtl::TStringStream;

// A PNG signature followed by the given chunks (CRCs are not checked, so
// they are written as zeros).
class PngBuilder {
 public:
  PngBuilder() : FBytes("\x89PNG\r\n\x1A\n", 8) {}
  PngBuilder& Chunk(const char* type, const std::string& data) {
    // The length field is big-endian and counts the data alone. With length, type and CRC a chunk
    // takes 12 bytes more than its data, so signature and header together are 8 + 25 = 33 bytes.
    const uint32_t n = static_cast<uint32_t>(data.size());
    FBytes += {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
               static_cast<char>(n)};
    FBytes.append(type, 4);
    FBytes += data;
    FBytes.append(4, '\0');
    return *this;
  }
  PngBuilder& Header() { return Chunk("IHDR", std::string(13, '\1')); }
  // The chunk stores gamma times 100000, so 45455 is read back as 0.45455.
  PngBuilder& Gamma(uint32_t value) {
    return Chunk("gAMA", {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 8), static_cast<char>(value)});
  }
  PngBuilder& End() { return Chunk("IEND", ""); }
  const std::string& Bytes() const { return FBytes; }

 private:
  std::string FBytes;
};

TSVGImageInfo Parse(const std::string& bytes) {
  TStringStream stream(bytes);
  TSVGImageInfo info;
  // A known start value lets a test see that gamma was left alone, as for a PNG without a gamma
  // chunk.
  info.Gamma = 0;
  ParseImageInfo(stream, info);
  return info;
}

TEST(ImageSniff, RecognisesSignatures) {
  struct Case {
    std::string bytes;
    TSVGMimeType type;
  } cases[] = {
      {std::string("\xFF\xD8", 2), mtUnknown},  // more than two bytes are needed
      {std::string("\xFF\xD8\xFF", 3), mtImgJpeg},
      {"GIF", mtUnknown},
      {"GIF89a", mtImgGif},
      {"BM\0\0\0\0", mtUnknown},
      {"<svg/>", mtUnknown},
      {PngBuilder().Header().End().Bytes(), mtImgPng},
      {std::string("\x89PNG\r\n\x1A", 7), mtUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes).MimeType, c.type) << c.bytes;
}

TEST(ImageSniff, PngGammaDecidesTheColourSpace) {
  struct Case {
    std::string bytes;
    double gamma;
    TSVGColorSpace space;
  } cases[] = {
      {PngBuilder().Header().End().Bytes(), 0, csSRGB},
      {PngBuilder().Header().Gamma(100000).End().Bytes(), 1.0, csLinear},
      {PngBuilder().Header().Gamma(45455).End().Bytes(), 0.45455, csSRGB},
      {PngBuilder().Header().Chunk("sRGB", "\0").End().Bytes(), 0.45, csSRGB},
      {PngBuilder().Header().Chunk("sRGB", "\0").Gamma(100000).End().Bytes(), 1.0, csLinear},  // the later wins
      {PngBuilder().Header().Chunk("gAMA", "12345").End().Bytes(), 0, csSRGB},  // wrong length: skipped
      {PngBuilder().Header().End().Gamma(100000).Bytes(), 0, csSRGB},  // nothing after IEND is read
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Parse(c.bytes).Gamma, c.gamma);
    TStringStream stream(c.bytes);
    // Starts in the middle of the signature: the function has to read from the beginning anyway
    // and then put the position back.
    stream.SetPosition(5);
    TSVGColorSpace space = csLinear;
    bool premultiplied = true;
    GetColorSpaceAndPremultipliedFromImage(stream, mtImgPng, space, premultiplied);
    EXPECT_EQ(space, c.space);
    EXPECT_FALSE(premultiplied);
    EXPECT_EQ(stream.GetPosition(), 5);
  }

  // Both start values are the opposite of what is expected, so the function has to write them for
  // JPEG too.
  TStringStream jpeg(std::string("\xFF\xD8\xFF", 3));
  TSVGColorSpace space = csLinear;
  bool premultiplied = true;
  GetColorSpaceAndPremultipliedFromImage(jpeg, mtImgJpeg, space, premultiplied);
  EXPECT_EQ(space, csSRGB);
  EXPECT_FALSE(premultiplied);
}

// Cutting at 33 + 10 bytes leaves a gamma chunk with 2 of its 4 data bytes, and cutting at 60
// leaves 19 of 100 text bytes. A chunk ahead of IHDR has its own message.
TEST(ImageSniff, BrokenPngChunkListsRaise) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {PngBuilder().Header().Bytes(), "Error reading Png chunks."},
      {PngBuilder().Header().Gamma(100000).Bytes().substr(0, 33 + 10), "Error reading Png chunks."},
      {PngBuilder().Header().Chunk("tEXt", std::string(100, 'x')).Bytes().substr(0, 60), "Error reading Png chunks."},
      {PngBuilder().Header().Chunk("tEXt", "").Bytes() + "\xFF\xFF\xFF\xF0", "Error reading Png chunks."},
      {PngBuilder().Chunk("gAMA", "abcd").Header().End().Bytes(), "Error reading Png header chunk."},
      {PngBuilder().Bytes(), "Error reading Png chunks."},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.bytes);
      // Non-fatal, so the remaining cases still run; the byte count helps to find the row.
      ADD_FAILURE() << "no exception for " << c.bytes.size() << " bytes";
    } catch (const ESvgParserException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace vekt
