/*
 * Checks the pictures an image list keeps at further widths: the byte layout of the stored
 * records, how reading treats damaged data, the ascending order of the widths and the image slots
 * inside one resolution. Images are filled with a single byte value, so Fills can tell from one
 * byte which image sits in which slot. Record, Compressed and Int32Bytes build records by hand,
 * apart from the code under test, and Written turns a whole list into bytes that can be compared
 * before and after a call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/ZLib.h"
#include "windows/ImageLists/ImageListResolutions.h"

namespace rtl = vekt::platform::rtl;
namespace pvcl = vekt::platform::vcl;
using vekt::vcl::TSVGImageListResolution;
using vekt::vcl::TSVGImageListResolutions;

namespace {

// A 32-bit premultiplied bitmap whose every byte is aFill.
rtl::RefPtr<pvcl::TBitmap> Filled(int aWidth, int aHeight, uint8_t aFill) {
  auto bitmap = rtl::MakeRef<pvcl::TBitmap>(aWidth, aHeight);
  bitmap->SetPixelFormat(pvcl::pf32bit);
  bitmap->SetAlphaFormat(pvcl::afPremultiplied);
  for (int y = 0; y < aHeight; ++y) std::memset(bitmap->ScanLine(y), aFill, size_t(aWidth) * 4);
  return bitmap;
}

// The first byte of every image of the resolution: which fill it holds.
std::vector<int> Fills(const TSVGImageListResolution& aResolution) {
  std::vector<int> fills;
  for (int i = 0; i < aResolution.GetCount(); ++i) fills.push_back(aResolution.ImageData(i)[0]);
  return fills;
}

// Builds a square resolution with one image per fill, in that order. The caller owns it until it
// is moved into a list by Insert.
std::unique_ptr<TSVGImageListResolution> Resolution(pvcl::TCustomImageList* aOwner, int aSide,
                                                    std::vector<uint8_t> aFills) {
  auto resolution = std::make_unique<TSVGImageListResolution>(aOwner, aSide, aSide);
  for (uint8_t fill : aFills) resolution->ImageAdd(*Filled(aSide, aSide, fill));
  return resolution;
}

std::string Written(const TSVGImageListResolutions& aList) {
  rtl::TStringStream stream;
  aList.Write(stream);
  return stream.DataString();
}

int32_t Int32At(const std::string& aBytes, size_t aOffset) {
  int32_t value;
  // Copied with memcpy because the offset need not be aligned for an int32_t. Host byte order is
  // used here as in Int32Bytes. The four bytes from aOffset on must lie inside the string.
  std::memcpy(&value, aBytes.data() + aOffset, 4);
  return value;
}

std::string Int32Bytes(int32_t aValue) { return std::string(reinterpret_cast<const char*>(&aValue), 4); }

std::string Compressed(const std::string& aBytes) {
  rtl::TStringStream packed;
  rtl::TZCompressionStream deflater(packed, rtl::TZCompressionLevel::zcMax);
  deflater.WriteBuffer(aBytes.data(), int64_t(aBytes.size()));
  // The deflater holds back data until Finish, so taking the stream's bytes earlier would give an
  // incomplete block.
  deflater.Finish();
  return packed.DataString();
}

// The length is needed: without it the string would stop at the first zero byte.
const std::string kSignature("\x32\x00\x33\x00", 4);

// One record of aCount images aSide square holding aPixels compressed.
std::string Record(int32_t aCount, int32_t aSide, const std::string& aPixels) {
  // The header is 20 bytes: signature, count, width, height and packed length, 4 each. aCount is
  // not checked against aPixels, which lets a case claim more or fewer images than it holds.
  const std::string packed = Compressed(aPixels);
  return kSignature + Int32Bytes(aCount) + Int32Bytes(aSide) + Int32Bytes(aSide) + Int32Bytes(int32_t(packed.size())) +
         packed;
}

}  // namespace

TEST(ImageListResolution, StoredBytesFollowTheRecordLayout) {
  auto owner = rtl::MakeRef<pvcl::TCustomImageList>(16, 16);
  TSVGImageListResolutions list;
  list.Insert(Resolution(owner.get(), 16, {1, 2, 3}));
  list.Insert(std::make_unique<TSVGImageListResolution>(owner.get(), 24, 24));

  const std::string bytes = Written(list);
  EXPECT_EQ(Int32At(bytes, 0), 2);
  EXPECT_EQ(bytes.substr(4, 4), kSignature);
  EXPECT_EQ(Int32At(bytes, 8), 3);
  EXPECT_EQ(Int32At(bytes, 12), 16);
  EXPECT_EQ(Int32At(bytes, 16), 16);
  const int32_t packedSize = Int32At(bytes, 20);
  ASSERT_GT(packedSize, 0);
  rtl::TStringStream packed(bytes.substr(24, size_t(packedSize)));
  rtl::TZDecompressionStream inflater(packed);
  // Three images of 16 * 16 * 4 = 1024 bytes make 3072. The larger buffer would show surplus bytes
  // if there were some.
  std::string pixels(4000, '\0');
  pixels.resize(size_t(inflater.Read(pixels.data(), int64_t(pixels.size()))));
  ASSERT_EQ(pixels.size(), 3072u);
  EXPECT_EQ(pixels, std::string(1024, '\1') + std::string(1024, '\2') + std::string(1024, '\3'));
  // The empty resolution is 16 bytes with no length field, and ends the data.
  const std::string empty = bytes.substr(24 + size_t(packedSize));
  EXPECT_EQ(empty, kSignature + Int32Bytes(0) + Int32Bytes(24) + Int32Bytes(24));
}

TEST(ImageListResolution, ReadingReplacesTheResolutionsWithTheStoredOnes) {
  auto owner = rtl::MakeRef<pvcl::TCustomImageList>(16, 16);
  TSVGImageListResolutions stored;
  stored.Insert(Resolution(owner.get(), 32, {7, 8}));
  stored.Insert(Resolution(owner.get(), 16, {5, 6}));
  const std::string bytes = Written(stored);

  TSVGImageListResolutions list;
  list.Insert(Resolution(owner.get(), 16, {9}));
  list.Insert(Resolution(owner.get(), 48, {9}));
  rtl::TStringStream stream(bytes);
  list.Read(stream, owner.get());
  ASSERT_EQ(list.GetCount(), 2);
  // Width 16 exists in both, and its old fill 9 must give way to 5 and 6; the old width 48 is
  // gone.
  EXPECT_EQ(list.Get(0)->GetWidth(), 16);
  EXPECT_EQ(Fills(*list.Get(0)), (std::vector<int>{5, 6}));
  EXPECT_EQ(list.Get(1)->GetWidth(), 32);
  EXPECT_EQ(Fills(*list.Get(1)), (std::vector<int>{7, 8}));
  EXPECT_EQ(Written(list), bytes);
  // The images read are whole: they can be taken out again.
  auto image = Filled(32, 32, 0);
  ASSERT_TRUE(list.Get(1)->GetBitmap(1, *image));
  // A row has 32 * 4 = 128 bytes, so byte 127 of row 31 is the very last one. It shows that the
  // image was read to its end.
  EXPECT_EQ(image->ScanLine(31)[127], 8);
}

TEST(ImageListResolution, CorruptDataRaisesAndLeavesTheListAsItWas) {
  const std::string pixels(2 * 4 * 4 * 4, '\x11');
  const std::string good = Record(2, 4, pixels);
  const std::string packed = Compressed(pixels);
  const std::string header2x4 = kSignature + Int32Bytes(2) + Int32Bytes(4) + Int32Bytes(4);
  // Reason is a part of the expected message. In the huge case both sides are at the allowed 16384
  // and the image count makes the product too large. Three claimed images need 192 bytes and find
  // 128; one needs 64 and finds too many. Two records of width 4 fail because equal widths are not
  // ascending.
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Reason;
  } cases[] = {
      {"empty", "", "truncated"},
      {"count only half there", std::string("\x01\x00", 2), "truncated"},
      {"negative record count", Int32Bytes(-1), "record count"},
      {"more records than bytes", Int32Bytes(100) + good, "record count"},
      {"truncated header", Int32Bytes(1) + good.substr(0, 18), "truncated"},
      {"wrong signature", Int32Bytes(1) + "\x32\x00\x34\x00" + good.substr(4), "signature"},
      {"negative image count", Int32Bytes(1) + kSignature + Int32Bytes(-2) + Int32Bytes(4) + Int32Bytes(4),
       "count is negative"},
      {"negative width", Int32Bytes(1) + kSignature + Int32Bytes(0) + Int32Bytes(-4) + Int32Bytes(4),
       "size is out of range"},
      {"side past 16384", Int32Bytes(1) + kSignature + Int32Bytes(0) + Int32Bytes(16385) + Int32Bytes(4),
       "size is out of range"},
      {"huge pixel count",
       Int32Bytes(1) + kSignature + Int32Bytes(0x7FFFFFFF) + Int32Bytes(16384) + Int32Bytes(16384) + Int32Bytes(8) +
           packed,
       "too many pixels"},
      {"length past the end", Int32Bytes(1) + header2x4 + Int32Bytes(int32_t(packed.size()) + 1) + packed,
       "compressed size"},
      {"negative length", Int32Bytes(1) + header2x4 + Int32Bytes(-1) + packed, "compressed size"},
      {"short zlib data",
       Int32Bytes(1) + header2x4 + Int32Bytes(int32_t(packed.size()) - 4) + packed.substr(0, packed.size() - 4),
       "zlib"},
      {"not zlib", Int32Bytes(1) + header2x4 + Int32Bytes(8) + "abcdefgh", "zlib"},
      {"inflates short",
       Int32Bytes(1) + kSignature + Int32Bytes(3) + Int32Bytes(4) + Int32Bytes(4) + Int32Bytes(int32_t(packed.size())) +
           packed,
       "shorter"},
      {"inflates long", Int32Bytes(1) + Record(1, 4, pixels), "longer"},
      {"widths not ascending", Int32Bytes(2) + good + good, "ascending"},
  };
  auto owner = rtl::MakeRef<pvcl::TCustomImageList>(16, 16);
  TSVGImageListResolutions list;
  list.Insert(Resolution(owner.get(), 16, {9, 10}));
  const std::string before = Written(list);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TStringStream stream(c.Bytes);
    try {
      list.Read(stream, owner.get());
      ADD_FAILURE() << "no exception";
    } catch (const rtl::EReadError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Invalid image-list resolution data: ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
    }
    // In the last case the first record is good and the second fails, so even a half-finished read
    // must leave no trace in the list.
    EXPECT_EQ(Written(list), before);
  }
  // The well-formed record the cases were cut from reads.
  rtl::TStringStream stream(Int32Bytes(1) + good);
  list.Read(stream, owner.get());
  EXPECT_EQ(Fills(*list.Get(0)), (std::vector<int>{0x11, 0x11}));
}

TEST(ImageListResolution, ResolutionsStayOrderedAndBestFitTakesTheNextWider) {
  auto owner = rtl::MakeRef<pvcl::TCustomImageList>(16, 16);
  TSVGImageListResolutions list;
  EXPECT_EQ(list.FindBestFit(16), nullptr);
  bool exists = true;
  // For a width that is missing, PositionOf gives the index at which it would be inserted, so 20
  // is placed at 0, in front of 24.
  EXPECT_EQ(list.PositionOf(24, exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(list.Insert(Resolution(owner.get(), 24, {})), 0);
  EXPECT_EQ(list.PositionOf(24, exists), 0);
  EXPECT_TRUE(exists);
  EXPECT_EQ(list.PositionOf(20, exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(list.Insert(Resolution(owner.get(), 20, {})), 0);
  EXPECT_EQ(list.Insert(Resolution(owner.get(), 48, {})), 2);
  EXPECT_EQ(list.Insert(Resolution(owner.get(), 16, {})), 0);

  // The widths are now 16, 20, 24, 48. The narrowest one that is at least as wide wins, so 30
  // takes 48; past the widest, as with 64, the widest is used.
  const struct { int Width, Expected; } fits[] = {{1, 16}, {16, 16}, {17, 20}, {30, 48}, {48, 48}, {64, 48}};
  for (const auto& fit : fits) EXPECT_EQ(list.FindBestFit(fit.Width)->GetWidth(), fit.Expected) << fit.Width;

  list.Delete(1);
  EXPECT_EQ(list.Get(1)->GetWidth(), 24);
  EXPECT_THROW(list.Delete(3), rtl::Exception);
  try {
    list.Get(-1);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Index out of bounds -1, count 3");
  }
}

TEST(ImageListResolution, ImageSlotsInsertMoveAndDelete) {
  auto owner = rtl::MakeRef<pvcl::TCustomImageList>(16, 16);
  auto resolution = Resolution(owner.get(), 8, {0, 1, 2});
  resolution->ImageDelete(1);
  EXPECT_EQ(Fills(*resolution), (std::vector<int>{0, 2}));
  resolution->ImageInsert(0, *Filled(8, 8, 5));
  resolution->ImageInsert(3, *Filled(8, 8, 6));
  EXPECT_EQ(Fills(*resolution), (std::vector<int>{5, 0, 2, 6}));
  // The target is the index after the move: 5 is taken out, leaving 0, 2, 6, and then put at 3.
  // Going from 3 to 1 moves it back between 0 and 2.
  resolution->ImageMove(0, 3, false);
  EXPECT_EQ(Fills(*resolution), (std::vector<int>{0, 2, 6, 5}));
  resolution->ImageMove(3, 1, false);
  EXPECT_EQ(Fills(*resolution), (std::vector<int>{0, 5, 2, 6}));
  resolution->ImageReplace(2, *Filled(8, 8, 7));
  resolution->AddBlankImages(2);
  EXPECT_EQ(Fills(*resolution), (std::vector<int>{0, 5, 7, 6, 0, 0}));

  try {
    // Index 6, the count, would append; 7 leaves a gap and raises. Replace and delete need an
    // existing slot and so fail at 6 already.
    resolution->ImageInsert(7, *Filled(8, 8, 1));
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Index out of bounds 7, count 6");
  }
  EXPECT_THROW(resolution->ImageReplace(6, *Filled(8, 8, 1)), rtl::Exception);
  EXPECT_THROW(resolution->ImageDelete(6), rtl::Exception);
  // -1 deletes all images instead of raising.
  resolution->ImageDelete(-1);
  EXPECT_EQ(resolution->GetCount(), 0);
}

TEST(ImageListResolution, BitmapsMustBe32BitOfTheResolutionSize) {
  auto owner = rtl::MakeRef<pvcl::TCustomImageList>(16, 16);
  auto resolution = Resolution(owner.get(), 8, {1});
  auto wrongSize = Filled(8, 9, 1);
  auto wrongDepth = Filled(8, 8, 1);
  wrongDepth->SetPixelFormat(pvcl::pf24bit);
  for (pvcl::TBitmap* bitmap : {wrongSize.get(), wrongDepth.get()}) {
    EXPECT_THROW(
        {
          try {
            resolution->SetImageData(0, *bitmap);
          } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid bitmap.");
            throw;
          }
        },
        rtl::Exception);
    EXPECT_THROW(resolution->ImageAdd(*bitmap), rtl::Exception);
    // A target of the wrong size or depth raises, while a missing index with a fitting bitmap,
    // below, just returns false.
    EXPECT_THROW(resolution->GetBitmap(0, *bitmap), rtl::Exception);
  }
  EXPECT_EQ(Fills(*resolution), (std::vector<int>{1}));
  auto image = Filled(8, 8, 0);
  EXPECT_FALSE(resolution->GetBitmap(1, *image));
}

TEST(ImageListResolution, AllocByBelowOneCountsAsOne) {
  for (int allocBy : {0, -3, 1, 4}) {
    SCOPED_TRACE(allocBy);
    auto owner = rtl::MakeRef<pvcl::TCustomImageList>(16, 16);
    // With a step of 1 the three images outgrow the storage repeatedly; with 4 they fit at once.
    // The pictures must come out the same.
    owner->SetAllocBy(allocBy);
    auto resolution = Resolution(owner.get(), 4, {1, 2, 3});
    EXPECT_EQ(Fills(*resolution), (std::vector<int>{1, 2, 3}));
    TSVGImageListResolution copy(owner.get(), 0, 0);
    // The copy starts at 0 x 0, so both its size and its images must come from Assign.
    copy.Assign(resolution.get());
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(Fills(copy), (std::vector<int>{1, 2, 3}));
  }
}
