// Print jobs of the Direct2D contexts: pages recorded as command lists and
// written by the print control to the printer's PDF file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Render/Bitmap.h"
#include "Common/Render/Brushes.h"
#include "RequiredInputs.h"
#include "platform/gdi/DocumentTarget.h"
#include "platform/gdi/GlobalMemory.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"
#include "windows/Render/ContextD2dPrintJob.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;

// A folder per test, kept under VEKT_TEST_KEEP when that names one.
class PrintFolder {
 public:
  // The folder is named after the running test, so tests do not share files. The process number in
  // the temporary name also separates runs that happen at the same time.
  PrintFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (const char* keep = std::getenv("VEKT_TEST_KEEP"); keep && *keep) {
      FPath = fs::path(keep) / name;
      FKeep = true;
    } else {
      FPath = fs::temp_directory_path() / ("vekt-print-" + name + "-" + std::to_string(::getpid()));
    }
    fs::create_directories(FPath);
  }
  ~PrintFolder() {
    // Taking an error code keeps a failed removal from throwing, which would end the program when
    // it happens in a destructor.
    std::error_code ec;
    if (!FKeep) fs::remove_all(FPath, ec);
  }
  std::string File(const std::string& aName) const { return (FPath / aName).string(); }

 private:
  fs::path FPath;
  bool FKeep = false;
};

// Output of a command line; empty when it fails.
std::string RunCommand(const std::string& aCommand) {
  std::string out;
  // Error output is discarded, so it cannot mix with the text the tests search.
  FILE* pipe = ::popen((aCommand + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The exit status is known after the pipe is closed. When it is not 0, what was read so far is
  // dropped, so callers do not evaluate half an answer.
  return ::pclose(pipe) == 0 ? out : std::string();
}

bool HavePoppler() { return std::system("command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null") == 0; }

// The DEVMODE block a print dialog would hand over: A4 portrait, 2 copies.
gdi::HGLOBAL NewDevModeBlock() {
  // GHND allocates movable memory filled with zeros. A movable block has to be locked to get a
  // pointer to it.
  gdi::HGLOBAL block = gdi::GlobalAlloc(gdi::GHND, sizeof(gdi::DEVMODEW));
  auto* mode = static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(block));
  *mode = gdi::DEVMODEW{};
  // The flags in dmFields tell a reader of the structure which of its members count.
  mode->dmFields = gdi::DM_PAPERSIZE | gdi::DM_ORIENTATION | gdi::DM_COPIES;
  mode->dmCopies = 2;
  // The block is handed out unlocked, so the lock counts the tests check start from 0. The caller
  // has to free it.
  gdi::GlobalUnlock(block);
  return block;
}
// The lock count of a global block sits in the low bits of its flags. It shows whether a print job
// holds the block at the moment.
uint32_t Locks(gdi::HGLOBAL aBlock) { return gdi::GlobalFlags(aBlock) & gdi::GMEM_LOCKCOUNT; }

// Draws page aPage's picture: white, and a coloured square whose place
// tells the pages apart.
void DrawPage(ISVGRenderContext& rc, int aPage) {
  // A failure here leaves the helper and not the calling test.
  ASSERT_TRUE(rc.BeginScene());
  rc.Clear(0xFFFFFFFF);
  auto brush = MakeRef<TSVGSolidBrush>(aPage == 1 ? 0xFFC00000u : 0xFF0000C0u);
  rc.ApplyFill(brush.get(), 1, 1, frNonZero);
  // The shape is 50 wide and 100 high and moves right by 10 per page: x from 20 to 70 on page 1,
  // from 30 to 80 on page 2. Page 1 is red and the later pages are blue.
  rc.FillRect(TSVGRect::Create(10 + aPage * 10, 20, 60 + aPage * 10, 120));
  rc.EndScene();
}

struct PrintJobTest : ::testing::Test {
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running at all.
    if (!TSVGContextD2d3D11::IsSupported()) GTEST_SKIP() << "no Direct3D 11 device";
  }
};

