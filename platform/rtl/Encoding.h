#pragma once
// Text encodings. Strings in the library are UTF-8; an encoding converts
// between its bytes and UTF-8. The instances are immutable singletons, so
// they may be compared by address.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vekt::platform::rtl {

class TEncoding {
 public:
  virtual ~TEncoding() = default;

  // Decodes bytes to UTF-8. Malformed input becomes U+FFFD, never an error.
  virtual std::string GetString(const uint8_t* bytes, size_t count) const = 0;
  std::string GetString(std::string_view bytes) const {
    return GetString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // Encodes UTF-8 text; characters the encoding lacks become '?'.
  virtual std::string GetBytes(std::string_view utf8) const = 0;
  // The byte-order mark written before text in this encoding ("" if none).
  virtual std::string_view GetPreamble() const = 0;
  // Upper bound of the bytes that charCount characters can take.
  virtual size_t GetMaxByteCount(size_t charCount) const = 0;
  virtual bool IsSingleByte() const = 0;
  virtual int CodePage() const = 0;
  virtual std::string_view EncodingName() const = 0;

  static const TEncoding* UTF8();
  static const TEncoding* Unicode();           // UTF-16 little-endian
  static const TEncoding* BigEndianUnicode();  // UTF-16 big-endian
  static const TEncoding* ANSI();              // the ANSI code page: Windows-1252 here
  static const TEncoding* ASCII();             // 7-bit US-ASCII
  static const TEncoding* Default() { return UTF8(); }

  // Byte-order-mark detection: the encoding whose preamble starts the
  // buffer (UTF-8, UTF-16 LE or BE), with the preamble's length; null and 0
  // when the buffer starts with no mark.
  static const TEncoding* GetBufferEncoding(const uint8_t* bytes, size_t count,
                                            size_t& preambleLength);
};

}  // namespace vekt::platform::rtl
