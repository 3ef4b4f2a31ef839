/*
 * Checks SVG attribute values through the ISVGValue interface: which class the factory makes for a
 * data type, what parsing accepts, and how typed access, Clone, Assign and arithmetic treat the
 * result. A value carries its source text, a validity flag, an inherit flag, an error message and
 * a typed payload, and the tests pin down which of these each operation changes. Most cases go
 * from Make through Parse to a typed getter. Arithmetic takes two parsed operands and writes into
 * a third value, or into the first operand itself. Parsing shares one parser per thread, so
 * several tests look for state left over from an earlier read.
 */
#include "Common/Attributes/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <thread>
#include <typeinfo>
#include <vector>

#include "Common/Core/Timing.h"

namespace vekt {
namespace {

// Builds a value through the factory and parses the text, dropping Parse's result, so callers look
// at GetValid afterwards. The returned reference owns the value; temporaries made inside a call
// argument live until that full expression ends.
RefPtr<ISVGValue> Make(TSVGAttrDataType aDataType, const std::string& aText = {}, bool aCaseSensitive = false) {
  RefPtr<ISVGValue> value = TSVGValue::CreateValue(aDataType, aCaseSensitive);
  // Empty text means "do not parse": the value keeps its fresh, invalid state with the message
  // "Not parsed". A test that wants the empty string itself parsed has to call Parse directly, as
  // the table in ReadsEachKind does.
  if (!aText.empty()) value->Parse(aText);
  return value;
}

// Runs the callable and requires an Exception whose message is exactly "Invalid cast". Both
// failures are non-fatal, so the remaining calls of the test still run, and aWhat tells them apart
// in the output.
template <class F>
void ExpectInvalidCast(F&& aCall, const char* aWhat) {
  try {
    aCall();
    ADD_FAILURE() << aWhat << ": no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid cast") << aWhat;
  }
}

// Pins the mapping from data type to concrete class. Data types as different as adtBoolean,
// adtFillRule and adtUnknown share TSVGValueEnumeration, while adtString gets the base class
// TSVGValue itself.
TEST(ValueFactoryTest, ClassPerDataTypeAndFreshState) {
  struct Case {
    TSVGAttrDataType DataType;
    // Held by reference because std::type_info cannot be copied; the objects that typeid refers to
    // live until the program ends.
    const std::type_info& Class;
  } cases[] = {
      {adtColor, typeid(TSVGValueColor)},
      {adtDimension, typeid(TSVGValueDimension)},
      {adtFontSize, typeid(TSVGValueFontSize)},
      {adtIri, typeid(TSVGValueIri)},
      {adtNumber, typeid(TSVGValueNumber)},
      {adtPaint, typeid(TSVGValuePaint)},
      {adtPaintColor, typeid(TSVGValuePaintColor)},
      {adtRepeatCount, typeid(TSVGValueRepeatCount)},
      {adtRotate, typeid(TSVGValueRotate)},
      {adtString, typeid(TSVGValue)},
      {adtTime, typeid(TSVGValueTime)},
      {adtTimingList, typeid(TSVGValueTimingList)},
      {adtBoolean, typeid(TSVGValueEnumeration)},
      {adtUnknown, typeid(TSVGValueEnumeration)},
      {adtUnicodeString, typeid(TSVGValueEnumeration)},
      {adtPreserveAspectRatio, typeid(TSVGValueEnumeration)},
      {adtFillRule, typeid(TSVGValueEnumeration)},
  };
  for (const Case& c : cases) {
    RefPtr<ISVGValue> value = Make(c.DataType);
    // typeid needs the object, not the smart pointer: applied to a reference to a polymorphic
    // class it yields the dynamic class, whereas typeid(value) would only name the RefPtr type.
    ISVGValue& object = *value;
    EXPECT_EQ(typeid(object), c.Class) << int(c.DataType);
    EXPECT_FALSE(value->GetValid());
    EXPECT_EQ(value->GetErrorMsg(), "Not parsed");
    EXPECT_FALSE(value->GetInherit());
  }
  // With one class serving many enumerations, the stored data type is what tells them apart, so
  // the factory has to set it before anything is parsed.
  EXPECT_EQ(Make(adtFillRule)->GetAsEnumeration().FDataType, adtFillRule);
  // A fresh payload is a defined default, not garbage: opaque black for a colour, unresolved for a
  // time, undefined for a dimension, solid for a paint and auto for a rotation.
  EXPECT_EQ(Make(adtColor)->GetAsColor(), 0xFF000000u);
  EXPECT_TRUE(Make(adtTime)->GetAsTime().IsUnResolved());
  EXPECT_TRUE(Make(adtDimension)->GetAsDimension().IsUndefined());
  EXPECT_EQ(Make(adtPaint)->GetAsPaint().Paint.Kind, pkSolid);
  EXPECT_EQ(Make(adtRotate)->GetAsRotate().FMode, rmAuto);
}

// Each row gives a data type, a text, the expected validity and an optional look at the payload.
// Rows with a null Check test validity and text only.
TEST(ValueParseTest, ReadsEachKind) {
  struct Case {
    TSVGAttrDataType DataType;
    const char* Text;
    bool Valid;
    std::function<void(ISVGValue&)> Check;
  } cases[] = {
      {adtString, "any text at all", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsString(), "any text at all"); }},
      {adtNumber, "2.5", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsNumber(), 2.5); }},
      {adtNumber, "-1e2", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsNumber(), -100); }},
      {adtNumber, "abc", false, nullptr},
      {adtRepeatCount, "3", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsRepeatCount().FCount, 3); }},
      {adtRepeatCount, "indefinite", true, [](ISVGValue& v) { EXPECT_TRUE(v.GetAsRepeatCount().IsIndefinite()); }},
      {adtRotate, "auto-reverse", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsRotate().FMode, rmAutoReverse); }},
      {adtRotate, "45", true,
       [](ISVGValue& v) {
         // A plain number switches the mode from a keyword to rmValue, and the angle is then
         // readable through the number getter as well.
         EXPECT_EQ(v.GetAsRotate().FMode, rmValue);
         EXPECT_EQ(v.GetAsNumber(), 45);
       }},
      {adtDimension, "4mm", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsDimension().DimType, dimMm); }},
      {adtDimension, "px", false, nullptr},
      {adtDimension, " 4mm ", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsDimension().DimValue, 4); }},
      // Trailing text makes the whole value invalid, not the number before it.
      {adtDimension, "44mmx", false, nullptr},
      {adtNumber, "5mm", false, nullptr},
      {adtNumber, "1 2", false, nullptr},
      {adtFontSize, "large", true,
       [](ISVGValue& v) {
         // A size keyword is resolved while parsing: "large" ends up as an ordinary length in
         // points, so the mode is fsValue and the dimension getter works on it.
         EXPECT_EQ(v.GetAsFontSize().Mode, fsValue);
         EXPECT_EQ(v.GetAsDimension().DimType, dimPt);
       }},
      {adtFontSize, "150%", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsFontSize().Size.DimType, dimPerc); }},
      {adtFontSize, " 30 px ", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsFontSize().Size.DimValue, 30); }},
      {adtFontSize, "30foo", false, nullptr},
      {adtFontSize, "large x", false, nullptr},
      {adtBaselineShift, " 10px ", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsEnumeration().BaselineShift.Value.DimValue, 10); }},
      {adtBaselineShift, "10 20", false, nullptr},
      {adtBaselineShift, "10foo", false, nullptr},
      {adtSpacing, "2em", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsEnumeration().Spacing.Space.DimType, dimEm); }},
      {adtSpacing, "10 20", false, nullptr},
      {adtColor, "#00ff00", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFF00FF00u); }},
      {adtColor, "nocolour", false, nullptr},
      // A colour, paint or one-keyword value that goes on is invalid as a
      // whole; white space, "!important" or a ";" may end it.
      {adtColor, "green junk", false, nullptr},
      {adtColor, "#00ff00 ", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFF00FF00u); }},
      {adtPaintColor, "rgb(0, 128, 0) 5", false, nullptr},
      {adtPaint, "red junk", false, nullptr},
      {adtPaint, "url(#g) green junk", false, nullptr},
      {adtPaint, "red !important", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFFFF0000u); }},
      {adtPaint, "#ff0000;", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFFFF0000u); }},
      {adtDisplay, "none foo", false, nullptr},
      {adtVisibility, "hidden foo", false, nullptr},
      {adtStrokeJoin, "round;", true,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsEnumeration().StrokeJoin, sjRound); }},
      {adtTextDecoration, "underline overline", true, nullptr},
      {adtFontWeight, "bold junk", false, nullptr},
      {adtFontStyle, "italic junk", false, nullptr},
      {adtMarkerOrient, " 0.25turn ", true,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsEnumeration().MarkerOrient.Angle, 90); }},
      {adtMarkerOrient, "auto;", true,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsEnumeration().MarkerOrient.MarkerOrientType, motAuto); }},
      {adtMarkerOrient, "30px", false, nullptr},
      {adtMarkerOrient, "30 40", false, nullptr},
      {adtMarkerOrient, "auto foo", false, nullptr},
      {adtFontStyle, "oblique 10deg", true,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsEnumeration().FontStyle, sfsOblique); }},
      {adtPaintColor, "none", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsPaintColor().Kind, pkNone); }},
      {adtPaintColor, "currentColor", true,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsPaintColor().Kind, pkCurrentColor); }},
      {adtPaint, "url(#g) red", true,
       [](ISVGValue& v) {
         // The reference and the fallback colour after it are stored side by side, so "url(#g)
         // red" answers both the fragment "g" and opaque red.
         EXPECT_EQ(v.GetAsPaint().HRef.GetFragment(), "g");
         EXPECT_EQ(v.GetAsColor(), 0xFFFF0000u);
       }},
      {adtIri, "url(#clip)", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetFragment(), "clip"); }},
      {adtIri, "url('#q')", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetFragment(), "q"); }},
      {adtIri, "url(#open", false, nullptr},
      // After the url only white space, a further function (of a filter
      // list) or !important may follow; the rest spoils the value.
      {adtIri, "url(#c)  ", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetFragment(), "c"); }},
      {adtIri, "url(#f) url(#g)", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetFragment(), "f"); }},
      {adtIri, "url(#f) blur(2)", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetFragment(), "f"); }},
      {adtIri, "url(#c) !important", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetFragment(), "c"); }},
      {adtIri, "url(#c) view-box", false, nullptr},
      {adtIri, "url(#c) junk", false, [](ISVGValue& v) { EXPECT_TRUE(v.GetAsIri().IsEmpty()); }},
      {adtIri, "url(#c)junk", false, nullptr},
      {adtIri, "url(#c), url(#d)", false, nullptr},
      {adtIri, "#frag", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetFragment(), "frag"); }},
      {adtIri, "data:image/png;base64,iVBO#x", true,
       [](ISVGValue& v) {
         EXPECT_EQ(v.GetAsIri().GetScheme(), isData);
         // In a data IRI everything after "data:" is the path. The "#x" stays inside it instead of
         // being split off as a fragment.
         EXPECT_EQ(v.GetAsIri().GetPath(), "image/png;base64,iVBO#x");
       }},
      {adtIri, "data:a\\b", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetPath(), "a/b"); }},
      {adtIri, " data:,x", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsIri().GetPath(), ",x"); }},
      {adtFillRule, "evenodd", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsEnumeration().FillRule, frEvenOdd); }},
      {adtFillRule, "sideways", false, nullptr},
      {adtBoolean, "true", true, [](ISVGValue& v) { EXPECT_TRUE(v.GetAsEnumeration().Boolean); }},
      {adtTime, "1.5s", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsTime().Time, 1500); }},
      {adtTime, "indefinite", true, [](ISVGValue& v) { EXPECT_TRUE(v.GetAsTime().IsInDefinite()); }},
      {adtTimingList, "", true, [](ISVGValue& v) { EXPECT_TRUE(v.GetAsTimingList().empty()); }},
      {adtTimingList, "1s; 2s;3s", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsTimingList().size(), 3u); }},
      {adtTimingList, "1s;", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsTimingList().size(), 1u); }},
      {adtTimingList, "1s trailing", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsTimingList().size(), 1u); }},
      {adtTimingList, "btn.click; 1s", true, [](ISVGValue& v) { EXPECT_EQ(v.GetAsTimingList().size(), 2u); }},
      {adtTimingList, "click;a.end;mouseenter ;2s", true,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsTimingList().size(), 4u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Made without text and parsed separately, so that Parse's own result can be compared and the
    // row with the empty timing list really reaches the parser.
    RefPtr<ISVGValue> value = Make(c.DataType);
    EXPECT_EQ(value->Parse(c.Text), c.Valid);
    EXPECT_EQ(value->GetValid(), c.Valid);
    // The text is kept exactly as given, surrounding blanks included, and also when it is invalid:
    // " 4mm " reads back with both spaces although the dimension is 4.
    EXPECT_EQ(value->GetAsString(), c.Text);
    // The empty message is only required of valid rows; for the others this table demands no
    // particular wording.
    if (c.Valid) {
      EXPECT_EQ(value->GetErrorMsg(), "");
    }
    // Runs for invalid rows too when a check is given: "url(#c) junk" uses this to show that a
    // spoiled value ends with an empty IRI rather than keeping the part read before the junk.
    if (c.Check) c.Check(*value);
  }
}

