/*
 * Words the cycle message shared by the three elements; LogOnce, keyed by loCycle, keeps it from
 * repeating.
 */
#include "Common/Masking/MaskingUtil.h"

#include "Common/Elements/RenderState.h"

namespace vekt {

void LogCycleOnce(ISVGRoot* aRoot, TSVGElement& aElement, const std::string& aTag) {
  aElement.LogOnce(aRoot, loCycle,
                   aTag + " \"" + aElement.GetID() + "\" refers back to itself while it is drawn: reference refused");
}

}  // namespace vekt
