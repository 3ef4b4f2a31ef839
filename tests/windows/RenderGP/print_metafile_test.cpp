// Print jobs, metafile files and command lists of the GDI+ context.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Common/Render/Brushes.h"
#include "EmfReader.h"
#include "ImageTestSupport.h"
#include "RenderJob.h"
#include "platform/gdi/DevMode.h"
#include "platform/gdi/PrinterDC.h"
#include "tests/support/RequiredInputs.h"
#include "tests/support/TempFiles.h"
#include "windows/RenderGP/PrintJobGP.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;
using testing_support::Snapshot;
using testing_support::CompareImages;
using platform::codecs::TRawImage;
using namespace testing_support;  // EMR_ record types

using TempFolder = testing_support::TTempFolder;
using testing_support::PdfPageSizes;
using testing_support::RunCommand;

// Returns an unlocked block that holds only a paper size; dmFields says which members count. The
// caller frees it. It has to be unlocked here, or the lock counts the tests check would be one too
// high.
gdi::HGLOBAL DevModeBlock(int16_t aPaper) {
  gdi::HGLOBAL block = gdi::GlobalAlloc(gdi::GHND, sizeof(gdi::DEVMODEW));
  auto* mode = static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(block));
  *mode = gdi::DEVMODEW{};
  mode->dmFields = gdi::DM_PAPERSIZE;
  mode->dmPaperSize = aPaper;
  gdi::GlobalUnlock(block);
  return block;
}

// GlobalFlags returns flags and lock count in one number; the mask leaves the count.
uint32_t Locks(gdi::HGLOBAL aBlock) { return gdi::GlobalFlags(aBlock) & gdi::GMEM_LOCKCOUNT; }

void FillRed(ISVGRenderContext& aRC, const TSVGRect& aRect) {
  auto brush = MakeRef<TSVGSolidBrush>(0xFFFF0000);
  aRC.ApplyFill(brush.get(), 1, 1, frNonZero);
  aRC.FillRect(aRect);
}

TEST(GPPrintJob, ThreeA4Pages) {
  TempFolder folder("vekt-gp-");
  const std::string printer = folder.File("job.pdf");
  gdi::HGLOBAL block = DevModeBlock(gdi::DMPAPER_A4);
  {
    // The inner block bounds the life of the job. Its end writes the file and unlocks the device
    // mode, which the checks on either side of the closing brace show.
    RefPtr<ISVGPrintJob> job = TSVGContextGP::CreatePrintJob("three pages", printer, block, bqHighQuality, {});
    EXPECT_EQ(Locks(block), 1u) << "the job holds the device mode";
    for (int i = 0; i < 3; ++i) {
      // The asked size may have fractions, while the page works in whole units: 2480.4 becomes
      // 2480. The page's scene is ended before EndPage.
      RefPtr<ISVGRenderContext> page = job->BeginPage(2480.4, 3507.6);
      ASSERT_TRUE(page);
      EXPECT_EQ(page->GetWidth(), 2480);
      ASSERT_TRUE(page->BeginScene());
      EXPECT_EQ(page->GetDPI(), gdi::kDefaultPrinterDpi);
      FillRed(*page, TSVGRect::Create(0, 0, 300, 300));
      page->EndScene();
      job->EndPage();
    }
    EXPECT_FALSE(fs::exists(printer)) << "written when the job ends";
  }
  EXPECT_EQ(Locks(block), 0u) << "unlocked by the job's end";
  ASSERT_TRUE(fs::exists(printer));
  // Needs an outside tool, so it comes after the checks that do without one. An empty answer means
  // the tool is not installed.
  if (RunCommand("command -v pdfinfo").empty()) VEKT_MISSING_INPUT("pdfinfo (poppler-utils)");
  // A4 is 210 x 297 mm; 210 / 25.4 * 72 = 595.276 points and 297 / 25.4 * 72 = 841.89. The vector
  // of three equal entries checks the number of pages too.
  EXPECT_EQ(PdfPageSizes(printer), std::vector<std::string>(3, "595.276 x 841.89 pts (A4)"));
  gdi::GlobalFree(block);
}

