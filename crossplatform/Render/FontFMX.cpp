/*
 * Turns a family name into a font face and text into glyph outlines, using the toolkit's text
 * layout. The collection yields a family, the family yields a face at one fixed design size, and
 * the face lays out each character once and keeps the resulting glyph. A glyph index here is
 * simply the character's code point, so metrics and outlines can be asked only for characters that
 * SelectGlyphs has already met. Font metrics are measured on first use, and callers scale
 * design-size values to their own em size.
 */
#include "crossplatform/Render/FontFMX.h"

#include <cmath>

#include "Common/Core/PaintRecords.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Core/IntfPathData.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace fmxg = platform::fmx;

bool TSVGFontCollectionFMX::SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) {
  aFontFamily = nullptr;
  // The last fallback name is accepted even when it is not installed, so a search that ends there
  // still gets a family. Other names fail with aFontFamily left null.
  const bool finalFallback = aFamilyName == FallbackFontsArray.back();
  if (!finalFallback && !fmxg::TFont::FamilyInstalled(aFamilyName)) return false;
  aFontFamily = MakeRef<TSVGFontFamilyFMX>(aFamilyName);
  return true;
}

bool TSVGFontFamilyFMX::SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant, TSVGFontWeight aFontWeight,
                                        TSVGFontStretch, RefPtr<ISVGFontDescriptor>& aFontDescriptor) {
  fmxg::TFontStyles style = 0;
  if (aFontStyle == sfsItalic) style |= fmxg::fsItalic;
  // The toolkit style has one bold flag, so weights are reduced to two: sfwBold and anything from
  // sfw600 up set it, the rest do not. Variant and stretch play no part in the match.
  if (aFontWeight == sfwBold || aFontWeight >= sfw600) style |= fmxg::fsBold;
  aFontDescriptor = MakeRef<TSVGFontFaceFMX>(GetFamilyName(), style, TSVGFontFaceFMX::kDesignSize);
  return true;
}

TSVGGlyphFMX::TSVGGlyphFMX(char32_t aChar, const TSVGGlyphMetrics& aMetrics, fmxg::TPathData aData)
    : FChar(aChar), FMetrics(aMetrics), FData(std::move(aData)) {}

std::string TSVGGlyphFMX::GetGlyphName() {
  std::string name;
  platform::rtl::Utf8Append(name, FChar);
  return name;
}

// Replays the stored points into the sink, each transformed by aMatrix. A null sink is ignored.
void TSVGGlyphFMX::AddOutline(ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) {
  if (!aSink) return;
  const auto& points = FData.PointList();
  auto at = [&](size_t i) { return TSVGMatrix::Multiply(TSVGPoint{points[i].Point.X, points[i].Point.Y}, aMatrix); };
  for (size_t i = 0; i < points.size(); ++i) {
    switch (points[i].Kind) {
      case fmxg::TPathPointKind::MoveTo:
        aSink->MoveTo(at(i));
        break;
      case fmxg::TPathPointKind::LineTo:
        aSink->LineTo(at(i));
        break;
      case fmxg::TPathPointKind::CurveTo:
        // A curve takes three consecutive points, two controls and the end; a list that breaks off
        // inside a curve ends the outline here rather than reading past it. The loop's own
        // increment then steps over the third point.
        if (i + 2 >= points.size()) return;
        aSink->CurveTo(at(i), at(i + 1), at(i + 2));
        i += 2;
        break;
      case fmxg::TPathPointKind::Close:
        aSink->ClosePath(true);
        break;
    }
  }
}

TSVGFontFaceFMX::TSVGFontFaceFMX(std::string aFamily, fmxg::TFontStyles aStyle, double aSize)
    : FFamily(std::move(aFamily)), FStyle(aStyle), FSize(aSize) {}

TSVGFontFaceFMX::~TSVGFontFaceFMX() = default;

TSVGFontStyle TSVGFontFaceFMX::GetFontStyle() { return (FStyle & fmxg::fsItalic) ? sfsItalic : sfsNormal; }

// Reads back the reduced style, not the weight requested: a face selected with a weight above
// sfw600 still reports sfw600.
TSVGFontWeight TSVGFontFaceFMX::GetFontWeight() { return (FStyle & fmxg::fsBold) ? sfw600 : sfw400; }

TSVGFontSize TSVGFontFaceFMX::GetFontSize() { return TSVGFontSize::Init(fsValue, SVGDim(FSize)); }

