/*
 * Exercises the GDI-style printing layer through its public calls: memory blocks, streams, printer
 * handles, print tickets, print jobs and device contexts. The parts build on one another: a stream
 * keeps its bytes in a global memory block, a print ticket is written into such a stream and read
 * back, and a print job goes to a printer whose name is the path of a PDF file. Tests that touch
 * the disk work inside a TempFolder. ASSERT guards results that later lines depend on, while
 * EXPECT lets the test go on.
 */
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/ComStream.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DocumentTarget.h"
#include "platform/gdi/GlobalMemory.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/PrintTicket.h"

namespace gdi = vekt::platform::gdi;
namespace fs = std::filesystem;

namespace {

// A folder of its own per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes that run side by side apart. The suite name is not part
    // of the path, so tests of the same name in two suites would get the same folder, one after
    // the other.
    FPath = fs::temp_directory_path() / (std::string("vekt-gdi-") + info->name() + "-" + std::to_string(::getpid()));
    fs::create_directories(FPath);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing, because an exception that
    // leaves a destructor ends the whole test run.
    fs::remove_all(FPath, ec);
  }
  // Builds the path only and creates nothing, so a test can name a file that must not exist yet.
  std::string File(const std::string& aName) const { return (FPath / aName).string(); }

 private:
  fs::path FPath;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so compare against expected content rather than against empty.
