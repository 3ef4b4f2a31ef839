// Painting of a laid-out text: per chunk the glyph outlines as one path
// list and the decorations as closed bands, filled and stroked through the
// root's paint servers; SVG-font glyphs that hold graphics paint them too.

#include <array>
#include <vector>

#include "Common/Elements/RenderState.h"
#include "Common/TextElements/Text.h"

namespace vekt {

namespace {

// Four corners per glyph: (0, p - t/2), (0, p + t/2), (a, p - t/2),
// (a, p + t/2) placed by the glyph matrix.
void AddDecorationCorners(std::vector<TSVGPoint>& aPoints, const TSVGGlyphVisit& aGlyph, double aPosition,
                          double aThickness) {
  const double p = aPosition * aGlyph.Scale.Y;
  const double t = aThickness * aGlyph.Scale.Y;
  const double a = aGlyph.Info->FAdvance;
  for (const TSVGPoint& corner : {TSVGPoint{0, p - t / 2}, TSVGPoint{0, p + t / 2}, TSVGPoint{a, p - t / 2},
                                  TSVGPoint{a, p + t / 2}})
    aPoints.push_back(TSVGMatrix::Multiply(corner, aGlyph.Matrix));
}

// The upper edge forward, the lower edge back: one closed figure.
void BuildBand(ISVGPathData& aPath, const std::vector<TSVGPoint>& aPoints) {
  aPath.Clear();
  auto* sink = dynamic_cast<ISVGPathDataSink*>(&aPath);
  if (!sink || aPoints.size() < 4) return;
  sink->BeginFigure();
  sink->MoveTo(aPoints[0]);
  for (size_t i = 2; i < aPoints.size(); i += 2) sink->LineTo(aPoints[i]);
  for (size_t i = aPoints.size() - 1;; i -= 2) {
    sink->LineTo(aPoints[i]);
    if (i == 1) break;
  }
  sink->ClosePath(true);
  sink->EndFigure();
}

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

}  // namespace

void TSVGText::PaintText(ISVGRoot* aRoot, bool) {
  RefPtr<ISVGPathDataList> glyphs = aRoot->CreatePathDataList();
  RefPtr<ISVGPathData> band = aRoot->CreatePathData();
  if (!glyphs || !band) return;
  CalcGlyphPositions(aRoot);
  FBoundsRect = GlyphBounds(aRoot, nullptr);
  std::array<std::vector<TSVGPoint>, 3> decorations;  // underline, overline, line-through
  const auto paint = [&](auto* aGeometry) {
    aRoot->PaintServerFill(this, FBoundsRect, [aGeometry](ISVGRenderContext* aRC) { aRC->FillPath(aGeometry); });
    aRoot->PaintServerStroke(this, FBoundsRect, [aGeometry](ISVGRenderContext* aRC) { aRC->DrawPath(aGeometry); });
  };
  const TTextContentElement* holder = nullptr;
  const std::vector<TTextContentElement>& elements = CurCacheText().Content().Elements;
  // A decoration is painted with the style of the element that declared it.
  const auto paintBand = [&](int aKind) {
    const std::vector<TSVGPoint>& points = decorations[aKind];
    if (points.empty() || !holder) return;
    BuildBand(*band, points);
    const int32_t owner = holder->DecorationOwner[aKind];
    TSVGRenderStateScope style(aRoot, {rspCSA});
    if (owner >= 0 && owner < static_cast<int32_t>(elements.size()))
      aRoot->CSARestore(elements[owner].Element->GetSavedStyle(aRoot));
    paint(band.get());
  };
  const auto chunkStart = [&] {
    for (auto& points : decorations) points.clear();
    glyphs->Clear();
  };
  const auto glyph = [&](const TSVGGlyphVisit& aGlyph) {
    const TSVGFontMetrics& metrics = *aGlyph.Metrics;
    holder = aGlyph.Holder;
    const uint8_t flags = aGlyph.Holder->Decorations;
    if (flags & kDecorationUnderline)
      AddDecorationCorners(decorations[0], aGlyph, metrics.UnderlinePosition, metrics.UnderlineThickness);
    if (flags & kDecorationOverline)
      AddDecorationCorners(decorations[1], aGlyph, metrics.OverlinePosition, metrics.OverlineThickness);
    if (flags & kDecorationLineThrough)
      AddDecorationCorners(decorations[2], aGlyph, metrics.StrikeThroughPosition, metrics.StrikeThroughThickness);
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
    if (glyphs->GetCount() > 0) paint(glyphs.get());
    paintBand(2);
  };
  RenderGlyphs(aRoot, chunkStart, glyph, chunkEnd);
}

}  // namespace vekt
