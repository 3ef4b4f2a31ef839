// Shaping of a base layout's text with the script stand-in on the GDI
// font engine.

#include <algorithm>
#include <cstdio>

#include "Common/Text/Bidi.h"
#include "platform/gdi/Uniscribe.h"
#include "windows/FontGDI/FontGDI.h"

namespace vekt {

namespace {

// Turns a text into glyph runs for the base layout. DoGlyphRun first resolves bidi levels into
// FLevels, then walks ranges of equal attributes, picks a face for each and passes the range on,
// either as a single text run or to Shape. Shape splits the range into items, adds one run per
// item, then fills the runs with glyphs, advances and clusters. Shaping needs the face's font
// selected into the shared device context, which TSelectedFont does under the lock, and the glyphs
// fetched on the way stay in the face's list for later drawing.
constexpr gdi::MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
// Native format gives the contour records that TSVGGlyphGDI::AddOutline walks. The index flag
// makes GDI read the code as a glyph index, not a character.
constexpr gdi::UINT kOutlineFormat = gdi::GGO_NATIVE | gdi::GGO_GLYPH_INDEX | gdi::GGO_UNHINTED;

// Frees the script cache when shaping an item ends.
struct TCacheScope {
  // Has to start null: the script functions fill it on first use for the font then selected.
  gdi::SCRIPT_CACHE Cache = nullptr;
  ~TCacheScope() { gdi::ScriptFreeCache(&Cache); }
};

// Selects the face's font into the shared device context under the lock,
// and the previous object back at the end.
class TSelectedFont {
 public:
  explicit TSelectedFont(ISVGFontFaceGDI& aFace) {
    // With no font, FPrevious stays null, so Valid is false and the destructor selects nothing.
    if (gdi::HFONT font = aFace.GetFontHandle()) FPrevious = gdi::SelectObject(TSVGFontCollectionGDI::DC(), font);
  }
  ~TSelectedFont() {
    if (FPrevious) gdi::SelectObject(TSVGFontCollectionGDI::DC(), FPrevious);
  }
  bool Valid() const { return FPrevious != nullptr; }
  TSelectedFont(const TSelectedFont&) = delete;
  TSelectedFont& operator=(const TSelectedFont&) = delete;

