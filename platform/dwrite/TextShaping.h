#pragma once
// Shaping of a layout's text: items of one font setting, bidi level and
// script, split where a character comes from a fallback font, each shaped
// by HarfBuzz into a run with glyphs in logical order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dwrite/DWriteInternal.h"

namespace vekt::platform::dwrite {

// The font settings of one character: indices into the layout's tables of
// collections, family names and drawing effects (0 = the format's).
struct TCharProps {
  uint16_t Collection = 0;
  uint16_t Family = 0;
  uint16_t Effect = 0;
  uint16_t Weight = DWRITE_FONT_WEIGHT_NORMAL;
  uint8_t Style = DWRITE_FONT_STYLE_NORMAL;
  uint8_t Stretch = DWRITE_FONT_STRETCH_NORMAL;
  float Size = 0;

  bool operator==(const TCharProps&) const = default;
};

// A stretch of the text, [Start, End) in UTF-16 units.
struct TTextSpan {
  uint32_t Start = 0;
  uint32_t End = 0;
};

struct TLayoutText {
  const std::u16string& Text;
  // The stretches to shape, in ascending order (a layout's lines without
  // their breaks); no item crosses from one to the next.
  const std::vector<TTextSpan>& Spans;
  const std::vector<TCharProps>& Props;
  const std::vector<uint8_t>& Levels;
  const std::vector<RefPtr<IDWriteFontCollection>>& Collections;
  const std::vector<std::u16string>& Families;
  const std::u16string& LocaleName;
};

struct TShapedRun {
  uint32_t Start = 0;
  uint32_t Length = 0;
  uint8_t Level = 0;
  uint16_t Effect = 0;
  RefPtr<TFontFace> Face;
  float EmSize = 0;
  std::vector<uint16_t> Glyphs;
  std::vector<float> Advances;
  std::vector<DWRITE_GLYPH_OFFSET> Offsets;
  std::vector<uint16_t> ClusterMap;  // per UTF-16 unit of the run

  float Width() const;
};

// Runs in logical order. Items whose family no collection, substitution
// or fallback can serve produce no run.
void ShapeText(TDWriteFactory& aFactory, const TLayoutText& aText, std::vector<TShapedRun>& aRuns);

}  // namespace vekt::platform::dwrite
