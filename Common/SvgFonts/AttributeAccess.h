#pragma once
// Typed attribute reads shared by the SVG font elements.

#include "Common/Elements/ElementCore.h"

namespace vekt {

// The attribute (its animated value first) when it holds a value of
// aDataType; null otherwise.
RefPtr<ISVGAttribute> SvgFontAttribute(TSVGElement& aElement, const char* aName,
                                       TSVGAttrDataType aDataType);
// The number attribute's value, or aDefault when it is absent or invalid.
double SvgFontNumber(TSVGElement& aElement, const char* aName, double aDefault);

}  // namespace vekt
