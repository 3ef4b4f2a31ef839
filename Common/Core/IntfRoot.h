#pragma once
// The document root, the SVG XML document, the document component and the
// control view's links, DOM-style events and the event manager.
//
// As everywhere in the interfaces: interface parameters are borrowed raw
// pointers, interface results are RefPtr.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Diagnostics.h"
#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfPathData.h"
#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfText.h"
#include "Common/Core/Iri.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/Timing.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

using platform::rtl::TMouseButton;
using platform::rtl::TShiftState;
using platform::xml::IXMLDocument;
using platform::xml::IXMLNode;

struct ISVGElement;
struct ISVGObject;
struct ISVGObjectCache;
struct ISVG;
struct ISVGGroup;
struct ISVGUse;
struct ISVGImage;
struct ISVGPath;
struct ISVGText;
struct ISVGRect;
struct ISVGFilter;
struct ISVGClipPath;
struct ISVGMask;
struct ISVGAttribute;
struct ICSSStyleSheet;
struct ISMILTimedElement;
struct ISMILTimeContainer;
struct ISVGRoot;
// The walk's render state as one record (Common/Elements/RenderState.h).
struct TSVGRenderState;
struct ISVGXMLDocument;
struct ISVGReferer;
struct ISVGEvent;
struct ISVGControl;
struct TSVGStyleAttributeRec;
struct ISVGStyleAttributes;

using TSVGEventTypeSet = TSet<TSVGEventType>;

// What a root tells its observers.
enum TSVGRootEvent : uint8_t {
  reFrameUpdate,
  reAnimationTimerConnect,
  reAnimationTimerDisconnect,
  reException
};

// How a tree walk renders: compute caches only, recompute everything, or
// outline each object's screen box for debugging.
enum TSVGRenderSettings : uint8_t { rsCalcCache, rsFullrender, rsDebugging };
using TSVGRenderMode = TSet<TSVGRenderSettings>;

// Whether a render hook is called while measuring or while painting.
enum TSVGRenderStage : uint8_t { rsMeasuring, rsPainting };

// What a document component tells its linked views.
enum TSVGDocEvent : uint8_t { svgActiveChange, svgFree, svgUpdate };
enum TSVGDocEventParam : uint8_t { svgpNone, svgpOpen, svgpClose };

// Callbacks of the root and of the element tree.
using TProcLoadExternalResource =
    std::function<void(ISVGReferer* aReferer, const TSVGIri& aIri, platform::rtl::TStream& aStream,
                       TSVGMimeType& aMimeType, bool& aLoaded)>;
using TProcLoadEmbeddedResource = TProcLoadExternalResource;
using TProcLogMsg =
    std::function<void(ISVGRoot* aRoot, ISVGXMLDocument* aDocument, const std::string& aMsg)>;
// Receives every logged message with its kind (plain messages as
// dkMessage).
using TProcDiagnostic =
    std::function<void(ISVGRoot* aRoot, ISVGXMLDocument* aDocument, const TSVGDiagnostic& aDiagnostic)>;
// The stream is the root's, made for this call: the procedure may take its
// bytes.
using TProcLoadResource =
    std::function<void(ISVGRoot* aRoot, TSVGMimeType aMimeType, platform::rtl::TStream& aStream)>;
using TProcFindElement = std::function<void(ISVGRoot* aRoot, ISVGElement* aElement)>;
using TProcSVGElement = std::function<void(ISVGElement* aElement)>;
// Draws a shape's geometry into the context the paint server prepared.
using TProcDrawGeometry = std::function<void(ISVGRenderContext* aRenderContext)>;
using TProcSVGEvent = std::function<void(ISVGEvent* aEvent, const std::string& aValue)>;
using TProcRenderSVGObject = std::function<void(ISVGObject* aSVGObject,
                                                ISVGObjectCache* aParentCache,
                                                TSVGRenderStage aStage, bool& IsRendered)>;

struct ISVGEvent : virtual IInterface {
  virtual bool GetBubbles() = 0;
  virtual bool GetCancelable() = 0;
  virtual RefPtr<ISVGElement> GetCurrentTarget() = 0;
  virtual TSVGEventPhase GetEventPhase() = 0;
  virtual TSVGEventType GetEventType() = 0;
  virtual RefPtr<ISVGElement> GetTarget() = 0;
  virtual uint32_t GetTimeStamp() = 0;
  virtual void SetCurrentTarget(ISVGElement* aValue) = 0;
  virtual void SetTarget(ISVGElement* aValue) = 0;
  virtual void PreventDefault() = 0;
  virtual void StopPropagation() = 0;
};

