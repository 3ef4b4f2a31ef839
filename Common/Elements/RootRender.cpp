// The root's render state, buffer stack, paint-server entries, the paint
// entry, the size calculations and the tree walks.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Common/Attributes/Attributes.h"
#include "Common/Attributes/ValuesList.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Culling.h"
#include "Common/Elements/DashList.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/Root.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/Buffers.h"
#include "Common/Render/DrawableGeometry.h"
#include "Common/Render/SchemaWriter.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Time.h"

namespace vekt {

namespace {

using TLock = std::lock_guard<platform::rtl::TCriticalSection>;

// The size of the canvas a render draws into, which sets its pixel limits.
double CanvasPixels(ISVGRenderContext* aRenderContext) {
  if (!aRenderContext) return 0;
  return static_cast<double>(std::max(aRenderContext->GetWidth(), 0)) *
         static_cast<double>(std::max(aRenderContext->GetHeight(), 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Render state

void TSVGRoot::CTMMultiply(const TSVGMatrix& aValue) { FState.CTM = MatrixMultiply(aValue, FState.CTM); }

void TSVGRoot::CVPSSet(const TSVGViewPortSettings& aValue) {
  if (!aValue.IsEqual(FState.CVPS)) FState.CVPS = aValue;
}

void TSVGRoot::CVPSSet(const TSVGDimension& aX, const TSVGDimension& aY,
                       const TSVGDimension& aWidth, const TSVGDimension& aHeight,
                       const TSVGRect& aViewBox, const TSVGPreserveAspectRatio& aAspectRatio) {
  CVPSSet(TSVGViewPortSettings::Init(aX, aY, aWidth, aHeight, aViewBox, aAspectRatio));
}

RefPtr<ISVGRenderBuffer> TSVGRoot::GetCRB() {
  if (FState.RBStack.empty()) throw platform::rtl::EListError("Unbalanced stack or queue operation");
  return FState.RBStack.back();
}

RefPtr<ISVGRenderContext> TSVGRoot::GetCRC() {
  return FState.RBStack.empty() ? nullptr : FState.RBStack.back()->GetRC();
}

void TSVGRoot::SetRenderOptions(TSVGRenderOptions aValue) {
  if (aValue == FRenderOptions) return;
  FRenderOptions = aValue;
  VersionInc();
}

TSVGPoint TSVGRoot::GetScale() { return ScaleFromTransform(FState.CTM); }

double TSVGRoot::GetScaleHypot() {
  const TSVGPoint scale = GetScale();
  return std::sqrt((scale.X * scale.X + scale.Y * scale.Y) / 2);
}

TSVGMatrix TSVGRoot::GetAbsMatrix() {
  if (FState.RBStack.empty()) return FState.CTM;
  return TSVGMatrix::Multiply(FState.CTM, FState.RBStack.back()->GetMatrix());
}

double TSVGRoot::GetRefFontSize() { return FState.CSA->GetFontSize(); }

double TSVGRoot::GetRefLength() {
  const double width = FState.CVP.GetWidth();
  const double height = FState.CVP.GetHeight();
  return std::sqrt((width * width + height * height) / 2);
}

double TSVGRoot::CalcDimAsX(const TSVGDimension& aDim) { return aDim.CalcAsX(this); }
double TSVGRoot::CalcDimAsY(const TSVGDimension& aDim) { return aDim.CalcAsY(this); }
double TSVGRoot::CalcDimAsLength(const TSVGDimension& aDim) { return aDim.CalcAsLength(this); }

TSVGRect TSVGRoot::CalcDimRect(const TSVGDimension& aX, const TSVGDimension& aY,
                               const TSVGDimension& aWidth, const TSVGDimension& aHeight) {
  TSVGRect result;
  result.Left = CalcDimAsX(aX);
  result.Top = CalcDimAsY(aY);
  result.SetWidth(CalcDimAsX(aWidth));
  result.SetHeight(CalcDimAsY(aHeight));
  return result;
}

// ---------------------------------------------------------------------------
// Update rectangles

void TSVGRoot::InvalidateRect(const TSVGRect& aRect) {
  if (aRect.IsUndefined()) return;
  FUpdateRectList.push_back(SVGRectRound(aRect));
}

bool TSVGRoot::Invalidated(const TSVGRect& aBounds) {
  if (FState.UpdateRectIndex < 0 || static_cast<size_t>(FState.UpdateRectIndex) >= FUpdateRectList.size())
    return true;
  return TSVGRect::Intersects(FUpdateRectList[static_cast<size_t>(FState.UpdateRectIndex)], aBounds);
}

// ---------------------------------------------------------------------------
// Buffer stack

RefPtr<ISVGRenderContext> TSVGRoot::PushCreateBuffer(ISVGRenderContext* aRenderContext) {
  RefPtr<ISVGRenderBuffer> buffer = MakeRef<TSVGRenderBuffer>(aRenderContext);
  PushBuffer(buffer.get());
  return buffer->GetRC();
}

void TSVGRoot::PushBuffer(ISVGRenderBuffer* aBuffer) {
  if (!aBuffer) throw Exception("No render buffer to push");
  FState.RBStack.emplace_back(aBuffer);
  // Every buffer above the target is held until its element is drawn:
  // nested buffered elements hold one more each. Past the limit the render
  // stops, so that no element draws a further level into them.
  if (FState.RBStack.size() > 1) {
    // Measured from the buffers' areas: their pixels are made on first use.
    double held = 0;
    for (size_t i = 1; i < FState.RBStack.size(); ++i) {
      const TSVGRect area = FState.RBStack[i]->GetSrceRect();
      held += std::max(0.0, std::round(area.GetWidth())) * std::max(0.0, std::round(area.GetHeight()));
    }
    SVGHoldBufferPixels(this, nullptr, held);
  }
}

void TSVGRoot::PopBuffer() {
  if (FState.RBStack.empty()) throw platform::rtl::EListError("Unbalanced stack or queue operation");
  FState.RBStack.pop_back();
}

void TSVGRoot::PopBufferAsAlphaMask() {
  RefPtr<ISVGRenderBuffer> mask = GetCRB();
  PopBuffer();
  if (RefPtr<ISVGRenderContext> rc = GetCRC()) rc->AlphaMask(mask.get());
}

void TSVGRoot::PopBufferAsLuminanceToAlphaMask() {
  RefPtr<ISVGRenderBuffer> mask = GetCRB();
  PopBuffer();
  if (FState.RBStack.empty()) return;
  RefPtr<ISVGRenderBuffer> top = FState.RBStack.back();
  if (RefPtr<ISVGRenderContext> rc = top->GetRC())
    rc->LuminanceToAlphaMask(top.get(), mask.get(), FState.CSA->GetColorInterpolation());
}

void TSVGRoot::PopBufferCompose(double aOpacity) {
  RefPtr<ISVGRenderBuffer> buffer = GetCRB();
  PopBuffer();
  RefPtr<ISVGRenderContext> rc = GetCRC();
  TSVGSceneScope scene(rc.get());
  if (!scene.Begun()) return;
  buffer->Apply(aOpacity);
  scene.End();
}

void TSVGRoot::PaintBuffer(ISVGObject* aObject, ISVGFilter* aFilter, ISVGClipPath* aClipPath,
                           ISVGMask* aMask) {
  // Clip paths and masks are drawn in the object's reference space.
  auto enterReferenceSpace = [&] {
    if (auto* object = dynamic_cast<TSVGObject*>(aObject)) object->EnterReferenceSpace(this);
  };
  {
    RefPtr<ISVGRenderContext> rc = GetCRC();
    TSVGSceneScope scene(rc.get());
    if (scene.Begun()) {
      rc->Clear(0);
      auto* object = aFilter ? dynamic_cast<TSVGObject*>(aObject) : nullptr;
      if (object)
        object->PaintFilterInput(this);
      else
        aObject->PaintElement(this, true);
      scene.End();
    }
  }
  if (aFilter) {
    RefPtr<ISVGRenderContext> rc = GetCRC();
    TSVGSceneScope scene(rc.get());
    if (scene.Begun()) {
      // The filter works in the reference space under an identity CTM: its
      // primitives take the context's matrix as the map to the buffer.
      TSVGRenderStateScope reference(this, {rspCTM, rspCBBox, rspRCMatrix});
      enterReferenceSpace();
      rc->MultiplyMatrix(GetCTM());
      CTMSetIdentity();
      aFilter->Apply(this, FState.CBBox);
      scene.End();
    }
  }
  if (aClipPath) {
    TSVGRenderStateScope state(this, {rspBufferStack});
    PushBuffer(Supports<ISVGRenderBuffer>(GetCRB()->CreateCopy(false)).get());
    const bool keep = ClipMaskKeepable();
    std::optional<TSVGClipMaskKey> key;
    const TSVGMapData* kept = nullptr;
    const uint64_t met = FState.InUseMet;
    // Drawn unless a kept coverage is found (with aLookUp), which is
    // copied in once the scene ends.
    auto paintClip = [&](bool aLookUp) {
      RefPtr<ISVGRenderContext> rc = GetCRC();
      TSVGSceneScope scene(rc.get());
      if (!scene.Begun()) return;
      TSVGRenderStateScope clipping(this, {rspClippathRendering, rspCTM, rspCBBox});
      ClippathRenderingInc();
      enterReferenceSpace();
      rc->Clear(0);
      if (aLookUp) {
        key = ClipMaskKey(aObject, aClipPath, *rc);
        kept = FindClipMask(*key);
      }
      if (!aLookUp || !kept) {
        RefPtr<ISVGObjectCache> cache = aObject->GetCurCache();
        aClipPath->PaintIndirect(this, true, cache.get());
      }
      scene.End();
    };
    paintClip(keep);
    if (kept) {
      if (!RestoreClipMask(*kept)) paintClip(false);
    } else if (key && FState.InUseMet == met && !FState.Budget.IsSpent()) {
      KeepClipMask(*key);
    }
    PopBufferAsAlphaMask();
  }
  if (aMask) {
    TSVGRenderStateScope state(this, {rspBufferStack});
    // Each mask buffer counts against the render's budget: masks whose
    // content is masked again, each by several shapes, would otherwise
    // multiply at every level. A small one counts as a 64 x 64 buffer, as
    // making, drawing and applying any mask buffer takes some microseconds.
    // Past the budget the mask is left empty, so the content does not show
    // unmasked while the render stops.
    RefPtr<ISVGRenderBuffer> content = GetCRB();
    const double pixels = static_cast<double>(content->GetWidth()) * content->GetHeight();
    const bool charged = SVGChargeWork(this, aMask, dkMaskBufferPixels, std::max(pixels, 4096.0));
    PushBuffer(Supports<ISVGRenderBuffer>(content->CreateCopy(false)).get());
    {
      RefPtr<ISVGRenderContext> rc = GetCRC();
      TSVGSceneScope scene(rc.get());
      if (scene.Begun()) {
        TSVGRenderStateScope masking(this, {rspCTM, rspCBBox});
        enterReferenceSpace();
        rc->Clear(0);
        RefPtr<ISVGObjectCache> cache = aObject->GetCurCache();
        if (charged) aMask->PaintIndirect(this, true, cache.get());
        scene.End();
      }
    }
    // The luminance is taken in the mask's own color-interpolation space.
    TSVGRenderStateScope maskStyle(this, {rspCSA});
    CSARestore(aMask->GetSavedStyle(this));
    PopBufferAsLuminanceToAlphaMask();
  }
}

// A clip path drawn inside the content of another clip path is kept for the
// render, as a chain of clip paths whose content refers to the next one
// several times over would draw each level once per path to it: twice as
// often at every level. Not where the drawing is watched element by element
// (a callback, a schema), for part of the picture only, or inside pattern
// tiles and markers, which draw under state of their own.
bool TSVGRoot::ClipMaskKeepable() {
  return FState.ClippathRendering > 0 && SVGRenderMemo(this) && !GetOnRenderSVGObject() &&
         !GetRenderOptions().Contains(sroSchema) && !FState.RenderMode.Contains(rsCalcCache) &&
         !FState.RenderMode.Contains(rsDebugging) && FState.UpdateRectIndex < 0 && FState.PatternTiles.empty() &&
         FState.MarkerPlacements.empty();
}

TSVGClipMaskKey TSVGRoot::ClipMaskKey(ISVGObject* aObject, ISVGClipPath* aClipPath, ISVGRenderContext& aRC) {
  TSVGClipMaskKey key;
  auto& words = key.Words;
  size_t i = 0;
  auto add = [&](double aValue) { words[i++] = std::bit_cast<uint64_t>(aValue); };
  auto addMatrix = [&](const TSVGMatrix& m) {
    for (double value : {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33}) add(value);
  };
  auto addRect = [&](const TSVGRect& r) {
    for (double value : {r.Left, r.Top, r.Right, r.Bottom}) add(value);
  };
  words[i++] = reinterpret_cast<uintptr_t>(static_cast<const ISVGElement*>(aClipPath));
  // The clip path's content is drawn one level below the object: the
  // nesting limit cuts it at the same place only at the same depth.
  auto* cache = dynamic_cast<TSVGObjectCache*>(aObject->GetCurCache().get());
  words[i++] = cache ? static_cast<uint64_t>(cache->GetDepth()) + 1 : 0;
  words[i++] = FState.RenderMode.Bits();
  words[i++] = static_cast<uint32_t>(FState.ClippathRendering);
  words[i++] = static_cast<uint64_t>(static_cast<uint32_t>(FState.PictureNesting)) << 32 |
               static_cast<uint32_t>(FState.PatternNesting);
  addMatrix(FState.CTM);
  addMatrix(aRC.GetMatrix());
  addRect(FState.CBBox);
  addRect(FState.CVP);
  RefPtr<ISVGRenderBuffer> buffer = GetCRB();
  addRect(buffer->GetDestRect());
  addRect(buffer->GetSrceRect());
  addRect(buffer->GetAbsRect());
  addMatrix(buffer->GetAbsMatrix());
  words[i++] = static_cast<uint64_t>(static_cast<uint32_t>(buffer->GetWidth())) << 32 |
               static_cast<uint32_t>(buffer->GetHeight());
  add(buffer->GetBufferScaleX());
  add(buffer->GetBufferScaleY());
  words[i++] = static_cast<uint64_t>(buffer->GetColorSpace()) << 1 | (buffer->GetPremultiplied() ? 1 : 0);
  return key;
}

const TSVGMapData* TSVGRoot::FindClipMask(const TSVGClipMaskKey& aKey) {
  TSVGRenderMemo* memo = SVGRenderMemo(this);
  if (!memo) return nullptr;
  const auto it = memo->ClipMasks.find(aKey);
  return it == memo->ClipMasks.end() ? nullptr : it->second.get();
}

void TSVGRoot::KeepClipMask(const TSVGClipMaskKey& aKey) {
  TSVGRenderMemo* memo = SVGRenderMemo(this);
  if (!memo) return;
  TSVGMapGuard map(GetCRB().get());
  if (!map.Map(maRead)) return;
  const uint64_t pixels = static_cast<uint64_t>(map->GetSize()) / 4;
  if (memo->ClipMaskPixels + pixels > TSVGRenderMemo::kMaxClipMaskPixels) return;
  memo->ClipMasks.emplace(aKey, map->CreateCopy());
  memo->ClipMaskPixels += pixels;
}

bool TSVGRoot::RestoreClipMask(const TSVGMapData& aKept) {
  TSVGMapGuard map(GetCRB().get());
  if (!map.Map(maWrite)) return false;
  if (map->GetSize() != aKept.GetSize() || map->GetStride() != aKept.GetStride() ||
      map->GetWidth() != aKept.GetWidth() || map->GetHeight() != aKept.GetHeight())
    return false;
  map->Copy(aKept.GetData(), aKept.GetSize(), aKept.GetStride());
  return true;
}

// ---------------------------------------------------------------------------
// Paint servers

void TSVGRoot::PaintServerFill(ISVGObject* aObject, const TSVGRect& aBounds,
                               const TProcDrawGeometry& aDraw) {
  PaintServer(false, aObject, aBounds, aDraw);
}

void TSVGRoot::PaintServerStroke(ISVGObject* aObject, const TSVGRect& aBounds,
                                 const TProcDrawGeometry& aDraw) {
  PaintServer(true, aObject, aBounds, aDraw);
}

// The element's whole geometry is checked, its stroke included when one is
// painted, so that its fill and stroke are refused together; the line is
// logged once for the two.
bool TSVGRoot::GeometryRefused(ISVGObject* aObject, const TSVGRect& aBounds, ISVGRenderContext& aRC) {
  const bool stroked = FState.ClippathRendering == 0 && FState.CSA->GetStroke().IsPainted();
  const double stroke = stroked ? std::max(0.0, CalcDimAsLength(FState.CSA->GetStrokeWidth())) : 0;
  if (SVGDrawableBox(aBounds, stroke, MatrixMultiply(FState.CTM, aRC.GetMatrix()))) {
    FState.RefusedGeometryOf = nullptr;
    return false;
  }
  if (FState.RefusedGeometryOf != aObject || !aObject)
    SVGLogGeometryRefused(*this, aObject);
  FState.RefusedGeometryOf = aObject;
  return true;
}

void TSVGRoot::PaintServer(bool aStroke, ISVGObject* aObject, const TSVGRect& aBounds,
                           const TProcDrawGeometry& aDraw) {
  RefPtr<ISVGRenderContext> rc = GetCRC();
  if (!rc) return;
  if (GeometryRefused(aObject, aBounds, *rc)) return;
  TSVGRenderStateScope state(this, {rspRCMatrix});

  // Clip paths are coverage only: fills opaque with the clip rule, no strokes.
  if (FState.ClippathRendering > 0) {
    if (aStroke) return;
    rc->MultiplyMatrix(FState.CTM);
    RefPtr<ISVGBrush> white = MakeRef<TSVGSolidBrush>(SVGColorOpaqueWhite);
    rc->ApplyFill(white.get(), 1.0, 1.0, FState.CSA->GetClipRule());
    aDraw(rc.get());
    return;
  }

  RefPtr<ISVGAttribute> attr = FState.CSA->GetAttribute(aStroke ? atStroke : atFill);
  TSVGPaint paint;
  if (attr) {
    paint = attr->GetAsPaint();
  } else {
    paint.Paint.Kind = aStroke ? pkNone : pkSolid;
    paint.Paint.Color = SVGColorOpaqueBlack;
  }
  if (paint.Paint.Kind == pkCurrentColor) paint.Paint.Color = FState.CSA->GetColor();

  const double strokeWidth = aStroke ? CalcDimAsLength(FState.CSA->GetStrokeWidth()) : 0;
  if (aStroke && !(strokeWidth > 0)) return;
  const bool zeroArea = aBounds.GetWidth() == 0 || aBounds.GetHeight() == 0;

  // With its own buffer the object's opacity is applied when that buffer is
  // composed; otherwise the paint carries it.
  const double opacity = aObject && aObject->GetHasBuffer(this) ? 1.0 : FState.CSA->GetOpacity();
  // The stroke of the current style, its dash offset brought into the
  // pattern's period.
  auto applyStroke = [&](ISVGRenderContext* aRC, ISVGBrush* aBrush, double aStrokeOpacity, double aOpacity) {
    const TDashList dashes(*FState.CSA, this);
    aRC->ApplyStroke(aBrush, strokeWidth, aStrokeOpacity, aOpacity, FState.CSA->GetStrokeCap(),
                     FState.CSA->GetStrokeJoin(), FState.CSA->GetStrokeMiterLimit(), dashes.Get(),
                     dashes.Offset(CalcDimAsLength(FState.CSA->GetDashOffset())));
  };
  auto applyBrush = [&](ISVGBrush* aBrush) {
    rc->MultiplyMatrix(FState.CTM);
    if (aStroke) {
      applyStroke(rc.get(), aBrush, FState.CSA->GetStrokeOpacity(), opacity);
    } else {
      rc->ApplyFill(aBrush, FState.CSA->GetFillOpacity(), opacity, FState.CSA->GetFillRule());
    }
    aDraw(rc.get());
  };

  RefPtr<ISVGElement> server;
  if (!paint.HRef.IsEmpty() && TryFindElement(attr.get(), paint.HRef, server)) {
    // The element's kind saves the cast that would fail, which costs the
    // most.
    const TSVGElementType type = server->GetElementType();
    const bool gradientType = type == elLinearGradient || type == elRadialGradient;
    if (auto* pattern = gradientType ? nullptr : dynamic_cast<ISVGPattern*>(server.get())) {
      const bool usable = !pattern->IsEmpty(this) &&
                          !(aStroke && zeroArea &&
                            pattern->GetRefPatternUnits(this) == ouObjectBoundingBox);
      if (usable) {
        TSVGRect area = aBounds;
        if (aStroke) area.Inflate(strokeWidth, strokeWidth);
        const TSVGRect screenRect = TransformRect(area, FState.CTM);
        const double paintOpacity =
            opacity * (aStroke ? FState.CSA->GetStrokeOpacity() : FState.CSA->GetFillOpacity());
        PaintPattern(pattern, screenRect, aBounds, area, paintOpacity, [&](ISVGRenderContext* aMaskRC) {
          RefPtr<ISVGBrush> white = MakeRef<TSVGSolidBrush>(SVGColorOpaqueWhite);
          if (aStroke) {
            applyStroke(aMaskRC, white.get(), 1.0, 1.0);
          } else {
            aMaskRC->ApplyFill(white.get(), 1.0, 1.0, frNonZero);
          }
          aMaskRC->MultiplyMatrix(FState.CTM);
          aDraw(aMaskRC);
        });
        return;
      }
    } else if (auto* gradient = type == elPattern ? nullptr : dynamic_cast<ISVGGradient*>(server.get())) {
      const bool usable =
          !(aStroke && zeroArea && gradient->GetRefGradientUnits(this) == ouObjectBoundingBox);
      RefPtr<ISVGBrush> brush = usable ? gradient->CreateBrush(this, aBounds) : nullptr;
      auto* gradientBrush = dynamic_cast<ISVGGradientBrush*>(brush.get());
      if (gradientBrush && !SVGDrawableGradient(*gradientBrush)) {
        SVGLogRefused(*this, gradient, "coordinates or transform out of range: not used");
        brush = nullptr;
      }
      if (brush) {
        applyBrush(brush.get());
        return;
      }
    }
    // Any other element, an empty pattern, or a bounding-box server on a
    // box without area: the paint's own colour.
  }
  if (paint.Paint.Kind == pkNone) return;
  RefPtr<ISVGBrush> brush = CreateBrush(paint.Paint);
  applyBrush(brush.get());
}

void TSVGRoot::PaintPattern(ISVGPattern* aPattern, const TSVGRect& aScreenRect, const TSVGRect& aBounds,
                            const TSVGRect& aArea, double aOpacity, const TProcDrawGeometry& aDrawMask) {
  TSVGRenderStateScope state(this, {rspBufferStack});
  RefPtr<ISVGRenderBuffer> parent = GetCRB();
  RefPtr<ISVGRenderBuffer> tiles = MakeRef<TSVGRenderBuffer>(
      parent.get(), aScreenRect, parent->GetColorSpace(), parent->GetPremultiplied(), true);
  PushBuffer(tiles.get());
  {
    RefPtr<ISVGRenderContext> rc = GetCRC();
    TSVGSceneScope scene(rc.get());
    if (scene.Begun()) {
      rc->Clear(0);
      aPattern->PaintArea(this, aBounds, aArea);
      scene.End();
    }
  }
  PushBuffer(Supports<ISVGRenderBuffer>(tiles->CreateCopy(false)).get());
  {
    RefPtr<ISVGRenderContext> rc = GetCRC();
    TSVGSceneScope scene(rc.get());
    if (scene.Begun()) {
      rc->Clear(0);
      aDrawMask(rc.get());
      scene.End();
    }
  }
  PopBufferAsAlphaMask();
  PopBufferCompose(aOpacity);
}

// ---------------------------------------------------------------------------
// Painting and sizes

TSVGViewPortSettings TSVGRoot::SVGViewPortSettings(ISVG* aSVG) {
  return TSVGViewPortSettings::Init(SVGDimZero(), SVGDimZero(), aSVG->GetWidth(), aSVG->GetHeight(),
                                    aSVG->GetViewBox(), aSVG->GetPreserveAspectRatio());
}

void TSVGRoot::SVGPaint(ISVGRenderContext* aRenderContext, const TSVGRect& aParentBounds) {
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return;
  SVGPaint(aRenderContext, SVGViewPortSettings(svg.get()), aParentBounds);
}

void TSVGRoot::SVGPaint(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort,
                        const TSVGRect& aParentBounds) {
  TLock lock(FCriticalSection);
  RefPtr<ISVG> svg;
  if (!TryGetSVG(svg)) return;
  const uint32_t start = platform::rtl::GetTickCount();
  TSVGWorkScope work(this, CanvasPixels(aRenderContext));

  FSchemaWriter.reset();
  if (FRenderOptions.Contains(sroSchema) && !FState.RenderMode.Contains(rsCalcCache))
    FSchemaWriter = std::make_unique<TSVGSchemaWriter>();

  // The render mode is restored too, so that rsFullrender lasts one paint.
  TSVGRenderStateScope state(this, {rspBufferStack, rspRenderMode});
  PushCreateBuffer(aRenderContext);
  FState.CSA->Init();

  if (FState.RenderMode.Contains(rsCalcCache)) {
    VersionInc();
  } else if (aParentBounds != FParentBounds || !aViewPort.IsEqual(FParentViewportSettings)) {
    VersionInc();
    FState.RenderMode.Include(rsFullrender);
  }
  FParentBounds = aParentBounds;
  FParentViewportSettings = aViewPort;
  CVPSSet(aViewPort);
  CVPSet(aParentBounds);

  PaintTree(svg.get());
  PopBuffer();
  FRenderTime = platform::rtl::GetTickCount() - start;
}

void TSVGRoot::PaintTree(ISVG* aSVG) {
  if (FUpdateRectList.empty() || FState.RenderMode.Contains(rsCalcCache)) {
    aSVG->PaintIndirect(this, false, nullptr);
    return;
  }
  // Outside the loop no rectangle is being painted (index -1), also after a
  // failed partial paint, which keeps its rectangles for the next one.
  FState.UpdateRectIndex = -1;
  TSVGRenderStateScope state(this, {rspUpdateRect});
  for (FState.UpdateRectIndex = 0; static_cast<size_t>(FState.UpdateRectIndex) < FUpdateRectList.size();
       ++FState.UpdateRectIndex) {
    TSVGRenderStateScope clip(this, {});
    clip.PushClipRect(GetCRC().get(), FUpdateRectList[static_cast<size_t>(FState.UpdateRectIndex)]);
    aSVG->PaintIndirect(this, false, nullptr);
  }
  FUpdateRectList.clear();
}

TSVGRect TSVGRoot::CalcIntrinsicSize(const TSVGRect& aParentBounds) {
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return TSVGRect::CreateUndefined();
  TSVGRenderStateScope state(this, {rspCVP});
  FState.CVP = aParentBounds;
  return CalcDimRect(SVGDimZero(), SVGDimZero(), svg->GetWidth(), svg->GetHeight());
}

TSVGRect TSVGRoot::CalcIntrinsicSize(ISVGRenderContext* /*aRenderContext*/,
                                     const TSVGRect& aParentBounds) {
  return CalcIntrinsicSize(aParentBounds);
}

TSVGRect TSVGRoot::CalcSizeScreen(ISVGRenderContext* aRenderContext,
                                  const TSVGRect& aParentBounds) {
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return TSVGRect::CreateUndefined();
  return CalcSizeScreen(aRenderContext, SVGViewPortSettings(svg.get()), aParentBounds);
}

template <class F>
TSVGRect TSVGRoot::MeasureSVG(ISVGRenderContext* aRenderContext, const TSVGViewPortSettings& aViewPort,
                              const TSVGRect& aParentBounds, F&& aMeasure) {
  TLock lock(FCriticalSection);
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return TSVGRect::CreateUndefined();
  TSVGWorkScope work(this, CanvasPixels(aRenderContext));
  TSVGRenderStateScope state(this, {rspBufferStack});
  PushCreateBuffer(aRenderContext);
  FState.CSA->Init();
  CVPSSet(aViewPort);
  CVPSet(aParentBounds);
  const TSVGRect result = aMeasure(*svg);
  PopBuffer();
  return result;
}

TSVGRect TSVGRoot::CalcSizeScreen(ISVGRenderContext* aRenderContext,
                                  const TSVGViewPortSettings& aViewPort,
                                  const TSVGRect& aParentBounds) {
  return MeasureSVG(aRenderContext, aViewPort, aParentBounds,
                    [this](ISVG& aSVG) { return aSVG.CalcSizeScreenIndirect(this, nullptr); });
}

TSVGRect TSVGRoot::CalcSizeScreenChildren(ISVGRenderContext* aRenderContext,
                                          const TSVGRect& aParentBounds) {
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return TSVGRect::CreateUndefined();
  return CalcSizeScreenChildren(aRenderContext, SVGViewPortSettings(svg.get()), aParentBounds);
}

TSVGRect TSVGRoot::CalcSizeScreenChildren(ISVGRenderContext* aRenderContext,
                                          const TSVGViewPortSettings& aViewPort,
                                          const TSVGRect& aParentBounds) {
  return MeasureSVG(aRenderContext, aViewPort, aParentBounds, [this](ISVG& aSVG) {
    TSVGRenderStateScope style(this, {rspCSA});
    aSVG.ApplyStyle();
    return aSVG.CalcChildrenSize(this);
  });
}

// ---------------------------------------------------------------------------
// Tree helpers

RefPtr<ISVGElement> TSVGRoot::GetSystemDefs() {
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return nullptr;
  TLock lock(FCriticalSection);
  if (FSystemDefs && FSystemDefs->GetParentNode() == static_cast<IXMLNode*>(svg.get()))
    return FSystemDefs;
  FSystemDefs = CreateElement("defs");
  if (!FSystemDefs) return nullptr;
  FSystemDefs->SetAttribute("id", std::string("_sysdefs"));
  svg->GetChildNodes()->Add(RefPtr<IXMLNode>(FSystemDefs.get()));
  return FSystemDefs;
}

void TSVGRoot::TraverseDepthFirst(const TProcSVGElement& aElementProc) {
  RefPtr<ISVG> svg = GetSVG();
  if (!svg) return;
  // An explicit stack, so that a deep tree cannot exhaust the call stack;
  // counted entries, so that the visitor may change the tree.
  std::vector<RefPtr<IXMLNode>> pending;
  auto pushChildren = [&pending](IXMLNode* aNode) {
    platform::xml::IXMLNodeList* children = aNode->GetChildNodes();
    for (int i = children->GetCount() - 1; i >= 0; --i) pending.push_back(children->Get(i));
  };
  pushChildren(svg.get());
  while (!pending.empty()) {
    RefPtr<IXMLNode> node = std::move(pending.back());
    pending.pop_back();
    auto* element = dynamic_cast<ISVGElement*>(node.get());
    if (!element) continue;
    aElementProc(element);
    pushChildren(element);
  }
}

void TSVGRoot::WriteSchema(ISVGObjectCache* aParentCache, ISVGObjectCache* aCache,
                           const std::string& aCaption, const std::string& aInfo) {
  if (FSchemaWriter) FSchemaWriter->AddNode(aParentCache, aCache, aCaption, aInfo);
}

std::string TSVGRoot::GetSchema() { return FSchemaWriter ? FSchemaWriter->AsString() : std::string(); }

}  // namespace vekt
