#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Common/Core/StringParser.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/Buffers.h"
#include "tests/Common/Elements/test_root.h"
#include "tests/Common/Render/TestRenderContext.h"
#include "tests/TestPaths.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace vekt::test {
namespace {

using platform::rtl::TMemoryStream;
using platform::rtl::TStream;
using platform::xml::XMLNodeClassOf;

constexpr const char* kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\">";

// ---------------------------------------------------------------------------
// Stand-ins for the renderable classes: an outermost svg element that
// records what the root asks of it, and a gradient with a fixed brush.

class TTestSVG : public TSVGObject, public virtual ISVG {
 public:
  using TSVGObject::TSVGObject;

  // Runs inside the paint, after the mode is stored and before any throw, so a test can look at or
  // draw with the root while its render state is set up.
  std::function<void(ISVGRoot*)> OnPaint;
  // Gets one entry per paint call, so its size also counts the paints.
  std::vector<TSVGRenderMode> PaintModes;
  // Makes both paint entries fail as their last step, which lets tests check how the root unwinds.
  bool ThrowOnPaint = false;
  // Four different edges, so a returned rectangle can be recognised as this one and a swapped edge
  // would show.
  TSVGRect ScreenSize = TSVGRect::Create(1, 2, 3, 4);

  // ISVG and what it inherits of groups and symbols.
  TSVGDimension GetWidth() override { return Dim("width"); }
  TSVGDimension GetHeight() override { return Dim("height"); }
  void SetWidth(const TSVGDimension&) override {}
  void SetHeight(const TSVGDimension&) override {}
  TSVGPreserveAspectRatio GetPreserveAspectRatio() override {
    return TSVGPreserveAspectRatio::InitDefault();
  }
  // Offers no view box, which leaves the width and height attributes as the source of this
  // element's size.
  TSVGRect GetViewBox() override { return TSVGRect::CreateUndefined(); }
  void SetPreserveAspectRatio(const TSVGPreserveAspectRatio&) override {}
  void SetViewBox(const TSVGRect&) override {}
  TSVGDimension GetX() override { return SVGDimZero(); }
  TSVGDimension GetY() override { return SVGDimZero(); }
  void SetX(const TSVGDimension&) override {}
  void SetY(const TSVGDimension&) override {}

  // The entries the root calls.
  void PaintIndirect(ISVGRoot* aRoot, bool, ISVGObjectCache*) override {
    // The mode has to be sampled here because the root drops the full-render flag once the paint
    // is over. Storing it first also keeps a record of a paint that fails.
    PaintModes.push_back(aRoot->GetRenderMode());
    if (OnPaint) OnPaint(aRoot);
    if (ThrowOnPaint) throw Exception("paint failed");
  }
  // Behaves like PaintIndirect, so a test sees the same record whichever of the two entries the
  // root takes.
  void PaintElement(ISVGRoot* aRoot, bool) override {
    PaintModes.push_back(aRoot->GetRenderMode());
    if (OnPaint) OnPaint(aRoot);
    if (ThrowOnPaint) throw Exception("paint failed");
  }
  // Both size queries answer with ScreenSize, so a test can tell that the root passes the
  // element's answer through unchanged.
  TSVGRect CalcSizeScreenIndirect(ISVGRoot*, ISVGObjectCache*) override { return ScreenSize; }
  TSVGRect CalcChildrenSize(ISVGRoot*) override { return ScreenSize; }

 private:
  TSVGDimension Dim(const std::string& aName) {
    // Starts at 100 percent and keeps that value when the attribute is absent. With width='50%'
    // the parser overwrites it with 50 percent, and with height='2in' with two inches.
    TSVGDimension result = SVGDim(100, dimPerc);
    TSVGStringParser parser(GetAttribute(aName), false, false);
    if (HasAttribute(aName)) parser.ReadDimension(result);
    return result;
  }
};

// gradientUnits="userSpaceOnUse" or bounding-box units; the brush is red.
class TTestGradient : public TSVGElement, public virtual ISVGGradient {
 public:
  using TSVGElement::TSVGElement;

  // Links to no other gradient and lists no stops; the tests look at which brush the root picks,
  // not at its colours.
  TSVGIri GetHRef() override { return {}; }
  void SetHRef(const TSVGIri&) override {}
  RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot*, const std::string&) override { return nullptr; }
  std::vector<RefPtr<ISVGGradientStop>> GetRefList(ISVGRoot*) override { return {}; }
  TSVGTransformList GetRefGradientTransform(ISVGRoot*) override { return {}; }
  TSVGObjectUnits GetRefGradientUnits(ISVGRoot*) override {
    // Compares the exact text, so a missing attribute or any other value means bounding-box units.
    // The root depends on this answer when the bounds have no area: a bounding-box gradient then
    // gives way to the fallback colour, a user-space one does not.
    return GetAttribute("gradientUnits") == "userSpaceOnUse" ? ouUserSpaceOnUse
                                                              : ouObjectBoundingBox;
  }
  TSVGSpreadMethod GetRefSpreadMethod(ISVGRoot*) override { return smPad; }
  RefPtr<ISVGBrush> CreateBrush(ISVGRoot*, const TSVGRect& aBounds) override {
    // Each call makes a new brush that carries just the bounds it was given. The recording context
    // recognises it by its gradient interface.
    RefPtr<TSVGLinGradBrush> brush = MakeRef<TSVGLinGradBrush>();
    brush->SetBounds(aBounds);
    return brush;
  }
};

// Fills the whole current context with the colour of its "tint"
// attribute when painted; a pattern, clip path or mask.
template <class Intf>
class TTestPainter : public TSVGObject, public virtual Intf {
 public:
  using TSVGObject::TSVGObject;
  // Clip-path nesting depth of the root at each fill, one entry per fill. A clip path painted by
  // the root should see 1, a mask 0.
  std::vector<int32_t> ClipDepths;

  void PaintIndirect(ISVGRoot* aRoot, bool, ISVGObjectCache*) override { Fill(aRoot); }
  // Tests for the attribute's presence and ignores its value, so empty='' already makes the
  // painter empty.
  bool IsEmpty(ISVGRoot*) override { return HasAttribute("empty"); }

 protected:
  void Fill(ISVGRoot* aRoot) {
    // Read before drawing, while the root is still in the state it set up for this painter.
    ClipDepths.push_back(aRoot->GetClippathRendering());
    // The current context must be a TTestRenderContext, because the fill colour and FillRect are
    // used through that type. It stays owned by the root's buffer; this pointer is for the
    // duration of the call.
    auto* rc = dynamic_cast<TTestRenderContext*>(aRoot->GetCRC().get());
    // Eight hexadecimal digits with alpha first: 'ff0000ff' becomes 0xFF0000FF, opaque blue. The
    // attribute is required, since std::stoul throws on text without digits.
    rc->SetFillColor(static_cast<TAlphaColor>(std::stoul(GetAttribute("tint"), nullptr, 16)));
    TSVGStringParser parser(GetAttribute("area"), false, false);
    TSVGRect area;
    // The four numbers are edges, not a position and a size. '0 0 5 10' covers x from 0 to 5 and y
    // from 0 to 10.
    parser.ReadNumber(area.Left);
    parser.ReadNumber(area.Top);
    parser.ReadNumber(area.Right);
    parser.ReadNumber(area.Bottom);
    rc->FillRect(area);
  }
};

// A pattern without references, tile size or transform. What it paints comes from the "tint" and
// "area" attributes alone.
class TTestPattern : public TTestPainter<ISVGPattern> {
 public:
  using TTestPainter::TTestPainter;
  TSVGIri GetHRef() override { return {}; }
  void SetHRef(const TSVGIri&) override {}
  RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot*, const std::string&) override { return nullptr; }
  std::vector<RefPtr<ISVGElement>> GetRefList(ISVGRoot*) override { return {}; }
  TSVGDimension GetRefHeight(ISVGRoot*) override { return {}; }
  TSVGObjectUnits GetRefPatternContentUnits(ISVGRoot*) override { return ouUserSpaceOnUse; }
  TSVGTransformList GetRefPatternTransform(ISVGRoot*) override { return {}; }
  TSVGObjectUnits GetRefPatternUnits(ISVGRoot*) override { return ouObjectBoundingBox; }
  TSVGPreserveAspectRatio GetRefPreserveAspectRatio(ISVGRoot*) override { return {}; }
  TSVGDimension GetRefWidth(ISVGRoot*) override { return {}; }
  TSVGDimension GetRefX(ISVGRoot*) override { return {}; }
  TSVGDimension GetRefY(ISVGRoot*) override { return {}; }
  TSVGRect GetRefViewBox(ISVGRoot*) override { return {}; }
  // Ignores the bounds and fills its whole area. Anything missing outside the shape in the result
  // was therefore cut away by the root and not by the pattern.
  void PaintBounds(ISVGRoot* aRoot, const TSVGRect&) override { Fill(aRoot); }
};

// A clip path whose coverage is the filled "area" rectangle, drawn through the shared painter.
class TTestClipPath : public TTestPainter<ISVGClipPath> {
 public:
  using TTestPainter::TTestPainter;
  TSVGDimension GetX() override { return {}; }
  TSVGDimension GetY() override { return {}; }
  void SetX(const TSVGDimension&) override {}
  void SetY(const TSVGDimension&) override {}
  TSVGObjectUnits GetClippathUnits() override { return ouUserSpaceOnUse; }
  void SetClippathUnits(TSVGObjectUnits) override {}
  TSVGRect GetClipRect() override { return {}; }
  // Denies being a plain rectangle although it paints one, so the root cannot take it for a simple
  // clip rectangle and has to paint it.
  bool IsClipRect(ISVGRoot*) override { return false; }
};