struct ISVGMouseEvent : virtual ISVGEvent {
  virtual bool GetAltKey() = 0;
  virtual int32_t GetButton() = 0;
  virtual double GetClientX() = 0;
  virtual double GetClientY() = 0;
  virtual bool GetCtrlKey() = 0;
  virtual int32_t GetDetail() = 0;
  virtual bool GetMetaKey() = 0;
  virtual RefPtr<ISVGElement> GetRelatedTarget() = 0;
  virtual double GetScreenX() = 0;
  virtual double GetScreenY() = 0;
  virtual bool GetShiftKey() = 0;
};

struct ISVGEventManager : virtual IInterface {
  virtual bool GetCapturing() = 0;
  virtual TSVGPoint GetClientPt() = 0;
  virtual const std::vector<RefPtr<ISVGElement>>& GetElementList() = 0;
  virtual RefPtr<ISVGElement> GetTarget() = 0;
  virtual void SetCapturing(bool aValue) = 0;
  virtual void SetTarget(ISVGElement* aValue) = 0;
  virtual void Clear() = 0;
  virtual void InitMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX,
                             double aClientY, double aScreenX, double aScreenY) = 0;
  virtual bool InitMouseMove(TShiftState aShift, double aClientX, double aClientY,
                             double aScreenX, double aScreenY) = 0;
  virtual void InitMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX,
                           double aClientY, double aScreenX, double aScreenY) = 0;
  virtual bool ProcessEvents(ISVGRoot* aRoot) = 0;
  virtual void AddElement(ISVGElement* aElement) = 0;
};

// Base of every node of a parsed SVG document.
struct ISVGXMLNode : virtual IXMLNode {
  virtual bool GetIsConnected() = 0;
  virtual TSVGIri FindBaseUrl() = 0;
};

struct ISVGRootObserver : virtual IInterface {
  virtual void RootNotify(ISVGRoot* aRoot, TSVGRootEvent aEvent, IInterface* aSender) = 0;
};

// Something that refers to resources: it knows its document and base IRI.
struct ISVGReferer : virtual IInterface {
  virtual TSVGIri GetBaseIri() = 0;
  virtual RefPtr<ISVGXMLDocument> GetDoc() = 0;
};

// The document component as its linked controls see it.
struct ISVGDoc : virtual IInterface {
  virtual bool GetActive() = 0;
  virtual RefPtr<IXMLNode> GetDocumentElement() = 0;
  virtual RefPtr<platform::xml::IDOMDocument> GetDOMDocument() = 0;
  virtual std::string GetFileName() = 0;
  virtual TSVGIri GetIri() = 0;
  virtual std::string GetXML() = 0;
  virtual void SetActive(bool aValue) = 0;
  virtual void SetDocumentElement(IXMLNode* aValue) = 0;
  virtual void SetDOMDocument(platform::xml::IDOMDocument* aValue) = 0;
  virtual void SetFileName(const std::string& aValue) = 0;
  virtual void SetIri(const TSVGIri& aValue) = 0;
  virtual void SetXML(const std::string& aValue) = 0;
  virtual void AddSVGControl(ISVGControl* aControl) = 0;
  virtual void RemoveSVGControl(ISVGControl* aControl) = 0;
};

struct ISVGControl : virtual IInterface {
  virtual void SVGDocEvent(ISVGDoc* aDoc, TSVGDocEvent aEvent, TSVGDocEventParam aParam) = 0;
};

struct ISVGPersistentControl : virtual IInterface {
  virtual const platform::rtl::TStringList& GetSVG() = 0;
  virtual void SetSVG(const platform::rtl::TStringList& aValue) = 0;
};

