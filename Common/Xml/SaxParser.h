#pragma once
// The SAX parser: drives a TSVGXMLReader and builds a DOM document from its
// events through the DOM interfaces (answered by the light DOM of Dom.h).
//
// Namespaces are resolved while building: every start tag opens a scope of
// prefix bindings, searched innermost first. A root element "svg" without a
// namespace is put in the SVG namespace. Parsing is bounded: element nesting
// (by the reader) and the total number of nodes built.
//
// The parser also serves the light DOM's documents: RegisterSaxParser()
// installs it as the parser their load, loadFromStream and loadxml use.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Iri.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/XMLReader.h"
#include "platform/xml/XMLDoc.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace vekt {

struct ISVGRoot;
struct ISVGXMLDocument;

inline constexpr const char* SSVGNamespaceURI = "http://www.w3.org/2000/svg";
inline constexpr const char* SXLinkNamespaceURI = "http://www.w3.org/1999/xlink";

// Supplies (or changes) the replacement text of an entity reference.
using TProcEntityRefEvent =
    std::function<void(const std::string& aEntityName, std::string& aEntityValue)>;

// Fetches an http(s) resource into aStream. The library itself never goes to
// the network; a program that wants remote resources supplies one.
using TSVGInternetLoader = std::function<void(const std::string& aUrl, platform::rtl::TStream& aStream)>;

// The prefix bindings one element declares; the empty prefix is the default
// namespace. A later binding of the same prefix replaces an earlier one.
class TNameSpaceList {
 public:
  void AddOrSetValue(std::string_view aPrefix, std::string_view aNamespaceURI);
  // Null when the prefix is not bound here.
  const std::string* Find(std::string_view aPrefix) const;
  bool IsEmpty() const { return FBindings.empty(); }
  void Clear();

 private:
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view aText) const { return std::hash<std::string_view>()(aText); }
  };
  // Beyond this many bindings the prefixes are looked up in an index.
  static constexpr size_t kIndexFrom = 16;

  // Elements bind one or two prefixes, if any: a flat list beats a map. A
  // start tag that binds thousands would make every binding and lookup a
  // scan of the list, so large scopes index their prefixes (position in
  // FBindings).
  std::vector<std::pair<std::string, std::string>> FBindings;
  std::unordered_map<std::string, size_t, THash, std::equal_to<>> FIndex;
};

class TSVGSaxParser {
 public:
  // Building stops with a parse error beyond this many nodes (elements,
  // attributes, text, comments...): enough for any real drawing, and well
  // below what would exhaust memory.
  static constexpr int64_t kMaxNodeCount = 10'000'000;
  static constexpr int kBufferSize = 16384;

  TSVGSaxParser();
  virtual ~TSVGSaxParser();
  TSVGSaxParser(const TSVGSaxParser&) = delete;
  TSVGSaxParser& operator=(const TSVGSaxParser&) = delete;

  // Root entry points: each asks aSVGRoot for a new document, adds it to
  // the root (where it stays when loading fails) and loads it through the
  // document's DOM vendor, which finds the encoding from the text
  // (aEncoding is not used). Load failures are raised. The statistics are
  // reset and ParseTime measures the load.
  // A file name is taken as it is ("#", "?" and "%" name no IRI parts).
  void Parse(const std::string& aFileName, ISVGRoot* aSVGRoot,
             const platform::rtl::TEncoding* aEncoding);
  // An empty stream (nothing after its position) makes no document.
  void Parse(platform::rtl::TStream& aStream, ISVGRoot* aSVGRoot,
             const platform::rtl::TEncoding* aEncoding);
  // The lines as UTF-8.
  void Parse(const platform::rtl::TStringList& aStrings, ISVGRoot* aSVGRoot);
  // Loads by scheme: data: payloads of type image/svg+xml ("Invalid data
  // mimetype" otherwise), http(s) through LoadFromInternet, res: module
  // resources, files; fragments and malformed IRIs raise "Invalid Iri".
  void ParseInternal(const TSVGIri& aIri, ISVGRoot* aSVGRoot,
                     const platform::rtl::TEncoding* aEncoding);

  // Parses into aDoc. Failures fill the error record and are raised again:
  // reader errors as EXmlReaderException, IRI errors ("Invalid Iri",
  // "Invalid data mimetype", "Loading resources from internet is
  // disabled.") as Exception. Nodes built before an error stay in aDoc.
  void Parse(const TSVGIri& aIri, IDOMDocument& aDoc);
  void Parse(const std::string& aFileName, IDOMDocument& aDoc);
  // A null encoding lets the text's mark and declaration decide.
  void Parse(platform::rtl::TStream& aStream, IDOMDocument& aDoc,
             const platform::rtl::TEncoding* aEncoding);
  // The lines as UTF-8.
  void Parse(const platform::rtl::TStringList& aStrings, IDOMDocument& aDoc);

