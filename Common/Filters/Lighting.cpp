#include "Common/Filters/Lighting.h"

#include <cmath>
#include <limits>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Filters/FilterDraw.h"
#include "Common/Filters/LightSources.h"
#include "Common/Render/PixelMath.h"

namespace vekt {

namespace {

// sqrt((sx^2 + sy^2) / 2) of a matrix: one scale for lengths that have no
// direction (heights, depths).
double ScaleHypot(const TSVGMatrix& aMatrix) {
  const TSVGPoint scale = ScaleFromTransform(aMatrix);
  return std::sqrt((scale.X * scale.X + scale.Y * scale.Y) / 2);
}

// Without a limiting cone the spot lights the whole half space it faces;
// the render context reads a NaN angle as no cone.
double ConeAngle(TSVGFilterSpotLight& aSpot) {
  return aSpot.HasLimitingConeAngle() ? aSpot.GetLimitingConeAngle() : std::numeric_limits<double>::quiet_NaN();
}

// The spot's focus exponent narrows its beam towards the axis. A negative
// one would instead grow the light without bound away from the axis and
// wash the whole cone out, so it reads as the default 1.
double SpotExponent(TSVGFilterSpotLight& aSpot) {
  const double exponent = aSpot.GetSpecularExponent();
  return exponent < 0 ? 1 : exponent;
}

}  // namespace

// TSVGFilterLighting

RefPtr<ISVGFilterLightSource> TSVGFilterLighting::GetLightSource() {
  TXMLNodeList* children = ChildList();
  for (int i = children->GetCount() - 1; i >= 0; --i) {
    if (ISVGFilterLightSource* light = ElementAs<ISVGFilterLightSource>(children->NodeAt(i)))
      return RefPtr<ISVGFilterLightSource>(light);
  }
  return nullptr;
}

TSVGAttrDataType TSVGFilterLighting::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "surfaceScale" || aAttributeName == "kernelUnitLength") return adtNumber;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

// The surface normal at a pixel comes from its eight neighbours.
TSVGPoint TSVGFilterLighting::Reach(TFilterEvaluation&, ISVGRoot*) { return TSVGPoint{1, 1}; }

bool TSVGFilterLighting::Prepare(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer,
                                 TLightingSetup& aSetup) {
  if (!GetLightSource()) return false;
  if (!GetFilterInput(aEval, aRoot, GetInName(), aSetup.In)) return false;
  aSetup.RC = RenderContext(aRoot);
  if (!aSetup.RC) return false;
  TSVGColorSpace colorSpace = csSRGB;
  {
    TSVGRenderStateScope state(aRoot, {rspCSA});
    ApplySavedStyle(aRoot);
    RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
    const TSVGPaint lighting = csa->GetLightingColor();
    aSetup.Color = PaintAsColor(lighting, csa->GetColor(), SVGColorOpaqueWhite);
    colorSpace = csa->GetColorInterpolationFilters();
  }
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, colorSpace, aSetup.In->GetPremultiplied());
  if (!aOutBuffer) return false;
  // Every pixel of the input takes a surface normal from its eight
  // neighbours and lights it; a point or spot light also works out the
  // direction to the light (and the cone) at each pixel, and a specular
  // one raises the result to its exponent. A result not placed as the
  // input is (another subregion) is copied out once more.
  constexpr double kDistantWork = 4;
  constexpr double kPositionedWork = 14;
  const double pixels = BufferPixels(*aSetup.In);
  const bool distant = dynamic_cast<ISVGFilterDistantLight*>(GetLightSource().get()) != nullptr;
  const double moved = aSetup.In->GetAbsRect() == aOutBuffer->GetAbsRect() ? 0 : pixels;
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), pixels * (distant ? kDistantWork : kPositionedWork) + moved,
                   {aSetup.In.get()}))
    return false;
  if (aOutBuffer->GetColorSpace() == csLinear) aSetup.Color = SRGBColorToLinear(aSetup.Color);
  aSetup.SurfaceScale =
      SurfaceScaleAttribute() * ScaleHypot(TSVGMatrix::Multiply(aRoot->GetCTM(), aSetup.RC->GetMatrix()));
  return true;
}

TSVGPoint3D TSVGFilterLighting::LightPosition(TFilterEvaluation& aEval, ISVGRoot* aRoot, ISVGBuffer* aIn, double aX, double aY, double aZ) {
  TSVGPoint3D position{aX, aY, aZ};
  if (aEval.PrimitiveUnits() == ouObjectBoundingBox) {
    const TSVGRect box = aEval.ObjectBBox();
    const double width = box.GetWidth();
    const double height = box.GetHeight();
    position = TSVGPoint3D{box.Left + aX * width, box.Top + aY * height,
                           aZ * std::sqrt((width * width + height * height) / 2)};
  }
  // User-space positions go through the full matrix, which already holds
  // the offset of a viewBox that does not start at the origin.
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  const TSVGMatrix matrix =
      rc ? TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix()) : aRoot->GetCTM();
  position = TransformPoint(position, matrix);
  // The context's pixels are those of the current render buffer; the
  // kernel counts from the input's first pixel.
  if (RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB()) {
    const TSVGRect inRect = aIn->GetAbsRect();
    const TSVGRect targetRect = target->GetAbsRect();
    position.X -= inRect.Left - targetRect.Left;
    position.Y -= inRect.Top - targetRect.Top;
  }
  return position;
}

// TSVGFilterDiffuseLighting

