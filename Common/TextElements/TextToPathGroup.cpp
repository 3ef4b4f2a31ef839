// Text to path: a group per element of the text, carrying the element's
// attributes (not its x and y), with one path element per glyph whose
// outline is in glyph space and whose transform places it.

#include <charconv>
#include <vector>

#include "Common/Render/PathString.h"
#include "Common/TextElements/Text.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

using platform::xml::IXMLNode;
using platform::xml::IXMLNodeList;

namespace {

// Like printf's "%g", with "." whatever the locale.
std::string FormatNumber(double aValue) {
  // Six significant digits need at most 13 characters, as in "-1.23457e-308", so the buffer cannot
  // overflow and the result's error code goes unread.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, aValue, std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

// Writes the values in the order SVG's matrix() takes them, the translation last: a pure move by
// (10, 2.5) gives "matrix(1,0,0,1,10,2.5)".
std::string MatrixText(const TSVGMatrix& aMatrix) {
  return "matrix(" + FormatNumber(aMatrix.m11) + "," + FormatNumber(aMatrix.m12) + "," + FormatNumber(aMatrix.m21) +
         "," + FormatNumber(aMatrix.m22) + "," + FormatNumber(aMatrix.m31) + "," + FormatNumber(aMatrix.m32) + ")";
}

void CopyAttributes(ISVGElement& aFrom, IXMLNode& aTo) {
  auto* from = dynamic_cast<IXMLNode*>(&aFrom);
  if (!from) return;
  IXMLNodeList* attributes = from->GetAttributeNodes();
  for (int i = 0; attributes && i < attributes->GetCount(); ++i) {
    RefPtr<IXMLNode> attr = attributes->Get(i);
    const std::string name = attr->GetNodeName();
    if (name == "x" || name == "y") continue;
    // A prefixed attribute such as xlink:href keeps its binding only if its namespace goes with
    // it.
    if (attr->GetNamespaceURI().empty()) aTo.SetAttribute(name, attr->GetNodeValue());
    else aTo.SetAttributeNS(name, attr->GetNamespaceURI(), attr->GetNodeValue());
  }
}

}  // namespace

void TSVGText::TextToPath(ISVGRoot* aRoot) {
  // Cleared first, so that a null root leaves no group from an earlier call.
  FTextToPathGroup = nullptr;
  if (!aRoot) return;
  CalcGlyphPositions(aRoot);
  // The stack of open groups: its back receives the glyphs and any nested group. For a tspan
  // inside a text it holds two.
  std::vector<RefPtr<IXMLNode>> parents;
  RefPtr<IXMLNode> top;
  const auto begin = [&](const TTextContentElement& aElement) {
    RefPtr<IXMLNode> group;
    if (parents.empty()) {
      // With the stack empty again, the outermost group is already closed; a second one would
      // replace it as the result.
      if (top) return;
      group = Supports<IXMLNode>(aRoot->CreateElement("g"));
      top = group;
    } else {
      group = parents.back()->AddChild("g", SSVGNamespaceURI);
    }
    if (!group) return;
    CopyAttributes(*aElement.Element, *group);
    parents.push_back(group);
  };
  const auto end = [&](const TTextContentElement&) {
    // The stack is empty here when begin turned away a further outermost element.
    if (!parents.empty()) parents.pop_back();
  };
  const auto glyph = [&](const TSVGGlyphVisit& aGlyph) {
    if (parents.empty()) return;
    for (const TSVGClusterGlyph& clusterGlyph : aGlyph.Glyphs) {
      auto outline = MakeRef<TSVGPathDataString>();
      // The identity keeps the outline in glyph space; the transform set below places it, so
      // applying the matrix here too would count it twice.
      aGlyph.Run->AddOutline(aGlyph.Run->GetGlyphIndices()[clusterGlyph.Index], outline.get(),
                             TSVGMatrix::CreateIdentity());
      RefPtr<IXMLNode> path = parents.back()->AddChild("path", SSVGNamespaceURI);
      if (!path) return;
      path->SetAttribute("d", outline->GetSVGPathString());
      path->SetAttribute("transform", MatrixText(clusterGlyph.Matrix));
    }
  };
  RenderGlyphs(aRoot, nullptr, glyph, nullptr, begin, end);
  FTextToPathGroup = Supports<ISVGGroup>(top);
}

}  // namespace vekt