TEST_F(PrintJobTest, ThreePagesKeepTheirSizeAndMatchTheBitmapTarget) {
  if (!HavePoppler()) VEKT_MISSING_INPUT("pdfinfo and pdftoppm (poppler-utils)");
  PrintFolder folder;
  const std::string printer = folder.File("job.pdf");
  gdi::HGLOBAL block = NewDevModeBlock();
  {
    RefPtr<ISVGPrintJob> job = TSVGContextD2d3D::CreatePrintJob("three pages", printer, block, bqHighQuality, {});
    ASSERT_TRUE(job);
    EXPECT_EQ(Locks(block), 1u) << "the job holds the DEVMODE";
    // The context has whole pixels, rounded from 100.4 to 100 and from 200.6 to 201, while the
    // page in the document keeps the exact size, as the sizes read from the file show further
    // down.
    RefPtr<ISVGRenderContext> page = job->BeginPage(100.4, 200.6);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetWidth(), 100);
    EXPECT_EQ(page->GetHeight(), 201);
    DrawPage(*page, 1);
    job->EndPage();
    job->EndPage();  // nothing open: adds nothing
    // Page 2 is left without EndPage. The next BeginPage has to add it, or the document would have
    // two pages instead of three.
    DrawPage(*job->BeginPage(100.4, 200.6), 2);
    DrawPage(*job->BeginPage(100.4, 200.6), 3);  // adds page 2 first
    job->EndPage();
    EXPECT_FALSE(fs::exists(printer)) << "the document is written when the job ends";
  }
  // The job went out of scope above. The block's memory still belongs to the test, which frees it
  // after this check.
  EXPECT_EQ(Locks(block), 0u) << "releasing the job unlocks the DEVMODE";
  gdi::GlobalFree(block);

  // pdfinfo prints "Page    N size:  W x H pts" for each page.
  std::istringstream info(RunCommand("pdfinfo -f 1 -l 9 '" + printer + "'"));
  std::vector<std::string> sizes;
  for (std::string line; std::getline(info, line);) {
    // The prefix with its space leaves out the line that starts with "Pages:". The 6 added below
    // is the length of " size:", so the search starts behind it and skips the padding.
    const size_t at = line.find(" size:");
    if (line.rfind("Page ", 0) != 0 || at == std::string::npos) continue;
    const size_t value = line.find_first_not_of(' ', at + 6);
    sizes.push_back(line.substr(value));
  }
  // Sizes are given in points, 72 to the inch, and pages in units of 96 to the inch: 100.4 * 0.75
  // = 75.3 and 200.6 * 0.75 = 150.45.
  EXPECT_EQ(sizes, std::vector<std::string>(3, "75.3 x 150.45 pts"));

  // Page 1 at 96 pixels to the inch against the same drawing on the bitmap
  // target.
  const std::string stem = folder.File("page1");
  // At 96 pixels to the inch one page unit is one pixel, so no scaling is needed for the
  // comparison.
  ASSERT_EQ(std::system(("pdftoppm -r 96 -f 1 -l 1 -singlefile '" + printer + "' '" + stem + "'").c_str()), 0);
  std::ifstream ppm(stem + ".ppm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  ppm >> magic >> width >> height >> maxValue;
  // Exactly one white-space character separates the header from the binary data. Reading it with
  // the stream operator could skip data bytes that look like spaces.
  ppm.get();
  ASSERT_EQ(magic, "P6");
  std::vector<unsigned char> printed(static_cast<size_t>(width) * height * 3);
  ppm.read(reinterpret_cast<char*>(printed.data()), static_cast<std::streamsize>(printed.size()));
  // The stream is in a failed state when the file held fewer bytes than the header announced.
  ASSERT_TRUE(ppm);

  auto bitmap = MakeRef<TSVGContextD2d3D11Bitmap>(100, 201, csSRGB, true, 96, 96, bqHighQuality,
                                                  TSVGTextFormattingOptions{});
  DrawPage(*bitmap, 1);
  TSVGMapGuard map(bitmap.get());
  ASSERT_TRUE(map.Map(maRead));
  // The renderer may round the 100.4 x 200.6 pixels another way than the context did. The common
  // area is compared, and the two checks below it limit the difference to one pixel.
  const int w = std::min(width, 100), h = std::min(height, 201);
  ASSERT_GE(w, 99);
  ASSERT_GE(h, 200);
  int differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t expected = *reinterpret_cast<const uint32_t*>(map->GetData() + y * map->GetStride() + x * 4);
      // The row offset uses the printed image's own width, not the common one, because its rows
      // are that long. Its bytes come as red, green and blue, while the bitmap pixel has red in
      // bits 16 to 23.
      const unsigned char* got = &printed[(static_cast<size_t>(y) * width + x) * 3];
      const int dr = std::abs(got[0] - static_cast<int>((expected >> 16) & 0xFF));
      const int dg = std::abs(got[1] - static_cast<int>((expected >> 8) & 0xFF));
      const int db = std::abs(got[2] - static_cast<int>(expected & 0xFF));
      // The threshold of 40 passes over small differences in smoothing. At 100 x 201 fewer than
      // 602 pixels may differ: a rim one pixel wide around the shape has about 300 and passes,
      // while a missing shape, with 50 * 100 = 5000 pixels, fails.
      if (std::max({dr, dg, db}) > 40) ++differing;
    }
  }
  // Edges may fall half a pixel apart; the pictures are the same.
  EXPECT_LT(differing, 2 * (w + h)) << differing << " pixels differ";
}

TEST_F(PrintJobTest, UnopenablePrinterGivesNoJobAndUnlocks) {
  gdi::HGLOBAL block = NewDevModeBlock();
  // A printer that cannot be opened gives a null job and no exception, unlike the failures in the
  // next test. The lock taken on the block has to be undone on this way out too.
  EXPECT_FALSE(TSVGContextD2d3D::CreatePrintJob("job", "Office Laser Printer", block, bqHighQuality, {}));
  EXPECT_EQ(Locks(block), 0u);
  gdi::GlobalFree(block);
}

