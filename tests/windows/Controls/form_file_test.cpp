// The desktop components in form files: a form with the controls, a timer,
// an image list and a linked image written, read into a new form and
// written again, a linked image list named before its parent, and bad
// stored text.

#include <gtest/gtest.h>

#include <string>

#include "Common/Elements/AnimationTimer.h"
#include "platform/rtl/FormFile.h"
#include "platform/vcl/Forms.h"
#include "windows/Controls/Control.h"
#include "windows/Controls/Image.h"
#include "windows/Controls/WinControl.h"
#include "windows/ImageLists/ImageListVCL.h"
#include "windows/ImageLists/LinkedImage.h"
#include "windows/Package.h"

namespace vekt::vcl {
namespace {

namespace pvcl = platform::vcl;
namespace rtl = platform::rtl;

// The tests build a form in code, or its stored text by hand, and pass it through Write and
// ReadComponent. They then look up the components of the form that was read by name and compare
// them with the originals. Writing the copy again must give the same text, which covers the stored
// properties together, while the getters show that the values also reached the live objects.
// References between components are stored as names, so after reading they must point at objects
// of the copy and not at those of the first form.
constexpr const char* kDrawing =
    "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>\n"
    "<rect id='r' x='10' y='10' width='60' height='40' fill='#c03020'/>\n"
    "</svg>";

rtl::TStringList Lines(const std::string& aText) {
  rtl::TStringList lines;
  lines.SetText(aText);
  return lines;
}

// Returning the stored form as a plain string lets two forms be compared with one equality check
// and lets a test edit the text before it is read.
std::string Write(rtl::TComponent& aRoot) {
  rtl::TStringStream stream;
  rtl::WriteComponent(stream, aRoot);
  return stream.DataString();
}

class FormFileTest : public testing::Test {
 protected:
  // The test framework calls this before each test, so InitializePackage runs again for every test
  // of a process and has to tolerate repeated calls.
  void SetUp() override { InitializePackage(); }
};

TEST_F(FormFileTest, AFormOfDesktopComponentsComesBackWithItsDocumentsAndSettings) {
  auto form = rtl::CreateComponent<pvcl::TForm>(nullptr);
  form->SetName("Form1");
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(form.get());
  timer->SetName("Timer1");

  // The form given at creation becomes the owner, and this is what makes the control findable with
  // FindComponent. The parent is a separate relation set by SetParent, so both have to survive the
  // reading.
  auto control = rtl::CreateComponent<TVektControl>(form.get());
  control->SetName("Svg1");
  control->SetParent(form.get());
  control->SetBounds(5, 6, 120, 80);
  control->SetSVGLines(Lines(kDrawing));
  control->SetAutoViewbox(true);
  control->SetClipping(false);
  control->SetAspectRatioAlign(arXMinYMax);
  control->SetAspectRatioMeetOrSlice(arSlice);
  control->SetRenderOptions(TSVGRenderOptions{sroFilters, sroEvents});
  control->SetBufferQuality(bqHighPerformance);
  // The id is that of the rectangle in kDrawing, so the root id names an element that exists.
  control->SetRootID("r");
  control->SetHideDesignRect(true);
  // Four different values are used so that sides that change places would alter the text written
  // from the copy. The last value is the bottom, which is also checked directly further down.
  control->GetPadding().SetBounds(1, 2, 3, 4);
  control->SetAnimationTimer(timer.get());

  auto windowed = rtl::CreateComponent<TVektWinControl>(form.get());
  windowed->SetName("Win1");
  windowed->SetParent(form.get());
  windowed->SetSVGLines(Lines(kDrawing));
  auto image = rtl::CreateComponent<TVektImage>(form.get());
  image->SetName("Img1");
  image->SetParent(form.get());

  auto list = rtl::CreateComponent<TVektImageList>(form.get());
  list->SetName("List1");
  list->AddSVG(kDrawing);
  auto linked = rtl::CreateComponent<TVektLinkedImage>(form.get());
  linked->SetName("Linked1");
  linked->SetParent(form.get());
  linked->SetImages(list.get());
  // The list holds one drawing, so 0 is the index of the image added by AddSVG above.
  linked->SetImageIndex(0);

  // This text is the reference for the rest of the test: it is searched for single entries, read
  // into the copy and compared with what the copy writes.
  const std::string text = Write(*form);
  EXPECT_NE(text.find("SVGComp = {"), std::string::npos) << text;
  EXPECT_NE(text.find("AnimationTimer = 'Timer1'"), std::string::npos) << text;
  EXPECT_NE(text.find("Images = 'List1'"), std::string::npos) << text;
  // An image keeps its class's defaults: auto view box on, no clipping.
  const std::string imageText = text.substr(text.find("object Img1"), text.find("object List1") - text.find("object Img1"));
  // Only the part from Img1 up to List1 is searched, because Svg1 sets the same two properties and
  // their names may stand elsewhere in the text. A value equal to the default of the class is not
  // written, so a missing entry means the default is in force.
  EXPECT_EQ(imageText.find("AutoViewbox"), std::string::npos) << imageText;
  EXPECT_EQ(imageText.find("Clipping"), std::string::npos) << imageText;

  // The new form has neither name nor components, so even the name Form1 has to come from the text
  // for the second writing to match.
  auto copy = rtl::CreateComponent<pvcl::TForm>(nullptr);
  rtl::TStringStream in(text);
  rtl::ReadComponent(in, *copy);
  EXPECT_EQ(Write(*copy), text);

  // The cast gives null both for a missing component and for one of another class, so the
  // assertion after it covers both and stops the test before the pointer is used.
  auto* svg = dynamic_cast<TVektControl*>(copy->FindComponent("Svg1"));
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(svg->GetParent(), copy.get());
  EXPECT_EQ(svg->GetSVG().Strings(), control->GetSVG().Strings());
  EXPECT_TRUE(svg->GetAutoViewbox());
  EXPECT_FALSE(svg->GetClipping());
  EXPECT_EQ(svg->GetAspectRatioAlign(), arXMinYMax);
  EXPECT_EQ(svg->GetAspectRatioMeetOrSlice(), arSlice);
  EXPECT_EQ(svg->GetRenderOptions(), (TSVGRenderOptions{sroFilters, sroEvents}));
  ASSERT_TRUE(svg->GetSVGRoot());
  EXPECT_EQ(svg->GetSVGRoot()->GetRenderOptions(), (TSVGRenderOptions{sroFilters, sroEvents}))
      << "the root takes the options too, for pointer events";
  EXPECT_EQ(svg->GetBufferQuality(), bqHighPerformance);
  EXPECT_EQ(svg->GetRootID(), "r");
  EXPECT_TRUE(svg->GetHideDesignRect());
  EXPECT_EQ(svg->GetPadding().GetBottom(), 4);
  EXPECT_EQ(svg->GetWidth(), 120);
  // The timer must be the one owned by the copy. Comparing with the result of FindComponent rules
  // out a reference that still leads to the first form.
  EXPECT_EQ(svg->GetAnimationTimer(), copy->FindComponent("Timer1"));

  auto* win = dynamic_cast<TVektWinControl*>(copy->FindComponent("Win1"));
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->GetSVG().Strings(), windowed->GetSVG().Strings());
  // No colour was assigned to Win1, so this fixes the value the windowed control has on its own.
  EXPECT_EQ(win->GetColor(), pvcl::clBlack);
  auto* img = dynamic_cast<TVektImage*>(copy->FindComponent("Img1"));
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(img->GetAutoViewbox());

