/*
 * Keeps a component's view, root, observer and animation timer in step when one of them is
 * replaced. Set unhooks the old root completely before it connects the new one, and the handlers
 * stored here are handed on to each root that follows. Events travel from the root through
 * TObserver to the control's callback, and HandleTimerEvent turns the timer ones into changes of
 * FAnimationTimer.
 */
#include "windows/Controls/ControlRoot.h"

#include <exception>
#include <utility>

#include "platform/rtl/Exception.h"

namespace vekt::vcl {

class TVektControlRoot::TObserver : public TInterfacedObject, public virtual ISVGRootObserver {
 public:
  explicit TObserver(TNotify aNotify) : FNotify(std::move(aNotify)) {}
  void RootNotify(ISVGRoot* aRoot, TSVGRootEvent aEvent, IInterface* aSender) override {
    // A copy: the control may let go of the root (and this) while it
    // handles the event.
    const TNotify notify = FNotify;
    if (notify) notify(aRoot, aEvent, aSender);
  }
  // From here on RootNotify does nothing, even if something still holds a reference to the
  // observer.
  void Disconnect() { FNotify = nullptr; }

 private:
  TNotify FNotify;
};

TVektControlRoot::TVektControlRoot(TVektBaseView& aView, TNotify aNotify)
    : FView(aView), FObserver(MakeRef<TObserver>(std::move(aNotify))) {}

TVektControlRoot::~TVektControlRoot() { Release(); }

ISVGAnimationTimerTarget* TVektControlRoot::Target() const {
  return dynamic_cast<ISVGAnimationTimerTarget*>(FRoot.get());
}

void TVektControlRoot::Set(RefPtr<ISVGRoot> aRoot) {
  if (aRoot.get() == FRoot.get()) return;
  if (FRoot) {
    FRoot->ObserverUnRegister(FObserver.get());
    // Has to happen while FRoot is still the old root, because Target() looks it up there.
    if (FAnimationTimer && Target()) FAnimationTimer->TargetRemove(Target());
    TVektBaseView::DisconnectRoot(*FRoot);
  }
  FRoot = std::move(aRoot);
  if (!FRoot) {
    FView.SetNeedsParse(true);
    return;
  }
  FView.SetNeedsParse(false);
  FView.ConnectRoot(*FRoot);
  // An empty handler is not passed on here, so whatever the new root already has stays; the
  // setters below do pass an empty one.
  if (FOnLog) FRoot->SetOnLogMsg(FOnLog);
  if (FOnLoadEmbeddedResource) FRoot->SetOnLoadEmbeddedResource(FOnLoadEmbeddedResource);
  if (FOnLoadExternalResource) FRoot->SetOnLoadExternalResource(FOnLoadExternalResource);
  // Registered before the timer is joined, so a connect event raised by TargetAdd can reach the
  // control.
  FRoot->ObserverRegister(FObserver.get());
  if (FAnimationTimer && Target()) FAnimationTimer->TargetAdd(Target());
}

void TVektControlRoot::SetAnimationTimer(TVektCustomAnimationTimer* aValue) {
  if (aValue == FAnimationTimer) return;
  TVektCustomAnimationTimer* old = FAnimationTimer;
  // Changed before either timer is called: a disconnect event from the old one then no longer
  // matches the field and cannot clear the new one.
  FAnimationTimer = aValue;
  ISVGAnimationTimerTarget* target = Target();
  if (!target) return;
  if (old) old->TargetRemove(target);
  if (FAnimationTimer) FAnimationTimer->TargetAdd(target);
}

bool TVektControlRoot::HandleTimerEvent(TSVGRootEvent aEvent, IInterface* aSender) {
  auto* timer = dynamic_cast<TVektCustomAnimationTimer*>(aSender);
  switch (aEvent) {
    case reAnimationTimerConnect:
      if (timer) SetAnimationTimer(timer);
      return true;
    case reAnimationTimerDisconnect:
      // Only the timer the control follows: moving to another timer
      // disconnects the old one after the field names the new one.
      if (timer && timer == FAnimationTimer) FAnimationTimer = nullptr;
      return true;
    default:
      return false;
  }
}

void TVektControlRoot::SetOnLog(TProcLogMsg aValue) {
  FOnLog = std::move(aValue);
  if (FRoot) FRoot->SetOnLogMsg(FOnLog);
}

void TVektControlRoot::SetOnLoadEmbeddedResource(TProcLoadEmbeddedResource aValue) {
  FOnLoadEmbeddedResource = std::move(aValue);
  if (FRoot) FRoot->SetOnLoadEmbeddedResource(FOnLoadEmbeddedResource);
}

void TVektControlRoot::SetOnLoadExternalResource(TProcLoadExternalResource aValue) {
  FOnLoadExternalResource = std::move(aValue);
  if (FRoot) FRoot->SetOnLoadExternalResource(FOnLoadExternalResource);
}

void TVektControlRoot::Release() {
  if (FRoot && FAnimationTimer && Target()) FAnimationTimer->TargetRemove(Target());
  // Cleared so that Set does not take the root out of the timer a second time. A repeated Release
  // finds no root and changes nothing.
  FAnimationTimer = nullptr;
  Set(nullptr);
  FObserver->Disconnect();
}

std::string TVektControlRoot::ExceptionMessage(IInterface* aSender) {
  auto* error = dynamic_cast<TSVGAnimationException*>(aSender);
  if (!error || !error->GetException()) return "Unknown exception";
  try {
    // Rethrowing is the way to get at the type behind an exception_ptr; the last handler takes
    // what does not derive from std::exception.
    std::rethrow_exception(error->GetException());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace vekt::vcl
