/*
 * Exercises attributes through parsing, typed setters and typed getters. The name and source
 * settle the attribute type and case rule, parsing fills a value object, and the typed accessors
 * then work on that object. Parsing text calls the change handler while typed setters do not, and
 * an accessor that does not fit the value's class throws. Most tests parse or set first and then
 * read back both the typed result and the state around it, such as validity, data type or text.
 */
#include "Common/Attributes/Attributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "Common/Core/Timing.h"

namespace vekt {
namespace {

RefPtr<TSVGAttribute> XmlAttr(const std::string& aName, TSVGAttrDataType aDataType) {
  return MakeRef<TSVGAttribute>(nullptr, aName, asXML, aDataType);
}

// Passes only for an Exception with exactly this message. The call is wrapped in a function so
// that it runs inside the try; aWhat tells the cases apart on failure.
void ExpectInvalidCast(const std::function<void()>& aCall, const char* aWhat) {
  try {
    aCall();
    ADD_FAILURE() << aWhat << ": no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid cast") << aWhat;
  }
}

// Under asXML the case counts, so "Fill" is unknown there but found under the default source.
// Without a given data type the name decides it, and a prefix does not hinder the lookup:
// "svg:opacity" is found as opacity and gets adtNumber.
TEST(AttributeTest, NameLookupFollowsTheSource) {
  struct Case {
    RefPtr<TSVGAttribute> Attr;
    TSVGAttrType AttrType;
    TSVGAttrDataType DataType;
    bool CaseSensitive;
  } cases[] = {
      {MakeRef<TSVGAttribute>("Fill"), atFill, adtPaint, false},
      {XmlAttr("Fill", adtPaint), atUnknown, adtPaint, true},
      {XmlAttr("fill", adtPaint), atFill, adtPaint, true},
      {MakeRef<TSVGAttribute>(nullptr, "STROKE-WIDTH", asAuto, adtDimension), atStrokeWidth, adtDimension, false},
      {MakeRef<TSVGAttribute>("no-such-property"), atUnknown, adtUnknown, false},
      {MakeRef<TSVGAttribute>("svg:opacity"), atOpacity, adtNumber, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Attr->GetLocalName());
    EXPECT_EQ(c.Attr->GetAttrType(), c.AttrType);
    EXPECT_EQ(c.Attr->GetDataType(), c.DataType);
    EXPECT_EQ(c.Attr->GetCaseSensitive(), c.CaseSensitive);
    // The value object must follow the same case rule as its attribute, since it reads the
    // keywords.
    EXPECT_EQ(c.Attr->GetValue()->GetCaseSensitive(), c.CaseSensitive);
  }
  auto byName = MakeRef<TSVGAttribute>("display");
  EXPECT_EQ(byName->GetAttrSource(), asCSS);
  EXPECT_EQ(byName->GetParentNode(), nullptr);
  EXPECT_EQ(XmlAttr("xml:base", adtString)->GetLocalName(), "xml:base");
}

// Before any text is parsed the attribute is invalid and says so in its message.
TEST(AttributeTest, NodeValueParsesAndNotifies) {
  auto attr = XmlAttr("opacity", adtNumber);
  EXPECT_EQ(attr->GetErrorMsg(), "Not parsed");
  EXPECT_FALSE(attr->GetValid());

  int calls = 0;
  ISVGAttribute* seen = nullptr;
  attr->SetOnChange([&](ISVGAttribute* a) {
    ++calls;
    seen = a;
  });
  attr->SetNodeValue("inherit");
  EXPECT_TRUE(attr->GetInherit());
  EXPECT_TRUE(attr->GetValid());
  attr->SetNodeValue("0.5");
  EXPECT_EQ(attr->GetAsNumber(), 0.5);
  EXPECT_EQ(attr->GetNodeValue(), "0.5");
  attr->SetNodeValue("oops");  // bad text still notifies
  EXPECT_FALSE(attr->GetValid());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(seen, static_cast<ISVGAttribute*>(attr.get()));

  // Typed setters and value replacement do not notify.
  attr->SetAsNumber(2);
  // The attribute takes over this very object, as the comparison with GetValue() below shows, and
  // the node text then comes from it.
  RefPtr<ISVGValue> other = TSVGValue::CreateValue(adtNumber, true);
  other->Parse("9");
  attr->SetValue(other.get());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(attr->GetNodeValue(), "9");
  EXPECT_EQ(attr->GetValue(), other);
  EXPECT_EQ(attr->GetDataType(), adtNumber);
  EXPECT_EQ(attr->GetParser().ToString(), "9");
}

TEST(AttributeTest, CallbackMayDropItsOwnHandler) {
  auto attr = XmlAttr("x", adtDimension);
  int calls = 0;
  // The handler removes itself while it is running, so the attribute must be able to finish the
  // call although its stored handler is gone. The second change then reaches nobody.
  attr->SetOnChange([&](ISVGAttribute* a) {
    ++calls;
    a->SetOnChange(nullptr);
  });
  attr->SetNodeValue("1");
  attr->SetNodeValue("2");
  EXPECT_EQ(calls, 1);
}

TEST(AttributeTest, TypedSetterChoosesTheClassOfAFreshValueOnly) {
  // Nothing has been parsed, so the setter is free to pick the class: the declared paint type
  // gives way to a plain color value.
  auto fresh = XmlAttr("fill", adtPaint);
  fresh->SetAsColor(0xFF00FF00);
  EXPECT_EQ(fresh->GetDataType(), adtColor);
  // Bound to a reference first, so that typeid looks at the object's real class.
  ISVGValue& freshValue = *fresh->GetValue();
  EXPECT_EQ(typeid(freshValue), typeid(TSVGValueColor));
  EXPECT_EQ(fresh->GetAsColor(), 0xFF00FF00u);

  auto parsed = XmlAttr("fill", adtPaint);
  // Here a paint value already exists. Setting the color changes its color part and the reported
  // data type, but the object and its reference to "g" stay.
  parsed->SetNodeValue("url(#g) red");
  parsed->SetAsColor(0xFF0000FF);  // stored into the existing paint value
  EXPECT_EQ(parsed->GetDataType(), adtColor);
  EXPECT_EQ(parsed->GetAsPaint().Paint.Color, 0xFF0000FFu);
  EXPECT_EQ(parsed->GetAsPaint().HRef.GetFragment(), "g");

  // An existing value keeps its class, so another kind is refused.
  ExpectInvalidCast([&] { parsed->SetAsNumber(1); }, "number into a paint");
  ExpectInvalidCast([&] { parsed->GetAsTime(); }, "time of a paint");
  ExpectInvalidCast([&] { parsed->GetAsDisplay(); }, "keyword of a paint");

  // With an unknown data type the setter supplies the kind, and the value counts as valid without
  // any text having been parsed.
  auto time = XmlAttr("dur", adtUnknown);
  TSMILTime fiveSeconds;
  fiveSeconds.Init(5000);
  time->SetAsTime(fiveSeconds);
  EXPECT_EQ(time->GetAsTime().Time, 5000);
  EXPECT_TRUE(time->GetValid());
}

TEST(AttributeTest, FontSizeFallsBackWhenInvalid) {
  auto attr = XmlAttr("font-size", adtFontSize);
  attr->SetNodeValue("huge-ish");
  // The fallback is promised only for an invalid value, so the test stops here if the text was
  // accepted after all.
  ASSERT_FALSE(attr->GetValid());
  const TSVGFontSize size = attr->GetAsFontSize();
  EXPECT_EQ(size.Mode, fsValue);
  EXPECT_EQ(size.Size.DimValue, 12);
  EXPECT_EQ(size.Size.DimType, dimDefault);

  // Valid text replaces the fallback of 12, so a failed parse does not stick.
  attr->SetNodeValue("20px");
  EXPECT_EQ(attr->GetAsFontSize().Size.DimValue, 20);
}

TEST(AttributeTest, KeywordAccessors) {
  auto display = XmlAttr("display", adtDisplay);
  display->SetNodeValue("none");
  EXPECT_EQ(display->GetAsDisplay(), dpNone);
  // A typed setter changes the keyword but not the stored text, so the node value still reads
  // "none" afterwards. Code that needs the current keyword must use the typed getter.
  display->SetAsDisplay(dpOther);
  EXPECT_EQ(display->GetAsDisplay(), dpOther);
  EXPECT_EQ(display->GetNodeValue(), "none");
  // A keyword of another kind is refused rather than read from the wrong
  // member of the record.
  ExpectInvalidCast([&] { display->GetAsFillRule(); }, "fill rule of a display");

  auto flag = XmlAttr("preserveAlpha", adtBoolean);
  flag->SetNodeValue("true");
  EXPECT_TRUE(flag->GetAsBoolean());
  // Setting false over a parsed "true" shows that the typed value wins over what the text gave.
  flag->SetAsBoolean(false);
  EXPECT_FALSE(flag->GetAsBoolean());

  auto count = XmlAttr("order", adtInteger);
  count->SetAsInteger(-3);
  EXPECT_EQ(count->GetAsInteger(), -3);
  EXPECT_EQ(count->GetDataType(), adtInteger);

  auto aspect = XmlAttr("preserveAspectRatio", adtPreserveAspectRatio);
  // The two words are stored apart, the first as the alignment and the second as the fitting mode.
  aspect->SetNodeValue("xMinYMax slice");
  EXPECT_EQ(aspect->GetAsPreserveAspectRatio().Align, arXMinYMax);
  EXPECT_EQ(aspect->GetAsPreserveAspectRatio().MeetOrSlice, arSlice);

  auto matrix = XmlAttr("type", adtColorMatrix);
  matrix->SetNodeValue("hueRotate");
  EXPECT_EQ(matrix->GetAsColorMatrixType(), cmHueRotate);

  // Refusal does not depend on parsing: this length was never given any text.
  ExpectInvalidCast([&] { XmlAttr("r", adtDimension)->GetAsStrokeCap(); }, "keyword of a length");
}

// White space around a value is not part of it, as in a style sheet.
TEST(AttributeTest, WhiteSpaceAroundAValueIsIgnored) {
  // In these cases validity is asserted before the keyword is read, so a rejected text is reported
  // as such and not as a wrong keyword.
  auto visibility = XmlAttr("visibility", adtVisibility);
  visibility->SetNodeValue(" hidden ");
  ASSERT_TRUE(visibility->GetValid());
  EXPECT_EQ(visibility->GetAsVisibility(), vbHidden);

  auto join = XmlAttr("stroke-linejoin", adtStrokeJoin);
  join->SetNodeValue("\n\tround");
  ASSERT_TRUE(join->GetValid());
  EXPECT_EQ(join->GetAsStrokeJoin(), sjRound);

  auto display = XmlAttr("display", adtDisplay);
  display->SetNodeValue("  none");
  ASSERT_TRUE(display->GetValid());
  EXPECT_EQ(display->GetAsDisplay(), dpNone);

  auto fill = XmlAttr("fill", adtPaint);
  // The inherit keyword is recognised after trimming too, although it is no paint.
  fill->SetNodeValue(" inherit ");
  EXPECT_TRUE(fill->GetInherit());
}

TEST(AttributeTest, StringAccessorsReturnTheText) {
  auto attr = XmlAttr("class", adtString);
  // Blanks inside a string belong to it, and both string getters return the same text.
  attr->SetAsString("a b");
  EXPECT_EQ(attr->GetAsString(), "a b");
  EXPECT_EQ(attr->GetAsUnicodeString(), "a b");
  EXPECT_TRUE(attr->GetValid());

  auto unicode = XmlAttr("unicode", adtUnknown);
  // One character in two UTF-8 bytes; the text must come back byte for byte, and the unknown data
  // type becomes adtUnicodeString.
  unicode->SetAsUnicodeString("\xC3\xA9");
  EXPECT_EQ(unicode->GetDataType(), adtUnicodeString);
  EXPECT_EQ(unicode->GetNodeValue(), "\xC3\xA9");
}

}  // namespace
}  // namespace vekt
