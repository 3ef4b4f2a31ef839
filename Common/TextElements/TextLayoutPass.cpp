#include "Common/TextElements/TextLayoutPass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "Common/Elements/RenderState.h"
#include "Common/Text/TextMeasure.h"
#include "Common/TextElements/Text.h"
#include "Common/TextElements/TextChildren.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

constexpr double kUnspecified = std::numeric_limits<double>::quiet_NaN();

bool IsSpecified(double aValue) { return aValue == aValue; }

bool IsCollapsing(TSVGWhiteSpace aMode) { return aMode == wsNormal || aMode == wsNoWrap || aMode == wsPreLine; }

bool IsLineBreak(char16_t aChar) { return aChar == u'\n' || aChar == u'\r'; }

bool IsBidiControl(char16_t aChar) { return aChar >= 0x202A && aChar <= 0x202E; }

// Paragraph separators other than line breaks (which white-space handling
// already turned into spaces): a text is one line, so they show as spaces
// instead of the face's missing glyph.
char16_t LaidOutChar(char16_t aChar) {
  const bool separator = aChar == 0x2029 || aChar == 0x0085 || (aChar >= 0x001C && aChar <= 0x001E);
  return separator ? u' ' : aChar;
}

// Letters of scripts whose letters join (Arabic, Syriac, N'Ko, Mongolian):
// spacing them apart would break the joins, so letter-spacing skips them.
bool IsJoiningScript(char16_t aChar) {
  return (aChar >= 0x0600 && aChar <= 0x08FF) || (aChar >= 0x1800 && aChar <= 0x18AF) ||
         (aChar >= 0xFB50 && aChar <= 0xFDFF) || (aChar >= 0xFE70 && aChar <= 0xFEFF);
}

// The chunk shift of text-anchor: what moves the chunk's start edge to the
// anchor point.
double AnchorShift(TSVGTextAnchor aAnchor, TSVGDirection aDirection, double aStart, double aMin, double aMax) {
  if (aAnchor == taMiddle) return aStart - (aMin + aMax) / 2;
  const bool startEdgeLeft = (aAnchor == taStart) == (aDirection == drLtr);
  return startEdgeLeft ? aStart - aMin : aStart - aMax;
}

}  // namespace

TSVGTextLayoutPass::TSVGTextLayoutPass(ISVGRoot* aRoot, TSVGText& aText, TSVGObjectCacheText& aCache)
    : FRoot(aRoot), FText(aText), FCache(aCache), FContent(aCache.Content()) {}

bool TSVGTextLayoutPass::IsHorizontal(TSVGWritingMode aMode) const { return aMode != wmTbRl && aMode != wmTb; }

const TTextContentElement& TSVGTextLayoutPass::HolderOf(int32_t aCharIndex) {
  return FContent.Elements[FContent.Items[FContent.CharItem[aCharIndex]].Element];
}

void TSVGTextLayoutPass::Run() {
  FCache.SetLaidOut(false);
  FCache.GlyphRuns().clear();
  FCache.SetLayout(nullptr);
  Gather();
  // A text whose characters did not fit the render's budget is not laid
  // out at all (the render stops).
  if (FRoot->GetRenderState().Budget.IsSpent()) {
    FContent.Clear();
    FCache.CharInfoClear();
    return;
  }
  FCount = FCache.GetCharInfoCount();
  FChars = FCount > 0 ? FCache.GetCharInfo(0) : nullptr;
  CollapseWhiteSpace();

  const TTextContentElement& text = FContent.Elements[0];
  FLayout = FRoot->CreateTextLayout();
  if (!FLayout) FLayout = MakeRef<TSVGBaseTextLayout>();
  FCache.SetLayout(FLayout.get());
  FLayout->SetOrigin(TSVGPoint{text.X().empty() ? 0 : text.X()[0], text.Y().empty() ? 0 : text.Y()[0]});

  InitSVGPositions();
  SelectGlyphsInLayout();
  SelectGlyphs();
  CalcCSSPositions();
  AdjustPositionsDxDy();
  if (FHasTextLength) ApplyTextLength();
  AdjustPositionsXY();
  if (FHasTextAnchor) ApplyAnchoring();
  if (FHasTextPath) PositionOnPath();
  FCache.SetLaidOut(true);
}

