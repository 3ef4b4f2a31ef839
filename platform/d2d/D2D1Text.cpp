// Text on a render target: glyph runs as the filled outlines their font
// face gives, text layouts through a renderer that draws every run and
// decoration the layout hands it.

#include <cmath>

#include "platform/d2d/D2D1Internal.h"
#include "platform/dwrite/DWrite.h"

namespace vekt::platform::d2d {

namespace {

bool Finite(D2D1_POINT_2F aPoint) { return std::isfinite(aPoint.x) && std::isfinite(aPoint.y); }

// Glyphs outside the face or positions that are not numbers would draw
// something else than the run says.
HRESULT CheckGlyphRun(D2D1_POINT_2F aBaselineOrigin, const dwrite::DWRITE_GLYPH_RUN& aRun) {
  // The advances and offsets are optional arrays and are checked only when present.
  if (!aRun.fontFace || !aRun.glyphIndices || !std::isfinite(aRun.fontEmSize) || aRun.fontEmSize < 0 ||
      !Finite(aBaselineOrigin))
    return E_INVALIDARG;
  const uint16_t glyphCount = aRun.fontFace->GetGlyphCount();
  for (uint32_t i = 0; i < aRun.glyphCount; ++i) {
    // With 100 glyphs in the face, indices 0 to 99 pass and 100 is refused.
    if (aRun.glyphIndices[i] >= glyphCount) return E_INVALIDARG;
    if (aRun.glyphAdvances && !std::isfinite(aRun.glyphAdvances[i])) return E_INVALIDARG;
    if (aRun.glyphOffsets &&
        !(std::isfinite(aRun.glyphOffsets[i].advanceOffset) && std::isfinite(aRun.glyphOffsets[i].ascenderOffset)))
      return E_INVALIDARG;
  }
  return S_OK;
}

// Hands each run and decoration of a layout to the target it draws on.
class TTargetTextRenderer : public rtl::TInterfacedObject, public virtual dwrite::IDWriteTextRenderer {
 public:
  TTargetTextRenderer(ID2D1RenderTarget& aTarget, ID2D1Brush* aDefaultBrush)
      : FTarget(aTarget), FDefaultBrush(aDefaultBrush) {}

  HRESULT IsPixelSnappingDisabled(void*, bool* aIsDisabled) override {
    *aIsDisabled = true;
    return S_OK;
  }
  HRESULT GetCurrentTransform(void*, dwrite::DWRITE_MATRIX* aTransform) override {
    // Taken from the target at each call, so a transform changed between calls is seen.
    const D2D_MATRIX_3X2_F m = FTarget.GetTransform();
    *aTransform = {m._11, m._12, m._21, m._22, m._31, m._32};
    return S_OK;
  }
  HRESULT GetPixelsPerDip(void*, float* aPixelsPerDip) override {
    float dpiX = 96, dpiY = 96;
    // At 144 DPI this gives 1.5 pixels per device-independent pixel; only the horizontal DPI
    // counts.
    FTarget.GetDpi(dpiX, dpiY);
    *aPixelsPerDip = dpiX / 96;
    return S_OK;
  }
  HRESULT DrawGlyphRun(void*, float aBaselineOriginX, float aBaselineOriginY, dwrite::DWRITE_MEASURING_MODE,
                       const dwrite::DWRITE_GLYPH_RUN* aGlyphRun, const dwrite::DWRITE_GLYPH_RUN_DESCRIPTION*,
                       IInterface* aClientDrawingEffect) override {
    // The run goes to the target as it came, with the brush chosen for its effect. S_OK lets the
    // layout continue with its next run or line.
    FTarget.DrawGlyphRun({aBaselineOriginX, aBaselineOriginY}, aGlyphRun, BrushOf(aClientDrawingEffect));
    return S_OK;
  }
  HRESULT DrawUnderline(void*, float aBaselineOriginX, float aBaselineOriginY,
                        const dwrite::DWRITE_UNDERLINE* aUnderline, IInterface* aClientDrawingEffect) override {
    return DrawLine(aBaselineOriginX, aBaselineOriginY, aUnderline, aClientDrawingEffect);
  }
  HRESULT DrawStrikethrough(void*, float aBaselineOriginX, float aBaselineOriginY,
                            const dwrite::DWRITE_STRIKETHROUGH* aStrikethrough,
                            IInterface* aClientDrawingEffect) override {
    return DrawLine(aBaselineOriginX, aBaselineOriginY, aStrikethrough, aClientDrawingEffect);
  }
  HRESULT DrawInlineObject(void*, float, float, IInterface*, bool, bool, IInterface*) override { return S_OK; }

