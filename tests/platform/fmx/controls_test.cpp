#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FmxTestSupport.h"
#include "platform/fmx/Forms.h"

namespace vekt::platform::fmx {
namespace {

constexpr TAlphaColor kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

// Fills its local rectangle with one colour at its absolute opacity and
// records what it was given.
class TSwatch : public TControl {
 public:
  explicit TSwatch(TAlphaColor aColor) : FColor(aColor) {}
  using TControl::FillText;
  std::vector<std::string> Log;
  std::function<void()> DuringPaint;
  bool BorderWhenDesigning = false;

 protected:
  TSizeF GetDefaultSize() const override { return {105, 105}; }
  void Paint() override {
    GetCanvas()->Fill().Kind = TBrushKind::Solid;
    GetCanvas()->Fill().Color = FColor;
    GetCanvas()->FillRect(GetLocalRect(), 0, 0, GetAbsoluteOpacity());
    if (BorderWhenDesigning && IsDesigning()) DrawDesignBorder(kBlack);
    if (DuringPaint) DuringPaint();
  }
  void DoResized() override {
    Log.push_back("resized " + std::to_string(int(GetWidth())) + "x" + std::to_string(int(GetHeight())));
    TControl::DoResized();
  }
  void MouseDown(TMouseButton, TShiftState, float aX, float aY) override { Record("down", aX, aY); }
  void MouseMove(TShiftState, float aX, float aY) override { Record("move", aX, aY); }
  void MouseUp(TMouseButton, TShiftState, float aX, float aY) override { Record("up", aX, aY); }

 private:
  void Record(const char* aWhat, float aX, float aY) {
    const TPointF screen = LocalToScreen({aX, aY});
    Log.push_back(std::string(aWhat) + " " + std::to_string(int(aX)) + "," + std::to_string(int(aY)) + " screen " +
                  std::to_string(int(screen.X)) + "," + std::to_string(int(screen.Y)));
  }
  TAlphaColor FColor;
};

void ExpectNear(TAlphaColor aActual, TAlphaColor aExpected) {
  for (int shift : {0, 8, 16, 24}) {
    EXPECT_NEAR(int((aActual >> shift) & 0xFF), int((aExpected >> shift) & 0xFF), 2) << std::hex << aActual;
  }
}

rtl::RefPtr<TSwatch> AddSwatch(TFmxObject& aParent, TAlphaColor aColor, TRectF aBounds) {
  auto swatch = rtl::MakeRef<TSwatch>(aColor);
  swatch->SetBounds(aBounds.Left, aBounds.Top, aBounds.Width(), aBounds.Height());
  swatch->SetParent(&aParent);
  swatch->Log.clear();
  return swatch;
}

// Controls paint at the scene scale in z-order, children inside their
// parent, each with the opacity of its parents times its own.
TEST(FmxForm, PaintsControlsAtTheSceneScale) {
  struct TCase {
    float Scale;
    int Width, Height;
  };
  for (const TCase& c : {TCase{1, 60, 40}, TCase{2, 120, 80}, TCase{1.5f, 90, 60}}) {
    SCOPED_TRACE(c.Scale);
    TForm form;
    form.SetClientSize(60, 40);
    form.SetSceneScale(c.Scale);
    auto red = AddSwatch(form, kRed, {10, 5, 30, 25});
    auto blue = AddSwatch(*red, kBlue, {10, 10, 20, 20});  // at 20,15 .. 30,25 in the form
    auto half = AddSwatch(form, kBlue, {40, 5, 50, 15});
    half->SetOpacity(0.5f);
    auto quarter = AddSwatch(*half, kRed, {0, 5, 10, 10});
    quarter->SetOpacity(0.5f);
    TBitmap bitmap;
    form.PaintTo(bitmap);
    ASSERT_EQ(bitmap.Width(), c.Width);
    ASSERT_EQ(bitmap.Height(), c.Height);
    auto at = [&](float aX, float aY) { return bitmap.Pixel(int(aX * c.Scale), int(aY * c.Scale)); };
    EXPECT_EQ(at(5, 5), kWhite);
    EXPECT_EQ(at(12, 7), kRed);
    EXPECT_EQ(at(22, 17), kBlue);
    EXPECT_EQ(at(29.5f, 24.5f), kBlue);
    EXPECT_EQ(at(31, 17), kWhite);
    // Half blue on white, then a quarter of red over that.
    ExpectNear(at(45, 7), 0xFF7F7FFF);
    ExpectNear(at(45, 12), 0xFF9F5FBF);
    EXPECT_FLOAT_EQ(quarter->GetAbsoluteOpacity(), 0.25f);
  }
}

// A scale that cannot be divided by paints the fill only, never the
// controls; the update rectangle is cleared by every paint.
TEST(FmxForm, UnusableSceneScalePaintsOnlyTheFill) {
  for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(scale);
    TForm form;
    form.SetClientSize(20, 10);
    auto swatch = AddSwatch(form, kRed, {0, 0, 20, 10});
    bool painted = false;
    swatch->OnPaint = [&](rtl::IInterface*) { painted = true; };
    form.SetSceneScale(scale);
    TBitmap bitmap;
    form.PaintTo(bitmap);
    EXPECT_FALSE(painted);
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Pixel(5, 5), kWhite);
    EXPECT_TRUE(form.GetUpdateRect().IsEmpty());
  }
}

