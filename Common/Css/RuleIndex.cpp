/*
 * Turns the selectors of a sheet into tables of hashes once, so that matching an element starts
 * with look-ups instead of a try of each selector. The constructor passes each selector to Add,
 * which appends to shared pools, and then sorts those that are searched by halving; the index is
 * ready only after that. For an element, Candidates gathers entry positions, and AncestorsMayMatch
 * drops those whose ancestor keys are absent from a TCSSAncestorKeys. Both are filters that
 * compare hashes, so a selector that passes them still has to be matched in full.
 */
#include "Common/Css/RuleIndex.h"

#include <algorithm>

#include "Common/Core/StringParser.h"
#include "Common/Css/Selectors.h"
#include "Common/Css/StyleSheet.h"

namespace vekt {

using platform::xml::IXMLNode;

namespace {

// The value is mixed into the hash. Attribute keys go to the two attribute tables; the other kinds
// serve filing and ancestor checks.
enum class TKeyKind : char { Name = 'n', ID = 'i', Class = 'c', Attribute = 'a' };

// A hash of a key and its kind, so that an id never passes for a class or
// a type name of the same text.
uint64_t KeyHash(TKeyKind aKind, std::string_view aText) {
  uint64_t hash = 0xcbf29ce484222325ull ^ static_cast<uint8_t>(aKind);
  // The kind goes through the same step as a character, as if it stood before the text, so even
  // empty texts of two kinds start from different states.
  hash *= 0x100000001b3ull;
  for (char c : aText) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The key an entry is filed under: half the bits of the hash suffice.
uint32_t FiledKey(TKeyKind aKind, std::string_view aText) {
  const uint64_t hash = KeyHash(aKind, aText);
  // Folding the upper half into the lower lets all 64 bits have a say in the 32 that are kept.
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// Calls aVisit with each word of a white-space separated list, split as the
// selector matcher splits class lists.
template <typename TVisit>
void ForEachWord(std::string_view aList, TVisit&& aVisit) {
  size_t i = 0;
  while (i < aList.size()) {
    while (i < aList.size() && TSVGStringParser::IsWhiteSpace(aList[i])) ++i;
    const size_t start = i;
    while (i < aList.size() && !TSVGStringParser::IsWhiteSpace(aList[i])) ++i;
    if (i > start) aVisit(aList.substr(start, i - start));
  }
}

// Attribute and pseudo-class parts give no key, so a compound such as "[x]" or "*" adds nothing
// and asks nothing of the ancestor filter.
void AddCompoundKeys(const TCSSCompoundSelector& aCompound, std::vector<uint64_t>& aKeys) {
  if (aCompound.CSSType == csstElement) aKeys.push_back(KeyHash(TKeyKind::Name, aCompound.ElementName));
  for (const TCSSSelectorPart& part : aCompound.Parts) {
    if (part.Kind == TCSSPartKind::ID) aKeys.push_back(KeyHash(TKeyKind::ID, part.Text));
    if (part.Kind == TCSSPartKind::Class) aKeys.push_back(KeyHash(TKeyKind::Class, part.Text));
  }
}

// The local names of the attributes a compound reads of its element, as
// keys: a name changed with or without its prefix (xml:lang, lang) is told
// by its local name.
void AddReadAttributeKeys(const TCSSCompoundSelector& aCompound, std::vector<uint64_t>& aKeys) {
  for (const TCSSSelectorPart& part : aCompound.Parts) {
    switch (part.Kind) {
      case TCSSPartKind::ID:
        aKeys.push_back(KeyHash(TKeyKind::Attribute, "id"));
        break;
      case TCSSPartKind::Class:
        aKeys.push_back(KeyHash(TKeyKind::Attribute, "class"));
        break;
      case TCSSPartKind::Attribute: {
        std::string_view name = std::string_view(part.Text).substr(part.NameStart, part.NameSize);
        // For "xml:lang" the last separator is at 3, so four characters go and "lang" is hashed.
        if (const size_t prefix = name.find_last_of(":|"); prefix != std::string_view::npos)
          name.remove_prefix(prefix + 1);
        aKeys.push_back(KeyHash(TKeyKind::Attribute, name));
        break;
      }
      case TCSSPartKind::PseudoClass:
        // Language matching reads xml:lang and lang, which share this local name. The other
        // pseudo-classes go by position and read no attribute.
        if (part.Pseudo == csspcLanguage) aKeys.push_back(KeyHash(TKeyKind::Attribute, "lang"));
        break;
      case TCSSPartKind::Root:
        break;
    }
  }
}

void SortKeys(std::vector<uint64_t>& aKeys) {
  std::sort(aKeys.begin(), aKeys.end());
  aKeys.erase(std::unique(aKeys.begin(), aKeys.end()), aKeys.end());
  aKeys.shrink_to_fit();
}

}  // namespace

// The list starts at the parent, so the node's own id and classes are not among the keys. The keys
// of all ancestors are pooled: which ancestor carries which is no longer known.
TCSSAncestorKeys::TCSSAncestorKeys(IXMLNode* aNode) : FAncestors(ReadAncestors(aNode)) {
  for (const TCSSElementKeys& ancestor : FAncestors) {
    FKeys.push_back(KeyHash(TKeyKind::Name, ancestor.LocalName));
    if (!ancestor.ID.empty()) FKeys.push_back(KeyHash(TKeyKind::ID, ancestor.ID));
    ForEachWord(ancestor.Classes, [&](std::string_view aWord) {
      FKeys.push_back(KeyHash(TKeyKind::Class, aWord));
    });
  }
  std::sort(FKeys.begin(), FKeys.end());
  FKeys.erase(std::unique(FKeys.begin(), FKeys.end()), FKeys.end());
}

// A key that was added is always found; a clash of hashes can only turn a no into a yes.
bool TCSSAncestorKeys::Contains(uint64_t aKey) const {
  return std::binary_search(FKeys.begin(), FKeys.end(), aKey);
}

TCSSRuleIndex::TCSSRuleIndex(const std::vector<RefPtr<ICSSDeclaration>>& aDeclarations) {
  // An upper bound: each selector makes at most one entry and one filed pair, and Add may leave it
  // out.
  size_t count = 0;
  for (const auto& declaration : aDeclarations) {
    if (declaration) count += declaration->GetSelectorListList().size();
  }
  FEntries.reserve(count);
  FFiled.reserve(count);
  // Positions whose rule is null or of another class stay null, so that an index here is still the
  // rule's position in the sheet.
  FDeclarations.resize(aDeclarations.size(), nullptr);
  for (size_t d = 0; d < aDeclarations.size(); ++d) {
    auto* declaration = dynamic_cast<TCSSDeclaration*>(aDeclarations[d].get());
    if (declaration == nullptr) continue;
    FDeclarations[d] = declaration;
    for (const auto& item : declaration->GetSelectorListList()) {
      const auto* selector = dynamic_cast<const TCSSSelectorList*>(item.get());
      if (selector != nullptr) Add(static_cast<int32_t>(d), *selector);
    }
  }
  // FAncestorKeys must stay in the order it was filled: the entries point to ranges of it, which
  // sorting would break.
  std::sort(FFiled.begin(), FFiled.end());
  FFiled.shrink_to_fit();
  SortKeys(FAttributeKeys);
  SortKeys(FSiblingKeys);
  FEntries.shrink_to_fit();
}

void TCSSRuleIndex::Add(int32_t aDeclarationIndex, const TCSSSelectorList& aSelector) {
  const auto& compounds = aSelector.GetCompounds();
  if (compounds.empty()) return;
  for (const TCSSCompoundSelector& compound : compounds) {
    // One such compound rules out the whole selector. Returning before anything is added also
    // keeps its attribute names out of both attribute tables.
    if (compound.NeverMatches) return;
  }
  TCSSRuleEntry entry;
  entry.DeclarationIndex = aDeclarationIndex;
  entry.Selector = &aSelector;
  entry.FirstAncestorKey = static_cast<uint32_t>(FAncestorKeys.size());
  // A compound followed by a descendant or child combinator matches an
  // ancestor of the compound after it. That one is the subject, one of its
  // ancestors or a sibling of either, so the compound matches an ancestor
  // of the subject whatever the combinators further right are.
  for (size_t i = compounds.size() - 1; i > 0; --i) {
    const TCSSCombinator combinator = compounds[i].Combinator;
    if (combinator == cssoNone) break;  // the compounds to the left are not asked
    if (combinator == csscDescendant || combinator == csscDirectDescendant) {
      entry.AsksAncestors = true;
      AddCompoundKeys(compounds[i - 1], FAncestorKeys);
    }
  }
  entry.AncestorKeyCount = static_cast<uint32_t>(FAncestorKeys.size()) - entry.FirstAncestorKey;
  // The combinator is stored with the compound on its right, so for ".a + rect" it is found at i =
  // 1 and compound 0 adds "class".
  for (size_t i = 1; i < compounds.size(); ++i) {
    const TCSSCombinator combinator = compounds[i].Combinator;
    if (combinator == csscAdjacent || combinator == csscPreceding) AddReadAttributeKeys(compounds[i - 1], FSiblingKeys);
  }
  for (const TCSSCompoundSelector& compound : compounds) {
    for (const TCSSSelectorPart& part : compound.Parts) {
      if (part.Kind != TCSSPartKind::Attribute) continue;
      // Hashed as written, prefix included, unlike the sibling keys, which hold local names.
      FAttributeKeys.push_back(
          KeyHash(TKeyKind::Attribute, std::string_view(part.Text).substr(part.NameStart, part.NameSize)));
    }
  }

  // Entries are added in source order, so sorting positions later is enough to restore that order.
  const auto position = static_cast<uint32_t>(FEntries.size());
  FEntries.push_back(entry);
  const TCSSCompoundSelector& subject = compounds.back();
  const TCSSSelectorPart* firstClass = nullptr;
  // One key is enough, since the subject must carry all its parts: "rect.a#b" is filed under the
  // id b, and ".a.b" under a alone. An id wins wherever it stands, so the loop returns at the
  // first one.
  for (const TCSSSelectorPart& part : subject.Parts) {
    if (part.Kind == TCSSPartKind::ID) {
      FHasIDs = true;
      FFiled.push_back({FiledKey(TKeyKind::ID, part.Text), position});
      return;
    }
    if (part.Kind == TCSSPartKind::Class && firstClass == nullptr) firstClass = &part;
  }
  if (firstClass != nullptr) {
    FHasClasses = true;
    FFiled.push_back({FiledKey(TKeyKind::Class, firstClass->Text), position});
  } else if (subject.CSSType == csstElement) {
    FHasNames = true;
    FFiled.push_back({FiledKey(TKeyKind::Name, subject.ElementName), position});
  } else {
    // Subjects such as "*" or "[fill]" have no key to file under and are tried on each element.
    FUniversal.push_back(position);
  }
}

bool TCSSRuleIndex::Append(uint32_t aKey, std::vector<uint32_t>& aOutput) const {
  // Position 0 sorts before or level with any pair of the same key, so this lands on the first of
  // them, and the positions come out ascending.
  auto it = std::lower_bound(FFiled.begin(), FFiled.end(), TFiled{aKey, 0});
  const size_t before = aOutput.size();
  for (; it != FFiled.end() && it->Key == aKey; ++it) aOutput.push_back(it->Position);
  return aOutput.size() != before;
}

void TCSSRuleIndex::Candidates(const TCSSElementKeys& aNode, std::vector<uint32_t>& aOutput) const {
  aOutput.clear();
  IXMLNode* node = aNode.Node;
  if (node == nullptr || node->GetNodeType() != platform::xml::ELEMENT_NODE) return;
  aOutput = FUniversal;
  // Counts the ascending runs put into the output. A single run is already in source order, so the
  // sort at the end is needed only for two or more.
  size_t sources = FUniversal.empty() ? 0 : 1;
  const auto append = [&](TKeyKind aKind, std::string_view aKey) {
    if (Append(FiledKey(aKind, aKey), aOutput)) ++sources;
  };
  if (FHasNames) append(TKeyKind::Name, aNode.LocalName);
  if (FHasIDs && !aNode.ID.empty()) append(TKeyKind::ID, aNode.ID);
  if (FHasClasses) {
    // A class written twice on the element still yields each rule once.
    std::vector<std::string_view> words;
    // The words are views into aNode.Classes, which outlives this call.
    ForEachWord(aNode.Classes, [&](std::string_view aWord) { words.push_back(aWord); });
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (std::string_view word : words) append(TKeyKind::Class, word);
  }
  if (sources > 1) std::sort(aOutput.begin(), aOutput.end());
}

bool TCSSRuleIndex::AncestorsMayMatch(const TCSSRuleEntry& aEntry,
                                      const TCSSAncestorKeys& aKeys) const {
  // An entry without keys passes. So does ".a.b rect" when one ancestor has a and another has b;
  // the full match settles that.
  for (uint32_t i = 0; i < aEntry.AncestorKeyCount; ++i) {
    if (!aKeys.Contains(FAncestorKeys[aEntry.FirstAncestorKey + i])) return false;
  }
  return true;
}

bool TCSSRuleIndex::SiblingsRead(std::string_view aName) const {
  // The name must come without a prefix: "lang", not "xml:lang", as that is how these keys were
  // made.
  return std::binary_search(FSiblingKeys.begin(), FSiblingKeys.end(), KeyHash(TKeyKind::Attribute, aName));
}

bool TCSSRuleIndex::ReadsAttribute(std::string_view aName) const {
  // Here the name has to be spelled as in the selector, with any prefix and in the same case.
  return std::binary_search(FAttributeKeys.begin(), FAttributeKeys.end(), KeyHash(TKeyKind::Attribute, aName));
}

}  // namespace vekt
