#pragma once
// The gradient paint servers (linearGradient, radialGradient) and their
// stops.
//
// A gradient answers a fill or stroke that names it with a brush for the
// painted object's bounding box. Whatever it does not carry itself
// (coordinates, units, transform, spread method, stops) it takes from the
// gradients its href chain names (see HRefChain.h). A gradient whose
// geometry is degenerate (equal end points, zero radius) paints its last
// stop's colour. A gradient without stops gives no brush: the paint's
// fallback colour is used, and without one nothing is painted.
//
// A gradient keeps the colour, opacity and offset it read from each stop
// while the stops' computed styles stay the same and its chain is not made
// again; so painting many shapes with one gradient reads its stops once.

#include <memory>
#include <string>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Elements/ElementCore.h"
#include "Common/PaintServers/HRefChain.h"

namespace vekt {

class TSVGGradientStop : public TSVGElement, public virtual ISVGGradientStop {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;

  // The offset in 0..1: a percentage is divided by 100, any other unit
  // taken as the bare number; missing or invalid gives 0.
  double GetOffset() override;
  void SetOffset(double aValue) override;

  // Makes the stop's own computed style current.
  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  // A changed offset drops the saved style too, which is what gradients
  // check their kept stops by.
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;
};

class TSVGGradient : public TSVGElement, public virtual ISVGGradient, public TSVGChainedServer {
 public:
  using TSVGElement::TSVGElement;

  TSVGIri GetHRef() override;
  void SetHRef(const TSVGIri& aValue) override;
  // The attribute on this gradient or, failing that, on the first gradient
  // of the chain that has it.
  RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) override;
  // The stops of the first gradient of the chain that has child elements.
  std::vector<RefPtr<ISVGGradientStop>> GetRefList(ISVGRoot* aRoot) override;
  TSVGTransformList GetRefGradientTransform(ISVGRoot* aRoot) override;
  TSVGObjectUnits GetRefGradientUnits(ISVGRoot* aRoot) override;
  TSVGSpreadMethod GetRefSpreadMethod(ISVGRoot* aRoot) override;

  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // Also prepares the stops the chain lends.
  void SMILAnimationPrepare() override;

  TSVGHRefLink& Link() override { return FGradient; }
  bool AcceptsLink(ISVGElement* aElement) override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

  // The chain's attribute of that name and type; null when none has it.
  RefPtr<ISVGAttribute> RefAttribute(ISVGRoot* aRoot, const std::string& aName, TSVGAttrDataType aType);
  TSVGDimension RefDimension(ISVGRoot* aRoot, const std::string& aName, const TSVGDimension& aDefault);
  // Resolves coordinates in the chain's units: against the unit box for
  // bounding-box units, against the current viewport otherwise. aAxes
  // holds 'x', 'y' or 'l' (length) for each dimension.
  std::vector<double> ResolveCoordinates(ISVGRoot* aRoot, const std::vector<TSVGDimension>& aDims,
                                         const char* aAxes);
  // Bounds, transform, units, spread method, colour space and stops of a
  // new brush; False for a gradient without stops.
  bool SetUpBrush(ISVGRoot* aRoot, ISVGGradientBrush* aBrush, const TSVGRect& aBounds);
  // The brush of a degenerate gradient: the last stop's colour with its
  // stop-opacity.
  RefPtr<ISVGBrush> CreateBrushFromLastPoint(ISVGRoot* aRoot);

 private:
  // The stops' points as last read (colour, stop-opacity, offset), with
  // the chain and the stops' saved styles they were read from.
  struct TStopRead {
    RefPtr<ISVGGradientStop> Stop;
    // The stop as an element of ours; null for another kind, which is
    // read again every time.
    TSVGElement* Element = nullptr;
    std::weak_ptr<TSVGStyleAttributeRec> Style;
  };
  struct TStopPoints {
    uint32_t ChainStamp = 0;
    std::vector<TStopRead> Stops;
    std::vector<TSVGGradientPoint> Points;
  };
  // The points of the chain's stops, read again when they may differ.
  const std::vector<TSVGGradientPoint>& StopPoints(ISVGRoot* aRoot);
  bool StopPointsCurrent(ISVGRoot* aRoot);

  TSVGHRefLink FGradient{*this, *this};
  std::unique_ptr<TStopPoints> FStopPoints;
};

class TSVGLinearGradient : public TSVGGradient, public virtual ISVGLinearGradient {
 public:
  using TSVGGradient::TSVGGradient;
  void AfterConstruction() override;

  TSVGDimension GetRefX1(ISVGRoot* aRoot) override;
  TSVGDimension GetRefX2(ISVGRoot* aRoot) override;
  TSVGDimension GetRefY1(ISVGRoot* aRoot) override;
  TSVGDimension GetRefY2(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  RefPtr<ISVGBrush> CreateBrush(ISVGRoot* aRoot, const TSVGRect& aBounds) override;
};

class TSVGRadialGradient : public TSVGGradient, public virtual ISVGRadialGradient {
 public:
  using TSVGGradient::TSVGGradient;
  void AfterConstruction() override;

  TSVGDimension GetRefCX(ISVGRoot* aRoot) override;
  TSVGDimension GetRefCY(ISVGRoot* aRoot) override;
  // fx and fy default to the value cx and cy take.
  TSVGDimension GetRefFocalX(ISVGRoot* aRoot) override;
  TSVGDimension GetRefFocalY(ISVGRoot* aRoot) override;
  TSVGDimension GetRefR(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  RefPtr<ISVGBrush> CreateBrush(ISVGRoot* aRoot, const TSVGRect& aBounds) override;
};

}  // namespace vekt
