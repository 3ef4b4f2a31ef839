#pragma once
// The document root: the engine's handle of one drawing.
//
// It owns the documents of the drawing (the main document, documents loaded
// because another one refers to them, and small wrapper documents made to
// show one element), knows which of them is current, resolves resource
// references (elements by id, other documents, images, data: IRIs), creates
// elements, brushes and documents, informs observers and drives the
// animation clock. While a document is painted or measured it also holds
// the render state the elements read and change: the current matrix,
// style, viewport and bounding box and the stack of render buffers.
//
// The class is abstract: the clock and the back-end factories (text
// layouts, font collections, path data, new roots and copies) are answered
// by the subclass of each widget-set package.
//
// Locking: Lock/Unlock is a re-entrant lock taken by the document-list
// operations, current-document lookups, SelectDoc, Clear, Assign, the
// observer operations, the painting and sizing entries, hit tests, event
// capture and the time-container update of DoAnimationTimerSync. Resource
// loading, the render-state accessors and frame advances do not take it: a
// document tree is changed only on the thread that owns the root. Observers
// are called with the lock held.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Common/Attributes/StyleRecord.h"
#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/RenderState.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Threads.h"

namespace vekt {

class TSVGSchemaWriter;

class TSVGRoot : public TInterfacedObject,
                 public virtual ISVGRoot,
                 public virtual ISVGAnimationTimerTarget,
                 public virtual ISVGRefDimensions {
 public:
  // Documents that load documents (or resources) while they load nest at
  // most this deep; deeper chains are refused with a logged error.
  static constexpr int kMaxResourceDepth = 16;

  TSVGRoot();
  ~TSVGRoot() override;

  // ---- Lifecycle ----
  // Back to the empty state: no documents, version 0, fresh render state.
  // Render options, observers, callbacks and the DOM vendor are kept.
  void Clear() override;
  // Copies the render options, the event callback and the active documents
  // (with their IRIs and the current document) of another TSVGRoot; any
  // other source is ignored.
  void Assign(IInterface* Source) override;

  // ---- Factories answered by the widget-set subclass ----
  // A millisecond clock.
  virtual uint32_t GetTimerTime() = 0;
  RefPtr<ISVGXMLDocument> CreateSVGXMLDocument(bool aWithRootElement) override;
  // A text node of the current document; null without one.
  RefPtr<IXMLNode> CreateTextNode(const std::string& aText) override;

  // ---- Documents ----
  RefPtr<ISVGXMLDocument> GetDoc() override;
  const std::vector<RefPtr<ISVGXMLDocument>>& GetDocList() override { return FDocList; }
  // The first document is also the current one when there is none yet;
  // a document already in the list is not added twice.
  void DocAdd(ISVGXMLDocument* aDoc) override;
  void DocRemove(ISVGXMLDocument* aDoc) override;
  void DocIriChanged(ISVGXMLDocument* aDoc) override;
  // The index of the first document whose IRI path equals aIri's path
  // (scheme, authority, query and fragment are not compared); -1 when none.
  int DocIndex(const TSVGIri& aIri);
  bool DocTryFind(const TSVGIri& aIri, RefPtr<ISVGXMLDocument>& aDoc) override;
  // Finds the document of aIri or loads it (relative to nothing); a loaded
  // document becomes current. Load failures give null.
  RefPtr<ISVGXMLDocument> DocFindOrLoad(const TSVGIri& aIri) override;
  RefPtr<ISVGXMLDocument> DocFindOrLoad(ISVGReferer* aReferer, const TSVGIri& aIri);
  // Makes the document of aAbsIri current. An IRI with a fragment selects
  // (and makes on first use) a wrapper document whose svg element holds one
  // use element referring to that element. False, with the current
  // document unchanged, for an unknown document without fragment.
  bool SelectDoc(const TSVGIri& aAbsIri) override;
  bool SelectSVG(const TSVGIri& aAbsIri) override { return SelectDoc(aAbsIri); }
  platform::xml::TDOMVendor* GetDOMVendor() override { return FDOMVendor; }
  void SetDOMVendor(platform::xml::TDOMVendor* aValue) override { FDOMVendor = aValue; }
  TSVGIri GetIri() override;
  // True while there is no current document.
  bool GetIsEmpty() override;
  // The current document's outermost svg element; null when its document
  // element is not one.
  RefPtr<ISVG> GetSVG() override;
  // The same, only for an active current document.
  bool TryGetSVG(RefPtr<ISVG>& aSVG);
  std::string GetID();
  // The current document's id index; empty without a document.
  const platform::rtl::TStringList& GetElementIndex() override;
  bool HasSMILAnimation() override;
  bool HasCSSAnimation() override;

  // ---- Elements and resources ----
  RefPtr<ISVGElement> FindElement(const std::string& aID) override;
  RefPtr<ISVGElement> GetElement(const std::string& aID) override { return FindElement(aID); }
  RefPtr<ISVGObject> GetObject(const std::string& aID) override;
  RefPtr<ISVGGroup> GetGroup(const std::string& aID) override;
  RefPtr<ISVGUse> GetUse(const std::string& aID) override;
  RefPtr<ISVGImage> GetImage(const std::string& aID) override;
  RefPtr<ISVGPath> GetPath(const std::string& aID) override;
  RefPtr<ISVGText> GetText(const std::string& aID) override;
  RefPtr<ISVGRect> GetRect(const std::string& aID) override;
  // An element of the referer's document (bare fragment) or of another
  // document, loaded when needed; the current document stays current.
  // Load failures give False.
  bool TryFindElement(ISVGReferer* aReferer, const TSVGIri& aIri,
                      RefPtr<ISVGElement>& aRefElement) override;
  // The same with the attribute's element as referer; without one, in the
  // current document.
  bool TryFindElement(ISVGAttribute* aAttr, const TSVGIri& aIri,
                      RefPtr<ISVGElement>& aRefElement) override;
  // Resolves aUrl for aReferer: data: IRIs are decoded and handed to
  // aProcLoadResource; SVG documents and raster images (bmp, jpg, jpeg,
  // png, gif) are loaded relative to the referer and handed to
  // aProcLoadResource (False without one); anything else names an element,
  // handed to aProcFindElement. http and https resources without an
  // external-resource handler raise "Loading resources from internet is
  // disabled.".
  bool FindResource(ISVGReferer* aReferer, const std::string& aUrl,
                    const TProcLoadResource& aProcLoadResource,
                    const TProcFindElement& aProcFindElement) override;
  bool FindResourceIri(ISVGReferer* aReferer, const TSVGIri& aIri, const TProcLoadResource& aProcLoadResource,
                       const TProcFindElement& aProcFindElement) override;
  // Loads the bytes of aIri (the external-resource handler first, then
  // files) and hands them to aProcLoadResource with the MIME type of the
  // file extension. http and https raise as above; unknown schemes and
  // missing files give False.
  bool LoadResource(ISVGReferer* aReferer, const TSVGIri& aIri,
                    const TProcLoadResource& aProcLoadResource);
  TSVGIri GenerateIri(const TSVGIri& aIri, const std::string& aElementName);
  // A new element of that tag in the SVG namespace, made by the current
  // document's tag registry and not inserted anywhere; null without a
  // document.
  RefPtr<ISVGElement> CreateElement(const std::string& aElementName) override;
  // A solid brush for a solid or current colour; an empty brush for none.
  RefPtr<ISVGBrush> CreateBrush(const TSVGPaintColor& aPaintColor) override;

  // ---- Owner callbacks ----
  TProcLoadExternalResource GetOnLoadExternalResource() override { return FOnLoadExternalResource; }
  void SetOnLoadExternalResource(TProcLoadExternalResource aValue) override;
  TProcLoadEmbeddedResource GetOnLoadEmbeddedResource() override { return FOnLoadEmbeddedResource; }
  void SetOnLoadEmbeddedResource(TProcLoadEmbeddedResource aValue) override;
  TProcLogMsg GetOnLogMsg() override { return FOnLogMsg; }
  void SetOnLogMsg(TProcLogMsg aValue) override;
  TProcDiagnostic GetOnDiagnostic() override { return FOnDiagnostic; }
  void SetOnDiagnostic(TProcDiagnostic aValue) override;
  TProcRenderSVGObject GetOnRenderSVGObject() override { return FOnRenderSVGObject; }
  void SetOnRenderSVGObject(TProcRenderSVGObject aValue) override;
  TProcSVGEvent GetOnEvent() override { return FOnEvent; }
  void SetOnEvent(TProcSVGEvent aValue) override;
  void LogMsg(ISVGXMLDocument* aDocument, const std::string& aMsg) override;
  void LogDiagnostic(ISVGXMLDocument* aDocument, const TSVGDiagnostic& aDiagnostic) override;

  // ---- Observers and change ----
  void ObserverRegister(ISVGRootObserver* aObserver) override;
  void ObserverUnRegister(ISVGRootObserver* aObserver) override;
  // Calls every observer in registration order, under the lock.
  void ObserversNotify(TSVGRootEvent aEvent, IInterface* aSender) override;
  void VersionInc() override { ++FVersion; }
  int32_t Getversion() override { return FVersion; }

  void Lock() override { FCriticalSection.Acquire(); }
  void Unlock() override { FCriticalSection.Release(); }

  // ---- Animation timer target ----
  void DoAnimationAdvanceFrame(uint32_t aDeltaTime) override;
  void DoAnimationTimerSync() override;
  void DoAnimationTimerConnect(IInterface* aTimer) override;
  void DoAnimationTimerDisconnect(IInterface* aTimer) override;
  void DoAnimationException(IInterface* aTimer) override;
  void DoAnimationTimerStart() override;
  void DoAnimationTimerStop() override;
  void DoAnimationTimerPause() override;
  void DoAnimationTimerUnpause() override;
  // The results of the two frame operations: True when the current
  // document schedules further frames (observers then got reFrameUpdate).
  bool AnimationTimerSync();
  bool AnimationAdvanceFrame(uint32_t aDeltaTime);
  // A frame operation: aStep(document) runs the document's time containers
  // under the lock with the animation viewport current.
  template <class TStep>
  bool AnimationStep(TStep aStep);
  // The viewport animation values of mixed units (a number to a percentage)
  // resolve against while the time containers run: the outermost svg
  // element's view box, else its size within the bounds of the last paint.
  TSVGRect AnimationViewport();
  // The current document's time-container time (0 without a document).
  uint32_t GetAnimationTime() override;
  // Seeks the current document's time container, then tells observers.
  void SetAnimationTime(uint32_t aValue) override;
  uint32_t GetAnimationSampleTime() override { return FAnimationSampleTime; }
  void SetAnimationSampleTime(uint32_t aValue) override { FAnimationSampleTime = aValue; }

  // ---- Pointer events (forwarded to the event manager and the svg element) ----
  RefPtr<ISVGEventManager> GetEventManager() override { return FEventManager; }
  TSVGEventTypeSet GetEventTypeSet() override { return FEventTypeSet; }
  void SetEventTypeSet(TSVGEventTypeSet aValue) override { FEventTypeSet = aValue; }
  // Collects the event types listened for below the document element.
  void CheckEventTypes() override;
  void InitMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                     double aScreenX, double aScreenY) override;
  bool InitMouseMove(TShiftState aShift, double aClientX, double aClientY, double aScreenX,
                     double aScreenY) override;
  void InitMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY,
                   double aScreenX, double aScreenY) override;
  void EventCapture() override;
  bool ProcessEvents() override;
  RefPtr<ISVGObject> ObjectAtPt(const TSVGPoint& aPt, bool aIfHitTest) override;

  // ---- Render state (RootRender.cpp) ----
  // The record the operations below work on.
  TSVGRenderState& GetRenderState() override { return FState; }
  TSVGMatrix GetCTM() override { return FState.CTM; }
  TSVGMatrix CTMSave() override { return FState.CTM; }
  void CTMRestore(const TSVGMatrix& aValue) override { FState.CTM = aValue; }
  void CTMSetIdentity() override { FState.CTM = TSVGMatrix::CreateIdentity(); }
  // CTM := aValue * CTM: aValue applies first.
  void CTMMultiply(const TSVGMatrix& aValue) override;
  RefPtr<ISVGStyleAttributes> GetCSA() override { return FState.CSA; }
  TSVGStyleAttributeRec CSASave() override { return FState.CSA->GetStyleAttrRec(); }
  void CSARestore(const TSVGStyleAttributeRec& aValue) override { FState.CSA->SetStyleAttrRec(aValue); }
  TSVGRect GetCVP() override { return FState.CVP; }
  void CVPSet(const TSVGRect& aValue) override { FState.CVP = aValue; }
  TSVGViewPortSettings GetCVPS() override { return FState.CVPS; }
  TSVGViewPortSettings CVPSSave() override { return FState.CVPS; }
  void CVPSRestore(const TSVGViewPortSettings& aValue) override { FState.CVPS = aValue; }
  void CVPSSet(const TSVGViewPortSettings& aValue) override;
  void CVPSSet(const TSVGDimension& aX, const TSVGDimension& aY, const TSVGDimension& aWidth,
               const TSVGDimension& aHeight, const TSVGRect& aViewBox,
               const TSVGPreserveAspectRatio& aAspectRatio) override;
  TSVGRect GetCBBox() override { return FState.CBBox; }
  TSVGRect CBBoxSave() override { return FState.CBBox; }
  void CBBoxRestore(const TSVGRect& aValue) override { FState.CBBox = aValue; }
  void CBBoxSet(const TSVGRect& aValue) override { FState.CBBox = aValue; }
  // The top render buffer; raises EListError when none is pushed.
  RefPtr<ISVGRenderBuffer> GetCRB() override;
  // The top buffer's render context; null when none is pushed.
  RefPtr<ISVGRenderContext> GetCRC() override;
  RefPtr<ISVGRenderBuffer> GetCGB() override { return FState.CGB; }
  void SetCGB(ISVGRenderBuffer* aValue) override { FState.CGB = aValue; }
  RefPtr<ISVGRenderBuffer> GetCBB() override { return FState.CBB; }
  void SetCBB(ISVGRenderBuffer* aValue) override { FState.CBB = aValue; }
  TSVGMatrix GetInitialCTM() override { return FInitialCTM; }
  void SetInitialCTM(const TSVGMatrix& aValue) override { FInitialCTM = aValue; }
  int32_t GetClippathRendering() override { return FState.ClippathRendering; }
  void ClippathRenderingInc() override { ++FState.ClippathRendering; }
  void ClippathRenderingDec() override { --FState.ClippathRendering; }
  TSVGRenderOptions GetRenderOptions() override { return FRenderOptions; }
  // A change of options also changes the geometry version.
  void SetRenderOptions(TSVGRenderOptions aValue) override;
  TSVGRenderMode GetRenderMode() override { return FState.RenderMode; }
  void SetRenderMode(TSVGRenderMode aValue) override { FState.RenderMode = aValue; }
  // On by default; see TSVGRenderState::KeepObjectCaches.
  void SetKeepObjectCaches(bool aValue) noexcept { FState.KeepObjectCaches = aValue; }
  // The work each render may do; see TSVGRenderLimits for the defaults.
  const TSVGRenderLimits& GetRenderLimits() const noexcept { return FState.Budget.Limits; }
  void SetRenderLimits(const TSVGRenderLimits& aValue) noexcept { FState.Budget.Limits = aValue; }
  uint32_t GetRenderTime() override { return FRenderTime; }
  const std::vector<TSVGRect>& GetUpdateRectList() override { return FUpdateRectList; }

  // Derived values.
  TSVGPoint GetScale() override;
  double GetScaleHypot() override;
  TSVGMatrix GetAbsMatrix() override;
  double GetRefFontSize() override;
  double GetRefWidth() override { return FState.CVP.GetWidth(); }
  double GetRefHeight() override { return FState.CVP.GetHeight(); }
  double GetRefLeft() override { return FState.CVP.Left; }
  double GetRefTop() override { return FState.CVP.Top; }
  double GetRefLength() override;
  double CalcDimAsX(const TSVGDimension& aDim) override;
  double CalcDimAsY(const TSVGDimension& aDim) override;
  double CalcDimAsLength(const TSVGDimension& aDim) override;
  TSVGRect CalcDimRect(const TSVGDimension& aX, const TSVGDimension& aY,
                       const TSVGDimension& aWidth, const TSVGDimension& aHeight) override;

  // Update rectangles: collected between paints, painted one by one by the
  // next SVGPaint.
  void InvalidateRect(const TSVGRect& aRect) override;
  // True outside a partial paint, else when aBounds meets the update
  // rectangle being painted.
  bool Invalidated(const TSVGRect& aBounds) override;

  // Buffer stack. Every operation that pushes also pops, also when it
  // raises.
  // Pushes a render buffer over aRenderContext; answers its context.
  RefPtr<ISVGRenderContext> PushCreateBuffer(ISVGRenderContext* aRenderContext);
  void PushBuffer(ISVGRenderBuffer* aBuffer) override;
  void PopBuffer() override;
  // Pops the mask and multiplies the new top's pixels by its alpha.
  void PopBufferAsAlphaMask() override;
  // Pops the mask and scales the new top by its luminance, worked out in
  // the current style's color-interpolation.
  void PopBufferAsLuminanceToAlphaMask() override;
  // Pops the top and draws it onto the new top with aOpacity.
  void PopBufferCompose(double aOpacity) override;

  // Composes an object that painted itself into its own buffer (the top
  // buffer): its content, then the filter, clip path and mask.
  void PaintBuffer(ISVGObject* aObject, ISVGFilter* aFilter, ISVGClipPath* aClipPath,
                   ISVGMask* aMask) override;
  void PaintServerFill(ISVGObject* aObject, const TSVGRect& aBounds,
                       const TProcDrawGeometry& aDraw) override;
  void PaintServerStroke(ISVGObject* aObject, const TSVGRect& aBounds,
                         const TProcDrawGeometry& aDraw) override;

  // Paints the current document's svg element into aRenderContext, fitted
  // by the element's own size, viewBox and preserveAspectRatio.
  void SVGPaint(ISVGRenderContext* aRenderContext, const TSVGRect& aParentBounds) override;
  void SVGPaint(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort,
                const TSVGRect& aParentBounds) override;
  // (0, 0, width, height) of the svg element with percentages against
  // aParentBounds; undefined without an svg element.
  TSVGRect CalcIntrinsicSize(const TSVGRect& aParentBounds) override;
  TSVGRect CalcIntrinsicSize(ISVGRenderContext* aRenderContext,
                             const TSVGRect& aParentBounds) override;
  TSVGRect CalcSizeScreen(ISVGRenderContext* aRenderContext,
                          const TSVGRect& aParentBounds) override;
  TSVGRect CalcSizeScreen(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort,
                          const TSVGRect& aParentBounds) override;
  TSVGRect CalcSizeScreenChildren(ISVGRenderContext* aRenderContext,
                                  const TSVGRect& aParentBounds) override;
  TSVGRect CalcSizeScreenChildren(ISVGRenderContext* aRenderContext,
                                  const TSVGViewPortSettings& aViewPort,
                                  const TSVGRect& aParentBounds) override;
  // The defs element (id "_sysdefs") appended to the svg element on first
  // use for definitions made at run time; null without an svg element.
  RefPtr<ISVGElement> GetSystemDefs() override;
  // Visits the elements below the svg element in document order.
  void TraverseDepthFirst(const TProcSVGElement& aElementProc) override;
  // Render-tree diagram of the last paint with sroSchema.
  void WriteSchema(ISVGObjectCache* aParentCache, ISVGObjectCache* aCache,
                   const std::string& aCaption, const std::string& aInfo) override;
  std::string GetSchema() override;

  // aIri made absolute against the referer's base IRI and document IRI,
  // as references are resolved before they are loaded.
  static TSVGIri ResolveIri(ISVGReferer* aReferer, const TSVGIri& aIri);

 protected:
  // The document list changed: aDoc was added (True) or removed.
  virtual void ListNotify(ISVGXMLDocument* aDoc, bool aAdded);

 private:
  class TResourceScope;

  void DoClear();
  // Whether loading aIri for aReferer is refused because of where the load
  // happens (the referer's own document, a load in progress, too deep a
  // chain) rather than because of the file.
  bool LoadRefusedByNesting(ISVGReferer* aReferer, const TSVGIri& aIri) const;
  // What a failed document load is remembered under: the file and, since
  // the folder rules depend on it, the document that asked.
  static std::string FailedLoadKey(ISVGReferer* aReferer, const TSVGIri& aIri);
  // The coverage of clip paths drawn inside clip-path content, kept for
  // the render (TSVGRenderMemo::ClipMasks).
  bool ClipMaskKeepable();
  TSVGClipMaskKey ClipMaskKey(ISVGObject* aObject, ISVGClipPath* aClipPath, ISVGRenderContext& aRC);
  const TSVGMapData* FindClipMask(const TSVGClipMaskKey& aKey);
  // Keeps the top buffer's pixels under aKey, within the render's limit.
  void KeepClipMask(const TSVGClipMaskKey& aKey);
  // Writes aKept into the top buffer; false when their layouts differ.
  bool RestoreClipMask(const TSVGMapData& aKept);
  void DocListAdd(ISVGXMLDocument* aDoc);
  void DocListRemoveAt(size_t aIndex);
  void DocListClear();
  // The first listed document whose IRI path is aPath; null when none.
  ISVGXMLDocument* DocByPath(const std::string& aPath) const;
  void DocPathsFile(ISVGXMLDocument* aDoc, size_t aPathHash, uint64_t aOrder);
  // Takes a listed document out of the paths; answers its order.
  uint64_t DocPathsUnfile(const ISVGXMLDocument* aDoc);
  bool FindEmbeddedResource(ISVGReferer* aReferer, const TSVGIri& aIri,
                            const TProcLoadResource& aProcLoadResource);
  // Hands the bytes of the file at aPath, which passed the folder checks,
  // to aProcLoadResource. During a render each file is read once and its
  // bytes are kept for the elements that name it again (up to
  // TSVGRenderMemo::kMaxFileBytes).
  void LoadResourceFile(const std::string& aPath, TSVGMimeType aMimeType,
                        const TProcLoadResource& aProcLoadResource);
  // Logs through the referer's document (or without one).
  void LogFor(ISVGReferer* aReferer, const std::string& aMsg);
  TSVGViewPortSettings SVGViewPortSettings(ISVG* aSVG);
  // Sets up the render state the size queries measure in (the context's
  // buffer, a fresh style, the viewport) and answers aMeasure(svg element);
  // undefined without an svg element.
  template <class F>
  TSVGRect MeasureSVG(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort,
                      const TSVGRect& aParentBounds, F&& aMeasure);
  void PaintServer(bool aStroke, ISVGObject* aObject, const TSVGRect& aBounds,
                   const TProcDrawGeometry& aDraw);
  // True (and one line logged) when the geometry bounded by aBounds cannot
  // be drawn into aRC: a value of it, its stroke or its matrices that is
  // not finite in single precision.
  bool GeometryRefused(ISVGObject* aObject, const TSVGRect& aBounds, ISVGRenderContext& aRC);
  // Paints the pattern's tiles for the box aBounds over aArea (aBounds
  // grown by a stroke) into a buffer over aScreenRect, keeps them where
  // aDrawMask covers and composes the result with aOpacity.
  void PaintPattern(ISVGPattern* aPattern, const TSVGRect& aScreenRect, const TSVGRect& aBounds,
                    const TSVGRect& aArea, double aOpacity, const TProcDrawGeometry& aDrawMask);
  void PaintTree(ISVG* aSVG);

  platform::rtl::TCriticalSection FCriticalSection;
  std::vector<RefPtr<ISVGXMLDocument>> FDocList;
  // The listed documents by the hash of their IRI path, each hash's in
  // list order, so that finding a document costs the same however many a
  // drawing loads. Paths are not copied (those of documents that load
  // documents grow long); a lookup compares the documents' own. A
  // document's order is the count of additions when it was added: the
  // list only grows at its end, so the orders follow the list.
  struct TDocPathEntry {
    uint64_t Order;
    ISVGXMLDocument* Doc;
  };
  std::unordered_map<size_t, std::vector<TDocPathEntry>> FDocPaths;
  // Where each listed document is filed: the hash of the path it had when
  // last told (DocIriChanged), and its order.
  struct TDocFiling {
    size_t PathHash;
    uint64_t Order;
  };
  std::unordered_map<const ISVGXMLDocument*, TDocFiling> FDocFilings;
  uint64_t FDocAdditions = 0;
  TSVGIri FCurDocID;
  platform::xml::TDOMVendor* FDOMVendor = nullptr;
  // Counted, so that a defs element removed from its tree by the
  // application never leaves a dangling link; it is only handed out while
  // it is still a child of the current svg element.
  RefPtr<ISVGElement> FSystemDefs;
  int32_t FVersion = 0;
  std::vector<TSVGRect> FUpdateRectList;
  TSVGMatrix FInitialCTM = TSVGMatrix::CreateIdentity();
  TSVGRenderState FState;
  TSVGRect FParentBounds = TSVGRect::CreateUndefined();
  TSVGViewPortSettings FParentViewportSettings = TSVGViewPortSettings::InitUndefined();
  TSVGRenderOptions FRenderOptions{sroClippath};
  uint32_t FRenderTime = 0;
  uint32_t FAnimationSampleTime = 0;
  std::vector<RefPtr<ISVGRootObserver>> FObserverList;
  TProcLoadExternalResource FOnLoadExternalResource;
  TProcLoadEmbeddedResource FOnLoadEmbeddedResource;
  TProcLogMsg FOnLogMsg;
  TProcDiagnostic FOnDiagnostic;
  TProcRenderSVGObject FOnRenderSVGObject;
  RefPtr<ISVGEventManager> FEventManager;
  TSVGEventTypeSet FEventTypeSet;
  TProcSVGEvent FOnEvent;
  std::unique_ptr<TSVGSchemaWriter> FSchemaWriter;
  // The IRIs being loaded right now, outermost first: a document that
  // needs itself while it loads is a cycle.
  std::vector<TSVGIri> FLoadingList;
  // Documents that failed to load (missing, refused, not SVG, malformed),
  // by FailedLoadKey, until Clear: another reference to one does not read
  // the file and log again, so thousands of references to one missing file
  // cost one attempt. The external resource handler is still asked.
  std::unordered_set<std::string> FFailedLoads;
  // Set for a LoadResource that only asks the external resource handler
  // (a remembered failure).
  bool FLoadHandlerOnly = false;
  platform::rtl::TStringList FEmptyIndex;
};

}  // namespace vekt
