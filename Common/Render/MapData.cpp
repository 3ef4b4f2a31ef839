/*
 * Samples, converts, masks and floods 32-bit pixels held in memory. A consumer reads a source
 * through PixelOut, which calls the sampler stored in FPixelOut; the two samplers of the base
 * class fetch their pixels through the virtual GetPixel. A map checks its layout before it builds
 * its row table, and the pixel loops go through that table, so they need not know whether memory
 * runs bottom-up. Convert keeps the colour space and premultiplied flags in step with the bytes,
 * while the free routines change bytes only and leave the flags as they were.
 */
#include "Common/Render/MapData.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vekt {

namespace {

// Beyond this magnitude a sample position is outside every map; checking it
// first keeps the float-to-int conversions defined.
constexpr double kMaxSampleCoord = 1 << 30;

// A NaN fails every comparison and so counts as out of range. The bound of 2^30 also leaves room
// for the x0 + 1 and y0 + 1 of Bilinear.
bool SampleInRange(double aX, double aY) noexcept {
  return aX > -kMaxSampleCoord && aX < kMaxSampleCoord && aY > -kMaxSampleCoord && aY < kMaxSampleCoord;
}

// Negating INT_MIN would overflow, so it has to be ruled out before the call, as CheckLayout,
// CreateMask and SVGApplyMask do.
int AbsStride(int aStride) noexcept { return aStride < 0 ? -aStride : aStride; }

// Size 4000 with stride -400 gives an actual size of 100 x 10, which the logical size may not
// exceed. A stride of 0 gives 0 x 0, so only an empty map passes with it.
void CheckLayout(bool aHasData, int aSize, int aStride, int aWidth, int aHeight) {
  if (aSize < 0 || aStride == INT_MIN || aStride % 4 != 0 || aWidth < 0 || aHeight < 0) {
    throw Exception("Invalid pixel map layout.");
  }
  if (aSize > 0 && !aHasData) throw Exception("Pixel map has no memory.");
  const int stride = AbsStride(aStride);
  const int actualWidth = stride / 4;
  const int actualHeight = stride == 0 ? 0 : aSize / stride;
  if (aWidth > actualWidth || aHeight > actualHeight) {
    throw Exception("Pixel map size exceeds its memory.");
  }
}

// Visits the logical size only: pixels between the logical width and the stride are neither read
// nor changed. The op gets a reference and edits the pixel in place.
template <class Op>
void ForEachPixel(TSVGMapData& aMap, Op op) {
  const int width = aMap.GetWidth();
  const int height = aMap.GetHeight();
  for (int y = 0; y < height; ++y) {
    PSVGPixelRec row = aMap.Row(y);
    for (int x = 0; x < width; ++x) op(row[x]);
  }
}

template <class Op>
void ForEachMaskedPixel(TSVGMapData& aMap, const TSVGMapData& aMask, Op op) {
  const int width = std::min(aMap.GetWidth(), aMask.GetWidth());
  const int height = std::min(aMap.GetHeight(), aMask.GetHeight());
  for (int y = 0; y < height; ++y) {
    PSVGPixelRec row = aMap.Row(y);
    const TSVGPixelRec* maskRow = aMask.Row(y);
    for (int x = 0; x < width; ++x) op(row[x], maskRow[x]);
  }
}

// r[a] = floor(2^32 / a) + 1 makes (n * r[a]) >> 32 equal n div a for every
// n up to 255 * 256, replacing a division per colour byte.
const std::array<uint64_t, 256>& UnpremultiplyReciprocals() noexcept {
  // Built once, on the first call. Entry 0 stays 0 and is no usable reciprocal, so alpha 0 is
  // handled apart.
  static const std::array<uint64_t, 256> table = [] {
    std::array<uint64_t, 256> r{};
    // For a = 3 the entry is 1431655766, and 7 times that, shifted right by 32, gives 2, which is
    // 7 div 3.
    for (uint64_t a = 1; a < 256; ++a) r[a] = (uint64_t{1} << 32) / a + 1;
    return r;
  }();
  return table;
}

// Both directions round to the nearest level: truncating would darken
// faint pixels at every conversion, and a colour kept in few levels (a
// blurred edge in linear light) would lose what little it has.
inline void PremultiplyPixel(TSVGPixelRec& p) noexcept {
  // Opaque pixels would come out unchanged, so they skip the work. Alpha 0 needs no case of its
  // own, since the products are 0 anyway.
  if (p.A == 255) return;
  const unsigned a = p.A;
  p.B = static_cast<uint8_t>(RoundDivideBy255(p.B * a));
  p.G = static_cast<uint8_t>(RoundDivideBy255(p.G * a));
  p.R = static_cast<uint8_t>(RoundDivideBy255(p.R * a));
}

// Colour bytes are clamped to alpha first: valid premultiplied data never
// exceeds it, and malformed data must not overflow the byte.
inline void UnpremultiplyPixel(TSVGPixelRec& p, const std::array<uint64_t, 256>& reciprocals) noexcept {
  if (p.A == 255) return;
  if (p.A == 0) {
    p.B = p.G = p.R = 0;
    return;
  }
  const unsigned a = p.A;
  const uint64_t r = reciprocals[a];
  // Adding half the divisor turns the truncating division into rounding. With A = 128 a byte of
  // 100 gives (25500 + 64) / 128 = 199; as 200 premultiplies to 100, a round trip can lose a
  // level. The largest sum, 254 * 255 + 127 = 64897, stays within the range the reciprocals are
  // exact for.
  const unsigned half = a / 2;
  p.B = static_cast<uint8_t>((uint64_t{std::min<unsigned>(p.B, a) * 255u + half} * r) >> 32);
  p.G = static_cast<uint8_t>((uint64_t{std::min<unsigned>(p.G, a) * 255u + half} * r) >> 32);
  p.R = static_cast<uint8_t>((uint64_t{std::min<unsigned>(p.R, a) * 255u + half} * r) >> 32);
}

// Alpha is left out because the colour space applies to the colour bytes alone.
inline void TablePixel(TSVGPixelRec& p, const TSVGPixelConvTable& table) noexcept {
  p.B = table[p.B];
  p.G = table[p.G];
  p.R = table[p.R];
}

// Alpha is scaled along with the colours, so a premultiplied pixel stays valid: no colour byte
// rises above alpha. The factor runs from 0 (clears the pixel) to 255 (keeps it).
inline void ScalePixel(TSVGPixelRec& aPixel, unsigned aFactor) noexcept {
  aPixel.B = static_cast<uint8_t>(RoundDivideBy255(aPixel.B * aFactor));
  aPixel.G = static_cast<uint8_t>(RoundDivideBy255(aPixel.G * aFactor));
  aPixel.R = static_cast<uint8_t>(RoundDivideBy255(aPixel.R * aFactor));
  aPixel.A = static_cast<uint8_t>(RoundDivideBy255(aPixel.A * aFactor));
}

// Writes the mask without padding, aWidth bytes per row, in the layout that SVGApplyMask reads.
template <class MaskByte>
std::vector<uint8_t> CreateMask(const TSVGPixelRec* aPixels, int aWidth, int aHeight, int aStride,
                                MaskByte maskByte) {
  if (aWidth <= 0 || aHeight <= 0) return {};
  // INT_MIN has no positive counterpart in int; pitch 0 makes the next check reject it, since the
  // width is at least 1 here.
  const int pitch = aStride == INT_MIN ? 0 : AbsStride(aStride) / 4;
  if (pitch < aWidth) throw Exception("Mask stride is smaller than its width.");
  std::vector<uint8_t> mask(static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight));
  uint8_t* out = mask.data();
  for (int y = 0; y < aHeight; ++y) {
    // Only the magnitude of the stride counts: rows are taken in ascending memory order from
    // aPixels, also for a negative stride.
    const TSVGPixelRec* row = aPixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < aWidth; ++x) *out++ = static_cast<uint8_t>(255 - maskByte(row[x]));
  }
  return mask;
}

}  // namespace

