// The paint pipeline of renderable elements: skip tests, style and
// transform set-up, clipping, offscreen buffers (temporary and persistent)
// and the refresh of the element's cache while it is painted.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Culling.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Render/Brushes.h"
#include "Common/Render/Buffers.h"
#include "Common/Render/ClipRecording.h"

namespace vekt {

namespace {

// Pushes a recorded clip outline on a context and pops it when it ends.
class TClipOutlineScope {
 public:
  TClipOutlineScope(ISVGClipRecording* aRecorder, IInterface* aOutline)
      : FRecorder(aOutline && aRecorder->PushClipOutline(aOutline) ? aRecorder : nullptr) {}
  ~TClipOutlineScope() {
    if (FRecorder) FRecorder->PopClipOutline();
  }
  TClipOutlineScope(const TClipOutlineScope&) = delete;
  TClipOutlineScope& operator=(const TClipOutlineScope&) = delete;
  bool Pushed() const noexcept { return FRecorder != nullptr; }

 private:
  ISVGClipRecording* FRecorder;
};

// Buffers are sized to the painted extent plus this share of its width and
// height on each side, so that anti-aliased edges are not cut off.
constexpr double kBufferMargin = 0.05;

void InflateMargin(TSVGRect& aRect) {
  aRect.Inflate(aRect.GetWidth() * kBufferMargin, aRect.GetHeight() * kBufferMargin);
}

// The matrix of the buffer a filtered or isolated object is drawn into:
// its user space scaled to device resolution, neither mirrored, turned nor
// sheared, so that every direction a filter has (of an offset, a light, a
// displacement, a kernel) is the one it has in user space. The rest of
// aToDevice maps the buffer into place. Under a mirror or a quarter turn
// the buffer's origin is the user point drawn at the device's origin, which
// makes that rest take whole pixels onto whole pixels. Any other turn or
// shear resamples the buffer anyway; its origin is then moved to a whole
// pixel, so that user-space edges on whole pixels lie on them in the
// buffer, as in an upright drawing (a tiled subregion shows no seams).
TSVGMatrix DeviceBufferMatrix(const TSVGMatrix& aToDevice) {
  const TSVGMatrix& d = aToDevice;
  // A turn by a multiple of 90 degrees leaves rounding errors in place of
  // zeros.
  const double tiny = 1e-9 * std::max({std::abs(d.m11), std::abs(d.m12), std::abs(d.m21), std::abs(d.m22)});
  TSVGPoint translate;
  TSVGPoint scale;
  if (std::abs(d.m12) <= tiny && std::abs(d.m21) <= tiny) {
    scale = TSVGPoint{std::abs(d.m11), std::abs(d.m22)};
    translate = TSVGPoint{d.m11 < 0 ? -d.m31 : d.m31, d.m22 < 0 ? -d.m32 : d.m32};
  } else if (std::abs(d.m11) <= tiny && std::abs(d.m22) <= tiny) {
    // User x runs along the device's y axis and user y along its x axis.
    scale = TSVGPoint{std::abs(d.m12), std::abs(d.m21)};
    translate = TSVGPoint{d.m12 < 0 ? -d.m32 : d.m32, d.m21 < 0 ? -d.m31 : d.m31};
  } else {
    // User x keeps its device length; user y takes the device distance
    // between the lines user x runs along, the same for a mirrored matrix
    // as for an unmirrored one.
    const double determinant = d.Determinant();
    scale.X = std::hypot(d.m11, d.m12);
    scale.Y = scale.X == 0 ? 0 : std::abs(determinant) / scale.X;
    translate = TSVGPoint{d.m31, d.m32};
    if (determinant != 0 && std::isfinite(determinant)) {
      const TSVGPoint origin = TransformPoint(TSVGPoint{0, 0}, d.Inverse());
      translate = TSVGPoint{std::round(-origin.X * scale.X), std::round(-origin.Y * scale.Y)};
    }
  }
  return TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(scale.X, scale.Y),
                              TSVGMatrix::CreateTranslation(translate.X, translate.Y));
}

// A new buffer below the current render buffer, in its pixel format.
RefPtr<TSVGRenderBuffer> CreateChildBuffer(ISVGRoot* aRoot, const TSVGRect& aRect, bool aClipping) {
  RefPtr<ISVGRenderBuffer> parent = aRoot->GetCRB();
  return MakeRef<TSVGRenderBuffer>(parent.get(), aRect, parent->GetColorSpace(), parent->GetPremultiplied(),
                                   aClipping);
}

// Runs aDraw inside a scene of the current render context; nothing when
// the scene does not begin.
template <class F>
void InScene(ISVGRoot* aRoot, F&& aDraw) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  TSVGSceneScope scene(rc.get());
  if (!scene.Begun()) return;
  aDraw(rc.get());
  scene.End();
}

