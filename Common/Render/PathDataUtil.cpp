/*
 * Measures and hit-tests paths on their flattened polygons, recognises rectangles, and stores a
 * path as a flat list of entries that can be copied, transformed, appended and iterated. The
 * measuring half belongs to TSVGPathData and works on GetPolygonList, recomputing a length only
 * when a flag or a different matrix demands it. In TSVGPathDataUtil a drawing call goes to the
 * base class first and then adds its entries to FData. Clear resets that list along with the
 * inherited point state, so the assigning methods call it before they fill in new values. The list
 * class at the end supplies the concrete classes that its base creates.
 */
#include "Common/Render/PathDataUtil.h"

#include <algorithm>
#include <cmath>

#include "Common/Core/GeomUtility.h"

namespace vekt {

// ---- Measurement and hit tests of every path, on the cached flattening ----

double TSVGPathData::GetPathLength() {
  if (FRecalcPathLength) {
    double length = 0;
    for (const TSVGPolygon& polygon : GetPolygonList()) length += PolyLength(polygon);
    FPathLength = length;
    FRecalcPathLength = false;
  }
  return FPathLength;
}

double TSVGPathData::GetPathLength(const TSVGMatrix& aMatrix) {
  // A unity matrix shares the plain length cache and leaves the transformed one untouched.
  if (IsUnity(aMatrix)) return GetPathLength();
  // Cached for the one matrix it was computed under.
  if (FTransformedLength && FTransformedLength->Matrix.IsEqual(aMatrix)) return FTransformedLength->Length;
  double length = 0;
  for (const TSVGPolygon& polygon : GetPolygonList()) length += PolyLength(polygon, aMatrix);
  // There is one slot, so callers alternating between two matrices recompute each time. The lookup
  // above compares only the matrix, so the slot must not outlive a change of the geometry.
  if (!FTransformedLength) FTransformedLength = std::make_unique<TTransformedLength>();
  FTransformedLength->Length = length;
  FTransformedLength->Matrix = aMatrix;
  return length;
}

// Walks the polygons in order and takes each length off the position until one of them holds it.
// With lengths 10 and 5 and aPos 12, the first polygon fails and the second is asked for position
// 2. The lengths must be measured under the same matrix as the points, hence the two branches.
void TSVGPathData::CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint,
                                   TSVGPoint& aTangent) {
  aPoint = TSVGPoint{};
  aTangent = TSVGPoint{};
  const bool unity = IsUnity(aMatrix);
  double pos = aPos;
  for (const TSVGPolygon& polygon : GetPolygonList()) {
    if (unity) {
      if (PtOnPoly(polygon, pos, aPoint, aTangent)) return;
      pos -= PolyLength(polygon);
    } else {
      if (PtOnPoly(polygon, aMatrix, pos, aPoint, aTangent)) return;
      pos -= PolyLength(polygon, aMatrix);
    }
  }
}

// Adds up the results of the single polygons and returns the sum without reducing it to inside or
// outside. Under the winding rule a point inside two nested figures of opposite direction gets +1
// and -1, so the sum 0 marks a hole.
int TSVGPathData::PtInPath(const TSVGPoint& aP, TSVGFillRule aFillRule) {
  int result = 0;
  for (const TSVGPolygon& polygon : GetPolygonList()) {
    if (aFillRule == frEvenOdd) result += PtInPolyCrossing(polygon, aP.X, aP.Y);
    else result += PtInPolyWinding(polygon, aP.X, aP.Y);
  }
  return result;
}