// TSVGPixelBufferTransform

TSVGPixelBufferTransform::TSVGPixelBufferTransform() noexcept
    : FMatrix(TSVGMatrix::CreateIdentity()), FPixelOut(&TSVGPixelBufferTransform::Bilinear) {}

// The sampler is not taken over, because FPixelOut may point to a member function of the source's
// own class.
void TSVGPixelBufferTransform::Assign(const TSVGPixelBufferTransform& aSource) { FMatrix = aSource.FMatrix; }

TSVGPixelRec TSVGPixelBufferTransform::Bilinear(double aX, double aY) const {
  if (!SampleInRange(aX, aY)) return {};
  const int x0 = static_cast<int>(aX);
  const int y0 = static_cast<int>(aY);
  const double fx = aX - x0;
  const double fy = aY - y0;
  const TSVGPixelRec p00 = SVGPixelRec(GetPixel(x0, y0));
  const TSVGPixelRec p10 = SVGPixelRec(GetPixel(x0 + 1, y0));
  const TSVGPixelRec p01 = SVGPixelRec(GetPixel(x0, y0 + 1));
  const TSVGPixelRec p11 = SVGPixelRec(GetPixel(x0 + 1, y0 + 1));
  // The weights add up to 1. At (2.25, 3.5) fx is 0.25 and fy 0.5, so the two pixels of column 2
  // weigh 0.375 each and those of column 3 0.125 each.
  const double w00 = (1 - fx) * (1 - fy);
  const double w10 = fx * (1 - fy);
  const double w01 = (1 - fx) * fy;
  const double w11 = fx * fy;
  auto mix = [&](uint8_t TSVGPixelRec::*channel) {
    return ClampToByte(p00.*channel * w00 + p10.*channel * w10 + p01.*channel * w01 + p11.*channel * w11);
  };
  return {mix(&TSVGPixelRec::B), mix(&TSVGPixelRec::G), mix(&TSVGPixelRec::R), mix(&TSVGPixelRec::A)};
}

