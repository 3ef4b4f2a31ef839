/*
 * Exercises the placement, mapping, filling, copying and composing of render and bitmap buffers
 * against a software target. The fixture puts a bottom buffer on a 20 x 20 context, and its tests
 * push child buffers whose device rectangle follows from user bounds and the matrix the target has
 * at that moment, so a matrix must be set before the push. Pixels are then written and read
 * through maps or looked up directly in the target's bitmap. Two counters on the target reveal
 * whether a context was created or a buffer composed, which is how the tests prove that nothing
 * happened. Two free-standing tests check the size limits and bitmap copying without the fixture.
 */
#include "Common/Render/Buffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Common/Core/Exceptions.h"
#include "tests/Common/Render/TestRenderContext.h"

namespace vekt {
namespace {

using test::TTestBitmap;
using test::TTestRenderContext;

// Opaque on purpose: with alpha 255 the premultiplied and the straight form of a colour are the
// same value, so comparisons hold in either format.
constexpr TAlphaColor kRed = 0xFFFF0000;

// Writes every pixel of a buffer through a write map.
template <class PixelFn>
void Paint(ISVGBuffer* aBuffer, PixelFn aPixel) {
  TSVGMapGuard map(aBuffer);
  // ASSERT macros return from the enclosing function, which must therefore be void. A failed map
  // ends only this helper; the calling test carries on.
  ASSERT_TRUE(map.Map(maWrite));
  for (int y = 0; y < map->GetHeight(); ++y) {
    for (int x = 0; x < map->GetWidth(); ++x) map->Row(y)[x].SetColor(aPixel(x, y));
  }
  map.Release();
}

// Maps the buffer for one pixel and releases it again, so it can be called in a loop but not while
// the caller holds a map of its own. If mapping fails, the odd return value differs from every
// colour expected here and the comparison fails.
TAlphaColor PixelOf(ISVGBuffer* aBuffer, int aX, int aY) {
  TSVGMapGuard map(aBuffer);
  if (!map.Map(maRead)) return 0xDEADBEEF;
  const TAlphaColor color = map->Row(aY)[aX].Color();
  map.Release();
  return color;
}

// Gives a borrowed pointer that holds no reference, usable only while the buffer keeps this
// bitmap. It is null when the bitmap is of another class.
TTestBitmap* BitmapOf(ISVGBuffer* aBuffer) { return dynamic_cast<TTestBitmap*>(aBuffer->GetBitmap().get()); }

class BufferTest : public ::testing::Test {
 protected:
  // Must be declared before Bottom, whose initializer already uses it; members are initialized in
  // declaration order.
  RefPtr<TTestRenderContext> Target = MakeRef<TTestRenderContext>(20, 20);
  RefPtr<TSVGRenderBuffer> Bottom = MakeRef<TSVGRenderBuffer>(Target.get());

