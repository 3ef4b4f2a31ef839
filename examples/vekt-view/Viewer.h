#pragma once
// The viewer: a form on the X server whose client area one control fills,
// showing the document, animated by a timer, with the document's events
// printed as lines.

#include <iosfwd>
#include <string>

#include "ViewerOptions.h"

namespace vekt::view {

// Exit codes: 0 shown (and grabbed), 1 the window or the grab failed,
// 2 the document cannot be shown (no window is opened then).
int RunViewer(const TViewerOptions& aOptions, std::ostream& aEvents, std::ostream& aErrors);
// The same through the cross-platform control (--cross-platform).
int ShowCrossPlatform(const TViewerOptions& aOptions, std::ostream& aEvents, std::ostream& aErrors);

}  // namespace vekt::view
