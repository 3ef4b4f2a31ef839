// Readers of the value syntaxes of declarative animation: SMIL clock values,
// begin/end values, repeat counts, keySplines, event names and CSS easing
// functions.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "Common/Core/Enumerations.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/Timing.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Time.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

using Int128 = __int128;

constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kMsPerSecond = 1000;

// Fraction digits taken into account; later digits lie far below a
// millisecond in every unit, and the cap keeps the arithmetic exact.
constexpr size_t kMaxFractionDigits = 18;

// Digits after a decimal point: value / scale is the fraction.
struct TFraction {
  int64_t Value = 0;
  int64_t Scale = 1;
};

bool NextIs(const TSVGStringParser& aParser, char aChar) {
  const std::string_view text = aParser.View();
  const auto pos = static_cast<size_t>(aParser.GetPos());
  return aParser.GetPos() >= 0 && pos < text.size() && text[pos] == aChar;
}

// Steps over aChar when it is the next character.
bool Accept(TSVGStringParser& aParser, char aChar) {
  if (!NextIs(aParser, aChar)) return false;
  aParser.SetPos(aParser.GetPos() + 1);
  return true;
}

// Reads a run of ASCII digits at the position.
std::string_view ScanDigits(TSVGStringParser& aParser) {
  const std::string_view text = aParser.View();
  const int32_t start = aParser.GetPos();
  if (start < 0) return {};
  auto end = static_cast<size_t>(start);
  while (end < text.size() && TSVGStringParser::IsDigit(text[end])) ++end;
  aParser.SetPos(static_cast<int32_t>(end));
  return text.substr(static_cast<size_t>(start), end - static_cast<size_t>(start));
}

// Reads ASCII digits as an unsigned integer of at most aMax.
bool ScanUnsigned(TSVGStringParser& aParser, uint32_t aMax, uint32_t& aValue) {
  const std::string_view digits = ScanDigits(aParser);
  if (digits.empty()) return false;
  uint64_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc() || value > aMax) return false;
  aValue = static_cast<uint32_t>(value);
  return true;
}

bool ScanFraction(TSVGStringParser& aParser, TFraction& aFraction) {
  std::string_view digits = ScanDigits(aParser);
  if (digits.empty()) return false;
  if (digits.size() > kMaxFractionDigits) digits = digits.substr(0, kMaxFractionDigits);
  aFraction = TFraction{};
  for (const char digit : digits) {
    aFraction.Value = aFraction.Value * 10 + (digit - '0');
    aFraction.Scale *= 10;
  }
  return true;
}

// Whole milliseconds of (aWhole + aFraction) units of aUnitMs, truncated
// toward zero; false outside the definite range of TSMILTime.
bool ToMilliseconds(bool aNegative, Int128 aWhole, const TFraction& aFraction, int64_t aUnitMs,
                    int32_t& aOutput) {
  Int128 scaled = (aWhole * aFraction.Scale + aFraction.Value) * aUnitMs;
  if (aNegative) scaled = -scaled;
  const Int128 ms = scaled / aFraction.Scale;
  if (ms < TSMILTime::Earliest().Time || ms > TSMILTime::Latest().Time) return false;
  aOutput = static_cast<int32_t>(ms);
  return true;
}

// Unit of an offset or clock value; a missing unit means seconds. "m" is a
// prefix match, so "min" also gives minutes.
int64_t ReadTimeUnit(TSVGStringParser& aParser) {
  if (aParser.ReadValue("h")) return kMsPerHour;
  if (aParser.ReadValue("ms")) return 1;
  if (aParser.ReadValue("m")) return kMsPerMinute;
  aParser.ReadValue("s");
  return kMsPerSecond;
}

// A product of a read number and a unit, in whole milliseconds. A product
// within a millionth of an integer is taken as that integer, so that binary
// rounding of decimal input (1.001 * 1000 = 1000.99999...) does not lose a
// millisecond to the truncation.
bool OffsetToMilliseconds(double aValue, int64_t aUnitMs, int32_t& aOutput) {
  double product = aValue * static_cast<double>(aUnitMs);
  const double nearest = std::round(product);
  if (std::fabs(product - nearest) < 1e-6) product = nearest;
  product = std::trunc(product);
  if (!(product >= TSMILTime::Earliest().Time && product <= TSMILTime::Latest().Time)) return false;
  aOutput = static_cast<int32_t>(product);
  return true;
}

