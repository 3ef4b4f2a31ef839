#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Common/Elements/RenderToContext.h"
#include "Common/Elements/ShapesPath.h"
#include "Common/Render/Brushes.h"
#include "tests/Common/Elements/objects_fixture.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt::test {
namespace {

constexpr double kPi = std::numbers::pi;

// A marker that records every instance it is asked for and stands for a
// 4 x 4 square centred on its origin. Its content (child shapes) is painted
// under its own cache, so that shapes in it see the marker on their path.
class TTestMarker : public TSVGObject, public virtual ISVGMarker {
 public:
  using TSVGObject::TSVGObject;
  static constexpr TAlphaColor kColor = 0xFFFFFF00;

  struct TCall {
    std::string Op;
    TSVGMatrix Matrix;
    ISVGObjectCache* ParentCache;
    bool Buffered;
    TSVGBoundsInclusionSet Bounds;
  };
  std::vector<TCall> Calls;

  void AfterConstruction() override {
    TSVGObject::AfterConstruction();
    SetElementType(elMarker);
  }
  int Count(const std::string& aOp) const {
    int count = 0;
    for (const TCall& call : Calls) count += call.Op == aOp;
    return count;
  }
  // The square in device space for the instance placed last.
  TSVGRect Square(ISVGRoot* aRoot) {
    return TransformRect(TSVGRect::Create(-2, -2, 2, 2), TSVGMatrix::Multiply(FMatrix, aRoot->GetCTM()));
  }

  void PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) override {
    Calls.push_back({"paint", FMatrix, aParentCache, aBuffered, {}});
    RefPtr<ISVGObjectCache> cache = ObjectCacheFindOrCreate(aParentCache);
    // What a painted element's cache does: its box reaches every ancestor.
    cache->SetScreenBBox(Square(aRoot));
    cache->ScreenBBoxAdd(Square(aRoot));
    if (RefPtr<ISVGRenderContext> rc = aRoot->GetCRC()) {
      const TSVGMatrix saved = rc->GetMatrix();
      rc->MultiplyMatrix(TSVGMatrix::Multiply(FMatrix, aRoot->GetCTM()));
      rc->ApplyFill(MakeRef<TSVGSolidBrush>(kColor).get(), 1, 1, frNonZero);
      rc->FillRect(TSVGRect::Create(-2, -2, 2, 2));
      rc->SetMatrix(saved);
    }
    const TSVGMatrix ctm = aRoot->CTMSave();
    aRoot->CTMMultiply(FMatrix);
    TXMLNodeList* children = ChildList();
    for (int i = 0; i < children->GetCount(); ++i) {
      if (auto* child = dynamic_cast<ISVGObject*>(children->NodeAt(i)))
        child->PaintIndirect(aRoot, aBuffered, cache.get());
    }
    aRoot->CTMRestore(ctm);
  }
  TSVGRect CalcBBoxScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                  TSVGBoundsInclusionSet aBounds) override {
    Calls.push_back({"bbox", FMatrix, aParentCache, false, aBounds});
    return Square(aRoot);
  }
  TSVGRect CalcSizeScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override {
    Calls.push_back({"size", FMatrix, aParentCache, false, {}});
    return Square(aRoot);
  }
  RefPtr<ISVGObject> ObjectAtPtIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, const TSVGPoint& aPt,
                                        bool) override {
    Calls.push_back({"hit", FMatrix, aParentCache, false, {}});
    return Square(aRoot).ContainsPoint(aPt) ? RefPtr<ISVGObject>(this) : nullptr;
  }
  void EventCaptureIndirect(ISVGRoot*, ISVGObjectCache* aParentCache) override {
    Calls.push_back({"event", FMatrix, aParentCache, false, {}});
  }
  void SMILAnimationPrepare() override {
    TSVGObject::SMILAnimationPrepare();
    Calls.push_back({"prepare", FMatrix, nullptr, false, {}});
  }

  TSVGMarkerOrient GetOrient() override {
    const std::string text = GetAttribute("orient");
    if (text == "auto") return TSVGMarkerOrient::Init(motAuto, 0);
    if (text == "auto-start-reverse") return TSVGMarkerOrient::Init(motAutoStartReverse, 0);
    return TSVGMarkerOrient::Init(motAngle, text.empty() ? 0 : std::stod(text));
  }
  void SetMarkerMatrix(const TSVGMatrix& aValue) override { FMatrix = aValue; }
  TSVGMatrix GetMarkerMatrix() override { return FMatrix; }
  TSVGDimension GetMarkerHeight() override { return SVGDimZero(); }
  TSVGMarkerUnits GetMarkerUnits() override { return TSVGMarkerUnits{}; }
  TSVGDimension GetMarkerWidth() override { return SVGDimZero(); }
  TSVGPreserveAspectRatio GetPreserveAspectRatio() override { return TSVGPreserveAspectRatio::InitDefault(); }
  TSVGDimension GetRefX() override { return SVGDimZero(); }
  TSVGDimension GetRefY() override { return SVGDimZero(); }
  TSVGRect GetViewBox() override { return TSVGRect::CreateUndefined(); }
  void SetMarkerHeight(const TSVGDimension&) override {}
  void SetMarkerUnits(TSVGMarkerUnits) override {}
  void SetMarkerWidth(const TSVGDimension&) override {}
  void SetOrient(const TSVGMarkerOrient&) override {}
  void SetPreserveAspectRatio(const TSVGPreserveAspectRatio&) override {}
  void SetRefX(const TSVGDimension&) override {}
  void SetRefY(const TSVGDimension&) override {}
  void SetViewBox(const TSVGRect&) override {}
  TSVGDimension GetX() override { return SVGDimZero(); }
  TSVGDimension GetY() override { return SVGDimZero(); }
  void SetX(const TSVGDimension&) override {}
  void SetY(const TSVGDimension&) override {}

 private:
  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
};

