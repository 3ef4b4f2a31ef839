#pragma once
// The XML document and node classes of the XML library, over a DOM vendor.
//
// A TXMLDocument keeps its content in a DOM document (DOM.h) made by a
// registered vendor. TXMLNode objects wrap DOM nodes; they are created
// lazily, the first time a node's child or attribute list is asked for, by
// the document's node factory (GetChildNodeClass), which picks the node
// class from the document's bindings (local name + namespace URI, first
// binding wins). Derived node classes hook the list notifications:
//
//   child list      insert: before and after the operation
//                   remove: before and after the operation
//   attribute list  insert: before and after; remove: before and after;
//                   change (an existing attribute's value): before and after
//
// so "attribute removed" can be handled before the operation (the node is
// still in the list) and "attribute/child added" after it. DoNodeChange
// reports every change of a node: its value, its children, its attributes,
// and the value of its text and CDATA children.
//
// Once a node's lists exist, change the tree through the nodes: changes
// made on the DOM behind them are not seen by the lists.
//
// Ownership: a node owns its two lists and the lists own their nodes
// (counted). Parent and owner document are uncounted back links: the owner
// clears them when it goes, so a node held elsewhere then has no parent and
// no document. The document owns its DOM document and the document node.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Interface.h"
#include "platform/xml/DOM.h"

namespace vekt::platform::rtl {
class TStream;
}

