#pragma once
// A light, in-memory DOM and the DOM vendor that supplies it.
//
// Every node is a reference-counted object that owns its children and its
// attributes (counted) and points back to its parent and its owner document
// without counting: a node must not be used after its document and all its
// ancestors are gone. Node values are kept only while they are non-empty.
// Lookups are linear scans; nothing is validated beyond keeping the tree a
// tree (a node is never inserted below itself, and a node that already has a
// parent leaves it before it is inserted elsewhere).
//
// Documents load through the SAX parser, which installs itself with
// ZovDomSetParser, and save through TSVGXmlFormatter (DomWriter.h).
//
// Start-up: call RegisterZovDomVendor() once before the first XML document
// is opened (it is idempotent and thread-safe); it registers the vendor
// "Korvane DOM" with the XML library's vendor registry. The vendor is a
// function-local static, so no static-initialisation order is involved.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/ShortText.h"
#include "Common/Core/StringBuilder.h"
#include "platform/rtl/StringList.h"
#include "platform/xml/DOM.h"

namespace vekt::platform::rtl {
class TEncoding;
class TStream;
}  // namespace vekt::platform::rtl

namespace vekt {

using platform::xml::IDOMAttr;
using platform::xml::IDOMCDATASection;
using platform::xml::IDOMCharacterData;
using platform::xml::IDOMComment;
using platform::xml::IDOMDocument;
using platform::xml::IDOMDocumentFragment;
using platform::xml::IDOMDocumentType;
using platform::xml::IDOMElement;
using platform::xml::IDOMEntity;
using platform::xml::IDOMEntityReference;
using platform::xml::IDOMImplementation;
using platform::xml::IDOMNamedNodeMap;
using platform::xml::IDOMNode;
using platform::xml::IDOMNodeList;
using platform::xml::IDOMParseError;
using platform::xml::IDOMParseOptions;
using platform::xml::IDOMPersist;
using platform::xml::IDOMProcessingInstruction;
using platform::xml::IDOMText;
using platform::xml::IDOMXMLProlog;
using platform::xml::TAsyncEventHandler;
using platform::xml::TDOMVendor;

inline constexpr const char* SZovDomVendorDescription = "Korvane DOM";
inline constexpr const char* IID_IDOMNodeAccess = "{C4008AC9-E7D6-4708-9638-7CC5CEAA26C6}";

class TZovDomNode;
class TZovDomNamedNodeMap;
class TZovDomDocument;

// Lets a node list tell a node who its parent is.
class IDOMNodeAccess : public virtual IInterface {
 public:
  virtual void set_parentNode(TZovDomNode* aParent) = 0;
};

// The parse-error record of a document (and of the parser that fills it).
struct TZovDomParseErrorRecord {
  int Code = 0;
  std::string Url;
  std::string Reason;
  std::string SrcText;
  int Line = 0;
  int LinePos = 0;
  int FilePos = 0;
};

// What a document loads through: the SAX parser's entry points into a DOM
// document. Each call parses with a fresh parser; when it raises an
// exception of the general class, aError holds the parser's error record.
class IZovDomParser {
 public:
  virtual ~IZovDomParser() = default;
  virtual void ParseFile(const std::string& aFileName, IDOMDocument& aDoc,
                         TZovDomParseErrorRecord& aError) = 0;
  // No encoding is given: it is found from the text.
  virtual void ParseStream(platform::rtl::TStream& aStream, IDOMDocument& aDoc,
                           TZovDomParseErrorRecord& aError) = 0;
  // The lines as UTF-8.
  virtual void ParseLines(const platform::rtl::TStringList& aLines, IDOMDocument& aDoc,
                          TZovDomParseErrorRecord& aError) = 0;
};

// Installs the parser the documents load through (an object with static
// lifetime); answers the one installed before. Guarded by a lock.
IZovDomParser* ZovDomSetParser(IZovDomParser* aParser);
IZovDomParser* ZovDomGetParser();

class TZovDomVendor : public TDOMVendor {
 public:
  std::string Description() const override { return SZovDomVendorDescription; }
  // A new implementation on every call.
  RefPtr<IDOMImplementation> DOMImplementation() const override;
};

// The vendor object (not registered by this call).
TZovDomVendor* ZovDomVendor();
// Registers the vendor with the XML library; idempotent. Answers it.
TZovDomVendor* RegisterZovDomVendor();
void UnRegisterZovDomVendor();

class TZovDomImplementation : public TInterfacedObject, public virtual IDOMImplementation {
 public:
  bool hasFeature(const std::string& feature, const std::string& version) override;
  RefPtr<IDOMDocumentType> createDocumentType(const std::string& qualifiedName,
                                              const std::string& publicId,
                                              const std::string& systemId) override;
  RefPtr<IDOMDocument> createDocument(const std::string& namespaceURI,
                                      const std::string& qualifiedName,
                                      const RefPtr<IDOMDocumentType>& doctype) override;
};

// The list of a node's children (or the result of a search). A list with an
// owner sets the parent of every node added and clears it on removal.
class TZovDomNodeList : public TInterfacedObject, public virtual IDOMNodeList {
 protected:
  // A counted node in the room of one pointer: a node of this DOM as its
  // own class, found once when it is added so that lookups and teardown
  // need no type queries, or (low bit set) a node of another DOM.
  class TEntry {
   public:
    // aOwn: aNode as a node of this DOM, or null.
    TEntry(const RefPtr<IDOMNode>& aNode, TZovDomNode* aOwn) noexcept;
    TEntry(TEntry&& aOther) noexcept : FBits(std::exchange(aOther.FBits, 0)) {}
    TEntry& operator=(TEntry&& aOther) noexcept {
      if (this != &aOther) {
        Drop();
        FBits = std::exchange(aOther.FBits, 0);
      }
      return *this;
    }
    ~TEntry() { Drop(); }

