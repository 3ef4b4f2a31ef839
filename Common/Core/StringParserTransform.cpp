// Readers of the values that carry geometry: transform lists and matrices,
// transform-origin, preserveAspectRatio, the clip rectangle, enable-background
// and marker orientation.

#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/StringParser.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueRecords.h"

namespace vekt {

namespace {

constexpr std::string_view kWhiteSpace = " \r\n\t";
// The opening parenthesis ends a name as well: "rotate(45)" gives "rotate", and ReadTransformList
// then reads the "(" in a step of its own.
constexpr std::string_view kNameDelimiters = " \r\n\t(";

bool IsAngleUnit(TSVGDimensionType aType) {
  return aType == dimDeg || aType == dimGrad || aType == dimRad || aType == dimTurn;
}

// Types without a case of their own, degrees and plain numbers among them, pass through unchanged:
// 100grad and 0.25turn both give 90, and 45deg stays 45.
double AngleInDegrees(const TSVGDimension& aAngle) {
  switch (aAngle.DimType) {
    case dimGrad: return aAngle.DimValue * 0.9;
    case dimRad: return aAngle.DimValue * 180 / std::numbers::pi;
    case dimTurn: return aAngle.DimValue * 360;
    default: return aAngle.DimValue;
  }
}

// Whitespace-separated words of a text.
std::vector<std::string_view> SplitWords(std::string_view aText) {
  // The words are views into aText, so its characters must outlive the result. Runs of white
  // space, also at either end, give no empty words.
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < aText.size()) {
    const size_t start = aText.find_first_not_of(kWhiteSpace, pos);
    if (start == std::string_view::npos) break;
    size_t end = aText.find_first_of(kWhiteSpace, start);
    if (end == std::string_view::npos) end = aText.size();
    words.push_back(aText.substr(start, end - start));
    pos = end;
  }
  return words;
}

// One transform-origin coordinate: "center" or a length.
bool ReadOriginWord(std::string_view aWord, TSVGDimension& aOutput) {
  // "center" fits either axis, so ReadTransformOrigin cannot assign it by keyword and passes it
  // here, once the position of the word has settled the axis.
  if (aWord == "center") {
    aOutput = SVGDim(50, dimPerc);
    return true;
  }
  TSVGStringParser parser(aWord, false, false);
  return parser.ReadDimension(aOutput);
}

}  // namespace

// The values come in the order a b c d e f of the SVG matrix() function, two per row, and the
// third column keeps its identity values. "matrix(1 0 0 1 10 20)" thus puts 10 into m31 and 20
// into m32. Each read moves the parser on, so the order of these statements matters.
TSVGMatrix TSVGStringParser::ReadMatrix() {
  TSVGMatrix m = TSVGMatrix::CreateIdentity();
  m.m11 = ReadFloat(0);
  m.m12 = ReadFloat(0);
  m.m21 = ReadFloat(0);
  m.m22 = ReadFloat(0);
  m.m31 = ReadFloat(0);
  m.m32 = ReadFloat(0);
  return m;
}

