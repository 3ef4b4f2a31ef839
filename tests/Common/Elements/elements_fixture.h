/*
 * Gives element tests a document to load markup into and a root whose effects they can inspect.
 * The fixture registers the DOM and parser parts, creates both objects and attaches the document
 * to the root; a test then calls Load and reaches elements through Find or Get. Messages and
 * notifications flow from the document to the root, which records them in public fields for the
 * test to read. The attachment has to come before loading, so that messages raised while parsing
 * have somewhere to go.
 */
#pragma once
// A document root for the element tests: it answers what a document asks of
// its root (the current document, logging, observers, version, element
// references, the custom font collection) and raises for anything else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Attributes/StyleRecord.h"
#include "Common/Core/Exceptions.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace vekt::test {

// A method this root does not support ends in Unused(), so a test that strays into one stops with
// an exception instead of passing on an invented answer. To support another method, replace its
// Unused() with a real result. Unused parameters are common here, which is why that warning is
// switched off around the class.
class TTestRoot : public TInterfacedObject, public virtual ISVGRoot {
 public:
  // Holds plain messages and diagnostics together in order of arrival. The root does not empty it,
  // so a test that loads several documents clears it in between.
  std::vector<std::string> Log;
  // Rises by one for each reFrameUpdate notification; other events leave it alone.
  int FrameUpdates = 0;
  // Starts at 0 and is raised by VersionInc, so a test can read how many version bumps reached the
  // root.
  int Version = 0;
  bool FailCustomFontCollection = false;
  // An owning reference, which keeps the document alive until the root itself is gone.
  RefPtr<ISVGXMLDocument> Doc;
  // The render state; its style is empty unless a test gives it one.
  TSVGRenderState State;

  // Makes aDoc the root's current document.
  void Attach(ISVGXMLDocument* aDoc) {
    // Stored before SetSVGRoot runs, so a call back into GetDoc during it would already give this
    // document.
    Doc = aDoc;
    aDoc->SetSVGRoot(this);
  }
  ~TTestRoot() override {
    // Unlinks the document, which may outlive the root, so that it is not left pointing at a
    // destroyed object. Doc is still held here because members are released after the destructor
    // body. It is null if nothing was attached.
    if (Doc) Doc->SetSVGRoot(nullptr);
  }

  // Animation time stands still at 0, so results do not depend on when a test runs.
  uint32_t GetAnimationSampleTime() override { return 0; }
  RefPtr<ISVGXMLDocument> GetDoc() override { return Doc; }
  // The mode is kept in State, not in a field of its own, so this getter, the setter and
  // GetRenderState agree.
  TSVGRenderMode GetRenderMode() override { return State.RenderMode; }
  void SetRenderMode(TSVGRenderMode aValue) override { State.RenderMode = aValue; }
  void ObserversNotify(TSVGRootEvent aEvent, IInterface* aSender) override {
    // Other events are accepted without effect, and the sender is not recorded.
    if (aEvent == reFrameUpdate) ++FrameUpdates;
  }
  void LogMsg(ISVGXMLDocument* aDocument, const std::string& aMsg) override {
    // The document is not noted, so messages from different documents would share one list.
    Log.push_back(aMsg);
  }
  void LogDiagnostic(ISVGXMLDocument* aDocument, const TSVGDiagnostic& aDiagnostic) override {
    // Keeps just the text, which lets tests compare diagnostics and plain messages in the same
    // way.
    Log.push_back(aDiagnostic.Text);
  }
  void VersionInc() override { ++Version; }
  int32_t Getversion() override { return Version; }
  bool FindResource(ISVGReferer* aReferer, const std::string& aUrl,
                    const TProcLoadResource& aProcLoadResource,
                    const TProcFindElement& aProcFindElement) override {
    // Reports the resource as not found without running either callback, so nothing is read from
    // disk or network.
    return false;
  }
  // Same-document references only.
  bool TryFindElement(ISVGReferer* aReferer, const TSVGIri& aIri,
                      RefPtr<ISVGElement>& aRefElement) override {
    // Cleared first, so a caller that passes in an old reference does not mistake it for a match
    // when there is no document to search.
    aRefElement = nullptr;
    // A null referer leads to a null document, and the function then returns false instead of
    // failing.
    RefPtr<ISVGXMLDocument> doc = aReferer ? aReferer->GetDoc() : nullptr;
    // The fragment alone is used for the search, in the referer's own document: an IRI ending in
    // #a looks up the id a there.
    return doc && doc->ElementTryFind(aIri.GetFragment(), aRefElement);
  }
  bool TryFindElement(ISVGAttribute* aAttr, const TSVGIri& aIri,
                      RefPtr<ISVGElement>& aRefElement) override {
    // This overload starts from an attribute and raises, unlike the one above that starts from a
    // referer. Overload choice thus decides whether a test gets an answer.
    Unused();
  }
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() override {
    // Both settings of the flag end in an exception. With true it carries "No font engine", so a
    // test can tell a simulated engine failure from a call it did not expect.
    if (FailCustomFontCollection) throw Exception("No font engine");
    Unused();
  }

