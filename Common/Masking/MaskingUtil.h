#pragma once
// Attribute readers and the cycle log shared by the clip path, mask and
// marker elements.

#include <string>

#include "Common/Elements/ElementCore.h"

namespace vekt {

// Logs, the first time aRoot's renders meet it, that aElement (a aTag) was
// reached again while it was being drawn and that the reference is refused.
void LogCycleOnce(ISVGRoot* aRoot, TSVGElement& aElement, const std::string& aTag);

}  // namespace vekt