// A mask in user-space units. A white opaque tint lets the masked content through where it is
// filled, and the unfilled rest hides it.
class TTestMask : public TTestPainter<ISVGMask> {
 public:
  using TTestPainter::TTestPainter;
  TSVGDimension GetHeight() override { return {}; }
  TSVGObjectUnits GetMaskContentUnits() override { return ouUserSpaceOnUse; }
  TSVGObjectUnits GetMaskUnits() override { return ouUserSpaceOnUse; }
  TSVGDimension GetWidth() override { return {}; }
  TSVGDimension GetX() override { return {}; }
  TSVGDimension GetY() override { return {}; }
  void SetHeight(const TSVGDimension&) override {}
  void SetMaskContentUnits(TSVGObjectUnits) override {}
  void SetMaskUnits(TSVGObjectUnits) override {}
  void SetWidth(const TSVGDimension&) override {}
  void SetX(const TSVGDimension&) override {}
  void SetY(const TSVGDimension&) override {}
  TSVGRect CalcEffectsRegion(ISVGRoot*) override { return {}; }
};

// Records every paint the root sets up, and every drawing call back.
class TRecordingContext : public TTestRenderContext {
 public:
  // One fill or stroke set-up as the root requested it. The defaults are what remains when a field
  // does not apply, such as a colour of 0 for a gradient brush.
  struct TPaintRecord {
    bool Stroke = false;
    TSVGBrushKind Kind = bkNone;
    TAlphaColor Color = 0;
    bool Gradient = false;
    double Opacity = 0;
    double Width = 0;
    TSVGFillRule Rule = frNonZero;
  };
  std::vector<TPaintRecord> Paints;
  // Counts geometry callbacks apart from the brush set-ups in Paints. Comparing the two shows
  // whether the root draws once for each paint it prepares, and not at all when there is none.
  int Draws = 0;

  // Large enough for the patterns used here, whose area is 20 by 20.
  TRecordingContext() : TTestRenderContext(20, 20) {}

  // Stores the request without calling the base class, so the context's own brush stays as it was.
  // The two opacities are multiplied into one value: 1 times 1 is recorded as 1.
  void ApplyFill(ISVGBrush* aFill, double aFillOpacity, double aOpacity,
                 TSVGFillRule aFillRule) override {
    Paints.push_back(Record(false, aFill, aFillOpacity * aOpacity, 0, aFillRule));
  }
  using TTestRenderContext::ApplyStroke;
  // Overriding one overload would hide the others of that name, which is why the base's
  // ApplyStroke is brought into scope first. Cap, join, miter and dashes are not recorded.
  void ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity,
                   double aOpacity, TSVGStrokeCap, TSVGStrokeJoin, double, const TSVGDimArray&,
                   double) override {
    // Strokes have no fill rule; the non-zero value merely fills the field.
    Paints.push_back(Record(true, aStroke, aStrokeOpacity * aOpacity, aStrokeThickness, frNonZero));
  }

 private:
  static TPaintRecord Record(bool aStroke, ISVGBrush* aBrush, double aOpacity, double aWidth,
                             TSVGFillRule aRule) {
    TPaintRecord record;
    record.Stroke = aStroke;
    // Needs a brush object, even for "none", because the kind is read from it directly.
    record.Kind = aBrush->GetKind();
    // The solid and gradient interfaces are probed separately. A brush that offers neither keeps
    // colour 0 and Gradient false, leaving Kind to describe it.
    if (auto* solid = dynamic_cast<ISVGSolidBrush*>(aBrush)) record.Color = solid->GetColor();
    record.Gradient = dynamic_cast<ISVGGradientBrush*>(aBrush) != nullptr;
    record.Opacity = aOpacity;
    record.Width = aWidth;
    record.Rule = aRule;
    return record;
  }
};

// Writes each notification to a log shared with other observers, so one vector shows the order in
// which they were told.
class TRecordingObserver : public TInterfacedObject, public virtual ISVGRootObserver {
 public:
  explicit TRecordingObserver(std::string aName, std::vector<std::string>& aLog)
      : FName(std::move(aName)), FLog(aLog) {}
  // Optional reaction to a notification, used to change the observer list while the root is
  // walking it.
  std::function<void()> OnNotify;

  void RootNotify(ISVGRoot*, TSVGRootEvent aEvent, IInterface* aSender) override {
    // Entries read name, event number and, if a sender was passed, ":sender". Observer "a" told of
    // event 1 by a timer logs "a:1:sender"; event 3 without a sender logs "a:3".
    FLog.push_back(FName + ":" + std::to_string(aEvent) + (aSender ? ":sender" : ""));
    // Comes after the log entry, so an observer that leaves here is still recorded for this round.
    if (OnNotify) OnNotify();
  }

 private:
  std::string FName;
  // A reference to the test's vector, which must outlive the observer.
  std::vector<std::string>& FLog;
};

// Shared set-up for the tests: a root, its captured log, and helpers to load documents, find
// elements and write temporary files.
class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = MakeRef<TTestSVGRoot>();
    // Captures what the root reports, so tests can count messages as well as check results.
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) {
      Log.push_back(aMsg);
    });
  }
  void TearDown() override {
    // Deletion errors are ignored, so a file that has already gone does not fail the test.
    for (const std::string& path : FTempFiles) std::remove(path.c_str());
  }

  // Wraps the body in an svg element and puts the document into the root under the given name. The
  // first one loaded becomes the current document; later ones do not replace it.
  RefPtr<ISVGXMLDocument> Load(const std::string& aIri, const std::string& aBody) {
    return TestRootLoad(*Root, aIri, std::string(kSvgOpen) + aBody + "</svg>");
  }
  // A document whose svg and linearGradient elements are the stand-ins.
  RefPtr<ISVGXMLDocument> LoadPaintable(const std::string& aIri, const std::string& aSvg) {
    // The bindings must be in place before LoadFromXML, since the nodes are made during parsing
    // and keep their class. The name is also set first, so references met while loading can be
    // resolved against it.
    RefPtr<ISVGXMLDocument> doc = Root->CreateSVGXMLDocument(false);
    auto* xmlDoc = dynamic_cast<TSVGXMLDocument*>(doc.get());
    xmlDoc->RegisterDocBinding("svg", XMLNodeClassOf<TTestSVG>, SSVGNamespaceURI);
    xmlDoc->RegisterDocBinding("linearGradient", XMLNodeClassOf<TTestGradient>, SSVGNamespaceURI);
    xmlDoc->RegisterDocBinding("pattern", XMLNodeClassOf<TTestPattern>, SSVGNamespaceURI);
    xmlDoc->RegisterDocBinding("clipPath", XMLNodeClassOf<TTestClipPath>, SSVGNamespaceURI);
    xmlDoc->RegisterDocBinding("mask", XMLNodeClassOf<TTestMask>, SSVGNamespaceURI);
    doc->SetIri(TSVGIri::Create(aIri));
    doc->LoadFromXML(aSvg);
    // Added once it is complete. If the root already has a current document, the caller has to
    // select this one before painting it.
    Root->DocAdd(doc.get());
    return doc;
  }
  // Needs a current document made by LoadPaintable, as the cast fails for the ordinary svg class.
  // The reference is valid as long as that document keeps its element.
  TTestSVG& SVG() { return *dynamic_cast<TTestSVG*>(Root->GetSVG().get()); }
  // Gives null when the document has no element with that ID.
  RefPtr<ISVGElement> Element(ISVGXMLDocument* aDoc, const std::string& aID) {
    RefPtr<ISVGElement> element;
    aDoc->ElementTryFind(aID, element);
    return element;
  }
  std::string TempFile(const std::string& aName, const std::string& aContent) {
    const std::string path = testing_support::UniqueTempPath(aName);
    // The unnamed stream is destroyed at the end of this statement, so the file is written out and
    // closed before its path is handed on. Binary mode keeps the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << aContent;
    FTempFiles.push_back(path);
    return path;
  }

  // Tests may set this to null to end the root's life while documents are still held.
  RefPtr<TTestSVGRoot> Root;
  std::vector<std::string> Log;

 private:
  std::vector<std::string> FTempFiles;
};