  // From here to the end of the public part the methods raise, except DocIriChanged, which does
  // nothing, and GetRenderState, which hands out State.
  uint32_t GetAnimationTime() override { Unused(); }
  TSVGIri GetIri() override { Unused(); }
  TSVGRect GetCBBox() override { Unused(); }
  RefPtr<ISVGRenderContext> GetCRC() override { Unused(); }
  RefPtr<ISVGRenderBuffer> GetCRB() override { Unused(); }
  RefPtr<ISVGRenderBuffer> GetCBB() override { Unused(); }
  RefPtr<ISVGRenderBuffer> GetCGB() override { Unused(); }
  TSVGMatrix GetCTM() override { Unused(); }
  RefPtr<ISVGStyleAttributes> GetCSA() override { Unused(); }
  TSVGViewPortSettings GetCVPS() override { Unused(); }
  TSVGRect GetCVP() override { Unused(); }
  RefPtr<ISVGEventManager> GetEventManager() override { Unused(); }
  TSVGPoint GetScale() override { Unused(); }
  double GetScaleHypot() override { Unused(); }
  TSVGMatrix GetAbsMatrix() override { Unused(); }
  RefPtr<ISVG> GetSVG() override { Unused(); }
  bool GetIsEmpty() override { Unused(); }
  uint32_t GetRenderTime() override { Unused(); }
  TSVGMatrix GetInitialCTM() override { Unused(); }
  RefPtr<ISVGElement> GetSystemDefs() override { Unused(); }
  // Returning a reference needs no dummy object, since control never comes back from Unused().
  const platform::rtl::TStringList& GetElementIndex() override { Unused(); }
  RefPtr<ISVGElement> GetElement(const std::string& aID) override { Unused(); }
  RefPtr<ISVGObject> GetObject(const std::string& aID) override { Unused(); }
  RefPtr<ISVGGroup> GetGroup(const std::string& aID) override { Unused(); }
  RefPtr<ISVGUse> GetUse(const std::string& aID) override { Unused(); }
  RefPtr<ISVGImage> GetImage(const std::string& aID) override { Unused(); }
  RefPtr<ISVGPath> GetPath(const std::string& aID) override { Unused(); }
  RefPtr<ISVGText> GetText(const std::string& aID) override { Unused(); }
  RefPtr<ISVGRect> GetRect(const std::string& aID) override { Unused(); }
  int32_t GetClippathRendering() override { Unused(); }
  TSVGRenderOptions GetRenderOptions() override { Unused(); }
  TSVGEventTypeSet GetEventTypeSet() override { Unused(); }
  TProcSVGEvent GetOnEvent() override { Unused(); }
  const std::vector<RefPtr<ISVGXMLDocument>>& GetDocList() override { Unused(); }
  platform::xml::TDOMVendor* GetDOMVendor() override { Unused(); }
  const std::vector<TSVGRect>& GetUpdateRectList() override { Unused(); }
  std::string GetSchema() override { Unused(); }
  TProcLoadExternalResource GetOnLoadExternalResource() override { Unused(); }
  TProcLoadEmbeddedResource GetOnLoadEmbeddedResource() override { Unused(); }
  TProcLogMsg GetOnLogMsg() override { Unused(); }
  TProcDiagnostic GetOnDiagnostic() override { Unused(); }
  TProcRenderSVGObject GetOnRenderSVGObject() override { Unused(); }
  // The sample time can be read as 0 but not moved, so tests that need time to advance require a
  // different root.
  void SetAnimationSampleTime(uint32_t aValue) override { Unused(); }
  void SetCBB(ISVGRenderBuffer* aValue) override { Unused(); }
  void SetCGB(ISVGRenderBuffer* aValue) override { Unused(); }
  void SetDOMVendor(platform::xml::TDOMVendor* aValue) override { Unused(); }
  void SetEventTypeSet(TSVGEventTypeSet aValue) override { Unused(); }
  void SetInitialCTM(const TSVGMatrix& aValue) override { Unused(); }
  void SetOnEvent(TProcSVGEvent aValue) override { Unused(); }
  void SetRenderOptions(TSVGRenderOptions aValue) override { Unused(); }
  void SetAnimationTime(uint32_t aValue) override { Unused(); }
  void SetOnLoadExternalResource(TProcLoadExternalResource aValue) override { Unused(); }
  void SetOnLoadEmbeddedResource(TProcLoadEmbeddedResource aValue) override { Unused(); }
  void SetOnLogMsg(TProcLogMsg aValue) override { Unused(); }
  void SetOnDiagnostic(TProcDiagnostic aValue) override { Unused(); }
  void SetOnRenderSVGObject(TProcRenderSVGObject aValue) override { Unused(); }
  // Code that brackets its work with Lock and Unlock fails at the first call here.
  void Lock() override { Unused(); }
  void Unlock() override { Unused(); }
  RefPtr<ISVGRoot> CreateCopy() override { Unused(); }
  void Assign(IInterface* Source) override { Unused(); }
  RefPtr<ISVGBrush> CreateBrush(const TSVGPaintColor& aPaintColor) override { Unused(); }
  RefPtr<ISVGXMLDocument> CreateSVGXMLDocument(bool aWithRootElement) override { Unused(); }
  RefPtr<ISVGTextLayout> CreateTextLayout() override { Unused(); }
  RefPtr<ISVGPathData> CreatePathData() override { Unused(); }
  RefPtr<ISVGPathDataList> CreatePathDataList() override { Unused(); }
  RefPtr<ISVGElement> CreateElement(const std::string& aElementName) override { Unused(); }
  RefPtr<IXMLNode> CreateTextNode(const std::string& aText) override { Unused(); }
  RefPtr<ISVGRoot> CreateRoot(const TSVGIri& aIri) override { Unused(); }
  void Clear() override { Unused(); }
  double CalcDimAsX(const TSVGDimension& aDim) override { Unused(); }
  double CalcDimAsY(const TSVGDimension& aDim) override { Unused(); }
  double CalcDimAsLength(const TSVGDimension& aDim) override { Unused(); }
  TSVGRect CalcDimRect(const TSVGDimension& aX, const TSVGDimension& aY, const TSVGDimension& aWidth, const TSVGDimension& aHeight) override { Unused(); }
  bool SelectSVG(const TSVGIri& aAbsIri) override { Unused(); }
  bool SelectDoc(const TSVGIri& aAbsIri) override { Unused(); }
  void RegisterFontCollections(ISVGFontSource* aFontSource) override { Unused(); }
  // No list of documents is kept. Attach is how a document gets to this root, and it replaces the
  // one held before.
  void DocAdd(ISVGXMLDocument* aDoc) override { Unused(); }
  void DocRemove(ISVGXMLDocument* aDoc) override { Unused(); }
  // The one document is found without a lookup by path.
  void DocIriChanged(ISVGXMLDocument* aDoc) override {}
  // A lookup that leads to another document raises, so a test notices that its markup left the
  // loaded text.
  RefPtr<ISVGXMLDocument> DocFindOrLoad(const TSVGIri& aIri) override { Unused(); }
  bool DocTryFind(const TSVGIri& aIri, RefPtr<ISVGXMLDocument>& aDoc) override { Unused(); }
  // Lookup by id goes through the document instead, as the fixture's Find does.
  RefPtr<ISVGElement> FindElement(const std::string& aID) override { Unused(); }
  void TraverseDepthFirst(const TProcSVGElement& aElementProc) override { Unused(); }
  void CheckEventTypes() override { Unused(); }
  // Returned by reference, so what a test puts in State is seen by the elements, and what they
  // change is seen by the test.
  TSVGRenderState& GetRenderState() override { return State; }
  // The save calls raise as well as the restore calls, so code that nests drawing state cannot run
  // on this root.
  TSVGRect CBBoxSave() override { Unused(); }
  void CBBoxRestore(const TSVGRect& aValue) override { Unused(); }
  void CBBoxSet(const TSVGRect& aValue) override { Unused(); }
  TSVGMatrix CTMSave() override { Unused(); }
  void CTMSetIdentity() override { Unused(); }
  void CTMRestore(const TSVGMatrix& aValue) override { Unused(); }
  void CTMMultiply(const TSVGMatrix& aValue) override { Unused(); }
  TSVGStyleAttributeRec CSASave() override { Unused(); }
  void CSARestore(const TSVGStyleAttributeRec& aValue) override { Unused(); }
  void CVPSSet(const TSVGViewPortSettings& aValue) override { Unused(); }
  void CVPSSet(const TSVGDimension& aX, const TSVGDimension& aY, const TSVGDimension& aWidth, const TSVGDimension& aHeight, const TSVGRect& aViewBox, const TSVGPreserveAspectRatio& aAspectRatio) override { Unused(); }
  TSVGViewPortSettings CVPSSave() override { Unused(); }
  void CVPSRestore(const TSVGViewPortSettings& aValue) override { Unused(); }
  void CVPSet(const TSVGRect& aValue) override { Unused(); }
  void PushBuffer(ISVGRenderBuffer* aBuffer) override { Unused(); }
  void PopBuffer() override { Unused(); }
  void PopBufferAsAlphaMask() override { Unused(); }
  void PopBufferAsLuminanceToAlphaMask() override { Unused(); }
  void PopBufferCompose(double aOpacity) override { Unused(); }
  void ClippathRenderingInc() override { Unused(); }
  void ClippathRenderingDec() override { Unused(); }
  TSVGRect CalcIntrinsicSize(const TSVGRect& aParentBounds) override { Unused(); }
  TSVGRect CalcIntrinsicSize(ISVGRenderContext* aRenderContext, const TSVGRect& aParentBounds) override { Unused(); }
  TSVGRect CalcSizeScreen(ISVGRenderContext* aRenderContext, const TSVGRect& aParentBounds) override { Unused(); }
  TSVGRect CalcSizeScreen(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort, const TSVGRect& aParentBounds) override { Unused(); }
  TSVGRect CalcSizeScreenChildren(ISVGRenderContext* aRenderContext, const TSVGRect& aParentBounds) override { Unused(); }
  TSVGRect CalcSizeScreenChildren(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort, const TSVGRect& aParentBounds) override { Unused(); }
  // Both paint overloads raise, as do the size calculations above: tests on this root look at
  // elements and attributes, not at pictures.
  void SVGPaint(ISVGRenderContext* aRenderContext, const TSVGRect& aParentBounds) override { Unused(); }
  void SVGPaint(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort, const TSVGRect& aParentBounds) override { Unused(); }
  RefPtr<ISVGObject> ObjectAtPt(const TSVGPoint& aPt, bool aIfHitTest) override { Unused(); }
  bool Invalidated(const TSVGRect& aBounds) override { Unused(); }
  void InvalidateRect(const TSVGRect& aRect) override { Unused(); }
  void EventCapture() override { Unused(); }
  void InitMouseDown(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY, double aScreenX, double aScreenY) override { Unused(); }
  bool InitMouseMove(TShiftState aShift, double aClientX, double aClientY, double aScreenX, double aScreenY) override { Unused(); }
  void InitMouseUp(TMouseButton aButton, TShiftState aShift, double aClientX, double aClientY, double aScreenX, double aScreenY) override { Unused(); }
  void PaintServerFill(ISVGObject* aObject, const TSVGRect& aBounds, const TProcDrawGeometry& aDraw) override { Unused(); }
  void PaintServerStroke(ISVGObject* aObject, const TSVGRect& aBounds, const TProcDrawGeometry& aDraw) override { Unused(); }
  void PaintBuffer(ISVGObject* aObject, ISVGFilter* aFilter, ISVGClipPath* aClipPath, ISVGMask* aMask) override { Unused(); }
  bool ProcessEvents() override { Unused(); }
  // Observers cannot be registered, although ObserversNotify is answered: notifications are
  // counted in FrameUpdates and passed to nobody.
  void ObserverRegister(ISVGRootObserver* aObserver) override { Unused(); }
  void ObserverUnRegister(ISVGRootObserver* aObserver) override { Unused(); }
  bool HasSMILAnimation() override { Unused(); }
  bool HasCSSAnimation() override { Unused(); }
  void WriteSchema(ISVGObjectCache* aParentCache, ISVGObjectCache* aCache, const std::string& aCaption, const std::string& aInfo) override { Unused(); }

