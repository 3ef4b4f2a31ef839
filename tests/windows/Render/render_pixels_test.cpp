// Pixel tests of the Direct2D back end on imaging bitmaps: each scene is
// compared with a reference PNG under tests/data/render with a tolerance.
// On a mismatch the actual image and a difference image are written to the
// test's working directory (the build tree). Setting VEKT_UPDATE_RENDER_REFS
// rewrites the references instead.

#include <gtest/gtest.h>

#include <functional>

#include "Common/Core/PaintRecords.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/Buffers.h"
#include "ImageTestSupport.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt {
namespace {

using testing_support::ExpectMatchesReference;
using testing_support::Snapshot;
using testing_support::TRawImage;

constexpr TAlphaColor kWhite = 0xFFFFFFFF;
constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kGreen = 0xFF008000;
constexpr TAlphaColor kBlack = 0xFF000000;

using TScene = std::function<void(TSVGContextD2dWic&)>;

void RenderAndCompare(const std::string& aName, int aWidth, int aHeight, const TScene& aScene) {
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(aWidth, aHeight, csSRGB, true, bqHighQuality));
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(kWhite);
  aScene(*rc);
  rc->EndScene();
  ExpectMatchesReference(aName, Snapshot(rc.get(), aWidth, aHeight));
}

void Fill(TSVGContextD2dWic& aRC, TAlphaColor aColor, TSVGFillRule aRule = frNonZero, double aOpacity = 1) {
  auto brush = MakeRef<TSVGSolidBrush>(aColor);
  aRC.ApplyFill(brush.get(), 1, aOpacity, aRule);
}

void Stroke(TSVGContextD2dWic& aRC, TAlphaColor aColor, double aWidth, TSVGStrokeCap aCap = scButt,
            TSVGStrokeJoin aJoin = sjMiter, const TSVGDimArray& aDashes = {}) {
  auto brush = MakeRef<TSVGSolidBrush>(aColor);
  aRC.ApplyStroke(brush.get(), aWidth, 1, 1, aCap, aJoin, 4, aDashes, 0);
}

RefPtr<ISVGPathDataList> Paths(TSVGContextD2dWic& aRC, const std::string& aText) {
  RefPtr<ISVGPathDataList> list = aRC.CreatePathDataList();
  list->ParseSVGPathString(aText);
  return list;
}

TEST(D2dRender, Shapes) {
  RenderAndCompare("shapes", 96, 64, [](TSVGContextD2dWic& rc) {
    Fill(rc, kRed);
    rc.FillRect(TSVGRect::Create(4, 4, 28, 28));
    Fill(rc, kBlue);
    rc.FillRect(TSVGRect::Create(36, 4, 60, 28), 6, 4);
    Fill(rc, kGreen);
    rc.FillEllipse(78, 16, 14, 9);
    Stroke(rc, kBlack, 3);
    rc.DrawRect(TSVGRect::Create(6, 38, 28, 58), 5, 5);
    rc.DrawCircle(48, 48, 11);
    rc.DrawLine(66, 40, 90, 58);
  });
}

TEST(D2dRender, DashedStrokesWithCapsAndJoins) {
  RenderAndCompare("dashes", 96, 96, [](TSVGContextD2dWic& rc) {
    const TSVGDimArray dashes{SVGDim(8), SVGDim(4)};
    const TSVGStrokeCap caps[] = {scButt, scRound, scSquare};
    const TSVGStrokeJoin joins[] = {sjMiter, sjRound, sjBevel};
    for (int i = 0; i < 3; ++i) {
      Stroke(rc, kBlue, 4, caps[i], sjMiter, dashes);
      rc.DrawLine(10, 10 + i * 12, 86, 10 + i * 12);
      Stroke(rc, kRed, 6, caps[i], joins[i]);
      rc.DrawPath(Paths(rc, "M" + std::to_string(10 + i * 28) + " 88 l10 -36 l10 36").get());
    }
  });
}

// Thick strokes, so that each cap and join differs from the others by far
// more pixels than the comparison allows.
TEST(D2dRender, StrokeCapsAndJoins) {
  RenderAndCompare("caps_joins", 120, 104, [](TSVGContextD2dWic& rc) {
    const TSVGStrokeCap caps[] = {scButt, scRound, scSquare};
    const TSVGStrokeJoin joins[] = {sjMiter, sjRound, sjBevel};
    for (int i = 0; i < 3; ++i) {
      Stroke(rc, kBlue, 12, caps[i]);
      rc.DrawLine(24, 10 + i * 16, 96, 10 + i * 16);
      Stroke(rc, kRed, 12, scButt, joins[i]);
      rc.DrawPath(Paths(rc, "M" + std::to_string(10 + i * 38) + " 98 l12 -26 l12 26").get());
    }
  });
}

