/*
 * Checks how SVG files enter the toolkit as pictures and how the canvas back end is chosen and
 * used for bitmaps and printing. The codec tests feed text through streams and compare the
 * resulting surface size, the refusals and the stream position. The later tests go through the
 * render context manager and the shared printer. Both the codec registration and the printer's
 * file name are process-wide state, so a test that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Common/Core/Exceptions.h"
#include "Common/Render/Brushes.h"
#include "Common/Text/TextLayout.h"
#include "crossplatform/Render/PathDataFMX.h"
#include "crossplatform/BitmapCodecSVG.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/Package.h"
#include "crossplatform/Render/ContextFMX.h"
#include "platform/fmx/BitmapCodec.h"
#include "platform/fmx/Printer.h"
#include "tests/support/PdfPages.h"
#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

namespace fmxg = platform::fmx;

// Attributes go into the svg start tag and the content is inserted unescaped, so a caller can pass
// whole elements.
std::string Svg(const std::string& aAttributes, const std::string& aContent = "") {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + aAttributes + ">" + aContent + "</svg>";
}

// Each row gives the svg attributes, the size limit handed to the codec and the surface size
// expected from them. A view box alone sets the size, and with neither view box nor size both
// sides become 128. A width of 50% is taken of the view box, so 200 gives 100. The limit of 64
// turns the view box case into 64 x 64 but leaves the explicit 300 x 150 as it is.
TEST(SvgCodec, SizeTable) {
  struct TCase {
    std::string Attributes;
    int MaxSizeLimit;
    int Width, Height;
  };
  const TCase cases[] = {
      {R"(viewBox="0 0 24 24")", 0, 24, 24},
      {"", 0, 128, 128},
      {R"(width="300" height="150")", 0, 300, 150},
      {R"(width="300" height="150")", 64, 300, 150},
      {R"(viewBox="0 0 200 100")", 64, 64, 64},
      {R"(viewBox="0 0 200 100" width="50%")", 0, 100, 100},
      {R"(width="-5" height="10")", 0, 128, 10},  // an invalid width reads as absent
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Attributes + " limit " + std::to_string(c.MaxSizeLimit));
    platform::rtl::TStringStream stream(Svg(c.Attributes, R"(<rect width="10" height="10" fill="red"/>)"));
    TBitmapCodecSVG codec;
    fmxg::TBitmapSurface surface;
    ASSERT_TRUE(codec.LoadFromStream(stream, surface, c.MaxSizeLimit));
    EXPECT_EQ(surface.Width(), c.Width);
    EXPECT_EQ(surface.Height(), c.Height);
  }
}

// Sizes no bitmap is made for, documents without an svg element, and
// malformed text: False (or, for a load, the parse error), never a crash or
// an allocation.
TEST(SvgCodec, RefusesWhatItCannotLoad) {
  // The refusals cover both ends of the range: one side too long, two sides whose product is 400
  // million pixels, a zero width, a width below one pixel and one far beyond the integer range.
  // The last text is well-formed XML of another kind.
  const std::string refused[] = {
      Svg(R"(width="40000" height="10")"), Svg(R"(width="20000" height="20000")"), Svg(R"(width="0" height="10")"),
      Svg(R"(width="0.4" height="10")"),   Svg(R"(width="1e300" height="10")"),
      R"(<html><body/></html>)",
  };
  TBitmapCodecSVG codec;
  for (const std::string& text : refused) {
    platform::rtl::TStringStream stream(text);
    fmxg::TBitmapSurface surface;
    EXPECT_FALSE(codec.LoadFromStream(stream, surface, 0)) << text;
    // The surface must still be empty after a refusal, so a caller never sees a half-prepared
    // size.
    EXPECT_EQ(surface.Width(), 0) << text;
  }
  platform::rtl::TStringStream html(R"(<html><body/></html>)");
  EXPECT_FALSE(codec.IsValid(html)) << "XML without an svg element";
  platform::rtl::TStringStream malformed("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>");
  // Starting at 5 rather than 0 tells a restored position apart from a stream that was merely
  // rewound.
  malformed.Seek(5, platform::rtl::TSeekOrigin::soBeginning);
  EXPECT_FALSE(codec.IsValid(malformed));
  EXPECT_EQ(malformed.Seek(0, platform::rtl::TSeekOrigin::soCurrent), 5) << "position kept";
  // The load reads from the current position, so the stream goes back to the start; the error then
  // comes from the unclosed rect and not from a cut-off first tag.
  malformed.Seek(0, platform::rtl::TSeekOrigin::soBeginning);
  fmxg::TBitmapSurface surface;
  EXPECT_THROW(codec.LoadFromStream(malformed, surface, 0), Exception);
  platform::rtl::TStringStream good(Svg(R"(width="2" height="2")"));
  EXPECT_TRUE(codec.IsValid(good));
  EXPECT_EQ(good.Seek(0, platform::rtl::TSeekOrigin::soCurrent), 0);
}

// The package registers the codec with the toolkit; the matching call
// takes it away again.
TEST(SvgCodec, PackageRegistersTheCodec) {
  fmx::InitializePackage();
  // The upper-case extension here and the lower-case one below show that the lookup ignores case.
  ASSERT_TRUE(fmxg::TBitmapCodecManager::CodecExists(".SVG"));
  EXPECT_EQ(fmxg::TBitmapCodecManager::Description(".svg"), "SVG files");
  // The process id in the name keeps test processes that run at the same time from sharing the
  // file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vekt-codec-" + std::to_string(getpid()) + ".svg");
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the file
  // is complete before the bitmap loads it.
  std::ofstream(file) << Svg(R"(width="20" height="10")", R"(<rect width="20" height="10" fill="#0000ff"/>)");
  fmxg::TBitmap bitmap;
  bitmap.LoadFromFile(file.string());
  EXPECT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(bitmap.Pixel(5, 5), 0xFF0000FFu);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  platform::rtl::TStringStream stream(text.str());
  // A stream carries no file name, so the codec has to be found from the content instead of the
  // extension.
  fmxg::TBitmap byContent;
  byContent.LoadFromStream(stream);
  EXPECT_EQ(byContent.Height(), 10);
  EXPECT_THROW(bitmap.SaveToFile(file.string()), Exception) << "the codec cannot save";
  fmx::FinalizePackage();
  EXPECT_FALSE(fmxg::TBitmapCodecManager::CodecExists(".svg"));
  EXPECT_THROW(bitmap.LoadFromFile(file.string()), Exception);
  std::filesystem::remove(file);
  // Registers the codec again, so that tests running later in the same process find the package
  // initialised.
  fmx::InitializePackage();
}

TEST(CanvasManager, SelectsTheCanvasOnce) {
  // Held by reference so that the address can be compared below: asking again must return the very
  // same factory object, not an equal one.
  const TSVGRenderContextFactory& factory = TSVGRenderContextManager::GetRenderContextFactoryClass();
  EXPECT_EQ(TSVGRenderContextManager::GetRenderContextType(), rcFMXCanvas);
  EXPECT_EQ(&TSVGRenderContextManager::GetRenderContextFactoryClass(), &factory);
  EXPECT_TRUE(TSVGRenderContextManager::GetRenderContextClass() == typeid(TSVGContextCanvasFMX));
  EXPECT_FALSE(TSVGRenderContextManager::GetSupportsD3D11());
  try {
    TSVGRenderContextManager::CreateRenderContextBitmap(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const ESvgException& e) {
    EXPECT_EQ(e.Message(), "Invalid bitmap.");
  }
  try {
    TSVGRenderContextManager::CreateCustomFontCollection();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Custom font collection is not supported with current rendercontext settings.");
  }
  EXPECT_THROW(TSVGRenderContextManager::CreateCmdList(), Exception);
  EXPECT_TRUE(dynamic_cast<TSVGBaseTextLayout*>(TSVGRenderContextManager::CreateTextLayout().get()));
  // The factory exchanges the canvas of a canvas context only.
  fmxg::TBitmap a(2, 2), b(3, 3);
  RefPtr<ISVGRenderContext> rc = TSVGRenderContextManager::CreateRenderContextBitmap(&a);
  auto* canvasContext = dynamic_cast<TSVGContextCanvasFMX*>(rc.get());
  ASSERT_TRUE(canvasContext);
  // The context was made for bitmap a; afterwards it must point at the canvas of b.
  factory.SetCanvas(rc.get(), &b.Canvas());
  EXPECT_EQ(canvasContext->GetCanvas(), &b.Canvas());
}

// A root that has parsed no document leaves the bitmap at 0 although opaque red is passed as the
// background. The last call, on a bitmap without size, has no expectation of its own: it passes by
// returning without an exception.
TEST(CanvasRoot, RendersIntoBitmapsAndNothingElse) {
  auto root = MakeRef<TSVGRootFmx>();
  fmxg::TBitmap bitmap(4, 4);
  SVGRenderToBitmap(root.get(), &bitmap, {}, true, arXMidYMid, arMeet, 0xFFFF0000);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0u) << "no document: not even cleared";
  const uint32_t t1 = root->GetTimerTime();
  EXPECT_GE(root->GetTimerTime(), t1);
  EXPECT_TRUE(dynamic_cast<TSVGRootFmx*>(root->CreateRoot(TSVGIri()).get()));
  EXPECT_TRUE(dynamic_cast<TSVGRootFmx*>(root->CreateCopy().get()));
  EXPECT_TRUE(dynamic_cast<ISVGPathDataFMX*>(root->CreatePathData().get()));
  fmxg::TBitmap empty;
  SVGRenderToBitmap(root.get(), &empty, {}, true, arXMidYMid, arMeet, 0xFFFF0000);
}

TEST(CanvasPrintJob, TwoPagesMakeATwoPagePdf) {
  // The printer is one shared object, so a name left by another test is cleared first; without a
  // name the job has to be refused.
  fmxg::Printer().SetFileName("");
  EXPECT_THROW(TSVGRenderContextManager::CreatePrintJob("job", bqHighQuality, {}), Exception) << "no output file";
  const std::string file =
      (std::filesystem::temp_directory_path() / ("vekt-canvas-print-" + std::to_string(getpid()) + ".pdf")).string();
  fmxg::Printer().SetFileName(file);
  {
    // The job lives in its own block because releasing it is what ends the printing. Inside the
    // block the printer still counts pages; after it, Printing is false and the PDF can be read.
    // Each page has its own context, whose scene is closed before EndPage.
    RefPtr<ISVGPrintJob> job = TSVGRenderContextManager::CreatePrintJob("job", bqHighQuality, {});
    for (int page = 0; page < 2; ++page) {
      RefPtr<ISVGRenderContext> rc = job->BeginPage(100, 100);
      ASSERT_TRUE(rc->BeginScene());
      rc->ApplyFill(MakeRef<TSVGSolidBrush>(0xFF00FF00u).get(), 1, 1, frNonZero);
      rc->FillRect(TSVGRect::Create(10, 10, 50, 50));
      rc->EndScene();
      job->EndPage();
    }
    EXPECT_EQ(fmxg::Printer().PageNumber(), 2);
  }
  EXPECT_FALSE(fmxg::Printer().Printing());
  EXPECT_EQ(testing_support::PdfPageCount(file), 2);
  std::filesystem::remove(file);
  fmxg::Printer().SetFileName("");
}

}  // namespace
}  // namespace vekt