// Reads items until no name with a "(" follows; whatever stops the list there, the result is true
// and the items so far are kept. It is false only when the arguments of a known function cannot be
// read, and aOutput then still holds the items before that one.
bool TSVGStringParser::ReadTransformList(std::vector<TSVGTransform>& aOutput) {
  ResetError();
  aOutput.clear();
  SkipWhiteSpace();
  std::string name = ReadDelimited(kNameDelimiters);
  SkipWhiteSpace();
  // Every pass consumes at least the name and its "(", so the loop ends.
  while (!name.empty() && ReadValue("(", true)) {
    TSVGTransform item;
    bool added = true;
    if (name == "matrix") {
      item.SetMatrix(ReadMatrix());
    } else if (name == "translateX" || name == "translateY") {
      TSVGDimension d;
      if (!ReadDimension(d)) return false;
      // The zero of the other axis takes the unit of the given value, so both parts of the
      // translation have the same type.
      const TSVGDimension zero = SVGDim(0, d.DimType);
      if (name == "translateX")
        item.SetTranslate(d, zero);
      else
        item.SetTranslate(zero, d);
    } else if (name == "translate") {
      std::vector<TSVGDimension> args;
      if (!ReadDimArray(args)) return false;
      added = !args.empty();
      // A missing second value means zero here, whereas scale repeats its first value:
      // translate(2) moves by 2 and 0, scale(2) scales by 2 and 2.
      if (added) item.SetTranslate(args[0], args.size() > 1 ? args[1] : SVGDimZero());
    } else if (name == "rotate") {
      std::vector<TSVGDimension> args;
      if (!ReadDimArray(args)) return false;
      added = !args.empty();
      if (args.size() == 1) item.SetRotate(args[0].ToRadians());
      // With a centre given, a missing y repeats x: rotate(45 10) turns about 10, 10. The angle is
      // read as a dimension, so it can carry its own unit into ToRadians.
      if (args.size() > 1) item.SetRotate(args[0].ToRadians(), args[1], args.size() > 2 ? args[2] : args[1]);
    } else if (name == "scaleX") {
      item.SetScale(ReadFloat(0), 1);
    } else if (name == "scaleY") {
      item.SetScale(1, ReadFloat(0));
    } else if (name == "scale") {
      std::vector<double> args;
      if (!ReadNumberArray(args)) return false;
      added = !args.empty();
      if (added) item.SetScale(args[0], args.size() > 1 ? args[1] : args[0]);
    } else if (name == "skewX" || name == "skewY") {
      TSVGDimension d;
      if (!ReadDimension(d)) return false;
      if (name == "skewX")
        item.SetSkewX(d.ToRadians());
      else
        item.SetSkewY(d.ToRadians());
    } else {
      // Nothing is stored for an unknown function, and its arguments are not consumed here.
      added = false;
    }
    if (added) aOutput.push_back(item);
    // White space may precede the closing parenthesis; without this skip
    // "rotate(45 )" would end the list before the next item.
    SkipWhiteSpace();
    // The result is not checked, so a missing ")" is no error in itself.
    ReadValue(")", true);
    SkipWhiteSpaceAndComma();
    name = ReadDelimited(kNameDelimiters);
    SkipWhiteSpace();
  }
  return true;
}

// Works in two passes: the side keywords fix their axis wherever they stand, then the remaining
// words fill the open axes, x first. "top 30px" gives y 0% and x 30px; "left center" gives x 0%
// and y 50%. An axis without a word keeps its value from Init.
bool TSVGStringParser::ReadTransformOrigin(TSVGTransformOrigin& aOutput) {
  ResetError();
  aOutput = TSVGTransformOrigin::Init();
  if (FPos < 0) return true;
  std::vector<std::string_view> words;
  // This has to be a named string: the views in words point into it and are used until the end of
  // the method.
  const std::string rest = RemainderToString();
  bool xSet = false;
  bool ySet = false;
  for (std::string_view word : SplitWords(rest)) {
    if (word == "top") {
      aOutput.FYValue = SVGDim(0, dimPerc);
      ySet = true;
    } else if (word == "bottom") {
      aOutput.FYValue = SVGDim(100, dimPerc);
      ySet = true;
    } else if (word == "left") {
      aOutput.FXValue = SVGDim(0, dimPerc);
      xSet = true;
    } else if (word == "right") {
      aOutput.FXValue = SVGDim(100, dimPerc);
      xSet = true;
    } else {
      words.push_back(word);
    }
  }
  size_t next = 0;
  if (next < words.size() && !xSet) {
    // The index moves on only when x takes a word, so in "left 20px" the first remaining word goes
    // to y. Words left over after both axes are ignored.
    if (!ReadOriginWord(words[next++], aOutput.FXValue)) return false;
  }
  if (next < words.size() && !ySet) {
    if (!ReadOriginWord(words[next], aOutput.FYValue)) return false;
  }
  return true;
}