void TSVGTextLayoutPass::CollapseWhiteSpace() {
  int32_t pending = -1;
  bool afterBreak = false;
  // A collapsible space right after a preserved one adds nothing.
  bool afterPreservedSpace = false;
  for (int32_t i = 0; i < FCount; ++i) {
    TCharInfo& info = Char(i);
    const char16_t ch = info.FInputChar;
    const bool space = ch == u' ' || ch == u'\t' || IsLineBreak(ch);
    if (IsCollapsing(info.FWhiteSpace)) {
      if (space) {
        info.FInputChar = u' ';
        info.FAddressable = false;
        if (pending < 0 && !afterBreak && !afterPreservedSpace) pending = i;
        continue;
      }
      if (pending >= 0) Char(pending).FAddressable = true;
      info.FAddressable = true;
      pending = -1;
      afterBreak = false;
      afterPreservedSpace = false;
      continue;
    }
    afterPreservedSpace = space;
    if (pending >= 0) Char(pending).FAddressable = true;
    pending = -1;
    // A CR LF pair breaks the line once.
    info.FAddressable = !(ch == u'\r' && i + 1 < FCount && Char(i + 1).FInputChar == u'\n');
    if (space) {
      if (IsLineBreak(ch)) afterBreak = true;
      info.FInputChar = u' ';
    } else {
      afterBreak = false;
    }
  }
  for (int32_t i = 0; i < FCount && IsCollapsing(Char(i).FWhiteSpace) && Char(i).FInputChar == u' '; ++i)
    Char(i).FAddressable = false;
  for (int32_t i = FCount - 1; i >= 0 && IsCollapsing(Char(i).FWhiteSpace) && Char(i).FInputChar == u' '; --i)
    Char(i).FAddressable = false;
  // Excluded text keeps only the space it left to separate its neighbours.
  for (const TTextContentItem& item : FContent.Items)
    if (item.Excluded)
      for (int32_t i = item.First; i < item.First + item.Count; ++i)
        if (Char(i).FInputChar != u' ') Char(i).FAddressable = false;
}

// ---------------------------------------------------------------------------
// x, y, dx, dy and rotate

void TSVGTextLayoutPass::InitSVGPositions() {
  FResolveX.assign(FCount, kUnspecified);
  FResolveY.assign(FCount, kUnspecified);
  FResolveDx.assign(FCount, kUnspecified);
  FResolveDy.assign(FCount, kUnspecified);
  FIgnoreX.assign(FCount, 0);
  FIgnoreY.assign(FCount, 0);
  // Entries are in document order, ancestors first: a descendant's values
  // replace its ancestors'.
  for (const TTextContentElement& entry : FContent.Elements) {
    if (entry.Path) ResolvePathStart(entry);
    ResolveElement(entry);
  }
}

void TSVGTextLayoutPass::ResolvePathStart(const TTextContentElement& aEntry) {
  const int32_t end = aEntry.First + aEntry.Count;
  for (int32_t i = aEntry.First; i < end; ++i) {
    if (!Char(i).FAddressable) continue;
    (FHorizontal ? FResolveY : FResolveX)[i] = 0;
    Char(i).FAnchored = true;
    break;
  }
  if (!aEntry.PathGeometry) return;
  for (int32_t i = end; i < FCount; ++i) {
    if (!Char(i).FAddressable) continue;
    Char(i).FAnchored = true;
    // Text that follows on a path of its own starts at that path's start,
    // not at this path's end point.
    if (FContent.Items[FContent.CharItem[i]].PathElement >= 0) break;
    const TSVGPoint last = aEntry.PathGeometry->GetLastPoint();
    Char(i).FX = FResolveX[i] = last.X;
    Char(i).FY = FResolveY[i] = last.Y;
    break;
  }
}

void TSVGTextLayoutPass::ResolveElement(const TTextContentElement& aEntry) {
  const auto count = [](const std::vector<double>& aList) { return static_cast<int32_t>(aList.size()); };
  const int32_t end = aEntry.First + aEntry.Count;
  int32_t k = 0;
  double previousRotation = 0;
  for (int32_t i = aEntry.First; i < end; ++i) {
    TCharInfo& info = Char(i);
    if (!info.FAddressable) continue;
    const bool onPath = FContent.Items[FContent.CharItem[i]].PathElement >= 0;
    const int32_t newChunks =
        onPath ? (FHorizontal ? count(aEntry.X()) : count(aEntry.Y())) : std::max(count(aEntry.X()), count(aEntry.Y()));
    if (k < newChunks) info.FAnchored = true;
    if (!onPath) {
      const auto resolve = [&](const std::vector<double>& aAbs, const std::vector<double>& aRel,
                               std::vector<double>& aResolved, std::vector<double>& aResolvedRel) {
        if (k < count(aAbs)) {
          aResolved[i] = aAbs[k];
          if (k < count(aRel)) {
            aResolved[i] += aRel[k];
            aResolvedRel[i] = 0;
          }
        } else if (k < count(aRel)) {
          if (!IsSpecified(aResolved[i])) {
            aResolvedRel[i] = aRel[k];
          } else {
            aResolved[i] += aRel[k];
            aResolvedRel[i] = 0;
          }
        }
      };
      resolve(aEntry.X(), aEntry.Dx(), FResolveX, FResolveDx);
      resolve(aEntry.Y(), aEntry.Dy(), FResolveY, FResolveDy);
    } else {
      // Along the path the inline coordinate is a distance on the path; the
      // other one is an offset from it.
      const bool horizontal = FHorizontal;
      const std::vector<double>& along = horizontal ? aEntry.X() : aEntry.Y();
      const std::vector<double>& alongRel = horizontal ? aEntry.Dx() : aEntry.Dy();
      const std::vector<double>& across = horizontal ? aEntry.Dy() : aEntry.Dx();
      std::vector<double>& resolved = horizontal ? FResolveX : FResolveY;
      std::vector<double>& resolvedRel = horizontal ? FResolveDx : FResolveDy;
      (horizontal ? FIgnoreY : FIgnoreX)[i] = 1;
      if (k < count(across)) (horizontal ? FResolveDy : FResolveDx)[i] = across[k];
      if (info.FAnchored) {
        // A position an ancestor gave stays unless this element gives one.
        if (k < count(along)) {
          resolved[i] = along[k];
        } else if (!IsSpecified(resolved[i])) {
          // The path's start: a shift an ancestor gave before the character
          // was anchored there still moves it along the path.
          resolved[i] = IsSpecified(resolvedRel[i]) ? resolvedRel[i] : 0;
          resolvedRel[i] = 0;
        }
        if (k < count(alongRel)) {
          resolved[i] += alongRel[k];
          resolvedRel[i] = 0;
        }
      } else if (k < count(alongRel)) {
        resolvedRel[i] = alongRel[k];
      }
    }
    if (k < count(aEntry.Rotate())) {
      info.FR = aEntry.Rotate()[k];
    } else if (!aEntry.Rotate().empty() && k > 0) {
      info.FR = previousRotation;
    }
    previousRotation = info.FR;
    ++k;
  }
}

