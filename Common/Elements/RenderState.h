#pragma once
// The render state of a tree walk and the one scope type that saves and
// restores it.
//
// While a document is painted, measured or hit-tested, the elements read
// and change the current matrix, style, viewports, bounding box and buffers
// on the root rather than carrying them. The root keeps them in one record,
// TSVGRenderState; its named operations (CTMSave, CVPSet, PushBuffer, ...)
// work on that record. A walk step that changes part of the state opens a
// TSVGRenderStateScope naming the parts it changes; the scope puts them
// back when it ends, also when an exception passes, so no step needs a
// cleanup handler of its own.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Common/Attributes/StyleRecord.h"
#include "Common/Core/Diagnostics.h"
#include "Common/Core/CssRecords.h"
#include "Common/Core/EnumSet.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Css/MatchCache.h"
#include "Common/Render/MapData.h"

namespace vekt {

struct TSVGTreeWalkStep;

// The work budget of one render (see TSVGRenderLimits). Every walk entry
// opens a TSVGWorkScope; the outermost one begins a render with the whole
// budget, so that all the work reached from it, through any number of
// references, counts against one budget.
struct TSVGWorkBudget {
  TSVGRenderLimits Limits;
  // The elements limit of the current render: Limits.DrawnElements, or
  // more for a document of many elements (see DrawnElementsPerElement).
  uint64_t DrawnElementsLimit = 0;
  // How many times the set pixel limits those of the current render are:
  // 1, or more for a canvas larger than Limits.CanvasPixels.
  double CanvasScale = 1;
  // Spent so far in the current render; the filter buffer pixels are
  // those held now (a buffer gives its pixels back when it is freed), and
  // FilterBufferPeak the most held at once in the render.
  double DrawnElements = 0;
  double PatternStamps = 0;
  double FilterBufferPixels = 0;
  double FilterBufferPeak = 0;
  double FilterDrawPixels = 0;
  double TextCharacters = 0;
  double MaskBufferPixels = 0;
  double ImagePixels = 0;
  // The most offscreen buffer pixels held at once in the render.
  double BufferPixels = 0;
  // The budget that ran out, which stops the render: every walk step
  // after it returns at once. dkMessage while none has.
  TSVGDiagnosticKind Spent = dkMessage;
  // The limit kinds reported in the current render, one bit each.
  uint32_t Reported = 0;
  // Walks in progress.
  int32_t Walks = 0;

  bool IsSpent() const noexcept { return Spent != dkMessage; }
};

// One step of a walk path: the number of the path to the parent and the
// element entered.
struct TSVGWalkStep {
  uint64_t Parent;
  const void* Object;
  bool operator==(const TSVGWalkStep&) const = default;
};

struct TSVGWalkStepHash {
  size_t operator()(const TSVGWalkStep& aKey) const noexcept {
    return std::hash<const void*>()(aKey.Object) * 31 + std::hash<uint64_t>()(aKey.Parent);
  }
};

// A key made of words that are only compared: the parts of the render
// state a kept answer was worked out from, bit for bit.
template <size_t N>
struct TSVGWordsKey {
  std::array<uint64_t, N> Words{};
  bool operator==(const TSVGWordsKey&) const = default;
};

struct TSVGWordsKeyHash {
  template <size_t N>
  size_t operator()(const TSVGWordsKey<N>& aKey) const noexcept {
    uint64_t hash = 1469598103934665603ull;
    for (uint64_t word : aKey.Words) hash = (hash ^ word) * 1099511628211ull + (hash >> 29);
    return static_cast<size_t>(hash);
  }
};

// A measurement of one element: the walk path to it, what is measured,
// and the parts of the render state a measurement reads (matrix,
// viewport, clip-path drawing, render mode).
using TSVGBoundsKey = TSVGWordsKey<18>;

// What the drawing of a clip path into a buffer of its own reads besides
// the clip path and what it holds: the matrices, boxes and viewport, the
// buffer's place and size, how deep it is drawn.
using TSVGClipMaskKey = TSVGWordsKey<56>;

// What the rendering of a pattern's tile at one sub-pixel position reads
// besides the pattern and its content: the matrices' turns and scales,
// the sub-pixel place of the tile in its buffer and the buffer's size,
// the tile, boxes and viewport, how deep it is drawn.
using TSVGPatternTileKey = TSVGWordsKey<32>;

// The declarations a style attribute's text reads into, in order, each with
// whether it was marked important. FailedAt is the number of them read
// before the reader stopped at an error, -1 when it read the whole text.
struct TSVGStyleDeclarations {
  std::vector<std::pair<TCSSProperty, bool>> Items;
  int32_t FailedAt = -1;
};

// What a render finds out about the tree once and is asked again at every
// level of a nested walk (each translucent group measures all it holds):
// kept for one render, since the tree does not change while it is drawn.
// Only compared.
struct TSVGRenderMemo {
  // The most measurements kept: what a hostile document makes a render
  // remember stays small.
  static constexpr size_t kMaxBounds = size_t{1} << 16;

