/*
 * Exercises the list-like SVG values (numbers, dimensions, clip rectangles, transform origins,
 * transforms and paths) through the common ISVGValue interface. Make asks the factory for a value
 * and optionally parses text into it, while MakePath also gives it a path list to fill. The tests
 * then set, add, interpolate or clone, and read the result back in typed form or, for paths, as
 * text from Dump. In Add and Interpolate the receiver takes the result and the first two arguments
 * are the operands, so a receiver used twice also shows whether its earlier content was replaced.
 */
#include "Common/Attributes/ValuesList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <typeinfo>

#include "Common/Render/PathDataUtil.h"

namespace vekt {
namespace {

// Empty text skips the parse, so the value stays in its unread state, with GetValid false. The
// result of Parse is dropped here; a test that depends on the text being accepted has to check
// GetValid itself.
RefPtr<ISVGValue> Make(TSVGAttrDataType aDataType, const std::string& aText = {}) {
  RefPtr<ISVGValue> value = TSVGValue::CreateValue(aDataType, false);
  if (!aText.empty()) value->Parse(aText);
  return value;
}

// A path value whose text has been read into a list of the engine's own
// path class.
RefPtr<ISVGValue> MakePath(const std::string& aText, TSVGAttrDataType aDataType = adtPathData) {
  RefPtr<ISVGValue> value = Make(aDataType);
  // The list has to be in place before the parse. With a null root, Parse has nothing else to
  // build a list from, and GetAsPathData would stay null.
  RefPtr<ISVGPathDataList> empty = MakeRef<TSVGPathDataListUtil>();
  value->SetAsPathData(empty.get());
  value->Parse(nullptr, aText);
  return value;
}

// "M x y", "L x y", "C x y" per entry and "Z", paths separated by " | ".
std::string Dump(ISVGPathDataList* aList) {
  // A missing list gives its own marker because a list with no paths gives an empty string, and
  // the two must not compare as equal.
  if (!aList) return "<none>";
  std::ostringstream out;
  for (int i = 0; i < aList->GetCount(); ++i) {
    if (i > 0) out << " |";
    RefPtr<ISVGPathDataIterator> iterator = aList->GetItem(i)->CreateIterator();
    TSVGPathPoint point;
    while (iterator->NextPoint(point)) {
      // Indexed by the numeric value of point.Kind, so the order must follow the enum. A cubic
      // curve arrives as three points and prints three C entries: "C0 10 10 10 10 0" becomes "
      // C0,10 C10,10 C10,0".
      static constexpr const char* kNames[] = {"M", "L", "C", "Z"};
      out << ' ' << kNames[point.Kind];
      if (point.Kind != ppClose) out << point.Point.X << ',' << point.Point.Y;
    }
  }
  return out.str();
}

std::string Dump(const RefPtr<ISVGValue>& aValue) { return Dump(aValue->GetAsPathData().get()); }

// Fails when nothing is thrown and also when an Exception carries another message. A thrown type
// that does not derive from Exception is not caught here and reaches the test runner.
template <class F>
void ExpectInvalidCast(F&& aCall, const char* aWhat) {
  try {
    aCall();
    ADD_FAILURE() << aWhat << ": no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid cast") << aWhat;
  }
}

// The number may differ by a few rounding units, but the unit must match exactly: 5 in dimPx is
// not accepted for 5 in dimDefault.
void ExpectDim(const TSVGDimension& aDim, double aValue, TSVGDimensionType aType, const std::string& aWhat) {
  EXPECT_DOUBLE_EQ(aDim.DimValue, aValue) << aWhat;
  EXPECT_EQ(aDim.DimType, aType) << aWhat;
}

// The tolerance is needed for rotations: the cosine of pi/2 comes out near 6e-17 in double
// arithmetic, not as zero.
void ExpectMatrixNear(const TSVGMatrix& aActual, const TSVGMatrix& aExpected) {
  EXPECT_NEAR(aActual.m11, aExpected.m11, 1e-9);
  EXPECT_NEAR(aActual.m12, aExpected.m12, 1e-9);
  EXPECT_NEAR(aActual.m21, aExpected.m21, 1e-9);
  EXPECT_NEAR(aActual.m22, aExpected.m22, 1e-9);
  EXPECT_NEAR(aActual.m31, aExpected.m31, 1e-9);
  EXPECT_NEAR(aActual.m32, aExpected.m32, 1e-9);
}

TEST(ListValueTest, FactoryCloneAndCasts) {
  struct Case {
    TSVGAttrDataType DataType;
    const std::type_info& Class;
  } cases[] = {
      {adtNumArray, typeid(TSVGValueNumberArray)},   {adtDimArray, typeid(TSVGValueDimArray)},
      {adtClip, typeid(TSVGValueClip)},               {adtTransformOrigin, typeid(TSVGValueTransformOrigin)},
      {adtTransform, typeid(TSVGValueTransform)},     {adtPathData, typeid(TSVGValuePathData)},
      {adtPolyline, typeid(TSVGValuePolyline)},       {adtPolygon, typeid(TSVGValuePolygon)},
  };
  for (const Case& c : cases) {
    RefPtr<ISVGValue> value = Make(c.DataType);
    RefPtr<ISVGValue> clone = value->Clone();
    // typeid on a reference to a polymorphic object gives its dynamic class, so a Clone that
    // returned a base or sibling class would fail below.
    ISVGValue& object = *value;
    ISVGValue& cloned = *clone;
    EXPECT_EQ(typeid(object), c.Class) << int(c.DataType);
    EXPECT_EQ(typeid(cloned), c.Class) << "clone " << int(c.DataType);
    EXPECT_TRUE(value->GetIsInterpolatable());
    EXPECT_FALSE(value->GetValid());
    ExpectInvalidCast([&] { value->GetAsNumber(); }, "GetAsNumber");
    ExpectInvalidCast([&] { value->SetAsColor(0); }, "SetAsColor");
  }
  // A plain dimension list reads as an origin but is not set as one.
  ExpectInvalidCast([] { Make(adtDimArray)->SetAsTransformOrigin(TSVGTransformOrigin::Init()); },
                    "SetAsTransformOrigin");
  // The cast depends on the class and not on the content: this list is empty and still throws.
  ExpectInvalidCast([] { Make(adtNumArray)->GetAsDimArray(); }, "GetAsDimArray");
}

TEST(ListValueTest, NumberListReadAndRectangle) {
  RefPtr<ISVGValue> value = Make(adtNumArray, "1, 2 3.5 4");
  EXPECT_TRUE(value->GetValid());
  EXPECT_EQ(value->GetAsNumberArray(), (TSVGNumberArray{1, 2, 3.5, 4}));
  // The four numbers are x, y, width and height, while the rectangle holds its edges: right is 1 +
  // 3.5 = 4.5 and bottom is 2 + 4 = 6.
  const TSVGRect rect = value->GetAsRect();
  EXPECT_EQ(rect, TSVGRect::Create(1, 2, 4.5, 6));

  value->SetAsNumberArray({1, 2, 3});
  // Anything but four numbers cannot describe a rectangle; three items give the undefined one
  // instead of an exception.
  EXPECT_EQ(value->GetAsRect(), TSVGRect::CreateUndefined());
  // Setting the items does not rewrite the text, so GetAsString still answers with what was
  // parsed.
  EXPECT_EQ(value->GetAsString(), "1, 2 3.5 4");

  // The way back turns edges into sizes: 15 - 10 = 5 wide and 40 - 20 = 20 high.
  value->SetAsRect(TSVGRect::Create(10, 20, 15, 40));
  EXPECT_EQ(value->GetAsNumberArray(), (TSVGNumberArray{10, 20, 5, 20}));
}

TEST(ListValueTest, DimensionListAsRectangleAndOrigin) {
  RefPtr<ISVGValue> value = Make(adtDimArray, "1px 2em 3% 4");
  ASSERT_TRUE(value->GetValid());
  // The items are taken in the CSS order top, right, bottom, left. The last one has no unit and
  // therefore reads as dimDefault.
  const TSVGDimRect rect = value->GetAsDimRect();
  ExpectDim(rect.Top, 1, dimPx, "top");
  ExpectDim(rect.Right, 2, dimEm, "right");
  ExpectDim(rect.Bottom, 3, dimPerc, "bottom");
  ExpectDim(rect.Left, 4, dimDefault, "left");

  // Init takes left, top, right, bottom, while the list is stored from the top clockwise. Left = 4
  // therefore ends up last, and the stored items count 1, 2, 3, 4.
  value->SetAsDimRect(TSVGDimRect::Init(SVGDim(4, dimPx), SVGDim(1, dimPx), SVGDim(2, dimPx), SVGDim(3, dimPx)));
  const TSVGDimArray stored = value->GetAsDimArray();
  ASSERT_EQ(stored.size(), 4u);
  for (int i = 0; i < 4; ++i) ExpectDim(stored[i], i + 1, dimPx, "stored top right bottom left");

  // Origins take one to three items; missing ones and other counts are undefined.
  const TSVGDimension d = SVGDim(5, dimPx);
  struct Case {
    TSVGDimArray Items;
    bool X, Y, Z;
  } cases[] = {{{}, false, false, false},    {{d}, true, false, false},       {{d, d}, true, true, false},
               {{d, d, d}, true, true, true}, {{d, d, d, d}, false, false, false}};
  // One value is reused for all the cases, so each set must replace the whole list. Items left
  // over from the three-item case would show up in the four-item one.
  for (const Case& c : cases) {
    value->SetAsDimArray(c.Items);
    const TSVGTransformOrigin origin = value->GetAsTransformOrigin();
    EXPECT_EQ(!origin.FXValue.IsUndefined(), c.X) << c.Items.size();
    EXPECT_EQ(!origin.FYValue.IsUndefined(), c.Y) << c.Items.size();
    EXPECT_EQ(!origin.FZValue.IsUndefined(), c.Z) << c.Items.size();
  }
  value->SetAsDimArray({d, d, d});
  EXPECT_TRUE(value->GetAsDimRect().IsEmpty());
}

TEST(ListValueTest, ClipAndTransformOriginRead) {
  RefPtr<ISVGValue> clip = Make(adtClip, "rect(1px, 2px, 3px, 4px)");
  ASSERT_TRUE(clip->GetValid());
  const TSVGDimRect rect = clip->GetAsDimRect();
  ExpectDim(rect.Top, 1, dimPx, "top");
  ExpectDim(rect.Left, 4, dimPx, "left");
  EXPECT_TRUE(Make(adtClip, "auto")->GetAsDimRect().IsEmpty());

  // Keywords turn into percentages, right and bottom being 100% each, and the depth that was not
  // given becomes 0px.
  RefPtr<ISVGValue> origin = Make(adtTransformOrigin, "right bottom");
  ASSERT_TRUE(origin->GetValid());
  const TSVGTransformOrigin o = origin->GetAsTransformOrigin();
  ExpectDim(o.FXValue, 100, dimPerc, "x");
  ExpectDim(o.FYValue, 100, dimPerc, "y");
  ExpectDim(o.FZValue, 0, dimPx, "z");

  origin->SetAsTransformOrigin(TSVGTransformOrigin::InitSVG());
  EXPECT_EQ(origin->GetAsDimArray().size(), 3u);
  EXPECT_EQ(origin->GetAsString(), "right bottom");

  // The text still says "right bottom", which would read as 100%. Getting 0 from the copy shows
  // that Clone carries the items over and does not read the text again.
  RefPtr<ISVGValue> copy = origin->Clone();
  ExpectDim(copy->GetAsTransformOrigin().FXValue, 0, dimDefault, "cloned x");
}

TEST(ListValueTest, NumberAndDimensionListArithmeticPadsTheShorterList) {
  RefPtr<ISVGValue> sum = Make(adtNumArray);
  // The third argument multiplies the second operand: 1 + 10 * 2 = 21, and 2 + 0 * 2 = 2 where the
  // second list has run out. The temporaries from Make live until the end of the statement, so the
  // raw pointers stay valid during the call.
  sum->Add(Make(adtNumArray, "1 2").get(), Make(adtNumArray, "10").get(), 2, nullptr);
  EXPECT_TRUE(sum->GetValid());
  EXPECT_EQ(sum->GetAsNumberArray(), (TSVGNumberArray{21, 2}));

  // The receiver as its own first operand (how animation accumulates).
  RefPtr<ISVGValue> acc = Make(adtNumArray, "1 1");
  // The operand is also the destination, so each old item must be read before it is overwritten: 1
  // + 1 * 3 = 4, 1 + 2 * 3 = 7 and, past the end of the old list, 0 + 3 * 3 = 9.
  acc->Add(acc.get(), Make(adtNumArray, "1 2 3").get(), 3, nullptr);
  EXPECT_EQ(acc->GetAsNumberArray(), (TSVGNumberArray{4, 7, 9}));

  RefPtr<ISVGValue> mid = Make(adtNumArray);
  // The missing third item counts as 0, so that position runs from 4 towards 0: 4 + 0.25 * (0 - 4)
  // = 3.
  mid->Interpolate(Make(adtNumArray, "0 10 4").get(), Make(adtNumArray, "10 20").get(), 0.25, nullptr);
  EXPECT_EQ(mid->GetAsNumberArray(), (TSVGNumberArray{2.5, 12.5, 3}));
  EXPECT_EQ(mid->Distance(Make(adtNumArray, "1").get(), nullptr), -1);

  RefPtr<ISVGValue> dims = Make(adtDimArray);
  dims->Interpolate(Make(adtDimArray, "10px").get(), Make(adtDimArray, "20px 4em").get(), 0.5, nullptr);
  const TSVGDimArray d = dims->GetAsDimArray();
  ASSERT_EQ(d.size(), 2u);
  ExpectDim(d[0], 15, dimPx, "item 0");
  ExpectDim(d[1], 2, dimEm, "item 1");

  // Here the second operand is the short one: 1 + 2 * 3 = 7px, and 1em has nothing added to it.
  dims->Add(Make(adtDimArray, "1px 1em").get(), Make(adtDimArray, "2px").get(), 3, nullptr);
  ASSERT_EQ(dims->GetAsDimArray().size(), 2u);
  ExpectDim(dims->GetAsDimArray()[0], 7, dimPx, "added 0");
  ExpectDim(dims->GetAsDimArray()[1], 1, dimEm, "added 1");
}

TEST(TransformValueTest, ReadAndSingleItemAccess) {
  RefPtr<ISVGValue> value = Make(adtTransform, "translate(10,20) rotate(45)");
  ASSERT_TRUE(value->GetValid());
  const TSVGTransformList list = value->GetAsTransformList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].FTransformType, ttTranslate);
  EXPECT_EQ(list[1].FTransformType, ttRotate);
  // Reading a single transform from a longer list gives its first item; the rotation is left out.
  // Setting one, as below, replaces the whole list.
  EXPECT_EQ(value->GetAsTransform().FTransformType, ttTranslate);

  TSVGTransform scale;
  scale.SetScale(2, 3);
  value->SetAsTransform(scale);
  ASSERT_EQ(value->GetAsTransformList().size(), 1u);
  EXPECT_EQ(value->GetAsTransformList()[0].FScaleY, 3);

  // An empty list has no first item, so the answer is an identity matrix that a caller can apply
  // without a special case.
  const TSVGTransform identity = Make(adtTransform)->GetAsTransform();
  EXPECT_EQ(identity.FTransformType, ttMatrix);
  ExpectMatrixNear(identity.FMatrix, TSVGMatrix::CreateIdentity());
}

