#pragma once
// Leaving out drawing that lands wholly outside the clip of the render
// target. A shape, glyph or marker whose device box, grown by all that its
// stroke can add, misses the clip changes no pixel: building its outline
// and handing it to the rasteriser is work for nothing, and for a long
// text or a large drawing seen through a small picture it is nearly all
// the work.
// Geometry reaching far past the picture is also where the back end's
// fixed-point coordinates run out: what can be cut to the part that shows
// is, the rest is refused with a logged line.

#include <functional>
#include <string>

#include "Common/Core/IntfPathData.h"
#include "Common/Core/IntfRoot.h"

namespace vekt {

// The largest device coordinate handed to the back end: it keeps
// coordinates in 24.8 fixed point, so past 2^23 pixels they wrap round
// and the shape lands elsewhere; half that leaves room for what its
// stroker adds.
inline constexpr double kMaxDeviceCoordinate = 4194304;
// The largest product of a straight edge's width and height on the device
// (in pixels) that the back end's rasteriser steps along exactly: past
// about 2^34 its fixed-point arithmetic overflows and a slanted edge far
// longer than the picture lands elsewhere or vanishes; curves are cut into
// short edges before they get there.
inline constexpr double kMaxEdgeArea = 4294967296.0;

class TSVGCullTest {
 public:
  // Takes the clip of the root's current render context and the matrix
  // from the current user space to its pixels. The test is inactive (it
  // finds nothing outside) when the context cannot tell its clip and while
  // a clip path is painted, where each fill counts towards the outline
  // recorded (cutting far geometry down still works there).
  explicit TSVGCullTest(ISVGRoot* aRoot);

  bool Active() const noexcept { return FActive; }
  // Whether aBounds (user space), grown by aReach user units on every
  // side, lands wholly outside the clip. Bounds that are undefined or past
  // single precision (here or on the device) are never outside: drawing
  // refuses those with a logged line.
  bool Outside(const TSVGRect& aBounds, double aReach = 0) const noexcept;
  // The same for bounds in a space that aMatrix maps to user space (a
  // glyph's box under its glyph matrix).
  bool Outside(const TSVGRect& aBounds, const TSVGMatrix& aMatrix, double aReach) const noexcept;

  // Whether aBounds (user space), grown by aReach, stays within
  // kMaxDeviceCoordinate on the device. Bounds past single precision
  // count as within: drawing refuses them with a line of its own.
  bool InDeviceRange(const TSVGRect& aBounds, double aReach) const noexcept;
  // Whether aBounds grown by aReach stay within single precision here and
  // on the device, or the test has no device: then the range and edge
  // checks above hold for every smaller reach where they hold for aReach.
  bool Placeable(const TSVGRect& aBounds, double aReach) const noexcept;
  // Whether the straight edge from aFrom to aTo (user space) stays within
  // kMaxEdgeArea on the device; that of a rectangle grown by aReach, and
  // each straight segment of a path, line or polygon in aPath.
  bool EdgeFits(const TSVGPoint& aFrom, const TSVGPoint& aTo) const noexcept;
  bool RectEdgesFit(const TSVGRect& aRect, double aReach) const noexcept;
  bool PathEdgesFit(ISVGPathDataList& aPath, const TSVGRect& aBounds) const;
  // Stand-ins for geometry past the device range that draw the same
  // pixels: the part of it within the clip grown by aReach (a stroke) and
  // a margin, whose cut edges lie too far out to show. False when it
  // cannot be cut so: the context cannot tell its clip or the matrix is
  // singular. A cut that leaves nothing sets aEmpty.
  bool CutRect(TSVGRect& aRect, double aReach, bool& aEmpty) const;
  // A segment stroked with dashes repeating every aDashPeriod user units
  // (0: solid) keeps its start a whole number of periods before the part
  // that shows, so that the dashes stay where they were.
  bool CutSegment(TSVGPoint& aP0, TSVGPoint& aP1, double aReach, double aDashPeriod, bool& aEmpty) const;
  // The same for a path: aFill receives its subpaths flattened on the
  // device and each cut to the area as a closed polygon (which keeps the
  // winding of every point within the area, so the fill there is
  // unchanged), aStroke the parts of its segments within the area, each
  // unbroken run of them as one subpath. False also when the path holds
  // more points than are worth flattening.
  bool CutPath(ISVGPathDataList& aPath, double aReach, ISVGPathDataSink& aFill, ISVGPathDataSink& aStroke,
               bool& aEmpty) const;
  // The same for the ellipse with centre aCentre and radii aRX and aRY,
  // made on the device of as many chords as keep it within a small
  // fraction of a pixel where it may come into the area. False also when
  // it is too large on the device to be placed so.
  bool CutEllipse(const TSVGPoint& aCentre, double aRX, double aRY, double aReach, ISVGPathDataSink& aFill,
                  ISVGPathDataSink& aStroke, bool& aEmpty) const;

