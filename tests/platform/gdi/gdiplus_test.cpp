/*
 * Draws with the GDI+ style classes and checks single pixels of the result, then prints through a
 * device context and checks the PDF. Most drawing tests follow one path: a TCanvas gives a white
 * bitmap with a Graphics on it, brushes, pens, paths and clips are applied, and PixelAt reads a
 * pixel back through LockBits. Sample points are chosen so that a wrong rule gives a visibly
 * different colour. The printer test depends on call order: document, page, drawing, end of page,
 * end of document.
 */
#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RequiredInputs.h"
#include "tests/support/TempFiles.h"
#include "platform/gdi/GdiPlusGraphics.h"
#include "platform/gdi/PrinterDC.h"

namespace gdi = vekt::platform::gdi;
namespace fs = std::filesystem;
using namespace vekt::platform::gdi::gdiplus;

namespace {

// All three are opaque, so their straight and premultiplied forms are the same and they can be
// compared directly with what PixelAt returns.
constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kBlue = 0xFF0000FFu;
constexpr ARGB kWhite = 0xFFFFFFFFu;

// The premultiplied pixel at (x, y) as 0xAARRGGBB.
uint32_t PixelAt(Bitmap& aBitmap, int aX, int aY) {
  BitmapData data;
  const Rect one{aX, aY, 1, 1};
  // The failure value cannot be mistaken for a real pixel: its blue, EF, is larger than its alpha,
  // DE, which a premultiplied colour never has.
  if (aBitmap.LockBits(&one, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok) return 0xDEADBEEF;
  const uint32_t value = *static_cast<uint32_t*>(data.Scan0);
  aBitmap.UnlockBits(&data);
  return value;
}

// Bmp has to be declared before G: members are built in that order and G takes the address of Bmp.
// They are destroyed in reverse, so G goes first.
struct TCanvas {
  Bitmap Bmp;
  Graphics G;
  explicit TCanvas(int aWidth = 40, int aHeight = 40) : Bmp(aWidth, aHeight), G(&Bmp) { G.Clear(Color(kWhite)); }
  uint32_t At(int aX, int aY) { return PixelAt(Bmp, aX, aY); }
};

using TempFolder = vekt::testing_support::TTempFolder;
using vekt::testing_support::PdfPageSizes;
using vekt::testing_support::RunCommand;

}  // namespace

TEST(GdiPlusBitmap, LockBitsConvertsStraightAlphaAndRefusesSecondLock) {
  Bitmap bitmap(4, 2);
  ASSERT_EQ(bitmap.GetLastStatus(), Ok);
  BitmapData data;
  ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
  BitmapData second;
  // The refused lock must leave the first one intact, since the loop below still writes through
  // its data.
  EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &second), WrongState);
  for (uint32_t y = 0; y < data.Height; ++y) {
    // Stride counts bytes, so the row offset is added to a byte pointer before the cast to pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + y * data.Stride);
    for (uint32_t x = 0; x < data.Width; ++x) row[x] = 0x80FF0000u;  // half-transparent red, straight
  }
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  // Red is scaled by alpha: 255 * 128 / 255 is 128, hence 80 in both the alpha and the red byte.
  EXPECT_EQ(PixelAt(bitmap, 3, 1), 0x80800000u) << "stored premultiplied";

  ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
  EXPECT_EQ(*static_cast<uint32_t*>(data.Scan0), 0x80FF0000u) << "read back straight";
  *static_cast<uint32_t*>(data.Scan0) = 0;  // a read lock writes nothing back
  ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
  EXPECT_EQ(PixelAt(bitmap, 0, 0), 0x80800000u);

  // Columns 3 and 4 are asked for, but a bitmap 4 wide ends at column 3. The rectangle is refused,
  // not trimmed.
  const Rect outside{3, 0, 2, 1};
  EXPECT_EQ(bitmap.LockBits(&outside, ImageLockModeRead, PixelFormat32bppPARGB, &data), InvalidParameter);
  EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppRGB, &data), InvalidParameter);
}

