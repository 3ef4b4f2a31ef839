/*
 * Runs the Direct3D 11 variant: one process-wide device, the images and bitmaps that live on it,
 * and contexts that draw, convert and scale through Direct2D effects. IsSupported makes the device
 * and the family's shared Direct2D objects; each context then gets a device context of its own
 * from the shared Direct2D device. Software access to pixels goes through the shared device
 * context, which copies a bitmap to a CPU-readable one and, after writing, uploads a new one.
 * Colour space and premultiplication are only tags on the wrappers, compared at each copy or draw
 * to decide whether a conversion is needed.
 */
#include "windows/Render/ContextD2d3D11.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Common/Render/Bitmap.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/EffectKernels.h"

namespace vekt {

namespace {

// The device and its immediate context belong together: CreateDevice stores both and
// DestroyDirect3DDevice clears both under a single lock.
struct TDevice11Shared {
  std::mutex Lock;
  RefPtr<d3d11::ID3D11Device> Device;
  RefPtr<d3d11::ID3D11DeviceContext> ImmediateContext;
};

TDevice11Shared& Device11() {
  static TDevice11Shared shared;
  return shared;
}

// Copies aBitmap's pixels into a new map of aAccess through a CPU-readable
// bitmap made on the shared device context. False (logged) when the copy
// or its map fails.
bool ReadBitmapPixels(d2d::ID2D1Bitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied,
                      TSVGMapAccess aAccess, std::unique_ptr<TSVGMapData>& Data) {
  RefPtr<d2d::ID2D1DeviceContext> context = TSVGContextD2d3D::GetSharedDeviceContext();
  // No shared context or no bitmap gives false without a log entry; the later failures go through
  // CheckD2dResult, whose last argument of false keeps them from raising.
  if (!context || !aBitmap) return false;
  const d2d::D2D1_SIZE_U size = aBitmap->GetPixelSize();
  RefPtr<d2d::ID2D1Bitmap1> copy;
  // Direct2D accepts CPU_READ only together with CANNOT_DRAW, so a drawable bitmap cannot be
  // mapped itself and has to be copied first. The null point and rectangle copy the whole bitmap
  // to the origin.
  if (!CheckD2dResult(context->CreateBitmap(size, nullptr, 0,
                                            SVGD2d3D11BitmapProperties(96, 96, d2d::D2D1_BITMAP_OPTIONS_CANNOT_DRAW |
                                                                         d2d::D2D1_BITMAP_OPTIONS_CPU_READ),
                                            copy),
                      "Map failed in TSVGBitmapD2D_3D11.Map", false) ||
      !CheckD2dResult(copy->CopyFromBitmap(nullptr, aBitmap, nullptr), "Map failed in TSVGBitmapD2D_3D11.Map", false))
    return false;
  d2d::D2D1_MAPPED_RECT mapped;
  if (!CheckD2dResult(copy->Map(d2d::D2D1_MAP_OPTIONS_READ, mapped), "Map failed in TSVGBitmapD2D_3D11.Map", false))
    return false;
  const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  // Four bytes per pixel with no padding: a 3 x 2 bitmap gets a stride of 12 and 24 bytes. The
  // colour space and premultiplication only label the map; no pixel is converted here.
  Data = std::make_unique<TSVGMapData>(width * height * 4, width * 4, width, height, aColorSpace, aPremultiplied,
                                       aAccess);
  auto* target = static_cast<uint8_t*>(Data->GetData());
  // Copied row by row because mapped.pitch may be larger than the packed row. With a width of 3
  // and a pitch of 16, row 1 is read at byte 16 and written at byte 12. The size_t casts keep the
  // offsets from being computed in int.
  for (int y = 0; y < height; ++y)
    std::memcpy(target + static_cast<size_t>(y) * width * 4, mapped.bits + static_cast<size_t>(y) * mapped.pitch,
                static_cast<size_t>(width) * 4);
  // Data owns its buffer, so the pixels stay valid after the unmap and after copy is released.
  copy->Unmap();
  return true;
}

// The image drawn into a new target bitmap of aWidth x aHeight on a device
// context of its own; null when that cannot be done.
RefPtr<d2d::ID2D1Bitmap1> DrawnCopy(d2d::ID2D1Image* aImage, int aWidth, int aHeight) {
  RefPtr<d2d::ID2D1Device> device = TSVGContextD2d3D::GetDirect2DDevice();
  RefPtr<d2d::ID2D1DeviceContext> context;
  RefPtr<d2d::ID2D1Bitmap1> target;
  // The sizes are tested before the conversion to uint32_t, where a negative one would turn into a
  // huge width. Failures here give null without a log entry.
  if (!device || !aImage || aWidth <= 0 || aHeight <= 0 ||
      d2d::FAILED(device->CreateDeviceContext(d2d::D2D1_DEVICE_CONTEXT_OPTIONS_NONE, context)) ||
      d2d::FAILED(context->CreateBitmap({static_cast<uint32_t>(aWidth), static_cast<uint32_t>(aHeight)}, nullptr, 0,
                                        SVGD2d3D11BitmapProperties(96, 96, d2d::D2D1_BITMAP_OPTIONS_TARGET), target)))
    return nullptr;
  // Setting a target on the shared context would disturb its other users; this context is local
  // and ends with the call.
  context->SetTarget(target.get());
  context->BeginDraw();
  // A new bitmap starts with undefined contents, and source-over blends with what is there, so the
  // target is cleared to transparent black first.
  context->Clear({});
  const d2d::D2D1_POINT_2F origin{};
  // At 96 DPI one unit is one pixel, so the rectangle takes exactly aWidth x aHeight pixels of the
  // image, starting at its origin.
  const d2d::D2D1_RECT_F rect{0, 0, static_cast<float>(aWidth), static_cast<float>(aHeight)};
  context->DrawImage(aImage, &origin, &rect, d2d::D2D1_INTERPOLATION_MODE_LINEAR, d2d::D2D1_COMPOSITE_MODE_SOURCE_OVER);
  // Direct2D reports errors of the drawing calls here, so the target counts as drawn only once
  // EndDraw succeeds.
  if (d2d::FAILED(context->EndDraw())) return nullptr;
  return target;
}

// Encodes the pixels through the imaging encoders (PNG, JPEG or BMP by the
// extension); raises when they cannot be read.
void SavePixels(d2d::ID2D1Bitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied,
                const std::string& aFilename) {
  std::unique_ptr<TSVGMapData> pixels;
  if (!ReadBitmapPixels(aBitmap, aColorSpace, aPremultiplied, maRead, pixels))
    throw ESvgRcD2dException("Cannot read the pixels in SaveToFile");
  RefPtr<d2d::IWICBitmap> bitmap;
  // The imaging bitmap is declared PBGRA whatever aPremultiplied says; the actual flag and colour
  // space travel with the TSVGBitmapD2dWic, which does the encoding.
  CheckD2dResult(TSVGContextD2D::GetSharedWICFactory()->CreateBitmapFromMemory(
                     static_cast<uint32_t>(pixels->GetWidth()), static_cast<uint32_t>(pixels->GetHeight()),
                     d2d::GUID_WICPixelFormat32bppPBGRA, static_cast<uint32_t>(pixels->GetStride()),
                     static_cast<uint32_t>(pixels->GetSize()), static_cast<const uint8_t*>(pixels->GetData()), bitmap),
                 "CreateBitmapFromMemory failed in SaveToFile", true);
  MakeRef<TSVGBitmapD2dWic>(bitmap.get(), aColorSpace, aPremultiplied)->SaveToFile(aFilename);
}

}  // namespace

// Every bitmap made here uses this one pixel format. CopyFromBitmap needs source and destination
// formats to match, and the strides elsewhere assume four bytes per pixel, so a change here
// reaches all of them. A straight-alpha bitmap has the same format and differs only in its
// wrapper's FPremultiplied.
d2d::D2D1_BITMAP_PROPERTIES1 SVGD2d3D11BitmapProperties(float aDpiX, float aDpiY, uint32_t aOptions) {
  d2d::D2D1_BITMAP_PROPERTIES1 props;
  props.pixelFormat = {d3d11::DXGI_FORMAT_B8G8R8A8_UNORM, d2d::D2D1_ALPHA_MODE_PREMULTIPLIED};
  props.dpiX = aDpiX;
  props.dpiY = aDpiY;
  props.bitmapOptions = aOptions;
  return props;
}

// TSVGImageD2d3D11

TSVGImageD2d3D11::TSVGImageD2d3D11(d2d::ID2D1Image* aImage, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                   bool aPremultiplied)
    : FImage(aImage), FWidth(aWidth), FHeight(aHeight), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {}

// Read through a drawn copy, so that software paths (copies, conversions,
// tiles) can take an effect's output; an image has no pixels to write.
bool TSVGImageD2d3D11::Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  if (aAccess != maRead) return false;
  RefPtr<d2d::ID2D1Bitmap1> copy = DrawnCopy(FImage.get(), FWidth, FHeight);
  // The map holds its own buffer, so the drawn copy may go as soon as the pixels are read.
  return copy && ReadBitmapPixels(copy.get(), FColorSpace, FPremultiplied, aAccess, Data);
}

