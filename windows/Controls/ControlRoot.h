#pragma once
// The link between a component (a control or the picture graphic) and its
// document root: which root it shows, the handlers the root calls, its
// registration as the root's observer and the root's place in an animation
// timer.
//
// The root holds its observers counted, so the control does not observe
// it itself: a small forwarder does, holding the control uncounted, and the
// link unregisters it when the root is replaced or the control goes. A
// root never keeps its control alive.

#include <functional>
#include <string>

#include "Common/Core/IntfRoot.h"
#include "Common/Elements/AnimationTimer.h"
#include "Common/Elements/View.h"

namespace vekt::vcl {

// The events controls raise, with the control as Sender.
using TSVGControlEvent =
    std::function<void(IInterface* Sender, ISVGRoot* aRoot, ISVGEvent* aEvent, const std::string& aValue)>;
using TSVGLogEvent =
    std::function<void(IInterface* Sender, ISVGRoot* aRoot, ISVGXMLDocument* aDocument, const std::string& aMsg)>;
using TSVGLoadResourceEvent =
    std::function<void(IInterface* Sender, ISVGReferer* aReferer, const TSVGIri& aIri,
                       platform::rtl::TStream& aStream, TSVGMimeType& aMimeType, bool& aLoaded)>;
using TSVGTimerEvent = std::function<void(IInterface* Sender, ISVGRoot* aRoot, uint32_t aTime)>;

class TVektControlRoot {
 public:
  // What the root tells the control (frames, timer links, exceptions).
  using TNotify = std::function<void(ISVGRoot* aRoot, TSVGRootEvent aEvent, IInterface* aSender)>;

  TVektControlRoot(TVektBaseView& aView, TNotify aNotify);
  // Release() unless the control did.
  ~TVektControlRoot();
  TVektControlRoot(const TVektControlRoot&) = delete;
  TVektControlRoot& operator=(const TVektControlRoot&) = delete;

  const RefPtr<ISVGRoot>& Get() const { return FRoot; }
  // The old root stops reporting to the control and leaves the timer; a
  // new one gets the view's render options and event handler, the
  // control's handlers, the control as observer and the timer. A null
  // root makes a parse due (there is nothing parsed to show).
  void Set(RefPtr<ISVGRoot> aRoot);

  TVektCustomAnimationTimer* GetAnimationTimer() const { return FAnimationTimer; }
  // Moves the root from the old timer to the new one.
  void SetAnimationTimer(TVektCustomAnimationTimer* aValue);
  // The timer-link events of the root: the control follows the timer the
  // root was added to, and forgets one that let it go (or is going).
  // True for those two events.
  bool HandleTimerEvent(TSVGRootEvent aEvent, IInterface* aSender);

  // Handlers the root calls; a null handler leaves the root without one.
  void SetOnLog(TProcLogMsg aValue);
  void SetOnLoadEmbeddedResource(TProcLoadEmbeddedResource aValue);
  void SetOnLoadExternalResource(TProcLoadExternalResource aValue);

  // The control goes: the root leaves the timer and is detached.
  void Release();

  // The message of an exception a root reported (reException).
  static std::string ExceptionMessage(IInterface* aSender);

 private:
  class TObserver;
  ISVGAnimationTimerTarget* Target() const;

  TVektBaseView& FView;
  RefPtr<TObserver> FObserver;
  RefPtr<ISVGRoot> FRoot;
  // Not owned: a timer that goes disconnects its targets first, which
  // clears this (HandleTimerEvent).
  TVektCustomAnimationTimer* FAnimationTimer = nullptr;
  TProcLogMsg FOnLog;
  TProcLoadEmbeddedResource FOnLoadEmbeddedResource;
  TProcLoadExternalResource FOnLoadExternalResource;
};

}  // namespace vekt::vcl
