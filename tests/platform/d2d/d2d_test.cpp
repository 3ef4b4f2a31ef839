#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/d2d/D2D1.h"

namespace vekt::platform::d2d {
namespace {

// A render target on a new imaging bitmap of the given size.
struct TCanvas {
  RefPtr<ID2D1Factory> Factory;
  RefPtr<IWICImagingFactory> Imaging;
  RefPtr<IWICBitmap> Pixels;
  RefPtr<ID2D1RenderTarget> Target;

  TCanvas(uint32_t aWidth, uint32_t aHeight) {
    EXPECT_EQ(D2D1CreateFactory(Factory), S_OK);
    EXPECT_EQ(WICCreateImagingFactory(Imaging), S_OK);
    EXPECT_EQ(Imaging->CreateBitmap(aWidth, aHeight, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, Pixels), S_OK);
    EXPECT_EQ(Factory->CreateWicBitmapRenderTarget(Pixels.get(), {}, Target), S_OK);
  }

  // Premultiplied 0xAARRGGBB, read outside a draw.
  uint32_t At(uint32_t aX, uint32_t aY) {
    RefPtr<IWICBitmapLock> lock;
    if (FAILED(Pixels->Lock(nullptr, WICBitmapLockRead, lock))) return 0xDEADBEEF;
    uint32_t size = 0, stride = 0;
    uint8_t* data = nullptr;
    lock->GetStride(stride);
    lock->GetDataPointer(size, data);
    uint32_t pixel;
    std::memcpy(&pixel, data + aY * stride + aX * 4, 4);
    return pixel;
  }

  RefPtr<ID2D1SolidColorBrush> Solid(D2D1_COLOR_F aColor) {
    RefPtr<ID2D1SolidColorBrush> brush;
    EXPECT_EQ(Target->CreateSolidColorBrush(aColor, nullptr, brush), S_OK);
    return brush;
  }

