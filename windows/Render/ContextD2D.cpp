/*
 * Draws through a Direct2D render target: the context holds the current matrix, brushes, stroke
 * style, opacity and clip bounds, and turns fills, strokes, bitmaps and clips into calls on
 * FTarget. Inside a scene, ApplyFill and ApplyStroke leave platform brushes in FBrush and
 * FStrokeBrush, and the shape and path calls that follow paint with whatever set-up came last.
 * Between BeginClipRecord and EndClipRecord, fills are collected as placed geometries instead of
 * painted, and strokes, bitmaps and clip rectangles spoil the record. The Direct2D and WIC
 * factories are shared by all contexts behind one lock and made on first demand. The last part
 * decodes image streams into bitmaps through WIC.
 */
#include "windows/Render/ContextD2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Render/PixelMath.h"
#include "Common/Render/ShapeFigures.h"
#include "Common/Text/TextMeasure.h"
#include "platform/rtl/Stream.h"

namespace vekt {

namespace {

// The factories shared by the whole process, with the lock that guards every field here.
// DesktopDPI stays at 96 by 96 until the Direct2D factory has been made and asked for the real
// value.
struct TSharedResources {
  std::mutex Lock;
  RefPtr<d2d::ID2D1Factory> Factory;
  RefPtr<d2d::IWICImagingFactory> WICFactory;
  TSVGPoint DesktopDPI{96, 96};
};

// A static inside the function is built on the first call, and the language makes that safe
// between threads, so use during program start does not depend on the order of other statics.
TSharedResources& Shared() {
  static TSharedResources shared;
  return shared;
}

d2d::D2D1_RECT_F ToD2D(const TSVGRect& r) {
  return {static_cast<float>(r.Left), static_cast<float>(r.Top), static_cast<float>(r.Right),
          static_cast<float>(r.Bottom)};
}

d2d::D2D1_POINT_2F ToD2D(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// Any cap other than round and square, the butt cap among them, comes out flat.
d2d::D2D1_CAP_STYLE ToD2D(TSVGStrokeCap aCap) {
  switch (aCap) {
    case scRound: return d2d::D2D1_CAP_STYLE_ROUND;
    case scSquare: return d2d::D2D1_CAP_STYLE_SQUARE;
    default: return d2d::D2D1_CAP_STYLE_FLAT;
  }
}

// Floats are compared exactly on purpose: equal stroke set-ups go through the same arithmetic and
// give equal bits. A near miss only costs one new style object, while a loose match would draw
// with the wrong style.
bool SameStrokeStyle(d2d::ID2D1StrokeStyle* aStyle, const d2d::D2D1_STROKE_STYLE_PROPERTIES& b,
                     const std::vector<float>& aDashes) {
  const d2d::D2D1_STROKE_STYLE_PROPERTIES& a = aStyle->GetProperties();
  return a.startCap == b.startCap && a.endCap == b.endCap && a.dashCap == b.dashCap && a.lineJoin == b.lineJoin &&
         a.miterLimit == b.miterLimit && a.dashStyle == b.dashStyle && a.dashOffset == b.dashOffset &&
         aStyle->GetDashes() == aDashes;
}

d2d::D2D1_LINE_JOIN ToD2D(TSVGStrokeJoin aJoin) {
  switch (aJoin) {
    case sjRound: return d2d::D2D1_LINE_JOIN_ROUND;
    case sjBevel: return d2d::D2D1_LINE_JOIN_BEVEL;
    default: return d2d::D2D1_LINE_JOIN_MITER;
  }
}

}  // namespace

// No platform object is made here; the target comes with the first scene or the first call of
// GetTarget.
TSVGContextD2D::TSVGContextD2D(int aWidth, int aHeight, double aDPIX, double aDPIY, TSVGBufferQuality aQuality,
                               TSVGTextFormattingOptions aTextFormattingOptions)
    : FDPIX(static_cast<float>(aDPIX)),
      FDPIY(static_cast<float>(aDPIY)),
      FQuality(aQuality),
      FWidth(aWidth),
      FHeight(aHeight),
      FTextFormattingOptions(aTextFormattingOptions) {}

bool TSVGContextD2D::MeasureString(std::u16string_view aText, ISVGFontFace* aFontFace, const TSVGPoint& aPosition,
                                   TSVGRect& aBounds) {
  return MeasureStringCell(aText, aFontFace, aPosition, aBounds);
}

// The run holds its glyphs, so its text is not shaped again.
bool TSVGContextD2D::MeasureGlyphRun(std::u16string_view, ISVGGlyphRun* aGlyphRun, const TSVGPoint& aPosition,
                                     TSVGRect& aBounds) {
  return MeasureGlyphRunCell(aGlyphRun, aPosition, aBounds);
}

// A virtual call in a destructor does not reach a derived class, and the qualified name makes that
// plain: only what this class holds is released here.
TSVGContextD2D::~TSVGContextD2D() { TSVGContextD2D::DisposeResources(); }

// Can be called repeatedly: each factory is tested on its own, so only a missing one is made. The
// lock is held throughout, so no other thread sees a factory before the desktop DPI has been read
// from it.
void TSVGContextD2D::CreateSharedFactories() {
  TSharedResources& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.Lock);
  if (!shared.Factory) {
    shared.DesktopDPI = {96, 96};
    RefPtr<d2d::ID2D1Factory> factory;
    CheckD2dResult(d2d::D2D1CreateFactory(factory), "Cannot create D2D Factory.", true);
    float dpiX = 96, dpiY = 96;
    factory->GetDesktopDpi(dpiX, dpiY);
    shared.DesktopDPI = {dpiX, dpiY};
    shared.Factory = factory;
  }
  if (!shared.WICFactory) {
    RefPtr<d2d::IWICImagingFactory> factory;
    CheckD2dResult(d2d::WICCreateImagingFactory(factory), "Cannot create WIC Factory.", true);
    shared.WICFactory = factory;
  }
}

// Drops only the shared references. Whoever still holds a RefPtr keeps its factory alive, and the
// next request for a shared factory makes a new one. The desktop DPI keeps its last value.
void TSVGContextD2D::DestroySharedFactories() {
  TSharedResources& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.Lock);
  shared.Factory = nullptr;
  shared.WICFactory = nullptr;
}

RefPtr<d2d::ID2D1Factory> TSVGContextD2D::GetSharedFactory() {
  {
    // The inner scope gives the lock back before CreateSharedFactories takes it. The mutex is not
    // recursive, so holding it across that call would block the thread on itself.
    std::lock_guard<std::mutex> guard(Shared().Lock);
    if (Shared().Factory) return Shared().Factory;
  }
  CreateSharedFactories();
  std::lock_guard<std::mutex> guard(Shared().Lock);
  return Shared().Factory;
}

RefPtr<d2d::IWICImagingFactory> TSVGContextD2D::GetSharedWICFactory() {
  {
    // The scope ends the lock before CreateSharedFactories needs it, as in GetSharedFactory.
    std::lock_guard<std::mutex> guard(Shared().Lock);
    if (Shared().WICFactory) return Shared().WICFactory;
  }
  CreateSharedFactories();
  std::lock_guard<std::mutex> guard(Shared().Lock);
  return Shared().WICFactory;
}

// Does not make the factory, so before the first use of Direct2D the answer is the default 96 by
// 96.
TSVGPoint TSVGContextD2D::GetDesktopDPI() {
  std::lock_guard<std::mutex> guard(Shared().Lock);
  return Shared().DesktopDPI;
}