namespace vekt::platform::xml {

class IXMLNode;
class IXMLNodeList;
class IXMLDocument;
class TXMLNode;
class TXMLNodeList;
class TXMLDocument;

// Node types of the XML node layer (the DOM node type values).
enum TNodeType : uint16_t {
  ntReserved = 0,
  ntElement = ELEMENT_NODE,
  ntAttribute = ATTRIBUTE_NODE,
  ntText = TEXT_NODE,
  ntCData = CDATA_SECTION_NODE,
  ntEntityRef = ENTITY_REFERENCE_NODE,
  ntEntity = ENTITY_NODE,
  ntProcessingInstr = PROCESSING_INSTRUCTION_NODE,
  ntComment = COMMENT_NODE,
  ntDocument = DOCUMENT_NODE,
  ntDocType = DOCUMENT_TYPE_NODE,
  ntDocFragment = DOCUMENT_FRAGMENT_NODE,
  ntNotation = NOTATION_NODE,
};

enum class TNodeListOperation { nlInsert, nlRemove, nlChange };

enum class TNodeChange {
  ncUpdateValue,
  ncInsertChild,
  ncRemoveChild,
  ncAddAttribute,
  ncRemoveAttribute,
  ncChangeAttribute,
};

// Misuse of the document classes (no active document, a node of another
// document, an index out of range).
class EXMLDocError : public EDOMError {
 public:
  using EDOMError::EDOMError;
};

// A document failed to load; the message is the parser's reason.
class EDOMParseError : public EXMLDocError {
 public:
  EDOMParseError(const std::string& reason, int errorCode, std::string url, std::string srcText,
                 int line, int linePos, int filePos)
      : EXMLDocError(reason), ErrorCode(errorCode), URL(std::move(url)),
        SrcText(std::move(srcText)), Line(line), LinePos(linePos), FilePos(filePos) {}
  int ErrorCode;
  std::string URL;
  std::string SrcText;
  int Line;
  int LinePos;
  int FilePos;
};

// Parse settings handed to the DOM document before it loads.
enum TParseOption : uint32_t {
  poResolveExternals = 1u << 0,
  poValidateOnParse = 1u << 1,
  poPreserveWhiteSpace = 1u << 2,
  poAsyncLoad = 1u << 3,
};
using TParseOptions = uint32_t;

class IXMLNodeList : public virtual IInterface {
 public:
  virtual int GetCount() = 0;
  // Raises EXMLDocError for an index out of range.
  virtual RefPtr<IXMLNode> Get(int index) = 0;
  virtual RefPtr<IXMLNode> First() = 0;
  virtual RefPtr<IXMLNode> Last() = 0;
  // -1 when the node is not in the list (identity).
  virtual int IndexOf(const IXMLNode* node) = 0;
  // The first node whose node name is name, or whose local name is name and
  // whose namespace URI is the list's default namespace; null when none.
  virtual RefPtr<IXMLNode> FindNode(const std::string& name) = 0;
  virtual RefPtr<IXMLNode> FindNode(const std::string& localName,
                                    const std::string& namespaceURI) = 0;
  // Adding a node that has a parent moves it: it is removed from its old
  // parent first. The node must belong to the owner's document.
  virtual int Add(const RefPtr<IXMLNode>& node) = 0;
  // index -1 (or the count) appends. Attribute lists always append.
  virtual void Insert(int index, const RefPtr<IXMLNode>& node) = 0;
  // The index the node had, -1 when it was not in the list.
  virtual int Remove(const RefPtr<IXMLNode>& node) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
};

class IXMLNode : public virtual IInterface {
 public:
  virtual RefPtr<IDOMNode> GetDOMNode() = 0;
  virtual uint16_t GetNodeType() = 0;
  virtual std::string GetNodeName() = 0;
  virtual std::string GetLocalName() = 0;
  virtual std::string GetNamespaceURI() = 0;
  virtual std::string GetPrefix() = 0;
  virtual std::string GetNodeValue() = 0;
  virtual void SetNodeValue(const std::string& value) = 0;
  // Element: the text and CDATA children's values joined; other nodes: the
  // node value. Setting an element's text replaces its children by one text
  // node (none for empty text).
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& value) = 0;
  // Uncounted back links; null when there is none.
  virtual IXMLNode* GetParentNode() = 0;
  virtual IXMLDocument* GetOwnerDocument() = 0;
  // The lists belong to the node and are created on first use.
  virtual IXMLNodeList* GetChildNodes() = 0;
  virtual IXMLNodeList* GetAttributeNodes() = 0;
  virtual bool GetHasChildNodes() = 0;
  virtual RefPtr<IXMLNode> NextSibling() = 0;
  virtual RefPtr<IXMLNode> PreviousSibling() = 0;
  // Attributes as text, by node name or by local name and namespace URI; a
  // missing attribute reads as empty.
  virtual bool HasAttribute(const std::string& name) = 0;
  virtual bool HasAttributeNS(const std::string& localName, const std::string& namespaceURI) = 0;
  virtual std::string GetAttribute(const std::string& name) = 0;
  virtual std::string GetAttributeNS(const std::string& localName,
                                     const std::string& namespaceURI) = 0;
  // No value (std::nullopt) removes the attribute.
  virtual void SetAttribute(const std::string& name, const std::optional<std::string>& value) = 0;
  virtual void SetAttributeNS(const std::string& qualifiedName, const std::string& namespaceURI,
                              const std::optional<std::string>& value) = 0;
  // A new element made by the owner document's node factory, inserted at
  // index among the children (-1 appends).
  virtual RefPtr<IXMLNode> AddChild(const std::string& tagName, const std::string& namespaceURI,
                                    int index) = 0;
  RefPtr<IXMLNode> AddChild(const std::string& tagName, const std::string& namespaceURI = "") {
    return AddChild(tagName, namespaceURI, -1);
  }
};

