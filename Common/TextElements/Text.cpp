#include "Common/TextElements/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/StackGuard.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Text/VerticalOrientation.h"
#include "Common/TextElements/TextChildren.h"
#include "Common/TextElements/TextLayoutPass.h"

namespace vekt {

namespace {

// The code point that starts at character aIndex of the text.
char32_t CodePointAt(TSVGObjectCacheText& aCache, int32_t aIndex) {
  const char16_t unit = aCache.GetCharInfo(aIndex)->FInputChar;
  if (unit < 0xD800 || unit > 0xDBFF || aIndex + 1 >= aCache.GetCharInfoCount()) return unit;
  const char16_t low = aCache.GetCharInfo(aIndex + 1)->FInputChar;
  if (low < 0xDC00 || low > 0xDFFF) return unit;
  return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
}

// Turns an upright glyph back within the place a sideways glyph has on a
// vertical line (glyph space, y down, the baseline moved aCentral above the
// line's middle): the glyph is centred across the column, and its em box
// (aHeight from ascent to descent) is centred on its advance aWidth down it.
TSVGMatrix UprightPlacement(double aWidth, double aHeight, double aCentral) {
  return TSVGMatrix::Multiply(
      TSVGMatrix::Multiply(TSVGMatrix::CreateTranslation(-aWidth / 2, aHeight - aWidth),
                           TSVGMatrix::CreateRotation(-std::numbers::pi / 2)),
      TSVGMatrix::CreateTranslation(aWidth / 2, -aCentral));
}

}  // namespace

void TSVGText::AfterConstruction() {
  TSVGShape::AfterConstruction();
  SetElementType(elText);
}

TSVGAttrDataType TSVGText::AttributeDataType(const std::string& aAttributeName) {
  const TSVGAttrDataType type = SVGTextPositioningDataType(aAttributeName);
  return type != adtUnknown ? type : TSVGShape::AttributeDataType(aAttributeName);
}

TSVGDimArray TSVGText::DimList(const std::string& aName) {
  return TypedAttributeOr(aName, adtDimArray, &ISVGAttribute::GetAsDimArray, TSVGDimArray());
}

void TSVGText::SetDx(const TSVGDimArray& aValue) { SetAttribute("dx", ConvertDimArray(aValue)); }
void TSVGText::SetDy(const TSVGDimArray& aValue) { SetAttribute("dy", ConvertDimArray(aValue)); }
void TSVGText::SetRotate(const TSVGDimArray& aValue) { SetAttribute("rotate", ConvertDimArray(aValue)); }
void TSVGText::SetX(const TSVGDimArray& aValue) { SetAttribute("x", ConvertDimArray(aValue)); }
void TSVGText::SetY(const TSVGDimArray& aValue) { SetAttribute("y", ConvertDimArray(aValue)); }
void TSVGText::SetTextToPathGroup(ISVGGroup*) { FTextToPathGroup = nullptr; }

TSVGLengthAdjust TSVGText::GetLengthAdjust() {
  return TypedAttributeOr("lengthAdjust", adtLengthAdjust, &ISVGAttribute::GetAsLengthAdjust, laSpacing);
}

TSVGDimension TSVGText::GetTextLength() { return DimensionAttribute("textLength", SVGDimUndefined()); }

void TSVGText::SetLengthAdjust(TSVGLengthAdjust aValue) { SetAttribute("lengthAdjust", ConvertLengthAdjust(aValue)); }

void TSVGText::SetTextLength(const TSVGDimension& aValue) { SetAttribute("textLength", aValue.GetAsString()); }

std::u16string TSVGText::GetTextContent() { return SVGTextContent(this); }

// A tref holds no text of its own but shows the text of its reference.
bool TSVGText::IsEmpty(ISVGRoot* aRoot) {
  if (!GetTextContent().empty()) return false;
  const auto refersToText = [aRoot](auto& aSelf, platform::xml::IXMLNode* aNode, int aDepth) -> bool {
    if (aDepth > TSVGObject::kMaxNestingDepth || SVGStackNearlyFull() || !aNode->GetHasChildNodes()) return false;
    platform::xml::IXMLNodeList* children = aNode->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
      RefPtr<platform::xml::IXMLNode> child = children->Get(i);
      if (auto* tref = ElementAs<TSVGTextRef>(child.get())) {
        RefPtr<ISVGElement> reference = tref->GetRef(aRoot);
        if (reference && !SVGTextContent(dynamic_cast<platform::xml::IXMLNode*>(reference.get())).empty())
          return true;
      } else if (aSelf(aSelf, child.get(), aDepth + 1)) {
        return true;
      }
    }
    return false;
  };
  return !refersToText(refersToText, this, 0);
}

