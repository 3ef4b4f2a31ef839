#pragma once
// The selectors of a style sheet sorted for matching. Each selector is filed
// under one key of its rightmost compound (an id, else a class, else a type
// name, else none), so an element is only tried against the selectors its
// own id, classes and name can satisfy. Each also lists the ids, classes and
// type names its ancestors must carry, so a selector whose ancestors are
// missing is dropped without walking up the tree.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/IntfAttributes.h"
#include "Common/Css/Selectors.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

class TCSSDeclaration;

// The element ancestors of one node with the ids, classes and type names
// they carry, as hashes.
class TCSSAncestorKeys {
 public:
  explicit TCSSAncestorKeys(platform::xml::IXMLNode* aNode);
  bool Contains(uint64_t aKey) const;
  const TCSSAncestorList& GetAncestors() const { return FAncestors; }

 private:
  TCSSAncestorList FAncestors;
  std::vector<uint64_t> FKeys;  // sorted, without repeats
};

// A sheet may hold a hundred thousand rules: an entry is kept small.
struct TCSSRuleEntry {
  const TCSSSelectorList* Selector = nullptr;
  // The position of the selector's rule in the sheet.
  int32_t DeclarationIndex = 0;
  // The range of the index's key pool that ancestors must carry.
  uint32_t FirstAncestorKey = 0;
  uint32_t AncestorKeyCount = 0;
  // Whether some compound must match an ancestor of the subject.
  bool AsksAncestors = false;
};

class TCSSRuleIndex {
 public:
  // Files every selector of the rules, which must stay unchanged while the
  // index is used. Selectors that can never match are left out.
  explicit TCSSRuleIndex(const std::vector<RefPtr<ICSSDeclaration>>& aDeclarations);

  // The positions of the entries that may match aNode, in source order
  // (rule by rule, each rule's selectors in the order written).
  void Candidates(const TCSSElementKeys& aNode, std::vector<uint32_t>& aOutput) const;
  const TCSSRuleEntry& Entry(uint32_t aPosition) const { return FEntries[aPosition]; }
  // Whether matching the entry's selector reads its subject's ancestors.
  static bool NeedsAncestors(const TCSSRuleEntry& aEntry) { return aEntry.AsksAncestors; }
  // False when some id, class or type name the entry requires of the
  // ancestors is absent from aKeys: then the selector cannot match.
  bool AncestorsMayMatch(const TCSSRuleEntry& aEntry, const TCSSAncestorKeys& aKeys) const;
  size_t GetCount() const { return FEntries.size(); }
  // Whether some selector that can match has an attribute selector naming
  // aName ([fill], [fill=red]): a change of that attribute can change which
  // rules match.
  bool ReadsAttribute(std::string_view aName) const;
  // Whether some compound followed by a sibling combinator (".a + rect",
  // "[x] ~ rect", ":lang(en) + rect") reads the attribute of local name
  // aName (id and class included) of the element it matches: a change of
  // that attribute can change which rules match the element's later
  // siblings.
  bool SiblingsRead(std::string_view aName) const;
  // The sheet's rule at aDeclarationIndex, or null for a position the index
  // was not built with.
  TCSSDeclaration* Declaration(int32_t aDeclarationIndex) const {
    return aDeclarationIndex >= 0 && static_cast<size_t>(aDeclarationIndex) < FDeclarations.size()
               ? FDeclarations[static_cast<size_t>(aDeclarationIndex)]
               : nullptr;
  }

 private:
  void Add(int32_t aDeclarationIndex, const TCSSSelectorList& aSelector);
  // Appends the entries filed under the key; false when there are none.
  bool Append(uint32_t aKey, std::vector<uint32_t>& aOutput) const;

  std::vector<TCSSRuleEntry> FEntries;
  // The rules as the sheet's own declarations, looked up once here rather
  // than cast at each element a rule matches.
  std::vector<TCSSDeclaration*> FDeclarations;
  std::vector<uint64_t> FAncestorKeys;
  // The entries filed under an id, class or type name, as pairs of the
  // key's hash and the entry's position sorted by both. Two keys of one
  // hash only make an element try a selector that then fails to match.
  struct TFiled {
    uint32_t Key;
    uint32_t Position;
    bool operator<(const TFiled& aOther) const {
      return Key != aOther.Key ? Key < aOther.Key : Position < aOther.Position;
    }
  };
  std::vector<TFiled> FFiled;
  // Hashes of the names attribute selectors read, sorted, without repeats.
  std::vector<uint64_t> FAttributeKeys;
  // Hashes of the local names SiblingsRead answers for, sorted, without
  // repeats.
  std::vector<uint64_t> FSiblingKeys;
  bool FHasIDs = false;
  bool FHasClasses = false;
  bool FHasNames = false;
  std::vector<uint32_t> FUniversal;
};

}  // namespace vekt
