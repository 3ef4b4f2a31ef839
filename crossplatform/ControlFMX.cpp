/*
 * Shows an SVG document in a toolkit control by way of a view, a root and an off-screen bitmap.
 * The view parses, sizes and renders, and calls back into the control for the root, the render
 * context and repaints. A paint asks for the parse, fits the bitmap to the content rectangle in
 * device pixels, has the view render into it and draws it unscaled. SetSVGRoot and
 * SetAnimationTimer keep the root registered with the current timer. Frames that arrive on another
 * thread become repaints queued to the main thread.
 */
#include "crossplatform/ControlFMX.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Elements/DocumentComponent.h"
#include "Common/Elements/ViewProperties.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/Render/FmxConvert.h"
#include "platform/fmx/Forms.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Threads.h"

namespace vekt {

using platform::fmx::TAlphaColor;
using platform::fmx::TBrushKind;
using platform::fmx::TCanvas;
using platform::fmx::TCanvasSaveState;
using platform::fmx::TMouseButton;
using platform::fmx::TShiftState;
using platform::fmx::TTextAlign;
using platform::rtl::TComponent;
using platform::rtl::TOperation;

namespace fmx = platform::fmx;

namespace {

constexpr TAlphaColor kErrorFill = 0xFFFFFFFF;
constexpr TAlphaColor kErrorText = 0xFF000000;
// The top byte is the alpha, here 160 of 255, so the drawing shows through the border.
constexpr TAlphaColor kDesignBorder = 0xA0909090;

// The toolkit keeps the translation in its third row (m31, m32), and so does the result. Matrices
// therefore apply from left to right when multiplied.
TSVGMatrix ToSVG(const fmx::TMatrix& m) {
  return {m.m11, m.m12, 0, m.m21, m.m22, 0, m.m31, m.m32, 1};
}

// Rejects NaN, infinity, zero and negative scales; DrawBuffer divides by the scale.
bool Usable(double aScale) { return std::isfinite(aScale) && aScale > 0; }

}  // namespace

// The root's observer: a separate counted object, so that the root's
// reference does not keep the control alive. The control clears the link
// before it goes; a repaint queued from another thread then finds no
// control.
class TVektBaseControl::TRootObserver : public TInterfacedObject, public virtual ISVGRootObserver {
 public:
  explicit TRootObserver(TVektBaseControl* aControl) : FControl(aControl) {}
  void Detach() { FControl = nullptr; }

  // On the main thread every event goes straight to the control. On another thread all events but
  // a frame update are dropped.
  void RootNotify(ISVGRoot* /*aRoot*/, TSVGRootEvent aEvent, IInterface* aSender) override {
    if (platform::rtl::IsMainThread()) {
      if (FControl) FControl->RootNotify(aEvent, aSender);
      return;
    }
    // The timer runs its frames on its own thread: only ask the main
    // thread for a repaint; painting never happens here.
    if (aEvent != reFrameUpdate) return;
    // The queued call holds its own reference, so the observer exists when it runs even if the
    // control has gone. FControl is tested there, on the main thread, and not at the time of
    // queueing.
    RefPtr<TRootObserver> self(this);
    platform::rtl::TThread::Queue(nullptr, [self] {
      if (self->FControl) self->FControl->RootNotify(reFrameUpdate, nullptr);
    });
  }