 private:
  // Declared first, so the lock is taken before the constructor's body selects the font and
  // released after the destructor's body has put the old one back. GetFontHandle can take the lock
  // again in CreateFont, so it must allow nesting on one thread.
  TGDIFontLock FLock;
  gdi::HGDIOBJ FPrevious = nullptr;
};

// The glyph from the face's list, fetched from GDI on first use.
RefPtr<ISVGGlyph> GlyphOf(ISVGFontFaceGDI& aFace, gdi::WORD aGlyph) {
  auto& list = aFace.GetGlyphList();
  if (const auto found = list.find(aGlyph); found != list.end()) return found->second;
  gdi::HDC dc = TSVGFontCollectionGDI::DC();
  gdi::GLYPHMETRICS metrics;
  const gdi::DWORD size = gdi::GetGlyphOutlineW(dc, aGlyph, kOutlineFormat, &metrics, 0, nullptr, &kIdentity);
  // A failure is not stored, so the glyph is asked for again next time.
  if (size == gdi::GDI_ERROR) return nullptr;
  // A size of 0 is a glyph without an outline, such as a space. It is stored with its metrics and
  // an empty buffer.
  std::vector<uint8_t> buffer(size);
  if (size > 0 && gdi::GetGlyphOutlineW(dc, aGlyph, kOutlineFormat, &metrics, size, buffer.data(), &kIdentity) != size)
    return nullptr;
  RefPtr<ISVGGlyph> glyph = MakeRef<TSVGGlyphGDI>(aGlyph, metrics, std::move(buffer));
  list.emplace(aGlyph, glyph);
  return glyph;
}

TSVGRect ScaledBox(const TSVGRect& aBox, double aScale) {
  return TSVGRect::Create(aBox.Left * aScale, aBox.Top * aScale, aBox.Right * aScale, aBox.Bottom * aScale);
}

}  // namespace

void TSVGTexLayoutGDI::DoGlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList) {
  const int32_t length = GetTextLength();
  // The engine's own bidi algorithm decides the levels items split by.
  {
    TSVGGlyphRunList runs;
    CreateRuns(runs);
    // Units that no run covers keep level 0.
    FLevels.assign(static_cast<size_t>(length), 0);
    for (const RefPtr<ISVGGlyphRun>& run : runs) {
      // 125 is the deepest embedding level of the Unicode bidi algorithm, and the clamp keeps the
      // value within a byte.
      const auto level = static_cast<uint8_t>(std::clamp(run->GetBidiLevel(), 0, 125));
      const auto start = static_cast<size_t>(std::clamp(run->GetStartPos(), 0, length));
      const size_t end = std::min(FLevels.size(), start + static_cast<size_t>(std::max(run->GetLength(), 0)));
      std::fill(FLevels.begin() + static_cast<std::ptrdiff_t>(start), FLevels.begin() + static_cast<std::ptrdiff_t>(end),
                level);
    }
  }
  // Runs already in the caller's list are left out when the levels are collected at the end.
  const size_t first = aGlyphRunList.size();
  std::string lastFamily;
  TSVGFontStyle lastStyle = sfsAll;
  TSVGFontStretch lastStretch = sfstAll;
  TSVGFontWeight lastWeight = sfwAll;
  RefPtr<ISVGFontFace> face;
  // Records that a lookup was made, even one that found no face, so a failed lookup is not
  // repeated while the attributes stay the same.
  bool haveFace = false;
  for (int32_t pos = 0; pos < length;) {
    std::string family;
    double size = 0;
    TSVGFontStyle style{};
    TSVGFontStretch stretch{};
    TSVGFontWeight weight{};
    TSVGLayoutInfo info;
    // Each lookup gives the end of the stretch its value holds for, so the nearest end bounds the
    // range. With family up to 12 and size up to 8, the range stops at 8.
    const int32_t end = std::min({length, TryFindFontFamily(pos, family), TryFindFontSize(pos, size),
                                  TryFindFontStyle(pos, style), TryFindFontStretch(pos, stretch),
                                  TryFindFontWeight(pos, weight), TryFindLayoutInfo(pos, info)});
    // Size is not compared: a change of size alone keeps the face, and the size goes to the run
    // separately.
    if (!haveFace || family != lastFamily || style != lastStyle || stretch != lastStretch || weight != lastWeight) {
      RefPtr<ISVGFontDescriptor> descriptor;
      // Cleared first, so a failed lookup does not leave the previous range's face in use.
      face = nullptr;
      if (aFontSource && aFontSource->SelectBestMatch(family, style, sfvNormal, weight, stretch, size, descriptor))
        face = Supports<ISVGFontFace>(descriptor);
      haveFace = true;
      lastFamily = family;
      lastStyle = style;
      lastStretch = stretch;
      lastWeight = weight;
    }
    // Glyphs of an SVG font are drawn as paths, so its ranges must not take the text branch below.
    if (dynamic_cast<ISVGFontFaceSVG*>(face.get())) info = TSVGLayoutInfo::Init(ckGlyphsToPaths, 0);
    // A range that ends nowhere ahead still moves on by one unit.
    const int32_t stop = std::max(end, pos + 1);
    if (info.Kind == ckText) {
      CreateGlyphRunText(face.get(), info, aGlyphRunList, stop, pos, size);
    } else {
      CreateGlyphRuns(face.get(), info, aGlyphRunList, stop, pos, size);
    }
    pos = stop;
  }
  // Levels are read back from the finished runs, since those are what the reordering has to match.
  // Units without a run count as level 0.
  TSVGIntArray levels(static_cast<size_t>(length), 0);
  for (size_t i = first; i < aGlyphRunList.size(); ++i) {
    ISVGGlyphRun& run = *aGlyphRunList[i];
    for (int32_t c = 0; c < run.GetLength(); ++c) {
      const int32_t at = run.GetStartPos() + c;
      if (at >= 0 && at < length) levels[static_cast<size_t>(at)] = run.GetBidiLevel();
    }
  }
  SetBidiReorder(ChunkReordering(levels));
}

