// The built-in effects the contexts use so far. An effect's output is
// computed when it is drawn: transforms re-map their input's pattern (no
// pixels are made for bitmaps and command lists), pixel effects draw their
// input into a picture of its bounds and change that.

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d2d/D2D1Internal.h"

namespace vekt::platform::d2d {

namespace {

// Pixel effects make a picture of their input's bounds, at most this many
// pixels a side.
constexpr double kMaxRasterSide = 16384;

struct TRaster {
  cairo_surface_t* Surface = nullptr;
  int Left = 0, Top = 0;
};

// Draws the input over its bounds (rounded out) into a new picture.
HRESULT Rasterize(ID2D1Image* aInput, TRaster& aRaster) {
  const D2D1_RECT_F b = aInput->GetImageBounds();
  const double left = std::floor(b.left), top = std::floor(b.top);
  const double width = std::ceil(b.right) - left, height = std::ceil(b.bottom) - top;
  if (!(width <= kMaxRasterSide && height <= kMaxRasterSide)) return E_OUTOFMEMORY;
  HRESULT hr = S_OK;
  cairo_pattern_t* input = aInput->CreateImagePattern(hr);
  if (!input) return hr;
  const int w = std::max(1, static_cast<int>(width)), h = std::max(1, static_cast<int>(height));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, -left, -top);
  cairo_set_source(cr, input);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_pattern_destroy(input);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return E_OUTOFMEMORY;
  }
  cairo_surface_flush(surface);
  aRaster = {surface, static_cast<int>(left), static_cast<int>(top)};
  return S_OK;
}

// The picture as a pattern in the input's space; takes the surface.
cairo_pattern_t* RasterPattern(const TRaster& aRaster) {
  cairo_surface_mark_dirty(aRaster.Surface);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(aRaster.Surface);
  cairo_surface_destroy(aRaster.Surface);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -aRaster.Left, -aRaster.Top);
  cairo_pattern_set_matrix(p, &m);
  return p;
}

template <class F>
void ForEachPixel(const TRaster& aRaster, F&& aPixel) {
  uint8_t* data = cairo_image_surface_get_data(aRaster.Surface);
  const int stride = cairo_image_surface_get_stride(aRaster.Surface);
  const int w = cairo_image_surface_get_width(aRaster.Surface), h = cairo_image_surface_get_height(aRaster.Surface);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = data + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x, p += 4) aPixel(p);
  }
}

uint8_t Premultiplied(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }
uint8_t Unpremultiplied(uint8_t c, uint8_t a) {
  return a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}

void Premultiply(uint8_t* p) {
  for (int i = 0; i < 3; ++i) p[i] = Premultiplied(p[i], p[3]);
}
void Unpremultiply(uint8_t* p) {
  for (int i = 0; i < 3; ++i) p[i] = Unpremultiplied(p[i], p[3]);
}

using TChannelTable = std::array<uint8_t, 256>;

