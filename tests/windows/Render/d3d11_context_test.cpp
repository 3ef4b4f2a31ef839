// The Direct3D 11 contexts: the bitmap target, the command-list target and
// the engine bitmaps of the back end, against the imaging-bitmap context.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "Common/Core/PaintRecords.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/Brushes.h"
#include "ImageTestSupport.h"
#include "platform/rtl/Stream.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"
#include "windows/Render/ContextD2d3D11CmdList.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00C000;

RefPtr<TSVGContextD2d3D11Bitmap> MakeBitmapContext(int aWidth, int aHeight, bool aPremultiplied = true,
                                                   double aDpi = 96) {
  return MakeRef<TSVGContextD2d3D11Bitmap>(aWidth, aHeight, csSRGB, aPremultiplied, aDpi, aDpi, bqHighQuality,
                                           TSVGTextFormattingOptions{});
}

std::vector<uint32_t> Pixels(ISVGBitmap* aBitmap) {
  TSVGMapGuard map(aBitmap);
  std::vector<uint32_t> pixels;
  if (!map.Map(maRead)) return pixels;
  for (int y = 0; y < map->GetHeight(); ++y)
    for (int x = 0; x < map->GetWidth(); ++x)
      pixels.push_back(*reinterpret_cast<const uint32_t*>(map->GetData() + y * map->GetStride() + x * 4));
  return pixels;
}

// The largest difference of one channel between two pictures.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
  return worst;
}

void Fill(ISVGRenderContext& rc, uint32_t aColor, double aOpacity = 1) {
  auto brush = MakeRef<TSVGSolidBrush>(aColor);
  rc.ApplyFill(brush.get(), aOpacity, 1, frNonZero);
}

// Shapes, a gradient, a clip, a dashed stroke and a bitmap drawn at half
// opacity: the drawing every target must agree on.
void DrawScene(ISVGRenderContext& rc) {
  rc.Clear(0xFFFFFFFF);
  Fill(rc, kRed);
  rc.FillRect(TSVGRect::Create(4, 4, 30, 30));
  auto gradient = MakeRef<TSVGLinGradBrush>();
  gradient->Points().push_back(TSVGGradientPoint::Init(kRed, 1, 0));
  gradient->Points().push_back(TSVGGradientPoint::Init(kBlue, 1, 1));
  gradient->SetUnits(ouObjectBoundingBox);
  gradient->SetX2(1);
  gradient->SetBounds(TSVGRect::Create(34, 4, 60, 30));
  rc.ApplyFill(gradient.get(), 1, 1, frNonZero);
  rc.FillRect(TSVGRect::Create(34, 4, 60, 30));
  rc.PushClipRect(TSVGRect::Create(0, 34, 32, 48));
  Fill(rc, kGreen, 0.5);
  rc.FillEllipse(16, 44, 14, 10);
  rc.PopClipRect();
  auto stroke = MakeRef<TSVGSolidBrush>(kBlue);
  rc.ApplyStroke(stroke.get(), 2, 1, 1, scButt, sjMiter, 4, TSVGDimArray{SVGDim(3)}, 0);
  rc.DrawLine(34, 40, 62, 58);
  std::vector<uint32_t> tile(8 * 8, 0xFF008080);
  RefPtr<ISVGBitmap> bitmap = rc.CreateBitmap(8, 8, 32, 8 * 32, tile.data());
  ASSERT_TRUE(bitmap);
  bitmap->Draw(&rc, TSVGRect::Create(0, 0, 8, 8), TSVGRect::Create(4, 50, 20, 62), 0.5);
}

template <class F>
std::vector<uint32_t> Render(ISVGRenderContext& rc, F&& aDraw) {
  EXPECT_TRUE(rc.BeginScene());
  aDraw(rc);
  EXPECT_TRUE(rc.EndScene());
  return Pixels(&rc);
}

