// Faces and families of the font engine.

#include <algorithm>

#include "windows/FontDWrite/FontDWrite.h"
#include "platform/rtl/Unicode.h"
#include "windows/Render/ContextD2DSupport.h"

namespace vekt {

// Wraps a font-system face so that text layout can ask it for metrics, glyphs and outlines, and
// picks such a face from a family. SelectBestMatch turns a request into font-system numbers,
// creates the matching face and hands it to this constructor, which reads the font metrics once.
// Later calls scale or report from that cached record, while glyph data is fetched from the face
// on each call.
TSVGFontFaceDWrite::TSVGFontFaceDWrite(dwrite::IDWriteFontFace* aFontFace, std::string aFamilyName,
                                       uint32_t aStyle, uint32_t aWeight, uint32_t aStretch)
    : FFontFace(aFontFace), FFamilyName(std::move(aFamilyName)), FStyle(aStyle), FWeight(aWeight),
      FStretch(aStretch), FMetrics{} {
  // Without a face the metrics stay zero; GetScaleFactor and AddOutline test for an em of 0 before
  // dividing by it.
  if (FFontFace) FFontFace->GetMetrics(&FMetrics);
}

TSVGFontSize TSVGFontFaceDWrite::GetFontSize() {
  return TSVGFontSize::Init(fsValue, SVGDim(FMetrics.designUnitsPerEm));
}

void TSVGFontFaceDWrite::GetMetrics(TSVGFontMetrics& aMetrics) { ReadFontFaceMetrics(*this, aMetrics); }

TSVGPoint TSVGFontFaceDWrite::GetScaleFactor(double aFontEmSize) {
  if (FMetrics.designUnitsPerEm == 0) return {0, 0};
  // With 2048 units per em and a size of 16, s is 0.0078125, so an ascent of 1536 units becomes
  // -12, above the baseline where y points down.
  const double s = aFontEmSize / FMetrics.designUnitsPerEm;
  return {s, -s};
}

bool TSVGFontFaceDWrite::GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) {
  aMetrics = TSVGGlyphMetrics{};
  dwrite::DWRITE_GLYPH_METRICS m;
  const auto glyph = static_cast<uint16_t>(std::clamp(aGlyphIndex, 0, 0xFFFF));
  // A missing face or a failed call still returns true, with the zeroed metrics set above.
  if (!FFontFace || dwrite::FAILED(FFontFace->GetDesignGlyphMetrics(&glyph, 1, &m, false))) return true;
  // For the box below, an advance of 1000 with bearings of 100 left and 50 right spans x from 100
  // to 950. The casts to double keep the unsigned advances out of integer subtraction, where a
  // negative result would wrap.
  aMetrics.HorizAdvX = m.advanceWidth;
  aMetrics.VertOriginX = m.leftSideBearing;
  aMetrics.VertOriginY = m.verticalOriginY;
  aMetrics.VertAdvY = m.advanceHeight;
  // The right edge is the advance less the right side bearing: adding the
  // left side bearing as well would widen every box by it.
  aMetrics.Cell = TSVGRect::Create(m.leftSideBearing, m.topSideBearing - m.verticalOriginY,
                                   static_cast<double>(m.advanceWidth) - m.rightSideBearing,
                                   static_cast<double>(m.advanceHeight) - m.bottomSideBearing - m.verticalOriginY);
  return true;
}

