#pragma once
// Path data of the Direct2D back end: the figures are written into a
// platform path geometry while the parser or an element builds them, so
// fills, strokes, bounds, lengths and points along the path come from the
// geometry. A transformed path data is a read-only view over another
// path's geometry; the path list makes one path data per subpath.

#include "Common/Render/PathData.h"
#include "windows/Render/ContextD2DSupport.h"

namespace vekt {

// Its address is the kind of the Direct2D form of paths: the back end's
// own paths are in it, and copies of other back ends' paths are kept under
// it.
inline constexpr char kD2DPathKind = 0;

struct ISVGPathDataD2D : virtual ISVGPathData {
  virtual RefPtr<d2d::ID2D1Geometry> GetData() = 0;
  // The geometry filled under aFillMode: GetData itself when its fill mode
  // is that one, else a group over it, kept for the next fill.
  virtual RefPtr<d2d::ID2D1Geometry> GetFillData(d2d::D2D1_FILL_MODE aFillMode) = 0;
};

class TSVGPathDataD2D : public TSVGPathData, public virtual ISVGPathDataD2D {
 public:
  TSVGPathDataD2D();

  void Clear() override;
  void BeginFigure() override;
  void BeginFigure(RefPtr<d2d::ID2D1GeometrySink>& aSink);
  void EndFigure() override;
  void MoveTo(const TSVGPoint& aP) override;
  void LineTo(const TSVGPoint& aP) override;
  void CurveTo(const TSVGPoint& aCP1, const TSVGPoint& aCP2, const TSVGPoint& aP2) override;
  void ClosePath(bool aClosed) override;

  uint32_t GetCount() override;
  void* OwnForm(const void* aKind) noexcept override {
    return aKind == &kD2DPathKind ? static_cast<ISVGPathDataD2D*>(this) : nullptr;
  }
  RefPtr<d2d::ID2D1Geometry> GetData() override { return FData; }
  RefPtr<d2d::ID2D1Geometry> GetFillData(d2d::D2D1_FILL_MODE aFillMode) override;
  bool GetIsClosed() override { return FClosed; }
  TSVGRect GetBounds() override;
  TSVGRect GetBounds(const TSVGMatrix& aMatrix) override;
  double GetPathLength() override;
  double GetPathLength(const TSVGMatrix& aMatrix) override;
  void CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint, TSVGPoint& aTangent) override;
  RefPtr<ISVGPathDataIterator> CreateIterator() override;
  RefPtr<ISVGPathData> CreateCopy() override;
  RefPtr<TSVGPathData> CreatePathData() override;
  RefPtr<TSVGPathData> CreatePathData(const TSVGMatrix& aMatrix) override;
  void AddPathData(ISVGPathData* aPathData) override;
  void AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) override;
  void Assign(IInterface* Source) override;
  void AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) override;
  void ApplyMatrix(const TSVGMatrix& aMatrix) override;

 protected:
  // Ends a figure left open in the sink (as open).
  void EndOpenFigure();
  // A new geometry holding this path's figures (mapped by aOwnMatrix when
  // given) followed by aPathData's figures mapped by aMatrix.
  RefPtr<d2d::ID2D1PathGeometry> BuildGeometry(const TSVGMatrix* aOwnMatrix, ISVGPathData* aPathData,
                                               const TSVGMatrix& aMatrix);

  RefPtr<d2d::ID2D1Geometry> FData;
  RefPtr<d2d::ID2D1GeometrySink> FSink;
  // The last group made by GetFillData; it holds the geometry it was made
  // for, so a different FData never matches it.
  RefPtr<d2d::ID2D1GeometryGroup> FFillGroup;
  d2d::ID2D1Geometry* FFillGroupSource = nullptr;
  bool FClosed = true;
  bool FFigureOpen = false;
  TSVGRect FBounds = TSVGRect::CreateUndefined();
  int FState = 0;
};

class TSVGPathDataTransformedD2D : public TSVGPathDataD2D {
 public:
  TSVGPathDataTransformedD2D(ISVGPathDataD2D* aSrcePath, const TSVGMatrix& aMatrix);
  // The view keeps its geometry.
  void Clear() override {}
};

class TSVGPathDataListD2D : public TSVGPathDataList {
 public:
  RefPtr<ISVGPathData> CreatePathData() override;
  RefPtr<ISVGPathDataList> CreatePathDataList() override;
  RefPtr<ISVGPathDataList> CreateCopy() override;
  // One path data per subpath; empty subpaths are left out.
  void ParseSVGPathString(std::string_view aValue) override;
};

}  // namespace vekt
