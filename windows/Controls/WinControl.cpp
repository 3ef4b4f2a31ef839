/*
 * Renders an SVG document into the control's own window, either at once or in the paint cycle.
 * OnSwapChain makes that choice: when true, a change is parsed, rendered and copied to the host
 * window directly; otherwise the control is invalidated and Paint does the work. The render
 * context is made on demand in DoTryGetRC and dropped when the size or the window handle changes,
 * so the next render builds a fitting one. A nonzero error state leads back to the paint cycle,
 * where Paint shows the message.
 */
#include "windows/Controls/WinControl.h"

#include <cairo.h>

#include <cmath>
#include <typeinfo>

#include "platform/vcl/Forms.h"
#include "windows/Controls/ControlSupport.h"
#include "windows/RenderingVCL/RenderingVCL.h"
#include "windows/Render/ContextD2d3D11Window.h"

namespace vekt::vcl {

using platform::rtl::IInterface;
using platform::vcl::TCanvas;

namespace {

// What the swap chain presented, kept as the window's own pixels: the
// window system shows those again when the window is exposed, and the
// paint cycle presents them after a paint.
void KeepPresentedPixels(ISVGRenderContext* aContext, platform::vcl::TWindowHost* aHost) {
  // The context is null when it could not be made; the cast then gives null too and nothing is
  // copied.
  auto* window = dynamic_cast<TSVGContextD2d3D11Window*>(aContext);
  if (!window || !window->GetSwapChain() || !aHost) return;
  RefPtr<IInterface> buffer;
  if (platform::d3d11::FAILED(window->GetSwapChain()->GetBuffer(0, buffer))) return;
  auto* surface = dynamic_cast<platform::d3d11::IDXGISurface*>(buffer.get());
  if (!surface || !surface->GetCairoSurface()) return;
  cairo_t* cr = cairo_create(aHost->GetSurface());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface->GetCairoSurface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

}  // namespace

TVektCustomWinControl::TVektCustomWinControl() {
  FRoot.Set(MakeRef<TSVGRootVCL>());
  SetColor(platform::vcl::clBlack);
  // The clear colour is taken from the control, so SetColor has to come before this call.
  ConnectView(100, 100, false, false, ColorToSvgColor(GetColor()));
  SetControlStyle(GetControlStyle() | platform::vcl::csOpaque);
  FSwapChainEnabled = !InState(platform::rtl::csDesigning) && TSVGRenderContextManager::GetSupportsD3D11();
  // The view was connected at 100 x 100, so 105 counts as a resize and reaches the view as well.
  // There is no parent yet, so nothing is rendered here.
  SetBounds(GetLeft(), GetTop(), 105, 105);
}

void TVektCustomWinControl::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  TVektViewControl::PublishProperties(aPublisher);
  PublishSource(aPublisher);
}

void TVektCustomWinControl::DefineProperties(platform::rtl::TFiler& aFiler) {
  TVektViewControl::DefineProperties(aFiler);
  DefineSource(aFiler);
}

TVektCustomWinControl::~TVektCustomWinControl() {
  // The base destructor does the same, but by then this class's overrides are gone and
  // DoViewInvalidate is pure virtual. Any callback the release raises must arrive while they still
  // exist.
  FRoot.Release();
  FRC = nullptr;
}

void TVektCustomWinControl::Assign(const platform::rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TVektCustomWinControl*>(aSource);
  // Null also fails the cast, so aSource is tested to tell a reset from a source of another class.
  if (aSource && !source) {
    TCustomControl::Assign(aSource);
    return;
  }
  // Assigning to itself would needlessly replace the control's root with a copy.
  if (source == this) return;
  AssignView(source);
}

bool TVektCustomWinControl::OnSwapChain() const {
  // The parent is looked up on each call because the control can be moved between a form and
  // another container.
  return FSwapChainEnabled && dynamic_cast<platform::vcl::TCustomForm*>(GetParent()) != nullptr;
}

bool TVektCustomWinControl::GetDestHDC(HDC& aDC) {
  if (!GetParent()) return false;
  aDC = GetCanvas().GetHandle();
  return aDC != nullptr;
}

bool TVektCustomWinControl::DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) {
  // An existing context is reused. After a failed creation FRC stays null and the result is false,
  // so the next call tries again.
  if (!FRC && GetParent()) {
    const int width = int(std::lround(FView.GetWidth())), height = int(std::lround(FView.GetHeight()));
    if (OnSwapChain()) {
      CreateRC([&] {
        return TSVGRenderContextManager::CreateRenderContextWindow(GetHandle(), width, height, GetBufferQuality());
      });
    } else {
      // The window must exist before the context: CreateHandle clears FRC, which would discard a
      // context made earlier.
      HandleNeeded();
      CreateRC([&] {
        // The context gets a callback instead of a device context, so the canvas handle is asked
        // for when it is needed.
        return TSVGRenderContextManager::CreateRenderContextDC([this](HDC& aDC) { return GetDestHDC(aDC); }, width,
                                                               height, GetBufferQuality());
      });
    }
  }
  aRenderContext = FRC;
  return bool(FRC);
}

