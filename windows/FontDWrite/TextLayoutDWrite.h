#pragma once
// The text layout of the Direct2D back end: the base layout's ranges are
// handed to a font-system layout, which shapes them; a renderer that draws
// nothing turns every shaped run into an engine glyph run.

#include <functional>
#include <vector>

#include "Common/Text/TextLayout.h"
#include "windows/FontDWrite/FontDWrite.h"

namespace vekt {

// What a range of the font-system layout carries back with its runs: the
// engine family that serves it when that is not a font-system family (SVG
// fonts), and the chunk tag of the range.
struct TSVGDrawingEffectData {
  RefPtr<IInterface> SVGFontFamily;
  TSVGLayoutInfo LayoutInfo = TSVGLayoutInfo::Init(ckGlyphsToPaths, 0);

  static TSVGDrawingEffectData Create() { return {}; }
  static TSVGDrawingEffectData Create(IInterface* aFamily, const TSVGLayoutInfo& aLayoutInfo) {
    return {RefPtr<IInterface>(aFamily), aLayoutInfo};
  }
  static bool IsEqual(const TSVGDrawingEffectData& aLeft, const TSVGDrawingEffectData& aRight) {
    return aLeft.SVGFontFamily == aRight.SVGFontFamily &&
           TSVGLayoutInfo::Compare(aLeft.LayoutInfo, aRight.LayoutInfo) == 0;
  }
};

struct ISVGDrawingEffect : virtual IInterface {
  virtual TSVGDrawingEffectData GetData() = 0;
  virtual void SetData(const TSVGDrawingEffectData& aValue) = 0;
};

class TSVGDrawingEffect : public TInterfacedObject, public virtual ISVGDrawingEffect {
 public:
  explicit TSVGDrawingEffect(TSVGDrawingEffectData aData) : FData(std::move(aData)) {}
  TSVGDrawingEffectData GetData() override { return FData; }
  void SetData(const TSVGDrawingEffectData& aValue) override { FData = aValue; }

 private:
  TSVGDrawingEffectData FData;
};

using TSVGGlyphRunList = std::vector<RefPtr<ISVGGlyphRun>>;

// Receives one shaped run: the run, its description, the list to append
// to, the run's drawing effect and the collection its font came from.
using TProcRenderGlyph = std::function<void(const dwrite::DWRITE_GLYPH_RUN&,
                                            const dwrite::DWRITE_GLYPH_RUN_DESCRIPTION&, TSVGGlyphRunList&,
                                            IInterface*, dwrite::IDWriteFontCollection*)>;

// A renderer that draws nothing: every run goes to the callback.
class TTextRendering : public TInterfacedObject, public virtual dwrite::IDWriteTextRenderer {
 public:
  TTextRendering(dwrite::IDWriteTextLayout* aTextLayout, TProcRenderGlyph aProcRenderGlyph,
                 TSVGGlyphRunList& aGlyphRunList, const TSVGPoint& aDPI)
      : FTextLayout(aTextLayout), FDPI(aDPI), FProcRenderGlyph(std::move(aProcRenderGlyph)),
        FGlyphRunList(aGlyphRunList) {}

  dwrite::HRESULT IsPixelSnappingDisabled(void*, bool* aIsDisabled) override;
  dwrite::HRESULT GetCurrentTransform(void*, dwrite::DWRITE_MATRIX* aTransform) override;
  dwrite::HRESULT GetPixelsPerDip(void*, float* aPixelsPerDip) override;
  dwrite::HRESULT DrawGlyphRun(void* aClientDrawingContext, float aBaselineOriginX, float aBaselineOriginY,
                               dwrite::DWRITE_MEASURING_MODE aMeasuringMode,
                               const dwrite::DWRITE_GLYPH_RUN* aGlyphRun,
                               const dwrite::DWRITE_GLYPH_RUN_DESCRIPTION* aGlyphRunDescription,
                               IInterface* aClientDrawingEffect) override;
  dwrite::HRESULT DrawUnderline(void*, float, float, const dwrite::DWRITE_UNDERLINE*, IInterface*) override {
    return dwrite::S_OK;
  }
  dwrite::HRESULT DrawStrikethrough(void*, float, float, const dwrite::DWRITE_STRIKETHROUGH*,
                                    IInterface*) override {
    return dwrite::S_OK;
  }
  dwrite::HRESULT DrawInlineObject(void*, float, float, IInterface*, bool, bool, IInterface*) override {
    return dwrite::S_OK;
  }