  RefPtr<ID2D1PathGeometry> Path(std::initializer_list<D2D1_POINT_2F> aPoints, bool aFilled = true) {
    RefPtr<ID2D1PathGeometry> path;
    RefPtr<ID2D1GeometrySink> sink;
    EXPECT_EQ(Factory->CreatePathGeometry(path), S_OK);
    EXPECT_EQ(path->Open(sink), S_OK);
    auto p = aPoints.begin();
    sink->BeginFigure(*p, aFilled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW);
    for (++p; p != aPoints.end(); ++p) sink->AddLine(*p);
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    EXPECT_EQ(sink->Close(), S_OK);
    return path;
  }
};

constexpr D2D1_COLOR_F kRed{1, 0, 0, 1};
constexpr D2D1_COLOR_F kBlue{0, 0, 1, 1};
constexpr uint32_t kRedPixel = 0xFFFF0000, kBluePixel = 0xFF0000FF;

TEST(D2dStrokeStyle, CapsCairoCannotDrawAreRefused) {
  TCanvas canvas(1, 1);
  const float dashes[] = {1, 2};
  const float badDashes[] = {1, -2};
  auto props = [](D2D1_CAP_STYLE aStart, D2D1_CAP_STYLE aEnd, D2D1_CAP_STYLE aDash, bool aDashed) {
    D2D1_STROKE_STYLE_PROPERTIES p;
    p.startCap = aStart;
    p.endCap = aEnd;
    p.dashCap = aDash;
    p.dashStyle = aDashed ? D2D1_DASH_STYLE_CUSTOM : D2D1_DASH_STYLE_SOLID;
    return p;
  };
  const auto round = D2D1_CAP_STYLE_ROUND, flat = D2D1_CAP_STYLE_FLAT, triangle = D2D1_CAP_STYLE_TRIANGLE;
  struct TCase {
    const char* Name;
    D2D1_STROKE_STYLE_PROPERTIES Props;
    const float* Dashes;
    HRESULT Expected;
  };
  D2D1_STROKE_STYLE_PROPERTIES badCap = props(flat, flat, flat, false), badJoin = badCap, badDash = badCap;
  badCap.endCap = static_cast<D2D1_CAP_STYLE>(9);
  badJoin.lineJoin = static_cast<D2D1_LINE_JOIN>(9);
  badDash.dashStyle = static_cast<D2D1_DASH_STYLE>(2);
  const TCase cases[] = {
      {"one cap everywhere", props(round, round, round, true), dashes, S_OK},
      {"dash cap of a solid stroke is unused", props(round, round, flat, false), nullptr, S_OK},
      {"triangle caps", props(triangle, triangle, triangle, false), nullptr, D2DERR_UNSUPPORTED_OPERATION},
      {"start and end differ", props(round, flat, round, false), nullptr, D2DERR_UNSUPPORTED_OPERATION},
      {"dash cap differs on a dashed stroke", props(round, round, flat, true), dashes, D2DERR_UNSUPPORTED_OPERATION},
      {"cap outside the enumeration", badCap, nullptr, E_INVALIDARG},
      {"join outside the enumeration", badJoin, nullptr, E_INVALIDARG},
      {"dash style without a pattern here", badDash, nullptr, E_INVALIDARG},
      {"negative dash", props(flat, flat, flat, true), badDashes, E_INVALIDARG},
      {"custom dashes without a list", props(flat, flat, flat, true), nullptr, E_INVALIDARG},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RefPtr<ID2D1StrokeStyle> style;
    EXPECT_EQ(canvas.Factory->CreateStrokeStyle(c.Props, c.Dashes, c.Dashes ? 2 : 0, style), c.Expected);
    EXPECT_EQ(static_cast<bool>(style), SUCCEEDED(c.Expected));
  }
}

// A V of 44 degrees with its apex at (10, 10), stroked 4 wide: its miter
// reaches y = 4.6 and needs a limit of 2.7. Past the limit both miter joins
// are bevelled (cut at y = 9.3), never clipped at the limit. Limits far
// beyond any miter the device can hold draw as a limit of 10 does.
TEST(D2dStrokeStyle, MiterJoinsPastTheLimitAreBevelled) {
  for (D2D1_LINE_JOIN join : {D2D1_LINE_JOIN_MITER, D2D1_LINE_JOIN_MITER_OR_BEVEL}) {
    for (float limit : {10.0f, 2.0f, 1.5e6f, 3e6f, 1e7f, 1e12f, 3e38f}) {
      SCOPED_TRACE(testing::Message() << "join " << join << " limit " << limit);
      TCanvas canvas(20, 32);
      RefPtr<ID2D1PathGeometry> path;
      RefPtr<ID2D1GeometrySink> sink;
      ASSERT_EQ(canvas.Factory->CreatePathGeometry(path), S_OK);
      ASSERT_EQ(path->Open(sink), S_OK);
      sink->BeginFigure({2, 30}, D2D1_FIGURE_BEGIN_FILLED);
      sink->AddLine({10, 10});
      sink->AddLine({18, 30});
      sink->EndFigure(D2D1_FIGURE_END_OPEN);
      ASSERT_EQ(sink->Close(), S_OK);
      D2D1_STROKE_STYLE_PROPERTIES props;
      props.lineJoin = join;
      props.miterLimit = limit;
      RefPtr<ID2D1StrokeStyle> style;
      ASSERT_EQ(canvas.Factory->CreateStrokeStyle(props, nullptr, 0, style), S_OK);
      canvas.Target->BeginDraw();
      canvas.Target->DrawGeometry(path.get(), canvas.Solid(kRed).get(), 4, style.get());
      ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
      EXPECT_EQ(canvas.At(10, 6) != 0, limit > 3);
      EXPECT_EQ(canvas.At(10, 8), limit > 3 ? kRedPixel : 0u);
    }
  }
}

TEST(D2dBrushes, ExtendModesAndGammaAreCheckedNotMerged) {
  TCanvas canvas(2, 1);
  RefPtr<ID2D1Bitmap> bitmap;
  ASSERT_EQ(canvas.Target->CreateBitmapFromWicBitmap(canvas.Pixels.get(), nullptr, bitmap), S_OK);
  auto brush = [&](D2D1_EXTEND_MODE x, D2D1_EXTEND_MODE y) {
    const D2D1_BITMAP_BRUSH_PROPERTIES props{x, y, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR};
    RefPtr<ID2D1BitmapBrush> result;
    return canvas.Target->CreateBitmapBrush(bitmap.get(), &props, nullptr, result);
  };
  EXPECT_EQ(brush(D2D1_EXTEND_MODE_MIRROR, D2D1_EXTEND_MODE_MIRROR), S_OK);
  EXPECT_EQ(brush(D2D1_EXTEND_MODE_WRAP, D2D1_EXTEND_MODE_CLAMP), D2DERR_UNSUPPORTED_OPERATION);
  EXPECT_EQ(brush(D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_MIRROR), D2DERR_UNSUPPORTED_OPERATION);
  EXPECT_EQ(brush(static_cast<D2D1_EXTEND_MODE>(7), static_cast<D2D1_EXTEND_MODE>(7)), E_INVALIDARG);

  const D2D1_GRADIENT_STOP stops[] = {{0, kRed}, {1, kBlue}};
  RefPtr<ID2D1GradientStopCollection> collection;
  EXPECT_EQ(canvas.Target->CreateGradientStopCollection(stops, 2, static_cast<D2D1_GAMMA>(3), D2D1_EXTEND_MODE_CLAMP,
                                                         collection),
            E_INVALIDARG);
  EXPECT_EQ(canvas.Target->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, static_cast<D2D1_EXTEND_MODE>(5),
                                                         collection),
            E_INVALIDARG);
  EXPECT_FALSE(collection);
}

// Black to white over 256 pixels: half-way is 50% of the stored value with
// gamma 2.2 and 50% of the light (stored 188) with gamma 1.0.
TEST(D2dBrushes, GammaOneInterpolatesInLinearLight) {
  for (const auto& [gamma, expected] : {std::pair{D2D1_GAMMA_2_2, 128}, std::pair{D2D1_GAMMA_1_0, 188}}) {
    TCanvas canvas(256, 1);
    const D2D1_GRADIENT_STOP stops[] = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
    RefPtr<ID2D1GradientStopCollection> collection;
    ASSERT_EQ(canvas.Target->CreateGradientStopCollection(stops, 2, gamma, D2D1_EXTEND_MODE_CLAMP, collection), S_OK);
    RefPtr<ID2D1LinearGradientBrush> brush;
    ASSERT_EQ(canvas.Target->CreateLinearGradientBrush({{0, 0}, {256, 0}}, nullptr, collection.get(), brush), S_OK);
    canvas.Target->BeginDraw();
    canvas.Target->FillRectangle({0, 0, 256, 1}, brush.get());
    ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
    EXPECT_NEAR(static_cast<int>(canvas.At(128, 0) & 0xFF), expected, 2) << gamma;
    EXPECT_LE(canvas.At(0, 0) & 0xFF, 2u);
    EXPECT_GE(canvas.At(255, 0) & 0xFF, 253u);
  }
}

// A ramp through translucent stops takes each pixel's colour to 8 bits
// before premultiplying it, as an 8-bit pipeline does: white to half-opaque
// black over 48 pixels gives these levels (premultiplying first gives
// alpha 232 at x = 8 and colour 109 at x = 21). Near a transparent end the
// straight colour read back from such a pixel depends on every level.
TEST(D2dBrushes, TranslucentRampRoundsColourBeforePremultiplying) {
  for (const auto& [x, expected] : {std::pair{8u, 0xE9C0C0C0u}, std::pair{21u, 0xC66E6E6Eu}, std::pair{23u, 0xC1636363u}}) {
    TCanvas canvas(48, 2);
    const D2D1_GRADIENT_STOP stops[] = {{0, {1, 1, 1, 1}}, {1, {0, 0, 0, 0.5f}}};
    RefPtr<ID2D1GradientStopCollection> collection;
    ASSERT_EQ(canvas.Target->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection),
              S_OK);
    RefPtr<ID2D1LinearGradientBrush> brush;
    ASSERT_EQ(canvas.Target->CreateLinearGradientBrush({{0, 0}, {48, 0}}, nullptr, collection.get(), brush), S_OK);
    canvas.Target->BeginDraw();
    canvas.Target->FillRectangle({0, 0, 48, 2}, brush.get());
    ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
    EXPECT_EQ(canvas.At(x, 1), expected) << x;
  }
}