TEST(ValueParseTest, ReaderMessagesAreKeptNotRaised) {
  // Readers that raise leave their message in the value; the value itself
  // never raises for bad text.
  RefPtr<ISVGValue> colour = Make(adtColor);
  // The colour reader raises a conversion error for non-hex digits even when its own exceptions
  // are off, so the value has to catch it and turn it into an invalid state plus a message.
  EXPECT_NO_THROW(colour->SetAsString("#zz0000"));
  EXPECT_FALSE(colour->GetValid());
  EXPECT_FALSE(colour->GetErrorMsg().empty());

  RefPtr<ISVGValue> number = Make(adtRepeatCount);
  EXPECT_NO_THROW(number->SetAsString("abc"));
  EXPECT_FALSE(number->GetValid());
  // Searched for as a substring, since the parser's message also carries other text, such as the
  // position, around this phrase.
  EXPECT_NE(number->GetErrorMsg().find("Number expected."), std::string::npos) << number->GetErrorMsg();

  // A later good text clears the message.
  number->SetAsString("4");
  EXPECT_TRUE(number->GetValid());
  EXPECT_EQ(number->GetErrorMsg(), "");
}

// Reads share one parser per thread: a read answers as it does first
// thing on a fresh thread, also after a very long text or one that failed,
// and beside reads on other threads.
TEST(ValueParseTest, ReadsAnswerAsAloneWhateverCameBefore) {
  // CaseSensitive is part of the case because it changes the answer: "INHERIT" is the inherit
  // keyword only when case is ignored.
  struct Case {
    TSVGAttrDataType Kind;
    std::string Text;
    bool CaseSensitive;
  };
  // The order mixes kinds, lengths, failures and case rules, so that a leftover error, position,
  // buffer or case flag from one read would show up in the next one.
  const std::vector<Case> cases = {
      {adtNumber, "2.5", false},       {adtColor, "#zz0000", false},
      {adtString, std::string(70000, 'x'), false},
      {adtNumber, std::string(70000, '1'), false},
      {adtNumber, "INHERIT", true},    {adtColor, "Red", false},
      {adtRepeatCount, "abc", false},  {adtNumber, "-4", true},
  };
  // Folds validity, the inherit flag, the message and the payload into one string, so a single
  // comparison covers all that a read can leave behind.
  auto read = [](const Case& aCase) {
    RefPtr<ISVGValue> value = Make(aCase.Kind, {}, aCase.CaseSensitive);
    value->Parse(aCase.Text);
    std::ostringstream answer;
    answer << value->GetValid() << value->GetInherit() << '|' << value->GetErrorMsg() << '|';
    // The payload is read only through the getter of the matching kind; GetAsNumber on a colour,
    // for example, would raise "Invalid cast" instead of answering.
    if (aCase.Kind == adtNumber) answer << value->GetAsNumber();
    if (aCase.Kind == adtColor) answer << value->GetAsColor();
    return answer.str();
  };
  std::vector<std::string> alone(cases.size());
  // Each baseline read runs on a new thread, joined before the next one starts, so no earlier read
  // on the same thread can colour it. The index is captured by value, and each thread writes only
  // its own element of alone.
  for (size_t i = 0; i < cases.size(); ++i) std::thread([&, i] { alone[i] = read(cases[i]); }).join();
  // ASSERT_EQ returns from this lambda only, so a mismatch ends the rounds of one thread while the
  // others carry on; the lambda must return void for that macro to compile.
  auto check = [&](int aRounds) {
    for (int round = 0; round < aRounds; ++round) {
      for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(read(cases[i]), alone[i]) << i;
    }
  };
  // The second round matters: it makes the first case follow the last one, an order that a single
  // pass would not reach.
  check(2);
  std::vector<std::thread> threads;
  // Four threads run the eight cases twenty times each, 640 reads in all, while sharing only the
  // read-only cases and alone vectors.
  for (int i = 0; i < 4; ++i) threads.emplace_back(check, 20);
  // The threads refer to local variables of this test, so all of them must be joined before it
  // returns.
  for (std::thread& thread : threads) thread.join();
}