std::string StreamText(TStream& aStream) {
  // Covers the rest of the stream from its current position, not the whole of it, and leaves the
  // position at the end. A loader that got a stream not rewound to its start would therefore see
  // too few bytes.
  std::string text(static_cast<size_t>(aStream.GetSize() - aStream.GetPosition()), '\0');
  aStream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

// ---------------------------------------------------------------------------
// Documents

TEST_F(RootTest, DocumentsAreIdentifiedByPathAlone) {
  RefPtr<ISVGXMLDocument> a = Load("file:/d/a.svg", "<rect id='r'/>");
  RefPtr<ISVGXMLDocument> b = Load("file:/d/b.svg#frag", "");
  // Adding the same document again must change nothing: the list stays at two entries and the
  // count of font registrations below does not rise.
  Root->DocAdd(a.get());
  EXPECT_EQ(Root->GetDocList().size(), 2u);
  EXPECT_EQ(Root->GetDoc(), a) << "the first document becomes current";
  EXPECT_EQ(a->GetSVGRoot(), Root.get());
  EXPECT_EQ(Root->FontRegistrations, 2);

  RefPtr<ISVGXMLDocument> found;
  EXPECT_TRUE(Root->DocTryFind(TSVGIri::Create("file:/d/a.svg#other"), found));
  EXPECT_EQ(found, a);
  EXPECT_TRUE(Root->DocTryFind(TSVGIri::Create("http://host/d/b.svg"), found));
  EXPECT_EQ(found, b);
  // Paths are compared with their case, so "A.svg" does not match "a.svg".
  EXPECT_EQ(Root->DocIndex(TSVGIri::Create("file:/d/A.svg")), -1);
  EXPECT_EQ(Root->FindElement("r")->GetID(), "r");

  // Removal also clears the document's link to the root, though the test still holds the document.
  Root->DocRemove(a.get());
  EXPECT_EQ(a->GetSVGRoot(), nullptr);
  EXPECT_EQ(Root->GetDocList().size(), 1u);
  EXPECT_FALSE(Root->DocTryFind(TSVGIri::Create("file:/d/a.svg"), found));
}

TEST_F(RootTest, LookupsByPathFollowRemovalsRenamesAndTheListOrder) {
  // Returns null when nothing is found, so the checks below can compare documents directly.
  const auto find = [this](const char* aIri) {
    RefPtr<ISVGXMLDocument> doc;
    Root->DocTryFind(TSVGIri::Create(aIri), doc);
    return doc;
  };
  const TSVGIri aIri = TSVGIri::Create("file:/d/a.svg");
  RefPtr<ISVGXMLDocument> a = Load("file:/d/a.svg", "");
  RefPtr<ISVGXMLDocument> b = Load("file:/d/b.svg", "");

  Root->DocRemove(a.get());
  EXPECT_EQ(find("file:/d/a.svg"), nullptr);
  // The same path is used again after its first document has gone. The new document goes to the
  // end of the list: b has moved up to index 0, so this one gets index 1.
  RefPtr<ISVGXMLDocument> again = Load("file:/d/a.svg", "");
  EXPECT_EQ(find("file:/d/a.svg"), again);
  EXPECT_EQ(Root->DocIndex(aIri), 1);

  // The rename happens while the document is in the list, so the root's lookup has to drop the old
  // path and learn the new one.
  b->SetIri(TSVGIri::Create("file:/d/c.svg"));
  EXPECT_EQ(find("file:/d/b.svg"), nullptr);
  EXPECT_EQ(find("file:/d/c.svg"), b);
  // Of two documents with one path the earlier in the list is found,
  // whichever was named last.
  b->SetIri(aIri);
  // The document loaded as "again" still has this path at index 1, but b at index 0 hides it.
  // Renaming b away below uncovers it, so the lookup must not forget the later holder.
  EXPECT_EQ(find("file:/d/a.svg"), b);
  EXPECT_EQ(Root->DocIndex(aIri), 0);
  b->SetIri(TSVGIri::Create("file:/d/b.svg"));
  EXPECT_EQ(find("file:/d/a.svg"), again);
  EXPECT_TRUE(Root->SelectDoc(TSVGIri::Create("file:/d/b.svg")));
  EXPECT_EQ(Root->GetDoc(), b);

  // A document taken out of the list is not found by any later name.
  Root->DocRemove(b.get());
  // A removed document must be cut off from the lookup as well. Otherwise this rename would enter
  // it again under a path that the list does not hold.
  b->SetIri(TSVGIri::Create("file:/d/z.svg"));
  EXPECT_EQ(find("file:/d/z.svg"), nullptr);
  EXPECT_EQ(Root->DocIndex(TSVGIri::Create("file:/d/z.svg")), -1);

  // A document loaded for a reference is found by the name it was loaded
  // under: the second reference loads nothing.
  int loads = 0;
  // Supplies the same small document for any name, so the count of calls is what shows whether the
  // second reference was met from the list.
  Root->SetOnLoadExternalResource([&](ISVGReferer*, const TSVGIri&, TStream& aStream, TSVGMimeType&, bool& aLoaded) {
    ++loads;
    const std::string text = std::string(kSvgOpen) + "<g id='g'/></svg>";
    aStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    aLoaded = true;
  });
  RefPtr<ISVGXMLDocument> main = Load("file:/d/main.svg", "<rect id='m'/>");
  auto* referer = dynamic_cast<ISVGReferer*>(Element(main.get(), "m").get());
  RefPtr<ISVGElement> element;
  // The relative name is resolved against the referer's document: "other.svg" beside "/d/main.svg"
  // becomes "/d/other.svg".
  ASSERT_TRUE(Root->TryFindElement(referer, TSVGIri::Create("other.svg#g"), element));
  ASSERT_TRUE(Root->TryFindElement(referer, TSVGIri::Create("other.svg#g"), element));
  EXPECT_EQ(loads, 1);
  EXPECT_NE(find("file:/d/other.svg"), nullptr);

  // Must empty the lookup along with the list, including documents that were loaded for
  // references.
  Root->Clear();
  EXPECT_EQ(find("file:/d/a.svg"), nullptr);
  EXPECT_EQ(find("file:/d/other.svg"), nullptr);
}

TEST_F(RootTest, SelectDocMakesOneWrapperPerElementAndKeepsTheCurrentDocumentOnFailure) {
  RefPtr<ISVGXMLDocument> a = Load("file:/d/a.svg", "<rect id='b'/>");
  const TSVGIri target = TSVGIri::Create("file:/d/a.svg#b");

  // Selecting an IRI with a fragment shows a single element: the root makes a second document
  // whose svg holds one use element pointing at it.
  ASSERT_TRUE(Root->SelectDoc(target));
  ASSERT_EQ(Root->GetDocList().size(), 2u);
  RefPtr<ISVGXMLDocument> wrapper = Root->GetDoc();
  // The wrapper is named by joining the path and the fragment, "/d/a.svg" and "b". This keeps it
  // distinct from the source document and lets a later selection find it by path.
  EXPECT_EQ(wrapper->GetIri().GetPath(), "/d/a.svg/b");
  EXPECT_TRUE(wrapper->GetIri().GetFragment().empty());
  RefPtr<IXMLNode> svg = wrapper->GetDocumentElement();
  EXPECT_EQ(svg->GetLocalName(), "svg");
  EXPECT_EQ(svg->GetNamespaceURI(), SSVGNamespaceURI);
  ASSERT_EQ(svg->GetChildNodes()->GetCount(), 1);
  RefPtr<IXMLNode> use = svg->GetChildNodes()->Get(0);
  EXPECT_EQ(use->GetLocalName(), "use");
  EXPECT_EQ(use->GetNamespaceURI(), SSVGNamespaceURI);
  // The reference holds the full name and not just "#b", because the element lives in another
  // document than the use element.
  EXPECT_EQ(use->GetAttribute("href"), target.AsString());
  EXPECT_TRUE(dynamic_cast<ISVGElement*>(use.get()));

  // Going back to the plain document first makes the following SelectSVG a real change of
  // selection.
  ASSERT_TRUE(Root->SelectDoc(TSVGIri::Create("file:/d/a.svg")));
  EXPECT_EQ(Root->GetDoc(), a);
  ASSERT_TRUE(Root->SelectSVG(target));
  EXPECT_EQ(Root->GetDoc(), wrapper) << "selecting the element again reuses its wrapper";
  EXPECT_EQ(Root->GetDocList().size(), 2u);

  // An unknown document gives false and leaves the selection alone.
  EXPECT_FALSE(Root->SelectDoc(TSVGIri::Create("file:/d/unknown.svg")));
  EXPECT_EQ(Root->GetDoc(), wrapper);
}

TEST_F(RootTest, ClearReturnsToTheEmptyStateAndKeepsTheSettings) {
  RefPtr<ISVGXMLDocument> a = Load("file:/d/a.svg", "");
  // Moves the version away from 0, so that the check after Clear shows a reset and not an
  // untouched start value.
  Root->VersionInc();
  Root->SetRenderOptions({sroFilters});
  Root->Clear();
  EXPECT_EQ(Root->Getversion(), 0);
  EXPECT_EQ(Root->GetDoc(), nullptr);
  EXPECT_TRUE(Root->GetIsEmpty());
  EXPECT_TRUE(Root->GetDocList().empty());
  // The test's own reference keeps the document alive, but it no longer belongs to a root.
  EXPECT_EQ(a->GetSVGRoot(), nullptr);
  EXPECT_EQ(Root->GetRenderOptions(), TSVGRenderOptions{sroFilters});
  EXPECT_EQ(Root->GetElementIndex().Count(), 0);
}

TEST_F(RootTest, DocumentsOutlivingTheRootLoseTheirLink) {
  RefPtr<ISVGXMLDocument> a = Load("file:/d/a.svg", "");
  // Drops the fixture's reference, which ends the root while the document lives on. Its link must
  // become null instead of pointing at a destroyed object.
  Root = nullptr;
  EXPECT_EQ(a->GetSVGRoot(), nullptr);
}

TEST_F(RootTest, CopiesHoldTheActiveDocumentsAndTheCurrentOne) {
  Load("file:/d/a.svg", "<rect id='ra'/>");
  Load("file:/d/b.svg", "<g id='gb'><rect id='rb'/></g>");
  // Makes the second document current, so the copy has to carry the selection over and not just
  // fall back on the first document.
  ASSERT_TRUE(Root->SelectDoc(TSVGIri::Create("file:/d/b.svg")));
  Root->SetRenderOptions({sroEvents, sroFilters});

  RefPtr<ISVGRoot> copy = Root->CreateCopy();
  ASSERT_EQ(copy->GetDocList().size(), 2u);
  EXPECT_EQ(copy->GetIri().AsString(), "file:/d/b.svg");
  EXPECT_TRUE(copy->FindElement("rb"));
  // The copy has elements of its own, so changing one root's tree does not change the other's.
  EXPECT_NE(copy->FindElement("rb"), Root->FindElement("rb"));
  EXPECT_EQ(copy->GetRenderOptions(), (TSVGRenderOptions{sroEvents, sroFilters}));
  EXPECT_EQ(copy->GetDocList()[0]->GetSVGRoot(), copy.get());

  RefPtr<TTestRenderContext> notARoot = MakeRef<TTestRenderContext>(1, 1);
  // Assigning from an object that is not a root leaves the copy as it was.
  copy->Assign(notARoot.get());
  EXPECT_EQ(copy->GetDocList().size(), 2u);
}

// ---------------------------------------------------------------------------
// Resources

TEST_F(RootTest, DataIrisAreDecodedUnlessTheHandlerLoadsThem) {
  Load("file:/d/a.svg", "");
  struct Case {
    const char* Name;
    int Handler;  // 0 none, 1 reports not loaded, 2 loads
    const char* Url;
    bool Result;
    TSVGMimeType Mime;
    std::string Bytes;
  };
  const std::string png("\x89PNG\r\n\x1a\n", 8);
  const Case cases[] = {
      {"decoded", 0, "data:image/png;base64,iVBORw0KGgo=", true, mtImgPng, png},
      {"handler declines", 1, "data:image/png;base64,iVBORw0KGgo=", true, mtImgPng, png},
      {"handler loads", 2, "data:image/png;base64,iVBORw0KGgo=", true, mtImgGif, "from handler"},
      {"percent text", 0, "data:image/svg+xml,%3Csvg%2F%3E", true, mtImgSvg, "<svg/>"},
      {"no payload", 0, "data:image/png;base64", false, mtUnknown, ""},
  };
  for (const Case& c : cases) {
    // The handler stays set on the root between cases, so it is removed here before a case decides
    // whether it needs one.
    Root->SetOnLoadEmbeddedResource(nullptr);
    if (c.Handler != 0) {
      const bool load = c.Handler == 2;
      Root->SetOnLoadEmbeddedResource([load](ISVGReferer*, const TSVGIri&, TStream& aStream,
                                             TSVGMimeType& aMime, bool& aLoaded) {
        // Leaving without setting aLoaded hands the work back to the root, which then decodes the
        // data itself.
        if (!load) return;
        aStream.WriteBuffer("from handler", 12);
        // Differs from the image/png in the address, to show that the handler's type wins over the
        // one written there.
        aMime = mtImgGif;
        aLoaded = true;
      });
    }
    int calls = 0;
    TSVGMimeType mime = mtUnknown;
    std::string bytes;
    // The document itself serves as the referer. Data addresses carry their own content, so
    // nothing has to be resolved against its name.
    const bool result = Root->FindResource(
        dynamic_cast<ISVGReferer*>(Root->GetDoc().get()), c.Url,
        [&](ISVGRoot*, TSVGMimeType aMime, TStream& aStream) {
          ++calls;
          mime = aMime;
          bytes = StreamText(aStream);
        },
        nullptr);
    EXPECT_EQ(result, c.Result) << c.Name;
    // A success calls the loader exactly once and a failure does not call it, leaving the type
    // unknown and the bytes empty.
    EXPECT_EQ(calls, c.Result ? 1 : 0) << c.Name;
    EXPECT_EQ(mime, c.Mime) << c.Name;
    EXPECT_EQ(bytes, c.Bytes) << c.Name;
  }
  EXPECT_EQ(Log.size(), 1u) << "the payload that did not decode is logged";
}

TEST_F(RootTest, FindResourceResolvesFragmentsDocumentsAndImagesByKind) {
  // The upper-case extension must still be recognised as SVG.
  const std::string other = TempFile("other.SVG", std::string(kSvgOpen) + "<g id='x'/></svg>");
  // The content is plain text, yet mtImgPng is expected: the type follows from the file name, not
  // from the bytes.
  const std::string picture = TempFile("picture.png", "not really a png");
  // Keeps the trailing slash. The main document is given a name in this folder without being
  // written there, which is enough for relative names to lead to the two temporary files.
  const std::string folder = other.substr(0, other.rfind('/') + 1);
  RefPtr<ISVGXMLDocument> main =
      Load("file:" + folder + "main.svg", "<rect id='here'/><circle id='c'/>");
  RefPtr<ISVGElement> referer = Element(main.get(), "c");
  auto* refererIface = dynamic_cast<ISVGReferer*>(referer.get());
  const std::string otherName = other.substr(folder.size());
  const std::string pictureName = picture.substr(folder.size());

  struct Case {
    std::string Url;
    bool WithLoader;
    bool Result;
    TSVGMimeType Mime;    // what the loader got
    std::string Element;  // what the element callback got
  };
  const Case cases[] = {
      {"#here", true, true, mtUnknown, "here"},
      {"#missing", true, false, mtUnknown, ""},
      {otherName, true, true, mtImgSvg, ""},
      {otherName + "#x", false, true, mtUnknown, "x"},
      {pictureName, true, true, mtImgPng, ""},
      {pictureName, false, false, mtUnknown, ""},
      {"absent.svg", true, false, mtUnknown, ""},
  };
  for (const Case& c : cases) {
    TSVGMimeType mime = mtUnknown;
    std::string elementID;
    // Written into locals that are made anew for each case, so an untouched value proves that the
    // loader was not called.
    TProcLoadResource loader = [&](ISVGRoot*, TSVGMimeType aMime, TStream& aStream) {
      mime = aMime;
      EXPECT_GT(aStream.GetSize(), 0) << c.Url;
    };
    const bool result = Root->FindResource(
        refererIface, c.Url, c.WithLoader ? loader : TProcLoadResource(),
        [&](ISVGRoot*, ISVGElement* aElement) { elementID = aElement->GetID(); });
    EXPECT_EQ(result, c.Result) << c.Url;
    EXPECT_EQ(mime, c.Mime) << c.Url;
    EXPECT_EQ(elementID, c.Element) << c.Url;
  }
  EXPECT_EQ(Root->GetDoc(), main) << "documents loaded for references do not become current";
}

TEST_F(RootTest, InternetResourcesAreRefusedButReferencesToThemOnlyFail) {
  RefPtr<ISVGXMLDocument> main = Load("file:/d/main.svg", "<rect id='r'/>");
  auto* referer = dynamic_cast<ISVGReferer*>(Element(main.get(), "r").get());
  const TSVGIri remote = TSVGIri::Create("https://example.org/pic.svg#a");
  try {
    // A direct load is expected to throw, with exactly the message below, rather than return a
    // failure.
    Root->LoadResource(referer, remote, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Loading resources from internet is disabled.");
  }
  EXPECT_THROW(Root->FindResource(referer, "http://example.org/pic.svg",
                                  [](ISVGRoot*, TSVGMimeType, TStream&) {}, nullptr),
               Exception);

  RefPtr<ISVGElement> element;
  // Looking up an element is gentler than loading: the refusal turns into false and nothing is
  // added to the list.
  EXPECT_FALSE(Root->TryFindElement(referer, remote, element));
  EXPECT_EQ(Root->GetDoc(), main);
  EXPECT_EQ(Root->GetDocList().size(), 1u);

  // An owner that supplies remote resources makes them ordinary documents.
  Root->SetOnLoadExternalResource([](ISVGReferer*, const TSVGIri& aIri, TStream& aStream,
                                     TSVGMimeType&, bool& aLoaded) {
    const std::string text = std::string(kSvgOpen) + "<g id='a'/></svg>";
    aStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    // Claims success for the one expected host. The text is already in the stream by then, so the
    // flag alone decides whether it is used.
    aLoaded = aIri.GetHost() == "example.org";
  });
  ASSERT_TRUE(Root->TryFindElement(referer, remote, element));
  EXPECT_EQ(element->GetID(), "a");
  EXPECT_EQ(Root->GetDoc(), main);
}

// A sheet an @import loads is read with the sheet that imports it, also
// when it imports one in turn; the sheet made again after a change reads
// what its @import rules name then: nothing twice, nothing they no longer
// name.
TEST_F(RootTest, ImportedStyleSheetsAreReadWithTheSheetThatImportsThem) {
  // a.css imports b.css, so the test covers an import inside an imported sheet. The map is keyed
  // by the resolved path.
  const std::map<std::string, std::string> files = {{"/d/a.css", "@import url(b.css); .a{fill:red}"},
                                                    {"/d/b.css", ".b{fill:red} .c{fill:red}"}};
  Root->SetOnLoadExternalResource([&](ISVGReferer*, const TSVGIri& aIri, TStream& aStream, TSVGMimeType&,
                                      bool& aLoaded) {
    const auto found = files.find(aIri.GetPath());
    if (found == files.end()) return;
    aStream.WriteBuffer(found->second.data(), static_cast<int64_t>(found->second.size()));
    aLoaded = true;
  });
  RefPtr<ISVGXMLDocument> doc = Load("file:/d/main.svg", "<style id='s'>@import url(a.css); .m{fill:red}</style>");
  // Asks the document for its sheet at each call, so the count comes from the sheet as rebuilt
  // after the last change.
  const auto rules = [&] { return doc->GetStyleSheet()->GetDeclarationList().size(); };
  auto* style = dynamic_cast<platform::xml::IXMLNode*>(Element(doc.get(), "s").get());
  ASSERT_TRUE(style);
  EXPECT_EQ(rules(), 4u) << ".m, .a, and .b and .c through a.css";
  // The counts trace the imports. With a.css there are .m and .n, then .a, then .b and .c, giving
  // 5; with b.css directly .m, .b and .c give 3; without an import just .m remains.
  const std::pair<const char*, size_t> changes[] = {{"@import url(a.css); .m{fill:red} .n{fill:red}", 5},
                                                    {"@import url(b.css); .m{fill:red}", 3},
                                                    {".m{fill:red}", 1}};
  for (const auto& [text, count] : changes) {
    // Replacing the text must discard what the old imports brought in. If those rules stayed, the
    // counts would grow instead of falling from 5 to 3 to 1.
    style->SetText(text);
    EXPECT_EQ(rules(), count) << text;
  }
}

TEST_F(RootTest, ResourcesThatNeedThemselvesAreRefused) {
  RefPtr<ISVGXMLDocument> main = Load("file:/d/main.svg", "<rect id='r'/>");
  auto* referer = dynamic_cast<ISVGReferer*>(Element(main.get(), "r").get());
  int loads = 0;
  Root->SetOnLoadExternalResource([&](ISVGReferer* aReferer, const TSVGIri& aIri, TStream& aStream,
                                      TSVGMimeType&, bool& aLoaded) {
    // Counted before the nested request below, so it is also the number of loads started so far.
    ++loads;
    // Every resource asks for the next one while it loads: a.svg for
    // b.svg, b.svg for a.svg again; n<i>.svg for n<i+1>.svg without end.
    std::string next = aIri.GetPath() == "/d/a.svg" ? "b.svg" : "a.svg";
    // For the n series the next name comes from the count: the first load asks for n1.svg, the
    // second for n2.svg. No name repeats, so the depth limit has to end the chain.
    if (aIri.GetPath().rfind("/d/n", 0) == 0) next = "n" + std::to_string(loads) + ".svg";
    // Asked before this resource is finished, which makes the chain nest. The result is dropped,
    // so a refusal further in does not stop the outer resources from loading.
    Root->FindResource(aReferer, next, [](ISVGRoot*, TSVGMimeType, TStream&) {}, nullptr);
    aStream.WriteBuffer("x", 1);
    aLoaded = true;
  });
  auto loader = [](ISVGRoot*, TSVGMimeType, TStream&) {};

  // The referer's own document counts as being in use, so the request is refused before the
  // handler is asked.
  EXPECT_FALSE(Root->FindResource(referer, "main.svg", loader, nullptr)) << "itself";
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(Root->FindResource(referer, "a.svg", loader, nullptr));
  EXPECT_EQ(loads, 2) << "a.svg, b.svg, and a.svg refused";
  // Reset because it builds the names of the n series as well as counting the loads.
  loads = 0;
  EXPECT_TRUE(Root->FindResource(referer, "n.svg", loader, nullptr));
  // The chain is cut off exactly at the limit, yet the outermost request still succeeds.
  EXPECT_EQ(loads, TSVGRoot::kMaxResourceDepth);
  // A document outside the list (as an image's) reaches its own elements
  // by its full name without loading itself.
  RefPtr<ISVGXMLDocument> loose = Root->CreateSVGXMLDocument(false);
  loose->SetIri(TSVGIri::Create("file:/d/loose.svg"));
  loose->LoadFromXML(std::string(kSvgOpen) + "<g id='inner'/></svg>");
  RefPtr<ISVGElement> inner = Element(loose.get(), "inner");
  RefPtr<ISVGElement> found;
  // The document is not in the root's list, so a search there would miss it. The name has to be
  // recognised as that of the referer's own document.
  EXPECT_TRUE(Root->TryFindElement(dynamic_cast<ISVGReferer*>(inner.get()),
                                   TSVGIri::Create("loose.svg#inner"), found));
  EXPECT_EQ(found, inner);
  int circular = 0, deep = 0;
  for (const std::string& line : Log) {
    // rfind starting at position 0 tests for a prefix. Two circular messages are expected, one for
    // main.svg asking for itself and one for a.svg asked for again by b.svg; the n series adds the
    // single depth message.
    circular += line.rfind("Circular resource reference: ", 0) == 0;
    deep += line.rfind("Resource references nested too deeply: ", 0) == 0;
  }
  EXPECT_EQ(circular, 2);
  EXPECT_EQ(deep, 1);
}

// A document that fails to load is tried and logged once, however many
// references name it; the external resource handler is still asked each
// time and can still supply it; Clear forgets the failures.
TEST_F(RootTest, DocumentsThatFailToLoadAreTriedOnce) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that overlap from sharing a folder.
  const fs::path dir = fs::temp_directory_path() / ("vekt-failed-loads-" + std::to_string(::getpid()));
  fs::create_directories(dir / "in");
  const auto write = [](const fs::path& aPath, const std::string& aText) { std::ofstream(aPath) << aText; };
  write(dir / "in" / "main.svg", std::string(kSvgOpen) + "<rect id='r'/></svg>");
  write(dir / "in" / "notsvg.svg", "plain text");
  write(dir / "in" / "broken.svg", std::string(kSvgOpen) + "<g id='g'>");
  // Well formed and holding the wanted element, so its place above the main document's folder is
  // what makes the reference fail.
  write(dir / "outside.svg", std::string(kSvgOpen) + "<g id='g'/></svg>");
  RefPtr<ISVGXMLDocument> main = Load("file:" + (dir / "in" / "main.svg").string(), "<rect id='r'/>");
  auto* referer = dynamic_cast<ISVGReferer*>(Element(main.get(), "r").get());

  // The number is how many log lines a thousand attempts may leave: none for a file that does not
  // exist, one for each of the others.
  const std::pair<const char*, size_t> cases[] = {
      {"missing.svg#g", 0}, {"notsvg.svg#g", 1}, {"broken.svg#g", 1}, {"../outside.svg#g", 1}};
  for (const auto& [name, lines] : cases) {
    // Emptied per case, so a count belongs to one name.
    Log.clear();
    RefPtr<ISVGElement> element;
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(Root->TryFindElement(referer, TSVGIri::Create(name), element));
    EXPECT_EQ(Log.size(), lines) << name;
  }
  EXPECT_EQ(Root->GetDocList().size(), 1u);
  EXPECT_EQ(Root->GetDoc(), main);

  int asked = 0;
  bool supply = false;
  Root->SetOnLoadExternalResource([&](ISVGReferer*, const TSVGIri&, TStream& aStream, TSVGMimeType&,
                                      bool& aLoaded) {
    ++asked;
    // Declining still ends in a failed lookup, because the file is already known to be bad. The
    // handler is nevertheless asked for both references, giving 2.
    if (!supply) return;
    const std::string text = std::string(kSvgOpen) + "<g id='g'/></svg>";
    aStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    aLoaded = true;
  });
  RefPtr<ISVGElement> element;
  EXPECT_FALSE(Root->TryFindElement(referer, TSVGIri::Create("notsvg.svg#g"), element));
  EXPECT_FALSE(Root->TryFindElement(referer, TSVGIri::Create("notsvg.svg#g"), element));
  EXPECT_EQ(asked, 2);
  supply = true;
  // A remembered failure must not block a handler that can now deliver the document.
  EXPECT_TRUE(Root->TryFindElement(referer, TSVGIri::Create("notsvg.svg#g"), element));
  EXPECT_EQ(Root->GetDoc(), main);

  // After Clear the file is read again (and fails again).
  Root->SetOnLoadExternalResource(nullptr);
  Root->Clear();
  main = Load("file:" + (dir / "in" / "main.svg").string(), "<rect id='r'/>");
  // The old pointer led into the document that the assignment to main has just released, so it is
  // fetched again from the new one.
  referer = dynamic_cast<ISVGReferer*>(Element(main.get(), "r").get());
  Log.clear();
  EXPECT_FALSE(Root->TryFindElement(referer, TSVGIri::Create("broken.svg#g"), element));
  // A remembered failure adds no message, so this one line shows that the file was really tried
  // again.
  EXPECT_EQ(Log.size(), 1u);
  fs::remove_all(dir);
}

TEST_F(RootTest, ElementsAndNodesAreCreatedInTheCurrentDocument) {
  // Without a current document there is nothing to create nodes in, so both calls give null.
  EXPECT_EQ(Root->CreateElement("rect"), nullptr);
  EXPECT_EQ(Root->CreateTextNode("t"), nullptr);
  Load("file:/d/a.svg", "");
  RefPtr<ISVGElement> title = Root->CreateElement("title");
  ASSERT_TRUE(title);
  EXPECT_TRUE(dynamic_cast<ISVGTitle*>(title.get())) << "the tag registry picks the class";
  EXPECT_EQ(title->GetNamespaceURI(), SSVGNamespaceURI);
  // The element belongs to the document but is not placed in its tree; inserting it is up to the
  // caller.
  EXPECT_EQ(title->GetParentNode(), nullptr);
  EXPECT_EQ(Root->CreateTextNode("words")->GetNodeValue(), "words");

  // The colour passed along is used as it stands, even for a paint of the current-colour kind. For
  // pkNone below the same colour is ignored.
  RefPtr<ISVGBrush> solid = Root->CreateBrush({pkCurrentColor, 0xFF102030});
  ASSERT_TRUE(dynamic_cast<ISVGSolidBrush*>(solid.get()));
  EXPECT_EQ(dynamic_cast<ISVGSolidBrush*>(solid.get())->GetColor(), 0xFF102030u);
  RefPtr<ISVGBrush> none = Root->CreateBrush({pkNone, 0xFF102030});
  EXPECT_EQ(none->GetKind(), bkNone);
  EXPECT_FALSE(dynamic_cast<ISVGSolidBrush*>(none.get()));
}

// ---------------------------------------------------------------------------
// Observers and animation

TEST_F(RootTest, ObserversAreToldInRegistrationOrder) {
  std::vector<std::string> log;
  RefPtr<TRecordingObserver> a = MakeRef<TRecordingObserver>("a", log);
  RefPtr<TRecordingObserver> b = MakeRef<TRecordingObserver>("b", log);
  Root->ObserverRegister(a.get());
  Root->ObserverRegister(b.get());
  // A second registration and a null observer are both ignored. Had the first been accepted, "a"
  // would appear twice for each event.
  Root->ObserverRegister(a.get());
  Root->ObserverRegister(nullptr);
  RefPtr<TTestRenderContext> timer = MakeRef<TTestRenderContext>(1, 1);
  Root->DoAnimationTimerConnect(timer.get());
  Root->DoAnimationTimerDisconnect(timer.get());
  Root->DoAnimationException(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1:sender", "b:1:sender", "a:2:sender", "b:2:sender",
                                           "a:3", "b:3"}));

  // An observer may leave while it is being told.
  log.clear();
  // The list changes in the middle of a round. In the expected log b is still told in that round,
  // and a is missing from the next.
  a->OnNotify = [&] { Root->ObserverUnRegister(a.get()); };
  Root->ObserversNotify(reFrameUpdate, nullptr);
  Root->ObserversNotify(reFrameUpdate, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a:0", "b:0", "b:0"}));
}

