// The IRI, url()/local()/format() and data: URI readers of TSVGStringParser,
// and the percent and base64 decoding they use.

#include <cstring>
#include <vector>

#include "Common/Core/StringParser.h"
#include "Common/Core/StringUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

// Reads a reference in one pass over the characters: ReadIri gathers text in a buffer and uses the
// states below to decide which part of a TSVGIri that text becomes once a delimiter ends it. A
// data: URI is not split; its text after the colon becomes the path, which has the form that
// ReadDataUri expects. ReadDataUri then separates header from payload, decodes the payload into a
// stream and settles its media type from the header or, failing that, from the leading bytes. The
// readers of TSVGStringParser share the position FPos, so where one stops is where the next
// begins. Malformed percent or base64 data is thrown as ESvgParserException, while ReadIri reports
// a bad IRI through RaiseError and a false result.
enum class TIriState : uint8_t { Start, AfterScheme, Authority, Host, Port, Path, Query, Fragment };

// A backslash counts as a slash, so paths and authorities written with Windows separators are
// split in the same way.
bool IsSlash(char c) { return c == '/' || c == '\\'; }

// Splits "host:port" at the last colon outside an IPv6 literal.
void SplitHostPort(const std::string& authority, TSVGIri& iri) {
  // In "[::1]:80" the last colon is at 5 and the bracket at 4, so the host is "[::1]" and the port
  // "80". In "[::1]" the last colon, at 2, lies before the bracket and belongs to the address, so
  // the whole text is the host.
  const size_t colon = authority.rfind(':');
  const size_t bracket = authority.rfind(']');
  if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) {
    iri.SetHost(authority);
    return;
  }
  // The brackets of an IPv6 literal stay in the host. A colon at the very end gives an empty port,
  // since a view may be cut at its own length.
  iri.SetHost(std::string_view(authority).substr(0, colon));
  iri.SetPort(std::string_view(authority).substr(colon + 1));
}

// Returns -1 for a character that is no hex digit; the caller has to test for it before combining
// two digits into a byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes to bytes; raises on a malformed escape.
std::string PercentDecodeBytes(std::string_view text) {
  std::string bytes;
  // Three characters of an escape shrink to one byte, so the result is never longer than the text
  // and this one allocation is enough.
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 raises before text[i +
    // 2] could be read past the end.
    if (i + 2 >= text.size()) throw ESvgParserException("URI conversion error.");
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) throw ESvgParserException("URI conversion error.");
    // For "%2F" the digits are 2 and 15, and 2 * 16 + 15 = 47 is the code of "/".
    bytes += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop itself steps over the "%". Decoded output is not scanned
    // again, so "%2541" gives "%41" and not "A".
    i += 2;
  }
  return bytes;
}

