#pragma once
// Path data of the canvas back end: the geometry is kept in a toolkit path,
// which the canvas context draws directly, while the engine's path
// algorithms read the same points back through an iterator.

#include "Common/Render/PathData.h"
#include "platform/fmx/PathData.h"

namespace vekt {

struct ISVGPathDataFMX : virtual ISVGPathData {
  virtual platform::fmx::TPathData& GetData() = 0;
};

class TSVGPathDataFMX : public TSVGPathData, public virtual ISVGPathDataFMX {
 public:
  TSVGPathDataFMX() = default;
  explicit TSVGPathDataFMX(const platform::fmx::TPathData& aPath);

  platform::fmx::TPathData& GetData() override { return FData; }
  bool GetIsClosed() override;
  uint32_t GetCount() override;
  RefPtr<TSVGPathData> CreatePathData() override;
  RefPtr<TSVGPathData> CreatePathData(const TSVGMatrix& aMatrix) override;
  RefPtr<ISVGPathData> CreateCopy() override;
  RefPtr<ISVGPathDataIterator> CreateIterator() override;
  // From another canvas path the points are copied; from any other path
  // data this one is cleared and takes its points through its iterator.
  void Assign(IInterface* Source) override;
  void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) override;
  void MoveTo(const TSVGPoint& aP) override;
  void CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) override;
  void LineTo(const TSVGPoint& aP) override;
  // Adds a close point only when aClosed.
  void ClosePath(bool aClosed) override;
  void Clear() override;
  void ApplyMatrix(const TSVGMatrix& aMatrix) override;
  // The geometry's bounds (curves, not their control points); undefined
  // for an empty path.
  TSVGRect GetBounds() override;
  // Every point but close points under the matrix, control points
  // included; (0, 0, 0, 0) for an empty path.
  TSVGRect GetBounds(const TSVGMatrix& aMatrix) override;
  // Appends the points of any path data, read through its iterator, and
  // keeps the point count and end points in step.
  void AddPathData(ISVGPathData* aPathData) override;
  void AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) override;

 private:
  void Append(ISVGPathData* aPathData, const TSVGMatrix* aMatrix);

  platform::fmx::TPathData FData;
};

class TSVGPathDataIteratorFMX : public TInterfacedObject, public virtual ISVGPathDataIterator {
 public:
  // The path is not owned; the iterator holds the path data that owns it.
  TSVGPathDataIteratorFMX(ISVGPathData* aOwner, const platform::fmx::TPathData& aPath)
      : FOwner(aOwner), FPathData(aPath) {}
  bool GetIsLastPoint() override { return FIndex >= FPathData.Count(); }
  void Rewind() override { FIndex = 0; }
  bool NextPoint(TSVGPathPoint& aPathPoint) override;

 private:
  RefPtr<ISVGPathData> FOwner;
  const platform::fmx::TPathData& FPathData;
  size_t FIndex = 0;
};

class TSVGPathDataListFMX : public TSVGPathDataList {
 public:
  RefPtr<ISVGPathData> CreatePathData() override;
  RefPtr<ISVGPathDataList> CreatePathDataList() override;
  RefPtr<ISVGPathDataList> CreateCopy() override;
};

}  // namespace vekt
