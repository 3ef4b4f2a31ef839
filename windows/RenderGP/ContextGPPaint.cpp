// Fill and stroke set-up of the GDI+ context: brushes for solid colours,
// gradients and bitmaps, and the pen.

#include <cmath>
#include <cstring>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/PixelMath.h"
#include "windows/RenderGP/ConvertGP.h"
#include "windows/RenderGP/ContextGP.h"

namespace vekt {

namespace {

std::unique_ptr<gdiplus::Brush> Solid(TAlphaColor aColor) {
  return std::make_unique<gdiplus::SolidBrush>(gdiplus::Color(aColor));
}

gdiplus::Color StopColor(const TSVGGradientPoint& aPoint, double aAlpha) {
  return gdiplus::Color(SVGMakeColor(aPoint.Color, aPoint.Opacity * aAlpha));
}

gdiplus::LineCap ToGP(TSVGStrokeCap aCap) {
  switch (aCap) {
    case scRound: return gdiplus::LineCapRound;
    case scSquare: return gdiplus::LineCapSquare;
    default: return gdiplus::LineCapFlat;
  }
}

gdiplus::LineJoin ToGP(TSVGStrokeJoin aJoin) {
  switch (aJoin) {
    case sjRound: return gdiplus::LineJoinRound;
    case sjBevel: return gdiplus::LineJoinBevel;
    default: return gdiplus::LineJoinMiter;
  }
}

// A copy of a bitmap of another back end, premultiplied in aColorSpace;
// null for one of no pixels.
std::unique_ptr<gdiplus::Bitmap> ConvertedCopy(ISVGBitmap* aBitmap, TSVGColorSpace aColorSpace) {
  const int width = aBitmap->GetWidth(), height = aBitmap->GetHeight();
  const std::vector<uint8_t> pixels = SVGBitmapPixels(aBitmap, width, aColorSpace, true);
  if (pixels.empty()) return nullptr;
  auto copy = std::make_unique<gdiplus::Bitmap>(width, height, gdiplus::PixelFormat32bppPARGB);
  gdiplus::BitmapData data;
  if (copy->GetLastStatus() != gdiplus::Ok ||
      copy->LockBits(nullptr, gdiplus::ImageLockModeWrite, gdiplus::PixelFormat32bppPARGB, &data) != gdiplus::Ok)
    throw ESvgRcGPException("Bitmap could not be copied for the brush.");
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                pixels.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
  copy->UnlockBits(&data);
  return copy;
}

}  // namespace

std::unique_ptr<gdiplus::Brush> TSVGContextGP::CreateGPBrush(ISVGBrush* aBrush, double aAlpha,
                                                             std::unique_ptr<gdiplus::Bitmap>& aImage) {
  const TSVGBrushType type = aBrush ? aBrush->GetBrushType() : btUnknown;
  if (type == btSolid || type == btUnknown) {
    if (auto* solid = dynamic_cast<ISVGSolidBrush*>(aBrush)) return Solid(SVGMakeColor(solid->GetColor(), aAlpha));
  }
  if (type != btSolid && type != btBitmap) {
    if (auto* gradient = dynamic_cast<ISVGGradientBrush*>(aBrush)) return CreateGPGradientBrush(gradient, aAlpha);
  }
  if (type == btBitmap || type == btUnknown) {
    if (auto* bitmap = dynamic_cast<ISVGBitmapBrush*>(aBrush)) return CreateGPBitmapBrush(bitmap, aAlpha, aImage);
  }
  return Solid(0);
}

std::unique_ptr<gdiplus::Brush> TSVGContextGP::CreateGPGradientBrush(ISVGGradientBrush* aBrush, double aAlpha) {
  aBrush->PreparePoints();
  const std::vector<TSVGGradientPoint>& points = aBrush->GetPoints();
  if (points.empty()) return Solid(0);
  if (points.size() == 1) return Solid(StopColor(points[0], aAlpha).Argb);

  // Colours and positions for this brush alone, as many as it has stops
  // (plus the two ends).
  std::vector<gdiplus::Color> colors;
  std::vector<float> positions;
  colors.reserve(points.size() + 2);
  positions.reserve(points.size() + 2);
  const auto add = [&](const TSVGGradientPoint& aPoint, double aPosition) {
    colors.push_back(StopColor(aPoint, aAlpha));
    positions.push_back(static_cast<float>(std::clamp(aPosition, 0.0, 1.0)));
  };

  // In bounding-box units the gradient transform acts inside the unit box,
  // which is then placed on the painted object.
  const TSVGRect bounds = aBrush->GetBounds();
  TSVGMatrix transform = aBrush->GetTransform();
  if (aBrush->GetUnits() == ouObjectBoundingBox) {
    transform = MatrixMultiply(MatrixMultiply(transform, TSVGMatrix::CreateScaling(bounds.GetWidth(), bounds.GetHeight())),
                               TSVGMatrix::CreateTranslation(bounds.Left, bounds.Top));
  }
  const gdiplus::Matrix matrix = ToGP(transform);
  const TSVGSpreadMethod spread = aBrush->GetSpreadMethod();

  if (auto* linear = dynamic_cast<ISVGLinGradBrush*>(aBrush)) {
    if (points.front().CorrOffset > 0) add(points.front(), 0);
    for (const TSVGGradientPoint& p : points) add(p, p.CorrOffset);
    if (points.back().CorrOffset < 1) add(points.back(), 1);
    auto brush = std::make_unique<gdiplus::LinearGradientBrush>(
        gdiplus::PointF{static_cast<float>(linear->GetX1()), static_cast<float>(linear->GetY1())},
        gdiplus::PointF{static_cast<float>(linear->GetX2()), static_cast<float>(linear->GetY2())}, colors.front(),
        colors.back());
    brush->SetInterpolationColors(colors.data(), positions.data(), static_cast<int>(colors.size()));
    // Pad extends the end colours, as SVG asks.
    brush->SetWrapMode(spread == smRepeat    ? gdiplus::WrapModeTile
                       : spread == smReflect ? gdiplus::WrapModeTileFlipXY
                                             : gdiplus::WrapModeClamp);
    brush->SetTransform(&matrix);
    return brush;
  }
  if (auto* radial = dynamic_cast<ISVGRadGradBrush*>(aBrush)) {
    // Path gradients run from the boundary (0) to the centre (1): each stop
    // keeps its own offset, counted from the edge.
    if (points.back().CorrOffset < 1) add(points.back(), 0);
    for (auto p = points.rbegin(); p != points.rend(); ++p) add(*p, 1 - p->CorrOffset);
    if (points.front().CorrOffset > 0) add(points.front(), 1);
    const double cx = radial->GetCx(), cy = radial->GetCy(), r = radial->GetR();
    if (!(r > 0)) return Solid(StopColor(points.back(), aAlpha).Argb);
    gdiplus::GraphicsPath ellipse;
    ellipse.AddEllipse({static_cast<float>(cx - r), static_cast<float>(cy - r), static_cast<float>(2 * r),
                        static_cast<float>(2 * r)});
    auto brush = std::make_unique<gdiplus::PathGradientBrush>(&ellipse);
    // The focus is where the first stop lies, as in the other contexts.
    brush->SetCenterPoint({static_cast<float>(radial->GetFx()), static_cast<float>(radial->GetFy())});
    brush->SetInterpolationColors(colors.data(), positions.data(), static_cast<int>(colors.size()));
    brush->SetWrapMode(spread == smReflect  ? gdiplus::WrapModeTileFlipXY
                       : spread == smRepeat ? gdiplus::WrapModeTile
                                            : gdiplus::WrapModeClamp);
    brush->SetTransform(&matrix);
    return brush;
  }
  return Solid(0);
}

std::unique_ptr<gdiplus::Brush> TSVGContextGP::CreateGPBitmapBrush(ISVGBitmapBrush* aBrush, double aAlpha,
                                                                   std::unique_ptr<gdiplus::Bitmap>& aImage) {
  RefPtr<ISVGBitmap> bitmap = aBrush->GetBitmap();
  if (!bitmap) return Solid(0);
  gdiplus::Bitmap* image = nullptr;
  if (auto* gp = dynamic_cast<ISVGBitmapGP*>(bitmap.get())) {
    image = gp->GetGPBitmap();
  } else {
    // The texture brush only borrows its image: another kind of bitmap
    // paints a copy of its pixels in this context's form, kept in aImage
    // while the brush, and the pen made from it, paint.
    aImage = ConvertedCopy(bitmap.get(), GetColorSpace());
    image = aImage.get();
  }
  if (!image) return Solid(0);
  gdiplus::ImageAttributes attributes;
  if (aAlpha < 1) {
    gdiplus::ColorMatrix m;
    m.m[3][3] = static_cast<float>(std::max(0.0, aAlpha));
    attributes.SetColorMatrix(&m);
  }
  auto brush = std::make_unique<gdiplus::TextureBrush>(
      image, gdiplus::WrapModeTile,
      gdiplus::RectF{0, 0, static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight())}, &attributes);
  const gdiplus::Matrix matrix = ToGP(aBrush->GetTransform());
  brush->SetTransform(&matrix);
  return brush;
}