    IDOMNode* Node() const noexcept;
    TZovDomNode* Own() const noexcept {
      return FBits & kForeign ? nullptr : reinterpret_cast<TZovDomNode*>(FBits);
    }
    // Hands the entry's reference to its node of this DOM to the caller.
    TZovDomNode* DetachOwn() noexcept;

   private:
    void Drop() noexcept;
    static constexpr uintptr_t kForeign = 1;
    uintptr_t FBits = 0;
  };
  static TEntry MakeEntry(const RefPtr<IDOMNode>& aNode);

 public:
  explicit TZovDomNodeList(TZovDomNode* aOwner = nullptr) : FWOwner(aOwner) {}
  ~TZovDomNodeList() override;

  RefPtr<IDOMNode> item(int index) override;
  int length() override { return static_cast<int>(FList.size()); }

  // -1 when the node is not in the list (object identity).
  int index_of(const IDOMNode* aNode) const;
  void add_item(const RefPtr<IDOMNode>& aNode);
  void insert_item(int aIndex, const RefPtr<IDOMNode>& aNode);
  void set_item(int aIndex, const RefPtr<IDOMNode>& aNode);
  void delete_item(int aIndex);
  // Adds a node already known to be of this DOM, without a type query.
  void add_own(const RefPtr<IDOMNode>& aNode, TZovDomNode* aOwn);
  IDOMNode* raw_item(int aIndex) const { return FList[static_cast<size_t>(aIndex)].Node(); }
  // The entry as a node of this DOM; null for a node of another DOM.
  TZovDomNode* own_item(int aIndex) const { return FList[static_cast<size_t>(aIndex)].Own(); }

 private:
  friend class TZovDomNode;
  void Attach(const TEntry& aEntry);
  void Detach(const TEntry& aEntry);

 protected:
  void CheckIndex(int aIndex) const;

  TZovDomNode* FWOwner;
  std::vector<TEntry> FList;
  // Counts the changes other than appends, after which positions found
  // earlier may be wrong.
  uint64_t FChanges = 0;
};

// A qualified node name and its namespace: a document hands one record to
// all its elements, attributes and text nodes that carry the same ones, so
// that a node holds one pointer instead of copies of both. Never changes.
class TZovDomName {
 public:
  // aNamespaceURI null (or empty) for none.
  TZovDomName(std::string aName, std::shared_ptr<const std::string> aNamespaceURI);
  TZovDomName(const TZovDomName&) = delete;
  TZovDomName& operator=(const TZovDomName&) = delete;

  const std::string& Name() const { return FName; }
  // Empty for none.
  const std::string& NamespaceURI() const;
  // The parts of the name before and after its first ":"; without one the
  // prefix is empty and the local name is the whole name.
  std::string_view Prefix() const {
    return std::string_view(FName).substr(0, FLocalNameStart > 0 ? FLocalNameStart - 1 : 0);
  }
  std::string_view LocalName() const { return std::string_view(FName).substr(FLocalNameStart); }

