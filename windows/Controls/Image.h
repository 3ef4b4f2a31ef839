#pragma once
// The image control: the graphic control with the defaults of a picture.
// The drawing fits the control (auto view box) and the buffer always
// covers the whole content area, also where the parent shows only part.

#include "windows/Controls/Control.h"

namespace vekt::vcl {

class TVektCustomImage : public TVektCustomControl {
 public:
  TVektCustomImage();

 protected:
  bool DefaultAutoViewbox() const override { return true; }
  bool DefaultClipping() const override { return false; }
};

class TVektImage : public TVektCustomImage {
 public:
  std::string ClassName() const override { return "TVektImage"; }
};

}  // namespace vekt::vcl
