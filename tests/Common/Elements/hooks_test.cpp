/*
 * Calls the hooks an element offers to its surroundings directly, without painting: the
 * conditional attributes, the event listeners and the links to the animations that target it. The
 * fixture parses a short body into a document attached to a root, and the tests fetch elements by
 * id and inspect them after each call. Stub events carry just a type, and stub animations write
 * down what the element does to them, so the order of those calls can be compared. The system
 * language is shared by the tests, which therefore change it inside a scope object that restores
 * it.
 */
#include <gtest/gtest.h>

#include "Common/Animation/Sandwich.h"
#include "tests/Common/Elements/animation_stub.h"
#include "tests/Common/Elements/elements_fixture.h"

namespace vekt::test {
namespace {

// The default namespace makes the elements of the body, testanim included, match the binding the
// fixture registers for SVG.
constexpr const char* kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\">";

// A root that hands out the application's event handler.
class THooksRoot : public TTestRoot {
 public:
  // Unset until a test assigns it; the element asks for it through the root passed to
  // ProcessEvent.
  TProcSVGEvent OnEvent;
  TProcSVGEvent GetOnEvent() override { return OnEvent; }
};

// Carries nothing but its type. The setters and StopPropagation do nothing, so a test using it can
// check which listeners run but not targets or propagation.
class TTestEvent : public TInterfacedObject, public virtual ISVGEvent {
 public:
  explicit TTestEvent(TSVGEventType aType) : FType(aType) {}
  bool GetBubbles() override { return false; }
  bool GetCancelable() override { return false; }
  RefPtr<ISVGElement> GetCurrentTarget() override { return nullptr; }
  TSVGEventPhase GetEventPhase() override { return {}; }
  TSVGEventType GetEventType() override { return FType; }
  RefPtr<ISVGElement> GetTarget() override { return nullptr; }
  uint32_t GetTimeStamp() override { return 0; }
  void SetCurrentTarget(ISVGElement*) override {}
  void SetTarget(ISVGElement*) override {}
  void PreventDefault() override {}
  void StopPropagation() override {}

 private:
  TSVGEventType FType;
};

// An animation element that records what its target does with it; it
// contributes from time 0 on and writes nothing.
class TTestAnimation : public TStubAnimation {
 public:
  using TStubAnimation::TStubAnimation;

  std::vector<std::string> Calls;
  // A plain pointer that keeps nothing alive. The element has to clear it through SetTargetElement
  // before it goes away, which the last test checks.
  ISVGElement* Target = nullptr;

  void SetTargetElement(ISVGElement* aValue) override {
    Target = aValue;
    Calls.push_back(aValue ? "target " + aValue->GetID() : "target none");
  }
  RefPtr<ISVGElement> GetTargetElement() override { return RefPtr<ISVGElement>(Target); }
  void EventHandlersConnect() override { Calls.push_back("connect"); }
  void EventHandlersDisConnect() override { Calls.push_back("disconnect"); }
  bool IsContributing(const TSMILTime& aTime) override { return aTime.Time >= 0; }
  void ApplyResultsToTarget() override { Calls.push_back("apply"); }
};

class HooksTest : public ::testing::Test {
 protected:
  // The DOM vendor and the parser are registered before the document is created, and the tag is
  // bound before a test loads markup that uses it.
  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<THooksRoot>();
    Doc = TSVGXMLDocument::Create();
    Doc->RegisterDocBinding("testanim", platform::xml::XMLNodeClassOf<TTestAnimation>, SSVGNamespaceURI);
    Root->Attach(Doc.get());
  }

  void Load(const std::string& aBody) { Doc->LoadFromXML(kSvgOpen + aBody + "</svg>"); }

  // The local reference ends with the call, so the result is valid just as long as the document or
  // someone else holds the element.
  TSVGElement& Get(const std::string& aID) {
    RefPtr<ISVGElement> element;
    if (!Doc->ElementTryFind(aID, element)) throw Exception("No element " + aID);
    return *dynamic_cast<TSVGElement*>(element.get());
  }
  TTestAnimation& Anim(const std::string& aID) { return dynamic_cast<TTestAnimation&>(Get(aID)); }