// Calendar arithmetic for wallclock values.

struct TWallclock {
  bool HasDate = false;
  int32_t Year = 0, Month = 0, Day = 0;
  int32_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
  bool HasZone = false;
  bool ZoneEast = true;
  int32_t ZoneHour = 0, ZoneMinute = 0;
};

bool ValidWallclock(const TWallclock& w) {
  platform::rtl::TDateTime unused = 0;
  if (!platform::rtl::TryEncodeDate(w.Year, w.Month, w.Day, unused)) return false;
  if (!platform::rtl::TryEncodeTime(w.Hour, w.Minute, w.Second, w.Millisecond, unused)) {
    return false;
  }
  return w.ZoneHour >= 0 && w.ZoneHour <= 23 && w.ZoneMinute >= 0 && w.ZoneMinute <= 59;
}

// Fills in today's date where a wallclock value gives a time only: the
// local date for a local time, the UTC date for a time with a zone.
void ApplyToday(TWallclock& w) {
  const platform::rtl::TDateTime now = w.HasZone ? platform::rtl::NowUTC() : platform::rtl::Now();
  int hour, minute, second, msec;
  platform::rtl::DecodeDateTime(now, w.Year, w.Month, w.Day, hour, minute, second, msec);
}

// The local date-time a wallclock value denotes.
double WallclockToLocalDateTime(const TWallclock& w) {
  const double dateTime = platform::rtl::EncodeDateTime(w.Year, w.Month, w.Day, w.Hour, w.Minute,
                                                        w.Second, w.Millisecond);
  if (!w.HasZone) return dateTime;
  // A zone that moves the time past midnight moves the date with it.
  const double zoneDays = (w.ZoneHour * 60.0 + w.ZoneMinute) / 1440.0;
  const double utc = w.ZoneEast ? dateTime - zoneDays : dateTime + zoneDays;
  return platform::rtl::UniversalTimeToLocal(utc);
}

}  // namespace

bool TSVGStringParser::ReadClockValue(int32_t& aClockValue) {
  ResetError();
  aClockValue = 0;
  if (AtEnd()) return true;
  if (FPos < 0) return false;

  bool negative = false;
  if (NextIs(*this, '+') || NextIs(*this, '-')) negative = Text()[FPos++] == '-';
  // A count of seconds without a digit before its point (".5s", as size
  // optimisers write it) is read as browsers read it; a clock value always
  // starts with digits.
  const bool bareFraction = NextIs(*this, '.');
  uint32_t first = 0;
  if (!bareFraction && !ScanUnsigned(*this, negative ? 2147483648u : 2147483647u, first)) return false;

  TFraction fraction;
  if (!bareFraction && Accept(*this, ':')) {
    // hours:minutes:seconds or minutes:seconds, with an optional fraction.
    uint32_t second = 0;
    uint32_t third = 0;
    if (!ScanUnsigned(*this, 2147483647u, second)) return false;
    const bool hasHours = Accept(*this, ':');
    if (hasHours && !ScanUnsigned(*this, 2147483647u, third)) return false;
    if (Accept(*this, '.') && !ScanFraction(*this, fraction)) return false;
    const Int128 lead = negative ? -Int128{first} : Int128{first};
    const Int128 seconds =
        hasHours ? (lead * 60 + second) * 60 + third : lead * 60 + second;
    return ToMilliseconds(false, seconds, fraction, kMsPerSecond, aClockValue);
  }

  if (Accept(*this, '.') && !ScanFraction(*this, fraction)) return false;
  // The sign applies to the whole number, fraction included (-0.5s).
  return ToMilliseconds(negative, first, fraction, ReadTimeUnit(*this), aClockValue);
}

bool TSVGStringParser::ReadTimeInstance(TSMILTime& aOutput) {
  ResetError();
  if (ReadValue("indefinite")) {
    aOutput.InitIndefinite();
    return true;
  }
  int32_t value = 0;
  if (!ReadClockValue(value)) return false;
  aOutput.Init(value);
  return true;
}

