/*
 * Exercises a render context through a bitmap-backed test class: scene nesting, strokes, PNG
 * saving, masks and filter operations. The filter tests paint input buffers through maps, run an
 * operation on Target and read the output back pixel by pixel. Each buffer covers its own device
 * rectangle, so pixel (0, 0) of two buffers can be different device points. Besides pixels, the
 * tests watch the test bitmap's mapped state and counters, because an operation has to release its
 * maps even when it fails or raises. Colours are 32-bit ARGB, premultiplied unless a buffer was
 * converted to straight alpha.
 */
#include "Common/Render/RenderContext.h"

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include <png.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "Common/Core/Exceptions.h"
#include "Common/Render/Buffers.h"
#include "tests/Common/Render/TestRenderContext.h"

namespace vekt {
namespace {

using test::TTestBitmap;
using test::TTestRenderContext;

constexpr TAlphaColor kRed = 0xFFFF0000;
// Four rows of five, one row for each output channel in the order R, G, B, A; the fifth number of
// a row is a constant added to the sum.
const TSVGNumberArray kIdentityMatrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

// Writes aPixel(x, y) into the buffer as it stands, without converting to the buffer's format.
// Coordinates count from the top left of the mapped area, not from the device origin.
template <class PixelFn>
void Paint(ISVGBuffer* aBuffer, PixelFn aPixel) {
  TSVGMapGuard map(aBuffer);
  // A fatal assertion in a helper returns from the helper alone; the calling test is marked as
  // failed but goes on.
  ASSERT_TRUE(map.Map(maWrite));
  for (int y = 0; y < map->GetHeight(); ++y) {
    for (int x = 0; x < map->GetWidth(); ++x) map->Row(y)[x].SetColor(aPixel(x, y));
  }
  map.Release();
}

void PaintAll(ISVGBuffer* aBuffer, TAlphaColor aColor) {
  Paint(aBuffer, [aColor](int, int) { return aColor; });
}

// All pixels of a buffer, row by row, as the buffer stores them.
std::vector<TAlphaColor> Pixels(ISVGBuffer* aBuffer) {
  std::vector<TAlphaColor> result;
  TSVGMapGuard map(aBuffer);
  // A failed map gives an empty vector, which differs from any expected pixel list with entries
  // and so shows up in the comparison.
  if (!map.Map(maRead)) return result;
  for (int y = 0; y < map->GetHeight(); ++y) {
    for (int x = 0; x < map->GetWidth(); ++x) result.push_back(map->Row(y)[x].Color());
  }
  map.Release();
  return result;
}

// aX and aY count from the top left of the mapped area and must lie inside it. A failed map
// returns a fixed marker colour instead of a pixel.
TAlphaColor PixelOf(ISVGBuffer* aBuffer, int aX, int aY) {
  TSVGMapGuard map(aBuffer);
  if (!map.Map(maRead)) return 0xDEADBEEF;
  const TAlphaColor color = map->Row(aY)[aX].Color();
  map.Release();
  return color;
}

// Gives access to the test bitmap's counters and mapped state. The pointer holds no reference, so
// the buffer must outlive its use; a bitmap of another class gives null.
TTestBitmap* BitmapOf(ISVGBuffer* aBuffer) { return dynamic_cast<TTestBitmap*>(aBuffer->GetBitmap().get()); }

class ContextTest : public ::testing::Test {
 protected:
  // The order of these members matters: they are initialised from top to bottom, and Bottom is
  // built on Target, then Layer on Bottom.
  RefPtr<TTestRenderContext> Target = MakeRef<TTestRenderContext>(20, 20);
  RefPtr<TSVGRenderBuffer> Bottom = MakeRef<TSVGRenderBuffer>(Target.get());
  RefPtr<TSVGRenderBuffer> Layer = MakeRef<TSVGRenderBuffer>(Bottom.get(), TSVGRect{0, 0, 20, 20}, csSRGB, true, true);

