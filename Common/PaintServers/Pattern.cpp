#include "Common/PaintServers/Pattern.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/Buffers.h"
#include "Common/Render/MapData.h"

namespace vekt {

void TSVGPattern::AfterConstruction() {
  TSVGGroup::AfterConstruction();
  SetElementType(elPattern);
}

TSVGIri TSVGPattern::GetHRef() { return ServerHRef(*this); }

void TSVGPattern::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

bool TSVGPattern::AcceptsLink(ISVGElement* aElement) { return dynamic_cast<TSVGPattern*>(aElement) != nullptr; }

RefPtr<ISVGAttribute> TSVGPattern::GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) {
  for (TSVGElement* pattern : FPattern.Chain(aRoot)) {
    RefPtr<ISVGAttribute> attr;
    if (pattern->TryGetAttribute(aName, attr)) return attr;
  }
  return nullptr;
}

std::vector<RefPtr<ISVGElement>> TSVGPattern::GetRefList(ISVGRoot* aRoot) {
  std::vector<RefPtr<ISVGElement>> content;
  TXMLNodeList* children = ChainContent(FPattern.Chain(aRoot));
  for (int i = 0; i < children->GetCount(); ++i) {
    if (ISVGElement* element = ElementAs<ISVGElement>(children->NodeAt(i))) content.emplace_back(element);
  }
  return content;
}

namespace {

TSVGDimension ChainDimension(const std::vector<TSVGElement*>& aChain, const char* aName) {
  RefPtr<ISVGAttribute> attr = ChainAttribute(aChain, aName, adtDimension);
  return attr ? attr->GetAsDimension() : SVGDimZero();
}

}  // namespace

TSVGDimension TSVGPattern::GetRefX(ISVGRoot* aRoot) { return ChainDimension(FPattern.Chain(aRoot), "x"); }
TSVGDimension TSVGPattern::GetRefY(ISVGRoot* aRoot) { return ChainDimension(FPattern.Chain(aRoot), "y"); }
TSVGDimension TSVGPattern::GetRefWidth(ISVGRoot* aRoot) { return ChainDimension(FPattern.Chain(aRoot), "width"); }
TSVGDimension TSVGPattern::GetRefHeight(ISVGRoot* aRoot) { return ChainDimension(FPattern.Chain(aRoot), "height"); }

TSVGObjectUnits TSVGPattern::GetRefPatternContentUnits(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = ChainAttribute(FPattern.Chain(aRoot), "patternContentUnits", adtObjectUnits);
  return attr ? attr->GetAsObjectUnits() : ouUserSpaceOnUse;
}

TSVGObjectUnits TSVGPattern::GetRefPatternUnits(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = ChainAttribute(FPattern.Chain(aRoot), "patternUnits", adtObjectUnits);
  return attr ? attr->GetAsObjectUnits() : ouObjectBoundingBox;
}

TSVGTransformList TSVGPattern::GetRefPatternTransform(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = ChainAttribute(FPattern.Chain(aRoot), "patternTransform", adtTransform);
  return attr ? attr->GetAsTransform() : TSVGTransformList{};
}

TSVGPreserveAspectRatio TSVGPattern::GetRefPreserveAspectRatio(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr =
      ChainAttribute(FPattern.Chain(aRoot), "preserveAspectRatio", adtPreserveAspectRatio);
  return attr ? attr->GetAsPreserveAspectRatio() : TSVGPreserveAspectRatio::InitDefault();
}

TSVGRect TSVGPattern::GetRefViewBox(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr = ChainAttribute(FPattern.Chain(aRoot), "viewBox", adtNumArray);
  return attr ? attr->GetAsRect() : TSVGRect::CreateUndefined();
}

bool TSVGPattern::IsEmpty(ISVGRoot* aRoot) {
  if (SVGIsInUse(aRoot, this)) {
    // Content that paints with the pattern it belongs to: the reference
    // counts as invalid. Logged once, however often the tile is rendered.
    LogOnce(aRoot, loCycle, "Circular reference: pattern " + GetID());
    return true;
  }
  if (GetIsAnimated()) return false;
  // A negative size is an error and counts as no size: the paint's
  // fallback colour shows instead of nothing.
  const auto noSize = [](const TSVGDimension& aDim) {
    return aDim.IsZero() || aDim.IsUndefined() || aDim.DimValue < 0;
  };
  if (noSize(GetRefWidth(aRoot)) || noSize(GetRefHeight(aRoot))) return true;
  return GetRefList(aRoot).empty();
}

void TSVGPattern::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) {
  // The content inherits from the pattern that holds it: content borrowed
  // through href takes the fill, colour or font of its own pattern and
  // that pattern's ancestors, not those of the pattern that refers to it.
  for (TSVGElement* pattern : FPattern.Chain(aRoot)) {
    if (pattern->HasChildElements()) {
      pattern->ApplySavedStyle(aRoot);
      return;
    }
  }
  ApplySavedStyle(aRoot);
}

TSVGAttrDataType TSVGPattern::AttributeDataType(const std::string& aAttributeName) {
  if (IsOneOf(aAttributeName, {"x", "y", "width", "height"})) return adtDimension;
  if (aAttributeName == "viewBox") return adtNumArray;
  if (aAttributeName == "preserveAspectRatio") return adtPreserveAspectRatio;
  if (aAttributeName == "patternUnits" || aAttributeName == "patternContentUnits") return adtObjectUnits;
  if (aAttributeName == "patternTransform") return adtTransform;
  if (aAttributeName == "href") return adtIri;
  return TSVGGroup::AttributeDataType(aAttributeName);
}

