#pragma once
// Shared between the geometry and render-target halves of the stand-in.

#include <vector>

#include "platform/d2d/D2D1.h"

namespace vekt::platform::d2d {

// The figure as a polyline within aTolerance; a closed figure ends at its
// start point.
void FlattenFigure(const TD2DFigure& aFigure, float aTolerance, std::vector<D2D1_POINT_2F>& aPoints);
void TransformFigures(const D2D_MATRIX_3X2_F* aTransform, std::vector<TD2DFigure>& aFigures);
// Appends the cubics of an elliptical arc from aFrom.
void ArcToCubics(D2D1_POINT_2F aFrom, const D2D1_ARC_SEGMENT& aArc, std::vector<TD2DSegment>& aOut);

HRESULT CreatePathGeometryObject(RefPtr<ID2D1PathGeometry>& aGeometry);
HRESULT CreateTransformedGeometryObject(ID2D1Geometry* aSource, const D2D_MATRIX_3X2_F& aTransform,
                                        RefPtr<ID2D1TransformedGeometry>& aGeometry);
HRESULT CreateGeometryGroupObject(D2D1_FILL_MODE aFillMode, ID2D1Geometry* const* aGeometries, uint32_t aCount,
                                  RefPtr<ID2D1GeometryGroup>& aGroup);

}  // namespace vekt::platform::d2d
