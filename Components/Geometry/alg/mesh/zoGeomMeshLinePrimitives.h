#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class BoundingBox;
class CompactMesh;

// Builders of line meshes. The in-place ones resize only the arrays they name and send no
// change notice; axis arguments follow the convention of the surface builders (a figure normal
// to axis a has its first coordinate on axis (a + 1) mod 3, its second on (a + 2) mod 3), and
// an axis outside 0..2 leaves the mesh unchanged.

// The twelve edges of the box as 4 line strips of 4 points over its 8 corners; corner i takes
// x, y, z from the high corner where bit 0, 1, 2 of i is set.
ZO_GEOMALG_API void constructBoxEdgeLineStrips(BoundingBox const& box, CompactMesh& mesh);

// 2 vertices and the line (0, 1).
ZO_GEOMALG_API void constructLineSegment(zoLinear::Point const& p0, zoLinear::Point const& p1,
                                         CompactMesh& mesh);
// The segment from the line's origin to origin + direction, with the one-float attribute "T"
// holding t0 and t1; the parameters are recorded only and do not move the ends.
ZO_GEOMALG_API void constructLineSegment(zoLinear::ParamLine const& line, CompactMesh& mesh,
                                         float t0, float t1);

// Arc of n = trunc((end - start) / pi * segmentsPerHalfTurn) lines and n + 1 vertices, the last
// exactly at the end angle (radians).
// A count below 1 (end below start, or too short an arc) gives one vertex at the end angle and
// no lines; a count above 2^24 - 1 (more than 2^24 vertices) leaves the mesh unchanged.
ZO_GEOMALG_API void constructArc(zoLinear::Point const& centre, float radius, float start,
                                 float end, int axis, int segmentsPerHalfTurn, CompactMesh& mesh);

// Circle of n segments as one line strip closed through a duplicate of vertex 0: n + 1 vertices
// with UVs mapping the circle onto the unit square, strip 0, 1, ..., n.
// n < 1, or n > 2^24 - 1 (more than 2^24 vertices), leaves the mesh unchanged.
ZO_GEOMALG_API void constructCircle(zoLinear::Point const& centre, float radius, int axis, int n,
                                    CompactMesh& mesh);

// New mesh of the whole line: vertices -direction, the line's point and +direction, lines (0, 1)
// and (1, 2), and the one-float attribute "W" = 0, 1, 0 that makes the outer vertices
// homogeneous points at infinity.
ZO_GEOMALG_API zo::Reference<CompactMesh> constructInfiniteLine(zoLinear::Line const& line);

// New mesh with one line strip through the points; closed adds a copy of the first point as a
// last, unreferenced vertex and ends the strip at vertex 0.
// Fewer than 2 points give an empty reference.
ZO_GEOMALG_API zo::Reference<CompactMesh>
constructLineStrip(zo::vector<zoLinear::Point> const& points, bool closed);
// The same with 2D points at z = 0.
ZO_GEOMALG_API zo::Reference<CompactMesh>
constructLineStrip(zo::vector<zoLinear::Point2> const& points, bool closed);
ZO_GEOMALG_API zo::Reference<CompactMesh>
constructLineStrip(zo::vector<zoLinear::Point2Flt> const& points, bool closed);

} // namespace zoGeom
