#pragma once
// The GDI print job of the GDI+ context: a printer device context with the
// device mode's page size and resolution, one page context per page.

#include <string>

#include "platform/gdi/GlobalMemory.h"
#include "platform/gdi/WinTypes.h"
#include "windows/RenderGP/ContextGP.h"

namespace vekt {

class TSVGContextGPPrintJob : public TInterfacedObject, public virtual ISVGPrintJob {
 public:
  // Locks aDeviceMode (the printer's defaults when null) for the job's
  // life; raises ESvgRcGPException "Failed to create print job", with the
  // memory unlocked and nothing left open, when the printer or the
  // document cannot be started.
  static RefPtr<ISVGPrintJob> Create(const std::string& aJobName, const std::string& aDevice,
                                     gdi::HGLOBAL aDeviceMode, TSVGBufferQuality aQuality,
                                     TSVGTextFormattingOptions aOptions);
  // Ends the document (a failure is logged, never raised), closes the
  // printer, deletes the context and unlocks the device mode.
  ~TSVGContextGPPrintJob() override;

  // A context on the printer's page, in printer pixels; aWidth and aHeight
  // (rounded) are its size.
  RefPtr<ISVGRenderContext> BeginPage(double aWidth, double aHeight) override;
  void EndPage() override;

 private:
  TSVGContextGPPrintJob() = default;

  gdi::HDC FDC = nullptr;
  gdi::HANDLE FHandle = nullptr;
  gdi::HGLOBAL FDeviceMode = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  TSVGBufferQuality FQuality = bqHighQuality;
  TSVGTextFormattingOptions FTextFormattingOptions;
};

}  // namespace vekt
