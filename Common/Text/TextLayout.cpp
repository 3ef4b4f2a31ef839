#include "Common/Text/TextLayout.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "Common/Text/Bidi.h"

namespace vekt {

TSVGBaseTextLayout::TSVGBaseTextLayout() { FParser.reserve(50); }

void TSVGBaseTextLayout::SetDirection(TSVGDirection aValue) {
  if (FDirection == aValue) return;
  FDirection = aValue;
  FChanged = true;
}

void TSVGBaseTextLayout::SetTextLength(int32_t aValue) {
  aValue = std::max(aValue, 0);
  if (aValue == GetTextLength()) return;
  FParser.resize(static_cast<size_t>(aValue), u'\0');
  FChanged = true;
}

void TSVGBaseTextLayout::SetChar(int32_t aIndex, char16_t aChar) {
  if (aIndex < 0 || aIndex >= GetTextLength()) {
    FParser.push_back(aChar);
    FChanged = true;
    return;
  }
  if (FParser[aIndex] == aChar) return;
  FParser[aIndex] = aChar;
  FChanged = true;
}

void TSVGBaseTextLayout::GlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList) {
  if (FParser.empty()) return;
  FBidiReorder.resize(FParser.size());
  DoGlyphRun(aFontSource, aGlyphRunList);
}

// Runs split by level share their attributes: the face found for one run
// serves the following runs up to the next attribute boundary.
void TSVGBaseTextLayout::DoGlyphRun(ISVGFontSource* aFontSource, TSVGGlyphRunList& aGlyphRunList) {
  const size_t first = aGlyphRunList.size();
  CreateRuns(aGlyphRunList);
  int32_t attributesEnd = -1;
  RefPtr<ISVGFontFace> face;
  for (size_t i = first; i < aGlyphRunList.size(); ++i) {
    auto* run = dynamic_cast<TSVGBaseGlyphRun*>(aGlyphRunList[i].get());
    if (!run) continue;
    if (run->GetStartPos() < attributesEnd) {
      run->SetFontFace(face.get());
      SelectGlyphsInRun(*run);
      continue;
    }
    SelectGlyphsInRun(aFontSource, *run);
    face = run->GetFontFace();
    attributesEnd = AttributesEnd(run->GetStartPos());
  }
}

int32_t TSVGBaseTextLayout::AttributesEnd(int32_t aCharPos) const {
  std::string family;
  double size = 0;
  TSVGFontStyle style{};
  TSVGFontStretch stretch{};
  TSVGFontWeight weight{};
  int32_t end = std::min(GetTextLengthConst(), TryFindFontFamily(aCharPos, family));
  end = std::min(end, TryFindFontSize(aCharPos, size));
  end = std::min(end, TryFindFontStyle(aCharPos, style));
  end = std::min(end, TryFindFontStretch(aCharPos, stretch));
  // A change of layout info (a new text chunk) starts a new run as well, so
  // kerning stops at it.
  TSVGLayoutInfo info;
  end = std::min(end, TryFindLayoutInfo(aCharPos, info));
  return std::min(end, TryFindFontWeight(aCharPos, weight));
}

namespace {

bool IsIsolateOpener(TBidiType aType) { return aType == btLRI || aType == btRLI || aType == btFSI; }

// The explicit embeddings, overrides and isolates still open after a
// character of type aType: the first ones in aOpen, and how many more were
// opened past the depth the algorithm keeps apart (their terminators close
// those first, as the algorithm's overflow count does).
struct TOpenControls {
  static constexpr size_t kKept = TBidiReference::MaxDepth + 2;
  TBidiTypeArray Open;
  size_t Overflow = 0;

  void Track(TBidiType aType) {
    switch (aType) {
      case btLRE: case btRLE: case btLRO: case btRLO: case btLRI: case btRLI: case btFSI:
        if (Open.size() < kKept) Open.push_back(aType);
        else ++Overflow;
        break;
      case btPDF:
        if (Overflow > 0) --Overflow;
        else if (!Open.empty() && !IsIsolateOpener(Open.back())) Open.pop_back();
        break;
      case btPDI: {
        if (Overflow > 0) {
          --Overflow;
          break;
        }
        const auto isolate = std::find_if(Open.rbegin(), Open.rend(), IsIsolateOpener);
        if (isolate != Open.rend()) Open.erase(std::prev(isolate.base()), Open.end());
        break;
      }
      default: break;
    }
  }
};

}  // namespace

// Each text chunk is a paragraph of its own, as each starts a line at its
// own position: its neutral and weak characters take their direction from
// its own text and the paragraph's, not from the chunk before it (digits
// that start a line after a right-to-left line stay on its left), and white
// space at its end takes the paragraph's direction. Embeddings and
// overrides that span chunks are opened again at the start of each.
// A paragraph separator inside the text would make the algorithm refuse the
// whole text; the layout shows one line, so it counts as a space.
TSVGIntArray TSVGBaseTextLayout::ResolveBidiLevels() {
  TBidiTypeArray types = BidiClassify(FParser);
  std::replace(types.begin(), types.end(), btB, btWS);
  const uint8_t paragraphLevel = FDirection == drRtl ? 1 : 0;
  // Left-to-right text without right-to-left letters, Arabic digits or
  // explicit controls is all at level 0, chunk by chunk.
  const auto raisesLevel = [](TBidiType aType) {
    return aType == btR || aType == btAL || aType == btAN || aType == btLRE || aType == btRLE || aType == btLRO ||
           aType == btRLO || aType == btPDF || aType == btLRI || aType == btRLI || aType == btFSI || aType == btPDI;
  };
  if (paragraphLevel == 0 && std::none_of(types.begin(), types.end(), raisesLevel)) {
    TSVGIntArray levels(types.size(), 0);
    FBidiReorder = ChunkReordering(levels);
    return levels;
  }
  TSVGIntArray levels;
  levels.reserve(types.size());
  TOpenControls open;
  TBidiReference bidi;
  TBidiTypeArray chunk;
  for (const auto& [start, end] : Chunks(static_cast<int32_t>(types.size()))) {
    chunk.assign(open.Open.begin(), open.Open.end());
    chunk.insert(chunk.end(), types.begin() + start, types.begin() + end);
    bidi.BuildReference(chunk, TByteArray{0}, paragraphLevel, TSVGIntArray{0});
    const TSVGIntArray chunkLevels = bidi.GetLevels(TSVGIntArray{static_cast<int32_t>(chunk.size())});
    levels.insert(levels.end(), chunkLevels.begin() + static_cast<std::ptrdiff_t>(open.Open.size()),
                  chunkLevels.end());
    for (int32_t i = start; i < end; ++i) open.Track(types[static_cast<size_t>(i)]);
  }
  FBidiReorder = ChunkReordering(levels);
  return levels;
}

