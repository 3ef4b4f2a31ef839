#pragma once
// The toolkit's printer, headless: a document is written as PDF pages to
// the file the application names. The canvas's units are PDF points.

#include <memory>
#include <string>

#include "platform/fmx/Canvas.h"

namespace vekt::platform::fmx {

class TPrinter {
 public:
  TPrinter() = default;
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(std::string aFileName) { FFileName = std::move(aFileName); }
  // In points; A4 unless set. Takes effect at the next BeginDoc.
  void SetPageSize(double aWidth, double aHeight);
  double PageWidth() const noexcept { return FPageWidth; }
  double PageHeight() const noexcept { return FPageHeight; }

  // Starts a document on its first page. Raises rtl::Exception when a
  // document is open already, no output file is named, or the file cannot
  // be written.
  void BeginDoc();
  // Ends the page and starts the next.
  void NewPage();
  // Finishes the file; nothing when no document is open.
  void EndDoc();
  bool Printing() const noexcept { return FCanvas != nullptr; }
  int PageNumber() const noexcept { return FPageNumber; }
  // The page's canvas; raises rtl::Exception when not printing.
  TCanvas& Canvas();

 private:
  std::string FFileName;
  double FPageWidth = 595.276;
  double FPageHeight = 841.89;
  cairo_surface_t* FSurface = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
  int FPageNumber = 0;
};

// The process's printer, made on first use; a second document while one is
// open is refused.
TPrinter& Printer();

}  // namespace vekt::platform::fmx
