/*
 * Wraps zlib's deflate and inflate as streams, each working through a 64 KiB buffer kept beside
 * its z_stream. The writer pushes the caller's bytes through Deflate into the destination and
 * closes the data once, in Finish. The reader fetches compressed blocks from its source, inflates
 * straight into the caller's memory and hands back what it read too far. Positions count
 * uncompressed bytes on both sides. The destination must outlive the writer, whose destructor may
 * still write to it.
 */
#include "platform/rtl/ZLib.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace vekt::platform::rtl {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// zlib counts in 32-bit units; larger requests are fed in slices.
constexpr int64_t kMaxSlice = 1 << 30;

std::string ZMessage(int code, const z_stream& z) {
  // zlib leaves msg null for many failures; the general text for the code then stands in.
  if (z.msg) return z.msg;
  return zError(code);
}

int ZLevel(TZCompressionLevel level) {
  switch (level) {
    case TZCompressionLevel::zcNone: return Z_NO_COMPRESSION;
    case TZCompressionLevel::zcFastest: return Z_BEST_SPEED;
    case TZCompressionLevel::zcMax: return Z_BEST_COMPRESSION;
    default: return Z_DEFAULT_COMPRESSION;
  }
}

}  // namespace

struct TZCompressionStream::TState {
  // The null allocator fields make zlib use its own. zlib also keeps a pointer back to this
  // struct, so it must not move after initialisation.
  z_stream Z{};
  unsigned char Buffer[kBufferSize];
  int64_t In = 0;
  int64_t Out = 0;
};

TZCompressionStream::TZCompressionStream(TStream& dest, TZCompressionLevel level)
    : FDest(dest), FState(std::make_unique<TState>()) {
  const int rc = deflateInit(&FState->Z, ZLevel(level));
  // The destructor does not run after this throw; the state is freed by its unique_ptr.
  if (rc != Z_OK) throw EZCompressionError(ZMessage(rc, FState->Z));
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (const std::exception&) {
    // A destructor cannot report; callers that must know call Finish.
  }
  deflateEnd(&FState->Z);
}

int64_t TZCompressionStream::Read(void*, int64_t) {
  throw EZCompressionError("Invalid stream operation");
}

void TZCompressionStream::Deflate(int flush) {
  z_stream& z = FState->Z;
  for (;;) {
    z.next_out = FState->Buffer;
    z.avail_out = kBufferSize;
    const int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) throw EZCompressionError(ZMessage(rc, z));
    const int64_t produced = static_cast<int64_t>(kBufferSize - z.avail_out);
    FDest.WriteBuffer(FState->Buffer, produced);
    FState->Out += produced;
    // Space left in the buffer means zlib has used all the input it was given. Finishing instead
    // goes on until zlib reports the end of the stream. Z_BUF_ERROR is no failure here: it appears
    // when the previous round exactly filled the buffer.
    if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_out != 0) return;
  }
}

int64_t TZCompressionStream::Write(const void* buffer, int64_t count) {
  if (FFinished) throw EZCompressionError("Invalid stream operation");
  if (count <= 0) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (int64_t done = 0; done < count;) {
    const int64_t slice = std::min(count - done, kMaxSlice);
    FState->Z.next_in = const_cast<Bytef*>(p + done);
    FState->Z.avail_in = static_cast<uInt>(slice);
    // Returns only when the slice is used up, so zlib needs nothing from the caller's buffer
    // afterwards.
    Deflate(Z_NO_FLUSH);
    done += slice;
  }
  // Counted once all slices are through, so a write that throws leaves the reported position as it
  // was.
  FState->In += count;
  return count;
}

int64_t TZCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  const bool query = offset == 0 && origin == TSeekOrigin::soCurrent;
  const bool stay = origin == TSeekOrigin::soBeginning && offset == FState->In;
  if (!query && !stay) throw EZCompressionError("Invalid stream operation");
  return FState->In;
}

