// Font faces: FreeType reads metrics and outlines from the font data held in
// memory by the file's stream; HarfBuzz maps characters and shapes.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/dwrite/DWriteInternal.h"

namespace vekt::platform::dwrite {

namespace {

// With FT_LOAD_NO_SCALE metrics and outlines arrive in font units, so no size has to be set on the
// face. Callers apply the scale themselves.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP |
                                FT_LOAD_IGNORE_TRANSFORM;

// Glyph indices are 16 bits wide; a count of 70000 becomes 65535 instead of wrapping to 4464.
uint16_t ClampU16(long aValue) { return static_cast<uint16_t>(std::clamp<long>(aValue, 0, 0xFFFF)); }

// Figures of one glyph outline, mapped from font units (y up) to the sink's
// space (y down) by a scale and an origin.
struct TOutlineWalk {
  IDWriteGeometrySink* Sink;
  double Scale;
  double OriginX;
  double OriginY;
  bool Open = false;
  // The current point in the sink's space. FreeType hands ConicTo the control and end points but
  // not the start, so each callback must leave its end point here.
  d2d::D2D1_POINT_2F Last{};

  // With scale 0.01 and origin (100, 0), the font point (500, 700) maps to (105, -7): above the
  // baseline is negative.
  d2d::D2D1_POINT_2F Map(const FT_Vector* aPoint) const {
    return {static_cast<float>(OriginX + aPoint->x * Scale),
            static_cast<float>(OriginY - aPoint->y * Scale)};
  }
  // Does nothing when no figure is open, so it can run before the first contour and after a glyph
  // that has none.
  void Close() {
    if (Open) Sink->EndFigure(d2d::D2D1_FIGURE_END_CLOSED);
    Open = false;
  }
};

int MoveTo(const FT_Vector* aTo, void* aUser) {
  auto& walk = *static_cast<TOutlineWalk*>(aUser);
  // FreeType does not announce the end of a contour; the next move implies it. The old figure must
  // end before the new one begins.
  walk.Close();
  walk.Last = walk.Map(aTo);
  walk.Sink->BeginFigure(walk.Last, d2d::D2D1_FIGURE_BEGIN_FILLED);
  walk.Open = true;
  return 0;
}

int LineTo(const FT_Vector* aTo, void* aUser) {
  auto& walk = *static_cast<TOutlineWalk*>(aUser);
  walk.Last = walk.Map(aTo);
  walk.Sink->AddLines(&walk.Last, 1);
  return 0;
}

// Quadratic segments are raised to cubics: the sink takes cubics only.
int ConicTo(const FT_Vector* aControl, const FT_Vector* aTo, void* aUser) {
  auto& walk = *static_cast<TOutlineWalk*>(aUser);
  const d2d::D2D1_POINT_2F c = walk.Map(aControl);
  const d2d::D2D1_POINT_2F p = walk.Map(aTo);
  d2d::D2D1_BEZIER_SEGMENT segment;
  // Each cubic control point lies two thirds of the way from an end point to the quadratic one.
  // From (0, 0) over (3, 3) to (6, 0) this gives (2, 2) and (4, 2), the same curve.
  segment.point1 = {walk.Last.x + (c.x - walk.Last.x) * 2 / 3, walk.Last.y + (c.y - walk.Last.y) * 2 / 3};
  segment.point2 = {p.x + (c.x - p.x) * 2 / 3, p.y + (c.y - p.y) * 2 / 3};
  segment.point3 = p;
  walk.Sink->AddBeziers(&segment, 1);
  walk.Last = p;
  return 0;
}

int CubicTo(const FT_Vector* aControl1, const FT_Vector* aControl2, const FT_Vector* aTo,
            void* aUser) {
  auto& walk = *static_cast<TOutlineWalk*>(aUser);
  d2d::D2D1_BEZIER_SEGMENT segment{walk.Map(aControl1), walk.Map(aControl2), walk.Map(aTo)};
  walk.Sink->AddBeziers(&segment, 1);
  walk.Last = segment.point3;
  return 0;
}

}  // namespace

HRESULT TFontFace::Create(TFreeTypeLibrary* aLibrary, IDWriteFontFile* aFile, uint32_t aIndex,
                          RefPtr<TFontFace>& aFace) {
  aFace = nullptr;
  // Only this implementation's own file class can open a stream here; any other, or null, is
  // refused below.
  auto* file = dynamic_cast<TFontFile*>(aFile);
  if (!aLibrary || !aLibrary->Valid() || !file) return E_INVALIDARG;
  RefPtr<TFontFace> face(new TFontFace);
  // Set before the face is opened, because the destructor takes the library's lock through it,
  // also when Create returns early.
  face->FLibrary = aLibrary;
  face->FIndex = aIndex;
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  // Neither FreeType nor HarfBuzz copies the data. FStream is kept in the face so that the bytes
  // outlast both of them.
  HRESULT hr = file->OpenStream(face->FStream, data, size);
  if (FAILED(hr)) return hr;
  FT_Error error;
  {
    // Opening and closing faces changes the FT_Library that all its faces share, hence the
    // library's lock and not the face's.
    std::lock_guard<std::mutex> lock(aLibrary->Lock());
    error = FT_New_Memory_Face(aLibrary->Handle(), data, static_cast<FT_Long>(size),
                               static_cast<FT_Long>(aIndex), &face->FFace);
  }
  if (error != 0) {
    face->FFace = nullptr;
    return DWRITE_E_FILEFORMAT;
  }
  // On this return the local RefPtr destroys the face, and the destructor closes what FreeType
  // opened.
  if (!FT_IS_SFNT(face->FFace) || !FT_IS_SCALABLE(face->FFace) || face->FFace->num_glyphs <= 0)
    return DWRITE_E_FILEFORMAT;
  face->FGlyphCount = ClampU16(face->FFace->num_glyphs);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, aIndex);
  // The HarfBuzz face holds a reference to the blob, and the font one to the face, so each local
  // reference is dropped once the next object exists.
  hb_blob_destroy(blob);
  face->FHbFont = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  face->ReadMetrics();
  // This has to follow ReadMetrics, which fills in designUnitsPerEm. With that scale HarfBuzz
  // gives advances in font units, as FreeType does here.
  const int upem = face->FMetrics.designUnitsPerEm;
  hb_font_set_scale(face->FHbFont, upem, upem);
  // Once immutable, the font can be read by several threads, which is why the character lookups do
  // not take FLock.
  hb_font_make_immutable(face->FHbFont);
  aFace = face;
  return S_OK;
}

