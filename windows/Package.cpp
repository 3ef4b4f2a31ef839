// The desktop widget-set deliverable: the engine's start-up step and the
// picture format it adds to the widget set.
#include "windows/Package.h"

#include "Common/Core/Exceptions.h"
#include "Common/Package.h"
#include "platform/vcl/Picture.h"
#include "windows/Graphic/Graphic.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

const char* PackageName() { return "VektVcl"; }

void InitializePackage() {
  RegisterVektElements();
  RegisterImageListClasses();
  // Once, however often this runs.
  platform::vcl::TPicture::UnregisterGraphicClass(platform::vcl::GraphicClassOf<TVektGraphic>());
  platform::vcl::TPicture::RegisterFileFormat("svg", "Scalable Vector Graphics",
                                              platform::vcl::GraphicClassOf<TVektGraphic>());
}

void FinalizePackage() {
  platform::vcl::TPicture::UnregisterGraphicClass(platform::vcl::GraphicClassOf<TVektGraphic>());
}

}  // namespace vekt::vcl
