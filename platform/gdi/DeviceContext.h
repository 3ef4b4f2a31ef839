#pragma once
// Device contexts over cairo image surfaces: a program gets one to draw
// with the platform's calls on pixels it does not own (a render target's,
// see the Direct2D interop), and the owner takes the pixels back when the
// context is released.

#include <cstdint>

#include "platform/gdi/WinTypes.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vekt::platform::gdi {

struct TDeviceContext;
using HDC = TDeviceContext*;
// 0x00BBGGRR.
using COLORREF = uint32_t;
struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

inline constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// A device context drawing on aSurface (an ARGB32 image surface; the
// context keeps a reference). Null for another kind of surface.
HDC CreateDCOnSurface(cairo_surface_t* aSurface);
BOOL DeleteDC(HDC aDC);
// The surface the context draws on (for drawing with cairo).
cairo_surface_t* GetDCSurface(HDC aDC);
// The colour of a pixel; CLR_INVALID outside the surface.
COLORREF GetPixel(HDC aDC, int aX, int aY);
// Sets an opaque pixel; the colour set, or CLR_INVALID outside the surface.
COLORREF SetPixel(HDC aDC, int aX, int aY, COLORREF aColor);

}  // namespace vekt::platform::gdi
