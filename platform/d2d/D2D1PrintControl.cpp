/*
 * Turns closed command lists into PDF pages through a document target. AddPage makes a pattern of
 * the recording, has the target begin a page, paints the pattern on that page's surface and ends
 * the page. KeepWithSurface then ties the pattern's lifetime to the surface. The target reference
 * doubles as the open state: Close drops it, and later calls are refused.
 */
#include "platform/d2d/D2D1PrintControl.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vekt::platform::d2d {

namespace {

// A device-independent pixel is 1/96 inch, a point 1/72.
constexpr double kPointsPerDip = 72.0 / 96.0;

// Cairo tells user data apart by the address of the key, not by its content.
const cairo_user_data_key_t kKeptPages{};

// The PDF writer reads a painted recording when the document is finished,
// not when its page is shown, and a recording gone by then prints blank:
// the surface keeps each page's pattern until it is destroyed.
bool KeepWithSurface(cairo_surface_t* aSurface, cairo_pattern_t* aPage) {
  using TKept = std::vector<cairo_pattern_t*>;
  auto* kept = static_cast<TKept*>(cairo_surface_get_user_data(aSurface, &kKeptPages));
  if (!kept) {
    auto made = std::make_unique<TKept>();
    // Captures nothing, so it converts to the plain function pointer that cairo calls when the
    // surface goes.
    const auto destroy = [](void* aKept) {
      std::unique_ptr<TKept> pages(static_cast<TKept*>(aKept));
      for (cairo_pattern_t* page : *pages) cairo_pattern_destroy(page);
    };
    // Until this succeeds the list belongs to made, which frees it on failure; release below hands
    // it to the surface.
    if (cairo_surface_set_user_data(aSurface, &kKeptPages, made.get(), destroy) != CAIRO_STATUS_SUCCESS) return false;
    kept = made.release();
  }
  // Takes a reference of its own, so AddPage can drop its one afterwards.
  kept->push_back(cairo_pattern_reference(aPage));
  return true;
}

class TPrintControl : public ID2D1PrintControl {
 public:
  explicit TPrintControl(gdi::IPrintDocumentPackageTarget* aTarget) : FTarget(aTarget) {}

  HRESULT AddPage(ID2D1CommandList* aCommandList, D2D1_SIZE_F aPageSize, gdi::IStream* aPagePrintTicket,
                  D2D1_TAG* aTag1, D2D1_TAG* aTag2) override {
    if (aTag1) *aTag1 = 0;
    if (aTag2) *aTag2 = 0;
    if (!FTarget) return D2DERR_WRONG_STATE;
    if (!aCommandList || aPagePrintTicket) return E_INVALIDARG;
    // The finite tests are needed besides the comparisons: a NaN compares false with 0 and would
    // pass.
    if (!std::isfinite(aPageSize.width) || !std::isfinite(aPageSize.height) || aPageSize.width <= 0 ||
        aPageSize.height <= 0) {
      return E_INVALIDARG;
    }
    if (!aCommandList->IsClosed()) return D2DERR_WRONG_STATE;
    HRESULT hr = S_OK;
    // Made before BeginPage, so a list that gives no pattern leaves no page begun.
    cairo_pattern_t* page = aCommandList->CreateImagePattern(hr);
    if (!page) return FAILED(hr) ? hr : E_FAIL;
    cairo_surface_t* surface = nullptr;
    // The target takes points: 816 x 1056 pixels become 612 x 792.
    hr = FTarget->BeginPage(aPageSize.width * kPointsPerDip, aPageSize.height * kPointsPerDip, surface);
    if (FAILED(hr)) {
      cairo_pattern_destroy(page);
      return hr;
    }
    // The recording is painted as it was drawn: the PDF writer keeps its
    // paths and text as vectors.
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPointsPerDip, kPointsPerDip);
    cairo_set_source(cr, page);
    cairo_paint(cr);
    const bool painted = cairo_status(cr) == CAIRO_STATUS_SUCCESS && KeepWithSurface(surface, page);
    cairo_destroy(cr);
    cairo_pattern_destroy(page);
    // A page that was begun is ended even when painting failed; the painting failure is then what
    // the caller gets.
    hr = FTarget->EndPage();
    if (!painted) return E_FAIL;
    return hr;
  }

  HRESULT Close() override {
    if (!FTarget) return D2DERR_WRONG_STATE;
    const HRESULT hr = FTarget->Close();
    // Dropped whatever the target returned, so a failed Close can't be repeated.
    FTarget = nullptr;
    return hr;
  }

 private:
  RefPtr<gdi::IPrintDocumentPackageTarget> FTarget;
};

}  // namespace

HRESULT CreatePrintControlObject(IWICImagingFactory* /*aWicFactory*/, gdi::IPrintDocumentPackageTarget* aTarget,
                                 const D2D1_PRINT_CONTROL_PROPERTIES* /*aProperties*/,
                                 RefPtr<ID2D1PrintControl>& aPrintControl) {
  aPrintControl = nullptr;
  if (!aTarget) return E_INVALIDARG;
  aPrintControl = RefPtr<ID2D1PrintControl>(new TPrintControl(aTarget));
  return S_OK;
}

HRESULT ID2D1Device::CreatePrintControl(IWICImagingFactory* aWicFactory, gdi::IPrintDocumentPackageTarget* aTarget,
                                        const D2D1_PRINT_CONTROL_PROPERTIES* aProperties,
                                        RefPtr<ID2D1PrintControl>& aPrintControl) {
  return CreatePrintControlObject(aWicFactory, aTarget, aProperties, aPrintControl);
}

}  // namespace vekt::platform::d2d
