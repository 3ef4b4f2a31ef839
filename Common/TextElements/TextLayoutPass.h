#pragma once
// One layout pass of a text element, following the steps of the SVG 2 text
// layout algorithm: gather the content and its styles, collapse white
// space, resolve x/y/dx/dy/rotate, feed the text layout and take its glyphs
// and visual order, hand out CSS positions, apply dx/dy, textLength and
// absolute positions, anchor the text chunks and place characters on their
// paths. The results go into the object cache of the current path.

#include <cstdint>
#include <vector>

#include "Common/TextElements/ObjectCacheText.h"
#include "Common/TextElements/TextPathGeometry.h"

namespace vekt {

class TSVGText;

class TSVGTextLayoutPass {
 public:
  TSVGTextLayoutPass(ISVGRoot* aRoot, TSVGText& aText, TSVGObjectCacheText& aCache);
  void Run();

 private:
  // Gathering (TextLayoutGather.cpp).
  void Gather();
  // The parent's style slots of the properties whose value a child only
  // declares when it holds its own attribute, not the one passed on.
  struct TParentSlots {
    ISVGAttribute* Decoration = nullptr;
    ISVGAttribute* WhiteSpace = nullptr;
    ISVGAttribute* UnicodeBidi = nullptr;
  };
  int32_t AddElement(ISVGElement* aElement, int32_t aParent, const TParentSlots& aParentSlots);
  // The walk over a node's children in document order: refreshes each
  // element's style, reads its positions and lists its characters.
  void TextSubtree(platform::xml::IXMLNode* aNode, int32_t aHolder, int32_t aPath, bool aExcluded, int aDepth);
  void GatherText(const std::u16string& aText, int32_t aHolder, int32_t aPath, bool aExcluded);
  // Whether the element at aHolder is a tspan or tref, or lies inside one.
  bool InsideSpan(int32_t aHolder) const;
  void ReadStyle(TTextContentElement& aEntry);
  void ReadPositions(TTextContentElement& aEntry);

  // Steps.
  void CollapseWhiteSpace();
  void InitSVGPositions();
  void ResolveElement(const TTextContentElement& aEntry);
  void ResolvePathStart(const TTextContentElement& aEntry);
  void SelectGlyphsInLayout();
  void SelectGlyphs();
  void CalcCSSPositions();
  struct TFaceLines {
    double Ascent = 0;
    double Descent = 0;
    double XHeight = 0;
  };
  bool FaceLines(const TCharInfo& aInfo, TFaceLines& aLines);
  double CentralBaseline(const TCharInfo& aInfo);
  double AlignmentShift(const TCharInfo& aInfo, int32_t aElement);
  void AdjustPositionsDxDy();
  void ApplyTextLength();
  void ApplyTextLength(int32_t aElement);
  // For each character of the element: the outermost descendant with a
  // textLength of its own that holds it, or -1.
  std::vector<int32_t> FittedDescendants(int32_t aElement) const;
  void AddGrowthFrom(int32_t aFirst, double aGrowth);
  void SettleGrowth(int32_t aChar);
  void AdjustPositionsXY();
  double ChunkStart(int32_t aFirst, bool aAlongX, const std::vector<int32_t>& aVisualRank);
  void ApplyAnchoring();
  void ApplyTextAnchor(int32_t aFirst, int32_t aLast, TSVGTextAnchor aAnchor, TSVGDirection aDirection);
  double AnchorPoint(int32_t aFirst, double aPosition);
  void PositionOnPath();

  TCharInfo& Char(int32_t aIndex) { return FChars[aIndex]; }
  const TTextContentElement& HolderOf(int32_t aCharIndex);
  bool IsHorizontal(TSVGWritingMode aMode) const;

  ISVGRoot* FRoot;
  TSVGText& FText;
  TSVGObjectCacheText& FCache;
  TTextContent& FContent;
  // The cache's table; its size is fixed once gathering ends.
  TCharInfo* FChars = nullptr;
  int32_t FCount = 0;
  bool FHorizontal = true;
  bool FHasTextLength = false;
  bool FHasTextAnchor = false;
  bool FHasTextPath = false;
  bool FHasAlignment = false;
  std::vector<double> FResolveX, FResolveY, FResolveDx, FResolveDy;
  std::vector<char> FIgnoreX, FIgnoreY;
  // Per character: the baseline shift in its CSS position.
  std::vector<TSVGPoint> FBaseline;
  // While textLength is applied: each character's rank in visual order, the
  // growth of fitted elements summed over the characters after them, and
  // the part of it each character holds already.
  std::vector<int32_t> FVisualRank;
  std::vector<double> FGrowthTree;
  std::vector<double> FGrowthSettled;
  // Per layout position: the character index, -1 for an inserted control.
  std::vector<int32_t> FCharMap;
  RefPtr<ISVGTextLayout> FLayout;
  // The flattened paths the textPaths follow, shared between textPaths.
  TSVGTextPathGeometryCache FPathGeometries;
};

}  // namespace vekt
