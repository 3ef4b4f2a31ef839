#pragma once
// A graphic control that shows one image of a desktop SVG image list as a
// live document: the list parses the image into the control's root, which
// the control draws at its own size. It follows the list's changes to its
// image, and shows nothing for an index outside the list, a linked list (it
// owns no sources) or a list that is gone.

#include <string>

#include "windows/Controls/Control.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

class TVektCustomLinkedImage : public TVektBaseControl, public ISVGImageListLink {
 public:
  // Fits the drawing to the control (auto view box) without clipping.
  TVektCustomLinkedImage();
  ~TVektCustomLinkedImage() override;

  TVektBaseImageList* GetImages() const { return FImages; }
  void SetImages(TVektBaseImageList* aValue);
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int aValue);

  // The list's image at ImageIndex into the root; an empty root when there
  // is none. The parse is done either way, so it does not run on each
  // paint.
  void ParseSVG() override;
  // Every change of the list's items or styles parses the image again.
  void SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) override;

  // Form files: the list by name (linked in Loaded) and the index, always.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void Loaded() override;

 protected:
  bool DefaultAutoViewbox() const override { return true; }

 private:
  // A parse due (now unless loading) and a repaint.
  void ImageChanged();

  TVektBaseImageList* FImages = nullptr;
  int FImageIndex = -1;
  std::string FImagesName;
};

class TVektLinkedImage : public TVektCustomLinkedImage {
 public:
  std::string ClassName() const override { return "TVektLinkedImage"; }
};

}  // namespace vekt::vcl