// ---------------------------------------------------------------------------
// Layout feed, glyphs and visual order

void TSVGTextLayoutPass::SelectGlyphsInLayout() {
  FLayout->SetChanged(false);
  FLayout->SetDirection(FContent.Elements[0].Direction);
  FCharMap.clear();
  FCharMap.reserve(FCount);
  // Each text chunk is shaped on its own: no kerning, ligature or joining
  // reaches across a character placed by an absolute position.
  TSVGLayoutInfo info = TSVGLayoutInfo::Init(ckGlyphsToPaths, 0);
  const auto put = [&](char16_t aChar, int32_t aCharIndex, const TTextContentElement& aElement) {
    const int32_t pos = static_cast<int32_t>(FCharMap.size());
    FLayout->SetChar(pos, aChar);
    FCharMap.push_back(aCharIndex);
    FLayout->AddFontFamily(aElement.FontFamily, pos);
    FLayout->AddFontSize(aElement.FontSize, pos);
    FLayout->AddFontStyle(aElement.FontStyle, pos);
    FLayout->AddFontStretch(aElement.FontStretch, pos);
    FLayout->AddFontWeight(aElement.FontWeight, pos);
    FLayout->AddLayoutInfo(info, pos);
  };
  for (const TTextContentItem& item : FContent.Items) {
    const TTextContentElement& element = FContent.Elements[item.Element];
    if (item.Kind == tciText) {
      for (int32_t i = item.First; i < item.First + item.Count; ++i) {
        if (!Char(i).FAddressable) continue;
        // The second half of a surrogate pair stays in its pair's chunk
        // even when a position list gives it a value of its own.
        const bool pairEnd = platform::rtl::IsLowSurrogate(Char(i).FInputChar) && !FCharMap.empty() &&
                             FCharMap.back() >= 0 &&
                             platform::rtl::IsHighSurrogate(Char(FCharMap.back()).FInputChar);
        if (Char(i).FAnchored && !FCharMap.empty() && !pairEnd) ++info.ID;
        put(LaidOutChar(Char(i).FInputChar), i, element);
      }
      continue;
    }
    const bool rtl = element.Direction == drRtl;
    if (element.UnicodeBidi == ubEmbed) {
      put(item.Kind == tciBegin ? (rtl ? 0x202B : 0x202A) : 0x202C, -1, element);
    } else if (element.UnicodeBidi == ubBidiOverride) {
      put(item.Kind == tciBegin ? (rtl ? 0x202E : 0x202D) : 0x202C, -1, element);
    }
  }
  const int32_t length = static_cast<int32_t>(FCharMap.size());
  if (FLayout->GetTextLength() < length) FLayout->SetTextLength(length);
}

