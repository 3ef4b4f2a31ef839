#pragma once
// The DOM interfaces of the XML library and its DOM-vendor registry.
//
// A DOM vendor supplies an implementation of these interfaces; the XML
// document classes (XMLDoc.h) keep their content in a DOM reached only
// through them. Every interface derives virtually from IInterface, and the
// node interfaces derive virtually from IDOMNode, so an implementation class
// that implements several of them has one IDOMNode and one reference count.
//
// Failures are exceptions. Names follow the DOM: getters are the plain
// property name, setters are set_<property>.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Interface.h"

namespace vekt::platform::rtl {
class TStream;
}

namespace vekt::platform::xml {

using rtl::IInterface;
using rtl::RefPtr;
using rtl::Supports;

// Node types.
enum TDOMNodeType : uint16_t {
  ELEMENT_NODE = 1,
  ATTRIBUTE_NODE = 2,
  TEXT_NODE = 3,
  CDATA_SECTION_NODE = 4,
  ENTITY_REFERENCE_NODE = 5,
  ENTITY_NODE = 6,
  PROCESSING_INSTRUCTION_NODE = 7,
  COMMENT_NODE = 8,
  DOCUMENT_NODE = 9,
  DOCUMENT_TYPE_NODE = 10,
  DOCUMENT_FRAGMENT_NODE = 11,
  NOTATION_NODE = 12,
};

// Well-known namespaces.
inline constexpr const char* SXMLNamespaceURI = "http://www.w3.org/XML/1998/namespace";
inline constexpr const char* SXMLNSNamespaceURI = "http://www.w3.org/2000/xmlns/";

class IDOMNode;
class IDOMNodeList;
class IDOMNamedNodeMap;
class IDOMDocument;
class IDOMDocumentType;
class IDOMElement;
class IDOMAttr;
class IDOMText;
class IDOMComment;
class IDOMCDATASection;
class IDOMProcessingInstruction;
class IDOMEntityReference;
class IDOMDocumentFragment;

// Raised by the XML library's DOM layer: operations a vendor does not
// support, a missing vendor, misuse of the document classes.
class EDOMError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Raises EDOMError naming the operation and the vendor's description.
[[noreturn]] void DOMVendorNotSupported(const std::string& operation,
                                       const std::string& vendorDescription);

class IDOMImplementation : public virtual IInterface {
 public:
  virtual bool hasFeature(const std::string& feature, const std::string& version) = 0;
  virtual RefPtr<IDOMDocumentType> createDocumentType(const std::string& qualifiedName,
                                                      const std::string& publicId,
                                                      const std::string& systemId) = 0;
  virtual RefPtr<IDOMDocument> createDocument(const std::string& namespaceURI,
                                              const std::string& qualifiedName,
                                              const RefPtr<IDOMDocumentType>& doctype) = 0;
};

class IDOMNode : public virtual IInterface {
 public:
  virtual std::string nodeName() = 0;
  virtual std::string nodeValue() = 0;
  virtual void set_nodeValue(const std::string& value) = 0;
  virtual uint16_t nodeType() = 0;
  // Back links and sibling lookups: null when there is none.
  virtual RefPtr<IDOMNode> parentNode() = 0;
  // The lists belong to the node; they stay valid while it lives.
  virtual IDOMNodeList* childNodes() = 0;
  virtual RefPtr<IDOMNode> firstChild() = 0;
  virtual RefPtr<IDOMNode> lastChild() = 0;
  virtual RefPtr<IDOMNode> previousSibling() = 0;
  virtual RefPtr<IDOMNode> nextSibling() = 0;
  virtual IDOMNamedNodeMap* attributes() = 0;
  virtual RefPtr<IDOMDocument> ownerDocument() = 0;
  virtual RefPtr<IDOMNode> insertBefore(const RefPtr<IDOMNode>& newChild,
                                        const RefPtr<IDOMNode>& refChild) = 0;
  virtual RefPtr<IDOMNode> replaceChild(const RefPtr<IDOMNode>& newChild,
                                        const RefPtr<IDOMNode>& oldChild) = 0;
  virtual RefPtr<IDOMNode> removeChild(const RefPtr<IDOMNode>& oldChild) = 0;
  virtual RefPtr<IDOMNode> appendChild(const RefPtr<IDOMNode>& newChild) = 0;
  virtual bool hasChildNodes() = 0;
  virtual RefPtr<IDOMNode> cloneNode(bool deep) = 0;
  virtual void normalize() = 0;
  virtual bool supports(const std::string& feature, const std::string& version) = 0;
  virtual std::string namespaceURI() = 0;
  virtual std::string prefix() = 0;
  virtual std::string localName() = 0;
  // This node as an element, null for a node of any other kind: answers
  // what a cast would, at the price of one call, for every node read.
  virtual IDOMElement* asElement() noexcept { return nullptr; }
};

class IDOMNodeList : public virtual IInterface {
 public:
  // Raises for an index out of range.
  virtual RefPtr<IDOMNode> item(int index) = 0;
  virtual int length() = 0;
};

class IDOMNamedNodeMap : public virtual IInterface {
 public:
  virtual RefPtr<IDOMNode> item(int index) = 0;
  virtual int length() = 0;
  virtual RefPtr<IDOMNode> getNamedItem(const std::string& name) = 0;
  virtual RefPtr<IDOMNode> setNamedItem(const RefPtr<IDOMNode>& arg) = 0;
  virtual RefPtr<IDOMNode> removeNamedItem(const std::string& name) = 0;
  virtual RefPtr<IDOMNode> getNamedItemNS(const std::string& namespaceURI,
                                          const std::string& localName) = 0;
  virtual RefPtr<IDOMNode> setNamedItemNS(const RefPtr<IDOMNode>& arg) = 0;
  virtual RefPtr<IDOMNode> removeNamedItemNS(const std::string& namespaceURI,
                                             const std::string& localName) = 0;
};

class IDOMCharacterData : public virtual IDOMNode {
 public:
  // Offsets and counts are in characters (code points).
  virtual std::string data() = 0;
  virtual void set_data(const std::string& data) = 0;
  virtual int length() = 0;
  virtual std::string substringData(int offset, int count) = 0;
  virtual void appendData(const std::string& data) = 0;
  virtual void insertData(int offset, const std::string& data) = 0;
  virtual void deleteData(int offset, int count) = 0;
  virtual void replaceData(int offset, int count, const std::string& data) = 0;
};

class IDOMAttr : public virtual IDOMNode {
 public:
  virtual std::string name() = 0;
  virtual bool specified() = 0;
  virtual std::string value() = 0;
  virtual void set_value(const std::string& value) = 0;
  virtual RefPtr<IDOMElement> ownerElement() = 0;
};

class IDOMElement : public virtual IDOMNode {
 public:
  virtual std::string tagName() = 0;
  virtual std::string getAttribute(const std::string& name) = 0;
  virtual void setAttribute(const std::string& name, const std::string& value) = 0;
  virtual void removeAttribute(const std::string& name) = 0;
  virtual RefPtr<IDOMAttr> getAttributeNode(const std::string& name) = 0;
  virtual RefPtr<IDOMAttr> setAttributeNode(const RefPtr<IDOMAttr>& newAttr) = 0;
  virtual RefPtr<IDOMAttr> removeAttributeNode(const RefPtr<IDOMAttr>& oldAttr) = 0;
  virtual RefPtr<IDOMNodeList> getElementsByTagName(const std::string& name) = 0;
  virtual std::string getAttributeNS(const std::string& namespaceURI,
                                     const std::string& localName) = 0;
  virtual void setAttributeNS(const std::string& namespaceURI, const std::string& qualifiedName,
                              const std::string& value) = 0;
  virtual void removeAttributeNS(const std::string& namespaceURI,
                                 const std::string& localName) = 0;
  virtual RefPtr<IDOMAttr> getAttributeNodeNS(const std::string& namespaceURI,
                                              const std::string& localName) = 0;
  virtual RefPtr<IDOMAttr> setAttributeNodeNS(const RefPtr<IDOMAttr>& newAttr) = 0;
  virtual RefPtr<IDOMNodeList> getElementsByTagNameNS(const std::string& namespaceURI,
                                                      const std::string& localName) = 0;
  virtual bool hasAttribute(const std::string& name) = 0;
  virtual bool hasAttributeNS(const std::string& namespaceURI, const std::string& localName) = 0;
};

class IDOMText : public virtual IDOMCharacterData {
 public:
  virtual RefPtr<IDOMText> splitText(int offset) = 0;
};

class IDOMComment : public virtual IDOMCharacterData {};
class IDOMCDATASection : public virtual IDOMText {};

class IDOMDocumentType : public virtual IDOMNode {
 public:
  virtual std::string name() = 0;
  virtual IDOMNamedNodeMap* entities() = 0;
  virtual IDOMNamedNodeMap* notations() = 0;
  virtual std::string publicId() = 0;
  virtual std::string systemId() = 0;
  virtual std::string internalSubset() = 0;
};

class IDOMEntity : public virtual IDOMNode {
 public:
  virtual std::string publicId() = 0;
  virtual std::string systemId() = 0;
  virtual std::string notationName() = 0;
};

class IDOMEntityReference : public virtual IDOMNode {};

class IDOMProcessingInstruction : public virtual IDOMNode {
 public:
  virtual std::string target() = 0;
  virtual std::string data() = 0;
  virtual void set_data(const std::string& value) = 0;
};

class IDOMDocumentFragment : public virtual IDOMNode {};

class IDOMDocument : public virtual IDOMNode {
 public:
  virtual RefPtr<IDOMDocumentType> doctype() = 0;
  virtual RefPtr<IDOMImplementation> domImplementation() = 0;
  virtual RefPtr<IDOMElement> documentElement() = 0;
  virtual void set_documentElement(const RefPtr<IDOMElement>& element) = 0;
  virtual RefPtr<IDOMElement> createElement(const std::string& tagName) = 0;
  virtual RefPtr<IDOMDocumentFragment> createDocumentFragment() = 0;
  virtual RefPtr<IDOMText> createTextNode(const std::string& data) = 0;
  virtual RefPtr<IDOMComment> createComment(const std::string& data) = 0;
  virtual RefPtr<IDOMCDATASection> createCDATASection(const std::string& data) = 0;
  virtual RefPtr<IDOMProcessingInstruction> createProcessingInstruction(
      const std::string& target, const std::string& data) = 0;
  virtual RefPtr<IDOMAttr> createAttribute(const std::string& name) = 0;
  virtual RefPtr<IDOMEntityReference> createEntityReference(const std::string& name) = 0;
  virtual RefPtr<IDOMNodeList> getElementsByTagName(const std::string& tagName) = 0;
  virtual RefPtr<IDOMNode> importNode(const RefPtr<IDOMNode>& importedNode, bool deep) = 0;
  virtual RefPtr<IDOMElement> createElementNS(const std::string& namespaceURI,
                                              const std::string& qualifiedName) = 0;
  virtual RefPtr<IDOMAttr> createAttributeNS(const std::string& namespaceURI,
                                             const std::string& qualifiedName) = 0;
  virtual RefPtr<IDOMNodeList> getElementsByTagNameNS(const std::string& namespaceURI,
                                                      const std::string& localName) = 0;
  virtual RefPtr<IDOMElement> getElementById(const std::string& elementId) = 0;
};

// Parse settings a document may honour when it loads.
class IDOMParseOptions : public virtual IInterface {
 public:
  virtual bool async() = 0;
  virtual bool preserveWhiteSpace() = 0;
  virtual bool resolveExternals() = 0;
  virtual bool validate() = 0;
  virtual void set_async(bool value) = 0;
  virtual void set_preserveWhiteSpace(bool value) = 0;
  virtual void set_resolveExternals(bool value) = 0;
  virtual void set_validate(bool value) = 0;
};

using TAsyncEventHandler = std::function<void(IInterface* sender, int asyncLoadState)>;

// Loading and saving a document. The load operations answer false when the
// text could not be parsed; the details are then in IDOMParseError.
class IDOMPersist : public virtual IInterface {
 public:
  virtual std::string xml() = 0;
  virtual int asyncLoadState() = 0;
  virtual bool load(const std::string& fileName) = 0;
  virtual bool loadFromStream(rtl::TStream& stream) = 0;
  virtual bool loadxml(const std::string& value) = 0;
  virtual void save(const std::string& fileName) = 0;
  virtual void saveToStream(rtl::TStream& stream) = 0;
  virtual void set_OnAsyncLoad(IInterface* sender, TAsyncEventHandler handler) = 0;
};

class IDOMParseError : public virtual IInterface {
 public:
  virtual int errorCode() = 0;
  virtual std::string url() = 0;
  virtual std::string reason() = 0;
  virtual std::string srcText() = 0;
  virtual int line() = 0;
  virtual int linepos() = 0;
  virtual int filepos() = 0;
};

// The fields of the XML declaration.
class IDOMXMLProlog : public virtual IInterface {
 public:
  virtual std::string get_Encoding() = 0;
  virtual std::string get_Standalone() = 0;
  virtual std::string get_Version() = 0;
  virtual void set_Encoding(const std::string& value) = 0;
  virtual void set_Standalone(const std::string& value) = 0;
  virtual void set_Version(const std::string& value) = 0;
};

// A DOM vendor: a named source of DOM implementations. Vendors are objects
// with static lifetime owned by the code that registers them.
class TDOMVendor {
 public:
  virtual ~TDOMVendor() = default;
  virtual std::string Description() const = 0;
  virtual RefPtr<IDOMImplementation> DOMImplementation() const = 0;
};

// The process-wide vendor registry (guarded by a lock). Registering a vendor
// twice keeps one entry; a description names at most one vendor, the first
// registered under it.
void RegisterDOMVendor(TDOMVendor* vendor);
void UnRegisterDOMVendor(TDOMVendor* vendor);
// The vendor with that description; an empty description selects the first
// registered vendor. Raises EDOMError when there is none.
TDOMVendor* GetDOMVendor(const std::string& vendorDesc);
// The descriptions of the registered vendors, in registration order.
std::vector<std::string> DOMVendorDescriptions();

}  // namespace vekt::platform::xml
