// The effect object model under the Direct3D 11 context and the wiring of
// the context's effect wrappers: what each effect is handed is recorded by
// wrapping the registered class of its identifier.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "Common/Render/Buffers.h"
#include "platform/d2d/D2D1EffectModel.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace vekt {
namespace {

using namespace d2d;

// No test opens a scene on this context. It serves as the source of bitmaps, effects and filters,
// so its side does not limit what ImagePixels can read.
RefPtr<TSVGContextD2d3D11Bitmap> MakeContext(int aSide = 16) {
  return MakeRef<TSVGContextD2d3D11Bitmap>(aSide, aSide, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{});
}

// The image's pixels over (0, 0, aWidth, aHeight), premultiplied.
std::vector<uint32_t> ImagePixels(ID2D1Image* aImage, int aWidth, int aHeight) {
  // The wrapper gives a bare effect output a size and a format, so it can be mapped like a bitmap.
  // The size comes from the caller because an effect's own bounds may be infinite.
  auto image = MakeRef<TSVGImageD2d3D11>(aImage, aWidth, aHeight, csSRGB, true);
  std::vector<uint32_t> pixels;
  TSVGMapGuard map(image.get());
  // A failed map gives an empty vector, so tests that index the result assert its size first.
  if (!map.Map(maRead)) return pixels;
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) pixels.push_back(map->Row(y)[x].Color());
  map.Release();
  return pixels;
}

// Null without Direct3D 11 support or without a device, so callers assert the result before using
// it.
RefPtr<ID2D1DeviceContext> NewDeviceContext() {
  RefPtr<ID2D1DeviceContext> context;
  if (!TSVGContextD2d3D11::IsSupported()) return context;
  RefPtr<ID2D1Device> device = TSVGContextD2d3D::GetDirect2DDevice();
  if (device) device->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, context);
  return context;
}

// An opaque picture whose neighbouring pixels differ, so a shifted, blurred or stale result shows.
// The product wraps at 32 bits and the shift leaves 24 bits below the alpha: pixel 0 is
// 0xFF000000, pixel 1 is 0xFF9E3779, pixel 2 is 0xFF3C6EF3.
RefPtr<ID2D1Bitmap1> Picture(TSVGContextD2d3D11& aRC, int aSide) {
  std::vector<uint32_t> pixels(static_cast<size_t>(aSide * aSide));
  for (int i = 0; i < aSide * aSide; ++i) pixels[static_cast<size_t>(i)] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  return aRC.CreateD2D1Bitmap1(aSide, aSide, aSide * 4, pixels.data());
}

// Wraps the class of an identifier: every computation records the values
// and input bounds its effect had, then computes as before. The original
// class is put back at the end.
class TRecorder {
 public:
  // What one computation saw, copied out while it ran, so later changes to the effect do not alter
  // it.
  struct TCall {
    // Raw bytes by property index; Get turns them back into a typed value.
    std::map<uint32_t, std::vector<uint8_t>> Values;
    std::vector<D2D1_RECT_F> InputBounds;
    // The type must have exactly the stored size. A missing property or another size gives a
    // zeroed value instead of an error, so an expected zero does not by itself prove that the
    // property was there.
    template <class T>
    T Get(uint32_t aIndex) const {
      T value{};
      const auto it = Values.find(aIndex);
      if (it != Values.end() && it->second.size() == sizeof(T)) std::memcpy(&value, it->second.data(), sizeof(T));
      return value;
    }
  };

  // Registers a copy of the class in which only Compute differs, so properties and everything else
  // stay as they were. The identifier must already be registered, since the class found is
  // dereferenced. The tests build the recorder before the effects it watches.
  explicit TRecorder(D2D1_EFFECT_CLSID aId) : FId(aId), FOriginal(FindEffectClass(aId)) {
    auto recording = std::make_shared<TD2D1EffectClass>(*FOriginal);
    // The lambda holds this, so the recorder must stay where it is and outlive every computation
    // made through the copy.
    recording->Compute = [this](const TD2D1EffectState& s, const TD2D1PixelRect& r, TD2D1Pixels& out) {
      TCall call;
      for (const TD2D1EffectProperty& p : FOriginal->Properties) call.Values[p.Index] = s.Value(p.Index);
      for (uint32_t i = 0; i < s.InputCount(); ++i) call.InputBounds.push_back(s.InputBounds(i));
      Calls.push_back(call);
      // The original does the work and its result is passed on, so effects further down the chain
      // get the same pixels as without a recorder.
      return FOriginal->Compute(s, r, out);
    };
    RegisterEffectClass(aId, recording);
  }
  // Puts back what was found at construction, so two recorders on one identifier have to end in
  // reverse order, as nested scopes do.
  ~TRecorder() { RegisterEffectClass(FId, FOriginal); }

