// A 1000 x 1000 document of 2,000 text elements (short paragraphs, half in
// a sans-serif and half in a serif face) rendered by the command-line
// renderer's job, and the parts of that time: the document alone (parse and
// set-up, with nothing drawn), the layout passes alone, and what remains,
// the drawing. Run with FONTCONFIG_FILE naming the reference suite's
// fonts.conf so the two families resolve to the same faces everywhere.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Elements/RenderState.h"
#include "Common/TextElements/Text.h"
#include "Common/Xml/SaxParser.h"
#include "RenderJob.h"
#include "RenderRoot.h"

namespace {

constexpr int kTexts = 2000;

const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                              "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et"};

// aHidden keeps every text out of the drawing (display none on the root).
std::string WriteDocument(bool aHidden) {
  std::string text = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"") +
                     (aHidden ? " display=\"none\"" : "") + ">\n";
  char line[512];
  for (int i = 0; i < kTexts; ++i) {
    std::string words;
    for (int w = 0; w < 8; ++w) words += std::string(w ? " " : "") + kWords[(i * 7 + w * 3) % 16];
    std::snprintf(line, sizeof line, "<text x=\"%d\" y=\"%d\" font-family=\"%s\" font-size=\"11\">%s</text>\n",
                  (i % 4) * 250, 12 + (i / 4) % 80 * 12, i % 2 ? "Noto Serif" : "Noto Sans", words.c_str());
    text += line;
  }
  text += "</svg>\n";
  const std::string path = (std::filesystem::temp_directory_path() /
                            (std::string("vekt-text-bench") + (aHidden ? "-hidden" : "") + ".svg"))
                               .string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

vekt::TRenderJob Job() {
  vekt::TRenderJob job;
  job.Width = 1000;
  job.Height = 1000;
  return job;
}

void BM_TextRender(benchmark::State& state) {
  const std::string document = WriteDocument(state.range(0) != 0);
  const vekt::TRenderJob job = Job();
  std::string message;
  for (auto _ : state)
    if (!job.RenderFile(document, message)) state.SkipWithError(message.c_str());
  state.SetItemsProcessed(state.iterations() * kTexts);
  std::filesystem::remove(document);
}
// 0: the whole render; 1: the same document with nothing drawn.
BENCHMARK(BM_TextRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The layout passes of every text element of a loaded document, each with
// its own style current, as painting runs them.
void BM_TextLayout(benchmark::State& state) {
  const std::string document = WriteDocument(false);
  auto root = vekt::MakeRef<vekt::TSVGRenderRoot>();
  vekt::TSVGSaxParser parser;
  parser.Parse(document, root.get(), nullptr);
  std::vector<vekt::TSVGText*> texts;
  root->TraverseDepthFirst([&](vekt::ISVGElement* aElement) {
    if (auto* text = dynamic_cast<vekt::TSVGText*>(aElement)) texts.push_back(text);
  });
  if (texts.size() != kTexts) state.SkipWithError("the document lost text elements");
  int64_t glyphs = 0;
  for (auto _ : state) {
    for (vekt::TSVGText* text : texts) {
      vekt::TSVGRenderStateScope style(root.get(), {vekt::rspCSA, vekt::rspCVP});
      root->CVPSet(vekt::TSVGRect::Create(0, 0, 1000, 1000));
      root->CSARestore(text->GetSavedStyle(root.get()));
      text->CalcGlyphPositions(root.get());
      glyphs += text->CurCacheText().GetCharInfoCount();
    }
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
  state.counters["chars_per_text"] =
      static_cast<double>(glyphs) / static_cast<double>(state.iterations() * kTexts);
  std::filesystem::remove(document);
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