// A recording of the scene, replayed into a bitmap target.
std::vector<uint32_t> ReplayedScene(int aWidth, int aHeight) {
  auto list = MakeRef<TSVGCmdListD2D1>();
  auto recorder = MakeRef<TSVGContextD2d3D11CmdList>(list.get(), aWidth, aHeight, csSRGB, true, bqHighQuality);
  EXPECT_TRUE(recorder->BeginScene());
  DrawScene(*recorder);
  EXPECT_TRUE(recorder->EndScene());
  auto target = MakeBitmapContext(aWidth, aHeight);
  return Render(*target, [&](ISVGRenderContext& rc) {
    rc.DrawCmdList(list.get(), TSVGRect::Create(0, 0, aWidth, aHeight));
  });
}

TEST(D3D11Context, SceneAgreesAcrossTargets) {
  ASSERT_TRUE(TSVGContextD2d3D11::IsSupported());
  auto wic = MakeRef<TSVGContextD2dWic>(64, 64, csSRGB, true, bqHighQuality);
  const std::vector<uint32_t> reference = Render(*wic, DrawScene);
  struct TCase {
    const char* Name;
    std::function<std::vector<uint32_t>()> Draw;
    int Level;
  };
  const TCase cases[] = {
      {"bitmap target", [] { return Render(*MakeBitmapContext(64, 64), DrawScene); }, 0},
      {"replayed command list", [] { return ReplayedScene(64, 64); }, 1},
  };
  for (const TCase& c : cases) {
    const std::vector<uint32_t> pixels = c.Draw();
    EXPECT_LE(MaxDifference(reference, pixels), c.Level) << c.Name;
  }
}

// Maps hand out the target's pixels for reading; what a read map changes
// never reaches the target, a read-write or write map's changes do, and a
// write map is handed out as it was left (not cleared).
TEST(D3D11Context, MapAccessModes) {
  auto rc = MakeBitmapContext(4, 3);
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(kRed);
  ASSERT_TRUE(rc->EndScene());
  const std::vector<uint32_t> red(12, kRed);
  const auto paint = [&](TSVGMapAccess aAccess, uint32_t aColor) {
    std::unique_ptr<TSVGMapData> data;
    EXPECT_TRUE(rc->Map(data, aAccess));
    if (!data) return std::vector<uint32_t>{};
    std::vector<uint32_t> before;
    for (int y = 0; y < data->GetHeight(); ++y)
      for (int x = 0; x < data->GetWidth(); ++x) {
        auto* p = reinterpret_cast<uint32_t*>(data->GetData() + y * data->GetStride() + x * 4);
        before.push_back(*p);
        *p = aColor;
      }
    rc->Unmap(data);
    return before;
  };
  EXPECT_EQ(paint(maRead, kBlue), red);
  EXPECT_EQ(Pixels(rc.get()), red);
  EXPECT_EQ(paint(maReadWrite, kBlue), red);
  EXPECT_EQ(Pixels(rc.get()), std::vector<uint32_t>(12, kBlue));
  paint(maWrite, kGreen);
  EXPECT_EQ(Pixels(rc.get()), std::vector<uint32_t>(12, kGreen));
  // The staging memory still holds the last write.
  EXPECT_EQ(paint(maWrite, kGreen), std::vector<uint32_t>(12, kGreen));

  auto empty = MakeBitmapContext(0, 0);
  std::unique_ptr<TSVGMapData> data;
  EXPECT_FALSE(empty->Map(data, maRead));
  EXPECT_FALSE(empty->GetID2D1Bitmap());
}

class TFailingReadContext : public TSVGContextD2d3D11Bitmap {
 public:
  using TSVGContextD2d3D11Bitmap::TSVGContextD2d3D11Bitmap;
  // The read copy is held mapped, so the next read map cannot use it.
  d2d::ID2D1Bitmap1* ReadCopy() { return GetCPUReadBitmap().get(); }
};

