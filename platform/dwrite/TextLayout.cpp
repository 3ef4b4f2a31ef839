// Text layouts: per-range font settings over a text, shaped on Draw and
// handed to a renderer run by run.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/dwrite/TextShaping.h"

namespace vekt::platform::dwrite {

namespace {

// Distinct collections, family names and drawing effects one layout holds.
constexpr size_t kMaxDistinctValues = 0xFFFF;

// Visual order of runs from their levels (reversal of every maximal
// sequence at or above each level, highest level first).
std::vector<size_t> VisualOrder(const std::vector<TShapedRun>& aRuns) {
  std::vector<size_t> order(aRuns.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  uint8_t highest = 0;
  uint8_t lowestOdd = 0xFF;
  for (const TShapedRun& run : aRuns) {
    highest = std::max(highest, run.Level);
    if (run.Level & 1) lowestOdd = std::min(lowestOdd, run.Level);
  }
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

class TTextLayout : public TInterfacedObject, public virtual IDWriteTextLayout {
 public:
  TTextLayout(TDWriteFactory* aFactory, std::u16string aText, const TTextFormatData& aFormat)
      : FFactory(aFactory), FText(std::move(aText)), FFormat(aFormat) {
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
  }

  // IDWriteTextFormat
  HRESULT SetReadingDirection(DWRITE_READING_DIRECTION aReadingDirection) override {
    if (aReadingDirection > DWRITE_READING_DIRECTION_RIGHT_TO_LEFT) return E_INVALIDARG;
    FFormat.Direction = aReadingDirection;
    if (!FOwnLevels) FLevels.assign(FText.size(), aReadingDirection == DWRITE_READING_DIRECTION_RIGHT_TO_LEFT);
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
    uint16_t index = 0;
    if (!Intern(FCollections, FCollectionIndex, aFontCollection, index)) return E_OUTOFMEMORY;
    return Apply(aRange, [index](TCharProps& p) { p.Collection = index; });
  }
  HRESULT SetFontFamilyName(const char16_t* aFontFamilyName, DWRITE_TEXT_RANGE aRange) override {
    if (!aFontFamilyName) return E_INVALIDARG;
    std::u16string name(aFontFamilyName);
    uint16_t index = 0;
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
    if (!std::isfinite(aFontSize) || aFontSize < 0) return E_INVALIDARG;
    return Apply(aRange, [aFontSize](TCharProps& p) { p.Size = aFontSize; });
  }
  HRESULT SetDrawingEffect(IInterface* aDrawingEffect, DWRITE_TEXT_RANGE aRange) override {
    uint16_t index = 0;
    if (!Intern(FEffects, FEffectIndex, aDrawingEffect, index)) return E_OUTOFMEMORY;
    return Apply(aRange, [index](TCharProps& p) { p.Effect = index; });
  }
  HRESULT GetFontCollection(uint32_t aCurrentPosition, RefPtr<IDWriteFontCollection>& aFontCollection,
                            DWRITE_TEXT_RANGE* aTextRange) override {
    aFontCollection = nullptr;
    if (aCurrentPosition >= FText.size()) return E_INVALIDARG;
    const uint16_t index = FProps[aCurrentPosition].Collection;
    aFontCollection = FCollections[index];
    if (!aFontCollection) aFontCollection = FFactory->SystemCollection();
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
    if (aCount != FText.size() || (aCount > 0 && !aLevels)) return E_INVALIDARG;
    FLevels.assign(aLevels, aLevels + aCount);
    FOwnLevels = true;
    return S_OK;
  }
  HRESULT Draw(void* aClientDrawingContext, IDWriteTextRenderer* aRenderer, float aOriginX,
               float aOriginY) override;

 private:
  template <class F>
  HRESULT Apply(DWRITE_TEXT_RANGE aRange, F aSet) {
    const size_t start = std::min<size_t>(aRange.startPosition, FText.size());
    const size_t end = std::min<size_t>(start + aRange.length, FText.size());
    for (size_t i = start; i < end; ++i) aSet(FProps[i]);
    return S_OK;
  }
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
  bool FOwnLevels = false;
  std::vector<RefPtr<IDWriteFontCollection>> FCollections;
  std::unordered_map<const IDWriteFontCollection*, uint16_t> FCollectionIndex;
  std::vector<std::u16string> FFamilies;
  std::unordered_map<std::u16string, uint16_t> FFamilyIndex;
  std::vector<RefPtr<IInterface>> FEffects;
  std::unordered_map<const IInterface*, uint16_t> FEffectIndex;
};

HRESULT TTextLayout::Draw(void* aClientDrawingContext, IDWriteTextRenderer* aRenderer, float aOriginX,
                          float aOriginY) {
  if (!aRenderer) return E_INVALIDARG;
  std::vector<TShapedRun> runs;
  ShapeText(*FFactory, TLayoutText{FText, FProps, FLevels, FCollections, FFamilies, FFormat.LocaleName},
            runs);
  // Baseline origins from the visual order: a right-to-left run starts at
  // its right edge.
  std::vector<float> origins(runs.size());
  float x = aOriginX;
  for (size_t index : VisualOrder(runs)) {
    const float width = runs[index].Width();
    origins[index] = (runs[index].Level & 1) ? x + width : x;
    x += width;
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const TShapedRun& run = runs[i];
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
    const HRESULT hr = aRenderer->DrawGlyphRun(aClientDrawingContext, origins[i], aOriginY,
                                               DWRITE_MEASURING_MODE_NATURAL, &glyphRun, &description,
                                               FEffects[run.Effect].get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

RefPtr<IDWriteTextLayout> NewTextLayout(TDWriteFactory* aFactory, std::u16string aText,
                                        const TTextFormatData& aFormat) {
  return RefPtr<IDWriteTextLayout>(new TTextLayout(aFactory, std::move(aText), aFormat));
}

}  // namespace vekt::platform::dwrite
