/*
 * Checks what a canvas draws by reading single pixels, or counting coloured ones, on a small white
 * cairo surface. A canvas draws nowhere until SetTarget gives it a surface, and ClearTarget
 * detaches it before the surface is destroyed. Brush, pen and font belong to the canvas and keep
 * their settings from one call to the next, so the order of the setters matters within a test.
 * Text checks use measured heights and widths because glyph sizes depend on the installed fonts.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "VclTestSupport.h"
#include "platform/vcl/Graphics.h"

namespace vcl = vekt::platform::vcl;
namespace gdi = vekt::platform::gdi;
using vekt::vcl_test::PixelAt;
using vekt::vcl_test::WhiteSurface;

namespace {

struct TCanvasOnSurface {
  TCanvasOnSurface(int aWidth, int aHeight) : Surface(WhiteSurface(aWidth, aHeight)) { Canvas.SetTarget(Surface); }
  // The struct owns the surface. The canvas member is still alive in this body, so it is detached
  // before the surface goes.
  ~TCanvasOnSurface() {
    Canvas.ClearTarget();
    cairo_surface_destroy(Surface);
  }
  // Pixels not white inside aRect.
  int InkIn(vcl::TRect aRect) {
    int count = 0;
    for (int y = aRect.Top; y < aRect.Bottom; ++y)
      for (int x = aRect.Left; x < aRect.Right; ++x) count += PixelAt(Surface, x, y) != 0xFFFFFFFFu;
    return count;
  }
  cairo_surface_t* Surface;
  vcl::TCanvas Canvas;
};

}  // namespace

TEST(VclCanvas, FillAndRectangleUseBrushAndPen) {
  TCanvasOnSurface t(40, 40);
  t.Canvas.Brush().SetColor(vcl::clRed);
  t.Canvas.FillRect({2, 2, 10, 10});
  EXPECT_EQ(PixelAt(t.Surface, 2, 2), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(t.Surface, 9, 9), 0xFFFF0000u);
  // Right and bottom edges are exclusive: {2, 2, 10, 10} ends at pixel 9.
  EXPECT_EQ(PixelAt(t.Surface, 10, 10), 0xFFFFFFFFu);

  // A clear brush fills nothing; the frame lies inside the rectangle.
  t.Canvas.Brush().SetStyle(vcl::bsClear);
  t.Canvas.FillRect({20, 20, 30, 30});
  t.Canvas.Pen().SetColor(vcl::clBlue);
  t.Canvas.Rectangle(20, 20, 30, 30);
  EXPECT_EQ(PixelAt(t.Surface, 20, 20), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(t.Surface, 29, 29), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(t.Surface, 25, 25), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(t.Surface, 30, 30), 0xFFFFFFFFu);
  EXPECT_EQ(t.Canvas.GetPixel(29, 20), vcl::clBlue);
}

TEST(VclCanvas, DashedFrameLeavesGaps) {
  TCanvasOnSurface t(64, 8);
  t.Canvas.Brush().SetStyle(vcl::bsClear);
  t.Canvas.Pen().SetStyle(vcl::psDash);
  t.Canvas.Rectangle(0, 0, 64, 8);
  // 18 pixels on, 6 off along the top edge.
  EXPECT_EQ(PixelAt(t.Surface, 0, 0), 0xFF000000u);
  EXPECT_EQ(PixelAt(t.Surface, 17, 0), 0xFF000000u);
  EXPECT_EQ(PixelAt(t.Surface, 18, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(t.Surface, 23, 0), 0xFFFFFFFFu);
  // The dash pattern repeats after 18 + 6 = 24 pixels, so x 24 is on again.
  EXPECT_EQ(PixelAt(t.Surface, 24, 0), 0xFF000000u);
  t.Canvas.Pen().SetStyle(vcl::psClear);
  // Setting a colour makes the brush solid again after bsClear. With the clear pen, the fill
  // reaches the edge where the frame had its gaps.
  t.Canvas.Brush().SetColor(vcl::clLime);
  t.Canvas.Rectangle(0, 0, 64, 8);
  EXPECT_EQ(PixelAt(t.Surface, 18, 0), 0xFF00FF00u);
}

TEST(VclCanvas, WrappedTextStaysInsideItsRectangle) {
  TCanvasOnSurface t(200, 120);
  t.Canvas.Font().SetColor(vcl::clBlack);
  const int lineHeight = t.Canvas.TextHeight("Ag");
  ASSERT_GT(lineHeight, 5);
  EXPECT_GT(t.Canvas.TextWidth("wide words"), t.Canvas.TextWidth("wide"));
  EXPECT_EQ(t.Canvas.TextWidth(""), 0);

  std::string text = "Words that do not fit on one line wrap onto the next ones; Averyveryverylongword breaks too";
  vcl::TRect rect{10, 10, 90, 110};
  // A copy, because tfCalcRect writes the measured size back into the rectangle it is given.
  vcl::TRect measured = rect;
  t.Canvas.TextRect(measured, text, vcl::tfWordBreak | vcl::tfCalcRect);
  EXPECT_GT(measured.Bottom - measured.Top, 3 * lineHeight);
  EXPECT_EQ(t.InkIn({0, 0, 200, 120}), 0) << "measuring draws nothing";

  t.Canvas.TextRect(rect, text, vcl::tfWordBreak);
  // Only the rows of the third line are counted, from 2 to 3 line heights below the top at 10.
  EXPECT_GT(t.InkIn({10, 10 + 2 * lineHeight, 90, 10 + 3 * lineHeight}), 0) << "a third line";
  EXPECT_EQ(t.InkIn({0, 0, 200, 120}), t.InkIn(rect)) << "nothing outside";

  // Without word breaks the line is cut at the rectangle.
  TCanvasOnSurface u(200, 40);
  vcl::TRect narrow{0, 0, 40, 40};
  u.Canvas.TextRect(narrow, text, vcl::tfSingleLine);
  EXPECT_GT(u.InkIn(narrow), 0);
  EXPECT_EQ(u.InkIn({40, 0, 200, 40}), 0);
}

TEST(VclCanvas, TextRectFillsAndClips) {
  TCanvasOnSurface t(100, 40);
  t.Canvas.Brush().SetColor(vcl::clWhite);
  t.Canvas.Brush().SetColor(vcl::clYellow);
  t.Canvas.Font().SetColor(vcl::clRed);
  t.Canvas.TextRect({0, 0, 30, 20}, 0, 0, "a message longer than the box");
  EXPECT_EQ(PixelAt(t.Surface, 29, 19), 0xFFFFFF00u);
  // The two areas, right of the box and below it, together cover everything outside {0, 0, 30,
  // 20}.
  EXPECT_EQ(t.InkIn({30, 0, 100, 40}) + t.InkIn({0, 20, 30, 40}), 0);
  t.Canvas.Brush().SetStyle(vcl::bsClear);
  t.Canvas.TextOut(40, 0, "X");
  EXPECT_GT(t.InkIn({40, 0, 60, 20}), 0);
  // The last pixel of the text's box stays white, as a clear brush paints no background behind the
  // letters.
  EXPECT_EQ(PixelAt(t.Surface, 40 + t.Canvas.TextWidth("X") - 1, t.Canvas.TextHeight("X") - 1), 0xFFFFFFFFu);
}

TEST(VclCanvas, OriginAndClipPlaceACanvasInsideAnother) {
  cairo_surface_t* surface = WhiteSurface(50, 50);
  vcl::TCanvas canvas;
  // The origin and the clip are in surface coordinates, so canvas point (0, 0) is surface pixel
  // (10, 20).
  canvas.SetTarget(surface, {10, 20}, {10, 20, 30, 30});
  canvas.Brush().SetColor(vcl::clBlue);
  canvas.FillRect({-100, -100, 100, 100});
  EXPECT_EQ(PixelAt(surface, 10, 20), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(surface, 29, 29), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(surface, 9, 20), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(surface, 30, 29), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.GetPixel(0, 0), vcl::clBlue);
  EXPECT_EQ(canvas.GetPixel(-1, 0), vcl::clNone);
  const vcl::TRect clip = canvas.GetClipRect();
  // The clip is reported in canvas coordinates: 30 - 10 = 20.
  EXPECT_EQ(clip.Right, 20);
  // The handle draws on the same pixels, in surface coordinates.
  gdi::HDC dc = canvas.GetHandle();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gdi::GetPixel(dc, 10, 20), gdi::RGB(0, 0, 255));
  canvas.ClearTarget();
  cairo_surface_destroy(surface);
  EXPECT_EQ(canvas.GetHandle(), nullptr);
}

TEST(VclCanvas, LockIsReentrantAndExcludesOtherThreads) {
  vcl::TCanvas canvas;
  canvas.Lock();
  canvas.Lock();
  EXPECT_EQ(canvas.LockCount(), 2);
  bool other = true;
  // The attempt needs a second thread, because the lock is re-entrant and this thread would get it
  // again. The join makes the result ready to read.
  std::thread([&] { other = canvas.TryLock(); }).join();
  EXPECT_FALSE(other);
  canvas.Unlock();
  canvas.Unlock();
  std::thread([&] {
    other = canvas.TryLock();
    // The lock is given back on the thread that took it.
    if (other) canvas.Unlock();
  }).join();
  EXPECT_TRUE(other);
}

// Text that is not UTF-8 (a file name on disk may be any bytes) is drawn
// with replacement characters; the canvas goes on drawing afterwards.
TEST(VclCanvas, TextThatIsNotUtf8LeavesTheCanvasWorking) {
  cairo_surface_t* surface = WhiteSurface(60, 20);
  vcl::TCanvas canvas;
  canvas.SetTarget(surface);
  // 0xFF occurs nowhere in UTF-8, 0xC3 lacks the byte that must follow it, and the explicit length
  // 3 keeps the zero inside the last string.
  for (const std::string& text : {std::string("bad\xFF"), std::string("cut\xC3"), std::string("a\0b", 3)}) {
    EXPECT_GT(canvas.TextWidth(text), 0) << text;
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.TextOut(0, 0, text);
    // A cairo context that has met an error ignores later drawing, so this fill would be missing
    // if the text had broken it.
    canvas.Brush().SetColor(vcl::clRed);
    canvas.FillRect({40, 0, 60, 20});
    EXPECT_EQ(PixelAt(surface, 50, 10), 0xFFFF0000u) << text;
    // Painted white again so the next text cannot pass on the red left by this one.
    canvas.Brush().SetColor(vcl::clWhite);
    canvas.FillRect({40, 0, 60, 20});
  }
  canvas.ClearTarget();
  cairo_surface_destroy(surface);
}
