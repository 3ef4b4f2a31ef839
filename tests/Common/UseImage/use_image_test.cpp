#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Common/Render/Bitmap.h"
#include "Common/Render/MapData.h"
#include "Common/UseImage/UseImage.h"
#include "platform/codecs/ImageCodecs.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"
#include "tests/support/CpuTime.h"

namespace vekt::test {
namespace {

using platform::codecs::TImageFormat;
using platform::codecs::TRawImage;

constexpr int kSize = 64;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// ---------------------------------------------------------------------------
// Fixture files

// Straight BGRA pixels from a colour function of x and y (0xAARRGGBB).
TRawImage MakeImage(uint32_t aWidth, uint32_t aHeight, const std::function<uint32_t(uint32_t, uint32_t)>& aColor) {
  TRawImage image;
  image.Width = aWidth;
  image.Height = aHeight;
  image.Pixels.resize(size_t{aWidth} * aHeight * 4);
  for (uint32_t y = 0; y < aHeight; ++y) {
    for (uint32_t x = 0; x < aWidth; ++x) {
      const uint32_t c = aColor(x, y);
      uint8_t* p = &image.Pixels[(size_t{y} * aWidth + x) * 4];
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
      p[3] = c >> 24;
    }
  }
  return image;
}

// A 20 x 10 picture: red left half, blue right half.
TRawImage HalvesImage() {
  return MakeImage(20, 10, [](uint32_t x, uint32_t) { return x < 10 ? kRed : kBlue; });
}

std::string Encode(TImageFormat aFormat, const TRawImage& aImage) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!platform::codecs::EncodeImage(aFormat, aImage, bytes, error)) throw Exception("encode: " + error);
  return std::string(bytes.begin(), bytes.end());
}

// A GIF of up to four colours: a four-entry palette and LZW codes of
// three bits, with a clear code after every two pixels so that the code
// size never grows.
std::string Gif(const TRawImage& aImage) {
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
  for (size_t i = 0; i < aImage.Pixels.size(); i += 4) {
    const uint8_t* p = &aImage.Pixels[i];
    const uint32_t color = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    auto it = std::find(palette.begin(), palette.end(), color);
    if (it == palette.end()) it = palette.insert(palette.end(), color);
    indices.push_back(static_cast<uint8_t>(it - palette.begin()));
  }
  if (palette.size() > 4) throw Exception("too many colours for the test GIF");
  palette.resize(4);
  std::string gif = "GIF89a";
  auto word = [&gif](uint32_t v) {
    gif += static_cast<char>(v & 0xFF);
    gif += static_cast<char>((v >> 8) & 0xFF);
  };
  word(aImage.Width);
  word(aImage.Height);
  gif += '\x81';  // global palette of four entries
  gif += std::string(2, '\0');
  for (uint32_t color : palette) {
    gif += static_cast<char>((color >> 16) & 0xFF);
    gif += static_cast<char>((color >> 8) & 0xFF);
    gif += static_cast<char>(color & 0xFF);
  }
  gif += ',';
  word(0);
  word(0);
  word(aImage.Width);
  word(aImage.Height);
  gif += '\0';
  gif += '\x02';  // minimum code size: clear 4, end 5
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int count = 0;
  auto code = [&](uint32_t c) {
    bits |= c << count;
    count += 3;
    for (; count >= 8; count -= 8, bits >>= 8) data.push_back(bits & 0xFF);
  };
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 2 == 0) code(4);
    code(indices[i]);
  }
  code(5);
  if (count > 0) data.push_back(bits & 0xFF);
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    gif += static_cast<char>(n);
    gif.append(reinterpret_cast<const char*>(data.data() + i), n);
  }
  gif += '\0';
  gif += ';';
  return gif;
}

std::string Base64(const std::string& aBytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < aBytes.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(aBytes[i]) << 16;
    if (i + 1 < aBytes.size()) n |= static_cast<uint8_t>(aBytes[i + 1]) << 8;
    if (i + 2 < aBytes.size()) n |= static_cast<uint8_t>(aBytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < aBytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < aBytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

std::string Svg(const std::string& aBody) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>" + aBody + "</svg>";
}

// The same halves as HalvesImage, drawn by an SVG document.
std::string HalvesSvg(const std::string& aPreserveAspectRatio) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' viewBox='0 0 20 10' "
         "preserveAspectRatio='" + aPreserveAspectRatio + "'>"
         "<rect width='10' height='10' fill='#FF0000'/><rect x='10' width='10' height='10' fill='#0000FF'/></svg>";
}

// ---------------------------------------------------------------------------
// Fixture

class UseImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Dir = std::filesystem::temp_directory_path() /
          ("vekt-use-image-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Dir);
    Root = MakeRef<TTestSVGRoot>();
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { Log.push_back(aMsg); });
  }

  void TearDown() override {
    Root = nullptr;
    Doc = nullptr;
    std::error_code error;
    std::filesystem::remove_all(Dir, error);
  }

  std::string PathOf(const std::string& aName) const { return (Dir / aName).string(); }

  void WriteFile(const std::string& aName, const std::string& aBytes) const {
    std::ofstream(PathOf(aName), std::ios::binary) << aBytes;
  }

  // Loads the main document as the file main.svg of the fixture folder.
  void Load(const std::string& aBody) {
    Doc = TestRootLoad(*Root, "file:" + PathOf("main.svg"), Svg(aBody));
  }

  RefPtr<TSVGContextD2dWic> Paint() {
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(kSize, kSize, csSRGB, true, bqHighQuality);
    EXPECT_TRUE(rc->BeginScene());
    rc->Clear(0);
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
    rc->EndScene();
    return rc;
  }

  template <class T = TSVGObject>
  T& Get(const std::string& aID) {
    return TestElement<T>(*Doc, aID);
  }

  bool Logged(const std::string& aText) const {
    for (const std::string& line : Log) {
      if (line.find(aText) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path Dir;
  RefPtr<TTestSVGRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
  std::vector<std::string> Log;
};

// Premultiplied 0xAARRGGBB of one pixel.
uint32_t PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
  TSVGMapGuard map(aBitmap);
  if (!map.Map(maRead)) return 0xDEADBEEF;
  return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
}

// 'R' red, 'B' blue, 'G' green, '.' transparent, '?' anything else.
char Classify(uint32_t aPixel) {
  const int a = aPixel >> 24, r = (aPixel >> 16) & 0xFF, g = (aPixel >> 8) & 0xFF, b = aPixel & 0xFF;
  if (a < 16) return '.';
  if (a < 200) return '?';
  if (r > 180 && g < 70 && b < 70) return 'R';
  if (b > 180 && r < 70 && g < 70) return 'B';
  if (g > 100 && r < 70 && b < 70) return 'G';
  return '?';
}

// The classes of the pixels at the given points.
std::string Probe(ISVGBitmap* aBitmap, const std::vector<std::pair<int, int>>& aPoints) {
  std::string result;
  for (const auto& [x, y] : aPoints) result += Classify(PixelAt(aBitmap, x, y));
  return result;
}

// Expects every cell of a 10 x 10 grid of aSide-pixel cells to hold the
// same pixels as the first.
void ExpectCellsMatchTheFirst(ISVGBitmap* aBitmap, int aSide) {
  for (int cell = 1; cell < 100; ++cell) {
    const int left = cell % 10 * aSide, top = cell / 10 * aSide;
    int differing = 0;
    for (int y = 0; y < aSide; ++y) {
      for (int x = 0; x < aSide; ++x) differing += PixelAt(aBitmap, left + x, top + y) != PixelAt(aBitmap, x, y);
    }
    EXPECT_EQ(differing, 0) << "cell " << cell;
  }
}

// Four points down the column x = 5 and four along the row y = 20 of a
// 40 x 40 viewport at the origin.
const std::vector<std::pair<int, int>> kColumn = {{5, 5}, {5, 15}, {5, 25}, {5, 35}};
const std::vector<std::pair<int, int>> kRow = {{5, 20}, {15, 20}, {25, 20}, {35, 20}};

// ---------------------------------------------------------------------------
// use

TEST_F(UseImageTest, UseDrawsItsTargetAtItsOffsetWithACachePerPath) {
  Load("<defs><g id='g'><rect id='r' width='10' height='10' fill='#0000FF'/></g></defs>"
       "<rect id='plain' x='50' y='0' width='4' height='4' fill='#0000FF'/>"
       "<use id='u1' href='#g' x='5' y='5'/>"
       "<use id='u2' xlink:href='#g' x='30' y='30'/>"
       "<use id='u3' href='#plain' x='0' y='50'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Probe(rc.get(), {{10, 10}, {35, 35}, {52, 52}, {52, 2}, {2, 2}, {20, 20}, {52, 40}}), "BBBB...");
  // One cache of the group per use that shows it.
  EXPECT_EQ(Get("g").GetCacheList().size(), 2u);

  // Hits go to the target's content along either path.
  EXPECT_EQ(Root->ObjectAtPt({10, 10}, false).get(), static_cast<ISVGObject*>(&Get("r")));
  EXPECT_EQ(Root->ObjectAtPt({35, 35}, false).get(), static_cast<ISVGObject*>(&Get("r")));
  EXPECT_EQ(Root->ObjectAtPt({20, 20}, false), nullptr);
  // Events reach it too, and bubble through the use that shows it.
  Root->SetRenderOptions({sroClippath, sroEvents});
  Paint();
  RefPtr<ISVGEventManager> events = Root->GetEventManager();
  Root->InitMouseMove({}, 35, 35, 35, 35);
  Root->EventCapture();
  EXPECT_EQ(events->GetTarget().get(), static_cast<ISVGElement*>(&Get("r")));
  const auto& path = events->GetElementList();
  EXPECT_NE(std::find(path.begin(), path.end(), RefPtr<ISVGElement>(&Get("u2"))), path.end());
  EXPECT_EQ(std::find(path.begin(), path.end(), RefPtr<ISVGElement>(&Get("u1"))), path.end());

  // A change of the shared target shows through both uses.
  Get("r").SetAttribute("fill", "#FF0000");
  rc = Paint();
  EXPECT_EQ(Probe(rc.get(), {{10, 10}, {35, 35}}), "RR");

  // So does a new target.
  auto& u2 = Get<TSVGUse>("u2");
  u2.SetHRef(TSVGIri::Create("#plain"));
  u2.SetX(SVGDim(-30));
  u2.SetY(SVGDim(40));
  rc = Paint();
  EXPECT_EQ(Probe(rc.get(), {{10, 10}, {35, 35}, {22, 42}}), "R.B");
  EXPECT_EQ(Get("g").GetCacheList().size(), 1u);
}

// A use's clip path and mask lie in its space moved by its x, y, as the
// content is: the part of the content they leave shows.
TEST_F(UseImageTest, ClipPathAndMaskOfAUseMoveWithItsOffset) {
  struct TCase {
    const char* Applied;
    const char* Expected;
  };
  const TCase cases[] = {
      {"clip-path='url(#square)'", "B.."},
      {"clip-path='url(#round)'", "B.."},
      {"mask='url(#m)'", "B.."},
      // Turned about the content's middle, the clipped corner goes opposite.
      {"clip-path='url(#square)' transform='rotate(180 30 30)'", ".B."},
  };
  for (const auto& [applied, expected] : cases) {
    SCOPED_TRACE(applied);
    Root->Clear();
    Load("<defs><clipPath id='square'><rect width='10' height='10'/></clipPath>"
         "<clipPath id='round'><circle cx='5' cy='5' r='5'/></clipPath>"
         "<mask id='m' maskUnits='userSpaceOnUse'><rect width='10' height='10' fill='white'/></mask>"
         "<rect id='t' width='20' height='20' fill='#0000FF'/></defs>"
         "<use href='#t' x='20' y='20' " + std::string(applied) + "/>");
    EXPECT_EQ(Probe(Paint().get(), {{25, 25}, {35, 35}, {5, 5}}), expected);
  }
}

// Clip paths, masks, patterns, markers and defs are drawn only for what
// names them as such: a use of one shows nothing, while a use of a shape
// inside one shows the shape.
TEST_F(UseImageTest, UseOfAnElementDrawnOnlyByReferenceShowsNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"<clipPath id='t'><rect id='r' width='20' height='20' fill='#0000FF'/></clipPath>", "."},
      {"<mask id='t'><rect id='r' width='20' height='20' fill='#0000FF'/></mask>", "."},
      {"<pattern id='t' width='20' height='20'><rect id='r' width='20' height='20' fill='#0000FF'/></pattern>", "."},
      {"<marker id='t'><rect id='r' width='20' height='20' fill='#0000FF'/></marker>", "."},
      {"<defs id='t'><rect id='r' width='20' height='20' fill='#0000FF'/></defs>", "."},
      {"<symbol id='t'><rect id='r' width='20' height='20' fill='#0000FF'/></symbol>", "B"},
  };
  for (const auto& [holder, expected] : cases) {
    SCOPED_TRACE(holder);
    Root->Clear();
    Load(std::string(holder) + "<use href='#t' x='10' y='10'/><use href='#r' x='40' y='40'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Probe(rc.get(), {{15, 15}}), expected);
    EXPECT_EQ(Probe(rc.get(), {{45, 45}}), "B");
  }
}

TEST_F(UseImageTest, UseOfSymbolAndSvgGetsAViewportFromTheUse) {
  struct TCase {
    const char* Name;
    const char* Use;
    std::vector<std::pair<int, int>> Points;
    const char* Expected;
  };
  const TCase cases[] = {
      // No size on the use: the symbol fills 100% of the viewport.
      {"symbol 100%", "<use href='#s'/>", {{2, 2}, {60, 60}}, "BB"},
      // 20 units and a viewBox of 10: the content doubles.
      {"symbol sized", "<use href='#s' x='10' y='10' width='20' height='20'/>", {{12, 12}, {28, 28}, {32, 32}, {8, 8}}, "BB.."},
      // Without a viewBox the symbol's content keeps its size.
      {"symbol without viewBox", "<use href='#t' width='40' height='40'/>", {{5, 5}, {15, 15}}, "B."},
      // An svg target keeps its own position and size ...
      {"svg own size", "<use href='#inner'/>", {{12, 12}, {18, 18}, {22, 22}}, "BB."},
      // ... unless the use sets a size.
      {"svg sized by use", "<use href='#inner' width='40' height='40'/>", {{12, 12}, {45, 45}, {52, 52}}, "BB."},
      // A negative size on the use is an error: the svg keeps its own size,
      // the symbol is not drawn.
      {"svg, negative use width", "<use href='#inner' width='-40'/>", {{12, 12}, {18, 18}, {22, 22}, {5, 5}},
       "BB.."},
      {"symbol, negative use height", "<use href='#s' width='20' height='-20'/>", {{10, 30}, {2, 2}, {10, 50}},
       "..."},
      {"symbol, negative use width", "<use href='#s' width='-20'/>", {{2, 2}, {60, 60}}, ".."},
      {"symbol without viewBox, negative use width", "<use href='#t' width='-40' height='40'/>", {{5, 5}}, "."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Root->Clear();
    Load(std::string("<defs>"
                     "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10' fill='#0000FF'/></symbol>"
                     "<symbol id='t'><rect width='10' height='10' fill='#0000FF'/></symbol>"
                     "<svg id='inner' x='10' y='10' width='10' height='10' viewBox='0 0 10 10'>"
                     "<rect width='10' height='10' fill='#0000FF'/></svg>"
                     "</defs>") +
         c.Use);
    EXPECT_EQ(Probe(Paint().get(), c.Points), c.Expected);
  }
}

TEST_F(UseImageTest, ReferencesThatLeadBackAreRefusedAndLogged) {
  WriteFile("other.svg", Svg("<g id='o'><use href='main.svg#m'/></g>"));
  WriteFile("b.svg", Svg("<rect width='64' height='4' fill='#0000FF'/><image y='10' width='40' height='40' href='main.svg'/>"));
  struct TCase {
    const char* Name;
    const char* Body;
  };
  const TCase cases[] = {
      {"use of itself", "<use id='u' href='#u'/>"},
      {"use of an ancestor", "<g id='m'><use href='#m' x='20'/></g>"},
      {"mutual uses",
       "<defs><g id='a'><use href='#b' x='10'/></g><g id='b'><use href='#a' x='10'/></g></defs><use href='#a'/>"},
      {"through another document", "<g id='m'><use href='other.svg#o' x='20'/></g>"},
      {"image of an ancestor", "<g id='m'><image href='#m' width='10' height='10'/></g>"},
      {"image of its own file", "<image href='main.svg' width='10' height='10'/>"},
      {"images of each other's files", "<image href='b.svg' width='64' height='64'/>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Root->Clear();
    const std::string body = std::string("<rect x='60' y='60' width='4' height='4' fill='#0000FF'/>") + c.Body;
    WriteFile("main.svg", Svg(body));
    Load(body);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(Logged("Circular")) << (Log.empty() ? "" : Log.front());
    // The rest of the drawing is there.
    EXPECT_EQ(Classify(PixelAt(rc.get(), 62, 62)), 'B');
    // Refused once, not on every paint.
    const size_t lines = Log.size();
    Paint();
    EXPECT_EQ(Log.size(), lines);
  }
}

TEST_F(UseImageTest, DeepAndExplodingReferencesAreRefused) {
  // A chain of uses, each showing the group of the one before.
  auto chain = [](int aLength) {
    std::string body = "<defs><g id='g0'><rect width='10' height='10' fill='#0000FF'/></g>";
    for (int i = 1; i <= aLength; ++i)
      body += "<g id='g" + std::to_string(i) + "'><use href='#g" + std::to_string(i - 1) + "'/></g>";
    return body + "</defs><use href='#g" + std::to_string(aLength) + "'/>";
  };
  // Editors write clones of clones: chains forty deep occur in real artwork.
  for (int length : {8, 40}) {
    SCOPED_TRACE(length);
    Root->Clear();
    Load(chain(length));
    EXPECT_EQ(Classify(PixelAt(Paint().get(), 5, 5)), 'B');
    EXPECT_TRUE(Log.empty()) << Log.front();
  }

  Root->Clear();
  Load(chain(TSVGReferencing::kMaxReferenceDepth + 5));
  EXPECT_EQ(Classify(PixelAt(Paint().get(), 5, 5)), '.');
  EXPECT_TRUE(Logged("References nested more than " + std::to_string(TSVGReferencing::kMaxReferenceDepth) + " deep"));

  // Ten uses of ten uses of ... nine levels deep would draw 10^9 rectangles.
  Log.clear();
  Root->Clear();
  std::string body = "<defs><g id='g0'><rect width='1' height='1' fill='#0000FF'/></g>";
  for (int i = 1; i <= 9; ++i) {
    body += "<g id='g" + std::to_string(i) + "'>";
    for (int j = 0; j < 10; ++j) body += "<use href='#g" + std::to_string(i - 1) + "'/>";
    body += "</g>";
  }
  Load(body + "</defs><use href='#g9'/>");
  const testing_support::TCpuStopwatch work;
  Paint();
  EXPECT_LT(work.Seconds(), 20);
  EXPECT_TRUE(Logged("Render stopped: more than 500000 elements drawn"));

  // Images of files that show images of further files, each file new. A
  // file without the .svg ending is read as a document too: it is counted
  // the same, or a loader that answers every name would let each document
  // name the next for as deep as the element nesting allows.
  for (const std::string ending : {".svg", ""}) {
    SCOPED_TRACE(ending);
    Log.clear();
    Root->Clear();
    for (int i = 1; i <= 12; ++i)
      WriteFile("d" + std::to_string(i) + ending,
                Svg("<image width='64' height='64' href='d" + std::to_string(i + 1) + ending + "'/>"));
    Load("<image width='64' height='64' href='d1" + ending + "'/>");
    Paint();
    EXPECT_TRUE(Logged("Pictures nested more than 8 deep"));
  }
}

// A document that shows aCount pictures of a/p.svg side by side under a
// blue square. Served for every name, each picture is of a document one
// folder deeper, new each time: a chain that fans out aCount-fold at every
// level until the nesting bound. The pictures share the lower half of the
// document; each has its square at its top left.
std::string FanOutSvg(int aCount) {
  const int side = 64 / aCount;
  std::string body = "<rect width='" + std::to_string(side / 2) + "' height='" + std::to_string(side / 2) +
                     "' fill='#0000FF'/>";
  for (int i = 0; i < aCount; ++i)
    body += "<image x='" + std::to_string(i * side) + "' y='32' width='" + std::to_string(side) +
            "' height='32' preserveAspectRatio='none' href='a/p.svg'/>";
  return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>" + body + "</svg>";
}

TEST_F(UseImageTest, LoadingPicturesCountsAgainstTheRenderBudget) {
  std::string served;
  int loads = 0;
  int deepest = 0;
  Root->SetOnLoadExternalResource([&](ISVGReferer*, const TSVGIri& aIri, platform::rtl::TStream& aStream,
                                      TSVGMimeType&, bool& aLoaded) {
    ++loads;
    const std::string& path = aIri.GetPath();
    int depth = 0;
    for (size_t at = path.find("/a/"); at != std::string::npos; at = path.find("/a/", at + 1)) ++depth;
    deepest = std::max(deepest, depth);
    aStream.Write(served.data(), static_cast<int64_t>(served.size()));
    aLoaded = true;
  });
  auto render = [&](int aCount) {
    served = FanOutSvg(aCount);
    loads = 0;
    deepest = 0;
    Log.clear();
    Root->Clear();
    Doc = TestRootLoad(*Root, "file:" + PathOf("main.svg"), served);
    return Paint();
  };

  // Two pictures a level: every one is drawn where it belongs, down to the
  // bound, where the document that would nest too deeply is not even read.
  RefPtr<TSVGContextD2dWic> rc = render(2);
  EXPECT_EQ(Probe(rc.get(), {{1, 1}, {1, 33}, {33, 33}, {1, 49}, {17, 49}, {33, 49}, {49, 49}}), "BBBBBBB");
  EXPECT_TRUE(Logged("Pictures nested more than 8 deep"));
  EXPECT_FALSE(Logged("Render stopped"));
  EXPECT_EQ(deepest, TSVGImage::kMaxNestedDocuments);
  // 2 + 4 + ... + 2^8 documents.
  EXPECT_EQ(loads, (1 << (TSVGImage::kMaxNestedDocuments + 1)) - 2);

  // Ten a level would be 10^8 pictures. Each document loaded counts
  // against the render's budget, at least its elements (twelve), so the
  // render stops after a bounded number of them.
  TSVGRenderLimits limits;
  limits.DrawnElements = 60000;
  limits.DrawnElementsPerElement = 0;
  Root->SetRenderLimits(limits);
  const testing_support::TCpuStopwatch work;
  render(10);
  EXPECT_LT(work.Seconds(), 5);
  EXPECT_TRUE(Logged("Render stopped: more than 60000 elements drawn"));
  EXPECT_LE(loads, 60000 / 12);
  EXPECT_EQ(deepest, TSVGImage::kMaxNestedDocuments);

  // A document of much markup, shown a hundred times, is read and parsed
  // for each picture: its size counts, a unit for each KiB.
  served = "<svg xmlns='http://www.w3.org/2000/svg'><desc>" + std::string(1000 * 1024, 'x') +
           "</desc><rect width='10' height='10'/></svg>";
  std::string sheet;
  for (int i = 0; i < 100; ++i) sheet += "<image width='1' height='1' href='big.svg'/>";
  loads = 0;
  Log.clear();
  Root->Clear();
  Load(sheet);
  Paint();
  EXPECT_TRUE(Logged("Render stopped: more than 60000 elements drawn"));
  EXPECT_LE(loads, 60000 / 1000 + 1);
}

// One picture shown many times (a sheet of icons) is drawn the same in
// every place, well within the budget.
TEST_F(UseImageTest, OnePictureShownAHundredTimesDrawsTheSameEverywhere) {
  std::string icon = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>";
  for (int i = 0; i < 8; ++i)
    icon += "<rect x='" + std::to_string(i) + "' y='" + std::to_string(i) + "' width='" + std::to_string(16 - 2 * i) +
            "' height='" + std::to_string(16 - 2 * i) + "' fill='" + (i % 2 ? "#0000FF" : "#FF0000") + "'/>";
  icon += "<circle cx='8' cy='8' r='3' fill='#00FF00' fill-opacity='0.5'/></svg>";
  WriteFile("icon.svg", icon);
  std::string body;
  for (int i = 0; i < 100; ++i)
    body += "<image x='" + std::to_string(i % 10 * 16) + "' y='" + std::to_string(i / 10 * 16) +
            "' width='16' height='16' href='icon.svg'/>";
  Load(body);

  const testing_support::TCpuStopwatch work;
  RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(160, 160, csSRGB, true, bqHighQuality);
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(0);
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 160, 160));
  rc->EndScene();
  EXPECT_LT(work.Seconds(), 2);
  EXPECT_TRUE(Log.empty()) << Log.front();

  EXPECT_EQ(Probe(rc.get(), {{0, 0}, {1, 1}, {2, 2}}), "RBR");
  ExpectCellsMatchTheFirst(rc.get(), 16);
}

TEST_F(UseImageTest, MissingReferencesAreLookedUpOncePerChange) {
  int loads = 0;
  Root->SetOnLoadExternalResource([&loads](ISVGReferer*, const TSVGIri&, platform::rtl::TStream&, TSVGMimeType&,
                                           bool&) { ++loads; });
  Load("<use id='u' href='missing.svg#x'/><image id='i' href='missing.png' width='10' height='10'/>"
       "<use id='later' href='#l' x='20'/><use id='file' href='other.svg'/>");
  Paint();
  Paint();
  EXPECT_EQ(loads, 2);
  // A use of a whole file names no element: nothing to load or draw.
  EXPECT_TRUE(Get("file").IsEmpty(Root.get()));

  // A change of the root's version tries again.
  Root->SetRenderOptions({sroClippath, sroFilters});
  Paint();
  EXPECT_EQ(loads, 4);
  // So does a change of the href.
  Get<TSVGImage>("i").SetHRef(TSVGIri::Create("missing2.png"));
  Paint();
  EXPECT_EQ(loads, 5);

  // A target that appears is found after the next change; one that goes
  // away is shown no longer.
  RefPtr<IXMLNode> rect = Doc->GetDocumentElement()->AddChild("rect", SSVGNamespaceURI);
  rect->SetAttribute("id", "l");
  rect->SetAttribute("width", "10");
  rect->SetAttribute("height", "10");
  rect->SetAttribute("fill", "#0000FF");
  Root->SetRenderOptions({sroClippath});
  EXPECT_EQ(Probe(Paint().get(), {{25, 5}}), "B");
  Doc->GetDocumentElement()->GetChildNodes()->Remove(rect);
  EXPECT_EQ(Probe(Paint().get(), {{25, 5}}), ".");
}

// A cycle closed after a draw, by an href or by an element moved below the
// target (also where it is not drawn, such as a switch branch not taken),
// refuses the use as a first draw would; undone, the use shows again.
TEST_F(UseImageTest, CyclesMadeAfterADrawAreRefused) {
  const std::string body =
      "<defs><symbol id='s'><use id='inner'/><switch><g id='branch' systemLanguage='zz'/><g/></switch>"
      "<rect width='10' height='10' fill='#0000FF'/></symbol>"
      "<symbol id='outer'><use id='u' href='#s'/></symbol>"
      "<g id='spare'><use href='#u'/></g></defs>"
      "<use href='#outer' x='5' y='5'/>";
  auto move = [&](const char* aID, IXMLNode* aParent) { aParent->GetChildNodes()->Add(RefPtr<IXMLNode>(&Get(aID))); };
  struct TCase {
    const char* Name;
    std::function<void()> Close;
    std::function<void()> Open;
  };
  const TCase cases[] = {
      {"element moved below the target", [&] { move("spare", &Get("s")); },
       [&] { move("spare", Doc->GetDocumentElement().get()); }},
      {"element moved into a switch branch not taken", [&] { move("spare", &Get("branch")); },
       [&] { move("spare", Doc->GetDocumentElement().get()); }},
      {"href set", [&] { Get("inner").SetAttribute("href", "#u"); },
       [&] { Get("inner").SetAttribute("href", std::nullopt); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Root->Clear();
    Load(body);
    const uint32_t loaded = Doc->GetReferenceVersion();
    EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), "B");
    // Drawing changes no reference, so the uses are not checked again.
    EXPECT_EQ(Doc->GetReferenceVersion(), loaded);
    c.Close();
    EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), ".");
    EXPECT_TRUE(Logged("Circular"));
    c.Open();
    EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), "B");
  }
}

