/*
 * Lets a test write a small SVG text, have it parsed into simple elements with predictable
 * geometry, and check the pixels, boxes or hits that the object base produces from them. SetUp
 * binds the test tags before Load parses, Load fills Doc, and Get looks elements up in it. A paint
 * runs from Paint through PaintInto and Walk, which prepares the root's state, into the element's
 * own Paint; containers pass the call on to their children with their current cache as parent, and
 * boxes end the recursion with a rectangle read from their attributes. The elements keep counters
 * and records that tests read afterwards.
 */
#pragma once
// Renderable test elements on the object base, registered under their own
// tags, and a fixture that loads them into a test root and paints them into
// a software Direct2D context.
//
//   <vekt-box x y width height>  a shape (elRect) drawing its rectangle with
//                                the current fill and stroke; with `fail`
//                                its drawing raises
//   <vekt-group>                 a container (elG) painting, measuring and
//                                hit-testing its children
//   <vekt-clip>                  a clip-path container; ClipRect/Rect set
//                                from the test decide IsClipRect/GetClipRect
//   <vekt-switch>, <vekt-symbol> containers of those element kinds
//   <vekt-viewport x y width height>  a container clipping its children to
//                                that viewport (as svg with overflow hidden)
//   <vekt-filter grow>           a filter whose region is the object box
//                                grown by `grow`; it floods its buffer green

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/MapData.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {

// A missing or empty attribute gives aDefault. Other text goes to std::stod, which throws if it
// does not start with a number and ignores what follows one, so "10px" reads as 10.
inline double DomNumber(TXMLNode& aNode, const char* aName, double aDefault) {
  const std::string text = aNode.GetAttribute(aName);
  return text.empty() ? aDefault : std::stod(text);
}

class TTestBox : public TSVGShape {
 public:
  using TSVGShape::TSVGShape;
  // Counts calls of PaintContent, the failing ones included. A paint that leaves it unchanged was
  // served from a buffer or vetoed.
  int PaintCount = 0;

  void AfterConstruction() override {
    TSVGShape::AfterConstruction();
    SetElementType(elRect);
  }
  // Read from the attributes on each call, so a changed attribute shows at once. With x 20, y 30
  // and no size it is (20, 30)-(30, 40).
  TSVGRect Rect() {
    const double x = DomNumber(*this, "x", 0);
    const double y = DomNumber(*this, "y", 0);
    return TSVGRect::Create(x, y, x + DomNumber(*this, "width", 10), y + DomNumber(*this, "height", 10));
  }
  bool IsEmpty(ISVGRoot*) override { return false; }
  // The fill rectangle whatever bounds are asked for: a stroke does not widen the box, which keeps
  // expected values whole numbers.
  TSVGRect CalcBBox(ISVGRoot*, TSVGBoundsInclusionSet) override { return Rect(); }
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet) override {
    return TransformRect(Rect(), aRoot->GetCTM());
  }
  // Leaves the stroke out as well, so a stroked box at x 40..60 still ends at 60.
  TSVGRect CalcSize(ISVGRoot*) override { return Rect(); }
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override { return TransformRect(Rect(), aRoot->GetCTM()); }
  void PaintContent(ISVGRoot* aRoot, bool) override {
    ++PaintCount;
    // The attribute's presence decides, not its value. Throwing before the first drawing call
    // leaves the target untouched by this element.
    if (HasAttribute("fail")) throw Exception("paint failed");
    const TSVGRect rect = Rect();
    // The rectangle is captured by copy, so the callback does not depend on this call's locals; it
    // draws into the context it is handed.
    aRoot->PaintServerFill(this, rect, [rect](ISVGRenderContext* aRC) { aRC->FillRect(rect); });
    aRoot->PaintServerStroke(this, rect, [rect](ISVGRenderContext* aRC) { aRC->DrawRect(rect); });
  }
  bool PointInFill(ISVGRoot*, const TSVGPoint& aPt) override { return Rect().ContainsPoint(aPt); }
  // A band two units wide along the outline.
  bool PointInStroke(ISVGRoot*, const TSVGPoint& aPt) override {
    // The stroke-width attribute plays no part. For a box at 10..30 the band lies between 9..31
    // and 11..29, so (10.5, 20) is on it and (20, 20) is not.
    TSVGRect outer = Rect();
    TSVGRect inner = outer;
    outer.Inflate(1, 1);
    inner.Inflate(-1, -1);
    return outer.ContainsPoint(aPt) && !inner.ContainsPoint(aPt);
  }
};

