/*
 * Ties an XML document's opening, closing and destruction to the controls that show it. Opening
 * runs the base steps, sets an IRI and then tells the linked controls; closing tells them after
 * the base steps. The links are uncounted pointers in one list, which handlers may change during a
 * notification.
 */
#include "Common/Elements/DocumentComponent.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "Common/Elements/AnimationTimer.h"
#include "platform/ide/Registration.h"

namespace vekt {

TVektCustomDoc::TVektCustomDoc() { ++FIDCounter; }

TVektCustomDoc::~TVektCustomDoc() {
  // The count is already 0: a view that takes and drops a reference to the
  // component while it is told must not start a second destruction.
  AddRef();
  NotifyControls(svgFree, svgpNone);
  FLinkSVGControlList.clear();
}

void TVektCustomDoc::AfterConstruction() {
  TSVGXMLDocument::AfterConstruction();
  // Text nodes are kept as written: xml:space and text layout decide what
  // white space means, not the loader.
  SetParseOptions(platform::xml::poPreserveWhiteSpace);
}

TSVGIri TVektCustomDoc::CreateID() {
  return TSVGIri::Create(isUnknown, "XMLDoc" + std::to_string(FIDCounter.load()), "");
}

const platform::rtl::TStringList& TVektCustomDoc::GetSVG() {
  // The reference handed out is to a member refilled at each call, so a caller that keeps it sees
  // later text.
  FSVGLines.SetText(GetXML());
  return FSVGLines;
}

void TVektCustomDoc::SetSVG(const platform::rtl::TStringList& aValue) { SetXML(aValue.Text()); }

void TVektCustomDoc::SetDocumentElement(IXMLNode* aValue) {
  TXMLDocument::SetDocumentElement(RefPtr<IXMLNode>(aValue));
}

void TVektCustomDoc::SetDOMDocument(platform::xml::IDOMDocument* aValue) {
  TXMLDocument::SetDOMDocument(RefPtr<platform::xml::IDOMDocument>(aValue));
}

void TVektCustomDoc::AddSVGControl(ISVGControl* aControl) {
  if (!aControl) return;
  if (std::find(FLinkSVGControlList.begin(), FLinkSVGControlList.end(), aControl) ==
      FLinkSVGControlList.end())
    FLinkSVGControlList.push_back(aControl);
}

void TVektCustomDoc::RemoveSVGControl(ISVGControl* aControl) {
  std::erase(FLinkSVGControlList, aControl);
}

void TVektCustomDoc::NotifyControls(TSVGDocEvent aEvent, TSVGDocEventParam aParam) {
  // Walks a copy, since a handler may link or unlink controls and so move the live list; one
  // linked meanwhile hears only later events.
  const std::vector<ISVGControl*> controls = FLinkSVGControlList;
  for (ISVGControl* control : controls) {
    // A control gone from the live list may already be destroyed, so its pointer must not be used.
    if (std::find(FLinkSVGControlList.begin(), FLinkSVGControlList.end(), control) ==
        FLinkSVGControlList.end())
      continue;
    control->SVGDocEvent(this, aEvent, aParam);
  }
}

void TVektCustomDoc::DoAfterOpen() {
  TSVGXMLDocument::DoAfterOpen();
  const std::string fileName = GetFileName();
  // Set before the views are told, so that their handlers read the new IRI.
  SetIri(fileName.empty() ? CreateID() : SVGFileIri(fileName));
  NotifyControls(svgActiveChange, svgpOpen);
}

void TVektCustomDoc::DoAfterClose() {
  TSVGXMLDocument::DoAfterClose();
  NotifyControls(svgActiveChange, svgpClose);
}

RefPtr<TVektDoc> TVektDoc::Create(platform::rtl::TComponent* aOwner) {
  RefPtr<TVektDoc> doc = MakeRef<TVektDoc>();
  doc->AfterConstruction();
  if (aOwner) aOwner->InsertComponent(doc.get());
  return doc;
}

TSVGIri SVGFileIri(const std::string& aFileName) {
  std::error_code error;
  // With /home/u current, a/../b.svg becomes /home/u/b.svg. The file need not exist; if no
  // absolute path can be made, the name is used as given.
  const std::filesystem::path path = std::filesystem::absolute(aFileName, error);
  const std::string expanded = error ? aFileName : path.lexically_normal().string();
  return TSVGIri::Create(isFile, expanded, "");
}

void Register() {
  platform::ide::RegisterComponents(
      "Vekt", {{"TVektDoc",
                [](platform::rtl::TComponent* aOwner) {
                  // The new reference is counted before Create's temporary one is dropped at the
                  // end of the statement.
                  return RefPtr<platform::rtl::TComponent>(TVektDoc::Create(aOwner).get());
                }},
               {"TVektAnimationTimer", [](platform::rtl::TComponent* aOwner) {
                  return RefPtr<platform::rtl::TComponent>(TVektAnimationTimer::Create(aOwner).get());
                }}});
}

}  // namespace vekt