TEST(TransformValueTest, AddPairsItemsFromTheEnd) {
  RefPtr<ISVGValue> sum = Make(adtTransform);
  // Items pair up by index and add per component: 1 + 3 = 4 and 2 + 4 = 6.
  sum->Add(Make(adtTransform, "translate(1,2)").get(), Make(adtTransform, "translate(3,4) scale(2)").get(), 1,
           nullptr);
  const TSVGTransformList list = sum->GetAsTransformList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].FTransformType, ttTranslate);
  ExpectDim(list[0].FX, 4, dimDefault, "tx");
  ExpectDim(list[0].FY, 6, dimDefault, "ty");
  // The missing item's stand-in is a zero scale, so the sum is the scale itself.
  EXPECT_EQ(list[1].FTransformType, ttScale);
  EXPECT_EQ(list[1].FScaleX, 2);

  // Two empty lists change nothing.
  RefPtr<ISVGValue> kept = Make(adtTransform, "scale(5)");
  kept->Add(Make(adtTransform).get(), Make(adtTransform).get(), 1, nullptr);
  EXPECT_EQ(kept->GetAsTransformList().size(), 1u);

  // Kinds that differ collapse the lists into one matrix: A's matrix then B's.
  RefPtr<ISVGValue> mixed = Make(adtTransform);
  mixed->Add(Make(adtTransform, "translate(5,0) scale(2)").get(), Make(adtTransform, "rotate(90) scale(3)").get(),
             1, nullptr);
  const TSVGTransformList m = mixed->GetAsTransformList();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].FTransformType, ttMatrix);
  ExpectMatrixNear(m[0].FMatrix, TSVGMatrix::Multiply(TSVGMatrix::CreateTranslation(5, 0),
                                                      TSVGMatrix::CreateRotation(std::numbers::pi / 2)));
  // Pairing runs from the last item backwards, so the two scales match first and stay an item of
  // their own, 2 + 3 = 5. The translate and rotate pair before them does not match, and only that
  // part collapses into a matrix.
  EXPECT_EQ(m[1].FScaleX, 5);
}