  // Makes another layer on Bottom with the same settings as Layer but its own bounds, for tests
  // that need two layers at different offsets.
  RefPtr<TSVGRenderBuffer> Push(const TSVGRect& aBounds) {
    return MakeRef<TSVGRenderBuffer>(Bottom.get(), aBounds, csSRGB, true, true);
  }
  // A filter buffer over a device rectangle of the layer.
  RefPtr<ISVGBitmapBuffer> Buf(const TSVGRect& aRect) { return Layer->CreateBitmapBuffer(aRect, false); }
};

// Scenes, strokes and what the base answers by itself

struct TExposedContext : TTestRenderContext {
  using TTestRenderContext::TTestRenderContext;
  using TSVGBaseRenderContext::DoBeginScene;
  using TSVGBaseRenderContext::DoEndScene;
};

// Nested scenes are counted, and the handlers run for the outermost pair alone.
TEST(BaseRenderContext, OutermostSceneFiresEachHandlerOnce) {
  auto rc = MakeRef<TExposedContext>(4, 4);
  EXPECT_TRUE(rc->DoBeginScene());  // no handler assigned
  EXPECT_EQ(rc->DoEndScene(), 0);

  int begins = 0, ends = 0;
  IInterface* sender = nullptr;
  rc->SetOnBeginScene([&](IInterface* s) {
    ++begins;
    sender = s;
  });
  rc->SetOnEndScene([&](IInterface*) { ++ends; });
  ASSERT_TRUE(rc->BeginScene());
  // The second begin raises the count to 2 without calling the handler again; the first EndScene
  // below brings it back to 1, so the end handler has to wait for the second.
  ASSERT_TRUE(rc->BeginScene());
  EXPECT_EQ(rc->GetBeginSceneCount(), 2);
  rc->EndScene();
  EXPECT_EQ(ends, 0);
  rc->EndScene();
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  // The handler receives the context itself. The cast makes both sides the same interface pointer
  // type before the addresses are compared.
  EXPECT_EQ(sender, static_cast<IInterface*>(rc.get()));
  EXPECT_EQ(rc->DoEndScene(), 0);
}

TEST(BaseRenderContext, FixedAnswersOfTheBase) {
  auto rc = MakeRef<TTestRenderContext>(4, 4);
  EXPECT_TRUE(TSVGBaseRenderContext::Capabilities().IsEmpty());
  // The base ignores the matrix it is given: after a scaling by 3 it still reports identity.
  rc->SetGeometryMatrix(TSVGMatrix::CreateScaling(3, 3));
  EXPECT_TRUE(rc->GetGeometryMatrix().IsIdentity());
  try {
    rc->DrawCmdList(nullptr, {0, 0, 1, 1});
    FAIL() << "expected an exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Draw command list is not implemented for this render context.");
  }
}

TEST(BaseRenderContext, ShortStrokeIsTheFullStrokeWithoutDashes) {
  auto rc = MakeRef<TTestRenderContext>(4, 4);
  ISVGRenderContext* intf = rc.get();
  intf->ApplyStroke(nullptr, 2.5, 0.5, 0.8, scRound, sjBevel, 7);
  // A copy, because the next ApplyStroke overwrites LastStroke.
  const auto shortForm = rc->LastStroke;
  intf->ApplyStroke(nullptr, 2.5, 0.5, 0.8, scRound, sjBevel, 7, TSVGDimArray{}, 0);
  EXPECT_EQ(shortForm, rc->LastStroke);
  EXPECT_EQ(shortForm.DashCount, 0u);
  EXPECT_EQ(shortForm.DashOffset, 0);
}

// Saving

std::vector<uint8_t> ReadPngRGBA(const std::string& aFilename, int& aWidth, int& aHeight) {
  // libpng's simplified API wants the structure zeroed and its version set before the first call.
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, aFilename.c_str())) return {};
  // Asks libpng to convert to 8-bit RGBA whatever the file holds. It must be set before
  // PNG_IMAGE_SIZE, which computes the buffer size from the format.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows. On failure the result is empty and aWidth and
  // aHeight keep the caller's values.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  aWidth = static_cast<int>(image.width);
  aHeight = static_cast<int>(image.height);
  return pixels;
}

