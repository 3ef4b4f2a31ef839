#include "Common/Elements/ElementCore.h"

#include <algorithm>
#include <utility>

#include "Common/Core/AttrTypes.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/Exceptions.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/StringUtils.h"
#include "Common/Attributes/Attributes.h"
#include "Common/Css/StyleSheet.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Format.h"

#include <string_view>

namespace vekt {

namespace {

using platform::xml::IDOMNode;
using platform::xml::ntAttribute;
using platform::xml::ntDocument;
using platform::xml::ntElement;

// A namespace declaration (xmlns:x="...") belongs to the XML layer, not to
// the element: its prefix is no attribute name, so xmlns:x must not read as
// an x attribute (and log its URI as an invalid value).
bool IsNamespaceDeclaration(std::string_view aQualifiedName) { return aQualifiedName.starts_with("xmlns:"); }

std::string LocalNameOf(IXMLNode* node) {
  std::string name = node->GetLocalName();
  if (!name.empty()) return name;
  name = node->GetNodeName();
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool EventTypeOf(TSVGAttrType attrType, TSVGEventType& eventType) {
  switch (attrType) {
    case atOnClick: eventType = etClick; return true;
    case atOnMouseDown: eventType = etMouseDown; return true;
    case atOnMouseUp: eventType = etMouseUp; return true;
    case atOnMouseMove: eventType = etMouseMove; return true;
    case atOnMouseOver: eventType = etMouseOver; return true;
    case atOnMouseOut: eventType = etMouseOut; return true;
    default: return false;
  }
}

void DetachAttributes(std::unique_ptr<TSVGAttributeDict>& dict) {
  if (!dict) return;
  for (auto& [key, attr] : *dict) {
    // An attribute only the dictionary holds goes with it and can call
    // nobody.
    if (attr && attr->RefCount() > 1) attr->SetOnChange(nullptr);
  }
}

// Whether every attribute of aDict is one its element read from the markup
// text, unchanged since, with a value nobody else holds, and held by the
// dictionary alone: then dropping the dictionary loses nothing that reading
// the text again would not give back.
bool OnlyReadFromText(const std::unique_ptr<TSVGAttributeDict>& aDict) {
  if (!aDict) return true;
  for (const auto& [key, attr] : *aDict) {
    auto* own = OwnAttributeOf(attr.get());
    if (!own || own->RefCount() > 1 || !own->GetReadFromText() || own->GetValueShared()) return false;
  }
  return true;
}

// Empties a dictionary and gives back its room; the dictionary itself
// stays.
void EmptyDict(const std::unique_ptr<TSVGAttributeDict>& aDict) {
  if (aDict) TSVGAttributeDict().swap(*aDict);
}

// Marks an attribute the element just gave its markup text.
void MarkReadFromText(ISVGAttribute* aAttr) {
  if (auto* own = OwnAttributeOf(aAttr)) own->MarkReadFromText();
}

bool IsMarkedImportant(ISVGAttribute* aAttr) {
  auto* own = OwnAttributeOf(aAttr);
  return own && own->GetImportant();
}


}  // namespace

// ---------------------------------------------------------------------------
// TSVGXmlNode

bool TSVGXmlNode::GetIsConnected() { return OwnerDocument() != nullptr; }

TSVGIri TSVGXmlNode::FindBaseUrl() {
  for (TXMLNode* node = this; node; node = node->ParentNode()) {
    if (node->GetNodeType() != ntElement) continue;
    std::string base = node->GetAttribute("xml:base");
    if (base.empty()) base = node->GetAttributeNS("base", platform::xml::SXMLNamespaceURI);
    if (!base.empty()) return TSVGIri::Create(base);
  }
  return TSVGIri();
}

RefPtr<TXMLNodeList> TSVGXmlNode::CreateChildList() {
  RefPtr<TXMLNodeList> list = TXMLNode::CreateChildList();
  for (int i = 0; i < list->GetCount(); ++i) ChildAdded(list->NodeAt(i));
  return list;
}

RefPtr<TXMLNode> TSVGXmlNode::CreateAttributeNode(const RefPtr<IDOMNode>& domNode) {
  return MakeRef<TSVGXmlNode>(domNode, this, OwnerDocument());
}

void TSVGXmlNode::ChildListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                                  bool beforeOperation) {
  TXMLNode::ChildListNotify(operation, node, index, beforeOperation);
  if (beforeOperation) return;
  if (operation == TNodeListOperation::nlInsert) {
    ChildAdded(node);
    // A subtree inserted into the document tree (new, moved or put back
    // after a removal) must be findable by id again.
    ISVGXMLDocument* doc = SVGDocument();
    auto* element = ElementAs<ISVGElement>(node);
    if (doc && element && InDocumentTree()) doc->ElementRegister(element, true);
  } else if (operation == TNodeListOperation::nlRemove) {
    ChildRemoved(node);
  }
  if ((operation == TNodeListOperation::nlInsert || operation == TNodeListOperation::nlRemove) &&
      node->GetNodeType() == ntElement) {
    if (TSVGElement* self = SVGElementOf(this))
      self->ChildElementsChanged(index, node, operation == TNodeListOperation::nlInsert);
  }
}

void TSVGXmlNode::AttributeListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                                      bool beforeOperation) {
  TXMLNode::AttributeListNotify(operation, node, index, beforeOperation);
  switch (operation) {
    case TNodeListOperation::nlInsert:
      if (!beforeOperation) AttributeNodeAdded(node);
      break;
    case TNodeListOperation::nlRemove:
      if (beforeOperation) AttributeNodeRemoved(node);
      break;
    case TNodeListOperation::nlChange:
      if (!beforeOperation) AttributeNodeChanged(node);
      break;
  }
}