 private:
  // Not owned; null once Detach has run.
  TVektBaseControl* FControl;
};

TVektBaseControl::TVektBaseControl(bool aDefaultAutoviewBox, bool aDefaultClipping)
    : FDefaultAutoviewBox(aDefaultAutoviewBox),
      FDefaultClipping(aDefaultClipping),
      FView(std::make_unique<TVektBaseView>()),
      FObserver(MakeRef<TRootObserver>(this)),
      FPadding(std::make_unique<platform::fmx::TBounds>()) {
  // The view has to be connected before the SetSVGRoot call below, which hands it the root. The
  // callbacks capture this control, and the view belongs to it.
  FView->Connect(
      105, 105, FDefaultClipping, 0, 1, bqHighQuality, TSVGRenderOptions{sroFilters, sroClippath},
      FDefaultAutoviewBox, arMeet, arXMidYMid, TSVGPadding(), [this] { DoAfterParse(); }, [this] { Repaint(); },
      [this] { ViewResized(); }, [this] { DoPaint(); },
      [this](ISVGEvent* aEvent, const std::string& aValue) {
        if (OnSVGEvent) OnSVGEvent(this, FRoot.get(), aEvent, aValue);
      },
      [this](RefPtr<ISVGRoot>& aRoot) {
        // The view receives a counted reference; false tells it that there is no root.
        aRoot = FRoot;
        return aRoot != nullptr;
      },
      [this](RefPtr<ISVGRenderContext>& aRC) {
        aRC = GetRenderContext();
        return aRC != nullptr;
      },
      [this] { DoParseSVG(); });
  FPadding->OnChange = [this](platform::fmx::TBounds*) { PaddingChanged(); };
  // A new control starts with an empty root. FRoot takes its own reference before the temporary
  // one ends.
  SetSVGRoot(MakeRef<TSVGRootFmx>().get());
  FScaleChangedId =
      platform::rtl::TMessageManager::DefaultManager().SubscribeToMessage<platform::fmx::TScaleChangedMessage>(
          [this](const void*, const platform::rtl::TMessageBase& aMessage) {
            const auto& message = static_cast<const platform::fmx::TScaleChangedMessage&>(aMessage);
            // The message reaches every subscriber, so only a change on this control's own form
            // counts. The cast turns the form into the interface pointer that GetScene returns, so
            // that the two compare correctly.
            if (GetScene() == static_cast<platform::fmx::IScene*>(message.GetForm())) Repaint();
          });
}

TVektBaseControl::~TVektBaseControl() {
  // Unsubscribing comes first so that no scale message reaches a half-destroyed control. The root
  // goes while the timer is still linked, since the root's removal as a target needs both. The
  // observer is detached last of the links, as queued calls may still hold it, and the context is
  // released before the bitmap it draws on.
  platform::rtl::TMessageManager::DefaultManager().Unsubscribe<platform::fmx::TScaleChangedMessage>(FScaleChangedId);
  SetSVGRoot(nullptr);
  if (FAnimationTimer) FAnimationTimer->RemoveFreeNotification(this);
  FAnimationTimer = nullptr;
  FObserver->Detach();
  FRC = nullptr;
  FBitmap.reset();
}

// ---------------------------------------------------------------------------
// The root

void TVektBaseControl::SetSVGRoot(ISVGRoot* aRoot) {
  // Setting the same root again does nothing. Otherwise the old root is unlinked while FRoot still
  // points to it, because TimerTargetRemove reads that field. A null root is allowed and leaves
  // the control without one.
  if (aRoot == FRoot.get()) return;
  if (FRoot) {
    FRoot->ObserverUnRegister(FObserver.get());
    TimerTargetRemove();
    TVektBaseView::DisconnectRoot(*FRoot);
  }
  FRoot = aRoot;
  if (!FRoot) return;
  FView->ConnectRoot(*FRoot);
  InstallRootCallbacks(*FRoot);
  FRoot->ObserverRegister(FObserver.get());
  TimerTargetAdd();
}

void TVektBaseControl::InstallRootCallbacks(ISVGRoot& aRoot) {
  // The root gets a callback only when the control has a handler, and null otherwise. The setters
  // below therefore install the callbacks again after each change.
  if (FOnLog) {
    aRoot.SetOnLogMsg([this](ISVGRoot* aR, ISVGXMLDocument* aDocument, const std::string& aMsg) {
      if (FOnLog) FOnLog(this, aR, aDocument, aMsg);
    });
  } else {
    aRoot.SetOnLogMsg(nullptr);
  }
  // Takes a pointer to the member, not a copy of the handler, so that the callback uses the
  // handler set at the time of the call.
  const auto forward = [this](TSVGControlLoadResourceEvent TVektBaseControl::*aHandler) -> TProcLoadExternalResource {
    if (!(this->*aHandler)) return nullptr;
    return [this, aHandler](ISVGReferer* aReferer, const TSVGIri& aIri, platform::rtl::TStream& aStream,
                            TSVGMimeType& aMimeType, bool& aLoaded) {
      if (this->*aHandler) (this->*aHandler)(this, aReferer, aIri, aStream, aMimeType, aLoaded);
    };
  };
  aRoot.SetOnLoadExternalResource(forward(&TVektBaseControl::FOnLoadExternalResource));
  aRoot.SetOnLoadEmbeddedResource(forward(&TVektBaseControl::FOnLoadEmbeddedResource));
}

void TVektBaseControl::SetOnLog(TSVGControlLogEvent aValue) {
  FOnLog = std::move(aValue);
  if (FRoot) InstallRootCallbacks(*FRoot);
}

void TVektBaseControl::SetOnLoadExternalResource(TSVGControlLoadResourceEvent aValue) {
  FOnLoadExternalResource = std::move(aValue);
  if (FRoot) InstallRootCallbacks(*FRoot);
}

void TVektBaseControl::SetOnLoadEmbeddedResource(TSVGControlLoadResourceEvent aValue) {
  FOnLoadEmbeddedResource = std::move(aValue);
  if (FRoot) InstallRootCallbacks(*FRoot);
}

void TVektBaseControl::ParseSVG() { FView->Parse(); }

void TVektBaseControl::CalcSize() {
  // The size comes from the document, so a pending parse has to happen first.
  FView->Parse();
  FView->CalcSize();
}

// The way from view to control: the position stays and the size is taken over. DoResized goes the
// other way.
void TVektBaseControl::ViewResized() {
  SetBounds(GetPosition().X, GetPosition().Y, static_cast<float>(FView->GetWidth()),
            static_cast<float>(FView->GetHeight()));
}

void TVektBaseControl::DoResized() {
  // The view learns the new size before the base class handles the resize.
  FView->SetWidth(GetWidth());
  FView->SetHeight(GetHeight());
  TControl::DoResized();
}

void TVektBaseControl::DoParseSVG() { FView->ParseInternal(); }

void TVektBaseControl::DoAfterParse() {
  if (OnAfterParse) OnAfterParse(this);
}

fmx::TRectF TVektBaseControl::GetContentBounds() { return ToFmx(FView->GetContentBounds()); }

RefPtr<ISVGObject> TVektBaseControl::ObjectAtPt(fmx::TPointF aPoint, bool aIfHitTest) {
  return FView->ObjectAtPt(SVGPoint(aPoint.X, aPoint.Y), aIfHitTest);
}

// ---------------------------------------------------------------------------
// Settings

void TVektBaseControl::SetRenderOptions(TSVGRenderOptions aValue) {
  // The view and the root each keep the options, so both are set; there may be no root.
  FView->SetRenderOptions(aValue);
  if (FRoot) FRoot->SetRenderOptions(aValue);
}

void TVektBaseControl::SetHideDesignRect(bool aValue) {
  if (aValue == FHideDesignRect) return;
  FHideDesignRect = aValue;
  Repaint();
}

// Runs on a change of the padding object. The view holds its padding in a type of its own, so the
// four sides are copied over before the repaint.
void TVektBaseControl::PaddingChanged() {
  TSVGPadding padding;
  padding.Init(FPadding->Left(), FPadding->Top(), FPadding->Right(), FPadding->Bottom());
  FView->SetPadding(padding);
  Repaint();
}

// ---------------------------------------------------------------------------
// Animation timer

void TVektBaseControl::TimerTargetAdd() {
  if (!FAnimationTimer) return;
  // A root that is not a timer target gives null in the cast and is left out.
  if (auto* target = dynamic_cast<ISVGAnimationTimerTarget*>(FRoot.get())) FAnimationTimer->TargetAdd(target);
}

void TVektBaseControl::TimerTargetRemove() {
  if (!FAnimationTimer) return;
  if (auto* target = dynamic_cast<ISVGAnimationTimerTarget*>(FRoot.get())) FAnimationTimer->TargetRemove(target);
}

void TVektBaseControl::SetAnimationTimer(TVektCustomAnimationTimer* aValue) {
  if (aValue == FAnimationTimer) return;
  // The root leaves the old timer before the field changes and joins the new one after, since both
  // helpers work on FAnimationTimer. The free notification is what later brings a destroyed timer
  // to Notification.
  TimerTargetRemove();
  if (FAnimationTimer) FAnimationTimer->RemoveFreeNotification(this);
  FAnimationTimer = aValue;
  if (FAnimationTimer) FAnimationTimer->FreeNotification(this);
  TimerTargetAdd();
}

// Clears the pointer directly instead of through SetAnimationTimer, which would call into a timer
// that is being destroyed.
void TVektBaseControl::Notification(TComponent* aComponent, TOperation aOperation) {
  TControl::Notification(aComponent, aOperation);
  // A timer freed first: its targets are already disconnected.
  if (aOperation == TOperation::opRemove && aComponent == FAnimationTimer) FAnimationTimer = nullptr;
}

void TVektBaseControl::RootNotify(TSVGRootEvent aEvent, IInterface* aSender) {
  switch (aEvent) {
    case reFrameUpdate:
      // Frames are ignored while the view is in an error state, so the error text is not painted
      // again for each of them.
      if (FView->GetErrorState() == 0) Repaint();
      break;
    case reAnimationTimerConnect:
      // If linking the timer in SetAnimationTimer raises this event, the field is already set and
      // the nested call returns at once.
      if (auto* timer = dynamic_cast<TVektCustomAnimationTimer*>(aSender)) SetAnimationTimer(timer);
      break;
    case reAnimationTimerDisconnect:
      // The timer removed the root already: only the link goes.
      if (aSender && dynamic_cast<TVektCustomAnimationTimer*>(aSender) == FAnimationTimer && FAnimationTimer) {
        FAnimationTimer->RemoveFreeNotification(this);
        FAnimationTimer = nullptr;
      }
      break;
    case reException:
      if (auto* error = dynamic_cast<TSVGAnimationException*>(aSender)) {
        try {
          // The sender carries the stored exception; throwing it again recovers its type, so the
          // message can be shown. Nothing leaves this block.
          std::rethrow_exception(error->GetException());
        } catch (const std::exception& e) {
          platform::fmx::ShowException(e);
        } catch (...) {
          platform::fmx::ShowException(std::runtime_error("Unknown exception in an animation frame."));
        }
      }
      break;
  }
}

// ---------------------------------------------------------------------------
// Buffer and painting

bool TVektBaseControl::SceneScaleUsable() const { return Usable(FSceneScale); }

void TVektBaseControl::FreeBuffer() {
  // The context draws on the bitmap and therefore has to go first.
  FRC = nullptr;
  FBitmap.reset();
}

// Reports the context in use and never creates one; rcNone means that none exists yet.
TSVGRenderContextType TVektBaseControl::GetRenderContextType() const {
  return FRC ? FRC->GetRenderContextType() : rcNone;
}

// Works out where the content lies in device pixels and makes a bitmap to match. Without a canvas
// or with an unusable scale it returns early and leaves the buffer as it was.
void TVektBaseControl::UpdateBitmap() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  platform::fmx::IScene* scene = GetScene();
  FSceneScale = scene ? scene->GetSceneScale() : 1.0;
  if (!SceneScaleUsable()) return;
  // Control units go through the canvas matrix first and the scene scale second, which gives
  // device pixels.
  const TSVGMatrix m =
      TSVGMatrix::Multiply(ToSVG(canvas->Matrix()), TSVGMatrix::CreateScaling(FSceneScale, FSceneScale));
  const platform::fmx::TBounds& pad = *FPadding;
  // Take a control of 105 x 105 with padding 10, moved by (20, 30) on the canvas at scale 2. The
  // content runs from (10, 10) to (95, 95), and FDestRect from (60, 80) to (230, 250).
  const TSVGRect content = TSVGRect::Create(pad.Left(), pad.Top(), GetWidth() - pad.Right(), GetHeight() - pad.Bottom());
  FDestRect = SVGRectRound(TransformRect(content, m));
  // The canvas is sized in device pixels already.
  const TSVGRect canvasRect = TSVGRect::Create(0, 0, canvas->Width(), canvas->Height());
  // The area is tested besides the sides. A NaN side fails every comparison, so the finite tests
  // have to catch it.
  const auto tooLarge = [](const TSVGRect& aRect) {
    return aRect.GetWidth() > kMaxBufferSide || aRect.GetHeight() > kMaxBufferSide ||
           aRect.GetWidth() * aRect.GetHeight() > kMaxBufferPixels || !std::isfinite(aRect.GetWidth()) ||
           !std::isfinite(aRect.GetHeight());
  };
  TSVGRect bufferRect;
  bool changed = FView->CalcBufferSize(FDestRect, canvasRect, bufferRect);
  if (tooLarge(bufferRect) && !FView->GetClipping()) {
    // Only the visible part is kept for a control this large.
    FView->SetClipping(true);
    // The result of the first call is kept with the or, since the second call may see no further
    // change. Clipping is switched off again below, so the control's setting stays as it was.
    changed = FView->CalcBufferSize(FDestRect, canvasRect, bufferRect) || changed;
    FView->SetClipping(false);
  }
  // Even the visible part is too large. Without a bitmap and with this error state set, Paint
  // shows the message instead of a drawing.
  if (tooLarge(bufferRect)) {
    FreeBuffer();
    FView->SetErrorState(TVektBaseView::kErrorRenderContext);
    FView->SetErrorMsg("The control's buffer of " + platform::rtl::FloatToStr(bufferRect.GetWidth()) + " x " +
                       platform::rtl::FloatToStr(bufferRect.GetHeight()) + " pixels is too large.");
    return;
  }
  // An unchanged size keeps the bitmap and its context. A new bitmap drops the context too, and
  // GetRenderContext makes another when asked.
  if (changed || !FBitmap) {
    FreeBuffer();
    FBitmap = std::make_unique<platform::fmx::TBitmap>(static_cast<int>(std::lround(bufferRect.GetWidth())),
                                                       static_cast<int>(std::lround(bufferRect.GetHeight())));
  }
  // Maps content coordinates to bitmap pixels. In the example above the origin goes to (10, 10) by
  // the padding, to (60, 80) by the matrix and to (0, 0) by the last translation.
  FBufferMatrix = TSVGMatrix::Multiply(
      TSVGMatrix::Multiply(TSVGMatrix::CreateTranslation(pad.Left(), pad.Top()), m),
      TSVGMatrix::CreateTranslation(-FDestRect.Left, -FDestRect.Top));
}

