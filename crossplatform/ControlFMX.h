#pragma once
// The cross-platform controls that show an SVG document: TVektBaseControl
// and its published descendant TVektControl.
//
// A control owns a view (parsing, settings, error state) and a root. It
// renders the root into an off-screen buffer sized in device pixels (the
// scene scale applied), through a bitmap context of the render-context
// manager, and draws the buffer onto its canvas; when the parse or the
// render context fails it paints the message instead. Mouse input goes to
// the view first, which hit-tests the drawing and raises document events.
//
// The root tells the control about frames and the animation timer through
// an observer object the control owns (the root counts its observers, so
// the control itself would never be freed while registered). A link to an
// animation timer is a plain pointer kept valid by free notification.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Common/Core/IntfRoot.h"
#include "Common/Elements/AnimationTimer.h"
#include "Common/Elements/View.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Controls.h"

namespace vekt {

class TVektBaseControl;

using TSVGControlEvent =
    std::function<void(platform::fmx::TControl* Sender, ISVGRoot* aRoot, ISVGEvent* aEvent, const std::string& aValue)>;
using TSVGControlLogEvent = std::function<void(platform::fmx::TControl* Sender, ISVGRoot* aRoot,
                                               ISVGXMLDocument* aDocument, const std::string& aMsg)>;
using TSVGControlLoadResourceEvent =
    std::function<void(platform::fmx::TControl* Sender, ISVGReferer* aReferer, const TSVGIri& aIri,
                       platform::rtl::TStream& aStream, TSVGMimeType& aMimeType, bool& aLoaded)>;

class TVektBaseControl : public platform::fmx::TControl {
 public:
  // Largest buffer: per side and in all. A control whose buffer would be
  // larger keeps only its visible part, or shows an error when that is
  // still too large.
  static constexpr double kMaxBufferSide = 16384;
  static constexpr double kMaxBufferPixels = double(int64_t{1} << 26);

  ~TVektBaseControl() override;

  std::string ClassName() const override { return "TVektBaseControl"; }
  // The control's position, size and state, Padding and the view's
  // display settings; the classes below add their sources.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  // Links read by name (AnimationTimer, SVGDoc) are found among the
  // owner's components once everything is read.
  void Loaded() override;

  // ---- The document ----
  RefPtr<ISVGRoot> GetSVGRoot() const { return FRoot; }
  // The same root again changes nothing. Otherwise the old root loses the
  // control's observer, callbacks and timer; the new one gets them. Null
  // leaves a parse pending.
  void SetSVGRoot(ISVGRoot* aRoot);
  const platform::rtl::TStringList& GetSVG() const { return FView->GetSVG(); }
  void SetSVG(const platform::rtl::TStringList& aValue) { FView->SetSVG(aValue); }
  const std::string& GetFilename() const { return FView->GetFilename(); }
  void SetFilename(const std::string& aValue) { FView->SetFilename(aValue); }
  TVektCustomDoc* GetSVGDoc() const { return FView->GetSVGDoc(); }
  void SetSVGDoc(TVektCustomDoc* aValue) { FView->SetSVGDoc(aValue); }
  std::string GetRootID() const { return FView->GetRootID(); }
  void SetRootID(const std::string& aValue) { FView->SetRootID(aValue); }
  const TSVGIri& GetIri() const { return FView->GetIri(); }
  bool GetNeedsParse() const { return FView->GetNeedsParse(); }
  bool GetNeedsRepaint() const { return FView->GetNeedsRepaint(); }
  bool GetHasAnimations() { return FView->GetHasAnimations(); }
  uint32_t GetAnimationTime() { return FView->GetAnimationTime(); }
  void SetAnimationTime(uint32_t aValue) { FView->SetAnimationTime(aValue); }
  const platform::rtl::TStringList* GetElementIndex() { return FView->GetElementIndex(); }
  // Parses the pending source now (a failure becomes the error state).
  void ParseSVG();
  // Sizes the control to the drawing's intrinsic size plus padding.
  void CalcSize();
  // The drawing's bounds in the control, in units; empty before a paint.
  platform::fmx::TRectF GetContentBounds();
  // The object under a local point; null when none.
  RefPtr<ISVGObject> ObjectAtPt(platform::fmx::TPointF aPoint, bool aIfHitTest);
  // 0, or 100 after a failed parse, 200 when no render context could be
  // made (the control then shows the message).
  int32_t GetErrorState() const { return FView->GetErrorState(); }
  const std::string& GetErrorMsg() const { return FView->GetErrorMsg(); }