  // Containers: whether nothing in them draws (TSVGElement::IsEmpty).
  std::unordered_map<const ISVGElement*, bool> Empty;
  // Elements without a filter of their own: whether an element inside them
  // has one. Without its own filter, what an element holds cannot inherit
  // one from above it, so the answer does not depend on where it is drawn.
  std::unordered_map<const ISVGElement*, bool> FilteredDescendant;
  // The walk paths of measured elements, numbered from 1 (0 is the path
  // of no element): the same element reached through another use,
  // pattern, marker or mask inherits another style and gets another
  // number.
  std::unordered_map<TSVGWalkStep, uint64_t, TSVGWalkStepHash> WalkPaths;
  // The numbers of the paths to the elements of TSVGRenderState::Walking,
  // for as many of them, from the outermost, as were asked.
  std::vector<uint64_t> WalkingPaths;
  // Sizes and boxes of containers measured.
  std::unordered_map<TSVGBoundsKey, TSVGRect, TSVGWordsKeyHash> Bounds;
  // The most pixels of clip-path coverage kept.
  static constexpr uint64_t kMaxClipMaskPixels = uint64_t{1} << 22;
  // The coverage of clip paths drawn inside the content of other clip
  // paths, where one clip path is often applied to several shapes under
  // the same matrix, at every level of a chain: kept so that each level
  // is drawn once, not once per shape that refers to it.
  std::unordered_map<TSVGClipMaskKey, std::unique_ptr<TSVGMapData>, TSVGWordsKeyHash> ClipMasks;
  uint64_t ClipMaskPixels = 0;
  // The most pixels of pattern tile renderings kept.
  static constexpr uint64_t kMaxPatternTilePixels = uint64_t{1} << 22;
  // Pattern tiles rendered at one sub-pixel position: shapes filled with
  // the same pattern under the same matrix place their copies on the same
  // positions (a chart's hatched bars and symbols), so each position is
  // rendered once in the render, not once per shape. Premultiplied, in
  // the colour space of the target they were stamped on.
  std::unordered_map<TSVGPatternTileKey, std::unique_ptr<TSVGMapData>, TSVGWordsKeyHash> PatternTileRenders;
  uint64_t PatternTilePixels = 0;
  // The bytes of the raster files and data read in the render, by their
  // hash: the images and feImages that show the same file or data share
  // them instead of holding a copy each.
  std::unordered_multimap<size_t, std::shared_ptr<const std::vector<uint8_t>>> PictureBytes;
  // The hash of each set of bytes in PictureBytes, by their address: the
  // elements handed the same bytes again (a file read once for the
  // render) take them without hashing them again.
  std::unordered_map<const std::vector<uint8_t>*, size_t> PictureHashes;
  // The most bytes of files kept.
  static constexpr uint64_t kMaxFileBytes = uint64_t{1} << 28;
  // The files read in the render, by the path the root read each from once
  // the folder checks had passed for it: every image, feImage, style sheet
  // or document that names a file reads it once.
  std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> FileBytes;
  uint64_t FileBytesSize = 0;
  // A raster picture decoded for the render, and the bytes it was decoded
  // from.
  struct TDecodedPicture {
    std::shared_ptr<const std::vector<uint8_t>> Bytes;
    TSVGMimeType MimeType = mtUnknown;
    TSVGRenderContextType Maker{};
    // Null when the bytes could not be decoded, with the reason.
    RefPtr<ISVGRenderContext> Image;
    std::string Failure;
  };
  // The raster pictures drawn in the render, by the hash of their bytes:
  // image and feImage elements that show the same bytes (a map's markers,
  // a sheet of thumbnails of one photo) share one decoded picture, and the
  // render's budget of decoded pixels counts each picture once.
  std::unordered_multimap<size_t, TDecodedPicture> Pictures;
  // The places of elements among their siblings and the selector matches
  // found out while the elements are styled.
  TCSSMatchCache Selectors;
  // The style attributes read in the render, by their text: drawings give
  // thousands of elements the same few style texts, each of which is then
  // read once. Longer texts are read every time, and once about
  // kMaxStyleBytes are kept, new ones are too.
  static constexpr size_t kMaxStyleText = 4096;
  static constexpr size_t kMaxStyleBytes = size_t{1} << 22;
  struct TStyleTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view aText) const { return std::hash<std::string_view>()(aText); }
  };
  std::unordered_map<std::string, TSVGStyleDeclarations, TStyleTextHash, std::equal_to<>> StyleDeclarations;
  size_t StyleBytes = 0;

  void Clear() {
    Selectors.Clear();
    Empty.clear();
    FilteredDescendant.clear();
    WalkPaths.clear();
    WalkingPaths.clear();
    Bounds.clear();
    ClipMasks.clear();
    ClipMaskPixels = 0;
    PatternTileRenders.clear();
    PatternTilePixels = 0;
    PictureBytes.clear();
    PictureHashes.clear();
    StyleDeclarations.clear();
    StyleBytes = 0;
    FileBytes.clear();
    FileBytesSize = 0;
    Pictures.clear();
  }
};

