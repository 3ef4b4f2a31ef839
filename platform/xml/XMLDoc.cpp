/*
 * Wraps a DOM tree in a parallel tree of nodes and lists and keeps the two in step. Opening a
 * document takes a DOM that is already loaded or has a vendor make one, and wraps it in a document
 * node; lists of children and attributes are built when first asked for. Structural edits end in a
 * list's Insert or Delete, which tell the owner node before and after the change. Lists hold their
 * nodes by reference count, while links back to parent, list owner and document are plain pointers
 * that must be cleared before their target goes away.
 */
#include "platform/xml/XMLDoc.h"

#include <string_view>


namespace vekt::platform::xml {

namespace {

// Cuts at the first colon: "a:item" gives "item", and a name without a colon comes back whole.
std::string LocalPart(const std::string& qualifiedName) {
  size_t colon = qualifiedName.find(':');
  return colon == std::string::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// nlChange leaves the switch for the shared return, which also gives a result for a value outside
// the enumeration.
TNodeChange ChildChange(TNodeListOperation operation) {
  switch (operation) {
    case TNodeListOperation::nlInsert: return TNodeChange::ncInsertChild;
    case TNodeListOperation::nlRemove: return TNodeChange::ncRemoveChild;
    case TNodeListOperation::nlChange: break;
  }
  return TNodeChange::ncUpdateValue;
}

TNodeChange AttributeChange(TNodeListOperation operation) {
  switch (operation) {
    case TNodeListOperation::nlInsert: return TNodeChange::ncAddAttribute;
    case TNodeListOperation::nlRemove: return TNodeChange::ncRemoveAttribute;
    case TNodeListOperation::nlChange: break;
  }
  return TNodeChange::ncChangeAttribute;
}

}  // namespace

// ---------------------------------------------------------------------------
// TXMLNodeList

TXMLNodeList::TXMLNodeList(TXMLNode* owner, TKind kind, TNodeListNotifyEvent notify)
    : FOwner(owner), FKind(kind), FNotify(std::move(notify)) {}

// A child list asks its owner at each call, and an attribute list answers with an empty string.
// Once the owner is gone, the copy saved by DetachOwner answers instead.
std::string TXMLNodeList::GetDefaultNamespaceURI() const {
  if (FDetachedNamespaceURI) return *FDetachedNamespaceURI;
  return FKind == TKind::Children && FOwner ? FOwner->GetNamespaceURI() : std::string();
}

// Nodes that someone else holds outlive the list, so their parent pointer is cleared. A node that
// has meanwhile been given another parent keeps that one.
TXMLNodeList::~TXMLNodeList() {
  for (auto& node : FList) {
    if (FOwner && node->FParentNode == FOwner) node->FParentNode = nullptr;
  }
}

void TXMLNodeList::CheckIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(FList.size()))
    throw EXMLDocError("Node list index out of bounds (" + std::to_string(index) + ")");
}

TXMLNode* TXMLNodeList::NodeAt(int index) const {
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].get();
}

RefPtr<IXMLNode> TXMLNodeList::Get(int index) { return RefPtr<IXMLNode>(NodeAt(index)); }

RefPtr<IXMLNode> TXMLNodeList::First() {
  return FList.empty() ? nullptr : RefPtr<IXMLNode>(FList.front().get());
}

RefPtr<IXMLNode> TXMLNodeList::Last() {
  return FList.empty() ? nullptr : RefPtr<IXMLNode>(FList.back().get());
}

// Every node of the list is of this layer: another node is in no list.
int TXMLNodeList::IndexOf(const IXMLNode* node) {
  const auto* own = dynamic_cast<const TXMLNode*>(node);
  return own ? IndexOfOwn(own) : -1;
}

// Tries the position stored in the node first and accepts it only if that slot really holds the
// node, so a stale position costs time but gives no wrong answer. A node that is third in another
// list carries 2; slot 2 here holds something else, the scan finds nothing, and the result is -1.
int TXMLNodeList::IndexOfOwn(const TXMLNode* node) const {
  if (!node) return -1;
  const size_t kept = node->FListIndex;
  if (kept < FList.size() && FList[kept].get() == node) return static_cast<int>(kept);
  // A node of another list (or of none) carries that list's position.
  for (size_t i = 0; i < FList.size(); ++i) {
    if (FList[i].get() == node) return static_cast<int>(i);
  }
  return -1;
}

// Keeps FListIndex equal to the node's position, which makes IndexOfOwn fast. Entries before the
// changed place have not moved: after an insertion at 2 into a list of five, positions 2 to 5 are
// rewritten.
void TXMLNodeList::Renumber(size_t from) {
  for (size_t i = from; i < FList.size(); ++i) FList[i]->FListIndex = static_cast<uint32_t>(i);
}

// Searches the whole list for the full node name before trying the local name in the default
// namespace. With "a:item" first and "item" second, "item" finds the second node; were it not
// there, "a:item" would match if its namespace is the default one.
RefPtr<IXMLNode> TXMLNodeList::FindNode(const std::string& name) {
  for (auto& node : FList) {
    if (node->GetNodeName() == name) return RefPtr<IXMLNode>(node.get());
  }
  return FindNode(name, GetDefaultNamespaceURI());
}

// Both parts must be equal, so an empty namespaceURI is no wildcard: it matches nodes that have no
// namespace.
RefPtr<IXMLNode> TXMLNodeList::FindNode(const std::string& localName,
                                        const std::string& namespaceURI) {
  for (auto& node : FList) {
    if (node->GetLocalName() == localName && node->GetNamespaceURI() == namespaceURI)
      return RefPtr<IXMLNode>(node.get());
  }
  return nullptr;
}

