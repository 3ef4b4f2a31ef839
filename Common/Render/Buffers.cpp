/*
 * Places offscreen areas over a destination buffer, creates their pixels on demand and composes
 * them back. A constructor fixes the rectangles: the source rectangle is in the buffer's own
 * pixels, the destination rectangle in those of the parent. GetRC or GetBitmap then creates the
 * private context or bitmap from the destination context, and later calls reuse it, so rectangle
 * and format setters shape the pixels only before that first use. Drawing back through Apply or
 * DrawBuffer runs under an identity matrix, because the rectangles are already in device pixels.
 */
#include "Common/Render/Buffers.h"

#include <cmath>

#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomUtility.h"

namespace vekt {

namespace {

bool HasNaN(const TSVGRect& aRect) noexcept {
  return std::isnan(aRect.Left) || std::isnan(aRect.Top) || std::isnan(aRect.Right) || std::isnan(aRect.Bottom);
}

// The pixel size a buffer over aRect would allocate, checked against the
// bitmap limits before any pixel exists. Huge values, of either sign, are
// capped before the integer conversion; they fail the check all the same.
void CheckBufferArea(const TSVGRect& aRect) {
  // Converting a double outside the int64_t range is undefined. The cap is exact as a double and
  // far above SVG_MaxBitmapSide, so capping cannot make an oversized area pass.
  constexpr double kCap = double{int64_t{1} << 40};
  // fmin answers kCap for a NaN extent (infinite minus infinite edges).
  const double width = std::fmax(std::fmin(std::ceil(aRect.GetWidth()), kCap), -kCap);
  const double height = std::fmax(std::fmin(std::ceil(aRect.GetHeight()), kCap), -kCap);
  SVGCheckBitmapSize(static_cast<int64_t>(width), static_cast<int64_t>(height));
}

// Sets a context's matrix for the length of a scope and restores the saved
// one afterwards, also when drawing raises.
class TMatrixScope {
 public:
  // The saved matrix is read in the initialiser list, before the body replaces it. The context
  // must not be null.
  TMatrixScope(ISVGRenderContext* aRC, const TSVGMatrix& aMatrix) : FRC(aRC), FSaved(aRC->GetMatrix()) {
    FRC->SetMatrix(aMatrix);
  }
  ~TMatrixScope() {
    // A destructor is noexcept by default, so an error leaving it would end the process.
    try {
      FRC->SetMatrix(FSaved);
    } catch (...) {
      // Restoring a plain matrix value does not fail in practice; an error
      // here must not replace the one that is unwinding.
    }
  }
  TMatrixScope(const TMatrixScope&) = delete;
  TMatrixScope& operator=(const TMatrixScope&) = delete;

