#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Masking/ClipPath.h"
#include "Common/Masking/Marker.h"
#include "Common/Masking/Mask.h"
#include "Common/Masking/VectorEffects.h"
#include "windows/Render/PathDataD2D.h"
#include "tests/Common/Elements/painted_root_fixture.h"

namespace vekt::test {
namespace {

class MaskingTest : public PaintedRootTest {
 protected:
  void SetUp() override {
    PaintedRootTest::SetUp();
    Root->SetRenderOptions({sroClippath, sroFilters});
  }

  // Swaps in a root whose paths the render context draws (the test root's
  // own path data is not the context's kind, so its paths draw nothing).
  void UseDrawnPaths() {
    class TRoot : public TTestSVGRoot {
      RefPtr<ISVGPathData> CreatePathData() override { return MakeRef<TSVGPathDataD2D>(); }
      RefPtr<ISVGPathDataList> CreatePathDataList() override { return MakeRef<TSVGPathDataListD2D>(); }
    };
    Root = MakeRef<TRoot>();
    Root->SetRenderOptions({sroClippath, sroFilters});
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { Log.push_back(aMsg); });
  }

  // Every pixel, row by row.
  std::vector<uint32_t> Pixels() {
    RefPtr<TSVGContextD2dWic> rc = Paint();
    std::vector<uint32_t> result;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) result.push_back(PixelAt(rc.get(), x, y));
    return result;
  }

  // The alpha of every pixel, row by row.
  std::vector<int> Alphas() {
    std::vector<int> result;
    for (uint32_t pixel : Pixels()) result.push_back(Channel(pixel, 24));
    return result;
  }
};

// ---------------------------------------------------------------------------
// clipPath

TEST_F(MaskingTest, ClipRectangleIsFoundOnlyWhereItGivesTheSamePixels) {
  const std::pair<const char*, bool> cases[] = {
      {"<path d='M10 10H40V30H10Z'/>", true},
      {"<title>t</title><path d='M10 10H40V30H10Z'/>", true},
      {"<path d='M10 10H40V30H10Z'/><path d='M40 10H50V30H40Z'/>", true},
      {"<rect x='10' y='10' width='30' height='20'/>", false},
      {"<path d='M10 10L40 10L25 30Z'/><path d='M10 10H40V30H10Z'/>", false},
      // Two figures: the clip rule decides about their overlap.
      {"<path d='M10 10H40V30H10Z M20 10H50V30H20Z' clip-rule='evenodd'/>", false},
      {"<path d='M10 10H40V30H10Z' transform='rotate(10)'/>", false},
      {"<path d='M10 10H40V30H10Z' visibility='hidden'/>", false},
      {"", false},
  };
  for (const auto& [content, expected] : cases) {
    SCOPED_TRACE(content);
    Load(std::string("<clipPath id='c'>") + content + "</clipPath>");
    EXPECT_EQ(Get<TSVGClipPath>("c").IsClipRect(Root.get()), expected);
  }
  const char* const declined[] = {
      "<clipPath id='c' clipPathUnits='objectBoundingBox'><path d='M0 0H1V1H0Z'/></clipPath>",
      "<clipPath id='c' transform='translate(5)'><path d='M10 10H40V30H10Z'/></clipPath>",
      "<clipPath id='d'><circle r='5'/></clipPath>"
      "<clipPath id='c' clip-path='url(#d)'><path d='M10 10H40V30H10Z'/></clipPath>",
  };
  for (const char* doc : declined) {
    SCOPED_TRACE(doc);
    Load(doc);
    EXPECT_FALSE(Get<TSVGClipPath>("c").IsClipRect(Root.get()));
  }
}

