#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Filters/FilterImage.h"
#include "tests/Common/Filters/filter_fixture.h"
#include "tests/Common/Filters/recording_context.h"

namespace vekt::test {
namespace {

// 2 by 1 pictures: a red pixel, then a blue one.
const std::string kPng =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAD0lEQVR4nGP4z8DAwPAfAAcAAf9+CLHQAAAAAElFTkSu"
    "QmCC";
const std::string kGif = "data:image/gif;base64,R0lGODdhAgABAIEAAP8AAAAA/wAAAAAAACwAAAAAAgABAAAIBQABBAgIADs=";

const TPixel kRed{255, 255, 0, 0};
const TPixel kBlue{255, 0, 0, 255};

// Filter f over the whole 64 by 64 picture, on a rectangle that covers it.
std::string Whole(const std::string& aFilterBody, const std::string& aRest = "") {
  return "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64' "
         "color-interpolation-filters='sRGB'>" +
         aFilterBody + "</filter><rect id='r' width='64' height='64' filter='url(#f)'/>" + aRest;
}

// Counts the raster images the contexts of one paint decode.
class TDecodeCounter : public TSVGContextD2dWic {
 public:
  TDecodeCounter(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                 std::shared_ptr<int> aCount)
      : TSVGContextD2dWic(aWidth, aHeight, aColorSpace, aPremultiplied, bqHighQuality), Count(std::move(aCount)) {}
  using TSVGContextD2dWic::CreateRenderContext;
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override {
    return RefPtr<ISVGRenderContext>(new TDecodeCounter(aWidth, aHeight, aColorSpace, aPremultiplied, Count));
  }
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) override {
    ++*Count;
    return TSVGContextD2dWic::CreateRenderContext(aStream, aMimeType);
  }
  std::shared_ptr<int> Count;
};

using ImageTest = FilterTest;

TEST_F(ImageTest, RasterImagesFitTheSubregionCentredAndGifDrawsToo) {
  for (const std::string& image : {kPng, kGif}) {
    // 64 by 32 holds the 2 by 1 picture exactly.
    Load(Whole("<feImage x='0' y='0' width='64' height='32' href='" + image + "'/>"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 8, 16), kRed, 8)) << image.substr(0, 15);
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 56, 16), kBlue, 8)) << image.substr(0, 15);
    // In the whole square it is centred: 16 transparent rows above.
    Load(Whole("<feImage href='" + image + "'/>"));
    rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 8, 8).A, 0);
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 8, 32), kRed, 8));
    EXPECT_EQ(PixelAt(rc.get(), 56, 56).A, 0);
    EXPECT_TRUE(Log.empty()) << Log.front();
  }
}

TEST_F(ImageTest, ImageIsDecodedOnceAndLoadedAgainWhenItsHrefChanges) {
  Load(Whole("<feImage id='i' href='" + kPng + "'/>", "<defs><rect id='lime' width='10' height='10' fill='lime'/>"
                                                      "</defs>"));
  auto count = std::make_shared<int>(0);
  RefPtr<TDecodeCounter> rc = MakeRef<TDecodeCounter>(kSize, kSize, csSRGB, true, count);
  Paint(rc.get());
  Paint(rc.get());
  EXPECT_EQ(*count, 1);
  EXPECT_EQ(Get<TSVGFilterImage>("i").GetDataMimeType(), mtImgPng);

  // An element: drawn with the user-space origin at the subregion's corner.
  Get<TSVGFilterImage>("i").SetAttribute("href", "#lime");
  Get<TSVGFilterImage>("i").SetAttribute("x", "20");
  Get<TSVGFilterImage>("i").SetAttribute("y", "30");
  RefPtr<TSVGContextD2dWic> picture = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(picture.get(), 25, 35), TPixel{255, 0, 255, 0}));
  EXPECT_EQ(PixelAt(picture.get(), 5, 5).A, 0);
  EXPECT_EQ(PixelAt(picture.get(), 35, 35).A, 0);
  EXPECT_EQ(Get<TSVGFilterImage>("i").GetDataMimeType(), mtImgSvg);
}

