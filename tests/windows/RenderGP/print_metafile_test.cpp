// Print jobs, metafile files and command lists of the GDI+ context.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Common/Render/Brushes.h"
#include "ImageTestSupport.h"
#include "platform/gdi/DevMode.h"
#include "platform/gdi/PrinterDC.h"
#include "tests/support/RequiredInputs.h"
#include "tests/support/TempFiles.h"
#include "windows/RenderGP/PrintJobGP.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;
using testing_support::Snapshot;

using TempFolder = testing_support::TTempFolder;
using testing_support::PdfPageSizes;
using testing_support::RunCommand;

gdi::HGLOBAL DevModeBlock(int16_t aPaper) {
  gdi::HGLOBAL block = gdi::GlobalAlloc(gdi::GHND, sizeof(gdi::DEVMODEW));
  auto* mode = static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(block));
  *mode = gdi::DEVMODEW{};
  mode->dmFields = gdi::DM_PAPERSIZE;
  mode->dmPaperSize = aPaper;
  gdi::GlobalUnlock(block);
  return block;
}

uint32_t Locks(gdi::HGLOBAL aBlock) { return gdi::GlobalFlags(aBlock) & gdi::GMEM_LOCKCOUNT; }

void FillRed(ISVGRenderContext& aRC, const TSVGRect& aRect) {
  auto brush = MakeRef<TSVGSolidBrush>(0xFFFF0000);
  aRC.ApplyFill(brush.get(), 1, 1, frNonZero);
  aRC.FillRect(aRect);
}

TEST(GPPrintJob, ThreeA4Pages) {
  TempFolder folder("vekt-gp-");
  const std::string printer = folder.File("job.pdf");
  gdi::HGLOBAL block = DevModeBlock(gdi::DMPAPER_A4);
  {
    RefPtr<ISVGPrintJob> job = TSVGContextGP::CreatePrintJob("three pages", printer, block, bqHighQuality, {});
    EXPECT_EQ(Locks(block), 1u) << "the job holds the device mode";
    for (int i = 0; i < 3; ++i) {
      RefPtr<ISVGRenderContext> page = job->BeginPage(2480.4, 3507.6);
      ASSERT_TRUE(page);
      EXPECT_EQ(page->GetWidth(), 2480);
      ASSERT_TRUE(page->BeginScene());
      EXPECT_EQ(page->GetDPI(), gdi::kDefaultPrinterDpi);
      FillRed(*page, TSVGRect::Create(0, 0, 300, 300));
      page->EndScene();
      job->EndPage();
    }
    EXPECT_FALSE(fs::exists(printer)) << "written when the job ends";
  }
  EXPECT_EQ(Locks(block), 0u) << "unlocked by the job's end";
  ASSERT_TRUE(fs::exists(printer));
  if (RunCommand("command -v pdfinfo").empty()) VEKT_MISSING_INPUT("pdfinfo (poppler-utils)");
  EXPECT_EQ(PdfPageSizes(printer), std::vector<std::string>(3, "595.276 x 841.89 pts (A4)"));
  gdi::GlobalFree(block);
}

TEST(GPPrintJob, FailedStartUnlocksTheDeviceMode) {
  TempFolder folder("vekt-gp-");
  gdi::HGLOBAL block = DevModeBlock(gdi::DMPAPER_A4);
  for (const std::string& device : {folder.File("not-a-printer.txt"), folder.File("missing/job.pdf")}) {
    try {
      TSVGContextGP::CreatePrintJob("job", device, block, bqHighQuality, {});
      ADD_FAILURE() << device;
    } catch (const ESvgRcGPException& e) {
      EXPECT_STREQ(e.what(), "Failed to create print job");
    }
    EXPECT_EQ(Locks(block), 0u) << device;
  }
  // Settings out of range fail the same way.
  auto* mode = static_cast<gdi::DEVMODEW*>(gdi::GlobalLock(block));
  mode->dmPaperSize = 999;
  gdi::GlobalUnlock(block);
  EXPECT_THROW(TSVGContextGP::CreatePrintJob("job", folder.File("job.pdf"), block, bqHighQuality, {}),
               ESvgRcGPException);
  EXPECT_EQ(Locks(block), 0u);
  gdi::GlobalFree(block);
}