void ExpectNear(const TSVGRect& aActual, const TSVGRect& aExpected, double aTolerance = 1e-9) {
  EXPECT_NEAR(aActual.Left, aExpected.Left, aTolerance);
  EXPECT_NEAR(aActual.Top, aExpected.Top, aTolerance);
  EXPECT_NEAR(aActual.Right, aExpected.Right, aTolerance);
  EXPECT_NEAR(aActual.Bottom, aExpected.Bottom, aTolerance);
}

void ExpectMatrix(const TSVGMatrix& aActual, const TSVGPoint& aVertex, double aAngle) {
  const TSVGMatrix expected = SVGMarkerMatrix(aVertex, aAngle);
  EXPECT_NEAR(aActual.m11, expected.m11, 1e-9);
  EXPECT_NEAR(aActual.m12, expected.m12, 1e-9);
  EXPECT_NEAR(aActual.m21, expected.m21, 1e-9);
  EXPECT_NEAR(aActual.m22, expected.m22, 1e-9);
  EXPECT_NEAR(aActual.m31, expected.m31, 1e-9);
  EXPECT_NEAR(aActual.m32, expected.m32, 1e-9);
}

// Paths of the back end the render contexts draw.
class TShapesRoot : public TObjectsRoot {
 public:
  RefPtr<ISVGPathData> CreatePathData() override { return MakeRef<TSVGPathDataD2D>(); }
  RefPtr<ISVGPathDataList> CreatePathDataList() override { return MakeRef<TSVGPathDataListD2D>(); }
};

class ShapesPathTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    Root = MakeRef<TShapesRoot>();
    TSVGXMLDocument::ClassRegisterDocBinding("vekt-marker", platform::xml::XMLNodeClassOf<TTestMarker>,
                                             SSVGNamespaceURI);
  }
  void TearDown() override {
    TSVGXMLDocument::ClassRegisterDocBinding("vekt-marker", nullptr, SSVGNamespaceURI);
    ObjectsTest::TearDown();
  }

  // The state a measuring entry of the root sets up, with the element's
  // own style current.
  void StartMeasure(const std::string& aID, const TSVGMatrix& aCTM = TSVGMatrix::CreateIdentity()) {
    Root->GetCSA()->Init();
    Root->CTMRestore(aCTM);
    Root->CVPSet(TSVGRect::Create(0, 0, kSize, kSize));
    Get(aID).ApplyStyle(Root.get(), Root->CSASave());
  }
  // The loaded document rendered whole into a new context; null when the
  // scene cannot begin.
  RefPtr<TSVGContextD2dWic> RenderDocument() {
    RefPtr<TSVGContextD2dWic> rc = NewContext();
    if (!rc->BeginScene()) return nullptr;
    rc->Clear(0);
    SVGRenderToRenderContext(Root.get(), rc.get(), kSize, kSize, TSVGRenderOptions{}, false, arXMidYMid, arMeet);
    rc->EndScene();
    return rc;
  }
  TSVGRect BBox(const std::string& aID, TSVGBoundsInclusionSet aBounds) {
    StartMeasure(aID);
    return Get(aID).CalcBBox(Root.get(), aBounds);
  }
  TSVGRect BBoxCTM(const std::string& aID, TSVGBoundsInclusionSet aBounds, const TSVGMatrix& aCTM) {
    StartMeasure(aID, aCTM);
    return Get(aID).CalcBBoxCTM(Root.get(), aBounds);
  }
  TTestMarker& Marker(const std::string& aID) { return Get<TTestMarker>(aID); }
};

