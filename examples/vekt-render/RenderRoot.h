#pragma once
// The document root of the command-line renderer: the clock is the process's
// steady clock and geometry is made by the Direct2D-style back end, which
// draws into imaging bitmaps that are saved as PNG.

#include "Common/Elements/Root.h"

namespace vekt {

class TSVGRenderRoot : public TSVGRoot {
 public:
  // Registers the element families on first use, so that documents of
  // this root get every element class.
  TSVGRenderRoot();
  uint32_t GetTimerTime() override;
  // Text is shaped by the font engine: installed fonts, and web fonts in
  // the document's custom collection.
  RefPtr<ISVGTextLayout> CreateTextLayout() override;
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() override;
  RefPtr<ISVGPathData> CreatePathData() override;
  RefPtr<ISVGPathDataList> CreatePathDataList() override;
  RefPtr<ISVGRoot> CreateRoot(const TSVGIri& aIri) override;
  RefPtr<ISVGRoot> CreateCopy() override;
  // Each document gets its own view of the installed fonts.
  void RegisterFontCollections(ISVGFontSource* aFontSource) override;
};

}  // namespace vekt
