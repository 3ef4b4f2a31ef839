/*
 * Exercises the memory, string and file streams through their shared interface of Read, Write,
 * Seek and size. Read and Write may report a short count, while ReadBuffer and WriteBuffer turn a
 * short transfer into an exception. Each stream has one position that reads, writes and seeks all
 * move, so the order of calls within a test decides what the next call sees. The file tests work
 * on paths in the test temp folder and remove the files they create.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

using namespace vekt::platform::rtl;

namespace {

// The process id keeps test processes that run at the same time from sharing a file.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "vekt_rtl_" + std::to_string(getpid()) + "_" + name;
}

// Reads up to count bytes from the current position and trims the string to what Read returned, so
// a short read gives a short string and not trailing zeros.
std::string ReadAll(TStream& s, int64_t count) {
  std::string out(static_cast<size_t>(count), '\0');
  out.resize(static_cast<size_t>(s.Read(out.data(), count)));
  return out;
}

// Catches only E and types derived from it. Another exception type passes through and fails the
// test, and no exception gives a marker text that matches no expected message.
template <class E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<no exception>";
}

TEST(MemoryStream, ReadWriteSeekAndSize) {
  TMemoryStream s;
  EXPECT_EQ(s.Write("hello world", 11), 11);
  EXPECT_EQ(s.GetSize(), 11);
  EXPECT_EQ(s.GetPosition(), 11);
  // Offsets from the end are negative to go back: 11 - 5 = 6, the start of "world".
  EXPECT_EQ(s.Seek(-5, TSeekOrigin::soEnd), 6);
  EXPECT_EQ(ReadAll(s, 100), "world") << "a read stops at the end";
  EXPECT_EQ(s.Read(nullptr, 0), 0);
  s.SetPosition(0);
  EXPECT_EQ(ReadAll(s, 5), "hello");
  // The read left the position at 5, so one step forward lands on the "w" at 6, which the next
  // write replaces without changing the size.
  EXPECT_EQ(s.Seek(1, TSeekOrigin::soCurrent), 6);
  s.Write("W", 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.Memory()), 11), "hello World");

  // Appending the stream's own bytes survives the buffer moving as it grows.
  for (int i = 0; i < 12; ++i) {
    // Each pass appends the stream to itself and doubles it, so 12 passes give 11 * 2^12 = 11 *
    // 4096 bytes. The source pointer lies inside the buffer, so Write must cope when growing moves
    // that memory.
    s.Seek(0, TSeekOrigin::soEnd);
    s.WriteBuffer(s.Memory(), s.GetSize());
  }
  ASSERT_EQ(s.GetSize(), 11 * 4096);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.Memory()) + 11 * 4095, 11), "hello World");
}

TEST(MemoryStream, PositionsOutsideTheData) {
  TMemoryStream s;
  s.Write("ab", 2);
  EXPECT_EQ(s.Seek(10, TSeekOrigin::soBeginning), 10);
  EXPECT_EQ(ReadAll(s, 4), "") << "reads past the end return nothing";
  // Writing at 10 grows the size to 11: two letters, eight zero bytes at 2 to 9, then "z".
  s.Write("z", 1);
  EXPECT_EQ(s.GetSize(), 11);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.Memory()), 11), std::string("ab\0\0\0\0\0\0\0\0z", 11))
      << "the gap is zero-filled";

  // A memory stream accepts a negative position. Reads and writes there transfer nothing instead
  // of throwing.
  s.SetPosition(-3);
  EXPECT_EQ(ReadAll(s, 4), "");
  EXPECT_EQ(s.Write("x", 1), 0) << "no write before the start";
  EXPECT_EQ(s.GetSize(), 11);

  // Position 8 would lie outside the 4 bytes that remain, so SetSize clamps it to 4.
  s.SetPosition(8);
  s.SetSize(4);
  EXPECT_EQ(s.GetPosition(), 4) << "shrinking pulls the position back";
  EXPECT_THROW(s.SetSize(-1), EStreamError);

  // A position near the int64 limit neither overflows nor allocates.
  s.Seek(INT64_MAX, TSeekOrigin::soBeginning);
  // The addition saturates at INT64_MAX; plain signed addition would overflow, which is undefined
  // behaviour.
  EXPECT_EQ(s.Seek(10, TSeekOrigin::soCurrent), INT64_MAX);
  EXPECT_THROW(s.Write("x", 1), EStreamError);
  EXPECT_EQ(s.GetSize(), 4);
}

TEST(MemoryStream, ExactReadsAndWritesRaise) {
  TStringStream s("abc");
  char buf[8];
  // Only 3 bytes are there, so the read of 4 fails. The position is set back afterwards because
  // the failed call may have consumed some of them.
  EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buf, 4); }), "Stream read error");
  s.SetPosition(0);
  s.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
  s.ReadBuffer(buf, 0);  // nothing to read is no error

  TMemoryStream m;
  m.SetPosition(-1);
  // Write returns 0 of 1 at a negative position, and WriteBuffer reports that shortfall as an
  // error.
  EXPECT_EQ(MessageOf<EWriteError>([&] { m.WriteBuffer("x", 1); }), "Stream write error");
}

TEST(StringStream, DataAndCopy) {
  TStringStream src(std::string("a\0b", 3));
  EXPECT_EQ(src.DataString(), std::string("a\0b", 3));
  src.SetPosition(2);

  TStringStream whole;
  // The source stood at 2, yet 3 bytes are copied, so a count of 0 also rewinds the source.
  EXPECT_EQ(whole.CopyFrom(src, 0), 3) << "0 copies the whole source from its start";
  EXPECT_EQ(whole.DataString(), std::string("a\0b", 3));

  TStringStream part;
  src.SetPosition(1);
  // A count above 0 copies from the source's current position: starting at 1, the two bytes are
  // the zero byte and "b". That leaves the source at its end, so asking for one more byte throws.
  EXPECT_EQ(part.CopyFrom(src, 2), 2);
  EXPECT_EQ(part.DataString(), std::string("\0b", 2));
  EXPECT_THROW(part.CopyFrom(src, 1), EReadError) << "source exhausted";

  // Copies larger than the internal block move every byte.
  std::string big(200000, '\0');
  // The values step by 7 modulo 256, so a lost or repeated byte shifts the rest and breaks the
  // comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  TStringStream bigSrc(big), bigDst;
  bigDst.CopyFrom(bigSrc, 0);
  EXPECT_EQ(bigDst.DataString(), big);
}

TEST(FileStream, CreateWriteReopenAndSeek) {
  const std::string path = TempPath("file.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("0123456789", 10);
    EXPECT_EQ(f.GetSize(), 10);
    f.SetSize(6);
    EXPECT_EQ(f.GetSize(), 6);
    // The position was 10 after the write, and cutting the file to 6 bytes pulls it back, as in a
    // memory stream.
    EXPECT_EQ(f.GetPosition(), 6);
  }
  {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(f.FileName(), path);
    EXPECT_EQ(f.Seek(2, TSeekOrigin::soBeginning), 2);
    EXPECT_EQ(ReadAll(f, 100), "2345");
    EXPECT_EQ(ReadAll(f, 1), "");
    EXPECT_THROW(f.Write("x", 1), EWriteError) << "opened for reading only";
    // Unlike a memory stream, a file stream refuses a position before the start.
    EXPECT_THROW(f.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    // Opening for read and write keeps the content, with the position not yet at the end. Without
    // this seek the two bytes would overwrite "01" instead of following "5".
    f.Seek(0, TSeekOrigin::soEnd);
    f.WriteBuffer("AB", 2);
  }
  EXPECT_EQ(ReadFileBytes(path), "012345AB");
  std::remove(path.c_str());
}

TEST(FileStream, OpenErrorsNameTheFileAndReason) {
  const std::string missing = TempPath("missing.svg");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); }),
            "Cannot open file \"" + missing + "\". No such file or directory");
  const std::string badDir = TempPath("no_dir") + "/x.svg";
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(badDir, fmCreate); }),
            "Cannot create file \"" + badDir + "\". No such file or directory");
  // On POSIX, open succeeds on a directory for reading, so the stream has to detect this case
  // itself to report it at construction.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(testing::TempDir(), fmOpenRead); }),
            "Cannot open file \"" + testing::TempDir() + "\". Is a directory");
  EXPECT_THROW(ReadFileBytes(missing), EFOpenError);
}

TEST(FileStream, MemoryStreamFileRoundTripAndSizelessFiles) {
  const std::string path = TempPath("mem.bin");
  TStringStream out(std::string("x\0y\xFF", 4));
  out.SaveToFile(path);

  TMemoryStream in;
  // The old content is longer than the 4 bytes loaded, so the size check below shows that loading
  // replaces the data and leaves no old tail.
  in.Write("old content", 11);
  in.LoadFromFile(path);
  EXPECT_EQ(in.GetSize(), 4);
  EXPECT_EQ(in.GetPosition(), 0);
  EXPECT_EQ(std::memcmp(in.Memory(), "x\0y\xFF", 4), 0);
  in.Clear();
  EXPECT_EQ(in.GetSize(), 0);
  std::remove(path.c_str());

  // /proc files report a size of 0 but have content.
  EXPECT_NE(ReadFileBytes("/proc/self/status").find("Name:"), std::string::npos);
}

}  // namespace