// What an animation step works out about the ancestors of its targets: the
// computed styles beneath to- and by-animations and inherit, and the
// color-interpolation colour blends follow. Every target under the same
// ancestors would otherwise work them all out again. Kept for one step; an
// element whose animations are applied in the step changes, and what was
// kept before is dropped then. A target's own answers are never kept, as
// its later animations in the step may change them.
struct TSVGStepStyles {
  // The most answers kept of each kind: past it they are dropped and
  // worked out again.
  static constexpr size_t kMaxStyles = size_t{1} << 16;

  std::unordered_map<const ISVGElement*, TSVGStyleAttributeRec> Styles;
  std::unordered_map<const ISVGElement*, TSVGColorSpace> ColorInterpolation;
  // Steps in progress.
  int32_t Steps = 0;

  bool Holds(const ISVGElement* aElement) const {
    return Styles.contains(aElement) || ColorInterpolation.contains(aElement);
  }
  void Clear() {
    Styles.clear();
    ColorInterpolation.clear();
  }
};

// The refusals an element logs once, however often its document is drawn.
enum TSVGLogOnce : uint8_t {
  // Reached again while it is drawn (a pattern, clip path, mask, marker),
  // or referring to an element that contains it (tref, textPath).
  loCycle,
  // A filter applied again while it runs.
  loFilterReentry,
  // A filter whose effects region is too large for a buffer.
  loFilterSize,
  // An feImage that cannot show what it refers to.
  loImageRefused,
  // An feTile with too many copies.
  loTileCount,
};

// An element and a refusal it logged in the current render.
struct TSVGLoggedOnce {
  const ISVGElement* Element;
  TSVGLogOnce Reason;
  bool operator==(const TSVGLoggedOnce&) const = default;
};

struct TSVGLoggedOnceHash {
  size_t operator()(const TSVGLoggedOnce& aKey) const noexcept {
    return std::hash<const void*>()(aKey.Element) * 31 + aKey.Reason;
  }
};

// The tile rectangle of a pattern whose tiles are being rendered.
struct TSVGPatternTile {
  const ISVGElement* Pattern;
  TSVGRect Tile;
  // A turned tile whose content reaches beyond it is cut to this rectangle:
  // the tile, pushed out past the content on the sides it stays within.
  // Undefined when the tile is not cut so.
  TSVGRect TurnedCut = TSVGRect::CreateUndefined();
};