  // The first half of an entry is the name of the animated attribute, so the result shows how the
  // animations were grouped.
  std::vector<std::string> SandwichNames(TSVGElement& aElement) {
    std::vector<std::string> names;
    for (const auto& entry : aElement.GetSMILSandwichList()) names.push_back(entry.first);
    return names;
  }

  RefPtr<THooksRoot> Root;
  RefPtr<TSVGXMLDocument> Doc;
};

// Sets the system language for one test and puts the previous one back.
class TLanguageScope {
 public:
  // The old language is read in the initializer, before the body replaces it. The destructor
  // restores it also when a failed ASSERT leaves the test early.
  explicit TLanguageScope(const std::string& aLanguage) : FOld(SVGGetSystemLanguage()) {
    SVGSetSystemLanguage(aLanguage);
  }
  ~TLanguageScope() { SVGSetSystemLanguage(FOld); }

 private:
  std::string FOld;
};

constexpr const char* kShape = "http://www.w3.org/TR/SVG11/feature#Shape";
constexpr const char* kGradient = "http://www.w3.org/TR/SVG11/feature#Gradient";

// The three flags are the expected answers of the three Evaluate calls. Name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct TConditionCase {
  const char* Name;
  std::string Attributes;
  bool Features, Extensions, Language;
};

class Conditional : public HooksTest, public ::testing::WithParamInterface<TConditionCase> {};

TEST_P(Conditional, EvaluatesAgainstSupportedListsAndLanguage) {
  const TConditionCase& c = GetParam();
  // A fixed language keeps the results independent of the machine the tests run on.
  TLanguageScope language("en-US");
  Load("<g id='g' " + c.Attributes + "/>");
  TSVGElement& g = Get("g");
  // All three are checked for each case, so an attribute that fails its own condition must leave
  // the other two answers alone.
  EXPECT_EQ(g.EvaluateRequiredFeatures(), c.Features);
  EXPECT_EQ(g.EvaluateRequiredExtensions(), c.Extensions);
  EXPECT_EQ(g.EvaluateSystemLanguage(), c.Language);
}

// An absent attribute passes, one that is present but blank fails. Each listed feature must be
// supported, while one matching language is enough: 'fr, en' passes. Against en-US a language
// matches regardless of case, in full or up to a hyphen, so 'en' and 'EN-us' pass, while 'e',
// 'eng', 'US' and 'en-GB' do not.
INSTANTIATE_TEST_SUITE_P(
    Attributes, Conditional,
    ::testing::Values(
        TConditionCase{"Absent", "", true, true, true},
        TConditionCase{"Empty",
                       "requiredFeatures='' requiredExtensions=' ' systemLanguage=''", false,
                       false, false},
        TConditionCase{"SupportedFeatures",
                       std::string("requiredFeatures='") + kShape + "  " + kGradient + "'", true,
                       true, true},
        TConditionCase{"OneUnsupportedFeature",
                       std::string("requiredFeatures='") + kShape + " feature#Teleport'", false,
                       true, true},
        TConditionCase{"FeaturesAreCaseSensitive",
                       "requiredFeatures='HTTP://www.w3.org/TR/SVG11/feature#Shape'", false, true,
                       true},
        TConditionCase{"AnyExtension", "requiredExtensions='http://example.org/ext'", true, false,
                       true},
        TConditionCase{"LanguagePrefix", "systemLanguage='en'", true, true, true},
        TConditionCase{"LanguageExact", "systemLanguage='EN-us'", true, true, true},
        TConditionCase{"LanguageList", "systemLanguage='fr, en'", true, true, true},
        TConditionCase{"OtherRegion", "systemLanguage='en-GB'", true, true, false},
        TConditionCase{"NoPartialSubtag", "systemLanguage='e, US, eng'", true, true, false},
        TConditionCase{"OtherLanguages", "systemLanguage='fr,de-DE'", true, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HooksTest, AnimatedConditionalValuesCount) {
  TLanguageScope language("de-CH");
  Load("<g id='g' systemLanguage='de'/>");
  TSVGElement& g = Get("g");
  EXPECT_TRUE(g.EvaluateSystemLanguage());
  RefPtr<ISVGAttribute> attr;
  ASSERT_TRUE(g.TryCreateAttribute("systemLanguage", asXML, attr));
  attr->SetNodeValue("fr");
  // The animated value goes before the one in the markup: the attribute still says 'de', which
  // matches de-CH, but 'fr' decides.
  g.GetAnimatedAttrList()["systemLanguage"] = attr;
  EXPECT_FALSE(g.EvaluateSystemLanguage());
  // Without a known language no list matches.
  SVGSetSystemLanguage("");
  // Clearing the animated value brings 'de' back, which matched at the start, so the false below
  // comes from the missing language and not from 'fr'.
  g.AnimatedAttributeClear("systemLanguage");
  EXPECT_FALSE(g.EvaluateSystemLanguage());
}

TEST(SystemLanguage, LocaleNamesBecomeLanguageTags) {
  // The encoding after the dot and the modifier after the @ are cut off and the underscore becomes
  // a hyphen: "pt_BR.ISO-8859-1@x" gives "pt-BR". The names C and POSIX, which carry no language,
  // give "en".
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "en-US"}, {"de_CH@euro", "de-CH"}, {"pt_BR.ISO-8859-1@x", "pt-BR"},
      {"fr", "fr"},             {"C", "en"},             {"POSIX", "en"},
      {"C.UTF-8", "en"}};
  for (const auto& [locale, tag] : cases) EXPECT_EQ(SVGLanguageFromLocale(locale), tag) << locale;
  // Setting the language converts a locale name as well, so it reads back as a tag.
  TLanguageScope language("sv_SE.UTF-8");
  EXPECT_EQ(SVGGetSystemLanguage(), "sv-SE");
}

