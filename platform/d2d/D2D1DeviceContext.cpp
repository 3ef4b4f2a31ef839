// What the device contexts draw into (target bitmaps, command lists,
// texture surfaces, locked imaging bitmaps), the command list, colour
// contexts and the Direct2D device.

#include <cairo.h>

#include "platform/d2d/D2D1Bitmap.h"
#include "platform/d2d/D2D1Internal.h"
#include "platform/d3d11/D3D11.h"

namespace vekt::platform::d2d {

namespace {

// Bitmaps and textures have at most this many pixels a side.
constexpr uint32_t kMaxSide = d3d11::D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;

// Draws straight into an imaging bitmap. The lock taken by Acquire is held until Relinquish, and
// the cairo surface points into the locked memory, so that surface must not be used once
// Relinquish has run.
class TWicTargetSurface : public ID2D1TargetSurface {
 public:
  explicit TWicTargetSurface(IWICBitmap* aBitmap) : FBitmap(aBitmap) {}
  HRESULT Acquire(cairo_surface_t*& aSurface) override {
    uint32_t width = 0, height = 0, size = 0, stride = 0;
    uint8_t* data = nullptr;
    FBitmap->GetSize(width, height);
    // The steps run in order and stop at the first failure, since the stride and the data pointer
    // can only be asked of a lock that was granted.
    if (FAILED(FBitmap->Lock(nullptr, WICBitmapLockRead | WICBitmapLockWrite, FLock)) ||
        FAILED(FLock->GetStride(stride)) || FAILED(FLock->GetDataPointer(size, data))) {
      // Lets go of a lock that was granted before a later step failed, so a failed Acquire does
      // not leave the bitmap locked.
      FLock = nullptr;
      return E_FAIL;
    }
    // No pixels are copied: cairo uses the bitmap's own memory and row stride.
    aSurface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                   static_cast<int>(height), static_cast<int>(stride));
    return S_OK;
  }
  void Relinquish() override { FLock = nullptr; }
  D2D1_SIZE_U GetPixelSize() override {
    D2D1_SIZE_U size;
    FBitmap->GetSize(size.width, size.height);
    return size;
  }

 private:
  RefPtr<IWICBitmap> FBitmap;
  RefPtr<IWICBitmapLock> FLock;
};

// A bitmap's or a texture's own surface.
class TSurfaceTarget : public ID2D1TargetSurface {
 public:
  // Holds two references: one on the cairo surface for the pixels, one on aOwner so that the
  // bitmap or texture object lives as long as the target.
  explicit TSurfaceTarget(cairo_surface_t* aSurface, IInterface* aOwner)
      : FSurface(cairo_surface_reference(aSurface)), FOwner(aOwner) {}
  ~TSurfaceTarget() override { cairo_surface_destroy(FSurface); }
  HRESULT Acquire(cairo_surface_t*& aSurface) override {
    // The receiver gets a reference of its own and has to destroy it; FSurface stays valid for the
    // next Acquire.
    aSurface = cairo_surface_reference(FSurface);
    return S_OK;
  }
  // Makes cairo drop anything it cached about these pixels while the target was in use.
  void Relinquish() override { cairo_surface_mark_dirty(FSurface); }
  D2D1_SIZE_U GetPixelSize() override {
    return {static_cast<uint32_t>(cairo_image_surface_get_width(FSurface)),
            static_cast<uint32_t>(cairo_image_surface_get_height(FSurface))};
  }

