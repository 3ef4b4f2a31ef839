/*
 * Prints by recording each page into a Direct2D command list and passing the lists to a print
 * control. CreatePrintJob turns the printer's DEVMODE into a print ticket, makes a document target
 * from it and gives the resulting print control to a TSVGContextD2dPrintJob. In the job, BeginPage
 * hands out a recording context, EndPage finishes the recording and AddPage sends it on. The
 * destructor adds a page still open before it closes the control, because a closed control takes
 * no more pages.
 */
#include "windows/Render/ContextD2dPrintJob.h"

#include <cmath>

#include "platform/gdi/Printer.h"
#include "platform/gdi/PrintTicket.h"

namespace vekt {

// The job takes over the lock on aDeviceMode, not the memory: the destructor unlocks the block and
// leaves freeing it to its owner.
TSVGContextD2dPrintJob::TSVGContextD2dPrintJob(gdi::HGLOBAL aDeviceMode, d2d::ID2D1PrintControl* aPrintControl,
                                               TSVGBufferQuality aQuality,
                                               TSVGTextFormattingOptions aTextFormattingOptions)
    : FDeviceMode(aDeviceMode), FPrintControl(aPrintControl), FQuality(aQuality),
      FTextFormattingOptions(aTextFormattingOptions) {}

TSVGContextD2dPrintJob::~TSVGContextD2dPrintJob() {
  // EndPage can raise, and an exception leaving a destructor would end the program, so it is
  // caught and the closing below still runs.
  try {
    EndPage();
  } catch (const std::exception&) {
    // Logged by the check that raised it.
  }
  if (FPrintControl) {
    CheckD2dResult(FPrintControl->Close(), "Close failed in TSVGContextD2dPrintJob.Destroy", false);
    FPrintControl = nullptr;
  }
  if (FDeviceMode) gdi::GlobalUnlock(FDeviceMode);
}

RefPtr<ISVGRenderContext> TSVGContextD2dPrintJob::BeginPage(double aWidth, double aHeight) {
  // Without this, the assignments below would drop the recording of a page still open.
  EndPage();
  FCmdList = MakeRef<TSVGCmdListD2D1>();
  // The recording has whole pixels while the printed page keeps its exact size: 793.7 x 1122.5
  // records at 794 x 1123, and EndPage passes 793.7 x 1122.5 to AddPage.
  FPage = MakeRef<TSVGContextD2d3D11CmdList>(FCmdList.get(), static_cast<int>(std::lround(aWidth)),
                                             static_cast<int>(std::lround(aHeight)), csSRGB, true, 96, 96,
                                             bqHighQuality, FTextFormattingOptions);
  FWidth = aWidth;
  FHeight = aHeight;
  return RefPtr<ISVGRenderContext>(FPage.get());
}

void TSVGContextD2dPrintJob::EndPage() {
  // With no page open there is nothing to add, so a second EndPage, or the destructor's after an
  // explicit one, does nothing.
  if (!FCmdList) return;
  // The page is forgotten first: whatever happens, it is added once.
  RefPtr<ISVGCmdListD2D1> cmdList = std::move(FCmdList);
  RefPtr<TSVGContextD2d3D11CmdList> page = std::move(FPage);
  FCmdList = nullptr;
  FPage = nullptr;
  // A page drawn without a scene of its own records nothing: it prints
  // blank. A recording whose scene has ended but was not closed is closed.
  if (page && page->GetBeginSceneCount() == 0) {
    page->CreateResources();
    // The print control needs a closed list, and closing a list twice is an error in Direct2D,
    // hence the test.
    if (RefPtr<d2d::ID2D1CommandList> list = cmdList->GetD2dCmdList(); list && !list->IsClosed()) list->Close();
  }
  AddPage(cmdList.get(), FWidth, FHeight);
}

void TSVGContextD2dPrintJob::AddPage(ISVGRenderContextCmdList* aCmdList, double aWidth, double aHeight) {
  // The cast gives null for a null list as well as for one of another family, so both raise the
  // same error.
  auto* cmdList = dynamic_cast<ISVGCmdListD2D1*>(aCmdList);
  if (!cmdList) throw ESvgRcD2dException("Supplied command list not compatible with render context SVGDirect2d3D11.");
  RefPtr<d2d::ID2D1CommandList> list = cmdList->GetD2dCmdList();
  // Without a print control the call is reported as a wrong state, through the same check as a
  // real failure.
  const d2d::HRESULT hr = FPrintControl ? FPrintControl->AddPage(list.get(),
                                                                 {static_cast<float>(aWidth),
                                                                  static_cast<float>(aHeight)},
                                                                 nullptr, nullptr, nullptr)
                                        : d2d::D2DERR_WRONG_STATE;
  CheckD2dResult(hr, "AddPage failed in TSVGContextD2dPrintJob.AddPage", true);
}

// Returns true or raises; it has no path that returns false.
bool TSVGContextD2d3D::GetPrintTicketFromDevMode(const std::string& aDevice, const gdi::DEVMODEW* aDevMode, int aSize,
                                                 RefPtr<gdi::IStream>& aStream) {
  // The 1 makes the stream own its memory, which goes when the last reference to the stream does.
  CheckD2dResult(gdi::CreateStreamOnHGlobal(nullptr, 1, aStream),
                 "CreateStreamOnHGlobal failed in GetPrintTicketFromDevMode", true);
  gdi::HPTPROVIDER provider = nullptr;
  CheckD2dResult(gdi::PTOpenProvider(aDevice, 1, &provider), "PTOpenProvider failed in GetPrintTicketFromDevMode",
                 true);
  const d2d::HRESULT converted = gdi::PTConvertDevModeToPrintTicket(
      provider, aSize > 0 ? static_cast<uint32_t>(aSize) : 0, aDevMode, gdi::kPTJobScope, aStream.get());
  // The provider is closed whatever the conversion gave.
  const d2d::HRESULT closed = gdi::PTCloseProvider(provider);
  // Both results are checked only after the provider is closed, so a failed conversion does not
  // leave it open. The conversion's error takes precedence.
  CheckD2dResult(converted, "PTConvertDevModeToPrintTicket failed in GetPrintTicketFromDevMode", true);
  CheckD2dResult(closed, "PTCloseProvider failed in GetPrintTicketFromDevMode", true);
  return true;
}

RefPtr<ISVGPrintJob> TSVGContextD2d3D::CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                                      gdi::HGLOBAL aDeviceMode, TSVGBufferQuality aQuality,
                                                      TSVGTextFormattingOptions aTextFormattingOptions) {
  // The lock taken here has one owner at a time: this method until a job exists, then the job,
  // whose destructor releases it.
  auto* devMode = static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(aDeviceMode));
  RefPtr<ISVGPrintJob> job;
  try {
    job = CreatePrintJob(aJobName, aDevice, devMode, aDeviceMode, aQuality, aTextFormattingOptions);
  } catch (...) {
    gdi::GlobalUnlock(aDeviceMode);
    throw;
  }
  // A job keeps the block locked until it goes; without one nobody would.
  if (!job) gdi::GlobalUnlock(aDeviceMode);
  return job;
}

