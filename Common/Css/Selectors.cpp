#include "Common/Css/Selectors.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Core/StringUtils.h"
#include "platform/rtl/Exception.h"

namespace vekt {

using platform::xml::IXMLNode;

namespace {

bool IsWhiteSpace(char aChar) { return TSVGStringParser::IsWhiteSpace(aChar); }

bool IsNameChar(char aChar) {
  const auto c = static_cast<unsigned char>(aChar);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c >= 0x80;
}

std::string_view Trim(std::string_view aText) {
  while (!aText.empty() && IsWhiteSpace(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && IsWhiteSpace(aText.back())) aText.remove_suffix(1);
  return aText;
}

// Whether the white-space separated list aList holds aWord.
bool ContainsWord(std::string_view aList, std::string_view aWord) {
  size_t i = 0;
  while (i < aList.size()) {
    while (i < aList.size() && IsWhiteSpace(aList[i])) ++i;
    const size_t start = i;
    while (i < aList.size() && !IsWhiteSpace(aList[i])) ++i;
    if (i > start && aList.substr(start, i - start) == aWord) return true;
  }
  return false;
}

// Reads an an+b argument ("odd", "even", "3", "-n+2", "2n - 1"...); false
// when the text is none of these.
bool ReadNth(std::string_view aText, TCSSSelectorPart& aOutput) {
  const std::string text = AsciiLower(Trim(aText));
  if (text == "even") {
    aOutput.A = 2;
    aOutput.B = 0;
    return true;
  }
  if (text == "odd") {
    aOutput.A = 2;
    aOutput.B = 1;
    return true;
  }
  // Coefficients beyond a billion cannot select any real position; capping
  // them keeps the arithmetic in range.
  constexpr int64_t kLimit = 1000000000;
  size_t i = 0;
  auto readDigits = [&](int64_t& aValue) {
    const size_t start = i;
    aValue = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      aValue = std::min(aValue * 10 + (text[i] - '0'), kLimit);
      ++i;
    }
    return i > start;
  };
  auto skipSpace = [&] {
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  };
  int64_t sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  int64_t number = 0;
  const bool hasDigits = readDigits(number);
  if (i < text.size() && text[i] == 'n') {
    ++i;
    aOutput.A = static_cast<int>(sign * (hasDigits ? number : 1));
    aOutput.B = 0;
    skipSpace();
    if (i == text.size()) return true;
    if (text[i] != '+' && text[i] != '-') return false;
    const int64_t bSign = text[i++] == '-' ? -1 : 1;
    skipSpace();
    int64_t b = 0;
    if (!readDigits(b) || i != text.size()) return false;
    aOutput.B = static_cast<int>(bSign * b);
    return true;
  }
  if (!hasDigits || i != text.size()) return false;
  aOutput.A = 0;
  aOutput.B = static_cast<int>(sign * number);
  return true;
}

constexpr size_t kMaxCompounds = 256;

// Reads one selector from the text of a CSS parser. Works on the text view
// and hands the position back to the parser at the end, so helpers of the
// parser (comments, escapes, error messages) see the right place.
class TSelectorReader {
 public:
  TSelectorReader(TSVGCssParser& aParser, std::vector<TCSSCompoundSelector>& aOutput)
      : FParser(aParser), FText(aParser.View()), FPos(aParser.GetPos()), FOutput(aOutput) {}

  // Returns whether the text was a well-formed selector.
  bool Read(bool& aEndedAtComma);

 private:
  bool AtEnd() const { return FPos >= static_cast<int32_t>(FText.size()); }
  char Peek() const { return AtEnd() ? '\0' : FText[static_cast<size_t>(FPos)]; }
  bool ReadCompound(TCSSCombinator aCombinator, TCSSCompoundSelector& aOutput);
  std::string ReadName();
  void ReadAttribute(TCSSCompoundSelector& aOutput);
  void ReadPseudoClass(TCSSCompoundSelector& aOutput);
  // The text of a parenthesised argument after its "(", up to the matching
  // ")" (consumed); raises the parser's "expected" error without one.
  std::string ReadArgument();
  bool SkipComment();