TEST(GdiPlusBitmap, CallerMemoryIsUsedInPlaceAndBadLayoutsRefused) {
  std::vector<uint32_t> pixels(3 * 2, 0);
  // The stride of 12 is exactly 3 pixels of 4 bytes. The bitmap draws into the vector itself, so
  // the vector has to outlive it.
  Bitmap bitmap(3, 2, 12, PixelFormat32bppPARGB, reinterpret_cast<uint8_t*>(pixels.data()));
  ASSERT_EQ(bitmap.GetLastStatus(), Ok);
  {
    Graphics g(&bitmap);
    g.Clear(Color(kBlue));
  }
  // Index 5 is the last pixel, column 2 of row 1, so the clear has to cover the whole of the
  // caller's memory.
  EXPECT_EQ(pixels[5], kBlue);
  // Ten bytes cannot hold a row of 3 pixels, which needs 12.
  EXPECT_EQ(Bitmap(3, 2, 10, PixelFormat32bppPARGB, reinterpret_cast<uint8_t*>(pixels.data())).GetLastStatus(),
            InvalidParameter);
  EXPECT_EQ(Bitmap(0, 2).GetLastStatus(), InvalidParameter);
  // This would take 40,000,000,000 bytes, more than 32 bits can count, so the size has to be
  // checked without overflowing.
  EXPECT_EQ(Bitmap(100000, 100000).GetLastStatus(), InvalidParameter);
}

TEST(GdiPlusBitmap, EncodersByMimeTypeAndStreamRoundTrip) {
  uint32_t count = 0, size = 0;
  ASSERT_EQ(GetImageEncodersSize(&count, &size), Ok);
  std::vector<ImageCodecInfo> encoders(count);
  ASSERT_EQ(GetImageEncoders(count, size, encoders.data()), Ok);
  std::vector<std::u16string> mimes;
  for (const ImageCodecInfo& e : encoders) mimes.emplace_back(e.MimeType);
  // The order matters as well as the names, because the loop below picks encoders by index. JPEG,
  // index 1, is left out there since lossy coding would not give exact colours back.
  EXPECT_EQ(mimes, (std::vector<std::u16string>{u"image/bmp", u"image/jpeg", u"image/png"}));

  TCanvas canvas(5, 3);
  SolidBrush red{Color(kRed)};
  canvas.G.FillRectangle(&red, RectF{0, 0, 2, 3});
  canvas.G.Flush();
  for (size_t i : {size_t{0}, size_t{2}}) {  // BMP, PNG: lossless
    gdi::RefPtr<gdi::IStream> stream;
    ASSERT_EQ(gdi::CreateStreamOnHGlobal(nullptr, 1, stream), gdi::S_OK);
    ASSERT_EQ(canvas.Bmp.Save(stream.get(), &encoders[i].Clsid), Ok);
    // The stream is not rewound after Save, so the decoder has to cope with a position at the end.
    // FromStream returns an object that the caller owns, even when decoding fails; the status
    // tells which it is.
    std::unique_ptr<Bitmap> decoded(Bitmap::FromStream(stream.get()));
    ASSERT_EQ(decoded->GetLastStatus(), Ok) << i;
    EXPECT_EQ(decoded->GetWidth(), 5u);
    // Column 1 lies in the red strip, columns 0 and 1, and column 4 in the white rest. Row 2
    // against row 0 also covers both ends of the image.
    EXPECT_EQ(PixelAt(*decoded, 1, 2), kRed);
    EXPECT_EQ(PixelAt(*decoded, 4, 0), kWhite);
  }
  gdi::RefPtr<gdi::IStream> junk;
  gdi::CreateStreamOnHGlobal(nullptr, 1, junk);
  junk->Write("not an image", 12, nullptr);
  EXPECT_EQ(std::unique_ptr<Bitmap>(Bitmap::FromStream(junk.get()))->GetLastStatus(), UnknownImageFormat);
  const CLSID unknown{};
  EXPECT_EQ(canvas.Bmp.Save(junk.get(), &unknown), InvalidParameter);
}