// A found target is held until ids change: an id taken away, or given to an
// element earlier in the document, makes the use show what its href names
// now.
TEST_F(UseImageTest, UseFollowsIdChangesAfterItWasDrawn) {
  Load("<defs><rect id='a' width='10' height='10' fill='#0000FF'/>"
       "<rect id='b' width='10' height='10' fill='#FF0000'/></defs>"
       "<use id='u' href='#t' x='5' y='5'/>");
  TSVGElement& a = Get("a");
  TSVGElement& b = Get("b");
  a.SetAttribute("id", "t");
  EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), "B");
  a.SetAttribute("id", "a");
  EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), ".");
  b.SetAttribute("id", "t");
  EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), "R");
  // Of two elements with the id, the one that had it first is shown until
  // it gives the id up.
  a.SetAttribute("id", "t");
  EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), "R");
  b.SetAttribute("id", "b");
  EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), "B");
}

// An id taken away after a draw, or changed on the DOM of an element never
// drawn (its typed attributes not yet built), moves the element in the id
// index: the use shows what a fresh draw of the changed document shows.
TEST_F(UseImageTest, UseFollowsIdsRemovedOrChangedOnTheDom) {
  const std::string blue = "<defs><rect id='t' width='10' height='10' fill='#0000FF'/></defs>";
  const std::string hidden = "<symbol><g id='g'><rect width='10' height='10' fill='#FF0000'/></g></symbol>";
  auto element = [&](const char* aID) -> TSVGElement& { return Get<TSVGElement>(aID); };
  auto idNode = [&](const char* aID) { return RefPtr<IXMLNode>(element(aID).FindAttributeNode("id")); };
  struct TCase {
    const char* Name;
    std::string Body;
    std::function<void()> Change;
    const char* After;
  };
  const TCase cases[] = {
      {"id removed", blue + "<use id='u' href='#t' x='5' y='5'/>",
       [&] { element("t").SetAttribute("id", std::nullopt); }, "."},
      {"id attribute node removed", blue + "<use id='u' href='#t' x='5' y='5'/>",
       [&] { element("t").GetAttributeNodes()->Remove(idNode("t")); }, "."},
      {"id set on the DOM", hidden + "<use id='u' href='#t' x='5' y='5'/>", [&] { idNode("g")->SetNodeValue("t"); },
       "R"},
      {"id removed on the DOM, then named", hidden + "<use id='u' x='5' y='5'/>",
       [&] {
         element("g").GetAttributeNodes()->Remove(idNode("g"));
         element("u").SetAttribute("href", "#g");
       },
       "."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Root->Clear();
    Load(c.Body);
    Paint();
    c.Change();
    EXPECT_EQ(Probe(Paint().get(), {{10, 10}}), c.After);
  }
}

// ---------------------------------------------------------------------------
// image

TEST_F(UseImageTest, RasterImagesOfEveryFormatDraw) {
  // Three columns of three pixels, an odd width on purpose: the drawn
  // image is the size the file declares, whatever the decoder pads.
  const TRawImage columns = MakeImage(9, 6, [](uint32_t x, uint32_t) { return x < 3 ? kRed : x < 6 ? 0xFF00A000 : kBlue; });
  WriteFile("p.png", Encode(TImageFormat::ifPng, columns));
  WriteFile("p.jpg", Encode(TImageFormat::ifJpeg, columns));
  WriteFile("p.bmp", Encode(TImageFormat::ifBmp, columns));
  WriteFile("p.gif", Gif(columns));
  const std::string pngData = "data:image/png;base64," + Base64(Encode(TImageFormat::ifPng, columns));
  const std::string hrefs[] = {"p.png", "p.jpg", "p.bmp", "p.gif", "file:" + PathOf("p.png"), pngData};
  for (const std::string& href : hrefs) {
    SCOPED_TRACE(href.substr(0, 40));
    Root->Clear();
    // Scaled by three.
    Load("<image id='i' x='10' y='10' width='27' height='18' href='" + href + "'/>");
    EXPECT_EQ(Probe(Paint().get(), {{14, 19}, {23, 19}, {32, 19}, {35, 19}, {8, 19}, {39, 19}, {23, 8}, {23, 30}}),
              "RGBB....");
    EXPECT_NE(Get<TSVGImage>("i").GetDataMimeType(), mtUnknown);
  }
}

// The PNG file with a gAMA chunk of aGamma (in 1/100000) in place of the
// sRGB chunk the encoder writes.
std::string WithGamma(const std::string& aPng, uint32_t aGamma) {
  std::string chunk = "gAMA";
  for (int i = 0; i < 4; ++i) chunk += static_cast<char>(aGamma >> (24 - 8 * i));
  uint32_t crc = 0xFFFFFFFF;
  for (const char c : chunk) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  std::string bytes = std::string("\0\0\0\4", 4) + chunk;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(crc >> (24 - 8 * i));
  std::string png = aPng;
  const size_t srgb = png.find("sRGB") - 4;
  png.replace(srgb, 13, bytes);
  return png;
}

// A PNG whose gAMA says its samples are linear light (1.0) is turned into
// sRGB once: mid-grey 0x80 shows as 0xBC, not paler still as when the
// decoder corrected the gamma too. Other gamma values are taken as sRGB.
TEST_F(UseImageTest, LinearLightPngIsConvertedToSRGBOnce) {
  const std::string grey = Encode(TImageFormat::ifPng, MakeImage(4, 4, [](uint32_t, uint32_t) { return 0xFF808080; }));
  const struct {
    const char* Name;
    std::string Png;
    int Expected;
  } cases[] = {{"no gAMA", grey, 0x80},
               {"gAMA 0.45455", WithGamma(grey, 45455), 0x80},
               {"gAMA 1.0", WithGamma(grey, 100000), 0xBC},
               {"gAMA 2.2", WithGamma(grey, 220000), 0x80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("grey.png", c.Png);
    Root->Clear();
    Load("<image width='8' height='8' href='grey.png'/>");
    const uint32_t pixel = PixelAt(Paint().get(), 4, 4);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), c.Expected, 2);
  }
}

