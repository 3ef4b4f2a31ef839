/*
 * Implements an XML document tree of reference-counted nodes: a parent holds its children and
 * attributes in lists, and those lists keep the parent links in step as entries come and go.
 * Attributes take up to three forms: a compact block filled from parser text, a map of pending
 * name and value pairs, and full nodes, made when a caller needs one. Plain lookups work on the
 * form at hand; access through nodes converts first. The document shares name records between
 * nodes, hands loading to an installed parser and saves through a formatter. Deep trees are
 * walked, copied and freed with work lists.
 */
#include "Common/Xml/Dom.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "Common/Core/StringParser.h"
#include "Common/Core/StringUtils.h"
#include "Common/Xml/DomWriter.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

using namespace platform::xml;  // node type constants
using platform::rtl::EListError;
using platform::rtl::TEncoding;
using platform::rtl::TStringList;

namespace {

// The installed parser and the lock for its pointer. The lock guards the pointer alone: a parser
// handed out by ZovDomGetParser is used after the lock is released, so whoever installs one has to
// keep it alive while documents may still load.
struct TParserSlot {
  std::mutex Lock;
  IZovDomParser* Parser = nullptr;
};

TParserSlot& ParserSlot() {
  static TParserSlot slot;
  return slot;
}

// Byte offset of the code point aIndex in aText; raises when aIndex lies
// outside 0..length.
size_t ByteOffset(std::string_view aText, int aIndex) {
  if (aIndex < 0) throw Exception("Index cannot be negative");
  size_t pos = 0;
  // Walks from lead byte to lead byte. In "aéb" the letters take 1, 2 and 1 bytes, so index 2
  // gives 1 + 2 = 3 and index 3 gives 4, the end; index 4 raises.
  for (int i = 0; i < aIndex; ++i) {
    if (pos >= aText.size()) throw Exception("Index exceeds bounds");
    pos += platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(aText[pos]));
  }
  // A sequence cut off at the end of the text can carry pos beyond it; the result is clipped so
  // that it stays usable as an offset.
  return pos < aText.size() ? pos : aText.size();
}

// The byte range of aCount code points from aOffset, the count clipped at
// the end of the text.
std::pair<size_t, size_t> ByteRange(std::string_view aText, int aOffset, int aCount) {
  if (aCount < 0) throw Exception("Length cannot be negative");
  // The offset must lie within the text, but the count may run over: in "aéb", offset 1 with count
  // 1 gives start 1 and 2 bytes, and with count 10 start 1 and 3 bytes, the rest of the text.
  size_t start = ByteOffset(aText, aOffset);
  size_t end = start;
  for (int i = 0; i < aCount && end < aText.size(); ++i)
    end += platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(aText[end]));
  if (end > aText.size()) end = aText.size();
  return {start, end - start};
}

bool IsElement(IDOMNode* aNode) { return aNode && aNode->nodeType() == ELEMENT_NODE; }

// Visits the elements of the subtree under and including aRoot in document
// order, without recursion; stops when aVisit answers false.
template <class Visit>
void WalkElements(IDOMNode* aRoot, Visit&& aVisit) {
  // The work list holds plain pointers, so aVisit must not change the tree. A root that is null or
  // not an element gives no visits at all.
  if (!IsElement(aRoot)) return;
  std::vector<IDOMNode*> pending{aRoot};
  while (!pending.empty()) {
    IDOMNode* node = pending.back();
    pending.pop_back();
    if (!aVisit(node)) return;
    // A node of another DOM may have a list of another type; such a list is passed over together
    // with what lies below.
    auto* list = dynamic_cast<TZovDomNodeList*>(node->childNodes());
    if (!list) continue;
    // Pushed last to first, so that the first child is popped next. For a with children b and d,
    // and c below b, the order is a, b, c, d.
    for (int i = list->length() - 1; i >= 0; --i) {
      IDOMNode* child = list->raw_item(i);
      if (IsElement(child)) pending.push_back(child);
    }
  }
}

bool NameMatches(const std::string& aPattern, const std::string& aName) {
  return aPattern == "*" || aPattern == aName;
}

}  // namespace

// Gives back the parser installed before, so that a caller can put it in place again later; null
// uninstalls, after which loading raises EDOMError.
IZovDomParser* ZovDomSetParser(IZovDomParser* aParser) {
  TParserSlot& slot = ParserSlot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  return std::exchange(slot.Parser, aParser);
}

IZovDomParser* ZovDomGetParser() {
  TParserSlot& slot = ParserSlot();
  std::lock_guard<std::mutex> guard(slot.Lock);
  return slot.Parser;
}

// ---------------------------------------------------------------------------
// Vendor and implementation

RefPtr<IDOMImplementation> TZovDomVendor::DOMImplementation() const {
  return MakeRef<TZovDomImplementation>();
}

TZovDomVendor* ZovDomVendor() {
  static TZovDomVendor vendor;
  return &vendor;
}

TZovDomVendor* RegisterZovDomVendor() {
  TZovDomVendor* vendor = ZovDomVendor();
  RegisterDOMVendor(vendor);
  return vendor;
}

void UnRegisterZovDomVendor() { UnRegisterDOMVendor(ZovDomVendor()); }

bool TZovDomImplementation::hasFeature(const std::string&, const std::string&) { return false; }

RefPtr<IDOMDocumentType> TZovDomImplementation::createDocumentType(const std::string&,
                                                                   const std::string&,
                                                                   const std::string&) {
  throw Exception("createDocumentType not supported");
}

// The arguments are ignored: the new document has no root element and no document type, and the
// caller adds the root.
RefPtr<IDOMDocument> TZovDomImplementation::createDocument(const std::string&, const std::string&,
                                                           const RefPtr<IDOMDocumentType>&) {
  return MakeRef<TZovDomDocument>(RefPtr<IDOMImplementation>(this));
}

// ---------------------------------------------------------------------------
// Node lists

TZovDomNodeList::~TZovDomNodeList() {
  // Nodes may outlive the list when others hold them, so their parent link is cleared before the
  // owner goes away.
  for (const TEntry& entry : FList) Detach(entry);
}

// Packs a counted pointer and its kind into one word. The bits hold a TZovDomNode pointer for aOwn
// and otherwise an IDOMNode pointer with the kForeign bit. The two addresses of one object may
// differ, so the bits have to be cast back to the type they came from.
TZovDomNodeList::TEntry::TEntry(const RefPtr<IDOMNode>& aNode, TZovDomNode* aOwn) noexcept {
  if (aOwn) {
    aOwn->AddRef();
    FBits = reinterpret_cast<uintptr_t>(aOwn);
  } else if (IDOMNode* node = aNode.get()) {
    node->AddRef();
    FBits = reinterpret_cast<uintptr_t>(node) | kForeign;
  }
}

void TZovDomNodeList::TEntry::Drop() noexcept {
  const uintptr_t bits = std::exchange(FBits, 0);
  if (!bits) return;
  if (bits & kForeign)
    reinterpret_cast<IDOMNode*>(bits & ~kForeign)->Release();
  else
    reinterpret_cast<TZovDomNode*>(bits)->Release();
}

// Hands the entry's reference to the caller, who then has to release it. An entry for a node of
// another DOM is left as it is and gives null.
TZovDomNode* TZovDomNodeList::TEntry::DetachOwn() noexcept {
  TZovDomNode* own = Own();
  if (own) FBits = 0;
  return own;
}

TZovDomNodeList::TEntry TZovDomNodeList::MakeEntry(const RefPtr<IDOMNode>& aNode) {
  return TEntry(aNode, dynamic_cast<TZovDomNode*>(aNode.get()));
}

void TZovDomNodeList::CheckIndex(int aIndex) const {
  if (aIndex < 0 || aIndex >= static_cast<int>(FList.size()))
    throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
}

RefPtr<IDOMNode> TZovDomNodeList::item(int index) {
  CheckIndex(index);
  return RefPtr<IDOMNode>(FList[static_cast<size_t>(index)].Node());
}

// A linear search by identity, with -1 for null or a node that is not in the list. nextSibling and
// PrepareInsert go through it, so their cost grows with the length of the list.
int TZovDomNodeList::index_of(const IDOMNode* aNode) const {
  if (!aNode) return -1;
  for (size_t i = 0; i < FList.size(); ++i) {
    if (FList[i].Node() == aNode) return static_cast<int>(i);
  }
  return -1;
}

void TZovDomNodeList::Attach(const TEntry& aEntry) {
  // A list without an owner, such as a search result, merely refers to nodes and must not touch
  // their parent.
  if (!FWOwner) return;
  if (TZovDomNode* own = aEntry.Own()) {
    own->set_parentNode(FWOwner);
    return;
  }
  if (auto* access = dynamic_cast<IDOMNodeAccess*>(aEntry.Node()))
    access->set_parentNode(FWOwner);
}

void TZovDomNodeList::Detach(const TEntry& aEntry) {
  if (!FWOwner) return;
  TZovDomNode* own = aEntry.Own();
  // A node that has meanwhile been given another parent keeps it.
  if (own && own->Parent() == FWOwner) own->set_parentNode(nullptr);
}

// Does not count as a change: an attribute index notices an append by the number of entries and
// can be extended. Inserting, replacing and deleting shift or swap positions, so they bump
// FChanges to void the index.
void TZovDomNodeList::add_item(const RefPtr<IDOMNode>& aNode) {
  FList.push_back(MakeEntry(aNode));
  Attach(FList.back());
}

void TZovDomNodeList::add_own(const RefPtr<IDOMNode>& aNode, TZovDomNode* aOwn) {
  FList.push_back(TEntry(aNode, aOwn));
  Attach(FList.back());
}

