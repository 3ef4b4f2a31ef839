#pragma once
// Back-end independent paints: solid colours, linear and radial gradients
// and bitmap patterns. The element tree builds them; every render context
// turns them into its own paint objects, telling the kinds apart by the
// brush type (GetBrushType) or the brush interface they support.

#include <vector>

#include "Common/Core/IntfRender.h"
#include "Common/Core/PaintRecords.h"

namespace vekt {

class TSVGBaseBrush : public TInterfacedObject, public virtual ISVGBrush {
 public:
  TSVGBaseBrush() = default;

  TSVGBrushKind GetKind() override { return FKind; }
  void SetKind(TSVGBrushKind aKind) override { FKind = aKind; }
  // A new brush of this brush's class holding a copy of its settings.
  RefPtr<ISVGBrush> CreateCopy() override;
  // Copies what this brush's class shares with the source, read through the
  // brush interfaces the source supports (so a back end's own brushes can
  // be copied too); any brush contributes at least the kind.
  void Assign(IInterface* Source) override;

 protected:
  // An empty brush of the same class, for CreateCopy.
  virtual RefPtr<TSVGBaseBrush> NewInstance() { return MakeRef<TSVGBaseBrush>(); }

  TSVGBrushKind FKind = bkNone;
};

class TSVGSolidBrush : public TSVGBaseBrush, public virtual ISVGSolidBrush {
 public:
  explicit TSVGSolidBrush(TAlphaColor aColor);

  TSVGBrushType GetBrushType() override { return btSolid; }
  TAlphaColor GetColor() override { return FColor; }
  void SetColor(uint32_t aColor) override { FColor = aColor; }
  void Assign(IInterface* Source) override;

 protected:
  RefPtr<TSVGBaseBrush> NewInstance() override { return MakeRef<TSVGSolidBrush>(FColor); }

  TAlphaColor FColor;
};

class TSVGGradientBrush : public TSVGBaseBrush, public virtual ISVGGradientBrush {
 public:
  TSVGGradientBrush();

  TSVGBrushType GetBrushType() override { return btGradient; }
  TSVGRect GetBounds() override { return FBounds; }
  TSVGMatrix GetTransform() override { return FTransform; }
  TSVGObjectUnits GetUnits() override { return FUnits; }
  // The stop list itself; the gradient element fills it.
  const std::vector<TSVGGradientPoint>& GetPoints() override { return FPoints; }
  std::vector<TSVGGradientPoint>& Points() { return FPoints; }
  TSVGSpreadMethod GetSpreadMethod() override { return FSpreadMethod; }
  TSVGColorSpace GetColorInterpolation() override { return FColorInterpolation; }
  void SetBounds(const TSVGRect& aBounds) override { FBounds = aBounds; }
  void SetTransform(const TSVGMatrix& aTransform) override { FTransform = aTransform; }
  void SetUnits(TSVGObjectUnits aUnits) override { FUnits = aUnits; }
  void SetSpreadMethod(TSVGSpreadMethod aSpreadMethod) override { FSpreadMethod = aSpreadMethod; }
  void SetColorInterpolation(TSVGColorSpace aColorSpace) override { FColorInterpolation = aColorSpace; }

  // Fixes the offsets the colour lookup uses: clamped to 0..1 and never
  // decreasing along the list.
  void PreparePoints() override;
  // The ARGB colour at aOffset (clamped to 0..1), interpolated between the
  // stops around it in sRGB or in linear light. Fewer than two stops give
  // transparent black.
  TAlphaColor InterpolateColor(double aOffset, TSVGColorSpace aColorSpace) override;
  // The stops, transform, units, spread method and colour space (the bounds belong to the
  // use of a brush, not to the gradient).
  void Assign(IInterface* Source) override;

 protected:
  RefPtr<TSVGBaseBrush> NewInstance() override { return MakeRef<TSVGGradientBrush>(); }

  std::vector<TSVGGradientPoint> FPoints;
  TSVGRect FBounds;
  TSVGMatrix FTransform;
  TSVGObjectUnits FUnits = ouObjectBoundingBox;
  TSVGSpreadMethod FSpreadMethod = smPad;
  TSVGColorSpace FColorInterpolation = csSRGB;
};

class TSVGLinGradBrush : public TSVGGradientBrush, public virtual ISVGLinGradBrush {
 public:
  TSVGLinGradBrush() = default;

  TSVGBrushType GetBrushType() override { return btLinearGradient; }
  double GetX1() override { return FX1; }
  double GetY1() override { return FY1; }
  double GetX2() override { return FX2; }
  double GetY2() override { return FY2; }
  void SetX1(double aValue) override { FX1 = aValue; }
  void SetY1(double aValue) override { FY1 = aValue; }
  void SetX2(double aValue) override { FX2 = aValue; }
  void SetY2(double aValue) override { FY2 = aValue; }
  void Assign(IInterface* Source) override;

 protected:
  RefPtr<TSVGBaseBrush> NewInstance() override { return MakeRef<TSVGLinGradBrush>(); }

  double FX1 = 0;
  double FY1 = 0;
  double FX2 = 0;
  double FY2 = 0;
};

// End circle (Cx, Cy, R) and focal point (Fx, Fy).
class TSVGRadGradBrush : public TSVGGradientBrush, public virtual ISVGRadGradBrush {
 public:
  TSVGRadGradBrush() = default;

  TSVGBrushType GetBrushType() override { return btRadialGradient; }
  double GetCx() override { return FCx; }
  double GetCy() override { return FCy; }
  double GetR() override { return FR; }
  double GetFx() override { return FFx; }
  double GetFy() override { return FFy; }
  void SetCx(double aValue) override { FCx = aValue; }
  void SetCy(double aValue) override { FCy = aValue; }
  void SetR(double aValue) override { FR = aValue; }
  void SetFx(double aValue) override { FFx = aValue; }
  void SetFy(double aValue) override { FFy = aValue; }
  void Assign(IInterface* Source) override;

 protected:
  RefPtr<TSVGBaseBrush> NewInstance() override { return MakeRef<TSVGRadGradBrush>(); }

  double FCx = 0;
  double FCy = 0;
  double FR = 0;
  double FFx = 0;
  double FFy = 0;
};

// A bitmap pattern; the kind stays bkNone unless the creator sets it.
class TSVGBitmapBrush : public TSVGBaseBrush, public virtual ISVGBitmapBrush {
 public:
  explicit TSVGBitmapBrush(ISVGBitmap* aBitmap);
  TSVGBitmapBrush(ISVGBitmap* aBitmap, const TSVGMatrix& aTransform);

  TSVGBrushType GetBrushType() override { return btBitmap; }
  RefPtr<ISVGBitmap> GetBitmap() override { return FBitmap; }
  TSVGMatrix GetTransform() override { return FTransform; }
  void SetBitmap(ISVGBitmap* aBitmap) override { FBitmap = aBitmap; }
  void SetTransform(const TSVGMatrix& aTransform) override { FTransform = aTransform; }
  // The transform and the bitmap (shared, not duplicated), so a copy paints
  // the same pattern.
  void Assign(IInterface* Source) override;

 protected:
  RefPtr<TSVGBaseBrush> NewInstance() override { return MakeRef<TSVGBitmapBrush>(nullptr); }

  RefPtr<ISVGBitmap> FBitmap;
  TSVGMatrix FTransform;
};

}  // namespace vekt