TEST_F(HooksTest, ListenersRunInOrderWithTheApplicationHandlerAsFallback) {
  Load("<rect id='r' onclick='first()'/>");
  TSVGElement& r = Get("r");
  std::vector<std::string> calls;
  // The two handlers put different words before the value, so the log tells which of them was
  // called with which text.
  Root->OnEvent = [&](ISVGEvent*, const std::string& aValue) { calls.push_back("root " + aValue); };
  TProcSVGEvent app = [&](ISVGEvent*, const std::string& aValue) { calls.push_back("app " + aValue); };
  // The attributes are read before app is added; the first check expects the onclick text ahead of
  // "v".
  r.GetAttributeList();
  r.EventListenerAdd(etClick, app, "v");
  r.EventListenerAdd(etMouseDown, app, "down");
  EXPECT_EQ(r.CheckEventTypes(), (TSVGEventTypeSet{etClick, etMouseDown}));

  auto click = MakeRef<TTestEvent>(etClick);
  // The onclick text has no handler of its own and goes to the root's. The press listener stays
  // silent, because the event is a click.
  r.ProcessEvent(Root.get(), click.get());
  EXPECT_EQ(calls, (std::vector<std::string>{"root first()", "app v"}));

  // A changed attribute leaves one listener with the new text.
  calls.clear();
  // The replaced listener moves to the end, so the order is now app first and the root's handler
  // second.
  r.SetAttribute("onclick", std::string("second()"));
  r.ProcessEvent(Root.get(), click.get());
  EXPECT_EQ(calls, (std::vector<std::string>{"app v", "root second()"}));

  calls.clear();
  r.SetAttribute("onclick", std::nullopt);
  // The removal names the same type, handler and value as the addition did. Clicks remain in the
  // set afterwards although onclick is gone, because app still listens for them.
  r.EventListenerRemove(etMouseDown, app, "down");
  r.ProcessEvent(Root.get(), click.get());
  EXPECT_EQ(calls, (std::vector<std::string>{"app v"}));
  EXPECT_EQ(r.CheckEventTypes(), (TSVGEventTypeSet{etClick}));
  EXPECT_TRUE(r.GetHasEvents());
}

