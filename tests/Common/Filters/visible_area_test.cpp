// A filter computes only the part of its region that can show: a zoomed view
// of a large filtered object must show exactly what the whole region,
// rendered at the same scale and cropped, shows there.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Common/Render/MapData.h"
#include "tests/Common/Filters/filter_fixture.h"
#include "tests/Common/Filters/recording_context.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace vekt::test {
namespace {

// Rectangles on whole device pixels at the scale below, so that drawing
// them into buffers placed anywhere gives the same pixels; the filter
// region (the default, 10% around the box) runs from 0 to 240.
constexpr const char* kArt =
    "<defs><linearGradient id='g'><stop offset='0' stop-color='#f80'/><stop offset='1' stop-color='#08f'/>"
    "</linearGradient><rect id='small' width='20' height='20' fill='green'/></defs>"
    "<g filter='url(#f)' fill='url(#g)'>"
    "<rect x='20' y='20' width='200' height='200' fill='#f80'/>"
    "<rect x='24' y='30' width='30' height='21.5' fill='yellow' opacity='0.7'/>"
    "<rect x='45.25' y='35.5' width='12' height='40.75' fill='purple'/>"
    "<rect x='20' y='60' width='200' height='4' fill='red'/>"
    "<rect x='175' y='178' width='10' height='10' fill='blue'/></g>";

constexpr int kScale = 4;
// The view: 60 units square from (-5, -5), taking in the region's top and
// left edges, which a chain reading across the whole region would show.
constexpr int kViewUnits = 60;
constexpr int kViewPixels = kViewUnits * kScale;
constexpr int kWholeUnits = 250;
constexpr int kWholePixels = kWholeUnits * kScale;
constexpr double kRegionPixels = 240 * kScale;

struct TTarget {
  const char* Name;
  std::function<RefPtr<ISVGRenderContext>(int aWidth, int aHeight)> Make;
};

const TTarget kTargets[] = {
    {"imaging bitmap",
     [](int aWidth, int aHeight) {
       return RefPtr<ISVGRenderContext>(MakeRef<TSVGContextD2dWic>(aWidth, aHeight, csSRGB, true, bqHighQuality));
     }},
    {"Direct3D 11 bitmap",
     [](int aWidth, int aHeight) {
       return RefPtr<ISVGRenderContext>(MakeRef<TSVGContextD2d3D11Bitmap>(aWidth, aHeight, csSRGB, true,
                                                                         bqHighQuality, TSVGTextFormattingOptions{}));
     }},
};

class VisibleAreaTest : public FilterTest {
 protected:
  void LoadView(const std::string& aFilter, const std::string& aGroupAttrs, int aPixels, int aUnits) {
    Root->Clear();
    Log.clear();
    const std::string size = std::to_string(aPixels);
    Doc = TestRootLoad(*Root, "file:/tmp/filters.svg",
                       "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" +
                           size + "' height='" + size + "' viewBox='-5 -5 " + std::to_string(aUnits) + " " +
                           std::to_string(aUnits) + "'><filter id='f' " + aFilter + "</filter><g " + aGroupAttrs +
                           ">" + kArt + "</g></svg>");
  }

  void PaintOn(ISVGRenderContext* aContext, int aPixels) {
    ASSERT_TRUE(aContext->BeginScene());
    aContext->Clear(0);
    Root->SVGPaint(aContext, TSVGRect::Create(0, 0, aPixels, aPixels));
    aContext->EndScene();
  }