// Crosses every listed kind with every listed text and asserts only that Parse returns without
// raising. Whether a combination is valid is left open, so the lists can grow without working out
// an expected result.
TEST(ValueParseTest, HostileTextNeverRaisesOrHangs) {
  const TSVGAttrDataType kinds[] = {adtString, adtNumber, adtRepeatCount, adtRotate, adtDimension,
                                    adtFontSize, adtColor, adtPaintColor, adtPaint, adtIri,
                                    adtTime, adtTimingList, adtFillRule, adtPreserveAspectRatio,
                                    adtBaselineShift, adtInteger, adtUnknown};
  // The elements are std::string, not char pointers, so that a text may contain a zero byte.
  // "1s\0;2s" passes its length of 6 explicitly, since otherwise it would end after "1s".
  const std::string texts[] = {"", " ", "(((", "url(", "url(#", "#", "\xff\xfe", "inherit;", "1e999999",
                               ";;;;", "rgb(1,2", std::string(2000, ';'), std::string("1s\0;2s", 6),
                               "-", "+.e", "url(#a) url(#b)"};
  for (TSVGAttrDataType kind : kinds) {
    for (const std::string& text : texts) {
      RefPtr<ISVGValue> value = Make(kind);
      EXPECT_NO_THROW(value->Parse(text)) << int(kind) << " '" << text << "'";
    }
  }
}

