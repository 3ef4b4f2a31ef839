#include "Common/Attributes/ValuesList.h"

#include "Common/Attributes/Values.h"

namespace vekt {

bool SVGIsListDataType(TSVGAttrDataType aDataType) noexcept {
  switch (aDataType) {
    case adtClip:
    case adtDimArray:
    case adtNumArray:
    case adtPathData:
    case adtPolygon:
    case adtPolyline:
    case adtTransform:
    case adtTransformOrigin: return true;
    default: return false;
  }
}

RefPtr<ISVGValue> SVGCreateListValue(TSVGAttrDataType aDataType, bool aCaseSensitive) {
  // The list classes are not written yet: until they are, these kinds keep
  // their text in a plain string value, whose typed list accessors raise
  // "Invalid cast" instead of answering with a wrong payload.
  (void)aDataType;
  return MakeRef<TSVGValue>(aCaseSensitive);
}

}  // namespace vekt
