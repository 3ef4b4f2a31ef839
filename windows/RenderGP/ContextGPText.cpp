// The text side of the GDI+ context. It draws no text of its own yet: it
// offers an empty set of text formatting options, so text elements draw
// every glyph as a path, and measuring answers that it cannot.

#include "windows/RenderGP/ContextGP.h"

namespace vekt {

bool TSVGContextGP::MeasureString(std::u16string_view, ISVGFontFace*, const TSVGPoint&, TSVGRect&) { return false; }

void TSVGContextGP::DrawGlyphRun(std::u16string_view, ISVGGlyphRun*, const std::vector<TSVGPoint>&,
                                 TSVGTextDecoration) {}

}  // namespace vekt
