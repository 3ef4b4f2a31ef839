/*
 * Writes a print job as a PDF through cairo. The factory checks the printer name and ticket, asks
 * the process-wide cancel check, and makes a target whose printer name serves as the file path.
 * Pages then go in strict BeginPage, EndPage pairs, with Close committing the file at the end.
 * Cairo streams its bytes into the replacing file while it works, so that file has to outlive the
 * surface.
 */
#include "platform/gdi/DocumentTarget.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <mutex>

#include "platform/gdi/Printer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFile.h"

namespace vekt::platform::gdi {

namespace {

// The cancel check is process-wide, as a user's answer to a print dialog
// is: guarded, since jobs may start on any thread.
std::mutex& CancelCheckLock() {
  // A function-local static is built on first use, so the check can be set during static
  // initialization of other code.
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
    // The check is copied under the lock and called outside it, so one that waits for a user
    // blocks no other thread, and one that calls SetPrintCancelCheck does not deadlock.
    std::lock_guard guard(CancelCheckLock());
    check = CancelCheck();
  }
  return check && check(aPrinterName, aJobName);
}

// Largest page side cairo's PDF writer takes without trouble (points).
constexpr double kMaxPageSide = 14400 * 10;

// cairo's PDF writer hands its bytes to the job's file as they come.
cairo_status_t WriteToFile(void* aFile, const unsigned char* aData, unsigned int aLength) {
  auto* file = static_cast<rtl::TReplacingFile*>(aFile);
  // A short write turns into an error status on the surface, which EndPage and Close then report.
  return file->Write(aData, aLength) == aLength ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

class TPdfPackageTarget : public IPrintDocumentPackageTarget {
 public:
  TPdfPackageTarget(std::string aFileName, std::string aJobName, const TPrintTicket& aTicket)
      : FFileName(std::move(aFileName)), FJobName(std::move(aJobName)), FTicket(aTicket) {}
  ~TPdfPackageTarget() override {
    // Released without Close: the job was abandoned, its partial file goes
    // (the surface first: finishing it still writes to the file).
    if (FSurface) cairo_surface_destroy(FSurface);
  }

  const TPrintTicket& GetPrintTicket() override { return FTicket; }

  HRESULT BeginPage(double aWidth, double aHeight, cairo_surface_t*& aSurface) override {
    aSurface = nullptr;
    if (FClosed || FPageOpen) return E_FAIL;
    // Written as negated comparisons so that NaN is refused too.
    if (!(aWidth > 0) || !(aHeight > 0) || aWidth > kMaxPageSide || aHeight > kMaxPageSide) return E_INVALIDARG;
    // File and surface come with the first page, so a job without pages creates no file.
    if (!FSurface) {
      try {
        FFile = std::make_unique<rtl::TReplacingFile>(FFileName);
      } catch (const rtl::Exception&) {
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
      }
      FSurface = cairo_pdf_surface_create_for_stream(WriteToFile, FFile.get(), aWidth, aHeight);
      if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(FSurface);
        FSurface = nullptr;
        // Both are dropped again, so a later BeginPage starts afresh.
        FFile.reset();
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
      }
      cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_TITLE, FJobName.c_str());
    } else {
      // The first page got its size when the surface was made; later ones must set theirs before
      // anything is drawn on them.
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
    // Set before the work starts, so a second Close returns S_OK whatever the first one returned.
    FClosed = true;
    if (!FSurface) return S_OK;  // no page: nothing to print
    if (FPageOpen) cairo_surface_show_page(FSurface);
    // Finishing writes the rest of the PDF through WriteToFile, so FFile must still be there, and
    // the status tells the outcome only afterwards.
    cairo_surface_finish(FSurface);
    const bool written = cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(FSurface);
    FSurface = nullptr;
    bool committed = false;
    if (written) {
      try {
        FFile->Commit();
        committed = true;
      } catch (const rtl::Exception&) {
      }
    }
    FFile.reset();  // an uncommitted file goes with it
    return committed ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
  }

 private:
  std::string FFileName, FJobName;
  TPrintTicket FTicket;
  // The target of FSurface's write callback, which holds a bare pointer to it.
  std::unique_ptr<rtl::TReplacingFile> FFile;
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
    // Without a ticket stream the job keeps these default settings.
    TPrintTicket ticket;
    if (aPrintTicket) {
      const HRESULT hr = ReadPrintTicket(aPrintTicket, ticket);
      if (FAILED(hr)) return hr;
    }
    // Asked last, so a job with a bad name or ticket fails without the check being called.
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