std::vector<std::pair<int32_t, int32_t>> TSVGBaseTextLayout::Chunks(int32_t aLength) const {
  std::vector<std::pair<int32_t, int32_t>> chunks;
  for (int32_t pos = 0; pos < aLength;) {
    TSVGLayoutInfo info;
    const int32_t end = std::clamp(TryFindLayoutInfo(pos, info), pos + 1, aLength);
    chunks.emplace_back(pos, end);
    pos = end;
  }
  return chunks;
}

// A character placed by an absolute position starts a text chunk of its
// own, and the chunks are placed one after another along the line: a
// right-to-left run split by such positions must not trade characters across
// them, or its first character would land where its last one belongs.
TSVGIntArray TSVGBaseTextLayout::ChunkReordering(const TSVGIntArray& aLevels) const {
  const int32_t length = std::min(GetTextLengthConst(), static_cast<int32_t>(aLevels.size()));
  std::vector<std::pair<int32_t, int32_t>> chunks = Chunks(length);
  if (FDirection == drRtl) std::reverse(chunks.begin(), chunks.end());
  TSVGIntArray result;
  result.reserve(static_cast<size_t>(length));
  for (const auto& [start, end] : chunks) {
    const TSVGIntArray line(aLevels.begin() + start, aLevels.begin() + end);
    for (int32_t index : CalcBidiReordering(line)) result.push_back(index + start);
  }
  return result;
}

void TSVGBaseTextLayout::CreateRuns(TSVGGlyphRunList& aGlyphRunList) {
  const int32_t length = GetTextLength();
  if (length == 0) return;
  const TSVGIntArray levels = ResolveBidiLevels();
  int32_t pos = 0;
  while (pos < length) {
    double size = 0;
    TryFindFontSize(pos, size);
    const int32_t end = std::max(AttributesEnd(pos), pos + 1);
    // One run per stretch of equal levels inside the attribute run.
    for (int32_t start = pos; start < end;) {
      int32_t limit = start + 1;
      while (limit < end && levels[limit] == levels[start]) ++limit;
      aGlyphRunList.emplace_back(
          new TSVGBaseGlyphRun(start, limit - start, levels[start], nullptr, size));
      start = limit;
    }
    pos = end;
  }
}

void TSVGBaseTextLayout::SelectGlyphsInRun(ISVGFontSource* aFontSource,
                                           TSVGBaseGlyphRun& aGlyphRun) {
  if (!aFontSource) return;
  const int32_t start = aGlyphRun.GetStartPos();
  std::string family;
  double size = 0;
  TSVGFontStyle style{};
  TSVGFontStretch stretch{};
  TSVGFontWeight weight{};
  TryFindFontFamily(start, family);
  TryFindFontSize(start, size);
  TryFindFontStyle(start, style);
  TryFindFontStretch(start, stretch);
  TryFindFontWeight(start, weight);
  RefPtr<ISVGFontDescriptor> descriptor;
  if (!aFontSource->SelectBestMatch(family, style, sfvNormal, weight, stretch, size, descriptor))
    return;
  auto* face = dynamic_cast<ISVGFontFace*>(descriptor.get());
  if (!face) return;
  aGlyphRun.SetFontFace(face);
  SelectGlyphsInRun(aGlyphRun);
}

void TSVGBaseTextLayout::SelectGlyphsInRun(TSVGBaseGlyphRun& aGlyphRun) {
  RefPtr<ISVGFontFace> face = aGlyphRun.GetFontFace();
  if (!face) return;
  TSVGFontMetrics metrics;
  face->GetMetrics(metrics);
  const double scale =
      metrics.UnitsPerEm != 0 ? aGlyphRun.GetFontEmSize() / metrics.UnitsPerEm : 1;
  TSVGIntArray glyphIndices;
  TSVGIntArray clusterMap;
  TSVGFloatArray advances;
  if (!face->SelectGlyphs(FParser, aGlyphRun.GetStartPos(), aGlyphRun.GetLength(), glyphIndices,
                          clusterMap, advances) ||
      clusterMap.empty())
    return;
  for (size_t i = 0; i < glyphIndices.size(); ++i) {
    TSVGGlyphMetrics glyphMetrics;
    face->GetGlyphMetrics(glyphIndices[i], glyphMetrics);
    TSVGRect box = glyphMetrics.Cell;
    if (!box.IsUndefined()) box = TSVGRect::Scale(box, scale);
    const double advance = i < advances.size() ? advances[i] : 0;
    aGlyphRun.AddGlyph(glyphIndices[i], TSVGPoint{advance * scale, 0}, box);
  }
  aGlyphRun.ClusterMap() = std::move(clusterMap);
}

}  // namespace vekt