// Elements below a painted element that the tree walk itself does not
// paint: what defs, clip paths, masks, markers, patterns, symbols and
// gradients hold. Read when something refers to them, they can be read
// again as well.
bool IsUnpaintedRoot(TSVGElementType aType) {
  switch (aType) {
    case elDefs: case elClippath: case elSymbol: case elMarker: case elPattern: case elMask:
    case elLinearGradient: case elRadialGradient:
      return true;
    default:
      return false;
  }
}

// The kinds whose data such a subtree lets go of; any other element (text,
// images, filters, animations...) keeps its data and its subtree's.
bool IsReleasedBelow(TSVGElementType aType) {
  if (aType >= elRect && aType <= elPath) return true;
  switch (aType) {
    case elG: case elA: case elSwitch: case elStop: case elTitle: case elDesc:
      return true;
    default:
      return IsUnpaintedRoot(aType);
  }
}

// Lets the unpainted subtrees among the nodes [aFrom, aTo) of aList drop
// their derived data, each element after its children: a child's saved
// style holds what it inherits from its parent.
void ReleaseUnpainted(const TSVGRenderState& aState, TXMLNodeList* aList, int aFrom, int aTo) {
  std::vector<std::pair<TSVGElement*, bool>> pending;
  for (int i = aTo - 1; i >= aFrom; --i) {
    auto* element = ElementAs<TSVGElement>(aList->NodeAt(i));
    if (element && IsUnpaintedRoot(element->GetElementType())) pending.emplace_back(element, false);
  }
  while (!pending.empty()) {
    auto [element, visited] = pending.back();
    if (visited) {
      pending.pop_back();
      TSVGObject* object = SVGObjectOf(element);
      if (!object || !SVGIsInWalk(aState, object)) element->DerivedDataRelease();
      continue;
    }
    pending.back().second = true;
    // Asked first: a leaf would otherwise make its child list here.
    if (!element->GetHasChildNodes()) continue;
    TXMLNodeList* below = element->ChildList();
    for (int i = below->GetCount() - 1; i >= 0; --i) {
      auto* child = ElementAs<TSVGElement>(below->NodeAt(i));
      if (child && IsReleasedBelow(child->GetElementType())) pending.emplace_back(child, false);
    }
  }
}

}  // namespace

// What the walk of the document tree keeps of an element it is painting.
struct TSVGTreeWalkStep {
  // The element's cache along the walk, which its children are painted
  // along.
  const ISVGObjectCache* Cache = nullptr;
  // The children before this position were swept: the unpainted ones among
  // them released their data once the next painted child was done.
  int Swept = 0;
  // Set when a painted child was not found after the swept ones (the list
  // changed while painting): the rest waits for the element's own end.
  bool Lost = false;
};

namespace {

// One step of the walk of the document tree itself, for a root that keeps
// nothing past a walk. Once the element is done with its children, it and
// the unpainted subtrees among them (defs, gradients...) drop what they
// derived from their markup; so do the unpainted siblings before it, which
// in drawings made of "definition, then the shape using it" pairs are
// needed no more. Elements reached through a reference (a use, a clip path,
// a pattern...) are drawn or read again and again, and keep theirs; an
// unpainted element read again after its release reads its markup again.
class TTreeWalkStep {
 public:
  // aCanRelease is false for the elements painted only through references.
  TTreeWalkStep(TSVGObject& aObject, ISVGRoot* aRoot, ISVGObjectCache* aParentCache, bool aCanRelease)
      : FState(aRoot->GetRenderState()), FParent(FState.TreeWalkStep) {
    if (!aCanRelease || FState.KeepObjectCaches) return;
    if (aParentCache != (FParent ? FParent->Cache : nullptr)) return;
    if (aRoot->GetRenderOptions().Contains(sroSchema) || aRoot->GetRenderMode().Contains(rsCalcCache)) return;
    TXMLNode* parent = aObject.ParentNode();
    if (!parent) return;
    const bool child = aParentCache ? aParentCache->GetOwner() == ElementAs<ISVGObject>(parent)
                                    : parent->GetNodeType() == platform::xml::ntDocument;
    if (child) FObject = &aObject;
  }
  ~TTreeWalkStep() {
    if (!FObject) return;
    FState.TreeWalkStep = FParent;
    // Still painted along another path: its data is in use.
    if (SVGIsInWalk(FState, FObject)) return;
    // A failure only leaves the data in place.
    try {
      // All of them: one swept early and read again since holds what it
      // inherits from this element.
      if (FObject->GetHasChildNodes()) {
        TXMLNodeList* children = FObject->ChildList();
        ReleaseUnpainted(FState, children, 0, children->GetCount());
      }
      FObject->DerivedDataRelease();
      if (FParent) SweepBefore();
    } catch (...) {
    }
  }
  TTreeWalkStep(const TTreeWalkStep&) = delete;
  TTreeWalkStep& operator=(const TTreeWalkStep&) = delete;