// The keyword counts as a valid parse but sets only the inherit flag. Callers have to ask
// GetInherit before trusting the payload, which may still come from an earlier text: here the 7
// survives "INHERIT".
TEST(ValueParseTest, InheritFollowsTheCaseRule) {
  RefPtr<ISVGValue> value = Make(adtNumber, "7");
  EXPECT_TRUE(value->Parse("INHERIT"));
  EXPECT_TRUE(value->GetInherit());
  EXPECT_EQ(value->GetAsNumber(), 7);  // the payload is left alone
  EXPECT_TRUE(value->Parse("2"));
  EXPECT_FALSE(value->GetInherit());
  EXPECT_EQ(value->GetAsNumber(), 2);

  // With exact case "INHERIT" is not the keyword, and as it is no number either, the parse fails
  // and the flag stays off.
  RefPtr<ISVGValue> exact = Make(adtNumber, {}, true);
  EXPECT_TRUE(exact->GetCaseSensitive());
  EXPECT_FALSE(exact->Parse("INHERIT"));
  EXPECT_FALSE(exact->GetInherit());
  EXPECT_TRUE(exact->Parse("inherit"));
  EXPECT_TRUE(exact->GetInherit());
}

// A typed setter replaces the payload and makes the value valid, but leaves the text alone. Text
// and payload may therefore disagree, as with "x" and 5 here, so the payload must not be derived
// again from GetAsString.
TEST(ValueTest, TypedSettersKeepTheTextAndValidate) {
  RefPtr<ISVGValue> number = Make(adtNumber, "x");
  EXPECT_FALSE(number->GetValid());
  number->SetAsNumber(5);
  EXPECT_TRUE(number->GetValid());
  EXPECT_EQ(number->GetAsNumber(), 5);
  EXPECT_EQ(number->GetAsString(), "x");

  RefPtr<ISVGValue> size = Make(adtFontSize);
  // Set as a font size but read back as a dimension: the length inside the font size is what the
  // dimension getter answers with.
  size->SetAsFontSize(TSVGFontSize::Init(fsValue, SVGDim(20, dimPx)));
  EXPECT_EQ(size->GetAsDimension().DimValue, 20);

  RefPtr<ISVGValue> paint = Make(adtPaint);
  paint->SetAsColor(0xFF123456);  // a paint serves colours
  EXPECT_EQ(paint->GetAsPaintColor().Color, 0xFF123456u);
}

