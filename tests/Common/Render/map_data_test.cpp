/*
 * Pins pixel map operations down to exact byte values, from the conversion tables and
 * single-colour arithmetic up to whole maps. The map tests build a small bitmap with MakeMap,
 * write pixels straight through its rows, run an operation in place and read the result back with
 * At or GetPixel. Expected values are literal bytes or come from an integer formula, so a rounding
 * change of one level fails. A map either owns its memory or borrows a vector that must outlive
 * it, and some tests look at that vector directly.
 */
#include "Common/Render/MapData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/Common/Render/PixelTestUtil.h"

namespace vekt {
namespace {

// Arguments go in memory order, blue first, while packed colours are written alpha first: Px(1, 2,
// 3, 4) is the same pixel as 0x04030201.
TSVGPixelRec Px(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return TSVGPixelRec{b, g, r, a}; }

// Builds an owning, writable map without row padding. The stride is positive, so row 0 comes first
// in memory, and the fill of 0 gives tests a transparent start.
std::unique_ptr<TSVGMapData> MakeMap(int width, int height, TAlphaColor fill = 0, TSVGColorSpace cs = csSRGB,
                                     bool premultiplied = false) {
  auto map = std::make_unique<TSVGMapData>(width * height * 4, width * 4, width, height, cs, premultiplied,
                                           maReadWrite);
  map->Fill(fill);
  return map;
}

TSVGPixelRec At(const TSVGMapData& map, int x, int y) { return map.Row(y)[x]; }

TEST(PixelMath, ColourSpaceTableSampleRows) {
  struct Row {
    int index, linearToSRGB, sRGBToLinear;
  };
  // The two tables are not exact inverses on bytes: sRGB 10 becomes linear 1, but linear 1 goes
  // back to 13, so dark levels do not survive a round trip.
  const Row rows[] = {{0, 0, 0},       {1, 13, 0},     {10, 56, 1},    {50, 122, 8},
                      {128, 188, 55},  {200, 229, 147}, {255, 255, 255}};
  for (const Row& row : rows) {
    EXPECT_EQ(SVGLinearToSRGBTable()[row.index], row.linearToSRGB) << row.index;
    EXPECT_EQ(SVGSRGBToLinearTable()[row.index], row.sRGBToLinear) << row.index;
  }
}

TEST(PixelMath, ByteArithmetic) {
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) ASSERT_EQ(FastDivideBy255(a * b), a * b / 255) << a << "*" << b;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double in;
    uint8_t clamp, round;
  };
  // The two differ on halves: ClampToByte rounds them up (2.5 to 3), RoundToByte takes the even
  // neighbour (2.5 to 2, 254.5 to 254). NaN must give 0, since a bare cast of it is undefined.
  const Case cases[] = {{-1, 0, 0},     {0.49, 0, 0},    {0.5, 1, 0},    {1.5, 2, 2},    {2.5, 3, 2},
                        {254.5, 255, 254}, {255.2, 255, 255}, {1e300, 255, 255}, {-1e300, 0, 0}, {nan, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClampToByte(c.in), c.clamp) << c.in;
    EXPECT_EQ(RoundToByte(c.in), c.round) << c.in;
  }
}

