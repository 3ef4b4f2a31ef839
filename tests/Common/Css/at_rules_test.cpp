/*
 * Checks how @font-face and @keyframes rules are read and stored. Some tests parse a whole sheet
 * through ParseSheet and look at its rule lists; others hand a TSVGCssParser holding only a rule's
 * body, or part of one, straight to the rule's ParseCSS, which isolates single errors. Malformed
 * separators, offsets and braces must throw, while an unknown keyword or an offset past 100% is
 * tolerated.
 */
#include "Common/Css/FontFaceRules.h"
#include "Common/Css/KeyframesRules.h"

#include <gtest/gtest.h>

#include "css_fixture.h"

namespace vekt::csstest {
namespace {

TEST(CssFontFace, ReadsDescriptorsAndSources) {
  auto sheet = ParseSheet(
      "@font-face {\n"
      "  font-family: \"My Font\";\n"
      "  src: url(a.woff) format(\"woff\"), local(Foo), url('b.ttf');\n"
      "  font-weight: bold; font-style: heavy; font-variant: small-caps;\n"
      "  unicode-range: U+0-7F;\n"
      "  font-display: swap\n"
      "}\n"
      "@font-face { font-family: Other; src: local(Bar) }\n"
      "@font-face { font-family: my font; src: url(c.otf) }\n"
      "@font-face { src: url(d.otf); font-family: Last}\n"
      "rect { fill: green }");
  const auto& faces = sheet->GetFontFaceList();
  // Stops the test on a wrong count, so that indexing faces[3] and faces[0] below stays in range.
  ASSERT_EQ(faces.size(), 4u);
  // A last unquoted family without ";" ends at the rule's "}" and leaves the
  // rules after it to be read.
  EXPECT_EQ(dynamic_cast<TCSSFontFace*>(faces[3].get())->GetFontFamily(), "Last");
  EXPECT_EQ(sheet->GetDeclarationList().size(), 1u);
  // The pointer is borrowed from the sheet's list, so the sheet has to outlive it.
  auto* face = dynamic_cast<TCSSFontFace*>(faces[0].get());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetFontFamily(), "My Font");
  EXPECT_EQ(face->GetFontWeight(), sfwBold);
  EXPECT_EQ(face->GetFontStyle(), sfsNormal);  // unknown keyword
  EXPECT_EQ(face->GetFontVariant(), sfvSmallCaps);
  EXPECT_EQ(face->GetUnicodeRange(), "U+0-7F");
  ASSERT_EQ(face->GetSrc().size(), 3u);
  EXPECT_EQ(face->GetSrc()[0].Url, "a.woff");
  EXPECT_EQ(face->GetSrc()[0].Format, "woff");
  EXPECT_EQ(face->GetSrc()[1].LocalName, "Foo");
  EXPECT_EQ(face->GetSrc()[1].Url, "");
  EXPECT_EQ(face->GetSrc()[2].Url, "b.ttf");

  std::vector<TCssFontFaceSrc> sources;
  // Family names match without regard to case, and sources from all matching rules are gathered in
  // rule order: three from "My Font", then c.otf from "my font" at index 3.
  sheet->SelectFontFaceSrc("MY FONT", sources);
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_EQ(sources[3].Url, "c.otf");

  RefPtr<TCSSFontFace> copy = face->CreateCopy();
  EXPECT_EQ(copy->GetFontVariant(), sfvSmallCaps);
  EXPECT_EQ(copy->GetFontWeight(), sfwBold);
  EXPECT_EQ(copy->GetUnicodeRange(), "U+0-7F");
  EXPECT_EQ(copy->GetSrc().size(), 3u);
}

TEST(CssFontFace, MissingSeparatorIsAnError) {
  RefPtr<TCSSFontFace> face = TCSSFontFace::Create();
  // The text starts after the opening brace, where ParseCSS takes over; no ";" separates "bold"
  // from the next descriptor.
  TSVGCssParser parser("font-weight: bold font-style: italic }");
  face->SetFontFamily("x");
  EXPECT_THROW(face->ParseCSS(parser), ESvgParserException);
}

TEST(CssFontFace, WebsafeFontList) {
  platform::rtl::TStringList list;
  WebsafeFontlist(list);
  ASSERT_EQ(list.Count(), 13);
  EXPECT_EQ(list[0], "Georgia, serif");
  EXPECT_EQ(list[1], "\"Palatino Linotype\", \"Book Antiqua\", Palatino, serif");
  EXPECT_EQ(list[12], "\"Lucida Console\", Monaco, monospace");
}

TEST(CssKeyframes, ReadsStepsInOrder) {
  auto sheet = ParseSheet(
      "@keyframes spin {\n"
      "  from, 50% { opacity: 0; fill: red }\n"
      "  /* c */ TO { opacity: 1 }\n"
      "  120% { opacity: 2 }\n"
      "}\n"
      "@keyframes spin { 25% { x: 1 } }\n"
      "@keyframes other { }");
  // Three rules leave two entries because the list is keyed by name.
  ASSERT_EQ(sheet->GetKeyframeCount(), 2);
  const auto& spin = sheet->GetKeyframeList().at("spin");
  EXPECT_EQ(spin->GetKeyframesName(), "spin");
  // The later rule of the same name replaces the earlier one.
  ASSERT_EQ(spin->GetRuleList().size(), 1u);
  // Offsets are kept as fractions, so 25% reads back as 0.25.
  EXPECT_EQ(spin->GetRuleList()[0]->GetTimeSelectorList(), std::vector<double>{0.25});

  RefPtr<TCSSKeyFrames> keyframes = TCSSKeyFrames::Create();
  // "from, 50%" is one step with two offsets, 0 and 0.5, and "to" becomes 1; the 120% step is
  // dropped, leaving two rules.
  TSVGCssParser parser(" from, 50% { opacity: 0; fill: red } to { opacity: 1 } 120% { x: 2 } }");
  keyframes->ParseCSS(parser);
  const auto& rules = keyframes->GetRuleList();
  ASSERT_EQ(rules.size(), 2u);  // an offset beyond 100% selects nothing
  EXPECT_EQ(rules[0]->GetTimeSelectorList(), (std::vector<double>{0, 0.5}));
  ASSERT_EQ(rules[0]->GetPropertyList().size(), 2u);
  EXPECT_EQ(rules[0]->GetPropertyList()[1].Name, "fill");
  EXPECT_EQ(rules[1]->GetTimeSelectorList(), std::vector<double>{1});
}

TEST(CssKeyframes, BadOffsetsRaise) {
  {
    // A number without its percent sign is refused.
    TSVGCssParser parser("50 { x: 1 }");
    EXPECT_THROW(TCSSKeyFrames::Create()->ParseCSS(parser), ESvgParserException);
  }
  {
    TSVGCssParser parser("half% { x: 1 }");
    try {
      TCSSKeyFrames::Create()->ParseCSS(parser);
      // Reached only if nothing was thrown; the catch below then pins the exact message.
      FAIL();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Percentage expected.");
    }
  }
  {
    // The offset is valid here, but the "{" after it is absent.
    TSVGCssParser parser("50% x: 1 }");
    EXPECT_THROW(TCSSKeyFrames::Create()->ParseCSS(parser), ESvgParserException);
  }
}

}  // namespace
}  // namespace vekt::csstest