// Checks a node for Insert before anything has changed, so a refused node leaves list and DOM as
// they were.
RefPtr<TXMLNode> TXMLNodeList::Accept(const RefPtr<IXMLNode>& node) const {
  if (!node) throw EXMLDocError("Cannot insert a nil node");
  RefPtr<TXMLNode> result(dynamic_cast<TXMLNode*>(node.get()));
  if (!result) throw EXMLDocError("The node was not made by an XML document");
  if (!FOwner) throw EXMLDocError("The node list has no owner node");
  // Closing a document sets this pointer to null in its nodes, so a node kept from a closed
  // document is refused by an open one.
  if (result->FOwnerDocument != FOwner->FOwnerDocument)
    throw EXMLDocError("The node belongs to another document");
  // A node below itself would make a cycle: the tree could never be freed
  // and every walk over it would loop.
  for (TXMLNode* up = FOwner; up; up = up->FParentNode) {
    if (up == result.get()) throw EXMLDocError("A node cannot be inserted below itself");
  }
  return result;
}

void TXMLNodeList::Notify(TNodeListOperation operation, TXMLNode* node, int index, bool before) {
  if (FNotify) FNotify(operation, node, index, before);
}

// -1 makes Insert append. The position is looked up afterwards because an attribute that was
// already in the list stays where it was.
int TXMLNodeList::Add(const RefPtr<IXMLNode>& node) {
  Insert(-1, node);
  return IndexOf(node.get());
}

// Moves a node into this list, taking it out of its former one first. An attribute list ignores
// the index and appends. The reference in item keeps the node alive while the former list lets go
// of it.
void TXMLNodeList::Insert(int index, const RefPtr<IXMLNode>& node) {
  RefPtr<TXMLNode> item = Accept(node);
  if (FKind == TKind::Attributes) {
    if (item->GetNodeType() != ntAttribute)
      throw EXMLDocError("Only attribute nodes can be added to an attribute list");
    // Both DOM interfaces are fetched before the first change, so a failure here leaves the two
    // trees untouched.
    auto element = Supports<IDOMElement>(FOwner->FDOMNode);
    if (!element) throw EXMLDocError("Only elements have attributes");
    auto attr = Supports<IDOMAttr>(item->FDOMNode);
    if (!attr) throw EXMLDocError("The node has no DOM attribute");
    // Adding an attribute to the list it is already in does nothing and sends no notification.
    if (item->FParentNode == FOwner && IndexOfOwn(item.get()) >= 0) return;
    // The DOM refuses an attribute that another element still uses, so it has to leave its former
    // element first.
    if (item->FParentNode && item->FParentNode->FAttributeNodes)
      item->FParentNode->FAttributeNodes->Remove(RefPtr<IXMLNode>(item.get()));
    // The DOM keeps one attribute per name: the old wrapper leaves first so
    // that list and DOM stay in step.
    std::string ns = item->GetNamespaceURI();
    // The search uses the key by which the DOM replaces attributes: the node name without a
    // namespace, otherwise local name and namespace.
    TXMLNode* old = ns.empty() ? FOwner->FindAttributeNode(item->GetNodeName())
                               : FOwner->FindAttributeNodeNS(item->GetLocalName(), ns);
    if (old) Remove(RefPtr<IXMLNode>(old));
    // Taken after the removals, since removing the old attribute may have shortened this list.
    int at = static_cast<int>(FList.size());
    Notify(TNodeListOperation::nlInsert, item.get(), at, true);
    if (ns.empty())
      element->setAttributeNode(attr);
    else
      element->setAttributeNodeNS(attr);
    // The list follows the DOM, so if the DOM call throws, the list has not gained an entry the
    // DOM lacks.
    FList.push_back(item);
    Renumber(FList.size() - 1);
    item->SetParentNode(FOwner);
    Notify(TNodeListOperation::nlInsert, item.get(), at, false);
    return;
  }
  if (item->GetNodeType() == ntAttribute)
    throw EXMLDocError("An attribute node cannot be a child node");
  int count = static_cast<int>(FList.size());
  // An index outside the list means append: with three children, both -1 and 7 become 3.
  if (index < 0 || index > count) index = count;
  TXMLNode* oldParent = item->FParentNode;
  if (oldParent && oldParent->FChildNodes) {
    int oldIndex = oldParent->FChildNodes->IndexOfOwn(item.get());
    if (oldIndex >= 0) {
      // Taking the node out of this same list moves later entries down by one. For A, B, C, D,
      // moving A to index 3 turns 3 into 2; B, C, D remain, and inserting at 2 gives B, C, A, D,
      // so A still lands before D.
      if (oldParent->FChildNodes.get() == this && oldIndex < index) --index;
      // Going through Delete takes the node out of the DOM too and tells the old parent.
      oldParent->FChildNodes->Delete(oldIndex);
    }
  }
  Notify(TNodeListOperation::nlInsert, item.get(), index, true);
  RefPtr<IDOMNode> ownerDOM = FOwner->FDOMNode;
  // The list has not changed yet, so the slot at index holds the node that will follow the new
  // one; its DOM node is the reference for insertBefore.
  if (index < static_cast<int>(FList.size()))
    ownerDOM->insertBefore(item->FDOMNode, FList[static_cast<size_t>(index)]->FDOMNode);
  else
    ownerDOM->appendChild(item->FDOMNode);
  FList.insert(FList.begin() + index, item);
  Renumber(static_cast<size_t>(index));
  // The parent is set before the second notification, so a handler sees the finished state.
  item->SetParentNode(FOwner);
  Notify(TNodeListOperation::nlInsert, item.get(), index, false);
}