TEST(GdiPlusPath, FiguresJoinCloseAndTransform) {
  GraphicsPath path;
  path.AddLine({0, 0}, {10, 0});
  path.AddLine({10, 0}, {10, 10});  // joins without repeating (10, 0)
  path.CloseFigure();
  path.AddLine({20, 20}, {30, 20});  // a new figure after the close
  // Three points for the first figure, (0, 0), (10, 0) and (10, 10), and two for the second.
  // Closing sets a flag on the last point and adds no point of its own.
  ASSERT_EQ(path.GetPointCount(), 5);
  EXPECT_EQ(path.Types(), (std::vector<uint8_t>{PathPointTypeStart, PathPointTypeLine,
                                                PathPointTypeLine | PathPointTypeCloseSubpath, PathPointTypeStart,
                                                PathPointTypeLine}));
  const Matrix shift(2, 0, 0, 1, 5, 0);
  path.Transform(&shift);
  RectF bounds;
  path.GetBounds(&bounds);
  // The matrix maps x to 2x + 5, so the range 0 to 30 becomes 5 to 65, which is 60 wide. The y
  // range stays 0 to 20.
  EXPECT_EQ(bounds, (RectF{5, 0, 60, 20}));
  EXPECT_EQ(path.AddLine({NAN, 0}, {1, 1}), InvalidParameter);

  GraphicsPath arc;
  // Angles run clockwise from the right with y pointing down: 270 is the top of the ellipse, (10,
  // 0), and 90 degrees on is its right end, (20, 5). A quarter turn fits one Bezier curve, hence 4
  // points.
  arc.AddArc(RectF{0, 0, 20, 10}, 270, 90);
  ASSERT_EQ(arc.GetPointCount(), 4);
  EXPECT_NEAR(arc.Points().front().X, 10, 1e-4);
  EXPECT_NEAR(arc.Points().front().Y, 0, 1e-4);
  EXPECT_NEAR(arc.Points().back().X, 20, 1e-4);
  EXPECT_NEAR(arc.Points().back().Y, 5, 1e-4);
}

TEST(GdiPlusGraphics, FillModeDecidesOverlaps) {
  // Two squares drawn the same way round: the inner one is a hole only
  // under the alternate rule.
  for (FillMode mode : {FillModeAlternate, FillModeWinding}) {
    TCanvas canvas;
    GraphicsPath path(mode);
    path.AddRectangle(RectF{0, 0, 40, 40});
    path.AddRectangle(RectF{10, 10, 20, 20});
    SolidBrush red{Color(kRed)};
    canvas.G.FillPath(&red, &path);
    EXPECT_EQ(canvas.At(5, 5), kRed);
    // This point lies in both squares. Two is even, so alternate leaves it open, and not zero, so
    // winding fills it.
    EXPECT_EQ(canvas.At(20, 20), mode == FillModeWinding ? kRed : kWhite) << mode;
  }
}

TEST(GdiPlusGraphics, TransformsAndClipsPlaceDrawing) {
  TCanvas canvas;
  SolidBrush red{Color(kRed)};
  const Matrix singular(0, 0, 0, 0, 5, 5);
  // A matrix that cannot be inverted is accepted and merely draws nothing, while one with NaN in
  // it is an error.
  ASSERT_EQ(canvas.G.SetTransform(&singular), Ok);
  canvas.G.FillRectangle(&red, RectF{0, 0, 40, 40});
  EXPECT_EQ(canvas.At(20, 20), kWhite) << "a singular transform draws nothing";
  const Matrix bad(NAN, 0, 0, 1, 0, 0);
  EXPECT_EQ(canvas.G.SetTransform(&bad), InvalidParameter);

  const Matrix move(1, 0, 0, 1, 20, 0);
  canvas.G.SetTransform(&move);
  Region region(RectF{0, 0, 5, 40});
  region.Union(RectF{10, 0, 5, 40});
  canvas.G.SetClip(&region);  // device x 20-25 and 30-35
  // Clips are taken through the current transform, so this is device x 20 to 40, y 0 to 20.
  // Together with the region it leaves the two strips, cut off at y 20.
  canvas.G.IntersectClip(RectF{0, 0, 20, 20});
  // In device space this runs from x 0 to 60, wider than the canvas, so that only the clip decides
  // what is painted.
  canvas.G.FillRectangle(&red, RectF{-20, 0, 60, 40});
  EXPECT_EQ(canvas.At(22, 10), kRed);
  EXPECT_EQ(canvas.At(32, 10), kRed);
  EXPECT_EQ(canvas.At(27, 10), kWhite) << "between the union's rectangles";
  EXPECT_EQ(canvas.At(22, 30), kWhite) << "outside the intersection";
  EXPECT_EQ(canvas.At(5, 10), kWhite);
  canvas.G.SetClip(RectF{-20, 30, 5, 5});  // replaces
  canvas.G.FillRectangle(&red, RectF{-20, 0, 60, 40});
  EXPECT_EQ(canvas.At(2, 32), kRed);
  // Still red from the first fill: replacing the clip limits later drawing and does not undo what
  // is there.
  EXPECT_EQ(canvas.At(22, 10), kRed);
  EXPECT_EQ(canvas.At(22, 25), kWhite);
}