bool TSVGPathData::PtInStroke(const TSVGPoint& aP, double aD) {
  // aD is the full stroke width, so a hit may lie at most half of it from the centre line.
  const double h = aD / 2;
  for (const TSVGPolygon& polygon : GetPolygonList()) {
    for (size_t i = 1; i < polygon.size(); ++i) {
      const TSVGPoint& a = polygon[i - 1];
      const TSVGPoint& b = polygon[i];
      // The box limits a hit to the extent of the segment and skips the distance calculation for
      // far points. For (0,0) to (100,0) and width 10 the height 0 is below 10, so the box grows
      // to run from -5 to 5 in Y and stays 0 to 100 in X.
      TSVGRect box = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
      // A thin box is widened across its thin side only: joins and caps
      // are not modelled.
      if (std::fabs(a.X - b.X) < aD) box.Inflate(h, 0);
      else if (std::fabs(a.Y - b.Y) < aD) box.Inflate(0, h);
      if (!box.ContainsPoint(aP)) continue;
      // The -1 passes this test for any non-negative width, so for a zero-length segment the box
      // alone decides.
      if (DistancePointToLine(aP, a, b) <= h) return true;  // -1 for a zero-length segment
    }
  }
  return false;
}

namespace {

// The rectangle of one figure of four corner points, or false when the
// points are not the corners of a non-degenerate axis-aligned rectangle.
bool FigureRect(const TSVGPoint (&p)[4], TSVGRect& aRect) {
  // Equal opposite sides prove only a parallelogram. The right angles come from IsRect, which
  // accepts nothing but alternating horizontal and vertical lines. The closing edge from p[3] to
  // p[0] then equals the edge from p[1] to p[2] and needs no check of its own.
  const bool oppositeEqual = p[0].X - p[1].X == p[3].X - p[2].X && p[0].Y - p[1].Y == p[3].Y - p[2].Y &&
                             p[1].X - p[2].X == p[0].X - p[3].X && p[1].Y - p[2].Y == p[0].Y - p[3].Y;
  if (!oppositeEqual) return false;
  // Three corners on one X, or on one Y in the next test, mean a figure without area.
  if (p[0].X - p[1].X == 0 && p[1].X - p[2].X == 0) return false;
  if (p[0].Y - p[1].Y == 0 && p[1].Y - p[2].Y == 0) return false;
  // p[0] and p[2] are diagonal corners, so they span the rectangle in whichever direction it was
  // drawn.
  aRect = {std::min(p[0].X, p[2].X), std::min(p[0].Y, p[2].Y), std::max(p[0].X, p[2].X),
           std::max(p[0].Y, p[2].Y)};
  return true;
}

// Joins aRect into the accumulated rectangle when their union is itself a
// rectangle: they share both vertical or both horizontal edges and touch
// or overlap along the other axis.
bool JoinRect(TSVGRect& aAccumulated, const TSVGRect& aRect) {
  // An undefined accumulator means that no figure has been taken yet, so the first one is accepted
  // as it is.
  if (RectIsUndefined(aAccumulated)) {
    aAccumulated = aRect;
    return true;
  }
  const bool sameColumn = aAccumulated.Left == aRect.Left && aAccumulated.Right == aRect.Right;
  const bool sameRow = aAccumulated.Top == aRect.Top && aAccumulated.Bottom == aRect.Bottom;
  bool joins = false;
  if (sameColumn) joins = aAccumulated.Top <= aRect.Bottom && aRect.Top <= aAccumulated.Bottom;
  else if (sameRow) joins = aAccumulated.Left <= aRect.Right && aRect.Left <= aAccumulated.Right;
  if (!joins) return false;
  // For 0..10 by 0..5 and 0..10 by 5..8 the columns match and the edges touch at 5, which gives
  // 0..10 by 0..8.
  aAccumulated = MaxRect(aAccumulated, aRect);
  return true;
}

}  // namespace

