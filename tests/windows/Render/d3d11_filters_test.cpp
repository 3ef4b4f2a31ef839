// The filter operations and masks of the Direct3D 11 context run as effect
// chains; on the same inputs they give the pixels of the software
// operations the imaging-bitmap context runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Common/Core/ValueWriters.h"
#include "Common/Render/Buffers.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace vekt {
namespace {

// Inputs and outputs are square with this side. Compare turns a flat index into a position with
// it, so a buffer of another width would get wrong positions in its messages.
constexpr int kSize = 24;

// The format of a buffer and where it lies (its absolute origin).
struct TFormat {
  // How the buffer's numbers are to be read. Buffer sets both properties on the bitmap before a
  // pixel is written, so they label the data and convert nothing.
  TSVGColorSpace ColorSpace;
  bool Premultiplied;
  // The origin is relative: Buffer adds 8 to both values, and a format that names no origin lies
  // at (8, 8) in the layer.
  int X = 0, Y = 0;
};

// A picture with every alpha level and colours that differ per pixel.
uint32_t PatternPixel(int aX, int aY, int aSeed) {
  // The seed shifts alpha by 3 per step as well as the colours, so the two inputs of an operation
  // differ in every channel formula but green. With seed 1, pixel (0, 0) has alpha 3 and pixel
  // (23, 0) has 253 + 3 = 256, which wraps to 0.
  const uint32_t a = static_cast<uint32_t>((aX * 11 + aY * 7 + aSeed * 3) % 256);
  const uint32_t r = static_cast<uint32_t>((aX * 37 + aSeed * 50) % 256);
  const uint32_t g = static_cast<uint32_t>((aY * 29 + aX * 5) % 256);
  const uint32_t b = static_cast<uint32_t>((aX * aY + aSeed * 90) % 256);
  // A disc in the middle is opaque, so that edges and lighting have a
  // surface to work on.
  const int dx = aX - kSize / 2, dy = aY - kSize / 2;
  // The radius is a little under 5.5 pixels around (12, 12). The test comes before the alpha is
  // used, so the disc stays opaque whatever the formula above gave.
  if (dx * dx + dy * dy < 30) return 0xFF000000u | r << 16 | g << 8 | b;
  // As drawn pictures do, transparent pixels hold no colour.
  return a == 0 ? 0 : a << 24 | r << 16 | g << 8 | b;
}

// One context with its buffers.
class TSide {
 public:
  // Filter buffers are made from a render buffer, so the context gets a bottom buffer and a 64 x
  // 64 layer on top of it. The members are destroyed in reverse order: the layer goes first, then
  // the bottom buffer, then the context they were built from.
  explicit TSide(RefPtr<ISVGRenderContext> aRC) : FRC(std::move(aRC)) {
    FBottom = MakeRef<TSVGRenderBuffer>(FRC.get());
    FLayer = MakeRef<TSVGRenderBuffer>(FBottom.get(), TSVGRect{0, 0, 64, 64}, csSRGB, true, true);
  }
  ISVGRenderContext& RC() { return *FRC; }

  // Makes an unfilled buffer of kSize x kSize in the given format; operations use it as their
  // output, and Input fills it.
  RefPtr<ISVGBuffer> Buffer(const TFormat& aFormat) {
    // The shift of 8 keeps negative origins inside the layer. Over the configurations the smallest
    // edge is 8 - 3 = 5 and the largest 8 + 4 + 24 = 36, well within 64.
    RefPtr<ISVGBitmapBuffer> b = FLayer->CreateBitmapBuffer(
        TSVGRect{double(aFormat.X + 8), double(aFormat.Y + 8), double(aFormat.X + 8 + kSize),
                 double(aFormat.Y + 8 + kSize)},
        false);
    b->SetColorSpace(aFormat.ColorSpace);
    b->SetPremultiplied(aFormat.Premultiplied);
    return RefPtr<ISVGBuffer>(b.get());
  }
  // Makes a buffer and fills it with the pattern of the given seed. Both contexts call it with
  // equal arguments, so they start from the same bytes.
  RefPtr<ISVGBuffer> Input(const TFormat& aFormat, int aSeed) {
    RefPtr<ISVGBuffer> b = Buffer(aFormat);
    TSVGMapGuard map(b.get());
    // The function returns a value, which rules out the ASSERT macros of GoogleTest; a failed map
    // is recorded here and does not end the function.
    EXPECT_TRUE(map.Map(maWrite));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) map->Row(y)[x].SetColor(PatternPixel(x, y, aSeed));
    // The pattern is in straight colours. Multiplying them by alpha after all pixels are set makes
    // the bytes agree with the property given to the buffer.
    if (aFormat.Premultiplied) SVGPremultiply(*map);
    map.Release();
    return b;
  }

