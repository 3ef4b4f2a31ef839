#pragma once
// A document of the command-line renderer's root as the font source, and
// layouts of the font engine filled the way text elements fill them.

#include <string>

#include <gtest/gtest.h>

#include "RenderRoot.h"
#include "tests/support/TestFonts.h"
#include "windows/FontDWrite/TextLayoutDWrite.h"

namespace vekt::test {

class LayoutFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() { UseTestFonts(); }

  void SetUp() override {
    Root = MakeRef<TSVGRenderRoot>();
    Doc = Root->CreateSVGXMLDocument(false);
    Doc->SetIri(TSVGIri::Create("file:///test.svg"));
    Doc->LoadFromXML("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    Root->DocAdd(Doc.get());
    Source = dynamic_cast<ISVGFontSource*>(Doc.get());
    ASSERT_NE(Source, nullptr);
  }

  // A layout of the text in one family and size.
  static RefPtr<TSVGTexLayoutDWrite> Layout(const std::u16string& aText, const std::string& aFamily = "DejaVu Sans",
                                            double aSize = 20) {
    RefPtr<TSVGTexLayoutDWrite> layout = MakeRef<TSVGTexLayoutDWrite>();
    layout->SetFontSize(aSize);
    for (size_t i = 0; i < aText.size(); ++i) {
      layout->SetChar(static_cast<int32_t>(i), aText[i]);
      layout->AddFontFamily(aFamily, static_cast<int32_t>(i));
    }
    return layout;
  }

  TSVGGlyphRunList Runs(TSVGTexLayoutDWrite& aLayout) {
    TSVGGlyphRunList runs;
    aLayout.GlyphRun(Source, runs);
    return runs;
  }

  RefPtr<TSVGRenderRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
  ISVGFontSource* Source = nullptr;
};

}  // namespace vekt::test