// A raster picture shown by many images (a map's markers, a sheet of
// thumbnails of one photo), from a file or a data IRI, is decoded once for
// all of them and drawn the same in every place. Each render counts the
// picture once against its budget of decoded pixels, also when it was
// decoded by an earlier render.
TEST_F(UseImageTest, OneRasterPictureShownByManyImagesIsDecodedOnce) {
  constexpr uint32_t kSide = 800;
  constexpr double kPixels = double{kSide} * kSide;
  const std::string png = Encode(TImageFormat::ifPng, MakeImage(kSide, kSide, [](uint32_t x, uint32_t) {
                                   return x < kSide / 2 ? kRed : kBlue;
                                 }));
  WriteFile("halves.png", png);
  const std::string hrefs[] = {"halves.png", "data:image/png;base64," + Base64(png)};
  for (const std::string& href : hrefs) {
    SCOPED_TRACE(href.substr(0, 40));
    std::string body;
    for (int i = 0; i < 100; ++i)
      body += "<image id='i" + std::to_string(i) + "' x='" + std::to_string(i % 10 * 6) + "' y='" +
              std::to_string(i / 10 * 6) + "' width='6' height='6' href='" + href + "'/>";
    Root->Clear();
    Root->SetRenderLimits(TSVGRenderLimits{});
    Load(body);
    const auto bytes = [&](const char* aID) {
      return dynamic_cast<platform::rtl::TBytesStream&>(*Get<TSVGImage>(aID).GetImageData()).GetBytes();
    };
    // Two read before the render, outside it, each on its own.
    Get<TSVGImage>("i0").ImageDataUpdate(Root.get());
    Get<TSVGImage>("i99").ImageDataUpdate(Root.get());
    ASSERT_TRUE(bytes("i0"));
    EXPECT_NE(bytes("i0"), bytes("i99"));
    const testing_support::TCpuStopwatch work;
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_LT(work.Seconds(), 2);
    EXPECT_EQ(Root->GetRenderState().Budget.ImagePixels, kPixels);
    // The bytes too are held once.
    EXPECT_EQ(bytes("i0"), bytes("i50"));
    EXPECT_EQ(bytes("i0"), bytes("i99"));
    EXPECT_EQ(Probe(rc.get(), {{1, 1}, {4, 4}}), "RB");
    ExpectCellsMatchTheFirst(rc.get(), 6);
    Paint();
    EXPECT_EQ(Root->GetRenderState().Budget.ImagePixels, kPixels);

    // A budget one pixel short of the picture stops the render before the
    // picture is drawn, in every render.
    TSVGRenderLimits limits;
    limits.ImagePixels = kSide * kSide - 1;
    Root->SetRenderLimits(limits);
    for (int render = 0; render < 2; ++render) {
      Log.clear();
      EXPECT_EQ(Probe(Paint().get(), {{1, 1}, {58, 58}}), "..");
      EXPECT_TRUE(Logged("Render stopped: pictures of more than " + std::to_string(kSide * kSide - 1) +
                         " pixels decoded"));
    }
  }
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// A large file shown by many images is read once in a render, and its
// bytes are not hashed again for each image to find them shared (which
// takes seconds; the render itself, which averages the pixels each image
// covers of its picture shrunk 75 times, about half of one, more on a busy
// machine).
TEST_F(UseImageTest, ALargeFileShownByManyImagesIsReadOnceInARender) {
  uint32_t noise = 1;
  const std::string png = Encode(TImageFormat::ifPng, MakeImage(600, 600, [&noise](uint32_t, uint32_t) {
                                   noise = noise * 1664525 + 1013904223;
                                   return 0xFF000000 | (noise >> 8);
                                 }));
  ASSERT_GT(png.size(), 1000000u);
  WriteFile("noise.png", png);
  std::string body;
  for (int i = 0; i < 3000; ++i)
    body += "<image id='i" + std::to_string(i) + "' x='" + std::to_string(i % 8 * 8) + "' y='" +
            std::to_string(i / 8 % 8 * 8) + "' width='8' height='8' href='noise.png'/>";
  Load(body);
  const testing_support::TCpuStopwatch work;
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_LT(work.Seconds(), 1.5);
  EXPECT_EQ(PixelAt(rc.get(), 60, 60), PixelAt(rc.get(), 4, 4));
  EXPECT_EQ(Get<TSVGImage>("i0").GetImageData()->GetSize(), static_cast<int64_t>(png.size()));
}

// Images that shared a picture show their own again once their href
// changes, also to a file whose content changed since it was read.
TEST_F(UseImageTest, ImagesSharingAPictureFollowTheirHref) {
  WriteFile("red.png", Encode(TImageFormat::ifPng, MakeImage(4, 4, [](uint32_t, uint32_t) { return kRed; })));
  const std::string blue = Encode(TImageFormat::ifPng, MakeImage(4, 4, [](uint32_t, uint32_t) { return kBlue; }));
  WriteFile("blue.png", blue);
  Load("<image id='a' width='10' height='10' href='red.png'/><image id='b' x='20' width='10' height='10' "
       "href='red.png'/>");
  EXPECT_EQ(Probe(Paint().get(), {{5, 5}, {25, 5}}), "RR");
  Get<TSVGImage>("b").SetHRef(TSVGIri::Create("blue.png"));
  EXPECT_EQ(Probe(Paint().get(), {{5, 5}, {25, 5}}), "RB");
  WriteFile("red.png", blue);
  Get<TSVGImage>("a").SetHRef(TSVGIri::Create("blue.png"));
  Get<TSVGImage>("a").SetHRef(TSVGIri::Create("red.png"));
  Get<TSVGImage>("b").SetHRef(TSVGIri::Create("red.png"));
  EXPECT_EQ(Probe(Paint().get(), {{5, 5}, {25, 5}}), "BB");
}

TEST_F(UseImageTest, PreserveAspectRatioFitsTheImage) {
  WriteFile("halves.png", Encode(TImageFormat::ifPng, HalvesImage()));
  // A 2:1 picture in a square: meet leaves bands above and below (the
  // vertical alignment decides where), slice cuts the sides (the
  // horizontal alignment decides which part shows).
  struct TCase {
    const char* Value;
    bool Column;
    const char* Expected;
  };
  const TCase cases[] = {
      {"none", false, "RRBB"},           {"none", true, "RRRR"},
      {"xMinYMin meet", true, "RR.."},   {"xMidYMin meet", true, "RR.."},   {"xMaxYMin meet", true, "RR.."},
      {"xMinYMid meet", true, ".RR."},   {"xMidYMid meet", true, ".RR."},   {"xMaxYMid meet", true, ".RR."},
      {"xMinYMax meet", true, "..RR"},   {"xMidYMax meet", true, "..RR"},   {"xMaxYMax meet", true, "..RR"},
      {"xMidYMid", false, "RRBB"},       {"xMinYMin slice", false, "RRRR"}, {"xMinYMid slice", false, "RRRR"},
      {"xMinYMax slice", false, "RRRR"}, {"xMidYMin slice", false, "RRBB"}, {"xMidYMid slice", false, "RRBB"},
      {"xMidYMax slice", false, "RRBB"}, {"xMaxYMin slice", false, "BBBB"}, {"xMaxYMid slice", false, "BBBB"},
      {"xMaxYMax slice", false, "BBBB"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    Root->Clear();
    Load(std::string("<image width='40' height='40' href='halves.png' preserveAspectRatio='") + c.Value + "'/>");
    EXPECT_EQ(Probe(Paint().get(), c.Column ? kColumn : kRow), c.Expected);
  }
}

// A picture of fine stripes drawn far smaller than its size shows their
// even mid tone, as it does drawn larger and averaged down: sampling only
// the pixels nearest each device pixel showed black and white bars.
TEST_F(UseImageTest, ShrunkenPicturesAverageThePixelsTheyCover) {
  // Black and white stripes two pixels wide.
  WriteFile("stripes.png", Encode(TImageFormat::ifPng, MakeImage(64, 64, [](uint32_t x, uint32_t) {
              return x / 2 % 2 ? 0xFFFFFFFF : 0xFF000000;
            })));
  // Sides that shrink the picture 6.4, 9.1 and 21 times.
  for (int side : {10, 7, 3}) {
    SCOPED_TRACE(side);
    Root->Clear();
    Load("<image width='" + std::to_string(side) + "' height='" + std::to_string(side) + "' href='stripes.png'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    for (int x = 0; x < side; ++x) {
      const uint32_t pixel = PixelAt(rc.get(), x, side / 2);
      EXPECT_EQ(pixel >> 24, 0xFFu) << x;
      EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 128, 48) << x;
    }
  }
}

TEST_F(UseImageTest, SvgImagesPaintTheDocumentInTheViewport) {
  struct TCase {
    const char* Image;
    const char* Document;
    bool Column;
    const char* Expected;
  };
  const TCase cases[] = {
      // The image's own value applies ...
      {"none", "xMidYMid meet", false, "RRBB"},
      {"xMidYMin meet", "none", true, "RR.."},
      // ... unless it defers to the document's.
      {"defer xMidYMin meet", "none", true, "RRRR"},
      {"defer none", "xMidYMax meet", true, "..RR"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Image) + " / " + c.Document);
    WriteFile("halves.svg", HalvesSvg(c.Document));
    Root->Clear();
    Load(std::string("<image id='i' width='40' height='40' href='halves.svg' preserveAspectRatio='") + c.Image +
         "'/>");
    EXPECT_EQ(Probe(Paint().get(), c.Column ? kColumn : kRow), c.Expected);
    EXPECT_EQ(Get<TSVGImage>("i").GetDataMimeType(), mtImgSvg);
  }

  // The same picture from a data IRI, placed at x, y.
  std::string data = "data:image/svg+xml,";
  for (char ch : HalvesSvg("none")) data += ch == '#' ? std::string("%23") : std::string(1, ch);
  Root->Clear();
  Load("<image x='20' y='20' width='40' height='20' href=\"" + data + "\"/>");
  EXPECT_EQ(Probe(Paint().get(), {{25, 30}, {55, 30}, {15, 30}, {25, 45}}), "RB..");

  // A document with a size and no viewBox is scaled to the image as if its
  // size were its viewBox, not drawn at its size into the image's corner.
  std::string sized = HalvesSvg("none");
  sized.replace(sized.find(" viewBox='0 0 20 10'"), std::strlen(" viewBox='0 0 20 10'"), "");
  WriteFile("sized.svg", sized);
  Root->Clear();
  Load("<image width='40' height='40' href='sized.svg'/>");
  EXPECT_EQ(Probe(Paint().get(), {{5, 20}, {35, 20}, {5, 5}, {35, 35}}), "RB..");

  // A document from a data IRI comes from no folder, so the files it names
  // are not read; the same text in a file beside the document reads them.
  WriteFile("halves.png", Encode(TImageFormat::ifPng, HalvesImage()));
  const std::string showsFile = Svg("<image width='40' height='20' href='halves.png'/>");
  WriteFile("shows-file.svg", showsFile);
  for (const std::string& href : {std::string("shows-file.svg"), "data:image/svg+xml;base64," + Base64(showsFile)}) {
    SCOPED_TRACE(href.substr(0, 20));
    Root->Clear();
    Log.clear();
    Load("<image width='40' height='20' href='" + href + "'/>");
    const bool fromFile = href == "shows-file.svg";
    EXPECT_EQ(Probe(Paint().get(), {{5, 10}, {35, 10}}), fromFile ? "RB" : "..");
    EXPECT_EQ(Logged("outside the document's folder refused: halves.png"), !fromFile);
  }
}