TEST(BaseRenderContext, SaveToFileWritesStraightAlphaPngOrNothingWithoutBitmap) {
  const std::string path = vekt::testing_support::UniqueTempPath("render_context_save.png");
  // A leftover file would make the check below, that nothing was written, fail for the wrong
  // reason.
  std::filesystem::remove(path);

  auto window = MakeRef<TTestRenderContext>(2, 2, csSRGB, true, false);
  EXPECT_NO_THROW(window->SaveToFile(path));
  EXPECT_FALSE(std::filesystem::exists(path));

  auto rc = MakeRef<TTestRenderContext>(2, 2);
  rc->Bits()->SetPixel(0, 0, 0x80400000);  // half-transparent dark red
  rc->Bits()->SetPixel(1, 0, 0x80C80000);  // malformed: red above alpha
  rc->Bits()->SetPixel(0, 1, 0xFF0000FF);
  rc->SaveToFile(path);
  EXPECT_FALSE(rc->Bits()->IsMapped());

  int width = 0, height = 0;
  const std::vector<uint8_t> rgba = ReadPngRGBA(path, width, height);
  ASSERT_EQ(rgba.size(), 16u);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  // Bytes are R, G, B, A, row by row. Red 64 at alpha 128 becomes 64 * 255 / 128 = 127.5, rounded
  // to 128. Red 200 at alpha 128 would exceed the range and is limited to 255. The pixel that was
  // not set stays fully transparent.
  const std::vector<uint8_t> expected = {128, 0, 0, 128, 255, 0, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
  EXPECT_EQ(rgba, expected);
  EXPECT_EQ(rc->Bits()->Pixel(0, 0), 0x80400000u);  // the bitmap keeps its pixels
  std::filesystem::remove(path);
}

// Masks

TEST_F(ContextTest, AlphaMaskScalesEveryByteByMaskAlpha) {
  auto rc = MakeRef<TTestRenderContext>(2, 2);
  auto bottom = MakeRef<TSVGRenderBuffer>(rc.get());
  auto mask = MakeRef<TSVGRenderBuffer>(bottom.get(), TSVGRect{0, 0, 2, 2}, csSRGB, true, true);
  // Row by row, the mask alphas are 255, 0, 128 and 255. The last pixel is white and the first
  // black, with equal results below, so the mask's colour plays no part.
  const TAlphaColor maskPixels[] = {0xFF000000, 0, 0x80000000, 0xFFFFFFFF};
  Paint(mask.get(), [&](int x, int y) { return maskPixels[y * 2 + x]; });
  rc->Bits()->FillAll(0xFF804020);

  rc->AlphaMask(mask.get());
  EXPECT_EQ(rc->Bits()->Pixel(0, 0), 0xFF804020u);
  EXPECT_EQ(rc->Bits()->Pixel(1, 0), 0u);
  // Alpha 128 scales all four bytes, as premultiplied colour requires: 255 becomes 128, 128
  // becomes 64, 64 becomes 32 and 32 becomes 16.
  EXPECT_EQ(rc->Bits()->Pixel(0, 1), 0x80402010u);
  EXPECT_EQ(rc->Bits()->Pixel(1, 1), 0xFF804020u);

  // This rectangle lies outside the 2x2 target, so the mask has no pixels. Masking with it leaves
  // the target as it was instead of clearing it.
  auto empty = MakeRef<TSVGRenderBuffer>(bottom.get(), TSVGRect{5, 5, 9, 9}, csSRGB, true, true);
  rc->AlphaMask(empty.get());
  EXPECT_EQ(rc->Bits()->Pixel(0, 0), 0xFF804020u);

  auto small = MakeRef<TSVGRenderBuffer>(bottom.get(), TSVGRect{0, 0, 1, 1}, csSRGB, true, true);
  PaintAll(small.get(), 0xFF000000);
  try {
    rc->AlphaMask(small.get());
    FAIL() << "expected an exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "SVGAlphaMask bitmaps must be of same size.");
  }
  // The size check raises, and by then neither bitmap may be left mapped.
  EXPECT_FALSE(rc->Bits()->IsMapped());
  EXPECT_FALSE(BitmapOf(small.get())->IsMapped());
}

TEST_F(ContextTest, LuminanceMaskReadsTheMaskAtTheOffsetBetweenTheBuffers) {
  auto content = Push({0, 0, 6, 6});
  PaintAll(content.get(), kRed);
  // The mask starts 2 pixels right of and below the content: its pixel
  // (0, 0) covers content pixel (2, 2).
  auto mask = Push({2, 2, 5, 5});
  // Opaque white has luminance 1 and opaque black 0, so one mask pixel lets the content through
  // although the whole mask has alpha 255.
  Paint(mask.get(), [](int x, int y) { return x == 0 && y == 0 ? 0xFFFFFFFFu : 0xFF000000u; });

  // Channel values 0 and 255 are the same in sRGB and linear, so the red pixel can be compared
  // exactly after the conversion there and back.
  content->GetRC()->LuminanceToAlphaMask(content.get(), mask.get(), csLinear);
  const std::vector<TAlphaColor> pixels = Pixels(content.get());
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Content outside the mask's 3x3 area, such as (0, 0), is cleared as well, not left
      // untouched.
      EXPECT_EQ(pixels[static_cast<size_t>(y * 6 + x)], x == 2 && y == 2 ? kRed : 0u) << x << "," << y;
    }
  }
  // Converted to the mask's colour space for the work and back afterwards.
  EXPECT_EQ(content->GetColorSpace(), csSRGB);
  EXPECT_EQ(BitmapOf(content.get())->GetColorSpace(), csSRGB);
  EXPECT_TRUE(BitmapOf(content.get())->GetPremultiplied());
  EXPECT_FALSE(BitmapOf(mask.get())->IsMapped());
}

