#pragma once
// Device-context access to a render target's pixels while it draws: GetDC
// hands out a device context on a copy of the target's pixels (copy mode)
// or on cleared pixels, and ReleaseDC writes them back (all of them, or
// the update rectangle). Targets that record (command lists) have no
// pixels and refuse.

#include <cstdint>

#include "platform/d2d/D2D1.h"
#include "platform/gdi/DeviceContext.h"

namespace vekt::platform::d2d {

inline constexpr HRESULT D2DERR_TARGET_NOT_GDI_COMPATIBLE = static_cast<HRESULT>(0x8899001Au);

enum D2D1_DC_INITIALIZE_MODE : uint32_t { D2D1_DC_INITIALIZE_MODE_COPY = 0, D2D1_DC_INITIALIZE_MODE_CLEAR = 1 };

class ID2D1GdiInteropRenderTarget : public virtual IInterface {
 public:
  // Only between BeginDraw and EndDraw, one device context at a time.
  virtual HRESULT GetDC(D2D1_DC_INITIALIZE_MODE aMode, gdi::HDC* aDC) = 0;
  virtual HRESULT ReleaseDC(const gdi::RECT* aUpdate) = 0;
};

// The device context a render target hands out, on its own copy of the
// target's pixels.
class TD2DGdiDC {
 public:
  TD2DGdiDC() = default;
  TD2DGdiDC(const TD2DGdiDC&) = delete;
  TD2DGdiDC& operator=(const TD2DGdiDC&) = delete;
  ~TD2DGdiDC();

  bool Held() const { return FDC != nullptr; }
  // aTarget: the surface being drawn (an ARGB32 image surface, else
  // D2DERR_TARGET_NOT_GDI_COMPATIBLE).
  HRESULT Get(cairo_surface_t* aTarget, D2D1_DC_INITIALIZE_MODE aMode, gdi::HDC* aDC);
  // Writes the pixels back to aTarget and drops the device context.
  HRESULT Release(cairo_surface_t* aTarget, const gdi::RECT* aUpdate);

 private:
  gdi::HDC FDC = nullptr;
  cairo_surface_t* FCopy = nullptr;
};

}  // namespace vekt::platform::d2d