TEST(PixelMath, SingleColourRoutines) {
  EXPECT_EQ(PixelPremultiplyAlpha(0x00FFFFFFu), 0u);
  EXPECT_EQ(PixelPremultiplyAlpha(0x80FFFFFFu), 0x80808080u);
  EXPECT_EQ(PixelPremultiplyAlpha(0xFF123456u), 0xFF123456u);
  EXPECT_EQ(PixelUnpremultiplyAlpha(0x80404040u), 0x80808080u);
  EXPECT_EQ(PixelUnpremultiplyAlpha(0x00404040u), 0u);
  // A colour byte above alpha is not valid premultiplied data; it saturates.
  EXPECT_EQ(PixelUnpremultiplyAlpha(0x64C80A00u), 0x64FF1A00u);

  EXPECT_EQ(SRGBColorToLinear(0x80FF800Au), 0x80FF3701u);
  EXPECT_EQ(LinearColorToSRGB(0x80FF3701u), 0x80FF800Du);

  EXPECT_EQ(SVGMakeColor(0xFF102030u, -0.5), 0x00102030u);
  EXPECT_EQ(SVGMakeColor(0xC8102030u, 0.5), 0x64102030u);
  EXPECT_EQ(SVGMakeColor(0xC8102030u, 2), 0xC8102030u);

  // Factor 1 only changes bytes whose table round trip is lossy (1 -> 0).
  EXPECT_EQ(SVGColorMultiply(0xFF80FF01u, 1), 0xFF80FF00u);
  EXPECT_EQ(SVGColorMultiply(0xFFFFFFFFu, 0), 0u);
  EXPECT_EQ(SVGColorAdd(0xFF000000u, 0x00FF8000u), 0xFFFF8000u);
  // Sums are formed on linear levels, alpha included: 128 is 55 in linear light, 55 + 55 = 110,
  // and that goes back as 175 (0xAF). Adding the bytes directly would saturate.
  EXPECT_EQ(SVGColorAdd(0x80808080u, 0x80808080u), 0xAFAFAFAFu);
  EXPECT_EQ(SVGColorSubtract(0x80808080u, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(SVGColorDistance(0xFF000080u, 0x000000FFu), 0xFF0000E5u);
  // The sRGB blend halves the bytes as they are, 127.5 coming out as 127 (0x7F). The linear blend
  // below converts its 127 back to sRGB and gets 187 (0xBB).
  EXPECT_EQ(SVGColorInterpolateSRGB(0x00000000u, 0xFF6400FFu, 0.5), 0x7F32007Fu);
  EXPECT_EQ(SVGColorInterpolateLinear(0xFF000000u, 0xFF0000FFu, 0.5), 0xFF0000BBu);
  // Factors outside 0..1 saturate instead of indexing past the tables.
  EXPECT_EQ(SVGColorInterpolateLinear(0xFF000000u, 0xFF0000FFu, 5), 0xFF0000FFu);
  EXPECT_EQ(SVGColorInterpolateSRGB(0xFF000000u, 0xFF0000FFu, -5), 0xFF000000u);
}

TEST(MapData, PremultiplyKeepsColourWithinAlphaAndUnpremultiplySaturates) {
  // Pixel (c, a) holds colour c and alpha a, covering every combination.
  auto map = MakeMap(256, 256);
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) map->Row(a)[c] = Px(c, c, c, a);
  }
  SVGPremultiply(*map);
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      const TSVGPixelRec p = At(*map, c, a);
      ASSERT_LE(p.R, a);
      // Rounds c * a / 255 to nearest in whole numbers by doubling both sides: c = 255, a = 128
      // gives (65280 + 255) / 510 = 128.
      ASSERT_EQ(p.R, a == 255 ? c : (2 * c * a + 255) / 510) << c << "/" << a;  // rounded
    }
  }
  EXPECT_EQ(At(*map, 200, 0), Px(0, 0, 0, 0));
  EXPECT_EQ(At(*map, 255, 128), Px(128, 128, 128, 128));

  // Unpremultiplying malformed data (colour above alpha) saturates at 255.
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) map->Row(a)[c] = Px(c, c, c, a);
  }
  SVGUnPremultiply(*map);
  // Alpha 0 would divide by zero in the formula and colours above alpha saturate, so single checks
  // below cover them. Adding a / 2 rounds to nearest: c = 64, a = 128 gives (16320 + 64) / 128 =
  // 128.
  for (int a = 1; a < 255; ++a) {
    for (int c = 0; c <= a; ++c) ASSERT_EQ(At(*map, c, a).G, (c * 255 + a / 2) / a) << c << "/" << a;  // rounded
  }
  EXPECT_EQ(At(*map, 64, 128), Px(128, 128, 128, 128));
  EXPECT_EQ(At(*map, 200, 100), Px(255, 255, 255, 100));
  EXPECT_EQ(At(*map, 200, 0), Px(0, 0, 0, 0));
  EXPECT_EQ(At(*map, 17, 255), Px(17, 17, 17, 255));

  // Opaque and empty pixels are passed over four at a time: a group that
  // mixes them with others, colour under a zero alpha, and the pixels
  // after the last whole group are still converted.
  auto mixed = MakeMap(11, 1);
  // Eleven pixels make two groups of four and a tail of three. The second group has alpha 0
  // throughout but holds a blue of 5 that must be cleared. The tail ends in a pixel that needs
  // work: 50 * 255 / 100 = 127.5, rounded to 128.
  const TSVGPixelRec in[11] = {Px(1, 2, 3, 255), Px(64, 64, 64, 128), Px(0, 0, 0, 0),     Px(9, 9, 9, 255),
                               Px(0, 0, 0, 0),   Px(0, 0, 0, 0),      Px(5, 0, 0, 0),     Px(0, 0, 0, 0),
                               Px(7, 7, 7, 255), Px(8, 8, 8, 255),    Px(50, 50, 50, 100)};
  const TSVGPixelRec out[11] = {Px(1, 2, 3, 255), Px(128, 128, 128, 128), Px(0, 0, 0, 0), Px(9, 9, 9, 255),
                                Px(0, 0, 0, 0),   Px(0, 0, 0, 0),         Px(0, 0, 0, 0), Px(0, 0, 0, 0),
                                Px(7, 7, 7, 255), Px(8, 8, 8, 255),       Px(128, 128, 128, 100)};
  for (int x = 0; x < 11; ++x) mixed->Row(0)[x] = in[x];
  SVGUnPremultiply(*mixed);
  for (int x = 0; x < 11; ++x) EXPECT_EQ(At(*mixed, x, 0), out[x]) << x;
}