void TSVGTexLayoutGDI::CreateGlyphRuns(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                                       TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos, int32_t aStartPos,
                                       double aFontEmSize) {
  CreateGlyphRunsUniscribe(aFontFace, aLayoutInfo, aGlyphRunList, aEndPos, aStartPos, aFontEmSize);
}

// Makes one run of level 0 for the whole range without shaping. Every unit maps to a single glyph
// 0 with no advance and an undefined box.
void TSVGTexLayoutGDI::CreateGlyphRunText(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                                          TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos, int32_t aStartPos,
                                          double aFontEmSize) {
  RefPtr<TSVGBaseGlyphRun> run = MakeRef<TSVGBaseGlyphRun>(aStartPos, aEndPos - aStartPos, 0, aFontFace, aFontEmSize);
  run->SetLayoutInfo(aLayoutInfo);
  run->ClusterMap().assign(static_cast<size_t>(aEndPos - aStartPos), 0);
  run->AddGlyph(0, TSVGPoint{0, 0}, TSVGRect::CreateUndefined());
  aGlyphRunList.emplace_back(run.get());
}

void TSVGTexLayoutGDI::CreateGlyphRunsUniscribe(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                                                TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos, int32_t aStartPos,
                                                double aFontEmSize) {
  Shape(aFontFace, aLayoutInfo, aGlyphRunList, aEndPos, aStartPos, aFontEmSize, false);
}

void TSVGTexLayoutGDI::CreateGlyphRunsUniscribeOpenType(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                                                        TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos,
                                                        int32_t aStartPos, double aFontEmSize) {
  Shape(aFontFace, aLayoutInfo, aGlyphRunList, aEndPos, aStartPos, aFontEmSize, true);
}

