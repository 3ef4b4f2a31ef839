#include "Common/Css/StyleSheet.h"

#include <gtest/gtest.h>

#include <string>

#include "css_fixture.h"
#include "tests/support/CpuTime.h"

namespace vekt::csstest {
namespace {

TEST(CssStyleSheet, GroupOfSelectorsAppliesToEach) {
  const TCssFixture fixture;
  auto sheet = ParseSheet("rect , circle{fill:red}");
  ASSERT_EQ(sheet->GetDeclarationList().size(), 1u);
  EXPECT_EQ(sheet->GetDeclarationList()[0]->GetSelectorListList().size(), 2u);
  EXPECT_EQ(Winner(*sheet, fixture.ById("r1"), "fill"), "red");
  EXPECT_EQ(Winner(*sheet, fixture.ById("c1"), "fill"), "red");
  EXPECT_EQ(Winner(*sheet, fixture.ById("g1"), "fill"), "-");
}

TEST(CssStyleSheet, CascadeOrder) {
  const TCssFixture fixture;
  const struct {
    const char* Sheet;
    const char* Expected;  // fill of r1
  } cases[] = {
      {"#r1{fill:red} rect{fill:blue}", "red"},
      {"rect{fill:blue} rect{fill:green}", "green"},
      {"rect{fill:blue; fill:green}", "green"},
      // A declaration without a value is dropped, not a reset.
      {"rect{fill:blue; fill:}", "blue"},
      {"rect{fill:blue; fill: /* */ !important}", "blue"},
      {"#r1{fill:} rect{fill:blue}", "blue"},
      {".a{fill:red} rect{fill:blue}", "red"},
      // No number of classes outweighs an id.
      {"#r1{fill:red} .a.b.a.b.a.b.a.b.a.b.a{fill:blue}", "red"},
      // Important declarations win over normal ones, then by specificity
      // and order among themselves.
      {"#r1{fill:red} rect{fill:blue !important}", "blue"},
      {"rect{fill:blue !important; fill:red}", "blue"},
      {"#r1{fill:red ! IMPORTANT} rect{fill:blue !important}", "red"},
      {"rect{fill:blue !important} #r1{fill:red}", "blue"},
      // Equal weights filed under different keys of r1 still go by order.
      {".b{fill:red} .a{fill:blue}", "blue"},
      {".a{fill:blue} .b{fill:red}", "red"},
      {"[x]{fill:red} .a{fill:blue}", "blue"},
      {".a{fill:blue} [x]{fill:red}", "red"},
      {"g > *{fill:red} rect{fill:blue}", "blue"},
      {"rect{fill:blue} g > *{fill:red}", "red"},
      {"#r1{fill:red} .a#r1{fill:blue} rect#r1.b{fill:green}", "green"},
  };
  for (const auto& c : cases) {
    auto sheet = ParseSheet(c.Sheet);
    EXPECT_EQ(Winner(*sheet, fixture.ById("r1"), "fill"), c.Expected) << c.Sheet;
  }
}

TEST(CssStyleSheet, EvaluatedPropertyRecordsItsRule) {
  const TCssFixture fixture;
  auto sheet = ParseSheet("circle{stroke:red} g rect.a{fill:red}");
  TCSSEvaluatedPropertyDict properties;
  sheet->Evaluate(fixture.ById("r2"), properties, nullptr);
  ASSERT_EQ(properties.count("fill"), 1u);
  const TCSSEvaluatedProperty& fill = properties["fill"];
  EXPECT_EQ(fill.Specificity.Value(), 12);
  EXPECT_EQ(fill.DeclarationIndex, 1);
  EXPECT_EQ(fill.StyleSheetIndex, 0);
  EXPECT_EQ(properties.count("stroke"), 0u);
}

// Every element a rule applies to takes a long value from the rule itself
// instead of a copy of its own; a short one is copied.
TEST(CssStyleSheet, ElementsShareALongValue) {
  const TCssFixture fixture;
  std::string dashes = "1";
  for (int i = 0; i < 1000; ++i) dashes += " 2";
  auto sheet = ParseSheet("rect{fill:red;stroke-dasharray:" + dashes + "}");
  TCSSEvaluatedPropertyDict first, second;
  sheet->Evaluate(fixture.ById("r1"), first, nullptr);
  sheet->Evaluate(fixture.ById("r2"), second, nullptr);
  const TCSSValueText& value = first["stroke-dasharray"].Value;
  EXPECT_EQ(value.Text(), dashes);
  EXPECT_TRUE(value.IsShared());
  EXPECT_EQ(&value.Text(), &second["stroke-dasharray"].Value.Text());
  EXPECT_EQ(first["fill"].Value, "red");
  EXPECT_FALSE(first["fill"].Value.IsShared());
}

// Rules read later, a cleared sheet and a changed class of an ancestor are
// seen by the next evaluation.
TEST(CssStyleSheet, EvaluationFollowsChanges) {
  const TCssFixture fixture;
  auto sheet = ParseSheet(".outer rect{fill:red}");
  IXMLNode* r2 = fixture.ById("r2");
  EXPECT_EQ(Winner(*sheet, r2, "fill"), "red");
  TSVGCssParser more("#g2 > .a{fill:blue}");
  sheet->ParseCSS(more);
  EXPECT_EQ(Winner(*sheet, r2, "fill"), "blue");
  fixture.ById("g2")->SetAttribute("id", std::string("g3"));
  EXPECT_EQ(Winner(*sheet, r2, "fill"), "red");
  fixture.ById("g1")->SetAttribute("class", std::string("inner"));
  EXPECT_EQ(Winner(*sheet, r2, "fill"), "-");
  fixture.ById("g1")->SetAttribute("class", std::string(" x\touter "));
  EXPECT_EQ(Winner(*sheet, r2, "fill"), "red");
  sheet->Clear();
  EXPECT_EQ(Winner(*sheet, r2, "fill"), "-");
}

TEST(CssStyleSheet, MediaBlocksApplyOnlyForScreen) {
  const TCssFixture fixture;
  auto sheet = ParseSheet(
      "@media print { rect { fill: red } }\n"
      "@media screen, print { rect { stroke: blue } }\n"
      "@MEDIA all { @media only screen { rect { opacity: 0.5 } } }\n"
      "@media screen and (min-width: 100px) { rect { color: red } }\n"
      "@media not screen { rect { display: none } }\n"
      "rect { stroke-width: 2 }");
  IXMLNode* rect = fixture.ById("r1");
  EXPECT_EQ(Winner(*sheet, rect, "fill"), "-");
  EXPECT_EQ(Winner(*sheet, rect, "stroke"), "blue");
  EXPECT_EQ(Winner(*sheet, rect, "opacity"), "0.5");
  EXPECT_EQ(Winner(*sheet, rect, "color"), "-");
  EXPECT_EQ(Winner(*sheet, rect, "display"), "-");
  EXPECT_EQ(Winner(*sheet, rect, "stroke-width"), "2");
}

// Each sheet holds broken pieces between good rules; every good rule and
// declaration survives, as CSS error recovery keeps them.
TEST(CssStyleSheet, RecoversFromErrors) {
  const TCssFixture fixture;
  const struct {
    const char* Sheet;
    const char* Property;
    const char* Expected;
  } cases[] = {
      {"/* c */ rect /* c */ { /* c */ fill /* c */ : red /* c */ }", "fill", "red"},
      {"@charset \"utf-8\"; @namespace svg url(x); rect{fill:red}", "fill", "red"},
      {"@page { margin: 1cm } @supports (display:grid) { rect { fill: blue } } rect{fill:red}",
       "fill", "red"},
      {"@-webkit-keyframes k { from { x: 1 } } rect{fill:red}", "fill", "red"},
      {"rect{fill red; stroke:blue}", "stroke", "blue"},
      {"rect{fill red; stroke:blue}", "fill", "-"},
      {"rect{: x; {a:b}; stroke:blue}", "stroke", "blue"},
      {"rect{-webkit-transition: all 1s}", "-webkit-transition", "-"},
      {"rect{stroke:blue; -moz-x: y}", "stroke", "blue"},
      {"rect{animation: a 1s 2s 3s; stroke:blue}", "stroke", "blue"},
      {"rect{animation: a 1s 2s 3s; stroke:blue}", "animation-duration", "-"},
      {"rect{fill:red", "fill", "red"},
      {"rect;circle{fill:red} rect{stroke:blue}", "fill", "-"},
      {", rect{fill:red} rect{stroke:blue}", "fill", "-"},
      {"rect,{fill:red} rect{stroke:blue}", "stroke", "blue"},
      {"rect:nth-child(2{fill:red}} rect{stroke:blue}", "stroke", "blue"},
      // A stray "}" begins the next rule's selector, which it spoils.
      {"} rect{stroke:blue}", "stroke", "-"},
      {"} rect{fill:red} rect{stroke:blue}", "stroke", "blue"},
      {"} rect{fill:red} rect{stroke:blue}", "fill", "-"},
      // The markers that hid a sheet from old HTML readers are passed over.
      {"<!-- rect{stroke:blue} -->", "stroke", "blue"},
      {"--> rect{stroke:blue}<!--", "stroke", "blue"},
      {"rect/x{fill:red} rect{stroke:blue}", "fill", "-"},
      // A comment inside a compound separates nothing; white space does.
      {"rect/**/.a{fill:red}", "fill", "red"},
      {".outer/**/.a{fill:red}", "fill", "-"},
      {".outer /**/.a{fill:red}", "fill", "red"},
      {"@keyframes k { 50 { x: 1 } } rect{stroke:blue}", "stroke", "blue"},
      {"@keyframes { from { x: 1 } } rect{stroke:blue}", "stroke", "blue"},
      {"@import url(a.css) rect{fill:red} rect{stroke:blue}", "stroke", "blue"},
      {"@font-face { src: url(a.woff) x } rect{stroke:blue}", "stroke", "blue"},
  };
  for (const auto& c : cases) {
    auto sheet = ParseSheet(c.Sheet);
    EXPECT_EQ(Winner(*sheet, fixture.ById("r1"), c.Property), c.Expected) << c.Sheet;
  }
}

TEST(CssStyleSheet, CustomPropertiesAndShorthands) {
  auto sheet = ParseSheet("rect{--main-color: red; font: italic bold 12px serif; fill: var(--main-color)}");
  ASSERT_EQ(sheet->GetDeclarationList().size(), 1u);
  ICSSDeclaration& rule = *sheet->GetDeclarationList()[0];
  ASSERT_EQ(rule.GetVariableList().size(), 1u);
  EXPECT_EQ(rule.GetVariableList()[0].Name, "--main-color");
  EXPECT_EQ(rule.GetVariableList()[0].Value, "red");
  std::vector<std::string> names;
  for (const auto& property : rule.GetPropertyList()) names.push_back(property.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"font-style", "font-weight", "font-size",
                                             "font-family", "font-variant", "fill"}));
}