TEST_F(ImageTest, ReferencesThatLeadBackAreRefusedWithOneLogLine) {
  // The element that feImage draws uses the same filter, or holds one that
  // does: the filter is left out and the object shows as it is drawn.
  for (const std::string& body :
       {Whole("<feImage href='#r'/><feFlood flood-color='red'/>"),
        std::string("<filter id='f' color-interpolation-filters='sRGB'><feImage href='#g'/>"
                    "<feFlood flood-color='red'/></filter>"
                    "<g id='g'><rect width='64' height='64' fill='blue' filter='url(#f)'/></g>")}) {
    Load(body);
    Paint();
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 10, 10).A, 255) << body;
    EXPECT_EQ(PixelAt(rc.get(), 10, 10).R, 0) << body;
    int lines = 0;
    for (const std::string& line : Log) lines += line.find("refused") != std::string::npos;
    EXPECT_EQ(lines, 1) << (Log.empty() ? "" : Log.front());
  }

  // A document whose feImage loads a document that loads it again.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vekt-feimage-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto document = [](const std::string& aOther) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>" +
           Whole("<feImage href='" + aOther + "'/>") + "</svg>";
  };
  std::ofstream(dir / "a.svg") << document("b.svg");
  std::ofstream(dir / "b.svg") << document("a.svg");
  Root->Clear();
  Log.clear();
  Doc = TestRootLoad(*Root, "file:" + (dir / "a.svg").string(), document("b.svg"));
  Paint();
  Paint();
  int lines = 0;
  for (const std::string& line : Log) lines += line.find("circular reference") != std::string::npos;
  EXPECT_EQ(lines, 1);
  std::filesystem::remove_all(dir);
}

TEST_F(ImageTest, ChainsOfPicturesNestABoundedDepthWithOneLogLineARender) {
  // Every outside resource is the document itself, under the name asked
  // for. A relative name with a folder resolves to a new, longer name in
  // each copy, so no copy is the same document as another: a chain, not a
  // cycle. The last copy is fetched, then refused.
  std::string text;
  int loads = 0;
  Root->SetOnLoadExternalResource([&](ISVGReferer*, const TSVGIri&, TStream& aStream, TSVGMimeType& aMimeType,
                                      bool& aLoaded) {
    ++loads;
    aStream.Write(text.data(), static_cast<int64_t>(text.size()));
    aMimeType = mtImgSvg;
    aLoaded = true;
  });
  // Within one document: filter k shows rect k + 1, which uses filter
  // k + 1, and only rect 0 is drawn itself.
  std::string chain = "<rect width='64' height='64' filter='url(#f0)'/><defs>";
  for (int i = 0; i < 40; ++i) {
    chain += "<filter id='f" + std::to_string(i) + "'><feImage href='#r" + std::to_string(i + 1) +
             "'/></filter><rect id='r" + std::to_string(i + 1) + "' width='64' height='64' filter='url(#f" +
             std::to_string(i + 1) + ")'/>";
  }
  chain += "</defs>";
  for (const std::string& body : std::vector<std::string>{Whole("<feImage href='d/copy.svg'/>"), Whole("<feImage href='d/copy.xml'/>"),
                                 Whole("<feImage href='d/copy.xml#r'/>"), chain}) {
    SCOPED_TRACE(body.substr(0, 160));
    text = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>" + body + "</svg>";
    loads = 0;
    Load(body);
    Paint();
    Paint();
    EXPECT_LE(loads, kMaxNestedImageDocuments + 1);
    int lines = 0;
    for (const std::string& line : Log) lines += line.find("nested") != std::string::npos;
    // At most one line a render; a refused load is not tried again.
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2) << (Log.empty() ? "" : Log.front());
  }
}

