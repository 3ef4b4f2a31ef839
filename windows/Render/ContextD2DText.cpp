// Text drawn by the Direct2D context through font-system text layouts.

#include <limits>

#include "platform/dwrite/DWrite.h"
#include "platform/rtl/Unicode.h"
#include "windows/FontDWrite/TextLayoutDWrite.h"
#include "windows/Render/ContextD2D.h"

namespace vekt {

namespace {

// Width and height that never limit a line.
constexpr float kUnlimitedExtent = 2147483648.0f;
// Lines whose metrics are read; only the first one places the text.
constexpr uint32_t kLineMetricsRoom = 5;

}  // namespace

void TSVGContextD2D::DrawGlyphRun(std::u16string_view aText, ISVGGlyphRun* aGlyphRun,
                                  const std::vector<TSVGPoint>& aPositions, TSVGTextDecoration aDecoration) {
  RefPtr<d2d::ID2D1RenderTarget> target = GetTarget();
  auto* run = dynamic_cast<ISVGGlyphRunDWrite*>(aGlyphRun);
  if (aGlyphRun && !run) throw ESvgRcD2dException("Glyph run is not compatible with rendercontext.");
  if (!target || !run || aPositions.empty() || aText.empty() ||
      aText.size() > std::numeric_limits<uint32_t>::max())
    return;
  RefPtr<ISVGFontFace> face = run->GetFontFace();
  if (!face || run->GetFontEmSize() == 0 || RecordSpoiled()) return;
  RefPtr<dwrite::IDWriteFactory> factory = TSVGFontCollectionDWrite::GetSharedDWriteFactory();
  const std::u16string family = platform::rtl::Utf8ToUtf16(face->GetFontFamily());
  RefPtr<dwrite::IDWriteTextFormat> format;
  CheckD2dResult(factory->CreateTextFormat(family.c_str(), run->GetFontCollectionDWrite().get(),
                                           D2FontWeight(face->GetFontWeight()), D2FontStyle(face->GetFontStyle()),
                                           D2FontStretch(face->GetFontStretch()),
                                           static_cast<float>(run->GetFontEmSize()), u"", format),
                 "CreateTextFormat failed in RenderGlyph", true);
  format->SetReadingDirection(dwrite::DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
  const auto length = static_cast<uint32_t>(aText.size());
  RefPtr<dwrite::IDWriteTextLayout> layout;
  CheckD2dResult(factory->CreateTextLayout(aText.data(), length, format.get(), kUnlimitedExtent, kUnlimitedExtent,
                                           layout),
                 "CreateTextLayout failed in RenderGlyph", true);
  if (aDecoration == tdUnderline) layout->SetUnderline(true, {0, length});
  if (aDecoration == tdLineThrough) layout->SetStrikethrough(true, {0, length});
  // The layout is placed by the top of its first line: moving that up by
  // the line's baseline puts the baseline origin on the position.
  d2d::D2D1_POINT_2F origin{static_cast<float>(aPositions[0].X), static_cast<float>(aPositions[0].Y)};
  dwrite::DWRITE_LINE_METRICS lines[kLineMetricsRoom];
  uint32_t lineCount = 0;
  layout->GetLineMetrics(lines, kLineMetricsRoom, &lineCount);
  if (lineCount > 0) origin.y -= lines[0].baseline;
  target->DrawTextLayout(origin, layout.get(), FBrush.get(), d2d::D2D1_DRAW_TEXT_OPTIONS_NONE);
}

}  // namespace vekt
