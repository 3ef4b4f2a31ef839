#include "Common/Elements/XmlDocument.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "Common/Animation/TimeContainer.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/Exceptions.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Css/StyleSheet.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Shapes.h"
#include "Common/Elements/ShapesPath.h"
#include "Common/Elements/Structure.h"
#include "Common/Text/FontFamily.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

using platform::xml::IXMLNodeList;
using platform::xml::TNodeClassBindings;
using platform::xml::TNodeClassInfo;
using platform::xml::TXMLNodeClass;
using platform::xml::XMLNodeClassOf;

// Entities declared with a system identifier name files of their own,
// which are never read (their references stay as written): one line for
// each, naming the entity and the file.
void LogExternalEntities(platform::xml::IDOMDocument* aDom, const std::function<void(const std::string&)>& aLog) {
  constexpr size_t kQuoted = 200;
  RefPtr<platform::xml::IDOMDocumentType> doctype = aDom ? aDom->doctype() : nullptr;
  platform::xml::IDOMNodeList* nodes = doctype ? doctype->childNodes() : nullptr;
  for (int i = 0; nodes && i < nodes->length(); ++i) {
    RefPtr<platform::xml::IDOMNode> node = nodes->item(i);
    auto* entity = dynamic_cast<platform::xml::IDOMEntity*>(node.get());
    if (!entity) continue;
    std::string file = entity->systemId();
    if (file.empty()) continue;
    if (file.size() > kQuoted) file = file.substr(0, platform::rtl::Utf8CutPoint(file, kQuoted)) + " ...";
    aLog("External entity refused: " + node->nodeName() + " (" + file + ")");
  }
}

struct TTagEntry {
  const char* Tag;
  TXMLNodeClass NodeClass;
};

// The SVG tags in registration order. Tags whose element class belongs to a
// family above this folder take the plain element class until that family's
// registration function rebinds them: such elements keep their attributes
// and draw nothing.
std::vector<TNodeClassInfo> InitialBindings() {
  const TXMLNodeClass plain = XMLNodeClassOf<TSVGElement>;
  const TTagEntry entries[] = {
      {"animate", plain}, {"animateColor", plain}, {"animateMotion", plain},
      {"animateTransform", plain}, {"title", XMLNodeClassOf<TSVGTitle>},
      {"desc", XMLNodeClassOf<TSVGDesc>}, {"style", XMLNodeClassOf<TSVGStyle>},
      {"linearGradient", plain}, {"radialGradient", plain}, {"stop", plain}, {"pattern", plain},
      {"filter", plain}, {"feBlend", plain}, {"feColorMatrix", plain},
      {"feComponentTransfer", plain}, {"feDisplacementMap", plain}, {"feFuncR", plain},
      {"feFuncG", plain}, {"feFuncB", plain}, {"feFuncA", plain}, {"feComposite", plain},
      {"feConvolveMatrix", plain}, {"feDiffuseLighting", plain}, {"feSpecularLighting", plain},
      {"feFlood", plain}, {"feDistantLight", plain}, {"fePointLight", plain},
      {"feSpotLight", plain}, {"feGaussianBlur", plain}, {"feImage", plain}, {"feMerge", plain},
      {"feMergeNode", plain}, {"feMorphology", plain}, {"feOffset", plain}, {"feTile", plain},
      {"feTurbulence", plain}, {"font", plain}, {"font-face", plain}, {"font-face-uri", plain},
      {"font-face-format", plain}, {"font-face-name", plain}, {"font-face-src", plain},
      {"glyph", plain}, {"missing-glyph", plain}, {"hkern", plain}, {"vkern", plain},
      {"path", plain}, {"polygon", plain}, {"polyline", plain}, {"rect", plain},
      {"circle", plain}, {"ellipse", plain}, {"line", plain}, {"use", plain}, {"image", plain},
      {"text", plain}, {"tspan", plain}, {"tref", plain}, {"textPath", plain}, {"defs", plain},
      {"g", plain}, {"a", plain}, {"switch", plain}, {"clipPath", plain}, {"mask", plain},
      {"mpath", plain}, {"set", plain}, {"symbol", plain}, {"marker", plain}, {"svg", plain},
  };
  std::vector<TNodeClassInfo> bindings;
  bindings.reserve(std::size(entries));
  for (const TTagEntry& entry : entries)
    bindings.push_back({entry.Tag, SSVGNamespaceURI, entry.NodeClass});
  SVGBindShapeClasses(bindings);
  SVGBindPathShapeClasses(bindings);
  SVGBindStructureClasses(bindings);
  return bindings;
}