// Returns the position the node had, or -1, with nothing changed, when it is not in the list.
int TXMLNodeList::Remove(const RefPtr<IXMLNode>& node) {
  int index = IndexOf(node.get());
  if (index >= 0) Delete(index);
  return index;
}

void TXMLNodeList::Delete(int index) {
  CheckIndex(index);
  // This reference keeps the node alive after the list has dropped it, for the second
  // notification.
  RefPtr<TXMLNode> item = FList[static_cast<size_t>(index)];
  Notify(TNodeListOperation::nlRemove, item.get(), index, true);
  // The handler may have changed the list.
  index = IndexOfOwn(item.get());
  if (index < 0) return;
  if (FOwner) {
    if (FKind == TKind::Attributes) {
      auto element = Supports<IDOMElement>(FOwner->FDOMNode);
      auto attr = Supports<IDOMAttr>(item->FDOMNode);
      // The DOM lets go first; if it throws, the list still has its entry.
      if (element && attr) element->removeAttributeNode(attr);
    } else {
      FOwner->FDOMNode->removeChild(item->FDOMNode);
    }
  }
  FList.erase(FList.begin() + index);
  Renumber(static_cast<size_t>(index));
  // A node that has another parent by now keeps it.
  if (item->FParentNode == FOwner) item->SetParentNode(nullptr);
  Notify(TNodeListOperation::nlRemove, item.get(), index, false);
}

// Works from the end, so no remaining node moves or needs a new number. Going through Delete sends
// notifications for the nodes one by one.
void TXMLNodeList::Clear() {
  while (!FList.empty()) Delete(static_cast<int>(FList.size()) - 1);
}

// Takes in a wrapper whose DOM node is already in place: no checks, no DOM change and no
// notification. Using it for a new node would leave the DOM without that node.
void TXMLNodeList::AddLoaded(const RefPtr<TXMLNode>& node) {
  if (!node) return;
  node->FParentNode = FOwner;
  FList.push_back(node);
  Renumber(FList.size() - 1);
}

// Cuts the list off from a node that is being destroyed. The nodes move to released so that the
// caller decides how they are freed, instead of the list's destructor freeing them recursively.
void TXMLNodeList::DetachOwner(std::vector<RefPtr<TXMLNode>>& released) {
  // A list that outlives its owner keeps the namespace it had.
  if (RefCount() > 1 && !FDetachedNamespaceURI)
    FDetachedNamespaceURI = std::make_unique<std::string>(GetDefaultNamespaceURI());
  for (auto& node : FList) {
    if (node->FParentNode == FOwner) node->FParentNode = nullptr;
    released.push_back(std::move(node));
  }
  FList.clear();
  // Whoever still holds the list can go on calling it: without owner and callback it neither
  // reaches the dead node nor calls into it.
  FOwner = nullptr;
  FNotify = nullptr;
}

// ---------------------------------------------------------------------------
// TXMLNode

TXMLNode::TXMLNode(const RefPtr<IDOMNode>& domNode, TXMLNode* parentNode, TXMLDocument* ownerDoc)
    : FDOMNode(domNode),
      FDOMElement(domNode && domNode->nodeType() == ELEMENT_NODE ? domNode->asElement() : nullptr),
      FParentNode(parentNode),
      FOwnerDocument(ownerDoc) {
  // The initialisers run before this test, which is why FDOMElement checks domNode for null
  // itself.
  if (!FDOMNode) throw EXMLDocError("An XML node needs a DOM node");
}

TXMLNode::~TXMLNode() {
  // Frees the subtree with an explicit work list instead of recursion, so a
  // deep tree cannot overflow the stack. A node someone else still holds is
  // only cut off (it loses its parent) and keeps its own subtree.
  std::vector<RefPtr<TXMLNode>> pending;
  if (FChildNodes) FChildNodes->DetachOwner(pending);
  if (FAttributeNodes) FAttributeNodes->DetachOwner(pending);
  while (!pending.empty()) {
    RefPtr<TXMLNode> node = std::move(pending.back());
    pending.pop_back();
    // A count of 1 means that the work list held the last reference. The node then dies at the end
    // of this turn with its lists already emptied, so its own destructor finds nothing to pass on
    // and the call depth does not grow with the tree.
    if (node->RefCount() != 1) continue;
    if (node->FChildNodes) node->FChildNodes->DetachOwner(pending);
    if (node->FAttributeNodes) node->FAttributeNodes->DetachOwner(pending);
  }
}

// The simple getters ask the DOM node at each call and store nothing, so they also show changes
// made directly in the DOM.
uint16_t TXMLNode::GetNodeType() { return FDOMNode->nodeType(); }
std::string TXMLNode::GetNodeName() { return FDOMNode->nodeName(); }
std::string TXMLNode::GetLocalName() { return FDOMNode->localName(); }
std::string TXMLNode::GetNamespaceURI() { return FDOMNode->namespaceURI(); }
std::string TXMLNode::GetPrefix() { return FDOMNode->prefix(); }
std::string TXMLNode::GetNodeValue() { return FDOMNode->nodeValue(); }

