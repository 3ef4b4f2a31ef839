// Glyph metrics and outlines in the native record format: quadratic
// splines and lines for TrueType glyphs, cubic splines for CFF glyphs.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/FontsInternal.h"

namespace vekt::platform::gdi {

namespace {

// Points stay in whole font units, unscaled and unhinted. ConicTo's midpoint test is therefore
// exact, and scaling happens once, in TPointMapper.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
// Points a record holds before the next starts (its count is 16 bits).
constexpr size_t kMaxRecordPoints = 0xFFF0;
// The contour's byte size (4), its type (4) and its start point (8); these sizes must match what
// WriteNative puts out.
constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 4;
constexpr size_t kPointSize = 8;

struct TRecord {
  WORD Type;
  std::vector<FT_Vector> Points;
};

struct TContour {
  FT_Vector Start;
  std::vector<TRecord> Records;
};

struct TWalk {
  std::vector<TContour> Contours;

  // The record to append to: the last one if it has the same type and room, else a new one. A
  // contour must already be open, which holds because FreeType's decomposition begins each contour
  // with a move. The limit of 65520 points is a multiple of three, so a cubic record is split only
  // between whole segments.
  TRecord& Record(WORD aType) {
    std::vector<TRecord>& records = Contours.back().Records;
    if (records.empty() || records.back().Type != aType || records.back().Points.size() >= kMaxRecordPoints)
      records.push_back({aType, {}});
    return records.back();
  }
};

int MoveTo(const FT_Vector* aTo, void* aUser) {
  static_cast<TWalk*>(aUser)->Contours.push_back({*aTo, {}});
  return 0;
}

int LineTo(const FT_Vector* aTo, void* aUser) {
  static_cast<TWalk*>(aUser)->Record(TT_PRIM_LINE).Points.push_back(*aTo);
  return 0;
}

// Consecutive quadratic segments whose shared point is the midpoint of
// their controls become one record, as TrueType stores them: the point is
// implied.
int ConicTo(const FT_Vector* aControl, const FT_Vector* aTo, void* aUser) {
  auto& walk = *static_cast<TWalk*>(aUser);
  std::vector<TRecord>& records = walk.Contours.back().Records;
  if (!records.empty() && records.back().Type == TT_PRIM_QSPLINE && records.back().Points.size() < kMaxRecordPoints) {
    std::vector<FT_Vector>& points = records.back().Points;
    // A spline record is created with two points and only grows, so the entry before the last
    // exists and is the latest control point.
    const FT_Vector& previous = points[points.size() - 2];
    const FT_Vector& end = points.back();
    // Doubling the shared point avoids a division that would lose halves. With controls at 10 and
    // 20 and the shared point at 15, 30 equals 30: the 15 is overwritten by the new control, and a
    // reader gets it back as the midpoint.
    if (2 * end.x == previous.x + aControl->x && 2 * end.y == previous.y + aControl->y) {
      points.back() = *aControl;
      points.push_back(*aTo);
      return 0;
    }
  }
  records.push_back({TT_PRIM_QSPLINE, {*aControl, *aTo}});
  return 0;
}

int CubicTo(const FT_Vector* aControl1, const FT_Vector* aControl2, const FT_Vector* aTo, void* aUser) {
  std::vector<FT_Vector>& points = static_cast<TWalk*>(aUser)->Record(TT_PRIM_CSPLINE).Points;
  points.insert(points.end(), {*aControl1, *aControl2, *aTo});
  return 0;
}

// The fraction is unsigned and adds upwards, so -0.5 is a value of -1 with a fract of 32768.
double FixedValue(const FIXED& aFixed) { return aFixed.value + aFixed.fract / 65536.0; }

class TPointMapper {
 public:
  TPointMapper(double aScale, const MAT2& aMatrix)
      : FScale(aScale), F11(FixedValue(aMatrix.eM11)), F12(FixedValue(aMatrix.eM12)), F21(FixedValue(aMatrix.eM21)),
        F22(FixedValue(aMatrix.eM22)) {}

  // False when the point leaves the 16.16 range.
  bool Map(const FT_Vector& aPoint, POINTFX& aOut) const {
    const double x = aPoint.x * FScale;
    const double y = aPoint.y * FScale;
    // The point is a row vector times the matrix: x takes eM11 and eM21, y takes eM12 and eM22.
    return ToFixed(x * F11 + y * F21, aOut.x) && ToFixed(x * F12 + y * F22, aOut.y);
  }

 private:
  static bool ToFixed(double aValue, FIXED& aOut) {
    // Below 32767 the product with 65536 fits 32 bits, so the rounding and the cast cannot
    // overflow.
    if (!std::isfinite(aValue) || std::fabs(aValue) >= 32767) return false;
    const auto raw = static_cast<int32_t>(std::lround(aValue * 65536));
    // The high half keeps the sign and the low half is the fraction above it: 1.5 is raw 98304,
    // split into 1 and 32768.
    aOut.value = static_cast<int16_t>(raw >> 16);
    aOut.fract = static_cast<WORD>(raw & 0xFFFF);
    return true;
  }