TEST_F(ImageTest, SvgDocumentIsFittedIntoTheSubregionOrItsOwnSize) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vekt-feimage-fit-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // A 2 by 1 picture like the raster ones, drawn 100 by 100 by itself.
  std::ofstream(dir / "pic.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' "
                                    "viewBox='0 0 2 1'><rect width='1' height='1' fill='red'/>"
                                    "<rect x='1' width='1' height='1' fill='blue'/></svg>";
  // The same picture with a size and no viewBox.
  std::ofstream(dir / "sized.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='1'>"
                                      "<rect width='1' height='1' fill='red'/>"
                                      "<rect x='1' width='1' height='1' fill='blue'/></svg>";
  auto loadBody = [&](const std::string& aBody) {
    Root->Clear();
    Log.clear();
    Doc = TestRootLoad(*Root, "file:" + (dir / "doc.svg").string(),
                       "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>" + aBody + "</svg>");
    return Paint();
  };
  auto load = [&](const std::string& aImage) { return loadBody(Whole(aImage)); };
  // Without a size of its own the picture meets the 64 by 64 subregion.
  RefPtr<TSVGContextD2dWic> rc = load("<feImage href='pic.svg'/>");
  EXPECT_EQ(PixelAt(rc.get(), 8, 8).A, 0);
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 8, 32), kRed));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 56, 32), kBlue));
  // With a width and height it is scaled into them from the corner.
  rc = load("<feImage href='pic.svg' x='0' y='0' width='32' height='16'/>");
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 8, 8), kRed));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 24, 8), kBlue));
  EXPECT_EQ(PixelAt(rc.get(), 40, 8).A, 0);
  // Without a viewBox its own size stands for one, as for an image element.
  rc = load("<feImage href='sized.svg' x='0' y='0' width='32' height='16'/>");
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 8, 8), kRed));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 24, 8), kBlue));
  EXPECT_EQ(PixelAt(rc.get(), 40, 8).A, 0);
  // The same subregion in bounding-box units, half the box wide and a
  // quarter high.
  rc = loadBody(
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64' primitiveUnits='objectBoundingBox' "
      "color-interpolation-filters='sRGB'><feImage href='pic.svg' x='0' y='0' width='0.5' height='0.25'/></filter>"
      "<rect id='r' width='64' height='64' filter='url(#f)'/>");
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 8, 8), kRed));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 24, 8), kBlue));
  EXPECT_EQ(PixelAt(rc.get(), 40, 8).A, 0);
  EXPECT_TRUE(Log.empty()) << Log.front();
  std::filesystem::remove_all(dir);
}

TEST_F(ImageTest, SvgElementOfTheDocumentKeepsItsOwnViewport) {
  // Placed at (8, 8) and 16 by 8 by itself, not fitted into the subregion.
  Load(Whole("<feImage href='#s'/>",
             "<defs><svg id='s' x='8' y='8' width='16' height='8' viewBox='0 0 2 1'>"
             "<rect width='1' height='1' fill='red'/><rect x='1' width='1' height='1' fill='blue'/></svg></defs>"));
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 12, 12), kRed));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 20, 12), kBlue));
  EXPECT_EQ(PixelAt(rc.get(), 12, 20).A, 0);
  EXPECT_EQ(PixelAt(rc.get(), 40, 40).A, 0);
  EXPECT_TRUE(Log.empty()) << Log.front();
}

TEST_F(ImageTest, PicturePlacedPastSinglePrecisionIsRefusedAndTheFilterGoesOn) {
  // Drawn, the picture would leave its buffer's context in an error state
  // and fail the whole drawing.
  Load(Whole("<feFlood flood-color='blue' result='b'/>"
             "<feImage x='-1e300' y='-1e300' width='1e308' height='1e308' preserveAspectRatio='none' href='" +
             kPng + "'/><feMerge><feMergeNode in='b'/><feMergeNode/></feMerge>"));
  RefPtr<TSVGContextD2dWic> rc;
  ASSERT_NO_THROW(rc = Paint());
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 32, 32), kBlue));
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_NE(Log[0].find("feImage: coordinates, sizes or transform out of range"), std::string::npos) << Log[0];
}

