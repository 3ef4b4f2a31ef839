// Shaping of a base layout's runs through the font system.

#include "windows/FontDWrite/TextLayoutDWrite.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "Common/Core/StringParser.h"
#include "Common/Text/Bidi.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

// Resolution behind pixels per DIP; no device context exists here.
constexpr double kDesktopDPI = 96;
// Width and height that never limit a line.
constexpr float kUnlimited = 2147483648.0f;

// Turns the half-open span from aStart up to but not including aEnd into the start and length form
// DirectWrite takes: 3 and 7 give position 3, length 4. aEnd must not lie before aStart, or the
// unsigned length wraps to a huge value.
dwrite::DWRITE_TEXT_RANGE Range(int32_t aStart, int32_t aEnd) {
  return {static_cast<uint32_t>(aStart), static_cast<uint32_t>(aEnd - aStart)};
}

}  // namespace

dwrite::HRESULT TTextRendering::IsPixelSnappingDisabled(void*, bool* aIsDisabled) {
  *aIsDisabled = false;
  return dwrite::S_OK;
}

dwrite::HRESULT TTextRendering::GetCurrentTransform(void*, dwrite::DWRITE_MATRIX* aTransform) {
  *aTransform = dwrite::DWRITE_MATRIX{};
  return dwrite::S_OK;
}

// DoGlyphRun passes 96 for both axes, so this reports 1 and one layout unit counts as one pixel.
dwrite::HRESULT TTextRendering::GetPixelsPerDip(void*, float* aPixelsPerDip) {
  *aPixelsPerDip = static_cast<float>(FDPI.Y / 96);
  return dwrite::S_OK;
}

// Called by IDWriteTextLayout::Draw once per shaped run. It draws nothing and hands the run on to
// FProcRenderGlyph together with the list that collects the results.
dwrite::HRESULT TTextRendering::DrawGlyphRun(void*, float aBaselineOriginX, float aBaselineOriginY,
                                             dwrite::DWRITE_MEASURING_MODE,
                                             const dwrite::DWRITE_GLYPH_RUN* aGlyphRun,
                                             const dwrite::DWRITE_GLYPH_RUN_DESCRIPTION* aGlyphRunDescription,
                                             IInterface* aClientDrawingEffect) {
  FBaselineOriginX = aBaselineOriginX;
  FBaselineOriginY = aBaselineOriginY;
  if (!aGlyphRun || !aGlyphRunDescription) return dwrite::E_INVALIDARG;
  RefPtr<dwrite::IDWriteFontCollection> collection;
  // The collection is looked up at the run's first character. If the lookup fails the run is still
  // delivered, with a null collection, so its glyphs are not lost.
  if (!CheckDWResult(FTextLayout->GetFontCollection(aGlyphRunDescription->textPosition, collection, nullptr),
                     "GetFontCollection failed in TTextRendering.DrawGlyphRun", false))
    collection = nullptr;
  FProcRenderGlyph(*aGlyphRun, *aGlyphRunDescription, FGlyphRunList, aClientDrawingEffect, collection.get());
  return dwrite::S_OK;
}

// The glyph arrays belong to the font system and are valid just for the duration of the
// DrawGlyphRun callback, while this object lives on in the run list. The constructor therefore
// copies them and holds its own reference to the font face.
TSVGGlyphRunDWrite::TSVGGlyphRunDWrite(int32_t aStartPos, int32_t aLength, int32_t aBidiLevel,
                                       dwrite::IDWriteFontCollection* aFontCollection, ISVGFontFace* aFontFace,
                                       double aFontEmSize, const dwrite::DWRITE_GLYPH_RUN& aGlyphRun)
    : TSVGBaseGlyphRun(aStartPos, aLength, aBidiLevel, aFontFace, aFontEmSize),
      FFontCollection(aFontCollection),
      FFontFace(aGlyphRun.fontFace),
      FGlyphRunDwrite(aGlyphRun) {
  const uint32_t count = aGlyphRun.glyphCount;
  if (aGlyphRun.glyphIndices) FGlyphIndicesCopy.assign(aGlyphRun.glyphIndices, aGlyphRun.glyphIndices + count);
  if (aGlyphRun.glyphAdvances) FAdvancesCopy.assign(aGlyphRun.glyphAdvances, aGlyphRun.glyphAdvances + count);
  if (aGlyphRun.glyphOffsets) FOffsetsCopy.assign(aGlyphRun.glyphOffsets, aGlyphRun.glyphOffsets + count);
  FGlyphRunDwrite.fontFace = FFontFace.get();
  // An array that was null in the source stays null here, so readers can still tell "not supplied"
  // from "supplied but empty". The vectors must not be resized after this, since the struct points
  // into their storage.
  FGlyphRunDwrite.glyphIndices = aGlyphRun.glyphIndices ? FGlyphIndicesCopy.data() : nullptr;
  FGlyphRunDwrite.glyphAdvances = aGlyphRun.glyphAdvances ? FAdvancesCopy.data() : nullptr;
  FGlyphRunDwrite.glyphOffsets = aGlyphRun.glyphOffsets ? FOffsetsCopy.data() : nullptr;
}