std::string ReadAll(const std::string& aFileName) {
  std::ifstream in(aFileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(GlobalMemory, LockCountDecidesUnlockAndFree) {
  gdi::HGLOBAL block = gdi::GlobalAlloc(gdi::GHND, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(gdi::GlobalSize(block), 16u);
  auto* first = static_cast<uint8_t*>(gdi::GlobalLock(block));
  ASSERT_NE(first, nullptr);
  // Byte 15 is the last of the 16, so the zero filling has to reach the end of the block.
  EXPECT_EQ(first[15], 0);
  // A second lock returns the same address and raises the count to 2. The block therefore needs
  // two unlocks before it can be freed.
  EXPECT_EQ(gdi::GlobalLock(block), first);
  EXPECT_EQ(gdi::GlobalFlags(block) & gdi::GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(gdi::GlobalFree(block), block) << "a locked block is not freed";
  // Nonzero means the block is still locked: the count goes from 2 to 1 here and from 1 to 0 on
  // the next line, which returns 0.
  EXPECT_NE(gdi::GlobalUnlock(block), 0);
  EXPECT_EQ(gdi::GlobalUnlock(block), 0);
  EXPECT_EQ(gdi::GlobalUnlock(block), 0) << "unlocking an unlocked block counts nothing";
  EXPECT_EQ(gdi::GlobalFlags(block) & gdi::GMEM_LOCKCOUNT, 0u);
  // Success is a null result, the reverse of the failed free above, which handed the handle back.
  EXPECT_EQ(gdi::GlobalFree(block), nullptr);
  EXPECT_EQ(gdi::GlobalFlags(nullptr), gdi::GMEM_INVALID_HANDLE);
}

TEST(GlobalMemory, StreamGrowsItsBlockAndSeeks) {
  vekt::platform::rtl::RefPtr<gdi::IStream> stream;
  // With no block passed in, the stream has to provide its own, which is fetched further down
  // through GetHGlobalFromStream.
  ASSERT_EQ(gdi::CreateStreamOnHGlobal(nullptr, 1, stream), gdi::S_OK);
  uint32_t count = 0;
  ASSERT_EQ(stream->Write("hello world", 11, &count), gdi::S_OK);
  EXPECT_EQ(count, 11u);
  gdi::HGLOBAL block = nullptr;
  ASSERT_EQ(gdi::GetHGlobalFromStream(stream.get(), &block), gdi::S_OK);
  EXPECT_EQ(gdi::GlobalSize(block), 11u);
  uint64_t position = 0;
  // Five back from the end of 11 bytes is position 6, the "w" of "world".
  ASSERT_EQ(stream->Seek(-5, gdi::STREAM_SEEK_END, &position), gdi::S_OK);
  EXPECT_EQ(position, 6u);
  char buffer[16] = {};
  // Asks for 16 bytes where 5 are left: a short read still returns S_OK, and only the count tells
  // how much of the buffer is valid.
  ASSERT_EQ(stream->Read(buffer, sizeof buffer, &count), gdi::S_OK);
  EXPECT_EQ(std::string(buffer, count), "world");
  EXPECT_NE(stream->Seek(-1, gdi::STREAM_SEEK_SET, nullptr), gdi::S_OK);
}

TEST(Printer, OnlyWritablePdfPathsOpen) {
  TempFolder folder;
  // A directory that carries the right extension, so that a check on the name alone would not be
  // enough to pass the table below.
  fs::create_directories(folder.File("sub.pdf"));
  const struct {
    std::string Name;
    bool Opens;
  } cases[] = {
      {folder.File("out.pdf"), true},
      {folder.File("OUT.PDF"), true},
      {folder.File("out.txt"), false},
      {folder.File("missing/out.pdf"), false},
      {folder.File("sub.pdf"), false},
      {"Office Laser Printer", false},
      {"", false},
  };
  for (const auto& c : cases) {
    gdi::HANDLE printer = nullptr;
    // The handle has to agree with the return value: set when the call succeeds, still null when
    // it fails.
    EXPECT_EQ(gdi::OpenPrinterW(c.Name, &printer, nullptr) != 0, c.Opens) << c.Name;
    EXPECT_EQ(printer != nullptr, c.Opens) << c.Name;
    if (printer) {
      EXPECT_EQ(gdi::GetPrinterFileName(printer), c.Name);
      EXPECT_NE(gdi::ClosePrinter(printer), 0);
    }
  }
}

TEST(PrintTicket, KeepsPaperOrientationAndCopies) {
  TempFolder folder;
  const std::string printer = folder.File("out.pdf");
  gdi::HPTPROVIDER provider = nullptr;
  ASSERT_EQ(gdi::PTOpenProvider(printer, 1, &provider), gdi::S_OK);
  struct Case {
    // A zero in Paper, Orientation or Copies leaves the value a new DEVMODEW starts with. Fields
    // alone decides which members the conversion may use.
    uint32_t Fields;
    int16_t Paper, Orientation, Copies, Width, Length;
    double ExpectWidth, ExpectHeight;
    bool ExpectLandscape;
    int ExpectCopies;
  };
  // The first row flags nothing and gets A4 portrait, one copy. The second shows that landscape is
  // kept as a flag: Letter stays 215.9 by 279.4 and is not swapped. In the third the explicit size
  // wins over A3, and its unit is a tenth of a millimetre, so 1000 by 1500 becomes 100 by 150.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 210, 297, false, 1},
      {gdi::DM_PAPERSIZE | gdi::DM_ORIENTATION | gdi::DM_COPIES, gdi::DMPAPER_LETTER, gdi::DMORIENT_LANDSCAPE, 3, 0, 0,
       215.9, 279.4, true, 3},
      {gdi::DM_PAPERWIDTH | gdi::DM_PAPERLENGTH | gdi::DM_PAPERSIZE, gdi::DMPAPER_A3, 0, 0, 1000, 1500, 100, 150,
       false, 1},
  };
  for (const Case& c : cases) {
    gdi::DEVMODEW mode;
    mode.dmFields = c.Fields;
    if (c.Paper) mode.dmPaperSize = c.Paper;
    if (c.Orientation) mode.dmOrientation = c.Orientation;
    if (c.Copies) mode.dmCopies = c.Copies;
    mode.dmPaperWidth = c.Width;
    mode.dmPaperLength = c.Length;
    vekt::platform::rtl::RefPtr<gdi::IStream> stream;
    ASSERT_EQ(gdi::CreateStreamOnHGlobal(nullptr, 1, stream), gdi::S_OK);
    ASSERT_EQ(gdi::PTConvertDevModeToPrintTicket(provider, mode.dmSize + mode.dmDriverExtra, &mode,
                                                 gdi::kPTJobScope, stream.get()),
              gdi::S_OK);
    gdi::TPrintTicket ticket;
    // The ticket is read from the stream it was just written to, without a seek in between.
    ASSERT_EQ(gdi::ReadPrintTicket(stream.get(), ticket), gdi::S_OK);
    EXPECT_DOUBLE_EQ(ticket.PaperWidth, c.ExpectWidth);
    EXPECT_DOUBLE_EQ(ticket.PaperHeight, c.ExpectHeight);
    EXPECT_EQ(ticket.Landscape, c.ExpectLandscape);
    EXPECT_EQ(ticket.Copies, c.ExpectCopies);
  }
  EXPECT_EQ(gdi::PTCloseProvider(provider), gdi::S_OK);
}

TEST(PrintTicket, RefusesBadDeviceModesAndPrinters) {
  TempFolder folder;
  gdi::HPTPROVIDER provider = nullptr;
  EXPECT_EQ(gdi::PTOpenProvider("Office Laser Printer", 1, &provider),
            gdi::HRESULT_FROM_WIN32(gdi::ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(provider, nullptr);
  // The printer path is fine here, so the refusal comes from the version argument, 2 instead of 1.
  EXPECT_EQ(gdi::PTOpenProvider(folder.File("out.pdf"), 2, &provider), gdi::E_INVALIDARG);
  ASSERT_EQ(gdi::PTOpenProvider(folder.File("out.pdf"), 1, &provider), gdi::S_OK);
  vekt::platform::rtl::RefPtr<gdi::IStream> stream;
  ASSERT_EQ(gdi::CreateStreamOnHGlobal(nullptr, 1, stream), gdi::S_OK);
  gdi::DEVMODEW good;
  // Each of these records has a single flagged field with a bad value, so a refusal can be traced
  // to that field.
  gdi::DEVMODEW noCopies;
  noCopies.dmFields = gdi::DM_COPIES;
  noCopies.dmCopies = 0;
  gdi::DEVMODEW unknownPaper;
  unknownPaper.dmFields = gdi::DM_PAPERSIZE;
  unknownPaper.dmPaperSize = 999;
  gdi::DEVMODEW sideways;
  sideways.dmFields = gdi::DM_ORIENTATION;
  sideways.dmOrientation = 7;
  // The record itself is good, but the stated size of 8 bytes is too small to hold it.
  EXPECT_EQ(gdi::PTConvertDevModeToPrintTicket(provider, 8, &good, gdi::kPTJobScope, stream.get()), gdi::E_INVALIDARG);
  for (const gdi::DEVMODEW* mode : {&noCopies, &unknownPaper, &sideways}) {
    EXPECT_EQ(gdi::PTConvertDevModeToPrintTicket(provider, sizeof *mode, mode, gdi::kPTJobScope, stream.get()),
              gdi::E_INVALIDARG);
  }
  // The stream is shared by all the refused calls above, so one check covers them: validation has
  // to finish before the first byte is written.
  EXPECT_EQ(stream->GetSize(), 0u) << "a refused record writes nothing";
  EXPECT_EQ(gdi::PTConvertDevModeToPrintTicket(nullptr, sizeof good, &good, gdi::kPTJobScope, stream.get()),
            gdi::E_HANDLE);
  EXPECT_EQ(gdi::PTCloseProvider(provider), gdi::S_OK);
}

TEST(DocumentTarget, WritesThePdfOnlyWhenTheJobCloses) {
  TempFolder folder;
  const std::string printer = folder.File("out.pdf");
  { std::ofstream(printer) << "earlier"; }
  vekt::platform::rtl::RefPtr<gdi::IPrintDocumentPackageTargetFactory> factory;
  ASSERT_EQ(gdi::CreatePrintDocumentPackageTargetFactory(factory), gdi::S_OK);
  {
    // The inner block ends this job by dropping its reference with a page still open and without
    // calling Close.
    vekt::platform::rtl::RefPtr<gdi::IPrintDocumentPackageTarget> abandoned;
    ASSERT_EQ(factory->CreateDocumentPackageTargetForPrintJob(printer, "job", nullptr, nullptr, abandoned), gdi::S_OK);
    cairo_surface_t* surface = nullptr;
    ASSERT_EQ(abandoned->BeginPage(100, 200, surface), gdi::S_OK);
    EXPECT_NE(abandoned->BeginPage(100, 200, surface), gdi::S_OK) << "one page open at a time";
  }
  EXPECT_EQ(ReadAll(printer), "earlier") << "an abandoned job leaves the file alone";
  // Counts the entries in the folder: only out.pdf may be there, so a temporary file left beside
  // it would make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(printer).parent_path()), fs::directory_iterator()), 1)
      << "no partial file left";

  vekt::platform::rtl::RefPtr<gdi::IPrintDocumentPackageTarget> target;
  ASSERT_EQ(factory->CreateDocumentPackageTargetForPrintJob(printer, "job", nullptr, nullptr, target), gdi::S_OK);
  cairo_surface_t* surface = nullptr;
  // The refused page must not count as open, since the next BeginPage has to succeed.
  EXPECT_EQ(target->BeginPage(0, 200, surface), gdi::E_INVALIDARG);
  ASSERT_EQ(target->BeginPage(100, 200, surface), gdi::S_OK);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 10, 10, 50, 50);
  cairo_fill(cr);
  // The drawing context is released before EndPage. The surface came from BeginPage and is not
  // destroyed by the test.
  cairo_destroy(cr);
  ASSERT_EQ(target->EndPage(), gdi::S_OK);
  ASSERT_EQ(target->Close(), gdi::S_OK);
  EXPECT_EQ(ReadAll(printer).substr(0, 5), "%PDF-");
  EXPECT_NE(target->BeginPage(100, 200, surface), gdi::S_OK) << "a closed job takes no pages";
}

TEST(DocumentTarget, CancelCheckCancelsTheJob) {
  TempFolder folder;
  vekt::platform::rtl::RefPtr<gdi::IPrintDocumentPackageTargetFactory> factory;
  ASSERT_EQ(gdi::CreatePrintDocumentPackageTargetFactory(factory), gdi::S_OK);
  // The check is set outside any factory or target and sees the job name, so one factory can have
  // one job cancelled and the next accepted.
  gdi::SetPrintCancelCheck([](const std::string&, const std::string& aJob) { return aJob == "cancel me"; });
  vekt::platform::rtl::RefPtr<gdi::IPrintDocumentPackageTarget> target;
  EXPECT_EQ(factory->CreateDocumentPackageTargetForPrintJob(folder.File("a.pdf"), "cancel me", nullptr, nullptr,
                                                            target),
            gdi::HRESULT_FROM_WIN32(gdi::ERROR_PRINT_CANCELLED));
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(factory->CreateDocumentPackageTargetForPrintJob(folder.File("a.pdf"), "other", nullptr, nullptr, target),
            gdi::S_OK);
  // Takes the check away again so that it cannot affect jobs started later in the same process.
  gdi::SetPrintCancelCheck(nullptr);
  EXPECT_EQ(factory->CreateDocumentPackageTargetForPrintJob("Office Laser Printer", "x", nullptr, nullptr, target),
            gdi::HRESULT_FROM_WIN32(gdi::ERROR_INVALID_PRINTER_NAME));
}

TEST(DeviceContext, ReadsAndWritesTheSurfacesPixels) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
  gdi::HDC dc = gdi::CreateDCOnSurface(surface);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gdi::SetPixel(dc, 1, 2, gdi::RGB(10, 20, 30)), gdi::RGB(10, 20, 30));
  EXPECT_EQ(gdi::GetPixel(dc, 1, 2), gdi::RGB(10, 20, 30));
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                      2 * cairo_image_surface_get_stride(surface));
  // 10, 20 and 30 are 0A, 14 and 1E in hex, stored as alpha, red, green, blue with alpha set to
  // FF. The row is found by bytes, 2 times the stride, because a stride may be wider than the
  // pixels.
  EXPECT_EQ(row[1], 0xFF0A141Eu);
  // Valid columns are 0 to 3 on this surface, so 4 is the first one outside.
  EXPECT_EQ(gdi::GetPixel(dc, 4, 0), gdi::CLR_INVALID);
  EXPECT_EQ(gdi::SetPixel(dc, -1, 0, 0), gdi::CLR_INVALID);
  EXPECT_NE(gdi::DeleteDC(dc), 0);
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 3);
  EXPECT_EQ(gdi::CreateDCOnSurface(a8), nullptr);
  cairo_surface_destroy(a8);
  // DeleteDC does not take over the surface: the test still holds its own reference and drops it
  // here.
  cairo_surface_destroy(surface);
}