struct TRegistry {
  std::mutex Lock;
  // Shared with the documents made since its last change.
  TNodeClassBindings Bindings{InitialBindings()};
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

// The children of a node in document order, for depth-first walks with an
// explicit stack (pushed in reverse so the first child is visited first).
void PushChildren(IXMLNode* aNode, std::vector<IXMLNode*>& aPending) {
  // Leaves (text, most shapes) keep no child list of their own for this.
  if (!aNode->GetHasChildNodes()) return;
  IXMLNodeList* children = aNode->GetChildNodes();
  for (int i = children->GetCount() - 1; i >= 0; --i) aPending.push_back(children->Get(i).get());
}

// Runs aVisit on aElement and, with aDeep, on every element below it, depth
// first in document order.
// The same held by class, so that the elements among them are told by
// their kind bits instead of a cast each.
void PushChildren(IXMLNode* aNode, std::vector<TXMLNode*>& aPending) {
  if (!aNode->GetHasChildNodes()) return;
  // The list class is the only one there is; its cast is a short one.
  auto* children = dynamic_cast<TXMLNodeList*>(aNode->GetChildNodes());
  if (!children) return;
  for (int i = children->GetCount() - 1; i >= 0; --i) aPending.push_back(children->NodeAt(i));
}

template <class F>
void VisitElements(ISVGElement* aElement, bool aDeep, F&& aVisit) {
  if (!aElement) return;
  // The element itself needs no cast: most calls register one new leaf.
  aVisit(aElement);
  if (!aDeep) return;
  std::vector<TXMLNode*> pending;
  PushChildren(aElement, pending);
  while (!pending.empty()) {
    TXMLNode* node = pending.back();
    pending.pop_back();
    if (ISVGElement* element = ElementAs<ISVGElement>(node)) aVisit(element);
    PushChildren(node, pending);
  }
}

// The registered style elements in the order the document holds them, the
// order their rules cascade in, whatever order they were put in. A walk of
// the tree costs what the restyle after a new sheet costs anyway.
std::vector<RefPtr<ISVGStyle>> InDocumentOrder(const std::vector<RefPtr<ISVGStyle>>& aStyles, ISVGElement* aTop) {
  if (aStyles.size() < 2 || !aTop) return aStyles;
  std::unordered_set<ISVGStyle*> unplaced;
  for (const RefPtr<ISVGStyle>& style : aStyles) unplaced.insert(style.get());
  std::vector<RefPtr<ISVGStyle>> ordered;
  VisitElements(aTop, true, [&](ISVGElement* aElement) {
    if (aElement->GetElementType() != elStyle) return;
    auto* style = dynamic_cast<ISVGStyle*>(aElement);
    if (style && unplaced.erase(style)) ordered.emplace_back(style);
  });
  // Any not reached keep their registration order after the others.
  for (const RefPtr<ISVGStyle>& style : aStyles) {
    if (unplaced.count(style.get())) ordered.push_back(style);
  }
  return ordered;
}

template <class T>
void AddUnique(std::vector<RefPtr<T>>& aList, T* aItem) {
  for (const auto& item : aList) {
    if (item.get() == aItem) return;
  }
  aList.emplace_back(aItem);
}

template <class T>
bool RemoveItem(std::vector<RefPtr<T>>& aList, T* aItem) {
  auto it = std::find_if(aList.begin(), aList.end(),
                         [aItem](const RefPtr<T>& item) { return item.get() == aItem; });
  if (it == aList.end()) return false;
  aList.erase(it);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry

void TSVGXMLDocument::ClassRegisterDocBinding(const std::string& aTagName,
                                              TXMLNodeClass aNodeClass,
                                              const std::string& aNamespaceURI) {
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.Lock);
  registry.Bindings.Set(aTagName, aNodeClass, aNamespaceURI);
}

std::vector<TNodeClassInfo> TSVGXMLDocument::ClassDocBindings() {
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.Lock);
  return registry.Bindings.Get();
}

