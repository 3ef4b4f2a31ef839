// The desktop widget-set deliverable: the engine's start-up step and the
// picture format it adds to the widget set.
#include "windows/Package.h"

#include "Common/Core/Exceptions.h"
#include "Common/Elements/AnimationTimer.h"
#include "Common/Package.h"
#include "platform/vcl/Picture.h"
#include "platform/rtl/ClassRegistry.h"
#include "windows/Controls/Control.h"
#include "windows/Controls/Image.h"
#include "windows/Controls/WinControl.h"
#include "windows/Graphic/Graphic.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

const char* PackageName() { return "VektVcl"; }

void InitializePackage() {
  RegisterVektElements();
  RegisterImageListClasses();
  // The components form files name.
  namespace rtl = platform::rtl;
  rtl::RegisterClass<TVektAnimationTimer>(
      "TVektAnimationTimer", [](rtl::TComponent* aOwner) -> RefPtr<rtl::TComponent> { return TVektAnimationTimer::Create(aOwner); });
  // The cross-platform package names its controls alike: in a program that
  // starts both, the first to register keeps the name.
  rtl::RegisterClassIfFree<TVektControl>("TVektControl");
  rtl::RegisterClass<TVektWinControl>("TVektWinControl");
  rtl::RegisterClassIfFree<TVektImage>("TVektImage");
  // Once, however often this runs.
  platform::vcl::TPicture::UnregisterGraphicClass(platform::vcl::GraphicClassOf<TVektGraphic>());
  platform::vcl::TPicture::RegisterFileFormat("svg", "Scalable Vector Graphics",
                                              platform::vcl::GraphicClassOf<TVektGraphic>());
}

void FinalizePackage() {
  platform::vcl::TPicture::UnregisterGraphicClass(platform::vcl::GraphicClassOf<TVektGraphic>());
}

}  // namespace vekt::vcl
