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
constexpr std::string_view kNameDelimiters = " \r\n\t(";

bool IsAngleUnit(TSVGDimensionType aType) {
  return aType == dimDeg || aType == dimGrad || aType == dimRad || aType == dimTurn;
}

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
  if (aWord == "center") {
    aOutput = SVGDim(50, dimPerc);
    return true;
  }
  TSVGStringParser parser(aWord, false, false);
  return parser.ReadDimension(aOutput);
}

}  // namespace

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

bool TSVGStringParser::ReadTransformList(std::vector<TSVGTransform>& aOutput) {
  ResetError();
  aOutput.clear();
  const auto ended = [this] { return FPos < 0 || AtEnd(); };
  // The arguments of one item: numbers (with units where aLengths) apart by
  // white space or one comma, a comma after the last allowed.
  std::vector<TSVGDimension> args;
  const auto readArgs = [&](bool aLengths) {
    args.clear();
    while (!ended() && args.size() <= 6) {
      const char c = Peek();
      if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) break;
      TSVGDimension value;
      double number = 0;
      if (aLengths ? !ReadDimension(value) : !ReadNumber(number)) return false;
      args.push_back(aLengths ? value : SVGDim(number));
      SkipWhiteSpace();
      if (ReadValue(",", true)) SkipWhiteSpace();
    }
    return true;
  };
  SkipWhiteSpace();
  // "none" is the empty list, which a style sheet sets to undo a transform.
  const int32_t start = FPos;
  if (ReadValue("none", false)) {
    SkipWhiteSpace();
    if (ended()) return true;
    FPos = start;
  }
  // The list is read whole or not at all: an unknown name, a wrong number
  // of arguments, a missing parenthesis or anything after the last item
  // makes the whole text invalid, so "translate(50 50) foo" leaves the
  // element untransformed instead of moving it. Every pass consumes at
  // least a name and its parentheses, so the loop ends.
  while (!ended()) {
    const std::string name = ReadDelimited(kNameDelimiters);
    SkipWhiteSpace();
    if (name.empty() || !ReadValue("(", true)) return false;
    SkipWhiteSpace();
    TSVGTransform item;
    const bool lengths = name != "matrix" && name != "scale" && name != "scaleX" && name != "scaleY";
    if (!readArgs(lengths)) return false;
    const size_t n = args.size();
    if (name == "matrix") {
      if (n != 6) return false;
      item.SetMatrix({args[0].DimValue, args[1].DimValue, 0, args[2].DimValue, args[3].DimValue, 0,
                      args[4].DimValue, args[5].DimValue, 1});
    } else if (name == "translate") {
      if (n < 1 || n > 2) return false;
      item.SetTranslate(args[0], n > 1 ? args[1] : SVGDimZero());
    } else if (name == "translateX" || name == "translateY") {
      if (n != 1) return false;
      const TSVGDimension zero = SVGDim(0, args[0].DimType);
      if (name == "translateX")
        item.SetTranslate(args[0], zero);
      else
        item.SetTranslate(zero, args[0]);
    } else if (name == "rotate") {
      // An angle, or an angle and both coordinates of the centre.
      if (n != 1 && n != 3) return false;
      if (n == 1)
        item.SetRotate(args[0].ToRadians());
      else
        item.SetRotate(args[0].ToRadians(), args[1], args[2]);
    } else if (name == "scale") {
      if (n < 1 || n > 2) return false;
      item.SetScale(args[0].DimValue, n > 1 ? args[1].DimValue : args[0].DimValue);
    } else if (name == "scaleX" || name == "scaleY") {
      if (n != 1) return false;
      if (name == "scaleX")
        item.SetScale(args[0].DimValue, 1);
      else
        item.SetScale(1, args[0].DimValue);
    } else if (name == "skewX" || name == "skewY") {
      if (n != 1) return false;
      if (name == "skewX")
        item.SetSkewX(args[0].ToRadians());
      else
        item.SetSkewY(args[0].ToRadians());
    } else {
      return false;
    }
    SkipWhiteSpace();
    if (!ReadValue(")", true)) return false;
    aOutput.push_back(item);
    // Items are apart by white space, one comma, or nothing.
    SkipWhiteSpace();
    if (ReadValue(",", true)) SkipWhiteSpace();
  }
  return true;
}

bool TSVGStringParser::ReadTransformOrigin(TSVGTransformOrigin& aOutput) {
  ResetError();
  aOutput = TSVGTransformOrigin::Init();
  if (FPos < 0) return true;
  std::vector<std::string_view> words;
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
  aOutput = TSVGPreserveAspectRatio::Init(false, arNone, arMeet);
  SkipWhiteSpace();
  aOutput.Defer = ReadValue("defer");
  SkipWhiteSpace();
  // The alignment is required: a text without one ("", "foo", "slice", a
  // keyword in the wrong case) is invalid and leaves the initial value,
  // not "none", which would stretch the picture.
  bool aligned = ReadValue("none");
  for (const auto& [text, align] : kAligns) {
    if (aligned) break;
    if (ReadValue(text)) {
      aOutput.Align = align;
      aligned = true;
    }
  }
  // A keyword runs on to white space or the end ("xMidYMidslice" is none).
  if (!aligned || (FPos >= 0 && !AtEnd() && !IsWhiteSpace(Peek()))) return false;
  SkipWhiteSpace();
  if (ReadValue("slice")) aOutput.MeetOrSlice = arSlice;
  return true;
}

bool TSVGStringParser::ReadClipRect(std::vector<TSVGDimension>& aOutput) {
  ResetError();
  aOutput.assign(4, SVGDimUndefined());
  if (ReadValue("auto") || !ReadValue("rect")) return true;
  SkipWhiteSpace();
  ReadValue("(", true);
  SkipWhiteSpace();
  for (size_t i = 0; i < 4; ++i) {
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