void TSVGXmlNode::AttributeNodeAdded(TXMLNode* node) { AttributeNodeChanged(node); }
void TSVGXmlNode::AttributeNodeRemoved(TXMLNode*) {}
void TSVGXmlNode::AttributeNodeChanged(TXMLNode*) {}
void TSVGXmlNode::ChildAdded(TXMLNode*) {}

void TSVGXmlNode::ChildRemoved(TXMLNode* node) {
  // A child removed from a detached subtree was never registered.
  ISVGXMLDocument* doc = SVGDocument();
  auto* element = ElementAs<ISVGElement>(node);
  if (doc && element && InDocumentTree()) doc->ElementUnregister(element, true);
}

TSVGXmlNode::TSVGXmlNode(const RefPtr<platform::xml::IDOMNode>& domNode, TXMLNode* parentNode,
                         TXMLDocument* ownerDoc)
    : TXMLNode(domNode, parentNode, ownerDoc), FSVGDocument(SVGDocumentOf(parentNode, ownerDoc)) {
  SetClassKinds(nckSVGNode);
}

// A child of an SVG node in the same document shares its parent's answer:
// a cast per node made would cost more than the rest of making it.
ISVGXMLDocument* TSVGXmlNode::SVGDocumentOf(TXMLNode* parentNode, TXMLDocument* ownerDoc) {
  if (parentNode && (parentNode->GetClassKinds() & nckSVGNode) && parentNode->OwnerDocument() == ownerDoc)
    return static_cast<TSVGXmlNode*>(parentNode)->FSVGDocument;
  return dynamic_cast<ISVGXMLDocument*>(ownerDoc);
}

bool TSVGXmlNode::InDocumentTree() {
  TXMLNode* node = this;
  while (node->ParentNode()) node = node->ParentNode();
  return node->GetNodeType() == ntDocument;
}

// ---------------------------------------------------------------------------
// TSVGElement

TSVGElement::TSVGElement(const RefPtr<IDOMNode>& domNode, TXMLNode* parentNode, TXMLDocument* ownerDoc)
    : TSVGXmlNode(domNode, parentNode, ownerDoc) {
  SetClassKinds(nckSVGNode | nckElement);
}

TXMLNode* DocumentElementOf(platform::xml::IXMLDocument& aDocument) {
  // The list class is the only one there is; its cast is a short one.
  auto* children = dynamic_cast<platform::xml::TXMLNodeList*>(aDocument.GetChildNodes());
  if (!children) return nullptr;
  for (int i = 0; i < children->GetCount(); ++i) {
    TXMLNode* node = children->NodeAt(i);
    if (node->GetNodeType() == ntElement) return node;
  }
  return nullptr;
}

TSVGElement* SVGElementOf(TXMLNode* aNode) {
  return aNode && (aNode->GetClassKinds() & nckElement) ? static_cast<TSVGElement*>(aNode) : nullptr;
}

TSVGElement::~TSVGElement() {
  // From here on the node is an element no more, as a dynamic_cast would
  // say past this destructor.
  SetClassKinds(nckSVGNode);
  FDestroying = true;
  if (FExtras) {
    FExtras->ListenerList.clear();
    // The animations keep an uncounted link to their target.
    for (const RefPtr<ISVGAnimation>& animation : FExtras->SMILAnimationList)
      animation->SetTargetElement(nullptr);
  }
  // The attributes may outlive the element; their callbacks must not.
  DetachAttributes(FAttributeList);
  DetachAttributes(FInlineStyle);
  DetachAttributes(FAnimatedAttrList);
}

void TSVGElement::AfterConstruction() {
  TSVGXmlNode::AfterConstruction();
  FID = TXMLNode::GetAttribute("id");
  FIsAnimated = false;
  FDestroying = false;
  if (FExtras) FExtras->AnimatedMatrix = TSVGMatrix::CreateIdentity();
  FSavedStyle = nullptr;
  FStyleSheetEvaluation = nullptr;
  FData = nullptr;
}

RefPtr<ISVGXMLDocument> TSVGElement::GetDoc() { return RefPtr<ISVGXMLDocument>(SVGDocument()); }

TSVGElement::TExtras& TSVGElement::Extras() {
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  return *FExtras;
}

TSVGMatrix TSVGElement::GetAnimatedTransform() {
  return FExtras ? FExtras->AnimatedMatrix : TSVGMatrix::CreateIdentity();
}

void TSVGElement::SetAnimatedTransform(const TSVGMatrix& aValue) {
  // Every animation pass resets the matrix: that alone makes no extras.
  if (!FExtras && aValue.IsIdentity()) return;
  Extras().AnimatedMatrix = aValue;
}

const std::vector<RefPtr<ISVGAnimation>>& TSVGElement::GetSMILAnimationList() {
  static const std::vector<RefPtr<ISVGAnimation>> none;
  return FExtras ? FExtras->SMILAnimationList : none;
}