namespace {

// Whether the current matrix and the render context's together keep
// rectangles upright on the device.
bool DeviceUpright(ISVGRoot* aRoot) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  return IsAxisAligned(rc ? TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix()) : aRoot->GetCTM());
}

}  // namespace

bool TSVGPattern::GetClipping(ISVGRoot* aRoot) {
  // The overflow is this pattern's own, even where the current style is
  // that of the pattern whose content it borrows.
  TSVGOverflow overflow;
  {
    TSVGRenderStateScope own(aRoot, {rspCSA});
    ApplySavedStyle(aRoot);
    overflow = aRoot->GetCSA()->GetOverflow();
  }
  if ((overflow == ofHidden || overflow == ofScroll) && !RectIsUndefined(GetRefViewBox(aRoot))) return true;
  // An upright tile is cut to its rectangle whatever the overflow: its
  // copies are added up where they meet (see AddStamps), so content reaching
  // into a neighbour's tile would count twice there. A turned tile is
  // rendered upright (see RepeatTile), and cut like one; only when it is too
  // large for that are its copies stamped, and then cut when the content
  // reaches beyond it.
  const std::vector<TSVGPatternTile>& tiles = aRoot->GetRenderState().PatternTiles;
  const bool upright = DeviceUpright(aRoot);
  return std::any_of(tiles.begin(), tiles.end(), [&](const TSVGPatternTile& aTile) {
    return aTile.Pattern == this && (upright || !RectIsUndefined(aTile.TurnedCut));
  });
}

TSVGRect TSVGPattern::TurnedCut(ISVGRoot* aRoot, const TSVGRect& aTile) {
  TSVGRenderStateScope state(aRoot, {rspCSA, rspCTM});
  ApplyStyle(aRoot, state.SavedCSA());
  aRoot->CTMSetIdentity();
  const TSVGRect content = CalcChildrenSize(aRoot);
  if (RectIsUndefined(content)) return TSVGRect::CreateUndefined();
  // Content summed with its neighbours must not reach into them; what lies
  // beyond by a rounding error does not count.
  const double dx = aTile.GetWidth() * 1e-6, dy = aTile.GetHeight() * 1e-6;
  const bool left = content.Left < aTile.Left - dx, top = content.Top < aTile.Top - dy;
  const bool right = content.Right > aTile.Right + dx, bottom = content.Bottom > aTile.Bottom + dy;
  if (!left && !top && !right && !bottom) return TSVGRect::CreateUndefined();
  // Only the sides the content crosses are cut. Content often ends exactly
  // on the other sides (a square drawn from the tile's corner past its far
  // edges): a cut there would weaken the pixels along that edge twice, by
  // the content's own coverage and by the cut's, and with the neighbour's
  // copy they would no longer add up to a whole pixel but show a seam.
  TSVGRect cut = aTile;
  if (!left) cut.Left -= aTile.GetWidth();
  if (!top) cut.Top -= aTile.GetHeight();
  if (!right) cut.Right += aTile.GetWidth();
  if (!bottom) cut.Bottom += aTile.GetHeight();
  return cut;
}

TSVGRect TSVGPattern::CalcCliprect(ISVGRoot* aRoot, const TSVGRect& aRect) {
  TSVGRect clip = TSVGGroup::CalcCliprect(aRoot, aRect);
  const std::vector<TSVGPatternTile>& tiles = aRoot->GetRenderState().PatternTiles;
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
    if (it->Pattern != this) continue;
    const TSVGRect& cut = it->TurnedCut;
    if (RectIsUndefined(cut) || DeviceUpright(aRoot)) break;
    if (cut.Left < it->Tile.Left) clip.Left = cut.Left;
    if (cut.Top < it->Tile.Top) clip.Top = cut.Top;
    if (cut.Right > it->Tile.Right) clip.Right = cut.Right;
    if (cut.Bottom > it->Tile.Bottom) clip.Bottom = cut.Bottom;
    break;
  }
  return clip;
}

namespace {

// Makes aTile the tile rectangle of aPattern while its tiles are rendered.
class TTileScope {
 public:
  TTileScope(ISVGRoot* aRoot, const ISVGElement* aPattern, const TSVGRect& aTile)
      : FTiles(aRoot->GetRenderState().PatternTiles) {
    FTiles.push_back({aPattern, aTile});
  }
  ~TTileScope() { FTiles.pop_back(); }
  TTileScope(const TTileScope&) = delete;
  TTileScope& operator=(const TTileScope&) = delete;

 private:
  std::vector<TSVGPatternTile>& FTiles;
};

}  // namespace

TSVGRect TSVGPattern::CalcViewPort(ISVGRoot* aRoot) {
  const std::vector<TSVGPatternTile>& tiles = aRoot->GetRenderState().PatternTiles;
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
    if (it->Pattern == this) return it->Tile;
  }
  return TSVGRect::CreateZero();
}