// ---------------------------------------------------------------------------
// Geometry

TEST_F(ShapesPathTest, LineBoundsCoverTheButtCappedStroke) {
  Load("<line id='h' x2='10' stroke='red' stroke-width='4'/>"
       "<line id='v' y2='10' stroke='red' stroke-width='4'/>"
       "<line id='d' x1='0' y1='0' x2='30' y2='40' stroke='red' stroke-width='10'/>"
       "<line id='dot' x1='5' y1='5' x2='5' y2='5' stroke='red' stroke-width='4'/>"
       "<line id='unstroked' x2='10' stroke-width='4'/>"
       "<line id='percent' x1='25%' y1='50%' x2='100%' y2='50%'/>"
       "<line id='round' x2='10' stroke='red' stroke-width='4' stroke-linecap='round'/>"
       "<line id='square' x2='10' stroke='red' stroke-width='4' stroke-linecap='square'/>"
       "<line id='slant' x1='0' y1='0' x2='30' y2='40' stroke='red' stroke-width='10' stroke-linecap='square'/>");
  struct TCase {
    const char* ID;
    TSVGBoundsInclusionSet Bounds;
    TSVGRect Expected;
  };
  const TCase cases[] = {
      {"h", {biFill, biStroke}, TSVGRect::Create(0, -2, 10, 2)},
      {"h", {biFill}, TSVGRect::Create(0, 0, 10, 0)},
      // A line has no fill: the box is there without biFill too.
      {"h", {biStroke}, TSVGRect::Create(0, -2, 10, 2)},
      {"v", {biFill, biStroke}, TSVGRect::Create(-2, 0, 2, 10)},
      // Half width 5 across a 3-4-5 direction.
      {"d", {biFill, biStroke}, TSVGRect::Create(-4, -3, 34, 43)},
      {"dot", {biFill, biStroke}, TSVGRect::Create(5, 5, 5, 5)},
      {"unstroked", {biFill, biStroke}, TSVGRect::Create(0, 0, 10, 0)},
      {"percent", {biFill}, TSVGRect::Create(16, 32, 64, 32)},
      {"round", {biFill, biStroke}, TSVGRect::Create(-2, -2, 12, 2)},
      {"square", {biFill, biStroke}, TSVGRect::Create(-2, -2, 12, 2)},
      // A square cap's corners on a 3-4-5 slant: 5 along plus 5 across.
      {"slant", {biFill, biStroke}, TSVGRect::Create(-7, -7, 37, 47)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ID);
    ExpectNear(BBox(c.ID, c.Bounds), c.Expected);
  }
  // Under a quarter turn the stroke box turns with the line; without the
  // stroke only the end points count.
  const TSVGMatrix rotate = TSVGMatrix::CreateRotation(kPi / 2);
  ExpectNear(BBoxCTM("h", {biFill, biStroke}, rotate), TSVGRect::Create(-2, 0, 2, 10));
  ExpectNear(BBoxCTM("d", {biFill}, rotate), TSVGRect::Create(-40, 0, 0, 30));
  EXPECT_FALSE(Get("dot").IsEmpty(Root.get()));

  auto& line = Get<TSVGLine>("d");
  EXPECT_EQ(line.GetX2().DimValue, 30);
  line.SetX2(SVGDim(50, dimPx));
  EXPECT_EQ(line.GetAttribute("x2"), "50px");
  EXPECT_EQ(line.GetX2().DimValue, 50);
}

