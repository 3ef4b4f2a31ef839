/*
 * Exercises bitmaps and the codecs that load and save them. The first tests map a bitmap's memory
 * and copy between bitmaps, checking results pixel by pixel. The codec tests write real files to
 * the temporary directory and read them back by name and by content, then add a codec to the
 * process-wide registry and take it out again. Errors appear either as a false result or as an
 * exception, depending on the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "FmxTestSupport.h"
#include "platform/fmx/BitmapCodec.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::fmx {
namespace {

TEST(FmxBitmap, MapStates) {
  TBitmap bitmap(3, 2);
  TBitmapData data, second;
  ASSERT_TRUE(bitmap.Map(TMapAccess::Write, data));
  // Three pixels of four bytes each, with no padding after them.
  EXPECT_EQ(data.Pitch, 12);
  EXPECT_FALSE(bitmap.Map(TMapAccess::Read, second)) << "one mapping at a time";
  // Describes the same size and access but starts one pixel further on, so it does not match the
  // open mapping.
  TBitmapData stranger{data.Data + 4, 12, 3, 2, TMapAccess::Write};
  bitmap.Unmap(stranger);
  EXPECT_TRUE(bitmap.IsMapped()) << "data that is not the open mapping is ignored";
  // The open mapping describes 3 by 2 pixels, which a new size would make untrue, so resizing is
  // refused until it is closed.
  EXPECT_THROW(bitmap.SetSize(1, 1), rtl::Exception);
  // Bytes lie in the order blue, green, red, alpha, while Pixel gives alpha in the top byte.
  // Setting bytes 0 and 3 therefore reads back as 0xFF0000FF.
  data.Data[0] = 0xFF, data.Data[3] = 0xFF;  // opaque blue at (0, 0)
  bitmap.Unmap(data);
  // Unmapping a second time must do no harm.
  bitmap.Unmap(data);
  EXPECT_FALSE(bitmap.IsMapped());
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF0000FFu);
  TBitmap empty;
  EXPECT_FALSE(empty.Map(TMapAccess::Read, second));
}

// Rectangles reaching past either bitmap copy the part inside both,
// replacing (not blending) the destination's pixels.
TEST(FmxBitmap, CopyFromBitmapClipsAndReplaces) {
  TBitmap source(4, 4), dest(4, 4);
  source.Clear(0x80FF0000);
  dest.Clear(0xFF00FF00);
  struct TCase {
    TRectF Rect;
    int X, Y;
    int Copied;  // pixels that took the source's colour
  };
  // In the second row the far sides clip the source to 4 by 4, of which only 2 by 2 fit from (2,
  // 2). The fractional rectangle grows outwards to 0..2 on both axes, giving 4 pixels. At -3 only
  // the source's last pixel (3, 3) still lands inside, and at 4 none does.
  const TCase cases[] = {
      {{-2, -2, 2, 2}, 0, 0, 4},  // source rect past the top left
      {{0, 0, 9, 9}, 2, 2, 4},    // past the source's and destination's far sides
      {{0.5f, 0.5f, 1.2f, 1.2f}, 0, 0, 4},
      {{0, 0, 4, 4}, -3, -3, 1},
      {{0, 0, 4, 4}, 4, 0, 0},
  };
  for (const TCase& c : cases) {
    dest.Clear(0xFF00FF00);
    dest.CopyFromBitmap(source, c.Rect, c.X, c.Y);
    int copied = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) copied += dest.Pixel(x, y) != 0xFF00FF00u;
    EXPECT_EQ(copied, c.Copied) << c.Rect.Left << "," << c.Rect.Top << " at " << c.X << "," << c.Y;
  }
  dest.Clear(0xFF00FF00);
  dest.CopyFromBitmap(source, {0, 0, 4, 4}, 0, 0);
  // Blending over opaque green would have given an alpha of 0xFF; the source's 0x80 shows a plain
  // copy.
  EXPECT_EQ(dest.Pixel(1, 1) >> 24, 0x80u) << "copied, not blended";
}

TEST(FmxBitmapCodecs, SaveAndLoadByExtensionAndContent) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  TBitmap bitmap(5, 3);
  bitmap.Clear(0x80204060);
  for (const char* ext : {".png", ".bmp"}) {
    // The process id keeps test runs at the same time from using each other's files.
    const std::string file = (dir / ("vekt-fmx-" + std::to_string(getpid()) + ext)).string();
    bitmap.SaveToFile(file);
    TBitmap loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Width(), 5);
    const TAlphaColor p = loaded.Pixel(2, 1);
    // The tolerances allow for premultiplied colour, which loses precision at half alpha: green
    // 0x40 is stored as about 32 and scaled back on reading.
    EXPECT_NEAR(int(p >> 24), 0x80, 1) << ext;
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x40, 2) << ext;
    // A stream carries no extension, so the codec has to be found from the data itself.
    rtl::TFileStream stream(file, rtl::fmOpenRead);
    TBitmap byContent;
    byContent.LoadFromStream(stream);
    EXPECT_EQ(byContent.Height(), 3);
    std::filesystem::remove(file);
  }
  EXPECT_THROW(bitmap.SaveToFile((dir / "x.unknown").string()), rtl::Exception);
  rtl::TStringStream text("not an image");
  TBitmap none;
  EXPECT_THROW(none.LoadFromStream(text), rtl::Exception);
}

TEST(FmxBitmapCodecs, RegistryByExtension) {
  // Refuses every operation but reports a size of 7 by 9, by which the test can tell that a lookup
  // reached it.
  class TNullCodec : public TCustomBitmapCodec {
   public:
    TPointF GetImageSize(const std::string&) override { return {7, 9}; }
    bool IsValid(rtl::TStream&) override { return false; }
    bool LoadFromFile(const std::string&, TBitmapSurface&, int) override { return false; }
    bool LoadFromStream(rtl::TStream&, TBitmapSurface&, int) override { return false; }
    bool LoadThumbnailFromFile(const std::string&, float, float, bool, TBitmapSurface&) override { return false; }
    bool SaveToFile(const std::string&, const TBitmapSurface&, const TBitmapCodecSaveParams*) override { return false; }
    bool SaveToStream(rtl::TStream&, const TBitmapSurface&, const std::string&, const TBitmapCodecSaveParams*) override {
      return false;
    }
  };
  auto make = [] { return std::unique_ptr<TCustomBitmapCodec>(new TNullCodec); };
  ASSERT_TRUE(TBitmapCodecManager::RegisterBitmapCodecClass(".Null", "Null files", false, make));
  // Extensions are compared without regard to case, so ".null" is already taken by ".Null", and
  // the filter below lists it in lower case.
  EXPECT_FALSE(TBitmapCodecManager::RegisterBitmapCodecClass(".null", "again", false, make));
  EXPECT_EQ(TBitmapCodecManager::GetImageSize("a.NULL").Y, 9);
  EXPECT_NE(TBitmapCodecManager::GetFilterString().find("Null files (*.null)|*.null"), std::string::npos);
  TBitmapSurface surface;
  EXPECT_THROW(TBitmapCodecManager::SaveToFile("a.null", surface), rtl::Exception) << "cannot save";
  // The registry is shared by the whole process, so the codec is removed for the tests that
  // follow. Only the named extension goes; PNG remains.
  TBitmapCodecManager::UnregisterBitmapCodecClass(".NULL");
  EXPECT_FALSE(TBitmapCodecManager::CodecExists(".null"));
  EXPECT_TRUE(TBitmapCodecManager::CodecExists(".PNG"));
}

}  // namespace
}  // namespace vekt::platform::fmx