struct ISVGXMLDocument : virtual IXMLDocument {
  virtual uint32_t GetAnimationSampleTime() = 0;
  virtual const platform::rtl::TStringList& GetElementIndex() = 0;
  virtual TSVGIri GetIri() = 0;
  // The path of GetIri without a copy of the IRI: a root looks its
  // documents up by path for every external reference.
  virtual const std::string& GetIriPath() = 0;
  virtual TSMILSchedulingState GetSchedulingState() = 0;
  virtual RefPtr<ICSSStyleSheet> GetStyleSheet() = 0;
  virtual ISVGRoot* GetSVGRoot() = 0;
  virtual RefPtr<ISMILTimeContainer> GetTimeContainer() = 0;
  virtual bool GetTimeContainerIsPaused() = 0;
  virtual bool GetTimeContainerIsStarted() = 0;
  virtual TSMILTime GetTimeContainerTime() = 0;
  virtual void SetAnimationSampleTime(uint32_t aValue) = 0;
  // Tells the document's root (DocIriChanged), which finds documents by
  // path.
  virtual void SetIri(const TSVGIri& aValue) = 0;
  // The root is a back link: the document does not keep it alive.
  virtual void SetSVGRoot(ISVGRoot* aValue) = 0;
  virtual void SetTimeContainerIsPaused(bool aValue) = 0;
  virtual void SetTimeContainerIsStarted(bool aValue) = 0;
  virtual void SetTimeContainerTime(const TSMILTime& aValue) = 0;
  virtual void StyleSheetClear() = 0;
  virtual void StyleSheetCreate() = 0;
  virtual void StyleSheetAdd(const std::string& aValue) = 0;
  virtual void SyncbaseClientsNotify(ISMILTimedElement* aSender,
                                     const TSMILNotifyDependentsInfo& aInfo) = 0;
  virtual void ElementRegister(ISVGElement* aElement, bool aDeep) = 0;
  virtual void ElementUnregister(ISVGElement* aElement, bool aDeep) = 0;
  virtual bool ElementTryFind(const std::string& aID, RefPtr<ISVGElement>& aElement) = 0;
  // The elements registered in the document.
  virtual size_t GetElementCount() = 0;
  virtual bool HasSMILAnimation() = 0;
  virtual bool HasCSSAnimation() = 0;
  virtual void TimeContainerAdvanceFrame(uint32_t aDeltaTime) = 0;
  virtual void TimeContainerUpdate(ISVGRoot* aRoot) = 0;
  virtual bool FindResource(const std::string& aUrl, const TProcLoadResource& aProcLoadResource,
                            const TProcFindElement& aProcFindElement) = 0;
  virtual void RootVersionInc() = 0;
  virtual void LogMsg(const std::string& aMsg) = 0;
  // Changes whenever an element joins or leaves the id index or a paint
  // server's href changes: what references resolve to may differ since.
  virtual uint32_t GetReferenceVersion() = 0;
  virtual void ReferencesChanged() = 0;
  // Changes whenever what selectors read of the tree may have changed (an
  // element put in, taken out or moved, an id, class or other attribute the
  // rules read, the style sheet): what matching found out before is stale.
  virtual uint64_t GetSelectorVersion() = 0;
  virtual void SelectorsChanged() = 0;
};

// The animation timer drives its targets through this.
struct ISVGAnimationTimerTarget : virtual IInterface {
  virtual void DoAnimationAdvanceFrame(uint32_t aDeltaTime) = 0;
  virtual void DoAnimationTimerSync() = 0;
  virtual void DoAnimationTimerConnect(IInterface* aTimer) = 0;
  virtual void DoAnimationTimerDisconnect(IInterface* aTimer) = 0;
  virtual void DoAnimationException(IInterface* aTimer) = 0;
  virtual void DoAnimationTimerStart() = 0;
  virtual void DoAnimationTimerStop() = 0;
  virtual void DoAnimationTimerPause() = 0;
  virtual void DoAnimationTimerUnpause() = 0;
};

// The document root: its documents and resources, the render state of the
// tree walk, hit testing, events, observers and the animation clock.
struct ISVGRoot : virtual IInterface {
  // Clock and identity.
  virtual uint32_t GetAnimationTime() = 0;
  virtual uint32_t GetAnimationSampleTime() = 0;
  virtual TSVGIri GetIri() = 0;

  // Render state of the running tree walk: bounding box, render context,
  // render buffer, buffer and group buffer, matrix, style, viewport
  // settings and viewport.
  virtual TSVGRect GetCBBox() = 0;
  virtual RefPtr<ISVGRenderContext> GetCRC() = 0;
  virtual RefPtr<ISVGRenderBuffer> GetCRB() = 0;
  virtual RefPtr<ISVGRenderBuffer> GetCBB() = 0;
  virtual RefPtr<ISVGRenderBuffer> GetCGB() = 0;
  virtual TSVGMatrix GetCTM() = 0;
  // The current computed style, one object reused for the whole walk.
  virtual RefPtr<ISVGStyleAttributes> GetCSA() = 0;
  virtual TSVGViewPortSettings GetCVPS() = 0;
  virtual TSVGRect GetCVP() = 0;
  virtual RefPtr<ISVGEventManager> GetEventManager() = 0;
  virtual TSVGPoint GetScale() = 0;
  virtual double GetScaleHypot() = 0;
  virtual TSVGMatrix GetAbsMatrix() = 0;

