/*
 * Turns engine values into their Direct2D counterparts, reports failed platform calls, and replays
 * Direct2D geometry into an engine path sink. The conversions are stateless functions that narrow
 * doubles to the floats Direct2D takes; the enumeration maps give a fallback for values without a
 * case, except the channel selector, which raises. Failures go through one routine that builds and
 * logs the text, so the log and the exception agree. The sinks carry state between calls: the last
 * mapped point, which a figure's start sets and later segments advance, so a figure must be begun
 * before segments are added.
 */
#include "windows/Render/ContextD2DSupport.h"

#include "Common/Core/GeomUtility.h"
#include "Common/Core/Profiler.h"
#include "platform/rtl/Format.h"

namespace vekt {

// Success is any non-negative code, so S_FALSE passes too. The failure is logged before the raise,
// so it reaches the log even if a caller swallows the exception.
bool CheckD2dResult(d2d::HRESULT hr, std::string_view aMessage, bool aRaise) {
  if (d2d::SUCCEEDED(hr)) return true;
  const std::string text = LogFailedResult(hr, aMessage);
  if (aRaise) throw ESvgRcD2dException(text);
  return false;
}

std::string LogFailedResult(d2d::HRESULT hr, std::string_view aMessage) {
  // The cast to unsigned keeps a negative code at its eight digits: E_FAIL with the message "Draw"
  // gives "80004005 Draw".
  std::string text = platform::rtl::IntToHex(static_cast<uint32_t>(hr), 8);
  text += ' ';
  text += aMessage;
  // Without a profiler nothing is logged, but the text is still returned for the caller to raise
  // with.
  if (TProfiler* profiler = Profiler()) profiler->ErrorLog(text);
  return text;
}

// Swaps the outer bytes and keeps green in place: 0x00336699 becomes 0xFF996633.
uint32_t ColorToAlphaColor(uint32_t aColor) {
  return 0xFF000000u | ((aColor & 0xFF) << 16) | (aColor & 0xFF00) | ((aColor >> 16) & 0xFF);
}

// The components are not premultiplied: 0x80FF0000 at opacity 0.5 gives red 1 and alpha 128 / 255
// * 0.5, about 0.25.
d2d::D2D1_COLOR_F SVGColorToD2DColor(TAlphaColor aColor, double aOpacity) {
  return {static_cast<float>(((aColor >> 16) & 0xFF) / 255.0), static_cast<float>(((aColor >> 8) & 0xFF) / 255.0),
          static_cast<float>((aColor & 0xFF) / 255.0), static_cast<float>(((aColor >> 24) & 0xFF) / 255.0 * aOpacity)};
}

d2d::D2D_MATRIX_3X2_F SVGMatrixToD2DMatrix(const TSVGMatrix& m) {
  return {static_cast<float>(m.m11), static_cast<float>(m.m12), static_cast<float>(m.m21),
          static_cast<float>(m.m22), static_cast<float>(m.m31), static_cast<float>(m.m32)};
}

d2d::D2D1_BEZIER_SEGMENT D2DBezierSegment(double x1, double y1, double x2, double y2, double x3, double y3) {
  return {{static_cast<float>(x1), static_cast<float>(y1)},
          {static_cast<float>(x2), static_cast<float>(y2)},
          {static_cast<float>(x3), static_cast<float>(y3)}};
}

d2d::D2D_MATRIX_3X2_F D2DIdentityMatrix() { return {1, 0, 0, 1, 0, 0}; }

d2d::D2D_MATRIX_3X2_F D2DTranslationMatrix(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }

// Source index i * 5 + j lands in m[j][i], i being the output channel and j the input. Index 7,
// the blue factor of green, goes to m[2][1], and index 4, the offset of red, to m[4][0].
d2d::D2D_MATRIX_5X4_F SVGColorMatrixToD2DMatrix5x4(const std::array<double, 20>& aMatrix) {
  d2d::D2D_MATRIX_5X4_F result;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) result.m[j][i] = static_cast<float>(aMatrix[static_cast<size_t>(i * 5 + j)]);
  return result;
}

d2d::D2D1_BLEND_MODE SVGBlendModeToD2D(TSVGBlendMode aMode) {
  using namespace d2d;
  switch (aMode) {
    case bmMultiply: return D2D1_BLEND_MODE_MULTIPLY;
    case bmOverlay: return D2D1_BLEND_MODE_OVERLAY;
    case bmDarken: return D2D1_BLEND_MODE_DARKEN;
    case bmLighten: return D2D1_BLEND_MODE_LIGHTEN;
    case bmColorDodge: return D2D1_BLEND_MODE_COLOR_DODGE;
    case bmColorBurn: return D2D1_BLEND_MODE_COLOR_BURN;
    case bmHardLight: return D2D1_BLEND_MODE_HARD_LIGHT;
    case bmSoftLight: return D2D1_BLEND_MODE_SOFT_LIGHT;
    case bmDifference: return D2D1_BLEND_MODE_DIFFERENCE;
    case bmExclusion: return D2D1_BLEND_MODE_EXCLUSION;
    case bmHue: return D2D1_BLEND_MODE_HUE;
    case bmSaturation: return D2D1_BLEND_MODE_SATURATION;
    case bmColor: return D2D1_BLEND_MODE_COLOR;
    case bmLuminosity: return D2D1_BLEND_MODE_LUMINOSITY;
    // Normal blending reaches the composite operation instead; screen
    // stands in for it here.
    default: return D2D1_BLEND_MODE_SCREEN;
  }
}