TNodeClassBindings TSVGXMLDocument::SharedDocBindings() {
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.Lock);
  return registry.Bindings;
}

// ---------------------------------------------------------------------------
// Lifecycle

TSVGXMLDocument::TSVGXMLDocument() = default;

TSVGXMLDocument::~TSVGXMLDocument() {
  Clear();
  FFontCollectionList.clear();
  FWSVGRoot = nullptr;
}

RefPtr<TSVGXMLDocument> TSVGXMLDocument::Create() {
  RefPtr<TSVGXMLDocument> doc = MakeRef<TSVGXMLDocument>();
  doc->AfterConstruction();
  return doc;
}

void TSVGXMLDocument::AfterConstruction() {
  TXMLDocument::AfterConstruction();
  SetParseOptions(0);
  SetDocBindings(SharedDocBindings());
  Clear();
}

void TSVGXMLDocument::Clear() {
  ReferencesChanged();
  SelectorsChanged();
  FElementIndex.Clear();
  FElementCount = 0;
  FElementIndexList.Clear();
  StyleSheetDrop();
  FStyleList.clear();
  FStyleSheetExList.Clear();
  FPrivateFontCollection = nullptr;
  FFontFaceList.clear();
  FTimeContainer = nullptr;
  FAnimationSampleTime = 0;
}

void TSVGXMLDocument::SetIri(const TSVGIri& aValue) {
  FIri = aValue;
  if (FWSVGRoot) FWSVGRoot->DocIriChanged(this);
}

void TSVGXMLDocument::SetSVGRoot(ISVGRoot* aValue) {
  if (FWSVGRoot != aValue) FWSVGRoot = aValue;
}

void TSVGXMLDocument::DoBeforeOpen() {
  Clear();
  TXMLDocument::DoBeforeOpen();
}

void TSVGXMLDocument::DoAfterOpen() {
  TXMLDocument::DoAfterOpen();
  if (FWSVGRoot) LogExternalEntities(GetDOMDocument().get(), [this](const std::string& aMsg) { LogMsg(aMsg); });
  if (TSVGElement* element = SVGElementOf(DocumentElementOf(*this))) ElementRegister(element, true);
  if (!FWSVGRoot) return;
  RefPtr<ISVGXMLDocument> current = FWSVGRoot->GetDoc();
  if (current.get() == static_cast<ISVGXMLDocument*>(this))
    FWSVGRoot->ObserversNotify(reFrameUpdate, nullptr);
}

void TSVGXMLDocument::DoAfterClose() {
  TXMLDocument::DoAfterClose();
  Clear();
}

// ---------------------------------------------------------------------------
// Id index

void TSVGXMLDocument::ElementRegister(ISVGElement* aElement, bool aDeep) {
  VisitElements(aElement, aDeep, [this](ISVGElement* element) { RegisterOne(element); });
}

void TSVGXMLDocument::ElementUnregister(ISVGElement* aElement, bool aDeep) {
  VisitElements(aElement, aDeep, [this](ISVGElement* element) { UnregisterOne(element); });
}

