/*
 * Drives a view the way a control would: the fixture hands it a root, a render context and
 * counting callbacks, then checks its flags, error state, size and painted pixels. Source text or
 * a file name marks a parse as pending, Parse fills the shared root, and Render paints that root
 * into whatever context the callback supplies at that moment. A context must therefore exist
 * before Render, and pixels are read back from that same context. A second fixture adds a document
 * component that the view links to instead of holding its own text, and checks that the link is
 * dropped whichever side goes first.
 */
#include "Common/Elements/View.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Common/Core/Exceptions.h"
#include "Common/Elements/DocumentComponent.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/MapData.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Stream.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {
namespace {

using platform::rtl::TMemoryStream;
using platform::rtl::TStringList;

// Opaque red. With alpha at 255 the premultiplied and plain values are the same, so it can be
// compared with PixelAt directly.
constexpr uint32_t kRed = 0xFFFF0000;

TStringList Lines(const std::string& aText) {
  TStringList lines;
  lines.SetText(aText);
  return lines;
}

std::string SVGText(const std::string& aAttributes, const std::string& aBody) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + aAttributes + ">\n" + aBody + "\n</svg>";
}

// Premultiplied BGRA of one pixel as an ARGB number.
uint32_t PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
  TSVGMapGuard map(aBitmap);
  // A failed map returns a value that is neither kRed nor 0, so checks for a painted pixel and for
  // an empty one both fail.
  if (!map.Map(maRead)) return 0xDEADBEEF;
  // The bytes B, G, R, A read as one little-endian number give 0xAARRGGBB. Rows are stepped by the
  // stride, which may be wider than width * 4.
  return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
}

// The control side of a view: a root, a render context over a buffer, and
// counters of what the view asked for.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TTestSVGRoot>();
    Connect(200, 100, TSVGPadding());
  }

  // May be called again inside a test to change size, padding, scale or options. The default
  // options leave out sroEvents, so a test of pointer input has to pass it.
  void Connect(double aWidth, double aHeight, const TSVGPadding& aPadding, double aScale = 1,
               TSVGRenderOptions aOptions = {sroFilters, sroClippath}) {
    // The callbacks capture the fixture and read Root, RC and RCError when they are called, so a
    // test can swap the context or set an error without connecting again.
    View.Connect(
        aWidth, aHeight, false, 0, aScale, bqHighQuality, aOptions, false, arMeet, arXMidYMid,
        aPadding, [this] { ++AfterParses; }, [this] { ++Invalidates; }, [this] { ++Resizes; },
        nullptr, nullptr,
        [this](RefPtr<ISVGRoot>& aRoot) {
          aRoot = Root;
          return Root != nullptr;
        },
        [this](RefPtr<ISVGRenderContext>& aRC) {
          // A non-empty RCError plays a control that cannot create its context. With no error and
          // no RC the callback just returns false.
          if (!RCError.empty()) throw ESvgRcException(RCError);
          aRC = RC;
          return RC != nullptr;
        },
        nullptr);
  }

  // Parses the text and paints it into a new context of the view's size.
  void Show(const std::string& aText) {
    View.SetSVG(Lines(aText));
    View.Parse();
    Paint();
  }
  // Makes a fresh context so that no pixels from an earlier paint remain, and stores it before
  // Render because the callback hands out RC. The repaint flag is forced, since a previous Render
  // clears it.
  void Paint() {
    RC = MakeRef<TSVGContextD2dWic>(static_cast<int>(View.GetWidth()),
                                    static_cast<int>(View.GetHeight()), csSRGB, true,
                                    bqHighQuality);
    View.SetNeedsRepaint(true);
    View.Render(TSVGMatrix::CreateIdentity());
  }
  uint32_t Pixel(int aX, int aY) { return PixelAt(RC.get(), aX, aY); }

  RefPtr<TTestSVGRoot> Root;
  RefPtr<TSVGContextD2dWic> RC;
  std::string RCError;
  // Declared after Root, RC and RCError, so it is destroyed before these members that its
  // callbacks use.
  TVektBaseView View;
  int AfterParses = 0;
  int Invalidates = 0;
  int Resizes = 0;
};

