// Style sheet throughput: reading about 500 KB of style text, matching 200
// selectors against every element of a 10,000-element tree, and 3,000
// selectors against a tree 50 deep.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Common/Core/CssParser.h"
#include "Common/Css/StyleSheet.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/xml/XMLDoc.h"

namespace {

using vekt::platform::xml::IXMLNode;

// Builds selectors, style text and SVG trees as strings, then times the CSS parser and the
// selector matching on them. Inputs are prepared before the timed loops, so their cost is not
// measured. For matching, the tree is loaded, Collect flattens it into a list, and EvaluateAll
// runs the style sheet over that list in every iteration. Selectors and trees share these shape
// names and a class, id and attribute numbering, so changing a modulus on one side changes how
// many selectors find an element.
const char* const kShapes[] = {"rect", "circle", "path", "ellipse", "line"};

// Selectors of the kinds drawings use, n of them.
std::vector<std::string> MakeSelectors(int aCount) {
  std::vector<std::string> selectors;
  // One selector is added per turn, so i is also the index of the new entry. For i = 13, k is 4
  // and shape is ellipse, and case 3 gives "g.layer4 ellipse". As 10 is a multiple of 5, a kind
  // meets the same shape each time: case 4 has line whenever it comes up.
  for (int i = 0; selectors.size() < static_cast<size_t>(aCount); ++i) {
    const std::string k = std::to_string(i % 9);
    const std::string shape = kShapes[i % 5];
    switch (i % 10) {
      case 0: selectors.push_back(shape); break;
      case 1: selectors.push_back(".c" + k); break;
      // The tree of MakeTreeText has the ids s0 to s8999, and the remainder stays within them: i =
      // 12 gives s444.
      case 2: selectors.push_back("#s" + std::to_string(i * 37 % 9000)); break;
      case 3: selectors.push_back("g.layer" + k + " " + shape); break;
      case 4: selectors.push_back("g > " + shape + ".c" + k); break;
      case 5: selectors.push_back(shape + " + circle"); break;
      case 6: selectors.push_back("rect ~ " + shape + ".c" + k); break;
      case 7: selectors.push_back("[data-k^='" + k + "']"); break;
      case 8: selectors.push_back(shape + ":nth-child(2n+1)"); break;
      default: selectors.push_back("svg g g " + shape + ".c" + k + ":first-child"); break;
    }
  }
  return selectors;
}

std::string MakeStyleText(size_t aBytes) {
  const std::vector<std::string> selectors = MakeSelectors(200);
  std::string text;
  for (size_t i = 0; text.size() < aBytes; ++i) {
    if (i % 50 == 0) text += "/* section " + std::to_string(i) + " */\n@media screen {\n";
    // Seven shares no factor with 200, so the second selector runs through the whole list too: i =
    // 30 pairs entry 30 with entry 10. The fill number stays between 100000 and 999998, which is
    // six digits and so a valid hex colour.
    text += selectors[i % selectors.size()] + ", " + selectors[(i * 7) % selectors.size()] +
            " {\n  fill: #" + std::to_string(100000 + i % 899999) +
            ";\n  stroke: rgb(10, 20, 30);\n  stroke-width: 1.5px;\n  font: italic bold 12px serif;\n"
            "  opacity: 0.5 !important\n}\n";
    if (i % 50 == 49) text += "}\n";
  }
  return text;
}

// svg > 100 layers > 10 groups > 9 shapes: 10,101 elements.
std::string MakeTreeText() {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>";
  int id = 0;
  for (int layer = 0; layer < 100; ++layer) {
    text += "<g class='layer" + std::to_string(layer % 9) + "'>";
    for (int group = 0; group < 10; ++group) {
      text += "<g>";
      for (int shape = 0; shape < 9; ++shape, ++id) {
        // Steps of 7 modulo 5 reach all five shapes, in the order rect, path, line, circle,
        // ellipse. The id runs on across groups, and with nine shapes to a group the classes c0 to
        // c8 occur once in each, c0 first.
        text += std::string("<") + kShapes[(id * 7) % 5] + " id='s" + std::to_string(id) +
                "' class='c" + std::to_string(id % 9) + " k' data-k='" + std::to_string(id % 13) +
                "'/>";
      }
      text += "</g>";
    }
    text += "</g>";
  }
  return text + "</svg>";
}

// Goes depth first with a parent ahead of its children, so the list is in document order. Nodes
// that are not elements are left out, and a null node ends the descent.
void Collect(IXMLNode* aNode, std::vector<vekt::RefPtr<IXMLNode>>& aOutput) {
  if (aNode == nullptr || aNode->GetNodeType() != vekt::platform::xml::ELEMENT_NODE) return;
  aOutput.push_back(vekt::RefPtr<IXMLNode>(aNode));
  auto* children = aNode->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) Collect(children->Get(i).get(), aOutput);
}

void BM_ParseStyleSheet(benchmark::State& aState) {
  const std::string text = MakeStyleText(500 * 1024);
  size_t rules = 0;
  for (auto _ : aState) {
    // A new sheet and parser per pass keep rules of earlier passes out, so the reported count is
    // that of a single reading.
    auto sheet = vekt::TCSSStyleSheet::Create(nullptr);
    vekt::TSVGCssParser parser(text);
    sheet->ParseCSS(parser);
    rules = sheet->GetDeclarationList().size();
    benchmark::DoNotOptimize(rules);
  }
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations() * text.size()));
  aState.counters["rules"] = static_cast<double>(rules);
}
BENCHMARK(BM_ParseStyleSheet)->Unit(benchmark::kMillisecond);

