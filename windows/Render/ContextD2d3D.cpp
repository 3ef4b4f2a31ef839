/*
 * Sets up and tears down what a Direct3D device and Direct2D share in a process, and supplies the
 * Direct3D 10 and 10.1 devices behind it. A variant's IsSupported hands its function table to
 * CreateDeviceAndSharedResources, which makes the device, reads its DXGI objects, then makes the
 * Direct2D factories and target. Results land in two function-local singletons, one for the family
 * and one for the two Direct3D 10 devices, each behind its own mutex. The mutexes are not
 * recursive and are never held together here, so a getter must not be called while a guard on its
 * singleton is in scope.
 */
#include "windows/Render/ContextD2d3D.h"

#include <cfenv>
#include <mutex>

namespace vekt {

namespace {

// Members are destroyed in reverse order of declaration, so at process exit the texture goes first
// and the DXGI device last, the same order that SharedResourcesDestroy follows. Keep to it when
// adding a member.
struct TFamilyShared {
  std::mutex Lock;
  RefPtr<d3d11::IDXGIDevice> DXGIDevice;
  RefPtr<d3d11::IDXGIFactory> DXGIFactory;
  RefPtr<d2d::ID2D1Device> Direct2DDevice;
  RefPtr<d2d::ID2D1DeviceContext> DeviceContext;
  RefPtr<d2d::ID2D1RenderTarget> RenderTarget;
  RefPtr<d3d11::ID3D10Texture2D> Texture;
  uint32_t Flags = 0;
  d3d11::D3D_FEATURE_LEVEL FeatureLevel = d3d11::D3D_FEATURE_LEVEL_9_1;
  TDirect3DLevel Level = d3dlUndetermined;
  TDirect3DSupport Support = d3dsUndetermined;
};

// The static is built on first use, and the language makes that first call thread-safe; the mutex
// inside guards only the members.
TFamilyShared& Family() {
  static TFamilyShared shared;
  return shared;
}

// The two variants keep their devices in separate fields under one lock, so destroying one device
// leaves the other in place.
struct TDevice10Shared {
  std::mutex Lock;
  RefPtr<d3d11::ID3D10Device> Device;
  RefPtr<d3d11::ID3D10Device1> Device1;
};

TDevice10Shared& Devices10() {
  static TDevice10Shared shared;
  return shared;
}

// Takes a pointer to member so that one locked read serves each RefPtr field. The returned copy is
// made before guard unlocks, so the caller has its own pointer even if SharedResourcesDestroy
// clears the field right after.
template <class T>
RefPtr<T> Read(RefPtr<T> TFamilyShared::*aMember) {
  std::lock_guard<std::mutex> guard(Family().Lock);
  return Family().*aMember;
}

d3d11::D3D11_TEXTURE2D_DESC TextureDesc(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                        uint32_t aBindFlags, uint32_t aCPUAccessFlags) {
  d3d11::D3D11_TEXTURE2D_DESC desc;
  desc.Width = aWidth;
  desc.Height = aHeight;
  desc.Usage = aUsage;
  desc.BindFlags = aBindFlags;
  desc.CPUAccessFlags = aCPUAccessFlags;
  return desc;
}

}  // namespace

RefPtr<d3d11::IDXGIDevice> TSVGContextD2d3D::GetDXGIDevice() { return Read(&TFamilyShared::DXGIDevice); }
RefPtr<d3d11::IDXGIFactory> TSVGContextD2d3D::GetDXGIFactory() { return Read(&TFamilyShared::DXGIFactory); }
RefPtr<d2d::ID2D1Device> TSVGContextD2d3D::GetDirect2DDevice() { return Read(&TFamilyShared::Direct2DDevice); }
RefPtr<d2d::ID2D1DeviceContext> TSVGContextD2d3D::GetSharedDeviceContext() {
  return Read(&TFamilyShared::DeviceContext);
}
RefPtr<d2d::ID2D1RenderTarget> TSVGContextD2d3D::GetSharedRenderTarget() { return Read(&TFamilyShared::RenderTarget); }

// Each getter locks on its own, so two calls in a row can straddle a RecordDevice and describe
// different devices.
uint32_t TSVGContextD2d3D::GetDeviceFlags() {
  std::lock_guard<std::mutex> guard(Family().Lock);
  return Family().Flags;
}

d3d11::D3D_FEATURE_LEVEL TSVGContextD2d3D::GetFeatureLevel() {
  std::lock_guard<std::mutex> guard(Family().Lock);
  return Family().FeatureLevel;
}

TDirect3DLevel TSVGContextD2d3D::GetDirect3DLevel() {
  std::lock_guard<std::mutex> guard(Family().Lock);
  return Family().Level;
}

TDirect3DSupport TSVGContextD2d3D::GetDirect3DSupport() {
  std::lock_guard<std::mutex> guard(Family().Lock);
  return Family().Support;
}

void TSVGContextD2d3D::RecordDevice(uint32_t aFlags, d3d11::D3D_FEATURE_LEVEL aLevel, TDirect3DLevel aDirect3DLevel,
                                    TDirect3DSupport aSupport) {
  std::lock_guard<std::mutex> guard(Family().Lock);
  Family().Flags = aFlags;
  Family().FeatureLevel = aLevel;
  Family().Level = aDirect3DLevel;
  Family().Support = aSupport;
}

void TSVGContextD2d3D::AcquireDXGIObjects(IInterface* aDevice) {
  RefPtr<d3d11::IDXGIDevice> device(dynamic_cast<d3d11::IDXGIDevice*>(aDevice));
  RefPtr<d3d11::IDXGIAdapter> adapter;
  RefPtr<d3d11::IDXGIFactory> factory;
  // Each step needs the one before it: a null device, a failed GetAdapter or a null adapter leaves
  // factory null.
  if (device && d2d::SUCCEEDED(device->GetAdapter(adapter)) && adapter) adapter->GetParent(factory);
  // The queries above run unlocked; only the two stores are guarded. Nulls are stored as well, so
  // a failed query replaces what an earlier device left.
  std::lock_guard<std::mutex> guard(Family().Lock);
  Family().DXGIDevice = device;
  Family().DXGIFactory = factory;
}

bool TSVGContextD2d3D::CreateDeviceAndSharedResources(const TDirect3DClass& aClass) {
  std::fenv_t saved;
  std::feholdexcept(&saved);
  struct TRestore {
    std::fenv_t& Saved;
    // Runs on each way out, including an exception raised by SharedResourcesCreate. fesetenv also
    // puts back the saved status flags, so flags raised in between are dropped.
    ~TRestore() { std::fesetenv(&Saved); }
  } restore{saved};
  // Comes first so that AcquireDXGIFactory in SharedResourcesCreate finds a device to query. False
  // stands for this step only; failing to make the Direct2D objects raises instead.
  if (d2d::FAILED(aClass.CreateDevice())) return false;
  SharedResourcesCreate(aClass);
  return true;
}

void TSVGContextD2d3D::SharedResourcesCreate(const TDirect3DClass& aClass) {
  aClass.AcquireDXGIFactory();
  // Returns S_OK at once when the device exists, as it does when the call comes from
  // CreateDeviceAndSharedResources.
  if (d2d::FAILED(aClass.CreateDevice())) return;
  // Has to precede the target, because CreateSharedDirect2dTarget starts from GetSharedFactory().
  CreateSharedFactories();
  CreateSharedDirect2dTarget(aClass.CreateTexture2D);
}

void TSVGContextD2d3D::SharedResourcesDestroy(const TDirect3DClass& aClass) {
  {
    std::lock_guard<std::mutex> guard(Family().Lock);
    TFamilyShared& f = Family();
    f.Texture = nullptr;
    f.RenderTarget = nullptr;
    f.DeviceContext = nullptr;
    f.Direct2DDevice = nullptr;
    f.DXGIFactory = nullptr;
    f.DXGIDevice = nullptr;
  }
  // The family's lock is released by now, so the variant can take the lock of its own singleton
  // without nesting the two.
  aClass.DestroyDirect3DDevice();
  DestroySharedFactories();
}

void TSVGContextD2d3D::CreateSharedDirect2dTarget(TCreateTexture2D aCreateTexture2D) {
  RefPtr<d2d::ID2D1Factory> factory = GetSharedFactory();
  // With Direct2D 1.1 the device context is built straight on the DXGI device, and
  // aCreateTexture2D is not called.
  if (auto* factory1 = dynamic_cast<d2d::ID2D1Factory1*>(factory.get())) {
    RefPtr<d2d::ID2D1Device> device;
    RefPtr<d2d::ID2D1DeviceContext> context;
    // GetDXGIDevice() locks the family's mutex itself, so the guard is taken only after both
    // objects exist. A failure raises before the stores and leaves the fields as they were.
    CheckD2dResult(factory1->CreateDevice(GetDXGIDevice().get(), device),
                   "CreateDevice failed in CreateDirect2DFactory", true);
    CheckD2dResult(
        device->CreateDeviceContext(d2d::D2D1_DEVICE_CONTEXT_OPTIONS_ENABLE_MULTITHREADED_OPTIMIZATIONS, context),
        "CreateDeviceContext failed in CreateDirect2DFactory", true);
    std::lock_guard<std::mutex> guard(Family().Lock);
    Family().Direct2DDevice = device;
    Family().DeviceContext = context;
    return;
  }
  RefPtr<d3d11::ID3D10Texture2D> texture;
  CheckD2dResult(aCreateTexture2D(1, 1, d3d11::D3D11_USAGE_DEFAULT,
                                  d3d11::D3D11_BIND_SHADER_RESOURCE | d3d11::D3D11_BIND_RENDER_TARGET, 0, texture),
                 "CreateTexture2D failed in CreateDirect2DFactory", true);
  // This is another interface of the same object, not a reference of its own; texture keeps it
  // alive.
  auto* surface = dynamic_cast<d3d11::IDXGISurface*>(texture.get());
  auto* factoryDxgi = dynamic_cast<d2d::ID2D1Factory1*>(factory.get());
  RefPtr<d2d::ID2D1RenderTarget> target;
  // A missing interface becomes E_NOTIMPL, so it raises through the same path as a failed call.
  CheckD2dResult(surface && factoryDxgi
                     ? factoryDxgi->CreateDxgiSurfaceRenderTarget(surface, d2d::D2D1_RENDER_TARGET_PROPERTIES{0, 0},
                                                                  target)
                     : d2d::E_NOTIMPL,
                 "CreateDxgiSurfaceRenderTarget failed in CreateDirect2DFactory", true);
  std::lock_guard<std::mutex> guard(Family().Lock);
  Family().Texture = texture;
  Family().RenderTarget = target;
}

// Direct3D 10.

d2d::HRESULT TSVGContextD2d3D10::CreateDevice() {
  if (GetDevice()) return d2d::S_OK;
  const uint32_t flags = d3d11::D3D10_CREATE_DEVICE_BGRA_SUPPORT;
  RefPtr<d3d11::ID3D10Device> device;
  d2d::HRESULT hr = d3d11::D3D10CreateDevice(nullptr, d3d11::D3D_DRIVER_TYPE_HARDWARE, nullptr, flags,
                                             d3d11::D3D10_SDK_VERSION, device);
  // WARP is the software rasterizer, tried only after hardware fails. If both fail, the caller
  // gets WARP's error and nothing is stored or recorded.
  if (d2d::FAILED(hr))
    hr = d3d11::D3D10CreateDevice(nullptr, d3d11::D3D_DRIVER_TYPE_WARP, nullptr, flags, d3d11::D3D10_SDK_VERSION,
                                  device);
  if (d2d::FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> guard(Devices10().Lock);
    Devices10().Device = device;
  }
  // D3D10CreateDevice takes no feature level, so 10_0 is recorded as a constant.
  RecordDevice(flags, d3d11::D3D_FEATURE_LEVEL_10_0, d3dlDirect3D10, d3dsDirect3D10Legacy);
  return hr;
}

bool TSVGContextD2d3D10::IsSupported() { return GetDevice() || CreateDeviceAndSharedResources(Class()); }

void TSVGContextD2d3D10::AcquireDXGIFactory() { AcquireDXGIObjects(GetDevice().get()); }

void TSVGContextD2d3D10::DestroyDirect3DDevice() {
  std::lock_guard<std::mutex> guard(Devices10().Lock);
  Devices10().Device = nullptr;
}

d2d::HRESULT TSVGContextD2d3D10::CreateTexture2D(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                                 uint32_t aBindFlags, uint32_t aCPUAccessFlags,
                                                 RefPtr<d3d11::ID3D10Texture2D>& aTexture) {
  // The local copy keeps the device for the length of the call even if DestroyDirect3DDevice runs
  // meanwhile. Without a device aTexture is left untouched.
  RefPtr<d3d11::ID3D10Device> device = GetDevice();
  if (!device) return d2d::E_FAIL;
  return device->CreateTexture2D(TextureDesc(aWidth, aHeight, aUsage, aBindFlags, aCPUAccessFlags), nullptr, aTexture);
}

RefPtr<d3d11::ID3D10Device> TSVGContextD2d3D10::GetDevice() {
  std::lock_guard<std::mutex> guard(Devices10().Lock);
  return Devices10().Device;
}

const TDirect3DClass& TSVGContextD2d3D10::Class() {
  // The table holds only pointers to static methods and lives as long as the program, so callers
  // may keep the reference.
  static constexpr TDirect3DClass kClass{CreateDevice, AcquireDXGIFactory, DestroyDirect3DDevice, CreateTexture2D};
  return kClass;
}

// Direct3D 10.1.

d2d::HRESULT TSVGContextD2d3D10_1::CreateDevice() {
  if (GetDevice()) return d2d::S_OK;
  const uint32_t flags = d3d11::D3D10_CREATE_DEVICE_BGRA_SUPPORT;
  RefPtr<d3d11::ID3D10Device1> device;
  d2d::HRESULT hr = d2d::E_FAIL;
  d3d11::D3D_FEATURE_LEVEL level = d3d11::D3D_FEATURE_LEVEL_10_1;
  for (const d3d11::D3D_FEATURE_LEVEL tried : {d3d11::D3D_FEATURE_LEVEL_10_1, d3d11::D3D_FEATURE_LEVEL_10_0}) {
    // The level is the outer loop, so WARP at 10_1 is preferred to hardware at 10_0. This break
    // leaves only the driver loop; the second test of hr ends the outer one.
    for (const d3d11::D3D_DRIVER_TYPE driver : {d3d11::D3D_DRIVER_TYPE_HARDWARE, d3d11::D3D_DRIVER_TYPE_WARP}) {
      hr = d3d11::D3D10CreateDevice1(nullptr, driver, nullptr, flags, tried, d3d11::D3D10_1_SDK_VERSION, device);
      if (d2d::SUCCEEDED(hr)) break;
    }
    // Set after each round, so on success it names the level that worked.
    level = tried;
    if (d2d::SUCCEEDED(hr)) break;
  }
  if (d2d::FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> guard(Devices10().Lock);
    Devices10().Device1 = device;
  }
  // A device that got only 10_0 through this API is recorded as d3dsDirect3D10, apart from the
  // d3dsDirect3D10Legacy of the plain Direct3D 10 variant.
  if (level == d3d11::D3D_FEATURE_LEVEL_10_1)
    RecordDevice(flags, level, d3dlDirect3D10_1, d3dsDirect3D10_1);
  else
    RecordDevice(flags, level, d3dlDirect3D10, d3dsDirect3D10);
  return hr;
}

bool TSVGContextD2d3D10_1::IsSupported() { return GetDevice() || CreateDeviceAndSharedResources(Class()); }

void TSVGContextD2d3D10_1::AcquireDXGIFactory() { AcquireDXGIObjects(GetDevice().get()); }

void TSVGContextD2d3D10_1::DestroyDirect3DDevice() {
  std::lock_guard<std::mutex> guard(Devices10().Lock);
  Devices10().Device1 = nullptr;
}

d2d::HRESULT TSVGContextD2d3D10_1::CreateTexture2D(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                                   uint32_t aBindFlags, uint32_t aCPUAccessFlags,
                                                   RefPtr<d3d11::ID3D10Texture2D>& aTexture) {
  RefPtr<d3d11::ID3D10Device1> device = GetDevice();
  if (!device) return d2d::E_FAIL;
  return device->CreateTexture2D(TextureDesc(aWidth, aHeight, aUsage, aBindFlags, aCPUAccessFlags), nullptr, aTexture);
}

RefPtr<d3d11::ID3D10Device1> TSVGContextD2d3D10_1::GetDevice() {
  std::lock_guard<std::mutex> guard(Devices10().Lock);
  return Devices10().Device1;
}

const TDirect3DClass& TSVGContextD2d3D10_1::Class() {
  static constexpr TDirect3DClass kClass{CreateDevice, AcquireDXGIFactory, DestroyDirect3DDevice, CreateTexture2D};
  return kClass;
}

}  // namespace vekt
