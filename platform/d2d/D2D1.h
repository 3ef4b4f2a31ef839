#pragma once
// The 2D drawing interfaces the Direct2D render contexts call, over cairo:
// geometries kept as our own figure records, stroke styles, brushes as
// cairo patterns, bitmaps and a render target on a cairo image surface.
// Only the calls the back end makes are declared. Calls report failures as
// HRESULT codes instead of raising.

#include <cfloat>
#include <cstdint>
#include <vector>

#include "platform/d2d/WinCodec.h"
#include "platform/rtl/Interface.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

// Text comes from the font-system stand-in, which builds on this layer.
namespace vekt::platform::dwrite {
struct DWRITE_GLYPH_RUN;
class IDWriteTextLayout;
}  // namespace vekt::platform::dwrite

namespace vekt::platform::d2d {

using rtl::IInterface;
using rtl::RefPtr;

inline constexpr HRESULT D2DERR_WRONG_STATE = static_cast<HRESULT>(0x88990001u);
inline constexpr HRESULT D2DERR_NOT_INITIALIZED = static_cast<HRESULT>(0x88990002u);
inline constexpr HRESULT D2DERR_UNSUPPORTED_OPERATION = static_cast<HRESULT>(0x88990003u);
inline constexpr HRESULT D2DERR_RECREATE_TARGET = static_cast<HRESULT>(0x8899000Cu);
inline constexpr HRESULT D2DERR_POP_CALL_DID_NOT_MATCH_PUSH = static_cast<HRESULT>(0x88990019u);
inline constexpr HRESULT D2DERR_BITMAP_CANNOT_DRAW = static_cast<HRESULT>(0x88990021u);
inline constexpr HRESULT D2DERR_BITMAP_BOUND_AS_TARGET = static_cast<HRESULT>(0x88990025u);

struct D2D1_POINT_2F { float x = 0, y = 0; };
struct D2D1_SIZE_F { float width = 0, height = 0; };
struct D2D1_SIZE_U { uint32_t width = 0, height = 0; };
struct D2D1_RECT_F { float left = 0, top = 0, right = 0, bottom = 0; };
struct D2D1_RECT_U { uint32_t left = 0, top = 0, right = 0, bottom = 0; };
struct D2D1_POINT_2U { uint32_t x = 0, y = 0; };
struct D2D1_ROUNDED_RECT { D2D1_RECT_F rect; float radiusX = 0, radiusY = 0; };
struct D2D1_ELLIPSE { D2D1_POINT_2F point; float radiusX = 0, radiusY = 0; };
// Straight (not premultiplied) components 0..1.
struct D2D1_COLOR_F { float r = 0, g = 0, b = 0, a = 0; };
// Row-vector affine matrix: x' = x*_11 + y*_21 + _31.
struct D2D_MATRIX_3X2_F {
  float _11 = 1, _12 = 0, _21 = 0, _22 = 1, _31 = 0, _32 = 0;
};
struct D2D_MATRIX_5X4_F { float m[5][4] = {}; };
struct D2D1_BEZIER_SEGMENT { D2D1_POINT_2F point1, point2, point3; };
struct D2D1_QUADRATIC_BEZIER_SEGMENT { D2D1_POINT_2F point1, point2; };

enum D2D1_FILL_MODE : uint32_t { D2D1_FILL_MODE_ALTERNATE = 0, D2D1_FILL_MODE_WINDING = 1 };
enum D2D1_FIGURE_BEGIN : uint32_t { D2D1_FIGURE_BEGIN_FILLED = 0, D2D1_FIGURE_BEGIN_HOLLOW = 1 };
enum D2D1_FIGURE_END : uint32_t { D2D1_FIGURE_END_OPEN = 0, D2D1_FIGURE_END_CLOSED = 1 };
enum D2D1_SWEEP_DIRECTION : uint32_t { D2D1_SWEEP_DIRECTION_COUNTER_CLOCKWISE = 0, D2D1_SWEEP_DIRECTION_CLOCKWISE = 1 };
enum D2D1_ARC_SIZE : uint32_t { D2D1_ARC_SIZE_SMALL = 0, D2D1_ARC_SIZE_LARGE = 1 };
// Caps: stroke styles take one cap for start, end and dashes, and no
// triangle cap (cairo draws neither); CreateStrokeStyle refuses the others
// with D2DERR_UNSUPPORTED_OPERATION.
enum D2D1_CAP_STYLE : uint32_t { D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_SQUARE, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_TRIANGLE };
// Past the miter limit both miter joins are bevelled (cairo has no clipped
// miter); that is the join SVG documents ask for.
enum D2D1_LINE_JOIN : uint32_t { D2D1_LINE_JOIN_MITER, D2D1_LINE_JOIN_BEVEL, D2D1_LINE_JOIN_ROUND, D2D1_LINE_JOIN_MITER_OR_BEVEL };
enum D2D1_DASH_STYLE : uint32_t { D2D1_DASH_STYLE_SOLID = 0, D2D1_DASH_STYLE_CUSTOM = 5 };
enum D2D1_EXTEND_MODE : uint32_t { D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_WRAP, D2D1_EXTEND_MODE_MIRROR };
// Gradient colours are interpolated as stored (2.2) or in linear light
// (1.0).
enum D2D1_GAMMA : uint32_t { D2D1_GAMMA_2_2 = 0, D2D1_GAMMA_1_0 = 1 };
enum D2D1_ANTIALIAS_MODE : uint32_t { D2D1_ANTIALIAS_MODE_PER_PRIMITIVE = 0, D2D1_ANTIALIAS_MODE_ALIASED = 1 };
enum D2D1_BITMAP_INTERPOLATION_MODE : uint32_t {
  D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
  D2D1_BITMAP_INTERPOLATION_MODE_LINEAR = 1
};
enum D2D1_DRAW_TEXT_OPTIONS : uint32_t { D2D1_DRAW_TEXT_OPTIONS_NONE = 0 };
enum D2D1_OPACITY_MASK_CONTENT : uint32_t { D2D1_OPACITY_MASK_CONTENT_GRAPHICS = 0 };
enum D2D1_GEOMETRY_SIMPLIFICATION_OPTION : uint32_t {
  D2D1_GEOMETRY_SIMPLIFICATION_OPTION_CUBICS_AND_LINES = 0,
  D2D1_GEOMETRY_SIMPLIFICATION_OPTION_LINES = 1
};
enum D2D1_BLEND_MODE : uint32_t {
  D2D1_BLEND_MODE_MULTIPLY = 0, D2D1_BLEND_MODE_SCREEN = 1, D2D1_BLEND_MODE_DARKEN = 2,
  D2D1_BLEND_MODE_LIGHTEN = 3, D2D1_BLEND_MODE_COLOR_BURN = 5, D2D1_BLEND_MODE_COLOR_DODGE = 9,
  D2D1_BLEND_MODE_OVERLAY = 11, D2D1_BLEND_MODE_SOFT_LIGHT = 12, D2D1_BLEND_MODE_HARD_LIGHT = 13,
  D2D1_BLEND_MODE_DIFFERENCE = 18, D2D1_BLEND_MODE_EXCLUSION = 19, D2D1_BLEND_MODE_HUE = 20,
  D2D1_BLEND_MODE_SATURATION = 21, D2D1_BLEND_MODE_COLOR = 22, D2D1_BLEND_MODE_LUMINOSITY = 23
};
enum D2D1_COMPOSITE_MODE : uint32_t {
  D2D1_COMPOSITE_MODE_SOURCE_OVER = 0, D2D1_COMPOSITE_MODE_SOURCE_IN = 2, D2D1_COMPOSITE_MODE_SOURCE_OUT = 4,
  D2D1_COMPOSITE_MODE_SOURCE_ATOP = 6, D2D1_COMPOSITE_MODE_XOR = 8, D2D1_COMPOSITE_MODE_PLUS = 9
};
enum D2D1_COLOR_SPACE : uint32_t { D2D1_COLOR_SPACE_SRGB = 1, D2D1_COLOR_SPACE_SCRGB = 2 };
enum D2D1_ALPHA_MODE : uint32_t {
  D2D1_ALPHA_MODE_UNKNOWN = 0, D2D1_ALPHA_MODE_PREMULTIPLIED = 1, D2D1_ALPHA_MODE_STRAIGHT = 2, D2D1_ALPHA_MODE_IGNORE = 3
};
enum D2D1_CHANNEL_SELECTOR : uint32_t {
  D2D1_CHANNEL_SELECTOR_R = 0, D2D1_CHANNEL_SELECTOR_G = 1, D2D1_CHANNEL_SELECTOR_B = 2, D2D1_CHANNEL_SELECTOR_A = 3
};

struct D2D1_ARC_SEGMENT {
  D2D1_POINT_2F point;
  D2D1_SIZE_F size;
  float rotationAngle = 0;  // degrees
  D2D1_SWEEP_DIRECTION sweepDirection = D2D1_SWEEP_DIRECTION_COUNTER_CLOCKWISE;
  D2D1_ARC_SIZE arcSize = D2D1_ARC_SIZE_SMALL;
};

struct D2D1_STROKE_STYLE_PROPERTIES {
  D2D1_CAP_STYLE startCap = D2D1_CAP_STYLE_FLAT, endCap = D2D1_CAP_STYLE_FLAT, dashCap = D2D1_CAP_STYLE_FLAT;
  D2D1_LINE_JOIN lineJoin = D2D1_LINE_JOIN_MITER;
  float miterLimit = 10;
  D2D1_DASH_STYLE dashStyle = D2D1_DASH_STYLE_SOLID;
  float dashOffset = 0;
};
struct D2D1_GRADIENT_STOP { float position = 0; D2D1_COLOR_F color; };
struct D2D1_BRUSH_PROPERTIES { float opacity = 1; D2D_MATRIX_3X2_F transform; };
struct D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES { D2D1_POINT_2F startPoint, endPoint; };
struct D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES {
  D2D1_POINT_2F center, gradientOriginOffset;
  float radiusX = 0, radiusY = 0;
};
// cairo extends a pattern the same way in x and y: CreateBitmapBrush
// refuses different modes with D2DERR_UNSUPPORTED_OPERATION.
struct D2D1_BITMAP_BRUSH_PROPERTIES {
  D2D1_EXTEND_MODE extendModeX = D2D1_EXTEND_MODE_CLAMP, extendModeY = D2D1_EXTEND_MODE_CLAMP;
  D2D1_BITMAP_INTERPOLATION_MODE interpolationMode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR;
};
struct D2D1_BITMAP_PROPERTIES { float dpiX = 96, dpiY = 96; };
struct D2D1_RENDER_TARGET_PROPERTIES { float dpiX = 96, dpiY = 96; };

// A figure as the geometries hand it to a walk, and the walk's callee
// (platform/d2d/D2D1Internal.h).
struct TD2DFigure;
class TD2DFigureVisitor;

class ID2D1SimplifiedGeometrySink : public virtual IInterface {
 public:
  virtual void SetFillMode(D2D1_FILL_MODE aFillMode) = 0;
  virtual void BeginFigure(D2D1_POINT_2F aStartPoint, D2D1_FIGURE_BEGIN aFigureBegin) = 0;
  virtual void AddLines(const D2D1_POINT_2F* aPoints, uint32_t aCount) = 0;
  virtual void AddBeziers(const D2D1_BEZIER_SEGMENT* aBeziers, uint32_t aCount) = 0;
  virtual void EndFigure(D2D1_FIGURE_END aFigureEnd) = 0;
  virtual HRESULT Close() = 0;
};

class ID2D1GeometrySink : public virtual ID2D1SimplifiedGeometrySink {
 public:
  virtual void AddLine(D2D1_POINT_2F aPoint) = 0;
  virtual void AddBezier(const D2D1_BEZIER_SEGMENT& aBezier) = 0;
  virtual void AddQuadraticBezier(const D2D1_QUADRATIC_BEZIER_SEGMENT& aBezier) = 0;
  virtual void AddQuadraticBeziers(const D2D1_QUADRATIC_BEZIER_SEGMENT* aBeziers, uint32_t aCount) = 0;
  virtual void AddArc(const D2D1_ARC_SEGMENT& aArc) = 0;
};

class ID2D1PathGeometry;

class ID2D1Geometry : public virtual IInterface {
 public:
  // This geometry as a path geometry, null for the other kinds: one call
  // where a cast through the virtual bases costs a walk over the classes.
  virtual ID2D1PathGeometry* AsPathGeometry() { return nullptr; }
  // Calls aVisit once per figure, in world space (aTransform applied when
  // given).
  virtual void VisitFigures(const D2D_MATRIX_3X2_F* aTransform, const TD2DFigureVisitor& aVisit) = 0;
  // Adds the figures to aCairo's current path under its current matrix; a
  // fill leaves hollow figures out. Path geometries build their cairo path
  // once, when their sink closes.
  virtual void AppendToPath(cairo_t* aCairo, bool aFill) = 0;
  virtual D2D1_FILL_MODE GetFillMode() = 0;