// A read map whose copy fails answers False and leaves the staging texture
// unmapped: the next map works.
TEST(D3D11Context, FailedReadCopyGivesNoMap) {
  auto rc = MakeRef<TFailingReadContext>(4, 4, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{});
  ASSERT_TRUE(rc->GetID2D1Bitmap());
  d2d::D2D1_MAPPED_RECT held;
  ASSERT_TRUE(d2d::SUCCEEDED(rc->ReadCopy()->Map(d2d::D2D1_MAP_OPTIONS_READ, held)));
  std::unique_ptr<TSVGMapData> data;
  EXPECT_FALSE(rc->Map(data, maRead));
  EXPECT_FALSE(data);
  rc->ReadCopy()->Unmap();
  EXPECT_TRUE(rc->Map(data, maRead));
  rc->Unmap(data);
}

TEST(D3D11Context, OnlyTheOutermostEndSceneClosesTheList) {
  auto list = MakeRef<TSVGCmdListD2D1>();
  auto rc = MakeRef<TSVGContextD2d3D11CmdList>(list.get(), 8, 8, csSRGB, true, bqHighQuality);
  ASSERT_TRUE(rc->BeginScene());
  ASSERT_TRUE(rc->BeginScene());
  // The engine leaves out what lies outside the clip bounds: a recording
  // has no pixels, but records its own size.
  EXPECT_EQ(rc->GetClipBounds(), TSVGRect::Create(0, 0, 8, 8));
  Fill(*rc, kRed);
  rc->FillRect(TSVGRect::Create(0, 0, 4, 4));
  rc->EndScene();
  ASSERT_TRUE(list->GetD2dCmdList());
  EXPECT_FALSE(list->GetD2dCmdList()->IsClosed());
  EXPECT_TRUE(rc->EndScene());
  EXPECT_TRUE(list->GetD2dCmdList()->IsClosed());
  // A closed list is never recorded into again.
  ASSERT_TRUE(rc->BeginScene());
  rc->FillRect(TSVGRect::Create(4, 4, 8, 8));
  EXPECT_FALSE(rc->EndScene());
  EXPECT_THROW(list->Close(), ESvgRcD2dException);
}

TEST(D3D11Context, ClosedListDrawsTwiceAlike) {
  auto list = MakeRef<TSVGCmdListD2D1>();
  auto recorder = MakeRef<TSVGContextD2d3D11CmdList>(list.get(), 16, 16, csSRGB, true, bqHighQuality);
  ASSERT_TRUE(recorder->BeginScene());
  Fill(*recorder, kBlue, 0.5);
  recorder->FillEllipse(8, 8, 6, 6);
  ASSERT_TRUE(recorder->EndScene());
  auto target = MakeBitmapContext(32, 16);
  const std::vector<uint32_t> pixels = Render(*target, [&](ISVGRenderContext& rc) {
    rc.DrawCmdList(list.get(), TSVGRect::Create(0, 0, 16, 16));
    rc.DrawCmdList(list.get(), TSVGRect::Create(16, 0, 32, 16));
  });
  ASSERT_EQ(pixels.size(), 32u * 16u);
  int painted = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(pixels[y * 32 + x], pixels[y * 32 + x + 16]) << x << "," << y;
      painted += pixels[y * 32 + x] != 0;
    }
  EXPECT_GT(painted, 80);
  // An open list, or one of another kind, is not drawn.
  struct TOther : TInterfacedObject, ISVGRenderContextCmdList {};
  auto other = MakeRef<TOther>();
  ASSERT_TRUE(target->BeginScene());
  EXPECT_THROW(target->DrawCmdList(other.get(), TSVGRect::Create(0, 0, 4, 4)), ESvgRcD2dException);
  target->EndScene();
}