// Filter operations

TEST_F(ContextTest, FilterReadsInputsAtTheOffsetOfTheirAbsoluteRectangles) {
  auto in = Buf({0, 0, 8, 8});
  // Each pixel encodes its own position, x in green and y in blue, so a wrong offset shows up as a
  // wrong colour: (3, 2) holds 0xFF000302.
  Paint(in.get(), [](int x, int y) { return 0xFF000000u | static_cast<unsigned>(x) << 8 | static_cast<unsigned>(y); });
  auto out = Buf({3, 2, 7, 6});
  EXPECT_TRUE(Target->FilterColorMatrix(in.get(), out.get(), kIdentityMatrix));
  // The output starts at device point (3, 2), so its pixel (0, 0) must come from input pixel (3,
  // 2), and (3, 3) from (6, 5).
  EXPECT_EQ(PixelOf(out.get(), 0, 0), PixelOf(in.get(), 3, 2));
  EXPECT_EQ(PixelOf(out.get(), 3, 3), PixelOf(in.get(), 6, 5));
}

TEST_F(ContextTest, InputsAreConvertedOnTheirMapsNeverInTheBuffer) {
  auto in = Buf({0, 0, 2, 1});
  Paint(in.get(), [](int x, int) { return x == 0 ? 0xFF336699u : 0x80402010u; });
  // Puts the input in a format other than the one the filter works in, linear with straight alpha,
  // so that a conversion is really needed.
  in->Convert(csLinear, false);
  const std::vector<TAlphaColor> stored = Pixels(in.get());
  const int writeBacks = BitmapOf(in.get())->WriteBackCount;

  auto out = Buf({0, 0, 2, 1});
  EXPECT_TRUE(Target->FilterColorMatrix(in.get(), out.get(), kIdentityMatrix));
  // An unchanged write-back count shows that the converted pixels stayed in the map; the stored
  // pixels and colour space are compared as well.
  EXPECT_EQ(BitmapOf(in.get())->WriteBackCount, writeBacks);
  EXPECT_EQ(Pixels(in.get()), stored);
  EXPECT_EQ(BitmapOf(in.get())->GetColorSpace(), csLinear);

  std::unique_ptr<TSVGMapData> expected;
  // Asks for sRGB premultiplied explicitly, to get the pixels the filter should have seen. This
  // map is held without a guard, so it has to be unmapped by hand below.
  ASSERT_TRUE(in->MapConvert(expected, csSRGB, true, maRead));
  EXPECT_EQ(PixelOf(out.get(), 0, 0), expected->Row(0)[0].Color());
  EXPECT_EQ(PixelOf(out.get(), 1, 0), expected->Row(0)[1].Color());
  in->Unmap(expected);
}