TEST(TransformValueTest, InterpolateItemByItemOrByMatrix) {
  RefPtr<ISVGValue> mid = Make(adtTransform);
  mid->Interpolate(Make(adtTransform, "translate(0,0) scale(1)").get(), Make(adtTransform, "translate(10,20)").get(),
                   0.5, nullptr);
  TSVGTransformList list = mid->GetAsTransformList();
  ASSERT_EQ(list.size(), 2u);
  ExpectDim(list[0].FX, 5, dimDefault, "tx");
  ExpectDim(list[0].FY, 10, dimDefault, "ty");
  // The missing item stands in as an identity scale.
  EXPECT_DOUBLE_EQ(list[1].FScaleX, 1);

  RefPtr<ISVGValue> rotate = Make(adtTransform, "rotate(90)");
  RefPtr<ISVGValue> scale = Make(adtTransform, "scale(2)");
  mid->Interpolate(rotate.get(), scale.get(), 0.25, nullptr);
  list = mid->GetAsTransformList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].FTransformType, ttMatrix);
  // The expected matrix comes from the same matrix helpers, so this checks that the right operands
  // are blended in the right order, not the arithmetic of the blend.
  ExpectMatrixNear(list[0].FMatrix, TSVGMatrix::Interpolate(0.25, TSVGMatrix::CreateRotation(std::numbers::pi / 2),
                                                            TSVGMatrix::CreateScaling(2, 2)));

  // Two empty lists clear the receiver, which held one matrix until now. Add differs: it leaves
  // its receiver alone in that case.
  mid->Interpolate(Make(adtTransform).get(), Make(adtTransform).get(), 0.5, nullptr);
  EXPECT_TRUE(mid->GetAsTransformList().empty());
  EXPECT_EQ(mid->Distance(rotate.get(), nullptr), -1);
}

