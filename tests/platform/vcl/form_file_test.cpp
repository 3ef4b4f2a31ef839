/*
 * Writes a form with nested controls as text, reads that text into a fresh form and checks that
 * writing the copy gives the same text again. Counting property lines in the text shows which
 * settings were stored as a control's own and which were left to the parent. The copied controls
 * are then looked up by name to check parents, bounds, colours and fonts.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/FormFile.h"
#include "platform/vcl/Forms.h"

namespace vcl = vekt::platform::vcl;
namespace rtl = vekt::platform::rtl;

namespace {

std::string Write(rtl::TComponent& aRoot) {
  rtl::TStringStream stream;
  rtl::WriteComponent(stream, aRoot);
  return stream.DataString();
}

// Counts matches by searching again one character after each hit, so overlapping matches would
// count too.
size_t Count(const std::string& aText, const std::string& aPart) {
  size_t count = 0;
  for (size_t at = aText.find(aPart); at != std::string::npos; at = aText.find(aPart, at + 1)) ++count;
  return count;
}

TEST(VclFormFile, ControlsComeBackInTheirParentsWithTheirOwnSettingsOnly) {
  // The reader creates child controls from the class names in the text, so both classes are
  // registered first. The form needs no registration because the caller passes it in.
  rtl::RegisterClass<vcl::TCustomControl>("TCustomControl");
  rtl::RegisterClass<vcl::TGraphicControl>("TGraphicControl");
  auto form = rtl::CreateComponent<vcl::TForm>(nullptr);
  form->SetName("Form1");
  form->SetCaption("Main");
  form->SetBounds(0, 0, 300, 200);
  auto panel = rtl::CreateComponent<vcl::TCustomControl>(form.get());
  panel->SetName("Panel1");
  panel->SetParent(form.get());
  panel->SetBounds(10, 20, 100, 50);
  panel->SetColor(vcl::clNavy);
  panel->GetFont().SetName("DejaVu Serif");
  panel->GetFont().SetStyle(vcl::fsBold | vcl::fsItalic);
  // The form owns the box but the panel is its parent. FindComponent on the copied form therefore
  // finds it by name, while GetParent must give the panel.
  auto box = rtl::CreateComponent<vcl::TGraphicControl>(form.get());
  box->SetName("Box1");
  box->SetParent(panel.get());
  box->SetBounds(1, 2, 3, 4);
  box->SetAlign(vcl::alBottom);
  box->SetVisible(false);
  box->SetEnabled(false);
  // Colour and font of its own that equal the widget set's defaults, under
  // a parent with others: they must not come back as the parent's.
  auto plain = rtl::CreateComponent<vcl::TGraphicControl>(form.get());
  plain->SetName("Plain1");
  plain->SetParent(panel.get());
  plain->SetColor(vcl::clBtnFace);
  plain->GetFont().Assign(vcl::TFont());

  const std::string text = Write(*form);
  EXPECT_NE(text.find("Caption = 'Main'"), std::string::npos) << text;
  EXPECT_NE(text.find("Font.Style = [fsBold, fsItalic]"), std::string::npos) << text;
  EXPECT_NE(text.find("Align = alBottom"), std::string::npos) << text;
  // The box takes colour and font from the panel: neither is its own. The
  // form, the panel and the plain control have a colour of their own.
  EXPECT_EQ(Count(text, "Font.Name = "), 2u) << text;
  // The leading spaces keep a "Font.Color = " line from matching, since a dot and not a space
  // stands before its "Color".
  EXPECT_EQ(Count(text, "  Color = "), 3u) << text;

  auto copy = rtl::CreateComponent<vcl::TForm>(nullptr);
  rtl::TStringStream stream(text);
  rtl::ReadComponent(stream, *copy);
  // Comparing the whole text also covers properties that have no check of their own below.
  EXPECT_EQ(Write(*copy), text);
  auto* copyPanel = dynamic_cast<vcl::TCustomControl*>(copy->FindComponent("Panel1"));
  auto* copyBox = dynamic_cast<vcl::TGraphicControl*>(copy->FindComponent("Box1"));
  ASSERT_NE(copyPanel, nullptr);
  ASSERT_NE(copyBox, nullptr);
  EXPECT_EQ(copyPanel->GetParent(), copy.get());
  EXPECT_EQ(copyBox->GetParent(), copyPanel);
  EXPECT_EQ(copyPanel->GetBoundsRect().Left, 10);
  EXPECT_EQ(copyPanel->GetColor(), vcl::clNavy);
  EXPECT_FALSE(copyBox->GetVisible());
  EXPECT_FALSE(copyBox->GetEnabled());
  // The font name below arrives through the parent, as the box stored none.
  EXPECT_TRUE(copyBox->GetParentFont());
  EXPECT_EQ(copyBox->GetFont().GetName(), "DejaVu Serif");
  auto* copyPlain = dynamic_cast<vcl::TGraphicControl*>(copy->FindComponent("Plain1"));
  ASSERT_NE(copyPlain, nullptr);
  EXPECT_FALSE(copyPlain->GetParentColor());
  EXPECT_EQ(copyPlain->GetColor(), vcl::clBtnFace);
  EXPECT_FALSE(copyPlain->GetParentFont());
  EXPECT_TRUE(copyPlain->GetFont().Equals(vcl::TFont()));
}

}  // namespace