const std::vector<std::pair<std::string, RefPtr<ISMILAnimationSandwich>>>&
TSVGElement::GetSMILSandwichList() const {
  static const std::vector<std::pair<std::string, RefPtr<ISMILAnimationSandwich>>> none;
  return FExtras ? FExtras->SMILSandwichList : none;
}

TSVGAttributeDict& TSVGElement::GetAttributeList() {
  if (FAttributeList && !FAttributesReleased) return *FAttributeList;
  if (!FAttributeList) FAttributeList = std::make_unique<TSVGAttributeDict>();
  FAttributesReleased = false;
  // Typed attributes made from the DOM as it is change nothing that style
  // sheets or references could already have seen, unless the DOM changed
  // while they were released.
  TValueScope building(FBuildingAttributes, !std::exchange(FReleasedAttributeChanged, false));
  RefPtr<IDOMNode> dom = GetDOMNode();
  if (auto* own = dynamic_cast<TZovDomNode*>(dom.get())) {
    // The light DOM answers names and values in place, without making its
    // attribute map or a node for each attribute. A value stored as a
    // string of its own (an embedded image's is megabytes) is not copied.
    std::string scratch;
    const int count = own->AttributeCount();
    FAttributeList->reserve(FAttributeList->size() + static_cast<size_t>(count));
    for (int i = 0; i < count && i < own->AttributeCount(); ++i) {
      if (IsNamespaceDeclaration(own->AttributeNameAt(i))) continue;
      std::string key = own->AttributeLocalNameAt(i);
      const std::string& value = own->AttributeValueAt(i, scratch);
      if (FAttributeList->count(key)) {
        // Without a prefix the name wins over a prefixed one (href over
        // xlink:href) in either order.
        if (own->AttributeNameAt(i) == key) AttributeUpdateFromText(key, key, value);
        continue;
      }
      AttributeCreateFromText(key, key, value);
    }
    FAttributeList->shrink_to_fit();
    return *FAttributeList;
  }
  platform::xml::IDOMNamedNodeMap* attributes = dom->attributes();
  int count = attributes ? attributes->length() : 0;
  for (int i = 0; i < count; ++i) {
    RefPtr<IDOMNode> attr = attributes->item(i);
    if (IsNamespaceDeclaration(attr->nodeName())) continue;
    std::string key = attr->localName();
    if (key.empty()) {
      key = attr->nodeName();
      size_t colon = key.find(':');
      if (colon != std::string::npos) key.erase(0, colon + 1);
    }
    if (FAttributeList->count(key)) {
      if (attr->nodeName() == key) AttributeUpdateFromText(key, key, attr->nodeValue());
      continue;
    }
    AttributeCreateFromText(key, key, attr->nodeValue());
  }
  return *FAttributeList;
}

TSVGAttributeDict& TSVGElement::GetInlineStyle() {
  // The style attribute fills the inline style when the attributes are
  // read.
  if (FAttributesReleased) GetAttributeList();
  if (!FInlineStyle) FInlineStyle = std::make_unique<TSVGAttributeDict>();
  return *FInlineStyle;
}

TSVGAttributeDict& TSVGElement::GetAnimatedAttrList() {
  if (!FAnimatedAttrList) FAnimatedAttrList = std::make_unique<TSVGAttributeDict>();
  return *FAnimatedAttrList;
}

void TSVGElement::AttributeListAdd(const std::string& aKey, const RefPtr<ISVGAttribute>& aAttr) {
  TSVGAttributeDict& list = GetAttributeList();
  auto [it, added] = list.emplace(aKey, aAttr);
  if (!added) return;
  AttributeAdded(aAttr.get());
}

void TSVGElement::AttributeListRemove(const std::string& aKey) {
  if (!FAttributeList) return;
  auto it = FAttributeList->find(aKey);
  if (it == FAttributeList->end()) return;
  RefPtr<ISVGAttribute> attr = it->second;
  FAttributeList->erase(it);
  AttributeRemoved(attr.get());
}

namespace {

// inherit is a value of the style properties only: on any other typed
// attribute (x="inherit") it leaves the attribute unset, like any invalid
// value. Text attributes keep it as their text (an animation's to="inherit"
// names the keyword for the property it animates).
bool IsUsableValue(ISVGAttribute* aAttr, const std::string& aKey) {
  if (!aAttr->GetValid()) return false;
  TSVGAttrType property = atUnknown;
  return !aAttr->GetInherit() || aAttr->GetDataType() == adtString || TryConvertAttrType(aKey, true, property);
}

}  // namespace

void TSVGElement::AttributeCreateFromText(const std::string& aKey, const std::string& aLogName,
                                          const std::string& aValue) {
  RefPtr<ISVGAttribute> attr;
  if (!TryCreateAttribute(aKey, asXML, attr)) return;
  attr->SetNodeValue(aValue);
  if (IsUsableValue(attr.get(), aKey)) {
    MarkReadFromText(attr.get());
    AttributeListAdd(aKey, attr);
  } else {
    LogInvalidValue(aLogName, aValue);
  }
}