void TSVGTextLayoutPass::SelectGlyphs() {
  FCache.BidiReorderInit();
  TSVGGlyphRunList& runs = FCache.GlyphRuns();
  runs.clear();
  if (!FLayout->GetChanged()) return;
  RefPtr<ISVGXMLDocument> doc = FText.GetDoc();
  FLayout->GlyphRun(dynamic_cast<ISVGFontSource*>(doc.get()), runs);
  const int32_t mapSize = static_cast<int32_t>(FCharMap.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    ISVGGlyphRun& run = *runs[r];
    const TSVGIntArray& clusters = run.GetClusterMap();
    const int32_t glyphs = static_cast<int32_t>(run.GetGlyphIndices().size());
    const auto& boxes = run.GetGlyphBoxes();
    const auto& advances = run.GetAdvances();
    int32_t previous = -1;
    const int32_t start = run.GetStartPos();
    // A glyph's box is its cell: its advance by the face's ascent and
    // descent, whatever ink it has, so that text measures as a line.
    double ascent = 0, descent = 0;
    GlyphCellExtent(run.GetFontFace().get(), run.GetFontEmSize(), ascent, descent);
    for (int32_t p = std::max(start, 0); p < std::min(start + run.GetLength(), mapSize); ++p) {
      const int32_t c = FCharMap[p];
      if (c < 0) continue;
      TCharInfo& info = Char(c);
      if (IsBidiControl(info.FInputChar)) info.FAddressable = false;
      const size_t offset = static_cast<size_t>(p - start);
      const int32_t glyph = offset < clusters.size() ? clusters[offset] : -1;
      info.FGlyphRunIndex = static_cast<int32_t>(r);
      if (glyph < 0 || glyph >= glyphs || static_cast<size_t>(glyph) >= boxes.size() ||
          static_cast<size_t>(glyph) >= advances.size()) {
        info.FGlyphIndex = -1;
        info.FAdvance = 0;
        previous = -1;
        continue;
      }
      info.FGlyphIndex = glyph;
      // A character that shares its glyph with the one before (a ligature,
      // the second half of a surrogate pair) adds no advance of its own.
      info.FMiddle = glyph == previous;
      previous = glyph;
      if (info.FMiddle) {
        info.FGlyphCount = 0;
        info.FAdvance = 0;
        info.FGlyphBox = ascent + descent > 0 ? TSVGRect::Create(0, -ascent, 0, descent) : boxes[glyph];
        continue;
      }
      // The cluster runs up to the glyph the next cluster starts with: its
      // marks and conjunct parts advance and draw with this character.
      const int32_t limit = std::min({glyphs, static_cast<int32_t>(boxes.size()), static_cast<int32_t>(advances.size())});
      int32_t clusterEnd = limit;
      for (size_t q = offset + 1; q < clusters.size(); ++q) {
        if (clusters[q] > glyph) {
          clusterEnd = std::min(clusters[q], limit);
          break;
        }
      }
      info.FGlyphCount = std::max(clusterEnd - glyph, 1);
      double advance = 0;
      for (int32_t g = glyph; g < glyph + info.FGlyphCount; ++g) advance += advances[g].X;
      info.FAdvance = advance;
      info.FGlyphBox = ascent + descent > 0 ? TSVGRect::Create(0, -ascent, advance, descent) : boxes[glyph];
    }
  }
  // Pairs of logical and visual characters, controls left out.
  const TSVGIntArray& visual = FLayout->GetBidiReorder();
  std::vector<int32_t> logicalChars, visualChars;
  for (int32_t c : FCharMap)
    if (c >= 0) logicalChars.push_back(c);
  for (int32_t p : visual)
    if (p >= 0 && p < mapSize && FCharMap[p] >= 0) visualChars.push_back(FCharMap[p]);
  if (visualChars.size() != logicalChars.size()) return;
  for (size_t k = 0; k < logicalChars.size(); ++k) FCache.SetBidiReorder(logicalChars[k], visualChars[k]);
}

// ---------------------------------------------------------------------------
// Positions

void TSVGTextLayoutPass::CalcCSSPositions() {
  FCache.CSSPositionsInit();
  const bool vertical = !IsHorizontal(FContent.Elements[0].WritingMode);
  const TSVGPoint inlineDir = vertical ? TSVGPoint{0, 1} : TSVGPoint{1, 0};
  const double orientation = vertical ? 90 : 0;
  TSVGPoint pen = FLayout->GetOrigin();
  FBaseline.assign(FCount, TSVGPoint{});
  for (int32_t i = 0; i < FCount; ++i) {
    const int32_t c = FCache.GetBidiReorder(i);
    if (c < 0 || c >= FCount || !Char(c).FAddressable) continue;
    const TTextContentElement& holder = HolderOf(c);
    // Shifts count from the text element's own baseline: a shift set on an
    // ancestor of the text does not move it.
    double shift = holder.BaselineShift - FContent.Elements[0].BaselineShift;
    if (FHasAlignment && !vertical) shift += AlignmentShift(Char(c), FContent.Items[FContent.CharItem[c]].Element);
    // Shifts run down the glyph; a vertical line turns the glyph's top to
    // the right, so there they run to the left, from the central baseline.
    if (vertical) shift = -shift - CentralBaseline(Char(c));
    FBaseline[c] = TSVGPoint{shift * inlineDir.Y, shift * inlineDir.X};
    FCache.SetCSSPosition(c, {pen.X + FBaseline[c].X, pen.Y + FBaseline[c].Y, orientation});
    const bool spaced = !Char(c).FMiddle && !IsJoiningScript(Char(c).FInputChar);
    const double step = Char(c).FAdvance + (spaced ? holder.LetterSpacing : 0);
    pen = pen + TSVGPoint{step * inlineDir.X, step * inlineDir.Y};
  }
}

