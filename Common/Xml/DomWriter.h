#pragma once
// Moving a DOM tree out of the light DOM: as XML text (TSVGXmlFormatter) and
// into an XML node tree of the engine (XMLImportNode).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Common/Core/EnumSet.h"
#include "Common/Core/StringBuilder.h"
#include "platform/xml/DOM.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

enum TSVGXmlFormatOption { foIndented };
using TSVGXmlFormatOptions = TSet<TSVGXmlFormatOption>;

// Writes DOM nodes as XML text. With foIndented every element starts on a
// new line indented by two spaces per level; inside the text elements (text,
// tspan, textPath, tref, flowRoot, flowRegion, flowPara), at any depth below
// them (an a inside a text), nothing is added or trimmed, because blanks
// there are part of the rendered text. Text and attribute values are
// escaped so the output is well-formed XML.
class TSVGXmlFormatter : public TBaseStringBuilder {
 public:
  explicit TSVGXmlFormatter(TSVGXmlFormatOptions aOptions);
  TSVGXmlFormatter(TSVGXmlFormatOptions aOptions, int32_t aCapacity);

  TSVGXmlFormatOptions Options() const { return FOptions; }

  // Appends aNode and its subtree. The tree is walked with an explicit
  // stack, so its depth is bounded only by memory.
  void WriteNode(const platform::xml::RefPtr<platform::xml::IDOMNode>& aNode);
  void WriteString(std::string_view aValue) { Append(aValue); }
  void WriteIndent(bool aForceNextLine);
  void IndentInc() { ++FIndentCount; }
  void IndentDec() { --FIndentCount; }
  static bool IsTextElement(platform::xml::IDOMNode* aNode);

 private:
  void Init(TSVGXmlFormatOptions aOptions);
  // Writes what comes before the children; true when the children and the
  // closing part follow.
  bool WriteOpen(platform::xml::IDOMNode& aNode);
  void WriteClose(platform::xml::IDOMNode& aNode);
  void WriteSubtree(const platform::xml::RefPtr<platform::xml::IDOMNode>& aNode);
  void WriteText(platform::xml::IDOMNode& aNode);
  void WriteDocType(platform::xml::IDOMNode& aNode);
  void WriteEntity(platform::xml::IDOMEntity& aEntity);
  void WriteEscaped(std::string_view aValue, bool aAttribute);

  TSVGXmlFormatOptions FOptions;
  int FIndentation = 2;
  int FIndentCount = 0;
  // How many of the open elements are text elements or lie inside one:
  // while any is, the output is written as it is.
  int FTextLevel = 0;
};

// Called for every element XMLImportNode creates, after its attributes are
// set; the engine builds the element's typed attributes here.
using TXMLImportElementEvent = std::function<void(platform::xml::IXMLNode& aElement)>;

// Copies aNode (with aDeep its subtree) under aParent: elements through
// aParent's AddChild, so the owner document's node factory picks their
// classes (the top element at aIndex among aParent's children, -1 appends);
// text, CDATA and comments as new nodes of the owner document; other node
// kinds are skipped with their subtrees.
void XMLImportNode(const platform::xml::RefPtr<platform::xml::IDOMNode>& aNode,
                   platform::xml::IXMLNode* aParent, bool aDeep, int aIndex,
                   const TXMLImportElementEvent& aOnElement = nullptr);

}  // namespace vekt
