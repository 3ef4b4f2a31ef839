/*
 * Runs print jobs on a device context whose state is a record attached to an empty cairo surface.
 * Creating the context turns the device mode into a resolution, a print ticket and a paper size.
 * The job calls find the record through the context and move it between three states: no document,
 * document open and page open; a call that does not fit the current state answers SP_ERROR.
 * Capability and page queries read the same record, in pixels, while the page surface is requested
 * in points.
 */
#include "platform/gdi/PrinterDC.h"

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <memory>

#include "platform/gdi/DocumentTarget.h"
#include "platform/gdi/Printer.h"

namespace vekt::platform::gdi {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
// The resolutions a device mode may ask for.
constexpr int kMinDpi = 36;
constexpr int kMaxDpi = 4800;

// Cairo tells user data apart by the address of the key, not its content, so attaching and looking
// up must use this one object.
const cairo_user_data_key_t kPrinterKey{};

// A printer context's device and document. The context's own surface is
// an empty image that carries this record; drawing goes to the page.
struct TPrinterDevice {
  std::string Device;
  RefPtr<IStream> Ticket;
  double PaperWidthMm = 210;
  double PaperHeightMm = 297;
  double DpiX = kDefaultPrinterDpi;
  double DpiY = kDefaultPrinterDpi;
  // Non-null exactly while a document runs; the job calls use it as their state flag.
  RefPtr<IPrintDocumentPackageTarget> Target;
  // Set while a page is open. It is flushed and forgotten here, not destroyed.
  cairo_surface_t* Page = nullptr;
  int Jobs = 0;
};

// Null both for a context without a surface and for one whose surface carries no record, which is
// how printer contexts are told from the others.
TPrinterDevice* DeviceOf(HDC aDC) {
  cairo_surface_t* surface = GetDCSurface(aDC);
  return surface ? static_cast<TPrinterDevice*>(cairo_surface_get_user_data(surface, &kPrinterKey)) : nullptr;
}

bool ReadResolution(const DEVMODEW& aMode, double& aDpiX, double& aDpiY) {
  // A structure that ends before dmYResolution is too short to be read that far. True here means
  // nothing was refused; the caller's default resolution stays in place.
  if (aMode.dmSize < offsetof(DEVMODEW, dmYResolution) + sizeof(aMode.dmYResolution)) return true;
  if (!(aMode.dmFields & DM_PRINTQUALITY)) return true;
  // Negative qualities are the platform's draft-to-high levels, which name
  // no resolution.
  if (aMode.dmPrintQuality <= 0) return true;
  const int x = aMode.dmPrintQuality;
  // The vertical resolution follows the horizontal one unless it is given: quality 600 alone
  // yields 600 x 600, and with dmYResolution 1200 it yields 600 x 1200.
  const int y = (aMode.dmFields & DM_YRESOLUTION) && aMode.dmYResolution > 0 ? aMode.dmYResolution : x;
  if (x < kMinDpi || x > kMaxDpi || y < kMinDpi || y > kMaxDpi) return false;
  aDpiX = x;
  aDpiY = y;
  return true;
}

// The device mode's settings as a ticket for the document target.
bool MakeTicket(const std::string& aDevice, const DEVMODEW& aMode, RefPtr<IStream>& aTicket, TPrintTicket& aSettings) {
  HPTPROVIDER provider = nullptr;
  if (FAILED(PTOpenProvider(aDevice, 1, &provider))) return false;
  RefPtr<IStream> stream;
  HRESULT hr = CreateStreamOnHGlobal(nullptr, 1, stream);
  // The driver's private bytes follow the public structure, so the size passed is the sum of both.
  if (SUCCEEDED(hr)) hr = PTConvertDevModeToPrintTicket(provider, aMode.dmSize + aMode.dmDriverExtra, &aMode, kPTJobScope, stream.get());
  // Closed before the result is looked at, so a failed conversion releases the provider too.
  PTCloseProvider(provider);
  if (FAILED(hr) || FAILED(ReadPrintTicket(stream.get(), aSettings))) return false;
  aTicket = stream;
  return true;
}

void ClosePage(TPrinterDevice& aDevice) {
  // Cairo may hold back drawing, so it is flushed while the page surface is still the target's
  // current page.
  if (aDevice.Page) cairo_surface_flush(aDevice.Page);
  aDevice.Page = nullptr;
}

}  // namespace