  float GetBaselineOriginX() const { return FBaselineOriginX; }
  float GetBaselineOriginY() const { return FBaselineOriginY; }

 private:
  RefPtr<dwrite::IDWriteTextLayout> FTextLayout;
  TSVGPoint FDPI;
  TProcRenderGlyph FProcRenderGlyph;
  TSVGGlyphRunList& FGlyphRunList;
  float FBaselineOriginX = 0;
  float FBaselineOriginY = 0;
};

struct ISVGGlyphRunDWrite : virtual ISVGGlyphRun {
  // The run as shaped; its arrays stay valid while the run lives.
  virtual const dwrite::DWRITE_GLYPH_RUN& GetGlyphRunDWrite() = 0;
  virtual RefPtr<dwrite::IDWriteFontCollection> GetFontCollectionDWrite() = 0;
};

// An engine glyph run with a private copy of the shaped run (face, em size,
// glyph indices, advances and offsets, bidi level).
class TSVGGlyphRunDWrite : public TSVGBaseGlyphRun, public virtual ISVGGlyphRunDWrite {
 public:
  TSVGGlyphRunDWrite(int32_t aStartPos, int32_t aLength, int32_t aBidiLevel,
                     dwrite::IDWriteFontCollection* aFontCollection, ISVGFontFace* aFontFace, double aFontEmSize,
                     const dwrite::DWRITE_GLYPH_RUN& aGlyphRun);
  const dwrite::DWRITE_GLYPH_RUN& GetGlyphRunDWrite() override { return FGlyphRunDwrite; }
  RefPtr<dwrite::IDWriteFontCollection> GetFontCollectionDWrite() override { return FFontCollection; }

 private:
  RefPtr<dwrite::IDWriteFontCollection> FFontCollection;
  RefPtr<dwrite::IDWriteFontFace> FFontFace;
  std::vector<uint16_t> FGlyphIndicesCopy;
  std::vector<float> FAdvancesCopy;
  std::vector<dwrite::DWRITE_GLYPH_OFFSET> FOffsetsCopy;
  dwrite::DWRITE_GLYPH_RUN FGlyphRunDwrite;
};

struct ISVGTextLayoutDWrite : virtual ISVGTextLayout {
  virtual RefPtr<dwrite::IDWriteTextLayout> GetDWriteTextLayout() = 0;
};

class TSVGTexLayoutDWrite : public TSVGBaseTextLayout, public virtual ISVGTextLayoutDWrite {
 public:
  // A new font-system layout of the text with the layout-wide settings, or
  // null when the font size is 0.
  RefPtr<dwrite::IDWriteTextLayout> GetDWriteTextLayout() override;
  // The callback given to the renderer.
  void DoGlyphRunD2D(const dwrite::DWRITE_GLYPH_RUN& aGlyphRun,
                     const dwrite::DWRITE_GLYPH_RUN_DESCRIPTION& aDescription, TSVGGlyphRunList& aGlyphRunList,
                     IInterface* aClientDrawingEffect, dwrite::IDWriteFontCollection* aFontCollection);

 protected:
  // Runs of the whole text, shaped by the font system, in logical order;
  // sets the bidi reordering from their levels.
  void DoGlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList) override;

 private:
  void ApplyFontFamilies(ISVGFontSource* aFontSource, dwrite::IDWriteTextLayout& aLayout);
  void ApplyFontSettings(dwrite::IDWriteTextLayout& aLayout);
  void ApplyBidiLevels(dwrite::IDWriteTextLayout& aLayout);
};

}  // namespace vekt
