// Text layouts: per-range font settings over a text, set in lines at its
// hard line breaks, shaped when first measured or drawn and handed to a
// renderer run by run.

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

#include "platform/dwrite/TextShaping.h"

namespace vekt::platform::dwrite {

namespace {

// Distinct collections, family names and drawing effects one layout holds.
constexpr size_t kMaxDistinctValues = 0xFFFF;

// Visual order of runs from their levels (reversal of every maximal
// sequence at or above each level, highest level first).
std::vector<size_t> VisualOrder(std::span<const TShapedRun> aRuns) {
  std::vector<size_t> order(aRuns.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Levels below the lowest odd one need no reversal. With no odd level lowestOdd stays 0xFF, the
  // loop below does not run and the runs keep their text order.
  uint8_t highest = 0;
  uint8_t lowestOdd = 0xFF;
  for (const TShapedRun& run : aRuns) {
    highest = std::max(highest, run.Level);
    if (run.Level & 1) lowestOdd = std::min(lowestOdd, run.Level);
  }
  // Levels 0, 1, 2, 1, 0 show the steps: level 2 reverses run 2 alone, then level 1 reverses
  // positions 1 to 3, giving the order 0, 3, 2, 1, 4.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < order.size();) {
      if (aRuns[order[i]].Level < level) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < order.size() && aRuns[order[end]].Level >= level) ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
  return order;
}

// The length of the hard line break that starts at aPos, or 0.
uint32_t BreakLength(const std::u16string& aText, size_t aPos) {
  // aPos must lie inside the text. A carriage return followed by a line feed counts as one break
  // of 2 units, so the pair does not make an extra empty line.
  switch (aText[aPos]) {
    case u'\r':
      return aPos + 1 < aText.size() && aText[aPos + 1] == u'\n' ? 2 : 1;
    case u'\n':
    case 0x0085:
    case 0x2028:
    case 0x2029:
      return 1;
    default:
      return 0;
  }
}

// Such characters only count towards trailingWhitespaceLength; they stay in the line's span and
// are shaped like the rest.
bool IsTrailingSpace(char16_t aChar) {
  return aChar == u' ' || aChar == u'\t' || aChar == 0x00A0 || aChar == 0x3000 || (aChar >= 0x2000 && aChar <= 0x200A);
}

// Decoration flags per UTF-16 unit.
constexpr uint8_t kUnderline = 1;
// The flags are separate bits, so one character can carry both decorations.
constexpr uint8_t kStrikethrough = 2;

// Names its runs as a slice of FRuns: RunCount runs from FirstRun on. The count is 0 for an empty
// line and for one whose text gave no runs.
struct TLine {
  DWRITE_LINE_METRICS Metrics;
  size_t FirstRun = 0;
  size_t RunCount = 0;
};

// Keeps FProps, FLevels and FDecorations parallel to FText, one entry per UTF-16 unit. Setters
// change these arrays and clear FShaped where the runs depend on them; GetLineMetrics and Draw
// call Shape first, which rebuilds lines and runs only when needed. Collections, families and
// effects are stored once in lists, and the characters refer to them by 16-bit index.
class TTextLayout : public TInterfacedObject, public virtual IDWriteTextLayout {
 public:
  TTextLayout(TDWriteFactory* aFactory, std::u16string aText, const TTextFormatData& aFormat)
      : FFactory(aFactory), FText(std::move(aText)), FFormat(aFormat) {
    // Entry 0 of each list is the default that every character starts with: the format's
    // collection and family, and no effect. Intern relies on this when it maps null to index 0.
    FCollections.push_back(aFormat.Collection);
    FFamilies.push_back(aFormat.FamilyName);
    FEffects.emplace_back();
    TCharProps props;
    props.Weight = static_cast<uint16_t>(aFormat.Weight);
    props.Style = static_cast<uint8_t>(aFormat.Style);
    props.Stretch = static_cast<uint8_t>(aFormat.Stretch);
    props.Size = aFormat.Size;
    FProps.assign(FText.size(), props);
    FLevels.assign(FText.size(), aFormat.Direction == DWRITE_READING_DIRECTION_RIGHT_TO_LEFT ? 1 : 0);
    FDecorations.assign(FText.size(), 0);
  }