// The map is a private copy opened for reading, so there is nothing to write back.
void TSVGImageD2d3D11::Unmap(std::unique_ptr<TSVGMapData>& Data) { Data.reset(); }

// The destination decides the route. A context that is not Direct2D goes through
// SVGDrawBitmapThrough, a Direct2D context without the Direct3D 11 interface gets the image as it
// is, and a Direct3D 11 context gets it converted to its own colour space and premultiplication,
// then scaled.
void TSVGImageD2d3D11::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                            double aOpacity) {
  auto* dest = dynamic_cast<ISVGContextD2d*>(aDestRC);
  // Leaving early for empty rectangles also keeps the divisions by the source's width and height
  // below from running on an empty source.
  if (aSrceRect.IsEmpty() || aDestRect.IsEmpty() || !FImage) return;
  if (!dest) return SVGDrawBitmapThrough(this, aDestRC, aSrceRect, aDestRect, aOpacity);
  auto* dest11 = dynamic_cast<ISVGContextD2d3D11*>(aDestRC);
  if (!dest11) return dest->DrawBitmap(FImage.get(), aSrceRect, aDestRect, aOpacity);
  RefPtr<d2d::ID2D1Image> image = FImage;
  if (FColorSpace != aDestRC->GetColorSpace() || FPremultiplied != aDestRC->GetPremultiplied())
    image = dest11->EffectConvert(FImage.get(), FColorSpace, aDestRC->GetColorSpace(), FPremultiplied,
                                  aDestRC->GetPremultiplied());
  TSVGRect source = aSrceRect;
  // Scaling is done by an effect, so the final DrawBitmap has source and destination of equal
  // size. For a source of (10, 20)-(30, 60) and a destination 40 x 80, both factors are 2 and the
  // source becomes (20, 40)-(60, 120), again 40 x 80. Multiplying the edges is enough because the
  // effect's centre is (0, 0).
  if (aSrceRect.GetWidth() != aDestRect.GetWidth() || aSrceRect.GetHeight() != aDestRect.GetHeight()) {
    const double sx = aDestRect.GetWidth() / aSrceRect.GetWidth(), sy = aDestRect.GetHeight() / aSrceRect.GetHeight();
    image = dest11->EffectScale(image.get(), 0, 0, sx, sy);
    source = TSVGRect::Create(source.Left * sx, source.Top * sy, source.Right * sx, source.Bottom * sy);
  }
  dest->DrawBitmap(image.get(), source, aDestRect, aOpacity);
}

