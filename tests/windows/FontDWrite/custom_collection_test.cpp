/*
 * Loads font files from memory into custom font collections and checks what can be found in them
 * afterwards. File bytes go in through LoadBytes, a lookup by family name gives a face, and
 * outlines taken from that face show whether the data survived. Files that cannot be used are
 * counted through the log that the fixture shares among its collections. Further tests cover the
 * conversion to plain font data, the keys by which the font loader finds a collection's files, the
 * lifetime of font data, and use from two threads.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <thread>

#include "EngineFixture.h"

namespace vekt::test {
namespace {

class CustomCollection : public testing::Test {
 protected:
  static void SetUpTestSuite() { UseTestFonts(); }

  // The callback holds a pointer to the fixture, so a collection made here must not load files
  // after the test has ended. It also appends to Log without a lock, which limits it to one
  // thread.
  RefPtr<TSVGCustomFontCollectionDWrite> NewCollection() {
    RefPtr<TSVGCustomFontCollectionDWrite> collection = MakeRef<TSVGCustomFontCollectionDWrite>();
    collection->OnLog = [this](const std::string& aLine) { Log.push_back(aLine); };
    return collection;
  }

  std::vector<std::string> Log;
};

TEST_F(CustomCollection, TrueTypeWoffAndWoff2GiveIdenticalOutlines) {
  const std::string ttf = ReadFile(DejaVuSansPath());
  const std::string& woff2 = DejaVuSansWoff2();
  ASSERT_FALSE(woff2.empty());
  std::vector<std::vector<TSVGPathPoint>> outlines;
  for (const std::string& file : {ttf, fontbuilder::BuildWoff(ttf), woff2}) {
    RefPtr<TSVGCustomFontCollectionDWrite> collection = NewCollection();
    LoadBytes(*collection, file);
    ASSERT_EQ(collection->GetCount(), 1);
    RefPtr<ISVGFontFace> face = FaceOf(*collection, "DejaVu Sans");
    ASSERT_TRUE(face);
    std::vector<TSVGPathPoint> points;
    for (int32_t glyph : {36, 43, 72, 1000}) {
      const std::vector<TSVGPathPoint> outline = OutlineOf(*face, glyph, 20);
      points.insert(points.end(), outline.begin(), outline.end());
    }
    // Without a minimum of points, three empty outlines would compare as equal.
    ASSERT_GT(points.size(), 20u);
    outlines.push_back(std::move(points));
  }
  for (size_t i = 1; i < outlines.size(); ++i) {
    // Equal sizes are required before the loop indexes both lists. The coordinates are then
    // compared exactly, since packing a font as WOFF or WOFF2 must not move a point.
    ASSERT_EQ(outlines[i].size(), outlines[0].size());
    for (size_t p = 0; p < outlines[0].size(); ++p) {
      EXPECT_EQ(outlines[i][p].Kind, outlines[0][p].Kind);
      EXPECT_EQ(outlines[i][p].Point.X, outlines[0][p].Point.X);
      EXPECT_EQ(outlines[i][p].Point.Y, outlines[0][p].Point.Y);
    }
  }
  EXPECT_TRUE(Log.empty());
}

// Files that cannot be read are skipped with one log line each, also when
// only their content is damaged; the fonts loaded around them still load.
TEST_F(CustomCollection, UnreadableFilesAreSkippedWithOneLineEach) {
  const std::string ttf = ReadFile(DejaVuSansPath());
  std::string badWoff = fontbuilder::BuildWoff(ttf);
  // Offset 8 is the top byte of the big-endian length field, so flipping its lowest bit changes
  // the declared length by 16777216 while the rest of the file stays intact.
  badWoff[8] ^= 1;  // declared length no longer the file's
  std::string signatureOnly = "wOF2";
  // Strings with zero bytes are given their length, as a plain literal would end at the first
  // zero.
  const std::string damaged[] = {std::string("\x00\x01\x00\x00", 4), std::string("GIF89a-not-a-font"), badWoff,
                                 signatureOnly + std::string(40, '\0'),
                                 std::string("\x00\x01\x00\x00", 4) + std::string(60, '\xFF'),
                                 "OTTO" + std::string(60, '\0')};
  RefPtr<TSVGCustomFontCollectionDWrite> collection = NewCollection();
  // One damaged file goes in before the good font and the others after it, so a failure is shown
  // to harm neither later nor earlier loads.
  LoadBytes(*collection, damaged[0]);
  LoadBytes(*collection, ttf);
  for (size_t i = 1; i < std::size(damaged); ++i) LoadBytes(*collection, damaged[i]);
  EXPECT_EQ(collection->GetCount(), 1);
  EXPECT_EQ(Log.size(), std::size(damaged));
  // A path that cannot be opened is handled like damaged data: one more log line and no exception.
  collection->LoadFromFile("/nonexistent/font.ttf");
  EXPECT_EQ(Log.size(), std::size(damaged) + 1);
  EXPECT_TRUE(FaceOf(*collection, "DejaVu Sans"));
}

// A WOFF file whose flavour (the sfnt version it restores) is no font's.
std::string OtherFlavour(std::string aWoff) {
  // Bytes 4 to 7 follow the signature and hold the flavour. The replacement is also four bytes
  // long, so the declared file length still fits.
  aWoff.replace(4, 4, "true");
  return aWoff;
}

TEST_F(CustomCollection, ConversionReportsTheFlavourOfTheData) {
  const std::string ttf = ReadFile(DejaVuSansPath());
  struct TCase {
    std::string Bytes;
    TSVGMimeType Type;
  };
  for (const TCase& c : {TCase{ttf, mtFontTtf}, TCase{fontbuilder::BuildWoff(ttf), mtFontTtf},
                         TCase{DejaVuSansWoff2(), mtFontTtf}, TCase{OtherFlavour(fontbuilder::BuildWoff(ttf)), mtUnsupported},
                         TCase{"OTTO", mtUnsupported},
                         TCase{"ttcf" + std::string(20, '\0'), mtUnsupported}}) {
    platform::rtl::TMemoryStream source;
    // Writing leaves the stream at its end and it is not rewound, so the conversion has to find
    // the start of the data itself.
    source.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
    TSFNTFontStream destination;
    EXPECT_EQ(TSVGCustomFontCollectionDWrite::ConvertFontFile(source, destination), c.Type);
    if (c.Type != mtUnsupported) {
      EXPECT_GT(destination.Size(), 700000);
      // The result must be rewound, ready for a reader to start at its first byte.
      EXPECT_EQ(destination.Position(), 0);
    }
  }
}

TEST_F(CustomCollection, KeysAreNeverSharedAndAGoneCollectionRefusesItsKey) {
  RefPtr<TSVGCustomFontCollectionDWrite> first = NewCollection();
  RefPtr<TSVGCustomFontCollectionDWrite> second = NewCollection();
  // Keys are handed out in sequence, so this holds only while no other collection is created
  // between the two.
  EXPECT_EQ(second->GetKey(), first->GetKey() + 1);
  LoadBytes(*first, ReadFile(DejaVuSansPath()));
  // A loader key is two 32-bit values, the collection's key and the index of a file in it, hence
  // the size of 8 below.
  int32_t key[2] = {first->GetKey(), 0};
  RefPtr<dwrite::IDWriteFontFileStream> stream;
  EXPECT_EQ(TSVGFontLoader::Instance().CreateStreamFromKey(key, 8, stream), dwrite::S_OK);
  // Only one file was loaded, so index 1 is out of range.
  key[1] = 1;
  EXPECT_EQ(TSVGFontLoader::Instance().CreateStreamFromKey(key, 8, stream), dwrite::E_INVALIDARG);
  EXPECT_EQ(TSVGFontLoader::Instance().CreateStreamFromKey(key, 4, stream), dwrite::E_INVALIDARG);
  // The index is made valid again, which leaves the missing collection as the only reason for the
  // last refusal.
  key[1] = 0;
  first = nullptr;
  EXPECT_EQ(TSVGFontLoader::Instance().CreateStreamFromKey(key, 8, stream), dwrite::E_INVALIDARG);
}

TEST_F(CustomCollection, FontsLoadedAfterTheFirstLookupAppearAfterClear) {
  const std::string serif = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  RefPtr<TSVGCustomFontCollectionDWrite> collection = NewCollection();
  LoadBytes(*collection, ReadFile(DejaVuSansPath()));
  ASSERT_TRUE(FaceOf(*collection, "DejaVu Sans"));
  LoadBytes(*collection, serif);
  // The first lookup fixed the set of fonts, so the serif file is stored but not yet visible.
  EXPECT_FALSE(FaceOf(*collection, "DejaVu Serif"));
  // Clear drops the built set but not the loaded files: the next lookup builds it again with both
  // fonts.
  collection->Clear();
  EXPECT_TRUE(FaceOf(*collection, "DejaVu Serif"));
  EXPECT_TRUE(FaceOf(*collection, "DejaVu Sans"));
}

// The font data stays while a face made from it lives.
TEST_F(CustomCollection, FacesKeepTheirFontDataAfterTheCollectionIsGone) {
  RefPtr<TSVGCustomFontCollectionDWrite> collection = NewCollection();
  LoadBytes(*collection, ReadFile(DejaVuSansPath()));
  RefPtr<ISVGFontFace> face = FaceOf(*collection, "DejaVu Sans");
  ASSERT_TRUE(face);
  const std::vector<TSVGPathPoint> before = OutlineOf(*face, 43, 10);
  // This was the test's only reference to the collection; from here the face alone has to keep the
  // font data alive.
  collection = nullptr;
  const std::vector<TSVGPathPoint> after = OutlineOf(*face, 43, 10);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.back().Point.X, before.back().Point.X);
}

TEST_F(CustomCollection, CollectionsBuiltOnSeveralThreadsFindTheirOwnFonts) {
  const std::string sans = ReadFile(DejaVuSansPath());
  const std::string mono = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  auto work = [](const std::string* aFile, const char* aFamily, const char* aOther, int* aFound) {
    for (int i = 0; i < 8; ++i) {
      // Made directly and not through NewCollection, whose callback would let both threads append
      // to the fixture's Log.
      RefPtr<TSVGCustomFontCollectionDWrite> collection = MakeRef<TSVGCustomFontCollectionDWrite>();
      LoadBytes(*collection, *aFile);
      *aFound += FaceOf(*collection, aFamily) && !FaceOf(*collection, aOther);
    }
  };
  // Each thread writes its own counter, and both are read only after the joins, so no lock is
  // needed. A full count of 8 means that every round found its own family and not the other
  // thread's.
  int found[2] = {0, 0};
  std::thread a(work, &sans, "DejaVu Sans", "DejaVu Sans Mono", &found[0]);
  std::thread b(work, &mono, "DejaVu Sans Mono", "DejaVu Sans", &found[1]);
  a.join();
  b.join();
  EXPECT_EQ(found[0], 8);
  EXPECT_EQ(found[1], 8);
}

}  // namespace
}  // namespace vekt::test
