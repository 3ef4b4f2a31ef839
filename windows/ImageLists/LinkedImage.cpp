/*
 * Keeps a control's SVG root in step with one image of a list. Changing the list or the index goes
 * through ImageChanged, which parses at once unless the control is loading, while events from the
 * list only flag a parse and repaint. The control and the list hold raw pointers to each other, so
 * each must tell the other when it goes.
 */
#include "windows/ImageLists/LinkedImage.h"

#include "platform/rtl/Persistent.h"

namespace vekt::vcl {

TVektCustomLinkedImage::TVektCustomLinkedImage() : TVektBaseControl(false, true) {
  SetControlStyle(GetControlStyle() | platform::vcl::csReplicatable | platform::vcl::csPannable);
}

TVektCustomLinkedImage::~TVektCustomLinkedImage() {
  if (FImages) FImages->LinkedImageRemove(this);
}

void TVektCustomLinkedImage::SetImages(TVektBaseImageList* aValue) {
  if (aValue == FImages) return;
  if (FImages) FImages->LinkedImageRemove(this);
  FImages = aValue;
  if (FImages) FImages->LinkedImageAdd(this);
  ImageChanged();
}

void TVektCustomLinkedImage::SetImageIndex(int aValue) {
  if (aValue == FImageIndex) return;
  FImageIndex = aValue;
  ImageChanged();
}

void TVektCustomLinkedImage::ImageChanged() {
  FView.SetNeedsParse(true);
  FView.SetNeedsRepaint(true);
  if (!InState(platform::rtl::csLoading)) ParseSVG();
  Invalidate();
}

void TVektCustomLinkedImage::ParseSVG() {
  // Cleared before the early return, so a control without a root also counts as parsed.
  FView.SetNeedsParse(false);
  const RefPtr<ISVGRoot>& root = GetSVGRoot();
  if (!root) return;
  root->Clear();
  FView.SetErrorState(0);
  FView.SetErrorMsg("");
  FView.SetNeedsRepaint(true);
  // Only a list with sources of its own can build an image's document.
  auto* list = dynamic_cast<TVektCustomImageList*>(FImages);
  // A linked list fails the cast and leaves the cleared root empty, as does the initial index -1.
  if (list && FImageIndex >= 0 && FImageIndex < list->GetCount()) list->ParseSVG(FImageIndex, root.get());
  // Shows the element RootID names and raises OnAfterParse.
  FView.DoAfterParse();
}

void TVektCustomLinkedImage::SVGImageListEvent(TSVGImageListEvent aEvent, int /*aIndex*/) {
  // Any change of items or styles may move another picture to ImageIndex:
  // parsing the one image again is cheap.
  if (aEvent == ileFree) FImages = nullptr;
  FView.SetNeedsParse(true);
  Repaint();
}

void TVektCustomLinkedImage::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  TVektBaseControl::PublishProperties(aPublisher);
  // Reading stores only the name; Loaded looks up the list once its siblings can be found.
  aPublisher.String("Images", FImages ? FImages->GetName() : std::string(), "",
                    [this](std::string aValue) { FImagesName = std::move(aValue); });
  aPublisher.Int<int>("ImageIndex", FImageIndex, std::nullopt, [this](int aValue) { SetImageIndex(aValue); });
}

void TVektCustomLinkedImage::Loaded() {
  if (!FImagesName.empty()) SetImages(dynamic_cast<TVektBaseImageList*>(FindSibling(FImagesName)));
  FImagesName.clear();
  TVektBaseControl::Loaded();
}

}  // namespace vekt::vcl