// The context is made on demand and kept until the buffer is freed. Null means that no bitmap
// could be made or that the context failed; the latter is recorded in the view.
RefPtr<ISVGRenderContext> TVektBaseControl::GetRenderContext() {
  if (FRC) return FRC;
  if (!FBitmap || FBitmap->IsEmpty()) UpdateBitmap();
  if (!FBitmap || FBitmap->IsEmpty()) return nullptr;
  try {
    FRC = TSVGRenderContextManager::CreateRenderContextBitmap(FBitmap.get());
  } catch (const Exception& e) {
    FView->SetErrorState(TVektBaseView::kErrorRenderContext);
    FView->SetErrorMsg(e.Message());
    return nullptr;
  }
  // Only the failure to make a context is over: a parse error stays.
  if (FView->GetErrorState() == TVektBaseView::kErrorRenderContext) {
    FView->SetErrorState(0);
    FView->SetErrorMsg("");
  }
  return FRC;
}

void TVektBaseControl::Repaint() {
  // Painting can itself cause repaint requests through the view's callbacks; these are dropped
  // here so that one paint does not lead to the next.
  if (FRecursion > 0) return;
  FView->SetNeedsRepaint(true);
  TControl::Repaint();
}

void TVektBaseControl::Paint() {
  if (FRecursion > 0) return;
  // Counts down in its destructor, so an exception during painting does not block later paints.
  struct TRecursion {
    int& Count;
    explicit TRecursion(int& aCount) : Count(aCount) { ++Count; }
    ~TRecursion() { --Count; }
  } recursion(FRecursion);
  // Parsing comes before the buffer and the error test, so that its outcome is known when the
  // choice between drawing and message is made.
  FView->Parse();
  UpdateBitmap();
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  // A refused size leaves no bitmap, so the test for a filled bitmap alone would paint nothing;
  // this case lets the message through.
  const bool sizeRefused = !FBitmap && FView->GetErrorState() == TVektBaseView::kErrorRenderContext;
  if (SceneScaleUsable() && (sizeRefused || (FBitmap && !FBitmap->IsEmpty()))) {
    RefPtr<ISVGRenderContext> rc = sizeRefused ? nullptr : GetRenderContext();
    // Any error state wins over the drawing, including a parse error with a working context.
    if (!rc || FView->GetErrorState() != 0) {
      PaintError(FView->GetErrorMsg());
    } else {
      FView->Render(FBufferMatrix);
      DrawBuffer(*canvas);
    }
  }
  // The design border is drawn last and so lies on top of the drawing or the message.
  if (IsDesigning() && !FHideDesignRect) DrawDesignBorder(kDesignBorder);
}