  // The element's cache along this step, which its children find.
  void Enter(const ISVGObjectCache* aCache) {
    if (!FObject) return;
    FStep.Cache = aCache;
    FState.TreeWalkStep = &FStep;
  }

 private:
  // Releases the unpainted siblings between the parent's last swept child
  // and this element.
  void SweepBefore() {
    if (FParent->Lost) return;
    TXMLNodeList* siblings = FObject->ParentNode()->ChildList();
    const TXMLNode* self = FObject;
    const int count = siblings->GetCount();
    int position = FParent->Swept;
    while (position < count && siblings->NodeAt(position) != self) ++position;
    if (position == count) {
      FParent->Lost = true;
      return;
    }
    ReleaseUnpainted(FState, siblings, FParent->Swept, position);
    FParent->Swept = position + 1;
  }

  TSVGRenderState& FState;
  TSVGTreeWalkStep* FParent;
  TSVGTreeWalkStep FStep;
  // Null when the step releases nothing.
  TSVGObject* FObject = nullptr;
};

}  // namespace

void TSVGObject::Paint(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) {
  if (GetIsReferenceOnly()) return;
  PaintIndirect(aRoot, aBuffered, aParentCache);
}

void TSVGObject::PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) {
  TSVGWorkScope work(aRoot);
  if (!SVGChargeWork(aRoot, this, dkDrawnElements, 1)) return;
  // First, so that it ends last: after the walk scope, and after this
  // step's cache, which holds the element's style, is gone.
  TTreeWalkStep step(*this, aRoot, aParentCache, !GetIsReferenceOnly());
  // An element reached again from the content of its own clip path or mask
  // is drawn there without that clip path or mask, as the cycle is cut
  // where it closes; any other way back to it draws nothing.
  TSVGWalkScope walk(aRoot, this, TSVGWalkScope::kReenterThroughMasking);
  if (!walk.Entered()) return;
  RefPtr<ISVGObjectCache> cache = ObjectCacheFindOrCreate(aParentCache);
  step.Enter(cache.get());
  TCacheRelease release(*this, aRoot, aParentCache);
  const TSVGRenderMode mode = aRoot->GetRenderMode();
  const bool calcCache = mode.Contains(rsCalcCache);
  if (cache->GetVersion() == aRoot->Getversion() && !calcCache && !aRoot->Invalidated(cache->GetScreenBBox()))
    return;

  TSVGRenderStateScope state(aRoot, {rspCTM, rspCSA});
  ApplyStyle(aRoot, state.SavedCSA());
  UpdateCTM(aRoot);
  if (IsEmpty(aRoot) && !GetHasFilter(aRoot) && !GetHasFilteredDescendant(aRoot)) return;

  bool rendered = GetIsRendered(aRoot);
  if (TProcRenderSVGObject onRender = aRoot->GetOnRenderSVGObject())
    onRender(this, aParentCache, rsPainting, rendered);
  if (!rendered) return;
  if (aRoot->GetRenderOptions().Contains(sroSchema) && !calcCache)
    aRoot->WriteSchema(aParentCache, cache.get(), GetID(), GetLocalName());
  if (calcCache)
    PaintElement(aRoot, aBuffered);
  else
    PaintClipped(aRoot, aBuffered);
}

