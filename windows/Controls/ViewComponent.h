#pragma once
// What every desktop component that shows a document through a view has
// in common, whatever its base class (a graphic control, a windowed
// control, a picture): the view with its settings as properties,
// the link to the document root, the render context, the events and the
// handlers the root calls.
//
// TBase is the widget set's class the component derives from; it is an
// interface object, so the component is the Sender of its events. The
// component answers the view's callbacks through the Do... operations.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "windows/Controls/ControlRoot.h"
#include "Common/Elements/View.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace vekt::vcl {

template <class TBase>
class TVektViewComponent : public TBase {
 public:
  TVektViewComponent()
      : FRoot(FView, [this](ISVGRoot* aRoot, TSVGRootEvent aEvent, IInterface* aSender) {
          RootNotify(aRoot, aEvent, aSender);
        }) {}
  // The root leaves its timer and the component.
  ~TVektViewComponent() override {
    FRoot.Release();
    FRC = nullptr;
  }

  // ---- The view's settings (a change marks a repaint or parse due) ----
  TSVGAspectRatioAlign GetAspectRatioAlign() const { return FView.GetAspectRatioAlign(); }
  void SetAspectRatioAlign(TSVGAspectRatioAlign aValue) { FView.SetAspectRatioAlign(aValue); }
  TSVGAspectRatioMeetOrSlice GetAspectRatioMeetOrSlice() const { return FView.GetAspectRatioMeetOrSlice(); }
  void SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue) { FView.SetAspectRatioMeetOrSlice(aValue); }
  bool GetAutoViewbox() const { return FView.GetAutoViewbox(); }
  void SetAutoViewbox(bool aValue) { FView.SetAutoViewBox(aValue); }
  TSVGBufferQuality GetBufferQuality() const { return FView.GetBufferQuality(); }
  void SetBufferQuality(TSVGBufferQuality aValue) { FView.SetBufferQuality(aValue); }
  TSVGRenderOptions GetRenderOptions() const { return FView.GetRenderOptions(); }
  // The root takes them too (pointer events need sroEvents there).
  void SetRenderOptions(TSVGRenderOptions aValue) {
    FView.SetRenderOptions(aValue);
    if (FRoot.Get()) FRoot.Get()->SetRenderOptions(aValue);
  }
  std::string GetRootID() const { return FView.GetRootID(); }
  void SetRootID(const std::string& aValue) { FView.SetRootID(aValue); }
  const std::string& GetFilename() const { return FView.GetFilename(); }
  void SetFilename(const std::string& aValue) { FView.SetFilename(aValue); }
  const platform::rtl::TStringList& GetSVGLines() const { return FView.GetSVG(); }
  // Copies the lines; a parse becomes due.
  void SetSVGLines(const platform::rtl::TStringList& aValue) { FView.SetSVG(aValue); }
  TVektCustomDoc* GetSVGDoc() const { return FView.GetSVGDoc(); }
  void SetSVGDoc(TVektCustomDoc* aValue) { FView.SetSVGDoc(aValue); }
  const TSVGIri& GetIri() const { return FView.GetIri(); }
  void SetIri(const TSVGIri& aValue) { FView.SetIri(aValue); }
  uint32_t GetAnimationTime() { return FView.GetAnimationTime(); }
  void SetAnimationTime(uint32_t aValue) { FView.SetAnimationTime(aValue); }
  // Stored into the view as they are (no invalidation).
  bool GetNeedsParse() const { return FView.GetNeedsParse(); }
  void SetNeedsParse(bool aValue) { FView.SetNeedsParse(aValue); }
  bool GetNeedsRepaint() const { return FView.GetNeedsRepaint(); }
  void SetNeedsRepaint(bool aValue) { FView.SetNeedsRepaint(aValue); }
  double GetScale() const { return FView.GetScale(); }
  void SetScale(double aValue) { FView.SetScale(aValue); }
  const platform::rtl::TStringList* GetElementIndex() { return FView.GetElementIndex(); }
  bool GetHasAnimations() { return FView.GetHasAnimations(); }
  TSVGRect GetContentBounds() { return FView.GetContentBounds(); }
  TSVGSaxParser& GetSVGParser() { return FView.GetSVGParser(); }
  int32_t GetErrorState() const { return FView.GetErrorState(); }
  const std::string& GetErrorMsg() const { return FView.GetErrorMsg(); }

  // ---- Root, timer, render context ----
  const RefPtr<ISVGRoot>& GetSVGRoot() const { return FRoot.Get(); }
  void SetSVGRoot(RefPtr<ISVGRoot> aValue) { FRoot.Set(std::move(aValue)); }
  TVektCustomAnimationTimer* GetAnimationTimer() const { return FRoot.GetAnimationTimer(); }
  void SetAnimationTimer(TVektCustomAnimationTimer* aValue) { FRoot.SetAnimationTimer(aValue); }
  // rcNone while there is no render context.
  TSVGRenderContextType GetRenderContextType() const { return FRC ? FRC->GetRenderContextType() : rcNone; }

  // Parses the view's source now; the view's parse step (a control whose
  // document comes from elsewhere supplies its own).
  virtual void ParseSVG() { FView.ParseInternal(); }
  // The object under a point of the component, null when none.
  RefPtr<ISVGObject> ObjectAtPt(const TSVGPoint& aPt, bool aIfHitTest) { return FView.ObjectAtPt(aPt, aIfHitTest); }
  // The SVG text in its stored form ("SVGComp").
  void SVGReadCompressed(platform::rtl::TStream& aStream) { FView.SVGReadCompressed(aStream); }
  void SVGWriteCompressed(platform::rtl::TStream& aStream) { FView.SVGWriteCompressed(aStream); }

  // Handlers of the root, raised with the component as Sender.
  void SetOnLog(TSVGLogEvent aValue) {
    FOnLog = std::move(aValue);
    if (!FOnLog) {
      FRoot.SetOnLog(nullptr);
      return;
    }
    FRoot.SetOnLog([this](ISVGRoot* aRoot, ISVGXMLDocument* aDocument, const std::string& aMsg) {
      if (FOnLog) FOnLog(this, aRoot, aDocument, aMsg);
    });
  }
  void SetOnLoadEmbeddedResource(TSVGLoadResourceEvent aValue) {
    FOnLoadEmbeddedResource = std::move(aValue);
    FRoot.SetOnLoadEmbeddedResource(ForwardLoadResource(FOnLoadEmbeddedResource));
  }
  void SetOnLoadExternalResource(TSVGLoadResourceEvent aValue) {
    FOnLoadExternalResource = std::move(aValue);
    FRoot.SetOnLoadExternalResource(ForwardLoadResource(FOnLoadExternalResource));
  }

  platform::rtl::TNotifyEvent OnAfterParse;
  TSVGControlEvent OnSVGEvent;

 protected:
  // Connects the view with these settings and the component's callbacks.
  void ConnectView(double aWidth, double aHeight, bool aClipping, bool aAutoViewbox, uint32_t aClearColor) {
    FView.Connect(
        aWidth, aHeight, aClipping, aClearColor, 1, bqHighQuality, TSVGRenderOptions{sroFilters, sroClippath},
        aAutoViewbox, arMeet, arXMidYMid, TSVGPadding(), [this] { DoAfterParse(); }, [this] { DoViewInvalidate(); },
        [this] { DoResize(); }, [this] { DoViewPaint(); },
        [this](ISVGEvent* aEvent, const std::string& aValue) {
          if (OnSVGEvent) OnSVGEvent(this, FRoot.Get().get(), aEvent, aValue);
        },
        [this](RefPtr<ISVGRoot>& aRoot) {
          aRoot = FRoot.Get();
          return bool(aRoot);
        },
        [this](RefPtr<ISVGRenderContext>& aRC) { return DoTryGetRC(aRC); }, [this] { ParseSVG(); });
  }

  // The view's callbacks.
  virtual void DoViewInvalidate() = 0;
  virtual bool DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) = 0;
  virtual void DoViewPaint() {}
  virtual void DoResize() {}
  virtual void DoAfterParse() {
    if (OnAfterParse) OnAfterParse(this);
  }
  // What the root tells the component; here the timer links are followed.
  virtual void RootNotify(ISVGRoot* /*aRoot*/, TSVGRootEvent aEvent, IInterface* aSender) {
    FRoot.HandleTimerEvent(aEvent, aSender);
  }

  // FRC from aCreate. A failure of the library's exception class becomes
  // error state 200 with its message (FRC stays null); others pass. Only
  // an earlier failure of this kind is cleared first: a parse error keeps
  // showing its message.
  void CreateRC(const std::function<RefPtr<ISVGRenderContext>()>& aCreate) {
    if (FView.GetErrorState() == TVektBaseView::kErrorRenderContext) {
      FView.SetErrorState(0);
      FView.SetErrorMsg("");
    }
    try {
      FRC = aCreate();
    } catch (const platform::rtl::Exception& e) {
      FView.SetErrorState(TVektBaseView::kErrorRenderContext);
      FView.SetErrorMsg(e.Message());
      FRC = nullptr;
    }
  }

  TVektBaseView FView;
  TVektControlRoot FRoot;
  RefPtr<ISVGRenderContext> FRC;

 private:
  TProcLoadExternalResource ForwardLoadResource(const TSVGLoadResourceEvent& aEvent) {
    if (!aEvent) return nullptr;
    return [this, aEvent](ISVGReferer* aReferer, const TSVGIri& aIri, platform::rtl::TStream& aStream,
                          TSVGMimeType& aMimeType, bool& aLoaded) {
      aEvent(this, aReferer, aIri, aStream, aMimeType, aLoaded);
    };
  }

  TSVGLogEvent FOnLog;
  TSVGLoadResourceEvent FOnLoadEmbeddedResource;
  TSVGLoadResourceEvent FOnLoadExternalResource;
};

}  // namespace vekt::vcl