TFontFace::~TFontFace() {
  if (FHbFont) hb_font_destroy(FHbFont);
  if (FFace) {
    std::lock_guard<std::mutex> lock(FLibrary->Lock());
    FT_Done_Face(FFace);
  }
}

void TFontFace::ReadMetrics() {
  const fontcore::TFaceMetrics m = fontcore::ReadFaceMetrics(FFace);
  FMetrics.designUnitsPerEm = m.UnitsPerEm;
  FMetrics.ascent = m.Ascent;
  FMetrics.descent = m.Descent;
  FMetrics.lineGap = m.LineGap;
  FMetrics.capHeight = m.CapHeight;
  FMetrics.xHeight = m.XHeight;
  FMetrics.underlinePosition = m.UnderlinePosition;
  FMetrics.underlineThickness = m.UnderlineThickness;
  FMetrics.strikethroughPosition = m.StrikethroughPosition;
  FMetrics.strikethroughThickness = m.StrikethroughThickness;
}

HRESULT TFontFace::GetDesignGlyphMetrics(const uint16_t* aGlyphIndices, uint32_t aGlyphCount,
                                         DWRITE_GLYPH_METRICS* aGlyphMetrics, bool) {
  if (aGlyphCount > 0 && (!aGlyphIndices || !aGlyphMetrics)) return E_INVALIDARG;
  const int32_t verticalOrigin = FMetrics.ascent;
  const uint32_t advanceHeight = uint32_t{FMetrics.ascent} + FMetrics.descent;
  // FT_Load_Glyph overwrites the one glyph slot of the face, so loading and reading must stay
  // under the same lock.
  std::lock_guard<std::mutex> lock(FLock);
  for (uint32_t i = 0; i < aGlyphCount; ++i) {
    DWRITE_GLYPH_METRICS& out = aGlyphMetrics[i];
    out = DWRITE_GLYPH_METRICS{};
    out.verticalOriginY = verticalOrigin;
    out.advanceHeight = advanceHeight;
    out.topSideBearing = verticalOrigin;
    out.bottomSideBearing = static_cast<int32_t>(advanceHeight) - verticalOrigin;
    // A glyph that does not load keeps the values set above: no advance and an empty box. The call
    // still succeeds for the others.
    if (FT_Load_Glyph(FFace, aGlyphIndices[i], kLoadFlags) != 0) continue;
    const FT_Glyph_Metrics& g = FFace->glyph->metrics;
    out.advanceWidth = static_cast<uint32_t>(std::max<FT_Pos>(g.horiAdvance, 0));
    out.leftSideBearing = static_cast<int32_t>(g.horiBearingX);
    out.rightSideBearing = static_cast<int32_t>(g.horiAdvance - g.horiBearingX - g.width);
    // With ascent 800, descent 200, a top at 700 and a height of 710, the top bearing is 100 and
    // the bottom one 190; 100 + 710 + 190 is the advance height of 1000.
    out.topSideBearing = static_cast<int32_t>(verticalOrigin - g.horiBearingY);
    out.bottomSideBearing = static_cast<int32_t>(advanceHeight - verticalOrigin + g.horiBearingY - g.height);
  }
  return S_OK;
}