// The font and the metrics measured on the sample "b2P" (ascent to its
// bottom, which is the baseline) and on "x".
fmxg::TFont& TSVGFontFaceFMX::Font() {
  // Everything below runs once per face. FMetrics and FXHeight hold measured values only after
  // this call, which is why the getters go through it first.
  if (FFont) return *FFont;
  FFont = std::make_unique<fmxg::TFont>(FFamily, static_cast<float>(FSize), FStyle);
  fmxg::TTextLayout layout(*FFont);
  layout.MaxSize = {2147483648.0f, 2147483648.0f};
  layout.Text = u"b2P";
  fmxg::TPathData path;
  layout.ConvertToPath(path);
  FGRRef = path.GetBounds();
  FMetrics.UnitsPerEm = FSize;
  // Path coordinates grow downwards, so the bottom edge is the distance from the layout's top to
  // the baseline. With FSize 100 and a bottom of 80, the ascent is 80 and the descent -20; ascent
  // minus descent always equals FSize.
  FMetrics.Ascent = FGRRef.Bottom;
  FMetrics.Descent = FGRRef.Bottom - FSize;
  const double a = FMetrics.Ascent;
  // Line positions are measured upwards from the baseline, negative below it. An ascent of 80 puts
  // the underline at -16, the strike-through at 24 and the overline at 80, each 8 thick.
  FMetrics.UnderlinePosition = a * -0.2;
  FMetrics.UnderlineThickness = a * 0.1;
  FMetrics.StrikeThroughPosition = a * 0.3;
  FMetrics.StrikeThroughThickness = a * 0.1;
  FMetrics.OverlinePosition = a;
  FMetrics.OverlineThickness = a * 0.1;
  fmxg::TTextLayout x(*FFont);
  x.Text = u"x";
  fmxg::TPathData xPath;
  x.ConvertToPath(xPath);
  // A font that gives no outline for "x" gets half the design size instead of a zero height.
  FXHeight = xPath.IsEmpty() ? FSize / 2 : xPath.GetBounds().Height();
  return *FFont;
}

// The comma operator calls Font() only for its side effect of measuring, then returns the field;
// the getters below do the same.
double TSVGFontFaceFMX::GetAscent() { return Font(), FMetrics.Ascent; }
double TSVGFontFaceFMX::GetDescent() { return Font(), FMetrics.Descent; }
double TSVGFontFaceFMX::GetUnitsPerEM() { return Font(), FMetrics.UnitsPerEm; }
double TSVGFontFaceFMX::GetXHeight() { return Font(), FXHeight; }
double TSVGFontFaceFMX::GetOverlinePosition() { return Font(), FMetrics.OverlinePosition; }
double TSVGFontFaceFMX::GetOverlineThickness() { return Font(), FMetrics.OverlineThickness; }
double TSVGFontFaceFMX::GetStrikethroughPosition() { return Font(), FMetrics.StrikeThroughPosition; }
double TSVGFontFaceFMX::GetStrikethroughThickness() { return Font(), FMetrics.StrikeThroughThickness; }
double TSVGFontFaceFMX::GetUnderlinePosition() { return Font(), FMetrics.UnderlinePosition; }
double TSVGFontFaceFMX::GetUnderlineThickness() { return Font(), FMetrics.UnderlineThickness; }

void TSVGFontFaceFMX::GetMetrics(TSVGFontMetrics& aMetrics) {
  Font();
  aMetrics = FMetrics;
}

TSVGPoint TSVGFontFaceFMX::GetScaleFactor(double aFontEmSize) { return {aFontEmSize / FSize, aFontEmSize / FSize}; }

bool TSVGFontFaceFMX::GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) {
  // Looks up without creating: a character not yet laid out by SelectGlyphs returns false and
  // leaves aMetrics untouched.
  auto it = FGlyphList.find(static_cast<char32_t>(aGlyphIndex));
  if (it == FGlyphList.end()) return false;
  it->second->GetMetrics(aMetrics);
  return true;
}

void TSVGFontFaceFMX::AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                                 const TSVGMatrix& aMatrix) {
  auto it = FGlyphList.find(static_cast<char32_t>(aGlyphIndex));
  if (it == FGlyphList.end()) return;
  // Outlines are kept at the design size; for FSize 100 and an em size of 16 the factor is 0.16.
  // The scaling goes ahead of aMatrix, so the caller's translation is not scaled by it.
  const double s = aFontEmSize / FSize;
  it->second->AddOutline(aSink, TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(s, s), aMatrix));
}

