/*
 * Turns the argument list into TViewerOptions in one pass, then checks the rules that involve
 * several options. The first bad argument stops the pass with aError set, and whatever was stored
 * in aOptions before it stays there. Options may come in any order, before or after the document,
 * because combinations are judged only after the loop.
 */
#include "ViewerOptions.h"

#include <charconv>
#include <cmath>

namespace vekt::view {

const char* const kViewerUsage =
    "usage: vekt-view FILE.svg [--windowed | --cross-platform] [--paused-at SECONDS]\n"
    "                 [--grab-to OUT.png [--grab-after MS]]\n"
    "\n"
    "Shows an SVG document in a window: animations run, the mouse reaches the\n"
    "document, and each event the document reports is printed as a line\n"
    "(type and target id). Escape or closing the window quits.\n"
    "\n"
    "      --windowed            shows the document in a control with its own window\n"
    "      --cross-platform      shows the document in the cross-platform control\n"
    "      --paused-at SECONDS   shows that moment of the animations, their clock stopped\n"
    "      --grab-to FILE        writes what the window shows to FILE (PNG) and quits\n"
    "      --grab-after MS       ... that many milliseconds after the window first shows (default 0)\n";

namespace {

// Up to a day: a longer wait or seek is a mistake, not a plan.
constexpr double kMaxSeconds = 86400;

// Accepts the text only if all of it is one number: "5s" leaves characters over and fails, as do
// an empty text and a leading space or plus sign. from_chars also reads "inf" and "nan", which the
// last test refuses.
bool ReadNumber(const std::string& aText, double& aValue) {
  const char* end = aText.data() + aText.size();
  const auto result = std::from_chars(aText.data(), end, aValue);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(aValue);
}

}  // namespace

bool ParseViewerOptions(const std::vector<std::string>& aArgs, TViewerOptions& aOptions, std::string& aError) {
  bool grabAfter = false;
  for (size_t i = 0; i < aArgs.size(); ++i) {
    const std::string& arg = aArgs[i];
    // Takes the following argument as the value and moves i past it, so the loop does not see it
    // again. It is taken as it stands, even with a leading dash. arg stays bound to the option
    // itself, so messages still name the option.
    auto value = [&](std::string& aValue) {
      if (i + 1 >= aArgs.size()) {
        aError = arg + " needs a value";
        return false;
      }
      aValue = aArgs[++i];
      return true;
    };
    std::string text;
    double number = 0;
    if (arg == "--help") {
      aOptions.Help = true;
    } else if (arg == "--windowed") {
      aOptions.Windowed = true;
    } else if (arg == "--cross-platform") {
      aOptions.CrossPlatform = true;
    } else if (arg == "--paused-at") {
      if (!value(text)) return false;
      if (!ReadNumber(text, number) || number < 0 || number > kMaxSeconds) {
        aError = "--paused-at takes seconds from 0 to 86400, not \"" + text + "\"";
        return false;
      }
      // Seconds become milliseconds rounded to the nearest: 1.5 gives 1500. The limit of 86400
      // gives 86400000, which fits in 32 bits.
      aOptions.PausedAtMs = static_cast<uint32_t>(std::lround(number * 1000));
    } else if (arg == "--grab-to") {
      if (!value(aOptions.GrabTo)) return false;
      if (aOptions.GrabTo.empty()) {
        aError = "--grab-to needs a file name";
        return false;
      }
    } else if (arg == "--grab-after") {
      if (!value(text)) return false;
      // The floor test asks for a whole value, not for plain digits: "250.5" is refused, while
      // "2.5e2" passes as 250.
      if (!ReadNumber(text, number) || number < 0 || number > kMaxSeconds * 1000 || number != std::floor(number)) {
        aError = "--grab-after takes whole milliseconds from 0 to 86400000, not \"" + text + "\"";
        return false;
      }
      aOptions.GrabAfterMs = static_cast<uint32_t>(number);
      grabAfter = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      aError = "unknown option " + arg;
      return false;
    } else if (aOptions.Input.empty()) {
      aOptions.Input = arg;
    } else {
      aError = "one document at a time (" + aOptions.Input + ", " + arg + ")";
      return false;
    }
  }
  // Help skips the checks below, so it needs no document. An argument the loop refuses still
  // fails, even next to --help.
  if (aOptions.Help) return true;
  if (aOptions.Input.empty()) {
    aError = "no document given";
    return false;
  }
  if (aOptions.Windowed && aOptions.CrossPlatform) {
    aError = "--windowed and --cross-platform exclude each other";
    return false;
  }
  // The flag is needed because GrabAfterMs cannot tell an explicit 0 from its default.
  if (grabAfter && aOptions.GrabTo.empty()) {
    aError = "--grab-after needs --grab-to";
    return false;
  }
  return true;
}

}  // namespace vekt::view