TEST_F(RootTest, AnimationCallsReadTheClockAndSeeksTellObservers) {
  std::vector<std::string> log;
  RefPtr<TRecordingObserver> observer = MakeRef<TRecordingObserver>("o", log);
  Root->ObserverRegister(observer.get());
  // The test root's clock is a plain field, so sample times are exact and do not depend on real
  // time.
  Root->Clock = 1234;
  Root->DoAnimationTimerSync();
  EXPECT_EQ(Root->GetAnimationSampleTime(), 1234u);
  // Without a document there are no frames to advance, and the animation time stays at 0.
  EXPECT_FALSE(Root->AnimationAdvanceFrame(40));
  EXPECT_EQ(Root->GetAnimationTime(), 0u);
  Root->SetAnimationTime(500);
  EXPECT_TRUE(log.empty()) << "nothing to seek without a document";

  Load("file:/d/a.svg", "");
  Root->Clock = 99;
  Root->DoAnimationTimerStart();
  EXPECT_EQ(Root->GetAnimationSampleTime(), 99u);
  EXPECT_FALSE(Root->AnimationTimerSync()) << "a document without animations schedules no frames";
  // The largest 32-bit time is still accepted as a seek and gives one notification, event 0,
  // without a sender.
  Root->SetAnimationTime(0xFFFFFFFFu);
  EXPECT_EQ(log, std::vector<std::string>{"o:0"});
}