  TSVGCssParser& FParser;
  std::string_view FText;
  int32_t FPos;
  std::vector<TCSSCompoundSelector>& FOutput;
  bool FValid = true;
};

bool TSelectorReader::SkipComment() {
  FParser.SetPos(FPos);
  if (!FParser.ReadCSSComment()) return false;
  FPos = FParser.GetPos();
  return true;
}

bool TSelectorReader::Read(bool& aEndedAtComma) {
  aEndedAtComma = false;
  TCSSCombinator combinator = cssoNone;
  bool explicitCombinator = false;
  while (!AtEnd()) {
    const char c = Peek();
    if (IsWhiteSpace(c)) {
      ++FPos;
      continue;
    }
    if (c == '>' || c == '+' || c == '~') {
      // A combinator needs a compound on its left and at most one per gap.
      if (FOutput.empty() || explicitCombinator) FValid = false;
      combinator = c == '>' ? csscDirectDescendant : c == '+' ? csscAdjacent : csscPreceding;
      explicitCombinator = true;
      ++FPos;
      continue;
    }
    if (c == ',' || c == ';') {
      ++FPos;
      if (c == ';') FValid = false;
      aEndedAtComma = c == ',';
      break;
    }
    if (c == '{') break;
    if (c == '/') {
      if (SkipComment()) continue;
      FValid = false;
      ++FPos;
      continue;
    }
    TCSSCompoundSelector compound;
    if (!ReadCompound(combinator, compound)) break;  // ran into the end
    // Matching recurses once per compound; a bound keeps hostile selectors
    // from exhausting the stack.
    if (FOutput.size() >= kMaxCompounds) {
      FValid = false;
      continue;
    }
    FOutput.push_back(std::move(compound));
    combinator = csscDescendant;
    explicitCombinator = false;
  }
  if (explicitCombinator) FValid = false;
  if (FOutput.empty()) FValid = false;
  FParser.SetPos(FPos);
  return FValid;
}

bool TSelectorReader::ReadCompound(TCSSCombinator aCombinator, TCSSCompoundSelector& aOutput) {
  aOutput.Combinator = aCombinator;
  aOutput.CSSType = csstAll;
  const char first = Peek();
  if (first == '*') {
    ++FPos;
  } else if (IsNameChar(first) || first == '\\') {
    aOutput.CSSType = csstElement;
    aOutput.ElementName = ReadName();
  }
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '/' && FText.substr(static_cast<size_t>(FPos), 2) == "/*") {
      // A comment separates nothing: rect/**/.a is rect.a, not a descendant
      // selector.
      const size_t close = FText.find("*/", static_cast<size_t>(FPos) + 2);
      if (close == std::string_view::npos) return false;
      FPos = static_cast<int32_t>(close + 2);
      continue;
    }
    if (IsWhiteSpace(c) || c == '+' || c == ',' || c == '>' || c == '{' || c == '~' ||
        c == ';' || c == '/') {
      return true;
    }
    ++FPos;
    if (c == '#' || c == '.') {
      TCSSSelectorPart part;
      part.Kind = c == '#' ? TCSSPartKind::ID : TCSSPartKind::Class;
      part.Text = ReadName();
      if (part.Text.empty()) FValid = false;
      aOutput.Parts.push_back(std::move(part));
    } else if (c == '[') {
      ReadAttribute(aOutput);
    } else if (c == ':') {
      ReadPseudoClass(aOutput);
    } else {
      // A type name after "*" or other stray characters.
      FValid = false;
    }
  }
  // A compound that runs into the end of the text belongs to a rule without
  // a body; it is dropped.
  return false;
}

std::string TSelectorReader::ReadName() {
  std::string name;
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '\\') {
      FParser.SetPos(FPos);
      TBaseStringBuilder escaped;
      if (!FParser.ReadCSSEscape(escaped)) break;
      FPos = FParser.GetPos();
      name += escaped.View();
      continue;
    }
    if (!IsNameChar(c)) break;
    name += c;
    ++FPos;
  }
  return name;
}

void TSelectorReader::ReadAttribute(TCSSCompoundSelector& aOutput) {
  const int32_t start = FPos;
  char quote = '\0';
  while (!AtEnd()) {
    const char c = Peek();
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ']') {
      break;
    }
    ++FPos;
  }
  if (AtEnd()) {
    FParser.SetPos(FPos);
    FParser.RaiseExpected("]");
  }
  std::string text(FText.substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start)));
  ++FPos;
  TCSSSelectorPart part;
  part.Kind = TCSSPartKind::Attribute;
  part.Text = std::move(text);
  std::string_view name;
  std::string_view value;
  part.Operator = ParseNameValue(part.Text, name, value);
  if (name.empty()) FValid = false;
  part.NameStart = static_cast<uint32_t>(name.data() - part.Text.data());
  part.NameSize = static_cast<uint32_t>(name.size());
  part.ValueStart = static_cast<uint32_t>(value.data() - part.Text.data());
  part.ValueSize = static_cast<uint32_t>(value.size());
  aOutput.Parts.push_back(std::move(part));
}

