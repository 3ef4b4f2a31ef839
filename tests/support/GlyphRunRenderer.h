/*
 * Receives a text layout's drawing calls and passes each glyph run to a function given at
 * construction. The questions a layout asks get fixed answers: pixel snapping off, a default
 * transform and one pixel per unit. The drawing calls return success whether or not they do
 * anything.
 */
#pragma once
// A text renderer for benchmarks and fuzz targets: each glyph run a layout
// draws goes to a function; underlines, strikethroughs and inline objects
// are accepted and ignored.

#include <functional>
#include <utility>

#include "platform/dwrite/DWrite.h"

namespace vekt::testing_support {

class TGlyphRunRenderer : public platform::rtl::TInterfacedObject,
                          public virtual platform::dwrite::IDWriteTextRenderer {
 public:
  using TOnGlyphRun = std::function<void(const platform::dwrite::DWRITE_GLYPH_RUN&)>;

  // The function is later called without a check, so an empty one throws std::bad_function_call at
  // the first run.
  explicit TGlyphRunRenderer(TOnGlyphRun aOnGlyphRun) : FOnGlyphRun(std::move(aOnGlyphRun)) {}

  platform::dwrite::HRESULT IsPixelSnappingDisabled(void*, bool* aDisabled) override {
    *aDisabled = true;
    return platform::dwrite::S_OK;
  }
  platform::dwrite::HRESULT GetCurrentTransform(void*, platform::dwrite::DWRITE_MATRIX* aTransform) override {
    *aTransform = {};
    return platform::dwrite::S_OK;
  }
  platform::dwrite::HRESULT GetPixelsPerDip(void*, float* aValue) override {
    *aValue = 1;
    return platform::dwrite::S_OK;
  }
  // A null run is skipped. The function gets a reference to the caller's run, not a copy, and
  // learns neither its position nor its measuring mode.
  platform::dwrite::HRESULT DrawGlyphRun(void*, float, float, platform::dwrite::DWRITE_MEASURING_MODE,
                                         const platform::dwrite::DWRITE_GLYPH_RUN* aRun,
                                         const platform::dwrite::DWRITE_GLYPH_RUN_DESCRIPTION*,
                                         platform::rtl::IInterface*) override {
    if (aRun) FOnGlyphRun(*aRun);
    return platform::dwrite::S_OK;
  }
  platform::dwrite::HRESULT DrawUnderline(void*, float, float, const platform::dwrite::DWRITE_UNDERLINE*,
                                          platform::rtl::IInterface*) override {
    return platform::dwrite::S_OK;
  }
  platform::dwrite::HRESULT DrawStrikethrough(void*, float, float, const platform::dwrite::DWRITE_STRIKETHROUGH*,
                                              platform::rtl::IInterface*) override {
    return platform::dwrite::S_OK;
  }
  platform::dwrite::HRESULT DrawInlineObject(void*, float, float, platform::rtl::IInterface*, bool, bool,
                                             platform::rtl::IInterface*) override {
    return platform::dwrite::S_OK;
  }

 private:
  // Whatever the function captures by reference must live as long as the renderer can still be
  // drawn to.
  TOnGlyphRun FOnGlyphRun;
};

}  // namespace vekt::testing_support