RefPtr<ISVGObjectCache> TSVGText::CreateObjectCache(ISVGObjectCache* aParentCache) {
  return MakeRef<TSVGObjectCacheText>(this, aParentCache);
}

TSVGObjectCacheText& TSVGText::CurCacheText() {
  if (auto* cache = dynamic_cast<TSVGObjectCacheText*>(FCurCache.get())) return *cache;
  if (!FOwnCache) FOwnCache = MakeRef<TSVGObjectCacheText>(this, nullptr);
  return *FOwnCache;
}

void TSVGText::CalcGlyphPositions(ISVGRoot* aRoot) {
  if (!aRoot || FLayingOut) return;
  TValueScope layingOut(FLayingOut, true);
  // Layout asked for outside a walk (a text content method) is a render
  // of its own for the budget.
  TSVGWorkScope work(aRoot);
  TSVGTextLayoutPass(aRoot, *this, CurCacheText()).Run();
}

void TSVGText::RenderGlyphs(ISVGRoot* aRoot, const TProcChunk& aChunkStart, const TProcGlyph& aGlyph,
                            const TProcChunk& aChunkEnd, const TProcNode& aBegin, const TProcNode& aEnd) {
  const TTextContent& content = CurCacheText().Content();
  for (const TTextContentItem& item : content.Items) {
    if (item.Kind == tciBegin || item.Kind == tciEnd) {
      const TProcNode& proc = item.Kind == tciBegin ? aBegin : aEnd;
      if (proc) proc(content.Elements[item.Element]);
      continue;
    }
    RenderGlyphsNodeText(aRoot, item, aChunkStart, aGlyph, aChunkEnd);
  }
}

// The glyphs of a cluster follow each other along the run's direction from
// the cluster's start (its left edge: a right-to-left cluster starts with
// its last glyph), each moved by its own offset; y runs down.
void TSVGText::PlaceClusterGlyphs(const TCharInfo& aInfo, TSVGBaseGlyphRun* aRun, TSVGGlyphVisit& aVisit) {
  aVisit.Glyphs.clear();
  const int32_t count = std::max(aInfo.FGlyphCount, 1);
  if (count == 1 && (!aRun || aRun->GetGlyphOffset(aInfo.FGlyphIndex) == TSVGPoint{})) {
    aVisit.Glyphs.push_back({aInfo.FGlyphIndex, aVisit.Matrix});
    return;
  }
  const std::vector<TSVGPoint>& advances = aVisit.Run->GetAdvances();
  const int32_t total = static_cast<int32_t>(aVisit.Run->GetGlyphIndices().size());
  const int32_t last = std::min(aInfo.FGlyphIndex + count, total);
  const bool rightToLeft = (aVisit.Run->GetBidiLevel() & 1) != 0;
  double pen = 0;
  for (int32_t k = 0; k < last - aInfo.FGlyphIndex; ++k) {
    const int32_t g = rightToLeft ? last - 1 - k : aInfo.FGlyphIndex + k;
    const TSVGPoint offset = aRun ? aRun->GetGlyphOffset(g) : TSVGPoint{};
    const double x = pen + (rightToLeft ? -offset.X : offset.X);
    aVisit.Glyphs.push_back({g, TSVGMatrix::Multiply(TSVGMatrix::CreateTranslation(x, -offset.Y), aVisit.Matrix)});
    pen += static_cast<size_t>(g) < advances.size() ? advances[g].X : 0;
  }
}