void TSVGImageD2d3D11::SaveToFile(const std::string& aFilename) {
  RefPtr<d2d::ID2D1Bitmap1> copy = DrawnCopy(FImage.get(), FWidth, FHeight);
  if (!copy) throw ESvgRcD2dException("Cannot read the pixels in SaveToFile");
  SavePixels(copy.get(), FColorSpace, FPremultiplied, aFilename);
}

// TSVGBitmapD2d3D11

namespace {

// Accepts null so that the constructor can size its base class from aBitmap before FBitmap is set;
// a null bitmap gives 0 x 0.
int PixelSide(d2d::ID2D1Bitmap1* aBitmap, bool aWidth) {
  if (!aBitmap) return 0;
  const d2d::D2D1_SIZE_U size = aBitmap->GetPixelSize();
  return static_cast<int>(aWidth ? size.width : size.height);
}

}  // namespace

TSVGBitmapD2d3D11::TSVGBitmapD2d3D11(d2d::ID2D1Bitmap1* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : TSVGImageD2d3D11(aBitmap, PixelSide(aBitmap, true), PixelSide(aBitmap, false), aColorSpace, aPremultiplied),
      FBitmap(aBitmap) {}

// Keeps the base class's FImage and FBitmap on the same object. An image that is no bitmap, such
// as an effect's output, leaves FBitmap null: Map then returns false, Draw and CopyFrom do nothing
// and SaveToFile raises. FWidth and FHeight are not updated, so the new image has to be of the
// same size.
void TSVGBitmapD2d3D11::SetID2D1Image(d2d::ID2D1Image* aImage) {
  FImage = aImage;
  FBitmap = RefPtr<d2d::ID2D1Bitmap1>(dynamic_cast<d2d::ID2D1Bitmap1*>(aImage));
}

bool TSVGBitmapD2d3D11::Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  // One map at a time: a second call fails until Unmap clears FMapped.
  if (FMapped || !FBitmap) return false;
  // A write-only map starts from zeroes instead of reading the bitmap back, so pixels the caller
  // does not write become transparent black at Unmap. The other access modes start from the
  // current pixels.
  if (aAccess == maWrite) {
    Data = std::make_unique<TSVGMapData>(FWidth * FHeight * 4, FWidth * 4, FWidth, FHeight, FColorSpace,
                                         FPremultiplied, aAccess);
    std::memset(Data->GetData(), 0, static_cast<size_t>(Data->GetSize()));
  } else if (!ReadBitmapPixels(FBitmap.get(), FColorSpace, FPremultiplied, aAccess, Data)) {
    return false;
  }
  FMapped = true;
  return true;
}

void TSVGBitmapD2d3D11::Unmap(std::unique_ptr<TSVGMapData>& Data) {
  // Moving the map into a local empties the caller's pointer and frees the buffer on every path
  // out.
  std::unique_ptr<TSVGMapData> data = std::move(Data);
  if (!FMapped) return;
  // Cleared before the upload, so a failed upload does not leave the bitmap locked against later
  // maps.
  FMapped = false;
  if (!data || data->GetAccess() == maRead) return;
  RefPtr<d2d::ID2D1DeviceContext> context = TSVGContextD2d3D::GetSharedDeviceContext();
  RefPtr<d2d::ID2D1Bitmap1> upload;
  // The buffer becomes a temporary bitmap, which then replaces the whole of FBitmap. FBitmap keeps
  // its identity, so FImage and others that refer to it see the new pixels.
  if (!context ||
      !CheckD2dResult(context->CreateBitmap(d2d::D2D1_SIZE_U{static_cast<uint32_t>(FWidth), static_cast<uint32_t>(FHeight)},
                                            data->GetData(), static_cast<uint32_t>(data->GetStride()),
                                            SVGD2d3D11BitmapProperties(96, 96, d2d::D2D1_BITMAP_OPTIONS_NONE), upload),
                      "Unmap failed in TSVGBitmapD2D_3D11.Unmap", false) ||
      !CheckD2dResult(FBitmap->CopyFromBitmap(nullptr, upload.get(), nullptr),
                      "CopyFromBitmap failed in TSVGBitmapD2D_3D11.Unmap", false))
    return;
  // The tags follow the pixels only after a successful copy; on failure the old pixels keep their
  // old tags.
  FColorSpace = data->GetColorSpace();
  FPremultiplied = data->GetPremultiplied();
}