TEST(GPPrintJob, FailedStartUnlocksTheDeviceMode) {
  TempFolder folder("vekt-gp-");
  gdi::HGLOBAL block = DevModeBlock(gdi::DMPAPER_A4);
  // One name does not end in .pdf, the other lies in a folder that does not exist. Both have to
  // fail while the job is being created, and the lock count must be back at 0 afterwards, so the
  // same block serves for all attempts.
  for (const std::string& device : {folder.File("not-a-printer.txt"), folder.File("missing/job.pdf")}) {
    try {
      TSVGContextGP::CreatePrintJob("job", device, block, bqHighQuality, {});
      ADD_FAILURE() << device;
    } catch (const ESvgRcGPException& e) {
      EXPECT_STREQ(e.what(), "Failed to create print job");
    }
    EXPECT_EQ(Locks(block), 0u) << device;
  }
  // Settings out of range fail the same way.
  auto* mode = static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(block));
  mode->dmPaperSize = 999;
  gdi::GlobalUnlock(block);
  EXPECT_THROW(TSVGContextGP::CreatePrintJob("job", folder.File("job.pdf"), block, bqHighQuality, {}),
               ESvgRcGPException);
  EXPECT_EQ(Locks(block), 0u);
  gdi::GlobalFree(block);
}

using TDraw = std::function<void(TSVGContextGP&)>;

// Draws into a metafile file of aWidth x aHeight through the context and
// reads it back.
testing_support::TEmfFile WriteMetafile(const std::string& aFile, int aWidth, int aHeight, const TDraw& aDraw) {
  {
    // The context is released at the end of the block, before the file is read, so whatever its
    // release still writes is there.
    RefPtr<TSVGContextGP> rc(new TSVGContextGP(aFile, aWidth, aHeight, bqHighQuality, {}));
    EXPECT_TRUE(rc->BeginScene());
    aDraw(*rc);
    rc->EndScene();
  }
  return testing_support::TEmfFile(aFile);
}

void Solid(ISVGRenderContext& aRC, uint32_t aColor) {
  auto brush = MakeRef<TSVGSolidBrush>(aColor);
  aRC.ApplyFill(brush.get(), 1, 1, frNonZero);
}

// Caps are always round here, so a line reaches half its width past both ends. The bounds expected
// below count on that.
void Stroke(ISVGRenderContext& aRC, uint32_t aColor, double aWidth, const TSVGDimArray& aDashes = {}) {
  auto brush = MakeRef<TSVGSolidBrush>(aColor);
  aRC.ApplyStroke(brush.get(), aWidth, 1, 1, scRound, sjRound, 4, aDashes, 0);
}

// Red at x 20 to blue at x 60, fixed in user space, so the colours do not depend on the shape that
// is filled.
void Gradient(ISVGRenderContext& aRC) {
  auto gradient = MakeRef<TSVGLinGradBrush>();
  gradient->SetUnits(ouUserSpaceOnUse);
  gradient->SetX1(20), gradient->SetY1(0), gradient->SetX2(60), gradient->SetY2(0);
  gradient->Points().push_back(TSVGGradientPoint::Init(0xFFFF0000, 1, 0));
  gradient->Points().push_back(TSVGGradientPoint::Init(0xFF0000FF, 1, 1));
  aRC.ApplyFill(gradient.get(), 1, 1, frNonZero);
}

// Makes a new list at each call. Filling and stroking the same text therefore uses two separate
// objects with equal geometry.
void FillSvgPath(TSVGContextGP& aRC, const std::string& aPath) {
  RefPtr<ISVGPathDataList> path = aRC.CreatePathDataList();
  path->ParseSVGPathString(aPath);
  aRC.FillPath(path.get());
}

void StrokeSvgPath(TSVGContextGP& aRC, const std::string& aPath) {
  RefPtr<ISVGPathDataList> path = aRC.CreatePathDataList();
  path->ParseSVGPathString(aPath);
  aRC.DrawPath(path.get());
}

// The BGRA pixel at (x, y) of a played picture.
std::array<int, 3> At(const TRawImage& aImage, int aX, int aY) {
  // The result is in the order blue, green, red, without alpha, as are the constants below.
  const uint8_t* p = aImage.Pixels.data() + (static_cast<size_t>(aY) * aImage.Width + aX) * 4;
  return {p[0], p[1], p[2]};
}

constexpr std::array<int, 3> kWhite{255, 255, 255}, kRedBGR{0, 0, 255}, kBlack{0, 0, 0};

