// Throughput of parsing a large editor-style SVG (about 5 MB, generated in
// memory) into a DOM: the SAX parser into the light DOM, against libxml2's
// xmlReadMemory on the same bytes in the same process. Both build a complete
// tree that is freed inside the timed loop.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Stream.h"

namespace {

// Generates one large SVG text and times how long two XML parsers take to turn it into a tree. The
// text has a fixed head with the namespace declarations and a gradient, followed by numbered
// layers until 5 MiB is reached, so it may run over by part of a layer. Document keeps the
// finished text, and the three benchmarks fetch it before their loops start. They report
// throughput from its size, which makes their figures directly comparable.
std::string MakeDocument() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!-- Created with a vector editor -->\n"
      "<svg width=\"297mm\" height=\"210mm\" viewBox=\"0 0 297 210\" version=\"1.1\" id=\"svg1\"\n"
      "   xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n"
      "   xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\"\n"
      "   xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
      "   xmlns=\"http://www.w3.org/2000/svg\">\n"
      "  <sodipodi:namedview id=\"base\" pagecolor=\"#ffffff\" inkscape:zoom=\"0.7\" />\n"
      "  <defs id=\"defs2\"><linearGradient id=\"grad\"><stop offset=\"0\" "
      "style=\"stop-color:#000\"/><stop offset=\"1\" style=\"stop-color:#fff\"/>"
      "</linearGradient></defs>\n";
  for (int i = 0; s.size() < 5 * 1024 * 1024; ++i) {
    const std::string n = std::to_string(i);
    // The number n keeps the ids unique across layers, and it ties the use element below to the
    // rect of its own layer.
    s += "  <g inkscape:label=\"Layer " + n + "\" inkscape:groupmode=\"layer\" id=\"layer" + n +
         "\" transform=\"translate(" + n + ",2)\">\n";
    s += "    <path style=\"fill:url(#grad);stroke:#000000;stroke-width:0.264583px\" "
         "d=\"m 30.2,40.5 c 10,-20 50.25,-20 60,0 l 20,60 h -100 z\" id=\"path" + n +
         "\" sodipodi:nodetypes=\"cccc\" />\n";
    s += "    <rect style=\"fill:#ff6600;opacity:0.5\" id=\"rect" + n +
         "\" width=\"40\" height=\"30\" x=\"120\" y=\"50\" ry=\"2.5\" />\n";
    s += "    <use xlink:href=\"#rect" + n + "\" id=\"use" + n +
         "\" transform=\"translate(0,40)\" />\n";
    // The character references make a parser decode text instead of passing it through unchanged;
    // &#233; also yields a character outside ASCII.
    s += "    <text xml:space=\"preserve\" x=\"40\" y=\"260\" id=\"text" + n +
         "\"><tspan sodipodi:role=\"line\" x=\"40\" y=\"260\">Label &lt;" + n +
         "&gt; caf&#233;</tspan></text>\n";
    s += "  </g>\n";
  }
  s += "</svg>\n";
  return s;
}

// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid and later callers pay nothing for generation.
const std::string& Document() {
  static const std::string doc = MakeDocument();
  return doc;
}

void BM_VektSaxParserDom(benchmark::State& state) {
  const std::string& text = Document();
  vekt::platform::rtl::TStringStream stream(text);
  auto implementation = vekt::ZovDomVendor()->DOMImplementation();
  for (auto _ : state) {
    auto doc = implementation->createDocument("", "", nullptr);
    vekt::TSVGSaxParser parser;
    parser.Parse(stream, *doc, nullptr);
    benchmark::DoNotOptimize(doc->documentElement().get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VektSaxParserDom)->Unit(benchmark::kMillisecond);

// The same without freeing the tree inside the timing, to show how the time
// splits between building and tearing down.
void BM_VektSaxParserDomBuildOnly(benchmark::State& state) {
  const std::string& text = Document();
  vekt::platform::rtl::TStringStream stream(text);
  auto implementation = vekt::ZovDomVendor()->DOMImplementation();
  for (auto _ : state) {
    auto doc = implementation->createDocument("", "", nullptr);
    vekt::TSVGSaxParser parser;
    parser.Parse(stream, *doc, nullptr);
    benchmark::DoNotOptimize(doc->documentElement().get());
    // The clock stops only around dropping the tree. The parser object is destroyed at the end of
    // the loop body, after timing resumes, so its cleanup still counts.
    state.PauseTiming();
    doc = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VektSaxParserDomBuildOnly)->Unit(benchmark::kMillisecond);

void BM_LibXml2ReadMemory(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    // The file name only labels the document and is not opened. The null encoding leaves the
    // choice to the XML declaration, NONET forbids network access, and HUGE lifts the library's
    // built-in size limits.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.svg",
                                  nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    // Reporting the error does not leave the loop body. The lines below still run with a null doc,
    // which xmlFreeDoc accepts.
    if (!doc) state.SkipWithError("libxml2 failed to parse the document");
    benchmark::DoNotOptimize(doc);
    // The caller owns the tree that xmlReadMemory returns, so without this call each pass would
    // leak a whole document.
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LibXml2ReadMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