// The padding sign "=" has no value here and gives -1 like any foreign character, so the decoder
// has to deal with it before calling this.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard base64. Whitespace (line breaks in long URIs) is skipped and the
// final padding may be left out; any other character, or data after the
// padding, is an error.
// Decodes into aOut, which has room for text.size() / 4 * 3 + 3 bytes;
// returns the number of bytes written.
size_t Base64DecodeInto(std::string_view text, uint8_t* aOut) {
  // Each symbol adds six bits and a byte is taken as soon as eight are waiting. For "TWFu" the
  // first two symbols are 19 and 22: 19 * 64 + 22 = 1238, shifted right by the 4 bits left over,
  // is 77, the letter "M". The next two symbols complete "a" and "n" and leave no bits.
  size_t count = 0;
  uint32_t accumulator = 0;
  int bits = 0;
  size_t symbols = 0;
  size_t padding = 0;
  for (char c : text) {
    if (TSVGStringParser::IsWhiteSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = Base64Value(c);
    if (value < 0 || padding > 0) throw ESvgParserException("Invalid base64 data.");
    // Older bits are shifted out at the top of the accumulator. That loses nothing, because at
    // most 12 bits are waiting at any time and the rest have already been written.
    accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
    bits += 6;
    ++symbols;
    if (bits >= 8) {
      bits -= 8;
      aOut[count++] = static_cast<uint8_t>((accumulator >> bits) & 0xFF);
    }
  }
  // A lone last symbol holds six bits, too few for a byte, so a tail of 1 is an error. Padding, if
  // present, must fill up the group: "TQ==" has 2 + 2 = 4 and passes, "TQ=" has 3 and fails, "TQ"
  // without padding passes. This test runs after the bytes are written, so on an exception the
  // caller must discard what is in aOut.
  const size_t tail = symbols % 4;
  if (tail == 1 || padding > 2 || (padding > 0 && (tail + padding) % 4 != 0))
    throw ESvgParserException("Invalid base64 data.");
  return count;
}

// Name has to be in lower case, because MediaType lowers the requested name and then compares for
// equality.
struct TMediaType {
  std::string_view Name;
  TSVGMimeType Type;
};

constexpr TMediaType kMediaTypes[] = {
    {"image/bmp", mtImgBmp},       {"image/gif", mtImgGif},     {"image/jpeg", mtImgJpeg},
    {"image/jpg", mtImgJpeg},      {"image/png", mtImgPng},     {"image/svg+xml", mtImgSvg},
    {"font/ttf", mtFontTtf},       {"font/otf", mtFontOtf},     {"font/sfnt", mtFontSfnt},
    {"font/woff", mtFontWoff},     {"font/woff2", mtFontWoff2}, {"application/octet-stream", mtOctetStream}};

// Compares the whole name without regard to case. mtUnsupported is not an error: it tells
// ReadDataUri to look at the payload instead.
TSVGMimeType MediaType(std::string_view name) {
  const std::string lower = AsciiLower(name);
  for (const TMediaType& entry : kMediaTypes)
    if (entry.Name == lower) return entry.Type;
  return mtUnsupported;
}

// Returns a view into the same characters, so it is valid only as long as the text passed in. A
// text of nothing but white space gives an empty view.
std::string_view TrimSpaces(std::string_view aText) {
  while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && TSVGStringParser::IsWhiteSpace(aText.back())) aText.remove_suffix(1);
  return aText;
}

// The type of a decoded payload whose media type was not recognised.
TSVGMimeType SniffPayload(std::string_view bytes) {
  // Values above 0x7F do not fit a signed char, so the signatures are unsigned; memcmp compares
  // bytes as unsigned and is not affected by the sign of char in the view.
  static constexpr unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
  static constexpr unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  auto startsWith = [&](const unsigned char* signature, size_t size) {
    // The size is tested first so that a payload shorter than the signature is not read past its
    // end.
    return bytes.size() >= size && std::memcmp(bytes.data(), signature, size) == 0;
  };
  if (startsWith(kJpeg, sizeof kJpeg)) return mtImgJpeg;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return mtImgBmp;
  if (startsWith(kPng, sizeof kPng)) return mtImgPng;
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "GIF8") return mtImgGif;
  // Only the image formats above are tried. An SVG or font payload is therefore recognised by its
  // declared media type alone.
  return mtUnsupported;
}

}  // namespace

std::string SVGPercentDecode(std::string_view aText) {
  // All escapes are turned into bytes before UTF-8 is looked at, since one character may be spread
  // over several of them: "%C3%A9" is two escapes but the single character U+00E9.
  const std::string bytes = PercentDecodeBytes(aText);
  // Bytes that do not form UTF-8 become U+FFFD, so the result is valid text.
  std::string text;
  text.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    const uint8_t lead = static_cast<uint8_t>(bytes[pos]);
    if (lead < 0x80) {
      text += bytes[pos++];
      continue;
    }
    // Utf8Decode receives pos by reference and moves it past the bytes it used; nothing else
    // advances the loop in this branch.
    platform::rtl::Utf8Append(text, platform::rtl::Utf8Decode(bytes, pos));
  }
  return text;
}