// Sets the value between paired notifications that nest: the attribute's element or the text's
// parent hears first, then this node, and after the change they hear in reverse order.
void TXMLNode::SetNodeValue(const std::string& value) {
  TXMLNode* element = GetNodeType() == ntAttribute ? FParentNode : nullptr;
  int index = element && element->FAttributeNodes ? element->FAttributeNodes->IndexOfOwn(this) : -1;
  // The parent pointer alone does not prove membership: CreateAttributeNode sets it before the
  // attribute is added. Such an attribute changes without telling the element.
  if (index < 0) element = nullptr;
  // The text of an element is held by its text and CDATA children, so their
  // value changes are changes of the parent too.
  uint16_t type = GetNodeType();
  TXMLNode* textParent = type == ntText || type == ntCData ? FParentNode : nullptr;
  // A handler may drop the last outside reference to this node; this one keeps it alive to the end
  // of the function.
  RefPtr<TXMLNode> keep(this);
  if (element) element->AttributeListNotify(TNodeListOperation::nlChange, this, index, true);
  if (textParent) textParent->DoNodeChange(TNodeChange::ncUpdateValue, true);
  DoNodeChange(TNodeChange::ncUpdateValue, true);
  FDOMNode->set_nodeValue(value);
  DoNodeChange(TNodeChange::ncUpdateValue, false);
  if (textParent) textParent->DoNodeChange(TNodeChange::ncUpdateValue, false);
  if (element) element->AttributeListNotify(TNodeListOperation::nlChange, this, index, false);
}

// Reads an element's direct text and CDATA children straight from the DOM, so no wrappers are made
// for them. An element holding "x", a child element with the text "y", and then "z" gives "xz".
std::string TXMLNode::GetText() {
  if (GetNodeType() != ntElement) return GetNodeValue();
  std::string text;
  IDOMNodeList* children = FDOMNode->childNodes();
  int count = children ? children->length() : 0;
  for (int i = 0; i < count; ++i) {
    RefPtr<IDOMNode> child = children->item(i);
    uint16_t type = child->nodeType();
    if (type != TEXT_NODE && type != CDATA_SECTION_NODE) continue;
    // The first text is taken over rather than copied once more.
    if (text.empty())
      text = child->nodeValue();
    else
      text += child->nodeValue();
  }
  return text;
}

// Replaces the whole content of an element, child elements included, by one text node. An empty
// value leaves the element without children rather than with an empty text node.
void TXMLNode::SetText(const std::string& value) {
  if (GetNodeType() != ntElement) {
    SetNodeValue(value);
    return;
  }
  TXMLNodeList* children = ChildList();
  children->Clear();
  if (value.empty()) return;
  RefPtr<IDOMDocument> doc = OwnerDOMDocument();
  if (!doc) throw EXMLDocError("The node has no DOM document");
  // The new wrapper already names this node as its parent but is in no list, so Insert finds
  // nothing to remove and goes on to append it.
  children->Add(RefPtr<IXMLNode>(CreateChildNode(doc->createTextNode(value)).get()));
}

IXMLDocument* TXMLNode::GetOwnerDocument() { return FOwnerDocument; }

// The DOM answers while no list exists, so asking does not build wrappers for the children.
bool TXMLNode::GetHasChildNodes() {
  return FChildNodes ? FChildNodes->GetCount() > 0 : FDOMNode->hasChildNodes();
}

RefPtr<IXMLNode> TXMLNode::NextSibling() {
  if (!FParentNode) return nullptr;
  TXMLNodeList* list =
      GetNodeType() == ntAttribute ? FParentNode->AttributeList() : FParentNode->ChildList();
  // The result is -1 when the parent pointer is set but the list does not hold this node; it then
  // has no sibling.
  int index = list->IndexOfOwn(this);
  if (index < 0 || index + 1 >= list->GetCount()) return nullptr;
  return list->Get(index + 1);
}

RefPtr<IXMLNode> TXMLNode::PreviousSibling() {
  if (!FParentNode) return nullptr;
  TXMLNodeList* list =
      GetNodeType() == ntAttribute ? FParentNode->AttributeList() : FParentNode->ChildList();
  int index = list->IndexOfOwn(this);
  // Covers the first node (0) and a node that is not in the list (-1).
  if (index <= 0) return nullptr;
  return list->Get(index - 1);
}

bool TXMLNode::HasAttribute(const std::string& name) {
  IDOMElement* element = DOMElement();
  return element && element->hasAttribute(name);
}

bool TXMLNode::HasAttributeNS(const std::string& localName, const std::string& namespaceURI) {
  IDOMElement* element = DOMElement();
  // This class takes the local name first and the DOM takes the namespace first, so the two swap
  // places here and in GetAttributeNS.
  return element && element->hasAttributeNS(namespaceURI, localName);
}

// An empty result can also mean that the node is no element or has no such attribute; HasAttribute
// tells these from an empty value.
std::string TXMLNode::GetAttribute(const std::string& name) {
  IDOMElement* element = DOMElement();
  return element ? element->getAttribute(name) : std::string();
}

std::string TXMLNode::GetAttributeNS(const std::string& localName,
                                     const std::string& namespaceURI) {
  IDOMElement* element = DOMElement();
  return element ? element->getAttributeNS(namespaceURI, localName) : std::string();
}

// Builds the attribute list if there is none yet. The result is a plain pointer that the list
// keeps alive, so it must not be used after the attribute is removed.
TXMLNode* TXMLNode::FindAttributeNode(const std::string& name) {
  TXMLNodeList* list = AttributeList();
  for (int i = 0; i < list->GetCount(); ++i) {
    TXMLNode* node = list->NodeAt(i);
    if (node->GetNodeName() == name) return node;
  }
  return nullptr;
}