TChannelTable MakeTable(bool aToLinear) {
  TChannelTable table{};
  for (int i = 0; i < 256; ++i) {
    const double c = i / 255.0;
    const double v = aToLinear ? (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4))
                               : (c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
    table[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  }
  return table;
}

const TChannelTable& ColorTable(bool aToLinear) {
  static const TChannelTable toLinear = MakeTable(true), toSRGB = MakeTable(false);
  return aToLinear ? toLinear : toSRGB;
}

enum class TPropertyKind { Enum, Vector2, Matrix, ColorContext };

// One property: where it is, what type it takes, and its value.
struct TProperty {
  TProperty(uint32_t aIndex, TPropertyKind aKind, uint32_t aEnum = 0, D2D_VECTOR_2F aVector = {})
      : Index(aIndex), Kind(aKind), Enum(aEnum), Vector(aVector) {}
  uint32_t Index;
  TPropertyKind Kind;
  uint32_t Enum;
  D2D_VECTOR_2F Vector;
  D2D_MATRIX_3X2_F Matrix;
  RefPtr<ID2D1ColorContext> Context;
};

class TEffect : public ID2D1Effect {
 public:
  TEffect(D2D1_EFFECT_CLSID aId, std::vector<TProperty> aProperties)
      : FId(aId), FProperties(std::move(aProperties)) {}

  void SetInput(uint32_t aIndex, ID2D1Image* aInput, bool) override {
    if (aIndex == 0) FInput = aInput;
  }
  uint32_t GetInputCount() override { return 1; }
  HRESULT SetValue(uint32_t aIndex, D2D1_PROPERTY_TYPE aType, const void* aData, uint32_t aDataSize) override {
    TProperty* p = Find(aIndex);
    if (!p || !aData) return D2DERR_INVALID_PROPERTY;
    switch (p->Kind) {
      case TPropertyKind::Enum:
        if ((aType != D2D1_PROPERTY_TYPE_ENUM && aType != D2D1_PROPERTY_TYPE_UINT32) || aDataSize != sizeof(uint32_t))
          return D2DERR_INVALID_PROPERTY;
        std::memcpy(&p->Enum, aData, sizeof(uint32_t));
        return S_OK;
      case TPropertyKind::Vector2:
        if (aType != D2D1_PROPERTY_TYPE_VECTOR2 || aDataSize != sizeof(D2D_VECTOR_2F)) return D2DERR_INVALID_PROPERTY;
        std::memcpy(&p->Vector, aData, sizeof(D2D_VECTOR_2F));
        return S_OK;
      case TPropertyKind::Matrix:
        if (aType != D2D1_PROPERTY_TYPE_MATRIX_3X2 || aDataSize != sizeof(D2D_MATRIX_3X2_F))
          return D2DERR_INVALID_PROPERTY;
        std::memcpy(&p->Matrix, aData, sizeof(D2D_MATRIX_3X2_F));
        return S_OK;
      case TPropertyKind::ColorContext: return D2DERR_INVALID_PROPERTY;
    }
    return D2DERR_INVALID_PROPERTY;
  }
  HRESULT SetValue(uint32_t aIndex, ID2D1ColorContext* aColorContext) override {
    TProperty* p = Find(aIndex);
    if (!p || p->Kind != TPropertyKind::ColorContext) return D2DERR_INVALID_PROPERTY;
    p->Context = aColorContext;
    return S_OK;
  }
  void GetOutput(RefPtr<ID2D1Image>& aOutput) override;

  // The output as drawn now.
  cairo_pattern_t* Evaluate(HRESULT& aError);
  D2D1_RECT_F Bounds();

 private:
  TProperty* Find(uint32_t aIndex) {
    for (TProperty& p : FProperties)
      if (p.Index == aIndex) return &p;
    return nullptr;
  }
  // The map from the input's space to the output's (transform effects).
  D2D_MATRIX_3X2_F Transform();
  cairo_filter_t Filter();
  cairo_pattern_t* EvaluatePixels(HRESULT& aError);

  D2D1_EFFECT_CLSID FId;
  std::vector<TProperty> FProperties;
  RefPtr<ID2D1Image> FInput;
};

class TEffectOutput : public ID2D1Image {
 public:
  explicit TEffectOutput(TEffect* aEffect) : FEffect(aEffect) {}
  cairo_pattern_t* CreateImagePattern(HRESULT& aError) override { return FEffect->Evaluate(aError); }
  D2D1_RECT_F GetImageBounds() override { return FEffect->Bounds(); }

 private:
  RefPtr<TEffect> FEffect;
};

void TEffect::GetOutput(RefPtr<ID2D1Image>& aOutput) { aOutput = RefPtr<ID2D1Image>(new TEffectOutput(this)); }

D2D_MATRIX_3X2_F TEffect::Transform() {
  if (FId == CLSID_D2D12DAffineTransform) return Find(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX)->Matrix;
  const D2D_VECTOR_2F s = Find(D2D1_SCALE_PROP_SCALE)->Vector, c = Find(D2D1_SCALE_PROP_CENTER_POINT)->Vector;
  // Points move away from the centre by the scale.
  return {s.x, 0, 0, s.y, c.x - c.x * s.x, c.y - c.y * s.y};
}

cairo_filter_t Filter(uint32_t aMode) {
  switch (aMode) {
    case 0: return CAIRO_FILTER_NEAREST;
    case 1: return CAIRO_FILTER_BILINEAR;
    default: return CAIRO_FILTER_GOOD;
  }
}

cairo_filter_t TEffect::Filter() {
  const uint32_t index = FId == CLSID_D2D12DAffineTransform
                             ? static_cast<uint32_t>(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE)
                             : static_cast<uint32_t>(D2D1_SCALE_PROP_INTERPOLATION_MODE);
  return d2d::Filter(Find(index)->Enum);
}

D2D1_RECT_F TEffect::Bounds() {
  if (!FInput) return {};
  const D2D1_RECT_F b = FInput->GetImageBounds();
  if (FId != CLSID_D2D12DAffineTransform && FId != CLSID_D2D1Scale) return b;
  const D2D_MATRIX_3X2_F m = Transform();
  D2D1_RECT_F r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const D2D1_POINT_2F p : {D2D1_POINT_2F{b.left, b.top}, D2D1_POINT_2F{b.right, b.top},
                                D2D1_POINT_2F{b.left, b.bottom}, D2D1_POINT_2F{b.right, b.bottom}}) {
    const float x = p.x * m._11 + p.y * m._21 + m._31, y = p.x * m._12 + p.y * m._22 + m._32;
    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
  }
  return r;
}