bool TSVGStringParser::ReadIri(TSVGIri& aOutput) {
  ResetError();
  // Clears the result first, so parts of an earlier IRI cannot survive. "none" succeeds and leaves
  // this empty IRI.
  aOutput = TSVGIri::Empty();
  SkipWhiteSpace();
  if (ReadValue("none")) return true;
  if (FPos < 0) FPos = 0;

  // The state names the part that the buffer is collecting. In Start this is still open: the text
  // may turn out to be a scheme or a path.
  TIriState state = TIriState::Start;
  int depth = 0;
  std::string buffer;
  auto takePath = [&] {
    aOutput.SetPath(buffer);
    buffer.clear();
  };
  auto takeHost = [&] {
    // Without user information the buffer can still hold "host:port" and must be split. After "@"
    // a colon has already moved the state to Port, so the buffer is the host alone.
    if (state == TIriState::Authority) SplitHostPort(buffer, aOutput);
    else aOutput.SetHost(buffer);
    buffer.clear();
  };
  const char* data = Text();
  while (FPos < FLength) {
    // The position is already on the following character while c is handled; the test for a second
    // slash and the cut after "data:" depend on this.
    const char c = data[FPos++];
    switch (c) {
      case '#':
        if (state == TIriState::Fragment) {
          buffer += c;
          break;
        }
        if (state == TIriState::Query) aOutput.SetQuery(buffer), buffer.clear();
        else takePath();
        state = TIriState::Fragment;
        break;
      case '?':
        // A "?" inside the query or the fragment is part of it.
        if (state == TIriState::Query || state == TIriState::Fragment) {
          buffer += c;
          break;
        }
        takePath();
        state = TIriState::Query;
        break;
      case '(':
        ++depth;
        buffer += c;
        break;
      case ')':
        // A closing parenthesis without a partner ends the IRI, as in the text inside url(...).
        // For "a(1).svg)" the depth goes 1, 0, -1, so "a(1).svg" is kept and the position is
        // behind the last parenthesis.
        if (--depth < 0) goto finished;
        buffer += c;
        break;
      case '/':
      case '\\':
        // Two slashes are taken together, because they open an authority at the start or after a
        // scheme. Elsewhere in the path they are reduced to one, while a query or fragment keeps
        // both.
        if (FPos < FLength && IsSlash(data[FPos])) {
          ++FPos;
          switch (state) {
            case TIriState::Start:
              // Text before the slashes makes this a path, not an authority.
              if (!buffer.empty()) {
                buffer += '/';
                state = TIriState::Path;
                break;
              }
              state = TIriState::Authority;
              break;
            case TIriState::AfterScheme: state = TIriState::Authority; break;
            case TIriState::Authority:
            case TIriState::Host:
              // takeHost looks at the state to decide whether to split off a port, so it has to
              // run before the state becomes Path.
              takeHost();
              buffer += '/';
              state = TIriState::Path;
              break;
            case TIriState::Port:
              aOutput.SetPort(buffer);
              buffer = "/";
              state = TIriState::Path;
              break;
            case TIriState::Path: buffer += '/'; break;
            case TIriState::Query:
            case TIriState::Fragment: buffer += "//"; break;
          }
          break;
        }
        // In Start the buffer is kept: the "images" of "images/a.png" proves to be the first piece
        // of a path. After an authority the buffer is stored and emptied, so that the path begins
        // with its slash.
        switch (state) {
          case TIriState::Start:
          case TIriState::AfterScheme: state = TIriState::Path; break;
          case TIriState::Authority:
          case TIriState::Host:
            takeHost();
            state = TIriState::Path;
            break;
          case TIriState::Port:
            aOutput.SetPort(buffer);
            buffer.clear();
            state = TIriState::Path;
            break;
          default: break;
        }
        // Either kind of slash is stored as "/", in a query or fragment too: "dir\a.svg" becomes
        // "dir/a.svg".
        buffer += '/';
        break;
      case ':':
        if (state == TIriState::Start) {
          buffer += ':';
          if (platform::rtl::Utf8Length(buffer) == 2) {  // a drive letter such as C:
            state = TIriState::Path;
            break;
          }
          state = TIriState::AfterScheme;
          // The rest is taken as it stands, since "/", "?" or "#" in it must not be read as
          // delimiters. "data:image/png;base64,AAAA" gives the path "image/png;base64,AAAA", and
          // the whole text is consumed.
          if (StartsWithNoCase(buffer, "data")) {
            aOutput.SetScheme(isData);
            aOutput.SetPath(View().substr(static_cast<size_t>(FPos)));
            FPos = FLength;
            return true;
          }
          if (StartsWithNoCase(buffer, "file")) {
            aOutput.SetScheme(isFile);
            buffer.clear();
          } else if (StartsWithNoCase(buffer, "res")) {
            aOutput.SetScheme(isResource);
            buffer.clear();
          }
          // "https" is tested before "http", which is its prefix and would match it as well. A
          // scheme that is not listed stays in the buffer, so "mailto:x" ends up as the path
          // "mailto:x".
          if (StartsWithNoCase(buffer, "https")) {
            aOutput.SetScheme(isHTTPS);
            buffer.clear();
          } else if (StartsWithNoCase(buffer, "http")) {
            aOutput.SetScheme(isHTTP);
            buffer.clear();
          }
          break;
        }
        // This state is entered only after "@", so a colon here can only introduce the port.
        if (state == TIriState::Host) {
          aOutput.SetHost(buffer);
          buffer.clear();
          state = TIriState::Port;
          break;
        }
        // In the authority the colon may belong to the user information or
        // precede a port; which one is known at "@" or at the path.
        buffer += ':';
        break;
      case '@':
        if (state == TIriState::Authority) {
          aOutput.SetUserInfo(buffer);
          buffer.clear();
          state = TIriState::Host;
          break;
        }
        buffer += '@';
        break;
      default:
        buffer += c;
        break;
    }
  }
finished:
  // Blanks after an IRI are not part of it (one inside is written %20):
  // href="#a " names #a, as browsers read it.
  while (!buffer.empty() && IsWhiteSpace(buffer.back())) buffer.pop_back();
  switch (state) {
    case TIriState::Fragment: aOutput.SetFragment(buffer); break;
    case TIriState::Query: aOutput.SetQuery(buffer); break;
    case TIriState::Start:
    case TIriState::AfterScheme:
    case TIriState::Path: aOutput.SetPath(buffer); break;
    case TIriState::Authority:
    case TIriState::Host:
    case TIriState::Port:
      RaiseError("Error parsing iri/uri.");
      return false;
  }
  // "#a" has a fragment and no path, so it refers to the same document. "a.svg#b", and also an
  // empty text, are given the file scheme.
  if (aOutput.GetScheme() == isUnknown) {
    if (!aOutput.GetPath().empty() || aOutput.GetFragment().empty()) aOutput.SetScheme(isFile);
    else aOutput.SetScheme(isLocalFragment);
  }
  return true;
}

