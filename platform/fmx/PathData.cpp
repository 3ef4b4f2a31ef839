#include "platform/fmx/PathData.h"

#include <algorithm>

namespace vekt::platform::fmx {

void TPathData::MoveTo(TPointF aPoint) {
  FFigureStart = static_cast<std::ptrdiff_t>(FPoints.size());
  FPoints.push_back({TPathPointKind::MoveTo, aPoint});
}

void TPathData::EnsureFigure() {
  if (FFigureStart < 0 || FFigureStart >= static_cast<std::ptrdiff_t>(FPoints.size())) MoveTo(LastPoint());
}

void TPathData::LineTo(TPointF aPoint) {
  EnsureFigure();
  FPoints.push_back({TPathPointKind::LineTo, aPoint});
}

void TPathData::CurveTo(TPointF aControl1, TPointF aControl2, TPointF aEnd) {
  EnsureFigure();
  FPoints.push_back({TPathPointKind::CurveTo, aControl1});
  FPoints.push_back({TPathPointKind::CurveTo, aControl2});
  FPoints.push_back({TPathPointKind::CurveTo, aEnd});
}

void TPathData::ClosePath() {
  if (FFigureStart < 0 || FFigureStart >= static_cast<std::ptrdiff_t>(FPoints.size())) return;
  FPoints.push_back({TPathPointKind::Close, FPoints[static_cast<size_t>(FFigureStart)].Point});
  FFigureStart = -1;
}

TPointF TPathData::LastPoint() const noexcept {
  for (auto it = FPoints.rbegin(); it != FPoints.rend(); ++it)
    if (it->Kind != TPathPointKind::Close) return it->Point;
  return {};
}

TRectF TPathData::GetBounds() const noexcept {
  bool any = false;
  TRectF r;
  for (const TPathPoint& p : FPoints) {
    if (p.Kind == TPathPointKind::Close) continue;
    if (!any) {
      r = {p.Point.X, p.Point.Y, p.Point.X, p.Point.Y};
      any = true;
      continue;
    }
    r.Left = std::min(r.Left, p.Point.X);
    r.Top = std::min(r.Top, p.Point.Y);
    r.Right = std::max(r.Right, p.Point.X);
    r.Bottom = std::max(r.Bottom, p.Point.Y);
  }
  return r;
}

void TPathData::ApplyMatrix(const TMatrix& aMatrix) noexcept {
  for (TPathPoint& p : FPoints) p.Point = aMatrix.Transform(p.Point);
}

void TPathData::Translate(float aX, float aY) noexcept {
  for (TPathPoint& p : FPoints) {
    p.Point.X += aX;
    p.Point.Y += aY;
  }
}

}  // namespace vekt::platform::fmx
