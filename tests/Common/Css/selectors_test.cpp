#include "Common/Css/Selectors.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Css/MatchCache.h"
#include "css_fixture.h"
#include "tests/support/CpuTime.h"

namespace vekt::csstest {
namespace {

RefPtr<TCSSSelectorList> ReadSelector(const std::string& aText) {
  RefPtr<TCSSSelectorList> selector = TCSSSelectorList::Create();
  TSVGCssParser parser(aText + "{");
  selector->ParseCSS(parser);
  return selector;
}

// The ids of the fixture elements the selector matches, in document order.
std::string Matches(const TCssFixture& aFixture, const std::string& aSelector) {
  RefPtr<TCSSSelectorList> selector = ReadSelector(aSelector);
  std::string result;
  for (const auto& element : aFixture.Elements()) {
    TCSSSpecificity specificity = TCSSSpecificity::NotQualify();
    EvaluateSelector(element.get(), *selector, selector->GetCount() - 1, specificity);
    if (!specificity.Qualifies()) continue;
    if (!result.empty()) result += ' ';
    const std::string id = element->GetAttribute("id");
    result += id.empty() ? element->GetLocalName() : id;
  }
  return result;
}

// The same through a style sheet of one rule, which sorts its rules by the
// keys of their last compound and their ancestors before matching.
std::string SheetMatches(const TCssFixture& aFixture, const std::string& aSelector) {
  RefPtr<TCSSStyleSheet> sheet = ParseSheet(aSelector + "{fill:red}");
  std::string result;
  for (const auto& element : aFixture.Elements()) {
    if (Winner(*sheet, element.get(), "fill") != "red") continue;
    if (!result.empty()) result += ' ';
    const std::string id = element->GetAttribute("id");
    result += id.empty() ? element->GetLocalName() : id;
  }
  return result;
}

struct TMatchCase {
  const char* Selector;
  const char* Expected;
};

TEST(CssSelectors, MatchTable) {
  const TCssFixture fixture;
  const TMatchCase cases[] = {
      {"rect", "r1 r2 r3 r4 r5"},
      {"*", "svg g1 t1 r1 g2 r2 c1 r3 r4 c2 r5"},
      // Combinators; "svg > g rect" needs backtracking past the nearest g.
      {"g rect", "r1 r2 r3"},
      {"g > rect", "r1 r2 r3"},
      {"svg > rect", "r4 r5"},
      {"svg > g rect", "r1 r2 r3"},
      {"svg>g>g>circle", "c1"},
      {"g g rect", "r2 r3"},
      {"text + rect", "r1"},
      {"rect + circle", "c1 c2"},
      {"rect ~ rect", "r3 r5"},
      {"text ~ g circle", "c1"},
      // Compounds require every part.
      {".a", "r1 r2"},
      {".a.b", "r1"},
      {"rect.a#r2", "r2"},
      {"rect.b#r2", ""},
      {"#r1#r2", ""},
      {".outer .b", "r1 r3"},
      // Compounds joined to the subject through siblings are not its
      // ancestors; ids, classes and names of ancestors are told apart.
      {".outer > text ~ g rect", "r2 r3"},
      {"#g1 #g2 > .b", "r3"},
      {".outer ~ rect", "r4 r5"},
      {"g.outer > g#g2 circle", "c1"},
      {".b rect", ""},
      {"#outer rect", ""},
      {".g1 rect", ""},
      {"g g", "g2"},
      // Attribute operators.
      {"[x]", "r1 r2 r4"},
      {"[x=1]", "r1"},
      {"[x=\"10\"]", "r2"},
      {"[ x = '' ]", "r4"},
      {"[data-k~=bar]", "r2"},
      {"[data-k~=foo-baz]", "c1"},
      {"[data-k|=foo]", "c1"},
      {"[data-k^=foo]", "r2 c1"},
      {"[data-k$=baz]", "c1"},
      {"[data-k*='o-b']", "c1"},
      {"[x^='']", ""},
      {"rect[x][class]", "r1 r2"},
      // Structural pseudo-classes, text nodes between elements skipped.
      {"rect:first-child", "r2"},
      {"rect:last-child", "r3 r5"},
      {"text:first-child:last-child", ""},
      {"#g2 > :nth-child(odd)", "r2 r3"},
      {"#g2 > :nth-child(2n+1)", "r2 r3"},
      {"svg > :nth-child(-n+2)", "g1 r4"},
      {"svg > :nth-child(n+3)", "c2 r5"},
      {"svg > :nth-child(3)", "c2"},
      {"rect:nth-of-type(2)", "r3 r5"},
      {"rect:first-of-type", "r1 r2 r4"},
      {"circle:last-of-type", "c1 c2"},
      {":lang(en)", "r1"},
      {"rect:LAST-CHILD", "r3 r5"},
      // :root is the document element only.
      {":root", "svg"},
      {"svg:root", "svg"},
      {"g:root", ""},
      {":root > rect", "r4 r5"},
      {":ROOT > g g rect", "r2 r3"},
      // States a static document is never in, unknown pseudo-classes and
      // pseudo-elements.
      {"rect:hover", ""},
      {"rect:visited", ""},
      {"rect:not(.a)", ""},
      {"rect::before", ""},
  };
  for (const TMatchCase& c : cases) {
    EXPECT_EQ(Matches(fixture, c.Selector), c.Expected) << c.Selector;
    EXPECT_EQ(SheetMatches(fixture, c.Selector), c.Expected) << c.Selector;
  }
}

TEST(CssSelectors, ChildPseudoClassesOfAnOnlyChildAmongText) {
  const TCssFixture fixture("<svg xmlns='http://www.w3.org/2000/svg'><g>\n <rect id='a'/>\n </g></svg>");
  EXPECT_EQ(Matches(fixture, "rect:first-child:last-child"), "a");
  EXPECT_EQ(Matches(fixture, "rect:nth-child(1):nth-of-type(1)"), "a");
}

TEST(CssSelectors, Specificity) {
  const struct {
    const char* Selector;
    int Value;
  } cases[] = {{"rect", 1},       {".a", 10},      {"#b", 100},       {"g rect.a", 12},
               {"[x]", 10},       {"[x=1]", 10},   {"[x^=1]", 10},    {".a.b", 20},
               {"*", 0},          {"rect:first-child", 11}, {":root rect", 11}, {"#a .b > c:nth-child(2)", 121}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReadSelector(c.Selector)->GetSpecificity().Value(), c.Value) << c.Selector;
  }
}

TEST(CssSelectors, ReadsRecordsAndCombinators) {
  RefPtr<TCSSSelectorList> selector = ReadSelector("g.x > rect#r:nth-child(2n-1) + *[y] ~ a");
  ASSERT_EQ(selector->GetCount(), 4);
  EXPECT_TRUE(selector->GetValid());
  const TCSSSimpleSelector first = selector->GetItem(0);
  EXPECT_EQ(first.CSSType, csstElement);
  EXPECT_EQ(first.ElementClass, "x");
  EXPECT_EQ(first.Combinator, cssoNone);
  const TCSSSimpleSelector second = selector->GetItem(1);
  EXPECT_EQ(second.Combinator, csscDirectDescendant);
  EXPECT_EQ(second.ElementID, "r");
  EXPECT_EQ(second.PseudoClass.Name, csspcNthChild);
  EXPECT_EQ(second.PseudoClass.A, 2);
  EXPECT_EQ(second.PseudoClass.B, -1);
  EXPECT_EQ(selector->GetItem(2).Combinator, csscAdjacent);
  EXPECT_EQ(selector->GetItem(2).CSSType, csstAll);
  EXPECT_EQ(selector->GetItem(2).Attribute, "y");
  EXPECT_EQ(selector->GetItem(3).Combinator, csscPreceding);
  EXPECT_THROW(selector->GetItem(4), platform::rtl::EListError);

  RefPtr<TCSSSelectorList> copy = selector->CreateCopy();
  EXPECT_EQ(copy->GetCount(), 4);
  EXPECT_EQ(copy->GetItem(1).ElementID, "r");
}

TEST(CssSelectors, MalformedSelectorsAreInvalid) {
  for (const char* text : {"rect >", "> rect", "a > > b", "rect;", ".", "#", "rect:nth-child(foo)",
                           "*rect", "a ) b", "[=x]"}) {
    EXPECT_FALSE(ReadSelector(text)->GetValid()) << text;
  }
  TSVGCssParser parser("rect[x");
  EXPECT_THROW(TCSSSelectorList::Create()->ParseCSS(parser), ESvgParserException);
}

TEST(CssSelectors, ParseNameValue) {
  const struct {
    const char* Text;
    TValueOperator Op;
    const char* Name;
    const char* Value;
  } cases[] = {{"x", voNameOnly, "x", ""},           {"x=1", voEqual, "x", "1"},
               {"x~=a", voContainsWord, "x", "a"},   {"x|=en", voBeginsWithWord, "x", "en"},
               {"x^='a'", voBeginsWith, "x", "a"},   {"x$=\"a\"", voEndsWith, "x", "a"},
               {"x*=a", voContains, "x", "a"},       {" x = \"a~=b\" ", voEqual, "x", "a~=b"}};
  for (const auto& c : cases) {
    std::string_view name;
    std::string_view value;
    EXPECT_EQ(ParseNameValue(c.Text, name, value), c.Op) << c.Text;
    EXPECT_EQ(name, c.Name) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
  }
}

// Chains of descendant combinators over a deep tree must not backtrack
// exponentially, and very long selectors are refused rather than recursed.
TEST(CssSelectors, HostileChainsStayCheap) {
  std::string xml = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int i = 0; i < 60; ++i) xml += "<g>";
  xml += "<rect id='deep'/>";
  for (int i = 0; i < 60; ++i) xml += "</g>";
  xml += "</svg>";
  const TCssFixture fixture(xml);
  std::string chain;
  for (int i = 0; i < 40; ++i) chain += "g ";
  EXPECT_EQ(Matches(fixture, chain + "circle"), "");
  EXPECT_EQ(Matches(fixture, "svg " + chain + "rect"), "deep");
  EXPECT_EQ(Matches(fixture, chain + "svg rect"), "");

