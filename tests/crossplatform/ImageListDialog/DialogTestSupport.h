#pragma once
// Image lists and dialog input for the editor dialog's tests.

#include <string>

#include "crossplatform/ImageListDialog/ImageListDialog.h"
#include "crossplatform/ImageListFMX.h"

namespace vekt::dialog_test {

namespace ui = platform::fmx;

inline const char* const kFills[] = {"#ff0000", "#00ff00", "#0000ff"};

inline std::string Square(int aColour) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill=")") +
         kFills[aColour % 3] + "\"/></svg>";
}

// aItems squares (red, green, blue, ...) named Icon0, ... in aStyles
// styles Style0, ..., aSize pixels square.
inline RefPtr<TVektImageList> MakeList(int aItems, int aStyles, int aSize = 16) {
  auto list = MakeRef<TVektImageList>();
  list->BeginUpdate();
  list->SetSize(aSize, aSize);
  for (int i = 0; i < aItems; ++i) list->AddSVG(Square(i), "Icon" + std::to_string(i));
  for (int s = 0; s < aStyles; ++s) list->SVGStyles().Add().SetStyleName("Style" + std::to_string(s));
  list->EndUpdate();
  return list;
}

// A left click in the middle of a control, as the form routes it.
inline void Click(ui::TControl& aControl) {
  const ui::TPointF p = aControl.LocalToAbsolute({aControl.GetWidth() / 2, aControl.GetHeight() / 2});
  auto* form = dynamic_cast<ui::TCustomForm*>(aControl.GetScene());
  form->MouseDown(platform::rtl::mbLeft, platform::rtl::ssLeft, p.X, p.Y);
  form->MouseUp(platform::rtl::mbLeft, 0, p.X, p.Y);
}

// Focuses an edit, replaces its text by typing, and leaves it for aNext.
inline void TypeInto(ui::TEdit& aEdit, const std::string& aText, ui::TControl& aNext) {
  Click(aEdit);
  auto* form = dynamic_cast<ui::TCustomForm*>(aEdit.GetScene());
  uint16_t end = ui::vkEnd;
  char32_t none = 0;
  form->KeyDown(end, none, 0);
  while (!aEdit.GetText().empty()) {
    uint16_t back = ui::vkBack;
    form->KeyDown(back, none, 0);
  }
  for (char c : aText) {
    uint16_t key = 0;
    char32_t ch = static_cast<unsigned char>(c);
    form->KeyDown(key, ch, 0);
  }
  Click(aNext);
}

}  // namespace vekt::dialog_test
