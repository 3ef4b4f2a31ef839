/*
 * Stores image lists as form-file text and reads them back, checking text, pixels, dropped items
 * and refused input. Bitmaps travel as PNG data inside the text, so the pixels pass through a
 * codec each way. Unusable scales cost only their own item and a line on stderr, whereas a bad
 * picture or side length fails the whole read with an exception that names the line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/fmx/ImgList.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"

namespace vekt::platform::fmx {
namespace {

std::string Write(rtl::TComponent& aRoot) {
  rtl::TStringStream stream;
  rtl::WriteComponent(stream, aRoot);
  return stream.DataString();
}

// Reads into a new list. An EReadError passes through to the caller, and the reference then
// releases the half-read list.
rtl::RefPtr<TCustomImageList> Read(const std::string& aText) {
  auto list = rtl::MakeRef<TCustomImageList>();
  rtl::TStringStream stream(aText);
  rtl::ReadComponent(stream, *list);
  return list;
}

// Premultiplied pixels of every alpha and colour, so the conversions to and
// from the codecs' straight alpha are put to the test.
void FillGradient(TBitmapOfItem& aBitmap, int aWidth, int aHeight) {
  aBitmap.SetSize(aWidth, aHeight);
  for (int y = 0; y < aHeight; ++y) {
    uint8_t* p = aBitmap.Scanline(y);
    for (int x = 0; x < aWidth; ++x, p += 4) {
      // Steps of 37 and 11 wrapped at 256 scatter the alpha values, so neighbouring pixels differ
      // strongly.
      const uint8_t alpha = static_cast<uint8_t>((x * 37 + y * 11) & 0xFF);
      // Scaling by alpha / 255 keeps each colour byte at or below its alpha, as premultiplied
      // pixels require. At x = 1, y = 0, c = 1 the colour is 51 and alpha 37, which gives 51 * 37
      // / 255 = 7.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(((x + 3 * y + 50 * c) & 0xFF) * alpha / 255);
      p[3] = alpha;
    }
  }
}

TEST(FmxImageListFormFile, SourcesAndDestinationsRoundTripByteForByteWithTheSamePixels) {
  auto list = rtl::MakeRef<TCustomImageList>();
  list->SetName("Icons");
  TCustomSourceItem& source = list->Source().Add();
  source.Name = "Sheet";
  // The base size is that of one cell, not of the sheet: the scale-1 bitmap is 32 x 8 and holds
  // two cells of 16 x 8.
  source.MultiResBitmap().SetWidth(16);
  source.MultiResBitmap().SetHeight(8);
  FillGradient(source.MultiResBitmap().Add().Bitmap(), 32, 8);
  TBitmapItem& twice = source.MultiResBitmap().Add();
  twice.SetScale(2);
  FillGradient(twice.Bitmap(), 64, 16);
  // Source rectangles are in base units, so the same two layers fit both the 32 x 8 and the 64 x
  // 16 bitmap.
  list->Destination().Add().AddLayer("Sheet", {0, 0, 16, 8});
  list->Destination().Add().AddLayer("Sheet", {16, 0, 32, 8});

  const std::string text = Write(*list);
  EXPECT_NE(text.find("MultiResBitmap.Width = 16"), std::string::npos) << text;
  EXPECT_NE(text.find("PNG = {"), std::string::npos);
  EXPECT_NE(text.find("SourceRect.Right = 32"), std::string::npos);
  auto copy = Read(text);
  // Equal text shows only that a second write loses nothing more. The comparisons with the
  // original bitmaps below show that the first write lost nothing either.
  EXPECT_EQ(Write(*copy), text);
  ASSERT_EQ(copy->Source().Count(), 1);
  const TMultiResBitmap& read = copy->Source().Items(0).MultiResBitmap();
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Items(1).Scale(), 2);
  // PNG holds straight alpha, so this passes only if dividing by alpha and multiplying again gives
  // back the same bytes.
  EXPECT_TRUE(read.Items(0).Bitmap().SamePixels(source.MultiResBitmap().Items(0).Bitmap()));
  EXPECT_TRUE(read.Items(1).Bitmap().SamePixels(twice.Bitmap()));
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->Destination().Items(1).Layers.Items(0).SourceRect.Left, 16);
  // The images cut from what was read draw.
  ASSERT_NE(copy->Bitmap(16, 8, 1), nullptr);
}

TEST(FmxImageListFormFile, ItemsWithAnUnusableScaleAreDroppedWithOneLineEach) {
  const std::string text =
      "object L: TCustomImageList\n"
      "  Source = <\n"
      "    item\n"
      "      Name = 'S'\n"
      "      MultiResBitmap.Items = <\n"
      "        item\n          Scale = 0\n        end\n"
      "        item\n          Scale = 1.5\n        end\n"
      "        item\n          Scale = nan\n        end\n"
      "        item\n          Scale = -1e300\n        end>\n"
      "    end>\n"
      "end\n";
  // Capturing has to start before the read, since that is when the lines are printed.
  testing::internal::CaptureStderr();
  auto list = Read(text);
  const std::string log = testing::internal::GetCapturedStderr();
  const TMultiResBitmap& multi = list->Source().Items(0).MultiResBitmap();
  ASSERT_EQ(multi.Count(), 1);
  EXPECT_EQ(multi.Items(0).Scale(), 1.5f);
  // Three of the four scales are unusable (0, nan and -1e300), hence three line ends; 1.5 stays.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

TEST(FmxImageListFormFile, BadStoredBitmapsFailTheReadWithALine) {
  const struct {
    const char* Name;
    const char* Property;
  } cases[] = {
      {"not a PNG", "          PNG = {00FF00FF}\n"},
      {"a side past the stored bound", "      MultiResBitmap.Width = 16385\n"},
      {"a negative side", "      MultiResBitmap.Height = -1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The PNG property belongs to a bitmap item and the side lengths to the source item around it,
    // so the text has a slot for each and fills just one.
    const bool inItem = std::string(c.Property).find("PNG") != std::string::npos;
    const std::string text = std::string("object L: TCustomImageList\n  Source = <\n    item\n") +
                             (inItem ? "" : c.Property) + "      MultiResBitmap.Items = <\n        item\n" +
                             (inItem ? c.Property : "") + "        end>\n    end>\nend\n";
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too. A rfind
    // from position 0 that returns 0 means that it starts with the given words.
    try {
      Read(text);
      ADD_FAILURE() << "read";
    } catch (const rtl::EReadError& e) {
      EXPECT_EQ(e.Message().rfind("Form file line ", 0), 0u) << e.Message();
    }
  }
}

}  // namespace
}  // namespace vekt::platform::fmx
