#pragma once

// How a segment meets a polygon, and how two polygons overlap (with the outline of the common
// region, found by walking both boundaries). Polygons are Polyline2d whose stored vertices close
// the loop (the last repeats the first); the polygon parameter of a boundary point is the index
// k - 1 of its stored edge v[k-1] -> v[k] plus the position t in [0, 1] along it.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline2d;

enum ELineSegmentPolygonIntersection {
  segmentPolygonNone = 0, // none of the cases below
  segmentPolygonApart = 1,
  segmentPolygonInside = 2,
  segmentPolygonEnters = 3,
  segmentPolygonTouches = 4, // meets it once from outside
  segmentPolygonAlongEdge = 5,
};

enum EPolygonsIntersection {
  polygonsUnusable = 0,
  polygonsDisjoint = 1,
  polygonsSecondInFirst = 2,
  polygonsFirstInSecond = 3,
  polygonsEachInOther = 4,
  polygonsPartial = 5,
};

// The distinct crossings of segment a-b with the stored edges (within tol), with their polygon
// parameters (parallel lists, cleared first), and the code. A segment along an edge: code 5,
// no points, that edge's one parameter. More than two crossings print "Too many intersection
// points!", "polygon:" and one "intersectionPoint[%d]: (%f, %f)" line per point on standard
// output, and give code 0. O(n).
ZO_GEOMALG_API void intersectLineSegmentWithPolygon(zoLinear::Point2 const& a,
                                                    zoLinear::Point2 const& b,
                                                    Polyline2d const& polygon,
                                                    ELineSegmentPolygonIntersection& code,
                                                    zo::vector<zoLinear::Point2>& points,
                                                    zo::vector<double>& params, double tol);

// How a and b overlap. Code 0 (out untouched) when either has 3 or fewer stored vertices, is
// not closed or has a bounding box of no positive area. Otherwise out is a (4, 3), b (2), the
// closed outline of the common region (5) or empty (1). The walk takes at most the two vertex
// counts minus 2 steps of O(n) each.
ZO_GEOMALG_API void intersectPolygons(Polyline2d const& a, Polyline2d const& b,
                                      EPolygonsIntersection& code, Polyline2d& out, double tol);

} // namespace zoGeom
