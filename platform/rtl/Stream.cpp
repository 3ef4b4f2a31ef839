/*
 * Moves bytes to and from files and memory through a common set of Read, Write and Seek calls. The
 * base class builds size queries, exact-length transfers and stream copies from those three, so
 * they work for each kind of stream. Read and Write may handle fewer bytes than asked; ReadBuffer
 * and WriteBuffer repeat them and raise when no progress is made. File streams rely on the
 * descriptor's own offset, while the memory-backed ones keep a position that may lie outside their
 * data.
 */
#include "platform/rtl/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/rtl/Exception.h"

namespace vekt::platform::rtl {

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// The position offset bytes from the start, the current position or the
// size, as origin says, saturated instead of overflowing: such a position
// reads nothing anyway.
int64_t SeekedPosition(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position : size;
  // Comparing against the limit minus the offset keeps the test itself from overflowing: with base
  // 10 and the largest offset the right side is 0, so the result saturates.
  if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) return std::numeric_limits<int64_t>::max();
  if (offset < 0 && base < std::numeric_limits<int64_t>::min() - offset) return std::numeric_limits<int64_t>::min();
  return base + offset;
}

[[noreturn]] void RaiseOutOfMemory() {
  throw EStreamError("Out of memory while expanding memory stream");
}

}  // namespace

// ---- TStream ----

int64_t TStream::GetSize() {
  // Measures by seeking to the end and back, so it needs a seekable stream. On a pipe the first
  // Seek already raises, before anything has moved.
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream does not support resizing"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0) throw EReadError("Stream read error");
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Read(p, count);
    // No progress counts as failure, since otherwise the loop would never end. Bytes read before
    // that stay consumed.
    if (n <= 0) throw EReadError("Stream read error");
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0) throw EWriteError("Stream write error");
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Write(p, count);
    if (n <= 0) throw EWriteError("Stream write error");
    p += n;
    count -= n;
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of zero or less means the whole source, rewound first; a positive count copies from
  // the source's current position.
  if (count <= 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  constexpr int64_t kBlock = 64 * 1024;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kBlock)));
  int64_t left = count;
  // 150000 bytes go as blocks of 65536, 65536 and 18928. ReadBuffer raises if the source ends
  // before count bytes.
  while (left > 0) {
    const int64_t n = std::min(left, kBlock);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
  const bool create = (mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    // The two lowest bits alone select the access here; the remaining bits of mode do not affect
    // how the file is opened.
    switch (mode & 0x3) {
      case fmOpenRead: flags |= O_RDONLY; break;
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemReason(EINVAL));
    }
  }
  // A directory opens fine for reading on Linux but is no file: refuse it
  // here instead of failing later with a vague read error.
  int error = 0;
  struct stat st;
  if (::stat(fileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else {
    // A signal can interrupt an open that waits, so that case is retried rather than reported.
    do {
      FHandle = ::open(fileName.c_str(), flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) error = errno;
  }
  // The throws below leave the constructor, so the destructor does not run; no descriptor is open
  // at that point.
  if (error == 0) return;
  if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemReason(error));
  throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemReason(error));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t total = 0;
  while (total < count) {
    // Each system call asks for at most 1 GiB, so 2.5 GiB takes at least three rounds. The loop
    // also gathers short reads, as pipes give them.
    const size_t chunk = static_cast<size_t>(std::min<int64_t>(count - total, 1 << 30));
    const ssize_t n = ::read(FHandle, p + total, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes already read are returned as a short count instead of being lost to an exception; an
      // error that persists is raised by the next call.
      if (total > 0) break;
      throw EReadError("Stream read error. " + SystemReason(errno));
    }
    if (n == 0) break;
    total += n;
  }
  return total;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  int64_t total = 0;
  while (total < count) {
    const size_t chunk = static_cast<size_t>(std::min<int64_t>(count - total, 1 << 30));
    const ssize_t n = ::write(FHandle, p + total, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // As in Read, a partial transfer is reported by its count, and WriteBuffer then tries the
      // rest.
      if (total > 0) break;
      throw EWriteError("Stream write error. " + SystemReason(errno));
    }
    if (n == 0) break;
    total += n;
  }
  return total;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t pos = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  if (pos < 0) throw EStreamError("Stream seek error. " + SystemReason(errno));
  return pos;
}

void TFileStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Invalid stream size");
  const int64_t pos = GetPosition();
  if (::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0) {
    throw EWriteError("Stream write error. " + SystemReason(errno));
  }
  // ftruncate leaves the offset alone. Without this step a write after shrinking would start past
  // the new end and leave a gap.
  if (pos > newSize) SetPosition(newSize);
}