  RefPtr<TSVGRenderBuffer> Push(ISVGRenderBuffer* aParent, const TSVGRect& aBounds, bool aClipping = true) {
    return MakeRef<TSVGRenderBuffer>(aParent, aBounds, csSRGB, true, aClipping);
  }
};

// User bounds go through the target's matrix, are widened to whole pixels and, with clipping on,
// cut to the parent. The low edge 0.5 goes down to 0, while the high edge 10.2 ends at 10, not 11.
TEST_F(BufferTest, PlacementRoundsOutwardsAndClipsToTheParent) {
  struct Case {
    TSVGRect Bounds;
    TSVGMatrix Matrix;
    bool Clipping;
    TSVGRect DestRect;
  };
  // The factor order matters: x = 1 becomes 1 * 2 + 1 = 3 and x = 4 becomes 9, as the second case
  // expects. Moving first would give (1 + 1) * 2 = 4.
  const TSVGMatrix scaleThenMove =
      TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(2, 2), TSVGMatrix::CreateTranslation(1, 0));
  // The pair starting at 15 differs only in clipping: the right edge stops at the parent's 20 or
  // stays at 30. Bounds wholly outside the parent collapse to the zero rectangle instead of a
  // negative one.
  const Case cases[] = {
      {{0.5, 0.5, 10.2, 10.2}, TSVGMatrix::CreateIdentity(), true, {0, 0, 10, 10}},
      {{1, 1, 4, 3}, scaleThenMove, true, {3, 2, 9, 6}},
      {{15, 15, 30, 30}, TSVGMatrix::CreateIdentity(), true, {15, 15, 20, 20}},
      {{15, 15, 30, 30}, TSVGMatrix::CreateIdentity(), false, {15, 15, 30, 30}},
      {{-7.5, 2, -1, 4}, TSVGMatrix::CreateIdentity(), true, {0, 0, 0, 0}},
      {{30, 30, 40, 40}, TSVGMatrix::CreateIdentity(), true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bounds.GetAsString());
    Target->SetMatrix(c.Matrix);
    auto buffer = Push(Bottom.get(), c.Bounds, c.Clipping);
    EXPECT_EQ(buffer->GetDestRect(), c.DestRect);
    EXPECT_EQ(buffer->GetSrceRect(), TSVGRect::Create(0, 0, c.DestRect.GetWidth(), c.DestRect.GetHeight()));
    EXPECT_EQ(buffer->GetWidth(), static_cast<int>(c.DestRect.GetWidth()));
    EXPECT_EQ(buffer->GetHeight(), static_cast<int>(c.DestRect.GetHeight()));
    EXPECT_EQ(buffer->GetIsEmpty(), c.DestRect.IsEmpty());
  }
}

TEST_F(BufferTest, EmptyBufferMapsNothingDrawsNothingAndAllocatesNothing) {
  auto buffer = Push(Bottom.get(), {30, 30, 40, 40});
  EXPECT_TRUE(buffer->GetIsEmpty());
  std::unique_ptr<TSVGMapData> data;
  // Callers have to test the result before using the data, which stays null for an empty buffer.
  EXPECT_FALSE(buffer->Map(data, maReadWrite));
  EXPECT_EQ(data, nullptr);
  buffer->Fill(kRed);
  buffer->Apply(1);
  EXPECT_FALSE(buffer->BeginScene());
  EXPECT_EQ(Target->ComposeCount, 0);
  // Contexts are created on first use, so a count of 0 shows that none of the calls above got that
  // far.
  EXPECT_EQ(Target->CreatedContexts, 0);
  EXPECT_EQ(Target->Bits()->Pixel(19, 19), 0u);
}

TEST_F(BufferTest, HostileGeometryIsRefusedOrEmptyNeverAllocated) {
  // Without clipping nothing bounds the area but the size limits.
  EXPECT_THROW(Push(Bottom.get(), {0, 0, 1e7, 10}, false), ESvgRcException);
  EXPECT_THROW(Push(Bottom.get(), {0, 0, 20000, 20000}, false), ESvgRcException);
  // 1e10 * 1e300 exceeds the range of a double, so the transformed edges become infinite. That has
  // to be refused like any oversized area, not converted to an integer size.
  Target->SetMatrix(TSVGMatrix::CreateScaling(1e300, 1e300));
  EXPECT_THROW(Push(Bottom.get(), {0, 0, 1e10, 1e10}, false), ESvgRcException);
  // Clipping bounds it by the parent.
  EXPECT_EQ(Push(Bottom.get(), {0, 0, 1e10, 1e10}, true)->GetWidth(), 20);
  Target->SetMatrix(TSVGMatrix::CreateIdentity());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Not-a-number bounds make an empty buffer rather than an exception, even with clipping off.
  EXPECT_TRUE(Push(Bottom.get(), {nan, 0, 5, 5}, false)->GetIsEmpty());
  // The single context belongs to the clipped 20 pixel wide buffer; the refused and the empty ones
  // created none.
  EXPECT_EQ(Target->CreatedContexts, 1);
  // A source rectangle replaced after placement is checked before pixels
  // are created.
  auto filterBuffer = Bottom->CreateBitmapBuffer({0, 0, 2, 2}, true);
  filterBuffer->SetSrceRect({0, 0, 1e9, 2});
  EXPECT_THROW(filterBuffer->GetBitmap(), ESvgRcException);
}

TEST(BitmapLimits, SizeAndCallerBufferChecks) {
  EXPECT_NO_THROW(SVGCheckBitmapSize(0, 0));
  EXPECT_NO_THROW(SVGCheckBitmapSize(16384, 16384));
  // Rejected although the area is tiny: the limit of 16384 applies to a single side and is
  // inclusive.
  EXPECT_THROW(SVGCheckBitmapSize(16385, 1), ESvgRcException);
  EXPECT_THROW(SVGCheckBitmapSize(1, -1), ESvgRcException);
  // 2^31 * 2^31 pixels of 4 bytes are 2^64 bytes, which wraps to 0 in 64 bits. A check of the byte
  // count alone would let this pass.
  EXPECT_THROW(SVGCheckBitmapSize(int64_t{1} << 31, int64_t{1} << 31), ESvgRcException);

  uint32_t memory[12] = {};
  struct Case {
    int Width, Height, Stride, Size;
    void* Buffer;
    bool Ok;
  };
  // A row needs width * 4 bytes and the memory at least |stride| * height, so 3 x 4 pixels need 12
  // * 4 = 48. The stride 13 case claims 13 * 4 = 52 bytes so that only the uneven stride can be
  // the reason for refusal.
  const Case cases[] = {
      {3, 4, 12, 48, memory, true},    // packed rows
      {2, 4, 12, 48, memory, true},    // padded rows
      {3, 4, -12, 48, memory, true},   // bottom-up rows
      {3, 4, 12, 47, memory, false},   // one byte short
      {3, 4, 8, 48, memory, false},    // stride shorter than a row
      {3, 4, 13, 52, memory, false},   // stride not whole pixels
      {3, 4, 12, 48, nullptr, false},  // no memory
      {3, 4, 12, -1, memory, false},
      {0, 0, 0, 0, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " stride " << c.Stride << " size " << c.Size);
    if (c.Ok) {
      EXPECT_NO_THROW(SVGCheckBitmapBuffer(c.Width, c.Height, c.Stride, c.Size, c.Buffer));
    } else {
      EXPECT_THROW(SVGCheckBitmapBuffer(c.Width, c.Height, c.Stride, c.Size, c.Buffer), ESvgRcException);
    }
  }
}

TEST_F(BufferTest, RenderBufferDrawsInUserUnitsAndComposesWithOpacity) {
  Target->SetMatrix(TSVGMatrix::CreateTranslation(2, 3));
  auto buffer = Push(Bottom.get(), {1, 1, 5, 4});
  // The translation takes 1..5 to 3..7 and 1..4 to 4..7, which makes a buffer of 4 x 3 pixels.
  ASSERT_EQ(buffer->GetDestRect(), TSVGRect::Create(3, 4, 7, 7));
  ASSERT_TRUE(buffer->BeginScene());
  auto rc = buffer->GetRC();
  auto* testRC = dynamic_cast<TTestRenderContext*>(rc.get());
  ASSERT_NE(testRC, nullptr);
  testRC->SetFillColor(kRed);
  rc->FillRect({1, 1, 5, 4});  // user units land on every pixel of the buffer
  buffer->EndScene();
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) ASSERT_EQ(PixelOf(buffer.get(), x, y), kRed) << x << "," << y;
  }

  // Half opacity scales all premultiplied channels: 255 * 0.5 = 127.5 rounds to 128, hence 0x80 in
  // both alpha and red. The three zero pixels checked below lie just left, right and below the
  // composed area.
  buffer->Apply(0.5);
  auto* target = Target->Bits();
  EXPECT_EQ(target->Pixel(3, 4), 0x80800000u);
  EXPECT_EQ(target->Pixel(6, 6), 0x80800000u);
  EXPECT_EQ(target->Pixel(2, 4), 0u);
  EXPECT_EQ(target->Pixel(7, 6), 0u);
  EXPECT_EQ(target->Pixel(3, 7), 0u);
  // Composing must leave the target's matrix as it was, or later drawing in user units would land
  // elsewhere.
  EXPECT_TRUE(Target->GetMatrix().IsEqual(TSVGMatrix::CreateTranslation(2, 3)));
}

