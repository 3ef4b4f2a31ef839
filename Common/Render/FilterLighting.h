#pragma once
// Diffuse and specular lighting of a height map (the input's alpha), one
// kernel per light source: distant, point and spot.
//
// Positions are in the input's device pixels; angles are in degrees; the
// light colour is an ARGB word already in the working colour space. The
// walk covers W x H = the part both logical sizes share; output pixels
// outside it are never written, and a W or H of 1 or less clears W x H
// (there is no surface to take a normal from).

#include "Common/Core/GeomTypes.h"
#include "Common/Render/FilterKernels.h"

namespace vekt::render {

class TSVGFilterSurfaceNormal : public TSVGCustomFilter {
 protected:
  TSVGFilterSurfaceNormal(const TSVGMapData& aMapIn, double aSurfaceScale, TSVGMapData& aMapOut);
  // Calls aPixel(normal, x, y, z, output pixel) for every pixel of W x H
  // with the unit surface normal of the SVG Sobel table and the surface
  // height z (defined in the .cpp).
  template <class PixelOp>
  void SurfaceNormal(PixelOp aPixel);

  const TSVGMapData* FMapIn;
  TSVGMapData* FMapOut;
  double FSurfaceScale;
};

class TSVGFilterDiffuseDistant : public TSVGFilterSurfaceNormal {
 public:
  TSVGFilterDiffuseDistant(const TSVGMapData& aMapIn, double aDiffuseConstant, double aAzimuth, double aElevation,
                           TAlphaColor aColor, double aSurfaceScale, TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  double FDiffuseConstant;
  double FAzimuth;
  double FElevation;
  TAlphaColor FColor;
};

class TSVGFilterDiffusePoint : public TSVGFilterSurfaceNormal {
 public:
  TSVGFilterDiffusePoint(const TSVGMapData& aMapIn, double aDiffuseConstant, const TSVGPoint3D& aPosition,
                         TAlphaColor aColor, double aSurfaceScale, TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  double FDiffuseConstant;
  TSVGPoint3D FPosition;
  TAlphaColor FColor;
};

// The spot's cone: light from aPosition towards aPointsAt, its intensity
// falling off as cos^aSpecularComponent of the angle to the axis. A NaN or
// infinite limiting cone angle means no cone; otherwise the cone has a hard
// edge at the angle's magnitude. Pixels outside the cone get no light.
struct TSVGSpotCone {
  TSVGPoint3D Position;
  TSVGPoint3D PointsAt;
  double SpecularComponent = 1;
  double LimitingConeAngle = 90;
};

class TSVGFilterDiffuseSpot : public TSVGFilterSurfaceNormal {
 public:
  TSVGFilterDiffuseSpot(const TSVGMapData& aMapIn, double aDiffuseConstant, const TSVGSpotCone& aSpot,
                        TAlphaColor aColor, double aSurfaceScale, TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  double FDiffuseConstant;
  TSVGSpotCone FSpot;
  TAlphaColor FColor;
};

class TSVGFilterSpecularDistant : public TSVGFilterSurfaceNormal {
 public:
  TSVGFilterSpecularDistant(const TSVGMapData& aMapIn, double aSpecularConstant, double aSpecularExponent,
                            double aAzimuth, double aElevation, TAlphaColor aColor, double aSurfaceScale,
                            TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  double FSpecularConstant;
  double FSpecularExponent;
  double FAzimuth;
  double FElevation;
  TAlphaColor FColor;
};

class TSVGFilterSpecularPoint : public TSVGFilterSurfaceNormal {
 public:
  TSVGFilterSpecularPoint(const TSVGMapData& aMapIn, double aSpecularConstant, double aSpecularExponent,
                          const TSVGPoint3D& aPosition, TAlphaColor aColor, double aSurfaceScale,
                          TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  double FSpecularConstant;
  double FSpecularExponent;
  TSVGPoint3D FPosition;
  TAlphaColor FColor;
};

class TSVGFilterSpecularSpot : public TSVGFilterSurfaceNormal {
 public:
  TSVGFilterSpecularSpot(const TSVGMapData& aMapIn, double aSpecularConstant, double aSpecularExponent,
                         const TSVGSpotCone& aSpot, TAlphaColor aColor, double aSurfaceScale, TSVGMapData& aMapOut);
  void Execute() override;

 protected:
  double FSpecularConstant;
  double FSpecularExponent;
  TSVGSpotCone FSpot;
  TAlphaColor FColor;
};

}  // namespace vekt::render