 private:
  RefPtr<ISVGRenderContext> FRC;
  RefPtr<TSVGRenderBuffer> FBottom, FLayer;
};

// The output's pixels premultiplied in its colour space.
std::vector<uint32_t> SoftwarePixels(ISVGBuffer* aOut) {
  // Mapping with conversion to premultiplied makes straight and premultiplied outputs comparable
  // with EffectPixels, which draws into a premultiplied target. The colour space is the output's
  // own, so that part stays as it is.
  TSVGMapGuard map(aOut);
  std::vector<uint32_t> pixels;
  // An empty list stands for failure; Compare reports it as a difference of 256.
  if (!map.MapConvert(aOut->GetColorSpace(), true, maRead)) return pixels;
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x) pixels.push_back(map->Row(y)[x].Color());
  map.Release();
  return pixels;
}

// The output's image drawn into a bitmap target of its colour space,
// premultiplied.
std::vector<uint32_t> EffectPixels(ISVGBuffer* aOut) {
  RefPtr<ISVGBitmap> image = aOut->GetBitmap();
  std::vector<uint32_t> pixels;
  // The cast demands an image of the Direct3D 11 back end. Had the operation left its result in
  // another kind of bitmap, the empty list returned here would fail the comparison instead of
  // letting it pass unnoticed.
  if (!image || !dynamic_cast<TSVGImageD2d3D11*>(image.get())) return pixels;
  // The target has the size and colour space of the image, so that drawing is a plain copy of
  // pixels.
  auto target = MakeRef<TSVGContextD2d3D11Bitmap>(image->GetWidth(), image->GetHeight(), aOut->GetColorSpace(), true,
                                                  bqHighQuality, TSVGTextFormattingOptions{});
  if (!target->BeginScene()) return pixels;
  // The target must be fully transparent first, since the image is drawn over what is there and
  // its translucent pixels would mix with it.
  target->Clear(0);
  // The same rectangle serves as source and destination, which gives a scale of 1, and the opacity
  // passed with it is 1 too.
  const TSVGRect all{0, 0, double(image->GetWidth()), double(image->GetHeight())};
  image->Draw(target.get(), all, all, 1);
  target->EndScene();
  // The bitmap is taken after EndScene, when the drawing is complete, and then mapped for reading.
  RefPtr<ISVGBitmap> bitmap = target->GetBitmap();
  TSVGMapGuard map(bitmap.get());
  if (!map.Map(maRead)) return pixels;
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x) pixels.push_back(map->Row(y)[x].Color());
  map.Release();
  return pixels;
}

// The largest difference of one channel, with the first pixel that has it.
std::string Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int& aWorst) {
  // The caller's variable is reset here, so it can be passed again for the next comparison without
  // carrying over the earlier result.
  aWorst = 0;
  // Two empty lists fail as well, since they mean that neither side could be read. The value 256
  // is above the largest possible channel difference of 255, so it exceeds each tolerance.
  if (a.size() != b.size() || a.empty()) {
    aWorst = 256;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  }
  std::string where;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      // The channels become signed before the subtraction; unsigned values would wrap when the
      // second is larger. For 0x7E against 0x80 the difference is 2.
      const int d = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
      // Equal differences are passed over, so the text names the first pixel that reached the
      // worst value, in row order.
      if (d <= aWorst) continue;
      aWorst = d;
      char text[96];
      // Rows were appended one after another, so index 50 stands for pixel (50 % 24, 50 / 24) =
      // (2, 2).
      std::snprintf(text, sizeof text, "pixel (%zu, %zu): %08X vs %08X", i % kSize, i / kSize, a[i], b[i]);
      where = text;
    }
  return where;
}

