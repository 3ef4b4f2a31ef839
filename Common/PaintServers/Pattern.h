#pragma once
// The pattern paint server: fills an area with copies of a tile.
//
// An upright lattice: the tile content is rendered into an offscreen
// buffer at device resolution and stamped at every lattice position that
// can touch the painted bounds, once for each sub-pixel position the copies
// fall on. A turned one: the tile is rendered once, upright, and every
// pixel of the painted area samples its repeated copy. Attributes and
// content the pattern lacks come from the patterns its href chain names
// (see HRefChain.h).
//
// The tile rectangle of one paint lives in the render state while its
// tiles are rendered (TSVGRenderState::PatternTiles), and the pattern is
// marked in use in the render while its content paints: content that
// paints with this same pattern finds it empty (its paint's fallback is
// used) instead of recursing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Structure.h"
#include "Common/PaintServers/HRefChain.h"

namespace vekt {

class TSVGRenderBuffer;

class TSVGMapData;

class TSVGPattern : public TSVGGroup, public virtual ISVGPattern, public TSVGChainedServer {
 public:
  using TSVGGroup::TSVGGroup;
  void AfterConstruction() override;

  TSVGIri GetHRef() override;
  void SetHRef(const TSVGIri& aValue) override;
  RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) override;
  // The children of the first pattern of the chain that has child elements.
  std::vector<RefPtr<ISVGElement>> GetRefList(ISVGRoot* aRoot) override;
  TSVGDimension GetRefHeight(ISVGRoot* aRoot) override;
  TSVGObjectUnits GetRefPatternContentUnits(ISVGRoot* aRoot) override;
  TSVGTransformList GetRefPatternTransform(ISVGRoot* aRoot) override;
  TSVGObjectUnits GetRefPatternUnits(ISVGRoot* aRoot) override;
  TSVGPreserveAspectRatio GetRefPreserveAspectRatio(ISVGRoot* aRoot) override;
  TSVGDimension GetRefWidth(ISVGRoot* aRoot) override;
  TSVGDimension GetRefX(ISVGRoot* aRoot) override;
  TSVGDimension GetRefY(ISVGRoot* aRoot) override;
  TSVGRect GetRefViewBox(ISVGRoot* aRoot) override;
  // Renders the tile once and stamps it over aObjectBounds into the
  // current buffer.
  void PaintBounds(ISVGRoot* aRoot, const TSVGRect& aObjectBounds) override;
  // The same over aArea, with the tile still sized by aObjectBounds.
  void PaintArea(ISVGRoot* aRoot, const TSVGRect& aObjectBounds, const TSVGRect& aArea) override;

  // Empty without width, height or content (unless animated).
  bool IsEmpty(ISVGRoot* aRoot) override;
  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // overflow hidden or scroll clips the content to the tile when the
  // chain has a viewBox.
  bool GetClipping(ISVGRoot* aRoot) override;
  // The rectangle a turned copy of aTile is cut to: undefined when the
  // content, measured in the pattern's space while aTile is the current
  // tile, stays within aTile; else aTile with each side the content does
  // not cross pushed out past the content.
  TSVGRect TurnedCut(ISVGRoot* aRoot, const TSVGRect& aTile);
  // The tile, or the turned cut while a turned tile is rendered.
  TSVGRect CalcCliprect(ISVGRoot* aRoot, const TSVGRect& aRect) override;
  // The tile rectangle of the paint being rendered; zero outside one.
  TSVGRect CalcViewPort(ISVGRoot* aRoot) override;
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // The own transform has no effect; patternTransform is applied by
  // PaintBounds.
  void UpdateCTM(ISVGRoot*) override {}
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;

  TSVGHRefLink& Link() override { return FPattern; }
  bool AcceptsLink(ISVGElement* aElement) override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 private:
  // Tile origins are placed on a grid of N x N positions per device pixel;
  // the tile is rendered once for each position in use. The picture's own
  // patterns take the fine grid: a copy lies within 1/64 pixel of its
  // place, so that two neighbours, each rounded its own way, leave no gap
  // or overlap between them that shows as a seam. Patterns inside tiles
  // take the coarse one, since every position of theirs is rendered for
  // every position of the tile they lie in.
  static constexpr int kPhases = 32;
  static constexpr int kNestedPhases = 4;
  // A pattern drawn inside the tile of another renders its own tile once
  // for each rendering of the outer one, so the work multiplies by up to
  // kNestedPhases x kNestedPhases a level: patterns nest at most this deep.
  static constexpr int kMaxNesting = 3;
  // Device pixels from the origin beyond which no tile is stamped.
  static constexpr double kMaxStampOrigin = 1 << 28;

