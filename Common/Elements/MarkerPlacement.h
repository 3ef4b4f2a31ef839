#pragma once
// Where the markers of a line or a path go: the vertices that carry a
// start, mid or end marker, the path direction at each of them, the
// rotation a marker's orient gives an instance, and the placement matrix
// handed to the marker.

#include <vector>

#include "Common/Core/Enumerations.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfPathData.h"
#include "Common/Core/ValueRecords.h"

namespace vekt {

// One marker instance: its position in the path, the vertex in user space
// and the path angle there (radians).
struct TSVGMarkerVertex {
  TSVGMarkerPosition Position = mpStart;
  TSVGPoint Point;
  double Angle = 0;
};

// The vertices of a line: a start at aP0 and an end at aP1, both at the
// line's angle.
std::vector<TSVGMarkerVertex> SVGMarkerVerticesLine(const TSVGPoint& aP0, const TSVGPoint& aP1);

// The vertices of every path of aList, in order, as one path: how a back
// end splits the list into items plays no part. The start of the very first
// segment is the start vertex and the end of the very last one the end
// vertex; every other segment end and start is a mid vertex, angled along
// the bisector of the incoming and outgoing directions, or along the
// incoming direction where a subpath ends. A move back to where the
// drawing ended (as the parser makes before text after a close that it
// cannot read) with nothing drawn after it leaves the end vertex there. A
// curve that lacks its two following points ends the walk of its path. The
// points are read before anything is returned, so callers may use the paths
// while they handle the vertices.
std::vector<TSVGMarkerVertex> SVGMarkerVerticesPath(ISVGPathDataList* aList);

// The rotation of one instance (radians): a fixed orient angle (given in
// degrees) ignores the path; auto follows it; auto-start-reverse turns the
// start instance round.
double SVGMarkerCalcAngle(const TSVGMarkerOrient& aOrient, TSVGMarkerPosition aPosition,
                          double aPathAngle) noexcept;

// The placement of one instance: rotated by aAngle about the origin, then
// moved to aVertex.
TSVGMatrix SVGMarkerMatrix(const TSVGPoint& aVertex, double aAngle) noexcept;

}  // namespace vekt
