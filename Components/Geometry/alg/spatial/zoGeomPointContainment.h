#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline2d;

// Where a point lies with respect to a polygon.
enum pointPolygonRelation { pointInside = 0, pointOnBoundary = 1, pointOutside = 2 };

// Even-odd test of a point against a closed polygon, without tolerance. A point on a horizontal
// edge is inside; a point on a vertex counts through the edge that starts there. O(n).
// point: x, y. polygon: n + 1 pairs, the last equal to the first (polygon[n] is read).
// n < 3, a null array or a NaN coordinate of the point give false.
ZO_GEOMALG_API bool pointPolygonIntersect2D(float const* point, float const (*polygon)[2], int n);

// Whether p lies within tol of the segment a-b (along it, the ends widened by tol).
// a == b: whether p lies within tol of a.
ZO_GEOMALG_API bool isPointOnEdge(zoLinear::Point2 const& a, zoLinear::Point2 const& b,
                                  zoLinear::Point2 const& p, double tol);

// Relation of p to a closed list of points (its last entry repeats the first): on the boundary
// when within tol of an edge. O(size). An empty list gives pointOutside.
ZO_GEOMALG_API void isPointInPolygon(zoLinear::Point2 const& p,
                                     zo::vector<zoLinear::Point2> const& polygon,
                                     pointPolygonRelation& rel, double tol);

// Relation of p to a polyline taken as a polygon; an open polyline is closed back to its first
// vertex. Outside at once when p lies beyond the bounding box grown by tol. An empty polyline
// gives pointOutside.
ZO_GEOMALG_API void intersectPointWithPolygon(zoLinear::Point2 const& p, Polyline2d const& polygon,
                                              pointPolygonRelation& rel, double tol);

// Whether p lies in triangle a, b, c, accepting points less than 1e-5 outside in barycentric
// terms; the distance of p from the plane is not examined.
// n: the triangle's area vector, half of cross(b - a, c - a); the barycentric coordinates are
// sub-triangle areas over |n|. A zero or non-finite n, or a NaN point, gives false.
ZO_GEOMALG_API bool isPointInTriangleInclusive(zoLinear::Point const& p, zoLinear::Point const& a,
                                               zoLinear::Point const& b, zoLinear::Point const& c,
                                               zoLinear::Vector const& n);
// The same with n = half of cross(b - a, c - a); a degenerate triangle gives false.
ZO_GEOMALG_API bool isPointInTriangleInclusive(zoLinear::Point const& p, zoLinear::Point const& a,
                                               zoLinear::Point const& b, zoLinear::Point const& c);

// Solves p = a + t (b - a) + s (c - a) in float and answers whether p is in the triangle, edges
// included. Degeneracy is tested against exact zero only: a degenerate triangle gives false.
// s, t: the weights of c and of b. On an early false the ones not yet reached keep their values.
ZO_GEOMALG_API bool isPointInTriangleInclusive(zoLinear::Point2Flt const& p,
                                               zoLinear::Point2Flt const& a,
                                               zoLinear::Point2Flt const& b,
                                               zoLinear::Point2Flt const& c, float& s, float& t);

// The same solve with degeneracy guards at epsilonTolFlt: a degenerate triangle stores
// s = t = 1/3 and gives false; otherwise s and t are always stored. NaN gives false.
ZO_GEOMALG_API bool isPointInTriangleDefinitive(zoLinear::Point2Flt const& p,
                                                zoLinear::Point2Flt const& a,
                                                zoLinear::Point2Flt const& b,
                                                zoLinear::Point2Flt const& c, float& s, float& t);

} // namespace zoGeom
