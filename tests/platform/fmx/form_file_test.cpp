/*
 * Writes trees of controls to form-file text and reads them back, checking the exact text, the
 * parent links and the values. Reading creates objects by class name, so each test registers the
 * classes its text names before it reads. Ownership and visual parenthood are separate links: the
 * text nests controls by parent, while FindComponent looks them up through the owner, and a failed
 * read has to undo both.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fmx/Controls.h"
#include "platform/fmx/Forms.h"
#include "platform/rtl/FormFile.h"

namespace fmx = vekt::platform::fmx;
namespace rtl = vekt::platform::rtl;

namespace {

std::string Write(rtl::TComponent& aRoot) {
  rtl::TStringStream stream;
  rtl::WriteComponent(stream, aRoot);
  return stream.DataString();
}

// Takes no child controls, like an image.
class TLeaf : public fmx::TControl {
 public:
  // Has to match the name the class is registered under and the one used in the text of the
  // failing read.
  std::string ClassName() const override { return "TLeaf"; }
  bool GetAcceptsControls() const override { return false; }
};

TEST(FmxFormFile, ControlsComeBackInTheirParentsWithPositionSizeAndState) {
  rtl::RegisterClass<fmx::TControl>("TControl");
  auto root = rtl::CreateComponent<fmx::TControl>(nullptr);
  root->SetName("Root");
  auto outer = rtl::CreateComponent<fmx::TControl>(root.get());
  outer->SetName("Outer");
  outer->SetParent(root.get());
  outer->SetBounds(1.5f, -2.25f, 0.1f, 40);
  outer->SetOpacity(0.3f);
  // Owned by the root but placed in Outer below; the expected text nests it by its parent, not by
  // its owner.
  auto inner = rtl::CreateComponent<fmx::TControl>(root.get());
  inner->SetName("Inner");
  inner->SetParent(outer.get());
  inner->SetVisible(false);
  inner->SetHitTest(false);

  const std::string text = Write(*root);
  // Only values that were set appear, so Inner has no position or size lines. The floats are
  // written with a double's digits: 0.1f widens to 0.10000000149011612, which narrows back to the
  // same float, while 1.5 and -2.25 are exact.
  EXPECT_EQ(text,
            "object Root: TControl\n"
            "  object Outer: TControl\n"
            "    Position.X = 1.5\n"
            "    Position.Y = -2.25\n"
            "    Size.Width = 0.10000000149011612\n"
            "    Size.Height = 40\n"
            "    Opacity = 0.30000001192092896\n"
            "    object Inner: TControl\n"
            "      Visible = False\n"
            "      HitTest = False\n"
            "    end\n"
            "  end\n"
            "end\n");

  // Created without a name; the comparison of the texts below also proves that it took the name
  // Root from the stream.
  auto copy = rtl::CreateComponent<fmx::TControl>(nullptr);
  rtl::TStringStream stream(text);
  rtl::ReadComponent(stream, *copy);
  EXPECT_EQ(Write(*copy), text);
  auto* copyOuter = dynamic_cast<fmx::TControl*>(copy->FindComponent("Outer"));
  ASSERT_NE(copyOuter, nullptr);
  EXPECT_EQ(copyOuter->GetParent(), copy.get());
  // Exact comparison is intended: a shorter decimal in the text could come back as a neighbouring
  // float.
  EXPECT_EQ(copyOuter->GetWidth(), 0.1f);
  EXPECT_EQ(copyOuter->GetOpacity(), 0.3f);
  ASSERT_EQ(copyOuter->ChildrenCount(), 1);
  EXPECT_EQ(copyOuter->Child(0), copy->FindComponent("Inner"));
}

TEST(FmxFormFile, OutOfRangeNumbersAreTakenAsTheSettersTakeNonFiniteOnes) {
  rtl::RegisterClass<fmx::TControl>("TControl");
  auto control = rtl::CreateComponent<fmx::TControl>(nullptr);
  // 1e300 and 1e39 are finite as doubles but beyond the largest float, about 3.4e38. Position and
  // size fall back to 0 and opacity to 1.
  rtl::TStringStream stream(
      "object C: TControl\n  Position.X = 1e300\n  Size.Width = -1e300\n  Size.Height = nan\n"
      "  Opacity = 1e39\nend\n");
  rtl::ReadComponent(stream, *control);
  EXPECT_EQ(control->GetPosition().X, 0);
  EXPECT_EQ(control->GetWidth(), 0);
  EXPECT_EQ(control->GetHeight(), 0);
  EXPECT_EQ(control->GetOpacity(), 1);
}

TEST(FmxFormFile, AFailedReadTakesTheControlsItMadeOutOfTheirParents) {
  rtl::RegisterClass<fmx::TControl>("TControl");
  rtl::RegisterClass<TLeaf>("TLeaf");
  auto form = rtl::CreateComponent<fmx::TForm>(nullptr);
  // The second child cannot sit in the leaf: the whole read fails.
  rtl::TStringStream stream(
      "object F: TForm\n"
      "  object A: TControl\n  end\n"
      "  object L: TLeaf\n    object B: TControl\n    end\n  end\n"
      "end\n");
  EXPECT_THROW(rtl::ReadComponent(stream, *form), rtl::EReadError);
  // A and the leaf already existed when B failed, so both lists are checked: the form's children
  // and the components it owns.
  EXPECT_EQ(form->ChildrenCount(), 0);
  EXPECT_EQ(form->GetComponentCount(), 0);
}

}  // namespace