TEST(MapData, ConvertColourSpaceAndPremultiplication) {
  auto map = MakeMap(2, 1, 0, csSRGB, true);
  map->Row(0)[0] = Px(64, 100, 128, 128);
  map->Row(0)[1] = Px(10, 20, 30, 255);

  map->Convert(csSRGB, true);
  EXPECT_EQ(At(*map, 0, 0), Px(64, 100, 128, 128));

  map->Convert(csLinear, true);
  EXPECT_EQ(map->GetColorSpace(), csLinear);
  EXPECT_TRUE(map->GetPremultiplied());
  // (64, 100, 128) / 128 -> (128, 199, 255) -> linear (55, 146, 255) -> * 128/255
  EXPECT_EQ(At(*map, 0, 0), Px(28, 73, 128, 128));
  EXPECT_EQ(At(*map, 1, 0), Px(1, 2, 3, 255));

  // The way back is lossy. Blue 28 unpremultiplies to 28 * 255 / 128 = 56, which is 129 in sRGB,
  // not the earlier 128, and the opaque pixel's 10 returns from linear 1 as 13.
  map->Convert(csSRGB, false);
  EXPECT_FALSE(map->GetPremultiplied());
  EXPECT_EQ(At(*map, 1, 0), Px(13, 22, 28, 255));
  EXPECT_EQ(At(*map, 0, 0), Px(129, 199, 255, 128));
}

