#pragma once
// cairo scan-converts a stroke's whole outline at once. For a path of tens
// of thousands of segments (a long data line) every row of that outline
// holds tens of thousands of edges, and the converter walks and merges
// them once per sub-row: the time grows with the product of the two, far
// beyond what the same line cut into short paths takes. Such a stroke is
// drawn here in pieces of a few hundred segments, so that each outline
// stays small, laid so the picture is the one the whole stroke gives:
// - each cut piece starts a little earlier than where the previous one
//   ended (at least two device pixels back), so the join at the seam is
//   drawn and the flat ends of both pieces lie inside the other's ink;
// - those inner ends are flat; a true end of an open subpath keeps its cap
//   (a square cap becomes a flat end pushed out by half the width, a round
//   cap a dot of the stroke's width on the end);
// - a closed subpath that is cut wraps round: its first piece starts before
//   the closing join, so that join is drawn as well;
// - subpaths short enough are never cut;
// - a dashed subpath is cut in gaps between dashes instead (at the ends of
//   curves, anywhere along lines), each piece taking the pattern up where
//   the path before it left off, measured along curves as cairo flattens
//   them, so that every dash is drawn whole, with its own caps, by one
//   piece; where a closed subpath's first and last dashes meet in a join,
//   one piece wraps round its start with a pattern of its own.
// The pieces overlap, so an opaque source is painted piece by piece, and
// any other source once through the coverage of all pieces. Drawn whole,
// as before: strokes with an operator other than OVER, strokes onto
// anything but an image surface (a PDF page keeps its one stroke), paths
// too short or too sparse for the cut to pay, and a dashed closed subpath
// whose dashes begin or end right where it starts.

typedef struct _cairo cairo_t;

namespace vekt::platform::cairo {

// A stroke is cut when its path has at least this many segments and an
// average device row of its outline crosses at least this many of them;
// below that cairo's time is close to linear in the path, and cutting gains
// a few milliseconds at most.
inline constexpr int kLongStrokeSegments = 1000;
inline constexpr double kLongStrokeRowCrossings = 1000;
// Segments per piece: pieces this short also let the converter step
// whole pixel rows at once where no edge starts or ends in them.
inline constexpr int kStrokePieceSegments = 256;

// Strokes and clears the current path as cairo_stroke does, in pieces
// when the path is long and dense enough for that to pay, with miters
// chosen in user space (UserSpaceMiters.h).
void Stroke(cairo_t* aCairo);

// Strokes the current path in pieces of about aSegmentsPerPiece
// segments wherever it can (whatever its length), and clears it; returns
// the number of strokes drawn. Meant to show the pieces against the whole
// stroke in tests and benchmarks.
int StrokeInPieces(cairo_t* aCairo, int aSegmentsPerPiece);

}  // namespace vekt::platform::cairo