TEST_F(ShapesPathTest, PathShapeBoundsFollowTheMatrixScaleWhateverItsTurn) {
  Load("<path id='p' d='M0,0 L10,0 L10,10' stroke='red' stroke-width='2'/>"
       "<polyline id='pl' points='0,0 10,0 10,10' stroke='none'/>"
       "<polygon id='pg' points='5,5 15,5 15,25' stroke='red' stroke-width='2'/>"
       "<path id='pct' d='M0,0 L10,0' stroke='red' stroke-width='10%'/>");
  ExpectNear(BBox("p", {biFill, biStroke}), TSVGRect::Create(-1, -1, 11, 11));
  ExpectNear(BBox("p", {biFill}), TSVGRect::Create(0, 0, 10, 10));
  EXPECT_TRUE(RectIsUndefined(BBox("p", {biStroke, biMarkers})));
  ExpectNear(BBox("pl", {biFill, biStroke}), TSVGRect::Create(0, 0, 10, 10));
  ExpectNear(BBox("pg", {biFill, biStroke}), TSVGRect::Create(4, 4, 16, 26));
  // A percentage width resolves along each axis (the viewport is square).
  ExpectNear(BBox("pct", {biFill, biStroke}), TSVGRect::Create(-3.2, -3.2, 13.2, 3.2));
  // The painted size holds the mitered corner, whose tip lies half the
  // width times the square root of 2 from the vertex.
  StartMeasure("p");
  const double tip = std::numbers::sqrt2;
  ExpectNear(Get("p").CalcSize(Root.get()), TSVGRect::Create(-tip, -tip, 10 + tip, 10 + tip));

  // The stroke growth keeps its size under rotations and flips.
  struct TCase {
    const char* Name;
    TSVGMatrix CTM;
    TSVGRect Expected;
  };
  const TCase cases[] = {
      {"scale", TSVGMatrix::CreateScaling(2, 3), TSVGRect::Create(-2, -3, 22, 33)},
      {"quarter turn", TSVGMatrix::CreateRotation(kPi / 2), TSVGRect::Create(-11, -1, 1, 11)},
      {"flip", TSVGMatrix::CreateScaling(-2, 1), TSVGRect::Create(-22, -1, 2, 11)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectNear(BBoxCTM("p", {biFill, biStroke}, c.CTM), c.Expected);
  }
}

TEST_F(ShapesPathTest, GeometryAttributesAndPathDataLists) {
  Load("<path id='p' d='M0,0 L10,0'/><path id='nod'/><path id='blank' d=''/>"
       "<polyline id='pl' points='0,0 10,0 10,10'/><polygon id='pg' points='0,0 10,0 10,10'/>"
       "<path id='bad' d='M0,0 L10,0 L10,10 L5'/>");
  auto& path = Get<TSVGPath>("p");
  EXPECT_EQ(path.GetD(), "M0,0 L10,0");
  EXPECT_FALSE(path.IsEmpty(Root.get()));
  EXPECT_TRUE(Get("nod").IsEmpty(Root.get()));
  EXPECT_FALSE(Get("blank").IsEmpty(Root.get()));
  EXPECT_EQ(Get<TSVGPath>("nod").GetPathDataList(Root.get()), nullptr);
  EXPECT_EQ(Get<TSVGPath>("blank").GetPathDataList(Root.get())->GetCount(), 0);
  EXPECT_EQ(Get("p").GetElementType(), elPath);
  EXPECT_EQ(Get("pl").GetElementType(), elPolyline);
  EXPECT_EQ(Get("pg").GetElementType(), elPolygon);
  EXPECT_EQ(Get<TSVGPolyLine>("pl").GetPoints(), "0,0 10,0 10,10");

  // The list is built once and kept until the text changes.
  RefPtr<ISVGPathDataList> first = path.GetPathDataList(Root.get());
  ASSERT_TRUE(first);
  EXPECT_EQ(path.GetPathDataList(Root.get()), first);
  EXPECT_EQ(path.GetPathDataList(), first);
  path.SetD("M0,0 L20,30");
  RefPtr<ISVGPathDataList> second = path.GetPathDataList(Root.get());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetBounds(), TSVGRect::Create(0, 0, 20, 30));
  // Removed, the attribute takes its geometry along, also after it was read.
  path.SetAttribute("d", std::nullopt);
  EXPECT_EQ(path.GetPathDataList(Root.get()), nullptr);
  Get<elements::TSVGPolygon>("pg").GetPathDataList(Root.get());
  Get("pg").SetAttribute("points", std::nullopt);
  EXPECT_EQ(Get<elements::TSVGPolygon>("pg").GetPathDataList(Root.get()), nullptr);
  Get("pg").SetAttribute("points", std::string("0,0 10,0 10,10"));

  // A list handed in replaces the geometry.
  RefPtr<ISVGPathDataList> list = Root->CreatePathDataList();
  list->ParseSVGPathString("M1,2 L3,4");
  Get<TSVGPath>("nod").SetPathDataList(Root.get(), list.get());
  EXPECT_FALSE(Get("nod").IsEmpty(Root.get()));
  EXPECT_EQ(Get<TSVGPath>("nod").GetPathDataList(Root.get())->GetBounds(), TSVGRect::Create(1, 2, 3, 4));

  // Polygons close, polylines do not.
  EXPECT_EQ(Get<elements::TSVGPolygon>("pg").GetPathDataList(Root.get())->GetItem(0)->GetSVGPathString(),
            "M0,0 L10,0 L10,10 Z ");
  EXPECT_EQ(Get<TSVGPolyLine>("pl").GetPathDataList(Root.get())->GetItem(0)->GetSVGPathString(),
            "M0,0 L10,0 L10,10 ");

  // Text with an error keeps what was read before it, and says so once.
  std::vector<std::string> log;
  Root->SetOnLogMsg([&log](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { log.push_back(aMsg); });
  auto& bad = Get<TSVGPath>("bad");
  RefPtr<ISVGPathDataList> partial = bad.GetPathDataList(Root.get());
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->GetBounds(), TSVGRect::Create(0, 0, 10, 10));
  EXPECT_EQ(bad.GetPathDataList(Root.get()), partial);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("M0,0 L10,0 L10,10 L5"), std::string::npos) << log[0];
}

