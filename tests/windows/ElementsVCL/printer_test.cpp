// Printing through the widget set's printer: the printer selected there
// (a PDF file path and its device mode) is what the manager's print jobs
// write to.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Core/Exceptions.h"
#include "Common/Render/Brushes.h"
#include "RequiredInputs.h"
#include "platform/gdi/DevMode.h"
#include "platform/vcl/Printers.h"
#include "windows/ElementsVCL/ElementsVCL.h"
#include "windows/Render/ContextD2d3D11.h"

namespace vekt::vcl {
namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
using platform::vcl::Printer;

// pdfinfo's "W x H pts" of every page; empty when pdfinfo fails.
std::vector<std::string> PageSizes(const std::string& aFile) {
  std::vector<std::string> sizes;
  // The single quotes keep a path with spaces as one argument, and stderr is dropped because a
  // failure is read from the exit status. Pages after 99 would not be listed.
  FILE* pipe = ::popen(("pdfinfo -f 1 -l 99 '" + aFile + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return sizes;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The exit status is known only once the pipe is closed, so output already read is thrown away
  // when pdfinfo failed.
  if (::pclose(pipe) != 0) return sizes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" size:");
    // Both tests are needed: "Pages:" fails the "Page " prefix, and the other per-page lines lack
    // " size:". In "Page    1 size:  72 x 144 pts" the six characters of " size:" are skipped,
    // then the padding, leaving "72 x 144 pts".
    if (line.rfind("Page ", 0) != 0 || at == std::string::npos) continue;
    sizes.push_back(line.substr(line.find_first_not_of(' ', at + 6)));
  }
  return sizes;
}

class PrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    FFolder = fs::temp_directory_path() / ("vekt-printer-" + std::to_string(::getpid()));
    fs::create_directories(FFolder);
  }
  void TearDown() override {
    // The selection outlives the fixture, so it is cleared here; the print job test expects to
    // start with no printer selected. A job still alive at this point would make the call throw.
    Printer().SetPrinter("", "", "", nullptr);
    // With an error code, remove_all reports a failed cleanup without throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(FFolder, ec);
  }
  std::string File(const std::string& aName) const { return (FFolder / aName).string(); }

 private:
  fs::path FFolder;
};

TEST_F(PrinterTest, SelectingAPrinterKeepsACopyOfItsDeviceModeAndRefusesOtherNames) {
  const std::string pdf = File("out.pdf");
  gdi::HGLOBAL mine = gdi::GlobalAlloc(gdi::GHND, sizeof(gdi::DEVMODEW));
  auto* mode = static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(mine));
  *mode = gdi::DEVMODEW{};
  mode->dmOrientation = gdi::DMORIENT_LANDSCAPE;
  gdi::GlobalUnlock(mine);
  Printer().SetPrinter(pdf, "PDF", pdf, mine);
  // Freeing the caller's block before reading the selection back shows that the printer works from
  // its own copy.
  gdi::GlobalFree(mine);

  std::string device, driver, port;
  gdi::HGLOBAL held = nullptr;
  Printer().GetPrinter(device, driver, port, held);
  EXPECT_EQ(device, pdf);
  EXPECT_EQ(driver, "PDF");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(held))->dmOrientation, gdi::DMORIENT_LANDSCAPE);
  gdi::GlobalUnlock(held);

  // Eight bytes cannot hold a DEVMODEW, so this mode is refused even though it comes with a valid
  // PDF path.
  gdi::HGLOBAL tooSmall = gdi::GlobalAlloc(gdi::GHND, 8);
  const struct {
    std::string Device;
    gdi::HGLOBAL Mode;
  } refused[] = {{File("out.txt"), nullptr}, {File("missing/out.pdf"), nullptr}, {pdf, tooSmall}};
  for (const auto& r : refused) {
    EXPECT_THROW(Printer().SetPrinter(r.Device, "", "", r.Mode), platform::vcl::EPrinter) << r.Device;
    // Read again after each refusal, so a call that changed the selection before throwing would be
    // caught.
    Printer().GetPrinter(device, driver, port, held);
    EXPECT_EQ(device, pdf) << "the selection stays";
  }
  gdi::GlobalFree(tooSmall);
}

TEST_F(PrinterTest, APrintJobOfTheManagerWritesItsPagesToTheSelectedPrinter) {
  if (!TSVGContextD2d3D11::IsSupported()) GTEST_SKIP() << "no Direct3D 11 device";
  if (std::system("command -v pdfinfo >/dev/null") != 0) VEKT_MISSING_INPUT("pdfinfo (poppler-utils)");
  // This has to run before SetPrinter below, while nothing is selected.
  EXPECT_THROW(TSVGRenderContextManager::CreatePrintJob("none", bqHighQuality, {}), ESvgException)
      << "no printer selected";

  const std::string pdf = File("job.pdf");
  Printer().SetPrinter(pdf, "", "", nullptr);
  {
    // The job lives only in this block: its reference is dropped before pdfinfo reads the file,
    // and the selection can be changed again afterwards.
    RefPtr<ISVGPrintJob> job = TSVGRenderContextManager::CreatePrintJob("two pages", bqHighQuality, {});
    ASSERT_TRUE(job);
    EXPECT_THROW(Printer().SetPrinter("", "", "", nullptr), platform::vcl::EPrinter)
        << "the device mode a running job holds stays";
    for (int page = 0; page < 2; ++page) {
      // Page sizes are in units of 1/96 inch and PDF points are 1/72 inch, so 96 x 192 becomes 72
      // x 144 pts in the check below.
      RefPtr<ISVGRenderContext> rc = job->BeginPage(96, 192);
      ASSERT_TRUE(rc);
      ASSERT_TRUE(rc->BeginScene());
      rc->Clear(0xFFFFFFFF);
      rc->EndScene();
      job->EndPage();
    }
  }
  EXPECT_EQ(PageSizes(pdf), std::vector<std::string>(2, "72 x 144 pts"));
}

}  // namespace
}  // namespace vekt::vcl
