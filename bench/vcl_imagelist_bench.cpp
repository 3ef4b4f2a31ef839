// The desktop image lists: 500 items in 2 styles at 16 px with
// resolutions 16, 24 and 32 rendered (images per second), their stored
// resolutions written and read (MB/s), and one Draw at 24 px by best fit
// and by rendering again.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/rtl/Format.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace rtl = vekt::platform::rtl;
namespace vcl = vekt::vcl;

namespace {

// The radius repeats every 12 items and the tip of the triangle every 20, so the drawings repeat
// after 60. Index 13 gives radius 10 + 1 = 11 and a tip at y 8 + 13 = 21.
std::string Icon(int aIndex) {
  return rtl::Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\">"
      "<circle cx=\"24\" cy=\"24\" r=\"%d\" fill=\"#3366CC\" stroke=\"#112244\" stroke-width=\"3\"/>"
      "<path d=\"M10 38 L24 %d L38 38 Z\" fill=\"#FFCC00\"/></svg>",
      {10 + aIndex % 12, 8 + aIndex % 20});
}

rtl::RefPtr<vcl::TVektImageList> IconList(bool aResolutions) {
  auto list = rtl::MakeRef<vcl::TVektImageList>();
  list->BeginUpdate();
  for (int i = 0; i < 500; ++i) list->AddSVG(Icon(i));
  // The first style keeps its defaults, the second renders with an outer opacity.
  list->GetSVGStyles().Add();
  list->GetSVGStyles().Add()->SetOuterSVGType(vekt::ostOpacity);
  if (aResolutions) list->ResolutionsRegister({16, 24, 32});
  list->EndUpdate();
  return list;
}

}  // namespace

static void BM_RenderAllImages(benchmark::State& state) {
  auto list = IconList(true);
  int64_t images = 0;
  for (auto _ : state) {
    list->RecreateImages();
    // The list's own images count once and each resolution adds as many again, so three
    // resolutions make a factor of four.
    images += list->GetCount() * (1 + list->GetResolutionCount());
  }
  state.counters["images/s"] = benchmark::Counter(double(images), benchmark::Counter::kIsRate);
}
// A fixed count of two passes replaces the library's own search for an iteration count.
BENCHMARK(BM_RenderAllImages)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_WriteBitmapAdv(benchmark::State& state) {
  auto list = IconList(true);
  int64_t bytes = 0;
  for (auto _ : state) {
    // A new stream for each pass makes every write start empty, so the growth of its memory is
    // part of the measured time.
    rtl::TMemoryStream stream;
    list->WriteAdvData(stream);
    // The bytes are those of the images held, not the length of the stream, so any framing around
    // them is not counted.
    for (const auto& resolution : list->GetResolutions())
      bytes += int64_t(resolution->GetCount()) * int64_t(resolution->ImageBytes());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteBitmapAdv)->Unit(benchmark::kMillisecond);

static void BM_ReadBitmapAdv(benchmark::State& state) {
  auto list = IconList(true);
  rtl::TMemoryStream stored;
  list->WriteAdvData(stored);
  int64_t bytes = 0;
  for (auto _ : state) {
    // The read before left the position behind the data, so each pass has to rewind first.
    stored.SetPosition(0);
    list->ReadAdvData(stored);
    for (const auto& resolution : list->GetResolutions())
      bytes += int64_t(resolution->GetCount()) * int64_t(resolution->ImageBytes());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadBitmapAdv)->Unit(benchmark::kMillisecond);

static void BM_Draw24(benchmark::State& state) {
  auto list = IconList(true);
  // Argument 1 picks the best fit and 0 the new rendering; 24 is one of the registered
  // resolutions.
  list->SetScalingKind(state.range(0) ? vcl::skBestFitFromResolutions : vcl::skReRender);
  auto target = vcl::TVektBaseImageList::CreateDefaultBitmap(32, 32);
  int index = 0;
  for (auto _ : state) {
    list->Draw(target->GetCanvas(), 0, 0, 24, index);
    // Going round the whole list keeps the result from resting on a single drawing.
    index = (index + 1) % list->GetCount();
  }
  state.SetLabel(state.range(0) ? "best fit" : "re-render");
}
BENCHMARK(BM_Draw24)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
