/*
 * Shows an SVG document through an off-screen bitmap that is made again when the visible content
 * area changes. Paint parses, sizes the buffer in UpdateBitmap, lets the view render and draws the
 * bitmap; DoTryGetRC supplies the context, bound to the current bitmap. FBitmap and FRC belong
 * together, so the code that resizes or drops the bitmap drops the context first. Size and padding
 * are held by the control and by FView, and a change to either must reach both. FRecursion keeps a
 * paint from starting another.
 */
#include "windows/Controls/Control.h"

#include <cmath>
#include <typeinfo>

#include "windows/Controls/ControlSupport.h"

namespace vekt::vcl {

using platform::rtl::IInterface;
using platform::vcl::TCanvas;
using platform::vcl::TRect;

TVektBaseControl::TVektBaseControl(bool aClipping, bool aAutoViewbox) {
  FRoot.Set(MakeRef<TSVGRootVCL>());
  ConnectView(100, 100, aClipping, aAutoViewbox, 0);
  FPadding.OnChange = [this](platform::vcl::TPadding*) { DoPaddingChange(); };
  // Goes through SetBounds so that the view learns the size too. Inside a constructor the call
  // reaches this class's version, not an override further down.
  SetBounds(GetLeft(), GetTop(), 105, 105);
}

TVektBaseControl::~TVektBaseControl() {
  // The root is detached first, so it cannot notify the control while the rest is taken down.
  FRoot.Release();
  BufferDispose();
}

void TVektBaseControl::Assign(const platform::rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TVektBaseControl*>(aSource);
  if (aSource && !source) {
    TGraphicControl::Assign(aSource);
    return;
  }
  // Without this, assigning a control to itself would dispose of the buffer it is about to copy.
  if (source == this) return;
  BufferDispose();
  AssignView(source);
  if (!source) {
    SetPaddingQuietly(0, 0, 0, 0);
    SetBounds(GetLeft(), GetTop(), 105, 105);
    return;
  }
  if (source->FBitmap) {
    BufferCreate(source->FBitmap->GetWidth(), source->FBitmap->GetHeight());
    FBitmap->Assign(*source->FBitmap);
  }
  SetPaddingQuietly(source->FPadding.GetLeft(), source->FPadding.GetTop(), source->FPadding.GetRight(),
                    source->FPadding.GetBottom());
  SetBounds(GetLeft(), GetTop(), source->GetWidth(), source->GetHeight());
}

void TVektBaseControl::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  TVektViewControl::PublishProperties(aPublisher);
  platform::vcl::TPadding* padding = &FPadding;
  aPublisher.Int<int>("Padding.Left", padding->GetLeft(), 0, [padding](int aValue) { padding->SetLeft(aValue); });
  aPublisher.Int<int>("Padding.Top", padding->GetTop(), 0, [padding](int aValue) { padding->SetTop(aValue); });
  aPublisher.Int<int>("Padding.Right", padding->GetRight(), 0, [padding](int aValue) { padding->SetRight(aValue); });
  aPublisher.Int<int>("Padding.Bottom", padding->GetBottom(), 0,
                      [padding](int aValue) { padding->SetBottom(aValue); });
}

void TVektCustomControl::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  TVektBaseControl::PublishProperties(aPublisher);
  PublishSource(aPublisher);
}

void TVektCustomControl::DefineProperties(platform::rtl::TFiler& aFiler) {
  TVektBaseControl::DefineProperties(aFiler);
  DefineSource(aFiler);
}

void TVektBaseControl::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  TVektViewControl::SetBounds(aLeft, aTop, aWidth, aHeight);
  // Reads the size back, so the view gets what the base class settled on and not the arguments.
  FView.SetWidth(GetWidth());
  FView.SetHeight(GetHeight());
}

void TVektBaseControl::Repaint() {
  if (FRecursion > 0) return;
  FView.SetNeedsRepaint(true);
  TVektViewControl::Repaint();
}

void TVektBaseControl::ChangeScale(int aM, int aD, bool aIsDpiChange) {
  TVektViewControl::ChangeScale(aM, aD, aIsDpiChange);
  if (aD == 0) return;
  // From 96 to 144 dpi a scale of 1 becomes 144 * 1 / 96 = 1.5, and a padding of 10 becomes 15.
  FView.SetScale(aM * FView.GetScale() / aD);
  auto scaled = [&](int aSide) { return aSide == 0 ? 0 : platform::vcl::MulDiv(aSide, aM, aD); };
  SetPaddingQuietly(scaled(FPadding.GetLeft()), scaled(FPadding.GetTop()), scaled(FPadding.GetRight()),
                    scaled(FPadding.GetBottom()));
}

