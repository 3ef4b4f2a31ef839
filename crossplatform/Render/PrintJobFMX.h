#pragma once
// The print job of the canvas back end: one canvas context per page of the
// toolkit's printer, whose document begins with the job and ends with it.

#include "Common/Core/IntfRender.h"
#include "platform/fmx/Printer.h"

namespace vekt {

class TSVGContextFMXPrintJob : public TInterfacedObject, public virtual ISVGPrintJob {
 public:
  // Starts the printer's document; raises when it cannot (no output file,
  // a document already open).
  explicit TSVGContextFMXPrintJob(platform::fmx::TPrinter& aPrinter);
  // Ends the document.
  ~TSVGContextFMXPrintJob() override;

  // A context on the printer's canvas, sRGB and premultiplied; every page
  // after the first starts a new printer page. The size is the printer's.
  RefPtr<ISVGRenderContext> BeginPage(double aWidth, double aHeight) override;
  void EndPage() override { FFirstPage = false; }

 private:
  platform::fmx::TPrinter& FPrinter;
  bool FFirstPage = true;
};

}  // namespace vekt
