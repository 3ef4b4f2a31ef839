// Itemisation, font fallback by character coverage and shaping.

#include "platform/dwrite/TextShaping.h"

#include "platform/fontcore/Shaping.h"

#include <hb.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

#include "platform/rtl/Unicode.h"

namespace vekt::platform::dwrite {

namespace {

// Longer stretches of one font are shaped in pieces, so a cluster map entry
// (16 bits) always reaches its glyph and one hostile run cannot grow the
// shaper's buffers without bound.
constexpr uint32_t kMaxRunLength = 4096;

// A cluster ends after this many code units even when marks go on: the
// shaper's cost grows with the square of a run of marks, and a hostile
// text of a hundred thousand accents on one letter took minutes. The marks
// after the cut are shaped as a run of their own, without a base.
constexpr uint32_t kMaxClusterLength = 64;

// The shaper looks at no more than five characters on either side of a run;
// sixteen code units hold them even as surrogate pairs. Looking no further
// keeps a text of many short runs from costing its length once per run.
constexpr uint32_t kContextLength = 16;

// Characters that join the cluster before them: marks, joiners, variation
// selectors and emoji modifiers.
bool IsExtender(hb_unicode_funcs_t* aUnicode, uint32_t aCodePoint) {
  switch (hb_unicode_general_category(aUnicode, aCodePoint)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      break;
  }
  return aCodePoint == 0x200C || aCodePoint == 0x200D || (aCodePoint >= 0xFE00 && aCodePoint <= 0xFE0F) ||
         (aCodePoint >= 0xE0100 && aCodePoint <= 0xE01EF) || (aCodePoint >= 0x1F3FB && aCodePoint <= 0x1F3FF);
}

// Characters no font needs to show: controls, format characters, selectors.
bool IsIgnorable(uint32_t aCodePoint) {
  return aCodePoint < 0x20 || (aCodePoint >= 0x7F && aCodePoint < 0xA0) || aCodePoint == 0xAD ||
         (aCodePoint >= 0x200B && aCodePoint <= 0x200F) || (aCodePoint >= 0x202A && aCodePoint <= 0x202E) ||
         (aCodePoint >= 0x2060 && aCodePoint <= 0x206F) || aCodePoint == 0xFEFF ||
         (aCodePoint >= 0xFE00 && aCodePoint <= 0xFE0F) || (aCodePoint >= 0xE0000 && aCodePoint <= 0xE0FFF);
}

// Characters of no script of their own (spaces, digits, punctuation) or
// that take the script of the character before them.
bool IsCommonOrInherited(hb_unicode_funcs_t* aUnicode, const std::u16string& aText, size_t aPos) {
  const hb_script_t script = hb_unicode_script(aUnicode, rtl::Utf16Decode(aText, aPos));
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED;
}

class TShaper {
 public:
  TShaper(TDWriteFactory& aFactory, const TLayoutText& aText, std::vector<TShapedRun>& aRuns)
      : FFactory(aFactory), FText(aText), FRuns(aRuns), FUnicode(hb_unicode_funcs_get_default()),
        FBuffer(hb_buffer_create()) {
    if (!aText.LocaleName.empty())
      FLanguage = hb_language_from_string(rtl::Utf16ToUtf8(aText.LocaleName).c_str(), -1);
  }
  ~TShaper() { hb_buffer_destroy(FBuffer); }
  TShaper(const TShaper&) = delete;
  TShaper& operator=(const TShaper&) = delete;

  void Run();

 private:
  RefPtr<TFont> ResolveFont(const TCharProps& aProps);
  TFontFace* ChooseFace(uint32_t aStart, uint32_t aEnd, TFontFace* aPrimary, const TCharProps& aProps);
  bool Covers(TFontFace& aFace, uint32_t aStart, uint32_t aEnd);
  void ShapeItem(uint32_t aStart, uint32_t aEnd);
  void ShapeRun(uint32_t aStart, uint32_t aEnd, TFontFace* aFace);

