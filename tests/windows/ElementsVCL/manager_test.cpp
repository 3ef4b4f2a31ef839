// The desktop manager: which factory it selects and when, the messages of
// the targets a factory lacks, command-list compatibility, compatible
// bitmaps and the package root.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Common/Core/Exceptions.h"
#include "VclTestSupport.h"
#include "windows/ElementsVCL/ContextsVCL.h"
#include "windows/FontDWrite/TextLayoutDWrite.h"
#include "windows/Render/ContextD2d3D11CmdList.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt::vcl {
namespace {

using namespace testing_support;

// Failures are checked by running a call here and comparing the message of the ESvgException it
// raises; a call that raises nothing gives a fixed text that matches no expected message, and
// exceptions of other types pass through to the test framework. Successful calls are checked by
// casting their results to the class the selected factory should have made. Tests that need
// Direct3D 11 to be absent hold a TNoDirect3D11 for a scope, and its destructor restores the
// driver limits for the tests that follow.
std::string MessageOf(const std::function<void()>& aCall) {
  try {
    aCall();
  } catch (const ESvgException& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

constexpr char kNoSelection[] = "Could not select a rendercontext, check ContextSettings_";

TEST(RenderContextSelection, WithoutDirect3D11EveryRequestFailsAndIsNotRemembered) {
  // A selection of its own starts with nothing chosen, so the result does not depend on what the
  // manager selected in earlier tests.
  TSVGRenderContextSelection selection;
  {
    // The inner block ends the absence of the device in the middle of the test, so the same
    // selection object can be asked before and after.
    TNoDirect3D11 off;
    EXPECT_FALSE(TSVGRenderContextManager::GetSupportsD3D11());
    // The second attempt shows that a failure is not stored: it raises the same message again and
    // the selection still counts as not made.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(MessageOf([&] { selection.GetRenderContextFactoryClass(); }), kNoSelection);
      EXPECT_FALSE(selection.GetSelected());
    }
    // Text needs no device: DirectWrite is selected without a test.
    EXPECT_EQ(&selection.GetFontSystemFactoryClass(), &TSVGFontSystemFactoryDirectWrite::Instance());
  }
  // Once the device can be made, the next request selects it ...
  EXPECT_EQ(&selection.GetRenderContextFactoryClass(), &TSVGRenderContextFactoryD2d3D11::Instance());
  EXPECT_TRUE(selection.GetSelected());
  // ... and keeps it without asking again.
  TNoDirect3D11 offAgain;
  // The device is gone again, so a new test of the drivers would raise the message. Getting the
  // factory shows that the stored choice is used.
  EXPECT_EQ(&selection.GetRenderContextFactoryClass(), &TSVGRenderContextFactoryD2d3D11::Instance());
}

TEST(RenderContextManager, ForwardsToTheDirect3D11Factory) {
  EXPECT_EQ(TSVGRenderContextManager::GetRenderContextClass(), typeid(TSVGContextD2d3D11));
  EXPECT_TRUE(dynamic_cast<TSVGPathDataD2D*>(TSVGRenderContextManager::CreatePathData().get()));
  EXPECT_TRUE(dynamic_cast<TSVGPathDataListD2D*>(TSVGRenderContextManager::CreatePathDataList().get()));
  EXPECT_TRUE(dynamic_cast<TSVGTexLayoutDWrite*>(TSVGRenderContextManager::CreateTextLayout().get()));
  EXPECT_TRUE(TSVGRenderContextManager::CreateCustomFontCollection());
  auto bitmap = TSVGRenderContextManager::CreateCompatibleBitmap(4, 4, false);
  // The temporary reference lives until the end of the whole expression, so the object still
  // exists while its class is checked.
  EXPECT_TRUE(dynamic_cast<TSVGContextD2d3D11BitmapVcl*>(
      TSVGRenderContextManager::CreateRenderContextBitmap(bitmap.get(), bqHighQuality, false).get()));
  // A context can be created without a callback, since the callback is first needed when a scene
  // ends.
  EXPECT_TRUE(dynamic_cast<TSVGContextD2d3D11DcVcl*>(
      TSVGRenderContextManager::CreateRenderContextDC(nullptr, 4, 4, bqHighQuality).get()));
  // No scene is begun on this context; the test only asks that the handle comes back unchanged.
  RefPtr<ISVGRenderContext> window = TSVGRenderContextManager::CreateRenderContextWindow(0x1234, 4, 4, bqHighQuality);
  ASSERT_TRUE(dynamic_cast<TSVGContextD2d3D11WindowVcl*>(window.get()));
  EXPECT_EQ(dynamic_cast<TSVGContextD2d3D11WindowVcl&>(*window).GetWindowHandle(), 0x1234u);
}

TEST(RenderContextManager, InvalidBitmapsAreRefusedBeforeAnySelection) {
  // With the device off, a selection would raise its own message. Receiving the bitmap message
  // instead proves that the argument is checked first.
  TNoDirect3D11 off;
  EXPECT_EQ(MessageOf([] { TSVGRenderContextManager::CreateRenderContextBitmap(nullptr, bqHighQuality, false); }),
            "Invalid bitmap.");
  // A bitmap no counted reference owns would be freed by the context.
  TBitmap uncounted(4, 4);
  EXPECT_EQ(MessageOf([&] { TSVGRenderContextManager::CreateRenderContextBitmap(&uncounted, bqHighQuality, false); }),
            "Invalid bitmap.");
}

TEST(RenderContextFactory, TargetsAFactoryLacksRaiseTheirMessage) {
  const TSVGRenderContextFactoryD2dWic& wic = TSVGRenderContextFactoryD2dWic::Instance();
  // The calls are stored as functions and run only in the loop below, one at a time inside
  // MessageOf, so each one can raise without ending the others.
  const struct {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {"window", [&] { wic.CreateRenderContextWindow(1, 4, 4, bqHighQuality); },
       "The rendercontext does not support rendering to a Window."},
      {"command list", [&] { wic.CreateCmdList(); },
       "Rendering to a commandlist is not supported with current rendercontext settings."},
      {"context on a command list",
       [&] { wic.CreateRenderContextCmdList(MakeRef<TSVGCmdListD2D1>().get(), 4, 4, bqHighQuality, {}); },
       "Rendering to a commandlist is not supported with current rendercontext settings."},
      {"print job", [&] { wic.CreatePrintJob("job", bqHighQuality, {}); },
       "Rendering to printer is not supported with current rendercontext settings."},
      {"printer without a device", [] { TSVGRenderContextManager::CreatePrintJob("job", bqHighQuality, {}); },
       "Could not initialize printer."},
  };
  // MessageOf returns a string object, so the texts are compared by content and not by address.
  // The last case goes through the manager, whose factory does support printing, and so gets the
  // message about a printer that could not be initialised.
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.Call), c.Message) << c.Name;

