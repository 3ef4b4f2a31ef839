// The context on cairo has no effect engine of its own: its filter
// operations are the base context's software kernels on its own bitmaps.

#include <gtest/gtest.h>

#include "Common/Render/Buffers.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt {
namespace {

// Runs a blur, a dilation and a noise on buffers of 9 x 9 pixels and checks single pixels whose
// values follow from the operation, without a reference picture.
TEST(D2dContextFilters, SoftwareOperationsRunOnTheContextsBitmaps) {
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(16, 16, csSRGB, true, bqHighQuality));
  auto bottom = MakeRef<TSVGRenderBuffer>(rc.get());
  auto layer = MakeRef<TSVGRenderBuffer>(bottom.get(), TSVGRect{0, 0, 16, 16}, csSRGB, true, true);
  RefPtr<ISVGBitmapBuffer> in = layer->CreateBitmapBuffer({0, 0, 9, 9}, false);
  {
    TSVGMapGuard map(in.get());
    ASSERT_TRUE(map.Map(maWrite));
    // One opaque white pixel in the centre is the whole input. The other pixels are not written;
    // the dilation check at (7, 4) relies on their being transparent.
    map->Row(4)[4].SetColor(0xFFFFFFFF);
    map.Release();
  }
  // Maps the buffer for a single read and releases it again, so the operations between the checks
  // find it unmapped. The marker returned on failure equals neither value the dilation checks
  // expect.
  const auto pixel = [](ISVGBuffer* aBuffer, int aX, int aY) {
    TSVGMapGuard map(aBuffer);
    if (!map.Map(maRead)) return 0xDEADBEEFu;
    const TAlphaColor color = map->Row(aY)[aX].Color();
    map.Release();
    return color;
  };

  RefPtr<ISVGBitmapBuffer> blurred = layer->CreateBitmapBuffer({0, 0, 9, 9}, false);
  EXPECT_TRUE(rc->FilterGaussianBlur(in.get(), blurred.get(), 1, 1));
  // The shift leaves alpha alone. Blurring must spread some of the centre pixel to its neighbour
  // at (5, 4) and take the same from the centre, which falls below 255.
  EXPECT_GT(pixel(blurred.get(), 5, 4) >> 24, 0u);
  EXPECT_LT(pixel(blurred.get(), 4, 4) >> 24, 255u);

  RefPtr<ISVGBitmapBuffer> dilated = layer->CreateBitmapBuffer({0, 0, 9, 9}, false);
  EXPECT_TRUE(rc->FilterMorphology(in.get(), dilated.get(), moDilate, 2, 1));
  // The radii 2 and 1 spread the pixel (4, 4) over x from 2 to 6 and y from 3 to 5. So (6, 5) is
  // the far corner of the white area, and (7, 4) lies one column outside it. Swapped radii would
  // fail the first check.
  EXPECT_EQ(pixel(dilated.get(), 6, 5), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(dilated.get(), 7, 4), 0u);

  RefPtr<ISVGBitmapBuffer> noise = layer->CreateBitmapBuffer({0, 0, 9, 9}, false);
  EXPECT_TRUE(rc->FilterTurbulence(noise.get(), {0, 0, 9, 9}, {0.3, 0.3}, 2, 1, true, false,
                                   TSVGMatrix::CreateIdentity()));
  // Two places with different values show that noise was written and not one colour throughout.
  EXPECT_NE(pixel(noise.get(), 3, 3), pixel(noise.get(), 6, 2));
}

}  // namespace
}  // namespace vekt