std::string TSelectorReader::ReadArgument() {
  const int32_t start = FPos;
  int depth = 1;
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) break;
    ++FPos;
  }
  if (AtEnd()) {
    FParser.SetPos(FPos);
    FParser.RaiseExpected(")");
  }
  std::string argument(FText.substr(static_cast<size_t>(start), static_cast<size_t>(FPos - start)));
  ++FPos;
  return argument;
}

void TSelectorReader::ReadPseudoClass(TCSSCompoundSelector& aOutput) {
  // "::" introduces a pseudo-element, which is never an element of the tree.
  const bool pseudoElement = Peek() == ':';
  if (pseudoElement) ++FPos;
  const std::string name = AsciiLower(ReadName());
  if (name.empty()) FValid = false;
  TCSSSelectorPart pseudo;
  pseudo.Kind = TCSSPartKind::PseudoClass;
  if (Peek() == '(') {
    ++FPos;
    const std::string argument = ReadArgument();
    if (!pseudoElement && (name == "nth-child" || name == "nth-of-type")) {
      pseudo.Pseudo = name == "nth-child" ? csspcNthChild : csspcNthOfType;
      if (!ReadNth(argument, pseudo)) FValid = false;
    } else if (!pseudoElement && name == "lang") {
      pseudo.Pseudo = csspcLanguage;
      pseudo.Text = std::string(Trim(argument));
      if (pseudo.Text.empty()) FValid = false;
    } else {
      aOutput.NeverMatches = true;
    }
  } else if (pseudoElement) {
    aOutput.NeverMatches = true;
  } else if (name == "first-child") {
    pseudo.Pseudo = csspcFirstChild;
  } else if (name == "last-child") {
    pseudo.Pseudo = csspcLastChild;
  } else if (name == "first-of-type") {
    pseudo.Pseudo = csspcFirstOfType;
  } else if (name == "last-of-type") {
    pseudo.Pseudo = csspcLastOfType;
  } else if (name == "root") {
    pseudo.Kind = TCSSPartKind::Root;
    aOutput.Parts.push_back(std::move(pseudo));
    return;
  } else {
    // :hover, :active, :focus, :visited and names this matcher does not know
    // describe states a static document is never in.
    aOutput.NeverMatches = true;
  }
  if (pseudo.Pseudo == csspcNone) return;
  aOutput.Parts.push_back(std::move(pseudo));
}

// ---- matching ----

bool IsElement(IXMLNode* aNode) {
  return aNode != nullptr && aNode->GetNodeType() == platform::xml::ELEMENT_NODE;
}

RefPtr<IXMLNode> PreviousElement(IXMLNode* aNode) {
  RefPtr<IXMLNode> sibling = aNode->PreviousSibling();
  while (sibling && !IsElement(sibling.get())) sibling = sibling->PreviousSibling();
  return sibling;
}

RefPtr<IXMLNode> NextElement(IXMLNode* aNode) {
  RefPtr<IXMLNode> sibling = aNode->NextSibling();
  while (sibling && !IsElement(sibling.get())) sibling = sibling->NextSibling();
  return sibling;
}

IXMLNode* ParentElement(IXMLNode* aNode) {
  IXMLNode* parent = aNode->GetParentNode();
  return IsElement(parent) ? parent : nullptr;
}

bool MatchAttribute(IXMLNode* aNode, const TCSSSelectorPart& aPart) {
  const std::string name = aPart.Text.substr(aPart.NameStart, aPart.NameSize);
  const std::string_view expected = std::string_view(aPart.Text).substr(aPart.ValueStart, aPart.ValueSize);
  const TValueOperator op = aPart.Operator;
  if (!aNode->HasAttribute(name)) return false;
  if (op == voNameOnly) return true;
  const std::string actual = aNode->GetAttribute(name);
  const std::string_view value(actual);
  switch (op) {
    case voEqual:
      return value == expected;
    case voContainsWord:
      return !expected.empty() && expected.find_first_of(" \t\r\n") == std::string::npos &&
             ContainsWord(value, expected);
    case voBeginsWithWord:
      return value == expected ||
             (value.size() > expected.size() && value.substr(0, expected.size()) == expected &&
              value[expected.size()] == '-');
    case voBeginsWith:
      return !expected.empty() && value.substr(0, expected.size()) == expected;
    case voEndsWith:
      return !expected.empty() && value.size() >= expected.size() &&
             value.substr(value.size() - expected.size()) == expected;
    case voContains:
      return !expected.empty() && value.find(expected) != std::string_view::npos;
    case voNameOnly:
      break;
  }
  return true;
}

// The 1-based position of aNode among its element siblings; with aSameName
// only among those of its node name.
int64_t ChildPosition(IXMLNode* aNode, bool aSameName) {
  const std::string name = aSameName ? aNode->GetNodeName() : std::string();
  int64_t position = 1;
  for (RefPtr<IXMLNode> sibling = PreviousElement(aNode); sibling;
       sibling = PreviousElement(sibling.get())) {
    if (!aSameName || sibling->GetNodeName() == name) ++position;
  }
  return position;
}