class IXMLDocument : public virtual IInterface {
 public:
  virtual bool GetActive() = 0;
  virtual void SetActive(bool value) = 0;
  virtual std::string GetFileName() = 0;
  virtual void SetFileName(const std::string& value) = 0;
  // Active: the document written as XML text; inactive: the text it loads
  // from when activated without a file name.
  virtual std::string GetXML() = 0;
  virtual void SetXML(const std::string& value) = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void LoadFromStream(rtl::TStream& stream) = 0;
  virtual void LoadFromXML(const std::string& xml) = 0;
  // An empty name saves to the document's file name.
  virtual void SaveToFile(const std::string& fileName) = 0;
  virtual void SaveToStream(rtl::TStream& stream) = 0;
  virtual RefPtr<IXMLNode> GetDocumentElement() = 0;
  virtual void SetDocumentElement(const RefPtr<IXMLNode>& value) = 0;
  // The document node and its children (the top-level nodes).
  virtual IXMLNode* GetNode() = 0;
  virtual IXMLNodeList* GetChildNodes() = 0;
  virtual RefPtr<IXMLNode> CreateElement(const std::string& tagName,
                                         const std::string& namespaceURI) = 0;
  // ntElement: name and namespace URI (addlData); ntAttribute: likewise;
  // ntText, ntCData, ntComment: the text is name; ntProcessingInstr: target
  // name and data addlData. Other types raise EXMLDocError.
  virtual RefPtr<IXMLNode> CreateNode(const std::string& name, TNodeType nodeType,
                                      const std::string& addlData) = 0;
  virtual RefPtr<IDOMDocument> GetDOMDocument() = 0;
  virtual void SetDOMDocument(const RefPtr<IDOMDocument>& value) = 0;
  virtual TParseOptions GetParseOptions() = 0;
  virtual void SetParseOptions(TParseOptions value) = 0;
  virtual TDOMVendor* GetDOMVendor() = 0;
  virtual void SetDOMVendor(TDOMVendor* value) = 0;
};

// A node class is a factory: it makes the wrapper object for a DOM node.
// Use XMLNodeClassOf<T> for a class T derived from TXMLNode; it constructs T
// and runs its AfterConstruction step.
using TXMLNodeClass = RefPtr<TXMLNode> (*)(const RefPtr<IDOMNode>& domNode, TXMLNode* parentNode,
                                           TXMLDocument* ownerDoc);

template <class T>
RefPtr<TXMLNode> XMLNodeFactory(const RefPtr<IDOMNode>& domNode, TXMLNode* parentNode,
                                TXMLDocument* ownerDoc) {
  RefPtr<T> node = rtl::MakeRef<T>(domNode, parentNode, ownerDoc);
  node->AfterConstruction();
  return node;
}
template <class T>
inline constexpr TXMLNodeClass XMLNodeClassOf = &XMLNodeFactory<T>;

struct TNodeClassInfo {
  std::string NodeName;
  std::string NamespaceURI;
  TXMLNodeClass NodeClass = nullptr;
};

// A list of node-class bindings. Copies share one table until one of them
// changes it: that one then changes a table of its own (copy on write), so
// documents made from one registry hold it once.
class TNodeClassBindings {
 public:
  TNodeClassBindings() = default;
  // Takes a list with one binding per name and namespace.
  explicit TNodeClassBindings(std::vector<TNodeClassInfo> list)
      : FTable(std::make_shared<std::vector<TNodeClassInfo>>(std::move(list))) {}

  const std::vector<TNodeClassInfo>& Get() const;
  // A binding for the same name and namespace replaces the earlier class
  // in its place; a null class removes the binding.
  void Set(const std::string& nodeName, TXMLNodeClass nodeClass, const std::string& namespaceURI);
  // The class bound to that name and namespace; null when none is.
  TXMLNodeClass Find(const std::string& nodeName, const std::string& namespaceURI) const;

 private:
  // Changed in place only while nothing else holds it.
  std::shared_ptr<std::vector<TNodeClassInfo>> FTable;
};

using TNodeListNotifyEvent =
    std::function<void(TNodeListOperation operation, TXMLNode* node, int index,
                        bool beforeOperation)>;

class TXMLNodeList : public virtual IXMLNodeList {
 public:
  enum class TKind { Children, Attributes };