TEST_F(ViewTest, ParsesItsLinesAndPaintsTheDrawing) {
  View.SetSVG(Lines(SVGText("width=\"20\" height=\"20\"",
                            "<rect id=\"r\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>")));
  EXPECT_TRUE(View.GetNeedsParse());
  View.Parse();
  EXPECT_FALSE(View.GetNeedsParse());
  EXPECT_TRUE(View.GetNeedsRepaint());
  EXPECT_EQ(View.GetErrorState(), 0);
  EXPECT_EQ(AfterParses, 1);
  ASSERT_NE(View.GetElementIndex(), nullptr);
  EXPECT_EQ(View.GetElementIndex()->IndexOf("r"), 0);

  // The context is made by hand instead of through Paint, which would set the repaint flag itself;
  // here the flag must come from Parse. Pixel (15, 15) lies inside the 20 x 20 drawing but outside
  // the 10 x 10 rectangle, so it stays transparent.
  RC = MakeRef<TSVGContextD2dWic>(40, 40, csSRGB, true, bqHighQuality);
  View.Render(TSVGMatrix::CreateIdentity());
  EXPECT_FALSE(View.GetNeedsRepaint());
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(15, 15), 0u);
  // A count of zero after Render shows that the scenes it began were ended again.
  EXPECT_EQ(RC->GetBeginSceneCount(), 0);
}

