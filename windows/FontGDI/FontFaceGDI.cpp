// Faces and glyphs of the GDI font engine.

#include <algorithm>
#include <cstring>

#include "platform/rtl/Unicode.h"
#include "windows/FontDWrite/FontDWrite.h"
#include "windows/FontGDI/FontGDI.h"

namespace vekt {

namespace {

// Turns GDI outline buffers into path commands, converts weights and styles to and from LOGFONT
// values, and answers metric, kerning and scale queries for a face. A face starts as a bare
// LOGFONT; the getters that need metrics go through CreateFont, which makes the GDI font at the em
// size and fills the metrics and kerning pairs they share. Glyph metrics and outlines come from
// FGlyphList, which the text layout fills through GetGlyphList, so a glyph must be in that list
// before it can be measured or drawn.
constexpr gdi::MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
// A contour header is two DWORDs (byte count and type) and the start point, 4 + 4 + 8 bytes.
constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 4;
constexpr size_t kPointSize = 8;

// Copies instead of casting the pointer, so aOffset need not be aligned for T. The caller checks
// that sizeof(T) bytes remain.
template <class T>
T Get(const std::vector<uint8_t>& aBuffer, size_t aOffset) {
  T value;
  std::memcpy(&value, aBuffer.data() + aOffset, sizeof(T));
  return value;
}

// 16.16 fixed point, y negated: the native outline's y axis points up.
TSVGPoint PointAt(const std::vector<uint8_t>& aBuffer, size_t aOffset, const TSVGMatrix& aMatrix) {
  // The whole part is signed and the fraction is not, so -0.5 is stored as value -1 and fract
  // 32768.
  const auto point = Get<gdi::POINTFX>(aBuffer, aOffset);
  const double x = point.x.value + point.x.fract / 65536.0;
  const double y = point.y.value + point.y.fract / 65536.0;
  return TSVGMatrix::Multiply(TSVGPoint{x, -y}, aMatrix);
}

TSVGPoint Midpoint(const TSVGPoint& aA, const TSVGPoint& aB) { return {(aA.X + aB.X) / 2, (aA.Y + aB.Y) / 2}; }

// Sorting in CreateFont and the search in HKern must use this same order.
bool PairLess(const gdi::KERNINGPAIR& aLeft, const gdi::KERNINGPAIR& aRight) {
  return aLeft.wFirst != aRight.wFirst ? aLeft.wFirst < aRight.wFirst : aLeft.wSecond < aRight.wSecond;
}

}  // namespace

TSVGFontWeight GDIFontWeight(gdi::LONG aWeight) {
  // Only exact hundreds from 100 to 900 map, so 700 becomes sfw100 + 6, while 650 or 0 falls back
  // to sfw400.
  if (aWeight >= 100 && aWeight <= 900 && aWeight % 100 == 0)
    return static_cast<TSVGFontWeight>(sfw100 + (aWeight / 100 - 1));
  return sfw400;
}

gdi::LONG GDIFontWeight(TSVGFontWeight aWeight) {
  if (aWeight >= sfw100 && aWeight <= sfw900) return 100 * (aWeight - sfw100 + 1);
  return aWeight == sfwBold ? gdi::FW_BOLD : gdi::FW_NORMAL;
}

// GetFontStyle tests lfItalic for exactly 255, so the two must change together.
gdi::BYTE GDIFontItalic(TSVGFontStyle aStyle) { return aStyle == sfsItalic ? 255 : 0; }

void TSVGGlyphGDI::GetMetrics(TSVGGlyphMetrics& aMetrics) {
  const double x = FMetrics.gmptGlyphOrigin.x;
  const double y = FMetrics.gmptGlyphOrigin.y;
  aMetrics.HorizAdvX = FMetrics.gmCellIncX;
  aMetrics.VertAdvY = FMetrics.gmCellIncY;
  aMetrics.VertOriginX = x;
  aMetrics.VertOriginY = y;
  // The origin is the box's top left with y up. An origin y of 1400 and a height of 1420 give a
  // top of -1400 and a bottom of 20.
  aMetrics.Cell = TSVGRect::Create(x, -y, x + FMetrics.gmBlackBoxX, -y + FMetrics.gmBlackBoxY);
}

void TSVGGlyphGDI::AddOutline(ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) {
  if (!aSink) return;
  // The destructor ends the figure on every way out, including the early returns for malformed
  // data.
  struct TFigure {
    ISVGPathDataSink* Sink;
    explicit TFigure(ISVGPathDataSink* aFigureSink) : Sink(aFigureSink) { Sink->BeginFigure(); }
    ~TFigure() { Sink->EndFigure(); }
  } figure(aSink);
  const std::vector<uint8_t>& buffer = FBuffer;
  size_t offset = 0;
  // offset never passes the buffer's size, because cb is checked against what is left, so the
  // unsigned subtraction cannot wrap. A cb of at least 16 also makes each pass move forward.
  while (buffer.size() - offset >= kHeaderSize) {
    const auto cb = Get<gdi::DWORD>(buffer, offset);
    if (Get<gdi::DWORD>(buffer, offset + 4) != gdi::TT_POLYGON_TYPE || cb < kHeaderSize || cb > buffer.size() - offset)
      return;
    const size_t end = offset + cb;
    TSVGPoint current = PointAt(buffer, offset + 8, aMatrix);
    aSink->MoveTo(current);
    for (size_t at = offset + kHeaderSize; end - at >= kRecordHeaderSize;) {
      const auto type = Get<gdi::WORD>(buffer, at);
      const size_t count = Get<gdi::WORD>(buffer, at + 2);
      const size_t first = at + kRecordHeaderSize;
      // A record claiming more points than its contour holds ends the walk, leaving that contour
      // unclosed.
      if (count * kPointSize > end - first) return;
      auto point = [&](size_t i) { return PointAt(buffer, first + i * kPointSize, aMatrix); };
      if (type == gdi::TT_PRIM_LINE) {
        for (size_t i = 0; i < count; ++i) aSink->LineTo(current = point(i));
      } else if (type == gdi::TT_PRIM_QSPLINE) {
        // All points but the last are controls, with the on-curve points between them implied.
        // Three points p0, p1, p2 give a curve by p0 to the midpoint of p0 and p1, then one by p1
        // to p2. Fewer than two points draw nothing.
        for (size_t i = 0; i + 1 < count; ++i) {
          const TSVGPoint control = point(i);
          const TSVGPoint next = i + 2 < count ? Midpoint(control, point(i + 1)) : point(i + 1);
          aSink->AddQuadCurve(current, control, next);
          current = next;
        }
      } else if (type == gdi::TT_PRIM_CSPLINE) {
        // Points come in threes, two controls and an end; a leftover one or two are passed over.
        for (size_t i = 0; i + 2 < count; i += 3) {
          current = point(i + 2);
          aSink->CurveTo(point(i), point(i + 1), current);
        }
      }
      // Steps by the record's stated length, so a record of another type is skipped whole.
      at = first + count * kPointSize;
    }
    aSink->ClosePath(true);
    offset = end;
  }
}

// The size argument is ignored and no GDI object is made yet; aCollection is kept as a plain
// pointer and not owned.
TSVGFontFaceGDI::TSVGFontFaceGDI(TSVGFontCollectionGDI* aCollection, std::string aFamilyName, double,
                                 const gdi::LOGFONTW& aLogFont)
    : FCollection(aCollection), FFamilyName(std::move(aFamilyName)), FLogFont(aLogFont) {}

TSVGFontFaceGDI::~TSVGFontFaceGDI() {
  if (FFont) gdi::DeleteObject(FFont);
}

// Reads the metrics at the requested size, then makes the font again at
// the em size, so metrics, kerning and outlines come in font units.
void TSVGFontFaceGDI::CreateFont() {
  // After a failed creation FFont is still null, so the next getter tries again.
  if (FFont) return;
  TGDIFontLock lock;
  gdi::HDC dc = TSVGFontCollectionGDI::DC();
  // A positive height asks for the cell height, a negative one for the em height, so 12 becomes
  // -12.
  if (FLogFont.lfHeight > 0) FLogFont.lfHeight = -FLogFont.lfHeight;
  FLogFont.lfWidth = 0;
  gdi::HFONT first = gdi::CreateFontIndirectW(&FLogFont);
  if (!first) return;
  gdi::HGDIOBJ previous = gdi::SelectObject(dc, first);
  gdi::GetOutlineTextMetricsW(dc, sizeof FOutlineTextmetric, &FOutlineTextmetric);
  // With an em square of 2048 the height becomes -2048, making one logical unit equal one font
  // unit.
  FLogFont.lfHeight = -static_cast<gdi::LONG>(FOutlineTextmetric.otmEMSquare);
  FFont = gdi::CreateFontIndirectW(&FLogFont);
  if (FFont) {
    gdi::SelectObject(dc, FFont);
    gdi::GetOutlineTextMetricsW(dc, sizeof FOutlineTextmetric, &FOutlineTextmetric);
    // An em square of 0 asked for GDI's default height. The real em height is then taken from the
    // metrics: a height of 16 with internal leading 3 gives -13.
    if (FLogFont.lfHeight == 0) {
      const gdi::TEXTMETRICW& tm = FOutlineTextmetric.otmTextMetrics;
      FLogFont.lfHeight = tm.tmInternalLeading - tm.tmHeight;
    }
    // The first call only counts the pairs; the second fills them, and the list is cut to the
    // number it returns.
    const gdi::DWORD count = gdi::GetKerningPairsW(dc, 0, nullptr);
    if (count > 0) {
      FKerningPairs.resize(count);
      FKerningPairs.resize(gdi::GetKerningPairsW(dc, count, FKerningPairs.data()));
      // GDI gives the pairs in no stated order; lookups bisect.
      if (!std::is_sorted(FKerningPairs.begin(), FKerningPairs.end(), PairLess))
        std::sort(FKerningPairs.begin(), FKerningPairs.end(), PairLess);
    }
  } else {
    // Drops the metrics read at the requested size, so the getters do not mix them with font
    // units.
    FOutlineTextmetric = {};
  }
  // GDI does not delete a font that is still selected, so the previous object goes back first.
  gdi::SelectObject(dc, previous);
  gdi::DeleteObject(first);
}

gdi::HFONT TSVGFontFaceGDI::GetFontHandle() {
  CreateFont();
  return FFont;
}

TSVGFontSize TSVGFontFaceGDI::GetFontSize() {
  CreateFont();
  // CreateFont has replaced the requested height by the em height, so -2048 is reported as 2048.
  return TSVGFontSize::Init(fsValue, SVGDim(-static_cast<double>(FLogFont.lfHeight)));
}

std::string TSVGFontFaceGDI::GetLocalName() {
  std::u16string name;
  // A name may fill the whole array without a terminator, hence the bound.
  for (int i = 0; i < gdi::LF_FACESIZE && FLogFont.lfFaceName[i]; ++i) name.push_back(FLogFont.lfFaceName[i]);
  return platform::rtl::Utf16ToUtf8(name);
}

double TSVGFontFaceGDI::GetUnitsPerEM() {
  CreateFont();
  return FOutlineTextmetric.otmEMSquare;
}

double TSVGFontFaceGDI::GetAscent() {
  CreateFont();
  return FOutlineTextmetric.otmTextMetrics.tmAscent;
}

double TSVGFontFaceGDI::GetDescent() {
  CreateFont();
  // GDI counts the descent as positive below the baseline; with y up, 434 becomes -434.
  return -static_cast<double>(FOutlineTextmetric.otmTextMetrics.tmDescent);
}

double TSVGFontFaceGDI::GetUnderlinePosition() {
  CreateFont();
  return FOutlineTextmetric.otmsUnderscorePosition;
}

double TSVGFontFaceGDI::GetUnderlineThickness() {
  CreateFont();
  return FOutlineTextmetric.otmsUnderscoreSize;
}

double TSVGFontFaceGDI::GetStrikethroughPosition() {
  CreateFont();
  return FOutlineTextmetric.otmsStrikeoutPosition;
}

double TSVGFontFaceGDI::GetStrikethroughThickness() {
  CreateFont();
  return FOutlineTextmetric.otmsStrikeoutSize;
}

// GDI's metrics have no overline, so it sits at the ascent with the underline's thickness.
double TSVGFontFaceGDI::GetOverlinePosition() { return GetAscent(); }

double TSVGFontFaceGDI::GetOverlineThickness() { return GetUnderlineThickness(); }

double TSVGFontFaceGDI::GetXHeight() {
  CreateFont();
  return FOutlineTextmetric.otmsXHeight;
}

void TSVGFontFaceGDI::GetMetrics(TSVGFontMetrics& aMetrics) { ReadFontFaceMetrics(*this, aMetrics); }

TSVGPoint TSVGFontFaceGDI::GetScaleFactor(double aFontEmSize) {
  CreateFont();
  double height = std::abs(static_cast<double>(FLogFont.lfHeight));
  if (FLogFont.lfHeight == 0) {
    const gdi::TEXTMETRICW& tm = FOutlineTextmetric.otmTextMetrics;
    height = tm.tmHeight - tm.tmInternalLeading;
  }
  // For an em height of 2048 and a size of 16, s is 0.0078125. A height of 0 gives a scale of 1
  // instead of a division by zero.
  const double s = height == 0 ? 1 : aFontEmSize / height;
  return {s, -s};
}

bool TSVGFontFaceGDI::GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) {
  const auto found = FGlyphList.find(aGlyphIndex);
  // A glyph missing from the list is not fetched; the caller gets false and aMetrics is left
  // untouched.
  if (found == FGlyphList.end()) return false;
  found->second->GetMetrics(aMetrics);
  return true;
}

