// The image-list editor's refresh over a working copy of 500 items in 2
// styles: purging the entities, refilling the style list, laying out the
// grid with every cell and the preview (milliseconds per refresh), for the
// desktop and the cross-platform lists; and a template switch on the
// desktop list, which renders every image again (milliseconds per switch).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Common/ImageListEditor/ImageListEditorCore.h"
#include "crossplatform/ImageListEditor/EditorListAdaptorFMX.h"
#include "crossplatform/Package.h"
#include "platform/rtl/Format.h"
#include "windows/ImageListEditor/EditorListAdaptorVCL.h"
#include "windows/Package.h"

namespace rtl = vekt::platform::rtl;

namespace {

std::string Icon(int aIndex) {
  return rtl::Format(
      "<!DOCTYPE svg [<!ENTITY fill \"#3366CC\">]>"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\">"
      "<circle cx=\"24\" cy=\"24\" r=\"%d\" fill=\"&fill;\" stroke=\"#112244\" stroke-width=\"3\"/>"
      "<path d=\"M10 38 L24 %d L38 38 Z\" fill=\"#FFCC00\"/></svg>",
      {10 + aIndex % 12, 8 + aIndex % 20});
}

template <class TList>
void Fill(TList& aList) {
  aList.BeginUpdate();
  aList.SetSize(16, 16);
  for (int i = 0; i < 500; ++i) aList.AddSVG(Icon(i), "");
  aList.EndUpdate();
}

rtl::RefPtr<rtl::TComponent> DesktopList() {
  vekt::vcl::InitializePackage();
  auto list = rtl::MakeRef<vekt::vcl::TVektImageList>();
  Fill(*list);
  list->BeginUpdate();
  list->GetSVGStyles().Add();
  list->GetSVGStyles().Add()->SetOuterSVGType(vekt::ostOpacity);
  list->EndUpdate();
  return rtl::RefPtr<rtl::TComponent>(list.get());
}

rtl::RefPtr<rtl::TComponent> CrossPlatformList() {
  vekt::fmx::InitializePackage();
  auto list = rtl::MakeRef<vekt::TVektImageList>();
  Fill(*list);
  list->BeginUpdate();
  list->SVGStyles().Add();
  list->SVGStyles().Add().SetOuterSVGType(vekt::ostOpacity);
  list->EndUpdate();
  return rtl::RefPtr<rtl::TComponent>(list.get());
}

// What a dialog does on each refresh besides painting.
void Refresh(vekt::TSVGImageListEditorCore& aCore) {
  aCore.ImageListChange();
  const vekt::TSVGEditorGridLayout layout = aCore.GridLayout();
  int cells = 0;
  for (int row = 0; row < layout.RowCount; ++row)
    for (int col = 0; col < layout.ColCount; ++col)
      cells += aCore.DescribeCell(col, row, {0, 0, 16, layout.RowHeight}).ImageIndex >= 0;
  benchmark::DoNotOptimize(cells);
  benchmark::DoNotOptimize(aCore.PreviewLayout());
}

template <class TAdaptor>
void RunRefresh(benchmark::State& aState, rtl::RefPtr<rtl::TComponent> aList,
                vekt::TSVGImageListEditorBinding aBinding) {
  TAdaptor adaptor;
  vekt::TSVGImageListEditorCore core(adaptor, std::move(aBinding));
  core.SetTextHeight(13);
  core.AssignFromImageList(aList.get());
  core.StylesSelect(1);
  core.GridSelect(1, 1);
  for (auto _ : aState) Refresh(core);
}

}  // namespace

static void BM_RefreshDesktop(benchmark::State& state) {
  RunRefresh<vekt::vcl::TSVGEditorListAdaptorVCL>(state, DesktopList(), vekt::TSVGImageListEditorBinding::Desktop());
}
BENCHMARK(BM_RefreshDesktop)->Unit(benchmark::kMillisecond);

static void BM_RefreshCrossPlatform(benchmark::State& state) {
  RunRefresh<vekt::fmx::TSVGEditorListAdaptorFMX>(state, CrossPlatformList(),
                                                  vekt::TSVGImageListEditorBinding::CrossPlatform());
}
BENCHMARK(BM_RefreshCrossPlatform)->Unit(benchmark::kMillisecond);

// Templates 1 and 2 in turn: one style or two, every image rendered again.
static void BM_TemplateSwitchDesktop(benchmark::State& state) {
  auto list = DesktopList();
  vekt::vcl::TSVGEditorListAdaptorVCL adaptor;
  vekt::TSVGImageListEditorCore core(adaptor, vekt::TSVGImageListEditorBinding::Desktop());
  core.SetTextHeight(13);
  core.AssignFromImageList(list.get());
  int id = 1;
  for (auto _ : state) {
    core.TemplateSelect(id);
    id = 3 - id;
  }
}
BENCHMARK(BM_TemplateSwitchDesktop)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