  struct TDCOnly : TSVGRenderContextFactoryD2d {
    // Only the context class and the bitmap target are supplied here. The request for a device
    // context therefore reaches the inherited method, which raises the message.
    const std::type_info& GetRenderContextClass() const override { return typeid(*this); }
    RefPtr<ISVGRenderContext> CreateRenderContextBitmap(TBitmap*, TSVGBufferQuality, bool) const override {
      return nullptr;
    }
  } base;
  EXPECT_EQ(MessageOf([&] { base.CreateRenderContextDC(nullptr, 4, 4, bqHighQuality); }),
            "The rendercontext does not support rendering to a DC.");
  struct TNoWebFonts : TSVGFontSystemFactory {
    // Registering is all this factory supplies, so creating a collection falls to the inherited
    // method and its message.
    void RegisterFontCollections(ISVGFontSource*) const override {}
  } fonts;
  EXPECT_EQ(MessageOf([&] { fonts.CreateCustomFontCollection(); }),
            "Custom font collection is not supported with current rendercontext settings.");
}

TEST(RenderContextManager, CommandListsOfThisBackEndOnly) {
  RefPtr<ISVGRenderContextCmdList> list = TSVGRenderContextManager::CreateCmdList();
  RefPtr<ISVGRenderContext> rc =
      TSVGRenderContextManager::CreateRenderContextCmdList(list.get(), 20, 10, bqHighQuality, {});
  ASSERT_TRUE(rc);
  EXPECT_EQ(rc->GetWidth(), 20);
  ASSERT_TRUE(rc->BeginScene());
  rc->EndScene();
  // The list is asked for its Direct2D command list after the scene has ended, when the recording
  // is complete.
  EXPECT_TRUE(dynamic_cast<ISVGCmdListD2D1&>(*list).GetD2dCmdList()) << "the scene recorded into the list";

  // This type satisfies the general command list interface but not ISVGCmdListD2D1, so it can be
  // passed in and must be turned away when the context is created.
  struct TOtherList : TInterfacedObject, virtual ISVGRenderContextCmdList {};
  auto other = MakeRef<TOtherList>();
  EXPECT_EQ(MessageOf([&] {
              TSVGRenderContextManager::CreateRenderContextCmdList(other.get(), 20, 10, bqHighQuality, {});
            }),
            "Commandlist is not compatible with rendercontext.");
  // A null list is reported with the same message as a foreign one.
  EXPECT_EQ(MessageOf([] { TSVGRenderContextManager::CreateRenderContextCmdList(nullptr, 20, 10, bqHighQuality, {}); }),
            "Commandlist is not compatible with rendercontext.");
}