// Truncates instead of rounding, so a position of 2.9 reads pixel 2, the one whose cell spans 2 to
// 3.
TSVGPixelRec TSVGPixelBufferTransform::NearestNeighbour(double aX, double aY) const {
  if (!SampleInRange(aX, aY)) return {};
  return SVGPixelRec(GetPixel(static_cast<int>(aX), static_cast<int>(aY)));
}

// TSVGFloodBuffer

TSVGFloodBuffer::TSVGFloodBuffer(const TSVGRect& aBoundsRect, TAlphaColor aColor) noexcept
    : FBoundsRect(aBoundsRect), FColor(aColor) {
  // The cast to a base member pointer is valid because PixelOut calls it on this same object. With
  // its own sampler the rectangle keeps hard edges, where Bilinear would blend them with the
  // transparent outside.
  FPixelOut = static_cast<TProcPixelOut>(&TSVGFloodBuffer::FloodPixel);
}

TAlphaColor TSVGFloodBuffer::GetPixel(int aX, int aY) const {
  const bool inside = FBoundsRect.Left <= aX && aX < FBoundsRect.Right && FBoundsRect.Top <= aY &&
                      aY < FBoundsRect.Bottom;
  return inside ? FColor : 0;
}

// Compares the real position directly, so no conversion to int needs guarding; a NaN fails the
// tests and gives 0.
TSVGPixelRec TSVGFloodBuffer::FloodPixel(double aX, double aY) const {
  const bool inside = FBoundsRect.Left <= aX && aX < FBoundsRect.Right && FBoundsRect.Top <= aY &&
                      aY < FBoundsRect.Bottom;
  return SVGPixelRec(inside ? FColor : 0);
}

// TSVGMapData