// Copies directly between Direct2D bitmaps only when the source is a Direct3D 11 bitmap with the
// same colour space and premultiplication, since CopyFromBitmap converts neither. The base class
// handles the rest.
void TSVGBitmapD2d3D11::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (!aSrce || !FBitmap) return;
  auto* source = dynamic_cast<ISVGBitmapD2d3D11*>(aSrce);
  RefPtr<d2d::ID2D1Bitmap1> sourceBitmap = source ? source->GetID2D1Bitmap() : nullptr;
  if (aSrce->GetColorSpace() != FColorSpace || aSrce->GetPremultiplied() != FPremultiplied || !sourceBitmap) {
    // Converted, or (another kind of bitmap) copied through its mapped
    // pixels.
    TSVGBaseBitmap::CopyFrom(aSrce, aDestPoint, aSrceRect);
    return;
  }
  // The rectangle is cut to the source and to the room at the destination
  // point: a copy of the overlap, never a refused call.
  const d2d::D2D1_SIZE_U srcSize = sourceBitmap->GetPixelSize();
  // NaN has to be replaced first: std::clamp would pass it through, and converting it to uint32_t
  // is undefined. Infinities end at 0 or hi.
  const auto clamp = [](double v, double hi) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, hi); };
  const double dx = clamp(std::round(aDestPoint.X), FWidth), dy = clamp(std::round(aDestPoint.Y), FHeight);
  // Rounding the left and top down and the right and bottom up takes in partly covered pixels: a
  // source from 1.7 to 3.2 copies columns 1 to 3, with 4 as the exclusive edge.
  const double left = clamp(std::trunc(aSrceRect.Left), srcSize.width);
  const double top = clamp(std::trunc(aSrceRect.Top), srcSize.height);
  // The second limit is the room left at the destination. With FWidth 100, dx 90 and a source from
  // 0 to 50, right becomes min(50, 0 + 100 - 90) = 10, so ten columns land at 90 to 99.
  const double right = std::min(clamp(std::ceil(aSrceRect.Right), srcSize.width), left + FWidth - dx);
  const double bottom = std::min(clamp(std::ceil(aSrceRect.Bottom), srcSize.height), top + FHeight - dy);
  // Also catches a destination point at the far edge, where no room is left.
  if (right <= left || bottom <= top) return;
  const d2d::D2D1_POINT_2U point{static_cast<uint32_t>(dx), static_cast<uint32_t>(dy)};
  const d2d::D2D1_RECT_U rect{static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
                              static_cast<uint32_t>(bottom)};
  CheckD2dResult(FBitmap->CopyFromBitmap(&point, sourceBitmap.get(), &rect),
                 "CopyFromBitmap failed in TSVGBitmapD2D_3D11.CopyFrom", false);
}

// Without a conversion the bitmap is drawn directly and DrawBitmap does any scaling. Only a
// Direct3D 11 destination with different tags takes the base class's route through effects; other
// Direct2D contexts get the pixels unconverted.
void TSVGBitmapD2d3D11::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                             double aOpacity) {
  auto* dest = dynamic_cast<ISVGContextD2d*>(aDestRC);
  if (aSrceRect.IsEmpty() || aDestRect.IsEmpty() || !FBitmap) return;
  if (!dest) return SVGDrawBitmapThrough(this, aDestRC, aSrceRect, aDestRect, aOpacity);
  const bool convert = dynamic_cast<ISVGContextD2d3D11*>(aDestRC) &&
                       (FColorSpace != aDestRC->GetColorSpace() || FPremultiplied != aDestRC->GetPremultiplied());
  if (!convert) return dest->DrawBitmap(static_cast<d2d::ID2D1Bitmap*>(FBitmap.get()), aSrceRect, aDestRect, aOpacity);
  TSVGImageD2d3D11::Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
}

void TSVGBitmapD2d3D11::SaveToFile(const std::string& aFilename) {
  if (!FBitmap) throw ESvgRcD2dException("Cannot read the pixels in SaveToFile");
  // A real bitmap can be read as it is, so the drawn copy that the base class makes is not needed.
  SavePixels(FBitmap.get(), FColorSpace, FPremultiplied, aFilename);
}

// TSVGContextD2d3D11