void TSVGText::RenderGlyphsNodeText(ISVGRoot* aRoot, const TTextContentItem& aItem, const TProcChunk& aChunkStart,
                                    const TProcGlyph& aGlyph, const TProcChunk& aChunkEnd) {
  TSVGObjectCacheText& cache = CurCacheText();
  const TSVGGlyphRunList& runs = cache.GetGlyphRunList();
  if (runs.empty()) return;
  const TTextContentElement& element = cache.Content().Elements[aItem.Element];
  // Only painting reads the style; measuring walks leave it alone.
  const bool painting = aChunkStart || aChunkEnd;
  TSVGRenderStateScope style(aRoot, painting ? TSVGRenderStateParts{rspCSA} : TSVGRenderStateParts{});
  TSVGRenderState& state = aRoot->GetRenderState();
  TValueScope partStyle(state.TextPartStyleOf,
                        painting && element.Element != this ? static_cast<const ISVGObject*>(this)
                                                            : state.TextPartStyleOf);
  if (painting && element.Style) aRoot->CSARestore(*element.Style);
  TSVGGlyphVisit visit;
  TSVGBaseGlyphRun* baseRun = nullptr;
  visit.Holder = &element;
  visit.OnPath = aItem.PathElement >= 0;
  // The text's writing mode decides for all of it.
  const TTextContentElement& text = cache.Content().Elements[0];
  const bool vertical = text.WritingMode == wmTb || text.WritingMode == wmTbRl;
  TSVGFontMetrics metrics;
  visit.Metrics = &metrics;
  if (aChunkStart) aChunkStart();
  for (int32_t c = aItem.First; c < aItem.First + aItem.Count; ++c) {
    TCharInfo* info = cache.GetCharInfo(c);
    if (!info || !info->FAddressable || info->FGlyphIndex < 0 || info->FHidden || info->FMiddle) continue;
    if (info->FGlyphRunIndex < 0 || info->FGlyphRunIndex >= static_cast<int32_t>(runs.size())) continue;
    ISVGGlyphRun* run = runs[info->FGlyphRunIndex].get();
    if (run != visit.Run) {
      visit.Run = run;
      baseRun = dynamic_cast<TSVGBaseGlyphRun*>(run);
      metrics = TSVGFontMetrics{};
      visit.Scale = TSVGPoint{1, 1};
      if (RefPtr<ISVGFontFace> face = run->GetFontFace()) {
        face->GetMetrics(metrics);
        visit.Scale = face->GetScaleFactor(run->GetFontEmSize());
      }
    }
    if (info->FAnchored && c > aItem.First) {
      if (aChunkEnd) aChunkEnd();
      if (aChunkStart) aChunkStart();
    }
    visit.Info = info;
    // A stretched glyph on a horizontal line stretches along the line, so a
    // rotated glyph turns first and then widens with the rest of the text;
    // on a path or down the page it stretches along its own advance.
    const TSVGMatrix stretch = TSVGMatrix::CreateScaling(info->FXAdjust, info->FYAdjust);
    const TSVGMatrix turn = TSVGMatrix::CreateRotation(info->FR * std::numbers::pi / 180);
    visit.Matrix = TSVGMatrix::Multiply(vertical || visit.OnPath ? TSVGMatrix::Multiply(stretch, turn)
                                                                 : TSVGMatrix::Multiply(turn, stretch),
                                        TSVGMatrix::CreateTranslation(info->FX, info->FY));
    visit.Line = visit.Matrix;
    if (vertical && IsUprightInVerticalText(CodePointAt(cache, c)) && metrics.UnitsPerEm > 0) {
      const double scale = run->GetFontEmSize() / metrics.UnitsPerEm;
      const double ascent = metrics.Ascent * scale, descent = std::fabs(metrics.Descent) * scale;
      visit.Matrix = TSVGMatrix::Multiply(UprightPlacement(info->FAdvance, ascent + descent, (ascent - descent) / 2),
                                          visit.Matrix);
    }
    // Positions out of range (hostile lengths) draw nothing.
    if (!std::isfinite(visit.Matrix.m31) || !std::isfinite(visit.Matrix.m32) || !std::isfinite(visit.Matrix.m11) ||
        !std::isfinite(visit.Matrix.m22))
      continue;
    PlaceClusterGlyphs(*info, baseRun, visit);
    if (aGlyph) aGlyph(visit);
  }
  if (aChunkEnd) aChunkEnd();
}