// The lines of the face of a character's glyph run, in user units below
// or above its alphabetic baseline; false without a usable face.
bool TSVGTextLayoutPass::FaceLines(const TCharInfo& aInfo, TFaceLines& aLines) {
  const TSVGGlyphRunList& runs = FCache.GetGlyphRunList();
  if (aInfo.FGlyphRunIndex < 0 || aInfo.FGlyphRunIndex >= static_cast<int32_t>(runs.size())) return false;
  ISVGGlyphRun& run = *runs[aInfo.FGlyphRunIndex];
  RefPtr<ISVGFontFace> face = run.GetFontFace();
  if (!face) return false;
  TSVGFontMetrics metrics;
  face->GetMetrics(metrics);
  if (!(metrics.UnitsPerEm > 0)) return false;
  const double scale = run.GetFontEmSize() / metrics.UnitsPerEm;
  aLines.Ascent = metrics.Ascent * scale;
  aLines.Descent = std::fabs(metrics.Descent) * scale;
  aLines.XHeight = face->GetXHeight() > 0 ? face->GetXHeight() * scale : aLines.Ascent / 2;
  return true;
}

// Vertical text stands on the central baseline: half way between the
// face's ascent and descent, measured from the alphabetic baseline.
double TSVGTextLayoutPass::CentralBaseline(const TCharInfo& aInfo) {
  TFaceLines lines;
  return FaceLines(aInfo, lines) ? (lines.Ascent - lines.Descent) / 2 : 0;
}

// How far down the alphabetic baseline moves so that the line an element
// names lands where its parent's baseline was; an element inside another
// aligned one moves with it. The lines are the face's: its ascent, its
// descent, half its x-height, the middle between ascent and descent.
double TSVGTextLayoutPass::AlignmentShift(const TCharInfo& aInfo, int32_t aElement) {
  TFaceLines lines;
  if (!FaceLines(aInfo, lines)) return 0;
  const double ascent = lines.Ascent, descent = lines.Descent, xHeight = lines.XHeight;
  double shift = 0;
  // Entries come after their parents, so the walk up ends.
  for (int32_t e = aElement; e >= 0 && e < static_cast<int32_t>(FContent.Elements.size());) {
    const TTextContentElement& entry = FContent.Elements[e];
    switch (entry.Alignment) {
      case talBaseline: break;
      case talBeforeEdge: shift += ascent; break;
      case talMiddle: shift += xHeight / 2; break;
      case talCentral: shift += (ascent - descent) / 2; break;
      case talAfterEdge: shift -= descent; break;
      case talHanging: shift += ascent * 0.8; break;
      case talMathematical: shift += ascent / 2; break;
    }
    e = entry.Parent < e ? entry.Parent : -1;
  }
  return std::isfinite(shift) ? shift : 0;
}

void TSVGTextLayoutPass::AdjustPositionsDxDy() {
  TSVGPoint shift;
  for (int32_t c = 0; c < FCount; ++c) {
    TCharInfo& info = Char(c);
    if (!info.FAddressable) continue;
    if (IsSpecified(FResolveDx[c])) shift.X += FResolveDx[c];
    if (IsSpecified(FResolveDy[c])) shift.Y += FResolveDy[c];
    const TCSSPositionInfo css = FCache.GetCSSPosition(c);
    // Off the inline axis of a path the baseline shift stays an offset.
    info.FX = FIgnoreX[c] ? shift.X + FBaseline[c].X : css.X + shift.X;
    info.FY = FIgnoreY[c] ? shift.Y + FBaseline[c].Y : css.Y + shift.Y;
    info.FR += css.R;
  }
}

// Inner elements first, as their ends come: an outer textLength then
// spreads over the inner text as it was fitted.
void TSVGTextLayoutPass::ApplyTextLength() {
  // Each character's rank in visual order.
  FVisualRank.assign(static_cast<size_t>(FCount), FCount);
  for (int32_t i = 0; i < FCount; ++i) {
    const int32_t c = FCache.GetBidiReorder(i);
    if (c >= 0 && c < FCount) FVisualRank[static_cast<size_t>(c)] = i;
  }
  FGrowthTree.assign(static_cast<size_t>(FCount) + 1, 0);
  FGrowthSettled.assign(static_cast<size_t>(FCount), 0);
  for (const TTextContentItem& item : FContent.Items)
    if (item.Kind == tciEnd && FContent.Elements[item.Element].HasTextLength)
      ApplyTextLength(item.Element);
  for (int32_t c = 0; c < FCount; ++c) SettleGrowth(c);
  FVisualRank.clear();
  FGrowthTree.clear();
  FGrowthSettled.clear();
}

// The growth of a fitted element moves all the text after it. Text of many
// fitted spans (a converted page sets a length on every line) would move
// the rest of the text once per span; the moves are summed in a tree
// instead and a character takes its sum when it is next read.
void TSVGTextLayoutPass::AddGrowthFrom(int32_t aFirst, double aGrowth) {
  for (auto i = static_cast<size_t>(aFirst) + 1; i < FGrowthTree.size(); i += i & (~i + 1)) FGrowthTree[i] += aGrowth;
}