TEST_F(ContextTest, SameBufferAsBothInputsIsMappedOnce) {
  auto in = Buf({0, 0, 3, 3});
  PaintAll(in.get(), 0x80400000);
  // Equal pixels in a separate buffer give the reference result, made with two independent maps.
  auto copy = in->CreateCopy(true);
  auto expected = Buf({0, 0, 3, 3});
  ASSERT_TRUE(Target->FilterComposite(in.get(), copy.get(), expected.get(), coOver, 0, 0, 0, 0));
  // Rules out that the two results agree just because both are blank.
  ASSERT_NE(PixelOf(expected.get(), 1, 1), 0u);

  const int mapsBefore = BitmapOf(in.get())->MapCount;
  auto composite = Buf({0, 0, 3, 3});
  EXPECT_TRUE(Target->FilterComposite(in.get(), in.get(), composite.get(), coOver, 0, 0, 0, 0));
  // Exactly one more map than before: the second input has to share the map of the first.
  EXPECT_EQ(BitmapOf(in.get())->MapCount, mapsBefore + 1);
  EXPECT_EQ(Pixels(composite.get()), Pixels(expected.get()));

  auto blend = Buf({0, 0, 3, 3});
  EXPECT_TRUE(Target->FilterBlend(in.get(), in.get(), blend.get(), bmMultiply));
  EXPECT_NE(PixelOf(blend.get(), 2, 2), 0u);
}

TEST_F(ContextTest, DisplacementFromTheSameBufferReadsAPrivateCopy) {
  auto in = Buf({0, 0, 4, 4});
  // Red reaches 3 * 60 = 180 and green 3 * 50 = 150, both below the alpha of 192, so the pixels
  // are valid premultiplied colour. Their variation makes the displacement differ from pixel to
  // pixel.
  Paint(in.get(), [](int x, int y) { return 0xC0000000u | static_cast<unsigned>(x * 60) << 16 | (y * 50u) << 8; });
  const std::vector<TAlphaColor> before = Pixels(in.get());
  auto separate = in->CreateCopy(true);
  auto expected = Buf({0, 0, 4, 4});
  // The reference uses a separate copy as the map, so reading the displacement cannot interfere
  // with reading the source.
  ASSERT_TRUE(Target->FilterDisplacementMap(in.get(), separate.get(), expected.get(), 3, ccRed, ccGreen));

  auto out = Buf({0, 0, 4, 4});
  EXPECT_TRUE(Target->FilterDisplacementMap(in.get(), in.get(), out.get(), 3, ccRed, ccGreen));
  EXPECT_EQ(Pixels(out.get()), Pixels(expected.get()));
  // Makes sure the comparison above wasn't between two transparent results.
  EXPECT_NE(Pixels(out.get()), std::vector<TAlphaColor>(16, 0));
  EXPECT_EQ(Pixels(in.get()), before);
}

TEST_F(ContextTest, RaisingKernelReleasesEveryMap) {
  auto in1 = Buf({0, 0, 2, 2});
  auto in2 = Buf({0, 0, 2, 2});
  auto out = Buf({0, 0, 2, 2});
  for (ISVGBuffer* b : {in1.get(), in2.get(), out.get()}) PaintAll(b, kRed);
  // Component value 9 makes the operation raise, although all three buffers can be mapped. The
  // loop below then checks that both inputs and the output were released.
  EXPECT_THROW(Target->FilterDisplacementMap(in1.get(), in2.get(), out.get(), 1, static_cast<TSVGColorComponent>(9),
                                             ccRed),
               Exception);
  for (ISVGBuffer* b : {in1.get(), in2.get(), out.get()}) EXPECT_FALSE(BitmapOf(b)->IsMapped());
}

TEST_F(ContextTest, ComponentTransferBuildsOneTablePerChannel) {
  auto in = Buf({0, 0, 1, 1});
  PaintAll(in.get(), 0xFF102030);
  auto out = Buf({0, 0, 1, 1});
  const TSVGNumberArray none;
  // Each channel passes a type, a table and five numbers. For the linear red, slope 0 and
  // intercept 1 give 255 for any input; the one-entry table {0} turns green into 0. Alpha is
  // opaque and kept, so premultiplication doesn't alter the result.
  EXPECT_TRUE(Target->FilterComponentTransfer(in.get(), out.get(),           //
                                              ffLinear, none, 0, 1, 0, 0, 0,  // R -> 255
                                              ffDiscrete, {0}, 0, 0, 0, 0, 0,  // G -> 0
                                              ffIdentity, none, 0, 0, 0, 0, 0,  // B kept
                                              ffIdentity, none, 0, 0, 0, 0, 0));
  EXPECT_EQ(PixelOf(out.get(), 0, 0), 0xFFFF0030u);
}