void TVektBaseControl::DrawBuffer(TCanvas& aCanvas) {
  // With clipping the bitmap holds only a part, and the previous clip rectangle gives its offset
  // inside FDestRect. A left edge of 60 with an offset of 15 draws at 75; an undefined rectangle
  // means no offset.
  const TSVGRect& prev = FView->GetPrevClipRect();
  const double left = FDestRect.Left + (prev.IsUndefined() ? 0 : prev.Left);
  const double top = FDestRect.Top + (prev.IsUndefined() ? 0 : prev.Top);
  const float w = static_cast<float>(FBitmap->Width()), h = static_cast<float>(FBitmap->Height());
  TCanvasSaveState* state = aCanvas.SaveState();
  // The canvas state returns even if drawing raises, so the matrix set below does not affect later
  // painting.
  struct TRestore {
    TCanvas& Canvas;
    TCanvasSaveState* State;
    ~TRestore() { Canvas.RestoreState(State); }
  } restore{aCanvas, state};
  // The buffer is in device pixels: draw it unscaled.
  const float inverse = static_cast<float>(1.0 / FSceneScale);
  // This replaces the control's matrix, because the position is already in device pixels. At scale
  // 2, pixel 60 becomes canvas unit 30, which the scene scale turns into 60 again.
  aCanvas.SetMatrix(fmx::TMatrix::CreateScaling(inverse, inverse));
  aCanvas.DrawBitmap(*FBitmap, {0, 0, w, h},
                     {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left) + w,
                      static_cast<float>(top) + h},
                     GetAbsoluteOpacity(), false);
}

