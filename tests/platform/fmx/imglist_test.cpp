/*
 * Checks how an image list cuts images out of sheets stored at several scales, and how it reports
 * changes. The sheets use a different colour for each scale and cell, so a single pixel tells
 * which bitmap and which half an image came from. BuildList gives the list images 0 and 1; layers
 * that a test adds itself start at index 2. Finished bitmaps are kept by the list and handed out
 * as plain pointers, so they are not the caller's to free.
 */
#include <gtest/gtest.h>

#include "platform/fmx/Canvas.h"
#include "platform/fmx/ImgList.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::fmx {
namespace {

constexpr TAlphaColor kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// Two cells side by side, of aCell pixels, in two colours.
void FillSheet(TBitmapOfItem& aSheet, int aCell, TAlphaColor aLeft, TAlphaColor aRight) {
  aSheet.SetSize(2 * aCell, aCell);
  TBitmap cell(aCell, aCell);
  cell.Clear(aLeft);
  aSheet.CopyFrom(cell, 0, 0);
  // The same cell is cleared again for the right half, which works because CopyFrom has already
  // copied the left half's pixels.
  cell.Clear(aRight);
  aSheet.CopyFrom(cell, aCell, 0);
}

// Source "Sheet" of base size 16 with scales 1 and 2; images 0 and 1 cut
// its two cells.
void BuildList(TCustomImageList& aList) {
  TCustomSourceItem& source = aList.Source().Add();
  source.Name = "Sheet";
  source.MultiResBitmap().SetWidth(16);
  source.MultiResBitmap().SetHeight(16);
  FillSheet(source.MultiResBitmap().Add().Bitmap(), 16, kRed, kGreen);
  TBitmapItem& twice = source.MultiResBitmap().Add();
  twice.SetScale(2);
  FillSheet(twice.Bitmap(), 32, kBlue, kYellow);
  // The source is called "Sheet" but is asked for as "sheet": the lookup ignores case.
  for (float left : {0.f, 16.f}) aList.Destination().Add().AddLayer("sheet", {left, 0, left + 16, 16});
}

TEST(FmxImageList, SheetsPastCairosLimitKeepTheirPixels) {
  TBitmapOfItem sheet;
  // A cairo image surface can be at most 32767 pixels on a side, so a sheet of this height has to
  // be held outside one.
  sheet.SetSize(8, 51200);
  TBitmap cell(8, 8);
  cell.Clear(kBlue);
  // Covers rows 51192 to 51199, so row 51191 just above must still be empty.
  sheet.CopyFrom(cell, 0, 51200 - 8);
  EXPECT_EQ(sheet.Pixel(3, 51199), kBlue);
  EXPECT_EQ(sheet.Pixel(3, 51191), 0u);
  TBitmap piece;
  // Only 4 of the 100 rows asked for remain below 51196, and row 3 of the piece is the sheet's
  // last row.
  sheet.CopyTo(0, 51196, 8, 100, piece);  // clipped to the sheet
  EXPECT_EQ(piece.Height(), 4);
  EXPECT_EQ(piece.Pixel(7, 3), kBlue);
  // Past the memory bound: refused, nothing changed.
  EXPECT_THROW(sheet.SetSize((1 << 14) + 1, 1 << 14), rtl::EArgumentException);
  EXPECT_THROW(sheet.SetSize(-1, 4), rtl::EArgumentException);
  EXPECT_EQ(sheet.Height(), 51200);
  EXPECT_EQ(sheet.Pixel(3, 51199), kBlue);
}

TEST(FmxImageList, PicksTheBitmapItemForAScale) {
  TMultiResBitmap multi;
  EXPECT_EQ(multi.ItemByScale(1), nullptr);
  // Added out of order, so a pick by position instead of by scale would show.
  for (float scale : {1.f, 2.f, 1.5f}) multi.Add().SetScale(scale);
  // The pick is the smallest scale that is not below the one wanted, or the largest there is: 1.2
  // gives 1.5, and 3 gives 2.
  struct Case {
    float Wanted, Picked;
  } cases[] = {{1, 1}, {1.2f, 1.5f}, {1.5f, 1.5f}, {1.7f, 2}, {3, 2}, {0.5f, 1}};
  for (const Case& c : cases) EXPECT_EQ(multi.ItemByScale(c.Wanted)->Scale(), c.Picked) << c.Wanted;
  EXPECT_THROW(multi.Items(0).SetScale(0), rtl::EArgumentException);
  EXPECT_THROW(multi.Items(0).SetScale(NAN), rtl::EArgumentException);
}

TEST(FmxImageList, CutsLayersAtTheSizeAskedFor) {
  auto list = rtl::MakeRef<TCustomImageList>();
  BuildList(*list);
  // The size asked for divided by the layer's 16 gives the scale wanted: 24 / 16 = 1.5 has only
  // the scale-2 sheet at or above it, hence yellow, and 8 / 16 = 0.5 takes the scale-1 sheet,
  // hence red.
  struct Case {
    int Size, Index;
    TAlphaColor Colour;
  } cases[] = {{16, 0, kRed}, {16, 1, kGreen}, {32, 0, kBlue}, {32, 1, kYellow}, {24, 1, kYellow}, {8, 0, kRed}};
  for (const Case& c : cases) {
    TBitmap* bitmap = list->Bitmap(c.Size, c.Size, c.Index);
    ASSERT_TRUE(bitmap) << c.Size;
    EXPECT_EQ(bitmap->Width(), c.Size);
    // The middle of the image is well away from its borders, where resizing could blend colours.
    EXPECT_EQ(bitmap->Pixel(c.Size / 2, c.Size / 2), c.Colour) << c.Size << " " << c.Index;
  }
  EXPECT_EQ(list->Bitmap(16, 16, 2), nullptr);
  EXPECT_EQ(list->Bitmap(0, 16, 0), nullptr);

  // On a canvas at scale 2 the scale-2 item is used.
  TBitmap target(32, 32);
  // At scale 2 the 32 pixels are 16 units wide, so the rectangle below fills the bitmap and needs
  // an image of 32 pixels.
  target.Canvas().SetScale(2);
  ASSERT_TRUE(target.Canvas().BeginScene());
  EXPECT_TRUE(list->Draw(target.Canvas(), {0, 0, 16, 16}, 0));
  target.Canvas().EndScene();
  EXPECT_EQ(target.Pixel(4, 4), kBlue);
}

TEST(FmxImageList, LayersAreClippedToTheirBitmap) {
  auto list = rtl::MakeRef<TCustomImageList>();
  BuildList(*list);
  // Half outside the sheet, and wholly outside it.
  list->Destination().Add().AddLayer("Sheet", {16, 0, 48, 16});
  list->Destination().Add().AddLayer("Sheet", {1e6f, 1e6f, 2e6f, 2e6f});
  list->Destination().Add().AddLayer("Nothing", {0, 0, 16, 16});
  // The layer spans 16 to 48 but the sheet ends at 32 base units: the left 16 pixels are the green
  // cell and the rest stays transparent.
  TBitmap* half = list->Bitmap(32, 16, 2);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->Pixel(8, 8), kGreen);
  EXPECT_EQ(half->Pixel(24, 8), 0u);
  // With no part of the sheet to show, or no source of that name, the answer is null and not an
  // empty bitmap.
  EXPECT_EQ(list->Bitmap(16, 16, 3), nullptr);
  EXPECT_EQ(list->Bitmap(16, 16, 4), nullptr);
}

