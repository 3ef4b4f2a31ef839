// 10,000 short strings, half in DejaVu Sans and half in DejaVu Serif, laid
// out by the font engine's text layout into glyph runs and outlined glyph by
// glyph; and the same strings only shaped by the font system (itemised,
// fonts resolved, shaped, no engine runs or outlines). The ratio of the two
// is the share of the time spent in shaping. The GDI engine's layout does
// the first job over the same strings.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Common/Render/PathDataUtil.h"
#include "RenderRoot.h"
#include "tests/support/CollectionFontSource.h"
#include "tests/support/GlyphRunRenderer.h"
#include "windows/FontDWrite/TextLayoutDWrite.h"
#include "windows/FontGDI/FontGDI.h"

namespace {

using namespace vekt;

constexpr int kStrings = 10000;
const char* const kFamilies[] = {"DejaVu Sans", "DejaVu Serif"};

std::vector<std::u16string> Strings() {
  static const char16_t* const kWords[] = {u"lorem", u"ipsum", u"dolor", u"sit", u"amet", u"elit",
                                           u"sed",   u"do",    u"tempor", u"ut", u"labore", u"et"};
  std::vector<std::u16string> strings;
  strings.reserve(kStrings);
  for (int i = 0; i < kStrings; ++i) {
    std::u16string text;
    for (int w = 0; w < 3; ++w) text += std::u16string(w ? u" " : u"") + kWords[(i * 7 + w * 5) % 12];
    text += u" " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    strings.push_back(std::move(text));
  }
  return strings;
}

// Counts the glyphs a layout draws.
struct TGlyphCounter {
  TGlyphCounter() = default;
  TGlyphCounter(const TGlyphCounter&) = delete;
  int64_t Glyphs = 0;
  RefPtr<testing_support::TGlyphRunRenderer> Renderer = MakeRef<testing_support::TGlyphRunRenderer>(
      [this](const dwrite::DWRITE_GLYPH_RUN& aRun) { Glyphs += aRun.glyphCount; });
};

// Lays out and outlines every string with layouts of type TLayout.
template <class TLayout>
void LayoutShapeAndOutline(benchmark::State& state, ISVGFontSource* aSource) {
  const std::vector<std::u16string> strings = Strings();
  int64_t glyphs = 0;
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      RefPtr<TLayout> layout = MakeRef<TLayout>();
      layout->SetFontFamily(kFamilies[i % 2]);
      layout->SetText(strings[static_cast<size_t>(i)]);
      TSVGGlyphRunList runs;
      layout->GlyphRun(aSource, runs);
      RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
      for (const RefPtr<ISVGGlyphRun>& run : runs) {
        TSVGMatrix matrix = TSVGMatrix::CreateIdentity();
        for (size_t g = 0; g < run->GetGlyphIndices().size(); ++g) {
          run->AddOutline(run->GetGlyphIndices()[g], path.get(), matrix);
          matrix.m31 += run->GetAdvances()[g].X;
          ++glyphs;
        }
      }
      benchmark::DoNotOptimize(path->GetCount());
    }
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
  state.counters["glyphs"] = static_cast<double>(glyphs) / static_cast<double>(state.iterations());
}

void BM_LayoutShapeAndOutline(benchmark::State& state) {
  RefPtr<TSVGRenderRoot> root = MakeRef<TSVGRenderRoot>();
  RefPtr<ISVGXMLDocument> doc = root->CreateSVGXMLDocument(false);
  doc->LoadFromXML("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  root->DocAdd(doc.get());
  LayoutShapeAndOutline<TSVGTexLayoutDWrite>(state, dynamic_cast<ISVGFontSource*>(doc.get()));
}
BENCHMARK(BM_LayoutShapeAndOutline)->Unit(benchmark::kMillisecond);

void BM_LayoutShapeAndOutlineGDI(benchmark::State& state) {
  RefPtr<TSVGFontCollectionGDI> fonts = MakeRef<TSVGFontCollectionGDI>();
  RefPtr<testing_support::TCollectionFontSource> source =
      MakeRef<testing_support::TCollectionFontSource>(fonts.get());
  LayoutShapeAndOutline<TSVGTexLayoutGDI>(state, source.get());
}
BENCHMARK(BM_LayoutShapeAndOutlineGDI)->Unit(benchmark::kMillisecond);

void BM_ShapeOnly(benchmark::State& state) {
  const std::vector<std::u16string> strings = Strings();
  RefPtr<dwrite::IDWriteFactory> factory = TSVGFontCollectionDWrite::GetSharedDWriteFactory();
  TGlyphCounter counter;
  std::vector<RefPtr<dwrite::IDWriteTextFormat>> formats;
  for (const char* family : kFamilies) {
    RefPtr<dwrite::IDWriteTextFormat> format;
    const std::u16string name(family, family + std::char_traits<char>::length(family));
    factory->CreateTextFormat(name.c_str(), nullptr, 400, dwrite::DWRITE_FONT_STYLE_NORMAL, 5, 12, u"", format);
    formats.push_back(format);
  }
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      const std::u16string& text = strings[static_cast<size_t>(i)];
      RefPtr<dwrite::IDWriteTextLayout> layout;
      factory->CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), formats[i % 2].get(), 1e6f, 1e6f,
                                layout);
      layout->Draw(nullptr, counter.Renderer.get(), 0, 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
  benchmark::DoNotOptimize(counter.Glyphs);
}
BENCHMARK(BM_ShapeOnly)->Unit(benchmark::kMillisecond);

// One text of 5,000 distinct ideographs (more than the factory keeps
// fallback answers for) in a Latin font: on a system without a CJK font
// every character misses, and each miss must stay cheap.
void BM_CharactersNoFontHas(benchmark::State& state) {
  std::u16string text;
  for (char16_t c = 0x4E00; c < 0x4E00 + 5000; ++c) text += c;
  RefPtr<dwrite::IDWriteFactory> factory;
  dwrite::DWriteCreateFactory(dwrite::DWRITE_FACTORY_TYPE_ISOLATED, factory);
  RefPtr<dwrite::IDWriteTextFormat> format;
  factory->CreateTextFormat(u"DejaVu Sans", nullptr, 400, dwrite::DWRITE_FONT_STYLE_NORMAL, 5, 12, u"", format);
  TGlyphCounter counter;
  for (auto _ : state) {
    RefPtr<dwrite::IDWriteTextLayout> layout;
    factory->CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), format.get(), 1e6f, 1e6f, layout);
    layout->Draw(nullptr, counter.Renderer.get(), 0, 0);
  }
  benchmark::DoNotOptimize(counter.Glyphs);
}
BENCHMARK(BM_CharactersNoFontHas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