// Checks each figure as it ends and joins it to aRect. A defined rectangle passed in takes part in
// the joining, so a fresh test must start from an undefined one. The order of the figures matters:
// columns 0..1, 2..3, 1..2 fail at the second, although together they fill a rectangle. On failure
// aRect becomes undefined.
bool TSVGPathData::IsRect(TSVGRect& aRect) {
  // The entries may view this buffer, so it has to live as long as they are read.
  std::vector<TSVGPathPoint> buffer;
  const std::span<const TSVGPathPoint> entries = EntriesOrCopy(buffer);
  TSVGPoint points[4];
  int count = 0;
  auto evaluate = [&]() {
    TSVGRect rect;
    return count == 4 && FigureRect(points, rect) && JoinRect(aRect, rect);
  };
  auto fail = [&]() {
    aRect = TSVGRect::CreateUndefined();
    return false;
  };
  if (entries.empty()) return fail();
  for (const TSVGPathPoint& e : entries) {
    switch (e.Kind) {
      case ppMoveTo:
        // A figure still pending here was left open; it counts as a rectangle if its four points
        // form one.
        if (count > 0 && !evaluate()) return fail();
        points[0] = e.Point;
        count = 1;
        break;
      case ppLineTo: {
        // A line needs a started figure, and a fifth point is refused even when it only returns to
        // the first one.
        if (count < 1 || count > 3) return fail();
        const TSVGPoint& from = points[count - 1];
        const bool vertical = e.Point.X - from.X == 0;
        const bool horizontal = e.Point.Y - from.Y == 0;
        if (!vertical && !horizontal) return fail();
        if (count >= 2) {
          const bool prevVertical = from.X - points[count - 2].X == 0;
          const bool prevHorizontal = from.Y - points[count - 2].Y == 0;
          // Two lines in a row along the same axis would put a point in the middle of a side or
          // fold back. A zero-length line counts as both directions, so it fails next to any other
          // line.
          if ((vertical && prevVertical) || (horizontal && prevHorizontal)) return fail();
        }
        points[count++] = e.Point;
        break;
      }
      case ppCurveTo:
        return fail();
      case ppClose:
        if (!evaluate()) return fail();
        count = 0;
        break;
    }
  }
  // The last figure may also end without a close entry.
  if (count > 0 && !evaluate()) return fail();
  return true;
}

// ---- TSVGPathDataUtil ----

TSVGPathDataUtil::TSVGPathDataUtil() { FData.reserve(100); }

TSVGPathDataUtil::~TSVGPathDataUtil() = default;

void TSVGPathDataUtil::MoveTo(const TSVGPoint& P) {
  TSVGPathData::MoveTo(P);
  FData.push_back({ppMoveTo, P});
  FClosed = false;
}

void TSVGPathDataUtil::LineTo(const TSVGPoint& P) {
  TSVGPathData::LineTo(P);
  FData.push_back({ppLineTo, P});
}

// A cubic takes three entries of the same kind, so readers must consume them in threes and
// GetCount rises by three.
void TSVGPathDataUtil::CurveTo(const TSVGPoint& ControlPoint1, const TSVGPoint& ControlPoint2,
                               const TSVGPoint& EndPoint) {
  TSVGPathData::CurveTo(ControlPoint1, ControlPoint2, EndPoint);
  FData.push_back({ppCurveTo, ControlPoint1});
  FData.push_back({ppCurveTo, ControlPoint2});
  FData.push_back({ppCurveTo, EndPoint});
}

void TSVGPathDataUtil::ClosePath(bool aClosed) {
  TSVGPathData::ClosePath(aClosed);
  // An open end leaves no entry; the figure simply stops at the next move or at the end of the
  // list.
  if (!aClosed) return;
  FData.push_back({ppClose, kClosePoint});
  FClosed = true;
}

uint32_t TSVGPathDataUtil::GetCount() { return static_cast<uint32_t>(FData.size()); }

bool TSVGPathDataUtil::GetIsClosed() { return FClosed; }

const std::vector<TSVGPathPoint>& TSVGPathDataUtil::GetData() { return FData; }

// The span looks straight into FData, so adding entries while it is in use can leave it dangling.
bool TSVGPathDataUtil::GetEntries(std::span<const TSVGPathPoint>& aEntries) {
  aEntries = FData;
  return true;
}

