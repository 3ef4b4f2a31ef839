#pragma once
// Printer device contexts. CreateDCW on a printer (a PDF file path, see
// Printer.h) takes its page size and resolution from the device mode; a
// document runs from StartDocW to EndDoc, its pages from StartPage to
// EndPage, and is written through the print document target, so the file
// appears (or is replaced) only when EndDoc succeeds. Deleting the context
// before EndDoc abandons the document.
//
// Drawing is in printer pixels: GetDeviceCaps answers the resolution and
// the page in pixels, and graphics made on the context scale them to the
// page's points.

#include <string>

#include "platform/gdi/DevMode.h"
#include "platform/gdi/DeviceContext.h"

namespace vekt::platform::gdi {

inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

// Without a resolution in the device mode.
inline constexpr int kDefaultPrinterDpi = 300;

inline constexpr int SP_ERROR = -1;

struct DOCINFOW {
  int cbSize = sizeof(DOCINFOW);
  const char16_t* lpszDocName = nullptr;
  const char16_t* lpszOutput = nullptr;
  const char16_t* lpszDatatype = nullptr;
  uint32_t fwType = 0;
};

// A context on the printer aDevice with the settings of aDevMode (the
// printer's defaults when null); null when aDevice is not a printer or the
// device mode holds settings out of range. aDriver and aOutput are not
// used.
HDC CreateDCW(const char16_t* aDriver, const std::string& aDevice, const char16_t* aOutput, const DEVMODEW* aDevMode);
// A positive job number, or SP_ERROR (also when a document is running).
int StartDocW(HDC aDC, const DOCINFOW* aDocInfo);
// Positive on success, SP_ERROR when out of order or the file cannot be
// written.
int StartPage(HDC aDC);
int EndPage(HDC aDC);
int EndDoc(HDC aDC);
int AbortDoc(HDC aDC);
// The device's answer for aIndex: resolution and page for printer
// contexts; 96 dots per inch and the surface's size for the others; 0 for
// an unknown index.
int GetDeviceCaps(HDC aDC, int aIndex);

// The page a printer context draws on while a page is open.
struct TPrinterPage {
  cairo_surface_t* Surface = nullptr;
  double DpiX = kDefaultPrinterDpi;
  double DpiY = kDefaultPrinterDpi;
};
// True for a printer context; aPage.Surface is null outside a page.
bool GetPrinterPage(HDC aDC, TPrinterPage& aPage);

}  // namespace vekt::platform::gdi