  // IDWriteTextFormat
  HRESULT SetReadingDirection(DWRITE_READING_DIRECTION aReadingDirection) override {
    if (aReadingDirection > DWRITE_READING_DIRECTION_RIGHT_TO_LEFT) return E_INVALIDARG;
    FFormat.Direction = aReadingDirection;
    // Without levels from SetBidiLevels the whole text takes one level, 1 for right to left and 0
    // otherwise. Levels the caller has set are kept.
    if (!FOwnLevels) FLevels.assign(FText.size(), aReadingDirection == DWRITE_READING_DIRECTION_RIGHT_TO_LEFT);
    FShaped = false;
    return S_OK;
  }
  DWRITE_READING_DIRECTION GetReadingDirection() override { return FFormat.Direction; }
  HRESULT GetFontCollection(RefPtr<IDWriteFontCollection>& aFontCollection) override {
    aFontCollection = FFormat.Collection ? FFormat.Collection : RefPtr<IDWriteFontCollection>(FFactory->SystemCollection());
    return S_OK;
  }
  std::u16string GetFontFamilyName() override { return FFormat.FamilyName; }
  DWRITE_FONT_WEIGHT GetFontWeight() override { return FFormat.Weight; }
  DWRITE_FONT_STYLE GetFontStyle() override { return FFormat.Style; }
  DWRITE_FONT_STRETCH GetFontStretch() override { return FFormat.Stretch; }
  float GetFontSize() override { return FFormat.Size; }

  // IDWriteTextLayout
  HRESULT SetFontCollection(IDWriteFontCollection* aFontCollection, DWRITE_TEXT_RANGE aRange) override {
    // A null collection gives index 0, which returns the range to the format's own collection.
    uint16_t index = 0;
    if (!Intern(FCollections, FCollectionIndex, aFontCollection, index)) return E_OUTOFMEMORY;
    return Apply(aRange, [index](TCharProps& p) { p.Collection = index; });
  }
  HRESULT SetFontFamilyName(const char16_t* aFontFamilyName, DWRITE_TEXT_RANGE aRange) override {
    if (!aFontFamilyName) return E_INVALIDARG;
    std::u16string name(aFontFamilyName);
    uint16_t index = 0;
    // Equal names share one index, so setting the same family on many ranges does not grow the
    // list.
    if (const auto found = FFamilyIndex.find(name); found != FFamilyIndex.end()) {
      index = found->second;
    } else {
      if (FFamilies.size() >= kMaxDistinctValues) return E_OUTOFMEMORY;
      index = static_cast<uint16_t>(FFamilies.size());
      FFamilies.push_back(name);
      FFamilyIndex.emplace(std::move(name), index);
    }
    return Apply(aRange, [index](TCharProps& p) { p.Family = index; });
  }
  HRESULT SetFontWeight(DWRITE_FONT_WEIGHT aFontWeight, DWRITE_TEXT_RANGE aRange) override {
    if (aFontWeight < 1 || aFontWeight > 999) return E_INVALIDARG;
    return Apply(aRange, [aFontWeight](TCharProps& p) { p.Weight = static_cast<uint16_t>(aFontWeight); });
  }
  HRESULT SetFontStyle(DWRITE_FONT_STYLE aFontStyle, DWRITE_TEXT_RANGE aRange) override {
    if (aFontStyle > DWRITE_FONT_STYLE_ITALIC) return E_INVALIDARG;
    return Apply(aRange, [aFontStyle](TCharProps& p) { p.Style = static_cast<uint8_t>(aFontStyle); });
  }
  HRESULT SetFontStretch(DWRITE_FONT_STRETCH aFontStretch, DWRITE_TEXT_RANGE aRange) override {
    if (aFontStretch > 9) return E_INVALIDARG;
    return Apply(aRange, [aFontStretch](TCharProps& p) { p.Stretch = static_cast<uint8_t>(aFontStretch); });
  }
  HRESULT SetFontSize(float aFontSize, DWRITE_TEXT_RANGE aRange) override {
    // Size 0 is accepted: the shaper makes no runs for such text. Negative, infinite and NaN sizes
    // are refused before they can reach the scaling of advances.
    if (!std::isfinite(aFontSize) || aFontSize < 0) return E_INVALIDARG;
    return Apply(aRange, [aFontSize](TCharProps& p) { p.Size = aFontSize; });
  }
  HRESULT SetDrawingEffect(IInterface* aDrawingEffect, DWRITE_TEXT_RANGE aRange) override {
    uint16_t index = 0;
    if (!Intern(FEffects, FEffectIndex, aDrawingEffect, index)) return E_OUTOFMEMORY;
    // An effect changes no glyph metrics, yet it goes through Apply and forces a new shaping,
    // because each run carries a single effect and the shaper's context stops where the effect
    // changes.
    return Apply(aRange, [index](TCharProps& p) { p.Effect = index; });
  }
  HRESULT SetUnderline(bool aHasUnderline, DWRITE_TEXT_RANGE aRange) override {
    return Decorate(aRange, kUnderline, aHasUnderline);
  }
  HRESULT SetStrikethrough(bool aHasStrikethrough, DWRITE_TEXT_RANGE aRange) override {
    return Decorate(aRange, kStrikethrough, aHasStrikethrough);
  }
  HRESULT GetFontCollection(uint32_t aCurrentPosition, RefPtr<IDWriteFontCollection>& aFontCollection,
                            DWRITE_TEXT_RANGE* aTextRange) override {
    aFontCollection = nullptr;
    if (aCurrentPosition >= FText.size()) return E_INVALIDARG;
    const uint16_t index = FProps[aCurrentPosition].Collection;
    aFontCollection = FCollections[index];
    if (!aFontCollection) aFontCollection = FFactory->SystemCollection();
    // The reported range is the widest stretch around the position with the same collection index,
    // found by walking outwards in both directions.
    if (aTextRange) {
      uint32_t start = aCurrentPosition;
      uint32_t end = aCurrentPosition + 1;
      while (start > 0 && FProps[start - 1].Collection == index) --start;
      while (end < FText.size() && FProps[end].Collection == index) ++end;
      *aTextRange = {start, end - start};
    }
    return S_OK;
  }
  HRESULT SetBidiLevels(const uint8_t* aLevels, uint32_t aCount) override {
    // There must be exactly one level per UTF-16 unit, since the shaper and the run order index
    // FLevels by text position.
    if (aCount != FText.size() || (aCount > 0 && !aLevels)) return E_INVALIDARG;
    FLevels.assign(aLevels, aLevels + aCount);
    FOwnLevels = true;
    FShaped = false;
    return S_OK;
  }
  HRESULT GetLineMetrics(DWRITE_LINE_METRICS* aLineMetrics, uint32_t aMaxLineCount,
                         uint32_t* aActualLineCount) override;
  HRESULT Draw(void* aClientDrawingContext, IDWriteTextRenderer* aRenderer, float aOriginX,
               float aOriginY) override;

