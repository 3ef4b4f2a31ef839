/*
 * Keeps a root's list of documents with one of them current, resolves references from elements to
 * other documents and files, and passes animation, pointer events and logging on for the current
 * document. A reference goes from FindResource or TryFindElement through ResolveIri to
 * LoadResource, which asks the application's handler first and then reads the disk or the network.
 * The current document is known only by its IRI in FCurDocID, so GetDoc looks it up on each call.
 * Methods holding FCriticalSection call others that take it again, so the lock must be reentrant.
 */
#include "Common/Elements/Root.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "Common/Core/CssParser.h"
#include "Common/Core/FileAccess.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Core/StringParser.h"
#include "Common/Elements/Events.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Structure.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/SchemaWriter.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Stream.h"

namespace vekt {

namespace {

using platform::rtl::TBytesStream;
using platform::rtl::TMemoryStream;
using platform::rtl::TStream;
using TLock = std::lock_guard<platform::rtl::TCriticalSection>;

// Files referenced by documents are read whole into memory: anything larger
// is refused rather than exhausting memory.
constexpr uintmax_t kMaxResourceFileSize = uintmax_t{512} * 1024 * 1024;

}  // namespace

// Keeps an IRI on the list of resources being loaded while its load runs.
class TSVGRoot::TResourceScope {
 public:
  // The IRI goes on the list for as long as the scope lives; LoadResource and LoadRefusedByNesting
  // search that list for circles and take its length as the nesting depth.
  TResourceScope(TSVGRoot& aRoot, const TSVGIri& aIri) : FRoot(aRoot) {
    FRoot.FLoadingList.push_back(aIri);
  }
  // Loads nest strictly, so the last entry is this scope's own, also when a load ends by an
  // exception.
  ~TResourceScope() { FRoot.FLoadingList.pop_back(); }
  // A copy would pop a second entry, one that belongs to an outer load.
  TResourceScope(const TResourceScope&) = delete;
  TResourceScope& operator=(const TResourceScope&) = delete;