// Straight pixels change colour space as their premultiplied form does: a
// colour that a faint alpha leaves below one level is gone, instead of
// lighting up in the other space's levels.
TEST(MapData, StraightPixelsChangeColourSpaceAsPremultipliedOnes) {
  for (TSVGColorSpace from : {csLinear, csSRGB}) {
    const TSVGColorSpace to = from == csLinear ? csSRGB : csLinear;
    auto straight = MakeMap(256, 256, 0, from, false);
    for (int a = 0; a < 256; ++a) {
      for (int c = 0; c < 256; ++c) straight->Row(a)[c] = Px(c, 255 - c, c / 2, a);
    }
    // This copy is premultiplied in its own space before it changes space, the order that the
    // straight map must match within a single Convert call.
    auto premultiplied = straight->CreateCopy();
    premultiplied->Convert(from, true);
    straight->Convert(to, true);
    premultiplied->Convert(to, true);
    for (int a = 0; a < 256; ++a) {
      for (int c = 0; c < 256; ++c) ASSERT_EQ(At(*straight, c, a), At(*premultiplied, c, a)) << a << " " << c;
    }
  }
  auto faint = MakeMap(1, 1, 0, csLinear, false);
  // 20 * 5 / 255 = 0.39 rounds to 0 once premultiplied, so the colour is lost while the alpha of 5
  // stays.
  faint->Row(0)[0] = Px(20, 20, 20, 5);
  faint->Convert(csSRGB, false);
  EXPECT_EQ(At(*faint, 0, 0), Px(0, 0, 0, 5));
}

TEST(MapData, LayoutAndRowTable) {
  std::vector<uint32_t> memory(12);
  // The actual size follows from the memory, not from the requested 3 x 2: a stride of 16 bytes is
  // 4 pixels, and 48 / 16 is 3 rows.
  TSVGMapData topDown(memory.data(), 48, 16, 3, 2, csSRGB, false, maRead);
  EXPECT_EQ(topDown.GetActualWidth(), 4);
  EXPECT_EQ(topDown.GetActualHeight(), 3);
  EXPECT_EQ(topDown.GetRows().size(), 3u);
  EXPECT_EQ(static_cast<void*>(topDown.Row(1)), static_cast<void*>(&memory[4]));
  EXPECT_FALSE(topDown.GetOwnsData());

  // A negative stride means bottom-up: row 0 is the last row in memory, 2 * 4 = 8 words in.
  TSVGMapData bottomUp(memory.data(), 48, -16, 4, 3, csSRGB, false, maRead);
  EXPECT_EQ(static_cast<void*>(bottomUp.Row(0)), static_cast<void*>(&memory[8]));
  EXPECT_EQ(static_cast<void*>(bottomUp.Row(2)), static_cast<void*>(&memory[0]));
  memory[8] = 0xFF010203u;
  EXPECT_EQ(bottomUp.GetPixel(0, 0), 0xFF010203u);
  EXPECT_EQ(bottomUp.GetPixel(-1, 0), 0u);
  EXPECT_EQ(bottomUp.GetPixel(4, 0), 0u);
  EXPECT_EQ(bottomUp.GetPixel(0, 3), 0u);

  TSVGMapData noRows(nullptr, 0, 0, 0, 0, csSRGB, false, maRead);
  EXPECT_EQ(noRows.GetActualHeight(), 0);
  EXPECT_TRUE(noRows.IsEmpty());
}