  // Parses the text aValue (elements, text, comments) below aParent of aDoc,
  // with the SVG namespace as the default. The first top-level element
  // becomes aDoc's document element when it has none. Failures are recorded
  // and raised, as for Parse; what was built before the error stays.
  void ParseFragment(const std::string& aValue, IDOMDocument& aDoc, IDOMNode& aParent);
  // Adds the elements, text and comments of the SVG fragment aValue at the
  // end of aParent's children, through aParent's document (so elements get
  // their node classes). The fragment sees the SVG namespace as default and
  // for the prefix svg, plus what it declares itself. Blank text does
  // nothing. The fragment is parsed completely first: one with an error
  // adds nothing and raises the parse error.
  void ParseFragment(const std::string& aValue, platform::xml::IXMLNode& aParent);

  // Fills aStream with the resource at aUrl through aLoader; without a
  // loader raises Exception "Loading resources from internet is disabled.".
  static void LoadFromInternet(const std::string& aUrl, platform::rtl::TStream& aStream,
                               const TSVGInternetLoader& aLoader = nullptr);
  // Copies the registered RCDATA resource aName into aStream and rewinds it;
  // raises EResNotFound when there is none.
  static void LoadFromResource(const std::string& aName, platform::rtl::TStream& aStream);

  void ResetError() { SetError(0, "", 0, 0, "", "", 0); }
  void SetError(int aCode, const std::string& aReason, int aLine, int aLinePos,
                const std::string& aSrcText, const std::string& aUrl, int aFilePos);
  int ErrorCode() const { return FErrorCode; }
  const std::string& ErrorReason() const { return FErrorReason; }
  int ErrorLine() const { return FErrorLine; }
  int ErrorLinePos() const { return FErrorLinePos; }
  const std::string& ErrorSrcText() const { return FErrorSrcText; }
  const std::string& ErrorUrl() const { return FErrorUrl; }
  int ErrorFilePos() const { return FErrorFilePos; }
  // The error record in the form the DOM documents keep.
  TZovDomParseErrorRecord ErrorRecord() const;

  // Element counts of the last Parse (ParseFragment adds to them) and its
  // duration in milliseconds.
  void InitStats();
  void ReportStatistics(platform::rtl::TStringList& aLines) const;
  uint32_t ParseTime() const { return FParseTime; }

  const TProcEntityRefEvent& OnEntityRef() const { return FOnEntityRef; }
  void SetOnEntityRef(TProcEntityRefEvent aValue) { FOnEntityRef = std::move(aValue); }
  const TSVGInternetLoader& InternetLoader() const { return FInternetLoader; }
  void SetInternetLoader(TSVGInternetLoader aValue) { FInternetLoader = std::move(aValue); }
  // Lowers the node bound (for callers with tighter memory budgets).
  int64_t MaxNodeCount() const { return FMaxNodeCount; }
  void SetMaxNodeCount(int64_t aValue) { FMaxNodeCount = aValue; }

 protected:
  void Init(TSVGXMLReader& aReader, IDOMDocument& aDoc, const TSVGIri& aIri,
            const platform::rtl::TEncoding* aEncoding);

  virtual void DoCData(TSVGXMLReader& aSender, const std::string& aText);
  virtual void DoComment(TSVGXMLReader& aSender, const std::string& aComment);
  virtual void DoDocTypeStart(TSVGXMLReader& aSender, platform::rtl::TStringList& aTags);
  virtual void DoDocTypeEnd(TSVGXMLReader& aSender);
  virtual void DoEntity(TSVGXMLReader& aSender, const std::string& aEntityName,
                        const std::string& aEntityValue, const std::string& aPublicId,
                        const std::string& aSystemId, const std::string& aNotationName);
  virtual void DoElementStart(TSVGXMLReader& aSender, const std::string& aName,
                              platform::rtl::TStringList& aAttributes, bool& aIsEmptyTag);
  virtual void DoElementEnd(TSVGXMLReader& aSender, const std::string& aName);
  virtual void DoEntityRef(TSVGXMLReader& aSender, const std::string& aEntityName,
                           std::string& aEntityValue);
  virtual void DoProcessingInstruction(TSVGXMLReader& aSender, const std::string& aTarget,
                                       platform::rtl::TStringList& aAttributes);
  virtual void DoText(TSVGXMLReader& aSender, const std::string& aText);
  virtual void DoXMLDeclarationEvent(TSVGXMLReader& aSender,
                                     platform::rtl::TStringList& aAttributes);
  void DoError(TSVGXMLReader& aSender, int aCode, const std::string& aReason, int aLine,
               int aLinePos, const std::string& aSrcText, const std::string& aUrl, int aFilePos,
               bool& aException);