TXMLNode* TXMLNode::FindAttributeNodeNS(const std::string& localName,
                                        const std::string& namespaceURI) {
  TXMLNodeList* list = AttributeList();
  for (int i = 0; i < list->GetCount(); ++i) {
    TXMLNode* node = list->NodeAt(i);
    if (node->GetLocalName() == localName && node->GetNamespaceURI() == namespaceURI) return node;
  }
  return nullptr;
}

// No value removes the attribute, while an empty string is a value like others. The creating
// function is handed over so that it runs only when a new attribute is needed.
void TXMLNode::SetAttribute(const std::string& name, const std::optional<std::string>& value) {
  if (GetNodeType() != ntElement) throw EXMLDocError("Only elements have attributes");
  PutAttribute(FindAttributeNode(name), value, [&name](IDOMDocument& aDoc) { return aDoc.createAttribute(name); });
}

void TXMLNode::SetAttributeNS(const std::string& qualifiedName, const std::string& namespaceURI,
                              const std::optional<std::string>& value) {
  if (GetNodeType() != ntElement) throw EXMLDocError("Only elements have attributes");
  // Looks for the local part, so the prefix does not count: setting "b:id" where "a:id" exists in
  // the same namespace changes the value of "a:id" and keeps its name.
  PutAttribute(FindAttributeNodeNS(LocalPart(qualifiedName), namespaceURI), value, [&](IDOMDocument& aDoc) {
    return namespaceURI.empty() ? aDoc.createAttribute(qualifiedName)
                                : aDoc.createAttributeNS(namespaceURI, qualifiedName);
  });
}

// Shared end of both setters: removes, changes or creates. Removing an attribute that does not
// exist does nothing.
void TXMLNode::PutAttribute(TXMLNode* aExisting, const std::optional<std::string>& value,
                            const std::function<RefPtr<IDOMAttr>(IDOMDocument&)>& aCreate) {
  if (!value) {
    if (aExisting) AttributeList()->Remove(RefPtr<IXMLNode>(aExisting));
    return;
  }
  if (aExisting) {
    aExisting->SetNodeValue(*value);
    return;
  }
  RefPtr<IDOMDocument> doc = OwnerDOMDocument();
  if (!doc) throw EXMLDocError("The node has no DOM document");
  RefPtr<IDOMAttr> attr = aCreate(*doc);
  // The value is set before the attribute joins the element, so the handlers told of the insertion
  // can already read it.
  attr->set_nodeValue(*value);
  AttributeList()->Add(RefPtr<IXMLNode>(CreateAttributeNode(attr).get()));
}

// The document makes the element unattached and Insert puts it in place; a negative or too large
// index appends. A node whose document was closed has no document any more and raises.
RefPtr<IXMLNode> TXMLNode::AddChild(const std::string& tagName, const std::string& namespaceURI,
                                    int index) {
  if (!FOwnerDocument) throw EXMLDocError("The node belongs to no document");
  RefPtr<IXMLNode> child = FOwnerDocument->CreateElement(tagName, namespaceURI);
  ChildList()->Insert(index, child);
  return child;
}

// Builds the list once and keeps it, so repeated reads give the same wrapper objects. The node
// owns the list; the caller gets a plain pointer.
TXMLNodeList* TXMLNode::ChildList() {
  if (!FChildNodes) SetChildNodes(CreateChildList());
  return FChildNodes.get();
}

TXMLNodeList* TXMLNode::AttributeList() {
  if (!FAttributeNodes) SetAttributeNodes(CreateAttributeList());
  return FAttributeNodes.get();
}

RefPtr<TXMLNodeList> TXMLNode::CreateChildList() {
  auto list = rtl::MakeRef<TXMLNodeList>(this, TXMLNodeList::TKind::Children, ChildListNotifier());
  // Most nodes are leaves: asking a leaf for its child list can make the
  // DOM build an empty one.
  if (!FDOMNode->hasChildNodes()) return list;
  IDOMNodeList* children = FDOMNode->childNodes();
  int count = children ? children->length() : 0;
  list->FList.reserve(static_cast<size_t>(count));
  // AddLoaded fits here because the DOM already holds these children; Insert would add them a
  // second time and send notifications for a mere read.
  for (int i = 0; i < count; ++i) list->AddLoaded(CreateChildNode(children->item(i)));
  return list;
}

RefPtr<TXMLNodeList> TXMLNode::CreateAttributeList() {
  auto list = rtl::MakeRef<TXMLNodeList>(this, TXMLNodeList::TKind::Attributes, AttributeListNotifier());
  IDOMNamedNodeMap* attributes = FDOMNode->attributes();
  // A node without an attribute map gets an empty list, so callers need no null check.
  int count = attributes ? attributes->length() : 0;
  for (int i = 0; i < count; ++i) list->AddLoaded(CreateAttributeNode(attributes->item(i)));
  return list;
}

// The document chooses the class from its bindings. Without a document there are no bindings, and
// the child becomes a plain TXMLNode.
RefPtr<TXMLNode> TXMLNode::CreateChildNode(const RefPtr<IDOMNode>& domNode) {
  if (FOwnerDocument) return FOwnerDocument->CreateChildNode(this, domNode);
  return rtl::MakeRef<TXMLNode>(domNode, this, nullptr);
}

// Attributes skip the bindings, which apply to elements.
RefPtr<TXMLNode> TXMLNode::CreateAttributeNode(const RefPtr<IDOMNode>& domNode) {
  return rtl::MakeRef<TXMLNode>(domNode, this, FOwnerDocument);
}

