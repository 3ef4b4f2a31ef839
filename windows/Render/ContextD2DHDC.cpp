// Device contexts on the Direct2D contexts' pixels, for drawing code that
// needs one (a widget set's canvas).

#include "platform/d2d/D2D1GdiInterop.h"
#include "windows/Render/ContextD2D.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11.h"

namespace vekt {

void TSVGContextD2D::DoGetHDC(gdi::HDC& aDC) {
  if (FOnGetHDC) FOnGetHDC(aDC);
}

void TSVGContextD2D::GetHDCFromTarget(d2d::ID2D1RenderTarget* aTarget) {
  auto* interop = dynamic_cast<d2d::ID2D1GdiInteropRenderTarget*>(aTarget);
  if (!interop) return;
  gdi::HDC dc = nullptr;
  if (!CheckD2dResult(interop->GetDC(d2d::D2D1_DC_INITIALIZE_MODE_COPY, &dc), "", false)) return;
  try {
    DoGetHDC(dc);
  } catch (...) {
    interop->ReleaseDC(nullptr);
    throw;
  }
  interop->ReleaseDC(nullptr);
}

void TSVGContextD2dWic::GetHDC() { GetHDCFromTarget(GetTarget().get()); }

void TSVGContextD2d3D11::GetHDC() { GetHDCFromTarget(FTarget.get()); }

}  // namespace vekt