 private:
  // The clip on the device grown by aReach user units and a margin.
  TSVGRect CutArea(double aReach) const;

  bool FActive = false;
  // Whether the Cut functions work: also while a clip path is painted.
  bool FCuts = false;
  bool FHasDevice = false;
  TSVGMatrix FDevice = TSVGMatrix::CreateIdentity();
  TSVGRect FClip;
};

// How far the stroke of the current style can paint beyond the geometry,
// in user units: 0 without a painted stroke, else half its width, as far
// again as the miter limit allows for miter joins, and by the square root
// of 2 for square caps (their corners).
double StrokeReach(ISVGRoot* aRoot);
// The same for a shape whose mitered joins reach at most aMiterReach(limit)
// half widths with the current miter limit (a join whose miter is too long
// is bevelled), so that a large limit does not count for a shape without
// sharp corners.
double StrokeReach(ISVGRoot* aRoot, const std::function<double(double)>& aMiterReach);
// How many half widths the mitered joins of aPath reach with the miter
// limit aLimit (a join whose miter is too long is bevelled), or aLimit for
// a path too large to be read.
double PathMiterReach(ISVGPathDataList& aPath, double aLimit);

// Whether a shape whose geometry lies within aBounds (user space), painted
// with the current style's fill and stroke, is left out: silently when it
// lands wholly outside the clip, with a logged line for aElement when it
// reaches past the device range. aSlack adds user units the bounds may
// fall short by.
// aPath, when given, is the shape's outline: its straight segments must fit
// too.
bool ShapeLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, double aSlack = 0,
                  ISVGPathDataList* aPath = nullptr);
// The same for a rectangle with square corners and a line, which past the
// device range are cut to the part that can show instead: a rectangle when
// its stroke is not dashed (the dashes would move), a line with its dashes
// kept in place.
bool RectLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, TSVGRect& aRect);
bool SegmentLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, TSVGPoint& aP0, TSVGPoint& aP1);
// The same for a rectangle with round corners (radii aRX and aRY): past
// the device range, and without dashes, aFill and aStroke are set to
// stand-ins for its outline cut to the part that can show, to be filled and
// stroked instead; otherwise both stay empty.
bool RoundRectLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aRect, double aRX, double aRY,
                      RefPtr<ISVGPathDataList>& aFill, RefPtr<ISVGPathDataList>& aStroke);
// The same for the outline aPath of a path, polyline or polygon within
// aBounds (aSlack as for ShapeLeftOut): past the device range, and without
// dashes, aFill and aStroke are set to stand-ins cut to the part that can
// show, to be filled and stroked instead of aPath; otherwise both stay
// aPath.
bool PathLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, double aSlack,
                 const RefPtr<ISVGPathDataList>& aPath, RefPtr<ISVGPathDataList>& aFill,
                 RefPtr<ISVGPathDataList>& aStroke);
// The same for a circle or an ellipse with the box aBounds: past the
// device range aFill and aStroke are set to stand-ins to be filled and
// stroked instead of the ellipse; otherwise both stay empty.
bool EllipseLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, RefPtr<ISVGPathDataList>& aFill,
                    RefPtr<ISVGPathDataList>& aStroke);

// One line through aElement's document: its name, its id when it has
// one, and aWhat.
void SVGLogRefused(ISVGRoot& aRoot, ISVGElement* aElement, const std::string& aWhat);
// Logs that aElement's geometry is out of the range it can be drawn in.
void SVGLogGeometryRefused(ISVGRoot& aRoot, ISVGElement* aElement);

}  // namespace vekt
