#pragma once
// Path geometry handed to render contexts. TSVGPathData keeps the
// bookkeeping every path needs (point count, first and last point, cached
// flattening and length) and reduces quadratic curves, SVG arcs and rounded
// rectangles to cubics; subclasses store the geometry (the point-list path
// in PathDataUtil.h, back-end paths elsewhere). TSVGPathDataList holds one
// path per subpath group.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfPathData.h"
#include "platform/rtl/Flattening.h"

namespace vekt {

// The cubics that replace one SVG arc (endpoint parameterisation). An arc
// becomes at most five cubics of up to a quarter turn each; Points[i] holds
// the first control point, the second control point and the end point of
// cubic i. Degenerate arcs give no segment (equal end points) or a line
// (a zero radius, or input that does not yield a finite ellipse).
struct TSVGArcCubics {
  enum TKind : uint8_t { akNone, akLine, akCubics };
  static constexpr int kMaxCubics = 5;

  TKind Kind = akNone;
  int Count = 0;
  TSVGPoint Points[kMaxCubics][3];
};

// aAngle is the x-axis rotation in degrees.
void SVGArcToCubics(const TSVGPoint& aP1, const TSVGPoint& aRadius, double aAngle, bool aLargeFlag,
                    bool aSweepFlag, const TSVGPoint& aP2, TSVGArcCubics& aResult) noexcept;

// The cubics of an elliptical arc around aCentre with the radii aRadius,
// from aStartAngle sweeping aSweepAngle (degrees), each point transformed by
// aMatrix. The arc's own start point is not included.
void SVGArcPartToCubics(const TSVGPoint& aCentre, const TSVGPoint& aRadius, double aStartAngle,
                        double aSweepAngle, const TSVGMatrix& aMatrix, TSVGArcCubics& aResult) noexcept;

using TSVGPolygonList = std::vector<TSVGPolygon>;

class TSVGPathData : public TInterfacedObject,
                     public virtual ISVGPathDataSink,
                     public virtual ISVGPathData {
 public:
  // Flattening keeps each curve within this fraction of the flatness from
  // the true curve, with at most kMaxCurveSegments chords per curve.
  static constexpr double kFlattenToleranceFactor = 0.01;
  static constexpr int kMaxCurveSegments = platform::rtl::kMaxCurveChords;
  // Once a flattening holds this many points, further curves contribute
  // only their end points, so hostile paths cannot exhaust memory.
  static constexpr size_t kMaxFlattenedPoints = size_t{1} << 22;

  TSVGPathData();
  ~TSVGPathData() override;
  TSVGPathData(const TSVGPathData&) = delete;
  TSVGPathData& operator=(const TSVGPathData&) = delete;

  virtual bool GetIsClosed() = 0;
  uint32_t GetCount() override;
  // A new empty path of the same class / a transformed copy of this path.
  virtual RefPtr<TSVGPathData> CreatePathData() = 0;
  virtual RefPtr<TSVGPathData> CreatePathData(const TSVGMatrix& aMatrix) = 0;
  virtual void ArcSvgTo(const TSVGPoint& aP1, const TSVGPoint& Radius, double aAngle, bool aLargeFlag,
                        bool aSweepFlag, const TSVGPoint& aP2);
  void Assign(IInterface* Source) override;
  void BeginFigure() override;
  void EndFigure() override;
  void MoveTo(const TSVGPoint& aP) override;
  void CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) override;
  void LineTo(const TSVGPoint& aP) override;
  void ClosePath(bool aClosed) override;
  void AddQuadCurve(const TSVGPoint& aP1, const TSVGPoint& aCP, const TSVGPoint& aP2) override;
  void AddArc(const TSVGPoint& aP1, const TSVGPoint& Radius, double aAngle, bool aLargeFlag, bool aSweepFlag,
              const TSVGPoint& aP2) override;
  void AddRectangle(const TSVGRect& aRect, double aXRadius, double aYRadius, TSVGCorners aCorners,
                    TSVGCornerType aCornerType) override;
  void ApplyMatrix(const TSVGMatrix& aMatrix) override;
  TSVGRect GetBounds() override;
  TSVGRect GetBounds(const TSVGMatrix& aMatrix) override;
  double GetPathLength() override;
  double GetPathLength(const TSVGMatrix& aMatrix) override;
  virtual void ApplyPathData();
  void AddPathData(ISVGPathData* aPathData) override;
  void AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) override;
  void CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint, TSVGPoint& aTangent) override;

  // Replays entries through the sink operations (a curve takes three
  // entries, a close entry closes the figure).
  void AddPoints(std::span<const TSVGPathPoint> aPoints);
  void AddPoints(std::span<const TSVGPathPoint> aPoints, const TSVGMatrix& aMatrix);
  bool IsEmpty() override;
  TSVGPoint GetFirstPoint() override;
  TSVGPoint GetLastPoint() override;
  void Recalc();
  void SetRecalcPathLength(bool aValue) { FRecalcPathLength = aValue; }
  bool IsRect(TSVGRect& aRect) override;
  // The cached flattening (flatness 0.25), built on first use.
  const TSVGPolygonList& GetPolygonList();
  // Rebuilds the cached flattening: one polygon per figure; a closing edge
  // back to the figure's start is not part of its polygon.
  void Flatten(double Flatness);
  int PtInPath(const TSVGPoint& aP, TSVGFillRule aFillRule) override;
  // A copy of this path in the form another back end draws, made when a
  // context of that back end draws this path and kept so that drawing it
  // again does not convert it again. aKind tells the back ends apart (the
  // address of a constant each back end keeps); the copies go when the path
  // changes.
  RefPtr<IInterface> GetConversion(const void* aKind) const;
  void SetConversion(const void* aKind, RefPtr<IInterface> aConversion);
  bool PtInStroke(const TSVGPoint& aP, double aD) override;
  std::string GetSVGPathString() override;
  void ParseSVGPathString(std::string_view aPathString) override;

 protected:
  // Direct access to stored entries for the internal loops; a subclass that
  // keeps its geometry as path points returns true and sets aEntries. The
  // others are read once through their iterator.
  virtual bool GetEntries(std::span<const TSVGPathPoint>& aEntries);
  std::span<const TSVGPathPoint> EntriesOrCopy(std::vector<TSVGPathPoint>& aBuffer);
  // Marks every cache stale and drops the polygons.
  void InvalidateCaches();
  void AddArcSvgPart(const TSVGPoint& aCentre, const TSVGPoint& aRadius, double aStartAngle, double aSweepAngle,
                     const TSVGMatrix& aMatrix);

  double FPathLength = 0;
  TSVGPoint FFirstPoint;
  TSVGPoint FLastPoint;
  bool FRecalcBounds = true;
  bool FRecalcPathLength = true;
  std::unique_ptr<TSVGPolygonList> FPolygonList;
  uint32_t FPointCount = 0;
  // The length under one non-identity matrix, valid only for that matrix;
  // made on first use (text on a path, motion), null while stale.
  struct TTransformedLength {
    double Length = 0;
    TSVGMatrix Matrix;
  };
  std::unique_ptr<TTransformedLength> FTransformedLength;

 private:
  struct TConversion {
    const void* Kind;
    RefPtr<IInterface> Data;
  };
  // One entry per back end that drew this path: a handful at most.
  std::vector<TConversion> FConversions;
};

