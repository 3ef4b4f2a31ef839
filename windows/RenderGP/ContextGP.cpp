/*
 * Draws shapes, paths, bitmaps and recordings with GDI+ onto a bitmap, a metafile, a command list
 * or a device context. The constructor picks the target; the graphics, pen and brush are made at
 * first use through GetGPGraphics. Shapes become a GraphicsPath and go through Fill or Stroke, and
 * paths of other back ends are converted first. FMatrix mirrors the world transform of the
 * graphics, and the clip stack keeps each rectangle with the matrix it was pushed under, so that
 * the clip can be rebuilt after a pop. Reading or copying the target's pixels flushes the graphics
 * first.
 */
#include "windows/RenderGP/ConvertGP.h"
#include "windows/RenderGP/ContextGP.h"

#include <cairo.h>

#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/ImageSniff.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/rtl/Stream.h"

namespace vekt {

namespace {

// A closed path of four quarter arcs in corner boxes of 2 rx x 2 ry. It
// starts where the top edge leaves the top-left corner and runs clockwise,
// so that dashes begin there as on a path drawn the same way.
void AddRoundRect(gdiplus::GraphicsPath& aPath, const TSVGRect& aRect, double aRX, double aRY) {
  const float l = static_cast<float>(aRect.Left), t = static_cast<float>(aRect.Top);
  const float r = static_cast<float>(aRect.Right), b = static_cast<float>(aRect.Bottom);
  // Full diameters, as an arc is given by the box of its whole ellipse. For a rectangle from 0,0
  // to 100,50 with radii 10 and 5, the top edge runs from x 10 to 90 and the first arc has the box
  // 80,0 of size 20 x 10. Callers pass radii above 0.
  const float w = static_cast<float>(2 * aRX), h = static_cast<float>(2 * aRY);
  aPath.AddLine({l + w / 2, t}, {r - w / 2, t});
  // GDI+ angles run clockwise from the x axis, so 270 to 360 goes from the top of the ellipse to
  // its right. The straight sides need no calls: GDI+ joins each arc to the end of the one before,
  // and CloseFigure adds the left side.
  aPath.AddArc({r - w, t, w, h}, 270, 90);
  aPath.AddArc({r - w, b - h, w, h}, 0, 90);
  aPath.AddArc({l, b - h, w, h}, 90, 90);
  aPath.AddArc({l, t, w, h}, 180, 90);
  aPath.CloseFigure();
}

// The whole stream, from its start, as the decoder reads it.
class TStreamAdapter : public gdi::IStream {
 public:
  // The stream is borrowed and has to outlive the adapter.
  explicit TStreamAdapter(TStream& aStream) : FStream(aStream) {}
  gdi::HRESULT Read(void* aBuffer, uint32_t aCount, uint32_t* aRead) override {
    const int64_t n = FStream.Read(aBuffer, aCount);
    // A failed read is reported as 0 bytes. Cast directly, a result of -1 would claim 4294967295
    // bytes.
    if (aRead) *aRead = static_cast<uint32_t>(std::max<int64_t>(0, n));
    return gdi::S_OK;
  }
  // Decoding needs no writes, so the stream is offered as read-only.
  gdi::HRESULT Write(const void*, uint32_t, uint32_t*) override { return gdi::E_ACCESSDENIED; }
  gdi::HRESULT Seek(int64_t aMove, gdi::STREAM_SEEK aOrigin, uint64_t* aNew) override {
    const int64_t at = FStream.Seek(aMove, aOrigin == gdi::STREAM_SEEK_SET   ? platform::rtl::TSeekOrigin::soBeginning
                                           : aOrigin == gdi::STREAM_SEEK_CUR ? platform::rtl::TSeekOrigin::soCurrent
                                                                             : platform::rtl::TSeekOrigin::soEnd);
    if (aNew) *aNew = static_cast<uint64_t>(at);
    return gdi::S_OK;
  }
  uint64_t GetSize() override { return static_cast<uint64_t>(FStream.GetSize()); }

