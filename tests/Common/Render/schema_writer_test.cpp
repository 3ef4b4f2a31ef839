/*
 * Builds small trees with TSVGSchemaWriter, asks it for the SVG text and checks the picture. One
 * test compares the text character by character. The layout tests send it through ReadDiagram,
 * which parses the SVG back into a TDiagram, so they compare positions and not markup. AddNode
 * takes the parent's cache, the node's own cache, a name and an id, and the shape of the tree
 * follows from those cache pointers. Parents have to be added before their children, because a
 * node whose parent cache is unknown at that moment lands directly below the root.
 */
#include "Common/Render/SchemaWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

// The writer compares caches by identity only and never calls them, so
// distinct addresses stand in for caches.
struct TFakeCaches {
  // Valid indices are 0 to 7. The pointers lead to plain chars, so nothing may call through them.
  std::array<char, 8> Slots{};
  ISVGObjectCache* operator[](size_t i) { return reinterpret_cast<ISVGObjectCache*>(&Slots[i]); }
};

// Coordinates stay strings so that a comparison also covers the number format, "20.0" and not
// "20". The stream operator gives a failed EXPECT_EQ readable output.
struct TBox {
  std::string Text;
  std::string X, Y;
  bool operator==(const TBox&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const TBox& b) {
    return os << "[" << b.Text << "] at " << b.X << "," << b.Y;
  }
};
// A join starts at the right edge of the parent's box and ends at the left edge of the child's,
// half a box height below the top: a parent at 0,80 gives the start 200,90.
struct TJoin {
  std::string X1, Y1, X2, Y2;
  bool operator==(const TJoin&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const TJoin& j) {
    return os << j.X1 << "," << j.Y1 << " - " << j.X2 << "," << j.Y2;
  }
};

// The diagram read back through the XML parser: its size, boxes and joins
// in document order.
struct TDiagram {
  std::string Width, Height, ViewBox;
  std::vector<TBox> Boxes;
  std::vector<TJoin> Joins;
};

// Also checks what the diagrams have in common, such as the root element and the box size. These
// are EXPECT checks, so reading goes on after a mismatch and the caller still gets what was found.
TDiagram ReadDiagram(const std::string& aText) {
  RefPtr<IDOMDocument> doc = ZovDomVendor()->DOMImplementation()->createDocument("", "", nullptr);
  TSVGSaxParser parser;
  platform::rtl::TStringStream stream(aText);
  parser.Parse(stream, *doc, nullptr);
  TDiagram result;
  RefPtr<IDOMElement> svg = doc->documentElement();
  EXPECT_EQ(svg->nodeName(), "svg");
  EXPECT_EQ(svg->namespaceURI(), SSVGNamespaceURI);
  EXPECT_EQ(svg->getAttribute("version"), "1");
  result.Width = svg->getAttribute("width");
  result.Height = svg->getAttribute("height");
  result.ViewBox = svg->getAttribute("viewBox");

  // A caption and its box belong together by their place in document order. The loop stops at the
  // shorter list, so unequal counts fail the check without reading past an end.
  RefPtr<IDOMNodeList> texts = doc->getElementsByTagName("text");
  RefPtr<IDOMNodeList> rects = doc->getElementsByTagName("rect");
  EXPECT_EQ(texts->length(), rects->length());
  for (int i = 0; i < rects->length() && i < texts->length(); ++i) {
    auto rect = Supports<IDOMElement>(rects->item(i));
    auto text = Supports<IDOMElement>(texts->item(i));
    EXPECT_EQ(rect->getAttribute("width"), "200.0");
    EXPECT_EQ(rect->getAttribute("height"), "20.0");
    EXPECT_EQ(text->getAttribute("y"), rect->getAttribute("y"));
    // One child node is read, so the caption has to come back from the parser as a single text
    // node.
    RefPtr<IDOMNode> content = text->firstChild();
    result.Boxes.push_back({content ? content->nodeValue() : "", rect->getAttribute("x"),
                            rect->getAttribute("y")});
  }
  RefPtr<IDOMNodeList> lines = doc->getElementsByTagName("line");
  for (int i = 0; i < lines->length(); ++i) {
    auto line = Supports<IDOMElement>(lines->item(i));
    result.Joins.push_back({line->getAttribute("x1"), line->getAttribute("y1"),
                            line->getAttribute("x2"), line->getAttribute("y2")});
  }
  return result;
}

