#include "RenderJob.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include "Common/Core/Exceptions.h"
#include "Common/Elements/RenderToContext.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/MapData.h"
#include "Common/Xml/SaxParser.h"
#include "platform/codecs/ImageCodecs.h"
#include "platform/xml/XMLDoc.h"
#include "RenderRoot.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt {

namespace {

// Largest side and area of a picture, so a hostile size cannot exhaust memory.
constexpr double kMaxSide = 16384;
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

// Writes the top left aWidth x aHeight pixels of the context's bitmap as a
// PNG file, a band of rows at a time: the bitmap may hold a column more
// than the picture. The map borrows the bitmap's pixels (a read map would
// copy the whole picture first) and is never written: each band is
// converted in a scratch copy.
bool WritePicture(ISVGRenderContext& aRC, int aWidth, int aHeight, const std::string& aPath,
                  std::string& aError) {
  RefPtr<ISVGBitmap> bitmap = aRC.GetBitmap();
  TSVGMapGuard map(bitmap.get());
  if (!bitmap || !map.Map(maReadWrite) || map->GetWidth() < aWidth || map->GetHeight() < aHeight) {
    aError = "the picture cannot be read";
    return false;
  }
  std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
  if (!out) {
    aError = std::strerror(errno);
    return false;
  }
  platform::codecs::TImageRows rows;
  rows.Width = static_cast<uint32_t>(aWidth);
  rows.Height = static_cast<uint32_t>(aHeight);
  const int rowBytes = aWidth * 4;
  rows.Rows = [&](uint32_t aTop, uint32_t aCount, uint8_t* aScratch) -> const uint8_t* {
    for (uint32_t i = 0; i < aCount; ++i)
      std::memcpy(aScratch + static_cast<size_t>(i) * rowBytes, map->Row(static_cast<int>(aTop + i)), rowBytes);
    TSVGMapData band(aScratch, rowBytes * static_cast<int>(aCount), rowBytes, aWidth, static_cast<int>(aCount),
                     map->GetColorSpace(), map->GetPremultiplied(), maReadWrite);
    band.Convert(csSRGB, false);
    return aScratch;
  };
  const bool encoded = platform::codecs::EncodeImage(
      platform::codecs::TImageFormat::ifPng, rows,
      [&](const uint8_t* aData, size_t aSize) {
        return static_cast<bool>(out.write(reinterpret_cast<const char*>(aData), static_cast<std::streamsize>(aSize)));
      },
      aError);
  out.close();
  if (encoded && !out) aError = std::strerror(errno);
  if (encoded && out) return true;
  // No picture is left behind: a part of one would read as a whole.
  std::error_code ignored;
  std::filesystem::remove(aPath, ignored);
  return false;
}

// A pixel count for a message; any double, written without conversion to
// an integer type.
std::string SizeText(double aValue) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, aValue);
  return std::string(text, result.ptr);
}

// The drawing's own size: its width and height, percentages taken against
// its viewBox (or 100 x 100 without one).
TSVGRect IntrinsicSize(TSVGRoot& aRoot, ISVG& aSVG) {
  const TSVGRect viewBox = aSVG.GetViewBox();
  const bool hasViewBox = !viewBox.IsUndefined() && viewBox.GetWidth() > 0 && viewBox.GetHeight() > 0;
  const TSVGRect reference =
      hasViewBox ? TSVGRect::Create(0, 0, viewBox.GetWidth(), viewBox.GetHeight()) : TSVGRect::Create(0, 0, 100, 100);
  TSVGRect size = aRoot.CalcIntrinsicSize(reference);
  if (size.IsUndefined() || !(size.GetWidth() > 0) || !(size.GetHeight() > 0)) size = reference;
  return TSVGRect::Create(0, 0, size.GetWidth(), size.GetHeight());
}

// Parses the file into a new document of the root, which becomes current.
// The document is named by the file's absolute path, so relative references
// resolve from its folder.
void LoadDocument(TSVGRoot& aRoot, const std::string& aFileName) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(aFileName, error);
  TSVGSaxParser parser;
  parser.Parse(error ? aFileName : path.string(), &aRoot, nullptr);
}

// Starts the document's animations and brings their clock to aTime.
void SeekAnimations(TSVGRoot& aRoot, uint32_t aTime) {
  RefPtr<ISVGXMLDocument> doc = aRoot.GetDoc();
  if (!doc) return;
  doc->SetTimeContainerIsStarted(true);
  aRoot.SetAnimationTime(aTime);
}

}  // namespace