  // Documents and elements.
  virtual RefPtr<ISVGXMLDocument> GetDoc() = 0;
  virtual RefPtr<ISVG> GetSVG() = 0;
  virtual bool GetIsEmpty() = 0;
  virtual uint32_t GetRenderTime() = 0;
  virtual TSVGMatrix GetInitialCTM() = 0;
  virtual RefPtr<ISVGElement> GetSystemDefs() = 0;
  virtual const platform::rtl::TStringList& GetElementIndex() = 0;
  virtual RefPtr<ISVGElement> GetElement(const std::string& aID) = 0;
  virtual RefPtr<ISVGObject> GetObject(const std::string& aID) = 0;
  virtual RefPtr<ISVGGroup> GetGroup(const std::string& aID) = 0;
  virtual RefPtr<ISVGUse> GetUse(const std::string& aID) = 0;
  virtual RefPtr<ISVGImage> GetImage(const std::string& aID) = 0;
  virtual RefPtr<ISVGPath> GetPath(const std::string& aID) = 0;
  virtual RefPtr<ISVGText> GetText(const std::string& aID) = 0;
  virtual RefPtr<ISVGRect> GetRect(const std::string& aID) = 0;

  // Settings and callbacks.
  virtual int32_t GetClippathRendering() = 0;
  virtual TSVGRenderOptions GetRenderOptions() = 0;
  virtual TSVGEventTypeSet GetEventTypeSet() = 0;
  virtual TProcSVGEvent GetOnEvent() = 0;
  virtual const std::vector<RefPtr<ISVGXMLDocument>>& GetDocList() = 0;
  virtual platform::xml::TDOMVendor* GetDOMVendor() = 0;
  virtual const std::vector<TSVGRect>& GetUpdateRectList() = 0;
  virtual int32_t Getversion() = 0;
  virtual TSVGRenderMode GetRenderMode() = 0;
  virtual std::string GetSchema() = 0;
  virtual TProcLoadExternalResource GetOnLoadExternalResource() = 0;
  virtual TProcLoadEmbeddedResource GetOnLoadEmbeddedResource() = 0;
  virtual TProcLogMsg GetOnLogMsg() = 0;
  virtual TProcDiagnostic GetOnDiagnostic() = 0;
  virtual TProcRenderSVGObject GetOnRenderSVGObject() = 0;
  virtual void SetAnimationSampleTime(uint32_t aValue) = 0;
  virtual void SetCBB(ISVGRenderBuffer* aValue) = 0;
  virtual void SetCGB(ISVGRenderBuffer* aValue) = 0;
  virtual void SetDOMVendor(platform::xml::TDOMVendor* aValue) = 0;
  virtual void SetEventTypeSet(TSVGEventTypeSet aValue) = 0;
  virtual void SetInitialCTM(const TSVGMatrix& aValue) = 0;
  virtual void SetOnEvent(TProcSVGEvent aValue) = 0;
  virtual void SetRenderOptions(TSVGRenderOptions aValue) = 0;
  virtual void SetAnimationTime(uint32_t aValue) = 0;
  virtual void SetRenderMode(TSVGRenderMode aValue) = 0;
  virtual void SetOnLoadExternalResource(TProcLoadExternalResource aValue) = 0;
  virtual void SetOnLoadEmbeddedResource(TProcLoadEmbeddedResource aValue) = 0;
  virtual void SetOnLogMsg(TProcLogMsg aValue) = 0;
  virtual void SetOnDiagnostic(TProcDiagnostic aValue) = 0;
  virtual void SetOnRenderSVGObject(TProcRenderSVGObject aValue) = 0;

  // The root's re-entrant lock.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

