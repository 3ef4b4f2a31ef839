#pragma once
// Files replaced only when complete: the bytes go to a new file beside the
// target, which takes the target's name once everything is written. Until
// then, and whenever writing fails, an existing file stays as it was, and
// nothing partial is left behind.

#include <cstdio>
#include <functional>
#include <string>

#include "platform/rtl/Stream.h"

namespace vekt::platform::rtl {

class TReplacingFile : public TStream {
 public:
  // Creates the new file (a hidden name of its own, made exclusively).
  // Raises EFCreateError "Cannot create file \"%s\". %s" when the folder
  // cannot take it.
  explicit TReplacingFile(const std::string& aFileName);
  // Removes the new file unless it was committed.
  ~TReplacingFile() override;
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  int64_t Read(void* aBuffer, int64_t aCount) override;
  // Answers how many bytes were written; never raises, so it may be called
  // from C callbacks. A failed write fails the commit.
  int64_t Write(const void* aBuffer, int64_t aCount) override;
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override;

  // Puts the new file in the target's place. Raises EWriteError "Cannot
  // write file \"%s\". %s" when any write failed or the file cannot be
  // completed or renamed; the new file is then removed.
  void Commit();
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  std::string FTempName;
  std::FILE* FFile = nullptr;
  int FError = 0;
  bool FCommitted = false;
};

// Writes aFileName through aWrite into a TReplacingFile and commits it:
// raises EFCreateError or EWriteError as the file does, and lets aWrite's
// exceptions pass (the target then stays as it was).
void SaveFileReplacing(const std::string& aFileName, const std::function<void(TStream&)>& aWrite);

}  // namespace vekt::platform::rtl
