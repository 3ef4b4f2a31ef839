#pragma once
// The command line of vekt-view.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vekt::view {

struct TViewerOptions {
  std::string Input;
  // A windowed control (its own window) instead of a graphic control.
  bool Windowed = false;
  // The cross-platform control on a toolkit form instead of a desktop one.
  bool CrossPlatform = false;
  // Shows this moment (ms) of the animations with their clock stopped.
  std::optional<uint32_t> PausedAtMs;
  // Writes what the window shows to this PNG file GrabAfterMs after the
  // window first painted, then quits.
  std::string GrabTo;
  uint32_t GrabAfterMs = 0;
  bool Help = false;
};

// False with aError set for arguments that do not make a command.
bool ParseViewerOptions(const std::vector<std::string>& aArgs, TViewerOptions& aOptions, std::string& aError);

extern const char* const kViewerUsage;

}  // namespace vekt::view