// Evaluates aSheet for every element once per iteration; the number of
// properties set by the last pass.
size_t EvaluateAll(benchmark::State& aState, vekt::TCSSStyleSheet& aSheet,
                   const std::vector<vekt::RefPtr<IXMLNode>>& aElements) {
  size_t matched = 0;
  for (auto _ : aState) {
    // Starting from zero in each pass keeps the result independent of how many iterations the
    // library chooses to run.
    matched = 0;
    for (const auto& element : aElements) {
      vekt::TCSSEvaluatedPropertyDict properties;
      aSheet.Evaluate(element.get(), properties, nullptr);
      matched += properties.size();
    }
    benchmark::DoNotOptimize(matched);
  }
  return matched;
}

void BM_MatchSelectors(benchmark::State& aState) {
  vekt::RegisterSaxParser();
  auto doc = vekt::MakeRef<vekt::platform::xml::TXMLDocument>();
  doc->SetDOMVendor(vekt::ZovDomVendor());
  doc->LoadFromXML(MakeTreeText());
  std::vector<vekt::RefPtr<IXMLNode>> elements;
  Collect(doc->GetDocumentElement().get(), elements);

  std::string text;
  for (const std::string& selector : MakeSelectors(200)) text += selector + " { fill: red }\n";
  auto sheet = vekt::TCSSStyleSheet::Create(nullptr);
  vekt::TSVGCssParser parser(text);
  sheet->ParseCSS(parser);

  EvaluateAll(aState, *sheet, elements);
  aState.counters["elements"] = static_cast<double>(elements.size());
  aState.counters["selectors"] = static_cast<double>(sheet->GetDeclarationList().size());
  // Counts possible pairs, not hits: 10,101 elements and 200 list entries make 2,020,200 per pass.
  // The flag has the library multiply this by the iterations and divide by the time.
  aState.counters["matches/s"] = benchmark::Counter(
      static_cast<double>(elements.size() * sheet->GetDeclarationList().size()),
      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MatchSelectors)->Unit(benchmark::kMillisecond);

// 3,000 rules of descendant, child, sibling and attribute selectors over
// 40 branches of groups 50 deep, each ending in 100 shapes: 6,041 elements.
void BM_MatchManyRulesDeepTree(benchmark::State& aState) {
  vekt::RegisterSaxParser();
  std::string xml = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int branch = 0; branch < 40; ++branch) {
    for (int depth = 0; depth < 50; ++depth) {
      // Ids run from x0 to x1999, 50 to a branch, so x51 is depth 1 of branch 1. The a class
      // shifts by one from branch to branch, while b depends on depth alone and takes all 40
      // values within a branch. Root, 2,000 groups and 4,000 shapes make 6,001 elements.
      xml += "<g id='x" + std::to_string(branch * 50 + depth) + "' class='y a" +
             std::to_string((depth + branch) % 40) + " b" + std::to_string(depth * 3 % 40) +
             "' data-k='" + std::to_string(depth % 40) + "'>";
    }
    for (int i = 0; i < 100; ++i) {
      xml += std::string("<") + kShapes[i % 5] + " class='c" + std::to_string(i % 20) +
             "' data-v='" + std::to_string(i % 40) + "'/>";
    }
    for (int depth = 0; depth < 50; ++depth) xml += "</g>";
  }
  xml += "</svg>";
  auto doc = vekt::MakeRef<vekt::platform::xml::TXMLDocument>();
  doc->SetDOMVendor(vekt::ZovDomVendor());
  doc->LoadFromXML(xml);
  std::vector<vekt::RefPtr<IXMLNode>> elements;
  Collect(doc->GetDocumentElement().get(), elements);

  std::string text;
  for (int i = 0; i < 3000; ++i) {
    const std::string a = std::to_string(i * 7 % 40);
    const std::string b = std::to_string(i * 11 % 40);
    const std::string c = std::to_string(i % 20);
    switch (i % 8) {
      case 0: text += ".a" + a + " .b" + b + " g rect.c" + c; break;
      case 1: text += "#x" + std::to_string(i % 2000) + " > g .y > rect"; break;
      case 2: text += "svg g g " + std::string(kShapes[i % 5]) + ":first-child"; break;
      // For i = 11, a is 77 % 40 = 37 and b is 121 % 40 = 1, so the prefix test takes circles
      // whose data-v is 1, 11 or 16.
      case 3: text += "g[data-k='" + a + "'] circle[data-v^='" + b + "']"; break;
      case 4: text += ".a" + a + " g g g .c" + c; break;
      case 5: text += "g.b" + b + " > path + ellipse"; break;
      case 6: text += "svg .y line ~ rect.c" + c; break;
      // No element has a class starting with z, so these 375 rules match nothing, although the
      // rects do have ten groups above them.
      default: text += "g g g g g g g g g g .z" + a + " rect"; break;
    }
    text += " { fill: red }\n";
  }
  auto sheet = vekt::TCSSStyleSheet::Create(nullptr);
  vekt::TSVGCssParser parser(text);
  sheet->ParseCSS(parser);

  const size_t matched = EvaluateAll(aState, *sheet, elements);
  aState.counters["elements"] = static_cast<double>(elements.size());
  aState.counters["rules"] = static_cast<double>(sheet->GetDeclarationList().size());
  aState.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_MatchManyRulesDeepTree)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
