// The desktop controls on headless forms: what they paint on the form's
// window, their buffer, padding, clipping, errors, scaling, mouse input and
// animation frames.

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Common/Core/IntfElements.h"
#include "Common/Elements/AnimationTimer.h"
#include "ImageTestSupport.h"
#include "MainLoop.h"
#include "RenderJob.h"
#include "TempFiles.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "windows/Controls/Control.h"
#include "windows/Controls/Image.h"
#include "windows/Controls/WinControl.h"

namespace vekt::vcl {
namespace {

namespace pvcl = platform::vcl;
using platform::rtl::MakeRef;
using platform::rtl::TStringList;

// The rectangle covers (10, 10) to (70, 50), so (20, 20) is a point inside it and (5, 75) is clear
// of both shapes; the tests below probe and click there. The half-transparent circle makes the
// result depend on the background too.
constexpr const char* kDrawing =
    "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>"
    "<rect id='r' x='10' y='10' width='60' height='40' fill='#c03020'/>"
    "<circle cx='90' cy='50' r='20' fill='#2040c0' fill-opacity='0.5'/></svg>";

TStringList Lines(const std::string& aText) {
  TStringList lines;
  lines.SetText(aText);
  return lines;
}

// The form's pixel at a client point, 0x00RRGGBB.
uint32_t FormPixel(pvcl::TForm& aForm, int aX, int aY) {
  cairo_surface_t* surface = aForm.GetWindowHost()->GetSurface();
  // Cairo wants a flush before the pixels are read directly, or pending drawing may be absent from
  // them.
  cairo_surface_flush(surface);
  // The stride counts bytes, so the row is found through a byte pointer and only then indexed as
  // 32-bit pixels. The mask drops the top byte.
  const unsigned char* row = cairo_image_surface_get_data(surface) + aY * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[aX] & 0xFFFFFFu;
}

// The form's pixels in a rectangle, as straight BGRA.
testing_support::TRawImage FormImage(pvcl::TForm& aForm, int aLeft, int aTop, int aWidth, int aHeight) {
  testing_support::TRawImage image;
  image.Width = uint32_t(aWidth);
  image.Height = uint32_t(aHeight);
  for (int y = 0; y < aHeight; ++y) {
    for (int x = 0; x < aWidth; ++x) {
      const uint32_t p = FormPixel(aForm, aLeft + x, aTop + y);
      // Splits 0x00RRGGBB from the low byte up: 0xC03020 becomes 20, 30, C0, FF. FormPixel has
      // already dropped the top byte, so alpha is set to opaque here.
      image.Pixels.insert(image.Pixels.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), 0xFF});
    }
  }
  return image;
}

class ControlsTest : public testing::Test {
 protected:
  // Each test starts with a white 200 x 150 form at the origin. The tests never show it, so its
  // handle is asked for here, before anything reads the window's surface.
  void SetUp() override {
    Form = MakeRef<pvcl::TForm>();
    Form->SetBounds(0, 0, 200, 150);
    Form->SetColor(pvcl::clWhite);
    Form->HandleNeeded();
  }
  // Paints whatever waits, as the application's loop does.
  void PaintNow() { pvcl::Application().PaintInvalidWindows(); }
  template <class T>
  RefPtr<T> Place(int aLeft, int aTop, int aWidth, int aHeight) {
    auto control = MakeRef<T>();
    // The size is set before the parent, so the control joins the form with its final bounds.
    control->SetBounds(aLeft, aTop, aWidth, aHeight);
    control->SetParent(Form.get());
    return control;
  }

  RefPtr<pvcl::TForm> Form;
};