TEST_F(ShapesPathTest, PointTestsInUserSpace) {
  Load("<path id='nested' d='M0,0 H30 V30 H0 Z M10,10 H20 V20 H10 Z' stroke-width='2'/>"
       "<path id='evenodd' d='M0,0 H30 V30 H0 Z M10,10 H20 V20 H10 Z' fill-rule='evenodd'/>"
       "<line id='line' x1='0' y1='0' x2='10' y2='0' stroke-width='4'/>"
       "<polygon id='triangle' points='0,0 10,0 10,10' stroke-width='2'/>");
  struct TCase {
    const char* ID;
    TSVGPoint Point;
    bool Fill;
    bool Stroke;
  };
  const TCase cases[] = {
      {"nested", {15, 15}, true, false},
      {"nested", {5, 5}, true, false},
      {"nested", {40, 15}, false, false},
      {"nested", {15, 0.9}, true, true},
      {"nested", {15, -0.9}, false, true},
      {"nested", {15, -1.1}, false, false},
      {"evenodd", {15, 15}, false, false},
      {"evenodd", {5, 5}, true, false},
      // A line: within half the stroke width of the segment, never filled.
      {"line", {5, 1.9}, false, true},
      {"line", {5, -2.1}, false, false},
      {"line", {11.5, 0}, false, true},
      {"line", {10, 2.1}, false, false},
      // The closing edge of a polygon is stroked like the others.
      {"triangle", {4, 5}, false, true},
      {"triangle", {5, -0.9}, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.ID) + " at " + std::to_string(c.Point.X) + "," + std::to_string(c.Point.Y));
    StartMeasure(c.ID);
    EXPECT_EQ(Get(c.ID).PointInFill(Root.get(), c.Point), c.Fill);
    EXPECT_EQ(Get(c.ID).PointInStroke(Root.get(), c.Point), c.Stroke);
  }
}

TEST_F(ShapesPathTest, PointerFindsLinesAndStrokesInScaledGroups) {
  Load("<g id='g' transform='scale(2)'>"
       "<path id='p' d='M0,0 L20,0' fill='none' stroke='red' stroke-width='2'/></g>"
       "<line id='l' x1='0' y1='40' x2='40' y2='40' stroke='red' stroke-width='4'/>"
       "<line id='unstroked' x1='0' y1='50' x2='40' y2='50' stroke-width='4'/>");
  RefPtr<TSVGContextD2dWic> rc = NewContext();
  EXPECT_TRUE(rc->BeginScene());
  Walk(rc.get(), [&] {
    for (const char* id : {"g", "l", "unstroked"}) Get(id).Paint(Root.get(), false, nullptr);
  });
  rc->EndScene();

  ISVGObject* path = &Get("p");
  ISVGObject* line = &Get("l");
  struct TCase {
    const char* ID;
    TSVGPoint Point;
    ISVGObject* Expected;
  };
  const TCase cases[] = {
      // The group's matrix maps the point once: 1.5 device units is 0.75
      // user units from the path, inside its half width of 1.
      {"g", {30, 1.5}, path},
      {"g", {30, 2.5}, nullptr},
      // A line with the default fill is found on its stroke.
      {"l", {20, 41.5}, line},
      {"l", {20, 42.5}, nullptr},
      {"unstroked", {20, 50}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.ID) + " at " + std::to_string(c.Point.Y));
    EXPECT_EQ(Get(c.ID).ObjectAtPt(Root.get(), nullptr, c.Point, false).get(), c.Expected);
  }

  // Events reach the line too.
  Root->Events->Point = {20, 41};
  Get("l").EventCapture(Root.get(), nullptr);
  EXPECT_EQ(Root->Events->GetTarget().get(), static_cast<ISVGElement*>(&Get("l")));
}

