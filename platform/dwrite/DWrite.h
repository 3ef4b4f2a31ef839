#pragma once
// The font-system interfaces the font engine and its text layout call, over
// fontconfig (installed fonts, generic families, fallback), FreeType (faces
// from memory, metrics, outlines) and HarfBuzz (shaping). Only the calls the
// engine makes are declared. Calls report failures as HRESULT codes.
//
// Strings are UTF-16 (family names, locale names, the text of a layout);
// positions and lengths count UTF-16 code units.

#include <cstdint>
#include <string>

#include "platform/d2d/D2D1.h"

namespace vekt::platform::dwrite {

using d2d::E_FAIL;
using d2d::E_INVALIDARG;
using d2d::E_NOTIMPL;
using d2d::E_OUTOFMEMORY;
using d2d::FAILED;
using d2d::HRESULT;
using d2d::S_OK;
using d2d::SUCCEEDED;
using rtl::IInterface;
using rtl::RefPtr;

inline constexpr HRESULT DWRITE_E_FILEFORMAT = static_cast<HRESULT>(0x88985000u);
inline constexpr HRESULT DWRITE_E_FILENOTFOUND = static_cast<HRESULT>(0x88985003u);
inline constexpr HRESULT DWRITE_E_ALREADYREGISTERED = static_cast<HRESULT>(0x88985006u);
inline constexpr HRESULT DWRITE_E_NOFONT = static_cast<HRESULT>(0x88985002u);
inline constexpr HRESULT E_NOT_SUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);

// Glyph outlines are delivered to the same sink as geometry.
using IDWriteGeometrySink = d2d::ID2D1SimplifiedGeometrySink;

enum DWRITE_FACTORY_TYPE : uint32_t { DWRITE_FACTORY_TYPE_SHARED = 0, DWRITE_FACTORY_TYPE_ISOLATED = 1 };
enum DWRITE_FONT_STYLE : uint32_t {
  DWRITE_FONT_STYLE_NORMAL = 0, DWRITE_FONT_STYLE_OBLIQUE = 1, DWRITE_FONT_STYLE_ITALIC = 2
};
// Weights are the OpenType values 1..999.
using DWRITE_FONT_WEIGHT = uint32_t;
inline constexpr DWRITE_FONT_WEIGHT DWRITE_FONT_WEIGHT_NORMAL = 400;
inline constexpr DWRITE_FONT_WEIGHT DWRITE_FONT_WEIGHT_BOLD = 700;
// 1 (ultra-condensed) .. 9 (ultra-expanded); 0 is undefined.
using DWRITE_FONT_STRETCH = uint32_t;
inline constexpr DWRITE_FONT_STRETCH DWRITE_FONT_STRETCH_UNDEFINED = 0;
inline constexpr DWRITE_FONT_STRETCH DWRITE_FONT_STRETCH_NORMAL = 5;
enum DWRITE_READING_DIRECTION : uint32_t {
  DWRITE_READING_DIRECTION_LEFT_TO_RIGHT = 0, DWRITE_READING_DIRECTION_RIGHT_TO_LEFT = 1
};
enum DWRITE_MEASURING_MODE : uint32_t { DWRITE_MEASURING_MODE_NATURAL = 0 };

// Design units; ascent and descent are both distances from the baseline
// (descent positive below it); positions are positive above the baseline,
// as the font's post and OS/2 tables give them.
struct DWRITE_FONT_METRICS {
  uint16_t designUnitsPerEm = 0;
  uint16_t ascent = 0;
  uint16_t descent = 0;
  int16_t lineGap = 0;
  uint16_t capHeight = 0;
  uint16_t xHeight = 0;
  int16_t underlinePosition = 0;
  uint16_t underlineThickness = 0;
  int16_t strikethroughPosition = 0;
  uint16_t strikethroughThickness = 0;
};