TEST_F(ControlsTest, APaintedControlShowsWhatTheCommandLineRendererDraws) {
  auto control = Place<TVektControl>(30, 20, 120, 80);
  control->SetSVGLines(Lines(kDrawing));
  PaintNow();
  ASSERT_EQ(control->GetErrorState(), 0) << control->GetErrorMsg();

  testing_support::TTempFolder dir("vekt-controls-");
  const std::string file = dir.File("drawing.svg");
  std::ofstream(file) << kDrawing;
  TRenderJob job;
  // White like the form, so the half-transparent circle blends to the same colour in both
  // pictures.
  job.Background = 0xFFFFFFFF;
  std::string message;
  RefPtr<ISVGRenderContext> rc = job.RenderFile(file, message);
  ASSERT_TRUE(rc) << message;
  // 120 x 80 is the size of both the document and the control, so the two pictures line up pixel
  // for pixel without scaling.
  const testing_support::TRawImage expected = testing_support::Snapshot(rc->GetBitmap().get(), 120, 80);
  const testing_support::TImageDiff diff =
      testing_support::CompareImages(expected, FormImage(*Form, 30, 20, 120, 80), 2, false);
  // A channel may be off by 2 from rounding, but no pixel may be off by more.
  EXPECT_EQ(diff.Differing, 0u);
  EXPECT_EQ(FormPixel(*Form, 25, 15), 0xFFFFFFu) << "nothing outside the control";
}

TEST_F(ControlsTest, ANewControlHasTheDefaultsOfItsClass) {
  auto control = MakeRef<TVektControl>();
  auto image = MakeRef<TVektImage>();
  auto windowed = MakeRef<TVektWinControl>();
  // The three classes share a default size, while clipping and the automatic viewbox differ
  // between them below.
  for (pvcl::TControl* c : std::vector<pvcl::TControl*>{control.get(), image.get(), windowed.get()}) {
    EXPECT_EQ(c->GetWidth(), 105);
    EXPECT_EQ(c->GetHeight(), 105);
  }
  EXPECT_TRUE(control->GetClipping());
  EXPECT_FALSE(control->GetAutoViewbox());
  EXPECT_FALSE(image->GetClipping());
  EXPECT_TRUE(image->GetAutoViewbox());
  EXPECT_TRUE(image->GetControlStyle() & pvcl::csReplicatable);
  EXPECT_FALSE(windowed->GetAutoViewbox());
  EXPECT_EQ(windowed->GetColor(), pvcl::clBlack);
  EXPECT_TRUE(windowed->GetControlStyle() & pvcl::csOpaque);
  // Nothing has been painted yet, so there is neither a context nor a buffer, though the document
  // root already exists.
  EXPECT_EQ(control->GetRenderContextType(), rcNone);
  EXPECT_EQ(control->GetBitmap(), nullptr);
  EXPECT_TRUE(control->GetSVGRoot());
}

