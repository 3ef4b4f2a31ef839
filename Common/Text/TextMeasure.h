#pragma once
// The box a line of text takes, measured the way the text layout places
// glyph cells: from the pen on the baseline, the advances along x, the
// face's ascent above and its descent below the baseline.

#include <string_view>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Core/IntfText.h"

namespace vekt {

// The face's ascent and descent (both positive, from the baseline) at an
// em size; false when there is no face or it has no units per em.
bool GlyphCellExtent(ISVGFontFace* aFace, double aFontEmSize, double& aAscent, double& aDescent);

// A string set in the face, in the face's design units (y down), with the
// pen at aPosition. False, leaving aBounds as it was, when the face cannot
// set it.
bool MeasureStringCell(std::u16string_view aText, ISVGFontFace* aFontFace, const TSVGPoint& aPosition,
                       TSVGRect& aBounds);

// A shaped glyph run at its em size, in user units, with the pen at
// aPosition. False, leaving aBounds as it was, for a run without face.
bool MeasureGlyphRunCell(ISVGGlyphRun* aGlyphRun, const TSVGPoint& aPosition, TSVGRect& aBounds);

}  // namespace vekt
