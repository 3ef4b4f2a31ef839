#include "platform/gdi/GdiPlusText.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/gdi/CairoRange.h"
#include "platform/gdi/FontTable.h"
#include "platform/gdi/GdiPlusGraphics.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::gdi {

namespace {

// What keeps cairo's own FreeType face alive: the data it reads and the
// library that frees it.
struct TCairoFaceKeep {
  RefPtr<fontcore::TFreeTypeLibrary> Library;
  std::shared_ptr<const std::vector<uint8_t>> Data;
  FT_Face Face = nullptr;
};

void ReleaseCairoFace(void* aKeep) {
  auto* keep = static_cast<TCairoFaceKeep*>(aKeep);
  {
    std::lock_guard<std::mutex> lock(keep->Library->Lock());
    FT_Done_Face(keep->Face);
  }
  delete keep;
}

// Identifies the keep among a cairo face's user data.
const cairo_user_data_key_t kCairoFaceKeepKey{};

}  // namespace

cairo_font_face_t* TFaceData::CairoFace() {
  std::call_once(FCairoMade, [this] {
    auto keep = std::make_unique<TCairoFaceKeep>(TCairoFaceKeep{FLibrary, FData, nullptr});
    {
      std::lock_guard<std::mutex> lock(FLibrary->Lock());
      if (FT_New_Memory_Face(FLibrary->Handle(), FData->data(), static_cast<FT_Long>(FData->size()),
                             static_cast<FT_Long>(FIndex), &keep->Face) != 0)
        return;
    }
    // Outlines as drawn by every other path of the stand-in: unhinted.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(keep->Face, FT_LOAD_NO_HINTING);
    TCairoFaceKeep* kept = keep.get();
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face, &kCairoFaceKeepKey, kept, ReleaseCairoFace) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(face);
      ReleaseCairoFace(keep.release());
      return;
    }
    keep.release();
    FCairoFace = face;
  });
  return FCairoFace;
}

}  // namespace vekt::platform::gdi

namespace vekt::platform::gdi::gdiplus {

namespace {

// Em sizes beyond this many pixels are refused, as GDI refuses such fonts.
constexpr double kMaxEmPixels = 1 << 20;

// The code point at aIndex and the units it takes.
char32_t CodePointAt(const uint16_t* aText, int32_t aLength, int32_t aIndex, int32_t& aUnits) {
  const char16_t unit = aText[aIndex];
  aUnits = 1;
  if (rtl::IsHighSurrogate(unit) && aIndex + 1 < aLength && rtl::IsLowSurrogate(aText[aIndex + 1])) {
    aUnits = 2;
    return 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{aText[aIndex + 1]} - 0xDC00);
  }
  return unit;
}

uint32_t NominalGlyph(hb_font_t* aFont, char32_t aCodePoint) {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(aFont, aCodePoint, &glyph) ? glyph : 0;
}

bool FinitePoint(const PointF& aPoint) { return std::isfinite(aPoint.X) && std::isfinite(aPoint.Y); }

bool FiniteLinear(const Matrix& aMatrix) {
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(aMatrix.Elements()[i])) return false;
  return true;
}

bool UsableEm(double aEm) { return std::isfinite(aEm) && aEm > 0 && aEm <= kMaxEmPixels; }

}  // namespace

Status FontFamily::GetFamilyName(char16_t aName[LF_FACESIZE]) const {
  if (!aName) return InvalidParameter;
  std::fill_n(aName, LF_FACESIZE, u'\0');
  std::copy_n(FName.begin(), std::min<size_t>(FName.size(), LF_FACESIZE - 1), aName);
  return GetLastStatus();
}

PrivateFontCollection::PrivateFontCollection() = default;
PrivateFontCollection::~PrivateFontCollection() = default;

Status PrivateFontCollection::AddFontFile(const char16_t* aFileName) {
  if (!aFileName) return InvalidParameter;
  const std::string path = rtl::Utf16ToUtf8(aFileName);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return FileNotFound;
  std::vector<RefPtr<TFaceData>> faces = TFontTable::Instance().ReadFile(path);
  if (faces.empty()) return UnknownImageFormat;
  FFaces.insert(FFaces.end(), faces.begin(), faces.end());
  return Ok;
}