bool HasSiblingNamed(IXMLNode* aNode, bool aForward) {
  const std::string name = aNode->GetNodeName();
  RefPtr<IXMLNode> sibling = aForward ? NextElement(aNode) : PreviousElement(aNode);
  while (sibling) {
    if (sibling->GetNodeName() == name) return true;
    sibling = aForward ? NextElement(sibling.get()) : PreviousElement(sibling.get());
  }
  return false;
}

bool NthMatches(const TCSSSelectorPart& aPseudo, int64_t aPosition) {
  const int64_t offset = aPosition - aPseudo.B;
  if (aPseudo.A == 0) return offset == 0;
  return offset % aPseudo.A == 0 && offset / aPseudo.A >= 0;
}

// The language of an element is its own lang (or xml:lang) or the nearest
// ancestor's; "en" matches "en" and "en-US".
bool LanguageMatches(IXMLNode* aNode, const std::string& aRange) {
  for (IXMLNode* node = aNode; node != nullptr; node = ParentElement(node)) {
    std::string lang;
    if (node->HasAttribute("xml:lang")) {
      lang = node->GetAttribute("xml:lang");
    } else if (node->HasAttribute("lang")) {
      lang = node->GetAttribute("lang");
    } else {
      continue;
    }
    if (lang.empty()) return false;
    const std::string value = AsciiLower(lang);
    const std::string range = AsciiLower(aRange);
    return value == range ||
           (value.size() > range.size() && value.compare(0, range.size(), range) == 0 &&
            value[range.size()] == '-');
  }
  return false;
}

// With a cache the place among the siblings is looked up in the numbered
// child list; without one the siblings are walked.
bool MatchPseudoClass(IXMLNode* aNode, const TCSSSelectorPart& aPseudo, TCSSMatchCache* aCache) {
  switch (aPseudo.Pseudo) {
    case csspcNone:
      return true;
    case csspcFirstChild:
      return aCache != nullptr ? aCache->ChildPlace(aNode).Position == 1 : !PreviousElement(aNode);
    case csspcLastChild:
      if (aCache != nullptr) {
        const TCSSChildPlace place = aCache->ChildPlace(aNode);
        return place.Position == place.Count;
      }
      return !NextElement(aNode);
    case csspcFirstOfType:
      return aCache != nullptr ? aCache->ChildPlace(aNode).TypePosition == 1 : !HasSiblingNamed(aNode, false);
    case csspcLastOfType:
      if (aCache != nullptr) {
        const TCSSChildPlace place = aCache->ChildPlace(aNode);
        return place.TypePosition == place.TypeCount;
      }
      return !HasSiblingNamed(aNode, true);
    case csspcNthChild:
      return NthMatches(aPseudo, aCache != nullptr ? aCache->ChildPlace(aNode).Position : ChildPosition(aNode, false));
    case csspcNthOfType:
      return NthMatches(aPseudo,
                        aCache != nullptr ? aCache->ChildPlace(aNode).TypePosition : ChildPosition(aNode, true));
    case csspcLanguage:
      return LanguageMatches(aNode, aPseudo.Text);
  }
  return false;
}

// With aKeys the name, id and classes are taken from there instead of the
// node.
bool MatchCompound(IXMLNode* aNode, const TCSSCompoundSelector& aCompound, const TCSSElementKeys* aKeys,
                   TCSSMatchCache* aCache) {
  if (aCompound.NeverMatches || !IsElement(aNode)) return false;
  if (aCompound.CSSType == csstElement &&
      (aKeys != nullptr ? aKeys->LocalName : aNode->GetLocalName()) != aCompound.ElementName) {
    return false;
  }
  // The id and class attributes are read once however many parts ask.
  std::optional<std::string> id;
  std::optional<std::string> classes;
  for (const TCSSSelectorPart& part : aCompound.Parts) {
    switch (part.Kind) {
      case TCSSPartKind::ID:
        if (aKeys != nullptr) {
          if (aKeys->ID != part.Text) return false;
          break;
        }
        if (!id) id = aNode->GetAttribute("id");
        if (*id != part.Text) return false;
        break;
      case TCSSPartKind::Class:
        if (aKeys != nullptr) {
          if (!aKeys->HasClass(part.Text)) return false;
          break;
        }
        if (!classes) classes = aNode->GetAttribute("class");
        if (!ContainsWord(*classes, part.Text)) return false;
        break;
      case TCSSPartKind::Attribute:
        if (!MatchAttribute(aNode, part)) return false;
        break;
      case TCSSPartKind::PseudoClass:
        if (!MatchPseudoClass(aNode, part, aCache)) return false;
        break;
      case TCSSPartKind::Root:
        if (IsElement(aNode->GetParentNode())) return false;
        break;
    }
  }
  return true;
}