void TSVGElement::AttributeUpdateFromText(const std::string& aKey, const std::string& aLogName,
                                          const std::string& aValue) {
  auto it = FAttributeList->find(aKey);
  if (it == FAttributeList->end()) return;
  RefPtr<ISVGAttribute> attr = it->second;
  attr->SetNodeValue(aValue);
  if (IsUsableValue(attr.get(), aKey)) {
    MarkReadFromText(attr.get());
    return;
  }
  AttributeListRemove(aKey);
  LogInvalidValue(aLogName, aValue);
}

void TSVGElement::LogInvalidValue(const std::string& aName, const std::string& aValue) {
  DerivedDataKeep();
  LogMsg(platform::rtl::Format("Invalid attribute value %s = %s", {aName, aValue}));
}

bool TSVGElement::TryCreateAttribute(const std::string& aName, TSVGAttrSource aSource,
                                     RefPtr<ISVGAttribute>& aAttribute) {
  aAttribute = nullptr;
  TSVGAttrDataType dataType = AttributeDataType(aName);
  if (dataType == adtUnknown) return false;
  aAttribute = MakeRef<TSVGAttribute>(this, aName, aSource, dataType);
  return true;
}

bool TSVGElement::TryGetAttribute(const std::string& aName, RefPtr<ISVGAttribute>& aAttribute) {
  aAttribute = nullptr;
  if (FAnimatedAttrList) {
    auto it = FAnimatedAttrList->find(aName);
    if (it != FAnimatedAttrList->end() && it->second && it->second->GetValid()) {
      aAttribute = it->second;
      return true;
    }
  }
  TSVGAttributeDict& list = GetAttributeList();
  auto it = list.find(aName);
  if (it == list.end() || !it->second || !it->second->GetValid()) return false;
  aAttribute = it->second;
  return true;
}

RefPtr<ISVGAttribute> TSVGElement::TypedAttribute(const std::string& aName, TSVGAttrDataType aDataType) {
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute(aName, attr) || attr->GetDataType() != aDataType) return nullptr;
  return attr;
}

TSVGDimension TSVGElement::DimensionAttribute(const std::string& aName, const TSVGDimension& aDefault) {
  return TypedAttributeOr(aName, adtDimension, &ISVGAttribute::GetAsDimension, aDefault);
}

double TSVGElement::NumberAttribute(const std::string& aName, double aDefault) {
  return TypedAttributeOr(aName, adtNumber, &ISVGAttribute::GetAsNumber, aDefault);
}

std::string TSVGElement::AnimatedText(const std::string& aName) {
  if (FAnimatedAttrList) {
    auto it = FAnimatedAttrList->find(aName);
    if (it != FAnimatedAttrList->end() && it->second && it->second->GetValid()) return it->second->GetAsString();
  }
  return GetAttribute(aName);
}

TSVGAttrDataType TSVGElement::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"id", "class", "style", "requiredFeatures", "requiredExtensions", "systemLanguage"}))
    return adtString;
  TSVGAttrDataType dataType = adtUnknown;
  if (TryConvertAttrDataType(aAttributeName, true, dataType)) return dataType;
  return adtUnknown;
}

void TSVGElement::AnimatedAttributeClear(const std::string& aName) {
  if (FAnimatedAttrList) FAnimatedAttrList->erase(aName);
}

void TSVGElement::SetAttribute(const std::string& name, const std::optional<std::string>& value) {
  // Build the dictionary from the DOM as it was, so the new value is read
  // once, below.
  TSVGAttributeDict& list = GetAttributeList();
  {
    TValueScope setting(FSettingAttribute, true);
    TXMLNode::SetAttribute(name, value);
  }
  if (IsNamespaceDeclaration(name)) return;
  size_t colon = name.find(':');
  std::string key = colon == std::string::npos ? name : name.substr(colon + 1);
  SelectorAttributeChanged(key);
  // A prefixed name stands behind the same name without one (xlink:href
  // behind href), and comes forward when that one goes.
  if (colon != std::string::npos || !value) {
    AttributeFollowDom(key);
    return;
  }
  if (list.count(key))
    AttributeUpdateFromText(key, name, *value);
  else
    AttributeCreateFromText(key, name, *value);
}

void TSVGElement::AttributeFollowDom(const std::string& aKey, const std::string& aGoing) {
  std::optional<std::string> text;
  std::string logName = aKey;
  if (aGoing != aKey && TXMLNode::HasAttribute(aKey)) {
    text = TXMLNode::GetAttribute(aKey);
  } else {
    RefPtr<IDOMNode> dom = GetDOMNode();
    platform::xml::IDOMNamedNodeMap* attributes = dom ? dom->attributes() : nullptr;
    const int count = attributes ? attributes->length() : 0;
    for (int i = 0; i < count && !text; ++i) {
      RefPtr<IDOMNode> attr = attributes->item(i);
      const std::string name = attr->nodeName();
      if (name == aKey || name == aGoing || IsNamespaceDeclaration(name)) continue;
      const size_t colon = name.find(':');
      if (colon != std::string::npos && name.compare(colon + 1, std::string::npos, aKey) == 0) {
        text = attr->nodeValue();
        logName = name;
      }
    }
  }
  TSVGAttributeDict& list = GetAttributeList();
  if (!text)
    AttributeListRemove(aKey);
  else if (list.count(aKey))
    AttributeUpdateFromText(aKey, logName, *text);
  else
    AttributeCreateFromText(aKey, logName, *text);
}

