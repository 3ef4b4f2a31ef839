#include "Common/Elements/RenderToContext.h"

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Structure.h"

#include "platform/rtl/Exception.h"

namespace vekt {

using platform::rtl::TThread;

void SVGRenderToRenderContext(ISVGRoot* aRoot, ISVGRenderContext* aRenderContext, double aWidth,
                              double aHeight, TSVGRenderOptions aRenderOptions, bool aAutoViewBox,
                              TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice) {
  if (!aRoot || !aRenderContext) return;
  // Render jobs of one root may run side by side: the sizes below read the
  // outer element, whose typed attributes may still be built on first use,
  // so the whole fit and paint holds the root's lock, not only the paint.
  aRoot->Lock();
  struct TUnlock {
    ISVGRoot* Root;
    ~TUnlock() { Root->Unlock(); }
  } unlock{aRoot};
  RefPtr<ISVG> svg = aRoot->GetSVG();
  if (!svg) return;
  const TSVGRect target = TSVGRect::Create(0, 0, aWidth, aHeight);
  aRoot->SetRenderOptions(aRenderOptions);
  TSVGViewPortSettings settings;
  if (aAutoViewBox) {
    TSVGRect viewBox = svg->GetViewBox();
    if (viewBox.IsUndefined()) {
      // The content's extent as drawn: a transform on the outermost element
      // moves and turns it within the drawing's own box, so the box to fit
      // is the content's bounds carried through that transform.
      viewBox = aRoot->CalcSizeScreenChildren(aRenderContext, target);
      auto* outer = dynamic_cast<TSVG*>(svg.get());
      if (outer && !viewBox.IsUndefined()) viewBox = TransformRect(viewBox, outer->OwnBoxTransform(aRoot, target));
    }
    const TSVGDimension full = SVGDim(100, dimPerc);
    settings = TSVGViewPortSettings::Init(SVGDim(0), SVGDim(0), full, full, viewBox,
                                          TSVGPreserveAspectRatio::Init(false, aAlign, aMeetOrSlice));
  } else {
    settings = TSVGViewPortSettings::Init(SVGDim(0), SVGDim(0), svg->GetWidth(), svg->GetHeight(),
                                          svg->GetViewBox(), svg->GetPreserveAspectRatio());
  }
  aRoot->SVGPaint(aRenderContext, settings, target);
}

TSVGRenderThread::TSVGRenderThread(int32_t aID, ISVGRoot* aRoot, ISVGRenderContext* aContext,
                                   double aWidth, double aHeight, TSVGRenderOptions aRenderOptions,
                                   bool aAutoViewBox)
    : TThread(true),
      FID(aID),
      FRoot(aRoot),
      FContext(aContext),
      FWidth(aWidth),
      FHeight(aHeight),
      FRenderOptions(aRenderOptions),
      FAutoViewBox(aAutoViewBox) {}

void TSVGRenderThread::Execute() {
  // A failed job must never be reported as a success, so every failure is
  // kept, not only those of the library's own exception class.
  try {
    if (!FContext) return;
    {
      TSVGSceneScope scene(FContext.get());
      if (!scene.Begun()) {
        // Nothing was drawn: say so rather than report an empty picture.
        FErrMsg = "The render context could not begin a scene";
        FContext->EndScene();
        return;
      }
      SVGRenderToRenderContext(FRoot.get(), FContext.get(), FWidth, FHeight, FRenderOptions, FAutoViewBox,
                               arXMidYMid, arMeet);
      scene.End();
    }
    FErrMsg.clear();
  } catch (const std::exception& e) {
    FErrMsg = e.what();
    if (FErrMsg.empty()) FErrMsg = "Rendering failed";
  } catch (...) {
    FErrMsg = "Rendering failed";
  }
}

TSVGRenderQueue::TSVGRenderQueue(int32_t aMaxThreadCount)
    : FJobs(aMaxThreadCount, [this](TThread& thread) { ThreadDone(thread); }) {}

void TSVGRenderQueue::Add(int32_t aID, ISVGRoot* aRoot, ISVGRenderContext* aContext, double aWidth,
                          double aHeight, TSVGRenderOptions aRenderOptions, bool aAutoViewBox) {
  // The job holds the root and the context counted until it ran.
  FJobs.Add([aID, root = RefPtr<ISVGRoot>(aRoot), context = RefPtr<ISVGRenderContext>(aContext),
             aWidth, aHeight, aRenderOptions, aAutoViewBox]() -> TThread* {
    return new TSVGRenderThread(aID, root.get(), context.get(), aWidth, aHeight, aRenderOptions,
                                aAutoViewBox);
  });
}

void TSVGRenderQueue::ThreadDone(TThread& aThread) {
  auto* thread = dynamic_cast<TSVGRenderThread*>(&aThread);
  if (!thread || !OnFinished) return;
  // A copy: the handler may destroy the queue and with it OnFinished.
  TSVGRenderFinishedEvent onFinished = OnFinished;
  onFinished(thread->ID(), thread->ErrMsg());
}

}  // namespace vekt