 private:
  TStream& FStream;
};

std::unique_ptr<gdiplus::Bitmap> Decode(TStream& aStream) {
  RefPtr<gdi::IStream> adapter(new TStreamAdapter(aStream));
  std::unique_ptr<gdiplus::Bitmap> bitmap(gdiplus::Bitmap::FromStream(adapter.get()));
  // Done before the status is tested, so the stream is back at its start whether decoding worked
  // or not.
  aStream.Seek(0, platform::rtl::TSeekOrigin::soBeginning);
  if (bitmap->GetLastStatus() != gdiplus::Ok) throw ESvgRcGPException("CreateBitmap failed: no image in the stream");
  // Here the size comes from the image data, so it goes through the same check as a size that a
  // caller asks for.
  SVGCheckBitmapSize(bitmap->GetWidth(), bitmap->GetHeight());
  return bitmap;
}

// Path data made by another back end (or the engine itself) is drawn from
// its entries.
void AppendEntries(gdiplus::GraphicsPath& aPath, ISVGPathData* aData) {
  RefPtr<ISVGPathDataIterator> it = aData->CreateIterator();
  if (!it) return;
  it->Rewind();
  // Keeps the first segment from being joined to whatever aPath already holds.
  aPath.StartFigure();
  // GDI+ segments need both ends: current is where the next one begins, start is where a close
  // returns to.
  gdiplus::PointF start, current, curve[3];
  int inCurve = 0;
  // A figure with no segment has nothing to close: closing it would close
  // the figure before it, which then gets a closing segment of its own.
  bool drawn = false;
  TSVGPathPoint entry;
  while (it->NextPoint(entry)) {
    const gdiplus::PointF p{static_cast<float>(entry.Point.X), static_cast<float>(entry.Point.Y)};
    switch (entry.Kind) {
      case ppMoveTo:
        aPath.StartFigure();
        start = current = p;
        // A curve cut short by a move is dropped, and its points must not leak into the next
        // curve.
        inCurve = 0;
        drawn = false;
        break;
      case ppLineTo:
        aPath.AddLine(current, p);
        current = p;
        drawn = true;
        break;
      case ppCurveTo:
        // A curve arrives as three entries, gathered here. After a move to 0,0 the entries 1,1
        // then 2,1 then 3,0 give one Bezier from 0,0 to 3,0, added at the third entry.
        curve[inCurve++] = p;
        if (inCurve == 3) {
          aPath.AddBezier(current, curve[0], curve[1], curve[2]);
          current = curve[2];
          inCurve = 0;
          drawn = true;
        }
        break;
      case ppClose:
        if (drawn) {
          aPath.CloseFigure();
        } else {
          // A subpath of a lone point (M x y Z) still gets its caps, as
          // a zero-length line does: a dot or a square.
          aPath.AddLine(start, start);
          aPath.StartFigure();
        }
        // In SVG a segment that follows a close without a move starts at the closed figure's start
        // point.
        current = start;
        drawn = false;
        break;
      default:
        break;
    }
  }
  // Whatever is appended next begins a figure of its own.
  aPath.StartFigure();
}

// A path of another back end in GDI+ form, kept on the path for the next
// draw.
class TGPPathCopy : public TInterfacedObject {
 public:
  gdiplus::GraphicsPath Path;
};

// Its address tells the GDI+ copies of other back ends' paths apart.
constexpr char kGPPathKind = 0;

RefPtr<TGPPathCopy> GPPathCopy(ISVGPathData* aData) {
  // The copy is kept under kGPPathKind's address, so it does not mix with forms that other back
  // ends keep on the same path.
  return SVGPathInForm<TGPPathCopy>(aData, &kGPPathKind, [](ISVGPathData* aSource) {
    auto copy = MakeRef<TGPPathCopy>();
    AppendEntries(copy->Path, aSource);
    return copy;
  });
}

void AppendPath(gdiplus::GraphicsPath& aPath, ISVGPathData* aData) {
  if (!aData) return;
  if (auto* gp = dynamic_cast<ISVGPathDataGP*>(aData)) {
    // With false the added figures stay apart; true would join the first of them to the last
    // figure in aPath by a line.
    aPath.AddPath(gp->GetData(), false);
    return;
  }
  if (RefPtr<TGPPathCopy> copy = GPPathCopy(aData)) aPath.AddPath(&copy->Path, false);
}

}  // namespace

// Only stores the settings: the graphics do not exist yet, and CreateResources applies the quality
// when it makes them.
void TSVGContextGP::Init(TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions) {
  FBufferQuality = aQuality;
  FTextFormattingOptions = aOptions;
}

// A null bitmap gives a context without a target: GetGPGraphics returns null and the drawing calls
// do nothing.
TSVGContextGP::TSVGContextGP(ISVGBitmapGP* aBitmap, TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions)
    : FBitmap(aBitmap) {
  if (aBitmap) {
    FWidth = aBitmap->GetWidth();
    FHeight = aBitmap->GetHeight();
  }
  Init(aQuality, aOptions);
}

TSVGContextGP::TSVGContextGP(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                             TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions) {
  RefPtr<ISVGBitmap> bitmap = MakeBitmap(aWidth, aHeight, aColorSpace, aPremultiplied);
  // The local reference keeps the bitmap alive until FBitmap has its own.
  FBitmap = RefPtr<ISVGBitmapGP>(dynamic_cast<ISVGBitmapGP*>(bitmap.get()));
  FWidth = aWidth;
  FHeight = aHeight;
  Init(aQuality, aOptions);
}

TSVGContextGP::TSVGContextGP(TStream& aStream, TSVGMimeType aMimeType, TSVGBufferQuality aQuality,
                             TSVGTextFormattingOptions aOptions) {
  RefPtr<ISVGBitmap> bitmap = CreateBitmap(aStream, aMimeType);
  FBitmap = RefPtr<ISVGBitmapGP>(dynamic_cast<ISVGBitmapGP*>(bitmap.get()));
  // The context takes its size from the decoded image.
  FWidth = bitmap->GetWidth();
  FHeight = bitmap->GetHeight();
  Init(aQuality, aOptions);
}

// The device context stays the caller's: it is not released here and has to stay valid while the
// context draws.
TSVGContextGP::TSVGContextGP(gdi::HDC aDC, uint32_t aHandle, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                             TSVGTextFormattingOptions aOptions)
    : FDC(aDC), FHandle(aHandle), FWidth(aWidth), FHeight(aHeight) {
  Init(aQuality, aOptions);
}

TSVGContextGP::TSVGContextGP(const std::string& aMetafileName, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                             TSVGTextFormattingOptions aOptions)
    : FOwnsMetafile(true), FWidth(aWidth), FHeight(aHeight) {
  // Checked before the metafile is made: no destructor runs for a constructor that throws, so
  // nothing would delete it.
  SVGCheckBitmapSize(aWidth, aHeight);
  FMetafile = new gdiplus::Metafile(aMetafileName, nullptr,
                                    {0, 0, static_cast<float>(aWidth), static_cast<float>(aHeight)});
  Init(aQuality, aOptions);
}

TSVGContextGP::TSVGContextGP(gdiplus::Metafile* aMetafile, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                             TSVGTextFormattingOptions aOptions)
    : FMetafile(aMetafile), FWidth(aWidth), FHeight(aHeight) {
  Init(aQuality, aOptions);
}

// The recording goes into the list's own metafile, which a TSVGCmdListGP deletes when it goes.
TSVGContextGP::TSVGContextGP(ISVGCmdListGP* aCmdList, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                             TSVGTextFormattingOptions aOptions)
    : FMetafile(aCmdList ? aCmdList->GetMetaFile() : nullptr), FCmdList(aCmdList), FWidth(aWidth), FHeight(aHeight) {
  Init(aQuality, aOptions);
}

TSVGContextGP::~TSVGContextGP() {
  FClipRectStack.clear();
  // The graphics go first: an owned metafile file is written when it goes.
  DisposeResources();
  if (FOwnsMetafile) delete FMetafile;
}

// Recorded with an empty frame: the list has no size of its own, which is why GetClipBounds falls
// back on the size of the context.
TSVGCmdListGP::TSVGCmdListGP() : FMetafile(new gdiplus::Metafile(nullptr, gdiplus::RectF{})), FOwnsMetafile(true) {}

TSVGCmdListGP::~TSVGCmdListGP() {
  if (FOwnsMetafile) delete FMetafile;
}

void TSVGContextGP::DrawCmdList(ISVGRenderContextCmdList* aCmdList, const TSVGRect& aDestRect) {
  auto* list = dynamic_cast<ISVGCmdListGP*>(aCmdList);
  // A list of another back end is an error even when this context has no target to draw on.
  if (!list) throw ESvgRcGPException("Commandlist is not compatible with rendercontext.");
  gdiplus::Metafile* metafile = list->GetMetaFile();
  if (!metafile || !GetGPGraphics()) return;
  const float width = static_cast<float>(aDestRect.GetWidth()), height = static_cast<float>(aDestRect.GetHeight());
  // The source area has the size of the destination, so the recording is moved but not scaled.
  // With a destination from 10,20 to 110,70, the recorded area from 0,0 to 100,50 lands there one
  // to one.
  FGPGraphics->DrawImage(metafile, {static_cast<float>(aDestRect.Left), static_cast<float>(aDestRect.Top), width, height},
                         0, 0, width, height, gdiplus::UnitPixel);
}

RefPtr<TSVGPathData> TSVGContextGP::CreatePathData() { return MakeRef<TSVGPathDataGP>(); }

RefPtr<ISVGPathDataList> TSVGContextGP::CreatePathDataList() {
  return RefPtr<ISVGPathDataList>(MakeRef<TSVGPathDataListGP>().get());
}

// Does nothing once the graphics exist. If several targets are set, a bitmap comes before a
// metafile and a metafile before a device context.
void TSVGContextGP::CreateResources() {
  if (FGPGraphics) return;
  if (FBitmap && FBitmap->GetGPBitmap()) {
    FGPGraphics = std::make_unique<gdiplus::Graphics>(FBitmap->GetGPBitmap());
    FDpiX = FDpiY = 96;
  } else if (FMetafile) {
    FGPGraphics = std::make_unique<gdiplus::Graphics>(FMetafile);
    FDpiX = FGPGraphics->GetDpiX();
    FDpiY = FGPGraphics->GetDpiY();
  } else if (FDC) {
    FGPGraphics = std::make_unique<gdiplus::Graphics>(FDC);
    // On a printer GDI+ would otherwise count in hundredths of an inch; this makes one unit one
    // device pixel.
    FGPGraphics->SetPageUnit(gdiplus::UnitPixel);
    FDpiX = FGPGraphics->GetDpiX();
    FDpiY = FGPGraphics->GetDpiY();
  } else {
    return;
  }
  // GDI+ reports failure through the status. Dropping the graphics makes the context act as one
  // without a target, and the next GetGPGraphics tries again.
  if (FGPGraphics->GetLastStatus() != gdiplus::Ok) {
    FGPGraphics.reset();
    return;
  }
  FLogPixelsY = FDC ? gdi::GetDeviceCaps(FDC, gdi::LOGPIXELSY) : 96;
  if (FLogPixelsY <= 0) FLogPixelsY = 96;
  // Puts whole coordinates on pixel edges and not on pixel centres: a rectangle from 0 to 10
  // covers ten full pixels with no half-covered border.
  FGPGraphics->SetPixelOffsetMode(gdiplus::PixelOffsetModeHalf);
  FGPGraphics->SetInterpolationMode(gdiplus::InterpolationModeHighQuality);
  FGPGraphics->SetTextContrast(4);
  FGPGraphics->SetTextRenderingHint(gdiplus::TextRenderingHintAntiAlias);
  // Called again with the stored value, since a quality set before the graphics existed could not
  // be passed on.
  SetBufferQuality(FBufferQuality);
  // Defaults until others are set: a black pen one unit wide and a white brush, both opaque.
  // Stroke and Fill do nothing without them.
  FGPPen = std::make_unique<gdiplus::Pen>(gdiplus::Color(0xFF000000u), 1.0f);
  FGPBrush = std::make_unique<gdiplus::SolidBrush>(gdiplus::Color(0xFFFFFFFFu));
  FOpacity = 1;
  // New graphics start without a transform, and FMatrix has to say the same.
  FMatrix = TSVGMatrix::CreateIdentity();
}

void TSVGContextGP::DisposeResources() {
  FGPBrush.reset();
  FGPPen.reset();
  FGPGraphics.reset();
}

// Returns null when the context has no usable target, so callers test the result before drawing.
gdiplus::Graphics* TSVGContextGP::GetGPGraphics() {
  if (!FGPGraphics) CreateResources();
  return FGPGraphics.get();
}

// Contexts without a bitmap count as premultiplied sRGB here and in GetPremultiplied; new bitmaps
// and contexts take these as their defaults.
TSVGColorSpace TSVGContextGP::GetColorSpace() { return FBitmap ? FBitmap->GetColorSpace() : csSRGB; }

bool TSVGContextGP::GetPremultiplied() { return FBitmap ? FBitmap->GetPremultiplied() : true; }

TSVGPoint TSVGContextGP::GetAbsoluteScale() { return ScaleFromTransform(FMatrix); }

TSVGPoint TSVGContextGP::GetAbsoluteTrans() { return {FMatrix.m31, FMatrix.m32}; }

RefPtr<ISVGBitmap> TSVGContextGP::GetBitmap() { return RefPtr<ISVGBitmap>(FBitmap.get()); }

// Works before the graphics exist, as the value is kept for CreateResources. Any quality other
// than bqHighQuality draws without antialiasing.
void TSVGContextGP::SetBufferQuality(TSVGBufferQuality aValue) {
  FBufferQuality = aValue;
  if (FGPGraphics)
    FGPGraphics->SetSmoothingMode(aValue == bqHighQuality ? gdiplus::SmoothingModeAntiAlias
                                                          : gdiplus::SmoothingModeHighSpeed);
}

RefPtr<ISVGBitmap> TSVGContextGP::MakeBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                             bool aPremultiplied) {
  // Checked before the allocation, so an unacceptable size does not reach GDI+.
  SVGCheckBitmapSize(aWidth, aHeight);
  // A bitmap of no pixels holds nothing: it is a bitmap without a picture.
  std::unique_ptr<gdiplus::Bitmap> bitmap;
  if (aWidth > 0 && aHeight > 0) {
    bitmap = std::make_unique<gdiplus::Bitmap>(aWidth, aHeight, gdiplus::PixelFormat32bppPARGB);
    if (bitmap->GetLastStatus() != gdiplus::Ok) throw ESvgRcGPException("CreateBitmap failed");
    // Gives the bitmap the context's resolution, so that physical sizes agree between the two.
    if (FDpiX != 96 || FDpiY != 96) bitmap->SetResolution(FDpiX, FDpiY);
  }
  // Ownership of the GDI+ bitmap passes to the wrapper, also when it is null for an empty size.
  return RefPtr<ISVGBitmap>(MakeRef<TSVGBitmapGP>(bitmap.release(), aColorSpace, aPremultiplied).get());
}

