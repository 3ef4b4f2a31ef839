/*
 * Takes a control's SVG from its source to the screen. A changed source leaves a parse pending and
 * a changed display setting a repaint, and both usually ask the control to invalidate. Parse then
 * loads the source into the root that the control's callback supplies, and Render paints that root
 * into the context from another callback. Painting and measuring wait while a parse is pending, so
 * a parse has to come first. A linked document component can also push its document in through
 * SVGDocEvent, without a Parse. Sizes and pointer positions pass through the same padding and
 * scale, which keeps hit tests in line with the picture.
 */
#include "Common/Elements/View.h"

#include <algorithm>
#include <cmath>

#include "Common/Elements/Events.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/RenderToContext.h"
#include "Common/Xml/CompressedStrings.h"
#include "platform/rtl/Encoding.h"

namespace vekt {

using platform::rtl::TEncoding;
using platform::rtl::TMemoryStream;
using platform::rtl::TStream;
using platform::rtl::TStringList;

namespace {

// Nearest integer, halves to even.
double RoundEven(double aValue) { return std::nearbyint(aValue); }

}  // namespace

TVektBaseView::TVektBaseView() {
  // The owning control decides when the view goes, not the count.
  AddRef();
  Init();
}

// The component keeps this view registered, so the view has to sign off before it goes; otherwise
// the next document event would reach a destroyed object.
TVektBaseView::~TVektBaseView() {
  if (FSVGDoc) FSVGDoc->RemoveSVGControl(this);
  FSVGDoc = nullptr;
}

// Repeats the defaults of the field initialisers. The error state, the bounds and the IRI are not
// set here and rely on their own initial values.
void TVektBaseView::Init() {
  FScale = 1.0;
  FNeedsParse = false;
  FBufferQuality = bqHighQuality;
  FNeedsRepaint = false;
  FClipping = false;
  FClearColor = 0;
  // Undefined means that no buffer rectangle has been worked out yet; Render then leaves out the
  // buffer offset.
  FPrevClipRect = TSVGRect::CreateUndefined();
  FRenderOptions = TSVGRenderOptions{sroFilters, sroClippath};
  FAutoViewbox = true;
  FAspectRatioMeetOrSlice = arMeet;
  FAspectRatioAlign = arXMidYMid;
  FPadding = TSVGPadding();
  FWidth = 105.0;
  FHeight = 105.0;
  FFilename.clear();
  FSVG = TStringList();
  FOnInvalidate = nullptr;
  FOnResize = nullptr;
  FOnTryGetRoot = nullptr;
  FOnTryGetRC = nullptr;
  FOnParse = nullptr;
  FOnAfterParse = nullptr;
  FOnPaint = nullptr;
  FOnSVGEvent = nullptr;
}

// Writes the fields directly instead of through the setters, which would invalidate the control
// while it is still being wired up.
void TVektBaseView::Connect(double aWidth, double aHeight, bool aClipping,
                            platform::rtl::TAlphaColor aClearColor, double aScale,
                            TSVGBufferQuality aBufferQuality, TSVGRenderOptions aRenderOptions,
                            bool aAutoViewbox, TSVGAspectRatioMeetOrSlice aAspectRatioMeetOrSlice,
                            TSVGAspectRatioAlign aAspectRatioAlign, const TSVGPadding& aPadding,
                            TProc aProcAfterParse, TProc aProcInvalidate, TProc aProcResize,
                            TProc aProcPaint, TProcSVGEvent aProcSVGEvent,
                            TProcTryGetRoot aProcTryGetRoot, TProcTryGetRC aProcTryGetRC,
                            TProc aProcParse) {
  FWidth = aWidth;
  FHeight = aHeight;
  FClipping = aClipping;
  FClearColor = aClearColor;
  FScale = aScale;
  FBufferQuality = aBufferQuality;
  FRenderOptions = aRenderOptions;
  FAutoViewbox = aAutoViewbox;
  FAspectRatioMeetOrSlice = aAspectRatioMeetOrSlice;
  FAspectRatioAlign = aAspectRatioAlign;
  FPadding = aPadding;
  FOnAfterParse = std::move(aProcAfterParse);
  FOnInvalidate = std::move(aProcInvalidate);
  FOnResize = std::move(aProcResize);
  FOnPaint = std::move(aProcPaint);
  FOnSVGEvent = std::move(aProcSVGEvent);
  FOnTryGetRoot = std::move(aProcTryGetRoot);
  FOnTryGetRC = std::move(aProcTryGetRC);
  FOnParse = std::move(aProcParse);
}

void TVektBaseView::Assign(const TVektBaseView* aSource) {
  // Without this test, assigning a view to itself would leave a parse pending: SVGChange sets the
  // flag, and copying the flag from the same object would keep it.
  if (aSource == this) return;
  if (!aSource) {
    FFilename.clear();
    LinkDoc(nullptr);
    FSVG.Clear();
    FIri = TSVGIri();
    FNeedsParse = false;
    FBufferQuality = bqHighQuality;
    FClipping = false;
    FPrevClipRect = TSVGRect::CreateUndefined();
    FPadding = TSVGPadding();
    FRenderOptions = TSVGRenderOptions{sroFilters, sroClippath};
    FWidth = 105.0;
    FHeight = 105.0;
    FScale = 1.0;
    FAspectRatioMeetOrSlice = arMeet;
    FAspectRatioAlign = arXMidYMid;
    SetAutoViewBox(true);
    // Without a source nothing may stay on show: the drawing of the old
    // source goes with the root's documents.
    if (RefPtr<ISVGRoot> root = Root()) root->Clear();
    // Set even when SetAutoViewBox found nothing to change, so that the next Render wipes the old
    // picture from the buffer.
    FNeedsRepaint = true;
    DoInvalidate();
    return;
  }
  FFilename = aSource->FFilename;
  // Linked for real, so that the component can tell this view when it goes.
  LinkDoc(aSource->FSVGDoc);
  FSVG = aSource->FSVG;
  SVGChange();
  FIri = aSource->FIri;
  FNeedsParse = aSource->FNeedsParse;
  FBufferQuality = aSource->FBufferQuality;
  FNeedsRepaint = aSource->FNeedsRepaint;
  FClipping = aSource->FClipping;
  FPrevClipRect = aSource->FPrevClipRect;
  FPadding = aSource->FPadding;
  FRenderOptions = aSource->FRenderOptions;
  FWidth = aSource->FWidth;
  FHeight = aSource->FHeight;
  FScale = aSource->FScale;
  FAspectRatioMeetOrSlice = aSource->FAspectRatioMeetOrSlice;
  FAspectRatioAlign = aSource->FAspectRatioAlign;
  // Done last and through the setter: if the value differs, the control is invalidated with all
  // the other fields already in place.
  SetAutoViewBox(aSource->FAutoViewbox);
}

// ---------------------------------------------------------------------------
// The root a control shows

void TVektBaseView::ConnectRoot(ISVGRoot& aRoot) {
  // EventRoot tests sroEvents on the root and not on the view, so pointer input depends on the
  // options the root holds.
  aRoot.SetRenderOptions(FRenderOptions);
  TVektBaseView* view = this;
  aRoot.SetOnEvent([view](ISVGEvent* aEvent, const std::string& aValue) { view->DoSVGEvent(aEvent, aValue); });
}

// The view itself sets only the event handler; the other three are cleared on behalf of whoever
// set them on the root.
void TVektBaseView::DisconnectRoot(ISVGRoot& aRoot) {
  aRoot.SetOnEvent(nullptr);
  aRoot.SetOnLogMsg(nullptr);
  aRoot.SetOnLoadEmbeddedResource(nullptr);
  aRoot.SetOnLoadExternalResource(nullptr);
}

// ---------------------------------------------------------------------------
// Callback forwarders

void TVektBaseView::DoInvalidate() {
  if (FOnInvalidate) FOnInvalidate();
}

void TVektBaseView::DoResize() {
  if (FOnResize) FOnResize();
}

// A connected callback replaces ParseInternal entirely. Parse does not clear the pending flag
// after a successful return, so the callback has to load through one of the ParseInternal variants
// or reset the flag itself.
void TVektBaseView::DoParse() {
  if (FOnParse)
    FOnParse();
  else
    ParseInternal();
}

void TVektBaseView::DoAfterParse() {
  // The element named by the fragment can be selected only once the document is loaded, and it is
  // selected before the callback so that the control already finds the final selection.
  if (RefPtr<ISVGRoot> root = Root()) root->SelectSVG(FIri);
  if (FOnAfterParse) FOnAfterParse();
}

void TVektBaseView::DoSVGEvent(ISVGEvent* aEvent, const std::string& aValue) {
  if (FOnSVGEvent) FOnSVGEvent(aEvent, aValue);
}

bool TVektBaseView::DoTryGetRoot(RefPtr<ISVGRoot>& aRoot) {
  aRoot = nullptr;
  if (!FOnTryGetRoot) return false;
  // Success takes both a True answer and a filled pointer, so a caller that tests the result can
  // use the root without a null check.
  return FOnTryGetRoot(aRoot) && aRoot;
}

bool TVektBaseView::DoTryGetRC(RefPtr<ISVGRenderContext>& aRenderContext) {
  aRenderContext = nullptr;
  if (!FOnTryGetRC) return false;
  try {
    if (FOnTryGetRC(aRenderContext) && aRenderContext) return true;
  } catch (const Exception& e) {
    // The control then shows the message instead of the drawing.
    FErrorState = kErrorRenderContext;
    FErrorMsg = e.Message();
  }
  // Reached after a refusal and after an exception alike; drops whatever the callback may have
  // left in the argument.
  aRenderContext = nullptr;
  return false;
}

// Asks the control anew at each call. The returned reference keeps the root alive for the caller's
// scope, even if a callback makes the control let go of it meanwhile.
RefPtr<ISVGRoot> TVektBaseView::Root() {
  RefPtr<ISVGRoot> root;
  DoTryGetRoot(root);
  return root;
}

// ---------------------------------------------------------------------------
// Source and parsing

void TVektBaseView::Parse() {
  if (!FNeedsParse) return;
  try {
    DoParse();
  } catch (const Exception& e) {
    FErrorState = kErrorParse;
    FErrorMsg = e.Message();
    // Loading clears the flag itself, but a failure before that point, such as a component that
    // cannot be opened, would leave it set and the same bad source would be tried again at each
    // Parse.
    FNeedsParse = false;
  }
}

void TVektBaseView::ParseInternal() {
  // A linked component takes precedence even when it ends up showing nothing: the lines and the
  // file name are not tried after it.
  if (FSVGDoc) {
    if (!FSVGDoc->GetActive())
      FSVGDoc->SetActive(true);  // its open notification shows it here
    else
      ParseInternal(static_cast<ISVGDoc*>(FSVGDoc));
    return;
  }
  if (!FSVG.IsEmpty()) {
    ParseInternal(FSVG);
    return;
  }
  if (!FFilename.empty()) ParseInternal(FFilename);
}

template <class Load>
void TVektBaseView::ParseIntoRoot(Load&& aLoad) {
  RefPtr<ISVGRoot> root = Root();
  // Returns with the pending flag untouched, so the parse is still due when the control has a
  // root.
  if (!root) return;
  root->Clear();
  // Reset before loading: a load that raises leaves no parse pending and
  // a repaint of the now empty root.
  FNeedsParse = false;
  FErrorState = 0;
  FErrorMsg.clear();
  FNeedsRepaint = true;
  FParser.InitStats();
  // An exception from the load skips DoAfterParse and travels up to Parse, which records it as the
  // error state.
  aLoad(*root);
  DoAfterParse();
}

void TVektBaseView::ParseInternal(TStream& aStream) {
  ParseIntoRoot([&](ISVGRoot& aRoot) { FParser.Parse(aStream, &aRoot, nullptr); });
}

void TVektBaseView::ParseInternal(const std::string& aFileName) {
  // The document is named by the expanded path, so that relative
  // references resolve from the file's folder.
  ParseIntoRoot([&](ISVGRoot& aRoot) {
    FParser.Parse(SVGFileIri(aFileName).FilePath(), &aRoot, nullptr);
  });
}

void TVektBaseView::ParseInternal(const TStringList& aStrings) {
  ParseIntoRoot([&](ISVGRoot& aRoot) { FParser.Parse(aStrings, &aRoot); });
}

void TVektBaseView::ParseInternal(ISVGDoc* aDoc) {
  if (!aDoc) return;
  // Activation reports back through SVGDocEvent, and SVGDocChange takes the document over there;
  // going on from here would show it a second time.
  if (!aDoc->GetActive()) {
    aDoc->SetActive(true);
    return;
  }
  // The component holds the parsed document: showing it again is what a
  // new parse means here, into a root cleared of the previous source.
  ParseIntoRoot([&](ISVGRoot& aRoot) { TakeOverDoc(aRoot, aDoc); });
  DoInvalidate();
}

void TVektBaseView::TakeOverDoc(ISVGRoot& aRoot, ISVGDoc* aDoc) {
  // A root that already has a current document keeps that object and only gets another DOM and
  // IRI; otherwise a new document is added. Both branches set the IRI before SelectDoc, which
  // finds the document by it.
  RefPtr<ISVGXMLDocument> current = aRoot.GetDoc();
  if (!current) {
    RefPtr<ISVGXMLDocument> doc = aRoot.CreateSVGXMLDocument(false);
    doc->SetIri(aDoc->GetIri());
    doc->SetDOMDocument(aDoc->GetDOMDocument());
    aRoot.DocAdd(doc.get());
  } else {
    current->SetDOMDocument(aDoc->GetDOMDocument());
    current->SetIri(aDoc->GetIri());
  }
  aRoot.SelectDoc(aDoc->GetIri());
}

void TVektBaseView::SVGDocChange() {
  RefPtr<ISVGRoot> root = Root();
  // The active-change event also arrives here when the component is closed; the method then stops
  // and the root keeps what it shows.
  if (!root || !FSVGDoc || !FSVGDoc->GetActive()) return;
  TakeOverDoc(*root, FSVGDoc);
  // The component's document is in the root now, so a parse still pending would only load it
  // again.
  FNeedsParse = false;
  FNeedsRepaint = true;
  // What is shown now is the component's document: an error of an earlier
  // source no longer applies.
  FErrorState = 0;
  FErrorMsg.clear();
  DoInvalidate();
}

void TVektBaseView::SVGDocEvent(ISVGDoc* aDoc, TSVGDocEvent aEvent,
                                TSVGDocEventParam /*aParam*/) {
  switch (aEvent) {
    case svgActiveChange:
      SVGDocChange();
      break;
    case svgFree:
      // The component is going: forget it without calling it back.
      if (FSVGDoc && static_cast<ISVGDoc*>(FSVGDoc) == aDoc) FSVGDoc = nullptr;
      break;
    case svgUpdate:
      break;
  }
}

void TVektBaseView::LinkDoc(TVektCustomDoc* aValue) {
  // Linking the same component again must not register the view twice. Below, the field changes
  // before the registration, so an event sent during it would already meet the new link.
  if (aValue == FSVGDoc) return;
  if (FSVGDoc) FSVGDoc->RemoveSVGControl(this);
  FSVGDoc = aValue;
  if (FSVGDoc) FSVGDoc->AddSVGControl(this);
}

void TVektBaseView::SetSVGDoc(TVektCustomDoc* aValue) {
  if (aValue == FSVGDoc) return;
  LinkDoc(aValue);
  // An active component is shown at once, without waiting for a Parse.
  SVGDocChange();
  // An inactive component is a source still to be opened: the next Parse
  // activates it.
  if (FSVGDoc && !FSVGDoc->GetActive()) {
    FNeedsParse = true;
    DoInvalidate();
  }
}

void TVektBaseView::SVGChange() {
  FNeedsParse = true;
  DoInvalidate();
}

void TVektBaseView::SetSVG(const TStringList& aValue) {
  // Only the path is emptied, since the lines come from no file; the fragment still names the
  // element that DoAfterParse selects.
  FIri.SetPath("");
  FSVG.SetText(aValue.Text());
  SVGChange();
}

void TVektBaseView::SetFilename(const std::string& aValue) {
  // The same name again does nothing, so reloading a file that changed on disk takes
  // SetNeedsParse(true).
  if (aValue == FFilename) return;
  // The element id (the fragment) is kept: it may have been set first.
  const std::string rootID = FIri.GetFragment();
  FIri = aValue.empty() ? TSVGIri() : SVGFileIri(aValue);
  FIri.SetFragment(rootID);
  FFilename = aValue;
  FNeedsParse = true;
  DoInvalidate();
}

void TVektBaseView::SetRootID(const std::string& aValue) {
  if (aValue == FIri.GetFragment()) return;
  FIri.SetFragment(aValue);
  // With a parse pending the root does not hold the new source yet, and DoAfterParse will make the
  // selection. Otherwise the loaded document only needs another element selected, not a new parse.
  if (!FNeedsParse) {
    if (RefPtr<ISVGRoot> root = Root()) root->SelectSVG(FIri);
  }
  FNeedsRepaint = true;
  DoInvalidate();
}

void TVektBaseView::SVGWriteCompressed(TStream& aStream) { CompressStringList(FSVG, aStream); }

void TVektBaseView::SVGReadCompressed(TStream& aStream) {
  try {
    DecompressStringList(aStream, FSVG);
  } catch (...) {
    // The old lines may be gone by now, so the drawing has to be parsed anew even though the
    // exception goes on to the caller.
    SVGChange();
    throw;
  }
  SVGChange();
}

// ---------------------------------------------------------------------------
// Painting and sizes

double TVektBaseView::InnerWidth() const {
  // A width of 210 with 5 of padding on either side and a scale of 2 gives (210 - 5 - 5) / 2 = 100
  // units. Padding wider than the view makes the result negative.
  return (FWidth - FPadding.Left - FPadding.Right) / EffectiveScale();
}

double TVektBaseView::InnerHeight() const {
  return (FHeight - FPadding.Top - FPadding.Bottom) / EffectiveScale();
}

TSVGPoint TVektBaseView::ToDrawing(double aX, double aY) const {
  // Takes off the padding before dividing, because padding is in device pixels: with a left
  // padding of 5 and a scale of 2, a pointer at x 25 is at (25 - 5) / 2 = 10 in the drawing.
  const double s = EffectiveScale();
  return SVGPoint((aX - FPadding.Left) / s, (aY - FPadding.Top) / s);
}

void TVektBaseView::Render(const TSVGMatrix& aMatrix) {
  if (FNeedsParse || !FNeedsRepaint) return;
  RefPtr<ISVGRoot> root = Root();
  if (!root) return;
  // Cleared before the context is requested, so a context that cannot be made or a scene that does
  // not begin is not tried again until something marks a new repaint.
  FNeedsRepaint = false;
  RefPtr<ISVGRenderContext> rc;
  if (!DoTryGetRC(rc)) return;
  // The context exists now: a failure to make one earlier is over.
  if (FErrorState == kErrorRenderContext) {
    FErrorState = 0;
    FErrorMsg.clear();
  }
  TSVGSceneScope scene(rc.get());
  if (!scene.Begun()) return;
  // Runs for an empty root too, which removes the previous drawing from the buffer.
  rc->Clear(0);
  if (!root->GetIsEmpty()) {
    // The block closes before scene.End, so the render state scope is finished while the scene is
    // still open.
    TSVGRenderStateScope state(root.get(), {rspRCMatrix}, rc.get());
    const double s = EffectiveScale();
    // The clip offset is in device pixels and therefore goes outside the scale: with a scale of 2
    // and a clip starting at 30, drawing x 40 lands at 40 * 2 - 30 = 50 in the buffer.
    rc->MultiplyMatrix(aMatrix);
    if (!FPrevClipRect.IsUndefined())
      rc->MultiplyMatrix(TSVGMatrix::CreateTranslation(-FPrevClipRect.Left, -FPrevClipRect.Top));
    rc->MultiplyMatrix(TSVGMatrix::CreateScaling(s, s));
    // The size is passed in drawing units because the scale is already in the matrix; passing
    // device pixels would apply the scale twice.
    SVGRenderToRenderContext(root.get(), rc.get(), InnerWidth(), InnerHeight(), FRenderOptions, FAutoViewbox,
                             FAspectRatioAlign, FAspectRatioMeetOrSlice);
  }
  scene.End();
}

bool TVektBaseView::CalcBufferSize(const TSVGRect& aRect, const TSVGRect& aParentClipRect,
                                   TSVGRect& aNewRect) {
  const TSVGRect full = TSVGRect::Create(0, 0, aRect.GetWidth(), aRect.GetHeight());
  TSVGRect clip = full;
  if (FClipping) {
    TSVGRect visible =
        TSVGRect::Create(0, 0, aParentClipRect.GetWidth(), aParentClipRect.GetHeight());
    // Moves the parent's visible area into the control's own coordinates. A control 200 by 100 at
    // x -30 in a parent area of 150 by 80 gets 30..180 across and 0..80 down, and the intersection
    // with the full control leaves just that part to buffer.
    visible.Offset(-aRect.Left, -aRect.Top);
    clip = TSVGRect::Intersect(full, visible);
  }
  // Whole pixels, with the edges put in ascending order whatever order the intersection gave them.
  aNewRect = TSVGRect::Create(RoundEven(std::min(clip.Left, clip.Right)),
                              RoundEven(std::min(clip.Top, clip.Bottom)),
                              RoundEven(std::max(clip.Left, clip.Right)),
                              RoundEven(std::max(clip.Top, clip.Bottom)));
  // A moved corner counts only for a clipped control. Scrolling it from 30..180 to 40..190 keeps
  // the width at 150 but exposes another part of the drawing, so the buffer has to be painted
  // again.
  const bool changed =
      aNewRect.GetWidth() != FPrevClipRect.GetWidth() ||
      aNewRect.GetHeight() != FPrevClipRect.GetHeight() ||
      (aNewRect.TopLeft() != FPrevClipRect.TopLeft() && clip != full);
  if (changed) FNeedsRepaint = true;
  // Stored even when nothing counted as changed, since Render takes its offset from this
  // rectangle.
  FPrevClipRect = aNewRect;
  return changed;
}

void TVektBaseView::CalcSize() {
  if (FNeedsParse) return;
  RefPtr<ISVGRoot> root = Root();
  if (!root) return;
  const TSVGRect size = TSVGRect::Scale(
      root->CalcIntrinsicSize(TSVGRect::Create(0, 0, InnerWidth(), InnerHeight())),
      EffectiveScale());
  // Written as a negated test so that an edge that is not a number also ends here, as an empty
  // size does, and the view keeps its size.
  if (!(size.Left < size.Right && size.Top < size.Bottom)) return;
  // The padding is added after scaling: an intrinsic width of 100 at scale 2 with 5 on either side
  // makes the view 210 wide, from which InnerWidth gets back 100.
  FWidth = RoundEven(size.GetWidth() + FPadding.Left + FPadding.Right);
  FHeight = RoundEven(size.GetHeight() + FPadding.Top + FPadding.Bottom);
  // Called even if the size came out the same, so a resize callback that calls CalcSize again
  // needs its own guard against recursion.
  DoResize();
}

void TVektBaseView::CalcSizeScreen(ISVGRenderContext* aRenderContext) {
  if (FNeedsParse || !aRenderContext) return;
  RefPtr<ISVGRoot> root = Root();
  if (!root) return;
  FBoundsRect = TSVGRect::Scale(
      root->CalcSizeScreen(aRenderContext, TSVGRect::Create(0, 0, InnerWidth(), InnerHeight())),
      EffectiveScale());
}

TSVGRect TVektBaseView::GetContentBounds() {
  RefPtr<ISVGRenderContext> rc;
  // Without a context, or while a parse is pending, the bounds of the last successful measurement
  // are returned. Asking for the context can also set the error state.
  if (DoTryGetRC(rc)) CalcSizeScreen(rc.get());
  return FBoundsRect;
}

// ---------------------------------------------------------------------------
// Hit testing and pointer input

RefPtr<ISVGObject> TVektBaseView::ObjectAtPt(const TSVGPoint& aPt, bool aIfHitTest) {
  RefPtr<ISVGRoot> root = Root();
  if (!root) return nullptr;
  return SVGObjectAt(root.get(), ToDrawing(aPt.X, aPt.Y), aIfHitTest);
}

RefPtr<ISVGRoot> TVektBaseView::EventRoot() {
  RefPtr<ISVGRoot> root = Root();
  // Without sroEvents the root counts as absent: the mouse methods then answer False, as if no
  // listener had cancelled anything.
  if (!root || !root->GetRenderOptions().Contains(sroEvents)) return nullptr;
  return root;
}

// The entry routines answer True when the default action may proceed.
bool TVektBaseView::MouseDown(TMouseButton aButton, TShiftState aShift, double aClientX,
                              double aClientY, double aScreenX, double aScreenY) {
  RefPtr<ISVGRoot> root = EventRoot();
  if (!root) return false;
  // Only the client position is converted to drawing units; the screen position goes to the event
  // as it came.
  const TSVGPoint pt = ToDrawing(aClientX, aClientY);
  return !SVGMouseDown(aButton, aShift, pt.X, pt.Y, aScreenX, aScreenY, root.get());
}

bool TVektBaseView::MouseMove(TShiftState aShift, double aClientX, double aClientY,
                              double aScreenX, double aScreenY) {
  RefPtr<ISVGRoot> root = EventRoot();
  if (!root) return false;
  const TSVGPoint pt = ToDrawing(aClientX, aClientY);
  return !SVGMouseMove(aShift, pt.X, pt.Y, aScreenX, aScreenY, root.get());
}

bool TVektBaseView::MouseUp(TMouseButton aButton, TShiftState aShift, double aClientX,
                            double aClientY, double aScreenX, double aScreenY) {
  RefPtr<ISVGRoot> root = EventRoot();
  if (!root) return false;
  const TSVGPoint pt = ToDrawing(aClientX, aClientY);
  return !SVGMouseUp(aButton, aShift, pt.X, pt.Y, aScreenX, aScreenY, root.get());
}

// ---------------------------------------------------------------------------
// Properties

uint32_t TVektBaseView::GetAnimationTime() {
  RefPtr<ISVGRoot> root = Root();
  return root ? root->GetAnimationTime() : 0;
}

void TVektBaseView::SetAnimationTime(uint32_t aValue) {
  // Sets no repaint flag; Render paints the new time only once one is set.
  if (RefPtr<ISVGRoot> root = Root()) root->SetAnimationTime(aValue);
}

bool TVektBaseView::GetHasAnimations() {
  RefPtr<ISVGRoot> root = Root();
  return root && (root->HasSMILAnimation() || root->HasCSSAnimation());
}

const TStringList* TVektBaseView::GetElementIndex() {
  RefPtr<ISVGRoot> root = Root();
  if (!root) return nullptr;
  // Parse, not DoParse: a failure is kept as the error state rather than
  // lost (the parse is no longer pending afterwards).
  Parse();
  if (root->GetIsEmpty()) return nullptr;
  // The list belongs to the root, and the local reference ends here: the pointer is good only
  // while the control keeps the root and its document, so it should not be held across another
  // parse.
  return &root->GetElementIndex();
}

void TVektBaseView::SetAspectRatioAlign(TSVGAspectRatioAlign aValue) {
  // An unchanged value costs no repaint, here and in the setters below. A changed one needs no
  // parse either, because the loaded document stays as it is and only its display differs.
  if (aValue == FAspectRatioAlign) return;
  FAspectRatioAlign = aValue;
  FNeedsRepaint = true;
  DoInvalidate();
}

void TVektBaseView::SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue) {
  if (aValue == FAspectRatioMeetOrSlice) return;
  FAspectRatioMeetOrSlice = aValue;
  FNeedsRepaint = true;
  DoInvalidate();
}

