#include "RenderProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vekt::hostile {

namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void ExecChild(const std::vector<char*>& aArgv, int aErrFd, int aOutFd, const TRunLimits& aLimits) {
  dup2(aErrFd, STDERR_FILENO);
  dup2(aOutFd, STDOUT_FILENO);
  rlimit cpu{aLimits.Seconds, aLimits.Seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  if (aLimits.MemoryMiB > 0 && !kSanitized) {
    const rlim_t bytes = static_cast<rlim_t>(aLimits.MemoryMiB) * 1024 * 1024;
    rlimit as{bytes, bytes};
    setrlimit(RLIMIT_AS, &as);
  }
  // A pending alarm survives exec: it ends a child that blocks without
  // using processor time.
  alarm(aLimits.Seconds * kWallFactor);
  execv(aArgv[0], aArgv.data());
  _exit(127);
}

// The text of the file, which is removed.
std::string TakeFile(const char* aPath) {
  std::ifstream file(aPath);
  std::ostringstream text;
  text << file.rdbuf();
  std::remove(aPath);
  return text.str();
}

}  // namespace

TRunResult RunRender(const std::vector<std::string>& aArgs, const TRunLimits& aLimits) {
  TRunResult result;
  char errPath[] = "/tmp/vekt-hostile-stderr-XXXXXX";
  char outPath[] = "/tmp/vekt-hostile-stdout-XXXXXX";
  const int errFd = mkstemp(errPath);
  if (errFd < 0) return result;
  const int outFd = mkstemp(outPath);
  if (outFd < 0) {
    close(errFd);
    std::remove(errPath);
    return result;
  }
  std::vector<std::string> args{VEKT_RENDER_EXE};
  args.insert(args.end(), aArgs.begin(), aArgs.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) ExecChild(argv, errFd, outFd, aLimits);
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.PeakKiB = usage.ru_maxrss;
    const auto seconds = [](const timeval& aTime) { return static_cast<double>(aTime.tv_sec) + aTime.tv_usec * 1e-6; };
    result.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(errFd);
  close(outFd);
  result.Stderr = TakeFile(errPath);
  result.Stdout = TakeFile(outPath);
  return result;
}

}  // namespace vekt::hostile
