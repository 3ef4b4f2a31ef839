// The effect classes of this layer itself: the affine transform and the
// scale (drawn by re-mapping their input, so no pixels are made for
// bitmaps; integer translations of computed pixels only move their
// origin), the crop and the flood (a colour without bounds until a crop or
// a draw gives it some).

#include <cairo.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/d2d/D2D1EffectModel.h"
#include "platform/d2d/D2D1Internal.h"

namespace vekt::platform::d2d {

namespace {

D2D_MATRIX_3X2_F Identity() { return {1, 0, 0, 1, 0, 0}; }

// The map from the input's space to the output's.
D2D_MATRIX_3X2_F AffineMatrix(const TD2D1EffectState& aState) {
  return aState.Get<D2D_MATRIX_3X2_F>(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX);
}

// A scale written as an affine matrix, so both transform classes share the code below. With scale
// 2 and centre 10 the offset is 10 - 20 = -10: x = 10 maps to 20 - 10 = 10 and stays put, while x
// = 11 maps to 12.
D2D_MATRIX_3X2_F ScaleMatrix(const TD2D1EffectState& aState) {
  const auto s = aState.Get<D2D_VECTOR_2F>(D2D1_SCALE_PROP_SCALE);
  const auto c = aState.Get<D2D_VECTOR_2F>(D2D1_SCALE_PROP_CENTER_POINT);
  // Points move away from the centre by the scale.
  return {s.x, 0, 0, s.y, c.x - c.x * s.x, c.y - c.y * s.y};
}

// Both mode properties allow values up to 5; modes 2 to 5 share cairo's good filter, as cairo has
// no separate filter for each.
cairo_filter_t Filter(uint32_t aMode) {
  switch (aMode) {
    case 0: return CAIRO_FILTER_NEAREST;
    case 1: return CAIRO_FILTER_BILINEAR;
    default: return CAIRO_FILTER_GOOD;
  }
}

// The box around all four mapped corners, since a rotation or a negative scale can make any corner
// the leftmost or topmost. A quarter turn {0, 1, -1, 0, 0, 0} takes {0, 0, 10, 20} to {-20, 0, 0,
// 10}. Infinite bounds are returned before the arithmetic, where infinity times a zero coefficient
// would give NaN.
D2D1_RECT_F TransformedBounds(const D2D1_RECT_F& b, const D2D_MATRIX_3X2_F& m) {
  if (D2D1IsInfinite(b)) return kD2D1InfiniteRect;
  D2D1_RECT_F r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const D2D1_POINT_2F p : {D2D1_POINT_2F{b.left, b.top}, D2D1_POINT_2F{b.right, b.top},
                                D2D1_POINT_2F{b.left, b.bottom}, D2D1_POINT_2F{b.right, b.bottom}}) {
    const float x = p.x * m._11 + p.y * m._21 + m._31, y = p.x * m._12 + p.y * m._22 + m._32;
    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
  }
  return r;
}

// The input re-mapped into the output's space.
cairo_pattern_t* TransformedPattern(ID2D1Image* aInput, const D2D_MATRIX_3X2_F& aMatrix, uint32_t aMode,
                                    HRESULT& aError) {
  // A cairo pattern matrix maps from the drawing's space to the pattern's, the opposite way to the
  // effect's matrix, hence the inverse. A matrix that flattens the plane has none and ends in
  // E_INVALIDARG before a pattern is made that would need freeing.
  cairo_matrix_t toInput = ToCairoMatrix(aMatrix);
  if (cairo_matrix_invert(&toInput) != CAIRO_STATUS_SUCCESS) {
    aError = E_INVALIDARG;
    return nullptr;
  }
  cairo_pattern_t* p = aInput->CreateImagePattern(aError);
  if (!p) return nullptr;
  // Output point -> input point -> the input pattern's own space.
  cairo_matrix_t inner;
  cairo_pattern_get_matrix(p, &inner);
  // cairo applies the second argument first and the third after it, and allows the result to be
  // one of the operands. Swapping the two would apply the input pattern's own offset in the
  // output's space.
  cairo_matrix_multiply(&inner, &toInput, &inner);
  cairo_pattern_set_matrix(p, &inner);
  cairo_pattern_set_filter(p, Filter(aMode));
  return p;
}

// Exact comparisons are meant here: the slightest scale or fraction needs resampling. The limit of
// 2^30 keeps the casts to int in ComputeTransformed defined and turns infinite offsets away; NaN
// fails the comparison with its rounded value.
bool IsWholeTranslation(const D2D_MATRIX_3X2_F& m) {
  return m._11 == 1 && m._12 == 0 && m._21 == 0 && m._22 == 1 && m._31 == std::round(m._31) &&
         m._32 == std::round(m._32) && std::fabs(m._31) < (1 << 30) && std::fabs(m._32) < (1 << 30);
}

// Pixels of a transform's output over aRect: moved pixels for a whole
// translation, else the pattern drawn.
HRESULT ComputeTransformed(const TD2D1EffectState& aState, const TD2D1PixelRect& aRect,
                           const D2D_MATRIX_3X2_F& aMatrix, ID2D1Image* aDrawn, uint32_t aMode, TD2D1Pixels& aOut) {
  // The region asked for is aRect moved back into the input's space. With an offset of 5, an
  // output from 5 to 15 asks for input 0 to 10, and Moved puts it back at 5. No filter is
  // involved, so the interpolation mode has no effect here.
  if (IsWholeTranslation(aMatrix)) {
    const int dx = static_cast<int>(aMatrix._31), dy = static_cast<int>(aMatrix._32);
    const TD2D1PixelRect region{aRect.Left - dx, aRect.Top - dy, aRect.Right - dx, aRect.Bottom - dy};
    TD2D1Pixels in;
    if (const HRESULT hr = aState.InputPixels(0, &region, in); FAILED(hr)) return hr;
    aOut = in.Moved(dx, dy);
    return S_OK;
  }
  // Computed pixels of the input (its evaluation stays within the chain's
  // depth bound); an input without bounds is re-mapped as it is.
  HRESULT hr = S_OK;
  TD2D1Pixels in;
  cairo_pattern_t* p = nullptr;
  // An input without bounds has no complete set of pixels to fetch, so its own pattern is
  // re-mapped. A bounded input is fetched whole (null region), because the matrix may take samples
  // from anywhere in it.
  if (D2D1IsInfinite(aState.InputBounds(0))) {
    p = TransformedPattern(aDrawn, aMatrix, aMode, hr);
  } else if (hr = aState.InputPixels(0, nullptr, in); SUCCEEDED(hr)) {
    cairo_surface_t* s = in.Surface();
    cairo_pattern_t* pixels = cairo_pattern_create_for_surface(s);
    // The pattern holds its own reference to the surface, so this one can go at once.
    cairo_surface_destroy(s);
    cairo_matrix_t m;
    // The surface starts at 0, 0 whatever the pixels' origin is. For pixels whose origin is 3, 4
    // this shift takes input point 3, 4 to surface point 0, 0; it has to come after the inverse
    // transform in the product below.
    cairo_matrix_init_translate(&m, -in.Rect().Left, -in.Rect().Top);
    cairo_matrix_t toInput = ToCairoMatrix(aMatrix);
    if (cairo_matrix_invert(&toInput) == CAIRO_STATUS_SUCCESS) {
      cairo_matrix_multiply(&m, &toInput, &m);
      cairo_pattern_set_matrix(pixels, &m);
      cairo_pattern_set_filter(pixels, Filter(aMode));
      p = pixels;
    } else {
      cairo_pattern_destroy(pixels);
      hr = E_INVALIDARG;
    }
  }
  // A null pattern is an error even when no error code was set, so the caller can't take it for
  // success.
  if (!p) return FAILED(hr) ? hr : E_FAIL;
  TD2D1Pixels out;
  if (hr = TD2D1Pixels::Create(aRect, true, out); FAILED(hr)) {
    cairo_pattern_destroy(p);
    return hr;
  }
  cairo_surface_t* s = out.Surface();
  cairo_t* cr = cairo_create(s);
  // Column 0 and row 0 of the new surface are aRect's top left corner. With aRect.Left = -3 the
  // shift is +3, and a point at x = -3 lands in column 0.
  cairo_translate(cr, -aRect.Left, -aRect.Top);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  // The context keeps its first error, so one check covers the calls since its creation. It must
  // be read before the context is destroyed.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Drawing has to reach the surface's memory before the pixels are read directly through Data().
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  cairo_pattern_destroy(p);
  if (status != CAIRO_STATUS_SUCCESS) return E_OUTOFMEMORY;
  aOut = out;
  return S_OK;
}

// Builds either transform class; the two differ in their properties and in how the matrix is read.
// The lambdas capture by value because the class outlives this call, and they read the properties
// anew each time they run, so a class object holds no state of any one effect.
std::shared_ptr<const TD2D1EffectClass> TransformClass(bool aAffine) {
  auto c = std::make_shared<TD2D1EffectClass>();
  const auto matrix = [aAffine](const TD2D1EffectState& s) { return aAffine ? AffineMatrix(s) : ScaleMatrix(s); };
  const uint32_t modeIndex = aAffine ? static_cast<uint32_t>(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE)
                                     : static_cast<uint32_t>(D2D1_SCALE_PROP_INTERPOLATION_MODE);
  if (aAffine) {
    c->Properties = {D2D1Property(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE, D2D1_PROPERTY_TYPE_ENUM,
                                  uint32_t{D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_LINEAR}, 5),
                     D2D1Property(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX, D2D1_PROPERTY_TYPE_MATRIX_3X2,
                                  Identity())};
  } else {
    c->Properties = {D2D1Property(D2D1_SCALE_PROP_SCALE, D2D1_PROPERTY_TYPE_VECTOR2, D2D_VECTOR_2F{1, 1}),
                     D2D1Property(D2D1_SCALE_PROP_CENTER_POINT, D2D1_PROPERTY_TYPE_VECTOR2, D2D_VECTOR_2F{}),
                     D2D1Property(D2D1_SCALE_PROP_INTERPOLATION_MODE, D2D1_PROPERTY_TYPE_ENUM,
                                  uint32_t{D2D1_SCALE_INTERPOLATION_MODE_LINEAR}, 5)};
  }
  c->Bounds = [matrix](const TD2D1EffectState& s) { return TransformedBounds(s.InputBounds(0), matrix(s)); };
  c->Compute = [matrix, modeIndex](const TD2D1EffectState& s, const TD2D1PixelRect& r, TD2D1Pixels& out) {
    // The input pointer is needed for the unbounded case, and an unset input is refused here
    // before it could be used.
    if (!s.Input(0)) return E_INVALIDARG;
    return ComputeTransformed(s, r, matrix(s), s.Input(0), s.Get<uint32_t>(modeIndex), out);
  };
  c->Pattern = [matrix, modeIndex](const TD2D1EffectState& s, HRESULT& aError) -> cairo_pattern_t* {
    if (!s.Input(0)) {
      aError = E_INVALIDARG;
      return nullptr;
    }
    return TransformedPattern(s.Input(0), matrix(s), s.Get<uint32_t>(modeIndex), aError);
  };
  return c;
}

// The vector's x, y, z, w are the left, top, right and bottom edges, not a position and a size.
D2D1_RECT_F CropRect(const TD2D1EffectState& s) {
  const auto v = s.Get<D2D_VECTOR_4F>(D2D1_CROP_PROP_RECT);
  return {v.x, v.y, v.z, v.w};
}

std::shared_ptr<const TD2D1EffectClass> CropClass() {
  auto c = std::make_shared<TD2D1EffectClass>();
  // The default rectangle spans the whole float range, so a crop left alone keeps the finite
  // bounds of its input.
  c->Properties = {D2D1Property(D2D1_CROP_PROP_RECT, D2D1_PROPERTY_TYPE_VECTOR4,
                                D2D_VECTOR_4F{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}),
                   D2D1Property(D2D1_CROP_PROP_BORDER_MODE, D2D1_PROPERTY_TYPE_ENUM, uint32_t{0}, 1)};
  c->Bounds = [](const TD2D1EffectState& s) {
    const D2D1_RECT_F r = CropRect(s), b = s.InputBounds(0);
    const D2D1_RECT_F i{std::max(r.left, b.left), std::max(r.top, b.top), std::min(r.right, b.right),
                        std::min(r.bottom, b.bottom)};
    // The tests are negated so that a NaN edge in the crop rectangle also gives empty bounds.
    // Cropping {20, 0, 30, 10} to {0, 0, 10, 10} gives left 20 and right 10, which becomes the
    // zero rectangle rather than an inverted one.
    if (!(i.right > i.left) || !(i.bottom > i.top)) return D2D1_RECT_F{};
    return i;
  };
  c->Compute = [](const TD2D1EffectState& s, const TD2D1PixelRect& r, TD2D1Pixels& out) {
    TD2D1Pixels in;
    if (const HRESULT hr = s.InputPixels(0, &r, in); FAILED(hr)) return hr;
    const TD2D1PixelRect ir = in.Rect();
    // Part may only be asked for an area inside the pixels, and then shares them without a copy.
    // Where the input falls short on any side, new pixels are made with the uncovered area
    // transparent.
    if (ir.Left <= r.Left && ir.Top <= r.Top && ir.Right >= r.Right && ir.Bottom >= r.Bottom) {
      out = in.Part(r);
      return S_OK;
    }
    return D2D1CopyPixels(in, r, out);
  };
  return c;
}

// NaN is replaced first, as clamp would let it through and lround has no defined result for it.
// Halves round up: 0.5 gives 127.5 and so 128.
uint8_t UnitToByte(float aValue) {
  return static_cast<uint8_t>(std::lround(std::clamp(std::isnan(aValue) ? 0.0f : aValue, 0.0f, 1.0f) * 255));
}

std::shared_ptr<const TD2D1EffectClass> FloodClass() {
  auto c = std::make_shared<TD2D1EffectClass>();
  c->InputCount = 0;
  c->Properties = {D2D1Property(D2D1_FLOOD_PROP_COLOR, D2D1_PROPERTY_TYPE_VECTOR4, D2D_VECTOR_4F{0, 0, 0, 1})};
  c->Bounds = [](const TD2D1EffectState&) { return kD2D1InfiniteRect; };
  c->Compute = [](const TD2D1EffectState& s, const TD2D1PixelRect& r, TD2D1Pixels& out) {
    if (const HRESULT hr = TD2D1Pixels::Create(r, true, out); FAILED(hr)) return hr;
    const auto v = s.Get<D2D_VECTOR_4F>(D2D1_FLOOD_PROP_COLOR);
    const uint32_t a = UnitToByte(v.w);
    // Adding 127 rounds the division to the nearest value. Red 1 with alpha 0.5 gives (255 * 128 +
    // 127) / 255 = 128, so a component can't exceed the alpha, as premultiplied pixels require.
    const auto premultiplied = [a](float c) { return (UnitToByte(c) * a + 127) / 255; };
    const uint32_t pixel = a << 24 | premultiplied(v.x) << 16 | premultiplied(v.y) << 8 | premultiplied(v.z);
    for (int y = 0; y < out.Height(); ++y) {
      // Rows are stepped by the stride, which may be larger than the width times four.
      auto* row = reinterpret_cast<uint32_t*>(out.Data() + static_cast<size_t>(y) * out.Stride());
      std::fill_n(row, out.Width(), pixel);
    }
    return S_OK;
  };
  // Rounds to the same 8-bit steps as Compute, so both ways start from the same colour. cairo
  // takes the colour unpremultiplied here and multiplies by alpha itself.
  c->Pattern = [](const TD2D1EffectState& s, HRESULT&) {
    const auto v = s.Get<D2D_VECTOR_4F>(D2D1_FLOOD_PROP_COLOR);
    return cairo_pattern_create_rgba(UnitToByte(v.x) / 255.0, UnitToByte(v.y) / 255.0, UnitToByte(v.z) / 255.0,
                                     UnitToByte(v.w) / 255.0);
  };
  return c;
}

}  // namespace

// The four classes are made on the first call and shared by every later one; the language makes
// that first initialisation happen once even with several threads. Null means that the identifier
// isn't one of the built-in classes.
std::shared_ptr<const TD2D1EffectClass> BuiltInEffectClass(D2D1_EFFECT_CLSID aId) {
  static const std::shared_ptr<const TD2D1EffectClass> affine = TransformClass(true), scale = TransformClass(false),
                                                       crop = CropClass(), flood = FloodClass();
  switch (aId) {
    case CLSID_D2D12DAffineTransform: return affine;
    case CLSID_D2D1Scale: return scale;
    case CLSID_D2D1Crop: return crop;
    case CLSID_D2D1Flood: return flood;
    default: return nullptr;
  }
}

}  // namespace vekt::platform::d2d