  HRESULT GetBounds(const D2D_MATRIX_3X2_F* aWorldTransform, D2D1_RECT_F& aBounds);
  HRESULT ComputeLength(const D2D_MATRIX_3X2_F* aWorldTransform, float aFlatteningTolerance, float& aLength);
  HRESULT ComputePointAtLength(float aLength, const D2D_MATRIX_3X2_F* aWorldTransform, float aFlatteningTolerance,
                               D2D1_POINT_2F* aPoint, D2D1_POINT_2F* aUnitTangentVector);
  HRESULT Simplify(D2D1_GEOMETRY_SIMPLIFICATION_OPTION aOption, const D2D_MATRIX_3X2_F* aWorldTransform,
                   float aFlatteningTolerance, ID2D1SimplifiedGeometrySink* aSink);
};

// Write-once geometry: Open hands out one sink; after the sink is closed
// the figures are fixed.
class ID2D1PathGeometry : public virtual ID2D1Geometry {
 public:
  ID2D1PathGeometry* AsPathGeometry() override { return this; }
  virtual HRESULT Open(RefPtr<ID2D1GeometrySink>& aSink) = 0;
  virtual HRESULT GetSegmentCount(uint32_t& aCount) = 0;
  virtual HRESULT GetFigureCount(uint32_t& aCount) = 0;
};

class ID2D1TransformedGeometry : public virtual ID2D1Geometry {};
class ID2D1GeometryGroup : public virtual ID2D1Geometry {};

class ID2D1StrokeStyle : public virtual IInterface {
 public:
  virtual const D2D1_STROKE_STYLE_PROPERTIES& GetProperties() = 0;
  virtual const std::vector<float>& GetDashes() = 0;
};

class ID2D1Bitmap;

class ID2D1Brush : public virtual IInterface {
 public:
  virtual float GetOpacity() = 0;
  virtual void SetOpacity(float aOpacity) = 0;
  virtual D2D_MATRIX_3X2_F GetTransform() = 0;
  virtual void SetTransform(const D2D_MATRIX_3X2_F& aTransform) = 0;
  // The brush as a cairo pattern in user space, owned by the brush and kept
  // while its properties stay unchanged; the brush opacity is part of it
  // where the pattern can carry it.
  virtual cairo_pattern_t* GetPattern() = 0;
  // Opacity that must still be applied when painting (bitmap brushes).
  virtual float GetPaintOpacity() { return 1; }
};
class ID2D1SolidColorBrush : public virtual ID2D1Brush {
 public:
  virtual D2D1_COLOR_F GetColor() = 0;
  virtual void SetColor(const D2D1_COLOR_F& aColor) = 0;
};
class ID2D1GradientStopCollection : public virtual IInterface {
 public:
  virtual const std::vector<D2D1_GRADIENT_STOP>& GetStops() = 0;
  virtual D2D1_GAMMA GetColorInterpolationGamma() = 0;
  virtual D2D1_EXTEND_MODE GetExtendMode() = 0;
};
class ID2D1LinearGradientBrush : public virtual ID2D1Brush {};
class ID2D1RadialGradientBrush : public virtual ID2D1Brush {};
class ID2D1BitmapBrush : public virtual ID2D1Brush {};

// Anything Direct2D can draw: bitmaps, command lists and effect outputs.
class ID2D1Image : public virtual IInterface {
 public:
  // A new cairo pattern showing the image in its own pixel space, or null
  // with aError set when the image cannot be drawn (now).
  virtual cairo_pattern_t* CreateImagePattern(HRESULT& aError) = 0;
  // The part of the image's space that holds pixels.
  virtual D2D1_RECT_F GetImageBounds() = 0;
};

// Premultiplied BGRA pixels: in memory of its own, or (made from an imaging
// bitmap nobody has locked) a view of the imaging bitmap's pixels that
// takes pixels of its own when written to.
class ID2D1Bitmap : public virtual ID2D1Image {
 public:
  virtual D2D1_SIZE_U GetPixelSize() = 0;
  virtual cairo_surface_t* GetSurface() = 0;
  virtual HRESULT CopyFromBitmap(const D2D1_POINT_2U* aDestPoint, ID2D1Bitmap* aBitmap,
                                 const D2D1_RECT_U* aSrcRect) = 0;
};

// A layer pushed on a render target. Only the geometric mask is taken:
// drawing until the matching PopLayer is clipped to the mask's fill
// (under maskTransform, with the mask's fill mode) and to contentBounds.
// A layer opacity below 1 fades what is drawn in the layer; opacity
// brushes are refused.
struct D2D1_LAYER_PARAMETERS {
  D2D1_RECT_F contentBounds{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};
  ID2D1Geometry* geometricMask = nullptr;
  D2D1_ANTIALIAS_MODE maskAntialiasMode = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
  D2D_MATRIX_3X2_F maskTransform;
  float opacity = 1;
  ID2D1Brush* opacityBrush = nullptr;
};

class ID2D1RenderTarget : public virtual IInterface {
 public:
  virtual void BeginDraw() = 0;
  virtual HRESULT EndDraw() = 0;
  virtual HRESULT Flush() = 0;
  virtual void Clear(const D2D1_COLOR_F& aColor) = 0;
  virtual void SetTransform(const D2D_MATRIX_3X2_F& aTransform) = 0;
  virtual D2D_MATRIX_3X2_F GetTransform() = 0;
  virtual void SetAntialiasMode(D2D1_ANTIALIAS_MODE aMode) = 0;
  virtual D2D1_ANTIALIAS_MODE GetAntialiasMode() = 0;
  virtual void SetDpi(float aDpiX, float aDpiY) = 0;
  virtual void GetDpi(float& aDpiX, float& aDpiY) = 0;
  virtual D2D1_SIZE_U GetPixelSize() = 0;
  virtual void PushAxisAlignedClip(const D2D1_RECT_F& aRect, D2D1_ANTIALIAS_MODE aMode) = 0;
  virtual void PopAxisAlignedClip() = 0;
  // Clips and layers nest; each pop must match the kind of the last push.
  virtual void PushLayer(const D2D1_LAYER_PARAMETERS& aParameters) = 0;
  virtual void PopLayer() = 0;