bool TSVGObject::GetClipsFilterInput(ISVGRoot* aRoot) {
  const TSVGElementType type = GetElementType();
  if (type != elImage && type != elSVG) return false;
  return GetClipping(aRoot) && GetHasFilter(aRoot) && GetHasBuffer(aRoot);
}

void TSVGObject::PaintFilterInput(ISVGRoot* aRoot) {
  if (!GetClipsFilterInput(aRoot)) {
    PaintElement(aRoot, true);
    return;
  }
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  const TSVGMatrix ctm = aRoot->GetCTM();
  if (rc && rc->GetSupportsClipRect() && IsAxisAligned(ctm)) {
    TSVGRenderStateScope state(aRoot, {rspCTM});
    state.PushClipRect(rc.get(), TransformRect(CalcCliprect(aRoot, CalcViewPort(aRoot)), ctm));
    PaintElement(aRoot, true);
    return;
  }
  PaintClippedMask(aRoot, [&] { PaintElement(aRoot, true); });
}

void TSVGObject::PaintClipped(ISVGRoot* aRoot, bool aBuffered) {
  RefPtr<ISVGClipPath> clipPath = GetClippath(aRoot);
  const bool isClipRect = clipPath && clipPath->IsClipRect(aRoot);
  // A filtered image or nested svg clips what its filter reads instead: the
  // filter's result may spread past the viewport.
  const bool clipping = GetClipping(aRoot) && !GetClipsFilterInput(aRoot);
  // Content clipped to a viewport that lies wholly outside the picture (a
  // marker placed off it) draws nothing: its filters and buffers draw
  // inside that clip too.
  if (clipping && TSVGCullTest(aRoot).Outside(CalcCliprect(aRoot, CalcViewPort(aRoot)))) return;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  const TSVGMatrix ctm = aRoot->GetCTM();

  if ((isClipRect || clipping) && rc && rc->GetSupportsClipRect() && IsAxisAligned(ctm)) {
    std::vector<TSVGRect> rects;
    if (isClipRect) rects.push_back(TransformRect(clipPath->GetClipRect(), ReferenceMatrix(aRoot)));
    if (clipping) rects.push_back(CalcCliprect(aRoot, CalcViewPort(aRoot)));
    TSVGRenderStateScope state(aRoot, {rspCTM});
    for (const TSVGRect& rect : rects) state.PushClipRect(rc.get(), TransformRect(rect, ctm));
    PaintBuffer(aRoot, aBuffered);
    return;
  }
  if (clipping) {
    // A rotated viewport: the content goes through a buffer masked by the
    // viewport's shape. A rectangular clip path is applied by PaintBuffer
    // (under a rotated matrix the element has a buffer for it).
    PaintClippedMask(aRoot, [&] { PaintBuffer(aRoot, aBuffered); });
    return;
  }
  TSVGRenderStateScope state(aRoot, {rspCTM});
  PaintBuffer(aRoot, aBuffered);
}

void TSVGObject::EnterOwnBounds(ISVGRoot* aRoot) {
  // A clip path's own clip path is sized by the object being clipped, as the
  // clip path's content is, not by the box of that content.
  if (GetElementType() == elClippath && !RectIsUndefined(aRoot->GetCBBox())) return;
  aRoot->CBBoxSet(CalcBBox(aRoot, {biFill}));
}

void TSVGObject::EnterReferenceSpace(ISVGRoot* aRoot) {
  const TSVGMatrix reference = ReferenceMatrix(aRoot);
  if (reference.IsIdentity()) return;
  aRoot->CTMMultiply(reference);
  const TSVGRect box = aRoot->GetCBBox();
  if (!RectIsUndefined(box)) aRoot->CBBoxSet(TransformRect(box, reference.Inverse()));
}