using TOperation = std::function<bool(ISVGRenderContext&, ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut)>;

// One filter operation with its arguments bound, and the limits within which both contexts are
// compared. The table below fills the fields by position: "1, true, false" means tolerance 1,
// shifted inputs allowed, premultiplied outputs left out.
struct TCase {
  const char* Name;
  TOperation Run;
  // The largest allowed difference per channel, in steps of 255. The lighting and turbulence cases
  // raise it to 2.
  int Tolerance = 1;
  // Inputs may lie elsewhere than the output (the software kernels that
  // read neighbourhoods take both at one origin).
  bool Offsets = true;
  // Also into premultiplied outputs (the software colour operations work
  // on the bytes as mapped, which only matches their meaning when the
  // output is straight, as the filter elements make it).
  bool Premultiplied = true;
};

// Four rows of five numbers, one row per result channel, as in SVG's feColorMatrix; the fifth
// column is a constant. The last row takes 0.3 of blue and 0.7 of alpha, so alpha changes along
// with the colours.
const TSVGNumberArray kMatrix{0.5, 0.2, 0.1, 0, 0.1, 0.3, 0.4, 0.2, 0, 0, 0.2, 0.1, 0.6, 0, 0.05, 0, 0, 0.3, 0.7, 0.1};
// Used both as a table and as a discrete function. By the SVG rules an input of 0.5 gives 0.55 as
// a table, halfway between 0.8 and 0.3, and 0.3 as a discrete function, the third of four steps.
const TSVGNumberArray kTable{0, 0.8, 0.3, 1};
// The kernel equals neither its transpose nor itself turned by 180 degrees, so swapping the axes
// or the reading direction would change the result.
const TSVGNumberArray kKernel{1, 0, -1, 2, 1, 0, 0, 1, 1};
// The empty table, for functions that need none. The one-entry case also passes it to a table
// function to cover a table without values.
const TSVGNumberArray kNone;