TSVGMapData::TSVGMapData(void* aData, int aSize, int aStride, int aWidth, int aHeight,
                         TSVGColorSpace aColorSpace, bool aPremultiplied, TSVGMapAccess aAccess)
    : FData(static_cast<uint8_t*>(aData)),
      FSize(aSize),
      FStride(aStride),
      FWidth(aWidth),
      FHeight(aHeight),
      FPremultiplied(aPremultiplied),
      FColorSpace(aColorSpace),
      FOwnsData(false),
      FAccess(aAccess) {
  // Must come before MapRows, which computes row addresses from these values without checking
  // them.
  CheckLayout(aData != nullptr, aSize, aStride, aWidth, aHeight);
  MapRows();
}

TSVGMapData::TSVGMapData(int aSize, int aStride, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                         bool aPremultiplied, TSVGMapAccess aAccess)
    : FSize(aSize),
      FStride(aStride),
      FWidth(aWidth),
      FHeight(aHeight),
      FPremultiplied(aPremultiplied),
      FColorSpace(aColorSpace),
      FOwnsData(true),
      FAccess(aAccess) {
  // Checked before the allocation, so a negative size never reaches the cast to size_t and a
  // rejected layout allocates nothing. The first argument is true because the memory does not
  // exist yet.
  CheckLayout(true, aSize, aStride, aWidth, aHeight);
  FData = new uint8_t[static_cast<size_t>(aSize)];
  MapRows();
}

TSVGMapData::~TSVGMapData() { ReleaseData(); }

// Leaves borrowed memory alone, and a second call does nothing. The row table still holds the old
// addresses afterwards, so MapRows must run before any row is used again.
void TSVGMapData::ReleaseData() noexcept {
  if (FOwnsData) delete[] FData;
  FData = nullptr;
  FOwnsData = false;
}

int TSVGMapData::GetActualWidth() const noexcept { return AbsStride(FStride) / 4; }

int TSVGMapData::GetActualHeight() const noexcept {
  const int stride = AbsStride(FStride);
  return stride == 0 ? 0 : FSize / stride;
}

// Needs a new run whenever the data pointer, size or stride changes. With stride -400 and 10 rows,
// row 0 points to memory row 9, at byte 3600. It is virtual, but the constructors reach this
// version even when a subclass overrides it.
void TSVGMapData::MapRows() {
  const int height = GetActualHeight();
  const size_t pitch = static_cast<size_t>(GetActualWidth()) * 4;
  FRows.resize(static_cast<size_t>(height));
  for (int i = 0; i < height; ++i) {
    const int memoryRow = FStride < 0 ? height - 1 - i : i;
    FRows[static_cast<size_t>(i)] = reinterpret_cast<PSVGPixelRec>(FData + static_cast<size_t>(memoryRow) * pitch);
  }
}

void TSVGMapData::Assign(const TSVGPixelBufferTransform& aSource) {
  // Without this test an owning map would free its own pixels below.
  if (&aSource == this) return;
  const auto* source = dynamic_cast<const TSVGMapData*>(&aSource);
  if (!source) {
    TSVGPixelBufferTransform::Assign(aSource);
    return;
  }
  // For a source that does not own its memory this pointer is shared: both maps then see each
  // other's writes, and the memory must outlive both.
  uint8_t* data = source->FData;
  if (source->FOwnsData) {
    // Allocated before the old pixels are released, so a failed allocation leaves this map as it
    // was.
    data = new uint8_t[static_cast<size_t>(source->FSize)];
    if (source->FSize > 0) std::memcpy(data, source->FData, static_cast<size_t>(source->FSize));
  }
  ReleaseData();
  FData = data;
  FOwnsData = source->FOwnsData;
  FSize = source->FSize;
  FStride = source->FStride;
  FWidth = source->FWidth;
  FHeight = source->FHeight;
  FPremultiplied = source->FPremultiplied;
  FColorSpace = source->FColorSpace;
  FAccess = source->FAccess;
  FMatrix = source->FMatrix;
  MapRows();
}

