#pragma once
// What the controls of both widget sets store of their view in form files:
// the display settings, under the same names and defaults everywhere, and
// the SVG text as the compressed binary property "SVGComp".

#include <functional>

#include "Common/Elements/View.h"
#include "platform/rtl/Persistent.h"

namespace vekt {

// Stored names of the view's enumerations and sets, by ordinal.
inline constexpr const char* kAspectRatioAlignNames[] = {"arNone",     "arXMinYMin", "arXMidYMin", "arXMaxYMin",
                                                         "arXMinYMid", "arXMidYMid", "arXMaxYMid", "arXMinYMax",
                                                         "arXMidYMax", "arXMaxYMax"};
inline constexpr const char* kAspectRatioMeetOrSliceNames[] = {"arMeet", "arSlice"};
inline constexpr const char* kRenderOptionNames[] = {"sroFilters",           "sroClippath",   "sroEvents",
                                                     "sroPersistentBuffers", "sroTextToPath", "sroSchema"};

// AspectRatioAlign, AspectRatioMeetOrSlice, AutoViewbox, Clipping,
// RenderOptions and RootID, with the control's own defaults for the view
// box and clipping. Render options are set through aSetRenderOptions (the
// control passes them on to its root as well).
void PublishViewSettings(platform::rtl::TPropertyPublisher& aPublisher, TVektBaseView& aView,
                         bool aDefaultAutoViewbox, bool aDefaultClipping,
                         const std::function<void(TSVGRenderOptions)>& aSetRenderOptions);

// "SVGComp": written when the view has SVG lines (or, in an inherited
// form, lines other than the ancestor's view aAncestor). Data that does not
// inflate to text raises the stream's error and leaves the lines empty.
void DefineSVGComp(platform::rtl::TFiler& aFiler, TVektBaseView& aView, const TVektBaseView* aAncestor);

}  // namespace vekt