TSVGMatrix TSVGPattern::CalcContentMatrix(ISVGRoot* aRoot) {
  const TSVGRect tile = CalcViewPort(aRoot);
  const TSVGRect viewBox = GetRefViewBox(aRoot);
  if (!RectIsUndefined(viewBox)) {
    const TSVGPreserveAspectRatio ratio = GetRefPreserveAspectRatio(aRoot);
    return CreateViewBoxMatrix(tile, viewBox, ratio.Align, ratio.MeetOrSlice);
  }
  const TSVGMatrix origin = TSVGMatrix::CreateTranslation(tile.Left, tile.Top);
  if (GetRefPatternContentUnits(aRoot) != ouObjectBoundingBox) return origin;
  const TSVGRect box = aRoot->GetCBBox();
  return TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(box.GetWidth(), box.GetHeight()), origin);
}

void TSVGPattern::PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) {
  RefPtr<ISVGObjectCache> cache = FCurCache;
  const std::vector<RefPtr<ISVGElement>> content = GetRefList(aRoot);
  TSVGInUseScope rendering(aRoot, this);
  for (const RefPtr<ISVGElement>& element : content) {
    if (auto* object = dynamic_cast<ISVGObject*>(element.get())) object->Paint(aRoot, aBuffered, cache.get());
  }
}

void TSVGPattern::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGGroup::AttributeChanged(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FPattern.Drop();
}

void TSVGPattern::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGGroup::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FPattern.Drop();
}

void TSVGPattern::PaintBounds(ISVGRoot* aRoot, const TSVGRect& aObjectBounds) {
  PaintArea(aRoot, aObjectBounds, aObjectBounds);
}

