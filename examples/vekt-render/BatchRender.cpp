#include "BatchRender.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Messages.h"

namespace vekt {

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// Everything the workers print goes through here, one line at a time under
// one lock, so lines never interleave. On a terminal, once the batch has run
// for a second, the worker that finishes a file redraws the progress line
// (at most ten times a second); a message clears it first.
class TBatchReport {
 public:
  explicit TBatchReport(size_t aTotal)
      : FTotal(aTotal), FTerminal(isatty(STDERR_FILENO) == 1), FStart(TClock::now()), FLastDrawn(FStart) {}

  void Message(const std::string& aFile, const std::string& aMsg) {
    std::lock_guard<std::mutex> guard(FLock);
    ClearProgress();
    std::fprintf(stderr, "vekt-render: %s: %s\n", aFile.c_str(), ShortenedMessage(aMsg).c_str());
  }

  void FileDone(bool aFailed) {
    std::lock_guard<std::mutex> guard(FLock);
    ++FDone;
    if (aFailed) ++FFailed;
    if (!FTerminal) return;
    const auto now = TClock::now();
    if (now - FStart < std::chrono::seconds(1) || now - FLastDrawn < std::chrono::milliseconds(100)) return;
    FLastDrawn = now;
    std::fprintf(stderr, "\rvekt-render: %zu of %zu files, %zu failed\033[K", FDone, FTotal, FFailed);
    std::fflush(stderr);
    FProgressShown = true;
  }

  // Clears the progress line; returns how many files failed.
  size_t Finish() {
    std::lock_guard<std::mutex> guard(FLock);
    ClearProgress();
    return FFailed;
  }

 private:
  void ClearProgress() {
    if (!FProgressShown) return;
    std::fputs("\r\033[K", stderr);
    FProgressShown = false;
  }

  std::mutex FLock;
  const size_t FTotal;
  const bool FTerminal;
  const TClock::time_point FStart;
  TClock::time_point FLastDrawn;
  size_t FDone = 0;
  size_t FFailed = 0;
  bool FProgressShown = false;
};

bool RenderOne(const TBatchOptions& aOptions, const fs::path& aFile, TBatchReport& aReport) {
  const std::string name = aFile.string();
  const fs::path out = fs::path(aOptions.OutDir) / aFile.filename().replace_extension(".png");
  TRenderJob job = aOptions.Job;
  job.OnLog = [&](const std::string& aMsg) { aReport.Message(name, aMsg); };
  std::string message;
  bool rendered = false;
  try {
    rendered = job.Render(name, out.string(), message);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "rendering failed";
  }
  if (!rendered) aReport.Message(name, message.empty() ? "rendering failed" : message);
  return rendered;
}

// Takes the next file not yet taken until none is left.
void RenderFiles(const TBatchOptions& aOptions, const std::vector<fs::path>& aFiles,
                 std::atomic<size_t>& aNext, TBatchReport& aReport) {
  for (size_t i = aNext++; i < aFiles.size(); i = aNext++)
    aReport.FileDone(!RenderOne(aOptions, aFiles[i], aReport));
}

}  // namespace

int RenderBatch(const TBatchOptions& aOptions) {
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(aOptions.InputDir, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
  }
  if (error) {
    std::fprintf(stderr, "vekt-render: %s: %s\n", aOptions.InputDir.c_str(), error.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  fs::create_directories(aOptions.OutDir, error);
  if (error) {
    std::fprintf(stderr, "vekt-render: %s: %s\n", aOptions.OutDir.c_str(), error.message().c_str());
    return 1;
  }

  const auto start = TClock::now();
  TBatchReport report(files.size());
  std::atomic<size_t> next{0};
  const size_t jobs = std::clamp<size_t>(aOptions.Jobs, 1, std::max<size_t>(files.size(), 1));
  // This thread renders too: one job needs no other thread at all.
  std::vector<std::jthread> helpers;
  helpers.reserve(jobs - 1);
  try {
    for (size_t i = 1; i < jobs; ++i)
      helpers.emplace_back([&] { RenderFiles(aOptions, files, next, report); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones running take every file.
  }
  RenderFiles(aOptions, files, next, report);
  helpers.clear();

  const size_t failed = report.Finish();
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  std::printf("%zu files, %zu failed, %.3f s, %.1f files/s\n", files.size(), failed, seconds,
              seconds > 0 ? static_cast<double>(files.size()) / seconds : 0.0);
  return failed ? 1 : 0;
}

}  // namespace vekt
