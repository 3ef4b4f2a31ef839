// The SVG picture format: loading, sizes, drawing into canvases, copies,
// the clipboard and the picture container's registry.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "TempFiles.h"
#include "platform/gdi/GlobalMemory.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Picture.h"
#include "windows/Graphic/Graphic.h"
#include "windows/Package.h"

namespace vekt::vcl {
namespace {

namespace pvcl = platform::vcl;
namespace gdi = platform::gdi;
using platform::rtl::MakeRef;

// The 200 x 50 size differs from the 100 x 100 of a graphic with nothing loaded, so a size read
// from the document cannot be mistaken for the default. The rectangle covers the whole picture,
// which makes every pixel of a full draw opaque red.
constexpr const char* kWide =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='50'>"
    "<rect width='200' height='50' fill='#ff0000'/></svg>";

// Hands back a graphic that holds its text but has not parsed it yet. The stream ends with this
// function, so the later parse has to work from text the graphic keeps itself.
RefPtr<TVektGraphic> Loaded(const std::string& aText) {
  auto graphic = MakeRef<TVektGraphic>();
  platform::rtl::TStringStream stream(aText);
  graphic->LoadFromStream(stream);
  return graphic;
}

// A white 32-bit canvas to draw on.
RefPtr<pvcl::TBitmap> Canvas(int aWidth, int aHeight) {
  auto bitmap = MakeRef<pvcl::TBitmap>(aWidth, aHeight);
  bitmap->SetPixelFormat(pvcl::pf32bit);
  bitmap->GetCanvas().Brush().SetColor(pvcl::clWhite);
  bitmap->GetCanvas().FillRect({0, 0, aWidth, aHeight});
  return bitmap;
}

TEST(VektGraphic, ANewGraphicIsEmptyAndLoadingMakesItTheDocumentsSize) {
  auto graphic = MakeRef<TVektGraphic>();
  EXPECT_TRUE(graphic->GetEmpty());
  EXPECT_EQ(graphic->GetWidth(), 100);
  EXPECT_EQ(graphic->GetHeight(), 100);
  EXPECT_EQ(graphic->GetRenderContextType(), rcNone);
  EXPECT_TRUE(graphic->GetSupportsPartialTransparency());

  graphic = Loaded(kWide);
  EXPECT_FALSE(graphic->GetEmpty()) << "not empty before any parse";
  // Checked before the sizes, because the two reads below need the document's own width and height
  // and so can no longer work from unparsed text.
  EXPECT_TRUE(graphic->GetNeedsParse());
  EXPECT_EQ(graphic->GetWidth(), 200);
  EXPECT_EQ(graphic->GetHeight(), 50);
}

TEST(VektGraphic, DrawingAgainAtTheSameSizeCopiesTheBufferOnly) {
  auto graphic = Loaded(kWide);
  auto canvas = Canvas(300, 100);
  // The rectangle runs from 10 to 210 and from 10 to 60, exactly 200 x 50, so the buffer holds the
  // picture at its natural size. Pixel (20, 20) falls inside it and (5, 5) outside.
  canvas->GetCanvas().StretchDraw({10, 10, 210, 60}, graphic.get());
  EXPECT_EQ(canvas->GetPixelARGB(20, 20), 0xFFFF0000u);
  EXPECT_EQ(canvas->GetPixelARGB(5, 5), 0xFFFFFFFFu);
  ASSERT_EQ(graphic->GetBitmap()->GetWidth(), 200);

  // A mark in the buffer shows on the next draw only if nothing re-renders.
  graphic->GetBitmap()->SetPixelARGB(0, 0, 0xFF00FF00u);
  // The buffer's pixel (0, 0) lands on the rectangle's corner, canvas pixel (10, 10), which is
  // where the green mark is looked for.
  canvas->GetCanvas().StretchDraw({10, 10, 210, 60}, graphic.get());
  EXPECT_EQ(canvas->GetPixelARGB(10, 10), 0xFF00FF00u);
  // Another size renders anew.
  canvas->GetCanvas().StretchDraw({0, 0, 100, 25}, graphic.get());
  // 100 x 25 keeps the 4:1 ratio, so the picture fills the rectangle up to its corner. A stretched
  // copy of the old buffer would bring the green mark to (0, 0); red shows that a new render
  // replaced it.
  EXPECT_EQ(canvas->GetPixelARGB(0, 0), 0xFFFF0000u);
}

TEST(VektGraphic, AnEmptyRectangleDrawsNothing) {
  auto graphic = Loaded(kWide);
  auto canvas = Canvas(50, 50);
  // Two kinds of empty: this one has no width (10 to 10), the next has its bottom above its top
  // (10 to 5).
  canvas->GetCanvas().StretchDraw({10, 10, 10, 40}, graphic.get());
  canvas->GetCanvas().StretchDraw({10, 10, 40, 5}, graphic.get());
  EXPECT_EQ(canvas->GetPixelARGB(10, 10), 0xFFFFFFFFu);
  // The buffer was never given a size, so the draws stopped before rendering and did not merely
  // render something invisible.
  EXPECT_EQ(graphic->GetBitmap()->GetWidth(), 0);
}

TEST(VektGraphic, ADocumentThatFailsToParseDrawsItsMessage) {
  // The g element is still open when the svg element closes, so the text is not well-formed XML.
  auto graphic = Loaded("<svg xmlns='http://www.w3.org/2000/svg'><g></svg>");
  auto canvas = Canvas(300, 60);
  // With a red brush on the canvas, a background painted in the caller's colour would turn the far
  // corner red. The check at (299, 59) expects white.
  canvas->GetCanvas().Brush().SetColor(pvcl::clRed);
  canvas->GetCanvas().StretchDraw({0, 0, 300, 60}, graphic.get());
  EXPECT_EQ(graphic->GetErrorState(), TVektBaseView::kErrorParse) << "the render does not hide the parse error";
  EXPECT_FALSE(graphic->GetErrorMsg().empty());
  // Dark rather than pure black: how dark a glyph's stems come out depends on
  // the font fontconfig picks for the message.
  auto dark = [](uint32_t aPixel) {
    // Opaque, with red, green and blue each below 0x40. The white background fails on every
    // channel.
    return (aPixel >> 24) == 0xFF && ((aPixel >> 16) & 0xFF) < 0x40 && ((aPixel >> 8) & 0xFF) < 0x40 && (aPixel & 0xFF) < 0x40;
  };
  bool written = false;
  // Searches the top left 200 x 20 pixels, where the message starts. Both loops test the flag, so
  // the first dark pixel ends the search and is not overwritten by a later light one.
  for (int y = 0; y < 20 && !written; ++y)
    for (int x = 0; x < 200 && !written; ++x) written = dark(canvas->GetPixelARGB(x, y));
  EXPECT_TRUE(written) << "the message is written";
  EXPECT_EQ(canvas->GetPixelARGB(299, 59), 0xFFFFFFFFu) << "on white";
}

TEST(VektGraphic, EqualsComparesTheTextOnly) {
  auto a = Loaded(kWide);
  auto b = Loaded(kWide);
  // Scale and render options now differ from those of the first graphic, yet the two must still
  // compare equal.
  b->SetScale(2);
  b->SetRenderOptions({sroEvents});
  auto other = Loaded("<svg xmlns='http://www.w3.org/2000/svg'/>");
  auto bitmap = MakeRef<pvcl::TBitmap>();
  EXPECT_TRUE(a->Equals(b.get()));
  EXPECT_FALSE(a->Equals(other.get()));
  EXPECT_FALSE(a->Equals(nullptr));
  // An object of another class compares unequal; it does not raise.
  EXPECT_FALSE(a->Equals(bitmap.get()));
}

TEST(VektGraphic, AssignCopiesIntoARootOfItsOwn) {
  auto source = Loaded(kWide);
  source->SetAspectRatioAlign(arXMinYMin);
  ASSERT_EQ(source->GetWidth(), 200);
  auto copy = MakeRef<TVektGraphic>();
  copy->Assign(source.get());
  EXPECT_TRUE(copy->Equals(source.get()));
  EXPECT_EQ(copy->GetWidth(), 200);
  EXPECT_EQ(copy->GetAspectRatioAlign(), arXMinYMin);
  // The copy has a root object of its own, and the next check shows that this root is filled, not
  // just newly made.
  EXPECT_NE(copy->GetSVGRoot().get(), source->GetSVGRoot().get());
  EXPECT_FALSE(copy->GetSVGRoot()->GetIsEmpty());

  // Reset, then loaded again: it shows what it loads.
  copy->Assign(nullptr);
  // Assigning null drops the root altogether, and the width falls back to the default 100.
  EXPECT_FALSE(copy->GetSVGRoot());
  EXPECT_EQ(copy->GetWidth(), 100);
  platform::rtl::TStringStream stream(kWide);
  copy->LoadFromStream(stream);
  auto canvas = Canvas(200, 50);
  canvas->GetCanvas().Draw(0, 0, copy.get());
  EXPECT_EQ(canvas->GetPixelARGB(100, 25), 0xFFFF0000u);

  // From a reset graphic: a new empty root, nothing shared.
  auto reset = MakeRef<TVektGraphic>();
  // This leaves a graphic without a root as the source. Copying from it gives the target a root
  // that exists but is empty, unlike assigning null directly.
  reset->Assign(nullptr);
  copy->Assign(reset.get());
  ASSERT_TRUE(copy->GetSVGRoot());
  EXPECT_TRUE(copy->GetSVGRoot()->GetIsEmpty());
  // The canvas is a bitmap, a source this graphic cannot convert from.
  EXPECT_THROW(copy->Assign(canvas.get()), platform::rtl::EConvertError);
}

TEST(VektGraphic, TheClipboardCarriesTheTextAsUnicode) {
  auto graphic = Loaded(kWide);
  uint16_t format = 0;
  gdi::HGLOBAL data = nullptr;
  graphic->SaveToClipboardFormat(format, data);
  EXPECT_EQ(format, pvcl::CF_UNICODETEXT);
  ASSERT_TRUE(data);
  const std::string text = graphic->GetSVGLines().Text();
  // The text is plain ASCII, so each byte becomes one two-byte UTF-16 unit, and one more unit
  // holds the terminating zero: n characters take (n + 1) * 2 bytes.
  ASSERT_EQ(gdi::GlobalSize(data), (text.size() + 1) * 2);
  const auto* bytes = static_cast<const unsigned char*>(gdi::GlobalLock(data));
  EXPECT_EQ(bytes[text.size() * 2], 0);
  EXPECT_EQ(bytes[text.size() * 2 + 1], 0);
  gdi::GlobalUnlock(data);
  // Saving must also reach the clipboard itself, not only fill the returned block.
  EXPECT_EQ(pvcl::Clipboard().GetAsText(), text);

  auto pasted = MakeRef<TVektGraphic>();
  pasted->LoadFromClipboardFormat(pvcl::CF_TEXT, data);
  EXPECT_TRUE(pasted->GetEmpty()) << "only Unicode text";
  pasted->LoadFromClipboardFormat(pvcl::CF_UNICODETEXT, data);
  EXPECT_TRUE(pasted->Equals(graphic.get()));
  EXPECT_EQ(pasted->GetWidth(), 200);

  // A block without a terminating zero is read to its end, not past it.
  gdi::HGLOBAL unterminated = gdi::GlobalAlloc(gdi::GMEM_MOVEABLE, 4);
  // Four bytes are just the two units '<' and 's'; the literal's own terminator is left out on
  // purpose.
  std::memcpy(gdi::GlobalLock(unterminated), u"<s", 4);
  gdi::GlobalUnlock(unterminated);
  pasted->LoadFromClipboardFormat(pvcl::CF_UNICODETEXT, unterminated);
  EXPECT_EQ(pasted->GetSVGLines().Text(), "<s\n");
  gdi::GlobalFree(unterminated);
  pvcl::Clipboard().Clear();
}

TEST(VektGraphic, PicturesLoadSvgFilesOnceThePackageIsInitialized) {
  testing_support::TTempFolder dir("vekt-graphic-");
  const std::string file = dir.File("wide.svg");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // picture loads the file.
  std::ofstream(file) << kWide;
  InitializePackage();
  // The second call must not register the format again; the count below has to stay at one.
  InitializePackage();
  size_t formats = 0;
  for (const pvcl::TFileFormat& format : pvcl::TPicture::GetFileFormats())
    if (format.Extension == "svg") {
      ++formats;
      EXPECT_EQ(format.Description, "Scalable Vector Graphics");
    }
  EXPECT_EQ(formats, 1u);
  pvcl::TPicture picture;
  picture.LoadFromFile(file);
  ASSERT_TRUE(dynamic_cast<TVektGraphic*>(picture.GetGraphic()));
  EXPECT_EQ(picture.GetWidth(), 200);

  // Saving replaces the file whole.
  const std::string copy = dir.File("copy.svg");
  std::ofstream(copy) << "old";
  picture.GetGraphic()->SaveToFile(copy);
  auto reloaded = MakeRef<TVektGraphic>();
  reloaded->LoadFromFile(copy);
  EXPECT_TRUE(reloaded->Equals(picture.GetGraphic()));
  // One call undoes both initializations, so they are not counted in pairs.
  FinalizePackage();
  EXPECT_EQ(pvcl::TPicture::FindGraphicClass("svg"), nullptr);
}

}  // namespace
}  // namespace vekt::vcl