// Two translucent stops at offset 0 make a hard step there: padded, the
// pixels before the start take the first one, those just after it the
// second, as with opaque stops.
TEST(D2dBrushes, TranslucentRampPadsWithTheFirstOfTwoStopsAtItsStart) {
  for (const float alpha : {1.0f, 0.5f}) {
    TCanvas canvas(64, 1);
    const D2D1_GRADIENT_STOP stops[] = {{0, {1, 0, 0, alpha}}, {0, {0, 0, 1, alpha}}, {1, {0, 0, 1, alpha}}};
    RefPtr<ID2D1GradientStopCollection> collection;
    ASSERT_EQ(canvas.Target->CreateGradientStopCollection(stops, 3, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection),
              S_OK);
    RefPtr<ID2D1LinearGradientBrush> brush;
    ASSERT_EQ(canvas.Target->CreateLinearGradientBrush({{32, 0}, {64, 0}}, nullptr, collection.get(), brush), S_OK);
    canvas.Target->BeginDraw();
    canvas.Target->FillRectangle({0, 0, 64, 1}, brush.get());
    ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
    const uint32_t level = alpha == 1 ? 0xFF : 0x80;
    EXPECT_NEAR(static_cast<int>((canvas.At(8, 0) >> 16) & 0xFF), level, 1) << alpha;
    EXPECT_EQ(canvas.At(8, 0) & 0xFF, 0u) << alpha;
    EXPECT_NEAR(static_cast<int>(canvas.At(48, 0) & 0xFF), level, 1) << alpha;
    EXPECT_EQ((canvas.At(48, 0) >> 16) & 0xFF, 0u) << alpha;
  }
}