TEST_F(ImageTest, ElementsDrawnOnlyForTheirOwnReferencesGiveAnEmptyPicture) {
  // The picture of a mask, clip path, pattern, marker, defs or symbol is
  // empty, and the primitives after it still run; a group shows, and so does
  // a use of a symbol inside it.
  const std::string red = "<rect width='64' height='64' fill='red'/>";
  const std::vector<std::pair<std::string, bool>> cases{
      {"<mask id='x'>" + red + "</mask>", false},
      {"<clipPath id='x'>" + red + "</clipPath>", false},
      {"<pattern id='x' width='64' height='64' patternUnits='userSpaceOnUse'>" + red + "</pattern>", false},
      {"<marker id='x' markerWidth='64' markerHeight='64'>" + red + "</marker>", false},
      {"<defs id='x'>" + red + "</defs>", false},
      {"<defs><g id='x'>" + red + "</g></defs>", true},
      {"<symbol id='x'>" + red + "</symbol>", false},
      {"<defs><symbol id='s'>" + red + "</symbol><g id='x'><use href='#s'/></g></defs>", true},
  };
  for (const auto& [target, shown] : cases) {
    Load(Whole("<feFlood flood-color='blue' result='b'/><feImage href='#x'/>"
               "<feMerge><feMergeNode in='b'/><feMergeNode/></feMerge>",
               target));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 32, 32), shown ? kRed : kBlue)) << target;
  }
}

// Two groups whose feImages show each other (and one that shows its own
// group) must not keep each other alive: the primitives hold no count on
// the elements they show.
TEST_F(ImageTest, ShownElementsAreNotHeldByTheirFeImage) {
  Load("<g id='g1'><filter id='f1'><feImage href='#g2'/></filter><rect width='9' height='9' filter='url(#f1)'/></g>"
       "<g id='g2'><filter id='f2'><feImage href='#g1'/></filter><rect width='9' height='9' filter='url(#f2)'/>"
       "<filter id='f3'><feImage href='#g2'/></filter><rect width='9' height='9' filter='url(#f3)'/></g>");
  TSVGElement& g1 = Get<TSVGElement>("g1");
  TSVGElement& g2 = Get<TSVGElement>("g2");
  const auto before1 = g1.RefCount();
  const auto before2 = g2.RefCount();
  Paint();
  EXPECT_EQ(g1.RefCount(), before1);
  EXPECT_EQ(g2.RefCount(), before2);
}

class TurbulenceTest : public FilterTest {
 protected:
  TFilterCall OnlyCall(const std::string& aBody) {
    Load(aBody);
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
    Paint(rc.get());
    const std::vector<TFilterCall> calls = rc->Calls("FilterTurbulence");
    EXPECT_EQ(calls.size(), 1u) << aBody;
    return calls.empty() ? TFilterCall{} : calls[0];
  }
};

