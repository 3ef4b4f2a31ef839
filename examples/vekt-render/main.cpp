// vekt-render: renders SVG files to PNG.
//
//   vekt-render in.svg -o out.png [--width W] [--height H] [--background COLOR] [--id ID]
//               [--time SECONDS]
//   vekt-render --batch DIR --out-dir DIR [--jobs N] [--width W] [--height H] [--background COLOR]
//
// Without a size the drawing keeps its own; with one of width and height the
// other follows the drawing's aspect ratio, rounded up to whole pixels; with
// both the drawing is fitted (centred, keeping its aspect ratio) into that size.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "BatchRender.h"
#include "Common/Core/StringParser.h"
#include "Messages.h"
#include "RenderJob.h"

namespace {

using vekt::ShortenedMessage;
using vekt::TRenderJob;

struct TOptions {
  std::string Input;
  std::string Output;
  vekt::TBatchOptions Batch;
  bool Help = false;
};

constexpr char kUsage[] =
    "usage: vekt-render IN.svg -o OUT.png [--width W] [--height H] [--background COLOR] [--id ID]\n"
    "                  [--time SECONDS]\n"
    "       vekt-render --batch DIR --out-dir DIR [--jobs N] [--width W] [--height H] "
    "[--background COLOR]\n";

constexpr char kOptionHelp[] =
    "\n"
    "Renders SVG documents to PNG pictures.\n"
    "\n"
    "  -o, --output FILE     the picture to write (one document)\n"
    "  -w, --width W         width in pixels, 1 to 16384\n"
    "  -h, --height H        height in pixels, 1 to 16384; with one of width and height the\n"
    "                        other follows the drawing, with both it is fitted and centred\n"
    "      --background C    colour painted under the drawing (any SVG colour)\n"
    "      --id ID           renders only the element with this id (one document)\n"
    "      --time SECONDS    seeks the animations to this time before drawing\n"
    "      --batch DIR       renders every *.svg file of DIR ...\n"
    "      --out-dir DIR     ... to DIR/NAME.png, made when missing\n"
    "  -j, --jobs N          files rendered at the same time in a batch, 1 to 1024\n"
    "                        (default: the number of processor cores)\n"
    "      --help            prints this text\n"
    "\n"
    "Exit status: 0 when every picture was written, 1 when a document failed,\n"
    "2 for bad options.\n";

void Usage() { std::fputs(kUsage, stderr); }

void Help() {
  std::fputs(kUsage, stdout);
  std::fputs(kOptionHelp, stdout);
}

// A whole number from 1 to aMax; says what is wrong otherwise.
bool ReadCount(const std::string& aOption, const char* aText, long aMax, const char* aUnit, long& aValue) {
  char* end = nullptr;
  errno = 0;
  const long value = aText ? std::strtol(aText, &end, 10) : 0;
  if (!aText || end == aText || *end != '\0' || errno == ERANGE || value <= 0 || value > aMax) {
    std::fprintf(stderr, "vekt-render: %s takes a whole number of %s from 1 to %ld\n", aOption.c_str(),
                 aUnit, aMax);
    return false;
  }
  aValue = value;
  return true;
}

constexpr long kMaxSize = 16384;
constexpr long kMaxJobs = 1024;

bool ReadSize(const std::string& aOption, const char* aText, int& aValue) {
  long value = 0;
  if (!ReadCount(aOption, aText, kMaxSize, "pixels", value)) return false;
  aValue = static_cast<int>(value);
  return true;
}

unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

// Seconds from 0 up to 2100000 (the clock's range is a little under 25
// days), read locale-independently; kept as whole milliseconds.
bool ReadTime(const char* aText, std::optional<uint32_t>& aValue) {
  double seconds = -1;
  vekt::TSVGStringParser parser(aText ? aText : "", false, false);
  if (!aText || !parser.ReadNumber(seconds) || !parser.AtEnd() || !(seconds >= 0) || !(seconds <= 2.1e6)) {
    std::fprintf(stderr, "vekt-render: --time takes a number of seconds from 0 to 2100000\n");
    return false;
  }
  aValue = static_cast<uint32_t>(seconds * 1000 + 0.5);
  return true;
}

bool ReadColor(const std::string& aText, uint32_t& aColor) {
  vekt::TSVGStringParser parser(aText, false, false);
  return parser.ReadColor(aColor, 1.0) && (parser.SkipWhiteSpace(), parser.AtEnd());
}

std::optional<TOptions> ReadOptions(int argc, char** argv) {
  TOptions options;
  options.Batch.Jobs = DefaultJobs();
  TRenderJob& job = options.Batch.Job;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* text = nullptr;
    if (arg == "-o" || arg == "--output") {
      if (!(text = value())) return std::nullopt;
      options.Output = text;
    } else if (arg == "--width" || arg == "-w") {
      if (!ReadSize(arg, value(), job.Width)) return std::nullopt;
    } else if (arg == "--height" || arg == "-h") {
      if (!ReadSize(arg, value(), job.Height)) return std::nullopt;
    } else if (arg == "--background") {
      uint32_t color = 0;
      if (!(text = value()) || !ReadColor(text, color)) return std::nullopt;
      job.Background = color;
    } else if (arg == "--time") {
      if (!ReadTime(value(), job.TimeMs)) return std::nullopt;
    } else if (arg == "--id") {
      if (!(text = value())) return std::nullopt;
      job.ElementID = text;
    } else if (arg == "--batch") {
      if (!(text = value())) return std::nullopt;
      options.Batch.InputDir = text;
    } else if (arg == "--out-dir") {
      if (!(text = value())) return std::nullopt;
      options.Batch.OutDir = text;
    } else if (arg == "--jobs" || arg == "-j") {
      long jobs = 0;
      if (!ReadCount(arg, value(), kMaxJobs, "files", jobs)) return std::nullopt;
      options.Batch.Jobs = static_cast<unsigned>(jobs);
    } else if (arg == "--help") {
      options.Help = true;
      return options;
    } else if (!arg.empty() && arg[0] != '-' && options.Input.empty()) {
      options.Input = arg;
    } else {
      return std::nullopt;
    }
  }
  const bool single = !options.Input.empty() && !options.Output.empty();
  const bool batch = !options.Batch.InputDir.empty() && !options.Batch.OutDir.empty();
  if (single == batch || (batch && !options.Input.empty())) return std::nullopt;
  return options;
}