void TSVGObject::PaintClippedMask(ISVGRoot* aRoot, const std::function<void()>& aPaint) {
  const TSVGMatrix ctm = aRoot->GetCTM();
  const TSVGRect clip = CalcCliprect(aRoot, CalcViewPort(aRoot));
  // The content buffer takes in the pixels the clip's edges only partly
  // cover: the mask weakens them, and cut from the buffer they would lose
  // what lies inside the clip there.
  RefPtr<ISVGRenderContext> parentRC = aRoot->GetCRC();
  const TSVGRect area =
      parentRC ? CoveringArea(TransformRect(clip, ctm), parentRC->GetMatrix()) : TransformRect(clip, ctm);

  TSVGRenderStateScope state(aRoot, {rspBufferStack});
  RefPtr<TSVGRenderBuffer> content = CreateChildBuffer(aRoot, area, true);
  aRoot->PushBuffer(content.get());
  InScene(aRoot, [&](ISVGRenderContext* aRC) {
    aRC->Clear(0);
    TSVGRenderStateScope contentState(aRoot, {rspCTM});
    aPaint();
  });

  if (RefPtr<ISVGRenderBuffer> mask = Supports<ISVGRenderBuffer>(content->CreateCopy(false))) {
    aRoot->PushBuffer(mask.get());
    InScene(aRoot, [&](ISVGRenderContext* aRC) {
      TSVGRenderStateScope maskState(aRoot, {rspRCMatrix});
      aRC->Clear(0);
      aRC->MultiplyMatrix(ctm);
      RefPtr<TSVGSolidBrush> white = MakeRef<TSVGSolidBrush>(SVGColorOpaqueWhite);
      aRC->ApplyFill(white.get(), 1, 1, frNonZero);
      aRC->FillRect(clip);
    });
    aRoot->PopBufferAsAlphaMask();
  }
  aRoot->PopBufferCompose(1);
}

void TSVGObject::PaintBuffer(ISVGRoot* aRoot, bool aBuffered) {
  const TSVGRenderMode mode = aRoot->GetRenderMode();
  auto paintDirect = [&](bool aElementBuffered) {
    if (GetHasBuffer(aRoot))
      PaintBufferIntermediateAndApply(aRoot);
    else
      PaintElement(aRoot, aElementBuffered);
  };
  if (mode.Contains(rsFullrender) || !aRoot->GetRenderOptions().Contains(sroPersistentBuffers) || aBuffered) {
    paintDirect(aBuffered);
    return;
  }
  ISVGObjectCache* parentCache = FCurCache ? FCurCache->GetParentCache() : nullptr;
  ISVGObject* parent = parentCache ? parentCache->GetOwner() : nullptr;
  if (FIsAnimatedCounter != 0 || (parent && parent->GetIsAnimated())) {
    // Children of an animated element are painted directly as well.
    paintDirect(GetIsAnimated());
    return;
  }
  TPersistentBuffer& persistent = Persistent();
  if (persistent.Version != aRoot->Getversion()) persistent.Buffer = nullptr;
  if (!persistent.Buffer) PaintBufferPersistent(aRoot);
  BufferApply(aRoot);
}

void TSVGObject::PaintBufferPersistent(ISVGRoot* aRoot) {
  TPersistentBuffer& persistent = Persistent();
  persistent.Buffer = nullptr;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  TSVGRenderStateScope state(aRoot, {rspCTM, rspRCMatrix, rspBufferStack});
  rc->MultiplyMatrix(aRoot->GetCTM());
  aRoot->CTMSetIdentity();

  TSVGRect rect = CalcSizeCTMClipped(aRoot);
  if (RectIsUndefined(rect)) return;
  InflateMargin(rect);
  RefPtr<TSVGRenderBuffer> buffer = CreateChildBuffer(aRoot, rect, false);
  persistent.Buffer = buffer;
  persistent.Version = aRoot->Getversion();
  if (!buffer->GetRC()) return;
  persistent.Matrix = TSVGMatrix::CreateIdentity();
  // The scope pops it.
  aRoot->PushBuffer(buffer.get());
  InScene(aRoot, [&](ISVGRenderContext* aRC) {
    aRC->Clear(0);
    if (GetHasBuffer(aRoot))
      PaintBufferIntermediateAndApply(aRoot);
    else
      PaintElement(aRoot, true);
  });
}

void TSVGObject::BufferApply(ISVGRoot* aRoot) {
  if (!FPersistent || !FPersistent->Buffer || !FPersistent->Buffer->GetRC()) return;
  const RefPtr<ISVGRenderBuffer> buffer = FPersistent->Buffer;
  const TSVGMatrix matrix = FPersistent->Matrix;
  TSVGRenderStateScope state(aRoot, {rspCTM});
  aRoot->CTMSetIdentity();
  const double opacity = aRoot->GetCSA()->GetOpacity();
  InScene(aRoot, [&](ISVGRenderContext* aRC) {
    TSVGRenderStateScope drawState(aRoot, {rspRCMatrix});
    aRC->MultiplyMatrix(matrix);
    buffer->Draw(aRC, buffer->GetSrceRect(), buffer->GetDestRect(), opacity);
  });
}