RefPtr<dwrite::IDWriteTextLayout> TSVGTexLayoutDWrite::GetDWriteTextLayout() {
  // DirectWrite rejects a text format whose size is not positive, so size 0 yields no layout and
  // DoGlyphRun then adds no runs.
  if (GetFontSize() == 0) return nullptr;
  RefPtr<dwrite::IDWriteFactory> factory = TSVGFontCollectionDWrite::GetSharedDWriteFactory();
  const std::u16string family = platform::rtl::Utf8ToUtf16(GetFontFamily());
  RefPtr<dwrite::IDWriteTextFormat> format;
  // The null collection selects the system fonts. Family, weight, style, stretch and size given
  // here are the defaults for text that no later range setting covers.
  CheckDWResult(factory->CreateTextFormat(family.c_str(), nullptr, D2FontWeight(GetFontWeight()),
                                          D2FontStyle(GetFontStyle()), D2FontStretch(GetFontStretch()),
                                          static_cast<float>(GetFontSize()), u"", format),
                "CreateTextFormat failed in RenderGlyph", true);
  format->SetReadingDirection(GetDirection() == drRtl ? dwrite::DWRITE_READING_DIRECTION_RIGHT_TO_LEFT
                                                      : dwrite::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
  const std::u16string& text = GetParser();
  RefPtr<dwrite::IDWriteTextLayout> layout;
  CheckDWResult(factory->CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), format.get(), kUnlimited,
                                          kUnlimited, layout),
                "CreateTextLayout failed in RenderGlyph", true);
  return layout;
}