 private:
  // Not owned: callers hold a reference that outlives the scope.
  ISVGRenderContext* FRC;
  TSVGMatrix FSaved;
};

}  // namespace

// TSVGBuffer

TSVGBuffer::TSVGBuffer(ISVGRenderContext* aRenderContext) {
  // The destination context stays null here, so Apply on a bottom buffer returns at once: its
  // pixels are already the target's.
  if (aRenderContext == nullptr) return;
  FPremultiplied = aRenderContext->GetPremultiplied();
  FColorSpace = aRenderContext->GetColorSpace();
  FBufferScale = aRenderContext->GetAbsoluteScale();
  FSrceRect = TSVGRect::Create(0, 0, aRenderContext->GetWidth(), aRenderContext->GetHeight());
  FDestRect = FSrceRect;
  FDestRoundRect = FSrceRect;
}

TSVGBuffer::TSVGBuffer(ISVGRenderBuffer* aDestBuffer) {
  if (aDestBuffer == nullptr) return;
  FPremultiplied = aDestBuffer->GetPremultiplied();
  FColorSpace = aDestBuffer->GetColorSpace();
  FParentBuffer = aDestBuffer;
  // Asking a render buffer for its context creates it if needed, so placing a child also brings
  // the parent's pixels into being.
  FDestContext = aDestBuffer->GetRC();
  if (FDestContext) FBufferScale = FDestContext->GetAbsoluteScale();
  FSrceRect = aDestBuffer->GetSrceRect();
  FDestRect = FSrceRect;
  FDestRoundRect = SVGRectRound(FSrceRect);
}

TSVGBuffer::TSVGBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aBoundsRect, TSVGColorSpace aColorSpace,
                       bool aPremultiplied, bool aClipping)
    : FPremultiplied(aPremultiplied), FColorSpace(aColorSpace) {
  if (aDestBuffer == nullptr) return;
  FParentBuffer = aDestBuffer;
  FDestContext = aDestBuffer->GetRC();
  // Without a destination context there is nowhere to place or compose the
  // area: the buffer stays empty.
  if (!FDestContext) return;
  FBufferScale = FDestContext->GetAbsoluteScale();
  // With a matrix that scales by 2, bounds (10.3, 5)-(20.6, 15) become (20.6, 10)-(41.2, 30) and
  // round outwards to (20, 10)-(42, 30), which gives a source rectangle of 22 by 20. The matrix is
  // read now; changing it later does not move the area.
  FDestRect = TransformRect(aBoundsRect, FDestContext->GetMatrix());
  FDestRoundRect = SVGRectRound(FDestRect);
  if (aClipping) {
    // Clipping comes before the size check, so bounds far larger than the parent are cut down to
    // it instead of raising.
    FDestRoundRect = TSVGRect::Intersect(FDestRoundRect, SVGRectRound(aDestBuffer->GetSrceRect()));
    if (FDestRoundRect.IsEmpty()) FDestRoundRect = TSVGRect::CreateZero();
  }
  // Undefined geometry covers nothing; infinite geometry fails the size
  // check below like any other area that is too large.
  if (HasNaN(FDestRoundRect) || FDestRoundRect.IsEmpty()) FDestRoundRect = TSVGRect::CreateZero();
  // Must follow the reset above: a zero size passes, while an inverted rectangle would have a
  // negative extent and raise.
  CheckBufferArea(FDestRoundRect);
  FSrceRect = TSVGRect::Create(0, 0, FDestRoundRect.GetWidth(), FDestRoundRect.GetHeight());
}

int TSVGBuffer::GetWidth() { return SVGRoundToInt(FSrceRect.GetWidth()); }

int TSVGBuffer::GetHeight() { return SVGRoundToInt(FSrceRect.GetHeight()); }

// GetWidth and GetHeight are virtual, and the derived buffers answer from their real bitmap or
// context. Testing for emptiness therefore creates the pixels, and a buffer whose context or
// bitmap could not be made counts as empty.
bool TSVGBuffer::GetIsEmpty() { return GetWidth() < 1 || GetHeight() < 1; }

void TSVGBuffer::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (GetIsEmpty()) return;
  RefPtr<ISVGBitmap> srceBitmap;
  // A buffer is unwrapped to the bitmap behind it, so that the back end can recognise its own
  // bitmap type.
  if (auto* srceBuffer = dynamic_cast<ISVGBuffer*>(aSrce)) {
    srceBitmap = srceBuffer->GetBitmap();
  } else {
    srceBitmap = aSrce;
  }
  // The bitmap copies: a back end copies its own bitmaps without mapping
  // them (on a device, without a read back).
  if (RefPtr<ISVGBitmap> bitmap = GetBitmap()) bitmap->CopyFrom(srceBitmap.get(), aDestPoint, aSrceRect);
}

// The pixels go first: if the conversion raises, the format fields still describe what the bitmap
// holds. An empty buffer just takes the new format, which its pixels will have if they are created
// later. SetColorSpace and SetPremultiplied, by contrast, change the fields without touching
// existing pixels.
void TSVGBuffer::Convert(TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (!GetIsEmpty()) SVGConvertBitmap(GetBitmap().get(), aColorSpace, aPremultiplied);
  FColorSpace = aColorSpace;
  FPremultiplied = aPremultiplied;
}