cairo_pattern_t* TEffect::Evaluate(HRESULT& aError) {
  if (!FInput) {
    aError = E_INVALIDARG;
    return nullptr;
  }
  if (FId != CLSID_D2D12DAffineTransform && FId != CLSID_D2D1Scale) return EvaluatePixels(aError);
  cairo_matrix_t toOutput = ToCairoMatrix(Transform());
  if (cairo_matrix_invert(&toOutput) != CAIRO_STATUS_SUCCESS) {
    aError = E_INVALIDARG;
    return nullptr;
  }
  cairo_pattern_t* p = FInput->CreateImagePattern(aError);
  if (!p) return nullptr;
  // Output point -> input point -> the input pattern's own space.
  cairo_matrix_t inner;
  cairo_pattern_get_matrix(p, &inner);
  cairo_matrix_multiply(&inner, &toOutput, &inner);
  cairo_pattern_set_matrix(p, &inner);
  cairo_pattern_set_filter(p, Filter());
  return p;
}

cairo_pattern_t* TEffect::EvaluatePixels(HRESULT& aError) {
  TRaster raster;
  if (const HRESULT hr = Rasterize(FInput.get(), raster); FAILED(hr)) {
    aError = hr;
    return nullptr;
  }
  switch (FId) {
    case CLSID_D2D1Premultiply: ForEachPixel(raster, Premultiply); break;
    case CLSID_D2D1UnPremultiply: ForEachPixel(raster, Unpremultiply); break;
    case CLSID_D2D1ColorManagement: {
      ID2D1ColorContext* source = Find(D2D1_COLORMANAGEMENT_PROP_SOURCE_COLOR_CONTEXT)->Context.get();
      ID2D1ColorContext* dest = Find(D2D1_COLORMANAGEMENT_PROP_DESTINATION_COLOR_CONTEXT)->Context.get();
      const D2D1_COLOR_SPACE from = source ? source->GetColorSpace() : D2D1_COLOR_SPACE_SRGB;
      const D2D1_COLOR_SPACE to = dest ? dest->GetColorSpace() : D2D1_COLOR_SPACE_SRGB;
      if (from == to) break;
      const TChannelTable& table = ColorTable(to == D2D1_COLOR_SPACE_SCRGB);
      const bool premultiplied =
          Find(D2D1_COLORMANAGEMENT_PROP_ALPHA_MODE)->Enum != D2D1_COLORMANAGEMENT_ALPHA_MODE_STRAIGHT;
      ForEachPixel(raster, [&](uint8_t* p) {
        if (premultiplied) Unpremultiply(p);
        for (int i = 0; i < 3; ++i) p[i] = table[p[i]];
        if (premultiplied) Premultiply(p);
      });
      break;
    }
    default: break;
  }
  return RasterPattern(raster);
}

}  // namespace

HRESULT CreateEffectObject(D2D1_EFFECT_CLSID aEffectId, RefPtr<ID2D1Effect>& aEffect) {
  std::vector<TProperty> properties;
  switch (aEffectId) {
    case CLSID_D2D12DAffineTransform:
      properties = {TProperty(D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE, TPropertyKind::Enum,
                              D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_LINEAR),
                    TProperty(D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX, TPropertyKind::Matrix)};
      break;
    case CLSID_D2D1Scale:
      properties = {TProperty(D2D1_SCALE_PROP_SCALE, TPropertyKind::Vector2, 0, {1, 1}),
                    TProperty(D2D1_SCALE_PROP_CENTER_POINT, TPropertyKind::Vector2),
                    TProperty(D2D1_SCALE_PROP_INTERPOLATION_MODE, TPropertyKind::Enum,
                              D2D1_SCALE_INTERPOLATION_MODE_LINEAR)};
      break;
    case CLSID_D2D1Premultiply:
    case CLSID_D2D1UnPremultiply: break;
    case CLSID_D2D1ColorManagement:
      properties = {TProperty(D2D1_COLORMANAGEMENT_PROP_SOURCE_COLOR_CONTEXT, TPropertyKind::ColorContext),
                    TProperty(D2D1_COLORMANAGEMENT_PROP_DESTINATION_COLOR_CONTEXT, TPropertyKind::ColorContext),
                    TProperty(D2D1_COLORMANAGEMENT_PROP_ALPHA_MODE, TPropertyKind::Enum,
                              D2D1_COLORMANAGEMENT_ALPHA_MODE_PREMULTIPLIED)};
      break;
    default: return REGDB_E_CLASSNOTREG;
  }
  aEffect = RefPtr<ID2D1Effect>(new TEffect(aEffectId, std::move(properties)));
  return S_OK;
}

}  // namespace vekt::platform::d2d