// ---- TMemoryStream ----
// Like the class library's memory stream, the position may be set past the
// end: reads there return nothing and a write fills the gap with zeros.

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = GetSize();
  // Seek can leave the position negative or past the end, and both read nothing. With 10 bytes,
  // position 8 and count 5, the next line gives 2.
  if (count <= 0 || FPosition < 0 || FPosition >= size) return 0;
  const int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || FPosition < 0) return 0;
  if (count > std::numeric_limits<int64_t>::max() - FPosition) RaiseOutOfMemory();
  const int64_t end = FPosition + count;
  // The source may lie inside our own data, which growing can move.
  const auto* src = static_cast<const uint8_t*>(buffer);
  const bool inside = !FData.empty() && src >= FData.data() && src < FData.data() + FData.size();
  const size_t srcOffset = inside ? static_cast<size_t>(src - FData.data()) : 0;
  // Growing fills new bytes with zeros: 4 bytes, position 6 and a count of 2 give size 8 with
  // bytes 4 and 5 zero. SetSize leaves FPosition alone here, because end lies beyond it.
  if (end > GetSize()) SetSize(end);
  if (inside) src = FData.data() + srcOffset;
  // memmove, because a source inside our own data may overlap the destination.
  std::memmove(FData.data() + FPosition, src, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekedPosition(FPosition, GetSize(), offset, origin);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Invalid stream size");
  // Checked before resize so that the cast to size_t cannot cut the value short.
  if (static_cast<uint64_t>(newSize) > FData.max_size()) RaiseOutOfMemory();
  try {
    FData.resize(static_cast<size_t>(newSize));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
  // Shrinking pulls the position back to the new end; growing leaves it where it was.
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  const int64_t count = stream.GetSize();
  // The old contents are replaced from here on, so they are not restored if reading then fails.
  SetSize(count);
  if (count > 0) stream.ReadBuffer(FData.data(), count);
  FPosition = 0;
}

void TMemoryStream::TakeFrom(TMemoryStream& source) {
  // Taking from itself must do nothing, since the Clear below would discard the data.
  if (&source == this) return;
  FData = std::move(source.FData);
  // A moved-from vector has an unspecified value; Clear makes the source empty and rewinds it.
  source.Clear();
  FPosition = 0;
}

std::vector<uint8_t> TMemoryStream::ReleaseData() {
  std::vector<uint8_t> data = std::move(FData);
  Clear();
  return data;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& stream) const {
  // Writes the whole contents whatever FPosition is, and leaves FPosition unchanged.
  if (!FData.empty()) stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---- TBytesStream ----

int64_t TBytesStream::Read(void* buffer, int64_t count) {
  const int64_t size = GetSize();
  if (count <= 0 || FPosition < 0 || FPosition >= size) return 0;
  const int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FBytes->data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// The bytes are read-only here. Answering 0 makes WriteBuffer raise EWriteError, while a direct
// caller has to check the count.
int64_t TBytesStream::Write(const void*, int64_t) { return 0; }

int64_t TBytesStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekedPosition(FPosition, GetSize(), offset, origin);
  return FPosition;
}

void TBytesStream::SetBytes(TBytes aBytes) {
  FBytes = std::move(aBytes);
  FPosition = 0;
}

// ---- TStringStream ----

TStringStream::TStringStream(std::string_view bytes) { FData.assign(bytes.begin(), bytes.end()); }

std::string TStringStream::DataString() const {
  return std::string(reinterpret_cast<const char*>(FData.data()), FData.size());
}

std::string ReadFileBytes(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  int64_t size = 0;
  try {
    size = file.GetSize();
  } catch (const EStreamError&) {
    size = 0;  // a pipe has no size: it is read to its end below
  }
  std::string bytes;
  if (size > 0) {
    if (static_cast<uint64_t>(size) > bytes.max_size()) RaiseOutOfMemory();
    bytes.resize(static_cast<size_t>(size));
    // The first resize makes room for the reported size, and this one cuts the string to what was
    // really read, in case the file shrank meanwhile.
    bytes.resize(static_cast<size_t>(file.Read(bytes.data(), size)));
  }
  // Files may report less than they hold (/proc) or grow while read.
  char chunk[16384];
  // Runs until a read gives 0. For a regular file of unchanged size the first round ends it; for a
  // pipe this loop reads everything.
  for (int64_t n; (n = file.Read(chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  return bytes;
}

}  // namespace vekt::platform::rtl