// One walk over the children for several element kinds; Type only sets the kind the base sees. A
// switch made from it therefore visits its children like a group and selects none.
template <TSVGElementType Type>
class TTestContainer : public TSVGObject {
 public:
  using TSVGObject::TSVGObject;

  void AfterConstruction() override {
    TSVGObject::AfterConstruction();
    SetElementType(Type);
  }
  // Nodes that are not objects, such as text between tags, are skipped. The pointers do not own
  // the children and hold only while the document keeps them.
  std::vector<ISVGObject*> Children() {
    std::vector<ISVGObject*> result;
    TXMLNodeList* list = ChildList();
    for (int i = 0; i < list->GetCount(); ++i) {
      if (auto* child = dynamic_cast<ISVGObject*>(list->NodeAt(i))) result.push_back(child);
    }
    return result;
  }
  // The children's boxes in this element's user space.
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBounds) override {
    // Children report boxes through the current matrix, so identity here stops this element's own
    // and outer transforms from entering the result. A group translated by 10 with children
    // spanning 0..60 gives 0..60, not 10..70.
    const TSVGMatrix saved = aRoot->CTMSave();
    aRoot->CTMSetIdentity();
    const TSVGRect result = CalcChildrenBBox(aRoot, aBounds);
    aRoot->CTMRestore(saved);
    return result;
  }
  TSVGRect CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBounds) override {
    // Undefined is the neutral start for the union: a zero rectangle would pull the origin into
    // the box. Without visible children the result stays undefined.
    TSVGRect result = TSVGRect::CreateUndefined();
    for (ISVGObject* child : Children())
      result = SVGRectUnion(result, child->CalcBBoxScreen(aRoot, FCurCache.get(), aBounds));
    return result;
  }
  // Asks for painted sizes instead of boxes, so effects count and invisible children drop out.
  TSVGRect CalcChildrenSizeContent(ISVGRoot* aRoot) override {
    TSVGRect result = TSVGRect::CreateUndefined();
    for (ISVGObject* child : Children()) result = SVGRectUnion(result, child->CalcSizeScreen(aRoot, FCurCache.get()));
    return result;
  }
  RefPtr<ISVGObject> ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest) override {
    std::vector<ISVGObject*> children = Children();
    // Later siblings are painted over earlier ones, so walking backwards makes the first hit the
    // topmost one.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (RefPtr<ISVGObject> hit = (*it)->ObjectAtPt(aRoot, FCurCache.get(), aPt, aIfHitTest)) return hit;
    }
    return nullptr;
  }
  void EventCaptureChildrenContent(ISVGRoot* aRoot) override {
    // Goes through the children in document order without stopping at a hit, because the outcome
    // is kept in the root's event manager and not returned.
    for (ISVGObject* child : Children()) child->EventCapture(aRoot, FCurCache.get());
  }
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override {
    for (ISVGObject* child : Children()) child->Paint(aRoot, aBuffered, FCurCache.get());
  }
};

using TTestGroup = TTestContainer<elG>;

// Rect is not worked out from the children. A test that wants the clip rectangle and the clip
// content to cut alike must describe the same area in both.
class TTestClip : public TTestContainer<elClippath>, public virtual ISVGClipPath {
 public:
  using TTestContainer<elClippath>::TTestContainer;
  bool ClipRect = false;
  TSVGRect Rect = TSVGRect::CreateZero();

  TSVGObjectUnits GetClippathUnits() override { return ouUserSpaceOnUse; }
  void SetClippathUnits(TSVGObjectUnits) override {}
  TSVGRect GetClipRect() override { return Rect; }
  // Answers from the flag alone and does not look at the matrix, so it stays true for a rotated
  // element, where the caller has to clip by the content instead.
  bool IsClipRect(ISVGRoot*) override { return ClipRect; }
  TSVGDimension GetX() override { return SVGDimZero(); }
  TSVGDimension GetY() override { return SVGDimZero(); }
  void SetX(const TSVGDimension&) override {}
  void SetY(const TSVGDimension&) override {}
};

// Clips unconditionally; there is no overflow attribute to turn it off.
class TTestViewport : public TTestContainer<elSVG> {
 public:
  using TTestContainer<elSVG>::TTestContainer;
  bool GetClipping(ISVGRoot*) override { return true; }
  TSVGRect CalcViewPort(ISVGRoot*) override {
    const double x = DomNumber(*this, "x", 0);
    const double y = DomNumber(*this, "y", 0);
    return TSVGRect::Create(x, y, x + DomNumber(*this, "width", 10), y + DomNumber(*this, "height", 10));
  }
};

