#include "Common/Xml/XMLReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

#include "Common/Core/StringUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/ZLib.h"

namespace vekt {

using platform::rtl::Format;
using platform::rtl::TEncoding;
using platform::rtl::TFileStream;
using platform::rtl::TStream;
using platform::rtl::TStringList;

namespace {

// Returned by the character readers at the end of input; distinct from any
// character so that a NUL in the text is just a character.
constexpr char32_t kEof = 0xFFFFFFFF;
// Scratch text longer than this is let go after use rather than kept.
constexpr size_t kKeptScratch = 64 * 1024;

// Character classes of the fast scanners: a scanner copies a run of bytes up
// to the first byte of its stop class. Every stop class holds the bytes its
// caller treats specially, so a run never contains a byte that the
// character-by-character path would have handled differently.
constexpr uint8_t kStopText = 1;      // character data: markup and references
constexpr uint8_t kStopDQuote = 2;    // attribute value in double quotes
constexpr uint8_t kStopSQuote = 4;    // attribute value in apostrophes
constexpr uint8_t kStopName = 8;      // element, attribute and end-tag names
constexpr uint8_t kStopComment = 16;  // comment text (read raw)
constexpr uint8_t kStopCData = 32;    // CDATA text (read raw)
constexpr uint8_t kStopDecl = 64;     // skipped declarations (read raw)
constexpr uint8_t kStopPI = 128;      // processing-instruction data (read raw)
// Not a stop: the bytes that do not count as one column each (a line feed,
// the bytes of a UTF-8 sequence), so that runs of the others are counted
// at once.
constexpr uint16_t kNotOneColumn = 256;
// Not a stop: the bytes ReadCharRaw leaves to its slow path.
constexpr uint16_t kSlowRead = 512;
constexpr uint8_t kStopAll = 255;

// Control characters no XML document may hold, even written as they are
// (NUL, which a file may be padded with, is left to its readers).
constexpr bool IsForbiddenControl(char32_t c) {
  return (c >= 0x1 && c <= 0x8) || c == 0xB || c == 0xC || (c >= 0xE && c <= 0x1F);
}

constexpr std::array<uint16_t, 256> MakeCharClasses() {
  std::array<uint16_t, 256> t{};
  // A carriage return of the file is read as a line feed (see ReadCharRaw),
  // so no run may copy one.
  t['\r'] |= kStopAll | kSlowRead;
  // A forbidden control character is refused where ReadCharRaw reads it.
  for (unsigned c = 0; c < 0x20; ++c) {
    if (IsForbiddenControl(c)) t[c] |= kStopAll | kSlowRead;
  }
  t['<'] |= kStopText;
  t['&'] |= kStopText | kStopDQuote | kStopSQuote | kStopName;
  t['"'] |= kStopDQuote;
  t['\''] |= kStopSQuote;
  for (unsigned char c : {'\t', '\n', '\r', ' ', '/', '>', '=', '?'}) t[c] |= kStopName;
  t['-'] |= kStopComment;
  t[']'] |= kStopCData;
  t['>'] |= kStopDecl;
  t['"'] |= kStopDecl;
  t['\''] |= kStopDecl;
  t['?'] |= kStopPI;
  t['\n'] |= kNotOneColumn;
  for (unsigned c = 0x80; c < 0x100; ++c) t[c] |= kNotOneColumn | kSlowRead;
  return t;
}
constexpr std::array<uint16_t, 256> kCharClass = MakeCharClasses();

inline bool IsBlank(char32_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool IsUtf8Encoding(const TEncoding* encoding) { return encoding->CodePage() == 65001; }
bool IsUtf16Encoding(const TEncoding* encoding) {
  return encoding->CodePage() == 1200 || encoding->CodePage() == 1201;
}

// Whether bytes are well-formed UTF-8 (no overlongs, surrogates or values
// past U+10FFFF), with a word-at-a-time path for ASCII.
bool IsValidUtf8(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// Number of characters (code points) in a run of UTF-8: the bytes that are
// not continuation bytes (10xxxxxx), counted a word at a time. The word's
// flags, one 0 or 1 a byte, are summed into its top byte by one multiply,
// which costs less than a population count where the processor is not
// known to have that instruction.
int64_t CountChars(const char* p, size_t n) {
  int64_t count = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    const uint64_t continuation = (word & ~(word << 1) & 0x8080808080808080ULL) >> 7;
    count += 8 - static_cast<int64_t>((continuation * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) count += (static_cast<uint8_t>(p[i]) & 0xC0) != 0x80;
  return count;
}

// Continuation bytes that the sequence at the end of a UTF-8 block still
// lacks. The lead byte's pattern announces 1 to 5 continuation bytes.
size_t MissingUtf8Bytes(const uint8_t* p, size_t n, bool& allContinuation) {
  allContinuation = false;
  if (n == 0 || p[n - 1] < 0x80) return 0;
  size_t i = n;
  size_t found = 0;
  while (i > 0 && (p[i - 1] & 0xC0) == 0x80) {
    --i;
    ++found;
  }
  if (i == 0) {
    allContinuation = true;
    return 0;
  }
  const uint8_t lead = p[i - 1];
  size_t announced = 0;
  if ((lead & 0xE0) == 0xC0)
    announced = 1;
  else if ((lead & 0xF0) == 0xE0)
    announced = 2;
  else if ((lead & 0xF8) == 0xF0)
    announced = 3;
  else if ((lead & 0xFC) == 0xF8)
    announced = 4;
  else if ((lead & 0xFE) == 0xFC)
    announced = 5;
  return announced > found ? announced - found : 0;
}

// The encoding of a document without a byte-order mark, from the way its
// first character, which must be "<" (perhaps after blanks), is encoded.
// Null leaves the choice to the XML declaration (UTF-8 without one).
// Raises for the four-byte encodings, which are not read.
const TEncoding* SniffEncoding(const uint8_t* head) {
  const auto isAscii = [](uint8_t c) { return c != 0 && c < 0x80; };
  if ((head[0] == 0 && head[1] == 0 && head[2] == 0 && isAscii(head[3])) ||
      (isAscii(head[0]) && head[1] == 0 && head[2] == 0 && head[3] == 0)) {
    throw EXmlReaderException("UCS-4 encoded documents are not supported");
  }
  if (head[0] == 0 && isAscii(head[1]) && head[2] == 0 && isAscii(head[3]))
    return TEncoding::BigEndianUnicode();
  if (isAscii(head[0]) && head[1] == 0 && isAscii(head[2]) && head[3] == 0) return TEncoding::Unicode();
  return nullptr;
}

std::string HexCode(char32_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) text.push_back(kDigits[(c >> shift) & 0xF]);
  return text;
}

std::string CharText(char32_t c) {
  if (c == kEof) return "EOF";
  std::string s;
  platform::rtl::Utf8Append(s, c);
  return s;
}

// The character a reference "&#digits;" or "&#xhex;" stands for, 0 when the
// digits are no number of that base or name no character an XML document may
// hold (NUL and other controls but tab and line ends, surrogates, U+FFFE,
// U+FFFF, anything past U+10FFFF).
char32_t CharRefCode(std::string_view digits, bool hex) {
  if (digits.empty()) return 0;
  uint32_t code = 0;
  for (const char d : digits) {
    uint32_t value;
    if (d >= '0' && d <= '9') {
      value = static_cast<uint32_t>(d - '0');
    } else if (hex && d >= 'a' && d <= 'f') {
      value = static_cast<uint32_t>(d - 'a' + 10);
    } else if (hex && d >= 'A' && d <= 'F') {
      value = static_cast<uint32_t>(d - 'A' + 10);
    } else {
      return 0;
    }
    code = code * (hex ? 16 : 10) + value;
    if (code > 0x10FFFF) return 0;
  }
  const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                       (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                       code >= 0x10000;
  return allowed ? code : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGXMLBuffer

void TSVGXMLBuffer::SetBuffer(std::string_view text, bool initPos) {
  FChars.assign(text);
  FCountedPos = 0;
  FCountedChars = 0;
  FSize = static_cast<int64_t>(FChars.size());
  if (initPos) FPos = 0;
}

void TSVGXMLBuffer::AddBuffer(std::string_view text) {
  FChars.append(text);
  FSize = static_cast<int64_t>(FChars.size());
}

char32_t TSVGXMLBuffer::GetCurChar() const {
  if (FPos < 0 || FPos >= FSize) return 0;
  size_t pos = static_cast<size_t>(FPos);
  return platform::rtl::Utf8Decode(FChars, pos);
}

char32_t TSVGXMLBuffer::NextChar() {
  if (FPos < 0 || FPos >= FSize) {
    ++FPos;
    return 0;
  }
  size_t pos = static_cast<size_t>(FPos);
  const char32_t c = platform::rtl::Utf8Decode(FChars, pos);
  FPos = static_cast<int64_t>(pos);
  return c;
}

bool TSVGXMLBuffer::Eval(std::string_view literal) const {
  if (FPos < 0) return false;
  if (FSize - FPos < static_cast<int64_t>(literal.size())) return false;
  return std::memcmp(FChars.data() + FPos, literal.data(), literal.size()) == 0;
}

int64_t TSVGXMLBuffer::CharPos() const {
  const int64_t pos = std::clamp<int64_t>(FPos, 0, FSize);
  if (pos < FCountedPos / 2) {
    FCountedPos = 0;
    FCountedChars = 0;
  }
  if (pos >= FCountedPos) {
    FCountedChars += CountChars(FChars.data() + FCountedPos, static_cast<size_t>(pos - FCountedPos));
  } else {
    FCountedChars -= CountChars(FChars.data() + pos, static_cast<size_t>(FCountedPos - pos));
  }
  FCountedPos = pos;
  return FCountedChars;
}

std::string TSVGXMLBuffer::GetSample() const {
  const size_t size = FChars.size();
  auto isLead = [&](size_t i) { return (static_cast<uint8_t>(FChars[i]) & 0xC0) != 0x80; };
  // Start of the character read last.
  size_t cur = static_cast<size_t>(std::clamp<int64_t>(FPos, 0, FSize));
  if (cur > 0) {
    --cur;
    while (cur > 0 && !isLead(cur)) --cur;
  }
  size_t before = cur;
  for (int n = 0; n < 30 && before > 0; ++n) {
    --before;
    while (before > 0 && !isLead(before)) --before;
  }
  size_t after = cur;
  for (int n = 0; n < 30 && after < size; ++n) {
    ++after;
    while (after < size && !isLead(after)) ++after;
  }
  std::string sample = FChars.substr(before, cur - before);
  sample += " ... ";
  sample.append(FChars, cur, after - cur);
  return sample;
}

// ---------------------------------------------------------------------------
// TSVGXMLReader: set-up

TSVGXMLReader::TSVGXMLReader() : FEncoding(TEncoding::UTF8()) { ClearEntityList(); }

void TSVGXMLReader::AddEntity(const std::string& aName, const std::string& aValue) {
  FEntityList[aName] = aValue;
}

void TSVGXMLReader::ClearEntityList() {
  FEntityList.clear();
  FEntityList.emplace("quot", "\"");
  FEntityList.emplace("amp", "&");
  FEntityList.emplace("apos", "'");
  FEntityList.emplace("lt", "<");
  FEntityList.emplace("gt", ">");
}

namespace {

// The inflated bytes of gzip data (an .svgz file), read as the reader asks
// for them: no markup starts with the gzip signature, so a stream that does
// is a compressed document. At most kMaxInflatedSize bytes are handed out,
// as a few kilobytes can unfold into gigabytes.
class TGzipSource : public TStream {
 public:
  struct ETooLarge {};

  explicit TGzipSource(TStream& aSource)
      : FInflate(aSource, platform::rtl::TZDecompressionStream::kGzipWindowBits) {}

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = FInflate.Read(buffer, count);
    FEnded = n < count;
    if (FInflate.GetPosition() > TSVGXMLReader::kMaxInflatedSize) throw ETooLarge();
    return n;
  }
  int64_t Write(const void* buffer, int64_t count) override { return FInflate.Write(buffer, count); }
  int64_t Seek(int64_t offset, platform::rtl::TSeekOrigin origin) override {
    if (origin == platform::rtl::TSeekOrigin::soEnd) throw platform::rtl::EStreamError("Invalid stream operation");
    FEnded = false;
    return FInflate.Seek(offset, origin);
  }
  // The size is known only once the data has ended.
  int64_t GetSize() override {
    const int64_t position = FInflate.GetPosition();
    return FEnded ? position : std::numeric_limits<int64_t>::max();
  }

 private:
  platform::rtl::TZDecompressionStream FInflate;
  bool FEnded = false;
};

}  // namespace

void TSVGXMLReader::Parse(const std::string& aFileName, const TEncoding* aEncoding,
                          int aBufferSize) {
  TFileStream stream(aFileName, platform::rtl::fmOpenRead | platform::rtl::fmShareDenyNone);
  ParseFrom(stream, aEncoding, aBufferSize, aFileName);
}

void TSVGXMLReader::Parse(TStream& aStream, const TEncoding* aEncoding, int aBufferSize) {
  ParseFrom(aStream, aEncoding, aBufferSize, std::string());
}

// A handler that starts another parse on its own reader would pull the
// buffers from under the parse that called it.
void TSVGXMLReader::CheckNotReading() const {
  if (FStream != nullptr) throw EXmlReaderException("the reader is already reading a document");
}

void TSVGXMLReader::ParseFrom(TStream& stream, const TEncoding* encoding, int bufferSize,
                              const std::string& fileName) {
  CheckNotReading();
  FFileName = fileName;
  FBufferSize = bufferSize > 0 ? bufferSize : kDefaultBufferSize;
  FBytesRead = 0;
  FForceEncoding = encoding;
  if (encoding != nullptr) FEncoding = encoding;
  stream.SetPosition(0);
  uint8_t magic[2] = {0, 0};
  const bool gzip = stream.Read(magic, 2) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
  stream.SetPosition(0);
  std::optional<TGzipSource> inflated;
  if (gzip) inflated.emplace(stream);
  FStream = gzip ? static_cast<TStream*>(&*inflated) : &stream;
  struct Detach {
    TSVGXMLReader* reader;
    ~Detach() { reader->FStream = nullptr; }
  } detach{this};
  try {
    ParseStream();
  } catch (const TGzipSource::ETooLarge&) {
    RaiseLimit(Format("the compressed document inflates to more than %d bytes", {kMaxInflatedSize}));
  } catch (const platform::rtl::EZLibError& e) {
    RaiseException("the compressed document is damaged: " + e.Message(), false);
  }
}

void TSVGXMLReader::LoadToStrings(const std::string& aFileName, TStringList& aStrings) {
  CheckNotReading();
  {
    TFileStream stream(aFileName, platform::rtl::fmOpenRead | platform::rtl::fmShareDenyNone);
    FFileName = aFileName;
    FBufferSize = 256;
    FBytesRead = 0;
    FForceEncoding = nullptr;
    FStream = &stream;
    struct Detach {
      TSVGXMLReader* reader;
      ~Detach() { reader->FStream = nullptr; }
    } detach{this};
    BeginRead();
    char32_t c = ReadWhiteSpace();
    if (c == kEof) {
      RaiseException("unexpected end of file");
    } else if (c != '<') {
      RaiseExpected("<", c);
    }
    c = ReadWhiteSpace();
    if (c == '?' && AtXMLDeclaration()) ParseXMLDeclaration();
  }
  aStrings.LoadFromFile(aFileName, FEncoding);
}

void XMLLoadToStrings(const std::string& aFileName, TStringList& aStrings) {
  TSVGXMLReader reader;
  reader.LoadToStrings(aFileName, aStrings);
}

bool TSVGXMLReader::Eof() const { return FDepth == 0 || FTop->FPos < 0; }

int64_t TSVGXMLReader::Position() const {
  if (FDepth == 0) return FInOffSet;
  return FInOffSet + FTop->CharPos();
}

// ---------------------------------------------------------------------------
// Input: blocks, encodings

void TSVGXMLReader::BeginRead() {
  FInOffSet = 0;
  FLine = 0;
  FCol = 0;
  FExpanded = 0;
  FEncodingSwitches = 0;
  FStopReading = false;
  FRootStarted = false;
  FTagDepth = 0;
  FByteBuffer.assign(static_cast<size_t>(FBufferSize) + 8, 0);
  FDepth = 0;
  FTop = nullptr;

  uint8_t head[8];
  const int64_t n = FStream->Read(head, sizeof head);
  if (n < 8) RaiseException("invalid file");
  size_t preamble = 0;
  const TEncoding* marked =
      TEncoding::GetBufferEncoding(head, static_cast<size_t>(std::max<int64_t>(n, 0)), preamble);
  if (marked != nullptr) {
    FEncoding = marked;
  } else if (FForceEncoding == nullptr) {
    if (const TEncoding* sniffed = SniffEncoding(head)) FEncoding = sniffed;
  }
  FStream->SetPosition(static_cast<int64_t>(preamble));
  while (FDepth == 0 && ReadNextBlock()) {
  }
}

bool TSVGXMLReader::StreamAtEnd() { return FStream->GetPosition() >= FStream->GetSize(); }

// Reads up to count bytes at offset of the byte buffer; a short stream
// simply yields fewer bytes.
size_t TSVGXMLReader::ReadMore(size_t offset, size_t count) {
  if (FByteBuffer.size() < offset + count) FByteBuffer.resize(offset + count);
  const int64_t n = FStream->Read(FByteBuffer.data() + offset, static_cast<int64_t>(count));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// A full block may end inside a character. For UTF-8 the missing
// continuation bytes are read; for UTF-16 an odd byte count and a trailing
// high surrogate are completed, so that no character is split between two
// blocks and decoded as two replacement characters.
size_t TSVGXMLReader::CompleteBlock(size_t offset, size_t count) {
  const uint8_t* p = FByteBuffer.data() + offset;
  if (IsUtf8Encoding(FEncoding)) {
    bool allContinuation = false;
    const size_t missing = MissingUtf8Bytes(p, count, allContinuation);
    if (allContinuation) {
      RaiseException("error decoding stream");
      return 0;
    }
    return missing > 0 ? ReadMore(offset + count, missing) : 0;
  }
  if (!IsUtf16Encoding(FEncoding)) return 0;
  size_t extra = 0;
  if (count % 2 != 0) extra = ReadMore(offset + count, 1);
  const size_t total = count + extra;
  if (total % 2 != 0 || total < 2) return extra;
  p = FByteBuffer.data() + offset;
  const bool bigEndian = FEncoding->CodePage() == 1201;
  const uint16_t unit = bigEndian ? static_cast<uint16_t>(p[total - 2] << 8 | p[total - 1])
                                  : static_cast<uint16_t>(p[total - 1] << 8 | p[total - 2]);
  if (unit >= 0xD800 && unit <= 0xDBFF) extra += ReadMore(offset + total, 2);
  return extra;
}

size_t TSVGXMLReader::ReadBytes(size_t offset, size_t count) {
  if (FByteBuffer.size() < offset + count + 8) FByteBuffer.resize(offset + count + 8);
  const int64_t n = FStream->Read(FByteBuffer.data() + offset, static_cast<int64_t>(count));
  if (n <= 0) return 0;
  size_t got = static_cast<size_t>(n);
  if (got == count && !StreamAtEnd()) got += CompleteBlock(offset, got);
  return got;
}

void TSVGXMLReader::DecodeBytes(const uint8_t* bytes, size_t count, std::string& text) const {
  if (IsUtf8Encoding(FEncoding) && IsValidUtf8(bytes, count)) {
    text.assign(reinterpret_cast<const char*>(bytes), count);
    return;
  }
  text = FEncoding->GetString(bytes, count);
}

bool TSVGXMLReader::ReadNextBlock() {
  const size_t n = ReadBytes(0, static_cast<size_t>(FBufferSize));
  FBytesRead = n;
  if (n == 0) return false;
  DecodeBytes(FByteBuffer.data(), n, FDecoded);
  if (FDecoded.empty()) return true;  // nothing to read in this block; try the next
  TSVGXMLBuffer& buffer = PushBuffer();
  buffer.FBlock = true;
  buffer.FChars.swap(FDecoded);
  buffer.FSize = static_cast<int64_t>(buffer.FChars.size());
  return true;
}

// Look-ahead needs more of the stream than the block holds: the next bytes
// are appended to the block. A whole block's worth is read, not just the few
// bytes the literal needs: once extended, the block stays on the stack until
// it is consumed, and a run of "-" or "]" at its end would otherwise cost a
// stream read for every character.
void TSVGXMLReader::ExtendBlock(size_t missingChars) {
  const size_t want = std::max<size_t>(FEncoding->GetMaxByteCount(missingChars),
                                       static_cast<size_t>(FBufferSize));
  const size_t offset = FBytesRead;
  const size_t n = ReadBytes(offset, want);
  if (n == 0) return;
  FBytesRead += n;
  DecodeBytes(FByteBuffer.data() + offset, n, FDecoded);
  FInBufferStack[0].AddBuffer(FDecoded);
}

void TSVGXMLReader::SetEncoding(const TEncoding* aEncoding) {
  if (aEncoding == nullptr || aEncoding == FEncoding) return;
  FEncoding = aEncoding;
  if (FStream == nullptr || FDepth == 0 || !FInBufferStack[0].FBlock) return;
  // The current block is the bottom buffer; its text is decoded again from
  // its bytes and the read position kept as a character index.
  TSVGXMLBuffer& block = FInBufferStack[0];
  const int64_t charPos = block.CharPos();
  DecodeBytes(FByteBuffer.data(), FBytesRead, FDecoded);
  block.FChars.swap(FDecoded);
  block.FSize = static_cast<int64_t>(block.FChars.size());
  block.FPos = static_cast<int64_t>(platform::rtl::Utf8OffsetOfChar(block.FChars, static_cast<size_t>(charPos)));
  block.FCountedPos = 0;
  block.FCountedChars = 0;
}

// ---------------------------------------------------------------------------
// The buffer stack

TSVGXMLBuffer& TSVGXMLReader::PushBuffer() {
  if (FDepth == FInBufferStack.size()) FInBufferStack.emplace_back();
  TSVGXMLBuffer& buffer = FInBufferStack[FDepth++];
  FTop = &buffer;
  buffer.FPos = 0;
  buffer.FSize = 0;
  buffer.FChars.clear();
  buffer.FEntityName.clear();
  buffer.FReplay = false;
  buffer.FExpansion = false;
  buffer.FBlock = false;
  buffer.FCountedPos = 0;
  buffer.FCountedChars = 0;
  buffer.FId = ++FNextBufferId;
  return buffer;
}

void TSVGXMLReader::PopBuffer() {
  if (FTop->FExpansion) {
    FLine = FTop->FResumeLine;
    FCol = FTop->FResumeCol;
  } else if (!FTop->FReplay) {
    FTop->FPos = FTop->FSize;
    FInOffSet += FTop->CharPos();
  }
  --FDepth;
  FTop = FDepth > 0 ? &FInBufferStack[FDepth - 1] : nullptr;
}

// Discards exhausted buffers and reads the next block when the stack ran
// empty. False at the end of input.
bool TSVGXMLReader::PrepareTop() {
  while (FDepth > 0 && FTop->FPos >= FTop->FSize) PopBuffer();
  while (FDepth == 0) {
    if (!ReadNextBlock()) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Characters

inline char32_t TSVGXMLReader::ReadCharRaw() {
  TSVGXMLBuffer* b = FTop;
  if (b != nullptr && b->FPos < b->FSize) {
    const auto c = static_cast<uint8_t>(b->FChars[static_cast<size_t>(b->FPos)]);
    if (!(kCharClass[c] & kSlowRead)) {
      ++b->FPos;
      if (c == '\n') {
        ++FLine;
        FCol = 0;
      } else {
        ++FCol;
      }
      return c;
    }
  }
  return ReadCharRawSlow();
}

// XML reads the line ends of a file, CR LF and a lone CR, as one line feed
// before anything else, in markup, text, values, comments, CDATA sections and
// instructions alike. A carriage return that a reference gave (&#13;) is a
// character of the replacement text and stays one.
char32_t TSVGXMLReader::ReadCharRawSlow() {
  if (!PrepareTop()) return kEof;
  TSVGXMLBuffer& b = *FTop;
  size_t pos = static_cast<size_t>(b.FPos);
  char32_t c = platform::rtl::Utf8Decode(b.FChars, pos);
  b.FPos = static_cast<int64_t>(pos);
  if (c == '\r' && b.FBlock) {
    c = '\n';
    if (Eval("\n")) ++b.FPos;
  }
  if (c == '\n') {
    ++FLine;
    FCol = 0;
  } else {
    ++FCol;
  }
  // Replacement texts hold what references give, which are checked as they
  // are read; the file's own text is checked here.
  if (b.FBlock && IsForbiddenControl(c)) {
    RaiseException(Format("character U+%s is not allowed in XML", {HexCode(c)}));
  }
  return c;
}

inline char32_t TSVGXMLReader::ReadChar() {
  FIsEntity = false;
  FIsLtEntity = false;
  char32_t c = ReadCharRaw();
  while (c == '&' && FReplaceEntities) {
    if (!ReplaceEntity(c)) break;
  }
  return c;
}

// One expanded character, then blanks skipped with raw reads.
char32_t TSVGXMLReader::ReadWhiteSpace() {
  char32_t c = ReadChar();
  while (IsBlank(c)) c = ReadCharRaw();
  return c;
}

void TSVGXMLReader::Skip(int count) {
  for (int i = 0; i < count; ++i) ReadCharRaw();
}

bool TSVGXMLReader::Eval(std::string_view literal) {
  if (FDepth == 0) return false;
  const int64_t available = FTop->FSize - std::max<int64_t>(FTop->FPos, 0);
  const auto needed = static_cast<int64_t>(literal.size());
  if (available < needed) {
    // Replacement texts end where they end; only the stream block can grow.
    if (!FTop->FBlock || FStream == nullptr) return false;
    ExtendBlock(static_cast<size_t>(needed - available));
  }
  return FTop->Eval(literal);
}

inline void TSVGXMLReader::Append(std::string& out, char32_t c) {
  if (static_cast<int64_t>(out.size()) >= kMaxTokenSize) {
    RaiseLimit(Format("token longer than %d bytes", {kMaxTokenSize}));
  }
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    platform::rtl::Utf8Append(out, c);
  }
}

// Copies (Keep) or skips the run of bytes of the top buffer up to the first
// one of stopClass, keeping the line and column counts.
template <bool Keep>
void TSVGXMLReader::ScanPlain(std::string& out, uint8_t stopClass) {
  TSVGXMLBuffer* b = FTop;
  if (b == nullptr || b->FPos < 0 || b->FPos >= b->FSize) return;
  const auto* data = reinterpret_cast<const uint8_t*>(b->FChars.data());
  const int64_t start = b->FPos;
  const int64_t end = b->FSize;
  int64_t pos = start;
  int64_t col = FCol;
  int64_t line = FLine;
  const uint16_t special = stopClass | kNotOneColumn;
  while (pos < end) {
    const int64_t run = pos;
    while (pos < end && !(kCharClass[data[pos]] & special)) ++pos;
    col += pos - run;
    if (pos == end) break;
    const uint8_t c = data[pos];
    if (kCharClass[c] & stopClass) break;
    if (c == '\n') {
      ++line;
      col = 0;
    } else {
      col += (c & 0xC0) != 0x80;
    }
    ++pos;
  }
  if constexpr (Keep) {
    if (static_cast<int64_t>(out.size()) + (pos - start) > kMaxTokenSize) {
      RaiseLimit(Format("token longer than %d bytes", {kMaxTokenSize}));
    }
    out.append(reinterpret_cast<const char*>(data + start), static_cast<size_t>(pos - start));
  }
  b->FPos = pos;
  FCol = col;
  FLine = line;
}

char32_t TSVGXMLReader::ReadRefChar() {
  const char32_t c = ReadCharRaw();
  if (c != kEof) Append(FRefRaw, c);
  return c;
}

// Collects the name or digits of a reference, starting with c, reading raw
// up to a character that cannot belong to it; returns that character.
char32_t TSVGXMLReader::CollectRefName(char32_t c, std::string& name) {
  for (;;) {
    switch (c) {
      case kEof:
      case '\t':
      case '\n':
      case '\r':
      case ' ':
      case '"':
      case '%':
      case '&':
      case '\'':
      case ';':
      case '<':
      case '>':
        return c;
      default:
        Append(name, c);
        c = ReadRefChar();
    }
  }
}

// Called after "&" was read. Expands the reference into a new buffer and
// delivers its first character in c (true when that character may start a
// further reference), or leaves it unexpanded, delivering the "&" itself and
// returning the input to just after it (false).
bool TSVGXMLReader::ReplaceEntity(char32_t& c) {
  const size_t startDepth = FDepth;
  const uint64_t startId = FTop->FId;
  const int64_t startPos = FTop->FPos;
  const int64_t startLine = FLine;
  const int64_t startCol = FCol;
  FRefName.clear();
  FRefRaw.clear();
  bool isCharRef = false;

  char32_t ch = ReadRefChar();
  if (ch == '#') {
    ch = ReadRefChar();
    if (ch != ';' && ch != kEof) {
      isCharRef = true;
      const bool hex = ch == 'x';
      if (hex) ch = ReadRefChar();
      ch = CollectRefName(ch, FRefName);
      if (ch != ';') RaiseException(Format("unclosed entity %s \";\" expected", {""}));
      char32_t code = CharRefCode(FRefName, hex);
      if (code == 0) {
        RaiseException(Format("error converting entity value %s", {FRefName}));
        code = 0xFFFD;
      }
      FEntityValue.clear();
      platform::rtl::Utf8Append(FEntityValue, code);
      FRefName.clear();
    }
  } else if (ch != ';' && ch != kEof) {
    ch = CollectRefName(ch, FRefName);
    if (ch != ';') {
      RaiseException(Format("unclosed entity %s \";\" expected", {FRefName}));
    }
  }

  if (!isCharRef) {
    const auto found = FEntityList.find(FRefName);
    if (found != FEntityList.end()) {
      FEntityValue = found->second;
    } else {
      FEntityValue.clear();
    }
    if (OnEntityRef) OnEntityRef(*this, FRefName, FEntityValue);
    if (FEntityValue.empty() && found != FEntityList.end()) {
      // A declared entity whose text is empty stands for nothing: the
      // reference is dropped and the character after it delivered, as read
      // (it may start a further reference, or close a value or open markup).
      c = ReadCharRaw();
      FIsEntity = FTop != nullptr && FTop->FExpansion;
      FIsLtEntity = false;
      return true;
    }
    if (FEntityValue.empty()) {
      c = '&';
      FLine = startLine;
      FCol = startCol;
      if (FDepth == startDepth && FTop != nullptr && FTop->FId == startId) {
        FTop->FPos = startPos;
      } else if (!FRefRaw.empty()) {
        // The name ran across the end of its buffer: hand its text back.
        TSVGXMLBuffer& replay = PushBuffer();
        replay.SetBuffer(FRefRaw, true);
        replay.FReplay = true;
      }
      return false;
    }
  }

  PushExpansion(FRefName, FEntityValue);
  c = ReadCharRaw();
  FIsEntity = true;
  FIsLtEntity = isCharRef || FRefName == "lt";
  return !(FEntityValue == "&");
}

void TSVGXMLReader::PushExpansion(const std::string& name, const std::string& text) {
  if (!name.empty()) {
    for (size_t i = 0; i < FDepth; ++i) {
      if (FInBufferStack[i].FEntityName == name) RaiseLimit("Recursive entity reference.");
    }
  }
  if (FDepth > static_cast<size_t>(kMaxEntityDepth)) {
    RaiseLimit(Format("entity references nested deeper than %d levels", {kMaxEntityDepth}));
  }
  const size_t first = platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(text[0]));
  if (text.size() > first) {
    FExpanded += static_cast<int64_t>(text.size());
    if (FExpanded > kMaxEntityExpansion) {
      RaiseLimit(Format("entity expansion exceeds %d bytes", {kMaxEntityExpansion}));
    }
  }
  TSVGXMLBuffer& buffer = PushBuffer();
  if (IsValidUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    buffer.SetBuffer(text, true);
  } else {
    buffer.SetBuffer(TEncoding::UTF8()->GetString(text), true);
  }
  buffer.FEntityName = name;
  buffer.FExpansion = true;
  buffer.FResumeLine = FLine;
  buffer.FResumeCol = FCol;
}

// ---------------------------------------------------------------------------
// Markup

void TSVGXMLReader::ParseStream() {
  BeginRead();
  char32_t c = ReadWhiteSpace();
  if (c == kEof) {
    RaiseException("unexpected end of file");
    return;
  }
  if (c != '<') RaiseExpected("<", c);
  while (c == '<' && !FStopReading) {
    ParseNode(0);
    if (FStopReading) break;
    c = ReadCharData();
  }
  // A document cut short is not a smaller document: what it would have
  // held is lost, so it is an error, not a success.
  if (!FStopReading && FTagDepth > 0) {
    RaiseException(Format("unexpected end of file: element %s is not closed", {FTagStack[FTagDepth - 1]}));
  }
}

// Reads character data up to markup or the end of input and reports it when
// an element is open; returns the character that ended it.
char32_t TSVGXMLReader::ReadCharData() {
  if (FTagDepth == 0 && !FFragment) return ReadOutsideRoot();
  const bool keep = FTagDepth > 0 && OnCharacters;
  FText.clear();
  char32_t c;
  for (;;) {
    if (keep) {
      ScanPlain<true>(FText, kStopText);
    } else {
      ScanPlain<false>(FText, kStopText);
    }
    c = ReadChar();
    if (c == kEof || (c == '<' && !FIsLtEntity)) break;
    if (keep) Append(FText, c);
  }
  if (keep && !FText.empty()) OnCharacters(*this, FText);
  return c;
}

// Before and after the root element a document holds only blanks (and
// the NULs a file may be padded with) between its markup: text there
// belongs to no element, and would be lost unseen.
char32_t TSVGXMLReader::ReadOutsideRoot() {
  for (;;) {
    const char32_t c = ReadChar();
    if (c == kEof || (c == '<' && !FIsLtEntity)) return c;
    if (!IsBlank(c) && c != 0) {
      RaiseException(FRootStarted ? "text after the root element" : "text before the root element");
    }
  }
}

void TSVGXMLReader::ParseNode(int docTypeDepth) {
  const char32_t c = ReadWhiteSpace();
  // Inside a document type only declarations, comments and instructions may
  // stand: an element there would become the document's root.
  if (docTypeDepth > 0 && c != '!' && c != '?') {
    RaiseException("element inside the document type declaration");
  }
  switch (c) {
    case '!':
      ParseDeclaration(docTypeDepth);
      break;
    case '/':
      ParseEndTag();
      break;
    case '?':
      if (AtXMLDeclaration()) {
        ParseXMLDeclaration();
      } else {
        ParseProcessingInstr();
      }
      break;
    default:
      ParseStartTag(c);
  }
}

void TSVGXMLReader::PushTag(const std::string& name) {
  if (FTagDepth >= static_cast<size_t>(kMaxElementDepth)) {
    RaiseLimit(Format("elements nested deeper than %d levels", {kMaxElementDepth}));
  }
  if (FTagDepth == FTagStack.size()) {
    FTagStack.push_back(name);
  } else {
    FTagStack[FTagDepth].assign(name);
  }
  ++FTagDepth;
}

void TSVGXMLReader::ParseStartTag(char32_t c) {
  FName.clear();
  for (;;) {
    if (c == kEof) {
      RaiseExpected(">", c);
      return;
    }
    if (IsBlank(c) || c == '/' || c == '>') break;
    Append(FName, c);
    ScanPlain<true>(FName, kStopName);
    c = ReadChar();
  }
  if (FName.empty()) RaiseException("element without a name");
  if (FTagDepth == 0 && !FFragment) {
    if (FRootStarted) RaiseException(Format("second root element %s", {FName}));
    FRootStarted = true;
  }
  FAttributes.Clear();
  if (IsBlank(c)) {
    c = ParseAttributes("/>", true);
    if (c == kEof) return;
  }
  bool isEmptyTag = false;
  if (c == '/') {
    const char32_t next = ReadWhiteSpace();
    if (next != '>') RaiseExpected(">", next);
    if (OnElementStart) OnElementStart(*this, FName, FAttributes, isEmptyTag);
    if (OnElementEnd) OnElementEnd(*this, FName);
    return;
  }
  if (OnElementStart) OnElementStart(*this, FName, FAttributes, isEmptyTag);
  if (!isEmptyTag) PushTag(FName);
}

// After "<?": "xml" and a blank open the XML declaration; any other name
// (xml-stylesheet) a processing instruction.
bool TSVGXMLReader::AtXMLDeclaration() {
  return Eval("xml ") || Eval("xml\n") || Eval("xml\r") || Eval("xml\t");
}

void TSVGXMLReader::ParseEndTag() {
  FName.clear();
  char32_t c = ReadChar();
  bool afterName = false;
  for (;;) {
    if (c == kEof) {
      RaiseExpected(">", c);
      return;
    }
    if (c == '>') break;
    if (IsBlank(c)) {
      afterName = !FName.empty();
    } else {
      // "</a b>" is no end tag of <ab>.
      if (afterName) RaiseExpected(">", c);
      afterName = false;
      Append(FName, c);
      ScanPlain<true>(FName, kStopName);
    }
    c = ReadChar();
  }
  if (FTagDepth == 0) {
    throw platform::rtl::EListError(
        Format("Error reading %s: end tag %s has no open element at line %d, col %d, pos %d",
               {FFileName, FName, FLine, FCol, Position()}));
  }
  --FTagDepth;
  const std::string& expected = FTagStack[FTagDepth];
  if (FName != expected) {
    RaiseException(Format("end tag %s does not match start tag %s", {FName, expected}));
  }
  if (OnElementEnd) OnElementEnd(*this, FName);
}

// Reads name=value pairs into FAttributes up to one of the two terminator
// characters, which is returned (kEof at the end of input). A start tag
// (uniqueNames) may not name an attribute twice: such a document is not
// well-formed XML. Pseudo-attributes of processing instructions are free text
// to XML and may repeat.
char32_t TSVGXMLReader::ParseAttributes(std::string_view terminators, bool uniqueNames) {
  char32_t c = ReadWhiteSpace();
  FAttrName.clear();
  bool afterValue = false;
  // Set by blanks after a name: only "=" may follow. A name without a value
  // would otherwise be lost, or joined to the next name.
  bool afterName = false;
  for (;;) {
    if (c == kEof) {
      RaiseExpected(">", c);
      return kEof;
    }
    if (c == static_cast<unsigned char>(terminators[0]) ||
        c == static_cast<unsigned char>(terminators[1])) {
      if (!FAttrName.empty()) RaiseExpected("=", c);
      if (uniqueNames) CheckRepeatedNames();
      return c;
    }
    if (IsBlank(c)) {
      afterValue = false;
      afterName = !FAttrName.empty();
    } else if (c == '=') {
      if (FAttrName.empty()) RaiseException("attribute without a name");
      afterName = false;
      ParseAttrValue(FAttrValue);
      if (uniqueNames && IsRepeatedName(FAttrName)) {
        // When a handler lets the reading go on, the first value is kept.
        RaiseException(Format("attribute %s is repeated", {FAttrName}));
      } else {
        FAttributes.AddPair(FAttrName, FAttrValue);
      }
      FAttrName.clear();
      // The scratch value is kept for the next attribute, unless it grew
      // for a long one (an embedded image) that now lives in the list.
      if (FAttrValue.capacity() > kKeptScratch) std::string().swap(FAttrValue);
      afterValue = true;
    } else {
      if (afterValue) {
        RaiseException("Unexpected character");
        afterValue = false;
      } else if (afterName) {
        RaiseExpected("=", c);
        afterName = false;
      }
      Append(FAttrName, c);
      ScanPlain<true>(FAttrName, kStopName);
    }
    c = ReadChar();
  }
}

namespace {
constexpr int kScannedAttributes = 16;

std::string_view NameOfLine(const std::string& line) {
  return std::string_view(line).substr(0, line.find('='));
}
}  // namespace

// Whether a short attribute list being read already holds the name; a long
// list is checked once it is complete (CheckRepeatedNames), so that finding a
// repeat costs no index as large as the list.
bool TSVGXMLReader::IsRepeatedName(std::string_view name) {
  const int count = FAttributes.Count();
  if (count >= kScannedAttributes) return false;
  for (int i = 0; i < count; ++i) {
    if (NameOfLine(FAttributes[i]) == name) return true;
  }
  return false;
}

void TSVGXMLReader::CheckRepeatedNames() {
  const int count = FAttributes.Count();
  if (count <= kScannedAttributes) return;
  std::vector<uint32_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0u);
  const auto nameAt = [this](uint32_t i) { return NameOfLine(FAttributes[static_cast<int>(i)]); };
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const std::string_view na = nameAt(a), nb = nameAt(b);
    return na != nb ? na < nb : a < b;
  });
  for (size_t i = 1; i < order.size(); ++i) {
    if (nameAt(order[i]) == nameAt(order[i - 1])) {
      RaiseException(Format("attribute %s is repeated", {std::string(nameAt(order[i]))}), false);
    }
  }
}

void TSVGXMLReader::ParseAttrValue(std::string& value) {
  value.clear();
  const char32_t quote = ReadWhiteSpace();
  if (quote != '"' && quote != '\'') {
    RaiseExpected("\"", quote);
    if (quote == kEof) return;
  }
  const uint8_t stop = quote == '"' ? kStopDQuote : quote == '\'' ? kStopSQuote : 0;
  for (;;) {
    if (stop != 0) ScanPlain<true>(value, stop);
    const char32_t c = ReadChar();
    if (c == kEof) {
      RaiseExpected("\"", c);
      return;
    }
    if (c == quote && !FIsEntity) return;
    Append(value, c);
  }
}

void TSVGXMLReader::ParseDeclaration(int docTypeDepth) {
  const char32_t c = ReadWhiteSpace();
  if (c == '-') {
    const char32_t next = ReadCharRaw();
    if (next == '-') {
      ParseComment();
      return;
    }
    RaiseExpected("-", next);
    if (next != '>' && next != kEof) SkipDeclaration();
  } else if (FRootStarted && FTagDepth == 0 && !FFragment) {
    // After the root only comments, instructions and blanks may follow.
    RaiseException("markup after the root element");
    if (c != '>' && c != kEof) SkipDeclaration();
  } else if ((c == 'D' && Eval("OCTYPE")) || (c == 'd' && Eval("octype"))) {
    ParseDocType(docTypeDepth);
  } else if (c == 'E' && Eval("NTITY")) {
    ParseEntityDecl();
  } else if (c == '[') {
    if (Eval("CDATA[")) {
      // Character data of no element.
      if (FTagDepth == 0 && docTypeDepth == 0 && !FFragment) RaiseException("CDATA section outside the root element");
      ParseCData();
      return;
    }
    const char32_t next = ReadCharRaw();
    RaiseExpected("CDATA[", next);
    if (next != '>' && next != kEof) SkipDeclaration();
  } else {
    // Other declarations (ELEMENT, ATTLIST, NOTATION...) are not needed, and
    // belong in a document type declaration: elsewhere skipping one would
    // silently drop the content up to its ">".
    if (docTypeDepth == 0) RaiseException("declaration outside the document type declaration");
    if (c != '>') SkipDeclaration();
  }
}

// A quoted literal (an attribute default, a system identifier) may hold ">".
void TSVGXMLReader::SkipDeclaration() {
  char32_t quote = 0;
  for (;;) {
    ScanPlain<false>(FText, kStopDecl);
    const char32_t c = ReadCharRaw();
    if (c == kEof) {
      RaiseExpected(quote != 0 ? CharText(quote) : ">", c);
      return;
    }
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return;
    }
  }
}

// Called after "<!--". A comment ends at the first "--", which must be
// followed by ">": "--" inside a comment (as a nested "<!--" or "-->" has it)
// and "--->" are not well-formed. A handler that lets the reading go on gets
// the text up to the next "-->", hyphens included.
void TSVGXMLReader::ParseComment() {
  FText.clear();
  for (;;) {
    ScanPlain<true>(FText, kStopComment);
    const char32_t c = ReadCharRaw();
    if (c == kEof) {
      RaiseException("unclosed comment");
      break;
    }
    if (c == '-' && Eval("-")) {
      if (Eval("->")) {
        Skip(2);
        break;
      }
      RaiseException("\"--\" inside a comment");
    }
    Append(FText, c);
  }
  if (OnComment) OnComment(*this, FText);
}

void TSVGXMLReader::ParseCData() {
  Skip(6);  // "CDATA["
  FText.clear();
  for (;;) {
    ScanPlain<true>(FText, kStopCData);
    const char32_t c = ReadCharRaw();
    if (c == kEof) {
      RaiseException("unclosed CDATA section");
      break;
    }
    if (c == ']' && Eval("]>")) {
      Skip(2);
      break;
    }
    Append(FText, c);
  }
  if (!FText.empty() && FTagDepth > 0 && OnCData) OnCData(*this, FText);
}

void TSVGXMLReader::ParseDocType(int docTypeDepth) {
  if (docTypeDepth >= kMaxDocTypeDepth) {
    RaiseLimit(
        Format("document type declarations nested deeper than %d levels", {kMaxDocTypeDepth}));
  }
  Skip(6);  // "OCTYPE"
  FTags.Clear();
  std::string token;
  char32_t c = ReadCharRaw();
  for (;;) {
    if (c == kEof) {
      RaiseExpected(">", c);
      return;
    }
    if (c == '>' || c == '[') break;
    if (IsBlank(c)) {
      if (!token.empty()) FTags.Add(std::move(token));
      token.clear();
    } else if (c == '"' || c == '\'') {
      const char32_t quote = c;
      Append(token, quote);
      for (c = ReadCharRaw(); c != quote && c != kEof; c = ReadCharRaw()) Append(token, c);
      if (c == kEof) {
        RaiseExpected(CharText(quote), c);
        return;
      }
      Append(token, quote);
    } else {
      Append(token, c);
    }
    c = ReadCharRaw();
  }
  if (!token.empty()) FTags.Add(std::move(token));
  if (OnDocTypeStart) OnDocTypeStart(*this, FTags);
  if (c == '[') {
    for (;;) {
      c = ReadWhiteSpace();
      if (c == ']' || c == kEof) break;
      if (c == '%') {
        // Their text would be markup of the subset itself, which is read
        // as written; say so rather than stumble over it later.
        RaiseException("parameter entity references (%name;) are not supported");
        while (c != ';' && c != kEof) c = ReadCharRaw();
        continue;
      }
      if (c != '<') {
        RaiseExpected("<", c);
        continue;
      }
      ParseNode(docTypeDepth + 1);
    }
    c = ReadWhiteSpace();
    if (c != '>') RaiseExpected(">", c);
  }
  if (OnDocTypeEnd) OnDocTypeEnd(*this);
}

// A quoted literal after optional blanks, read raw; false when none starts.
bool TSVGXMLReader::ReadQuotedLiteral(std::string& literal) {
  literal.clear();
  const char32_t quote = ReadWhiteSpace();
  if (quote != '"' && quote != '\'') {
    RaiseExpected("\"", quote);
    return false;
  }
  for (char32_t c = ReadCharRaw(); c != quote && c != kEof; c = ReadCharRaw()) Append(literal, c);
  return true;
}

// The optional "NDATA name" of an external entity; returns the next
// non-blank character.
char32_t TSVGXMLReader::ReadNotation(std::string& notation) {
  notation.clear();
  char32_t c = ReadWhiteSpace();
  if (c != 'N') return c;
  Skip(4);  // "DATA"
  c = ReadWhiteSpace();
  while (c != kEof && !IsBlank(c) && c != '>') {
    Append(notation, c);
    c = ReadCharRaw();
  }
  if (IsBlank(c)) c = ReadWhiteSpace();
  return c;
}

void TSVGXMLReader::ParseEntityDecl() {
  Skip(5);  // "NTITY"
  char32_t c = ReadWhiteSpace();
  // Parameter entities share the list of general entities.
  if (c == '%') c = ReadWhiteSpace();
  std::string name;
  while (c != kEof && !IsBlank(c)) {
    Append(name, c);
    c = ReadCharRaw();
  }
  c = ReadWhiteSpace();
  std::string value, publicId, systemId, notation;
  if (c == 'S') {
    Skip(5);  // "YSTEM"
    if (!ReadQuotedLiteral(systemId)) return;
    c = ReadNotation(notation);
    if (OnEntity) OnEntity(*this, name, value, publicId, systemId, notation);
  } else if (c == 'P') {
    Skip(5);  // "UBLIC"
    if (!ReadQuotedLiteral(publicId) || !ReadQuotedLiteral(systemId)) return;
    c = ReadNotation(notation);
    if (OnEntity) OnEntity(*this, name, value, publicId, systemId, notation);
  } else if (c == '"' || c == '\'') {
    const char32_t quote = c;
    // References in the literal stay as written until the entity is used.
    for (c = ReadCharRaw(); c != quote && c != kEof; c = ReadCharRaw()) Append(value, c);
    AddEntity(name, value);
    if (OnEntity) OnEntity(*this, name, value, publicId, systemId, notation);
    c = ReadWhiteSpace();
  } else {
    RaiseExpected("\"", c);
    return;
  }
  if (c != '>') RaiseExpected(">", c);
}

namespace {

// The name="value" pairs that open a processing instruction's data (as an
// xml-stylesheet instruction has them), values as written; reading stops at
// the first text that is no such pair.
void PseudoAttributes(std::string_view aData, TStringList& aList) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < aData.size() && blank(aData[at])) ++at;
  };
  for (;;) {
    skipBlanks();
    const size_t nameStart = at;
    while (at < aData.size() && !blank(aData[at]) && aData[at] != '=') ++at;
    if (at == nameStart) return;
    const std::string_view name = aData.substr(nameStart, at - nameStart);
    skipBlanks();
    if (at >= aData.size() || aData[at] != '=') return;
    ++at;
    skipBlanks();
    if (at >= aData.size() || (aData[at] != '"' && aData[at] != '\'')) return;
    const size_t close = aData.find(aData[at], at + 1);
    if (close == std::string_view::npos) return;
    aList.AddPair(std::string(name), std::string(aData.substr(at + 1, close - at - 1)));
    at = close + 1;
  }
}

}  // namespace