RefPtr<ISVGBitmap> TSVGContextGP::CreateBitmap(int aWidth, int aHeight) {
  return MakeBitmap(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextGP::CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                               bool aPremultiplied) {
  return MakeBitmap(aWidth, aHeight, aColorSpace, aPremultiplied);
}

RefPtr<ISVGBitmap> TSVGContextGP::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer) {
  return CreateBitmap(aWidth, aHeight, aStride, aBufferSize, aBuffer, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextGP::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer,
                                               TSVGColorSpace aColorSpace, bool aPremultiplied) {
  SVGCheckBitmapBuffer(aWidth, aHeight, aStride, aBufferSize, aBuffer);
  // The GDI+ bitmap works on the caller's rows in place: top-down rows of
  // whole pixels only.
  if (aStride < 0) throw ESvgRcGPException("CreateBitmap failed: bottom-up rows are not supported");
  std::unique_ptr<gdiplus::Bitmap> bitmap;
  if (aWidth > 0 && aHeight > 0) {
    // GDI+ does not copy aBuffer, so the caller has to keep it for as long as the returned bitmap
    // is in use.
    bitmap = std::make_unique<gdiplus::Bitmap>(aWidth, aHeight, aStride, gdiplus::PixelFormat32bppPARGB,
                                               static_cast<uint8_t*>(aBuffer));
    if (bitmap->GetLastStatus() != gdiplus::Ok) throw ESvgRcGPException("CreateBitmap failed");
    if (FDpiX != 96 || FDpiY != 96) bitmap->SetResolution(FDpiX, FDpiY);
  }
  return RefPtr<ISVGBitmap>(MakeRef<TSVGBitmapGP>(bitmap.release(), aColorSpace, aPremultiplied).get());
}

RefPtr<ISVGBitmap> TSVGContextGP::CreateBitmap(TStream& aStream, TSVGMimeType aMimeType) {
  TSVGColorSpace colorSpace = csSRGB;
  bool premultiplied = false;
  // Runs on the stream before Decode, because GDI+ hands over pixels without the engine's notion
  // of their colour space.
  GetColorSpaceAndPremultipliedFromImage(aStream, aMimeType, colorSpace, premultiplied);
  std::unique_ptr<gdiplus::Bitmap> bitmap = Decode(aStream);
  if (FDpiX != 96 || FDpiY != 96) bitmap->SetResolution(FDpiX, FDpiY);
  // The decoded pixels are premultiplied whatever the file held.
  return RefPtr<ISVGBitmap>(MakeRef<TSVGBitmapGP>(bitmap.release(), colorSpace, true).get());
}

RefPtr<ISVGRenderContext> TSVGContextGP::CreateRenderContext(int aWidth, int aHeight) {
  return CreateRenderContext(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGRenderContext> TSVGContextGP::CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                             bool aPremultiplied) {
  // The new context shares this one's buffer quality but starts with default text options.
  return RefPtr<ISVGRenderContext>(new TSVGContextGP(aWidth, aHeight, aColorSpace, aPremultiplied, FBufferQuality, {}));
}

RefPtr<ISVGRenderContext> TSVGContextGP::CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) {
  if (!aStream) return nullptr;
  return RefPtr<ISVGRenderContext>(new TSVGContextGP(*aStream, aMimeType, FBufferQuality, {}));
}

bool TSVGContextGP::DoBeginScene() {
  if (!TSVGBaseRenderContext::DoBeginScene()) return false;
  CreateResources();
  return FGPGraphics != nullptr;
}

bool TSVGContextGP::BeginScene() {
  // The outermost call alone prepares the target. When that fails the count stays 0, so no
  // EndScene is due.
  if (FBeginSceneCount == 0 && !DoBeginScene()) return false;
  ++FBeginSceneCount;
  return true;
}

bool TSVGContextGP::EndScene() {
  bool ok = true;
  // After two BeginScene calls the count is 2: the first EndScene lowers it to 1, the second ends
  // the scene and flushes. A surplus call changes nothing and returns true.
  if (FBeginSceneCount == 1) {
    ok = DoEndScene() == 0;
    if (FGPGraphics) FGPGraphics->Flush();
  }
  if (FBeginSceneCount > 0) --FBeginSceneCount;
  return ok;
}

void TSVGContextGP::Clear(TAlphaColor aColor) {
  if (GetGPGraphics()) FGPGraphics->Clear(gdiplus::Color(aColor));
}

void TSVGContextGP::SetMatrix(const TSVGMatrix& aValue) {
  // Resources made now start with the unit matrix: made first, so the
  // matrix set here is the one kept.
  GetGPGraphics();
  FMatrix = aValue;
  if (!FGPGraphics) return;
  const gdiplus::Matrix m = ToGP(aValue);
  FGPGraphics->SetTransform(&m);
}

// aMatrix stands on the left and so acts on points before the current matrix. Over a scale of 2, a
// move by 10 shifts the drawing by 20.
void TSVGContextGP::MultiplyMatrix(const TSVGMatrix& aMatrix) { SetMatrix(MatrixMultiply(aMatrix, FMatrix)); }

// GDI+ cannot take one rectangle back out of an intersected clip, so the clip is built anew from
// the stack. IntersectClip reads its rectangle under the transform in force, so each entry first
// gets the matrix it was pushed with. The caller makes sure that FGPGraphics exists.
void TSVGContextGP::ApplyClipStack() {
  FGPGraphics->ResetClip();
  for (const TClip& clip : FClipRectStack) {
    const gdiplus::Matrix m = ToGP(clip.Matrix);
    FGPGraphics->SetTransform(&m);
    FGPGraphics->IntersectClip(ToGP(clip.Rect));
  }
  // The loop leaves the last entry's matrix in the graphics; drawing needs the context's own
  // again.
  const gdiplus::Matrix current = ToGP(FMatrix);
  FGPGraphics->SetTransform(&current);
}

void TSVGContextGP::PushClipRect(const TSVGRect& aRect) {
  // Comes before FMatrix is read, because making the graphics resets that matrix.
  if (!GetGPGraphics()) return;
  FClipRectStack.push_back({aRect, FMatrix});
  FGPGraphics->IntersectClip(ToGP(aRect));
}

void TSVGContextGP::PopClipRect() {
  // A pop without a push is ignored.
  if (FClipRectStack.empty()) return;
  FClipRectStack.pop_back();
  if (FGPGraphics) ApplyClipStack();
}

TSVGRect TSVGContextGP::GetClipBounds() {
  if (!FGPGraphics) return TSVGRect::CreateUndefined();
  // The graphics give their clip in world units: asked under the unit
  // world matrix, that is the space the context's matrix maps into.
  gdiplus::Matrix world;
  FGPGraphics->GetTransform(&world);
  FGPGraphics->ResetTransform();
  gdiplus::RectF r;
  const gdiplus::Status status = FGPGraphics->GetClipBounds(&r);
  // Put back before the status is tested, so a failed query does not leave the graphics without
  // their transform.
  FGPGraphics->SetTransform(&world);
  if (status != gdiplus::Ok) return TSVGRect::CreateUndefined();
  // Added in double, as a float sum can lose a small width: 16777216 + 1 stays 16777216 in single
  // precision.
  const TSVGRect bounds = TSVGRect::Create(r.X, r.Y, double(r.X) + r.Width, double(r.Y) + r.Height);
  if (!FMetafile || FWidth <= 0 || FHeight <= 0) return bounds;
  // A recording has no pixels of its own (a command list has no bounds at
  // all): it records the context's size.
  const TSVGRect size = TSVGRect::Create(0, 0, FWidth, FHeight);
  const bool finite = std::isfinite(bounds.Left) && std::isfinite(bounds.Top) && std::isfinite(bounds.Right) &&
                      std::isfinite(bounds.Bottom);
  // An unbounded clip, which cannot be intersected usefully, is replaced by the context's size.
  return finite ? TSVGRect::Intersect(bounds, size) : size;
}

void TSVGContextGP::Fill(gdiplus::GraphicsPath& aPath) {
  if (!GetGPGraphics() || !FGPBrush) return;
  // The path may belong to path data or to a kept copy that others draw too, so its own fill mode
  // is put back after the fill.
  const gdiplus::FillMode kept = aPath.GetFillMode();
  aPath.SetFillMode(FFillMode);
  FGPGraphics->FillPath(FGPBrush.get(), &aPath);
  aPath.SetFillMode(kept);
}

// Unlike Fill it leaves the path untouched, since a stroke does not depend on the fill mode.
void TSVGContextGP::Stroke(const gdiplus::GraphicsPath& aPath) {
  if (!GetGPGraphics() || !FGPPen) return;
  FGPGraphics->DrawPath(FGPPen.get(), &aPath);
}

void TSVGContextGP::DrawRect(const TSVGRect& aRect) {
  gdiplus::GraphicsPath path;
  path.AddRectangle(ToGP(aRect));
  Stroke(path);
}

void TSVGContextGP::DrawRect(const TSVGRect& aRect, double XRadius, double YRadius) {
  // Both radii must be above 0 for the arcs of AddRoundRect to have a box; otherwise the corners
  // are square.
  if (XRadius <= 0 || YRadius <= 0) return DrawRect(aRect);
  gdiplus::GraphicsPath path;
  AddRoundRect(path, aRect, XRadius, YRadius);
  Stroke(path);
}

void TSVGContextGP::FillRect(const TSVGRect& aRect) {
  gdiplus::GraphicsPath path;
  path.AddRectangle(ToGP(aRect));
  Fill(path);
}

void TSVGContextGP::FillRect(const TSVGRect& aRect, double XRadius, double YRadius) {
  if (XRadius <= 0 || YRadius <= 0) return FillRect(aRect);
  gdiplus::GraphicsPath path;
  AddRoundRect(path, aRect, XRadius, YRadius);
  Fill(path);
}

void TSVGContextGP::DrawCircle(double aCX, double aCY, double aR) { DrawEllipse(aCX, aCY, aR, aR); }

void TSVGContextGP::FillCircle(double aCX, double aCY, double aR) { FillEllipse(aCX, aCY, aR, aR); }

void TSVGContextGP::DrawEllipse(double aCX, double aCY, double aRX, double aRY) {
  gdiplus::GraphicsPath path;
  // GDI+ takes the bounding box: a centre of 50,40 with radii 20 and 10 gives the box from 30,30
  // to 70,50.
  path.AddEllipse(ToGP(TSVGRect{aCX - aRX, aCY - aRY, aCX + aRX, aCY + aRY}));
  Stroke(path);
}

void TSVGContextGP::FillEllipse(double aCX, double aCY, double aRX, double aRY) {
  gdiplus::GraphicsPath path;
  path.AddEllipse(ToGP(TSVGRect{aCX - aRX, aCY - aRY, aCX + aRX, aCY + aRY}));
  Fill(path);
}

void TSVGContextGP::DrawLine(double aX1, double aY1, double aX2, double aY2) {
  gdiplus::GraphicsPath path;
  path.AddLine({static_cast<float>(aX1), static_cast<float>(aY1)}, {static_cast<float>(aX2), static_cast<float>(aY2)});
  Stroke(path);
}

void TSVGContextGP::DrawPath(ISVGPathData* aSVGPathData) {
  if (!aSVGPathData) return;
  // The back end's own paths hold a GDI+ path already and are stroked directly; others go through
  // the kept copy.
  if (auto* data = dynamic_cast<ISVGPathDataGP*>(aSVGPathData)) return Stroke(*data->GetData());
  if (RefPtr<TGPPathCopy> copy = GPPathCopy(aSVGPathData)) Stroke(copy->Path);
}

void TSVGContextGP::DrawPath(ISVGPathDataList* aSVGPathDataList) {
  if (!aSVGPathDataList) return;
  // The items (a path's subpaths) stroke as one path, so a translucent
  // stroke is no darker where one subpath crosses another.
  gdiplus::GraphicsPath all;
  // AppendPath skips null items and keeps the figures of different items apart.
  for (int i = 0; i < aSVGPathDataList->GetCount(); ++i) AppendPath(all, aSVGPathDataList->GetItem(i).get());
  Stroke(all);
}

void TSVGContextGP::FillPath(ISVGPathData* aSVGPathData) {
  if (!aSVGPathData) return;
  if (auto* data = dynamic_cast<ISVGPathDataGP*>(aSVGPathData)) return Fill(*data->GetData());
  if (RefPtr<TGPPathCopy> copy = GPPathCopy(aSVGPathData)) Fill(copy->Path);
}

void TSVGContextGP::FillPath(ISVGPathDataList* aSVGPathDataList) {
  if (!aSVGPathDataList) return;
  // The items fill as one path, so the fill rule sees every subpath (an
  // inner ring is a hole under even-odd).
  gdiplus::GraphicsPath all;
  for (int i = 0; i < aSVGPathDataList->GetCount(); ++i) AppendPath(all, aSVGPathDataList->GetItem(i).get());
  Fill(all);
}

void TSVGContextGP::DrawBitmap(gdiplus::Bitmap* aBitmap, const TSVGRect& aSource, const TSVGRect& aDest,
                               double aOpacity) {
  if (!aBitmap || !GetGPGraphics()) return;
  gdiplus::ImageAttributes attributes;
  // Opaque drawing goes without attributes, so the pixels take no detour through a colour matrix.
  if (aOpacity < 1) {
    gdiplus::ColorMatrix m;
    // This entry scales alpha: at an opacity of 0.5 an alpha of 200 becomes 100. A negative
    // opacity counts as 0.
    m.m[3][3] = static_cast<float>(std::max(0.0, aOpacity));
    attributes.SetColorMatrix(&m);
  }
  const gdiplus::RectF source = ToGP(aSource);
  // The source rectangle is in the bitmap's pixels, whatever its resolution.
  FGPGraphics->DrawImage(aBitmap, ToGP(aDest), source.X, source.Y, source.Width, source.Height, gdiplus::UnitPixel,
                         aOpacity < 1 ? &attributes : nullptr);
}

bool TSVGContextGP::Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  if (!FBitmap) return false;
  // GDI+ may still hold drawing back; without the flush the mapped pixels could lack the latest
  // shapes.
  if (FGPGraphics) FGPGraphics->Flush();
  return FBitmap->Map(Data, aAccess);
}