TEST_F(ContextTest, FloodFillsTheSourceRectangleAndClearsAroundIt) {
  auto out = Buf({0, 0, 4, 4});
  // Starts from a visible colour, so that the cleared border can be told from pixels that were not
  // touched.
  PaintAll(out.get(), 0xFF00FF00);
  out->SetSrceRect({1, 1, 3, 3});
  EXPECT_TRUE(Target->FilterFlood(out.get(), 0x80FF0000));
  // Widened again before reading, so that all 16 pixels are compared and not just the flooded
  // part.
  out->SetSrceRect({0, 0, 4, 4});
  const std::vector<TAlphaColor> pixels = Pixels(out.get());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Right and bottom edges are exclusive: the rectangle {1, 1, 3, 3} covers columns and rows 1
      // and 2.
      const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      EXPECT_EQ(pixels[static_cast<size_t>(y * 4 + x)], inside ? 0x80FF0000u : 0u) << x << "," << y;
    }
  }
}

TEST_F(ContextTest, MorphologyWithoutRadiusCopiesAndConvertWorksInPlace) {
  auto in = Buf({0, 0, 2, 2});
  Paint(in.get(), [](int x, int y) { return 0x80400000u + static_cast<unsigned>(x + 2 * y); });
  auto out = Buf({0, 0, 2, 2});
  // One zero radius is enough to turn the operation into a copy, even though the other is 3.
  EXPECT_TRUE(Target->FilterMorphology(in.get(), out.get(), moDilate, 0, 3));
  EXPECT_EQ(Pixels(out.get()), Pixels(in.get()));

  // Takes a single buffer and changes its stored pixels, unlike the operations above that write to
  // a separate output.
  EXPECT_TRUE(Target->FilterConvert(in.get(), csSRGB, false));
  EXPECT_FALSE(in->GetPremultiplied());
  // Pixel (1, 1) was painted with blue 1 + 2 * 1 = 3, hence 0x80400003 before the conversion.
  EXPECT_EQ(PixelOf(in.get(), 1, 1), PixelUnpremultiplyAlpha(0x80400003));
}

TEST_F(ContextTest, NeighbourhoodOperationsWorkInSoftware) {
  auto in = Buf({0, 0, 6, 6});
  // A 2x2 white square on a transparent ground gives the kernels both flat areas and edges to work
  // on.
  Paint(in.get(), [](int x, int y) { return x >= 2 && x < 4 && y >= 2 && y < 4 ? 0xFFFFFFFFu : 0u; });
  const TSVGPoint3D above{3, 3, 50};
  // Passed as the last number before the colour in both spot light operations.
  const double noCone = std::numeric_limits<double>::quiet_NaN();
  using Run = std::function<bool(ISVGBuffer*, ISVGBuffer*)>;
  const std::pair<const char*, Run> operations[] = {
      {"blur", [&](auto* i, auto* o) { return Target->FilterGaussianBlur(i, o, 1, 1); }},
      {"morphology", [&](auto* i, auto* o) { return Target->FilterMorphology(i, o, moDilate, 1, 1); }},
      {"convolve",
       [&](auto* i, auto* o) {
         // Nine ones with a divisor of 9 average the 3x3 neighbourhood, and the target {1, 1} is
         // the kernel's centre.
         return Target->FilterConvolveMatrix(i, o, 3, 3, TSVGNumberArray(9, 1), 9, 0, {1, 1}, emNone, false);
       }},
      {"distant diffuse",
       [&](auto* i, auto* o) { return Target->FilterDistantDiffuseLighting(i, o, 1, 1, 0, 90, kRed); }},
      {"distant specular",
       [&](auto* i, auto* o) { return Target->FilterDistantSpecularLighting(i, o, 1, 1, 1, 0, 90, kRed); }},
      {"point diffuse", [&](auto* i, auto* o) { return Target->FilterPointDiffuseLighting(i, o, 1, 1, above, kRed); }},
      {"point specular",
       [&](auto* i, auto* o) { return Target->FilterPointSpecularLighting(i, o, 1, 1, 1, above, kRed); }},
      {"spot diffuse",
       [&](auto* i, auto* o) {
         return Target->FilterSpotDiffuseLighting(i, o, 1, 1, above, {3, 3, 0}, 1, noCone, kRed);
       }},
      {"spot specular",
       [&](auto* i, auto* o) {
         return Target->FilterSpotSpecularLighting(i, o, 1, 1, 1, above, {3, 3, 0}, 1, noCone, kRed);
       }},
  };
  for (const auto& [name, run] : operations) {
    auto out = Buf({0, 0, 6, 6});
    // Opaque green isn't an expected result of any operation, so a green pixel left afterwards is
    // one that was not written.
    PaintAll(out.get(), 0xFF00FF00);
    EXPECT_TRUE(run(in.get(), out.get())) << name;
    const std::vector<TAlphaColor> pixels = Pixels(out.get());
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF00FF00u), 0) << name;
    EXPECT_NE(PixelOf(out.get(), 3, 3), 0u) << name;
    EXPECT_FALSE(BitmapOf(in.get())->IsMapped()) << name;
  }
}