d2d::D2D1_COMPOSITE_MODE SVGCompositeOperatorToD2D(TSVGCompositeOperator aOperator) {
  using namespace d2d;
  switch (aOperator) {
    case coIn: return D2D1_COMPOSITE_MODE_SOURCE_IN;
    case coOut: return D2D1_COMPOSITE_MODE_SOURCE_OUT;
    case coTop: return D2D1_COMPOSITE_MODE_SOURCE_ATOP;
    case coXor: return D2D1_COMPOSITE_MODE_XOR;
    case coLighter: return D2D1_COMPOSITE_MODE_PLUS;
    default: return D2D1_COMPOSITE_MODE_SOURCE_OVER;
  }
}

// Any value other than csLinear counts as sRGB. scRGB has the sRGB primaries with linear gamma.
d2d::D2D1_COLOR_SPACE SVGColorSpaceToD2D(TSVGColorSpace aColorSpace) {
  return aColorSpace == csLinear ? d2d::D2D1_COLOR_SPACE_SCRGB : d2d::D2D1_COLOR_SPACE_SRGB;
}

d2d::D2D1_ALPHA_MODE PremultipliedToD2DAlphaMode(bool aPremultiplied) {
  return aPremultiplied ? d2d::D2D1_ALPHA_MODE_PREMULTIPLIED : d2d::D2D1_ALPHA_MODE_STRAIGHT;
}

d2d::D2D1_CHANNEL_SELECTOR SVGColorComponentToD2D(TSVGColorComponent aComponent) {
  switch (aComponent) {
    case ccBlue: return d2d::D2D1_CHANNEL_SELECTOR_B;
    case ccGreen: return d2d::D2D1_CHANNEL_SELECTOR_G;
    case ccRed: return d2d::D2D1_CHANNEL_SELECTOR_R;
    case ccAlpha: return d2d::D2D1_CHANNEL_SELECTOR_A;
  }
  // The switch has no default, so a value cast from outside the enumeration falls through to this
  // point.
  throw ESvgRcD2dException("Invalid color component.");
}

TMapSimpleSink::TMapSimpleSink(ISVGPathDataSink* aDest) : TMapSimpleSink(aDest, TSVGMatrix::CreateIdentity()) {}

TMapSimpleSink::TMapSimpleSink(ISVGPathDataSink* aDest, const TSVGMatrix& aMatrix) : FDest(aDest), FMatrix(aMatrix) {}

TSVGPoint TMapSimpleSink::Map(d2d::D2D1_POINT_2F aPoint) const { return TransformPoint(aPoint.x, aPoint.y, FMatrix); }

// Filled and hollow figures are forwarded alike, since the begin flag is ignored.
void TMapSimpleSink::BeginFigure(d2d::D2D1_POINT_2F aStartPoint, d2d::D2D1_FIGURE_BEGIN) {
  FLastPoint = Map(aStartPoint);
  FDest->MoveTo(FLastPoint);
}

void TMapSimpleSink::AddLines(const d2d::D2D1_POINT_2F* aPoints, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    FLastPoint = Map(aPoints[i]);
    FDest->LineTo(FLastPoint);
  }
}

void TMapSimpleSink::AddBeziers(const d2d::D2D1_BEZIER_SEGMENT* aBeziers, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    FLastPoint = Map(aBeziers[i].point3);
    FDest->CurveTo(Map(aBeziers[i].point1), Map(aBeziers[i].point2), FLastPoint);
  }
}

// Open figures are reported as well, with false, so each end of a figure reaches the destination.
void TMapSimpleSink::EndFigure(d2d::D2D1_FIGURE_END aFigureEnd) {
  FDest->ClosePath(aFigureEnd == d2d::D2D1_FIGURE_END_CLOSED);
}

// A single segment is passed as an array of one, which leaves the tracking of the last point to
// the array form.
void TMapSink::AddLine(d2d::D2D1_POINT_2F aPoint) { AddLines(&aPoint, 1); }

void TMapSink::AddBezier(const d2d::D2D1_BEZIER_SEGMENT& aBezier) { AddBeziers(&aBezier, 1); }

void TMapSink::AddQuadraticBezier(const d2d::D2D1_QUADRATIC_BEZIER_SEGMENT& aBezier) {
  // The end point waits in a local because the destination needs the old FLastPoint as the start
  // of the curve. With a shift of 10 in x, a figure begun at (0, 0) and curved to (5, 5) passes
  // start (10, 0) and end (15, 5).
  const TSVGPoint p2 = Map(aBezier.point2);
  FDest->AddQuadCurve(FLastPoint, Map(aBezier.point1), p2);
  FLastPoint = p2;
}

void TMapSink::AddQuadraticBeziers(const d2d::D2D1_QUADRATIC_BEZIER_SEGMENT* aBeziers, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) AddQuadraticBezier(aBeziers[i]);
}

void TMapSink::AddArc(const d2d::D2D1_ARC_SEGMENT& aArc) {
  const TSVGPoint end = Map(aArc.point);
  FDest->AddArc(FLastPoint, TSVGPoint{aArc.size.width, aArc.size.height}, aArc.rotationAngle,
                aArc.arcSize == d2d::D2D1_ARC_SIZE_LARGE, aArc.sweepDirection == d2d::D2D1_SWEEP_DIRECTION_CLOCKWISE,
                end);
  FLastPoint = end;
}

}  // namespace vekt