 private:
  // Turns a range into start and end positions held within the text: start 3 and length 10 over 5
  // units give 3 and 5. A range that begins past the end becomes empty, so the setters then
  // succeed without changing a character.
  std::pair<size_t, size_t> Clip(DWRITE_TEXT_RANGE aRange) const {
    const size_t start = std::min<size_t>(aRange.startPosition, FText.size());
    return {start, std::min<size_t>(start + aRange.length, FText.size())};
  }
  template <class F>
  HRESULT Apply(DWRITE_TEXT_RANGE aRange, F aSet) {
    const auto [start, end] = Clip(aRange);
    for (size_t i = start; i < end; ++i) aSet(FProps[i]);
    FShaped = false;
    return S_OK;
  }
  // Leaves FShaped alone, unlike Apply: DrawDecorations reads the flags at draw time, so glyphs
  // and line metrics stay valid.
  HRESULT Decorate(DWRITE_TEXT_RANGE aRange, uint8_t aFlag, bool aOn) {
    const auto [start, end] = Clip(aRange);
    for (size_t i = start; i < end; ++i) FDecorations[i] = aOn ? (FDecorations[i] | aFlag) : (FDecorations[i] & ~aFlag);
    return S_OK;
  }
  void Shape();
  void MeasureLines();
  HRESULT DrawDecorations(void* aClientDrawingContext, IDWriteTextRenderer* aRenderer, const TShapedRun& aRun,
                          float aOriginX, float aBaselineY);
  // Finds or adds a value by pointer identity and gives its index in aList. The list's RefPtr goes
  // with the map's raw pointer key, and entries are not removed, so an index stored in FProps
  // keeps its meaning. False means the list is full, and then nothing has changed.
  template <class T>
  static bool Intern(std::vector<RefPtr<T>>& aList, std::unordered_map<const T*, uint16_t>& aIndex,
                     T* aValue, uint16_t& aResult) {
    if (!aValue) {
      aResult = 0;
      return true;
    }
    if (const auto found = aIndex.find(aValue); found != aIndex.end()) {
      aResult = found->second;
      return true;
    }
    // The new index is the current size, at most 0xFFFE here, so the cast to 16 bits loses
    // nothing.
    if (aList.size() >= kMaxDistinctValues) return false;
    aResult = static_cast<uint16_t>(aList.size());
    aList.emplace_back(aValue);
    aIndex.emplace(aValue, aResult);
    return true;
  }