// A translucent ramp repeated so finely that the positions across the
// picture pass single precision still paints its half-opaque stops
// everywhere, not transparent pixels where the position overflowed.
TEST(D2dBrushes, TranslucentRampTooFineForSinglePrecisionKeepsItsStops) {
  for (const D2D1_EXTEND_MODE extend : {D2D1_EXTEND_MODE_WRAP, D2D1_EXTEND_MODE_MIRROR, D2D1_EXTEND_MODE_CLAMP}) {
    TCanvas canvas(64, 1);
    const D2D1_GRADIENT_STOP stops[] = {{0, {1, 0, 0, 0.5f}}, {1, {0, 0, 1, 0.5f}}};
    RefPtr<ID2D1GradientStopCollection> collection;
    ASSERT_EQ(canvas.Target->CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, extend, collection), S_OK);
    RefPtr<ID2D1LinearGradientBrush> brush;
    ASSERT_EQ(canvas.Target->CreateLinearGradientBrush({{0, 0}, {1e-37f, 0}}, nullptr, collection.get(), brush), S_OK);
    canvas.Target->BeginDraw();
    canvas.Target->FillRectangle({0, 0, 64, 1}, brush.get());
    ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
    for (uint32_t x : {0u, 31u, 63u}) EXPECT_NEAR(static_cast<int>(canvas.At(x, 0) >> 24), 128, 1) << extend << " " << x;
  }
}

// Patterns are kept between draws: a changed colour, opacity or transform
// must reach the next one.
TEST(D2dBrushes, ChangedPropertiesReachTheNextDraw) {
  TCanvas canvas(3, 1);
  auto brush = canvas.Solid(kRed);
  canvas.Target->BeginDraw();
  canvas.Target->FillRectangle({0, 0, 1, 1}, brush.get());
  brush->SetColor(kBlue);
  canvas.Target->FillRectangle({1, 0, 2, 1}, brush.get());
  brush->SetOpacity(0);
  canvas.Target->FillRectangle({2, 0, 3, 1}, brush.get());
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(0, 0), kRedPixel);
  EXPECT_EQ(canvas.At(1, 0), kBluePixel);
  EXPECT_EQ(canvas.At(2, 0), 0u);

  const D2D1_GRADIENT_STOP stops[] = {{0, kRed}, {0.5f, kRed}, {0.5f, kBlue}, {1, kBlue}};
  RefPtr<ID2D1GradientStopCollection> collection;
  ASSERT_EQ(canvas.Target->CreateGradientStopCollection(stops, 4, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection), S_OK);
  RefPtr<ID2D1LinearGradientBrush> gradient;
  ASSERT_EQ(canvas.Target->CreateLinearGradientBrush({{0, 0}, {2, 0}}, nullptr, collection.get(), gradient), S_OK);
  canvas.Target->BeginDraw();
  canvas.Target->FillRectangle({0, 0, 1, 1}, gradient.get());
  gradient->SetTransform({1, 0, 0, 1, 1, 0});  // the split moves to x = 2
  canvas.Target->FillRectangle({1, 0, 2, 1}, gradient.get());
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(0, 0), kRedPixel);
  EXPECT_EQ(canvas.At(1, 0), kRedPixel);
}

