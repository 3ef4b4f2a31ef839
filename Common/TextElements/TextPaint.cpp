// Painting of a laid-out text: per chunk the glyph outlines as one path
// list and the decorations as closed bands, filled and stroked through the
// root's paint servers; SVG-font glyphs that hold graphics paint them too.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Culling.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Text/DecorationBand.h"
#include "Common/TextElements/Text.h"

namespace vekt {

namespace {

// The graphics an SVG-font glyph holds, painted under the glyph matrix.
void PaintGlyphGraphics(ISVGRoot* aRoot, const TSVGGlyphVisit& aGlyph, const TSVGClusterGlyph& aClusterGlyph) {
  RefPtr<ISVGFontFace> face = aGlyph.Run->GetFontFace();
  auto* svgFace = dynamic_cast<ISVGFontFaceSVG*>(face.get());
  if (!svgFace) return;
  const TSVGIntArray& indices = aGlyph.Run->GetGlyphIndices();
  RefPtr<ISVGGlyph> glyph = svgFace->GetGlyph(indices[aClusterGlyph.Index]);
  auto* object = dynamic_cast<ISVGObject*>(glyph.get());
  auto* node = dynamic_cast<platform::xml::IXMLNode*>(glyph.get());
  if (!object || !node || !node->GetHasChildNodes()) return;
  TSVGRenderStateScope state(aRoot, {rspCTM, rspRCMatrix});
  aRoot->CTMMultiply(
      TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(aGlyph.Scale.X, aGlyph.Scale.Y), aClusterGlyph.Matrix));
  object->PaintChildren(aRoot, true);
}

// The routines the paint servers call to fill and stroke, once their
// brush is set, the glyph outlines of a chunk and a decoration band.
void FillGlyphs(ISVGRenderContext* aRC, ISVGPathDataList* aGlyphs) { aRC->FillPath(aGlyphs); }
void StrokeGlyphs(ISVGRenderContext* aRC, ISVGPathDataList* aGlyphs) { aRC->DrawPath(aGlyphs); }
void FillDecoration(ISVGRenderContext* aRC, ISVGPathData* aBand) { aRC->FillPath(aBand); }
void StrokeDecoration(ISVGRenderContext* aRC, ISVGPathData* aBand) { aRC->DrawPath(aBand); }

// What the culling of glyphs needs of an outline: the box of its points
// and control points, and whether it has a curve.
struct TGlyphOutlineBox {
  TSVGRect Box = TSVGRect::CreateUndefined();
  bool Curved = false;
  // An arc, whose box the points do not give: never left out.
  bool Unbounded = false;
};

class TOutlineBoxSink : public TInterfacedObject, public virtual ISVGPathDataSink {
 public:
  explicit TOutlineBoxSink(TGlyphOutlineBox& aResult) : FResult(aResult) {}
  void BeginFigure() override {}
  void EndFigure() override {}
  void MoveTo(const TSVGPoint& aP) override { Add(aP); }
  void LineTo(const TSVGPoint& aP) override { Add(aP); }
  void CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) override {
    FResult.Curved = true;
    Add(aCP1);
    Add(aCP2);
    Add(aP2);
  }
  void ClosePath(bool) override {}
  void AddQuadCurve(const TSVGPoint& aP1, const TSVGPoint& aCP, const TSVGPoint& aP2) override {
    FResult.Curved = true;
    Add(aP1);
    Add(aCP);
    Add(aP2);
  }
  void AddArc(const TSVGPoint&, const TSVGPoint&, double, bool, bool, const TSVGPoint&) override {
    FResult.Curved = true;
    FResult.Unbounded = true;
  }

 private:
  void Add(const TSVGPoint& aP) {
    TSVGRect& box = FResult.Box;
    if (RectIsUndefined(box)) {
      box = TSVGRect::Create(aP.X, aP.Y, aP.X, aP.Y);
      return;
    }
    box.Left = std::min(box.Left, aP.X);
    box.Top = std::min(box.Top, aP.Y);
    box.Right = std::max(box.Right, aP.X);
    box.Bottom = std::max(box.Bottom, aP.Y);
  }
  TGlyphOutlineBox& FResult;
};