// Each stretch of one chunk tag and one family list gets the first family
// of the list that a collection has: a font-system family by name (with
// its collection), an engine family (SVG fonts) through the drawing
// effect. A list no collection knows keeps its first name, which the font
// system substitutes.
void TSVGTexLayoutDWrite::ApplyFontFamilies(ISVGFontSource* aFontSource, dwrite::IDWriteTextLayout& aLayout) {
  // This vector keeps the collections alive for the whole call; TFound::Owner is a raw pointer
  // into it.
  std::vector<RefPtr<ISVGFontCollection>> collections;
  if (aFontSource) aFontSource->GetFontCollectionList(collections);
  // Texts repeat their family lists from range to range: each list is
  // looked up once.
  struct TFound {
    std::string FirstName;
    RefPtr<ISVGFontFamily> Family;
    ISVGFontCollection* Owner = nullptr;
  };
  // The key is the family list as written, so two spellings of the same list are looked up
  // separately. An entry with a null Owner records a failed lookup, which is not repeated either.
  std::unordered_map<std::string, TFound> found;
  // One effect per family and chunk tag, shared by the ranges that carry it.
  std::map<std::tuple<IInterface*, int, int>, RefPtr<TSVGDrawingEffect>> effects;
  // Returns the effect for a family and chunk tag, creating it at the first request. The map holds
  // the reference, so the raw pointer stays valid until the map goes at the end of
  // ApplyFontFamilies. Font-system families pass null, which is how DoGlyphRunD2D tells them from
  // engine families.
  auto effectOf = [&effects](IInterface* aFamily, const TSVGLayoutInfo& aInfo) {
    RefPtr<TSVGDrawingEffect>& effect = effects[std::make_tuple(aFamily, int{aInfo.Kind}, aInfo.ID)];
    if (!effect) effect = MakeRef<TSVGDrawingEffect>(TSVGDrawingEffectData::Create(aFamily, aInfo));
    return effect.get();
  };
  const int32_t length = GetTextLength();
  // Walks the text in stretches over which both the chunk tag and the family list stay the same.
  // With length 10, a tag ending at 6 and a family list ending at 4, the first stretch is 0 to 4;
  // if the next list runs to 10, the second is 4 to 6.
  for (int32_t pos = 0; pos < length;) {
    TSVGLayoutInfo info;
    std::string families;
    // The lower bound of pos + 1 guarantees progress even if a lookup returns an end that is not
    // past pos.
    const int32_t end =
        std::max(pos + 1, std::min({length, TryFindLayoutInfo(pos, info), TryFindFontFamily(pos, families)}));
    const dwrite::DWRITE_TEXT_RANGE range = Range(pos, end);
    // Advanced before the body, because the continue statements below would otherwise repeat the
    // same stretch forever.
    pos = end;
    auto [entry, added] = found.try_emplace(families);
    TFound& result = entry->second;
    if (added) {
      platform::rtl::TStringList names;
      TSVGStringParser(families, false, false).ReadFontNameList(names);
      if (names.Count() > 0) result.FirstName = names[0];
      // Names form the outer loop, so the order of the list outranks the order of the collections:
      // the first name found in a later collection wins over the second name found in an earlier
      // one.
      for (int n = 0; n < names.Count() && !result.Owner; ++n) {
        for (const RefPtr<ISVGFontCollection>& collection : collections) {
          if (collection->SelectByFamilyName(names[n], result.Family) && result.Family) {
            result.Owner = collection.get();
            break;
          }
        }
      }
    }
    if (!result.Owner) {
      // With no usable name the stretch keeps the family of the text format and gets no effect;
      // DoGlyphRunD2D then falls back to default effect data.
      if (result.FirstName.empty()) continue;
      aLayout.SetFontFamilyName(platform::rtl::Utf8ToUtf16(result.FirstName).c_str(), range);
      aLayout.SetDrawingEffect(effectOf(nullptr, info), range);
      continue;
    }
    // A DirectWrite collection must be attached to the range, as the layout would otherwise look
    // the family name up among the system fonts alone.
    if (auto* own = dynamic_cast<ISVGFontCollectionDWrite*>(result.Owner)) {
      aLayout.SetFontCollection(own->GetDWriteFontCollection().get(), range);
      aLayout.SetDrawingEffect(effectOf(nullptr, info), range);
    } else {
      // The font system cannot shape with an engine family. It still splits the text into runs,
      // and the effect carries the family to DoGlyphRunD2D, which picks the glyphs itself.
      aLayout.SetDrawingEffect(effectOf(result.Family.get(), info), range);
    }
    aLayout.SetFontFamilyName(platform::rtl::Utf8ToUtf16(result.Family->GetFamilyName()).c_str(), range);
  }
}

// Overrides the defaults of the text format range by range. The base layout stores start and
// length, while Range wants start and end, hence the additions.
void TSVGTexLayoutDWrite::ApplyFontSettings(dwrite::IDWriteTextLayout& aLayout) {
  for (const TSVGFontSizeRange& r : GetFontSizeRanges())
    aLayout.SetFontSize(static_cast<float>(r.FFontSize), Range(r.FStartPos, r.FStartPos + r.FLength));
  for (const TSVGFontStyleRange& r : GetFontStyleRanges())
    aLayout.SetFontStyle(D2FontStyle(r.FFontStyle), Range(r.FStartPos, r.FStartPos + r.FLength));
  for (const TSVGFontStretchRange& r : GetFontStretchRanges())
    aLayout.SetFontStretch(D2FontStretch(r.FFontStretch), Range(r.FStartPos, r.FStartPos + r.FLength));
  for (const TSVGFontWeightRange& r : GetFontWeightRanges())
    aLayout.SetFontWeight(D2FontWeight(r.FFontWeight), Range(r.FStartPos, r.FStartPos + r.FLength));
}

// The engine's own bidi algorithm decides the levels the runs are split by.
void TSVGTexLayoutDWrite::ApplyBidiLevels(dwrite::IDWriteTextLayout& aLayout) {
  TSVGGlyphRunList runs;
  CreateRuns(runs);
  // One level per UTF-16 unit of the text; units that no run covers stay at 0, left to right.
  std::vector<uint8_t> levels(static_cast<size_t>(GetTextLength()), 0);
  for (const RefPtr<ISVGGlyphRun>& run : runs) {
    // 125 is the greatest embedding depth the Unicode bidi algorithm allows, and the clamp also
    // keeps the value within a byte.
    const auto level = static_cast<uint8_t>(std::clamp(run->GetBidiLevel(), 0, 125));
    const size_t start = static_cast<size_t>(run->GetStartPos());
    const size_t end = std::min(levels.size(), start + static_cast<size_t>(run->GetLength()));
    std::fill(levels.begin() + static_cast<std::ptrdiff_t>(start), levels.begin() + static_cast<std::ptrdiff_t>(end),
              level);
  }
  aLayout.SetBidiLevels(levels.data(), static_cast<uint32_t>(levels.size()));
}