TEST(MapData, RejectsLayoutsThatWouldReachOutsideTheMemory) {
  std::vector<uint32_t> memory(12);
  struct Case {
    void* data;
    int size, stride, width, height;
  };
  // 48 bytes at stride 16 hold 3 rows of 4 pixels, and the cases step outside that. The smallest
  // int is listed because its absolute value does not fit in an int, so deriving a row length from
  // it would overflow.
  const Case cases[] = {
      {memory.data(), 48, 16, 5, 1},  // wider than a row
      {memory.data(), 48, 16, 4, 4},  // more rows than memory
      {memory.data(), 48, 0, 1, 1},   // no rows at all
      {memory.data(), 48, 15, 3, 1},  // stride not whole pixels
      {memory.data(), -4, 16, 0, 0},
      {memory.data(), 48, 16, -1, 1},
      {memory.data(), 48, std::numeric_limits<int>::min(), 0, 0},
      {nullptr, 48, 16, 4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(TSVGMapData(c.data, c.size, c.stride, c.width, c.height, csSRGB, false, maRead), Exception)
        << c.size << " " << c.stride << " " << c.width << "x" << c.height;
  }
  EXPECT_THROW(TSVGMapData(16, 16, 4, 2, csSRGB, false, maRead), Exception);
}

TEST(MapData, CopyChecksSizesAndTakesTheSourceLayout) {
  auto source = MakeMap(2, 2, 0xFF0000FFu, csLinear, true);
  source->Row(1)[1] = Px(1, 2, 3, 4);

  std::vector<uint32_t> memory(4);
  // Starts bottom-up, 1 x 1 and sRGB, so that the layout taken from the source shows. Access
  // belongs to the target and stays maWrite.
  TSVGMapData target(memory.data(), 16, -8, 1, 1, csSRGB, false, maWrite);
  target.Copy(*source);
  EXPECT_EQ(target.GetStride(), 8);
  EXPECT_EQ(target.GetWidth(), 2);
  EXPECT_EQ(target.GetHeight(), 2);
  EXPECT_EQ(target.GetColorSpace(), csLinear);
  EXPECT_TRUE(target.GetPremultiplied());
  EXPECT_EQ(target.GetAccess(), maWrite);
  EXPECT_EQ(memory[3], 0x04030201u);

  // 24 bytes against 16 fail on size. The next pair has 32 bytes each but 4 rows against 2, and so
  // reaches the height check.
  auto bigger = MakeMap(3, 2);
  try {
    bigger->Copy(*source);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Source and destination map must be of equal size.");
  }
  TSVGMapData taller(32, 8, 2, 4, csSRGB, false, maWrite);
  TSVGMapData wider(32, 16, 4, 2, csSRGB, false, maWrite);
  try {
    taller.Copy(wider);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Source and destination map must be of equal height.");
  }

  const std::vector<uint32_t> raw = {1, 2, 3, 4};
  target.Copy(raw.data(), 16, 8);
  EXPECT_EQ(memory, raw);
  try {
    target.Copy(raw.data(), 16, -8);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "MapData size and stride must be equal.");
  }
  EXPECT_THROW(target.Copy(raw.data(), 12, 8), Exception);
}

TEST(MapData, CreateCopyAndAssignOwnership) {
  std::vector<uint32_t> memory = {0xFF000001u, 0xFF000002u};
  TSVGMapData shared(memory.data(), 8, 8, 2, 1, csLinear, true, maRead);

  std::unique_ptr<TSVGMapData> copy = shared.CreateCopy();
  EXPECT_TRUE(copy->GetOwnsData());
  EXPECT_NE(copy->GetData(), shared.GetData());
  EXPECT_EQ(copy->GetAccess(), maRead);
  EXPECT_EQ(copy->GetColorSpace(), csLinear);
  EXPECT_EQ(copy->GetPixel(1, 0), 0xFF000002u);

  // From a map over borrowed memory: shares it.
  auto target = MakeMap(5, 5);
  // From here target reads memory it does not own, so the vector must outlive it; the write to
  // memory[0] shows through.
  target->Assign(shared);
  EXPECT_FALSE(target->GetOwnsData());
  EXPECT_EQ(target->GetData(), shared.GetData());
  EXPECT_EQ(target->GetWidth(), 2);
  memory[0] = 7;
  EXPECT_EQ(target->GetPixel(0, 0), 7u);

  // From an owning map: takes a private copy.
  TSVGMapData other(nullptr, 0, 0, 0, 0, csSRGB, false, maWrite);
  copy->SetMatrix(TSVGMatrix::CreateTranslation(3, 4));
  other.Assign(*copy);
  EXPECT_TRUE(other.GetOwnsData());
  EXPECT_NE(other.GetData(), copy->GetData());
  EXPECT_EQ(other.GetAccess(), maRead);
  EXPECT_TRUE(other.GetMatrix().IsEqual(TSVGMatrix::CreateTranslation(3, 4)));
  copy.reset();
  EXPECT_EQ(other.GetPixel(1, 0), 0xFF000002u);

  // Self-assignment must not release the pixels before they are copied.
  other.Assign(other);
  EXPECT_EQ(other.GetPixel(1, 0), 0xFF000002u);

  // From another kind of source only the matrix is taken.
  TSVGFloodBuffer flood(TSVGRect::Create(0, 0, 1, 1), 0xFFFFFFFFu);
  flood.SetMatrix(TSVGMatrix::CreateScaling(2, 2));
  other.Assign(flood);
  EXPECT_TRUE(other.GetMatrix().IsEqual(TSVGMatrix::CreateScaling(2, 2)));
  EXPECT_EQ(other.GetWidth(), 2);
}