TEST(GdiPlusBrushes, LinearWrapModes) {
  // Red to blue over x 10..20; sampled at 5 (before) and 25 (after).
  struct TCase {
    WrapMode Mode;
    ARGB Before, After;
  };
  const TCase cases[] = {
      {WrapModeClamp, kRed, kBlue},
      {WrapModeTile, 0xFF7F0080u, 0xFF7F0080u},
      {WrapModeTileFlipXY, 0xFF7F0080u, 0xFF7F0080u},
  };
  for (const TCase& c : cases) {
    TCanvas canvas;
    LinearGradientBrush brush({10, 0}, {20, 0}, Color(kRed), Color(kBlue));
    brush.SetWrapMode(c.Mode);
    canvas.G.FillRectangle(&brush, RectF{0, 0, 40, 40});
    const uint32_t before = canvas.At(5, 0), after = canvas.At(25, 0);
    for (auto [got, want] : {std::pair{before, c.Before}, std::pair{after, c.After}}) {
      // The tolerance has to cover sampling at pixel centres. Pixel 5 is sampled at 5.5, which is
      // 0.45 before the start; tiled that is 0.55 along, red about 115, and mirrored 0.45, red
      // about 140. Both are some 12 away from the expected 7F. Shifts 16 and 0 pick out red and
      // blue.
      for (int shift : {16, 0}) EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 14) << c.Mode;
    }
  }
  // Mirroring and tiling differ just after the end: near blue, near red.
  for (WrapMode mode : {WrapModeTile, WrapModeTileFlipXY}) {
    TCanvas canvas;
    LinearGradientBrush brush({10, 0}, {20, 0}, Color(kRed), Color(kBlue));
    brush.SetWrapMode(mode);
    canvas.G.FillRectangle(&brush, RectF{0, 0, 40, 40});
    // Pixel 21 is sampled at 21.5, or 1.15 along. Tiling starts again at 0.15, red about 217,
    // while mirroring turns back to 0.85, red about 38.
    const uint32_t red = canvas.At(21, 0) >> 16 & 0xFF;
    if (mode == WrapModeTile) EXPECT_GT(red, 200u);
    else EXPECT_LT(red, 55u);
  }
}

TEST(GdiPlusBrushes, GradientColoursAndTransforms) {
  TCanvas canvas;
  LinearGradientBrush brush({0, 0}, {1, 0}, Color(kRed), Color(kBlue));
  const std::array colors{Color(kRed), Color(kRed), Color(kBlue), Color(kBlue)};
  const std::array<REAL, 4> positions{0, 0.4f, 0.6f, 1};
  ASSERT_EQ(brush.SetInterpolationColors(colors.data(), positions.data(), 4), Ok);
  // Positions have to rise. The refused call must leave the earlier stops in place, since the fill
  // below is checked against them.
  const std::array<REAL, 4> backwards{0, 0.6f, 0.4f, 1};
  EXPECT_EQ(brush.SetInterpolationColors(colors.data(), backwards.data(), 4), InvalidParameter);
  const Matrix stretch(40, 0, 0, 1, 0, 0);  // 0..1 becomes 0..40
  brush.SetTransform(&stretch);
  brush.SetWrapMode(WrapModeClamp);
  canvas.G.FillRectangle(&brush, RectF{0, 0, 40, 40});
  // Stretched to 40, the stops at 0.4 and 0.6 land on x 16 and 24, so 12 is still plain red and 27
  // already plain blue.
  EXPECT_EQ(canvas.At(12, 3), kRed);
  EXPECT_EQ(canvas.At(27, 3), kBlue);

  GraphicsPath ellipse;
  ellipse.AddEllipse(RectF{0, 0, 40, 20});
  PathGradientBrush radial(&ellipse);
  const std::array two{Color(kBlue), Color(kRed)};  // boundary blue, centre red
  const std::array<REAL, 2> ends{0, 1};
  radial.SetInterpolationColors(two.data(), ends.data(), 2);
  TCanvas round;
  round.G.FillRectangle(&radial, RectF{0, 0, 40, 40});
  EXPECT_GT(round.At(20, 10) >> 16 & 0xFF, 230u) << "centre";
  // Pixel 39 is sampled at 39.5, which is 19.5 of the 20 units from the centre to the edge, so it
  // is almost entirely the boundary colour.
  EXPECT_GT(round.At(39, 10) & 0xFF, 200u) << "at the boundary";
  EXPECT_EQ(round.At(20, 35), kBlue) << "clamped outside";
}

