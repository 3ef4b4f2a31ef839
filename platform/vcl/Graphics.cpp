/*
 * Implements the pen, brush and font objects and a canvas that draws with cairo on an image
 * surface. The tools hold values and report changes through OnChange; the canvas reads them again
 * at each drawing call, so nothing has to be selected beforehand. A drawing method typically gets
 * its context from RequireContext, which may ask CreateHandle for a target, calls Changing, alters
 * the cairo state between a save and a restore, and ends with Changed. The cairo context and the
 * device context are made on first use and dropped whenever the target is replaced or cleared.
 */
#include "platform/vcl/Graphics.h"

#include "platform/rtl/Unicode.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vekt::platform::vcl {

namespace {

// Text as cairo takes it: a sequence that is not UTF-8 (file names may be
// any bytes) would put the cairo context into an error state that ends all
// drawing on it, so such sequences become U+FFFD.
std::string ValidUtf8(std::string_view aText) {
  std::string out;
  out.reserve(aText.size());
  // The loop has no step of its own: Utf8Decode moves pos past what it read, and the code point is
  // encoded again into out.
  for (size_t pos = 0; pos < aText.size();) rtl::Utf8Append(out, rtl::Utf8Decode(aText, pos));
  return out;
}

// A light theme for the system colours the controls use.
TColor SystemColor(int aIndex) {
  // The index is the low byte of the system colour, so clBtnFace (0x8000000F) arrives here as 15.
  switch (aIndex) {
    case 5: return clWhite;              // window
    case 8: return clBlack;              // window text
    case 13: return RGBColor(0, 120, 215);  // highlight
    case 14: return clWhite;             // highlight text
    case 15: return RGBColor(240, 240, 240);  // button face
    // An index without a case still gets a drawable colour, the button face grey.
    default: return RGBColor(240, 240, 240);
  }
}

// Dash patterns of the pen styles for a pen of width 1, in pixels.
std::vector<double> DashPattern(TPenStyle aStyle, int aWidth) {
  std::vector<double> dashes;
  switch (aStyle) {
    case psDash: dashes = {18, 6}; break;
    case psDot: dashes = {3, 3}; break;
    case psDashDot: dashes = {9, 6, 3, 6}; break;
    case psDashDotDot: dashes = {9, 3, 3, 3, 3, 3}; break;
    default: break;
  }
  // Dash lengths grow with the pen: psDot at width 2 gives {6, 6}. Solid and clear pens leave the
  // list empty.
  for (double& d : dashes) d *= aWidth;
  return dashes;
}

}  // namespace

// System colours have the top bit set, which makes them negative as a signed 32-bit TColor. clNone
// and clDefault are positive and so pass through.
TColor ColorToRGB(TColor aColor) {
  if (aColor < 0) return SystemColor(aColor & 0xFF);
  return aColor;
}

void TPen::SetColor(TColor aValue) {
  // The setters return early on an equal value, so OnChange listeners are not called when nothing
  // changed.
  if (FColor == aValue) return;
  FColor = aValue;
  Changed();
}

void TPen::SetStyle(TPenStyle aValue) {
  if (FStyle == aValue) return;
  FStyle = aValue;
  Changed();
}

void TPen::SetWidth(int aValue) {
  aValue = std::max(aValue, 1);
  if (FWidth == aValue) return;
  FWidth = aValue;
  Changed();
}

// Copies the values but not the OnChange handler, so the listeners of this pen stay attached.
// Changed is raised once, even if the values were already equal.
void TPen::Assign(const TPen& aSource) {
  FColor = aSource.FColor;
  FStyle = aSource.FStyle;
  FWidth = aSource.FWidth;
  Changed();
}

void TBrush::SetColor(TColor aValue) {
  // An equal colour is not enough to return: a white brush made clear by SetStyle must turn solid
  // when white is set again. The second test checks that the style already agrees with the colour.
  if (FColor == aValue && (aValue == clNone) == (FStyle == bsClear)) return;
  FColor = aValue;
  FStyle = aValue == clNone ? bsClear : bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle aValue) {
  if (FStyle == aValue) return;
  FStyle = aValue;
  Changed();
}