// The character laid out alone in a box of the design size in points: its
// advance, and its outline moved so that the baseline is at 0 (and, for a
// right-to-left character, so that it lies left of its origin).
RefPtr<TSVGGlyphFMX> TSVGFontFaceFMX::CreateGlyph(char32_t aChar) {
  const float s = static_cast<float>(FSize / 72 * 96);
  // Calling Font() here also fills FMetrics, which the vertical origin below reads, so it has to
  // come first.
  fmxg::TTextLayout layout(Font());
  layout.MaxSize = {s, s};
  platform::rtl::Utf16Append(layout.Text, aChar);
  TSVGGlyphMetrics metrics;
  metrics.HorizAdvX = layout.TextWidth();
  metrics.VertAdvY = FSize;
  // Vertical text centres the glyph on its advance, origin at the top.
  metrics.VertOriginX = metrics.HorizAdvX / 2;
  metrics.VertOriginY = FMetrics.Ascent;
  fmxg::TPathData path;
  layout.ConvertToPath(path);
  const fmxg::TRectF b = path.GetBounds();
  metrics.Cell = TSVGRect::Create(b.Left, b.Top - FSize, b.Right, b.Bottom - FSize);
  const float size = static_cast<float>(FSize);
  if (IsRandAlChar(aChar)) {
    path.Translate(static_cast<float>(-metrics.HorizAdvX), -size);
    // The cell takes the same shift as the path so that the two stay aligned. With an advance of
    // 50, a cell from 5 to 45 becomes -45 to -5.
    metrics.Cell.Left -= metrics.HorizAdvX;
    metrics.Cell.Right -= metrics.HorizAdvX;
  } else {
    path.Translate(0, -size);
  }
  return MakeRef<TSVGGlyphFMX>(aChar, metrics, std::move(path));
}

// Appends to the three arrays without clearing them, so several runs can be gathered in turn.
// Glyph indices and advances must have equal lengths on entry, because kerning addresses both by
// the same position.
bool TSVGFontFaceFMX::SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                                   TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                                   TSVGFloatArray& aAdvances) {
  if (aStartPos < 0 || aLength < 0 || static_cast<size_t>(aStartPos) > aText.size()) return false;
  // A length beyond the end of the text is cut to what remains; a start exactly at the end gives
  // an empty run and still succeeds.
  const std::u16string_view run = aText.substr(static_cast<size_t>(aStartPos), static_cast<size_t>(aLength));
  // Marks where this run begins, so kerning leaves the advances of earlier runs alone.
  const size_t first = aGlyphIndices.size();
  for (size_t pos = 0; pos < run.size();) {
    // Decoding moves pos past one or two UTF-16 units, so the start is kept for the cluster map.
    const size_t unit = pos;
    const char32_t c = platform::rtl::Utf16Decode(run, pos);
    auto it = FGlyphList.find(c);
    if (it == FGlyphList.end()) it = FGlyphList.emplace(c, CreateGlyph(c)).first;
    const int32_t glyph = static_cast<int32_t>(aGlyphIndices.size());
    aGlyphIndices.push_back(static_cast<int32_t>(c));
    aAdvances.push_back(it->second->GetHorizAdvX());
    // One cluster entry per UTF-16 unit, holding a position in aGlyphIndices. Starting from empty
    // arrays, a letter, a surrogate pair and another letter give 0, 1, 1, 2.
    for (size_t k = unit; k < pos; ++k) aClusterMap.push_back(glyph);
  }
  // Pairs of the run kern as the face's layout tables say (left to right
  // text only).
  for (size_t i = first; i + 1 < aGlyphIndices.size(); ++i)
    aAdvances[i] += Kerning(static_cast<char32_t>(aGlyphIndices[i]), static_cast<char32_t>(aGlyphIndices[i + 1]));
  return true;
}

double TSVGFontFaceFMX::Kerning(char32_t aLeft, char32_t aRight) {
  if (IsRandAlChar(aLeft) || IsRandAlChar(aRight)) return 0;
  // The left character fills the upper 32 bits, so "AV" and "VA" are separate entries. Zero
  // results are stored too, and the font is asked only once per pair.
  const uint64_t key = uint64_t{aLeft} << 32 | aRight;
  auto it = FKerning.find(key);
  if (it == FKerning.end()) it = FKerning.emplace(key, Font().Kerning(aLeft, aRight)).first;
  return it->second;
}

}  // namespace vekt