// The list is built on the first call and kept, so references to its entries stay valid through
// the test. Operations with one input leave the second parameter unnamed, and the generators
// ignore both, which lets one function type serve them all.
const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"blend multiply", [](auto& rc, auto a, auto b, auto o) { return rc.FilterBlend(a, b, o, bmMultiply); }},
      {"blend overlay", [](auto& rc, auto a, auto b, auto o) { return rc.FilterBlend(a, b, o, bmOverlay); }},
      {"blend hue", [](auto& rc, auto a, auto b, auto o) { return rc.FilterBlend(a, b, o, bmHue); }},
      {"composite over", [](auto& rc, auto a, auto b, auto o) { return rc.FilterComposite(a, b, o, coOver, 0, 0, 0, 0); }},
      {"composite in", [](auto& rc, auto a, auto b, auto o) { return rc.FilterComposite(a, b, o, coIn, 0, 0, 0, 0); }},
      {"composite xor", [](auto& rc, auto a, auto b, auto o) { return rc.FilterComposite(a, b, o, coXor, 0, 0, 0, 0); }},
      {"composite arithmetic",
       [](auto& rc, auto a, auto b, auto o) { return rc.FilterComposite(a, b, o, coArithmetic, 0.5, 0.7, 0.2, 0.1); }},
      {"displacement map",
       [](auto& rc, auto a, auto b, auto o) { return rc.FilterDisplacementMap(a, b, o, 6, ccRed, ccAlpha); }},
      {"colour matrix", [](auto& rc, auto a, auto, auto o) { return rc.FilterColorMatrix(a, o, kMatrix); }, 1, true,
       false},
      {"alpha mask", [](auto& rc, auto a, auto, auto o) { return rc.FilterColorMatrixAlphaMask(a, o); }},
      {"hue rotate", [](auto& rc, auto a, auto, auto o) { return rc.FilterColorMatrixHueRotate(a, o, 130); }},
      {"saturate", [](auto& rc, auto a, auto, auto o) { return rc.FilterColorMatrixSaturate(a, o, 0.3); }},
      {"luminance to alpha", [](auto& rc, auto a, auto, auto o) { return rc.FilterColorMatrixLuminanceToAlpha(a, o); }},
      {"component transfer",
       [](auto& rc, auto a, auto, auto o) {
         // Each function takes seven arguments: its kind, the table, then slope, intercept,
         // amplitude, exponent and offset. The gamma function goes past the range on purpose of
         // its numbers: for 0.25 it gives 2 * 0.5 + 0.1 = 1.1, which has to be clamped.
         return rc.FilterComponentTransfer(a, o, ffTable, kTable, 1, 0, 1, 1, 0, ffDiscrete, kTable, 1, 0, 1, 1, 0,
                                           ffGamma, kNone, 1, 0, 2, 0.5, 0.1, ffLinear, kNone, 0.6, 0.2, 1, 1, 0);
       }},
      {"one-entry table",
       [](auto& rc, auto a, auto, auto o) {
         // The shortest tables: one value for the first function and none for the last, with two
         // identity functions between them. There is no neighbouring entry to interpolate towards.
         return rc.FilterComponentTransfer(a, o, ffTable, {0.4}, 1, 0, 1, 1, 0, ffIdentity, kNone, 1, 0, 1, 1, 0,
                                           ffIdentity, kNone, 1, 0, 1, 1, 0, ffTable, kNone, 1, 0, 1, 1, 0);
       }},
      {"convolve duplicate",
       [](auto& rc, auto a, auto, auto o) {
         // The target {1, 1} is the centre of the 3 x 3 kernel, so edge pixels need one neighbour
         // beyond the picture on each side.
         return rc.FilterConvolveMatrix(a, o, 3, 3, kKernel, 4, 0.1, {1, 1}, emDuplicate, false);
       },
       1, false},
      {"convolve wrap, target 0, preserve alpha",
       [](auto& rc, auto a, auto, auto o) {
         // A divisor of 0 cannot be divided by, so both contexts have to replace it in the same
         // way. The target in the corner makes the kernel reach to one side of the pixel, which
         // brings in wrapped pixels from the opposite edge.
         return rc.FilterConvolveMatrix(a, o, 3, 3, kKernel, 0, 0, {0, 0}, emWrap, true);
       },
       1, false},
      {"convolve none 4 x 2",
       [](auto& rc, auto a, auto, auto o) {
         // The kernel values add up to 20, the divisor passed with them. The unequal sides and the
         // target {3, 1}, the last column and row, show whether width and height or the target's
         // axes are mixed up.
         return rc.FilterConvolveMatrix(a, o, 4, 2, {1, 2, 3, 4, 4, 3, 2, 1}, 20, 0, {3, 1}, emNone, false);
       },
       1, false},
      {"blur", [](auto& rc, auto a, auto, auto o) { return rc.FilterGaussianBlur(a, o, 2.5, 2.5); }},
      {"blur anisotropic", [](auto& rc, auto a, auto, auto o) { return rc.FilterGaussianBlur(a, o, 4, 0.7); }},
      {"blur along x only", [](auto& rc, auto a, auto, auto o) { return rc.FilterGaussianBlur(a, o, 3, 0); }},
      {"erode", [](auto& rc, auto a, auto, auto o) { return rc.FilterMorphology(a, o, moErode, 2, 1); }, 1, false},
      {"dilate", [](auto& rc, auto a, auto, auto o) { return rc.FilterMorphology(a, o, moDilate, 1, 3); }, 1, false},
      {"distant diffuse",
       [](auto& rc, auto a, auto, auto o) {
         return rc.FilterDistantDiffuseLighting(a, o, 3, 1.2, 45, 30, 0xFFFFE0C0);
       },
       2, false},
      {"distant specular",
       [](auto& rc, auto a, auto, auto o) {
         return rc.FilterDistantSpecularLighting(a, o, 2, 1, 8, 60, 40, 0xFFC0E0FF);
       },
       2, false},
      {"point diffuse",
       [](auto& rc, auto a, auto, auto o) {
         return rc.FilterPointDiffuseLighting(a, o, 2, 1, {10, 5, 20}, 0xFFFFFFFF);
       },
       2, false},
      {"point specular",
       [](auto& rc, auto a, auto, auto o) {
         return rc.FilterPointSpecularLighting(a, o, 2, 1.5, 4, {20, 10, 15}, 0xFFFFFF00);
       },
       2, false},
      {"spot diffuse",
       [](auto& rc, auto a, auto, auto o) {
         return rc.FilterSpotDiffuseLighting(a, o, 2, 1, {0, 0, 30}, {12, 12, 0}, 2, 40, 0xFFFFFFFF);
       },
       2, false},
      {"spot specular",
       [](auto& rc, auto a, auto, auto o) {
         return rc.FilterSpotSpecularLighting(a, o, 2, 1, 10, {24, 0, 20}, {10, 14, 0}, 1, 60, 0xFF80FF80);
       },
       2, false},
      // The software flood writes its straight colour as it is, also into a
      // premultiplied output.
      {"flood", [](auto& rc, auto, auto, auto o) { return rc.FilterFlood(o, 0x80C04020); }, 1, true, false},
      {"turbulence",
       [](auto& rc, auto, auto, auto o) {
         // The two flags are off and on here and the other way round in the fractal noise case, so
         // both values of each are run.
         return rc.FilterTurbulence(o, {3, 5, 40, 40}, {0.05, 0.08}, 3, 7, false, true, TSVGMatrix::CreateIdentity());
       },
       2},
      {"fractal noise",
       [](auto& rc, auto, auto, auto o) {
         return rc.FilterTurbulence(o, {0, 0, 24, 24}, {0.1, 0.1}, 2, 3, true, false, TSVGMatrix::CreateIdentity());
       },
       2},
  };
  return cases;
}