void TVektBaseControl::PaintError(const std::string& aMessage) {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const fmx::TRectF r = GetLocalRect();
  canvas->Fill().Kind = TBrushKind::Solid;
  canvas->Fill().Color = kErrorFill;
  canvas->Stroke().Kind = TBrushKind::Solid;
  canvas->Stroke().Color = kErrorText;
  canvas->FillRect(r, 0, 0, 1);
  // The text uses the fill colour, which was white for the background, so it has to change before
  // the text is drawn.
  canvas->Fill().Color = kErrorText;
  FillText({r.Left + 10, r.Top + 10, r.Right - 10, r.Bottom - 10}, aMessage, true, 1, TTextAlign::Leading,
           TTextAlign::Leading);
}

// ---------------------------------------------------------------------------
// Mouse

TSVGPoint TVektBaseControl::ScreenPoint(float aX, float aY) const {
  const fmx::TPointF screen = LocalToScreen({aX, aY});
  return SVGPoint(screen.X, screen.Y);
}

void TVektBaseControl::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  const TSVGPoint screen = ScreenPoint(aX, aY);
  // The view gets the event first, with control and screen coordinates. If it returns true, the
  // event is used up and the base class does not see it; the move and release handlers work the
  // same way.
  if (FView->MouseDown(aButton, aShift, aX, aY, screen.X, screen.Y)) return;
  TControl::MouseDown(aButton, aShift, aX, aY);
}