// For a number the text is only the source, so Clear resets 3 to 0 and still answers "3". For a
// string the text is the payload itself and goes.
TEST(ValueTest, ClearResetsPayloadAndOnlyStringsLoseText) {
  RefPtr<ISVGValue> number = Make(adtNumber, "3");
  number->Clear();
  EXPECT_EQ(number->GetAsNumber(), 0);
  EXPECT_EQ(number->GetAsString(), "3");

  RefPtr<ISVGValue> text = Make(adtString, "abc");
  text->Clear();
  EXPECT_EQ(text->GetAsString(), "");

  RefPtr<ISVGValue> rule = Make(adtFillRule, "evenodd");
  rule->Clear();
  EXPECT_EQ(rule->GetAsEnumeration().FillRule, frNonZero);
  // Clear resets the enumeration to its initial member but must keep the data type, since that
  // says which enumeration the value holds.
  EXPECT_EQ(rule->GetAsEnumeration().FDataType, adtFillRule);
}

// The parser handed out is a view on the value's current text. The reference taken first stays
// usable after the text changes, because the value loads the new text into the same object.
TEST(ValueTest, ParserHoldsTheCurrentText) {
  RefPtr<ISVGValue> value = Make(adtString, "first");
  TSVGCssParser& parser = value->GetParser();
  EXPECT_EQ(parser.ToString(), "first");
  parser.SetPos(3);
  value->SetAsString("second one");
  EXPECT_EQ(value->GetParser().ToString(), "second one");
  EXPECT_EQ(&value->GetParser(), &parser);
  // New text also rewinds the parser. Without that, the position 3 set above would make the next
  // read start in the middle of "second one".
  EXPECT_EQ(parser.GetPos(), 0);
}

// Access through the wrong kind must fail loudly instead of returning a default. The permitted
// conversions run from rich to plain: a paint answers as a paint colour and as a colour, but a
// colour does not answer as a paint colour, nor a paint colour as a paint.
TEST(ValueTest, GettersAndSettersOfAnotherKindRaiseInvalidCast) {
  RefPtr<ISVGValue> colour = Make(adtColor, "red");
  RefPtr<ISVGValue> number = Make(adtNumber, "1");
  RefPtr<ISVGValue> boolean = Make(adtBoolean, "true");
  RefPtr<ISVGValue> text = Make(adtString, "t");
  RefPtr<ISVGValue> paintColor = Make(adtPaintColor, "red");
  ExpectInvalidCast([&] { colour->GetAsNumber(); }, "number of a colour");
  ExpectInvalidCast([&] { colour->SetAsDimension(SVGDim(1)); }, "dimension into a colour");
  ExpectInvalidCast([&] { colour->GetAsPaintColor(); }, "paint colour of a colour");
  ExpectInvalidCast([&] { paintColor->GetAsPaint(); }, "paint of a paint colour");
  ExpectInvalidCast([&] { number->GetAsRepeatCount(); }, "repeat count of a number");
  ExpectInvalidCast([&] { number->GetAsEnumeration(); }, "enumeration of a number");
  ExpectInvalidCast([&] { boolean->GetAsNumber(); }, "number of an enumeration");
  ExpectInvalidCast([&] { text->GetAsColor(); }, "colour of a string");
  ExpectInvalidCast([&] { text->SetAsTime(TSMILTime{5}); }, "time into a string");
  ExpectInvalidCast([&] { Make(adtTimingList)->GetAsTransformList(); }, "transforms of a timing list");
  // Assign reads the source through the receiver's own kind.
  ExpectInvalidCast([&] { number->Assign(colour.get()); }, "assign a colour to a number");
}