bool TSVGBuffer::Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  if (GetIsEmpty()) return false;
  RefPtr<ISVGBitmap> bitmap = GetBitmap();
  if (!bitmap || !bitmap->Map(Data, aAccess)) return false;
  if (!Data) return false;
  // A write-only map is filled completely by its user; handing it out
  // cleared keeps old or uninitialised pixels out of areas a kernel skips.
  if (aAccess == maWrite) Data->Clear();
  return true;
}

void TSVGBuffer::Unmap(std::unique_ptr<TSVGMapData>& Data) {
  if (!Data) return;
  RefPtr<ISVGBitmap> bitmap = GetBitmap();
  if (bitmap) {
    bitmap->Unmap(Data);
  }
  // Data ends up null even without a bitmap, so a second Unmap does nothing.
  Data.reset();
}

// Converts the map, not the bitmap, whose own format stays. If the conversion raises, Data is
// still mapped and the caller must unmap it, which TSVGMapGuard does.
bool TSVGBuffer::MapConvert(std::unique_ptr<TSVGMapData>& Data, TSVGColorSpace aColorSpace, bool aPremultiplied,
                            TSVGMapAccess aAccess) {
  if (!Map(Data, aAccess)) return false;
  Data->Convert(aColorSpace, aPremultiplied);
  return true;
}

// The destination rectangle is subject to the matrix the context has at that moment; DrawBuffer
// and Apply set it to identity first.
void TSVGBuffer::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                      double aOpacity) {
  if (aDestRC == nullptr || GetIsEmpty()) return;
  RefPtr<ISVGBitmap> bitmap = GetBitmap();
  if (bitmap) bitmap->Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
}

void TSVGBuffer::SaveToFile(const std::string& aFilename) {
  RefPtr<ISVGBitmap> bitmap = GetBitmap();
  if (bitmap) bitmap->SaveToFile(aFilename);
}

// Each destination rectangle is relative to the buffer below, so the offsets add up on the way
// down to the bottom. An area at (5, 5)-(15, 15) in a parent placed at (20, 10) gives (25,
// 15)-(35, 25).
TSVGRect TSVGBuffer::GetAbsRect() {
  TSVGRect rect = FDestRoundRect;
  for (RefPtr<ISVGBuffer> parent = FParentBuffer; parent; parent = parent->GetParentBuffer()) {
    const TSVGRect parentRect = parent->GetDestRect();
    rect.Offset(parentRect.Left, parentRect.Top);
  }
  return rect;
}

// The root mean square of both scales: 2 and 2 give 2, while 1 and 7 give 5.
double TSVGBuffer::GetBufferScaleXY() {
  return std::sqrt(FBufferScale.X * FBufferScale.X / 2 + FBufferScale.Y * FBufferScale.Y / 2);
}

RefPtr<ISVGBuffer> TSVGBuffer::GetParentBuffer() { return FParentBuffer; }

void TSVGBuffer::Fill(TAlphaColor aColor) {
  TSVGMapGuard map(this);
  if (!map.Map(maWrite)) return;
  SVGFlood(*map, TRect{0, 0, map->GetWidth(), map->GetHeight()}, aColor);
  // Released by hand so that a failed write back reaches the caller; the guard's destructor would
  // swallow it.
  map.Release();
}

// Going through absolute rectangles lets the target be a buffer other than the direct parent, as
// long as both stand on the same bottom buffer. An area at (25, 15) drawn into a buffer at (20,
// 10) lands at (5, 5).
void TSVGBuffer::DrawBuffer(ISVGRenderBuffer* aDestBuffer, double aOpacity) {
  if (aDestBuffer == nullptr) return;
  TSVGRect dest = GetAbsRect();
  const TSVGRect destAbs = aDestBuffer->GetAbsRect();
  dest.Offset(-destAbs.Left, -destAbs.Top);
  DrawBuffer(aDestBuffer, FSrceRect, dest, aOpacity);
}

