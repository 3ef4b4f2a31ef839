#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "Common/Core/Exceptions.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/Buffers.h"
#include "Common/Render/PathDataUtil.h"
#include "ImageTestSupport.h"
#include "RenderJob.h"
#include "crossplatform/Render/ContextFMX.h"
#include "crossplatform/Render/PathDataFMX.h"
#include "tests/support/TempFiles.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"
#include "windows/Render/PathDataD2D.h"
#include "windows/RenderGP/ContextGP.h"
#include "windows/RenderGP/PathDataGP.h"

namespace vekt {
namespace {

using testing_support::TRawImage;

struct TContextKind {
  const char* Name;
  std::function<RefPtr<ISVGRenderContext>(int, int)> Create;
};

const TContextKind kContexts[] = {
    {"imaging bitmap",
     [](int aW, int aH) { return RefPtr<ISVGRenderContext>(new TSVGContextD2dWic(aW, aH, csSRGB, true, bqHighQuality)); }},
    {"Direct3D 11 bitmap",
     [](int aW, int aH) {
       return RefPtr<ISVGRenderContext>(
           new TSVGContextD2d3D11Bitmap(aW, aH, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{}));
     }},
    {"GDI+ bitmap",
     [](int aW, int aH) {
       return RefPtr<ISVGRenderContext>(new TSVGContextGP(aW, aH, csSRGB, true, bqHighQuality, {}));
     }},
    {"canvas bitmap",
     [](int aW, int aH) { return RefPtr<ISVGRenderContext>(new TSVGContextBitmapFMX(aW, aH, csSRGB, true)); }},
};

struct TPathOrigin {
  const char* Name;
  std::function<RefPtr<ISVGPathDataList>()> Create;
};

const TPathOrigin kOrigins[] = {
    {"Direct2D", [] { return RefPtr<ISVGPathDataList>(new TSVGPathDataListD2D); }},
    {"GDI+", [] { return RefPtr<ISVGPathDataList>(new TSVGPathDataListGP); }},
    {"canvas", [] { return RefPtr<ISVGPathDataList>(new TSVGPathDataListFMX); }},
    {"engine", [] { return RefPtr<ISVGPathDataList>(new TSVGPathDataListUtil); }},
};

constexpr int kSide = 32;
constexpr TAlphaColor kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Straight BGRA of one pixel as 0xAARRGGBB.
uint32_t At(const TRawImage& aImage, int aX, int aY) {
  const uint8_t* p = &aImage.Pixels[static_cast<size_t>(aY * aImage.Width + aX) * 4];
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TRawImage Picture(const TContextKind& aContext, const std::function<void(ISVGRenderContext&)>& aDraw) {
  RefPtr<ISVGRenderContext> rc = aContext.Create(kSide, kSide);
  EXPECT_TRUE(rc->BeginScene());
  rc->Clear(0);
  aDraw(*rc);
  rc->EndScene();
  return testing_support::Snapshot(rc.get(), kSide, kSide);
}

// Every context draws path data of every back end: a square ring filled
// under even-odd (the hole is a second subpath, which the Direct2D list
// keeps as a path of its own), a stroked list and a stroked single path.
TEST(ForeignData, EveryContextDrawsPathDataOfEveryBackEnd) {
  auto red = MakeRef<TSVGSolidBrush>(kRed);
  auto blue = MakeRef<TSVGSolidBrush>(kBlue);
  for (const TContextKind& context : kContexts) {
    for (const TPathOrigin& origin : kOrigins) {
      SCOPED_TRACE(std::string(origin.Name) + " paths on the " + context.Name);
      RefPtr<ISVGPathDataList> ring = origin.Create();
      ring->ParseSVGPathString("M4 4 H24 V24 H4 Z M10 10 H18 V18 H10 Z");
      RefPtr<ISVGPathDataList> lines = origin.Create();
      lines->ParseSVGPathString("M28 2 V14 M28 18 V30");
      RefPtr<ISVGPathDataList> single = origin.Create();
      single->ParseSVGPathString("M2 28 H24");
      ASSERT_EQ(single->GetCount(), 1);
      const TRawImage image = Picture(context, [&](ISVGRenderContext& aRC) {
        aRC.ApplyFill(red.get(), 1, 1, frEvenOdd);
        aRC.FillPath(ring.get());
        aRC.ApplyStroke(blue.get(), 2, 1, 1, scButt, sjMiter, 4);
        aRC.DrawPath(lines.get());
        aRC.DrawPath(single->GetItem(0).get());
      });
      EXPECT_EQ(At(image, 6, 6), kRed);
      EXPECT_EQ(At(image, 14, 14), 0u) << "the inner subpath is a hole";
      EXPECT_EQ(At(image, 28, 8), kBlue);
      EXPECT_EQ(At(image, 28, 24), kBlue);
      EXPECT_EQ(At(image, 12, 28), kBlue);
      EXPECT_EQ(At(image, 1, 1), 0u);
    }
  }
}

// A path of another library that counts how often its points are read.
class TCountingPath : public TSVGPathDataUtil {
 public:
  RefPtr<ISVGPathDataIterator> CreateIterator() override {
    ++Reads;
    return TSVGPathDataUtil::CreateIterator();
  }
  int Reads = 0;
};

// The copy a context makes of another back end's path is made once for
// repeated draws, and made again when the path changes, so that the picture
// follows the path.
TEST(ForeignData, CopiesAreKeptUntilThePathChanges) {
  auto red = MakeRef<TSVGSolidBrush>(kRed);
  for (const TContextKind& context : kContexts) {
    SCOPED_TRACE(context.Name);
    auto path = MakeRef<TCountingPath>();
    path->ParseSVGPathString("M0 0 H8 V8 H0 Z");
    auto fill = [&](ISVGRenderContext& aRC) {
      aRC.ApplyFill(red.get(), 1, 1, frNonZero);
      aRC.FillPath(path.get());
      aRC.FillPath(path.get());
    };
    EXPECT_EQ(At(Picture(context, fill), 4, 4), kRed);
    const int reads = path->Reads;
    EXPECT_GE(reads, 1);
    EXPECT_EQ(At(Picture(context, fill), 4, 4), kRed);
    EXPECT_EQ(path->Reads, reads) << "drawn again from the kept copy";
    path->ApplyMatrix(TSVGMatrix::CreateTranslation(16, 16));
    const TRawImage moved = Picture(context, fill);
    EXPECT_EQ(At(moved, 4, 4), 0u);
    EXPECT_EQ(At(moved, 20, 20), kRed);
  }
}

// The command-line job's document makes Direct2D path data; drawn into a
// canvas bitmap context it gives the imaging context's picture.
TEST(ForeignData, DocumentOfDirect2DPathsOnACanvasBitmap) {
  const testing_support::TTempFolder folder("vekt-foreign-paths-");
  const std::string file = folder.File("doc.svg");
  std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
    <path d="M4 4 H40 V40 H4 Z M14 14 H30 V30 H14 Z" fill="green" fill-rule="evenodd"/>
    <path d="M8 56 C20 40 40 70 60 48" stroke="navy" stroke-width="4" fill="none"/>
    <circle cx="50" cy="16" r="10" fill="orange" stroke="black"/>
  </svg>)";
  TRenderJob job;
  std::string message;
  RefPtr<ISVGRenderContext> wic = job.RenderFile(file, message);
  ASSERT_TRUE(wic) << message;
  job.CreateContext = kContexts[3].Create;
  RefPtr<ISVGRenderContext> canvas = job.RenderFile(file, message);
  ASSERT_TRUE(canvas) << message;
  ASSERT_EQ(canvas->GetRenderContextType(), rcFMXCanvas);
  const TRawImage expected = testing_support::Snapshot(wic.get(), 64, 64);
  const TRawImage actual = testing_support::Snapshot(canvas.get(), 64, 64);
  const auto diff = testing_support::CompareImages(expected, actual, testing_support::kLenientThreshold, true);
  EXPECT_TRUE(testing_support::MatchesLeniently(diff)) << diff.Differing << " of " << diff.Total << " pixels differ";
  EXPECT_EQ(At(actual, 8, 8), 0xFF008000u);
  EXPECT_EQ(At(actual, 22, 22), 0u);
}

// A bitmap of every back end draws into a context of every other back end
// (through a copy in a bitmap of the context's own kind), an odd width
// included.
TEST(ForeignData, EveryBitmapDrawsIntoEveryContext) {
  for (const TContextKind& source : kContexts) {
    RefPtr<ISVGRenderContext> sourceRC = source.Create(8, 6);
    ASSERT_TRUE(sourceRC->BeginScene());
    sourceRC->Clear(kRed);
    sourceRC->EndScene();
    RefPtr<ISVGBitmap> bitmap = sourceRC->GetBitmap();
    ASSERT_TRUE(bitmap) << source.Name;
    for (const TContextKind& dest : kContexts) {
      SCOPED_TRACE(std::string("a bitmap of the ") + source.Name + " on the " + dest.Name);
      const TRawImage image = Picture(dest, [&](ISVGRenderContext& aRC) {
        bitmap->Draw(&aRC, TSVGRect::Create(0, 0, 7, 6), TSVGRect::Create(10, 10, 17, 16), 1);
      });
      EXPECT_EQ(At(image, 10, 10), kRed);
      EXPECT_EQ(At(image, 16, 15), kRed);
      EXPECT_EQ(At(image, 17, 12), 0u);
      EXPECT_EQ(At(image, 9, 9), 0u);
    }
  }
}

// An effect's output on the Direct3D 11 context draws into every context.
TEST(ForeignData, EffectImagesDrawIntoEveryContext) {
  auto d3d = MakeRef<TSVGContextD2d3D11Bitmap>(8, 6, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{});
  RefPtr<d2d::ID2D1Image> flood = d3d->EffectCrop(d3d->EffectFlood(kRed).get(), {0, 0, 7, 6});
  ASSERT_TRUE(flood);
  auto image = MakeRef<TSVGImageD2d3D11>(flood.get(), 7, 6, csSRGB, true);
  for (const TContextKind& dest : kContexts) {
    SCOPED_TRACE(dest.Name);
    const TRawImage picture = Picture(dest, [&](ISVGRenderContext& aRC) {
      image->Draw(&aRC, TSVGRect::Create(0, 0, 7, 6), TSVGRect::Create(10, 10, 17, 16), 1);
    });
    EXPECT_EQ(At(picture, 10, 10), kRed);
    EXPECT_EQ(At(picture, 16, 15), kRed);
    EXPECT_EQ(At(picture, 17, 12), 0u);
  }
}

// A bitmap brush over another back end's bitmap paints it on the Direct2D
// contexts; the contexts that cannot paint it refuse it.
TEST(ForeignData, BitmapBrushesPaintOrRaise) {
  for (const TContextKind& source : kContexts) {
    RefPtr<ISVGRenderContext> sourceRC = source.Create(4, 4);
    ASSERT_TRUE(sourceRC->BeginScene());
    sourceRC->Clear(kBlue);
    sourceRC->EndScene();
    auto brush = MakeRef<TSVGBitmapBrush>(sourceRC->GetBitmap().get());
    for (const TContextKind& dest : kContexts) {
      SCOPED_TRACE(std::string("a bitmap of the ") + source.Name + " on the " + dest.Name);
      const bool canvas = &dest == &kContexts[3];
      RefPtr<ISVGRenderContext> rc = dest.Create(kSide, kSide);
      ASSERT_TRUE(rc->BeginScene());
      rc->Clear(0);
      if (canvas) {
        EXPECT_THROW(rc->ApplyFill(brush.get(), 1, 1, frNonZero), ESvgRcException);
        rc->EndScene();
        continue;
      }
      // The stroke paints from the bitmap after the fill has let it go.
      rc->ApplyFill(brush.get(), 1, 1, frNonZero);
      rc->ApplyStroke(brush.get(), 2, 1, 1, scButt, sjMiter, 4);
      rc->ApplyFill(MakeRef<TSVGSolidBrush>(0u).get(), 1, 1, frNonZero);
      rc->DrawLine(2, 24, 12, 24);
      rc->ApplyFill(brush.get(), 1, 1, frNonZero);
      rc->FillRect(TSVGRect::Create(2, 2, 12, 12));
      rc->EndScene();
      const TRawImage image = testing_support::Snapshot(rc.get(), kSide, kSide);
      EXPECT_EQ(At(image, 7, 7), kBlue);
      EXPECT_EQ(At(image, 7, 24), kBlue);
      EXPECT_EQ(At(image, 20, 20), 0u);
    }
  }
}

// An alpha mask drawn by any back end masks a context of any back end.
TEST(ForeignData, AlphaMasksOfEveryBackEnd) {
  for (const TContextKind& source : kContexts) {
    RefPtr<ISVGRenderContext> maskRC = source.Create(8, 4);
    ASSERT_TRUE(maskRC->BeginScene());
    maskRC->Clear(0);
    auto black = MakeRef<TSVGSolidBrush>(0xFF000000u);
    maskRC->ApplyFill(black.get(), 1, 1, frNonZero);
    maskRC->FillRect(TSVGRect::Create(0, 0, 4, 4));
    maskRC->EndScene();
    auto mask = MakeRef<TSVGRenderBuffer>(maskRC.get());
    for (const TContextKind& dest : kContexts) {
      SCOPED_TRACE(std::string("a mask of the ") + source.Name + " on the " + dest.Name);
      RefPtr<ISVGRenderContext> rc = dest.Create(8, 4);
      ASSERT_TRUE(rc->BeginScene());
      rc->Clear(kRed);
      rc->EndScene();
      rc->AlphaMask(mask.get());
      const TRawImage image = testing_support::Snapshot(rc.get(), 8, 4);
      EXPECT_EQ(At(image, 1, 1), kRed);
      EXPECT_EQ(At(image, 6, 2), 0u);
    }
  }
}

}  // namespace
}  // namespace vekt