void TVektBaseControl::MouseMove(TShiftState aShift, float aX, float aY) {
  const TSVGPoint screen = ScreenPoint(aX, aY);
  if (FView->MouseMove(aShift, aX, aY, screen.X, screen.Y)) return;
  TControl::MouseMove(aShift, aX, aY);
}

void TVektBaseControl::MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  const TSVGPoint screen = ScreenPoint(aX, aY);
  if (FView->MouseUp(aButton, aShift, aX, aY, screen.X, screen.Y)) return;
  TControl::MouseUp(aButton, aShift, aX, aY);
}

// ---------------------------------------------------------------------------
// Form files

void TVektBaseControl::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  TControl::PublishProperties(aPublisher);
  // The setters below hold this pointer, which stays the same for the control's life. Each stored
  // side goes through the padding object and so reaches the view by PaddingChanged.
  fmx::TBounds* padding = FPadding.get();
  aPublisher.Double("Padding.Left", padding->Left(), 0.0,
                    [padding](double aValue) { padding->SetLeft(fmx::ToSingle(aValue)); });
  aPublisher.Double("Padding.Top", padding->Top(), 0.0,
                    [padding](double aValue) { padding->SetTop(fmx::ToSingle(aValue)); });
  aPublisher.Double("Padding.Right", padding->Right(), 0.0,
                    [padding](double aValue) { padding->SetRight(fmx::ToSingle(aValue)); });
  aPublisher.Double("Padding.Bottom", padding->Bottom(), 0.0,
                    [padding](double aValue) { padding->SetBottom(fmx::ToSingle(aValue)); });
  // The defaults are those given to the constructor. The options are set through the control, so
  // that the root gets them too.
  PublishViewSettings(aPublisher, *FView, FDefaultAutoviewBox, FDefaultClipping,
                      [this](TSVGRenderOptions aValue) { SetRenderOptions(aValue); });
}