  RefPtr<TDWriteFactory> FFactory;
  std::u16string FText;
  TTextFormatData FFormat;
  std::vector<TCharProps> FProps;
  std::vector<uint8_t> FLevels;
  // Set once the caller supplies levels; from then on SetReadingDirection leaves FLevels as it is.
  bool FOwnLevels = false;
  std::vector<RefPtr<IDWriteFontCollection>> FCollections;
  std::unordered_map<const IDWriteFontCollection*, uint16_t> FCollectionIndex;
  std::vector<std::u16string> FFamilies;
  std::unordered_map<std::u16string, uint16_t> FFamilyIndex;
  std::vector<RefPtr<IInterface>> FEffects;
  std::unordered_map<const IInterface*, uint16_t> FEffectIndex;
  std::vector<uint8_t> FDecorations;
  // What the last shaping made; settings that change it clear FShaped.
  bool FShaped = false;
  std::vector<TShapedRun> FRuns;
  std::vector<TLine> FLines;
};

// Splits the text into lines, shapes all their spans in one call, then deals the runs out to the
// lines and measures them. FShaped is set last, so work cut short by an exception is started
// afresh by the next call.
void TTextLayout::Shape() {
  if (FShaped) return;
  FLines.clear();
  FRuns.clear();
  // Every line without its break is a span to shape.
  std::vector<TTextSpan> spans;
  size_t start = 0;
  // The loop also visits the position one past the end, to close the last line. Empty text
  // therefore has one empty line, and text that ends in a break has an empty line after it.
  for (size_t pos = 0;; ++pos) {
    const bool atEnd = pos >= FText.size();
    const uint32_t breakLength = atEnd ? 0 : BreakLength(FText, pos);
    if (!atEnd && breakLength == 0) continue;
    size_t trailing = pos;
    while (trailing > start && IsTrailingSpace(FText[trailing - 1])) --trailing;
    TLine& line = FLines.emplace_back();
    // For "ab " followed by a carriage return and line feed, length is 5, newlineLength is 2 and
    // trailingWhitespaceLength is 3, the space plus the break.
    line.Metrics.length = static_cast<uint32_t>(pos + breakLength - start);
    line.Metrics.newlineLength = breakLength;
    line.Metrics.trailingWhitespaceLength = static_cast<uint32_t>(pos - trailing) + breakLength;
    spans.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(pos)});
    if (atEnd) break;
    start = pos + breakLength;
    // The loop's increment then lands on the new start, which skips the second unit of a two-unit
    // break.
    pos = start - 1;
  }
  ShapeText(*FFactory,
            TLayoutText{FText, spans, FProps, FLevels, FCollections, FFamilies, FFormat.LocaleName}, FRuns);
  // Runs come back in text order and none crosses a span, so a single forward pass finds each
  // line's slice. Spans and lines were added in pairs, which lets one index serve both.
  size_t run = 0;
  for (size_t i = 0; i < FLines.size(); ++i) {
    FLines[i].FirstRun = run;
    while (run < FRuns.size() && FRuns[run].Start < spans[i].End) ++run;
    FLines[i].RunCount = run - FLines[i].FirstRun;
  }
  MeasureLines();
  FShaped = true;
}