  // A child list's default namespace is its owner's namespace URI; an
  // attribute list has none.
  TXMLNodeList(TXMLNode* owner, TKind kind, TNodeListNotifyEvent notify);
  ~TXMLNodeList() override;
  TXMLNodeList(const TXMLNodeList&) = delete;
  TXMLNodeList& operator=(const TXMLNodeList&) = delete;

  int GetCount() override { return static_cast<int>(FList.size()); }
  RefPtr<IXMLNode> Get(int index) override;
  RefPtr<IXMLNode> First() override;
  RefPtr<IXMLNode> Last() override;
  int IndexOf(const IXMLNode* node) override;
  RefPtr<IXMLNode> FindNode(const std::string& name) override;
  RefPtr<IXMLNode> FindNode(const std::string& localName,
                            const std::string& namespaceURI) override;
  int Add(const RefPtr<IXMLNode>& node) override;
  void Insert(int index, const RefPtr<IXMLNode>& node) override;
  int Remove(const RefPtr<IXMLNode>& node) override;
  void Delete(int index) override;
  void Clear() override;

  TXMLNode* GetOwner() const { return FOwner; }
  TKind GetKind() const { return FKind; }
  std::string GetDefaultNamespaceURI() const;
  TXMLNode* NodeAt(int index) const;
  // Appends the wrapper of a node that is already in the DOM, as the list is
  // built: the DOM is not touched and no notification is sent.
  void AddLoaded(const RefPtr<TXMLNode>& node);

 private:
  friend class TXMLNode;
  void CheckIndex(int index) const;
  // The position of a node of this layer, or -1.
  int IndexOfOwn(const TXMLNode* node) const;
  // Tells the nodes from position from onwards where they are.
  void Renumber(size_t from);
  RefPtr<TXMLNode> Accept(const RefPtr<IXMLNode>& node) const;
  void Notify(TNodeListOperation operation, TXMLNode* node, int index, bool before);
  // Empties the list when the owner goes: the nodes lose their parent.
  void DetachOwner(std::vector<RefPtr<TXMLNode>>& released);

  TXMLNode* FOwner;  // uncounted
  TKind FKind;
  // Kept only when the list outlives its owner; otherwise read from the
  // owner, so that the many lists of a tree carry no copy of it.
  std::unique_ptr<std::string> FDetachedNamespaceURI;
  TNodeListNotifyEvent FNotify;
  std::vector<RefPtr<TXMLNode>> FList;
};

class TXMLNode : public virtual IXMLNode {
 public:
  TXMLNode(const RefPtr<IDOMNode>& domNode, TXMLNode* parentNode, TXMLDocument* ownerDoc);
  ~TXMLNode() override;
  TXMLNode(const TXMLNode&) = delete;
  TXMLNode& operator=(const TXMLNode&) = delete;

  // Runs once after construction by the node factory; derived classes call
  // the inherited step first.
  virtual void AfterConstruction() {}

  RefPtr<IDOMNode> GetDOMNode() override { return FDOMNode; }
  uint16_t GetNodeType() override;
  std::string GetNodeName() override;
  std::string GetLocalName() override;
  std::string GetNamespaceURI() override;
  std::string GetPrefix() override;
  std::string GetNodeValue() override;
  void SetNodeValue(const std::string& value) override;
  std::string GetText() override;
  void SetText(const std::string& value) override;
  IXMLNode* GetParentNode() override { return FParentNode; }
  IXMLDocument* GetOwnerDocument() override;
  IXMLNodeList* GetChildNodes() override { return ChildList(); }
  IXMLNodeList* GetAttributeNodes() override { return AttributeList(); }
  bool GetHasChildNodes() override;
  RefPtr<IXMLNode> NextSibling() override;
  RefPtr<IXMLNode> PreviousSibling() override;
  bool HasAttribute(const std::string& name) override;
  bool HasAttributeNS(const std::string& localName, const std::string& namespaceURI) override;
  std::string GetAttribute(const std::string& name) override;
  std::string GetAttributeNS(const std::string& localName,
                             const std::string& namespaceURI) override;
  void SetAttribute(const std::string& name, const std::optional<std::string>& value) override;
  void SetAttributeNS(const std::string& qualifiedName, const std::string& namespaceURI,
                      const std::optional<std::string>& value) override;
  using IXMLNode::AddChild;
  RefPtr<IXMLNode> AddChild(const std::string& tagName, const std::string& namespaceURI,
                            int index) override;