TEST_F(BufferTest, NestedBuffersKnowTheirPlaceInTheBottomBuffer) {
  auto child = Push(Bottom.get(), {4, 4, 14, 14});
  auto grandChild = Push(child.get(), {6, 6, 10, 10});
  // The destination is relative to the direct parent, so 6 - 4 = 2 and 10 - 4 = 6. The absolute
  // rectangle adds the parent's offset back.
  EXPECT_EQ(grandChild->GetDestRect(), TSVGRect::Create(2, 2, 6, 6));
  EXPECT_EQ(grandChild->GetAbsRect(), TSVGRect::Create(6, 6, 10, 10));
  EXPECT_TRUE(grandChild->GetAbsMatrix().IsEqual(TSVGMatrix::CreateIdentity()));
  EXPECT_EQ(Supports<ISVGRenderBuffer>(grandChild->GetParentBuffer().get()), child.get());

  grandChild->Fill(kRed);
  // Draws past the child straight into the bottom buffer, so the position must come from the
  // absolute rectangle, not from the 2..6 relative to the child.
  grandChild->DrawBuffer(Bottom.get(), 1.0);
  EXPECT_EQ(Target->Bits()->Pixel(6, 6), kRed);
  EXPECT_EQ(Target->Bits()->Pixel(9, 9), kRed);
  EXPECT_EQ(Target->Bits()->Pixel(5, 6), 0u);
  EXPECT_EQ(Target->Bits()->Pixel(10, 9), 0u);
}