TEST_F(TurbulenceTest, ParametersReachTheOperation) {
  struct TCase {
    std::string Attrs;
    // fx, fy, octaves, seed, fractal, stitch
    std::vector<double> Args;
  };
  const std::vector<TCase> cases = {
      {"", {0, 0, 1, 0, 0, 0}},
      {"baseFrequency='0.05'", {0.05, 0.05, 1, 0, 0, 0}},
      {"baseFrequency='0.05 0.1' numOctaves='3' type='fractalNoise' stitchTiles='stitch'", {0.05, 0.1, 3, 0, 1, 1}},
      {"seed='2.7'", {0, 0, 1, 2, 0, 0}},
      {"seed='-2.7'", {0, 0, 1, -2, 0, 0}},
      {"seed='1e20' type='bogus'", {0, 0, 1, 2147483647, 0, 0}},
      // Past 2^24 the seed is first rounded to single precision.
      {"seed='16777219'", {0, 0, 1, 16777220, 0, 0}},
      {"seed='16777217.5'", {0, 0, 1, 16777218, 0, 0}},
      {"seed='-33554435'", {0, 0, 1, -33554436, 0, 0}},
      {"seed='2147483600'", {0, 0, 1, 2147483647, 0, 0}},
  };
  for (const TCase& test : cases) {
    const TFilterCall call = OnlyCall(Whole("<feTurbulence " + test.Attrs + "/>"));
    ASSERT_EQ(call.Args.size(), 16u);
    EXPECT_EQ(std::vector<double>(call.Args.begin() + 4, call.Args.begin() + 10), test.Args) << test.Attrs;
    EXPECT_FALSE(call.OutPremultiplied);
  }
  // Without a region of its own it fills the effects region, also after a
  // smaller primitive; the noise follows color-interpolation-filters.
  const TFilterCall call = OnlyCall(
      "<filter id='f'><feFlood x='20' y='20' width='5' height='5'/><feTurbulence/></filter>"
      "<rect x='10' y='10' width='40' height='40' filter='url(#f)'/>");
  EXPECT_EQ(std::vector<double>(call.Args.begin(), call.Args.begin() + 4), (std::vector<double>{6, 6, 54, 54}));
  EXPECT_EQ(call.OutColorSpace, csLinear);
}

// A negative frequency on either axis is an error: no noise is made and
// the result is transparent, also for fractal noise (whose zero frequency
// would be a grey).
TEST_F(TurbulenceTest, NegativeFrequencyGivesATransparentResult) {
  for (const char* attrs : {"baseFrequency='-0.05'", "baseFrequency='0.05 -0.01' type='fractalNoise'"}) {
    Load(Whole(std::string("<feTurbulence ") + attrs + "/>"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    for (int x : {5, 30, 60}) EXPECT_EQ(PixelAt(rc.get(), x, 30).A, 0) << attrs << " " << x;
  }
}

// The noise belongs to user space: a subregion that the effects region cuts
// short, or one that starts between pixels, shows the same noise where it
// is drawn, each pixel sampled at its corner.
TEST_F(TurbulenceTest, NoiseStaysInPlaceWhenTheSubregionIsCutOrOffTheGrid) {
  const std::string noise = "baseFrequency='0.07' numOctaves='2'";
  Load(Whole("<feTurbulence " + noise + " x='0' y='0' width='64' height='64'/>"));
  RefPtr<TSVGContextD2dWic> whole = Paint();
  for (const char* region : {"x='-20' y='-10' width='84' height='74'", "x='0.5' y='0.5' width='63.5' height='63.5'"}) {
    Load(Whole("<feTurbulence " + noise + " " + region + "/>"));
    RefPtr<TSVGContextD2dWic> part = Paint();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {40, 20}, {60, 60}})
      EXPECT_TRUE(PixelNear(PixelAt(part.get(), x, y), PixelAt(whole.get(), x, y), 1)) << region << " " << x << "," << y;
  }
}

// Stitched noise joins up where its tile repeats; plain noise jumps there.
TEST_F(TurbulenceTest, StitchedTilesJoinWithoutASeam) {
  auto seam = [&](const std::string& aStitch) {
    Load(Whole("<feTurbulence x='0' y='0' width='32' height='64' baseFrequency='0.06' numOctaves='2' " + aStitch +
               "/><feTile/>"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    // The jump across the seam (31 to 32) against the mean jump between
    // neighbouring columns inside the tile.
    double across = 0;
    double inside = 0;
    for (int y = 0; y < kSize; ++y) {
      across += std::abs(PixelAt(rc.get(), 31, y).A - PixelAt(rc.get(), 32, y).A);
      for (int x = 1; x < 31; ++x) inside += std::abs(PixelAt(rc.get(), x, y).A - PixelAt(rc.get(), x + 1, y).A);
    }
    return across / (inside / 30);
  };
  EXPECT_LT(seam("stitchTiles='stitch'"), 2.0);
  EXPECT_GT(seam(""), 3.0);
}

}  // namespace
}  // namespace vekt::test
