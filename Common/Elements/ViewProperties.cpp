/*
 * Connects a view's properties to form streaming: each setting is handed over as its current
 * value, a default and a setter that runs when a value is read back, while the SVG text goes
 * through a pair of stream callbacks.
 */
#include "Common/Elements/ViewProperties.h"

#include "platform/rtl/StringList.h"

namespace vekt {

void PublishViewSettings(platform::rtl::TPropertyPublisher& aPublisher, TVektBaseView& aView,
                         bool aDefaultAutoViewbox, bool aDefaultClipping,
                         const std::function<void(TSVGRenderOptions)>& aSetRenderOptions) {
  // The setters capture this plain pointer, which owns nothing, so the view must outlive every
  // call to them.
  TVektBaseView* view = &aView;
  // Enumerations travel as ordinals, so the name table must keep the order of the enumeration.
  aPublisher.Enum("AspectRatioAlign", aView.GetAspectRatioAlign(), kAspectRatioAlignNames, int(arXMidYMid),
                  [view](int aValue) { view->SetAspectRatioAlign(TSVGAspectRatioAlign(aValue)); });
  aPublisher.Enum("AspectRatioMeetOrSlice", aView.GetAspectRatioMeetOrSlice(), kAspectRatioMeetOrSliceNames,
                  int(arMeet),
                  [view](int aValue) { view->SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice(aValue)); });
  aPublisher.Boolean("AutoViewbox", aView.GetAutoViewbox(), aDefaultAutoViewbox,
                     [view](bool aValue) { view->SetAutoViewBox(aValue); });
  aPublisher.Boolean("Clipping", aView.GetClipping(), aDefaultClipping,
                     [view](bool aValue) { view->SetClipping(aValue); });
  // The current bits come from the view, but the setter calls its own copy of the callback, which
  // stays valid after this function returns.
  aPublisher.Set("RenderOptions", aView.GetRenderOptions().Bits(), kRenderOptionNames,
                 TSVGRenderOptions{sroFilters, sroClippath}.Bits(),
                 [aSetRenderOptions](uint64_t aValue) { aSetRenderOptions(TSVGRenderOptions::FromBits(aValue)); });
  aPublisher.String("RootID", aView.GetRootID(), "", [view](std::string aValue) { view->SetRootID(aValue); });
}

void DefineSVGComp(platform::rtl::TFiler& aFiler, TVektBaseView& aView, const TVektBaseView* aAncestor) {
  TVektBaseView* view = &aView;
  // With an ancestor only a difference counts: a view emptied in the inherited form still has data
  // to write, whereas without an ancestor an empty view has none.
  const bool hasData =
      aAncestor ? aAncestor->GetSVG().Strings() != aView.GetSVG().Strings() : !aView.GetSVG().IsEmpty();
  aFiler.DefineBinaryProperty(
      "SVGComp", [view](platform::rtl::TStream& aStream) { view->SVGReadCompressed(aStream); },
      [view](platform::rtl::TStream& aStream) { view->SVGWriteCompressed(aStream); }, hasData);
}

}  // namespace vekt
