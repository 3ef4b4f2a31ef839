// The text side of the GDI+ context: strings drawn as GDI+ driver strings
// (characters looked up in the font's character map) in the GDI font of a
// face of the GDI engine, scaled from the face's logical size to the em
// size asked for; measuring in the face's design units.

#include <cmath>
#include <limits>

#include "windows/RenderGP/ContextGP.h"
#include "windows/RenderGP/FontCollectionGP.h"

namespace vekt {

namespace {

gdiplus::PointF ToPointF(const TSVGPoint& aPoint) {
  return {static_cast<float>(aPoint.X), static_cast<float>(aPoint.Y)};
}

// Driver strings count their length in a signed 32-bit number.
bool DrawableText(std::u16string_view aText) {
  return !aText.empty() && aText.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

}  // namespace

std::unique_ptr<gdiplus::Font> TSVGContextGP::CreateGPFont(ISVGFontFace* aFontFace) {
  auto* face = dynamic_cast<ISVGFontFaceGDI*>(aFontFace);
  if (!face) return nullptr;
  // A face makes its logical font (at its em square) on first use.
  face->GetUnitsPerEM();
  const gdi::LOGFONTW logFont = face->GetLogFontW();
  std::unique_ptr<gdiplus::Font> font;
  if (auto* collection = dynamic_cast<ISVGCustomFontCollectionGDIP*>(face->GetCollection())) {
    // In points at the device's resolution, as GDI+ sizes fonts.
    const double points = logFont.lfHeight < 0 ? std::round(-static_cast<double>(logFont.lfHeight) * 72 / FLogPixelsY)
                                               : static_cast<double>(logFont.lfHeight);
    collection->SelectFont(aFontFace, font, points);
  }
  if (!font) font = std::make_unique<gdiplus::Font>(TSVGFontCollectionGDI::DC(), &logFont);
  if (!font->IsAvailable()) return nullptr;
  return font;
}

void TSVGContextGP::DrawDriverString(std::u16string_view aText, ISVGFontFace* aFontFace, double aFontEmSize,
                                     const gdiplus::PointF* aPositions, bool aRealized) {
  if (!DrawableText(aText) || !aFontFace || !GetGPGraphics() || !FGPBrush) return;
  std::unique_ptr<gdiplus::Font> font = CreateGPFont(aFontFace);
  if (!font) return;
  // The face's scale is y up; driver strings are y down.
  const TSVGPoint scale = aFontFace->GetScaleFactor(aFontEmSize);
  const gdiplus::Matrix matrix(static_cast<float>(scale.X), 0, 0, static_cast<float>(std::fabs(scale.Y)), 0, 0);
  int32_t flags = gdiplus::DriverStringOptionsCmapLookup;
  if (aRealized) flags |= gdiplus::DriverStringOptionsRealizedAdvance;
  FGPGraphics->DrawDriverString(reinterpret_cast<const uint16_t*>(aText.data()), static_cast<int32_t>(aText.size()),
                                font.get(), FGPBrush.get(), aPositions, flags, &matrix);
}

void TSVGContextGP::DrawString(std::u16string_view aText, ISVGFontFace* aFontFace, double aFontEmSize,
                               const TSVGPoint& aPosition) {
  const gdiplus::PointF origin = ToPointF(aPosition);
  DrawDriverString(aText, aFontFace, aFontEmSize, &origin, true);
}

void TSVGContextGP::DrawString(std::u16string_view aText, ISVGFontFace* aFontFace, double aFontEmSize,
                               const std::vector<TSVGPoint>& aPositions) {
  if (aPositions.empty()) return;
  if (aPositions.size() < aText.size()) {
    DrawString(aText, aFontFace, aFontEmSize, aPositions[0]);
    return;
  }
  std::vector<gdiplus::PointF> positions;
  positions.reserve(aText.size());
  for (size_t i = 0; i < aText.size(); ++i) positions.push_back(ToPointF(aPositions[i]));
  DrawDriverString(aText, aFontFace, aFontEmSize, positions.data(), false);
}

bool TSVGContextGP::MeasureString(std::u16string_view aText, ISVGFontFace* aFontFace, const TSVGPoint& aPosition,
                                  TSVGRect& aBounds) {
  if (aText.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) || !GetGPGraphics()) return false;
  std::unique_ptr<gdiplus::Font> font = CreateGPFont(aFontFace);
  if (!font) return false;
  // The face's logical font is one design unit per pixel.
  const gdiplus::PointF origin = ToPointF({aPosition.X, aPosition.Y - aFontFace->GetAscent()});
  gdiplus::StringFormat format(*gdiplus::StringFormat::GenericTypographic());
  format.SetFormatFlags(format.GetFormatFlags() | gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  gdiplus::RectF box;
  if (FGPGraphics->MeasureString(aText.data(), static_cast<int32_t>(aText.size()), font.get(), origin, &format, &box) !=
      gdiplus::Ok) {
    aBounds = TSVGRect::CreateUndefined();
    return false;
  }
  aBounds = TSVGRect::Create(box.X, box.Y, box.GetRight(), box.GetBottom());
  return true;
}

void TSVGContextGP::DrawGlyphRun(std::u16string_view aText, ISVGGlyphRun* aGlyphRun,
                                 const std::vector<TSVGPoint>& aPositions, TSVGTextDecoration aDecoration) {
  if (!aGlyphRun || aPositions.empty() || !DrawableText(aText)) return;
  RefPtr<ISVGFontFace> face = aGlyphRun->GetFontFace();
  const double size = aGlyphRun->GetFontEmSize();
  if (!face) return;
  if (!dynamic_cast<ISVGFontFaceGDI*>(face.get()))
    throw ESvgRcGPException("Glyph run is not compatible with rendercontext.");
  DrawString(aText, face.get(), size, aPositions);
  if ((aDecoration != tdUnderline && aDecoration != tdLineThrough) || !FGPGraphics || !FGPBrush) return;
  // The line runs under (or through) the advance of the text from the
  // first position, at the face's offsets (y up, in design units).
  std::unique_ptr<gdiplus::Font> font = CreateGPFont(face.get());
  if (!font || !(face->GetUnitsPerEM() > 0)) return;
  const double s = size / face->GetUnitsPerEM();
  double width = 0, height = 0;
  gdiplus::MeasureLine(aText, *font, size, true, width, height);
  const bool under = aDecoration == tdUnderline;
  const double offset = under ? face->GetUnderlinePosition() : face->GetStrikethroughPosition();
  const double thickness = (under ? face->GetUnderlineThickness() : face->GetStrikethroughThickness()) * s;
  const TSVGPoint& at = aPositions[0];
  FGPGraphics->FillRectangle(FGPBrush.get(), {static_cast<float>(at.X), static_cast<float>(at.Y - offset * s),
                                              static_cast<float>(width), static_cast<float>(thickness)});
}

}  // namespace vekt
