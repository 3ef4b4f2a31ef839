#pragma once
// Print jobs of the Direct2D contexts: each page is recorded into a command
// list and handed to the job's print control, which writes it to the
// printer's document.

#include "platform/d2d/D2D1PrintControl.h"
#include "platform/gdi/GlobalMemory.h"
#include "windows/Render/ContextD2d3D11CmdList.h"

namespace vekt {

class TSVGContextD2dPrintJob : public TInterfacedObject, public virtual ISVGPrintJob {
 public:
  // aDeviceMode (may be null) is a DEVMODE block its creator locked; the
  // job unlocks it when it goes.
  TSVGContextD2dPrintJob(gdi::HGLOBAL aDeviceMode, d2d::ID2D1PrintControl* aPrintControl,
                         TSVGBufferQuality aQuality, TSVGTextFormattingOptions aTextFormattingOptions);
  // Adds a page still open, closes the print control and unlocks the
  // DEVMODE; failures are logged, never raised.
  ~TSVGContextD2dPrintJob() override;

  // A recording context of round(aWidth) x round(aHeight) pixels for a
  // page of aWidth x aHeight device-independent pixels. A page still open
  // is added first.
  RefPtr<ISVGRenderContext> BeginPage(double aWidth, double aHeight) override;
  // Adds the open page (once): its recording ends here if its scene has.
  void EndPage() override;
  // Adds a page recorded elsewhere in this family.
  void AddPage(ISVGRenderContextCmdList* aCmdList, double aWidth, double aHeight);

 private:
  gdi::HGLOBAL FDeviceMode;
  RefPtr<d2d::ID2D1PrintControl> FPrintControl;
  RefPtr<ISVGCmdListD2D1> FCmdList;
  RefPtr<TSVGContextD2d3D11CmdList> FPage;
  double FWidth = 0;
  double FHeight = 0;
  TSVGBufferQuality FQuality;
  TSVGTextFormattingOptions FTextFormattingOptions;
};

}  // namespace vekt