// What one placement of a marker (the marker at one vertex of a marked
// shape) derives while it is drawn or measured.
struct TSVGMarkerPlacement {
  const ISVGElement* Marker;
  // The marked shape's stroke width, read before the marker's own style
  // replaces the shape's.
  double StrokeWidth = 1;
  // Set by the marker's transform step: the scale from viewBox units to
  // marker units, and the clip rectangle of its viewport (undefined when
  // it does not clip).
  bool Fitted = false;
  double ScaleX = 1;
  double ScaleY = 1;
  TSVGRect ClipRect = TSVGRect::CreateUndefined();
};

struct TSVGRenderState {
  // User space to the target of the top render buffer.
  TSVGMatrix CTM = TSVGMatrix::CreateIdentity();
  // The current computed style: one object reused for the whole walk.
  RefPtr<ISVGStyleAttributes> CSA;
  TSVGViewPortSettings CVPS = TSVGViewPortSettings::InitUndefined();
  // The current viewport, the reference for percentages.
  TSVGRect CVP;
  // The bounding box of the object being painted (filter and paint-server
  // regions).
  TSVGRect CBBox = TSVGRect::CreateUndefined();
  // Render buffers; drawing goes to the top one.
  std::vector<RefPtr<ISVGRenderBuffer>> RBStack;
  // The translation that measurements kept for reuse have taken out of CTM
  // (ObjectBounds.cpp): what is measured lies that much further along the
  // top buffer than CTM says. A measure cut to the visible area adds it back.
  TSVGPoint MeasureShift{0, 0};
  // The group and background buffer slots objects set while they paint
  // through a buffer of their own.
  RefPtr<ISVGRenderBuffer> CGB;
  RefPtr<ISVGRenderBuffer> CBB;
  // Above 0 while a clip path is painted: fills are plain coverage.
  int32_t ClippathRendering = 0;
  TSVGRenderMode RenderMode;
  // The update rectangle being painted by a partial paint; -1 outside one.
  int32_t UpdateRectIndex = -1;
  // Content drawn as a picture inside the drawing of other content (an
  // feImage of an element or of an outside document) that is in progress.
  // Each level is a whole render with buffers of its own, and a chain of
  // distinct elements or documents can be as long as the input, so the
  // drawers bound this count.
  int32_t PictureNesting = 0;
  // Pattern tiles being rendered inside one another.
  int32_t PatternNesting = 0;
  // Their tile rectangles, innermost last: the viewport of their content.
  std::vector<TSVGPatternTile> PatternTiles;
  // The marker placements being drawn or measured, innermost last.
  std::vector<TSVGMarkerPlacement> MarkerPlacements;
  // While a text paints the glyphs or decorations of one of its tspan,
  // tref, textPath or link elements in that element's style: the text. Its
  // own opacity is applied to it as a group, and that of such an element as
  // its glyphs are drawn. Only compared.
  const ISVGObject* TextPartStyleOf = nullptr;
  // The element whose geometry was refused last, so that its fill and
  // stroke log one line; null once geometry is drawn. Only compared.
  const ISVGObject* RefusedGeometryOf = nullptr;
  // False for a root that draws its document once and asks nothing of it
  // afterwards (no hit tests, screen boxes, partial or repeated paints): an
  // element's cache of a path is then dropped as soon as the walk that
  // made it leaves the element, so that only the caches of the branch
  // being walked exist at a time.
  bool KeepObjectCaches = true;
  // The innermost element being painted by the walk of the document tree
  // itself (ObjectPaint.cpp); null before its outermost element. A child
  // met by that walk is painted along its parent's cache kept there; an
  // element reached through a reference (use, clip path, mask, marker,
  // pattern, feImage) is not. Without KeepObjectCaches, an element the
  // tree walk has painted with all its children drops what it derived from
  // its markup (TSVGElement::DerivedDataRelease).
  TSVGTreeWalkStep* TreeWalkStep = nullptr;
  // The paint servers and referenced content being drawn (patterns, clip
  // paths, masks, markers, filters, feImage, use targets), innermost last:
  // one reached again from inside its own drawing closes a cycle. Only
  // compared; a handful at a time.
  std::vector<const ISVGElement*> InUse;
  // The elements being painted, measured or hit by the walks in progress,
  // outermost first. An element entered again from inside its own walk
  // (through a reference that leads back to it) is skipped, and a clip
  // path or mask reached again is a reference cycle. Only compared; as
  // long as the walks are deep, which the nesting limits bound.
  std::vector<const ISVGObject*> Walking;
  // How often a walk has found an element already drawn or walked
  // (InUse, Walking) and cut or changed its drawing for it: what was drawn
  // in between depends on the walks around it, and is not kept for reuse.
  mutable uint64_t InUseMet = 0;
  // The refusals logged by this root's renders: a refusal met on every
  // render of a document is logged the first time only. Emptied when the
  // root is cleared. Only compared.
  std::unordered_set<TSVGLoggedOnce, TSVGLoggedOnceHash> LoggedOnce;
  TSVGWorkBudget Budget;
  TSVGRenderMemo Memo;
  TSVGStepStyles StepStyles;
  // The selector matches of the outermost style pass open on the root
  // (TSVGStylePass), which owns them; null while none is.
  TCSSMatchCache* StylePass = nullptr;
};