// Tests the actual size, not the logical one, so a sampler can read pixels to the right of or
// below the logical area.
TAlphaColor TSVGMapData::GetPixel(int aX, int aY) const {
  if (aX < 0 || aY < 0 || aX >= GetActualWidth() || aY >= GetActualHeight()) return 0;
  return SVGPixelColor(Row(aY)[aX]);
}

void TSVGMapData::Fill(TAlphaColor aColor) noexcept {
  const TSVGPixelRec pixel = SVGPixelRec(aColor);
  for (int y = 0; y < FHeight; ++y) std::fill_n(Row(y), FWidth, pixel);
}

// Zeroes the whole buffer, including pixels outside the logical size, which Fill leaves alone.
void TSVGMapData::Clear() noexcept {
  if (FSize > 0) std::memset(FData, 0, static_cast<size_t>(FSize));
}

void TSVGMapData::Copy(const TSVGMapData& aSource) {
  if (aSource.FSize != FSize) throw Exception("Source and destination map must be of equal size.");
  if (aSource.GetActualHeight() != GetActualHeight()) {
    throw Exception("Source and destination map must be of equal height.");
  }
  if (&aSource == this) return;
  // The stride may differ from the source's, even in sign, as long as size and row count agree.
  // Taking it over first makes both row tables equally wide, so rowBytes fits both. Matrix, access
  // and ownership stay this map's own.
  FStride = aSource.FStride;
  FWidth = aSource.FWidth;
  FHeight = aSource.FHeight;
  FPremultiplied = aSource.FPremultiplied;
  FColorSpace = aSource.FColorSpace;
  MapRows();
  const size_t rowBytes = static_cast<size_t>(GetActualWidth()) * 4;
  // Two maps may share memory after Assign, hence memmove rather than memcpy.
  for (int y = 0; y < GetActualHeight(); ++y) std::memmove(Row(y), aSource.Row(y), rowBytes);
}

// The flags and the logical size stay, so the bytes are taken to be in the map's present colour
// space and premultiplied state.
void TSVGMapData::Copy(const void* aData, int aSize, int aStride) {
  if (aSize != FSize || aStride != FStride) throw Exception("MapData size and stride must be equal.");
  if (aSize > 0 && aData == nullptr) throw Exception("Pixel map has no memory.");
  if (aSize > 0) std::memmove(FData, aData, static_cast<size_t>(aSize));
}

// The copy owns its pixels even when this map only borrows them, unlike Assign. The matrix is not
// carried over; the copy starts with the identity.
std::unique_ptr<TSVGMapData> TSVGMapData::CreateCopy() const {
  auto copy = std::make_unique<TSVGMapData>(FSize, FStride, FWidth, FHeight, FColorSpace, FPremultiplied, FAccess);
  if (FSize > 0) std::memcpy(copy->FData, FData, static_cast<size_t>(FSize));
  return copy;
}

void TSVGMapData::Convert(TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (aColorSpace == FColorSpace && aPremultiplied == FPremultiplied) return;
  if (aColorSpace == FColorSpace) {
    if (aPremultiplied) {
      SVGPremultiply(*this);
    } else {
      SVGUnPremultiply(*this);
    }
  } else {
    // Un-premultiply, convert and premultiply in one pass over the pixels.
    // Straight pixels change colour space as premultiplied ones would: a
    // colour that premultiplying by a faint alpha leaves below one level is
    // gone (filter results held premultiplied lose it so, in other renderers
    // as well), instead of lighting up in the other space's levels.
    const TSVGPixelConvTable& table = aColorSpace == csLinear ? SVGSRGBToLinearTable() : SVGLinearToSRGBTable();
    const auto& reciprocals = UnpremultiplyReciprocals();
    const bool unpremultiply = FPremultiplied;
    ForEachPixel(*this, [&](TSVGPixelRec& p) {
      // With alpha 1 a straight colour byte of 100 premultiplies to 0 and is gone, while 200
      // becomes 1 and comes back as 255.
      if (!unpremultiply) PremultiplyPixel(p);
      UnpremultiplyPixel(p, reciprocals);
      TablePixel(p, table);
      if (aPremultiplied) PremultiplyPixel(p);
    });
  }
  FColorSpace = aColorSpace;
  FPremultiplied = aPremultiplied;
}