// Opacity fades a picture of an SVG document as it fades a raster one.
TEST_F(UseImageTest, OpacityFadesRasterAndSvgImages) {
  WriteFile("halves.png", Encode(TImageFormat::ifPng, HalvesImage()));
  WriteFile("halves.svg", HalvesSvg("none"));
  for (const char* href : {"halves.png", "halves.svg"}) {
    SCOPED_TRACE(href);
    Root->Clear();
    Load(std::string("<image width='40' height='20' opacity='0.5' href='") + href + "'/>");
    RefPtr<ISVGBitmap> bitmap = Paint();
    EXPECT_NEAR(static_cast<int>(PixelAt(bitmap.get(), 5, 10) >> 24), 128, 3);
  }
}

// The viewport clips what a filter reads, not what it makes: an offset
// moves the image's visible part out of its rectangle. A clip path still
// applies to the filter's result.
TEST_F(UseImageTest, FilterMovesTheViewportClippedContentOutOfIt) {
  WriteFile("halves.png", Encode(TImageFormat::ifPng, HalvesImage()));
  WriteFile("halves.svg", HalvesSvg("none"));
  const std::string filter = "<filter id='f' filterUnits='userSpaceOnUse' x='-10' y='-10' width='80' height='40'>"
                             "<feOffset dx='20'/></filter>"
                             "<clipPath id='c'><rect width='25' height='10'/></clipPath>";
  struct TCase {
    const char* Element;
    const char* Expected;
  };
  const TCase cases[] = {
      {"<image width='20' height='10' href='halves.png' filter='url(#f)'/>", "..RRBB"},
      {"<image width='20' height='10' href='halves.svg' filter='url(#f)'/>", "..RRBB"},
      {"<image width='10' height='10' href='halves.png' preserveAspectRatio='xMinYMin slice' filter='url(#f)'/>",
       "..RR.."},
      {"<svg width='10' height='10' filter='url(#f)'><rect width='40' height='10' fill='#FF0000'/></svg>",
       "..RR.."},
      {"<svg width='10' height='10' overflow='visible' filter='url(#f)'>"
       "<rect width='20' height='10' fill='#FF0000'/></svg>",
       "..RRRR"},
      {"<image width='20' height='10' href='halves.png' filter='url(#f)' clip-path='url(#c)'/>", "..R..."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Element);
    Root->Clear();
    Load(filter + c.Element);
    Root->SetRenderOptions({sroClippath, sroFilters});
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Probe(rc.get(), {{2, 5}, {18, 5}, {22, 5}, {28, 5}, {32, 5}, {38, 5}}), c.Expected);
    // The painted size reaches past the viewport (all lie left of x = 20).
    const TSVGRect size = Root->CalcSizeScreenChildren(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
    EXPECT_GE(size.Right, 25);
  }
}