// ---------------------------------------------------------------------------
// Render state

TEST_F(RootTest, RenderStateIsSavedAndRestored) {
  const TSVGMatrix scale = TSVGMatrix::CreateScaling(2, 3);
  const TSVGMatrix move = TSVGMatrix::CreateTranslation(10, 0);
  Root->CTMMultiply(scale);
  // Saved before the translation is multiplied in, so restoring must bring back the scaling alone.
  const TSVGMatrix saved = Root->CTMSave();
  Root->CTMMultiply(move);
  // The argument applies first: (1, 1) moves to (11, 1), then scales.
  const TSVGPoint p = TSVGMatrix::Multiply(TSVGPoint{1, 1}, Root->GetCTM());
  EXPECT_DOUBLE_EQ(p.X, 22);
  EXPECT_DOUBLE_EQ(p.Y, 3);
  // The mean of the squared scale factors under the root: (4 + 9) / 2 is 6.5, giving about 2.55.
  // The translation has no part in it.
  EXPECT_DOUBLE_EQ(Root->GetScaleHypot(), std::sqrt((4.0 + 9.0) / 2));
  Root->CTMRestore(saved);
  EXPECT_TRUE(Root->GetCTM().IsEqual(scale));
  Root->CTMSetIdentity();
  EXPECT_TRUE(Root->GetCTM().IsIdentity());

  Root->GetCSA()->SetCurFontSize(20);
  // The record has to be a copy. If it shared state with the live style, the change to 8 would
  // reach it and restoring could not bring back 20.
  const TSVGStyleAttributeRec style = Root->CSASave();
  Root->GetCSA()->SetCurFontSize(8);
  EXPECT_DOUBLE_EQ(Root->GetRefFontSize(), 8);
  Root->CSARestore(style);
  EXPECT_DOUBLE_EQ(Root->GetRefFontSize(), 20);

  const TSVGViewPortSettings settings = TSVGViewPortSettings::Init(
      SVGDim(1), SVGDim(2), SVGDim(3), SVGDim(4), TSVGRect::Create(0, 0, 5, 5),
      TSVGPreserveAspectRatio::InitDefault());
  // Taken before the new settings go in; the last check compares against this value.
  const TSVGViewPortSettings savedSettings = Root->CVPSSave();
  Root->CVPSSet(settings);
  EXPECT_TRUE(Root->GetCVPS().IsEqual(settings));
  Root->CVPSRestore(savedSettings);
  EXPECT_TRUE(Root->GetCVPS().IsEqual(savedSettings));

  Root->CBBoxSet(TSVGRect::Create(1, 1, 2, 2));
  const TSVGRect box = Root->CBBoxSave();
  Root->CBBoxSet(TSVGRect::Create(0, 0, 9, 9));
  Root->CBBoxRestore(box);
  EXPECT_EQ(Root->GetCBBox(), TSVGRect::Create(1, 1, 2, 2));

  const int32_t version = Root->Getversion();
  // Setting equal options must leave the version alone, while a real change raises it by one.
  Root->SetRenderOptions(Root->GetRenderOptions());
  EXPECT_EQ(Root->Getversion(), version);
  Root->SetRenderOptions({sroEvents});
  EXPECT_EQ(Root->Getversion(), version + 1);
}