// Outline boxes of the glyphs of one paint, each made once per face, size
// and glyph: a long text repeats a few glyphs many times.
class TGlyphOutlineBoxes {
 public:
  const TGlyphOutlineBox& Get(ISVGGlyphRun& aRun, ISVGFontFace* aFace, int32_t aGlyph) {
    const TKey key{aFace, aRun.GetFontEmSize(), aGlyph};
    auto found = FBoxes.find(key);
    if (found != FBoxes.end()) return found->second;
    TGlyphOutlineBox& box = FBoxes[key];
    RefPtr<TOutlineBoxSink> sink = MakeRef<TOutlineBoxSink>(box);
    aRun.AddOutline(aGlyph, sink.get(), TSVGMatrix::CreateIdentity());
    return box;
  }

 private:
  struct TKey {
    ISVGFontFace* Face;
    double EmSize;
    int32_t Glyph;
    bool operator==(const TKey& aOther) const {
      return Face == aOther.Face && Glyph == aOther.Glyph && std::memcmp(&EmSize, &aOther.EmSize, sizeof EmSize) == 0;
    }
  };
  struct THash {
    size_t operator()(const TKey& aKey) const {
      uint64_t bits;
      std::memcpy(&bits, &aKey.EmSize, sizeof bits);
      return std::hash<const void*>()(aKey.Face) ^ std::hash<uint64_t>()(bits * 31 + static_cast<uint32_t>(aKey.Glyph));
    }
  };
  std::unordered_map<TKey, TGlyphOutlineBox, THash> FBoxes;
};

// Where the glyphs of a laid-out text start, to tell whether a glyph follows
// right after the letter-spacing gap of another.
class TGlyphStarts {
 public:
  explicit TGlyphStarts(TSVGObjectCacheText& aCache) {
    for (int32_t c = 0; c < aCache.GetCharInfoCount(); ++c) {
      const TCharInfo* info = aCache.GetCharInfo(c);
      if (!info || !info->FAddressable || info->FGlyphIndex < 0 || info->FHidden || info->FMiddle) continue;
      FStarts.push_back(TSVGPoint{info->FX, info->FY});
    }
    std::sort(FStarts.begin(), FStarts.end(), [](const TSVGPoint& aA, const TSVGPoint& aB) { return aA.X < aB.X; });
  }

  bool Contains(const TSVGPoint& aPoint) const {
    const double tolerance = 1e-6 * std::max(1.0, std::fabs(aPoint.X) + std::fabs(aPoint.Y));
    auto it = std::lower_bound(FStarts.begin(), FStarts.end(), aPoint.X - tolerance,
                               [](const TSVGPoint& aStart, double aX) { return aStart.X < aX; });
    for (; it != FStarts.end() && it->X <= aPoint.X + tolerance; ++it)
      if (std::fabs(it->Y - aPoint.Y) <= tolerance) return true;
    return false;
  }

 private:
  std::vector<TSVGPoint> FStarts;
};