// The four arcs between the same end points, one per combination of the
// large-arc and sweep flags, on a rotated ellipse and through the path
// data the context draws.
TEST(D2dRender, ArcFlags) {
  RenderAndCompare("arcs", 112, 112, [](TSVGContextD2dWic& rc) {
    for (int i = 0; i < 4; ++i) {
      const int large = i / 2;
      const int sweep = i % 2;
      const std::string x = std::to_string(20 + (i % 2) * 56);
      const std::string y = std::to_string(31 + (i / 2) * 56);
      Stroke(rc, sweep ? kBlue : kRed, 3, scRound);
      rc.DrawPath(Paths(rc, "M" + x + " " + y + " a14 9 30 " + std::to_string(large) + " " +
                                std::to_string(sweep) + " 16 -6")
                      .get());
    }
  });
}

TEST(D2dRender, FillRules) {
  RenderAndCompare("fillrules", 128, 64, [](TSVGContextD2dWic& rc) {
    // A pentagram: its centre is inside under nonzero and outside under
    // evenodd, for a single path and for a list of two.
    Fill(rc, kBlue, frNonZero);
    RefPtr<ISVGPathDataList> star = Paths(rc, "M32 4 L50 58 L4 24 L60 24 L14 58 Z");
    rc.FillPath(star->GetItem(0).get());
    Fill(rc, kBlue, frEvenOdd);
    RefPtr<ISVGPathDataList> star2 = Paths(rc, "M96 4 L114 58 L68 24 L124 24 L78 58 Z");
    rc.FillPath(star2->GetItem(0).get());
    Fill(rc, kRed, frEvenOdd, 0.5);
    rc.FillPath(Paths(rc, "M70 40 h20 v20 h-20 Z M75 45 h10 v10 h-10 Z").get());
  });
}

RefPtr<TSVGGradientBrush> Stops(RefPtr<TSVGGradientBrush> aBrush) {
  aBrush->Points().push_back(TSVGGradientPoint::Init(kRed, 1, 0.2));
  aBrush->Points().push_back(TSVGGradientPoint::Init(kBlue, 1, 0.8));
  return aBrush;
}

TEST(D2dRender, GradientsWithEachSpreadMethod) {
  RenderAndCompare("gradients", 96, 64, [](TSVGContextD2dWic& rc) {
    const TSVGSpreadMethod spreads[] = {smPad, smReflect, smRepeat};
    for (int i = 0; i < 3; ++i) {
      auto linear = MakeRef<TSVGLinGradBrush>();
      Stops(linear);
      linear->SetUnits(ouObjectBoundingBox);
      linear->SetX1(0.25);
      linear->SetX2(0.5);
      linear->SetSpreadMethod(spreads[i]);
      const TSVGRect box = TSVGRect::Create(4 + i * 31, 4, 30 + i * 31, 28);
      linear->SetBounds(box);
      rc.ApplyFill(linear.get(), 1, 1, frNonZero);
      rc.FillRect(box);

      auto radial = MakeRef<TSVGRadGradBrush>();
      Stops(radial);
      radial->SetUnits(ouUserSpaceOnUse);
      const double cx = 17 + i * 31;
      radial->SetCx(cx);
      radial->SetCy(46);
      radial->SetR(6);
      radial->SetFx(cx + 3);
      radial->SetFy(44);
      radial->SetSpreadMethod(spreads[i]);
      rc.ApplyFill(radial.get(), 1, 1, frNonZero);
      rc.FillRect(TSVGRect::Create(4 + i * 31, 34, 30 + i * 31, 60));
    }
  });
}

// In bounding-box units the gradient transform works inside the unit box:
// a half-turn swaps the ends of a horizontal gradient on a wide box.
TEST(D2dRender, RadialGradientTransformInBoundingBox) {
  RenderAndCompare("radial_bbox", 64, 32, [](TSVGContextD2dWic& rc) {
    auto radial = MakeRef<TSVGRadGradBrush>();
    Stops(radial);
    radial->SetUnits(ouObjectBoundingBox);
    radial->SetCx(0.25);
    radial->SetCy(0.5);
    radial->SetR(0.25);
    radial->SetFx(0.25);
    radial->SetFy(0.5);
    radial->SetTransform(TSVGMatrix{-1, 0, 0, 0, 1, 0, 1, 0, 1});
    radial->SetBounds(TSVGRect::Create(0, 0, 64, 32));
    rc.ApplyFill(radial.get(), 1, 1, frNonZero);
    rc.FillRect(TSVGRect::Create(0, 0, 64, 32));
  });
}

