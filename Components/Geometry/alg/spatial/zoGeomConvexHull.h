#pragma once

// Convex hull of a 2D point set: a Graham scan around the lowest point, counter-clockwise
// (x right, y up), starting at the pivot (the smallest y, then the larger x, then the first
// index). Points on a hull edge are left out; of coincident hull points the one with the
// largest index is kept. O(n log n).

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline;
class Polyline2d;

// Indices of the hull's points. With 2 or fewer points, their indices 0 .. n-1. Points with a
// NaN or infinite coordinate are left out of a larger set. Collinear points give the two ends,
// identical ones two equal points. False (the output then holds what was found) only when
// fewer than two finite points remain.
ZO_GEOMALG_API bool convexHull2d(zo::vector<zoLinear::Point2> const& points, zo::vector<int>& hull);

// The hull's points in hull order; on false the output is untouched.
ZO_GEOMALG_API bool convexHull2d(zo::vector<zoLinear::Point2> const& points,
                                 zo::vector<zoLinear::Point2>& hull);

// The hull of the x and y of every vertex of every polyline (null entries hold none), as
// points with z = 0.
ZO_GEOMALG_API bool convexHull2d(zo::vector<Polyline const*> const& polylines,
                                 zo::vector<zoLinear::Point>& hull);
ZO_GEOMALG_API bool convexHull2d(zo::vector<Polyline2d const*> const& polylines,
                                 zo::vector<zoLinear::Point>& hull);

} // namespace zoGeom
