#pragma once
// A control showing one image of a cross-platform SVG image list as a live
// document: the list builds the image's text, the control parses and draws
// it at its own size. It follows the list through an image link, so it
// parses again when the list, the index or the list's images change, and
// shows nothing once the list is gone.

#include <string>

#include "crossplatform/ControlFMX.h"
#include "platform/fmx/ImgList.h"

namespace vekt {

class TVektCustomLinkedImage : public TVektBaseControl {
 public:
  TVektCustomLinkedImage();
  std::string ClassName() const override { return "TVektCustomLinkedImage"; }
  // The control's settings, Images (by name, linked in Loaded) and
  // ImageIndex.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void Loaded() override;

  platform::fmx::TCustomImageList* GetImages() const { return FImageLink.Images(); }
  void SetImages(platform::fmx::TCustomImageList* aValue) { FImageLink.SetImages(aValue); }
  int GetImageIndex() const { return FImageLink.ImageIndex(); }
  void SetImageIndex(int aValue) { FImageLink.SetImageIndex(aValue); }

 protected:
  // Parses the image into the root; an index outside the list, another
  // kind of list or none leaves the root empty. The parse is done either
  // way, so it does not run again on every paint.
  void DoParseSVG() override;

 private:
  void DoChange();

  platform::fmx::TImageLink FImageLink;
  std::string FImagesName;
};

class TVektLinkedImage : public TVektCustomLinkedImage {
 public:
  std::string ClassName() const override { return "TVektLinkedImage"; }
};

}  // namespace vekt
