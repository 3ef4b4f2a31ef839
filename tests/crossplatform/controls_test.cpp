/*
 * Tests the FMX drawing controls by painting a real form into a bitmap and then reading pixels,
 * buffer sizes, error state and observer counts. Most tests build a TFormFixture, add a control
 * with a source, call Paint and probe the picture, so a probe shows the state of the last Paint
 * and not of later changes. Mouse tests send presses through the form, which makes them cover the
 * step from form coordinates to document elements. Timer tests link a control to an animation
 * timer and check repaint requests, lifetime and threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Common/Elements/AnimationTimer.h"
#include "crossplatform/ControlFMX.h"
#include "tests/crossplatform/ControlTestSupport.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/ImageFMX.h"
#include "platform/fmx/Forms.h"
#include "platform/rtl/StringList.h"
#include "tests/support/MainLoop.h"

namespace vekt {
namespace {

namespace fmx = platform::fmx;
using testing_support::Lines;
using testing_support::TClockRoot;
using platform::rtl::TStringList;

// The bytes run alpha, red, green, blue from the top, so an equal comparison also demands full
// opacity.
constexpr fmx::TAlphaColor kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;


// A drawing that fills whatever area it gets with one colour.
std::string Filled(const std::string& aColor, const std::string& aExtra = "") {
  // With preserveAspectRatio off, the 100 x 50 viewBox stretches to any control shape, so the
  // colour reaches all four edges and border pixels can be compared exactly. The extra markup
  // lands inside the rect, which makes an animation element there act on the rect's own fill.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50" preserveAspectRatio="none">)"
         R"(<rect id="r" width="100" height="50" fill=")" +
         aColor + R"(">)" + aExtra + "</rect></svg>";
}

// Looks at blue and green only. White and kBlue both have a low byte of FF and are not dark, so a
// blue form showing through is never counted as text; kRed would count as dark.
bool IsDark(fmx::TAlphaColor aColor) { return (aColor & 0xFF) < 0x80 && ((aColor >> 8) & 0xFF) < 0x80; }

// A control that counts its repaint requests and records the threads it
// painted on.
class TProbeControl : public TVektControl {
 public:
  // Atomic because a timer that does not synchronize may request repaints from its own thread
  // while the test thread reads the count.
  std::atomic<int> Repaints{0};
  // Has no lock, so it is read only after the timer has been stopped.
  std::vector<std::thread::id> PaintThreads;
  using TVektBaseControl::GetView;
  void Repaint() override {
    ++Repaints;
    TVektControl::Repaint();
  }

 protected:
  void Paint() override {
    PaintThreads.push_back(std::this_thread::get_id());
    TVektControl::Paint();
  }
};

// Owns the form and the picture it is painted into. Sizes and positions given to the form and its
// controls are logical units, while At takes device pixels: at scale 2 the logical point (10, 5)
// is pixel (20, 10).
struct TFormFixture {
  RefPtr<fmx::TForm> Form = MakeRef<fmx::TForm>();
  fmx::TBitmap Picture;

  TFormFixture(int aWidth, int aHeight, float aScale = 1) {
    Form->SetClientSize(aWidth, aHeight);
    Form->SetSceneScale(aScale);
  }
  // Sets bounds and parent before the source, so the control already has its final size when the
  // drawing loads. An empty source skips the load, for tests that need a control without a
  // drawing.
  template <class T = TVektControl>
  RefPtr<T> Add(float aX, float aY, float aWidth, float aHeight, const std::string& aSvg) {
    auto control = MakeRef<T>();
    control->SetBounds(aX, aY, aWidth, aHeight);
    control->SetParent(Form.get());
    if (!aSvg.empty()) control->SetSVG(Lines(aSvg));
    return control;
  }
  void Paint() { Form->PaintTo(Picture); }
  fmx::TAlphaColor At(int aX, int aY) const { return Picture.Pixel(aX, aY); }
};

// Right and Bottom are exclusive. With padding 10, 5, 20, 10 the width is 100 - 10 - 20 = 70 and
// the left edge 10 + 10 = 20, so the right edge is 90.
TEST(FmxControl, PaintTable) {
  struct TCase {
    const char* Name;
    float Scale;
    float PadLeft, PadTop, PadRight, PadBottom;
    // The buffer covers only the area inside the padding and is measured in device pixels: (100 -
    // 10 - 20) * 2 = 140 at scale 2.
    int BufferWidth, BufferHeight;
    // Device pixels: the drawn area inside the form.
    int Left, Top, Right, Bottom;
  };
  // The control is 100 x 50 at (10, 5) in a 130 x 70 form.
  const TCase cases[] = {
      {"scale 1", 1, 0, 0, 0, 0, 100, 50, 10, 5, 110, 55},
      {"scale 2", 2, 0, 0, 0, 0, 200, 100, 20, 10, 220, 110},
      {"padding", 1, 10, 5, 20, 10, 70, 35, 20, 10, 90, 45},
      {"padding at scale 2", 2, 10, 5, 20, 10, 140, 70, 40, 20, 180, 90},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormFixture f(130, 70, c.Scale);
    auto control = f.Add(10, 5, 100, 50, Filled("#f00"));
    control->GetPadding().SetBounds(c.PadLeft, c.PadTop, c.PadRight, c.PadBottom);
    f.Paint();
    ASSERT_NE(control->GetBitmap(), nullptr);
    EXPECT_EQ(control->GetBitmap()->Width(), c.BufferWidth);
    EXPECT_EQ(control->GetBitmap()->Height(), c.BufferHeight);
    EXPECT_EQ(f.At(c.Left, c.Top), kRed);
    EXPECT_EQ(f.At(c.Right - 1, c.Bottom - 1), kRed);
    // Each outside probe steps one pixel over a single edge and stays within the other axis, so a
    // shift of one pixel in any direction fails.
    EXPECT_EQ(f.At(c.Left - 1, c.Top), kWhite);
    EXPECT_EQ(f.At(c.Left, c.Top - 1), kWhite);
    EXPECT_EQ(f.At(c.Right, c.Bottom - 1), kWhite);
    EXPECT_EQ(f.At(c.Right - 1, c.Bottom), kWhite);
  }
}

TEST(FmxControl, PaddingChangeRepaintsTheSmallerArea) {
  TFormFixture f(100, 50);
  auto control = f.Add(0, 0, 100, 50, Filled("#f00"));
  f.Paint();
  EXPECT_EQ(f.At(2, 2), kRed);
  control->GetPadding().SetLeft(10);
  // Nothing here asks for a repaint, so the change of padding has to reach the control and
  // invalidate the form by itself.
  EXPECT_FALSE(f.Form->GetUpdateRect().IsEmpty());
  f.Paint();
  // Column 2 lies in the new padding of 10. White there proves that the old red pixels were
  // cleared, not just that the drawing moved.
  EXPECT_EQ(f.At(2, 2), kWhite);
  EXPECT_EQ(f.At(12, 2), kRed);
}

TEST(FmxControl, DesignBorderUnlessHidden) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "shown");
    TFormFixture f(60, 40);
    auto control = f.Add(0, 0, 60, 40, "");
    control->SetDesigning(true);
    control->SetHideDesignRect(hide);
    f.Paint();
    int grey = 0;
    // Counts the pixels in the top row that differ from the background. Asking for more than 10 of
    // 60 leaves room for a broken line.
    for (int y = 0; y < 40; ++y) grey += f.At(0, y) != kWhite;
    if (hide)
      EXPECT_EQ(grey, 0);
    else
      EXPECT_GT(grey, 10);
    // Without a source nothing else is drawn.
    EXPECT_EQ(f.At(30, 20), kWhite);
  }
}

TEST(FmxControl, ParseErrorPaintsTheMessageInAWhiteBox) {
  TFormFixture f(200, 100);
  // On a blue form, white pixels can only come from the control's error box.
  f.Form->SetFill(kBlue);
  auto control = f.Add(0, 0, 200, 100, "");
  const auto expectErrorBox = [&] {
    EXPECT_EQ(control->GetErrorState(), TVektBaseView::kErrorParse);
    EXPECT_FALSE(control->GetErrorMsg().empty());
    int dark = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        const fmx::TAlphaColor c = f.At(x, y);
        if (x < 10 || y < 10) {
          // Ten pixels at the left and top must stay free of text. A failed ASSERT leaves only
          // this lambda, and the test goes on with its next step.
          ASSERT_EQ(c, kWhite) << x << "," << y;
        } else {
          dark += IsDark(c);
        }
      }
    }
    EXPECT_GT(dark, 20) << "no message text";
  };
  // The first load: the render context is made after the parse failed.
  control->SetSVG(Lines("<svg xmlns='http://www.w3.org/2000/svg'><rect"));
  f.Paint();
  expectErrorBox();
  control->SetSVG(Lines(Filled("#f00")));
  f.Paint();
  EXPECT_EQ(control->GetErrorState(), 0);
  EXPECT_EQ(f.At(5, 5), kRed);
  // This failure follows a successful paint, so the old red drawing must give way to the error
  // box.
  control->SetSVG(Lines("not xml at all"));
  f.Paint();
  expectErrorBox();
}

TEST(FmxControl, DocumentHandlerCancellingTheDefaultSuppressesTheMouseEvent) {
  struct TCase {
    bool Events;
    bool Cancel;
    bool ControlEvent;
  };
  // With events off the document handler never runs, so its wish to cancel has no effect and the
  // control still reports the press.
  for (const TCase& c : {TCase{true, true, false}, TCase{true, false, true}, TCase{false, true, true}}) {
    SCOPED_TRACE(std::string(c.Events ? "events" : "no events") + (c.Cancel ? ", cancelled" : ""));
    TFormFixture f(100, 50);
    auto control = f.Add(0, 0, 100, 50, Filled("#f00"));
    TSVGRenderOptions options{sroFilters, sroClippath};
    if (c.Events) options.Include(sroEvents);
    control->SetRenderOptions(options);
    f.Paint();
    RefPtr<ISVGElement> rect;
    ASSERT_TRUE(control->GetSVGRoot()->GetDoc()->ElementTryFind("r", rect));
    int documentDowns = 0;
    rect->EventListenerAdd(
        etMouseDown,
        [&](ISVGEvent* aEvent, const std::string&) {
          ++documentDowns;
          if (c.Cancel) aEvent->PreventDefault();
        },
        "");
    control->GetSVGRoot()->CheckEventTypes();
    int controlDowns = 0;
    control->OnMouseDown = [&](fmx::TControl*, fmx::TMouseButton, fmx::TShiftState, float, float) { ++controlDowns; };
    f.Form->MouseDown(fmx::TMouseButton::mbLeft, 0, 50, 25);
    f.Form->MouseUp(fmx::TMouseButton::mbLeft, 0, 50, 25);
    EXPECT_EQ(documentDowns, c.Events ? 1 : 0);
    EXPECT_EQ(controlDowns, c.ControlEvent ? 1 : 0);
  }
}

TEST(FmxControl, DocumentEventsHitWhereTheShapeShows) {
  // A 20 x 20 square at the drawing's top-left corner; the control is
  // offset and padded, and the form scaled.
  struct TCase {
    float Scale;
    float Pad;
  };
  for (const TCase& c : {TCase{1, 0}, TCase{2, 0}, TCase{2, 10}}) {
    SCOPED_TRACE("scale " + std::to_string(c.Scale) + " padding " + std::to_string(c.Pad));
    TFormFixture f(140, 80, c.Scale);
    // The control grows by twice the padding, so the drawing keeps exactly 100 x 50 logical units
    // and one SVG unit equals one logical unit in each case.
    auto control = f.Add(10, 5, 100 + 2 * c.Pad, 50 + 2 * c.Pad,
                         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50" preserveAspectRatio="none">)"
                         R"(<rect id="r" width="20" height="20"/></svg>)");
    control->GetPadding().SetBounds(c.Pad, c.Pad, c.Pad, c.Pad);
    control->SetRenderOptions({sroFilters, sroClippath, sroEvents});
    f.Paint();
    RefPtr<ISVGElement> rect;
    ASSERT_TRUE(control->GetSVGRoot()->GetDoc()->ElementTryFind("r", rect));
    int downs = 0;
    rect->EventListenerAdd(etMouseDown, [&](ISVGEvent*, const std::string&) { ++downs; }, "");
    control->GetSVGRoot()->CheckEventTypes();
    const auto click = [&](float aX, float aY) {
      f.Form->MouseDown(fmx::TMouseButton::mbLeft, 0, 10 + c.Pad + aX, 5 + c.Pad + aY);
      f.Form->MouseUp(fmx::TMouseButton::mbLeft, 0, 10 + c.Pad + aX, 5 + c.Pad + aY);
    };
    // These points lie just right of and below the square. Halving the coordinates by mistake
    // would turn (30, 10) into (15, 5), a hit; doubling them would turn the later (15, 15) into a
    // miss.
    click(30, 10);
    click(10, 30);
    EXPECT_EQ(downs, 0);
    click(15, 15);
    EXPECT_EQ(downs, 1);
    // Takes control coordinates, so the padding is added but the control's offset of (10, 5) is
    // not.
    EXPECT_NE(control->ObjectAtPt({c.Pad + 15, c.Pad + 15}, false), nullptr);
    EXPECT_EQ(control->ObjectAtPt({c.Pad + 30, c.Pad + 10}, false), nullptr);
  }
}

TEST(FmxControl, SettingOneRootTwiceRegistersOneObserver) {
  auto timer = TVektAnimationTimer::Create(nullptr);
  auto control = MakeRef<TProbeControl>();
  control->SetAnimationTimer(timer.get());
  RefPtr<ISVGRoot> root = MakeRef<TSVGRootFmx>();
  control->SetSVGRoot(root.get());
  control->SetSVGRoot(root.get());
  EXPECT_EQ(timer->GetTargets().size(), 1u);
  // Setting a root may request repaints of its own, so the count restarts before the notification.
  // A second registration would then show as 2.
  control->Repaints = 0;
  root->ObserversNotify(reFrameUpdate, nullptr);
  EXPECT_EQ(control->Repaints, 1);
  // The old root is left alone by a new one.
  control->SetSVGRoot(MakeRef<TSVGRootFmx>().get());
  control->Repaints = 0;
  root->ObserversNotify(reFrameUpdate, nullptr);
  EXPECT_EQ(control->Repaints, 0);
  EXPECT_EQ(timer->GetTargets().size(), 1u);
}


TEST(FmxControl, TimerFramesRepaintOnTheMainThreadWithTheInjectedClock) {
  for (bool synchronize : {true, false}) {
    SCOPED_TRACE(synchronize ? "synchronized" : "on the timer thread");
    // Atomic because the timer thread may read it, and declared first so that it outlives the root
    // that refers to it.
    std::atomic<uint32_t> clock{0};
    TFormFixture f(100, 50);
    auto control = f.Add<TProbeControl>(0, 0, 100, 50, "");
    // The temporary reference ends with this statement, so the control must hold its own. The root
    // goes in before the source, so that the drawing is loaded into the one that reads this clock.
    control->SetSVGRoot(MakeRef<TClockRoot>(clock).get());
    control->SetSVG(Lines(Filled("#f00", R"(<set attributeName="fill" to="#00f" begin="1s"/>)")));
    auto timer = TVektAnimationTimer::Create(nullptr);
    timer->SetSynchronize(synchronize);
    control->SetAnimationTimer(timer.get());
    f.Paint();
    EXPECT_EQ(f.At(50, 25), kRed);
    timer->SetIsStarted(true);
    // Half a second past the animation's begin of 1s; the paint above ran at 0 and had to be red.
    clock = 1500;
    // Frames ask the form for a paint; the drawing changes where the
    // animation says.
    const bool blue = testing_support::PumpUntil([&] {
      // Painting only after a request matters: an unconditional paint would turn blue even if the
      // timer never asked for one.
      if (f.Form->GetUpdateRect().IsEmpty()) return false;
      f.Paint();
      return f.At(50, 25) == kBlue;
    });
    timer->SetIsStarted(false);
    EXPECT_TRUE(blue);
    for (std::thread::id id : control->PaintThreads) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

TEST(FmxControl, FreeingTheTimerFirstClearsTheLink) {
  TFormFixture f(100, 50);
  auto control = f.Add(0, 0, 100, 50, Filled("#f00", R"(<set attributeName="fill" to="#00f" begin="1s"/>)"));
  {
    auto timer = TVektAnimationTimer::Create(nullptr);
    control->SetAnimationTimer(timer.get());
    timer->SetIsStarted(true);
    f.Paint();
  }
  // The timer was released while still started. The control's link neither keeps it alive nor may
  // be left dangling.
  EXPECT_EQ(control->GetAnimationTimer(), nullptr);
  f.Paint();
  // Detaching and releasing the control now runs its cleanup with the timer already gone.
  control->SetParent(nullptr);
  control = nullptr;
}

TEST(FmxControl, AssignCopiesTheDrawingAndJoinsTheSameTimer) {
  TFormFixture f(100, 50);
  auto timer = TVektAnimationTimer::Create(nullptr);
  auto source = f.Add(0, 0, 100, 50, Filled("#f00"));
  source->SetAnimationTimer(timer.get());
  f.Paint();
  auto copy = MakeRef<TVektControl>();
  // Through the persistent interface, as generic code (a form designer's
  // copy) calls it.
  platform::rtl::TPersistent& persistent = *copy;
  persistent.Assign(source.get());
  EXPECT_EQ(copy->GetAnimationTimer(), timer.get());
  EXPECT_EQ(timer->GetTargets().size(), 2u);
  EXPECT_NE(copy->GetSVGRoot(), source->GetSVGRoot());
  // The copy has no parent and was never painted, so its buffer must come from the source's
  // earlier paint.
  ASSERT_NE(copy->GetBitmap(), nullptr);
  EXPECT_EQ(copy->GetBitmap()->Pixel(50, 25), kRed);
  // With the source off the form, red can only come from the copy, which also took over its
  // bounds.
  source->SetParent(nullptr);
  copy->SetParent(f.Form.get());
  f.Paint();
  EXPECT_EQ(f.At(50, 25), kRed);
  // A source of another kind is refused with the class library's error.
  EXPECT_THROW(copy->Assign(timer.get()), platform::rtl::EConvertError);
  // A refused Assign must leave the existing link untouched.
  EXPECT_EQ(copy->GetAnimationTimer(), timer.get());
}

TEST(FmxControl, OversizedBufferKeepsTheVisiblePartOrShowsAnError) {
  {
    TFormFixture f(300, 100);
    auto image = f.Add<TVektImage>(0, 0, 20000, 100, Filled("#f00"));
    image->SetAutoViewbox(false);  // stretched over the whole control
    f.Paint();
    ASSERT_NE(image->GetBitmap(), nullptr);
    // Only 300 of the 20000 units are inside the form, and the buffer is cut to that part.
    EXPECT_EQ(image->GetBitmap()->Width(), 300);
    EXPECT_EQ(image->GetErrorState(), 0);
    EXPECT_EQ(f.At(150, 50), kRed);
  }
  // Here the form is as wide as the control, so there is no hidden part to cut away.
  TFormFixture f(16500, 20);
  auto control = f.Add(0, 0, 16500, 20, Filled("#f00"));
  f.Paint();
  EXPECT_EQ(control->GetBitmap(), nullptr);
  EXPECT_EQ(control->GetErrorState(), TVektBaseView::kErrorRenderContext);
  EXPECT_NE(control->GetErrorMsg().find("too large"), std::string::npos);
  EXPECT_EQ(f.At(5, 5), kWhite);
  // Resizing alone has to clear the error and make a buffer; the source is not set again.
  control->SetSize(100, 20);
  f.Paint();
  EXPECT_EQ(control->GetErrorState(), 0);
  EXPECT_EQ(f.At(5, 5), kRed);
}

TEST(FmxImage, TakesNoChildControls) {
  auto image = MakeRef<TVektImage>();
  auto child = MakeRef<TVektControl>();
  EXPECT_THROW(child->SetParent(image.get()), platform::rtl::EComponentError);
  EXPECT_EQ(image->ChildrenCount(), 0);
  // The two classes start with opposite defaults, so a stretched image needs auto viewbox switched
  // off first.
  EXPECT_TRUE(image->GetAutoViewbox());
  EXPECT_FALSE(image->GetClipping());
  EXPECT_FALSE(child->GetAutoViewbox());
  EXPECT_TRUE(child->GetClipping());
}

}  // namespace
}  // namespace vekt