TEST(GPMetafile, FileIsEnhancedMetafile) {
  TempFolder folder("vekt-gp-");
  const std::string file = folder.File("picture.emf");
  {
    RefPtr<TSVGContextGP> rc(new TSVGContextGP(file, 40, 30, bqHighQuality, {}));
    ASSERT_TRUE(rc->BeginScene());
    FillRed(*rc, TSVGRect::Create(0, 0, 20, 30));
    rc->EndScene();
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "written when the context goes";
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 88u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\0\0\0", 4)) << "header record";
  EXPECT_EQ(bytes.substr(40, 4), " EMF");
  // The last record ends the file (type 14).
  EXPECT_EQ(bytes.substr(bytes.size() - 20, 4), std::string("\x0e\0\0\0", 4));
  // The picture is one stretched bitmap record (type 81) whose rows, bottom
  // up, hold red on the left half and white paper on the right; the header
  // counts every record and byte.
  auto u32 = [&](size_t aAt) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[aAt + i])) << (8 * i);
    return v;
  };
  EXPECT_EQ(u32(48), bytes.size());
  uint32_t records = 0;
  size_t picture = 0;
  for (size_t at = 0; at + 8 <= bytes.size(); at += u32(at + 4), ++records) {
    ASSERT_GE(u32(at + 4), 8u);
    if (u32(at) == 81) picture = at;
  }
  EXPECT_EQ(u32(52), records);
  ASSERT_NE(picture, 0u) << "no bitmap record: the file holds no picture";
  EXPECT_EQ(u32(picture + 72), 40u);
  EXPECT_EQ(u32(picture + 76), 30u);
  const size_t rows = picture + u32(picture + 56);
  ASSERT_LE(rows + 40 * 30 * 4, bytes.size());
  const auto pixel = [&](int x, int yUp) { return bytes.substr(rows + (size_t(yUp) * 40 + x) * 4, 4); };
  EXPECT_EQ(pixel(5, 0), std::string("\0\0\xff\xff", 4));
  EXPECT_EQ(pixel(35, 29), std::string("\xff\xff\xff\xff", 4));
}

TEST(GPCmdList, RecordsAndReplays) {
  RefPtr<TSVGCmdListGP> list = MakeRef<TSVGCmdListGP>();
  {
    RefPtr<TSVGContextGP> recorder(new TSVGContextGP(static_cast<ISVGCmdListGP*>(list.get()), 10, 10, bqHighQuality, {}));
    ASSERT_TRUE(recorder->BeginScene());
    FillRed(*recorder, TSVGRect::Create(0, 0, 10, 10));
    recorder->EndScene();
  }
  RefPtr<TSVGContextGP> rc(new TSVGContextGP(30, 30, csSRGB, true, bqHighQuality, {}));
  ASSERT_TRUE(rc->BeginScene());
  rc->Clear(0xFFFFFFFF);
  rc->DrawCmdList(list.get(), TSVGRect::Create(10, 10, 20, 20));
  struct TForeign : TInterfacedObject, ISVGRenderContextCmdList {};
  RefPtr<TForeign> foreign = MakeRef<TForeign>();
  try {
    rc->DrawCmdList(foreign.get(), TSVGRect::Create(0, 0, 5, 5));
    ADD_FAILURE() << "a foreign list is refused";
  } catch (const ESvgRcGPException& e) {
    EXPECT_STREQ(e.what(), "Commandlist is not compatible with rendercontext.");
  }
  rc->EndScene();
  const auto image = Snapshot(rc.get(), 30, 30);
  const auto at = [&](int x, int y) { return image.Pixels[(static_cast<size_t>(y) * 30 + x) * 4 + 2]; };
  EXPECT_EQ(at(15, 15), 255);
  EXPECT_EQ(image.Pixels[(static_cast<size_t>(15) * 30 + 15) * 4 + 1], 0) << "red";
  EXPECT_EQ(image.Pixels[(static_cast<size_t>(5) * 30 + 5) * 4 + 1], 255) << "white outside";
}

}  // namespace
}  // namespace vekt
