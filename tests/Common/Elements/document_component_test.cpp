/*
 * Drives a document component through its whole life: a source is set as text, lines or a file
 * name, SetActive(true) parses it, and SetActive(false) closes it again. The tests then check the
 * IRI and id lookup of the opened document, or the order in which linked controls were told of
 * events. Those controls write to one log in the fixture, so a single comparison covers both the
 * order and the absence of extra calls. The component counter and the palette registrations
 * outlive a single test, so tests using them compare against a starting value or clear them.
 */
#include "Common/Elements/DocumentComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/ide/Registration.h"

namespace vekt::test {
namespace {

constexpr const char* kSVGText =
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"r\" width=\"4\" height=\"4\"/></svg>";

// A linked control that writes down what the component tells it.
class TRecordingControl : public TInterfacedObject, public virtual ISVGControl {
 public:
  std::vector<std::string>* Log = nullptr;
  std::string Name;
  // Unlinked from the component by this control's handler.
  ISVGControl* UnlinkOnEvent = nullptr;

  // The enum values index both tables directly, so the strings must keep the order of the enums.
  // The entry is logged before any unlinking, and Log must be set before the first event.
  void SVGDocEvent(ISVGDoc* aDoc, TSVGDocEvent aEvent, TSVGDocEventParam aParam) override {
    static const char* kEvents[] = {"active", "free", "update"};
    static const char* kParams[] = {"none", "open", "close"};
    Log->push_back(Name + ":" + kEvents[aEvent] + "/" + kParams[aParam]);
    if (UnlinkOnEvent) aDoc->RemoveSVGControl(UnlinkOnEvent);
  }
};

class DocumentComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    First.Log = Second.Log = &Log;
    First.Name = "first";
    Second.Name = "second";
    // The controls are members of the fixture, so a count that fell to zero would delete storage
    // that was never allocated on its own. This extra reference keeps the count above zero.
    First.AddRef();  // held by the fixture, never by a RefPtr
    Second.AddRef();
  }

  std::vector<std::string> Log;
  TRecordingControl First;
  TRecordingControl Second;
};

// The number is taken on creation, not on opening: a is never opened, yet b gets the second one.
// With a counter at 5 beforehand, b's path is "XMLDoc7".
TEST_F(DocumentComponentTest, OpenedWithoutFileNameTheIriCountsComponents) {
  const int32_t before = TVektCustomDoc::IDCounter();
  RefPtr<TVektDoc> a = TVektDoc::Create(nullptr);
  RefPtr<TVektDoc> b = TVektDoc::Create(nullptr);
  EXPECT_EQ(TVektCustomDoc::IDCounter(), before + 2);
  EXPECT_FALSE(b->GetActive());

  b->SetXML(kSVGText);
  b->SetActive(true);
  EXPECT_EQ(b->GetIri().GetScheme(), isUnknown);
  EXPECT_EQ(b->GetIri().GetPath(), "XMLDoc" + std::to_string(before + 2));
  EXPECT_TRUE(b->GetIri().GetFragment().empty());
  // The id index of the opened document is filled.
  RefPtr<ISVGElement> rect;
  EXPECT_TRUE(b->ElementTryFind("r", rect));
  EXPECT_EQ(b->GetParseOptions(), platform::xml::poPreserveWhiteSpace);
}

TEST_F(DocumentComponentTest, RelativeFileNameGivesAnAbsoluteFileIri) {
  const std::string name = "document_component_test.svg";
  const std::filesystem::path absolute = std::filesystem::current_path() / name;
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the component opens it.
  std::ofstream(absolute) << kSVGText;
  RefPtr<TVektDoc> doc = TVektDoc::Create(nullptr);
  doc->SetFileName(name);
  doc->SetActive(true);
  EXPECT_EQ(doc->GetIri().GetScheme(), isFile);
  EXPECT_EQ(doc->GetIri().GetPath(), absolute.string());
  doc->SetActive(false);
  std::filesystem::remove(absolute);
}

