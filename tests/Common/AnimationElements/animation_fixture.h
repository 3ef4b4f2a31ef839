#pragma once
// A document root with one SVG document whose animation clock a test seeks,
// and readers of the animated values of its elements.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Core/ValueWriters.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Xml/SaxParser.h"
#include "tests/Common/Elements/test_root.h"

namespace vekt::test {

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TTestSVGRoot>();
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { Log.push_back(aMsg); });
  }

  // Loads the body into a 100 x 100 drawing and starts its clock at 0.
  void Load(const std::string& aBody) {
    Root->Clear();
    Log.clear();
    Doc = TestRootLoad(*Root, "file:/tmp/animation.svg",
                       "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                       "width='100' height='100'>" +
                           aBody + "</svg>");
    Doc->SetTimeContainerIsStarted(true);
  }

  void Seek(uint32_t aMs) { Root->SetAnimationTime(aMs); }

  ISVGElement& Element(const std::string& aID) { return TestElement<ISVGElement>(*Doc, aID); }

  // The attribute the getters read (the animated value first).
  RefPtr<ISVGAttribute> Attr(const std::string& aID, const std::string& aName) {
    RefPtr<ISVGAttribute> attr;
    Element(aID).TryGetAttribute(aName, attr);
    return attr;
  }

  // A length or number attribute; NaN when absent.
  double Number(const std::string& aID, const std::string& aName) {
    RefPtr<ISVGAttribute> attr = Attr(aID, aName);
    if (!attr) return std::numeric_limits<double>::quiet_NaN();
    if (attr->GetDataType() == adtDimension) return attr->GetAsDimension().DimValue;
    return attr->GetAsNumber();
  }

  // The matrix of the transform attribute (animated value first).
  TSVGMatrix Transform(const std::string& aID) {
    RefPtr<ISVGAttribute> attr = Attr(aID, "transform");
    if (!attr) return TSVGMatrix::CreateIdentity();
    return CalcMatrixFromTransformList(attr->GetAsTransform(), dynamic_cast<ISVGRefDimensions*>(Root.get()));
  }

  RefPtr<TTestSVGRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
  std::vector<std::string> Log;
};

}  // namespace vekt::test