HRESULT TFontFace::GetGlyphIndices(const uint32_t* aCodePoints, uint32_t aCodePointCount,
                                   uint16_t* aGlyphIndices) {
  if (aCodePointCount > 0 && (!aCodePoints || !aGlyphIndices)) return E_INVALIDARG;
  for (uint32_t i = 0; i < aCodePointCount; ++i) {
    hb_codepoint_t glyph = 0;
    // Missing characters, and glyphs that do not fit in 16 bits, become 0, the font's glyph for
    // missing characters. HasGlyph treats 0 as absent for the same reason.
    if (!hb_font_get_nominal_glyph(FHbFont, aCodePoints[i], &glyph) || glyph > 0xFFFF) glyph = 0;
    aGlyphIndices[i] = static_cast<uint16_t>(glyph);
  }
  return S_OK;
}

uint32_t TFontFace::FaceCount() const {
  return static_cast<uint32_t>(std::max<FT_Long>(FFace->num_faces, 1));
}

bool TFontFace::HasGlyph(uint32_t aCodePoint) const {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(FHbFont, aCodePoint, &glyph) && glyph != 0;
}

uint32_t TFontFace::DesignAdvance(uint16_t aGlyph) {
  return static_cast<uint32_t>(std::max(hb_font_get_glyph_h_advance(FHbFont, aGlyph), 0));
}

HRESULT TFontFace::GetGlyphRunOutline(float aEmSize, const uint16_t* aGlyphIndices,
                                      const float* aGlyphAdvances,
                                      const DWRITE_GLYPH_OFFSET* aGlyphOffsets, uint32_t aGlyphCount,
                                      bool, bool aIsRightToLeft, IDWriteGeometrySink* aGeometrySink) {
  if (!aGeometrySink || (aGlyphCount > 0 && !aGlyphIndices) || !std::isfinite(aEmSize))
    return E_INVALIDARG;
  const double scale = aEmSize / FMetrics.designUnitsPerEm;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  double penX = 0;
  std::lock_guard<std::mutex> lock(FLock);
  for (uint32_t i = 0; i < aGlyphCount; ++i) {
    // Advances passed in are already in output units; only the font's own are scaled.
    // DesignAdvance runs with FLock held here, so it must not take that lock.
    const double advance =
        aGlyphAdvances ? aGlyphAdvances[i] : DesignAdvance(aGlyphIndices[i]) * scale;
    // Right to left, the pen moves before drawing, so the glyph ends where the pen was. Advances
    // 10 and 6 give origins -10 and -16, against 0 and 10 left to right.
    if (aIsRightToLeft) penX -= advance;
    TOutlineWalk walk{aGeometrySink, scale, penX, 0, false, {}};
    if (aGlyphOffsets) {
      // The advance offset follows the reading direction, so its sign flips. A positive ascender
      // offset moves up, which is a smaller y.
      walk.OriginX += aIsRightToLeft ? -aGlyphOffsets[i].advanceOffset : aGlyphOffsets[i].advanceOffset;
      walk.OriginY -= aGlyphOffsets[i].ascenderOffset;
    }
    // A glyph that fails to load or has no outline draws nothing, but its advance still counts, so
    // the rest keep their places.
    if (FT_Load_Glyph(FFace, aGlyphIndices[i], kLoadFlags) == 0 &&
        FFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Decompose(&FFace->glyph->outline, &funcs, &walk);
      // No move follows the last contour, so its figure is ended here.
      walk.Close();
    }
    if (!aIsRightToLeft) penX += advance;
  }
  return S_OK;
}