void TSVGElement::SelectorAttributeChanged(const std::string& aKey) {
  // Attributes the engine does not read (lang, data-*) are there for
  // selectors ([data-k=x], :lang()); one it reads (fill, x) counts only where
  // an attribute selector names it ([fill=red]), so that changing it in a
  // styled document restyles nothing for no reason. Rules that read the
  // attribute may match here, below and at later siblings now.
  RefPtr<ICSSStyleSheet> sheet = StyleRules();
  if (!sheet) return;
  if (AttributeDataType(aKey) != adtUnknown && !sheet->ReadsAttribute(aKey)) return;
  AttributeMatchesChanged(aKey, sheet.get());
}

void TSVGElement::IdFollowDom(const std::string& aID) {
  IdChanged(aID);
  if (RefPtr<ICSSStyleSheet> sheet = StyleRules()) AttributeMatchesChanged("id", sheet.get());
}

void TSVGElement::AttributeNodeAdded(TXMLNode* node) {
  TSVGXmlNode::AttributeNodeAdded(node);
  if (FSettingAttribute || IsNamespaceDeclaration(node->GetNodeName())) return;
  if (FAttributesReleased) FReleasedAttributeChanged = true;
  std::string key = LocalNameOf(node);
  SelectorAttributeChanged(key);
  TSVGAttributeDict& list = GetAttributeList();
  if (node->GetNodeName() == key && !list.count(key)) {
    AttributeCreateFromText(key, key, node->GetNodeValue());
    return;
  }
  AttributeFollowDom(key);
}

void TSVGElement::AttributeNodeRemoved(TXMLNode* node) {
  TSVGXmlNode::AttributeNodeRemoved(node);
  if (FSettingAttribute || FDestroying) return;
  SelectorAttributeChanged(LocalNameOf(node));
  if (!FAttributeList) {
    // Told before the attribute goes.
    if (node->GetNodeName() == "id") IdFollowDom("");
    return;
  }
  AttributeFollowDom(LocalNameOf(node), node->GetNodeName());
}

void TSVGElement::AttributeNodeChanged(TXMLNode* node) {
  TSVGXmlNode::AttributeNodeChanged(node);
  // A DOM attribute whose value was set directly: its typed attribute
  // follows, so ids and styles never go stale.
  if (FSettingAttribute) return;
  SelectorAttributeChanged(LocalNameOf(node));
  if (FAttributesReleased) FReleasedAttributeChanged = true;
  if (!FAttributeList || FAttributesReleased) {
    if (node->GetNodeName() == "id") IdFollowDom(TXMLNode::GetAttribute("id"));
    return;
  }
  std::string key = LocalNameOf(node);
  if (node->GetNodeName() != key) {
    AttributeFollowDom(key);
    return;
  }
  AttributeUpdateFromText(key, key, node->GetNodeValue());
}

void TSVGElement::AttributeAdded(ISVGAttribute* aAttr) {
  AttributeChanged(aAttr);
  // The engine's own attributes call the element directly, without a
  // callback object each.
  if (auto* own = OwnAttributeOf(aAttr))
    own->SetListener(this);
  else
    aAttr->SetOnChange([this](ISVGAttribute* attr) { AttributeChanged(attr); });
}

void TSVGElement::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGEventType eventType;
  if (EventTypeOf(aAttr->GetAttrType(), eventType))
    EventListenerRemove(eventType, nullptr, aAttr->GetAsString());
  aAttr->SetOnChange(nullptr);
  if (FDestroying) return;
  // Without the attribute the styles below compute differently; without
  // an id or class the selectors naming them match differently.
  const std::string name = aAttr->GetLocalName();
  // Without an id the element leaves the id index: a reference to it finds
  // nothing, as in a document written without the id.
  if (name == "id") IdChanged("");
  if (name == "id" || name == "class") AttributeMatchesChanged(name);
  const bool style = name == "style";
  if (style && FInlineStyle) FInlineStyle->clear();
  if (style || aAttr->GetAttrType() != atUnknown) SVGSavedStylesClear(this);
}

void TSVGElement::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGEventType eventType;
  if (EventTypeOf(aAttr->GetAttrType(), eventType)) {
    // The listener of an event attribute carries the attribute's current
    // text: a changed value replaces it.
    EventListenerRemove(eventType, nullptr, "");
    EventListenerAdd(eventType, nullptr, aAttr->GetAsString());
    return;
  }
  std::string name = aAttr->GetLocalName();
  if (name == "id") {
    IdChanged(aAttr->GetAsString());
    // Rules with #id selectors may match here, below or at later siblings
    // now, or no longer.
    if (!FBuildingAttributes) AttributeMatchesChanged(name);
  } else if (name == "style")
    InlineStyleRebuild(aAttr);
  else if (name == "class" && !FBuildingAttributes)
    AttributeMatchesChanged(name);
  // The saved styles below were computed with the old value.
  if (!FBuildingAttributes && (aAttr->GetAttrType() != atUnknown || name == "style"))
    SVGSavedStylesClear(this);
}