void TSVGObject::PaintBufferIntermediateAndApply(ISVGRoot* aRoot) {
  TSVGRenderStateScope state(aRoot, {rspCBBox, rspGroupBuffers});
  EnterOwnBounds(aRoot);

  RefPtr<ISVGFilter> filter = GetFilter(aRoot);
  RefPtr<ISVGClipPath> clipPath = GetClippath(aRoot);
  RefPtr<ISVGMask> mask = GetMask(aRoot);
  // A filter that names no filter element hides the element.
  if (GetHasFilter(aRoot) && !filter) return;

  const bool isolate = aRoot->GetCSA()->GetIsolationMode() == imIsolate;
  // A shape that draws one fill and nothing else can be clipped as it is
  // drawn: there is no second drawing whose edges would add up.
  if (clipPath && !filter && !mask && !isolate && !(aRoot->GetCSA()->GetOpacity() < 1) && DrawsOneFill(aRoot) &&
      PaintClippedOutline(aRoot, clipPath.get()))
    return;
  if (!filter && !isolate)
    PaintIntermediateDirect(aRoot, clipPath.get(), mask.get(), isolate);
  else
    PaintIntermediateDevice(aRoot, filter.get(), clipPath.get(), mask.get(), isolate);
}

bool TSVGObject::DrawsOneFill(ISVGRoot* aRoot) {
  switch (GetElementType()) {
    case elRect: case elCircle: case elEllipse: case elPolyline: case elPolygon: case elPath:
      break;
    default:
      return false;
  }
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  // Marker properties hold IRIs, not paints.
  if (!csa->GetMarkerStart().IsEmpty() || !csa->GetMarkerMid().IsEmpty() || !csa->GetMarkerEnd().IsEmpty())
    return false;
  RefPtr<ISVGAttribute> stroke = csa->GetAttribute(atStroke);
  if (!stroke) return true;
  const TSVGPaint paint = stroke->GetAsPaint();
  return paint.Paint.Kind == pkNone && paint.HRef.IsEmpty();
}

bool TSVGObject::PaintClippedOutline(ISVGRoot* aRoot, ISVGClipPath* aClipPath) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  auto* recorder = dynamic_cast<ISVGClipRecording*>(rc.get());
  if (!recorder) return false;
  int fills = -1;
  RefPtr<IInterface> outline = RecordClipOutline(aRoot, aClipPath, *recorder, fills);
  // A clip path that draws nothing clips everything away, as the buffer
  // pass would; so does an object without a box.
  if (fills == 0 || (outline && RectIsUndefined(aRoot->GetCBBox()))) return true;
  TClipOutlineScope clip(recorder, outline.get());
  if (!clip.Pushed()) return false;
  PaintElement(aRoot, true);
  return true;
}

RefPtr<IInterface> TSVGObject::RecordClipOutline(ISVGRoot* aRoot, ISVGClipPath* aClipPath,
                                                 ISVGClipRecording& aRecorder, int& aFills) {
  aFills = -1;
  if (!aClipPath->MayClipToOutline(aRoot) || !aRecorder.BeginClipRecord()) return nullptr;
  TSVGRenderStateScope state(aRoot, {rspClippathRendering, rspRCMatrix, rspCTM, rspCBBox});
  aRoot->ClippathRenderingInc();
  EnterReferenceSpace(aRoot);
  RefPtr<ISVGObjectCache> cache = FCurCache;
  try {
    aClipPath->PaintIndirect(aRoot, true, cache.get());
  } catch (...) {
    int ignored = 0;
    aRecorder.EndClipRecord(ignored);
    throw;
  }
  FCurCache = cache;
  return aRecorder.EndClipRecord(aFills);
}