void TSVGTextLayoutPass::SettleGrowth(int32_t aChar) {
  double growth = 0;
  for (auto i = static_cast<size_t>(aChar) + 1; i > 0; i -= i & (~i + 1)) growth += FGrowthTree[i];
  double& settled = FGrowthSettled[static_cast<size_t>(aChar)];
  if (growth == settled) return;
  if (Char(aChar).FAddressable) (FHorizontal ? Char(aChar).FX : Char(aChar).FY) += growth - settled;
  settled = growth;
}

std::vector<int32_t> TSVGTextLayoutPass::FittedDescendants(int32_t aElement) const {
  const TTextContentElement& entry = FContent.Elements[static_cast<size_t>(aElement)];
  const int32_t end = entry.First + entry.Count;
  std::vector<int32_t> owner(static_cast<size_t>(entry.Count), -1);
  // Elements come in document order and their characters nest, so the
  // descendants are the elements that follow and start inside this one.
  for (size_t e = static_cast<size_t>(aElement) + 1; e < FContent.Elements.size(); ++e) {
    const TTextContentElement& d = FContent.Elements[e];
    if (d.First >= end) break;
    if (!d.HasTextLength || d.Count <= 0 || d.First < entry.First) continue;
    const auto first = static_cast<size_t>(d.First - entry.First);
    // Inside a descendant already fitted: that one moves it.
    if (owner[first] != -1) continue;
    const size_t last = std::min(owner.size(), first + static_cast<size_t>(d.Count));
    std::fill(owner.begin() + static_cast<std::ptrdiff_t>(first), owner.begin() + static_cast<std::ptrdiff_t>(last),
              static_cast<int32_t>(e));
  }
  return owner;
}

void TSVGTextLayoutPass::ApplyTextLength(int32_t aElement) {
  const TTextContentElement& entry = FContent.Elements[static_cast<size_t>(aElement)];
  const int32_t end = entry.First + entry.Count;
  // A descendant with a length of its own was fitted before this element:
  // spacing moves it as one piece and opens no gaps inside it.
  const std::vector<int32_t> owner = FittedDescendants(aElement);
  const auto ownerOf = [&](int32_t c) { return owner[static_cast<size_t>(c - entry.First)]; };
  for (int32_t c = entry.First; c < end; ++c) SettleGrowth(c);
  double low = 4294967295.0, high = -4294967295.0;
  int32_t n = 0, chunks = 0;
  std::unordered_set<int32_t> counted;
  for (int32_t c = entry.First; c < end; ++c) {
    const TCharInfo& info = Char(c);
    if (!info.FAddressable) continue;
    if (info.FAnchored || chunks == 0) ++chunks;
    const double p = FHorizontal ? info.FX : info.FY;
    low = std::min({low, p, p + info.FAdvance});
    high = std::max({high, p, p + info.FAdvance});
    // The gaps open between typographic characters: a mark or the rest of
    // a ligature goes with the character it continues.
    if (ownerOf(c) != -1) {
      if (counted.insert(ownerOf(c)).second) ++n;
    } else if (!info.FMiddle) {
      ++n;
    }
  }
  // A length given for text of several chunks has no single run to fit.
  if (n == 0 || chunks > 1) return;
  const double width = high - low;
  // The last character ends at the given length: the difference is spread
  // over the gaps between characters.
  const double delta = n > 1 ? (entry.TextLength - width) / (n - 1) : 0;
  const double scale = width != 0 ? entry.TextLength / width : 1;
  // The gaps open in visual order, so right-to-left text spreads the same
  // way as left-to-right text.
  if (entry.LengthAdjust == laSpacingAndGlyphs) {
    // Glyphs and the space between them stretch alike; a glyph stretches
    // along its own advance, which vertical text turns down the page.
    for (int32_t c = entry.First; c < end; ++c) {
      TCharInfo& info = Char(c);
      if (!info.FAddressable) continue;
      double& p = FHorizontal ? info.FX : info.FY;
      p = low + (p - low) * scale;
      info.FXAdjust = scale;
    }
  } else {
    // A gap opens before each typographic character but the first, in
    // visual order; the characters that continue one (its marks, the rest
    // of a ligature) move with it, wherever the bidi order puts them.
    std::vector<double> offsets(static_cast<size_t>(end - entry.First), 0);
    std::unordered_map<int32_t, double> pieceOffsets;
    std::vector<int32_t> visual;
    for (int32_t c = entry.First; c < end; ++c)
      if (Char(c).FAddressable && FVisualRank[static_cast<size_t>(c)] < FCount) visual.push_back(c);
    std::sort(visual.begin(), visual.end(), [this](int32_t a, int32_t b) {
      return FVisualRank[static_cast<size_t>(a)] < FVisualRank[static_cast<size_t>(b)];
    });
    double offset = 0;
    bool first = true;
    for (const int32_t c : visual) {
      if (ownerOf(c) != -1) {
        if (pieceOffsets.contains(ownerOf(c))) continue;
      } else if (Char(c).FMiddle) {
        continue;
      }
      if (!first) offset += delta;
      first = false;
      if (ownerOf(c) != -1)
        pieceOffsets.emplace(ownerOf(c), offset);
      else
        offsets[static_cast<size_t>(c - entry.First)] = offset;
    }
    double started = 0;
    for (int32_t c = entry.First; c < end; ++c) {
      TCharInfo& info = Char(c);
      if (!info.FAddressable) continue;
      if (ownerOf(c) != -1) {
        (FHorizontal ? info.FX : info.FY) += pieceOffsets[ownerOf(c)];
        continue;
      }
      if (!info.FMiddle) started = offsets[static_cast<size_t>(c - entry.First)];
      (FHorizontal ? info.FX : info.FY) += started;
    }
  }
  // The text after the element moves with it instead of running into it (or
  // leaving a gap where it shrank); an absolute position further on places
  // its chunk anew all the same. Added spacing follows every character of
  // the element, its last one included, so the text after a spaced element
  // keeps one more gap from it; stretched glyphs end at the given length.
  if (FContent.Elements[0].Direction != drLtr) return;
  const double growth = entry.LengthAdjust == laSpacingAndGlyphs ? entry.TextLength - width
                        : n > 1                                  ? delta * n
                                                                 : 0;
  if (end < FCount) AddGrowthFrom(end, growth);
}

