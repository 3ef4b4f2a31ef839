// Conversion of a laid-out text to outline paths: glyphs in visual order
// along a pen from (0, 0), and one closed figure per decoration.

#include <algorithm>
#include <array>

#include "Common/Core/GeomUtility.h"
#include "Common/Text/Bidi.h"
#include "Common/Text/DecorationBand.h"
#include "Common/Text/TextLayout.h"

namespace vekt {

namespace {

// Four corners per glyph: (0, p - t/2), (0, p + t/2), (advance, p - t/2),
// (advance, p + t/2), each placed by the glyph matrix.
using TDecorationPoints = std::vector<TSVGPoint>;

// Hands back the face's own metrics unscaled; ToPath multiplies them by the run's vertical scale.
// For any other decoration the outputs keep the caller's values and the result is false.
bool DecorationLine(TSVGTextDecoration aDecoration, const TSVGFontMetrics& aMetrics,
                    double& aPosition, double& aThickness) {
  switch (aDecoration) {
    case tdUnderline:
      aPosition = aMetrics.UnderlinePosition;
      aThickness = aMetrics.UnderlineThickness;
      return true;
    case tdLineThrough:
      aPosition = aMetrics.StrikeThroughPosition;
      aThickness = aMetrics.StrikeThroughThickness;
      return true;
    case tdOverline:
      aPosition = aMetrics.OverlinePosition;
      aThickness = aMetrics.OverlineThickness;
      return true;
    default:
      return false;
  }
}

// The decoration band as a new path data of aList.
RefPtr<ISVGPathData> DecorationFigure(ISVGPathDataList* aList, const TDecorationPoints& aPoints) {
  RefPtr<ISVGPathData> pathData = aList->CreatePathData();
  auto* sink = dynamic_cast<ISVGPathDataSink*>(pathData.get());
  // Without a sink there is nothing to draw into, and ToPath then leaves the list and bounds
  // without a band.
  if (!sink) return nullptr;
  AddDecorationBand(*sink, aPoints);
  return pathData;
}

// The runs in visual order: the line's levels reordered run by run (each
// run holds one level).
std::vector<ISVGGlyphRun*> VisualRunOrder(const std::vector<RefPtr<ISVGGlyphRun>>& aRuns) {
  // One level per run is enough here, as glyph order inside a run is handled by ToPath. Levels 0,
  // 1, 1, 0 yield the runs 0, 2, 1, 3. The result holds plain pointers, so aRuns must outlive it.
  TSVGIntArray levels;
  levels.reserve(aRuns.size());
  for (const auto& run : aRuns) levels.push_back(run->GetBidiLevel());
  std::vector<ISVGGlyphRun*> result;
  result.reserve(aRuns.size());
  for (int index : CalcBidiReordering(levels)) result.push_back(aRuns[index].get());
  return result;
}

}  // namespace

void TSVGBaseTextLayout::ToPath(ISVGFontSource* aFontSource, ISVGPathDataList* aPathDataList,
                                TSVGRect& aBoundsRect, TSVGTextDecoration aTextDecoration) {
  if (!aPathDataList) return;
  TSVGGlyphRunList runs;
  GlyphRun(aFontSource, runs);
  TSVGPoint pen;
  TDecorationPoints decoration;
  for (ISVGGlyphRun* run : VisualRunOrder(runs)) {
    RefPtr<ISVGFontFace> face = run->GetFontFace();
    // A run without a face is skipped whole, so the pen does not move and the next run closes up
    // to it.
    if (!face) continue;
    TSVGFontMetrics metrics;
    face->GetMetrics(metrics);
    const TSVGPoint scale = face->GetScaleFactor(run->GetFontEmSize());
    double position = 0;
    double thickness = 0;
    const bool decorated = DecorationLine(aTextDecoration, metrics, position, thickness);
    position *= scale.Y;
    thickness *= scale.Y;
    const TSVGIntArray& indices = run->GetGlyphIndices();
    const std::vector<TSVGPoint>& advances = run->GetAdvances();
    const std::vector<TSVGRect>& boxes = run->GetGlyphBoxes();
    // The three arrays are indexed together, so the shortest one bounds the loop.
    const size_t count = std::min({indices.size(), advances.size(), boxes.size()});
    const bool rightToLeft = (run->GetBidiLevel() & 1) != 0;
    for (size_t n = 0; n < count; ++n) {
      // Glyphs of an odd-level run are taken from last to first, because the pen moves only by the
      // stored advances: three glyphs are placed as 2, 1, 0.
      const size_t i = rightToLeft ? count - 1 - n : n;
      // Must be built before the pen moves on, since outline, box and decoration corners of this
      // glyph share it.
      const TSVGMatrix matrix = TSVGMatrix::CreateTranslation(pen.X, pen.Y);
      // Collected for glyphs without an outline too, so the band continues under spaces. Corners
      // from all decorated runs gather in one list and become a single figure after the loop.
      if (decorated) AddDecorationCorners(decoration, advances[i].X, position, thickness, matrix);
      RefPtr<ISVGPathData> pathData = aPathDataList->CreatePathData();
      if (auto* sink = dynamic_cast<ISVGPathDataSink*>(pathData.get())) {
        run->AddOutline(indices[i], sink, matrix);
        // Empty outlines are kept out of the list, though their box and advance still count below.
        if (pathData->GetCount() > 0) aPathDataList->Add(pathData.get());
      }
      if (!boxes[i].IsUndefined()) aBoundsRect.Union(TransformRect(boxes[i], matrix));
      pen = pen + advances[i];
    }
  }
  if (decoration.empty()) return;
  RefPtr<ISVGPathData> figure = DecorationFigure(aPathDataList, decoration);
  if (!figure) return;
  // List position sets the stacking when paths are painted in order: a line-through goes last,
  // over the glyphs, while an underline or overline goes to index 0, ahead of the glyphs and of
  // anything the list held on entry.
  if (aTextDecoration == tdLineThrough) {
    aPathDataList->Add(figure.get());
  } else {
    aPathDataList->Insert(0, figure.get());
  }
  aBoundsRect.Union(figure->GetBounds());
}

}  // namespace vekt
