#pragma once
// What selector matching finds out about the tree in one pass of the
// cascade (a render, or the styles a program asks for between renders),
// kept so that each child list is numbered once and each run of siblings
// is walked once however many elements ask. Without it a selector such as
// ".a ~ rect" or "rect:nth-child(2n)" walks all the siblings before each
// element, and a long list of siblings costs the square of its length.
// Valid only while the tree does not change: its user tells it the
// document and the document's version before each question (Follow), and
// its owner empties it when the pass ends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Core/Base.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

// The place of an element among the element children of its parent,
// counted from 1, and among those of its node name.
struct TCSSChildPlace {
  uint32_t Position = 1;
  uint32_t Count = 1;
  uint32_t TypePosition = 1;
  uint32_t TypeCount = 1;
};

// What a remembered answer of the chain matcher says of its node.
enum class TCSSAnswerKind : uint8_t {
  Match,           // the node matches the chain up to the index
  SelfOrAncestor,  // the node or one of its ancestors does
  SelfOrBefore     // the node or one of the element siblings before it does
};

class TCSSMatchCache {
 public:
  // The most places kept, and about the most answers: past it they are
  // dropped and worked out again, so a hostile document cannot make a pass
  // hold much more. Answers are dropped oldest half first, so that the
  // walks of the next elements still stop where the last ones passed.
  static constexpr size_t kMaxEntries = size_t{1} << 20;

  // The place of aNode, an element, among its siblings; the first ask
  // about a child list numbers the whole list.
  TCSSChildPlace ChildPlace(platform::xml::IXMLNode* aNode);

  // The answer remembered for the node, the chain (the compounds of one
  // selector) and the index, if any.
  std::optional<bool> Answer(TCSSAnswerKind aKind, const platform::xml::IXMLNode* aNode, const void* aChain,
                             int32_t aIndex) const;
  void Remember(TCSSAnswerKind aKind, const platform::xml::IXMLNode* aNode, const void* aChain, int32_t aIndex,
                bool aAnswer);

  // Empties the cache unless it was filled for aDocument at aVersion, or
  // never asked about aDocument: what it holds from here on is about that
  // version. The documents asked about are held, so that none takes the
  // place in memory of one the cache still has answers for.
  void Follow(platform::xml::IXMLDocument* aDocument, uint64_t aVersion);

  void Clear();

 private:
  // Passes over more documents than this (each external document a
  // reference reaches) start over whenever another one comes.
  static constexpr size_t kMaxDocuments = 64;

  struct TKey {
    const platform::xml::IXMLNode* Node;
    const void* Chain;
    int32_t Index;
    TCSSAnswerKind Kind;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    size_t operator()(const TKey& aKey) const;
  };

  std::unordered_map<const platform::xml::IXMLNode*, TCSSChildPlace> FPlaces;
  // Answers since FAnswers was last started, and those of the round
  // before, each up to half of kMaxEntries.
  std::unordered_map<TKey, bool, TKeyHash> FAnswers;
  std::unordered_map<TKey, bool, TKeyHash> FOlderAnswers;
  std::vector<std::pair<RefPtr<platform::xml::IXMLDocument>, uint64_t>> FDocuments;
};

}  // namespace vekt