  virtual HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& aColor, const D2D1_BRUSH_PROPERTIES* aProperties,
                                        RefPtr<ID2D1SolidColorBrush>& aBrush) = 0;
  virtual HRESULT CreateGradientStopCollection(const D2D1_GRADIENT_STOP* aStops, uint32_t aCount, D2D1_GAMMA aGamma,
                                               D2D1_EXTEND_MODE aExtendMode,
                                               RefPtr<ID2D1GradientStopCollection>& aCollection) = 0;
  virtual HRESULT CreateLinearGradientBrush(const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& aGradient,
                                            const D2D1_BRUSH_PROPERTIES* aProperties,
                                            ID2D1GradientStopCollection* aStops,
                                            RefPtr<ID2D1LinearGradientBrush>& aBrush) = 0;
  virtual HRESULT CreateRadialGradientBrush(const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES& aGradient,
                                            const D2D1_BRUSH_PROPERTIES* aProperties,
                                            ID2D1GradientStopCollection* aStops,
                                            RefPtr<ID2D1RadialGradientBrush>& aBrush) = 0;
  virtual HRESULT CreateBitmapBrush(ID2D1Bitmap* aBitmap, const D2D1_BITMAP_BRUSH_PROPERTIES* aBitmapProperties,
                                    const D2D1_BRUSH_PROPERTIES* aProperties, RefPtr<ID2D1BitmapBrush>& aBrush) = 0;
  virtual HRESULT CreateBitmapFromWicBitmap(IWICBitmapSource* aSource, const D2D1_BITMAP_PROPERTIES* aProperties,
                                            RefPtr<ID2D1Bitmap>& aBitmap) = 0;