// Leaves the closing parenthesis unread in both forms, so the caller has to step over it. aOutput
// changes only when the opening was found.
bool TSVGStringParser::ReadBracketed(std::string_view aOpening, std::string& aOutput) {
  ResetError();
  SkipWhiteSpace();
  if (!ReadValue(aOpening)) return false;
  std::string text;
  const char* data = Text();
  while (FPos < FLength) {
    const char c = data[FPos];
    if (c == ')') break;
    ++FPos;
    if (c != '"' && c != '\'') {
      text += c;
      continue;
    }
    // Inside quotes only the same quote ends the value, so a parenthesis or the other quote may
    // occur in it. Reading stops after the closing quote; if that is missing, the rest of the text
    // is taken and the result is still true.
    const int32_t start = FPos;
    while (FPos < FLength && data[FPos] != c) ++FPos;
    text.append(data + start, static_cast<size_t>(FPos - start));
    if (FPos < FLength) {
      ++FPos;
      break;
    }
  }
  aOutput = std::move(text);
  return true;
}

bool TSVGStringParser::ReadUrl(std::string& aOutput) { return ReadBracketed("url(", aOutput); }

bool TSVGStringParser::ReadLocal(std::string& aOutput) { return ReadBracketed("local(", aOutput); }

bool TSVGStringParser::ReadFormat(std::string& aOutput) { return ReadBracketed("format(", aOutput); }