  // Copies and factories; the widget-set subclass answers the back-end ones.
  virtual RefPtr<ISVGRoot> CreateCopy() = 0;
  virtual void Assign(IInterface* Source) = 0;
  virtual RefPtr<ISVGBrush> CreateBrush(const TSVGPaintColor& aPaintColor) = 0;
  // A new document of this root, not yet in its list; with a root element
  // it is active and holds an empty svg element.
  virtual RefPtr<ISVGXMLDocument> CreateSVGXMLDocument(bool aWithRootElement) = 0;
  virtual RefPtr<ISVGTextLayout> CreateTextLayout() = 0;
  virtual RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() = 0;
  virtual RefPtr<ISVGPathData> CreatePathData() = 0;
  virtual RefPtr<ISVGPathDataList> CreatePathDataList() = 0;
  virtual RefPtr<ISVGElement> CreateElement(const std::string& aElementName) = 0;
  virtual RefPtr<IXMLNode> CreateTextNode(const std::string& aText) = 0;
  virtual RefPtr<ISVGRoot> CreateRoot(const TSVGIri& aIri) = 0;
  virtual void Clear() = 0;

  // Lengths against the current viewport and font.
  virtual double CalcDimAsX(const TSVGDimension& aDim) = 0;
  virtual double CalcDimAsY(const TSVGDimension& aDim) = 0;
  virtual double CalcDimAsLength(const TSVGDimension& aDim) = 0;
  virtual TSVGRect CalcDimRect(const TSVGDimension& aX, const TSVGDimension& aY,
                               const TSVGDimension& aWidth, const TSVGDimension& aHeight) = 0;

  // Document list and resources.
  virtual bool SelectSVG(const TSVGIri& aAbsIri) = 0;
  virtual bool SelectDoc(const TSVGIri& aAbsIri) = 0;
  virtual void RegisterFontCollections(ISVGFontSource* aFontSource) = 0;
  virtual void DocAdd(ISVGXMLDocument* aDoc) = 0;
  virtual void DocRemove(ISVGXMLDocument* aDoc) = 0;
  // Told by a document of this root whenever its IRI is set: the root finds
  // its documents by path and refiles one whose path changed.
  virtual void DocIriChanged(ISVGXMLDocument* aDoc) = 0;
  virtual RefPtr<ISVGXMLDocument> DocFindOrLoad(const TSVGIri& aIri) = 0;
  virtual bool DocTryFind(const TSVGIri& aIri, RefPtr<ISVGXMLDocument>& aDoc) = 0;
  virtual RefPtr<ISVGElement> FindElement(const std::string& aID) = 0;
  virtual bool TryFindElement(ISVGReferer* aReferer, const TSVGIri& aIri,
                              RefPtr<ISVGElement>& aRefElement) = 0;
  virtual bool TryFindElement(ISVGAttribute* aAttr, const TSVGIri& aIri,
                              RefPtr<ISVGElement>& aRefElement) = 0;
  virtual bool FindResource(ISVGReferer* aReferer, const std::string& aUrl,
                            const TProcLoadResource& aProcLoadResource,
                            const TProcFindElement& aProcFindElement) = 0;
  // FindResource for an IRI already parsed, so that a large data IRI is
  // not written out and read again.
  virtual bool FindResourceIri(ISVGReferer* aReferer, const TSVGIri& aIri,
                               const TProcLoadResource& aProcLoadResource,
                               const TProcFindElement& aProcFindElement) {
    return FindResource(aReferer, aIri.AsString(), aProcLoadResource, aProcFindElement);
  }
  virtual void TraverseDepthFirst(const TProcSVGElement& aElementProc) = 0;
  virtual void CheckEventTypes() = 0;

  // Save and restore of the render state around tree walks. The state is
  // one record; TSVGRenderStateScope saves and restores parts of it.
  virtual TSVGRenderState& GetRenderState() = 0;
  virtual TSVGRect CBBoxSave() = 0;
  virtual void CBBoxRestore(const TSVGRect& aValue) = 0;
  virtual void CBBoxSet(const TSVGRect& aValue) = 0;
  virtual TSVGMatrix CTMSave() = 0;
  virtual void CTMSetIdentity() = 0;
  virtual void CTMRestore(const TSVGMatrix& aValue) = 0;
  virtual void CTMMultiply(const TSVGMatrix& aValue) = 0;
  virtual TSVGStyleAttributeRec CSASave() = 0;
  virtual void CSARestore(const TSVGStyleAttributeRec& aValue) = 0;
  virtual void CVPSSet(const TSVGViewPortSettings& aValue) = 0;
  virtual void CVPSSet(const TSVGDimension& aX, const TSVGDimension& aY,
                       const TSVGDimension& aWidth, const TSVGDimension& aHeight,
                       const TSVGRect& aViewBox, const TSVGPreserveAspectRatio& aAspectRatio) = 0;
  virtual TSVGViewPortSettings CVPSSave() = 0;
  virtual void CVPSRestore(const TSVGViewPortSettings& aValue) = 0;
  virtual void CVPSet(const TSVGRect& aValue) = 0;
  virtual void PushBuffer(ISVGRenderBuffer* aBuffer) = 0;
  virtual void PopBuffer() = 0;
  virtual void PopBufferAsAlphaMask() = 0;
  virtual void PopBufferAsLuminanceToAlphaMask() = 0;
  virtual void PopBufferCompose(double aOpacity) = 0;
  virtual void ClippathRenderingInc() = 0;
  virtual void ClippathRenderingDec() = 0;