void TVektCustomWinControl::RenderNow() {
  FView.Parse();
  // Forces a render even if the view sees no change, as a plain repaint or an exposed window needs
  // one. DoViewInvalidate leaves this out.
  FView.SetNeedsRepaint(true);
  FView.Render(TSVGMatrix::CreateIdentity());
  if (OnSwapChain()) KeepPresentedPixels(FRC.get(), GetWindowHost());
}

void TVektCustomWinControl::DoViewInvalidate() {
  // Off the swap chain the paint cycle shows the message, not the document.
  if (!OnSwapChain() || FView.GetErrorState() != 0) {
    Invalidate();
    return;
  }
  FView.Parse();
  FView.Render(TSVGMatrix::CreateIdentity());
  // FRC is read only after Render, which may have created it through DoTryGetRC.
  KeepPresentedPixels(FRC.get(), GetWindowHost());
  // A render that failed to make its context has a message to show.
  if (FView.GetErrorState() != 0) Invalidate();
}

void TVektCustomWinControl::Invalidate() {
  if (!OnSwapChain() || FView.GetErrorState() != 0) TVektViewControl::Invalidate();
}

void TVektCustomWinControl::Repaint() {
  if (OnSwapChain() && FView.GetErrorState() == 0) {
    RenderNow();
    // RenderNow itself can fail; the inherited repaint then leads to Paint, which shows the
    // message.
    if (FView.GetErrorState() != 0) TVektViewControl::Repaint();
    return;
  }
  TVektViewControl::Repaint();
}

void TVektCustomWinControl::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  // Compared with the rounded view size, so a view 100.4 wide in a control of 100 is no resize and
  // keeps its fraction.
  const bool resized = aWidth != std::lround(FView.GetWidth()) || aHeight != std::lround(FView.GetHeight());
  // The window takes its new size first: the picture is presented there.
  TVektViewControl::SetBounds(aLeft, aTop, aWidth, aHeight);
  if (!resized) return;
  // Read back from the control, because the base may have settled on another size than the one
  // asked for.
  FView.SetWidth(GetWidth());
  FView.SetHeight(GetHeight());
  // A context has the size it was created with, so it cannot serve the new one.
  FRC = nullptr;
  // Without a window yet, rendering would force its creation; the first paint does the work
  // instead.
  if (OnSwapChain() && HandleAllocated() && FView.GetErrorState() == 0) RenderNow();
  Invalidate();
}

void TVektCustomWinControl::CreateHandle() {
  // A context made for the previous window handle cannot present to the new window.
  FRC = nullptr;
  TVektViewControl::CreateHandle();
}

void TVektCustomWinControl::CreateParams(platform::vcl::TCreateParams& aParams) {
  TVektViewControl::CreateParams(aParams);
  // A resize keeps the pixels; the control presents the new picture itself.
  aParams.WindowClassStyle &= ~(platform::vcl::CS_VREDRAW | platform::vcl::CS_HREDRAW);
}

void TVektCustomWinControl::WndProc(platform::vcl::TMessage& aMessage) {
  TVektViewControl::WndProc(aMessage);
  // The view holds its own copy of the clear colour, so a new control colour must be passed on.
  if (aMessage.Msg == platform::vcl::CM_COLORCHANGED) FView.SetClearColor(ColorToSvgColor(GetColor()));
}

void TVektCustomWinControl::ChangeScale(int aM, int aD, bool aIsDpiChange) {
  TVektViewControl::ChangeScale(aM, aD, aIsDpiChange);
  // Going from 96 to 144 dpi turns a scale of 1 into 144 * 1 / 96 = 1.5. The scale is a double, so
  // the division keeps its fraction.
  if (aD != 0) FView.SetScale(aM * FView.GetScale() / aD);
}

void TVektCustomWinControl::Paint() {
  TCanvas& canvas = GetCanvas();
  // Tests only for the form, not for the swap chain: on a form with the swap chain disabled,
  // RenderNow draws through the device context.
  const bool onForm = dynamic_cast<platform::vcl::TCustomForm*>(GetParent()) != nullptr;
  // A pending parse first: whether there is a document to show depends on it.
  if (onForm) FView.Parse();
  if (onForm && FView.GetErrorState() == 0) {
    const RefPtr<ISVGRoot>& root = FRoot.Get();
    if (!root || root->GetIsEmpty()) {
      canvas.Brush().SetColor(GetColor());
      canvas.FillRect(GetClientRect());
    } else {
      RenderNow();
    }
  }
  // Tested again instead of using an else, because RenderNow above may just have set an error.
  if (!onForm || FView.GetErrorState() != 0)
    PaintErrorMessage(canvas, GetWidth(), GetHeight(),
                      FView.GetErrorState() != 0 ? FView.GetErrorMsg() : std::string(kNotOnFormMessage));
  // Drawn last so that the frame lies over the picture or message.
  if (InState(platform::rtl::csDesigning) && !FHideDesignRect) PaintDesignRect(canvas, GetWidth(), GetHeight());
}

}  // namespace vekt::vcl