namespace {

// The wallclock form after the literal "wallclock": "(" [date "T"] time
// [zone] ")". Fields that are out of range raise EConvertError.
bool ReadWallclockValue(TSVGStringParser& aParser, TSMILTiming& aOutput) {
  if (!Accept(aParser, '(')) return false;
  aParser.SkipWhiteSpace();
  TWallclock w;
  int32_t first = 0;
  if (!aParser.ReadInteger(first)) return false;
  bool timeFollows = true;
  if (Accept(aParser, '-')) {
    w.HasDate = true;
    w.Year = first;
    if (!aParser.ReadInteger(w.Month) || !Accept(aParser, '-') || !aParser.ReadInteger(w.Day))
      return false;
    timeFollows = Accept(aParser, 'T');
    if (timeFollows && !aParser.ReadInteger(w.Hour)) return false;
  } else {
    w.Hour = first;
  }

  if (timeFollows) {
    if (!Accept(aParser, ':') || !aParser.ReadInteger(w.Minute)) return false;
    if (Accept(aParser, ':')) {
      if (!aParser.ReadInteger(w.Second)) return false;
      TFraction fraction;
      if (Accept(aParser, '.')) {
        if (!ScanFraction(aParser, fraction)) return false;
        w.Millisecond = static_cast<int32_t>(Int128{fraction.Value} * 1000 / fraction.Scale);
      }
    }
    const bool east = NextIs(aParser, '+');
    if (east || NextIs(aParser, '-')) {
      aParser.SetPos(aParser.GetPos() + 1);
      if (!aParser.ReadInteger(w.ZoneHour) || !Accept(aParser, ':') || !aParser.ReadInteger(w.ZoneMinute))
        return false;
      w.HasZone = true;
      w.ZoneEast = east;
    } else if (aParser.ReadValue("Z")) {
      w.HasZone = true;
    }
  }
  aParser.SkipWhiteSpace();
  if (!Accept(aParser, ')')) return false;

  if (!w.HasDate) ApplyToday(w);
  if (!ValidWallclock(w))
    throw platform::rtl::EConvertError(platform::rtl::Format(
        "Invalid wallclock value %d-%d-%dT%d:%d:%d.%d", {w.Year, w.Month, w.Day, w.Hour, w.Minute,
                                                         w.Second, w.Millisecond}));
  const int64_t ticks = DateTimeToTicks(WallclockToLocalDateTime(w));
  const int64_t clamped =
      std::clamp<int64_t>(ticks, TSMILTime::Earliest().Time, TSMILTime::Latest().Time);
  aOutput.Kind = tkOffset;
  aOutput.Offset.Init(static_cast<int32_t>(clamped));
  return true;
}

}  // namespace

namespace {

// The "(" character ")" after "accessKey": one code point, white space
// around it allowed.
bool ReadAccessKey(TSVGStringParser& aParser, char32_t& aKey) {
  if (!Accept(aParser, '(')) return false;
  aParser.SkipWhiteSpace();
  const std::string_view text = aParser.View();
  auto pos = static_cast<size_t>(aParser.GetPos());
  if (pos >= text.size() || text[pos] == ')') return false;
  aKey = platform::rtl::Utf8Decode(text, pos);
  aParser.SetPos(static_cast<int32_t>(pos));
  aParser.SkipWhiteSpace();
  return Accept(aParser, ')');
}

// A DOM event name: an ASCII letter or "_" followed by letters, digits and
// "_" (the reference scan has already stopped at "-", "+", "(" and ";").
bool IsEventName(std::string_view aText) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (aText.empty() || !letter(aText.front())) return false;
  return std::all_of(aText.begin(), aText.end(),
                     [&](char c) { return letter(c) || TSVGStringParser::IsDigit(c); });
}

}  // namespace