TEST_F(MaskingTest, ClipRectangleAndMaskPassDrawTheSamePixels) {
  // Fractional edges, a transformed object and a clip path whose units
  // map it, so that both passes must agree on where the edges fall.
  const char* const objects[] = {
      "<rect width='64' height='64' fill='green' clip-path='url(#c)'/>",
      "<g transform='translate(3.5 2.25) scale(1.5)'><rect width='64' height='64' fill='green' "
      "clip-path='url(#c)'/></g>",
  };
  for (const char* object : objects) {
    SCOPED_TRACE(object);
    Load(std::string("<clipPath id='c'><path d='M10 10H40.5V30.25H10Z'/></clipPath>") + object);
    ASSERT_TRUE(Get<TSVGClipPath>("c").IsClipRect(Root.get()));
    const std::vector<int> fast = Alphas();
    Load(std::string("<clipPath id='c'><rect x='10' y='10' width='30.5' height='20.25'/></clipPath>") + object);
    ASSERT_FALSE(Get<TSVGClipPath>("c").IsClipRect(Root.get()));
    const std::vector<int> general = Alphas();
    int differing = 0;
    for (size_t i = 0; i < fast.size(); ++i) differing += std::abs(fast[i] - general[i]) > 32;
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(MaskingTest, ClipRectangleIsTestedAgainAfterAChange) {
  Load("<clipPath id='c'><path id='p' d='M10 10H40V30H10Z'/></clipPath>"
       "<rect width='64' height='64' fill='green' clip-path='url(#c)'/>");
  TSVGClipPath& clip = Get<TSVGClipPath>("c");
  ASSERT_TRUE(clip.IsClipRect(Root.get()));
  EXPECT_EQ(AlphaAt(Paint().get(), 50, 20), 0);
  Get<TSVGObject>("p").SetAttribute("d", std::string("M10 10L60 10L35 60Z"));
  EXPECT_FALSE(clip.IsClipRect(Root.get()));
  Get<TSVGObject>("p").SetAttribute("d", std::string("M0 0H20V20H0Z"));
  ASSERT_TRUE(clip.IsClipRect(Root.get()));
  EXPECT_EQ(clip.GetClipRect(), TSVGRect::Create(0, 0, 20, 20));
  clip.SetAttribute("transform", std::string("translate(1)"));
  EXPECT_FALSE(clip.IsClipRect(Root.get()));
}

TEST_F(MaskingTest, ClipPathUnitsAndTransformPlaceTheContent) {
  const std::pair<const char*, std::vector<std::pair<int, int>>> cases[] = {
      // (inside, outside) probes
      {"<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>",
       {{25, 30}, {45, 30}}},
      {"<clipPath id='c' transform='translate(30 0)'><rect width='10' height='64'/></clipPath>",
       {{35, 30}, {25, 30}}},
      // The clip path's own clip path is sized by the clipped rectangle
      // (20 to 60), not by the clip path's content (0 to 64).
      {"<clipPath id='c2' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
       "<clipPath id='c' clip-path='url(#c2)'><rect width='64' height='64'/></clipPath>",
       {{35, 30}, {45, 30}}},
      // The clip path's transform moves its content, not its own clip path,
      // which lies in the clipped rectangle's space (0 to 40).
      {"<clipPath id='c2'><rect width='40' height='64'/></clipPath>"
       "<clipPath id='c' transform='translate(10 0)' clip-path='url(#c2)'><rect width='64' height='64'/></clipPath>",
       {{35, 30}, {45, 30}}},
      // A clip path clips by reference whatever its own display and conditions.
      {"<clipPath id='c' display='none'><rect width='40' height='64'/></clipPath>", {{25, 30}, {45, 30}}},
      {"<clipPath id='c' systemLanguage='xx' requiredExtensions='http://example.org/x'>"
       "<rect width='40' height='64'/></clipPath>",
       {{25, 30}, {45, 30}}},
      // A filter on clip content has no effect (an offset would move it).
      {"<filter id='f'><feOffset dx='20'/></filter>"
       "<clipPath id='c'><rect width='30' height='64' filter='url(#f)'/></clipPath>",
       {{25, 30}, {45, 30}}},
  };
  for (const auto& [clip, probes] : cases) {
    SCOPED_TRACE(clip);
    Load(std::string(clip) + "<rect x='20' y='20' width='40' height='40' fill='green' clip-path='url(#c)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(AlphaAt(rc.get(), probes[0].first, probes[0].second), 255);
    EXPECT_EQ(AlphaAt(rc.get(), probes[1].first, probes[1].second), 0);
  }
}

TEST_F(MaskingTest, RootClipPathScalesWithThePicture) {
  // A clip path (a rectangle, an outline) or a mask on the outermost svg
  // lies in the space of its content: the left half of the picture shows,
  // at its own size (32) and drawn at 64.
  UseDrawnPaths();
  for (const char* clip : {"clip-path='url(#c)'", "clip-path='url(#p)'", "mask='url(#m)'"}) {
    SCOPED_TRACE(clip);
    Root->Clear();
    Doc = TestRootLoad(*Root, "file:/tmp/main.svg",
                       std::string("<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' "
                                   "viewBox='0 0 16 16' ") +
                           clip +
                           "><clipPath id='c'><rect width='8' height='16'/></clipPath>"
                           "<clipPath id='p'><polygon points='0,0 8,0 8,16 0,16 0,12'/></clipPath>"
                           "<mask id='m' maskUnits='userSpaceOnUse'><rect width='8' height='16' fill='white'/></mask>"
                           "<rect width='16' height='16' fill='green'/></svg>");
    for (const int size : {32, 64}) {
      RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(kSize, kSize, csSRGB, true, bqHighQuality);
      ASSERT_TRUE(rc->BeginScene());
      rc->Clear(0);
      const TSVGRect box = TSVGRect::Create(0, 0, size, size);
      Root->SVGPaint(rc.get(),
                     TSVGViewPortSettings::Init(SVGDim(0), SVGDim(0), SVGDim(size), SVGDim(size),
                                                TSVGRect::Create(0, 0, 16, 16), TSVGPreserveAspectRatio::InitDefault()),
                     box);
      rc->EndScene();
      const int half = size / 2;
      EXPECT_EQ(AlphaAt(rc.get(), half - 2, half), 255) << size;
      EXPECT_EQ(AlphaAt(rc.get(), half + 2, half), 0) << size;
      EXPECT_EQ(AlphaAt(rc.get(), 2, size - 2), 255) << size;
    }
  }
}

TEST_F(MaskingTest, OnlyShapesTextAndUsesOfThemClip) {
  // Alpha at (30, 30) of a square clipped by the clip path's content.
  const std::pair<const char*, int> cases[] = {
      {"<circle cx='30' cy='30' r='10'/>", 255},
      {"<use href='#shape'/>", 255},
      {"<g><rect width='64' height='64'/></g>", 0},
      {"<switch><rect width='64' height='64'/></switch>", 0},
      {"<use href='#group'/>", 0},
      {"<use href='#missing'/>", 0},
      // Clipping is geometry only: opacity and paint do not weaken it.
      {"<use href='#shape' opacity='0.25'/>", 255},
      {"<use href='#shape' class='faint'/>", 255},
      {"<rect width='64' height='64' opacity='0.25' fill-opacity='0.5' fill='none'/>", 255},
      // A child with opacity 0 still clips, also beside one far from it
      // (which alone must not set the extent of the clip).
      {"<rect width='64' height='64' opacity='0'/><rect x='60' y='60' width='4' height='4'/>", 255},
      // Nor does a mask on a child take anything away.
      {"<rect width='64' height='64' mask='url(#tiny)'/>", 255},
  };
  for (const auto& [content, alpha] : cases) {
    SCOPED_TRACE(content);
    Load(std::string("<style>.faint{opacity:0.25}</style>"
                     "<defs><rect id='shape' width='64' height='64'/><g id='group'><rect width='64' height='64'/>"
                     "</g><mask id='tiny'><rect width='1' height='1' fill='white'/></mask></defs><clipPath id='c'>") +
         content + "</clipPath><rect width='64' height='64' fill='green' clip-path='url(#c)'/>");
    EXPECT_EQ(AlphaAt(Paint().get(), 30, 30), alpha);
  }
}

// A clip path of one plain shape clips to its outline (the drawing of a
// shape that only fills, the composition of anything else); a second shape
// far off the canvas sends the same clip through the mask pass, which must
// give the same pixels. An empty clip path leaves nothing either way.
TEST_F(MaskingTest, ClipOutlineAndMaskPassDrawTheSamePixels) {
  const char* const clips[] = {
      "<path d='M8 6L58 20.5L30 60Z'/>",
      "<circle cx='32' cy='32' r='21.3'/>",
      "<rect x='8.5' y='9' width='40' height='41' rx='9'/>",
      "<path d='M4 4H60V60H4Z M16 16V48H48V16Z' clip-rule='evenodd'/>",
      "<use href='#shape' transform='rotate(10 32 32)'/>",
  };
  const char* const objects[] = {
      "<rect x='2' y='2' width='60' height='60' fill='green' clip-path='url(#c)'/>",
      "<rect x='2' y='2' width='60' height='60' fill='green' stroke='blue' stroke-width='6' clip-path='url(#c)'/>",
      "<g clip-path='url(#c)' opacity='0.6'><rect x='2' y='2' width='40' height='60' fill='green'/>"
      "<circle cx='40' cy='32' r='24' fill='blue'/></g>",
      "<g transform='translate(3.5 2.25) scale(0.9)'><rect width='64' height='64' fill='green' "
      "clip-path='url(#c)'/></g>",
      // A filled path with a marker is two drawings, clipped together.
      "<marker id='k' markerWidth='8' markerHeight='8'><rect width='8' height='8' fill='red'/></marker>"
      "<path d='M2 2H62V62H2Z' fill='green' marker-mid='url(#k)' clip-path='url(#c)'/>",
  };
  UseDrawnPaths();
  const std::string defs = "<defs><path id='shape' d='M8 6L58 20.5L30 60Z'/></defs>";
  for (const char* object : objects) {
    for (const char* clip : clips) {
      SCOPED_TRACE(std::string(clip) + object);
      Load(defs + "<clipPath id='c'>" + clip + "</clipPath>" + object);
      const std::vector<uint32_t> outline = Pixels();
      Load(defs + "<clipPath id='c'>" + clip + "<rect x='-9' y='-9' width='1' height='1'/></clipPath>" + object);
      const std::vector<uint32_t> masked = Pixels();
      int differing = 0, covered = 0;
      for (size_t i = 0; i < outline.size(); ++i) {
        covered += Channel(masked[i], 24) > 0;
        for (int shift = 0; shift < 32; shift += 8)
          differing += std::abs(Channel(outline[i], shift) - Channel(masked[i], shift)) > 8 ? 1 : 0;
      }
      EXPECT_EQ(differing, 0);
      EXPECT_GT(covered, 300);
    }
    Load(std::string("<clipPath id='c'/>") + object);
    const std::vector<uint32_t> empty = Pixels();
    EXPECT_EQ(std::count(empty.begin(), empty.end(), 0u), static_cast<long>(empty.size()));
  }
}

// A root that keeps no caches past a walk (a one-off render) draws what a
// root that keeps them draws, and holds no cache afterwards.
TEST_F(MaskingTest, ARootKeepingNoCachesDrawsTheSameAndKeepsNone) {
  const std::string doc =
      "<defs><path id='p' d='M4 4H30V30Z' fill='blue' stroke='green' marker-end='url(#k)'/>"
      "<marker id='k' markerWidth='8' markerHeight='8'><circle cx='4' cy='4' r='4' fill='red'/></marker>"
      "<mask id='m'><circle cx='40' cy='40' r='18' fill='white'/></mask>"
      "<clipPath id='c'><circle cx='20' cy='20' r='16'/></clipPath>"
      "<clipPath id='d'><use href='#p'/><rect x='30' y='30' width='30' height='30'/></clipPath></defs>"
      "<g opacity='0.8' transform='translate(2 3)'><use href='#p'/><use href='#p' x='20' y='24'/></g>"
      "<g clip-path='url(#c)'><use href='#p' x='4'/></g>"
      "<g clip-path='url(#d)' mask='url(#m)'><rect width='64' height='64' fill='orange'/></g>"
      "<svg x='40' y='0' width='24' height='24' viewBox='0 0 10 10'><use href='#p' transform='scale(0.3)'/></svg>";
  UseDrawnPaths();
  std::vector<std::vector<uint32_t>> pixels;
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    Root->SetKeepObjectCaches(keep);
    Load(doc);
    pixels.push_back(Pixels());
    size_t caches = 0;
    Root->TraverseDepthFirst([&caches](ISVGElement* aElement) {
      if (auto* object = dynamic_cast<ISVGObject*>(aElement)) caches += object->GetCacheList().size();
    });
    if (keep)
      EXPECT_GT(caches, 10u);
    else
      EXPECT_EQ(caches, 0u);
  }
  EXPECT_EQ(pixels[0], pixels[1]);
}

// Name and text of every attribute of a dictionary, in order.
std::vector<std::pair<std::string, std::string>> Texts(const TSVGAttributeDict& aDict) {
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& [name, attr] : aDict) result.emplace_back(name.Str(), attr->GetNodeValue());
  return result;
}

// Drawn once by a root that keeps no caches, an element drops the
// attributes it read from its markup once it and its children are drawn,
// and reads them again when asked: the same values and the same picture.
// What could not be read back the same stays.
TEST_F(MaskingTest, ARootKeepingNoCachesDropsAttributesItCanReadAgain) {
  UseDrawnPaths();
  // Loads the document and changes two attributes: one through its
  // element (which writes the markup), one on the typed attribute itself.
  auto load = [this] {
    Load("<style>.c{stroke:purple}</style>"
         "<defs><linearGradient id='lg'><stop offset='0' stop-color='red'/>"
         "<stop offset='1' stop-color='blue'/></linearGradient></defs>"
         "<g id='g' fill='green' style='stroke:black;stroke-width:2'>"
         "<defs><linearGradient id='gin' href='#lg' x2='0.5'/></defs>"
         "<path id='p' d='M4 4H26V26Z' transform='translate(1 2)'/>"
         "<path id='q' d='M36 20H62V30Z' transform='rotate(5)' class='c' fill='url(#gin)'/>"
         "<rect id='held' x='34' y='4' width='10' height='10' fill='url(#lg)'/>"
         "<rect id='hand' x='48' y='4' width='10' height='10' fill='url(#lg)'/></g>"
         "<rect id='set' x='4' y='40' width='10' height='10'/>"
         "<rect id='anim' x='20' y='40' width='10' height='10'><set attributeName='fill' to='red'/></rect>"
         "<rect id='bad' x='36' y='40' width='10' height='10' fill='blue' stroke-width='wide'/>"
         "<g><defs><radialGradient id='gout' href='#lg'/></defs><circle cx='8' cy='58' r='5' fill='url(#gout)'/></g>"
         "<use href='#p' x='30' y='30'/><circle cx='56' cy='58' r='5' fill='url(#gout)'/>");
    Doc->SetTimeContainerIsStarted(true);
    Get<TSVGElement>("hand").GetAttributeList().at("width")->SetAsDimension(SVGDim(4, dimPx));
    Get<TSVGElement>("set").SetAttribute("fill", "olive");
  };
  Root->SetKeepObjectCaches(true);
  load();
  const std::vector<uint32_t> kept = Pixels();

  Root->SetKeepObjectCaches(false);
  load();
  // A use draws p again after the tree walk dropped its attributes: p
  // reads them again and keeps them.
  // The gradient in g's defs goes with g; one in another group's defs is
  // read again by a circle after that group.
  std::vector<std::pair<std::string, std::string>> texts[4];
  TSVGAttributeDict* dicts[4] = {&Get<TSVGElement>("p").GetAttributeList(), &Get<TSVGElement>("q").GetAttributeList(),
                                 &Get<TSVGElement>("g").GetInlineStyle(), &Get<TSVGElement>("gin").GetAttributeList()};
  for (int i = 0; i < 4; ++i) texts[i] = Texts(*dicts[i]);
  RefPtr<ISVGAttribute> held;
  ASSERT_TRUE(Get<TSVGElement>("held").TryGetAttribute("fill", held));

  EXPECT_EQ(Pixels(), kept);
  EXPECT_EQ(LogCount("Invalid attribute value"), 1);
  EXPECT_FALSE(dicts[0]->empty());
  EXPECT_TRUE(dicts[1]->empty());
  EXPECT_TRUE(dicts[2]->empty());
  EXPECT_TRUE(dicts[3]->empty());
  // The gradient is read by two shapes; the others hold what the markup
  // would not give back, changed through the element (painted as changing
  // from then on), are animated or gave a message when read.
  for (const char* id : {"lg", "gout", "held", "hand", "set", "anim", "bad"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Get<TSVGElement>(id).GetAttributeList().empty());
  }
  RefPtr<ISVGAttribute> heldAgain;
  ASSERT_TRUE(Get<TSVGElement>("held").TryGetAttribute("fill", heldAgain));
  EXPECT_EQ(heldAgain, held);
  EXPECT_EQ(Get<TSVGElement>("hand").GetAttributeList().at("width")->GetAsDimension().DimValue, 4);

  // Asked again: the same attributes, computed style and picture, and no
  // message repeated.
  TSVGAttributeDict* again[4] = {&Get<TSVGElement>("p").GetAttributeList(), &Get<TSVGElement>("q").GetAttributeList(),
                                 &Get<TSVGElement>("g").GetInlineStyle(), &Get<TSVGElement>("gin").GetAttributeList()};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(again[i], dicts[i]);
    EXPECT_EQ(Texts(*again[i]), texts[i]);
  }
  EXPECT_EQ(Get<TSVGElement>("p").GetSavedStyle(Root.get()).AttrArray[atStroke]->GetNodeValue(), "black");
  EXPECT_EQ(Get<TSVGElement>("q").GetSavedStyle(Root.get()).AttrArray[atStroke]->GetNodeValue(), "purple");
  EXPECT_EQ(Get<TSVGElement>("set").GetSavedStyle(Root.get()).AttrArray[atFill]->GetNodeValue(), "olive");
  EXPECT_EQ(Pixels(), kept);
  EXPECT_EQ(LogCount("Invalid attribute value"), 1);
}