// One row for each of many kinds, including a number that failed to parse, since a clone has to
// keep the invalid state too.
TEST(ValueTest, CloneKeepsClassTextValidityAndPayload) {
  struct Case {
    TSVGAttrDataType DataType;
    const char* Text;
  } cases[] = {{adtString, "s"},          {adtNumber, "2"},          {adtRepeatCount, "4"},
               {adtRotate, "auto-reverse"}, {adtDimension, "3em"},   {adtFontSize, "9px"},
               {adtColor, "blue"},        {adtPaintColor, "none"},   {adtPaint, "url(#p) none"},
               {adtIri, "url(#i)"},       {adtFillRule, "evenodd"},  {adtTime, "2s"},
               {adtTimingList, "1s;2s"},  {adtNumber, "bad"},         {adtIri, "data:,x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Case sensitivity is switched on because it is off by default in Make; a clone that forgot to
    // copy the flag would otherwise go unnoticed.
    RefPtr<ISVGValue> value = Make(c.DataType, c.Text, true);
    RefPtr<ISVGValue> copy = value->Clone();
    ISVGValue& original = *value;
    ISVGValue& cloned = *copy;
    EXPECT_EQ(typeid(cloned), typeid(original));
    EXPECT_NE(copy.get(), value.get());
    EXPECT_EQ(copy->GetAsString(), c.Text);
    EXPECT_EQ(copy->GetValid(), value->GetValid());
    EXPECT_TRUE(copy->GetCaseSensitive());
  }
  // The loop compares class, text and flags but not payloads, so these lines look at the payload
  // of several classes. The source is a temporary released at the end of the line, so the clone
  // has to stand on its own.
  RefPtr<ISVGValue> rotate = Make(adtRotate, "auto-reverse")->Clone();
  EXPECT_EQ(rotate->GetAsRotate().FMode, rmAutoReverse);
  EXPECT_EQ(Make(adtRepeatCount, "4")->Clone()->GetAsRepeatCount().FCount, 4);
  EXPECT_EQ(Make(adtFillRule, "evenodd")->Clone()->GetAsEnumeration().FillRule, frEvenOdd);
  EXPECT_EQ(Make(adtTimingList, "1s;2s")->Clone()->GetAsTimingList().size(), 2u);
  EXPECT_EQ(Make(adtPaintColor, "none")->Clone()->GetAsPaintColor().Kind, pkNone);
}

// Between values of the same kind Assign carries over text, validity and payload; between
// different kinds it takes only what the receiver can read from the source.
TEST(ValueTest, AssignCopiesPaintKindAndIri) {
  RefPtr<ISVGValue> source = Make(adtPaint, "url(#grad) red");
  RefPtr<ISVGValue> target = Make(adtPaint);
  target->Assign(source.get());
  EXPECT_EQ(target->GetAsString(), "url(#grad) red");
  EXPECT_TRUE(target->GetValid());
  EXPECT_EQ(target->GetAsColor(), 0xFFFF0000u);
  EXPECT_EQ(target->GetAsPaint().HRef.GetFragment(), "grad");
  EXPECT_EQ(target->GetAsPaintColor().Kind, pkSolid);

  RefPtr<ISVGValue> none = Make(adtPaintColor, "none");
  RefPtr<ISVGValue> copy = Make(adtPaintColor);
  copy->Assign(none.get());
  EXPECT_EQ(copy->GetAsPaintColor().Kind, pkNone);

  // A plain colour assigned to a paint gives its colour and nothing else.
  RefPtr<ISVGValue> plain = Make(adtColor, "blue");
  // The receiver starts with a reference and the kind "none", so it is visible that assigning a
  // plain colour overwrites the colour and leaves the reference in place.
  RefPtr<ISVGValue> paint = Make(adtPaint, "url(#keep) none");
  paint->Assign(plain.get());
  EXPECT_EQ(paint->GetAsColor(), 0xFF0000FFu);
  EXPECT_EQ(paint->GetAsPaint().HRef.GetFragment(), "keep");

  // Inherit and the error text belong to the parse, not to the payload.
  RefPtr<ISVGValue> inherited = Make(adtNumber, "inherit");
  RefPtr<ISVGValue> assigned = Make(adtNumber);
  assigned->Assign(inherited.get());
  EXPECT_FALSE(assigned->GetInherit());
  EXPECT_EQ(assigned->GetErrorMsg(), "Not parsed");
}

// Add yields A + Count * B and Interpolate yields A + X * (B - A). For the first row that is 1 + 3
// * 2 = 7 and 1 + 0.25 * (2 - 1) = 1.25.
TEST(ValueArithmeticTest, AddInterpolateDistance) {
  struct Case {
    TSVGAttrDataType DataType;
    const char* A;
    const char* B;
    // Multiplies B only, so a count of 0 gives A back: 3 + 0 * 5 = 3 in the second row.
    int Count;
    std::function<void(ISVGValue&)> CheckAdd;
    double X;
    std::function<void(ISVGValue&)> CheckInterpolate;
    // Colours are measured as a Euclidean distance over their channels: black to red is 255, red
    // to blue is the hypotenuse of 255 and 255. Kinds that cannot be measured answer -1, which
    // callers must tell apart from a real distance.
    double Distance;  // from A to B
  } cases[] = {
      {adtNumber, "1", "2", 3, [](ISVGValue& v) { EXPECT_EQ(v.GetAsNumber(), 7); }, 0.25,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsNumber(), 1.25); }, 1},
      {adtNumber, "3", "5", 0, [](ISVGValue& v) { EXPECT_EQ(v.GetAsNumber(), 3); }, 1,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsNumber(), 5); }, 2},
      {adtRepeatCount, "1", "2", 2, [](ISVGValue& v) { EXPECT_EQ(v.GetAsRepeatCount().FCount, 5); }, 0.5,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsNumber(), 1.5); }, 1},
      {adtDimension, "10px", "5px", 2, [](ISVGValue& v) { EXPECT_EQ(v.GetAsDimension().DimValue, 20); }, 0.5,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsDimension().DimValue, 7.5); }, 5},
      {adtFontSize, "10", "20", 1, [](ISVGValue& v) { EXPECT_EQ(v.GetAsFontSize().Size.DimValue, 30); }, 0.1,
       [](ISVGValue& v) { EXPECT_NEAR(v.GetAsDimension().DimValue, 11, 1e-9); }, 10},
      {adtColor, "black", "red", 1, [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFFFF0000u); }, 1,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFFFF0000u); }, 255},
      {adtColor, "white", "white", 1, [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFFFFFFFFu); }, 0.5,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFFFFFFFFu); }, 0},
      {adtPaint, "url(#a) red", "url(#b) blue", 0,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsColor(), 0xFFFF0000u); }, 0.5,
       [](ISVGValue& v) { EXPECT_EQ(v.GetAsPaint().HRef.GetFragment(), "b"); }, std::hypot(255.0, 255.0)},
      {adtIri, "url(#a)", "url(#b)", 1, [](ISVGValue& v) { EXPECT_TRUE(v.GetAsIri().GetFragment().empty()); },
       0.9, [](ISVGValue& v) { EXPECT_TRUE(v.GetAsIri().GetFragment().empty()); }, -1},
      {adtFillRule, "evenodd", "nonzero", 1, nullptr, 0.9, nullptr, -1},
      {adtTime, "1s", "2s", 1, [](ISVGValue& v) { EXPECT_NE(v.GetAsTime().Time, 3000); }, 0.9,
       [](ISVGValue& v) { EXPECT_NE(v.GetAsTime().Time, 1900); }, -1},
      {adtTimingList, "1s", "2s", 1, nullptr, 0.5, nullptr, -1},
      {adtString, "a", "b", 1, [](ISVGValue& v) { EXPECT_EQ(v.GetAsString(), "x"); }, 0.5, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + c.B);
    RefPtr<ISVGValue> a = Make(c.DataType, c.A);
    RefPtr<ISVGValue> b = Make(c.DataType, c.B);
    // Stops the test if an operand did not parse, as every later result would then be computed
    // from defaults and mislead.
    ASSERT_TRUE(a->GetValid() && b->GetValid());
    EXPECT_DOUBLE_EQ(a->Distance(b.get(), nullptr), c.Distance);

    // Kinds without arithmetic leave the receiver as it was.
    RefPtr<ISVGValue> sum = Make(c.DataType, "x");
    // Remembered before Add because "x" is invalid as a number but valid as a string, and a kind
    // without arithmetic has to keep whichever state it had.
    const bool wasValid = sum->GetValid();
    sum->Add(a.get(), b.get(), c.Count, nullptr);
    if (c.CheckAdd) c.CheckAdd(*sum);
    // Add makes an interpolatable receiver valid even though its own text "x" never parsed; the
    // result lives in the payload, and the text is not rewritten to match.
    EXPECT_EQ(sum->GetValid(), sum->GetIsInterpolatable() || wasValid);
    EXPECT_EQ(sum->GetAsString(), "x");

    RefPtr<ISVGValue> mid = Make(c.DataType, "x");
    mid->Interpolate(a.get(), b.get(), c.X, nullptr);
    if (c.CheckInterpolate) c.CheckInterpolate(*mid);
  }
}