// Bitmaps from the caller's memory read stride x (height - 1) + width x 4
// bytes at the most: a buffer short of that, or rows narrower than the
// width, make no bitmap.
TEST(D3D11Context, BitmapFromBufferChecksItsSize) {
  auto rc = MakeBitmapContext(8, 8);
  std::vector<uint8_t> memory(64 * 4, 0x80);
  struct TCase {
    int Width, Height, Stride, Size;
    bool Made;
  };
  const TCase cases[] = {
      {4, 4, 16, 64, true},  {4, 4, 20, 20 * 3 + 16, true}, {4, 4, 20, 20 * 3 + 15, false},
      {4, 4, 12, 64, false}, {4, 4, 16, 63, false},         {0, 4, 16, 64, false},
  };
  for (const TCase& c : cases) {
    RefPtr<ISVGBitmap> bitmap = rc->CreateBitmap(c.Width, c.Height, c.Stride, c.Size, memory.data());
    EXPECT_EQ(static_cast<bool>(bitmap), c.Made) << c.Stride << " " << c.Size;
    if (bitmap) {
      EXPECT_EQ(Pixels(bitmap.get()), std::vector<uint32_t>(16, 0x80808080u));
    }
  }
  EXPECT_FALSE(rc->CreateBitmap(4, 4, 16, 64, nullptr));
  EXPECT_FALSE(rc->CreateBitmap(0, 10));
}

// Sizes are pixels at any DPI, for the target's bitmap and for decoded
// pictures.
TEST(D3D11Context, SizesArePixels) {
  auto rc = MakeBitmapContext(30, 20, true, 192);
  RefPtr<ISVGBitmap> bitmap = rc->GetBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->GetWidth(), 30);
  EXPECT_EQ(bitmap->GetHeight(), 20);
  testing_support::TRawImage picture;
  picture.Width = 3;
  picture.Height = 2;
  picture.DpiX = picture.DpiY = 300;
  picture.Pixels.assign(3 * 2 * 4, 0xFF);
  const fs::path file = fs::temp_directory_path() / ("vekt-d3d11-size-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(testing_support::WritePng(picture, file.string()));
  const std::string png = platform::rtl::ReadFileBytes(file.string());
  fs::remove(file);
  platform::rtl::TMemoryStream stream;
  stream.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
  stream.SetPosition(0);
  RefPtr<ISVGRenderContext> decoded = rc->CreateRenderContext(&stream, mtImgPng);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->GetWidth(), 3);
  EXPECT_EQ(decoded->GetHeight(), 2);
  EXPECT_EQ(decoded->GetBitmap()->GetWidth(), 3);
}

// A bitmap of the same format that is not a Direct2D one is copied through
// its pixels.
TEST(D3D11Context, CopyFromOtherBitmapCopiesPixels) {
  auto wic = MakeRef<TSVGContextD2dWic>(4, 4, csSRGB, true, bqHighQuality);
  ASSERT_TRUE(wic->BeginScene());
  wic->Clear(kBlue);
  ASSERT_TRUE(wic->EndScene());
  auto rc = MakeBitmapContext(4, 4);
  RefPtr<ISVGBitmap> bitmap = rc->CreateBitmap(4, 4);
  ASSERT_TRUE(bitmap);
  bitmap->CopyFrom(wic->GetBitmap().get(), {0, 0}, TSVGRect::Create(0, 0, 4, 4));
  EXPECT_EQ(Pixels(bitmap.get()), std::vector<uint32_t>(16, kBlue));
  // Between two bitmaps of the back end the overlap of a rectangle partly
  // outside the source is copied.
  RefPtr<ISVGBitmap> other = rc->CreateBitmap(4, 4);
  other->CopyFrom(bitmap.get(), {0, 0}, TSVGRect::Create(2, 2, 9, 9));
  const std::vector<uint32_t> copied = Pixels(other.get());
  EXPECT_EQ(copied[0], kBlue);
  EXPECT_EQ(copied[3], 0u);
}

