// The cross-platform widget-set deliverable: the canvas back end, its
// manager and root, and the ".svg" bitmap codec it registers.
#include "crossplatform/Package.h"

#include "Common/Package.h"
#include "crossplatform/BitmapCodecSVG.h"
#include "crossplatform/ComponentClasses.h"
#include "platform/fmx/BitmapCodec.h"

namespace vekt::fmx {

const char* PackageName() { return "VektFmx"; }

void InitializePackage() {
  RegisterVektElements();
  RegisterComponentClasses();
  // A second registration of the extension is refused by the registry.
  platform::fmx::TBitmapCodecManager::RegisterBitmapCodecClass(
      ".svg", "SVG files", false, [] { return std::unique_ptr<platform::fmx::TCustomBitmapCodec>(new TBitmapCodecSVG); });
}

void FinalizePackage() { platform::fmx::TBitmapCodecManager::UnregisterBitmapCodecClass(".svg"); }

}  // namespace vekt::fmx
