#pragma once
// What both kinds of window of the viewer do alike with their control:
// load the document before any window exists, print the document's events,
// and run or pause its animations.

#include <filesystem>
#include <ostream>
#include <string>

#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Elements/AnimationTimer.h"
#include "ViewerOptions.h"

namespace vekt::view {

// One line per document event: its type and its target's id.
void PrintEvent(std::ostream& aEvents, ISVGEvent* aEvent);

// A control of class T showing the document: parsed before any window
// exists, so a document that cannot be shown opens none.
template <class T>
class TShownDocument {
 public:
  bool Load(const std::string& aFileName, std::string& aError) {
    FControl = MakeRef<T>();
    try {
      FControl->SetFilename(std::filesystem::absolute(aFileName).string());
      FControl->ParseSVG();
    } catch (const std::exception& e) {
      aError = e.what();
      return false;
    }
    const RefPtr<ISVGRoot>& root = FControl->GetSVGRoot();
    RefPtr<ISVG> svg = root ? root->GetSVG() : nullptr;
    if (!svg) {
      aError = "not an SVG document";
      return false;
    }
    // A drawing with a view box fits the window and follows its size; one
    // without keeps its own size, as it would anywhere else.
    const TSVGRect viewBox = svg->GetViewBox();
    FControl->SetAutoViewbox(!viewBox.IsUndefined() && viewBox.GetWidth() > 0 && viewBox.GetHeight() > 0);
    FControl->SetRenderOptions({sroFilters, sroClippath, sroEvents});
    FControl->CalcSize();
    return true;
  }
  T& Control() { return *FControl; }
  ~TShownDocument() {
    if (FControl) FControl->SetParent(nullptr);
  }

 private:
  RefPtr<T> FControl;
};

// Links the control to aTimer and starts it, or, with --paused-at, shows
// that moment with a clock that stays there.
template <class T>
void StartAnimation(T& aControl, TVektAnimationTimer& aTimer, const TViewerOptions& aOptions) {
  aControl.SetAnimationTimer(&aTimer);
  if (aOptions.PausedAtMs) {
    if (RefPtr<ISVGXMLDocument> doc = aControl.GetSVGRoot()->GetDoc()) doc->SetTimeContainerIsStarted(true);
    aControl.SetAnimationTime(*aOptions.PausedAtMs);
  } else {
    aTimer.SetIsStarted(true);
  }
}

}  // namespace vekt::view
