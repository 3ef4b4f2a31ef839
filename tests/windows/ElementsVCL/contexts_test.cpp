// The desktop contexts that copy to and from widget-set objects: bitmaps
// with and without their old picture as background, nested scenes, device
// contexts handed out by a callback, and the window target.

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>

#include "Common/Render/Brushes.h"
#include "VclTestSupport.h"
#include "windows/ElementsVCL/ContextsVCL.h"

namespace vekt::vcl {
namespace {

using namespace testing_support;
namespace gdi = platform::gdi;

// A green square is drawn through a render context, and the pixels of the destination are read
// back after the scene has ended. The destination is either a bitmap handed to the context or a
// surface whose device context a callback supplies. Pixel (3, 3) lies inside the square and shows
// the drawing, while a pixel outside it shows what became of the background. Scenes can be nested,
// and the picture reaches the destination only when the outermost one ends. Both colours are
// opaque, so their values are the same in straight and premultiplied form.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00C000;

// A green square from (2, 2) to (6, 6).
void DrawSquare(ISVGRenderContext& aContext) {
  auto brush = MakeRef<TSVGSolidBrush>(kGreen);
  aContext.ApplyFill(brush.get(), 1, 1, frNonZero);
  // The edges lie on whole pixels, so rows and columns 2 to 5 are covered completely and no tested
  // pixel holds a blended edge colour.
  aContext.FillRect(TSVGRect::Create(2, 2, 6, 6));
}

struct TFactoryCase {
  // The name goes into the trace message, so a failure tells which factory was in use.
  const char* Name;
  const TSVGRenderContextFactory& Factory;
};
const TFactoryCase kFactories[] = {{"d3d11", TSVGRenderContextFactoryD2d3D11::Instance()},
                                   {"wic", TSVGRenderContextFactoryD2dWic::Instance()}};

TEST(BitmapContextVcl, TheOldPictureIsTheBackgroundOnlyWithPreserveContent) {
  for (const TFactoryCase& f : kFactories) {
    for (bool preserve : {false, true}) {
      SCOPED_TRACE(std::string(f.Name) + (preserve ? " preserving" : " not preserving"));
      RefPtr<TBitmap> bitmap = FilledBitmap(8, 8, kRed);
      RefPtr<ISVGRenderContext> rc = f.Factory.CreateRenderContextBitmap(bitmap.get(), bqHighQuality, preserve);
      ASSERT_TRUE(rc->BeginScene());
      DrawSquare(*rc);
      rc->EndScene();
      EXPECT_EQ(bitmap->GetPixelARGB(3, 3), kGreen);
      // This pixel is outside the square. Without preserving it must become fully transparent, so
      // the old red is removed even where nothing was drawn.
      EXPECT_EQ(bitmap->GetPixelARGB(0, 7), preserve ? kRed : 0u);
    }
  }
}

TEST(BitmapContextVcl, NestedScenesCopyOnceAtTheOutermostEnd) {
  for (const TFactoryCase& f : kFactories) {
    SCOPED_TRACE(f.Name);
    RefPtr<TBitmap> bitmap = FilledBitmap(8, 8, kRed);
    RefPtr<ISVGRenderContext> rc = f.Factory.CreateRenderContextBitmap(bitmap.get(), bqHighQuality, true);
    ASSERT_TRUE(rc->BeginScene());
    ASSERT_TRUE(rc->BeginScene());
    // The context preserves the red picture, so this call is what makes pixel (0, 0) transparent
    // at the end. Without it that pixel would stay red.
    rc->Clear(0);
    DrawSquare(*rc);
    rc->EndScene();
    EXPECT_EQ(bitmap->GetPixelARGB(3, 3), kRed) << "an inner end copies nothing";
    rc->EndScene();
    EXPECT_EQ(bitmap->GetPixelARGB(3, 3), kGreen);
    EXPECT_EQ(bitmap->GetPixelARGB(0, 0), 0u);
  }
}

TEST(BitmapContextVcl, StraightAlphaBitmapsKeepStraightColour) {
  RefPtr<TBitmap> bitmap = FilledBitmap(8, 8, 0x80FF0000, pvcl::afDefined);
  RefPtr<ISVGRenderContext> rc =
      TSVGRenderContextManager::CreateRenderContextBitmap(bitmap.get(), bqHighQuality, true);
  ASSERT_TRUE(rc->BeginScene());
  auto brush = MakeRef<TSVGSolidBrush>(0xFF0000FF);
  rc->ApplyFill(brush.get(), 0.5, 1, frNonZero);
  rc->FillRect(TSVGRect::Create(0, 0, 4, 8));
  rc->EndScene();
  const uint32_t untouched = bitmap->GetPixelARGB(6, 3), drawn = bitmap->GetPixelARGB(1, 3);
  // The right half is not drawn on but still passes through the context, so it must return with
  // its alpha unchanged.
  EXPECT_EQ(untouched >> 24, 0x80u);
  EXPECT_NEAR(double((untouched >> 16) & 0xFF), 255, 2) << "not darkened by its alpha";
  // Blue at half opacity over alpha 0x80 gives about 128 + 128 * 127 / 255 = 192, which is 0xC0.
  // The straight blue is then 128 / 192 * 255 = 170, which is 0xAA.
  EXPECT_EQ(drawn >> 24, 0xC0u);
  EXPECT_EQ(drawn & 0xFF, 0xAAu);
}

TEST(BitmapContextVcl, KeepsItsBitmapAlive) {
  RefPtr<TBitmap> bitmap = FilledBitmap(8, 8, kRed);
  RefPtr<ISVGRenderContext> rc =
      TSVGRenderContextManager::CreateRenderContextBitmap(bitmap.get(), bqHighQuality, false);
  // The plain pointer holds no reference. It stays valid after the next line only because the
  // context has its own, which is the one counted below.
  TBitmap* kept = bitmap.get();
  bitmap = nullptr;
  EXPECT_EQ(kept->RefCount(), 1);
  ASSERT_TRUE(rc->BeginScene());
  DrawSquare(*rc);
  rc->EndScene();
  EXPECT_EQ(kept->GetPixelARGB(3, 3), kGreen);
}

// An image surface with a device context on it, for a DC context to copy to.
class TDestination {
 public:
  // The surface member is declared before the device context member and so is initialised first,
  // as the device context is created on it.
  TDestination() : FSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8)), FDC(gdi::CreateDCOnSurface(FSurface)) {}
  ~TDestination() {
    // The device context goes first, while the surface it draws on still exists.
    gdi::DeleteDC(FDC);
    cairo_surface_destroy(FSurface);
  }
  HDC DC() const { return FDC; }
  uint32_t Pixel(int aX, int aY) const {
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(FSurface);
    // The stride is in bytes, so the row is found on the byte pointer before the cast, and the
    // column is then counted in 32-bit pixels.
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(FSurface) +
                                             aY * cairo_image_surface_get_stride(FSurface))[aX];
  }

 private:
  cairo_surface_t* FSurface;
  HDC FDC;
};

