#pragma once
// Shared between the geometry and render-target halves of the stand-in.

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <memory>

#include "platform/d2d/D2D1.h"
#include "platform/d2d/D2D1_1.h"
#include "platform/rtl/Flattening.h"

namespace vekt::platform::d2d {

inline cairo_matrix_t ToCairoMatrix(const D2D_MATRIX_3X2_F& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m._11, m._12, m._21, m._22, m._31, m._32);
  return c;
}

// A cubic segment (lines have their control points on the line; IsLine
// tells them apart).
struct TD2DSegment {
  bool IsLine = true;
  D2D1_POINT_2F P1, P2, P3;
};

// One figure of a geometry: a view of the geometry's own points, valid
// during the walk. A figure walked under a transform maps each point as it
// is read, so no copy is made.
struct TD2DFigure {
  D2D1_POINT_2F Start;  // mapped already
  // The points after the start point: one per line, three per curve.
  const D2D1_POINT_2F* Points = nullptr;
  // Per segment: nonzero for a curve.
  const uint8_t* Curves = nullptr;
  uint32_t Segments = 0;
  bool Closed = false;
  bool Filled = true;
  const D2D_MATRIX_3X2_F* Transform = nullptr;

  D2D1_POINT_2F Map(D2D1_POINT_2F p) const {
    if (!Transform) return p;
    const D2D_MATRIX_3X2_F& m = *Transform;
    return {p.x * m._11 + p.y * m._21 + m._31, p.x * m._12 + p.y * m._22 + m._32};
  }
  // Calls aSegment with each segment in order.
  template <class F>
  void ForEachSegment(F&& aSegment) const {
    const D2D1_POINT_2F* p = Points;
    for (uint32_t i = 0; i < Segments; ++i) {
      if (Curves[i]) {
        aSegment(TD2DSegment{false, Map(p[0]), Map(p[1]), Map(p[2])});
        p += 3;
      } else {
        const D2D1_POINT_2F q = Map(p[0]);
        aSegment(TD2DSegment{true, q, q, q});
        ++p;
      }
    }
  }
};

// A reference to a callable taking one figure: walks pass it on without
// copying the callee or allocating.
class TD2DFigureVisitor {
 public:
  template <class F>
  TD2DFigureVisitor(F& aCallee)  // NOLINT(google-explicit-constructor)
      : FCallee(&aCallee), FCall([](void* aObject, const TD2DFigure& aFigure) { (*static_cast<F*>(aObject))(aFigure); }) {}
  void operator()(const TD2DFigure& aFigure) const { FCall(FCallee, aFigure); }

 private:
  void* FCallee;
  void (*FCall)(void*, const TD2DFigure&);
};

// The tolerance a flattening takes when it is given none.
inline constexpr float kD2DDefaultFlatteningTolerance = 0.25f;

// The points one walk over a geometry's flattening makes at the most: past
// them a curve gives its end point only, so a hostile geometry costs
// bounded time.
inline constexpr size_t kD2DMaxFlattenedPoints = size_t{1} << 22;

// Calls aPoint with each point of the figure as a polyline within
// aTolerance (rtl::TFlatPoint, in double precision); a closed figure ends at
// its start point. aBudget counts down the points made, across the figures
// of one walk.
template <class F>
void FlattenFigure(const TD2DFigure& aFigure, float aTolerance, size_t& aBudget, F&& aPoint) {
  const double tolerance = aTolerance > 0 ? aTolerance : kD2DDefaultFlatteningTolerance;
  const auto flat = [](D2D1_POINT_2F p) { return rtl::TFlatPoint{p.x, p.y}; };
  aPoint(flat(aFigure.Start));
  rtl::TFlatPoint current = flat(aFigure.Start);
  aFigure.ForEachSegment([&](const TD2DSegment& s) {
    const rtl::TFlatPoint end = flat(s.P3);
    if (s.IsLine) {
      aPoint(end);
    } else {
      const rtl::TFlatPoint p1 = flat(s.P1), p2 = flat(s.P2);
      const int chords = aBudget > 0 ? rtl::CubicChordCount(current, p1, p2, end, tolerance) : 1;
      aBudget -= std::min(aBudget, static_cast<size_t>(chords));
      rtl::FlattenCubic(current, p1, p2, end, chords, aPoint);
    }
    current = end;
  });
  if (aFigure.Closed && (current.X != aFigure.Start.x || current.Y != aFigure.Start.y)) aPoint(flat(aFigure.Start));
}

// Adds the figure to aCairo's current path under its current matrix.
void AppendFigure(cairo_t* aCairo, const TD2DFigure& aFigure);

// The stops sorted by position, with stops added between them so that
// cairo's interpolation of stored components follows linear light.
std::vector<D2D1_GRADIENT_STOP> LinearLightStops(std::vector<D2D1_GRADIENT_STOP> aStops);

// cairo inserts each stop with a walk over the stops it holds, so a
// pattern's stops cost the square of their number. Lists longer than this
// are given to it as their ramp's colours at this many even positions.
constexpr size_t kMostPatternStops = 4096;

