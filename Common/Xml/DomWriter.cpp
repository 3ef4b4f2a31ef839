/*
 * Turns a DOM tree into XML text and copies DOM subtrees into another XML node tree. For text,
 * WriteNode finds out whether the start node lies inside a text element, then WriteSubtree walks
 * the tree: WriteOpen puts out what precedes the children and WriteClose the end tag. Both share
 * FIndentCount and FTextLevel, and what WriteOpen raises for an element with children WriteClose
 * lowers again, so a change to one needs its match in the other. XMLImportNode does not use the
 * formatter; it copies node by node through ImportOne.
 */
#include "Common/Xml/DomWriter.h"

#include <vector>

namespace vekt {

using platform::xml::IDOMElement;
using platform::xml::IDOMNamedNodeMap;
using platform::xml::IDOMNode;
using platform::xml::IDOMNodeList;
using platform::xml::IXMLNode;
using platform::xml::RefPtr;
namespace dom = platform::xml;

namespace {

// Without the cast, the bytes of a non-ASCII UTF-8 character would be negative where char is
// signed and would be trimmed as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Returns a view into the caller's characters, which must outlive the result; blanks alone give an
// empty view.
std::string_view Trimmed(std::string_view aValue) {
  size_t start = 0;
  size_t end = aValue.size();
  while (start < end && IsBlankOrControl(aValue[start])) ++start;
  while (end > start && IsBlankOrControl(aValue[end - 1])) --end;
  return aValue.substr(start, end - start);
}

// "--" cannot appear inside a comment and "-" cannot end one; a blank is put
// between the dashes so the comment stays a comment.
std::string CommentText(std::string_view aValue) {
  std::string result;
  result.reserve(aValue.size());
  for (char c : aValue) {
    // Looks at the last character written: "a--b-" becomes "a- -b-" in this loop, and the line
    // after it adds the final blank.
    if (c == '-' && !result.empty() && result.back() == '-') result += ' ';
    result += c;
  }
  if (!result.empty() && result.back() == '-') result += ' ';
  return result;
}

// "?>" would end the processing instruction early.
std::string ProcessingInstructionData(std::string_view aValue) {
  std::string result;
  result.reserve(aValue.size());
  for (char c : aValue) {
    if (c == '>' && !result.empty() && result.back() == '?') result += ' ';
    result += c;
  }
  return result;
}

}  // namespace

TSVGXmlFormatter::TSVGXmlFormatter(TSVGXmlFormatOptions aOptions) { Init(aOptions); }

TSVGXmlFormatter::TSVGXmlFormatter(TSVGXmlFormatOptions aOptions, int32_t aCapacity)
    : TBaseStringBuilder(aCapacity) {
  Init(aOptions);
}

void TSVGXmlFormatter::Init(TSVGXmlFormatOptions aOptions) {
  FIndentation = 2;
  FIndentCount = 0;
  FOptions = aOptions;
}

// Does nothing without foIndented, so callers need not test the option. While the builder is empty
// the line break is left out, so the output does not start with an empty line.
void TSVGXmlFormatter::WriteIndent(bool aForceNextLine) {
  if (!FOptions.Contains(foIndented)) return;
  if (aForceNextLine && GetLength() > 0) Append("\r\n");
  for (int i = 0; i < FIndentCount * FIndentation; ++i) AppendByte(' ');
}

// Compares local names, so a prefix makes no difference: svg:text counts as text.
bool TSVGXmlFormatter::IsTextElement(IDOMNode* aNode) {
  if (!aNode) return false;
  const std::string name = aNode->localName();
  return name == "text" || name == "tspan" || name == "textPath" || name == "tref" ||
         name == "flowRoot" || name == "flowRegion" || name == "flowPara";
}

// Copies unchanged stretches in one piece, with run at the first character not yet written. For
// "a<b" the loop appends "a" and the reference at i = 1 and sets run to 2; the last Append writes
// "b".
void TSVGXmlFormatter::WriteEscaped(std::string_view aValue, bool aAttribute) {
  size_t run = 0;
  for (size_t i = 0; i < aValue.size(); ++i) {
    const char c = aValue[i];
    const char* reference = nullptr;
    switch (c) {
      case '&': reference = "&amp;"; break;
      case '<': reference = "&lt;"; break;
      // "]]>" is not allowed in character data.
      case '>':
        if (!aAttribute && i >= 2 && aValue[i - 1] == ']' && aValue[i - 2] == ']')
          reference = "&gt;";
        break;
      case '"':
        if (aAttribute) reference = "&quot;";
        break;
      // A reader normalises these to blanks inside attribute values; the
      // references keep them.
      case '\t':
        if (aAttribute) reference = "&#9;";
        break;
      case '\n':
        if (aAttribute) reference = "&#10;";
        break;
      // Read back, a carriage return would be a line end, which reads as a
      // line feed: it stays one only as a reference.
      case '\r': reference = "&#13;"; break;
      default: break;
    }
    if (!reference) continue;
    Append(aValue.substr(run, i - run));
    Append(reference);
    run = i + 1;
  }
  Append(aValue.substr(run));
}

void TSVGXmlFormatter::WriteText(IDOMNode& aNode) {
  const std::string value = aNode.nodeValue();
  // Blanks are content inside a text element, so the value goes out whole. Elsewhere it is trimmed
  // and a node of blanks alone is dropped, with or without foIndented.
  if (FTextLevel > 0) {
    WriteEscaped(value, false);
    return;
  }
  std::string_view trimmed = Trimmed(value);
  if (trimmed.empty()) return;
  WriteIndent(true);
  WriteEscaped(trimmed, false);
}

void TSVGXmlFormatter::WriteDocType(IDOMNode& aNode) {
  std::string name = aNode.nodeName();
  // A DOCTYPE without a name is not well-formed; it names the root element.
  if (name.empty()) {
    auto doc = aNode.ownerDocument();
    auto root = doc ? doc->documentElement() : nullptr;
    if (!root) return;
    name = root->nodeName();
  }
  WriteIndent(false);
  Append("<!DOCTYPE ");
  Append(name);
  AppendByte(' ');
  Append(aNode.nodeValue());
  // The declarations of the internal subset, as read.
  bool subset = false;
  IDOMNodeList* children = aNode.childNodes();
  for (int i = 0; children && i < children->length(); ++i) {
    const RefPtr<IDOMNode> child = children->item(i);
    const auto entity = Supports<dom::IDOMEntity>(child);
    if (!entity) continue;
    // The bracket waits for the first entity, so a DOCTYPE without any gets no empty subset. The
    // name is already followed by a blank; another is needed only after a nodeValue.
    if (!subset) Append(aNode.nodeValue().empty() ? "[" : " [");
    subset = true;
    IndentInc();
    WriteIndent(true);
    IndentDec();
    WriteEntity(*entity);
  }
  if (subset) {
    WriteIndent(true);
    AppendByte(']');
  }
  AppendByte('>');
}

void TSVGXmlFormatter::WriteEntity(dom::IDOMEntity& aEntity) {
  // A literal is quoted with the mark it does not hold. A value holding both
  // is put in apostrophes and writes its own as references, which stay as
  // written until the entity is used.
  const auto literal = [this](std::string_view aText, bool aValue) {
    // Text without a double quote goes in double quotes, so only apostrophes can need the
    // reference: the value a"b'c is written as 'a"b&#39;c'.
    const char quote = aText.find('"') == std::string_view::npos ? '"' : '\'';
    AppendByte(quote);
    for (const char c : aText) {
      if (c == quote && aValue)
        Append("&#39;");
      else if (c != quote)
        AppendByte(c);
    }
    AppendByte(quote);
  };
  Append("<!ENTITY ");
  Append(aEntity.nodeName());
  AppendByte(' ');
  const std::string publicId = aEntity.publicId(), systemId = aEntity.systemId();
  // The public form takes a system literal as well. With neither identifier the entity is internal
  // and its value comes from the first child.
  if (!publicId.empty()) {
    Append("PUBLIC ");
    literal(publicId, false);
    AppendByte(' ');
    literal(systemId, false);
  } else if (!systemId.empty()) {
    Append("SYSTEM ");
    literal(systemId, false);
  } else {
    RefPtr<IDOMNode> value = aEntity.firstChild();
    literal(value ? value->nodeValue() : std::string(), true);
  }
  if (const std::string notation = aEntity.notationName(); !notation.empty()) {
    Append(" NDATA ");
    Append(notation);
  }
  AppendByte('>');
}

bool TSVGXmlFormatter::WriteOpen(IDOMNode& aNode) {
  switch (aNode.nodeType()) {
    case dom::ELEMENT_NODE: {
      // Read before the level goes up, so an outermost text element still starts on its own line
      // while the elements inside it do not.
      const bool inText = FTextLevel > 0;
      if (!inText) WriteIndent(true);
      AppendByte('<');
      Append(aNode.nodeName());
      if (IDOMNamedNodeMap* attributes = aNode.attributes()) {
        for (int i = 0; i < attributes->length(); ++i) {
          RefPtr<IDOMNode> attr = attributes->item(i);
          AppendByte(' ');
          Append(attr->nodeName());
          Append("=\"");
          WriteEscaped(attr->nodeValue(), true);
          AppendByte('"');
        }
      }
      if (aNode.hasChildNodes()) {
        AppendByte('>');
        IndentInc();
        // Elements inside a text element count whatever their name, because WriteClose lowers the
        // level for each element it closes while the level is above zero. For an a inside a text
        // it runs 1, 2, 1, 0.
        if (inText || IsTextElement(&aNode)) ++FTextLevel;
        return true;
      }
      // An element without children ends here: false keeps WriteClose from being called, so
      // neither counter may have been raised. The blank is inside the tag and adds nothing to the
      // text.
      if (FOptions.Contains(foIndented)) AppendByte(' ');
      Append("/>");
      return false;
    }
    case dom::TEXT_NODE: WriteText(aNode); return false;
    case dom::CDATA_SECTION_NODE: {
      if (FTextLevel == 0) WriteIndent(true);
      Append("<![CDATA[");
      // "]]>" inside the value ends one section and starts the next.
      std::string value = aNode.nodeValue();
      size_t run = 0;
      // The cut falls after the two brackets: "a]]>b" is written as "a]]" in one section and ">b"
      // in the next.
      for (size_t at = value.find("]]>"); at != std::string::npos; at = value.find("]]>", run)) {
        Append(std::string_view(value).substr(run, at + 2 - run));
        Append("]]><![CDATA[");
        run = at + 2;
      }
      Append(std::string_view(value).substr(run));
      Append("]]>");
      return false;
    }
    case dom::PROCESSING_INSTRUCTION_NODE:
      if (FTextLevel == 0) WriteIndent(false);
      Append("<?");
      Append(aNode.nodeName());
      AppendByte(' ');
      Append(ProcessingInstructionData(aNode.nodeValue()));
      Append("?>");
      return false;
    case dom::COMMENT_NODE:
      if (FTextLevel == 0) WriteIndent(true);
      Append("<!--");
      Append(CommentText(aNode.nodeValue()));
      Append("-->");
      return false;
    // A document writes nothing itself, but its children are walked. WriteClose skips it, which
    // matches the missing IndentInc here.
    case dom::DOCUMENT_NODE: return true;
    case dom::DOCUMENT_TYPE_NODE: WriteDocType(aNode); return false;
    default: return false;
  }
}

void TSVGXmlFormatter::WriteClose(IDOMNode& aNode) {
  if (aNode.nodeType() != dom::ELEMENT_NODE) return;
  IndentDec();
  // A text element, or an element inside one, closes where its content
  // ends.
  if (FTextLevel > 0)
    --FTextLevel;
  else
    WriteIndent(true);
  Append("</");
  Append(aNode.nodeName());
  AppendByte('>');
}

void TSVGXmlFormatter::WriteNode(const RefPtr<IDOMNode>& aNode) {
  if (!aNode) return;
  // A node inside a text element is written as it is, as it would be with
  // the whole document.
  FTextLevel = 0;
  // One text ancestor is enough. Starting at 1 keeps the level above zero for the whole walk,
  // since WriteClose takes back only what WriteOpen added.
  for (RefPtr<IDOMNode> up = aNode->parentNode(); up && FTextLevel == 0; up = up->parentNode())
    FTextLevel = IsTextElement(up.get()) ? 1 : 0;
  WriteSubtree(aNode);
  FTextLevel = 0;
}

void TSVGXmlFormatter::WriteSubtree(const RefPtr<IDOMNode>& aNode) {
  if (!WriteOpen(*aNode)) return;
  struct TFrame {
    RefPtr<IDOMNode> Node;
    int Next;
  };
  std::vector<TFrame> stack;
  stack.push_back({aNode, 0});
  while (!stack.empty()) {
    // This reference is valid only until push_back, which may move the frames; so Next is advanced
    // before the push and the loop starts over right after it.
    TFrame& frame = stack.back();
    IDOMNodeList* children = frame.Node->childNodes();
    if (children && frame.Next < children->length()) {
      RefPtr<IDOMNode> child = children->item(frame.Next++);
      if (WriteOpen(*child)) stack.push_back({child, 0});
      continue;
    }
    WriteClose(*frame.Node);
    stack.pop_back();
  }
}

// ---------------------------------------------------------------------------

namespace {

// Copies one node under aParent; null when the kind is not copied.
RefPtr<IXMLNode> ImportOne(IDOMNode& aNode, IXMLNode& aParent, int aIndex,
                           const TXMLImportElementEvent& aOnElement) {
  dom::IXMLDocument* doc = aParent.GetOwnerDocument();
  switch (aNode.nodeType()) {
    case dom::TEXT_NODE:
    case dom::CDATA_SECTION_NODE:
    case dom::COMMENT_NODE: {
      if (!doc) throw dom::EXMLDocError("The node belongs to no document");
      auto type = static_cast<dom::TNodeType>(aNode.nodeType());
      RefPtr<IXMLNode> copy = doc->CreateNode(aNode.nodeValue(), type, "");
      aParent.GetChildNodes()->Add(copy);
      return copy;
    }
    case dom::ELEMENT_NODE: {
      RefPtr<IXMLNode> copy = aParent.AddChild(aNode.nodeName(), aNode.namespaceURI(), aIndex);
      RefPtr<IDOMNode> target = copy->GetDOMNode();
      // A target with IDOMElement takes an attribute in one call; otherwise the owner document
      // creates it, and it gets its value before it enters the map.
      auto element = Supports<IDOMElement>(target);
      IDOMNamedNodeMap* attributes = aNode.attributes();
      int count = attributes ? attributes->length() : 0;
      for (int i = 0; i < count; ++i) {
        RefPtr<IDOMNode> attr = attributes->item(i);
        if (element) {
          element->setAttributeNS(attr->namespaceURI(), attr->nodeName(), attr->nodeValue());
          continue;
        }
        auto owner = target->ownerDocument();
        IDOMNamedNodeMap* map = target->attributes();
        if (!owner || !map) continue;
        RefPtr<dom::IDOMAttr> newAttr =
            owner->createAttributeNS(attr->namespaceURI(), attr->nodeName());
        newAttr->set_nodeValue(attr->nodeValue());
        map->setNamedItem(newAttr);
      }
      // The children are not there yet: XMLImportNode queues them only after ImportOne has
      // returned.
      if (aOnElement) aOnElement(*copy);
      return copy;
    }
    default: return nullptr;
  }
}

}  // namespace

void XMLImportNode(const RefPtr<IDOMNode>& aNode, IXMLNode* aParent, bool aDeep, int aIndex,
                   const TXMLImportElementEvent& aOnElement) {
  if (!aNode || !aParent) return;
  RefPtr<IXMLNode> top = ImportOne(*aNode, *aParent, aIndex, aOnElement);
  // A top node of a kind that is not copied, such as a document, ends the import, children
  // included.
  if (!top || !aDeep) return;
  // A work list of (source, new parent) pairs instead of recursion; children
  // are pushed in reverse so that they are appended in order.
  struct TPending {
    RefPtr<IDOMNode> Source;
    RefPtr<IXMLNode> Target;
  };
  std::vector<TPending> pending;
  auto pushChildren = [&pending](IDOMNode& source, const RefPtr<IXMLNode>& target) {
    IDOMNodeList* children = source.childNodes();
    // A null list starts i at -1 and pushes nothing. Children A, B, C are pushed as C, B, A, so A
    // is taken first and its own children come before B.
    for (int i = children ? children->length() - 1 : -1; i >= 0; --i)
      pending.push_back({children->item(i), target});
  };
  pushChildren(*aNode, top);
  while (!pending.empty()) {
    // Moved out before the pop, because pushChildren may reallocate the vector. Descendants pass
    // -1, as aIndex is meant for the top node.
    TPending item = std::move(pending.back());
    pending.pop_back();
    RefPtr<IXMLNode> copy = ImportOne(*item.Source, *item.Target, -1, aOnElement);
    if (copy) pushChildren(*item.Source, copy);
  }
}

}  // namespace vekt