// A transformed geometry moves the figures, not the pen; a transform that
// flattens them still strokes the flat line.
TEST(D2dGeometry, TransformedGeometryKeepsThePen) {
  TCanvas canvas(20, 20);
  auto square = canvas.Path({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto brush = canvas.Solid(kRed);
  RefPtr<ID2D1TransformedGeometry> scaled, flat;
  ASSERT_EQ(canvas.Factory->CreateTransformedGeometry(square.get(), {10, 0, 0, 10, 5, 5}, scaled), S_OK);
  ASSERT_EQ(canvas.Factory->CreateTransformedGeometry(square.get(), {10, 0, 0, 0, 5, 18}, flat), S_OK);
  canvas.Target->BeginDraw();
  canvas.Target->DrawGeometry(scaled.get(), brush.get(), 2, nullptr);
  canvas.Target->DrawGeometry(flat.get(), brush.get(), 2, nullptr);
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(5, 10), kRedPixel);   // left edge, 2 pixels wide
  EXPECT_EQ(canvas.At(3, 10), 0u);          // a pen scaled by 10 would reach here
  EXPECT_EQ(canvas.At(10, 10), 0u);         // inside
  EXPECT_EQ(canvas.At(10, 18), kRedPixel);  // the flattened square
  D2D1_RECT_F bounds;
  ASSERT_EQ(scaled->GetBounds(nullptr, bounds), S_OK);
  EXPECT_FLOAT_EQ(bounds.left, 5);
  EXPECT_FLOAT_EQ(bounds.right, 15);
}

// Two open lines, (0,0)-(10,0) and (0,10)-(0,20), walked along their length
// as they are and doubled in size.
TEST(D2dGeometry, LengthAndPointsAlongSeveralFigures) {
  TCanvas canvas(1, 1);
  RefPtr<ID2D1PathGeometry> path;
  RefPtr<ID2D1GeometrySink> sink;
  ASSERT_EQ(canvas.Factory->CreatePathGeometry(path), S_OK);
  ASSERT_EQ(path->Open(sink), S_OK);
  sink->BeginFigure({0, 0}, D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine({10, 0});
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  sink->BeginFigure({0, 10}, D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine({0, 20});
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  ASSERT_EQ(sink->Close(), S_OK);
  const D2D_MATRIX_3X2_F twice{2, 0, 0, 2, 0, 0};
  float length = 0;
  ASSERT_EQ(path->ComputeLength(&twice, 0.25f, length), S_OK);
  EXPECT_FLOAT_EQ(length, 40);
  struct TCase {
    float At;
    const D2D_MATRIX_3X2_F* Transform;
    D2D1_POINT_2F Point, Tangent;
  };
  for (const TCase& c : {TCase{-1, nullptr, {0, 0}, {1, 0}}, TCase{5, nullptr, {5, 0}, {1, 0}},
                         TCase{15, nullptr, {0, 15}, {0, 1}}, TCase{30, nullptr, {0, 20}, {0, 1}},
                         TCase{10, &twice, {10, 0}, {1, 0}}, TCase{30, &twice, {0, 30}, {0, 1}}}) {
    SCOPED_TRACE(c.At);
    D2D1_POINT_2F point, tangent;
    ASSERT_EQ(path->ComputePointAtLength(c.At, c.Transform, 0.25f, &point, &tangent), S_OK);
    EXPECT_FLOAT_EQ(point.x, c.Point.x);
    EXPECT_FLOAT_EQ(point.y, c.Point.y);
    EXPECT_FLOAT_EQ(tangent.x, c.Tangent.x);
    EXPECT_FLOAT_EQ(tangent.y, c.Tangent.y);
  }
}

TEST(D2dGeometry, HostileCurvesFlattenInBoundedWork) {
  // Loops a light-year wide at a tolerance of a millionth: each is cut
  // into at most 1024 chords, and one walk stops cutting after about four
  // million points, so thousands of them measure as about 4096 loops (a
  // loop cut into one chord has no length). A NaN point measures as it may
  // but does not stop the walk.
  TCanvas canvas(1, 1);
  const auto loops = [&](int aCount) {
    RefPtr<ID2D1PathGeometry> path;
    RefPtr<ID2D1GeometrySink> sink;
    EXPECT_EQ(canvas.Factory->CreatePathGeometry(path), S_OK);
    EXPECT_EQ(path->Open(sink), S_OK);
    sink->BeginFigure({0, 0}, D2D1_FIGURE_BEGIN_FILLED);
    for (int i = 0; i < aCount; ++i) sink->AddBezier({{1e30f, 1e30f}, {-1e30f, 1e30f}, {0, 0}});
    sink->AddBezier({{NAN, 0}, {0, NAN}, {1, 1}});
    sink->EndFigure(D2D1_FIGURE_END_OPEN);
    EXPECT_EQ(sink->Close(), S_OK);
    return path;
  };
  float one = 0, many = 0;
  ASSERT_EQ(loops(1)->ComputeLength(nullptr, 1e-6f, one), S_OK);
  RefPtr<ID2D1PathGeometry> path = loops(8200);
  ASSERT_EQ(path->ComputeLength(nullptr, 1e-6f, many), S_OK);
  EXPECT_NEAR(many / one, 4096, 2);
  D2D1_POINT_2F point, tangent;
  EXPECT_EQ(path->ComputePointAtLength(1e35f, nullptr, 1e-6f, &point, &tangent), S_OK);
}

// Writes what a geometry replays as text, one item per call.
class TRecordingSink : public ID2D1SimplifiedGeometrySink {
 public:
  std::vector<std::string> Items;
  void SetFillMode(D2D1_FILL_MODE) override {}
  void BeginFigure(D2D1_POINT_2F p, D2D1_FIGURE_BEGIN aBegin) override {
    Items.push_back(Text(aBegin == D2D1_FIGURE_BEGIN_FILLED ? "M" : "m", {p}));
  }
  void AddLines(const D2D1_POINT_2F* aPoints, uint32_t aCount) override {
    for (uint32_t i = 0; i < aCount; ++i) Items.push_back(Text("L", {aPoints[i]}));
  }
  void AddBeziers(const D2D1_BEZIER_SEGMENT* aBeziers, uint32_t aCount) override {
    for (uint32_t i = 0; i < aCount; ++i)
      Items.push_back(Text("C", {aBeziers[i].point1, aBeziers[i].point2, aBeziers[i].point3}));
  }
  void EndFigure(D2D1_FIGURE_END aEnd) override { Items.push_back(aEnd == D2D1_FIGURE_END_CLOSED ? "Z" : "E"); }
  HRESULT Close() override { return S_OK; }

 private:
  static std::string Text(const char* aKind, std::initializer_list<D2D1_POINT_2F> aPoints) {
    std::string text = aKind;
    for (const D2D1_POINT_2F& p : aPoints) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return text;
  }
};

// Lines and curves of several figures come back in order with their own
// points, also under a transform, and the bounds cover every figure.
TEST(D2dGeometry, FiguresReplayTheirSegmentsInOrder) {
  TCanvas canvas(1, 1);
  RefPtr<ID2D1PathGeometry> path;
  RefPtr<ID2D1GeometrySink> sink;
  ASSERT_EQ(canvas.Factory->CreatePathGeometry(path), S_OK);
  ASSERT_EQ(path->Open(sink), S_OK);
  sink->BeginFigure({0, 0}, D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine({10, 0});
  sink->AddBezier({{10, 5}, {5, 10}, {0, 10}});
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  sink->BeginFigure({20, 20}, D2D1_FIGURE_BEGIN_HOLLOW);
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  sink->BeginFigure({30, 30}, D2D1_FIGURE_BEGIN_HOLLOW);
  sink->AddBezier({{31, 31}, {32, 32}, {33, 33}});
  sink->AddLine({40, 30});
  sink->AddLine({40, 40});
  sink->EndFigure(D2D1_FIGURE_END_OPEN);
  ASSERT_EQ(sink->Close(), S_OK);
  uint32_t count = 0;
  ASSERT_EQ(path->GetSegmentCount(count), S_OK);
  EXPECT_EQ(count, 5u);
  ASSERT_EQ(path->GetFigureCount(count), S_OK);
  EXPECT_EQ(count, 3u);

  TRecordingSink plain;
  ASSERT_EQ(path->Simplify(D2D1_GEOMETRY_SIMPLIFICATION_OPTION_CUBICS_AND_LINES, nullptr, 0.25f, &plain), S_OK);
  EXPECT_EQ(plain.Items, (std::vector<std::string>{
                             "M 0.000000,0.000000", "L 10.000000,0.000000",
                             "C 10.000000,5.000000 5.000000,10.000000 0.000000,10.000000", "Z",
                             "m 20.000000,20.000000", "E", "m 30.000000,30.000000",
                             "C 31.000000,31.000000 32.000000,32.000000 33.000000,33.000000",
                             "L 40.000000,30.000000", "L 40.000000,40.000000", "E"}));
  const D2D_MATRIX_3X2_F shift{1, 0, 0, 1, 100, 0};
  TRecordingSink moved;
  ASSERT_EQ(path->Simplify(D2D1_GEOMETRY_SIMPLIFICATION_OPTION_CUBICS_AND_LINES, &shift, 0.25f, &moved), S_OK);
  ASSERT_EQ(moved.Items.size(), plain.Items.size());
  EXPECT_EQ(moved.Items[7], "C 131.000000,31.000000 132.000000,32.000000 133.000000,33.000000");
  D2D1_RECT_F bounds;
  ASSERT_EQ(path->GetBounds(nullptr, bounds), S_OK);
  EXPECT_FLOAT_EQ(bounds.left, 0);
  EXPECT_FLOAT_EQ(bounds.top, 0);
  EXPECT_FLOAT_EQ(bounds.right, 40);
  EXPECT_FLOAT_EQ(bounds.bottom, 40);
}

TEST(D2dGeometry, HollowFiguresAreStrokedButNotFilled) {
  TCanvas canvas(10, 10);
  auto hollow = canvas.Path({{1, 1}, {9, 1}, {9, 9}, {1, 9}}, false);
  auto brush = canvas.Solid(kRed);
  canvas.Target->BeginDraw();
  canvas.Target->FillGeometry(hollow.get(), brush.get(), nullptr);
  canvas.Target->DrawGeometry(hollow.get(), brush.get(), 2, nullptr);
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(5, 5), 0u);
  EXPECT_EQ(canvas.At(5, 1), kRedPixel);
}

// A clip from x = 0.5 covers half of the first pixel when it is antialiased
// and none of it when it is aliased, whatever the target's own mode; modes
// outside the enumerations fail the draw.
TEST(D2dTarget, ClipsFollowTheirOwnAntialiasMode) {
  for (const auto& [target, clip] : {std::pair{D2D1_ANTIALIAS_MODE_ALIASED, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE},
                                     std::pair{D2D1_ANTIALIAS_MODE_PER_PRIMITIVE, D2D1_ANTIALIAS_MODE_ALIASED}}) {
    TCanvas canvas(2, 1);
    canvas.Target->SetAntialiasMode(target);
    canvas.Target->BeginDraw();
    canvas.Target->PushAxisAlignedClip({0.5f, 0, 2, 1}, clip);
    canvas.Target->FillRectangle({0, 0, 2, 1}, canvas.Solid(kRed).get());
    canvas.Target->PopAxisAlignedClip();
    ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
    const uint32_t alpha = canvas.At(0, 0) >> 24;
    if (clip == D2D1_ANTIALIAS_MODE_ALIASED)
      EXPECT_TRUE(alpha == 0 || alpha == 255) << alpha;
    else
      EXPECT_NEAR(static_cast<int>(alpha), 128, 2);
    EXPECT_EQ(canvas.At(1, 0), kRedPixel);
  }
  TCanvas canvas(2, 1);
  canvas.Target->BeginDraw();
  canvas.Target->PushAxisAlignedClip({0, 0, 1, 1}, static_cast<D2D1_ANTIALIAS_MODE>(4));
  EXPECT_EQ(canvas.Target->EndDraw(), E_INVALIDARG);
  RefPtr<ID2D1Bitmap> bitmap;
  ASSERT_EQ(canvas.Target->CreateBitmapFromWicBitmap(canvas.Pixels.get(), nullptr, bitmap), S_OK);
  canvas.Target->BeginDraw();
  canvas.Target->DrawBitmap(bitmap.get(), nullptr, 1, static_cast<D2D1_BITMAP_INTERPOLATION_MODE>(9), nullptr);
  EXPECT_EQ(canvas.Target->EndDraw(), E_INVALIDARG);
}

// A layer's geometric mask clips like the mask's fill, under its transform
// and fill mode (the triangle's hole stays empty under the alternate
// rule); pops must match the kind of push, and layer opacity is refused.
TEST(D2dTarget, LayersClipToTheirGeometricMask) {
  TCanvas canvas(8, 8);
  RefPtr<ID2D1PathGeometry> frame;
  RefPtr<ID2D1GeometrySink> sink;
  ASSERT_EQ(canvas.Factory->CreatePathGeometry(frame), S_OK);
  ASSERT_EQ(frame->Open(sink), S_OK);
  sink->SetFillMode(D2D1_FILL_MODE_ALTERNATE);
  for (const auto& [l, t, r, b] : {std::array<float, 4>{0, 0, 4, 4}, std::array<float, 4>{1, 1, 3, 3}}) {
    sink->BeginFigure({l, t}, D2D1_FIGURE_BEGIN_FILLED);
    sink->AddLine({r, t});
    sink->AddLine({r, b});
    sink->AddLine({l, b});
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  }
  ASSERT_EQ(sink->Close(), S_OK);
  D2D1_LAYER_PARAMETERS layer;
  layer.geometricMask = frame.get();
  layer.maskTransform = {2, 0, 0, 2, 0, 0};
  canvas.Target->BeginDraw();
  canvas.Target->PushAxisAlignedClip({0, 0, 8, 4}, D2D1_ANTIALIAS_MODE_ALIASED);
  canvas.Target->PushLayer(layer);
  canvas.Target->FillRectangle({0, 0, 8, 8}, canvas.Solid(kRed).get());
  canvas.Target->PopLayer();
  canvas.Target->PopAxisAlignedClip();
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(0, 0), kRedPixel);
  EXPECT_EQ(canvas.At(7, 3), kRedPixel);
  EXPECT_EQ(canvas.At(3, 3), 0u);  // the hole
  EXPECT_EQ(canvas.At(0, 5), 0u);  // cut by the clip rectangle

  TCanvas mismatch(1, 1);
  mismatch.Target->BeginDraw();
  mismatch.Target->PushLayer(layer);
  mismatch.Target->PopAxisAlignedClip();
  EXPECT_EQ(mismatch.Target->EndDraw(), D2DERR_POP_CALL_DID_NOT_MATCH_PUSH);
  layer.opacity = 0.5f;
  mismatch.Target->BeginDraw();
  mismatch.Target->PushLayer(layer);
  EXPECT_EQ(mismatch.Target->EndDraw(), D2DERR_POP_CALL_DID_NOT_MATCH_PUSH);

  // A translucent layer fades what is drawn in it, once.
  TCanvas faded(2, 1);
  D2D1_LAYER_PARAMETERS half;
  half.opacity = 0.5f;
  faded.Target->BeginDraw();
  faded.Target->PushLayer(half);
  faded.Target->FillRectangle({0, 0, 1, 1}, faded.Solid(kRed).get());
  faded.Target->FillRectangle({0, 0, 1, 1}, faded.Solid(kRed).get());
  faded.Target->PopLayer();
  ASSERT_EQ(faded.Target->EndDraw(), S_OK);
  EXPECT_NEAR(static_cast<int>(faded.At(0, 0) >> 24), 0x80, 1);
  EXPECT_EQ(faded.At(1, 0), 0u);
}

// Once cairo has taken an error (here from a source rectangle that is not
// a number), nothing more is drawn and the draw ends in failure; a bad
// ellipse is refused before it reaches cairo. The next draw starts afresh.
TEST(D2dTarget, ErrorsInsideTheDrawFailIt) {
  TCanvas canvas(2, 1);
  RefPtr<ID2D1Bitmap> bitmap;
  ASSERT_EQ(canvas.Target->CreateBitmapFromWicBitmap(canvas.Pixels.get(), nullptr, bitmap), S_OK);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const D2D1_RECT_F source{nan, 0, 1, 1};
  canvas.Target->BeginDraw();
  canvas.Target->DrawBitmap(bitmap.get(), nullptr, 1, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, &source);
  canvas.Target->FillRectangle({0, 0, 2, 1}, canvas.Solid(kRed).get());
  EXPECT_TRUE(FAILED(canvas.Target->EndDraw()));
  EXPECT_EQ(canvas.At(0, 0), 0u);

  const float inf = std::numeric_limits<float>::infinity();
  canvas.Target->BeginDraw();
  canvas.Target->FillEllipse({{1, 0}, inf, 1}, canvas.Solid(kRed).get());
  EXPECT_EQ(canvas.Target->EndDraw(), E_INVALIDARG);
  canvas.Target->BeginDraw();
  canvas.Target->FillRoundedRectangle({{0, 0, 2, 1}, 0.5f, nan}, canvas.Solid(kRed).get());
  EXPECT_EQ(canvas.Target->EndDraw(), E_INVALIDARG);

  canvas.Target->BeginDraw();
  canvas.Target->FillRectangle({0, 0, 2, 1}, canvas.Solid(kRed).get());
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(0, 0), kRedPixel);
}

// A target holds the imaging bitmap it draws into only while it lives.
TEST(D2dTarget, LetsGoOfItsImagingBitmap) {
  TCanvas canvas(2, 1);
  canvas.Target->BeginDraw();
  canvas.Target->FillRectangle({0, 0, 2, 1}, canvas.Solid(kRed).get());
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  canvas.Target = nullptr;
  EXPECT_EQ(canvas.Pixels->RefCount(), 1);
}

// A bitmap made from an imaging bitmap reads its pixels in place; writing
// into it leaves the imaging bitmap alone, and the bitmap a target draws
// into is copied, so drawing it onto itself reads the old pixels.
TEST(D2dBitmaps, ImagingPixelsAreSharedOnlyWhereSafe) {
  TCanvas source(2, 1), canvas(4, 1);
  source.Target->BeginDraw();
  source.Target->FillRectangle({0, 0, 1, 1}, source.Solid(kRed).get());
  ASSERT_EQ(source.Target->EndDraw(), S_OK);

  RefPtr<ID2D1Bitmap> view, blue;
  ASSERT_EQ(canvas.Target->CreateBitmapFromWicBitmap(source.Pixels.get(), nullptr, view), S_OK);
  source.Target->BeginDraw();
  source.Target->FillRectangle({1, 0, 2, 1}, source.Solid(kBlue).get());
  ASSERT_EQ(source.Target->EndDraw(), S_OK);
  canvas.Target->BeginDraw();
  canvas.Target->DrawBitmap(view.get(), nullptr, 1, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(0, 0), kRedPixel);
  EXPECT_EQ(canvas.At(1, 0), kBluePixel);

  // Writing into the view: the source keeps its pixels.
  ASSERT_EQ(canvas.Target->CreateBitmapFromWicBitmap(source.Pixels.get(), nullptr, blue), S_OK);
  const D2D1_RECT_U right{1, 0, 2, 1};
  ASSERT_EQ(view->CopyFromBitmap(nullptr, blue.get(), &right), S_OK);
  EXPECT_EQ(source.At(0, 0), kRedPixel);

  // The target's own bitmap, locked while drawing, drawn one pixel right.
  canvas.Target->BeginDraw();
  RefPtr<ID2D1Bitmap> own;
  ASSERT_EQ(canvas.Target->CreateBitmapFromWicBitmap(canvas.Pixels.get(), nullptr, own), S_OK);
  canvas.Target->Clear({0, 0, 0, 0});
  const D2D1_RECT_F dest{1, 0, 5, 1};
  canvas.Target->DrawBitmap(own.get(), &dest, 1, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(0, 0), 0u);
  EXPECT_EQ(canvas.At(1, 0), kRedPixel);
  EXPECT_EQ(canvas.At(2, 0), kBluePixel);
}

// A source rectangle that starts and ends inside pixels is drawn from where
// it starts, not from the next whole pixel (an image cut by "slice").
TEST(D2dBitmaps, FractionalSourceRectangleKeepsItsOffset) {
  TCanvas source(4, 1), canvas(8, 1);
  source.Target->BeginDraw();
  source.Target->FillRectangle({0, 0, 2, 1}, source.Solid(kRed).get());
  source.Target->FillRectangle({2, 0, 4, 1}, source.Solid(kBlue).get());
  ASSERT_EQ(source.Target->EndDraw(), S_OK);
  RefPtr<ID2D1Bitmap> bitmap;
  ASSERT_EQ(canvas.Target->CreateBitmapFromWicBitmap(source.Pixels.get(), nullptr, bitmap), S_OK);
  const D2D1_RECT_F from{1.5f, 0, 3.5f, 1}, to{0, 0, 8, 1};
  canvas.Target->BeginDraw();
  canvas.Target->DrawBitmap(bitmap.get(), &to, 1, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, &from);
  ASSERT_EQ(canvas.Target->EndDraw(), S_OK);
  EXPECT_EQ(canvas.At(0, 0), kRedPixel);
  EXPECT_EQ(canvas.At(1, 0), kRedPixel);
  EXPECT_EQ(canvas.At(2, 0), kBluePixel);
  EXPECT_EQ(canvas.At(7, 0), kBluePixel);
}

}  // namespace
}  // namespace vekt::platform::d2d
