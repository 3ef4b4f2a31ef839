/*
 * Drives forms and controls without real input: mouse messages are sent with Perform, paints are
 * triggered by Repaint or ProcessMessages, and the tests compare logs, bounds and pixels. Graphic
 * controls draw on the surface of the form that holds them, and TSwatch records each paint so that
 * order and number can be checked. The application object and the message manager are shared by
 * all tests, so handlers and subscriptions that refer to local variables are removed before those
 * variables go away. Queued thread calls run only when the main thread turns the loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MainLoop.h"
#include "VclTestSupport.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messaging.h"

namespace vcl = vekt::platform::vcl;
namespace rtl = vekt::platform::rtl;
using vekt::vcl_test::PixelAt;

namespace {

// Fills its area with one colour and records its paints.
class TSwatch : public vcl::TGraphicControl {
 public:
  TSwatch(std::vector<std::string>* aLog, std::string aName, vcl::TColor aColor)
      : FLog(aLog), FName(std::move(aName)), FFill(aColor) {}
  // Runs inside Paint after the fill, so a test can call back into the control while it is being
  // painted.
  std::function<void()> DuringPaint;

 protected:
  void Paint() override {
    if (FLog) FLog->push_back(FName);
    GetCanvas().Brush().SetColor(FFill);
    // The client rectangle is in the control's own coordinates, so the same call fills the right
    // area wherever the swatch lies on its parent.
    GetCanvas().FillRect(GetClientRect());
    if (DuringPaint) DuringPaint();
  }

 private:
  std::vector<std::string>* FLog;
  std::string FName;
  vcl::TColor FFill;
};

// The form is shown before it is returned, so controls added later join a visible window.
rtl::RefPtr<vcl::TForm> NewForm(int aWidth, int aHeight) {
  auto form = rtl::MakeRef<vcl::TForm>();
  form->SetBounds(0, 0, aWidth, aHeight);
  form->SetColor(vcl::clWhite);
  form->Show();
  return form;
}

// The edges of aBounds become a position and a size, so {10, 10, 50, 50} is 40 by 40. Swatches
// added later to the same parent lie on top of earlier ones. A null log records nothing.
rtl::RefPtr<TSwatch> AddSwatch(vcl::TWinControl& aParent, std::vector<std::string>* aLog, const std::string& aName,
                               vcl::TColor aColor, vcl::TRect aBounds) {
  auto swatch = rtl::MakeRef<TSwatch>(aLog, aName, aColor);
  swatch->SetBounds(aBounds.Left, aBounds.Top, aBounds.Right - aBounds.Left, aBounds.Bottom - aBounds.Top);
  swatch->SetParent(&aParent);
  return swatch;
}

}  // namespace

TEST(VclPaint, GraphicControlsPaintOnTheParentInZOrder) {
  std::vector<std::string> log;
  auto form = NewForm(100, 80);
  AddSwatch(*form, &log, "red", vcl::clRed, {10, 10, 50, 50});
  AddSwatch(*form, &log, "blue", vcl::clBlue, {30, 30, 70, 70});
  auto hidden = AddSwatch(*form, &log, "hidden", vcl::clLime, {0, 0, 100, 80});
  hidden->SetVisible(false);
  // Repaint paints before it returns, so the log can be read without running the message loop.
  form->Repaint();
  EXPECT_EQ(log, (std::vector<std::string>{"red", "blue"}));
  cairo_surface_t* pixels = form->GetWindowHost()->GetSurface();
  EXPECT_EQ(PixelAt(pixels, 5, 5), 0xFFFFFFFFu);    // the form's colour
  EXPECT_EQ(PixelAt(pixels, 15, 15), 0xFFFF0000u);  // red alone
  EXPECT_EQ(PixelAt(pixels, 40, 40), 0xFF0000FFu);  // blue over red
  EXPECT_EQ(PixelAt(pixels, 60, 60), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(pixels, 75, 75), 0xFFFFFFFFu);

  // Only what was invalidated is painted again, and nothing while clean.
  log.clear();
  vcl::Application().ProcessMessages();
  EXPECT_TRUE(log.empty());
  // The swatch covers the whole form, so showing it makes everything beneath it paint again as
  // well, in z-order.
  hidden->SetVisible(true);
  vcl::Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"red", "blue", "hidden"}));
  EXPECT_EQ(PixelAt(pixels, 40, 40), 0xFF00FF00u);
}

TEST(VclPaint, APaintThatRepaintsDoesNotReenter) {
  std::vector<std::string> log;
  auto form = NewForm(60, 40);
  auto swatch = AddSwatch(*form, &log, "a", vcl::clRed, {0, 0, 20, 20});
  // The callback is taken away before the next pass, because it would invalidate the swatch again
  // each time it is painted.
  swatch->DuringPaint = [&] { swatch->Repaint(); };
  form->Repaint();
  EXPECT_EQ(log.size(), 1u);
  // The invalidation made while painting is painted in the next pass.
  swatch->DuringPaint = nullptr;
  vcl::Application().ProcessMessages();
  EXPECT_EQ(log.size(), 2u);
}

TEST(VclPaint, AlignAndPaddingShareTheClientArea) {
  auto form = NewForm(200, 100);
  form->GetPadding().SetBounds(5, 6, 7, 8);
  auto top = AddSwatch(*form, nullptr, "top", vcl::clRed, {0, 0, 10, 20});
  auto left = AddSwatch(*form, nullptr, "left", vcl::clRed, {0, 0, 30, 10});
  auto client = AddSwatch(*form, nullptr, "client", vcl::clRed, {0, 0, 1, 1});
  top->SetAlign(vcl::alTop);
  left->SetAlign(vcl::alLeft);
  client->SetAlign(vcl::alClient);
  auto bounds = [](const vcl::TControl& c) {
    const vcl::TRect r = c.GetBoundsRect();
    return std::vector<int>{r.Left, r.Top, r.Right, r.Bottom};
  };
  // Padding leaves x 5 to 200 - 7 = 193 and y 6 to 100 - 8 = 92. The top control keeps its height
  // of 20 and ends at 26, the left one keeps its width of 30 and ends at 35, and the client
  // control gets the rest.
  EXPECT_EQ(bounds(*top), (std::vector<int>{5, 6, 193, 26}));
  EXPECT_EQ(bounds(*left), (std::vector<int>{5, 26, 35, 92}));
  EXPECT_EQ(bounds(*client), (std::vector<int>{35, 26, 193, 92}));
  form->SetBounds(0, 0, 300, 100);
  // Resizing the form aligns again: only the right edge moves, to 300 - 7 = 293.
  EXPECT_EQ(bounds(*client), (std::vector<int>{35, 26, 293, 92}));
}

TEST(VclControls, ParentColourAndFontFollowUntilSetOnTheChild) {
  auto form = NewForm(50, 50);
  auto panel = rtl::MakeRef<vcl::TCustomControl>();
  panel->SetParent(form.get());
  auto child = AddSwatch(*panel, nullptr, "c", vcl::clRed, {0, 0, 5, 5});
  form->SetColor(vcl::clYellow);
  // The colour passes through the panel to the child, as neither has one of its own yet.
  EXPECT_EQ(panel->GetColor(), vcl::clYellow);
  EXPECT_EQ(child->GetColor(), vcl::clYellow);
  // Setting a colour on the child ends its link to the parent, so the next change stops at the
  // panel.
  child->SetColor(vcl::clAqua);
  form->SetColor(vcl::clNavy);
  EXPECT_EQ(panel->GetColor(), vcl::clNavy);
  EXPECT_EQ(child->GetColor(), vcl::clAqua);
  EXPECT_FALSE(child->GetParentColor());

  // The font is changed through a reference, and the change still reaches the controls below.
  form->GetFont().SetSize(20);
  EXPECT_EQ(child->GetFont().GetSize(), 20);
  child->GetFont().SetSize(7);
  form->GetFont().SetSize(30);
  EXPECT_EQ(panel->GetFont().GetSize(), 30);
  EXPECT_EQ(child->GetFont().GetSize(), 7);
}

TEST(VclControls, ParentLinksStayATree) {
  auto form = NewForm(50, 50);
  auto panel = rtl::MakeRef<vcl::TCustomControl>();
  panel->SetParent(form.get());
  // The panel is already inside the form, so this link would close a loop.
  EXPECT_THROW(form->SetParent(panel.get()), rtl::EComponentError);
  EXPECT_THROW(panel->SetParent(panel.get()), rtl::EComponentError);
  // A child kept elsewhere outlives its parent without a dangling link.
  auto child = AddSwatch(*panel, nullptr, "c", vcl::clRed, {0, 0, 5, 5});
  // The panel is taken off the form before the test drops its own reference, so nothing here keeps
  // it alive while the child is still held.
  panel->SetParent(nullptr);
  panel = nullptr;
  EXPECT_EQ(child->GetParent(), nullptr);
}

namespace {

// The handlers refer to this log, so it must stay in place while watched controls receive mouse
// messages. Names are copied into them, and coordinates are recorded as the control receives them.
struct TMouseLog {
  std::vector<std::string> Events;
  void Watch(vcl::TControl& aControl, const std::string& aName) {
    aControl.OnMouseDown = [this, aName](rtl::IInterface*, rtl::TMouseButton, rtl::TShiftState, int x, int y) {
      Events.push_back(aName + " down " + std::to_string(x) + "," + std::to_string(y));
    };
    aControl.OnMouseUp = [this, aName](rtl::IInterface*, rtl::TMouseButton, rtl::TShiftState, int x, int y) {
      Events.push_back(aName + " up " + std::to_string(x) + "," + std::to_string(y));
    };
    aControl.OnClick = [this, aName](rtl::IInterface*) { Events.push_back(aName + " click"); };
    aControl.OnMouseEnter = [this, aName](rtl::IInterface*) { Events.push_back(aName + " enter"); };
    aControl.OnMouseLeave = [this, aName](rtl::IInterface*) { Events.push_back(aName + " leave"); };
  }
};

}  // namespace

TEST(VclMouse, MessagesReachTheControlUnderThePoint) {
  auto form = NewForm(200, 150);
  // An origin away from (0, 0) makes client and screen coordinates differ, which the conversion
  // below relies on.
  form->SetBounds(300, 200, 200, 150);
  auto panel = rtl::MakeRef<vcl::TCustomControl>();
  panel->SetBounds(100, 50, 80, 80);
  panel->SetParent(form.get());
  auto box = AddSwatch(*panel, nullptr, "box", vcl::clRed, {10, 20, 40, 60});
  auto under = AddSwatch(*form, nullptr, "under", vcl::clRed, {0, 0, 50, 50});
  auto over = AddSwatch(*form, nullptr, "over", vcl::clRed, {20, 20, 60, 60});
  TMouseLog log;
  log.Watch(*form, "form");
  log.Watch(*box, "box");
  log.Watch(*under, "under");
  log.Watch(*over, "over");

  // The topmost of two overlapping controls takes the click, in its own
  // client coordinates.
  form->Perform(vcl::WM_LBUTTONDOWN, vcl::MK_LBUTTON, vcl::PointToLParam(30, 25));
  form->Perform(vcl::WM_LBUTTONUP, 0, vcl::PointToLParam(31, 26));
  // The swatch starts at (20, 20), so form point (30, 25) arrives as 10,5. The press itself brings
  // the enter, as no move came before it, and the click is reported before the release.
  EXPECT_EQ(log.Events, (std::vector<std::string>{"over enter", "over down 10,5", "over click", "over up 11,6"}));

  // The windowed panel routes to its graphic child; screen points agree.
  log.Events.clear();
  // The point is relative to the panel: (15, 25) less the box's (10, 20) is (5, 5).
  panel->Perform(vcl::WM_MOUSEMOVE, 0, vcl::PointToLParam(15, 25));
  EXPECT_EQ(log.Events, (std::vector<std::string>{"over leave", "box enter"}));
  const vcl::TPoint screen = box->ClientToScreen({5, 5});
  EXPECT_EQ(screen.X, 300 + 100 + 10 + 5);
  EXPECT_EQ(screen.Y, 200 + 50 + 20 + 5);
  EXPECT_EQ(box->ScreenToClient(screen).X, 5);

  // A press keeps the mouse until release: a release outside is no click.
  log.Events.clear();
  panel->Perform(vcl::WM_LBUTTONDOWN, vcl::MK_LBUTTON, vcl::PointToLParam(15, 25));
  // The box still gets the release, at 75 - 10 = 65 and 75 - 20 = 55, far outside its size of 30
  // by 40. The leave is not reported yet; it comes with the next message.
  panel->Perform(vcl::WM_LBUTTONUP, 0, vcl::PointToLParam(75, 75));
  EXPECT_EQ(log.Events, (std::vector<std::string>{"box down 5,5", "box up 65,55"}));

  // Disabled controls let the point through to the window.
  log.Events.clear();
  // The point (30, 25) lies in both swatches, so both have to be disabled for it to reach the
  // form.
  over->SetEnabled(false);
  under->SetEnabled(false);
  form->Perform(vcl::WM_LBUTTONDOWN, vcl::MK_LBUTTON, vcl::PointToLParam(30, 25));
  EXPECT_EQ(log.Events, (std::vector<std::string>{"box leave", "form enter", "form down 30,25"}));
  // Ends the press, so that no capture is left for later tests in the shared application.
  form->Perform(vcl::WM_LBUTTONUP, 0, vcl::PointToLParam(30, 25));
}

TEST(VclMouse, AControlFreedUnderTheMouseIsForgotten) {
  auto form = NewForm(100, 100);
  auto box = AddSwatch(*form, nullptr, "box", vcl::clRed, {0, 0, 50, 50});
  form->Perform(vcl::WM_LBUTTONDOWN, vcl::MK_LBUTTON, vcl::PointToLParam(10, 10));
  // The press makes the box both the capture control and the control under the mouse, so two links
  // have to be cleared.
  EXPECT_EQ(vcl::Application().GetCaptureControl(), box.get());
  box->SetParent(nullptr);
  box = nullptr;
  EXPECT_EQ(vcl::Application().GetCaptureControl(), nullptr);
  EXPECT_EQ(vcl::Application().GetMouseControl(), nullptr);
  // The release arrives after the box is gone and must simply find no captured control.
  form->Perform(vcl::WM_LBUTTONUP, 0, vcl::PointToLParam(10, 10));
}

TEST(VclScale, ChangeScaleReachesSubscribersAndControls) {
  auto form = NewForm(200, 100);
  auto panel = rtl::MakeRef<vcl::TCustomControl>();
  panel->SetBounds(10, 20, 30, 40);
  panel->SetParent(form.get());
  auto box = AddSwatch(*panel, nullptr, "box", vcl::clRed, {2, 4, 6, 10});
  std::vector<std::tuple<const void*, int, int, bool>> seen;
  auto& manager = vcl::TMessageManager::DefaultManager();
  const int id = manager.SubscribeToMessage<vcl::TChangeScaleMessage>(
      [&](const void*, const vcl::TMessageBase& aMessage) {
        // The subscription is for this one message type, which is why the static cast is valid.
        const auto& m = static_cast<const vcl::TChangeScaleMessage&>(aMessage);
        seen.emplace_back(m.GetSender(), m.GetM(), m.GetD(), m.GetIsDpiChange());
      });
  form->ScaleForPPI(144);
  // Unsubscribed before scaling back, so exactly one message is seen. The handler also refers to
  // local variables and must not outlast them.
  manager.Unsubscribe<vcl::TChangeScaleMessage>(id);
  form->ScaleForPPI(96);
  ASSERT_EQ(seen.size(), 1u);
  // Scaling from the default 96 to 144 is sent as the ratio 144 to 96, with the form as the
  // sender.
  EXPECT_EQ(seen[0], std::make_tuple(static_cast<const void*>(form.get()), 144, 96, true));
  // Scaled there and back.
  EXPECT_EQ(panel->GetLeft(), 10);
  EXPECT_EQ(box->GetWidth(), 4);
  // By 3/2 the form's width goes from 200 to 300, the panel's top from 20 to 30 and the box's
  // height from 6 to 9, so nested controls are scaled once and not again for each parent.
  form->ScaleBy(3, 2);
  EXPECT_EQ(form->GetWidth(), 300);
  EXPECT_EQ(panel->GetTop(), 30);
  EXPECT_EQ(box->GetHeight(), 9);
  vcl::TPadding padding;
  padding.SetBounds(0, 10, 0, 4);
  padding.ChangeScale(3, 2);
  EXPECT_EQ(padding.GetTop(), 15);
  EXPECT_EQ(padding.GetBottom(), 6);
}

TEST(VclApplication, TheLoopRunsMainThreadCallsAndReportsTheirErrors) {
  std::vector<std::string> reported;
  vcl::Application().SetExceptionHandler([&](const std::exception& e) { reported.push_back(e.what()); });
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    // Queue does not wait for the call to run. The join below depends on this, since the calls run
    // only once this thread reaches the loop.
    rtl::TThread::Queue(nullptr, [&] { ran = true; });
    rtl::TThread::Queue(nullptr, [] { throw rtl::Exception("queued failure"); });
  });
  worker.join();
  // The deadline ends the loop if a call never arrives, so the test fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((!ran || reported.empty()) && std::chrono::steady_clock::now() < deadline)
    vcl::Application().HandleMessage(10);
  // Handles what is still waiting while the handler is set, so a second report would show up in
  // the list.
  vcl::Application().ProcessMessages();
  // The handler refers to the local list and must not stay in the shared application after the
  // test.
  vcl::Application().SetExceptionHandler(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_EQ(reported, (std::vector<std::string>{"queued failure"}));
}