class TTestFilter : public TSVGElement, public virtual ISVGFilter {
 public:
  using TSVGElement::TSVGElement;
  // Opaque, so the premultiplied pixel read back equals this number.
  static constexpr TAlphaColor kFlood = 0xFF00FF00;
  TSVGRect Region = TSVGRect::CreateUndefined();
  // One entry per Apply with the context's matrix at that moment, which shows both how often the
  // filter ran and whether its buffer was turned.
  std::vector<TSVGMatrix> AppliedUnder;

  void AfterConstruction() override {
    TSVGElement::AfterConstruction();
    SetElementType(elFilter);
  }
  bool IsEmpty(ISVGRoot*) override { return false; }
  TSVGRect CalcEffectsRegion(ISVGRoot* aRoot) override {
    // Needs the filtered object's box to be set on the root beforehand. An undefined box is passed
    // on as it is, without growing it.
    Region = aRoot->GetCBBox();
    const double grow = DomNumber(*this, "grow", 0);
    if (!RectIsUndefined(Region)) Region.Inflate(grow, grow);
    return Region;
  }
  void Apply(ISVGRoot* aRoot, const TSVGRect&) override {
    RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
    AppliedUnder.push_back(rc->GetMatrix());
    // Ignores the region passed in and fills the whole target, so the green area in the picture
    // shows how large the buffer was.
    rc->Clear(kFlood);
  }

  // These getters report no reference, no size and no primitives, leaving CalcEffectsRegion and
  // Apply as the parts with behaviour.
  TSVGIri GetHRef() override { return {}; }
  void SetHRef(const TSVGIri&) override {}
  RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot*, const std::string&) override { return nullptr; }
  std::vector<RefPtr<ISVGFilterPrimitive>> GetRefList(ISVGRoot*) override { return {}; }
  RefPtr<ISVGFilter> GetRefFilter(ISVGRoot*) override { return nullptr; }
  TSVGDimension GetRefX(ISVGRoot*) override { return SVGDimUndefined(); }
  TSVGDimension GetRefY(ISVGRoot*) override { return SVGDimUndefined(); }
  TSVGDimension GetRefWidth(ISVGRoot*) override { return SVGDimUndefined(); }
  TSVGDimension GetRefHeight(ISVGRoot*) override { return SVGDimUndefined(); }
  TSVGObjectUnits GetRefFilterUnits(ISVGRoot*) override { return ouObjectBoundingBox; }
  TSVGObjectUnits GetRefPrimitiveUnits(ISVGRoot*) override { return ouUserSpaceOnUse; }
  TSVGNumberArray GetRefFilterRes(ISVGRoot*) override { return {}; }
};

// A pointer position and the elements an event capture collected.
class TTestEventManager : public TInterfacedObject, public virtual ISVGEventManager {
 public:
  // Set by the test before a capture; the mouse methods below do not change it.
  TSVGPoint Point;
  std::vector<RefPtr<ISVGElement>> Elements;
  RefPtr<ISVGElement> Target;

  bool GetCapturing() override { return false; }
  TSVGPoint GetClientPt() override { return Point; }
  const std::vector<RefPtr<ISVGElement>>& GetElementList() override { return Elements; }
  RefPtr<ISVGElement> GetTarget() override { return Target; }
  void SetCapturing(bool) override {}
  void SetTarget(ISVGElement* aValue) override { Target = aValue; }
  void Clear() override {
    Elements.clear();
    Target = nullptr;
  }
  void InitMouseDown(TMouseButton, TShiftState, double, double, double, double) override {}
  bool InitMouseMove(TShiftState, double, double, double, double) override { return false; }
  void InitMouseUp(TMouseButton, TShiftState, double, double, double, double) override {}
  bool ProcessEvents(ISVGRoot*) override { return false; }
  void AddElement(ISVGElement* aElement) override { Elements.emplace_back(aElement); }
};

class TObjectsRoot : public TTestSVGRoot {
 public:
  // Kept under its concrete type so that tests can set the point and read the collected elements
  // directly.
  RefPtr<TTestEventManager> Events = MakeRef<TTestEventManager>();
  RefPtr<ISVGEventManager> GetEventManager() override { return Events; }
};

// Paired by index with the class list in RegisterObjectTestTags: a new tag needs its class at the
// same position there.
inline constexpr const char* kObjectTestTags[] = {"vekt-box",    "vekt-group",    "vekt-clip",  "vekt-switch",
                                                   "vekt-symbol", "vekt-viewport", "vekt-filter"};