RefPtr<ISVGRenderContext> TRenderJob::RenderFile(const std::string& aFileName, std::string& aMessage,
                                                 std::pair<int, int>* aSize) const {
  try {
    auto root = MakeRef<TSVGRenderRoot>();
    // The document is drawn once and then dropped.
    root->SetKeepObjectCaches(false);
    // A limit against hostile documents cut the drawing short: what is
    // drawn is not the document, so the render fails, with the first limit
    // met as its one line.
    std::string limitHit;
    root->SetOnDiagnostic([&](ISVGRoot*, ISVGXMLDocument*, const TSVGDiagnostic& aDiagnostic) {
      if (!IsLimitDiagnostic(aDiagnostic.Kind)) {
        if (OnLog) OnLog(aDiagnostic.Text);
      } else if (limitHit.empty()) {
        limitHit = aDiagnostic.Text;
      }
    });
    if (OnLoadExternalResource) root->SetOnLoadExternalResource(OnLoadExternalResource);
    LoadDocument(*root, aFileName);
    RefPtr<ISVG> svg = root->GetSVG();
    if (!svg) {
      aMessage = "not an SVG document";
      return nullptr;
    }
    if (TimeMs) SeekAnimations(*root, *TimeMs);
    const TSVGRect size = IntrinsicSize(*root, *svg);
    double width = Width, height = Height;
    // With both sides given the drawing is fitted, centred, into them.
    // Otherwise it is drawn at one scale from the top left corner into the
    // size it takes, and a side that falls between whole pixels is rounded
    // up, so that a 16 x 15.97 icon at 64 px wide lies on whole pixels
    // instead of being centred 0.05 px down, blurring every edge.
    const bool fitted = width > 0 && height > 0;
    if (width <= 0 && height <= 0) {
      width = size.GetWidth();
      height = size.GetHeight();
    } else if (width <= 0) {
      width = height * size.GetWidth() / size.GetHeight();
    } else if (height <= 0) {
      height = width * size.GetHeight() / size.GetWidth();
    }
    const TSVGRect drawnArea = TSVGRect::Create(0, 0, width, height);
    // Rounding up forgives the last bits of a product that should be whole.
    const auto side = [fitted](double aExact) {
      return std::max(1.0, fitted ? std::round(aExact) : std::ceil(aExact - 1e-6));
    };
    width = side(width);
    height = side(height);
    // Checked before any conversion to an integer: the size may be any
    // double, infinity and NaN included.
    if (!(width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels)) {
      aMessage = "picture too large (" + SizeText(width) + " x " + SizeText(height) + "; at most " +
                 SizeText(kMaxSide) + " pixels a side and " + SizeText(kMaxPixels) + " in all)";
      return nullptr;
    }
    RefPtr<ISVGRenderContext> rc =
        CreateContext ? CreateContext(static_cast<int>(width), static_cast<int>(height))
                      : RefPtr<ISVGRenderContext>(new TSVGContextD2dWic(static_cast<int>(width),
                                                                        static_cast<int>(height), csSRGB, true,
                                                                        bqHighQuality));
    if (!rc || !rc->BeginScene()) {
      aMessage = "cannot draw into a " + std::to_string(static_cast<int>(width)) + " x " +
                 std::to_string(static_cast<int>(height)) + " picture";
      return nullptr;
    }
    try {
      rc->Clear(Background.value_or(0));
      if (!ElementID.empty()) {
        TSVGIri iri = root->GetIri();
        iri.SetFragment(ElementID);
        if (!root->FindElement(ElementID) || !root->SelectDoc(iri))
          throw ESvgException("no element with id \"" + ElementID + "\"");
        SVGRenderToRenderContext(root.get(), rc.get(), width, height, TSVGRenderOptions{sroClippath, sroFilters},
                                 true, arXMidYMid, arMeet);
      } else {
        const TSVGRect viewBox = svg->GetViewBox();
        const bool hasViewBox = !viewBox.IsUndefined() && viewBox.GetWidth() > 0 && viewBox.GetHeight() > 0;
        const TSVGDimension full = SVGDim(100, dimPerc);
        const TSVGViewPortSettings settings = TSVGViewPortSettings::Init(
            SVGDim(0), SVGDim(0), full, full, hasViewBox ? viewBox : size,
            svg->GetPreserveAspectRatio());
        root->SetRenderOptions(TSVGRenderOptions{sroClippath, sroFilters});
        root->SVGPaint(rc.get(), settings, fitted ? TSVGRect::Create(0, 0, width, height) : drawnArea);
      }
    } catch (...) {
      rc->EndScene();
      throw;
    }
    // A draw the context could not finish (out of memory, say) is no
    // picture, however much of it was drawn.
    if (!rc->EndScene()) {
      aMessage = "drawing failed: the picture could not be finished";
      return nullptr;
    }
    if (!limitHit.empty()) {
      aMessage = "drawing refused: " + limitHit;
      return nullptr;
    }
    if (aSize) *aSize = {static_cast<int>(width), static_cast<int>(height)};
    return rc;
  } catch (const platform::xml::EDOMParseError& e) {
    aMessage = e.what();
    // Where the text went wrong: lines counted from 1, as editors do.
    if (e.Line > 0 || e.LinePos > 0)
      aMessage += " at line " + std::to_string(e.Line + 1) + ", col " + std::to_string(e.LinePos);
  } catch (const std::exception& e) {
    aMessage = e.what();
    if (aMessage.empty()) aMessage = "rendering failed";
  }
  return nullptr;
}

bool TRenderJob::Render(const std::string& aFileName, const std::string& aOutput,
                        std::string& aMessage) const {
  std::pair<int, int> size;
  RefPtr<ISVGRenderContext> rc = RenderFile(aFileName, aMessage, &size);
  if (!rc) return false;
  if (!WritePicture(*rc, size.first, size.second, aOutput, aMessage)) {
    aMessage = "cannot write " + aOutput + ": " + aMessage;
    return false;
  }
  return true;
}

}  // namespace vekt
