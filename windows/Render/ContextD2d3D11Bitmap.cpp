/*
 * Draws into an off-screen Direct2D bitmap whose pixels the CPU can also map, and decodes image
 * streams into such contexts. CreateResources builds the whole set on first need: the drawing
 * target, a CPU-readable bitmap, and a dynamic texture with a second bitmap over the same memory.
 * Pixels leave the target through the readable bitmap and return through the texture, so each
 * successful DoMap needs its DoUnmap. After DisposeResources the next use builds a new set,
 * without the old pixels.
 */
#include "windows/Render/ContextD2d3D11Bitmap.h"

#include <cmath>
#include <cstring>

#include "Common/Core/ImageSniff.h"
#include "Common/Render/Bitmap.h"

namespace vekt {

TSVGContextD2d3D11Bitmap::TSVGContextD2d3D11Bitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                   bool aPremultiplied, double aDPIX, double aDPIY,
                                                   TSVGBufferQuality aQuality,
                                                   TSVGTextFormattingOptions aTextFormattingOptions)
    : TSVGContextD2d3D11(aWidth, aHeight, aColorSpace, aPremultiplied, aDPIX, aDPIY, aQuality,
                         aTextFormattingOptions) {
  SVGCheckBitmapSize(aWidth, aHeight);
}

// At 96 DPI one Direct2D unit is one pixel.
TSVGContextD2d3D11Bitmap::TSVGContextD2d3D11Bitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                   bool aPremultiplied, TSVGBufferQuality aQuality,
                                                   TSVGTextFormattingOptions aTextFormattingOptions)
    : TSVGContextD2d3D11Bitmap(aWidth, aHeight, aColorSpace, aPremultiplied, 96, 96, aQuality, aTextFormattingOptions) {}

// The call is qualified because a destructor never reaches a derived override; a derived class has
// to release its own resources itself.
TSVGContextD2d3D11Bitmap::~TSVGContextD2d3D11Bitmap() { TSVGContextD2d3D11Bitmap::DisposeResources(); }

RefPtr<d2d::ID2D1Bitmap1> TSVGContextD2d3D11Bitmap::GetID2D1Bitmap() {
  // For an empty size CreateResources makes nothing, so the result is then null.
  if (!FTarget) CreateResources();
  return FDestBitmap;
}

RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11Bitmap::GetID2D1Image() { return GetID2D1Bitmap(); }

void TSVGContextD2d3D11Bitmap::CopyToBitmap(d2d::ID2D1Bitmap* aBitmap) {
  // GetID2D1Bitmap is called for its side effect too: it makes FDestBitmap, which is used directly
  // below.
  if (!aBitmap || !GetID2D1Bitmap()) return;
  const d2d::D2D1_POINT_2U origin{};
  const d2d::D2D1_RECT_U rect{0, 0, static_cast<uint32_t>(FWidth), static_cast<uint32_t>(FHeight)};
  // CopyFromBitmap neither scales nor converts, so aBitmap needs the same pixel format and room
  // for FWidth x FHeight pixels.
  aBitmap->CopyFromBitmap(&origin, FDestBitmap.get(), &rect);
}