// Without a filter or isolation: a buffer under the element's full matrix,
// composed back with the element's opacity. A clip path of one plain shape
// clips the composition to its outline; any other is applied to the buffer
// as an alpha mask.
void TSVGObject::PaintIntermediateDirect(ISVGRoot* aRoot, ISVGClipPath* aClipPath, ISVGMask* aMask,
                                         bool aIsolate) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  TSVGRenderStateScope state(aRoot, {rspCTM, rspRCMatrix, rspBufferStack});
  rc->MultiplyMatrix(aRoot->GetCTM());
  aRoot->CTMSetIdentity();
  // A group without a box still shows a filter on an empty descendant.
  if (RectIsUndefined(aRoot->GetCBBox()) && !GetHasFilteredDescendant(aRoot)) return;
  TSVGRect rect = CalcSizeCTMClipped(aRoot);
  if (RectIsUndefined(rect)) return;
  if (!aMask) InflateMargin(rect);

  std::optional<TClipOutlineScope> clip;
  if (auto* recorder = aClipPath ? dynamic_cast<ISVGClipRecording*>(rc.get()) : nullptr) {
    int fills = -1;
    RefPtr<IInterface> outline = RecordClipOutline(aRoot, aClipPath, *recorder, fills);
    if (fills == 0) return;
    if (outline) {
      clip.emplace(recorder, outline.get());
      if (clip->Pushed()) aClipPath = nullptr;
    }
  }

  // Only what lands on the buffer below can show: the buffer is cut to it,
  // so that content reaching far beyond the picture (a page-wide band in a
  // translucent group) does not need a bitmap larger than any allowed.
  RefPtr<TSVGRenderBuffer> buffer = CreateChildBuffer(aRoot, rect, true);
  if (!buffer->GetRC()) return;
  aRoot->SetCGB(buffer.get());
  if (aIsolate) aRoot->SetCBB(buffer.get());
  const double opacity = aRoot->GetCSA()->GetOpacity();
  // Composed under the element's matrix; dropped by the scope when painting
  // fails.
  aRoot->PushBuffer(buffer.get());
  aRoot->PaintBuffer(this, nullptr, aClipPath, aMask);
  aRoot->PopBufferCompose(opacity);
}

// With a filter or isolation: the buffer is in user space at device scale
// (DeviceBufferMatrix), so that filters work on an unturned, unmirrored
// pixel grid, and is drawn back under the element's full matrix.
void TSVGObject::PaintIntermediateDevice(ISVGRoot* aRoot, ISVGFilter* aFilter, ISVGClipPath* aClipPath,
                                         ISVGMask* aMask, bool aIsolate) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  TSVGMatrix bufferMatrix;
  RefPtr<TSVGRenderBuffer> buffer;
  {
    TSVGRenderStateScope state(aRoot, {rspCTM, rspRCMatrix, rspBufferStack});
    const TSVGMatrix d = TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix());
    bufferMatrix = DeviceBufferMatrix(d);
    rc->SetMatrix(bufferMatrix);
    aRoot->CTMSetIdentity();

    // A filter's result lies within its effects region: the buffer needs no
    // more (and content far beyond it would only make it too large), and of
    // that only what can show in the buffer below, which the buffer is drawn
    // into through bufferMatrix's inverse and d.
    TSVGRect rect;
    if (aFilter) {
      TSVGRenderStateScope reference(aRoot, {rspCTM, rspCBBox});
      EnterReferenceSpace(aRoot);
      const TSVGMatrix toView = TSVGMatrix::Multiply(bufferMatrix.Inverse(), d);
      rect = TransformRect(aFilter->CalcVisibleEffectsRegion(aRoot, toView), aRoot->GetCTM());
    } else {
      rect = CalcSizeCTMClipped(aRoot);
    }
    if (RectIsUndefined(rect)) return;
    if (!aMask && !aFilter) InflateMargin(rect);

    buffer = CreateChildBuffer(aRoot, rect, false);
    if (!buffer->GetRC()) return;
    aRoot->SetCGB(buffer.get());
    if (aIsolate) aRoot->SetCBB(buffer.get());
    // The scope pops it.
    aRoot->PushBuffer(buffer.get());
    aRoot->PaintBuffer(this, aFilter, aClipPath, aMask);
  }
  const double opacity = aRoot->GetCSA()->GetOpacity();
  InScene(aRoot, [&](ISVGRenderContext* aRC) {
    TSVGRenderStateScope drawState(aRoot, {rspRCMatrix});
    const TSVGMatrix d = TSVGMatrix::Multiply(aRoot->GetCTM(), aRC->GetMatrix());
    aRC->SetMatrix(TSVGMatrix::Multiply(bufferMatrix.Inverse(), d));
    buffer->Draw(aRC, buffer->GetSrceRect(), buffer->GetDestRect(), opacity);
  });
}