// Before the first AddNode there is no root, so the text is empty. Clear has to bring back that
// state once a node exists.
TEST(SchemaWriter, EmptyWriterWritesNothing) {
  TSVGSchemaWriter writer;
  EXPECT_EQ(writer.AsString(), "");
  EXPECT_EQ(writer.FindParent(nullptr), nullptr);
  TFakeCaches caches;
  writer.AddNode(nullptr, caches[0], "g", "");
  writer.Clear();
  EXPECT_EQ(writer.AsString(), "");
}

// caches[7] was not added, so the node goes below the implied Root. Two columns of 220 make the
// width 440, and the height equals it because the picture is square. A caption is name, space, id,
// hence the trailing space in "Root ".
TEST(SchemaWriter, OneNodeBelowTheRootExactText) {
  TSVGSchemaWriter writer;
  TFakeCaches caches;
  writer.AddNode(caches[7], caches[0], "rect", "id1");
  EXPECT_EQ(writer.AsString(),
            "<svg version=\"1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"440.0\" "
            "height=\"440.0\" viewBox=\"0 0 440.0 440.0\">\r\n"
            "<g fill=\"none\" stroke=\"black\" font-size=\"24\">"
            "<text x=\"100.0\" y=\"20.0\" text-anchor=\"middle\" dy=\"0.65em\">Root </text>"
            "<rect x=\"0.0\" y=\"20.0\" width=\"200.0\" height=\"20.0\" />\r\n"
            "<line x1=\"200.0\" y1=\"30.0\" x2=\"220.0\" y2=\"30.0\" />\r\n"
            "<text x=\"320.0\" y=\"20.0\" text-anchor=\"middle\" dy=\"0.65em\">rect id1</text>"
            "<rect x=\"220.0\" y=\"20.0\" width=\"200.0\" height=\"20.0\" />\r\n"
            "</g>\r\n</svg>");
}

TEST(SchemaWriter, TreeLayoutFromParentCaches) {
  // Root ─┬─ svg ─┬─ g ─┬─ rect
  //       │       │     └─ circle
  //       │       └─ path
  //       └─ orphan (its parent cache was never added)
  TSVGSchemaWriter writer;
  TFakeCaches c;
  writer.AddNode(nullptr, c[0], "svg", "");
  writer.AddNode(c[0], c[1], "g", "a");
  writer.AddNode(c[1], c[2], "rect", "");
  writer.AddNode(c[0], c[3], "path", "");
  writer.AddNode(c[6], c[4], "orphan", "");
  writer.AddNode(c[1], c[5], "circle", "");

  // The children keep the order of their AddNode calls, although path and orphan were added
  // between them, so circle has index 1.
  const TSVGSchemaWriter::TSchemaNode* g = writer.FindParent(c[1]);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetChildren().size(), 2u);
  EXPECT_EQ(g->GetChildren()[1]->GetCaption(), "circle");
  EXPECT_EQ(g->GetChildren()[1]->GetIndex(), 1);
  EXPECT_EQ(writer.GetRoot()->Find(c[5]), g->GetChildren()[1].get());
  // c[6] was named as a parent but never added as a node, so neither lookup knows it.
  EXPECT_EQ(writer.GetRoot()->Find(c[6]), nullptr);
  EXPECT_EQ(writer.FindParent(c[6]), nullptr);

  const TDiagram d = ReadDiagram(writer.AsString());
  EXPECT_EQ(d.Width, "880.0");  // four leaves, four columns
  EXPECT_EQ(d.Height, "880.0");
  EXPECT_EQ(d.ViewBox, "0 0 880.0 880.0");
  // Parents sit in the middle of their leaf rows (leaf rows 20, 60, 100, 140).
  const std::vector<TBox> boxes{{"Root ", "0.0", "80.0"},      {"svg ", "220.0", "60.0"},
                                {"g a", "440.0", "40.0"},      {"rect ", "660.0", "20.0"},
                                {"circle ", "660.0", "60.0"},  {"path ", "440.0", "100.0"},
                                {"orphan ", "220.0", "140.0"}};
  // Root covers the leaf rows 20 to 140 and sits at 80; the mean of its children's rows 60 and 140
  // would be 100. A child's whole subtree is listed before the next child.
  EXPECT_EQ(d.Boxes, boxes);
  const std::vector<TJoin> joins{{"200.0", "90.0", "220.0", "70.0"},
                                 {"420.0", "70.0", "440.0", "50.0"},
                                 {"640.0", "50.0", "660.0", "30.0"},
                                 {"640.0", "50.0", "660.0", "70.0"},
                                 {"420.0", "70.0", "440.0", "110.0"},
                                 {"200.0", "90.0", "220.0", "150.0"}};
  EXPECT_EQ(d.Joins, joins);
}

