/*
 * Checks the text written for an image from an item and an optional style, and the document parsed
 * from it. A style can replace the values of entities declared in the item's DOCTYPE and wrap the
 * item in an outer SVG. Saving also writes entities it meets back into the style, so a style's
 * lists can differ after a call. The small helpers build an item from text and catch the saved
 * output in a string.
 */
#include <gtest/gtest.h>

#include "Common/ImageLists/ImageText.h"
#include "Common/Xml/Formatter.h"
#include "Common/Xml/SaxParser.h"
#include "tests/Common/Elements/test_root.h"

namespace vekt {
namespace {

using platform::rtl::TStringList;
using platform::rtl::TStringStream;

TSVGListItemRecord Item(const std::string& aText) {
  TSVGListItemRecord item;
  item.SVGName = "item";
  item.SVG.SetText(aText);
  return item;
}

std::string ImageText(const TSVGListItemRecord& aItem, TSVGImageStyleRecord* aStyle, bool aSource = false) {
  TStringStream out;
  SaveImageSVG(&aItem, aStyle, aSource, out);
  return out.DataString();
}

const std::string kColoured =
    "<!DOCTYPE svg [<!ENTITY fg \"red\"><!ENTITY bg \"blue\">]>"
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect fill=\"&fg;\" stroke=\"&bg;\"/></svg>";

TEST(ImageListText, WithoutStyleOrAsSourceTheItemIsWrittenAsItIs) {
  const TSVGListItemRecord item = Item(kColoured);
  // The item keeps its text as a list of lines, and the line gets its break back on writing, hence
  // the added "\n".
  EXPECT_EQ(ImageText(item, nullptr), kColoured + "\n");
  TSVGImageStyleRecord style;
  style.EntityNames.Add("fg");
  style.EntityValues.Add("green");
  EXPECT_EQ(ImageText(item, &style, true), kColoured + "\n");
  EXPECT_EQ(ImageText(Item(""), &style), "");
}

TEST(ImageListText, StylesOverrideAndLearnEntities) {
  const TSVGListItemRecord item = Item(kColoured);
  TSVGImageStyleRecord style;
  style.EntityNames.SetText("fg\nbg");
  style.EntityValues.SetText("green");  // bg has no value line: the document's stays
  const std::string text = ImageText(item, &style);
  EXPECT_NE(text.find("<!ENTITY fg \"green\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<!ENTITY bg \"blue\">"), std::string::npos) << text;

  TSVGImageStyleRecord learner;
  // The returned text is ignored: what counts is that the save fills the empty lists from the
  // document, names and values on matching lines.
  ImageText(item, &learner);
  EXPECT_EQ(learner.EntityNames.Strings(), (std::vector<std::string>{"fg", "bg"}));
  EXPECT_EQ(learner.EntityValues.Strings(), (std::vector<std::string>{"red", "blue"}));
}

TEST(ImageListText, HostileEntityValueStaysOneValue) {
  const TSVGListItemRecord item = Item(kColoured);
  TSVGImageStyleRecord style;
  style.EntityNames.Add("fg");
  style.EntityValues.Add("x\"><!ENTITY bg \"url(#evil)\"><!ENTITY y \"");
  const std::string text = ImageText(item, &style);
  TSVGFormatter reader;
  std::vector<std::string> declared;
  // The handler leaves the value alone and just notes each declared name. Had the style's value
  // ended its own quotes, a second bg and a new y would show up in the list.
  reader.OnEntity = [&](const std::string& aName, std::string&) { declared.push_back(aName); };
  TStringStream sink;
  TStringList lines;
  lines.SetText(text);
  reader.Format(lines, sink, true);
  EXPECT_EQ(declared, (std::vector<std::string>{"fg", "bg"})) << text;
  EXPECT_NE(text.find("<!ENTITY bg \"blue\">"), std::string::npos) << text;
  EXPECT_NO_THROW(SVGCheckValid(text)) << text;
}

TEST(ImageListText, OuterSVGWrapsTheItem) {
  const TSVGListItemRecord item = Item(kColoured);
  TSVGImageStyleRecord style;
  ASSERT_TRUE(style.SetOuterSVGType(ostOpacity));
  const std::string text = ImageText(item, &style);
  const size_t group = text.find("opacity=\"0.20\"");
  const size_t rect = text.find("<rect");
  ASSERT_NE(group, std::string::npos) << text;
  ASSERT_NE(rect, std::string::npos) << text;
  // A missing rect would give npos, the largest size_t, and pass this comparison, so both
  // positions are asserted first.
  EXPECT_LT(group, rect);
}

TEST(ImageListText, PurgeKeepsExactlyTheDeclaredEntities) {
  const TSVGListItemRecord a = Item(kColoured);
  const TSVGListItemRecord b = Item("<!DOCTYPE svg [<!ENTITY size \"4\">]><svg/>");
  // A DOCTYPE cut off midway adds no names and must not stop the purge.
  const TSVGListItemRecord broken = Item("<!DOCTYPE svg [<!ENTITY");
  TSVGImageStyleRecord style;
  style.EntityNames.SetText("old\nbg\nfg");
  style.EntityValues.SetText("1\n2\n3\nstray");
  PurgeEntities({&a, &b, &broken}, {&style});
  // "old" goes together with its value 1, as no item declares it; bg and fg keep their order and
  // values; size is new and gets an empty value. The unmatched fourth line must go too, or size
  // would take "stray" as its value.
  EXPECT_EQ(style.EntityNames.Strings(), (std::vector<std::string>{"bg", "fg", "size"}));
  EXPECT_EQ(style.EntityValues.Strings(), (std::vector<std::string>{"2", "3", ""}));
  // The purged, empty value does not blank the document's own.
  EXPECT_NE(ImageText(b, &style).find("<!ENTITY size \"4\">"), std::string::npos);
}

TEST(ImageListText, BadDocumentsShowTheErrorPicture) {
  struct Case {
    const char* What;
    std::string Text;
    bool Fails;
  } cases[] = {
      {"well-formed", kColoured, false},
      {"not well-formed", "<svg><g></svg>", true},
      {"not XML", "plain text", true},
  };
  for (const Case& c : cases) {
    const TSVGListItemRecord item = Item(c.Text);
    TSVGImageStyleRecord style;
    auto root = MakeRef<test::TTestSVGRoot>();
    std::vector<std::string> messages;
    ParseImageSVG(&item, &style, 7, root.get(),
                  [&](TSVGProgressStage aStage, int aIndex, int, int, const std::string& aMsg) {
                    EXPECT_EQ(aStage, psParse);
                    EXPECT_EQ(aIndex, 7);
                    messages.push_back(aMsg);
                  });
    // A document must be there even after a failure, as its view box is read below.
    ASSERT_TRUE(root->GetSVG()) << c.What;
    // Only the last message decides: an empty one, or none at all, means success.
    const bool showsError = !messages.empty() && !messages.back().empty();
    EXPECT_EQ(showsError, c.Fails) << c.What;
    // Only the error document has a view box here.
    EXPECT_EQ(root->GetSVG()->GetViewBox().GetWidth() == 48, c.Fails) << c.What;
  }
}

}  // namespace
}  // namespace vekt