// The data is kept as written, from the first character after the blanks
// that follow the target up to "?>"; the pairs it opens with are handed out
// as attributes too.
void TSVGXMLReader::ParseProcessingInstr() {
  FName.clear();
  char32_t c = ReadChar();
  while (c != kEof && !IsBlank(c) && c != '?') {
    Append(FName, c);
    c = ReadChar();
  }
  FText.clear();
  while (IsBlank(c)) c = ReadCharRaw();
  for (;;) {
    if (c == kEof) {
      RaiseExpected("?>", c);
      return;
    }
    if (c == '?' && Eval(">")) {
      Skip(1);
      break;
    }
    Append(FText, c);
    ScanPlain<true>(FText, kStopPI);
    c = ReadCharRaw();
  }
  FAttributes.Clear();
  PseudoAttributes(FText, FAttributes);
  if (OnProcessingInstr) OnProcessingInstr(*this, FName, FAttributes);
}

void TSVGXMLReader::ParseXMLDeclaration() {
  Skip(3);  // "xml"
  FAttributes.Clear();
  char32_t c = ParseAttributes("?>", false);
  if (c == kEof) return;
  const int index = FAttributes.IndexOfName("encoding");
  if (index >= 0 && FForceEncoding == nullptr) {
    ApplyDeclaredEncoding(AsciiLower(FAttributes.ValueFromIndex(index)));
  }
  if (c == '?') {
    c = ReadChar();
    if (c != '>') RaiseExpected(">", c);
  }
  if (OnXMLDeclaration) OnXMLDeclaration(*this, FAttributes);
}