Status PrivateFontCollection::AddMemoryFont(const void* aMemory, int32_t aLength) {
  if (!aMemory || aLength <= 0) return InvalidParameter;
  std::vector<RefPtr<TFaceData>> faces = TFontTable::Instance().ReadMemory(aMemory, static_cast<DWORD>(aLength));
  if (faces.empty()) return UnknownImageFormat;
  FFaces.insert(FFaces.end(), faces.begin(), faces.end());
  return Ok;
}

int32_t PrivateFontCollection::GetFamilyCount() const {
  int32_t found = 0;
  GetFamilies(INT32_MAX, nullptr, &found);
  return found;
}

Status PrivateFontCollection::GetFamilies(int32_t aNumSought, FontFamily* aFamilies, int32_t* aNumFound) const {
  if (!aNumFound || aNumSought < 0) return InvalidParameter;
  std::vector<std::u16string> names;
  for (const RefPtr<TFaceData>& face : FFaces) {
    const std::u16string folded = fontcore::FoldCase(face->FamilyName());
    const bool seen = std::any_of(names.begin(), names.end(),
                                  [&](const std::u16string& name) { return fontcore::FoldCase(name) == folded; });
    if (!seen) names.push_back(face->FamilyName());
  }
  const auto count = static_cast<int32_t>(std::min<size_t>(names.size(), static_cast<size_t>(aNumSought)));
  if (aFamilies) {
    for (int32_t i = 0; i < count; ++i) {
      aFamilies[i].FName = names[static_cast<size_t>(i)];
      aFamilies[i].FCollection = this;
    }
  }
  *aNumFound = count;
  return Ok;
}

