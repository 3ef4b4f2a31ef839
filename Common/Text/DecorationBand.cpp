#include "Common/Text/DecorationBand.h"

namespace vekt {

void AddDecorationCorners(std::vector<TSVGPoint>& aPoints, double aAdvance, double aPosition, double aThickness,
                          const TSVGMatrix& aMatrix) {
  const double top = aPosition - aThickness / 2;
  const double bottom = aPosition + aThickness / 2;
  for (const TSVGPoint& corner :
       {TSVGPoint{0, top}, TSVGPoint{0, bottom}, TSVGPoint{aAdvance, top}, TSVGPoint{aAdvance, bottom}})
    aPoints.push_back(TSVGMatrix::Multiply(corner, aMatrix));
}

void AddDecorationBand(ISVGPathDataSink& aSink, const std::vector<TSVGPoint>& aPoints) {
  if (aPoints.size() < 4) return;
  aSink.BeginFigure();
  aSink.MoveTo(aPoints[0]);
  for (size_t i = 2; i < aPoints.size(); i += 2) aSink.LineTo(aPoints[i]);
  for (size_t i = aPoints.size() - 1;; i -= 2) {
    aSink.LineTo(aPoints[i]);
    if (i == 1) break;
  }
  aSink.ClosePath(true);
  aSink.EndFigure();
}

}  // namespace vekt