bool TSVGStringParser::ReadTiming(TSMILTiming& aOutput) {
  ResetError();
  aOutput.Init();
  if (NextCharIsNumber()) {
    int32_t offset = 0;
    if (!ReadClockValue(offset)) return false;
    aOutput.Kind = tkOffset;
    aOutput.Offset.Init(offset);
    return true;
  }
  if (ReadValue("wallclock")) return ReadWallclockValue(*this, aOutput);
  if (ReadValue("indefinite")) {
    aOutput.Kind = tkIndefinite;
    return true;
  }

  // The reference: an element id and a symbol or event name separated by an
  // unescaped ".", or a lone event name. A backslash makes the next
  // character part of the name, so ids can hold ".", "-" and "+". A ";"
  // ends it as it ends every item of a begin or end list.
  std::string id;
  std::string part;
  bool dotSeen = false;
  while (!AtEnd()) {
    const char c = Peek();
    if (IsWhiteSpace(c) || c == '(' || c == '+' || c == '-' || c == ';') break;
    ++FPos;
    if (c == '\\') {
      if (!AtEnd()) part += Text()[FPos++];
    } else if (c == '.') {
      if (!dotSeen) id = part;
      dotSeen = true;
      part.clear();
    } else {
      part += c;
    }
  }

  // The last part is matched case-insensitively.
  TSVGStringParser word(part, false, false);
  if (!dotSeen && word.ReadValue("accessKey") && word.AtEnd()) {
    if (!ReadAccessKey(*this, aOutput.AccessKey)) return false;
    aOutput.Kind = tkAccessKey;
  } else if (!dotSeen) {
    // Any DOM event may be named. One the engine never raises is kept as
    // an event that does not come, so the animation waits for it instead
    // of losing its begin list and starting at once.
    aOutput.Kind = tkEvent;
    TSVGStringParser name(part, false, false);
    if (!name.ReadEvent(aOutput.EventType) && !IsEventName(part)) return false;
  } else if (word.ReadValue("begin")) {
    aOutput.Kind = tkSyncbase;
    aOutput.Symbol = tsBegin;
    aOutput.ElementID = id;
  } else if (word.ReadValue("end")) {
    aOutput.Kind = tkSyncbase;
    aOutput.Symbol = tsEnd;
    aOutput.ElementID = id;
  } else if (word.ReadValue("repeat")) {
    aOutput.Kind = tkSyncbase;
    aOutput.Symbol = tsRepeat;
    aOutput.ElementID = id;
    SkipWhiteSpace();
    if (Accept(*this, '(')) {
      SkipWhiteSpace();
      if (!ReadInteger(aOutput.RepeatCount)) return false;
      SkipWhiteSpace();
      if (!Accept(*this, ')')) return false;
    }
  } else {
    struct TEventName {
      std::string_view Name;
      TSVGEventType Type;
    };
    static constexpr TEventName kEvents[] = {
        {"click", etClick},         {"mouseDown", etMouseDown}, {"mouseUp", etMouseUp},
        {"mouseOut", etMouseOut},   {"mouseMove", etMouseMove}, {"mouseOver", etMouseOver},
        {"begin", etBegin},         {"repeat", etRepeat},       {"end", etEnd}};
    aOutput.Kind = tkEvent;
    aOutput.ElementID = id;
    for (const TEventName& event : kEvents) {
      if (word.ReadValue(event.Name, false)) {
        aOutput.EventType = event.Type;
        break;
      }
    }
  }

  SkipWhiteSpace();
  const bool negative = NextIs(*this, '-');
  if (!negative && !NextIs(*this, '+')) return true;
  ++FPos;
  double value = 0;
  if (!ReadNumber(value)) return false;
  int32_t offset = 0;
  if (!OffsetToMilliseconds(negative ? -value : value, ReadTimeUnit(*this), offset)) return false;
  aOutput.Offset.Init(offset);
  return true;
}

bool TSVGStringParser::ReadRepeatCount(TSMILRepeatCount& aOutput) {
  ResetError();
  if (ReadValue("indefinite")) {
    aOutput.InitIndefinite();
    return true;
  }
  // A count that is missing or does not convert is reported, not taken as 0.
  SkipWhiteSpaceAndComma();
  const int32_t start = FPos;
  double count = 0;
  if (ReadNumber(count)) {
    aOutput.Init(count);
    return true;
  }
  if (FPos == start) RaiseError("Number expected.");
  return false;
}

