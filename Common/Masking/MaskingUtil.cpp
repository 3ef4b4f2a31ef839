#include "Common/Masking/MaskingUtil.h"

namespace vekt {

void LogCycleOnce(TSVGElement& aElement, bool& aLogged, const std::string& aTag) {
  aElement.LogOnce(aLogged,
                   aTag + " \"" + aElement.GetID() + "\" refers back to itself while it is drawn: reference refused");
}

}  // namespace vekt
