#pragma once
// Brushes, pens and image attributes of the GDI+ stand-in, drawn by cairo:
// solid colours, linear gradients, path gradients and textures.
//
// Gradients take any number of colours. A linear gradient runs along the
// line between its points under its transform; its wrap mode tiles
// (WrapModeTile), mirrors (the flip modes) or, unlike the platform,
// extends its end colours (WrapModeClamp). A path gradient's boundary is
// the ellipse inscribed in its path's bounds (the platform's brush follows
// any outline; the context makes only ellipses): position 0 is the
// boundary, 1 the centre, and beyond the boundary it tiles, mirrors or
// (clamp) keeps the boundary colour.

#include <memory>
#include <vector>

#include "platform/gdi/GdiPlusGeometry.h"
#include "platform/gdi/GdiPlusTypes.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace vekt::platform::gdi::gdiplus {

class Image;

// A 5 x 5 colour matrix on straight (R, G, B, A, 1) rows.
struct ColorMatrix {
  REAL m[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
};

// Only colour matrices that scale alpha (the identity with another alpha
// entry) are drawn; SetColorMatrix refuses others with NotImplemented.
class ImageAttributes {
 public:
  Status SetColorMatrix(const ColorMatrix* aMatrix);
  REAL GetAlphaScale() const { return FAlpha; }

 private:
  REAL FAlpha = 1;
};

class Brush {
 public:
  virtual ~Brush() = default;
  virtual BrushType GetType() const = 0;
  virtual Brush* Clone() const = 0;
  // A new pattern in the user space the brush is used in, and the alpha
  // the pattern is painted with.
  virtual cairo_pattern_t* CreatePattern() const = 0;
  virtual REAL PatternAlpha() const { return 1; }
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& aColor) : FColor(aColor) {}
  BrushType GetType() const override { return BrushTypeSolidColor; }
  Brush* Clone() const override { return new SolidBrush(*this); }
  Status GetColor(Color* aColor) const;
  Status SetColor(const Color& aColor);
  cairo_pattern_t* CreatePattern() const override;

 private:
  Color FColor;
};

// Colours and positions of a gradient, and the wrap and transform both
// kinds share.
class GradientBrush : public Brush {
 public:
  Status SetInterpolationColors(const Color* aColors, const REAL* aPositions, int aCount);
  int GetInterpolationColorCount() const { return static_cast<int>(FColors.size()); }
  const std::vector<Color>& Colors() const { return FColors; }
  const std::vector<REAL>& Positions() const { return FPositions; }
  Status SetWrapMode(WrapMode aWrapMode);
  WrapMode GetWrapMode() const { return FWrapMode; }
  Status SetTransform(const Matrix* aMatrix);
  Status GetTransform(Matrix* aMatrix) const;

 protected:
  // Adds the colours to aPattern at 1 - position when aReversed.
  void AddStops(cairo_pattern_t* aPattern, bool aReversed) const;
  void SetExtend(cairo_pattern_t* aPattern) const;

  std::vector<Color> FColors;
  std::vector<REAL> FPositions;
  WrapMode FWrapMode = WrapModeTile;
  Matrix FTransform;
};

class LinearGradientBrush : public GradientBrush {
 public:
  LinearGradientBrush(const PointF& aPoint1, const PointF& aPoint2, const Color& aColor1, const Color& aColor2);
  BrushType GetType() const override { return BrushTypeLinearGradient; }
  Brush* Clone() const override { return new LinearGradientBrush(*this); }
  cairo_pattern_t* CreatePattern() const override;

 private:
  PointF FPoint1, FPoint2;
};

class PathGradientBrush : public GradientBrush {
 public:
  explicit PathGradientBrush(const GraphicsPath* aPath);
  BrushType GetType() const override { return BrushTypePathGradient; }
  Brush* Clone() const override { return new PathGradientBrush(*this); }
  Status GetLastStatus() const { return FStatus; }
  const RectF& GetBoundary() const { return FBounds; }
  // Where position 1 lies (the middle of the bounds unless set); a point
  // outside the boundary is kept there.
  Status SetCenterPoint(const PointF& aPoint);
  cairo_pattern_t* CreatePattern() const override;

 private:
  RectF FBounds;
  PointF FCenter;
  Status FStatus = Ok;
};

// Tiles the image (which must outlive the brush), faded by the attributes'
// alpha scale.
class TextureBrush : public Brush {
 public:
  TextureBrush(Image* aImage, WrapMode aWrapMode, const RectF& aRect, const ImageAttributes* aAttributes = nullptr);
  BrushType GetType() const override { return BrushTypeTextureFill; }
  Brush* Clone() const override { return new TextureBrush(*this); }
  Status GetLastStatus() const { return FStatus; }
  Status SetTransform(const Matrix* aMatrix);
  cairo_pattern_t* CreatePattern() const override;
  REAL PatternAlpha() const override { return FAlpha; }

 private:
  Image* FImage;
  WrapMode FWrapMode;
  RectF FRect;
  REAL FAlpha = 1;
  Matrix FTransform;
  Status FStatus = Ok;
};

// Dash lengths and the dash offset are in pen widths.
class Pen {
 public:
  Pen(const Brush* aBrush, REAL aWidth);
  Pen(const Color& aColor, REAL aWidth);
  Pen(const Pen& aOther);
  Pen& operator=(const Pen&) = delete;

  const Brush* GetBrush() const { return FBrush.get(); }
  Status SetBrush(const Brush* aBrush);
  REAL GetWidth() const { return FWidth; }
  Status SetWidth(REAL aWidth);
  Status SetLineCap(LineCap aStartCap, LineCap aEndCap, DashCap aDashCap);
  LineCap GetStartCap() const { return FStartCap; }
  LineCap GetEndCap() const { return FEndCap; }
  DashCap GetDashCap() const { return FDashCap; }
  Status SetLineJoin(LineJoin aJoin);
  LineJoin GetLineJoin() const { return FJoin; }
  Status SetMiterLimit(REAL aLimit);
  REAL GetMiterLimit() const { return FMiterLimit; }
  // A custom dash style of positive lengths.
  Status SetDashPattern(const REAL* aDashes, int aCount);
  Status SetDashStyle(DashStyle aStyle);
  DashStyle GetDashStyle() const { return FDashStyle; }
  const std::vector<REAL>& GetDashPattern() const { return FDashes; }
  Status SetDashOffset(REAL aOffset);
  REAL GetDashOffset() const { return FDashOffset; }

  // Sets cairo's line state for this pen (aMinWidth: the width a pen of
  // width 0 strokes with, one device pixel in user units). Returns the
  // factor the width and dashes were set up larger by, for dashes too short
  // for cairo (see cairo::DashScale): the stroke is drawn in a space that
  // much smaller.
  double ApplyTo(cairo_t* aCairo, double aMinWidth) const;

 private:
  std::unique_ptr<Brush> FBrush;
  REAL FWidth;
  LineCap FStartCap = LineCapFlat;
  LineCap FEndCap = LineCapFlat;
  DashCap FDashCap = DashCapFlat;
  LineJoin FJoin = LineJoinMiter;
  REAL FMiterLimit = 10;
  DashStyle FDashStyle = DashStyleSolid;
  std::vector<REAL> FDashes;
  REAL FDashOffset = 0;
};

}  // namespace vekt::platform::gdi::gdiplus
