#include "Common/Css/MatchCache.h"

#include <string>
#include <utility>
#include <vector>

#include "Common/Core/Base.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

using platform::xml::IXMLNode;

TCSSChildPlace TCSSMatchCache::ChildPlace(IXMLNode* aNode) {
  if (auto found = FPlaces.find(aNode); found != FPlaces.end()) return found->second;
  IXMLNode* parent = aNode->GetParentNode();
  platform::xml::IXMLNodeList* children = parent != nullptr ? parent->GetChildNodes() : nullptr;
  if (children == nullptr) return {};
  if (FPlaces.size() > kMaxEntries) FPlaces.clear();
  // One walk numbers the elements, a second one tells each how many
  // elements, and how many of its name, the list holds.
  std::unordered_map<std::string, uint32_t> typeCounts;
  std::vector<std::pair<TCSSChildPlace*, uint32_t*>> placed;
  uint32_t position = 0;
  const int count = children->GetCount();
  for (int i = 0; i < count; ++i) {
    const RefPtr<IXMLNode> child = children->Get(i);
    if (child->GetNodeType() != platform::xml::ELEMENT_NODE) continue;
    uint32_t& typeCount = typeCounts[child->GetNodeName()];
    TCSSChildPlace& place = FPlaces[child.get()];
    place.Position = ++position;
    place.TypePosition = ++typeCount;
    placed.emplace_back(&place, &typeCount);
  }
  for (const auto& [place, typeCount] : placed) {
    place->Count = position;
    place->TypeCount = *typeCount;
  }
  const auto found = FPlaces.find(aNode);
  return found != FPlaces.end() ? found->second : TCSSChildPlace{};
}

std::optional<bool> TCSSMatchCache::Answer(TCSSAnswerKind aKind, const IXMLNode* aNode, const void* aChain,
                                           int32_t aIndex) const {
  const TKey key{aNode, aChain, aIndex, aKind};
  if (const auto found = FAnswers.find(key); found != FAnswers.end()) return found->second;
  if (FOlderAnswers.empty()) return std::nullopt;
  if (const auto found = FOlderAnswers.find(key); found != FOlderAnswers.end()) return found->second;
  return std::nullopt;
}

void TCSSMatchCache::Remember(TCSSAnswerKind aKind, const IXMLNode* aNode, const void* aChain, int32_t aIndex,
                              bool aAnswer) {
  if (FAnswers.size() >= kMaxEntries / 2) {
    // Dropping every answer at once would make each walk that follows run
    // back over all the siblings or ancestors again, refilling the table
    // only to drop it again: many rules over a long run of siblings would
    // then cost the square of its length.
    FOlderAnswers = std::move(FAnswers);
    FAnswers.clear();
  }
  FAnswers.insert_or_assign(TKey{aNode, aChain, aIndex, aKind}, aAnswer);
}

void TCSSMatchCache::Follow(platform::xml::IXMLDocument* aDocument, uint64_t aVersion) {
  for (const auto& [document, version] : FDocuments) {
    if (document.get() != aDocument) continue;
    if (version == aVersion) return;
    Clear();
    break;
  }
  if (FDocuments.size() >= kMaxDocuments) Clear();
  FDocuments.emplace_back(RefPtr<platform::xml::IXMLDocument>(aDocument), aVersion);
}

void TCSSMatchCache::Clear() {
  FPlaces.clear();
  FAnswers.clear();
  FOlderAnswers.clear();
  FDocuments.clear();
}

size_t TCSSMatchCache::TKeyHash::operator()(const TKey& aKey) const {
  size_t hash = std::hash<const void*>()(aKey.Node);
  hash ^= std::hash<const void*>()(aKey.Chain) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
  hash ^= (static_cast<size_t>(static_cast<uint32_t>(aKey.Index)) << 2 | static_cast<size_t>(aKey.Kind)) *
          0x9e3779b97f4a7c15ull;
  return hash;
}

}  // namespace vekt