// Prints what a document logs, one line each, naming the document.
std::function<void(const std::string&)> LogTo(const std::string& aFileName) {
  return [aFileName](const std::string& aMsg) {
    std::fprintf(stderr, "vekt-render: %s: %s\n", aFileName.c_str(), ShortenedMessage(aMsg).c_str());
  };
}

// Each file allocates and frees its document and pictures: freed memory is
// kept for the next file (up to 128 MiB) instead of being returned to the
// system and faulted in again, and pictures up to 32 MiB come from the heap
// rather than from mappings of their own. Without fast bins, freeing a
// document's many small blocks does not have to be consolidated again at
// the next large allocation (about 3 % of a large drawing's time).
void KeepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemory();
  const std::optional<TOptions> options = ReadOptions(argc, argv);
  if (!options) {
    Usage();
    return 2;
  }
  if (options->Help) {
    Help();
    return 0;
  }
  try {
    if (!options->Batch.InputDir.empty()) return vekt::RenderBatch(options->Batch);
    std::string message;
    TRenderJob job = options->Batch.Job;
    job.OnLog = LogTo(options->Input);
    if (job.Render(options->Input, options->Output, message)) return 0;
    std::fprintf(stderr, "vekt-render: %s: %s\n", options->Input.c_str(), ShortenedMessage(message).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vekt-render: %s\n", e.what());
    return 1;
  }
}