TEST(FmxImageList, ChangesReachEventsAndLinksOnceAfterTheUpdate) {
  auto list = rtl::MakeRef<TCustomImageList>();
  BuildList(*list);
  std::vector<std::string> events;
  list->OnChange = [&](TCustomImageList&) { events.push_back("change"); };
  list->OnChanged = [&](TCustomImageList&) { events.push_back("changed"); };
  TImageLink link;
  link.OnChange = [&] { events.push_back("link"); };
  link.SetImages(list.get());
  link.SetImageIndex(1);
  // One event comes from setting the list and one from setting the index.
  EXPECT_EQ(events, (std::vector<std::string>{"link", "link"}));
  events.clear();

  ASSERT_TRUE(list->Bitmap(16, 16, 0));
  // Updates nest: the first EndUpdate must stay silent, and the second reports both Change calls
  // as one.
  list->BeginUpdate();
  list->BeginUpdate();
  list->Change();
  list->Change();
  list->EndUpdate();
  EXPECT_TRUE(events.empty());
  list->EndUpdate();
  EXPECT_EQ(events, (std::vector<std::string>{"change", "link", "changed"}));
  // The change dropped the kept bitmaps.
  FillSheet(list->Source().Items(0).MultiResBitmap().Items(0).Bitmap(), 16, kBlue, kBlue);
  // The sheet's pixels were written directly, so kept bitmaps are cleared before the image is
  // asked for again; an old one would still be red.
  list->ClearCache(0);
  TBitmap* after = list->Bitmap(16, 16, 0);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Pixel(8, 8), kBlue);

  events.clear();
  // Drops the last reference while the link still points at the list. The link must lose its
  // pointer and hear of it once.
  list = nullptr;
  EXPECT_EQ(link.Images(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"link"}));
}

}  // namespace
}  // namespace vekt::platform::fmx
