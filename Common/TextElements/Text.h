#pragma once
// The text element. A layout pass (TextLayoutPass.h) turns its text and
// the text of its tspan, tref and textPath descendants into positioned
// glyphs in the object cache of the current path through the tree; the
// painting, bounding-box, hit-test and text-to-path walks read that table.
//
// Every glyph is drawn as an outline path through the root's paint-server
// routines, so fills and strokes of every kind apply to text as to shapes.

#include <functional>
#include <string>
#include <vector>

#include "Common/Elements/Objects.h"
#include "Common/Text/GlyphRun.h"
#include "Common/TextElements/ObjectCacheText.h"

namespace vekt {

// One glyph of a cluster: its place in the run's glyph list and its
// placement.
struct TSVGClusterGlyph {
  int32_t Index = 0;
  TSVGMatrix Matrix = TSVGMatrix::CreateIdentity();
};

// One character of a glyph walk: its record, run, placement (of the
// cluster's start, which boxes and decorations follow), the glyphs of its
// cluster with their own placements (a mark sits off its base), and the
// face's scale factor (font units to user units) and metrics.
struct TSVGGlyphVisit {
  TCharInfo* Info = nullptr;
  // The element that holds the glyph's text node.
  const TTextContentElement* Holder = nullptr;
  ISVGGlyphRun* Run = nullptr;
  TSVGMatrix Matrix = TSVGMatrix::CreateIdentity();
  // The glyph's place on the line: Matrix, but for a glyph that stands
  // upright in vertical text, whose Matrix turns it back.
  TSVGMatrix Line = TSVGMatrix::CreateIdentity();
  std::vector<TSVGClusterGlyph> Glyphs;
  TSVGPoint Scale{1, 1};
  const TSVGFontMetrics* Metrics = nullptr;
  // The glyph lies on a text path.
  bool OnPath = false;
};

class TSVGText : public TSVGShape, public virtual ISVGText {
 public:
  using TProcGlyph = std::function<void(const TSVGGlyphVisit& aGlyph)>;
  using TProcChunk = std::function<void()>;
  using TProcNode = std::function<void(const TTextContentElement& aElement)>;

  using TSVGShape::TSVGShape;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  // ISVGText: each list is empty when its attribute is absent or invalid.
  TSVGDimArray GetDx() override { return DimList("dx"); }
  TSVGDimArray GetDy() override { return DimList("dy"); }
  TSVGDimArray GetRotate() override { return DimList("rotate"); }
  TSVGDimArray GetX() override { return DimList("x"); }
  TSVGDimArray GetY() override { return DimList("y"); }
  void SetDx(const TSVGDimArray& aValue) override;
  void SetDy(const TSVGDimArray& aValue) override;
  void SetRotate(const TSVGDimArray& aValue) override;
  void SetX(const TSVGDimArray& aValue) override;
  void SetY(const TSVGDimArray& aValue) override;
  // The group the last text to path built (not in any document).
  RefPtr<ISVGGroup> GetTextToPathGroup() override { return FTextToPathGroup; }
  // Releases the stored group; the argument is not stored.
  void SetTextToPathGroup(ISVGGroup* aValue) override;
  TSVGLengthAdjust GetLengthAdjust();
  TSVGDimension GetTextLength();
  void SetLengthAdjust(TSVGLengthAdjust aValue);
  void SetTextLength(const TSVGDimension& aValue);

  // The character data of the element and its descendants.
  std::u16string GetTextContent();
  bool IsEmpty(ISVGRoot* aRoot) override;
  RefPtr<ISVGObjectCache> CreateObjectCache(ISVGObjectCache* aParentCache) override;

  // The layout pass into the current path's cache.
  void CalcGlyphPositions(ISVGRoot* aRoot);
  // The cache of the current path (a private one outside the pipeline).
  TSVGObjectCacheText& CurCacheText();

  // Bounds: the union of the glyph boxes placed by their glyph matrices;
  // undefined for a text without glyphs. The inclusion set is not used.
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  // True inside a placed glyph box; the outlines are not tested. Uses the
  // last layout of the current path (laid out first when there is none).
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  // The same glyph boxes: a text drawn with a stroke only is hit where its
  // glyphs stand.
  bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) override { return PointInFill(aRoot, aPt); }
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;
  // Builds a group of path elements, one per glyph, with a group per
  // element of the text; kept until the next call.
  void TextToPath(ISVGRoot* aRoot);

  // Walks the laid-out glyphs: per text node aChunkStart, a glyph callback
  // per drawn glyph (a new chunk at each anchored character), aChunkEnd;
  // with chunk callbacks (painting) the holder's style is current.
  // aBegin/aEnd run per element.
  void RenderGlyphs(ISVGRoot* aRoot, const TProcChunk& aChunkStart, const TProcGlyph& aGlyph,
                    const TProcChunk& aChunkEnd, const TProcNode& aBegin = nullptr,
                    const TProcNode& aEnd = nullptr);

 private:
  TSVGDimArray DimList(const std::string& aName);
  // The glyphs of one text node for RenderGlyphs, with the holder's style
  // current while painting.
  void RenderGlyphsNodeText(ISVGRoot* aRoot, const TTextContentItem& aItem, const TProcChunk& aChunkStart,
                            const TProcGlyph& aGlyph, const TProcChunk& aChunkEnd);
  static void PlaceClusterGlyphs(const TCharInfo& aInfo, TSVGBaseGlyphRun* aRun, TSVGGlyphVisit& aVisit);
  TSVGRect GlyphBounds(ISVGRoot* aRoot, const TSVGMatrix* aCTM);
  // What painting covers: each glyph's box united with its outline's box
  // (marks stacked above a letter, an italic overhang), widened by the
  // stroke of the element holding it. Buffers are sized by it.
  TSVGRect PaintedBounds(ISVGRoot* aRoot, const TSVGMatrix* aCTM);
  void PaintText(ISVGRoot* aRoot, bool aBuffered);
  // True once after a paint laid the current path out, while the root's
  // version has not moved.
  bool TakeFreshLayout(ISVGRoot* aRoot) { return CurCacheText().TakeFreshLayout(aRoot->Getversion()); }

  RefPtr<TSVGObjectCacheText> FOwnCache;
  RefPtr<ISVGGroup> FTextToPathGroup;
  bool FLayingOut = false;
};

}  // namespace vekt