// Design units. The vertical origin is the ascent (fonts without vertical
// metrics); the advance height is ascent + descent.
struct DWRITE_GLYPH_METRICS {
  int32_t leftSideBearing = 0;
  uint32_t advanceWidth = 0;
  int32_t rightSideBearing = 0;
  int32_t topSideBearing = 0;
  uint32_t advanceHeight = 0;
  int32_t bottomSideBearing = 0;
  int32_t verticalOriginY = 0;
};

struct DWRITE_GLYPH_OFFSET {
  float advanceOffset = 0;   // along the reading direction
  float ascenderOffset = 0;  // upwards
};

class IDWriteFontFace;

// One shaped run: glyphs in logical order; a run of odd bidi level is drawn
// right to left from its baseline origin.
struct DWRITE_GLYPH_RUN {
  IDWriteFontFace* fontFace = nullptr;
  float fontEmSize = 0;
  uint32_t glyphCount = 0;
  const uint16_t* glyphIndices = nullptr;
  const float* glyphAdvances = nullptr;
  const DWRITE_GLYPH_OFFSET* glyphOffsets = nullptr;
  bool isSideways = false;
  uint32_t bidiLevel = 0;
};

// The characters of a run: clusterMap holds, per UTF-16 unit of the string,
// the index of the first glyph of its cluster.
struct DWRITE_GLYPH_RUN_DESCRIPTION {
  const char16_t* localeName = nullptr;
  const char16_t* string = nullptr;
  uint32_t stringLength = 0;
  const uint16_t* clusterMap = nullptr;
  uint32_t textPosition = 0;
};

struct DWRITE_TEXT_RANGE {
  uint32_t startPosition = 0;
  uint32_t length = 0;
};