// The test tags join the shared registry for one test only, so that tests
// of the registry itself see the SVG tags alone.
inline void RegisterObjectTestTags(bool aRegister) {
  using platform::xml::TXMLNodeClass;
  using platform::xml::XMLNodeClassOf;
  const TXMLNodeClass classes[] = {XMLNodeClassOf<TTestBox>,
                                   XMLNodeClassOf<TTestGroup>,
                                   XMLNodeClassOf<TTestClip>,
                                   XMLNodeClassOf<TTestContainer<elSwitch>>,
                                   XMLNodeClassOf<TTestContainer<elSymbol>>,
                                   XMLNodeClassOf<TTestViewport>,
                                   XMLNodeClassOf<TTestFilter>};
  // A null class takes the binding away again. The namespace must be the one Load puts on its svg
  // element, or the parser would not match these tags.
  for (size_t i = 0; i < std::size(kObjectTestTags); ++i)
    TSVGXMLDocument::ClassRegisterDocBinding(kObjectTestTags[i], aRegister ? classes[i] : nullptr,
                                             SSVGNamespaceURI);
}

// Premultiplied BGRA of one pixel as an ARGB number.
inline uint32_t PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
  TSVGMapGuard map(aBitmap);
  // A bitmap that cannot be mapped yields a value that equals none of the expected colours, so the
  // comparison fails instead of reading memory.
  if (!map.Map(maRead)) return 0xDEADBEEF;
  // Rows are stepped by the stride, which may exceed four bytes times the width. On a
  // little-endian machine the bytes FF 00 00 FF read as 0xFF0000FF, opaque blue. The coordinates
  // are not checked and must lie inside the bitmap.
  return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
}

class ObjectsTest : public ::testing::Test {
 protected:
  // Side of the square picture and of the viewport, so pixel coordinates run from 0 to 63.
  static constexpr int kSize = 64;

  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    // Has to precede Load, since the class of a node is chosen while parsing.
    RegisterObjectTestTags(true);
    Root = MakeRef<TObjectsRoot>();
  }
  void TearDown() override { RegisterObjectTestTags(false); }

  // aBody is pasted in unescaped and must be well-formed. A second call replaces Doc, so
  // references from an earlier Get must not be used after it.
  void Load(const std::string& aBody) {
    Doc = TestRootLoad(*Root, "file:///objects.svg",
                       "<svg xmlns=\"http://www.w3.org/2000/svg\">" + aBody + "</svg>");
  }

  template <class T = TSVGObject>
  T& Get(const std::string& aID) {
    // Dereferences Doc, so Load must have run. Naming T gives access to members such as
    // PaintCount.
    return TestElement<T>(*Doc, aID);
  }

  // The render state a paint of the whole picture sets up, around aWalk:
  // a new version, the target's buffer, a fresh style and the viewport.
  template <class F>
  void Walk(ISVGRenderContext* aRC, F&& aWalk, bool aNewVersion = true) {
    // Keeping the version lets a persistent buffer from the previous paint be used again.
    if (aNewVersion) Root->VersionInc();
    // Opened before the buffer is pushed, so that its destructor puts the state back even when
    // aWalk throws.
    TSVGRenderStateScope state(Root.get(), {rspBufferStack});
    Root->PushCreateBuffer(aRC);
    Root->GetCSA()->Init();
    Root->CTMSetIdentity();
    Root->CVPSet(TSVGRect::Create(0, 0, kSize, kSize));
    aWalk();
  }

  // Paints aID into a new cleared context and returns it.
  RefPtr<TSVGContextD2dWic> Paint(const std::string& aID, bool aNewVersion = true) {
    RefPtr<TSVGContextD2dWic> rc = NewContext();
    PaintInto(rc.get(), aID, aNewVersion);
    return rc;
  }
  RefPtr<TSVGContextD2dWic> NewContext() {
    return MakeRef<TSVGContextD2dWic>(kSize, kSize, csSRGB, true, bqHighQuality);
  }
  void PaintInto(ISVGRenderContext* aRC, const std::string& aID, bool aNewVersion = true) {
    EXPECT_TRUE(aRC->BeginScene());
    // Painted unbuffered and without a parent cache. If this throws, EndScene is not reached,
    // which is why a test of failing paints calls BeginScene and Walk itself.
    Walk(aRC, [&] { Get(aID).Paint(Root.get(), false, nullptr); }, aNewVersion);
    aRC->EndScene();
  }

  RefPtr<TObjectsRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
};

}  // namespace vekt::test