void TXMLNode::SetParentNode(TXMLNode* value) { FParentNode = value; }

// Reduces a list event to the kind of change and its phase; the node and its position are dropped.
void TXMLNode::ChildListNotify(TNodeListOperation operation, TXMLNode*, int, bool beforeOperation) {
  DoNodeChange(ChildChange(operation), beforeOperation);
}

void TXMLNode::AttributeListNotify(TNodeListOperation operation, TXMLNode*, int,
                                   bool beforeOperation) {
  DoNodeChange(AttributeChange(operation), beforeOperation);
}

// Does nothing itself. Value changes and both lists' notifications arrive here, once before and
// once after the change.
void TXMLNode::DoNodeChange(TNodeChange, bool) {}

void TXMLNode::SetChildNodes(const RefPtr<TXMLNodeList>& value) { FChildNodes = value; }
void TXMLNode::SetAttributeNodes(const RefPtr<TXMLNodeList>& value) { FAttributeNodes = value; }

// The callback holds a bare pointer to this node, and the list can outlive the node. DetachOwner,
// called from the node's destructor, clears the callback in time.
TNodeListNotifyEvent TXMLNode::ChildListNotifier() {
  return [this](TNodeListOperation operation, TXMLNode* node, int index, bool before) {
    ChildListNotify(operation, node, index, before);
  };
}

TNodeListNotifyEvent TXMLNode::AttributeListNotifier() {
  return [this](TNodeListOperation operation, TXMLNode* node, int index, bool before) {
    AttributeListNotify(operation, node, index, before);
  };
}

// Tries the owning document first, then the node itself, since the DOM gives a document node no
// owner document, and last the DOM's own link. The later steps still work for nodes cut off from
// their document.
RefPtr<IDOMDocument> TXMLNode::OwnerDOMDocument() {
  if (FOwnerDocument && FOwnerDocument->GetDOMDocument()) return FOwnerDocument->GetDOMDocument();
  if (auto doc = Supports<IDOMDocument>(FDOMNode)) return doc;
  return FDOMNode->ownerDocument();
}

// Clears the document pointer in the whole wrapped subtree, with a work list so that depth costs
// no stack. Lists not yet built need no visit: nodes made later take over the null pointer from
// their parent.
void TXMLNode::DetachFromDocument() {
  std::vector<TXMLNode*> pending{this};
  while (!pending.empty()) {
    TXMLNode* node = pending.back();
    pending.pop_back();
    node->FOwnerDocument = nullptr;
    for (TXMLNodeList* list : {node->FChildNodes.get(), node->FAttributeNodes.get()}) {
      if (!list) continue;
      for (auto& child : list->FList) pending.push_back(child.get());
    }
  }
}

// ---------------------------------------------------------------------------
// TXMLDocument

TXMLDocument::TXMLDocument() = default;

TXMLDocument::~TXMLDocument() {
  // Nodes held by callers may outlive the document and would keep a dangling pointer to it. Unlike
  // Close, this runs no DoBeforeClose or DoAfterClose.
  if (FDocumentNode) FDocumentNode->DetachFromDocument();
}

void TXMLDocument::SetActive(bool value) {
  if (value == FActive) return;
  if (value)
    Open(nullptr);
  else
    Close();
}

// File name and XML text are alternative sources, so a non-empty name discards the text. An open
// document is reloaded at once, and its unsaved edits are lost.
void TXMLDocument::SetFileName(const std::string& value) {
  FFileName = value;
  if (!value.empty()) FXML.clear();
  if (FActive) {
    Close();
    Open(nullptr);
  }
}

// While closed this is the stored source text; while open the DOM is written out, so edits are
// included.
std::string TXMLDocument::GetXML() {
  if (!FActive) return FXML;
  return Persist().xml();
}

void TXMLDocument::SetXML(const std::string& value) {
  FXML = value;
  FFileName.clear();
  if (FActive) {
    Close();
    Open(nullptr);
  }
}

// Close comes first because Open would reuse a DOM that is still set instead of loading. If
// loading raises, the document stays closed with the new file name kept.
void TXMLDocument::LoadFromFile(const std::string& fileName) {
  Close();
  FFileName = fileName;
  FXML.clear();
  Open(nullptr);
}

void TXMLDocument::LoadFromXML(const std::string& xml) {
  Close();
  FXML = xml;
  FFileName.clear();
  Open(nullptr);
}

// Parses into a fresh DOM and hands it to Open, which then loads nothing itself. A failed parse
// raises before Open, so the document stays closed.
void TXMLDocument::LoadFromStream(rtl::TStream& stream) {
  Close();
  RefPtr<IDOMDocument> doc = NewDOMDocument();
  auto persist = Supports<IDOMPersist>(doc);
  if (!persist) DOMVendorNotSupported("loadFromStream", FDOMVendor->Description());
  if (!persist->loadFromStream(stream)) {
    auto error = Supports<IDOMParseError>(doc);
    // A vendor that offers no IDOMParseError gives no details, so the position fields are 0.
    if (!error) throw EDOMParseError("The document could not be loaded", 0, "", "", 0, 0, 0);
    throw EDOMParseError(error->reason(), error->errorCode(), error->url(), error->srcText(),
                         error->line(), error->linepos(), error->filepos());
  }
  Open(doc);
}