void TSVGPattern::PaintArea(ISVGRoot* aRoot, const TSVGRect& aObjectBounds, const TSVGRect& aArea) {
  // A box without area still places a user-space tile (a horizontal line's
  // stroke); a bounding-box tile on it has no size and stops below.
  if (IsEmpty(aRoot) || aArea.GetWidth() == 0 || aArea.GetHeight() == 0) return;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  TSVGRenderStateScope state(aRoot, {rspCBBox, rspCTM, rspBufferStack});
  aRoot->CBBoxSet(aObjectBounds);
  const TSVGObjectUnits units = GetRefPatternUnits(aRoot);
  TSVGRect tileRect;
  TSVGMatrix pattern;
  {
    // Font-relative lengths take the pattern's own font size, not that of
    // the shape it paints.
    TSVGRenderStateScope own(aRoot, {rspCSA});
    ApplySavedStyle(aRoot);
    tileRect = CalcRegion(aRoot, GetRefX(aRoot), GetRefY(aRoot), GetRefWidth(aRoot), GetRefHeight(aRoot),
                          TSVGRect::CreateZero(), units, aObjectBounds);
    if (!(tileRect.GetWidth() > 0) || !(tileRect.GetHeight() > 0)) return;
    const TSVGTransformList transform = GetRefPatternTransform(aRoot);
    if (units == ouObjectBoundingBox) {
      RefPtr<TSVGRefDimensions> ref = MakeRef<TSVGRefDimensions>(aObjectBounds, aRoot->GetCSA()->GetFontSize());
      pattern = CalcMatrixFromTransformList(transform, ref.get());
    } else {
      pattern = CalcMatrixFromTransformList(transform, dynamic_cast<ISVGRefDimensions*>(aRoot));
    }
  }
  if (pattern.Determinant() == 0) return;

  TLattice lattice;
  if (!PlanLattice(tileRect, pattern, TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix()), aArea, lattice)) {
    aRoot->LogMsg(GetDoc().get(), "Pattern has too many tiles: " + GetID());
    return;
  }
  int32_t& nesting = aRoot->GetRenderState().PatternNesting;
  if (nesting >= kMaxNesting) {
    SVGReportLimit(aRoot, this, dkPatternDepth,
                   "Patterns nested more than " + std::to_string(kMaxNesting) + " deep: refused: pattern " + GetID());
    return;
  }
  // More tiles than the render may place (a fine hatch over a large
  // drawing shown small, its tiles a pixel or less) are filled from one
  // rendering of the tile resampled at every pixel of the picture, which
  // shows them as their copies would, tiles smaller than a pixel as their
  // average. That costs about as much for each 64 pixels as placing one
  // copy, and counts so against the same limit. A huge box over a tiny
  // tile still stops the render rather than looping for minutes when the
  // tile cannot be resampled (it is far larger than the picture) or the
  // resampling too is past the limit.
  const TSVGWorkBudget& work = aRoot->GetRenderState().Budget;
  RefPtr<ISVGRenderBuffer> drawn = aRoot->GetCRB();
  const double pixels = static_cast<double>(drawn->GetWidth()) * drawn->GetHeight();
  const double stampsLeft = static_cast<double>(SVGWorkLimit(work, dkPatternStamps)) - work.PatternStamps;
  const bool resample = !work.IsSpent() && !(lattice.Cells() <= stampsLeft) && std::ceil(pixels / 64) <= stampsLeft;
  if (!SVGChargeWork(aRoot, this, dkPatternStamps, resample ? std::ceil(pixels / 64) : lattice.Cells())) return;
  const TSVGMatrix tileCTM = TSVGMatrix::Multiply(pattern, aRoot->GetCTM());
  // Upright or turned on the device: inside the buffer of a clipped or
  // translucent element the render context's matrix carries the turn.
  const TSVGMatrix device = TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix());
  const bool upright = IsAxisAligned(TSVGMatrix::Multiply(pattern, device));
  lattice.Phases = nesting == 0 ? kPhases : kNestedPhases;
  // A lattice turned by the pattern's transform and back by the shape's
  // comes out upright, but its tile is still resampled through the turns:
  // it is placed exactly like a turned one.
  lattice.Snapped = upright && IsAxisAligned(pattern) && IsAxisAligned(device);
  TValueScope nested(nesting, nesting + 1);
  TTileScope tileScope(aRoot, this, tileRect);
  const TSVGMatrix rcMatrix = rc->GetMatrix();
  // One rendering of the tile per sub-pixel phase that occurs, each stamped
  // at whole-pixel offsets: copies are never resampled, and one buffer
  // lives at a time.
  // Copies are added up rather than drawn over each other: where two meet
  // inside a pixel, their partial coverages of it make it whole again
  // instead of leaving a faint seam. They are summed in a bitmap over the
  // whole target, drawn onto it at the end. Content must therefore not
  // reach into a neighbour's tile: upright tiles are always cut to their
  // rectangle, turned ones only when their content reaches beyond it (a cut
  // along a slanted edge would weaken the content's own edge there).
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  const TSVGRect whole = AreaOfPixels(TSVGRect::Create(0, 0, target->GetWidth(), target->GetHeight()), rcMatrix);
  RefPtr<TSVGBitmapBuffer> sum =
      MakeRef<TSVGBitmapBuffer>(target.get(), whole, target->GetColorSpace(), true, true);
  TSVGMapGuard sumMap(sum.get());
  if (!sumMap.Map(maWrite)) return;
  // A turned lattice is filled from one upright rendering of the tile,
  // resampled at every pixel: copies stamped one by one each antialias
  // their own edges, and where four turned copies meet those partial
  // pixels add up to dots and hairlines.
  if ((!upright || resample) &&
      RepeatTile(aRoot, tileRect, TSVGMatrix::Multiply(tileCTM, rcMatrix), *sumMap, sum->GetDestRect().TopLeft())) {
    sumMap.Release();
    sum->Apply(1);
    return;
  }
  if (resample && !SVGChargeWork(aRoot, this, dkPatternStamps, lattice.Cells())) return;
  if (!upright) aRoot->GetRenderState().PatternTiles.back().TurnedCut = TurnedCut(aRoot, tileRect);
  const std::vector<std::vector<TSVGPoint>> stamps = StampsByPhase(lattice);
  const TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  const int phases = lattice.Phases;
  const bool keepable = TileKeepable(aRoot);
  const double phasesInUse = static_cast<double>(
      std::count_if(stamps.begin(), stamps.end(), [](const std::vector<TSVGPoint>& aList) { return !aList.empty(); }));
  const double drawnBefore = budget.DrawnElements;
  bool first = true, decided = phasesInUse <= 1;
  for (int phase = 0; phase < phases * phases && !budget.IsSpent(); ++phase) {
    if (stamps[phase].empty()) continue;
    // A tile of many elements rendered for hundreds of sub-pixel positions
    // (a scale at which its copies fall on many fractions of a pixel) would
    // take seconds and spend the render's whole budget. Once the first
    // rendering shows what one costs, such a lattice is filled from a
    // single rendering resampled at every pixel instead, as a turned one is.
    // Renderings kept from an earlier shape cost nothing: the first one
    // made afresh is measured.
    const double perTile = budget.DrawnElements - drawnBefore;
    if (!first && !decided && perTile > 0) {
      decided = true;
      if (perTile * (phasesInUse - 1) > kMaxPhaseWork) {
        for (int y = 0; y < sumMap->GetHeight(); ++y) std::fill_n(sumMap->Row(y), sumMap->GetWidth(), TSVGPixelRec{});
        if (RepeatTile(aRoot, tileRect, TSVGMatrix::Multiply(tileCTM, rcMatrix), *sumMap,
                       sum->GetDestRect().TopLeft())) {
          sumMap.Release();
          sum->Apply(1);
          return;
        }
        // Too large to render whole: every position is rendered after all,
        // from the first again.
        phase = -1;
        continue;
      }
    }
    first = false;
    const TSVGPoint shift{lattice.Base.X + (phase % phases) / double(phases) - lattice.Origin.X,
                          lattice.Base.Y + (phase / phases) / double(phases) - lattice.Origin.Y};
    aRoot->CTMRestore(TSVGMatrix::Multiply(
        tileCTM, TSVGMatrix::Multiply(TSVGMatrix::Multiply(rcMatrix, TSVGMatrix::CreateTranslation(shift.X, shift.Y)),
                                      rcMatrix.Inverse())));
    RefPtr<ISVGRenderBuffer> parent = aRoot->GetCRB();
    // Renders the tile into a new buffer over aArea (in the context's
    // space) and adds its copies at aStamps. With aKeep, a rendering kept
    // from an earlier paint in the same place is used instead, and a new
    // one is kept.
    auto stamp = [&](const TSVGRect& aArea, const std::vector<TSVGPoint>& aStamps, bool aKeep) {
      RefPtr<TSVGRenderBuffer> tile =
          MakeRef<TSVGRenderBuffer>(parent.get(), aArea, parent->GetColorSpace(), parent->GetPremultiplied(), false);
      const TSVGPoint origin = sum->GetDestRect().TopLeft();
      const std::optional<TSVGPatternTileKey> key =
          aKeep ? TileKey(aRoot, tileRect, phase, parent.get(), tile.get(), rcMatrix) : std::nullopt;
      TSVGRenderMemo* memo = SVGRenderMemo(aRoot);
      if (key && memo) {
        const auto kept = memo->PatternTileRenders.find(*key);
        if (kept != memo->PatternTileRenders.end()) {
          // Null for a tile that drew nothing.
          if (kept->second) AddStamps(*sumMap, origin, *kept->second, tile->GetDestRect(), lattice.Base, aStamps);
          return;
        }
      }
      const uint64_t met = aRoot->GetRenderState().InUseMet;
      PaintContentInto(aRoot, tile.get());
      TSVGMapGuard map(tile.get());
      const bool drawn = map.MapConvert(sumMap->GetColorSpace(), true, maRead);
      if (drawn) AddStamps(*sumMap, origin, *map, tile->GetDestRect(), lattice.Base, aStamps);
      // What was drawn while a walk around the pattern cut its content
      // depends on that walk, and a render past its budget is incomplete.
      if (!key || !memo || aRoot->GetRenderState().InUseMet != met || budget.IsSpent()) return;
      const uint64_t pixels = drawn ? static_cast<uint64_t>(map->GetSize()) / 4 : 0;
      if (memo->PatternTilePixels + pixels > TSVGRenderMemo::kMaxPatternTilePixels) return;
      memo->PatternTileRenders.emplace(*key, drawn ? map->CreateCopy() : nullptr);
      memo->PatternTilePixels += pixels;
    };
    const TSVGRect area = CoveringArea(TransformRect(tileRect, aRoot->GetCTM()), rcMatrix);
    const TSVGRect device = TransformRect(area, rcMatrix);
    const TSVGRect seen = sum->GetDestRect();
    if (!(device.GetWidth() > seen.GetWidth() || device.GetHeight() > seen.GetHeight()) ||
        lattice.Cells() > kMaxCutCells) {
      stamp(area, stamps[phase], keepable);
      continue;
    }
    // A tile larger than the target (a large tile, or one scaled up to
    // many thousand pixels) is rendered for each copy only where that copy
    // lands on the target: it needs no bitmap of its full size, which may
    // exceed any allowed. There are few such copies (a long thin tile
    // across many rows is left whole), and the part kept lies on the same
    // pixels, so nothing moves.
    for (double j = lattice.JMin; j <= lattice.JMax; ++j) {
      for (double i = lattice.IMin; i <= lattice.IMax; ++i) {
        TLattice cell = lattice;
        cell.IMin = cell.IMax = i;
        cell.JMin = cell.JMax = j;
        TSVGRect part = TSVGRect::CreateUndefined();
        std::vector<TSVGPoint> cellStamps;
        ForEachStamp(cell, [&](TSVGPoint aPixel, int aStampPhase) {
          if (aStampPhase != phase) return;
          cellStamps.push_back(aPixel);
          const TSVGPoint offset = aPixel - lattice.Base;
          part = SVGRectIntersect(device, TSVGRect::Create(seen.Left - offset.X, seen.Top - offset.Y,
                                                           seen.Right - offset.X, seen.Bottom - offset.Y));
        });
        if (RectIsUndefined(part) || !(part.GetWidth() > 0) || !(part.GetHeight() > 0)) continue;
        stamp(TransformRect(part, rcMatrix.Inverse()), cellStamps, false);
      }
    }
  }
  sumMap.Release();
  sum->Apply(1);
}

