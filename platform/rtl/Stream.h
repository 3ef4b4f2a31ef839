#pragma once
// Byte streams: the abstract TStream and its file, memory and string kinds.
// Streams are plain owned objects (not reference counted), as in the runtime
// class library the engine was designed against.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vekt::platform::rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes; returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  virtual int64_t GetSize();
  // Streams that can change their size override this; the base raises
  // EStreamError.
  virtual void SetSize(int64_t newSize);
  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

  // Exact reads and writes: raise EReadError "Stream read error" /
  // EWriteError "Stream write error" when fewer bytes move.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source (the whole source from 0 when count is 0).
  int64_t CopyFrom(TStream& source, int64_t count);
};

// File open modes; combine one access mode with an optional share mode.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
inline constexpr uint16_t fmCreate = 0xFF00;

class TFileStream : public TStream {
 public:
  // Raises EFOpenError "Cannot open file \"%s\". %s" (or EFCreateError
  // "Cannot create file \"%s\". %s" for fmCreate) with the system's reason.
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  int FHandle = -1;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t newSize) override;

  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }
  void Clear();
  void LoadFromStream(TStream& stream);
  // Takes the bytes of source without copying them; source is left empty
  // and this stream's position is at the start.
  void TakeFrom(TMemoryStream& source);
  // Gives up the bytes without copying them; the stream is left empty.
  std::vector<uint8_t> ReleaseData();
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

 protected:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A read-only stream over bytes that several holders share: a file shown
// by many pictures is held once. Nothing is written; the position may be
// set past the end, where reads return nothing.
class TBytesStream : public TStream {
 public:
  using TBytes = std::shared_ptr<const std::vector<uint8_t>>;

  TBytesStream() = default;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return FBytes ? static_cast<int64_t>(FBytes->size()) : 0; }

  const uint8_t* Memory() const { return FBytes ? FBytes->data() : nullptr; }
  const TBytes& GetBytes() const { return FBytes; }
  // Shows aBytes from position 0.
  void SetBytes(TBytes aBytes);
  void Clear() { SetBytes(nullptr); }

 private:
  TBytes FBytes;
  int64_t FPosition = 0;
};

// A memory stream over the bytes of a string.
class TStringStream : public TMemoryStream {
 public:
  TStringStream() = default;
  explicit TStringStream(std::string_view bytes);
  std::string DataString() const;
};

// Reads a whole file into a byte string.
std::string ReadFileBytes(const std::string& fileName);

}  // namespace vekt::platform::rtl