  auto* copyLinked = dynamic_cast<TVektLinkedImage*>(copy->FindComponent("Linked1"));
  ASSERT_NE(copyLinked, nullptr);
  EXPECT_EQ(copyLinked->GetImages(), copy->FindComponent("List1"));
  EXPECT_EQ(copyLinked->GetImageIndex(), 0);
  // The list and the index could be right while no picture is loaded. Parsing and then asking the
  // root shows that the restored reference really leads to a drawing.
  copyLinked->ParseSVG();
  EXPECT_FALSE(copyLinked->GetSVGRoot()->GetIsEmpty()) << "the list's image is shown";
}

TEST_F(FormFileTest, ALinkedImageListFindsItsParentByNameAfterTheWholeFormIsRead) {
  auto form = rtl::CreateComponent<pvcl::TForm>(nullptr);
  form->SetName("Form1");
  // The linked list stands before the parent it names.
  auto linked = rtl::CreateComponent<TVektLinkedImageList>(form.get());
  linked->SetName("Linked1");
  auto list = rtl::CreateComponent<TVektImageList>(form.get());
  list->SetName("List1");
  list->AddSVG(kDrawing);
  // Two styles are added so that the style index 1 set below has an entry to refer to.
  list->GetSVGStyles().Add();
  list->GetSVGStyles().Add();
  linked->SetParentStyleIndex(1);
  linked->SetParentImageList(list.get());
  const std::string text = Write(*form);
  // The edit in the loop below relies on this entry being there, so the test stops here when it is
  // missing.
  ASSERT_NE(text.find("ParentImageList = 'List1'"), std::string::npos) << text;

  auto copy = rtl::CreateComponent<pvcl::TForm>(nullptr);
  rtl::TStringStream in(text);
  rtl::ReadComponent(in, *copy);
  auto* copyLinked = dynamic_cast<TVektLinkedImageList*>(copy->FindComponent("Linked1"));
  ASSERT_NE(copyLinked, nullptr);
  EXPECT_EQ(copyLinked->GetParentImageList(), copy->FindComponent("List1"));
  EXPECT_EQ(copyLinked->GetParentStyleIndex(), 1);
  // The linked list was given no drawing of its own, so the count of 1 comes from the single image
  // in List1 and shows that the link works after reading.
  EXPECT_EQ(copyLinked->GetSVGCount(), 1);
  EXPECT_EQ(Write(*copy), text);

  // A name that holds no image list of the form leaves the list unlinked.
  for (const char* name : {"Missing", "Linked1"}) {
    // The first name belongs to no component. The second belongs to the linked list itself, so the
    // name is found but must not be accepted as the parent.
    std::string unlinkedText = text;
    // The seven characters replaced are the five of the name and its two quotes. Searching with
    // the quotes passes over the object header, where the name stands without them.
    unlinkedText.replace(unlinkedText.find("'List1'"), 7, std::string("'") + name + "'");
    auto unlinked = rtl::CreateComponent<pvcl::TForm>(nullptr);
    rtl::TStringStream unlinkedIn(unlinkedText);
    rtl::ReadComponent(unlinkedIn, *unlinked);
    auto* unlinkedList = dynamic_cast<TVektLinkedImageList*>(unlinked->FindComponent("Linked1"));
    ASSERT_NE(unlinkedList, nullptr) << name;
    // Reading such a form raises nothing; the list simply has no parent and therefore counts no
    // images.
    EXPECT_EQ(unlinkedList->GetParentImageList(), nullptr) << name;
    EXPECT_EQ(unlinkedList->GetSVGCount(), 0) << name;
  }
}

TEST_F(FormFileTest, StoredTextThatDoesNotInflateIsAReadErrorAndLeavesNothingBehind) {
  const std::string text =
      "object Form1: TForm\n"
      "  object Svg1: TVektControl\n"
      "    SVGComp = {\n"
      "      0102030405060708\n"
      "    }\n"
      "  end\n"
      "end\n";
  // The form is created outside the failing call, so it outlives the exception and can be examined
  // afterwards.
  auto form = rtl::CreateComponent<pvcl::TForm>(nullptr);
  rtl::TStringStream in(text);
  EXPECT_THROW(rtl::ReadComponent(in, *form), rtl::EReadError);
  // The control was being read when the error came, so it must be gone from the owner's components
  // as well as from the parent's controls.
  EXPECT_EQ(form->GetComponentCount(), 0);
  EXPECT_EQ(form->GetControlCount(), 0);
}

}  // namespace
}  // namespace vekt::vcl