TEST(DcContextVcl, CopiesOnceToTheDeviceContextTheCallbackGives) {
  const TSVGRenderContextFactory* factories[] = {&TSVGRenderContextFactoryD2d3D11::Instance(),
                                                 &TSVGRenderContextFactoryD2dWic::Instance()};
  for (const TSVGRenderContextFactory* factory : factories) {
    // The callback refers to this object, so it is declared before the context and destroyed after
    // it.
    TDestination dest;
    int asked = 0;
    RefPtr<ISVGRenderContext> rc = factory->CreateRenderContextDC(
        [&](HDC& aDC) {
          ++asked;
          aDC = dest.DC();
          return true;
        },
        8, 8, bqHighQuality);
    ASSERT_TRUE(rc->BeginScene());
    ASSERT_TRUE(rc->BeginScene());
    rc->Clear(kRed);
    DrawSquare(*rc);
    rc->EndScene();
    // The device context is not requested at creation, at the start of a scene or at the inner
    // end, but only when there is something to copy.
    EXPECT_EQ(asked, 0);
    rc->EndScene();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dest.Pixel(3, 3), kGreen);
    EXPECT_EQ(dest.Pixel(0, 0), kRed);
  }
}

TEST(DcContextVcl, ACallbackAnsweringFalseOrNoneCopiesNothing) {
  const TSVGGetDestHDCEvent callbacks[] = {nullptr, [](HDC&) { return false; }};
  for (const TSVGGetDestHDCEvent& callback : callbacks) {
    TDestination dest;
    RefPtr<ISVGRenderContext> rc = TSVGRenderContextManager::CreateRenderContextDC(
        [&](HDC& aDC) {
          aDC = dest.DC();
          // An empty callback is tested before it is called, since calling it would throw, and so
          // counts as false. The handle is already set in both cases, so the answer alone decides
          // whether anything is copied.
          return callback && callback(aDC);
        },
        8, 8, bqHighQuality);
    ASSERT_TRUE(rc->BeginScene());
    rc->Clear(kRed);
    EXPECT_NO_THROW(rc->EndScene());
    // A new Cairo image surface starts out transparent, so zero means that the red picture never
    // arrived.
    EXPECT_EQ(dest.Pixel(3, 3), 0u);
  }
}

}  // namespace
}  // namespace vekt::vcl