void TSVGFontFaceGDI::AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                                 const TSVGMatrix& aMatrix) {
  const auto found = FGlyphList.find(aGlyphIndex);
  if (!aSink || found == FGlyphList.end()) return;
  // Uses X for both axes because PointAt has already turned y down; the negative Y factor would
  // flip the outline again.
  const double s = GetScaleFactor(aFontEmSize).X;
  found->second->AddOutline(aSink, TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(s, s), aMatrix));
}

double TSVGFontFaceGDI::HKern(int32_t aLeft, int32_t aRight) {
  CreateFont();
  // Codes are 16 bits wide in the pairs. Without the range check 65601 would be cut to 65 and find
  // another pair's kerning.
  if (FKerningPairs.empty() || aLeft < 0 || aLeft > 0xFFFF || aRight < 0 || aRight > 0xFFFF) return 0;
  gdi::KERNINGPAIR key;
  key.wFirst = static_cast<gdi::WORD>(aLeft);
  key.wSecond = static_cast<gdi::WORD>(aRight);
  const auto found = std::lower_bound(FKerningPairs.begin(), FKerningPairs.end(), key, PairLess);
  // The search gives the first pair not less than the key, so it must still be compared for
  // equality.
  if (found == FKerningPairs.end() || found->wFirst != key.wFirst || found->wSecond != key.wSecond) return 0;
  return found->iKernAmount;
}

// Makes a face without asking GDI, so it returns true for any family. Variant and stretch are
// ignored, and a font that cannot be made shows up later as a null GetFontHandle.
bool TSVGFontFamilyGDI::SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant, TSVGFontWeight aFontWeight,
                                        TSVGFontStretch, RefPtr<ISVGFontDescriptor>& aFontDescriptor) {
  gdi::LOGFONTW logFont;
  const std::u16string name = platform::rtl::Utf8ToUtf16(GetFamilyName());
  std::copy_n(name.begin(), std::min<size_t>(name.size(), gdi::LF_FACESIZE - 1), logFont.lfFaceName);
  logFont.lfCharSet = gdi::DEFAULT_CHARSET;
  logFont.lfWeight = GDIFontWeight(aFontWeight);
  logFont.lfItalic = GDIFontItalic(aFontStyle);
  aFontDescriptor = MakeRef<TSVGFontFaceGDI>(FCollection, GetFamilyName(), 0.0, logFont);
  return true;
}

}  // namespace vekt