// Expects the position behind "data:". The position moves to the end only after decoding
// succeeded, because an exception leaves before that assignment.
TSVGMimeType TSVGStringParser::ReadData(platform::rtl::TStream& aStream) {
  ResetError();
  if (FPos < 0) FPos = 0;
  const TSVGMimeType result = ReadDataUri(View().substr(static_cast<size_t>(FPos)), aStream);
  FPos = FLength;
  return result;
}

// Writes at the current position of the stream and returns with the position set back there, ready
// for reading the payload.
TSVGMimeType ReadDataUri(std::string_view aText, platform::rtl::TStream& aStream) {
  // The first comma ends the header; later ones belong to the payload.
  const size_t comma = aText.find(',');
  if (comma == std::string_view::npos) throw ESvgParserException("Invalid data URI.");

  // Header: media type, then ";"-separated parameters up to the comma.
  const std::string_view header = aText.substr(0, comma);
  const size_t semicolon = header.find(';');
  // Spaces around the type and its parameters ("image/png; base64") are
  // written by hand-made documents and read by browsers: they are dropped.
  TSVGMimeType result = MediaType(TrimSpaces(header.substr(0, semicolon)));
  bool base64 = false;
  if (semicolon != std::string_view::npos) {
    std::string_view parameters = header.substr(semicolon + 1);
    // base64 is accepted at any place among the parameters, and others, such as a charset, are
    // passed over.
    while (!parameters.empty()) {
      const size_t next = parameters.find(';');
      if (AsciiLower(TrimSpaces(parameters.substr(0, next))) == "base64") base64 = true;
      if (next == std::string_view::npos) break;
      parameters.remove_prefix(next + 1);
    }
  }

  std::string_view payload = aText.substr(comma + 1);
  const int64_t start = aStream.GetPosition();
  if (base64) {
    // A payload may be percent-encoded as any URI (a "+" or "/" written as
    // "%2B" or "%2F"): it is decoded before the base64 is read.
    std::string unescaped;
    // The unescaped text is declared outside this block because payload becomes a view of it and
    // is used until the decoding is done.
    if (payload.find('%') != std::string_view::npos) {
      unescaped = PercentDecodeBytes(payload);
      payload = unescaped;
    }
    // Decoded in place into the stream, without a copy of the bytes; a
    // payload that does not decode leaves the stream as it was.
    const int64_t oldSize = aStream.GetSize();
    // An upper bound taken before white space and padding are known: 7 symbols give 5 bytes and
    // have room for 6.
    const size_t room = payload.size() / 4 * 3 + 3;
    std::vector<uint8_t> bytes;
    auto* memory = dynamic_cast<platform::rtl::TMemoryStream*>(&aStream);
    size_t count = 0;
    try {
      // Decoding in place is limited to a position at the end of a memory stream. The size is
      // first raised to the bound and then cut to the real count, which would cut off existing
      // data if any followed.
      if (memory && start == oldSize) {
        memory->SetSize(start + static_cast<int64_t>(room));
        count = Base64DecodeInto(payload, memory->Memory() + start);
        memory->SetSize(start + static_cast<int64_t>(count));
      } else {
        // The other streams receive the bytes only after the whole payload was decoded, so bad
        // data throws before anything is written.
        bytes.resize(room);
        count = Base64DecodeInto(payload, bytes.data());
        aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(count));
      }
    } catch (...) {
      if (memory && start == oldSize) memory->SetSize(oldSize);
      throw;
    }
    aStream.SetPosition(start);
    // room is at least 3, so an empty vector means that the bytes were decoded in place. The
    // address is fetched again because changing the size may have moved the memory.
    const uint8_t* decoded = bytes.empty() ? memory->Memory() + start : bytes.data();
    if (result == mtUnsupported) result = SniffPayload(std::string_view(reinterpret_cast<const char*>(decoded), count));
    return result;
  }
  // Decoded completely before writing, so a malformed escape leaves the stream untouched.
  const std::string bytes = PercentDecodeBytes(payload);
  aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  aStream.SetPosition(start);
  if (result == mtUnsupported) result = SniffPayload(bytes);
  return result;
}

}  // namespace vekt