  // Counted like the interfaces (RefPtr), from any thread.
  void AddRef() const noexcept { FRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release() const noexcept {
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  ~TZovDomName() = default;

  std::string FName;
  std::shared_ptr<const std::string> FNamespaceURI;
  uint32_t FLocalNameStart = 0;
  mutable std::atomic<int> FRefCount{0};
};
using TZovDomNameRef = RefPtr<const TZovDomName>;

// An attribute as a parser hands it to an element: its shared name record
// and its text.
struct TZovDomAttrText {
  TZovDomNameRef Name;
  std::string_view Value;
};

// The attributes of an element as the parser read them, in one allocation:
// the number of them, per attribute its name record (counted) and where its
// value ends, then the values' bytes one after another. An element keeps
// this instead of an attribute map until something asks for the map;
// reading names and values needs neither. Never changes.
class TZovDomAttrBlock {
 public:
  // A block of aItems, which hold distinct names; null for none.
  static TZovDomAttrBlock* Make(const TZovDomAttrText* aItems, size_t aCount);
  static void Free(TZovDomAttrBlock* aBlock) noexcept;
  TZovDomAttrBlock(const TZovDomAttrBlock&) = delete;
  TZovDomAttrBlock& operator=(const TZovDomAttrBlock&) = delete;

  int Count() const { return static_cast<int>(FCount); }
  // Positions are not checked: 0 <= aIndex < Count().
  const TZovDomName& NameAt(int aIndex) const { return *Names()[aIndex]; }
  std::string_view ValueAt(int aIndex) const;
  // -1 when absent; the qualified name, or the local name in a namespace.
  int FindName(std::string_view aName) const;
  int FindNameNS(std::string_view aNamespaceURI, std::string_view aLocalName) const;

 private:
  TZovDomAttrBlock() = default;
  ~TZovDomAttrBlock() = default;
  const TZovDomName* const* Names() const {
    return reinterpret_cast<const TZovDomName* const*>(this + 1);
  }
  const uint32_t* Ends() const { return reinterpret_cast<const uint32_t*>(Names() + FCount); }
  const char* Text() const { return reinterpret_cast<const char*>(Ends() + FCount); }

  // The header is as long as a pointer so that the names after it are
  // aligned.
  alignas(sizeof(void*)) uint32_t FCount = 0;
};

// What a node holds of its attributes in the room of one pointer: nothing,
// its attribute map (counted), or an element's block of attribute text.
class TZovDomAttrSlot {
 public:
  TZovDomAttrSlot() = default;
  ~TZovDomAttrSlot() { Clear(); }
  TZovDomAttrSlot(const TZovDomAttrSlot&) = delete;
  TZovDomAttrSlot& operator=(const TZovDomAttrSlot&) = delete;

  // Null while the slot holds something else.
  TZovDomNamedNodeMap* Map() const {
    return FBits & kBlockBit ? nullptr : reinterpret_cast<TZovDomNamedNodeMap*>(FBits);
  }
  const TZovDomAttrBlock* Block() const {
    return FBits & kBlockBit ? reinterpret_cast<const TZovDomAttrBlock*>(FBits & ~kBlockBit)
                             : nullptr;
  }
  // Each releases what the slot held before.
  void SetMap(RefPtr<TZovDomNamedNodeMap> aMap);
  void SetBlock(TZovDomAttrBlock* aBlock);
  void Clear() noexcept;

 private:
  static constexpr uintptr_t kBlockBit = 1;
  uintptr_t FBits = 0;
};

// The attributes of an element. Those a builder adds by name and value
// (PutAttribute) are kept as text, without a node each, until a node of
// the map is asked for: then all of them become nodes, in order, and stay
// so. Reading values, looking names up and counting need no nodes.
class TZovDomNamedNodeMap : public TZovDomNodeList, public virtual IDOMNamedNodeMap {
 public:
  using TZovDomNodeList::TZovDomNodeList;

  RefPtr<IDOMNode> item(int index) override;
  int length() override { return Count(); }
  RefPtr<IDOMNode> getNamedItem(const std::string& name) override;
  RefPtr<IDOMNode> setNamedItem(const RefPtr<IDOMNode>& arg) override;
  RefPtr<IDOMNode> removeNamedItem(const std::string& name) override;
  RefPtr<IDOMNode> getNamedItemNS(const std::string& namespaceURI,
                                  const std::string& localName) override;
  RefPtr<IDOMNode> setNamedItemNS(const RefPtr<IDOMNode>& arg) override;
  RefPtr<IDOMNode> removeNamedItemNS(const std::string& namespaceURI,
                                     const std::string& localName) override;

  // Positions among the nodes; the pending attributes become nodes first.
  int IndexOfName(const std::string& aName);
  int IndexOfNameNS(const std::string& aNamespaceURI, std::string_view aLocalName);

  // Without making nodes: the number of attributes, the position of a name
  // (qualified, or local in a namespace; -1 when absent), and the name,
  // local name and value at a position.
  int Count() const {
    return static_cast<int>(FPending.empty() ? FList.size() : FPending.size());
  }
  int FindName(std::string_view aName) const;
  int FindNameNS(const std::string& aNamespaceURI, std::string_view aLocalName) const;
  std::string NameAt(int aIndex) const;
  std::string LocalNameAt(int aIndex) const;
  std::string ValueAt(int aIndex) const;
  // The value as this map stores it, without a copy, while the attribute
  // has no node; null once it has. Valid until the map changes.
  const std::string* StoredValueAt(int aIndex) const;
  // Writes the value of the attribute at a position.
  void SetValueAt(int aIndex, const std::string& aValue);
  // Adds an attribute without a node. Only while the map holds no nodes;
  // otherwise the attribute becomes a node at once.
  void AddPending(TZovDomNameRef aName, std::string aValue);
  void Reserve(int aCount);
  // Makes the node of every pending attribute.
  void Materialize();
  // Indexes the names added since the last call, or all of them after
  // another change (see FIndex); drops the index when an entry is a node of
  // another DOM.
  void UpdateIndex();

 private:
  friend class TZovDomNode;
  struct TPending {
    std::string Value;
    TZovDomNameRef Name;
  };
  // The pending attribute at a position; null when the map holds nodes.
  // Raises for a position out of range.
  const TPending* PendingAt(int aIndex) const;

  // Non-empty only while FList is empty.
  std::vector<TPending> FPending;

  // The first position of each name, kept once the map holds more than a
  // few attributes, so that neither building an element with very many of
  // them nor looking them up takes quadratic time. The tables hold
  // positions only (open addressing, at most half full): a probe compares
  // the names the entries hold, so an entry costs a few bytes of index
  // instead of a hashed node. A lookup uses the index only while it covers
  // the map as it is; the changing members bring it up to date.
  struct TNameNS {
    std::string_view NamespaceURI;
    std::string_view LocalName;
    bool operator==(const TNameNS&) const = default;
  };
  struct TIndex {
    // Slots of positions, -1 for free; the size is a power of two.
    std::vector<int32_t> ByName;
    // Empty while Plain: every name so far is a local name without a
    // prefix, all in Namespace, so ByName answers both kinds of lookup.
    std::vector<int32_t> ByNameNS;
    bool Plain = true;
    std::string_view Namespace;
    size_t Count = 0;
    uint64_t Changes = 0;
  };
  static constexpr int kIndexFrom = 16;
  // The index when it covers every entry; null otherwise.
  const TIndex* CurrentIndex() const;
  // The qualified name and the namespace and local name at a position;
  // false for a node of another DOM.
  bool NamesAt(size_t aIndex, std::string_view& aName, TNameNS& aKey) const;
  // The position under a name in a table of the index; -1 when absent.
  int IndexedName(const std::vector<int32_t>& aSlots, std::string_view aName) const;
  int IndexedNameNS(const std::vector<int32_t>& aSlots, const TNameNS& aKey) const;
  // Puts position aPosition into a table unless its name is there already.
  void IndexName(std::vector<int32_t>& aSlots, int32_t aPosition) const;
  void IndexNameNS(std::vector<int32_t>& aSlots, int32_t aPosition) const;
  // Doubles the tables, holding positions 0..aIndexed-1.
  void GrowIndex(TIndex& aIndex, size_t aIndexed) const;
  std::unique_ptr<TIndex> FIndex;
};

class TZovDomNode : public TInterfacedObject,
                    public virtual IDOMNode,
                    public virtual IDOMNodeAccess {
 public:
  TZovDomNode(IDOMDocument* aDocument, uint16_t aNodeType, const std::string& aNamespaceURI,
              const std::string& aNodeName);
  // The name record shared with other nodes.
  TZovDomNode(IDOMDocument* aDocument, uint16_t aNodeType, TZovDomNameRef aName);
  ~TZovDomNode() override;
  TZovDomNode(const TZovDomNode&) = delete;
  TZovDomNode& operator=(const TZovDomNode&) = delete;

  std::string nodeName() override { return FName->Name(); }
  std::string nodeValue() override;
  void set_nodeValue(const std::string& value) override;
  uint16_t nodeType() override { return FNodeType; }
  RefPtr<IDOMNode> parentNode() override;
  IDOMNodeList* childNodes() override { return &Children(); }
  RefPtr<IDOMNode> firstChild() override;
  RefPtr<IDOMNode> lastChild() override;
  RefPtr<IDOMNode> previousSibling() override;
  RefPtr<IDOMNode> nextSibling() override;
  IDOMNamedNodeMap* attributes() override { return &AttributeMap(); }
  RefPtr<IDOMDocument> ownerDocument() override;
  RefPtr<IDOMNode> insertBefore(const RefPtr<IDOMNode>& newChild,
                                const RefPtr<IDOMNode>& refChild) override;
  RefPtr<IDOMNode> replaceChild(const RefPtr<IDOMNode>& newChild,
                                const RefPtr<IDOMNode>& oldChild) override;
  RefPtr<IDOMNode> removeChild(const RefPtr<IDOMNode>& oldChild) override;
  RefPtr<IDOMNode> appendChild(const RefPtr<IDOMNode>& newChild) override;
  bool hasChildNodes() override { return ChildCount() > 0; }
  RefPtr<IDOMNode> cloneNode(bool deep) override;
  void normalize() override {}
  bool supports(const std::string&, const std::string&) override { return false; }
  std::string namespaceURI() override { return FName->NamespaceURI(); }
  std::string prefix() override { return std::string(PrefixView()); }
  std::string localName() override { return std::string(LocalNameView()); }

  void set_parentNode(TZovDomNode* aParent) override { FWParent = aParent; }

  TZovDomNode* Parent() const { return FWParent; }
  IDOMDocument* Document() const { return FWDocument; }
  // The lists are made on first use: most nodes (attributes, text) never
  // have children, and only elements have attributes.
  TZovDomNodeList& Children();
  TZovDomNamedNodeMap& AttributeMap();
  int ChildCount() const { return FChildren ? static_cast<int>(FChildren->FList.size()) : 0; }
  // The attributes read in place, without making the map or a node: the
  // number of them, the position of a name (qualified, or local in a
  // namespace; -1 when absent), and the qualified name, local name and
  // value at a position. The value is the stored text where there is one,
  // otherwise a copy in aScratch; valid until the attributes change.
  int AttributeCount() const;
  int FindAttribute(std::string_view aName) const;
  int FindAttributeNS(const std::string& aNamespaceURI, std::string_view aLocalName) const;
  std::string AttributeNameAt(int aIndex) const;
  std::string AttributeLocalNameAt(int aIndex) const;
  const std::string& AttributeValueAt(int aIndex, std::string& aScratch) const;
  // The attributes as a map of this DOM, null when there are none yet.
  // Attributes still kept as the parser read them become the map: reading
  // them in place (AttributeCount and the others above) makes nothing.
  TZovDomNamedNodeMap* AttributesIfAny() {
    return FAttributes.Block() ? &AttributeMap() : FAttributes.Map();
  }
  // The value without a copy; empty without value.
  std::string_view ValueView() const;
  // The parts of the node name before and after its first ":"; without one
  // the prefix is empty and the local name is the whole name.
  std::string_view PrefixView() const { return FName->Prefix(); }
  std::string_view LocalNameView() const { return FName->LocalName(); }
  const std::string& NodeNameRef() const { return FName->Name(); }
  // appendChild for a node already known to be of this DOM (aChild is
  // aNode's own class): the same checks, without the type query.
  void AppendOwnChild(const RefPtr<IDOMNode>& aNode, TZovDomNode* aChild);
  // Room for aCount attributes, for a builder that knows how many follow.
  void ReserveAttributes(int aCount);

 protected:
  // The node as a DOM node of this implementation, or an error.
  static TZovDomNode* Own(const RefPtr<IDOMNode>& aNode);
  // Takes aChild out of its parent's children, when it has a parent; raises
  // when aChild is this node or one of its ancestors.
  void PrepareInsert(TZovDomNode* aChild);
  const std::string& NamespaceRef() const { return FName->NamespaceURI(); }
  // Index of aNode among the children or attributes; -1 without the list.
  int ChildIndex(const IDOMNode* aNode) const { return FChildren ? FChildren->index_of(aNode) : -1; }
  int AttributeIndex(const IDOMNode* aNode) const {
    return FAttributes.Map() ? FAttributes.Map()->index_of(aNode) : -1;
  }
  // The block of attribute text when the node keeps one, after checking
  // the position; null when the node has a map. Raises for a position out
  // of range or a node without attributes.
  const TZovDomAttrBlock* CheckedBlock(int aIndex) const;
  // Position in the attribute map, made for the purpose; -1 when absent.
  int AttributeIndexOfName(const std::string& aName);
  // Teardown: empties the lists, moving the nodes whose subtree still has
  // to be freed to aPending with the lists' references.
  void ReleaseLists(std::vector<TZovDomNode*>& aPending);
  static void ReleaseList(TZovDomNodeList& aList, std::vector<TZovDomNode*>& aPending);
  int AttributeIndexOfNameNS(const std::string& aNamespaceURI, std::string_view aLocalName);

  IDOMDocument* FWDocument;  // uncounted; a document points at itself
  // The name and namespace, which never change. Shared: a document hands
  // the same record to all the nodes it makes with that name.
  TZovDomNameRef FName;
  uint16_t FNodeType;
  // The value; empty means the node has none. The edits of character data
  // are checked against the text before they are made.
  TShortText FNodeValue;
  TZovDomNode* FWParent = nullptr;  // uncounted
  RefPtr<TZovDomNodeList> FChildren;
  // The attribute map, made on first use; an element the parser built
  // holds its attribute text here instead until then.
  TZovDomAttrSlot FAttributes;

 private:
  friend class TZovDomNodeList;
  friend class TZovDomNamedNodeMap;
};

inline IDOMNode* TZovDomNodeList::TEntry::Node() const noexcept {
  if (TZovDomNode* own = Own()) return own;
  return reinterpret_cast<IDOMNode*>(FBits & ~kForeign);
}

class TZovDomAttr : public TZovDomNode, public virtual IDOMAttr {
 public:
  TZovDomAttr(IDOMDocument* aDocument, const std::string& aNamespaceURI, const std::string& aName)
      : TZovDomNode(aDocument, platform::xml::ATTRIBUTE_NODE, aNamespaceURI, aName) {}
  TZovDomAttr(IDOMDocument* aDocument, TZovDomNameRef aName)
      : TZovDomNode(aDocument, platform::xml::ATTRIBUTE_NODE, std::move(aName)) {}
  std::string name() override { return FName->Name(); }
  bool specified() override { return true; }
  std::string value() override { return nodeValue(); }
  void set_value(const std::string& value) override { set_nodeValue(value); }
  RefPtr<IDOMElement> ownerElement() override;
};

class TZovDomCharacterData : public TZovDomNode, public virtual IDOMCharacterData {
 public:
  using TZovDomNode::TZovDomNode;
  std::string data() override { return nodeValue(); }
  void set_data(const std::string& data) override { set_nodeValue(data); }
  int length() override;
  std::string substringData(int offset, int count) override;
  void appendData(const std::string& data) override;
  void insertData(int offset, const std::string& data) override;
  void deleteData(int offset, int count) override;
  void replaceData(int offset, int count, const std::string& data) override;
};

class TZovDomText : public TZovDomCharacterData, public virtual IDOMText {
 public:
  explicit TZovDomText(IDOMDocument* aDocument)
      : TZovDomCharacterData(aDocument, platform::xml::TEXT_NODE, "", "#text") {}
  // aName: the "#text" record the document shares.
  TZovDomText(IDOMDocument* aDocument, TZovDomNameRef aName)
      : TZovDomCharacterData(aDocument, platform::xml::TEXT_NODE, std::move(aName)) {}
  RefPtr<IDOMText> splitText(int offset) override;

 protected:
  TZovDomText(IDOMDocument* aDocument, uint16_t aNodeType, const std::string& aNodeName)
      : TZovDomCharacterData(aDocument, aNodeType, "", aNodeName) {}
};

class TZovDomComment : public TZovDomCharacterData, public virtual IDOMComment {
 public:
  explicit TZovDomComment(IDOMDocument* aDocument)
      : TZovDomCharacterData(aDocument, platform::xml::COMMENT_NODE, "", "#comment") {}
};

class TZovDomCDATASection : public TZovDomText, public virtual IDOMCDATASection {
 public:
  explicit TZovDomCDATASection(IDOMDocument* aDocument)
      : TZovDomText(aDocument, platform::xml::CDATA_SECTION_NODE, "#cdata-section") {}
};

// Named after the root element it declares; the identifiers are without
// their quotes.
class TZovDomDocumentType : public TZovDomNode, public virtual IDOMDocumentType {
 public:
  TZovDomDocumentType(IDOMDocument* aDocument, const std::string& aName, std::string aPublicId,
                      std::string aSystemId)
      : TZovDomNode(aDocument, platform::xml::DOCUMENT_TYPE_NODE, "", aName),
        FPublicId(std::move(aPublicId)), FSystemId(std::move(aSystemId)) {}
  std::string name() override { return nodeName(); }
  IDOMNamedNodeMap* entities() override { return nullptr; }
  IDOMNamedNodeMap* notations() override { return nullptr; }
  std::string publicId() override { return FPublicId; }
  std::string systemId() override { return FSystemId; }
  std::string internalSubset() override { return {}; }

 private:
  std::string FPublicId;
  std::string FSystemId;
};

class TZovDomEntity : public TZovDomNode, public virtual IDOMEntity {
 public:
  TZovDomEntity(IDOMDocument* aDocument, const std::string& aName, std::string aPublicId,
                std::string aSystemId, std::string aNotationName)
      : TZovDomNode(aDocument, platform::xml::ENTITY_NODE, "", aName),
        FPublicId(std::move(aPublicId)), FSystemId(std::move(aSystemId)),
        FNotationName(std::move(aNotationName)) {}
  std::string publicId() override { return FPublicId; }
  std::string systemId() override { return FSystemId; }
  std::string notationName() override { return FNotationName; }

 private:
  std::string FPublicId;
  std::string FSystemId;
  std::string FNotationName;
};

class TZovDomDocumentFragment : public TZovDomNode, public virtual IDOMDocumentFragment {
 public:
  explicit TZovDomDocumentFragment(IDOMDocument* aDocument)
      : TZovDomNode(aDocument, platform::xml::DOCUMENT_FRAGMENT_NODE, "", "#document-fragment") {}
};

class TZovDomEntityReference : public TZovDomNode, public virtual IDOMEntityReference {
 public:
  TZovDomEntityReference(IDOMDocument* aDocument, const std::string& aName)
      : TZovDomNode(aDocument, platform::xml::ENTITY_REFERENCE_NODE, "", aName) {}
};

class TZovDomProcessingInstruction : public TZovDomNode, public virtual IDOMProcessingInstruction {
 public:
  TZovDomProcessingInstruction(IDOMDocument* aDocument, const std::string& aTarget)
      : TZovDomNode(aDocument, platform::xml::PROCESSING_INSTRUCTION_NODE, "", aTarget) {}
  std::string target() override { return FName->Name(); }
  std::string data() override { return nodeValue(); }
  void set_data(const std::string& value) override { set_nodeValue(value); }
};

class TZovDomElement : public TZovDomNode, public virtual IDOMElement {
 public:
  TZovDomElement(IDOMDocument* aDocument, const std::string& aNamespaceURI,
                 const std::string& aTagName)
      : TZovDomNode(aDocument, platform::xml::ELEMENT_NODE, aNamespaceURI, aTagName) {}
  TZovDomElement(IDOMDocument* aDocument, TZovDomNameRef aName)
      : TZovDomNode(aDocument, platform::xml::ELEMENT_NODE, std::move(aName)) {}
  IDOMElement* asElement() noexcept override { return this; }
  std::string tagName() override { return FName->Name(); }
  std::string getAttribute(const std::string& name) override;
  void setAttribute(const std::string& name, const std::string& value) override;
  void removeAttribute(const std::string& name) override;
  RefPtr<IDOMAttr> getAttributeNode(const std::string& name) override;
  RefPtr<IDOMAttr> setAttributeNode(const RefPtr<IDOMAttr>& newAttr) override;
  RefPtr<IDOMAttr> removeAttributeNode(const RefPtr<IDOMAttr>& oldAttr) override;
  RefPtr<IDOMNodeList> getElementsByTagName(const std::string& name) override;
  std::string getAttributeNS(const std::string& namespaceURI,
                             const std::string& localName) override;
  void setAttributeNS(const std::string& namespaceURI, const std::string& qualifiedName,
                      const std::string& value) override;
  void removeAttributeNS(const std::string& namespaceURI, const std::string& localName) override;
  RefPtr<IDOMAttr> getAttributeNodeNS(const std::string& namespaceURI,
                                      const std::string& localName) override;
  RefPtr<IDOMAttr> setAttributeNodeNS(const RefPtr<IDOMAttr>& newAttr) override;
  RefPtr<IDOMNodeList> getElementsByTagNameNS(const std::string& namespaceURI,
                                              const std::string& localName) override;
  bool hasAttribute(const std::string& name) override;
  bool hasAttributeNS(const std::string& namespaceURI, const std::string& localName) override;

  // setAttribute (empty aNamespaceURI) or setAttributeNS, with the new
  // attribute made by aDoc, this element's document, without type queries.
  void PutAttribute(TZovDomDocument& aDoc, const std::string& aNamespaceURI,
                    const std::string& aName, std::string aValue);
  // Adds the attributes a parser read from the start tag, in order; a name
  // given twice (the qualified name without a namespace, the local name in
  // one, both with a prefix or both without) keeps its first position and
  // its last value, as PutAttribute does. An element without attributes so
  // far keeps them as one block of text. aAttributes is left in no
  // particular state.
  void AddParsedAttributes(std::vector<TZovDomAttrText>& aAttributes);

 private:
  RefPtr<IDOMAttr> PutAttributeNode(const RefPtr<IDOMAttr>& aNewAttr, int aIndex);
  void AppendAttribute(const RefPtr<IDOMAttr>& aAttr);
};

class TZovDomDocument : public TZovDomNode,
                        public virtual IDOMDocument,
                        public virtual IDOMParseOptions,
                        public virtual IDOMPersist,
                        public virtual IDOMParseError,
                        public virtual IDOMXMLProlog {
 public:
  explicit TZovDomDocument(const RefPtr<IDOMImplementation>& aDOMImplementation);

  // IDOMDocument
  RefPtr<IDOMDocumentType> doctype() override;
  RefPtr<IDOMImplementation> domImplementation() override { return FDOMImplementation; }
  RefPtr<IDOMElement> documentElement() override;
  void set_documentElement(const RefPtr<IDOMElement>& element) override;
  RefPtr<IDOMElement> createElement(const std::string& tagName) override;
  RefPtr<IDOMDocumentFragment> createDocumentFragment() override;
  RefPtr<IDOMText> createTextNode(const std::string& data) override;
  RefPtr<IDOMComment> createComment(const std::string& data) override;
  RefPtr<IDOMCDATASection> createCDATASection(const std::string& data) override;
  RefPtr<IDOMProcessingInstruction> createProcessingInstruction(const std::string& target,
                                                                const std::string& data) override;
  RefPtr<IDOMAttr> createAttribute(const std::string& name) override;
  RefPtr<IDOMEntityReference> createEntityReference(const std::string& name) override;
  RefPtr<IDOMNodeList> getElementsByTagName(const std::string& tagName) override;
  RefPtr<IDOMNode> importNode(const RefPtr<IDOMNode>& importedNode, bool deep) override;
  RefPtr<IDOMElement> createElementNS(const std::string& namespaceURI,
                                      const std::string& qualifiedName) override;
  RefPtr<IDOMAttr> createAttributeNS(const std::string& namespaceURI,
                                     const std::string& qualifiedName) override;
  RefPtr<IDOMNodeList> getElementsByTagNameNS(const std::string& namespaceURI,
                                              const std::string& localName) override;
  RefPtr<IDOMElement> getElementById(const std::string& elementId) override;

  // The node factory with the nodes' own classes, for builders that go on
  // working with the nodes (the create* methods answer the same nodes).
  RefPtr<TZovDomElement> NewElement(const std::string& aNamespaceURI,
                                    const std::string& aQualifiedName);
  RefPtr<TZovDomAttr> NewAttribute(const std::string& aNamespaceURI,
                                   const std::string& aQualifiedName);
  RefPtr<TZovDomText> NewText(const std::string& aData);
  // The copy of aNamespaceURI shared by the nodes of this document (null
  // when empty).
  std::shared_ptr<const std::string> ShareNamespace(const std::string& aNamespaceURI);
  // The name record of an attribute, shared with the document's other
  // attributes of that name and namespace.
  TZovDomNameRef ShareAttrName(const std::string& aName,
                                                       const std::string& aNamespaceURI);

  // Nodes the SAX parser builds the document type from.
  RefPtr<TZovDomDocumentType> createDocumentTypeNode(const std::string& aName = "",
                                                     const std::string& aPublicId = "",
                                                     const std::string& aSystemId = "");
  RefPtr<TZovDomEntity> createEntity(const std::string& aName, const std::string& aPublicId,
                                     const std::string& aSystemId,
                                     const std::string& aNotationName);

  // IDOMParseOptions: fixed answers; writes are ignored.
  bool async() override { return false; }
  bool preserveWhiteSpace() override { return true; }
  bool resolveExternals() override { return true; }
  bool validate() override { return false; }
  void set_async(bool) override {}
  void set_preserveWhiteSpace(bool) override {}
  void set_resolveExternals(bool) override {}
  void set_validate(bool) override {}

  // IDOMPersist
  std::string xml() override;
  int asyncLoadState() override { return 0; }
  bool load(const std::string& fileName) override;
  bool loadFromStream(platform::rtl::TStream& stream) override;
  bool loadxml(const std::string& value) override;
  void save(const std::string& fileName) override;
  void saveToStream(platform::rtl::TStream& stream) override;
  void set_OnAsyncLoad(IInterface* sender, TAsyncEventHandler handler) override;

  // IDOMParseError
  int errorCode() override { return FParseError.Code; }
  std::string url() override { return FParseError.Url; }
  std::string reason() override { return FParseError.Reason; }
  std::string srcText() override { return FParseError.SrcText; }
  int line() override { return FParseError.Line; }
  int linepos() override { return FParseError.LinePos; }
  int filepos() override { return FParseError.FilePos; }

  // IDOMXMLProlog
  std::string get_Encoding() override;
  std::string get_Standalone() override;
  std::string get_Version() override;
  void set_Encoding(const std::string& value) override;
  void set_Standalone(const std::string& value) override;
  void set_Version(const std::string& value) override;

  // The text encoding the document is saved with, from the prolog encoding.
  const platform::rtl::TEncoding* GetEncoding() const;

 private:
  // The record of aName in aNamespaceURI from aNames, made and kept there
  // on first use.
  TZovDomNameRef ShareName(std::unordered_map<std::string_view, TZovDomNameRef>& aNames,
                           const std::string& aName, const std::string& aNamespaceURI);
  template <class Proc>
  bool RunParser(Proc&& aProc);
  RefPtr<IDOMNode> ImportOne(IDOMNode& aNode);
  TZovDomNode* PrologNode();
  void ReadProlog();
  void WriteProlog();

  RefPtr<IDOMImplementation> FDOMImplementation;
  std::string FXMLPrologEncoding;
  std::string FXMLPrologStandalone;
  std::string FXMLPrologVersion;
  TZovDomParseErrorRecord FParseError;
  // The namespace URIs handed to nodes so far; a drawing uses a handful.
  std::vector<std::shared_ptr<const std::string>> FNamespaces;
  // The attribute names handed out so far, by qualified name (each keeps
  // the namespace it was first seen with).
  std::unordered_map<std::string_view, TZovDomNameRef> FAttrNames;
  // The same for element names, and the name all text nodes share.
  std::unordered_map<std::string_view, TZovDomNameRef> FElementNames;
  TZovDomNameRef FTextName;
};

}  // namespace vekt