// Marks aElement as being drawn for as long as the scope lives, unless it
// already is: Entered() is then False and nothing is marked. Released
// however the drawing ends (a spent budget, an exception).
class TSVGInUseScope {
 public:
  TSVGInUseScope(ISVGRoot* aRoot, const ISVGElement* aElement);
  ~TSVGInUseScope();
  TSVGInUseScope(const TSVGInUseScope&) = delete;
  TSVGInUseScope& operator=(const TSVGInUseScope&) = delete;
  bool Entered() const noexcept { return FState != nullptr; }

 private:
  TSVGRenderState* FState = nullptr;
  const ISVGElement* FElement;
};

// Enters aObject into the walks in progress for as long as the scope
// lives, unless it already is in one: Entered() is then False and nothing
// changes.
class TSVGWalkScope {
 public:
  static constexpr bool kReenterThroughMasking = true;
  // Enters aObject unless it is walked already; with aReenterThroughMasking
  // also when it is reached again from its own clip path or mask
  // (SVGReentersThroughMasking). The walk is searched again only for an
  // object already in it.
  TSVGWalkScope(ISVGRoot* aRoot, const ISVGObject* aObject, bool aReenterThroughMasking = false);
  ~TSVGWalkScope() {
    if (!FState) return;
    FState->Walking.pop_back();
    if (FState->Memo.WalkingPaths.size() > FState->Walking.size()) FState->Memo.WalkingPaths.pop_back();
  }
  TSVGWalkScope(const TSVGWalkScope&) = delete;
  TSVGWalkScope& operator=(const TSVGWalkScope&) = delete;
  bool Entered() const noexcept { return FState != nullptr; }

 private:
  TSVGRenderState* FState = nullptr;
};

// The number of the walk path to the innermost element of aState's walks
// in progress, within the current render.
uint64_t SVGWalkPath(TSVGRenderState& aState);

// True while aObject is painted, measured or hit by a walk of aState's
// root.
bool SVGIsInWalk(const TSVGRenderState& aState, const ISVGObject* aObject);

// True when aObject is walked once already and a clip path or mask has
// been entered since: its content reaches aObject again (through a use).
// The object may then be drawn once more; the reference back to that clip
// path or mask is refused as a cycle.
bool SVGReentersThroughMasking(const TSVGRenderState& aState, const ISVGObject* aObject);

// True while aElement is being drawn in aRoot's render.
bool SVGIsInUse(ISVGRoot* aRoot, const ISVGElement* aElement);
// True the first time aRoot's renders find aElement refusing for aReason:
// the caller logs its refusal then.
bool SVGFirstInRender(ISVGRoot* aRoot, const ISVGElement* aElement, TSVGLogOnce aReason);