TEST(TransformValueTest, ItemsOfUnknownKindFallBackToMatricesInsteadOfThrowing) {
  TSVGTransform unknown;
  RefPtr<ISVGValue> a = Make(adtTransform);
  a->SetAsTransformList({unknown});
  RefPtr<ISVGValue> b = Make(adtTransform);
  b->SetAsTransformList({unknown});
  RefPtr<ISVGValue> result = Make(adtTransform);
  EXPECT_NO_THROW(result->Interpolate(a.get(), b.get(), 0.5, nullptr));
  EXPECT_NO_THROW(result->Add(a.get(), b.get(), 2, nullptr));
  // This looks at the state after Add. The Interpolate call is checked only for not throwing.
  ASSERT_EQ(result->GetAsTransformList().size(), 1u);
  ExpectMatrixNear(result->GetAsTransformList()[0].FMatrix, TSVGMatrix::CreateIdentity());
}

TEST(PathValueTest, ReadingTextAloneBuildsNoPath) {
  RefPtr<ISVGValue> polygon = Make(adtPolygon, "0,0 10,0 10,10");
  EXPECT_TRUE(polygon->GetValid());
  EXPECT_EQ(polygon->GetAsPathData(), nullptr);
  // Without a root there is nothing to build the list from.
  EXPECT_TRUE(polygon->Parse(nullptr, "0,0 10,0 10,10"));
  // The parse above returned true even so: its result tells whether the text was read, not whether
  // a list was built.
  EXPECT_EQ(polygon->GetAsPathData(), nullptr);

  struct Case {
    TSVGAttrDataType DataType;
    const char* Text;
    const char* Expected;
  } cases[] = {
      {adtPolygon, "0,0 10,0 10,10", " M0,0 L10,0 L10,10 Z"},
      {adtPolyline, "0,0 10,0 10,10", " M0,0 L10,0 L10,10"},
      {adtPathData, "M1 1 L2 3", " M1,1 L2,3"},
  };
  // Point lists become one M followed by L entries. The Z is what sets a polygon apart from a
  // polyline with the same points.
  for (const Case& c : cases) EXPECT_EQ(Dump(MakePath(c.Text, c.DataType)), c.Expected) << c.Text;
}