TEST_F(ViewTest, ErrorStatesKeepTheMessageAndClearOnSuccess) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string FileName;
  };
  const Case cases[] = {
      {"syntax", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg", ""},
      {"missing file", "", "/nonexistent/drawing.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new view for each case keeps one failure from leaking into the next. Most callbacks are
    // null here, so Parse has to work without them.
    TVektBaseView view;
    view.Connect(100, 100, false, 0, 1, bqHighQuality, {}, false, arMeet, arXMidYMid,
                 TSVGPadding(), nullptr, nullptr, nullptr, nullptr, nullptr,
                 [this](RefPtr<ISVGRoot>& aRoot) {
                   aRoot = Root;
                   return true;
                 },
                 nullptr, nullptr);
    if (c.FileName.empty())
      view.SetSVG(Lines(c.Text));
    else
      view.SetFilename(c.FileName);
    view.Parse();
    EXPECT_EQ(view.GetErrorState(), TVektBaseView::kErrorParse);
    EXPECT_FALSE(view.GetErrorMsg().empty());
    // A failed parse still clears the flag, so the same broken source is not parsed again until a
    // setter marks it.
    EXPECT_FALSE(view.GetNeedsParse());

    // The file name is emptied before the lines are set, so that the second case reads the good
    // text and not the missing file.
    view.SetFilename("");
    view.SetSVG(Lines(SVGText("", "<rect width=\"1\" height=\"1\"/>")));
    view.Parse();
    EXPECT_EQ(view.GetErrorState(), 0);
    EXPECT_EQ(view.GetErrorMsg(), "");
  }

  // A control that cannot make its render context: state 200 with the
  // reason; gone once a context can be made.
  View.SetSVG(Lines(SVGText("", "<rect width=\"1\" height=\"1\"/>")));
  View.Parse();
  RCError = "No device for the buffer";
  View.Render(TSVGMatrix::CreateIdentity());
  EXPECT_EQ(View.GetErrorState(), TVektBaseView::kErrorRenderContext);
  EXPECT_EQ(View.GetErrorMsg(), "No device for the buffer");
  RCError.clear();
  Paint();
  EXPECT_EQ(View.GetErrorState(), 0);

  // The index asked for a pending parse keeps its failure as well.
  View.SetSVG(Lines("<svg"));
  // Asking for the index runs the pending parse. The failure ends up in the error state instead of
  // being thrown to the caller, and the index may be null or empty.
  const TStringList* index = View.GetElementIndex();
  EXPECT_EQ(View.GetErrorState(), TVektBaseView::kErrorParse);
  EXPECT_TRUE(!index || index->IsEmpty());
}

TEST_F(ViewTest, StoredFormRoundTripsThroughTheView) {
  const std::string text = SVGText("", "<text id=\"t\">Grüße</text>");
  View.SetSVG(Lines(text));
  TMemoryStream stored;
  View.SVGWriteCompressed(stored);
  ASSERT_GE(stored.GetSize(), 2);
  // These two bytes are a zlib stream header, so the stored form is plain zlib data with nothing
  // in front of it.
  EXPECT_EQ(stored.Memory()[0], 0x78);
  EXPECT_EQ(stored.Memory()[1], 0x9C);

  TVektBaseView copy;
  // The stream is passed on as the write left it, without a rewind, so reading must not rely on
  // the caller to move the position.
  copy.SVGReadCompressed(stored);
  EXPECT_EQ(copy.GetSVG().Strings(), Lines(text).Strings());
  EXPECT_TRUE(copy.GetNeedsParse());

  TMemoryStream garbage;
  garbage.WriteBuffer("not zlib", 8);
  // A failed read does not keep the lines of the earlier successful one: the text ends up empty
  // and a parse is pending.
  EXPECT_THROW(copy.SVGReadCompressed(garbage), Exception);
  EXPECT_TRUE(copy.GetSVG().IsEmpty());
  EXPECT_TRUE(copy.GetNeedsParse());
}

TEST_F(ViewTest, PaddingAndScaleShrinkTheDrawingArea) {
  // A square drawing fitted into 160 x 40 units: 40 x 40, centred.
  const std::string text =
      SVGText("viewBox=\"0 0 10 10\"", "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/>");
  for (double scale : {0.0, 1.0, 2.0}) {
    SCOPED_TRACE(scale);
    TSVGPadding padding;
    // Left, top, right and bottom: 200 - 10 - 30 = 160 wide and 100 - 20 - 40 = 40 high. The 10 x
    // 10 view box grows by min(16, 4) = 4 and is centred, so it covers x 60 to 100 and y 0 to 40.
    // Buffer pixels do not include the padding offset, and the result is the same at all three
    // scales.
    padding.Init(10, 20, 30, 40);
    Connect(200, 100, padding, scale);
    View.SetAutoViewBox(true);
    Show(text);
    EXPECT_EQ(Pixel(62, 2), kRed);
    EXPECT_EQ(Pixel(98, 38), kRed);
    EXPECT_EQ(Pixel(57, 20), 0u);
    EXPECT_EQ(Pixel(103, 20), 0u);
    EXPECT_EQ(Pixel(80, 43), 0u);
  }
}

TEST_F(ViewTest, HitTestAndPointerInputUseDrawingUnits) {
  TSVGPadding padding;
  padding.Init(10, 20, 30, 40);
  Connect(200, 100, padding, 1, {sroEvents});
  Show(SVGText("width=\"160\" height=\"40\"",
               "<rect id=\"r\" width=\"5\" height=\"5\" onmousedown=\"down\"/>"));
  // Points are in control units: (12, 22) less the padding of 10 and 20 is (2, 2), inside the 5 x
  // 5 rectangle. The point (2, 2) itself falls in the padding and hits nothing.
  RefPtr<ISVGObject> hit = View.ObjectAtPt(SVGPoint(12, 22), false);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(RefPtr<ISVGObject>(Root->GetObject("r")), hit);
  EXPECT_EQ(View.ObjectAtPt(SVGPoint(2, 2), false), nullptr);

  std::vector<std::string> heard;
  bool cancel = false;
  Root->SetOnEvent([&](ISVGEvent* aEvent, const std::string& aValue) {
    heard.push_back(aValue);
    if (cancel) aEvent->PreventDefault();
  });
  // MouseDown returns true only if the listener prevented the default. The listener reads cancel
  // by reference, so flipping it changes the answer to the second press; the third press hits
  // nothing and adds no entry.
  EXPECT_FALSE(View.MouseDown(platform::rtl::mbLeft, 0, 12, 22, 0, 0));
  cancel = true;
  EXPECT_TRUE(View.MouseDown(platform::rtl::mbLeft, 0, 12, 22, 0, 0));
  EXPECT_FALSE(View.MouseDown(platform::rtl::mbLeft, 0, 2, 2, 0, 0));
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "down"}));

  // Without events in the root's options nothing reaches the listeners.
  Root->SetRenderOptions({});
  EXPECT_FALSE(View.MouseDown(platform::rtl::mbLeft, 0, 12, 22, 0, 0));
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ViewTest, BufferRectangleFollowsClippingAndQuality) {
  TSVGRect rect;
  // True means the buffer has to be set up anew: the first call says so, an identical second call
  // does not, and a change of quality makes the same rectangles count again.
  EXPECT_TRUE(View.CalcBufferSize(TSVGRect::Create(0, 0, 200, 100),
                                  TSVGRect::Create(0, 0, 300, 300), rect));
  EXPECT_FALSE(View.CalcBufferSize(TSVGRect::Create(0, 0, 200, 100),
                                   TSVGRect::Create(0, 0, 300, 300), rect));
  View.SetBufferQuality(bqHighPerformance);
  EXPECT_TRUE(View.CalcBufferSize(TSVGRect::Create(0, 0, 200, 100),
                                  TSVGRect::Create(0, 0, 300, 300), rect));

  // Half the control outside its parent: only the visible part is
  // buffered, and painting moves the drawing by its offset.
  View.SetClipping(true);
  // Cleared first, so that the check below proves that CalcBufferSize set it.
  View.SetNeedsRepaint(false);
  EXPECT_TRUE(View.CalcBufferSize(TSVGRect::Create(-50, 0, 150, 100),
                                  TSVGRect::Create(0, 0, 100, 100), rect));
  // The result is in the control's own coordinates: the parent's edges 0 and 100, less the
  // control's left of -50, become 50 and 150. The rectangle drawn at x = 50 is then painted at
  // buffer x = 0, which is why pixel 5 is red and pixel 55 is empty.
  EXPECT_EQ(rect, TSVGRect::Create(50, 0, 150, 100));
  EXPECT_TRUE(View.GetNeedsRepaint());
  Show(SVGText("width=\"200\" height=\"100\"",
               "<rect x=\"50\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"));
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(55, 5), 0u);
}