// (output format, first input's format, second input's format).
struct TConfig {
  TFormat Out, In1, In2;
};

// The formats each operation runs with. Configuration 0 has one format throughout, 1 mixes colour
// spaces at one origin, and 2 to 4 also move the buffers apart. Cases without offsets therefore
// run 0 and 1, and cases without premultiplied outputs run 1, 2 and 4.
const std::vector<TConfig>& Configs() {
  static const std::vector<TConfig> configs = {
      {{csSRGB, true}, {csSRGB, true}, {csSRGB, true}},
      {{csSRGB, false}, {csSRGB, false}, {csLinear, true}},
      {{csLinear, false}, {csSRGB, true, 3, 2}, {csLinear, false, -2, 1}},
      {{csLinear, true}, {csSRGB, false, -1, -3}, {csSRGB, true, 4, 0}},
      {{csSRGB, false, 2, 1}, {csLinear, true}, {csSRGB, false, 2, 1}},
  };
  return configs;
}

// Compares the inputs with the output and not with zero, since the relative position is what
// matters. In the last configuration the second input shares the output's origin (2, 1), but the
// first lies at (0, 0), so the result is true.
bool HasOffsets(const TConfig& c) {
  return c.Out.X != c.In1.X || c.Out.Y != c.In1.Y || c.Out.X != c.In2.X || c.Out.Y != c.In2.Y;
}

