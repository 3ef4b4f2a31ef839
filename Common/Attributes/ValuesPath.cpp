// Path data, polyline and polygon values: the path is built against the
// root's back end, and animation combines two paths point by point.

#include "Common/Attributes/ValuesList.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Core/IntfRoot.h"

namespace vekt {

namespace {

// An iterator over aPath that does not share its position with an iterator
// over aOther. Paths may hand out themselves as their iterator, so when both
// sides are the same path one side walks a copy.
RefPtr<ISVGPathDataIterator> IteratorApartFrom(ISVGPathData* aPath, ISVGPathData* aOther) {
  if (aPath != aOther) return aPath->CreateIterator();
  RefPtr<ISVGPathData> copy = aPath->CreateCopy();
  return copy ? copy->CreateIterator() : nullptr;
}

// The kinds of the points of a path, in order.
std::vector<TSVGPathPointKind> PointKinds(ISVGPathData* aPath) {
  std::vector<TSVGPathPointKind> kinds;
  RefPtr<ISVGPathDataIterator> iterator = aPath->CreateIterator();
  if (!iterator) return kinds;
  TSVGPathPoint point;
  while (iterator->NextPoint(point)) kinds.push_back(point.Kind);
  return kinds;
}

// Two path lists can be combined point by point when they hold the same
// number of paths and each pair of paths has the same run of point kinds.
bool SameShape(ISVGPathDataList* aA, ISVGPathDataList* aB) {
  if (aA->GetCount() != aB->GetCount()) return false;
  for (int i = 0; i < aA->GetCount(); ++i) {
    RefPtr<ISVGPathData> pathA = aA->GetItem(i);
    RefPtr<ISVGPathData> pathB = aB->GetItem(i);
    if (!pathA || !pathB) return false;
    if (pathA == pathB) continue;
    if (PointKinds(pathA.get()) != PointKinds(pathB.get())) return false;
  }
  return true;
}

// Copies the non-empty paths of aSource into aTarget, which must be
// emptied by the caller and must not be aSource.
void CopyPaths(ISVGPathDataList* aSource, ISVGPathDataList& aTarget) {
  for (int i = 0; i < aSource->GetCount(); ++i) {
    RefPtr<ISVGPathData> path = aTarget.CreatePathData();
    if (!path) continue;
    if (RefPtr<ISVGPathData> source = aSource->GetItem(i)) path->AddPathData(source.get());
    if (path->GetCount() > 0) aTarget.Add(path.get());
  }
}

// Ends a figure also when the point routine or the sink raises.
class TFigureGuard {
 public:
  explicit TFigureGuard(ISVGPathDataSink& aSink) : FSink(aSink) { FSink.BeginFigure(); }
  ~TFigureGuard() {
    try {
      FSink.EndFigure();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }
  TFigureGuard(const TFigureGuard&) = delete;
  TFigureGuard& operator=(const TFigureGuard&) = delete;

 private:
  ISVGPathDataSink& FSink;
};

enum class TWalkResult { Done, CurveCut };

// Feeds one path of aResult with aPoint(first, second) over the points of
// two paths, up to the first pair of points of different kinds.
template <typename PointOp>
TWalkResult WalkPath(ISVGPathDataIterator& aIterA, ISVGPathDataIterator& aIterB, ISVGPathDataSink& aSink,
                     PointOp aPoint) {
  TFigureGuard figure(aSink);
  bool closed = true;
  TSVGPathPoint a;
  TSVGPathPoint b;
  auto next = [&]() { return aIterA.NextPoint(a) && aIterB.NextPoint(b); };
  while (next() && a.Kind == b.Kind) {
    switch (a.Kind) {
      case ppMoveTo: {
        const TSVGPoint p = aPoint(a.Point, b.Point);
        if (!closed) aSink.ClosePath(false);
        aSink.MoveTo(p);
        closed = false;
        break;
      }
      case ppLineTo: aSink.LineTo(aPoint(a.Point, b.Point)); break;
      case ppCurveTo: {
        const TSVGPoint c1 = aPoint(a.Point, b.Point);
        if (!next()) return TWalkResult::CurveCut;
        const TSVGPoint c2 = aPoint(a.Point, b.Point);
        if (!next()) return TWalkResult::CurveCut;
        aSink.CurveTo(c1, c2, aPoint(a.Point, b.Point));
        break;
      }
      case ppClose:
        closed = true;
        aSink.ClosePath(true);
        break;
    }
  }
  if (!closed) aSink.ClosePath(false);
  return TWalkResult::Done;
}

// Builds aResult from the paths of aA and aB point by point. False when the
// lists do not pair up or a curve ran out of points.
template <typename PointOp>
bool WalkPoints(ISVGPathDataList* aA, ISVGPathDataList* aB, ISVGPathDataList& aResult, PointOp aPoint) {
  if (!aA || !aB || aA->GetCount() != aB->GetCount()) return false;
  bool success = false;
  for (int i = 0; i < aA->GetCount(); ++i) {
    RefPtr<ISVGPathData> pathA = aA->GetItem(i);
    RefPtr<ISVGPathData> pathB = aB->GetItem(i);
    RefPtr<ISVGPathData> path = aResult.CreatePathData();
    if (!pathA || !pathB || !path) continue;
    aResult.Add(path.get());
    RefPtr<ISVGPathDataIterator> iterA = pathA->CreateIterator();
    RefPtr<ISVGPathDataIterator> iterB = IteratorApartFrom(pathB.get(), pathA.get());
    auto* sink = dynamic_cast<ISVGPathDataSink*>(path.get());
    if (!sink || !iterA || !iterB) continue;
    if (WalkPath(*iterA, *iterB, *sink, aPoint) == TWalkResult::CurveCut) return success;
    success = true;
  }
  return success;
}

}  // namespace

RefPtr<TSVGValue> TSVGValuePathData::NewInstance() { return MakeRef<TSVGValuePathData>(FCaseSensitive); }
RefPtr<TSVGValue> TSVGValuePolyline::NewInstance() { return MakeRef<TSVGValuePolyline>(FCaseSensitive); }
RefPtr<TSVGValue> TSVGValuePolygon::NewInstance() { return MakeRef<TSVGValuePolygon>(FCaseSensitive); }

void TSVGValuePathData::ParseInto(ISVGPathDataList& aList, std::string_view aText) {
  aList.ParseSVGPathString(aText);
}

void TSVGValuePolyline::ParseInto(ISVGPathDataList& aList, std::string_view aText) {
  aList.ParseSVGPolygonString(aText, false);
}

void TSVGValuePolygon::ParseInto(ISVGPathDataList& aList, std::string_view aText) {
  aList.ParseSVGPolygonString(aText, true);
}

bool TSVGValuePathData::Parse(ISVGRoot* aRoot, const std::string& aValue) {
  SetText(aValue);
  if (!FValue && aRoot) FValue = aRoot->CreatePathDataList();
  if (FValue && !aValue.empty()) ParseInto(*FValue, aValue);
  return true;
}

void TSVGValuePathData::ParseOwnText(ISVGRoot* aRoot) {
  if (!FValue && aRoot) FValue = aRoot->CreatePathDataList();
  const std::string_view text = TextView();
  if (FValue && !text.empty()) ParseInto(*FValue, text);
}

void TSVGValuePathData::SetAsPathData(ISVGPathDataList* aValue) {
  FValid = true;
  // The held list is its own source: clearing it first would lose the paths.
  if (aValue && aValue == FValue.get()) return;
  if (FValue) {
    FValue->Clear();
  } else {
    if (!aValue) return;
    FValue = aValue->CreatePathDataList();
    if (!FValue) return;
  }
  if (aValue) CopyPaths(aValue, *FValue);
}

void TSVGValuePathData::AssignPayload(ISVGValue* aValue) {
  RefPtr<ISVGPathDataList> source = aValue->GetAsPathData();
  if (!source) {
    FValue = nullptr;
    return;
  }
  // Assign copies the source's validity; the setter would mark it valid.
  const bool valid = FValid;
  SetAsPathData(source.get());
  FValid = valid;
}

void TSVGValuePathData::Add(ISVGValue* aValue1, ISVGValue* aValue2, int32_t aRepeatCount, ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  RefPtr<ISVGPathDataList> a = aValue1->GetAsPathData();
  RefPtr<ISVGPathDataList> b = aValue2->GetAsPathData();
  if (!a) return;
  FValid = true;
  if (!b || !SameShape(a.get(), b.get())) return;
  RefPtr<ISVGPathDataList> result = a->CreatePathDataList();
  if (!result) return;
  const double count = aRepeatCount;
  auto add = [count](const TSVGPoint& aFirst, const TSVGPoint& aSecond) {
    return TSVGPoint::Create(aFirst.X + count * aSecond.X, aFirst.Y + count * aSecond.Y);
  };
  if (WalkPoints(a.get(), b.get(), *result, add)) FValue = result;
}

void TSVGValuePathData::Interpolate(ISVGValue* aValue1, ISVGValue* aValue2, double aX, ISVGRefDimensions*) {
  if (!aValue1 || !aValue2) return;
  RefPtr<ISVGPathDataList> a = aValue1->GetAsPathData();
  RefPtr<ISVGPathDataList> b = aValue2->GetAsPathData();
  ISVGPathDataList* factory = a ? a.get() : b.get();
  if (!factory) return;
  FPercent = aX;
  FValid = true;
  RefPtr<ISVGPathDataList> result = factory->CreatePathDataList();
  if (!result) return;
  if (!a || !b || !SameShape(a.get(), b.get())) {
    // Paths of different shapes have no in-between: show the first until
    // halfway, then the second.
    ISVGPathDataList* shown = aX < 0.5 ? a.get() : b.get();
    if (shown) CopyPaths(shown, *result);
    FValue = result;
    return;
  }
  auto lerp = [this](const TSVGPoint& aFirst, const TSVGPoint& aSecond) {
    return TSVGPoint::Interpolate(FPercent, aFirst, aSecond);
  };
  if (WalkPoints(a.get(), b.get(), *result, lerp)) FValue = result;
}

double TSVGValuePathData::Distance(ISVGValue* aToValue, ISVGRefDimensions*) {
  if (!aToValue || !FValue) return -1;
  RefPtr<ISVGPathDataList> to = aToValue->GetAsPathData();
  if (!to || FValue->GetCount() < 1 || to->GetCount() < 1) return -1;
  RefPtr<ISVGPathData> from = FValue->GetItem(0);
  RefPtr<ISVGPathData> toPath = to->GetItem(0);
  if (!from || !toPath) return -1;
  RefPtr<ISVGPathDataIterator> iterFrom = from->CreateIterator();
  RefPtr<ISVGPathDataIterator> iterTo = IteratorApartFrom(toPath.get(), from.get());
  TSVGPathPoint p1;
  TSVGPathPoint p2;
  if (!iterFrom || !iterTo || !iterFrom->NextPoint(p1) || !iterTo->NextPoint(p2)) return -1;
  return DistanceBetween2Pts(p1.Point, p2.Point);
}

}  // namespace vekt
