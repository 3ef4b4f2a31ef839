/*
 * Pins down small value types used by text layout and style matching: index ranges, per-character
 * records, layout keys, selector specificity and pixels. The tests build a value, change it
 * through its own methods and compare the fields or the printed form. Two checks use the limits of
 * int, where plain addition or subtraction would overflow. The last test reads process-wide
 * defaults rather than a value it built.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Common/Core/CssRecords.h"
#include "Common/Core/Globals.h"
#include "Common/Core/Ranges.h"

using namespace vekt;

namespace {

TEST(RangesTest, IntegerRangeIncludesHalfOpenInterval) {
  // Start 5 and length 3 cover 5, 6 and 7; IncLength then takes in 8.
  TSVGIntegerRange range(5, 3);
  for (int value : {5, 6, 7}) EXPECT_TRUE(range.Includes(value)) << value;
  for (int value : {4, 8}) EXPECT_FALSE(range.Includes(value)) << value;
  range.IncLength();
  EXPECT_TRUE(range.Includes(8));
  // The end of a range near the top of the integers must not wrap around.
  TSVGIntegerRange high(INT_MAX - 1, 5);
  EXPECT_TRUE(high.Includes(INT_MAX));
  EXPECT_FALSE(high.Includes(INT_MIN));
}

TEST(RangesTest, CharInfoStartsAddressableAtTheOrigin) {
  TCharInfo info(u'A', wsPre, 7);
  EXPECT_EQ(info.FCharIndex, 7);
  EXPECT_EQ(info.FWhiteSpace, wsPre);
  EXPECT_EQ(info.FGlyphIndex, -1);
  EXPECT_TRUE(info.FGlyphBox.IsUndefined());
  EXPECT_TRUE(info.FAddressable);
  EXPECT_FALSE(info.FHidden || info.FMiddle || info.FAnchored);
  EXPECT_EQ(info.FXAdjust, 1);
  EXPECT_EQ(info.FYAdjust, 1);

  // The printed form rounds to two decimals, and the flags that are still false, hidden and
  // middle, do not appear in it.
  info.FX = 12.345;
  info.FY = -3;
  info.FAnchored = true;
  EXPECT_EQ(info.AsString(),
            "Char: A CharIndex: 7 X: 12.35 Y: -3.00 Addressable: True Anchored: True ");
  TCharInfo hebrew(u'\u05D0', wsNormal, 0);
  // Eight bytes are the six of "Char: " plus the two UTF-8 bytes of U+05D0.
  EXPECT_EQ(hebrew.AsString().substr(0, 8), "Char: \xD7\x90");
}

TEST(RangesTest, CharRangeAndLayoutInfo) {
  const auto range = TSVGCharRange::Init(u'a', u'f');
  EXPECT_TRUE(range.InRange(u'a'));
  EXPECT_TRUE(range.InRange(u'f'));
  EXPECT_FALSE(range.InRange(u'g'));

  const auto text3 = TSVGLayoutInfo::Init(ckText, 3);
  const auto text9 = TSVGLayoutInfo::Init(ckText, 9);
  const auto paths9 = TSVGLayoutInfo::Init(ckGlyphsToPaths, 9);
  EXPECT_LT(TSVGLayoutInfo::Compare(text3, text9), 0);
  EXPECT_EQ(TSVGLayoutInfo::Compare(text9, text9), 0);
  // The kind is compared before the id: text 3 sorts after paths 9 although 3 is the smaller id.
  EXPECT_GT(TSVGLayoutInfo::Compare(text3, paths9), 0);
  // Extreme ids keep the right sign.
  EXPECT_LT(TSVGLayoutInfo::Compare(TSVGLayoutInfo::Init(ckText, INT_MIN),
                                    TSVGLayoutInfo::Init(ckText, INT_MAX)), 0);
}

TEST(RangesTest, SpecificityWeights) {
  TCSSSpecificity classes = TCSSSpecificity::Init();
  for (int i = 0; i < 12; ++i) classes.IncClass();
  TCSSSpecificity idAndClasses = TCSSSpecificity::Init();
  idAndClasses.IncID();
  idAndClasses.IncClass();
  idAndClasses.IncClass();
  EXPECT_EQ(classes.Value(), 120);
  // Twelve classes weigh 12 * 10 = 120, the same as one ID and two classes, 100 + 2 * 10, so the
  // two tie.
  EXPECT_EQ(TCSSSpecificity::Compare(classes, idAndClasses), 0);

  TCSSSpecificity element = TCSSSpecificity::Init();
  element.IncElement();
  EXPECT_EQ(TCSSSpecificity::Compare(idAndClasses, element), 1);
  EXPECT_EQ(TCSSSpecificity::Compare(element, idAndClasses), -1);

  TCSSSpecificity revived = TCSSSpecificity::NotQualify();
  EXPECT_FALSE(revived.Qualifies());
  // One increment makes the value qualify and counts from zero, so nothing of the unqualified
  // state remains in the three counts.
  revived.IncClass();
  EXPECT_TRUE(revived.Qualifies());
  EXPECT_EQ(revived.IDCount, 0);
  EXPECT_EQ(revived.ClassCount, 1);
  EXPECT_EQ(revived.ElementCount, 0);
}

TEST(RangesTest, PseudoClassEvalAndPixelLayout) {
  TCSSPseudoClass nth{csspcNthChild, "2n+1", 2, 1};
  // Eval computes 2 * n + 1, so 0 gives 1 and 3 gives 7.
  EXPECT_EQ(nth.Eval(0), 1);
  EXPECT_EQ(nth.Eval(3), 7);

  // The color is read as ARGB from the top byte down, so the high word holds alpha and red, and
  // the low word green and blue.
  const auto pixel = TSVGPixelRec::FromColor(0x80FF4010);
  EXPECT_EQ(pixel.A, 0x80);
  EXPECT_EQ(pixel.R, 0xFF);
  EXPECT_EQ(pixel.G, 0x40);
  EXPECT_EQ(pixel.B, 0x10);
  EXPECT_EQ(pixel.HiWord(), 0x80FF);
  EXPECT_EQ(pixel.LoWord(), 0x4010);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&pixel);
  EXPECT_EQ(bytes[0], 0x10);  // blue first in memory
  EXPECT_EQ(bytes[3], 0x80);
}

TEST(GlobalsTest, ProcessWideDefaults) {
  EXPECT_EQ(SVGFeatureStrings.front(), "http://www.w3.org/TR/SVG11/feature#SVG");
  EXPECT_EQ(SVGFeatureStrings.back(), "http://www.w3.org/TR/SVG11/feature#Hyperlinking");
  EXPECT_TRUE(SVGExtensionStrings.empty());
  // Tick zero lies in the past, and the value does not move between calls.
  const double bootup = BootupTime();
  EXPECT_LE(bootup, platform::rtl::Now());
  EXPECT_EQ(bootup, BootupTime());
}

}  // namespace
