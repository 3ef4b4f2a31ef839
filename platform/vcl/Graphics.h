#pragma once
// The widget set's colours, drawing tools and canvas. A canvas draws with
// cairo on an ARGB32 image surface (premultiplied), through an origin and a
// clip rectangle, so a control paints on its parent's pixels in its own
// coordinates.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Interface.h"
#include "platform/rtl/Stream.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vekt::platform::vcl {

using rtl::TPoint;
using rtl::TRect;

// 0x00BBGGRR, a system colour (0x80000000 | index), clNone or clDefault.
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindow = TColor(0x80000005);
inline constexpr TColor clWindowText = TColor(0x80000008);
inline constexpr TColor clBtnFace = TColor(0x8000000F);
inline constexpr TColor clHighlight = TColor(0x8000000D);
inline constexpr TColor clHighlightText = TColor(0x8000000E);

// The RGB value of a system colour (a fixed light theme); other colours
// unchanged. clNone and clDefault stay as they are.
TColor ColorToRGB(TColor aColor);
inline uint8_t GetRValue(TColor aColor) { return uint8_t(aColor & 0xFF); }
inline uint8_t GetGValue(TColor aColor) { return uint8_t((aColor >> 8) & 0xFF); }
inline uint8_t GetBValue(TColor aColor) { return uint8_t((aColor >> 16) & 0xFF); }
inline TColor RGBColor(uint8_t aR, uint8_t aG, uint8_t aB) { return TColor(aR | (aG << 8) | (aB << 16)); }

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// A drawing tool: a change raises OnChange (the canvas and controls listen).
class TGraphicsObject {
 public:
  std::function<void()> OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange();
  }
};

class TPen : public TGraphicsObject {
 public:
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle aValue);
  // At least 1 pixel.
  int GetWidth() const { return FWidth; }
  void SetWidth(int aValue);
  void Assign(const TPen& aSource);

 private:
  TColor FColor = clBlack;
  TPenStyle FStyle = psSolid;
  int FWidth = 1;
};

class TBrush : public TGraphicsObject {
 public:
  TColor GetColor() const { return FColor; }
  // Setting a colour makes a clear brush solid again; clNone makes it clear.
  void SetColor(TColor aValue);
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle aValue);
  void Assign(const TBrush& aSource);

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// A font by family name, matched through fontconfig. Size is in points at
// PixelsPerInch; Height in pixels (negative: the em height, as the widget
// set stores it).
class TFont : public TGraphicsObject {
 public:
  const std::string& GetName() const { return FName; }
  void SetName(const std::string& aValue);
  int GetSize() const { return FSize; }
  void SetSize(int aValue);
  int GetHeight() const;
  void SetHeight(int aValue);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles aValue);
  int GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int aValue);
  void Assign(const TFont& aSource);
  bool Equals(const TFont& aOther) const;

 private:
  std::string FName = "DejaVu Sans";
  int FSize = 9;
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
  int FPixelsPerInch = 96;
};

// Text layout flags of TextRect.
enum TTextFormats : uint32_t {
  tfLeft = 0,
  tfCenter = 1u << 0,
  tfRight = 1u << 1,
  tfVerticalCenter = 1u << 2,
  tfBottom = 1u << 3,
  tfWordBreak = 1u << 4,
  tfSingleLine = 1u << 5,
  tfCalcRect = 1u << 6,
  tfNoClip = 1u << 7,
};
using TTextFormat = uint32_t;

struct TSize {
  int cx = 0;
  int cy = 0;
};

class TGraphic;
class TBitmap;

