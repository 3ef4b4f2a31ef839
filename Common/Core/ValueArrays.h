#pragma once
// Array types that values, filters and render contexts pass around.

#include <vector>

#include "Common/Core/Dimensions.h"
#include "platform/rtl/Colors.h"

namespace vekt {

using platform::rtl::TAlphaColor;

using TSVGNumberArray = std::vector<double>;
using TSVGDimArray = std::vector<TSVGDimension>;

}  // namespace vekt
