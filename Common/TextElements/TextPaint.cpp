// Painting of a laid-out text: per chunk the glyph outlines as one path
// list and the decorations as closed bands, filled and stroked through the
// root's paint servers; SVG-font glyphs that hold graphics paint them too.

#include <array>
#include <vector>

#include "Common/Elements/RenderState.h"
#include "Common/Text/DecorationBand.h"
#include "Common/TextElements/Text.h"

namespace vekt {

namespace {

// The graphics an SVG-font glyph holds, painted under the glyph matrix.
void PaintGlyphGraphics(ISVGRoot* aRoot, const TSVGGlyphVisit& aGlyph) {
  RefPtr<ISVGFontFace> face = aGlyph.Run->GetFontFace();
  auto* svgFace = dynamic_cast<ISVGFontFaceSVG*>(face.get());
  if (!svgFace) return;
  const TSVGIntArray& indices = aGlyph.Run->GetGlyphIndices();
  RefPtr<ISVGGlyph> glyph = svgFace->GetGlyph(indices[aGlyph.Info->FGlyphIndex]);
  auto* object = dynamic_cast<ISVGObject*>(glyph.get());
  auto* node = dynamic_cast<platform::xml::IXMLNode*>(glyph.get());
  if (!object || !node || !node->GetHasChildNodes()) return;
  TSVGRenderStateScope state(aRoot, {rspCTM, rspRCMatrix});
  aRoot->CTMMultiply(TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(aGlyph.Scale.X, aGlyph.Scale.Y), aGlyph.Matrix));
  object->PaintChildren(aRoot, true);
}

// The routines the paint servers call to fill and stroke, once their
// brush is set, the glyph outlines of a chunk and a decoration band.
void FillGlyphs(ISVGRenderContext* aRC, ISVGPathDataList* aGlyphs) { aRC->FillPath(aGlyphs); }
void StrokeGlyphs(ISVGRenderContext* aRC, ISVGPathDataList* aGlyphs) { aRC->DrawPath(aGlyphs); }
void FillDecoration(ISVGRenderContext* aRC, ISVGPathData* aBand) { aRC->FillPath(aBand); }
void StrokeDecoration(ISVGRenderContext* aRC, ISVGPathData* aBand) { aRC->DrawPath(aBand); }

}  // namespace

void TSVGText::PaintText(ISVGRoot* aRoot, bool) {
  RefPtr<ISVGPathDataList> glyphs = aRoot->CreatePathDataList();
  RefPtr<ISVGPathData> band = aRoot->CreatePathData();
  if (!glyphs || !band) return;
  CalcGlyphPositions(aRoot);
  FBoundsRect = GlyphBounds(aRoot, nullptr);
  std::array<std::vector<TSVGPoint>, 3> decorations;  // underline, overline, line-through
  const auto paint = [&](auto* aGeometry, auto aFill, auto aStroke) {
    aRoot->PaintServerFill(this, FBoundsRect, [=](ISVGRenderContext* aRC) { aFill(aRC, aGeometry); });
    aRoot->PaintServerStroke(this, FBoundsRect, [=](ISVGRenderContext* aRC) { aStroke(aRC, aGeometry); });
  };
  const TTextContentElement* holder = nullptr;
  const std::vector<TTextContentElement>& elements = CurCacheText().Content().Elements;
  // A decoration is painted with the style of the element that declared it.
  const auto paintBand = [&](int aKind) {
    const std::vector<TSVGPoint>& points = decorations[aKind];
    if (points.empty() || !holder) return;
    band->Clear();
    if (auto* sink = dynamic_cast<ISVGPathDataSink*>(band.get())) AddDecorationBand(*sink, points);
    const int32_t owner = holder->DecorationOwner[aKind];
    TSVGRenderStateScope style(aRoot, {rspCSA});
    if (owner >= 0 && owner < static_cast<int32_t>(elements.size()))
      aRoot->CSARestore(elements[owner].Element->GetSavedStyle(aRoot));
    paint(band.get(), FillDecoration, StrokeDecoration);
  };
  const auto chunkStart = [&] {
    for (auto& points : decorations) points.clear();
    glyphs->Clear();
  };
  const auto glyph = [&](const TSVGGlyphVisit& aGlyph) {
    const TSVGFontMetrics& metrics = *aGlyph.Metrics;
    holder = aGlyph.Holder;
    const uint8_t flags = aGlyph.Holder->Decorations;
    // Positions and thicknesses are in font units, scaled to the glyph.
    const auto corners = [&](std::vector<TSVGPoint>& aPoints, double aPosition, double aThickness) {
      AddDecorationCorners(aPoints, aGlyph.Info->FAdvance, aPosition * aGlyph.Scale.Y, aThickness * aGlyph.Scale.Y,
                           aGlyph.Matrix);
    };
    if (flags & kDecorationUnderline) corners(decorations[0], metrics.UnderlinePosition, metrics.UnderlineThickness);
    if (flags & kDecorationOverline) corners(decorations[1], metrics.OverlinePosition, metrics.OverlineThickness);
    if (flags & kDecorationLineThrough)
      corners(decorations[2], metrics.StrikeThroughPosition, metrics.StrikeThroughThickness);
    RefPtr<ISVGPathData> outline = glyphs->CreatePathData();
    if (auto* sink = dynamic_cast<ISVGPathDataSink*>(outline.get())) {
      aGlyph.Run->AddOutline(aGlyph.Run->GetGlyphIndices()[aGlyph.Info->FGlyphIndex], sink, aGlyph.Matrix);
      if (outline->GetCount() > 0) glyphs->Add(outline.get());
    }
    PaintGlyphGraphics(aRoot, aGlyph);
  };
  const auto chunkEnd = [&] {
    paintBand(0);
    paintBand(1);
    if (glyphs->GetCount() > 0) paint(glyphs.get(), FillGlyphs, StrokeGlyphs);
    paintBand(2);
  };
  RenderGlyphs(aRoot, chunkStart, glyph, chunkEnd);
}

}  // namespace vekt
