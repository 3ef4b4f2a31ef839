#pragma once
// The basic shapes rect, circle and ellipse. They build no path data: the
// resolved geometry goes to the render context's own rectangle, circle and
// ellipse primitives, inside the fill and stroke set-up of the root's paint
// servers. Geometry attributes are re-read on every paint, hit test and
// bounding-box request; an absent or invalid attribute takes its default.
//
// Sizes that SVG calls errors are not drawn: a negative width, height or
// radius makes the shape empty (nothing painted, no box, no hit), and a
// negative corner radius of a rect counts as auto.

#include <string>
#include <vector>

#include "Common/Elements/Objects.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

class TSVGRectangle : public TSVGShape, public virtual ISVGRect {
 public:
  using TSVGShape::TSVGShape;
  void AfterConstruction() override;

  // ISVGRect: x, y, width, height default to 0; rx, ry to undefined (auto).
  TSVGDimension GetHeight() override;
  TSVGDimension GetRx() override;
  TSVGDimension GetRY() override;
  TSVGDimension GetWidth() override;
  TSVGDimension GetX() override;
  TSVGDimension GetY() override;
  void SetHeight(const TSVGDimension& aValue) override;
  void SetRx(const TSVGDimension& aValue) override;
  void SetRY(const TSVGDimension& aValue) override;
  void SetWidth(const TSVGDimension& aValue) override;
  void SetX(const TSVGDimension& aValue) override;
  void SetY(const TSVGDimension& aValue) override;

  // Empty with a zero width or height unless animated, and with a negative
  // one always.
  bool IsEmpty(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // The rectangle (radii ignored), grown by half the stroke width when the
  // stroke is asked for and painted; undefined without biFill.
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  // The same rectangle's corners under the root's matrix.
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  // Half-open (right and bottom edges outside); square corners.
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;

  // The geometry and corner radii the last paint resolved.
  const TSVGRect& GetBoundsRect() const { return FBoundsRect; }
  double GetRadX() const { return FRadX; }
  double GetRadY() const { return FRadY; }

 private:
  TSVGRect CalcRect(ISVGRoot* aRoot);
  // Corner radii: auto rules, then each clamped to half its side.
  void CalcRadii(ISVGRoot* aRoot);

  TSVGRect FBoundsRect = TSVGRect::CreateZero();
  double FRadX = 0;
  double FRadY = 0;
};

class TSVGCircle : public TSVGShape, public virtual ISVGCircle {
 public:
  using TSVGShape::TSVGShape;
  void AfterConstruction() override;

  // ISVGCircle: cx, cy, r default to 0.
  TSVGDimension GetCX() override;
  TSVGDimension GetCY() override;
  TSVGDimension GetR() override;
  void SetCX(const TSVGDimension& aValue) override;
  void SetCY(const TSVGDimension& aValue) override;
  void SetR(const TSVGDimension& aValue) override;

  bool IsEmpty(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  // The tight bounds of the transformed circle.
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;

  void PaintFill(ISVGRenderContext* aRenderContext);
  void PaintStroke(ISVGRenderContext* aRenderContext);

  const TSVGRect& GetBoundsRect() const { return FBoundsRect; }

 private:
  void Resolve(ISVGRoot* aRoot, double& aCX, double& aCY, double& aR);

  double FCX = 0;
  double FCY = 0;
  double FRadius = 0;
  TSVGRect FBoundsRect = TSVGRect::CreateZero();
};

class TSVGEllipse : public TSVGShape, public virtual ISVGEllipse {
 public:
  using TSVGShape::TSVGShape;
  void AfterConstruction() override;

  // ISVGEllipse: cx, cy, rx, ry default to 0.
  TSVGDimension GetCX() override;
  TSVGDimension GetCY() override;
  TSVGDimension GetRx() override;
  TSVGDimension GetRY() override;
  void SetCX(const TSVGDimension& aValue) override;
  void SetCY(const TSVGDimension& aValue) override;
  void SetRx(const TSVGDimension& aValue) override;
  void SetRY(const TSVGDimension& aValue) override;

  bool IsEmpty(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  // Between the ellipses grown and shrunk by half the stroke width; a
  // stroke at least as wide as the ellipse leaves no hole.
  bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;

  void PaintFill(ISVGRenderContext* aRenderContext);
  void PaintStroke(ISVGRenderContext* aRenderContext);

  const TSVGRect& GetBoundsRect() const { return FBoundsRect; }

 private:
  void Resolve(ISVGRoot* aRoot, double& aCX, double& aCY, double& aRX, double& aRY);

  double FCX = 0;
  double FCY = 0;
  double FRadX = 0;
  double FRadY = 0;
  TSVGRect FBoundsRect = TSVGRect::CreateZero();
};

// Binds the rect, circle and ellipse tags of the SVG namespace in aBindings
// to their classes (the document's tag registry calls this once).
void SVGBindShapeClasses(std::vector<platform::xml::TNodeClassInfo>& aBindings);

}  // namespace vekt