// Works backwards from each target pixel to a source position, so every logical pixel is written
// once and no gaps appear. The source must not be this map, as rows are overwritten while it is
// being sampled.
void TSVGMapData::CopyTransform(const TSVGPixelBufferTransform& aSource) {
  const TSVGMatrix inverse = aSource.GetMatrix().Inverse();
  for (int y = 0; y < FHeight; ++y) {
    PSVGPixelRec row = Row(y);
    for (int x = 0; x < FWidth; ++x) {
      const TSVGPoint p = TSVGMatrix::Multiply(TSVGPoint{static_cast<double>(x), static_cast<double>(y)}, inverse);
      row[x] = aSource.PixelOut(p.X, p.Y);
    }
  }
}

// Colour bytes are ignored, and a map without pixels counts as empty.
bool TSVGMapData::IsEmpty() const noexcept {
  for (int y = 0; y < FHeight; ++y) {
    const TSVGPixelRec* row = Row(y);
    for (int x = 0; x < FWidth; ++x) {
      if (row[x].A != 0) return false;
    }
  }
  return true;
}

void TSVGMapData::Debug() const noexcept {
  // Being volatile, the sink keeps the compiler from dropping the reads.
  volatile uint32_t sink = 0;
  for (int y = 0; y < GetActualHeight(); ++y) {
    const TSVGPixelRec* row = Row(y);
    for (int x = 0; x < GetActualWidth(); ++x) sink = sink + row[x].A;
  }
}

// Whole-map routines

void SVGPremultiply(TSVGMapData& aMap) noexcept { ForEachPixel(aMap, PremultiplyPixel); }

void SVGUnPremultiply(TSVGMapData& aMap) noexcept {
  const auto& reciprocals = UnpremultiplyReciprocals();
  const int width = aMap.GetWidth();
  const int height = aMap.GetHeight();
  for (int y = 0; y < height; ++y) {
    PSVGPixelRec row = aMap.Row(y);
    int x = 0;
#if defined(__SSE2__)
    // Opaque pixels and empty ones (all bytes zero), most of a drawing,
    // stay as they are: four at a time are passed over.
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      // OR-ing with the colour mask sets all colour bytes to 255, so the 16 bytes all match only
      // if the four alphas are 255. UnpremultiplyPixel would leave both kinds of group unchanged,
      // so skipping them gives the same result.
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(pixels, colour), ones)) == 0xFFFF ||
          _mm_movemask_epi8(_mm_cmpeq_epi8(pixels, zero)) == 0xFFFF)
        continue;
      // One differing pixel sends the whole group through the scalar path.
      for (int k = 0; k < 4; ++k) UnpremultiplyPixel(row[x + k], reciprocals);
    }
#endif
    // Finishes the row: at width 10 the groups cover pixels 0 to 7 and this loop takes 8 and 9.
    // Without SSE2 it does the whole row.
    for (; x < width; ++x) UnpremultiplyPixel(row[x], reciprocals);
  }
}

// Looks the bytes up as they stand, so the pixels should be straight; Convert un-premultiplies
// them before its own lookup.
void SVGsRGBToLinear(TSVGMapData& aMap) noexcept {
  const TSVGPixelConvTable& table = SVGSRGBToLinearTable();
  ForEachPixel(aMap, [&table](TSVGPixelRec& p) { TablePixel(p, table); });
}

void SVGLinearTosRGB(TSVGMapData& aMap) noexcept {
  const TSVGPixelConvTable& table = SVGLinearToSRGBTable();
  ForEachPixel(aMap, [&table](TSVGPixelRec& p) { TablePixel(p, table); });
}