TEST(MapData, BilinearAndNearestSampling) {
  auto map = MakeMap(2, 2);
  map->Row(0)[0] = Px(0, 0, 0, 0);
  map->Row(0)[1] = Px(100, 0, 0, 200);
  map->Row(1)[0] = Px(0, 100, 0, 200);
  map->Row(1)[1] = Px(0, 0, 100, 255);

  EXPECT_EQ(map->PixelOut(1, 0), Px(100, 0, 0, 200));
  // The mean of four pixels: 100 / 4 = 25 for each colour, and (0 + 200 + 200 + 255) / 4 = 163.75,
  // rounded to 164, for alpha.
  EXPECT_EQ(map->Bilinear(0.5, 0.5), Px(25, 25, 25, 164));
  EXPECT_EQ(map->Bilinear(0.25, 0), Px(25, 0, 0, 50));
  // Beyond the last column the missing neighbours are transparent.
  EXPECT_EQ(map->Bilinear(1.5, 1), Px(0, 0, 50, 128));
  EXPECT_EQ(map->NearestNeighbour(1.9, 0.9), Px(100, 0, 0, 200));
  // Values no int can hold, and NaN, must be caught before they become a pixel index, a conversion
  // C++ leaves undefined.
  EXPECT_EQ(map->Bilinear(1e300, 0), Px(0, 0, 0, 0));
  EXPECT_EQ(map->Bilinear(std::nan(""), 0), Px(0, 0, 0, 0));
}

TEST(MapData, CopyTransformSamplesThroughTheInverseMatrix) {
  TSVGFloodBuffer flood(TSVGRect::Create(0, 0, 2, 1), 0xFF112233u);
  EXPECT_EQ(flood.GetPixel(1, 0), 0xFF112233u);
  EXPECT_EQ(flood.GetPixel(2, 0), 0u);
  flood.SetMatrix(TSVGMatrix::CreateTranslation(1, 1));

  auto map = MakeMap(4, 3, 0xFFFFFFFFu);
  // Each target pixel goes back through the inverse matrix: (1, 1) reads the flood at (0, 0), (3,
  // 1) reads (2, 0), just past its edge. The white fill shows that pixels without a source are
  // overwritten with 0, not kept.
  map->CopyTransform(flood);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inside = y == 1 && (x == 1 || x == 2);
      EXPECT_EQ(map->GetPixel(x, y), inside ? 0xFF112233u : 0u) << x << "," << y;
    }
  }
}

TEST(MapData, FillClearIsEmptyAndFlood) {
  auto map = MakeMap(4, 3, 0xFF0000FFu);
  EXPECT_FALSE(map->IsEmpty());
  map->Clear();
  EXPECT_TRUE(map->IsEmpty());

  map->Fill(0xFFFFFFFFu);
  // The rectangle is clipped to columns 2 and 3 of rows 0 and 1, and everything outside it is
  // cleared. The inverted rectangle below therefore leaves nothing but zeros.
  SVGFlood(*map, TRect{2, -5, 10, 2}, 0x80102030u);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(map->GetPixel(x, y), (x >= 2 && y < 2) ? 0x80102030u : 0u) << x << "," << y;
    }
  }
  SVGFlood(*map, TRect{5, 5, 1, 1}, 0xFFFFFFFFu);
  EXPECT_TRUE(map->IsEmpty());
}