// aPathData in the form a back end draws (TForm): the path itself when it
// has that form, else the copy aConvert makes from it. The copy is kept on
// the engine's own paths under aKind; a path of another library is
// converted again at each draw.
template <class TForm, class TConvert>
RefPtr<TForm> SVGPathInForm(ISVGPathData* aPathData, const void* aKind, const TConvert& aConvert) {
  if (!aPathData) return nullptr;
  if (void* own = aPathData->OwnForm(aKind)) return RefPtr<TForm>(static_cast<TForm*>(own));
  if (auto* own = dynamic_cast<TForm*>(aPathData)) return RefPtr<TForm>(own);
  auto* cached = dynamic_cast<TSVGPathData*>(aPathData);
  if (cached) {
    if (RefPtr<IInterface> kept = cached->GetConversion(aKind)) return RefPtr<TForm>(dynamic_cast<TForm*>(kept.get()));
  }
  RefPtr<TForm> form = aConvert(aPathData);
  if (cached && form) cached->SetConversion(aKind, RefPtr<IInterface>(form.get()));
  return form;
}

class TSVGPathDataList : public TInterfacedObject, public virtual ISVGPathDataList {
 public:
  TSVGPathDataList();
  ~TSVGPathDataList() override;
  TSVGPathDataList(const TSVGPathDataList&) = delete;
  TSVGPathDataList& operator=(const TSVGPathDataList&) = delete;

  void Assign(IInterface* Source) override;
  RefPtr<ISVGPathDataList> CreateCopy() override = 0;
  RefPtr<ISVGPathData> CreatePathData() override = 0;
  RefPtr<ISVGPathDataList> CreatePathDataList() override = 0;
  void ParseSVGPathString(std::string_view aValue) override;

  void Add(ISVGPathData* aPathData) override;
  void Insert(int aIndex, ISVGPathData* aPathData) override;
  RefPtr<ISVGPathData> GetItem(int aIndex) override;
  void SetItem(int aIndex, ISVGPathData* Value) override;
  int GetCount() override;
  void Clear() override;
  void ApplyMatrix(const TSVGMatrix& aMatrix);
  void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) override;
  TSVGRect GetBounds() override;
  TSVGPoint GetFirstPoint() override;
  TSVGPoint GetLastPoint() override;
  double GetPathLength() override;
  double GetPathLength(const TSVGMatrix& aMatrix) override;
  void CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint, TSVGPoint& aTangent) override;
  void ParseSVGPolygonString(std::string_view aValue, bool aClose) override;

 protected:
  // Raises EListError for an index outside 0..Count-1 (0..Count for Insert).
  void CheckIndex(int aIndex, int aCount) const;

  std::vector<RefPtr<ISVGPathData>> FList;
};

}  // namespace vekt