// Levels, families and settings must all be on the layout before Draw, since they decide how it
// splits and shapes the runs. Draw calls back synchronously into DoGlyphRunD2D, which fills the
// list; the bidi reordering is then derived from what was added.
void TSVGTexLayoutDWrite::DoGlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList) {
  RefPtr<dwrite::IDWriteTextLayout> layout = GetDWriteTextLayout();
  if (!layout) return;
  ApplyBidiLevels(*layout);
  ApplyFontFamilies(aFontSource, *layout);
  ApplyFontSettings(*layout);
  // Runs already in the caller's list are left out of the level scan below.
  const size_t first = aGlyphRunList.size();
  RefPtr<TTextRendering> renderer = MakeRef<TTextRendering>(
      layout.get(),
      [this](const dwrite::DWRITE_GLYPH_RUN& aRun, const dwrite::DWRITE_GLYPH_RUN_DESCRIPTION& aDescription,
             TSVGGlyphRunList& aList, IInterface* aEffect, dwrite::IDWriteFontCollection* aCollection) {
        DoGlyphRunD2D(aRun, aDescription, aList, aEffect, aCollection);
      },
      aGlyphRunList, TSVGPoint{kDesktopDPI, kDesktopDPI});
  layout->Draw(nullptr, renderer.get(), 0, 0);
  // Spreads each run's level over its characters. Runs at 0 to 3 with level 0 and 3 to 5 with
  // level 1 give 0, 0, 0, 1, 1. Characters that got no run keep level 0.
  TSVGIntArray levels(static_cast<size_t>(GetTextLength()), 0);
  for (size_t i = first; i < aGlyphRunList.size(); ++i) {
    ISVGGlyphRun& run = *aGlyphRunList[i];
    for (int32_t c = 0; c < run.GetLength(); ++c) {
      const int32_t pos = run.GetStartPos() + c;
      if (pos >= 0 && pos < GetTextLength()) levels[static_cast<size_t>(pos)] = run.GetBidiLevel();
    }
  }
  SetBidiReorder(ChunkReordering(levels));
}

