// Geometries as figure records: path geometries written through a sink,
// transformed geometries and groups, with bounds, length, point at length
// and simplification computed on the flattened figures.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "platform/d2d/D2D1.h"
#include "platform/d2d/D2D1Internal.h"

namespace vekt::platform::d2d {

namespace {

D2D1_POINT_2F Lerp(D2D1_POINT_2F a, D2D1_POINT_2F b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

// Adds to the current path without clearing it, so several figures can be gathered before one fill
// or stroke. The move starts a new subpath, which keeps figures from being joined by a line. An
// open figure isn't closed: a stroke shows the difference, while a fill closes it implicitly.
void AppendFigure(cairo_t* aCairo, const TD2DFigure& aFigure) {
  cairo_move_to(aCairo, aFigure.Start.x, aFigure.Start.y);
  aFigure.ForEachSegment([aCairo](const TD2DSegment& s) {
    if (s.IsLine)
      cairo_line_to(aCairo, s.P3.x, s.P3.y);
    else
      cairo_curve_to(aCairo, s.P1.x, s.P1.y, s.P2.x, s.P2.y, s.P3.x, s.P3.y);
  });
  if (aFigure.Closed) cairo_close_path(aCairo);
}

// Measures the flattened curve and not its control points, which can lie well outside it: from 0,
// 0 over 0, 10 and 10, 10 to 10, 0 the curve only reaches y = 7.5. The figures carry the world
// transform, so the tolerance of 0.05 applies after it.
HRESULT ID2D1Geometry::GetBounds(const D2D_MATRIX_3X2_F* aWorldTransform, D2D1_RECT_F& aBounds) {
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  // One budget for the whole geometry, handed on from figure to figure and not renewed for each.
  size_t budget = kD2DMaxFlattenedPoints;
  auto visit = [&](const TD2DFigure& f) {
    FlattenFigure(f, 0.05f, budget, [&](rtl::TFlatPoint p) {
      l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
    });
  };
  VisitFigures(aWorldTransform, visit);
  // An empty geometry reports an inverted rectangle.
  aBounds = {static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b)};
  return S_OK;
}

HRESULT ID2D1Geometry::ComputeLength(const D2D_MATRIX_3X2_F* aWorldTransform, float aFlatteningTolerance,
                                     float& aLength) {
  double length = 0;
  size_t budget = kD2DMaxFlattenedPoints;
  auto visit = [&](const TD2DFigure& f) {
    // Starts afresh with each figure, so the gap between the end of one figure and the start of
    // the next adds no length.
    bool first = true;
    rtl::TFlatPoint last;
    FlattenFigure(f, aFlatteningTolerance, budget, [&](rtl::TFlatPoint p) {
      if (!first) length += std::hypot(p.X - last.X, p.Y - last.Y);
      first = false;
      last = p;
    });
  };
  VisitFigures(aWorldTransform, visit);
  aLength = static_cast<float>(length);
  return S_OK;
}

// Walks the flattened edges and uses up the length until it ends inside one. For points 0, 0 then
// 10, 0 then 10, 10 and length 14, the first edge takes 10; the remaining 4 is 0.4 of the second
// edge, giving the point 10, 4 and the tangent 0, 1.
HRESULT ID2D1Geometry::ComputePointAtLength(float aLength, const D2D_MATRIX_3X2_F* aWorldTransform,
                                            float aFlatteningTolerance, D2D1_POINT_2F* aPoint,
                                            D2D1_POINT_2F* aUnitTangentVector) {
  // Negative lengths count as zero. NaN does too, because it is the second argument and the
  // comparison with it is false.
  double remaining = std::max(0.0f, aLength);
  rtl::TFlatPoint last;
  D2D1_POINT_2F tangent{1, 0};
  bool any = false, found = false;
  size_t budget = kD2DMaxFlattenedPoints;
  auto visit = [&](const TD2DFigure& f) {
    // A visit can't be stopped from inside, so once the point is found the remaining figures and
    // points are passed over.
    if (found) return;
    bool first = true;
    rtl::TFlatPoint previous;
    FlattenFigure(f, aFlatteningTolerance, budget, [&](rtl::TFlatPoint p) {
      if (found) return;
      if (first) {
        first = false;
        previous = p;
        // Until an edge of some length has been seen, the result follows the figure starts, which
        // gives a geometry of bare points an answer. After that a new figure's start no longer
        // replaces the end of the last measured edge.
        if (!any) last = p;
        return;
      }
      const double dx = p.X - previous.X, dy = p.Y - previous.Y, d = std::hypot(dx, dy);
      // Repeated points have no direction, and dividing by their zero distance would put NaN in
      // the tangent.
      if (d == 0) return;
      any = true;
      tangent = {static_cast<float>(dx / d), static_cast<float>(dy / d)};
      // A length ending exactly on a corner belongs to the edge before it: in the example above,
      // length 10 gives 10, 0 with the tangent 1, 0, not the direction of the next edge.
      if (remaining <= d) {
        const double t = remaining / d;
        last = {previous.X + dx * t, previous.Y + dy * t};
        found = true;
        return;
      }
      remaining -= d;
      last = previous = p;
    });
  };
  VisitFigures(aWorldTransform, visit);
  // Past the end: the end point with the last direction.
  if (aPoint) *aPoint = {static_cast<float>(last.X), static_cast<float>(last.Y)};
  if (aUnitTangentVector) *aUnitTangentVector = tangent;
  return S_OK;
}

// Replays the figures into the sink, as lines only or with the Beziers kept, depending on the
// option. The sink is not closed here; that is left to the caller, who may add more figures first.
HRESULT ID2D1Geometry::Simplify(D2D1_GEOMETRY_SIMPLIFICATION_OPTION aOption, const D2D_MATRIX_3X2_F* aWorldTransform,
                                float aFlatteningTolerance, ID2D1SimplifiedGeometrySink* aSink) {
  if (!aSink) return E_INVALIDARG;
  aSink->SetFillMode(GetFillMode());
  std::vector<D2D1_POINT_2F> points;
  size_t budget = kD2DMaxFlattenedPoints;
  auto visit = [&](const TD2DFigure& f) {
    aSink->BeginFigure(f.Start, f.Filled ? D2D1_FIGURE_BEGIN_FILLED : D2D1_FIGURE_BEGIN_HOLLOW);
    if (aOption == D2D1_GEOMETRY_SIMPLIFICATION_OPTION_LINES) {
      // The buffer is shared by the figures, so its memory is reused from one to the next.
      points.clear();
      FlattenFigure(f, aFlatteningTolerance, budget, [&](rtl::TFlatPoint p) {
        points.push_back({static_cast<float>(p.X), static_cast<float>(p.Y)});
      });
      // Ending a closed figure draws the edge back to its start, so the last flattened point is
      // left out. A triangle flattened to A, B, C, A begins at A and passes on B and C.
      if (f.Closed && points.size() > 1) points.pop_back();
      // The first point went to the sink with BeginFigure. A figure with nothing but a start adds
      // no lines.
      if (points.size() > 1) aSink->AddLines(points.data() + 1, static_cast<uint32_t>(points.size() - 1));
    } else {
      f.ForEachSegment([aSink](const TD2DSegment& s) {
        if (s.IsLine) {
          aSink->AddLines(&s.P3, 1);
        } else {
          D2D1_BEZIER_SEGMENT b{s.P1, s.P2, s.P3};
          aSink->AddBeziers(&b, 1);
        }
      });
    }
    aSink->EndFigure(f.Closed ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
  };
  VisitFigures(aWorldTransform, visit);
  return S_OK;
}

namespace {

// A figure's place in the geometry's points and segment kinds.
struct TFigureRecord {
  uint32_t Point = 0;    // of its start point
  uint32_t Segment = 0;  // of its first segment
  uint32_t Segments = 0;
  bool Closed = false;
  bool Filled = true;
};

// The figures as the points the sink was given, in single precision as the
// sink takes them, and one kind byte per segment: a line takes a fifth of
// the room it would as cairo path data, which a drawing with thousands of
// paths keeps for as long as it is open.
struct TFigureStore {
  std::vector<TFigureRecord> Figures;
  std::vector<D2D1_POINT_2F> Points;
  std::vector<uint8_t> Curves;
};

// A closed geometry's figures, points and segment kinds in one block of
// exactly their size.
class TPackedFigures {
 public:
  TPackedFigures() = default;
  // The arrays follow each other without padding, the one with the strictest alignment first,
  // which the assertion guards; the kind bytes can start anywhere. One figure with five points and
  // two segments takes 16 + 40 + 2 = 58 bytes.
  explicit TPackedFigures(const TFigureStore& aStore)
      : FFigureCount(static_cast<uint32_t>(aStore.Figures.size())),
        FPointCount(static_cast<uint32_t>(aStore.Points.size())),
        FSegmentCount(static_cast<uint32_t>(aStore.Curves.size())) {
    static_assert(alignof(TFigureRecord) >= alignof(D2D1_POINT_2F));
    const size_t size = PointsOffset() + FPointCount * sizeof(D2D1_POINT_2F) + FSegmentCount;
    // Without figures there is no block and the accessors have nothing to point at; readers must
    // go by the counts.
    if (size == 0) return;
    FBlock = std::make_unique<std::byte[]>(size);
    std::byte* at = FBlock.get();
    auto put = [&at](const auto& aItems) {
      const size_t bytes = aItems.size() * sizeof(aItems[0]);
      // An empty vector may give a null pointer, which memcpy must not be handed even for zero
      // bytes.
      if (bytes) std::memcpy(at, aItems.data(), bytes);
      at += bytes;
    };
    put(aStore.Figures);
    put(aStore.Points);
    put(aStore.Curves);
  }

  uint32_t FigureCount() const { return FFigureCount; }
  uint32_t SegmentCount() const { return FSegmentCount; }
  // These pointers lead into the block and hold only until the figures are replaced or destroyed.
  const TFigureRecord* Figures() const { return reinterpret_cast<const TFigureRecord*>(FBlock.get()); }
  const D2D1_POINT_2F* Points() const {
    return reinterpret_cast<const D2D1_POINT_2F*>(FBlock.get() + PointsOffset());
  }
  const uint8_t* Curves() const {
    return reinterpret_cast<const uint8_t*>(FBlock.get() + PointsOffset() + FPointCount * sizeof(D2D1_POINT_2F));
  }

 private:
  size_t PointsOffset() const { return FFigureCount * sizeof(TFigureRecord); }

  std::unique_ptr<std::byte[]> FBlock;
  uint32_t FFigureCount = 0;
  uint32_t FPointCount = 0;
  uint32_t FSegmentCount = 0;
};

class TPathGeometry;

// Collects figures until Close hands them to the owner. Most calls return nothing, so a wrong call
// is noted in FError, which is never reset to success: one mistake anywhere makes Close fail and
// the owner receives nothing. A later error replaces an earlier one.
class TGeometrySink : public ID2D1GeometrySink {
 public:
  explicit TGeometrySink(TPathGeometry* aOwner);
  void SetFillMode(D2D1_FILL_MODE aFillMode) override;
  void BeginFigure(D2D1_POINT_2F aStartPoint, D2D1_FIGURE_BEGIN aFigureBegin) override {
    // A second begin doesn't end the figure in progress; it only puts the sink in error.
    if (FInFigure || FClosed) return Fail();
    TFigureRecord& f = FStore.Figures.emplace_back();
    // The places are taken before the start point is added, so Point is the index of the start
    // itself.
    f.Point = static_cast<uint32_t>(FStore.Points.size());
    f.Segment = static_cast<uint32_t>(FStore.Curves.size());
    f.Filled = aFigureBegin == D2D1_FIGURE_BEGIN_FILLED;
    FStore.Points.push_back(aStartPoint);
    FCurrent = aStartPoint;
    FInFigure = true;
  }
  void AddLines(const D2D1_POINT_2F* aPoints, uint32_t aCount) override {
    for (uint32_t i = 0; i < aCount; ++i) AddLine(aPoints[i]);
  }
  void AddBeziers(const D2D1_BEZIER_SEGMENT* aBeziers, uint32_t aCount) override {
    for (uint32_t i = 0; i < aCount; ++i) AddBezier(aBeziers[i]);
  }
  void EndFigure(D2D1_FIGURE_END aFigureEnd) override {
    if (!FInFigure) return Fail();
    FStore.Figures.back().Closed = aFigureEnd == D2D1_FIGURE_END_CLOSED;
    FInFigure = false;
  }
  HRESULT Close() override;
  void AddLine(D2D1_POINT_2F aPoint) override {
    if (!Segment()) return;
    FStore.Curves.push_back(0);
    FStore.Points.push_back(aPoint);
    FCurrent = aPoint;
  }
  void AddBezier(const D2D1_BEZIER_SEGMENT& aBezier) override {
    if (!Segment()) return;
    FStore.Curves.push_back(1);
    FStore.Points.insert(FStore.Points.end(), {aBezier.point1, aBezier.point2, aBezier.point3});
    FCurrent = aBezier.point3;
  }
  void AddQuadraticBezier(const D2D1_QUADRATIC_BEZIER_SEGMENT& aBezier) override {
    // The cubic equal to a quadratic has its control points two thirds of the way from each end to
    // the quadratic's control point. From 0, 0 over 3, 6 to 6, 0 they are 2, 4 and 4, 4. FCurrent
    // must therefore be the end of the previous segment.
    const D2D1_POINT_2F c1 = Lerp(FCurrent, aBezier.point1, 2.0f / 3), c2 = Lerp(aBezier.point2, aBezier.point1, 2.0f / 3);
    AddBezier({c1, c2, aBezier.point2});
  }
  void AddQuadraticBeziers(const D2D1_QUADRATIC_BEZIER_SEGMENT* aBeziers, uint32_t aCount) override {
    for (uint32_t i = 0; i < aCount; ++i) AddQuadraticBezier(aBeziers[i]);
  }
  // The engine turns arcs into Beziers before they reach a sink (one
  // conversion for every back end), so arc segments are refused here rather
  // than approximated by a second copy of it; Close reports the error.
  void AddArc(const D2D1_ARC_SEGMENT& /*aArc*/) override {
    // Segment has counted a segment here for which no kind or points are stored. That does no harm
    // because the error keeps the store from reaching the geometry.
    if (Segment()) FError = D2DERR_UNSUPPORTED_OPERATION;
  }

 private:
  // Segments outside a figure put the sink in error; Close reports it.
  bool Segment() {
    if (!FInFigure || FClosed) {
      Fail();
      return false;
    }
    // The count goes up before the data is stored, so a caller that gets true must add one kind
    // byte and the matching points, or set an error.
    ++FStore.Figures.back().Segments;
    return true;
  }
  void Fail() { FError = D2DERR_WRONG_STATE; }

  // Keeps the geometry alive while the sink is in use. The geometry holds no reference back, so
  // there is no cycle.
  RefPtr<TPathGeometry> FOwner;
  TFigureStore FStore;
  D2D1_POINT_2F FCurrent;
  D2D1_FILL_MODE FFillMode = D2D1_FILL_MODE_ALTERNATE;
  bool FInFigure = false;
  bool FClosed = false;
  HRESULT FError = S_OK;
};

// The state only moves forward, so a path can be opened once. If the sink fails to close, the
// geometry stays open for good: the counts are refused, and visiting or drawing finds no figures.
class TPathGeometry : public ID2D1PathGeometry {
 public:
  HRESULT Open(RefPtr<ID2D1GeometrySink>& aSink) override {
    if (FState != 0) return D2DERR_WRONG_STATE;
    FState = 1;
    aSink = RefPtr<ID2D1GeometrySink>(new TGeometrySink(this));
    return S_OK;
  }
  HRESULT GetSegmentCount(uint32_t& aCount) override {
    if (FState != 2) return D2DERR_WRONG_STATE;
    aCount = FFigures.SegmentCount();
    return S_OK;
  }
  HRESULT GetFigureCount(uint32_t& aCount) override {
    if (FState != 2) return D2DERR_WRONG_STATE;
    aCount = FFigures.FigureCount();
    return S_OK;
  }
  void VisitFigures(const D2D_MATRIX_3X2_F* aTransform, const TD2DFigureVisitor& aVisit) override {
    const TFigureRecord* records = FFigures.Figures();
    const D2D1_POINT_2F* points = FFigures.Points();
    const uint8_t* curves = FFigures.Curves();
    for (uint32_t i = 0; i < FFigures.FigureCount(); ++i) {
      const TFigureRecord& r = records[i];
      TD2DFigure f;
      // The start point is passed separately in Start, so the segment points begin one further on.
      // The figure points into the packed block and is valid only during the visit.
      f.Points = points + r.Point + 1;
      f.Curves = curves + r.Segment;
      f.Segments = r.Segments;
      f.Closed = r.Closed;
      f.Filled = r.Filled;
      f.Transform = aTransform;
      // Mapped after the transform is set in the figure, since the visitor expects the start in
      // the transformed space.
      f.Start = f.Map(points[r.Point]);
      aVisit(f);
    }
  }
  void AppendToPath(cairo_t* aCairo, bool aFill) override {
    auto append = [aCairo, aFill](const TD2DFigure& f) {
      // Hollow figures are left out of a fill but belong to a stroke.
      if (!aFill || f.Filled) AppendFigure(aCairo, f);
    };
    VisitFigures(nullptr, append);
  }
  D2D1_FILL_MODE GetFillMode() override { return FFillMode; }

  // Called by the sink once its figures are complete and without error. The data is in place
  // before the state says that it may be counted.
  void Closed(const TFigureStore& aStore, D2D1_FILL_MODE aFillMode) {
    FFigures = TPackedFigures(aStore);
    FFillMode = aFillMode;
    FState = 2;
  }

 private:
  TPackedFigures FFigures;
  D2D1_FILL_MODE FFillMode = D2D1_FILL_MODE_ALTERNATE;
  int FState = 0;  // 0 new, 1 open, 2 closed
};

// Room for a short path up front spares the first regrowths; the closed
// geometry keeps a packed copy, as a drawing keeps thousands of them for as
// long as it is open.
TGeometrySink::TGeometrySink(TPathGeometry* aOwner) : FOwner(aOwner) {
  FStore.Points.reserve(16);
  FStore.Curves.reserve(8);
}
void TGeometrySink::SetFillMode(D2D1_FILL_MODE aFillMode) { FFillMode = aFillMode; }
// The sink is marked closed before the errors are looked at, so a failed Close can't be tried
// again. A figure that was begun and not ended is an error as well.
HRESULT TGeometrySink::Close() {
  if (FClosed) return D2DERR_WRONG_STATE;
  FClosed = true;
  if (FInFigure) FError = D2DERR_WRONG_STATE;
  if (FAILED(FError)) return FError;
  FOwner->Closed(FStore, FFillMode);
  return S_OK;
}

// The product applies a first and then b, as points are row vectors. With a scaling by 2 and b
// moving by 10, x = 1 goes to 12; the other order would give 22.
D2D_MATRIX_3X2_F Multiply(const D2D_MATRIX_3X2_F& a, const D2D_MATRIX_3X2_F& b) {
  return {a._11 * b._11 + a._12 * b._21, a._11 * b._12 + a._12 * b._22, a._21 * b._11 + a._22 * b._21,
          a._21 * b._12 + a._22 * b._22, a._31 * b._11 + a._32 * b._21 + b._31, a._31 * b._12 + a._32 * b._22 + b._32};
}

// The transform moves the figures only: a stroke keeps the pen of the
// target's matrix.
class TTransformedGeometry : public ID2D1TransformedGeometry {
 public:
  TTransformedGeometry(ID2D1Geometry* aSource, const D2D_MATRIX_3X2_F& aTransform)
      : FSource(aSource), FTransform(aTransform) {}
  void VisitFigures(const D2D_MATRIX_3X2_F* aTransform, const TD2DFigureVisitor& aVisit) override {
    // The geometry's own transform comes first and the caller's after it, so nested transforms
    // apply from the inside out.
    const D2D_MATRIX_3X2_F m = aTransform ? Multiply(FTransform, *aTransform) : FTransform;
    FSource->VisitFigures(&m, aVisit);
  }
  void AppendToPath(cairo_t* aCairo, bool aFill) override {
    cairo_matrix_t outer, inner = ToCairoMatrix(FTransform);
    cairo_get_matrix(aCairo, &outer);
    // cairo maps points by the current matrix as they are added to the path. The matrix is
    // therefore set only while the source appends; restoring it afterwards leaves the points where
    // they are and gives a later stroke the target's pen. A nested transformed geometry finds this
    // product as its outer matrix.
    cairo_matrix_multiply(&inner, &inner, &outer);
    // Inverting overwrites the matrix, so the test works on a copy.
    cairo_matrix_t check = inner;
    if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) {
      // cairo takes no singular matrix: map the points here instead.
      auto append = [aCairo, aFill](const TD2DFigure& f) {
        if (!aFill || f.Filled) AppendFigure(aCairo, f);
      };
      // With a null argument the points get FTransform alone; the context's unchanged matrix adds
      // the outer part.
      VisitFigures(nullptr, append);
      return;
    }
    cairo_set_matrix(aCairo, &inner);
    FSource->AppendToPath(aCairo, aFill);
    cairo_set_matrix(aCairo, &outer);
  }
  D2D1_FILL_MODE GetFillMode() override { return FSource->GetFillMode(); }

 private:
  RefPtr<ID2D1Geometry> FSource;
  D2D_MATRIX_3X2_F FTransform;
};

// Passes on its members' figures in order. Its own fill mode decides how they combine, and the
// modes of the members are not asked for. Each member is kept alive by a reference.
class TGeometryGroup : public ID2D1GeometryGroup {
 public:
  explicit TGeometryGroup(D2D1_FILL_MODE aFillMode) : FFillMode(aFillMode) {}
  void VisitFigures(const D2D_MATRIX_3X2_F* aTransform, const TD2DFigureVisitor& aVisit) override {
    for (const auto& g : FMembers) g->VisitFigures(aTransform, aVisit);
  }
  void AppendToPath(cairo_t* aCairo, bool aFill) override {
    for (const auto& g : FMembers) g->AppendToPath(aCairo, aFill);
  }
  D2D1_FILL_MODE GetFillMode() override { return FFillMode; }

  std::vector<RefPtr<ID2D1Geometry>> FMembers;

 private:
  D2D1_FILL_MODE FFillMode;
};

}  // namespace

HRESULT CreatePathGeometryObject(RefPtr<ID2D1PathGeometry>& aGeometry) {
  aGeometry = RefPtr<ID2D1PathGeometry>(new TPathGeometry);
  return S_OK;
}

HRESULT CreateTransformedGeometryObject(ID2D1Geometry* aSource, const D2D_MATRIX_3X2_F& aTransform,
                                        RefPtr<ID2D1TransformedGeometry>& aGeometry) {
  if (!aSource) return E_INVALIDARG;
  aGeometry = RefPtr<ID2D1TransformedGeometry>(new TTransformedGeometry(aSource, aTransform));
  return S_OK;
}

HRESULT CreateGeometryGroupObject(D2D1_FILL_MODE aFillMode, ID2D1Geometry* const* aGeometries, uint32_t aCount,
                                  RefPtr<ID2D1GeometryGroup>& aGroup) {
  // A null array is accepted with a count of zero and gives an empty group.
  if (aCount && !aGeometries) return E_INVALIDARG;
  auto group = RefPtr<TGeometryGroup>(new TGeometryGroup(aFillMode));
  group->FMembers.reserve(aCount);
  for (uint32_t i = 0; i < aCount; ++i) {
    // An empty slot is a member without figures.
    if (aGeometries[i]) group->FMembers.emplace_back(aGeometries[i]);
  }
  aGroup = group;
  return S_OK;
}

}  // namespace vekt::platform::d2d
