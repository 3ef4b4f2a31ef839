// The GDI+ context against the imaging-bitmap Direct2D context: the same
// scenes and documents must give the same pictures (within anti-aliasing),
// plus one test per behaviour where the context departs from plain GDI+.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Common/Core/PaintRecords.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/PathDataUtil.h"
#include "ImageTestSupport.h"
#include "RenderJob.h"
#include "tests/support/TempFiles.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/RenderGP/ContextGP.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;
using testing_support::CompareImages;
using testing_support::Snapshot;
using testing_support::TRawImage;

// Colours are 0xAARRGGBB. Pixel() packs the bytes it reads into the same order, so a pixel can be
// compared with these constants directly.
constexpr TAlphaColor kWhite = 0xFFFFFFFF;
constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kGreen = 0xFF008000;
constexpr TAlphaColor kBlack = 0xFF000000;

// A scene gets the context and a maker of path lists of that context.
using TPaths = std::function<RefPtr<ISVGPathDataList>(const std::string&)>;
using TScene = std::function<void(ISVGRenderContext&, const TPaths&)>;

// Both contexts go through these steps. The picture is taken after EndScene, so the whole scene
// has been drawn by then. Path lists come from the context being drawn on, so a context gets its
// own kind of list and not one made elsewhere. BeginScene is checked with EXPECT because ASSERT
// needs a function that returns nothing.
template <class TContext>
TRawImage Render(RefPtr<TContext> aRC, int aWidth, int aHeight, const TScene& aScene) {
  EXPECT_TRUE(aRC->BeginScene());
  aRC->Clear(kWhite);
  // The lambda holds references to aRC, which stays alive for the length of the scene call. A
  // scene must not keep the maker for later use.
  aScene(*aRC, [&](const std::string& aText) {
    RefPtr<ISVGPathDataList> list = aRC->CreatePathDataList();
    list->ParseSVGPathString(aText);
    return list;
  });
  aRC->EndScene();
  return Snapshot(aRC.get(), aWidth, aHeight);
}

TRawImage RenderGP(int aWidth, int aHeight, const TScene& aScene) {
  return Render(RefPtr<TSVGContextGP>(new TSVGContextGP(aWidth, aHeight, csSRGB, true, bqHighQuality, {})), aWidth,
                aHeight, aScene);
}

// The same scene on both contexts: at most 1 % of the pixels may differ by
// more than the lenient threshold.
void ExpectSameAsWic(const std::string& aName, int aWidth, int aHeight, const TScene& aScene) {
  // The imaging context gives the reference picture. Both contexts are new and of equal size,
  // colour space, alpha mode and quality, so a difference comes from the drawing itself.
  const TRawImage wic =
      Render(RefPtr<TSVGContextD2dWic>(new TSVGContextD2dWic(aWidth, aHeight, csSRGB, true, bqHighQuality)), aWidth,
             aHeight, aScene);
  const TRawImage gp = RenderGP(aWidth, aHeight, aScene);
  const auto diff = CompareImages(wic, gp, testing_support::kLenientThreshold, true);
  EXPECT_TRUE(testing_support::MatchesLeniently(diff))
      << aName << ": " << diff.Differing << " of " << diff.Total << " pixels differ";
  // The two pictures are written out only on a mismatch. aName becomes part of the file names, so
  // it has to be usable as one.
  if (!testing_support::MatchesLeniently(diff)) {
    testing_support::WritePng(gp, "gp-" + aName + ".png");
    testing_support::WritePng(wic, "wic-" + aName + ".png");
  }
}