TEST(ValueArithmeticTest, AddIntoItselfUsesTheOldValue) {
  // Accumulation calls Add with the receiver as its first operand.
  RefPtr<ISVGValue> r = Make(adtNumber, "1");
  RefPtr<ISVGValue> two = Make(adtNumber, "2");
  // The first operand has to be read before the receiver is written: 1 + 3 * 2 = 7. Resetting the
  // receiver first would lose the 1.
  r->Add(r.get(), two.get(), 3, nullptr);
  EXPECT_EQ(r->GetAsNumber(), 7);

  RefPtr<ISVGValue> rotate = Make(adtRotate, "auto-reverse");
  // The second operand is a plain number, which works because a rotation reads its operands as
  // numbers. The temporary lives until the call has returned.
  rotate->Add(rotate.get(), Make(adtNumber, "10").get(), 1, nullptr);
  EXPECT_EQ(rotate->GetAsRotate().FMode, rmAutoReverse);  // Add leaves the mode
  EXPECT_EQ(rotate->GetAsRotate().FValue, 10);
}

// A paint kind cannot be blended, so the result takes the kind of the first operand below 0.5 and
// that of the second from 0.5 on; 0.49 and 0.5 fix the boundary on both sides.
TEST(ValueArithmeticTest, PaintKindSwitchesHalfWay) {
  RefPtr<ISVGValue> none = Make(adtPaintColor, "none");
  RefPtr<ISVGValue> red = Make(adtPaintColor, "red");
  RefPtr<ISVGValue> result = Make(adtPaintColor);
  result->Interpolate(none.get(), red.get(), 0.49, nullptr);
  EXPECT_EQ(result->GetAsPaintColor().Kind, pkNone);
  result->Interpolate(none.get(), red.get(), 0.5, nullptr);
  EXPECT_EQ(result->GetAsPaintColor().Kind, pkSolid);
  // The result was never parsed, so its validity comes from Interpolate alone.
  EXPECT_TRUE(result->GetValid());

  RefPtr<ISVGValue> a = Make(adtPaint, "url(#a) red");
  RefPtr<ISVGValue> b = Make(adtPaint, "blue");
  RefPtr<ISVGValue> paint = Make(adtPaint);
  paint->Interpolate(a.get(), b.get(), 0.2, nullptr);
  EXPECT_EQ(paint->GetAsPaint().HRef.GetFragment(), "a");
  // Past the half the reference comes from "blue", which has none, so the "a" left by the previous
  // call must be cleared and not kept.
  paint->Interpolate(a.get(), b.get(), 0.7, nullptr);
  EXPECT_TRUE(paint->GetAsPaint().HRef.IsEmpty());
}