void TVektBaseControl::SetPaddingQuietly(int aLeft, int aTop, int aRight, int aBottom) {
  auto onChange = std::move(FPadding.OnChange);
  // A moved-from std::function has no specified state, so it is emptied explicitly before
  // SetBounds could call it.
  FPadding.OnChange = nullptr;
  FPadding.SetBounds(aLeft, aTop, aRight, aBottom);
  FPadding.OnChange = std::move(onChange);
  // With the handler off, DoPaddingChange does not run, so the view has to be told here.
  FView.SetPadding(PaddingOf(FPadding));
}

void TVektBaseControl::DoPaddingChange() {
  FView.SetPadding(PaddingOf(FPadding));
  Repaint();
}

void TVektBaseControl::Paint() {
  if (FRecursion > 0) return;
  ++FRecursion;
  // Lowers the count on every way out, exceptions included; a count left at 1 would block all
  // later paints.
  struct TLeave {
    int& Count;
    ~TLeave() { --Count; }
  } leave{FRecursion};
  TCanvas& canvas = GetCanvas();
  FView.Parse();
  UpdateBitmap();
  if (FView.GetErrorState() == 0) {
    FView.Render(TSVGMatrix::CreateIdentity());
    // The clip rectangle is relative to the content area, so the padding is added back: a left
    // edge of 3.6 with padding 10 draws at 4 + 10 = 14.
    const TSVGRect clip = FView.GetPrevClipRect();
    if (FBitmap && !clip.IsUndefined())
      canvas.Draw(int(std::lround(clip.Left)) + FPadding.GetLeft(), int(std::lround(clip.Top)) + FPadding.GetTop(),
                  FBitmap.get());
  }
  // The render may have failed to make its context: the message shows.
  if (FView.GetErrorState() != 0) PaintErrorMessage(canvas, GetWidth(), GetHeight(), FView.GetErrorMsg());
  if (InState(platform::rtl::csDesigning) && !FHideDesignRect) PaintDesignRect(canvas, GetWidth(), GetHeight());
  if (OnPaint) OnPaint(this);
}

void TVektBaseControl::UpdateBitmap() {
  platform::vcl::TWinControl* parent = GetParent();
  if (!parent || !parent->HandleAllocated()) return;
  const TRect client = parent->GetClientRect();
  // In the parent's coordinates, to match its client rectangle: left 20, width 105 and padding 5
  // on both sides span 25 to 120.
  const TSVGRect content =
      TSVGRect::Create(GetLeft() + FPadding.GetLeft(), GetTop() + FPadding.GetTop(),
                       GetLeft() + GetWidth() - FPadding.GetRight(), GetTop() + GetHeight() - FPadding.GetBottom());
  const TSVGRect parentClip = TSVGRect::Create(client.Left, client.Top, client.Right, client.Bottom);
  TSVGRect buffer;
  // A buffer that went (Assign) is made again even for the same area.
  if (!FView.CalcBufferSize(content, parentClip, buffer) && FBitmap) return;
  // The new bitmap holds no drawing yet, so the view must render even if the document is
  // unchanged.
  FView.SetNeedsRepaint(true);
  BufferDispose();
  BufferCreate(int(std::lround(buffer.GetWidth())), int(std::lround(buffer.GetHeight())));
}

void TVektBaseControl::BufferCreate(int aWidth, int aHeight) {
  // A bitmap context is bound to one bitmap of one size.
  FRC = nullptr;
  if (FBitmap) {
    FBitmap->SetSize(aWidth, aHeight);
    return;
  }
  FBitmap = TSVGRenderContextManager::CreateCompatibleBitmap(aWidth, aHeight, false);
}

void TVektBaseControl::BufferDispose() {
  FRC = nullptr;
  FBitmap = nullptr;
}

bool TVektBaseControl::DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) {
  if (!FRC) {
    // The view may ask for a context before any paint has made the buffer.
    if (!FBitmap) UpdateBitmap();
    // A content area the parent shows nothing of has nothing to render.
    if (FBitmap && !FBitmap->GetEmpty()) CreateRC([this] {
      return TSVGRenderContextManager::CreateRenderContextBitmap(FBitmap.get(), FView.GetBufferQuality(), false);
    });
  }
  // Without a parent window or a visible area this is null and the result false.
  aRenderContext = FRC;
  return bool(FRC);
}

}  // namespace vekt::vcl
