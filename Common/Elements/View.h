#pragma once
// The control view: the widget-set independent half of every control that
// shows an SVG.
//
// The owning control creates one view, wires it to itself with Connect (its
// size, display settings and callbacks) and forwards to it the source (a
// linked document component, SVG text lines or a file name), parse and
// paint requests, size calculations and pointer input. The view never owns
// a root or a render context: it asks the control for them through the
// callbacks each time. It owns its SAX parser, the SVG lines and the parse,
// repaint and error state.
//
// Lifetime: the control owns the view and destroys it; the reference count
// never does (the view holds one reference to itself), so a control may
// keep it as a plain member or behind a unique_ptr, and passing the view as
// ISVGControl to a document component does not transfer ownership.

#include <cstdint>
#include <functional>
#include <string>

#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Elements/DocumentComponent.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace vekt {

// Inner margin of a view in device pixels.
struct TSVGPadding {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  void Init(double aLeft, double aTop, double aRight, double aBottom) {
    Left = aLeft;
    Top = aTop;
    Right = aRight;
    Bottom = aBottom;
  }
  bool operator==(const TSVGPadding&) const = default;
};

// Control callbacks. The two TryGet callbacks answer True when they filled
// their argument.
using TProc = std::function<void()>;
using TProcTryGetRoot = std::function<bool(RefPtr<ISVGRoot>& aRoot)>;
using TProcTryGetRC = std::function<bool(RefPtr<ISVGRenderContext>& aRenderContext)>;

class TVektBaseView : public TInterfacedObject, public virtual ISVGControl {
 public:
  // Error states: the last parse raised, or the control could not create
  // its render context.
  static constexpr int32_t kErrorParse = 100;
  static constexpr int32_t kErrorRenderContext = 200;

  TVektBaseView();
  // Unlinks the view from its document component.
  ~TVektBaseView() override;
  TVektBaseView(const TVektBaseView&) = delete;
  TVektBaseView& operator=(const TVektBaseView&) = delete;

  // Stores the settings and callbacks; nothing is notified or flagged.
  void Connect(double aWidth, double aHeight, bool aClipping, platform::rtl::TAlphaColor aClearColor,
               double aScale, TSVGBufferQuality aBufferQuality, TSVGRenderOptions aRenderOptions,
               bool aAutoViewbox, TSVGAspectRatioMeetOrSlice aAspectRatioMeetOrSlice,
               TSVGAspectRatioAlign aAspectRatioAlign, const TSVGPadding& aPadding,
               TProc aProcAfterParse, TProc aProcInvalidate, TProc aProcResize, TProc aProcPaint,
               TProcSVGEvent aProcSVGEvent, TProcTryGetRoot aProcTryGetRoot,
               TProcTryGetRC aProcTryGetRC, TProc aProcParse);

  // Copies the source, the display settings and the flags of aSource; the
  // clear colour, error state, bounds and callbacks stay. With a linked
  // document component the view links itself to it as well. A null source
  // resets those fields to their defaults (nothing shown, no parse pending).
  void Assign(const TVektBaseView* aSource);

  // ---- The root a control shows ----
  // Gives aRoot the view's render options and event forwarder.
  void ConnectRoot(ISVGRoot& aRoot);
  // Clears the handlers of a root a control no longer shows: it may live on
  // elsewhere and must not call into a view or control that is gone.
  static void DisconnectRoot(ISVGRoot& aRoot);