// ---------------------------------------------------------------------------
// mask

TEST_F(MaskingTest, MaskRegionDefaultsToTheGrownBoundingBox) {
  Load("<mask id='m'/><mask id='u' maskUnits='userSpaceOnUse' x='1' y='2' width='3' height='4'/>");
  // Rectangles are left, top, right, bottom.
  Root->CBBoxSet(TSVGRect::Create(10, 20, 110, 70));
  EXPECT_EQ(Get<TSVGMask>("m").CalcEffectsRegion(Root.get()), TSVGRect::Create(0, 15, 120, 75));
  EXPECT_EQ(Get<TSVGMask>("u").CalcEffectsRegion(Root.get()), TSVGRect::Create(1, 2, 4, 6));
  Root->CBBoxSet(TSVGRect::CreateUndefined());
  EXPECT_TRUE(RectIsUndefined(Get<TSVGMask>("m").CalcEffectsRegion(Root.get())));
}

TEST_F(MaskingTest, MaskContentIsPlacedAndClippedToTheRegion) {
  struct TCase {
    const char* Mask;
    int InsideX, OutsideX;
  };
  const TCase cases[] = {
      {"<mask id='m' maskContentUnits='objectBoundingBox'><rect width='0.5' height='1' fill='white'/></mask>", 25,
       45},
      // The content covers everything; the region keeps the left half.
      {"<mask id='m' width='0.5' x='0'><rect width='64' height='64' fill='white'/></mask>", 25, 45},
      // The mask's own transform has no effect.
      {"<mask id='m' transform='translate(30)'><rect width='40' height='64' fill='white'/></mask>", 25, 45},
      // A mask is used by reference whatever its own display and conditions.
      {"<mask id='m' display='none'><rect width='40' height='64' fill='white'/></mask>", 25, 45},
      {"<mask id='m' systemLanguage='xx' requiredFeatures=''><rect width='40' height='64' fill='white'/></mask>", 25,
       45},
      // The mask's own opacity does not fade its content, not even to nothing.
      {"<mask id='m' opacity='0.5'><rect width='40' height='64' fill='white'/></mask>", 25, 45},
      {"<mask id='m' opacity='0'><rect width='40' height='64' fill='white'/></mask>", 25, 45},
      // A filter on the mask element does not move its content.
      {"<filter id='f' x='-1' width='3'><feOffset dx='30'/></filter>"
       "<mask id='m' filter='url(#f)'><rect width='40' height='64' fill='white'/></mask>",
       25, 45},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mask);
    Load(std::string(c.Mask) + "<rect x='20' y='20' width='40' height='40' fill='green' mask='url(#m)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(AlphaAt(rc.get(), c.InsideX, 30), 255);
    EXPECT_EQ(AlphaAt(rc.get(), c.OutsideX, 30), 0);
  }
}

