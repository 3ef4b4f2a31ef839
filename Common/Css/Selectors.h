#pragma once
// Selectors of the style sheet: reading one selector of a group into a chain
// of compound selectors joined by combinators, and matching such a chain
// against a node of the XML layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/CssRecords.h"
#include "Common/Core/IntfAttributes.h"
#include "Common/Css/MatchCache.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

// Operators of an attribute selector.
enum TValueOperator : uint8_t {
  voNameOnly,        // [x]
  voEqual,           // [x=v]
  voContainsWord,    // [x~=v]
  voBeginsWithWord,  // [x|=v]
  voBeginsWith,      // [x^=v]
  voEndsWith,        // [x$=v]
  voContains         // [x*=v]
};

// Splits the text between "[" and "]" at its operator. The name and the
// value are trimmed; quotes around the value are removed. Without an
// operator the name is the whole text and the result voNameOnly. The name
// and the value are views into aText.
TValueOperator ParseNameValue(std::string_view aText, std::string_view& aName, std::string_view& aValue);

// One condition of a compound past its type name: an id, a class, an
// attribute selector or a pseudo-class.
// Root is :root, the document element; it has no pseudo-class record of its
// own, so it is a kind of part.
enum class TCSSPartKind : uint8_t { ID, Class, Attribute, PseudoClass, Root };

struct TCSSSelectorPart {
  TCSSPartKind Kind = TCSSPartKind::Class;
  // Which pseudo-class, with the an+b of the nth forms.
  TCSSPseudoClassType Pseudo = csspcNone;
  int A = 0;
  int B = 0;
  // An attribute selector's operator, and where its name and value lie in
  // Text: split once when the selector is read, not at each element it is
  // tried against.
  TValueOperator Operator = voNameOnly;
  uint32_t NameStart = 0, NameSize = 0, ValueStart = 0, ValueSize = 0;
  // The id or class name, the text between "[" and "]", or the range of
  // :lang().
  std::string Text;

  TCSSPseudoClass AsPseudoClass() const { return {Pseudo, Text, A, B}; }
};

// One compound selector: everything that must hold for one element, its
// parts in the order written (a compound such as ".a.b" requires every
// part). A style sheet holds one per compound it reads, so the record is
// kept small: the record callers see (GetItem) is made from it on demand.
struct TCSSCompoundSelector {
  TCSSSelectorType CSSType = csstAll;
  TCSSCombinator Combinator = cssoNone;
  // Set by a pseudo-class a static document never satisfies (:hover and the
  // other user-action states) and by pseudo-classes and pseudo-elements the
  // matcher does not know.
  bool NeverMatches = false;
  std::string ElementName;
  std::vector<TCSSSelectorPart> Parts;

  // The weight this compound adds when it matches.
  TCSSSpecificity Specificity() const;
  // The type, name and combinator, with the last id, class, attribute and
  // pseudo-class written.
  TCSSSimpleSelector Simple() const;
};

class TCSSSelectorList : public virtual ICSSSelectorList {
 public:
  static RefPtr<TCSSSelectorList> Create();
  RefPtr<TCSSSelectorList> CreateCopy() const;
  void Assign(const TCSSSelectorList& aSource);

  int32_t GetCount() override;
  // Raises EListError for an index outside the list.
  TCSSSimpleSelector GetItem(int32_t aIndex) override;
  // Reads one selector from the parser's position up to "," or ";"
  // (consumed), "{" (not consumed) or the end.
  void ParseCSS(TSVGCssParser& aParser) override;

  // False when the text read was not a well-formed selector; a rule with
  // such a selector is dropped.
  bool GetValid() const { return FValid; }
  // True when the selector ended at a "," (another selector follows).
  bool GetEndedAtComma() const { return FEndedAtComma; }
  const std::vector<TCSSCompoundSelector>& GetCompounds() const { return FSimpleSelectorList; }
  // The weight of the whole chain.
  TCSSSpecificity GetSpecificity() const;

 private:
  std::vector<TCSSCompoundSelector> FSimpleSelectorList;
  bool FValid = true;
  bool FEndedAtComma = false;
};

// What matching reads of an element again and again, its name, id and
// classes, read once for the many selectors tried against it.
struct TCSSElementKeys {
  explicit TCSSElementKeys(platform::xml::IXMLNode* aNode);

  platform::xml::IXMLNode* Node;
  std::string LocalName;
  std::string ID;
  std::string Classes;  // the class attribute as written

  // Whether the class list holds aClass as a whole word.
  bool HasClass(std::string_view aClass) const;

 private:
  // Of a long class list, where each word starts in Classes and how long it
  // is, ordered by the words: each of the many rules its classes select is
  // then checked with a binary search instead of a walk over the list.
  std::vector<std::pair<uint32_t, uint32_t>> FSortedClasses;
};

// The element ancestors of a node, nearest first.
using TCSSAncestorList = std::vector<TCSSElementKeys>;
TCSSAncestorList ReadAncestors(platform::xml::IXMLNode* aNode);

// Matches the chain ending at compound aIndex against aNode. On a match the
// weight of compounds 0..aIndex is added to aSpecificity (a not-qualifying
// one starts afresh); otherwise aSpecificity becomes not-qualifying.
void EvaluateSelector(platform::xml::IXMLNode* aNode, const TCSSSelectorList& aList,
                      int32_t aIndex, TCSSSpecificity& aSpecificity);
// The same with the keys of the node, and of its ancestors when given, read
// beforehand. With aCache, what matching finds out about the tree is kept
// there for the elements matched after this one, until the tree changes.
void EvaluateSelector(const TCSSElementKeys& aNode, const TCSSAncestorList* aAncestors,
                      const TCSSSelectorList& aList, int32_t aIndex,
                      TCSSSpecificity& aSpecificity, TCSSMatchCache* aCache = nullptr);

}  // namespace vekt