void TBrush::Assign(const TBrush& aSource) {
  FColor = aSource.FColor;
  FStyle = aSource.FStyle;
  Changed();
}

void TFont::SetName(const std::string& aValue) {
  // An empty name is ignored and the former family stays.
  if (FName == aValue || aValue.empty()) return;
  FName = aValue;
  Changed();
}

void TFont::SetSize(int aValue) {
  if (FSize == aValue) return;
  FSize = aValue;
  Changed();
}

// Points to pixels, negated to mark an em height: 9 points at 96 per inch is 9 * 96 / 72 = 12,
// answered as -12.
int TFont::GetHeight() const { return -static_cast<int>(std::lround(FSize * FPixelsPerInch / 72.0)); }

// The sign is dropped, and only whole points are stored, so a height may not read back exactly. At
// 96 per inch, 14 pixels is 10.5 points, stored as 11, which GetHeight answers as -15.
void TFont::SetHeight(int aValue) { SetSize(static_cast<int>(std::lround(std::abs(aValue) * 72.0 / FPixelsPerInch))); }

void TFont::SetColor(TColor aValue) {
  if (FColor == aValue) return;
  FColor = aValue;
  Changed();
}

void TFont::SetStyle(TFontStyles aValue) {
  if (FStyle == aValue) return;
  FStyle = aValue;
  Changed();
}

// The point size stays, so the pixel height scales: 9 points goes from -12 at 96 to -24 at 192.
// Values of zero or less are refused because SetHeight divides by this field.
void TFont::SetPixelsPerInch(int aValue) {
  if (aValue <= 0 || FPixelsPerInch == aValue) return;
  FPixelsPerInch = aValue;
  Changed();
}

void TFont::Assign(const TFont& aSource) {
  FName = aSource.FName;
  FSize = aSource.FSize;
  FColor = aSource.FColor;
  FStyle = aSource.FStyle;
  FPixelsPerInch = aSource.FPixelsPerInch;
  Changed();
}

bool TFont::Equals(const TFont& aOther) const {
  return FName == aOther.FName && FSize == aOther.FSize && FColor == aOther.FColor && FStyle == aOther.FStyle &&
         FPixelsPerInch == aOther.FPixelsPerInch;
}

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() { ClearTarget(); }

// Drops what was derived from the surface but keeps the surface itself. ClearTarget calls this
// before it gives up its surface reference.
void TCanvas::ReleaseContext() {
  if (FDC) {
    gdi::DeleteDC(FDC);
    FDC = nullptr;
  }
  if (FContext) {
    cairo_destroy(FContext);
    FContext = nullptr;
  }
}

void TCanvas::ClearTarget() {
  ReleaseContext();
  if (FSurface) {
    cairo_surface_destroy(FSurface);
    FSurface = nullptr;
  }
}

void TCanvas::SetTarget(cairo_surface_t* aSurface) {
  if (!aSurface) {
    ClearTarget();
    return;
  }
  // The whole surface becomes the target, with its top-left corner as the origin.
  SetTarget(aSurface, {}, {0, 0, cairo_image_surface_get_width(aSurface), cairo_image_surface_get_height(aSurface)});
}

void TCanvas::SetTarget(cairo_surface_t* aSurface, TPoint aOrigin, TRect aClip) {
  // The new reference is taken before the old target is released. If the same surface is set again
  // and the canvas holds its last reference, the other order would destroy it.
  if (aSurface) cairo_surface_reference(aSurface);
  ClearTarget();
  FSurface = aSurface;
  FOrigin = aOrigin;
  FClip = aClip;
}

// FClip is kept in surface coordinates; subtracting the origin gives canvas coordinates. With
// origin (10, 20), a clip of (10, 20, 110, 70) is answered as (0, 0, 100, 50).
TRect TCanvas::GetClipRect() const {
  return {FClip.Left - FOrigin.X, FClip.Top - FOrigin.Y, FClip.Right - FOrigin.X, FClip.Bottom - FOrigin.Y};
}

