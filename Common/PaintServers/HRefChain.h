#pragma once
// The href link of a paint server (gradient or pattern): the server of the
// same family that it borrows attributes and content from.
//
// The link is resolved on first use and kept until the href changes or an
// element joins or leaves the document's id index; a lookup that found
// nothing is repeated then too. A link that would close a cycle (A names B,
// B names A) or make the chain longer than kMaxChainLength is refused with
// one logged line and not tried again until the href changes or the
// document does; so a chain never loops and the counted links never form a
// cycle. A chain still goes on through a link refused for closing a cycle
// and ends at the first server it meets again, so that every server of a
// cycle borrows from the others alike, whichever was resolved first. The
// whole chain is kept on the same terms: any href changing anywhere, or the
// id index, makes it again.
//
// An animated href changes without a change notification: while one is
// animated, the link compares it with the href it was resolved for.

#include <memory>
#include <string>
#include <vector>

#include "Common/Elements/ElementCore.h"

namespace vekt {

class TSVGHRefLink;

// A paint server that can be a link of an href chain.
class TSVGChainedServer {
 public:
  // Chains are at most this many servers long, the first included.
  static constexpr int kMaxChainLength = 64;

  virtual ~TSVGChainedServer() = default;
  virtual TSVGHRefLink& Link() = 0;
  // True when aElement may be the next link: a server of the same family.
  virtual bool AcceptsLink(ISVGElement* aElement) = 0;
};

class TSVGHRefLink {
 public:
  // aOwner is aServer: the link keeps both, so that it never casts one
  // into the other.
  TSVGHRefLink(TSVGElement& aOwner, TSVGChainedServer& aServer) : FOwner(aOwner), FOwnerServer(aServer) {}

  // The next server of the chain, resolving the href when due; null when
  // there is none or the link was refused.
  TSVGElement* Get(ISVGRoot* aRoot);
  // The next server as Get would answer it, without keeping a new lookup:
  // the cycle check walks chains with it.
  RefPtr<ISVGElement> Peek(ISVGRoot* aRoot);
  // Forgets the resolved server (the href changed), and so does every
  // chain of the document; nothing while the owner first reads its
  // attributes.
  void Drop();

  // The servers of the chain from the owner on, at most kMaxChainLength;
  // valid until the next call.
  const std::vector<TSVGElement*>& Chain(ISVGRoot* aRoot);
  // Changes each time Chain is made again.
  uint32_t GetChainStamp() const { return FChainStamp; }

 private:
  // True when the owner's href may differ from the one the link was last
  // resolved for: an animation holds a value for it now or held one then.
  bool HRefMoved();
  // When the href moved, remembers the new one and drops the link as a
  // changed href does (every chain of the document is made again); True
  // then.
  bool FollowHRef();
  // FollowHRef on every server of the kept chain; True when one moved.
  bool FollowChainHRefs();
  RefPtr<ISVGElement> Lookup(ISVGRoot* aRoot);
  // The owner's document's reference version; 0 outside a document.
  uint32_t ReferenceVersion();
  // True when the link was refused for the href, root version and
  // reference version (aVersion) it has now.
  bool RefusalCurrent(ISVGRoot* aRoot, uint32_t aVersion);
  // Empty when aTarget may be linked, else the reason it is refused.
  std::string CheckChain(ISVGRoot* aRoot, ISVGElement* aTarget, bool& aCycle);
  // The next server for a walk along the chain: Get, or the server that a
  // link refused for closing a cycle names. Not counted: the document
  // holds it.
  TSVGElement* Next(ISVGRoot* aRoot);

  // The href and the root and reference versions a link was refused at;
  // made only for a refused link, so a server that links fine carries no
  // IRI of it.
  struct TRefusal {
    TSVGIri HRef;
    int32_t Version = 0;
    uint32_t ReferenceVersion = 0;
    bool Cycle = false;  // refused for closing a cycle, not for the length
  };

  TSVGElement& FOwner;
  TSVGChainedServer& FOwnerServer;
  // The resolved server, and its count: none when the server contains the
  // owner (a gradient nested in the gradient it names), which owns the
  // owner already; counting it too would make a cycle that keeps both
  // alive once the document is gone.
  ISVGElement* FTarget = nullptr;
  RefPtr<ISVGElement> FTargetHold;
  // Keeps aTarget as the resolved server (null forgets it).
  void SetTarget(ISVGElement* aTarget);
  // The reference version FTarget was found at.
  uint32_t FTargetVersion = 0;
  std::unique_ptr<TRefusal> FRefusal;
  // The animated href the link was last resolved for; null when the href
  // was not animated then, so a static server carries no IRI of it.
  std::unique_ptr<TSVGIri> FAnimatedHRef;
  // The chain as last made, for this root at this reference version. Its
  // servers are held by the links' targets.
  std::vector<TSVGElement*> FChain;
  // The same as servers, found with the chain: each call of Chain follows
  // their hrefs, and a cast per link would cost more than the rest of it.
  std::vector<TSVGChainedServer*> FChainServers;
  ISVGRoot* FChainRoot = nullptr;
  uint32_t FChainVersion = 0;
  uint32_t FChainStamp = 0;
};

// The owner's href attribute; empty when absent.
TSVGIri ServerHRef(TSVGElement& aOwner);

}  // namespace vekt

namespace vekt {

// The attribute of that name and data type on the first element of aChain
// that has a valid one; null when none has.
RefPtr<ISVGAttribute> ChainAttribute(const std::vector<TSVGElement*>& aChain, const std::string& aName,
                                     TSVGAttrDataType aType);

// The child nodes of the first element of aChain that has child elements,
// else those of the first element. With aIsContent, only child nodes it
// accepts count: a gradient whose children are only animation elements or
// descriptions still takes the stops of the gradient it refers to.
TXMLNodeList* ChainContent(const std::vector<TSVGElement*>& aChain,
                           bool (*aIsContent)(TXMLNode*) = nullptr);

}  // namespace vekt