  // Sizes, painting and hit testing.
  virtual TSVGRect CalcIntrinsicSize(const TSVGRect& aParentBounds) = 0;
  virtual TSVGRect CalcIntrinsicSize(ISVGRenderContext* aRenderContext,
                                     const TSVGRect& aParentBounds) = 0;
  virtual TSVGRect CalcSizeScreen(ISVGRenderContext* aRenderContext,
                                  const TSVGRect& aParentBounds) = 0;
  virtual TSVGRect CalcSizeScreen(ISVGRenderContext* aRenderContext,
                                  const TSVGViewPortSettings& aViewPort,
                                  const TSVGRect& aParentBounds) = 0;
  virtual TSVGRect CalcSizeScreenChildren(ISVGRenderContext* aRenderContext,
                                          const TSVGRect& aParentBounds) = 0;
  virtual TSVGRect CalcSizeScreenChildren(ISVGRenderContext* aRenderContext,
                                          const TSVGViewPortSettings& aViewPort,
                                          const TSVGRect& aParentBounds) = 0;
  virtual void SVGPaint(ISVGRenderContext* aRenderContext, const TSVGRect& aParentBounds) = 0;
  virtual void SVGPaint(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort,
                        const TSVGRect& aParentBounds) = 0;
  virtual RefPtr<ISVGObject> ObjectAtPt(const TSVGPoint& aPt, bool aIfHitTest) = 0;
  virtual bool Invalidated(const TSVGRect& aBounds) = 0;
  virtual void InvalidateRect(const TSVGRect& aRect) = 0;
  virtual void EventCapture() = 0;
  virtual void InitMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX,
                             double aClientY, double aScreenX, double aScreenY) = 0;
  virtual bool InitMouseMove(TShiftState aShift, double aClientX, double aClientY,
                             double aScreenX, double aScreenY) = 0;
  virtual void InitMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX,
                           double aClientY, double aScreenX, double aScreenY) = 0;
  // Set up the current style's fill or stroke for aObject (aBounds in user
  // space) and call aDraw with the context to draw into.
  virtual void PaintServerFill(ISVGObject* aObject, const TSVGRect& aBounds,
                               const TProcDrawGeometry& aDraw) = 0;
  virtual void PaintServerStroke(ISVGObject* aObject, const TSVGRect& aBounds,
                                 const TProcDrawGeometry& aDraw) = 0;
  virtual void PaintBuffer(ISVGObject* aObject, ISVGFilter* aFilter, ISVGClipPath* aClipPath,
                           ISVGMask* aMask) = 0;
  virtual bool ProcessEvents() = 0;

  // Observers and diagnostics.
  virtual void ObserverRegister(ISVGRootObserver* aObserver) = 0;
  virtual void ObserverUnRegister(ISVGRootObserver* aObserver) = 0;
  virtual void ObserversNotify(TSVGRootEvent aEvent, IInterface* aSender) = 0;
  virtual bool HasSMILAnimation() = 0;
  virtual bool HasCSSAnimation() = 0;
  virtual void VersionInc() = 0;
  // A plain message: LogDiagnostic with dkMessage.
  virtual void LogMsg(ISVGXMLDocument* aDocument, const std::string& aMsg) = 0;
  // Hands the diagnostic to the diagnostic listener and its text to the
  // message listener.
  virtual void LogDiagnostic(ISVGXMLDocument* aDocument, const TSVGDiagnostic& aDiagnostic) = 0;
  virtual void WriteSchema(ISVGObjectCache* aParentCache, ISVGObjectCache* aCache,
                           const std::string& aCaption, const std::string& aInfo) = 0;
};

}  // namespace vekt
