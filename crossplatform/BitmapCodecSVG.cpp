/*
 * Turns SVG documents into bitmap surfaces. Every entry point parses its input into a new root;
 * loads then work out a size from the document, while a thumbnail takes the size it is given. Both
 * end in Render, which checks the size, draws into a temporary bitmap and copies that to the
 * surface.
 */
#include "crossplatform/BitmapCodecSVG.h"

#include <cmath>

#include "Common/Core/Exceptions.h"
#include "Common/Elements/RenderToContext.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

namespace fmxg = platform::fmx;

namespace {

// The root serves this one call. A parse error passes through to the caller.
RefPtr<TSVGRootFmx> ParseFile(const std::string& aFileName) {
  auto root = MakeRef<TSVGRootFmx>();
  TSVGSaxParser parser;
  parser.Parse(aFileName, root.get(), nullptr);
  return root;
}

RefPtr<TSVGRootFmx> ParseStream(platform::rtl::TStream& aStream) {
  auto root = MakeRef<TSVGRootFmx>();
  TSVGSaxParser parser;
  parser.Parse(aStream, root.get(), nullptr);
  return root;
}

// The area needs its own test: 20000 x 20000 passes both side limits, but its 400,000,000 pixels
// exceed 268,435,456.
bool SizeAllowed(double aWidth, double aHeight) {
  return std::isfinite(aWidth) && std::isfinite(aHeight) && aWidth >= 1 && aHeight >= 1 &&
         aWidth <= TBitmapCodecSVG::kMaxSide && aHeight <= TBitmapCodecSVG::kMaxSide &&
         aWidth * aHeight <= TBitmapCodecSVG::kMaxPixels;
}

// Renders the root fitted into a new bitmap of the size and hands its
// pixels to the surface; false for sizes past the limits.
bool Render(TSVGRootFmx& aRoot, double aWidth, double aHeight, fmxg::TBitmapSurface& aSurface) {
  if (!aRoot.GetSVG()) return false;
  // Rounding comes before the check, so a side of 0.6 becomes 1 and is accepted, while 0.4 becomes
  // 0 and is refused.
  const double w = std::round(aWidth), h = std::round(aHeight);
  if (!SizeAllowed(w, h)) return false;
  fmxg::TBitmap bitmap(static_cast<int>(w), static_cast<int>(h));
  RefPtr<ISVGRenderContext> rc = TSVGRenderContextManager::CreateRenderContextBitmap(&bitmap);
  rc->BeginScene();
  try {
    SVGRenderToRenderContext(&aRoot, rc.get(), w, h, TSVGRenderOptions{sroFilters, sroClippath}, true, arXMidYMid,
                             arMeet);
  } catch (...) {
    // The scene is closed on the failing path too, before the context and the bitmap go.
    rc->EndScene();
    throw;
  }
  rc->EndScene();
  // The context draws on the bitmap, so it is released before the pixels are copied out.
  rc = nullptr;
  bitmap.AssignTo(aSurface);
  return true;
}

bool Load(TSVGRootFmx& aRoot, fmxg::TBitmapSurface& aSurface, int aMaxSizeLimit) {
  if (!aRoot.GetSVG()) return false;
  // A negative limit becomes 0, which CalcImageSize takes as no limit.
  const TSVGRect size = TBitmapCodecSVG::CalcImageSize(aRoot, aMaxSizeLimit > 0 ? aMaxSizeLimit : 0);
  return Render(aRoot, size.GetWidth(), size.GetHeight(), aSurface);
}

}  // namespace

TSVGRect TBitmapCodecSVG::CalcImageSize(TSVGRootFmx& aRoot, double aMaxSize) {
  RefPtr<ISVG> svg = aRoot.GetSVG();
  if (!svg) return TSVGRect::CreateZero();
  const TSVGRect viewBox = svg->GetViewBox();
  TSVGRect reference = viewBox.IsUndefined() ? TSVGRect::Create(0, 0, 128, 128) : viewBox;
  if (aMaxSize != 0) {
    // The sides are cut separately and the ratio may change: a 400 x 100 viewBox with a limit of
    // 200 gives a 200 x 100 reference.
    if (reference.GetWidth() > aMaxSize) reference.SetWidth(aMaxSize);
    if (reference.GetHeight() > aMaxSize) reference.SetHeight(aMaxSize);
  }
  const TSVGRect size = aRoot.CalcIntrinsicSize(reference);
  if (size.IsUndefined()) return TSVGRect::CreateZero();
  return TSVGRect::Create(0, 0, size.GetWidth(), size.GetHeight());
}

fmxg::TPointF TBitmapCodecSVG::GetImageSize(const std::string& aFileName) {
  RefPtr<TSVGRootFmx> root = ParseFile(aFileName);
  const TSVGRect size = CalcImageSize(*root, 0);
  return {static_cast<float>(size.GetWidth()), static_cast<float>(size.GetHeight())};
}

bool TBitmapCodecSVG::IsValid(platform::rtl::TStream& aStream) {
  // A seek by zero from the current position reads that position, which is restored whether
  // parsing succeeds or raises an Exception.
  const int64_t position = aStream.Seek(0, platform::rtl::TSeekOrigin::soCurrent);
  bool valid = false;
  try {
    valid = ParseStream(aStream)->GetSVG() != nullptr;
  } catch (const Exception&) {
    valid = false;
  }
  aStream.Seek(position, platform::rtl::TSeekOrigin::soBeginning);
  return valid;
}

bool TBitmapCodecSVG::LoadFromFile(const std::string& aFileName, fmxg::TBitmapSurface& aBitmap, int aMaxSizeLimit) {
  // The temporary reference lives until the full expression ends, so the root outlasts the load.
  return Load(*ParseFile(aFileName), aBitmap, aMaxSizeLimit);
}

bool TBitmapCodecSVG::LoadFromStream(platform::rtl::TStream& aStream, fmxg::TBitmapSurface& aBitmap,
                                     int aMaxSizeLimit) {
  return Load(*ParseStream(aStream), aBitmap, aMaxSizeLimit);
}

bool TBitmapCodecSVG::LoadThumbnailFromFile(const std::string& aFileName, float aFitWidth, float aFitHeight, bool,
                                            fmxg::TBitmapSurface& aBitmap) {
  // The document's own size plays no part here, but the fit size must still pass the limits in
  // Render.
  return Render(*ParseFile(aFileName), aFitWidth, aFitHeight, aBitmap);
}

}  // namespace vekt