void TSVGTextLayoutPass::AdjustPositionsXY() {
  TSVGPoint delta;
  bool passAnchor = false;
  // Each character's rank in visual order.
  std::vector<int32_t> visualRank(static_cast<size_t>(FCount), FCount);
  for (int32_t i = 0; i < FCount; ++i) {
    const int32_t c = FCache.GetBidiReorder(i);
    if (c >= 0 && c < FCount) visualRank[static_cast<size_t>(c)] = i;
  }
  for (int32_t c = 0; c < FCount; ++c) {
    TCharInfo& info = Char(c);
    if (!info.FAddressable) continue;
    if (passAnchor && !info.FMiddle) {
      info.FAnchored = true;
      passAnchor = false;
    }
    // An absolute position places the baseline; a shifted character stays
    // shifted from it.
    if (IsSpecified(FResolveX[c])) delta.X = FResolveX[c] - (ChunkStart(c, true, visualRank) - FBaseline[c].X);
    if (IsSpecified(FResolveY[c])) delta.Y = FResolveY[c] - (ChunkStart(c, false, visualRank) - FBaseline[c].Y);
    if (!FIgnoreX[c]) info.FX += delta.X;
    if (!FIgnoreY[c]) info.FY += delta.Y;
    if (info.FMiddle && info.FAnchored) {
      info.FAnchored = false;
      passAnchor = true;
    }
  }
}

// In a left-to-right paragraph an absolute position along the line places
// the start edge of the chunk it starts (its left edge, its top in vertical
// text), where its visually first character stands: a chunk that begins
// with a right-to-left run does not begin at its first character, while
// one that begins left to right does even where dx or a negative
// letter-spacing moves later characters back past it. aAlongX tells which
// coordinate is asked for; across the line the first character's own one
// counts.
double TSVGTextLayoutPass::ChunkStart(int32_t aFirst, bool aAlongX, const std::vector<int32_t>& aVisualRank) {
  const TCharInfo& first = Char(aFirst);
  const double own = aAlongX ? first.FX : first.FY;
  if (FHorizontal != aAlongX || !first.FAnchored || FContent.Elements[0].Direction != drLtr) return own;
  const std::vector<char>& ignored = aAlongX ? FIgnoreX : FIgnoreY;
  double start = own;
  int32_t rank = aVisualRank[static_cast<size_t>(aFirst)];
  for (int32_t c = aFirst + 1; c < FCount && !Char(c).FAnchored; ++c) {
    if (!Char(c).FAddressable || ignored[c] || aVisualRank[static_cast<size_t>(c)] >= rank) continue;
    rank = aVisualRank[static_cast<size_t>(c)];
    start = aAlongX ? Char(c).FX : Char(c).FY;
  }
  return start;
}

void TSVGTextLayoutPass::ApplyAnchoring() {
  int32_t chunkStart = 0;
  TSVGTextAnchor anchor = FContent.Elements[0].TextAnchor;
  TSVGDirection direction = FContent.Elements[0].Direction;
  for (int32_t c = 0; c < FCount; ++c) {
    if (!Char(c).FAnchored) continue;
    ApplyTextAnchor(chunkStart, c - 1, anchor, direction);
    chunkStart = c;
    anchor = HolderOf(c).TextAnchor;
    direction = HolderOf(c).Direction;
  }
  ApplyTextAnchor(chunkStart, FCount - 1, anchor, direction);
}

// Where the chunk's start edge goes: the absolute position given to its
// first character, the text's origin (moved by the first character's dx or
// dy) for the first chunk, else where the first character stands. In a
// right-to-left chunk the first character is not the one the pen started
// with, so its own position is no anchor.
double TSVGTextLayoutPass::AnchorPoint(int32_t aFirst, double aPosition) {
  const std::vector<double>& resolved = FHorizontal ? FResolveX : FResolveY;
  if (IsSpecified(resolved[aFirst])) return resolved[aFirst];
  bool first = true;
  for (int32_t c = 0; c < aFirst && first; ++c) first = !Char(c).FAddressable;
  if (!first) return aPosition;
  const TSVGPoint origin = FLayout->GetOrigin();
  const double shift = (FHorizontal ? FResolveDx : FResolveDy)[aFirst];
  return (FHorizontal ? origin.X : origin.Y) + (IsSpecified(shift) ? shift : 0);
}