  // ---- Display settings ----
  TSVGAspectRatioAlign GetAspectRatioAlign() const { return FView->GetAspectRatioAlign(); }
  void SetAspectRatioAlign(TSVGAspectRatioAlign aValue) { FView->SetAspectRatioAlign(aValue); }
  TSVGAspectRatioMeetOrSlice GetAspectRatioMeetOrSlice() const { return FView->GetAspectRatioMeetOrSlice(); }
  void SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue) { FView->SetAspectRatioMeetOrSlice(aValue); }
  bool GetAutoViewbox() const { return FView->GetAutoViewbox(); }
  void SetAutoViewbox(bool aValue) { FView->SetAutoViewBox(aValue); }
  bool GetClipping() const { return FView->GetClipping(); }
  void SetClipping(bool aValue) { FView->SetClipping(aValue); }
  TSVGRenderOptions GetRenderOptions() const { return FView->GetRenderOptions(); }
  // The root renders with them as well.
  void SetRenderOptions(TSVGRenderOptions aValue);
  bool GetHideDesignRect() const { return FHideDesignRect; }
  void SetHideDesignRect(bool aValue);
  // Inner margins in units; a change repaints.
  platform::fmx::TBounds& GetPadding() { return *FPadding; }
  void SetPadding(const platform::fmx::TBounds& aValue) { FPadding->Assign(aValue); }

  // ---- Animation ----
  TVektCustomAnimationTimer* GetAnimationTimer() const { return FAnimationTimer; }
  // Moves the root from the old timer's targets to the new one's.
  void SetAnimationTimer(TVektCustomAnimationTimer* aValue);

  // ---- The buffer ----
  // The off-screen buffer in device pixels; null before the first paint.
  platform::fmx::TBitmap* GetBitmap() const { return FBitmap.get(); }
  TSVGRenderContextType GetRenderContextType() const;
  double GetSceneScale() const { return FSceneScale; }
  // The buffer's place on the canvas in device pixels.
  const TSVGRect& GetDestRect() const { return FDestRect; }

  // A control like aSource, a control of this family (null: like a new
  // one): its view settings and source, a copy of its root that joins the
  // same timer, its buffer's pixels, padding and sizes. Other sources go to
  // the toolkit's assignment, which raises the class library's error.
  void Assign(const platform::rtl::TPersistent* aSource) override;

  // When not painting: the drawing is rendered again on the next paint.
  void Repaint() override;

  // ---- Events ----
  std::function<void(platform::fmx::TControl* Sender)> OnAfterParse;
  TSVGControlEvent OnSVGEvent;
  const TSVGControlLogEvent& GetOnLog() const { return FOnLog; }
  void SetOnLog(TSVGControlLogEvent aValue);
  const TSVGControlLoadResourceEvent& GetOnLoadExternalResource() const { return FOnLoadExternalResource; }
  void SetOnLoadExternalResource(TSVGControlLoadResourceEvent aValue);
  const TSVGControlLoadResourceEvent& GetOnLoadEmbeddedResource() const { return FOnLoadEmbeddedResource; }
  void SetOnLoadEmbeddedResource(TSVGControlLoadResourceEvent aValue);

  // Mouse input goes to the document first; the control's own mouse
  // events fire unless a document handler cancelled the default action.
  void MouseDown(platform::fmx::TMouseButton aButton, platform::fmx::TShiftState aShift, float aX,
                 float aY) override;
  void MouseMove(platform::fmx::TShiftState aShift, float aX, float aY) override;
  void MouseUp(platform::fmx::TMouseButton aButton, platform::fmx::TShiftState aShift, float aX,
               float aY) override;

 protected:
  // The two defaults of a class: auto view box and clipping.
  TVektBaseControl(bool aDefaultAutoviewBox, bool aDefaultClipping);