void TVektBaseControl::PublishSource(platform::rtl::TPropertyPublisher& aPublisher, std::string_view aFilenameName) {
  // A form file may name a component that has not been read yet, so the name is just stored and
  // Loaded looks it up.
  aPublisher.String("AnimationTimer", FAnimationTimer ? FAnimationTimer->GetName() : std::string(), "",
                    [this](std::string aValue) { FAnimationTimerName = std::move(aValue); });
  aPublisher.String(aFilenameName, FView->GetFilename(), "", [this](std::string aValue) { SetFilename(aValue); });
  aPublisher.Boolean("HideDesignRect", FHideDesignRect, false, [this](bool aValue) { SetHideDesignRect(aValue); });
  TVektCustomDoc* doc = FView->GetSVGDoc();
  aPublisher.String("SVGDoc", doc ? doc->GetName() : std::string(), "",
                    [this](std::string aValue) { FSVGDocName = std::move(aValue); });
}

void TVektBaseControl::DefineSource(platform::rtl::TFiler& aFiler) {
  const auto* ancestor = dynamic_cast<const TVektBaseControl*>(aFiler.GetAncestor());
  // Without an ancestor of this class the source is handled with no view to compare against.
  DefineSVGComp(aFiler, *FView, ancestor ? ancestor->FView.get() : nullptr);
}