TSVGContextD2d3D11::TSVGContextD2d3D11(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                                       double aDPIX, double aDPIY, TSVGBufferQuality aQuality,
                                       TSVGTextFormattingOptions aTextFormattingOptions)
    : TSVGContextD2d3D(aWidth, aHeight, aDPIX, aDPIY, aQuality, aTextFormattingOptions),
      FColorSpace(aColorSpace),
      FPremultiplied(aPremultiplied) {
  // The effects the filter operations and conversions chain.
  RegisterEffectKernels();
}

d2d::HRESULT TSVGContextD2d3D11::CreateDevice() {
  // An existing device makes this a cheap success, which lets the shared set-up call it again.
  if (GetDevice()) return d2d::S_OK;
  // Highest first, because Direct3D takes the first level in the list that the driver supports and
  // reports it in level. The count of 7 passed below has to match this array.
  static constexpr d3d11::D3D_FEATURE_LEVEL kLevels[] = {
      d3d11::D3D_FEATURE_LEVEL_11_1, d3d11::D3D_FEATURE_LEVEL_11_0, d3d11::D3D_FEATURE_LEVEL_10_1,
      d3d11::D3D_FEATURE_LEVEL_10_0, d3d11::D3D_FEATURE_LEVEL_9_3,  d3d11::D3D_FEATURE_LEVEL_9_2,
      d3d11::D3D_FEATURE_LEVEL_9_1};
  const uint32_t flags = d3d11::D3D11_CREATE_DEVICE_BGRA_SUPPORT;
  RefPtr<d3d11::ID3D11Device> device;
  RefPtr<d3d11::ID3D11DeviceContext> context;
  d3d11::D3D_FEATURE_LEVEL level = d3d11::D3D_FEATURE_LEVEL_9_1;
  d2d::HRESULT hr = d2d::E_FAIL;
  // Both drivers are offered the full list, so hardware at a low level is preferred to WARP at a
  // high one.
  for (const d3d11::D3D_DRIVER_TYPE driver : {d3d11::D3D_DRIVER_TYPE_HARDWARE, d3d11::D3D_DRIVER_TYPE_WARP}) {
    hr = d3d11::D3D11CreateDevice(nullptr, driver, nullptr, flags, kLevels, 7, d3d11::D3D11_SDK_VERSION, &device,
                                  &level, &context);
    if (d2d::SUCCEEDED(hr)) break;
  }
  if (d2d::FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> guard(Device11().Lock);
    Device11().Device = device;
    Device11().ImmediateContext = context;
  }
  RecordDevice(flags, level, d3dlDirect3D11, d3dsDirect3D11);
  return hr;
}

// Asks for the Direct2D device as well as the Direct3D one, since contexts draw through it. If
// only the Direct3D device exists, the shared set-up runs again: CreateDevice returns at once and
// the Direct2D objects are attempted anew, which may raise.
bool TSVGContextD2d3D11::IsSupported() {
  if (GetDevice() && GetDirect2DDevice()) return true;
  return CreateDeviceAndSharedResources(Class()) && GetDirect2DDevice();
}

void TSVGContextD2d3D11::AcquireDXGIFactory() { AcquireDXGIObjects(GetDevice().get()); }

void TSVGContextD2d3D11::DestroyDirect3DDevice() {
  std::lock_guard<std::mutex> guard(Device11().Lock);
  Device11().Device = nullptr;
  Device11().ImmediateContext = nullptr;
}

d2d::HRESULT TSVGContextD2d3D11::CreateTexture2D(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                                 uint32_t aBindFlags, uint32_t aCPUAccessFlags,
                                                 RefPtr<d3d11::ID3D10Texture2D>& aTexture) {
  RefPtr<d3d11::ID3D11Device> device = GetDevice();
  if (!device) return d2d::E_FAIL;
  d3d11::D3D11_TEXTURE2D_DESC desc;
  desc.Width = aWidth;
  desc.Height = aHeight;
  desc.Usage = aUsage;
  desc.BindFlags = aBindFlags;
  desc.CPUAccessFlags = aCPUAccessFlags;
  RefPtr<d3d11::ID3D11Texture2D> texture;
  const d2d::HRESULT hr = device->CreateTexture2D(desc, nullptr, texture);
  if (d2d::FAILED(hr)) return hr;
  // The family's shared code works with the Direct3D 10 texture interface, so the same object is
  // handed over through that. aTexture is assigned only after the interface is found.
  auto* texture10 = dynamic_cast<d3d11::ID3D10Texture2D*>(texture.get());
  if (!texture10) throw ESvgRcException("Interface not supported");
  aTexture = RefPtr<d3d11::ID3D10Texture2D>(texture10);
  return hr;
}

RefPtr<d3d11::ID3D11Device> TSVGContextD2d3D11::GetDevice() {
  std::lock_guard<std::mutex> guard(Device11().Lock);
  return Device11().Device;
}

RefPtr<d3d11::ID3D11DeviceContext> TSVGContextD2d3D11::GetImmediateContext() {
  std::lock_guard<std::mutex> guard(Device11().Lock);
  return Device11().ImmediateContext;
}