void TVektBaseView::SetAutoViewBox(bool aValue) {
  if (aValue == FAutoViewbox) return;
  FAutoViewbox = aValue;
  FNeedsRepaint = true;
  DoInvalidate();
}

void TVektBaseView::SetClearColor(platform::rtl::TAlphaColor aValue) {
  if (aValue == FClearColor) return;
  FClearColor = aValue;
  FNeedsRepaint = true;
  DoInvalidate();
}

void TVektBaseView::SetClipping(bool aValue) {
  if (aValue == FClipping) return;
  // CalcBufferSize reads this field, so the buffer rectangle itself follows at its next call.
  FClipping = aValue;
  FNeedsRepaint = true;
  DoInvalidate();
}

void TVektBaseView::SetRenderOptions(TSVGRenderOptions aValue) {
  if (aValue == FRenderOptions) return;
  FRenderOptions = aValue;
  FNeedsRepaint = true;
  DoInvalidate();
}

void TVektBaseView::SetBufferQuality(TSVGBufferQuality aValue) {
  if (aValue == FBufferQuality) return;
  FBufferQuality = aValue;
  // No repaint is marked here; that is left to the next CalcBufferSize, which compares its result
  // with a rectangle that is now undefined.
  FPrevClipRect = TSVGRect::CreateUndefined();
  DoInvalidate();
}

}  // namespace vekt
