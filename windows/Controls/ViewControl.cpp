/*
 * Implements what a control on either widget-set base shares: input, root events, copying and
 * form-file properties. Mouse input goes to the view and reaches the base handler only if the view
 * does not claim it. Events of the root become a repaint, an exception shown by the application,
 * or a timer link handled by the view component. Links to a timer or document are read from a form
 * file as names, and Loaded turns them into pointers once the sibling components exist.
 */
#include "windows/Controls/ViewControl.h"

#include <cmath>

#include "Common/Core/Exceptions.h"
#include "Common/Elements/AnimationTimer.h"
#include "Common/Elements/ViewProperties.h"
#include "platform/vcl/Forms.h"
#include "windows/Controls/ControlSupport.h"

namespace vekt::vcl {

using platform::rtl::IInterface;
using platform::rtl::TMouseButton;
using platform::rtl::TShiftState;

template <class TBase>
void TVektViewControl<TBase>::SetHideDesignRect(bool aValue) {
  if (aValue == FHideDesignRect) return;
  FHideDesignRect = aValue;
  this->Repaint();
}

template <class TBase>
void TVektViewControl<TBase>::DoResize() {
  // Rounds to whole pixels, halves away from zero: a view 100.5 wide gives a control 101 wide.
  this->SetBounds(this->GetLeft(), this->GetTop(), int(std::lround(this->FView.GetWidth())),
                  int(std::lround(this->FView.GetHeight())));
}

template <class TBase>
void TVektViewControl<TBase>::RootNotify(ISVGRoot* aRoot, TSVGRootEvent aEvent, IInterface* aSender) {
  switch (aEvent) {
    case reFrameUpdate:
      if (this->FView.GetErrorState() == 0) this->Repaint();
      break;
    case reException:
      // The exception object only carries the message to the application. Nothing is thrown, so
      // control returns to the root that raised the event.
      platform::vcl::Application().ShowException(ESvgException(TVektControlRoot::ExceptionMessage(aSender)));
      break;
    default:
      // An override that drops this call also loses the timer link, which the base keeps through
      // FRoot.HandleTimerEvent.
      TVektViewComponent<TBase>::RootNotify(aRoot, aEvent, aSender);
      break;
  }
}

template <class TBase>
void TVektViewControl<TBase>::AssignView(const TVektViewControl* aSource) {
  if (!aSource) {
    this->FView.Assign(nullptr);
    this->FRoot.Set(nullptr);
    this->FRoot.SetAnimationTimer(nullptr);
    FHideDesignRect = false;
    return;
  }
  this->FView.Assign(&aSource->FView);
  // The copy animates with its source: its root joins the same timer.
  const RefPtr<ISVGRoot>& root = aSource->FRoot.Get();
  // Each control needs a root of its own, hence the copy. A source without one still gives this
  // control a fresh root, unlike the null case above.
  this->FRoot.Set(root ? root->CreateCopy() : RefPtr<ISVGRoot>(MakeRef<TSVGRootVCL>()));
  this->FRoot.SetAnimationTimer(aSource->FRoot.GetAnimationTimer());
  if (aSource->GetParent() != this->GetParent()) this->SetParent(aSource->GetParent());
  // Written to the field directly, so the copy causes no repaint of its own.
  FHideDesignRect = aSource->FHideDesignRect;
}

namespace {

// The order must follow the values of TSVGBufferQuality, because the index read back is cast to
// that type.
const char* const kBufferQualityNames[] = {"bqHighPerformance", "bqHighQuality"};

}  // namespace

template <class TBase>
void TVektViewControl<TBase>::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  TBase::PublishProperties(aPublisher);
  TVektBaseView& view = this->FView;
  // Render options go through the component's setter, not straight to the view, because the root
  // has to receive them too.
  PublishViewSettings(aPublisher, view, DefaultAutoViewbox(), DefaultClipping(),
                      [this](TSVGRenderOptions aValue) { this->SetRenderOptions(aValue); });
  // The default must agree with the quality ConnectView gives a new view: a value left out of a
  // form file is not set on reading.
  aPublisher.Enum("BufferQuality", view.GetBufferQuality(), kBufferQualityNames, int(bqHighQuality),
                  [&view](int aValue) { view.SetBufferQuality(TSVGBufferQuality(aValue)); });
  aPublisher.Boolean("HideDesignRect", FHideDesignRect, false, [this](bool aValue) { SetHideDesignRect(aValue); });
  TVektCustomAnimationTimer* timer = this->GetAnimationTimer();
  // Writing takes the name of the linked timer. Reading only stores the name, since the timer may
  // come later in the form file.
  aPublisher.String("AnimationTimer", timer ? timer->GetName() : std::string(), "",
                    [this](std::string aValue) { FAnimationTimerName = std::move(aValue); });
}

