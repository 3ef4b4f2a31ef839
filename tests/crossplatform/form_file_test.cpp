/*
 * Sends the FMX controls through the text form-file format and back. Settings put on a control are
 * written to text, read into a new control and compared, both through getters and by writing the
 * copy again. Damaged drawing data must raise a read error that names its line and must leave the
 * control empty. Links to a timer or a document are stored as names and matched against the form
 * being read, and the package must register its components under their class names.
 */
#include <gtest/gtest.h>

#include <string>

#include "Common/Elements/AnimationTimer.h"
#include "Common/Elements/DocumentComponent.h"
#include "Common/Xml/CompressedStrings.h"
#include "crossplatform/ControlFMX.h"
#include "crossplatform/ImageFMX.h"
#include "crossplatform/Package.h"
#include "platform/fmx/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FormFile.h"
#include "tests/crossplatform/ControlTestSupport.h"

namespace vekt {
namespace {

namespace fmx = platform::fmx;
namespace rtl = platform::rtl;
using testing_support::Lines;

constexpr const char* kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">\n"
    "  <rect id=\"r\" width=\"10\" height=\"10\" fill=\"#00f\"/><text>\xc3\xa9t\xc3\xa9</text>\n"
    "</svg>";

std::string Write(rtl::TComponent& aRoot) {
  rtl::TStringStream stream;
  rtl::WriteComponent(stream, aRoot);
  return stream.DataString();
}

template <class T>
RefPtr<T> Read(const std::string& aText) {
  auto control = MakeRef<T>();
  rtl::TStringStream stream(aText);
  rtl::ReadComponent(stream, *control);
  return control;
}

// Every stored setting away from its default.
void SetEverything(TVektBaseControl& aControl) {
  aControl.SetName("Shown");
  aControl.SetBounds(3, 4.5f, 120, 80);
  aControl.SetOpacity(0.5f);
  aControl.GetPadding().SetBounds(1, 2, 3, 4);
  aControl.SetAspectRatioAlign(arXMinYMax);
  aControl.SetAspectRatioMeetOrSlice(arSlice);
  // Toggling instead of setting a fixed value moves the property off its default, whichever
  // default the class has.
  aControl.SetAutoViewbox(!aControl.GetAutoViewbox());
  aControl.SetClipping(!aControl.GetClipping());
  aControl.SetRenderOptions({sroEvents, sroTextToPath});
  aControl.SetRootID("r");
  aControl.SetHideDesignRect(true);
  aControl.SetFilename("drawing.svg");
  aControl.SetSVG(Lines(kSvg));
}

// aFilenameProperty is the spelling the class stores: TVektControl writes Filename, TVektImage
// writes FileName.
template <class T>
void ExpectRoundTrip(const char* aFilenameProperty) {
  auto control = MakeRef<T>();
  SetEverything(*control);
  const std::string text = Write(*control);
  // The two leading spaces and the line end pin this to a whole property line, one level inside
  // the root object.
  EXPECT_NE(text.find(std::string("  ") + aFilenameProperty + " = 'drawing.svg'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("SVGComp = {"), std::string::npos);

  auto copy = Read<T>(text);
  // Writing the copy again also catches a stored property that the getter checks below do not
  // cover.
  EXPECT_EQ(Write(*copy), text);
  EXPECT_EQ(copy->GetName(), "Shown");
  EXPECT_EQ(copy->GetPosition().Y, 4.5f);
  EXPECT_EQ(copy->GetWidth(), 120);
  EXPECT_EQ(copy->GetOpacity(), 0.5f);
  EXPECT_EQ(copy->GetPadding().Bottom(), 4);
  EXPECT_EQ(copy->GetAspectRatioAlign(), arXMinYMax);
  EXPECT_EQ(copy->GetAspectRatioMeetOrSlice(), arSlice);
  EXPECT_EQ(copy->GetAutoViewbox(), control->GetAutoViewbox());
  EXPECT_EQ(copy->GetClipping(), control->GetClipping());
  EXPECT_EQ(copy->GetRenderOptions(), (TSVGRenderOptions{sroEvents, sroTextToPath}));
  EXPECT_EQ(copy->GetRootID(), "r");
  EXPECT_TRUE(copy->GetHideDesignRect());
  EXPECT_EQ(copy->GetFilename(), "drawing.svg");
  EXPECT_EQ(copy->GetSVG().Strings(), Lines(kSvg).Strings());
  // The root renders with the options read.
  EXPECT_EQ(copy->GetSVGRoot()->GetRenderOptions(), (TSVGRenderOptions{sroEvents, sroTextToPath}));

  // A new control stores nothing but itself.
  auto fresh = MakeRef<T>();
  fresh->SetName("Fresh");
  // No property line may appear, so a setting written at its default value would fail this
  // comparison.
  EXPECT_EQ(Write(*fresh), "object Fresh: " + fresh->ClassName() + "\nend\n");
}

TEST(FmxControlFormFile, EveryPublishedSettingAndTheTextRoundTrip) {
  {
    SCOPED_TRACE("TVektControl");
    ExpectRoundTrip<TVektControl>("Filename");
  }
  {
    SCOPED_TRACE("TVektImage");
    ExpectRoundTrip<TVektImage>("FileName");
  }
}

// The control's text with "SVGComp" replaced by aBytes.
std::string WithSVGComp(const std::string& aBytes) {
  rtl::TFormObject object;
  object.Name = "C";
  object.ClassName = "TVektControl";
  object.Properties.push_back({"AutoViewbox", rtl::TFormValue::Boolean(true), 0});
  object.Properties.push_back({"SVGComp", rtl::TFormValue::Binary(aBytes), 0});
  return rtl::PrintFormText(object);
}

TEST(FmxControlFormFile, BadSVGCompRaisesAStreamErrorAndLeavesTheControlEmpty) {
  rtl::TMemoryStream packed;
  CompressStringList(Lines(kSvg), packed);
  const std::string good(reinterpret_cast<const char*>(packed.Memory()), static_cast<size_t>(packed.GetSize()));
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"not zlib", "not zlib data"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto control = MakeRef<TVektControl>();
    // The control starts with a drawing, so that the emptiness checked below proves that the
    // failed read cleared it.
    control->SetSVG(Lines(kSvg));
    rtl::TStringStream stream(WithSVGComp(c.Bytes));
    try {
      rtl::ReadComponent(stream, *control);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EReadError& e) {
      // A backward search from position 0 can match only at the very start, so this tests for a
      // prefix.
      EXPECT_EQ(e.Message().rfind("Form file line 3: ", 0), 0u) << e.Message();
    }
    EXPECT_TRUE(control->GetSVG().IsEmpty());
    // Nothing of the old drawing is left to show.
    control->ParseSVG();
    EXPECT_EQ(control->GetElementIndex(), nullptr);
  }
  // The undamaged bytes read well inside the same text, which ties the errors above to the bytes
  // alone.
  auto control = Read<TVektControl>(WithSVGComp(good));
  EXPECT_EQ(control->GetSVG().Strings(), Lines(kSvg).Strings());
}

TEST(FmxControlFormFile, LinksToTheTimerAndTheDocumentAreFoundByNameAfterReading) {
  vekt::fmx::InitializePackage();
  auto form = MakeRef<fmx::TForm>();
  auto timer = TVektAnimationTimer::Create(form.get());
  timer->SetName("Timer1");
  auto doc = TVektDoc::Create(form.get());
  doc->SetName("Doc1");

  auto control = MakeRef<TVektImage>();
  control->SetAnimationTimer(timer.get());
  control->SetSVGDoc(doc.get());
  const std::string text = Write(*control);
  EXPECT_NE(text.find("AnimationTimer = 'Timer1'"), std::string::npos) << text;
  EXPECT_NE(text.find("SVGDoc = 'Doc1'"), std::string::npos) << text;
  control->SetAnimationTimer(nullptr);
  control->SetSVGDoc(nullptr);

  // The same control as a child of the form that holds both.
  std::string child = text;
  // Only the header is replaced, up to its line end: the control was written without a name and
  // becomes Pic. Its property lines and its own end line stay as they were, and the end added
  // after them closes the form.
  child.replace(0, child.find('\n'), "  object Pic: TVektImage");
  rtl::TStringStream stream("object F: TForm\n" + child + "end\n");
  // The text declares neither Timer1 nor Doc1. It is read into the form that already owns them,
  // and the names are found there.
  rtl::ReadComponent(stream, *form);
  auto* read = dynamic_cast<TVektImage*>(form->FindComponent("Pic"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetParent(), form.get());
  EXPECT_EQ(read->GetAnimationTimer(), timer.get());
  EXPECT_EQ(read->GetSVGDoc(), doc.get());
}

TEST(FmxControlFormFile, ThePackageRegistersItsComponents) {
  vekt::fmx::InitializePackage();
  for (const char* name : {"TVektControl", "TVektImage", "TVektLinkedImage", "TVektImageList", "TVektLinkedImageList"}) {
    SCOPED_TRACE(name);
    const auto info = rtl::FindClass(name);
    ASSERT_TRUE(info.has_value());
    // The class must be constructible without an owner and report the name it was registered
    // under.
    EXPECT_EQ(info->Create(nullptr)->ClassName(), name);
  }
}

}  // namespace
}  // namespace vekt