RefPtr<TFaceData> PrivateFontCollection::FindFace(std::u16string_view aFamily, int32_t aStyle) const {
  const bool italic = (aStyle & FontStyleItalic) != 0;
  const LONG weight = (aStyle & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  RefPtr<TFaceData> best;
  LONG bestScore = 0;
  for (const RefPtr<TFaceData>& face : FFaces) {
    if (!face->HasFamily(aFamily)) continue;
    const LONG score = (face->Italic() != italic ? 10000 : 0) + std::abs(face->Weight() - weight);
    if (!best || score < bestScore) best = face, bestScore = score;
  }
  return best;
}

Font::Font(HDC aDC, const LOGFONTW* aLogFont) {
  if (!aDC || !aLogFont) {
    FStatus = InvalidParameter;
    return;
  }
  HFONT handle = CreateFontIndirectW(aLogFont);
  const auto* font = dynamic_cast<const TGdiFont*>(handle);
  if (font && font->Face && UsableEm(font->EmSize)) {
    FFace = font->Face;
    FSize = static_cast<REAL>(font->EmSize);
    FStyle = (aLogFont->lfWeight >= FW_BOLD ? FontStyleBold : 0) | (aLogFont->lfItalic ? FontStyleItalic : 0);
  } else {
    FStatus = FontFamilyNotFound;
  }
  if (handle) DeleteObject(handle);
}

Font::Font(const FontFamily* aFamily, REAL aEmSize, int32_t aStyle, Unit aUnit)
    : FSize(aEmSize), FUnit(aUnit), FStyle(aStyle) {
  if (!aFamily || !UsableEm(aEmSize) || (aUnit != UnitPoint && aUnit != UnitPixel && aUnit != UnitWorld)) {
    FStatus = InvalidParameter;
    return;
  }
  if (aFamily->Collection()) FFace = aFamily->Collection()->FindFace(aFamily->Name(), aStyle);
  if (!FFace) FStatus = FontFamilyNotFound;
}

Font::~Font() = default;

double Font::EmPixels(REAL aDpi) const { return FUnit == UnitPoint ? FSize * static_cast<double>(aDpi) / 72 : FSize; }

const StringFormat* StringFormat::GenericTypographic() {
  static const StringFormat format = [] {
    StringFormat f(StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip);
    f.FTypographic = true;
    return f;
  }();
  return &format;
}

const StringFormat* StringFormat::GenericDefault() {
  static const StringFormat format;
  return &format;
}

Status StringFormat::SetFormatFlags(int32_t aFlags) {
  FFlags = aFlags;
  return Ok;
}

Status PlaceDriverString(const uint16_t* aText, int32_t aLength, const Font& aFont, double aEmPixels,
                         const PointF* aPositions, int32_t aFlags, const Matrix* aMatrix,
                         std::vector<TPlacedGlyph>& aGlyphs) {
  aGlyphs.clear();
  if (aLength < 0 || (aLength > 0 && (!aText || !aPositions)) || !aFont.Face() || !UsableEm(aEmPixels) ||
      (aFlags & DriverStringOptionsVertical) != 0 || (aMatrix && !FiniteLinear(*aMatrix))) {
    return InvalidParameter;
  }
  const Matrix identity;
  const REAL* m = (aMatrix ? *aMatrix : identity).Elements();
  hb_font_t* hb = aFont.Face()->HbFont();
  const double scale = aEmPixels / aFont.Face()->Metrics().UnitsPerEm;
  const bool realized = (aFlags & DriverStringOptionsRealizedAdvance) != 0;
  const bool cmap = (aFlags & DriverStringOptionsCmapLookup) != 0;
  PointF pen = aLength > 0 ? aPositions[0] : PointF{};
  aGlyphs.reserve(static_cast<size_t>(aLength));
  for (int32_t i = 0; i < aLength;) {
    int32_t units = 1;
    const uint32_t glyph = cmap ? NominalGlyph(hb, CodePointAt(aText, aLength, i, units)) : aText[i];
    const PointF origin = realized ? pen : aPositions[i];
    if (!FinitePoint(origin)) return InvalidParameter;
    aGlyphs.push_back({glyph, origin});
    if (realized) {
      const double advance = hb_font_get_glyph_h_advance(hb, glyph) * scale;
      pen.X = static_cast<REAL>(pen.X + advance * m[0]);
      pen.Y = static_cast<REAL>(pen.Y + advance * m[1]);
    }
    i += units;
  }
  return Ok;
}

void MeasureLine(std::u16string_view aText, const Font& aFont, double aEmPixels, bool aTrailingSpaces,
                 double& aWidth, double& aHeight) {
  aWidth = aHeight = 0;
  if (!aFont.Face()) return;
  const fontcore::TFaceMetrics& metrics = aFont.Face()->Metrics();
  const double scale = aEmPixels / metrics.UnitsPerEm;
  aHeight = (metrics.Ascent + metrics.Descent) * scale;
  size_t end = aText.size();
  if (!aTrailingSpaces)
    while (end > 0 && aText[end - 1] == u' ') --end;
  const auto* units = reinterpret_cast<const uint16_t*>(aText.data());
  const auto length = static_cast<int32_t>(end);
  hb_font_t* hb = aFont.Face()->HbFont();
  double advance = 0;
  for (int32_t i = 0; i < length;) {
    int32_t taken = 1;
    advance += hb_font_get_glyph_h_advance(hb, NominalGlyph(hb, CodePointAt(units, length, i, taken)));
    i += taken;
  }
  aWidth = advance * scale;
}

Status Graphics::DrawDriverString(const uint16_t* aText, int32_t aLength, const Font* aFont, const Brush* aBrush,
                                  const PointF* aPositions, int32_t aFlags, const Matrix* aMatrix) {
  if (!aFont || !aBrush || !aFont->IsAvailable()) return InvalidParameter;
  std::vector<TPlacedGlyph> placed;
  const double em = aFont->EmPixels(FDpiY);
  if (const Status status = PlaceDriverString(aText, aLength, *aFont, em, aPositions, aFlags, aMatrix, placed);
      status != Ok)
    return status;
  if (!Drawable()) return FStatus;
  if (placed.empty()) return Ok;
  cairo_font_face_t* face = aFont->Face()->CairoFace();
  if (!face) return GenericError;
  const Matrix identity;
  const REAL* m = (aMatrix ? *aMatrix : identity).Elements();
  cairo_matrix_t fontMatrix;
  cairo_matrix_init(&fontMatrix, em * m[0], em * m[1], em * m[2], em * m[3], 0, 0);
  // A singular glyph matrix draws nothing; cairo would latch an error.
  if (cairo_matrix_t inverse = fontMatrix; cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return Ok;
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(placed.size());
  // Glyphs far off the picture are left out: cairo's coordinates would
  // wrap them onto it.
  for (const TPlacedGlyph& glyph : placed)
    if (InRange(FCairo, glyph.Origin.X, glyph.Origin.Y)) glyphs.push_back({glyph.Index, glyph.Origin.X, glyph.Origin.Y});
  if (glyphs.empty()) return Ok;
  cairo_save(FCairo);
  cairo_set_font_face(FCairo, face);
  cairo_set_font_matrix(FCairo, &fontMatrix);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(FCairo, options);
  cairo_font_options_destroy(options);
  if (cairo_surface_get_type(cairo_get_target(FCairo)) == CAIRO_SURFACE_TYPE_PDF) {
    // Printed pages keep the text as text.
    cairo_pattern_t* pattern = aBrush->CreatePattern();
    const double alpha = aBrush->PatternAlpha();
    if (alpha < 1) cairo_push_group(FCairo);
    cairo_set_source(FCairo, pattern);
    cairo_show_glyphs(FCairo, glyphs.data(), static_cast<int>(glyphs.size()));
    if (alpha < 1) {
      cairo_pop_group_to_source(FCairo);
      cairo_paint_with_alpha(FCairo, std::max(0.0, alpha));
    }
    cairo_pattern_destroy(pattern);
  } else {
    // Pixels get the outlines at their exact positions (cairo's glyph
    // cache would round each origin to a whole pixel), filled as shapes.
    cairo_new_path(FCairo);
    cairo_glyph_path(FCairo, glyphs.data(), static_cast<int>(glyphs.size()));
    Paint(aBrush, false, FillModeWinding);
  }
  cairo_restore(FCairo);
  return Ok;
}

Status Graphics::MeasureDriverString(const uint16_t* aText, int32_t aLength, const Font* aFont,
                                     const PointF* aPositions, int32_t aFlags, const Matrix* aMatrix,
                                     RectF* aBoundingBox) const {
  if (!aFont || !aBoundingBox || !aFont->IsAvailable()) return InvalidParameter;
  *aBoundingBox = {};
  std::vector<TPlacedGlyph> placed;
  const double em = aFont->EmPixels(FDpiY);
  if (const Status status = PlaceDriverString(aText, aLength, *aFont, em, aPositions, aFlags, aMatrix, placed);
      status != Ok)
    return status;
  if (placed.empty()) return Ok;
  // The union of the glyphs' cells (advance by ascent and descent) under
  // the glyph matrix.
  const Matrix identity;
  const REAL* m = (aMatrix ? *aMatrix : identity).Elements();
  const fontcore::TFaceMetrics& metrics = aFont->Face()->Metrics();
  const double scale = em / metrics.UnitsPerEm;
  hb_font_t* hb = aFont->Face()->HbFont();
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const TPlacedGlyph& glyph : placed) {
    const double advance = hb_font_get_glyph_h_advance(hb, glyph.Index) * scale;
    const double xs[] = {0, advance};
    const double ys[] = {-metrics.Ascent * scale, metrics.Descent * scale};
    for (double x : xs) {
      for (double y : ys) {
        const double px = glyph.Origin.X + x * m[0] + y * m[2];
        const double py = glyph.Origin.Y + x * m[1] + y * m[3];
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
      }
    }
  }
  *aBoundingBox = {static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(right - left),
                   static_cast<REAL>(bottom - top)};
  return Ok;
}

Status Graphics::MeasureString(const char16_t* aText, int32_t aLength, const Font* aFont, const PointF& aOrigin,
                               const StringFormat* aFormat, RectF* aBoundingBox) const {
  if (!aFont || !aBoundingBox || !aFont->IsAvailable() || (!aText && aLength != 0) || aLength < -1 ||
      !FinitePoint(aOrigin))
    return InvalidParameter;
  const std::u16string_view text =
      aLength == -1 ? std::u16string_view(aText) : std::u16string_view(aText, static_cast<size_t>(aLength));
  const StringFormat* format = aFormat ? aFormat : StringFormat::GenericDefault();
  const double em = aFont->EmPixels(FDpiY);
  if (!UsableEm(em)) return InvalidParameter;
  double width = 0, height = 0;
  MeasureLine(text, *aFont, em, (format->GetFormatFlags() & StringFormatFlagsMeasureTrailingSpaces) != 0, width,
              height);
  // The default format leaves a sixth of an em on either side.
  if (!format->Typographic() && !text.empty()) width += em / 3;
  *aBoundingBox = {aOrigin.X, aOrigin.Y, static_cast<REAL>(width), static_cast<REAL>(height)};
  return Ok;
}

}  // namespace vekt::platform::gdi::gdiplus
