#include "platform/codecs/PngDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vekt::platform::codecs {

namespace {

constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxCodeLengthBits = 7;
constexpr size_t kMaxMatch = 258;
constexpr uint32_t kMaxDistance = 32768;
// Symbols gathered before a block is written: enough that the code tables
// cost little, few enough that the codes follow the picture's changes.
constexpr size_t kBlockSymbols = 32768;
constexpr int kHashBits = 15;
constexpr size_t kLongRun = 32;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block header lists the code lengths' own lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length code (0 for 257) of a match length of 3 to 258.
int LengthCode(size_t aLength) {
  const uint32_t x = static_cast<uint32_t>(aLength - 3);
  if (x < 8) return static_cast<int>(x);
  if (x == 255) return 28;
  const int top = std::bit_width(x) - 1;
  return 4 * (top - 1) + static_cast<int>((x >> (top - 2)) & 3);
}

// The distance code of a distance of 1 to 32768.
int DistanceCode(uint32_t aDistance) {
  const uint32_t x = aDistance - 1;
  if (x < 4) return static_cast<int>(x);
  const int top = std::bit_width(x) - 1;
  return 2 * top + static_cast<int>((x >> (top - 1)) & 1);
}

// How many of the first aLimit bytes at aA and aB are equal, eight at a time.
size_t MatchLength(const uint8_t* aA, const uint8_t* aB, size_t aLimit) {
  size_t n = 0;
  while (n + 8 <= aLimit) {
    uint64_t a, b;
    std::memcpy(&a, aA + n, 8);
    std::memcpy(&b, aB + n, 8);
    if (const uint64_t diff = a ^ b) return n + static_cast<size_t>(std::countr_zero(diff) / 8);
    n += 8;
  }
  while (n < aLimit && aA[n] == aB[n]) ++n;
  return n;
}

// zlib's checksum (Adler-32) of aSize more bytes. The sums are reduced
// every 5552 bytes, the most that cannot overflow 32 bits; with SSE2 sixteen
// bytes are added at a time.
uint32_t Adler32(uint32_t aAdler, const uint8_t* aData, size_t aSize) {
  constexpr uint32_t kBase = 65521;
  constexpr size_t kMaxRun = 5552;
  uint32_t a = aAdler & 0xFFFF, b = aAdler >> 16;
  while (aSize > 0) {
    size_t run = std::min(aSize, kMaxRun);
    aSize -= run;
#if defined(__SSE2__)
    const size_t blocks = run / 16;
    if (blocks > 0) {
      // Over n bytes, b grows by n * a plus each byte times its distance
      // from the end: (blocks still to come) * 16 for the bytes of earlier
      // blocks, and 16 down to 1 within its own block.
      const __m128i zero = _mm_setzero_si128();
      const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
      const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
      __m128i sums = zero, prefix = zero, weighted = zero;
      for (size_t k = 0; k < blocks; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(aData + 16 * k));
        prefix = _mm_add_epi32(prefix, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
      }
      uint32_t lanes[4];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sums);
      const uint64_t byteSum = uint64_t{lanes[0]} + lanes[2];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), prefix);
      const uint64_t prefixSum = uint64_t{lanes[0]} + lanes[2];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), weighted);
      const uint64_t weightedSum = uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
      const size_t n = 16 * blocks;
      b = static_cast<uint32_t>((b + uint64_t{a} * n + 16 * prefixSum + weightedSum) % kBase);
      a = static_cast<uint32_t>((a + byteSum) % kBase);
      aData += n;
      run -= n;
    }
#endif
    for (size_t i = 0; i < run; ++i) {
      a += aData[i];
      b += a;
    }
    aData += run;
    a %= kBase;
    b %= kBase;
  }
  return b << 16 | a;
}