RefPtr<ISVGPrintJob> TSVGContextD2d3D::CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                                      gdi::DEVMODEW* aDevMode, TSVGBufferQuality aQuality,
                                                      TSVGTextFormattingOptions aTextFormattingOptions) {
  // The null handle tells the job that it has nothing to unlock. aDevMode is read only while the
  // ticket is made, so the caller need not keep it for the job.
  return CreatePrintJob(aJobName, aDevice, aDevMode, nullptr, aQuality, aTextFormattingOptions);
}

RefPtr<ISVGPrintJob> TSVGContextD2d3D::CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                                      gdi::DEVMODEW* aDevMode, gdi::HGLOBAL aDeviceMode,
                                                      TSVGBufferQuality aQuality,
                                                      TSVGTextFormattingOptions aTextFormattingOptions) {
  gdi::HANDLE printer = nullptr;
  // A printer that cannot be opened gives null, while later failures raise. The handle is used for
  // nothing but closing it again; the calls below go by the device name.
  if (!gdi::OpenPrinterW(aDevice, &printer, nullptr)) return nullptr;
  // Closes the printer on every way out, including the exceptions raised below.
  struct TClosePrinter {
    gdi::HANDLE Printer;
    ~TClosePrinter() { gdi::ClosePrinter(Printer); }
  } closePrinter{printer};

  RefPtr<gdi::IStream> ticket;
  // Driver data follows the public part of a DEVMODE and belongs to its size: a dmSize of 220 with
  // a dmDriverExtra of 1000 gives 1220. Without a DEVMODE the size is 0.
  const int size = aDevMode ? aDevMode->dmSize + aDevMode->dmDriverExtra : 0;
  if (!GetPrintTicketFromDevMode(aDevice, aDevMode, size, ticket)) {
    throw ESvgRcD2dException("GetPrintTicketFromDevMode failed in TSVGContextD2d3D11CmdList.Print");
  }
  RefPtr<gdi::IPrintDocumentPackageTargetFactory> factory;
  CheckD2dResult(gdi::CreatePrintDocumentPackageTargetFactory(factory),
                 "Create document targer factory failed in TSVGContextD2d3D11CmdList.Print", true);
  RefPtr<gdi::IPrintDocumentPackageTarget> target;
  const d2d::HRESULT created =
      factory->CreateDocumentPackageTargetForPrintJob(aDevice, aJobName, nullptr, ticket.get(), target);
  // Tested ahead of the general check, so that a cancelled job raises its own message and not a
  // creation failure.
  if (created == gdi::HRESULT_FROM_WIN32(gdi::ERROR_PRINT_CANCELLED)) throw Exception("Print job canceled");
  CheckD2dResult(created, "CreateDocumentPackageTargetForPrintJob failed in TSVGContextD2d3D11CmdList.Print", true);
  RefPtr<d2d::ID2D1Device> device = GetDirect2DDevice();
  RefPtr<d2d::ID2D1PrintControl> control;
  const d2d::D2D1_PRINT_CONTROL_PROPERTIES properties;
  // A missing device becomes an error code here, so one check covers both failures.
  const d2d::HRESULT made = device ? device->CreatePrintControl(GetSharedWICFactory().get(), target.get(),
                                                                &properties, control)
                                   : d2d::D2DERR_NOT_INITIALIZED;
  CheckD2dResult(made, "CreatePrintControl failed in TSVGContextD2d3D11CmdList.Print", true);
  return RefPtr<ISVGPrintJob>(new TSVGContextD2dPrintJob(aDeviceMode, control.get(), aQuality,
                                                         aTextFormattingOptions));
}

}  // namespace vekt