// An image 100 x 50 drawn into (10, 10, 210, 110) is scaled by 2 first.
TEST(D3D11Context, ImageDrawScalesToTheDestination) {
  auto rc = MakeBitmapContext(220, 120);
  std::vector<uint32_t> pixels(100 * 50, kRed);
  for (int y = 0; y < 50; ++y) pixels[y * 100 + 99] = kBlue;
  RefPtr<d2d::ID2D1Bitmap1> source = rc->CreateD2D1Bitmap1(100, 50, 400, pixels.data());
  auto image = MakeRef<TSVGImageD2d3D11>(source.get(), 100, 50, csSRGB, true);
  const std::vector<uint32_t> drawn = Render(*rc, [&](ISVGRenderContext& c) {
    image->Draw(&c, TSVGRect::Create(0, 0, 100, 50), TSVGRect::Create(10, 10, 210, 110), 1);
  });
  ASSERT_EQ(drawn.size(), 220u * 120u);
  EXPECT_EQ(drawn[10 * 220 + 10], kRed);
  EXPECT_EQ(drawn[109 * 220 + 207], kRed);
  EXPECT_EQ(drawn[109 * 220 + 208], kBlue);
  EXPECT_EQ(drawn[60 * 220 + 209], kBlue);
  EXPECT_EQ(drawn[60 * 220 + 210], 0u);
  EXPECT_EQ(drawn[9 * 220 + 50], 0u);
}

// Part of an image drawn with the device context's DrawImage lands unscaled,
// its corner at the destination's, under the current transform: the same
// picture as that part drawn there directly.
TEST(D3D11Context, ImagePartDrawsAsTheDrawingInPlace) {
  auto source = MakeBitmapContext(64, 64);
  Render(*source, DrawScene);
  const RefPtr<d2d::ID2D1Image> image = source->GetID2D1Image();
  ASSERT_TRUE(image);
  struct TCase {
    TSVGRect Part;
    double X, Y;            // where the part's corner goes
    double ShiftX, ShiftY;  // the target's transform
  };
  const TCase cases[] = {{TSVGRect::Create(0, 0, 64, 64), 8, 8, 0, 0},
                         {TSVGRect::Create(10, 20, 50, 60), 30, 5, 5, 7}};
  for (const TCase& c : cases) {
    const TSVGRect dest = TSVGRect::Create(c.X, c.Y, c.X + c.Part.GetWidth(), c.Y + c.Part.GetHeight());
    const std::vector<uint32_t> drawn = Render(*MakeBitmapContext(80, 80), [&](ISVGRenderContext& rc) {
      rc.Clear(0xFF404040);
      rc.SetMatrix(TSVGMatrix::CreateTranslation(c.ShiftX, c.ShiftY));
      dynamic_cast<TSVGContextD2D&>(rc).DrawBitmap(image.get(), c.Part, dest, 1);
    });
    const std::vector<uint32_t> direct = Render(*MakeBitmapContext(80, 80), [&](ISVGRenderContext& rc) {
      rc.Clear(0xFF404040);
      rc.SetMatrix(TSVGMatrix::CreateTranslation(c.ShiftX + c.X - c.Part.Left, c.ShiftY + c.Y - c.Part.Top));
      rc.PushClipRect(c.Part);
      DrawScene(rc);
      rc.PopClipRect();
    });
    // Antialiased dash ends rasterise a few levels apart at another
    // device offset.
    EXPECT_LE(MaxDifference(drawn, direct), 4) << c.X << "," << c.Y;
  }
}