  // ---- Callback forwarders (no effect, or False, without the callback) ----
  void DoInvalidate();
  void DoResize();
  // The control's parse callback when connected, else ParseInternal().
  void DoParse();
  void DoAfterParse();
  void DoSVGEvent(ISVGEvent* aEvent, const std::string& aValue);
  bool DoTryGetRoot(RefPtr<ISVGRoot>& aRoot);
  bool DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext);

  // ---- Source ----
  // Parses when a parse is pending. A failure of the library's exception
  // class is kept as error state 100 with its message.
  void Parse();
  // From the linked component, the SVG lines or the file name, in that
  // order; nothing without a source.
  void ParseInternal();
  // Each clears the root, resets the flags and error state, loads the input
  // into a new document of the root and runs DoAfterParse. Nothing happens
  // without a root (or for an empty stream).
  void ParseInternal(platform::rtl::TStream& aStream);
  void ParseInternal(const std::string& aFileName);
  void ParseInternal(const platform::rtl::TStringList& aStrings);
  // Shows the component's document (a fresh take-over into a cleared root)
  // when the component is active; an inactive one is activated, which
  // shows it through its open notification.
  void ParseInternal(ISVGDoc* aDoc);

  // ---- Painting and sizes ----
  // Paints the root into the control's render context when a repaint is
  // pending and no parse is: begins a scene, clears it, and paints the
  // drawing fitted to the view size less padding, under aMatrix, the
  // buffer's offset and the scale. A render context callback that raises
  // sets error state 200 with its message.
  void Render(const TSVGMatrix& aMatrix);
  // The device rectangle to buffer for a control at aRect in a parent whose
  // visible part is aParentClipRect; True (and a repaint pending) when it
  // differs from the last one.
  bool CalcBufferSize(const TSVGRect& aRect, const TSVGRect& aParentClipRect, TSVGRect& aNewRect);
  // Sizes the view to the drawing's intrinsic size plus padding and tells
  // the control.
  void CalcSize();
  // Updates the content bounds from the root's screen size.
  void CalcSizeScreen(ISVGRenderContext* aRenderContext);
  // The content bounds, updated when the control has a render context.
  TSVGRect GetContentBounds();

  // ---- Hit testing and pointer input (control coordinates) ----
  RefPtr<ISVGObject> ObjectAtPt(const TSVGPoint& aPt, bool aIfHitTest);
  // True when an event listener cancelled the default action.
  bool MouseDown(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                 double aScreenX, double aScreenY);
  bool MouseMove(TShiftState aShift, double aClientX, double aClientY, double aScreenX,
                 double aScreenY);
  bool MouseUp(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
               double aScreenX, double aScreenY);

  // ---- Stored form of the SVG lines (the property "SVGComp") ----
  void SVGWriteCompressed(platform::rtl::TStream& aStream);
  // Replaces the lines (a parse becomes pending, also when the data turns
  // out to be bad, and the lines are then empty).
  void SVGReadCompressed(platform::rtl::TStream& aStream);

  // ISVGControl: what a linked document component tells the view.
  void SVGDocEvent(ISVGDoc* aDoc, TSVGDocEvent aEvent, TSVGDocEventParam aParam) override;

  // ---- Properties ----
  uint32_t GetAnimationTime();
  void SetAnimationTime(uint32_t aValue);
  TSVGAspectRatioAlign GetAspectRatioAlign() const { return FAspectRatioAlign; }
  void SetAspectRatioAlign(TSVGAspectRatioAlign aValue);
  TSVGAspectRatioMeetOrSlice GetAspectRatioMeetOrSlice() const { return FAspectRatioMeetOrSlice; }
  void SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue);
  bool GetAutoViewbox() const { return FAutoViewbox; }
  void SetAutoViewBox(bool aValue);
  TSVGBufferQuality GetBufferQuality() const { return FBufferQuality; }
  void SetBufferQuality(TSVGBufferQuality aValue);
  platform::rtl::TAlphaColor GetClearColor() const { return FClearColor; }
  void SetClearColor(platform::rtl::TAlphaColor aValue);
  bool GetClipping() const { return FClipping; }
  void SetClipping(bool aValue);
  TSVGRenderOptions GetRenderOptions() const { return FRenderOptions; }
  void SetRenderOptions(TSVGRenderOptions aValue);
  // The current document's id index, after a pending parse; null without a
  // root or a current document.
  const platform::rtl::TStringList* GetElementIndex();
  int32_t GetErrorState() const { return FErrorState; }
  void SetErrorState(int32_t aValue) { FErrorState = aValue; }
  const std::string& GetErrorMsg() const { return FErrorMsg; }
  void SetErrorMsg(const std::string& aValue) { FErrorMsg = aValue; }
  const TSVGIri& GetIri() const { return FIri; }
  void SetIri(const TSVGIri& aValue) { FIri = aValue; }
  bool GetHasAnimations();
  bool GetNeedsRepaint() const { return FNeedsRepaint; }
  void SetNeedsRepaint(bool aValue) { FNeedsRepaint = aValue; }
  bool GetNeedsParse() const { return FNeedsParse; }
  void SetNeedsParse(bool aValue) { FNeedsParse = aValue; }
  const TSVGPadding& GetPadding() const { return FPadding; }
  void SetPadding(const TSVGPadding& aValue) { FPadding = aValue; }
  TSVGSaxParser& GetSVGParser() { return FParser; }
  const TSVGRect& GetPrevClipRect() const { return FPrevClipRect; }
  // The fragment of the IRI: the id of the element shown instead of the
  // whole document.
  std::string GetRootID() const { return FIri.GetFragment(); }
  void SetRootID(const std::string& aValue);
  double GetScale() const { return FScale; }
  void SetScale(double aValue) { FScale = aValue; }
  double GetWidth() const { return FWidth; }
  void SetWidth(double aValue) { FWidth = aValue; }
  double GetHeight() const { return FHeight; }
  void SetHeight(double aValue) { FHeight = aValue; }
  const std::string& GetFilename() const { return FFilename; }
  void SetFilename(const std::string& aValue);
  const platform::rtl::TStringList& GetSVG() const { return FSVG; }
  // The text of aValue replaces the lines; the IRI loses its path.
  void SetSVG(const platform::rtl::TStringList& aValue);
  TVektCustomDoc* GetSVGDoc() const { return FSVGDoc; }
  // Unlinks from the old component, links to the new one and shows its
  // document when it is active.
  void SetSVGDoc(TVektCustomDoc* aValue);

 private:
  void Init();
  // The lines changed: a parse is pending.
  void SVGChange();
  // Shows the linked component's document when it is active.
  void SVGDocChange();
  // Takes over the component's DOM document into the root and selects it.
  void TakeOverDoc(ISVGRoot& aRoot, ISVGDoc* aDoc);
  // Steps shared by the ParseInternal variants that load into the root:
  // nothing without a root, else clear it, reset the flags, load, and
  // DoAfterParse.
  template <class Load>
  void ParseIntoRoot(Load&& aLoad);
  // Moves the view's link (and registration) to another component; the
  // new component's document is not taken over.
  void LinkDoc(TVektCustomDoc* aValue);
  // The control's root; null when it has none.
  RefPtr<ISVGRoot> Root();
  // 1 for a scale of 0.
  double EffectiveScale() const { return FScale == 0 ? 1.0 : FScale; }
  // The view size less padding, in drawing units.
  double InnerWidth() const;
  double InnerHeight() const;
  TSVGPoint ToDrawing(double aX, double aY) const;
  RefPtr<ISVGRoot> EventRoot();

  TSVGIri FIri;
  TSVGSaxParser FParser;
  int32_t FErrorState = 0;
  std::string FErrorMsg;
  bool FNeedsRepaint = false;
  bool FClipping = false;
  platform::rtl::TAlphaColor FClearColor = 0;
  TSVGRect FPrevClipRect = TSVGRect::CreateUndefined();
  double FWidth = 105;
  double FHeight = 105;
  double FScale = 1;
  bool FNeedsParse = false;
  TSVGBufferQuality FBufferQuality = bqHighQuality;
  TSVGRenderOptions FRenderOptions{sroFilters, sroClippath};
  bool FAutoViewbox = true;
  TSVGAspectRatioMeetOrSlice FAspectRatioMeetOrSlice = arMeet;
  TSVGAspectRatioAlign FAspectRatioAlign = arXMidYMid;
  TSVGRect FBoundsRect;
  TSVGPadding FPadding;
  std::string FFilename;
  platform::rtl::TStringList FSVG;
  // Not owned; the component clears it (svgFree) before it goes.
  TVektCustomDoc* FSVGDoc = nullptr;
  TProc FOnInvalidate;
  TProc FOnResize;
  TProcTryGetRoot FOnTryGetRoot;
  TProcTryGetRC FOnTryGetRC;
  TProc FOnParse;
  TProc FOnAfterParse;
  TProc FOnPaint;
  TProcSVGEvent FOnSVGEvent;
};

}  // namespace vekt