// The glyphs of a laid-out text in the order they stand along the line,
// for decorations that reach from one text node to the next. Bidi
// reordering can put a glyph of another node between two glyphs of one: a
// band drawn over both would cover that glyph too, and twice where that
// node draws its own band.
class TGlyphNeighbours {
 public:
  explicit TGlyphNeighbours(TSVGObjectCacheText& aCache) : FContent(aCache.Content()) {
    const int32_t count = aCache.GetCharInfoCount();
    FRun.assign(static_cast<size_t>(count), -1);
    FNext.assign(static_cast<size_t>(count), -1);
    FAddressableFrom.assign(static_cast<size_t>(count) + 1, count);
    for (int32_t c = count - 1; c >= 0; --c) {
      const auto at = static_cast<size_t>(c);
      FAddressableFrom[at] = aCache.GetCharInfo(c)->FAddressable ? c : FAddressableFrom[at + 1];
    }
    std::vector<int32_t> chunk(static_cast<size_t>(count), 0);
    int32_t chunks = 0;
    for (int32_t c = 0; c < count; ++c) {
      const TCharInfo* info = aCache.GetCharInfo(c);
      if (info->FAddressable && info->FAnchored) ++chunks;
      chunk[static_cast<size_t>(c)] = chunks;
    }
    int32_t previous = -1, run = -1;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t c = aCache.GetBidiReorder(i);
      if (c < 0 || c >= count || static_cast<size_t>(c) >= FContent.CharItem.size()) continue;
      const TCharInfo* info = aCache.GetCharInfo(c);
      if (!info->FAddressable || info->FGlyphIndex < 0 || info->FHidden || info->FMiddle) continue;
      const bool sameChunk = previous >= 0 && chunk[static_cast<size_t>(previous)] == chunk[static_cast<size_t>(c)];
      if (!sameChunk || Item(previous) != Item(c)) ++run;
      FRun[static_cast<size_t>(c)] = run;
      if (sameChunk) FNext[static_cast<size_t>(previous)] = c;
      previous = c;
    }
  }

  // Whether the glyphs of two characters of one text node stand together,
  // with no glyph of another node between them.
  bool Together(int32_t aA, int32_t aB) const { return Run(aA) >= 0 && Run(aA) == Run(aB); }

  // Whether another glyph follows the character's glyph in its chunk.
  bool HasNext(int32_t aChar) const {
    return aChar >= 0 && static_cast<size_t>(aChar) < FNext.size() && FNext[static_cast<size_t>(aChar)] >= 0;
  }

  // The glyph of another text node that follows the character's glyph in
  // its chunk, when the decoration aFlag goes on over it; -1 otherwise.
  // A gap that the node opens with a shift of its own (its first dx or
  // dy) is left open.
  int32_t DecoratedNext(int32_t aChar, uint8_t aFlag) const {
    if (aChar < 0 || static_cast<size_t>(aChar) >= FNext.size()) return -1;
    const int32_t next = FNext[static_cast<size_t>(aChar)];
    if (next < 0 || Item(next) == Item(aChar)) return -1;
    const int32_t holder = FContent.Items[static_cast<size_t>(Item(next))].Element;
    if (!(FContent.Elements[static_cast<size_t>(holder)].Decorations & aFlag)) return -1;
    for (int32_t e = holder; e >= 0; e = FContent.Elements[static_cast<size_t>(e)].Parent) {
      const TTextContentElement& element = FContent.Elements[static_cast<size_t>(e)];
      if (element.First < 0 || element.First > next || FAddressableFrom[static_cast<size_t>(element.First)] != next)
        break;
      if ((!element.Dx().empty() && element.Dx()[0] != 0) || (!element.Dy().empty() && element.Dy()[0] != 0))
        return -1;
      if (element.Parent >= e) break;
    }
    return next;
  }

 private:
  int32_t Item(int32_t aChar) const { return FContent.CharItem[static_cast<size_t>(aChar)]; }
  int32_t Run(int32_t aChar) const {
    return aChar >= 0 && static_cast<size_t>(aChar) < FRun.size() ? FRun[static_cast<size_t>(aChar)] : -1;
  }

  const TTextContent& FContent;
  // Per character: the stretch of glyphs of one node in one chunk its
  // glyph stands in, and the character whose glyph follows in the chunk.
  std::vector<int32_t> FRun;
  std::vector<int32_t> FNext;
  // Per character: the first addressable character from it on.
  std::vector<int32_t> FAddressableFrom;
};

// How far along a glyph's line the point lies, in the glyph's units; NaN
// when the point lies off the line.
double AlongLine(const TSVGMatrix& aLine, double aX, double aY) {
  const double dx = aX - aLine.m31, dy = aY - aLine.m32;
  const double norm2 = aLine.m11 * aLine.m11 + aLine.m12 * aLine.m12;
  if (!(norm2 > 0)) return std::numeric_limits<double>::quiet_NaN();
  const double across = std::fabs(dx * aLine.m12 - dy * aLine.m11) / std::sqrt(norm2);
  const double tolerance = 1e-6 * std::max(1.0, std::fabs(aX) + std::fabs(aY));
  if (!(across <= tolerance)) return std::numeric_limits<double>::quiet_NaN();
  return (dx * aLine.m11 + dy * aLine.m12) / norm2;
}

}  // namespace