bool TSVGFontFaceDWrite::SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength,
                                      TSVGIntArray& aGlyphIndices, TSVGIntArray& aClusterMap,
                                      TSVGFloatArray& aAdvances) {
  if (!FFontFace || aStartPos < 0 || aLength <= 0 || static_cast<size_t>(aStartPos) >= aText.size())
    return false;
  // The sum is made in size_t, so a very large aLength cannot overflow int32_t and is cut to the
  // end of the text.
  const size_t end = std::min(aText.size(), static_cast<size_t>(aStartPos) + static_cast<size_t>(aLength));
  aGlyphIndices.clear();
  aClusterMap.clear();
  aAdvances.clear();
  // Cut at the end but not at the start: positions stay those of aText, and decoding cannot take a
  // unit from beyond the range.
  const std::u16string_view run = aText.substr(0, end);
  for (size_t pos = static_cast<size_t>(aStartPos); pos < end;) {
    const size_t start = pos;
    uint32_t codePoint = platform::rtl::Utf16Decode(run, pos);
    const size_t units = pos - start;
    uint16_t glyph = 0;
    FFontFace->GetGlyphIndices(&codePoint, 1, &glyph);
    dwrite::DWRITE_GLYPH_METRICS metrics;
    FFontFace->GetDesignGlyphMetrics(&glyph, 1, &metrics, false);
    // Each UTF-16 unit gets the index its glyph is about to take. For a letter, a surrogate pair
    // and a letter the map is 0, 1, 1, 2 with three glyphs, so this must run before the glyph is
    // appended.
    for (size_t i = 0; i < units; ++i) aClusterMap.push_back(static_cast<int32_t>(aGlyphIndices.size()));
    aGlyphIndices.push_back(glyph);
    aAdvances.push_back(metrics.advanceWidth);
  }
  return true;
}

// Outlines come in design units, y down; the matrix places them.
void TSVGFontFaceDWrite::AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize,
                                    const TSVGMatrix& aMatrix) {
  if (!aSink || !FFontFace || FMetrics.designUnitsPerEm == 0) return;
  // The outline is requested at an em size of designUnitsPerEm, which yields design units, and s
  // brings it to aFontEmSize. Unlike in GetScaleFactor, s is not negated for y.
  const double s = aFontEmSize / FMetrics.designUnitsPerEm;
  const TSVGMatrix matrix = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(s, s), aMatrix);
  RefPtr<TMapSink> sink = MakeRef<TMapSink>(aSink, matrix);
  const auto glyph = static_cast<uint16_t>(std::clamp(aGlyphIndex, 0, 0xFFFF));
  aSink->BeginFigure();
  // A failure is logged and not raised, so EndFigure still closes the figure begun above.
  CheckDWResult(FFontFace->GetGlyphRunOutline(FMetrics.designUnitsPerEm, &glyph, nullptr, nullptr, 1, false,
                                              false, sink.get()),
                "GetGlyphRunOutline failed in TSVGFontFaceD2d.AddOutline", false);
  aSink->EndFigure();
}

bool TSVGFontFamilyDWrite::SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant,
                                           TSVGFontWeight aFontWeight, TSVGFontStretch aFontStretch,
                                           RefPtr<ISVGFontDescriptor>& aFontDescriptor) {
  const dwrite::DWRITE_FONT_STYLE style = D2FontStyle(aFontStyle);
  const dwrite::DWRITE_FONT_WEIGHT weight = D2FontWeight(aFontWeight);
  const dwrite::DWRITE_FONT_STRETCH stretch = D2FontStretch(aFontStretch);
  RefPtr<dwrite::IDWriteFont> font;
  CheckDWResult(FFontFamily->GetFirstMatchingFont(weight, stretch, style, font),
                "GetFirstMatchingFont failed in TSVGFontCollectionD2d.SelectBestMatch", true);
  RefPtr<dwrite::IDWriteFontFace> face;
  CheckDWResult(font->CreateFontFace(face), "CreateFontFace failed in TSVGFontCollectionD2d.SelectBestMatch",
                true);
  // The face is labelled with the requested style, weight and stretch, not with those of the font
  // that was matched. Both checks above raise on failure, so aFontDescriptor is replaced only once
  // a face exists.
  aFontDescriptor = MakeRef<TSVGFontFaceDWrite>(face.get(), FFamilyName, style, weight, stretch);
  return true;
}

}  // namespace vekt