TSVGRect TSVGText::GlyphBounds(ISVGRoot* aRoot, const TSVGMatrix* aCTM) {
  TSVGRect bounds = TSVGRect::CreateUndefined();
  RenderGlyphs(aRoot, nullptr, [&](const TSVGGlyphVisit& aGlyph) {
    const TSVGRect& box = aGlyph.Info->FGlyphBox;
    if (RectIsUndefined(box)) return;
    const TSVGMatrix matrix = aCTM ? TSVGMatrix::Multiply(aGlyph.Matrix, *aCTM) : aGlyph.Matrix;
    bounds = SVGRectUnion(bounds, TransformRect(box, matrix));
  }, nullptr);
  return bounds;
}

TSVGRect TSVGText::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet) {
  if (!TakeFreshLayout(aRoot)) CalcGlyphPositions(aRoot);
  return GlyphBounds(aRoot, nullptr);
}

TSVGRect TSVGText::CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet) {
  if (!TakeFreshLayout(aRoot)) CalcGlyphPositions(aRoot);
  const TSVGMatrix ctm = aRoot->GetCTM();
  return GlyphBounds(aRoot, &ctm);
}

TSVGRect TSVGText::CalcSize(ISVGRoot* aRoot) {
  if (!TakeFreshLayout(aRoot)) CalcGlyphPositions(aRoot);
  return PaintedBounds(aRoot, nullptr);
}

TSVGRect TSVGText::CalcSizeCTM(ISVGRoot* aRoot) {
  if (!TakeFreshLayout(aRoot)) CalcGlyphPositions(aRoot);
  const TSVGMatrix ctm = aRoot->GetCTM();
  return PaintedBounds(aRoot, &ctm);
}

bool TSVGText::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  if (!CurCacheText().GetLaidOut()) CalcGlyphPositions(aRoot);
  bool hit = false;
  RenderGlyphs(aRoot, nullptr, [&](const TSVGGlyphVisit& aGlyph) {
    const TSVGRect& box = aGlyph.Info->FGlyphBox;
    if (!hit && !RectIsUndefined(box)) hit = TransformRect(box, aGlyph.Matrix).ContainsPoint(aPt);
  }, nullptr);
  return hit;
}

void TSVGText::PaintContent(ISVGRoot* aRoot, bool aBuffered) {
  TSVGShape::PaintContent(aRoot, aBuffered);
  if (!aRoot) return;
  // A hidden text is still painted: each glyph is drawn or not by the
  // visibility of the element holding it, so a tspan that is visible again
  // inside a hidden text shows.
  PaintText(aRoot, aBuffered);
  if (aRoot->GetRenderOptions().Contains(sroTextToPath)) {
    TextToPath(aRoot);
    return;
  }
  // The paint step measures the element right after its content: that
  // measure takes this layout instead of running the pass again.
  CurCacheText().SetFreshLayout(aRoot->Getversion());
}

}  // namespace vekt