// A declaration can only describe the bytes the reader already decodes in a
// compatible way: the ASCII text of the declaration itself was read with the
// current encoding. Switching between a UTF-16 and a byte-based encoding
// would garble every character after it, and "utf-16" names no byte order,
// so the byte order found from the byte-order mark is kept.
// A name the reader does not know changes nothing: the text reads on in
// the current encoding, ASCII alike in every byte-based one, and a byte
// that does not decode becomes a replacement character, as in a document
// that says it is UTF-8, instead of the whole drawing being refused.
void TSVGXMLReader::ApplyDeclaredEncoding(const std::string& name) {
  const TEncoding* target = nullptr;
  if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii") {
    // ASCII text reads the same as UTF-8.
    target = TEncoding::UTF8();
  } else if (name == "utf-16" || name == "utf-16le" || name == "utf-16be") {
    target = IsUtf16Encoding(FEncoding) ? FEncoding : TEncoding::Unicode();
  } else if (name == "iso-8859-1" || name == "latin1" || name == "windows-1252" ||
             name == "cp1252") {
    // One table (Windows-1252, which gives the C1 range of ISO 8859-1
    // printable characters) for the names Windows and Unix tools write.
    target = TEncoding::ANSI();
  }
  if (target == nullptr) return;
  if (target == FEncoding || IsUtf16Encoding(target) != IsUtf16Encoding(FEncoding)) return;
  if (++FEncodingSwitches > kMaxEncodingSwitches) {
    RaiseLimit(Format("encoding changed more than %d times", {kMaxEncodingSwitches}));
  }
  SetEncoding(target);
}

// ---------------------------------------------------------------------------
// Errors

std::string TSVGXMLReader::Sample() const {
  if (FDepth == 0) return std::string();
  return FTop->GetSample();
}

void TSVGXMLReader::RaiseException(const std::string& message, bool mayContinue) {
  bool raise = true;
  if (OnError) {
    const auto clampInt = [](int64_t v) {
      return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    OnError(*this, -1, message, clampInt(FLine), clampInt(FCol), Sample(), FFileName,
            static_cast<int32_t>(static_cast<uint32_t>(Position())), raise);
  }
  if (!raise && mayContinue) return;
  throw EXmlReaderException(Format("Error reading %s: %s at line %d, col %d, pos %d",
                                   {FFileName, message, FLine, FCol, Position()}));
}

void TSVGXMLReader::RaiseExpected(std::string_view expected, char32_t found) {
  RaiseException(Format("\"%s\" expected \"%s\" found", {expected, CharText(found)}));
}

}  // namespace vekt
