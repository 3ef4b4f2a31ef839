/*
 * Writes a document as PDF pages through a cairo surface. BeginDoc makes the surface and its
 * canvas, the caller draws on Canvas and calls NewPage between pages, and EndDoc completes the
 * file. The canvas doubles as the flag for an open document.
 */
#include "platform/fmx/Printer.h"

#include <cairo-pdf.h>

#include <cmath>

#include "platform/rtl/Exception.h"

namespace vekt::platform::fmx {

TPrinter::~TPrinter() {
  // EndDoc can throw, and an exception leaving a destructor would end the process.
  try {
    EndDoc();
  } catch (...) {
  }
}

void TPrinter::SetPageSize(double aWidth, double aHeight) {
  if (!(std::isfinite(aWidth) && std::isfinite(aHeight) && aWidth >= 1 && aHeight >= 1 && aWidth <= 14400 &&
        aHeight <= 14400))
    throw rtl::EArgumentException("Invalid page size.");
  FPageWidth = aWidth;
  FPageHeight = aHeight;
}

void TPrinter::BeginDoc() {
  if (Printing()) throw rtl::Exception("Printing in progress.");
  if (FFileName.empty()) throw rtl::Exception("No output file is set for the printer.");
  cairo_surface_t* surface = cairo_pdf_surface_create(FFileName.c_str(), FPageWidth, FPageHeight);
  // Cairo reports failure through an error surface, not null, and that surface needs destroying
  // too.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    const std::string reason = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    throw rtl::Exception("Cannot print to \"" + FFileName + "\": " + reason + ".");
  }
  FSurface = surface;
  // The canvas gets whole points, 595 by 842 for the default size, while the PDF page keeps its
  // fractions.
  FCanvas = std::make_unique<TCanvas>(FSurface, static_cast<int>(std::lround(FPageWidth)),
                                      static_cast<int>(std::lround(FPageHeight)));
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  if (!Printing()) throw rtl::Exception("Printer is not currently printing.");
  while (FCanvas->BeginSceneCount() > 0) FCanvas->EndScene();
  cairo_surface_show_page(FSurface);
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  if (!Printing()) return;
  // The canvas goes before the surface it draws on.
  FCanvas.reset();
  cairo_surface_finish(FSurface);
  const cairo_status_t status = cairo_surface_status(FSurface);
  cairo_surface_destroy(FSurface);
  FSurface = nullptr;
  FPageNumber = 0;
  // Thrown last, with the state already reset, so a failed document does not block the next
  // BeginDoc.
  if (status != CAIRO_STATUS_SUCCESS)
    throw rtl::Exception("Cannot print to \"" + FFileName + "\": " + cairo_status_to_string(status) + ".");
}

TCanvas& TPrinter::Canvas() {
  if (!Printing()) throw rtl::Exception("Printer is not currently printing.");
  return *FCanvas;
}

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

}  // namespace vekt::platform::fmx