TEST(GdiPlusBrushes, TextureFadedByAttributes) {
  Bitmap tile(2, 2);
  {
    Graphics g(&tile);
    g.Clear(Color(kRed));
  }
  ImageAttributes attributes;
  ColorMatrix half;
  half.m[3][3] = 0.5f;
  ASSERT_EQ(attributes.SetColorMatrix(&half), Ok);
  ColorMatrix tinted;
  // This entry would feed red into green. Only the refusal is reported: the fade set before stays
  // in force, as the alpha check at the end shows.
  tinted.m[0][1] = 1;
  EXPECT_EQ(attributes.SetColorMatrix(&tinted), NotImplemented);
  TextureBrush brush(&tile, WrapModeTile, RectF{0, 0, 2, 2}, &attributes);
  // Left uncleared instead of using a white TCanvas, because over an opaque background the faded
  // alpha could not be read back.
  Bitmap target(8, 8);
  Graphics g(&target);
  g.FillRectangle(&brush, RectF{0, 0, 8, 8});
  const uint32_t p = PixelAt(target, 6, 6);
  // Alpha 255 times 0.5 is about 128, and red has the same value because the pixel is
  // premultiplied.
  EXPECT_NEAR(int(p >> 24), 128, 1);
  EXPECT_NEAR(int(p >> 16 & 0xFF), 128, 1);
}

TEST(GdiPlusPen, DashesInPenWidthsAndHairlines) {
  TCanvas canvas;
  Pen pen(Color(kRed), 2);
  const REAL dashes[] = {2, 1};
  ASSERT_EQ(pen.SetDashPattern(dashes, 2), Ok);
  const REAL zero[] = {2, 0};
  EXPECT_EQ(pen.SetDashPattern(zero, 2), InvalidParameter);
  canvas.G.DrawLine(&pen, {0, 5}, {40, 5});
  // 4 pixels on, 2 off.
  std::string row;
  for (int x = 0; x < 12; ++x) row += canvas.At(x, 5) == kRed ? '#' : '.';
  EXPECT_EQ(row, "####..####..");

  Pen hairline(Color(kBlue), 0);
  const Matrix big(10, 0, 0, 10, 0, 0);
  canvas.G.SetTransform(&big);
  // Scaled by 10, y 2.05 falls on 20.5, the middle of pixel row 20. If a width of 0 were treated
  // as one unit and scaled, the line would cover about 15.5 to 25.5 and row 22 would be blue.
  canvas.G.DrawLine(&hairline, {0, 2.05f}, {4, 2.05f});
  EXPECT_EQ(canvas.At(20, 20), kBlue);
  EXPECT_EQ(canvas.At(20, 22), kWhite) << "one device pixel, not ten";
}

