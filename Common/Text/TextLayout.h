#pragma once
// The back-end independent text layout: the characters of one text element,
// the font attributes of each character as ranges of positions, a direction
// and an origin. It builds glyph runs (one attribute set and one bidi level
// each) and converts the text to outline paths with a decoration. Engines
// derive from it and replace DoGlyphRun.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Core/IntfText.h"
#include "Common/Core/Ranges.h"
#include "Common/Text/GlyphRun.h"

namespace vekt {

using TSVGGlyphRunList = std::vector<RefPtr<ISVGGlyphRun>>;

class TSVGBaseTextLayout : public virtual ISVGTextLayout, public TInterfacedObject {
 public:
  TSVGBaseTextLayout();

  // ISVGTextLayout
  const TSVGIntArray& GetBidiReorder() override { return FBidiReorder; }
  bool GetChanged() override { return FChanged; }
  TSVGDirection GetDirection() override { return FDirection; }
  std::string GetFontFamily() override { return FFontFamily; }
  double GetFontSize() override { return FFontSize; }
  TSVGFontStretch GetFontStretch() override { return FFontStretch; }
  TSVGFontStyle GetFontStyle() override { return FFontStyle; }
  TSVGFontVariant GetFontVariant() override { return FFontVariant; }
  TSVGFontWeight GetFontWeight() override { return FFontWeight; }
  TSVGLayoutInfo GetLayoutInfo() override { return FLayoutInfo; }
  TSVGPoint GetOrigin() override { return FOrigin; }
  std::u16string& GetParser() override { return FParser; }
  bool GetSupportsBidiLevel() override { return true; }
  std::u16string GetText() override { return FParser; }
  int32_t GetTextLength() override { return static_cast<int32_t>(FParser.size()); }
  void SetBidiReorder(const TSVGIntArray& aValue) override { FBidiReorder = aValue; }
  void SetChanged(bool aValue) override { FChanged = aValue; }
  void SetDirection(TSVGDirection aValue) override;
  void SetFontFamily(const std::string& aValue) override { FFontFamily = aValue; }
  void SetFontSize(double aValue) override { FFontSize = aValue; }
  void SetFontStretch(TSVGFontStretch aValue) override { FFontStretch = aValue; }
  void SetFontStyle(TSVGFontStyle aValue) override { FFontStyle = aValue; }
  void SetFontVariant(TSVGFontVariant aValue) override { FFontVariant = aValue; }
  void SetFontWeight(TSVGFontWeight aValue) override { FFontWeight = aValue; }
  void SetOrigin(const TSVGPoint& aValue) override { FOrigin = aValue; }
  void SetText(const std::u16string& aValue) override { FParser = aValue; }
  void SetTextLength(int32_t aValue) override;
  // Runs in logical order; an empty text leaves the list untouched.
  void GlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList) override;
  // Glyph outlines in visual order, pen from (0, 0), plus one figure for
  // the decoration; aBoundsRect is united into, not reset.
  void ToPath(ISVGFontSource* aFontSource, ISVGPathDataList* aPathDataList,
              TSVGRect& aBoundsRect, TSVGTextDecoration aTextDecoration) override;
  void AddFontFamily(const std::string& aFontFamily, int32_t aCharPos) override;
  void AddFontSize(double aFontSize, int32_t aCharPos) override;
  void AddFontStyle(TSVGFontStyle aFontStyle, int32_t aCharPos) override;
  void AddFontStretch(TSVGFontStretch aFontStretch, int32_t aCharPos) override;
  void AddFontWeight(TSVGFontWeight aFontWeight, int32_t aCharPos) override;
  void AddLayoutInfo(const TSVGLayoutInfo& aInfo, int32_t aCharPos) override;
  // An index at or past the end appends at the end.
  void SetChar(int32_t aIndex, char16_t aChar) override;

  // The value at a position and the position just past its range (the
  // layout-wide value and the text length where no range holds it).
  int32_t TryFindFontFamily(int32_t aCharPos, std::string& aValue) const;
  int32_t TryFindFontSize(int32_t aCharPos, double& aValue) const;
  int32_t TryFindFontStyle(int32_t aCharPos, TSVGFontStyle& aValue) const;
  int32_t TryFindFontStretch(int32_t aCharPos, TSVGFontStretch& aValue) const;
  int32_t TryFindFontWeight(int32_t aCharPos, TSVGFontWeight& aValue) const;
  int32_t TryFindLayoutInfo(int32_t aCharPos, TSVGLayoutInfo& aValue) const;

  const std::vector<TSVGFontFamilyRange>& GetFontFamilyRanges() const { return FFontFamilyRanges; }
  const std::vector<TSVGFontWeightRange>& GetFontWeightRanges() const { return FFontWeightRanges; }
  const std::vector<TSVGFontStyleRange>& GetFontStyleRanges() const { return FFontStyleRanges; }
  const std::vector<TSVGFontSizeRange>& GetFontSizeRanges() const { return FFontSizeRanges; }
  const std::vector<TSVGFontStretchRange>& GetFontStretchRanges() const { return FFontStretchRanges; }
  const std::vector<TSVGLayoutInfoRange>& GetLayoutInfoRanges() const { return FLayoutInfoRanges; }

  // Runs of one attribute set and one bidi level, in logical order, without
  // faces or glyphs; rebuilds the reorder array.
  void CreateRuns(TSVGGlyphRunList& aGlyphRunList);
  // Finds the run's face through the font source, then its glyphs.
  void SelectGlyphsInRun(ISVGFontSource* aFontSource, TSVGBaseGlyphRun& aGlyphRun);
  // Fills the run's glyphs, advances, boxes and cluster map from its face.
  void SelectGlyphsInRun(TSVGBaseGlyphRun& aGlyphRun);
  // The visual order of the text for the given levels, one text chunk (one
  // stretch of layout info) at a time; the chunks follow one another in the
  // direction of the paragraph.
  TSVGIntArray ChunkReordering(const TSVGIntArray& aLevels) const;

 protected:
  virtual void DoGlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList);

 private:
  int32_t GetTextLengthConst() const { return static_cast<int32_t>(FParser.size()); }
  // The end of the attribute run that holds the position.
  int32_t AttributesEnd(int32_t aCharPos) const;
  // The resolved levels of the text; paragraph separators count as spaces.
  TSVGIntArray ResolveBidiLevels();
  // The text chunks (stretches of one layout info) of the first aLength
  // characters, as [start, end) pairs in logical order.
  std::vector<std::pair<int32_t, int32_t>> Chunks(int32_t aLength) const;

  TSVGDirection FDirection = drLtr;
  TSVGPoint FOrigin;
  std::u16string FParser;
  TSVGIntArray FBidiReorder;
  std::string FFontFamily;
  TSVGFontVariant FFontVariant = sfvNormal;
  TSVGFontStyle FFontStyle = sfsNormal;
  TSVGFontWeight FFontWeight = sfwNormal;
  TSVGFontStretch FFontStretch = sfstNormal;
  TSVGLayoutInfo FLayoutInfo = TSVGLayoutInfo::Init(ckGlyphsToPaths, 0);
  double FFontSize = 12;
  std::vector<TSVGFontFamilyRange> FFontFamilyRanges;
  std::vector<TSVGFontWeightRange> FFontWeightRanges;
  std::vector<TSVGFontStyleRange> FFontStyleRanges;
  std::vector<TSVGFontSizeRange> FFontSizeRanges;
  std::vector<TSVGFontStretchRange> FFontStretchRanges;
  std::vector<TSVGLayoutInfoRange> FLayoutInfoRanges;
  bool FChanged = false;
};

}  // namespace vekt
