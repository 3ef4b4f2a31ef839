// Direct2D back end on imaging bitmaps: filling many small antialiased
// paths, one full-target gradient fill, and stroking one long data line
// (through the context, and with cairo alone whole against in pieces, also
// dashed along curves).

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <random>
#include <vector>

#include "Common/Core/PaintRecords.h"
#include "Common/Render/Brushes.h"
#include "platform/cairo/LongStroke.h"
#include "windows/Render/ContextD2DWic.h"

namespace {

using namespace vekt;

constexpr int kSize = 1000;

// 10,000 closed paths of 20 segments (lines and cubics mixed), each inside
// a 60-pixel cell somewhere on the target.
std::vector<RefPtr<TSVGPathData>> MakePaths() {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> cell(0, kSize - 60), offset(0, 60);
  std::vector<RefPtr<TSVGPathData>> paths;
  paths.reserve(10000);
  for (int i = 0; i < 10000; ++i) {
    auto path = MakeRef<TSVGPathDataD2D>();
    const double x = cell(random), y = cell(random);
    auto point = [&] { return TSVGPoint{x + offset(random), y + offset(random)}; };
    path->BeginFigure();
    path->MoveTo(point());
    for (int s = 0; s < 20; ++s) {
      if (s % 2 == 0)
        path->LineTo(point());
      else
        path->CurveTo(point(), point(), point());
    }
    path->ClosePath(true);
    path->EndFigure();
    paths.emplace_back(path.get());
  }
  return paths;
}

void BM_FillRandomPaths(benchmark::State& state) {
  const std::vector<RefPtr<TSVGPathData>> paths = MakePaths();
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(kSize, kSize, csSRGB, true, bqHighQuality));
  auto brush = MakeRef<TSVGSolidBrush>(0x803060C0);
  for (auto _ : state) {
    rc->BeginScene();
    rc->Clear(0xFFFFFFFF);
    rc->ApplyFill(brush.get(), 1, 1, frNonZero);
    for (const auto& path : paths) rc->FillPath(path.get());
    rc->EndScene();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_FillRandomPaths)->Unit(benchmark::kMillisecond);

void BM_GradientFill(benchmark::State& state) {
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(kSize, kSize, csSRGB, true, bqHighQuality));
  auto gradient = MakeRef<TSVGRadGradBrush>();
  gradient->Points().push_back(TSVGGradientPoint::Init(0xFFFF0000, 1, 0));
  gradient->Points().push_back(TSVGGradientPoint::Init(0xFF00FF00, 0.5, 0.5));
  gradient->Points().push_back(TSVGGradientPoint::Init(0xFF0000FF, 1, 1));
  gradient->SetCx(0.5);
  gradient->SetCy(0.5);
  gradient->SetR(0.5);
  gradient->SetFx(0.3);
  gradient->SetFy(0.3);
  gradient->SetSpreadMethod(smReflect);
  gradient->SetBounds(TSVGRect::Create(0, 0, kSize, kSize));
  for (auto _ : state) {
    rc->BeginScene();
    rc->ApplyFill(gradient.get(), 1, 1, frNonZero);
    rc->FillRect(TSVGRect::Create(0, 0, kSize, kSize));
    rc->EndScene();
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_GradientFill)->Unit(benchmark::kMillisecond);

// A noisy measurement series across the target: every row of its stroke
// crosses thousands of segments.
std::vector<TSVGPoint> NoisyLine(int aPoints) {
  std::mt19937 random(777);
  std::uniform_real_distribution<double> value(400, 600);
  std::vector<TSVGPoint> points;
  for (int i = 0; i < aPoints; ++i) points.push_back({i * (kSize - 1.0) / (aPoints - 1), value(random)});
  return points;
}

void BM_StrokeLongLine(benchmark::State& state) {
  const std::vector<TSVGPoint> points = NoisyLine(static_cast<int>(state.range(0)));
  auto path = MakeRef<TSVGPathDataD2D>();
  path->BeginFigure();
  path->MoveTo(points[0]);
  for (size_t i = 1; i < points.size(); ++i) path->LineTo(points[i]);
  path->EndFigure();
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(kSize, kSize, csSRGB, true, bqHighQuality));
  auto brush = MakeRef<TSVGSolidBrush>(0xFF2040A0);
  for (auto _ : state) {
    rc->BeginScene();
    rc->Clear(0xFFFFFFFF);
    rc->ApplyStroke(brush.get(), 2, 1, 1, scRound, sjRound, 4);
    rc->DrawPath(path.get());
    rc->EndScene();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StrokeLongLine)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Strokes what aAddPath adds to a cairo context set up by aSetUp, on every
// iteration: whole when aInPieces is false, in pieces otherwise.
template <class FSetUp, class FAddPath>
void CairoStrokeLoop(benchmark::State& state, bool aInPieces, FSetUp&& aSetUp, FAddPath&& aAddPath) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
  aSetUp(cr);
  for (auto _ : state) {
    aAddPath(cr);
    if (aInPieces)
      platform::cairo::Stroke(cr);
    else
      cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The same line with cairo alone: 0 strokes it whole, 1 in pieces.
void BM_CairoStrokeLongLine(benchmark::State& state) {
  const std::vector<TSVGPoint> points = NoisyLine(40000);
  CairoStrokeLoop(
      state, state.range(0) != 0, [](cairo_t* cr) { cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); },
      [&](cairo_t* cr) {
        cairo_move_to(cr, points[0].X, points[0].Y);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].X, points[i].Y);
      });
}
BENCHMARK(BM_CairoStrokeLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same data as a dashed line of cubic curves, open and closed, with
// cairo alone: range(0) 0 strokes it whole, 1 in pieces; range(1) 1 closes
// it.
void BM_CairoStrokeDashedCurve(benchmark::State& state) {
  const std::vector<TSVGPoint> points = NoisyLine(10000);
  static const double dashes[] = {6, 3};
  const bool closed = state.range(1) != 0;
  CairoStrokeLoop(
      state, state.range(0) != 0, [](cairo_t* cr) { cairo_set_dash(cr, dashes, 2, 0); },
      [&](cairo_t* cr) {
        cairo_move_to(cr, points[0].X, points[0].Y);
        for (size_t i = 1; i < points.size(); ++i) {
          const double third = (points[i].X - points[i - 1].X) / 3;
          cairo_curve_to(cr, points[i - 1].X + third, points[i - 1].Y, points[i].X - third, points[i].Y, points[i].X,
                         points[i].Y);
        }
        if (closed) cairo_close_path(cr);
      });
}
BENCHMARK(BM_CairoStrokeDashedCurve)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