TEST(CssStyleSheet, AttributeListsDropTheImportanceMarker) {
  std::vector<std::string> added;
  int removed = 0;
  auto sheet = TCSSStyleSheet::Create(nullptr, [&](ISVGAttribute* aAttribute,
                                                   TCollectionNotification aAction) {
    if (aAction == TCollectionNotification::cnAdded) {
      added.push_back(aAttribute->GetLocalName());
    } else {
      ++removed;
    }
  });
  TSVGCssParser parser("rect{fill:red !important; stroke: nonsense; fill: blue !important}");
  sheet->ParseCSS(parser);
  sheet->CreateAttributeLists();
  TSVGAttributeDict& attributes = sheet->GetStyleAttributes(0);
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes["fill"]->GetNodeValue(), "blue");
  // A value that does not parse is still stored.
  EXPECT_EQ(attributes["stroke"]->GetNodeValue(), "nonsense");
  EXPECT_EQ(added, (std::vector<std::string>{"fill", "stroke", "fill"}));
  EXPECT_EQ(removed, 1);  // the first fill, replaced
  sheet->CreateAttributeLists();
  EXPECT_EQ(removed, 4);  // both attributes cleared, fill replaced again
  EXPECT_THROW(sheet->GetStyleAttributes(1), platform::rtl::EListError);
}