void TZovDomNodeList::insert_item(int aIndex, const RefPtr<IDOMNode>& aNode) {
  ++FChanges;
  if (aIndex < 0 || aIndex > static_cast<int>(FList.size()))
    throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  auto at = FList.insert(FList.begin() + aIndex, MakeEntry(aNode));
  Attach(*at);
}

void TZovDomNodeList::set_item(int aIndex, const RefPtr<IDOMNode>& aNode) {
  ++FChanges;
  CheckIndex(aIndex);
  // The old entry lives on until the method ends, so Detach still works on a live node. Detaching
  // comes before attaching: when a node replaces itself, its parent link must end up set.
  TEntry old = std::exchange(FList[static_cast<size_t>(aIndex)], MakeEntry(aNode));
  Detach(old);
  Attach(FList[static_cast<size_t>(aIndex)]);
}

void TZovDomNodeList::delete_item(int aIndex) {
  ++FChanges;
  CheckIndex(aIndex);
  // Moved out before the erase, which keeps the list's reference until Detach has cleared the
  // parent link. Without this the erase could free the node too early.
  TEntry old = std::move(FList[static_cast<size_t>(aIndex)]);
  FList.erase(FList.begin() + aIndex);
  Detach(old);
}

namespace {

// Everything after the first colon: "xlink:href" gives "href", "a:b:c" gives "b:c", and a name
// without a colon is returned whole.
std::string_view LocalPartOf(std::string_view aName) {
  const size_t colon = aName.find(':');
  return colon == std::string_view::npos ? aName : aName.substr(colon + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Attribute text kept as the parser read it

TZovDomAttrBlock* TZovDomAttrBlock::Make(const TZovDomAttrText* aItems, size_t aCount) {
  // Puts the attributes of an element into one allocation: the header, the name pointers, the end
  // offset of each value, then the value bytes without separators. No attributes give null, which
  // SetBlock takes as no block.
  if (aCount == 0) return nullptr;
  size_t text = 0;
  for (size_t i = 0; i < aCount; ++i) text += aItems[i].Value.size();
  // Offsets are kept in 32 bits, so the sum of the value sizes has to fit.
  if (aCount > UINT32_MAX || text > UINT32_MAX) throw Exception("Too much attribute text");
  const size_t bytes =
      sizeof(TZovDomAttrBlock) + aCount * (sizeof(TZovDomName*) + sizeof(uint32_t)) + text;
  auto* block = new (::operator new(bytes)) TZovDomAttrBlock();
  block->FCount = static_cast<uint32_t>(aCount);
  auto** names = const_cast<const TZovDomName**>(block->Names());
  auto* ends = const_cast<uint32_t*>(block->Ends());
  char* out = const_cast<char*>(block->Text());
  uint32_t end = 0;
  for (size_t i = 0; i < aCount; ++i) {
    names[i] = aItems[i].Name.get();
    names[i]->AddRef();
    const std::string_view value = aItems[i].Value;
    if (!value.empty()) std::memcpy(out + end, value.data(), value.size());
    end += static_cast<uint32_t>(value.size());
    // Ends are running totals: the values "10", "" and "red" give 2, 2 and 5.
    ends[i] = end;
  }
  return block;
}

// Undoes Make by hand: the block was placed in a raw allocation larger than the object, so the
// names are released and the destructor is called explicitly before the memory goes back to the
// matching operator delete.
void TZovDomAttrBlock::Free(TZovDomAttrBlock* aBlock) noexcept {
  if (!aBlock) return;
  for (uint32_t i = 0; i < aBlock->FCount; ++i) aBlock->Names()[i]->Release();
  aBlock->~TZovDomAttrBlock();
  ::operator delete(aBlock);
}

std::string_view TZovDomAttrBlock::ValueAt(int aIndex) const {
  const uint32_t* ends = Ends();
  // A value starts where the one before it ends. With ends 2, 2 and 5, index 2 gives start 2 and
  // length 3, and index 1 an empty view. The index is not checked here; the accessors of the node
  // go through CheckedBlock first.
  const uint32_t start = aIndex > 0 ? ends[aIndex - 1] : 0;
  return std::string_view(Text() + start, ends[aIndex] - start);
}

int TZovDomAttrBlock::FindName(std::string_view aName) const {
  for (int i = 0; i < Count(); ++i) {
    if (NameAt(i).Name() == aName) return i;
  }
  return -1;
}

int TZovDomAttrBlock::FindNameNS(std::string_view aNamespaceURI,
                                 std::string_view aLocalName) const {
  for (int i = 0; i < Count(); ++i) {
    const TZovDomName& name = NameAt(i);
    if (name.LocalName() == aLocalName && name.NamespaceURI() == aNamespaceURI) return i;
  }
  return -1;
}

// Takes over the caller's reference; what the slot held before is released first. Anything still
// needed from an old block has to be copied out beforehand, as AttributeMap does.
void TZovDomAttrSlot::SetMap(RefPtr<TZovDomNamedNodeMap> aMap) {
  Clear();
  FBits = reinterpret_cast<uintptr_t>(aMap.Detach());
}

void TZovDomAttrSlot::SetBlock(TZovDomAttrBlock* aBlock) {
  Clear();
  if (aBlock) FBits = reinterpret_cast<uintptr_t>(aBlock) | kBlockBit;
}

void TZovDomAttrSlot::Clear() noexcept {
  const uintptr_t bits = std::exchange(FBits, 0);
  if (!bits) return;
  if (bits & kBlockBit)
    TZovDomAttrBlock::Free(reinterpret_cast<TZovDomAttrBlock*>(bits & ~kBlockBit));
  else
    reinterpret_cast<TZovDomNamedNodeMap*>(bits)->Release();
}

// ---------------------------------------------------------------------------
// Attribute maps

RefPtr<IDOMNode> TZovDomNamedNodeMap::item(int index) {
  // A caller who asks for a node gets a real one, so pending text becomes nodes first. Lookups
  // that need no node use FindName and leave the pending form alone.
  Materialize();
  return TZovDomNodeList::item(index);
}

int TZovDomNamedNodeMap::IndexOfName(const std::string& aName) {
  Materialize();
  return FindName(aName);
}

int TZovDomNamedNodeMap::IndexOfNameNS(const std::string& aNamespaceURI,
                                       std::string_view aLocalName) {
  Materialize();
  return FindNameNS(aNamespaceURI, aLocalName);
}

namespace {

size_t HashName(std::string_view aName) { return std::hash<std::string_view>()(aName); }

size_t HashNameNS(std::string_view aNamespaceURI, std::string_view aLocalName) {
  return HashName(aLocalName) * 31 + HashName(aNamespaceURI);
}

// The slot where a probe for aHash ends: the first that holds a position
// aMatches accepts, or the first free one. The table is never full.
template <class TMatches>
size_t ProbeSlot(const std::vector<int32_t>& aSlots, size_t aHash, TMatches aMatches) {
  // The mask works because table sizes are powers of two: they start at 64 and double. A free slot
  // holds -1, and the table stays at most half full, so the loop reaches one.
  const size_t mask = aSlots.size() - 1;
  size_t slot = aHash & mask;
  while (aSlots[slot] >= 0 && !aMatches(aSlots[slot])) slot = (slot + 1) & mask;
  return slot;
}

// Slots for a table that stays at most half full with aEntries entries.
size_t SlotCountFor(size_t aEntries) {
  // 32 entries fit the minimum of 64 slots, while 33 need 66 and get 128.
  size_t slots = 64;
  while (slots < 2 * aEntries) slots *= 2;
  return slots;
}

}  // namespace

// An index counts as current when no entry was replaced, inserted or removed since it was built
// and it covers every attribute. Otherwise lookups fall back to a scan, which gives the same
// answer more slowly.
const TZovDomNamedNodeMap::TIndex* TZovDomNamedNodeMap::CurrentIndex() const {
  if (!FIndex || FIndex->Changes != FChanges || FIndex->Count != static_cast<size_t>(Count()))
    return nullptr;
  return FIndex.get();
}

// Gives the position stored in the slot where the probe ends, or the -1 of a free slot when the
// name is not there. The hash merely picks the starting slot; the names themselves decide.
int TZovDomNamedNodeMap::IndexedName(const std::vector<int32_t>& aSlots, std::string_view aName) const {
  std::string_view name;
  TNameNS key;
  return aSlots[ProbeSlot(aSlots, HashName(aName), [&](int32_t aPosition) {
    return NamesAt(static_cast<size_t>(aPosition), name, key) && name == aName;
  })];
}

int TZovDomNamedNodeMap::IndexedNameNS(const std::vector<int32_t>& aSlots, const TNameNS& aKey) const {
  std::string_view name;
  TNameNS key;
  return aSlots[ProbeSlot(aSlots, HashNameNS(aKey.NamespaceURI, aKey.LocalName), [&](int32_t aPosition) {
    return NamesAt(static_cast<size_t>(aPosition), name, key) && key == aKey;
  })];
}

void TZovDomNamedNodeMap::IndexName(std::vector<int32_t>& aSlots, int32_t aPosition) const {
  std::string_view name;
  TNameNS key;
  NamesAt(static_cast<size_t>(aPosition), name, key);
  // The probe below writes to name and key for each entry it compares, so the name to add is saved
  // first.
  const std::string_view added = name;
  int32_t& slot = aSlots[ProbeSlot(aSlots, HashName(added), [&](int32_t aOther) {
    return NamesAt(static_cast<size_t>(aOther), name, key) && name == added;
  })];
  // A slot already taken holds an earlier attribute of the same name. It stays, so that the index
  // finds the first of two duplicates as a scan would.
  if (slot < 0) slot = aPosition;
}

void TZovDomNamedNodeMap::IndexNameNS(std::vector<int32_t>& aSlots, int32_t aPosition) const {
  std::string_view name;
  TNameNS key;
  NamesAt(static_cast<size_t>(aPosition), name, key);
  const TNameNS added = key;
  int32_t& slot = aSlots[ProbeSlot(aSlots, HashNameNS(added.NamespaceURI, added.LocalName), [&](int32_t aOther) {
    return NamesAt(static_cast<size_t>(aOther), name, key) && key == added;
  })];
  if (slot < 0) slot = aPosition;
}

// Doubles the table and enters the first aIndexed positions again, since the slot of a hash
// depends on the table size. The namespace table is kept at the same size once it is in use.
void TZovDomNamedNodeMap::GrowIndex(TIndex& aIndex, size_t aIndexed) const {
  aIndex.ByName.assign(aIndex.ByName.size() * 2, -1);
  for (size_t k = 0; k < aIndexed; ++k) IndexName(aIndex.ByName, static_cast<int32_t>(k));
  if (aIndex.Plain) return;
  aIndex.ByNameNS.assign(aIndex.ByName.size(), -1);
  for (size_t k = 0; k < aIndexed; ++k) IndexNameNS(aIndex.ByNameNS, static_cast<int32_t>(k));
}

// Builds the index, or extends it by the attributes appended since the last call, so that adding
// them one by one does not index all of them each time. Code that appends has to call it; until
// then CurrentIndex sees a differing count and lookups scan. Up to kIndexFrom attributes are left
// to scanning.
void TZovDomNamedNodeMap::UpdateIndex() {
  const int count = Count();
  if (count <= kIndexFrom) {
    FIndex.reset();
    return;
  }
  // A changed FChanges or a shrunken map means that stored positions may be wrong, so the index is
  // started anew rather than extended.
  if (!FIndex || FIndex->Changes != FChanges || FIndex->Count > static_cast<size_t>(count)) {
    FIndex = std::make_unique<TIndex>();
    FIndex->Changes = FChanges;
    // The room a builder reserved tells how many attributes are coming.
    FIndex->ByName.assign(
        SlotCountFor(std::max({static_cast<size_t>(count), FPending.capacity(), FList.capacity()})), -1);
  }
  TIndex& index = *FIndex;
  for (size_t i = index.Count; i < static_cast<size_t>(count); ++i) {
    TNameNS key;
    std::string_view name;
    if (!NamesAt(i, name, key)) {
      // The names of a node of another DOM are copies: nothing to view.
      FIndex.reset();
      return;
    }
    // Grown before position i goes in. With 64 slots, i = 32 gives 66 > 64, so the table becomes
    // 128 and positions 0 to 31 are entered again.
    if (2 * (i + 1) > index.ByName.size()) GrowIndex(index, i);
    if (i == 0) index.Namespace = key.NamespaceURI;
    if (index.Plain && (key.NamespaceURI != index.Namespace || key.LocalName.size() != name.size())) {
      // The first name with a prefix or another namespace: from now on
      // the names need an index of their own.
      index.Plain = false;
      index.ByNameNS.assign(index.ByName.size(), -1);
      // The earlier positions were entered by name alone and are caught up here; position i itself
      // follows below.
      for (size_t k = 0; k < i; ++k) IndexNameNS(index.ByNameNS, static_cast<int32_t>(k));
    }
    IndexName(index.ByName, static_cast<int32_t>(i));
    if (!index.Plain) IndexNameNS(index.ByNameNS, static_cast<int32_t>(i));
  }
  index.Count = static_cast<size_t>(count);
}

// Views the names of one attribute in whichever form the map has, pending pairs or nodes. The
// views point into the shared name record and last as long as that record. False means that the
// entry is not a node of this DOM, and the outputs are then left untouched.
bool TZovDomNamedNodeMap::NamesAt(size_t aIndex, std::string_view& aName, TNameNS& aKey) const {
  const TZovDomName* name = nullptr;
  if (!FPending.empty()) {
    name = FPending[aIndex].Name.get();
  } else {
    const TZovDomNode* own = FList[aIndex].Own();
    if (!own) return false;
    name = own->FName.get();
  }
  aName = name->Name();
  aKey.NamespaceURI = name->NamespaceURI();
  aKey.LocalName = name->LocalName();
  return true;
}

// Tries the index, then scans. Just one of the two loops has work to do, since a map holds its
// attributes either pending or as nodes. The position is the same before and after Materialize,
// which keeps the order.
int TZovDomNamedNodeMap::FindName(std::string_view aName) const {
  if (const TIndex* index = CurrentIndex()) return IndexedName(index->ByName, aName);
  for (int i = 0; i < static_cast<int>(FPending.size()); ++i) {
    if (FPending[static_cast<size_t>(i)].Name->Name() == aName) return i;
  }
  for (int i = 0; i < static_cast<int>(FList.size()); ++i) {
    const TEntry& entry = FList[static_cast<size_t>(i)];
    const TZovDomNode* own = entry.Own();
    if (own ? own->NodeNameRef() == aName : entry.Node()->nodeName() == aName) return i;
  }
  return -1;
}

int TZovDomNamedNodeMap::FindNameNS(const std::string& aNamespaceURI,
                                    std::string_view aLocalName) const {
  if (const TIndex* index = CurrentIndex()) {
    if (index->Plain) {
      // Every name is its own local name, all in one namespace.
      if (aNamespaceURI != index->Namespace) return -1;
      return IndexedName(index->ByName, aLocalName);
    }
    return IndexedNameNS(index->ByNameNS, TNameNS{aNamespaceURI, aLocalName});
  }
  for (int i = 0; i < static_cast<int>(FPending.size()); ++i) {
    const TZovDomName& name = *FPending[static_cast<size_t>(i)].Name;
    if (name.LocalName() == aLocalName && name.NamespaceURI() == aNamespaceURI) return i;
  }
  for (int i = 0; i < static_cast<int>(FList.size()); ++i) {
    const TEntry& entry = FList[static_cast<size_t>(i)];
    if (const TZovDomNode* own = entry.Own()) {
      if (own->LocalNameView() == aLocalName && own->NamespaceRef() == aNamespaceURI) return i;
      continue;
    }
    IDOMNode* node = entry.Node();
    if (node->localName() == aLocalName && node->namespaceURI() == aNamespaceURI) return i;
  }
  return -1;
}

// Null tells the caller that the attribute is an entry of FList. The index is checked in both
// forms, so callers may use it on FList unchecked.
const TZovDomNamedNodeMap::TPending* TZovDomNamedNodeMap::PendingAt(int aIndex) const {
  if (FPending.empty()) {
    CheckIndex(aIndex);
    return nullptr;
  }
  if (aIndex < 0 || aIndex >= static_cast<int>(FPending.size()))
    throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  return &FPending[static_cast<size_t>(aIndex)];
}

std::string TZovDomNamedNodeMap::NameAt(int aIndex) const {
  if (const TPending* pending = PendingAt(aIndex)) return pending->Name->Name();
  const TEntry& entry = FList[static_cast<size_t>(aIndex)];
  return entry.Own() ? entry.Own()->NodeNameRef() : entry.Node()->nodeName();
}

std::string TZovDomNamedNodeMap::LocalNameAt(int aIndex) const {
  if (const TPending* pending = PendingAt(aIndex)) return std::string(pending->Name->LocalName());
  const TEntry& entry = FList[static_cast<size_t>(aIndex)];
  return entry.Own() ? std::string(entry.Own()->LocalNameView()) : entry.Node()->localName();
}

std::string TZovDomNamedNodeMap::ValueAt(int aIndex) const {
  if (const TPending* pending = PendingAt(aIndex)) return pending->Value;
  const TEntry& entry = FList[static_cast<size_t>(aIndex)];
  return entry.Own() ? std::string(entry.Own()->ValueView()) : entry.Node()->nodeValue();
}

const std::string* TZovDomNamedNodeMap::StoredValueAt(int aIndex) const {
  if (const TPending* pending = PendingAt(aIndex)) return &pending->Value;
  return nullptr;
}

// Changes the value without turning pending text into nodes. The index stays valid, as it holds
// names and positions but no values.
void TZovDomNamedNodeMap::SetValueAt(int aIndex, const std::string& aValue) {
  if (!PendingAt(aIndex)) {
    FList[static_cast<size_t>(aIndex)].Node()->set_nodeValue(aValue);
    return;
  }
  std::string& value = FPending[static_cast<size_t>(aIndex)].Value;
  // As a node does: an empty value gives its memory back.
  if (aValue.empty())
    std::string().swap(value);
  else
    value = aValue;
}

// Appends without looking for an attribute of the same name; that is up to the caller. Once the
// map has nodes, a node is made here too, since mixing both forms would break the positions.
void TZovDomNamedNodeMap::AddPending(TZovDomNameRef aName, std::string aValue) {
  if (!FList.empty()) {
    auto attr = MakeRef<TZovDomAttr>(FWOwner ? FWOwner->FWDocument : nullptr, std::move(aName));
    TZovDomNode* node = attr.get();
    add_own(RefPtr<IDOMNode>(std::move(attr)), node);
    node->set_nodeValue(aValue);
    UpdateIndex();
    return;
  }
  FPending.push_back(TPending{std::move(aValue), std::move(aName)});
  UpdateIndex();
}

void TZovDomNamedNodeMap::Reserve(int aCount) {
  if (aCount <= 0) return;
  if (FList.empty())
    FPending.reserve(static_cast<size_t>(aCount));
  else
    FList.reserve(static_cast<size_t>(aCount));
}

// Turns the pending pairs into attribute nodes, in the same order, so positions found before stay
// right. It does nothing when there are no pending pairs, which makes it cheap to call before each
// access to a node.
void TZovDomNamedNodeMap::Materialize() {
  if (FPending.empty()) return;
  // Every allocation comes first, so that a failure leaves the map as it
  // was; then the nodes go into the list.
  IDOMDocument* doc = FWOwner ? FWOwner->FWDocument : nullptr;
  std::vector<RefPtr<TZovDomAttr>> nodes;
  nodes.reserve(FPending.size());
  for (const TPending& pending : FPending) {
    nodes.push_back(MakeRef<TZovDomAttr>(doc, pending.Name));
    nodes.back()->FNodeValue.Assign(pending.Value);
  }
  FList.reserve(FPending.size());
  // The reserve above means that these appends do not have to grow the list, so the move does not
  // stop halfway with attributes in both forms.
  for (size_t i = 0; i < nodes.size(); ++i) {
    TZovDomNode* node = nodes[i].get();
    add_own(RefPtr<IDOMNode>(std::move(nodes[i])), node);
  }
  std::vector<TPending>().swap(FPending);
  // The keys viewed the pending names; the nodes hold names of their own.
  FIndex.reset();
  UpdateIndex();
}

namespace {

// Takes the node at aIndex (found by name) out of aMap; null at -1.
RefPtr<IDOMNode> RemoveNamedItemAt(TZovDomNamedNodeMap& aMap, int aIndex) {
  if (aIndex < 0) return nullptr;
  // Held here before the delete, which drops the map's own reference; otherwise the node could be
  // freed before it is returned.
  RefPtr<IDOMNode> node = aMap.item(aIndex);
  aMap.delete_item(aIndex);
  return node;
}

// Sets aArg in aMap where aIndex (found by its name) says: the node of that
// name already there takes aArg's value and stays; at -1 aArg is added.
RefPtr<IDOMNode> SetNamedItemAt(TZovDomNamedNodeMap& aMap, int aIndex, const RefPtr<IDOMNode>& aArg) {
  if (aIndex >= 0) {
    RefPtr<IDOMNode> existing = aMap.item(aIndex);
    if (existing != aArg) existing->set_nodeValue(aArg->nodeValue());
    return existing;
  }
  aMap.add_item(aArg);
  aMap.UpdateIndex();
  return aArg;
}

}  // namespace

RefPtr<IDOMNode> TZovDomNamedNodeMap::getNamedItem(const std::string& name) {
  int index = IndexOfName(name);
  return index < 0 ? nullptr : item(index);
}

RefPtr<IDOMNode> TZovDomNamedNodeMap::getNamedItemNS(const std::string& namespaceURI,
                                                     const std::string& localName) {
  int index = IndexOfNameNS(namespaceURI, localName);
  return index < 0 ? nullptr : item(index);
}

RefPtr<IDOMNode> TZovDomNamedNodeMap::removeNamedItem(const std::string& name) {
  return RemoveNamedItemAt(*this, IndexOfName(name));
}

RefPtr<IDOMNode> TZovDomNamedNodeMap::removeNamedItemNS(const std::string& namespaceURI,
                                                        const std::string& localName) {
  return RemoveNamedItemAt(*this, IndexOfNameNS(namespaceURI, localName));
}

RefPtr<IDOMNode> TZovDomNamedNodeMap::setNamedItem(const RefPtr<IDOMNode>& arg) {
  if (!arg) return nullptr;
  return SetNamedItemAt(*this, IndexOfName(arg->nodeName()), arg);
}

RefPtr<IDOMNode> TZovDomNamedNodeMap::setNamedItemNS(const RefPtr<IDOMNode>& arg) {
  if (!arg) return nullptr;
  return SetNamedItemAt(*this, IndexOfNameNS(arg->namespaceURI(), arg->localName()), arg);
}

// ---------------------------------------------------------------------------
// TZovDomNode

TZovDomName::TZovDomName(std::string aName, std::shared_ptr<const std::string> aNamespaceURI)
    : FName(std::move(aName)), FNamespaceURI(std::move(aNamespaceURI)) {
  // No namespace has one form, the null pointer; NamespaceURI turns it into an empty string again.
  if (FNamespaceURI && FNamespaceURI->empty()) FNamespaceURI = nullptr;
  const size_t colon = FName.find(':');
  // For "svg:href" the colon is at 3, so the local name starts at 4.
  if (colon != std::string::npos) FLocalNameStart = static_cast<uint32_t>(colon + 1);
}

const std::string& TZovDomName::NamespaceURI() const {
  static const std::string empty;
  return FNamespaceURI ? *FNamespaceURI : empty;
}

TZovDomNode::TZovDomNode(IDOMDocument* aDocument, uint16_t aNodeType,
                         const std::string& aNamespaceURI, const std::string& aNodeName)
    : TZovDomNode(aDocument, aNodeType,
                  TZovDomNameRef(new TZovDomName(
                      aNodeName, aNamespaceURI.empty()
                                     ? nullptr
                                     : std::make_shared<const std::string>(aNamespaceURI)))) {}

TZovDomNode::TZovDomNode(IDOMDocument* aDocument, uint16_t aNodeType, TZovDomNameRef aName)
    : FWDocument(aDocument), FName(std::move(aName)), FNodeType(aNodeType) {}

TZovDomNode::~TZovDomNode() {
  // Frees the subtree with a work list instead of recursion so that a deep
  // tree cannot overflow the stack. Only nodes that this tree alone holds
  // and that have children or attributes of their own go on the list; the
  // others are released on the spot, which frees a leaf without going
  // deeper. Nodes still held elsewhere survive without a parent.
  std::vector<TZovDomNode*> pending;
  ReleaseLists(pending);
  while (!pending.empty()) {
    TZovDomNode* node = pending.back();
    pending.pop_back();
    node->ReleaseLists(pending);
    // Drops the reference taken over from the list. The lists of the node are empty by now, so the
    // destructor this starts finds nothing to go down into.
    node->Release();
  }
}

void TZovDomNode::ReleaseLists(std::vector<TZovDomNode*>& aPending) {
  if (FChildren) ReleaseList(*FChildren, aPending);
  if (TZovDomNamedNodeMap* map = FAttributes.Map()) ReleaseList(*map, aPending);
}

void TZovDomNode::ReleaseList(TZovDomNodeList& aList, std::vector<TZovDomNode*>& aPending) {
  for (TZovDomNodeList::TEntry& entry : aList.FList) {
    aList.Detach(entry);
    TZovDomNode* own = entry.Own();
    if (own && own->RefCount() == 1 && (own->ChildCount() > 0 || own->AttributeCount() > 0)) {
      // The list's reference moves to the work list.
      entry.DetachOwn();
      aPending.push_back(own);
    }
  }
  aList.FList.clear();
  // The emptied list may still be held from outside, so an index over it has to become stale.
  ++aList.FChanges;
}


TZovDomNodeList& TZovDomNode::Children() {
  if (FChildren) return *FChildren;
  FChildren = MakeRef<TZovDomNodeList>(this);
  // A node that gets one child usually gets a few: skips the first regrowths.
  FChildren->FList.reserve(4);
  return *FChildren;
}

// Gives the map for work on the attributes, making it on first need. A block becomes pending pairs
// in the same order; each pair takes its own reference to the name, so the names outlive the block
// that SetMap frees.
TZovDomNamedNodeMap& TZovDomNode::AttributeMap() {
  if (TZovDomNamedNodeMap* map = FAttributes.Map()) return *map;
  auto map = MakeRef<TZovDomNamedNodeMap>(this);
  if (const TZovDomAttrBlock* block = FAttributes.Block()) {
    // The text the parser kept becomes the map's attributes, still without
    // nodes. Everything is allocated before the block goes.
    map->FPending.reserve(static_cast<size_t>(block->Count()));
    for (int i = 0; i < block->Count(); ++i) {
      map->FPending.push_back(TZovDomNamedNodeMap::TPending{
          std::string(block->ValueAt(i)), TZovDomNameRef(&block->NameAt(i))});
    }
    map->UpdateIndex();
  }
  FAttributes.SetMap(std::move(map));
  return *FAttributes.Map();
}

// Materialises the attributes if there are any. After a result of 0 or more FAttributes.Map()
// exists and holds nodes, and the callers below rely on that. Without attributes no map is made.
int TZovDomNode::AttributeIndexOfName(const std::string& aName) {
  return AttributeCount() > 0 ? AttributeMap().IndexOfName(aName) : -1;
}

int TZovDomNode::AttributeIndexOfNameNS(const std::string& aNamespaceURI,
                                        std::string_view aLocalName) {
  return AttributeCount() > 0 ? AttributeMap().IndexOfNameNS(aNamespaceURI, aLocalName) : -1;
}

int TZovDomNode::AttributeCount() const {
  if (const TZovDomNamedNodeMap* map = FAttributes.Map()) return map->Count();
  const TZovDomAttrBlock* block = FAttributes.Block();
  return block ? block->Count() : 0;
}

// Looks in the form at hand without converting it, so reading attributes leaves a parsed element
// as small as it was. The position can be passed to AttributeNameAt and AttributeValueAt.
int TZovDomNode::FindAttribute(std::string_view aName) const {
  if (const TZovDomNamedNodeMap* map = FAttributes.Map()) return map->FindName(aName);
  const TZovDomAttrBlock* block = FAttributes.Block();
  return block ? block->FindName(aName) : -1;
}

int TZovDomNode::FindAttributeNS(const std::string& aNamespaceURI,
                                 std::string_view aLocalName) const {
  if (const TZovDomNamedNodeMap* map = FAttributes.Map())
    return map->FindNameNS(aNamespaceURI, aLocalName);
  const TZovDomAttrBlock* block = FAttributes.Block();
  return block ? block->FindNameNS(aNamespaceURI, aLocalName) : -1;
}

// Gives the block with aIndex checked, or null when the element has a map, whose own methods check
// the index. With neither a block nor a map it raises, so after a null the map can be used without
// a test.
const TZovDomAttrBlock* TZovDomNode::CheckedBlock(int aIndex) const {
  const TZovDomAttrBlock* block = FAttributes.Block();
  if (FAttributes.Map()) return nullptr;
  if (!block || aIndex < 0 || aIndex >= block->Count())
    throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  return block;
}

std::string TZovDomNode::AttributeNameAt(int aIndex) const {
  if (const TZovDomAttrBlock* block = CheckedBlock(aIndex)) return block->NameAt(aIndex).Name();
  return FAttributes.Map()->NameAt(aIndex);
}

std::string TZovDomNode::AttributeLocalNameAt(int aIndex) const {
  if (const TZovDomAttrBlock* block = CheckedBlock(aIndex))
    return std::string(block->NameAt(aIndex).LocalName());
  return FAttributes.Map()->LocalNameAt(aIndex);
}

// The result refers to aScratch or to the value stored in the map, depending on the form. It is
// good as long as both stay unchanged, so callers who keep the text copy it.
const std::string& TZovDomNode::AttributeValueAt(int aIndex, std::string& aScratch) const {
  if (const TZovDomAttrBlock* block = CheckedBlock(aIndex)) {
    aScratch.assign(block->ValueAt(aIndex));
    return aScratch;
  }
  const TZovDomNamedNodeMap* map = FAttributes.Map();
  if (const std::string* stored = map->StoredValueAt(aIndex)) return *stored;
  aScratch = map->ValueAt(aIndex);
  return aScratch;
}

std::string TZovDomNode::nodeValue() { return std::string(FNodeValue.View()); }

std::string_view TZovDomNode::ValueView() const { return FNodeValue.View(); }

void TZovDomNode::set_nodeValue(const std::string& value) { FNodeValue.Assign(value); }

RefPtr<IDOMNode> TZovDomNode::parentNode() { return RefPtr<IDOMNode>(FWParent); }

RefPtr<IDOMNode> TZovDomNode::firstChild() {
  return ChildCount() > 0 ? FChildren->item(0) : nullptr;
}

RefPtr<IDOMNode> TZovDomNode::lastChild() {
  int count = ChildCount();
  return count > 0 ? FChildren->item(count - 1) : nullptr;
}

RefPtr<IDOMNode> TZovDomNode::previousSibling() {
  if (!FWParent) return nullptr;
  int index = FWParent->ChildIndex(this);
  return index > 0 ? FWParent->FChildren->item(index - 1) : nullptr;
}

RefPtr<IDOMNode> TZovDomNode::nextSibling() {
  if (!FWParent) return nullptr;
  TZovDomNodeList& siblings = FWParent->Children();
  // An attribute has its element as parent but is not among the children, so its index is -1 and
  // it has no next sibling.
  int index = siblings.index_of(this);
  return index >= 0 && index + 1 < siblings.length() ? siblings.item(index + 1) : nullptr;
}

RefPtr<IDOMDocument> TZovDomNode::ownerDocument() { return RefPtr<IDOMDocument>(FWDocument); }

// The gate for nodes that go into a tree: the tree code reaches for fields of TZovDomNode, so null
// and nodes of another DOM raise here before anything changes.
TZovDomNode* TZovDomNode::Own(const RefPtr<IDOMNode>& aNode) {
  if (!aNode) throw Exception("Invalid node: nil");
  auto* node = dynamic_cast<TZovDomNode*>(aNode.get());
  if (!node) throw Exception("The node belongs to another DOM implementation");
  return node;
}

// Checks that aChild may go below this node and takes it out of its old place. The checks come
// first, so a refused node stays where it was. The old list's reference is dropped, so the caller
// has to hold one of its own.
void TZovDomNode::PrepareInsert(TZovDomNode* aChild) {
  // A node below itself would make a cycle of counted references: never
  // freed, and every walk over the tree would loop. Only a node with
  // children can be an ancestor, which keeps building a tree top-down cheap.
  if (aChild == this) throw Exception("A node cannot be inserted below itself");
  if (aChild->ChildCount() > 0) {
    for (TZovDomNode* up = FWParent; up; up = up->FWParent) {
      if (up == aChild) throw Exception("A node cannot be inserted below itself");
    }
  }
  TZovDomNode* oldParent = aChild->FWParent;
  if (!oldParent) return;
  // The parent of an attribute holds it in the attribute map, not among the children.
  TZovDomNodeList& list = aChild->FNodeType == ATTRIBUTE_NODE ? oldParent->AttributeMap()
                                                              : oldParent->Children();
  int index = list.index_of(aChild);
  if (index >= 0) list.delete_item(index);
  aChild->FWParent = nullptr;
}

RefPtr<IDOMNode> TZovDomNode::appendChild(const RefPtr<IDOMNode>& newChild) {
  AppendOwnChild(newChild, Own(newChild));
  return newChild;
}

void TZovDomNode::AppendOwnChild(const RefPtr<IDOMNode>& aNode, TZovDomNode* aChild) {
  // Holds the node while no list does: PrepareInsert drops the old parent's reference before the
  // new one is taken.
  RefPtr<IDOMNode> keep = aNode;
  PrepareInsert(aChild);
  Children().add_own(aNode, aChild);
}

void TZovDomNode::ReserveAttributes(int aCount) {
  if (aCount > 0) AttributeMap().Reserve(aCount);
}

RefPtr<IDOMNode> TZovDomNode::insertBefore(const RefPtr<IDOMNode>& newChild,
                                           const RefPtr<IDOMNode>& refChild) {
  TZovDomNode* child = Own(newChild);
  // Inserting a child before itself changes nothing. Going on would take it out and then, not
  // finding the reference any more, put it at the front.
  if (newChild == refChild && ChildIndex(child) >= 0) return newChild;
  RefPtr<IDOMNode> keep = newChild;
  PrepareInsert(child);
  // A reference that is not a child (or none) inserts at the front.
  int index = ChildIndex(refChild.get());
  // The position was looked up after the removal, which can shift it. Moving a before c in a, b, c
  // leaves b, c with c at 1, which gives b, a, c; the earlier position 2 would give b, c, a.
  Children().insert_item(index < 0 ? 0 : index, newChild);
  return newChild;
}

RefPtr<IDOMNode> TZovDomNode::removeChild(const RefPtr<IDOMNode>& oldChild) {
  int index = ChildIndex(oldChild.get());
  if (index < 0) return nullptr;
  RefPtr<IDOMNode> keep = oldChild;
  FChildren->delete_item(index);
  return keep;
}

RefPtr<IDOMNode> TZovDomNode::replaceChild(const RefPtr<IDOMNode>& newChild,
                                           const RefPtr<IDOMNode>& oldChild) {
  // An oldChild that is not below this node gives null and changes nothing, before newChild is
  // even checked.
  if (ChildIndex(oldChild.get()) < 0) return nullptr;
  TZovDomNode* child = Own(newChild);
  if (newChild == oldChild) return oldChild;
  RefPtr<IDOMNode> keepNew = newChild;
  RefPtr<IDOMNode> keepOld = oldChild;
  PrepareInsert(child);
  // Searched again because PrepareInsert may have taken newChild from this same list: replacing c
  // by a in a, b, c finds c at 1 instead of 2 and gives b, a.
  FChildren->set_item(FChildren->index_of(oldChild.get()), newChild);
  return keepOld;
}

RefPtr<IDOMNode> TZovDomNode::cloneNode(bool deep) {
  if (!FWDocument) return nullptr;
  return FWDocument->importNode(RefPtr<IDOMNode>(this), deep);
}

// ---------------------------------------------------------------------------
// Attributes and character data

RefPtr<IDOMElement> TZovDomAttr::ownerElement() {
  return RefPtr<IDOMElement>(dynamic_cast<IDOMElement*>(FWParent));
}

// Counts code points, the unit of the offsets and counts below; the text itself is UTF-8.
int TZovDomCharacterData::length() {
  return static_cast<int>(platform::rtl::Utf8Length(ValueView()));
}

std::string TZovDomCharacterData::substringData(int offset, int count) {
  const std::string_view value = ValueView();
  // Empty text returns before the offset is checked, so no offset raises here; deleteData does the
  // same.
  if (value.empty()) return {};
  auto [start, bytes] = ByteRange(value, offset, count);
  return std::string(value.substr(start, bytes));
}

void TZovDomCharacterData::appendData(const std::string& data) {
  if (data.empty()) return;
  // The value is copied, changed and assigned as a whole, as ValueView gives a read-only view into
  // the storage that Assign replaces.
  std::string text(ValueView());
  text += data;
  FNodeValue.Assign(text);
}

void TZovDomCharacterData::insertData(int offset, const std::string& data) {
  if (data.empty()) return;
  if (FNodeValue.empty()) {
    FNodeValue.Assign(data);
    return;
  }
  std::string text(ValueView());
  text.insert(ByteOffset(text, offset), data);
  FNodeValue.Assign(text);
}

void TZovDomCharacterData::deleteData(int offset, int count) {
  std::string text(ValueView());
  if (text.empty()) return;
  auto [start, bytes] = ByteRange(text, offset, count);
  text.erase(start, bytes);
  FNodeValue.Assign(text);
}

void TZovDomCharacterData::replaceData(int offset, int count, const std::string& data) {
  std::string text(ValueView());
  if (text.empty()) return;
  auto [start, bytes] = ByteRange(text, offset, count);
  text.replace(start, bytes, data);
  FNodeValue.Assign(text);
}

RefPtr<IDOMText> TZovDomText::splitText(int offset) {
  std::string_view value = ValueView();
  size_t split = ByteOffset(value, offset);
  if (!FWDocument) throw Exception("The node has no document");
  // The second part is created before the first is cut: value is a view of this node's text and
  // must not be used once set_nodeValue has run. "Hello" split at 2 leaves "He" here and "llo" in
  // the new node.
  RefPtr<IDOMText> rest = FWDocument->createTextNode(std::string(value.substr(split)));
  set_nodeValue(std::string(value.substr(0, split)));
  if (!FWParent) return rest;
  RefPtr<IDOMNode> next = nextSibling();
  // With no next sibling the part is appended, because insertBefore without a reference would put
  // it at the front.
  if (next)
    FWParent->insertBefore(rest, next);
  else
    FWParent->appendChild(rest);
  return rest;
}

// ---------------------------------------------------------------------------
// TZovDomElement

std::string TZovDomElement::getAttribute(const std::string& name) {
  // A missing attribute and an empty one both read as an empty string; hasAttribute tells them
  // apart. The result is a copy, so it does not depend on scratch.
  const int index = FindAttribute(name);
  std::string scratch;
  return index < 0 ? std::string() : AttributeValueAt(index, scratch);
}

std::string TZovDomElement::getAttributeNS(const std::string& namespaceURI,
                                           const std::string& localName) {
  const int index = FindAttributeNS(namespaceURI, localName);
  std::string scratch;
  return index < 0 ? std::string() : AttributeValueAt(index, scratch);
}

bool TZovDomElement::hasAttribute(const std::string& name) { return FindAttribute(name) >= 0; }

bool TZovDomElement::hasAttributeNS(const std::string& namespaceURI,
                                    const std::string& localName) {
  return FindAttributeNS(namespaceURI, localName) >= 0;
}

// Adds an attribute node at the end of the map without looking for its name. The callers have run
// AttributeIndexOfName or its namespace variant before, so no pending pairs are left that the node
// would be mixed with.
void TZovDomElement::AppendAttribute(const RefPtr<IDOMAttr>& aAttr) {
  TZovDomNode* attr = Own(aAttr);
  RefPtr<IDOMAttr> keep = aAttr;
  PrepareInsert(attr);
  TZovDomNamedNodeMap& map = AttributeMap();
  map.add_own(aAttr, attr);
  map.UpdateIndex();
}

// Sets an attribute by name without asking for its node, unlike setAttribute: the value goes to
// the attribute found or on to AddPending. The namespace decides the key: an empty one compares
// the whole name, otherwise URI and local name count.
void TZovDomElement::PutAttribute(TZovDomDocument& aDoc, const std::string& aNamespaceURI,
                                  const std::string& aName, std::string aValue) {
  TZovDomNamedNodeMap& map = AttributeMap();
  // The local name is what follows the first colon, as the node splits it.
  const int index = aNamespaceURI.empty() ? map.FindName(aName)
                                          : map.FindNameNS(aNamespaceURI, LocalPartOf(aName));
  if (index >= 0) {
    map.SetValueAt(index, aValue);
    return;
  }
  map.AddPending(aDoc.ShareAttrName(aName, aNamespaceURI), std::move(aValue));
}

// Takes over the attributes the parser read. A small set on an element without attributes becomes
// one block; otherwise they go to the map one by one. aAttributes serves as working space, so the
// caller must not rely on its contents afterwards.
void TZovDomElement::AddParsedAttributes(std::vector<TZovDomAttrText>& aAttributes) {
  // A name without a namespace matches the qualified name, one in a
  // namespace the local name there (see PutAttribute). An unprefixed name
  // and a prefixed one are two attributes, even where the prefix stands for
  // the default namespace that the unprefixed name was given: href and
  // svg:href are both kept, and neither value replaces the other.
  auto prefixed = [](const TZovDomName& aName) { return aName.Name().size() != aName.LocalName().size(); };
  auto sameName = [&](const TZovDomName& aKept, const TZovDomName& aAdded) {
    return aAdded.NamespaceURI().empty() ? aKept.Name() == aAdded.Name()
                                         : aKept.LocalName() == aAdded.LocalName() &&
                                               aKept.NamespaceURI() == aAdded.NamespaceURI() &&
                                               prefixed(aKept) == prefixed(aAdded);
  };
  size_t text = 0;
  for (const TZovDomAttrText& attr : aAttributes) text += attr.Value.size();
  // A block answers lookups by scanning, so it holds a few attributes; a
  // value of its own is read in place, so long text stays in the map.
  constexpr size_t kBlockMaxCount = 16;
  constexpr size_t kBlockMaxText = 64 * 1024;
  if (!FAttributes.Map() && !FAttributes.Block() && aAttributes.size() <= kBlockMaxCount &&
      text <= kBlockMaxText) {
    // Packs the distinct names to the front in place. For x, y, x the third entry finds j = 0 and
    // gives its value to the first; kept ends at 2, with the order x, y and the last value of x.
    size_t kept = 0;
    for (size_t i = 0; i < aAttributes.size(); ++i) {
      size_t j = 0;
      while (j < kept && !sameName(*aAttributes[j].Name, *aAttributes[i].Name)) ++j;
      if (j < kept)
        aAttributes[j].Value = aAttributes[i].Value;
      else if (j != i)
        aAttributes[kept++] = std::move(aAttributes[i]);
      else
        ++kept;
    }
    FAttributes.SetBlock(TZovDomAttrBlock::Make(aAttributes.data(), kept));
    return;
  }
  TZovDomNamedNodeMap& map = AttributeMap();
  map.Reserve(map.Count() + static_cast<int>(aAttributes.size()));
  for (TZovDomAttrText& attr : aAttributes) {
    const TZovDomName& name = *attr.Name;
    // An unprefixed name is looked up as written, even in a namespace, so it cannot hit a prefixed
    // attribute with the same local name.
    int index = name.NamespaceURI().empty() || !prefixed(name)
                    ? map.FindName(name.Name())
                    : map.FindNameNS(name.NamespaceURI(), name.LocalName());
    // The lookup by local name can also hit an unprefixed attribute in that namespace. That one is
    // another attribute, so the new one is added.
    if (index >= 0 && prefixed(name) && map.NameAt(index) == name.LocalName()) index = -1;
    if (index >= 0)
      map.SetValueAt(index, std::string(attr.Value));
    else
      map.AddPending(std::move(attr.Name), std::string(attr.Value));
  }
}

void TZovDomElement::setAttribute(const std::string& name, const std::string& value) {
  int index = AttributeIndexOfName(name);
  if (index >= 0) {
    FAttributes.Map()->raw_item(index)->set_nodeValue(value);
    return;
  }
  if (!FWDocument) throw Exception("The node has no document");
  RefPtr<IDOMAttr> attr = FWDocument->createAttribute(name);
  AppendAttribute(attr);
  attr->set_nodeValue(value);
}

// Looks for namespace and local name, so the prefix does not matter: setting "b:href" where
// "a:href" exists in the same namespace changes the value there and keeps the old qualified name.
void TZovDomElement::setAttributeNS(const std::string& namespaceURI,
                                    const std::string& qualifiedName, const std::string& value) {
  std::string prefix, localName;
  if (!SplitStr(qualifiedName, ":", prefix, localName)) localName = qualifiedName;
  int index = AttributeIndexOfNameNS(namespaceURI, localName);
  if (index >= 0) {
    FAttributes.Map()->raw_item(index)->set_nodeValue(value);
    return;
  }
  if (!FWDocument) throw Exception("The node has no document");
  RefPtr<IDOMAttr> attr = FWDocument->createAttributeNS(namespaceURI, qualifiedName);
  AppendAttribute(attr);
  attr->set_nodeValue(value);
}

void TZovDomElement::removeAttribute(const std::string& name) {
  int index = AttributeIndexOfName(name);
  // The delete makes an index stale; lookups scan until the next append builds it again through
  // UpdateIndex.
  if (index >= 0) FAttributes.Map()->delete_item(index);
}

void TZovDomElement::removeAttributeNS(const std::string& namespaceURI,
                                       const std::string& localName) {
  int index = AttributeIndexOfNameNS(namespaceURI, localName);
  if (index >= 0) FAttributes.Map()->delete_item(index);
}

RefPtr<IDOMAttr> TZovDomElement::getAttributeNode(const std::string& name) {
  int index = AttributeIndexOfName(name);
  return index < 0 ? nullptr
                   : RefPtr<IDOMAttr>(dynamic_cast<IDOMAttr*>(FAttributes.Map()->raw_item(index)));
}

RefPtr<IDOMAttr> TZovDomElement::getAttributeNodeNS(const std::string& namespaceURI,
                                                    const std::string& localName) {
  int index = AttributeIndexOfNameNS(namespaceURI, localName);
  return index < 0 ? nullptr
                   : RefPtr<IDOMAttr>(dynamic_cast<IDOMAttr*>(FAttributes.Map()->raw_item(index)));
}

// Returns the attribute that was replaced, or null when aNewAttr was added. aIndex is the place of
// the attribute of the same name, found by the caller just before.
RefPtr<IDOMAttr> TZovDomElement::PutAttributeNode(const RefPtr<IDOMAttr>& aNewAttr, int aIndex) {
  TZovDomNode* attr = Own(aNewAttr);
  if (aIndex < 0) {
    AppendAttribute(aNewAttr);
    return nullptr;
  }
  RefPtr<IDOMAttr> old(dynamic_cast<IDOMAttr*>(FAttributes.Map()->raw_item(aIndex)));
  // The attribute is already in its place; going on would remove it and leave nothing to replace.
  if (old == aNewAttr) return old;
  RefPtr<IDOMAttr> keep = aNewAttr;
  PrepareInsert(attr);
  // Detaching from this very element may have moved the entry.
  FAttributes.Map()->set_item(FAttributes.Map()->index_of(old.get()), aNewAttr);
  return old;
}

RefPtr<IDOMAttr> TZovDomElement::setAttributeNode(const RefPtr<IDOMAttr>& newAttr) {
  if (!newAttr) return nullptr;
  return PutAttributeNode(newAttr, AttributeIndexOfName(newAttr->nodeName()));
}

RefPtr<IDOMAttr> TZovDomElement::setAttributeNodeNS(const RefPtr<IDOMAttr>& newAttr) {
  if (!newAttr) return nullptr;
  return PutAttributeNode(newAttr,
                          AttributeIndexOfNameNS(newAttr->namespaceURI(), newAttr->localName()));
}

RefPtr<IDOMAttr> TZovDomElement::removeAttributeNode(const RefPtr<IDOMAttr>& oldAttr) {
  int index = AttributeIndex(oldAttr.get());
  if (index < 0) return nullptr;
  RefPtr<IDOMAttr> keep = oldAttr;
  FAttributes.Map()->delete_item(index);
  return keep;
}

// Looks at direct children and compares names exactly; the method of the same name on the document
// walks the whole tree and knows "*".
RefPtr<IDOMNodeList> TZovDomElement::getElementsByTagName(const std::string& name) {
  auto result = MakeRef<TZovDomNodeList>();
  for (int i = 0; i < ChildCount(); ++i) {
    IDOMNode* child = FChildren->raw_item(i);
    if (IsElement(child) && child->nodeName() == name) result->add_item(RefPtr<IDOMNode>(child));
  }
  return result;
}

RefPtr<IDOMNodeList> TZovDomElement::getElementsByTagNameNS(const std::string& namespaceURI,
                                                            const std::string& localName) {
  auto result = MakeRef<TZovDomNodeList>();
  for (int i = 0; i < ChildCount(); ++i) {
    IDOMNode* child = FChildren->raw_item(i);
    if (IsElement(child) && child->localName() == localName &&
        child->namespaceURI() == namespaceURI)
      result->add_item(RefPtr<IDOMNode>(child));
  }
  return result;
}

// ---------------------------------------------------------------------------
// TZovDomDocument

TZovDomDocument::TZovDomDocument(const RefPtr<IDOMImplementation>& aDOMImplementation)
    : TZovDomNode(nullptr, DOCUMENT_NODE, "", "#document"),
      FDOMImplementation(aDOMImplementation) {
  // A document counts as its own document, so ownerDocument gives the document itself.
  FWDocument = this;
}

RefPtr<IDOMDocumentType> TZovDomDocument::doctype() {
  for (int i = 0; i < ChildCount(); ++i) {
    IDOMNode* child = FChildren->raw_item(i);
    if (child->nodeType() == DOCUMENT_TYPE_NODE)
      return RefPtr<IDOMDocumentType>(dynamic_cast<IDOMDocumentType*>(child));
  }
  return nullptr;
}

RefPtr<IDOMElement> TZovDomDocument::documentElement() {
  for (int i = 0; i < ChildCount(); ++i) {
    IDOMNode* child = FChildren->raw_item(i);
    if (IsElement(child)) return RefPtr<IDOMElement>(dynamic_cast<IDOMElement*>(child));
  }
  return nullptr;
}

void TZovDomDocument::set_documentElement(const RefPtr<IDOMElement>& element) {
  RefPtr<IDOMElement> old = documentElement();
  if (!element) {
    if (old) removeChild(old);
    return;
  }
  // Replacing keeps the root's place among comments and processing instructions, which removing
  // and appending would lose.
  if (old)
    replaceChild(element, old);
  else
    appendChild(element);
}

RefPtr<IDOMElement> TZovDomDocument::createElement(const std::string& tagName) {
  return NewElement("", tagName);
}

RefPtr<IDOMElement> TZovDomDocument::createElementNS(const std::string& namespaceURI,
                                                     const std::string& qualifiedName) {
  return NewElement(namespaceURI, qualifiedName);
}

RefPtr<TZovDomElement> TZovDomDocument::NewElement(const std::string& aNamespaceURI,
                                                   const std::string& aQualifiedName) {
  return MakeRef<TZovDomElement>(this, ShareName(FElementNames, aQualifiedName, aNamespaceURI));
}

RefPtr<TZovDomAttr> TZovDomDocument::NewAttribute(const std::string& aNamespaceURI,
                                                  const std::string& aQualifiedName) {
  return MakeRef<TZovDomAttr>(this, ShareAttrName(aQualifiedName, aNamespaceURI));
}

RefPtr<TZovDomText> TZovDomDocument::NewText(const std::string& aData) {
  if (!FTextName) FTextName = TZovDomNameRef(new TZovDomName("#text", nullptr));
  auto node = MakeRef<TZovDomText>(this, FTextName);
  node->set_nodeValue(aData);
  return node;
}

std::shared_ptr<const std::string> TZovDomDocument::ShareNamespace(
    const std::string& aNamespaceURI) {
  if (aNamespaceURI.empty()) return nullptr;
  for (const auto& shared : FNamespaces) {
    if (*shared == aNamespaceURI) return shared;
  }
  auto shared = std::make_shared<const std::string>(aNamespaceURI);
  // Bounded so a document with endless namespaces does not make every
  // lookup slow; URIs beyond the bound get a copy of their own.
  constexpr size_t kMaxShared = 32;
  if (FNamespaces.size() < kMaxShared) FNamespaces.push_back(shared);
  return shared;
}

TZovDomNameRef TZovDomDocument::ShareAttrName(const std::string& aName,
                                              const std::string& aNamespaceURI) {
  return ShareName(FAttrNames, aName, aNamespaceURI);
}

// Gives nodes of the same name one common record. The table has one record for each qualified
// name, for the namespace it came with first: if "a" was stored without a namespace, "a" in
// another namespace gets a new record at each call, which is not stored.
TZovDomNameRef TZovDomDocument::ShareName(
    std::unordered_map<std::string_view, TZovDomNameRef>& aNames, const std::string& aName,
    const std::string& aNamespaceURI) {
  auto found = aNames.find(aName);
  if (found != aNames.end() && found->second->NamespaceURI() == aNamespaceURI) return found->second;
  TZovDomNameRef name(new TZovDomName(aName, ShareNamespace(aNamespaceURI)));
  // Bounded like the namespaces: a document with endless distinct names
  // gives the names beyond the bound a record of their own.
  constexpr size_t kMaxShared = 4096;
  // The key is a view of the name inside the stored record. The record is allocated on its own and
  // held by the entry, so the view stays good when the table is rehashed; a key viewing aName
  // would not outlive the caller's string.
  if (found == aNames.end() && aNames.size() < kMaxShared)
    aNames.emplace(std::string_view(name->Name()), name);
  return name;
}

RefPtr<IDOMDocumentFragment> TZovDomDocument::createDocumentFragment() {
  return MakeRef<TZovDomDocumentFragment>(this);
}

RefPtr<IDOMText> TZovDomDocument::createTextNode(const std::string& data) {
  return NewText(data);
}

RefPtr<IDOMComment> TZovDomDocument::createComment(const std::string& data) {
  auto node = MakeRef<TZovDomComment>(this);
  node->set_nodeValue(data);
  return node;
}

RefPtr<IDOMCDATASection> TZovDomDocument::createCDATASection(const std::string& data) {
  auto node = MakeRef<TZovDomCDATASection>(this);
  node->set_nodeValue(data);
  return node;
}

RefPtr<IDOMProcessingInstruction> TZovDomDocument::createProcessingInstruction(
    const std::string& target, const std::string& data) {
  auto node = MakeRef<TZovDomProcessingInstruction>(this, target);
  node->set_nodeValue(data);
  return node;
}

RefPtr<IDOMAttr> TZovDomDocument::createAttribute(const std::string& name) {
  return NewAttribute("", name);
}

RefPtr<IDOMAttr> TZovDomDocument::createAttributeNS(const std::string& namespaceURI,
                                                    const std::string& qualifiedName) {
  return NewAttribute(namespaceURI, qualifiedName);
}

RefPtr<IDOMEntityReference> TZovDomDocument::createEntityReference(const std::string& name) {
  return MakeRef<TZovDomEntityReference>(this, name);
}

RefPtr<TZovDomDocumentType> TZovDomDocument::createDocumentTypeNode(const std::string& aName,
                                                                    const std::string& aPublicId,
                                                                    const std::string& aSystemId) {
  return MakeRef<TZovDomDocumentType>(this, aName, aPublicId, aSystemId);
}

RefPtr<TZovDomEntity> TZovDomDocument::createEntity(const std::string& aName,
                                                    const std::string& aPublicId,
                                                    const std::string& aSystemId,
                                                    const std::string& aNotationName) {
  return MakeRef<TZovDomEntity>(this, aName, aPublicId, aSystemId, aNotationName);
}

// Lists matching elements in document order, the root included. The result is a snapshot: elements
// added to the tree later do not appear in it.
RefPtr<IDOMNodeList> TZovDomDocument::getElementsByTagName(const std::string& tagName) {
  auto result = MakeRef<TZovDomNodeList>();
  WalkElements(documentElement().get(), [&](IDOMNode* node) {
    if (NameMatches(tagName, node->nodeName())) result->add_item(RefPtr<IDOMNode>(node));
    return true;
  });
  return result;
}

RefPtr<IDOMNodeList> TZovDomDocument::getElementsByTagNameNS(const std::string& namespaceURI,
                                                             const std::string& localName) {
  auto result = MakeRef<TZovDomNodeList>();
  WalkElements(documentElement().get(), [&](IDOMNode* node) {
    if (NameMatches(namespaceURI, node->namespaceURI()) &&
        NameMatches(localName, node->localName()))
      result->add_item(RefPtr<IDOMNode>(node));
    return true;
  });
  return result;
}

// Stops at the first match in document order. The lookup leaves attributes in the form they are
// in, so searching a large document does not create nodes for them.
RefPtr<IDOMElement> TZovDomDocument::getElementById(const std::string& elementId) {
  IDOMNode* found = nullptr;
  WalkElements(documentElement().get(), [&](IDOMNode* node) {
    auto* element = dynamic_cast<TZovDomElement*>(node);
    if (!element) return true;
    const int index = element->FindAttribute("id");
    std::string scratch;
    if (index < 0 || element->AttributeValueAt(index, scratch) != elementId) return true;
    found = node;
    return false;
  });
  return RefPtr<IDOMElement>(dynamic_cast<IDOMElement*>(found));
}

// Copies one node without its children; an element takes its attributes along. The source is read
// through its interface, so it may come from another DOM. A type not listed gives null, while
// documents, document types, entities and notations raise.
RefPtr<IDOMNode> TZovDomDocument::ImportOne(IDOMNode& aNode) {
  switch (aNode.nodeType()) {
    case ELEMENT_NODE: {
      RefPtr<IDOMElement> element = createElementNS(aNode.namespaceURI(), aNode.nodeName());
      IDOMNamedNodeMap* attributes = aNode.attributes();
      int count = attributes ? attributes->length() : 0;
      for (int i = 0; i < count; ++i) {
        // If the source is an element of this DOM, item() turns its pending attributes into nodes,
        // so copying changes how the source is stored but not its content.
        RefPtr<IDOMNode> attr = attributes->item(i);
        element->setAttributeNS(attr->namespaceURI(), attr->nodeName(), attr->nodeValue());
      }
      return element;
    }
    case ATTRIBUTE_NODE: {
      RefPtr<IDOMAttr> attr = createAttributeNS(aNode.namespaceURI(), aNode.nodeName());
      attr->set_nodeValue(aNode.nodeValue());
      return attr;
    }
    case TEXT_NODE: return createTextNode(aNode.nodeValue());
    case CDATA_SECTION_NODE: return createCDATASection(aNode.nodeValue());
    case COMMENT_NODE: return createComment(aNode.nodeValue());
    case ENTITY_REFERENCE_NODE: return createEntityReference(aNode.nodeName());
    case PROCESSING_INSTRUCTION_NODE:
      return createProcessingInstruction(aNode.nodeName(), aNode.nodeValue());
    case DOCUMENT_FRAGMENT_NODE: return createDocumentFragment();
    case ENTITY_NODE:
    case DOCUMENT_NODE:
    case DOCUMENT_TYPE_NODE:
    case NOTATION_NODE: throw Exception("Invalid node type.");
    default: return nullptr;
  }
}

RefPtr<IDOMNode> TZovDomDocument::importNode(const RefPtr<IDOMNode>& importedNode, bool deep) {
  if (!importedNode) return nullptr;
  RefPtr<IDOMNode> result = ImportOne(*importedNode);
  if (!result || !deep) return result;
  // Copies the subtree with a work list of (source, new parent) pairs so a
  // deep tree cannot overflow the stack; children are pushed in reverse so
  // they are appended in order.
  struct TPending {
    RefPtr<IDOMNode> Source;
    RefPtr<IDOMNode> Target;
  };
  std::vector<TPending> pending;
  auto pushChildren = [&pending](IDOMNode& source, const RefPtr<IDOMNode>& target) {
    IDOMNodeList* children = source.childNodes();
    for (int i = children ? children->length() - 1 : -1; i >= 0; --i)
      pending.push_back({children->item(i), target});
  };
  pushChildren(*importedNode, result);
  while (!pending.empty()) {
    TPending item = std::move(pending.back());
    pending.pop_back();
    RefPtr<IDOMNode> copy = ImportOne(*item.Source);
    // A node that has no copy is left out along with everything below it.
    if (!copy) continue;
    // The copy is attached before its own children are, so each append meets a node without
    // children and PrepareInsert can skip its walk up to the root.
    item.Target->appendChild(copy);
    pushChildren(*item.Source, copy);
  }
  return result;
}

// Persistence ---------------------------------------------------------------

template <class Proc>
bool TZovDomDocument::RunParser(Proc&& aProc) {
  // Reset first, so that after a successful load no error of an earlier one is left.
  FParseError = TZovDomParseErrorRecord();
  IZovDomParser* parser = ZovDomGetParser();
  // Raised outside the try, so a missing parser reaches the caller as an exception and not as the
  // result false.
  if (!parser) throw EDOMError("No XML parser is installed for the DOM documents");
  TZovDomParseErrorRecord record;
  // Failures that derive from Exception become false with the details in FParseError; other kinds
  // pass through to the caller.
  try {
    aProc(*parser, record);
  } catch (const Exception& e) {
    FParseError = record;
    // A failure must never read as an empty reason.
    if (FParseError.Reason.empty()) {
      FParseError.Reason = e.Message();
      if (FParseError.Code == 0) FParseError.Code = -1;
    }
    return false;
  }
  return true;
}

bool TZovDomDocument::load(const std::string& fileName) {
  return RunParser([&](IZovDomParser& parser, TZovDomParseErrorRecord& record) {
    parser.ParseFile(fileName, *this, record);
  });
}

bool TZovDomDocument::loadFromStream(platform::rtl::TStream& stream) {
  return RunParser([&](IZovDomParser& parser, TZovDomParseErrorRecord& record) {
    parser.ParseStream(stream, *this, record);
  });
}

bool TZovDomDocument::loadxml(const std::string& value) {
  return RunParser([&](IZovDomParser& parser, TZovDomParseErrorRecord& record) {
    TStringList lines;
    lines.SetText(value);
    parser.ParseLines(lines, *this, record);
  });
}

std::string TZovDomDocument::xml() {
  TSVGXmlFormatter formatter(TSVGXmlFormatOptions{foIndented});
  formatter.WriteNode(RefPtr<IDOMNode>(this));
  return formatter.ToString();
}

void TZovDomDocument::save(const std::string& fileName) {
  TStringList lines;
  lines.SetText(xml());
  lines.SaveToFile(fileName, GetEncoding());
}

void TZovDomDocument::saveToStream(platform::rtl::TStream& stream) {
  TStringList lines;
  lines.SetText(xml());
  lines.SaveToStream(stream, GetEncoding());
}

void TZovDomDocument::set_OnAsyncLoad(IInterface*, TAsyncEventHandler) {
  DOMVendorNotSupported("set_OnAsyncLoad", SZovDomVendorDescription);
}

// Compares without regard to case: "utf-16" becomes "UTF-16" and gives Unicode. An empty or
// unknown name falls back to UTF-8.
const TEncoding* TZovDomDocument::GetEncoding() const {
  std::string name = FXMLPrologEncoding;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (name == "ISO-8859-1") return TEncoding::ANSI();
  if (name == "US-ASCII") return TEncoding::ASCII();
  if (name == "UTF-16" || name == "UCS-2" || name == "UNICODE") return TEncoding::Unicode();
  return TEncoding::UTF8();
}

// Prolog ------------------------------------------------------------------

TZovDomNode* TZovDomDocument::PrologNode() {
  for (int i = 0; i < ChildCount(); ++i) {
    IDOMNode* child = FChildren->raw_item(i);
    if (child->nodeType() == PROCESSING_INSTRUCTION_NODE && child->nodeName() == "xml")
      return static_cast<TZovDomNode*>(dynamic_cast<TZovDomProcessingInstruction*>(child));
  }
  return nullptr;
}

void TZovDomDocument::ReadProlog() {
  TZovDomNode* prolog = PrologNode();
  if (!prolog) return;
  // Cleared so that an item missing from the declaration reads as empty and not as its former
  // value.
  FXMLPrologVersion.clear();
  FXMLPrologEncoding.clear();
  FXMLPrologStandalone.clear();
  TSVGStringParser parser(prolog->ValueView(), true, false);
  parser.SkipWhiteSpace();
  std::string name, value;
  while (!parser.AtEnd() && parser.ReadAttribute(name, value)) {
    if (!parser.AtEnd()) parser.IncPos();  // the closing quote
    if (name == "version")
      FXMLPrologVersion = value;
    else if (name == "encoding")
      FXMLPrologEncoding = value;
    else if (name == "standalone")
      FXMLPrologStandalone = value;
    parser.SkipWhiteSpace();
  }
}

// Writes the fields that are not empty, in the fixed order version, encoding, standalone. Version
// 1.0 and encoding UTF-8 give version="1.0" encoding="UTF-8".
void TZovDomDocument::WriteProlog() {
  std::string data;
  auto add = [&data](const char* name, const std::string& value) {
    if (value.empty()) return;
    if (!data.empty()) data += ' ';
    data += name;
    data += "=\"";
    data += value;
    data += '"';
  };
  add("version", FXMLPrologVersion);
  add("encoding", FXMLPrologEncoding);
  add("standalone", FXMLPrologStandalone);
  if (data.empty()) return;
  if (TZovDomNode* prolog = PrologNode()) {
    prolog->set_nodeValue(data);
    return;
  }
  // In an empty document firstChild() is null, and insertBefore then puts the node at the front as
  // well.
  insertBefore(createProcessingInstruction("xml", data), firstChild());
}

// Reads the declaration again at each call, so a change made to its node directly is seen.
std::string TZovDomDocument::get_Encoding() {
  ReadProlog();
  return FXMLPrologEncoding;
}

std::string TZovDomDocument::get_Standalone() {
  ReadProlog();
  return FXMLPrologStandalone;
}

std::string TZovDomDocument::get_Version() {
  ReadProlog();
  return FXMLPrologVersion;
}

void TZovDomDocument::set_Encoding(const std::string& value) {
  FXMLPrologEncoding = value;
  WriteProlog();
}

void TZovDomDocument::set_Standalone(const std::string& value) {
  FXMLPrologStandalone = value;
  WriteProlog();
}

void TZovDomDocument::set_Version(const std::string& value) {
  FXMLPrologVersion = value;
  WriteProlog();
}

}  // namespace vekt