TEST_F(UseImageTest, ImagesThatCannotBeShownDrawNothing) {
  const TRawImage green = MakeImage(8, 8, [](uint32_t, uint32_t) { return 0xFF00A000; });
  WriteFile("broken.png", Encode(TImageFormat::ifPng, green).substr(0, 40));
  struct TCase {
    const char* Name;
    std::string Href;
    TSVGMimeType Type;
    const char* LogText;
  };
  const TCase cases[] = {
      {"icon", "data:image/x-icon;base64," + Base64(Encode(TImageFormat::ifIco, green)), mtUnsupported, nullptr},
      {"font", "data:font/ttf;base64,AAEAAAA=", mtUnsupported, nullptr},
      {"undecodable", "broken.png", mtImgPng, "could not be decoded"},
      {"missing file", "nothing.png", mtUnknown, nullptr},
      {"remote", "http://example.com/p.png", mtUnknown, "Loading resources from internet is disabled."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.clear();
    Root->Clear();
    Load("<image id='i' width='40' height='40' href='" + c.Href + "'/>"
         "<rect x='60' y='60' width='4' height='4' fill='#0000FF'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Probe(rc.get(), {{20, 20}, {62, 62}}), ".B");
    EXPECT_EQ(Get<TSVGImage>("i").GetDataMimeType(), c.Type);
    if (c.LogText) {
      EXPECT_TRUE(Logged(c.LogText));
    }
  }
}

TEST_F(UseImageTest, HiddenImageIsMeasuredButNotDrawn) {
  WriteFile("halves.png", Encode(TImageFormat::ifPng, HalvesImage()));
  Load("<image x='10' y='10' width='20' height='20' href='halves.png' visibility='hidden'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(Probe(rc.get(), {{15, 20}, {25, 20}}), "..");
  EXPECT_EQ(Root->CalcSizeScreenChildren(rc.get(), TSVGRect::Create(0, 0, kSize, kSize)),
            TSVGRect::Create(10, 10, 30, 30));
}

// An SVG picture is a document of its own: the style around its image does
// not reach its shapes, and only the image's own visibility hides it.
TEST_F(UseImageTest, SvgPictureTakesNoStyleFromAroundTheImage) {
  WriteFile("plain.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                         "<rect x='1' y='1' width='8' height='8'/></svg>");
  struct TCase {
    const char* Around;
    const char* Image;
    uint32_t Centre;
    uint32_t Edge;
  };
  const TCase cases[] = {
      {"fill='#FF0000' stroke='#0000FF' stroke-width='2'", "", 0xFF000000, 0xFF000000},
      {"color='#FF0000' fill='currentColor' fill-opacity='0.1'", "", 0xFF000000, 0xFF000000},
      {"visibility='hidden'", "", 0, 0},
      {"", "visibility='hidden'", 0, 0},
      {"visibility='hidden'", "visibility='visible'", 0xFF000000, 0xFF000000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Around) + " / " + c.Image);
    Root->Clear();
    Load(std::string("<g ") + c.Around + "><image width='40' height='40' href='plain.svg' " + c.Image + "/></g>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 20, 20), c.Centre);
    // Inside the rectangle, where an inherited stroke would lie.
    EXPECT_EQ(PixelAt(rc.get(), 5, 20), c.Edge);
  }
}

TEST_F(UseImageTest, ImagesAreHitWhereTheyDraw) {
  WriteFile("halves.png", Encode(TImageFormat::ifPng, HalvesImage()));
  Load("<image id='i' x='10' y='10' width='20' height='20' href='halves.png' fill='none'/>");
  Paint();
  EXPECT_EQ(Root->ObjectAtPt({15, 20}, false).get(), static_cast<ISVGObject*>(&Get<TSVGImage>("i")));
  EXPECT_EQ(Root->ObjectAtPt({35, 20}, false).get(), nullptr);
}

TEST_F(UseImageTest, CloneCopiesTheElementTree) {
  Load("<g id='g'><rect id='r' width='10' height='10'/></g>");
  RefPtr<ISVGXMLDocument> copy = Root->CreateSVGXMLDocument(false);
  CloneXMLDocument(Doc.get(), copy.get());
  ASSERT_TRUE(copy->GetActive());
  RefPtr<ISVGElement> rect;
  ASSERT_TRUE(copy->ElementTryFind("r", rect));
  EXPECT_NE(rect.get(), static_cast<ISVGElement*>(&Get("r")));
  // The copy is a tree of its own.
  rect->SetAttribute("width", "20");
  EXPECT_EQ(Get("r").GetAttribute("width"), "10");
}

}  // namespace
}  // namespace vekt::test
