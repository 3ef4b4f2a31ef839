#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>

#include "Common/Animation/KeyframesInstance.h"
#include "Common/Animation/TimedElement.h"
#include "tests/Common/Elements/elements_fixture.h"

namespace vekt::test {
namespace {

constexpr const char* kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\">";

// A root whose current style is a real computed-style object, as the
// cascade writes it.
class TCascadeRoot : public TTestRoot {
 public:
  RefPtr<TSVGStyleAttributes> CSA = MakeRef<TSVGStyleAttributes>();

  TCascadeRoot() { State.CSA = CSA; }

  RefPtr<ISVGStyleAttributes> GetCSA() override { return CSA; }
  TSVGStyleAttributeRec CSASave() override { return CSA->GetStyleAttrRec(); }
  void CSARestore(const TSVGStyleAttributeRec& aValue) override { CSA->SetStyleAttrRec(aValue); }
  double CalcDimAsLength(const TSVGDimension& aDim) override { return aDim.Convert(); }
};

class CascadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TCascadeRoot>();
    Doc = TSVGXMLDocument::Create();
    Root->Attach(Doc.get());
  }

  void Load(const std::string& aStyle, const std::string& aBody) {
    std::string text = kSvgOpen;
    if (!aStyle.empty()) text += "<style>" + aStyle + "</style>";
    Doc->LoadFromXML(text + aBody + "</svg>");
  }

  TSVGElement& Get(const std::string& aID) {
    RefPtr<ISVGElement> element;
    if (!Doc->ElementTryFind(aID, element)) throw Exception("No element " + aID);
    return *dynamic_cast<TSVGElement*>(element.get());
  }

  // Walks from the outermost element down to aID as a paint pass does, each
  // element starting from the style its parent left in the root, and
  // leaves aID's computed style in the root.
  TSVGStyleAttributes& Style(const std::string& aID) { return Style(Get(aID)); }
  TSVGStyleAttributes& Style(TSVGElement& aElement) {
    std::vector<TSVGElement*> chain;
    for (TXMLNode* node = &aElement; node; node = node->ParentNode()) {
      if (auto* element = dynamic_cast<TSVGElement*>(node)) chain.insert(chain.begin(), element);
    }
    Root->CSA->Init();
    for (TSVGElement* element : chain) element->ApplyStyle(Root.get(), Root->CSA->GetStyleAttrRec());
    return *Root->CSA;
  }

  TAlphaColor Fill(const std::string& aID) { return Style(aID).GetFill().Paint.Color; }

  // How the elements are styled: in a render, in a style pass between
  // renders (both keep what matching finds out from element to element),
  // or each on its own.
  enum class TPass { Render, Style, None };

  // The fills of the elements below aParent in document order, styled in
  // one pass.
  std::vector<TAlphaColor> PassFills(IXMLNode* aParent, TPass aPass = TPass::Render) {
    std::optional<TSVGWorkScope> work;
    std::optional<TSVGStylePass> styles;
    if (aPass == TPass::Render) work.emplace(Root.get());
    if (aPass == TPass::Style) styles.emplace(Root.get());
    std::vector<TAlphaColor> fills;
    AddFills(aParent, fills);
    return fills;
  }
  void AddFills(IXMLNode* aParent, std::vector<TAlphaColor>& aFills) {
    platform::xml::IXMLNodeList* children = aParent->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
      auto* element = dynamic_cast<TSVGElement*>(children->Get(i).get());
      if (!element) continue;
      aFills.push_back(Style(*element).GetFill().Paint.Color);
      AddFills(element, aFills);
    }
  }

  void Animate(const std::string& aID, const std::string& aName, const std::string& aValue) {
    TSVGElement& element = Get(aID);
    RefPtr<ISVGAttribute> attr;
    ASSERT_TRUE(element.TryCreateAttribute(aName, asXML, attr));
    attr->SetNodeValue(aValue);
    element.GetAnimatedAttrList()[aName] = attr;
  }

  RefPtr<TCascadeRoot> Root;
  RefPtr<TSVGXMLDocument> Doc;
};

constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kGreen = 0xFF008000;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kYellow = 0xFFFFFF00;
constexpr TAlphaColor kBlack = 0xFF000000;

struct TOrderCase {
  const char* Name;
  const char* Sheet;
  const char* Rect;
  const char* Animated;  // animated fill, or null
  TAlphaColor Expected;
};

class CascadeOrder : public CascadeTest, public ::testing::WithParamInterface<TOrderCase> {};