// Opaque solid fills and strokes go in as path records: a fill and a
// stroke of one path as one StrokeAndFillPath, curves as Béziers; the
// header counts the records and bytes and bounds the ink; the file plays
// back as drawn.
TEST(GPMetafile, SolidPathsAreVectors) {
  TempFolder folder("vekt-gp-emf-");
  const auto emf = WriteMetafile(folder.File("paths.emf"), 100, 80, [](TSVGContextGP& aRC) {
    const std::string shape = "M10 10L90 10C90 40 60 70 10 70Z";
    Solid(aRC, 0xFFFF0000);
    // The fill and the stroke below come from different list objects, so joining them in one
    // record has to go by the geometry and not by the object.
    FillSvgPath(aRC, shape);
    Stroke(aRC, 0xFF000000, 3);
    StrokeSvgPath(aRC, shape);
    // Round caps and width 2 make this line cover x 4 to 96 and y 77 to 79, which gives the left,
    // right and bottom bounds. The shape's stroke begins at y 8.5, hence top 8. Bounds are
    // inclusive, so 96 becomes pixel 95.
    Stroke(aRC, 0xFF0000FF, 2);
    StrokeSvgPath(aRC, "M5 78L95 78");
  });
  ASSERT_EQ(emf.Error(), "");
  EXPECT_EQ(emf.Count(kEmrBeginPath), 2u);
  EXPECT_EQ(emf.Count(kEmrStrokeAndFillPath), 1u);
  EXPECT_EQ(emf.Count(kEmrStrokePath), 1u);
  EXPECT_EQ(emf.Count(kEmrFillPath), 0u);
  // Either width of coordinate is accepted. There is one such record because only the shape has a
  // curve.
  EXPECT_EQ(emf.Count(kEmrPolyBezierTo) + emf.Count(kEmrPolyBezierTo16), 1u);
  EXPECT_EQ(emf.Count(kEmrStretchDIBits), 0u) << "no bitmap for solid paths";
  EXPECT_EQ(emf.Count(kEmrSetPixelV), 0u);
  EXPECT_EQ(emf.HeaderBytes(), emf.FileSize());
  EXPECT_EQ(emf.HeaderRecords(), emf.Records().size());
  // The stroke reaches 1.5 pixels past the shape; the line 1 past its own.
  EXPECT_EQ(emf.Bounds(), (testing_support::TEmfBounds{4, 8, 95, 78}));
  TRawImage played;
  std::string error;
  ASSERT_TRUE(emf.Play(played, error)) << error;
  ASSERT_EQ(played.Width, 100u);
  ASSERT_EQ(played.Height, 80u);
  EXPECT_EQ(At(played, 30, 30), kRedBGR);
  EXPECT_EQ(At(played, 50, 10), kBlack);
  EXPECT_EQ(At(played, 50, 78), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(At(played, 95, 40), kWhite);
}

// What path records cannot hold goes in as a bitmap of its area (one
// pixel wider for anti-aliasing) cut from the finished picture, in drawing
// order, while solid drawings stay paths.
TEST(GPMetafile, WhatPathsCannotHoldIsABitmapOfItsArea) {
  // Paths and Pictures are exact counts of path and bitmap records. FirstPicture is compared with
  // the first bitmap record alone.
  struct TCase {
    const char* Name;
    TDraw Draw;
    size_t Paths, Pictures;
    testing_support::TEmfBounds FirstPicture;  // device pixels, inclusive
  };
  const TCase cases[] = {
      {"gradient", [](TSVGContextGP& aRC) {
         // The rectangle covers pixels 20 to 59 across and 20 to 39 down. One more on every side
         // gives 19 to 60 and 19 to 40.
         Gradient(aRC);
         aRC.FillRect(TSVGRect::Create(20, 20, 60, 40));
       }, 0, 1, {19, 19, 60, 40}},
      {"transparent fill", [](TSVGContextGP& aRC) {
         Solid(aRC, 0x80FF0000);
         aRC.FillRect(TSVGRect::Create(10, 10, 30, 30));
       }, 0, 1, {9, 9, 30, 30}},
      {"dashes", [](TSVGContextGP& aRC) {
         // With caps and width 2 the line covers x 9 to 91 and y 49 to 51, that is pixels 9 to 90
         // and 49 to 50. The margin makes it 8 to 91 and 48 to 51.
         Stroke(aRC, 0xFF000000, 2, {TSVGDimension::Init(4), TSVGDimension::Init(2)});
         StrokeSvgPath(aRC, "M10 50L90 50");
       }, 0, 1, {8, 48, 91, 51}},
      {"cut by a clip", [](TSVGContextGP& aRC) {
         Solid(aRC, 0xFF00FF00);
         aRC.PushClipRect(TSVGRect::Create(0, 0, 50, 80));
         // The circle and its margin span pixels 39 to 60, and the clip ends them at 49. A shape
         // that the clip really cuts becomes a picture, while the next circle, wholly inside,
         // stays a path.
         aRC.FillCircle(50, 60, 10);
         aRC.FillCircle(20, 20, 10);  // inside the clip: a path
         aRC.PopClipRect();
       }, 1, 1, {39, 49, 49, 70}},
      {"stretched pen", [](TSVGContextGP& aRC) {
         // Scaling x alone turns the round pen into an ellipse, which is drawn as a picture. It
         // reaches 2 units sideways but 1 up and down, so the line from (20, 20) to (40, 60)
         // covers 18 to 42 and 19 to 61 before the margin.
         aRC.MultiplyMatrix(TSVGMatrix::CreateScaling(2, 1));
         Stroke(aRC, 0xFF000000, 2);
         StrokeSvgPath(aRC, "M10 20L20 60");
         Solid(aRC, 0xFF000000);
         FillSvgPath(aRC, "M30 10L40 10L40 20Z");  // fills take any matrix
       }, 1, 1, {17, 18, 42, 61}},
      {"mixed, in order", [](TSVGContextGP& aRC) {
         Solid(aRC, 0xFFFF0000);
         aRC.FillRect(TSVGRect::Create(0, 0, 100, 80));
         Gradient(aRC);
         aRC.FillRect(TSVGRect::Create(20, 20, 60, 40));
         Solid(aRC, 0xFF0000FF);
         aRC.FillRect(TSVGRect::Create(50, 30, 70, 50));
       }, 2, 1, {19, 19, 60, 40}},
      {"opaque clear: a rectangle", [](TSVGContextGP& aRC) {
         aRC.PushClipRect(TSVGRect::Create(10, 10, 30, 30));
         // Clear fills just the clip. Opaque, it can be a rectangle path; the translucent one
         // further down becomes a picture of exactly its clip, pixels 50 to 69, as the clip also
         // cuts off the margin.
         aRC.Clear(0xFF00FF00);
         aRC.PopClipRect();
         aRC.PushClipRect(TSVGRect::Create(50, 50, 70, 70));
         aRC.Clear(0x80FF0000);  // translucent: a picture
         aRC.PopClipRect();
       }, 1, 1, {50, 50, 69, 69}},
      {"pictures past twice the frame: one bitmap", [](TSVGContextGP& aRC) {
         Solid(aRC, 0xFF000000);
         aRC.FillRect(TSVGRect::Create(10, 10, 20, 20));
         Gradient(aRC);
         // With their margins the three pictures cover about 22000 pixels, more than twice the
         // 8000 of the frame; two of them would still fit. One bitmap of the frame then replaces
         // everything, and so the black rectangle no longer counts as a path.
         for (int i = 0; i < 3; ++i) aRC.FillRect(TSVGRect::Create(i, 0, 90 + i, 80));
       }, 0, 1, {0, 0, 99, 79}},
  };
  TempFolder folder("vekt-gp-emf-");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto emf = WriteMetafile(folder.File("case.emf"), 100, 80, c.Draw);
    ASSERT_EQ(emf.Error(), "");
    EXPECT_EQ(emf.Count(kEmrBeginPath), c.Paths);
    EXPECT_EQ(emf.Count(kEmrStretchDIBits), c.Pictures);
    EXPECT_EQ(emf.Count(kEmrSetPixelV), 0u);
    EXPECT_EQ(emf.HeaderBytes(), emf.FileSize());
    EXPECT_EQ(emf.HeaderRecords(), emf.Records().size());
    for (const auto& r : emf.Records()) {
      if (r.Type != kEmrStretchDIBits) continue;
      // The record starts with type and size, 8 bytes, followed by its bounds. The destination
      // corner is at 24 and 28, the destination width at 72.
      const testing_support::TEmfBounds bounds{emf.I32(r.Offset + 8), emf.I32(r.Offset + 12), emf.I32(r.Offset + 16),
                                               emf.I32(r.Offset + 20)};
      EXPECT_EQ(bounds, c.FirstPicture);
      // Placed at its bounds, in sixteenths of a pixel.
      EXPECT_EQ(emf.I32(r.Offset + 24), bounds.Left * 16);
      EXPECT_EQ(emf.I32(r.Offset + 28), bounds.Top * 16);
      // Right is inclusive, hence the 1: for the gradient, 60 + 1 - 19 = 42 pixels, or 672
      // sixteenths.
      EXPECT_EQ(emf.I32(r.Offset + 72), (bounds.Right + 1 - bounds.Left) * 16);
      break;
    }
    TRawImage played;
    std::string error;
    EXPECT_TRUE(emf.Play(played, error)) << error;
  }
}