void TZCompressionStream::Finish() {
  if (FFinished) return;
  // Set before the work, so that after a failed Finish the destructor does not try again and
  // further writes are refused.
  FFinished = true;
  FState->Z.next_in = nullptr;
  FState->Z.avail_in = 0;
  Deflate(Z_FINISH);
}

int64_t TZCompressionStream::CompressedSize() const { return FState->Out; }

struct TZDecompressionStream::TState {
  z_stream Z{};
  unsigned char Buffer[kBufferSize];
  int64_t Position = 0;
  bool Ended = false;
};

// The starting position is recorded before anything is read, as Restart returns to it.
TZDecompressionStream::TZDecompressionStream(TStream& source, int windowBits)
    : FSource(source), FSourceStart(source.GetPosition()), FState(std::make_unique<TState>()) {
  const int rc = inflateInit2(&FState->Z, windowBits);
  if (rc != Z_OK) throw EZDecompressionError(ZMessage(rc, FState->Z));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&FState->Z); }

int64_t TZDecompressionStream::Read(void* buffer, int64_t count) {
  z_stream& z = FState->Z;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t total = 0;
  while (total < count && !FState->Ended) {
    // Input left from an earlier call is used up before the source is read again.
    if (z.avail_in == 0) {
      const int64_t n = FSource.Read(FState->Buffer, kBufferSize);
      if (n <= 0) throw EZDecompressionError("Unexpected end of compressed data");
      z.next_in = FState->Buffer;
      z.avail_in = static_cast<uInt>(n);
    }
    const int64_t slice = std::min(count - total, kMaxSlice);
    z.next_out = out + total;
    z.avail_out = static_cast<uInt>(slice);
    const int rc = inflate(&z, Z_NO_FLUSH);
    total += slice - static_cast<int64_t>(z.avail_out);
    if (rc == Z_STREAM_END) {
      // From here on Read returns 0 without touching the source, until Restart clears the flag.
      FState->Ended = true;
      // Give back the bytes read past the compressed data.
      if (z.avail_in > 0) FSource.Seek(-static_cast<int64_t>(z.avail_in), TSeekOrigin::soCurrent);
      z.avail_in = 0;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      throw EZDecompressionError(ZMessage(rc, z));
    } else if (rc == Z_BUF_ERROR && z.avail_in > 0 && z.avail_out > 0) {
      throw EZDecompressionError(ZMessage(rc, z));  // no progress possible
    }
  }
  FState->Position += total;
  return total;
}

int64_t TZDecompressionStream::Write(const void*, int64_t) {
  throw EZDecompressionError("Invalid stream operation");
}

void TZDecompressionStream::Restart() {
  const int rc = inflateReset(&FState->Z);
  if (rc != Z_OK) throw EZDecompressionError(ZMessage(rc, FState->Z));
  // Drops buffered input, which belongs to the old place in the source.
  FState->Z.avail_in = 0;
  FState->Position = 0;
  FState->Ended = false;
  FSource.SetPosition(FSourceStart);
}

int64_t TZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Stays -1 for a seek from the end, which is then refused below, as the inflated size is not
  // known.
  int64_t target = -1;
  if (origin == TSeekOrigin::soBeginning) target = offset;
  if (origin == TSeekOrigin::soCurrent) target = FState->Position + offset;
  if (target == 0 && FState->Position != 0) Restart();
  if (target < FState->Position) throw EZDecompressionError("Invalid stream operation");
  unsigned char skip[4096];
  // Read advances Position, so skipping 10000 bytes takes steps of 4096, 4096 and 1808.
  while (FState->Position < target) {
    const int64_t n = Read(skip, std::min<int64_t>(target - FState->Position, sizeof skip));
    // The data ended before the target; the position returned is then the end, not the one asked
    // for.
    if (n == 0) break;
  }
  return FState->Position;
}

}  // namespace vekt::platform::rtl