void TSVGFilterDiffuseLighting::AfterConstruction() {
  TSVGFilterLighting::AfterConstruction();
  SetElementType(elFeDiffuseLighting);
}

double TSVGFilterDiffuseLighting::GetDiffuseConstant() { return NumberAttribute("diffuseConstant", 1); }
void TSVGFilterDiffuseLighting::SetDiffuseConstant(double aValue) { SetNumberAttribute("diffuseConstant", aValue); }
void TSVGFilterDiffuseLighting::SetSurfaceScale(double aValue) { SetNumberAttribute("surfaceScale", aValue); }

TSVGAttrDataType TSVGFilterDiffuseLighting::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "diffuseConstant") return adtNumber;
  return TSVGFilterLighting::AttributeDataType(aAttributeName);
}

bool TSVGFilterDiffuseLighting::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                        RefPtr<ISVGBuffer>& aOutBuffer) {
  TLightingSetup s;
  if (!Prepare(aEval, aRoot, aSubRegion, aOutBuffer, s)) return false;
  RefPtr<ISVGFilterLightSource> light = GetLightSource();
  const double constant = GetDiffuseConstant();
  ISVGBuffer* in = s.In.get();
  ISVGBuffer* out = aOutBuffer.get();
  if (auto* distant = dynamic_cast<ISVGFilterDistantLight*>(light.get()))
    return s.RC->FilterDistantDiffuseLighting(in, out, s.SurfaceScale, constant, distant->GetAzimuth(),
                                              distant->GetElevation(), s.Color);
  if (auto* point = dynamic_cast<ISVGFilterPointLight*>(light.get()))
    return s.RC->FilterPointDiffuseLighting(in, out, s.SurfaceScale, constant,
                                            LightPosition(aEval, aRoot, in, point->GetX(), point->GetY(), point->GetZ()),
                                            s.Color);
  if (auto* spot = dynamic_cast<TSVGFilterSpotLight*>(light.get()))
    return s.RC->FilterSpotDiffuseLighting(
        in, out, s.SurfaceScale, constant, LightPosition(aEval, aRoot, in, spot->GetX(), spot->GetY(), spot->GetZ()),
        LightPosition(aEval, aRoot, in, spot->GetPointsAtX(), spot->GetPointsAtY(), spot->GetPointsAtZ()),
        SpotExponent(*spot), ConeAngle(*spot), s.Color);
  return false;
}

// TSVGFilterSpecularLighting

void TSVGFilterSpecularLighting::AfterConstruction() {
  TSVGFilterLighting::AfterConstruction();
  SetElementType(elFeSpecularLighting);
}

double TSVGFilterSpecularLighting::GetSpecularConstant() { return NumberAttribute("specularConstant", 1); }
double TSVGFilterSpecularLighting::GetSpecularExponent() { return NumberAttribute("specularExponent", 1); }
void TSVGFilterSpecularLighting::SetSpecularConstant(double aValue) { SetNumberAttribute("specularConstant", aValue); }
void TSVGFilterSpecularLighting::SetSpecularExponent(double aValue) { SetNumberAttribute("specularExponent", aValue); }
void TSVGFilterSpecularLighting::SetSurfaceScale(double aValue) { SetNumberAttribute("surfaceScale", aValue); }

TSVGAttrDataType TSVGFilterSpecularLighting::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "specularConstant" || aAttributeName == "specularExponent") return adtNumber;
  return TSVGFilterLighting::AttributeDataType(aAttributeName);
}

bool TSVGFilterSpecularLighting::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                         RefPtr<ISVGBuffer>& aOutBuffer) {
  const double exponent = GetSpecularExponent();
  TLightingSetup s;
  if (!Prepare(aEval, aRoot, aSubRegion, aOutBuffer, s)) return false;
  // Outside the exponent's meaningful range the result is transparent;
  // later primitives still read it.
  if (!(exponent >= 1 && exponent <= 128)) return SVGFilterTransparent(s.RC.get(), aOutBuffer.get());
  RefPtr<ISVGFilterLightSource> light = GetLightSource();
  const double constant = GetSpecularConstant();
  // The root's own scale applies once more to distant and spot lights.
  const double rootScale = aRoot->GetScaleHypot();
  ISVGBuffer* in = s.In.get();
  ISVGBuffer* out = aOutBuffer.get();
  if (auto* distant = dynamic_cast<ISVGFilterDistantLight*>(light.get()))
    return s.RC->FilterDistantSpecularLighting(in, out, s.SurfaceScale * rootScale, constant, exponent,
                                               distant->GetAzimuth(), distant->GetElevation(), s.Color);
  if (auto* point = dynamic_cast<ISVGFilterPointLight*>(light.get()))
    return s.RC->FilterPointSpecularLighting(in, out, s.SurfaceScale, constant, exponent,
                                             LightPosition(aEval, aRoot, in, point->GetX(), point->GetY(), point->GetZ()),
                                             s.Color);
  if (auto* spot = dynamic_cast<TSVGFilterSpotLight*>(light.get()))
    return s.RC->FilterSpotSpecularLighting(
        in, out, s.SurfaceScale * rootScale, constant, exponent,
        LightPosition(aEval, aRoot, in, spot->GetX(), spot->GetY(), spot->GetZ()),
        LightPosition(aEval, aRoot, in, spot->GetPointsAtX(), spot->GetPointsAtY(), spot->GetPointsAtZ()),
        SpotExponent(*spot), ConeAngle(*spot), s.Color);
  return false;
}

}  // namespace vekt
