/*
 * Checks that the canvas back end turns the engine's brushes, strokes, bitmaps and whole documents
 * into what the toolkit should paint. The first tests apply a fill or stroke and read the state it
 * leaves on the toolkit canvas. The bitmap tests map pixels to check copying, locking and colour
 * space tags. The remaining ones paint the same input through the canvas and the imaging context
 * and compare the two pictures within a tolerance, writing images out on a mismatch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "Common/Core/Exceptions.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Render/Brushes.h"
#include "Common/Xml/SaxParser.h"
#include "ImageTestSupport.h"
#include "RenderJob.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/Render/ContextFMX.h"
#include "crossplatform/Render/PathDataFMX.h"
#include "tests/support/TempFiles.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt {
namespace {

namespace fmxg = platform::fmx;

// Colours are 32-bit values with alpha in the top byte, then red, green and blue.
constexpr TAlphaColor kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Builds a gradient whose start is at the left edge of the bounds in either unit. The bounds run
// from x 10 to 110, so in user space the end at 60 is (60 - 10) / 100 = 0.5 of the width, while in
// box units the end at 1 is the full width. The brush mapping test relies on these two fractions.
RefPtr<TSVGLinGradBrush> Linear(std::initializer_list<TSVGGradientPoint> aStops, TSVGObjectUnits aUnits) {
  auto brush = MakeRef<TSVGLinGradBrush>();
  brush->Points() = aStops;
  brush->SetUnits(aUnits);
  brush->SetTransform(TSVGMatrix::CreateIdentity());
  brush->SetBounds(TSVGRect::Create(10, 20, 110, 20));  // a horizontal line: no height
  brush->SetX1(aUnits == ouObjectBoundingBox ? 0 : 10);
  brush->SetX2(aUnits == ouObjectBoundingBox ? 1 : 60);
  return brush;
}

// The context paints on the bitmap's canvas, so tests can apply a brush through RC and read the
// result through Fill or Stroke. Bitmap has to be declared before RC: members are initialised in
// that order, RC takes the bitmap's address, and destruction runs in reverse.
struct TCanvasFixture {
  fmxg::TBitmap Bitmap{8, 8};
  RefPtr<TSVGContextBitmapFMX> RC = MakeRef<TSVGContextBitmapFMX>(&Bitmap, csSRGB, true);
  fmxg::TBrush& Fill() { return Bitmap.Canvas().Fill(); }
  fmxg::TStrokeBrush& Stroke() { return Bitmap.Canvas().Stroke(); }
};

TEST(CanvasContext, Queries) {
  TCanvasFixture f;
  const TSVGRenderContextCapabilities caps = TSVGContextCanvasFMX::Capabilities();
  EXPECT_TRUE(caps == (TSVGRenderContextCapabilities{rccClipRect, rccPrintJob}));
  EXPECT_EQ(f.RC->GetRenderContextType(), rcFMXCanvas);
  EXPECT_EQ(f.RC->GetDPI(), 96);
  EXPECT_EQ(f.RC->GetBufferQuality(), bqHighPerformance);
  EXPECT_FALSE(f.RC->GetSupportsBitmapBrush());
  EXPECT_EQ(f.RC->CreateBitmap(100, 50)->GetWidth(), 100);
  EXPECT_EQ(f.RC->CreateBitmap(100, 50)->GetHeight(), 50);
  // One pixel past the largest side is enough for the refusal.
  EXPECT_THROW(f.RC->CreateBitmap(SVG_MaxBitmapSide + 1, 1), ESvgRcException);
  // Closing what is not open does nothing.
  f.RC->PopClipRect();
  // These calls have no matching opening call. They must neither fail nor push the scene count
  // below zero.
  f.RC->RestoreCanvasState(nullptr);
  EXPECT_TRUE(f.RC->EndScene());
  EXPECT_EQ(f.RC->GetBeginSceneCount(), 0);
  // A plain canvas cannot be mapped: an alpha mask on it changes nothing.
  auto canvasOnly = MakeRef<TSVGContextCanvasFMX>(&f.Bitmap.Canvas(), csSRGB, true);
  std::unique_ptr<TSVGMapData> map;
  EXPECT_FALSE(canvasOnly->Map(map, maRead));
  EXPECT_TRUE(f.RC->Map(map, maRead));
  f.RC->Unmap(map);
  // Nor are its pixels drawn elsewhere or replaced: both are refused
  // rather than left undone unseen.
  const TSVGRect all = TSVGRect::Create(0, 0, 8, 8);
  EXPECT_THROW(canvasOnly->Draw(f.RC.get(), all, all, 1), ESvgRcException);
  EXPECT_THROW(canvasOnly->CopyFrom(f.RC->GetBitmap().get(), TSVGPoint{0, 0}, all), ESvgRcException);
}

// Engine brushes as canvas brushes: stops, opacities, units, and the kinds
// that have no canvas gradient.
TEST(CanvasContext, BrushMapping) {
  TCanvasFixture f;
  auto stop = [](TAlphaColor c, double opacity, double offset) { return TSVGGradientPoint::Init(c, opacity, offset); };
  // One row is a brush, the opacity passed to ApplyFill and the canvas brush expected from it.
  // Color is compared for solid results only and Points for gradients only, so the unused one is
  // left at 0 or empty.
  struct TCase {
    const char* Name;
    RefPtr<ISVGBrush> Brush;
    double Opacity;
    fmxg::TBrushKind Kind;
    TAlphaColor Color;                     // solid results
    std::vector<fmxg::TGradientPoint> Points;  // gradient results
  };
  // Both stops sit at 0.5, which shows the order as well as the offsets. The canvas counts radial
  // offsets from the edge inwards, so each becomes 1 - 0.5 = 0.5 and the list is reversed: blue
  // comes first.
  auto radial = MakeRef<TSVGRadGradBrush>();
  radial->Points() = {stop(kRed, 1, 0.5), stop(kBlue, 1, 0.5)};
  radial->SetTransform(TSVGMatrix::CreateIdentity());
  radial->SetBounds(TSVGRect::Create(0, 0, 10, 10));
  radial->SetCx(0.5), radial->SetCy(0.5), radial->SetR(0.5);
  // With a radius of 0 there is no circle to spread the colours over, so the last stop fills the
  // whole area, keeping its own opacity.
  auto flat = MakeRef<TSVGRadGradBrush>();
  flat->Points() = {stop(kRed, 1, 0), stop(kBlue, 0.5, 1)};
  flat->SetR(0);
  auto bitmapBrush = MakeRef<TSVGBitmapBrush>(f.RC->CreateBitmap(2, 2).get());
  // Opacities multiply and the alpha is cut, not rounded. The solid case gives 0.5 x 255 = 127.5,
  // so 0x7F. The single stop has 0.5 of its own and is filled at 0.5, which makes 0.25 x 255 =
  // 63.75, so 0x3F.
  const TCase cases[] = {
      {"solid", MakeRef<TSVGSolidBrush>(0xFF336699u), 0.5, fmxg::TBrushKind::Solid, 0x7F336699u, {}},
      {"no stops", Linear({}, ouObjectBoundingBox), 1, fmxg::TBrushKind::Solid, 0, {}},
      {"one stop", Linear({stop(kRed, 0.5, 0.3)}, ouObjectBoundingBox), 0.5, fmxg::TBrushKind::Solid, 0x3FFF0000u, {}},
      {"two stops", Linear({stop(kRed, 1, 0), stop(kBlue, 0.5, 1)}, ouObjectBoundingBox), 1,
       fmxg::TBrushKind::Gradient, 0, {{kRed, 0}, {0x7F0000FFu, 1}}},
      {"equal offsets keep their order", Linear({stop(kRed, 1, 0.5), stop(kBlue, 1, 0.5)}, ouObjectBoundingBox), 1,
       fmxg::TBrushKind::Gradient, 0, {{kRed, 0.5f}, {kBlue, 0.5f}}},
      {"radial offsets from the edge", radial, 1, fmxg::TBrushKind::Gradient, 0, {{kBlue, 0.5f}, {kRed, 0.5f}}},
      {"radius 0 is the last stop", flat, 1, fmxg::TBrushKind::Solid, 0x7F0000FFu, {}},
      {"no brush", nullptr, 1, fmxg::TBrushKind::None, 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    f.Fill().Kind = fmxg::TBrushKind::Solid;  // what a previous fill left
    f.RC->ApplyFill(c.Brush.get(), c.Opacity, 1, frNonZero);
    ASSERT_EQ(f.Fill().Kind, c.Kind);
    if (c.Kind == fmxg::TBrushKind::Solid) {
      EXPECT_EQ(f.Fill().Color, c.Color);
    }
    if (c.Kind != fmxg::TBrushKind::Gradient) continue;
    // An ASSERT, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(f.Fill().Gradient.Points.size(), c.Points.size());
    for (size_t i = 0; i < c.Points.size(); ++i) {
      EXPECT_EQ(f.Fill().Gradient.Points[i].Color, c.Points[i].Color) << i;
      EXPECT_FLOAT_EQ(f.Fill().Gradient.Points[i].Offset, c.Points[i].Offset) << i;
    }
  }
  // The canvas paints no bitmap: a bitmap brush is refused.
  EXPECT_THROW(f.RC->ApplyFill(bitmapBrush.get(), 1, 1, frNonZero), ESvgRcException);
  // Positions are fractions of the bounds in both units; a side of 0 counts
  // as 1 instead of dividing by it.
  for (TSVGObjectUnits units : {ouObjectBoundingBox, ouUserSpaceOnUse}) {
    // The bounds have no height, so dividing by it would give an infinite or undefined Y. The X
    // positions are the fractions that Linear sets up: 0 to 1 in box units and 0 to 0.5 in user
    // space.
    f.RC->ApplyStroke(Linear({stop(kRed, 1, 0), stop(kBlue, 1, 1)}, units).get(), 2, 1, 1, scButt, sjMiter, 4);
    EXPECT_FLOAT_EQ(f.Stroke().Gradient.StartPosition.X, 0);
    EXPECT_FLOAT_EQ(f.Stroke().Gradient.StopPosition.X, units == ouObjectBoundingBox ? 1 : 0.5f);
    EXPECT_TRUE(std::isfinite(f.Stroke().Gradient.StopPosition.Y));
  }
  // An object-bounding-box radial gradient: the unit circle's box onto the
  // gradient's circle, centre (5, 5) and radius 5 on a 10 x 10 box.
  f.RC->ApplyFill(radial.get(), 1, 1, frNonZero);
  // The circle's box runs from (0, 0) to (10, 10), the same as the shape's, so both corners have
  // to map onto themselves.
  const fmxg::TMatrix m = f.Fill().Gradient.RadialTransform.Matrix();
  EXPECT_NEAR(m.Transform({0, 0}).X, 0, 1e-4);
  EXPECT_NEAR(m.Transform({10, 10}).Y, 10, 1e-4);
  f.RC->ApplyFill(MakeRef<TSVGSolidBrush>(kRed).get(), 1, 1, frEvenOdd);
  EXPECT_EQ(f.Bitmap.Canvas().FillRule(), fmxg::TFillRule::EvenOdd);
}

// Spread methods and a moved focus: the canvas context paints the
// gradient the imaging context paints, in user space and in the shape's box.
TEST(CanvasContext, GradientSpreadAndFocusMatchTheImagingContext) {
  constexpr int kSide = 64;
  // Sets everything the linear and radial brushes share. Three stops, red, green and blue, make
  // the direction visible: a reflected run shows blue to red where a repeated one starts again at
  // red.
  auto stops = [](TSVGGradientBrush& aBrush, TSVGSpreadMethod aSpread, TSVGObjectUnits aUnits,
                  const TSVGMatrix& aTransform) {
    aBrush.Points() = {TSVGGradientPoint::Init(kRed, 1, 0), TSVGGradientPoint::Init(0xFF00C000u, 1, 0.5),
                       TSVGGradientPoint::Init(kBlue, 1, 1)};
    aBrush.SetSpreadMethod(aSpread);
    aBrush.SetUnits(aUnits);
    aBrush.SetTransform(aTransform);
    aBrush.SetBounds(TSVGRect::Create(0, 0, kSide, kSide));
  };
  // In the box of the 64 x 64 square, a unit is 64 pixels.
  auto linear = [&](TSVGSpreadMethod aSpread, TSVGObjectUnits aUnits,
                    const TSVGMatrix& aTransform = TSVGMatrix::CreateIdentity()) {
    auto brush = MakeRef<TSVGLinGradBrush>();
    stops(*brush, aSpread, aUnits, aTransform);
    // Converts pixel positions to the brush's units, so a case describes the same place whichever
    // unit it uses: x 20 stays 20 in user space and becomes 20 / 64 = 0.3125 in the box.
    const double unit = aUnits == ouObjectBoundingBox ? 1.0 / kSide : 1.0;
    // The gradient line is about 18 pixels long and lies inside the 64-pixel square, which leaves
    // area on both sides where the spread method decides the colour.
    brush->SetX1(20 * unit), brush->SetY1(24 * unit), brush->SetX2(36 * unit), brush->SetY2(32 * unit);
    return RefPtr<ISVGBrush>(brush.get());
  };
  auto radial = [&](TSVGSpreadMethod aSpread, TSVGObjectUnits aUnits, double aFx, double aFy,
                    const TSVGMatrix& aTransform = TSVGMatrix::CreateIdentity()) {
    auto brush = MakeRef<TSVGRadGradBrush>();
    stops(*brush, aSpread, aUnits, aTransform);
    const double unit = aUnits == ouObjectBoundingBox ? 1.0 / kSide : 1.0;
    // The circle has radius 12 around (32, 32). A focus at (20, 32) is therefore exactly on its
    // edge, the limiting case in the list below.
    brush->SetCx(32 * unit), brush->SetCy(32 * unit), brush->SetR(12 * unit);
    brush->SetFx(aFx * unit), brush->SetFy(aFy * unit);
    return RefPtr<ISVGBrush>(brush.get());
  };
  const TSVGMatrix skewed =
      TSVGMatrix::Multiply(TSVGMatrix::CreateSkewX(0.7), TSVGMatrix::CreateTranslation(-16, 0));
  // Used with box units only, so its translation is a fraction of the side: 0.2 of 64 is 12.8
  // pixels.
  const TSVGMatrix turned = TSVGMatrix::Multiply(
      TSVGMatrix::Multiply(TSVGMatrix::CreateSkewY(-0.5), TSVGMatrix::CreateRotation(0.6)),
      TSVGMatrix::CreateTranslation(0.2, -0.1));
  struct TCase {
    const char* Name;
    RefPtr<ISVGBrush> Brush;
  };
  const TCase cases[] = {
      {"linear pad", linear(smPad, ouUserSpaceOnUse)},
      {"linear reflect", linear(smReflect, ouUserSpaceOnUse)},
      {"linear repeat", linear(smRepeat, ouObjectBoundingBox)},
      {"radial pad, focus moved", radial(smPad, ouUserSpaceOnUse, 26, 36)},
      {"radial reflect", radial(smReflect, ouUserSpaceOnUse, 32, 32)},
      {"radial repeat, focus moved", radial(smRepeat, ouObjectBoundingBox, 38, 30)},
      {"radial reflect, focus on the circle", radial(smReflect, ouUserSpaceOnUse, 20, 32)},
      // A shearing transform turns the lines of equal colour.
      {"linear sheared", linear(smReflect, ouUserSpaceOnUse, skewed)},
      {"linear sheared in the box", linear(smPad, ouObjectBoundingBox, TSVGMatrix::CreateSkewY(0.6))},
      {"radial sheared", radial(smRepeat, ouUserSpaceOnUse, 32, 32, skewed)},
      {"radial sheared and turned, focus moved", radial(smPad, ouObjectBoundingBox, 28, 34, turned)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Runs the same calls on either context through the common interface, so any difference
    // between the pictures comes from the back end. Clear is needed because the comparison covers
    // every pixel, alpha included.
    auto paint = [&](ISVGRenderContext& aRC) {
      ASSERT_TRUE(aRC.BeginScene());
      aRC.Clear(0);
      aRC.ApplyFill(c.Brush.get(), 1, 1, frNonZero);
      aRC.FillRect(TSVGRect::Create(0, 0, kSide, kSide));
      aRC.EndScene();
    };
    RefPtr<ISVGRenderContext> wic(new TSVGContextD2dWic(kSide, kSide, csSRGB, true, bqHighQuality));
    paint(*wic);
    auto canvas = MakeRef<TSVGContextBitmapFMX>(kSide, kSide, csSRGB, true);
    paint(*canvas);
    const testing_support::TRawImage expected = testing_support::Snapshot(wic.get(), kSide, kSide);
    const testing_support::TRawImage actual = testing_support::Snapshot(canvas.get(), kSide, kSide);
    // The two back ends rasterise differently, so an exact match cannot be asked for; the
    // threshold and MatchesLeniently decide how much difference is allowed.
    const auto diff = testing_support::CompareImages(expected, actual, testing_support::kLenientThreshold, true);
    EXPECT_TRUE(testing_support::MatchesLeniently(diff)) << diff.Differing << " of " << diff.Total << " pixels differ";
    // Both pictures are written only on a mismatch and carry the case's name, so that several
    // failing cases do not overwrite each other.
    if (!testing_support::MatchesLeniently(diff)) {
      testing_support::WritePng(actual, std::string("canvas-gradient-") + c.Name + ".png");
      testing_support::WritePng(expected, std::string("imaging-gradient-") + c.Name + ".png");
    }
  }
}

TEST(CanvasContext, StrokeSetUp) {
  TCanvasFixture f;
  auto red = MakeRef<TSVGSolidBrush>(kRed);
  const TSVGDimArray dashes = {SVGDim(2), SVGDim(4), SVGDim(6)};
  // Canvas dashes are measured in stroke widths, so 2, 4, 6 at width 2 become 1, 2, 3 and the
  // offset 1 becomes 0.5. An odd number of dashes is repeated once, as SVG defines it, so that
  // dashes and gaps keep alternating: three values give six.
  f.RC->ApplyStroke(red.get(), 2, 1, 1, scSquare, sjBevel, 7, dashes, 1);
  EXPECT_EQ(f.Stroke().Cap, fmxg::TStrokeCap::Square);
  EXPECT_EQ(f.Stroke().Join, fmxg::TStrokeJoin::Bevel);
  EXPECT_FLOAT_EQ(f.Stroke().MiterLimit, 7);
  ASSERT_EQ(f.Stroke().Dash, fmxg::TStrokeDash::Custom);
  EXPECT_EQ(f.Stroke().CustomDash, (std::vector<float>{1, 2, 3, 1, 2, 3}));
  EXPECT_FLOAT_EQ(f.Stroke().DashOffset, 0.5f);
  // Dashes cannot be expressed in multiples of a width of 0, so the stroke falls back to a solid
  // one.
  f.RC->ApplyStroke(red.get(), 0, 1, 1, scButt, sjMiter, 4, dashes, 0);
  EXPECT_EQ(f.Stroke().Dash, fmxg::TStrokeDash::Solid) << "width 0";
  // The same stroke brush is reused, so this also shows that dashes and cap from an earlier call
  // do not linger.
  f.RC->ApplyStroke(red.get(), 2, 1, 1, scRound, sjRound, 4);
  EXPECT_EQ(f.Stroke().Dash, fmxg::TStrokeDash::Solid);
  EXPECT_EQ(f.Stroke().Cap, fmxg::TStrokeCap::Round);
}

// A bitmap over the caller's rows is a copy, made only when the buffer holds
// them.
TEST(CanvasContext, BitmapOverCallerMemory) {
  TCanvasFixture f;
  // Rows are 4 pixels (16 bytes) apart while the bitmap is 3 wide. The spare pixel in each row
  // shows that the stride is used and not the width: index 4 + 1 is row 1, column 1 only when
  // counted by stride.
  std::vector<uint32_t> pixels(4 * 3, 0);
  pixels[4 + 1] = 0xFF00FF00;  // (1, 1)
  RefPtr<ISVGBitmap> bitmap = f.RC->CreateBitmap(3, 3, 16, static_cast<int>(pixels.size() * 4), pixels.data());
  // Clears the caller's pixel after the bitmap is made; if the bitmap still shared this memory,
  // the check below would read 0.
  pixels[4 + 1] = 0;
  std::unique_ptr<TSVGMapData> map;
  ASSERT_TRUE(bitmap->Map(map, maRead));
  EXPECT_EQ(map->GetPixel(1, 1), 0xFF00FF00u);
  bitmap->Unmap(map);
  // Three pixels need 12 bytes, more than the stride of 8. In the next call 4 rows of 16 bytes
  // need 64, more than the 48 given.
  EXPECT_THROW(f.RC->CreateBitmap(3, 3, 8, 48, pixels.data()), ESvgRcException) << "stride below 4 x width";
  EXPECT_THROW(f.RC->CreateBitmap(3, 4, 16, 48, pixels.data()), ESvgRcException) << "buffer below stride x height";
}

// One mapping at a time; only the open one closes; a write takes the
// map's tags.
TEST(CanvasBitmap, MapStates) {
  TCanvasFixture f;
  RefPtr<ISVGBitmap> bitmap = f.RC->CreateBitmap(2, 2);
  std::unique_ptr<TSVGMapData> map, second, stranger;
  // The write map stays open across the next checks: a second map is refused, and handing this
  // bitmap a map that belongs to another one must not release it.
  ASSERT_TRUE(bitmap->Map(map, maReadWrite));
  EXPECT_FALSE(bitmap->Map(second, maRead));
  ASSERT_TRUE(f.RC->CreateBitmap(2, 2)->Map(stranger, maRead));
  bitmap->Unmap(stranger);
  EXPECT_FALSE(bitmap->Map(second, maRead)) << "a map of another bitmap does not close this one";
  map->Fill(0xFF808080);
  // Converts the pixels and changes the map's colour space tag. The bitmap takes over both on
  // Unmap, otherwise its tag would no longer describe its pixels.
  map->Convert(csLinear, true);
  bitmap->Unmap(map);
  EXPECT_EQ(bitmap->GetColorSpace(), csLinear);
  bitmap->Unmap(map);  // twice: nothing
  ASSERT_TRUE(bitmap->Map(map, maRead));
  // Grey 0x80 is 128 / 255 = 0.502 in sRGB, which is about 0.216 in linear light; times 255 that
  // is 55, or 0x37.
  EXPECT_EQ(map->GetPixel(0, 0) & 0xFF, 0x37u) << "grey 128 in linear light";
  // A read map is the caller's copy.
  map->Fill(0);
  bitmap->Unmap(map);
  ASSERT_TRUE(bitmap->Map(map, maRead));
  // The fill with 0 went into the read map only, so the bitmap must still show the grey.
  EXPECT_NE(map->GetPixel(0, 0), 0u);
  bitmap->Unmap(map);
}

TEST(CanvasBitmap, CopyFromClipsToTheSource) {
  TCanvasFixture f;
  RefPtr<ISVGRenderContext> source = f.RC->CreateRenderContext(4, 4);
  source->BeginScene();
  source->Clear(kRed);
  source->EndScene();
  RefPtr<ISVGRenderContext> dest = f.RC->CreateRenderContext(4, 4);
  // The left and top of 2.5 are taken down to pixel 2, and the right and bottom of 9 are cut to
  // the source's 4. What remains is the 2 x 2 block from (2, 2), placed at (1, 1) in the target,
  // so target pixel (3, 3) stays untouched.
  dest->CopyFrom(source.get(), {1, 1}, TSVGRect::Create(2.5, 2.5, 9, 9));
  std::unique_ptr<TSVGMapData> map;
  ASSERT_TRUE(dest->Map(map, maRead));
  EXPECT_EQ(map->GetPixel(0, 0), 0u);
  EXPECT_EQ(map->GetPixel(1, 1), kRed) << "source pixel (2, 2)";
  EXPECT_EQ(map->GetPixel(2, 2), kRed) << "source pixel (3, 3), its last";
  EXPECT_EQ(map->GetPixel(3, 3), 0u) << "nothing past the source";
  dest->Unmap(map);
}

// Drawing into a context of other tags converts a copy: the shared bitmap
// keeps its pixels and tags.
TEST(CanvasBitmap, DrawLeavesItsSourceUnchanged) {
  TCanvasFixture f;
  RefPtr<ISVGRenderContext> linear = f.RC->CreateRenderContext(2, 2, csLinear, true);
  linear->BeginScene();
  // 0x37 in linear light is the grey that sRGB stores as 0x80, so the drawn pixel shows whether
  // the conversion took place.
  linear->Clear(0xFF373737);
  linear->EndScene();
  f.RC->BeginScene();
  linear->GetBitmap()->Draw(f.RC.get(), TSVGRect::Create(0, 0, 2, 2), TSVGRect::Create(0, 0, 2, 2), 1);
  f.RC->EndScene();
  EXPECT_EQ(linear->GetColorSpace(), csLinear);
  // The margin of 2 allows for rounding, since one step in dark linear values spans more than one
  // step in sRGB.
  EXPECT_NEAR(int(f.Bitmap.Pixel(0, 0) & 0xFF), 0x80, 2) << "drawn in sRGB";
  std::unique_ptr<TSVGMapData> map;
  ASSERT_TRUE(linear->Map(map, maRead));
  // Reads the source again after the draw: a conversion made in place would have left 0x80 here.
  EXPECT_EQ(map->GetPixel(0, 0), 0xFF373737u);
  linear->Unmap(map);
}

// A document drawn through the canvas back end (the package's root into a
// toolkit bitmap) and by the render job into the imaging context must give
// the same picture within anti-aliasing.
struct TDocumentCase {
  const char* Name;
  const char* Content;  // inside <svg viewBox="0 0 200 200">
};

// These shapes strain the limits of the geometry code: coordinates far beyond the picture, strokes
// without length and very short dashes under a large scale. The last one needs a raw string with
// its own delimiter because its transform contains a closing bracket followed by a quote, which
// would end a plain one.
const TDocumentCase kDocuments[] = {
    // Far past the picture on both sides: the part that shows is drawn.
    {"huge-geometry",
     R"(<rect x="-1e7" y="100" width="2e7" height="50" fill="blue"/>
        <path d="M-1e9 40L1e9 40" stroke="green" stroke-width="8"/>
        <path d="M-1e9 -1e9C-5e8 -5e8 5e8 5e8 1e9 1e9" stroke="red" stroke-width="4" fill="none"/>)"},
    // Square caps on subpaths of no length, a lone close among them.
    {"square-caps-on-points",
     R"(<path d="M100 70 L100 70 M70 100 L70 100 M130 100 L130 100" stroke="green" stroke-width="20"
              stroke-linecap="square"/>
        <path d="M60 160 Z M140 160 Z Z" stroke="blue" stroke-width="30" stroke-linecap="square"/>)"},
    // Dashes of a thousandth of a unit in a space a thousand times larger.
    {"tiny-dashes",
     R"svg(<g transform="scale(1000)"><path d="M0.01 0.05 H0.19" stroke="black" stroke-width="0.02"
        stroke-dasharray="0.001 0.001"/></g>)svg"},
};

// Each document is written to a file that both sides read. The render job produces the expected
// picture; the parser, the package's root and SVGRenderToBitmap produce the actual one.
TEST(CanvasContext, DocumentsMatchTheImagingContext) {
  const testing_support::TTempFolder folder("vekt-canvas-docs-");
  for (const TDocumentCase& c : kDocuments) {
    SCOPED_TRACE(c.Name);
    const std::string file = folder.File(std::string(c.Name) + ".svg");
    std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">)"
                        << c.Content << "</svg>";
    TRenderJob job;
    std::string message;
    RefPtr<ISVGRenderContext> wic = job.RenderFile(file, message);
    // A failed job returns null and explains itself in message, and without an expected picture
    // there is nothing to compare.
    ASSERT_TRUE(wic) << message;
    const testing_support::TRawImage expected = testing_support::Snapshot(wic.get(), 200, 200);

    auto root = MakeRef<TSVGRootFmx>();
    TSVGSaxParser parser;
    parser.Parse(file, root.get(), nullptr);
    // The same 200 x 200 as the document's width and height, so no scaling comes between the two
    // pictures.
    fmxg::TBitmap bitmap(200, 200);
    SVGRenderToBitmap(root.get(), &bitmap, TSVGRenderOptions{sroClippath, sroFilters}, true, arXMidYMid, arMeet, 0);
    // Wraps the toolkit bitmap in the engine's bitmap class so that Snapshot can read it the way
    // it reads the imaging context.
    const testing_support::TRawImage actual =
        testing_support::Snapshot(MakeRef<TSVGBitmapFMX>(&bitmap, csSRGB, true).get(), 200, 200);
    const auto diff = testing_support::CompareImages(expected, actual, testing_support::kLenientThreshold, true);
    EXPECT_TRUE(testing_support::MatchesLeniently(diff)) << diff.Differing << " of " << diff.Total << " pixels differ";
    if (!testing_support::MatchesLeniently(diff)) testing_support::WritePng(actual, std::string("canvas-") + c.Name + ".png");
  }
}

}  // namespace
}  // namespace vekt