namespace {

// Weights of the four pixels around a position aT (0..1) past the second:
// the Mitchell-Netravali cubic with B = C = 1/3.
void CubicWeights(double aT, float aWeights[4]) noexcept {
  auto near = [](double t) { return ((-21.0 / 18 * t + 27.0 / 18) * t + 9.0 / 18) * t + 1.0 / 18; };
  auto far = [](double t) { return (7.0 / 18 * t - 6.0 / 18) * t * t; };
  aWeights[0] = static_cast<float>(far(1 - aT));
  aWeights[1] = static_cast<float>(near(1 - aT));
  aWeights[2] = static_cast<float>(near(aT));
  aWeights[3] = static_cast<float>(far(aT));
}

int Wrap(double aValue, int aSize) noexcept {
  return static_cast<int>(aValue - aSize * std::floor(aValue / aSize)) % aSize;
}

// The premultiplied pixel at (aX, aY) of the first aWidth x aHeight pixels
// of aTile repeated in both directions, from the sixteen pixels around it
// weighted by the cubic: sharper than a bilinear mix, and an edge still
// reaches the pixels it touches only at a corner.
TSVGPixelRec WrappedBicubic(const TSVGMapData& aTile, int aWidth, int aHeight, double aX, double aY) noexcept {
  const double left = std::floor(aX), top = std::floor(aY);
  float wx[4], wy[4];
  CubicWeights(aX - left, wx);
  CubicWeights(aY - top, wy);
  int xs[4];
  xs[0] = Wrap(left - 1, aWidth);
  for (int i = 1; i < 4; ++i) xs[i] = xs[i - 1] + 1 == aWidth ? 0 : xs[i - 1] + 1;
  int y = Wrap(top - 1, aHeight);
  float sum[4] = {0, 0, 0, 0};
  for (int j = 0; j < 4; ++j) {
    const auto* row = reinterpret_cast<const uint8_t*>(aTile.Row(y));
    float line[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const uint8_t* p = row + xs[i] * 4;
      for (int c = 0; c < 4; ++c) line[c] += wx[i] * p[c];
    }
    for (int c = 0; c < 4; ++c) sum[c] += wy[j] * line[c];
    y = y + 1 == aHeight ? 0 : y + 1;
  }
  // The cubic overshoots beside edges: alpha is held to 0..255 and each
  // colour to alpha, so that the pixel stays premultiplied.
  const float alpha = std::clamp(sum[3], 0.0f, 255.0f);
  auto channel = [alpha](float aValue) { return static_cast<uint8_t>(std::clamp(aValue, 0.0f, alpha) + 0.5f); };
  TSVGPixelRec pixel;
  pixel.B = channel(sum[0]);
  pixel.G = channel(sum[1]);
  pixel.R = channel(sum[2]);
  pixel.A = static_cast<uint8_t>(alpha + 0.5f);
  return pixel;
}

bool Finite(const TSVGMatrix& aMatrix) noexcept {
  return std::isfinite(aMatrix.m11 + aMatrix.m12 + aMatrix.m21 + aMatrix.m22 + aMatrix.m31 + aMatrix.m32);
}

}  // namespace

