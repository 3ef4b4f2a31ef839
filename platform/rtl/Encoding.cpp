#include "platform/rtl/Encoding.h"

#include <cstring>
#include <limits>

#include "platform/rtl/Unicode.h"

namespace vekt::platform::rtl {

namespace {

constexpr size_t kMaxSize = std::numeric_limits<size_t>::max();

size_t SaturatingMul(size_t n, size_t factor) {
  return n > kMaxSize / factor ? kMaxSize : n * factor;
}

// Length of the run of ASCII bytes starting at p, tested eight at a time.
size_t AsciiRun(const uint8_t* p, size_t count) {
  size_t i = 0;
  while (i + 8 <= count) {
    uint64_t block;
    std::memcpy(&block, p + i, 8);
    if (block & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < count && p[i] < 0x80) ++i;
  return i;
}

const char kUtf8Replacement[] = "\xEF\xBF\xBD";

// Copies valid UTF-8 through in runs and replaces each maximal invalid
// prefix with U+FFFD, so the result is always well-formed.
std::string ValidateUtf8(const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count);
  const std::string_view text(reinterpret_cast<const char*>(bytes), count);
  size_t runStart = 0;
  size_t pos = 0;
  while (pos < count) {
    pos += AsciiRun(bytes + pos, count - pos);
    if (pos >= count) break;
    const size_t seqStart = pos;
    const char32_t c = Utf8Decode(text, pos);
    // A decoded U+FFFD is either the real character, which stays, or the
    // marker of an invalid sequence.
    const bool realFffd =
        pos - seqStart == 3 && std::memcmp(bytes + seqStart, kUtf8Replacement, 3) == 0;
    if (c == kReplacementChar && !realFffd) {
      out.append(text.data() + runStart, seqStart - runStart);
      out.append(kUtf8Replacement, 3);
      runStart = pos;
    }
  }
  out.append(text.data() + runStart, count - runStart);
  return out;
}

class TUTF8Encoding final : public TEncoding {
 public:
  std::string GetString(const uint8_t* bytes, size_t count) const override {
    return ValidateUtf8(bytes, count);
  }
  std::string GetBytes(std::string_view utf8) const override {
    return ValidateUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  }
  std::string_view GetPreamble() const override { return "\xEF\xBB\xBF"; }
  size_t GetMaxByteCount(size_t charCount) const override {
    return SaturatingMul(charCount, 4);
  }
  bool IsSingleByte() const override { return false; }
  int CodePage() const override { return 65001; }
  std::string_view EncodingName() const override { return "UTF-8"; }
};

class TUTF16Encoding final : public TEncoding {
 public:
  explicit TUTF16Encoding(bool bigEndian) : FBigEndian(bigEndian) {}

  std::string GetString(const uint8_t* bytes, size_t count) const override {
    std::string out;
    out.reserve(count / 2 + count / 4);
    const size_t units = count / 2;
    const auto unitAt = [this, bytes](size_t i) { return Unit(bytes, i); };
    size_t pos = 0;
    while (pos < units) {
      const char16_t u = Unit(bytes, pos);
      if (u < 0x80) {
        out.push_back(static_cast<char>(u));
        ++pos;
        continue;
      }
      Utf8Append(out, Utf16DecodeUnits(unitAt, units, pos));  // an unpaired surrogate becomes U+FFFD
    }
    if (count % 2) Utf8Append(out, kReplacementChar);  // a dangling odd byte
    return out;
  }

  std::string GetBytes(std::string_view utf8) const override {
    std::string out;
    out.reserve(utf8.size() * 2);
    size_t pos = 0;
    while (pos < utf8.size()) {
      char16_t units[2];
      const size_t count = Utf16Encode(Utf8Decode(utf8, pos), units);
      for (size_t i = 0; i < count; ++i) PutUnit(out, units[i]);
    }
    return out;
  }

  std::string_view GetPreamble() const override {
    return FBigEndian ? std::string_view("\xFE\xFF", 2) : std::string_view("\xFF\xFE", 2);
  }
  // A character past U+FFFF takes a surrogate pair: four bytes.
  size_t GetMaxByteCount(size_t charCount) const override {
    return SaturatingMul(charCount, 4);
  }
  bool IsSingleByte() const override { return false; }
  int CodePage() const override { return FBigEndian ? 1201 : 1200; }
  std::string_view EncodingName() const override {
    return FBigEndian ? "UTF-16BE" : "UTF-16LE";
  }

