/*
 * Checks the style record that holds one attribute slot per SVG property, and the compact array
 * behind such slots. Prop builds an attribute from a name and its text, a test places it in a
 * slot, and the record's getters turn it into a typed value or fall back to a default when the
 * slot is empty. Besides the slots, the record carries current font values and replaceable
 * defaults, and the tests follow which of these survive a reset, an Init, a save and restore, or
 * an Assign. The last part compares the slot array with a plain table under random operations.
 */
#include "Common/Attributes/StyleRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <set>

#include "Common/Attributes/Attributes.h"
#include "Common/Core/ValueWriters.h"

namespace vekt {
namespace {

// A CSS property with its text read.
RefPtr<ISVGAttribute> Prop(const std::string& aName, const std::string& aText) {
  // The name decides the attribute type and with it how the text is read. Text that cannot be read
  // raises nothing here; it leaves an attribute whose GetValid is false, which several tests below
  // rely on.
  RefPtr<ISVGAttribute> attr = MakeRef<TSVGAttribute>(aName);
  attr->SetNodeValue(aText);
  return attr;
}

// For paints without a reference only. The color is compared even for pkNone, since a paint that
// draws nothing still carries one.
void ExpectPaint(const TSVGPaint& aPaint, TSVGPaintKind aKind, TAlphaColor aColor, const char* aWhat) {
  EXPECT_EQ(aPaint.Paint.Kind, aKind) << aWhat;
  EXPECT_EQ(aPaint.Paint.Color, aColor) << aWhat;
  EXPECT_TRUE(aPaint.HRef.IsEmpty()) << aWhat;
}

TEST(StyleRecordTest, FreshRecordAnswersDefaults) {
  RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
  // With each slot confirmed empty, the answers below can only come from the defaults of the
  // record.
  for (int i = 0; i < SVGAttrTypeCount; ++i) EXPECT_FALSE(style->GetAttribute(TSVGAttrType(i))) << i;

  EXPECT_EQ(style->GetFontSize(), 12);
  EXPECT_EQ(style->GetFontWeight(), sfw400);
  EXPECT_EQ(style->GetBaselineShift(), 0);

  // Fill and stroke differ in kind and not in color: an unstyled shape is filled black and has no
  // outline.
  ExpectPaint(style->GetFill(), pkSolid, SVGColorOpaqueBlack, "fill");
  ExpectPaint(style->GetStroke(), pkNone, SVGColorOpaqueBlack, "stroke");
  ExpectPaint(style->GetFloodColor(), pkSolid, SVGColorOpaqueBlack, "flood-color");
  ExpectPaint(style->GetStopColor(), pkSolid, SVGColorOpaqueBlack, "stop-color");
  ExpectPaint(style->GetLightingColor(), pkSolid, SVGColorOpaqueWhite, "lighting-color");
  EXPECT_EQ(style->GetColor(), SVGColorOpaqueBlack);

  for (double opacity : {style->GetOpacity(), style->GetFillOpacity(), style->GetStrokeOpacity(),
                         style->GetFloodOpacity(), style->GetStopOpacity()})
    EXPECT_EQ(opacity, 1);
  EXPECT_EQ(style->GetStrokeMiterLimit(), 4);
  EXPECT_EQ(style->GetStrokeWidth().DimValue, 1);
  EXPECT_EQ(style->GetStrokeWidth().DimType, dimDefault);
  EXPECT_EQ(style->GetStrokeCap(), scButt);
  EXPECT_EQ(style->GetStrokeJoin(), sjMiter);
  // No dashes stands for a solid line, so the offset of zero below has no effect by default.
  EXPECT_TRUE(style->GetDashArray().empty());
  EXPECT_TRUE(TSVGDimension::IsEqual(style->GetDashOffset(), TSVGDimension::Zero()));

  // Animation properties are answered as text, including durations and counts, so "1" and "0ms"
  // are strings that the caller has to interpret.
  EXPECT_EQ(style->GetAnimationName(), "none");
  EXPECT_EQ(style->GetAnimationDuration(), "0ms");
  EXPECT_EQ(style->GetAnimationDelay(), "0ms");
  EXPECT_EQ(style->GetAnimationIterationCount(), "1");
  EXPECT_EQ(style->GetAnimationDirection(), "normal");
  EXPECT_EQ(style->GetAnimationTimingFunction(), "ease");
  EXPECT_EQ(style->GetAnimationFillMode(), "none");
  EXPECT_EQ(style->GetAnimationPlayState(), "running");
  for (const std::string& text : {style->GetFontFamily(), style->GetRequiredExtensions(),
                                  style->GetRequiredFeatures(), style->GetSystemLanguage()})
    EXPECT_EQ(text, "");

  EXPECT_TRUE(style->GetClip().IsEmpty());
  for (const TSVGIri& iri : {style->GetClipPath(), style->GetFilter(), style->GetMask(), style->GetMarker(),
                             style->GetMarkerStart(), style->GetMarkerMid(), style->GetMarkerEnd()})
    EXPECT_TRUE(iri.IsEmpty());
  EXPECT_FALSE(style->GetHasClippath());
  EXPECT_FALSE(style->GetHasFilter());
  EXPECT_FALSE(style->GetHasMask());

  EXPECT_EQ(style->GetClipRule(), frNonZero);
  EXPECT_EQ(style->GetFillRule(), frNonZero);
  EXPECT_EQ(style->GetColorInterpolation(), csSRGB);
  // Filters blend in linear RGB by default while other color interpolation uses sRGB, so the two
  // properties cannot share one default.
  EXPECT_EQ(style->GetColorInterpolationFilters(), csLinear);
  EXPECT_EQ(style->GetDirection(), drLtr);
  EXPECT_EQ(style->GetDisplay(), dpOther);
  EXPECT_EQ(style->GetEnableBackground().Mode, ebNone);
  EXPECT_EQ(style->GetEnableBackground().Region, TSVGRect::CreateUndefined());
  EXPECT_EQ(style->GetFontStretch(), sfstNormal);
  EXPECT_EQ(style->GetFontStyle(), sfsNormal);
  EXPECT_EQ(style->GetFontVariant(), sfvNormal);
  EXPECT_EQ(style->GetIsolationMode(), imAuto);
  // The flag is separate from the amount: "normal" spacing also has a Space of 0 and can only be
  // told from an explicit zero by the flag.
  EXPECT_TRUE(style->GetLetterSpacing().Normal);
  EXPECT_EQ(style->GetLetterSpacing().Space.DimValue, 0);
  EXPECT_EQ(style->GetOverflow(), ofHidden);
  EXPECT_EQ(style->GetPointerEvents(), peVisiblePainted);
  EXPECT_EQ(style->GetTextAnchor(), taStart);
  EXPECT_EQ(style->GetTextDecoration(), tdNone);
  EXPECT_EQ(style->GetTransformBox(), tbViewBox);
  // The unset origin is the middle, at 50 percent, and not the zero corner.
  const TSVGTransformOrigin origin = style->GetTransformOrigin();
  EXPECT_EQ(origin.FXValue.DimValue, 50);
  EXPECT_EQ(origin.FXValue.DimType, dimPerc);
  EXPECT_EQ(style->GetUnicodeBidi(), ubNormal);
  EXPECT_EQ(style->GetVisibility(), vbVisible);
  EXPECT_EQ(style->GetWhiteSpace(), wsNormal);
  EXPECT_EQ(style->GetWritingMode(), wmLrTb);
}

TEST(StyleRecordTest, GettersReadTheSlots) {
  struct Case {
    TSVGAttrType Slot;
    const char* Name;
    const char* Text;
    std::function<bool(TSVGStyleAttributes&)> Check;
  } cases[] = {
      {atFill, "fill", "#ff0000", [](auto& s) { return s.GetFill().Paint.Color == 0xFFFF0000; }},
      {atStroke, "stroke", "url(#g) blue", [](auto& s) { return !s.GetStroke().HRef.IsEmpty(); }},
      {atStrokeWidth, "stroke-width", "3px", [](auto& s) { return s.GetStrokeWidth().DimValue == 3; }},
      {atStrokeDashArray, "stroke-dasharray", "1 2 3", [](auto& s) { return s.GetDashArray().size() == 3; }},
      {atDisplay, "display", "none", [](auto& s) { return s.GetDisplay() == dpNone; }},
      {atOverflow, "overflow", "visible", [](auto& s) { return s.GetOverflow() == ofVisible; }},
      {atStrokeLineCap, "stroke-linecap", "round", [](auto& s) { return s.GetStrokeCap() == scRound; }},
      {atClip, "clip", "rect(1px, 2px, 3px, 4px)", [](auto& s) { return s.GetClip().Left.DimValue == 4; }},
      {atTransformOrigin, "transform-origin", "left top",
       [](auto& s) { return s.GetTransformOrigin().FXValue.DimValue == 0; }},
      {atMarkerEnd, "marker-end", "url(#arrow)", [](auto& s) { return !s.GetMarkerEnd().IsEmpty(); }},
      {atAnimationName, "animation-name", "spin", [](auto& s) { return s.GetAnimationName() == "spin"; }},
      {atFontFamily, "font-family", "Serif", [](auto& s) { return s.GetFontFamily() == "Serif"; }},
  };
  for (const Case& c : cases) {
    RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
    // Held in a local so that the identity check below can compare the slot with this very object.
    RefPtr<ISVGAttribute> attr = Prop(c.Name, c.Text);
    // A row whose name and slot do not belong together stops here, before a getter could give a
    // misleading answer.
    ASSERT_EQ(attr->GetAttrType(), c.Slot) << c.Name;
    ASSERT_TRUE(attr->GetValid()) << c.Name;
    style->SetAttribute(c.Slot, attr.get());
    EXPECT_EQ(style->GetAttribute(c.Slot), attr) << c.Name;
    // The texts are chosen to differ from the defaults, for example red against black or a width
    // of 3 against 1, so a getter that ignored its slot would fail.
    EXPECT_TRUE(c.Check(*style)) << c.Name;
    // Setting null is how a slot is emptied; there is no separate removal call in use here.
    style->SetAttribute(c.Slot, nullptr);
    EXPECT_FALSE(style->GetAttribute(c.Slot)) << c.Name;
  }
}

TEST(StyleRecordTest, NumbersThatDidNotReadFallBackToTheirDefaults) {
  struct Case {
    TSVGAttrType Slot;
    const char* Name;
    double (TSVGStyleAttributes::*Getter)();
    double Default;
  } cases[] = {
      {atOpacity, "opacity", &TSVGStyleAttributes::GetOpacity, 1},
      {atFillOpacity, "fill-opacity", &TSVGStyleAttributes::GetFillOpacity, 1},
      {atStrokeOpacity, "stroke-opacity", &TSVGStyleAttributes::GetStrokeOpacity, 1},
      {atFloodOpacity, "flood-opacity", &TSVGStyleAttributes::GetFloodOpacity, 1},
      {atStopOpacity, "stop-opacity", &TSVGStyleAttributes::GetStopOpacity, 1},
      {atStrokeMiterLimit, "stroke-miterlimit", &TSVGStyleAttributes::GetStrokeMiterLimit, 4},
  };
  for (const Case& c : cases) {
    RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
    // The temporary from Prop is gone after this statement, so the record must hold its own
    // reference for the getter to read a live attribute.
    style->SetAttribute(c.Slot, Prop(c.Name, "0.25").get());
    // The outer parentheses are required, because a call binds tighter than the member pointer
    // operator.
    EXPECT_EQ(((*style).*c.Getter)(), 0.25) << c.Name;
    // The slot is filled but its text is no number. The getter must then answer the default, not
    // zero or an exception.
    style->SetAttribute(c.Slot, Prop(c.Name, "half").get());
    EXPECT_EQ(((*style).*c.Getter)(), c.Default) << c.Name;
    // Opacities are clamped into 0..1; the miter limit is not an opacity.
    const bool opacity = c.Slot != atStrokeMiterLimit;
    // 2 becomes 1 for an opacity and stays 2 for the miter limit; -0.5 below becomes 0 and stays
    // -0.5 in the same way.
    style->SetAttribute(c.Slot, Prop(c.Name, "2").get());
    EXPECT_EQ(((*style).*c.Getter)(), opacity ? 1 : 2) << c.Name;
    style->SetAttribute(c.Slot, Prop(c.Name, "-0.5").get());
    EXPECT_EQ(((*style).*c.Getter)(), opacity ? 0 : -0.5) << c.Name;
  }
  RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
  // The fallback is read from the record and is not a fixed 1, so a changed default shows through
  // an unreadable attribute.
  style->SetDefOpacity(0.5);
  style->SetAttribute(atOpacity, Prop("opacity", "half").get());
  EXPECT_EQ(style->GetOpacity(), 0.5);
}

TEST(StyleRecordTest, ReferencesCountUnlessNoneOrInvalid) {
  struct Case {
    const char* Text;
    bool Has;
  } cases[] = {{"url(#c)", true}, {"none", false}, {"None", true}, {"url(#c) view-box", false}, {"url(#c) x", false}};
  // The word none is matched by exact case, so "None" counts as a reference. Extra words after the
  // url make the property count as absent, and the same rule holds for all three properties.
  for (const Case& c : cases) {
    RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
    style->SetAttribute(atClippath, Prop("clip-path", c.Text).get());
    style->SetAttribute(atFilter, Prop("filter", c.Text).get());
    style->SetAttribute(atMask, Prop("mask", c.Text).get());
    EXPECT_EQ(style->GetHasClippath(), c.Has) << c.Text;
    EXPECT_EQ(style->GetHasFilter(), c.Has) << c.Text;
    EXPECT_EQ(style->GetHasMask(), c.Has) << c.Text;
  }
  RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
  // The closing parenthesis is missing, so the attribute is invalid. A filled slot alone is not
  // enough to report a clip path.
  RefPtr<ISVGAttribute> broken = Prop("clip-path", "url(#c");
  ASSERT_FALSE(broken->GetValid());
  style->SetAttribute(atClippath, broken.get());
  EXPECT_FALSE(style->GetHasClippath());
}

TEST(StyleRecordTest, ResetNonInheritedEmptiesExactlyTheNonInheritedSlots) {
  const std::set<TSVGAttrType> nonInherited = {
      atAlignmentBaseline, atAnimationName, atAnimationDuration, atAnimationDelay, atAnimationIterationCount, atAnimationDirection,
      atAnimationTimingFunction, atAnimationFillMode, atAnimationPlayState, atClip, atClippath, atDisplay,
      atEnableBackground, atFilter, atFloodColor, atFloodOpacity, atFontSize, atIsolation, atMask,
      atLightingColor, atOpacity, atOverflow, atStopColor, atStopOpacity, atTransform, atTransformOrigin};
  // A set drops duplicates, so the size also proves that no slot is listed twice above.
  ASSERT_EQ(nonInherited.size(), 26u);

  RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
  // One fill attribute serves for all the slots. That works because storing does not check the
  // kind, and this test never calls a typed getter for those slots.
  RefPtr<ISVGAttribute> any = Prop("fill", "red");
  for (int i = 0; i < SVGAttrTypeCount; ++i) style->SetAttribute(TSVGAttrType(i), any.get());
  style->SetCurFontSize(20);
  style->SetCurFontWeight(sfw700);
  style->SetCurBaselineShift(3);

  style->ResetNonInherited();
  // Checks both directions at once: a listed slot must be empty, and a slot that is not listed
  // must still be filled.
  for (int i = 0; i < SVGAttrTypeCount; ++i)
    EXPECT_EQ(!style->GetAttribute(TSVGAttrType(i)), nonInherited.count(TSVGAttrType(i)) == 1) << i;
  // The font size slot was emptied, yet the current size stays. It is kept apart from the slots,
  // so relative sizes further down still have a base.
  EXPECT_EQ(style->GetCurFontSize(), 20);
  EXPECT_EQ(style->GetCurFontWeight(), sfw700);
  EXPECT_EQ(style->GetCurBaselineShift(), 3);

  // An opacity that was set no longer applies; the default answers again.
  style->SetAttribute(atOpacity, Prop("opacity", "0.2").get());
  style->ResetNonInherited();
  EXPECT_EQ(style->GetOpacity(), 1);

  // Init empties the slots and returns the current values to 12, sfw400 and 0, but does not touch
  // the defaults: the 0.7 set here still answers at the end.
  style->SetDefOpacity(0.7);
  style->Init();
  for (int i = 0; i < SVGAttrTypeCount; ++i) EXPECT_FALSE(style->GetAttribute(TSVGAttrType(i))) << i;
  EXPECT_EQ(style->GetCurFontSize(), 12);
  EXPECT_EQ(style->GetCurFontWeight(), sfw400);
  EXPECT_EQ(style->GetCurBaselineShift(), 0);
  EXPECT_EQ(style->GetOpacity(), 0.7);
}

TEST(StyleRecordTest, RecordCopiesShareAttributesAndAssignCopiesDefaults) {
  RefPtr<TSVGStyleAttributes> parent = MakeRef<TSVGStyleAttributes>();
  RefPtr<ISVGAttribute> fill = Prop("fill", "blue");
  parent->SetAttribute(atFill, fill.get());
  parent->SetCurFontSize(30);

  // Saving and restoring around a child: the child's changes do not leak.
  const TSVGStyleAttributeRec saved = parent->GetStyleAttrRec();
  parent->SetAttribute(atFill, Prop("fill", "green").get());
  parent->SetCurFontSize(8);
  parent->SetStyleAttrRec(saved);
  EXPECT_EQ(parent->GetAttribute(atFill), fill);
  EXPECT_EQ(parent->GetCurFontSize(), 30);

  // Defaults belong to the object and not to the slots, so they reach the copy through Assign.
  parent->SetDefFill(SVGPaint(0xFF00FF00));
  parent->SetDefStrokeLineJoin(sjRound);
  parent->GetDefFontNameList().Add("Parent");
  RefPtr<TSVGStyleAttributes> copy = MakeRef<TSVGStyleAttributes>();
  copy->Assign(parent.get());
  EXPECT_EQ(copy->GetAttribute(atFill), fill);
  EXPECT_EQ(copy->GetCurFontSize(), 30);
  EXPECT_EQ(copy->GetDefFill().Paint.Color, 0xFF00FF00u);
  // The copy has no line join attribute, so the getter falls through to the default taken over
  // from the parent.
  EXPECT_EQ(copy->GetStrokeJoin(), sjRound);
  // The font name list is the exception among these defaults: the copy has a single "Default"
  // entry, and "Parent" does not come over.
  EXPECT_EQ(copy->GetDefFontNameList().Count(), 1);
  EXPECT_EQ(copy->GetDefFontNameList()[0], "Default");

  // Another kind of source is ignored.
  RefPtr<ISVGAttribute> other = Prop("fill", "red");
  // An attribute is not a style record. Assign leaves the target as it was and does not raise an
  // error.
  copy->Assign(other.get());
  EXPECT_EQ(copy->GetAttribute(atFill), fill);
}

// The slot array keeps only the set slots: checked against a plain table
// of 83 slots through random writes, removals, resets, copies and moves,
// with few slots set (kept inline) and with many (kept on the heap).
TEST(StyleRecordTest, SlotArrayAnswersAsATableOfAllSlots) {
  using TModel = std::array<ISVGAttribute*, SVGAttrTypeCount>;
  // All five carry the same text, but the comparison goes by pointer, so a value that lands in the
  // wrong slot is still noticed.
  std::vector<RefPtr<ISVGAttribute>> values;
  for (int i = 0; i < 5; ++i) values.push_back(Prop("fill", "red"));
  // An ASSERT inside this lambda leaves only the lambda. The outer loop runs on, so the first
  // reported step is the one to look at.
  auto expectSame = [](const TSVGStyleAttributeArray& aArray, const TModel& aModel, int aStep) {
    size_t count = 0;
    for (int type = 0; type < SVGAttrTypeCount; ++type) {
      ASSERT_EQ(aArray[type].get(), aModel[type]) << "step " << aStep << " type " << type;
      count += aModel[type] != nullptr;
    }
    ASSERT_EQ(aArray.Count(), count) << "step " << aStep;
    // An index one past the last slot must answer null, and must not reach into a neighboring
    // entry.
    ASSERT_FALSE(aArray[SVGAttrTypeCount]) << "step " << aStep;
  };
  // The fixed seed lets a failing step be reached again by running the same build.
  std::mt19937 random(7);
  // The density is the percentage of steps that set a slot. Draws from there up to 95 remove one:
  // 92 percent of the steps at density 4, 66 at 30 and 6 at 90. The last four draws go to the bulk
  // operations.
  for (int density : {4, 30, 90}) {
    TSVGStyleAttributeArray array;
    // The model holds raw pointers and so adds nothing to the reference counts checked at the end;
    // the vector keeps the attributes alive.
    TModel model{};
    for (int step = 0; step < 3000; ++step) {
      const int type = static_cast<int>(random() % SVGAttrTypeCount);
      const int action = static_cast<int>(random() % 100);
      if (action < density) {
        ISVGAttribute* value = values[random() % values.size()].get();
        array.Set(type, value);
        model[type] = value;
      } else if (action < 96) {
        // The slot is often empty already, so removing nothing must be harmless and leave the
        // count as it is.
        array.Set(type, nullptr);
        model[type] = nullptr;
      } else if (action == 96) {
        // Clear takes one bit per slot in two 64-bit words: slot 70 is bit 6 of word 1. The
        // generator gives 32 bits a draw, hence two draws per word. Bits past the last slot are
        // random as well and must be ignored.
        uint64_t types[2] = {random() | (uint64_t{random()} << 32), random() | (uint64_t{random()} << 32)};
        array.Clear(types);
        for (int t = 0; t < SVGAttrTypeCount; ++t)
          if ((types[t >> 6] >> (t & 63)) & 1) model[t] = nullptr;
      } else if (action == 97) {
        TSVGStyleAttributeArray other;
        // The target holds an entry before the copy, so the assignment has to release it and not
        // merge it into the result.
        other.Set(atOpacity, values[0].get());
        other = array;
        array = TSVGStyleAttributeArray(other);
      } else if (action == 98) {
        // After the move the source must still accept an assignment, since the content goes
        // straight back into it.
        TSVGStyleAttributeArray moved(std::move(array));
        array = std::move(moved);
      } else {
        TSVGStyleAttributeArray big;
        // With all slots filled, this array is in its large form when it receives what may be only
        // a few entries, and is then copied back.
        for (int t = 0; t < SVGAttrTypeCount; ++t) big.Set(t, values[1].get());
        big = array;
        array = big;
      }
      expectSame(array, model, step);
    }
  }
  // The arrays are gone by now, so the vector holds the only references. A higher count would mean
  // a copy or move that did not release, and a lower one a release too many.
  for (const RefPtr<ISVGAttribute>& value : values) EXPECT_EQ(value->RefCount(), 1);
}

TEST(StyleRecordTest, AttributeOfAnotherKindRaisesInvalidCast) {
  RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
  // The slot accepts an attribute of the wrong kind without complaint. The mismatch surfaces only
  // when a typed getter casts the value.
  style->SetAttribute(atFill, Prop("opacity", "0.5").get());
  try {
    style->GetFill();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid cast");
  }
}

}  // namespace
}  // namespace vekt
