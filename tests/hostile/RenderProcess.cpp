#include "RenderProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// A file for the child's output that has no name left: nothing stays
// behind however the test ends. -1 when none can be made.
int AnonymousFile(const char* aKind) {
  std::string path = std::string("/tmp/vekt-hostile-") + aKind + "-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

// What was written to the file, which is closed.
std::string TakeFile(int aFd) {
  std::string text;
  char buffer[4096];
  ssize_t count = 0;
  if (lseek(aFd, 0, SEEK_SET) == 0)
    while ((count = read(aFd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
  close(aFd);
  return text;
}

}  // namespace

TRunResult RunRender(const std::vector<std::string>& aArgs, const TRunLimits& aLimits) {
  TRunResult result;
  const int errFd = AnonymousFile("stderr");
  if (errFd < 0) return result;
  const int outFd = AnonymousFile("stdout");
  if (outFd < 0) {
    close(errFd);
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
  result.Stderr = TakeFile(errFd);
  result.Stdout = TakeFile(outFd);
  return result;
}

}  // namespace vekt::hostile