 private:
  char16_t Unit(const uint8_t* bytes, size_t index) const {
    const uint8_t a = bytes[2 * index];
    const uint8_t b = bytes[2 * index + 1];
    return static_cast<char16_t>(FBigEndian ? (a << 8) | b : (b << 8) | a);
  }
  void PutUnit(std::string& out, char16_t u) const {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out.push_back(FBigEndian ? hi : lo);
    out.push_back(FBigEndian ? lo : hi);
  }

  bool FBigEndian;
};

// A code page of one byte a character: ASCII bytes stand for themselves,
// the others for what the code page gives them.
class TSingleByteEncoding : public TEncoding {
 public:
  std::string GetString(const uint8_t* bytes, size_t count) const override {
    std::string out;
    out.reserve(count + count / 2);
    size_t pos = 0;
    while (pos < count) {
      const size_t run = AsciiRun(bytes + pos, count - pos);
      out.append(reinterpret_cast<const char*>(bytes + pos), run);
      pos += run;
      if (pos >= count) break;
      Utf8Append(out, FromHighByte(bytes[pos++]));
    }
    return out;
  }

  std::string GetBytes(std::string_view utf8) const override {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
      const char32_t c = Utf8Decode(utf8, pos);
      out.push_back(static_cast<char>(c < 0x80 ? static_cast<uint8_t>(c) : ToHighByte(c)));
    }
    return out;
  }

  std::string_view GetPreamble() const override { return {}; }
  size_t GetMaxByteCount(size_t charCount) const override { return charCount; }
  bool IsSingleByte() const override { return true; }

 protected:
  // The character a byte from 0x80 up stands for.
  virtual char32_t FromHighByte(uint8_t aByte) const = 0;
  // The byte for a character past ASCII; '?' where the code page has none.
  virtual uint8_t ToHighByte(char32_t aChar) const = 0;
};

// Windows-1252: 0x80..0x9F hold typographic characters; the five bytes the
// code page leaves undefined map to the C1 controls of the same value, as the
// system conversion does. 0xA0..0xFF equal Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

class TAnsiEncoding final : public TSingleByteEncoding {
 public:
  int CodePage() const override { return 1252; }
  std::string_view EncodingName() const override { return "windows-1252"; }

 protected:
  char32_t FromHighByte(uint8_t aByte) const override { return aByte < 0xA0 ? kCp1252High[aByte - 0x80] : aByte; }
  uint8_t ToHighByte(char32_t aChar) const override {
    if (aChar >= 0xA0 && aChar <= 0xFF) return static_cast<uint8_t>(aChar);
    for (int i = 0; i < 32; ++i) {
      if (kCp1252High[i] == aChar) return static_cast<uint8_t>(0x80 + i);
    }
    return '?';
  }
};

// Bytes past 0x7F are no ASCII: they decode to U+FFFD.
class TAsciiEncoding final : public TSingleByteEncoding {
 public:
  int CodePage() const override { return 20127; }
  std::string_view EncodingName() const override { return "us-ascii"; }

 protected:
  char32_t FromHighByte(uint8_t) const override { return kReplacementChar; }
  uint8_t ToHighByte(char32_t) const override { return '?'; }
};

bool StartsWith(const uint8_t* bytes, size_t count, std::string_view prefix) {
  return count >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

}  // namespace

const TEncoding* TEncoding::UTF8() {
  static const TUTF8Encoding instance;
  return &instance;
}

const TEncoding* TEncoding::Unicode() {
  static const TUTF16Encoding instance(false);
  return &instance;
}

const TEncoding* TEncoding::BigEndianUnicode() {
  static const TUTF16Encoding instance(true);
  return &instance;
}

const TEncoding* TEncoding::ANSI() {
  static const TAnsiEncoding instance;
  return &instance;
}

const TEncoding* TEncoding::ASCII() {
  static const TAsciiEncoding instance;
  return &instance;
}

const TEncoding* TEncoding::GetBufferEncoding(const uint8_t* bytes, size_t count,
                                              size_t& preambleLength) {
  preambleLength = 0;
  if (!bytes) return nullptr;
  for (const TEncoding* enc : {UTF8(), Unicode(), BigEndianUnicode()}) {
    if (StartsWith(bytes, count, enc->GetPreamble())) {
      preambleLength = enc->GetPreamble().size();
      return enc;
    }
  }
  return nullptr;
}

}  // namespace vekt::platform::rtl