TEST_F(RootTest, LengthsResolveAgainstTheCurrentViewport) {
  // Offset from the origin on purpose, with a size of 300 by 400. The reference length is the
  // square root of (300² + 400²) / 2, about 353.55, and a tenth of it is the 35.36 expected below.
  Root->CVPSet(TSVGRect::Create(10, 20, 310, 420));
  EXPECT_NEAR(Root->GetRefLength(), 353.5534, 1e-4);
  EXPECT_DOUBLE_EQ(Root->GetRefLeft(), 10);
  EXPECT_DOUBLE_EQ(Root->CalcDimAsLength(SVGDim(10, dimPerc)), 35.35533905932738);
  const TSVGRect r =
      Root->CalcDimRect(SVGDim(10, dimPerc), SVGDim(5), SVGDim(50, dimPerc), SVGDim(25, dimPerc));
  // The left edge is 10 percent of 300, 30, and the top 5. Adding half of 300 and a quarter of 400
  // gives right 180 and bottom 105; the viewport's own offset of 10 and 20 is not added.
  EXPECT_EQ(r, TSVGRect::Create(30, 5, 180, 105));
}

TEST_F(RootTest, UpdateRectanglesAreRoundedAndOnlyLimitPartialPaints) {
  // An undefined rectangle is dropped, so the list below holds just the second one.
  Root->InvalidateRect(TSVGRect::CreateUndefined());
  Root->InvalidateRect(TSVGRect::Create(0.5, 0.5, 9.7, 9.7));
  ASSERT_EQ(Root->GetUpdateRectList().size(), 1u);
  // Left and top go from 0.5 down to 0, right and bottom from 9.7 up to 10, so the rounded
  // rectangle still covers the requested area.
  EXPECT_EQ(Root->GetUpdateRectList()[0], TSVGRect::Create(0, 0, 10, 10));
  EXPECT_TRUE(Root->Invalidated(TSVGRect::Create(50, 50, 60, 60))) << "outside a paint";
}

TEST_F(RootTest, TheBufferStackReportsImbalance) {
  // With nothing pushed, asking for the context gives null, while asking for the buffer or popping
  // one throws.
  EXPECT_EQ(Root->GetCRC(), nullptr);
  EXPECT_THROW(Root->GetCRB(), platform::rtl::EListError);
  EXPECT_THROW(Root->PopBuffer(), platform::rtl::EListError);
  RefPtr<TTestRenderContext> rc = MakeRef<TTestRenderContext>(4, 4);
  // The new buffer draws straight into the given context, which is why the same object comes back.
  EXPECT_EQ(Root->PushCreateBuffer(rc.get()).get(), rc.get());
  EXPECT_EQ(Root->GetCRC().get(), rc.get());
  Root->PopBuffer();
  EXPECT_EQ(Root->GetCRC(), nullptr);
}

// ---------------------------------------------------------------------------
// Painting

TEST_F(RootTest, PaintsCountAGeometryVersionOnlyWhenBoundsOrViewportChange) {
  LoadPaintable("file:/d/a.svg", std::string(kSvgOpen) + "</svg>");
  RefPtr<TTestRenderContext> rc = MakeRef<TTestRenderContext>(10, 10);
  const TSVGRect bounds = TSVGRect::Create(0, 0, 10, 10);
  Root->SVGPaint(rc.get(), bounds);
  // The same bounds again, so the version stays at 1 and this paint is not marked as a full
  // render. The wider bounds below raise it to 2.
  Root->SVGPaint(rc.get(), bounds);
  EXPECT_EQ(Root->Getversion(), 1);
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 20, 10));
  EXPECT_EQ(Root->Getversion(), 2);
  ASSERT_EQ(SVG().PaintModes.size(), 3u);
  EXPECT_TRUE(SVG().PaintModes[0].Contains(rsFullrender));
  EXPECT_FALSE(SVG().PaintModes[1].Contains(rsFullrender));
  EXPECT_TRUE(SVG().PaintModes[2].Contains(rsFullrender));
  EXPECT_TRUE(Root->GetRenderMode().IsEmpty()) << "full render lasts one paint";
  EXPECT_EQ(Root->GetCVP(), TSVGRect::Create(0, 0, 20, 10));
  EXPECT_EQ(Root->GetCRC(), nullptr);

  // Measuring passes count a version each.
  Root->SetRenderMode({rsCalcCache});
  // The bounds match the previous paint, so the rise to 3 comes from the measuring mode and not
  // from a geometry change.
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 20, 10));
  EXPECT_EQ(Root->Getversion(), 3);
  EXPECT_FALSE(SVG().PaintModes[3].Contains(rsFullrender));
}

TEST_F(RootTest, TheRenderTreeDiagramIsKeptFromTheLastPaintThatAskedForIt) {
  LoadPaintable("file:/d/a.svg", std::string(kSvgOpen) + "</svg>");
  RefPtr<TTestRenderContext> rc = MakeRef<TTestRenderContext>(10, 10);
  // Asks for a diagram entry at each paint. Whether anything is kept depends on the root's option
  // and mode, which the three paints vary in turn.
  SVG().OnPaint = [](ISVGRoot* aRoot) { aRoot->WriteSchema(nullptr, nullptr, "svg", "info"); };
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 10, 10));
  EXPECT_EQ(Root->GetSchema(), "");
  Root->SetRenderOptions({sroSchema});
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 10, 10));
  const std::string schema = Root->GetSchema();
  EXPECT_NE(schema.find("svg"), std::string::npos);
  Root->SetRenderMode({rsCalcCache});
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 10, 10));
  EXPECT_EQ(Root->GetSchema(), "") << "measuring passes record nothing";
}