void TXMLDocument::SaveToFile(const std::string& fileName) {
  CheckActive();
  // An empty argument means the name the document was loaded from. Saving under another name does
  // not change FFileName.
  const std::string& name = fileName.empty() ? FFileName : fileName;
  if (name.empty()) throw EXMLDocError("No file name to save the document to");
  Persist().save(name);
}

void TXMLDocument::SaveToStream(rtl::TStream& stream) {
  CheckActive();
  Persist().saveToStream(stream);
}

// The first element among the document's children, past comments and processing instructions. A
// closed document gives null here, whereas GetChildNodes raises.
RefPtr<IXMLNode> TXMLDocument::GetDocumentElement() {
  if (!FActive) return nullptr;
  TXMLNodeList* list = FDocumentNode->ChildList();
  for (int i = 0; i < list->GetCount(); ++i) {
    if (list->NodeAt(i)->GetNodeType() == ntElement) return list->Get(i);
  }
  return nullptr;
}

// Puts the new element where the old one stood: with a comment, the root and another comment, the
// root at 1 is deleted and the new one inserted at 1. Without an old element the index stays -1
// and Insert appends. Null just removes.
void TXMLDocument::SetDocumentElement(const RefPtr<IXMLNode>& value) {
  CheckActive();
  TXMLNodeList* list = FDocumentNode->ChildList();
  int index = -1;
  for (int i = 0; i < list->GetCount(); ++i) {
    if (list->NodeAt(i)->GetNodeType() == ntElement) {
      index = i;
      break;
    }
  }
  // Setting the current element again must stop here, or it would be taken out and put back with
  // needless notifications.
  if (index >= 0 && value && list->IndexOf(value.get()) == index) return;
  // Tested before the deletion, so a node of the wrong type does not cost the document its old
  // element.
  if (value && value->GetNodeType() != ntElement)
    throw EXMLDocError("The document element must be an element");
  // The old element goes first because a DOM document may have just one element child.
  if (index >= 0) list->Delete(index);
  if (value) list->Insert(index, value);
}

// Null while the document is closed.
IXMLNode* TXMLDocument::GetNode() { return FDocumentNode.get(); }

IXMLNodeList* TXMLDocument::GetChildNodes() {
  CheckActive();
  return FDocumentNode->ChildList();
}

// The element has no parent yet and is not part of the document's content until it is inserted
// into a list.
RefPtr<IXMLNode> TXMLDocument::CreateElement(const std::string& tagName,
                                             const std::string& namespaceURI) {
  CheckActive();
  RefPtr<IDOMElement> element = namespaceURI.empty()
                                    ? FDOMDocument->createElement(tagName)
                                    : FDOMDocument->createElementNS(namespaceURI, tagName);
  return RefPtr<IXMLNode>(CreateChildNode(nullptr, element).get());
}

// The meaning of the arguments depends on the type: name is the content for text, CDATA and
// comments, and the target for a processing instruction. addlData is the namespace for elements
// and attributes, the data for a processing instruction, and ignored otherwise.
RefPtr<IXMLNode> TXMLDocument::CreateNode(const std::string& name, TNodeType nodeType,
                                          const std::string& addlData) {
  CheckActive();
  RefPtr<IDOMNode> node;
  switch (nodeType) {
    case ntElement: return CreateElement(name, addlData);
    case ntAttribute:
      node = addlData.empty() ? RefPtr<IDOMNode>(FDOMDocument->createAttribute(name))
                              : RefPtr<IDOMNode>(FDOMDocument->createAttributeNS(addlData, name));
      return RefPtr<IXMLNode>(rtl::MakeRef<TXMLNode>(node, nullptr, this).get());
    case ntText: node = FDOMDocument->createTextNode(name); break;
    case ntCData: node = FDOMDocument->createCDATASection(name); break;
    case ntComment: node = FDOMDocument->createComment(name); break;
    case ntProcessingInstr: node = FDOMDocument->createProcessingInstruction(name, addlData); break;
    default:
      throw EXMLDocError("Cannot create a node of type " + std::to_string(nodeType));
  }
  return RefPtr<IXMLNode>(CreateChildNode(nullptr, node).get());
}

// Adopts a DOM made elsewhere without loading anything; null leaves the document closed.
void TXMLDocument::SetDOMDocument(const RefPtr<IDOMDocument>& value) {
  Close();
  // Close returns early on an inactive document, so the pointer is cleared here as well.
  FDOMDocument = nullptr;
  if (value) Open(value);
}

// Takes effect when the next DOM is made; one that is already open stays. Null makes
// NewDOMDocument pick the default vendor again.
void TXMLDocument::SetDOMVendor(TDOMVendor* value) { FDOMVendor = value; }

const std::vector<TNodeClassInfo>& TNodeClassBindings::Get() const {
  // Stands in for a table that was never made, so callers get a valid reference.
  static const std::vector<TNodeClassInfo> none;
  return FTable ? *FTable : none;
}

// Adds, replaces or, with a null class, removes the entry for a name and namespace. The table is
// copied before writing if others share it, so their bindings do not change.
void TNodeClassBindings::Set(const std::string& nodeName, TXMLNodeClass nodeClass,
                             const std::string& namespaceURI) {
  if (!FTable)
    FTable = std::make_shared<std::vector<TNodeClassInfo>>();
  else if (FTable.use_count() > 1)
    FTable = std::make_shared<std::vector<TNodeClassInfo>>(*FTable);
  std::vector<TNodeClassInfo>& table = *FTable;
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->NodeName != nodeName || it->NamespaceURI != namespaceURI) continue;
    if (nodeClass)
      it->NodeClass = nodeClass;
    else
      table.erase(it);
    // Erasing has made the iterator invalid, so the loop must end here; a pair has at most one
    // entry anyway.
    return;
  }
  if (nodeClass) table.push_back({nodeName, namespaceURI, nodeClass});
}

