#pragma once
// Fonts of the canvas back end. Text is laid out by the engine's own layout
// and drawn as filled outlines; these faces give the outlines and metrics,
// letting the toolkit's text layout convert each character to a path at a
// design size of 512 and scaling it to the size asked for.

#include <memory>
#include <string>
#include <unordered_map>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Text/FontFamily.h"
#include "platform/fmx/PathData.h"
#include "platform/fmx/TextLayout.h"

namespace vekt {

// Families by name: an installed family (fontconfig's), a generic family and
// the engine's final fallback name match; other names answer False so a
// font-family list falls through to its next name.
class TSVGFontCollectionFMX : public TSVGBaseFontCollection {
 public:
  bool SelectByFamilyName(const std::string& aFamilyName, RefPtr<ISVGFontFamily>& aFontFamily) override;
};

// Every request gets one face: bold from weight 600 (and bold), italic for
// the italic style (oblique stays upright).
class TSVGFontFamilyFMX : public TSVGBaseFontFamily {
 public:
  using TSVGBaseFontFamily::TSVGBaseFontFamily;
  bool SelectBestMatch(TSVGFontStyle aFontStyle, TSVGFontVariant aFontVariant, TSVGFontWeight aFontWeight,
                       TSVGFontStretch aFontStretch, RefPtr<ISVGFontDescriptor>& aFontDescriptor) override;
};

class TSVGGlyphFMX : public TInterfacedObject, public virtual ISVGGlyph {
 public:
  TSVGGlyphFMX(char32_t aChar, const TSVGGlyphMetrics& aMetrics, platform::fmx::TPathData aData);

  TSVGGlyphArabicForm GetArabicForm() override { return gafInitial; }
  char32_t GetFirstChar() override { return FChar; }
  int32_t GetGlyphIndex() override { return static_cast<int32_t>(FChar); }
  std::string GetGlyphName() override;
  double GetHorizAdvX() override { return FMetrics.HorizAdvX; }
  bool GetIsEmpty() override { return false; }
  bool GetIsMissing() override { return false; }
  TSVGGlyphOrientation GetOrientation() override { return goHorizontal; }
  double GetVertAdvY() override { return FMetrics.VertAdvY; }
  double GetVertOriginX() override { return FMetrics.VertOriginX; }
  double GetVertOriginY() override { return FMetrics.VertOriginY; }
  std::string GetUniCode() override { return GetGlyphName(); }
  void GetMetrics(TSVGGlyphMetrics& aMetrics) override { aMetrics = FMetrics; }
  // The outline in design units (baseline at 0, y down), each point through
  // the matrix.
  void AddOutline(ISVGPathDataSink* aSink, const TSVGMatrix& aMatrix) override;

 private:
  char32_t FChar;
  TSVGGlyphMetrics FMetrics;
  platform::fmx::TPathData FData;
};

class TSVGFontFaceFMX : public TInterfacedObject, public virtual ISVGFontFace {
 public:
  static constexpr double kDesignSize = 512;

  TSVGFontFaceFMX(std::string aFamily, platform::fmx::TFontStyles aStyle, double aSize);
  ~TSVGFontFaceFMX() override;

  std::string GetFontFamily() override { return FFamily; }
  TSVGFontStretch GetFontStretch() override { return sfstNormal; }
  TSVGFontStyle GetFontStyle() override;
  TSVGFontVariant GetFontVariant() override { return sfvNormal; }
  TSVGFontWeight GetFontWeight() override;
  std::string GetUnicodeRange() override { return {}; }

  // 0: the alphabetic baseline is the origin.
  double GetAlphabetic() override { return 0; }
  double GetAscent() override;
  double GetDescent() override;
  RefPtr<ISVGFont> GetFont() override { return nullptr; }
  TSVGFontSize GetFontSize() override;
  std::string GetLocalName() override { return FFamily; }
  // The toolkit gives no decoration metrics: these are the SVG font
  // fallbacks, fractions of the ascent.
  double GetOverlinePosition() override;
  double GetOverlineThickness() override;
  double GetStrikethroughPosition() override;
  double GetStrikethroughThickness() override;
  double GetUnderlinePosition() override;
  double GetUnderlineThickness() override;
  double GetUnitsPerEM() override;
  // Measured on "x", else half an em.
  double GetXHeight() override;
  void AddOutline(int32_t aGlyphIndex, ISVGPathDataSink* aSink, double aFontEmSize, const TSVGMatrix& aMatrix) override;
  void GetMetrics(TSVGFontMetrics& aMetrics) override;
  bool GetGlyphMetrics(int32_t aGlyphIndex, TSVGGlyphMetrics& aMetrics) override;
  TSVGPoint GetScaleFactor(double aFontEmSize) override;
  // One glyph per character, keyed by its code point: a surrogate pair is
  // one glyph and both its units map to it in the cluster map. Advances
  // include the kerning of each pair in the run.
  bool SelectGlyphs(std::u16string_view aText, int32_t aStartPos, int32_t aLength, TSVGIntArray& aGlyphIndices,
                    TSVGIntArray& aClusterMap, TSVGFloatArray& aAdvances) override;
  double HKern(int32_t, int32_t) override { return 0; }
  double VKern(int32_t, int32_t) override { return 0; }

 private:
  platform::fmx::TFont& Font();
  RefPtr<TSVGGlyphFMX> CreateGlyph(char32_t aChar);
  // In design units, cached per pair.
  double Kerning(char32_t aLeft, char32_t aRight);

  std::string FFamily;
  platform::fmx::TFontStyles FStyle;
  double FSize;
  std::unique_ptr<platform::fmx::TFont> FFont;
  TSVGFontMetrics FMetrics;
  double FXHeight = 0;
  platform::fmx::TRectF FGRRef;
  std::unordered_map<char32_t, RefPtr<TSVGGlyphFMX>> FGlyphList;
  std::unordered_map<uint64_t, double> FKerning;
};

}  // namespace vekt
