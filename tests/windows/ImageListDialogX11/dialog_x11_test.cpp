/*
 * Runs the image list editor against a real X server: clicks and keys are sent as X events, and
 * the grid's pixels are read back from the server. Events are handled only while the application's
 * loop runs, so the test sends one, then pumps the loop until the expected state appears. The
 * steps of the single test build on each other, and their order matters. The window system is
 * installed globally for the test and removed after it.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RequiredInputs.h"
#include "X11Capture.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/x11/X11WindowSystem.h"
#include "windows/ImageListDialog/ImageListDialog.h"

namespace vekt::vcl {
namespace {

namespace pvcl = platform::vcl;
namespace rtl = platform::rtl;

// The circle covers the middle of the 16 x 16 picture but not its corners, so colours have to be
// sampled near the centre.
std::string Item(const char* aFill) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
                     "<circle cx=\"8\" cy=\"8\" r=\"7\" fill=\"") +
         aFill + "\"/></svg>";
}

class ImageListDialogX11 : public testing::Test {
 protected:
  void SetUp() override {
    FSystem = pvcl::TX11WindowSystem::Open();
    if (!FSystem) VEKT_MISSING_INPUT("no X display (run under xvfb-run)");
    pvcl::Application().SetWindowSystem(FSystem.get());
  }
  // The order matters: focus and dialog are let go while the window system is still installed, and
  // the connection closes last. The check covers a SetUp that found no display.
  void TearDown() override {
    pvcl::Application().SetFocusedControl(nullptr);
    FDialog = nullptr;
    if (FSystem) pvcl::Application().SetWindowSystem(nullptr);
    FSystem.reset();
  }
  // Runs the loop until aPred holds; false after 30 s.
  template <class Pred>
  bool PumpUntil(Pred aPred) {
    // A steady clock keeps the limit right if the system time changes. The condition is tested
    // before the deadline, so one that already holds succeeds without handling a message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!aPred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pvcl::Application().HandleMessage(20);
    }
    return true;
  }
  // The control's window must exist, so the dialog has to be shown first. The state field
  // describes the buttons just before the event: none for the press, button 1 for the release.
  void SendClick(pvcl::TWinControl& aControl, int aX, int aY) {
    Display* display = FSystem->GetDisplay().GetDisplay();
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent event{};
      event.xbutton.type = type;
      event.xbutton.display = display;
      event.xbutton.window = static_cast<Window>(aControl.GetHandle());
      event.xbutton.x = aX;
      event.xbutton.y = aY;
      event.xbutton.button = Button1;
      event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
      event.xbutton.same_screen = True;
      XSendEvent(display, event.xbutton.window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                 &event);
    }
    XFlush(display);
  }
  // A key typed on the dialog's window (keys go to the form).
  void SendKey(KeySym aSym) {
    Display* display = FSystem->GetDisplay().GetDisplay();
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = static_cast<Window>(FDialog->GetHandle());
    // The key code comes from the server's current keyboard map. No modifier is set, so only
    // unshifted keys can be sent this way.
    event.xkey.keycode = XKeysymToKeycode(display, aSym);
    event.xkey.same_screen = True;
    XSendEvent(display, event.xkey.window, False, KeyPressMask, &event);
    XFlush(display);
  }
  // The grid as the X server shows it, 0x00RRGGBB.
  std::vector<uint32_t> GrabGrid() {
    pvcl::TDrawGrid& grid = *FDialog->dgBitmaps;
    return testing_support::CaptureWindow(FSystem->GetDisplay(), grid.GetHandle(), grid.GetWidth(),
                                          grid.GetHeight());
  }

  std::unique_ptr<pvcl::TX11WindowSystem> FSystem;
  rtl::RefPtr<TVektImageListDialog> FDialog;
};

TEST_F(ImageListDialogX11, ShowsRenderedIconsAndTakesClicksAndTyping) {
  auto list = rtl::MakeRef<TVektImageList>();
  list->BeginUpdate();
  for (const char* fill : {"#ff0000", "#00c000", "#0000ff"}) list->AddSVG(Item(fill));
  list->EndUpdate();
  list->SetTemplate(2);  // styles "Normal" and "Disabled" (saturated to grey)
  ASSERT_EQ(list->GetCount(), 6);

  FDialog = rtl::MakeRef<TVektImageListDialog>();
  FDialog->AssignFromImageList(list.get());
  FDialog->Show();
  pvcl::TDrawGrid& grid = *FDialog->dgBitmaps;
  const int width = grid.GetWidth();
  // Samples 8 pixels into the cell, the middle of a 16-pixel image. The capture is one row after
  // another, so the index is (Top + 8) * width + Left + 8.
  auto pixel = [&](const std::vector<uint32_t>& aPixels, int aCol, int aRow) {
    const pvcl::TRect cell = grid.CellRect(aCol, aRow);
    return aPixels[size_t(cell.Top + 8) * size_t(width) + size_t(cell.Left + 8)];
  };
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(PumpUntil([&] {
    pixels = GrabGrid();
    // The emptiness test comes first because indexing a failed capture would read past its end.
    // The checks below use this same capture.
    return !pixels.empty() && pixel(pixels, 1, 1) == 0xFF0000u;
  })) << "the grid never showed the first icon";
  EXPECT_EQ(pixel(pixels, 1, 2), 0x00C000u);
  EXPECT_EQ(pixel(pixels, 1, 3), 0x0000FFu);
  // The disabled style washes the colours out: drawn, but with little hue
  // left.
  for (int row = 1; row <= 3; ++row) {
    const uint32_t grey = pixel(pixels, 2, row);
    const int r = int(grey >> 16) & 0xFF, g = int(grey >> 8) & 0xFF, b = int(grey) & 0xFF;
    // Pure red would have a spread of 0xFF between its channels; a washed-out colour stays under
    // 0x40.
    EXPECT_LT(std::max({r, g, b}) - std::min({r, g, b}), 0x40) << row;
    // Plain white has 0xFF in every channel and fails here, so an icon that was not drawn does not
    // pass as grey.
    EXPECT_LT(std::min({r, g, b}), 0xF0) << row;
  }
  // The whole dialog, for a person to look at.
  if (const char* out = std::getenv("VEKT_GRAB_DIR")) {
    const std::vector<uint32_t> all =
        testing_support::CaptureWindow(FSystem->GetDisplay(), FDialog->GetHandle(), 978, 570);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 978, 570);
    cairo_surface_flush(surface);
    // Copies row by row because cairo's stride may be longer than 978 pixels. Writing to the
    // surface directly needs the flush before and the dirty mark after.
    for (int y = 0; y < 570; ++y)
      std::copy_n(all.begin() + y * 978, 978,
                  reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                              y * cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, (std::string(out) + "/imagelist_dialog.png").c_str());
    cairo_surface_destroy(surface);
  }

  SendClick(*FDialog->bAddSVG, 10, 10);
  // The header, the three items and the new one.
  ASSERT_TRUE(PumpUntil([&] { return grid.GetRowCount() == 5; })) << "Add added no row";

  pvcl::TEdit& edit = *FDialog->eWidth;
  SendClick(edit, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return edit.Focused(); }));
  // End puts the caret behind "16", two backspaces empty the edit, and then 2, a and 4 are typed.
  // The letter must be refused, which leaves "24".
  for (KeySym key : {XK_End, XK_BackSpace, XK_BackSpace, XK_2, XK_a, XK_4}) SendKey(key);
  ASSERT_TRUE(PumpUntil([&] { return edit.GetText() == "24"; })) << edit.GetText();
  // Leaving the edit writes the width: the image columns widen.
  SendClick(*FDialog->eHeight, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return grid.GetColWidth(1) == 24; }));
  EXPECT_EQ(list->GetWidth(), 16);  // the edited list waits for Ok

  // A combo box opens its list over the page; a click on a line chooses it.
  pvcl::TComboBox& templates = *FDialog->cbTemplate;
  SendClick(templates, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return templates.GetDroppedDown(); }));
  // The list is fetched only once it has dropped down. The click goes to its own window, not to
  // the combo box.
  pvcl::TListBox& popup = *templates.GetPopup();
  const pvcl::TRect line = popup.ItemRect(3);
  SendClick(popup, line.Left + 5, line.Top + 3);
  ASSERT_TRUE(PumpUntil([&] { return FDialog->lbResolutions->GetCount() == 4; }));
  EXPECT_FALSE(templates.GetDroppedDown());
  // A tab click shows its page.
  const pvcl::TRect tab = FDialog->PageControl1->TabRect(FDialog->tsExport->GetPageIndex());
  SendClick(*FDialog->PageControl1, tab.Left + 5, tab.Top + 5);
  ASSERT_TRUE(PumpUntil([&] { return FDialog->PageControl1->GetActivePage() == FDialog->tsExport.get(); }));
}

}  // namespace
}  // namespace vekt::vcl