// Matches a chain with backtracking over ancestors and siblings. The
// answers for (node, index) pairs reached through a walk are remembered in
// the cache, so a chain of k compounds costs at most k walks per node
// instead of growing exponentially with k; with the cache of a pass, the
// nodes passed by the walks of earlier elements are not walked again.
class TChainMatcher {
 public:
  TChainMatcher(const std::vector<TCSSCompoundSelector>& aCompounds, TCSSMatchCache& aCache)
      : FCompounds(aCompounds), FCache(aCache) {}

  bool Match(IXMLNode* aNode, int32_t aIndex) {
    const TCSSCompoundSelector& compound = FCompounds[static_cast<size_t>(aIndex)];
    if (!MatchCompound(aNode, compound, nullptr, &FCache)) return false;
    if (aIndex == 0) return true;
    switch (compound.Combinator) {
      case cssoNone:
        return true;
      case csscDescendant:
        return AncestorMatches(aNode, aIndex - 1);
      case csscDirectDescendant: {
        IXMLNode* parent = ParentElement(aNode);
        return parent != nullptr && Remembered(parent, aIndex - 1);
      }
      case csscAdjacent: {
        RefPtr<IXMLNode> sibling = PreviousElement(aNode);
        return sibling && Remembered(sibling.get(), aIndex - 1);
      }
      case csscPreceding:
        return SiblingBeforeMatches(aNode, aIndex - 1);
    }
    return false;
  }

 private:
  bool Remembered(IXMLNode* aNode, int32_t aIndex) {
    if (const auto known = FCache.Answer(TCSSAnswerKind::Match, aNode, &FCompounds, aIndex)) return *known;
    const bool result = Match(aNode, aIndex);
    FCache.Remember(TCSSAnswerKind::Match, aNode, &FCompounds, aIndex, result);
    return result;
  }

  // Whether an ancestor of aNode matches the chain up to aIndex. The answer
  // for a node is also the answer for each node passed on the way up to the
  // ancestor that decided it, so it is remembered for them all: every walk
  // over the ancestors stops where an earlier walk passed, and a chain over a
  // deep tree costs one walk per compound instead of one per node and
  // compound.
  bool AncestorMatches(IXMLNode* aNode, int32_t aIndex) {
    std::vector<IXMLNode*> passed;
    bool result = false;
    for (IXMLNode* parent = ParentElement(aNode); parent; parent = ParentElement(parent)) {
      if (const auto known = FCache.Answer(TCSSAnswerKind::SelfOrAncestor, parent, &FCompounds, aIndex)) {
        result = *known;
        break;
      }
      passed.push_back(parent);
      if (Remembered(parent, aIndex)) {
        result = true;
        break;
      }
    }
    // Each passed node did not match itself before the deciding one, so the
    // answer "it or one of its ancestors matches" is the same for all.
    for (IXMLNode* node : passed) FCache.Remember(TCSSAnswerKind::SelfOrAncestor, node, &FCompounds, aIndex, result);
    return result;
  }

  // Whether an element sibling before aNode matches the chain up to aIndex:
  // the same walk as AncestorMatches along the siblings, so that the
  // elements of a long run of siblings each walk only the part of the run
  // no element before them has walked.
  bool SiblingBeforeMatches(IXMLNode* aNode, int32_t aIndex) {
    std::vector<RefPtr<IXMLNode>> passed;
    bool result = false;
    for (RefPtr<IXMLNode> sibling = PreviousElement(aNode); sibling; sibling = PreviousElement(sibling.get())) {
      if (const auto known = FCache.Answer(TCSSAnswerKind::SelfOrBefore, sibling.get(), &FCompounds, aIndex)) {
        result = *known;
        break;
      }
      passed.push_back(sibling);
      if (Remembered(sibling.get(), aIndex)) {
        result = true;
        break;
      }
    }
    for (const RefPtr<IXMLNode>& node : passed)
      FCache.Remember(TCSSAnswerKind::SelfOrBefore, node.get(), &FCompounds, aIndex, result);
    return result;
  }

  const std::vector<TCSSCompoundSelector>& FCompounds;
  TCSSMatchCache& FCache;
};

enum class TDirectResult : uint8_t { No, Yes, GaveUp };