bool TSVGPattern::RepeatTile(ISVGRoot* aRoot, const TSVGRect& aTile, const TSVGMatrix& aToDevice, TSVGMapData& aSum,
                             TSVGPoint aSumOrigin) {
  // The tile in whole pixels at about the device's scale along its own
  // axes, the scale adjusted so that it fills them exactly: the copies
  // then repeat on the lattice itself, not on a rounded one.
  const double scaleX = std::hypot(aToDevice.m11, aToDevice.m12);
  const double scaleY = std::hypot(aToDevice.m21, aToDevice.m22);
  const double width = std::max(1.0, std::ceil(aTile.GetWidth() * scaleX - 1e-6));
  const double height = std::max(1.0, std::ceil(aTile.GetHeight() * scaleY - 1e-6));
  // A tile far larger than the target is left to the copy-by-copy path,
  // which renders only what lands on the target.
  const double target = double(aSum.GetWidth()) * aSum.GetHeight();
  if (!(width * height <= std::min(kMaxRepeatPixels, std::max(kMinRepeatPixels, 4 * target)))) return false;
  const TSVGMatrix toTile =
      TSVGMatrix::Multiply(TSVGMatrix::CreateTranslation(-aTile.Left, -aTile.Top),
                           TSVGMatrix::CreateScaling(width / aTile.GetWidth(), height / aTile.GetHeight()));
  const TSVGMatrix deviceToTile = TSVGMatrix::Multiply(aToDevice.Inverse(), toTile);
  if (!Finite(toTile) || !Finite(deviceToTile)) return false;

  RefPtr<ISVGRenderBuffer> parent = aRoot->GetCRB();
  RefPtr<TSVGRenderBuffer> tile;
  {
    // The tile's context starts from the identity: the current matrix alone
    // places the content in the tile's pixels.
    TSVGRenderStateScope matrix(aRoot, {rspRCMatrix});
    aRoot->GetCRC()->SetMatrix(TSVGMatrix::CreateIdentity());
    tile = MakeRef<TSVGRenderBuffer>(parent.get(), TSVGRect::Create(0, 0, width, height), parent->GetColorSpace(),
                                     parent->GetPremultiplied(), false);
    tile->GetRC();
  }
  PaintContentInto(aRoot, tile.get(), &toTile);
  TSVGMapGuard tileMap(tile.get());
  if (!tileMap.MapConvert(aSum.GetColorSpace(), true, maRead)) return true;
  // The bitmap may be wider than asked (contexts round widths up to even).
  const int tileWidth = static_cast<int>(width), tileHeight = static_cast<int>(height);
  if (tileMap->GetWidth() < tileWidth || tileMap->GetHeight() < tileHeight) return true;
  // Pixel centres map to the tile, whose pixel centres lie half a pixel in.
  const TSVGPoint step{deviceToTile.m11, deviceToTile.m12};
  const TSVGWorkBudget& budget = aRoot->GetRenderState().Budget;
  for (int y = 0; y < aSum.GetHeight() && !budget.IsSpent(); ++y) {
    const TSVGPoint start = TransformPoint(aSumOrigin.X + 0.5, aSumOrigin.Y + y + 0.5, deviceToTile);
    TSVGPixelRec* out = aSum.Row(y);
    for (int x = 0; x < aSum.GetWidth(); ++x) {
      const double u = start.X + x * step.X - 0.5, v = start.Y + x * step.Y - 0.5;
      if (std::abs(u) < kMaxStampOrigin && std::abs(v) < kMaxStampOrigin)
        out[x] = WrappedBicubic(*tileMap, tileWidth, tileHeight, u, v);
    }
  }
  return true;
}

void TSVGPattern::PaintContentInto(ISVGRoot* aRoot, TSVGRenderBuffer* aTile, const TSVGMatrix* aCTM) {
  TSVGRenderStateScope tileState(aRoot, {rspBufferStack, rspCTM});
  aRoot->PushBuffer(aTile);
  if (aCTM) aRoot->CTMRestore(*aCTM);
  RefPtr<ISVGRenderContext> tileRC = aRoot->GetCRC();
  TSVGSceneScope scene(tileRC.get());
  if (!scene.Begun()) return;
  tileRC->Clear(0);
  PaintIndirect(aRoot, true, nullptr);
  scene.End();
}