// Huffman code lengths of at most aLimit bits for aCount symbols of the
// given frequencies. Every used symbol gets a length, and at least two
// symbols do, so that each code is complete, as every decoder accepts.
void CodeLengths(const uint32_t* aFreq, int aCount, int aLimit, uint8_t* aLengths) {
  std::array<uint16_t, 288> symbols;
  int used = 0;
  for (int i = 0; i < aCount; ++i)
    if (aFreq[i]) symbols[used++] = static_cast<uint16_t>(i);
  for (int i = 0; used < 2 && i < aCount; ++i)
    if (!aFreq[i]) symbols[used++] = static_cast<uint16_t>(i);
  std::fill(aLengths, aLengths + aCount, uint8_t{0});
  // The leaves in rising frequency, equal ones in the order gathered: each
  // key holds the frequency above the place, so a plain sort of the keys
  // keeps that order.
  std::array<uint64_t, 288> keys;
  for (int i = 0; i < used; ++i)
    keys[i] = uint64_t{std::max<uint32_t>(aFreq[symbols[i]], 1)} << 16 | static_cast<uint64_t>(i);
  std::sort(keys.begin(), keys.begin() + used);
  std::array<uint16_t, 288> gathered;
  std::copy_n(symbols.begin(), used, gathered.begin());
  // Two queues: the leaves in rising frequency, and the inner nodes, which
  // are made in rising frequency too.
  std::array<uint64_t, 2 * 288> weight;
  std::array<uint16_t, 2 * 288> parent;
  for (int i = 0; i < used; ++i) {
    weight[i] = keys[i] >> 16;
    symbols[i] = gathered[keys[i] & 0xFFFF];
  }
  int leaf = 0, inner = used, next = used;
  auto take = [&]() {
    if (leaf < used && (inner >= next || weight[leaf] <= weight[inner])) return leaf++;
    return inner++;
  };
  for (; next < 2 * used - 1; ++next) {
    const int a = take(), b = take();
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<uint16_t>(next);
  }
  // Depths from the root down; the inner nodes come after their children.
  std::array<uint8_t, 2 * 288> depth;
  depth[2 * used - 2] = 0;
  // Leaves deeper than the limit are counted together one past it.
  std::array<int, kMaxBits + 2> perLength{};
  for (int i = 2 * used - 3; i >= 0; --i) {
    depth[i] = static_cast<uint8_t>(std::min(depth[parent[i]] + 1, 255));
    if (i < used) ++perLength[std::min<int>(depth[i], aLimit + 1)];
  }
  // Lengths beyond the limit become the limit, and shorter codes are
  // lengthened until the code fits again.
  perLength[aLimit] += perLength[aLimit + 1];
  uint32_t total = 0;
  for (int i = aLimit; i > 0; --i) total += static_cast<uint32_t>(perLength[i]) << (aLimit - i);
  while (total > (1u << aLimit)) {
    --perLength[aLimit];
    for (int i = aLimit - 1; i > 0; --i) {
      if (perLength[i]) {
        --perLength[i];
        perLength[i + 1] += 2;
        break;
      }
    }
    --total;
  }
  // The rarest symbols take the longest codes.
  int at = 0;
  for (int length = aLimit; length > 0; --length)
    for (int k = perLength[length]; k > 0; --k) aLengths[symbols[at++]] = static_cast<uint8_t>(length);
}

// Canonical codes for the lengths, bit-reversed: the stream is written from
// the least significant bit.
void Codes(const uint8_t* aLengths, int aCount, uint16_t* aCodes) {
  int perLength[kMaxBits + 1] = {};
  for (int i = 0; i < aCount; ++i) ++perLength[aLengths[i]];
  perLength[0] = 0;
  uint32_t next[kMaxBits + 2] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < aCount; ++i) {
    const int length = aLengths[i];
    if (!length) continue;
    // The code's 16 bits reversed by swapping halves, bytes, nibbles,
    // pairs and bits, then moved down to its length.
    uint32_t c = next[length]++;
    c = (c & 0x00FF) << 8 | (c >> 8 & 0x00FF);
    c = (c & 0x0F0F) << 4 | (c >> 4 & 0x0F0F);
    c = (c & 0x3333) << 2 | (c >> 2 & 0x3333);
    c = (c & 0x5555) << 1 | (c >> 1 & 0x5555);
    aCodes[i] = static_cast<uint16_t>(c >> (16 - length));
  }
}

}  // namespace

TPngDeflate::TPngDeflate(size_t aRowBytes, size_t aRows) : FRowBytes(std::max<size_t>(aRowBytes, 1)) {
  // A small picture gets a window that holds all of it and a hash table of
  // about one entry for four bytes.
  const size_t total = FRowBytes * std::max<size_t>(aRows, 1);
  Reserve(std::min(total, kMaxDistance + std::max<size_t>(2 * FRowBytes, 2 * kMaxDistance)));
  const int hashBits = std::clamp(static_cast<int>(std::bit_width(total)) - 2, 8, kHashBits);
  FHash.resize(size_t{1} << hashBits);
  FHashShift = 32 - hashBits;
  FSymbolCapacity = std::min(kBlockSymbols, total) + FRowBytes;
  FSymbols.reset(new uint32_t[FSymbolCapacity]);
  // A zlib header: deflate with a 32 KiB window, fastest compression.
  FOut.push_back(0x78);
  FOut.push_back(0x01);
}

