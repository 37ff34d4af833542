#pragma once

// Exact-geometry functions on triangles given as three double points: the unit normal, the
// segment where two triangles cross, the section of a triangle by a plane, the points where a
// circle meets a plane and a ball/triangle test. All are reentrant.

#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomSphere.h"

namespace zoGeom {

// Unit normal of the counter-clockwise triangle, from (c2 - c1) x (c0 - c1); (0, 0, 1) for a
// degenerate triangle (zero cross product).
ZO_GEOMALG_API zoLinear::Normal triNormal(zoLinear::Point const& c0, zoLinear::Point const& c1,
                                          zoLinear::Point const& c2);

// Whether two triangles cross, and the ends a, b of their common segment on the planes' line.
// Triangles in parallel planes (coplanar ones included) give false, and so does a crossing of zero
// length (the triangles only touch in a point). A degenerate triangle lying wholly in the other's
// plane gives false. a and b are written only on true.
ZO_GEOMALG_API bool intersect(zoLinear::Point const& p0, zoLinear::Point const& p1,
                              zoLinear::Point const& p2, zoLinear::Point const& q0,
                              zoLinear::Point const& q1, zoLinear::Point const& q2,
                              zoLinear::Point& a, zoLinear::Point& b);

// Section of a triangle by the plane (a, b, c, d), f(X) = a x + b y + c z + d; a corner with
// |f| < tol lies on the plane. Returns
//   0: the triangle lies strictly on one side;
//   1: one corner on the plane, the others on one side: x0 is that corner;
//   2: a segment x0-x1 (an edge in the plane, or the crossing of the triangle);
//   3: the whole triangle lies in the plane (no point written).
// Each written point equals s * c[e[0]] + (1 - s) * c[e[1]]. Points not written keep their values.
// A NaN plane value gives 0.
ZO_GEOMALG_API int intersect(double const* plane, zoLinear::Point const& c0,
                             zoLinear::Point const& c1, zoLinear::Point const& c2, double tol,
                             zoLinear::Point& x0, double& s0, int (&e0)[2], zoLinear::Point& x1,
                             double& s1, int (&e1)[2]);
// The same count and points, without the edge positions.
ZO_GEOMALG_API int intersect(double const* plane, zoLinear::Point const& c0,
                             zoLinear::Point const& c1, zoLinear::Point const& c2, double tol,
                             zoLinear::Point& x0, zoLinear::Point& x1);

// The points where the circle of the given radius, centred at circlePlane's point and lying in
// it, meets plane. Returns 0 (parallel planes, or the circle misses the plane; a NaN radius too),
// 1 (tangent: out[0] and out[1] equal within epsilonTol) or 2.
// out: room for two points; both are written whenever the result is not 0.
ZO_GEOMALG_API int circlePlaneIntersect(zoLinear::Plane const& circlePlane, double radius,
                                        zoLinear::Plane const& plane, zoLinear::Point* out);

// Whether the ball reaches the triangle: a corner strictly inside it, or the triangle's closest
// point to the centre within the radius. Beyond the projection of the centre onto the triangle
// the distance is measured to the edge segments, so the answer is exact (strictly below the
// radius there). A collinear triangle is decided by its edges; a single point by its corner alone.
ZO_GEOMALG_API bool sphereTriIntersect(Sphere const& s, zoLinear::Point const& c0,
                                       zoLinear::Point const& c1, zoLinear::Point const& c2);

} // namespace zoGeom