TEST_F(BufferTest, BufferScaleComesFromTheDestinationContext) {
  struct Case {
    double Sx, Sy, XY;
  };
  // The combined scale is the root mean square of both axes: sqrt((3 * 3 + 4 * 4) / 2) =
  // sqrt(12.5). A geometric mean would give sqrt(12).
  for (const Case& c : {Case{2, 2, 2}, Case{3, 4, std::sqrt(12.5)}}) {
    Target->SetMatrix(TSVGMatrix::CreateScaling(c.Sx, c.Sy));
    auto buffer = Push(Bottom.get(), {0, 0, 1, 1});
    EXPECT_DOUBLE_EQ(buffer->GetBufferScaleX(), c.Sx);
    EXPECT_DOUBLE_EQ(buffer->GetBufferScaleY(), c.Sy);
    EXPECT_DOUBLE_EQ(buffer->GetBufferScaleXY(), c.XY);
  }
}

TEST_F(BufferTest, CopiesKeepTheirInterfaceGeometryAndOptionallyPixels) {
  auto render = Push(Bottom.get(), {2, 2, 6, 5});
  render->Fill(kRed);
  // Taken after the fill, so the context of the source buffer is already counted.
  const int contextsBefore = Target->CreatedContexts;

  RefPtr<ISVGBuffer> empty = render->CreateCopy(false);
  RefPtr<ISVGRenderBuffer> asRender = Supports<ISVGRenderBuffer>(empty);
  ASSERT_TRUE(asRender);
  EXPECT_EQ(Target->CreatedContexts, contextsBefore);  // no context until used
  EXPECT_EQ(empty->GetDestRect(), render->GetDestRect());
  EXPECT_EQ(empty->GetParentBuffer().get(), render->GetParentBuffer().get());
  // Reading a pixel maps the copy, and this first use creates its context. Position (3, 2) is the
  // last pixel of the 4 x 3 buffer.
  EXPECT_EQ(PixelOf(empty.get(), 3, 2), 0u);
  EXPECT_EQ(Target->CreatedContexts, contextsBefore + 1);

  RefPtr<ISVGBuffer> full = render->CreateCopy(true);
  EXPECT_EQ(PixelOf(full.get(), 3, 2), kRed);
  EXPECT_NE(full->GetBitmap().get(), render->GetBitmap().get());

  auto bitmapBuffer = render->CreateBitmapBuffer({2, 2, 4, 4}, true);
  bitmapBuffer->Fill(kRed);
  RefPtr<ISVGBuffer> bitmapCopy = bitmapBuffer->CreateCopy(true);
  EXPECT_FALSE(Supports<ISVGRenderBuffer>(bitmapCopy));
  EXPECT_TRUE(Supports<ISVGBitmapBuffer>(bitmapCopy));
  EXPECT_EQ(PixelOf(bitmapCopy.get(), 1, 1), kRed);
}

