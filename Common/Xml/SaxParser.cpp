/*
 * Turns the events of a TSVGXMLReader into a DOM tree. Init binds a reader to one parser and one
 * document; start tags append an element and make it the current parent, end tags climb back, and
 * text, comments and entities are added under the parent of the moment. Namespace scopes run in
 * step with the elements. The entry points differ in where the text comes from: those given a
 * document drive a reader under Guarded, which tidies up on success and failure, while those given
 * an SVG root create a document and let it load itself. Errors are recorded before they are
 * thrown, so they can be read afterwards.
 */
#include "Common/Xml/SaxParser.h"

#include <algorithm>
#include <unordered_map>

#include "Common/Core/CssParser.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Xml/CompressedStrings.h"
#include "Common/Xml/DomWriter.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ModuleResources.h"
#include "platform/rtl/Time.h"

namespace vekt {

using platform::rtl::TEncoding;
using platform::rtl::TMemoryStream;
using platform::rtl::TStream;
using platform::rtl::TStringList;
using platform::rtl::TStringStream;

namespace {

// Splits "prefix:local" at its first colon; without one the prefix is empty.
void SplitName(std::string_view aName, std::string_view& aPrefix, std::string_view& aLocal) {
  // Both results are views into aName and are valid as long as its text is. For "a:b:c" the prefix
  // is "a" and the local part "b:c"; for ":x" the prefix is empty, just as for a name without a
  // colon.
  const size_t colon = aName.find(':');
  if (colon == std::string_view::npos) {
    aPrefix = {};
    aLocal = aName;
    return;
  }
  aPrefix = aName.substr(0, colon);
  aLocal = aName.substr(colon + 1);
}

// An attribute line of the reader: "name=value" (a name has no "=").
void SplitLine(std::string_view aLine, std::string_view& aName, std::string_view& aValue) {
  // Cutting at the first "=" keeps later ones in the value: "href=p?a=1" gives "href" and "p?a=1".
  // A line without "=" is a name with an empty value. The results are views into aLine.
  const size_t eq = aLine.find('=');
  if (eq == std::string_view::npos) {
    aName = aLine;
    aValue = {};
    return;
  }
  aName = aLine.substr(0, eq);
  aValue = aLine.substr(eq + 1);
}

// True for an empty text too. The four characters are what XML counts as white space.
bool IsBlank(std::string_view aText) {
  for (char c : aText)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

void TNameSpaceList::AddOrSetValue(std::string_view aPrefix, std::string_view aNamespaceURI) {
  // An empty FIndex means the list is still short and is searched in order. The insertion that
  // takes it past kIndexFrom indexes the bindings made so far; from then on each new binding goes
  // into both. With a kIndexFrom of 8, the ninth prefix would build the index.
  if (FIndex.empty()) {
    for (auto& binding : FBindings) {
      if (binding.first == aPrefix) {
        binding.second.assign(aNamespaceURI);
        return;
      }
    }
    FBindings.emplace_back(aPrefix, aNamespaceURI);
    if (FBindings.size() > kIndexFrom) {
      for (size_t i = 0; i < FBindings.size(); ++i) FIndex.emplace(FBindings[i].first, i);
    }
    return;
  }
  // The index holds positions rather than pointers, so it stays right when FBindings grows and
  // moves its elements.
  if (const auto found = FIndex.find(aPrefix); found != FIndex.end()) {
    FBindings[found->second].second.assign(aNamespaceURI);
    return;
  }
  FIndex.emplace(std::string(aPrefix), FBindings.size());
  FBindings.emplace_back(aPrefix, aNamespaceURI);
}

// Null means the prefix is not bound here. A prefix bound to an empty URI gives a pointer to an
// empty string instead, and callers need that difference. The pointer is meant for short use:
// adding a binding may move the strings.
const std::string* TNameSpaceList::Find(std::string_view aPrefix) const {
  if (!FIndex.empty()) {
    const auto found = FIndex.find(aPrefix);
    return found == FIndex.end() ? nullptr : &FBindings[found->second].second;
  }
  for (const auto& binding : FBindings)
    if (binding.first == aPrefix) return &binding.second;
  return nullptr;
}

void TNameSpaceList::Clear() {
  FBindings.clear();
  // Scopes are reused for every start tag at their depth: a large index is
  // let go rather than emptied bucket by bucket each time.
  if (!FIndex.empty()) FIndex = {};
}

// ---------------------------------------------------------------------------

TSVGSaxParser::TSVGSaxParser() = default;
TSVGSaxParser::~TSVGSaxParser() = default;

void TSVGSaxParser::SetError(int aCode, const std::string& aReason, int aLine, int aLinePos,
                             const std::string& aSrcText, const std::string& aUrl, int aFilePos) {
  FErrorCode = aCode;
  FErrorReason = aReason;
  FErrorLine = aLine;
  FErrorLinePos = aLinePos;
  FErrorSrcText = aSrcText;
  FErrorUrl = aUrl;
  FErrorFilePos = aFilePos;
}

TZovDomParseErrorRecord TSVGSaxParser::ErrorRecord() const {
  TZovDomParseErrorRecord record;
  record.Code = FErrorCode;
  record.Url = FErrorUrl;
  record.Reason = FErrorReason;
  record.SrcText = FErrorSrcText;
  record.Line = FErrorLine;
  record.LinePos = FErrorLinePos;
  record.FilePos = FErrorFilePos;
  return record;
}

// Resets the state of the previous parse and routes the reader's events to this object. The
// handlers capture this, so the reader must not run after the parser is gone. Whatever a caller
// wants to differ from these defaults, such as another parent or a first scope, has to be set
// after this call.
void TSVGSaxParser::Init(TSVGXMLReader& aReader, IDOMDocument& aDoc, const TSVGIri& aIri,
                         const TEncoding* aEncoding) {
  FEncoding = aEncoding;
  FCurrentIri = aIri;
  FCurrentDoc = &aDoc;
  // Null for a foreign DOM, which is then built through the interfaces alone. It has to be set
  // before SetParent, which consults it.
  FOwnDoc = dynamic_cast<TZovDomDocument*>(&aDoc);
  SetParent(&aDoc);
  // The document may already have a root, as when a fragment is added to it. New elements must
  // then go under the current parent instead of taking the root's place.
  FHasDocumentElement = static_cast<bool>(aDoc.documentElement());
  FNodeCount = 0;
  ResetScopes();
  ResetError();
  aReader.OnXMLDeclaration = [this](TSVGXMLReader& r, TStringList& a) {
    DoXMLDeclarationEvent(r, a);
  };
  aReader.OnProcessingInstr = [this](TSVGXMLReader& r, const std::string& t, TStringList& a) {
    DoProcessingInstruction(r, t, a);
  };
  aReader.OnDocTypeStart = [this](TSVGXMLReader& r, TStringList& t) { DoDocTypeStart(r, t); };
  aReader.OnDocTypeEnd = [this](TSVGXMLReader& r) { DoDocTypeEnd(r); };
  aReader.OnEntity = [this](TSVGXMLReader& r, const std::string& n, const std::string& v,
                            const std::string& p, const std::string& s, const std::string& nn) {
    DoEntity(r, n, v, p, s, nn);
  };
  aReader.OnEntityRef = [this](TSVGXMLReader& r, const std::string& n, std::string& v) {
    DoEntityRef(r, n, v);
  };
  aReader.OnElementStart = [this](TSVGXMLReader& r, const std::string& n, TStringList& a,
                                  bool& e) { DoElementStart(r, n, a, e); };
  aReader.OnElementEnd = [this](TSVGXMLReader& r, const std::string& n) { DoElementEnd(r, n); };
  aReader.OnCharacters = [this](TSVGXMLReader& r, const std::string& t) { DoText(r, t); };
  aReader.OnCData = [this](TSVGXMLReader& r, const std::string& t) { DoCData(r, t); };
  aReader.OnComment = [this](TSVGXMLReader& r, const std::string& t) { DoComment(r, t); };
  aReader.OnError = [this](TSVGXMLReader& r, int code, const std::string& reason, int line,
                           int linePos, const std::string& src, const std::string& url,
                           int filePos, bool& raise) {
    DoError(r, code, reason, line, linePos, src, url, filePos, raise);
  };
}

// Runs one parse and calls Finish on each way out. Exceptions go on to the caller; those of type
// Exception also leave an error record.
template <class Body>
void TSVGSaxParser::Guarded(const std::string& aUrl, Body&& aBody) {
  try {
    aBody();
  } catch (const Exception& e) {
    // A reason that is already there was stored by DoError or CountNode and is kept. Otherwise the
    // failure came from elsewhere, such as "Invalid Iri" or a loader, and its message is recorded
    // with code -1 and no position.
    if (FErrorReason.empty()) SetError(-1, e.Message(), 0, 0, "", aUrl, 0);
    Finish();
    throw;
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

// The document and parent are only borrowed for the parse; scopes that a
// failed or truncated text left open must not leak into the next parse.
void TSVGSaxParser::Finish() {
  // The error fields are left alone here, because ErrorRecord is read after the exception has
  // passed through Guarded.
  FCurrentDoc = nullptr;
  FOwnDoc = nullptr;
  SetOwnParent(nullptr);
  ResetScopes();
}

void TSVGSaxParser::ParseStreamWith(TSVGXMLReader& aReader, TStream& aStream,
                                    const TEncoding* aEncoding) {
  aReader.Parse(aStream, aEncoding, kBufferSize);
}

void TSVGSaxParser::Parse(const TSVGIri& aIri, IDOMDocument& aDoc) {
  InitStats();
  const uint32_t start = platform::rtl::GetTickCount();
  TSVGXMLReader reader;
  Init(reader, aDoc, aIri, nullptr);
  // Loading happens inside the guarded body, so a failed download or an unsupported payload leaves
  // an error record just as malformed XML does.
  Guarded(aIri.AsString(), [&] {
    switch (aIri.GetScheme()) {
      // The payload is decoded into memory first, and its media type must be SVG before the reader
      // gets to see it.
      case isData: {
        TSVGCssParser payload(aIri.GetPath());
        TMemoryStream stream;
        if (payload.ReadData(stream) != mtImgSvg) throw Exception("Invalid data mimetype");
        ParseStreamWith(reader, stream, nullptr);
        break;
      }
      case isHTTP:
      case isHTTPS: {
        TMemoryStream stream;
        LoadFromInternet(aIri.AsString(), stream, FInternetLoader);
        ParseStreamWith(reader, stream, nullptr);
        break;
      }
      case isResource: {
        TMemoryStream stream;
        LoadFromResource(aIri.GetPath(), stream);
        ParseStreamWith(reader, stream, nullptr);
        break;
      }
      case isLocalFragment:
      case isError:
        throw Exception("Invalid Iri");
      // Whatever is not handled above is taken as a file, which the reader opens itself by its
      // path.
      default:
        reader.Parse(aIri.FilePath(), FEncoding, kBufferSize);
        break;
    }
  });
  // Reached when the parse succeeded; after an exception FParseTime keeps its earlier value. The
  // time includes loading, since the clock was started before it.
  FParseTime = platform::rtl::GetTickCount() - start;
}

void TSVGSaxParser::Parse(const std::string& aFileName, IDOMDocument& aDoc) {
  // Built directly rather than parsed from "file:" + name, so that a name
  // with "#", "?" or "%" in it still names the file.
  Parse(TSVGIri::Create(isFile, aFileName, ""), aDoc);
}

void TSVGSaxParser::Parse(TStream& aStream, IDOMDocument& aDoc, const TEncoding* aEncoding) {
  InitStats();
  const uint32_t start = platform::rtl::GetTickCount();
  TSVGXMLReader reader;
  // There is no IRI for a stream, so error records made by CountNode carry an empty URL.
  Init(reader, aDoc, TSVGIri::Empty(), aEncoding);
  Guarded("", [&] { ParseStreamWith(reader, aStream, FEncoding); });
  FParseTime = platform::rtl::GetTickCount() - start;
}

void TSVGSaxParser::Parse(const TStringList& aStrings, IDOMDocument& aDoc) {
  TMemoryStream stream;
  // The encoding written here and the one passed to the reader below belong together: changing one
  // alone would make the reader misread characters outside ASCII.
  SaveLinesToStream(aStrings, stream, TEncoding::UTF8());
  Parse(stream, aDoc, TEncoding::UTF8());
}

// ---------------------------------------------------------------------------
// Root entry points.

RefPtr<ISVGXMLDocument> TSVGSaxParser::CreateDocument(ISVGRoot* aSVGRoot, const TSVGIri& aIri) {
  // The root entry points all come through here, so a null root is refused before a document is
  // made.
  if (!aSVGRoot) throw Exception("No document root to parse into");
  RefPtr<ISVGXMLDocument> doc = aSVGRoot->CreateSVGXMLDocument(false);
  doc->SetIri(aIri);
  // The document joins the root while it is still empty and with its IRI already set; the callers
  // load its content afterwards.
  aSVGRoot->DocAdd(doc.get());
  return doc;
}

// Init is not called on the way to the root, so this parser's element counts stay at the zeros set
// by InitStats, and what it measures itself is the time.
void TSVGSaxParser::Parse(const std::string& aFileName, ISVGRoot* aSVGRoot,
                          const TEncoding* aEncoding) {
  InitStats();
  const uint32_t start = platform::rtl::GetTickCount();
  ParseInternal(TSVGIri::Create(isFile, aFileName, ""), aSVGRoot, aEncoding);
  FParseTime = platform::rtl::GetTickCount() - start;
}

void TSVGSaxParser::Parse(TStream& aStream, ISVGRoot* aSVGRoot, const TEncoding* /*aEncoding*/) {
  InitStats();
  // What counts is the rest of the stream from its current position: with size 100 and position
  // 100 nothing is left, and the root gets no document at all.
  if (aStream.GetSize() - aStream.GetPosition() <= 0) return;
  const uint32_t start = platform::rtl::GetTickCount();
  RefPtr<ISVGXMLDocument> doc = CreateDocument(aSVGRoot, TSVGIri::Empty());
  doc->LoadFromStream(aStream);
  FParseTime = platform::rtl::GetTickCount() - start;
}

void TSVGSaxParser::Parse(const TStringList& aStrings, ISVGRoot* aSVGRoot) {
  TMemoryStream stream;
  SaveLinesToStream(aStrings, stream, TEncoding::UTF8());
  // Parse looks at what is left after the current position. Standing at the end of the text just
  // written, it would find nothing and return without creating a document.
  stream.SetPosition(0);
  Parse(stream, aSVGRoot, TEncoding::UTF8());
}

// Picks the source by scheme as Parse(aIri, aDoc) does, but hands the text to the new document's
// own loading instead of a reader of this parser.
void TSVGSaxParser::ParseInternal(const TSVGIri& aIri, ISVGRoot* aSVGRoot,
                                  const TEncoding* /*aEncoding*/) {
  RefPtr<ISVGXMLDocument> doc = CreateDocument(aSVGRoot, aIri);
  TMemoryStream stream;
  switch (aIri.GetScheme()) {
    case isData: {
      TSVGCssParser payload(aIri.GetPath());
      if (payload.ReadData(stream) != mtImgSvg) throw Exception("Invalid data mimetype");
      doc->LoadFromStream(stream);
      break;
    }
    case isHTTP:
    case isHTTPS:
      LoadFromInternet(aIri.AsString(), stream, FInternetLoader);
      doc->LoadFromStream(stream);
      break;
    case isResource:
      LoadFromResource(aIri.GetPath(), stream);
      doc->LoadFromStream(stream);
      break;
    case isLocalFragment:
    case isError:
      throw Exception("Invalid Iri");
    default:
      // A file is not copied into the stream: the document is told the name and then activated, in
      // that order, so that the name is known when activation takes place.
      doc->SetFileName(aIri.FilePath());
      doc->SetActive(true);
      break;
  }
}

// Adds the nodes straight to aParent while reading, so those read before an error are already in
// the tree. The overload for an IXMLNode collects them in a separate document first.
void TSVGSaxParser::ParseFragment(const std::string& aValue, IDOMDocument& aDoc,
                                  IDOMNode& aParent) {
  TSVGXMLReader reader;
  reader.SetFragment(true);
  Init(reader, aDoc, TSVGIri::Empty(), FEncoding);
  // Init has just made the document the parent, so this must follow it.
  SetParent(&aParent);
  // The reader refuses input under 8 bytes; blanks after the last element
  // are dropped, so padding lets a short fragment such as "<g/>" parse.
  std::string text = aValue;
  // "<g/>" has 4 characters and gets 4 blanks; a text of 8 or more is passed on unchanged.
  if (text.size() < 8) text.resize(8, ' ');
  TStringStream stream(text);
  // A base scope below those of the fragment's elements: unprefixed names without a declaration of
  // their own fall into the SVG namespace, while an xmlns inside the fragment still wins. It has
  // to come after Init, which empties the scopes, and Finish removes it.
  PushScope().AddOrSetValue("", SSVGNamespaceURI);
  Guarded("", [&] { ParseStreamWith(reader, stream, FEncoding); });
}

void TSVGSaxParser::ParseFragment(const std::string& aValue, platform::xml::IXMLNode& aParent) {
  if (IsBlank(aValue)) return;
  std::string wrapped;
  wrapped.reserve(aValue.size() + 200);
  // The wrapper gives the fragment a single root, which a document must have: "<g/><g/>" alone
  // would have two. It also binds the default namespace and the prefix "svg", so that both "<g/>"
  // and "<svg:g/>" resolve to SVG elements.
  wrapped.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>")
      .append("<svg xmlns=\"").append(SSVGNamespaceURI)
      .append("\" xmlns:svg=\"").append(SSVGNamespaceURI).append("\">")
      .append(aValue)
      .append("</svg>");
  RefPtr<IDOMNode> parentNode = aParent.GetDOMNode();
  if (!parentNode) throw platform::xml::EXMLDocError("The fragment's parent has no DOM node");
  RefPtr<IDOMDocument> ownerDoc = parentNode->ownerDocument();
  if (!ownerDoc) throw platform::xml::EXMLDocError("The fragment's parent has no document");
  // Made by the target's own DOM implementation, so the nodes to be imported are of the same kind
  // as the document that receives them.
  RefPtr<IDOMDocument> temp = ownerDoc->domImplementation()->createDocument("", "", nullptr);
  // The fragment is parsed completely before anything is added, so a
  // fragment with an error adds nothing and the error reaches the caller.
  TSVGSaxParser parser;
  // The nested parser is an object of its own and would otherwise resolve the fragment's entity
  // references without the caller's handler.
  parser.SetOnEntityRef(FOnEntityRef);
  TStringStream stream(wrapped);
  parser.Parse(stream, *temp, nullptr);
  RefPtr<IDOMElement> wrapper = temp->documentElement();
  if (!wrapper) return;
  IDOMNodeList* children = wrapper->childNodes();
  for (int i = 0; i < children->length(); ++i)
    XMLImportNode(children->item(i), &aParent, true, -1);
}

void TSVGSaxParser::LoadFromInternet(const std::string& aUrl, TStream& aStream,
                                     const TSVGInternetLoader& aLoader) {
  // Without a loader there is no network access: the caller has to supply one to allow it.
  if (!aLoader) throw Exception("Loading resources from internet is disabled.");
  aLoader(aUrl, aStream);
  // The loader has just written to the stream, so it is put back to the start for whoever reads it
  // next.
  aStream.SetPosition(0);
}

void TSVGSaxParser::LoadFromResource(const std::string& aName, TStream& aStream) {
  platform::rtl::TResourceStream resource(aName, platform::rtl::RT_RCDATA);
  // A count of 0 asks for the whole resource, not for no bytes.
  aStream.CopyFrom(resource, 0);
  aStream.SetPosition(0);
}

// ---------------------------------------------------------------------------
// Namespace scopes.

TNameSpaceList& TSVGSaxParser::PushScope() {
  // FScopeDepth, not the size of the stack, tells how many scopes are in use. Lists above it are
  // kept for reuse: after going three deep and back to one, three lists exist and the next push
  // takes the second again.
  if (FScopeDepth == FNamespaceStack.size()) FNamespaceStack.emplace_back();
  TNameSpaceList& scope = FNamespaceStack[FScopeDepth++];
  // A reused list still holds the bindings of an earlier element at this depth, which must not
  // show through.
  scope.Clear();
  return scope;
}

void TSVGSaxParser::PopScope() {
  // The list stays in the stack and is cleared by the next push. The test keeps the unsigned depth
  // from wrapping below zero.
  if (FScopeDepth > 0) --FScopeDepth;
}

const std::string* TSVGSaxParser::LookupNamespace(std::string_view aPrefix) const {
  // Goes from the innermost scope outwards, so the nearest declaration wins. With a depth of 2 it
  // visits 1 and then 0; with a depth of 0 it visits nothing.
  for (size_t i = FScopeDepth; i-- > 0;) {
    const TNameSpaceList& scope = FNamespaceStack[i];
    if (scope.IsEmpty()) continue;
    // A prefix bound to an empty URI ends the search as well: xmlns="" on an inner element hides
    // the default namespace outside it. Callers therefore test for both null and empty.
    if (const std::string* uri = scope.Find(aPrefix)) return uri;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Building the tree.

void TSVGSaxParser::CountNode() {
  // With a limit of 3 the third node passes and the fourth raises. Attributes are counted as well
  // as tree nodes, so a single element with a huge number of them also meets the limit.
  if (++FNodeCount <= FMaxNodeCount) return;
  const std::string reason =
      platform::rtl::Format("too many nodes (more than %d)", {FMaxNodeCount});
  const std::string url = FCurrentIri.IsEmpty() ? std::string() : FCurrentIri.AsString();
  // Recorded here because the exception does not come through the reader's error event; Guarded
  // then finds a reason and keeps it. The position is 0 since the reader is not at hand.
  SetError(-1, reason, 0, 0, "", url, 0);
  throw EXmlReaderException("Error reading " + FCurrentIri.FilePath() + ": " + reason);
}

void TSVGSaxParser::AppendNode(const RefPtr<IDOMNode>& aNode) {
  // Counting comes first, so the node that exceeds the limit is not added to the tree.
  CountNode();
  FCurrentParent->appendChild(aNode);
}

// Both arguments must be the same node, once as interface and once as class. If the parent is a
// light DOM node too, the child is linked through the classes; otherwise the interface call does
// the work.
void TSVGSaxParser::AppendOwnNode(const RefPtr<IDOMNode>& aNode, TZovDomNode* aOwn) {
  CountNode();
  if (FOwnParent)
    FOwnParent->AppendOwnChild(aNode, aOwn);
  else
    FCurrentParent->appendChild(aNode);
}

// FCurrentParent and FOwnParent must name the same node, so they are changed together here and in
// SetOwnParent. FOwnParent is null when the document or the parent is not of the light DOM, which
// sends the callers down the interface path.
void TSVGSaxParser::SetParent(IDOMNode* aParent) {
  FCurrentParent = aParent;
  FOwnParent = FOwnDoc ? dynamic_cast<TZovDomNode*>(aParent) : nullptr;
}

// For callers that already hold the class: it saves the cast on the way into and out of each light
// DOM element. Null clears both pointers.
void TSVGSaxParser::SetOwnParent(TZovDomNode* aParent) {
  FCurrentParent = aParent;
  FOwnParent = aParent;
}

// Two prefixes bound to the same namespace URI make two attributes with the
// same local name one attribute written twice, which XML does not allow (the
// reader has already refused the same qualified name twice). Unprefixed
// attributes are in no namespace and cannot meet a prefixed one.
void TSVGSaxParser::CheckExpandedNames(TSVGXMLReader& aReader,
                                       const platform::rtl::TStringList& aAttributes) {
  // The list is a member, so its storage can serve one element after another.
  FExpandedNames.clear();
  std::string_view name, value, prefix, local;
  for (const std::string& line : aAttributes) {
    SplitLine(line, name, value);
    SplitName(name, prefix, local);
    if (prefix.empty() || prefix == "xmlns") continue;
    const std::string* ns = LookupNamespace(prefix);
    // A prefix without a namespace has no expanded name to compare.
    if (!ns || ns->empty()) continue;
    FExpandedNames.emplace_back(*ns, local);
  }
  if (FExpandedNames.size() < 2) return;
  // Sorting puts equal pairs side by side. With xmlns:a="u" and xmlns:b="u", the attributes a:x
  // and b:x both become (u, x) and are found as neighbours; a:x and b:y stay different.
  std::sort(FExpandedNames.begin(), FExpandedNames.end());
  const auto repeated = std::adjacent_find(FExpandedNames.begin(), FExpandedNames.end());
  if (repeated == FExpandedNames.end()) return;
  aReader.RaiseError(platform::rtl::Format("attribute %s of namespace %s is repeated",
                                           {std::string(repeated->second),
                                            std::string(repeated->first)}));
}

void TSVGSaxParser::DoElementStart(TSVGXMLReader& aSender, const std::string& aName,
                                   TStringList& aAttributes, bool& aIsEmptyTag) {
  aIsEmptyTag = false;
  // Pushed even when the tag declares nothing, because DoElementEnd pops one scope per element
  // without asking.
  TNameSpaceList& scope = PushScope();
  std::string_view name, value, prefix, local;
  // A pass of its own before any name is resolved: a declaration also applies to its own element
  // and to attributes written before it. In <a:g a:x="1" xmlns:a="u"> both uses of "a" come ahead
  // of the binding.
  for (const std::string& line : aAttributes) {
    SplitLine(line, name, value);
    SplitName(name, prefix, local);
    if (local == "xmlns")
      scope.AddOrSetValue("", value);
    else if (prefix == "xmlns")
      scope.AddOrSetValue(local, value);
  }

  // Needs the bindings collected above, and comes before the element is created so that a refused
  // tag adds no node.
  CheckExpandedNames(aSender, aAttributes);

  SplitName(aName, prefix, local);
  // Points into a scope (no copy per element); null for no namespace.
  const std::string* uri = nullptr;
  if (prefix != "xmlns" && local != "xmlns") {
    // An unprefixed element takes the default namespace, bound to the empty prefix. An undeclared
    // prefix gives null, and the element is then created without a namespace.
    uri = LookupNamespace(prefix);
    if (uri && uri->empty()) uri = nullptr;
  }

  const bool isRoot = !FHasDocumentElement;
  // Applies to the first element of a document without a root, and to the exact name "svg": a
  // prefixed "x:svg" is left as it is.
  if (isRoot && !uri && aName == "svg") {
    // A bare svg root is an SVG document: put it in the SVG namespace and
    // say so in its attributes.
    const int index = aAttributes.IndexOfName("xmlns");
    // The line exists when the root says xmlns="", which leaves uri null as well; it is replaced,
    // since a second xmlns line would repeat the attribute.
    if (index >= 0)
      aAttributes.Put(index, std::string("xmlns=") + SSVGNamespaceURI);
    else
      aAttributes.AddPair("xmlns", SSVGNamespaceURI);
    // Descendants look their namespace up in the scopes, not in the attributes, so the binding is
    // needed here too. The pointer is fetched after the binding is stored.
    scope.AddOrSetValue("", SSVGNamespaceURI);
    uri = scope.Find("");
  }

  static const std::string noNamespace;
  // With a light DOM document the element is built through its own class.
  RefPtr<TZovDomElement> own;
  RefPtr<IDOMElement> element;
  if (FOwnDoc) {
    own = FOwnDoc->NewElement(uri ? *uri : noNamespace, aName);
    element = own;
  } else {
    element = uri ? FCurrentDoc->createElementNS(*uri, aName) : FCurrentDoc->createElement(aName);
  }
  if (isRoot) {
    // The root is set as document element rather than appended, so it does not pass through an
    // Append method and is counted here.
    CountNode();
    FCurrentDoc->set_documentElement(element);
    FHasDocumentElement = true;
  } else if (own) {
    AppendOwnNode(element, own.get());
  } else {
    AppendNode(element);
  }
  // Has to stay ahead of the attribute loop: local still holds the element's local name here and
  // is overwritten there.
  CountElement(local);

  std::string attrName;
  std::string attrValue;
  FParsedAttributes.clear();
  // An element with very many attributes is handed them in batches into
  // room reserved for all, so that the batch is not another list as long
  // as the element's.
  constexpr size_t kAttributeBatch = 4096;
  // Reserving pays when there is more than one batch; up to 4096 attributes are handed over
  // without it.
  if (own && aAttributes.Count() > static_cast<int>(kAttributeBatch)) own->ReserveAttributes(aAttributes.Count());
  for (const std::string& line : aAttributes) {
    SplitLine(line, name, value);
    SplitName(name, prefix, local);
    const std::string* ns = nullptr;
    if (prefix == "xmlns" || local == "xmlns") {
      static const std::string xmlnsNamespace = platform::xml::SXMLNSNamespaceURI;
      ns = &xmlnsNamespace;
    } else {
      ns = LookupNamespace(prefix);
    }
    CountNode();
    attrName.assign(name);
    const bool hasNamespace = ns && !ns->empty();
    if (own) {
      // The value is a view of the reader's line, which lives until the
      // attributes are handed over below.
      FParsedAttributes.push_back(
          TZovDomAttrText{FOwnDoc->ShareAttrName(attrName, hasNamespace ? *ns : noNamespace), value});
      // An element with 5000 attributes passes 4096 here and the remaining 904 after the loop.
      if (FParsedAttributes.size() == kAttributeBatch) {
        own->AddParsedAttributes(FParsedAttributes);
        FParsedAttributes.clear();
      }
      continue;
    }
    attrValue.assign(value);
    if (hasNamespace)
      element->setAttributeNS(*ns, attrName, attrValue);
    else
      element->setAttribute(attrName, attrValue);
  }
  if (own) {
    own->AddParsedAttributes(FParsedAttributes);
    FParsedAttributes.clear();
    // The element becomes the parent for what follows, until DoElementEnd climbs back.
    SetOwnParent(own.get());
  } else {
    SetParent(element.get());
  }
}

// Undoes DoElementStart: the parent moves up one level and the element's scope is dropped. The
// name is not compared here, so starts and ends must arrive in pairs.
void TSVGSaxParser::DoElementEnd(TSVGXMLReader&, const std::string&) {
  if (FOwnParent)
    SetOwnParent(FOwnParent->Parent());
  else if (FCurrentParent)
    SetParent(FCurrentParent->parentNode().get());
  PopScope();
}

void TSVGSaxParser::DoText(TSVGXMLReader&, const std::string& aText) {
  // Text takes the direct path through the light DOM's classes; CDATA sections and comments go
  // through the interfaces with either DOM.
  if (FOwnDoc) {
    RefPtr<TZovDomText> text = FOwnDoc->NewText(aText);
    AppendOwnNode(RefPtr<IDOMNode>(text), text.get());
    return;
  }
  AppendNode(FCurrentDoc->createTextNode(aText));
}

void TSVGSaxParser::DoCData(TSVGXMLReader&, const std::string& aText) {
  AppendNode(FCurrentDoc->createCDATASection(aText));
}

void TSVGSaxParser::DoComment(TSVGXMLReader&, const std::string& aComment) {
  AppendNode(FCurrentDoc->createComment(aComment));
}

void TSVGSaxParser::DoProcessingInstruction(TSVGXMLReader& aReader, const std::string& aTarget,
                                            TStringList&) {
  // The data is taken from the reader as one string, because a processing instruction need not
  // consist of name=value pairs.
  AppendNode(FCurrentDoc->createProcessingInstruction(aTarget, aReader.ProcessingInstrData()));
}

void TSVGSaxParser::DoXMLDeclarationEvent(TSVGXMLReader&, TStringList& aAttributes) {
  // A DOM without the prolog interface simply does not keep the XML declaration.
  auto* prolog = dynamic_cast<IDOMXMLProlog*>(FCurrentDoc);
  if (!prolog) return;
  std::string_view name, value;
  for (const std::string& line : aAttributes) {
    SplitLine(line, name, value);
    if (name == "version")
      prolog->set_Version(std::string(value));
    else if (name == "encoding")
      prolog->set_Encoding(std::string(value));
    else if (name == "standalone")
      prolog->set_Standalone(std::string(value));
  }
}

void TSVGSaxParser::DoDocTypeStart(TSVGXMLReader&, TStringList& aTags) {
  // Only the light DOM has document type nodes the parser can fill; with
  // another DOM the declarations are read and not kept, and the current
  // parent does not move.
  auto* doc = dynamic_cast<TZovDomDocument*>(FCurrentDoc);
  if (!doc) return;
  // The tags are the name, then "PUBLIC" with two literals or "SYSTEM" with
  // one, quotes included.
  const auto literal = [&aTags](int aIndex) {
    // A missing identifier counts as empty, so a short declaration does not read past the tags.
    if (aIndex >= aTags.Count()) return std::string();
    const std::string& tag = aTags[aIndex];
    // At least two characters are required, so that a lone quote is not taken for both the opening
    // and the closing one.
    const bool quoted = tag.size() >= 2 && (tag[0] == '"' || tag[0] == '\'') && tag.back() == tag[0];
    return quoted ? tag.substr(1, tag.size() - 2) : tag;
  };
  std::string publicId, systemId;
  const std::string keyword = aTags.Count() > 1 ? aTags[1] : std::string();
  if (keyword == "PUBLIC") {
    publicId = literal(2);
    systemId = literal(3);
  } else if (keyword == "SYSTEM") {
    systemId = literal(2);
  }
  RefPtr<IDOMNode> docType =
      doc->createDocumentTypeNode(aTags.Count() > 0 ? aTags[0] : std::string(), publicId, systemId);
  // The value holds what follows the name (the identifiers quoted as
  // written), so that the document is saved with them.
  std::string externalId;
  // For the tags svg, PUBLIC, "p" and "s" the node value becomes PUBLIC "p" "s", with the quotes,
  // while publicId and systemId above hold p and s without them.
  for (int i = 1; i < aTags.Count(); ++i) {
    if (i > 1) externalId += ' ';
    externalId += aTags[i];
  }
  if (!externalId.empty()) docType->set_nodeValue(externalId);
  AppendNode(docType);
  // Entities declared from here on are appended to the current parent and so land under the
  // document type, until DoDocTypeEnd moves back up.
  SetParent(docType.get());
}

void TSVGSaxParser::DoDocTypeEnd(TSVGXMLReader&) {
  // With another DOM the parent was not moved at the start and is still the document. Climbing
  // from there would leave no parent to append to, hence the test of the node type.
  if (!FCurrentParent || FCurrentParent->nodeType() != platform::xml::DOCUMENT_TYPE_NODE) return;
  SetParent(FCurrentParent->parentNode().get());
}

void TSVGSaxParser::DoEntity(TSVGXMLReader&, const std::string& aEntityName,
                             const std::string& aEntityValue, const std::string& aPublicId,
                             const std::string& aSystemId, const std::string& aNotationName) {
  auto* doc = dynamic_cast<TZovDomDocument*>(FCurrentDoc);
  if (!doc) return;
  RefPtr<TZovDomEntity> entity =
      doc->createEntity(aEntityName, aPublicId, aSystemId, aNotationName);
  AppendNode(RefPtr<IDOMNode>(entity));
  // The replacement text is kept in a text node under the entity. An entity without a value, such
  // as one given by its identifiers, gets no child.
  if (aEntityValue.empty()) return;
  // Counted by hand because the text goes under the entity and not under the current parent. An
  // entity with a value thus uses two nodes of the limit.
  CountNode();
  entity->appendChild(FCurrentDoc->createTextNode(aEntityValue));
}

void TSVGSaxParser::DoEntityRef(TSVGXMLReader&, const std::string& aEntityName,
                                std::string& aEntityValue) {
  // The handler changes the value in place; without a handler the reader's own value stands.
  if (FOnEntityRef) FOnEntityRef(aEntityName, aEntityValue);
}

void TSVGSaxParser::DoError(TSVGXMLReader&, int aCode, const std::string& aReason, int aLine,
                            int aLinePos, const std::string& aSrcText, const std::string& aUrl,
                            int aFilePos, bool& aException) {
  // Stored before the reader raises, so that Guarded finds the reason and keeps the position given
  // here. Setting aException makes each reported error end the parse.
  SetError(aCode, aReason, aLine, aLinePos, aSrcText, aUrl, aFilePos);
  aException = true;
}

// ---------------------------------------------------------------------------
// Statistics.

void TSVGSaxParser::InitStats() {
  // Called at the start of the Parse methods, directly or through the one they pass on to.
  // ParseFragment into a DOM node does not call it, so its elements add to the counts already
  // there.
  FSVGCount = FDefsCount = FGroupCount = FRectCount = FLineCount = FCircleCount = FEllipseCount =
      FPolylineCount = FPolygonCount = FPathCount = FUseCount = FImageCount = FSpanCount =
          FTRefCount = FTextCount = FFilterCount = FClippathCount = FMaskCount = FSymbolCount =
              FMarkerCount = FSwitchCount = FFontFaceCount = FFontCount = FGlyphCount =
                  FStopCount = FLinGradCount = FRadGradCount = FPatternCount = FCount = 0;
}

void TSVGSaxParser::CountElement(std::string_view aLocalName) {
  using TCounter = int32_t TSVGSaxParser::*;
  // Built once, on first use; C++ makes that initialization thread-safe, which matters because
  // worker threads parse at the same time, and afterwards the table is just read. The keys are
  // case-sensitive local names, so "svg:rect" counts as "rect".
  static const std::unordered_map<std::string_view, TCounter> counters = {
      {"svg", &TSVGSaxParser::FSVGCount},
      {"defs", &TSVGSaxParser::FDefsCount},
      {"g", &TSVGSaxParser::FGroupCount},
      {"rect", &TSVGSaxParser::FRectCount},
      {"line", &TSVGSaxParser::FLineCount},
      {"circle", &TSVGSaxParser::FCircleCount},
      {"ellipse", &TSVGSaxParser::FEllipseCount},
      {"polyline", &TSVGSaxParser::FPolylineCount},
      {"polygon", &TSVGSaxParser::FPolygonCount},
      {"path", &TSVGSaxParser::FPathCount},
      {"use", &TSVGSaxParser::FUseCount},
      {"image", &TSVGSaxParser::FImageCount},
      {"tspan", &TSVGSaxParser::FSpanCount},
      {"tref", &TSVGSaxParser::FTRefCount},
      {"text", &TSVGSaxParser::FTextCount},
      {"filter", &TSVGSaxParser::FFilterCount},
      {"clipPath", &TSVGSaxParser::FClippathCount},
      {"mask", &TSVGSaxParser::FMaskCount},
      {"symbol", &TSVGSaxParser::FSymbolCount},
      {"marker", &TSVGSaxParser::FMarkerCount},
      {"switch", &TSVGSaxParser::FSwitchCount},
      {"font-face", &TSVGSaxParser::FFontFaceCount},
      {"font", &TSVGSaxParser::FFontCount},
      {"glyph", &TSVGSaxParser::FGlyphCount},
      {"stop", &TSVGSaxParser::FStopCount},
      {"linearGradient", &TSVGSaxParser::FLinGradCount},
      {"radialGradient", &TSVGSaxParser::FRadGradCount},
      {"pattern", &TSVGSaxParser::FPatternCount},
  };
  // Counts elements that are not in the table too, so the total can be larger than the sum of the
  // single counts.
  ++FCount;
  auto it = counters.find(aLocalName);
  if (it != counters.end()) ++(this->*(it->second));
}

// Adds to whatever aLines already holds. The figures are those of the last parse that reset them,
// plus fragments read into a DOM node since.
void TSVGSaxParser::ReportStatistics(TStringList& aLines) const {
  auto line = [&aLines](const char* label, int64_t count) {
    aLines.Add(label + platform::rtl::IntToStr(count));
  };
  line("Svg elements: ", FSVGCount);
  line("Defs elements: ", FDefsCount);
  line("Group elements: ", FGroupCount);
  line("Switch elements: ", FSwitchCount);
  line("Rect elements: ", FRectCount);
  line("Circle elements: ", FCircleCount);
  line("Ellipse elements: ", FEllipseCount);
  line("Line elements: ", FLineCount);
  line("Polyline elements: ", FPolylineCount);
  line("Polygon elements: ", FPolygonCount);
  line("Paths elements: ", FPathCount);
  line("Use elements: ", FUseCount);
  line("Image elements: ", FImageCount);
  line("Spans elements: ", FSpanCount);
  line("TRef elements: ", FTRefCount);
  line("Text elements: ", FTextCount);
  line("Symbol elements: ", FSymbolCount);
  line("Marker elements: ", FMarkerCount);
  line("Fontface elements: ", FFontFaceCount);
  line("Font elements: ", FFontCount);
  line("Glyph elements: ", FGlyphCount);
  line("Stop elements: ", FStopCount);
  line("Lin. grad. elements: ", FLinGradCount);
  line("Rad. grad. elements: ", FRadGradCount);
  line("Pattern elements: ", FPatternCount);
  aLines.Add("");
  line("Filters: ", FFilterCount);
  line("Clippaths: ", FClippathCount);
  line("Masks: ", FMaskCount);
  aLines.Add("");
  line("Total elements: ", FCount);
  aLines.Add("Parsing time: " + platform::rtl::IntToStr(FParseTime) + "ms");
}

// ---------------------------------------------------------------------------

void SVGCheckValid(const std::string& aText) {
  TStringList lines;
  lines.SetText(aText);
  TMemoryStream stream;
  SaveLinesToStream(lines, stream, TEncoding::UTF8());
  // No handlers are attached, so no tree is built and the node limit does not apply. The reader's
  // exception is the verdict: returning normally means it accepted the text.
  TSVGXMLReader reader;
  reader.Parse(stream, TEncoding::UTF8(), TSVGSaxParser::kBufferSize);
}

namespace {

// The light DOM's documents load through this: a fresh parser per load,
// whose error record travels back with the exception.
class TSaxDomParser : public IZovDomParser {
 public:
  void ParseFile(const std::string& aFileName, IDOMDocument& aDoc,
                 TZovDomParseErrorRecord& aError) override {
    Run(aError, [&](TSVGSaxParser& parser) { parser.Parse(aFileName, aDoc); });
  }
  void ParseStream(TStream& aStream, IDOMDocument& aDoc,
                   TZovDomParseErrorRecord& aError) override {
    Run(aError, [&](TSVGSaxParser& parser) { parser.Parse(aStream, aDoc, nullptr); });
  }
  void ParseLines(const TStringList& aLines, IDOMDocument& aDoc,
                  TZovDomParseErrorRecord& aError) override {
    Run(aError, [&](TSVGSaxParser& parser) { parser.Parse(aLines, aDoc); });
  }

 private:
  // A parser per call and no members in this class mean that loads on several threads share
  // nothing through it. aError is written on failure alone.
  template <class Proc>
  static void Run(TZovDomParseErrorRecord& aError, Proc&& aProc) {
    TSVGSaxParser parser;
    try {
      aProc(parser);
    } catch (const Exception&) {
      // Copied out before the exception goes on, because the parser and its record are destroyed
      // as the stack unwinds.
      aError = parser.ErrorRecord();
      throw;
    }
  }
};

}  // namespace

void RegisterSaxParser() {
  // The DOM is given a bare pointer, so the object has to outlive this call. Being static, it is
  // also the same one when registration is repeated, as happens when start-up code calls this
  // after the initializer below.
  static TSaxDomParser parser;
  ZovDomSetParser(&parser);
}

namespace {
// Any program that links the parser has its documents load through it;
// start-up code should still call RegisterSaxParser, which also covers
// programs that reach the parser only through the DOM.
[[maybe_unused]] const bool kSaxParserRegistered = (RegisterSaxParser(), true);
}  // namespace

}  // namespace vekt
