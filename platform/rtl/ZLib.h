#pragma once
// zlib-format (RFC 1950) compression and decompression streams. The
// compression stream writes what it is given, compressed, into a destination
// stream; the decompression stream reads compressed data from a source
// stream and hands out the inflated bytes.

#include <cstdint>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::rtl {

class EZLibError : public EStreamError {
  using EStreamError::EStreamError;
};
class EZCompressionError : public EZLibError {
  using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
  using EZLibError::EZLibError;
};

enum class TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

class TZCompressionStream : public TStream {
 public:
  // Writes the compressed form into dest from dest's current position.
  explicit TZCompressionStream(TStream& dest,
                               TZCompressionLevel level = TZCompressionLevel::zcDefault);
  // Finishes the data when Finish was not called; errors are lost there, so
  // callers that must know call Finish first.
  ~TZCompressionStream() override;
  TZCompressionStream(const TZCompressionStream&) = delete;
  TZCompressionStream& operator=(const TZCompressionStream&) = delete;

  // Raises EZCompressionError "Invalid stream operation": the stream is write-only.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Only reports the position (the uncompressed bytes written so far);
  // anything that would move it raises EZCompressionError.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

  // Writes the remaining compressed bytes and the checksum. Writing after
  // it raises EZCompressionError.
  void Finish();
  // Compressed bytes written to dest so far.
  int64_t CompressedSize() const;

 private:
  struct TState;
  void Deflate(int flush);
  TStream& FDest;
  std::unique_ptr<TState> FState;
  bool FFinished = false;
};

class TZDecompressionStream : public TStream {
 public:
  // Reads compressed data from source's current position. At the end of the
  // compressed data, source is left right after it. windowBits are zlib's:
  // 15 reads zlib data, kGzipWindowBits gzip data (RFC 1952).
  static constexpr int kGzipWindowBits = 15 + 16;
  explicit TZDecompressionStream(TStream& source, int windowBits = 15);
  ~TZDecompressionStream() override;
  TZDecompressionStream(const TZDecompressionStream&) = delete;
  TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;

  // Returns fewer bytes than asked only at the end of the compressed data.
  // Corrupt data, or source data that ends before the compressed data does,
  // raises EZDecompressionError.
  int64_t Read(void* buffer, int64_t count) override;
  // Raises EZDecompressionError "Invalid stream operation": the stream is read-only.
  int64_t Write(const void* buffer, int64_t count) override;
  // Forward moves inflate and discard; moving back to 0 restarts from the
  // source's starting position; other moves raise EZDecompressionError.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  struct TState;
  void Restart();
  TStream& FSource;
  int64_t FSourceStart;
  std::unique_ptr<TState> FState;
};

}  // namespace vekt::platform::rtl