  TVektBaseView& GetView() { return *FView; }
  // The sources a control with SVG text stores: AnimationTimer, the file
  // name under aFilenameName, HideDesignRect, SVGDoc, and "SVGComp".
  void PublishSource(platform::rtl::TPropertyPublisher& aPublisher, std::string_view aFilenameName);
  void DefineSource(platform::rtl::TFiler& aFiler);
  // The owner's component of that name, or null.
  platform::rtl::TComponent* FindSibling(const std::string& aName) const;
  platform::fmx::TSizeF GetDefaultSize() const override { return {105, 105}; }
  void Paint() override;
  void DoResized() override;
  void Notification(platform::rtl::TComponent* aComponent, platform::rtl::TOperation aOperation) override;
  virtual void DoAfterParse();
  // Loads the pending source into the root: the control's text, file or
  // document component. Controls showing something else override it.
  virtual void DoParseSVG();
  // Sizes the buffer to the control's part of the canvas; only while
  // painting (it needs the canvas).
  virtual void UpdateBitmap();
  // The cached bitmap context over the buffer; made when missing. Null
  // when there is no buffer or the context cannot be made (error 200).
  RefPtr<ISVGRenderContext> GetRenderContext();

 private:
  class TRootObserver;
  friend class TRootObserver;

  // What the root tells its observers, on the thread that called it.
  void RootNotify(TSVGRootEvent aEvent, IInterface* aSender);
  void ViewResized();
  void PaddingChanged();
  void PaintError(const std::string& aMessage);
  void DrawBuffer(platform::fmx::TCanvas& aCanvas);
  void FreeBuffer();
  // The root's log and resource callbacks: the control's forwarders for
  // the handlers that are set.
  void InstallRootCallbacks(ISVGRoot& aRoot);
  void TimerTargetAdd();
  void TimerTargetRemove();
  bool SceneScaleUsable() const;
  TSVGPoint ScreenPoint(float aX, float aY) const;

  bool FDefaultAutoviewBox;
  bool FDefaultClipping;
  std::unique_ptr<TVektBaseView> FView;
  RefPtr<ISVGRoot> FRoot;
  RefPtr<TRootObserver> FObserver;
  std::unique_ptr<platform::fmx::TBitmap> FBitmap;
  RefPtr<ISVGRenderContext> FRC;
  std::unique_ptr<platform::fmx::TBounds> FPadding;
  bool FHideDesignRect = false;
  TVektCustomAnimationTimer* FAnimationTimer = nullptr;
  int FRecursion = 0;
  int FScaleChangedId = 0;
  TSVGRect FDestRect = TSVGRect::CreateUndefined();
  TSVGRect FRelDestRect = TSVGRect::CreateUndefined();
  double FSceneScale = 1;
  TSVGMatrix FBufferMatrix = TSVGMatrix::CreateIdentity();
  TSVGControlLogEvent FOnLog;
  TSVGControlLoadResourceEvent FOnLoadExternalResource;
  TSVGControlLoadResourceEvent FOnLoadEmbeddedResource;
  // Names read from a form file, linked in Loaded.
  std::string FAnimationTimerName;
  std::string FSVGDocName;
};

// A control that keeps SVG text: clipping on, the drawing in its own
// viewport.
class TVektCustomControl : public TVektBaseControl, public virtual ISVGPersistentControl {
 public:
  TVektCustomControl() : TVektBaseControl(false, true) {}
  std::string ClassName() const override { return "TVektCustomControl"; }
  const platform::rtl::TStringList& GetSVG() override { return TVektBaseControl::GetSVG(); }
  void SetSVG(const platform::rtl::TStringList& aValue) override { TVektBaseControl::SetSVG(aValue); }
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override {
    TVektBaseControl::PublishProperties(aPublisher);
    PublishSource(aPublisher, "Filename");
  }
  void DefineProperties(platform::rtl::TFiler& aFiler) override {
    TVektBaseControl::DefineProperties(aFiler);
    DefineSource(aFiler);
  }
};

class TVektControl : public TVektCustomControl {
 public:
  std::string ClassName() const override { return "TVektControl"; }
};

}  // namespace vekt
