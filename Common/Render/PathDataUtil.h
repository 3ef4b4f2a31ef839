#pragma once
// The engine's own path class: the geometry kept as a list of path points
// (move, line, three entries per cubic, close), with its own iterator; and
// the matching path list. Measurement and hit tests of every path
// (TSVGPathData) are implemented in PathDataUtil.cpp as well.

#include <span>
#include <vector>

#include "Common/Render/PathData.h"

namespace vekt {

class TSVGPathDataUtil : public TSVGPathData,
                         public virtual ISVGPathDataIterator,
                         public virtual ISVGPathDataUtil {
 public:
  // A close entry carries this point; readers skip it.
  static constexpr TSVGPoint kClosePoint = {65535, 65535};

  TSVGPathDataUtil();
  ~TSVGPathDataUtil() override;

  // Sink.
  void MoveTo(const TSVGPoint& P) override;
  void LineTo(const TSVGPoint& P) override;
  void CurveTo(const TSVGPoint& ControlPoint1, const TSVGPoint& ControlPoint2, const TSVGPoint& EndPoint) override;
  void ClosePath(bool aClosed) override;

  // Path.
  uint32_t GetCount() override;
  bool GetIsClosed() override;
  const std::vector<TSVGPathPoint>& GetData() override;
  void Clear() override;
  RefPtr<ISVGPathDataIterator> CreateIterator() override;
  TSVGRect GetBounds() override;
  TSVGRect GetBounds(const TSVGMatrix& aMatrix) override;
  void ApplyMatrix(const TSVGMatrix& aMatrix) override;
  void AddPathData(ISVGPathData* aPathData) override;
  void AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) override;
  void Assign(IInterface* Source) override;
  void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) override;
  RefPtr<ISVGPathData> CreateCopy() override;
  RefPtr<TSVGPathData> CreatePathData() override;
  RefPtr<TSVGPathData> CreatePathData(const TSVGMatrix& aMatrix) override;
  void ParseSVGPathString(std::string_view aPathString) override;

  // Built-in iterator: one iteration at a time per path.
  void Rewind() override;
  bool NextPoint(TSVGPathPoint& aPathPoint) override;
  bool GetIsLastPoint() override;

 protected:
  bool GetEntries(std::span<const TSVGPathPoint>& aEntries) override;

 private:
  // Appends the entries of another path, transformed when aMatrix is set.
  void AppendEntries(ISVGPathData* aPathData, const TSVGMatrix* aMatrix);

  std::vector<TSVGPathPoint> FData;
  bool FClosed = true;
  TSVGRect FBounds = TSVGRect::CreateUndefined();
  size_t FIndex = 0;
};

class TSVGPathDataListUtil : public TSVGPathDataList {
 public:
  RefPtr<ISVGPathDataList> CreateCopy() override;
  RefPtr<ISVGPathData> CreatePathData() override;
  RefPtr<ISVGPathDataList> CreatePathDataList() override;
};

}  // namespace vekt