TEST_F(MaskingTest, MaskRegionOfNoOrNegativeSizeShowsNothing) {
  for (const char* region : {"width='0'", "width='-0.5'", "maskUnits='userSpaceOnUse' height='-30'",
                             "maskUnits='userSpaceOnUse' x='60' width='-40'"}) {
    SCOPED_TRACE(region);
    Load(std::string("<mask id='m' ") + region +
         "><rect width='64' height='64' fill='white'/></mask>"
         "<rect x='20' y='20' width='40' height='40' fill='green' mask='url(#m)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(AlphaAt(rc.get(), 30, 30), 0);
    EXPECT_EQ(AlphaAt(rc.get(), 50, 50), 0);
  }
}

TEST_F(MaskingTest, LuminanceIsTakenInTheMasksColourSpace) {
  // Grey 50% is about 0.5 luminance in sRGB and about 0.21 in linear light.
  const std::pair<const char*, int> cases[] = {{"sRGB", 128}, {"linearRGB", 55}};
  for (const auto& [space, alpha] : cases) {
    SCOPED_TRACE(space);
    Load(std::string("<mask id='m' color-interpolation='") + space +
         "'><rect width='64' height='64' fill='#808080'/></mask>"
         "<rect width='64' height='64' fill='white' mask='url(#m)'/>");
    EXPECT_NEAR(AlphaAt(Paint().get(), 30, 30), alpha, 6);
  }
}

TEST_F(MaskingTest, MaskedColoursRoundRatherThanDarken) {
  // A mask of luminance 128 over green 3: 3 * 128 / 255 = 1.51 rounds to 2.
  Load("<mask id='m'><rect width='64' height='64' fill='#808080'/></mask>"
       "<rect width='64' height='64' fill='#000300' mask='url(#m)'/>");
  EXPECT_EQ(PixelAt(Paint().get(), 30, 30), 0x80000200u);
}

// ---------------------------------------------------------------------------
// marker

TEST_F(MaskingTest, MarkerScalesFollowViewBoxAndAspectRatio) {
  const std::tuple<const char*, double, double> cases[] = {
      {"", 1, 1}, {"preserveAspectRatio='xMidYMid slice'", 2, 2}, {"preserveAspectRatio='none'", 1, 2}};
  for (const auto& [ratio, sx, sy] : cases) {
    SCOPED_TRACE(ratio);
    Load(std::string("<marker id='m' markerWidth='10' markerHeight='20' viewBox='0 0 10 10' ") + ratio + "/>");
    TSVGMarker& marker = Get<TSVGMarker>("m");
    const TSVGMatrix scale = marker.CalcContentMatrix(Root.get());
    EXPECT_DOUBLE_EQ(scale.m11, sx);
    EXPECT_DOUBLE_EQ(scale.m22, sy);
  }
}

TEST_F(MaskingTest, MarkersArePlacedOrientedAndScaled) {
  struct TCase {
    const char* Name;
    const char* Marker;
    const char* Path;
    std::vector<std::pair<int, int>> Covered, Empty;
  };
  // The marker draws a bar from its origin along +x, 10 units long and 2
  // high (in marker units).
  const TCase cases[] = {
      {"fixed angle at the end", "orient='0'", "<path d='M10 10L30 10' stroke='none' marker-end='url(#m)'/>",
       {{35, 11}}, {{25, 11}}},
      {"auto along a curve's end tangent", "orient='auto'",
       "<path d='M10 10C30 10 40 20 40 30' stroke='none' marker-end='url(#m)'/>", {{39, 35}}, {{42, 35}}},
      {"auto-start-reverse at the start", "orient='auto-start-reverse'",
       "<path d='M30 50L50 50' stroke='none' marker-start='url(#m)'/>", {{25, 49}}, {{35, 49}}},
      // The corner at (40, 20) turns from 0 to 90 degrees: the bar points
      // along 45 degrees.
      {"auto bisects a corner", "orient='auto'", "<path d='M20 20H40V40Z' stroke='none' marker-mid='url(#m)'/>",
       {{43, 24}}, {{46, 21}}},
      {"stroke-width units", "", "<path d='M10 40L20 40' stroke='black' stroke-width='2' marker-end='url(#m)'/>",
       {{37, 42}}, {{41, 42}}},
      {"user-space units ignore the stroke width", "markerUnits='userSpaceOnUse'",
       "<path d='M10 40L20 40' stroke='none' stroke-width='2' marker-end='url(#m)'/>", {{28, 41}}, {{32, 41}}},
      // At a close the end marker follows the closing segment (up and left
      // here); its length follows the stroke width or not.
      {"auto at a close in stroke-width units", "orient='auto'",
       "<path d='M20 20H40V40Z' fill='none' stroke='none' stroke-width='2' marker-end='url(#m)'/>",
       {{17, 15}, {10, 7}}, {{25, 21}}},
      {"auto at a close in user-space units", "orient='auto' markerUnits='userSpaceOnUse'",
       "<path d='M20 20H40V40Z' fill='none' stroke='none' stroke-width='2' marker-end='url(#m)'/>",
       {{17, 15}}, {{10, 7}, {25, 21}}},
      // The marker property sets all three; polygons and lines carry
      // markers, rectangles, circles and ellipses do not.
      {"marker on a line and a polygon", "markerUnits='userSpaceOnUse'",
       "<line x1='10' y1='10' x2='30' y2='10' marker='url(#m)'/>"
       "<polygon points='10 40 30 40 30 60' fill='none' marker-start='url(#m)'/>",
       {{15, 10}, {35, 10}, {15, 40}}, {}},
      {"shapes without vertices", "markerUnits='userSpaceOnUse'",
       "<rect x='10' y='10' width='20' height='20' fill='none' marker='url(#m)'/>"
       "<circle cx='20' cy='50' r='10' fill='none' marker='url(#m)'/>"
       "<ellipse cx='50' cy='50' rx='10' ry='5' fill='none' marker='url(#m)'/>",
       {}, {{15, 10}, {25, 10}, {35, 10}, {30, 50}, {40, 50}, {60, 50}}},
      // A hidden shape shows no markers, whatever the marker's content says.
      {"on a hidden shape", "markerUnits='userSpaceOnUse'",
       "<path d='M10 10L30 10' visibility='hidden' marker-end='url(#m)'/>"
       "<g visibility='collapse'><line x1='10' y1='40' x2='30' y2='40' marker-start='url(#m)'/></g>",
       {}, {{35, 11}, {15, 41}}},
      {"hidden shape, visible marker content", "markerUnits='userSpaceOnUse' visibility='visible'",
       "<path d='M10 10L30 10' visibility='hidden' marker-end='url(#m)'/>", {}, {{35, 11}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(std::string("<marker id='m' overflow='visible' ") + c.Marker +
         "><rect width='10' height='2' fill='green'/></marker>" + c.Path);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    for (const auto& [x, y] : c.Covered) EXPECT_GT(AlphaAt(rc.get(), x, y), 200) << x << "," << y;
    for (const auto& [x, y] : c.Empty) EXPECT_LT(AlphaAt(rc.get(), x, y), 50) << x << "," << y;
  }
}

TEST_F(MaskingTest, MarkersAddNothingToAClip) {
  // The triangle covers the upper left half; the marker at (64, 0) would
  // cover the whole square.
  UseDrawnPaths();
  for (const char* extra : {"", "<rect x='-9' y='-9' width='1' height='1'/>"}) {
    SCOPED_TRACE(extra);
    Load(std::string("<marker id='m' markerUnits='userSpaceOnUse' markerWidth='64' markerHeight='64' refX='64'>"
                     "<rect width='64' height='64'/></marker><clipPath id='c'>"
                     "<path d='M0 0H64L0 64Z' marker-mid='url(#m)'/>") +
         extra + "</clipPath><rect width='64' height='64' fill='green' clip-path='url(#c)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(AlphaAt(rc.get(), 20, 20), 255);
    EXPECT_EQ(AlphaAt(rc.get(), 50, 50), 0);
  }
}

TEST_F(MaskingTest, MarkerClipsToItsViewportAndZeroSizesDrawNothing) {
  struct TCase {
    const char* Marker;
    int Alpha;
  };
  const TCase cases[] = {
      {"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='5' markerHeight='5'>", 0},
      {"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='5' markerHeight='5' overflow='visible'>", 255},
      // Inherited from a parent without one: the initial value, visible.
      {"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='5' markerHeight='5' overflow='inherit'>", 255},
      {"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='5' markerHeight='5' style='overflow:inherit'>", 255},
      {"<style>marker { overflow: inherit }</style>"
       "<marker id='m' markerUnits='userSpaceOnUse' markerWidth='5' markerHeight='5'>",
       255},
      // A later declaration wins over the inherit.
      {"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='5' markerHeight='5' overflow='inherit' "
       "style='overflow:hidden'>",
       0},
      {"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='0'>", 0},
      {"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='-5' overflow='visible'>", 0},
      {"<marker id='m' markerUnits='userSpaceOnUse' viewBox='0 0 0 10' overflow='visible'>", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Marker);
    Load(std::string(c.Marker) + "<rect width='20' height='20' fill='green'/></marker>"
                                 "<path d='M10 10L20 10' marker-end='url(#m)'/>");
    EXPECT_EQ(AlphaAt(Paint().get(), 30, 15), c.Alpha);
  }
}

// ---------------------------------------------------------------------------
// Reference cycles

TEST_F(MaskingTest, CyclesAreRefusedWithOneLogLine) {
  // Alpha at (30, 30): a clip path or mask on itself is refused at the
  // reference, so it works as if it had none; content that refers back
  // draws as if its reference were invalid.
  const std::pair<const char*, int> cases[] = {
      {"<clipPath id='c' clip-path='url(#c)'><rect width='64' height='64'/></clipPath>"
       "<rect width='64' height='64' fill='green' clip-path='url(#c)'/>",
       255},
      {"<clipPath id='c'><rect width='64' height='64' clip-path='url(#c)'/></clipPath>"
       "<rect width='64' height='64' fill='green' clip-path='url(#c)'/>",
       255},
      {"<clipPath id='a' clip-path='url(#b)'><rect width='64' height='64'/></clipPath>"
       "<clipPath id='b' clip-path='url(#a)'><rect width='64' height='64'/></clipPath>"
       "<rect width='64' height='64' fill='green' clip-path='url(#a)'/>",
       255},
      {"<mask id='m' mask='url(#m)'><rect width='64' height='64' fill='white'/></mask>"
       "<rect width='64' height='64' fill='green' mask='url(#m)'/>",
       255},
      {"<mask id='m'><rect width='64' height='64' fill='white' mask='url(#m)'/></mask>"
       "<rect width='64' height='64' fill='green' mask='url(#m)'/>",
       255},
      // Two masks on each other: the mask of the one drawn first leads back
      // to it, so that mask is dropped whole (b would hide x < 40).
      {"<mask id='a' mask='url(#b)'><rect width='64' height='64' fill='white'/></mask>"
       "<mask id='b' mask='url(#a)'><rect x='40' width='24' height='64' fill='white'/></mask>"
       "<rect width='64' height='64' fill='green' mask='url(#a)'/>",
       255},
      // Content that reaches the clipped or masked element again through a
      // use draws it there without the clip path or mask that leads back.
      {"<clipPath id='c'><use href='#t' x='16'/></clipPath>"
       "<rect id='t' width='64' height='64' fill='green' clip-path='url(#c)'/>",
       255},
      {"<mask id='m'><use href='#t' x='16'/></mask>"
       "<g id='t'><rect width='64' height='64' fill='white' mask='url(#m)'/></g>",
       255},
      {"<marker id='k' overflow='visible'><path d='M0 0L5 0' stroke='green' marker-end='url(#k)'/></marker>"
       "<path d='M10 10L20 10' stroke='green' marker-end='url(#k)'/>",
       0},
  };
  for (const auto& [doc, alpha] : cases) {
    SCOPED_TRACE(doc);
    Load(doc);
    EXPECT_EQ(AlphaAt(Paint().get(), 30, 30), alpha);
    Paint();
    EXPECT_EQ(LogCount("refers back to itself"), 1);
  }
}

// ---------------------------------------------------------------------------
// Vector effects

TEST_F(MaskingTest, VectorEffectFillReadsItsAttributesAndHasNoInputYet) {
  // No tag is bound to the vector-effect classes: the test binds one of
  // its own.
  TSVGXMLDocument::ClassRegisterDocBinding("testVeFill", platform::xml::XMLNodeClassOf<TSVGVectorEffectFill>,
                                           SSVGNamespaceURI);
  Load("<testVeFill id='f' in='a' result='b' transform='translate(1 2)' trandformPath='scale(2)'/>");
  auto& fill = Get<TSVGVectorEffectFill>("f");
  EXPECT_EQ(fill.GetElementType(), elVeFill);
  EXPECT_EQ(fill.GetInName(), "a");
  EXPECT_EQ(fill.GetIn2Name(), "");
  EXPECT_EQ(fill.GetResultName(), "b");
  EXPECT_EQ(fill.GetTransform().size(), 1u);
  EXPECT_EQ(fill.GetTransformPath().size(), 1u);
  RefPtr<ISVGPathDataList> output;
  EXPECT_FALSE(fill.GetVectorOutput(Root.get(), output));
  EXPECT_FALSE(output);
}

}  // namespace
}  // namespace vekt::test
