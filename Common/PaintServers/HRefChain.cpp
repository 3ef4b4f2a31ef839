#include "Common/PaintServers/HRefChain.h"

#include <algorithm>

#include "Common/Core/Exceptions.h"
#include "Common/Core/IntfRoot.h"

namespace vekt {

namespace {

TSVGChainedServer* AsServer(ISVGElement* aElement) { return dynamic_cast<TSVGChainedServer*>(aElement); }

}  // namespace

TSVGIri ServerHRef(TSVGElement& aOwner) {
  RefPtr<ISVGAttribute> attr;
  if (!aOwner.TryGetAttribute("href", attr) || attr->GetDataType() != adtIri) return TSVGIri();
  return attr->GetAsIri();
}

RefPtr<ISVGElement> TSVGHRefLink::Lookup(ISVGRoot* aRoot) {
  const TSVGIri href = ServerHRef(FOwner);
  if (href.IsEmpty() || href.GetFragment().empty()) return nullptr;
  RefPtr<ISVGElement> found;
  try {
    if (!aRoot->TryFindElement(static_cast<ISVGReferer*>(&FOwner), href, found)) return nullptr;
  } catch (const Exception& e) {
    // A document that cannot be loaded leaves the chain ending here.
    aRoot->LogMsg(FOwner.GetDoc().get(), e.Message());
    return nullptr;
  }
  TSVGChainedServer* self = AsServer(&FOwner);
  if (!found || !self || !self->AcceptsLink(found.get()) || !AsServer(found.get())) return nullptr;
  return found;
}

RefPtr<ISVGElement> TSVGHRefLink::Peek(ISVGRoot* aRoot) {
  if (FTarget) return FTarget;
  if (FRefusal) return nullptr;
  return Lookup(aRoot);
}

std::string TSVGHRefLink::CheckChain(ISVGRoot* aRoot, ISVGElement* aTarget) {
  RefPtr<ISVGElement> next(aTarget);
  for (int length = 2; next; ++length) {
    if (next.get() == static_cast<ISVGElement*>(&FOwner)) return "Circular reference: ";
    if (length > TSVGChainedServer::kMaxChainLength) return "Reference chain too long: ";
    next = AsServer(next.get())->Link().Peek(aRoot);
  }
  return {};
}

TSVGElement* TSVGHRefLink::Get(ISVGRoot* aRoot) {
  if (FTarget) return dynamic_cast<TSVGElement*>(FTarget.get());
  if (FRefusal) {
    if (ServerHRef(FOwner) == FRefusal->HRef && aRoot->Getversion() == FRefusal->Version) return nullptr;
    FRefusal = nullptr;
  }
  RefPtr<ISVGElement> found = Lookup(aRoot);
  if (!found) return nullptr;
  const std::string failure = CheckChain(aRoot, found.get());
  if (!failure.empty()) {
    FRefusal = std::make_unique<TRefusal>(TRefusal{ServerHRef(FOwner), aRoot->Getversion()});
    aRoot->LogMsg(FOwner.GetDoc().get(), failure + FRefusal->HRef.AsString());
    return nullptr;
  }
  FTarget = found;
  return dynamic_cast<TSVGElement*>(FTarget.get());
}

void TSVGHRefLink::Drop() {
  FTarget = nullptr;
  FRefusal = nullptr;
}

std::vector<TSVGElement*> TSVGHRefLink::Chain(ISVGRoot* aRoot) {
  std::vector<TSVGElement*> chain{&FOwner};
  TSVGElement* next = aRoot ? Get(aRoot) : nullptr;
  while (next && chain.size() < static_cast<size_t>(TSVGChainedServer::kMaxChainLength)) {
    // Links are checked when they are made; a chain that a later change
    // closed into a loop still ends at the first repeat.
    if (std::find(chain.begin(), chain.end(), next) != chain.end()) break;
    chain.push_back(next);
    TSVGChainedServer* server = AsServer(next);
    next = server ? server->Link().Get(aRoot) : nullptr;
  }
  return chain;
}

}  // namespace vekt

namespace vekt {

RefPtr<ISVGAttribute> ChainAttribute(const std::vector<TSVGElement*>& aChain, const std::string& aName,
                                     TSVGAttrDataType aType) {
  for (TSVGElement* element : aChain) {
    RefPtr<ISVGAttribute> attr;
    if (element->TryGetAttribute(aName, attr) && attr->GetDataType() == aType) return attr;
  }
  return nullptr;
}

TXMLNodeList* ChainContent(const std::vector<TSVGElement*>& aChain) {
  for (TSVGElement* element : aChain) {
    if (element->HasChildElements()) return element->ChildList();
  }
  return aChain.front()->ChildList();
}

}  // namespace vekt