// Works in two passes: the first adds a run for every item in text order, the second fills them. A
// failure while itemising adds nothing, while a later one leaves the affected runs in the list
// without glyphs.
void TSVGTexLayoutGDI::Shape(ISVGFontFace* aFontFace, const TSVGLayoutInfo& aLayoutInfo,
                             TSVGGlyphRunList& aGlyphRunList, int32_t aEndPos, int32_t aStartPos, double aFontEmSize,
                             bool aOpenType) {
  const std::u16string& text = GetParser();
  aEndPos = std::min<int32_t>(aEndPos, static_cast<int32_t>(text.size()));
  if (aStartPos < 0 || aEndPos <= aStartPos) return;
  const int length = aEndPos - aStartPos;
  const char16_t* chars = text.data() + aStartPos;
  gdi::SCRIPT_STATE state;
  // The base level, 1 for right-to-left text and 0 otherwise.
  state.uBidiLevel = GetDirection() == drRtl ? 1 : 0;
  gdi::SCRIPT_CONTROL control;
  // FLevels covers the whole text, so the pointer is moved to the range's start. When the levels
  // do not reach the range's end, none are passed.
  if (FLevels.size() >= static_cast<size_t>(aEndPos)) control.pLevels = FLevels.data() + aStartPos;
  // Room grows by doubling; a text never has more items than units.
  std::vector<gdi::SCRIPT_ITEM> items(4);
  std::vector<gdi::OPENTYPE_TAG> tags(4);
  int itemCount = 0;
  for (;;) {
    const int room = static_cast<int>(items.size());
    const gdi::HRESULT hr = aOpenType ? gdi::ScriptItemizeOpenType(chars, length, room, &control, &state, items.data(),
                                                                    tags.data(), &itemCount)
                                      : gdi::ScriptItemize(chars, length, room, &control, &state, items.data(),
                                                           &itemCount);
    // For 10 units the room goes 4, 8, 16. Being out of memory at 16 is then a real failure and
    // ends the call below.
    if (hr == gdi::E_OUTOFMEMORY && room <= length) {
      items.resize(items.size() * 2);
      tags.resize(items.size());
      continue;
    }
    if (gdi::FAILED(hr)) return;
    break;
  }
  std::vector<RefPtr<TSVGBaseGlyphRun>> runs;
  std::vector<gdi::BYTE> levels;
  for (int k = 0; k < itemCount; ++k) {
    const int start = items[static_cast<size_t>(k)].iCharPos;
    // The itemiser adds a closing entry after the last item, so k + 1 is valid for that one too.
    // Positions 0, 5, 9 mean items 0 to 5 and 5 to 9.
    const int end = items[static_cast<size_t>(k) + 1].iCharPos;
    RefPtr<TSVGBaseGlyphRun> run = MakeRef<TSVGBaseGlyphRun>(
        aStartPos + start, end - start, items[static_cast<size_t>(k)].a.s.uBidiLevel, aFontFace, aFontEmSize);
    run->SetLayoutInfo(aLayoutInfo);
    aGlyphRunList.emplace_back(run.get());
    runs.push_back(run);
    levels.push_back(items[static_cast<size_t>(k)].a.s.uBidiLevel);
  }
  std::vector<int> visualToLogical(levels.size()), logicalToVisual(levels.size());
  if (levels.empty() ||
      gdi::FAILED(gdi::ScriptLayout(static_cast<int>(levels.size()), levels.data(), visualToLogical.data(),
                                    logicalToVisual.data())))
    return;
  auto* gdiFace = dynamic_cast<ISVGFontFaceGDI*>(aFontFace);
  for (int k = 0; k < itemCount; ++k) {
    TSVGBaseGlyphRun& run = *runs[static_cast<size_t>(k)];
    // A face of another engine picks its own glyphs; without any face the run stays empty.
    if (!gdiFace) {
      if (aFontFace) SelectGlyphsInRun(run);
      continue;
    }
    // A copy, because shaping and the fallback below change it.
    gdi::SCRIPT_ANALYSIS analysis = items[static_cast<size_t>(k)].a;
    const gdi::OPENTYPE_TAG tag = tags[static_cast<size_t>(k)];
    const int count = run.GetLength();
    const char16_t* itemChars = text.data() + run.GetStartPos();
    // The lock and the selection last for this item only, and each continue releases them. The
    // cache is declared later, so it is freed while the font is still selected.
    TSelectedFont selected(*gdiFace);
    if (!selected.Valid()) continue;
    gdi::HDC dc = TSVGFontCollectionGDI::DC();
    TCacheScope cache;
    // Room grows by doubling up to a bound no shaping needs.
    const int maxRoom = 32 * count + 4096;
    int room = static_cast<int>(1.5 * count + 16);
    std::vector<gdi::WORD> glyphs, clusters(static_cast<size_t>(count));
    std::vector<gdi::SCRIPT_VISATTR> attributes;
    int glyphCount = 0;
    gdi::HRESULT hr;
    for (;;) {
      glyphs.resize(static_cast<size_t>(room));
      // Both arrays must have the room passed to the call, so they grow with it on every try.
      attributes.resize(static_cast<size_t>(room));
      if (aOpenType) {
        std::vector<gdi::SCRIPT_CHARPROP> charProps(static_cast<size_t>(count));
        std::vector<gdi::SCRIPT_GLYPHPROP> glyphProps(static_cast<size_t>(room));
        hr = gdi::ScriptShapeOpenType(dc, &cache.Cache, &analysis, tag, 0, nullptr, nullptr, 0, itemChars, count, room,
                                      clusters.data(), charProps.data(), glyphs.data(), glyphProps.data(), &glyphCount);
      } else {
        hr = gdi::ScriptShape(dc, &cache.Cache, itemChars, count, room, &analysis, glyphs.data(), clusters.data(),
                              attributes.data(), &glyphCount);
      }
      if (hr != gdi::E_OUTOFMEMORY) break;
      // The next try starts with an empty cache.
      gdi::ScriptFreeCache(&cache.Cache);
      room *= 2;
      if (room > maxRoom) break;
    }
    // Still out of memory means the loop stopped at the bound. The item is logged and its run
    // stays without glyphs, but the other items go on.
    if (hr == gdi::E_OUTOFMEMORY) {
      const std::string line = "Text item skipped: its glyphs need more room than " + std::to_string(maxRoom) + ".";
      if (OnLog) {
        OnLog(line);
      } else {
        std::fprintf(stderr, "%s\n", line.c_str());
      }
      continue;
    }
    bool logicalOrder = false;
    // The font does not support the item's script, so characters are mapped to glyphs one to one,
    // without shaping.
    if (hr == gdi::USP_E_SCRIPT_NOT_IN_FONT) {
      glyphs.resize(static_cast<size_t>(count));
      const gdi::HRESULT mapped = gdi::ScriptGetCMap(dc, &cache.Cache, itemChars, count,
                                                     analysis.s.uBidiLevel == 1 ? gdi::SGCM_RTL : 0, glyphs.data());
      if (gdi::FAILED(mapped)) continue;
      glyphCount = count;
      // An undefined script lets the placing call below accept glyphs that were not shaped.
      analysis.eScript = gdi::SCRIPT_UNDEFINED;
      for (int i = 0; i < count; ++i) clusters[static_cast<size_t>(i)] = static_cast<gdi::WORD>(i);
      // These glyphs are in character order even in right-to-left text, so they must not be
      // reversed later.
      logicalOrder = true;
      // S_FALSE means some characters have no glyph in the font; their default glyph is replaced
      // by the blank one.
      if (mapped == gdi::S_FALSE) {
        gdi::SCRIPT_FONTPROPERTIES properties;
        if (gdi::SUCCEEDED(gdi::ScriptGetFontProperties(dc, &cache.Cache, &properties))) {
          for (gdi::WORD& glyph : glyphs)
            if (glyph == properties.wgDefault) glyph = properties.wgBlank;
        }
        analysis.fNoGlyphIndex = true;
      }
    } else if (gdi::FAILED(hr)) {
      continue;
    }
    if (glyphCount <= 0) continue;
    std::vector<int> advances(static_cast<size_t>(glyphCount));
    std::vector<gdi::GOFFSET> offsets(static_cast<size_t>(glyphCount));
    gdi::ABC abc;
    if (gdi::FAILED(gdi::ScriptPlace(dc, &cache.Cache, glyphs.data(), glyphCount, attributes.data(), &analysis,
                                     advances.data(), offsets.data(), &abc)))
      continue;
    // The selected font is at the em size, so advances and boxes are in font units. An advance of
    // 1024 in an em of 2048 becomes 8 at size 16.
    const double s = aFontFace->GetScaleFactor(aFontEmSize).X;
    // Right-to-left glyphs come in visual order; runs hold them logically.
    const bool reversed = analysis.fRTL && !logicalOrder;
    const auto total = static_cast<size_t>(glyphCount);
    run.ReserveGlyphs(total);
    for (size_t n = 0; n < total; ++n) {
      const size_t g = reversed ? total - 1 - n : n;
      TSVGRect box = TSVGRect::CreateUndefined();
      // A glyph that cannot be fetched is still added, with an undefined box, so the cluster map's
      // indices stay right. The call also puts the glyph into the face's list, where its
      // AddOutline looks it up.
      if (RefPtr<ISVGGlyph> glyph = GlyphOf(*gdiFace, glyphs[g])) {
        TSVGGlyphMetrics metrics;
        glyph->GetMetrics(metrics);
        box = ScaledBox(metrics.Cell, s);
      }
      run.AddGlyph(glyphs[g], TSVGPoint{advances[g] * s, 0}, box);
    }
    TSVGIntArray& clusterMap = run.ClusterMap();
    clusterMap.resize(static_cast<size_t>(count));
    // Clusters index the glyphs in the order the shaper gave them, so they are mirrored along with
    // the glyphs. With three reversed glyphs, clusters 2, 1, 0 become 0, 1, 2.
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
      clusterMap[i] = reversed ? static_cast<int32_t>(total - 1 - clusters[i]) : clusters[i];
  }
}

}  // namespace vekt