 private:
  // The noreturn mark lets methods with a result consist of this call alone, with no return
  // statement and no warning about a missing one. The message is the same for each caller, so a
  // stack trace is needed to see which method was reached.
  [[noreturn]] static void Unused() { throw Exception("Not answered by the test root"); }
};

#pragma GCC diagnostic pop

// A document of the test root, loaded from aText.
class ElementsTest : public ::testing::Test {
 protected:
  // Google Test builds a new fixture object for each test, so the root, its log and the document
  // start afresh every time.
  void SetUp() override {
    // Both registrations come before the document is created and text is parsed. They run again
    // for each test in the process, so they have to tolerate being repeated.
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TTestRoot>();
    Doc = TSVGXMLDocument::Create();
    // Done before Load can be called, so invalid values found while reading already reach the
    // root's log.
    Root->Attach(Doc.get());
  }
  // Loads into the same document object, so a second call in one test replaces the earlier
  // content. Elements fetched before it have to be fetched again.
  void Load(const std::string& aText) { Doc->LoadFromXML(aText); }
  RefPtr<ISVGElement> Find(const std::string& aID) {
    RefPtr<ISVGElement> element;
    // The flag returned is not used: element starts out null, and callers take a null result to
    // mean that the id was not found.
    Doc->ElementTryFind(aID, element);
    return element;
  }
  // The element with that id, failing the test when there is none.
  TSVGElement& Get(const std::string& aID) {
    RefPtr<ISVGElement> element = Find(aID);
    // Throws because the ASSERT macros need a function returning void, while this one has to
    // return a reference. Google Test reports the exception as a failure of the running test, and
    // the message names the id.
    if (!element) throw Exception("No element " + aID);
    // The local reference is released on return, so the result stays valid only as long as
    // something else, normally the document, holds the element. Do not keep it across a Load.
    return *dynamic_cast<TSVGElement*>(element.get());
  }

  // Declared before Doc and therefore destroyed after it. The root's destructor can still reach
  // the document then, through the reference the root holds itself.
  RefPtr<TTestRoot> Root;
  RefPtr<TSVGXMLDocument> Doc;
};

}  // namespace vekt::test
