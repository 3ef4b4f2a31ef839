#pragma once
// The document component: one SVG document, dropped on a form, that several
// controls show at the same time. It is an SVG XML document and a component;
// views link to it (their SVGDoc) and it tells them when it opens, closes
// and goes. The views do not copy the document: their roots share its DOM
// document.
//
// Also the design-time registration of the common package.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Common/Core/IntfRoot.h"
#include "Common/Elements/XmlDocument.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

namespace vekt {

class TVektCustomDoc : public TSVGXMLDocument,
                       public platform::rtl::TComponent,
                       public virtual ISVGDoc,
                       public virtual ISVGPersistentControl {
 public:
  // Use Create: construction ends with AfterConstruction and the owner.
  TVektCustomDoc();
  // Linked views are told (svgFree) and forget the component.
  ~TVektCustomDoc() override;

  void AfterConstruction() override;

  // The IRI of a document opened without a file name: "XMLDoc" and the
  // number of document components made so far in the process.
  TSVGIri CreateID();
  static int32_t IDCounter() { return FIDCounter.load(); }

  // ISVGPersistentControl: the XML text as lines.
  const platform::rtl::TStringList& GetSVG() override;
  void SetSVG(const platform::rtl::TStringList& aValue) override;

  // ISVGDoc
  bool GetActive() override { return TXMLDocument::GetActive(); }
  RefPtr<IXMLNode> GetDocumentElement() override { return TXMLDocument::GetDocumentElement(); }
  RefPtr<platform::xml::IDOMDocument> GetDOMDocument() override {
    return TXMLDocument::GetDOMDocument();
  }
  std::string GetFileName() override { return TXMLDocument::GetFileName(); }
  TSVGIri GetIri() override { return TSVGXMLDocument::GetIri(); }
  std::string GetXML() override { return TXMLDocument::GetXML(); }
  void SetActive(bool aValue) override { TXMLDocument::SetActive(aValue); }
  using TXMLDocument::SetDocumentElement;
  void SetDocumentElement(IXMLNode* aValue) override;
  using TXMLDocument::SetDOMDocument;
  void SetDOMDocument(platform::xml::IDOMDocument* aValue) override;
  void SetFileName(const std::string& aValue) override { TXMLDocument::SetFileName(aValue); }
  void SetIri(const TSVGIri& aValue) override { TSVGXMLDocument::SetIri(aValue); }
  void SetXML(const std::string& aValue) override { TXMLDocument::SetXML(aValue); }
  // Links are plain pointers: a control removes itself before it goes.
  // A control is linked at most once.
  void AddSVGControl(ISVGControl* aControl) override;
  void RemoveSVGControl(ISVGControl* aControl) override;

  // Calls SVGDocEvent on every linked control, in link order. A control
  // unlinked by an earlier one's handler is not called.
  void NotifyControls(TSVGDocEvent aEvent, TSVGDocEventParam aParam);
  const std::vector<ISVGControl*>& GetLinkedControls() const { return FLinkSVGControlList; }

 protected:
  // Opening neither clears the document first nor runs the base steps: a
  // closed document is already clear.
  void DoBeforeOpen() override {}
  // Registers ids and styles, sets the IRI (the file's, else CreateID) and
  // tells the views.
  void DoAfterOpen() override;
  void DoBeforeClose() override {}
  void DoAfterClose() override;

 private:
  static inline std::atomic<int32_t> FIDCounter{0};
  std::vector<ISVGControl*> FLinkSVGControlList;
  platform::rtl::TStringList FSVGLines;
};

// The class the palette offers.
class TVektDoc : public TVektCustomDoc {
 public:
  // A new, inactive component owned by aOwner (none when null).
  static RefPtr<TVektDoc> Create(platform::rtl::TComponent* aOwner);
};

// The IRI of a file: scheme file and the expanded absolute path.
TSVGIri SVGFileIri(const std::string& aFileName);

// Design-time registration of the common package: its components on the
// palette page "Vekt".
void Register();

}  // namespace vekt