void TTextLayout::MeasureLines() {
  bool anyMeasured = false;
  for (TLine& line : FLines) {
    float ascent = 0, descent = 0, gap = 0;
    for (size_t i = line.FirstRun; i < line.FirstRun + line.RunCount; ++i) {
      DWRITE_FONT_METRICS m;
      FRuns[i].Face->GetMetrics(&m);
      // Design units become layout units here: an ascent of 1500 in a face of 2000 units per em
      // gives 12 at size 16.
      const float scale = FRuns[i].EmSize / m.designUnitsPerEm;
      ascent = std::max(ascent, m.ascent * scale);
      descent = std::max(descent, m.descent * scale);
      gap = std::max(gap, m.lineGap * scale);
    }
    if (line.RunCount > 0) {
      // Each maximum is taken separately, so the tallest ascent and deepest descent may come from
      // different runs. The line gap adds to the height below the baseline and does not move the
      // baseline.
      line.Metrics.baseline = ascent;
      line.Metrics.height = ascent + descent + gap;
      anyMeasured = true;
    }
  }
  // With no run anywhere there is no neighbour to copy from, so baseline and height stay 0.
  if (!anyMeasured) return;
  // Lines without runs (empty lines) take the metrics of a neighbour.
  const TLine* last = nullptr;
  for (TLine& line : FLines) {
    if (line.RunCount > 0) {
      last = &line;
    } else if (last) {
      line.Metrics.baseline = last->Metrics.baseline;
      line.Metrics.height = last->Metrics.height;
    }
  }
  // The forward pass leaves only empty lines at the top unfilled. Going backwards gives them the
  // metrics of the first line with runs; lines already filled have a height above 0 and are kept.
  last = nullptr;
  for (auto line = FLines.rbegin(); line != FLines.rend(); ++line) {
    if (line->RunCount > 0 || line->Metrics.height > 0) {
      last = &*line;
    } else if (last) {
      line->Metrics.baseline = last->Metrics.baseline;
      line->Metrics.height = last->Metrics.height;
    }
  }
}

HRESULT TTextLayout::GetLineMetrics(DWRITE_LINE_METRICS* aLineMetrics, uint32_t aMaxLineCount,
                                    uint32_t* aActualLineCount) {
  // A maximum of 0 with a null array is allowed, so a caller can ask for the count first.
  if (!aActualLineCount || (aMaxLineCount > 0 && !aLineMetrics)) return E_INVALIDARG;
  Shape();
  const auto count = static_cast<uint32_t>(FLines.size());
  *aActualLineCount = count;
  for (uint32_t i = 0; i < std::min(count, aMaxLineCount); ++i) aLineMetrics[i] = FLines[i].Metrics;
  // The lines that fit have been written even when the buffer is too small. With 3 lines and room
  // for 2, two are filled, the count says 3 and the call returns E_NOT_SUFFICIENT_BUFFER.
  return count > aMaxLineCount ? E_NOT_SUFFICIENT_BUFFER : S_OK;
}