TEST(PathValueTest, SetAssignAndCloneCopyThePaths) {
  RefPtr<ISVGValue> source = MakePath("M0 0 L10 0");
  RefPtr<ISVGValue> clone = source->Clone();
  EXPECT_EQ(Dump(clone), " M0,0 L10,0");
  // The clone owns a separate list object, so parsing new text into the source below cannot change
  // it.
  EXPECT_NE(clone->GetAsPathData(), source->GetAsPathData());
  source->Parse(nullptr, "M5 5 L6 6");
  EXPECT_EQ(Dump(clone), " M0,0 L10,0");

  // A value set from its own list keeps its paths.
  RefPtr<ISVGValue> self = MakePath("M1 2 L3 4");
  // Source and destination are the same paths here. Clearing the destination before copying would
  // lose them.
  self->SetAsPathData(self->GetAsPathData().get());
  EXPECT_EQ(Dump(self), " M1,2 L3,4");

  // Assigning a value without a list drops the list.
  self->Assign(Make(adtPathData).get());
  EXPECT_EQ(self->GetAsPathData(), nullptr);
}

TEST(PathValueTest, AddAndInterpolatePointByPoint) {
  RefPtr<ISVGValue> a = MakePath("M0 0 L10 0");
  RefPtr<ISVGValue> b = MakePath("M1 1 L2 3");
  RefPtr<ISVGValue> sum = Make(adtPathData);
  // The receiver starts without a list and has to create one. With a count of 2 the points become
  // 0 + 1 * 2 = 2 for both first coordinates, then 10 + 2 * 2 = 14 and 0 + 3 * 2 = 6.
  sum->Add(a.get(), b.get(), 2, nullptr);
  EXPECT_TRUE(sum->GetValid());
  EXPECT_EQ(Dump(sum), " M2,2 L14,6");

  RefPtr<ISVGValue> mid = Make(adtPathData);
  // Control points are blended like end points: (0,10) and (10,20) meet at (5,15). The closing Z
  // has no coordinates and is carried over.
  mid->Interpolate(MakePath("M0 0 C0 10 10 10 10 0 Z").get(), MakePath("M10 10 C10 20 20 20 20 10 Z").get(), 0.5,
                   nullptr);
  EXPECT_EQ(Dump(mid), " M5,5 C5,15 C15,15 C15,5 Z");

  // The same path on both sides (a value with itself) walks two positions.
  mid->Interpolate(a.get(), a.get(), 0.3, nullptr);
  EXPECT_EQ(Dump(mid), " M0,0 L10,0");

  // The distance is taken between the first points only: (0,0) to (3,4) is 5, while the last
  // points lie 10 apart.
  EXPECT_DOUBLE_EQ(a->Distance(MakePath("M3 4 L0 0").get(), nullptr), 5);
  EXPECT_EQ(a->Distance(Make(adtPathData).get(), nullptr), -1);
}

