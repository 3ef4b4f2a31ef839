/*
 * Hosts a window without a display by keeping its pixels in a cairo image surface that the host
 * owns. The surface exists from construction to destruction, and a size change replaces it, so a
 * pointer from GetSurface must be fetched again after SetBounds.
 */
#include "platform/vcl/WindowHost.h"

#include <cairo.h>

#include <algorithm>

namespace vekt::platform::vcl {

namespace {

constexpr int kMaxSide = 16384;

// Zero or negative sizes become 1, so the surface has at least one pixel.
int ClampSide(int aValue) { return std::clamp(aValue, 1, kMaxSide); }

// Pixels of the old surface that fit go to the new one.
cairo_surface_t* ResizeSurface(cairo_surface_t* aOld, int aWidth, int aHeight) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aWidth, aHeight);
  if (aOld) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, aOld, 0, 0);
    // SOURCE copies alpha as it is; pixels beyond the old surface stay transparent.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return surface;
}

class TOffscreenWindow : public TWindowHost {
 public:
  explicit TOffscreenWindow(const TCreateParams& aParams) {
    FSurface = ResizeSurface(nullptr, ClampSide(aParams.Width), ClampSide(aParams.Height));
  }
  ~TOffscreenWindow() override { cairo_surface_destroy(FSurface); }

  // The object's own address serves as the handle, unique while the host lives.
  HWND GetHandle() const override { return reinterpret_cast<HWND>(this); }
  cairo_surface_t* GetSurface() override { return FSurface; }
  void SetBounds(const rtl::TRect& aBounds) override {
    const int width = ClampSide(aBounds.Right - aBounds.Left), height = ClampSide(aBounds.Bottom - aBounds.Top);
    if (width == cairo_image_surface_get_width(FSurface) && height == cairo_image_surface_get_height(FSurface)) return;
    // The old surface is the copy's source, so it is destroyed only afterwards.
    cairo_surface_t* surface = ResizeSurface(FSurface, width, height);
    cairo_surface_destroy(FSurface);
    FSurface = surface;
  }
  void SetVisible(bool) override {}
  void SetCaption(const std::string&) override {}
  void Present(const rtl::TRect&) override { cairo_surface_flush(FSurface); }

 private:
  cairo_surface_t* FSurface;
};

}  // namespace

rtl::RefPtr<TWindowHost> CreateOffscreenWindow(const TCreateParams& aParams) {
  return rtl::MakeRef<TOffscreenWindow>(aParams);
}

}  // namespace vekt::platform::vcl