void TSVGXMLDocument::RegisterOne(ISVGElement* aElement) {
  ReferencesChanged();
  ++FElementCount;
  FElementIndex.Add(aElement, aElement->GetID());
  // The element type says which kinds the document keeps lists of; only
  // those few elements are cast.
  const TSVGElementType type = aElement->GetElementType();
  if (type == elFontFace) {
    if (auto* fontFace = dynamic_cast<ISVGFontFaceSVG*>(aElement)) AddUnique(FFontFaceList, fontFace);
  }
  auto* fontFaceUri = type == elFontFaceUri ? dynamic_cast<ISVGFontFaceUri*>(aElement) : nullptr;
  if (fontFaceUri && FWSVGRoot) {
    // A font that does not load leaves the text to other fonts; the
    // document itself stays usable.
    try {
      fontFaceUri->LoadFont(FWSVGRoot);
    } catch (const Exception& e) {
      LogMsg(e.Message());
    }
  }
  if (auto* style = type == elStyle ? dynamic_cast<ISVGStyle*>(aElement) : nullptr) {
    AddUnique(FStyleList, style);
    StyleSheetClear();
  }
}

void TSVGXMLDocument::UnregisterOne(ISVGElement* aElement) {
  ReferencesChanged();
  if (FElementCount > 0) --FElementCount;
  FElementIndex.Remove(aElement, aElement->GetID());
  const TSVGElementType type = aElement->GetElementType();
  if (auto* fontFace = type == elFontFace ? dynamic_cast<ISVGFontFaceSVG*>(aElement) : nullptr)
    RemoveItem(FFontFaceList, fontFace);
  if (auto* style = type == elStyle ? dynamic_cast<ISVGStyle*>(aElement) : nullptr) {
    if (RemoveItem(FStyleList, style)) StyleSheetClear();
  }
}

bool TSVGXMLDocument::ElementTryFind(const std::string& aID, RefPtr<ISVGElement>& aElement) {
  aElement = FElementIndex.Find(aID);
  return aElement != nullptr;
}

const platform::rtl::TStringList& TSVGXMLDocument::GetElementIndex() {
  FElementIndexList.Clear();
  for (std::string& id : FElementIndex.Ids()) FElementIndexList.Add(std::move(id));
  return FElementIndexList;
}

// ---------------------------------------------------------------------------
// Style sheet

void TSVGXMLDocument::StyleSheetClear() {
  if (!FStyleSheet) return;
  FStyleSheet = nullptr;
  SelectorsChanged();
  // Evaluated styles exist only while a sheet does: drop them with it.
  RefPtr<IXMLNode> documentElement = GetActive() ? GetDocumentElement() : nullptr;
  if (documentElement) SVGStyleSheetStylesClear(documentElement.get());
}

void TSVGXMLDocument::StyleSheetCreate() {
  StyleSheetClear();
  RefPtr<TCSSStyleSheet> sheet = TCSSStyleSheet::Create(this);
  // Each text is read where it is, not copied into the parser.
  auto parse = [&](const std::string& text) {
    TSVGCssParser parser;
    parser.Borrow(text);
    try {
      sheet->ParseCSS(parser);
    } catch (const Exception& e) {
      LogMsg(e.Message());
    }
  };
  ISVGElement* top = GetActive() ? SVGElementOf(DocumentElementOf(*this)) : nullptr;
  for (const RefPtr<ISVGStyle>& style : InDocumentOrder(FStyleList, top)) {
    // A sheet in another language (type="text/x-foo") is not CSS; no type,
    // or an empty one, means CSS.
    if (style->HasAttribute("type")) {
      const std::string type = style->GetAttribute("type");
      if (!type.empty() && !SameTextNoCase(type, "text/css")) continue;
    }
    parse(style->GetText());
  }
  for (const std::string& text : FStyleSheetExList) parse(text);
  // Imported sheets are read one at a time from the sheet's own queue,
  // which an import among them lengthens while it is read.
  for (std::string text; sheet->TakeImport(text);) parse(text);
  sheet->CreateAttributeLists();
  FStyleSheet = sheet;
}