TEST_P(CascadeOrder, LaterSourcesWin) {
  const TOrderCase& c = GetParam();
  Load(c.Sheet, std::string("<rect id='r' ") + c.Rect + "/>");
  if (c.Animated) Animate("r", "fill", c.Animated);
  EXPECT_EQ(Fill("r"), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CascadeOrder,
    ::testing::Values(
        TOrderCase{"Attribute", "", "fill='red'", nullptr, kRed},
        TOrderCase{"SheetOverAttribute", "#r{fill:green}", "fill='red'", nullptr, kGreen},
        TOrderCase{"StyleOverSheet", "#r{fill:green}", "fill='red' style='fill:blue'", nullptr,
                   kBlue},
        TOrderCase{"AnimatedOverAll", "#r{fill:green}", "fill='red' style='fill:blue'", "yellow",
                   kYellow},
        TOrderCase{"ImportantSheetOverStyle", "#r{fill:green !important} rect{fill:red}",
                   "style='fill:blue'", nullptr, kGreen},
        TOrderCase{"AnimatedOverImportant", "#r{fill:green !important}", "style='fill:blue'",
                   "yellow", kYellow},
        // Important in the style attribute goes over important in a sheet;
        // a marker elsewhere in the attribute, or on another property,
        // does not.
        TOrderCase{"ImportantStyleOverImportantSheet", "#r{fill:green !important}",
                   "style='fill:blue !important; stroke:red'", nullptr, kBlue},
        TOrderCase{"ImportantStyleOfAnotherProperty", "#r{fill:green !important}",
                   "style='stroke:red !important; fill:blue'", nullptr, kGreen},
        TOrderCase{"ImportantStyleShorthandSpacing", "#r{fill:green ! important}",
                   "style='stroke:red;fill:blue!IMPORTANT'", nullptr, kBlue},
        // Comments around or inside the importance marker do not hide it.
        TOrderCase{"ImportantBeforeComment", "rect{fill:green !important /* c */} #r{fill:red}", "",
                   nullptr, kGreen},
        TOrderCase{"ImportantStyleWithComments", "#r{fill:red !important}",
                   "style='fill:green ! /* c */ important /* d */'", nullptr, kGreen},
        // A declaration whose value does not read is dropped: what a lighter
        // rule, an earlier declaration or the attribute gives stays.
        TOrderCase{"InvalidSheetValue", "#r{fill:nonsense}", "fill='red'", nullptr, kRed},
        TOrderCase{"InvalidSheetValueOverLighterRule", "rect{fill:green} #r{fill:nonsense}",
                   "fill='red'", nullptr, kGreen},
        TOrderCase{"InvalidSheetValueInOneRule", "#r{fill:green; fill:rgb(1,2)}", "fill='red'",
                   nullptr, kGreen},
        TOrderCase{"InvalidStyleValue", "#r{fill:red}", "style='fill:green; fill:nonsense'",
                   nullptr, kGreen},
        // Within one block an important declaration is not overridden by a
        // later normal one of the property.
        TOrderCase{"ImportantBeforeNormalInRule", "rect{fill:green !important; fill:red}", "",
                   nullptr, kGreen},
        TOrderCase{"ImportantBeforeNormalInStyle", "",
                   "style='fill:green !important; fill:red'", nullptr, kGreen},
        // Property names are not case-sensitive: a later rule overrides an
        // earlier one however either spells the name.
        TOrderCase{"UpperCaseNameEarlier", "rect{FILL:red} rect{fill:green}", "", nullptr, kGreen},
        TOrderCase{"UpperCaseNameLater", "rect{fill:red} rect{Fill:green}", "", nullptr, kGreen},
        TOrderCase{"UpperCaseNameInStyle", "", "style='fill:red; FILL:green'", nullptr, kGreen}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CascadeTest, KeyframeRunSitsBetweenSheetAndStyleAttribute) {
  Load("@keyframes k{from{fill:yellow}to{fill:yellow}} .a{animation:k 1s} .a{fill:green}",
       "<rect id='r' class='a' fill='red'/><rect id='s' class='a' style='fill:blue'/>");
  // Halfway through the first run; the timing model itself is tested with
  // the animation classes.
  TSMILProgressState halfway;
  halfway.Init(TSMILTime{0}, esActive, 0.5, 0);
  std::vector<RefPtr<TSMILTimedElement>> timed;
  for (const char* id : {"r", "s"}) {
    RefPtr<ICSSEvaluatedStyleSheet> evaluated = Get(id).GetStyleSheetStyle();
    ASSERT_TRUE(evaluated);
    ASSERT_EQ(evaluated->GetKeyframesInstanceList().size(), 1u);
    timed.push_back(MakeRef<TSMILTimedElement>(Doc.get()));
    evaluated->GetKeyframesInstanceList().at("k")->SetTimedElement(timed.back().get());
    timed.back()->SetProgressState(halfway);
  }
  EXPECT_EQ(Fill("r"), kYellow);
  EXPECT_EQ(Fill("s"), kBlue);
}

struct TInheritCase {
  const char* Name;
  const char* Body;
  double Opacity;
  TAlphaColor Fill;
};

class CascadeInherit : public CascadeTest, public ::testing::WithParamInterface<TInheritCase> {};

TEST_P(CascadeInherit, TakesTheParentSlot) {
  const TInheritCase& c = GetParam();
  Load("", c.Body);
  TSVGStyleAttributes& style = Style("t");
  EXPECT_DOUBLE_EQ(style.GetOpacity(), c.Opacity);
  EXPECT_EQ(style.GetFill().Paint.Color, c.Fill);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, CascadeInherit,
    ::testing::Values(
        TInheritCase{"NonInheritedFromParent",
                     "<g opacity='0.5'><rect id='t' opacity='inherit'/></g>", 0.5, kBlack},
        // The parent's opacity slot was reset: the element gets the empty
        // slot, not the grandparent's value.
        TInheritCase{"EmptyParentSlot",
                     "<g opacity='0.5'><g><rect id='t' opacity='inherit'/></g></g>", 1, kBlack},
        TInheritCase{"InheritOverridesOwnAttribute",
                     "<g fill='blue'><rect id='t' fill='red' style='fill:inherit'/></g>", 1,
                     kBlue},
        TInheritCase{"InheritedByDefault", "<g fill='green'><g><rect id='t'/></g></g>", 1,
                     kGreen}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TWeightCase {
  const char* Parent;
  const char* Value;
  TSVGFontWeight Expected;
};

class CascadeFontWeight : public CascadeTest, public ::testing::WithParamInterface<TWeightCase> {};

TEST_P(CascadeFontWeight, ResolvesAgainstTheParent) {
  const TWeightCase& c = GetParam();
  Load("", std::string("<g font-weight='") + c.Parent + "'><text id='t' font-weight='" +
               c.Value + "'/></g>");
  EXPECT_EQ(Style("t").GetCurFontWeight(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CascadeFontWeight,
                         ::testing::Values(TWeightCase{"500", "bolder", sfw700},
                                           TWeightCase{"600", "bolder", sfw900},
                                           TWeightCase{"300", "bolder", sfw400},
                                           TWeightCase{"bold", "bolder", sfw900},
                                           TWeightCase{"700", "lighter", sfw400},
                                           TWeightCase{"900", "lighter", sfw700},
                                           TWeightCase{"normal", "lighter", sfw100},
                                           TWeightCase{"100", "normal", sfw400},
                                           TWeightCase{"100", "bold", sfw700},
                                           TWeightCase{"400", "800", sfw800}));

struct TShiftCase {
  const char* Value;
  double Expected;
};

class CascadeBaselineShift : public CascadeTest, public ::testing::WithParamInterface<TShiftCase> {};

TEST_P(CascadeBaselineShift, RelativeToTheParentFont) {
  const TShiftCase& c = GetParam();
  // The text's own font size must not change what relative shifts refer to.
  Load("", std::string("<g font-size='20'><text id='t' font-size='40' baseline-shift='") +
               c.Value + "'/></g>");
  EXPECT_DOUBLE_EQ(Style("t").GetCurBaselineShift(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CascadeBaselineShift,
                         ::testing::Values(TShiftCase{"super", -10}, TShiftCase{"sub", 10},
                                           TShiftCase{"50%", -10}, TShiftCase{"1em", -20},
                                           TShiftCase{"5", -5}, TShiftCase{"-5", 5},
                                           TShiftCase{"baseline", 0}));

struct TFontRelativeCase {
  const char* Name;
  const char* Sheet;
  const char* Body;
  const char* Animated;  // animated stroke-width of g, or null
  double StrokeWidth;
  std::vector<double> Dashes;
  double DashOffset;
  double LetterSpacing;
};

class CascadeFontRelative : public CascadeTest, public ::testing::WithParamInterface<TFontRelativeCase> {};

// An em or ex length is as wide as the font of the element that gives it,
// whatever the font size of the element that uses it. Each value is resolved
// with t's font size and a 200 by 200 viewport, as the painter resolves it.
TEST_P(CascadeFontRelative, KeepsTheWidthWhereItIsGiven) {
  const TFontRelativeCase& c = GetParam();
  Load(c.Sheet, c.Body);
  if (c.Animated) Animate("g", "stroke-width", c.Animated);
  TSVGStyleAttributes& style = Style("t");
  RefPtr<TSVGRefDimensions> ref = MakeRef<TSVGRefDimensions>(TSVGRect::Create(0, 0, 200, 200), style.GetCurFontSize());
  EXPECT_DOUBLE_EQ(style.GetStrokeWidth().CalcAsLength(ref.get()), c.StrokeWidth);
  std::vector<double> dashes;
  for (const TSVGDimension& dash : style.GetDashArray()) dashes.push_back(dash.CalcAsLength(ref.get()));
  EXPECT_EQ(dashes, c.Dashes);
  EXPECT_DOUBLE_EQ(style.GetDashOffset().CalcAsLength(ref.get()), c.DashOffset);
  const TSVGSpacing spacing = style.GetLetterSpacing();
  EXPECT_DOUBLE_EQ(spacing.Normal ? 0 : spacing.Space.CalcAsLength(ref.get()), c.LetterSpacing);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CascadeFontRelative,
    ::testing::Values(
        TFontRelativeCase{"SetOnTheGroup", "",
                          "<g id='g' font-size='10' stroke-width='1em' stroke-dasharray='1em 2ex 5 10%' "
                          "stroke-dashoffset='0.5em' letter-spacing='2ex'><text id='t' font-size='40'/></g>",
                          nullptr, 10, {10, 10, 5, 20}, 5, 10},
        // An own value uses the element's own font size, also one that is
        // itself relative to the parent's.
        TFontRelativeCase{"SetOnTheElement", "",
                          "<g id='g' font-size='10'><text id='t' font-size='4em' stroke-width='1em' "
                          "stroke-dasharray='1ex' letter-spacing='0.5em'/></g>",
                          nullptr, 40, {20}, 0, 20},
        TFontRelativeCase{"ThroughAGroupOfAnotherSize", "",
                          "<g id='g' font-size='10' stroke-width='2em'><g font-size='30'>"
                          "<text id='t' font-size='40'/></g></g>",
                          nullptr, 20, {}, 0, 0},
        TFontRelativeCase{"Inherit", "",
                          "<g id='g' font-size='10' stroke-width='1em' letter-spacing='1em'>"
                          "<g font-size='30' stroke-width='inherit'><text id='t' font-size='40' "
                          "style='letter-spacing:inherit'/></g></g>",
                          nullptr, 10, {}, 0, 10},
        TFontRelativeCase{"SheetRule", "g{stroke-width:1em;stroke-dashoffset:1ex}",
                          "<g id='g' font-size='10'><text id='t' font-size='40'/></g>", nullptr, 10, {}, 5, 0},
        TFontRelativeCase{"StyleAttribute", "",
                          "<g id='g' font-size='10' style='stroke-dasharray:1em,1em'><text id='t' font-size='40'/></g>",
                          nullptr, 1, {10, 10}, 0, 0},
        TFontRelativeCase{"AnimatedValue", "",
                          "<g id='g' font-size='10' stroke-width='1'><text id='t' font-size='40'/></g>", "3em", 30,
                          {}, 0, 0},
        // Percentages stay relative to the viewport.
        TFontRelativeCase{"PercentageUntouched", "",
                          "<g id='g' font-size='10' stroke-width='10%'><text id='t' font-size='40'/></g>", nullptr,
                          20, {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CascadeTest, RelativeValuesApplyOnlyWhereTheyAreSet) {
  Load("",
       "<g id='a' font-size='20' font-weight='bolder' baseline-shift='super'>"
       "<g id='b'><text id='c'><tspan id='d' baseline-shift='sub' font-size='inherit'>"
       "<tspan id='e' baseline-shift='inherit'/></tspan></text>"
       "</g></g>");
  struct {
    const char* ID;
    double Shift;
    TSVGFontWeight Weight;
    double FontSize;
  } expected[] = {{"a", -6, sfw700, 20}, {"b", -6, sfw700, 20}, {"c", -6, sfw700, 20},
                  // sub under a shifted parent moves down from the parent's
                  // baseline; an inherited size is the parent's computed one.
                  {"d", 4, sfw700, 20},
                  // inherit shifts by the parent's value again, from the
                  // parent's baseline.
                  {"e", 14, sfw700, 20}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.ID);
    TSVGStyleAttributes& style = Style(e.ID);
    EXPECT_DOUBLE_EQ(style.GetCurBaselineShift(), e.Shift);
    EXPECT_EQ(style.GetCurFontWeight(), e.Weight);
    EXPECT_DOUBLE_EQ(style.GetCurFontSize(), e.FontSize);
  }
}

// larger and smaller step from the parent's computed size, from whichever
// source they come, and compound down the tree.
TEST_F(CascadeTest, LargerAndSmallerFollowTheParentSize) {
  Load("#c{font-size:smaller}",
       "<g id='a' font-size='36'><g id='b' font-size='larger'><text id='c'>"
       "<tspan id='d' style='font-size:smaller'/></text></g></g>");
  const std::pair<const char*, double> expected[] = {{"a", 36}, {"b", 43.2}, {"c", 36}, {"d", 30}};
  for (const auto& [id, size] : expected) {
    SCOPED_TRACE(id);
    EXPECT_NEAR(Style(id).GetCurFontSize(), size, 1e-9);
  }
}

// A font shorthand sets the weight and style it leaves out back to normal,
// over the element's own attributes and what it would inherit.
TEST_F(CascadeTest, FontShorthandResetsWhatItLeavesOut) {
  Load("text{font:12px serif}",
       "<g font-weight='bold' font-style='italic'><text id='t' font-weight='900'/>"
       "<text id='u' style='font:oblique 14px serif'/></g>");
  TSVGStyleAttributes& t = Style("t");
  EXPECT_EQ(t.GetCurFontWeight(), sfw400);
  EXPECT_EQ(t.GetFontStyle(), sfsNormal);
  TSVGStyleAttributes& u = Style("u");
  EXPECT_EQ(u.GetCurFontWeight(), sfw400);
  EXPECT_EQ(u.GetFontStyle(), sfsOblique);
}

TEST_F(CascadeTest, SheetAnimationPropertyMarksAnimatedOnlyWhileComputingCaches) {
  Load("@keyframes k{to{opacity:0}} #r{animation-name:k}", "<rect id='r'/><rect id='s'/>");
  Style("r");
  EXPECT_FALSE(Get("r").GetIsAnimated());
  Root->State.RenderMode.Include(rsCalcCache);
  Style("r");
  Style("s");
  EXPECT_TRUE(Get("r").GetIsAnimated());
  EXPECT_FALSE(Get("s").GetIsAnimated());
}

TEST_F(CascadeTest, AnimatedClassSwitchesRulesAtTheNextCascade) {
  Load(".a rect{fill:red} .b rect{fill:blue} .b + rect{fill:green}",
       "<g id='g' class='a'><rect id='r'/></g><rect id='after'/>");
  EXPECT_EQ(Fill("r"), kRed);
  EXPECT_EQ(Fill("after"), kBlack);
  Animate("g", "class", "b");
  EXPECT_EQ(Fill("r"), kBlue);
  EXPECT_EQ(Fill("after"), kGreen);
  Get("g").AnimatedAttributeClear("class");
  EXPECT_EQ(Fill("r"), kRed);
  EXPECT_EQ(Fill("after"), kBlack);
}

TEST_F(CascadeTest, StyleAndClassChangesDropEvaluatedStyles) {
  Load(".a rect{fill:red}", "<g id='g'><rect id='r'/></g>");
  EXPECT_EQ(Fill("r"), kBlack);
  // A class set on an ancestor changes what matches below it.
  Get("g").SetAttribute("class", std::string("a"));
  EXPECT_EQ(Fill("r"), kRed);
  IXMLNode* style = Doc->GetDocumentElement()->GetChildNodes()->Get(0).get();
  style->SetText(".a rect{fill:blue}");
  EXPECT_EQ(Fill("r"), kBlue);
}

// Ids and classes set or removed after a draw re-match the selectors that
// name them, at the element, below it and at its later siblings.
TEST_F(CascadeTest, IdAndClassChangesDropEvaluatedStyles) {
  Load("#x{fill:red} #x rect{fill:green} #x + rect{fill:blue} .c{fill:yellow}",
       "<g id='g'><rect id='r'/></g><rect id='after'/>");
  EXPECT_EQ(Fill("g"), kBlack);
  EXPECT_EQ(Fill("r"), kBlack);
  EXPECT_EQ(Fill("after"), kBlack);
  Get("g").SetAttribute("id", std::string("x"));
  EXPECT_EQ(Fill("x"), kRed);
  EXPECT_EQ(Fill("r"), kGreen);
  EXPECT_EQ(Fill("after"), kBlue);
  Get("x").SetAttribute("class", std::string("c"));
  Get("x").SetAttribute("id", std::nullopt);
  EXPECT_EQ(Fill("r"), kYellow);  // inherited from .c
  EXPECT_EQ(Fill("after"), kBlack);
  TSVGElement& g = dynamic_cast<TSVGElement&>(*Get("r").ParentNode());
  g.SetAttribute("id", std::string("g"));
  EXPECT_EQ(Fill("g"), kYellow);
  g.SetAttribute("class", std::nullopt);
  EXPECT_EQ(Fill("g"), kBlack);
}

// Attributes there only for selectors (lang, data-*) re-match the rules
// that read them when set or removed, directly or on the DOM.
TEST_F(CascadeTest, SelectorOnlyAttributeChangesDropEvaluatedStyles) {
  Load(":lang(en) rect{fill:red} [data-k=x] + rect{fill:blue}",
       "<g id='g' lang='en'><rect id='r'/></g><g id='h'/><rect id='after'/>");
  EXPECT_EQ(Fill("r"), kRed);
  EXPECT_EQ(Fill("after"), kBlack);
  Get("g").SetAttribute("lang", std::nullopt);
  EXPECT_EQ(Fill("r"), kBlack);
  Get("h").SetAttribute("data-k", std::string("x"));
  EXPECT_EQ(Fill("after"), kBlue);
  Get("h").FindAttributeNode("data-k")->SetNodeValue("y");
  EXPECT_EQ(Fill("after"), kBlack);
}

// Attributes the engine reads itself (fill, x, stroke) re-match the
// attribute selectors naming them when set, changed or removed, directly or
// on the DOM, at the element, its later siblings and its descendants.
TEST_F(CascadeTest, AttributeSelectorsFollowPresentationAttributeChanges) {
  struct TCase {
    const char* Name;
    const char* Style;
    std::function<void()> Change;
    const char* Probe;
    TAlphaColor Before, After;
  };
  const TCase cases[] = {
      {"set", "[fill=red]{fill:blue}", [&] { Get("r").SetAttribute("fill", std::string("red")); }, "r", kGreen, kBlue},
      {"removed", "[fill=green]{fill:blue}", [&] { Get("r").SetAttribute("fill", std::nullopt); }, "r", kBlue,
       kBlack},
      {"changed on the DOM", "[fill=green]{fill:blue}", [&] { Get("r").FindAttributeNode("fill")->SetNodeValue("red"); },
       "r", kBlue, kRed},
      {"later sibling", "[x='5'] + rect{fill:blue}", [&] { Get("r").SetAttribute("x", std::string("5")); }, "after",
       kBlack, kBlue},
      {"descendant", "g[stroke] rect{fill:blue}", [&] { Get("g").SetAttribute("stroke", std::string("red")); }, "r",
       kGreen, kBlue},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Style, "<g id='g'><rect id='r' fill='green'/><rect id='after'/></g>");
    EXPECT_EQ(Fill(c.Probe), c.Before);
    c.Change();
    EXPECT_EQ(Fill(c.Probe), c.After);
  }
}

// Style elements cascade in the order the document holds them, also when
// one was put in or moved after the sheet was read: the later rule wins.
TEST_F(CascadeTest, StyleElementsCascadeInDocumentOrderAfterChanges) {
  auto top = [&] { return Doc->GetDocumentElement()->GetChildNodes(); };
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    TAlphaColor After;
  };
  const TCase cases[] = {
      {"put in before", [&] {
         RefPtr<IXMLNode> style = Doc->CreateElement("style", "http://www.w3.org/2000/svg");
         style->SetText("rect{fill:yellow}");
         top()->Insert(0, style);
       }, kBlue},
      {"put in after", [&] {
         RefPtr<IXMLNode> style = Doc->CreateElement("style", "http://www.w3.org/2000/svg");
         style->SetText("rect{fill:yellow}");
         top()->Insert(2, style);
       }, kYellow},
      {"moved before", [&] { top()->Insert(0, RefPtr<IXMLNode>(&Get("second"))); }, kRed},
      {"moved after", [&] { top()->Add(RefPtr<IXMLNode>(&Get("first"))); }, kRed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load("", "<style id='first'>rect{fill:red}</style><style id='second'>rect{fill:blue}</style><rect id='r'/>");
    EXPECT_EQ(Fill("r"), kBlue);
    c.Change();
    EXPECT_EQ(Fill("r"), c.After);
  }
}

// Elements put in or taken out change which positional rules match the
// siblings and their descendants; evaluated sheets follow.
TEST_F(CascadeTest, ChildListChangesDropEvaluatedStylesOfTheSiblings) {
  Load("rect:first-child{fill:blue} g:nth-of-type(2) rect:last-child{fill:red} "
       "#a + g > rect:first-child{fill:green}",
       "<g id='a'><rect id='r'/></g><g id='b'><rect id='s'/><rect id='t'/></g>");
  EXPECT_EQ(Fill("r"), kBlue);
  EXPECT_EQ(Fill("s"), kGreen);
  EXPECT_EQ(Fill("t"), kRed);
  // A g between #a and #b: #b is neither right after #a nor the second g.
  Doc->GetDocumentElement()->AddChild("g", SSVGNamespaceURI, 2);
  EXPECT_EQ(Fill("r"), kBlue);
  EXPECT_EQ(Fill("s"), kBlue);
  EXPECT_EQ(Fill("t"), kBlack);
  Get("b").GetChildNodes()->Remove(RefPtr<IXMLNode>(&Get("s")));
  EXPECT_EQ(Fill("t"), kBlue);
}

// Positional and sibling rules matched in a pass from the places and
// answers the pass keeps: after a child is put in, taken out or moved in
// the middle of the siblings, an id, class or other attribute the rules
// read changes there, or the style elements change, the next pass styles
// every sibling as a fresh read of the changed document does, in a render,
// in a style pass or out of one; so does a style pass open across the
// change.
TEST_F(CascadeTest, PositionalAndSiblingRulesFollowTreeChanges) {
  const char* const styles[] = {
      "rect:nth-child(2n){fill:blue}",
      "rect:nth-of-type(2n+1){fill:blue} circle:nth-of-type(2){fill:red}",
      ":last-child{fill:blue} rect:last-of-type{fill:red} circle:first-of-type{fill:yellow}",
      ":first-child{fill:blue}",
      ".a ~ rect{fill:blue} .a + circle{fill:red}",
      ".a ~ .b ~ rect{fill:blue}",
      "g > rect:nth-child(2n) ~ rect:nth-of-type(3n){fill:blue}",
      "rect:nth-child(3) ~ .b{fill:blue}",
      "#g > g:last-child > rect{fill:blue} #g > :last-of-type{fill:red}",
      "[data-k] + rect{fill:blue} #x ~ circle{fill:red} [data-k=x] ~ g rect{fill:yellow}",
      ":lang(en) + rect{fill:blue} .b + .a ~ :nth-child(2n){fill:red}",
      // Sibling rules that read no attribute of the siblings before.
      ".a{fill:blue} #x{fill:yellow} rect + rect{fill:red} rect:nth-child(2n) + circle{fill:green}",
  };
  auto group = [&] { return Get("g").GetChildNodes(); };
  auto make = [&](const char* aTag, const char* aClass) {
    RefPtr<IXMLNode> node = Doc->CreateElement(aTag, SSVGNamespaceURI);
    node->SetAttribute("class", std::string(aClass));
    return node;
  };
  auto styleElement = [&] { return Doc->GetDocumentElement()->GetChildNodes()->Get(0); };
  struct TChange {
    const char* Name;
    std::function<void()> Apply;
  };
  const TChange changes[] = {
      {"rect put in", [&] { group()->Insert(3, make("rect", "a")); }},
      {"circle put in", [&] { group()->Insert(1, make("circle", "b")); }},
      {"taken out", [&] { group()->Delete(2); }},
      {"moved", [&] { group()->Insert(1, group()->Last()); }},
      {"class set", [&] { group()->Get(0)->SetAttribute("class", std::string("a")); }},
      {"class changed", [&] { group()->Get(4)->SetAttribute("class", std::string("a")); }},
      {"class removed", [&] { group()->Get(2)->SetAttribute("class", std::nullopt); }},
      {"id set", [&] { group()->Get(1)->SetAttribute("id", std::string("x")); }},
      {"attribute set", [&] { group()->Get(3)->SetAttribute("data-k", std::string("x")); }},
      {"lang set", [&] { group()->Get(0)->SetAttribute("lang", std::string("en")); }},
      {"rect appended", [&] { group()->Add(make("rect", "b")); }},
      {"g appended", [&] { group()->Add(make("g", "b")); }},
      {"last taken out", [&] { group()->Delete(group()->GetCount() - 1); }},
      {"style changed", [&] { styleElement()->SetText(styleElement()->GetText() + " .b ~ circle{fill:green}"); }},
      {"style put in", [&] {
         RefPtr<IXMLNode> style = Doc->CreateElement("style", SSVGNamespaceURI);
         style->SetText("rect:nth-child(3){fill:yellow} .a + rect{fill:green}");
         Doc->GetDocumentElement()->GetChildNodes()->Add(style);
       }},
  };
  const std::string body =
      "<g id='g'><rect/><rect class='b'/><circle class='a'/><rect/><rect class='b'/><circle/>"
      "<rect/><rect class='b'/><g><rect/><rect/></g></g>";
  for (const char* style : styles) {
    for (const TChange& change : changes) {
      SCOPED_TRACE(std::string(style) + " / " + change.Name);
      Load(style, body);
      PassFills(&Get("g"));
      change.Apply();
      const std::vector<TAlphaColor> live = PassFills(&Get("g"));
      const std::string changed = Doc->GetXML();
      Load(style, body);
      {
        TSVGStylePass pass(Root.get());
        PassFills(&Get("g"), TPass::None);
        change.Apply();
        EXPECT_EQ(live, PassFills(&Get("g"), TPass::None));
      }
      for (const TPass pass : {TPass::Render, TPass::Style, TPass::None}) {
        Doc->LoadFromXML(changed);
        EXPECT_EQ(live, PassFills(&Get("g"), pass));
      }
    }
  }
}

// A long run of siblings costs each element a share of one walk over the
// run, not a walk over all the siblings before it: 25,000 siblings style in
// a small fraction of the time a walk per element takes (tens of seconds).
TEST_F(CascadeTest, LongRunsOfSiblingsStyleInTimeLinearInTheirLength) {
  constexpr int kSiblings = 25000;
  const struct {
    const char* Style;
    size_t Blue;
  } cases[] = {
      {".a ~ rect{fill:blue}", kSiblings / 2 - 1},
      {"rect:nth-child(2n){fill:blue}", kSiblings / 2},
      {"rect:nth-of-type(2n) ~ .c ~ rect{fill:blue}", kSiblings / 2 - 1},
  };
  std::string body = "<g>";
  for (int i = 0; i < kSiblings; ++i) body += i == kSiblings / 2 ? "<rect class='a c'/>" : "<rect class='b'/>";
  body += "</g>";
  // The time this thread runs: other work on the machine does not count.
  const auto seconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  };
  for (const auto& c : cases) {
    for (const TPass pass : {TPass::Render, TPass::Style}) {
      SCOPED_TRACE(std::string(c.Style) + (pass == TPass::Render ? " in a render" : " in a style pass"));
      Load(c.Style, body);
      IXMLNode* group = Doc->GetDocumentElement()->GetChildNodes()->Last().get();
      const double start = seconds();
      const std::vector<TAlphaColor> fills = PassFills(group, pass);
      EXPECT_LT(seconds() - start, 3.0);
      EXPECT_EQ(static_cast<size_t>(std::count(fills.begin(), fills.end(), kBlue)), c.Blue);
    }
  }
  // Each child appended restyles the one that was last, not the whole list.
  Load("rect:last-child{fill:blue} rect:nth-child(2n+1){fill:red}", "<g id='g'/>");
  PassFills(Doc->GetDocumentElement().get());
  double start = seconds();
  for (int i = 0; i < kSiblings; ++i) Get("g").AddChild("rect", SSVGNamespaceURI, -1);
  std::vector<TAlphaColor> fills = PassFills(&Get("g"));
  EXPECT_LT(seconds() - start, 3.0);
  EXPECT_EQ(std::count(fills.begin(), fills.end(), kBlue), 1);
  EXPECT_EQ(std::count(fills.begin(), fills.end(), kRed), kSiblings / 2);
  // A class set on each child in turn restyles that child alone where no
  // sibling combinator reads the classes of the elements before.
  Load(".c{fill:blue} rect + rect{stroke:red} rect:nth-child(2n+1){stroke-width:2}", body);
  IXMLNode* group = Doc->GetDocumentElement()->GetChildNodes()->Last().get();
  PassFills(group);
  start = seconds();
  for (int i = 0; i < kSiblings; ++i) group->GetChildNodes()->Get(i)->SetAttribute("class", std::string("c"));
  fills = PassFills(group);
  EXPECT_LT(seconds() - start, 3.0);
  EXPECT_EQ(std::count(fills.begin(), fills.end(), kBlue), kSiblings);
}

// A subtree moved to other ancestors takes its saved styles from them, at
// every level of it (the content of a moved marker, say).
TEST_F(CascadeTest, MovedSubtreesTakeSavedStylesFromTheirNewAncestors) {
  Load("", "<g id='a' fill='red'><g id='mid'><rect id='r'/></g></g><g id='b' fill='blue'/>");
  Root->CSA->Init();
  EXPECT_EQ(Get("r").GetSavedStyle(Root.get()).AttrArray[atFill]->GetAsPaint().Paint.Color, kRed);
  Get("b").GetChildNodes()->Add(RefPtr<IXMLNode>(&Get("mid")));
  Root->CSA->Init();
  EXPECT_EQ(Get("r").GetSavedStyle(Root.get()).AttrArray[atFill]->GetAsPaint().Paint.Color, kBlue);
}

TEST_F(CascadeTest, SavedStyleComesFromTheElementsOwnAncestors) {
  Load("", "<g id='top' color='red' font-size='20'><g id='mid' fill='blue'><rect id='r'/></g></g>");
  // Saved styles are built with the root's current style as scratch space;
  // the caller's style survives.
  Root->CSA->Init();
  Root->CSA->SetCurFontSize(99);
  const TSVGStyleAttributeRec& saved = Get("r").GetSavedStyle(Root.get());
  EXPECT_DOUBLE_EQ(Root->CSA->GetCurFontSize(), 99);
  ASSERT_TRUE(saved.AttrArray[atFill]);
  EXPECT_EQ(saved.AttrArray[atFill]->GetAsPaint().Paint.Color, kBlue);
  ASSERT_TRUE(saved.AttrArray[atColor]);
  EXPECT_DOUBLE_EQ(saved.CurFontSize, 20);

  Get("r").ApplySavedStyle(Root.get());
  EXPECT_EQ(Root->CSA->GetFill().Paint.Color, kBlue);

  // Preparing animations makes the saved style see new animated values.
  Animate("mid", "fill", "yellow");
  EXPECT_EQ(Get("r").GetSavedStyle(Root.get()).AttrArray[atFill]->GetAsPaint().Paint.Color, kBlue);
  Get("r").SMILAnimationPrepare();
  Get("mid").SMILAnimationPrepare();
  EXPECT_EQ(Get("r").GetSavedStyle(Root.get()).AttrArray[atFill]->GetAsPaint().Paint.Color,
            kYellow);

  // A changed attribute of an ancestor reaches the saved style too.
  Get("top").SetAttribute("font-size", std::string("30"));
  EXPECT_DOUBLE_EQ(Get("r").GetSavedStyle(Root.get()).CurFontSize, 30);

  Root->CSA->Init();
  Root->CSA->SetCurFontSize(7);
  Get("r").SaveStyle(Root.get());
  EXPECT_DOUBLE_EQ(Get("r").GetSavedStyle(Root.get()).CurFontSize, 7);
}

}  // namespace
}  // namespace vekt::test