RefPtr<TSVGPathData> TSVGContextD2D::CreatePathData() { return RefPtr<TSVGPathData>(new TSVGPathDataD2D); }

RefPtr<ISVGPathDataList> TSVGContextD2D::CreatePathDataList() {
  return RefPtr<ISVGPathDataList>(new TSVGPathDataListD2D);
}

// Puts the drawing state back to its start: identity matrices, no brushes or stroke style, width 1
// and opacity 1. FTarget is left as it is, so callers test it afterwards instead of taking it for
// granted.
void TSVGContextD2D::CreateResources() {
  FMatrix = TSVGMatrix::CreateIdentity();
  FGeometryMatrix = TSVGMatrix::CreateIdentity();
  FBrush = nullptr;
  FStrokeBrush = nullptr;
  FStrokeStyle = nullptr;
  ReleaseReusedObjects();
  FStrokeWidth = 1.0;
  FOpacity = 1.0;
}

// The matrix, the clip bounds and the scene count are not reset here. With FTarget null, the next
// GetTarget runs CreateResources again.
void TSVGContextD2D::DisposeResources() {
  FTarget = nullptr;
  FBrush = nullptr;
  FStrokeBrush = nullptr;
  FStrokeStyle = nullptr;
  ReleaseReusedObjects();
}

// Solid brushes belong to the target that made them, so the caches must go whenever the target
// does; otherwise SolidBrush would recolour a brush of a target that is gone. The stroke style
// comes from the factory and is simply dropped along with them.
void TSVGContextD2D::ReleaseReusedObjects() {
  FSolidFill = nullptr;
  FSolidStroke = nullptr;
  FLastStrokeStyle = nullptr;
}

// Once the device is lost, everything made by the target is useless. Dropping it all lets the next
// scene or GetTarget start afresh.
void TSVGContextD2D::HandleDeviceRemoved() { DisposeResources(); }

// Can still return null when no target could be made, so each caller tests the result. Making the
// target runs CreateResources, which resets the drawing state: set state after this call, not
// before it.
RefPtr<d2d::ID2D1RenderTarget> TSVGContextD2D::GetTarget() {
  if (!FTarget) CreateResources();
  return FTarget;
}

bool TSVGContextD2D::CheckValid() { return static_cast<bool>(GetTarget()); }

// Scenes nest, and only the outermost one touches the target. Begin, Begin, End, End takes the
// count through 1, 2, 1, 0, with the target opened at the first step and closed at the last. A
// context without area fails before DoBeginScene is tried, and a failed begin leaves the count at
// 0.
bool TSVGContextD2D::BeginScene() {
  if (FBeginSceneCount == 0 && !(FWidth > 0 && FHeight > 0 && DoBeginScene())) return false;
  ++FBeginSceneCount;
  return true;
}

bool TSVGContextD2D::EndScene() {
  // Ending an inner scene only counts down, and ending when no scene is open does nothing; both
  // report success.
  if (FBeginSceneCount != 1) {
    if (FBeginSceneCount > 0) --FBeginSceneCount;
    return true;
  }
  // The scene is over also when the end handler raises.
  struct TDecrement {
    int& Count;
    ~TDecrement() { Count = 0; }
  } decrement{FBeginSceneCount};
  // The count is still 1 while DoEndScene runs, because the guard's destructor acts after the
  // return value is computed. A handler that opens and closes a scene of its own therefore goes to
  // 2 and back to 1 without ending this one.
  return d2d::SUCCEEDED(DoEndScene());
}

bool TSVGContextD2D::DoBeginScene() {
  TSVGBaseRenderContext::DoBeginScene();
  CreateResources();
  if (!FTarget) return false;
  // FClipBounds mirrors the clips pushed on the target, and a new scene has none. Entries left
  // from a scene that broke off would shrink what GetClipBounds reports.
  FClipBounds.clear();
  FTarget->BeginDraw();
  return true;
}

// The handler runs while the scene is still open (it may draw); when it
// raises, the drawing is ended all the same. A target lost meanwhile drew
// nothing: that is a failure too.
int TSVGContextD2D::DoEndScene() {
  try {
    TSVGBaseRenderContext::DoEndScene();
  } catch (...) {
    // BeginDraw needs its EndDraw before the target can be used again. The result is dropped
    // because the exception on its way out says more.
    if (FTarget) FTarget->EndDraw();
    throw;
  }
  if (!FTarget) return d2d::S_OK;
  FTarget->Flush();
  const d2d::HRESULT hr = FTarget->EndDraw();
  // A lost device is an expected event, so it is not passed to CheckD2dResult; the resources are
  // dropped for the next scene to remake. The code returned is still a failure, so EndScene
  // answers false and the caller knows the drawing is lost.
  if (hr == d2d::D2DERR_RECREATE_TARGET)
    HandleDeviceRemoved();
  else
    CheckD2dResult(hr, "EndScene error", false);
  return hr;
}

void TSVGContextD2D::Clear(TAlphaColor aColor) {
  if (RecordSpoiled()) return;
  if (FTarget) FTarget->Clear(SVGColorToD2DColor(aColor, 1));
}

// The target is made on demand: offscreen buffers set the matrix of a new
// context before its first scene, and that matrix must hold.
void TSVGContextD2D::SetMatrix(const TSVGMatrix& aMatrix) {
  // Must come before FMatrix is assigned: making the target runs CreateResources, which sets
  // FMatrix to identity and would wipe the new value.
  if (!GetTarget()) return;
  FMatrix = aMatrix;
  FTarget->SetTransform(SVGMatrixToD2DMatrix(aMatrix));
}

// The new matrix acts first and the current one after it. With a current translation by 10 and
// aMatrix scaling by 2, x = 3 becomes 6 and then 16, not 26.
void TSVGContextD2D::MultiplyMatrix(const TSVGMatrix& aMatrix) { SetMatrix(MatrixMultiply(aMatrix, FMatrix)); }

TSVGPoint TSVGContextD2D::GetAbsoluteScale() { return ScaleFromTransform(FMatrix); }

TSVGPoint TSVGContextD2D::GetAbsoluteTrans() { return {FMatrix.m31, FMatrix.m32}; }

// Reads the mode back from the target instead of FQuality. The target knows only two modes, so
// anything set other than bqHighPerformance reads back as bqHighQuality, as does a context without
// a target.
TSVGBufferQuality TSVGContextD2D::GetBufferQuality() {
  RefPtr<d2d::ID2D1RenderTarget> target = GetTarget();
  if (target && target->GetAntialiasMode() == d2d::D2D1_ANTIALIAS_MODE_ALIASED) return bqHighPerformance;
  return bqHighQuality;
}