// aStops when there are at most kMostPatternStops of them; else the ramp
// through them (positions cut to 0..1, later stops winning at a hard stop)
// sampled at kMostPatternStops even positions from 0 to 1.
std::vector<D2D1_GRADIENT_STOP> BoundedStops(std::vector<D2D1_GRADIENT_STOP> aStops);

// Marks a gradient pattern whose stops interpolate in their stored
// components, which ExactTranslucentRamp may then draw itself.
void MarkStoredComponentRamp(cairo_pattern_t* aPattern);

// Whether aPattern is a marked gradient with a translucent stop.
bool IsTranslucentStoredRamp(cairo_pattern_t* aPattern);

// A translucent linear or concentric radial gradient of aPattern (marked by
// MarkStoredComponentRamp), evaluated per device pixel over the device
// rectangle aLeft..aRight, aTop..aBottom under aCairo's matrix: each pixel's
// colour is rounded to 8 bits before it is premultiplied, so a ramp through
// translucent stops gets the same levels as an 8-bit pipeline that does so,
// where the image backend premultiplies first. A new reference, or null
// when the gradient is opaque, of another kind or the area is too large:
// cairo draws it then.
cairo_pattern_t* ExactTranslucentRamp(cairo_pattern_t* aPattern, cairo_t* aCairo, double aLeft, double aTop,
                                      double aRight, double aBottom);

// What a render target draws into between BeginDraw and EndDraw.
class ID2D1TargetSurface : public virtual IInterface {
 public:
  // A new reference to the surface to draw into until Relinquish.
  virtual HRESULT Acquire(cairo_surface_t*& aSurface) = 0;
  virtual void Relinquish() = 0;
  virtual D2D1_SIZE_U GetPixelSize() = 0;
};

// An imaging bitmap's pixels, locked while drawn into.
RefPtr<ID2D1TargetSurface> CreateWicTargetSurface(IWICBitmap* aBitmap);
// A target bitmap or an open command list; E_INVALIDARG for other images.
HRESULT CreateImageTargetSurface(ID2D1Image* aImage, RefPtr<ID2D1TargetSurface>& aSurface);
// A texture surface's pixels.
RefPtr<ID2D1TargetSurface> CreateDxgiTargetSurface(IDXGISurface* aSurface);

HRESULT CreateBitmap1Object(D2D1_SIZE_U aSize, const void* aSourceData, uint32_t aPitch,
                            const D2D1_BITMAP_PROPERTIES1& aProperties, RefPtr<ID2D1Bitmap1>& aBitmap);
HRESULT CreateSharedBitmapObject(IDXGISurface* aSurface, const D2D1_BITMAP_PROPERTIES1* aProperties,
                                 RefPtr<ID2D1Bitmap1>& aBitmap);
HRESULT CreateCommandListObject(RefPtr<ID2D1CommandList>& aCommandList);
HRESULT CreateEffectObject(D2D1_EFFECT_CLSID aEffectId, RefPtr<ID2D1Effect>& aEffect);
struct TD2D1EffectClass;
// The classes this layer defines itself (transforms, crop, flood); null
// for the others.
std::shared_ptr<const TD2D1EffectClass> BuiltInEffectClass(D2D1_EFFECT_CLSID aId);
HRESULT CreateColorContextObject(D2D1_COLOR_SPACE aSpace, RefPtr<ID2D1ColorContext>& aColorContext);
// A device for a Direct3D device's DXGI side; its device contexts are made
// by aMakeContext.
using TD2DContextMaker = HRESULT (*)(RefPtr<ID2D1DeviceContext>& aDeviceContext);
HRESULT CreateDeviceObject(IDXGIDevice* aDxgiDevice, TD2DContextMaker aMakeContext, RefPtr<ID2D1Device>& aDevice);

HRESULT CreatePathGeometryObject(RefPtr<ID2D1PathGeometry>& aGeometry);
HRESULT CreateTransformedGeometryObject(ID2D1Geometry* aSource, const D2D_MATRIX_3X2_F& aTransform,
                                        RefPtr<ID2D1TransformedGeometry>& aGeometry);
// The outline of a glyph run placed at its baseline origin; null for a run
// that draws nothing. E_INVALIDARG for a run the target refuses to draw.
HRESULT CreateGlyphRunGeometry(D2D1_POINT_2F aBaselineOrigin, const dwrite::DWRITE_GLYPH_RUN& aGlyphRun,
                               RefPtr<ID2D1Geometry>& aGeometry);
// Every run and decoration of the layout drawn on aTarget.
HRESULT DrawTextLayoutOn(ID2D1RenderTarget& aTarget, D2D1_POINT_2F aOrigin, dwrite::IDWriteTextLayout& aTextLayout,
                         ID2D1Brush* aDefaultFillBrush);

HRESULT CreateGeometryGroupObject(D2D1_FILL_MODE aFillMode, ID2D1Geometry* const* aGeometries, uint32_t aCount,
                                  RefPtr<ID2D1GeometryGroup>& aGroup);

}  // namespace vekt::platform::d2d
