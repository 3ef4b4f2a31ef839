#pragma once
// The Direct2D contexts that draw on a Direct3D device, and the objects the
// family shares between the device and Direct2D: the DXGI device and
// factory, the Direct2D device and a shared device context (or, where
// Direct2D 1.1 is missing, a render target on a 1 x 1 texture). Only one
// Direct3D variant is meant to be active in a process. The Direct3D 10 and
// 10.1 variants make their devices but have no target class.

#include <cstdint>

#include "platform/d2d/D2D1_1.h"
#include "platform/d3d11/D3D11.h"
#include "platform/gdi/ComStream.h"
#include "platform/gdi/DevMode.h"
#include "platform/gdi/GlobalMemory.h"
#include "windows/Render/ContextD2D.h"

namespace vekt {

namespace d3d11 = platform::d3d11;

enum TDirect3DLevel : uint8_t { d3dlUndetermined, d3dlUnsupported, d3dlDirect3D10, d3dlDirect3D10_1, d3dlDirect3D11 };
enum TDirect3DSupport : uint8_t {
  d3dsUndetermined,
  d3dsDirect3D10Legacy,
  d3dsDirect3D10,
  d3dsDirect3D10_1,
  d3dsDirect3D11
};

// A texture of the variant's device (size, usage, bind and CPU flags) seen
// through the Direct3D 10 interface.
using TCreateTexture2D = d2d::HRESULT (*)(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                          uint32_t aBindFlags, uint32_t aCPUAccessFlags,
                                          RefPtr<d3d11::ID3D10Texture2D>& aTexture);

// The class methods of a Direct3D variant that the family's shared set-up
// calls.
struct TDirect3DClass {
  d2d::HRESULT (*CreateDevice)();
  void (*AcquireDXGIFactory)();
  void (*DestroyDirect3DDevice)();
  TCreateTexture2D CreateTexture2D;
};

class TSVGContextD2d3D : public TSVGContextD2D {
 public:
  using TSVGContextD2D::TSVGContextD2D;

  // The family's shared objects; empty until a variant's IsSupported.
  static RefPtr<d3d11::IDXGIDevice> GetDXGIDevice();
  static RefPtr<d3d11::IDXGIFactory> GetDXGIFactory();
  static RefPtr<d2d::ID2D1Device> GetDirect2DDevice();
  static RefPtr<d2d::ID2D1DeviceContext> GetSharedDeviceContext();
  // The fallback render target where Direct2D 1.1 is missing.
  static RefPtr<d2d::ID2D1RenderTarget> GetSharedRenderTarget();
  static uint32_t GetDeviceFlags();
  static d3d11::D3D_FEATURE_LEVEL GetFeatureLevel();
  static TDirect3DLevel GetDirect3DLevel();
  static TDirect3DSupport GetDirect3DSupport();

  // aClass's DXGI objects, the Direct2D and imaging factories (after the
  // class's CreateDevice), then CreateSharedDirect2dTarget. Raises
  // ESvgRcD2dException when the Direct2D objects cannot be made.
  static void SharedResourcesCreate(const TDirect3DClass& aClass);
  // Releases the shared texture, device context, Direct2D device, DXGI
  // factory and device, then aClass's device, then the factories.
  static void SharedResourcesDestroy(const TDirect3DClass& aClass);
  static void CreateSharedDirect2dTarget(TCreateTexture2D aCreateTexture2D);

  // The print ticket of aSize bytes of aDevMode for the printer aDevice,
  // in a new stream; raises ESvgRcD2dException when a step fails.
  static bool GetPrintTicketFromDevMode(const std::string& aDevice, const gdi::DEVMODEW* aDevMode, int aSize,
                                        RefPtr<gdi::IStream>& aStream);
  // A print job on the printer aDevice (a PDF file path, platform/gdi),
  // null when the printer cannot be opened. aDeviceMode is a DEVMODE block:
  // a job keeps it locked until the job goes; without a job it is unlocked
  // again. Raises ESvgRcD2dException when a step fails, and the general
  // exception "Print job canceled" when the job is cancelled as it starts.
  static RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                             gdi::HGLOBAL aDeviceMode, TSVGBufferQuality aQuality,
                                             TSVGTextFormattingOptions aTextFormattingOptions);
  static RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                             gdi::DEVMODEW* aDevMode, TSVGBufferQuality aQuality,
                                             TSVGTextFormattingOptions aTextFormattingOptions);

 protected:
  // What the variant's device answers: its DXGI device, adapter and
  // factory; failures leave them empty.
  static void AcquireDXGIObjects(IInterface* aDevice);
  static void RecordDevice(uint32_t aFlags, d3d11::D3D_FEATURE_LEVEL aLevel, TDirect3DLevel aDirect3DLevel,
                           TDirect3DSupport aSupport);
  // Makes the variant's device and the shared resources with every
  // floating-point exception masked, restoring the caller's floating-point
  // environment afterwards; false when the device cannot be made.
  static bool CreateDeviceAndSharedResources(const TDirect3DClass& aClass);
  static RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                             gdi::DEVMODEW* aDevMode, gdi::HGLOBAL aDeviceMode,
                                             TSVGBufferQuality aQuality,
                                             TSVGTextFormattingOptions aTextFormattingOptions);

  virtual const TDirect3DClass& Direct3DClass() const = 0;
  void SharedResourcesCreate() override { SharedResourcesCreate(Direct3DClass()); }
  void SharedResourcesDestroy() override { SharedResourcesDestroy(Direct3DClass()); }
};

// Makes its device but no target: not selected by any factory.
class TSVGContextD2d3D10 : public TSVGContextD2d3D {
 public:
  using TSVGContextD2d3D::TSVGContextD2d3D;
  static TSVGRenderContextCapabilities Capabilities() { return {rccClipRect, rccDrawText, rccPrintJob}; }
  // Hardware, else WARP; records level d3dlDirect3D10, support
  // d3dsDirect3D10Legacy.
  static d2d::HRESULT CreateDevice();
  static bool IsSupported();
  static void AcquireDXGIFactory();
  static void DestroyDirect3DDevice();
  static d2d::HRESULT CreateTexture2D(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                      uint32_t aBindFlags, uint32_t aCPUAccessFlags,
                                      RefPtr<d3d11::ID3D10Texture2D>& aTexture);
  static RefPtr<d3d11::ID3D10Device> GetDevice();
  static const TDirect3DClass& Class();

 protected:
  const TDirect3DClass& Direct3DClass() const override { return Class(); }
};

class TSVGContextD2d3D10_1 : public TSVGContextD2d3D {
 public:
  using TSVGContextD2d3D::TSVGContextD2d3D;
  static TSVGRenderContextCapabilities Capabilities() { return {rccClipRect, rccDrawText, rccPrintJob}; }
  // Feature level 10_1 on hardware, else WARP; then 10_0 the same way.
  static d2d::HRESULT CreateDevice();
  static bool IsSupported();
  static void AcquireDXGIFactory();
  static void DestroyDirect3DDevice();
  static d2d::HRESULT CreateTexture2D(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                      uint32_t aBindFlags, uint32_t aCPUAccessFlags,
                                      RefPtr<d3d11::ID3D10Texture2D>& aTexture);
  static RefPtr<d3d11::ID3D10Device1> GetDevice();
  static const TDirect3DClass& Class();

 protected:
  const TDirect3DClass& Direct3DClass() const override { return Class(); }
};

}  // namespace vekt