// Subscribers hear of a changed scale once per change, with the form.
TEST(FmxForm, ScaleChangeIsAnnounced) {
  TForm form;
  std::vector<float> heard;
  auto& manager = rtl::TMessageManager::DefaultManager();
  const int id = manager.SubscribeToMessage<TScaleChangedMessage>([&](const void* aSender, const rtl::TMessageBase& m) {
    const auto& message = static_cast<const TScaleChangedMessage&>(m);
    EXPECT_EQ(aSender, &form);
    EXPECT_EQ(message.GetForm(), &form);
    heard.push_back(message.GetScale());
  });
  form.SetSceneScale(2);
  form.SetSceneScale(2);
  form.SetSceneScale(1.25f);
  manager.Unsubscribe<TScaleChangedMessage>(id);
  form.SetSceneScale(3);
  EXPECT_EQ(heard, (std::vector<float>{2, 1.25f}));
}

// Mouse input reaches the topmost control that hits, in its own
// coordinates and on screen; the control that took the button keeps the
// mouse until it goes up.
TEST(FmxForm, MouseGoesToTheControlUnderThePointThenToTheCapture) {
  TForm form;
  form.SetClientSize(100, 100);
  form.SetScreenPosition({300, 200});
  auto outer = AddSwatch(form, kRed, {10, 10, 90, 90});
  auto inner = AddSwatch(*outer, kBlue, {20, 20, 40, 40});  // form 30,30 .. 50,50
  auto glass = AddSwatch(form, kBlue, {0, 0, 100, 100});
  glass->SetHitTest(false);

  form.MouseMove(0, 35, 36);
  form.MouseDown(rtl::mbLeft, rtl::ssLeft, 35, 36);
  form.MouseMove(rtl::ssLeft, 80, 80);  // outside inner: still inner's
  form.MouseUp(rtl::mbLeft, 0, 80, 80);
  form.MouseMove(0, 80, 80);  // released: outer's now
  form.MouseDown(rtl::mbLeft, 0, 5, 5);  // nothing there
  EXPECT_EQ(inner->Log, (std::vector<std::string>{"move 5,6 screen 335,236", "down 5,6 screen 335,236",
                                                  "move 50,50 screen 380,280", "up 50,50 screen 380,280"}));
  EXPECT_EQ(outer->Log, (std::vector<std::string>{"move 70,70 screen 380,280"}));
  EXPECT_TRUE(glass->Log.empty());
  EXPECT_EQ(form.GetCaptured(), nullptr);

  // A control taken out while it has the mouse still gets the button up
  // (placed at its own position now) and then lets go of the mouse.
  form.MouseDown(rtl::mbLeft, 0, 35, 36);
  inner->SetParent(nullptr);
  form.MouseUp(rtl::mbLeft, 0, 35, 36);
  EXPECT_EQ(inner->Log.back(), "up 15,16 screen 35,36");
  EXPECT_EQ(form.GetCaptured(), nullptr);
}