// With Root the chain fills four columns but one leaf row. The last box starts at 3 * 220 = 660,
// and the height follows the width.
TEST(SchemaWriter, DeepChainFitsTheDocument) {
  TSVGSchemaWriter writer;
  TFakeCaches c;
  writer.AddNode(nullptr, c[0], "a", "");
  writer.AddNode(c[0], c[1], "b", "");
  writer.AddNode(c[1], c[2], "c", "");
  const TDiagram d = ReadDiagram(writer.AsString());
  ASSERT_EQ(d.Boxes.size(), 4u);
  EXPECT_EQ(d.Boxes[3].X, "660.0");
  // The deepest box ends at 860, inside the square.
  EXPECT_EQ(d.Width, "880.0");
  EXPECT_EQ(d.Height, "880.0");
}

// Written unescaped, the </text> in the caption would close the element early. Parsing it back has
// to give the same characters.
TEST(SchemaWriter, MarkupInCaptionsKeepsTheDocumentWellFormed) {
  TSVGSchemaWriter writer;
  TFakeCaches c;
  writer.AddNode(nullptr, c[0], "<g id=\"x\">", "a & b </text>");
  const TDiagram d = ReadDiagram(writer.AsString());
  ASSERT_EQ(d.Boxes.size(), 2u);
  EXPECT_EQ(d.Boxes[1].Text, "<g id=\"x\"> a & b </text>");
}

TEST(SchemaWriter, VeryDeepAndWideTreesWriteAndFree) {
  // Caches of one paint are distinct objects; a large vector gives as many
  // distinct addresses as needed.
  constexpr size_t kCount = 200000;
  std::vector<char> slots(kCount);
  auto cache = [&](size_t i) { return reinterpret_cast<ISVGObjectCache*>(&slots[i]); };
  TSVGSchemaWriter writer;
  writer.AddNode(nullptr, cache(0), "n", "");
  for (size_t i = 1; i < kCount / 2; ++i) writer.AddNode(cache(i - 1), cache(i), "n", "");
  for (size_t i = kCount / 2; i < kCount; ++i) writer.AddNode(nullptr, cache(i), "n", "");
  // The width counts leaves: one at the end of the chain plus the 100000 nodes below the root.
  EXPECT_EQ(writer.GetRoot()->CalcWidth(), static_cast<int32_t>(kCount / 2 + 1));
  const std::string text = writer.AsString();
  // The parent of the deepest node is in column 99999, at 99999 * 220 = 21999780, and its right
  // edge is 200 further.
  EXPECT_NE(text.find("<line x1=\"21999980.0\""), std::string::npos);  // the deepest join
  writer.Clear();
  EXPECT_EQ(writer.GetRoot(), nullptr);
}

}  // namespace
}  // namespace vekt