class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBrush& Brush() { return FBrush; }
  TPen& Pen() { return FPen; }
  TFont& Font() { return FFont; }

  void FillRect(const TRect& aRect);
  // Fills the inside with the brush and frames it with the pen, the frame
  // inside the rectangle (right and bottom exclusive).
  void Rectangle(int aLeft, int aTop, int aRight, int aBottom);
  void Rectangle(const TRect& aRect) { Rectangle(aRect.Left, aRect.Top, aRect.Right, aRect.Bottom); }
  void MoveTo(int aX, int aY);
  void LineTo(int aX, int aY);
  // The text with its top-left corner at (aX, aY), on the brush colour
  // unless the brush is clear.
  void TextOut(int aX, int aY, const std::string& aText);
  TSize TextExtent(const std::string& aText);
  int TextWidth(const std::string& aText) { return TextExtent(aText).cx; }
  int TextHeight(const std::string& aText) { return TextExtent(aText).cy; }
  // Fills aRect with the brush and writes aText from (aX, aY), clipped to
  // the rectangle.
  void TextRect(const TRect& aRect, int aX, int aY, const std::string& aText);
  // Lays aText out in aRect by aFormat (word breaks at spaces, hard breaks
  // at line feeds; a word wider than the rectangle is broken between
  // characters), clipped to the rectangle unless tfNoClip. With tfCalcRect
  // nothing is drawn: aRect's bottom (and right, for a single line) becomes
  // what the text needs.
  void TextRect(TRect& aRect, std::string& aText, TTextFormat aFormat);
  // Draws aGraphic at its own size / stretched into aRect.
  void Draw(int aX, int aY, TGraphic* aGraphic);
  void StretchDraw(const TRect& aRect, TGraphic* aGraphic);
  // The colour of a pixel in canvas coordinates; clNone outside the target.
  TColor GetPixel(int aX, int aY);
  void SetPixel(int aX, int aY, TColor aColor);

  // Serialises drawing from several threads on one canvas (re-entrant).
  void Lock();
  bool TryLock();
  void Unlock();
  int LockCount() const { return FLockCount; }

  // A device context on the target's pixels (drawn there directly), valid
  // until the target changes; null without a target.
  gdi::HDC GetHandle();
  bool HandleAllocated() const { return FSurface != nullptr; }

  // The cairo context for the widget set's own drawing code (pictures
  // drawing themselves): origin and clip applied, null without a target.
  // Callers save and restore its state around what they draw.
  cairo_t* GetContext();
  // The target: an ARGB32 image surface (a reference is kept), drawn with
  // the canvas origin at aOrigin and clipped to aClip (surface coordinates).
  void SetTarget(cairo_surface_t* aSurface, TPoint aOrigin, TRect aClip);
  void SetTarget(cairo_surface_t* aSurface);
  void ClearTarget();
  cairo_surface_t* GetSurface() const { return FSurface; }
  TPoint GetOrigin() const { return FOrigin; }
  // The clip rectangle in canvas coordinates.
  TRect GetClipRect() const;

  std::function<void()> OnChanging;
  std::function<void()> OnChange;

 protected:
  // A canvas with no target asks for one here before drawing.
  virtual void CreateHandle() {}
  void Changing();
  void Changed();

 private:
  bool RequireContext();
  void SetSourceColor(TColor aColor);
  void ApplyPen();
  void ApplyFont();
  void ReleaseContext();

  TBrush FBrush;
  TPen FPen;
  TFont FFont;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
  gdi::HDC FDC = nullptr;
  TPoint FOrigin;
  TRect FClip;
  TPoint FPenPos;
  std::recursive_mutex FLock;
  int FLockCount = 0;
};

// Device-independent pictures that a canvas can draw.
class TGraphic : public virtual rtl::IInterface {
 public:
  virtual bool GetEmpty() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int aValue) = 0;
  virtual void SetHeight(int aValue) = 0;
  virtual void SetSize(int aWidth, int aHeight) {
    SetWidth(aWidth);
    SetHeight(aHeight);
  }
  virtual bool GetTransparent() const { return FTransparent; }
  virtual void SetTransparent(bool aValue) { FTransparent = aValue; }
  virtual bool GetSupportsPartialTransparency() const { return false; }
  // Draws the picture stretched into aRect of aCanvas.
  virtual void Draw(TCanvas& aCanvas, const TRect& aRect) = 0;
  // The picture in its file format; bad data raises EInvalidGraphic.
  virtual void LoadFromStream(rtl::TStream& aStream) = 0;
  virtual void SaveToStream(rtl::TStream& aStream) const = 0;
  virtual void LoadFromFile(const std::string& aFileName);
  virtual void SaveToFile(const std::string& aFileName) const;
  // Copies the picture into aBitmap; false when it cannot.
  virtual bool AssignToBitmap(TBitmap& aBitmap) const = 0;

  std::function<void(TGraphic* aSender)> OnChange;

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }

 private:
  bool FTransparent = false;
};

}  // namespace vekt::platform::vcl
