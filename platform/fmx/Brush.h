#pragma once
// Fill and stroke brushes of the canvas.
//
// The gradient model (what a drawing call does with a gradient brush):
// - The reference box B is the geometric bounds of the path being drawn,
//   for fills and strokes alike (the stroke's width is not part of it); a
//   side of B that is 0 counts as 1, so a horizontal line keeps an x
//   gradient.
// - Linear: StartPosition and StopPosition are fractions of B: the point
//   (x, y) lies at (B.Left + x * width, B.Top + y * height). Offsets run
//   from 0 at the start to 1 at the stop; outside, the end colours extend.
// - Radial: the gradient's ellipse is the one inscribed in the box
//   (0, 0, width, height) of B's size, mapped into the canvas's user space
//   by RadialTransform.Matrix(). Offset 0 lies on the ellipse's outer edge
//   and 1 at its focus, RadialFocus (fractions of that box; its centre by
//   default): between them the offsets run along the ellipses that grow
//   from the focus to the outer one.
// - Spread says what lies past the ends (before the start and after the
//   stop, outside the ellipse): the end colour extended (Pad), the ramp
//   mirrored back and forth (Reflect) or begun again (Repeat).
// - Points are drawn in list order; points with equal offsets make a hard
//   edge in that order. A gradient with fewer than two points draws as the
//   solid colour of its one point, or nothing.

#include <vector>

#include "platform/fmx/Types.h"

namespace vekt::platform::fmx {

enum class TBrushKind : uint8_t { None, Solid, Gradient, Bitmap };
enum class TGradientStyle : uint8_t { Linear, Radial };
enum class TGradientSpread : uint8_t { Pad, Reflect, Repeat };

struct TGradientPoint {
  TAlphaColor Color = 0;
  float Offset = 0;
};

// Position, then rotation (degrees) and scale about the origin, as one
// matrix: Scale x Skew x Rotation x Translation(Position).
struct TRotatedTransform {
  TPointF Position;
  TPointF Scale{1, 1};
  // The shear between scaling and rotation: how far x moves with y (X)
  // and y with x (Y).
  TPointF Skew;
  float RotationAngle = 0;

  TMatrix Matrix() const noexcept;
};

struct TGradient {
  TGradientStyle Style = TGradientStyle::Linear;
  std::vector<TGradientPoint> Points;
  TPointF StartPosition{0, 0};
  TPointF StopPosition{1, 0};
  TRotatedTransform RadialTransform;
  TPointF RadialFocus{0.5f, 0.5f};
  TGradientSpread Spread = TGradientSpread::Pad;
};

struct TBrush {
  TBrushKind Kind = TBrushKind::Solid;
  TAlphaColor Color = 0xFF000000;
  TGradient Gradient;
};

enum class TStrokeCap : uint8_t { Flat, Round, Square };
enum class TStrokeJoin : uint8_t { Miter, Round, Bevel };
enum class TStrokeDash : uint8_t { Solid, Custom };

// A stroke: the brush plus its pen. Dash entries and the dash offset are in
// multiples of the thickness.
struct TStrokeBrush : TBrush {
  float Thickness = 1;
  TStrokeCap Cap = TStrokeCap::Flat;
  TStrokeJoin Join = TStrokeJoin::Miter;
  float MiterLimit = 4;
  TStrokeDash Dash = TStrokeDash::Solid;
  std::vector<float> CustomDash;
  float DashOffset = 0;

  void SetCustomDash(std::vector<float> aDash, float aOffset) {
    Dash = TStrokeDash::Custom;
    CustomDash = std::move(aDash);
    DashOffset = aOffset;
  }
};

enum class TFillRule : uint8_t { NonZero, EvenOdd };

}  // namespace vekt::platform::fmx