TEST_F(ContextTest, BlurReadsAtTheInputOffsetAndKeepsTheOutputFormat) {
  auto in = Buf({0, 0, 9, 9});
  // The dot is premultiplied red at half alpha: alpha and red are both 0x80, which is full red
  // once the alpha is divided out.
  Paint(in.get(), [](int x, int y) { return x == 4 && y == 4 ? 0x80800000u : 0u; });
  // The output starts 2 pixels right of the input and stores straight colour.
  auto out = Buf({2, 0, 9, 9});
  // The operation has to leave its result in this straight-alpha format rather than switch the
  // buffer to premultiplied.
  out->Convert(csSRGB, false);
  EXPECT_TRUE(Target->FilterGaussianBlur(in.get(), out.get(), 1, 1));
  EXPECT_FALSE(out->GetPremultiplied());
  EXPECT_FALSE(BitmapOf(out.get())->GetPremultiplied());
  // The blurred dot sits at output column 2; its colour is straight red.
  const TAlphaColor centre = PixelOf(out.get(), 2, 4);
  EXPECT_GT(centre >> 24, 0u);
  EXPECT_EQ(centre & 0x00FFFFFF, 0x00FF0000u);
  EXPECT_LT(PixelOf(out.get(), 3, 4) >> 24, centre >> 24);
  // Equal alpha on both sides shows that the blur is centred on the dot and not shifted by half a
  // pixel.
  EXPECT_EQ(PixelOf(out.get(), 3, 4) >> 24, PixelOf(out.get(), 1, 4) >> 24);
}

// Parameters the kernel cannot use give a transparent result that later
// primitives still read; only work beyond the budget fails the filter.
TEST_F(ContextTest, ConvolutionWithUnusableParametersGivesATransparentOutput) {
  auto in = Buf({0, 0, 4, 4});
  PaintAll(in.get(), kRed);
  struct Case {
    int orderX, orderY;
    // Number of ones in the kernel, given separately so that it can disagree with orderX * orderY.
    size_t length;
    TSVGPoint target;
    bool result;
  };
  // The first case needs 9 numbers and gets 8. In the fourth the order of 5 exceeds the 4 pixel
  // wide input. The last asks for 65536 * 65536 kernel cells, which is the one case that answers
  // false.
  const Case cases[] = {
      {3, 3, 8, {1, 1}, true},     // kernel shorter than the order
      {0, 3, 0, {0, 1}, true},     // order 0
      {-3, 3, 9, {1, 1}, true},    // negative order
      {5, 1, 5, {2, 0}, true},     // wider than the map
      {3, 3, 9, {3, 1}, true},     // target outside the order
      {3, 3, 9, {-1, 1}, true},
      {1 << 16, 1 << 16, 4, {0, 0}, false},
  };
  for (const Case& c : cases) {
    auto out = Buf({0, 0, 4, 4});
    PaintAll(out.get(), 0xFF00FF00);
    EXPECT_EQ(Target->FilterConvolveMatrix(in.get(), out.get(), c.orderX, c.orderY, TSVGNumberArray(c.length, 1), 1,
                                           0, c.target, emDuplicate, false),
              c.result)
        << c.orderX << "x" << c.orderY;
    // Holds for the failing case too: the output is cleared whatever the return value.
    EXPECT_EQ(Pixels(out.get()), std::vector<TAlphaColor>(16, 0u));
  }
}