TEST(GPMetafile, GradientBitmapHoldsTheGradient) {
  TempFolder folder("vekt-gp-emf-");
  const auto emf = WriteMetafile(folder.File("gradient.emf"), 100, 80, [](TSVGContextGP& aRC) {
    Gradient(aRC);
    aRC.FillRect(TSVGRect::Create(20, 20, 60, 40));
  });
  TRawImage played;
  std::string error;
  ASSERT_TRUE(emf.Play(played, error)) << error;
  // Pixel 22 lies at 0.06 of the way from red to blue and pixel 58 at 0.96, so one channel is
  // strong and the other weak. Pixel 19, checked below, belongs to the bitmap's margin and must
  // show the paper.
  const auto left = At(played, 22, 30), right = At(played, 58, 30);
  EXPECT_GT(left[2], 200);
  EXPECT_LT(left[0], 60);
  EXPECT_GT(right[0], 200);
  EXPECT_LT(right[2], 60);
  EXPECT_EQ(At(played, 19, 30), kWhite) << "transparent pixels lie on white paper";
  EXPECT_EQ(At(played, 70, 30), kWhite);
  // Nothing drawn: no bitmap, empty bounds.
  const auto empty = WriteMetafile(folder.File("empty.emf"), 40, 30, [](TSVGContextGP& aRC) { aRC.Clear(0); });
  ASSERT_EQ(empty.Error(), "");
  EXPECT_EQ(empty.Count(kEmrStretchDIBits), 0u);
  // Inclusive bounds cannot say zero width with equal edges, so empty means that right and bottom
  // lie one before left and top.
  EXPECT_EQ(empty.Bounds(), (testing_support::TEmfBounds{0, 0, -1, -1}));
}

