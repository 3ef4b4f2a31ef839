#pragma once
// The toolkit's fonts and text layout, headless: a font names a family, a
// size in pixels and bold or italic; fontconfig picks the installed face
// and FreeType gives outlines and advances. A layout sets its text on one
// line (no wrapping); its baseline lies one em (the font's size) below its
// top, and glyphs go left to right from the left edge in the order of the
// text, also for right-to-left text. Characters the face lacks come from
// the face fontconfig finds for them.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fmx/PathData.h"
#include "platform/fmx/Types.h"

namespace vekt::platform::fmx {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2 };
using TFontStyles = uint8_t;

class TFontFaceSet;

class TFont {
 public:
  TFont(std::string aFamily, float aSize, TFontStyles aStyle);
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  const std::string& Family() const noexcept { return FFamily; }
  float Size() const noexcept { return FSize; }
  TFontStyles Style() const noexcept { return FStyle; }
  // The faces this font draws with, resolved on first use and shared by
  // the layouts made with it.
  TFontFaceSet& Faces();
  // The change of the left character's advance when the right one follows
  // it (kerning of the face's layout tables), in pixels.
  float Kerning(char32_t aLeft, char32_t aRight);

  // Whether an installed face has this family name (fontconfig's generic
  // names, like "serif", count).
  static bool FamilyInstalled(const std::string& aFamily);

 private:
  std::string FFamily;
  float FSize;
  TFontStyles FStyle;
  std::unique_ptr<TFontFaceSet> FFaces;
};

enum class TTextAlign : uint8_t { Leading, Center, Trailing };

class TTextLayout {
 public:
  // Laid out with the font; the font must outlive the layout.
  explicit TTextLayout(TFont& aFont) : FFont(aFont) {}

  TPointF TopLeft;
  TPointF MaxSize{1e9f, 1e9f};
  std::u16string Text;
  bool WordWrap = false;
  bool RightToLeft = false;
  TTextAlign HorizontalAlign = TTextAlign::Leading;
  TTextAlign VerticalAlign = TTextAlign::Leading;

  // The sum of the advances, in pixels.
  float TextWidth();
  // One line: the font's size.
  float TextHeight() const noexcept;
  // Appends the outlines of the text (curves as cubics) to aPath.
  void ConvertToPath(TPathData& aPath);

 private:
  float LineLeft(float aWidth) const noexcept;

  TFont& FFont;
};

}  // namespace vekt::platform::fmx