TEST_F(DocumentComponentTest, LinkedControlsHearOpenCloseAndFreeInLinkOrder) {
  RefPtr<TVektDoc> doc = TVektDoc::Create(nullptr);
  doc->AddSVGControl(&First);
  doc->AddSVGControl(&Second);
  // Linking a control again neither adds an entry nor moves it: First still hears each event once,
  // ahead of Second.
  doc->AddSVGControl(&First);
  ASSERT_EQ(doc->GetLinkedControls().size(), 2u);

  doc->SetXML(kSVGText);
  doc->SetActive(true);
  doc->SetActive(false);
  // Drops the last reference. The document is already closed, so only the free event follows,
  // without a second close.
  doc = nullptr;
  EXPECT_EQ(Log, (std::vector<std::string>{"first:active/open", "second:active/open",
                                           "first:active/close", "second:active/close",
                                           "first:free/none", "second:free/none"}));
}

TEST_F(DocumentComponentTest, ControlUnlinkedDuringNotificationIsNotCalled) {
  RefPtr<TVektDoc> doc = TVektDoc::Create(nullptr);
  doc->AddSVGControl(&First);
  doc->AddSVGControl(&Second);
  First.UnlinkOnEvent = &Second;
  doc->NotifyControls(svgUpdate, svgpNone);
  EXPECT_EQ(Log, std::vector<std::string>{"first:update/none"});
  // The list is empty after this only because First's handler already removed Second.
  doc->RemoveSVGControl(&First);
  EXPECT_TRUE(doc->GetLinkedControls().empty());
}

TEST_F(DocumentComponentTest, OwnerFreesTheComponentAndItsControlsAreTold) {
  auto form = platform::rtl::CreateComponent<platform::rtl::TComponent>(nullptr);
  // The temporary RefPtr is gone after this line and the form alone keeps the component alive, so
  // doc must not be used once form is reset.
  TVektDoc* doc = TVektDoc::Create(form.get()).get();
  ASSERT_EQ(form->GetComponentCount(), 1);
  doc->AddSVGControl(&First);
  form = nullptr;
  EXPECT_EQ(Log, std::vector<std::string>{"first:free/none"});
}

TEST_F(DocumentComponentTest, LinesAndLoadErrors) {
  RefPtr<TVektDoc> doc = TVektDoc::Create(nullptr);
  platform::rtl::TStringList lines;
  lines.Add("<svg xmlns=\"http://www.w3.org/2000/svg\">");
  lines.Add("<g id=\"g\"/></svg>");
  doc->SetSVG(lines);
  EXPECT_EQ(doc->GetSVG().Count(), 2);
  doc->SetActive(true);
  RefPtr<ISVGElement> group;
  EXPECT_TRUE(doc->ElementTryFind("g", group));
  EXPECT_NE(doc->GetSVG().Text().find("id=\"g\""), std::string::npos);

  doc->SetActive(false);
  // The g element is left open and the last tag is cut off, so opening throws and the component
  // stays inactive.
  doc->SetXML("<svg><g></svg");
  EXPECT_THROW(doc->SetActive(true), Exception);
  EXPECT_FALSE(doc->GetActive());
}

TEST_F(DocumentComponentTest, RegisterPutsTheComponentOnThePalettePage) {
  // Clearing first ensures that the entry found below comes from this Register call.
  platform::ide::ClearRegistrations();
  Register();
  auto found = platform::ide::FindComponentClass("TVektDoc");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Page, "Vekt");
  auto form = platform::rtl::CreateComponent<platform::rtl::TComponent>(nullptr);
  RefPtr<platform::rtl::TComponent> made = found->ComponentClass.Create(form.get());
  EXPECT_NE(dynamic_cast<TVektDoc*>(made.get()), nullptr);
  EXPECT_EQ(made->GetOwner(), form.get());
  platform::ide::ClearRegistrations();
}

}  // namespace
}  // namespace vekt::test