TEST_F(RootTest, EachUpdateRectangleIsPaintedOnceAndThenForgotten) {
  LoadPaintable("file:/d/a.svg", std::string(kSvgOpen) + "</svg>");
  RefPtr<TTestRenderContext> rc = MakeRef<TTestRenderContext>(100, 100);
  std::vector<bool> nearOrigin;
  SVG().OnPaint = [&](ISVGRoot* aRoot) {
    // Asks about one fixed area during each pass. It overlaps the first update rectangle and not
    // the second, hence true and then false.
    nearOrigin.push_back(aRoot->Invalidated(TSVGRect::Create(1, 1, 5, 5)));
  };
  Root->InvalidateRect(TSVGRect::Create(0, 0, 10, 10));
  Root->InvalidateRect(TSVGRect::Create(50, 50, 60, 60));
  Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 100, 100));
  EXPECT_EQ(nearOrigin, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Root->GetUpdateRectList().empty());
  // The limit ends with the paint; outside of one, any area counts as invalidated again.
  EXPECT_TRUE(Root->Invalidated(TSVGRect::Create(1, 1, 5, 5)));
}

TEST_F(RootTest, AFailingPaintLeavesTheRenderStateBalanced) {
  LoadPaintable("file:/d/a.svg", std::string(kSvgOpen) + "</svg>");
  RefPtr<TTestRenderContext> rc = MakeRef<TTestRenderContext>(10, 10);
  SVG().ThrowOnPaint = true;
  // Left pending to show that a failed paint does not use it up, unlike a successful one.
  Root->InvalidateRect(TSVGRect::Create(0, 0, 5, 5));
  EXPECT_THROW(Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 10, 10)), Exception);
  EXPECT_EQ(Root->GetCRC(), nullptr);
  EXPECT_TRUE(Root->GetRenderMode().IsEmpty());
  // This area lies outside the pending rectangle, so true means that the limit to that rectangle
  // was lifted on the way out.
  EXPECT_TRUE(Root->Invalidated(TSVGRect::Create(50, 50, 60, 60)));
  EXPECT_EQ(Root->GetUpdateRectList().size(), 1u) << "kept for the next paint";

  // An object that fails while painting into its own buffer.
  Root->PushCreateBuffer(rc.get());
  RefPtr<ISVG> svg = Root->GetSVG();
  EXPECT_THROW(Root->PaintBuffer(svg.get(), nullptr, nullptr, nullptr), Exception);
  // Beginning and ending a scene must balance even when the object throws, and the buffer on top
  // must be the caller's again.
  EXPECT_EQ(rc->GetBeginSceneCount(), 0);
  EXPECT_EQ(Root->GetCRC().get(), rc.get());
  Root->PopBuffer();
}

TEST_F(RootTest, AnObjectBufferIsCutByItsClipPathAndMask) {
  RefPtr<ISVGXMLDocument> doc = LoadPaintable(
      "file:/d/a.svg",
      std::string(kSvgOpen) + "<clipPath id='clip' tint='ff000000' area='0 0 5 10'/>"
                              "<mask id='mask' tint='ffffffff' area='0 0 10 5'/></svg>");
  RefPtr<TTestRenderContext> target = MakeRef<TTestRenderContext>(10, 10);
  RefPtr<ISVG> svg = Root->GetSVG();
  SVG().OnPaint = [](ISVGRoot* aRoot) {
    dynamic_cast<TTestRenderContext*>(aRoot->GetCRC().get())->FillRect(TSVGRect::Create(0, 0, 10, 10));
  };
  auto* clip = dynamic_cast<TTestClipPath*>(Element(doc.get(), "clip").get());
  auto* mask = dynamic_cast<TTestMask*>(Element(doc.get(), "mask").get());

  Root->PushCreateBuffer(target.get());
  // The object gets its own buffer over the same area as the target. Cutting it there leaves
  // whatever the target already holds untouched.
  RefPtr<ISVGRenderBuffer> own = MakeRef<TSVGRenderBuffer>(
      Root->GetCRB().get(), TSVGRect::Create(0, 0, 10, 10), csSRGB, true, true);
  Root->PushBuffer(own.get());
  Root->PaintBuffer(svg.get(), nullptr, clip, mask);
  // Painting clip path and mask uses the buffer stack too, so the object's own buffer has to be
  // back on top afterwards.
  EXPECT_EQ(Root->GetCRB(), own);
  // Takes the finished buffer off the stack and draws it onto the one below at full opacity; until
  // then the target has no pixels of the object.
  Root->PopBufferCompose(1.0);
  EXPECT_EQ(Root->GetCRC().get(), target.get());
  Root->PopBuffer();

  // The clip path is painted with the root's clip depth raised to 1 and the mask with it back at
  // 0. The counter must return to 0 afterwards.
  EXPECT_EQ(clip->ClipDepths, std::vector<int32_t>{1});
  EXPECT_EQ(mask->ClipDepths, std::vector<int32_t>{0});
  EXPECT_EQ(Root->GetClippathRendering(), 0);
  // (2, 2) lies in both halves. The two pixels below each fail one of them: x = 7 is right of the
  // clip path, y = 7 is under the mask.
  EXPECT_EQ(target->Bits()->Pixel(2, 2), 0xFF000000u);
  EXPECT_EQ(target->Bits()->Pixel(7, 2), 0u) << "outside the clip path";
  EXPECT_EQ(target->Bits()->Pixel(2, 7), 0u) << "outside the mask";
}

TEST_F(RootTest, SizesComeFromTheSvgElement) {
  RefPtr<TTestRenderContext> rc = MakeRef<TTestRenderContext>(10, 10);
  EXPECT_TRUE(Root->CalcIntrinsicSize(TSVGRect::Create(0, 0, 10, 10)).IsUndefined());
  EXPECT_TRUE(Root->CalcSizeScreen(rc.get(), TSVGRect::Create(0, 0, 10, 10)).IsUndefined());
  LoadPaintable("file:/d/a.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='50%' height='2in'></svg>");
  // A viewport unrelated to the measured container, to show that measuring neither uses it nor
  // leaves its own behind.
  Root->CVPSet(TSVGRect::Create(0, 0, 7, 7));
  // Half of the container's 300 is 150, and 2 inches at 96 units per inch are 192. The container's
  // height of 400 plays no part.
  EXPECT_EQ(Root->CalcIntrinsicSize(TSVGRect::Create(0, 0, 300, 400)),
            TSVGRect::Create(0, 0, 150, 192));
  EXPECT_EQ(Root->GetCVP(), TSVGRect::Create(0, 0, 7, 7)) << "the viewport is restored";
  EXPECT_EQ(Root->CalcSizeScreen(rc.get(), TSVGRect::Create(0, 0, 10, 10)), SVG().ScreenSize);
  EXPECT_EQ(Root->CalcSizeScreenChildren(rc.get(), TSVGRect::Create(0, 0, 10, 10)),
            SVG().ScreenSize);
  EXPECT_EQ(Root->GetCRC(), nullptr);
}

TEST_F(RootTest, SystemDefsAreMadeOnceAtTheEndOfTheSvgElement) {
  EXPECT_EQ(Root->GetSystemDefs(), nullptr);
  RefPtr<ISVGXMLDocument> doc =
      LoadPaintable("file:/d/a.svg", std::string(kSvgOpen) + "<g id='g'/></svg>");
  RefPtr<ISVGElement> defs = Root->GetSystemDefs();
  ASSERT_TRUE(defs);
  // A repeated call returns the same element and does not add another.
  EXPECT_EQ(Root->GetSystemDefs(), defs);
  EXPECT_EQ(defs->GetID(), "_sysdefs");
  EXPECT_EQ(defs->GetLocalName(), "defs");
  platform::xml::IXMLNodeList* children = Root->GetSVG()->GetChildNodes();
  ASSERT_EQ(children->GetCount(), 2);
  EXPECT_EQ(children->Get(1).get(), static_cast<IXMLNode*>(defs.get()));

  // Taken out of the tree by the application: a new one is made.
  children->Remove(children->Get(1));
  RefPtr<ISVGElement> again = Root->GetSystemDefs();
  EXPECT_NE(again, defs);
  EXPECT_EQ(children->GetCount(), 2);
}

TEST_F(RootTest, TraversalVisitsElementsBelowTheSvgElementInDocumentOrder) {
  LoadPaintable("file:/d/a.svg",
                std::string(kSvgOpen) +
                    "<g id='a'><rect id='b'/>text<title id='t'/></g><!--c--><rect id='c'/></svg>");
  std::vector<std::string> ids;
  // The text and the comment have no entry in the result, and neither has the svg element itself.
  // A parent comes before its children: a, then b and t, then c.
  Root->TraverseDepthFirst([&](ISVGElement* aElement) { ids.push_back(aElement->GetID()); });
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "t", "c"}));
}

// ---------------------------------------------------------------------------
// Parsing into a root

TEST_F(RootTest, TheParserAddsEachDocumentToTheRoot) {
  // The number sign is part of the file name. It must not be taken for the start of a fragment,
  // and the path has to come back unchanged.
  const std::string path =
      TempFile("parsed#1.svg", std::string(kSvgOpen) + "<rect id='fromfile'/></svg>");
  TSVGSaxParser parser;
  parser.Parse(path, Root.get(), nullptr);
  ASSERT_EQ(Root->GetDocList().size(), 1u);
  EXPECT_EQ(Root->GetIri().FilePath(), path);
  EXPECT_TRUE(Root->FindElement("fromfile"));

  TMemoryStream empty;
  parser.Parse(empty, Root.get(), nullptr);
  EXPECT_EQ(Root->GetDocList().size(), 1u) << "an empty stream makes no document";

  // Needed before the next parse, so that the document made from the lines becomes the current
  // one.
  Root->Clear();
  platform::rtl::TStringList lines;
  lines.Add(kSvgOpen);
  lines.Add("<g id='fromlines'/></svg>");
  parser.Parse(lines, Root.get());
  EXPECT_TRUE(Root->FindElement("fromlines"));
  // Text lines have no source name, so the document is left without one.
  EXPECT_TRUE(Root->GetIri().IsEmpty());
}

