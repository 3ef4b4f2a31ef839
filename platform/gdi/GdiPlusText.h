#pragma once
// Text of the GDI+ stand-in: font families, private font collections read
// from files and memory (the GDI font half's faces, kept by the collection
// and never added to the process), fonts made from a logical font or from
// a family, string formats, and the layout rules the graphics draw and
// measure strings and driver strings by. Text is drawn as cairo glyphs in
// the face's outlines, so vector targets keep it as text.

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Fonts.h"
#include "platform/gdi/GdiPlusGeometry.h"
#include "platform/gdi/GdiPlusTypes.h"
#include "platform/rtl/Interface.h"

namespace vekt::platform::gdi {
class TFaceData;
}

namespace vekt::platform::gdi::gdiplus {

enum FontStyle : int32_t {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
};

enum DriverStringOptions : int32_t {
  DriverStringOptionsCmapLookup = 1,
  DriverStringOptionsVertical = 2,
  DriverStringOptionsRealizedAdvance = 4,
  DriverStringOptionsLimitSubpixel = 8,
};

enum StringFormatFlags : int32_t {
  StringFormatFlagsNoFitBlackBox = 0x4,
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000,
  StringFormatFlagsMeasureTrailingSpaces = 0x800,
};

class PrivateFontCollection;

// A family of a private collection, by name; an empty family until the
// collection fills it in.
class FontFamily {
 public:
  FontFamily() = default;
  Status GetLastStatus() const { return FCollection ? Ok : FontFamilyNotFound; }
  // The name, terminated, at most LF_FACESIZE units with the terminator.
  Status GetFamilyName(char16_t aName[LF_FACESIZE]) const;
  const std::u16string& Name() const { return FName; }
  const PrivateFontCollection* Collection() const { return FCollection; }

 private:
  friend class PrivateFontCollection;
  std::u16string FName;
  const PrivateFontCollection* FCollection = nullptr;
};

// Fonts of one owner, never seen by GDI or other collections. The faces
// hold their data, so a file may go once added.
class PrivateFontCollection {
 public:
  PrivateFontCollection();
  ~PrivateFontCollection();
  PrivateFontCollection(const PrivateFontCollection&) = delete;
  PrivateFontCollection& operator=(const PrivateFontCollection&) = delete;

  // FileNotFound for a file that cannot be read, UnknownImageFormat for
  // one that holds no scalable sfnt font.
  Status AddFontFile(const char16_t* aFileName);
  // The data is copied.
  Status AddMemoryFont(const void* aMemory, int32_t aLength);
  int32_t GetFamilyCount() const;
  // Up to aNumSought families, in the order their first face was added.
  Status GetFamilies(int32_t aNumSought, FontFamily* aFamilies, int32_t* aNumFound) const;
  // The face of the family nearest the style: italic first, then weight.
  rtl::RefPtr<TFaceData> FindFace(std::u16string_view aFamily, int32_t aStyle) const;

 private:
  std::vector<rtl::RefPtr<TFaceData>> FFaces;
};

class Font {
 public:
  // From a logical font as GDI maps it, its height in the device's pixels
  // (aDC only has to be a device context).
  Font(HDC aDC, const LOGFONTW* aLogFont);
  // From a family, an em size in aUnit (points, pixels or world units) and
  // a FontStyle.
  Font(const FontFamily* aFamily, REAL aEmSize, int32_t aStyle = FontStyleRegular, Unit aUnit = UnitPoint);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  Status GetLastStatus() const { return FStatus; }
  bool IsAvailable() const { return FStatus == Ok; }
  REAL GetSize() const { return FSize; }
  Unit GetUnit() const { return FUnit; }
  int32_t GetStyle() const { return FStyle; }
  const rtl::RefPtr<TFaceData>& Face() const { return FFace; }
  // The em size in pixels at aDpi (for point sizes).
  double EmPixels(REAL aDpi) const;

 private:
  rtl::RefPtr<TFaceData> FFace;
  REAL FSize = 0;
  Unit FUnit = UnitPixel;
  int32_t FStyle = FontStyleRegular;
  Status FStatus = Ok;
};

class StringFormat {
 public:
  explicit StringFormat(int32_t aFlags = 0) : FFlags(aFlags) {}
  // Typographic measuring: no extra space around the text, trailing
  // spaces left out unless the flags ask for them.
  static const StringFormat* GenericTypographic();
  static const StringFormat* GenericDefault();
  int32_t GetFormatFlags() const { return FFlags; }
  Status SetFormatFlags(int32_t aFlags);
  bool Typographic() const { return FTypographic; }

 private:
  int32_t FFlags = 0;
  bool FTypographic = false;
};

// One glyph placed: its id and pen position in world units.
struct TPlacedGlyph {
  uint32_t Index = 0;
  PointF Origin;
};

// The glyphs a driver string draws: with cmap lookup, aText holds UTF-16
// characters (a surrogate pair one glyph, at its first unit's position),
// else glyph ids. aPositions has one entry per unit, or only the first is
// read with realized advance, the pen then moving by the glyphs' advances
// under aMatrix's linear part. InvalidParameter for options this stand-in
// does not lay out (vertical).
Status PlaceDriverString(const uint16_t* aText, int32_t aLength, const Font& aFont, double aEmPixels,
                         const PointF* aPositions, int32_t aFlags, const Matrix* aMatrix,
                         std::vector<TPlacedGlyph>& aGlyphs);

// The advance of aText (UTF-16) set in the font's nominal glyphs at
// aEmPixels, without the trailing spaces unless aTrailingSpaces; and the
// font's line height (ascent and descent) at that size.
void MeasureLine(std::u16string_view aText, const Font& aFont, double aEmPixels, bool aTrailingSpaces,
                 double& aWidth, double& aHeight);

}  // namespace vekt::platform::gdi::gdiplus
