#pragma once
// Path geometry as handed between the element tree, the path utilities and
// the back ends: a path, a list of paths, an iterator over flattened points
// and a sink that receives drawing commands.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Types.h"

namespace vekt {

class TSVGStringParser;

struct ISVGPathDataSink : virtual IInterface {
  virtual void BeginFigure() = 0;
  virtual void EndFigure() = 0;
  virtual void MoveTo(const TSVGPoint& aP) = 0;
  virtual void CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) = 0;
  virtual void LineTo(const TSVGPoint& aP) = 0;
  virtual void ClosePath(bool aClosed) = 0;
  virtual void AddQuadCurve(const TSVGPoint& aP1, const TSVGPoint& aCP, const TSVGPoint& aP2) = 0;
  virtual void AddArc(const TSVGPoint& aP1, const TSVGPoint& Radius, double aAngle,
                      bool aLargeFlag, bool aSweepFlag, const TSVGPoint& aP2) = 0;
};

struct ISVGPathDataIterator : virtual IInterface {
  virtual bool GetIsLastPoint() = 0;
  virtual void Rewind() = 0;
  virtual bool NextPoint(TSVGPathPoint& aPathPoint) = 0;
};

struct ISVGPathData : virtual IInterface {
  virtual uint32_t GetCount() = 0;
  virtual TSVGPoint GetFirstPoint() = 0;
  virtual TSVGPoint GetLastPoint() = 0;
  virtual std::string GetSVGPathString() = 0;
  virtual void AddPathData(ISVGPathData* aPathData) = 0;
  virtual void AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) = 0;
  virtual void AddRectangle(const TSVGRect& aRect, double aXRadius, double aYRadius,
                            TSVGCorners aCorners, TSVGCornerType aCornerType) = 0;
  virtual void ApplyMatrix(const TSVGMatrix& aMatrix) = 0;
  virtual void Assign(IInterface* Source) = 0;
  virtual void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) = 0;
  virtual void CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint,
                               TSVGPoint& aTangent) = 0;
  virtual void Clear() = 0;
  virtual RefPtr<ISVGPathData> CreateCopy() = 0;
  virtual RefPtr<ISVGPathDataIterator> CreateIterator() = 0;
  virtual TSVGRect GetBounds() = 0;
  virtual TSVGRect GetBounds(const TSVGMatrix& aMatrix) = 0;
  virtual double GetPathLength() = 0;
  virtual double GetPathLength(const TSVGMatrix& aMatrix) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsRect(TSVGRect& aRect) = 0;
  virtual void ParseSVGPathString(std::string_view aPathString) = 0;
  // Winding count of the point under the fill rule (0 = outside).
  virtual int PtInPath(const TSVGPoint& aP, TSVGFillRule aFillRule) = 0;
  virtual bool PtInStroke(const TSVGPoint& aP, double aD) = 0;
  // This path itself as the form the back end aKind draws (the kind and
  // form SVGPathInForm is given), null when it has another form: a back
  // end's own paths answer with one call, where a cast to the form walks
  // the interfaces' virtual bases at every draw.
  virtual void* OwnForm(const void* aKind) noexcept {
    (void)aKind;
    return nullptr;
  }
};

struct ISVGPathDataList : virtual IInterface {
  virtual RefPtr<ISVGPathData> GetItem(int aIndex) = 0;
  virtual int GetCount() = 0;
  virtual TSVGRect GetBounds() = 0;
  virtual TSVGPoint GetFirstPoint() = 0;
  virtual TSVGPoint GetLastPoint() = 0;
  virtual double GetPathLength() = 0;
  virtual double GetPathLength(const TSVGMatrix& aMatrix) = 0;
  virtual void Assign(IInterface* Source) = 0;
  virtual void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) = 0;
  virtual void Add(ISVGPathData* aPathData) = 0;
  virtual void Insert(int aIndex, ISVGPathData* aPathData) = 0;
  virtual void CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint,
                               TSVGPoint& aTangent) = 0;
  virtual void Clear() = 0;
  virtual RefPtr<ISVGPathDataList> CreateCopy() = 0;
  virtual RefPtr<ISVGPathData> CreatePathData() = 0;
  virtual RefPtr<ISVGPathDataList> CreatePathDataList() = 0;
  virtual void ParseSVGPathString(std::string_view aValue) = 0;
  virtual void ParseSVGPolygonString(std::string_view aValue, bool aClose) = 0;
  virtual void SetItem(int aIndex, ISVGPathData* Value) = 0;
};

// Path data kept as a list of path points.
struct ISVGPathDataUtil : virtual ISVGPathData {
  virtual const std::vector<TSVGPathPoint>& GetData() = 0;
};

// Path data kept as SVG path text.
struct ISVGPathDataString : virtual ISVGPathData {
  virtual TSVGStringParser& GetData() = 0;
};

}  // namespace vekt
