/*
 * Keeps each measurement as a count and a duration under its name, in the last profile of a list.
 * Start and Stop find the entry by name in that profile, so a pair belongs between two calls of
 * NewProfile. Report sorts each profile into text lines, and SaveToFile writes those lines out. A
 * separate global pointer holds the installed profiler.
 */
#include "Common/Core/Profiler.h"

#include <algorithm>
#include <atomic>

#include "platform/rtl/Format.h"
#include "platform/rtl/Time.h"

namespace vekt {

using platform::rtl::Format;
using platform::rtl::TStringList;

TProfiler::TProfiler(TTickSource aTickSource) : FTickSource(std::move(aTickSource)) {}

int64_t TProfiler::Ticks() const {
  if (FTickSource) return FTickSource();
  return static_cast<int64_t>(platform::rtl::GetTickCount64());
}

void TProfiler::NewProfile() { FList.emplace_back(); }

void TProfiler::Start(std::string_view aKey) {
  if (FList.empty()) NewProfile();
  TProfile& profile = FList.back();
  auto it = profile.find(aKey);
  if (it == profile.end()) {
    it = profile.emplace(std::string(aKey), TCall{std::string(aKey), 0, 0}).first;
  }
  ++FLevel;
  ++it->second.Count;
  // Subtracting the clock here and adding it in Stop leaves the elapsed time without storing a
  // start time: start at 100 and stop at 130 gives -100 + 130 = 30. Until Stop runs, the duration
  // is off by the whole clock value.
  it->second.Duration -= Ticks();
}

void TProfiler::Stop(std::string_view aName) {
  // Read before the lookup, so the search is not counted in the measurement.
  const int64_t ticks = Ticks();
  if (FList.empty()) return;
  TProfile& profile = FList.back();
  auto it = profile.find(aName);
  if (it != profile.end()) it->second.Duration += ticks;
  --FLevel;
}

void TProfiler::Report(TStringList& aStrings) const {
  for (const TProfile& profile : FList) {
    std::vector<const TCall*> calls;
    calls.reserve(profile.size());
    for (const auto& entry : profile) calls.push_back(&entry.second);
    // Stable, so entries of equal duration keep their name order.
    std::stable_sort(calls.begin(), calls.end(), [](const TCall* aLeft, const TCall* aRight) {
      return TCallComparer()(*aLeft, *aRight);
    });
    for (const TCall* call : calls) {
      aStrings.Add(Format("%s : %d %d", {call->ProcName, call->Count, call->Duration}));
    }
    aStrings.Add("");
  }
}

void TProfiler::SaveToFile(const std::string& aFilename) const {
  TStringList strings;
  Report(strings);
  strings.SaveToFile(aFilename);
}

void TProfiler::ErrorLog(std::string_view /*aErrorText*/) {}

namespace {
std::atomic<TProfiler*> gProfiler{nullptr};
}  // namespace

// Acquire pairs with the release in SetProfiler: a thread that sees the pointer also sees the
// profiler as it was built before being installed.
TProfiler* Profiler() { return gProfiler.load(std::memory_order_acquire); }
void SetProfiler(TProfiler* aProfiler) { gProfiler.store(aProfiler, std::memory_order_release); }

}  // namespace vekt
