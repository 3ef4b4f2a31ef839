#pragma once
// A small call profiler: named measurements accumulate their start count and
// elapsed milliseconds, grouped into profiles. The back ends also hand it the
// text of failed system calls through ErrorLog when one is installed.
//
// A profiler is not thread-safe: use one from a single thread at a time.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/StringList.h"

namespace vekt {

class TProfiler {
 public:
  struct TCall {
    std::string ProcName;
    int64_t Count = 0;     // number of starts
    int64_t Duration = 0;  // accumulated milliseconds
  };
  // Report order: ascending duration.
  struct TCallComparer {
    bool operator()(const TCall& aLeft, const TCall& aRight) const {
      return aLeft.Duration < aRight.Duration;
    }
  };
  using TProfile = std::map<std::string, TCall, std::less<>>;
  // The millisecond clock measurements read; the system tick counter unless
  // one is given (tests pass a fake clock).
  using TTickSource = std::function<int64_t()>;

  explicit TProfiler(TTickSource aTickSource = nullptr);

  // Later measurements go into a new, empty profile.
  void NewProfile();
  void Start(std::string_view aKey);
  void Stop(std::string_view aName);
  // Per profile: one "%s : %d %d" line (name, count, duration) per entry in
  // ascending duration, then an empty line.
  void Report(platform::rtl::TStringList& aStrings) const;
  void SaveToFile(const std::string& aFilename) const;
  // Receives "XXXXXXXX message" texts of failed system calls; kept nowhere.
  void ErrorLog(std::string_view aErrorText);

  int Level() const { return FLevel; }
  const std::vector<TProfile>& Profiles() const { return FList; }

 private:
  int64_t Ticks() const;

  int FLevel = 0;
  std::vector<TProfile> FList;
  TTickSource FTickSource;
};

// The installed profiler: none unless the application installs one. The
// profiler stays owned by the application and must outlive its installation.
TProfiler* Profiler();
void SetProfiler(TProfiler* aProfiler);

}  // namespace vekt