void TSVGElement::IdChanged(const std::string& aNewID) {
  // The same id again (as when the typed attributes are built) changes
  // nothing: the element keeps its place, and the document's element count
  // and reference version stay put. Only elements in the document tree are
  // indexed; a detached subtree is indexed when it is put back.
  if (aNewID == FID) return;
  ISVGXMLDocument* doc = SVGDocument();
  const bool indexed = doc && InDocumentTree();
  if (indexed) doc->ElementUnregister(this, false);
  FID = aNewID;
  if (indexed) doc->ElementRegister(this, false);
}

namespace {

// Reads the declarations of a style attribute's text one at a time, handing
// each to aTake with whether it was marked important, and calls aFailed
// where the reader stops at an error; the declarations read before it still
// come after. A declaration's importance is read from its raw text, as the
// value read leaves the marker out.
template <class TTake, class TFailed>
void ReadStyleDeclarations(std::string_view aText, TTake&& aTake, TFailed&& aFailed) {
  TSVGCssParser parser;
  parser.Borrow(aText);
  std::vector<TCSSProperty> properties;
  int32_t start = 0;
  auto take = [&] {
    const int32_t end = std::max(parser.GetPos(), start);
    const bool important =
        CSSDeclarationIsImportant(aText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    for (TCSSProperty& property : properties) aTake(property, important);
    properties.clear();
    start = end;
  };
  try {
    while (parser.ReadCSSProperty(properties)) take();
  } catch (const ESvgParserException&) {
    aFailed();
  }
  take();
}

// The declarations of a style text kept for a render, and the bytes they
// hold, roughly.
TSVGStyleDeclarations KeptStyleDeclarations(std::string_view aText, size_t& aBytes) {
  TSVGStyleDeclarations result;
  // About one declaration per colon.
  result.Items.reserve(static_cast<size_t>(std::count(aText.begin(), aText.end(), ':')));
  aBytes = aText.size() + sizeof(result) + 64;
  ReadStyleDeclarations(
      aText,
      [&](TCSSProperty& aProperty, bool aImportant) {
        aBytes += sizeof(result.Items[0]) + aProperty.Name.size() + aProperty.Value.Text().size();
        result.Items.emplace_back(std::move(aProperty), aImportant);
      },
      [&] { result.FailedAt = static_cast<int32_t>(result.Items.size()); });
  return result;
}

}  // namespace

void TSVGElement::InlineStyleRebuild(ISVGAttribute* aAttr) {
  TSVGAttributeDict& style = GetInlineStyle();
  style.clear();
  // The declarations are read from the attribute's own text: a long style
  // attribute is not copied, nor held again as a list.
  std::string copy;
  std::string_view text;
  if (auto* own = OwnAttributeOf(aAttr)) {
    text = own->TextView();
  } else {
    copy = aAttr->GetAsString();
    text = copy;
  }
  // While a render runs, each short style text is read once for all the
  // elements that have it.
  ISVGXMLDocument* doc = SVGDocument();
  TSVGRenderMemo* memo = doc ? SVGRenderMemo(doc->GetSVGRoot()) : nullptr;
  const TSVGStyleDeclarations* kept = nullptr;
  if (memo && text.size() <= TSVGRenderMemo::kMaxStyleText) {
    if (auto it = memo->StyleDeclarations.find(text); it != memo->StyleDeclarations.end()) {
      kept = &it->second;
    } else if (memo->StyleBytes < TSVGRenderMemo::kMaxStyleBytes) {
      size_t bytes = 0;
      TSVGStyleDeclarations read = KeptStyleDeclarations(text, bytes);
      memo->StyleBytes += bytes;
      kept = &memo->StyleDeclarations.emplace(std::string(text), std::move(read)).first->second;
    }
  }
  if (kept) {
    const auto& items = kept->Items;
    style.reserve(items.size());
    for (size_t i = 0; i <= items.size(); ++i) {
      if (static_cast<int32_t>(i) == kept->FailedAt) LogInvalidValue("style", std::string(text));
      if (i < items.size()) InlineStyleSet(style, items[i].first, items[i].second);
    }
  } else {
    ReadStyleDeclarations(
        text, [&](const TCSSProperty& aProperty, bool aImportant) { InlineStyleSet(style, aProperty, aImportant); },
        [&] { LogInvalidValue("style", std::string(text)); });
  }
  style.shrink_to_fit();
}

void TSVGElement::InlineStyleSet(TSVGAttributeDict& aStyle, const TCSSProperty& aProperty, bool aImportant) {
  // A declaration with nothing after its colon declares nothing: it neither
  // sets the property nor undoes an earlier declaration of it.
  if (aProperty.Value.Text().empty()) return;
  // Property names are not case-sensitive: FILL and fill are one property.
  std::string name = AsciiLower(aProperty.Name);
  auto it = aStyle.find(name);
  // A normal declaration does not override an important one of the same
  // property written before it.
  if (it != aStyle.end() && !aImportant && IsMarkedImportant(it->second.get())) return;
  RefPtr<ISVGAttribute> attr;
  if (!TryCreateAttribute(name, asCSS, attr)) return;
  attr->SetNodeValue(aProperty.Value);
  if (auto* own = OwnAttributeOf(attr.get())) {
    own->MarkReadFromText();
    own->SetImportant(aImportant);
  }
  // A value that does not read drops its declaration, as CSS does: an
  // earlier declaration of the property stays.
  if (!attr->GetValid()) {
    LogInvalidValue(aProperty.Name, aProperty.Value);
    return;
  }
  if (it != aStyle.end())
    it->second = std::move(attr);
  else
    aStyle.emplace(std::move(name), std::move(attr));
}

void TSVGElement::AttributeMatchesChanged(std::string_view aName) {
  RefPtr<ICSSStyleSheet> sheet;
  TryGetStyleSheet(sheet);
  AttributeMatchesChanged(aName, sheet.get());
}

void TSVGElement::AttributeMatchesChanged(std::string_view aName, ICSSStyleSheet* aSheet) {
  SVGStyleSheetStylesClear(this);
  // Positions (:nth-child, :last-of-type) depend on the child list alone:
  // the later siblings match differently only through a sibling combinator
  // that reads the attribute, so that a class set on one element among
  // many siblings does not restyle all the ones after it.
  if (aSheet && !aSheet->SiblingsRead(aName)) return;
  for (RefPtr<IXMLNode> sibling = NextSibling(); sibling; sibling = sibling->NextSibling())
    SVGStyleSheetStylesClear(sibling.get());
}

RefPtr<ICSSStyleSheet> TSVGElement::StyleRules() {
  RefPtr<ICSSStyleSheet> sheet;
  if (!TryGetStyleSheet(sheet) || !sheet || sheet->GetDeclarationList().empty()) return nullptr;
  return sheet;
}

bool TSVGElement::HasStyleRules() { return StyleRules() != nullptr; }

void TSVGElement::ChildrenStyleSheetStylesClear() {
  TXMLNodeList* children = ChildList();
  for (int i = 0; i < children->GetCount(); ++i) SVGStyleSheetStylesClear(children->NodeAt(i));
}

void TSVGElement::ChildElementsChanged(int aIndex, TXMLNode* aChild, bool aInserted) {
  // Without a style sheet nothing matches by position: an element added to
  // a large tree walks nothing.
  if (!HasStyleRules()) return;
  StyleSheetStyleClear();
  TXMLNodeList* children = ChildList();
  const int count = children->GetCount();
  // Where the list is not as told (a handler changed it meanwhile), every
  // child is done.
  if (aIndex < 0 || aIndex > count || (aInserted && (aIndex == count || children->NodeAt(aIndex) != aChild))) {
    ChildrenStyleSheetStylesClear();
    return;
  }
  // Selectors read the siblings before an element and, of those after it,
  // only whether there are any (:last-child, :last-of-type). So the
  // children from aIndex on match differently, and before it only the last
  // element and the last one of aChild's name; children appended one by
  // one to a long list do not each restyle the whole list.
  for (int i = aIndex; i < count; ++i) SVGStyleSheetStylesClear(children->NodeAt(i));
  const std::string name = aChild->GetNodeName();
  bool lastDone = false;
  for (int i = aIndex - 1; i >= 0; --i) {
    TXMLNode* child = children->NodeAt(i);
    if (child->GetNodeType() != ntElement) continue;
    const bool sameName = child->GetNodeName() == name;
    if (!lastDone || sameName) SVGStyleSheetStylesClear(child);
    lastDone = true;
    if (sameName) break;
  }
}

void TSVGElement::SetParentNode(TXMLNode* value) {
  TSVGXmlNode::SetParentNode(value);
  FSavedStyle = nullptr;
  StyleSheetStyleClear();
  // Under new ancestors the styles below inherit and match differently
  // too: the saved styles of a moved marker's or gradient's content, say.
  if (value && HasChildElements()) ChildrenStyleSheetStylesClear();
}

std::string TSVGElement::GetAttribute(const std::string& name) {
  // Selectors read the class through here: an animated class takes part
  // in matching.
  if (FAnimatedAttrList && name == "class") {
    auto it = FAnimatedAttrList->find(name);
    if (it != FAnimatedAttrList->end() && it->second && it->second->GetValid())
      return it->second->GetAsString();
  }
  return TSVGXmlNode::GetAttribute(name);
}

void TSVGElement::AttributesClear() {
  DetachAttributes(FInlineStyle);
  DetachAttributes(FAttributeList);
  DetachAttributes(FAnimatedAttrList);
  FInlineStyle.reset();
  FAttributeList.reset();
  FAnimatedAttrList.reset();
  FAttributesReleased = false;
  if (FExtras) FExtras->ListenerList.clear();
}

bool TSVGElement::DerivedDataRelease() {
  if (FKeepDerived || FIsAnimated || FExtras || FDestroying || FSettingAttribute || FBuildingAttributes)
    return false;
  if (FAnimatedAttrList && !FAnimatedAttrList->empty()) return false;
  if (FStyleSheetEvaluation && FStyleSheetEvaluation->Style &&
      !FStyleSheetEvaluation->Style->GetKeyframesInstanceList().empty())
    return false;
  // The saved style is made from the attributes (and holds them): it goes
  // first, also when they stay.
  FSavedStyle = nullptr;
  if (!OnlyReadFromText(FAttributeList) || !OnlyReadFromText(FInlineStyle)) return false;
  if (FAttributeList && !FAttributesReleased) {
    EmptyDict(FAttributeList);
    EmptyDict(FInlineStyle);
    FAttributesReleased = true;
  }
  // Without animations the evaluation is the sheet's answer for this
  // element, given again when asked.
  FStyleSheetEvaluation = nullptr;
  return true;
}

void TSVGElement::Clear() {
  SMILAnimationListClear();
  ChildList()->Clear();
  AttributesClear();
}

// Asked of a container at each level of the walk above it: a render keeps
// each answer, so that nested containers are looked through once.
bool TSVGElement::IsEmpty(ISVGRoot* aRoot) {
  TSVGRenderMemo* memo = SVGRenderMemo(aRoot);
  if (memo) {
    if (const auto it = memo->Empty.find(this); it != memo->Empty.end()) return it->second;
  }
  bool empty = true;
  TXMLNodeList* children = ChildList();
  for (int i = 0; i < children->GetCount() && empty; ++i) {
    auto* element = ElementAs<ISVGElement>(children->NodeAt(i));
    if (element && !element->IsEmpty(aRoot)) empty = false;
  }
  if (memo) memo->Empty.emplace(this, empty);
  return empty;
}

bool TSVGElement::HasChildElements() {
  TXMLNodeList* children = ChildList();
  for (int i = 0; i < children->GetCount(); ++i) {
    if (children->NodeAt(i)->GetNodeType() == ntElement) return true;
  }
  return false;
}

TSVGIri TSVGElement::GetIri() {
  ISVGXMLDocument* doc = SVGDocument();
  if (ParentNode() && doc) return TSVGIri::Merge(doc->GetIri(), FID);
  return TSVGIri::Merge(TSVGIri(), FID);
}

bool TSVGElement::GetIsDocumentElement() {
  TXMLDocument* doc = OwnerDocument();
  if (!doc) return false;
  RefPtr<IXMLNode> documentElement = doc->GetDocumentElement();
  return documentElement.get() == static_cast<IXMLNode*>(this);
}

void TSVGElement::LogMsg(const std::string& aText) {
  if (ISVGXMLDocument* doc = SVGDocument()) doc->LogMsg(aText);
}

void TSVGElement::LogOnce(bool& aLogged, const std::string& aText) {
  if (std::exchange(aLogged, true)) return;
  LogMsg(aText);
}

void TSVGElement::LogOnce(ISVGRoot* aRoot, TSVGLogOnce aReason, const std::string& aText) {
  if (!SVGFirstInRender(aRoot, this, aReason)) return;
  aRoot->LogMsg(GetDoc().get(), aText);
}

void TSVGElement::RootVersionInc() {
  if (ISVGXMLDocument* doc = SVGDocument()) doc->RootVersionInc();
}

void TSVGElement::AddFragment(const std::string& aValue) {
  TXMLNodeList* children = ChildList();
  int first = children->GetCount();
  TSVGSaxParser parser;
  parser.ParseFragment(aValue, *this);
  // The import gives the new elements their attributes on the DOM after
  // they were inserted: read their ids now and index them.
  ISVGXMLDocument* doc = SVGDocument();
  for (int i = first; i < children->GetCount(); ++i) {
    std::vector<TXMLNode*> pending{children->NodeAt(i)};
    while (!pending.empty()) {
      TXMLNode* node = pending.back();
      pending.pop_back();
      if (auto* element = dynamic_cast<TSVGElement*>(node); element && !element->FAttributeList)
        element->FID = element->TXMLNode::GetAttribute("id");
      TXMLNodeList* list = node->ChildList();
      for (int j = 0; j < list->GetCount(); ++j) pending.push_back(list->NodeAt(j));
    }
    auto* element = dynamic_cast<ISVGElement*>(children->NodeAt(i));
    if (doc && element && InDocumentTree()) doc->ElementRegister(element, true);
  }
}

// ---------------------------------------------------------------------------
// title, desc, style

void TSVGTitle::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elTitle);
}