// Matches a chain by trying each way back through the tree in turn, with the
// keys read beforehand for the ancestors. Selectors of drawings are short
// and seldom backtrack, so a few steps decide nearly all of them without the
// tables TChainMatcher builds for each match; a chain that needs more steps
// gives up and is left to TChainMatcher, which bounds the work.
class TDirectMatcher {
 public:
  // With the cache of a pass, TChainMatcher answers from what the elements
  // before have found out: a chain then gives up after fewer steps.
  TDirectMatcher(const std::vector<TCSSCompoundSelector>& aCompounds, const TCSSAncestorList* aAncestors,
                 TCSSMatchCache* aCache)
      : FCompounds(aCompounds), FAncestors(aAncestors), FCache(aCache),
        FSteps(aCache != nullptr ? kCachedSteps : kSteps) {}

  // Whether the compounds before aIndex match around aNode, which matches
  // compound aIndex. aParent is the position of aNode's parent in the
  // ancestor list (0 for the subject and its siblings).
  TDirectResult MatchBefore(IXMLNode* aNode, size_t aParent, int32_t aIndex) {
    if (aIndex == 0) return TDirectResult::Yes;
    const int32_t next = aIndex - 1;
    switch (FCompounds[static_cast<size_t>(aIndex)].Combinator) {
      case cssoNone:
        return TDirectResult::Yes;
      case csscDescendant:
        for (TPlace place = Parent(aNode, aParent); place.Node != nullptr;
             place = Parent(place.Node, place.Parent)) {
          if (const TDirectResult result = Try(place, next); result != TDirectResult::No) return result;
        }
        return TDirectResult::No;
      case csscDirectDescendant: {
        const TPlace place = Parent(aNode, aParent);
        return place.Node != nullptr ? Try(place, next) : TDirectResult::No;
      }
      case csscAdjacent: {
        const RefPtr<IXMLNode> sibling = PreviousElement(aNode);
        return sibling ? Try({sibling.get(), nullptr, aParent}, next) : TDirectResult::No;
      }
      case csscPreceding:
        for (RefPtr<IXMLNode> sibling = PreviousElement(aNode); sibling; sibling = PreviousElement(sibling.get())) {
          if (const TDirectResult result = Try({sibling.get(), nullptr, aParent}, next);
              result != TDirectResult::No)
            return result;
        }
        return TDirectResult::No;
    }
    return TDirectResult::No;
  }

 private:
  // The compounds a chain may try before it gives up.
  static constexpr int kSteps = 512;
  static constexpr int kCachedSteps = 32;

  // A node, its keys when read beforehand, and its parent's position in
  // the ancestor list. A sibling has the parent of the node it was reached
  // from.
  struct TPlace {
    IXMLNode* Node;
    const TCSSElementKeys* Keys;
    size_t Parent;
  };

  TPlace Parent(IXMLNode* aNode, size_t aParent) const {
    if (FAncestors == nullptr) return {ParentElement(aNode), nullptr, 0};
    if (aParent >= FAncestors->size()) return {nullptr, nullptr, 0};
    const TCSSElementKeys& keys = (*FAncestors)[aParent];
    return {keys.Node, &keys, aParent + 1};
  }

  TDirectResult Try(const TPlace& aPlace, int32_t aIndex) {
    if (--FSteps < 0) return TDirectResult::GaveUp;
    if (!MatchCompound(aPlace.Node, FCompounds[static_cast<size_t>(aIndex)], aPlace.Keys, FCache))
      return TDirectResult::No;
    return MatchBefore(aPlace.Node, aPlace.Parent, aIndex);
  }

  const std::vector<TCSSCompoundSelector>& FCompounds;
  const TCSSAncestorList* FAncestors;
  TCSSMatchCache* FCache;
  int FSteps;
};

// Whether every compound after the first is joined by a descendant
// combinator. Such a chain needs no backtracking: taking the nearest
// ancestor that matches each compound leaves the most ancestors for the
// compounds to its left, so one walk up the tree decides it.
bool DescendantsOnly(const std::vector<TCSSCompoundSelector>& aCompounds, int32_t aIndex) {
  for (int32_t i = 1; i <= aIndex; ++i) {
    if (aCompounds[static_cast<size_t>(i)].Combinator != csscDescendant) return false;
  }
  return true;
}

// The compounds before the last one of a descendant-only chain, against the
// ancestors of its subject: from the node's parent up, or along the list.
bool MatchDescendantChain(IXMLNode* aNode, const TCSSAncestorList* aAncestors,
                          const std::vector<TCSSCompoundSelector>& aCompounds, int32_t aIndex,
                          TCSSMatchCache* aCache) {
  IXMLNode* node = aNode;
  size_t next = 0;
  for (int32_t i = aIndex - 1; i >= 0; --i) {
    const TCSSCompoundSelector& compound = aCompounds[static_cast<size_t>(i)];
    for (;;) {
      if (aAncestors != nullptr) {
        if (next == aAncestors->size()) return false;
        const TCSSElementKeys& ancestor = (*aAncestors)[next++];
        if (MatchCompound(ancestor.Node, compound, &ancestor, aCache)) break;
        continue;
      }
      node = ParentElement(node);
      if (node == nullptr) return false;
      if (MatchCompound(node, compound, nullptr, aCache)) break;
    }
  }
  return true;
}