TEST(D3D11Filters, EveryOperationGivesTheSoftwarePixels) {
  // Without the device no comparison below can be made, so the test fails here at once.
  ASSERT_TRUE(TSVGContextD2d3D11::IsSupported());
  for (const TCase& c : Cases()) {
    for (size_t i = 0; i < Configs().size(); ++i) {
      const TConfig& config = Configs()[i];
      if ((!c.Offsets && HasOffsets(config)) || (!c.Premultiplied && config.Out.Premultiplied)) continue;
      // Both contexts are made anew for each case and configuration, so nothing an operation
      // leaves behind can affect the next one.
      TSide wic(MakeRef<TSVGContextD2dWic>(64, 64, csSRGB, true, bqHighQuality));
      TSide d3d(MakeRef<TSVGContextD2d3D11Bitmap>(64, 64, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{}));
      std::vector<uint32_t> expected, actual;
      bool ranSoftware = false, ranEffects = false;
      {
        // The seeds 1 and 2 give the two inputs different pictures; an operation that mixed up its
        // inputs would show in the pixels.
        RefPtr<ISVGBuffer> in1 = wic.Input(config.In1, 1), in2 = wic.Input(config.In2, 2), out = wic.Buffer(config.Out);
        ranSoftware = c.Run(wic.RC(), in1.get(), in2.get(), out.get());
        expected = SoftwarePixels(out.get());
      }
      {
        RefPtr<ISVGBuffer> in1 = d3d.Input(config.In1, 1), in2 = d3d.Input(config.In2, 2), out = d3d.Buffer(config.Out);
        ranEffects = c.Run(d3d.RC(), in1.get(), in2.get(), out.get());
        actual = EffectPixels(out.get());
      }
      // The two results are compared with each other and not with true: an operation may refuse
      // its arguments as long as both contexts refuse them. The pixels are compared either way.
      EXPECT_EQ(ranEffects, ranSoftware) << c.Name << ", configuration " << i;
      int worst = 0;
      const std::string where = Compare(expected, actual, worst);
      // EXPECT lets the loops go on after a difference, so one run reports every failing case. The
      // index in the message is the position in Configs.
      EXPECT_LE(worst, c.Tolerance) << c.Name << ", configuration " << i << ": " << where;
      // Inputs of another back end (the imaging context's) are read
      // through their pixels.
      if (i != 0 && i != 2) continue;
      // The inputs belong to the imaging context and the output to the Direct3D one. The expected
      // pixels from above still hold, because the inputs are the same as in the software run.
      RefPtr<ISVGBuffer> in1 = wic.Input(config.In1, 1), in2 = wic.Input(config.In2, 2), out = d3d.Buffer(config.Out);
      EXPECT_EQ(c.Run(d3d.RC(), in1.get(), in2.get(), out.get()), ranSoftware) << c.Name << ", foreign inputs " << i;
      const std::string foreignWhere = Compare(expected, EffectPixels(out.get()), worst);
      EXPECT_LE(worst, c.Tolerance) << c.Name << ", foreign inputs, configuration " << i << ": " << foreignWhere;
    }
  }
}

// Masks: a half-transparent gradient over a coloured picture, on both
// contexts.
struct TMaskSide {
  explicit TMaskSide(RefPtr<ISVGRenderContext> aRC) : RC(std::move(aRC)) {
    Bottom = MakeRef<TSVGRenderBuffer>(RC.get());
  }
  // Makes a layer above the bottom buffer at the given place. The content and the mask are both
  // made this way and so share one coordinate system, in which their bounds give their offset.
  RefPtr<TSVGRenderBuffer> Push(const TSVGRect& aBounds, TSVGColorSpace aColorSpace) {
    return MakeRef<TSVGRenderBuffer>(Bottom.get(), aBounds, aColorSpace, true, true);
  }
  RefPtr<ISVGRenderContext> RC;
  RefPtr<TSVGRenderBuffer> Bottom;
};

// Fills a buffer from a function of the pixel position, counted from the buffer's own corner. The
// function gives straight colours; they are premultiplied in one pass at the end.
void PaintBuffer(ISVGBuffer* aBuffer, const std::function<uint32_t(int, int)>& aPixel) {
  TSVGMapGuard map(aBuffer);
  // ASSERT leaves this helper but not the test that called it, which goes on with the buffer
  // unpainted.
  ASSERT_TRUE(map.Map(maWrite));
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x) map->Row(y)[x].SetColor(aPixel(x, y));
  SVGPremultiply(*map);
  map.Release();
}

