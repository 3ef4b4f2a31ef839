#pragma once
// Path data of the GDI+ back end: every figure is written into a GDI+ path
// as it is built, while the base class keeps the engine's bookkeeping, so
// the engine's measurements (read through the iterator) and what GDI+ fills
// agree. The GDI+ path keeps single-precision points.

#include <vector>

#include "Common/Render/PathData.h"
#include "platform/gdi/GdiPlusGeometry.h"

namespace vekt {

namespace gdiplus = platform::gdi::gdiplus;

inline constexpr char IID_ISVGPathDataGP[] = "{0C8F4D4B-5B59-4F3B-9D53-2A9E1D7C6F10}";

struct ISVGPathDataGP : virtual ISVGPathData {
  virtual gdiplus::GraphicsPath* GetData() = 0;
  virtual bool GetIsClosed() = 0;
};

class TSVGPathDataGP : public TSVGPathData, public virtual ISVGPathDataGP {
 public:
  TSVGPathDataGP() = default;

  void Clear() override;
  void MoveTo(const TSVGPoint& aP) override;
  void LineTo(const TSVGPoint& aP) override;
  void CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) override;
  void ClosePath(bool aClosed) override;
  void ApplyMatrix(const TSVGMatrix& aMatrix) override;
  void AddPathData(ISVGPathData* aPathData) override;
  void AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) override;
  void Assign(IInterface* Source) override;
  void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) override;

  bool GetIsClosed() override { return FClosed; }
  gdiplus::GraphicsPath* GetData() override { return &FPath; }
  // Undefined for an empty path; the GDI+ bounds otherwise.
  TSVGRect GetBounds() override;
  TSVGRect GetBounds(const TSVGMatrix& aMatrix) override;
  RefPtr<ISVGPathDataIterator> CreateIterator() override;
  RefPtr<ISVGPathData> CreateCopy() override;
  RefPtr<TSVGPathData> CreatePathData() override;
  RefPtr<TSVGPathData> CreatePathData(const TSVGMatrix& aMatrix) override;

 private:
  // Replays another path's entries through this path's sink operations
  // (mapped by aMatrix when given): both halves get them once.
  void Replay(ISVGPathData* aPathData, const TSVGMatrix* aMatrix);

  gdiplus::GraphicsPath FPath;
  bool FClosed = true;
  // The current point of the GDI+ figure.
  gdiplus::PointF FCurrent;
};

// Walks a snapshot of a GDI+ path. Every true answer carries a point: a
// point type the engine has no kind for is passed over, and a figure's
// close flag gives one close entry after its last point.
class TSVGPathDataIteratorGP : public TInterfacedObject, public virtual ISVGPathDataIterator {
 public:
  explicit TSVGPathDataIteratorGP(const gdiplus::GraphicsPath& aPath);

  bool GetIsLastPoint() override;
  void Rewind() override;
  bool NextPoint(TSVGPathPoint& aPathPoint) override;

 private:
  std::vector<gdiplus::PointF> FPoints;
  std::vector<uint8_t> FTypes;
  size_t FIndex = 0;
  bool FClosure = false;
};

class TSVGPathDataListGP : public TSVGPathDataList {
 public:
  RefPtr<ISVGPathDataList> CreateCopy() override;
  RefPtr<ISVGPathData> CreatePathData() override;
  RefPtr<ISVGPathDataList> CreatePathDataList() override;
};

}  // namespace vekt