// Gives null for an empty name and for a control without an owner.
TComponent* TVektBaseControl::FindSibling(const std::string& aName) const {
  TComponent* owner = GetOwner();
  return owner && !aName.empty() ? owner->FindComponent(aName) : nullptr;
}

void TVektBaseControl::Loaded() {
  // A name that is not found, or belongs to another kind of component, gives null and so clears
  // the link. The names are emptied afterwards, so another Loaded does not apply them again.
  if (!FAnimationTimerName.empty())
    SetAnimationTimer(dynamic_cast<TVektCustomAnimationTimer*>(FindSibling(FAnimationTimerName)));
  if (!FSVGDocName.empty()) SetSVGDoc(dynamic_cast<TVektCustomDoc*>(FindSibling(FSVGDocName)));
  FAnimationTimerName.clear();
  FSVGDocName.clear();
  TControl::Loaded();
}

// ---------------------------------------------------------------------------
// Assign

void TVektBaseControl::Assign(const platform::rtl::TPersistent* aPersistent) {
  const auto* aSource = dynamic_cast<const TVektBaseControl*>(aPersistent);
  // A source of another class goes to the base class. A null source passes this test and resets
  // the control further down.
  if (aPersistent && !aSource) {
    TControl::Assign(aPersistent);
    return;
  }
  if (aSource == this) return;
  // The old buffer shows the old document, so it goes in every case that follows.
  FreeBuffer();
  if (!aSource) {
    FView->Assign(nullptr);
    FView->SetAutoViewBox(FDefaultAutoviewBox);
    FView->SetClipping(FDefaultClipping);
    // Like a new control: an empty root of its own, so that a source set
    // later shows.
    SetSVGRoot(MakeRef<TSVGRootFmx>().get());
    FDestRect = FRelDestRect = TSVGRect::CreateUndefined();
    FSceneScale = 1;
    FPadding->SetBounds(0, 0, 0, 0);
    FHideDesignRect = false;
    SetSize(105, 105);
    return;
  }
  FView->Assign(aSource->FView.get());
  // The copy runs with the timer it is linked to.
  SetSVGRoot(nullptr);
  // The old root was released first, so this switch registers nothing. The copy then joins the new
  // timer in the next SetSVGRoot.
  SetAnimationTimer(aSource->FAnimationTimer);
  // The root is copied, not shared, so each control keeps its own document. A source without a
  // root leaves this control without one.
  SetSVGRoot(aSource->FRoot ? aSource->FRoot->CreateCopy().get() : nullptr);
  if (aSource->FBitmap) {
    const platform::fmx::TBitmap& source = *aSource->FBitmap;
    // The pixels are copied into a bitmap of this control's own. No context comes with them;
    // GetRenderContext makes one on this bitmap when needed.
    FBitmap = std::make_unique<platform::fmx::TBitmap>(source.Width(), source.Height());
    FBitmap->CopyFromBitmap(source, {0, 0, float(source.Width()), float(source.Height())}, 0, 0);
  }
  FPadding->Assign(*aSource->FPadding);
  FHideDesignRect = aSource->FHideDesignRect;
  SetSize(aSource->GetWidth(), aSource->GetHeight());
  // These values describe where and at what scale the copied bitmap was made, so they have to come
  // along with it.
  FDestRect = aSource->FDestRect;
  FRelDestRect = aSource->FRelDestRect;
  FSceneScale = aSource->FSceneScale;
}

}  // namespace vekt