// A straight image drawn into a premultiplied context is converted for
// that draw only: the image keeps its flags and converts again next time.
TEST(D3D11Context, StraightImageConvertsAtEachDraw) {
  auto rc = MakeBitmapContext(4, 2);
  std::vector<uint32_t> straight(4, 0x80FF0000);
  RefPtr<d2d::ID2D1Bitmap1> source = rc->CreateD2D1Bitmap1(4, 1, 16, straight.data());
  auto image = MakeRef<TSVGImageD2d3D11>(source.get(), 4, 1, csSRGB, false);
  const std::vector<uint32_t> drawn = Render(*rc, [&](ISVGRenderContext& c) {
    image->Draw(&c, TSVGRect::Create(0, 0, 4, 1), TSVGRect::Create(0, 0, 4, 1), 1);
    image->Draw(&c, TSVGRect::Create(0, 0, 4, 1), TSVGRect::Create(0, 1, 4, 2), 1);
  });
  EXPECT_FALSE(image->GetPremultiplied());
  ASSERT_EQ(drawn.size(), 8u);
  EXPECT_EQ(drawn[0], 0x80800000u);
  EXPECT_EQ(drawn[4], 0x80800000u);
  // Equal formats draw the image itself.
  EXPECT_EQ(rc->EffectConvert(source.get(), csSRGB, csSRGB, true, true).get(),
            static_cast<d2d::ID2D1Image*>(source.get()));
  EXPECT_FALSE(rc->EffectConvert(nullptr, csSRGB, csLinear, true, true));
}

// The target and its bitmaps save as PNG, JPEG or BMP by extension; an
// image that cannot be read raises.
TEST(D3D11Context, SaveToFileWritesImageFiles) {
  auto rc = MakeBitmapContext(6, 4);
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(kRed);
  ASSERT_TRUE(rc->EndScene());
  const char* keep = std::getenv("VEKT_TEST_KEEP");
  const fs::path dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("vekt-d3d11-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* name : {"target.png", "target.jpg", "target.bmp"}) {
    const fs::path file = dir / name;
    rc->SaveToFile(file.string());
    ASSERT_TRUE(fs::exists(file)) << name;
    EXPECT_GT(fs::file_size(file), 20u) << name;
  }
  testing_support::TRawImage image;
  ASSERT_TRUE(testing_support::ReadPng((dir / "target.png").string(), image));
  EXPECT_EQ(image.Width, 6u);
  EXPECT_EQ(image.Height, 4u);
  auto effect = MakeRef<TSVGImageD2d3D11>(rc->EffectScale(rc->GetID2D1Image().get(), 0, 0, 2, 2).get(), 12, 8,
                                          csSRGB, true);
  effect->SaveToFile((dir / "scaled.png").string());
  ASSERT_TRUE(testing_support::ReadPng((dir / "scaled.png").string(), image));
  EXPECT_EQ(image.Width, 12u);
  auto nothing = MakeRef<TSVGImageD2d3D11>(nullptr, 4, 4, csSRGB, true);
  EXPECT_THROW(nothing->SaveToFile((dir / "nothing.png").string()), ESvgRcD2dException);
  EXPECT_THROW(rc->SaveToFile((dir / "target.gif").string()), ESvgRcD2dException);
  if (!keep) fs::remove_all(dir);
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

// A buffer in another colour space drawn back at half opacity: converted
// and faded, as the imaging-bitmap context does it.
TEST(D3D11Context, ConvertedDrawKeepsOpacity) {
  const auto draw = [](ISVGRenderContext& aParent) {
    RefPtr<ISVGRenderContext> child = aParent.CreateRenderContext(8, 8, csLinear, true);
    EXPECT_TRUE(child->BeginScene());
    child->Clear(0xFF408020);
    EXPECT_TRUE(child->EndScene());
    return Render(aParent, [&](ISVGRenderContext& rc) {
      rc.Clear(0xFFFFFFFF);
      child->Draw(&rc, TSVGRect::Create(0, 0, 8, 8), TSVGRect::Create(0, 0, 8, 8), 0.5);
    });
  };
  auto wic = MakeRef<TSVGContextD2dWic>(8, 8, csSRGB, true, bqHighQuality);
  EXPECT_LE(MaxDifference(draw(*wic), draw(*MakeBitmapContext(8, 8))), 1);
}

}  // namespace
}  // namespace vekt
