/*
 * Runs a print job on a GDI device context. Creation opens that context, starts the document and
 * opens the printer, then hands all three to a job object. Pages follow one at a time: BeginPage
 * gives a GDI+ context that draws on the job's device context, and EndPage finishes the page, so
 * the calls must alternate. The document is ended by the job's destructor, not by the last
 * EndPage.
 */
#include "windows/RenderGP/PrintJobGP.h"

#include <cmath>

#include "Common/Core/Profiler.h"
#include "platform/gdi/DevMode.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/PrinterDC.h"

namespace vekt {

namespace {

void LogFailure(const char* aText) {
  if (TProfiler* profiler = Profiler()) profiler->ErrorLog(aText);
}

}  // namespace

RefPtr<ISVGPrintJob> TSVGContextGP::CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                                   gdi::HGLOBAL aDeviceMode, TSVGBufferQuality aQuality,
                                                   TSVGTextFormattingOptions aOptions) {
  return TSVGContextGPPrintJob::Create(aJobName, aDevice, aDeviceMode, aQuality, aOptions);
}

RefPtr<ISVGPrintJob> TSVGContextGPPrintJob::Create(const std::string& aJobName, const std::string& aDevice,
                                                   gdi::HGLOBAL aDeviceMode, TSVGBufferQuality aQuality,
                                                   TSVGTextFormattingOptions aOptions) {
  const auto* mode = aDeviceMode ? static_cast<const gdi::DEVMODEW*>(gdi::GlobalLock(aDeviceMode)) : nullptr;
  // A block too small for its own record is refused rather than read past.
  if (mode && gdi::GlobalSize(aDeviceMode) < size_t{mode->dmSize} + mode->dmDriverExtra) mode = nullptr;
  // A null mode has two meanings here: with no device mode given the printer's defaults apply, but
  // a given one that could not be locked or was refused leaves dc null and fails below.
  gdi::HDC dc = (mode || !aDeviceMode) ? gdi::CreateDCW(nullptr, aDevice, nullptr, mode) : nullptr;
  std::u16string docName(aJobName.begin(), aJobName.end());
  gdi::DOCINFOW doc;
  doc.lpszDocName = docName.c_str();
  gdi::HANDLE printer = nullptr;
  // OpenPrinterW comes last, so the failure branch never has a printer handle to close.
  if (!dc || gdi::StartDocW(dc, &doc) <= 0 || !gdi::OpenPrinterW(aDevice, &printer, nullptr)) {
    if (dc) {
      gdi::AbortDoc(dc);
      gdi::DeleteDC(dc);
    }
    if (aDeviceMode) gdi::GlobalUnlock(aDeviceMode);
    throw ESvgRcGPException("Failed to create print job");
  }
  RefPtr<TSVGContextGPPrintJob> job(new TSVGContextGPPrintJob());
  job->FDC = dc;
  job->FHandle = printer;
  job->FDeviceMode = aDeviceMode;
  job->FQuality = aQuality;
  job->FTextFormattingOptions = aOptions;
  return RefPtr<ISVGPrintJob>(job.get());
}

TSVGContextGPPrintJob::~TSVGContextGPPrintJob() {
  // EndDoc needs the device context, so it runs before DeleteDC; a destructor must not throw,
  // hence the log.
  if (gdi::EndDoc(FDC) <= 0) LogFailure("EndDoc failed in TSVGContextGPPrintJob: the document was not written");
  gdi::ClosePrinter(FHandle);
  gdi::DeleteDC(FDC);
  if (FDeviceMode) gdi::GlobalUnlock(FDeviceMode);
}

RefPtr<ISVGRenderContext> TSVGContextGPPrintJob::BeginPage(double aWidth, double aHeight) {
  // Halves round away from zero, so 793.5 gives 794; NaN and infinities, for which lround has no
  // defined result, become 0.
  FWidth = static_cast<int>(std::lround(std::isfinite(aWidth) ? aWidth : 0));
  FHeight = static_cast<int>(std::lround(std::isfinite(aHeight) ? aHeight : 0));
  RefPtr<ISVGRenderContext> page(new TSVGContextGP(FDC, 0, FWidth, FHeight, FQuality, FTextFormattingOptions));
  if (gdi::StartPage(FDC) <= 0) throw ESvgRcGPException("Failed to start a page of the print job");
  return page;
}

void TSVGContextGPPrintJob::EndPage() {
  if (gdi::EndPage(FDC) <= 0) throw ESvgRcGPException("Failed to end a page of the print job");
}

}  // namespace vekt