void TSVGDesc::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elDesc);
}

void TSVGStyle::AfterConstruction() {
  TSVGElement::AfterConstruction();
  SetElementType(elStyle);
}

void TSVGStyle::DoNodeChange(TNodeChange change, bool beforeChange) {
  TSVGElement::DoNodeChange(change, beforeChange);
  if (beforeChange || GetDestroying()) return;
  if (ISVGXMLDocument* doc = SVGDocument()) doc->StyleSheetClear();
}

namespace {

template <class TProc>
void ForEachElementBelow(IXMLNode* aNode, TProc aProc) {
  std::vector<IXMLNode*> pending{aNode};
  while (!pending.empty()) {
    IXMLNode* node = pending.back();
    pending.pop_back();
    if (!node || node->GetNodeType() != ntElement) continue;
    if (auto* element = dynamic_cast<TSVGElement*>(node)) aProc(*element);
    platform::xml::IXMLNodeList* children = node->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) pending.push_back(children->Get(i).get());
  }
}

}  // namespace

void SVGStyleSheetStylesClear(IXMLNode* aNode) {
  ForEachElementBelow(aNode, [](TSVGElement& aElement) { aElement.StyleSheetStyleClear(); });
}

void SVGSavedStylesClear(IXMLNode* aNode) {
  ForEachElementBelow(aNode, [](TSVGElement& aElement) { aElement.SavedStyleClear(); });
}

}  // namespace vekt