void TPngDeflate::AddRow() {
  uint8_t* const window = FWindow.get();
  uint8_t* const row = window + FEnd;
  const size_t n = FRowBytes;
  const uint64_t rowStart = FStart + FEnd;
  // The row above, within reach of a match.
  const bool up = FEnd >= FRowBytes && FRowBytes <= kMaxDistance;
  // A row adds at most one symbol a byte.
  if (FSymbolCount >= kBlockSymbols || FSymbolCount + n > FSymbolCapacity) FlushBlock(false);
  size_t i = 0;
  while (i < n) {
    const size_t rest = n - i;
    const uint8_t* const at = row + i;
    const size_t back = FEnd + i;
    size_t length = back >= 4 ? MatchLength(at, at - 4, rest) : 0;
    uint32_t distance = 4;
    // A long run of one colour is taken as it is: looking further would
    // read it twice more for a few bits.
    if (length >= kLongRun) {
      Match(length, distance);
      i += length;
      continue;
    }
    if (up) {
      const size_t above = MatchLength(at, at - FRowBytes, rest);
      // A match with the row above costs more bits for its distance.
      if (above > length + 1) length = above, distance = static_cast<uint32_t>(FRowBytes);
    }
    if (rest >= 4) {
      // Any earlier place with the same four bytes, found through a hash.
      uint32_t four;
      std::memcpy(&four, at, 4);
      const uint32_t hash = (four * 2654435761u) >> FHashShift;
      const uint64_t here = rowStart + i;
      const uint64_t seen = FHash[hash];
      FHash[hash] = static_cast<uint32_t>(here);
      // Positions are kept in 32 bits: the earlier one is rebuilt below
      // this one.
      const uint64_t candidate = (here & ~uint64_t{0xFFFFFFFF}) | seen;
      if (candidate < here && here - candidate <= kMaxDistance && candidate >= FStart &&
          here - candidate != distance) {
        const size_t found = MatchLength(at, window + (candidate - FStart), rest);
        if (found >= 5 && found > length + 1) length = found, distance = static_cast<uint32_t>(here - candidate);
      }
    }
    if (length >= 4) {
      Match(length, distance);
      i += length;
    } else {
      Literal(*at);
      ++i;
    }
  }
  FAdler = Adler32(FAdler, row, n);
  FEnd += n;
}

// Room for the row is made when the row is asked for, not after the one
// before, so that none is made after the last: the last 32 KiB move to the
// front.
uint8_t* TPngDeflate::NextRow() {
  if (FEnd + FRowBytes > FWindowSize) {
    uint8_t* const window = FWindow.get();
    const size_t keep = std::min<size_t>(FEnd, kMaxDistance);
    std::memmove(window, window + FEnd - keep, keep);
    FStart += FEnd - keep;
    FEnd = keep;
    // More rows than announced still find room.
    if (FEnd + FRowBytes > FWindowSize) Reserve(FEnd + FRowBytes);
  }
  return FWindow.get() + FEnd;
}

// The window is never read beyond what was written to it, so it is not
// cleared.
void TPngDeflate::Reserve(size_t aSize) {
  std::unique_ptr<uint8_t[]> window(new uint8_t[aSize]);
  if (FWindow) std::memcpy(window.get(), FWindow.get(), std::min(FEnd, aSize));
  FWindow = std::move(window);
  FWindowSize = aSize;
}

void TPngDeflate::Literal(uint8_t aByte) {
  ++FLitFreq[aByte];
  FSymbols[FSymbolCount++] = aByte;
}

void TPngDeflate::Match(size_t aLength, uint32_t aDistance) {
  const int distanceCode = DistanceCode(aDistance);
  while (aLength > 0) {
    size_t n = std::min(aLength, kMaxMatch);
    // A match is at least three bytes long: leave enough for the last one.
    if (aLength - n > 0 && aLength - n < 3) n = aLength - 3;
    ++FLitFreq[257 + LengthCode(n)];
    ++FDistFreq[distanceCode];
    FSymbols[FSymbolCount++] = static_cast<uint32_t>(n) << 16 | (aDistance - 1);
    aLength -= n;
  }
}

void TPngDeflate::AlignToByte() {
  while (FBitCount > 0) {
    FOut.push_back(static_cast<uint8_t>(FBits));
    FBits >>= 8;
    FBitCount = std::max(FBitCount - 8, 0);
  }
  FBits = 0;
}

