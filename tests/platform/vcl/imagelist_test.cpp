/*
 * Checks an image list's order of images, its change events, its drawing and its handling of
 * 32-bit pixels. Small bitmaps of known colours go in; the tests read them back with GetBitmap or
 * draw them on a white cairo surface and compare single pixels. Size and colour depth are set
 * before images are added, because a new size empties the list, while a new depth keeps the
 * images.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "platform/vcl/ImgList.h"

namespace vcl = vekt::platform::vcl;
namespace rtl = vekt::platform::rtl;
using vekt::vcl_test::PixelAt;
using vekt::vcl_test::WhiteSurface;

namespace {

// A 24-bit square of one colour.
rtl::RefPtr<vcl::TBitmap> Square(int aSize, uint32_t aRGB) {
  // The alpha byte is forced to opaque, so callers pass only 0xRRGGBB.
  auto bitmap = rtl::MakeRef<vcl::TBitmap>(aSize, aSize);
  for (int y = 0; y < aSize; ++y)
    for (int x = 0; x < aSize; ++x) bitmap->SetPixelARGB(x, y, 0xFF000000u | aRGB);
  return bitmap;
}

// The colour each image shows in its first pixel, 0xRRGGBB.
std::vector<uint32_t> Colours(const vcl::TCustomImageList& aList) {
  // One pixel is enough to tell the images apart, since each is a single colour. The mask drops
  // the alpha byte, so the result does not depend on how the list stores it.
  std::vector<uint32_t> colours;
  for (int i = 0; i < aList.GetCount(); ++i) {
    auto bitmap = rtl::MakeRef<vcl::TBitmap>();
    aList.GetBitmap(i, bitmap.get());
    colours.push_back(bitmap->GetPixelARGB(0, 0) & 0xFFFFFF);
  }
  return colours;
}

}  // namespace

TEST(VclImageList, AddReplaceMoveAndDeleteKeepTheOrder) {
  auto list = rtl::MakeRef<vcl::TCustomImageList>(4, 4);
  list->SetColorDepth(vcl::cd32Bit);
  int changes = 0;
  list->OnChange = [&](rtl::IInterface*) { ++changes; };
  EXPECT_EQ(list->Add(Square(4, 0xFF0000).get(), nullptr), 0);
  EXPECT_EQ(list->Add(Square(4, 0x00FF00).get(), nullptr), 1);
  // A strip two images wide adds two images.
  auto strip = rtl::MakeRef<vcl::TBitmap>(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) strip->SetPixelARGB(x, y, x < 4 ? 0xFF0000FFu : 0xFFFFFF00u);
  // Add returns the index of the first image it added. The strip is 8 pixels wide and the list's
  // images are 4, so it fills indexes 2 and 3.
  EXPECT_EQ(list->Add(strip.get(), nullptr), 2);
  EXPECT_EQ(Colours(*list), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}));
  list->Replace(1, Square(4, 0x123456).get(), nullptr);
  // Move takes the image out and puts it at the given final index: red goes from 0 to 3 and the
  // others shift down by one.
  list->Move(0, 3);
  EXPECT_EQ(Colours(*list), (std::vector<uint32_t>{0x123456, 0x0000FF, 0xFFFF00, 0xFF0000}));
  // Red returns to index 1, behind 0x123456, which Delete(0) then removes.
  list->Move(3, 1);
  list->Delete(0);
  EXPECT_EQ(Colours(*list), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0xFFFF00}));
  // Three Add calls, one Replace, two Move calls and one Delete make seven.
  EXPECT_EQ(changes, 7);  // one per call, the strip included

  // The list holds three images at this point, so each index below is out of range. Replace
  // reports this with a message of its own.
  const struct {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
  } bad[] = {
      {"replace", [&] { list->Replace(3, Square(4, 0).get(), nullptr); }, "Failed to replace image"},
      {"delete", [&] { list->Delete(5); }, "Invalid ImageList Index"},
      {"move", [&] { list->Move(0, -2); }, "Invalid ImageList Index"},
      {"insert", [&] { list->Insert(4, Square(4, 0).get(), nullptr); }, "Invalid ImageList Index"},
  };
  for (const auto& c : bad) {
    try {
      c.Call();
      ADD_FAILURE() << c.Name;
    } catch (const vcl::EInvalidOperation& e) {
      EXPECT_STREQ(e.what(), c.Message) << c.Name;
    }
  }
  // The refused calls must leave the images as they were.
  EXPECT_EQ(list->GetCount(), 3);
  // An index of -1 is no error for Delete: it removes all images.
  list->Delete(-1);
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(VclImageList, UpdateBracketRaisesOneChange) {
  auto list = rtl::MakeRef<vcl::TCustomImageList>(2, 2);
  int changes = 0;
  list->OnChange = [&](rtl::IInterface*) { ++changes; };
  // The brackets nest. Only the outer EndUpdate raises the event, and it raises one for both the
  // added image and the new background colour.
  list->BeginUpdate();
  list->BeginUpdate();
  list->Add(Square(2, 1).get(), nullptr);
  list->SetBkColor(vcl::clRed);
  list->EndUpdate();
  EXPECT_EQ(changes, 0);
  list->EndUpdate();
  EXPECT_EQ(changes, 1);
  list->EndUpdate();  // unbalanced: nothing more
  EXPECT_EQ(changes, 1);
  // A new size drops the images made for the old one.
  list->SetSize(3, 3);
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(VclImageList, DrawHonoursMaskBackgroundStyleAndEnabled) {
  struct TCase {
    const char* Name;
    vcl::TColor BkColor, BlendColor;
    vcl::TDrawingStyle Style;
    vcl::TImageType Type;
    bool Enabled;
    uint32_t Masked, Shown;  // the canvas at a masked and at a shown pixel
  };
  const TCase cases[] = {
      {"transparent mask", vcl::clNone, vcl::clNone, vcl::dsNormal, vcl::itImage, true, 0xFFFFFFFFu, 0xFFFF0000u},
      {"background colour", vcl::clBlue, vcl::clNone, vcl::dsNormal, vcl::itImage, true, 0xFF0000FFu, 0xFFFF0000u},
      {"transparent style", vcl::clBlue, vcl::clNone, vcl::dsTransparent, vcl::itImage, true, 0xFFFFFFFFu, 0xFFFF0000u},
      {"selected blends", vcl::clNone, vcl::clBlue, vcl::dsSelected, vcl::itImage, true, 0xFFFFFFFFu, 0xFF7F0080u},
      {"mask image", vcl::clNone, vcl::clNone, vcl::dsNormal, vcl::itMask, true, 0xFFFFFFFFu, 0xFF000000u},
      {"disabled is grey", vcl::clNone, vcl::clNone, vcl::dsNormal, vcl::itImage, false, 0xFFFFFFFFu, 0xFFA6A6A6u},
  };
  // The image is red throughout, so differences between the pixels checked below come from the
  // mask and the case's settings.
  auto image = Square(2, 0xFF0000);
  auto mask = rtl::MakeRef<vcl::TBitmap>(2, 2);
  mask->SetPixelARGB(1, 0, 0xFFFFFFFFu);  // pixel (1, 0) is transparent
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh list for each case keeps colours from carrying over to the next one.
    auto list = rtl::MakeRef<vcl::TCustomImageList>(2, 2);
    list->SetColorDepth(vcl::cd24Bit);
    list->Add(image.get(), mask.get());
    list->SetBkColor(c.BkColor);
    list->SetBlendColor(c.BlendColor);
    cairo_surface_t* surface = WhiteSurface(4, 4);
    vcl::TCanvas canvas;
    canvas.SetTarget(surface);
    list->Draw(canvas, 1, 1, 0, c.Style, c.Type, c.Enabled);
    list->Draw(canvas, 1, 1, 7, c.Style, c.Type, c.Enabled);  // no such image: nothing
    // The image is drawn at (1, 1), so its masked pixel (1, 0) lands on canvas (2, 1) and its
    // shown pixel (0, 1) on canvas (1, 2). Canvas (0, 0) lies outside the image and must stay
    // white.
    EXPECT_EQ(PixelAt(surface, 2, 1), c.Masked);
    // Blended colours may differ slightly by rounding, so blue and red are compared with a
    // tolerance of 2.
    EXPECT_NEAR(double(PixelAt(surface, 1, 2) & 0xFF), double(c.Shown & 0xFF), 2);
    EXPECT_NEAR(double((PixelAt(surface, 1, 2) >> 16) & 0xFF), double((c.Shown >> 16) & 0xFF), 2);
    EXPECT_EQ(PixelAt(surface, 0, 0), 0xFFFFFFFFu);
    // The canvas lives until the end of the loop body, so it lets go of the surface before the
    // surface is destroyed.
    canvas.ClearTarget();
    cairo_surface_destroy(surface);
  }
}

TEST(VclImageList, ThirtyTwoBitImagesBlendTheirPremultipliedPixels) {
  auto list = rtl::MakeRef<vcl::TCustomImageList>(1, 1);
  list->SetColorDepth(vcl::cd32Bit);
  list->SetMasked(false);
  // Rendered pictures arrive premultiplied with the alpha ignored.
  auto rendered = rtl::MakeRef<vcl::TBitmap>();
  rendered->SetPixelFormat(vcl::pf32bit);
  rendered->SetSize(1, 1);
  const uint32_t halfRed = 0x80800000u;
  // Copying into the scan line stores the premultiplied value as it is, with no conversion by
  // SetPixelARGB.
  std::memcpy(rendered->ScanLine(0), &halfRed, 4);
  list->Add(rendered.get(), nullptr);
  // A straight-alpha bitmap is premultiplied on the way in.
  auto straight = rtl::MakeRef<vcl::TBitmap>();
  straight->SetPixelFormat(vcl::pf32bit);
  straight->SetAlphaFormat(vcl::afDefined);
  straight->SetSize(1, 1);
  // Premultiplied, red becomes 0xFF * 0x80 / 0xFF = 0x80, the same pixel as the one rendered
  // above.
  straight->SetPixelARGB(0, 0, 0x80FF0000u);
  list->Add(straight.get(), nullptr);
  for (int i = 0; i < 2; ++i) {
    cairo_surface_t* surface = WhiteSurface(1, 1);
    vcl::TCanvas canvas;
    canvas.SetTarget(surface);
    list->Draw(canvas, 0, 0, i);
    // Over white, the background keeps 127/255 of its value: red is 0x80 + 0x7F = 0xFF, green and
    // blue are 0x7F. Premultiplying a second time would give a darker red.
    EXPECT_EQ(PixelAt(surface, 0, 0), 0xFFFF7F7Fu) << i;
    canvas.ClearTarget();
    cairo_surface_destroy(surface);
  }
  // Another depth keeps the pictures.
  list->SetColorDepth(vcl::cd24Bit);
  EXPECT_EQ(list->GetCount(), 2);
  auto copy = rtl::MakeRef<vcl::TDragImageList>();
  copy->Assign(*list);
  EXPECT_EQ(copy->GetCount(), 2);
  EXPECT_EQ(copy->GetColorDepth(), vcl::cd24Bit);
  // The copy holds images 0 and 1, so index 1 is accepted and index 2 is refused.
  EXPECT_TRUE(copy->SetDragImage(1, 3, 4));
  EXPECT_FALSE(copy->SetDragImage(2, 0, 0));
}