TEST(CssStyleSheet, HostileNestingAndOpenBlocks) {
  std::string nested;
  for (int i = 0; i < 20000; ++i) nested += "@media screen {";
  nested += "rect{fill:red}";
  auto sheet = ParseSheet(nested);
  EXPECT_TRUE(sheet->GetDeclarationList().empty());

  auto open = ParseSheet(std::string(50000, '{') + "rect{fill:red}" + std::string(50000, '('));
  EXPECT_TRUE(open->GetDeclarationList().empty());

  std::string many;
  for (int i = 0; i < 5000; ++i) many += "/* */ rect{fill:red} @x; ";
  EXPECT_EQ(ParseSheet(many)->GetDeclarationList().size(), 5000u);
}

// Thousands of rules over thousands of elements 50 deep: an element is only
// tried against the rules its own id, classes and name can satisfy, and a
// rule asking for an ancestor class no ancestor carries is dropped without
// walking up the tree.
// An element of very many classes, each selected by a rule of its own: the
// classes are looked up, not walked once for every rule they select.
TEST(CssStyleSheet, ManyClassesOfOneElementStayCheap) {
  constexpr int kCount = 60000;
  std::string classes;
  std::string css = ".c{fill:red} .c1x{fill:red}";
  for (int i = kCount - 1; i >= 0; --i) classes += " c" + std::to_string(i);
  for (int i = 0; i < kCount; ++i) css += ".c" + std::to_string(i) + "{stroke-width:" + std::to_string(i) + "}";
  const TCssFixture fixture("<svg xmlns='http://www.w3.org/2000/svg'><rect id='r' class='" + classes + "  '/></svg>");
  auto sheet = ParseSheet(css);
  const testing_support::TCpuStopwatch stopwatch;
  TCSSEvaluatedPropertyDict properties;
  sheet->Evaluate(fixture.ById("r"), properties, nullptr);
  EXPECT_LT(stopwatch.Seconds(), 3);
  // Only whole words are classes, and the last of the rules of equal weight wins.
  EXPECT_EQ(properties.count("fill"), 0u);
  ASSERT_EQ(properties.count("stroke-width"), 1u);
  EXPECT_EQ(properties.at("stroke-width").Value.Text(), std::to_string(kCount - 1));
}