// ---------------------------------------------------------------------------
// Markers

TEST_F(ShapesPathTest, MarkerInstancesPerPositionAndOrient) {
  Load("<vekt-marker id='s' orient='auto'/><vekt-marker id='m' orient='auto'/>"
       "<vekt-marker id='e' orient='auto'/><vekt-marker id='fixed' orient='90'/>"
       "<vekt-marker id='rev' orient='auto-start-reverse'/><vekt-box id='box'/>"
       "<path id='p' d='M0,0 L10,0 L10,10' marker-start='url(#s)' marker-mid='url(#m)' marker-end='url(#e)'/>"
       "<path id='closed' d='M0,0 L10,0 L10,10 Z' marker-mid='url(#m)' marker-end='url(#e)'/>"
       "<path id='f' d='M0,0 L10,0 L10,10' marker='url(#fixed)'/>"
       "<line id='l' x1='0' y1='0' x2='10' y2='10' marker='url(#rev)'/>"
       "<line id='fallback' x2='10' marker='url(#s)' marker-start='url(#box)'/>");
  for (const char* id : {"p", "closed", "f", "l", "fallback"}) Paint(id);

  auto& start = Marker("s");
  auto& mid = Marker("m");
  auto& end = Marker("e");
  ISVGObjectCache* pathCache = Get("p").GetCurCache().get();
  // Path p's start, then both ends of the line whose marker-start names
  // an element that is not a marker.
  ASSERT_EQ(start.Count("paint"), 3);
  ExpectMatrix(start.Calls[0].Matrix, {0, 0}, 0);
  EXPECT_EQ(start.Calls[0].ParentCache, pathCache);
  ExpectMatrix(start.Calls[1].Matrix, {0, 0}, 0);
  ExpectMatrix(start.Calls[2].Matrix, {10, 0}, 0);

  // p: one mid at the corner; closed: mids at both corners, the end on the
  // subpath start along the closing segment.
  ASSERT_EQ(mid.Count("paint"), 3);
  ExpectMatrix(mid.Calls[0].Matrix, {10, 0}, kPi / 4);
  ExpectMatrix(mid.Calls[1].Matrix, {10, 0}, kPi / 4);
  ExpectMatrix(mid.Calls[2].Matrix, {10, 10}, std::atan2((1 - std::sqrt(0.5)) / 2, -std::sqrt(0.5) / 2));
  ASSERT_EQ(end.Count("paint"), 2);
  ExpectMatrix(end.Calls[0].Matrix, {10, 10}, kPi / 2);
  ExpectMatrix(end.Calls[1].Matrix, {0, 0}, -3 * kPi / 4);

  // A fixed orient ignores the path.
  auto& fixed = Marker("fixed");
  ASSERT_EQ(fixed.Count("paint"), 3);
  for (const TTestMarker::TCall& call : fixed.Calls) EXPECT_NEAR(call.Matrix.m12, 1, 1e-12);

  // marker alone on a line: both ends at the line's angle, the start one
  // turned round by auto-start-reverse.
  auto& reverse = Marker("rev");
  ASSERT_EQ(reverse.Count("paint"), 2);
  ExpectMatrix(reverse.Calls[0].Matrix, {0, 0}, kPi / 4 + kPi);
  ExpectMatrix(reverse.Calls[1].Matrix, {10, 10}, kPi / 4);
}

TEST_F(ShapesPathTest, MarkerReferencesResolveLateAndFollowChanges) {
  Load("<vekt-marker id='later-not-yet'/><vekt-marker id='other'/>"
       "<line id='l' x2='10' marker-end='url(#later)'/>");
  Paint("l");
  auto& line = Get<TSVGLine>("l");
  StartMeasure("l");
  EXPECT_EQ(line.GetRefMarkerEnd(Root.get()), nullptr);

  // The element gets the id later: the next request finds it.
  Get("later-not-yet").SetAttribute("id", "later");
  Paint("l");
  EXPECT_EQ(Marker("later").Count("paint"), 1);

  // A changed reference is resolved anew; the old marker's instances are
  // dropped from its caches.
  EXPECT_EQ(Marker("later").GetCacheList().size(), 1u);
  line.SetAttribute("marker-end", "url(#other)");
  Paint("l");
  EXPECT_EQ(Marker("later").Count("paint"), 1);
  EXPECT_TRUE(Marker("later").GetCacheList().empty());
  EXPECT_EQ(Marker("other").Count("paint"), 1);
  StartMeasure("l");
  EXPECT_EQ(line.GetRefMarkerEnd(Root.get()).get(), static_cast<ISVGMarker*>(&Marker("other")));
  EXPECT_EQ(line.GetRefMarkerStart(Root.get()), nullptr);

  line.SMILAnimationPrepare();
  EXPECT_EQ(Marker("other").Count("prepare"), 1);
}