// Marks a walk in progress; the outermost one begins a render: the budget
// is whole again and no limit counts as reported. The render's memo is
// empty at its beginning and emptied at its end.
// aCanvasPixels is the size of what the render draws into, when known: a
// large canvas raises the pixel limits (see TSVGRenderLimits::CanvasPixels).
class TSVGWorkScope {
 public:
  explicit TSVGWorkScope(ISVGRoot* aRoot, double aCanvasPixels = 0);
  ~TSVGWorkScope();
  TSVGWorkScope(const TSVGWorkScope&) = delete;
  TSVGWorkScope& operator=(const TSVGWorkScope&) = delete;

 private:
  TSVGRenderState& FState;
};

// aRoot's render memo while a render is in progress; null between renders,
// when the tree may change from one question to the next.
TSVGRenderMemo* SVGRenderMemo(ISVGRoot* aRoot);

// A style pass: while it lives, the styles asked of the elements of
// aRoot's documents outside a render (a program reading the computed style
// of every element) keep what selector matching finds out about the tree
// from element to element, as the styles of a render do, so that a long run
// of siblings under sibling or position rules is walked once, not once per
// element. The pass holds those answers and drops them when it ends; a
// change of the tree meanwhile makes the next style asked start afresh. A
// pass opened inside another adds nothing.
class TSVGStylePass {
 public:
  explicit TSVGStylePass(ISVGRoot* aRoot);
  ~TSVGStylePass();
  TSVGStylePass(const TSVGStylePass&) = delete;
  TSVGStylePass& operator=(const TSVGStylePass&) = delete;

 private:
  TSVGRenderState* FState = nullptr;
  TCSSMatchCache FSelectors;
};

// Where the styles asked of aRoot's documents now keep selector matches:
// the render's memo while a render runs, else the open style pass, else
// null.
TCSSMatchCache* SVGSelectorCache(ISVGRoot* aRoot);

// Marks an animation step in progress: the styles it keeps are dropped
// when the outermost one ends.
class TSVGAnimationStepScope {
 public:
  explicit TSVGAnimationStepScope(ISVGRoot* aRoot);
  ~TSVGAnimationStepScope();
  TSVGAnimationStepScope(const TSVGAnimationStepScope&) = delete;
  TSVGAnimationStepScope& operator=(const TSVGAnimationStepScope&) = delete;

 private:
  TSVGStepStyles* FStyles;
};

// aRoot's kept styles while an animation step is in progress; null
// outside one.
TSVGStepStyles* SVGStepStyles(ISVGRoot* aRoot);

// Counts aAmount of the work of budget aKind (dkDrawnElements ...
// dkImagePixels) against the render's budget. False when it does not
// fit or a budget is already spent: the caller then does that work no
// more. The budget that runs out is reported, about aElement.
bool SVGChargeWork(ISVGRoot* aRoot, ISVGElement* aElement, TSVGDiagnosticKind aKind, double aAmount);
// Checks that aPixels of offscreen buffers held at once fit the render's
// budget (dkBufferPixels) and keeps the most held. False when they do not
// or a budget is already spent: the render then stops, reported about
// aElement.
bool SVGHoldBufferPixels(ISVGRoot* aRoot, ISVGElement* aElement, double aPixels);
// Gives back the aPixels a filter buffer charged (dkFilterBufferPixels)
// when the buffer is freed: that budget counts the pixels held at once.
void SVGReleaseFilterBufferPixels(TSVGWorkBudget& aBudget, double aPixels) noexcept;
// Counts loading a document of aBytes of markup and aElements elements
// during a render against its budget, as elements drawn: the elements it
// holds, one for each KiB of markup (reading a KiB takes about as long as
// drawing an element) and kDocumentLoadElements for making the document.
// References that each load a further document (pictures of pictures,
// elements of files that name more files) then end with the budget
// instead of loading documents by the hundred thousand. Outside a render
// nothing is counted. False when the budget is spent.
inline constexpr double kDocumentLoadElements = 128;
bool SVGChargeDocumentLoad(ISVGRoot* aRoot, ISVGElement* aElement, int64_t aBytes, size_t aElements);
// The limit of budget aKind (dkDrawnElements ... dkBufferPixels) in the
// current render: the set limit, or the larger one the render was granted
// for a document of many elements or a large canvas.
uint64_t SVGWorkLimit(const TSVGWorkBudget& aBudget, TSVGDiagnosticKind aKind);
// Logs a limit that was met through aElement's document, once per kind in
// a render.
void SVGReportLimit(ISVGRoot* aRoot, ISVGElement* aElement, TSVGDiagnosticKind aKind, const std::string& aText);