bool TSVGPattern::PlanLattice(const TSVGRect& aTile, const TSVGMatrix& aPattern, const TSVGMatrix& aDevice,
                              const TSVGRect& aObjectBounds, TLattice& aLattice) {
  const TSVGPoint o = TransformPoint(aTile.Left, aTile.Top, aPattern);
  const TSVGPoint u = TransformPoint(aTile.Right, aTile.Top, aPattern) - o;
  const TSVGPoint v = TransformPoint(aTile.Left, aTile.Bottom, aPattern) - o;
  const double det = u.X * v.Y - u.Y * v.X;
  if (det == 0) return true;
  double iMin = std::numeric_limits<double>::max(), iMax = -iMin, jMin = iMin, jMax = -iMin;
  for (const TSVGPoint& corner :
       {TSVGPoint{aObjectBounds.Left, aObjectBounds.Top}, TSVGPoint{aObjectBounds.Right, aObjectBounds.Top},
        TSVGPoint{aObjectBounds.Left, aObjectBounds.Bottom}, TSVGPoint{aObjectBounds.Right, aObjectBounds.Bottom}}) {
    const double i = std::nearbyint((v.Y * (corner.X - o.X) - v.X * (corner.Y - o.Y)) / det);
    const double j = std::nearbyint((u.X * (corner.Y - o.Y) - u.Y * (corner.X - o.X)) / det);
    iMin = std::min(iMin, i - 1);
    iMax = std::max(iMax, i + 1);
    jMin = std::min(jMin, j - 1);
    jMax = std::max(jMax, j + 1);
  }
  if (!std::isfinite(iMin + iMax + jMin + jMax)) return false;
  aLattice.IMin = iMin;
  aLattice.IMax = iMax;
  aLattice.JMin = jMin;
  aLattice.JMax = jMax;
  // Device origin and steps of the lattice.
  aLattice.Origin = TransformPoint(o, aDevice);
  aLattice.U = TransformPoint(o + u, aDevice) - aLattice.Origin;
  aLattice.V = TransformPoint(o + v, aDevice) - aLattice.Origin;
  // An upright lattice moves by less than half a pixel so that the first
  // tile sits on whole pixels, as a tile image sampled at pixel centres
  // would; a turned one is not moved, since its edges cross pixels anyway
  // and the move would show as the whole lattice out of place. An origin
  // halfway between two pixels goes to the lower one: the centre of that
  // pixel falls exactly on the tile's first column, as sampling does.
  aLattice.Base = {std::ceil(aLattice.Origin.X - 0.5), std::ceil(aLattice.Origin.Y - 0.5)};
  return true;
}

std::vector<std::vector<TSVGPoint>> TSVGPattern::StampsByPhase(const TLattice& aLattice) {
  std::vector<std::vector<TSVGPoint>> stamps(static_cast<size_t>(aLattice.Phases) * aLattice.Phases);
  ForEachStamp(aLattice, [&](TSVGPoint aPixel, int aPhase) { stamps[aPhase].push_back(aPixel); });
  return stamps;
}

void TSVGPattern::ForEachStamp(const TLattice& aLattice, const std::function<void(TSVGPoint, int)>& aProc) {
  const TSVGPoint offset = aLattice.Snapped ? aLattice.Base - aLattice.Origin : TSVGPoint{0, 0};
  for (double j = aLattice.JMin; j <= aLattice.JMax; ++j) {
    for (double i = aLattice.IMin; i <= aLattice.IMax; ++i) {
      // The tile origin in device pixels, on the sub-pixel grid.
      const TSVGPoint p = aLattice.Origin + offset + aLattice.U * i + aLattice.V * j;
      const int phases = aLattice.Phases;
      const double qx = std::round(p.X * phases), qy = std::round(p.Y * phases);
      // An origin that is not finite (an overflowing matrix) or lies past
      // kMaxStampOrigin pixels is far outside any picture: its tile is not
      // stamped, and the phase below stays within an int.
      if (!(std::abs(qx) <= kMaxStampOrigin * phases && std::abs(qy) <= kMaxStampOrigin * phases)) continue;
      const double px = std::floor(qx / phases), py = std::floor(qy / phases);
      const int phase = static_cast<int>(qx - px * phases) + phases * static_cast<int>(qy - py * phases);
      aProc(TSVGPoint{px, py}, phase);
    }
  }
}

bool TSVGPattern::TileKeepable(ISVGRoot* aRoot) {
  const TSVGRenderState& state = aRoot->GetRenderState();
  const TSVGRenderMode mode = aRoot->GetRenderMode();
  return SVGRenderMemo(aRoot) && !aRoot->GetOnRenderSVGObject() && !aRoot->GetRenderOptions().Contains(sroSchema) &&
         !mode.Contains(rsCalcCache) && !mode.Contains(rsDebugging) && state.UpdateRectIndex < 0 &&
         state.PatternTiles.size() == 1 && state.MarkerPlacements.empty();
}