// Miter limits far beyond any miter the bitmap can hold draw the wedge,
// point included, instead of nothing.
TEST(GdiPlusPen, HugeMiterLimitsStillDraw) {
  for (REAL limit : {1.5e6f, 1e7f, 1e12f, 3e38f}) {
    SCOPED_TRACE(limit);
    TCanvas canvas(120, 40);
    Pen pen(Color(kRed), 12);
    ASSERT_EQ(pen.SetMiterLimit(limit), Ok);
    GraphicsPath wedge;
    wedge.AddLine({10, 5}, {110, 20});
    wedge.AddLine({110, 20}, {10, 35});
    canvas.G.DrawPath(&pen, &wedge);
    EXPECT_EQ(canvas.At(50, 11), kRed);
    // The edges meet at a half angle of about 8.5 degrees, so the miter reaches 6 / sin(8.5),
    // about 40 pixels, past x 110. A bevelled corner would end near x 111, so red at 118 proves
    // the point is there.
    EXPECT_EQ(canvas.At(118, 20), kRed) << "the point is mitered";
  }
}

TEST(GdiPlusGraphics, DeviceContextLentForTheBitmap) {
  TCanvas canvas(4, 4);
  gdi::HDC dc = canvas.G.GetHDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(canvas.G.GetHDC(), nullptr) << "one at a time";
  gdi::SetPixel(dc, 1, 1, gdi::RGB(0, 0, 255));
  // The context is handed back before the bitmap is read, so the pixel set through it has to be in
  // the bitmap by then.
  canvas.G.ReleaseHDC(dc);
  EXPECT_EQ(canvas.At(1, 1), kBlue);
}

TEST(GdiPlusImages, DrawImageScalesFadesAndReadsSourceRect) {
  Bitmap source(4, 4);
  {
    Graphics g(&source);
    g.Clear(Color(kRed));
    SolidBrush blue{Color(kBlue)};
    g.FillRectangle(&blue, RectF{2, 0, 2, 4});
  }
  TCanvas canvas(8, 8);
  // Nearest neighbour takes whole source pixels, so the enlarged blue half shows the exact colour
  // and no mix with the red beside it.
  canvas.G.SetInterpolationMode(InterpolationModeNearestNeighbor);
  canvas.G.DrawImage(&source, RectF{0, 0, 8, 8}, 2, 0, 2, 4, UnitPixel);
  EXPECT_EQ(canvas.At(1, 1), kBlue) << "only the blue half, scaled";
  ImageAttributes half;
  ColorMatrix m;
  m.m[3][3] = 0.5f;
  half.SetColorMatrix(&m);
  // Cleared to transparent, since the opaque blue from the first draw would hide the faded alpha.
  canvas.G.Clear(Color(0));
  canvas.G.DrawImage(&source, RectF{0, 0, 4, 4}, 0, 0, 4, 4, UnitPixel, &half);
  EXPECT_NEAR(int(canvas.At(0, 0) >> 24), 128, 1);
  EXPECT_EQ(canvas.At(6, 6), 0u) << "outside the destination";
}