TEST_F(ShapesPathTest, MarkersInBoundsSizesHitsAndEvents) {
  Load("<vekt-marker id='m'/>"
       "<path id='p' d='M10,10 L30,10' fill='none' stroke='red' marker='url(#m)'/>");
  Paint("p");
  auto& marker = Marker("m");
  ISVGObjectCache* cache = Get("p").GetCurCache().get();

  // The markers' squares reach 2 beyond the end points.
  Root->GetCSA()->Init();
  Root->CTMSetIdentity();
  ExpectNear(Get("p").CalcBBoxScreenIndirect(Root.get(), nullptr, {biFill}), TSVGRect::Create(10, 10, 30, 10));
  ExpectNear(Get("p").CalcBBoxScreenIndirect(Root.get(), nullptr, {biFill, biMarkers}),
             TSVGRect::Create(8, 8, 32, 12));
  ASSERT_EQ(marker.Count("bbox"), 2);
  EXPECT_TRUE(marker.Calls.back().Bounds.Contains(biMarkers));
  ExpectNear(Get("p").CalcSizeScreenIndirect(Root.get(), nullptr), TSVGRect::Create(8, 8, 32, 12));
  EXPECT_EQ(marker.Count("size"), 2);

  // Hits: every instance is asked; a marker hit wins over the shape.
  marker.Calls.clear();
  EXPECT_EQ(Get("p").ObjectAtPt(Root.get(), nullptr, {31, 11}, false).get(), static_cast<ISVGObject*>(&marker));
  EXPECT_EQ(marker.Count("hit"), 2);
  EXPECT_EQ(Get("p").ObjectAtPt(Root.get(), nullptr, {20, 10}, false).get(), static_cast<ISVGObject*>(&Get("p")));

  Root->Events->Point = {20, 10};
  Get("p").EventCapture(Root.get(), nullptr);
  ASSERT_EQ(marker.Count("event"), 2);
  for (const TTestMarker::TCall& call : marker.Calls) EXPECT_EQ(call.ParentCache, cache);
}

TEST_F(ShapesPathTest, MarkersInsideMarkersStopAtAFixedDepth) {
  // Each marker's content is a path with markers of the next level: the
  // instances multiply with every level, so only two levels are drawn.
  Load("<vekt-marker id='m1'><path d='M0,0 L1,0 L2,0' marker='url(#m2)'/></vekt-marker>"
       "<vekt-marker id='m2'><path d='M0,0 L1,0 L2,0' marker='url(#m3)'/></vekt-marker>"
       "<vekt-marker id='m3'/>"
       "<vekt-marker id='self'><path d='M0,0 L1,0' marker='url(#self)'/></vekt-marker>"
       "<path id='p' d='M0,0 L10,0 L20,0' marker='url(#m1)'/>"
       "<path id='q' d='M0,0 L10,0' marker='url(#self)'/>");
  Paint("p");
  EXPECT_EQ(Marker("m1").Count("paint"), 3);
  EXPECT_EQ(Marker("m2").Count("paint"), 9);
  EXPECT_EQ(Marker("m3").Count("paint"), 0);
  Paint("q");
  EXPECT_EQ(Marker("self").Count("paint"), 2 + 4);
}

// ---------------------------------------------------------------------------
// Painting a document