const TDirect3DClass& TSVGContextD2d3D11::Class() {
  static constexpr TDirect3DClass kClass{CreateDevice, AcquireDXGIFactory, DestroyDirect3DDevice, CreateTexture2D};
  return kClass;
}

RefPtr<ISVGBitmap> TSVGContextD2d3D11::GetBitmap() {
  // Resources are made on first need, with a null FTarget meaning not yet.
  if (!FTarget) CreateResources();
  return RefPtr<ISVGBitmap>(FBitmap.get());
}

void TSVGContextD2d3D11::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                              double aOpacity) {
  if (!FTarget) CreateResources();
  if (FBitmap) FBitmap->Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
}

void TSVGContextD2d3D11::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (RecordSpoiled()) return;
  // CreateResources is not called from here, unlike in Draw; with no FBitmap nothing is copied.
  if (FBitmap) FBitmap->CopyFrom(aSrce, aDestPoint, aSrceRect);
}

RefPtr<d2d::ID2D1DeviceContext> TSVGContextD2d3D11::CreateTargetDeviceContext() {
  RefPtr<d2d::ID2D1Device> device = GetDirect2DDevice();
  // IsSupported builds the shared objects when they are absent, for instance after
  // SharedResourcesDestroy, so the device is read a second time afterwards.
  if (!device && IsSupported()) device = GetDirect2DDevice();
  if (!device) throw ESvgRcD2dException("CreateDeviceContext failed in TSVGContextD2D_3D11.CreateResources");
  RefPtr<d2d::ID2D1DeviceContext> context;
  CheckD2dResult(
      device->CreateDeviceContext(d2d::D2D1_DEVICE_CONTEXT_OPTIONS_ENABLE_MULTITHREADED_OPTIMIZATIONS, context),
      "CreateDeviceContext failed in TSVGContextD2D_3D11.CreateResources", true);
  // Reached only with a valid context, since the check above raises. Setting FTarget is also what
  // stops GetBitmap and Draw from creating the resources again.
  FTarget = context;
  return context;
}

// The pointer is borrowed from the target: callers use it at once and do not release it. It is
// null when the target is no device context.
d2d::ID2D1DeviceContext* TSVGContextD2d3D11::DeviceContext() {
  return dynamic_cast<d2d::ID2D1DeviceContext*>(GetTarget().get());
}

// With aData null the new bitmap's contents are undefined until something is drawn or copied into
// it. It takes the context's DPI while the temporary bitmaps use 96; CopyFromBitmap counts in
// pixels, so the difference does not matter there.
RefPtr<d2d::ID2D1Bitmap1> TSVGContextD2d3D11::CreateD2D1Bitmap1(int aWidth, int aHeight, int aPitch, const void* aData) {
  if (aWidth <= 0 || aHeight <= 0) return nullptr;
  d2d::ID2D1DeviceContext* context = DeviceContext();
  if (!context) return nullptr;
  RefPtr<d2d::ID2D1Bitmap1> bitmap;
  CheckD2dResult(context->CreateBitmap({static_cast<uint32_t>(aWidth), static_cast<uint32_t>(aHeight)}, aData,
                                       static_cast<uint32_t>(std::max(aPitch, 0)),
                                       SVGD2d3D11BitmapProperties(FDPIX, FDPIY, d2d::D2D1_BITMAP_OPTIONS_NONE), bitmap),
                 "CreateBitmap failed in TSVGContextD2d3D11.CreateD2D1Bitmap1", true);
  return bitmap;
}

RefPtr<d2d::ID2D1Bitmap1> TSVGContextD2d3D11::CreateD2D1Bitmap1(int aWidth, int aHeight) {
  return CreateD2D1Bitmap1(aWidth, aHeight, 0, nullptr);
}