TEST(GdiPrinter, DeviceModeGivesPagesAndResolution) {
  TempFolder folder("vekt-gdiplus-");
  const std::string printer = folder.File("out.pdf");
  EXPECT_EQ(gdi::CreateDCW(nullptr, folder.File("out.txt"), nullptr, nullptr), nullptr);
  gdi::DEVMODEW mode;
  mode.dmFields = gdi::DM_PAPERSIZE | gdi::DM_PRINTQUALITY;
  mode.dmPaperSize = gdi::DMPAPER_A4;
  mode.dmPrintQuality = 600;
  gdi::HDC dc = gdi::CreateDCW(nullptr, printer, nullptr, &mode);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 600);
  // A4 is 210 by 297 mm: 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7, both rounded
  // to the nearest pixel.
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::HORZRES), 4961);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::VERTRES), 7016);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::HORZSIZE), 210);
  EXPECT_EQ(gdi::StartPage(dc), gdi::SP_ERROR) << "no document yet";
  gdi::DOCINFOW doc;
  doc.lpszDocName = u"three";
  ASSERT_GT(gdi::StartDocW(dc, &doc), 0);
  EXPECT_EQ(gdi::StartDocW(dc, &doc), gdi::SP_ERROR) << "one document at a time";
  for (int page = 0; page < 3; ++page) {
    ASSERT_GT(gdi::StartPage(dc), 0);
    // A new Graphics is made for each page, after StartPage has opened it.
    Graphics g(dc);
    ASSERT_EQ(g.GetLastStatus(), Ok);
    EXPECT_EQ(g.GetDpiX(), 600);
    SolidBrush red{Color(kRed)};
    g.FillRectangle(&red, RectF{0, 0, 600, 600});
    ASSERT_GT(gdi::EndPage(dc), 0);
  }
  EXPECT_FALSE(fs::exists(printer)) << "written when the document ends";
  ASSERT_GT(gdi::EndDoc(dc), 0);
  gdi::DeleteDC(dc);
  ASSERT_TRUE(fs::exists(printer));
  // The shell prints the path of pdfinfo if it is installed, so empty output means the page sizes
  // cannot be checked.
  if (RunCommand("command -v pdfinfo").empty()) VEKT_MISSING_INPUT("pdfinfo (poppler-utils)");
  // Points are 1/72 inch: 210 / 25.4 * 72 is 595.276. The three entries stand for the three pages.
  EXPECT_EQ(PdfPageSizes(printer), std::vector<std::string>(3, "595.276 x 841.89 pts (A4)"));

  // Landscape letter, abandoned: the earlier file stays.
  mode.dmFields = gdi::DM_PAPERSIZE | gdi::DM_ORIENTATION;
  mode.dmPaperSize = gdi::DMPAPER_LETTER;
  mode.dmOrientation = gdi::DMORIENT_LANDSCAPE;
  dc = gdi::CreateDCW(nullptr, printer, nullptr, &mode);
  ASSERT_NE(dc, nullptr);
  // Landscape puts the 11 inch side across, and 3300 pixels over 11 inches is 300 dpi. The 600
  // still stored in dmPrintQuality is ignored because its flag is no longer in dmFields.
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::HORZRES), 3300);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), gdi::kDefaultPrinterDpi);
  ASSERT_GT(gdi::StartDocW(dc, &doc), 0);
  ASSERT_GT(gdi::StartPage(dc), 0);
  // The context is deleted with both the page and the document open. The file on disk must keep
  // the three pages of the first job.
  gdi::DeleteDC(dc);
  EXPECT_EQ(PdfPageSizes(printer).size(), 3u);

  mode.dmFields = gdi::DM_PRINTQUALITY;
  mode.dmPrintQuality = 20000;
  EXPECT_EQ(gdi::CreateDCW(nullptr, printer, nullptr, &mode), nullptr) << "resolution out of range";
}

// Geometry beyond cairo's fixed-point range is cut before cairo sees it:
// curves, lines and clips far off the picture never wrap onto it.
TEST(GdiPlusGraphics, FarGeometryIsCutToCairosRange) {
  TCanvas canvas(60, 60);
  canvas.G.SetSmoothingMode(SmoothingModeAntiAlias);
  SolidBrush blue{Color(kBlue)};
  Pen red{Color(kRed), 4};
  GraphicsPath curve;
  // The control points are symmetric about the origin and lie on the line y = x, so the curve runs
  // along the diagonal through (30, 30) and stays clear of (50, 10). Its ends are far beyond the
  // roughly 8.4 million that cairo's 24.8 fixed-point numbers can hold.
  curve.AddBezier({-1e9f, -1e9f}, {-5e8f, -5e8f}, {5e8f, 5e8f}, {1e9f, 1e9f});
  EXPECT_EQ(canvas.G.DrawPath(&red, &curve), Ok);
  EXPECT_EQ(canvas.At(30, 30), kRed) << "the curve crosses the middle";
  EXPECT_EQ(canvas.At(50, 10), kWhite);
  // Only the top edge, y 40, falls inside the picture. The other three are far outside, and
  // cutting them must not move this one.
  ASSERT_EQ(canvas.G.SetClip(RectF{-1e9f, 40, 2e9f, 1e9f}), Ok);
  EXPECT_EQ(canvas.G.FillRectangle(&blue, RectF{-2e9f, -2e9f, 4e9f, 4e9f}), Ok);
  EXPECT_EQ(canvas.At(5, 50), kBlue) << "the clip below y 40";
  EXPECT_EQ(canvas.At(55, 58), kBlue);
  EXPECT_EQ(canvas.At(5, 30), kWhite);
}