// Each stretch of decorated characters of the run gets one underline or
// strikethrough from its glyphs' left edge to their right one, placed by
// the run's face.
HRESULT TTextLayout::DrawDecorations(void* aClientDrawingContext, IDWriteTextRenderer* aRenderer,
                                     const TShapedRun& aRun, float aOriginX, float aBaselineY) {
  DWRITE_FONT_METRICS m;
  aRun.Face->GetMetrics(&m);
  const float scale = aRun.EmSize / m.designUnitsPerEm;
  const bool rightToLeft = (aRun.Level & 1) != 0;
  const auto glyphCount = static_cast<uint32_t>(aRun.Glyphs.size());
  // Running sums of the advances: the width of glyphs a up to but not including b is penBefore[b]
  // - penBefore[a]. The extra entry holds the width of the whole run.
  std::vector<float> penBefore(glyphCount + 1, 0);
  for (uint32_t g = 0; g < glyphCount; ++g) penBefore[g + 1] = penBefore[g] + aRun.Advances[g];
  for (const uint8_t flag : {kUnderline, kStrikethrough}) {
    for (uint32_t i = 0; i < aRun.Length;) {
      if (!(FDecorations[aRun.Start + i] & flag)) {
        ++i;
        continue;
      }
      uint32_t end = i;
      while (end < aRun.Length && (FDecorations[aRun.Start + end] & flag)) ++end;
      // The cluster map turns character positions into glyph positions; a stretch that reaches the
      // end of the run ends at glyphCount, as there is no next character to look up.
      const uint32_t first = aRun.ClusterMap[i];
      const uint32_t last = end < aRun.Length ? aRun.ClusterMap[end] : glyphCount;
      // Moving on before the width test keeps the loop advancing when the stretch covers no glyph
      // of its own.
      i = end;
      if (last <= first) continue;
      DWRITE_UNDERLINE line;
      line.width = penBefore[last] - penBefore[first];
      // Glyphs advance leftwards from the origin in a right-to-left run. With advances 10, 6 and
      // 8, decorating the middle glyph starts at origin + 10 left to right and at origin - 16
      // right to left, 6 wide in both cases.
      const float left = rightToLeft ? aOriginX - penBefore[last] : aOriginX + penBefore[first];
      IInterface* effect = FEffects[aRun.Effect].get();
      HRESULT hr;
      if (flag == kUnderline) {
        line.thickness = m.underlineThickness * scale;
        line.offset = -m.underlinePosition * scale;
        hr = aRenderer->DrawUnderline(aClientDrawingContext, left, aBaselineY, &line, effect);
      } else {
        line.thickness = m.strikethroughThickness * scale;
        line.offset = -m.strikethroughPosition * scale;
        hr = aRenderer->DrawStrikethrough(aClientDrawingContext, left, aBaselineY, &line, effect);
      }
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// Places lines downwards from aOriginY and draws each run's glyphs, then its decorations. The
// first failure from the renderer ends the drawing and is returned, with earlier runs already
// drawn.
HRESULT TTextLayout::Draw(void* aClientDrawingContext, IDWriteTextRenderer* aRenderer, float aOriginX,
                          float aOriginY) {
  if (!aRenderer) return E_INVALIDARG;
  Shape();
  float top = aOriginY;
  for (const TLine& line : FLines) {
    const float baselineY = top + line.Metrics.baseline;
    top += line.Metrics.height;
    const std::span<const TShapedRun> lineRuns(FRuns.data() + line.FirstRun, line.RunCount);
    // Baseline origins from the visual order: a right-to-left run starts at
    // its right edge.
    std::vector<float> origins(lineRuns.size());
    float x = aOriginX;
    for (size_t index : VisualOrder(lineRuns)) {
      const float width = lineRuns[index].Width();
      // Origins are stored by logical index while x moves in visual order. From x = 100, a
      // left-to-right run 10 wide starts at 100 and a right-to-left run 20 wide after it starts at
      // 130.
      origins[index] = (lineRuns[index].Level & 1) ? x + width : x;
      x += width;
    }
    for (size_t i = 0; i < lineRuns.size(); ++i) {
      const TShapedRun& run = lineRuns[i];
      // The glyph run and its description only point into the layout's own run and text, so their
      // pointers last no longer than the layout's current shaping.
      DWRITE_GLYPH_RUN glyphRun;
      glyphRun.fontFace = run.Face.get();
      glyphRun.fontEmSize = run.EmSize;
      glyphRun.glyphCount = static_cast<uint32_t>(run.Glyphs.size());
      glyphRun.glyphIndices = run.Glyphs.data();
      glyphRun.glyphAdvances = run.Advances.data();
      glyphRun.glyphOffsets = run.Offsets.data();
      glyphRun.bidiLevel = run.Level;
      DWRITE_GLYPH_RUN_DESCRIPTION description;
      description.localeName = FFormat.LocaleName.c_str();
      description.string = FText.data() + run.Start;
      description.stringLength = run.Length;
      description.clusterMap = run.ClusterMap.data();
      description.textPosition = run.Start;
      HRESULT hr = aRenderer->DrawGlyphRun(aClientDrawingContext, origins[i], baselineY,
                                           DWRITE_MEASURING_MODE_NATURAL, &glyphRun, &description,
                                           FEffects[run.Effect].get());
      if (SUCCEEDED(hr)) hr = DrawDecorations(aClientDrawingContext, aRenderer, run, origins[i], baselineY);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

}  // namespace

RefPtr<IDWriteTextLayout> NewTextLayout(TDWriteFactory* aFactory, std::u16string aText,
                                        const TTextFormatData& aFormat) {
  return RefPtr<IDWriteTextLayout>(new TTextLayout(aFactory, std::move(aText), aFormat));
}

}  // namespace vekt::platform::dwrite