TEST_F(BufferTest, MapsTakenForReadingNeverWriteBackAndWriteMapsStartCleared) {
  // The pushed render buffer is a temporary whose handle goes away at the end of this statement;
  // the bitmap buffer is used without the test holding it.
  auto buffer = Push(Bottom.get(), {0, 0, 2, 2})->CreateBitmapBuffer({0, 0, 2, 2}, true);
  buffer->Fill(kRed);
  auto* bitmap = BitmapOf(buffer.get());
  ASSERT_NE(bitmap, nullptr);

  std::unique_ptr<TSVGMapData> read;
  ASSERT_TRUE(buffer->Map(read, maRead));
  std::unique_ptr<TSVGMapData> second;
  EXPECT_FALSE(buffer->Map(second, maRead));  // already mapped
  // A read map can be edited and converted, but the changes stay in the map and are dropped at
  // Unmap.
  read->Row(0)[0].SetColor(0xFF00FF00);
  read->Convert(csLinear, false);
  buffer->Unmap(read);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(bitmap->Pixel(0, 0), kRed);
  EXPECT_EQ(bitmap->GetColorSpace(), csSRGB);

  std::unique_ptr<TSVGMapData> write;
  // A write map does not show the old pixels. Whatever the caller leaves unwritten becomes
  // transparent, as the red pixel (0, 0) does below.
  ASSERT_TRUE(buffer->Map(write, maWrite));
  EXPECT_TRUE(write->IsEmpty());
  write->Row(1)[1].SetColor(0xFF0000FF);
  EXPECT_EQ(bitmap->Pixel(1, 1), kRed);  // reaches the pixels at Unmap
  buffer->Unmap(write);
  EXPECT_EQ(bitmap->Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(bitmap->Pixel(0, 0), 0u);
}

TEST(BaseBitmap, CopyFromCopiesTheOverlapConvertedToTheDestinationFormat) {
  auto source = MakeRef<TTestBitmap>(4, 4, csSRGB, false);
  for (int y = 0; y < 4; ++y) {
    // The red value x * 16 + y is unique per pixel, and the half alpha makes premultiplying
    // visible.
    for (int x = 0; x < 4; ++x) source->SetPixel(x, y, 0x80000000u | (x * 16 + y) << 16);
  }
  auto dest = MakeRef<TTestBitmap>(3, 3, csSRGB, true);
  dest->FillAll(0xFF0000FF);
  // The fractional source edge 1.5 is cut to column 1, and the far edges are limited by the 4 x 4
  // source and the 3 x 3 destination.
  dest->CopyFrom(source.get(), {0, 0}, {1.5, 1, 10, 10});
  // Source columns 1..3 and rows 1..3 land at the origin, premultiplied.
  EXPECT_EQ(dest->Pixel(0, 0), PixelPremultiplyAlpha(source->Pixel(1, 1)));
  EXPECT_EQ(dest->Pixel(2, 2), PixelPremultiplyAlpha(source->Pixel(3, 3)));
  EXPECT_EQ(dest->Pixel(2, 0), PixelPremultiplyAlpha(source->Pixel(3, 1)));
  EXPECT_FALSE(source->IsMapped());
  EXPECT_FALSE(dest->IsMapped());

  // Beyond both bitmaps nothing is copied and nothing is read.
  dest->CopyFrom(source.get(), {0, 0}, {4, 4, 1e12, 1e12});
  EXPECT_EQ(dest->Pixel(2, 2), PixelPremultiplyAlpha(source->Pixel(3, 3)));

  try {
    dest->CopyFrom(source.get(), {1, 0}, {0, 0, 4, 4});
    FAIL() << "expected an exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "CopyFrom aDestpoint not supported.");
  }
}

TEST_F(BufferTest, ConvertChangesPixelsAndRecordedFormat) {
  auto buffer = Push(Bottom.get(), {0, 0, 1, 1})->CreateBitmapBuffer({0, 0, 1, 1}, true);
  Paint(buffer.get(), [](int, int) { return 0x80400000u; });
  // The stored values and the recorded format must change together; otherwise straight colours
  // would later be taken for premultiplied ones.
  buffer->Convert(csSRGB, false);
  EXPECT_FALSE(buffer->GetPremultiplied());
  EXPECT_FALSE(BitmapOf(buffer.get())->GetPremultiplied());
  EXPECT_EQ(BitmapOf(buffer.get())->Pixel(0, 0), PixelUnpremultiplyAlpha(0x80400000u));
}

TEST_F(BufferTest, FailedContextCreationLeavesAnInertBuffer) {
  // Set before the buffer exists, since its context is requested on first use.
  Target->FailCreateRenderContext = true;
  auto buffer = Push(Bottom.get(), {0, 0, 5, 5});
  EXPECT_FALSE(buffer->GetRC());
  EXPECT_EQ(buffer->GetWidth(), 0);
  EXPECT_TRUE(buffer->GetIsEmpty());
  EXPECT_FALSE(buffer->BeginScene());
  // Called although BeginScene returned false, which the buffer has to tolerate.
  buffer->EndScene();
  buffer->Apply(1);
  EXPECT_EQ(Target->ComposeCount, 0);
}

}  // namespace
}  // namespace vekt