// Without the cache of a pass, what the chain matcher finds out is kept
// for this one match only.
bool MatchChain(IXMLNode* aNode, const TCSSElementKeys* aKeys, const TCSSAncestorList* aAncestors,
                const std::vector<TCSSCompoundSelector>& aCompounds, int32_t aIndex, TCSSMatchCache* aCache) {
  // The subject is tried first: most selectors fail there.
  if (!MatchCompound(aNode, aCompounds[static_cast<size_t>(aIndex)], aKeys, aCache)) return false;
  if (DescendantsOnly(aCompounds, aIndex)) {
    return MatchDescendantChain(aNode, aAncestors, aCompounds, aIndex, aCache);
  }
  const TDirectResult direct = TDirectMatcher(aCompounds, aAncestors, aCache).MatchBefore(aNode, 0, aIndex);
  if (direct != TDirectResult::GaveUp) return direct == TDirectResult::Yes;
  if (aCache != nullptr) return TChainMatcher(aCompounds, *aCache).Match(aNode, aIndex);
  TCSSMatchCache local;
  return TChainMatcher(aCompounds, local).Match(aNode, aIndex);
}

void AddSpecificity(TCSSSpecificity& aTarget, const TCSSSpecificity& aAdded) {
  if (!aTarget.Qualifies()) aTarget = TCSSSpecificity::Init();
  aTarget.IDCount += aAdded.IDCount;
  aTarget.ClassCount += aAdded.ClassCount;
  aTarget.ElementCount += aAdded.ElementCount;
}

void EvaluateChain(IXMLNode* aNode, const TCSSElementKeys* aKeys,
                   const TCSSAncestorList* aAncestors, const TCSSSelectorList& aList,
                   int32_t aIndex, TCSSSpecificity& aSpecificity, TCSSMatchCache* aCache) {
  const auto& compounds = aList.GetCompounds();
  if (aIndex < 0 || aNode == nullptr) return;
  if (aIndex >= static_cast<int32_t>(compounds.size())) {
    aSpecificity = TCSSSpecificity::NotQualify();
    return;
  }
  if (!MatchChain(aNode, aKeys, aAncestors, compounds, aIndex, aCache)) {
    aSpecificity = TCSSSpecificity::NotQualify();
    return;
  }
  for (int32_t i = 0; i <= aIndex; ++i) {
    AddSpecificity(aSpecificity, compounds[static_cast<size_t>(i)].Specificity());
  }
}

}  // namespace