TEST(D2dRender, BitmapBrushTiles) {
  RenderAndCompare("bitmapbrush", 64, 64, [](TSVGContextD2dWic& rc) {
    std::vector<uint32_t> tile(8 * 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tile[static_cast<size_t>(y * 8 + x)] = (x < 4) == (y < 4) ? kBlue : 0xFFFFCC00;
    RefPtr<ISVGBitmap> bitmap = rc.CreateBitmap(8, 8, 32, 256, tile.data(), csSRGB, true);
    auto brush = MakeRef<TSVGBitmapBrush>(bitmap.get(), TSVGMatrix::CreateTranslation(2, 2));
    rc.ApplyFill(brush.get(), 1, 1, frNonZero);
    rc.FillCircle(32, 32, 28);
  });
}

TEST(D2dRender, ClipRectangles) {
  RenderAndCompare("cliprect", 64, 64, [](TSVGContextD2dWic& rc) {
    rc.PushClipRect(TSVGRect::Create(8, 8, 40, 40));
    rc.PushClipRect(TSVGRect::Create(20, 0, 64, 56));
    Fill(rc, kRed);
    rc.FillRect(TSVGRect::Create(0, 0, 64, 64));
    rc.PopClipRect();
    Fill(rc, kBlue);
    rc.FillCircle(8, 8, 12);
    rc.PopClipRect();
    rc.SetMatrix(TSVGMatrix::CreateTranslation(40, 40));
    rc.PushClipRect(TSVGRect::Create(0, 0, 16, 16));
    rc.FillCircle(16, 16, 12);
    rc.PopClipRect();
  });
}

// Group buffers over the bottom buffer of the target: one drawn back at
// half opacity, one masked by the alpha of another and one by luminance.
TEST(D2dRender, NestedBuffersAndMasks) {
  RenderAndCompare("buffers", 96, 48, [](TSVGContextD2dWic& rc) {
    auto bottom = MakeRef<TSVGRenderBuffer>(&rc);
    auto draw = [&](const TSVGRect& aRect, const std::function<void(ISVGRenderContext&)>& aBody) {
      auto buffer = MakeRef<TSVGRenderBuffer>(bottom.get(), aRect, csSRGB, true, true);
      EXPECT_TRUE(buffer->BeginScene());
      aBody(*buffer->GetRC());
      buffer->EndScene();
      return buffer;
    };
    auto redSquare = [](ISVGRenderContext& aRC) {
      auto red = MakeRef<TSVGSolidBrush>(kRed);
      aRC.ApplyFill(red.get(), 1, 1, frNonZero);
      aRC.FillRect(TSVGRect::Create(0, 0, 96, 48));
    };
    auto disc = [](TAlphaColor aColor) {
      return [aColor](ISVGRenderContext& aRC) {
        auto brush = MakeRef<TSVGSolidBrush>(aColor);
        aRC.ApplyFill(brush.get(), 1, 1, frNonZero);
        aRC.FillCircle(48, 24, 12);
        aRC.FillCircle(80, 24, 12);
      };
    };
    // The inner group is drawn and applied while the outer one's scene is open.
    auto outer = MakeRef<TSVGRenderBuffer>(bottom.get(), TSVGRect::Create(4, 4, 28, 44), csSRGB, true, true);
    ASSERT_TRUE(outer->BeginScene());
    redSquare(*outer->GetRC());
    auto inner = MakeRef<TSVGRenderBuffer>(outer.get(), TSVGRect::Create(10, 10, 22, 38), csSRGB, true, true);
    ASSERT_TRUE(inner->BeginScene());
    auto blue = MakeRef<TSVGSolidBrush>(kBlue);
    inner->GetRC()->ApplyFill(blue.get(), 1, 1, frNonZero);
    inner->GetRC()->FillRect(TSVGRect::Create(0, 0, 96, 48));
    inner->EndScene();
    inner->Apply(0.5);
    outer->EndScene();
    outer->Apply(0.5);

    auto alphaGroup = draw(TSVGRect::Create(36, 12, 60, 36), redSquare);
    auto alphaMask = draw(TSVGRect::Create(36, 12, 60, 36), disc(0x80000000));
    alphaGroup->GetRC()->AlphaMask(alphaMask.get());
    alphaGroup->Apply(1);

    auto lumGroup = draw(TSVGRect::Create(68, 12, 92, 36), redSquare);
    auto lumMask = draw(TSVGRect::Create(68, 12, 92, 36), disc(0xFF808080));
    lumGroup->GetRC()->LuminanceToAlphaMask(lumGroup.get(), lumMask.get(), csSRGB);
    lumGroup->Apply(1);
  });
}

}  // namespace
}  // namespace vekt
