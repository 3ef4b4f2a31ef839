#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/crossplatform/ImageListDialog/DialogTestSupport.h"
#include "tests/crossplatform/x11/X11FormFixture.h"

#include <X11/keysym.h>

namespace vekt {
namespace {

using namespace dialog_test;

class X11ImageListDialog : public testing_support::TX11FormFixture {
 protected:
  // A left click at the middle of a control, sent to its form's window.
  void Click(ui::TControl& aControl) {
    const ui::TPointF p = aControl.LocalToAbsolute({aControl.GetWidth() / 2, aControl.GetHeight() / 2});
    TX11FormFixture::Click(*dynamic_cast<ui::TCustomForm*>(aControl.GetScene()), int(p.X), int(p.Y));
  }
  void Key(ui::TCustomForm& aForm, KeySym aSym) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = XDisplay();
    event.xkey.window = WindowOf(aForm);
    event.xkey.keycode = XKeysymToKeycode(XDisplay(), aSym);
    event.xkey.same_screen = True;
    XSendEvent(XDisplay(), event.xkey.window, False, KeyPressMask, &event);
    XFlush(XDisplay());
  }
};

// The dialog of a list of 3 items in 2 styles shows each item's icon in
// its cells, takes a click on "Add" and typed text in an edit.
TEST_F(X11ImageListDialog, ShowsIconsAndTakesClicksAndTypedText) {
  auto list = MakeList(3, 2, 16);
  auto dialog = MakeRef<TVektImageListDialog>();
  dialog->Editor().AssignFromImageList(list.get());
  const auto& c = dialog->Editor().Controls();
  ASSERT_TRUE(FHost->Show(*dialog, dialog->GetCaption()));
  const int width = dialog->GetClientWidth(), height = dialog->GetClientHeight();

  // The middle of each image cell shows its item's colour.
  std::vector<uint32_t> grab;
  auto pixelAt = [&](ui::TControl& aControl, ui::TPointF aLocal) {
    const ui::TPointF p = aControl.LocalToAbsolute(aLocal);
    return grab[size_t(int(p.Y)) * size_t(width) + size_t(int(p.X))];
  };
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  auto iconsShown = [&] {
    grab = Capture(*dialog, width, height);
    if (grab.size() != size_t(width) * size_t(height)) return false;
    for (int row = 0; row < 3; ++row)
      for (int col = 1; col <= 2; ++col) {
        const ui::TRectF cell = c.Grid->CellRect(col, row);
        if (pixelAt(*c.Grid, {cell.Left + 8, cell.Top + 8}) != colours[row]) return false;
      }
    return true;
  };
  EXPECT_TRUE(PumpUntil(iconsShown)) << "the grid's cells never showed the icons";

  Click(*c.AddBtn);
  EXPECT_TRUE(PumpUntil([&] { return c.Grid->GetRowCount() == 4; }));
  EXPECT_EQ(dialog->Editor().ImageList()->GetSVGCount(), 4);

  // Into the width edit, after its "16".
  Click(*c.WidthEdit);
  EXPECT_TRUE(PumpUntil([&] { return c.WidthEdit->IsFocused(); }));
  Key(*dialog, XK_BackSpace);
  Key(*dialog, XK_2);
  EXPECT_TRUE(PumpUntil([&] { return c.WidthEdit->GetText() == "12"; })) << c.WidthEdit->GetText();
  Key(*dialog, XK_Return);
  Click(*c.HeightEdit);
  EXPECT_TRUE(PumpUntil([&] { return dialog->Editor().ImageList()->GetWidth() == 12; }));
  FHost->Hide(*dialog);
}

}  // namespace
}  // namespace vekt
