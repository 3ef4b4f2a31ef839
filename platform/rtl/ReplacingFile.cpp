/*
 * Writes through a temporary file in the target's folder and renames it over the target on Commit.
 * Write remembers the first failure instead of raising it, and Commit reports it, so callers must
 * reach Commit for the result to count. Destruction without a successful Commit removes the
 * temporary file. SaveFileReplacing runs the whole sequence, and an exception from the callback
 * skips Commit and leaves cleanup to the destructor.
 */
#include "platform/rtl/ReplacingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt::platform::rtl {

namespace {

// A name of our own beside the target, created exclusively so nobody
// else's file is ever written; the process's umask applies to its mode.
int CreateSibling(const std::string& aFileName, std::string& aTempName) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target(aFileName);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + target.filename().string() + "." + std::to_string(getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    // The same folder keeps the later rename within one file system, which rename requires. For
    // out/a.svg, process 42 and counter 0 this gives out/.a.svg.42.0.tmp.
    aTempName = (target.parent_path() / name).string();
    const int fd = open(aTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; any other error would repeat.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

TReplacingFile::TReplacingFile(const std::string& aFileName) : FFileName(aFileName) {
  const int fd = CreateSibling(aFileName, FTempName);
  if (fd >= 0) {
    FFile = fdopen(fd, "w+b");
    if (!FFile) {
      // close and unlink may overwrite errno, which the message below still needs.
      const int error = errno;
      close(fd);
      unlink(FTempName.c_str());
      errno = error;
    }
  }
  if (!FFile)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {aFileName, std::string_view(std::strerror(errno))}));
}

TReplacingFile::~TReplacingFile() {
  if (FCommitted) return;
  if (FFile) std::fclose(FFile);
  unlink(FTempName.c_str());
}

int64_t TReplacingFile::Read(void* aBuffer, int64_t aCount) {
  if (!FFile || aCount <= 0) return 0;
  return static_cast<int64_t>(std::fread(aBuffer, 1, static_cast<size_t>(aCount), FFile));
}

int64_t TReplacingFile::Write(const void* aBuffer, int64_t aCount) {
  if (!FFile || aCount <= 0) return 0;
  const size_t written = std::fwrite(aBuffer, 1, static_cast<size_t>(aCount), FFile);
  // EIO stands in when errno is zero, so a short write cannot leave FError at 0.
  if (written < static_cast<size_t>(aCount) && FError == 0) FError = errno ? errno : EIO;
  return static_cast<int64_t>(written);
}

int64_t TReplacingFile::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  if (!FFile) throw EStreamError("Stream seek error");
  const int whence = aOrigin == TSeekOrigin::soBeginning ? SEEK_SET : aOrigin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                                                                        : SEEK_END;
  if (fseeko(FFile, static_cast<off_t>(aOffset), whence) != 0)
    throw EStreamError(Format("Stream seek error. %s", {std::string_view(std::strerror(errno))}));
  return static_cast<int64_t>(ftello(FFile));
}

void TReplacingFile::Commit() {
  if (FCommitted || !FFile) return;
  int error = FError;
  // Closing flushes buffered bytes, so a full disk may show up only here. The rename must come
  // after it, or the target could receive an incomplete file.
  if (std::fclose(FFile) != 0 && error == 0) error = errno;
  FFile = nullptr;
  if (error == 0 && std::rename(FTempName.c_str(), FFileName.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(FTempName.c_str());
    throw EWriteError(Format("Cannot write file \"%s\". %s", {FFileName, std::string_view(std::strerror(error))}));
  }
  FCommitted = true;
}

void SaveFileReplacing(const std::string& aFileName, const std::function<void(TStream&)>& aWrite) {
  TReplacingFile file(aFileName);
  aWrite(file);
  file.Commit();
}

}  // namespace vekt::platform::rtl
