#include "platform/cairo/LongStroke.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/cairo/UserSpaceMiters.h"

namespace vekt::platform::cairo {
namespace {

// How far back (in device pixels, counted in whole segments) a cut piece
// starts before the previous one ended: beyond the reach of anti-aliasing,
// so each piece's flat inner end is fully covered by its neighbour.
constexpr double kOverlapPixels = 2;
constexpr int kMaxOverlapSegments = 64;

struct Point {
  double x, y;
};

struct Segment {
  bool curve;
  Point c1, c2, end;
  double length = 0;  // as cairo's dasher measures it; set for dashed strokes only
};

struct Subpath {
  Point start;
  std::vector<Segment> segments;
  bool closed = false;
};

long CountSegments(const cairo_path_t* aPath) {
  long count = 0;
  for (int i = 0; i < aPath->num_data; i += aPath->data[i].header.length)
    count += aPath->data[i].header.type != CAIRO_PATH_MOVE_TO;
  return count;
}

bool ReadSubpaths(const cairo_path_t* aPath, std::vector<Subpath>& aOut) {
  for (int i = 0; i < aPath->num_data; i += aPath->data[i].header.length) {
    const cairo_path_data_t* d = &aPath->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        aOut.push_back({{d[1].point.x, d[1].point.y}, {}, false});
        break;
      case CAIRO_PATH_LINE_TO:
        if (aOut.empty() || aOut.back().closed) return false;
        aOut.back().segments.push_back({false, {}, {}, {d[1].point.x, d[1].point.y}});
        break;
      case CAIRO_PATH_CURVE_TO:
        if (aOut.empty() || aOut.back().closed) return false;
        aOut.back().segments.push_back(
            {true, {d[1].point.x, d[1].point.y}, {d[2].point.x, d[2].point.y}, {d[3].point.x, d[3].point.y}});
        break;
      case CAIRO_PATH_CLOSE_PATH:
        if (aOut.empty()) return false;
        aOut.back().closed = true;
        break;
    }
  }
  return true;
}

Point StartOf(const Subpath& aSub, size_t aIndex) {
  return aIndex == 0 ? aSub.start : aSub.segments[aIndex - 1].end;
}

// Direction in which a segment leaves its start, and arrives at its end;
// zero for a segment of no length.
Point LeavingDirection(const Segment& aSeg, Point aFrom) {
  const Point towards[3] = {aSeg.curve ? aSeg.c1 : aSeg.end, aSeg.c2, aSeg.end};
  for (int i = 0; i < (aSeg.curve ? 3 : 1); ++i)
    if (towards[i].x != aFrom.x || towards[i].y != aFrom.y) return {towards[i].x - aFrom.x, towards[i].y - aFrom.y};
  return {0, 0};
}

Point ArrivingDirection(const Segment& aSeg, Point aFrom) {
  const Point from[3] = {aSeg.curve ? aSeg.c2 : aFrom, aSeg.c1, aFrom};
  for (int i = 0; i < (aSeg.curve ? 3 : 1); ++i)
    if (from[i].x != aSeg.end.x || from[i].y != aSeg.end.y)
      return {aSeg.end.x - from[i].x, aSeg.end.y - from[i].y};
  return {0, 0};
}

bool IsZero(Point p) { return p.x == 0 && p.y == 0; }

// A point half a width beyond an end, along the given direction, so that
// a flat end there draws the square cap.
Point Beyond(Point aEnd, Point aDirection, double aHalfWidth) {
  const double length = std::hypot(aDirection.x, aDirection.y);
  return {aEnd.x + aDirection.x / length * aHalfWidth, aEnd.y + aDirection.y / length * aHalfWidth};
}

void AppendSegment(cairo_t* aCairo, const Segment& aSeg) {
  if (aSeg.curve)
    cairo_curve_to(aCairo, aSeg.c1.x, aSeg.c1.y, aSeg.c2.x, aSeg.c2.y, aSeg.end.x, aSeg.end.y);
  else
    cairo_line_to(aCairo, aSeg.end.x, aSeg.end.y);
}

bool OpaqueSource(cairo_t* aCairo) {
  cairo_pattern_t* source = cairo_get_source(aCairo);
  double r, g, b, a;
  switch (cairo_pattern_get_type(source)) {
    case CAIRO_PATTERN_TYPE_SOLID:
      cairo_pattern_get_rgba(source, &r, &g, &b, &a);
      return a >= 1;
    case CAIRO_PATTERN_TYPE_LINEAR:
    case CAIRO_PATTERN_TYPE_RADIAL: {
      if (cairo_pattern_get_extend(source) == CAIRO_EXTEND_NONE) return false;
      int count = 0;
      cairo_pattern_get_color_stop_count(source, &count);
      if (count == 0) return false;
      for (int i = 0; i < count; ++i) {
        double offset;
        cairo_pattern_get_color_stop_rgba(source, i, &offset, &r, &g, &b, &a);
        if (a < 1) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

class PieceStroker {
 public:
  PieceStroker(cairo_t* aCairo, int aPerPiece)
      : FCairo(aCairo),
        FPerPiece(std::max(1, aPerPiece)),
        FCap(cairo_get_line_cap(aCairo)),
        FHalfWidth(cairo_get_line_width(aCairo) / 2),
        FDashes(cairo_get_dash_count(aCairo)) {
    cairo_get_matrix(aCairo, &FMatrix);
    cairo_get_dash(aCairo, FDashes.data(), &FDashOffset);
    // An odd count of lengths repeats with dashes and gaps swapped: one
    // period holds it twice.
    const size_t count = FDashes.size() % 2 ? 2 * FDashes.size() : FDashes.size();
    FEdges.assign(count + 1, 0);
    for (size_t k = 0; k < count; ++k) FEdges[k + 1] = FEdges[k] + FDashes[k % FDashes.size()];
  }

  // Returns the number of strokes drawn.
  int Draw(const std::vector<Subpath>& aSubpaths) {
    cairo_new_path(FCairo);
    for (const Subpath& sub : aSubpaths) {
      const long count = static_cast<long>(sub.segments.size()) + (sub.closed ? 1 : 0);
      if (count <= FPerPiece) {
        if (FPending + count > FPerPiece) Flush();
        AppendWhole(sub);
        FPending += count;
      } else {
        Flush();
        if (FDashes.empty())
          Cut(sub);
        else
          CutInGaps(sub);
      }
    }
    Flush();
    cairo_set_line_cap(FCairo, FCap);
    SetDashOffset(FDashOffset);
    return FStrokes;
  }

 private:
  cairo_t* FCairo;
  long FPerPiece;
  cairo_line_cap_t FCap;
  double FHalfWidth;
  cairo_matrix_t FMatrix;
  std::vector<double> FDashes;
  std::vector<double> FEdges;  // where each dash and gap of one period begins, and the period
  double FDashOffset = 0;
  long FPending = 0;
  std::vector<Point> FDots;
  int FStrokes = 0;

  void StrokePiece() {
    cairo_stroke(FCairo);
    ++FStrokes;
  }

  void SetDashOffset(double aOffset) {
    if (!FDashes.empty()) cairo_set_dash(FCairo, FDashes.data(), static_cast<int>(FDashes.size()), aOffset);
  }

  // Subpaths kept whole, and the dots of round caps, take the stroke's own cap.
  void Flush() {
    if (FPending == 0 && FDots.empty()) return;
    for (Point p : FDots) {
      cairo_move_to(FCairo, p.x, p.y);
      cairo_line_to(FCairo, p.x, p.y);
    }
    FDots.clear();
    cairo_set_line_cap(FCairo, FCap);
    SetDashOffset(FDashOffset);
    StrokePiece();
    FPending = 0;
  }

  void AppendWhole(const Subpath& aSub) {
    cairo_move_to(FCairo, aSub.start.x, aSub.start.y);
    for (const Segment& s : aSub.segments) AppendSegment(FCairo, s);
    if (aSub.closed) cairo_close_path(FCairo);
  }

  // The point of cairo's fixed-point device grid that a point is drawn at.
  Point OnGrid(Point aPoint) const {
    double x = aPoint.x, y = aPoint.y;
    cairo_user_to_device(FCairo, &x, &y);
    x = std::nearbyint(x * 256) / 256, y = std::nearbyint(y * 256) / 256;
    cairo_device_to_user(FCairo, &x, &y);
    return {x, y};
  }

  double DeviceLength(Point aFrom, Point aTo) const {
    double dx = aTo.x - aFrom.x, dy = aTo.y - aFrom.y;
    cairo_matrix_transform_distance(&FMatrix, &dx, &dy);
    return std::hypot(dx, dy);
  }

  void Cut(const Subpath& aSub) {
    // A closed subpath is walked as a ring whose last segment is the
    // closing line.
    std::vector<Segment> closedRing;
    const std::vector<Segment>* segs = &aSub.segments;
    if (aSub.closed) {
      closedRing = aSub.segments;
      closedRing.push_back({false, {}, {}, aSub.start});
      segs = &closedRing;
    }
    const long n = static_cast<long>(segs->size());
    auto start = [&](long i) { return i == 0 ? aSub.start : (*segs)[i - 1].end; };
    auto length = [&](long i) { return DeviceLength(start(i), (*segs)[i].end); };
    for (long a = 0; a < n; a += FPerPiece) {
      const long b = std::min(n, a + FPerPiece);
      long back = 0;
      double covered = 0;
      if (a > 0 || aSub.closed) {
        do {
          ++back;
          covered += length((a - back + n) % n);
        } while (covered < kOverlapPixels && back < kMaxOverlapSegments && back < n - (b - a) &&
                 (aSub.closed || a - back > 0));
      }
      const bool capStart = !aSub.closed && a == 0, capEnd = !aSub.closed && b == n;
      const long from = (a - back + n) % n;
      Point first = start(from);
      // Only the last two pixels of a long line are laid twice: its edges
      // drawn by both pieces come out a little darker where anti-aliased.
      if (back > 0 && covered > kOverlapPixels && !(*segs)[from].curve) {
        const Point end = (*segs)[from].end;
        const double dropped = std::clamp((covered - kOverlapPixels) / length(from), 0.0, 1.0);
        first = {first.x + (end.x - first.x) * dropped, first.y + (end.y - first.y) * dropped};
      }
      cairo_set_line_cap(FCairo, CAIRO_LINE_CAP_BUTT);
      const Point startDirection = capStart && FCap == CAIRO_LINE_CAP_SQUARE ? StartDirection(aSub) : Point{0, 0};
      if (!IsZero(startDirection)) {
        const Point p = Beyond(first, startDirection, -FHalfWidth);
        cairo_move_to(FCairo, p.x, p.y);
        cairo_line_to(FCairo, first.x, first.y);
      } else {
        cairo_move_to(FCairo, first.x, first.y);
      }
      for (long k = 0; k < back + (b - a); ++k) AppendSegment(FCairo, (*segs)[(from + k) % n]);
      const Point last = (*segs)[b - 1].end;
      const Point endDirection = capEnd && FCap == CAIRO_LINE_CAP_SQUARE ? EndDirection(aSub) : Point{0, 0};
      if (!IsZero(endDirection)) {
        const Point p = Beyond(last, endDirection, FHalfWidth);
        cairo_line_to(FCairo, p.x, p.y);
      }
      StrokePiece();
      // A subpath of no length draws a disc with round caps: the half past
      // the end is the cap, the other half lies on the stroke.
      if (FCap == CAIRO_LINE_CAP_ROUND) {
        if (capStart) FDots.push_back(first);
        if (capEnd) FDots.push_back(last);
      }
    }
  }

  // A dashed subpath is cut in gaps between dashes: every dash lies whole
  // in one piece, with its joins and caps, and nothing is drawn twice.
  // cairo starts the dashes anew on each subpath, so a piece takes them up
  // where the path before it left off, its length measured as cairo
  // measures it (in user space, along the flattening of curves). A curve is
  // never split, since its halves would flatten differently: it is cut at
  // its ends only, where they lie in a gap; a line may also be cut in the
  // middle of a gap along it.
  void CutInGaps(const Subpath& aSub) {
    std::vector<Segment> ring;
    const std::vector<Segment>* segs = &aSub.segments;
    if (aSub.closed) {
      ring = aSub.segments;
      const Point last = ring.empty() ? aSub.start : ring.back().end;
      ring.push_back({false, {}, {}, aSub.start, std::hypot(aSub.start.x - last.x, aSub.start.y - last.y)});
      segs = &ring;
    }
    const Run run{aSub.start, *segs, Lengths(*segs)};
    const Seam start{0, aSub.start, 0, 0},
        end{static_cast<long>(segs->size()), segs->back().end, run.Before.back(), run.Before.back()};
    // A closed subpath's dashes begin at its start and are cut off where it
    // returns there. Unless a dash runs through that point from both sides,
    // the ring is drawn as the open path round it; otherwise the two meet in
    // one join, drawn by a piece that wraps round the start.
    bool startOn = false, endOn = false;
    if (aSub.closed && !(StartsOn(startOn) && StateAt(end.Length, true, endOn))) return StrokeWhole(aSub);
    if (!(startOn && endOn)) {
      StrokeRun(run, start, end);
      return;
    }
    Seam first;
    if (!NextCut(run, start, 0, first)) return StrokeWhole(aSub);
    std::vector<double> pattern;
    double offset = 0;
    Seam last = first;
    for (Seam next; NextCut(run, last, last.Segment + FPerPiece, next);) last = next;
    if (!WrappedPattern(run, last, first, pattern, offset)) return StrokeWhole(aSub);
    if (last.Length > first.Length) StrokeRun(run, first, last);
    cairo_move_to(FCairo, last.At.x, last.At.y);
    for (long k = last.Segment; k < end.Segment; ++k) AppendSegment(FCairo, run.Segments[k]);
    AppendUpTo(run, start, first);
    cairo_set_dash(FCairo, pattern.data(), static_cast<int>(pattern.size()), offset);
    StrokePiece();
  }

  // A subpath with its length before each segment.
  struct Run {
    Point Start;
    const std::vector<Segment>& Segments;
    std::vector<double> Before;
  };

  // A place a piece ends and the next begins: at the start of a segment,
  // or within it (a line) at a point of cairo's fixed-point grid. The next
  // piece takes the dashes up at Resume, which differs from Length along a
  // line cut at a point moved onto the grid: by as much as the part of the
  // line after the point is longer or shorter than it was, so that the
  // dashes meet the line's end where the whole stroke has them.
  struct Seam {
    long Segment = 0;
    Point At{};
    double Length = 0;
    double Resume = 0;
  };

  static std::vector<double> Lengths(const std::vector<Segment>& aSegments) {
    std::vector<double> before(aSegments.size() + 1);
    for (size_t i = 0; i < aSegments.size(); ++i) before[i + 1] = before[i] + aSegments[i].length;
    return before;
  }

  void StrokeWhole(const Subpath& aSub) {
    AppendWhole(aSub);
    FPending = 1;
    Flush();
  }

  // Appends the segments from aFrom up to aTo, aFrom being the current point.
  void AppendUpTo(const Run& aRun, const Seam& aFrom, const Seam& aTo) {
    for (long k = aFrom.Segment; k < aTo.Segment; ++k) AppendSegment(FCairo, aRun.Segments[k]);
    const Point vertex = aTo.Segment == 0 ? aRun.Start : aRun.Segments[aTo.Segment - 1].end;
    if (aTo.At.x != vertex.x || aTo.At.y != vertex.y) cairo_line_to(FCairo, aTo.At.x, aTo.At.y);
  }

  // Strokes the run between two cuts with the stroke's own pattern, in
  // pieces of about FPerPiece segments.
  void StrokeRun(const Run& aRun, Seam aFrom, const Seam& aTo) {
    while (true) {
      Seam to;
      if (!NextCut(aRun, aFrom, aFrom.Segment + FPerPiece, to) || to.Length >= aTo.Length) to = aTo;
      cairo_move_to(FCairo, aFrom.At.x, aFrom.At.y);
      AppendUpTo(aRun, aFrom, to);
      SetDashOffset(FDashOffset + aFrom.Resume);
      StrokePiece();
      if (to.Length >= aTo.Length) return;
      aFrom = to;
    }
  }

  // The first place after aFrom, at or past segment aSearchFrom, where the
  // run can be cut: the start of a segment in a gap, or the middle of a
  // gap along a line.
  bool NextCut(const Run& aRun, const Seam& aFrom, long aSearchFrom, Seam& aCut) const {
    const long n = static_cast<long>(aRun.Segments.size());
    for (long j = std::max(aSearchFrom, aFrom.Segment); j < n; ++j) {
      bool on = true;
      if (j > aFrom.Segment && aRun.Before[j] > aFrom.Length && StateAt(aRun.Before[j], false, on) && !on) {
        aCut = {j, aRun.Segments[j - 1].end, aRun.Before[j], aRun.Before[j]};
        return true;
      }
      const Segment& s = aRun.Segments[j];
      double cut = 0;
      if (!s.curve && GapAfter(aRun.Before[j], cut) && cut > aFrom.Length && cut < aRun.Before[j + 1]) {
        const Point p = j == 0 ? aRun.Start : aRun.Segments[j - 1].end;
        const double t = (cut - aRun.Before[j]) / (aRun.Before[j + 1] - aRun.Before[j]);
        const Point at = OnGrid({p.x + (s.end.x - p.x) * t, p.y + (s.end.y - p.y) * t});
        aCut = {j, at, cut, aRun.Before[j + 1] - std::hypot(s.end.x - at.x, s.end.y - at.y)};
        return true;
      }
    }
    return false;
  }

  // How far a cut keeps from the ends of dashes: beyond the rounding of
  // lengths summed along the path, and beyond cairo's own snap, which ends
  // a dash or gap at the end of a segment when less than half a unit of its
  // fixed-point grid is left of it.
  static double Margin(double aLength, double aPeriod) {
    return 1.0 / 256 + 1e-9 * (std::abs(aLength) + aPeriod);
  }

  double Period() const { return FEdges.back(); }
  size_t Count() const { return FEdges.size() - 1; }
  double Length(size_t aIndex) const { return FDashes[aIndex % FDashes.size()]; }

  // The dash or gap of the period that holds aPhase (the one ending there
  // when aBefore).
  size_t IndexAt(double aPhase, bool aBefore) const {
    const auto ends = FEdges.begin() + 1;
    const auto at = aBefore ? std::lower_bound(ends, FEdges.end(), aPhase) : std::upper_bound(ends, FEdges.end(), aPhase);
    return std::min(static_cast<size_t>(at - ends), Count() - 1);
  }

  // Whether the pattern draws where a subpath starts, found as cairo finds
  // it; false if the first dash or gap has no length left there.
  bool StartsOn(bool& aOn) const {
    double offset = FDashOffset;
    size_t k = 0;
    aOn = true;
    while (offset > 0 && offset >= FDashes[k]) {
      offset -= FDashes[k];
      aOn = !aOn;
      k = (k + 1) % FDashes.size();
    }
    return FDashes[k] - offset > 0;
  }

  // Whether the pattern draws at aLength along the path (just before it
  // when aBefore), if that lies clear of the pattern's edges.
  bool StateAt(double aLength, bool aBefore, bool& aOn) const {
    const double period = Period();
    if (!(period > 0)) return false;
    const double at = FDashOffset + aLength;
    const double margin = Margin(at, period);
    const double phase = std::fmod(at, period);
    const size_t k = IndexAt(phase, aBefore);
    aOn = k % 2 == 0;
    return phase - FEdges[k] > margin && FEdges[k + 1] - phase > margin;
  }

  // The pattern for the piece that wraps round the start of a closed
  // subpath, from aLast round to aFirst: the stroke's own dashes up to the
  // end of the ring, then from its start again, the dash through the start
  // drawn as one. False when that pattern would hold a run of no length
  // (cairo merges those away) or grow too long.
  bool WrappedPattern(const Run& aRun, const Seam& aLast, const Seam& aFirst, std::vector<double>& aPattern,
                      double& aOffset) const {
    std::vector<double> runs;  // alternately gaps and dashes, from a gap
    if (!AppendRuns(aLast.Resume, aRun.Before.back(), runs) || !AppendRuns(0, aFirst.Length, runs)) return false;
    if (runs.size() < 3 || runs.size() % 2 == 0) return false;
    for (double r : runs)
      if (!(r > 0)) return false;
    aPattern.assign(runs.begin() + 1, runs.end());
    aPattern.back() += runs.front();
    double total = 0;
    for (double d : aPattern) total += d;
    aOffset = total - runs.front();
    return true;
  }

  // Appends the lengths of the pattern's dashes and gaps between two
  // lengths along the path to aRuns, joining a run to the last one when
  // both draw or both leave a gap.
  bool AppendRuns(double aFrom, double aTo, std::vector<double>& aRuns) const {
    constexpr size_t kMaxRuns = 1 << 14;
    double phase = std::fmod(FDashOffset + aFrom, Period());
    size_t k = IndexAt(phase, false);
    phase -= FEdges[k];
    for (double at = aFrom;; k = (k + 1) % Count()) {
      const double next = at + Length(k) - phase;
      const double length = std::min(next, aTo) - at;
      phase = 0;
      const bool gap = k % 2 == 1;
      if (!aRuns.empty() && (aRuns.size() % 2 == 1) == gap)
        aRuns.back() += length;
      else if (aRuns.empty() && !gap)
        return false;
      else
        aRuns.push_back(length);
      if (aRuns.size() > kMaxRuns) return false;
      if (next >= aTo) return true;
      at = next;
    }
  }

  // The middle of the first gap of the dash pattern that lies at or after
  // aLength along the path, if the pattern has gaps wide enough to cut in
  // safely within a few of its dashes from there.
  bool GapAfter(double aLength, double& aCut) const {
    constexpr size_t kLook = 64;
    const double period = Period();
    if (!(period > 0)) return false;
    const double at = FDashOffset + aLength;
    const double margin = Margin(at, period);
    // Positions in the pattern's own frame, where 0 starts a period.
    const double phase = std::fmod(at, period);
    double edge = at - phase;
    const size_t first = IndexAt(phase, false);
    for (size_t k = first; k < first + kLook; ++k) {
      const size_t index = k % Count();
      if (index == 0 && k > first) edge += period;
      const double start = edge + FEdges[index], length = Length(index);
      if (index % 2 == 1 && length > 2 * margin && start + length / 2 >= at) {
        aCut = start + length / 2 - FDashOffset;
        return true;
      }
    }
    return false;
  }

  // cairo caps a subpath along its first and last segments of any length.
  Point StartDirection(const Subpath& aSub) const {
    for (size_t i = 0; i < aSub.segments.size(); ++i) {
      const Point d = LeavingDirection(aSub.segments[i], StartOf(aSub, i));
      if (!IsZero(d)) return d;
    }
    return {0, 0};
  }

  Point EndDirection(const Subpath& aSub) const {
    for (size_t i = aSub.segments.size(); i-- > 0;) {
      const Point d = ArrivingDirection(aSub.segments[i], StartOf(aSub, i));
      if (!IsZero(d)) return d;
    }
    return {0, 0};
  }
};

// The pieces overlap: a source that is not opaque is painted once, through
// the coverage of all of them, gathered in a group kept to the stroke's
// reach on the device.
int DrawThroughCoverage(cairo_t* aCairo, const std::vector<Subpath>& aSubpaths, int aPerPiece) {
  double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
  auto include = [&](Point p) {
    cairo_user_to_device(aCairo, &p.x, &p.y);
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  };
  for (const Subpath& sub : aSubpaths) {
    include(sub.start);
    for (const Segment& s : sub.segments) {
      if (s.curve) include(s.c1), include(s.c2);
      include(s.end);
    }
  }
  // A mitred corner reaches out by at most the limit times half the width,
  // a square cap by half the diagonal.
  double ux = 1, uy = 0, vx = 0, vy = 1;
  cairo_user_to_device_distance(aCairo, &ux, &uy);
  cairo_user_to_device_distance(aCairo, &vx, &vy);
  const double scale = std::hypot(ux, uy) + std::hypot(vx, vy);
  const double reach = cairo_get_line_width(aCairo) / 2 * std::max(cairo_get_miter_limit(aCairo), 1.5) * scale + 2;
  cairo_matrix_t matrix;
  cairo_get_matrix(aCairo, &matrix);
  cairo_save(aCairo);
  cairo_identity_matrix(aCairo);
  double x1, y1, x2, y2;
  cairo_clip_extents(aCairo, &x1, &y1, &x2, &y2);
  x1 = std::max(x1, std::floor(left - reach)), y1 = std::max(y1, std::floor(top - reach));
  x2 = std::min(x2, std::ceil(right + reach)), y2 = std::min(y2, std::ceil(bottom + reach));
  int strokes = 0;
  if (x1 < x2 && y1 < y2) {
    cairo_new_path(aCairo);
    cairo_rectangle(aCairo, x1, y1, x2 - x1, y2 - y1);
    cairo_clip(aCairo);
    cairo_set_matrix(aCairo, &matrix);
    cairo_push_group_with_content(aCairo, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(aCairo, 0, 0, 0, 1);
    strokes = PieceStroker(aCairo, aPerPiece).Draw(aSubpaths);
    cairo_pattern_t* coverage = cairo_pop_group(aCairo);
    cairo_mask(aCairo, coverage);
    cairo_pattern_destroy(coverage);
  }
  cairo_restore(aCairo);
  return strokes;
}

// The number of segments an average device row of the stroke's outline
// crosses: what the scan converter's time per row grows with.
double RowCrossings(cairo_t* aCairo, const std::vector<Subpath>& aSubpaths) {
  cairo_matrix_t m;
  cairo_get_matrix(aCairo, &m);
  auto deviceY = [&](Point p) { return m.yx * p.x + m.yy * p.y + m.y0; };
  const double width = cairo_get_line_width(aCairo) * (std::abs(m.yx) + std::abs(m.yy));
  double top = HUGE_VAL, bottom = -HUGE_VAL, crossed = 0;
  for (const Subpath& sub : aSubpaths) {
    double y = deviceY(sub.start);
    top = std::min(top, y), bottom = std::max(bottom, y);
    for (const Segment& s : sub.segments) {
      const double end = deviceY(s.end);
      double low = std::min(y, end), high = std::max(y, end);
      if (s.curve)
        for (Point p : {s.c1, s.c2}) low = std::min(low, deviceY(p)), high = std::max(high, deviceY(p));
      y = end;
      top = std::min(top, low), bottom = std::max(bottom, high);
      crossed += high - low + width;
    }
  }
  return crossed / (bottom - top + width);
}

// Sets the lengths of aCurves, each appended to the current path as a
// subpath of its own, from cairo's flattening of that path, and clears it;
// false if the flattening could not be read back curve by curve.
bool MeasureFlattened(cairo_t* aCairo, const std::vector<Segment*>& aCurves) {
  cairo_path_t* flat = cairo_copy_path_flat(aCairo);
  cairo_new_path(aCairo);
  long curve = -1;
  Point at{};
  bool ok = flat->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t* d = &flat->data[i];
    const Point p{d[1].point.x, d[1].point.y};
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        ok = ++curve < static_cast<long>(aCurves.size());
        break;
      case CAIRO_PATH_LINE_TO:
        ok = curve >= 0;
        if (ok) aCurves[curve]->length += std::hypot(p.x - at.x, p.y - at.y);
        break;
      default:
        ok = false;
    }
    at = p;
  }
  cairo_path_destroy(flat);
  return ok && curve + 1 == static_cast<long>(aCurves.size());
}

// The lengths of the segments of the subpaths that will be cut, as cairo
// measures them when it lays dashes along the path: lines in user space,
// curves along the lines cairo flattens them into. Each curve is flattened
// by cairo itself, as a subpath of its own, so that the lines are those of
// the whole stroke; a few at a time, so that the lines of huge curves are
// never all held at once. Replaces the current path; false if cairo's
// flattening could not be read back.
bool MeasureForDashes(cairo_t* aCairo, std::vector<Subpath>& aSubpaths, int aPerPiece) {
  constexpr size_t kCurvesAtOnce = 64;
  std::vector<Segment*> curves;
  cairo_new_path(aCairo);
  for (Subpath& sub : aSubpaths) {
    if (static_cast<long>(sub.segments.size()) + (sub.closed ? 1 : 0) <= aPerPiece) continue;
    Point from = sub.start;
    for (Segment& s : sub.segments) {
      if (s.curve) {
        cairo_move_to(aCairo, from.x, from.y);
        AppendSegment(aCairo, s);
        curves.push_back(&s);
        if (curves.size() == kCurvesAtOnce) {
          if (!MeasureFlattened(aCairo, curves)) return false;
          curves.clear();
        }
      } else {
        s.length = std::hypot(s.end.x - from.x, s.end.y - from.y);
      }
      from = s.end;
    }
  }
  return curves.empty() || MeasureFlattened(aCairo, curves);
}

int StrokeLong(cairo_t* aCairo, int aPerPiece, bool aOnlyWhenCostly) {
  const bool dashed = cairo_get_dash_count(aCairo) > 0;
  if (cairo_get_operator(aCairo) != CAIRO_OPERATOR_OVER ||
      !(cairo_get_line_width(aCairo) > 0) ||
      cairo_surface_get_type(cairo_get_target(aCairo)) != CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_stroke(aCairo);
    return 1;
  }
  cairo_path_t* path = cairo_copy_path(aCairo);
  std::vector<Subpath> subpaths;
  if (path->status != CAIRO_STATUS_SUCCESS || (aOnlyWhenCostly && CountSegments(path) < kLongStrokeSegments) ||
      !ReadSubpaths(path, subpaths)) {
    cairo_path_destroy(path);
    cairo_stroke(aCairo);
    return 1;
  }
  if (aOnlyWhenCostly && !(RowCrossings(aCairo, subpaths) >= kLongStrokeRowCrossings)) {
    cairo_path_destroy(path);
    cairo_stroke(aCairo);
    return 1;
  }
  if (dashed && !MeasureForDashes(aCairo, subpaths, aPerPiece)) {
    cairo_new_path(aCairo);
    cairo_append_path(aCairo, path);
    cairo_path_destroy(path);
    cairo_stroke(aCairo);
    return 1;
  }
  cairo_path_destroy(path);
  const int strokes = OpaqueSource(aCairo) ? PieceStroker(aCairo, aPerPiece).Draw(subpaths)
                                           : DrawThroughCoverage(aCairo, subpaths, aPerPiece);
  cairo_new_path(aCairo);
  return strokes;
}

}  // namespace

void Stroke(cairo_t* aCairo) {
  const auto stroke = [](cairo_t* aStroked) { StrokeLong(aStroked, kStrokePieceSegments, true); };
  if (!StrokeWithUserSpaceMiters(aCairo, stroke)) stroke(aCairo);
}

int StrokeInPieces(cairo_t* aCairo, int aSegmentsPerPiece) { return StrokeLong(aCairo, aSegmentsPerPiece, false); }

}  // namespace vekt::platform::cairo