std::vector<std::u16string> TFontFace::FamilyNames() const { return fontcore::SfntFamilyNames(FFace); }

void TFontFace::Style(DWRITE_FONT_WEIGHT& aWeight, DWRITE_FONT_STRETCH& aStretch,
                      DWRITE_FONT_STYLE& aStyle) const {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF. The style flags then decide alone;
  // otherwise they are defaults for values out of range.
  const bool hasOs2 = os2 && os2->version != 0xFFFF;
  aWeight = (FFace->style_flags & FT_STYLE_FLAG_BOLD) ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL;
  aStretch = DWRITE_FONT_STRETCH_NORMAL;
  aStyle = (FFace->style_flags & FT_STYLE_FLAG_ITALIC) ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL;
  if (!hasOs2) return;
  // Single digits are read as hundreds, so 7 means 700. Values from 10 to 999 are taken as they
  // stand; 0 and anything from 1000 up keep the default.
  if (os2->usWeightClass >= 1 && os2->usWeightClass <= 9) {
    aWeight = os2->usWeightClass * 100u;
  } else if (os2->usWeightClass >= 1 && os2->usWeightClass <= 999) {
    aWeight = os2->usWeightClass;
  }
  if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) aStretch = os2->usWidthClass;
  // Bit 9 marks oblique and bit 0 italic. Italic is tested last, so it wins when both are set.
  if (os2->fsSelection & 0x200) aStyle = DWRITE_FONT_STYLE_OBLIQUE;
  if (os2->fsSelection & 0x1) aStyle = DWRITE_FONT_STYLE_ITALIC;
}

HRESULT TFont::HasCharacter(uint32_t aUnicodeValue, bool* aExists) {
  RefPtr<TFontFace> face = Face();
  *aExists = face && face->HasGlyph(aUnicodeValue);
  return face ? S_OK : FFaceResult;
}

HRESULT TFont::CreateFontFace(RefPtr<IDWriteFontFace>& aFontFace) {
  RefPtr<TFontFace> face = Face();
  aFontFace = face;
  return face ? S_OK : FFaceResult;
}

// Hands over a face that is already open, as BuildCustomCollection does, so that Face need not
// open the file again.
void TFont::Adopt(TFontFace* aFace) {
  std::lock_guard<std::mutex> lock(FLock);
  FFace = aFace;
}

// Opens the face on first use and keeps it. A failure is kept as well: later calls return null
// without another try, and callers report FFaceResult.
RefPtr<TFontFace> TFont::Face() {
  std::lock_guard<std::mutex> lock(FLock);
  if (!FFace && SUCCEEDED(FFaceResult)) {
    FFaceResult = TFontFace::Create(FLibrary.get(), FFile.get(), FIndex, FFace);
    // Without this, a success code with a null face would reach callers as S_OK with no face.
    if (SUCCEEDED(FFaceResult) && !FFace) FFaceResult = E_FAIL;
  }
  return FFace;
}

}  // namespace vekt::platform::dwrite