  virtual void DrawLine(D2D1_POINT_2F aP0, D2D1_POINT_2F aP1, ID2D1Brush* aBrush, float aStrokeWidth,
                        ID2D1StrokeStyle* aStrokeStyle) = 0;
  virtual void DrawRectangle(const D2D1_RECT_F& aRect, ID2D1Brush* aBrush, float aStrokeWidth,
                             ID2D1StrokeStyle* aStrokeStyle) = 0;
  virtual void FillRectangle(const D2D1_RECT_F& aRect, ID2D1Brush* aBrush) = 0;
  virtual void DrawRoundedRectangle(const D2D1_ROUNDED_RECT& aRect, ID2D1Brush* aBrush, float aStrokeWidth,
                                    ID2D1StrokeStyle* aStrokeStyle) = 0;
  virtual void FillRoundedRectangle(const D2D1_ROUNDED_RECT& aRect, ID2D1Brush* aBrush) = 0;
  virtual void DrawEllipse(const D2D1_ELLIPSE& aEllipse, ID2D1Brush* aBrush, float aStrokeWidth,
                           ID2D1StrokeStyle* aStrokeStyle) = 0;
  virtual void FillEllipse(const D2D1_ELLIPSE& aEllipse, ID2D1Brush* aBrush) = 0;
  virtual void DrawGeometry(ID2D1Geometry* aGeometry, ID2D1Brush* aBrush, float aStrokeWidth,
                            ID2D1StrokeStyle* aStrokeStyle) = 0;
  virtual void FillGeometry(ID2D1Geometry* aGeometry, ID2D1Brush* aBrush, ID2D1Brush* aOpacityBrush) = 0;
  virtual void FillOpacityMask(ID2D1Bitmap* aMask, ID2D1Brush* aBrush, D2D1_OPACITY_MASK_CONTENT aContent,
                               const D2D1_RECT_F* aDestRect, const D2D1_RECT_F* aSrcRect) = 0;
  virtual void DrawBitmap(ID2D1Bitmap* aBitmap, const D2D1_RECT_F* aDestRect, float aOpacity,
                          D2D1_BITMAP_INTERPOLATION_MODE aMode, const D2D1_RECT_F* aSrcRect) = 0;
  // The glyphs' outlines filled with the brush, the run's baseline origin
  // at aBaselineOrigin. A run without glyphs or of em size 0 draws
  // nothing; one without a face or indices, with a glyph the face does not
  // have or with a coordinate that is not finite draws nothing and fails
  // the drawing with E_INVALIDARG (reported by EndDraw).
  virtual void DrawGlyphRun(D2D1_POINT_2F aBaselineOrigin, const dwrite::DWRITE_GLYPH_RUN* aGlyphRun,
                            ID2D1Brush* aForegroundBrush) = 0;
  // Every line of the layout with the top left corner of its first line at
  // aOrigin: runs and decorations in the brush a range's drawing effect
  // holds, else in aDefaultFillBrush.
  virtual void DrawTextLayout(D2D1_POINT_2F aOrigin, dwrite::IDWriteTextLayout* aTextLayout,
                              ID2D1Brush* aDefaultFillBrush, D2D1_DRAW_TEXT_OPTIONS aOptions) = 0;
};