TEST(MapData, AlphaAndLuminanceMasks) {
  auto map = MakeMap(2, 1, 0xC8C8C8C8u);
  auto mask = MakeMap(2, 1);
  mask->Row(0)[0] = Px(0, 0, 0, 128);
  mask->Row(0)[1] = Px(255, 255, 255, 0);
  // The mask's alpha alone counts: 200 * 128 / 255 = 100.4 gives 100, and white with alpha 0
  // erases the pixel. The luminance mask further down does the opposite, ignoring alpha, so there
  // white keeps all 200.
  SVGAlphaMask(*map, *mask);
  EXPECT_EQ(At(*map, 0, 0), Px(100, 100, 100, 100));
  EXPECT_EQ(At(*map, 1, 0), Px(0, 0, 0, 0));

  map->Fill(0xC8C8C8C8u);
  SVGAlphLuminanceToAlphaMask(*map, *mask);
  EXPECT_EQ(At(*map, 0, 0), Px(0, 0, 0, 0));
  EXPECT_EQ(At(*map, 1, 0), Px(200, 200, 200, 200));

  auto other = MakeMap(3, 1);
  try {
    SVGAlphaMask(*map, *other);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "SVGAlphaMask bitmaps must be of same size.");
  }
  try {
    SVGAlphLuminanceToAlphaMask(*map, *other);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "SVGAlphLuminanceToAlphaMask bitmaps must be of same size.");
  }
}

TEST(MapData, CreateAndApplyByteMasks) {
  // Two rows of two pixels in memory three pixels wide.
  std::vector<TSVGPixelRec> pixels = {Px(0, 0, 0, 255), Px(0, 0, 0, 55), Px(9, 9, 9, 9),
                                      Px(0, 0, 0, 0),   Px(255, 255, 255, 255), Px(9, 9, 9, 9)};
  // A mask byte is the amount to take away, so alpha 55 becomes 200 and an opaque pixel 0. The
  // negative stride does not flip the rows: the result follows memory order.
  EXPECT_EQ(SVGCreateAlphaMask(pixels.data(), 2, 2, -12), (std::vector<uint8_t>{0, 200, 255, 0}));
  EXPECT_EQ(SVGCreateLuminanceToAlphaMask(pixels.data(), 2, 2, 12), (std::vector<uint8_t>{255, 255, 255, 0}));
  EXPECT_TRUE(SVGCreateAlphaMask(pixels.data(), 0, 2, 12).empty());
  EXPECT_THROW(SVGCreateAlphaMask(pixels.data(), 4, 2, 12), Exception);

  const std::vector<uint8_t> mask = {0, 55, 255, 128};
  std::vector<TSVGPixelRec> target(6, Px(200, 200, 200, 200));
  // The mask has no padding, 2 bytes a row, while the target steps 12 bytes. Byte 128 keeps 127
  // parts of 255: 200 * 127 / 255 = 99.6, rounded to 100.
  SVGApplyMask(target.data(), 2, 2, mask.data(), 12);
  EXPECT_EQ(target[0], Px(200, 200, 200, 200));
  EXPECT_EQ(target[1], Px(157, 157, 157, 157));  // 200 * 200 / 255 = 156.9, rounded
  EXPECT_EQ(target[2], Px(200, 200, 200, 200));  // outside the 2 x 2 area
  EXPECT_EQ(target[3], Px(0, 0, 0, 0));
  EXPECT_EQ(target[4], Px(100, 100, 100, 100));
}

}  // namespace
}  // namespace vekt