RefPtr<ISVGBitmap> TSVGContextD2d3D11::CreateBitmap(int aWidth, int aHeight) {
  return CreateBitmap(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextD2d3D11::CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                    bool aPremultiplied) {
  if (aWidth <= 0 || aHeight <= 0) return nullptr;
  // Checked before any Direct2D call, so an unacceptable size never reaches the allocation.
  SVGCheckBitmapSize(aWidth, aHeight);
  RefPtr<d2d::ID2D1Bitmap1> bitmap = CreateD2D1Bitmap1(aWidth, aHeight);
  if (!bitmap) return nullptr;
  return RefPtr<ISVGBitmap>(MakeRef<TSVGBitmapD2d3D11>(bitmap.get(), aColorSpace, aPremultiplied).get());
}

RefPtr<ISVGBitmap> TSVGContextD2d3D11::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize,
                                                    void* aBuffer) {
  return CreateBitmap(aWidth, aHeight, aStride, aBufferSize, aBuffer, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextD2d3D11::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize,
                                                    void* aBuffer, TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (aWidth <= 0 || aHeight <= 0) return nullptr;
  SVGCheckBitmapSize(aWidth, aHeight);
  // The rows are read from the caller's memory: a buffer that does not
  // hold them all makes no bitmap.
  const int64_t row = int64_t{aWidth} * 4;
  // The last row needs no padding: a 3 x 2 bitmap with a stride of 16 needs 16 * 1 + 12 = 28
  // bytes, not 32. The products are taken in 64 bits because a large stride times the height can
  // overflow int. A refusal is logged, not raised.
  if (!aBuffer || aStride < row || aBufferSize < int64_t{aStride} * (aHeight - 1) + row) {
    CheckD2dResult(d2d::E_INVALIDARG, "CreateBitmap failed in TSVGContextD2d3D11.CreateD2D1Bitmap1", false);
    return nullptr;
  }
  RefPtr<d2d::ID2D1Bitmap1> bitmap = CreateD2D1Bitmap1(aWidth, aHeight, aStride, aBuffer);
  if (!bitmap) return nullptr;
  return RefPtr<ISVGBitmap>(MakeRef<TSVGBitmapD2d3D11>(bitmap.get(), aColorSpace, aPremultiplied).get());
}

// Effects.

namespace {

// The size given to Direct2D is sizeof(T), so T has to be the property's exact type. That is why
// callers wrap enum values in uint32_t and narrow doubles into float vectors. A refused value
// raises.
template <class T>
void SetEffectValue(d2d::ID2D1Effect* aEffect, uint32_t aIndex, d2d::D2D1_PROPERTY_TYPE aType, const T& aValue,
                    const char* aMessage) {
  CheckD2dResult(aEffect->SetValue(aIndex, aType, &aValue, sizeof(T)), aMessage, true);
}

// The image stands for the effect's result and holds no pixels yet; Direct2D evaluates the chain
// when the image is drawn.
RefPtr<d2d::ID2D1Image> Output(d2d::ID2D1Effect* aEffect) {
  RefPtr<d2d::ID2D1Image> output;
  aEffect->GetOutput(output);
  return output;
}

}  // namespace

RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11::EffectAffineTransform(d2d::ID2D1Image* aIn,
                                                                 const d2d::D2D_MATRIX_3X2_F& aMatrix) {
  // A null image skips the lookup, so this one test covers both a missing input and a missing
  // device context. The other effect methods begin the same way, and null passes down a chain of
  // them.
  d2d::ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  RefPtr<d2d::ID2D1Effect> effect;
  CheckD2dResult(context->CreateEffect(d2d::CLSID_D2D12DAffineTransform, effect),
                 "CreateEffect failed in EffectAffineTransform", true);
  effect->SetInput(0, aIn, true);
  // Cubic interpolation smooths rotated or enlarged pixels, in contrast to EffectScale, which uses
  // nearest neighbour.
  SetEffectValue(effect.get(), d2d::D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE, d2d::D2D1_PROPERTY_TYPE_ENUM,
                 uint32_t{d2d::D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_CUBIC},
                 "SetValue D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE failed in EffectAffineTransform");
  SetEffectValue(effect.get(), d2d::D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX, d2d::D2D1_PROPERTY_TYPE_MATRIX_3X2,
                 aMatrix, "SetValue D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX failed in EffectAffineTransform");
  return Output(effect.get());
}

// The centre is the point that stays in place: with centre 10 and scale 2, x = 15 moves to 10 +
// (15 - 10) * 2 = 20. Nearest neighbour repeats or drops source pixels and never blends them, so
// no new colours appear at edges.
RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11::EffectScale(d2d::ID2D1Image* aIn, double aCenterX, double aCenterY,
                                                       double aScaleX, double aScaleY) {
  d2d::ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  RefPtr<d2d::ID2D1Effect> effect;
  CheckD2dResult(context->CreateEffect(d2d::CLSID_D2D1Scale, effect), "CreateEffect failed in EffectScale", true);
  effect->SetInput(0, aIn, true);
  SetEffectValue(effect.get(), d2d::D2D1_SCALE_PROP_INTERPOLATION_MODE, d2d::D2D1_PROPERTY_TYPE_ENUM,
                 uint32_t{d2d::D2D1_SCALE_INTERPOLATION_MODE_NEAREST_NEIGHBOR},
                 "SetValue D2D1_SCALE_PROP_INTERPOLATION_MODE failed in EffectScale");
  SetEffectValue(effect.get(), d2d::D2D1_SCALE_PROP_CENTER_POINT, d2d::D2D1_PROPERTY_TYPE_VECTOR2,
                 d2d::D2D_VECTOR_2F{static_cast<float>(aCenterX), static_cast<float>(aCenterY)},
                 "SetValue D2D1_SCALE_PROP_CENTER_POINT failed in EffectScale");
  SetEffectValue(effect.get(), d2d::D2D1_SCALE_PROP_SCALE, d2d::D2D1_PROPERTY_TYPE_VECTOR2,
                 d2d::D2D_VECTOR_2F{static_cast<float>(aScaleX), static_cast<float>(aScaleY)},
                 "SetValue D2D1_SCALE_PROP_SCALE failed in EffectScale");
  return Output(effect.get());
}

RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11::EffectColorManagement(d2d::ID2D1Image* aIn,
                                                                 d2d::D2D1_COLOR_SPACE aSrceColorSpace,
                                                                 d2d::D2D1_COLOR_SPACE aDestColorSpace,
                                                                 d2d::D2D1_ALPHA_MODE aSrceAlphaMode,
                                                                 d2d::D2D1_ALPHA_MODE aDestAlphaMode) {
  d2d::ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  RefPtr<d2d::ID2D1Effect> effect;
  CheckD2dResult(context->CreateEffect(d2d::CLSID_D2D1ColorManagement, effect),
                 "CreateEffect failed in EffectColorManagement", true);
  effect->SetInput(0, aIn, true);
  RefPtr<d2d::ID2D1ColorContext> source, dest;
  // No profile bytes are passed, as Direct2D needs them only for custom colour spaces. The
  // contexts are interface properties, so they are set through the SetValue overload that takes an
  // object, not through SetEffectValue.
  CheckD2dResult(context->CreateColorContext(aSrceColorSpace, nullptr, 0, source),
                 "CreateColorContext failed in EffectColorManagement", true);
  CheckD2dResult(context->CreateColorContext(aDestColorSpace, nullptr, 0, dest),
                 "CreateColorContext failed in EffectColorManagement", true);
  CheckD2dResult(effect->SetValue(d2d::D2D1_COLORMANAGEMENT_PROP_SOURCE_COLOR_CONTEXT, source.get()),
                 "SetValue D2D1_COLORMANAGEMENT_PROP_SOURCE_COLOR_CONTEXT failed in EffectColorManagement", true);
  CheckD2dResult(effect->SetValue(d2d::D2D1_COLORMANAGEMENT_PROP_DESTINATION_COLOR_CONTEXT, dest.get()),
                 "SetValue D2D1_COLORMANAGEMENT_PROP_DESTINATION_COLOR_CONTEXT failed in EffectColorManagement", true);
  // One property holds the alpha mode: the destination's is written last.
  for (const d2d::D2D1_ALPHA_MODE mode : {aSrceAlphaMode, aDestAlphaMode})
    SetEffectValue(effect.get(), d2d::D2D1_COLORMANAGEMENT_PROP_ALPHA_MODE, d2d::D2D1_PROPERTY_TYPE_ENUM,
                   uint32_t{mode}, "SetValue D2D1_COLORMANAGEMENT_PROP_ALPHA_MODE failed in EffectColorManagement");
  return Output(effect.get());
}

RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11::EffectPremultiply(d2d::ID2D1Image* aIn) {
  d2d::ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  RefPtr<d2d::ID2D1Effect> effect;
  CheckD2dResult(context->CreateEffect(d2d::CLSID_D2D1Premultiply, effect), "CreateEffect faild in EffectPremultiply",
                 true);
  effect->SetInput(0, aIn, true);
  return Output(effect.get());
}

RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11::EffectUnPremultiply(d2d::ID2D1Image* aIn) {
  d2d::ID2D1DeviceContext* context = aIn ? DeviceContext() : nullptr;
  if (!context) return nullptr;
  RefPtr<d2d::ID2D1Effect> effect;
  CheckD2dResult(context->CreateEffect(d2d::CLSID_D2D1UnPremultiply, effect),
                 "CreateEffect failed in EffectUnPremultiply", true);
  effect->SetInput(0, aIn, true);
  return Output(effect.get());
}

// Colours are converted on straight values: the colour-management effect
// in premultiplied mode unpremultiplies, converts and premultiplies again
// in one pass. A change of premultiplication is made after the conversion
// (into premultiplied) or before it (out of premultiplied), so it is never
// lost.
RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11::EffectConvert(d2d::ID2D1Image* aIn, TSVGColorSpace aInColorSpace,
                                                         TSVGColorSpace aOutColorSpace, bool aInPremultiplied,
                                                         bool aOutPremultiplied) {
  if (!aIn) return nullptr;
  RefPtr<d2d::ID2D1Image> image(aIn);
  // With equal colour spaces only the alpha form can differ, so at most one effect is needed; if
  // that matches too, the input itself is returned.
  if (aInColorSpace == aOutColorSpace) {
    if (aInPremultiplied == aOutPremultiplied) return image;
    return aOutPremultiplied ? EffectPremultiply(image.get()) : EffectUnPremultiply(image.get());
  }
  // Premultiplied to straight: alpha is divided out first, so that the colour conversion below
  // works in straight mode.
  if (aInPremultiplied && !aOutPremultiplied) image = EffectUnPremultiply(image.get());
  if (!image) return nullptr;
  // Premultiplied mode only when both ends are premultiplied. In the other three cases the values
  // are straight by this point, either from the start or through the step above.
  const d2d::D2D1_ALPHA_MODE mode =
      aInPremultiplied && aOutPremultiplied ? d2d::D2D1_ALPHA_MODE_PREMULTIPLIED : d2d::D2D1_ALPHA_MODE_STRAIGHT;
  image = EffectColorManagement(image.get(), SVGColorSpaceToD2D(aInColorSpace), SVGColorSpaceToD2D(aOutColorSpace),
                                mode, mode);
  // Only straight to premultiplied goes on to the last step. The other cases already have the
  // wanted form, and a null image is passed on as the failure.
  if (!image || aInPremultiplied || !aOutPremultiplied) return image;
  return EffectPremultiply(image.get());
}

}  // namespace vekt