void TSVGTextLayoutPass::ApplyTextAnchor(int32_t aFirst, int32_t aLast, TSVGTextAnchor aAnchor,
                                     TSVGDirection aDirection) {
  double low = std::numeric_limits<double>::infinity(), high = -low, start = 0;
  bool any = false;
  int32_t last = -1;
  for (int32_t c = aLast; c >= aFirst && last < 0; --c)
    if (Char(c).FAddressable) last = c;
  for (int32_t c = aFirst; c <= aLast; ++c) {
    const TCharInfo& info = Char(c);
    if (!info.FAddressable) continue;
    const double p = FHorizontal ? info.FX : info.FY;
    if (!any) start = AnchorPoint(c, p);
    any = true;
    // A glyph stretched by textLength covers its stretched advance.
    double advance = info.FAdvance * info.FXAdjust;
    // A negative letter-spacing pulls the next character back over this
    // one: the chunk then reaches as far as its advances do, not as far as
    // the glyph it overlaps. No spacing follows the chunk's last character.
    const double spacing = HolderOf(c).LetterSpacing;
    if (spacing < 0 && c != last && aDirection == drLtr && !info.FMiddle && !IsJoiningScript(info.FInputChar))
      advance += spacing;
    low = std::min({low, p, p + advance});
    high = std::max({high, p, p + advance});
  }
  if (!any) return;
  const double shift = AnchorShift(aAnchor, aDirection, start, low, high);
  for (int32_t c = aFirst; c <= aLast; ++c) (FHorizontal ? Char(c).FX : Char(c).FY) += shift;
}

void TSVGTextLayoutPass::PositionOnPath() {
  for (const TTextContentItem& item : FContent.Items) {
    if (item.Kind != tciText || item.PathElement < 0) continue;
    const TTextContentElement& pathEntry = FContent.Elements[item.PathElement];
    if (!pathEntry.PathGeometry) continue;
    const TSVGTextPathGeometry& geometry = *pathEntry.PathGeometry;
    const double length = geometry.GetLength();
    const double offset = pathEntry.PathOffset;
    const bool closed = pathEntry.Path->GetIsClosed();
    const TTextContentElement& holder = FContent.Elements[item.Element];
    // The text's writing mode decides for every text node: vertical text
    // runs down its path instead of piling up where it starts.
    const bool horizontal = FHorizontal;
    const TCharInfo* previous = nullptr;
    for (int32_t c = item.First; c < item.First + item.Count; ++c) {
      TCharInfo& info = Char(c);
      if (!info.FAddressable || info.FGlyphIndex < 0) continue;
      if (info.FMiddle && previous) {
        info.FX = previous->FX;
        info.FY = previous->FY;
        info.FR = previous->FR;
        info.FHidden = previous->FHidden;
        continue;
      }
      previous = &info;
      // The middle of the glyph as drawn: stretched glyphs are wider.
      const double half = info.FAdvance * info.FXAdjust / 2;
      double mid = (horizontal ? info.FX : info.FY) + half + offset;
      if (!std::isfinite(mid)) {
        info.FHidden = true;
        continue;
      }
      if (!closed) {
        info.FHidden = mid < 0 || mid > length;
      } else {
        const double m = mid - offset;
        double low = 0, high = length;
        if (holder.TextAnchor == taMiddle) {
          low = -length / 2, high = length / 2;
        } else if ((holder.TextAnchor == taStart) != (holder.Direction == drLtr)) {
          low = -length, high = 0;
        }
        info.FHidden = m < low || m > high;
        // Around a closed path the distance wraps.
        if (length > 0) mid = std::fmod(std::fmod(mid, length) + length, length);
      }
      if (info.FHidden) continue;
      TSVGPoint point, tangent;
      geometry.PointAt(mid, point, tangent);
      const double norm = std::hypot(tangent.X, tangent.Y);
      if (norm > 0) tangent = TSVGPoint{tangent.X / norm, tangent.Y / norm};
      else tangent = TSVGPoint{1, 0};
      const TSVGPoint normal = horizontal ? TSVGPoint{-tangent.Y, tangent.X} : TSVGPoint{tangent.Y, -tangent.X};
      const double across = horizontal ? info.FY : info.FX;
      info.FX = point.X - half * tangent.X + across * normal.X;
      info.FY = point.Y - half * tangent.Y + across * normal.Y;
      // The path's direction replaces the inline direction, which vertical
      // text had already turned its glyphs to.
      info.FR += std::atan2(tangent.Y, tangent.X) * 180 / std::numbers::pi - (horizontal ? 0 : 90);
    }
  }
}

}  // namespace vekt
