/*
 * Prints through the toolkit's printer, one canvas context per page, with the document open for
 * the job's lifetime.
 */
#include "crossplatform/Render/PrintJobFMX.h"

#include "Common/Core/Exceptions.h"
#include "crossplatform/Render/ContextFMX.h"

namespace vekt {

TSVGContextFMXPrintJob::TSVGContextFMXPrintJob(platform::fmx::TPrinter& aPrinter) : FPrinter(aPrinter) {
  try {
    FPrinter.BeginDoc();
  } catch (const platform::rtl::Exception& e) {
    throw ESvgRcException(e.Message());
  }
}

TSVGContextFMXPrintJob::~TSVGContextFMXPrintJob() {
  // An exception leaving a destructor would end the program.
  try {
    FPrinter.EndDoc();
  } catch (const platform::rtl::Exception&) {
    // The file could not be finished: nothing to report to from here.
  }
}

RefPtr<ISVGRenderContext> TSVGContextFMXPrintJob::BeginPage(double, double) {
  // EndPage clears the flag, so it must follow each page.
  if (!FFirstPage) FPrinter.NewPage();
  return RefPtr<ISVGRenderContext>(new TSVGContextCanvasFMX(&FPrinter.Canvas(), csSRGB, true));
}

}  // namespace vekt