  // The elements that rendering a tile once more for each further sub-pixel
  // position in use may take (a twentieth of the default budget, a tenth of
  // a second or so); a costlier tile is rendered once and resampled.
  static constexpr double kMaxPhaseWork = 25000;

  // Tiles larger than the target are rendered copy by copy, cut to the
  // target, up to this many copies.
  static constexpr double kMaxCutCells = 256;

  // The tiles that can touch the painted bounds, in device pixels.
  struct TLattice {
    double IMin = 0, IMax = -1, JMin = 0, JMax = -1;
    TSVGPoint Origin, U, V;  // first tile origin and the two steps
    TSVGPoint Base;          // Origin rounded to whole pixels
    // An upright lattice moves by less than half a pixel so that its
    // copies sit on whole pixels; a turned one keeps its exact place.
    bool Snapped = true;
    int Phases = kPhases;     // sub-pixel positions per pixel and axis
    // The number of stamps.
    double Cells() const noexcept { return (IMax - IMin + 1) * (JMax - JMin + 1); }
  };

  // Bounds on the pixels of a tile rendered once and repeated: at least
  // the smaller, else four times the target's, and never the larger.
  static constexpr double kMinRepeatPixels = 1 << 20;
  static constexpr double kMaxRepeatPixels = 1 << 24;
  // Renders aTile once, upright at about the scale of aToDevice (the
  // pattern's space to the target's pixels), and fills aSum, whose top-left
  // pixel lies at aSumOrigin on the target, with its copies on the lattice:
  // each pixel samples the repeated tile. False, having drawn nothing, for
  // a tile too large to render whole.
  bool RepeatTile(ISVGRoot* aRoot, const TSVGRect& aTile, const TSVGMatrix& aToDevice, TSVGMapData& aSum,
                  TSVGPoint aSumOrigin);
  // Draws the pattern's content into aTile, cleared first, under the
  // current matrix or, given, under aCTM.
  void PaintContentInto(ISVGRoot* aRoot, TSVGRenderBuffer* aTile, const TSVGMatrix* aCTM = nullptr);
  // Fills aLattice for aTile under aPattern and aDevice, all but the
  // phases in use; False when its bounds are no finite numbers.
  static bool PlanLattice(const TSVGRect& aTile, const TSVGMatrix& aPattern, const TSVGMatrix& aDevice,
                          const TSVGRect& aObjectBounds, TLattice& aLattice);
  // The whole-pixel origins of the stamps, one list per sub-pixel
  // position: a single walk over the lattice, however many positions occur.
  static std::vector<std::vector<TSVGPoint>> StampsByPhase(const TLattice& aLattice);
  // Calls aProc with the whole-pixel origin and the sub-pixel position of
  // every stamp.
  static void ForEachStamp(const TLattice& aLattice, const std::function<void(TSVGPoint, int)>& aProc);
  // Adds aTile into aTarget (premultiplied pixels whose top-left lies at
  // aTargetOrigin in the buffer the tile was made on) at each of aStamps,
  // whole-pixel tile origins of the lattice whose first one is aBase.
  static void AddStamps(TSVGMapData& aTarget, TSVGPoint aTargetOrigin, ISVGBuffer* aTile, TSVGPoint aBase,
                        const std::vector<TSVGPoint>& aStamps);
  // The same for the pixels aTile of a tile whose buffer covers aTileRect.
  static void AddStamps(TSVGMapData& aTarget, TSVGPoint aTargetOrigin, const TSVGMapData& aTile,
                        const TSVGRect& aTileRect, TSVGPoint aBase, const std::vector<TSVGPoint>& aStamps);
  // Whether the renderings of this paint's tile may be kept for the rest
  // of the render (TSVGRenderMemo::PatternTileRenders): not in a render
  // that reports or records what it draws or paints part of the picture,
  // nor for a tile drawn inside another tile or a marker, which draw under
  // state of their own.
  bool TileKeepable(ISVGRoot* aRoot);
  // The key of the rendering of aTile at the sub-pixel position aPhase
  // into aBuffer, made on aParent whose context's matrix is aRCMatrix,
  // under the current matrix; none when the tile lies too far from its
  // buffer's pixels to tell its place to a fraction of a pixel.
  std::optional<TSVGPatternTileKey> TileKey(ISVGRoot* aRoot, const TSVGRect& aTile, int aPhase, ISVGBuffer* aParent,
                                            ISVGBuffer* aBuffer, const TSVGMatrix& aRCMatrix);

  TSVGHRefLink FPattern{*this, *this};
};

}  // namespace vekt