 private:
  cairo_surface_t* FSurface;
  RefPtr<IInterface> FOwner;
};

// A list of drawing operations that is first recorded and then replayed as an image. It may be
// recorded into several times while open; Close ends that for good, and only then does
// CreateImagePattern hand it out.
class TCommandList : public ID2D1CommandList {
 public:
  // Null extents make the recording unbounded, so nothing drawn is clipped away.
  TCommandList() : FRecording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)) {}
  ~TCommandList() override { cairo_surface_destroy(FRecording); }
  bool Valid() const { return cairo_surface_status(FRecording) == CAIRO_STATUS_SUCCESS; }

  HRESULT Close() override {
    // Closing twice fails, and so does closing while a target still records into the list.
    if (FClosed || FRecordingNow) return D2DERR_WRONG_STATE;
    FClosed = true;
    return S_OK;
  }
  bool IsClosed() override { return FClosed; }
  cairo_pattern_t* CreateImagePattern(HRESULT& aError) override {
    if (!FClosed) {
      aError = D2DERR_WRONG_STATE;
      return nullptr;
    }
    // The pattern takes its own reference to the recording, so it stays usable if the list goes
    // away first.
    return cairo_pattern_create_for_surface(FRecording);
  }
  D2D1_RECT_F GetImageBounds() override {
    double x = 0, y = 0, w = 0, h = 0;
    // Measures what was really drawn, then turns origin and size into edges: x = 10 with w = 30
    // gives left 10 and right 40.
    cairo_recording_surface_ink_extents(FRecording, &x, &y, &w, &h);
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h)};
  }

  // Recording: only into an open list, by one context at a time.
  HRESULT BeginRecording(cairo_surface_t*& aSurface) {
    if (FClosed || FRecordingNow) return D2DERR_WRONG_STATE;
    FRecordingNow = true;
    aSurface = cairo_surface_reference(FRecording);
    return S_OK;
  }
  // Leaves the list open. A later BeginRecording hands out the same surface, so new drawing is
  // added after the old.
  void EndRecording() { FRecordingNow = false; }

 private:
  cairo_surface_t* FRecording;
  bool FClosed = false;
  bool FRecordingNow = false;
};

// Ties the list's recording state to the target: Acquire claims the list, Relinquish frees it for
// another context or for Close. The reference keeps the list alive meanwhile.
class TCommandListTarget : public ID2D1TargetSurface {
 public:
  explicit TCommandListTarget(TCommandList* aList) : FList(aList) {}
  HRESULT Acquire(cairo_surface_t*& aSurface) override { return FList->BeginRecording(aSurface); }
  void Relinquish() override { FList->EndRecording(); }
  // An unbounded recording has no pixel size, so both sides are zero.
  D2D1_SIZE_U GetPixelSize() override { return {}; }

 private:
  RefPtr<TCommandList> FList;
};

class TColorContext : public ID2D1ColorContext {
 public:
  explicit TColorContext(D2D1_COLOR_SPACE aSpace) : FSpace(aSpace) {}
  D2D1_COLOR_SPACE GetColorSpace() override { return FSpace; }

 private:
  D2D1_COLOR_SPACE FSpace;
};

// Makes contexts through the function handed in at construction, so the concrete context class
// need not be known here.
class TDevice : public ID2D1Device {
 public:
  TDevice(IDXGIDevice* aDxgiDevice, TD2DContextMaker aMakeContext)
      : FDxgiDevice(aDxgiDevice), FMakeContext(aMakeContext) {}
  HRESULT CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS aOptions,
                              RefPtr<ID2D1DeviceContext>& aDeviceContext) override {
    if (aOptions > D2D1_DEVICE_CONTEXT_OPTIONS_ENABLE_MULTITHREADED_OPTIMIZATIONS) return E_INVALIDARG;
    return FMakeContext(aDeviceContext);
  }

 private:
  RefPtr<IDXGIDevice> FDxgiDevice;
  TD2DContextMaker FMakeContext;
};

}  // namespace

RefPtr<ID2D1TargetSurface> CreateWicTargetSurface(IWICBitmap* aBitmap) {
  return RefPtr<ID2D1TargetSurface>(new TWicTargetSurface(aBitmap));
}

RefPtr<ID2D1TargetSurface> CreateDxgiTargetSurface(IDXGISurface* aSurface) {
  return RefPtr<ID2D1TargetSurface>(new TSurfaceTarget(aSurface->GetCairoSurface(), aSurface));
}

// Chooses the target by the image's real type. A null image, an effect output or a bitmap without
// the target option matches neither case and gives E_INVALIDARG.
HRESULT CreateImageTargetSurface(ID2D1Image* aImage, RefPtr<ID2D1TargetSurface>& aSurface) {
  if (auto* list = dynamic_cast<TCommandList*>(aImage)) {
    aSurface = RefPtr<ID2D1TargetSurface>(new TCommandListTarget(list));
    return S_OK;
  }
  auto* bitmap = dynamic_cast<TBitmap1*>(aImage);
  if (!bitmap || !(bitmap->GetOptions() & D2D1_BITMAP_OPTIONS_TARGET)) return E_INVALIDARG;
  aSurface = RefPtr<ID2D1TargetSurface>(new TSurfaceTarget(bitmap->GetSurface(), bitmap));
  return S_OK;
}