  double FScale, F11, F12, F21, F22;
};

// Must count exactly what WriteNative writes, since the buffer is checked against this sum alone.
// A contour with one line record of three points takes 16 + 4 + 24 = 44 bytes.
size_t NativeSize(const std::vector<TContour>& aContours) {
  size_t size = 0;
  for (const TContour& contour : aContours) {
    size += kHeaderSize;
    for (const TRecord& record : contour.Records) size += kRecordHeaderSize + kPointSize * record.Points.size();
  }
  return size;
}

// Advances by the size of T, so the argument's type decides the layout; that is why callers cast
// counts to WORD and sizes to DWORD. Copying bytes also lets the output be unaligned.
template <class T>
void Put(uint8_t*& aOut, const T& aValue) {
  std::memcpy(aOut, &aValue, sizeof(T));
  aOut += sizeof(T);
}

// Writes contour by contour and stops at the first point out of range, so after a false result the
// buffer may be partly filled.
bool WriteNative(const std::vector<TContour>& aContours, const TPointMapper& aMapper, uint8_t* aOut) {
  for (const TContour& contour : aContours) {
    size_t contourSize = kHeaderSize;
    for (const TRecord& record : contour.Records) contourSize += kRecordHeaderSize + kPointSize * record.Points.size();
    POINTFX point;
    if (!aMapper.Map(contour.Start, point)) return false;
    Put(aOut, static_cast<DWORD>(contourSize));
    Put(aOut, TT_POLYGON_TYPE);
    Put(aOut, point);
    for (const TRecord& record : contour.Records) {
      Put(aOut, record.Type);
      Put(aOut, static_cast<WORD>(record.Points.size()));
      for (const FT_Vector& p : record.Points) {
        if (!aMapper.Map(p, point)) return false;
        Put(aOut, point);
      }
    }
  }
  return true;
}

}  // namespace

// Fills the metrics first, then returns 0 for GGO_METRICS, the bytes needed when aBuffer is null,
// or the bytes written. Because of that order aMetrics is already set when a later outline step
// fails.
DWORD GetGlyphOutlineW(HDC aDC, UINT aChar, UINT aFormat, GLYPHMETRICS* aMetrics, DWORD aSize, void* aBuffer,
                       const MAT2* aMatrix) {
  TGdiFont* font = SelectedFont(aDC);
  const UINT format = aFormat & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (!font || !aMetrics || !aMatrix || (format != GGO_METRICS && format != GGO_NATIVE)) return GDI_ERROR;
  TFaceData& face = *font->Face;
  // Held until return: loading a glyph overwrites the face's single glyph slot, which is read to
  // the end of the outline walk.
  std::lock_guard<std::mutex> lock(face.Lock());
  const FT_Face ft = face.Face();
  // A character the font does not map gives index 0, the missing glyph, and is not an error.
  const FT_UInt glyph = (aFormat & GGO_GLYPH_INDEX) ? aChar : FT_Get_Char_Index(ft, aChar);
  if (glyph >= static_cast<FT_UInt>(ft->num_glyphs) || FT_Load_Glyph(ft, glyph, kLoadFlags) != 0) return GDI_ERROR;
  const FT_GlyphSlot slot = ft->glyph;
  const double s = font->Scale;
  const FT_Glyph_Metrics& g = slot->metrics;
  const TPointMapper mapper(s, *aMatrix);
  GLYPHMETRICS metrics;
  // The box is rounded outwards to whole pixels. A left edge at 1.3 and a width of 4.2 give left 1
  // and right edge 6, so the box is 5 wide.
  const double left = std::floor(g.horiBearingX * s);
  const double top = std::ceil(g.horiBearingY * s);
  metrics.gmptGlyphOrigin = {static_cast<LONG>(left), static_cast<LONG>(top)};
  metrics.gmBlackBoxX = static_cast<UINT>(std::max(0.0, std::ceil((g.horiBearingX + g.width) * s) - left));
  metrics.gmBlackBoxY = static_cast<UINT>(std::max(0.0, top - std::floor((g.horiBearingY - g.height) * s)));
  const double advance = g.horiAdvance * s;
  // The advance is a vector along x only, so just the matrix's first row acts on it.
  metrics.gmCellIncX = static_cast<int16_t>(std::lround(advance * FixedValue(aMatrix->eM11)));
  metrics.gmCellIncY = static_cast<int16_t>(std::lround(advance * FixedValue(aMatrix->eM12)));
  *aMetrics = metrics;
  if (format == GGO_METRICS) return 0;
  TWalk walk;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &walk) != 0) return GDI_ERROR;
  }
  const size_t size = NativeSize(walk.Contours);
  // Keeps a real size from being cut to 32 bits or mistaken for GDI_ERROR.
  if (size > 0xFFFFFFF0u) return GDI_ERROR;
  if (!aBuffer) return static_cast<DWORD>(size);
  if (aSize < size) return GDI_ERROR;
  if (!WriteNative(walk.Contours, mapper, static_cast<uint8_t*>(aBuffer))) return GDI_ERROR;
  return static_cast<DWORD>(size);
}

}  // namespace vekt::platform::gdi