TEST_F(ViewTest, CalcSizeAddsPaddingToTheScaledIntrinsicSize) {
  struct Case {
    double Scale;
    double Width;
    double Height;
  };
  // Padding adds 1 + 3 = 4 to the width and 2 + 4 = 6 to the height, after scaling: 100 * 2 + 4 =
  // 204 and 50 * 2 + 6 = 106. A scale of 0 counts as 1.
  for (const Case& c : {Case{1, 104, 56}, Case{0, 104, 56}, Case{2, 204, 106}}) {
    SCOPED_TRACE(c.Scale);
    TSVGPadding padding;
    padding.Init(1, 2, 3, 4);
    Connect(300, 300, padding, c.Scale);
    View.SetSVG(Lines(SVGText("width=\"100\" height=\"50\"", "")));
    View.Parse();
    // Taken just before CalcSize, so that resizes reported while connecting or parsing are not
    // counted.
    const int resizes = Resizes;
    View.CalcSize();
    EXPECT_EQ(View.GetWidth(), c.Width);
    EXPECT_EQ(View.GetHeight(), c.Height);
    EXPECT_EQ(Resizes, resizes + 1);
  }
  Root->Clear();
  // With an empty root there is no intrinsic size and the width stays as it was. The 204 comes
  // from the last case above, so reordering the cases changes this expectation.
  View.CalcSize();
  EXPECT_EQ(View.GetWidth(), 204);
}

TEST_F(ViewTest, SourceSettersMarkOneParseAndKeepTheRootID) {
  View.SetRootID("part");
  const int invalidates = Invalidates;
  View.SetFilename("drawing.svg");
  View.SetFilename("drawing.svg");
  // Two calls with the same name invalidate once. Nothing is parsed here, so the file need not
  // exist; the relative name is only resolved against the current directory.
  EXPECT_EQ(Invalidates, invalidates + 1);
  EXPECT_TRUE(View.GetNeedsParse());
  EXPECT_EQ(View.GetRootID(), "part");
  EXPECT_EQ(View.GetIri().GetPath(),
            (std::filesystem::current_path() / "drawing.svg").lexically_normal().string());

  // Lines take over: the IRI loses its path, not its element id.
  View.SetSVG(Lines(SVGText("", "<rect id=\"part\" width=\"1\" height=\"1\"/>")));
  EXPECT_EQ(View.GetIri().GetPath(), "");
  EXPECT_EQ(View.GetRootID(), "part");
}

TEST_F(ViewTest, AssignCopiesTheSourceAndNullShowsNothing) {
  TSVGPadding padding;
  padding.Init(1, 2, 3, 4);
  Connect(50, 60, padding, 2);
  View.SetSVG(Lines(SVGText("", "<rect id=\"a\" width=\"1\" height=\"1\"/>")));
  View.SetRootID("a");
  View.SetClearColor(0xFF00FF00);

  TVektBaseView copy;
  copy.Assign(&View);
  EXPECT_EQ(copy.GetSVG().Strings(), View.GetSVG().Strings());
  EXPECT_EQ(copy.GetRootID(), "a");
  EXPECT_TRUE(copy.GetNeedsParse());
  EXPECT_EQ(copy.GetPadding(), padding);
  EXPECT_EQ(copy.GetWidth(), 50);
  EXPECT_EQ(copy.GetScale(), 2);
  // The clear colour is not among the copied properties, unlike padding, size and scale.
  EXPECT_EQ(copy.GetClearColor(), 0u);

  View.Parse();
  EXPECT_FALSE(Root->GetIsEmpty());
  // Taken after Parse, so that only calls made by the null assignment count.
  const int invalidates = Invalidates;
  View.Assign(nullptr);
  EXPECT_FALSE(View.GetNeedsParse());
  EXPECT_TRUE(View.GetSVG().IsEmpty());
  EXPECT_EQ(View.GetRootID(), "");
  EXPECT_EQ(View.GetWidth(), 105);
  EXPECT_TRUE(Root->GetIsEmpty());
  EXPECT_GT(Invalidates, invalidates);  // callbacks kept
}