std::optional<TSVGPatternTileKey> TSVGPattern::TileKey(ISVGRoot* aRoot, const TSVGRect& aTile, int aPhase,
                                                       ISVGBuffer* aParent, ISVGBuffer* aBuffer,
                                                       const TSVGMatrix& aRCMatrix) {
  const TSVGMatrix ctm = aRoot->GetCTM();
  const TSVGMatrix device = TSVGMatrix::Multiply(ctm, aRCMatrix);
  const TSVGRect dest = aBuffer->GetDestRect();
  // The content's place in the buffer's pixels, to 1/65536 pixel: a tile
  // rendered for a shape whose buffer lies whole pixels away from another's
  // comes out the same.
  const double placeX = (device.m31 - dest.Left) * 65536, placeY = (device.m32 - dest.Top) * 65536;
  constexpr double kMaxPlace = 0x1p52;
  if (!(std::abs(placeX) < kMaxPlace && std::abs(placeY) < kMaxPlace)) return std::nullopt;
  const TSVGRenderState& state = aRoot->GetRenderState();
  TSVGPatternTileKey key;
  auto& words = key.Words;
  size_t i = 0;
  auto add = [&](double aValue) { words[i++] = std::bit_cast<uint64_t>(aValue); };
  auto addLinear = [&](const TSVGMatrix& m) {
    for (double value : {m.m11, m.m12, m.m21, m.m22}) add(value);
  };
  auto addRect = [&](const TSVGRect& r) {
    for (double value : {r.Left, r.Top, r.Right, r.Bottom}) add(value);
  };
  words[i++] = reinterpret_cast<uintptr_t>(static_cast<const ISVGElement*>(this));
  words[i++] = static_cast<uint64_t>(aPhase);
  words[i++] = aRoot->GetRenderMode().Bits();
  words[i++] = static_cast<uint32_t>(state.ClippathRendering);
  words[i++] = static_cast<uint64_t>(static_cast<uint32_t>(state.PictureNesting)) << 32 |
               static_cast<uint32_t>(state.PatternNesting);
  addLinear(ctm);
  addLinear(aRCMatrix);
  words[i++] = static_cast<uint64_t>(std::llround(placeX));
  words[i++] = static_cast<uint64_t>(std::llround(placeY));
  add(dest.GetWidth());
  add(dest.GetHeight());
  addRect(aTile);
  // The object's box sizes bounding-box content; the tile rectangle above
  // already holds it for bounding-box tiles.
  const bool boxContent = GetRefPatternContentUnits(aRoot) == ouObjectBoundingBox;
  addRect(boxContent ? aRoot->GetCBBox() : TSVGRect::CreateZero());
  addRect(aRoot->GetCVP());
  add(aParent->GetBufferScaleX());
  add(aParent->GetBufferScaleY());
  words[i++] = static_cast<uint64_t>(aParent->GetColorSpace()) << 1 | (aParent->GetPremultiplied() ? 1 : 0);
  return key;
}

namespace {

// aTo plus aFrom, aCount premultiplied pixels, each channel held at 255.
// Byte by byte, so that the compiler turns it into saturating vector adds.
void AddPixels(TSVGPixelRec* aTo, const TSVGPixelRec* aFrom, int aCount) noexcept {
  auto* to = reinterpret_cast<uint8_t*>(aTo);
  const auto* from = reinterpret_cast<const uint8_t*>(aFrom);
  for (int n = 0; n < aCount * 4; ++n) {
    const unsigned sum = unsigned{to[n]} + from[n];
    to[n] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
  }
}

}  // namespace

void TSVGPattern::AddStamps(TSVGMapData& aTarget, TSVGPoint aTargetOrigin, ISVGBuffer* aTile, TSVGPoint aBase,
                            const std::vector<TSVGPoint>& aStamps) {
  TSVGMapGuard tile(aTile);
  if (!tile.MapConvert(aTarget.GetColorSpace(), true, maRead)) return;
  AddStamps(aTarget, aTargetOrigin, *tile, aTile->GetDestRect(), aBase, aStamps);
}

void TSVGPattern::AddStamps(TSVGMapData& aTarget, TSVGPoint aTargetOrigin, const TSVGMapData& aTile,
                            const TSVGRect& aTileRect, TSVGPoint aBase, const std::vector<TSVGPoint>& aStamps) {
  const TSVGMapData* tile = &aTile;
  const TSVGRect initial = aTileRect;
  const double width = tile->GetWidth(), height = tile->GetHeight();
  for (const TSVGPoint& pixel : aStamps) {
    // The tile's top-left pixel in aTarget, and the part of the tile that
    // lands inside it.
    const double left = initial.Left + pixel.X - aBase.X - aTargetOrigin.X;
    const double top = initial.Top + pixel.Y - aBase.Y - aTargetOrigin.Y;
    const double x0 = std::max(left, 0.0), x1 = std::min(left + width, double(aTarget.GetWidth()));
    const double y0 = std::max(top, 0.0), y1 = std::min(top + height, double(aTarget.GetHeight()));
    if (!(x0 < x1) || !(y0 < y1)) continue;
    const int count = static_cast<int>(x1 - x0);
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
      const TSVGPixelRec* in = tile->Row(static_cast<int>(y - top)) + static_cast<int>(x0 - left);
      TSVGPixelRec* out = aTarget.Row(y) + static_cast<int>(x0);
      AddPixels(out, in, count);
    }
  }
}

}  // namespace vekt
