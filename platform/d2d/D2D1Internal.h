#pragma once
// Shared between the geometry and render-target halves of the stand-in.

#include <cairo.h>

#include <vector>

#include "platform/d2d/D2D1.h"

namespace vekt::platform::d2d {

inline cairo_matrix_t ToCairoMatrix(const D2D_MATRIX_3X2_F& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m._11, m._12, m._21, m._22, m._31, m._32);
  return c;
}

// Chords per cubic so that the deviation stays within the tolerance,
// bounded so a hostile curve cannot make the flattening explode.
int ChordCount(D2D1_POINT_2F p0, const TD2DSegment& s, float aTolerance);
D2D1_POINT_2F CubicAt(D2D1_POINT_2F p0, const TD2DSegment& s, float t);

// Calls aPoint for each point of the figure as a polyline within
// aTolerance; a closed figure ends at its start point.
template <class F>
void FlattenFigure(const TD2DFigure& aFigure, float aTolerance, F&& aPoint) {
  aPoint(aFigure.Start);
  D2D1_POINT_2F current = aFigure.Start;
  for (uint32_t i = 0; i < aFigure.SegmentCount; ++i) {
    const TD2DSegment s = aFigure.SegmentAt(i);
    const int n = ChordCount(current, s, aTolerance);
    for (int k = 1; k <= n; ++k) aPoint(s.IsLine ? s.P3 : CubicAt(current, s, static_cast<float>(k) / n));
    current = s.P3;
  }
  if (aFigure.Closed && (current.x != aFigure.Start.x || current.y != aFigure.Start.y)) aPoint(aFigure.Start);
}
// Adds the figure to aCairo's current path under its current matrix.
void AppendFigure(cairo_t* aCairo, const TD2DFigure& aFigure);
// The stops sorted by position, with stops added between them so that
// cairo's interpolation of stored components follows linear light.
std::vector<D2D1_GRADIENT_STOP> LinearLightStops(std::vector<D2D1_GRADIENT_STOP> aStops);

HRESULT CreatePathGeometryObject(RefPtr<ID2D1PathGeometry>& aGeometry);
HRESULT CreateTransformedGeometryObject(ID2D1Geometry* aSource, const D2D_MATRIX_3X2_F& aTransform,
                                        RefPtr<ID2D1TransformedGeometry>& aGeometry);
HRESULT CreateGeometryGroupObject(D2D1_FILL_MODE aFillMode, ID2D1Geometry* const* aGeometries, uint32_t aCount,
                                  RefPtr<ID2D1GeometryGroup>& aGroup);

}  // namespace vekt::platform::d2d
