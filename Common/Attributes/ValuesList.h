#pragma once
// Where the value factory gets the list-valued kinds: number and dimension
// lists, clip rectangles, transform origins, transform lists, path data,
// polylines and polygons. Their classes live beside this header; the
// factory in Values.cpp asks here for every one of those data types.

#include "Common/Core/IntfAttributes.h"

namespace vekt {

// True for the data types whose values are created by SVGCreateListValue.
bool SVGIsListDataType(TSVGAttrDataType aDataType) noexcept;

// A fresh value for one of the list data types.
RefPtr<ISVGValue> SVGCreateListValue(TSVGAttrDataType aDataType, bool aCaseSensitive);

}  // namespace vekt