bool TSVGStringParser::ReadPreserveAspectRatio(TSVGPreserveAspectRatio& aOutput) {
  static constexpr std::pair<std::string_view, TSVGAspectRatioAlign> kAligns[] = {
      {"xMinYMin", arXMinYMin}, {"xMidYMin", arXMidYMin}, {"xMaxYMin", arXMaxYMin},
      {"xMinYMid", arXMinYMid}, {"xMidYMid", arXMidYMid}, {"xMaxYMid", arXMaxYMid},
      {"xMinYMax", arXMinYMax}, {"xMidYMax", arXMidYMax}, {"xMaxYMax", arXMaxYMax}};
  ResetError();
  // These defaults stand for the words that are not looked for: an alignment outside the table
  // stays arNone, and without "slice" the result is arMeet.
  aOutput = TSVGPreserveAspectRatio::Init(false, arNone, arMeet);
  SkipWhiteSpace();
  aOutput.Defer = ReadValue("defer");
  SkipWhiteSpace();
  for (const auto& [text, align] : kAligns) {
    if (ReadValue(text)) {
      aOutput.Align = align;
      break;
    }
  }
  SkipWhiteSpace();
  if (ReadValue("slice")) aOutput.MeetOrSlice = arSlice;
  return true;
}

// The four edges are stored in the order written, and an undefined dimension stands for "auto":
// "rect(10px, auto, 30px, auto)" sets entries 0 and 2 only. Text that does not begin with "rect"
// also succeeds, with all four undefined.
bool TSVGStringParser::ReadClipRect(std::vector<TSVGDimension>& aOutput) {
  ResetError();
  aOutput.assign(4, SVGDimUndefined());
  if (ReadValue("auto") || !ReadValue("rect")) return true;
  SkipWhiteSpace();
  ReadValue("(", true);
  SkipWhiteSpace();
  for (size_t i = 0; i < 4; ++i) {
    // A separator is skipped only between edges, not before the first one.
    if (i > 0) SkipWhiteSpaceAndComma();
    if (ReadValue("auto")) continue;
    if (!ReadDimension(aOutput[i])) return false;
  }
  return true;
}

bool TSVGStringParser::ReadEnableBackground(TSVGEnableBackground& aOutput) {
  ResetError();
  TSVGEnableBackgroundMode mode;
  if (ReadValue("accumulate"))
    mode = ebAccumulate;
  else if (ReadValue("new"))
    mode = ebNew;
  else
    return false;
  aOutput = TSVGEnableBackground::Init(mode, TSVGRect::CreateUndefined());
  return true;
}

bool TSVGStringParser::ReadMarkerOrient(TSVGMarkerOrient& aOutput) {
  ResetError();
  // The longer keyword is tried first because it begins with the shorter one.
  if (ReadValue("auto-start-reverse")) {
    aOutput = TSVGMarkerOrient::Init(motAutoStartReverse, 0);
    return true;
  }
  if (ReadValue("auto")) {
    aOutput = TSVGMarkerOrient::Init(motAuto, 0);
    return true;
  }
  double angle = 0;
  if (!ReadNumber(angle)) return false;
  // An angle unit is converted; any other unit is left unread.
  const int32_t afterNumber = FPos;
  // Starting from dimDefault, which is not an angle unit, makes a number without a unit take the
  // branch that keeps it: "90" stays 90, "0.25turn" becomes 90, and "10px" gives 10 with the
  // position put back before "px".
  TSVGDimensionType unit = dimDefault;
  ReadDimType(unit);
  if (IsAngleUnit(unit))
    angle = AngleInDegrees(SVGDim(angle, unit));
  else
    FPos = afterNumber;
  aOutput = TSVGMarkerOrient::Init(motAngle, angle);
  return true;
}

}  // namespace vekt