 private:
  TSVGRoot& FRoot;
};

// ---------------------------------------------------------------------------
// Lifecycle

TSVGRoot::TSVGRoot()
    : FEventManager(MakeRef<TSVGEventManager>()) {
  // Must exist before DoClear, which calls Init on it without a null check.
  FState.CSA = MakeRef<TSVGStyleAttributes>();
  FDOMVendor = RegisterZovDomVendor();
  RegisterSaxParser();
  DoClear();
}

// The observers go first, so none is told of what follows. The lock covers only this body; the
// members are destroyed after it is released.
TSVGRoot::~TSVGRoot() {
  TLock lock(FCriticalSection);
  FObserverList.clear();
  FState.CSA->Init();
  FSystemDefs = nullptr;
  FState.CGB = nullptr;
  FState.CBB = nullptr;
  FState.RBStack.clear();
  // Documents are not told that the list goes (no notification runs from a
  // destructor), but one that outlives the root must not keep a link to it.
  for (const RefPtr<ISVGXMLDocument>& doc : FDocList) doc->SetSVGRoot(nullptr);
  FDocPaths.clear();
  FDocFilings.clear();
  FDocList.clear();
  FSchemaWriter.reset();
}

// The locking form of DoClear. The constructor and Assign call DoClear directly, Assign because it
// already holds the lock.
void TSVGRoot::Clear() {
  TLock lock(FCriticalSection);
  DoClear();
}

// Returns the root to its empty state but keeps what the application configured: render options,
// budget limits, handlers and observers stay as they are.
void TSVGRoot::DoClear() {
  FState.RenderMode = TSVGRenderMode();
  FVersion = 0;
  FAnimationSampleTime = 0;
  if (FEventManager) FEventManager->Clear();
  // Each document is removed through DocListRemoveAt, so it loses its font collections and its
  // link to this root.
  DocListClear();
  // Removal unsets the current IRI only when a listed document carries it; an IRI that names no
  // listed document has to be dropped here.
  FCurDocID = TSVGIri();
  FSystemDefs = nullptr;
  FEventTypeSet = TSVGEventTypeSet();
  FParentBounds = TSVGRect::CreateUndefined();
  FParentViewportSettings = TSVGViewPortSettings::InitUndefined();
  FState.CBBox = TSVGRect::CreateUndefined();
  FState.CSA->Init();
  FUpdateRectList.clear();
  FState.UpdateRectIndex = -1;
  // The initial matrix comes first because the current one is copied from it.
  FInitialCTM = TSVGMatrix::CreateIdentity();
  FState.CTM = FInitialCTM;
  FState.ClippathRendering = 0;
  FState.LoggedOnce.clear();
  // Forgetting the failures lets every refused or missing file be tried again after a clear.
  FFailedLoads.clear();
  FSchemaWriter.reset();
}

// Makes this root a copy of another TSVGRoot: options, limits and the event handler are taken
// over, the own documents dropped, and the source's active documents cloned in list order. Any
// other kind of source, and the root itself, is ignored. Both locks are held throughout, so
// neither list changes during the copy.
void TSVGRoot::Assign(IInterface* Source) {
  auto* source = dynamic_cast<TSVGRoot*>(Source);
  if (!source || source == this) return;
  TLock lock(FCriticalSection);
  TLock sourceLock(source->FCriticalSection);
  FRenderOptions = source->FRenderOptions;
  FState.Budget.Limits = source->FState.Budget.Limits;
  FOnEvent = source->FOnEvent;
  DoClear();
  for (const RefPtr<ISVGXMLDocument>& sourceDoc : source->FDocList) {
    if (!sourceDoc->GetActive()) continue;
    RefPtr<ISVGXMLDocument> doc = CreateSVGXMLDocument(true);
    // Set before DocListAdd, which files the document under the path it has at that moment.
    doc->SetIri(sourceDoc->GetIri());
    DocListAdd(doc.get());
    CloneXMLDocument(sourceDoc.get(), doc.get());
  }
  // Set last, since DoClear emptied it and DocListAdd, unlike DocAdd, does not choose a current
  // document. If the source's current document was inactive it was not cloned, and GetDoc then
  // finds nothing under this IRI.
  FCurDocID = source->FCurDocID;
}

// Without a root element the document comes back with no DOM tree, ready for LoadFromStream; with
// one it gets a new DOM document holding a single empty svg element.
RefPtr<ISVGXMLDocument> TSVGRoot::CreateSVGXMLDocument(bool aWithRootElement) {
  RefPtr<TSVGXMLDocument> doc = TSVGXMLDocument::Create();
  doc->SetDOMVendor(FDOMVendor);
  if (aWithRootElement) {
    platform::xml::TDOMVendor* vendor = FDOMVendor ? FDOMVendor : platform::xml::GetDOMVendor("");
    RefPtr<IDOMImplementation> implementation = vendor->DOMImplementation();
    RefPtr<IDOMDocument> dom =
        implementation ? implementation->createDocument("", "", nullptr) : nullptr;
    // Reached both when the vendor has no implementation and when that implementation returns no
    // document.
    if (!dom) throw Exception("The DOM vendor \"" + vendor->Description() + "\" made no document");
    doc->SetDOMDocument(dom);
    doc->GetNode()->AddChild("svg", SSVGNamespaceURI);
  }
  return doc;
}

RefPtr<IXMLNode> TSVGRoot::CreateTextNode(const std::string& aText) {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  if (!doc || !doc->GetActive()) return nullptr;
  return doc->CreateNode(aText, platform::xml::ntText, "");
}

// ---------------------------------------------------------------------------
// Document list

void TSVGRoot::ListNotify(ISVGXMLDocument* aDoc, bool aAdded) {
  auto* fontSource = dynamic_cast<ISVGFontSource*>(aDoc);
  if (aAdded) {
    // Linked before the fonts are registered, so a failure there is logged for a document that
    // already belongs to this root.
    aDoc->SetSVGRoot(this);
    if (!fontSource) return;
    // Without the back end's fonts the document still shows, with its own.
    try {
      RegisterFontCollections(fontSource);
    } catch (const Exception& e) {
      LogMsg(aDoc, e.Message());
    }
    return;
  }
  if (fontSource) fontSource->ClearCollectionList();
  // No other document takes its place: GetDoc looks for an unset IRI until DocAdd, DocFindOrLoad
  // or SelectDoc sets a new one.
  if (aDoc->GetIri() == FCurDocID) FCurDocID = TSVGIri();
  aDoc->SetSVGRoot(nullptr);
}

// Appends without looking for duplicates, which DocAdd does beforehand. The counter is raised
// before use, so orders start at 1 and 0 stays free to mean "not filed" in DocPathsUnfile.
void TSVGRoot::DocListAdd(ISVGXMLDocument* aDoc) {
  FDocList.emplace_back(aDoc);
  DocPathsFile(aDoc, std::hash<std::string>()(aDoc->GetIriPath()), ++FDocAdditions);
  ListNotify(aDoc, true);
}

void TSVGRoot::DocListRemoveAt(size_t aIndex) {
  // This reference keeps the document alive after its list entry is erased, as the two calls below
  // still use it.
  RefPtr<ISVGXMLDocument> doc = FDocList[aIndex];
  FDocList.erase(FDocList.begin() + static_cast<ptrdiff_t>(aIndex));
  DocPathsUnfile(doc.get());
  ListNotify(doc.get(), false);
}

// Records a document twice: in FDocFilings by its pointer, and in FDocPaths under the hash of its
// path, sorted by order of addition. If a path holds orders 2 and 5 and a document of order 3 is
// renamed to it, upper_bound places it between them, so DocByPath still meets the earliest
// addition first.
void TSVGRoot::DocPathsFile(ISVGXMLDocument* aDoc, size_t aPathHash, uint64_t aOrder) {
  FDocFilings[aDoc] = TDocFiling{aPathHash, aOrder};
  std::vector<TDocPathEntry>& entries = FDocPaths[aPathHash];
  const auto place = std::upper_bound(entries.begin(), entries.end(), aOrder,
                                      [](uint64_t aOne, const TDocPathEntry& aEntry) { return aOne < aEntry.Order; });
  entries.insert(place, TDocPathEntry{aOrder, aDoc});
}

// Looks the document up under the hash it was filed with, not the hash of its present path,
// because its IRI may have changed since. Returns its order so that DocIriChanged can file it
// again in the same place, or 0 if it was not filed.
uint64_t TSVGRoot::DocPathsUnfile(const ISVGXMLDocument* aDoc) {
  const auto filing = FDocFilings.find(aDoc);
  if (filing == FDocFilings.end()) return 0;
  const uint64_t order = filing->second.Order;
  const auto path = FDocPaths.find(filing->second.PathHash);
  if (path != FDocPaths.end()) {
    std::vector<TDocPathEntry>& entries = path->second;
    std::erase_if(entries, [aDoc](const TDocPathEntry& aEntry) { return aEntry.Doc == aDoc; });
    // A path without documents leaves the map, so renames and removals do not pile up empty
    // entries.
    if (entries.empty()) FDocPaths.erase(path);
  }
  FDocFilings.erase(filing);
  return order;
}

// Takes no lock; callers hold it. With several documents on one path the one added first wins.
ISVGXMLDocument* TSVGRoot::DocByPath(const std::string& aPath) const {
  const auto path = FDocPaths.find(std::hash<std::string>()(aPath));
  if (path == FDocPaths.end()) return nullptr;
  for (const TDocPathEntry& entry : path->second) {
    // Different paths can share a hash, so the path itself decides.
    if (entry.Doc->GetIriPath() == aPath) return entry.Doc;
  }
  return nullptr;
}

// Removes from the back, so no remaining entry has to move and the index stays valid while the
// list shrinks.
void TSVGRoot::DocListClear() {
  while (!FDocList.empty()) DocListRemoveAt(FDocList.size() - 1);
}

void TSVGRoot::DocAdd(ISVGXMLDocument* aDoc) {
  if (!aDoc) return;
  TLock lock(FCriticalSection);
  // Done before the duplicate test, so adding an already listed document again still makes it
  // current when none is.
  if (FCurDocID.IsEmpty()) FCurDocID = aDoc->GetIri();
  if (FDocFilings.contains(aDoc)) return;
  DocListAdd(aDoc);
}

void TSVGRoot::DocRemove(ISVGXMLDocument* aDoc) {
  if (!aDoc) return;
  TLock lock(FCriticalSection);
  // Applies also to a document that is not in the list but carries the current IRI.
  if (aDoc->GetIri() == FCurDocID) FCurDocID = TSVGIri();
  if (!FDocFilings.contains(aDoc)) return;
  const auto place = std::find_if(FDocList.begin(), FDocList.end(),
                                  [aDoc](const RefPtr<ISVGXMLDocument>& aListed) { return aListed.get() == aDoc; });
  // The search cannot miss: a document is in FDocFilings exactly while it is in FDocList.
  DocListRemoveAt(static_cast<size_t>(place - FDocList.begin()));
}

// Moves a listed document to its new path in the index and keeps its order of addition. Nothing
// happens for an unlisted document or an unchanged path hash. FCurDocID is left alone, so it may
// still name the old path.
void TSVGRoot::DocIriChanged(ISVGXMLDocument* aDoc) {
  TLock lock(FCriticalSection);
  const auto filing = FDocFilings.find(aDoc);
  const size_t pathHash = std::hash<std::string>()(aDoc->GetIriPath());
  if (filing == FDocFilings.end() || filing->second.PathHash == pathHash) return;
  const uint64_t order = DocPathsUnfile(aDoc);
  DocPathsFile(aDoc, pathHash, order);
}

// Compares only the path of the IRI, so query and fragment play no part. The index holds until the
// list next changes; -1 means no such document.
int TSVGRoot::DocIndex(const TSVGIri& aIri) {
  TLock lock(FCriticalSection);
  const ISVGXMLDocument* doc = DocByPath(aIri.GetPath());
  if (!doc) return -1;
  const auto place = std::find_if(FDocList.begin(), FDocList.end(),
                                  [doc](const RefPtr<ISVGXMLDocument>& aListed) { return aListed.get() == doc; });
  return static_cast<int>(place - FDocList.begin());
}

// The result is counted while the lock is held, so the document stays alive for the caller even if
// another thread then removes it.
bool TSVGRoot::DocTryFind(const TSVGIri& aIri, RefPtr<ISVGXMLDocument>& aDoc) {
  TLock lock(FCriticalSection);
  aDoc = DocByPath(aIri.GetPath());
  return aDoc != nullptr;
}

RefPtr<ISVGXMLDocument> TSVGRoot::GetDoc() {
  TLock lock(FCriticalSection);
  RefPtr<ISVGXMLDocument> doc;
  DocTryFind(FCurDocID, doc);
  return doc;
}

RefPtr<ISVGXMLDocument> TSVGRoot::DocFindOrLoad(const TSVGIri& aIri) {
  return DocFindOrLoad(nullptr, aIri);
}

// Returns the listed document with this path or loads it, and makes a newly loaded one current; an
// already listed one does not become current. The lock is held through the whole load because
// FLoadingList, FLoadHandlerOnly and FCurDocID describe the one load in progress. A failed load
// yields null and is remembered, so a drawing that refers to a missing file many times does not
// search for it each time.
RefPtr<ISVGXMLDocument> TSVGRoot::DocFindOrLoad(ISVGReferer* aReferer, const TSVGIri& aIri) {
  TLock lock(FCriticalSection);
  RefPtr<ISVGXMLDocument> doc;
  if (DocTryFind(aIri, doc)) return doc;
  // A failure that depends on where the load happens is not the file's: it
  // is tried again from elsewhere.
  const bool nestingRefused = LoadRefusedByNesting(aReferer, aIri);
  const std::string failedKey = nestingRefused ? std::string() : FailedLoadKey(aReferer, aIri);
  const bool failedBefore = !nestingRefused && FFailedLoads.contains(failedKey);
  // After an earlier failure only the application's handler could give another answer; without one
  // the null result stands.
  if (failedBefore && !FOnLoadExternalResource) return doc;
  // DocAdd can make the new document current before a later step raises; the catch below puts this
  // value back.
  const TSVGIri savedCurDocID = FCurDocID;
  const size_t count = FDocList.size();
  try {
    TValueScope handlerOnly(FLoadHandlerOnly, failedBefore);
    const bool loaded = LoadResource(aReferer, aIri, [this, aReferer](ISVGRoot*, TSVGMimeType, TStream& aStream) {
      RefPtr<ISVGXMLDocument> loadedDoc = CreateSVGXMLDocument(false);
      // Measured before parsing, which moves the stream position.
      const int64_t bytes = aStream.GetSize() - aStream.GetPosition();
      loadedDoc->LoadFromStream(aStream);
      DocAdd(loadedDoc.get());
      // Files whose elements name elements of further files would
      // otherwise load documents without end while a render draws them.
      SVGChargeDocumentLoad(this, dynamic_cast<ISVGElement*>(aReferer), bytes, loadedDoc->GetElementCount());
    });
    if (loaded && FDocList.size() > count) {
      // DocAdd runs only after the parse, so any document loaded during the parse stands earlier
      // in the list and the last entry is the one asked for.
      doc = FDocList.back();
      doc->SetIri(aIri);
      FCurDocID = aIri;
    }
  } catch (const Exception& e) {
    // The reference simply does not resolve; the log tells why.
    FCurDocID = savedCurDocID;
    doc = nullptr;
    LogFor(aReferer, e.Message());
  }
  if (!nestingRefused) {
    if (doc) {
      FFailedLoads.erase(failedKey);
    } else {
      FFailedLoads.insert(failedKey);
    }
  }
  return doc;
}

std::string TSVGRoot::FailedLoadKey(ISVGReferer* aReferer, const TSVGIri& aIri) {
  RefPtr<ISVGXMLDocument> refererDoc = aReferer ? aReferer->GetDoc() : nullptr;
  std::string key = aReferer ? (refererDoc ? "d" + refererDoc->GetIri().AsString() : std::string("r")) : "-";
  key += '\n';
  key += aIri.GetPath();
  return key;
}

// Repeats LoadResource's tests for self-reference, depth and circles without logging, so that
// DocFindOrLoad can tell such refusals from failures of the file. The two sets of tests must stay
// alike, or a passing refusal would be remembered as a failed file.
bool TSVGRoot::LoadRefusedByNesting(ISVGReferer* aReferer, const TSVGIri& aIri) const {
  RefPtr<ISVGXMLDocument> refererDoc = aReferer ? aReferer->GetDoc() : nullptr;
  if (refererDoc && aIri.IsSameResource(refererDoc->GetIri())) return true;
  if (FLoadingList.size() >= kMaxResourceDepth) return true;
  return std::any_of(FLoadingList.begin(), FLoadingList.end(),
                     [&](const TSVGIri& iri) { return aIri.IsSameResource(iri); });
}

// Makes a document current. Without a fragment it must already be listed, otherwise the result is
// false and nothing changes. With one, a small document is made whose only content is a use
// element pointing at the target: /a/b.svg#icon gets a wrapper with path /a/b.svg/icon. Selecting
// the same IRI again reuses that wrapper. The target is not looked up here, so true does not mean
// that it exists.
bool TSVGRoot::SelectDoc(const TSVGIri& aAbsIri) {
  TLock lock(FCriticalSection);
  if (aAbsIri.GetFragment().empty()) {
    if (!DocByPath(aAbsIri.GetPath())) return false;
    FCurDocID = aAbsIri;
    return true;
  }
  const TSVGIri wrapperIri = TSVGIri::Create(
      aAbsIri.GetScheme(), aAbsIri.GetUserInfo(), aAbsIri.GetHost(), aAbsIri.GetPort(),
      aAbsIri.GetQuery(), aAbsIri.GetPath() + "/" + aAbsIri.GetFragment(), "");
  if (DocByPath(wrapperIri.GetPath())) {
    FCurDocID = wrapperIri;
    return true;
  }
  RefPtr<ISVGXMLDocument> wrapper = CreateSVGXMLDocument(true);
  wrapper->SetIri(wrapperIri);
  FCurDocID = wrapperIri;
  DocAdd(wrapper.get());
  RefPtr<IXMLNode> svg = wrapper->GetDocumentElement();
  RefPtr<IXMLNode> use = svg->AddChild("use", SSVGNamespaceURI);
  use->SetAttribute("href", aAbsIri.AsString());
  return true;
}

TSVGIri TSVGRoot::GetIri() {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  return doc ? doc->GetIri() : TSVGIri();
}

// Tells whether a current document is found, not whether it has any content.
bool TSVGRoot::GetIsEmpty() { return GetDoc() == nullptr; }

RefPtr<ISVG> TSVGRoot::GetSVG() {
  RefPtr<ISVG> svg;
  TryGetSVG(svg);
  return svg;
}

bool TSVGRoot::TryGetSVG(RefPtr<ISVG>& aSVG) {
  // Cleared first, so a failed call does not leave the caller's earlier element in place.
  aSVG = nullptr;
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  if (!doc || !doc->GetActive()) return false;
  // The engine's own svg class is reached by a short cast down its class
  // line, asked by element type first; any other node by the cast across
  // its interfaces.
  TXMLNode* node = DocumentElementOf(*doc);
  TSVGElement* element = SVGElementOf(node);
  ISVG* svg = element && element->GetElementType() == elSVG ? dynamic_cast<TSVG*>(element) : nullptr;
  if (!svg && node) svg = dynamic_cast<ISVG*>(node);
  aSVG = RefPtr<ISVG>(svg);
  return aSVG != nullptr;
}

std::string TSVGRoot::GetID() {
  RefPtr<ISVG> svg = GetSVG();
  return svg ? svg->GetID() : std::string();
}

const platform::rtl::TStringList& TSVGRoot::GetElementIndex() {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  // FEmptyIndex is a member because the returned reference must outlive the call.
  return doc ? doc->GetElementIndex() : FEmptyIndex;
}

bool TSVGRoot::HasSMILAnimation() {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  return doc && doc->HasSMILAnimation();
}

bool TSVGRoot::HasCSSAnimation() {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  return doc && doc->GetActive() && doc->HasCSSAnimation();
}

// ---------------------------------------------------------------------------
// Elements and resources

RefPtr<ISVGElement> TSVGRoot::FindElement(const std::string& aID) {
  RefPtr<ISVGElement> element;
  if (aID.empty()) return element;
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  if (doc) doc->ElementTryFind(aID, element);
  return element;
}

// This and the typed lookups below return null both for an unknown ID and for an element of
// another kind.
RefPtr<ISVGObject> TSVGRoot::GetObject(const std::string& aID) {
  return Supports<ISVGObject>(FindElement(aID));
}
RefPtr<ISVGGroup> TSVGRoot::GetGroup(const std::string& aID) {
  return Supports<ISVGGroup>(FindElement(aID));
}
RefPtr<ISVGUse> TSVGRoot::GetUse(const std::string& aID) {
  return Supports<ISVGUse>(FindElement(aID));
}
RefPtr<ISVGImage> TSVGRoot::GetImage(const std::string& aID) {
  return Supports<ISVGImage>(FindElement(aID));
}
RefPtr<ISVGPath> TSVGRoot::GetPath(const std::string& aID) {
  return Supports<ISVGPath>(FindElement(aID));
}
RefPtr<ISVGText> TSVGRoot::GetText(const std::string& aID) {
  return Supports<ISVGText>(FindElement(aID));
}
RefPtr<ISVGRect> TSVGRoot::GetRect(const std::string& aID) {
  return Supports<ISVGRect>(FindElement(aID));
}

// Resolves in two steps, first against the referer's base IRI, then against its document's IRI, so
// a base may itself be relative. With base img/ in document /d/a.svg, x.png becomes img/x.png and
// then /d/img/x.png. Without a referer the IRI is returned unchanged.
TSVGIri TSVGRoot::ResolveIri(ISVGReferer* aReferer, const TSVGIri& aIri) {
  if (!aReferer) return aIri;
  TSVGIri result = aIri;
  const TSVGIri base = aReferer->GetBaseIri();
  if (!base.IsEmpty()) result = TSVGIri::AbsIri(base, result);
  if (RefPtr<ISVGXMLDocument> doc = aReferer->GetDoc()) result = TSVGIri::AbsIri(doc->GetIri(), result);
  return result;
}

void TSVGRoot::LogFor(ISVGReferer* aReferer, const std::string& aMsg) {
  RefPtr<ISVGXMLDocument> doc = aReferer ? aReferer->GetDoc() : nullptr;
  LogMsg(doc.get(), aMsg);
}

// Finds the element an IRI names from where the referer stands. A bare fragment is searched in the
// referer's own document; any other IRI is made absolute and its document found or loaded. With a
// fragment the result is the element of that ID, without one the document element.
bool TSVGRoot::TryFindElement(ISVGReferer* aReferer, const TSVGIri& aIri,
                              RefPtr<ISVGElement>& aRefElement) {
  aRefElement = nullptr;
  if (aIri.IsEmpty()) return false;
  if (aIri.GetPath().empty()) {
    RefPtr<ISVGXMLDocument> doc = aReferer ? aReferer->GetDoc() : nullptr;
    return doc && doc->ElementTryFind(aIri.GetFragment(), aRefElement);
  }
  const TSVGIri absIri = ResolveIri(aReferer, aIri);
  // A reference into the referer's own document by its full name needs no
  // load (that document need not be in the list).
  RefPtr<ISVGXMLDocument> doc = aReferer ? aReferer->GetDoc() : nullptr;
  if (doc && !absIri.IsSameResource(doc->GetIri())) doc = nullptr;
  if (!doc) {
    // Held across both the saved current IRI and the load, so no other thread sees the loaded
    // document as current for a moment.
    TLock lock(FCriticalSection);
    // A loaded document becomes current; the current one stays so here.
    TValueScope current(FCurDocID, FCurDocID);
    doc = DocFindOrLoad(aReferer, absIri);
  }
  if (!doc) return false;
  if (!aIri.GetFragment().empty()) return doc->ElementTryFind(aIri.GetFragment(), aRefElement);
  if (!doc->GetActive()) return false;
  RefPtr<IXMLNode> documentElement = doc->GetDocumentElement();
  aRefElement = Supports<ISVGElement>(documentElement);
  return aRefElement != nullptr;
}

bool TSVGRoot::TryFindElement(ISVGAttribute* aAttr, const TSVGIri& aIri,
                              RefPtr<ISVGElement>& aRefElement) {
  aRefElement = nullptr;
  if (aIri.IsEmpty()) return false;
  // The attribute's owner element serves as referer when it can. Otherwise only the fragment
  // counts, and it is searched in the current document.
  if (auto* referer = dynamic_cast<ISVGReferer*>(aAttr ? aAttr->GetParentNode() : nullptr))
    return TryFindElement(referer, aIri, aRefElement);
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  return doc && doc->ElementTryFind(aIri.GetFragment(), aRefElement);
}

// Parses the text and hands over to FindResourceIri. Text that is no valid IRI is logged and
// treated as not found, so callers need not catch the parser's exception.
bool TSVGRoot::FindResource(ISVGReferer* aReferer, const std::string& aUrl,
                            const TProcLoadResource& aProcLoadResource,
                            const TProcFindElement& aProcFindElement) {
  if (aUrl.empty()) return false;
  TSVGIri iri;
  try {
    iri = TSVGIri::Create(aUrl);
  } catch (const ESvgParserException& e) {
    LogFor(aReferer, e.Message());
    return false;
  }
  return FindResourceIri(aReferer, iri, aProcLoadResource, aProcFindElement);
}

// Chooses by scheme and file extension between decoding embedded data, loading a file and finding
// an element. For b.svg#x a caller with a loader receives the stream of b.svg, while one without
// receives element x through aProcFindElement.
bool TSVGRoot::FindResourceIri(ISVGReferer* aReferer, const TSVGIri& aIri,
                               const TProcLoadResource& aProcLoadResource,
                               const TProcFindElement& aProcFindElement) {
  const TSVGIri& iri = aIri;
  if (iri.IsEmpty()) return false;
  if (iri.GetScheme() == isData) return FindEmbeddedResource(aReferer, iri, aProcLoadResource);

  const std::string ext = iri.FileExt();
  const bool isDocument = ext == ".svg" || ext == ".svgz";
  const bool isStyleSheet = ext == ".css";
  const bool isRaster = IsRasterMimeType(FileMimeType(iri.GetPath()));
  // The font files of @font-face rules are data, never documents.
  const bool isFont = ext == ".ttf" || ext == ".otf" || ext == ".woff" || ext == ".woff2";
  if ((isDocument || isStyleSheet || isRaster || isFont) && aProcLoadResource)
    return LoadResource(aReferer, ResolveIri(aReferer, iri), aProcLoadResource);
  // A raster file, a style sheet or a font names no element; an SVG file
  // without a loader is an element reference into that document.
  if (isRaster || isStyleSheet || isFont) return false;
  RefPtr<ISVGElement> element;
  if (!TryFindElement(aReferer, iri, element)) return false;
  if (aProcFindElement) aProcFindElement(this, element.get());
  return true;
}

bool TSVGRoot::FindEmbeddedResource(ISVGReferer* aReferer, const TSVGIri& aIri,
                                    const TProcLoadResource& aProcLoadResource) {
  if (FOnLoadEmbeddedResource) {
    TMemoryStream stream;
    TSVGMimeType mimeType = mtUnknown;
    bool loaded = false;
    FOnLoadEmbeddedResource(aReferer, aIri, stream, mimeType, loaded);
    if (loaded) {
      // The handler leaves the position where its writing ended; the loader reads from the start.
      stream.SetPosition(0);
      if (aProcLoadResource) aProcLoadResource(this, mimeType, stream);
      return true;
    }
  }
  // A fresh stream, so bytes written by a handler that then reported nothing loaded do not mix
  // with the decoded data.
  TMemoryStream stream;
  TSVGMimeType mimeType = mtUnknown;
  try {
    mimeType = ReadDataUri(aIri.GetPath(), stream);
  } catch (const ESvgParserException& e) {
    // Nothing decoded: the loader gets nothing to read.
    LogFor(aReferer, e.Message());
    return false;
  }
  // Outside the try block, so an exception from the loader reaches the caller instead of being
  // logged as a bad data IRI.
  if (aProcLoadResource) aProcLoadResource(this, mimeType, stream);
  return true;
}

// Obtains the bytes of an absolute IRI and passes them to the loader. Circles and excessive depth
// are refused first, then the application's handler is asked, then the scheme decides. True means
// that a source was found and the loader, if any, has run; exceptions from the loader pass through
// to the caller.
bool TSVGRoot::LoadResource(ISVGReferer* aReferer, const TSVGIri& aIri,
                            const TProcLoadResource& aProcLoadResource) {
  // A resource that is needed while it loads, or by the document that
  // refers to it, would load forever.
  RefPtr<ISVGXMLDocument> refererDoc = aReferer ? aReferer->GetDoc() : nullptr;
  const bool selfReference = refererDoc && aIri.IsSameResource(refererDoc->GetIri());
  const bool inProgress = std::any_of(FLoadingList.begin(), FLoadingList.end(),
                                      [&](const TSVGIri& iri) { return aIri.IsSameResource(iri); });
  if (selfReference || inProgress) {
    LogFor(aReferer, "Circular resource reference: " + aIri.AsString());
    return false;
  }
  if (FLoadingList.size() >= kMaxResourceDepth) {
    LogFor(aReferer, "Resource references nested too deeply: " + aIri.AsString());
    return false;
  }
  // Entered only after the tests above, which would otherwise find this IRI on the list and call
  // it circular.
  TResourceScope scope(*this, aIri);
  // Only for this load, not for the loads of what it loads.
  const bool handlerOnly = std::exchange(FLoadHandlerOnly, false);

  const TSVGMimeType fileType = FileMimeType(aIri.GetPath());
  if (FOnLoadExternalResource) {
    TMemoryStream stream;
    TSVGMimeType mimeType = mtUnknown;
    bool loaded = false;
    FOnLoadExternalResource(aReferer, aIri, stream, mimeType, loaded);
    if (loaded) {
      stream.SetPosition(0);
      if (mimeType == mtUnknown) mimeType = fileType;
      if (aProcLoadResource) aProcLoadResource(this, mimeType, stream);
      return true;
    }
  }
  // This file failed before from the same place, so only the handler had a new chance; disk and
  // network are not tried again.
  if (handlerOnly) return false;
  switch (aIri.GetScheme()) {
    case isUnknown:
    // An IRI without a scheme is taken as a file path too.
    case isFile: {
      std::string path = aIri.FilePath();
      std::error_code error;
      if (path.empty()) return false;
      // A document read from a stream or a data IRI has no folder and reads
      // no files (a relative name would otherwise be looked up wherever the
      // program runs); a request of the application itself (no referer) is
      // not limited.
      const TSVGIri docIri = refererDoc ? refererDoc->GetIri() : TSVGIri();
      const bool docIsFile = docIri.GetScheme() == isFile || docIri.GetScheme() == isUnknown;
      const bool hasFolder = docIsFile && !docIri.FilePath().empty();
      if (aReferer && !hasFolder) {
        LogFor(aReferer, "Resource file outside the document's folder refused: " + aIri.FilePath());
        return false;
      }
      // A missing file ends here without a log entry, before the folder test could report it as
      // refused.
      if (!std::filesystem::exists(path, error)) return false;
      if (aReferer) {
        // From here on the path returned by the folder test is used, so the file checked is the
        // file opened. An empty result means refusal.
        path = FileBesideDocument(path, docIri.FilePath());
        if (path.empty()) {
          LogFor(aReferer, "Resource file outside the document's folder refused: " + aIri.FilePath());
          return false;
        }
      }
      // Folders and devices are turned away, since they have no size to check and cannot be read
      // whole.
      if (!std::filesystem::is_regular_file(path, error)) return false;
      const uintmax_t size = std::filesystem::file_size(path, error);
      // A size of exactly 512 MiB, 536870912 bytes, still passes; one byte more is refused. This
      // form of file_size does not throw, so a failed query shows in error and ends here as well.
      if (error || size > kMaxResourceFileSize) {
        LogFor(aReferer, "Resource file too large: " + path);
        return false;
      }
      LoadResourceFile(path, fileType, aProcLoadResource);
      return true;
    }
    case isHTTP:
    case isHTTPS: {
      TMemoryStream stream;
      TSVGSaxParser::LoadFromInternet(aIri.AsString(), stream);
      // The media type comes from the file name in the IRI.
      if (aProcLoadResource) aProcLoadResource(this, fileType, stream);
      return true;
    }
    default:
      return false;
  }
}

// Reads a file and gives it to the loader. While a render memo exists the bytes are kept there by
// path, so several uses of one file read the disk once.
void TSVGRoot::LoadResourceFile(const std::string& aPath, TSVGMimeType aMimeType,
                                const TProcLoadResource& aProcLoadResource) {
  TSVGRenderMemo* memo = SVGRenderMemo(this);
  if (memo) {
    const auto kept = memo->FileBytes.find(aPath);
    if (kept != memo->FileBytes.end()) {
      // Each use gets its own stream and so its own read position, while the bytes themselves are
      // shared.
      TBytesStream stream;
      stream.SetBytes(kept->second);
      if (aProcLoadResource) aProcLoadResource(this, aMimeType, stream);
      return;
    }
  }
  TMemoryStream stream;
  stream.LoadFromFile(aPath);
  stream.SetPosition(0);
  const auto size = static_cast<uint64_t>(stream.GetSize());
  // Compared with the room left rather than by adding, so the sum cannot overflow; FileBytesSize
  // never exceeds the limit, so the subtraction cannot wrap. With 10 bytes left a file of 10 is
  // kept and one of 11 is not. A file that does not fit is still loaded, but read again next time.
  if (!memo || size > TSVGRenderMemo::kMaxFileBytes - memo->FileBytesSize) {
    if (aProcLoadResource) aProcLoadResource(this, aMimeType, stream);
    return;
  }
  // Takes the buffer out of the stream, which is why the size was read before and the stream is
  // not used afterwards.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(stream.ReleaseData());
  // Stored before the loader runs, so a nested use of the same path already finds it.
  memo->FileBytes.emplace(aPath, bytes);
  memo->FileBytesSize += size;
  TBytesStream shared;
  shared.SetBytes(std::move(bytes));
  if (aProcLoadResource) aProcLoadResource(this, aMimeType, shared);
}

TSVGIri TSVGRoot::GenerateIri(const TSVGIri& aIri, const std::string& /*aElementName*/) {
  return aIri;
}

RefPtr<ISVGElement> TSVGRoot::CreateElement(const std::string& aElementName) {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  if (!doc || !doc->GetActive()) return nullptr;
  return Supports<ISVGElement>(doc->CreateElement(aElementName, SSVGNamespaceURI));
}

// No style is consulted here, so for pkCurrentColor the colour used is the one already stored in
// aPaintColor. Other kinds, gradients among them, get the plain base brush.
RefPtr<ISVGBrush> TSVGRoot::CreateBrush(const TSVGPaintColor& aPaintColor) {
  if (aPaintColor.Kind == pkSolid || aPaintColor.Kind == pkCurrentColor)
    return MakeRef<TSVGSolidBrush>(aPaintColor.Color);
  return MakeRef<TSVGBaseBrush>();
}

// ---------------------------------------------------------------------------
// Owner callbacks

void TSVGRoot::SetOnLoadExternalResource(TProcLoadExternalResource aValue) {
  FOnLoadExternalResource = std::move(aValue);
}
void TSVGRoot::SetOnLoadEmbeddedResource(TProcLoadEmbeddedResource aValue) {
  FOnLoadEmbeddedResource = std::move(aValue);
}
void TSVGRoot::SetOnLogMsg(TProcLogMsg aValue) { FOnLogMsg = std::move(aValue); }
void TSVGRoot::SetOnDiagnostic(TProcDiagnostic aValue) { FOnDiagnostic = std::move(aValue); }
void TSVGRoot::SetOnRenderSVGObject(TProcRenderSVGObject aValue) {
  FOnRenderSVGObject = std::move(aValue);
}
void TSVGRoot::SetOnEvent(TProcSVGEvent aValue) { FOnEvent = std::move(aValue); }

// Both handlers are called when both are set, the structured one first, so a message reaches an
// application whichever it uses.
void TSVGRoot::LogMsg(ISVGXMLDocument* aDocument, const std::string& aMsg) {
  if (FOnDiagnostic) FOnDiagnostic(this, aDocument, TSVGDiagnostic{dkMessage, nullptr, aMsg});
  if (FOnLogMsg) FOnLogMsg(this, aDocument, aMsg);
}

void TSVGRoot::LogDiagnostic(ISVGXMLDocument* aDocument, const TSVGDiagnostic& aDiagnostic) {
  if (FOnDiagnostic) FOnDiagnostic(this, aDocument, aDiagnostic);
  if (FOnLogMsg) FOnLogMsg(this, aDocument, aDiagnostic.Text);
}

// ---------------------------------------------------------------------------
// Observers

void TSVGRoot::ObserverRegister(ISVGRootObserver* aObserver) {
  if (!aObserver) return;
  TLock lock(FCriticalSection);
  // An observer registered twice is listed once, so one call to ObserverUnRegister removes it.
  for (const RefPtr<ISVGRootObserver>& observer : FObserverList) {
    if (observer.get() == aObserver) return;
  }
  FObserverList.emplace_back(aObserver);
}

void TSVGRoot::ObserverUnRegister(ISVGRootObserver* aObserver) {
  TLock lock(FCriticalSection);
  auto it = std::find_if(FObserverList.begin(), FObserverList.end(),
                         [aObserver](const auto& observer) { return observer.get() == aObserver; });
  if (it != FObserverList.end()) FObserverList.erase(it);
}

// Observers run with the root's lock held: they may call the root from this thread, but other
// threads wait until all have been told. One that is unregistered during the round is still told,
// and the copied list keeps it alive until then.
void TSVGRoot::ObserversNotify(TSVGRootEvent aEvent, IInterface* aSender) {
  TLock lock(FCriticalSection);
  // A copy: an observer may unregister itself (or others) while told.
  const std::vector<RefPtr<ISVGRootObserver>> observers = FObserverList;
  for (const RefPtr<ISVGRootObserver>& observer : observers) observer->RootNotify(this, aEvent, aSender);
}

// ---------------------------------------------------------------------------
// Animation timer target

TSVGRect TSVGRoot::AnimationViewport() {
  // Chooses the viewport for an animation step made outside a paint: the viewBox if it has an
  // area, then the intrinsic size, then the current viewport. A viewBox of 200 by 100 is returned
  // as it is; one of width 0 is passed over.
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return FState.CVP;
  const auto hasArea = [](const TSVGRect& aRect) {
    const double w = aRect.GetWidth(), h = aRect.GetHeight();
    // NaN fails the comparisons with 0, and infinite sizes fail isfinite.
    return w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
  };
  const TSVGRect viewBox = svg->GetViewBox();
  if (!RectIsUndefined(viewBox) && hasArea(viewBox)) return viewBox;
  const TSVGRect size = CalcIntrinsicSize(RectIsUndefined(FParentBounds) ? TSVGRect() : FParentBounds);
  return !RectIsUndefined(size) && hasArea(size) ? size : FState.CVP;
}

// Shared course of both ways to advance the animation. The sample time is taken first, then the
// step runs under the lock with the animation viewport in force. Observers are told only if the
// document is then in state ssFrame, and the result says whether they were.
template <class TStep>
bool TSVGRoot::AnimationStep(TStep aStep) {
  FAnimationSampleTime = GetTimerTime();
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  if (!doc) return false;
  {
    TLock lock(FCriticalSection);
    // Saves the viewport before the next line replaces it and restores it at the end of the block,
    // before observers are told.
    TSVGRenderStateScope state(this, {rspCVP});
    FState.CVP = AnimationViewport();
    aStep(*doc);
  }
  if (doc->GetSchedulingState() != ssFrame) return false;
  ObserversNotify(reFrameUpdate, nullptr);
  return true;
}

bool TSVGRoot::AnimationTimerSync() {
  return AnimationStep([this](ISVGXMLDocument& aDoc) { aDoc.TimeContainerUpdate(this); });
}

// Moves the time container by a given amount, where AnimationTimerSync lets it update itself from
// this root.
bool TSVGRoot::AnimationAdvanceFrame(uint32_t aDeltaTime) {
  return AnimationStep([aDeltaTime](ISVGXMLDocument& aDoc) { aDoc.TimeContainerAdvanceFrame(aDeltaTime); });
}

void TSVGRoot::DoAnimationTimerSync() { AnimationTimerSync(); }
void TSVGRoot::DoAnimationAdvanceFrame(uint32_t aDeltaTime) { AnimationAdvanceFrame(aDeltaTime); }

void TSVGRoot::DoAnimationTimerConnect(IInterface* aTimer) {
  ObserversNotify(reAnimationTimerConnect, aTimer);
}
void TSVGRoot::DoAnimationTimerDisconnect(IInterface* aTimer) {
  ObserversNotify(reAnimationTimerDisconnect, aTimer);
}
void TSVGRoot::DoAnimationException(IInterface* aTimer) { ObserversNotify(reException, aTimer); }

// This and the three callbacks below record the sample time before changing the time container.
// They tell no observer and do nothing more without a current document.
void TSVGRoot::DoAnimationTimerStart() {
  FAnimationSampleTime = GetTimerTime();
  if (RefPtr<ISVGXMLDocument> doc = GetDoc()) doc->SetTimeContainerIsStarted(true);
}
void TSVGRoot::DoAnimationTimerStop() {
  FAnimationSampleTime = GetTimerTime();
  if (RefPtr<ISVGXMLDocument> doc = GetDoc()) doc->SetTimeContainerIsStarted(false);
}
void TSVGRoot::DoAnimationTimerPause() {
  FAnimationSampleTime = GetTimerTime();
  if (RefPtr<ISVGXMLDocument> doc = GetDoc()) doc->SetTimeContainerIsPaused(true);
}
void TSVGRoot::DoAnimationTimerUnpause() {
  FAnimationSampleTime = GetTimerTime();
  if (RefPtr<ISVGXMLDocument> doc = GetDoc()) doc->SetTimeContainerIsPaused(false);
}

uint32_t TSVGRoot::GetAnimationTime() {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  if (!doc) return 0;
  const int32_t time = doc->GetTimeContainerTime().Time;
  // A time before the start is negative and is reported as 0, since it would turn into a huge
  // number when unsigned.
  return time > 0 ? static_cast<uint32_t>(time) : 0;
}

// Jumps to a time and then tells the observers without regard to the scheduling state, unlike
// AnimationStep, so a seek in a stopped or paused document is shown too.
void TSVGRoot::SetAnimationTime(uint32_t aValue) {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  if (!doc) return;
  // Times beyond the last definite one would read as the reserved values.
  TSMILTime time;
  time.Init(static_cast<int32_t>(std::min<uint32_t>(aValue, TSMILTime::Latest().Time)));
  {
    TLock lock(FCriticalSection);
    TSVGRenderStateScope state(this, {rspCVP});
    FState.CVP = AnimationViewport();
    doc->SetTimeContainerTime(time);
  }
  ObserversNotify(reFrameUpdate, nullptr);
}

// ---------------------------------------------------------------------------
// Pointer events

void TSVGRoot::CheckEventTypes() {
  // Rebuilt from the empty set, so event types whose last element is gone disappear.
  FEventTypeSet = TSVGEventTypeSet();
  TraverseDepthFirst([this](ISVGElement* aElement) {
    FEventTypeSet = FEventTypeSet + aElement->CheckEventTypes();
  });
}

void TSVGRoot::InitMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX,
                             double aClientY, double aScreenX, double aScreenY) {
  if (FEventManager)
    FEventManager->InitMouseDown(aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
}

bool TSVGRoot::InitMouseMove(TShiftState aShift, double aClientX, double aClientY,
                             double aScreenX, double aScreenY) {
  return FEventManager &&
         FEventManager->InitMouseMove(aShift, aClientX, aClientY, aScreenX, aScreenY);
}

void TSVGRoot::InitMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX,
                           double aClientY, double aScreenX, double aScreenY) {
  if (FEventManager)
    FEventManager->InitMouseUp(aButton, aShift, aClientX, aClientY, aScreenX, aScreenY);
}

void TSVGRoot::EventCapture() {
  TLock lock(FCriticalSection);
  // Without sroEvents in the render options the tree is not walked.
  if (!FRenderOptions.Contains(sroEvents)) return;
  if (RefPtr<ISVG> svg = GetSVG()) svg->EventCapture(this, nullptr);
}

// Reports true without an event manager, while InitMouseMove reports false in that case.
bool TSVGRoot::ProcessEvents() { return !FEventManager || FEventManager->ProcessEvents(this); }

// Null means either that nothing was hit or that there is no svg element. The lock keeps paints
// and other hit tests from changing the shared render state during the walk.
RefPtr<ISVGObject> TSVGRoot::ObjectAtPt(const TSVGPoint& aPt, bool aIfHitTest) {
  TLock lock(FCriticalSection);
  RefPtr<ISVG> svg = GetSVG();
  return svg ? svg->ObjectAtPt(this, nullptr, aPt, aIfHitTest) : nullptr;
}

}  // namespace vekt