TEST(RenderContextManager, CompatibleBitmapsAre32BitPremultiplied) {
  for (bool flag : {false, true}) {
    RefPtr<TBitmap> bitmap = TSVGRenderContextManager::CreateCompatibleBitmap(10, 20, flag);
    EXPECT_EQ(bitmap->GetWidth(), 10);
    EXPECT_EQ(bitmap->GetHeight(), 20);
    // Both values of the flag must give the same format, so callers can rely on it whatever they
    // pass.
    EXPECT_EQ(bitmap->GetPixelFormat(), pvcl::pf32bit);
    EXPECT_EQ(bitmap->GetAlphaFormat(), pvcl::afPremultiplied);
  }
}

constexpr char kDocument[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect id="r" width="10" height="10"/></svg>)";

TEST(RootVCL, CopiesHoldTheDocumentAndNewRootsAreEmpty) {
  auto root = MakeRef<TSVGRootVCL>();
  ParseInto(root.get(), kDocument);
  // The options are set on the root after parsing and are not part of the document, so the copy
  // has to take them over separately.
  root->SetRenderOptions({sroFilters, sroEvents});
  ASSERT_TRUE(root->GetSVG());

  RefPtr<ISVGRoot> copy = root->CreateCopy();
  ASSERT_TRUE(dynamic_cast<TSVGRootVCL*>(copy.get()));
  EXPECT_NE(copy.get(), static_cast<ISVGRoot*>(root.get()));
  ASSERT_TRUE(copy->GetSVG());
  // Two separate documents mean that a change to one root's tree does not reach the other.
  EXPECT_NE(copy->GetSVG().get(), root->GetSVG().get()) << "the copy has a document of its own";
  EXPECT_TRUE(copy->GetElement("r"));
  EXPECT_EQ(copy->GetRenderOptions(), root->GetRenderOptions());

  RefPtr<ISVGRoot> other = root->CreateRoot(TSVGIri::Create("other.svg#r"));
  ASSERT_TRUE(dynamic_cast<TSVGRootVCL*>(other.get()));
  // The fragment names an element that the first root does contain, yet the new root starts empty:
  // creating it neither loads the address nor copies anything from its maker.
  EXPECT_TRUE(other->GetIsEmpty());
}

TEST(RootVCL, FactoryOperationsGoThroughTheManager) {
  auto root = MakeRef<TSVGRootVCL>();
  EXPECT_TRUE(dynamic_cast<TSVGPathDataD2D*>(root->CreatePathData().get()));
  EXPECT_TRUE(dynamic_cast<TSVGPathDataListD2D*>(root->CreatePathDataList().get()));
  EXPECT_TRUE(dynamic_cast<TSVGTexLayoutDWrite*>(root->CreateTextLayout().get()));
  // Text of a parsed document is laid out with the installed fonts.
  ParseInto(root.get(),
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><text y="15">Ab</text></svg>)");
  ASSERT_TRUE(root->GetSVG());
  const uint32_t first = root->GetTimerTime();
  // Equal values are accepted because both calls can fall within the same tick of the clock.
  EXPECT_LE(first, root->GetTimerTime()) << "a monotonic clock";
}

}  // namespace
}  // namespace vekt::vcl