TSVGRect TSVGText::PaintedBounds(ISVGRoot* aRoot, const TSVGMatrix* aCTM) {
  TSVGRect bounds = TSVGRect::CreateUndefined();
  TGlyphOutlineBoxes outlineBoxes;
  const auto add = [&](TSVGRect aBox, double aReach, const TSVGMatrix& aMatrix) {
    if (RectIsUndefined(aBox)) return;
    aBox.Inflate(aReach, aReach);
    bounds = SVGRectUnion(bounds, TransformRect(aBox, aCTM ? TSVGMatrix::Multiply(aMatrix, *aCTM) : aMatrix));
  };
  // The chunk callback makes the holder's style current, so that the
  // stroke read is the one each glyph is drawn with.
  const TProcChunk holderStyle = [] {};
  RenderGlyphs(aRoot, holderStyle, [&](const TSVGGlyphVisit& aGlyph) {
    const double reach = StrokeReach(aRoot);
    add(aGlyph.Info->FGlyphBox, reach, aGlyph.Matrix);
    RefPtr<ISVGFontFace> face = aGlyph.Run->GetFontFace();
    if (!face) return;
    for (const TSVGClusterGlyph& clusterGlyph : aGlyph.Glyphs) {
      const int32_t index = aGlyph.Run->GetGlyphIndices()[clusterGlyph.Index];
      const TGlyphOutlineBox& box = outlineBoxes.Get(*aGlyph.Run, face.get(), index);
      if (!box.Unbounded) add(box.Box, reach, clusterGlyph.Matrix);
    }
  }, nullptr);
  return bounds;
}