TEST_F(ControlsTest, PaddingMovesTheDrawingInAndAChangeRepaints) {
  auto control = Place<TVektImage>(0, 0, 100, 100);
  control->SetSVGLines(Lines("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                             "<rect width='10' height='10' fill='#0000ff'/></svg>"));
  control->GetPadding().SetBounds(10, 10, 10, 10);
  PaintNow();
  // The padding leaves the square from 10 to 90 for the drawing: 5 and 95 fall in the white
  // border, 12 and 88 just inside the blue.
  EXPECT_EQ(FormPixel(*Form, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(FormPixel(*Form, 12, 12), 0x0000FFu);
  EXPECT_EQ(FormPixel(*Form, 88, 88), 0x0000FFu);
  EXPECT_EQ(FormPixel(*Form, 95, 95), 0xFFFFFFu);
  ASSERT_TRUE(control->GetBitmap());
  // 100 less 10 on each side: the buffer covers only the area within the padding.
  EXPECT_EQ(control->GetBitmap()->GetWidth(), 80);

  // The change repaints at once.
  control->GetPadding().SetLeft(30);
  // 100 - 30 - 10 = 60. There is no PaintNow before these checks, so the setter itself must have
  // repainted. The square document now fits an area 60 wide and 80 high; the probes at y = 50 hit
  // it wherever it is placed vertically.
  EXPECT_EQ(control->GetBitmap()->GetWidth(), 60);
  EXPECT_EQ(FormPixel(*Form, 20, 50), 0xFFFFFFu);
  EXPECT_EQ(FormPixel(*Form, 35, 50), 0x0000FFu);
}

TEST_F(ControlsTest, AClippingControlBuffersOnlyWhatItsParentShows) {
  // 150 x 120 from (-50, -40) in the form: 100 x 80 are visible.
  struct TCase {
    bool Image;
    int Width, Height;
  };
  // The control clips by default and buffers 150 - 50 by 120 - 40; the image does not clip and
  // buffers its full size. The form is large enough that nothing is cut off on the right or at the
  // bottom.
  for (const TCase& c : {TCase{false, 100, 80}, TCase{true, 150, 120}}) {
    SCOPED_TRACE(c.Image ? "image" : "control");
    RefPtr<TVektBaseControl> control = c.Image ? RefPtr<TVektBaseControl>(Place<TVektImage>(-50, -40, 150, 120))
                                               : RefPtr<TVektBaseControl>(Place<TVektControl>(-50, -40, 150, 120));
    control->SetSVGLines(Lines("<svg xmlns='http://www.w3.org/2000/svg' width='150' height='120' "
                               "viewBox='0 0 150 120'><rect x='50' y='40' width='10' height='10' fill='#00ff00'/>"
                               "</svg>"));
    PaintNow();
    ASSERT_TRUE(control->GetBitmap());
    EXPECT_EQ(control->GetBitmap()->GetWidth(), c.Width);
    EXPECT_EQ(control->GetBitmap()->GetHeight(), c.Height);
    // The document's (50, 40) is the form's origin either way.
    EXPECT_EQ(FormPixel(*Form, 2, 2), 0x00FF00u);
    // The green square is 10 wide and starts at the form's origin, so 12 is just past it.
    EXPECT_EQ(FormPixel(*Form, 12, 12), 0xFFFFFFu);
    // Taking the control off and repainting clears its green square, so the second case cannot
    // pass on pixels left by the first.
    control->SetParent(nullptr);
    PaintNow();
  }
}

TEST_F(ControlsTest, ADocumentThatFailsToParseShowsItsMessage) {
  auto control = Place<TVektControl>(0, 0, 200, 150);
  control->SetSVGLines(Lines("<svg xmlns='http://www.w3.org/2000/svg'><rect></svg>"));
  // With a red form, white at (2, 2) can only come from the control's own error area.
  Form->SetColor(pvcl::clRed);
  PaintNow();
  EXPECT_EQ(control->GetErrorState(), TVektBaseView::kErrorParse);
  EXPECT_FALSE(control->GetErrorMsg().empty());
  EXPECT_EQ(FormPixel(*Form, 2, 2), 0xFFFFFFu) << "a white area";
  // Dark rather than pure black: how dark a glyph's stems come out depends on
  // the font fontconfig picks for the message.
  auto dark = [](uint32_t aPixel) {
    return ((aPixel >> 16) & 0xFF) < 0x40 && ((aPixel >> 8) & 0xFF) < 0x40 && (aPixel & 0xFF) < 0x40;
  };
  bool text = false;
  // One dark pixel in the band where the message starts is enough; the search stops at the first.
  for (int y = 10; y < 40 && !text; ++y)
    for (int x = 10; x < 180 && !text; ++x) text = dark(FormPixel(*Form, x, y));
  EXPECT_TRUE(text) << "the message in black";

  // A new source clears the message.
  control->SetSVGLines(Lines(kDrawing));
  PaintNow();
  EXPECT_EQ(control->GetErrorState(), 0);
  // Inside the drawing's rectangle, so the white error area has given way to the document.
  EXPECT_EQ(FormPixel(*Form, 20, 20), 0xC03020u);
}

TEST_F(ControlsTest, ChangeScaleScalesPaddingAndScaleWithoutARepaint) {
  auto control = Place<TVektControl>(0, 0, 100, 100);
  control->SetSVGLines(Lines(kDrawing));
  control->GetPadding().SetBounds(0, 10, 0, 4);
  PaintNow();
  // The paint must have cleared the flag first, or the same check at the end would say nothing
  // about ChangeScale.
  ASSERT_FALSE(control->GetNeedsRepaint());
  control->ChangeScale(3, 2, true);
  // Each value is multiplied by 3 and divided by 2: 10 becomes 15, 4 becomes 6, and the width 100
  // becomes 150.
  EXPECT_EQ(control->GetPadding().GetTop(), 15);
  EXPECT_EQ(control->GetPadding().GetBottom(), 6);
  EXPECT_EQ(control->GetPadding().GetLeft(), 0);
  EXPECT_DOUBLE_EQ(control->GetScale(), 1.5);
  EXPECT_EQ(control->GetWidth(), 150);
  EXPECT_FALSE(control->GetNeedsRepaint());
}

// A click on a shape whose listener cancels the default action reaches the
// document only; elsewhere the control's own event follows.
TEST_F(ControlsTest, ACancelledMouseDownDoesNotRaiseTheControlsEvent) {
  auto control = Place<TVektControl>(0, 0, 120, 80);
  control->SetRenderOptions({sroFilters, sroClippath, sroEvents});
  control->SetSVGLines(Lines(kDrawing));
  PaintNow();
  RefPtr<ISVGElement> rect = control->GetSVGRoot()->FindElement("r");
  ASSERT_TRUE(rect);
  rect->EventListenerAdd(etMouseDown, [](ISVGEvent* aEvent, const std::string&) { aEvent->PreventDefault(); }, "");
  // Comes after the listener is added, so that the check covers it.
  control->GetSVGRoot()->CheckEventTypes();
  int downs = 0;
  control->OnMouseDown = [&](platform::rtl::IInterface*, TMouseButton, TShiftState, int, int) { ++downs; };

  // Perform hands the message straight to the control, so the points are in its own coordinates.
  // Each press is followed by a release, so the second press does not start with the button still
  // down.
  control->Perform(pvcl::WM_LBUTTONDOWN, pvcl::MK_LBUTTON, pvcl::PointToLParam(20, 20));
  control->Perform(pvcl::WM_LBUTTONUP, 0, pvcl::PointToLParam(20, 20));
  EXPECT_EQ(downs, 0);
  // Clear of both shapes, so the listener on the rectangle is not involved and the control's own
  // event is raised.
  control->Perform(pvcl::WM_LBUTTONDOWN, pvcl::MK_LBUTTON, pvcl::PointToLParam(5, 75));
  control->Perform(pvcl::WM_LBUTTONUP, 0, pvcl::PointToLParam(5, 75));
  EXPECT_EQ(downs, 1);
}

TEST_F(ControlsTest, ATimerFrameRepaintsTheControl) {
  auto timer = TVektAnimationTimer::Create(nullptr);
  auto control = Place<TVektControl>(0, 0, 100, 100);
  control->SetSVGLines(Lines("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                             "<rect width='100' height='100' fill='#ff0000'>"
                             "<set attributeName='fill' to='#0000ff' begin='0.1s'/></rect></svg>"));
  control->SetAnimationTimer(timer.get());
  // Setting the timer also enters the control among the timer's targets.
  ASSERT_EQ(timer->GetTargets().size(), 1u);
  PaintNow();
  // The timer has not started, so the document still shows its colour from before 0.1 s.
  EXPECT_EQ(FormPixel(*Form, 50, 50), 0xFF0000u);
  timer->SetIsStarted(true);
  // No application loop runs here: PumpUntil runs the queued main-thread calls between tries, and
  // the condition itself paints before it reads the pixel.
  EXPECT_TRUE(testing_support::PumpUntil([&] {
    PaintNow();
    return FormPixel(*Form, 50, 50) == 0x0000FFu;
  })) << "the frame at 0.1 s never showed";
  timer->SetIsStarted(false);
}

TEST_F(ControlsTest, AssignCopiesTheControlAndItsPlaceInTheTimer) {
  auto timer = TVektAnimationTimer::Create(nullptr);
  auto source = Place<TVektControl>(0, 0, 120, 80);
  source->SetSVGLines(Lines(kDrawing));
  // Four different values, so a side copied to the wrong place would show.
  source->GetPadding().SetBounds(1, 2, 3, 4);
  source->SetAnimationTimer(timer.get());
  PaintNow();

  // Made without Place, so its size and parent can only come from Assign.
  auto copy = MakeRef<TVektControl>();
  copy->Assign(source.get());
  EXPECT_EQ(copy->GetWidth(), 120);
  EXPECT_EQ(copy->GetPadding().GetBottom(), 4);
  EXPECT_EQ(copy->GetParent(), Form.get());
  ASSERT_TRUE(copy->GetBitmap());
  EXPECT_EQ(copy->GetBitmap()->GetWidth(), source->GetBitmap()->GetWidth());
  // The copy holds a document of its own rather than sharing the source's.
  EXPECT_NE(copy->GetSVGRoot().get(), source->GetSVGRoot().get());
  EXPECT_EQ(copy->GetAnimationTimer(), timer.get());
  EXPECT_EQ(timer->GetTargets().size(), 2u) << "the copy animates too";
  EXPECT_EQ(copy->GetRenderContextType(), rcNone) << "a context belongs to its own buffer";

  // Assigning null returns the width to its default and takes the copy out of the timer, leaving
  // the source as the one target. The root is null afterwards, unlike that of a newly made
  // control.
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetWidth(), 105);
  EXPECT_FALSE(copy->GetSVGRoot());
  EXPECT_EQ(copy->GetBitmap(), nullptr);
  EXPECT_EQ(copy->GetAnimationTimer(), nullptr);
  EXPECT_EQ(timer->GetTargets().size(), 1u);
  EXPECT_THROW(copy->Assign(Form.get()), platform::rtl::EConvertError);
  // A copy through the widget set's base class is the same copy.
  platform::rtl::TPersistent* base = copy.get();
  base->Assign(source.get());
  EXPECT_EQ(copy->GetPadding().GetBottom(), 4);
}

TEST_F(ControlsTest, AFreedTimerLeavesNoLinkBehind) {
  auto control = Place<TVektControl>(0, 0, 50, 50);
  {
    auto timer = TVektAnimationTimer::Create(nullptr);
    control->SetAnimationTimer(timer.get());
  }
  // The only reference held here ended with the block, so the control must neither keep the timer
  // alive nor still point to it.
  EXPECT_EQ(control->GetAnimationTimer(), nullptr);
}

TEST_F(ControlsTest, AWindowedControlOffAFormShowsWhyAndRendersNothing) {
  // The panel stands between the control and the form, so the control's direct parent is not a
  // form.
  auto panel = MakeRef<pvcl::TCustomControl>();
  panel->SetBounds(0, 0, 200, 150);
  panel->SetParent(Form.get());
  auto control = MakeRef<TVektWinControl>();
  control->SetBounds(0, 0, 200, 150);
  control->SetParent(panel.get());
  control->SetSVGLines(Lines(kDrawing));
  PaintNow();
  // A windowed control paints on a surface of its own, so FormPixel, which reads the form's, would
  // not see it.
  cairo_surface_t* surface = control->GetWindowHost()->GetSurface();
  cairo_surface_flush(surface);
  auto pixel = [&](int aX, int aY) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                             aY * cairo_image_surface_get_stride(surface))[aX] &
           0xFFFFFFu;
  };
  // The class's default colour is black, so white here is the message's background and not the
  // control's. (20, 20) would be 0xC03020 if the document had been drawn.
  EXPECT_EQ(pixel(2, 2), 0xFFFFFFu);
  EXPECT_EQ(pixel(20, 20), 0xFFFFFFu) << "the document is not drawn";
  EXPECT_EQ(control->GetRenderContextType(), rcNone);
}

}  // namespace
}  // namespace vekt::vcl