void TSVGBuffer::DrawBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                            double aOpacity) {
  if (aDestBuffer == nullptr) return;
  RefPtr<ISVGRenderContext> rc = aDestBuffer->GetRC();
  if (!rc || GetIsEmpty()) return;
  // The target's matrix maps user units, and applying it to a device rectangle would transform the
  // area twice.
  TMatrixScope identity(rc.get(), TSVGMatrix::CreateIdentity());
  Draw(rc.get(), aSrceRect, aDestRect, aOpacity);
}

// Draws into the context captured at construction. Source and destination have equal sizes unless
// a setter changed one, so the pixels are normally not scaled.
void TSVGBuffer::Apply(double aOpacity) {
  if (!FDestContext || GetIsEmpty()) return;
  TMatrixScope identity(FDestContext.get(), TSVGMatrix::CreateIdentity());
  Draw(FDestContext.get(), FSrceRect, FDestRoundRect, aOpacity);
}

// A bitmap or context this buffer already has stays in place with its old size and format, so call
// this before first use, as CreateCopy does.
void TSVGBuffer::Assign(const TSVGBuffer& Source) {
  FPremultiplied = Source.FPremultiplied;
  FColorSpace = Source.FColorSpace;
  FDestContext = Source.FDestContext;
  FParentBuffer = Source.FParentBuffer;
  FBufferScale = Source.FBufferScale;
  FSrceRect = Source.FSrceRect;
  FDestRect = Source.FDestRect;
  FDestRoundRect = Source.FDestRoundRect;
}

// TSVGBitmapBuffer

TSVGBitmapBuffer::TSVGBitmapBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aBoundsRect,
                                   TSVGColorSpace aColorSpace, bool aPremultiplied, bool aClipping)
    : TSVGBuffer(aDestBuffer, aBoundsRect, aColorSpace, aPremultiplied, aClipping) {}

RefPtr<ISVGBitmap> TSVGBitmapBuffer::GetBitmap() {
  // A bitmap given through SetBitmap is used as it is, even without a destination context. If
  // creation yields null, the next call tries again.
  if (FBitmap || !FDestContext) return FBitmap;
  const int width = SVGRoundToInt(FSrceRect.GetWidth());
  const int height = SVGRoundToInt(FSrceRect.GetHeight());
  if (width > 0 && height > 0) {
    // The source rectangle may have been replaced since placement.
    SVGCheckBitmapSize(width, height);
    FBitmap = FDestContext->CreateBitmap(width, height, FColorSpace, FPremultiplied);
  }
  return FBitmap;
}

// The bitmap decides, not the source rectangle: one given through SetBitmap may have another size.
int TSVGBitmapBuffer::GetWidth() {
  RefPtr<ISVGBitmap> bitmap = GetBitmap();
  return bitmap ? bitmap->GetWidth() : 0;
}

int TSVGBitmapBuffer::GetHeight() {
  RefPtr<ISVGBitmap> bitmap = GetBitmap();
  return bitmap ? bitmap->GetHeight() : 0;
}

RefPtr<ISVGBuffer> TSVGBitmapBuffer::CreateCopy(bool aCopyData) {
  RefPtr<TSVGBitmapBuffer> copy(new TSVGBitmapBuffer());
  copy->Assign(*this);
  // Without aCopyData neither buffer creates pixels here.
  if (aCopyData) copy->CopyFrom(this, TSVGPoint{0, 0}, FSrceRect);
  return copy;
}

// TSVGRenderBuffer

TSVGRenderBuffer::TSVGRenderBuffer(ISVGRenderContext* aRenderContext)
    : TSVGBuffer(aRenderContext), FRC(aRenderContext) {}

TSVGRenderBuffer::TSVGRenderBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aBoundsRect,
                                   TSVGColorSpace aColorSpace, bool aPremultiplied, bool aClipping)
    : TSVGBuffer(aDestBuffer, aBoundsRect, aColorSpace, aPremultiplied, aClipping) {}