TEST(CssStyleSheet, ManyRulesOverADeepTreeStayCheap) {
  std::string xml = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int branch = 0; branch < 40; ++branch) {
    for (int depth = 0; depth < 50; ++depth) {
      xml += "<g id='x" + std::to_string(branch * 50 + depth) + "' class='y a" +
             std::to_string((depth + branch) % 40) + "'>";
    }
    for (int i = 0; i < 100; ++i) xml += "<rect class='c" + std::to_string(i % 20) + "'/>";
    for (int depth = 0; depth < 50; ++depth) xml += "</g>";
  }
  xml += "</svg>";
  const TCssFixture fixture(xml);
  ASSERT_GT(fixture.Elements().size(), 6000u);

  std::string css;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i % 97);
    switch (i % 4) {
      case 0: css += ".z" + n + " g rect.c" + std::to_string(i % 20); break;
      case 1: css += "#x" + std::to_string(i) + " > g .q" + n + " > rect"; break;
      case 2: css += "svg .a" + std::to_string(i % 40) + " .w" + n + " rect"; break;
      default: css += "g.a" + n + " > circle"; break;
    }
    css += "{fill:red}\n";
  }
  const std::string last = ".a7 .a8 g rect.c3";
  auto sheet = ParseSheet(css + last + "{fill:blue}");
  auto* lastSelector = dynamic_cast<TCSSSelectorList*>(
      sheet->GetDeclarationList().back()->GetSelectorListList()[0].get());
  ASSERT_NE(lastSelector, nullptr);

  const testing_support::TCpuStopwatch stopwatch;
  size_t blue = 0;
  size_t other = 0;
  for (const auto& element : fixture.Elements()) {
    TCSSEvaluatedPropertyDict properties;
    sheet->Evaluate(element.get(), properties, nullptr);
    auto fill = properties.find("fill");
    if (fill == properties.end()) continue;
    ++(fill->second.Value == "blue" ? blue : other);
  }
  EXPECT_LT(stopwatch.Seconds(), 3);
  EXPECT_EQ(other, 0u);
  size_t expected = 0;
  for (const auto& element : fixture.Elements()) {
    TCSSSpecificity specificity = TCSSSpecificity::NotQualify();
    EvaluateSelector(element.get(), *lastSelector, lastSelector->GetCount() - 1, specificity);
    if (specificity.Qualifies()) ++expected;
  }
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(blue, expected);
}

}  // namespace
}  // namespace vekt::csstest