TValueOperator ParseNameValue(std::string_view aText, std::string_view& aName, std::string_view& aValue) {
  const size_t equals = aText.find('=');
  if (equals == std::string_view::npos) {
    aName = Trim(aText);
    aValue = aText.substr(aText.size());
    return voNameOnly;
  }
  TValueOperator result = voEqual;
  size_t nameEnd = equals;
  if (equals > 0) {
    switch (aText[equals - 1]) {
      case '~': result = voContainsWord; break;
      case '|': result = voBeginsWithWord; break;
      case '^': result = voBeginsWith; break;
      case '$': result = voEndsWith; break;
      case '*': result = voContains; break;
      default: break;
    }
    if (result != voEqual) --nameEnd;
  }
  aName = Trim(aText.substr(0, nameEnd));
  std::string_view value = Trim(aText.substr(equals + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  aValue = value;
  return result;
}

TCSSSpecificity TCSSCompoundSelector::Specificity() const {
  TCSSSpecificity result = TCSSSpecificity::Init();
  for (const TCSSSelectorPart& part : Parts) {
    if (part.Kind == TCSSPartKind::ID) {
      ++result.IDCount;
    } else {
      ++result.ClassCount;
    }
  }
  result.ElementCount = CSSType == csstElement ? 1 : 0;
  return result;
}

TCSSSimpleSelector TCSSCompoundSelector::Simple() const {
  TCSSSimpleSelector result;
  result.CSSType = CSSType;
  result.ElementName = ElementName;
  result.Combinator = Combinator;
  for (const TCSSSelectorPart& part : Parts) {
    switch (part.Kind) {
      case TCSSPartKind::ID: result.ElementID = part.Text; break;
      case TCSSPartKind::Class: result.ElementClass = part.Text; break;
      case TCSSPartKind::Attribute: result.Attribute = part.Text; break;
      case TCSSPartKind::PseudoClass: result.PseudoClass = part.AsPseudoClass(); break;
      case TCSSPartKind::Root: break;
    }
  }
  return result;
}

RefPtr<TCSSSelectorList> TCSSSelectorList::Create() { return MakeRef<TCSSSelectorList>(); }

RefPtr<TCSSSelectorList> TCSSSelectorList::CreateCopy() const {
  RefPtr<TCSSSelectorList> copy = Create();
  copy->Assign(*this);
  return copy;
}

void TCSSSelectorList::Assign(const TCSSSelectorList& aSource) {
  FSimpleSelectorList = aSource.FSimpleSelectorList;
  FValid = aSource.FValid;
  FEndedAtComma = aSource.FEndedAtComma;
}

int32_t TCSSSelectorList::GetCount() { return static_cast<int32_t>(FSimpleSelectorList.size()); }

TCSSSimpleSelector TCSSSelectorList::GetItem(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= GetCount()) {
    throw platform::rtl::EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  }
  return FSimpleSelectorList[static_cast<size_t>(aIndex)].Simple();
}

void TCSSSelectorList::ParseCSS(TSVGCssParser& aParser) {
  FSimpleSelectorList.clear();
  TSelectorReader reader(aParser, FSimpleSelectorList);
  FValid = reader.Read(FEndedAtComma);
}

TCSSSpecificity TCSSSelectorList::GetSpecificity() const {
  TCSSSpecificity result = TCSSSpecificity::Init();
  for (const TCSSCompoundSelector& compound : FSimpleSelectorList) {
    AddSpecificity(result, compound.Specificity());
  }
  return result;
}

TCSSElementKeys::TCSSElementKeys(IXMLNode* aNode) : Node(aNode) {
  if (!IsElement(aNode)) return;
  LocalName = aNode->GetLocalName();
  ID = aNode->GetAttribute("id");
  Classes = aNode->GetAttribute("class");
  // A few classes are found as fast by a walk over the list, which most
  // elements have; only a long list is indexed.
  constexpr size_t kSortFrom = 16;
  const auto forEachWord = [this](auto&& aVisit) {
    for (size_t i = 0; i < Classes.size();) {
      while (i < Classes.size() && IsWhiteSpace(Classes[i])) ++i;
      const size_t start = i;
      while (i < Classes.size() && !IsWhiteSpace(Classes[i])) ++i;
      if (i > start) aVisit(start, i - start);
    }
  };
  size_t count = 0;
  forEachWord([&count](size_t, size_t) { ++count; });
  if (count < kSortFrom) return;
  FSortedClasses.reserve(count);
  forEachWord([this](size_t aStart, size_t aSize) {
    FSortedClasses.emplace_back(static_cast<uint32_t>(aStart), static_cast<uint32_t>(aSize));
  });
  const std::string_view text(Classes);
  std::sort(FSortedClasses.begin(), FSortedClasses.end(), [text](const auto& a, const auto& b) {
    return text.substr(a.first, a.second) < text.substr(b.first, b.second);
  });
}

bool TCSSElementKeys::HasClass(std::string_view aClass) const {
  if (FSortedClasses.empty()) return ContainsWord(Classes, aClass);
  const std::string_view text(Classes);
  const auto found = std::lower_bound(FSortedClasses.begin(), FSortedClasses.end(), aClass,
                                      [text](const auto& a, std::string_view b) { return text.substr(a.first, a.second) < b; });
  return found != FSortedClasses.end() && text.substr(found->first, found->second) == aClass;
}

TCSSAncestorList ReadAncestors(IXMLNode* aNode) {
  TCSSAncestorList result;
  if (aNode == nullptr) return result;
  for (IXMLNode* parent = ParentElement(aNode); parent != nullptr; parent = ParentElement(parent)) {
    result.emplace_back(parent);
  }
  return result;
}

void EvaluateSelector(IXMLNode* aNode, const TCSSSelectorList& aList, int32_t aIndex,
                      TCSSSpecificity& aSpecificity) {
  EvaluateChain(aNode, nullptr, nullptr, aList, aIndex, aSpecificity, nullptr);
}

void EvaluateSelector(const TCSSElementKeys& aNode, const TCSSAncestorList* aAncestors,
                      const TCSSSelectorList& aList, int32_t aIndex,
                      TCSSSpecificity& aSpecificity, TCSSMatchCache* aCache) {
  EvaluateChain(aNode.Node, &aNode, aAncestors, aList, aIndex, aSpecificity, aCache);
}

}  // namespace vekt