  // In order of computation; the size is the number of times the effect really ran.
  std::vector<TCall> Calls;

 private:
  D2D1_EFFECT_CLSID FId;
  // Shared ownership keeps the original alive while the copy is registered in its place, both for
  // Compute and for the destructor.
  std::shared_ptr<const TD2D1EffectClass> FOriginal;
};

// Exact comparison is enough here, as the expected edges are small whole numbers that a float
// holds exactly.
bool SameRect(const D2D1_RECT_F& a, const D2D1_RECT_F& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(D3D11Effects, PropertiesTakeTheirPublishedTypeAndIndexOnly) {
  auto rc = MakeContext();
  RefPtr<ID2D1DeviceContext> context = NewDeviceContext();
  ASSERT_TRUE(context);
  RefPtr<ID2D1Effect> effect;
  ASSERT_EQ(context->CreateEffect(CLSID_D2D1GaussianBlur, effect), S_OK);
  const float deviation = 2;
  // The value 7 lies beyond the enumeration, whose last member is the quality setting.
  const uint32_t quality = D2D1_GAUSSIANBLUR_OPTIMIZATION_QUALITY, outOfRange = 7;
  // Four bytes, the same as the enumeration, so only the property type can get the boolean row
  // refused.
  const int32_t yes = 1;
  // The two accepted rows show a valid call for each property. The others break a rule each: a
  // foreign type, 2 bytes for a 4-byte float, a value outside the enumeration, an index the class
  // lacks, and no data.
  struct {
    uint32_t Index;
    D2D1_PROPERTY_TYPE Type;
    const void* Data;
    uint32_t Size;
    HRESULT Expected;
  } const cases[] = {
      {D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, D2D1_PROPERTY_TYPE_FLOAT, &deviation, 4, S_OK},
      {D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, D2D1_PROPERTY_TYPE_UINT32, &quality, 4, D2DERR_INVALID_PROPERTY},
      {D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, D2D1_PROPERTY_TYPE_FLOAT, &deviation, 2, D2DERR_INVALID_PROPERTY},
      {D2D1_GAUSSIANBLUR_PROP_OPTIMIZATION, D2D1_PROPERTY_TYPE_ENUM, &quality, 4, S_OK},
      {D2D1_GAUSSIANBLUR_PROP_OPTIMIZATION, D2D1_PROPERTY_TYPE_ENUM, &outOfRange, 4, D2DERR_INVALID_PROPERTY},
      {D2D1_GAUSSIANBLUR_PROP_OPTIMIZATION, D2D1_PROPERTY_TYPE_BOOL, &yes, 4, D2DERR_INVALID_PROPERTY},
      {9, D2D1_PROPERTY_TYPE_FLOAT, &deviation, 4, D2DERR_INVALID_PROPERTY},
      {D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, D2D1_PROPERTY_TYPE_FLOAT, nullptr, 4, D2DERR_INVALID_PROPERTY},
  };
  for (const auto& c : cases)
    EXPECT_EQ(effect->SetValue(c.Index, c.Type, c.Data, c.Size), c.Expected) << c.Index << " type " << c.Type;
  // A colour context goes only where the class has one.
  RefPtr<ID2D1ColorContext> space;
  ASSERT_EQ(context->CreateColorContext(D2D1_COLOR_SPACE_SCRGB, nullptr, 0, space), S_OK);
  EXPECT_EQ(effect->SetValue(D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, space.get()), D2DERR_INVALID_PROPERTY);
}

TEST(D3D11Effects, OutputsAreComputedOnceUntilSomethingBeforeThemChanges) {
  auto rc = MakeContext();
  RefPtr<ID2D1Bitmap1> picture = Picture(*rc, 8);
  // Both recorders exist before CreateEffect is called for their identifiers.
  TRecorder saturation(CLSID_D2D1Saturation);
  TRecorder hue(CLSID_D2D1HueRotation);
  RefPtr<ID2D1DeviceContext> context = NewDeviceContext();
  ASSERT_TRUE(context);
  RefPtr<ID2D1Effect> first, second;
  ASSERT_EQ(context->CreateEffect(CLSID_D2D1Saturation, first), S_OK);
  ASSERT_EQ(context->CreateEffect(CLSID_D2D1HueRotation, second), S_OK);
  first->SetInput(0, picture.get());
  RefPtr<ID2D1Image> firstOutput, output;
  first->GetOutput(firstOutput);
  // The chain is picture, saturation, hue rotation; reading the last output pulls the pixels
  // through both effects.
  second->SetInput(0, firstOutput.get());
  second->GetOutput(output);

  const std::vector<uint32_t> before = ImagePixels(output.get(), 8, 8);
  // The pixels are dropped: the second read is there to show that neither count goes up.
  ImagePixels(output.get(), 8, 8);
  EXPECT_EQ(saturation.Calls.size(), 1u);
  EXPECT_EQ(hue.Calls.size(), 1u);

  // A change before the last effect recomputes both.
  const float none = 0;
  // Saturation 0 turns the coloured picture grey, so the pixels must change as well as the counts.
  // That rules out a recomputation that still used the old value.
  ASSERT_EQ(first->SetValue(D2D1_SATURATION_PROP_SATURATION, D2D1_PROPERTY_TYPE_FLOAT, &none, 4), S_OK);
  const std::vector<uint32_t> after = ImagePixels(output.get(), 8, 8);
  EXPECT_EQ(saturation.Calls.size(), 2u);
  EXPECT_EQ(hue.Calls.size(), 2u);
  EXPECT_NE(before, after);
}

TEST(D3D11Effects, FloodHasPixelsOnlyWhereACropBoundsIt) {
  auto rc = MakeContext();
  RefPtr<ID2D1Image> flood = rc->EffectFlood(0xFF3366CC);
  ASSERT_TRUE(flood);
  // A flood has no edges of its own, which is why it is cropped before its pixels are read.
  EXPECT_TRUE(std::isinf(flood->GetImageBounds().right));
  RefPtr<ID2D1Image> cropped = rc->EffectCrop(flood.get(), {2, 1, 6, 4});
  EXPECT_TRUE(SameRect(cropped->GetImageBounds(), {2, 1, 6, 4}));
  // The area read is larger than the crop, so the test also sees the transparent surroundings: 4 x
  // 3 = 12 of the 64 pixels carry the colour.
  const std::vector<uint32_t> pixels = ImagePixels(cropped.get(), 8, 8);
  ASSERT_EQ(pixels.size(), 64u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixels[static_cast<size_t>(y * 8 + x)], x >= 2 && x < 6 && y >= 1 && y < 4 ? 0xFF3366CCu : 0u)
          << x << "," << y;
}

TEST(D3D11Effects, WholeTranslationsMoveComputedPixelsExactly) {
  auto rc = MakeContext();
  RefPtr<ID2D1Bitmap1> picture = Picture(*rc, 8);
  // The saturation makes the source of the move an effect output and not a plain bitmap.
  RefPtr<ID2D1Image> saturated = rc->EffectColorMatrixSaturate(picture.get(), 0.5);
  // Cubic interpolation would blur any resampled pixel.
  RefPtr<ID2D1Image> moved = rc->EffectAffineTransform(saturated.get(), D2DTranslationMatrix(3, 2));
  EXPECT_TRUE(SameRect(moved->GetImageBounds(), {3, 2, 11, 10}));
  // The moved image is read at 11 x 10 so that all of it fits. Pixel (0, 0) lands at 2 * 11 + 3 =
  // 25, and pixel (7, 7) at 9 * 11 + 10 = 109, the last of the 110.
  const std::vector<uint32_t> original = ImagePixels(saturated.get(), 8, 8), shifted = ImagePixels(moved.get(), 11, 10);
  ASSERT_EQ(shifted.size(), 110u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(shifted[static_cast<size_t>((y + 2) * 11 + x + 3)], original[static_cast<size_t>(y * 8 + x)]);
}

// Buffers on one context: in1 over (0, 0, 16, 16), in2 moved by (2, 3).
struct TBuffers {
  // The order matters: Layer is built on Bottom, and Make needs Layer.
  TBuffers() {
    Bottom = MakeRef<TSVGRenderBuffer>(RC.get());
    Layer = MakeRef<TSVGRenderBuffer>(Bottom.get(), TSVGRect{0, 0, 32, 32}, csSRGB, true, true);
    In1 = Make({0, 0, 16, 16});
    In2 = Make({2, 3, 18, 19});
    Out = Make({0, 0, 16, 16});
  }
  // Every buffer gets the same uniform colour, so the tests tell In1 and In2 apart by their bounds
  // and not by their pixels.
  RefPtr<ISVGBuffer> Make(const TSVGRect& aRect) {
    RefPtr<ISVGBitmapBuffer> b = Layer->CreateBitmapBuffer(aRect, false);
    TSVGMapGuard map(b.get());
    EXPECT_TRUE(map.Map(maWrite));
    map->Fill(0x80402010);
    map.Release();
    return RefPtr<ISVGBuffer>(b.get());
  }
  // Computes the output's image.
  void Draw() {
    RefPtr<ISVGBitmap> image = Out->GetBitmap();
    TSVGMapGuard map(image.get());
    // Asking for the pixels makes the pending effects run, so the tests call Draw before they look
    // at a recorder. The pixels themselves are not checked, but the map has to succeed.
    EXPECT_TRUE(map.Map(maRead));
    map.Release();
  }

  // Initialised before the constructor body, which needs it for Bottom, and declared first so that
  // it is released after the buffers.
  RefPtr<TSVGContextD2d3D11Bitmap> RC = MakeContext(32);
  RefPtr<TSVGRenderBuffer> Bottom, Layer;
  RefPtr<ISVGBuffer> In1, In2, Out;
};

TEST(D3D11Effects, CompositeTakesInAsSourceAndArithmeticOrdersItsCoefficients) {
  TBuffers b;
  TRecorder arithmetic(CLSID_D2D1ArithmeticComposite);
  TRecorder composite(CLSID_D2D1Composite);
  // Four different coefficients, so that any exchange of two would show in the recorded vector.
  ASSERT_TRUE(b.RC->FilterComposite(b.In1.get(), b.In2.get(), b.Out.get(), coArithmetic, 0.1, 0.2, 0.3, 0.4));
  b.Draw();
  ASSERT_TRUE(b.RC->FilterComposite(b.In1.get(), b.In2.get(), b.Out.get(), coOut, 0, 0, 0, 0));
  b.Draw();
  ASSERT_EQ(arithmetic.Calls.size(), 1u);
  ASSERT_EQ(composite.Calls.size(), 1u);
  for (const TRecorder::TCall& call : {arithmetic.Calls[0], composite.Calls[0]}) {
    ASSERT_EQ(call.InputBounds.size(), 2u);
    // The destination (in2, 2 right and 3 down) at input 0, the source at 1.
    EXPECT_TRUE(SameRect(call.InputBounds[0], {2, 3, 18, 19}));
    EXPECT_TRUE(SameRect(call.InputBounds[1], {0, 0, 16, 16}));
  }
  // The filter weighs in by k2 and in2 by k3, while the effect weighs input 0 by y and input 1 by
  // z. With in2 at input 0 the middle two change places: (0.1, 0.2, 0.3, 0.4) arrives as (0.1,
  // 0.3, 0.2, 0.4).
  const auto k = arithmetic.Calls[0].Get<D2D_VECTOR_4F>(D2D1_ARITHMETICCOMPOSITE_PROP_COEFFICIENTS);
  EXPECT_FLOAT_EQ(k.x, 0.1f);
  EXPECT_FLOAT_EQ(k.y, 0.3f);  // destination (in2) weighs k3
  EXPECT_FLOAT_EQ(k.z, 0.2f);  // source (in) weighs k2
  EXPECT_FLOAT_EQ(k.w, 0.4f);
  // The operator out keeps the source where the destination is absent, with in as the source.
  EXPECT_EQ(composite.Calls[0].Get<uint32_t>(D2D1_COMPOSITE_PROP_MODE), uint32_t{D2D1_COMPOSITE_MODE_SOURCE_OUT});
}

TEST(D3D11Effects, ConvolutionOffsetBlurChoiceAndMorphologyWindow) {
  TBuffers b;
  {
    TRecorder convolve(CLSID_D2D1ConvolveMatrix);
    // One weight for each of the 5 x 3 cells.
    const TSVGNumberArray kernel(15, 1.0);
    ASSERT_TRUE(b.RC->FilterConvolveMatrix(b.In1.get(), b.Out.get(), 5, 3, kernel, 0, 0, {0, 2}, emWrap, false));
    b.Draw();
    ASSERT_EQ(convolve.Calls.size(), 1u);
    // The effect counts the offset from the kernel's centre, the filter counts the target from its
    // corner. The centre of 5 x 3 is (2, 1), so the target (0, 2) becomes (0 - 2, 2 - 1) = (-2,
    // 1).
    const auto offset = convolve.Calls[0].Get<D2D_VECTOR_2F>(D2D1_CONVOLVEMATRIX_PROP_KERNEL_OFFSET);
    EXPECT_EQ(offset.x, -2);
    EXPECT_EQ(offset.y, 1);
    EXPECT_EQ(convolve.Calls[0].Get<uint32_t>(D2D1_CONVOLVEMATRIX_PROP_BORDER_MODE),
              uint32_t{D2D1_CONVOLVEMATRIX_BORDER_MODE_WRAP});
  }
  // Equal deviations take one Gaussian blur. Unequal ones take a directional blur for each axis
  // that is not zero, at 0 degrees for X and 90 for Y, so (4, 1.5) needs two and (4, 0) one.
  struct {
    double X, Y;
    size_t Gaussian;
    std::vector<std::pair<float, float>> Directional;  // (angle, deviation)
  } const blurs[] = {{3, 3, 1, {}}, {4, 0, 0, {{0.0f, 4.0f}}}, {0, 2, 0, {{90.0f, 2.0f}}},
                     {4, 1.5, 0, {{0.0f, 4.0f}, {90.0f, 1.5f}}}};
  for (const auto& blur : blurs) {
    // New recorders for each case, so the counts start from zero.
    TRecorder gaussian(CLSID_D2D1GaussianBlur);
    TRecorder directional(CLSID_D2D1DirectionalBlur);
    ASSERT_TRUE(b.RC->FilterGaussianBlur(b.In1.get(), b.Out.get(), blur.X, blur.Y));
    b.Draw();
    EXPECT_EQ(gaussian.Calls.size(), blur.Gaussian) << blur.X << ", " << blur.Y;
    std::vector<std::pair<float, float>> made;
    for (const TRecorder::TCall& call : directional.Calls)
      made.emplace_back(call.Get<float>(D2D1_DIRECTIONALBLUR_PROP_ANGLE),
                        call.Get<float>(D2D1_DIRECTIONALBLUR_PROP_STANDARD_DEVIATION));
    // Sorted by angle, because the order in which the two passes run is not what is tested.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, blur.Directional) << blur.X << ", " << blur.Y;
  }
  TRecorder morphology(CLSID_D2D1Morphology);
  ASSERT_TRUE(b.RC->FilterMorphology(b.In1.get(), b.Out.get(), moDilate, 2, 3));
  b.Draw();
  ASSERT_EQ(morphology.Calls.size(), 1u);
  // A radius reaches to both sides of the pixel, so the window is 2 * 2 + 1 = 5 wide and 2 * 3 + 1
  // = 7 high.
  EXPECT_EQ(morphology.Calls[0].Get<uint32_t>(D2D1_MORPHOLOGY_PROP_WIDTH), 5u);
  EXPECT_EQ(morphology.Calls[0].Get<uint32_t>(D2D1_MORPHOLOGY_PROP_HEIGHT), 7u);
  EXPECT_EQ(morphology.Calls[0].Get<uint32_t>(D2D1_MORPHOLOGY_PROP_MODE), uint32_t{D2D1_MORPHOLOGY_MODE_DILATE});
}

TEST(D3D11Effects, HostileNumbersEndFastWithoutRaising) {
  TBuffers b;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The 1e308 is finite as a double but too large for a float, and the NaN sits at the centre of
  // the 3 x 3 kernel.
  const TSVGNumberArray kernel{1, 1, 1, 1, kNaN, 1, 1, 1, 1e308};
  ISVGBuffer* in = b.In1.get();
  ISVGBuffer* out = b.Out.get();
  const auto start = std::chrono::steady_clock::now();
  // Besides NaN and the infinities, 1e300 passes a test for finite doubles yet overflows when
  // narrowed to float.
  for (const double v : {kNaN, kInf, -kInf, -5.0, 1e300, -1e300}) {
    SCOPED_TRACE(v);
    // Results of the filters are ignored, as either answer is acceptable for such input. Draw
    // follows each call so that the numbers reach the computation, and its map must succeed even
    // so.
    EXPECT_NO_THROW({
      b.RC->FilterGaussianBlur(in, out, v, 2);
      b.Draw();
      b.RC->FilterGaussianBlur(in, out, v, v);
      b.Draw();
      b.RC->FilterColorMatrixSaturate(in, out, v);
      b.Draw();
      b.RC->FilterColorMatrixHueRotate(in, out, v);
      b.Draw();
      b.RC->FilterComposite(in, b.In2.get(), out, coArithmetic, v, v, v, v);
      b.Draw();
      b.RC->FilterDisplacementMap(in, b.In2.get(), out, v, ccRed, ccGreen);
      b.Draw();
      b.RC->FilterConvolveMatrix(in, out, 3, 3, kernel, v, v, {1, 1}, emWrap, false);
      b.Draw();
      b.RC->FilterComponentTransfer(in, out, ffGamma, {}, v, v, v, v, v, ffLinear, {}, v, v, v, v, v, ffTable,
                                    {v, v}, v, v, v, v, v, ffDiscrete, {v}, v, v, v, v, v);
      b.Draw();
      b.RC->FilterSpotSpecularLighting(in, out, v, v, v, {v, v, v}, {v, 0, v}, v, v, 0xFFFFFFFF);
      b.Draw();
      b.RC->FilterPointDiffuseLighting(in, out, v, v, {v, 1, v}, 0xFFFFFFFF);
      b.Draw();
      b.RC->FilterDistantSpecularLighting(in, out, v, v, v, v, v, 0xFFFFFFFF);
      b.Draw();
      b.RC->FilterTurbulence(out, {v, v, v, v}, {v, v}, 3, -7, true, true, TSVGMatrix::CreateIdentity());
      b.Draw();
    });
  }
  // For the last two radii 2 * radius + 1 does not fit in an int. All four, the negative one and
  // zero included, must still be accepted.
  for (const int radius : {-1, 0, 1 << 30, std::numeric_limits<int>::max()}) {
    EXPECT_TRUE(b.RC->FilterMorphology(in, out, moErode, radius, radius));
    b.Draw();
  }
  // The order multiplies out to 2^60 cells against nine weights, so the filter has to refuse it.
  EXPECT_FALSE(b.RC->FilterConvolveMatrix(in, out, 1 << 30, 1 << 30, kernel, 1, 0, {0, 0}, emNone, false));
  // The argument that is 3 in the loop above is the largest int here; the call must succeed and
  // its drawing must still end.
  EXPECT_TRUE(b.RC->FilterTurbulence(out, {0, 0, 16, 16}, {0.1, 0.1}, std::numeric_limits<int>::max(), 0, false,
                                     false, TSVGMatrix::CreateIdentity()));
  b.Draw();
  // One limit for everything above, checked only at the end: it reports slow work but does not
  // interrupt a call that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace vekt