RefPtr<ICSSStyleSheet> TSVGXMLDocument::GetStyleSheet() {
  if (!FStyleSheet) StyleSheetCreate();
  return FStyleSheet;
}

void TSVGXMLDocument::StyleSheetAdd(const std::string& aValue) { FStyleSheetExList.Add(aValue); }

bool TSVGXMLDocument::HasCSSAnimation() { return GetStyleSheet()->GetKeyframeCount() > 0; }

bool TSVGXMLDocument::HasSMILAnimation() {
  RefPtr<IXMLNode> documentElement = GetActive() ? GetDocumentElement() : nullptr;
  if (!documentElement) return false;
  std::vector<IXMLNode*> pending{documentElement.get()};
  while (!pending.empty()) {
    IXMLNode* node = pending.back();
    pending.pop_back();
    if (ElementAs<ISVGAnimation>(node)) return true;
    PushChildren(node, pending);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Fonts

bool TSVGXMLDocument::SelectByFamilyName(const std::string& aFamilyName,
                                         RefPtr<ISVGFontFamily>& aFontFamily) {
  aFontFamily = nullptr;
  std::vector<RefPtr<ISVGFontDescriptor>> faces;
  if (FWSVGRoot) {
    for (const RefPtr<ISVGFontFaceSVG>& face : FFontFaceList) {
      if (!SameTextNoCase(face->GetFontFamily(), aFamilyName)) continue;
      if (RefPtr<ISVGFontDescriptor> referenced = face->GetReferencedFontFace(FWSVGRoot))
        faces.push_back(referenced);
    }
  }
  if (FStyleSheet && FWSVGRoot) {
    std::vector<TCssFontFaceSrc> sources;
    FStyleSheet->SelectFontFaceSrc(aFamilyName, sources);
    RefPtr<IXMLNode> documentElement = GetActive() ? GetDocumentElement() : nullptr;
    auto* referer = dynamic_cast<ISVGReferer*>(documentElement.get());
    for (const TCssFontFaceSrc& source : sources) {
      if (!referer || source.Url.empty() || ConvertFontFileType(source.Format) == fftTrueType) continue;
      // An SVG font is an element, named by the fragment of the address.
      // An address that cannot be read names nothing, and one without a
      // fragment names a whole file: a font file, which the style sheet
      // has loaded already; it is not read again as a document for every
      // text that asks for the family.
      TSVGIri iri;
      try {
        iri = TSVGIri::Create(source.Url);
      } catch (const ESvgParserException&) {
        continue;
      }
      if (iri.GetFragment().empty()) continue;
      RefPtr<ISVGElement> element;
      if (!FWSVGRoot->TryFindElement(referer, iri, element)) continue;
      auto* font = dynamic_cast<ISVGFont*>(element.get());
      if (!font) continue;
      if (RefPtr<ISVGFontFaceSVG> face = font->GetFontFace()) faces.emplace_back(face.get());
    }
  }
  if (faces.empty()) return false;
  aFontFamily = CreateFontFamily(faces.front()->GetFontFamily(), faces);
  return aFontFamily != nullptr;
}

RefPtr<ISVGFontFamily> TSVGXMLDocument::CreateFontFamily(
    const std::string& aFamilyName, const std::vector<RefPtr<ISVGFontDescriptor>>& aFaces) {
  RefPtr<TSVGBaseFontFamily> family = MakeRef<TSVGBaseFontFamily>(aFamilyName);
  for (const RefPtr<ISVGFontDescriptor>& face : aFaces) family->Add(face.get());
  return family;
}

bool TSVGXMLDocument::SelectBestMatch(const std::string& aFamilyNames, TSVGFontStyle aFontStyle,
                                      TSVGFontVariant aFontVariant, TSVGFontWeight aFontWeight,
                                      TSVGFontStretch aFontStretch, double aFontSize,
                                      RefPtr<ISVGFontDescriptor>& aFontDescriptor) {
  platform::rtl::TStringList names;
  TSVGStringParser parser(aFamilyNames, false, false);
  parser.ReadFontNameList(names);
  SVGFontsAppendFallback(names);
  return SelectBestMatch(names, aFontStyle, aFontVariant, aFontWeight, aFontStretch, aFontSize,
                         aFontDescriptor);
}

bool TSVGXMLDocument::SelectBestMatch(const platform::rtl::TStringList& aFamilyNames,
                                      TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant,
                                      TSVGFontWeight aFontWeight, TSVGFontStretch aFontStretch,
                                      double /*aFontSize*/,
                                      RefPtr<ISVGFontDescriptor>& aFontDescriptor) {
  aFontDescriptor = nullptr;
  auto tryCollection = [&](ISVGFontCollection* collection, const std::string& name) {
    RefPtr<ISVGFontFamily> family;
    if (!collection->SelectByFamilyName(name, family) || !family) return false;
    return family->SelectBestMatch(aFontStyle, aFontVariant, aFontWeight, aFontStretch,
                                   aFontDescriptor) &&
           aFontDescriptor;
  };
  for (const std::string& name : aFamilyNames) {
    if (tryCollection(this, name)) return true;
    for (const RefPtr<ISVGFontCollection>& collection : FFontCollectionList) {
      if (tryCollection(collection.get(), name)) return true;
    }
  }
  aFontDescriptor = nullptr;
  return false;
}

void TSVGXMLDocument::FontCollectionRegister(ISVGFontCollection* aFontCollection) {
  if (!aFontCollection) return;
  for (const auto& item : FFontCollectionList) {
    if (item.get() == aFontCollection) return;
  }
  FFontCollectionList.insert(FFontCollectionList.begin(), RefPtr<ISVGFontCollection>(aFontCollection));
}

void TSVGXMLDocument::FontCollectionUnRegister(ISVGFontCollection* aFontCollection) {
  RemoveItem(FFontCollectionList, aFontCollection);
}

void TSVGXMLDocument::GetFontCollectionList(std::vector<RefPtr<ISVGFontCollection>>& aList) {
  aList.emplace_back(static_cast<ISVGFontCollection*>(this));
  for (const auto& collection : FFontCollectionList) aList.push_back(collection);
}

void TSVGXMLDocument::FontCollectionAddCustomFont(platform::rtl::TStream& aStream) {
  FontCollectionAddCustomFont(aStream, std::string());
}

bool TSVGXMLDocument::FontCollectionAddCustomFont(platform::rtl::TStream& aStream,
                                                  const std::string& aFamilyName) {
  if (!FPrivateFontCollection && FWSVGRoot) {
    try {
      FPrivateFontCollection = FWSVGRoot->CreateCustomFontCollection();
      if (FPrivateFontCollection) FontCollectionRegister(FPrivateFontCollection.get());
    } catch (const Exception& e) {
      FPrivateFontCollection = nullptr;
      LogMsg(e.Message());
    }
  }
  if (!FPrivateFontCollection) return false;
  // A collection that cannot take a family name still finds the font under
  // the names stored in the file; it does not say whether it took the font.
  auto* named = dynamic_cast<ISVGNamedFontCollection*>(FPrivateFontCollection.get());
  if (named) return named->LoadFromStream(aStream, aFamilyName);
  FPrivateFontCollection->LoadFromStream(aStream);
  return true;
}

void TSVGXMLDocument::ClearCollectionList() {
  FPrivateFontCollection = nullptr;
  FFontCollectionList.clear();
}

// ---------------------------------------------------------------------------
// Time container

RefPtr<ISMILTimeContainer> TSVGXMLDocument::CreateTimeContainer() {
  return MakeRef<TSMILTimeContainer>(this);
}

void TSVGXMLDocument::TimeContainerInit(ISVGRoot* aRoot) {
  FTimeContainer = nullptr;
  FSchedulingState = ssIdle;
  RefPtr<IXMLNode> documentElement = GetActive() ? GetDocumentElement() : nullptr;
  auto* svg = dynamic_cast<ISVG*>(documentElement.get());
  if (!svg || !aRoot) return;
  FTimeContainer = CreateTimeContainer();
  if (!FTimeContainer) return;
  if (auto* target = dynamic_cast<ISMILAnimationTarget*>(svg))
    target->TimeContainerCreate(aRoot, FTimeContainer.get());
  // Styles every element, as a render does, and like a render keeps what
  // matching finds out about the unchanging tree from element to element.
  TSVGWorkScope work(aRoot);
  // The keyframe animations of every element, the svg element's own
  // included.
  std::vector<IXMLNode*> pending{documentElement.get()};
  while (!pending.empty()) {
    IXMLNode* node = pending.back();
    pending.pop_back();
    if (auto* element = dynamic_cast<ISVGElement*>(node)) {
      RefPtr<ICSSEvaluatedStyleSheet> style = element->GetStyleSheetStyle();
      if (auto* target = dynamic_cast<ISMILAnimationTarget*>(style.get()))
        target->TimeContainerCreate(aRoot, FTimeContainer.get());
    }
    PushChildren(node, pending);
  }
  if (FTimeContainer->GetChildren().empty()) return;
  // One pass that computes caches and draws nothing, so that animated
  // elements know they are animated.
  {
    TSVGRenderStateScope state(aRoot, {rspRenderMode});
    TSVGRenderMode mode = aRoot->GetRenderMode();
    mode.Include(rsCalcCache);
    aRoot->SetRenderMode(mode);
    svg->Paint(aRoot, false, nullptr);
  }
  pending.clear();
  pending.push_back(svg);
  while (!pending.empty()) {
    IXMLNode* node = pending.back();
    pending.pop_back();
    auto* element = dynamic_cast<ISVGElement*>(node);
    if (element && element->GetIsAnimated()) element->IsAnimatedInc();
    PushChildren(node, pending);
  }
  FSchedulingState = ssFrame;
}

void TSVGXMLDocument::TimeContainerEnsure() {
  if (!FTimeContainer) TimeContainerInit(FWSVGRoot);
}

void TSVGXMLDocument::TimeContainerRebuild(bool aKeepPaused) {
  bool paused = aKeepPaused && FTimeContainer && FTimeContainer->GetIsPaused();
  TimeContainerInit(FWSVGRoot);
  if (!FTimeContainer) return;
  if (FSchedulingState == ssFrame) FTimeContainer->SetIsStarted(true);
  if (paused) FTimeContainer->SetIsPaused(true);
}

void TSVGXMLDocument::SetTimeContainerIsStarted(bool aValue) {
  if (!FWSVGRoot) return;
  FAnimationSampleTime = FWSVGRoot->GetAnimationSampleTime();
  if (aValue) {
    TimeContainerEnsure();
    if (FTimeContainer && FSchedulingState == ssFrame) FTimeContainer->SetIsStarted(true);
    return;
  }
  if (!FTimeContainer) return;
  TimeContainerInit(FWSVGRoot);
  if (FTimeContainer) FTimeContainer->SetIsStarted(false);
}

void TSVGXMLDocument::SetTimeContainerIsPaused(bool aValue) {
  if (!FWSVGRoot) return;
  FAnimationSampleTime = FWSVGRoot->GetAnimationSampleTime();
  if (aValue) TimeContainerEnsure();
  if (FTimeContainer) FTimeContainer->SetIsPaused(aValue);
}

void TSVGXMLDocument::SetTimeContainerTime(const TSMILTime& aValue) {
  if (!FWSVGRoot) return;
  FAnimationSampleTime = FWSVGRoot->GetAnimationSampleTime();
  if (!FTimeContainer || !FTimeContainer->GetIsStarted()) return;
  if (aValue < FTimeContainer->GetCurrentTime()) TimeContainerRebuild(true);
  if (!FTimeContainer) return;
  FTimeContainer->Seek(FWSVGRoot, aValue);
  FSchedulingState = FTimeContainer->GetSchedulingState();
}

void TSVGXMLDocument::TimeContainerUpdate(ISVGRoot* aRoot) {
  if (!FWSVGRoot) return;
  FAnimationSampleTime = FWSVGRoot->GetAnimationSampleTime();
  if (!FTimeContainer) SetTimeContainerIsStarted(true);
  if (!FTimeContainer || !FTimeContainer->GetIsStarted() || FTimeContainer->GetIsPaused()) return;
  FTimeContainer->Update(aRoot);
  FSchedulingState = FTimeContainer->GetSchedulingState();
}

void TSVGXMLDocument::TimeContainerAdvanceFrame(uint32_t aDeltaTime) {
  if (!FWSVGRoot) return;
  FAnimationSampleTime = FWSVGRoot->GetAnimationSampleTime();
  if (!FTimeContainer) return;
  // The time saturates instead of wrapping into the reserved values.
  int64_t target = static_cast<int64_t>(FTimeContainer->GetCurrentTime().Time) + aDeltaTime;
  TSMILTime time;
  time.Init(static_cast<int32_t>(std::min<int64_t>(target, TSMILTime::Latest().Time)));
  FTimeContainer->Seek(FWSVGRoot, time);
  FSchedulingState = FTimeContainer->GetSchedulingState();
}

bool TSVGXMLDocument::GetTimeContainerIsPaused() {
  return FTimeContainer && FTimeContainer->GetIsPaused();
}

bool TSVGXMLDocument::GetTimeContainerIsStarted() {
  return FTimeContainer && FTimeContainer->GetIsStarted();
}

TSMILTime TSVGXMLDocument::GetTimeContainerTime() {
  return FTimeContainer ? FTimeContainer->GetCurrentTime() : TSMILTime{};
}

void TSVGXMLDocument::SyncbaseClientsNotify(ISMILTimedElement* aSender,
                                            const TSMILNotifyDependentsInfo& aInfo) {
  if (FTimeContainer) FTimeContainer->Notify(aSender, aInfo);
}

// ---------------------------------------------------------------------------
// Forwarders to the root

bool TSVGXMLDocument::FindResource(const std::string& aUrl,
                                   const TProcLoadResource& aProcLoadResource,
                                   const TProcFindElement& aProcFindElement) {
  if (!FWSVGRoot) return false;
  return FWSVGRoot->FindResource(this, aUrl, aProcLoadResource, aProcFindElement);
}

void TSVGXMLDocument::RootVersionInc() {
  if (FWSVGRoot) FWSVGRoot->VersionInc();
}

void TSVGXMLDocument::LogMsg(const std::string& aMsg) {
  if (FWSVGRoot) FWSVGRoot->LogMsg(this, aMsg);
}

// ---------------------------------------------------------------------------
// Copies

void CloneXMLDocument(ISVGXMLDocument* aSource, ISVGXMLDocument* aDestination) {
  if (!aDestination->GetActive()) aDestination->SetActive(true);
  RefPtr<IDOMDocument> dom = aDestination->GetDOMDocument();
  aDestination->SetActive(false);
  RefPtr<IXMLNode> element = aSource->GetActive() ? aSource->GetDocumentElement() : nullptr;
  if (dom && element) {
    RefPtr<IDOMNode> imported = dom->importNode(element->GetDOMNode(), true);
    dom->set_documentElement(Supports<IDOMElement>(imported));
  }
  aDestination->SetDOMDocument(dom);
}

}  // namespace vekt
