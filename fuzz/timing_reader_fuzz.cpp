// Runs the animation and timing readers over arbitrary text, with the
// parser's exceptions off and on, and evaluates what they read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/StringParser.h"
#include "Common/Core/Timing.h"
#include "platform/rtl/Exception.h"

namespace {

using vekt::TSVGStringParser;

// Every reader starts on a fresh parser at the beginning of the text, so where one stops or fails
// has no effect on the next. Parser and conversion errors end just that reader.
void ReadAll(const std::string& text, bool exceptions) {
  const auto run = [&](auto&& reader) {
    TSVGStringParser parser(text, false, exceptions);
    try {
      reader(parser);
    } catch (const vekt::ESvgParserException&) {
    } catch (const vekt::platform::rtl::EConvertError&) {
    }
  };
  run([](TSVGStringParser& p) {
    int32_t ms = 0;
    p.ReadClockValue(ms);
  });
  run([](TSVGStringParser& p) {
    vekt::TSMILTime time;
    // By precedence this is time + (((time * time) / time) % time), so one value passes through
    // all four operators, and a zero time is also used as divisor.
    if (p.ReadTimeInstance(time)) (void)(time + time * time / time % time).AsString();
  });
  run([](TSVGStringParser& p) {
    // A begin list: timings separated by ";".
    for (int i = 0; i < 64 && !p.AtEnd(); ++i) {
      vekt::TSMILTiming timing;
      // A failed read ends the list, as does a missing ";" below; together with the cap of 64
      // timings this keeps the loop finite.
      if (!p.ReadTiming(timing)) break;
      (void)timing.AsString();
      p.SkipWhiteSpace();
      if (!p.ReadValue(";")) break;
    }
  });
  run([](TSVGStringParser& p) {
    vekt::TSMILRepeatCount count;
    if (p.ReadRepeatCount(count)) (void)(vekt::TSMILTime{1000} * count);
  });
  run([](TSVGStringParser& p) {
    std::vector<vekt::TSVGSpline> splines;
    p.ReadSplineList(splines);
    // -0.5 and 1.5 lie outside the 0 to 1 range of a spline's progress, so the solver is also
    // tried beyond both ends.
    for (const vekt::TSVGSpline& spline : splines)
      for (double x : {-0.5, 0.0, 0.3, 0.5, 1.0, 1.5}) (void)spline.Solve(x, 0);
  });
  run([](TSVGStringParser& p) {
    vekt::TSVGEventType event = vekt::etNone;
    p.ReadEvent(event);
  });
  run([](TSVGStringParser& p) {
    vekt::TCSSAnimationTimingFunction function;
    if (p.ReadAnimationTimingFunction(function))
      for (double x : {-1.0, 0.0, 0.25, 0.5, 1.0, 2.0}) (void)function.Calc(x);
  });
  (void)vekt::TSMILTime::Convert(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadAll(text, false);
  ReadAll(text, true);
  return 0;
}
