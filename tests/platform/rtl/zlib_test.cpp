/*
 * Tests a pair of stream wrappers, one that compresses what is written to it into another stream
 * and one that decompresses what it reads from a source. Compressed data is complete only after
 * Finish or the destructor has run, so the output must not be used before that. Decompression
 * starts at the source's current position and goes forward, with a restart from the beginning as
 * its one way back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Stream.h"
#include "platform/rtl/ZLib.h"

using namespace vekt::platform::rtl;

namespace {

// The inner block matters: without it DataString would be read while the end of the data was still
// missing.
std::string Compress(const std::string& data, TZCompressionLevel level = TZCompressionLevel::zcDefault) {
  TStringStream out;
  {
    TZCompressionStream z(out, level);
    z.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  }  // the destructor finishes the data
  return out.DataString();
}

// Reads in chunks until Read returns 0, so the result does not depend on knowing the size. Errors
// in the data surface as exceptions from Read.
std::string Inflate(TStream& source, int64_t chunk = 1000) {
  TZDecompressionStream z(source);
  std::string out;
  std::string buf(static_cast<size_t>(chunk), '\0');
  for (int64_t n; (n = z.Read(buf.data(), chunk)) > 0;) out.append(buf.data(), static_cast<size_t>(n));
  return out;
}

// Data that does not compress well, larger than the internal buffers.
std::string Noise(size_t size) {
  std::string s(size, '\0');
  // A fixed start value gives the same bytes on every run. It must not be zero, because shifts and
  // xors would then yield zero forever.
  uint32_t x = 2463534242u;
  for (auto& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

TEST(ZLibStreams, RoundTripAtEveryLevel) {
  const std::string texts[] = {"", "<svg/>\r\n", std::string(300000, 'a'), Noise(200000)};
  for (auto level : {TZCompressionLevel::zcNone, TZCompressionLevel::zcFastest,
                     TZCompressionLevel::zcDefault, TZCompressionLevel::zcMax}) {
    for (const auto& text : texts) {
      TStringStream packed(Compress(text, level));
      EXPECT_EQ(Inflate(packed), text) << static_cast<int>(level) << " " << text.size();
    }
  }
  const std::string packed = Compress("abc");
  EXPECT_EQ(packed.substr(0, 2), "\x78\x9C") << "zlib header of the default level";
}

TEST(ZLibStreams, FinishReportsAndEndsWriting) {
  TStringStream out;
  TZCompressionStream z(out);
  z.WriteBuffer("hello", 5);
  // The position counts the bytes written before compression, not the compressed output.
  EXPECT_EQ(z.GetPosition(), 5);
  EXPECT_THROW(z.SetPosition(0), EZCompressionError);
  char c;
  EXPECT_THROW(z.Read(&c, 1), EZCompressionError);
  z.Finish();
  // A second Finish does nothing, so the destructor can also follow an explicit call.
  z.Finish();
  EXPECT_EQ(z.CompressedSize(), out.GetSize());
  EXPECT_THROW(z.Write("x", 1), EZCompressionError);
  // Writing left the output at its end, and decompression would find no data there.
  out.SetPosition(0);
  EXPECT_EQ(Inflate(out), "hello");
}

TEST(ZLibStreams, BadDataRaises) {
  const std::string good = Compress(Noise(5000));
  std::string corrupt = good;
  // Flips four bits in the middle while keeping the length, so the damage has to be found from the
  // data or its checksum.
  corrupt[good.size() / 2] ^= 0x55;
  // Cutting at half or after the 2-byte header gives data that starts well but never ends, which
  // must raise and not pass as a short result. Empty input raises too.
  const std::string cases[] = {"not zlib data", good.substr(0, good.size() / 2), good.substr(0, 2), corrupt, ""};
  for (const auto& bytes : cases) {
    TStringStream in(bytes);
    EXPECT_THROW(Inflate(in), EZDecompressionError) << bytes.size();
  }
}

TEST(ZLibStreams, SourceIsLeftAfterTheCompressedData) {
  // The source is read in blocks, so bytes taken beyond the end of the compressed data must be
  // given back for the next reader to find "TAIL".
  TStringStream in(Compress("first") + "TAIL");
  EXPECT_EQ(Inflate(in), "first");
  char tail[4];
  in.ReadBuffer(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "TAIL");
}

TEST(ZLibStreams, DecompressionSeeksForwardOrBackToStart) {
  const std::string text = Noise(100000);
  TStringStream in("xx" + Compress(text));
  // The stream begins after two foreign bytes, so its position 0 is source position 2, and the
  // later seek to 0 must return there.
  in.SetPosition(2);
  TZDecompressionStream z(in);
  char buf[4];
  // A forward seek decompresses and discards the bytes in between.
  EXPECT_EQ(z.Seek(70000, TSeekOrigin::soBeginning), 70000);
  z.ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), text.substr(70000, 4));
  // The position is now 70004, so 10 lies behind it. Going back is allowed to 0 only.
  EXPECT_THROW(z.Seek(10, TSeekOrigin::soBeginning), EZDecompressionError);
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soBeginning), 0);
  z.ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), text.substr(0, 4));
  // Starts at 4 and runs out of data at 100000, returning the position reached instead of
  // throwing.
  EXPECT_EQ(z.Seek(1000000, TSeekOrigin::soCurrent), 100000) << "stops at the end";
  // Seeking from the end is refused even with the stream already there.
  EXPECT_THROW(z.Seek(0, TSeekOrigin::soEnd), EZDecompressionError);
  EXPECT_THROW(z.Write("x", 1), EZDecompressionError);
}

}  // namespace