TEST_F(ShapesPathTest, DocumentPaintsPathsLinesAndMarkers) {
  Doc = TestRootLoad(*Root, "file:///shapes.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                     "<vekt-marker id='m'/>"
                     "<polygon points='4,4 28,4 28,28' fill='#00ff00'/>"
                     "<path d='M36,4 h24 v24 h-24 z M42,10 h12 v12 h-12 z' fill='#0000ff' fill-rule='evenodd'/>"
                     "<line x1='4' y1='40' x2='60' y2='40' stroke='#ff0000' stroke-width='4' marker-end='url(#m)'/>"
                     "<polyline points='4,56 30,56' fill='none' stroke='#000000' stroke-width='2' "
                     "visibility='hidden'/>"
                     "<path d='M36,50 L60,50 L60,60 Q' stroke='#ff00ff' stroke-width='2'/>"
                     "</svg>");
  RefPtr<TSVGContextD2dWic> rc = RenderDocument();
  ASSERT_TRUE(rc);

  struct TProbe {
    const char* What;
    int X, Y;
    uint32_t Expected;
  };
  const TProbe probes[] = {
      {"polygon inside", 24, 8, 0xFF00FF00},
      {"polygon outside its diagonal", 8, 24, 0},
      {"path ring", 38, 16, 0xFF0000FF},
      {"path hole (evenodd)", 48, 16, 0},
      {"line stroke", 30, 40, 0xFFFF0000},
      {"line above its stroke", 30, 37, 0},
      {"marker at the line's end", 61, 41, TTestMarker::kColor},
      {"hidden polyline", 16, 56, 0},
      // Path text with an error draws what was read before it.
      {"path drawn up to the error", 48, 50, 0xFFFF00FF},
  };
  for (const TProbe& probe : probes) {
    SCOPED_TRACE(probe.What);
    EXPECT_EQ(PixelAt(rc.get(), probe.X, probe.Y), probe.Expected);
  }
}

// The marker shorthand in a style sheet or style attribute sets the three
// longhands where it stands: a longhand after it, in a more specific rule or
// on a descendant overrides its part, and it overrides the longhands before it.
TEST_F(ShapesPathTest, TheMarkerShorthandInStylesSetsTheLonghands) {
  Doc = TestRootLoad(*Root, "file:///marker-shorthand.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                     "<style>.all { marker: url(#m) } #noEnd { marker-end: none }</style>"
                     "<vekt-marker id='m'/>"
                     "<g style='marker:url(#m)'><line x1='8' y1='8' x2='56' y2='8' style='marker-start:none'/></g>"
                     "<line id='noEnd' class='all' x1='8' y1='24' x2='56' y2='24'/>"
                     "<line x1='8' y1='40' x2='56' y2='40' style='marker:url(#m); marker-end:none'/>"
                     "<line x1='8' y1='56' x2='56' y2='56' style='marker-start:none; marker:url(#m)'/>"
                     "</svg>");
  RefPtr<TSVGContextD2dWic> rc = RenderDocument();
  ASSERT_TRUE(rc);
  struct TProbe {
    int Y;
    bool Start, End;
  };
  for (const TProbe& probe : {TProbe{8, false, true}, TProbe{24, true, false}, TProbe{40, true, false},
                              TProbe{56, true, true}}) {
    SCOPED_TRACE(probe.Y);
    EXPECT_EQ(PixelAt(rc.get(), 7, probe.Y - 2), probe.Start ? TTestMarker::kColor : 0u);
    EXPECT_EQ(PixelAt(rc.get(), 55, probe.Y - 2), probe.End ? TTestMarker::kColor : 0u);
  }
}

// A translucent group is painted through a buffer sized by its content: a
// sharp join's miter reaches well past half the stroke width and must not
// be cut off at the buffer's edge.
TEST_F(ShapesPathTest, SharpMiterTipsShowInTranslucentGroups) {
  Doc = TestRootLoad(*Root, "file:///miter.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                     "<g opacity='0.5'><path d='M4,20 L34,28 L4,36' fill='none' stroke='#ff0000' "
                     "stroke-width='8' stroke-miterlimit='10'/></g>"
                     "<g opacity='0.5'><polyline points='4,44 34,52 4,60' fill='none' stroke='#ff0000' "
                     "stroke-width='8' stroke-miterlimit='2'/></g>"
                     "</svg>");
  RefPtr<TSVGContextD2dWic> rc = RenderDocument();
  ASSERT_TRUE(rc);
  const uint32_t stroke = PixelAt(rc.get(), 30, 28);
  ASSERT_NE(stroke, 0u);
  // The miter's tip is 15.5 units past the vertex.
  EXPECT_EQ(PixelAt(rc.get(), 42, 28), stroke);
  EXPECT_EQ(PixelAt(rc.get(), 52, 28), 0u);
  // Past the limit the join is bevelled.
  EXPECT_EQ(PixelAt(rc.get(), 30, 52), stroke);
  EXPECT_EQ(PixelAt(rc.get(), 40, 52), 0u);
}

}  // namespace
}  // namespace vekt::test