TEST_F(HooksTest, OneSandwichPerAnimatedAttribute) {
  Load("<rect id='r'/><testanim id='a1' attributeName='fill'/>"
       "<testanim id='a2' attributeName='fill'/><testanim id='a3' attributeName='x'/>");
  TSVGElement& r = Get("r");
  IXMLNode* svg = Doc->GetDocumentElement().get();
  EXPECT_FALSE(dynamic_cast<TSVGElement*>(svg)->GetHasAnimatedChildren());
  // Adding a1 a second time changes nothing: the list stays at three, and a1 is given its target
  // and connected once. Three animations make two sandwiches, since a1 and a2 both animate fill.
  for (const char* id : {"a1", "a2", "a3", "a1"}) r.SMILAnimationAdd(&Anim(id));
  EXPECT_EQ(r.GetSMILAnimationList().size(), 3u);
  EXPECT_EQ(SandwichNames(r), (std::vector<std::string>{"fill", "x"}));
  EXPECT_EQ(Anim("a1").Calls, (std::vector<std::string>{"target r", "connect"}));
  EXPECT_TRUE(r.GetIsAnimated());
  EXPECT_TRUE(dynamic_cast<TSVGElement*>(svg)->GetHasAnimatedChildren());

  // A leftover transform is planted here to show that applying the animations resets it to
  // identity.
  r.SetAnimatedTransform(TSVGMatrix::CreateTranslation(5, 5));
  EXPECT_TRUE(r.SMILAnimationsApply(Root.get(), TSMILTime{100}));
  EXPECT_TRUE(r.GetAnimatedTransform().IsIdentity());
  // The fill sandwich writes through a1; the full list of a2's calls further down has no "apply".
  EXPECT_EQ(Anim("a1").Calls.back(), "apply");
  EXPECT_EQ(Anim("a3").Calls.back(), "apply");
  // At time -1 none of the stubs contributes, and the result says so.
  EXPECT_FALSE(r.SMILAnimationsApply(Root.get(), TSMILTime{-1}));

  // The fill sandwich outlives a1 because a2 is still in it, and goes when a2 is removed too.
  r.SMILAnimationRemove(&Anim("a1"));
  EXPECT_EQ(SandwichNames(r), (std::vector<std::string>{"fill", "x"}));
  r.SMILAnimationRemove(&Anim("a2"));
  EXPECT_EQ(SandwichNames(r), (std::vector<std::string>{"x"}));
  // The target is set before the handlers are connected and cleared after they are disconnected,
  // so the animation has its target during both calls.
  EXPECT_EQ(Anim("a2").Calls,
            (std::vector<std::string>{"target r", "connect", "disconnect", "target none"}));
  // Removing an animation that is not attached does nothing.
  Anim("a2").Calls.clear();
  r.SMILAnimationRemove(&Anim("a2"));
  EXPECT_TRUE(Anim("a2").Calls.empty());
  EXPECT_TRUE(r.GetIsAnimated());
  r.SMILAnimationRemove(&Anim("a3"));
  // The element counts as animated until its last animation is removed.
  EXPECT_FALSE(r.GetIsAnimated());
  EXPECT_TRUE(r.GetSMILSandwichList().empty());
}

TEST_F(HooksTest, ResetAndDestructionDetachAnimations) {
  Load("<g id='g'><rect id='r'/></g><testanim id='a' attributeName='fill'/>");
  TSVGElement& r = Get("r");
  r.SMILAnimationAdd(&Anim("a"));
  RefPtr<ISVGAttribute> attr;
  ASSERT_TRUE(r.TryCreateAttribute("fill", asXML, attr));
  attr->SetNodeValue("red");
  // An animated value is put in by hand, as the stub writes none, so that the reset has something
  // to clear.
  r.GetAnimatedAttrList()["fill"] = attr;

  r.SMILAnimationReset();
  EXPECT_EQ(Anim("a").Target, nullptr);
  EXPECT_EQ(Anim("a").Calls.back(), "target none");
  EXPECT_TRUE(r.GetSMILAnimationList().empty());
  EXPECT_TRUE(r.GetSMILSandwichList().empty());
  EXPECT_TRUE(r.GetAnimatedAttrList().empty());
  EXPECT_FALSE(r.GetIsAnimated());

  // An element that goes away leaves no link behind in its animations.
  r.SMILAnimationAdd(&Anim("a"));
  // Confirms that the link is there again after the reset; otherwise the null below would prove
  // nothing.
  ASSERT_EQ(Anim("a").Target, &r);
  // The temporary reference ends with this statement, and with the list's reference gone too the
  // element is destroyed. From here on r must not be used, so just the animation is looked at.
  Get("g").GetChildNodes()->Remove(RefPtr<IXMLNode>(&r));
  EXPECT_EQ(Anim("a").Target, nullptr);
}

}  // namespace
}  // namespace vekt::test
