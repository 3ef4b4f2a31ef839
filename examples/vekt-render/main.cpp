// vekt-render: renders SVG files to PNG.
//
//   vekt-render in.svg -o out.png [--width W] [--height H] [--background COLOR] [--id ID]
//   vekt-render --batch DIR --out-dir DIR [--width W] [--height H] [--background COLOR]
//
// Without a size the drawing keeps its own; with one of width and height the
// other follows the drawing's aspect ratio; with both the drawing is fitted
// (centred, keeping its aspect ratio) into that size.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/Core/StringParser.h"
#include "RenderJob.h"

namespace {

namespace fs = std::filesystem;
using vekt::TRenderJob;

struct TOptions {
  std::string Input;
  std::string Output;
  std::string BatchDir;
  std::string OutDir;
  TRenderJob Job;
};

void Usage() {
  std::fprintf(stderr,
               "usage: vekt-render IN.svg -o OUT.png [--width W] [--height H] [--background COLOR]\n"
               "       vekt-render --batch DIR --out-dir DIR [--width W] [--height H] "
               "[--background COLOR]\n");
}

constexpr long kMaxSize = 16384;

// A positive pixel size of at most kMaxSize; says what is wrong otherwise.
bool ReadSize(const std::string& aOption, const char* aText, int& aValue) {
  char* end = nullptr;
  errno = 0;
  const long value = aText ? std::strtol(aText, &end, 10) : 0;
  if (!aText || end == aText || *end != '\0' || errno == ERANGE || value <= 0 || value > kMaxSize) {
    std::fprintf(stderr, "vekt-render: %s takes a whole number of pixels from 1 to %ld\n",
                 aOption.c_str(), kMaxSize);
    return false;
  }
  aValue = static_cast<int>(value);
  return true;
}

bool ReadColor(const std::string& aText, uint32_t& aColor) {
  vekt::TSVGStringParser parser(aText, false, false);
  return parser.ReadColor(aColor, 1.0) && (parser.SkipWhiteSpace(), parser.AtEnd());
}

std::optional<TOptions> ReadOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* text = nullptr;
    if (arg == "-o" || arg == "--output") {
      if (!(text = value())) return std::nullopt;
      options.Output = text;
    } else if (arg == "--width" || arg == "-w") {
      if (!ReadSize(arg, value(), options.Job.Width)) return std::nullopt;
    } else if (arg == "--height" || arg == "-h") {
      if (!ReadSize(arg, value(), options.Job.Height)) return std::nullopt;
    } else if (arg == "--background") {
      uint32_t color = 0;
      if (!(text = value()) || !ReadColor(text, color)) return std::nullopt;
      options.Job.Background = color;
    } else if (arg == "--id") {
      if (!(text = value())) return std::nullopt;
      options.Job.ElementID = text;
    } else if (arg == "--batch") {
      if (!(text = value())) return std::nullopt;
      options.BatchDir = text;
    } else if (arg == "--out-dir") {
      if (!(text = value())) return std::nullopt;
      options.OutDir = text;
    } else if (!arg.empty() && arg[0] != '-' && options.Input.empty()) {
      options.Input = arg;
    } else {
      return std::nullopt;
    }
  }
  const bool single = !options.Input.empty() && !options.Output.empty();
  const bool batch = !options.BatchDir.empty() && !options.OutDir.empty();
  if (single == batch || (batch && !options.Input.empty())) return std::nullopt;
  return options;
}

// At most this much of a message is printed: messages may quote the
// document, and a quoted data IRI can be megabytes long.
constexpr size_t kMaxMessage = 500;

std::string Shortened(const std::string& aMsg) {
  if (aMsg.size() <= kMaxMessage) return aMsg;
  size_t cut = kMaxMessage;
  while (cut > 0 && (static_cast<unsigned char>(aMsg[cut]) & 0xC0) == 0x80) --cut;
  return aMsg.substr(0, cut) + " ... (" + std::to_string(aMsg.size() - cut) + " more bytes)";
}

// Prints what a document logs, one line each, naming the document.
std::function<void(const std::string&)> LogTo(const std::string& aFileName) {
  return [aFileName](const std::string& aMsg) {
    std::fprintf(stderr, "vekt-render: %s: %s\n", aFileName.c_str(), Shortened(aMsg).c_str());
  };
}

int RenderBatch(const TOptions& aOptions) {
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(aOptions.BatchDir, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
  }
  if (error) {
    std::fprintf(stderr, "vekt-render: %s: %s\n", aOptions.BatchDir.c_str(), error.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  fs::create_directories(aOptions.OutDir, error);
  int failed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const fs::path& file : files) {
    const fs::path out = fs::path(aOptions.OutDir) / file.filename().replace_extension(".png");
    std::string message;
    TRenderJob job = aOptions.Job;
    job.OnLog = LogTo(file.string());
    if (!job.Render(file.string(), out.string(), message)) {
      std::fprintf(stderr, "vekt-render: %s: %s\n", file.string().c_str(), Shortened(message).c_str());
      ++failed;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu files, %d failed, %.3f s, %.1f files/s\n", files.size(), failed, seconds,
              seconds > 0 ? static_cast<double>(files.size()) / seconds : 0.0);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<TOptions> options = ReadOptions(argc, argv);
  if (!options) {
    Usage();
    return 2;
  }
  try {
    if (!options->BatchDir.empty()) return RenderBatch(*options);
    std::string message;
    TRenderJob job = options->Job;
    job.OnLog = LogTo(options->Input);
    if (job.Render(options->Input, options->Output, message)) return 0;
    std::fprintf(stderr, "vekt-render: %s: %s\n", options->Input.c_str(), Shortened(message).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vekt-render: %s\n", e.what());
    return 1;
  }
}