// Reads the pixels as they are stored, without conversion. That suffices for the mask test, since
// the content buffers of both contexts are made with the same format.
std::vector<uint32_t> BufferPixels(ISVGBuffer* aBuffer) {
  TSVGMapGuard map(aBuffer);
  std::vector<uint32_t> pixels;
  if (!map.Map(maRead)) return pixels;
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x) pixels.push_back(map->Row(y)[x].Color());
  map.Release();
  return pixels;
}

// White to black, transparent to opaque (half-transparent in the middle).
uint32_t MaskPixel(int aX, int aY) {
  // Falls from 255 at x = 0 to 255 - 244 = 11 at x = 23, since the division is by kSize and rounds
  // down.
  const uint32_t v = static_cast<uint32_t>(255 - aX * 255 / kSize);
  // The added 20 keeps the top row from being fully transparent, and the minimum stops the sum at
  // the bottom: y = 0 gives 20, y = 11 gives 121 + 20 = 141, and y = 23 gives 275, cut to 255.
  // Without the cut the value would run out of its eight bits.
  const uint32_t a = static_cast<uint32_t>(std::min(255, aY * 255 / (kSize - 1) + 20));
  return a << 24 | v << 16 | v << 8 | v;
}

// Applies the same mask to the same content on both contexts and compares the content afterwards,
// for luminance and alpha masks and both colour spaces of the mask layer.
TEST(D3D11Masks, HalfTransparentMasksGiveTheSoftwarePixels) {
  for (const TSVGColorSpace space : {csSRGB, csLinear}) {
    for (const bool luminance : {false, true}) {
      std::vector<uint32_t> results[2];
      // Index 0 receives the imaging context's pixels and index 1 the Direct3D ones, following the
      // order of the list in the loop.
      int side = 0;
      for (RefPtr<ISVGRenderContext> rc :
           {RefPtr<ISVGRenderContext>(MakeRef<TSVGContextD2dWic>(40, 40, csSRGB, true, bqHighQuality)),
            RefPtr<ISVGRenderContext>(MakeRef<TSVGContextD2d3D11Bitmap>(40, 40, csSRGB, true, bqHighQuality,
                                                                        TSVGTextFormattingOptions{}))}) {
        TMaskSide s(rc);
        RefPtr<TSVGRenderBuffer> content = s.Push({4, 4, 4 + kSize, 4 + kSize}, csSRGB);
        // Setting the top bit raises every alpha to at least 128, so the content has something for
        // the mask to reduce in each pixel.
        PaintBuffer(content.get(), [](int x, int y) { return PatternPixel(x, y, 5) | 0x80000000u; });
        // The mask starts 3 pixels right of and 2 below the content.
        RefPtr<TSVGRenderBuffer> mask = s.Push({7, 6, 7 + kSize, 6 + kSize}, space);
        PaintBuffer(mask.get(), MaskPixel);
        if (luminance) {
          content->GetRC()->LuminanceToAlphaMask(content.get(), mask.get(), space);
        } else {
          // The alpha mask is a bitmap of the content's size, passed without a position of its
          // own.
          RefPtr<ISVGBitmapBuffer> alpha = s.Bottom->CreateBitmapBuffer({0, 0, double(kSize), double(kSize)}, false);
          PaintBuffer(alpha.get(), MaskPixel);
          content->GetRC()->AlphaMask(alpha.get());
        }
        // Masking changes the content in place, so the result is read from the content buffer
        // itself.
        results[side++] = BufferPixels(content.get());
      }
      int worst = 0;
      const std::string where = Compare(results[0], results[1], worst);
      EXPECT_LE(worst, 1) << (luminance ? "luminance" : "alpha") << " mask in "
                          << (space == csLinear ? "linear" : "sRGB") << ": " << where;
    }
  }
}

}  // namespace
}  // namespace vekt
