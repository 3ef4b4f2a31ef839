/*
 * Shows one image of a list by fetching its SVG text and parsing it like any other document. A
 * change reported by the image link empties the control's text and repaints; the parse that
 * follows takes the text for the current index from the list. A list read from a form is held as a
 * name until Loaded, when it is looked up among the siblings.
 */
#include "crossplatform/LinkedImageFMX.h"

#include "crossplatform/ImageListFMX.h"

namespace vekt {

TVektCustomLinkedImage::TVektCustomLinkedImage() : TVektBaseControl(true, false) {
  FImageLink.OnChange = [this] { DoChange(); };
}

void TVektCustomLinkedImage::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  TVektBaseControl::PublishProperties(aPublisher);
  platform::fmx::TCustomImageList* images = FImageLink.Images();
  aPublisher.String("Images", images ? images->GetName() : std::string(), "",
                    [this](std::string aValue) { FImagesName = std::move(aValue); });
  aPublisher.Int<int>("ImageIndex", FImageLink.ImageIndex(), -1, [this](int aValue) { SetImageIndex(aValue); });
}

void TVektCustomLinkedImage::Loaded() {
  // A name that finds no sibling, or one that is no image list, gives null and so leaves the
  // control without images.
  if (!FImagesName.empty()) SetImages(dynamic_cast<platform::fmx::TCustomImageList*>(FindSibling(FImagesName)));
  FImagesName.clear();
  TVektBaseControl::Loaded();
}

void TVektCustomLinkedImage::DoChange() {
  // An empty text marks a parse pending; DoParseSVG supplies the image.
  SetSVG(platform::rtl::TStringList());
  Repaint();
}

void TVektCustomLinkedImage::DoParseSVG() {
  platform::rtl::TMemoryStream text;
  auto* list = dynamic_cast<TVektBaseImageList*>(FImageLink.Images());
  const int index = FImageLink.ImageIndex();
  if (list && index >= 0 && index < list->ImageCount()) list->SaveSVGToStream(index, text, false);
  // Writing left the position at the end of the text, and the parser reads from the current
  // position.
  text.SetPosition(0);
  GetView().ParseInternal(text);
}

}  // namespace vekt