TEST_F(RootTest, TheParserRefusesIrisItCannotLoadAndKeepsTheDocument) {
  struct Case {
    const char* Iri;
    const char* Message;  // empty: loads
  };
  const Case cases[] = {
      {"data:image/svg+xml,%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg%22%2F%3E", ""},
      {"data:image/png;base64,iVBORw0KGgo=", "Invalid data mimetype"},
      {"https://example.org/a.svg", "Loading resources from internet is disabled."},
      {"#fragment", "Invalid Iri"},
  };
  for (const Case& c : cases) {
    // Gives each case an empty root, so the single document found afterwards is the one this case
    // made.
    Root->Clear();
    TSVGSaxParser parser;
    std::string message;
    try {
      // The refusals arrive as exceptions; message stays empty when the load succeeds.
      parser.ParseInternal(TSVGIri::Create(c.Iri), Root.get(), nullptr);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.Message) << c.Iri;
    // The document is in the list even when its content was refused, but it is then inactive, as
    // the next check shows.
    ASSERT_EQ(Root->GetDocList().size(), 1u) << c.Iri;
    EXPECT_EQ(Root->GetDoc()->GetActive(), message.empty()) << c.Iri;
  }
  // A root is required, since the parser has nowhere else to put the document.
  EXPECT_THROW(TSVGSaxParser().Parse("x", nullptr, nullptr), Exception);
}

// ---------------------------------------------------------------------------
// Paint servers

class PaintServerTest : public RootTest {
 protected:
  void SetUp() override {
    // The base has to run first, because it makes the root that everything below uses.
    RootTest::SetUp();
    Doc = LoadPaintable(
        "file:/d/a.svg",
        std::string(kSvgOpen) +
            "<linearGradient id='obb'/><linearGradient id='user' gradientUnits='userSpaceOnUse'/>"
            "<rect id='r' fill='url(#missing) #ff0000' stroke='url(#obb) #00ff00'"
            " stroke-width='2' clip-rule='evenodd'/>"
            "<rect id='none' fill='none' stroke='url(#user)' stroke-width='0'/>"
            "<rect id='grad' fill='url(#user)' stroke='url(#user)' stroke-width='3'/></svg>");
    Rc = MakeRef<TRecordingContext>();
    // Stays at the bottom of the buffer stack for the whole test, so paint set-ups reach the
    // recorder.
    Root->PushCreateBuffer(Rc.get());
  }
  void TearDown() override {
    // Popped while the root still exists. Popping an empty stack throws, so this also depends on
    // the test having left the stack balanced.
    Root->PopBuffer();
    RootTest::TearDown();
  }
  // Makes the attributes of that element the current style.
  void Style(const std::string& aID) {
    RefPtr<ISVGElement> element = Element(Doc.get(), aID);
    for (auto [name, type] : {std::pair{"fill", atFill}, std::pair{"stroke", atStroke},
                              std::pair{"stroke-width", atStrokeWidth},
                              std::pair{"clip-rule", atClipRule}}) {
      RefPtr<ISVGAttribute> attr;
      // The pointer is declared inside the loop, so an attribute that the element lacks does not
      // pass on the one found before it.
      element->TryGetAttribute(name, attr);
      Root->GetCSA()->SetAttribute(type, attr.get());
    }
  }
  void Fill(const TSVGRect& aBounds) {
    // The callback stands for the geometry. It just counts, because these tests are about the
    // brush that was set up before it.
    Root->PaintServerFill(nullptr, aBounds, [this](ISVGRenderContext*) { ++Rc->Draws; });
  }
  void Stroke(const TSVGRect& aBounds) {
    Root->PaintServerStroke(nullptr, aBounds, [this](ISVGRenderContext*) { ++Rc->Draws; });
  }

  // Keeps the loaded document at hand for Style, which looks up its elements by ID.
  RefPtr<ISVGXMLDocument> Doc;
  RefPtr<TRecordingContext> Rc;
};

TEST_F(PaintServerTest, UnresolvedServersFallBackToTheirColour) {
  // The fill names a server that does not exist; the stroke names one that exists but cannot be
  // used for every shape. Both carry a colour to fall back on.
  Style("r");
  Fill(TSVGRect::Create(0, 0, 10, 10));
  // A horizontal line has no height for a bounding-box gradient.
  Stroke(TSVGRect::Create(0, 5, 10, 5));
  ASSERT_EQ(Rc->Paints.size(), 2u);
  EXPECT_EQ(Rc->Paints[0].Color, 0xFFFF0000u);
  EXPECT_FALSE(Rc->Paints[0].Stroke);
  EXPECT_EQ(Rc->Paints[1].Color, 0xFF00FF00u);
  EXPECT_DOUBLE_EQ(Rc->Paints[1].Width, 2);
  EXPECT_EQ(Rc->Draws, 2);

  // The same stroke around an area uses the gradient.
  Stroke(TSVGRect::Create(0, 0, 10, 10));
  ASSERT_EQ(Rc->Paints.size(), 3u);
  EXPECT_TRUE(Rc->Paints[2].Gradient);
  EXPECT_TRUE(Rc->GetMatrix().IsIdentity()) << "the context's matrix is restored";
}

TEST_F(PaintServerTest, NoneAndZeroWidthPaintNothing) {
  Style("none");
  // A fill of "none" and a stroke width of 0 both end before any brush is set, so the geometry
  // callback is not run either.
  Fill(TSVGRect::Create(0, 0, 10, 10));
  Stroke(TSVGRect::Create(0, 0, 10, 10));
  EXPECT_TRUE(Rc->Paints.empty());
  EXPECT_EQ(Rc->Draws, 0);

  // Back to a style without attributes, where a fill is still painted and a stroke is not.
  Root->GetCSA()->Init();
  Fill(TSVGRect::Create(0, 0, 10, 10));
  Stroke(TSVGRect::Create(0, 0, 10, 10));
  ASSERT_EQ(Rc->Paints.size(), 1u) << "black fill, no stroke without attributes";
  EXPECT_EQ(Rc->Paints[0].Color, 0xFF000000u);
}

TEST_F(PaintServerTest, GradientsMakeTheBrushAndClipPathsOnlyCoverage) {
  Style("grad");
  Fill(TSVGRect::Create(0, 0, 10, 10));
  // The same kind of flat line that makes a bounding-box gradient fall back, here with a gradient
  // in user-space units.
  Stroke(TSVGRect::Create(0, 5, 10, 5));
  ASSERT_EQ(Rc->Paints.size(), 2u);
  EXPECT_TRUE(Rc->Paints[0].Gradient);
  EXPECT_TRUE(Rc->Paints[1].Gradient) << "user-space units need no area";

  Rc->Paints.clear();
  Style("r");
  // While the count is raised, painting yields coverage and not colour. It must be lowered again,
  // or later paints would be treated as clip paths too.
  Root->ClippathRenderingInc();
  Fill(TSVGRect::Create(0, 0, 10, 10));
  Stroke(TSVGRect::Create(0, 0, 10, 10));
  Root->ClippathRenderingDec();
  // The stroke leaves no record and the fill ignores its red and its server: it is opaque white
  // with the even-odd rule, taken from clip-rule.
  ASSERT_EQ(Rc->Paints.size(), 1u);
  EXPECT_EQ(Rc->Paints[0].Color, 0xFFFFFFFFu);
  EXPECT_EQ(Rc->Paints[0].Rule, frEvenOdd);
  EXPECT_DOUBLE_EQ(Rc->Paints[0].Opacity, 1);
}

TEST_F(PaintServerTest, PatternsAreCutToTheShape) {
  Doc = LoadPaintable("file:/d/p.svg",
                      std::string(kSvgOpen) +
                          "<pattern id='p' tint='ff0000ff' area='0 0 20 20'/>"
                          "<pattern id='empty' empty='' tint='ff0000ff' area='0 0 20 20'/>"
                          "<rect id='r' fill='url(#p)'/><rect id='e' fill='url(#empty) #ff0000'/></svg>");
  // The set-up has already made another document current, so this one must be selected before its
  // patterns can be referred to.
  ASSERT_TRUE(Root->SelectDoc(TSVGIri::Create("file:/d/p.svg")));
  // Starts from transparent pixels, so a 0 below means that nothing was painted there.
  Rc->Clear(0);
  Style("r");
  // The shape covers the top-left quarter of its 6 x 6 bounds.
  Root->PaintServerFill(nullptr, TSVGRect::Create(2, 2, 8, 8), [](ISVGRenderContext* aRC) {
    // Covers 2 to 5 of bounds that run from 2 to 8. The pattern alone would fill the whole 20 by
    // 20 context, so (3, 3) is painted while (6, 6) and (10, 10) must stay clear.
    aRC->FillRect(TSVGRect::Create(2, 2, 5, 5));
  });
  EXPECT_EQ(Rc->Bits()->Pixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(Rc->Bits()->Pixel(6, 6), 0u) << "inside the bounds, outside the shape";
  EXPECT_EQ(Rc->Bits()->Pixel(10, 10), 0u);
  // The pattern is prepared in buffers of its own, which must be gone from the stack when the fill
  // returns.
  EXPECT_EQ(Root->GetCRC().get(), Rc.get());
  EXPECT_TRUE(Rc->Paints.empty()) << "the target itself gets no paint";

  Style("e");
  Fill(TSVGRect::Create(0, 0, 10, 10));
  ASSERT_EQ(Rc->Paints.size(), 1u);
  EXPECT_EQ(Rc->Paints[0].Color, 0xFFFF0000u) << "an empty pattern falls back";
}

}  // namespace
}  // namespace vekt::test

#pragma GCC diagnostic pop