bool TSVGStringParser::ReadSplineList(std::vector<TSVGSpline>& aOutput) {
  ResetError();
  while (!AtEnd()) {
    SkipWhiteSpace();
    double p[4] = {};
    for (double& value : p) {
      if (!ReadNumber(value)) return false;
      SkipWhiteSpaceAndComma();
    }
    TSVGSpline spline;
    spline.Init(p[0], p[1], p[2], p[3]);
    aOutput.push_back(spline);
    SkipWhiteSpace();
    if (AtEnd()) return true;
    if (!Accept(*this, ';')) return false;
  }
  // An empty text, or a list that ends in ";".
  return false;
}

bool TSVGStringParser::ReadEvent(TSVGEventType& aOutput) {
  struct TEventName {
    std::string_view Name;
    TSVGEventType Type;
  };
  static constexpr TEventName kEvents[] = {
      {"click", etClick},         {"mousedown", etMouseDown}, {"mouseup", etMouseUp},
      {"mouseover", etMouseOver}, {"mousemove", etMouseMove}, {"mouseout", etMouseOut},
      {"begin", etBegin},         {"end", etEnd},             {"repeat", etRepeat}};
  ResetError();
  for (const TEventName& event : kEvents) {
    if (ReadValue(event.Name)) {
      aOutput = event.Type;
      return true;
    }
  }
  return false;
}

bool TSVGStringParser::ReadAnimationTimingFunction(TCSSAnimationTimingFunction& aOutput) {
  ResetError();
  struct TKeyword {
    std::string_view Name;
    TCSSAnimationTimingFunctionKind Kind;
  };
  // A longer keyword comes before any keyword that is its prefix.
  static constexpr TKeyword kKeywords[] = {
      {"linear", atfLinear},        {"ease-in-out", atfEaseInOut}, {"ease-in", atfEaseIn},
      {"ease-out", atfEaseOut},     {"ease", atfEase},             {"step-start", atfStepStart},
      {"step-end", atfStepEnd}};
  for (const TKeyword& keyword : kKeywords) {
    if (ReadValue(keyword.Name)) {
      aOutput.Kind = keyword.Kind;
      return true;
    }
  }

  // With exceptions off an error is only recorded; the reader then stops
  // and reports the value as not read.
  auto failed = [this] { return !FExceptionMsg.empty(); };
  auto expect = [this](char aChar) {
    SkipWhiteSpace();
    if (Accept(*this, aChar)) return true;
    RaiseExpected(std::string(1, aChar));
    return false;
  };

  if (ReadValue("steps")) {
    aOutput.Kind = atfSteps;
    if (!expect('(')) return false;
    SkipWhiteSpace();
    if (!ReadInteger(aOutput.n)) return false;
    SkipWhiteSpace();
    if (Accept(*this, ',')) {
      SkipWhiteSpace();
      if (ReadValue("start")) {
        aOutput.StepKind = atfsStart;
      } else if (ReadValue("end")) {
        aOutput.StepKind = atfsEnd;
      } else {
        RaiseError("start or end expected");
        return false;
      }
    }
    return expect(')');
  }

  if (ReadValue("cubic-bezier")) {
    aOutput.Kind = atfCubicBezier;
    if (!expect('(')) return false;
    SkipWhiteSpace();
    double* const values[] = {&aOutput.n0, &aOutput.n1, &aOutput.n2, &aOutput.n3};
    for (size_t i = 0; i < 4; ++i) {
      *values[i] = ReadFloat(0);
      if (failed()) return false;
      if (i < 3) {
        if (!expect(',')) return false;
        SkipWhiteSpace();
      }
    }
    return expect(')');
  }
  return false;
}

bool TSVGStringParser::ReadRotate(TSVGRotate& aOutput) {
  // "auto-reverse" first: "auto" is its prefix.
  if (ReadValue("auto-reverse")) {
    aOutput = TSVGRotate::Init(rmAutoReverse, 0);
    return true;
  }
  if (ReadValue("auto")) {
    aOutput = TSVGRotate::Init(rmAuto, 0);
    return true;
  }
  double angle = 0;
  if (!ReadNumber(angle)) return false;
  aOutput = TSVGRotate::Init(rmValue, angle);
  return true;
}

}  // namespace vekt
