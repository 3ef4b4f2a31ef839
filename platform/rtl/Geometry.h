#pragma once
// The class library's single-precision geometry records. The engine computes
// in double precision (Common/Core/GeomTypes.h) and converts to these only at
// the edges that hand geometry to a widget set or a drawing back end.

namespace vekt::platform::rtl {

struct TPoint {
  int X = 0;
  int Y = 0;
};

struct TPointF {
  float X = 0;
  float Y = 0;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
};

// A homogeneous 2D vector (X, Y, W).
struct TVector {
  float X = 0;
  float Y = 0;
  float W = 0;
};

// A 3x3 matrix in row-vector form, stored row by row (translation in m31, m32).
struct TMatrix {
  float m11 = 0, m12 = 0, m13 = 0;
  float m21 = 0, m22 = 0, m23 = 0;
  float m31 = 0, m32 = 0, m33 = 0;
};

}  // namespace vekt::platform::rtl