void TSVGContextGP::Unmap(std::unique_ptr<TSVGMapData>& Data) {
  if (FBitmap) FBitmap->Unmap(Data);
}

void TSVGContextGP::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (FBitmap) FBitmap->CopyFrom(aSrce, aDestPoint, aSrceRect);
}

void TSVGContextGP::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                         double aOpacity) {
  // The bitmap is the source here, so pending drawing has to reach it first. The bitmap also does
  // any conversion to the target's pixel form.
  if (FGPGraphics) FGPGraphics->Flush();
  if (FBitmap) FBitmap->Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
}

void TSVGContextGP::CopyToDC(gdi::HDC aDC, bool aClear) {
  if (!FBitmap || !FBitmap->GetGPBitmap() || !FGPGraphics) return;
  FGPGraphics->Flush();
  gdiplus::Graphics target(aDC);
  if (target.GetLastStatus() != gdiplus::Ok) return;
  // Colour 0 is fully transparent black.
  if (aClear) target.Clear(gdiplus::Color(0));
  gdiplus::Bitmap* bitmap = FBitmap->GetGPBitmap();
  // The size is given in pixels because GDI+ would otherwise keep the physical size: 200 pixels at
  // 192 dpi would shrink to 100 on a 96 dpi target.
  target.DrawImage(bitmap, {0, 0, static_cast<float>(bitmap->GetWidth()), static_cast<float>(bitmap->GetHeight())});
}

void TSVGContextGP::CopyFromDC(gdi::HDC aDC, bool aAlpha) {
  if (!FBitmap || !FGPGraphics || !aDC) return;
  cairo_surface_t* source = gdi::GetDCSurface(aDC);
  if (!source) return;
  // The graphics cannot draw until the DC is given back, so everything up to ReleaseHDC goes
  // through cairo.
  gdi::HDC own = FGPGraphics->GetHDC();
  if (!own) return;
  // AlphaBlend with the source's alpha, or BitBlt's plain copy.
  cairo_t* cr = cairo_create(gdi::GetDCSurface(own));
  // OVER blends the source onto the present pixels; SOURCE replaces them, alpha included.
  cairo_set_operator(cr, aAlpha ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  // Limits the copy to the context's size. With SOURCE, places inside it that the source surface
  // does not reach become transparent.
  cairo_rectangle(cr, 0, 0, FWidth, FHeight);
  cairo_fill(cr);
  // The cairo context refers to the DC's surface, so it goes before the DC is released.
  cairo_destroy(cr);
  FGPGraphics->ReleaseHDC(own);
}

}  // namespace vekt
