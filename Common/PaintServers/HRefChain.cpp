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
  if (!found || !FOwnerServer.AcceptsLink(found.get()) || !AsServer(found.get())) return nullptr;
  return found;
}

uint32_t TSVGHRefLink::ReferenceVersion() {
  RefPtr<ISVGXMLDocument> doc = FOwner.GetDoc();
  return doc ? doc->GetReferenceVersion() : 0;
}

bool TSVGHRefLink::HRefMoved() {
  const bool animated = FOwner.HasAnimatedAttribute("href");
  if (animated != (FAnimatedHRef != nullptr)) return true;
  return animated && !(ServerHRef(FOwner) == *FAnimatedHRef);
}

bool TSVGHRefLink::FollowHRef() {
  if (!HRefMoved()) return false;
  if (FOwner.HasAnimatedAttribute("href"))
    FAnimatedHRef = std::make_unique<TSVGIri>(ServerHRef(FOwner));
  else
    FAnimatedHRef = nullptr;
  Drop();
  return true;
}

void TSVGHRefLink::SetTarget(ISVGElement* aTarget) {
  FTarget = aTarget;
  FTargetHold = nullptr;
  if (!aTarget) return;
  for (platform::xml::TXMLNode* node = FOwner.ParentNode(); node; node = node->ParentNode())
    if (dynamic_cast<ISVGElement*>(node) == aTarget) return;
  FTargetHold = RefPtr<ISVGElement>(aTarget);
}

RefPtr<ISVGElement> TSVGHRefLink::Peek(ISVGRoot* aRoot) {
  FollowHRef();
  const uint32_t version = ReferenceVersion();
  if (FTarget && FTargetVersion == version) return RefPtr<ISVGElement>(FTarget);
  if (RefusalCurrent(aRoot, version)) return nullptr;
  return Lookup(aRoot);
}

bool TSVGHRefLink::RefusalCurrent(ISVGRoot* aRoot, uint32_t aVersion) {
  // A refusal lasts while the links it was checked against stand: any
  // href or id changing in the document checks again.
  return FRefusal && ServerHRef(FOwner) == FRefusal->HRef && aRoot->Getversion() == FRefusal->Version &&
         aVersion == FRefusal->ReferenceVersion;
}

std::string TSVGHRefLink::CheckChain(ISVGRoot* aRoot, ISVGElement* aTarget, bool& aCycle) {
  RefPtr<ISVGElement> next(aTarget);
  aCycle = false;
  // A loop further on that does not come back here is refused by the link
  // that closes it; this link ends there, whichever link was resolved first.
  std::vector<ISVGElement*> met;
  for (int length = 2; next; ++length) {
    if (next.get() == static_cast<ISVGElement*>(&FOwner)) {
      aCycle = true;
      return "Circular reference: ";
    }
    if (std::find(met.begin(), met.end(), next.get()) != met.end()) return {};
    if (length > TSVGChainedServer::kMaxChainLength) return "Reference chain too long: ";
    met.push_back(next.get());
    next = AsServer(next.get())->Link().Peek(aRoot);
  }
  return {};
}

TSVGElement* TSVGHRefLink::Get(ISVGRoot* aRoot) {
  FollowHRef();
  const uint32_t version = ReferenceVersion();
  if (FTarget && FTargetVersion == version) return dynamic_cast<TSVGElement*>(FTarget);
  SetTarget(nullptr);
  if (RefusalCurrent(aRoot, version)) return nullptr;
  FRefusal = nullptr;
  RefPtr<ISVGElement> found = Lookup(aRoot);
  if (!found) return nullptr;
  bool cycle = false;
  const std::string failure = CheckChain(aRoot, found.get(), cycle);
  if (!failure.empty()) {
    FRefusal = std::make_unique<TRefusal>(TRefusal{ServerHRef(FOwner), aRoot->Getversion(), version, cycle});
    aRoot->LogMsg(FOwner.GetDoc().get(), failure + FRefusal->HRef.AsString());
    return nullptr;
  }
  SetTarget(found.get());
  FTargetVersion = version;
  return dynamic_cast<TSVGElement*>(FTarget);
}

TSVGElement* TSVGHRefLink::Next(ISVGRoot* aRoot) {
  if (TSVGElement* target = Get(aRoot)) return target;
  if (!FRefusal || !FRefusal->Cycle) return nullptr;
  RefPtr<ISVGElement> found = Lookup(aRoot);
  return dynamic_cast<TSVGElement*>(found.get());
}

void TSVGHRefLink::Drop() {
  // The href first read from the markup changes no link.
  if (FOwner.BuildingAttributes()) return;
  SetTarget(nullptr);
  FRefusal = nullptr;
  // The kept chains go by the version: this one may be walked right now
  // (an href read again while a chain's attributes are looked up).
  if (RefPtr<ISVGXMLDocument> doc = FOwner.GetDoc()) doc->ReferencesChanged();
}

bool TSVGHRefLink::FollowChainHRefs() {
  bool moved = false;
  for (TSVGChainedServer* server : FChainServers) {
    if (server && server->Link().FollowHRef()) moved = true;
  }
  return moved;
}

const std::vector<TSVGElement*>& TSVGHRefLink::Chain(ISVGRoot* aRoot) {
  // An animated href that moved anywhere along the kept chain changes the
  // version, as a changed href does.
  FollowChainHRefs();
  // Read first: a lookup below that changes the index leaves the chain to
  // be made again on the next call.
  const uint32_t version = ReferenceVersion();
  if (!FChain.empty() && FChainRoot == aRoot && FChainVersion == version) return FChain;
  FChain.assign(1, &FOwner);
  FChainServers.assign(1, &FOwnerServer);
  TSVGElement* next = aRoot ? Next(aRoot) : nullptr;
  while (next && FChain.size() < static_cast<size_t>(TSVGChainedServer::kMaxChainLength)) {
    // A chain that closes into a loop ends at the first repeat.
    if (std::find(FChain.begin(), FChain.end(), next) != FChain.end()) break;
    FChain.push_back(next);
    TSVGChainedServer* server = AsServer(next);
    FChainServers.push_back(server);
    next = server ? server->Link().Next(aRoot) : nullptr;
  }
  FChainRoot = aRoot;
  FChainVersion = version;
  ++FChainStamp;
  return FChain;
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

TXMLNodeList* ChainContent(const std::vector<TSVGElement*>& aChain, bool (*aIsContent)(TXMLNode*)) {
  for (TSVGElement* element : aChain) {
    if (!aIsContent) {
      if (element->HasChildElements()) return element->ChildList();
      continue;
    }
    TXMLNodeList* children = element->ChildList();
    for (int i = 0; i < children->GetCount(); ++i) {
      if (aIsContent(children->NodeAt(i))) return children;
    }
  }
  return aChain.front()->ChildList();
}

}  // namespace vekt