// A data IRI's text is held once, by the reference; every way of reading
// or changing the value still sees the text it was given.
TEST(ValueTest, DataIriKeepsItsTextThroughParserSetAndClear) {
  const std::string text = "data:text/plain," + std::string(1000, 'x');
  RefPtr<ISVGValue> value = Make(adtIri, text);
  EXPECT_EQ(value->GetAsString(), text);
  EXPECT_EQ(value->GetParser().ToString(), text);

  RefPtr<ISVGValue> other = Make(adtIri, text);
  // Replacing the IRI drops the reference that held the only copy of the text, so the value has to
  // save the text first for GetAsString to answer it afterwards.
  other->SetAsIri(TSVGIri::Create("#a"));
  EXPECT_EQ(other->GetAsIri().GetFragment(), "a");
  EXPECT_EQ(other->GetAsString(), text);
  RefPtr<ISVGValue> cleared = Make(adtIri, text);
  // Clear faces the same problem: the reference becomes empty, but the original text must outlive
  // it.
  cleared->Clear();
  EXPECT_TRUE(cleared->GetAsIri().IsEmpty());
  EXPECT_EQ(cleared->GetAsString(), text);
  cleared->SetAsString("url(#b)");
  EXPECT_EQ(cleared->GetAsString(), "url(#b)");
  EXPECT_EQ(cleared->GetAsIri().GetFragment(), "b");
}

TEST(ValueArithmeticTest, ColourArithmeticSaturates) {
  // Factors and sums beyond the byte range clamp instead of wrapping.
  RefPtr<ISVGValue> grey = Make(adtColor, "#808080");
  RefPtr<ISVGValue> sum = Make(adtColor);
  // Each grey channel comes to 128 + 5 * 128 = 768 and is held at 255; wrapping to a byte would
  // have given 0, black instead of white.
  sum->Add(grey.get(), grey.get(), 5, nullptr);
  EXPECT_EQ(sum->GetAsColor(), 0xFFFFFFFFu);
  sum->Interpolate(Make(adtColor, "black").get(), Make(adtColor, "white").get(), 2.0, nullptr);
  EXPECT_EQ(sum->GetAsColor(), 0xFFFFFFFFu);
  // A factor of -1 takes the colour channels to 0 - 255 = -255, held at 0. Alpha is the same in
  // both operands, so the result stays opaque.
  sum->Interpolate(Make(adtColor, "black").get(), Make(adtColor, "white").get(), -1.0, nullptr);
  EXPECT_EQ(sum->GetAsColor(), 0xFF000000u);
}

}  // namespace
}  // namespace vekt