void TSVGPathDataUtil::Clear() {
  FData.clear();
  // An empty path counts as closed, as in a newly built object; the first MoveTo changes that.
  FClosed = true;
  FIndex = 0;
  FPointCount = 0;
  FFirstPoint = TSVGPoint{};
  FLastPoint = TSVGPoint{};
  InvalidateCaches();
}

// The path is its own iterator, so a second call rewinds a walk already in progress, and both
// references move the same FIndex.
RefPtr<ISVGPathDataIterator> TSVGPathDataUtil::CreateIterator() {
  Rewind();
  return RefPtr<ISVGPathDataIterator>(this);
}

void TSVGPathDataUtil::Rewind() { FIndex = 0; }

bool TSVGPathDataUtil::NextPoint(TSVGPathPoint& aPathPoint) {
  if (FIndex >= FData.size()) return false;
  aPathPoint = FData[FIndex++];
  return true;
}

// True once NextPoint has handed out the last entry, and at once on an empty path.
bool TSVGPathDataUtil::GetIsLastPoint() { return FIndex == FData.size(); }

TSVGRect TSVGPathDataUtil::GetBounds() {
  if (FData.empty()) return TSVGRect::CreateUndefined();
  if (FRecalcBounds) {
    FBounds = TSVGPathData::GetBounds();
    FRecalcBounds = false;
  }
  return FBounds;
}

TSVGRect TSVGPathDataUtil::GetBounds(const TSVGMatrix& aMatrix) { return TSVGPathData::GetBounds(aMatrix); }

void TSVGPathDataUtil::ApplyMatrix(const TSVGMatrix& aMatrix) {
  TSVGPathData::ApplyMatrix(aMatrix);
  // Close entries keep kClosePoint, which is a marker and not a position.
  for (TSVGPathPoint& e : FData)
    if (e.Kind != ppClose) e.Point = TSVGMatrix::Multiply(e.Point, aMatrix);
}

void TSVGPathDataUtil::AppendEntries(ISVGPathData* aPathData, const TSVGMatrix* aMatrix) {
  const size_t start = FData.size();
  if (auto* util = dynamic_cast<ISVGPathDataUtil*>(aPathData)) {
    // Appending a path to itself reads the entries it had before.
    const std::vector<TSVGPathPoint>& source = util->GetData();
    // The count is fixed and the room reserved before the loop because source may be FData itself.
    // Four entries appended to themselves stop at eight, and no regrowth moves them during the
    // copy.
    const size_t n = source.size();
    FData.reserve(start + n);
    for (size_t i = 0; i < n; ++i) FData.push_back(source[i]);
  } else if (RefPtr<ISVGPathDataIterator> iterator = aPathData->CreateIterator()) {
    // This branch serves paths without an entry list. One whose CreateIterator returns null, as in
    // TSVGPathDataString, adds no entries.
    iterator->Rewind();
    TSVGPathPoint entry;
    while (iterator->NextPoint(entry)) FData.push_back(entry);
  }
  if (!aMatrix) return;
  // Only the entries from start onwards are transformed; the older ones keep their coordinates.
  for (size_t i = start; i < FData.size(); ++i)
    if (FData[i].Kind != ppClose) FData[i].Point = TSVGMatrix::Multiply(FData[i].Point, *aMatrix);
}

void TSVGPathDataUtil::AddPathData(ISVGPathData* aPathData) {
  if (!aPathData) return;
  AppendEntries(aPathData, nullptr);
  TSVGPathData::AddPathData(aPathData);
}

void TSVGPathDataUtil::AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) {
  if (!aPathData) return;
  AppendEntries(aPathData, &aMatrix);
  TSVGPathData::AddPathData(aPathData, aMatrix);
}

