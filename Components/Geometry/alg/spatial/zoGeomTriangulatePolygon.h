#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoUtil {
class Progress;
}

namespace zoGeom {

class BitVector;

// Triangulates the closed polygon (the last point joins the first, which is not repeated) with
// its own vertices, choosing among all triangulations the one whose worst fold between
// neighbouring triangles is mildest and, among equals, whose total area is smallest.
// Cost: about n^3/6 candidate triangles and three tables of n(n-1)/2 entries (about 22 n^2
// bytes).
// triangles: cleared, then filled with 3(n-2) indices into polygon, three per triangle, each
//   triple increasing, so all triangles wind as the polygon does.
// forbidden: null, or an n x n matrix of directed edges: bit row * n + col forbids every triangle
//   with the edge row -> col in its winding. When every choice of a sub-polygon is forbidden the
//   first is taken anyway, so callers that must not accept a forbidden edge check the output.
// progress: null, or polled for cancellation and given fractions every 1000 candidates.
// Returns false, with triangles empty, when cancelled, for fewer than 3 points, for a forbidden
// matrix of fewer than n * n bits and when the tables cannot be allocated.
ZO_GEOMALG_API bool triangulatePolygon(zo::vector<zoLinear::Point> const& polygon,
                                       zo::vector<int>& triangles, BitVector* forbidden,
                                       zoUtil::Progress* progress);

} // namespace zoGeom