TEST_F(PrintJobTest, FailuresRaiseAndUnlockTheDevMode) {
  PrintFolder folder;
  gdi::HGLOBAL block = NewDevModeBlock();
  // The check is global to the print layer and decides by the job's name, so it cancels this one
  // job. It is removed again below, since it would otherwise stay set for later tests.
  gdi::SetPrintCancelCheck([](const std::string&, const std::string& aJob) { return aJob == "cancelled"; });
  // Handlers are tried in order, so the specific class comes first to catch the wrong type; behind
  // the general one it would not be reached.
  try {
    TSVGContextD2d3D::CreatePrintJob("cancelled", folder.File("a.pdf"), block, bqHighQuality, {});
    ADD_FAILURE() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    ADD_FAILURE() << "the general exception class is expected, got " << e.what();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Print job canceled");
  }
  gdi::SetPrintCancelCheck(nullptr);
  EXPECT_EQ(Locks(block), 0u);

  // Zero copies make the DEVMODE invalid, so the failure comes from its conversion to a print
  // ticket. The block is unlocked again before the job is created, to keep the count at 0.
  static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(block))->dmCopies = 0;
  gdi::GlobalUnlock(block);
  try {
    TSVGContextD2d3D::CreatePrintJob("bad copies", folder.File("a.pdf"), block, bqHighQuality, {});
    ADD_FAILURE() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_NE(std::string(e.what()).find("PTConvertDevModeToPrintTicket failed in GetPrintTicketFromDevMode"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Locks(block), 0u);
  // Neither failed job may leave a document behind.
  EXPECT_FALSE(fs::exists(folder.File("a.pdf")));
  gdi::GlobalFree(block);
}

TEST_F(PrintJobTest, PageStillRecordingRaisesAtEndPageAndReleaseStaysQuiet) {
  PrintFolder folder;
  // Here the structure is passed by address and not as a global block. It is declared before the
  // job and so outlives it.
  gdi::DEVMODEW mode;
  RefPtr<ISVGPrintJob> job = TSVGContextD2d3D::CreatePrintJob("open page", folder.File("a.pdf"), &mode,
                                                              bqHighQuality, {});
  ASSERT_TRUE(job);
  RefPtr<ISVGRenderContext> page = job->BeginPage(50, 50);
  ASSERT_TRUE(page->BeginScene());
  try {
    // The page's scene is still open, so its command list cannot be finished and added.
    job->EndPage();
    ADD_FAILURE() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_NE(std::string(e.what()).find("AddPage failed in TSVGContextD2dPrintJob.AddPage"), std::string::npos);
  }
  page->EndScene();
  job->EndPage();  // the failed page was forgotten: nothing is added twice

  // A command list of another implementation, with no Direct2D list behind it. AddPage has to
  // refuse it with an exception.
  struct TOtherList : TInterfacedObject, ISVGRenderContextCmdList {};
  auto other = MakeRef<TOtherList>();
  // AddPage is called on the concrete class, hence the cast from the interface.
  auto* d2dJob = dynamic_cast<TSVGContextD2dPrintJob*>(job.get());
  ASSERT_NE(d2dJob, nullptr);
  EXPECT_THROW(d2dJob->AddPage(other.get(), 10, 10), ESvgRcD2dException);

  // One complete page is drawn so that the job has something to write; the BeginPage on the next
  // line adds it.
  DrawPage(*job->BeginPage(50, 50), 1);
  ASSERT_TRUE(job->BeginPage(60, 60)->BeginScene());  // left recording: the release logs it
  // Dropping the reference ends the job. The failure of the open page must not come out of the
  // release as an exception, and the document with the finished page still has to be written.
  EXPECT_NO_THROW(job = nullptr);
  EXPECT_TRUE(fs::exists(folder.File("a.pdf")));
}

// A page begun and ended with nothing drawn on it prints as a blank sheet
// of its size.
TEST_F(PrintJobTest, PageLeftUndrawnPrintsBlank) {
  if (!HavePoppler()) VEKT_MISSING_INPUT("pdfinfo and pdftoppm (poppler-utils)");
  PrintFolder folder;
  gdi::DEVMODEW mode;
  RefPtr<ISVGPrintJob> job = TSVGContextD2d3D::CreatePrintJob("blank", folder.File("b.pdf"), &mode,
                                                              bqHighQuality, {});
  ASSERT_TRUE(job);
  // The returned context is not kept; the job holds the open page itself until EndPage.
  job->BeginPage(40, 80);
  EXPECT_NO_THROW(job->EndPage());
  // The document is written when the job is released, so this has to come before pdfinfo reads the
  // file.
  job = nullptr;
  const std::string info = RunCommand("pdfinfo '" + folder.File("b.pdf") + "'");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  // The page of 40 x 80 units at 96 to the inch is 40 * 0.75 = 30 by 80 * 0.75 = 60 points.
  EXPECT_NE(info.find("30 x 60 pts"), std::string::npos) << info;
}

}  // namespace
}  // namespace vekt
