#pragma once
// Painting a root into a render context of a given size, and a queue that
// runs such paints on background threads and reports on the main thread.

#include <cstdint>
#include <functional>
#include <string>

#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfRoot.h"
#include "platform/rtl/ThreadQueue.h"
#include "platform/rtl/Threads.h"

namespace vekt {

// Fits the root's current svg element into (0, 0, aWidth, aHeight) and
// paints it into aRenderContext. With aAutoViewBox the drawing is scaled
// into the target by its viewBox (or, without one, by the bounds of what it
// draws) using aAlign and aMeetOrSlice; without it the element keeps its own
// width, height, viewBox and preserveAspectRatio. Scenes are the caller's.
// Does nothing for a null context or a root without an svg element.
void SVGRenderToRenderContext(ISVGRoot* aRoot, ISVGRenderContext* aRenderContext, double aWidth,
                              double aHeight, TSVGRenderOptions aRenderOptions, bool aAutoViewBox,
                              TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice);

// One background paint: begins a scene, paints fitted (centred, meet) and
// ends the scene. A failure of the library's exception class is kept in
// ErrMsg; an empty ErrMsg after the run means success.
class TSVGRenderThread : public platform::rtl::TThread {
 public:
  TSVGRenderThread(int32_t aID, ISVGRoot* aRoot, ISVGRenderContext* aContext, double aWidth,
                   double aHeight, TSVGRenderOptions aRenderOptions, bool aAutoViewBox);

  int32_t ID() const { return FID; }
  const std::string& ErrMsg() const { return FErrMsg; }

 protected:
  void Execute() override;

 private:
  int32_t FID;
  RefPtr<ISVGRoot> FRoot;
  RefPtr<ISVGRenderContext> FContext;
  double FWidth;
  double FHeight;
  TSVGRenderOptions FRenderOptions;
  bool FAutoViewBox;
  std::string FErrMsg;
};

// Job id and message; an empty message means the job succeeded.
using TSVGRenderFinishedEvent = std::function<void(int32_t aID, const std::string& aErrMsg)>;

// Runs queued paints first in first out on at most aMaxThreadCount threads.
// Add, OnFinished and destruction belong to the main thread; results arrive
// there when its loop calls CheckSynchronize. Destroying the queue drops the
// waiting jobs and waits for the running ones without reporting them.
class TSVGRenderQueue {
 public:
  explicit TSVGRenderQueue(int32_t aMaxThreadCount);
  TSVGRenderQueue(const TSVGRenderQueue&) = delete;
  TSVGRenderQueue& operator=(const TSVGRenderQueue&) = delete;

  void Add(int32_t aID, ISVGRoot* aRoot, ISVGRenderContext* aContext, double aWidth, double aHeight,
           TSVGRenderOptions aRenderOptions, bool aAutoViewBox);

  int32_t MaxThreadCount() const { return FJobs.MaxThreadCount(); }
  int WaitingCount() const { return FJobs.WaitingCount(); }
  int RunningCount() const { return FJobs.RunningCount(); }

  TSVGRenderFinishedEvent OnFinished;

 private:
  void ThreadDone(platform::rtl::TThread& aThread);

  // Last member: destroyed first, while OnFinished still exists.
  platform::rtl::TThreadQueue FJobs;
};

}  // namespace vekt