TEST(PathValueTest, PathsOfDifferentShapesSwitchHalfway) {
  struct Case {
    const char* From;
    const char* To;
  } cases[] = {
      {"M0 0 L10 10", "M0 0 C1 1 2 2 3 3"},       // point kinds differ
      {"M0 0 L10 10", "M0 0 L1 1 L2 2"},          // point counts differ
      {"M0 0 L10 10", "M0 0 L1 1 M5 5 L6 6 Z"},   // figure structure differs
  };
  for (const Case& c : cases) {
    RefPtr<ISVGValue> from = MakePath(c.From);
    RefPtr<ISVGValue> to = MakePath(c.To);
    RefPtr<ISVGValue> mid = Make(adtPathData);
    // Without matching points there is nothing to blend, so the result is a copy of one side: the
    // first below 0.5, the second from exactly 0.5 on.
    mid->Interpolate(from.get(), to.get(), 0.49, nullptr);
    EXPECT_EQ(Dump(mid), Dump(from)) << c.To;
    mid->Interpolate(from.get(), to.get(), 0.5, nullptr);
    EXPECT_EQ(Dump(mid), Dump(to)) << c.To;

    // Adding paths that do not pair up leaves the receiver as it was.
    RefPtr<ISVGValue> sum = MakePath("M7 7 L8 8");
    sum->Add(from.get(), to.get(), 1, nullptr);
    EXPECT_EQ(Dump(sum), " M7,7 L8,8") << c.To;
  }
}

}  // namespace
}  // namespace vekt