void TSVGPathDataUtil::Assign(IInterface* Source) {
  if (Source == static_cast<ISVGPathDataSink*>(this)) return;
  if (auto* source = dynamic_cast<TSVGPathDataUtil*>(Source)) {
    // Tested again on the full type, since the pointer may have come in through another base.
    // Going on would let Clear empty the list before it is copied.
    if (source == this) return;
    Clear();
    FData = source->FData;
    FBounds = source->FBounds;
    // The flag travels with the bounds, so bounds that were stale in the source are recomputed
    // here too.
    FRecalcBounds = source->FRecalcBounds;
    FClosed = source->FClosed;
  }
  TSVGPathData::Assign(Source);
}

void TSVGPathDataUtil::AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) {
  auto* source = dynamic_cast<TSVGPathDataUtil*>(Source);
  // A source of another class leaves this path unchanged.
  if (!source) return;
  // Transforming a path into itself: take a copy of the entries first.
  const std::vector<TSVGPathPoint> entries = source->FData;
  const bool closed = source->FClosed;
  const TSVGPoint first = source->FFirstPoint;
  const TSVGPoint last = source->FLastPoint;
  Clear();
  FData.reserve(entries.size());
  for (const TSVGPathPoint& e : entries)
    FData.push_back(e.Kind == ppClose ? e : TSVGPathPoint::Transform(e, aMatrix));
  FClosed = closed;
  // The count here includes close entries and all three entries of a cubic.
  FPointCount = static_cast<uint32_t>(FData.size());
  FFirstPoint = TSVGMatrix::Multiply(first, aMatrix);
  FLastPoint = TSVGMatrix::Multiply(last, aMatrix);
}

RefPtr<ISVGPathData> TSVGPathDataUtil::CreateCopy() {
  RefPtr<TSVGPathDataUtil> copy = MakeRef<TSVGPathDataUtil>();
  copy->Assign(static_cast<ISVGPathDataSink*>(this));
  return RefPtr<ISVGPathData>(copy.get());
}

RefPtr<TSVGPathData> TSVGPathDataUtil::CreatePathData() { return MakeRef<TSVGPathDataUtil>(); }

// Unlike the overload without a matrix, which returns an empty path, this one returns a
// transformed copy of the path.
RefPtr<TSVGPathData> TSVGPathDataUtil::CreatePathData(const TSVGMatrix& aMatrix) {
  RefPtr<TSVGPathDataUtil> result = MakeRef<TSVGPathDataUtil>();
  result->AssignTransform(static_cast<ISVGPathDataSink*>(this), aMatrix);
  return result;
}

void TSVGPathDataUtil::ParseSVGPathString(std::string_view aPathString) {
  // Path text rarely spends less than eight characters on an entry;
  // reserving for that avoids most of the regrowth on long paths.
  FData.reserve(aPathString.size() / 8);
  // The base method calls Clear first, but clearing a vector keeps its capacity, so the
  // reservation survives. A text of 8000 characters starts with room for 1000 entries.
  TSVGPathData::ParseSVGPathString(aPathString);
}

// ---- TSVGPathDataListUtil ----

RefPtr<ISVGPathDataList> TSVGPathDataListUtil::CreateCopy() {
  RefPtr<TSVGPathDataListUtil> copy = MakeRef<TSVGPathDataListUtil>();
  copy->Assign(static_cast<ISVGPathDataList*>(this));
  return RefPtr<ISVGPathDataList>(copy.get());
}

// The base list calls this when it parses text, so it decides the class of the parsed paths.
RefPtr<ISVGPathData> TSVGPathDataListUtil::CreatePathData() {
  return RefPtr<ISVGPathData>(MakeRef<TSVGPathDataUtil>().get());
}

RefPtr<ISVGPathDataList> TSVGPathDataListUtil::CreatePathDataList() {
  return RefPtr<ISVGPathDataList>(MakeRef<TSVGPathDataListUtil>().get());
}

}  // namespace vekt