cairo_t* TCanvas::GetContext() { return RequireContext() ? FContext : nullptr; }

bool TCanvas::RequireContext() {
  // A subclass may supply a target here on demand. If there is still none, callers draw nothing.
  if (!FSurface) CreateHandle();
  if (!FSurface) return false;
  if (!FContext) {
    FContext = cairo_create(FSurface);
    // The clip is set before the translation because FClip is in surface coordinates. Both lie
    // outside the save and restore pairs of the drawing methods, so they last as long as the
    // context. An inverted clip becomes empty, since cairo would accept a negative width as a
    // rectangle to the other side.
    cairo_rectangle(FContext, FClip.Left, FClip.Top, std::max(0, FClip.Right - FClip.Left),
                    std::max(0, FClip.Bottom - FClip.Top));
    cairo_clip(FContext);
    cairo_translate(FContext, FOrigin.X, FOrigin.Y);
  }
  return true;
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging();
}

void TCanvas::Changed() {
  // The flush writes pending cairo drawing to the surface before listeners run, as they may read
  // the pixels.
  if (FSurface) cairo_surface_flush(FSurface);
  if (OnChange) OnChange();
}

void TCanvas::SetSourceColor(TColor aColor) {
  const TColor rgb = ColorToRGB(aColor);
  cairo_set_source_rgb(FContext, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

// Needs a context and leaves its settings in place, so callers save and restore around it. It does
// not handle psClear, which they test first.
void TCanvas::ApplyPen() {
  const int width = FPen.GetWidth();
  cairo_set_line_width(FContext, width);
  const std::vector<double> dashes = DashPattern(FPen.GetStyle(), width);
  // Zero entries turn dashing off, which gives the solid line.
  cairo_set_dash(FContext, dashes.data(), static_cast<int>(dashes.size()), 0);
  cairo_set_line_cap(FContext, CAIRO_LINE_CAP_BUTT);
  cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
  SetSourceColor(FPen.GetColor());
}

// Selects the font for measuring and drawing alike; text methods must call it before asking for
// extents. The pattern and the face can be released here because cairo keeps its own hold on them.
void TCanvas::ApplyFont() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FFont.GetName().c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (FFont.GetStyle() & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (FFont.GetStyle() & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  cairo_set_font_face(FContext, face);
  cairo_font_face_destroy(face);
  cairo_set_font_size(FContext, std::abs(FFont.GetHeight()));
}

void TCanvas::FillRect(const TRect& aRect) {
  // A clear brush returns before RequireContext, so no target is created and no change is
  // reported.
  if (FBrush.GetStyle() == bsClear || !RequireContext()) return;
  Changing();
  cairo_save(FContext);
  SetSourceColor(FBrush.GetColor());
  cairo_rectangle(FContext, aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
  cairo_fill(FContext);
  cairo_restore(FContext);
  Changed();
}

void TCanvas::Rectangle(int aLeft, int aTop, int aRight, int aBottom) {
  if (aRight < aLeft) std::swap(aLeft, aRight);
  if (aBottom < aTop) std::swap(aTop, aBottom);
  if (!RequireContext()) return;
  Changing();
  cairo_save(FContext);
  if (FBrush.GetStyle() != bsClear) {
    SetSourceColor(FBrush.GetColor());
    cairo_rectangle(FContext, aLeft, aTop, aRight - aLeft, aBottom - aTop);
    cairo_fill(FContext);
  }
  if (FPen.GetStyle() != psClear) {
    ApplyPen();
    // Cairo centres a stroke on its path, so the path is inset by half the pen width to keep the
    // frame inside. For (0, 0, 10, 10) and width 1 the path starts at 0.5 and is 9 long, covering
    // 0 to 10. The lower limit of zero covers pens wider than the rectangle.
    const double half = FPen.GetWidth() / 2.0;
    const double w = std::max(0.0, aRight - aLeft - 2 * half);
    const double h = std::max(0.0, aBottom - aTop - 2 * half);
    cairo_rectangle(FContext, aLeft + half, aTop + half, w, h);
    cairo_stroke(FContext);
  }
  cairo_restore(FContext);
  Changed();
}

void TCanvas::MoveTo(int aX, int aY) { FPenPos = {aX, aY}; }

void TCanvas::LineTo(int aX, int aY) {
  const TPoint from = FPenPos;
  // The pen position moves even when nothing is drawn, so a clear pen can skip a segment.
  FPenPos = {aX, aY};
  if (FPen.GetStyle() == psClear || !RequireContext()) return;
  Changing();
  cairo_save(FContext);
  ApplyPen();
  // An odd width is shifted to pixel centres: a horizontal line of width 1 at y 5 fills 5 to 6,
  // while width 2 fills 4 to 6 without a shift.
  const double offset = FPen.GetWidth() % 2 ? 0.5 : 0;
  cairo_move_to(FContext, from.X + offset, from.Y + offset);
  cairo_line_to(FContext, aX + offset, aY + offset);
  cairo_stroke(FContext);
  cairo_restore(FContext);
  Changed();
}

TSize TCanvas::TextExtent(const std::string& aText) {
  if (!RequireContext()) return {};
  cairo_save(FContext);
  ApplyFont();
  cairo_font_extents_t font;
  cairo_font_extents(FContext, &font);
  cairo_text_extents_t text;
  cairo_text_extents(FContext, ValidUtf8(aText).c_str(), &text);
  cairo_restore(FContext);
  // The width is the advance, not the inked area, so trailing spaces count. The height comes from
  // the font, so empty text has a full line height too.
  return {static_cast<int>(std::ceil(text.x_advance)), static_cast<int>(std::ceil(font.ascent + font.descent))};
}

void TCanvas::TextOut(int aX, int aY, const std::string& aText) {
  if (!RequireContext()) return;
  Changing();
  cairo_save(FContext);
  ApplyFont();
  cairo_font_extents_t font;
  cairo_font_extents(FContext, &font);
  if (FBrush.GetStyle() != bsClear) {
    cairo_text_extents_t text;
    cairo_text_extents(FContext, ValidUtf8(aText).c_str(), &text);
    SetSourceColor(FBrush.GetColor());
    cairo_rectangle(FContext, aX, aY, std::ceil(text.x_advance), std::ceil(font.ascent + font.descent));
    cairo_fill(FContext);
  }
  SetSourceColor(FFont.GetColor());
  // Cairo places text by its baseline; adding the ascent makes aY the top of the line.
  cairo_move_to(FContext, aX, aY + font.ascent);
  cairo_show_text(FContext, ValidUtf8(aText).c_str());
  cairo_restore(FContext);
  // The pen position ends up at the right of the text, still at its top.
  FPenPos = {aX + TextWidth(aText), aY};
  Changed();
}

void TCanvas::TextRect(const TRect& aRect, int aX, int aY, const std::string& aText) {
  if (!RequireContext()) return;
  Changing();
  cairo_save(FContext);
  cairo_rectangle(FContext, aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
  cairo_clip(FContext);
  if (FBrush.GetStyle() != bsClear) {
    SetSourceColor(FBrush.GetColor());
    // Paint covers the current clip, which was just narrowed to aRect, so this fills only the
    // rectangle.
    cairo_paint(FContext);
  }
  ApplyFont();
  cairo_font_extents_t font;
  cairo_font_extents(FContext, &font);
  SetSourceColor(FFont.GetColor());
  cairo_move_to(FContext, aX, aY + font.ascent);
  cairo_show_text(FContext, ValidUtf8(aText).c_str());
  cairo_restore(FContext);
  Changed();
}

// Splits the text into lines first, then either measures or draws them. Unlike the other overload
// it neither fills the background nor uses the brush.
void TCanvas::TextRect(TRect& aRect, std::string& aText, TTextFormat aFormat) {
  if (!RequireContext()) return;
  cairo_save(FContext);
  ApplyFont();
  cairo_font_extents_t font;
  cairo_font_extents(FContext, &font);
  // Measures with the font set by ApplyFont above, so it is valid only until the restore.
  auto advance = [&](const std::string& aPiece) {
    cairo_text_extents_t text;
    cairo_text_extents(FContext, ValidUtf8(aPiece).c_str(), &text);
    return text.x_advance;
  };
  const double width = aRect.Right - aRect.Left;
  std::vector<std::string> lines;
  auto wrap = [&](const std::string& aParagraph) {
    // tfSingleLine wins over tfWordBreak: the paragraph stays one line however wide it is.
    if (!(aFormat & tfWordBreak) || (aFormat & tfSingleLine)) {
      lines.push_back(aParagraph);
      return;
    }
    std::string line;
    size_t pos = 0;
    // The test includes the end position, so an empty paragraph still yields one empty line and
    // keeps its height.
    while (pos <= aParagraph.size()) {
      size_t end = aParagraph.find(' ', pos);
      if (end == std::string::npos) end = aParagraph.size();
      std::string word = aParagraph.substr(pos, end - pos);
      std::string candidate = line.empty() ? word : line + " " + word;
      // Words are added while they fit: if five equal characters fit, "aa bb cc" becomes "aa bb"
      // and "cc". An empty line takes the word without a space, so leading spaces are dropped.
      if (line.empty() || advance(candidate) <= width) {
        line = std::move(candidate);
      } else {
        lines.push_back(line);
        line = std::move(word);
      }
      // A word wider than the rectangle breaks between characters.
      while (advance(line) > width && line.size() > 1) {
        size_t cut = 0;
        for (size_t i = 0; i < line.size();) {
          const size_t next = i + rtl::Utf8SequenceLength(static_cast<uint8_t>(line[i]));
          // At least one character is taken even if it alone is too wide; otherwise the line would
          // never get shorter. With room for two equal characters, "abcdef" gives "ab" and "cd",
          // and "ef" stays open for the next word.
          if (cut > 0 && advance(line.substr(0, next)) > width) break;
          cut = std::min(next, line.size());
          i = next;
        }
        // What is left is a single character that cannot be divided, so it stays too wide.
        if (cut >= line.size()) break;
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut);
      }
      pos = end + 1;
    }
    lines.push_back(line);
  };
  if (aFormat & tfSingleLine) {
    std::string single = aText;
    std::replace(single.begin(), single.end(), '\n', ' ');
    wrap(single);
  } else {
    size_t start = 0;
    while (true) {
      size_t end = aText.find('\n', start);
      std::string paragraph = aText.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Removes the carriage return of a CR LF line end, which would otherwise be measured and
      // drawn.
      if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
      wrap(paragraph);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  const double lineHeight = std::ceil(font.ascent + font.descent);
  const double textHeight = lineHeight * static_cast<double>(lines.size());
  if (aFormat & tfCalcRect) {
    double widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, advance(line));
    // With tfWordBreak the right edge was the wrapping width and stays; without it, it moves to
    // the widest line, rounded up. The bottom is set either way: three lines of 14 from top 10 end
    // at 52.
    if (!(aFormat & tfWordBreak)) aRect.Right = aRect.Left + static_cast<int>(std::ceil(widest));
    aRect.Bottom = aRect.Top + static_cast<int>(textHeight);
    // Measuring leaves here without Changing or Changed, as no pixel is touched, so it needs its
    // own restore.
    cairo_restore(FContext);
    return;
  }
  Changing();
  if (!(aFormat & tfNoClip)) {
    cairo_rectangle(FContext, aRect.Left, aRect.Top, width, aRect.Bottom - aRect.Top);
    cairo_clip(FContext);
  }
  double y = aRect.Top;
  // Text of height 14 in a rectangle of height 40 starts 13 below the top. tfBottom, applied
  // after, overrides centring, as tfRight does across.
  if (aFormat & tfVerticalCenter) y += (aRect.Bottom - aRect.Top - textHeight) / 2;
  if (aFormat & tfBottom) y = aRect.Bottom - textHeight;
  SetSourceColor(FFont.GetColor());
  for (const std::string& line : lines) {
    double x = aRect.Left;
    if (aFormat & tfCenter) x += (width - advance(line)) / 2;
    if (aFormat & tfRight) x = aRect.Right - advance(line);
    cairo_move_to(FContext, std::round(x), y + font.ascent);
    cairo_show_text(FContext, ValidUtf8(line).c_str());
    y += lineHeight;
  }
  cairo_restore(FContext);
  Changed();
}

void TCanvas::Draw(int aX, int aY, TGraphic* aGraphic) {
  if (!aGraphic || aGraphic->GetEmpty()) return;
  StretchDraw({aX, aY, aX + aGraphic->GetWidth(), aY + aGraphic->GetHeight()}, aGraphic);
}

void TCanvas::StretchDraw(const TRect& aRect, TGraphic* aGraphic) {
  if (!aGraphic || !RequireContext()) return;
  Changing();
  // The picture draws itself through this canvas; the calls around it report the change.
  aGraphic->Draw(*this, aRect);
  Changed();
}

TColor TCanvas::GetPixel(int aX, int aY) {
  if (!RequireContext()) return clNone;
  const int x = aX + FOrigin.X, y = aY + FOrigin.Y;
  if (x < FClip.Left || y < FClip.Top || x >= FClip.Right || y >= FClip.Bottom) return clNone;
  // The clip may reach beyond the surface, so the surface bounds are tested as well before memory
  // is read.
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(FSurface) || y >= cairo_image_surface_get_height(FSurface))
    return clNone;
  cairo_surface_flush(FSurface);
  const unsigned char* row = cairo_image_surface_get_data(FSurface) + y * cairo_image_surface_get_stride(FSurface);
  const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
  const uint32_t a = argb >> 24;
  auto channel = [&](int aShift) -> uint8_t {
    const uint32_t c = (argb >> aShift) & 0xFF;
    // Undoes the premultiplied alpha with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64)
    // / 128 = 128. A fully transparent pixel reads as black, not clNone.
    return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return RGBColor(channel(16), channel(8), channel(0));
}

void TCanvas::SetPixel(int aX, int aY, TColor aColor) {
  if (!RequireContext()) return;
  Changing();
  cairo_save(FContext);
  SetSourceColor(aColor);
  cairo_rectangle(FContext, aX, aY, 1, 1);
  cairo_fill(FContext);
  cairo_restore(FContext);
  Changed();
}

// The drawing methods do not lock by themselves; threads sharing a canvas must call Lock and
// Unlock around their drawing. Each successful Lock or TryLock needs its own Unlock on the same
// thread.
void TCanvas::Lock() {
  FLock.lock();
  ++FLockCount;
}

bool TCanvas::TryLock() {
  if (!FLock.try_lock()) return false;
  ++FLockCount;
  return true;
}

void TCanvas::Unlock() {
  // The count is lowered while the mutex is still held, so changes to it never overlap.
  --FLockCount;
  FLock.unlock();
}

gdi::HDC TCanvas::GetHandle() {
  if (!RequireContext()) return nullptr;
  cairo_surface_flush(FSurface);
  // The device context is kept and reused until ReleaseContext deletes it, so callers must not
  // hold it across a target change.
  if (!FDC) FDC = gdi::CreateDCOnSurface(FSurface);
  return FDC;
}

void TGraphic::LoadFromFile(const std::string& aFileName) {
  rtl::TFileStream stream(aFileName, rtl::fmOpenRead);
  // The format is left to the subclass through LoadFromStream; the file is released when the
  // stream leaves scope, also on an exception.
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& aFileName) const {
  rtl::TFileStream stream(aFileName, rtl::fmCreate);
  SaveToStream(stream);
}

}  // namespace vekt::platform::vcl