// Turns the B, G, R, A bytes of one pixel into 0xAARRGGBB: the bytes 00 00 FF FF give 0xFFFF0000,
// which is kRed. The row offset is computed as size_t to keep the product out of int range. The
// coordinates must lie inside the image; nothing here checks them.
uint32_t Pixel(const TRawImage& aImage, int aX, int aY) {
  const uint8_t* p = aImage.Pixels.data() + (static_cast<size_t>(aY) * aImage.Width + aX) * 4;
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// Sets the fill for the drawing calls that follow, until the next ApplyFill. The local reference
// to the brush ends on return, so those calls depend on what ApplyFill has kept or built from it.
void Fill(ISVGRenderContext& aRC, TAlphaColor aColor, TSVGFillRule aRule = frNonZero) {
  auto brush = MakeRef<TSVGSolidBrush>(aColor);
  aRC.ApplyFill(brush.get(), 1, 1, aRule);
}

// Works like Fill() for outlines. The defaults give a plain solid line, so a scene names just the
// cap, join or dashes it is about.
void Stroke(ISVGRenderContext& aRC, TAlphaColor aColor, double aWidth, TSVGStrokeCap aCap = scButt,
            TSVGStrokeJoin aJoin = sjMiter, const TSVGDimArray& aDashes = {}, double aOffset = 0) {
  auto brush = MakeRef<TSVGSolidBrush>(aColor);
  aRC.ApplyStroke(brush.get(), aWidth, 1, 1, aCap, aJoin, 4, aDashes, aOffset);
}

// Appends the stops to a brush whose geometry the caller has set, and returns that same brush. The
// brush must have no stops yet, and aStops must be at least 2, since more than two stops are
// spaced by dividing by aStops - 1.
RefPtr<TSVGGradientBrush> Gradient(RefPtr<TSVGGradientBrush> aBrush, TSVGSpreadMethod aSpread, int aStops) {
  aBrush->SetSpreadMethod(aSpread);
  for (int i = 0; i < aStops; ++i) {
    // Two stops land at 0.2 and 0.8, which leaves a band before the first and after the last to
    // show how the ends are filled. A longer list runs evenly from 0 to 1: with 300 stops, stop 1
    // is at 1/299.
    const double t = aStops == 2 ? 0.2 + 0.6 * i : double(i) / (aStops - 1);
    // Many stops alternate between two colours, so a lost stop shows.
    const TAlphaColor color = aStops == 2 ? (i ? kBlue : kRed) : (i % 2 ? kBlue : kRed);
    aBrush->Points().push_back(TSVGGradientPoint::Init(color, 1, t));
  }
  return aBrush;
}

// With two stops the axis runs from x 20 to 60, so red ends at x 28 and blue begins at x 52. With
// 300 stops it runs 600 units, about 2 units from one stop to the next; a shorter axis would
// squeeze neighbouring stops into one pixel and hide a lost one.
RefPtr<TSVGGradientBrush> Linear(TSVGSpreadMethod aSpread, int aStops) {
  auto brush = MakeRef<TSVGLinGradBrush>();
  brush->SetUnits(ouUserSpaceOnUse);
  brush->SetX1(20), brush->SetY1(0), brush->SetX2(aStops == 2 ? 60 : 620), brush->SetY2(0);
  return Gradient(brush, aSpread, aStops);
}

// The focus sits on the centre. With the stops at 0.2 and 0.8 of radius 20, red ends 4 units from
// the centre and blue begins at 16. The corners of an 80 x 60 picture are 50 units away, so the
// spread method shows over more than one further radius.
RefPtr<TSVGGradientBrush> Radial(TSVGSpreadMethod aSpread) {
  auto brush = MakeRef<TSVGRadGradBrush>();
  brush->SetUnits(ouUserSpaceOnUse);
  brush->SetCx(40), brush->SetCy(30), brush->SetR(20), brush->SetFx(40), brush->SetFy(30);
  return Gradient(brush, aSpread, 2);
}

// Covers the whole 80 x 60 picture, well past the ends of the gradients from Linear() and Radial()
// with two stops, so that pad, reflect and repeat give different pictures.
void FillWith(ISVGRenderContext& aRC, ISVGBrush* aBrush) {
  aRC.ApplyFill(aBrush, 1, 1, frNonZero);
  aRC.FillRect(TSVGRect::Create(0, 0, 80, 60));
}

// Name labels the failure message and the picture files; Scene is run once on either context.
struct TSceneCase {
  const char* Name;
  TScene Scene;
};

// A scene starts on a white 80 x 60 picture in a new context, so it may leave a matrix behind. It
// runs twice, once for either context, and must draw the same both times.
const TSceneCase kScenes[] = {
    {"shapes",
     [](ISVGRenderContext& rc, const TPaths&) {
       Fill(rc, kRed);
       rc.FillRect(TSVGRect::Create(4, 4, 28, 28));
       Fill(rc, kBlue);
       rc.FillRect(TSVGRect::Create(36, 4, 60, 28), 6, 4);
       Fill(rc, kGreen);
       rc.FillEllipse(70, 16, 8, 9);
       Stroke(rc, kBlack, 3);
       rc.DrawRect(TSVGRect::Create(6, 38, 28, 56), 5, 5);
       rc.DrawCircle(48, 46, 10);
       rc.DrawLine(62, 40, 78, 58);
     }},
    {"paths-and-fill-rules",
     [](ISVGRenderContext& rc, const TPaths& paths) {
       // Outer and inner squares run in the same direction, so the inner one has winding 2.
       // Even-odd leaves a hole there, while the non-zero fill of the second pair covers it.
       Fill(rc, kRed, frEvenOdd);
       rc.FillPath(paths("M2 2h36v36h-36z M10 10h20v20h-20z").get());
       Fill(rc, kBlue, frNonZero);
       rc.FillPath(paths("M42 2h36v36h-36z M50 10h20v20h-20z").get());
       Stroke(rc, kBlack, 2, scRound, sjRound);
       rc.DrawPath(paths("M4 50 C20 40 40 60 76 50").get());
     }},
    {"transformed",
     [](ISVGRenderContext& rc, const TPaths&) {
       rc.SetMatrix(TSVGMatrix::CreateRotation(0.3, 40, 30));
       Fill(rc, kGreen);
       rc.FillRect(TSVGRect::Create(20, 15, 60, 45));
       // The order of the two matrices shows in the circle. Scaled first, its centre (80, 60)
       // becomes (40, 30), the point of rotation, and stays there; rotated first, it would end
       // near (35, 35). Both contexts have to combine them in the same order.
       rc.MultiplyMatrix(TSVGMatrix::CreateScaling(0.5, 0.5));
       Fill(rc, kRed);
       rc.FillCircle(80, 60, 10);
     }},
    {"dashes",
     [](ISVGRenderContext& rc, const TPaths&) {
       const TSVGStrokeCap caps[] = {scButt, scRound, scSquare};
       for (int i = 0; i < 3; ++i) {
         // The pattern is 12 units long and the offset grows by 3 with the line, so the three
         // lines start 0, 3 and 6 units into the first dash of 8. Caps and offset are thus tested
         // together.
         Stroke(rc, kBlue, 4, caps[i], sjMiter, {SVGDim(8), SVGDim(4)}, i * 3);
         rc.DrawLine(8, 8 + i * 12, 72, 8 + i * 12);
       }
       // A list of odd length is repeated to make pairs: 5 3 2 becomes 5 3 2 5 3 2, a period of 20
       // in which dashes and gaps change places halfway.
       Stroke(rc, kRed, 2, scButt, sjMiter, {SVGDim(5), SVGDim(3), SVGDim(2)});
       rc.DrawRect(TSVGRect::Create(10, 44, 70, 56));
     }},
    {"clips",
     [](ISVGRenderContext& rc, const TPaths&) {
       rc.PushClipRect(TSVGRect::Create(10, 10, 70, 50));
       // The outer clip was set before this move and must stay where it was. The red rectangle
       // reaches across the whole picture after the move, so the clips alone give it its edges.
       rc.SetMatrix(TSVGMatrix::CreateTranslation(20, 0));
       rc.PushClipRect(TSVGRect::Create(0, 0, 20, 60));
       Fill(rc, kRed);
       rc.FillRect(TSVGRect::Create(-20, 0, 60, 60));
       rc.PopClipRect();
       Fill(rc, kBlue);
       // Moved by 20, this rectangle covers x 50 to 80. The outer clip, back in force after the
       // pop, has to cut it at x 70.
       rc.FillRect(TSVGRect::Create(30, 20, 60, 40));
       rc.PopClipRect();
       Fill(rc, kGreen);
       // Lies below the outer clip's bottom edge at y 50, so it shows only when the last pop has
       // removed clipping altogether.
       rc.FillRect(TSVGRect::Create(-20, 52, 60, 60));
     }},
    {"square-caps-on-points",
     [](ISVGRenderContext& rc, const TPaths& paths) {
       // Subpaths of no length still get their square caps.
       Stroke(rc, kBlue, 10, scSquare);
       // The same point is written in three ways: one line of no length, two in a row, and
       // relative moves of zero. Each is to give one square.
       rc.DrawPath(paths("M15 15 L15 15 M40 15 L40 15 L40 15 M65 15 h0 v0").get());
       rc.DrawLine(15, 45, 15, 45);
       // The turn is around the point itself, which therefore stays in place. What changes is the
       // direction of its square, so the cap has to follow the matrix.
       rc.SetMatrix(TSVGMatrix::CreateRotation(0.5, 50, 45));
       rc.DrawPath(paths("M50 45 L50 45").get());
     }},
    {"bitmap-scaled-up",
     [](ISVGRenderContext& rc, const TPaths&) {
       // A 4 x 3 checker drawn 20 times its size: pixels blend smoothly
       // into their neighbours, as an image does drawn large.
       RefPtr<ISVGBitmap> bitmap = rc.CreateBitmap(4, 3);
       {
         // The inner block ends the map before the bitmap is drawn, because what is written
         // through a write map has to be back in the bitmap by then.
         TSVGMapGuard map(bitmap.get());
         ASSERT_TRUE(map.Map(maWrite));
         for (int y = 0; y < 3; ++y)
           for (int x = 0; x < 4; ++x) map->Row(y)[x] = (x + y) % 2 ? TSVGPixelRec{255, 0, 0, 255} : TSVGPixelRec{0, 0, 255, 255};
       }
       bitmap->Draw(&rc, TSVGRect::Create(0, 0, 4, 3), TSVGRect::Create(0, 0, 80, 60), 1);
     }},
    {"translucent-stroke-over-itself",
     [](ISVGRenderContext& rc, const TPaths& paths) {
       // Where a translucent stroke crosses itself, within a subpath or
       // from one subpath (one item of the list) to another, it is as dark
       // as anywhere else.
       RefPtr<ISVGPathDataList> list = paths("M5 5 L30 55 L30 5 L5 55");
       list->Add(paths("M5 30 L75 30").get()->GetItem(0).get());
       list->Add(paths("M50 2 L50 58").get()->GetItem(0).get());
       // At half alpha, a crossing painted twice would reach about 75 % cover (1 - 0.5 * 0.5)
       // instead of 50 %. The whole list therefore has to be painted as one shape.
       Stroke(rc, 0x80FF0000, 10, scRound, sjRound);
       rc.DrawPath(list.get());
     }},
    {"linear-pad", [](ISVGRenderContext& rc, const TPaths&) { FillWith(rc, Linear(smPad, 2).get()); }},
    {"linear-reflect", [](ISVGRenderContext& rc, const TPaths&) { FillWith(rc, Linear(smReflect, 2).get()); }},
    {"linear-repeat", [](ISVGRenderContext& rc, const TPaths&) { FillWith(rc, Linear(smRepeat, 2).get()); }},
    {"linear-300-stops", [](ISVGRenderContext& rc, const TPaths&) { FillWith(rc, Linear(smPad, 300).get()); }},
    {"radial-pad", [](ISVGRenderContext& rc, const TPaths&) { FillWith(rc, Radial(smPad).get()); }},
    {"radial-reflect", [](ISVGRenderContext& rc, const TPaths&) { FillWith(rc, Radial(smReflect).get()); }},
    {"radial-repeat", [](ISVGRenderContext& rc, const TPaths&) { FillWith(rc, Radial(smRepeat).get()); }},
    {"radial-300-stops",
     [](ISVGRenderContext& rc, const TPaths&) {
       auto brush = MakeRef<TSVGRadGradBrush>();
       brush->SetUnits(ouObjectBoundingBox);
       brush->SetBounds(TSVGRect::Create(0, 0, 80, 60));
       // The numbers are fractions of the bounds, so radius 2 is 160 units across and 120 down, an
       // ellipse around (40, 30). The corners lie at about 0.35 of the radius, which brings some
       // 105 of the 300 stops into the picture.
       brush->SetCx(0.5), brush->SetCy(0.5), brush->SetR(2), brush->SetFx(0.5), brush->SetFy(0.5);
       FillWith(rc, Gradient(brush, smPad, 300).get());
     }},
    {"bounding-box-gradient",
     [](ISVGRenderContext& rc, const TPaths&) {
       auto brush = MakeRef<TSVGLinGradBrush>();
       brush->SetUnits(ouObjectBoundingBox);
       // The bounds are set by hand to the rectangle filled below. They turn the axis (0, 0) to
       // (1, 1) into (10, 10) to (70, 30), before the brush's own transform is counted in.
       brush->SetBounds(TSVGRect::Create(10, 10, 70, 30));
       brush->SetX1(0), brush->SetY1(0), brush->SetX2(1), brush->SetY2(1);
       brush->SetTransform(TSVGMatrix::CreateRotation(0.4));
       Gradient(brush, smPad, 2);
       rc.ApplyFill(brush.get(), 0.8, 1, frNonZero);
       rc.FillRect(TSVGRect::Create(10, 10, 70, 30));
       Stroke(rc, kBlack, 3);
       auto strokeBrush = Linear(smReflect, 2);
       rc.ApplyStroke(strokeBrush.get(), 4, 1, 1, scButt, sjBevel, 4, {}, 0);
       rc.DrawEllipse(40, 45, 30, 8);
     }},
};

TEST(GPContext, ScenesMatchTheImagingContext) {
  for (const TSceneCase& c : kScenes) ExpectSameAsWic(c.Name, 80, 60, c.Scene);
}

// A document drawn by the render job into the imaging context and into the
// GDI+ context (which then draws the engine's own path data) must give the
// same picture within anti-aliasing; with aRecorded the GDI+ context
// records into a command list, replayed into a GDI+ bitmap context.
void ExpectDocumentSameAsWic(const std::string& aFile, const std::string& aName, int aWidth, bool aRecorded = false) {
  // The GDI+ job starts as a copy of this one and differs only in CreateContext, so both lay out
  // the document alike.
  TRenderJob wicJob;
  wicJob.Width = aWidth;
  TRenderJob gpJob = wicJob;
  // Declared outside the lambda because the recording must outlive the context that makes it: it
  // is played back after that context is released.
  RefPtr<TSVGCmdListGP> list = MakeRef<TSVGCmdListGP>();
  gpJob.CreateContext = [&](int aW, int aH) {
    if (aRecorded)
      return RefPtr<ISVGRenderContext>(new TSVGContextGP(static_cast<ISVGCmdListGP*>(list.get()), aW, aH,
                                                         bqHighQuality, {}));
    return RefPtr<ISVGRenderContext>(new TSVGContextGP(aW, aH, csSRGB, true, bqHighQuality, {}));
  };
  std::string message;
  RefPtr<ISVGRenderContext> wic = wicJob.RenderFile(aFile, message);
  // A failed ASSERT leaves this function only. The calling loop goes on with its next document.
  ASSERT_TRUE(wic) << aName << ": " << message;
  RefPtr<ISVGRenderContext> gp = gpJob.RenderFile(aFile, message);
  ASSERT_TRUE(gp) << aName << ": " << message;
  // Makes sure the job used the maker it was given. Without this check, two pictures from the
  // imaging context would agree and prove nothing.
  ASSERT_EQ(gp->GetRenderContextType(), rcGDIPlus);
  if (aRecorded) {
    // The size is read first, since the next line releases the context that knows it. The list is
    // then drawn into a rectangle of that very size, so the replay is not scaled.
    const int width = gp->GetWidth(), height = gp->GetHeight();
    gp = nullptr;  // the recording ends with its context
    gp = RefPtr<ISVGRenderContext>(new TSVGContextGP(width, height, csSRGB, true, bqHighQuality, {}));
    ASSERT_TRUE(gp->BeginScene());
    gp->Clear(0);
    gp->DrawCmdList(list.get(), TSVGRect::Create(0, 0, width, height));
    gp->EndScene();
  }
  // The jobs are given a width alone, so the size of the picture is asked from the contexts.
  const TRawImage a = Snapshot(wic.get(), wic->GetWidth(), wic->GetHeight());
  const TRawImage b = Snapshot(gp.get(), gp->GetWidth(), gp->GetHeight());
  const auto diff = CompareImages(a, b, testing_support::kLenientThreshold, true);
  EXPECT_TRUE(testing_support::MatchesLeniently(diff))
      << aName << ": " << diff.Differing << " of " << diff.Total << " pixels differ";
  if (!testing_support::MatchesLeniently(diff)) {
    testing_support::WritePng(b, "gp-" + aName + ".png");
    testing_support::WritePng(a, "wic-" + aName + ".png");
  }
}

TEST(GPContext, ExampleDocumentsMatchTheImagingContext) {
  int rendered = 0;
  for (const auto& entry : fs::directory_iterator(VEKT_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".svg") continue;
    ExpectDocumentSameAsWic(entry.path().string(), entry.path().stem().string(), 200);
    ++rendered;
  }
  // A folder with no documents in it would pass the loop without a single comparison; the count
  // rules that out.
  EXPECT_GE(rendered, 3);
}

struct TDocumentCase {
  const char* Name;
  const char* Content;  // inside <svg viewBox="0 0 200 200">
};

// Name doubles as the file name of the document. The last entry uses the delimiter svg in its raw
// string because its text contains a closing bracket followed by a quote, which would end a plain
// raw string early.
const TDocumentCase kDocuments[] = {
    {"square-caps-on-points",
     R"(<path d="M100 70 L100 70 M70 100 L70 100 M130 100 L130 100" stroke="green" stroke-width="20"
              stroke-linecap="square"/>)"},
    // Subpaths of a lone point keep their caps too.
    {"caps-on-lone-points",
     R"(<path d="M60 100 Z" stroke="red" stroke-width="30" stroke-linecap="round"/>
        <path d="M140 100 Z Z" stroke="blue" stroke-width="30" stroke-linecap="square"/>
        <path d="M100 160 Z" stroke="black" stroke-width="30"/>)"},
    // The subpaths are separate items of the path's list: they stroke as one
    // path, and a subpath of a lone point closes none before it.
    {"translucent-stroke-over-subpaths",
     R"(<path d="M10 60 H190 M60 10 V190 M120 20 L180 20 L180 180 M150 150 Z" fill="none" stroke="blue"
              stroke-opacity="0.5" stroke-width="24"/>)"},
    // Far past the picture on both sides: the part that shows is drawn.
    {"huge-geometry",
     R"(<rect x="-1e7" y="100" width="2e7" height="50" fill="blue"/>
        <path d="M-1e9 40L1e9 40" stroke="green" stroke-width="8"/>
        <path d="M-1e9 -1e9C-5e8 -5e8 5e8 5e8 1e9 1e9" stroke="red" stroke-width="4" fill="none"/>)"},
    // Dashes of a thousandth of a unit in a space a thousand times larger.
    {"tiny-dashes",
     R"svg(<g transform="scale(1000)"><path d="M0.01 0.05 H0.19" stroke="black" stroke-width="0.02"
        stroke-dasharray="0.001 0.001"/></g>)svg"},
};

TEST(GPContext, DocumentsMatchTheImagingContext) {
  const testing_support::TTempFolder folder("vekt-gp-docs-");
  for (const TDocumentCase& c : kDocuments) {
    const std::string file = folder.File(std::string(c.Name) + ".svg");
    // The stream is a temporary that closes the file at the end of this statement, so the document
    // is complete before the jobs open it.
    std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200">)"
                        << c.Content << "</svg>";
    ExpectDocumentSameAsWic(file, c.Name, 200);
    // The second pass goes through a command list. Its prefix keeps the pictures of a mismatch
    // apart from those of the direct pass.
    ExpectDocumentSameAsWic(file, std::string("recorded-") + c.Name, 200, true);
  }
}

TEST(GPContext, FillRuleComesFromTheFill) {
  const TRawImage image = RenderGP(40, 40, [](ISVGRenderContext& rc, const TPaths& paths) {
    Fill(rc, kRed, frNonZero);  // GDI+ paths default to the alternate rule
    // Both squares run the same way, so the middle has winding 2: filled by the non-zero rule,
    // left white by the alternate one.
    rc.FillPath(paths("M0 0h40v40h-40z M10 10h20v20h-20z").get());
  });
  EXPECT_EQ(Pixel(image, 20, 20), kRed);
}

TEST(GPContext, ClipsNestAndPopBack) {
  const TRawImage image = RenderGP(40, 40, [](ISVGRenderContext& rc, const TPaths&) {
    rc.PushClipRect(TSVGRect::Create(0, 0, 20, 40));
    // By itself this clip would let (30, 5) through. That pixel stays white only if the new clip
    // is intersected with the one already set.
    rc.PushClipRect(TSVGRect::Create(0, 0, 40, 20));  // narrows to the top-left quarter
    Fill(rc, kRed);
    rc.FillRect(TSVGRect::Create(0, 0, 40, 40));
    rc.PopClipRect();  // back to the left half
    Fill(rc, kBlue);
    // Starts at y 30, below the second clip, so blue at (5, 35) shows that clip is gone, while
    // white at (30, 35) shows the first still holds.
    rc.FillRect(TSVGRect::Create(0, 30, 40, 40));
    rc.PopClipRect();
    Fill(rc, kGreen);
    rc.FillRect(TSVGRect::Create(36, 36, 40, 40));
  });
  EXPECT_EQ(Pixel(image, 5, 5), kRed);
  EXPECT_EQ(Pixel(image, 30, 5), kWhite) << "the second clip intersects the first";
  EXPECT_EQ(Pixel(image, 5, 35), kBlue);
  EXPECT_EQ(Pixel(image, 30, 35), kWhite) << "popping restores the first clip";
  EXPECT_EQ(Pixel(image, 38, 38), kGreen) << "popping the last removes clipping";
}

TEST(GPContext, GradientStopsKeepTheirOffsetsAndPadExtends) {
  // Stops at 0.2 (red) and 0.8 (blue) over x 20..60 / radius 20.
  const TRawImage linear = RenderGP(80, 60, [](ISVGRenderContext& rc, const TPaths&) {
    FillWith(rc, Linear(smPad, 2).get());
  });
  EXPECT_EQ(Pixel(linear, 2, 5), kRed) << "before the start";
  // The centre of pixel 26 lies at (26.5 - 20) / 40 = 0.16 of the axis, before the stop at 0.2.
  // Pixel 78 lies at 1.46; mirrored, it would fall between the stops and not be pure blue.
  EXPECT_EQ(Pixel(linear, 26, 5), kRed) << "up to the first stop";
  EXPECT_EQ(Pixel(linear, 78, 5), kBlue) << "pad extends the end, never mirrors";
  const TRawImage radial = RenderGP(80, 60, [](ISVGRenderContext& rc, const TPaths&) {
    FillWith(rc, Radial(smPad).get());
  });
  EXPECT_EQ(Pixel(radial, 41, 30), kRed) << "inside the first offset";
  EXPECT_EQ(Pixel(radial, 40 + 17, 30), kBlue) << "beyond the last offset";
  EXPECT_EQ(Pixel(radial, 2, 2), kBlue);
  // The pixel's centre is about 10.5 units out, 0.53 of the radius and so a little past halfway
  // between the stops. That gives roughly 117 red and 138 blue, inside the tolerance of 20.
  const uint32_t middle = Pixel(radial, 40 + 10, 30);
  EXPECT_NEAR(int(middle >> 16 & 0xFF), 128, 20);
  EXPECT_NEAR(int(middle & 0xFF), 128, 20);
}

TEST(GPContext, StrokeWidthsAndDashesOutOfTheOrdinary) {
  RefPtr<TSVGContextGP> rc(new TSVGContextGP(40, 40, csSRGB, true, bqHighQuality, {}));
  ASSERT_TRUE(rc->BeginScene());
  auto brush = MakeRef<TSVGSolidBrush>(kRed);
  // With no pen set, the DrawLine below must pass without drawing. The picture is never cleared to
  // a colour, so an alpha of 0 at the end proves it.
  rc->ApplyStroke(brush.get(), 0, 1, 1, scButt, sjMiter, 4, {SVGDim(2)}, 0);
  EXPECT_EQ(rc->GetPen(), nullptr) << "width 0 draws nothing";
  rc->DrawLine(0, 5, 40, 5);
  struct TCase {
    TSVGDimArray Dashes;
    bool Dashed;
  };
  // A negative length, lengths that are all zero and an empty list each give a solid pen. The odd
  // list has to stay last, because its pen is looked at again after the loop: 5, 3, 2 at width 2
  // is 2.5, 1.5, 1 in pen widths.
  const TCase cases[] = {{{SVGDim(4), SVGDim(-1)}, false}, {{SVGDim(0), SVGDim(0)}, false}, {{}, false},
                         {{SVGDim(5), SVGDim(3), SVGDim(2)}, true}};
  for (const TCase& c : cases) {
    rc->ApplyStroke(brush.get(), 2, 1, 1, scButt, sjMiter, 4, c.Dashes, 0);
    ASSERT_NE(rc->GetPen(), nullptr);
    EXPECT_EQ(rc->GetPen()->GetDashStyle() == gdiplus::DashStyleCustom, c.Dashed) << c.Dashes.size();
  }
  // An odd list is used twice, in pen widths.
  EXPECT_EQ(rc->GetPen()->GetDashPattern(), (std::vector<float>{2.5f, 1.5f, 1, 2.5f, 1.5f, 1}));
  rc->EndScene();
  const TRawImage image = Snapshot(rc.get(), 40, 40);
  EXPECT_EQ(Pixel(image, 20, 5) >> 24, 0u) << "nothing drawn at width 0";
}

TEST(GPContext, DashesOfNoLengthKeepTheirPlaces) {
  // A dot or a square every 20 units from 20 to 180, the last on the end.
  for (TSVGStrokeCap cap : {scRound, scSquare}) {
    const TRawImage image = RenderGP(200, 20, [cap](ISVGRenderContext& rc, const TPaths&) {
      // A dash of length 0 consists of its caps alone, so butt caps are left out: they would show
      // nothing. The 160 units of line hold 8 periods of 20, which puts the ninth mark on the end
      // point. It reaches x 185, and x 190 stays white.
      Stroke(rc, kBlue, 10, cap, sjMiter, {SVGDim(0), SVGDim(20)});
      rc.DrawLine(20, 10, 180, 10);
    });
    for (int x = 20; x <= 180; x += 20) EXPECT_EQ(Pixel(image, x, 10), kBlue) << "cap " << cap << " at " << x;
    EXPECT_EQ(Pixel(image, 190, 10), kWhite);
  }
}

TEST(GPContext, RoundedRectangleWithoutRadiiIsPlain) {
  const TRawImage plain = RenderGP(20, 20, [](ISVGRenderContext& rc, const TPaths&) {
    Fill(rc, kRed);
    rc.FillRect(TSVGRect::Create(2, 2, 18, 18), 0, 0);
  });
  // The rectangle covers pixels 2 to 17 exactly. If its corners were rounded at all, these two
  // pixels would be lighter than pure red.
  EXPECT_EQ(Pixel(plain, 2, 2), kRed);
  EXPECT_EQ(Pixel(plain, 17, 17), kRed);
}

TEST(GPBitmap, MapCopyFromAndSave) {
  RefPtr<TSVGContextGP> rc(new TSVGContextGP(4, 4, csSRGB, true, bqHighQuality, {}));
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(kRed);
  rc->EndScene();
  RefPtr<ISVGBitmap> bitmap = rc->GetBitmap();
  {
    // The map ends with the block, and the picture is read after that. Changes made under a read
    // map are dropped, while the write map below must deliver them.
    TSVGMapGuard map(bitmap.get());
    ASSERT_TRUE(map.Map(maRead));
    map->Fill(kBlue);  // a read map never reaches the bitmap
  }
  EXPECT_EQ(Pixel(Snapshot(bitmap.get(), 4, 4), 1, 1), kRed);
  {
    TSVGMapGuard map(bitmap.get());
    ASSERT_TRUE(map.Map(maWrite));
    map->Fill(kBlue);
  }
  EXPECT_EQ(Pixel(Snapshot(bitmap.get(), 4, 4), 1, 1), kBlue);

  // Copying from a bitmap of another format and kind: the source stays,
  // the copy keeps its own size and format.
  RefPtr<TSVGContextD2dWic> wic(new TSVGContextD2dWic(6, 6, csLinear, false, bqHighQuality));
  ASSERT_TRUE(wic->BeginScene());
  wic->Clear(0x80FF0000);
  wic->EndScene();
  // Taken before the copy, to show that any change of format needed for it is not made in the
  // source. The source has one colour throughout, so the copied pixel is the same however 6 x 6 is
  // brought into 3 x 3.
  const TRawImage before = Snapshot(wic.get(), 6, 6);
  RefPtr<ISVGBitmap> dest = rc->CreateBitmap(3, 3);
  dest->CopyFrom(wic.get(), {0, 0}, TSVGRect::Create(0, 0, 6, 6));
  EXPECT_EQ(dest->GetWidth(), 3);
  EXPECT_EQ(dest->GetColorSpace(), csSRGB);
  EXPECT_TRUE(dest->GetPremultiplied());
  EXPECT_EQ(wic->GetColorSpace(), csLinear);
  EXPECT_FALSE(wic->GetPremultiplied());
  EXPECT_EQ(Snapshot(wic.get(), 6, 6).Pixels, before.Pixels);
  EXPECT_EQ(Pixel(Snapshot(dest.get(), 3, 3), 2, 2) >> 24, 0x80u);

  // Written out with try because the message is checked as well as the type. The line after the
  // call is reached only when nothing is thrown.
  try {
    dest->CopyFrom(wic.get(), {1, 0}, TSVGRect::Create(0, 0, 6, 6));
    ADD_FAILURE() << "a destination point is refused";
  } catch (const ESvgRcGPException& e) {
    EXPECT_STREQ(e.what(), "CopyFrom aDestpoint not supported.");
  }
  // The process number keeps test runs going on at the same time from using one file.
  const fs::path gif = fs::temp_directory_path() / ("vekt-gp-" + std::to_string(::getpid()) + ".gif");
  try {
    bitmap->SaveToFile(gif.string());
    ADD_FAILURE() << "GIF has no encoder";
  } catch (const ESvgRcGPException& e) {
    EXPECT_STREQ(e.what(), "Unsupported format");
  }
  const fs::path png = fs::temp_directory_path() / ("vekt-gp-" + std::to_string(::getpid()) + ".png");
  bitmap->SaveToFile(png.string());
  // Reads the saved file back through a new context, so saving and loading are tested together.
  platform::rtl::TFileStream stream(png.string(), platform::rtl::fmOpenRead);
  RefPtr<ISVGRenderContext> reread = rc->CreateRenderContext(&stream, mtImgPng);
  ASSERT_TRUE(reread);
  EXPECT_EQ(Pixel(Snapshot(reread.get(), 4, 4), 3, 3), kBlue);
  fs::remove(png);
}

TEST(GPContext, DeviceContextsOnlyWithABitmapTarget) {
  RefPtr<TSVGContextGP> rc(new TSVGContextGP(8, 8, csSRGB, true, bqHighQuality, {}));
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  gdi::HDC dc = gdi::CreateDCOnSurface(surface);
  gdi::SetPixel(dc, 3, 3, gdi::RGB(0, 0, 255));
  // Copies what GDI drew into the context's own bitmap while the scene is open. gdi::RGB takes
  // red, green, blue, so the pixel set above is the same blue as kBlue.
  rc->CopyFromDC(dc, false);
  rc->EndScene();
  EXPECT_EQ(Pixel(Snapshot(rc.get(), 8, 8), 3, 3), kBlue);

  RefPtr<TSVGContextGP> onDC(new TSVGContextGP(dc, 0, 8, 8, bqHighQuality, {}));
  ASSERT_TRUE(onDC->BeginScene());
  onDC->CopyFromDC(dc, false);  // no bitmap: nothing happens
  Fill(*onDC, kRed);
  // Covers pixels 0 and 1 both ways. The blue pixel at (3, 3) lies outside and must survive the
  // scene.
  onDC->FillRect(TSVGRect::Create(0, 0, 2, 2));
  onDC->EndScene();
  EXPECT_EQ(gdi::GetPixel(dc, 1, 1), gdi::RGB(255, 0, 0));
  EXPECT_EQ(gdi::GetPixel(dc, 3, 3), gdi::RGB(0, 0, 255));
  gdi::DeleteDC(dc);
  cairo_surface_destroy(surface);

  // The cast picks the constructor for a bitmap target, as a bare nullptr could mean several of
  // them. Construction succeeds, and the lack of a target is reported by BeginScene.
  RefPtr<TSVGContextGP> none(new TSVGContextGP(static_cast<ISVGBitmapGP*>(nullptr), bqHighQuality, {}));
  EXPECT_FALSE(none->BeginScene()) << "no target, no scene";
}

TEST(GPPathData, IteratorAndForeignPaths) {
  struct TCase {
    const char* Path;
    std::vector<TSVGPathPointKind> Kinds;
  };
  // A curve comes out as three points of kind ppCurveTo, two controls and the end, and a close as
  // a point of its own. The third path thus gives 1 + 3 + 1 + 2 = 7 points.
  const TCase cases[] = {
      {"M0 0L10 0L10 10Z", {ppMoveTo, ppLineTo, ppLineTo, ppClose}},
      {"M0 0L10 0L10 10", {ppMoveTo, ppLineTo, ppLineTo}},
      {"M0 0C1 1 2 2 3 3Z M5 5L6 6", {ppMoveTo, ppCurveTo, ppCurveTo, ppCurveTo, ppClose, ppMoveTo, ppLineTo}},
  };
  for (const TCase& c : cases) {
    auto path = MakeRef<TSVGPathDataGP>();
    path->ParseSVGPathString(c.Path);
    RefPtr<ISVGPathDataIterator> it = path->CreateIterator();
    std::vector<TSVGPathPointKind> kinds;
    TSVGPathPoint point;
    while (it->NextPoint(point)) kinds.push_back(point.Kind);
    EXPECT_EQ(kinds, c.Kinds) << c.Path;

    // The same figures from the engine's own path class enter once.
    auto foreign = MakeRef<TSVGPathDataUtil>();
    foreign->ParseSVGPathString(c.Path);
    auto copy = MakeRef<TSVGPathDataGP>();
    // A path of another class has to be rebuilt from what it reports. Equal figure counts, point
    // counts and lengths show that nothing was lost or added twice.
    copy->AddPathData(foreign.get());
    EXPECT_EQ(copy->GetCount(), foreign->GetCount()) << c.Path;
    EXPECT_EQ(copy->GetData()->GetPointCount(), path->GetData()->GetPointCount()) << c.Path;
    EXPECT_DOUBLE_EQ(copy->GetPathLength(), foreign->GetPathLength()) << c.Path;
  }
  auto empty = MakeRef<TSVGPathDataGP>();
  EXPECT_TRUE(empty->GetBounds().IsUndefined());
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

// Geometry far beyond the range of cairo's fixed-point coordinates is cut
// to it: what lies far outside stays outside, and what crosses the picture
// crosses it where it should.
TEST(GPContext, VeryLargeCoordinatesStayWhereTheyAre) {
  // cairo keeps coordinates in 24.8 fixed point, which ends near 8.4 million, so 1e9 does not fit.
  // Red is used only for shapes far outside the picture; the shapes that cross it are blue and
  // green.
  const TRawImage image = RenderGP(60, 60, [](ISVGRenderContext& rc, const TPaths& paths) {
    Fill(rc, kRed);
    rc.FillRect(TSVGRect::Create(1e9, 1e9, 1e9 + 50, 1e9 + 50));
    rc.FillRect(TSVGRect::Create(-1e9 - 50, 1e9, -1e9, 1e9 + 50));
    rc.FillPath(paths("M1e9 1e9h40v40h-40z").get());
    Fill(rc, kBlue);
    rc.FillPath(paths("M-1e9 40L1e9 40L1e9 1e9L-1e9 1e9Z").get());
    Stroke(rc, kGreen, 4);
    rc.DrawLine(-1e9, 10, 1e9, 10);
    // All four points lie on the line y = x, so the curve is a straight diagonal through (30, 30).
    // Cutting x and y separately could bend it away from there.
    rc.DrawPath(paths("M-1e9 -1e9C-5e8 -5e8 5e8 5e8 1e9 1e9").get());
    rc.SetMatrix(TSVGMatrix::CreateScaling(1e6, 1e6));
    Fill(rc, kRed);
    // Here the numbers are small and only the matrix makes them large: 1000 * 1e6 = 1e9. The range
    // has to be judged after the transform.
    rc.FillCircle(1000, 1000, 10);
  });
  EXPECT_EQ(Pixel(image, 2, 10), kGreen) << "the horizontal line crosses the whole picture";
  EXPECT_EQ(Pixel(image, 57, 10), kGreen);
  EXPECT_EQ(Pixel(image, 30, 30), kGreen) << "the diagonal curve passes the middle";
  EXPECT_EQ(Pixel(image, 5, 50), kBlue) << "the half plane below y 40";
  EXPECT_EQ(Pixel(image, 20, 55), kBlue);
  EXPECT_EQ(Pixel(image, 5, 30), kWhite);
  EXPECT_EQ(Pixel(image, 50, 25), kWhite);
  int red = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) red += Pixel(image, x, y) == kRed;
  EXPECT_EQ(red, 0) << "nothing far away wraps onto the picture";
}

}  // namespace
}  // namespace vekt
