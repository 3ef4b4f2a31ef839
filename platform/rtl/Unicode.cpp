/*
 * Converts text between UTF-8, UTF-16 and code points, and measures or cuts UTF-8 by code point.
 * The whole-string conversions loop over a position that the decoder moves on by at least one
 * unit, so they end on malformed input too, and pass each code point to the append function of the
 * other encoding. Malformed input becomes replacement characters instead of raising an error.
 */
#include "platform/rtl/Unicode.h"

namespace vekt::platform::rtl {

namespace {

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Allowed range of the second byte for a lead byte: narrowing it rejects
// overlong forms, encoded surrogates and values past U+10FFFF at the first
// byte where they become certain, so a bad sequence is replaced by one
// U+FFFD per maximal invalid prefix.
bool SecondByteOk(uint8_t lead, uint8_t b) {
  // With E0 80, for example, decoding stops after E0, and 80 is then replaced as a stray byte of
  // its own, giving two U+FFFD.
  switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return IsContinuation(b);
  }
}

}  // namespace

void Utf8Append(std::string& out, char32_t codePoint) {
  // Replaced before the length is chosen, so a bad value takes the three-byte branch.
  if (codePoint > 0x10FFFF || IsSurrogate(codePoint)) codePoint = kReplacementChar;
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    // U+00E9 becomes C3 A9: the top bits give 3 and the low six bits give 0x29.
    const char buf[2] = {static_cast<char>(0xC0 | (codePoint >> 6)),
                         static_cast<char>(0x80 | (codePoint & 0x3F))};
    out.append(buf, 2);
  } else if (codePoint < 0x10000) {
    const char buf[3] = {static_cast<char>(0xE0 | (codePoint >> 12)),
                         static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (codePoint & 0x3F))};
    out.append(buf, 3);
  } else {
    const char buf[4] = {static_cast<char>(0xF0 | (codePoint >> 18)),
                         static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)),
                         static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (codePoint & 0x3F))};
    out.append(buf, 4);
  }
}

char32_t Utf8Decode(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t lead = p[pos];
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // The lead is checked first because Utf8SequenceLength also gives lengths for C0, C1 and F5..F7,
  // which start no valid sequence.
  const size_t len = (lead >= 0xC2 && lead <= 0xF4) ? Utf8SequenceLength(lead) : 1;
  if (len == 1) {  // stray continuation, C0/C1 overlong lead or F5..FF
    ++pos;
    return kReplacementChar;
  }
  // Keeps the payload bits of the lead: for E2 82 AC the mask is 0x0F, and 2, 0x02, 0x2C combine
  // to U+20AC.
  char32_t cp = lead & (0xFF >> (len + 1));
  size_t i = pos + 1;
  for (size_t k = 1; k < len; ++k, ++i) {
    const bool ok = i < text.size() &&
                    (k == 1 ? SecondByteOk(lead, p[i]) : IsContinuation(p[i]));
    if (!ok) {
      // Stops at the offending byte, not after it, so that byte is decoded afresh: E2 41 gives
      // U+FFFD and then A.
      pos = i;
      return kReplacementChar;
    }
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  pos = i;
  return cp;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  size_t pos = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  while (pos < text.size()) {
    if (p[pos] < 0x80) {
      ++pos;
    } else {
      Utf8Decode(text, pos);
    }
    ++count;
  }
  return count;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for the whole result, as no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    Utf16Append(out, Utf8Decode(text, pos));
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] < 0x80) {
      out.push_back(static_cast<char>(text[pos++]));
      continue;
    }
    Utf8Append(out, Utf16Decode(text, pos));
  }
  return out;
}

size_t Utf8CutPoint(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  // text[cut] is the first byte left out. If it is a continuation byte, the cut moves back to its
  // lead: E2 82 AC limited to 2 bytes gives 0.
  size_t cut = maxBytes;
  while (cut > 0 && IsContinuation(static_cast<uint8_t>(text[cut]))) --cut;
  return cut;
}

size_t Utf8OffsetOfChar(std::string_view text, size_t charIndex) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Stray continuation bytes are passed over here, while Utf8Length counts them as characters,
    // so the two agree only on valid text.
    if (IsContinuation(static_cast<uint8_t>(text[i]))) continue;
    if (charIndex == 0) return i;
    --charIndex;
  }
  return text.size();
}

}  // namespace vekt::platform::rtl