void TSVGContextGP::ApplyFill(ISVGBrush* aFill, double aFillOpacity, double aOpacity, TSVGFillRule aFillRule) {
  if (!GetGPGraphics()) return;
  FGPBrush.reset();
  FFillImage.reset();
  FOpacity = aOpacity;
  FFillMode = aFillRule == frEvenOdd ? gdiplus::FillModeAlternate : gdiplus::FillModeWinding;
  FGPBrush = CreateGPBrush(aFill, aFillOpacity * FOpacity, FFillImage);
}

void TSVGContextGP::ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity, double aOpacity,
                                TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin, double aStrokeMiterLimit,
                                const TSVGDimArray& aDashArray, double aDashOffset) {
  if (!GetGPGraphics()) return;
  FGPPen.reset();
  FStrokeImage.reset();
  FOpacity = aOpacity;
  // A stroke of width 0 (or not a width) draws nothing; GDI+ would draw a
  // one-pixel line.
  if (!(aStrokeThickness > 0) || !std::isfinite(aStrokeThickness)) return;
  std::unique_ptr<gdiplus::Brush> brush = CreateGPBrush(aStroke, aStrokeOpacity * FOpacity, FStrokeImage);
  auto pen = std::make_unique<gdiplus::Pen>(brush.get(), static_cast<float>(aStrokeThickness));
  const gdiplus::LineCap cap = ToGP(aStrokeCap);
  pen->SetLineCap(cap, cap, gdiplus::DashCapFlat);
  pen->SetLineJoin(ToGP(aStrokeJoin));
  pen->SetMiterLimit(static_cast<float>(aStrokeMiterLimit));

  // A dash list with a negative length is in error and one that sums to
  // zero has no dashes: both stroke solid. Lengths are in pen widths; an
  // odd list is used twice.
  double sum = 0;
  bool valid = !aDashArray.empty();
  std::vector<float> dashes;
  const size_t n = aDashArray.size();
  for (size_t k = 0; k < (n % 2 == 0 ? n : 2 * n); ++k) {
    const double length = aDashArray[k % n].Convert();
    valid = valid && length >= 0 && std::isfinite(length);
    sum += length;
    dashes.push_back(static_cast<float>(length / aStrokeThickness));
  }
  if (valid && sum > 0 && std::isfinite(sum)) {
    // GDI+ refuses zero lengths; a zero entry is made as short as it gets,
    // taken from the entry after it where that is long enough, so that
    // the pattern keeps its period and later dashes stay where they are.
    constexpr float kShortest = 1e-4f;
    for (size_t k = 0; k < dashes.size(); ++k) {
      if (dashes[k] >= kShortest) continue;
      float& next = dashes[(k + 1) % dashes.size()];
      const float added = kShortest - dashes[k];
      if (&next != &dashes[k] && next >= kShortest + added) next -= added;
      dashes[k] = kShortest;
    }
    pen->SetDashPattern(dashes.data(), static_cast<int>(dashes.size()));
    pen->SetDashOffset(static_cast<float>(aDashOffset / aStrokeThickness));
  }
  FGPPen = std::move(pen);
}

}  // namespace vekt
