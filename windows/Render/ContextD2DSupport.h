#pragma once
// Routines every Direct2D context, bitmap and path shares: the result check
// that logs or raises failed platform calls, conversions of colours and
// matrices, the maps from filter enumerations, and the geometry sinks that
// replay platform geometry into an engine path sink through a matrix.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfPathData.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueArrays.h"
#include "platform/d2d/D2D1.h"

namespace vekt {

namespace d2d = platform::d2d;

class ESvgRcD2dException : public ESvgRcException {
 public:
  using ESvgRcException::ESvgRcException;
};

enum TWrapMode : uint8_t { wmTile, wmTileOriginal, wmTileStretch };

using TSVGGeometryArray = std::vector<RefPtr<d2d::ID2D1Geometry>>;

// True for a success code. A failure is logged as "XXXXXXXX message" and,
// when aRaise is set, raised as ESvgRcD2dException with the same text. The
// text is only built for a failure, so checking a success costs nothing.
bool CheckD2dResult(d2d::HRESULT hr, std::string_view aMessage, bool aRaise);
// Logs a failed call as "XXXXXXXX message" (the code in hexadecimal) and
// gives that text, which the result checks of both engines raise with.
std::string LogFailedResult(d2d::HRESULT hr, std::string_view aMessage);

// TColor (0x00BBGGRR) to an opaque ARGB word.
uint32_t ColorToAlphaColor(uint32_t aColor);
// ARGB word to straight float components; only alpha takes the opacity.
d2d::D2D1_COLOR_F SVGColorToD2DColor(TAlphaColor aColor, double aOpacity);
d2d::D2D_MATRIX_3X2_F SVGMatrixToD2DMatrix(const TSVGMatrix& aMatrix);
d2d::D2D1_BEZIER_SEGMENT D2DBezierSegment(double x1, double y1, double x2, double y2, double x3, double y3);
d2d::D2D_MATRIX_3X2_F D2DIdentityMatrix();
d2d::D2D_MATRIX_3X2_F D2DTranslationMatrix(float dx, float dy);
// Rows R, G, B, A of four factors and an offset, to the transposed 5x4
// form whose fifth row holds the offsets.
d2d::D2D_MATRIX_5X4_F SVGColorMatrixToD2DMatrix5x4(const std::array<double, 20>& aMatrix);

d2d::D2D1_BLEND_MODE SVGBlendModeToD2D(TSVGBlendMode aMode);
d2d::D2D1_COMPOSITE_MODE SVGCompositeOperatorToD2D(TSVGCompositeOperator aOperator);
d2d::D2D1_COLOR_SPACE SVGColorSpaceToD2D(TSVGColorSpace aColorSpace);
d2d::D2D1_ALPHA_MODE PremultipliedToD2DAlphaMode(bool aPremultiplied);
// Raises "Invalid color component." for a value outside the enumeration.
d2d::D2D1_CHANNEL_SELECTOR SVGColorComponentToD2D(TSVGColorComponent aComponent);

// Forwards simplified geometry (moves, lines, cubics) to an engine sink,
// every point mapped by the matrix.
class TMapSimpleSink : public TInterfacedObject, public virtual d2d::ID2D1SimplifiedGeometrySink {
 public:
  explicit TMapSimpleSink(ISVGPathDataSink* aDest);
  TMapSimpleSink(ISVGPathDataSink* aDest, const TSVGMatrix& aMatrix);

  void SetFillMode(d2d::D2D1_FILL_MODE) override {}
  void BeginFigure(d2d::D2D1_POINT_2F aStartPoint, d2d::D2D1_FIGURE_BEGIN aFigureBegin) override;
  void AddLines(const d2d::D2D1_POINT_2F* aPoints, uint32_t aCount) override;
  void AddBeziers(const d2d::D2D1_BEZIER_SEGMENT* aBeziers, uint32_t aCount) override;
  void EndFigure(d2d::D2D1_FIGURE_END aFigureEnd) override;
  d2d::HRESULT Close() override { return d2d::S_OK; }

 protected:
  TSVGPoint Map(d2d::D2D1_POINT_2F aPoint) const;

  RefPtr<ISVGPathDataSink> FDest;
  TSVGPoint FLastPoint;
  TSVGMatrix FMatrix;
};

// Adds the full sink: single lines and cubics, quadratic curves and arcs
// (radii and angle are passed unmapped).
class TMapSink : public TMapSimpleSink, public virtual d2d::ID2D1GeometrySink {
 public:
  using TMapSimpleSink::TMapSimpleSink;

  void AddLine(d2d::D2D1_POINT_2F aPoint) override;
  void AddBezier(const d2d::D2D1_BEZIER_SEGMENT& aBezier) override;
  void AddQuadraticBezier(const d2d::D2D1_QUADRATIC_BEZIER_SEGMENT& aBezier) override;
  void AddQuadraticBeziers(const d2d::D2D1_QUADRATIC_BEZIER_SEGMENT* aBeziers, uint32_t aCount) override;
  void AddArc(const d2d::D2D1_ARC_SEGMENT& aArc) override;
};

}  // namespace vekt