  // The largest difference of a channel between the view and the same
  // pixels of the whole drawing.
  static int LargestDifference(ISVGBitmap* aView, ISVGBitmap* aWhole) {
    TSVGMapGuard view(aView);
    TSVGMapGuard whole(aWhole);
    if (!view.Map(maRead) || !whole.Map(maRead)) return 256;
    int largest = 0;
    for (int y = 0; y < kViewPixels; ++y) {
      const uint8_t* a = view->GetData() + y * view->GetStride();
      const uint8_t* b = whole->GetData() + y * whole->GetStride();
      for (int i = 0; i < kViewPixels * 4; ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
  }
};

TEST_F(VisibleAreaTest, AZoomedViewComputesWhatShowsAsTheWholeRegionWould) {
  struct TCase {
    const char* Filter;
    const char* GroupAttrs;
    // Whether the buffers can be cut to the view and what the chain reads
    // around it.
    bool Cut;
    // A gradient's steps fall a pixel apart in buffers of other extents.
    int Tolerance = 2;
  };
  const TCase cases[] = {
      {"><feGaussianBlur stdDeviation='6'/>", "", true},
      {"><feGaussianBlur stdDeviation='9 1'/><feOffset dx='-20' dy='3'/>", "", true},
      {"><feMorphology operator='dilate' radius='4'/>", "", true},
      {"><feMorphology radius='3 6'/>", "", true},
      {"><feConvolveMatrix order='3' kernelMatrix='1 2 1 0 0 0 -1 -2 -1' preserveAlpha='true'/>", "", true},
      {"><feConvolveMatrix order='5 3' kernelMatrix='1 1 1 1 1 1 1 1 1 1 1 1 1 1 1' edgeMode='none'/>", "", true},
      // The cut leaves a sliver of the flood narrower than the kernel, far
      // from anything shown: it must not fail the whole chain.
      {"><feFlood flood-color='red' x='55.8' width='100' result='r'/><feConvolveMatrix in='r' order='3' "
       "kernelMatrix='0 0 0 0 1 0 0 0 0'/><feComposite in='SourceGraphic'/>",
       "", true},
      // Wrapped edges read the far side of the region.
      {"><feConvolveMatrix order='3' kernelMatrix='1 1 1 1 1 1 1 1 1' edgeMode='wrap'/>", "", false},
      {"><feTurbulence baseFrequency='0.05' result='t'/><feDisplacementMap in='SourceGraphic' in2='t' scale='25' "
       "xChannelSelector='R' yChannelSelector='G'/>",
       "", true},
      {"><feGaussianBlur in='SourceAlpha' stdDeviation='3'/><feDiffuseLighting surfaceScale='5'>"
       "<fePointLight x='40' y='30' z='60'/></feDiffuseLighting>",
       "", true},
      {"><feSpecularLighting surfaceScale='4' specularExponent='10'><feSpotLight x='20' y='20' z='100' "
       "pointsAtX='40' pointsAtY='45' limitingConeAngle='30'/></feSpecularLighting>",
       "", true},
      // Copies of a subregion far from the view fill it.
      {"><feOffset x='170' y='170' width='30' height='25'/><feTile/><feColorMatrix type='hueRotate' values='90'/>", "",
       false},
      {"><feGaussianBlur in='SourceAlpha' stdDeviation='8'/><feOffset dx='15' dy='15' result='s'/>"
       "<feMerge><feMergeNode in='s'/><feMergeNode in='SourceGraphic'/></feMerge>",
       "", true},
      {"><feGaussianBlur stdDeviation='5' result='b'/><feComposite in='SourceGraphic' in2='b' "
       "operator='arithmetic' k1='0.5' k2='0.7' k3='0.3' k4='0.1'/>",
       "", true},
      {"><feGaussianBlur stdDeviation='7' x='30' y='25' width='30' height='40'/><feOffset dx='9' dy='4'/>", "", true},
      {"primitiveUnits='objectBoundingBox'><feGaussianBlur stdDeviation='0.01' x='0.1' y='0.05' width='0.2' "
       "height='0.3'/><feOffset dx='0.02'/>",
       "", true},
      {"><feTurbulence baseFrequency='0.03' numOctaves='3'/>", "", true},
      // Stitched noise fits its frequencies to the size of its buffer.
      {"><feTurbulence baseFrequency='0.03' stitchTiles='stitch'/>", "", false},
      {"><feFlood flood-color='blue' flood-opacity='0.5' x='30' y='35' width='40' height='40'/>"
       "<feComponentTransfer><feFuncA type='table' tableValues='1 0.2'/></feComponentTransfer>",
       "", true},
      {"><feImage href='#small' x='10' y='12'/><feGaussianBlur stdDeviation='2'/>", "", true},
      {"><feComposite in='FillPaint' in2='SourceAlpha' operator='in'/>", "", true, 8},
      // Run in an unturned buffer drawn back turned or skewed.
      {"><feGaussianBlur stdDeviation='3 1'/><feOffset dx='5' dy='2'/>", "transform='rotate(20 120 120)'", true},
      {"><feMorphology operator='dilate' radius='2'/>", "transform='skewX(15)'", true},
  };
  for (const TTarget& target : kTargets) {
    for (const TCase& c : cases) {
      const std::string what = std::string(target.Name) + ": " + c.Filter + " " + c.GroupAttrs;
      LoadView(c.Filter, c.GroupAttrs, kWholePixels, kWholeUnits);
      RefPtr<ISVGRenderContext> whole = target.Make(kWholePixels, kWholePixels);
      PaintOn(whole.get(), kWholePixels);
      LoadView(c.Filter, c.GroupAttrs, kViewPixels, kViewUnits);
      RefPtr<ISVGRenderContext> view = target.Make(kViewPixels, kViewPixels);
      PaintOn(view.get(), kViewPixels);
      EXPECT_TRUE(Log.empty()) << what << ": " << Log.front();
      EXPECT_LE(LargestDifference(view.get(), whole.get()), c.Tolerance) << what;
    }
  }
  // The buffers of a cut chain take in the view and the chain's reach, not
  // the region four times as wide; those of a chain that reads anywhere
  // take in the whole region.
  for (const TCase& c : cases) {
    LoadView(c.Filter, c.GroupAttrs, kViewPixels, kViewUnits);
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kViewPixels, kViewPixels);
    PaintOn(rc.get(), kViewPixels);
    double widest = 0;
    for (const std::string& name : rc->Names())
      for (const TFilterCall& call : rc->Calls(name))
        for (const TSVGRect& buffer : call.Buffers) widest = std::max(widest, buffer.GetWidth());
    ASSERT_GT(widest, 0) << c.Filter;
    if (c.Cut)
      EXPECT_LT(widest, kRegionPixels / 2) << c.Filter << " " << c.GroupAttrs;
    else
      EXPECT_GE(widest, kRegionPixels) << c.Filter;
  }
}

}  // namespace
}  // namespace vekt::test