void TSVGText::PaintText(ISVGRoot* aRoot, bool) {
  RefPtr<ISVGPathDataList> glyphs = aRoot->CreatePathDataList();
  RefPtr<ISVGPathData> band = aRoot->CreatePathData();
  if (!glyphs || !band) return;
  CalcGlyphPositions(aRoot);
  const TSVGRect boundsRect = GlyphBounds(aRoot, nullptr);
  std::array<std::vector<TSVGPoint>, 3> decorations;  // underline, overline, line-through
  // Per decoration: where in its corners each stretch of glyphs that stand
  // together starts, and the character that added the last corners.
  std::array<std::vector<size_t>, 3> stretches;
  std::array<int32_t, 3> lastDecorated{-1, -1, -1};
  const auto paint = [&](auto* aGeometry, auto aFill, auto aStroke) {
    aRoot->PaintServerFill(this, boundsRect, [=](ISVGRenderContext* aRC) { aFill(aRC, aGeometry); });
    aRoot->PaintServerStroke(this, boundsRect, [=](ISVGRenderContext* aRC) { aStroke(aRC, aGeometry); });
  };
  const TTextContentElement* holder = nullptr;
  const std::vector<TTextContentElement>& elements = CurCacheText().Content().Elements;
  const bool vertical =
      !elements.empty() && (elements[0].WritingMode == wmTb || elements[0].WritingMode == wmTbRl);
  const bool spaced =
      std::any_of(elements.begin(), elements.end(), [](const TTextContentElement& aE) { return aE.LetterSpacing != 0; });
  std::optional<TGlyphStarts> starts;
  if (spaced) starts.emplace(CurCacheText());
  const bool decorated =
      std::any_of(elements.begin(), elements.end(), [](const TTextContentElement& aE) { return aE.Decorations != 0; });
  std::optional<TGlyphNeighbours> neighbours;
  if (decorated) neighbours.emplace(CurCacheText());
  // A decoration is painted with the style of the element that declared it.
  const auto paintBand = [&](int aKind) {
    const std::vector<TSVGPoint>& points = decorations[aKind];
    if (points.empty() || !holder) return;
    band->Clear();
    if (auto* sink = dynamic_cast<ISVGPathDataSink*>(band.get())) {
      const std::vector<size_t>& firsts = stretches[aKind];
      for (size_t s = 0; s < firsts.size(); ++s) {
        const size_t end = s + 1 < firsts.size() ? firsts[s + 1] : points.size();
        AddDecorationBand(*sink, std::span<const TSVGPoint>(points).subspan(firsts[s], end - firsts[s]));
      }
    }
    const int32_t owner = holder->DecorationOwner[aKind];
    TSVGRenderStateScope style(aRoot, {rspCSA});
    TSVGRenderState& state = aRoot->GetRenderState();
    const TTextContentElement* ownerEntry =
        owner >= 0 && owner < static_cast<int32_t>(elements.size()) ? &elements[owner] : nullptr;
    TValueScope partStyle(state.TextPartStyleOf, ownerEntry && ownerEntry->Element != this
                                                     ? static_cast<const ISVGObject*>(this)
                                                     : state.TextPartStyleOf);
    if (ownerEntry && ownerEntry->Style) aRoot->CSARestore(*ownerEntry->Style);
    paint(band.get(), FillDecoration, StrokeDecoration);
  };
  // Glyphs whose outline box, with all the stroke adds, lies outside the
  // clip are left out. A chunk drawn in part keeps one of them when it
  // would be left with one glyph, or with none that has a curve: one path
  // is filled apart from a group, and a path of straight edges alone by
  // another rasteriser, and the edge pixels of either differ.
  const TSVGCullTest cull(aRoot);
  TGlyphOutlineBoxes outlineBoxes;
  double reach = 0;
  ISVGGlyphRun* lastRun = nullptr;
  ISVGFontFace* face = nullptr;
  bool cullRun = false;
  struct TLeftOut {
    ISVGGlyphRun* Run = nullptr;
    int32_t Glyph = 0;
    TSVGMatrix Matrix;
    bool Curved = false;
  };
  TLeftOut leftOut;
  int kept = 0;
  bool keptCurved = false;
  const auto addOutline = [&](ISVGGlyphRun* aRun, int32_t aGlyph, const TSVGMatrix& aMatrix) {
    RefPtr<ISVGPathData> outline = glyphs->CreatePathData();
    if (auto* sink = dynamic_cast<ISVGPathDataSink*>(outline.get())) {
      aRun->AddOutline(aGlyph, sink, aMatrix);
      if (outline->GetCount() > 0) glyphs->Add(outline.get());
    }
  };
  // Whether the glyph is left out; aCurved tells whether its outline has a
  // curve and aEmpty whether it has none at all, when the test knows.
  const auto culled = [&](const TSVGGlyphVisit& aGlyph, int32_t aIndex, const TSVGMatrix& aMatrix, bool& aCurved,
                          bool& aEmpty) {
    aCurved = aEmpty = false;
    if (aGlyph.Run != lastRun) {
      lastRun = aGlyph.Run;
      RefPtr<ISVGFontFace> runFace = aGlyph.Run->GetFontFace();
      face = runFace.get();
      // The glyphs of an SVG font may hold graphics of their own.
      cullRun = cull.Active() && face && !dynamic_cast<ISVGFontFaceSVG*>(face);
    }
    if (!cullRun) return false;
    const TGlyphOutlineBox& box = outlineBoxes.Get(*aGlyph.Run, face, aIndex);
    aCurved = box.Curved;
    if (box.Unbounded) return false;
    // An empty outline draws nothing either way.
    aEmpty = RectIsUndefined(box.Box);
    if (aEmpty) return true;
    return cull.Outside(box.Box, aMatrix, reach);
  };
  const auto chunkStart = [&] {
    for (auto& points : decorations) points.clear();
    for (auto& firsts : stretches) firsts.clear();
    lastDecorated = {-1, -1, -1};
    glyphs->Clear();
    reach = StrokeReach(aRoot);
    leftOut = TLeftOut{};
    kept = 0;
    keptCurved = false;
  };
  const auto glyph = [&](const TSVGGlyphVisit& aGlyph) {
    // The style of the element holding the glyph is current: a hidden
    // tspan keeps its place in the line but draws neither glyphs nor
    // decorations.
    if (aRoot->GetCSA()->GetVisibility() != vbVisible) return;
    const TSVGFontMetrics& metrics = *aGlyph.Metrics;
    holder = aGlyph.Holder;
    const uint8_t flags = aGlyph.Holder->Decorations;
    // Positions and thicknesses are in font units, scaled to the glyph.
    // Along a bent path each glyph's stretch turns with the glyph, so the
    // letter-spacing after it is covered by its own stretch: the next one
    // then starts where it ends and the band runs on unbroken. On a
    // straight line the band of one text node bridges such gaps by itself;
    // a glyph that the next text node's glyph follows right after the gap
    // covers it too, so that a tspan does not break the line. The last
    // glyph on a path has no gap to cover: the band ends with it, as on a
    // line.
    const int32_t self = aGlyph.Info->FCharIndex;
    double length = aGlyph.Info->FAdvance;
    const double spacing = aGlyph.Holder->LetterSpacing;
    if (spacing != 0 && aGlyph.Info->FXAdjust > 0) {
      const double spaced = length + spacing / aGlyph.Info->FXAdjust;
      const bool followed = aGlyph.OnPath
                                ? !neighbours || neighbours->HasNext(self)
                                : starts && starts->Contains(TSVGMatrix::Multiply(TSVGPoint{spaced, 0}, aGlyph.Line));
      if (followed) length = std::max(0.0, spaced);
    }
    const auto corners = [&](int aKind, double aPosition, double aThickness) {
      std::vector<TSVGPoint>& points = decorations[aKind];
      // A glyph apart from the last one of its node starts a stretch of its own.
      if (lastDecorated[aKind] < 0 || !neighbours || !neighbours->Together(lastDecorated[aKind], self))
        stretches[aKind].push_back(points.size());
      lastDecorated[aKind] = self;
      // The band runs on to the next node's glyph on the line when that one
      // carries the decoration too: a gap that dx or textLength opened
      // between the glyphs is covered as inside one text node.
      double reach = length;
      if (!aGlyph.OnPath && neighbours) {
        const int32_t next = neighbours->DecoratedNext(self, static_cast<uint8_t>(1 << aKind));
        if (const TCharInfo* info = next >= 0 ? CurCacheText().GetCharInfo(next) : nullptr) {
          const double along = AlongLine(aGlyph.Line, info->FX, info->FY);
          if (along > reach && std::isfinite(along)) reach = along;
        }
      }
      AddDecorationCorners(points, reach, aPosition * aGlyph.Scale.Y, aThickness * aGlyph.Scale.Y, aGlyph.Line);
    };
    if (vertical) {
      // Vertical text stands on its central line; a decoration runs along
      // the column beside it: the underline at the left edge of the em
      // box, the overline at the right one, the line-through in the middle.
      // Font units, y up.
      const double ascent = metrics.Ascent, descent = std::fabs(metrics.Descent);
      const double central = (ascent - descent) / 2, half = (ascent + descent) / 2;
      if (flags & kDecorationUnderline) corners(0, central - half, metrics.UnderlineThickness);
      if (flags & kDecorationOverline) corners(1, central + half, metrics.OverlineThickness);
      if (flags & kDecorationLineThrough) corners(2, central, metrics.StrikeThroughThickness);
    } else {
      if (flags & kDecorationUnderline) corners(0, metrics.UnderlinePosition, metrics.UnderlineThickness);
      if (flags & kDecorationOverline) corners(1, metrics.OverlinePosition, metrics.OverlineThickness);
      if (flags & kDecorationLineThrough) corners(2, metrics.StrikeThroughPosition, metrics.StrikeThroughThickness);
    }
    for (const TSVGClusterGlyph& clusterGlyph : aGlyph.Glyphs) {
      const int32_t index = aGlyph.Run->GetGlyphIndices()[clusterGlyph.Index];
      bool curved = false, empty = false;
      if (culled(aGlyph, index, clusterGlyph.Matrix, curved, empty)) {
        if (!empty && (!leftOut.Run || (curved && !leftOut.Curved)))
          leftOut = TLeftOut{aGlyph.Run, index, clusterGlyph.Matrix, curved};
        continue;
      }
      ++kept;
      keptCurved = keptCurved || curved;
      addOutline(aGlyph.Run, index, clusterGlyph.Matrix);
      PaintGlyphGraphics(aRoot, aGlyph, clusterGlyph);
    }
  };
  const auto chunkEnd = [&] {
    if (kept > 0 && (kept == 1 || !keptCurved) && leftOut.Run) addOutline(leftOut.Run, leftOut.Glyph, leftOut.Matrix);
    paintBand(0);
    paintBand(1);
    if (glyphs->GetCount() > 0) paint(glyphs.get(), FillGlyphs, StrokeGlyphs);
    paintBand(2);
  };
  RenderGlyphs(aRoot, chunkStart, glyph, chunkEnd);
}

}  // namespace vekt
