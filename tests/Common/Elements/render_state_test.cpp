#include "Common/Elements/RenderState.h"

#include <gtest/gtest.h>

#include <functional>

#include "Common/Render/Brushes.h"
#include "Common/Render/Buffers.h"
#include "tests/Common/Elements/objects_fixture.h"

namespace vekt::test {
namespace {

constexpr uint32_t kBlue = 0xFF0000FF;

class RenderStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TTestSVGRoot>();
  }
  RefPtr<TTestSVGRoot> Root;
};

// Each root-held part of the state: how a step changes it and whether it
// still holds the value it had before.
struct TPartCase {
  TSVGRenderStatePart Part;
  std::function<void(ISVGRoot&)> Change;
  std::function<bool(ISVGRoot&)> Unchanged;
};

std::vector<TPartCase> PartCases(ISVGRenderBuffer* aBuffer) {
  const auto settings = TSVGViewPortSettings::Init(SVGDim(1), SVGDim(2), SVGDim(3), SVGDim(4),
                                                   TSVGRect::Create(0, 0, 5, 5), TSVGPreserveAspectRatio::InitDefault());
  return {
      {rspCTM, [](ISVGRoot& r) { r.CTMMultiply(TSVGMatrix::CreateScaling(2, 2)); },
       [](ISVGRoot& r) { return r.GetCTM().IsIdentity(); }},
      {rspCSA, [](ISVGRoot& r) { r.GetCSA()->SetCurFontSize(30); },
       [](ISVGRoot& r) { return r.GetCSA()->GetCurFontSize() == 12; }},
      {rspCVPS, [settings](ISVGRoot& r) { r.CVPSSet(settings); },
       [settings](ISVGRoot& r) { return !r.GetCVPS().IsEqual(settings); }},
      {rspCVP, [](ISVGRoot& r) { r.CVPSet(TSVGRect::Create(0, 0, 7, 7)); },
       [](ISVGRoot& r) { return r.GetCVP() == TSVGRect::Create(0, 0, 1, 1); }},
      {rspCBBox, [](ISVGRoot& r) { r.CBBoxSet(TSVGRect::Create(0, 0, 9, 9)); },
       [](ISVGRoot& r) { return RectIsUndefined(r.GetCBBox()); }},
      {rspGroupBuffers,
       [aBuffer](ISVGRoot& r) {
         r.SetCGB(aBuffer);
         r.SetCBB(aBuffer);
       },
       [](ISVGRoot& r) { return !r.GetCGB() && !r.GetCBB(); }},
      {rspClippathRendering, [](ISVGRoot& r) { r.ClippathRenderingInc(); },
       [](ISVGRoot& r) { return r.GetClippathRendering() == 0; }},
      {rspRenderMode, [](ISVGRoot& r) { r.SetRenderMode({rsFullrender}); },
       [](ISVGRoot& r) { return r.GetRenderMode().IsEmpty(); }},
  };
}

// A scope puts back exactly the parts it names, when it ends normally and
// when an exception leaves it; the other parts keep their changes.
TEST_F(RenderStateTest, ScopeRestoresTheNamedPartsOnly) {
  RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(4, 4, csSRGB, true, bqHighQuality);
  RefPtr<ISVGRenderBuffer> buffer = MakeRef<TSVGRenderBuffer>(rc.get());
  const std::vector<TPartCase> cases = PartCases(buffer.get());
  for (bool raise : {false, true}) {
    for (const TPartCase& saved : cases) {
      Root->Clear();
      Root->CVPSet(TSVGRect::Create(0, 0, 1, 1));
      Root->SetCGB(nullptr);
      Root->SetCBB(nullptr);
      Root->CVPSRestore(TSVGViewPortSettings::InitUndefined());
      try {
        TSVGRenderStateScope scope(Root.get(), {saved.Part});
        for (const TPartCase& c : cases) c.Change(*Root);
        if (raise) throw Exception("step failed");
      } catch (const Exception&) {
      }
      for (const TPartCase& c : cases) {
        EXPECT_EQ(c.Unchanged(*Root), c.Part == saved.Part)
            << "saved part " << saved.Part << ", checked part " << c.Part << (raise ? ", raised" : "");
      }
    }
  }
}

// Buffers pushed in a scope and left on the stack are dropped, clip
// rectangles pushed through it are popped and the matrix of the context
// that was current comes back.
TEST_F(RenderStateTest, ScopeUnwindsBuffersClipRectanglesAndTheContextMatrix) {
  RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(8, 8, csSRGB, true, bqHighQuality);
  ASSERT_TRUE(rc->BeginScene());
  RefPtr<ISVGRenderContext> target = Root->PushCreateBuffer(rc.get());
  const TSVGMatrix before = target->GetMatrix();
  EXPECT_THROW(
      {
        TSVGRenderStateScope scope(Root.get(), {rspBufferStack, rspRCMatrix});
        scope.PushClipRect(target.get(), TSVGRect::Create(0, 0, 2, 2));
        target->MultiplyMatrix(TSVGMatrix::CreateTranslation(3, 3));
        Root->PushCreateBuffer(rc.get());
        Root->PushCreateBuffer(rc.get());
        throw Exception("step failed");
      },
      Exception);
  EXPECT_EQ(Root->GetCRC().get(), target.get());
  EXPECT_TRUE(target->GetMatrix().IsEqual(before));
  // Without the clip rectangle the whole target takes the fill.
  RefPtr<TSVGSolidBrush> blue = MakeRef<TSVGSolidBrush>(kBlue);
  target->ApplyFill(blue.get(), 1, 1, frNonZero);
  target->FillRect(TSVGRect::Create(0, 0, 8, 8));
  rc->EndScene();
  EXPECT_EQ(PixelAt(rc.get(), 6, 6), kBlue);
  Root->PopBuffer();
}

// A scene whose drawing failed (the context's pixels are held locked, so
// its target cannot draw) raises from End; a scope left without End, as an
// exception passes, ends the scene without raising.
TEST_F(RenderStateTest, SceneScopeReportsAFailedDrawFromEnd) {
  RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(4, 4, csSRGB, true, bqHighQuality);
  RefPtr<platform::d2d::IWICBitmapLock> lock;
  ASSERT_EQ(rc->GetWICBitmap()->Lock(nullptr, platform::d2d::WICBitmapLockRead, lock), platform::d2d::S_OK);
  {
    TSVGSceneScope scene(rc.get());
    ASSERT_TRUE(scene.Begun());
    EXPECT_THROW(scene.End(), ESvgRcException);
  }
  EXPECT_EQ(rc->GetBeginSceneCount(), 0);
  EXPECT_THROW(
      {
        TSVGSceneScope scene(rc.get());
        throw Exception("step failed");
      },
      Exception);
  EXPECT_EQ(rc->GetBeginSceneCount(), 0);
  lock = nullptr;
  TSVGSceneScope scene(rc.get());
  EXPECT_NO_THROW(scene.End());
}

}  // namespace
}  // namespace vekt::test