// Equal byte sizes do not imply equal widths, so the loop still limits itself to the area both
// maps cover.
void SVGAlphaMask(TSVGMapData& aMap, const TSVGMapData& aMask) {
  if (aMap.GetSize() != aMask.GetSize()) throw Exception("SVGAlphaMask bitmaps must be of same size.");
  ForEachMaskedPixel(aMap, aMask, [](TSVGPixelRec& p, const TSVGPixelRec& m) { ScalePixel(p, m.A); });
}

void SVGAlphLuminanceToAlphaMask(TSVGMapData& aMap, const TSVGMapData& aMask) {
  if (aMap.GetSize() != aMask.GetSize()) {
    throw Exception("SVGAlphLuminanceToAlphaMask bitmaps must be of same size.");
  }
  ForEachMaskedPixel(aMap, aMask,
                     [](TSVGPixelRec& p, const TSVGPixelRec& m) { ScalePixel(p, RoundToByte(SVGLuminance(m))); });
}

// Inverted, so that 0 means keep: alpha 255 gives 0 and alpha 64 gives 191.
std::vector<uint8_t> SVGCreateAlphaMask(const TSVGPixelRec* aPixels, int aWidth, int aHeight, int aStride) {
  return CreateMask(aPixels, aWidth, aHeight, aStride, [](const TSVGPixelRec& p) { return p.A; });
}

std::vector<uint8_t> SVGCreateLuminanceToAlphaMask(const TSVGPixelRec* aPixels, int aWidth, int aHeight,
                                                   int aStride) {
  return CreateMask(aPixels, aWidth, aHeight, aStride,
                    [](const TSVGPixelRec& p) { return RoundToByte(SVGLuminance(p)); });
}

void SVGApplyMask(TSVGPixelRec* aPixels, int aWidth, int aHeight, const uint8_t* aMask, int aStride) {
  if (aWidth <= 0 || aHeight <= 0) return;
  const int pitch = aStride == INT_MIN ? 0 : AbsStride(aStride) / 4;
  if (pitch < aWidth) throw Exception("Mask stride is smaller than its width.");
  for (int y = 0; y < aHeight; ++y) {
    TSVGPixelRec* row = aPixels + static_cast<ptrdiff_t>(y) * pitch;
    const uint8_t* maskRow = aMask + static_cast<ptrdiff_t>(y) * aWidth;
    for (int x = 0; x < aWidth; ++x) {
      // Undoes the inversion of the mask: a byte of 191, made from alpha 64, scales by 64 again. A
      // byte of 0 would scale by 255 and change nothing, so it is skipped.
      if (maskRow[x] != 0) ScalePixel(row[x], 255u - maskRow[x]);
    }
  }
}

void SVGFlood(TSVGMapData& aMap, const TRect& aRect, TAlphaColor aColor) noexcept {
  const int width = aMap.GetWidth();
  const int height = aMap.GetHeight();
  const int left = std::clamp(aRect.Left, 0, width);
  // Using left as the lower bound turns a reversed or outside rectangle into an empty one and
  // keeps the fill counts below from going negative. At width 100, Left 120 and Right 130 both
  // become 100.
  const int right = std::clamp(aRect.Right, left, width);
  const int top = std::clamp(aRect.Top, 0, height);
  const int bottom = std::clamp(aRect.Bottom, top, height);
  const TSVGPixelRec color = SVGPixelRec(aColor);
  const TSVGPixelRec none{};
  for (int y = 0; y < height; ++y) {
    PSVGPixelRec row = aMap.Row(y);
    if (y < top || y >= bottom) {
      std::fill_n(row, width, none);
      continue;
    }
    // Three runs write each pixel of the row once; a run of length 0 writes nothing.
    std::fill_n(row, left, none);
    std::fill_n(row + left, right - left, color);
    std::fill_n(row + right, width - right, none);
  }
}

}  // namespace vekt