  // Over a tree 1000 deep, each of many elements asked for a chain that
  // fails only at its far end: a walk over the ancestors stops where an
  // earlier one passed, instead of every step of the chain walking to the
  // root again.
  std::string tall = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int i = 0; i < 1000; ++i) tall += "<g>";
  for (int i = 0; i < 2000; ++i) tall += "<rect/>";
  tall += "<rect id='last'/>";
  for (int i = 0; i < 1000; ++i) tall += "</g>";
  tall += "</svg>";
  const TCssFixture tallFixture(tall);
  const testing_support::TCpuStopwatch stopwatch;
  EXPECT_EQ(Matches(tallFixture, "svg.none g rect"), "");
  EXPECT_EQ(Matches(tallFixture, "svg > g g g #last"), "last");
  EXPECT_LT(stopwatch.Seconds(), 5);

  std::string huge;
  for (int i = 0; i < 100000; ++i) huge += "g ";
  RefPtr<TCSSSelectorList> selector = ReadSelector(huge + "rect");
  EXPECT_FALSE(selector->GetValid());
}

// A full table of remembered answers keeps the latest ones: were all
// dropped at once, the walks over a long run of siblings for each of many
// rules would run back to its start again, only to fill and drop the
// table once more, and a sheet of 1600 such rules over 3000 siblings took
// minutes.
TEST(CssSelectors, AFullMatchCacheKeepsItsLatestAnswers) {
  TCSSMatchCache cache;
  const int chain = 0;
  std::vector<char> nodes(TCSSMatchCache::kMaxEntries + 1);
  const auto node = [&](size_t i) { return reinterpret_cast<const platform::xml::IXMLNode*>(&nodes[i]); };
  for (size_t i = 0; i < nodes.size(); ++i) cache.Remember(TCSSAnswerKind::SelfOrBefore, node(i), &chain, 1, i % 2);
  for (size_t i = nodes.size() - 1000; i < nodes.size(); ++i)
    EXPECT_EQ(cache.Answer(TCSSAnswerKind::SelfOrBefore, node(i), &chain, 1), std::optional<bool>(i % 2)) << i;
  EXPECT_EQ(cache.Answer(TCSSAnswerKind::Match, node(nodes.size() - 1), &chain, 1), std::nullopt);
}

}  // namespace
}  // namespace vekt::csstest
