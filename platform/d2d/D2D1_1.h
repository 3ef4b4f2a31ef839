#pragma once
// The Direct2D 1.1 subset the Direct3D contexts call: a device on a DXGI
// device, device contexts that draw into bitmaps or record command lists,
// bitmaps with options (targets, CPU-readable copies, bitmaps sharing a
// texture's surface), images drawn with DrawImage, and the built-in effects
// the contexts use so far (affine transform, scale, premultiply,
// unpremultiply, colour management), evaluated on the CPU when drawn.
//
// Every render target of this layer is a device context as well, as on the
// platform.

#include <cstdint>

#include "platform/d2d/D2D1.h"
#include "platform/d3d11/DXGI.h"

namespace vekt::platform::gdi {
class IPrintDocumentPackageTarget;
}

namespace vekt::platform::d2d {

class ID2D1PrintControl;
struct D2D1_PRINT_CONTROL_PROPERTIES;

using d3d11::DXGI_FORMAT;
using d3d11::IDXGIDevice;
using d3d11::IDXGISurface;

enum D2D1_BITMAP_OPTIONS : uint32_t {
  D2D1_BITMAP_OPTIONS_NONE = 0,
  D2D1_BITMAP_OPTIONS_TARGET = 1,
  D2D1_BITMAP_OPTIONS_CANNOT_DRAW = 2,
  D2D1_BITMAP_OPTIONS_CPU_READ = 4,
  D2D1_BITMAP_OPTIONS_GDI_COMPATIBLE = 8
};
enum D2D1_MAP_OPTIONS : uint32_t {
  D2D1_MAP_OPTIONS_NONE = 0,
  D2D1_MAP_OPTIONS_READ = 1,
  D2D1_MAP_OPTIONS_WRITE = 2,
  D2D1_MAP_OPTIONS_DISCARD = 4
};
enum D2D1_DEVICE_CONTEXT_OPTIONS : uint32_t {
  D2D1_DEVICE_CONTEXT_OPTIONS_NONE = 0,
  D2D1_DEVICE_CONTEXT_OPTIONS_ENABLE_MULTITHREADED_OPTIMIZATIONS = 1
};
enum D2D1_INTERPOLATION_MODE : uint32_t {
  D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
  D2D1_INTERPOLATION_MODE_LINEAR = 1,
  D2D1_INTERPOLATION_MODE_CUBIC = 2
};
enum D2D1_PROPERTY_TYPE : uint32_t {
  D2D1_PROPERTY_TYPE_BOOL = 2,
  D2D1_PROPERTY_TYPE_UINT32 = 3,
  D2D1_PROPERTY_TYPE_INT32 = 4,
  D2D1_PROPERTY_TYPE_FLOAT = 5,
  D2D1_PROPERTY_TYPE_VECTOR2 = 6,
  D2D1_PROPERTY_TYPE_VECTOR3 = 7,
  D2D1_PROPERTY_TYPE_VECTOR4 = 8,
  D2D1_PROPERTY_TYPE_BLOB = 9,
  D2D1_PROPERTY_TYPE_ENUM = 11,
  D2D1_PROPERTY_TYPE_MATRIX_3X2 = 14,
  D2D1_PROPERTY_TYPE_MATRIX_5X4 = 17,
  D2D1_PROPERTY_TYPE_COLOR_CONTEXT = 18
};

// Effects by class identifier: the transforms, crop and flood are built
// in; the others exist once an implementation is registered for them
// (D2D1EffectModel.h).
enum D2D1_EFFECT_CLSID : uint32_t {
  CLSID_D2D12DAffineTransform,
  CLSID_D2D1Scale,
  CLSID_D2D1Premultiply,
  CLSID_D2D1UnPremultiply,
  CLSID_D2D1ColorManagement,
  CLSID_D2D1Crop,
  CLSID_D2D1Flood,
  CLSID_D2D1Blend,
  CLSID_D2D1Composite,
  CLSID_D2D1ArithmeticComposite,
  CLSID_D2D1ColorMatrix,
  CLSID_D2D1HueRotation,
  CLSID_D2D1Saturation,
  CLSID_D2D1LuminanceToAlpha,
  CLSID_D2D1ConvolveMatrix,
  CLSID_D2D1TableTransfer,
  CLSID_D2D1DiscreteTransfer,
  CLSID_D2D1GammaTransfer,
  CLSID_D2D1LinearTransfer,
  CLSID_D2D1DisplacementMap,
  CLSID_D2D1GaussianBlur,
  CLSID_D2D1DirectionalBlur,
  CLSID_D2D1Morphology,
  CLSID_D2D1DistantDiffuse,
  CLSID_D2D1DistantSpecular,
  CLSID_D2D1PointDiffuse,
  CLSID_D2D1PointSpecular,
  CLSID_D2D1SpotDiffuse,
  CLSID_D2D1SpotSpecular,
  CLSID_D2D1Turbulence
};
enum D2D1_2DAFFINETRANSFORM_PROP : uint32_t {
  D2D1_2DAFFINETRANSFORM_PROP_INTERPOLATION_MODE = 0,
  D2D1_2DAFFINETRANSFORM_PROP_TRANSFORM_MATRIX = 2
};
enum D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE : uint32_t {
  D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
  D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_LINEAR = 1,
  D2D1_2DAFFINETRANSFORM_INTERPOLATION_MODE_CUBIC = 2
};
enum D2D1_SCALE_PROP : uint32_t {
  D2D1_SCALE_PROP_SCALE = 0,
  D2D1_SCALE_PROP_CENTER_POINT = 1,
  D2D1_SCALE_PROP_INTERPOLATION_MODE = 2
};
enum D2D1_SCALE_INTERPOLATION_MODE : uint32_t {
  D2D1_SCALE_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
  D2D1_SCALE_INTERPOLATION_MODE_LINEAR = 1,
  D2D1_SCALE_INTERPOLATION_MODE_CUBIC = 2
};
enum D2D1_COLORMANAGEMENT_PROP : uint32_t {
  D2D1_COLORMANAGEMENT_PROP_SOURCE_COLOR_CONTEXT = 0,
  D2D1_COLORMANAGEMENT_PROP_DESTINATION_COLOR_CONTEXT = 2,
  D2D1_COLORMANAGEMENT_PROP_ALPHA_MODE = 4
};
enum D2D1_COLORMANAGEMENT_ALPHA_MODE : uint32_t {
  D2D1_COLORMANAGEMENT_ALPHA_MODE_PREMULTIPLIED = 1,
  D2D1_COLORMANAGEMENT_ALPHA_MODE_STRAIGHT = 2
};
// Effects that do not exist here.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
// A property index the effect lacks, or a value of the wrong type or size.
inline constexpr HRESULT D2DERR_INVALID_PROPERTY = static_cast<HRESULT>(0x88990029u);

struct D2D1_PIXEL_FORMAT {
  DXGI_FORMAT format = d3d11::DXGI_FORMAT_UNKNOWN;
  D2D1_ALPHA_MODE alphaMode = D2D1_ALPHA_MODE_UNKNOWN;
};
struct D2D1_MAPPED_RECT {
  uint32_t pitch = 0;
  uint8_t* bits = nullptr;
};
struct D2D_VECTOR_2F { float x = 0, y = 0; };
struct D2D_VECTOR_3F { float x = 0, y = 0, z = 0; };
struct D2D_VECTOR_4F { float x = 0, y = 0, z = 0, w = 0; };

class ID2D1ColorContext : public virtual IInterface {
 public:
  virtual D2D1_COLOR_SPACE GetColorSpace() = 0;
};

struct D2D1_BITMAP_PROPERTIES1 {
  D2D1_PIXEL_FORMAT pixelFormat;
  float dpiX = 96, dpiY = 96;
  uint32_t bitmapOptions = D2D1_BITMAP_OPTIONS_NONE;
  ID2D1ColorContext* colorContext = nullptr;
};

// Bitmaps with options. Only CPU-read bitmaps map (for reading); bitmaps
// that cannot be drawn are not drawn; only target bitmaps are drawn into.
class ID2D1Bitmap1 : public virtual ID2D1Bitmap {
 public:
  virtual uint32_t GetOptions() = 0;
  // The size in device-independent pixels (pixels at the bitmap's DPI).
  virtual D2D1_SIZE_F GetSize() = 0;
  virtual void GetDpi(float& aDpiX, float& aDpiY) = 0;
  virtual HRESULT Map(uint32_t aOptions, D2D1_MAPPED_RECT& aMapped) = 0;
  virtual HRESULT Unmap() = 0;
  // The texture surface the bitmap shares, if any.
  virtual HRESULT GetDxgiSurface(RefPtr<IDXGISurface>& aSurface) = 0;
};

// Drawing recorded once and replayed: open while a device context records
// into it, closed by Close, then drawn any number of times. A closed list
// is never recorded into again; an open one is not drawn.
class ID2D1CommandList : public virtual ID2D1Image {
 public:
  virtual HRESULT Close() = 0;
  virtual bool IsClosed() = 0;
};

class ID2D1Effect : public virtual IInterface {
 public:
  virtual void SetInput(uint32_t aIndex, ID2D1Image* aInput, bool aInvalidate = true) = 0;
  virtual uint32_t GetInputCount() = 0;
  virtual HRESULT SetValue(uint32_t aIndex, D2D1_PROPERTY_TYPE aType, const void* aData, uint32_t aDataSize) = 0;
  virtual HRESULT SetValue(uint32_t aIndex, ID2D1ColorContext* aColorContext) = 0;
  // The image the effect computes from its inputs when it is drawn.
  virtual void GetOutput(RefPtr<ID2D1Image>& aOutput) = 0;
};

class ID2D1DeviceContext : public virtual ID2D1RenderTarget {
 public:
  virtual HRESULT CreateBitmap(D2D1_SIZE_U aSize, const void* aSourceData, uint32_t aPitch,
                               const D2D1_BITMAP_PROPERTIES1& aProperties, RefPtr<ID2D1Bitmap1>& aBitmap) = 0;
  // A bitmap on the pixels of a texture's surface (no copy).
  virtual HRESULT CreateSharedBitmap(IDXGISurface* aSurface, const D2D1_BITMAP_PROPERTIES1* aProperties,
                                     RefPtr<ID2D1Bitmap1>& aBitmap) = 0;
  virtual HRESULT CreateCommandList(RefPtr<ID2D1CommandList>& aCommandList) = 0;
  virtual HRESULT CreateEffect(D2D1_EFFECT_CLSID aEffectId, RefPtr<ID2D1Effect>& aEffect) = 0;
  virtual HRESULT CreateColorContext(D2D1_COLOR_SPACE aSpace, const uint8_t* aProfile, uint32_t aProfileSize,
                                     RefPtr<ID2D1ColorContext>& aColorContext) = 0;
  // What BeginDraw draws into: a target bitmap or an open command list
  // (null: nothing, and drawing fails).
  virtual void SetTarget(ID2D1Image* aImage) = 0;
  virtual void GetTarget(RefPtr<ID2D1Image>& aImage) = 0;
  // Draws aImageRect of the image (all of it when null) with its top-left
  // corner at aTargetOffset, under the current transform.
  virtual void DrawImage(ID2D1Image* aImage, const D2D1_POINT_2F* aTargetOffset, const D2D1_RECT_F* aImageRect,
                         D2D1_INTERPOLATION_MODE aInterpolationMode, D2D1_COMPOSITE_MODE aCompositeMode) = 0;
};

class ID2D1Device : public virtual IInterface {
 public:
  virtual HRESULT CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS aOptions,
                                      RefPtr<ID2D1DeviceContext>& aDeviceContext) = 0;
  // A print control writing pages to aTarget (platform/d2d/D2D1PrintControl.h).
  HRESULT CreatePrintControl(IWICImagingFactory* aWicFactory, gdi::IPrintDocumentPackageTarget* aTarget,
                             const D2D1_PRINT_CONTROL_PROPERTIES* aProperties,
                             RefPtr<ID2D1PrintControl>& aPrintControl);
};

class ID2D1Factory1 : public virtual ID2D1Factory {
 public:
  // A Direct2D device on a Direct3D device made with BGRA support.
  virtual HRESULT CreateDevice(IDXGIDevice* aDxgiDevice, RefPtr<ID2D1Device>& aDevice) = 0;
  // A render target drawing into a texture's surface.
  virtual HRESULT CreateDxgiSurfaceRenderTarget(IDXGISurface* aSurface,
                                                const D2D1_RENDER_TARGET_PROPERTIES& aProperties,
                                                RefPtr<ID2D1RenderTarget>& aRenderTarget) = 0;
};

}  // namespace vekt::platform::d2d

#include "platform/d2d/D2D1EffectProperties.h"
