/*
 * Turns an ellipse or a rectangle into one closed figure of moves, lines and cubics, sent to the
 * sink between BeginFigure and EndFigure. Both functions hold no state and share the factor that
 * shapes a quarter curve.
 */
#include "Common/Render/ShapeFigures.h"

#include <algorithm>
#include <cmath>

namespace vekt {

namespace {

// A quarter ellipse's control points sit this far along its tangents, in
// parts of the radius.
constexpr double kKappa = 0.5522847498307936;

}  // namespace

void SVGAddEllipseFigure(ISVGPathDataSink& aSink, double aCX, double aCY, double aRX, double aRY) {
  const double kx = aRX * kKappa, ky = aRY * kKappa;
  aSink.BeginFigure();
  aSink.MoveTo({aCX + aRX, aCY});
  aSink.CurveTo({aCX + aRX, aCY + ky}, {aCX + kx, aCY + aRY}, {aCX, aCY + aRY});
  aSink.CurveTo({aCX - kx, aCY + aRY}, {aCX - aRX, aCY + ky}, {aCX - aRX, aCY});
  aSink.CurveTo({aCX - aRX, aCY - ky}, {aCX - kx, aCY - aRY}, {aCX, aCY - aRY});
  aSink.CurveTo({aCX + kx, aCY - aRY}, {aCX + aRX, aCY - ky}, {aCX + aRX, aCY});
  aSink.ClosePath(true);
  aSink.EndFigure();
}

void SVGAddRectangleFigure(ISVGPathDataSink& aSink, const TSVGRect& aRect, double aRX, double aRY) {
  const double l = aRect.Left, t = aRect.Top, r = aRect.Right, b = aRect.Bottom;
  // A radius of 8 on a rectangle 10 wide becomes 5, so opposite corners meet but never overlap.
  const double rx = std::min(std::abs(aRX), aRect.GetWidth() / 2);
  const double ry = std::min(std::abs(aRY), aRect.GetHeight() / 2);
  aSink.BeginFigure();
  // Put as a negated test so that a NaN radius also takes the square corners.
  if (!(rx > 0) || !(ry > 0)) {
    aSink.MoveTo({l, t});
    aSink.LineTo({r, t});
    aSink.LineTo({r, b});
    aSink.LineTo({l, b});
  } else {
    const double kx = rx * kKappa, ky = ry * kKappa;
    // The top edge has no LineTo: ClosePath draws it from l + rx back to this start.
    aSink.MoveTo({r - rx, t});
    aSink.CurveTo({r - rx + kx, t}, {r, t + ry - ky}, {r, t + ry});
    aSink.LineTo({r, b - ry});
    aSink.CurveTo({r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b});
    aSink.LineTo({l + rx, b});
    aSink.CurveTo({l + rx - kx, b}, {l, b - ry + ky}, {l, b - ry});
    aSink.LineTo({l, t + ry});
    aSink.CurveTo({l, t + ry - ky}, {l + rx - kx, t}, {l + rx, t});
  }
  aSink.ClosePath(true);
  aSink.EndFigure();
}

}  // namespace vekt