HDC CreateDCW(const char16_t*, const std::string& aDevice, const char16_t*, const DEVMODEW* aDevMode) {
  if (!IsPrinterName(aDevice)) return nullptr;
  auto device = std::make_unique<TPrinterDevice>();
  device->Device = aDevice;
  const DEVMODEW defaults;
  const DEVMODEW& mode = aDevMode ? *aDevMode : defaults;
  TPrintTicket settings;
  if (!ReadResolution(mode, device->DpiX, device->DpiY) || !MakeTicket(aDevice, mode, device->Ticket, settings)) {
    return nullptr;
  }
  // Landscape swaps the sides: a ticket with 210 x 297 gives a page 297 wide and 210 high.
  device->PaperWidthMm = settings.Landscape ? settings.PaperHeight : settings.PaperWidth;
  device->PaperHeightMm = settings.Landscape ? settings.PaperWidth : settings.PaperHeight;

  cairo_surface_t* holder = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  const auto destroy = [](void* aDevice) { delete static_cast<TPrinterDevice*>(aDevice); };
  // Until this succeeds the unique_ptr owns the record and frees it on the early return.
  // Afterwards cairo deletes it together with the surface, so release() must follow or it would be
  // deleted twice.
  if (cairo_surface_set_user_data(holder, &kPrinterKey, device.get(), destroy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(holder);
    return nullptr;
  }
  device.release();
  HDC dc = CreateDCOnSurface(holder);
  cairo_surface_destroy(holder);
  return dc;
}

int StartDocW(HDC aDC, const DOCINFOW* aDocInfo) {
  TPrinterDevice* device = DeviceOf(aDC);
  if (!device || device->Target) return SP_ERROR;
  RefPtr<IPrintDocumentPackageTargetFactory> factory;
  if (FAILED(CreatePrintDocumentPackageTargetFactory(factory))) return SP_ERROR;
  std::string jobName;
  if (aDocInfo && aDocInfo->lpszDocName) {
    // Each UTF-16 unit outside ASCII becomes one question mark, so a surrogate pair becomes two.
    for (const char16_t* c = aDocInfo->lpszDocName; *c; ++c) jobName.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  }
  // The stream was already used when the context was made and is shared by all its jobs, so each
  // job rewinds it first.
  device->Ticket->Seek(0, STREAM_SEEK_SET, nullptr);
  RefPtr<IPrintDocumentPackageTarget> target;
  if (FAILED(factory->CreateDocumentPackageTargetForPrintJob(device->Device, jobName, nullptr, device->Ticket.get(),
                                                             target))) {
    return SP_ERROR;
  }
  device->Target = target;
  // Counted only after the target exists: a failed start uses up no number, and the first job is
  // 1.
  return ++device->Jobs;
}

int StartPage(HDC aDC) {
  TPrinterDevice* device = DeviceOf(aDC);
  if (!device || !device->Target || device->Page) return SP_ERROR;
  cairo_surface_t* page = nullptr;
  // Millimetres become points: 210 / 25.4 * 72 is about 595.28, and 297 gives about 841.89.
  if (FAILED(device->Target->BeginPage(device->PaperWidthMm / kMmPerInch * kPointsPerInch,
                                       device->PaperHeightMm / kMmPerInch * kPointsPerInch, page))) {
    return SP_ERROR;
  }
  device->Page = page;
  return 1;
}

int EndPage(HDC aDC) {
  TPrinterDevice* device = DeviceOf(aDC);
  if (!device || !device->Page) return SP_ERROR;
  // The page is cleared before the target ends it, so even a failed end leaves the context ready
  // for StartPage.
  ClosePage(*device);
  return FAILED(device->Target->EndPage()) ? SP_ERROR : 1;
}

int EndDoc(HDC aDC) {
  TPrinterDevice* device = DeviceOf(aDC);
  if (!device || !device->Target) return SP_ERROR;
  bool ok = true;
  // A page still open is ended as part of the document.
  if (device->Page) {
    ClosePage(*device);
    ok = SUCCEEDED(device->Target->EndPage());
  }
  // Close stands first in the condition so that it runs even when ending the page failed; either
  // failure makes the result SP_ERROR.
  ok = SUCCEEDED(device->Target->Close()) && ok;
  device->Target = nullptr;
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC aDC) {
  TPrinterDevice* device = DeviceOf(aDC);
  if (!device || !device->Target) return SP_ERROR;
  ClosePage(*device);
  // Released without Close, the target drops its partial file.
  device->Target = nullptr;
  return 1;
}

int GetDeviceCaps(HDC aDC, int aIndex) {
  const TPrinterDevice* device = DeviceOf(aDC);
  double dpiX = 96, dpiY = 96, widthPx = 0, heightPx = 0;
  if (device) {
    dpiX = device->DpiX;
    dpiY = device->DpiY;
    // At 300 dpi a width of 210 mm is 2480.3 and becomes 2480 pixels; a height of 297 mm becomes
    // 3508.
    widthPx = std::round(device->PaperWidthMm / kMmPerInch * dpiX);
    heightPx = std::round(device->PaperHeightMm / kMmPerInch * dpiY);
  } else if (cairo_surface_t* surface = GetDCSurface(aDC)) {
    widthPx = cairo_image_surface_get_width(surface);
    heightPx = cairo_image_surface_get_height(surface);
  } else if (!aDC) {
    return 0;
  }
  switch (aIndex) {
    case LOGPIXELSX:
      return static_cast<int>(dpiX);
    case LOGPIXELSY:
      return static_cast<int>(dpiY);
    case HORZRES:
    case PHYSICALWIDTH:
      return static_cast<int>(widthPx);
    case VERTRES:
    case PHYSICALHEIGHT:
      return static_cast<int>(heightPx);
    case HORZSIZE:
      // Worked back from whole pixels, then rounded: 2480 / 300 * 25.4 is 209.97, which answers
      // 210.
      return static_cast<int>(std::lround(widthPx / dpiX * kMmPerInch));
    case VERTSIZE:
      return static_cast<int>(std::lround(heightPx / dpiY * kMmPerInch));
    // The page has no unprintable margin, which is why the resolution and physical size cases
    // above share their answers.
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
      return 0;
    default:
      return 0;
  }
}

bool GetPrinterPage(HDC aDC, TPrinterPage& aPage) {
  const TPrinterDevice* device = DeviceOf(aDC);
  if (!device) return false;
  aPage.Surface = device->Page;
  aPage.DpiX = device->DpiX;
  aPage.DpiY = device->DpiY;
  return true;
}

}  // namespace vekt::platform::gdi