  TDWriteFactory& FFactory;
  const TLayoutText& FText;
  std::vector<TShapedRun>& FRuns;
  hb_unicode_funcs_t* FUnicode;
  hb_buffer_t* FBuffer;
  hb_language_t FLanguage = HB_LANGUAGE_INVALID;
  std::vector<fontcore::TScript> FScripts;
  std::map<std::tuple<uint16_t, uint16_t, uint16_t, uint8_t, uint8_t>, RefPtr<TFont>> FFonts;
  std::vector<RefPtr<TFont>> FFallbacks;
};

void TShaper::Run() {
  const auto length = static_cast<uint32_t>(FText.Text.size());
  if (length == 0) return;
  FScripts = fontcore::ResolveScripts(FText.Text, FUnicode);
  for (const TTextSpan& span : FText.Spans) {
    const uint32_t end = std::min(span.End, length);
    uint32_t start = span.Start;
    for (uint32_t i = start + 1; i <= end; ++i) {
      if (i < end && FText.Props[i] == FText.Props[start] && FText.Levels[i] == FText.Levels[start] &&
          FScripts[i] == FScripts[start])
        continue;
      ShapeItem(start, i);
      start = i;
    }
  }
}

// The family from the range's collection; a family no collection has is
// substituted through fontconfig, as desktop applications do.
RefPtr<TFont> TShaper::ResolveFont(const TCharProps& aProps) {
  const auto key = std::make_tuple(aProps.Collection, aProps.Family, aProps.Weight, aProps.Style,
                                   aProps.Stretch);
  if (const auto found = FFonts.find(key); found != FFonts.end()) return found->second;
  RefPtr<IDWriteFontCollection> collection = FText.Collections[aProps.Collection];
  if (!collection) collection = FFactory.SystemCollection();
  const std::u16string& family = FText.Families[aProps.Family];
  RefPtr<TFont> font;
  if (auto* own = dynamic_cast<TFontCollection*>(collection.get())) {
    if (TFontFamily* found = own->Find(family)) font = found->Match(aProps.Weight, aProps.Stretch,
                                                                   static_cast<DWRITE_FONT_STYLE>(aProps.Style));
  }
  if (!font)
    font = FFactory.Fallback()->MatchFamily(family, aProps.Weight, aProps.Stretch,
                                            static_cast<DWRITE_FONT_STYLE>(aProps.Style));
  FFonts.emplace(key, font);
  return font;
}

bool TShaper::Covers(TFontFace& aFace, uint32_t aStart, uint32_t aEnd) {
  for (size_t pos = aStart; pos < aEnd;) {
    const uint32_t codePoint = rtl::Utf16Decode(FText.Text, pos);
    if (!IsIgnorable(codePoint) && !aFace.HasGlyph(codePoint)) return false;
  }
  return true;
}

// The primary face when it has every character of the cluster, else a
// fallback font that has them all, else the primary face (its missing
// glyph shows).
TFontFace* TShaper::ChooseFace(uint32_t aStart, uint32_t aEnd, TFontFace* aPrimary,
                               const TCharProps& aProps) {
  if (Covers(*aPrimary, aStart, aEnd)) return aPrimary;
  for (const RefPtr<TFont>& font : FFallbacks) {
    RefPtr<TFontFace> face = font->Face();
    if (face && Covers(*face, aStart, aEnd)) return face.get();
  }
  uint32_t base = 0;
  for (size_t pos = aStart; pos < aEnd && base == 0;) {
    const uint32_t codePoint = rtl::Utf16Decode(FText.Text, pos);
    if (!IsIgnorable(codePoint)) base = codePoint;
  }
  if (base == 0) return aPrimary;
  RefPtr<TFont> font = FFactory.Fallback()->MatchCharacter(base, FText.Families[aProps.Family], aProps.Weight,
                                                           aProps.Stretch,
                                                           static_cast<DWRITE_FONT_STYLE>(aProps.Style));
  RefPtr<TFontFace> face = font ? font->Face() : nullptr;
  if (!face || !Covers(*face, aStart, aEnd)) return aPrimary;
  FFallbacks.push_back(font);
  return face.get();
}

void TShaper::ShapeItem(uint32_t aStart, uint32_t aEnd) {
  const TCharProps& props = FText.Props[aStart];
  // Text of size 0 shows nothing.
  if (props.Size <= 0) return;
  RefPtr<TFont> primary = ResolveFont(props);
  RefPtr<TFontFace> primaryFace = primary ? primary->Face() : nullptr;
  if (!primaryFace) return;
  uint32_t runStart = aStart;
  TFontFace* runFace = nullptr;
  TFontFace* letterFace = nullptr;
  bool cut = false;
  for (uint32_t pos = aStart; pos < aEnd;) {
    size_t next = pos;
    rtl::Utf16Decode(FText.Text, next);
    auto clusterEnd = static_cast<uint32_t>(std::min<size_t>(next, aEnd));
    const bool afterCut = cut;
    cut = false;
    while (clusterEnd < aEnd) {
      next = clusterEnd;
      if (!IsExtender(FUnicode, rtl::Utf16Decode(FText.Text, next))) break;
      if (next - pos > kMaxClusterLength) {
        cut = true;
        break;
      }
      clusterEnd = static_cast<uint32_t>(std::min<size_t>(next, aEnd));
    }
    // A space, digit or punctuation mark after the letters of a fallback
    // font stays in that font, so the gaps between its words are its own.
    // Only letters lend their face: after an emoji, a digit would otherwise
    // come from the emoji font.
    const bool common = IsCommonOrInherited(FUnicode, FText.Text, pos);
    TFontFace* face = common && runFace && runFace == letterFace && Covers(*runFace, pos, clusterEnd)
                          ? runFace
                          : ChooseFace(pos, clusterEnd, primaryFace.get(), props);
    if (!common) letterFace = face;
    if (pos > runStart && (face != runFace || afterCut || clusterEnd - runStart > kMaxRunLength)) {
      ShapeRun(runStart, pos, runFace);
      runStart = pos;
    }
    runFace = face;
    pos = clusterEnd;
  }
  if (runFace) ShapeRun(runStart, aEnd, runFace);
}

void TShaper::ShapeRun(uint32_t aStart, uint32_t aEnd, TFontFace* aFace) {
  const TCharProps& props = FText.Props[aStart];
  const bool rightToLeft = (FText.Levels[aStart] & 1) != 0;
  // Joining reaches over the neighbouring text of the same drawing effect
  // only: text of another effect was placed apart from this run (a new text
  // chunk) or drawn by another family.
  uint32_t contextStart = aStart, contextEnd = aEnd;
  const uint32_t lowest = aStart > kContextLength ? aStart - kContextLength : 0;
  const auto highest = static_cast<uint32_t>(std::min<size_t>(FText.Props.size(), size_t{aEnd} + kContextLength));
  while (contextStart > lowest && FText.Props[contextStart - 1].Effect == props.Effect) --contextStart;
  while (contextEnd < highest && FText.Props[contextEnd].Effect == props.Effect) ++contextEnd;
  fontcore::TShapedGlyphs shaped;
  fontcore::ShapeLogical(aFace->HbFont(), FBuffer, FText.Text, aStart, aEnd, FScripts[aStart], rightToLeft,
                         FLanguage != HB_LANGUAGE_INVALID ? FLanguage : nullptr, shaped, nullptr, 0,
                         contextStart, contextEnd);
  const size_t count = shaped.Glyphs.size();
  DWRITE_FONT_METRICS metrics;
  aFace->GetMetrics(&metrics);
  const float scale = props.Size / metrics.designUnitsPerEm;
  TShapedRun& run = FRuns.emplace_back();
  run.Start = aStart;
  run.Length = aEnd - aStart;
  run.Level = FText.Levels[aStart];
  run.Effect = props.Effect;
  run.Face = aFace;
  run.EmSize = props.Size;
  run.Glyphs.reserve(count);
  run.Advances.reserve(count);
  run.Offsets.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    run.Glyphs.push_back(static_cast<uint16_t>(std::min<uint32_t>(shaped.Glyphs[i], 0xFFFF)));
    run.Advances.push_back(shaped.Advances[i] * scale);
    run.Offsets.push_back({shaped.OffsetsX[i] * scale, shaped.OffsetsY[i] * scale});
  }
  run.ClusterMap = std::move(shaped.ClusterMap);
}

}  // namespace

float TShapedRun::Width() const { return std::accumulate(Advances.begin(), Advances.end(), 0.0f); }

void ShapeText(TDWriteFactory& aFactory, const TLayoutText& aText, std::vector<TShapedRun>& aRuns) {
  TShaper(aFactory, aText, aRuns).Run();
}

}  // namespace vekt::platform::dwrite