 private:
  // Runs aBody; on a general exception fills an empty error record with
  // aUrl, drops the namespace scopes left open, and raises again.
  template <class Body>
  void Guarded(const std::string& aUrl, Body&& aBody);
  void ParseStreamWith(TSVGXMLReader& aReader, platform::rtl::TStream& aStream,
                       const platform::rtl::TEncoding* aEncoding);
  // A new document of the root with that IRI, already in the root's list.
  static RefPtr<ISVGXMLDocument> CreateDocument(ISVGRoot* aSVGRoot, const TSVGIri& aIri);
  void Finish();

  TNameSpaceList& PushScope();
  void PopScope();
  void ResetScopes() { FScopeDepth = 0; }
  // The URI bound to aPrefix in the open scopes, innermost first; null when
  // unbound.
  const std::string* LookupNamespace(std::string_view aPrefix) const;
  void CheckExpandedNames(TSVGXMLReader& aReader, const platform::rtl::TStringList& aAttributes);
  void AppendNode(const RefPtr<IDOMNode>& aNode);
  // AppendNode for a node of the light DOM (aOwn is aNode's own class).
  void AppendOwnNode(const RefPtr<IDOMNode>& aNode, TZovDomNode* aOwn);
  // Moves the current parent; the light DOM's own class of it is kept
  // beside it so that building into a light DOM document needs no type
  // queries per node.
  void SetParent(IDOMNode* aParent);
  void SetOwnParent(TZovDomNode* aParent);
  void CountNode();
  void CountElement(std::string_view aLocalName);

  const platform::rtl::TEncoding* FEncoding = nullptr;
  TSVGIri FCurrentIri;
  // Borrowed during a parse only (the caller holds the document, the tree
  // holds the parent); cleared when it ends.
  IDOMDocument* FCurrentDoc = nullptr;
  IDOMNode* FCurrentParent = nullptr;
  // The same two as light DOM classes; null when they are of another DOM.
  TZovDomDocument* FOwnDoc = nullptr;
  TZovDomNode* FOwnParent = nullptr;
  // Scopes above FScopeDepth are kept so their storage is reused.
  std::vector<TNameSpaceList> FNamespaceStack;
  size_t FScopeDepth = 0;
  // The attributes of the start tag being read, handed to a light DOM
  // element at once; kept so its storage is reused.
  std::vector<TZovDomAttrText> FParsedAttributes;
  // Namespace URI and local name of a start tag's prefixed attributes.
  std::vector<std::pair<std::string_view, std::string_view>> FExpandedNames;
  bool FHasDocumentElement = false;
  TProcEntityRefEvent FOnEntityRef;
  TSVGInternetLoader FInternetLoader;
  int64_t FNodeCount = 0;
  int64_t FMaxNodeCount = kMaxNodeCount;

  int32_t FSVGCount = 0, FDefsCount = 0, FGroupCount = 0, FRectCount = 0, FLineCount = 0,
          FCircleCount = 0, FEllipseCount = 0, FPolylineCount = 0, FPolygonCount = 0,
          FPathCount = 0, FUseCount = 0, FImageCount = 0, FSpanCount = 0, FTRefCount = 0,
          FTextCount = 0, FFilterCount = 0, FClippathCount = 0, FMaskCount = 0,
          FSymbolCount = 0, FMarkerCount = 0, FSwitchCount = 0, FFontFaceCount = 0,
          FFontCount = 0, FGlyphCount = 0, FStopCount = 0, FLinGradCount = 0,
          FRadGradCount = 0, FPatternCount = 0, FCount = 0;
  uint32_t FParseTime = 0;

  int FErrorCode = 0;
  std::string FErrorReason;
  int FErrorLine = 0;
  int FErrorLinePos = 0;
  std::string FErrorSrcText;
  std::string FErrorUrl;
  int FErrorFilePos = 0;
};

// Returns for well-formed text; raises EXmlReaderException otherwise.
void SVGCheckValid(const std::string& aText);

// Installs TSVGSaxParser as the parser of the light DOM's documents.
// Idempotent and thread-safe.
void RegisterSaxParser();

}  // namespace vekt