// The parts of the render state a scope saves. rspRCMatrix is the matrix
// of the render context that is current when the scope begins (it belongs
// to the context, but steps change it together with the root's matrix).
enum TSVGRenderStatePart {
  rspCTM,
  rspCSA,
  rspCVPS,
  rspCVP,
  rspCBBox,
  rspBufferStack,
  rspGroupBuffers,
  rspClippathRendering,
  rspRenderMode,
  rspUpdateRect,
  rspRCMatrix,
};
using TSVGRenderStateParts = TSet<TSVGRenderStatePart>;

class TSVGRenderStateScope {
 public:
  // Saves aParts of aRoot's render state; rspRCMatrix saves the matrix of
  // aRC, or of the root's current context when aRC is null.
  TSVGRenderStateScope(ISVGRoot* aRoot, TSVGRenderStateParts aParts, ISVGRenderContext* aRC = nullptr);
  // Pops the clip rectangles pushed through the scope, then restores the
  // saved parts. Buffers pushed in the scope and not popped are dropped
  // without being composed.
  ~TSVGRenderStateScope();
  TSVGRenderStateScope(const TSVGRenderStateScope&) = delete;
  TSVGRenderStateScope& operator=(const TSVGRenderStateScope&) = delete;

  // The style record as it was when the scope began: the parent's computed
  // style for an element about to cascade its own. Only with rspCSA and a
  // root that has a style object.
  const TSVGStyleAttributeRec& SavedCSA() const { return *FCSA; }
  const TSVGMatrix& SavedCTM() const noexcept { return FCTM; }

  // Replaces the matrix, style and viewport by those the last paint left
  // in aCache (hit tests and event capture work from them). The scope must
  // save rspCTM, rspCSA and rspCVP.
  void Load(ISVGObjectCache* aCache);
  // Pushes a clip rectangle on aRC; it is popped when the scope ends.
  void PushClipRect(ISVGRenderContext* aRC, const TSVGRect& aRect);

 private:
  // Runs one restoring step; a failure is logged through the root.
  template <class F>
  void Guarded(F&& aRestore) noexcept;

  ISVGRoot* FRoot;
  TSVGRenderState& FState;
  TSVGRenderStateParts FParts;
  TSVGMatrix FCTM;
  std::optional<TSVGStyleAttributeRec> FCSA;
  TSVGViewPortSettings FCVPS;
  TSVGRect FCVP;
  TSVGRect FCBBox;
  size_t FBufferDepth = 0;
  RefPtr<ISVGRenderBuffer> FCGB;
  RefPtr<ISVGRenderBuffer> FCBB;
  int32_t FClippathRendering = 0;
  TSVGRenderMode FRenderMode;
  int32_t FUpdateRectIndex = -1;
  RefPtr<ISVGRenderContext> FRC;
  TSVGMatrix FRCMatrix;
  RefPtr<ISVGRenderContext> FClipRC;
  int FClipRects = 0;
};

// Begins a scene on a render context; End ends it and raises
// ESvgRcException when what was drawn in it failed. A scope left without
// End (an exception is on its way, which is the failure reported) ends the
// scene quietly. Nothing happens when there is no context or the scene
// does not begin.
class TSVGSceneScope {
 public:
  explicit TSVGSceneScope(ISVGRenderContext* aRC) : FRC(aRC && aRC->BeginScene() ? aRC : nullptr) {}
  ~TSVGSceneScope();
  TSVGSceneScope(const TSVGSceneScope&) = delete;
  TSVGSceneScope& operator=(const TSVGSceneScope&) = delete;
  bool Begun() const noexcept { return FRC != nullptr; }
  void End();

 private:
  RefPtr<ISVGRenderContext> FRC;
};

}  // namespace vekt
