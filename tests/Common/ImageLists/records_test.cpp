/*
 * Checks how item and style records get default names, how names are made unique, and how a
 * style's outer SVG text and its type move together. Setting text decides the type, and setting a
 * type can supply the text. The last test takes one style through both ways, each step starting
 * from the state the previous one left, so its order matters.
 */
#include <gtest/gtest.h>

#include "Common/ImageLists/ListItemRecords.h"

namespace vekt {
namespace {

using platform::rtl::TStringList;

TStringList Lines(std::initializer_list<std::string> aLines) {
  TStringList list;
  for (const std::string& line : aLines) list.Add(line);
  return list;
}

TEST(ImageListRecords, NewItemsAreNumberedAndShowTheirIndex) {
  std::vector<TSVGListItemRecord> items;
  TStringList names;
  for (int i = 0; i < 3; ++i) {
    TSVGListItemRecord item;
    item.Reset(i, names);
    // The next Reset gets the names taken so far, so the list must grow inside the loop.
    names.Add(item.SVGName);
    items.push_back(item);
  }
  EXPECT_EQ(names.Strings(), (std::vector<std::string>{"SVGItem_0", "SVGItem_1", "SVGItem_2"}));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(items[i].SVG.Count(), 1);
    EXPECT_NE(items[i].SVG[0].find(">" + std::to_string(i) + "</text></svg>"), std::string::npos);
  }
}

TEST(ImageListRecords, UniqueNamesIgnoreLetterCase) {
  struct Case {
    const char* Name;
    std::vector<std::string> Others;
    const char* Expected;
  } cases[] = {
      {"svgitem_1", {"SVGItem_1"}, "svgitem_2"},
      {"  Home ", {"Other"}, "Home"},
      {"Home", {"home", "HOME3"}, "Home4"},
      {"Style_0", {}, "Style_0"},
  };
  // "Home" becomes "Home4", one past the highest number in use, though Home1 and Home2 are free. A
  // name that clashes with nothing is only trimmed.
  for (const Case& c : cases) {
    TStringList others;
    for (const std::string& o : c.Others) others.Add(o);
    EXPECT_EQ(UniqueNameAmong(c.Name, others), c.Expected) << c.Name;
  }
}

TEST(ImageListRecords, OuterSVGIsCheckedAndTyped) {
  TSVGImageStyleRecord style;
  style.Reset({});
  EXPECT_EQ(style.StyleName, "Style_0");

  style.SetOuterSVG(Lines({"<svg><g>&cur_svg;</g></svg>"}));
  EXPECT_EQ(style.OuterSVGType, ostCustom);

  // Ill-formed text raises and keeps the old text, without a type.
  EXPECT_ANY_THROW(style.SetOuterSVG(Lines({"<svg><g></svg>"})));
  EXPECT_EQ(style.OuterSVGType, ostNone);
  EXPECT_EQ(style.OuterSVG.Text().find("<svg><g>&cur_svg;"), 0u);

  // Blank lines count as no text: they raise nothing and clear the SVG kept from before.
  style.SetOuterSVG(Lines({"  ", ""}));
  EXPECT_EQ(style.OuterSVGType, ostNone);
  EXPECT_TRUE(style.OuterSVG.IsEmpty());

  EXPECT_TRUE(style.SetOuterSVGType(ostGlow));
  EXPECT_EQ(style.OuterSVGType, ostGlow);
  EXPECT_NE(style.OuterSVG.Text().find("fltr_glow"), std::string::npos);
  // Back to none: the text stays, unused.
  EXPECT_FALSE(style.SetOuterSVGType(ostNone));
  EXPECT_NE(style.OuterSVG.Text().find("fltr_glow"), std::string::npos);
}

}  // namespace
}  // namespace vekt