void TPngDeflate::FlushBlock(bool aFinal) {
  ++FLitFreq[kEndOfBlock];
  uint8_t litLengths[286], distLengths[30];
  CodeLengths(FLitFreq, 286, kMaxBits, litLengths);
  CodeLengths(FDistFreq, 30, kMaxBits, distLengths);
  uint16_t litCodes[286] = {}, distCodes[30] = {};
  Codes(litLengths, 286, litCodes);
  Codes(distLengths, 30, distCodes);
  int litCount = 286, distCount = 30;
  while (litCount > 257 && !litLengths[litCount - 1]) --litCount;
  while (distCount > 1 && !distLengths[distCount - 1]) --distCount;

  // Both code length lists as one, run-length coded: 16 repeats the last
  // length 3 to 6 times, 17 and 18 give 3 to 10 and 11 to 138 zeros.
  uint8_t all[286 + 30];
  std::copy(litLengths, litLengths + litCount, all);
  std::copy(distLengths, distLengths + distCount, all + litCount);
  const int allCount = litCount + distCount;
  struct TRun {
    uint8_t Symbol, Extra;
  };
  TRun runs[286 + 30];
  int runCount = 0;
  uint32_t clFreq[19] = {};
  for (int i = 0; i < allCount;) {
    const uint8_t length = all[i];
    int same = 1;
    while (i + same < allCount && all[i + same] == length) ++same;
    if (length == 0 && same >= 3) {
      const int n = std::min(same, 138);
      runs[runCount++] = n >= 11 ? TRun{18, static_cast<uint8_t>(n - 11)} : TRun{17, static_cast<uint8_t>(n - 3)};
      i += n;
    } else if (length != 0 && same >= 4) {
      runs[runCount++] = TRun{length, 0};
      const int n = std::min(same - 1, 6);
      runs[runCount++] = TRun{16, static_cast<uint8_t>(n - 3)};
      i += 1 + n;
    } else {
      runs[runCount++] = TRun{length, 0};
      ++i;
    }
    ++clFreq[runs[runCount - 1].Symbol];
    if (runs[runCount - 1].Symbol == 16) ++clFreq[length];
  }
  uint8_t clLengths[19];
  uint16_t clCodes[19] = {};
  CodeLengths(clFreq, 19, kMaxCodeLengthBits, clLengths);
  Codes(clLengths, 19, clCodes);
  int clCount = 19;
  while (clCount > 4 && !clLengths[kCodeLengthOrder[clCount - 1]]) --clCount;

  // Room for the header (at most 3 + 14 + 19 * 3 + 316 * 14 bits), the
  // symbols (at most 48 bits each) and the end of the block.
  const size_t written = FOut.size();
  FOut.resize(written + 600 + 6 * FSymbolCount + 8);
  uint8_t* out = FOut.data() + written;
  uint64_t bits = FBits;
  int bitCount = FBitCount;
  auto PutBits = [&](uint32_t aValue, int aCount) {
    bits |= static_cast<uint64_t>(aValue) << bitCount;
    bitCount += aCount;
    if (bitCount >= 32) {
      for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
      out += 4;
      bits >>= 32;
      bitCount -= 32;
    }
  };
  PutBits(aFinal ? 1 : 0, 1);
  PutBits(2, 2);  // dynamic Huffman codes
  PutBits(static_cast<uint32_t>(litCount - 257), 5);
  PutBits(static_cast<uint32_t>(distCount - 1), 5);
  PutBits(static_cast<uint32_t>(clCount - 4), 4);
  for (int i = 0; i < clCount; ++i) PutBits(clLengths[kCodeLengthOrder[i]], 3);
  for (int i = 0; i < runCount; ++i) {
    const TRun run = runs[i];
    PutBits(clCodes[run.Symbol], clLengths[run.Symbol]);
    if (run.Symbol == 16) PutBits(run.Extra, 2);
    if (run.Symbol == 17) PutBits(run.Extra, 3);
    if (run.Symbol == 18) PutBits(run.Extra, 7);
  }

  for (size_t k = 0; k < FSymbolCount; ++k) {
    const uint32_t symbol = FSymbols[k];
    if (symbol < 256) {
      PutBits(litCodes[symbol], litLengths[symbol]);
      continue;
    }
    const size_t length = symbol >> 16;
    const uint32_t distance = (symbol & 0xFFFF) + 1;
    const int lc = LengthCode(length);
    PutBits(litCodes[257 + lc], litLengths[257 + lc]);
    PutBits(static_cast<uint32_t>(length - kLengthBase[lc]), kLengthExtra[lc]);
    const int dc = DistanceCode(distance);
    PutBits(distCodes[dc], distLengths[dc]);
    PutBits(distance - kDistanceBase[dc], kDistanceExtra[dc]);
  }
  PutBits(litCodes[kEndOfBlock], litLengths[kEndOfBlock]);
  FOut.resize(static_cast<size_t>(out - FOut.data()));
  FBits = bits;
  FBitCount = bitCount;

  FSymbolCount = 0;
  std::fill(std::begin(FLitFreq), std::end(FLitFreq), 0u);
  std::fill(std::begin(FDistFreq), std::end(FDistFreq), 0u);
}

void TPngDeflate::Finish() {
  FlushBlock(true);
  AlignToByte();
  for (int shift = 24; shift >= 0; shift -= 8) FOut.push_back(static_cast<uint8_t>(FAdler >> shift));
}

}  // namespace vekt::platform::codecs