HRESULT CreateBitmap1Object(D2D1_SIZE_U aSize, const void* aSourceData, uint32_t aPitch,
                            const D2D1_BITMAP_PROPERTIES1& aProperties, RefPtr<ID2D1Bitmap1>& aBitmap) {
  // Has to come before the constructor, which takes the options as they are.
  if (const HRESULT hr = CheckBitmapProperties(aProperties); FAILED(hr)) return hr;
  // Bounding the sides first also keeps the 32-bit product aSize.width * 4 below from wrapping.
  if (aSize.width == 0 || aSize.height == 0 || aSize.width > kMaxSide || aSize.height > kMaxSide) return E_INVALIDARG;
  // A row must fit in the pitch: 100 pixels need at least 400 bytes. Without source data the pitch
  // is ignored, and the bitmap keeps the transparent pixels of a new cairo surface.
  if (aSourceData && aPitch < aSize.width * 4) return E_INVALIDARG;
  auto bitmap = RefPtr<TBitmap1>(new TBitmap1(aSize.width, aSize.height, aProperties));
  if (!bitmap->Valid()) return E_OUTOFMEMORY;
  if (aSourceData) {
    cairo_surface_t* s = bitmap->GetSurface();
    cairo_surface_flush(s);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(s));
    uint8_t* target = cairo_image_surface_get_data(s);
    // Copies row by row because the two strides may differ. With a width of 100 and a pitch of
    // 512, row 2 is read from byte 1024 and 400 bytes are taken.
    for (uint32_t y = 0; y < aSize.height; ++y)
      std::memcpy(target + y * stride, static_cast<const uint8_t*>(aSourceData) + size_t{y} * aPitch,
                  size_t{aSize.width} * 4);
    // The rows were written behind cairo's back; this makes it read them afresh.
    cairo_surface_mark_dirty(s);
  }
  aBitmap = bitmap;
  return S_OK;
}

HRESULT CreateSharedBitmapObject(IDXGISurface* aSurface, const D2D1_BITMAP_PROPERTIES1* aProperties,
                                 RefPtr<ID2D1Bitmap1>& aBitmap) {
  if (!aSurface) return E_INVALIDARG;
  D2D1_BITMAP_PROPERTIES1 props;
  if (aProperties) props = *aProperties;
  if (const HRESULT hr = CheckBitmapProperties(props); FAILED(hr)) return hr;
  d3d11::DXGI_SURFACE_DESC desc;
  aSurface->GetDesc(desc);
  // The properties were checked above, but the surface has a format of its own, which must match
  // the pixels cairo works with.
  if (desc.Format != d3d11::DXGI_FORMAT_B8G8R8A8_UNORM) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  // Shares the surface's pixels instead of copying them, so drawing through either one shows in
  // both.
  aBitmap = RefPtr<ID2D1Bitmap1>(new TBitmap1(aSurface, props));
  return S_OK;
}

HRESULT CreateCommandListObject(RefPtr<ID2D1CommandList>& aCommandList) {
  auto list = RefPtr<TCommandList>(new TCommandList);
  // cairo reports a failed creation through the surface's status, not through a null pointer.
  if (!list->Valid()) return E_OUTOFMEMORY;
  aCommandList = list;
  return S_OK;
}

HRESULT CreateColorContextObject(D2D1_COLOR_SPACE aSpace, RefPtr<ID2D1ColorContext>& aColorContext) {
  if (aSpace != D2D1_COLOR_SPACE_SRGB && aSpace != D2D1_COLOR_SPACE_SCRGB) return E_INVALIDARG;
  aColorContext = RefPtr<ID2D1ColorContext>(new TColorContext(aSpace));
  return S_OK;
}

// Direct2D draws in B8G8R8A8: the Direct3D 11 device must have been made
// with BGRA support (Direct3D 10 devices are made with it by the callers).
HRESULT CreateDeviceObject(IDXGIDevice* aDxgiDevice, TD2DContextMaker aMakeContext, RefPtr<ID2D1Device>& aDevice) {
  if (!aDxgiDevice) return E_INVALIDARG;
  // A device that is not an ID3D11Device makes the cast null and skips the flag test.
  if (auto* device11 = dynamic_cast<d3d11::ID3D11Device*>(aDxgiDevice);
      device11 && !(device11->GetCreationFlags() & d3d11::D3D11_CREATE_DEVICE_BGRA_SUPPORT))
    return E_INVALIDARG;
  aDevice = RefPtr<ID2D1Device>(new TDevice(aDxgiDevice, aMakeContext));
  return S_OK;
}

}  // namespace vekt::platform::d2d