// Turns one shaped run into an engine run in one of three ways: an engine family selects its own
// glyphs, a text chunk becomes a single combined glyph, and anything else gets one engine glyph
// per shaped glyph.
void TSVGTexLayoutDWrite::DoGlyphRunD2D(const dwrite::DWRITE_GLYPH_RUN& aGlyphRun,
                                        const dwrite::DWRITE_GLYPH_RUN_DESCRIPTION& aDescription,
                                        TSVGGlyphRunList& aGlyphRunList, IInterface* aClientDrawingEffect,
                                        dwrite::IDWriteFontCollection* aFontCollection) {
  auto* effect = dynamic_cast<ISVGDrawingEffect*>(aClientDrawingEffect);
  const TSVGDrawingEffectData data = effect ? effect->GetData() : TSVGDrawingEffectData::Create();
  const auto position = static_cast<int32_t>(aDescription.textPosition);
  const auto length = static_cast<int32_t>(aDescription.stringLength);
  std::string family;
  double size = 0;
  TSVGFontStyle style{};
  TSVGFontWeight weight{};
  TSVGFontStretch stretch{};
  TSVGLayoutInfo info;
  // The settings at the run's first character stand for the whole run.
  TryFindFontFamily(position, family);
  TryFindFontSize(position, size);
  TryFindFontStyle(position, style);
  TryFindFontWeight(position, weight);
  TryFindFontStretch(position, stretch);
  TryFindLayoutInfo(position, info);
  // Of the shaped run, just position, length, level and em size are used here; its glyphs came
  // from a substitute font. If the family has no matching SVG face, the run is dropped.
  if (auto* svgFamily = dynamic_cast<ISVGFontFamily*>(data.SVGFontFamily.get())) {
    RefPtr<ISVGFontDescriptor> descriptor;
    if (!svgFamily->SelectBestMatch(style, sfvNormal, weight, stretch, descriptor)) return;
    auto* face = dynamic_cast<ISVGFontFaceSVG*>(descriptor.get());
    if (!face) return;
    RefPtr<TSVGBaseGlyphRun> run = MakeRef<TSVGBaseGlyphRun>(
        position, length, static_cast<int32_t>(aGlyphRun.bidiLevel), face, aGlyphRun.fontEmSize);
    aGlyphRunList.emplace_back(run.get());
    SelectGlyphsInRun(*run);
    return;
  }
  if (!aGlyphRun.fontFace) return;
  const dwrite::DWRITE_FONT_STYLE dwStyle = D2FontStyle(style);
  const dwrite::DWRITE_FONT_WEIGHT dwWeight = D2FontWeight(weight);
  const dwrite::DWRITE_FONT_STRETCH dwStretch = D2FontStretch(stretch);
  RefPtr<TSVGFontFaceDWrite> face =
      MakeRef<TSVGFontFaceDWrite>(aGlyphRun.fontFace, family, dwStyle, dwWeight, dwStretch);
  RefPtr<TSVGGlyphRunDWrite> run =
      MakeRef<TSVGGlyphRunDWrite>(position, length, static_cast<int32_t>(aGlyphRun.bidiLevel), aFontCollection,
                                  face.get(), aGlyphRun.fontEmSize, aGlyphRun);
  aGlyphRunList.emplace_back(run.get());
  const uint32_t count = aGlyphRun.glyphCount;
  std::vector<dwrite::DWRITE_GLYPH_METRICS> metrics(count);
  if (count > 0) aGlyphRun.fontFace->GetDesignGlyphMetrics(aGlyphRun.glyphIndices, count, metrics.data(), false);
  // Design metrics are y down like the outlines: one positive scale.
  const double s = face->GetUnitsPerEM() > 0 ? aGlyphRun.fontEmSize / face->GetUnitsPerEM() : 0;
  // Ink box of a glyph relative to its origin on the baseline. Advance 1024 with side bearings 100
  // and 60 spans 100 to 964 units; vertical origin 1900 with top bearing 400 puts the top at
  // -1500, above the baseline. The casts to double keep the unsigned advances from wrapping when a
  // bearing is subtracted.
  auto box = [&](uint32_t i) {
    const dwrite::DWRITE_GLYPH_METRICS& m = metrics[i];
    return TSVGRect::Create(m.leftSideBearing * s, (m.topSideBearing - m.verticalOriginY) * s,
                            (static_cast<double>(m.advanceWidth) - m.rightSideBearing) * s,
                            (static_cast<double>(m.advanceHeight) - m.bottomSideBearing - m.verticalOriginY) * s);
  };
  auto advance = [&](uint32_t i) { return aGlyphRun.glyphAdvances ? aGlyphRun.glyphAdvances[i] : 0.0; };
  // A text chunk is kept whole, so its run holds one glyph with index 0, the summed advance and
  // the union of the ink boxes.
  if (info.Kind == ckText) {
    run->SetLayoutInfo(info);
    TSVGRect united = TSVGRect::CreateUndefined();
    double total = 0;
    for (uint32_t i = 0; i < count; ++i) {
      TSVGRect glyphBox = box(i);
      // Each box is moved by the advances before it: with advances 8 and 6, the second box shifts
      // by 8 and the total ends at 14.
      glyphBox.Offset(total, 0);
      united.Union(glyphBox);
      total += advance(i);
    }
    // Each character maps to the single glyph, index 0.
    run->ClusterMap().assign(static_cast<size_t>(length), 0);
    run->AddGlyph(0, TSVGPoint{total, 0}, united);
    return;
  }
  run->ReserveGlyphs(count);
  auto offset = [&](uint32_t i) {
    if (!aGlyphRun.glyphOffsets) return TSVGPoint{};
    return TSVGPoint{aGlyphRun.glyphOffsets[i].advanceOffset, aGlyphRun.glyphOffsets[i].ascenderOffset};
  };
  for (uint32_t i = 0; i < count; ++i)
    run->AddGlyph(aGlyphRun.glyphIndices[i], TSVGPoint{advance(i), 0}, box(i), offset(i));
  // Maps each character to its first glyph. A ligature of two characters followed by a plain one
  // gives 0, 0, 1. Without a map from the font system, the characters map to glyph 0.
  TSVGIntArray& clusterMap = run->ClusterMap();
  clusterMap.clear();
  for (int32_t i = 0; i < length; ++i)
    clusterMap.push_back(aDescription.clusterMap ? aDescription.clusterMap[i] : 0);
}

}  // namespace vekt
