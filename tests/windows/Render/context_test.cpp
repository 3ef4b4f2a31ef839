/*
 * Draws tiny pictures off screen with the Direct2D context and compares single pixels with
 * expected values. A typical test makes a context, opens a scene, sets a brush or stroke, draws,
 * closes the scene and then reads pixels back through PixelAt. The bitmap tests follow the same
 * pixels through mapping, copying, encoding and decoding. Brush, matrix and scene count live in
 * the context, so where a test reuses one context, the order of its calls matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Common/Core/PaintRecords.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/Buffers.h"
#include "platform/codecs/ImageCodecs.h"
#include "platform/rtl/Stream.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt {
namespace {

// Everything but the size is fixed to sRGB with premultiplied alpha, so colours read back are
// already scaled: red under alpha 0x80 shows a red byte near 128, not 255.
RefPtr<TSVGContextD2dWic> MakeContext(int aWidth, int aHeight) {
  return RefPtr<TSVGContextD2dWic>(new TSVGContextD2dWic(aWidth, aHeight, csSRGB, true, bqHighQuality));
}

// Returns the pixel with alpha in the top byte, then red, green and blue. The row offset uses the
// stride of the map, and the coordinates are not checked, so callers must stay inside the bitmap.
// A refused map yields 0xDEADBEEF, a value none of the tests expects, so it shows up as a
// mismatch.
uint32_t PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
  TSVGMapGuard map(aBitmap);
  if (!map.Map(maRead)) return 0xDEADBEEF;
  return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
}

TEST(D2dContext, SceneNestingAndEmptySize) {
  auto rc = MakeContext(4, 4);
  int begins = 0, ends = 0;
  // The callbacks belong to the outermost pair of calls: two nested BeginScene calls give a count
  // of 2 but one notification.
  rc->SetOnBeginScene([&](IInterface*) { ++begins; });
  rc->SetOnEndScene([&](IInterface*) { ++ends; });
  EXPECT_TRUE(rc->BeginScene());
  EXPECT_TRUE(rc->BeginScene());
  EXPECT_EQ(rc->GetBeginSceneCount(), 2);
  rc->EndScene();
  rc->EndScene();
  // This call has no BeginScene to match. The count has to stay at 0 instead of going to -1, and
  // the end callback must not run a second time.
  rc->EndScene();
  EXPECT_EQ(rc->GetBeginSceneCount(), 0);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);

  auto empty = MakeContext(0, 4);
  EXPECT_FALSE(empty->BeginScene());
  EXPECT_FALSE(empty->CheckValid());
  empty->SetMatrix(TSVGMatrix::CreateTranslation(5, 5));
  // Without a target there is nothing to hold the matrix, so the translation by 5 is not kept and
  // m31 reads 0.
  EXPECT_EQ(empty->GetMatrix().m31, 0);
  empty->FillRect(TSVGRect::Create(0, 0, 4, 4));  // no target: nothing happens
  empty->EndScene();
}

TEST(D2dContext, StrokeStyleDashes) {
  auto rc = MakeContext(4, 4);
  ASSERT_TRUE(rc->BeginScene());
  auto black = MakeRef<TSVGSolidBrush>(0xFF000000);
  // Dash lengths and offset are stored in multiples of the stroke width. A dash of 5 at width 2
  // becomes 2.5, the single entry is repeated to make a dash and gap pair, and the offset 3
  // becomes 1.5.
  rc->ApplyStroke(black.get(), 2, 1, 1, scRound, sjBevel, 4, TSVGDimArray{SVGDim(5)}, 3);
  ASSERT_TRUE(rc->GetStrokeStyle());
  EXPECT_EQ(rc->GetStrokeStyle()->GetDashes(), (std::vector<float>{2.5f, 2.5f}));
  EXPECT_FLOAT_EQ(rc->GetStrokeStyle()->GetProperties().dashOffset, 1.5f);
  EXPECT_EQ(rc->GetStrokeStyle()->GetProperties().lineJoin, d2d::D2D1_LINE_JOIN_BEVEL);
  EXPECT_EQ(rc->GetStrokeStyle()->GetProperties().endCap, d2d::D2D1_CAP_STYLE_ROUND);

  // A width of 0 cannot serve as the unit for the dash lengths, so the style turns solid although
  // the list itself is valid.
  rc->ApplyStroke(black.get(), 0, 1, 1, scButt, sjMiter, 4, TSVGDimArray{SVGDim(5), SVGDim(1, dimMm)}, 0);
  EXPECT_EQ(rc->GetStrokeStyle()->GetProperties().dashStyle, d2d::D2D1_DASH_STYLE_SOLID);
  // One inch is 96 user units, kept as 96 at width 1. A single zero is a legal entry as long as
  // the list is not all zeros.
  rc->ApplyStroke(black.get(), 1, 1, 1, scButt, sjMiter, 4, TSVGDimArray{SVGDim(1, dimIn), SVGDim(0)}, 0);
  EXPECT_EQ(rc->GetStrokeStyle()->GetDashes(), (std::vector<float>{96, 0}));
  // A negative length or an all-zero list strokes solid.
  for (const TSVGDimArray& dashes : {TSVGDimArray{SVGDim(20), SVGDim(40), SVGDim(-20)},
                                     TSVGDimArray{SVGDim(0), SVGDim(0)}, TSVGDimArray{SVGDim(-5), SVGDim(2)}}) {
    // The first list adds up to a positive 40, so the sum alone cannot decide: one negative entry
    // is enough to drop all dashes.
    rc->ApplyStroke(black.get(), 1, 1, 1, scButt, sjMiter, 4, dashes, 0);
    EXPECT_EQ(rc->GetStrokeStyle()->GetProperties().dashStyle, d2d::D2D1_DASH_STYLE_SOLID);
    EXPECT_TRUE(rc->GetStrokeStyle()->GetDashes().empty());
  }
  rc->EndScene();
}

// A subpath of zero length stroked with square caps draws a square one
// stroke width wide, whether it is open or a move followed by a close.
TEST(D2dContext, ZeroLengthSubpathsTakeSquareCaps) {
  // Each string puts two subpaths without length at (16, 32) and (48, 32), written as a line to
  // the same point, as h0, or as a close right after the move.
  for (const char* d : {"M16 32 L16 32 M48 32 h0", "M16 32 Z M48 32 z", "M16 32 z M48 32 L48 32"}) {
    SCOPED_TRACE(d);
    auto rc = MakeContext(64, 64);
    ASSERT_TRUE(rc->BeginScene());
    auto blue = MakeRef<TSVGSolidBrush>(0xFF0000FF);
    // With width 16, the caps around (16, 32) fill x 8 to 24 and y 24 to 40; the second square
    // spans x 40 to 56.
    rc->ApplyStroke(blue.get(), 16, 1, 1, scSquare, sjMiter, 4, {}, 0);
    RefPtr<ISVGPathDataList> path = rc->CreatePathDataList();
    path->ParseSVGPathString(d);
    rc->DrawPath(path.get());
    rc->EndScene();
    // Columns 9 and 41 lie just inside the left edges, and 14 further on, 23 and 55 lie just
    // inside the right edges. The pixel at (32, 32) is in the gap and shows that nothing joins the
    // two squares.
    for (int x : {9, 41}) {
      EXPECT_EQ(PixelAt(rc.get(), x, 25), 0xFF0000FFu) << x;
      EXPECT_EQ(PixelAt(rc.get(), x + 14, 38), 0xFF0000FFu) << x;
    }
    EXPECT_EQ(PixelAt(rc.get(), 32, 32), 0u);
  }
}

// Gradients with fewer than two stops paint one colour or nothing.
TEST(D2dContext, GradientWithOneOrNoStop) {
  auto rc = MakeContext(4, 4);
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(0xFFFFFFFF);
  // With no stops the fill must leave the white of the clear in the left half, neither black nor
  // transparent.
  auto none = MakeRef<TSVGLinGradBrush>();
  none->SetUnits(ouUserSpaceOnUse);
  rc->ApplyFill(none.get(), 1, 1, frNonZero);
  rc->FillRect(TSVGRect::Create(0, 0, 2, 4));
  auto one = MakeRef<TSVGLinGradBrush>();
  // The only stop sits in the middle at 0.5, yet its colour must reach the far corner of the
  // rectangle, not just the part past the stop.
  one->Points().push_back(TSVGGradientPoint::Init(0xFF00FF00, 1, 0.5));
  rc->ApplyFill(one.get(), 1, 1, frNonZero);
  rc->FillRect(TSVGRect::Create(2, 0, 4, 4));
  rc->EndScene();
  EXPECT_EQ(PixelAt(rc.get(), 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(rc.get(), 3, 3), 0xFF00FF00u);
}

// A brush of another library that does not tell its type is still told
// apart by the interfaces it implements.
TEST(D2dContext, BrushesThatDoNotTellTheirTypePaintToo) {
  // GetBrushType is not overridden, so the inherited answer is btUnknown. The context then has to
  // find ISVGSolidBrush on the object and take the colour from GetColor; the kind bkNone must not
  // stop it.
  struct TForeignSolid : TInterfacedObject, virtual ISVGSolidBrush {
    TSVGBrushKind GetKind() override { return bkNone; }
    void SetKind(TSVGBrushKind) override {}
    RefPtr<ISVGBrush> CreateCopy() override { return nullptr; }
    void Assign(IInterface*) override {}
    TAlphaColor GetColor() override { return 0xFF00FF00; }
    void SetColor(uint32_t) override {}
  };
  auto rc = MakeContext(4, 4);
  ASSERT_TRUE(rc->BeginScene());
  auto foreign = MakeRef<TForeignSolid>();
  EXPECT_EQ(foreign->GetBrushType(), btUnknown);
  rc->ApplyFill(foreign.get(), 1, 1, frNonZero);
  rc->FillRect(TSVGRect::Create(0, 0, 2, 4));
  auto red = MakeRef<TSVGSolidBrush>(0xFFFF0000);
  rc->ApplyFill(red.get(), 1, 1, frNonZero);
  rc->FillRect(TSVGRect::Create(2, 0, 4, 4));
  rc->EndScene();
  EXPECT_EQ(PixelAt(rc.get(), 0, 0), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(rc.get(), 3, 0), 0xFFFF0000u);

  // A brush whose type names an interface it lacks paints nothing.
  struct TWrongType : TInterfacedObject, virtual ISVGBrush {
    // Settable so that one object can claim each type in turn while it implements nothing beyond
    // ISVGBrush.
    TSVGBrushType Type = btSolid;
    TSVGBrushKind GetKind() override { return bkNone; }
    void SetKind(TSVGBrushKind) override {}
    TSVGBrushType GetBrushType() override { return Type; }
    RefPtr<ISVGBrush> CreateCopy() override { return nullptr; }
    void Assign(IInterface*) override {}
  };
  auto wrong = MakeRef<TWrongType>();
  ASSERT_TRUE(rc->BeginScene());
  for (TSVGBrushType type : {btSolid, btGradient, btLinearGradient, btRadialGradient, btBitmap}) {
    wrong->Type = type;
    // The fill set last was red. Setting up the unusable brush must also drop that one, or the
    // FillRect below would turn the green at (0, 0) red.
    rc->ApplyFill(wrong.get(), 1, 1, frNonZero);
    rc->FillRect(TSVGRect::Create(0, 0, 4, 4));
    rc->ApplyStroke(wrong.get(), 1, 1, 1, scButt, sjMiter, 4, {}, 0);
    rc->DrawRect(TSVGRect::Create(1, 1, 3, 3));
  }
  rc->EndScene();
  // This scene was opened without a clear, so the green of the scene before is still there. (0, 0)
  // tests the fills, and (1, 1) also lies under the stroked rectangle.
  EXPECT_EQ(PixelAt(rc.get(), 0, 0), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(rc.get(), 1, 1), 0xFF00FF00u);
}

// The mask's alpha scales the context's pixels, whether the mask has the
// context's size, the context's scene is open, or the mask is stretched.
TEST(D2dContext, AlphaMaskScalesByTheMaskAlpha) {
  struct TCase {
    const char* Name;
    // The context is 4 wide, so a mask 8 wide has to be squeezed to half its width before it
    // applies.
    int MaskWidth;
    bool SceneOpen;
  };
  for (const TCase& c : {TCase{"same size", 4, false}, TCase{"scene open", 4, true}, TCase{"stretched", 8, false}}) {
    SCOPED_TRACE(c.Name);
    auto rc = MakeContext(4, 2);
    ASSERT_TRUE(rc->BeginScene());
    auto red = MakeRef<TSVGSolidBrush>(0xFFFF0000);
    rc->ApplyFill(red.get(), 1, 1, frNonZero);
    rc->FillRect(TSVGRect::Create(0, 0, 4, 2));
    rc->EndScene();
    auto maskRC = MakeContext(c.MaskWidth, 2);
    ASSERT_TRUE(maskRC->BeginScene());
    // Black at alpha 0x80: the colour of the mask plays no part, only its alpha does. The fill
    // covers the left half of the mask at either width, so it always lands on context columns 0
    // and 1.
    auto half = MakeRef<TSVGSolidBrush>(0x80000000);
    maskRC->ApplyFill(half.get(), 1, 1, frNonZero);
    maskRC->FillRect(TSVGRect::Create(0, 0, c.MaskWidth / 2.0, 2));
    maskRC->EndScene();
    auto mask = MakeRef<TSVGRenderBuffer>(maskRC.get());
    if (c.SceneOpen) {
      ASSERT_TRUE(rc->BeginScene());
    }
    rc->AlphaMask(mask.get());
    if (c.SceneOpen) rc->EndScene();
    // 255 times 128/255 gives 128. Since the pixels are premultiplied, red is scaled along with
    // alpha. Column 3 falls under the unpainted half of the mask and drops to 0 entirely.
    EXPECT_NEAR(static_cast<double>(PixelAt(rc.get(), 0, 0) >> 24), 128, 1);
    EXPECT_NEAR(static_cast<double>((PixelAt(rc.get(), 0, 1) >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(PixelAt(rc.get(), 3, 1), 0u);
  }
}

// One pentagram filled under each rule in turn, alone and as a list of one:
// the geometry a path keeps for one rule never serves the other.
TEST(D2dContext, FillRuleOfEachSetUpApplies) {
  auto rc = MakeContext(64, 64);
  RefPtr<ISVGPathDataList> list = rc->CreatePathDataList();
  // The lines of the star wind twice around its centre, so the centre at (32, 34) is filled under
  // non-zero and left open under even-odd. The upper tip at (32, 10) is wound once and filled
  // under both.
  list->ParseSVGPathString("M32 4 L50 58 L4 24 L60 24 L14 58 Z");
  ASSERT_EQ(list->GetCount(), 1);
  RefPtr<ISVGPathData> path = list->GetItem(0);
  auto red = MakeRef<TSVGSolidBrush>(0xFFFF0000);
  // Each rule comes up twice, so a switch back happens when geometry for both rules may already be
  // kept on the path.
  for (TSVGFillRule rule : {frEvenOdd, frNonZero, frEvenOdd, frNonZero}) {
    for (bool asList : {false, true}) {
      SCOPED_TRACE(testing::Message() << "rule " << int(rule) << (asList ? " list" : " path"));
      ASSERT_TRUE(rc->BeginScene());
      // Without this clear, red from an earlier non-zero pass would hide the open centre of an
      // even-odd one.
      rc->Clear(0);
      rc->ApplyFill(red.get(), 1, 1, rule);
      asList ? rc->FillPath(list.get()) : rc->FillPath(path.get());
      rc->EndScene();
      EXPECT_EQ(PixelAt(rc.get(), 32, 34), rule == frNonZero ? 0xFFFF0000u : 0u);
      EXPECT_EQ(PixelAt(rc.get(), 32, 10), 0xFFFF0000u);
    }
  }
  // A moved path fills where it is now, under either rule.
  path->ApplyMatrix(TSVGMatrix::CreateTranslation(0, 30));
  for (TSVGFillRule rule : {frEvenOdd, frNonZero}) {
    ASSERT_TRUE(rc->BeginScene());
    rc->Clear(0);
    rc->ApplyFill(red.get(), 1, 1, rule);
    rc->FillPath(path.get());
    rc->EndScene();
    // The star's highest point moved from y 4 to y 34, so row 10 is now empty, and the tip pixel
    // tested before at row 10 is found at row 40.
    EXPECT_EQ(PixelAt(rc.get(), 32, 10), 0u);
    EXPECT_EQ(PixelAt(rc.get(), 32, 40), 0xFFFF0000u);
  }
}

// Fills made while a clip is recorded draw nothing and come back as one
// outline (under the matrix of the time) that clips later drawing; any
// other drawing in a record spoils it and is not done either.
TEST(D2dContext, ClipRecordKeepsOneFillAsAnOutline) {
  auto rc = MakeContext(8, 8);
  ASSERT_TRUE(rc->BeginScene());
  auto red = MakeRef<TSVGSolidBrush>(0xFFFF0000);
  rc->ApplyFill(red.get(), 1, 1, frNonZero);
  rc->ApplyStroke(red.get(), 1, 1, 1, scButt, sjMiter, 4, TSVGDimArray{}, 0);

  ASSERT_TRUE(rc->BeginClipRecord());
  // Records do not nest. The refused call must leave the running record as it is, since the fill
  // below still has to be counted in it.
  EXPECT_FALSE(rc->BeginClipRecord());
  // The circle around (2, 4) is recorded while shifted by 4, so its outline lies around (6, 4).
  // Resetting the matrix before the record ends shows that the outline keeps the matrix of the
  // fill, not the one in force at the end.
  rc->SetMatrix(TSVGMatrix::CreateTranslation(4, 0));
  rc->FillCircle(2, 4, 2);
  rc->SetMatrix(TSVGMatrix::CreateIdentity());
  int fills = -1;
  RefPtr<IInterface> outline = rc->EndClipRecord(fills);
  EXPECT_EQ(fills, 1);
  ASSERT_TRUE(outline);
  // The rectangle covers the whole context, so what shows of it is the shape of the clip: a circle
  // spanning x 4 to 8 and y 2 to 6.
  ASSERT_TRUE(rc->PushClipOutline(outline.get()));
  rc->FillRect(TSVGRect::Create(0, 0, 8, 8));
  rc->PopClipOutline();

  // Two fills: no outline; a stroke, clear or bitmap: spoiled, undone.
  const std::pair<const char*, std::function<void()>> records[] = {
      {"two fills", [&] { rc->FillRect(TSVGRect::Create(0, 0, 1, 1)); rc->FillEllipse(1, 1, 1, 1); }},
      {"stroke", [&] { rc->FillRect(TSVGRect::Create(0, 0, 1, 1)); rc->DrawLine(0, 0, 8, 8); }},
      {"clear", [&] { rc->Clear(0xFF0000FF); }},
      {"clip rectangle", [&] { rc->PushClipRect(TSVGRect::Create(0, 0, 1, 1)); rc->PopClipRect(); }},
  };
  for (const auto& [name, draw] : records) {
    SCOPED_TRACE(name);
    // The records follow each other in one scene, so a spoiled one must leave nothing behind that
    // keeps the next from opening.
    ASSERT_TRUE(rc->BeginClipRecord());
    draw();
    EXPECT_FALSE(rc->EndClipRecord(fills));
    // The count tells the two refusals apart: 2 means clean fills but too many for one outline,
    // while -1 marks a record spoiled by other drawing.
    EXPECT_EQ(fills, std::string(name) == "two fills" ? 2 : -1);
  }
  rc->EndScene();
  // (6, 4) is inside the clip circle, (2, 4) is where the circle would be without its shift, and
  // (6, 0) is above it. (0, 0) would carry colour if one of the recorded rectangles, the line or
  // the blue clear had really been drawn.
  EXPECT_EQ(PixelAt(rc.get(), 6, 4), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(rc.get(), 2, 4), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 6, 0), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 0, 0), 0u);
}

TEST(D2dContext, CommandListOfAnotherKindRaises) {
  // Carries the command list interface and nothing else, so the context has to recognise that the
  // list is not its own kind. The error comes even though no scene is open.
  struct TForeignCmdList : TInterfacedObject, ISVGRenderContextCmdList {};
  auto rc = MakeContext(4, 4);
  auto list = MakeRef<TForeignCmdList>();
  try {
    rc->DrawCmdList(list.get(), TSVGRect::Create(0, 0, 4, 4));
    // FAIL returns from the test at once, so a call that raises nothing cannot pass unnoticed.
    FAIL() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_EQ(std::string(e.what()), "Commandlist is not compatible with rendercontext.");
  }
}

TEST(D2dWicBitmap, SizesMapsAndCopies) {
  auto rc = MakeContext(4, 4);
  // Without pixels given, an odd width is rounded up, 5 to 6, while the height stays. A width of 0
  // gives no bitmap. With pixels given, the odd width is refused instead, as the call further down
  // shows.
  RefPtr<ISVGBitmap> odd = rc->CreateBitmap(5, 4, csSRGB, true);
  EXPECT_EQ(odd->GetWidth(), 6);
  EXPECT_EQ(odd->GetHeight(), 4);
  EXPECT_FALSE(rc->CreateBitmap(0, 4));

  std::vector<uint32_t> pixels(5 * 4, 0xFF112233);
  try {
    rc->CreateBitmap(5, 4, 20, 80, pixels.data());
    FAIL() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_EQ(std::string(e.what()), "Width must be divisible by two.");
  }
  EXPECT_THROW(rc->CreateBitmap(4, 4, 16, 40, pixels.data()), ESvgRcException);  // buffer too small
  // A stride of 16 over 4 rows needs 64 bytes, which this call declares; the call before it
  // declared 40 and was refused.
  RefPtr<ISVGBitmap> fromMemory = rc->CreateBitmap(4, 4, 16, 64, pixels.data());
  EXPECT_EQ(PixelAt(fromMemory.get(), 3, 3), 0xFF112233u);

  std::unique_ptr<TSVGMapData> first, second;
  // A bitmap takes one map at a time, even when both would only read. Unmap also resets the
  // caller's pointer, so it cannot be used afterwards.
  ASSERT_TRUE(fromMemory->Map(first, maRead));
  EXPECT_FALSE(fromMemory->Map(second, maRead));
  fromMemory->Unmap(first);
  EXPECT_FALSE(first);

  RefPtr<ISVGBitmap> target = rc->CreateBitmap(4, 4);
  try {
    target->CopyFrom(fromMemory.get(), {1, 0}, TSVGRect::Create(0, 0, 4, 4));
    FAIL() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_EQ(std::string(e.what()), "CopyFrom aDestpoint not supported.");
  }
  // The rectangle reaches down to 9 in a bitmap 4 high, so it is cut to columns 1 to 3 and rows 1
  // to 4, an area 2 wide and 3 high. It lands at the origin, which makes (1, 2) the last pixel
  // copied.
  target->CopyFrom(fromMemory.get(), {0, 0}, TSVGRect::Create(1, 1, 3, 9));
  EXPECT_EQ(PixelAt(target.get(), 0, 0), 0xFF112233u);
  EXPECT_EQ(PixelAt(target.get(), 1, 2), 0xFF112233u);
  EXPECT_EQ(PixelAt(target.get(), 2, 0), 0u);  // outside the copied area
}

// Maps keep their contract whether they copy the pixels or work on them in
// place: a write map starts cleared, write maps reach the bitmap and a read
// map's changes never do.
TEST(D2dWicBitmap, MapsWriteBackOnlyWhenAskedTo) {
  auto rc = MakeContext(4, 2);
  struct TCase {
    TSVGMapAccess Access;
    uint32_t SeenFirst;  // pixel (0, 0) when mapped
    uint32_t After;      // pixel (0, 0) after writing 7 and unmapping
  };
  for (const TCase& c : {TCase{maRead, 0xFF112233u, 0xFF112233u}, TCase{maWrite, 0u, 7u},
                         TCase{maReadWrite, 0xFF112233u, 7u}}) {
    std::vector<uint32_t> pixels(4 * 2, 0xFF112233);
    RefPtr<ISVGBitmap> bitmap = rc->CreateBitmap(4, 2, 16, 32, pixels.data());
    {
      // The guard's block has to end before PixelAt reads the bitmap, because a second map is
      // refused while this one lives.
      TSVGMapGuard map(bitmap.get());
      ASSERT_TRUE(map.Map(c.Access));
      auto* first = reinterpret_cast<uint32_t*>(map->GetData());
      EXPECT_EQ(first[0], c.SeenFirst) << c.Access;
      // A row holds 4 pixels, so index 7 is pixel (3, 1). It is not written here; after a write
      // map it must read 0, as the cleared map replaces the old pixels whole.
      EXPECT_EQ(first[7], c.SeenFirst) << c.Access;
      first[0] = 7;
    }
    EXPECT_EQ(PixelAt(bitmap.get(), 0, 0), c.After) << c.Access;
    EXPECT_EQ(PixelAt(bitmap.get(), 3, 1), c.SeenFirst) << c.Access;
  }
}

// Encodes a small image in every writable format and reads it back through
// a render context.
TEST(D2dWicBitmap, SaveAndDecodeRoundTrips) {
  auto rc = MakeContext(6, 4);
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(0xFF2040C0);
  rc->EndScene();
  auto* bitmap = dynamic_cast<TSVGBitmapD2dWic*>(rc->GetBitmap().get());
  ASSERT_TRUE(bitmap);
  const std::string dir = testing::TempDir();
  for (const char* ext : {".png", ".bmp", ".jpg"}) {
    // The process id keeps test runs that share the temporary folder from overwriting each other's
    // files.
    const std::string name = dir + "vekt_d2d_" + std::to_string(::getpid()) + ext;
    bitmap->SaveToFile(name);
    platform::rtl::TFileStream file(name, platform::rtl::fmOpenRead);
    RefPtr<ISVGRenderContext> decoded = rc->CreateRenderContext(&file, FileMimeType(name));
    ASSERT_TRUE(decoded) << ext;
    EXPECT_EQ(decoded->GetWidth(), 6);
    EXPECT_EQ(decoded->GetHeight(), 4);
    const uint32_t p = PixelAt(decoded.get(), 2, 2);
    // JPEG is lossy, hence the tolerance of 4. Red 0x20 and blue 0xC0 are far enough apart that
    // swapped channels would fail.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x20, 4) << ext;
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 4) << ext;
    std::filesystem::remove(name);
  }
  RefPtr<d2d::IWICStream> stream;
  TSVGContextD2D::GetSharedWICFactory()->CreateStream(stream);
  platform::rtl::TMemoryStream memory;
  // The WIC stream passes its writes on to the memory stream, whose size then shows whether the
  // encoder produced anything.
  stream->InitializeFromIStream(&memory);
  bitmap->SaveToIStream(stream.get(), mtImgIco);
  EXPECT_GT(memory.GetSize(), 22);
  for (TSVGMimeType type : {mtImgGif, mtImgSvg}) {
    try {
      bitmap->SaveToIStream(stream.get(), type);
      FAIL() << "no exception";
    } catch (const ESvgRcD2dException& e) {
      EXPECT_EQ(std::string(e.what()), "Unsupported format");
    }
  }
}

// A bitmap in linear RGB with straight alpha is saved as premultiplied
// sRGB converted row by row: the same file as from a copy converted whole.
TEST(D2dWicBitmap, SavingConvertsOtherColourSpacesRowByRow) {
  auto rc = RefPtr<TSVGContextD2dWic>(new TSVGContextD2dWic(40, 500, csLinear, false, bqHighQuality));
  auto* bitmap = dynamic_cast<TSVGBitmapD2dWic*>(rc->GetBitmap().get());
  ASSERT_TRUE(bitmap);
  {
    TSVGMapGuard map(bitmap);
    ASSERT_TRUE(map.Map(maWrite));
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 40; ++x) {
        uint8_t* p = map->GetData() + y * map->GetStride() + x * 4;
        // Bytes run blue, green, red, alpha. Blue reaches at most 39 * 6 = 234, while green and
        // alpha wrap past 255; column 0 alone runs through all alpha values, fully transparent
        // included.
        p[0] = static_cast<uint8_t>(x * 6), p[1] = static_cast<uint8_t>(y), p[2] = 200;
        p[3] = static_cast<uint8_t>(x * 7 + y);
      }
  }
  ASSERT_EQ(bitmap->GetColorSpace(), csLinear);
  ASSERT_FALSE(bitmap->GetPremultiplied());
  std::vector<uint8_t> pixels(40 * 4 * 500);
  {
    TSVGMapGuard map(bitmap);
    ASSERT_TRUE(map.Map(maRead));
    // Converts the mapped pixels only. Changes in a read map never reach the bitmap, so it is
    // still linear and straight when it is saved below.
    map->Convert(csSRGB, true);
    // One copy for all rows relies on a stride of exactly 160 bytes, the same stride passed to
    // CreateBitmap below.
    std::memcpy(pixels.data(), map->GetData(), pixels.size());
  }
  RefPtr<ISVGBitmap> converted = rc->CreateBitmap(40, 500, 160, static_cast<int>(pixels.size()), pixels.data(), csSRGB, true);
  const auto save = [](ISVGBitmap* aBitmap) {
    RefPtr<d2d::IWICStream> stream;
    TSVGContextD2D::GetSharedWICFactory()->CreateStream(stream);
    platform::rtl::TMemoryStream memory;
    stream->InitializeFromIStream(&memory);
    dynamic_cast<TSVGBitmapD2dWic*>(aBitmap)->SaveToIStream(stream.get(), mtImgPng);
    return std::vector<uint8_t>(memory.Memory(), memory.Memory() + memory.GetSize());
  };
  // Whole files are compared, so a single pixel that the row by row conversion rounds differently
  // would show. Saving must also leave the bitmap itself in its own colour space.
  EXPECT_EQ(save(bitmap), save(converted.get()));
  EXPECT_EQ(bitmap->GetColorSpace(), csLinear);
}

TEST(D2dWicBitmap, UndecodableDataRaisesNamingTheStep) {
  auto rc = MakeContext(2, 2);
  platform::rtl::TStringStream junk("not an image at all");
  try {
    rc->CreateRenderContext(&junk, mtImgPng);
    FAIL() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    // Searches instead of comparing the whole text, so the test depends on the named step and not
    // on what else the message holds.
    EXPECT_NE(std::string(e.what()).find("CreateDecoderFromStream failed in CreateWICBitmapFromStream"),
              std::string::npos);
  }
}

// Image data loads from the start of any stream into a premultiplied
// converter; data no decoder reads gives False and no converter.
TEST(D2dWicBitmap, LoadWicFromStreamDecodesOrAnswersFalse) {
  platform::codecs::TRawImage image;
  image.Width = 2;
  image.Height = 1;
  image.Pixels = {255, 0, 0, 255, 0, 0, 255, 128};  // opaque blue, half-transparent red (BGRA)
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(platform::codecs::EncodeImage(platform::codecs::TImageFormat::ifPng, image, png, error)) << error;
  const std::string pngBytes(png.begin(), png.end());
  auto rc = MakeContext(2, 2);

  const std::string file = testing::TempDir() + "vekt_load_" + std::to_string(::getpid()) + ".png";
  platform::rtl::TStringStream(pngBytes).SaveToFile(file);
  {
    platform::rtl::TStringStream atItsEnd(pngBytes);
    // Leaves the position behind the last byte, so loading succeeds only if it goes back to the
    // start by itself.
    atItsEnd.Seek(0, platform::rtl::TSeekOrigin::soEnd);
    platform::rtl::TFileStream onDisk(file, platform::rtl::fmOpenRead);
    for (platform::rtl::TStream* stream : std::initializer_list<platform::rtl::TStream*>{&atItsEnd, &onDisk}) {
      RefPtr<d2d::IWICFormatConverter> converter;
      ASSERT_TRUE(rc->LoadWicFromStream(*stream, converter));
      ASSERT_TRUE(converter);
      uint32_t width = 0, height = 0;
      converter->GetSize(width, height);
      EXPECT_EQ(width, 2u);
      EXPECT_EQ(height, 1u);
      uint32_t pixels[2] = {};
      // The null rectangle asks for the whole image; 8 is both the stride of 2 pixels and the size
      // of the single row.
      ASSERT_FALSE(d2d::FAILED(converter->CopyPixels(nullptr, 8, 8, reinterpret_cast<uint8_t*>(pixels))));
      EXPECT_EQ(pixels[0], 0xFF0000FFu);
      // The stored red of 255 is straight, so premultiplying by 128/255 brings it to about 128.
      // The mask in the last check leaves out red and requires alpha 0x80 with no green or blue.
      EXPECT_NEAR(static_cast<int>(pixels[1] >> 16 & 0xFF), 128, 1);
      EXPECT_EQ(pixels[1] & 0xFF00FFFFu, 0x80000000u);
    }
  }
  std::filesystem::remove(file);

  // The last input begins as a proper PNG and breaks off after 40 bytes, so recognising the format
  // is not enough to count as loaded.
  for (const std::string& bytes : {std::string("not an image at all"), std::string(), pngBytes.substr(0, 40)}) {
    platform::rtl::TStringStream stream(bytes);
    RefPtr<d2d::IWICFormatConverter> converter;
    EXPECT_FALSE(rc->LoadWicFromStream(stream, converter)) << bytes.size() << " bytes";
    EXPECT_FALSE(converter);
  }
}

// An odd-width image sits in a bitmap one pixel wider; drawn scaled up, its
// right edge keeps its own colour instead of fading into the padding.
TEST(D2dContext, ScaledOddWidthImageKeepsItsEdges) {
  platform::codecs::TRawImage image;
  image.Width = 3;
  image.Height = 1;
  for (int i = 0; i < 3; ++i) image.Pixels.insert(image.Pixels.end(), {0, 0, 255, 255});  // BGRA red
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(platform::codecs::EncodeImage(platform::codecs::TImageFormat::ifPng, image, png, error)) << error;
  platform::rtl::TMemoryStream stream;
  stream.Write(png.data(), static_cast<int64_t>(png.size()));
  // Writing leaves the position at the end, so it is set back before the image is decoded.
  stream.SetPosition(0);
  auto target = MakeContext(30, 10);
  RefPtr<ISVGRenderContext> picture = target->CreateRenderContext(&stream, mtImgPng);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(target->BeginScene());
  target->Clear(0);
  // Each source pixel becomes 10 wide. The centre of column 29 maps to 2.95 in the source, between
  // the last pixel's centre at 2.5 and the padding's at 3.5, so plain interpolation would mix in
  // 45 percent of the padding.
  picture->Draw(target.get(), TSVGRect::Create(0, 0, 3, 1), TSVGRect::Create(0, 0, 30, 10), 1);
  target->EndScene();
  EXPECT_EQ(PixelAt(target.get(), 29, 5), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(target.get(), 0, 5), 0xFFFF0000u);
}

}  // namespace
}  // namespace vekt