struct DWRITE_MATRIX {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// A decoration's length along the baseline from the baseline origin given
// with it (its left end), its thickness, and the distance of its top from
// the baseline (positive below).
struct DWRITE_UNDERLINE {
  float width = 0, thickness = 0, offset = 0;
};
using DWRITE_STRIKETHROUGH = DWRITE_UNDERLINE;

// One line of a layout: its UTF-16 units (its line break included), the
// white space before the break and the break itself among them, the line's
// height and the distance of its baseline from its top.
struct DWRITE_LINE_METRICS {
  uint32_t length = 0;
  uint32_t trailingWhitespaceLength = 0;
  uint32_t newlineLength = 0;
  float height = 0;
  float baseline = 0;
  bool isTrimmed = false;
};

class IDWriteFactory;
class IDWriteFontFile;
class IDWriteFontCollection;

// Font data as a block of memory; fragments point into it and stay valid
// while the stream lives.
class IDWriteFontFileStream : public virtual IInterface {
 public:
  virtual HRESULT ReadFileFragment(const void** aFragmentStart, uint64_t aFileOffset,
                                   uint64_t aFragmentSize, void** aFragmentContext) = 0;
  virtual void ReleaseFileFragment(void* aFragmentContext) = 0;
  virtual HRESULT GetFileSize(uint64_t* aFileSize) = 0;
  virtual HRESULT GetLastWriteTime(uint64_t* aLastWriteTime) = 0;
};

class IDWriteFontFileLoader : public virtual IInterface {
 public:
  virtual HRESULT CreateStreamFromKey(const void* aKey, uint32_t aKeySize,
                                      RefPtr<IDWriteFontFileStream>& aStream) = 0;
};

class IDWriteFontFileEnumerator : public virtual IInterface {
 public:
  virtual HRESULT MoveNext(bool& aHasCurrentFile) = 0;
  virtual HRESULT GetCurrentFontFile(RefPtr<IDWriteFontFile>& aFontFile) = 0;
};

class IDWriteFontCollectionLoader : public virtual IInterface {
 public:
  virtual HRESULT CreateEnumeratorFromKey(IDWriteFactory* aFactory, const void* aKey,
                                          uint32_t aKeySize,
                                          RefPtr<IDWriteFontFileEnumerator>& aEnumerator) = 0;
};

// A reference to font data: a key and the loader that turns it into a stream.
class IDWriteFontFile : public virtual IInterface {
 public:
  virtual HRESULT GetReferenceKey(const void** aKey, uint32_t* aKeySize) = 0;
  virtual HRESULT GetLoader(RefPtr<IDWriteFontFileLoader>& aLoader) = 0;
  // Whether the data is an outline font the font system can read (its
  // first face loads), and how many faces it holds. Data that is not such
  // a font is unsupported (S_OK); a stream its loader cannot give fails
  // with the loader's error.
  virtual HRESULT Analyze(bool* aIsSupportedFontType, uint32_t* aNumberOfFaces) = 0;
};

class IDWriteLocalizedStrings : public virtual IInterface {
 public:
  virtual uint32_t GetCount() = 0;
  virtual HRESULT GetLocaleName(uint32_t aIndex, std::u16string& aLocaleName) = 0;
  // Length in UTF-16 units without the terminating zero.
  virtual HRESULT GetStringLength(uint32_t aIndex, uint32_t* aLength) = 0;
  // Copies the string with a terminating zero; aSize counts the buffer's
  // units and must exceed the length.
  virtual HRESULT GetString(uint32_t aIndex, char16_t* aBuffer, uint32_t aSize) = 0;
};

class IDWriteFontFace : public virtual IInterface {
 public:
  virtual void GetMetrics(DWRITE_FONT_METRICS* aMetrics) = 0;
  virtual uint16_t GetGlyphCount() = 0;
  virtual uint32_t GetIndex() = 0;
  virtual HRESULT GetDesignGlyphMetrics(const uint16_t* aGlyphIndices, uint32_t aGlyphCount,
                                        DWRITE_GLYPH_METRICS* aGlyphMetrics, bool aIsSideways) = 0;
  // Glyph 0 for a code point the face lacks.
  virtual HRESULT GetGlyphIndices(const uint32_t* aCodePoints, uint32_t aCodePointCount,
                                  uint16_t* aGlyphIndices) = 0;
  // Outlines at aEmSize, y down, the first glyph's origin at (0, 0); each
  // later glyph is placed by the advances before it (leftwards for right to
  // left) and its offset. Without advances the design advances are used.
  virtual HRESULT GetGlyphRunOutline(float aEmSize, const uint16_t* aGlyphIndices,
                                     const float* aGlyphAdvances,
                                     const DWRITE_GLYPH_OFFSET* aGlyphOffsets,
                                     uint32_t aGlyphCount, bool aIsSideways, bool aIsRightToLeft,
                                     IDWriteGeometrySink* aGeometrySink) = 0;
};

class IDWriteFont : public virtual IInterface {
 public:
  virtual DWRITE_FONT_WEIGHT GetWeight() = 0;
  virtual DWRITE_FONT_STRETCH GetStretch() = 0;
  virtual DWRITE_FONT_STYLE GetStyle() = 0;
  virtual HRESULT HasCharacter(uint32_t aUnicodeValue, bool* aExists) = 0;
  // The face is made once and shared by every caller.
  virtual HRESULT CreateFontFace(RefPtr<IDWriteFontFace>& aFontFace) = 0;
};

class IDWriteFontList : public virtual IInterface {
 public:
  virtual uint32_t GetFontCount() = 0;
  virtual HRESULT GetFont(uint32_t aIndex, RefPtr<IDWriteFont>& aFont) = 0;
};

class IDWriteFontFamily : public virtual IDWriteFontList {
 public:
  virtual HRESULT GetFamilyNames(RefPtr<IDWriteLocalizedStrings>& aNames) = 0;
  // The font nearest to the request: stretch first, then style, then weight.
  virtual HRESULT GetFirstMatchingFont(DWRITE_FONT_WEIGHT aWeight, DWRITE_FONT_STRETCH aStretch,
                                       DWRITE_FONT_STYLE aStyle, RefPtr<IDWriteFont>& aFont) = 0;
};

class IDWriteFontCollection : public virtual IInterface {
 public:
  virtual uint32_t GetFontFamilyCount() = 0;
  virtual HRESULT GetFontFamily(uint32_t aIndex, RefPtr<IDWriteFontFamily>& aFontFamily) = 0;
  // Case-insensitive; a miss sets aExists to false and aIndex to UINT32_MAX.
  virtual HRESULT FindFamilyName(const char16_t* aFamilyName, uint32_t* aIndex, bool* aExists) = 0;
};

class IDWriteTextFormat : public virtual IInterface {
 public:
  virtual HRESULT SetReadingDirection(DWRITE_READING_DIRECTION aReadingDirection) = 0;
  virtual DWRITE_READING_DIRECTION GetReadingDirection() = 0;
  virtual HRESULT GetFontCollection(RefPtr<IDWriteFontCollection>& aFontCollection) = 0;
  virtual std::u16string GetFontFamilyName() = 0;
  virtual DWRITE_FONT_WEIGHT GetFontWeight() = 0;
  virtual DWRITE_FONT_STYLE GetFontStyle() = 0;
  virtual DWRITE_FONT_STRETCH GetFontStretch() = 0;
  virtual float GetFontSize() = 0;
};

class IDWritePixelSnapping : public virtual IInterface {
 public:
  virtual HRESULT IsPixelSnappingDisabled(void* aClientDrawingContext, bool* aIsDisabled) = 0;
  virtual HRESULT GetCurrentTransform(void* aClientDrawingContext, DWRITE_MATRIX* aTransform) = 0;
  virtual HRESULT GetPixelsPerDip(void* aClientDrawingContext, float* aPixelsPerDip) = 0;
};

class IDWriteTextRenderer : public virtual IDWritePixelSnapping {
 public:
  virtual HRESULT DrawGlyphRun(void* aClientDrawingContext, float aBaselineOriginX,
                               float aBaselineOriginY, DWRITE_MEASURING_MODE aMeasuringMode,
                               const DWRITE_GLYPH_RUN* aGlyphRun,
                               const DWRITE_GLYPH_RUN_DESCRIPTION* aGlyphRunDescription,
                               IInterface* aClientDrawingEffect) = 0;
  virtual HRESULT DrawUnderline(void* aClientDrawingContext, float aBaselineOriginX,
                                float aBaselineOriginY, const DWRITE_UNDERLINE* aUnderline,
                                IInterface* aClientDrawingEffect) = 0;
  virtual HRESULT DrawStrikethrough(void* aClientDrawingContext, float aBaselineOriginX,
                                    float aBaselineOriginY,
                                    const DWRITE_STRIKETHROUGH* aStrikethrough,
                                    IInterface* aClientDrawingEffect) = 0;
  virtual HRESULT DrawInlineObject(void* aClientDrawingContext, float aOriginX, float aOriginY,
                                   IInterface* aInlineObject, bool aIsSideways,
                                   bool aIsRightToLeft, IInterface* aClientDrawingEffect) = 0;
};

// A text with per-range font settings. Ranges of font size 0 give no runs.
// The text is set in lines that end after each hard line break (CR, LF,
// CR LF, NEL, LS, PS); the maximum width and height do not wrap or trim.
// A line's baseline lies its largest ascent below its top and its height
// adds the largest descent and line gap of its runs; a line without runs
// takes the metrics of the line before it (or after it, at the start).
// Draw shapes each line item by item (one font setting, bidi level and
// script each, split further where a character is taken from a fallback
// font) and hands every shaped run to the renderer in logical order, each
// at its visual baseline origin, the lines stacked down from the origin
// (the top of the first line); underlines and strikethroughs follow the
// runs they decorate. Line breaks give no glyphs.
class IDWriteTextLayout : public virtual IDWriteTextFormat {
 public:
  virtual HRESULT SetFontCollection(IDWriteFontCollection* aFontCollection,
                                    DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetFontFamilyName(const char16_t* aFontFamilyName,
                                    DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetFontWeight(DWRITE_FONT_WEIGHT aFontWeight, DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetFontStyle(DWRITE_FONT_STYLE aFontStyle, DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetFontStretch(DWRITE_FONT_STRETCH aFontStretch,
                                 DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetFontSize(float aFontSize, DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetDrawingEffect(IInterface* aDrawingEffect, DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetUnderline(bool aHasUnderline, DWRITE_TEXT_RANGE aTextRange) = 0;
  virtual HRESULT SetStrikethrough(bool aHasStrikethrough, DWRITE_TEXT_RANGE aTextRange) = 0;
  // The collection that applies at a position (the format's when no range
  // sets one; the system collection when the format has none).
  virtual HRESULT GetFontCollection(uint32_t aCurrentPosition,
                                    RefPtr<IDWriteFontCollection>& aFontCollection,
                                    DWRITE_TEXT_RANGE* aTextRange) = 0;
  // Resolved embedding levels, one per UTF-16 unit, from the caller's own
  // bidi algorithm. Without them every unit takes the paragraph level of
  // the reading direction. A count other than the text length is refused.
  virtual HRESULT SetBidiLevels(const uint8_t* aLevels, uint32_t aCount) = 0;
  // Fills the metrics of the first aMaxLineCount lines and sets
  // aActualLineCount to the number of lines (at least one, even for an
  // empty text); E_NOT_SUFFICIENT_BUFFER when there are more lines than
  // that.
  virtual HRESULT GetLineMetrics(DWRITE_LINE_METRICS* aLineMetrics, uint32_t aMaxLineCount,
                                 uint32_t* aActualLineCount) = 0;
  virtual HRESULT Draw(void* aClientDrawingContext, IDWriteTextRenderer* aRenderer,
                       float aOriginX, float aOriginY) = 0;
};

class IDWriteFactory : public virtual IInterface {
 public:
  virtual HRESULT GetSystemFontCollection(RefPtr<IDWriteFontCollection>& aFontCollection,
                                          bool aCheckForUpdates) = 0;
  virtual HRESULT CreateCustomFontCollection(IDWriteFontCollectionLoader* aCollectionLoader,
                                             const void* aCollectionKey,
                                             uint32_t aCollectionKeySize,
                                             RefPtr<IDWriteFontCollection>& aFontCollection) = 0;
  virtual HRESULT RegisterFontCollectionLoader(IDWriteFontCollectionLoader* aLoader) = 0;
  virtual HRESULT UnregisterFontCollectionLoader(IDWriteFontCollectionLoader* aLoader) = 0;
  // A UTF-8 file path as the key of the factory's own local-file loader.
  virtual HRESULT CreateFontFileReference(const std::string& aFilePath,
                                          RefPtr<IDWriteFontFile>& aFontFile) = 0;
  virtual HRESULT CreateCustomFontFileReference(const void* aFontFileReferenceKey,
                                                uint32_t aFontFileReferenceKeySize,
                                                IDWriteFontFileLoader* aFontFileLoader,
                                                RefPtr<IDWriteFontFile>& aFontFile) = 0;
  virtual HRESULT RegisterFontFileLoader(IDWriteFontFileLoader* aLoader) = 0;
  virtual HRESULT UnregisterFontFileLoader(IDWriteFontFileLoader* aLoader) = 0;
  virtual HRESULT CreateTextFormat(const char16_t* aFontFamilyName,
                                   IDWriteFontCollection* aFontCollection,
                                   DWRITE_FONT_WEIGHT aFontWeight, DWRITE_FONT_STYLE aFontStyle,
                                   DWRITE_FONT_STRETCH aFontStretch, float aFontSize,
                                   const char16_t* aLocaleName,
                                   RefPtr<IDWriteTextFormat>& aTextFormat) = 0;
  virtual HRESULT CreateTextLayout(const char16_t* aString, uint32_t aStringLength,
                                   IDWriteTextFormat* aTextFormat, float aMaxWidth,
                                   float aMaxHeight, RefPtr<IDWriteTextLayout>& aTextLayout) = 0;
};

// A new factory. Each owns its FreeType library and fontconfig
// configuration (read from FONTCONFIG_FILE or the system's), so factories
// share no mutable state; a shared and an isolated factory differ only in
// who holds them.
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE aFactoryType, RefPtr<IDWriteFactory>& aFactory);

}  // namespace vekt::platform::dwrite
