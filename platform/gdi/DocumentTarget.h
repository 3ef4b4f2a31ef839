#pragma once
// The print document package: where a print job's pages go. A target made
// for a job on a printer (a PDF file path, see Printer.h) writes the pages
// as a PDF, beside the file until the job closes and then in its place, so
// a job that fails leaves an earlier file untouched.

#include <functional>
#include <string>

#include "platform/gdi/ComStream.h"
#include "platform/gdi/PrintTicket.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vekt::platform::gdi {

class IPrintDocumentPackageTarget : public virtual IInterface {
 public:
  virtual const TPrintTicket& GetPrintTicket() = 0;
  // Starts a page of aWidth x aHeight points: aSurface is the PDF surface
  // to draw it on (owned by the target) until EndPage. Fails once the
  // target is closed or while a page is open.
  virtual HRESULT BeginPage(double aWidth, double aHeight, cairo_surface_t*& aSurface) = 0;
  virtual HRESULT EndPage() = 0;
  // Finishes the document and puts it at the printer's path; the result
  // tells whether it was written. A second Close does nothing.
  virtual HRESULT Close() = 0;
};

class IPrintDocumentPackageTargetFactory : public virtual IInterface {
 public:
  // A target for a job on aPrinterName with the settings of aPrintTicket
  // (a ticket stream, see PrintTicket.h). The job's output goes to the
  // printer: aJobOutputStream must be null. Fails with
  // HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED) when the job is cancelled
  // before it starts.
  virtual HRESULT CreateDocumentPackageTargetForPrintJob(const std::string& aPrinterName,
                                                         const std::string& aJobName, IStream* aJobOutputStream,
                                                         IStream* aPrintTicket,
                                                         RefPtr<IPrintDocumentPackageTarget>& aTarget) = 0;
};

HRESULT CreatePrintDocumentPackageTargetFactory(RefPtr<IPrintDocumentPackageTargetFactory>& aFactory);

// Where a user would cancel a job as it starts: while a check is set, a new
// target asks it, and a job it answers true for is cancelled. An empty
// function removes the check.
using TPrintCancelCheck = std::function<bool(const std::string& aPrinterName, const std::string& aJobName)>;
void SetPrintCancelCheck(TPrintCancelCheck aCheck);

}  // namespace vekt::platform::gdi