TEST_F(ContextTest, TurbulenceIsPremultipliedAndNeedsAScale) {
  auto out = Buf({0, 0, 8, 8});
  PaintAll(out.get(), 0xFF00FF00);
  EXPECT_TRUE(Target->FilterTurbulence(out.get(), {0, 0, 8, 8}, {0.2, 0.2}, 3, 7, false, false,
                                       TSVGMatrix::CreateIdentity()));
  bool anyTranslucent = false;
  for (TAlphaColor c : Pixels(out.get())) {
    const TAlphaColor a = c >> 24;
    anyTranslucent = anyTranslucent || (a > 0 && a < 255);
    // In premultiplied colour no channel may exceed alpha.
    EXPECT_LE((c >> 16) & 0xFF, a);
    EXPECT_LE((c >> 8) & 0xFF, a);
    EXPECT_LE(c & 0xFF, a);
  }
  // With alpha at 0 or 255 throughout, the checks above would say little about premultiplication,
  // so at least one value in between is required.
  EXPECT_TRUE(anyTranslucent);

  PaintAll(out.get(), 0xFF00FF00);
  // Scaling x by 0 leaves no usable scale for the noise. The operation answers false and here
  // keeps the output's old pixels, unlike the failures in the next test, which clear it.
  Target->SetMatrix(TSVGMatrix::CreateScaling(0, 1));
  EXPECT_FALSE(Target->FilterTurbulence(out.get(), {0, 0, 8, 8}, {0.2, 0.2}, 3, 7, false, false,
                                        TSVGMatrix::CreateIdentity()));
  EXPECT_EQ(Pixels(out.get()), std::vector<TAlphaColor>(64, 0xFF00FF00));
}

TEST_F(ContextTest, OperationsThatCannotMapAnswerFalseWithAClearedOutput) {
  auto in = Buf({0, 0, 2, 2});
  auto out = Buf({0, 0, 2, 2});
  // Left and right are both 5, so the rectangle has no width and the buffer nothing to map.
  auto empty = Buf({5, 5, 5, 9});
  ASSERT_TRUE(empty->GetIsEmpty());
  using Run = std::function<bool()>;
  // The unusable input takes turns at the first and second position, and once it is null, so that
  // failures before and after a successful map are both covered.
  const Run operations[] = {
      [&] { return Target->FilterColorMatrix(empty.get(), out.get(), kIdentityMatrix); },
      [&] { return Target->FilterBlend(empty.get(), in.get(), out.get(), bmNormal); },
      [&] { return Target->FilterComposite(in.get(), empty.get(), out.get(), coOver, 0, 0, 0, 0); },
      [&] { return Target->FilterColorMatrixSaturate(nullptr, out.get(), 0.5); },
      [&] { return Target->FilterDisplacementMap(in.get(), empty.get(), out.get(), 1, ccRed, ccRed); },
      [&] { return Target->FilterDisplacementMap(empty.get(), in.get(), out.get(), 1, ccRed, ccRed); },
      [&] { return Target->FilterGaussianBlur(empty.get(), out.get(), 2, 2); },
      [&] { return Target->FilterMorphology(empty.get(), out.get(), moErode, 0, 0); },
      [&] { return Target->FilterPointDiffuseLighting(empty.get(), out.get(), 1, 1, {1, 1, 1}, kRed); },
  };
  // Both buffers are repainted for each run, because the run before has cleared the output.
  for (const Run& run : operations) {
    PaintAll(in.get(), kRed);
    PaintAll(out.get(), kRed);
    EXPECT_FALSE(run());
    // The output is cleared although the operation failed, while the usable input keeps its
    // pixels.
    EXPECT_EQ(Pixels(out.get()), std::vector<TAlphaColor>(4, 0u));
    EXPECT_EQ(Pixels(in.get()), std::vector<TAlphaColor>(4, kRed));
    EXPECT_FALSE(BitmapOf(in.get())->IsMapped());
    EXPECT_FALSE(BitmapOf(out.get())->IsMapped());
  }
  // Nothing to write into.
  EXPECT_FALSE(Target->FilterColorMatrix(in.get(), empty.get(), kIdentityMatrix));
  // Operations without an input also answer false when their output has no pixels.
  EXPECT_FALSE(Target->FilterFlood(empty.get(), kRed));
  EXPECT_FALSE(Target->FilterTurbulence(empty.get(), {0, 0, 1, 1}, {0.1, 0.1}, 1, 0, false, false,
                                        TSVGMatrix::CreateIdentity()));
  EXPECT_FALSE(Target->FilterConvert(nullptr, csSRGB, true));
}

}  // namespace
}  // namespace vekt
