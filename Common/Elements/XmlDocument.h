#pragma once
// One parsed SVG document: the tag registry that picks the element class of
// each SVG tag, the id index of its elements, the style sheet assembled from
// its style elements, the fonts it declares, its SMIL time container, its
// IRI and a back link to the root that owns it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfPaintServers.h"
#include "Common/Core/IntfSmil.h"
#include "Common/Core/IntfText.h"
#include "Common/Elements/ElementIndex.h"
#include "platform/rtl/StringList.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

class TSVGXMLDocument : public platform::xml::TXMLDocument,
                        public virtual ISVGFontSource,
                        public virtual ISVGFontCollection,
                        public virtual ISVGReferer,
                        public virtual ISVGXMLDocument {
 public:
  TSVGXMLDocument();
  ~TSVGXMLDocument() override;
  // A document ready for use (with the registry's bindings).
  static RefPtr<TSVGXMLDocument> Create();

  // The tag registry shared by all documents. Entries match by tag and
  // namespace URI exactly; a registered tag gets the new class, a null class
  // removes the tag. A document takes the bindings the registry has when it
  // is constructed, sharing the table until either side changes it.
  //
  // The registry starts with every SVG tag, bound to the core classes of
  // this folder or to the plain TSVGElement. Element families in folders
  // above this one (use and image in Common/UseImage; paint servers,
  // filters, text and animation elements likewise) each expose one
  // Register...Elements() function that rebinds their tags here. The common
  // deliverable's RegisterVektElements() (Common/Package.h) calls each of
  // them once; nothing registers itself from a static initialiser, which a
  // static link would drop.
  static void ClassRegisterDocBinding(const std::string& aTagName,
                                      platform::xml::TXMLNodeClass aNodeClass,
                                      const std::string& aNamespaceURI);
  static std::vector<platform::xml::TNodeClassInfo> ClassDocBindings();
  // The registry's bindings as a document takes them.
  static platform::xml::TNodeClassBindings SharedDocBindings();

  void AfterConstruction() override;

  // ISVGReferer
  TSVGIri GetBaseIri() override { return TSVGIri(); }
  RefPtr<ISVGXMLDocument> GetDoc() override { return RefPtr<ISVGXMLDocument>(this); }

  // ISVGXMLDocument
  uint32_t GetAnimationSampleTime() override { return FAnimationSampleTime; }
  // The ids of the index, sorted.
  const platform::rtl::TStringList& GetElementIndex() override;
  TSVGIri GetIri() override { return FIri; }
  const std::string& GetIriPath() override { return FIri.GetPath(); }
  TSMILSchedulingState GetSchedulingState() override { return FSchedulingState; }
  RefPtr<ICSSStyleSheet> GetStyleSheet() override;
  ISVGRoot* GetSVGRoot() override { return FWSVGRoot; }
  RefPtr<ISMILTimeContainer> GetTimeContainer() override { return FTimeContainer; }
  bool GetTimeContainerIsPaused() override;
  bool GetTimeContainerIsStarted() override;
  TSMILTime GetTimeContainerTime() override;
  void SetAnimationSampleTime(uint32_t aValue) override { FAnimationSampleTime = aValue; }
  void SetIri(const TSVGIri& aValue) override;
  void SetSVGRoot(ISVGRoot* aValue) override;
  void SetTimeContainerIsPaused(bool aValue) override;
  void SetTimeContainerIsStarted(bool aValue) override;
  void SetTimeContainerTime(const TSMILTime& aValue) override;
  // Drops the style sheet and the evaluated styles made from it; both are
  // rebuilt on next use.
  void StyleSheetClear() override;
  void StyleSheetCreate() override;
  // Extra style text; it takes effect when the sheet is next built.
  void StyleSheetAdd(const std::string& aValue) override;
  void SyncbaseClientsNotify(ISMILTimedElement* aSender,
                             const TSMILNotifyDependentsInfo& aInfo) override;
  void ElementRegister(ISVGElement* aElement, bool aDeep) override;
  void ElementUnregister(ISVGElement* aElement, bool aDeep) override;
  // The first element registered under the id that is still registered.
  bool ElementTryFind(const std::string& aID, RefPtr<ISVGElement>& aElement) override;
  size_t GetElementCount() override { return FElementCount; }
  bool HasSMILAnimation() override;
  bool HasCSSAnimation() override;
  void TimeContainerAdvanceFrame(uint32_t aDeltaTime) override;
  void TimeContainerUpdate(ISVGRoot* aRoot) override;
  bool FindResource(const std::string& aUrl, const TProcLoadResource& aProcLoadResource,
                    const TProcFindElement& aProcFindElement) override;
  void RootVersionInc() override;
  void LogMsg(const std::string& aMsg) override;
  uint32_t GetReferenceVersion() override { return FReferenceVersion; }
  void ReferencesChanged() override {
    if (++FReferenceVersion == 0) FReferenceVersion = 1;
  }
  uint64_t GetSelectorVersion() override { return FSelectorVersion; }
  void SelectorsChanged() override { ++FSelectorVersion; }

  // ISVGFontCollection: the document's own SVG fonts of that family.
  bool SelectByFamilyName(const std::string& aFamilyName,
                          RefPtr<ISVGFontFamily>& aFontFamily) override;
  // ISVGFontSource
  void ClearCollectionList() override;
  void GetFontCollectionList(std::vector<RefPtr<ISVGFontCollection>>& aList) override;
  bool SelectBestMatch(const platform::rtl::TStringList& aFamilyNames, TSVGFontStyle aFontStyle,
                       TSVGFontVariant aFontVariant, TSVGFontWeight aFontWeight,
                       TSVGFontStretch aFontStretch, double aFontSize,
                       RefPtr<ISVGFontDescriptor>& aFontDescriptor) override;
  bool SelectBestMatch(const std::string& aFamilyNames, TSVGFontStyle aFontStyle,
                       TSVGFontVariant aFontVariant, TSVGFontWeight aFontWeight,
                       TSVGFontStretch aFontStretch, double aFontSize,
                       RefPtr<ISVGFontDescriptor>& aFontDescriptor) override;
  void FontCollectionAddCustomFont(platform::rtl::TStream& aStream) override;
  bool FontCollectionAddCustomFont(platform::rtl::TStream& aStream,
                                   const std::string& aFamilyName) override;
  void FontCollectionRegister(ISVGFontCollection* aFontCollection) override;
  void FontCollectionUnRegister(ISVGFontCollection* aFontCollection) override;

  void TimeContainerInit(ISVGRoot* aRoot);
  void Clear();

 protected:
  void DoBeforeOpen() override;
  void DoAfterOpen() override;
  void DoAfterClose() override;

  // The SMIL time container of this document, under which the svg element
  // and the elements' CSS animations place their own; a null container
  // leaves the document without timing, so that it never schedules frames.
  virtual RefPtr<ISMILTimeContainer> CreateTimeContainer();
  // The family that groups the faces found for a name.
  virtual RefPtr<ISVGFontFamily> CreateFontFamily(
      const std::string& aFamilyName, const std::vector<RefPtr<ISVGFontDescriptor>>& aFaces);

 private:
  void RegisterOne(ISVGElement* aElement);
  void UnregisterOne(ISVGElement* aElement);
  // Drops the sheet without touching the elements (the document is being
  // cleared).
  void StyleSheetDrop() { FStyleSheet = nullptr; }
  void TimeContainerEnsure();
  void TimeContainerRebuild(bool aKeepPaused);

  ISVGRoot* FWSVGRoot = nullptr;
  TSVGIri FIri;
  TSVGElementIndex FElementIndex;
  size_t FElementCount = 0;
  platform::rtl::TStringList FElementIndexList;
  RefPtr<ICSSStyleSheet> FStyleSheet;
  std::vector<RefPtr<ISVGStyle>> FStyleList;
  platform::rtl::TStringList FStyleSheetExList;
  std::vector<RefPtr<ISVGFontFaceSVG>> FFontFaceList;
  std::vector<RefPtr<ISVGFontCollection>> FFontCollectionList;
  RefPtr<ISVGCustomFontCollection> FPrivateFontCollection;
  RefPtr<ISMILTimeContainer> FTimeContainer;
  uint32_t FAnimationSampleTime = 0;
  TSMILSchedulingState FSchedulingState = ssIdle;
  // Never 0, which elements outside a document answer.
  uint32_t FReferenceVersion = 1;
  uint64_t FSelectorVersion = 0;
};

// Replaces the element tree of aDestination by a deep copy of aSource's
// (nothing is copied from an inactive source). aDestination is left
// active with the copy.
void CloneXMLDocument(ISVGXMLDocument* aSource, ISVGXMLDocument* aDestination);

}  // namespace vekt
