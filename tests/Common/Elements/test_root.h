#pragma once
// A concrete document root for tests: a millisecond clock the test sets,
// the engine's own path classes, new roots and copies of its own kind.
// Text layouts and custom font collections need a back end: asking for one
// raises. Font-collection registrations are only counted.

#include <cstdint>
#include <string>

#include "Common/Elements/Root.h"
#include "Common/Render/PathDataUtil.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"

namespace vekt::test {

class TTestSVGRoot : public TSVGRoot {
 public:
  uint32_t Clock = 0;
  int FontRegistrations = 0;

  uint32_t GetTimerTime() override { return Clock; }
  RefPtr<ISVGTextLayout> CreateTextLayout() override {
    throw Exception("The test root has no text layout");
  }
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() override {
    throw Exception("The test root has no font engine");
  }
  RefPtr<ISVGPathData> CreatePathData() override { return MakeRef<TSVGPathDataUtil>(); }
  RefPtr<ISVGPathDataList> CreatePathDataList() override {
    return MakeRef<TSVGPathDataListUtil>();
  }
  RefPtr<ISVGRoot> CreateRoot(const TSVGIri& /*aIri*/) override { return MakeRef<TTestSVGRoot>(); }
  void RegisterFontCollections(ISVGFontSource* /*aFontSource*/) override { ++FontRegistrations; }
  RefPtr<ISVGRoot> CreateCopy() override {
    RefPtr<TTestSVGRoot> copy = MakeRef<TTestSVGRoot>();
    copy->Assign(static_cast<TSVGRoot*>(this));
    return copy;
  }
};

// A root with one document loaded from SVG text under the IRI aIri.
inline RefPtr<ISVGXMLDocument> TestRootLoad(TSVGRoot& aRoot, const std::string& aIri,
                                            const std::string& aText) {
  RefPtr<ISVGXMLDocument> doc = aRoot.CreateSVGXMLDocument(false);
  doc->SetIri(TSVGIri::Create(aIri));
  doc->LoadFromXML(aText);
  aRoot.DocAdd(doc.get());
  return doc;
}

// The element with id aID as class T; throws when it is missing or of
// another class, so a test fails with the reason instead of crashing.
template <class T>
T& TestElement(ISVGXMLDocument& aDoc, const std::string& aID) {
  RefPtr<ISVGElement> element;
  if (!aDoc.ElementTryFind(aID, element)) throw Exception("No element " + aID);
  T* result = dynamic_cast<T*>(element.get());
  if (!result) throw Exception("Element " + aID + " has another class");
  return *result;
}

}  // namespace vekt::test