 private:
  ID2D1Brush* BrushOf(IInterface* aEffect) {
    // An effect counts only if it is a brush; a null effect or one of another kind falls back to
    // the default brush.
    auto* brush = dynamic_cast<ID2D1Brush*>(aEffect);
    return brush ? brush : FDefaultBrush;
  }
  HRESULT DrawLine(float aX, float aY, const dwrite::DWRITE_UNDERLINE* aLine, IInterface* aEffect) {
    if (!aLine) return E_INVALIDARG;
    // The offset runs downwards from the baseline, negative above it. With x 10, baseline 100,
    // offset 2, width 50 and thickness 1, the rectangle is 10, 102 to 60, 103.
    const float top = aY + aLine->offset;
    FTarget.FillRectangle({aX, top, aX + aLine->width, top + aLine->thickness}, BrushOf(aEffect));
    return S_OK;
  }

  // Neither the target nor the default brush is owned: both must outlive the renderer, which
  // DrawTextLayoutOn makes for a single Draw call.
  ID2D1RenderTarget& FTarget;
  ID2D1Brush* FDefaultBrush;
};

}  // namespace

HRESULT CreateGlyphRunGeometry(D2D1_POINT_2F aBaselineOrigin, const dwrite::DWRITE_GLYPH_RUN& aGlyphRun,
                               RefPtr<ID2D1Geometry>& aGeometry) {
  aGeometry = nullptr;
  // Tested before the run is checked, so an empty run succeeds even without a font face. S_OK with
  // a null aGeometry means there is nothing to draw.
  if (aGlyphRun.glyphCount == 0) return S_OK;
  if (const HRESULT hr = CheckGlyphRun(aBaselineOrigin, aGlyphRun); FAILED(hr)) return hr;
  // Comes after the check, so a run of size 0 with a bad glyph index still fails.
  if (aGlyphRun.fontEmSize == 0) return S_OK;
  RefPtr<ID2D1PathGeometry> outline;
  RefPtr<ID2D1GeometrySink> sink;
  HRESULT hr = CreatePathGeometryObject(outline);
  if (SUCCEEDED(hr)) hr = outline->Open(sink);
  if (FAILED(hr)) return hr;
  // Overlapping contours turning the same way stay filled; under the alternate rule their overlap
  // would become a hole.
  sink->SetFillMode(D2D1_FILL_MODE_WINDING);
  // An odd bidi level means right to left: levels 1 and 3 do, 0 and 2 don't.
  hr = aGlyphRun.fontFace->GetGlyphRunOutline(aGlyphRun.fontEmSize, aGlyphRun.glyphIndices, aGlyphRun.glyphAdvances,
                                              aGlyphRun.glyphOffsets, aGlyphRun.glyphCount, aGlyphRun.isSideways,
                                              (aGlyphRun.bidiLevel & 1) != 0, sink.get());
  // The sink is closed before hr is looked at, so it is closed on failure too; the outline's error
  // is reported ahead of the closing one.
  const HRESULT closed = sink->Close();
  if (FAILED(hr)) return hr;
  if (FAILED(closed)) return closed;
  RefPtr<ID2D1TransformedGeometry> placed;
  // The outline is built around 0, 0 and moved here: with the baseline origin at 10, 20 a point x,
  // y lands on x + 10, y + 20.
  hr = CreateTransformedGeometryObject(outline.get(), {1, 0, 0, 1, aBaselineOrigin.x, aBaselineOrigin.y}, placed);
  if (SUCCEEDED(hr)) aGeometry = placed;
  return hr;
}

HRESULT DrawTextLayoutOn(ID2D1RenderTarget& aTarget, D2D1_POINT_2F aOrigin, dwrite::IDWriteTextLayout& aTextLayout,
                         ID2D1Brush* aDefaultFillBrush) {
  if (!Finite(aOrigin)) return E_INVALIDARG;
  // The layout calls this renderer back for its runs and lines, already placed relative to
  // aOrigin, and Draw's result goes to the caller.
  RefPtr<TTargetTextRenderer> renderer(new TTargetTextRenderer(aTarget, aDefaultFillBrush));
  return aTextLayout.Draw(nullptr, renderer.get(), aOrigin.x, aOrigin.y);
}

}  // namespace vekt::platform::d2d
