#include "platform/gdi/DocumentTarget.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <mutex>

#include "platform/gdi/Printer.h"

namespace vekt::platform::gdi {

namespace {

// The cancel check is process-wide, as a user's answer to a print dialog
// is: guarded, since jobs may start on any thread.
std::mutex& CancelCheckLock() {
  static std::mutex lock;
  return lock;
}
TPrintCancelCheck& CancelCheck() {
  static TPrintCancelCheck check;
  return check;
}

bool IsCancelled(const std::string& aPrinterName, const std::string& aJobName) {
  TPrintCancelCheck check;
  {
    std::lock_guard guard(CancelCheckLock());
    check = CancelCheck();
  }
  return check && check(aPrinterName, aJobName);
}

// Largest page side cairo's PDF writer takes without trouble (points).
constexpr double kMaxPageSide = 14400 * 10;

class TPdfPackageTarget : public IPrintDocumentPackageTarget {
 public:
  TPdfPackageTarget(std::string aFileName, std::string aJobName, const TPrintTicket& aTicket)
      : FFileName(std::move(aFileName)), FPartName(FFileName + ".part"), FJobName(std::move(aJobName)),
        FTicket(aTicket) {}
  ~TPdfPackageTarget() override {
    // Released without Close: the job was abandoned, its partial file goes.
    if (FSurface) {
      cairo_surface_destroy(FSurface);
      std::remove(FPartName.c_str());
    }
  }

  const TPrintTicket& GetPrintTicket() override { return FTicket; }

  HRESULT BeginPage(double aWidth, double aHeight, cairo_surface_t*& aSurface) override {
    aSurface = nullptr;
    if (FClosed || FPageOpen) return E_FAIL;
    if (!(aWidth > 0) || !(aHeight > 0) || aWidth > kMaxPageSide || aHeight > kMaxPageSide) return E_INVALIDARG;
    if (!FSurface) {
      FSurface = cairo_pdf_surface_create(FPartName.c_str(), aWidth, aHeight);
      if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(FSurface);
        FSurface = nullptr;
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
      }
      cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_TITLE, FJobName.c_str());
    } else {
      cairo_pdf_surface_set_size(FSurface, aWidth, aHeight);
    }
    FPageOpen = true;
    aSurface = FSurface;
    return S_OK;
  }

  HRESULT EndPage() override {
    if (!FPageOpen) return E_FAIL;
    FPageOpen = false;
    cairo_surface_show_page(FSurface);
    return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
  }

  HRESULT Close() override {
    if (FClosed) return S_OK;
    FClosed = true;
    if (!FSurface) return S_OK;  // no page: nothing to print
    if (FPageOpen) cairo_surface_show_page(FSurface);
    cairo_surface_finish(FSurface);
    const bool written = cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(FSurface);
    FSurface = nullptr;
    if (!written || std::rename(FPartName.c_str(), FFileName.c_str()) != 0) {
      std::remove(FPartName.c_str());
      return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
    return S_OK;
  }

 private:
  std::string FFileName, FPartName, FJobName;
  TPrintTicket FTicket;
  cairo_surface_t* FSurface = nullptr;
  bool FPageOpen = false;
  bool FClosed = false;
};

class TPackageTargetFactory : public IPrintDocumentPackageTargetFactory {
 public:
  HRESULT CreateDocumentPackageTargetForPrintJob(const std::string& aPrinterName, const std::string& aJobName,
                                                 IStream* aJobOutputStream, IStream* aPrintTicket,
                                                 RefPtr<IPrintDocumentPackageTarget>& aTarget) override {
    aTarget = nullptr;
    if (aJobOutputStream) return E_INVALIDARG;
    if (!IsPrinterName(aPrinterName)) return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
    TPrintTicket ticket;
    if (aPrintTicket) {
      const HRESULT hr = ReadPrintTicket(aPrintTicket, ticket);
      if (FAILED(hr)) return hr;
    }
    if (IsCancelled(aPrinterName, aJobName)) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    aTarget = RefPtr<IPrintDocumentPackageTarget>(new TPdfPackageTarget(aPrinterName, aJobName, ticket));
    return S_OK;
  }
};

}  // namespace

HRESULT CreatePrintDocumentPackageTargetFactory(RefPtr<IPrintDocumentPackageTargetFactory>& aFactory) {
  aFactory = RefPtr<IPrintDocumentPackageTargetFactory>(new TPackageTargetFactory);
  return S_OK;
}

void SetPrintCancelCheck(TPrintCancelCheck aCheck) {
  std::lock_guard guard(CancelCheckLock());
  CancelCheck() = std::move(aCheck);
}

}  // namespace vekt::platform::gdi
