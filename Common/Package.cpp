#include "Common/Package.h"

#include <mutex>

#include "Common/PaintServers/PaintServers.h"
#include "Common/SvgFonts/SvgFonts.h"
#include "Common/UseImage/UseImage.h"

namespace vekt {

void RegisterVektElements() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    RegisterUseImageElements();
    RegisterSvgFontElements();
    RegisterPaintServerElements();
  });
}

}  // namespace vekt