  // Kind bits that the node classes of a layer above set as they are made,
  // so that its tree walks tell its classes apart without a dynamic_cast:
  // a cross cast through a deep lattice of interfaces costs thousands of
  // instructions, and the walks ask it for every child on every render.
  uint8_t GetClassKinds() const { return FClassKinds; }

  // Class-typed access to the back links and lists.
  TXMLNode* ParentNode() const { return FParentNode; }
  TXMLDocument* OwnerDocument() const { return FOwnerDocument; }
  TXMLNodeList* ChildList();
  TXMLNodeList* AttributeList();
  // The attribute wrapper by node name / by local name and namespace.
  TXMLNode* FindAttributeNode(const std::string& name);
  TXMLNode* FindAttributeNodeNS(const std::string& localName, const std::string& namespaceURI);

 protected:
  // Build the lists from the DOM node (first use). The default child list
  // wraps every DOM child through CreateChildNode, the attribute list every
  // DOM attribute through CreateAttributeNode; neither notifies.
  virtual RefPtr<TXMLNodeList> CreateChildList();
  virtual RefPtr<TXMLNodeList> CreateAttributeList();
  // The wrapper of a DOM child, made by the owner document's node factory.
  virtual RefPtr<TXMLNode> CreateChildNode(const RefPtr<IDOMNode>& domNode);
  // The wrapper of a DOM attribute: a plain TXMLNode with this node as parent.
  virtual RefPtr<TXMLNode> CreateAttributeNode(const RefPtr<IDOMNode>& domNode);
  virtual void SetParentNode(TXMLNode* value);
  // List notifications; the defaults report the change to DoNodeChange.
  virtual void ChildListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                               bool beforeOperation);
  virtual void AttributeListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                                   bool beforeOperation);
  // Every change of this node: its value, its children, its attributes, the
  // values of its text and CDATA children.
  virtual void DoNodeChange(TNodeChange change, bool beforeChange);
  void SetClassKinds(uint8_t aKinds) { FClassKinds = aKinds; }
  void SetChildNodes(const RefPtr<TXMLNodeList>& value);
  void SetAttributeNodes(const RefPtr<TXMLNodeList>& value);
  // Notification routines bound to this node, for list constructors.
  TNodeListNotifyEvent ChildListNotifier();
  TNodeListNotifyEvent AttributeListNotifier();
  RefPtr<IDOMDocument> OwnerDOMDocument();

 private:
  friend class TXMLNodeList;
  friend class TXMLDocument;
  // Clears the owner document link of this node and every wrapper below it.
  void DetachFromDocument();
  // The DOM node as an element; null for any other node type.
  IDOMElement* DOMElement() const noexcept { return FDOMElement; }
  // Gives aExisting, the attribute found under the name, the value, or
  // removes it for no value; without one, adds the attribute aCreate makes
  // in the owner's DOM document.
  void PutAttribute(TXMLNode* aExisting, const std::optional<std::string>& value,
                    const std::function<RefPtr<IDOMAttr>(IDOMDocument&)>& aCreate);

  RefPtr<IDOMNode> FDOMNode;
  // FDOMNode as an element, looked up once: the DOM node never changes.
  IDOMElement* FDOMElement;
  TXMLNode* FParentNode;         // uncounted
  TXMLDocument* FOwnerDocument;  // uncounted
  uint8_t FClassKinds = 0;
  // The node's position in the list that holds it, kept by the list so that
  // finding a node (and so its siblings) takes no scan of the list; checked
  // before it is used.
  uint32_t FListIndex = 0;
  RefPtr<TXMLNodeList> FChildNodes;
  RefPtr<TXMLNodeList> FAttributeNodes;
};

