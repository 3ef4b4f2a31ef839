// Throughput of the XML reader on a generated ~20 MB SVG document, against
// libexpat on the same bytes in the same process. Both are given handlers
// that touch every name, attribute and text so that no work can be skipped.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdint>
#include <string>

#include "Common/Xml/XMLReader.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace {

// The document with declared entities (a DOCTYPE with an internal subset)
// or without (only predefined entities and character references).
std::string MakeDocument(bool declaredEntities) {
  // Builds the whole text in memory. With declared entities the namespace and the fill of every
  // group are entity references, so the reader has to expand one per group.
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (declaredEntities) {
    s += "<!DOCTYPE svg [\n  <!ENTITY accent \"#e34\">\n"
         "  <!ENTITY ns \"http://www.w3.org/2000/svg\">\n]>\n"
         "<svg xmlns=\"&ns;\" width=\"1000\" height=\"1000\" viewBox=\"0 0 1000 1000\">\n";
  } else {
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" "
         "viewBox=\"0 0 1000 1000\">\n";
  }
  const std::string fill = declaredEntities ? "&accent;" : "#e34";
  // The size is tested before a group is added, so the last group is always complete and the text
  // ends a little above 20 MiB.
  for (int i = 0; s.size() < 20 * 1024 * 1024; ++i) {
    const std::string n = std::to_string(i);
    s += "  <g id=\"g" + n + "\" transform=\"translate(" + n + ",2) rotate(45)\" fill=\"" + fill +
         "\">\n";
    s += "    <rect x=\"" + n +
         "\" y=\"2.5\" width=\"30\" height=\"40\" rx=\"3\" "
         "style=\"fill:#123456;stroke:none;opacity:0.5\"/>\n";
    s += "    <path d=\"M 10 20 L 30 40 C 1.5 2.5 3.5 4.5 5.5 6.5 Q 7 8 9 10 Z m 1 1 h 10 v 10 z\" "
         "stroke=\"black\" stroke-width=\"1.5\"/>\n";
    s += "    <circle cx=\"50\" cy=\"50\" r=\"" + n + "\" fill=\"url(#grad)\"/>\n";
    // The label mixes predefined entities, a numeric character reference and a raw three-byte
    // UTF-8 character, so text handling meets all three.
    s += "    <text x=\"1\" y=\"2\" font-family=\"DejaVu Sans\">Label &lt;" + n +
         "&gt; &amp; caf&#233; \xE2\x82\xAC</text>\n";
    s += "    <!-- group " + n + " -->\n  </g>\n";
  }
  s += "</svg>\n";
  return s;
}

// The first call builds both documents, whichever is asked for, and later calls reuse them. The
// benchmarks call this ahead of their timed loops, so building is not measured.
const std::string& Document(int64_t declaredEntities) {
  static const std::string withEntities = MakeDocument(true);
  static const std::string without = MakeDocument(false);
  return declaredEntities ? withEntities : without;
}

// The totals run on over all iterations. The element count is reported as an average, while the
// byte count just gives the handlers work to do.
struct Sink {
  uint64_t elements = 0;
  uint64_t bytes = 0;
};

void BM_VektXmlReader(benchmark::State& state) {
  const std::string& doc = Document(state.range(0));
  vekt::platform::rtl::TStringStream stream(doc);
  Sink sink;
  // One reader with one set of handlers serves all iterations, while the expat run makes its
  // parser inside the timed loop.
  vekt::TSVGXMLReader reader;
  reader.OnElementStart = [&](vekt::TSVGXMLReader&, const std::string& name,
                              vekt::platform::rtl::TStringList& attributes, bool&) {
    ++sink.elements;
    sink.bytes += name.size();
    for (const std::string& line : attributes) sink.bytes += line.size();
  };
  reader.OnElementEnd = [&](vekt::TSVGXMLReader&, const std::string& name) {
    sink.bytes += name.size();
  };
  reader.OnCharacters = [&](vekt::TSVGXMLReader&, const std::string& text) {
    sink.bytes += text.size();
  };
  // This takes over the text handler as it is now, so it has to follow the assignment of
  // OnCharacters.
  reader.OnComment = reader.OnCharacters;
  for (auto _ : state) {
    reader.Parse(stream);
    benchmark::DoNotOptimize(sink);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  // A group has five elements and the root adds one, so a document of n groups reports 5n + 1.
  state.counters["elements"] = static_cast<double>(sink.elements) / state.iterations();
}
BENCHMARK(BM_VektXmlReader)->ArgName("entities")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Expat(benchmark::State& state) {
  const std::string& doc = Document(state.range(0));
  Sink sink;
  for (auto _ : state) {
    // A parser that was given its final buffer cannot take another document without a reset, so
    // each pass creates and frees one.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &sink);
    // The callbacks are plain C function pointers and cannot capture, so the totals reach them
    // through the user data set above.
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
          auto* s = static_cast<Sink*>(data);
          ++s->elements;
          s->bytes += std::char_traits<char>::length(name);
          // The array alternates names and values and ends with a null pointer; stepping by one
          // visits both.
          for (int i = 0; attributes[i] != nullptr; ++i) {
            s->bytes += std::char_traits<char>::length(attributes[i]);
          }
        },
        [](void* data, const XML_Char* name) {
          static_cast<Sink*>(data)->bytes += std::char_traits<char>::length(name);
        });
    // This text is not null-terminated, so the length given is the one to use. Expat may split a
    // run of text over several calls, which leaves the sum unchanged.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char*, int length) {
      static_cast<Sink*>(data)->bytes += static_cast<uint64_t>(length);
    });
    XML_SetCommentHandler(parser, [](void* data, const XML_Char* text) {
      static_cast<Sink*>(data)->bytes += std::char_traits<char>::length(text);
    });
    // The closing 1 marks the buffer as the final one, so an unfinished document is reported as an
    // error. A failure still goes on to free the parser below.
    if (XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK) {
      state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(sink);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  state.counters["elements"] = static_cast<double>(sink.elements) / state.iterations();
}
BENCHMARK(BM_Expat)->ArgName("entities")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