// Creates the private context once. The bottom buffer has the target context from its constructor
// and returns it at the first check.
RefPtr<ISVGRenderContext> TSVGRenderBuffer::GetRC() {
  if (FRC || !FDestContext) return FRC;
  const int width = SVGRoundToInt(FSrceRect.GetWidth());
  const int height = SVGRoundToInt(FSrceRect.GetHeight());
  if (width < 1 || height < 1) return FRC;
  SVGCheckBitmapSize(width, height);
  FRC = FDestContext->CreateRenderContext(width, height, FColorSpace, FPremultiplied);
  if (FRC) {
    // The translation applies after the destination's matrix: with a scale of 2 and an area
    // starting at 20, user x 10.3 goes to 20.6 and then to 0.6. The matrix is read now, not at
    // placement, so it must still be the one the area was placed with.
    FRC->SetMatrix(TSVGMatrix::Multiply(FDestContext->GetMatrix(),
                                        TSVGMatrix::CreateTranslation(-FDestRoundRect.Left, -FDestRoundRect.Top)));
  }
  return FRC;
}

RefPtr<ISVGBitmap> TSVGRenderBuffer::GetBitmap() {
  RefPtr<ISVGRenderContext> rc = GetRC();
  return rc ? rc->GetBitmap() : RefPtr<ISVGBitmap>();
}

int TSVGRenderBuffer::GetWidth() {
  RefPtr<ISVGRenderContext> rc = GetRC();
  return rc ? rc->GetWidth() : 0;
}

int TSVGRenderBuffer::GetHeight() {
  RefPtr<ISVGRenderContext> rc = GetRC();
  return rc ? rc->GetHeight() : 0;
}

RefPtr<ISVGBuffer> TSVGRenderBuffer::CreateCopy(bool aCopyData) {
  RefPtr<TSVGRenderBuffer> copy(new TSVGRenderBuffer());
  copy->Assign(*this);
  if (aCopyData) copy->CopyFrom(this, TSVGPoint{0, 0}, FSrceRect);
  return copy;
}

// Undoes the shift GetRC put into the matrix, then does the same for each ancestor, so user
// coordinates map to pixels of the bottom buffer.
TSVGMatrix TSVGRenderBuffer::GetAbsMatrix() {
  TSVGMatrix matrix = TSVGMatrix::Multiply(
      GetMatrix(), TSVGMatrix::CreateTranslation(FDestRoundRect.Left, FDestRoundRect.Top));
  for (RefPtr<ISVGBuffer> ancestor = FParentBuffer; ancestor; ancestor = ancestor->GetParentBuffer()) {
    const TSVGRect rect = SVGRectRound(ancestor->GetDestRect());
    matrix = TSVGMatrix::Multiply(matrix, TSVGMatrix::CreateTranslation(rect.Left, rect.Top));
  }
  return matrix;
}

TSVGMatrix TSVGRenderBuffer::GetMatrix() {
  RefPtr<ISVGRenderContext> rc = GetRC();
  return rc ? rc->GetMatrix() : TSVGMatrix::CreateIdentity();
}

// Without a context the matrix is dropped, and GetMatrix keeps answering identity.
void TSVGRenderBuffer::SetMatrix(const TSVGMatrix& aMatrix) {
  RefPtr<ISVGRenderContext> rc = GetRC();
  if (rc) rc->SetMatrix(aMatrix);
}

// The rectangle is in user units under this buffer's current matrix. The new buffer holds a
// reference to this one as its parent and so keeps it alive.
RefPtr<ISVGBitmapBuffer> TSVGRenderBuffer::CreateBitmapBuffer(const TSVGRect& aRect, bool aClipping) {
  return RefPtr<ISVGBitmapBuffer>(new TSVGBitmapBuffer(this, aRect, FColorSpace, FPremultiplied, aClipping));
}

bool TSVGRenderBuffer::BeginScene() {
  RefPtr<ISVGRenderContext> rc = GetRC();
  return rc ? rc->BeginScene() : false;
}

// Uses the field instead of GetRC so that ending a scene never creates a context; having none
// counts as success.
bool TSVGRenderBuffer::EndScene() { return FRC ? FRC->EndScene() : true; }

void TSVGRenderBuffer::Clear(TAlphaColor aColor) {
  RefPtr<ISVGRenderContext> rc = GetRC();
  if (rc) rc->Clear(aColor);
}

}  // namespace vekt