TXMLNodeClass TNodeClassBindings::Find(const std::string& nodeName, const std::string& namespaceURI) const {
  for (const TNodeClassInfo& binding : Get()) {
    if (binding.NodeName == nodeName && binding.NamespaceURI == namespaceURI) return binding.NodeClass;
  }
  return nullptr;
}

// Affects wrappers made from now on; nodes already wrapped keep their class.
void TXMLDocument::RegisterDocBinding(const std::string& nodeName, TXMLNodeClass nodeClass,
                                      const std::string& namespaceURI) {
  FDocBindings.Set(nodeName, nodeClass, namespaceURI);
}

RefPtr<TXMLNode> TXMLDocument::CreateChildNode(TXMLNode* parentNode,
                                               const RefPtr<IDOMNode>& domNode) {
  TXMLNodeClass nodeClass = GetChildNodeClass(domNode);
  if (!nodeClass) nodeClass = XMLNodeClassOf<TXMLNode>;
  // A node class is a function that makes the wrapper. The parent is null for nodes just created
  // by the document, until Insert sets it.
  return nodeClass(domNode, parentNode, this);
}

TXMLNodeClass TXMLDocument::GetChildNodeClass(const RefPtr<IDOMNode>& node) {
  if (node && node->nodeType() == ELEMENT_NODE) {
    // Matches local name and namespace, so the prefix used in the document does not matter.
    if (TXMLNodeClass nodeClass = FDocBindings.Find(node->localName(), node->namespaceURI())) return nodeClass;
  }
  return XMLNodeClassOf<TXMLNode>;
}

// Uses the DOM passed in, else one already set, else a new one filled from file or text. The
// members are set after loading has succeeded, so an error in loading leaves the document
// inactive.
void TXMLDocument::Open(const RefPtr<IDOMDocument>& loaded) {
  DoBeforeOpen();
  RefPtr<IDOMDocument> doc = loaded ? loaded : FDOMDocument;
  if (!doc) {
    doc = NewDOMDocument();
    LoadInto(doc);
  }
  FDOMDocument = doc;
  // The root wrapper stands for the DOM document itself; the document element is one of its
  // children.
  FDocumentNode = rtl::MakeRef<TXMLNode>(doc, nullptr, this);
  FActive = true;
  DoAfterOpen();
}

void TXMLDocument::Close() {
  if (!FActive) return;
  // Runs while the document is still active and its tree reachable; DoAfterClose runs when both
  // are gone.
  DoBeforeClose();
  if (FDocumentNode) {
    // Must come before the release: nodes that callers keep survive it and must not point to this
    // document any longer.
    FDocumentNode->DetachFromDocument();
    FDocumentNode = nullptr;
  }
  FDOMDocument = nullptr;
  FActive = false;
  DoAfterClose();
}

void TXMLDocument::CheckActive() const {
  if (!FActive) throw EXMLDocError("No active document");
}

RefPtr<IDOMDocument> TXMLDocument::NewDOMDocument() {
  // Without a chosen vendor the first registered one is taken and remembered; with none
  // registered, GetDOMVendor raises.
  if (!FDOMVendor) FDOMVendor = xml::GetDOMVendor("");
  RefPtr<IDOMImplementation> implementation = FDOMVendor->DOMImplementation();
  RefPtr<IDOMDocument> doc =
      implementation ? implementation->createDocument("", "", nullptr) : nullptr;
  if (!doc) throw EXMLDocError("The DOM vendor \"" + FDOMVendor->Description() +
                               "\" made no document");
  // The options steer parsing, so they are set before the caller loads anything. A vendor without
  // this interface works with its own defaults.
  if (auto options = Supports<IDOMParseOptions>(doc)) {
    options->set_async((FParseOptions & poAsyncLoad) != 0);
    options->set_preserveWhiteSpace((FParseOptions & poPreserveWhiteSpace) != 0);
    options->set_resolveExternals((FParseOptions & poResolveExternals) != 0);
    options->set_validate((FParseOptions & poValidateOnParse) != 0);
  }
  return doc;
}

void TXMLDocument::LoadInto(const RefPtr<IDOMDocument>& doc) {
  // With neither source the new DOM stays empty, which is how a blank document is started.
  if (FFileName.empty() && FXML.empty()) return;
  auto persist = Supports<IDOMPersist>(doc);
  if (!persist) DOMVendorNotSupported("load", FDOMVendor->Description());
  // A file name wins over text if both are set.
  bool loaded = FFileName.empty() ? persist->loadxml(FXML) : persist->load(FFileName);
  if (loaded) return;
  auto error = Supports<IDOMParseError>(doc);
  if (!error) throw EDOMParseError("The document could not be loaded", 0, "", "", 0, 0, 0);
  throw EDOMParseError(error->reason(), error->errorCode(), error->url(), error->srcText(),
                       error->line(), error->linepos(), error->filepos());
}

// The local pointer gives up its reference on return, so the result is valid only as long as
// FDOMDocument holds the document. Callers use it at once and do not store it.
IDOMPersist& TXMLDocument::Persist() const {
  auto persist = Supports<IDOMPersist>(FDOMDocument.get());
  if (!persist)
    DOMVendorNotSupported("xml", FDOMVendor ? FDOMVendor->Description() : std::string());
  return *persist;
}

}  // namespace vekt::platform::xml