void TSVGObject::PaintElement(ISVGRoot* aRoot, bool aBuffered) {
  const bool calcCache = aRoot->GetRenderMode().Contains(rsCalcCache);
  if (calcCache)
    PaintElementCalcCache(aRoot);
  else
    PaintContent(aRoot, aBuffered);
  if (FCurCache && (FCurCache->GetVersion() != aRoot->Getversion() || calcCache)) CacheRefresh(aRoot);
  PaintChildren(aRoot, aBuffered);
}

// A cache pass draws nothing: it marks elements painted with animated
// paint servers or filters as animated and walks the referenced patterns,
// clip paths and masks so that their caches exist.
void TSVGObject::PaintElementCalcCache(ISVGRoot* aRoot) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  std::vector<RefPtr<ISVGPattern>> patterns;
  for (TSVGAttrType type : {atFill, atStroke}) {
    RefPtr<ISVGAttribute> attr = csa->GetAttribute(type);
    if (!attr) continue;
    const TSVGPaint paint = attr->GetAsPaint();
    if (paint.HRef.IsEmpty()) continue;
    RefPtr<ISVGElement> server;
    if (!aRoot->TryFindElement(attr.get(), paint.HRef, server) || !server) continue;
    if (RefPtr<ISVGGradient> gradient = Supports<ISVGGradient>(server)) {
      if (gradient->GetHasAnimatedChildren()) SetIsAnimated(true);
    } else if (RefPtr<ISVGPattern> pattern = Supports<ISVGPattern>(server)) {
      patterns.push_back(pattern);
    }
  }
  if (RefPtr<ISVGFilter> filter = GetFilter(aRoot); filter && filter->GetHasAnimatedChildren()) SetIsAnimated(true);
  RefPtr<ISVGObjectCache> cache = FCurCache;
  for (const RefPtr<ISVGPattern>& pattern : patterns) pattern->PaintIndirect(aRoot, true, cache.get());
  if (RefPtr<ISVGClipPath> clipPath = GetClippath(aRoot)) clipPath->PaintIndirect(aRoot, true, cache.get());
  if (RefPtr<ISVGMask> mask = GetMask(aRoot)) mask->PaintIndirect(aRoot, true, cache.get());
  FCurCache = cache;
}

void TSVGObject::CacheRefresh(ISVGRoot* aRoot) {
  RefPtr<ISVGObjectCache> cache = FCurCache;
  ISVGObjectCache* parent = cache->GetParentCache();
  const TSVGMatrix ctm =
      parent ? TSVGMatrix::Multiply(cache->GetUserMatrix(),
                                    TSVGMatrix::Multiply(parent->GetViewportMatrix(), parent->GetCTM()))
             : aRoot->GetCTM();
  cache->SetCTM(ctm);
  cache->SetCSA(aRoot->GetCSA()->GetStyleAttrRec());
  cache->SetCVP(aRoot->GetCVP());

  TSVGRect box;
  {
    TSVGRenderStateScope state(aRoot, {rspCTM});
    aRoot->CTMRestore(ctm);
    box = CalcBBoxCTM(aRoot, {biFill, biStroke});
  }
  cache->SetScreenBBox(box);
  cache->ScreenBBoxAdd(box);
  cache->SetVersion(aRoot->Getversion());
  aRoot->SetEventTypeSet(aRoot->GetEventTypeSet() + CheckEventTypes());
  if (aRoot->GetRenderMode().Contains(rsDebugging)) PaintTestRect(aRoot, box, 0xFF0000FF);
}

void TSVGObject::PaintContent(ISVGRoot*, bool) {}

void TSVGObject::PaintChildren(ISVGRoot* aRoot, bool aBuffered) {
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVP});
  UpdateCTMContent(aRoot);
  UpdateViewport(aRoot);
  PaintChildrenContent(aRoot, aBuffered);
}

void TSVGObject::PaintChildrenContent(ISVGRoot*, bool) {}

void TSVGObject::PaintTestRect(ISVGRoot* aRoot, const TSVGRect& aRect, TAlphaColor aColor) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc || RectIsUndefined(aRect)) return;
  RefPtr<TSVGSolidBrush> brush = MakeRef<TSVGSolidBrush>(aColor);
  rc->ApplyStroke(brush.get(), 1, 1, 1, scButt, sjMiter, 4, TSVGDimArray{}, 0);
  rc->DrawRect(aRect);
}

}  // namespace vekt