RefPtr<ISVGRenderContext> TSVGContextD2d3D11Bitmap::CreateRenderContext(int aWidth, int aHeight) {
  return CreateRenderContext(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGRenderContext> TSVGContextD2d3D11Bitmap::CreateRenderContext(int aWidth, int aHeight,
                                                                        TSVGColorSpace aColorSpace,
                                                                        bool aPremultiplied) {
  // DPI and quality carry over to the new context; the text formatting options do not and start
  // empty.
  return RefPtr<ISVGRenderContext>(
      new TSVGContextD2d3D11Bitmap(aWidth, aHeight, aColorSpace, aPremultiplied, FDPIX, FDPIY, FQuality, {}));
}

// This context only decodes and lends its DPI and quality; its own pixels stay as they are.
RefPtr<ISVGRenderContext> TSVGContextD2d3D11Bitmap::CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) {
  return SVGDecodeToD2d3D11Bitmap(*this, aStream, aMimeType, FQuality);
}

RefPtr<ISVGRenderContext> SVGDecodeToD2d3D11Bitmap(TSVGContextD2D& aDecoder, TStream* aStream,
                                                   TSVGMimeType aMimeType, TSVGBufferQuality aQuality) {
  if (!aStream) return nullptr;
  TSVGColorSpace colorSpace = csSRGB;
  bool premultiplied = false;
  // Only the colour space found here is used further on; the premultiplied answer is not.
  GetColorSpaceAndPremultipliedFromImage(*aStream, aMimeType, colorSpace, premultiplied);
  RefPtr<d2d::ID2D1Bitmap> decoded = aDecoder.CreateD2D1BitmapfromStream(*aStream);
  // A missing decoded bitmap counts as 0 x 0. If the constructor accepts that size,
  // CreateResources makes nothing and the copy below is skipped.
  const d2d::D2D1_SIZE_U size = decoded ? decoded->GetPixelSize() : d2d::D2D1_SIZE_U{};
  const TSVGPoint dpi = aDecoder.GetDPIPair();
  // The decoded pixels are premultiplied, whatever the file held.
  auto context = MakeRef<TSVGContextD2d3D11Bitmap>(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   colorSpace, true, dpi.X, dpi.Y, aQuality,
                                                   TSVGTextFormattingOptions{});
  context->CreateResources();
  if (RefPtr<d2d::ID2D1Bitmap1> target = context->GetID2D1Bitmap(); target && decoded) {
    const d2d::D2D1_POINT_2U origin{};
    const d2d::D2D1_RECT_U rect{0, 0, size.width, size.height};
    CheckD2dResult(target->CopyFromBitmap(&origin, decoded.get(), &rect),
                   "CopyFromBitmap faild in TSVGContextD2D_3D11.CreateRenderContext", false);
  }
  return RefPtr<ISVGRenderContext>(context.get());
}

void TSVGContextD2d3D11Bitmap::CreateResources() {
  // FTarget doubles as the mark that the resources exist, which makes repeated calls harmless.
  if (FTarget || FWidth <= 0 || FHeight <= 0) return;
  RefPtr<d2d::ID2D1DeviceContext> context = CreateTargetDeviceContext();
  SetBufferQuality(FQuality);
  const d2d::D2D1_SIZE_U size{static_cast<uint32_t>(FWidth), static_cast<uint32_t>(FHeight)};
  // TARGET lets the device context draw into the bitmap, and GDI_COMPATIBLE lets a GDI device
  // context be obtained from it. No initial data is passed, so the contents start undefined.
  CheckD2dResult(context->CreateBitmap(size, nullptr, 0,
                                       SVGD2d3D11BitmapProperties(FDPIX, FDPIY,
                                                  d2d::D2D1_BITMAP_OPTIONS_TARGET |
                                                      d2d::D2D1_BITMAP_OPTIONS_GDI_COMPATIBLE),
                                       FDestBitmap),
                 "CreateBitmap failed in TSVGContextD2D_3D11.CreateResources", true);
  context->SetTarget(FDestBitmap.get());
  FBitmap = MakeRef<TSVGBitmapD2d3D11>(FDestBitmap.get(), FColorSpace, FPremultiplied);
  // Direct2D cannot map a target bitmap, and it accepts CPU_READ only together with CANNOT_DRAW,
  // hence a separate bitmap for reading.
  CheckD2dResult(context->CreateBitmap(size, nullptr, 0,
                                       SVGD2d3D11BitmapProperties(FDPIX, FDPIY,
                                                  d2d::D2D1_BITMAP_OPTIONS_CANNOT_DRAW |
                                                      d2d::D2D1_BITMAP_OPTIONS_CPU_READ),
                                       FCPUReadBitmap),
                 "CreateBitmap failed in TSVGContextD2D_3D11.CreateResources", true);
  RefPtr<d3d11::ID3D11Device> device3D = GetDevice();
  d3d11::D3D11_TEXTURE2D_DESC desc;
  desc.Width = size.width;
  desc.Height = size.height;
  // A dynamic texture is writable by the CPU but not readable, which is why DoMap fetches existing
  // pixels through FCPUReadBitmap.
  desc.Usage = d3d11::D3D11_USAGE_DYNAMIC;
  desc.BindFlags = d3d11::D3D11_BIND_SHADER_RESOURCE;
  desc.CPUAccessFlags = d3d11::D3D11_CPU_ACCESS_WRITE;
  CheckD2dResult(device3D ? device3D->CreateTexture2D(desc, nullptr, FCPUWriteBuffer) : d2d::E_FAIL,
                 "CreateTexture2D failed in TSVGContextD2D_3D11.CreateResources", true);
  auto* surface = dynamic_cast<d3d11::IDXGISurface*>(FCPUWriteBuffer.get());
  const d2d::D2D1_BITMAP_PROPERTIES1 shared = SVGD2d3D11BitmapProperties(FDPIX, FDPIY, d2d::D2D1_BITMAP_OPTIONS_NONE);
  // The shared bitmap is a view of the texture's memory: what the CPU writes there can be copied
  // to the target by Direct2D without another upload.
  CheckD2dResult(surface ? context->CreateSharedBitmap(surface, &shared, FCPUWriteBitmap) : d2d::E_NOTIMPL,
                 "CreateSharedBitmap failed in TSVGContextD2D_3D11.CreateResources", true);
  TSVGContextD2D::CreateResources();
}

void TSVGContextD2d3D11Bitmap::DisposeResources() {
  FBitmap = nullptr;
  FDestBitmap = nullptr;
  FCPUReadBitmap = nullptr;
  FCPUWriteBuffer = nullptr;
  FCPUWriteBitmap = nullptr;
  // Clearing FTarget is what allows CreateResources to run again.
  FTarget = nullptr;
  TSVGContextD2D::DisposeResources();
}

bool TSVGContextD2d3D11Bitmap::DoMap(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  if (FWidth <= 0 || FHeight <= 0) return false;
  CreateResources();
  RefPtr<d3d11::ID3D11DeviceContext> immediate = GetImmediateContext();
  if (!FCPUWriteBuffer || !immediate) return false;
  d3d11::D3D11_MAPPED_SUBRESOURCE staging;
  // WRITE_DISCARD hands out memory with undefined contents. A write-only map is not filled from
  // the target, so its user must write every pixel, as DoUnmap copies the full area back.
  if (!CheckD2dResult(immediate->Map(FCPUWriteBuffer.get(), 0, d3d11::D3D11_MAP_WRITE_DISCARD, 0, &staging),
                      "Map failed in TSVGContextD2D_3D11.DoMap", false))
    return false;
  if (aAccess == maRead || aAccess == maReadWrite) {
    // Without the target's pixels the map would hand out something else:
    // no map then.
    const d2d::D2D1_POINT_2U origin{};
    const d2d::D2D1_RECT_U rect{0, 0, static_cast<uint32_t>(FWidth), static_cast<uint32_t>(FHeight)};
    d2d::D2D1_MAPPED_RECT read;
    if (!CheckD2dResult(FCPUReadBitmap->CopyFromBitmap(&origin, FDestBitmap.get(), &rect),
                        "CopyFromBitmap failed in TSVGContextD2D_3D11.DoMap", false) ||
        !CheckD2dResult(FCPUReadBitmap->Map(d2d::D2D1_MAP_OPTIONS_READ, read), "Map failed in TSVGContextD2D_3D11.DoMap",
                        false)) {
      // No map is handed out on this path, so DoUnmap will not follow and the texture has to be
      // released here.
      immediate->Unmap(FCPUWriteBuffer.get(), 0);
      return false;
    }
    auto* target = static_cast<uint8_t*>(staging.pData);
    // Rows are copied one by one because the two pitches may differ. A width of 100 is 400 bytes
    // of pixels, while a row may take 512 bytes in one buffer and 400 in the other.
    for (int y = 0; y < FHeight; ++y)
      std::memcpy(target + static_cast<size_t>(y) * staging.RowPitch, read.bits + static_cast<size_t>(y) * read.pitch,
                  static_cast<size_t>(FWidth) * 4);
    FCPUReadBitmap->Unmap();
  }
  // The size includes row padding: 10 rows at a pitch of 512 give 5120 bytes, even if the pixels
  // fill only 4000.
  const int size = FHeight * static_cast<int>(staging.RowPitch);
  Data = std::make_unique<TSVGMapData>(staging.pData, size, static_cast<int>(staging.RowPitch), FWidth, FHeight,
                                       FColorSpace, FPremultiplied, aAccess);
  return true;
}

void TSVGContextD2d3D11Bitmap::DoUnmap(std::unique_ptr<TSVGMapData>& Data) {
  RefPtr<d3d11::ID3D11DeviceContext> immediate = GetImmediateContext();
  // The texture must be unmapped before the copy below, since the GPU may not read it while it is
  // mapped.
  if (immediate && FCPUWriteBuffer) immediate->Unmap(FCPUWriteBuffer.get(), 0);
  // A read-only map leaves the target untouched, so anything written to it is dropped.
  if (Data && Data->GetAccess() != maRead && FDestBitmap && FCPUWriteBitmap) {
    const d2d::D2D1_POINT_2U origin{};
    const d2d::D2D1_RECT_U rect{0, 0, static_cast<uint32_t>(FWidth), static_cast<uint32_t>(FHeight)};
    CheckD2dResult(FDestBitmap->CopyFromBitmap(&origin, FCPUWriteBitmap.get(), &rect),
                   "CopyFromBitmap failed in TSVGContextD2D_3D11.DoUnmap", false);
    // The map's user may have converted the pixels and changed the format on Data. If sRGB pixels
    // come back as linear, the context becomes linear as well, and FBitmap is replaced so that
    // GetBitmap's wrapper does not keep the old format.
    if (Data->GetColorSpace() != FColorSpace || Data->GetPremultiplied() != FPremultiplied) {
      FColorSpace = Data->GetColorSpace();
      FPremultiplied = Data->GetPremultiplied();
      FBitmap = MakeRef<TSVGBitmapD2d3D11>(FDestBitmap.get(), FColorSpace, FPremultiplied);
    }
  }
  Data.reset();
}

}  // namespace vekt