class TXMLDocument : public virtual IXMLDocument {
 public:
  TXMLDocument();
  ~TXMLDocument() override;
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  // Derived classes finish their set-up here (virtual calls work).
  virtual void AfterConstruction() {}

  bool GetActive() override { return FActive; }
  void SetActive(bool value) override;
  std::string GetFileName() override { return FFileName; }
  void SetFileName(const std::string& value) override;
  std::string GetXML() override;
  void SetXML(const std::string& value) override;
  void LoadFromFile(const std::string& fileName) override;
  void LoadFromStream(rtl::TStream& stream) override;
  void LoadFromXML(const std::string& xml) override;
  void SaveToFile(const std::string& fileName) override;
  void SaveToStream(rtl::TStream& stream) override;
  RefPtr<IXMLNode> GetDocumentElement() override;
  void SetDocumentElement(const RefPtr<IXMLNode>& value) override;
  IXMLNode* GetNode() override;
  IXMLNodeList* GetChildNodes() override;
  RefPtr<IXMLNode> CreateElement(const std::string& tagName,
                                 const std::string& namespaceURI) override;
  RefPtr<IXMLNode> CreateNode(const std::string& name, TNodeType nodeType,
                              const std::string& addlData) override;
  RefPtr<IDOMDocument> GetDOMDocument() override { return FDOMDocument; }
  void SetDOMDocument(const RefPtr<IDOMDocument>& value) override;
  TParseOptions GetParseOptions() override { return FParseOptions; }
  void SetParseOptions(TParseOptions value) override { FParseOptions = value; }
  TDOMVendor* GetDOMVendor() override { return FDOMVendor; }
  void SetDOMVendor(TDOMVendor* value) override;

  // Node-class bindings of this document: a binding for the same name and
  // namespace replaces the earlier class; a null class removes the binding.
  void RegisterDocBinding(const std::string& nodeName, TXMLNodeClass nodeClass,
                          const std::string& namespaceURI = "");
  const std::vector<TNodeClassInfo>& GetDocBindings() const { return FDocBindings.Get(); }
  // Takes these bindings for all of this document's (shared until either
  // side changes them).
  void SetDocBindings(const TNodeClassBindings& bindings) { FDocBindings = bindings; }

  // Makes the wrapper for a DOM node below parentNode (null: not yet in the
  // tree) with the class GetChildNodeClass chooses.
  RefPtr<TXMLNode> CreateChildNode(TXMLNode* parentNode, const RefPtr<IDOMNode>& domNode);

 protected:
  // The node factory: the first binding whose name and namespace URI equal
  // the element's local name and namespace URI; TXMLNode otherwise.
  virtual TXMLNodeClass GetChildNodeClass(const RefPtr<IDOMNode>& node);
  virtual void DoBeforeOpen() {}
  virtual void DoAfterOpen() {}
  virtual void DoBeforeClose() {}
  virtual void DoAfterClose() {}

 private:
  void Open(const RefPtr<IDOMDocument>& loaded);
  void Close();
  void CheckActive() const;
  RefPtr<IDOMDocument> NewDOMDocument();
  void LoadInto(const RefPtr<IDOMDocument>& doc);
  IDOMPersist& Persist() const;

  bool FActive = false;
  std::string FFileName;
  std::string FXML;
  TParseOptions FParseOptions = 0;
  TDOMVendor* FDOMVendor = nullptr;
  RefPtr<IDOMDocument> FDOMDocument;
  RefPtr<TXMLNode> FDocumentNode;
  TNodeClassBindings FDocBindings;
};

}  // namespace vekt::platform::xml
