// Reads arbitrary text as a style sheet and evaluates it against a small
// fixed tree; also runs the @font-face and @keyframes body readers and the
// CSS animation set-up on it.
// The style sheet recovers from bad rules itself, so nothing may escape it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/CssParser.h"
#include "Common/Css/CssAnimations.h"
#include "Common/Css/StyleSheet.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Exception.h"
#include "platform/xml/XMLDoc.h"

namespace {

using vekt::platform::xml::IXMLNode;

// Walks the tree depth first and adds each element before its children, so aOutput is in document
// order. Other nodes, such as the text "t", are dropped together with anything below them.
void Collect(IXMLNode* aNode, std::vector<vekt::RefPtr<IXMLNode>>& aOutput) {
  if (aNode == nullptr || aNode->GetNodeType() != vekt::platform::xml::ELEMENT_NODE) return;
  aOutput.push_back(vekt::RefPtr<IXMLNode>(aNode));
  auto* children = aNode->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) Collect(children->Get(i).get(), aOutput);
}

// The fixed document and its nine elements, from the svg root to the last circle. They differ in
// id, class, lang, a data attribute, an empty attribute and position among siblings, so that many
// kinds of selector have something to match or miss.
struct TTree {
  vekt::RefPtr<vekt::platform::xml::TXMLDocument> Doc;
  std::vector<vekt::RefPtr<IXMLNode>> Elements;

  TTree() {
    vekt::RegisterSaxParser();
    Doc = vekt::MakeRef<vekt::platform::xml::TXMLDocument>();
    Doc->SetDOMVendor(vekt::ZovDomVendor());
    Doc->LoadFromXML(
        "<svg xmlns='http://www.w3.org/2000/svg' lang='en'><g id='a' class='x y'>"
        "<text>t</text><rect id='r' class='x' x='1'/><g><circle data-k='a-b c'/>"
        "<rect/></g></g><rect x=''/><circle/></svg>");
    Collect(Doc->GetDocumentElement().get(), Elements);
  }
};

// Gives each reader a parser of its own, starting at the first character, and accepts a library
// exception as a normal end. The style sheet calls below do not go through it, so an exception
// from them ends the run as a finding.
template <class Reader>
void RunBody(const std::string& aText, Reader&& aReader) {
  vekt::TSVGCssParser parser(aText);
  try {
    aReader(parser);
  } catch (const vekt::platform::rtl::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the later ones, so the XML is parsed once per process.
  static TTree tree;
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto sheet = vekt::TCSSStyleSheet::Create(nullptr);
  vekt::TSVGCssParser parser(text);
  sheet->ParseCSS(parser);
  sheet->CreateAttributeLists();
  // Each element gets an empty dictionary, so no result carries over from the element before.
  for (const auto& element : tree.Elements) {
    vekt::TCSSEvaluatedPropertyDict properties;
    sheet->Evaluate(element.get(), properties, nullptr);
  }
  // The same text as every animation-* list, against the sheet's own
  // keyframes rules.
  auto evaluated = vekt::TCSSEvaluatedStyleSheet::Create(nullptr);
  for (const char* name : {"animation-name", "animation-duration", "animation-delay",
                           "animation-direction", "animation-iteration-count",
                           "animation-fill-mode", "animation-timing-function",
                           "animation-play-state"}) {
    evaluated->GetProperties()[name] = vekt::TCSSEvaluatedProperty{name, text, {}, 0, 0};
  }
  evaluated->CreateKeyframesInstances(sheet.get());
  // Goes through the sheet's keyframes directly, so their segments are built whatever the
  // animation lists above contain.
  for (const auto& [name, keyframes] : sheet->GetKeyframeList()) {
    vekt::BuildKeyframeSegments(*keyframes, vekt::TCSSAnimationTimingFunction{});
  }

  std::vector<vekt::TCssFontFaceSrc> sources;
  sheet->SelectFontFaceSrc("a", sources);

  // The two body readers get the whole input as a body, so they are reached even when the text
  // holds no at-rule at all.
  RunBody(text, [](vekt::TSVGCssParser& p) { vekt::TCSSFontFace::Create()->ParseCSS(p); });
  RunBody(text, [](vekt::TSVGCssParser& p) { vekt::TCSSKeyFrames::Create()->ParseCSS(p); });
  return 0;
}
