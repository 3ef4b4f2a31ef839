/*
 * Runs the tag registration of seven element families under one once flag. If a registration
 * throws, the flag stays unset, so the next call starts again from the first family instead of
 * skipping them.
 */
#include "Common/Package.h"

#include <mutex>

#include "Common/AnimationElements/AnimationElements.h"
#include "Common/Filters/Filters.h"
#include "Common/Masking/Masking.h"
#include "Common/PaintServers/PaintServers.h"
#include "Common/SvgFonts/SvgFonts.h"
#include "Common/TextElements/TextElements.h"
#include "Common/UseImage/UseImage.h"

namespace vekt {

void RegisterVektElements() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    RegisterUseImageElements();
    RegisterSvgFontElements();
    RegisterPaintServerElements();
    RegisterMaskingElements();
    RegisterTextElements();
    RegisterAnimationElements();
    RegisterFilterElements();
  });
}

}  // namespace vekt