class ID2D1Factory : public virtual IInterface {
 public:
  virtual void GetDesktopDpi(float& aDpiX, float& aDpiY) = 0;
  virtual HRESULT CreatePathGeometry(RefPtr<ID2D1PathGeometry>& aGeometry) = 0;
  virtual HRESULT CreateTransformedGeometry(ID2D1Geometry* aSource, const D2D_MATRIX_3X2_F& aTransform,
                                            RefPtr<ID2D1TransformedGeometry>& aGeometry) = 0;
  virtual HRESULT CreateGeometryGroup(D2D1_FILL_MODE aFillMode, ID2D1Geometry* const* aGeometries, uint32_t aCount,
                                      RefPtr<ID2D1GeometryGroup>& aGroup) = 0;
  virtual HRESULT CreateStrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES& aProperties, const float* aDashes,
                                    uint32_t aDashCount, RefPtr<ID2D1StrokeStyle>& aStrokeStyle) = 0;
  virtual HRESULT CreateWicBitmapRenderTarget(IWICBitmap* aTarget, const D2D1_RENDER_TARGET_PROPERTIES& aProperties,
                                              RefPtr<ID2D1RenderTarget>& aRenderTarget) = 0;
};

HRESULT D2D1CreateFactory(RefPtr<ID2D1Factory>& aFactory);

}  // namespace vekt::platform::d2d