// Unlike the getter this makes no target; without one the request is dropped and not remembered.
void TSVGContextD2D::SetBufferQuality(TSVGBufferQuality aQuality) {
  if (!FTarget) return;
  FTarget->SetAntialiasMode(aQuality == bqHighPerformance ? d2d::D2D1_ANTIALIAS_MODE_ALIASED
                                                          : d2d::D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void TSVGContextD2D::PushClipRect(const TSVGRect& aRect) {
  // A clip rectangle inside a recorded clip would cut its outline; the
  // record is dropped instead (and the pop that follows finds nothing).
  if (RecordSpoiled()) return;
  if (!FTarget) return;
  FTarget->PushAxisAlignedClip(ToD2D(aRect), d2d::D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  // Each entry is already cut by the one below it, so the last one alone describes all the clip
  // rectangles in force. A clip of 0 to 100, followed by the same rectangle under a translation by
  // 50, gives 50 to 150, stored as 50 to 100.
  TSVGRect bounds = TransformRect(aRect, FMatrix);
  if (!FClipBounds.empty()) bounds = TSVGRect::Intersect(bounds, FClipBounds.back());
  FClipBounds.push_back(bounds);
}

// Pops must mirror the pushes one for one, since the target keeps its own clip stack. Removing the
// last entry brings back the outer bounds without computing them again.
void TSVGContextD2D::PopClipRect() {
  if (RecordSpoiled()) return;
  if (!FTarget) return;
  FTarget->PopAxisAlignedClip();
  if (!FClipBounds.empty()) FClipBounds.pop_back();
}

TSVGRect TSVGContextD2D::GetClipBounds() {
  // While a clip outline is recorded this is still the clip it will be
  // used under: the outline is pushed on this target, in this state.
  if (!FTarget) return TSVGRect::CreateUndefined();
  // A recording target (a command list) has no pixels of its own: it
  // records the context's size.
  d2d::D2D1_SIZE_U size = FTarget->GetPixelSize();
  // The maximum with 0 keeps a negative size from wrapping: -1 as an unsigned number would be
  // 4294967295.
  if (size.width == 0 && size.height == 0) size = {uint32_t(std::max(FWidth, 0)), uint32_t(std::max(FHeight, 0))};
  const TSVGRect target = TSVGRect::Create(0, 0, size.width, size.height);
  return FClipBounds.empty() ? target : TSVGRect::Intersect(target, FClipBounds.back());
}

namespace {

// The brush interface a brush answers to: its type when its class tells,
// else the interfaces are asked in turn.
TSVGBrushType BrushType(ISVGBrush* aBrush) {
  if (!aBrush) return btUnknown;
  const TSVGBrushType type = aBrush->GetBrushType();
  if (type != btUnknown) return type;
  if (dynamic_cast<ISVGSolidBrush*>(aBrush)) return btSolid;
  // The answer here is the general btGradient, not linear or radial, so CreateD2DGradientBrush has
  // to try both interfaces.
  if (dynamic_cast<ISVGGradientBrush*>(aBrush)) return btGradient;
  if (dynamic_cast<ISVGBitmapBrush*>(aBrush)) return btBitmap;
  return btUnknown;
}

bool IsGradient(TSVGBrushType aType) {
  return aType == btGradient || aType == btLinearGradient || aType == btRadialGradient;
}

}  // namespace

// Solid paints recolour one brush per context and use, so that a fill or
// stroke set-up makes no new platform object.
RefPtr<d2d::ID2D1Brush> TSVGContextD2D::SolidBrush(RefPtr<d2d::ID2D1SolidColorBrush>& aCache,
                                                  const d2d::D2D1_COLOR_F& aColor, std::string_view aMessage) {
  // The same object is handed out again, so a brush kept from an earlier set-up changes colour
  // with it. This is why fills and strokes pass separate caches: with one cache, ApplyStroke would
  // recolour the brush of the fill set up before it.
  if (aCache) {
    aCache->SetColor(aColor);
    return aCache;
  }
  RefPtr<d2d::ID2D1SolidColorBrush> brush;
  // On failure the cache stays empty, so the next set-up tries again.
  if (!CheckD2dResult(FTarget->CreateSolidColorBrush(aColor, nullptr, brush), aMessage, false)) return nullptr;
  aCache = brush;
  return brush;
}

// The platform brush for a paint: solid colours (and no paint, as
// transparent black) recolour aSolidCache; a pattern stroke paints with
// the pattern, as the same paint fills.
RefPtr<d2d::ID2D1Brush> TSVGContextD2D::PaintBrush(ISVGBrush* aBrush, double aOpacity,
                                                  RefPtr<d2d::ID2D1SolidColorBrush>& aSolidCache,
                                                  std::string_view aMessage) {
  const TSVGBrushType type = BrushType(aBrush);
  // The one cast that follows the type; a brush whose type and interfaces
  // disagree paints nothing.
  if (type == btSolid) {
    if (auto* solid = dynamic_cast<ISVGSolidBrush*>(aBrush))
      return SolidBrush(aSolidCache, SVGColorToD2DColor(solid->GetColor(), aOpacity), aMessage);
  } else if (IsGradient(type)) {
    if (auto* gradient = dynamic_cast<ISVGGradientBrush*>(aBrush)) return CreateD2DGradientBrush(gradient, aOpacity);
  } else if (type == btBitmap) {
    if (auto* bitmap = dynamic_cast<ISVGBitmapBrush*>(aBrush))
      return CreateD2DBitmapBrush(bitmap, wmTile, static_cast<float>(aOpacity));
  }
  // Reached for no paint, an unknown type, or a type that its interface does not bear out. A
  // transparent brush, rather than none, gives the drawing calls that follow a valid object to
  // work with.
  return SolidBrush(aSolidCache, {0, 0, 0, 0}, aMessage);
}

// Records do not nest: a second begin returns false and leaves the running record as it is. The
// target is demanded up front because FillPath returns early without one, which would leave the
// record short of fills.
bool TSVGContextD2D::BeginClipRecord() {
  if (FClipRecord.Active || !GetTarget()) return false;
  FClipRecord.Active = true;
  FClipRecord.Spoiled = false;
  FClipRecord.Fills.clear();
  return true;
}

// aFills tells the outcomes apart: -1 when nothing was being recorded or the record was spoiled, 0
// when nothing was filled, 1 when the returned outline is the whole clip. From 2 up the count is
// given but no outline, so the caller has to clip in another way.
RefPtr<IInterface> TSVGContextD2D::EndClipRecord(int& aFills) {
  aFills = -1;
  if (!FClipRecord.Active) return nullptr;
  // Cleared before the checks below, so that a spoiled record is over too and drawing paints
  // again.
  FClipRecord.Active = false;
  std::vector<RefPtr<d2d::ID2D1Geometry>> fills = std::move(FClipRecord.Fills);
  // A vector that was moved from is valid but its content is unspecified, so it is emptied
  // explicitly.
  FClipRecord.Fills.clear();
  if (FClipRecord.Spoiled) return nullptr;
  aFills = static_cast<int>(fills.size());
  return fills.size() == 1 ? RefPtr<IInterface>(fills[0].get()) : nullptr;
}

// Takes an outline as returned by EndClipRecord. False means that no layer was pushed, and then
// PopClipOutline must not be called, since it pops without checking. The outline does not narrow
// FClipBounds, so GetClipBounds goes on reporting the rectangle clips alone.
bool TSVGContextD2D::PushClipOutline(IInterface* aOutline) {
  auto* outline = dynamic_cast<d2d::ID2D1Geometry*>(aOutline);
  if (!outline || FClipRecord.Active || !GetTarget()) return false;
  d2d::D2D1_LAYER_PARAMETERS layer;
  layer.geometricMask = outline;
  // The outline's edges are smoothed as the fills it stands for would be.
  layer.maskAntialiasMode = FTarget->GetAntialiasMode();
  FTarget->PushLayer(layer);
  return true;
}

// Layers and clip rectangles share one nesting order on the target, so whatever was pushed after
// the outline must be popped before it.
void TSVGContextD2D::PopClipOutline() {
  if (FTarget) FTarget->PopLayer();
}

// The result says whether a record is running, not whether the fill was kept: true means the
// caller must not paint. A null geometry or a failed transform spoils the record, because a clip
// that lacks one of its shapes would be wrong.
bool TSVGContextD2D::RecordFill(d2d::ID2D1Geometry* aGeometry) {
  if (!FClipRecord.Active) return false;
  // The current matrix is built into the recorded geometry, as it may change before the next fill.
  // A shape filled under a translation by 10 is stored 10 units along and stays there whatever
  // SetMatrix does later.
  RefPtr<d2d::ID2D1TransformedGeometry> placed;
  if (!aGeometry ||
      !CheckD2dResult(GetSharedFactory()->CreateTransformedGeometry(aGeometry, SVGMatrixToD2DMatrix(FMatrix), placed),
                      "CreateTransformedGeometry failed in a clip record", false))
    FClipRecord.Spoiled = true;
  else
    FClipRecord.Fills.emplace_back(placed.get());
  return true;
}

// Not a plain query: while a record runs it marks the record as spoiled and returns true, which
// tells the caller to leave without drawing. It guards the operations that no fill outline can
// stand for; outside a record it changes nothing and returns false.
bool TSVGContextD2D::RecordSpoiled() {
  if (!FClipRecord.Active) return false;
  FClipRecord.Spoiled = true;
  return true;
}

void TSVGContextD2D::LuminanceToAlphaMask(ISVGBuffer* aDest, ISVGBuffer* aMask, TSVGColorSpace aColorSpace) {
  if (RecordSpoiled()) return;
  TSVGBaseRenderContext::LuminanceToAlphaMask(aDest, aMask, aColorSpace);
}

void TSVGContextD2D::ApplyFill(ISVGBrush* aBrush, double aFillOpacity, double aOpacity, TSVGFillRule aFillRule) {
  if (!FTarget) return;
  FBrush = nullptr;
  FOpacity = aOpacity;
  FFillMode = aFillRule == frEvenOdd ? d2d::D2D1_FILL_MODE_ALTERNATE : d2d::D2D1_FILL_MODE_WINDING;
  const double opacity = aFillOpacity * FOpacity;
  FBrush = PaintBrush(aBrush, opacity, FSolidFill, "CreateSolidColorBrush failed in ApplyFill");
}

// Sets up brush, width and style for the strokes that follow. Lengths are turned into multiples of
// the stroke width for the platform, and a style equal to the last one is used again instead of
// being built anew.
void TSVGContextD2D::ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity, double aOpacity,
                                 TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin, double aStrokeMiterLimit,
                                 const TSVGDimArray& aDashArray, double aDashOffset) {
  if (!FTarget) return;
  FStrokeBrush = nullptr;
  FStrokeStyle = nullptr;
  FOpacity = aOpacity;
  const double opacity = aStrokeOpacity * FOpacity;
  FStrokeBrush = PaintBrush(aStroke, opacity, FSolidStroke, "CreateSolidColorBrush failed in ApplyStroke");
  FStrokeWidth = aStrokeThickness;

  d2d::D2D1_STROKE_STYLE_PROPERTIES props;
  // SVG has one cap setting, and it holds for the ends of each dash as well as for the ends of the
  // line.
  props.startCap = props.endCap = props.dashCap = ToD2D(aStrokeCap);
  props.lineJoin = ToD2D(aStrokeJoin);
  props.miterLimit = static_cast<float>(aStrokeMiterLimit);
  // A member serves as scratch space so that its memory is kept from stroke to stroke; it has to
  // be emptied first, as the last list is still in it.
  std::vector<float>& dashes = FDashScratch;
  dashes.clear();
  // A dash list with a negative length is in error and one that sums to
  // zero draws nothing of its gaps: both stroke solid.
  double dashSum = 0;
  bool dashesValid = true;
  for (const TSVGDimension& dash : aDashArray) {
    const double length = dash.Convert();
    // NaN fails the comparison with 0 and infinity fails isfinite, so either one makes the stroke
    // solid, just as a negative length does.
    dashesValid = dashesValid && length >= 0 && std::isfinite(length);
    dashSum += length;
  }
  // An empty list sums to 0 and takes the solid branch. The test of the thickness protects the
  // divisions below.
  if (dashesValid && dashSum > 0 && aStrokeThickness != 0) {
    props.dashStyle = d2d::D2D1_DASH_STYLE_CUSTOM;
    // The offset is counted in stroke widths like the dashes: an offset of 3 at width 2 becomes
    // 1.5.
    props.dashOffset = static_cast<float>(aDashOffset / aStrokeThickness);
    // Platform dash lengths are multiples of the stroke width; an odd list
    // is written twice.
    const size_t n = aDashArray.size();
    // Dashes and gaps alternate, so in an odd list they swap roles on the second round. The list 5
    // 3 2 at width 2 becomes 2.5 1.5 1 2.5 1.5 1: the length 5 is first a dash and then a gap.
    const size_t count = n % 2 == 0 ? n : 2 * n;
    for (size_t k = 0; k < count; ++k)
      dashes.push_back(static_cast<float>(aDashArray[k % n].Convert() / aStrokeThickness));
  } else {
    props.dashStyle = d2d::D2D1_DASH_STYLE_SOLID;
    props.dashOffset = 0;
  }
  // Consecutive strokes mostly share their style: the last one is reused.
  if (FLastStrokeStyle && SameStrokeStyle(FLastStrokeStyle.get(), props, dashes)) {
    FStrokeStyle = FLastStrokeStyle;
    return;
  }
  GetSharedFactory()->CreateStrokeStyle(props, dashes.empty() ? nullptr : dashes.data(),
                                        static_cast<uint32_t>(dashes.size()), FStrokeStyle);
  FLastStrokeStyle = FStrokeStyle;
}

// Builds the stop list, then the brush transform, then a linear or radial brush. Null means that a
// platform call failed, that there is no target, or that the gradient is neither of the two kinds;
// the caller gets that null as its brush.
RefPtr<d2d::ID2D1Brush> TSVGContextD2D::CreateD2DGradientBrush(ISVGGradientBrush* aBrush, double aOpacity) {
  if (!FTarget || !aBrush) return nullptr;
  // Has to run before the points are read: the code below takes the first point for the lowest
  // CorrOffset and the last for the highest.
  aBrush->PreparePoints();
  const std::vector<TSVGGradientPoint>& points = aBrush->GetPoints();
  // One stop paints its plain colour and none paints nothing. The brush made here is not cached,
  // and the paint opacity goes into its colour, as there is no separate brush property to carry
  // it.
  if (points.size() < 2) {
    const d2d::D2D1_COLOR_F color = points.empty()
                                        ? d2d::D2D1_COLOR_F{0, 0, 0, 0}
                                        : SVGColorToD2DColor(SVGMakeColor(points[0].Color, points[0].Opacity), aOpacity);
    RefPtr<d2d::ID2D1SolidColorBrush> brush;
    if (!CheckD2dResult(FTarget->CreateSolidColorBrush(color, nullptr, brush),
                        "CreateSolidColorBrush failed in CreateD2DGradientBrush", false))
      return nullptr;
    return brush;
  }
  std::vector<d2d::D2D1_GRADIENT_STOP> stops;
  stops.reserve(points.size() + 2);
  // The end colours are carried to 0 and 1 so that the stops span the whole range: offsets 0.25
  // and 0.75 become 0, 0.25, 0.75 and 1. The two extra places reserved above are for these.
  if (points.front().CorrOffset > 0)
    stops.push_back({0, SVGColorToD2DColor(points.front().Color, points.front().Opacity)});
  for (const TSVGGradientPoint& p : points)
    stops.push_back({static_cast<float>(p.CorrOffset), SVGColorToD2DColor(p.Color, p.Opacity)});
  if (points.back().CorrOffset < 1) stops.push_back({1, SVGColorToD2DColor(points.back().Color, points.back().Opacity)});

  d2d::D2D1_EXTEND_MODE extend = d2d::D2D1_EXTEND_MODE_CLAMP;
  if (aBrush->GetSpreadMethod() == smReflect) extend = d2d::D2D1_EXTEND_MODE_MIRROR;
  if (aBrush->GetSpreadMethod() == smRepeat) extend = d2d::D2D1_EXTEND_MODE_WRAP;
  // Gamma 1.0 interpolates the stops in linear light.
  const d2d::D2D1_GAMMA gamma = aBrush->GetColorInterpolation() == csLinear ? d2d::D2D1_GAMMA_1_0 : d2d::D2D1_GAMMA_2_2;
  RefPtr<d2d::ID2D1GradientStopCollection> collection;
  if (!CheckD2dResult(FTarget->CreateGradientStopCollection(stops.data(), static_cast<uint32_t>(stops.size()), gamma,
                                                            extend, collection),
                      "CreateGradientStopCollection failed in CreateD2DGradientBrush", false))
    return nullptr;

  const TSVGRect bounds = aBrush->GetBounds();
  // For a box at (10, 20) of size 100 by 50, the gradient point (0.5, 0.5) is scaled to (50, 25)
  // and then moved to (60, 45). In the other units the brush's own transform is used alone.
  const bool boundingBox = aBrush->GetUnits() == ouObjectBoundingBox;
  // In bounding-box units the gradient transform acts inside the unit box,
  // which is then placed on the painted object.
  TSVGMatrix transform = aBrush->GetTransform();
  if (boundingBox)
    transform = MatrixMultiply(MatrixMultiply(transform, TSVGMatrix::CreateScaling(bounds.GetWidth(), bounds.GetHeight())),
                               TSVGMatrix::CreateTranslation(bounds.Left, bounds.Top));
  // The paint opacity applies to the brush as a whole because the stops carry only their own: a
  // stop at 0.5 under a paint opacity of 0.5 shows at 0.25.
  d2d::D2D1_BRUSH_PROPERTIES props{static_cast<float>(aOpacity), SVGMatrixToD2DMatrix(transform)};

  const TSVGBrushType type = BrushType(aBrush);
  // The type says which cast can succeed; a gradient of another library
  // that does not tell is asked both.
  auto* linear =
      type == btLinearGradient || type == btGradient ? dynamic_cast<ISVGLinGradBrush*>(aBrush) : nullptr;
  if (linear) {
    d2d::D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES gradient{ToD2D(linear->GetX1(), linear->GetY1()),
                                                        ToD2D(linear->GetX2(), linear->GetY2())};
    RefPtr<d2d::ID2D1LinearGradientBrush> brush;
    if (!CheckD2dResult(FTarget->CreateLinearGradientBrush(gradient, &props, collection.get(), brush),
                        "CreateLinearGradientBrush failed in CreateD2DGradientBrush", false))
      return nullptr;
    return brush;
  }
  auto* radial =
      type == btRadialGradient || type == btGradient ? dynamic_cast<ISVGRadGradBrush*>(aBrush) : nullptr;
  if (radial) {
    // Centre, focus and radius stay in the brush's own units; the brush
    // transform maps them. A focus outside the circle is kept where it is:
    // the gradient is then the cone of circles from the focus to the end
    // circle, and what lies outside that cone is not painted.
    const double cx = radial->GetCx(), cy = radial->GetCy(), r = radial->GetR();
    const double fx = radial->GetFx(), fy = radial->GetFy();
    // The platform wants the focus as an offset from the centre: centre (50, 50) with focus (60,
    // 50) gives (10, 0). One radius serves both axes; where the gradient should look elliptical,
    // the brush transform stretches it.
    d2d::D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES gradient{ToD2D(cx, cy), ToD2D(fx - cx, fy - cy), static_cast<float>(r),
                                                        static_cast<float>(r)};
    RefPtr<d2d::ID2D1RadialGradientBrush> brush;
    if (!CheckD2dResult(FTarget->CreateRadialGradientBrush(gradient, &props, collection.get(), brush),
                        "CreateRadialGradientBrush failed in CreateD2DGradientBrush", false))
      return nullptr;
    return brush;
  }
  return nullptr;
}

// The wrap mode passed in is not used: the bitmap repeats in both directions whatever the caller
// asks for. Null comes back when there is no target, no bitmap, no pixels or no area to repeat.
RefPtr<d2d::ID2D1Brush> TSVGContextD2D::CreateD2DBitmapBrush(ISVGBitmapBrush* aBrush, TWrapMode, float aOpacity) {
  if (!FTarget || !aBrush) return nullptr;
  RefPtr<ISVGBitmap> bitmap = aBrush->GetBitmap();
  if (!bitmap) return nullptr;
  RefPtr<d2d::IWICBitmap> wicBitmap;
  // A bitmap that already holds a WIC bitmap is used as it is, without a copy of its pixels.
  if (auto* wic = dynamic_cast<ISVGBitmapD2dWic*>(bitmap.get())) {
    wicBitmap = wic->GetWICBitmap();
  } else {
    // Another kind of bitmap paints a copy of its pixels in this context's
    // format.
    const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
    const std::vector<uint8_t> pixels = SVGBitmapPixels(bitmap.get(), width, GetColorSpace(), true);
    if (pixels.empty()) return nullptr;
    // The rows are packed, 4 bytes to a pixel, so a width of 100 gives a stride of 400 bytes.
    CheckD2dResult(GetSharedWICFactory()->CreateBitmapFromMemory(
                       static_cast<uint32_t>(width), static_cast<uint32_t>(height), d2d::GUID_WICPixelFormat32bppPBGRA,
                       static_cast<uint32_t>(width) * 4, static_cast<uint32_t>(pixels.size()), pixels.data(), wicBitmap),
                   "CreateBitmapFromMemory failed in CreateD2DBitmapBrush", true);
  }
  RefPtr<d2d::ID2D1Bitmap> d2dBitmap;
  // The bitmap takes the context's DPI, so on a target of the same DPI one bitmap pixel covers one
  // target pixel instead of being scaled from the default 96.
  d2d::D2D1_BITMAP_PROPERTIES bitmapProps{FDPIX, FDPIY};
  CheckD2dResult(FTarget->CreateBitmapFromWicBitmap(wicBitmap.get(), &bitmapProps, d2dBitmap),
                 "CreateBitmapFromWicBitmap failed in TSVGContextD2D_Wic.Draw", true);
  const d2d::D2D1_SIZE_U size = d2dBitmap->GetPixelSize();
  // A tile without area cannot be repeated, so no brush is made for it.
  if (size.width == 0 || size.height == 0) return nullptr;
  d2d::D2D1_BITMAP_BRUSH_PROPERTIES props{d2d::D2D1_EXTEND_MODE_WRAP, d2d::D2D1_EXTEND_MODE_WRAP,
                                         d2d::D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR};
  d2d::D2D1_BRUSH_PROPERTIES brushProps{aOpacity, SVGMatrixToD2DMatrix(aBrush->GetTransform())};
  RefPtr<d2d::ID2D1BitmapBrush> brush;
  if (!CheckD2dResult(FTarget->CreateBitmapBrush(d2dBitmap.get(), &props, &brushProps, brush),
                      "CreateBitmapBrush failed in CreateD2DBitmapBrush", false))
    return nullptr;
  return brush;
}

// Strokes with what ApplyStroke last left behind. A clip record holds fill outlines only, so a
// stroke during one spoils it and draws nothing.
void TSVGContextD2D::DrawRect(const TSVGRect& aRect) {
  if (RecordSpoiled()) return;
  if (GetTarget()) FTarget->DrawRectangle(ToD2D(aRect), FStrokeBrush.get(), static_cast<float>(FStrokeWidth), FStrokeStyle.get());
}

void TSVGContextD2D::DrawRect(const TSVGRect& aRect, double XRadius, double YRadius) {
  // With both radii 0 the plain overload takes over, including its check for a running record. A
  // single zero radius still goes the rounded way.
  if (XRadius == 0 && YRadius == 0) return DrawRect(aRect);
  if (RecordSpoiled()) return;
  if (GetTarget())
    FTarget->DrawRoundedRectangle({ToD2D(aRect), static_cast<float>(XRadius), static_cast<float>(YRadius)},
                                  FStrokeBrush.get(), static_cast<float>(FStrokeWidth), FStrokeStyle.get());
}

// The two overloads call each other but cannot loop. While recording, this one passes on to the
// rounded one, which builds a path; otherwise the rounded one comes back here for zero radii, and
// this one paints directly.
void TSVGContextD2D::FillRect(const TSVGRect& aRect) {
  if (FClipRecord.Active) return FillRect(aRect, 0, 0);
  if (GetTarget()) FTarget->FillRectangle(ToD2D(aRect), FBrush.get());
}

void TSVGContextD2D::FillRect(const TSVGRect& aRect, double XRadius, double YRadius) {
  // The rectangle becomes a path because a record takes geometries, not drawing calls. FillPath
  // then records it with the current matrix.
  if (FClipRecord.Active) {
    RefPtr<TSVGPathData> outline = CreatePathData();
    SVGAddRectangleFigure(*outline, aRect, XRadius, YRadius);
    return FillPath(outline.get());
  }
  if (XRadius == 0 && YRadius == 0) return FillRect(aRect);
  if (GetTarget())
    FTarget->FillRoundedRectangle({ToD2D(aRect), static_cast<float>(XRadius), static_cast<float>(YRadius)}, FBrush.get());
}

void TSVGContextD2D::DrawCircle(double aCX, double aCY, double aR) { DrawEllipse(aCX, aCY, aR, aR); }

void TSVGContextD2D::FillCircle(double aCX, double aCY, double aR) { FillEllipse(aCX, aCY, aR, aR); }

void TSVGContextD2D::DrawEllipse(double aCX, double aCY, double aRX, double aRY) {
  if (RecordSpoiled()) return;
  if (GetTarget())
    FTarget->DrawEllipse({ToD2D(aCX, aCY), static_cast<float>(aRX), static_cast<float>(aRY)}, FStrokeBrush.get(),
                         static_cast<float>(FStrokeWidth), FStrokeStyle.get());
}

void TSVGContextD2D::FillEllipse(double aCX, double aCY, double aRX, double aRY) {
  // Returning without spoiling matters here: a clip made only of such an ellipse ends with 0
  // fills, a valid clip that shows nothing, and not with -1. Written as a negated comparison, the
  // test catches NaN radii as well.
  if (FClipRecord.Active) {
    // An ellipse without area fills nothing.
    if (!(aRX > 0) || !(aRY > 0)) return;
    RefPtr<TSVGPathData> outline = CreatePathData();
    SVGAddEllipseFigure(*outline, aCX, aCY, aRX, aRY);
    return FillPath(outline.get());
  }
  if (GetTarget())
    FTarget->FillEllipse({ToD2D(aCX, aCY), static_cast<float>(aRX), static_cast<float>(aRY)}, FBrush.get());
}

void TSVGContextD2D::DrawLine(double aX1, double aY1, double aX2, double aY2) {
  if (RecordSpoiled()) return;
  if (GetTarget())
    FTarget->DrawLine(ToD2D(aX1, aY1), ToD2D(aX2, aY2), FStrokeBrush.get(), static_cast<float>(FStrokeWidth),
                      FStrokeStyle.get());
}

// The function passed along makes a Direct2D copy of a path that is of another kind. The returned
// RefPtr takes its own reference, so the copy outlives the local variable. Callers keep the result
// for as long as they use its geometry, and test it for null.
RefPtr<ISVGPathDataD2D> TSVGContextD2D::D2DPath(ISVGPathData* aPathData) {
  return SVGPathInForm<ISVGPathDataD2D>(aPathData, &kD2DPathKind, [](ISVGPathData* aSource) {
    auto copy = MakeRef<TSVGPathDataD2D>();
    copy->AddPathData(aSource);
    return RefPtr<ISVGPathDataD2D>(copy.get());
  });
}

void TSVGContextD2D::DrawPath(ISVGPathData* aSVGPathData) {
  if (RecordSpoiled()) return;
  // The record check comes first, so even a stroke of an empty path spoils a running record.
  if (!GetTarget() || !aSVGPathData || aSVGPathData->GetCount() == 0) return;
  RefPtr<ISVGPathDataD2D> path = D2DPath(aSVGPathData);
  if (!path) return;
  FTarget->DrawGeometry(path->GetData().get(), FStrokeBrush.get(), static_cast<float>(FStrokeWidth), FStrokeStyle.get());
}

// A single path is filled with the fill rule of the last fill set-up, as
// path lists are; the path keeps the geometry for that rule.
void TSVGContextD2D::FillPath(ISVGPathData* aSVGPathData) {
  // An empty path leaves before RecordFill, so it adds nothing to a running record and does not
  // spoil it.
  if (!GetTarget() || !aSVGPathData || aSVGPathData->GetCount() == 0) return;
  RefPtr<ISVGPathDataD2D> path = D2DPath(aSVGPathData);
  RefPtr<d2d::ID2D1Geometry> geometry = path ? path->GetFillData(FFillMode) : nullptr;
  // Comes before the null test below on purpose: during a record a path without geometry must
  // spoil the clip, not be left out unnoticed.
  if (RecordFill(geometry.get())) return;
  if (geometry) FTarget->FillGeometry(geometry.get(), FBrush.get(), nullptr);
}

// A list of one path needs no group: a stroke does not depend on the fill
// mode, and the path keeps its geometry for a fill mode. Longer lists are
// joined into one group so that overlaps are painted once.
void TSVGContextD2D::FillGeometryGroup(ISVGPathDataList* aList, d2d::D2D1_FILL_MODE aFillMode, bool aFill) {
  if (!GetTarget() || !aList || aList->GetCount() < 1) return;
  const int count = aList->GetCount();
  if (count == 1) {
    RefPtr<ISVGPathDataD2D> path = D2DPath(aList->GetItem(0).get());
    RefPtr<d2d::ID2D1Geometry> geometry = !path ? nullptr : aFill ? path->GetFillData(aFillMode) : path->GetData();
    // Both the single path and the group decide in this way: a fill goes into a running record, a
    // stroke spoils it, and in either case nothing is painted.
    if (aFill ? RecordFill(geometry.get()) : RecordSpoiled()) return;
    if (!geometry) return;
    if (aFill)
      FTarget->FillGeometry(geometry.get(), FBrush.get(), nullptr);
    else
      FTarget->DrawGeometry(geometry.get(), FStrokeBrush.get(), static_cast<float>(FStrokeWidth), FStrokeStyle.get());
    return;
  }
  // The paths hold their geometries while the group is made and drawn.
  std::vector<RefPtr<ISVGPathDataD2D>> paths;
  std::vector<d2d::ID2D1Geometry*> members;
  paths.reserve(static_cast<size_t>(count));
  members.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    RefPtr<ISVGPathDataD2D> path = D2DPath(aList->GetItem(i).get());
    // A path that yields no geometry is left out, so the group may have fewer members than the
    // list.
    if (!path || !path->GetData()) continue;
    members.push_back(path->GetData().get());
    paths.push_back(std::move(path));
  }
  RefPtr<d2d::ID2D1GeometryGroup> group;
  // The fill mode works across the whole list: with the alternate mode, an area inside two members
  // stays empty. Where members overlap in the same direction under the winding mode, a fill at
  // opacity 0.5 stays at 0.5, while two separate fills would build up to 0.75.
  if (!CheckD2dResult(GetSharedFactory()->CreateGeometryGroup(aFillMode, members.data(),
                                                              static_cast<uint32_t>(members.size()), group),
                      "CreateGeometryGroup failed in DrawRenderContext", false))
    group = nullptr;
  if (aFill ? RecordFill(group.get()) : RecordSpoiled()) return;
  if (!group) return;
  if (aFill)
    FTarget->FillGeometry(group.get(), FBrush.get(), nullptr);
  else
    FTarget->DrawGeometry(group.get(), FStrokeBrush.get(), static_cast<float>(FStrokeWidth), FStrokeStyle.get());
}

void TSVGContextD2D::DrawPath(ISVGPathDataList* aSVGPathDataList) {
  FillGeometryGroup(aSVGPathDataList, d2d::D2D1_FILL_MODE_WINDING, false);
}

void TSVGContextD2D::FillPath(ISVGPathDataList* aSVGPathDataList) {
  FillGeometryGroup(aSVGPathDataList, FFillMode, true);
}

void TSVGContextD2D::DrawCmdList(ISVGRenderContextCmdList* aCmdList, const TSVGRect& aDestRect) {
  if (RecordSpoiled()) return;
  auto* list = dynamic_cast<ISVGCmdListD2D1*>(aCmdList);
  // A null list ends here too, since the cast of a null pointer gives null. During a clip record
  // the method has already returned, so no exception is raised then.
  if (!list) throw ESvgRcD2dException("Commandlist is not compatible with rendercontext.");
  RefPtr<d2d::ID2D1CommandList> image = list->GetD2dCmdList();
  // The source has the size of the destination but starts at the origin, so the list is drawn
  // without scaling: a destination from (10, 20) to (110, 70) shows the list's area from (0, 0) to
  // (100, 50).
  DrawBitmap(image.get(), TSVGRect::Create(0, 0, aDestRect.GetWidth(), aDestRect.GetHeight()), aDestRect, 1);
}

// Scales the source rectangle to the destination with linear filtering. The target is not made on
// demand here: without one nothing is drawn.
void TSVGContextD2D::DrawBitmap(d2d::ID2D1Bitmap* aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                                double aOpacity) {
  if (RecordSpoiled() || !FTarget || !aBitmap) return;
  const d2d::D2D1_RECT_F dest = ToD2D(aDestRect), src = ToD2D(aSrceRect);
  FTarget->DrawBitmap(aBitmap, &dest, static_cast<float>(aOpacity), d2d::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, &src);
}

// A translucent draw goes through a faded layer: images carry no opacity
// of their own, and the bitmaps that are drawn as images (converted
// buffers) must not lose theirs.
void TSVGContextD2D::DrawBitmap(d2d::ID2D1Image* aImage, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                                double aOpacity) {
  if (RecordSpoiled() || !aImage) return;
  // Drawing an image needs a device context; on a plainer render target the call does nothing.
  auto* context = dynamic_cast<d2d::ID2D1DeviceContext*>(GetTarget().get());
  if (!context) return;
  // Only the corner of the destination counts, as DrawImage places the image without stretching
  // it. A caller who needs scaling has to put it into the matrix.
  const d2d::D2D1_POINT_2F offset = ToD2D(aDestRect.Left, aDestRect.Top);
  const d2d::D2D1_RECT_F src = ToD2D(aSrceRect);
  const bool faded = aOpacity < 1;
  if (faded) {
    d2d::D2D1_LAYER_PARAMETERS layer;
    // Negative opacities count as 0. The layer has to be popped after the draw, which is why the
    // decision is kept in a variable.
    layer.opacity = static_cast<float>(std::max(aOpacity, 0.0));
    context->PushLayer(layer);
  }
  context->DrawImage(aImage, &offset, &src, d2d::D2D1_INTERPOLATION_MODE_LINEAR, d2d::D2D1_COMPOSITE_MODE_SOURCE_OVER);
  if (faded) context->PopLayer();
}

// Each call makes a new device bitmap from the WIC bitmap, so repeated drawing pays for the upload
// every time. The record check comes first to avoid that work when nothing will be drawn.
void TSVGContextD2D::DrawBitmap(d2d::IWICBitmap* aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                                double aOpacity) {
  if (RecordSpoiled() || !FTarget || !aBitmap) return;
  RefPtr<d2d::ID2D1Bitmap> bitmap;
  d2d::D2D1_BITMAP_PROPERTIES props{FDPIX, FDPIY};
  CheckD2dResult(FTarget->CreateBitmapFromWicBitmap(aBitmap, &props, bitmap),
                 "CreateBitmapFromWicBitmap failed in TSVGContextD2D_Wic.Draw", true);
  DrawBitmap(bitmap.get(), aSrceRect, aDestRect, aOpacity);
}

// Copies pixels straight from bitmap to bitmap, without blending and without the matrix or clip of
// this context. Both bitmaps need the same pixel format, as the platform call does not convert.
bool TSVGContextD2D::CopyBitmap(d2d::ID2D1Bitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect,
                                d2d::ID2D1Bitmap* aDest) {
  if (!aSrce || !aDest) return false;
  // Coordinates are rounded to whole pixels and negative ones become 0, because the platform takes
  // unsigned numbers: 10.6 becomes 11 and -3.2 becomes 0.
  auto clampU = [](double v) { return static_cast<uint32_t>(std::max(0.0, std::round(v))); };
  const d2d::D2D1_POINT_2U point{clampU(aDestPoint.X), clampU(aDestPoint.Y)};
  const d2d::D2D1_RECT_U rect{clampU(aSrceRect.Left), clampU(aSrceRect.Top), clampU(aSrceRect.Right),
                              clampU(aSrceRect.Bottom)};
  return CheckD2dResult(aDest->CopyFromBitmap(&point, aSrce, &rect), "CopyFromBitmap failed in AlphaMask", false);
}

namespace {

// All bytes of a stream from its start.
struct TStreamBytes {
  // Borrowed, not owned: the pointer holds only while the stream it came from, or the caller's
  // memory stream, lives and is not changed.
  const uint8_t* Data = nullptr;
  int64_t Size = 0;
};

// The bytes of aStream: a memory or bytes stream's own, where they lie;
// any other stream's read into aMemory.
TStreamBytes StreamBytes(TStream& aStream, platform::rtl::TMemoryStream& aMemory) {
  // Where the bytes already lie in memory they are used in place, and aMemory stays empty. The
  // stream's current position plays no part.
  if (auto* bytes = dynamic_cast<platform::rtl::TMemoryStream*>(&aStream)) return {bytes->Memory(), bytes->GetSize()};
  if (auto* shared = dynamic_cast<platform::rtl::TBytesStream*>(&aStream))
    return {shared->Memory(), shared->GetSize()};
  aMemory.LoadFromStream(aStream);
  return {aMemory.Memory(), aMemory.GetSize()};
}

// Bytes past what a decoding stream can address are refused, not cut short.
d2d::HRESULT InitializeFromBytes(d2d::IWICStream& aStream, const TStreamBytes& aBytes) {
  // WIC takes a 32-bit length. Cut to 32 bits, a stream of 5368709120 bytes would pass for one of
  // 1073741824 and be decoded from a part of its data.
  if (aBytes.Size > static_cast<int64_t>(UINT32_MAX)) return d2d::E_INVALIDARG;
  return aStream.InitializeFromMemory(aBytes.Data, static_cast<uint32_t>(aBytes.Size));
}

// The decoding chain shared by both stream loaders; aWhere names the
// caller in failure messages.
RefPtr<d2d::IWICFormatConverter> DecodeStream(TStream& aStream, platform::rtl::TMemoryStream& aMemory,
                                              const std::string& aWhere) {
  // The converter returned at the end pulls its pixels through the whole chain only when they are
  // asked for, and the chain reads these bytes where they lie. So aMemory belongs to the caller,
  // who must keep it and the stream alive until the pixels have been copied.
  const TStreamBytes bytes = StreamBytes(aStream, aMemory);
  RefPtr<d2d::IWICImagingFactory> factory = TSVGContextD2D::GetSharedWICFactory();
  RefPtr<d2d::IWICStream> stream;
  CheckD2dResult(factory->CreateStream(stream), "CreateStream failed in " + aWhere, true);
  CheckD2dResult(InitializeFromBytes(*stream, bytes), "InitializeFromMemory failed in " + aWhere, true);
  RefPtr<d2d::IWICBitmapDecoder> decoder;
  CheckD2dResult(factory->CreateDecoderFromStream(stream.get(), nullptr, d2d::WICDecodeMetadataCacheOnLoad, decoder),
                 "CreateDecoderFromStream failed in " + aWhere, true);
  RefPtr<d2d::IWICBitmapFrameDecode> frame;
  // Only the first frame is used, so an animated or multi-page image shows its first picture.
  CheckD2dResult(decoder->GetFrame(0, frame), "GetFrame failed in " + aWhere, true);
  RefPtr<d2d::IWICFormatConverter> converter;
  CheckD2dResult(factory->CreateFormatConverter(converter), "CreateFormatConverter failed in " + aWhere, true);
  // Whatever the file holds is converted to 32-bit BGRA with premultiplied alpha, the layout that
  // CreateD2DBitmapBrush also uses for its copies.
  CheckD2dResult(converter->Initialize(frame.get(), d2d::GUID_WICPixelFormat32bppPBGRA, d2d::WICBitmapDitherTypeNone,
                                       nullptr, 0, d2d::WICBitmapPaletteTypeCustom),
                 "WicFormatConverter.Initialize failed in " + aWhere, true);
  return converter;
}

}  // namespace

RefPtr<d2d::ID2D1Bitmap> TSVGContextD2D::CreateD2D1BitmapfromStream(TStream& aStream) {
  // Declared before the converter and so destroyed after it, which keeps the bytes in place while
  // the pixels are read.
  platform::rtl::TMemoryStream memory;
  RefPtr<d2d::IWICFormatConverter> converter = DecodeStream(aStream, memory, "CreateD2D1BitmapfromStream");
  // Runs after decoding, so a stream that cannot be decoded raises before the drawing state is
  // reset. It is called even when a target exists, so brushes set up earlier do not outlast a
  // load.
  CreateResources();
  if (!FTarget) throw ESvgRcD2dException("CreateBitmapFromWicBitmap failed in CreateD2D1BitmapfromStream");
  RefPtr<d2d::ID2D1Bitmap> bitmap;
  CheckD2dResult(FTarget->CreateBitmapFromWicBitmap(converter.get(), nullptr, bitmap),
                 "CreateBitmapFromWicBitmap failed in CreateD2D1BitmapfromStream", true);
  return bitmap;
}

RefPtr<d2d::IWICBitmap> TSVGContextD2D::CreateWICBitmapFromStream(TStream& aStream) {
  CreateResources();
  platform::rtl::TMemoryStream memory;
  RefPtr<d2d::IWICFormatConverter> converter = DecodeStream(aStream, memory, "CreateWICBitmapFromStream");
  RefPtr<d2d::IWICBitmap> bitmap;
  // Caching on load copies the pixels at once, so the bitmap no longer depends on the local memory
  // stream when the method returns.
  CheckD2dResult(GetSharedWICFactory()->CreateBitmapFromSource(converter.get(), d2d::WICBitmapCacheOnLoad, bitmap),
                 "CreateBitmapFromSource failed in CreateWICBitmapFromStream", true);
  return bitmap;
}

// Answers false when the decoder, the first frame or the conversion fails, so a caller can probe a
// stream that may not be an image. Failures to make the stream or converter objects are checked in
// the stricter way, as they do not speak about the data.
bool TSVGContextD2D::LoadWicFromStream(TStream& aStream, RefPtr<d2d::IWICFormatConverter>& aConverter) {
  // Cleared first and set only on success, so after false the caller holds null and not the
  // converter of an earlier load.
  aConverter = nullptr;
  platform::rtl::TMemoryStream memory;
  const TStreamBytes bytes = StreamBytes(aStream, memory);
  RefPtr<d2d::IWICImagingFactory> factory = GetSharedWICFactory();
  RefPtr<d2d::IWICStream> stream;
  CheckD2dResult(factory->CreateStream(stream), "CreateStream failed in LoadWicFromStream", true);
  // A stream left without bytes fails at the decoder, which says so.
  InitializeFromBytes(*stream, bytes);
  RefPtr<d2d::IWICBitmapDecoder> decoder;
  if (!CheckD2dResult(factory->CreateDecoderFromStream(stream.get(), nullptr, d2d::WICDecodeMetadataCacheOnDemand,
                                                       decoder),
                      "CreateDecoderFromStream failed in LoadWicFromStream", false)) {
    return false;
  }
  RefPtr<d2d::IWICBitmapFrameDecode> frame;
  if (!CheckD2dResult(decoder->GetFrame(0, frame), "GetFrame failed in LoadWicFromStream", false)) return false;
  RefPtr<d2d::IWICFormatConverter> converter;
  CheckD2dResult(factory->CreateFormatConverter(converter), "CreateFormatConverter failed in LoadWicFromStream", true);
  if (!CheckD2dResult(converter->Initialize(frame.get(), d2d::GUID_WICPixelFormat32bppPBGRA,
                                            d2d::WICBitmapDitherTypeNone, nullptr, 0, d2d::WICBitmapPaletteTypeCustom),
                      "Initialize failed in LoadWicFromStream", false)) {
    return false;
  }
  aConverter = std::move(converter);
  return true;
}

}  // namespace vekt