template <class TBase>
void TVektViewControl<TBase>::PublishSource(platform::rtl::TPropertyPublisher& aPublisher) {
  aPublisher.String("Filename", this->GetFilename(), "", [this](std::string aValue) { this->SetFilename(aValue); });
  TVektCustomDoc* doc = this->GetSVGDoc();
  aPublisher.String("SVGDoc", doc ? doc->GetName() : std::string(), "",
                    [this](std::string aValue) { FSVGDocName = std::move(aValue); });
}

template <class TBase>
void TVektViewControl<TBase>::DefineSource(platform::rtl::TFiler& aFiler) {
  // Without an ancestor, or with one of another class, the cast gives null and no ancestor view is
  // passed on.
  const auto* ancestor = dynamic_cast<const TVektViewControl*>(aFiler.GetAncestor());
  DefineSVGComp(aFiler, this->FView, ancestor ? &ancestor->FView : nullptr);
}

template <class TBase>
platform::rtl::TComponent* TVektViewControl<TBase>::FindSibling(const std::string& aName) const {
  platform::rtl::TComponent* owner = this->GetOwner();
  // The condition covers both tests: no owner or an empty name gives null without a search.
  return owner && !aName.empty() ? owner->FindComponent(aName) : nullptr;
}

template <class TBase>
void TVektViewControl<TBase>::Loaded() {
  // An empty name leaves the present link alone, while a name that is not found, or belongs to
  // another class, sets it to null.
  if (!FAnimationTimerName.empty())
    this->SetAnimationTimer(dynamic_cast<TVektCustomAnimationTimer*>(FindSibling(FAnimationTimerName)));
  if (!FSVGDocName.empty()) this->SetSVGDoc(dynamic_cast<TVektCustomDoc*>(FindSibling(FSVGDocName)));
  // Cleared so that a later Loaded does not link by old names again.
  FAnimationTimerName.clear();
  FSVGDocName.clear();
  TBase::Loaded();
}

template <class TBase>
void TVektViewControl<TBase>::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  // The view takes the point in client and in screen coordinates, as SVG mouse events carry both.
  const platform::vcl::TPoint screen = this->ClientToScreen({aX, aY});
  if (!this->FView.MouseDown(aButton, aShift, aX, aY, screen.X, screen.Y)) TBase::MouseDown(aButton, aShift, aX, aY);
}

template <class TBase>
void TVektViewControl<TBase>::MouseMove(TShiftState aShift, int aX, int aY) {
  const platform::vcl::TPoint screen = this->ClientToScreen({aX, aY});
  if (!this->FView.MouseMove(aShift, aX, aY, screen.X, screen.Y)) TBase::MouseMove(aShift, aX, aY);
}

template <class TBase>
void TVektViewControl<TBase>::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  const platform::vcl::TPoint screen = this->ClientToScreen({aX, aY});
  if (!this->FView.MouseUp(aButton, aShift, aX, aY, screen.X, screen.Y)) TBase::MouseUp(aButton, aShift, aX, aY);
}

// The member bodies are visible only in this source file, so a further base class needs its own
// line here or its controls will not link.
template class TVektViewControl<platform::vcl::TGraphicControl>;
template class TVektViewControl<platform::vcl::TCustomControl>;

}  // namespace vekt::vcl