// A document drawn into a metafile file and played back looks like the
// same document drawn into a bitmap, and most of it is vectors.
TEST(GPMetafile, DocumentPlaysBackAsItsBitmap) {
  TempFolder folder("vekt-gp-emf-");
  for (const char* name : {"shapes.svg", "paint-servers.svg"}) {
    SCOPED_TRACE(name);
    const std::string source = std::string(VEKT_EXAMPLES_DIR) + "/" + name;
    const std::string file = folder.File("document.emf");
    TRenderJob bitmapJob;
    bitmapJob.Width = 200;
    bitmapJob.CreateContext = [](int aWidth, int aHeight) {
      return RefPtr<ISVGRenderContext>(new TSVGContextGP(aWidth, aHeight, csSRGB, true, bqHighQuality, {}));
    };
    TRenderJob metafileJob = bitmapJob;
    metafileJob.CreateContext = [&](int aWidth, int aHeight) {
      return RefPtr<ISVGRenderContext>(new TSVGContextGP(file, aWidth, aHeight, bqHighQuality, {}));
    };
    std::string message;
    RefPtr<ISVGRenderContext> bitmap = bitmapJob.RenderFile(source, message);
    ASSERT_TRUE(bitmap) << message;
    TRawImage expected = Snapshot(bitmap.get(), bitmap->GetWidth(), bitmap->GetHeight());
    // The returned context is not kept. It is gone before the next statement opens the file it
    // wrote.
    ASSERT_TRUE(metafileJob.RenderFile(source, message)) << message;
    const testing_support::TEmfFile emf(file);
    ASSERT_EQ(emf.Error(), "");
    EXPECT_GT(emf.Count(kEmrBeginPath), 0u) << "shapes are vectors";
    TRawImage played;
    std::string error;
    ASSERT_TRUE(emf.Play(played, error)) << error;
    // The bitmap's transparent pixels are the metafile's white paper.
    for (size_t i = 0; i < expected.Pixels.size(); i += 4) {
      // Alpha is read first, since it is overwritten at the end. The sum lays the colour over
      // white: alpha 0 gives 255, alpha 255 keeps the colour, and black at alpha 128 gives 127.
      const int alpha = expected.Pixels[i + 3];
      for (int c = 0; c < 3; ++c) expected.Pixels[i + c] = uint8_t((expected.Pixels[i + c] * alpha + 255 * (255 - alpha)) / 255);
      expected.Pixels[i + 3] = 255;
    }
    const auto diff = CompareImages(expected, played, testing_support::kLenientThreshold, false);
    EXPECT_TRUE(testing_support::MatchesLeniently(diff)) << diff.Differing << " of " << diff.Total << " pixels differ";
    if (!testing_support::MatchesLeniently(diff)) {
      testing_support::WritePng(played, std::string("emf-") + name + ".png");
      testing_support::WritePng(expected, std::string("bitmap-") + name + ".png");
    }
  }
}