// The default size holds until a size is set; each real change (sizes
// that are negative or not finite count as 0) reaches DoResized once and
// asks the scene for a paint of the old and new area.
TEST(FmxControl, SizeDefaultsAndResizes) {
  TForm form;
  auto swatch = AddSwatch(form, kRed, {0, 0, 0, 0});
  auto fresh = rtl::MakeRef<TSwatch>(kRed);
  EXPECT_EQ(fresh->GetWidth(), 105);
  EXPECT_EQ(fresh->GetHeight(), 105);
  fresh->SetWidth(40);
  EXPECT_EQ(fresh->GetHeight(), 105);
  swatch->SetSize(30, 20);
  swatch->SetSize(30, 20);
  swatch->SetSize(-5, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(swatch->Log, (std::vector<std::string>{"resized 30x20", "resized 0x0"}));

  TBitmap bitmap;
  form.PaintTo(bitmap);
  swatch->SetBounds(10, 10, 5, 5);
  swatch->SetPosition({50, 40});
  const TRectF update = form.GetUpdateRect();
  EXPECT_EQ(update.Left, 10);
  EXPECT_EQ(update.Top, 10);
  EXPECT_EQ(update.Right, 55);
  EXPECT_EQ(update.Bottom, 45);
}

// A parent's link to its children is counted, the child's to its parent
// is not: children go with their parent and outlive it when kept.
TEST(FmxControl, ParentLinksStayATree) {
  auto form = rtl::MakeRef<TForm>();
  auto parent = AddSwatch(*form, kRed, {0, 0, 10, 10});
  auto child = AddSwatch(*parent, kRed, {0, 0, 5, 5});
  EXPECT_THROW(parent->SetParent(child.get()), rtl::EComponentError);
  EXPECT_THROW(parent->SetParent(parent.get()), rtl::EComponentError);
  child->SetParent(form.get());
  EXPECT_EQ(parent->ChildrenCount(), 0);
  EXPECT_EQ(form->ChildrenCount(), 2);
  form = nullptr;
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(child->GetScene(), nullptr);
  EXPECT_EQ(child->LocalToScreen({1, 2}).X, 1);
}

// A paint handler that takes its own control out does not pull the
// painting from under itself.
TEST(FmxControl, PaintSurvivesAControlLeavingDuringItsPaint) {
  TForm form;
  form.SetClientSize(20, 20);
  rtl::RefPtr<TSwatch> swatch = AddSwatch(form, kRed, {0, 0, 20, 20});
  TSwatch* raw = swatch.get();
  swatch->DuringPaint = [raw] { raw->SetParent(nullptr); };
  swatch = nullptr;
  TBitmap bitmap;
  form.PaintTo(bitmap);
  EXPECT_EQ(bitmap.Pixel(5, 5), kRed);
  EXPECT_EQ(form.ChildrenCount(), 0);
}

// The design border outlines the control only while designing.
TEST(FmxControl, DesignBorderOnlyWhileDesigning) {
  for (bool designing : {false, true}) {
    TForm form;
    form.SetClientSize(40, 40);
    auto swatch = AddSwatch(form, kWhite, {10, 10, 30, 30});
    swatch->BorderWhenDesigning = true;
    swatch->SetDesigning(designing);
    TBitmap bitmap;
    form.PaintTo(bitmap);
    int dark = 0;
    for (int x = 10; x < 30; ++x) dark += (bitmap.Pixel(x, 10) & 0xFF) < 0x80;
    EXPECT_EQ(dark > 5, designing) << dark;
    EXPECT_EQ(bitmap.Pixel(20, 20), kWhite);
  }
}

// Text stays inside its rectangle; word wrapping breaks a long text into
// lines below each other instead of cutting it at the right edge.
TEST(FmxControl, FillTextWrapsInsideItsRectangle) {
  auto inkRows = [](TBitmap& aBitmap, int& aMaxX) {
    int rows = 0;
    aMaxX = -1;
    for (int y = 0; y < aBitmap.Height(); ++y) {
      bool ink = false;
      for (int x = 0; x < aBitmap.Width(); ++x) {
        if ((aBitmap.Pixel(x, y) & 0xFF) < 0x80) {
          ink = true;
          aMaxX = std::max(aMaxX, x);
        }
      }
      rows += ink;
    }
    return rows;
  };
  const std::string text = "several short words that cannot fit on one line of this box";
  int rows[2] = {}, maxX[2] = {};
  for (bool wrap : {false, true}) {
    TForm form;
    form.SetClientSize(120, 100);
    auto swatch = AddSwatch(form, kWhite, {0, 0, 120, 100});
    swatch->OnPaint = [&](rtl::IInterface*) {
      swatch->GetCanvas()->Fill().Color = kBlack;
      swatch->FillText({10, 10, 110, 90}, text, wrap, 1, TTextAlign::Leading, TTextAlign::Leading);
    };
    TBitmap bitmap;
    form.PaintTo(bitmap);
    rows[wrap] = inkRows(bitmap, maxX[wrap]);
    for (int y = 0; y < 100; ++y) {
      for (int x : {0, 5, 111, 119}) ASSERT_EQ(bitmap.Pixel(x, y), kWhite) << x << "," << y;
    }
  }
  EXPECT_GT(maxX[0], 100);           // one line, cut at the edge
  EXPECT_GT(rows[1], 2 * rows[0]);  // several lines
}

// Exceptions show as one line on stderr unless a handler takes them.
TEST(FmxApplication, ExceptionDisplayIsReplaceable) {
  testing::internal::CaptureStderr();
  ShowException(rtl::Exception("first\nsecond"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first second\n");

  std::vector<std::string> shown;
  EXPECT_FALSE(SetExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); }));
  testing::internal::CaptureStderr();
  ShowException(rtl::Exception("handled"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(SetExceptionHandler(nullptr));
  EXPECT_EQ(shown, std::vector<std::string>{"handled"});
}

}  // namespace
}  // namespace vekt::platform::fmx