// ---------------------------------------------------------------------------
// Linked document component

class ViewDocTest : public ViewTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it registers the DOM vendor and the SAX parser before
    // the component receives its text.
    ViewTest::SetUp();
    Doc = TVektDoc::Create(nullptr);
    Doc->SetXML(SVGText("width=\"20\" height=\"20\"",
                        "<rect id=\"c\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"));
  }
  RefPtr<TVektDoc> Doc;
};

TEST_F(ViewDocTest, InactiveComponentIsActivatedByParseAndShared) {
  View.SetSVGDoc(Doc.get());
  ASSERT_EQ(Doc->GetLinkedControls().size(), 1u);
  EXPECT_TRUE(View.GetNeedsParse());
  View.Parse();
  EXPECT_TRUE(Doc->GetActive());
  EXPECT_FALSE(View.GetNeedsParse());
  EXPECT_TRUE(View.GetNeedsRepaint());
  ASSERT_NE(Root->GetDoc(), nullptr);
  // The root shows the component's own DOM document, not a second parse of the same text.
  EXPECT_EQ(Root->GetDoc()->GetDOMDocument(), Doc->GetDOMDocument());
  EXPECT_EQ(Root->GetIri().GetPath(), Doc->GetIri().GetPath());
  Paint();
  EXPECT_EQ(Pixel(5, 5), kRed);
}

TEST_F(ViewDocTest, ActiveComponentIsShownAgainWhenTheSourceChanges) {
  Doc->SetActive(true);
  View.SetSVGDoc(Doc.get());
  // Linking to a component that is already active shows it at once, so no parse is left pending.
  EXPECT_FALSE(View.GetNeedsParse());
  View.SetSVG(Lines(SVGText("", "<rect id=\"own\" width=\"1\" height=\"1\"/>")));
  EXPECT_TRUE(View.GetNeedsParse());
  const int invalidates = Invalidates;
  View.Parse();
  EXPECT_FALSE(View.GetNeedsParse());
  EXPECT_TRUE(View.GetNeedsRepaint());
  EXPECT_GT(Invalidates, invalidates);
  // The linked component wins over the view's own lines: setting them marks a parse, but that
  // parse shows the component again.
  EXPECT_NE(Root->FindElement("c"), nullptr);
  EXPECT_EQ(Root->FindElement("own"), nullptr);

  // New text in the component reaches the view through its notifications.
  Doc->SetXML(SVGText("", "<rect id=\"next\" width=\"1\" height=\"1\"/>"));
  EXPECT_NE(Root->FindElement("next"), nullptr);
}

TEST_F(ViewDocTest, ComponentThatGoesLeavesNoLinkBehind) {
  View.SetSVGDoc(Doc.get());
  auto copy = std::make_unique<TVektBaseView>();
  copy->Assign(&View);
  EXPECT_EQ(copy->GetSVGDoc(), Doc.get());
  EXPECT_EQ(Doc->GetLinkedControls().size(), 2u);

  copy.reset();
  EXPECT_EQ(Doc->GetLinkedControls().size(), 1u);
  // The link does not own the component: releasing the fixture's reference destroys it while the
  // view is still linked, and the view's pointer must then be null.
  Doc = nullptr;
  EXPECT_EQ(View.GetSVGDoc(), nullptr);
  View.Parse();  // no component to call any more

  // Unlinking by the view: the component forgets it.
  RefPtr<TVektDoc> other = TVektDoc::Create(nullptr);
  View.SetSVGDoc(other.get());
  View.SetSVGDoc(nullptr);
  EXPECT_TRUE(other->GetLinkedControls().empty());
}

}  // namespace
}  // namespace vekt::test
