#pragma once
// The blend modes of the compositing model beyond normal, multiply,
// screen, darken and lighten, for one premultiplied pixel: a is the top
// layer (in), b the backdrop (in2).

#include "Common/Core/Enumerations.h"
#include "Common/Core/Ranges.h"

namespace vekt::render {

// out = a (1 - qb) + b (1 - qa) + qa qb B(b, a), B the mode's function of
// the unpremultiplied colours; alpha is the union of both.
void SVGBlendPixelMode(const TSVGPixelRec& aA, const TSVGPixelRec& aB, TSVGPixelRec& aOut,
                       TSVGBlendMode aMode) noexcept;

}  // namespace vekt::render