// A file that cannot be written answers a failed close and leaves nothing.
TEST(GPMetafile, UnwritableFileFailsTheClose) {
  TempFolder folder("vekt-gp-emf-");
  const std::string file = folder.File("missing/picture.emf");
  gdiplus::Metafile metafile(file, nullptr, {0, 0, 10, 10});
  {
    gdiplus::Graphics graphics(&metafile);
    gdiplus::SolidBrush red(gdiplus::Color(0xFFFF0000u));
    // Drawing succeeds although the file can never be made; the error comes out at Close. The
    // graphics object goes away first, at the end of the block.
    EXPECT_EQ(graphics.FillRectangle(&red, {0, 0, 5, 5}), gdiplus::Ok);
  }
  EXPECT_EQ(metafile.Close(), gdiplus::Win32Error);
  EXPECT_FALSE(fs::exists(file));
  // Checks the folder as well as the name, so that a partly written file under another name would
  // be noticed.
  EXPECT_TRUE(fs::is_empty(folder.File("")));
}

TEST(GPCmdList, RecordsAndReplays) {
  RefPtr<TSVGCmdListGP> list = MakeRef<TSVGCmdListGP>();
  {
    // The recording is complete when its context is released at the end of the block; the replay
    // comes after that.
    RefPtr<TSVGContextGP> recorder(new TSVGContextGP(static_cast<ISVGCmdListGP*>(list.get()), 10, 10, bqHighQuality, {}));
    ASSERT_TRUE(recorder->BeginScene());
    FillRed(*recorder, TSVGRect::Create(0, 0, 10, 10));
    recorder->EndScene();
  }
  RefPtr<TSVGContextGP> rc(new TSVGContextGP(30, 30, csSRGB, true, bqHighQuality, {}));
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(0xFFFFFFFF);
  // The 10 x 10 recording lands at (10, 10) without scaling, which leaves (5, 5) white.
  rc->DrawCmdList(list.get(), TSVGRect::Create(10, 10, 20, 20));
  // Implements the general interface for command lists but is not a list of the GDI+ context. The
  // refusal must leave the scene usable, as it is ended and read below.
  struct TForeign : TInterfacedObject, ISVGRenderContextCmdList {};
  RefPtr<TForeign> foreign = MakeRef<TForeign>();
  try {
    rc->DrawCmdList(foreign.get(), TSVGRect::Create(0, 0, 5, 5));
    ADD_FAILURE() << "a foreign list is refused";
  } catch (const ESvgRcGPException& e) {
    EXPECT_STREQ(e.what(), "Commandlist is not compatible with rendercontext.");
  }
  rc->EndScene();
  const auto image = Snapshot(rc.get(), 30, 30);
  // Gives the red byte, which is 255 in white as well as in red. The green byte, 0 or 255, tells
  // the two apart in the checks that follow.
  const auto at = [&](int x, int y) { return image.Pixels[(static_cast<size_t>(y) * 30 + x) * 4 + 2]; };
  EXPECT_EQ(at(15, 15), 255);
  EXPECT_EQ(image.Pixels[(static_cast<size_t>(15) * 30 + 15) * 4 + 1], 0) << "red";
  EXPECT_EQ(image.Pixels[(static_cast<size_t>(5) * 30 + 5) * 4 + 1], 255) << "white outside";
}

}  // namespace
}  // namespace vekt
