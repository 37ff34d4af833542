#pragma once

// Least-squares planes through point sets: the plane through the centroid whose normal comes from
// a Gauss-Jordan reduction of the scatter matrix, the planarity test built on it, and the plane
// that must contain the line through a run's two end points. Stateless and reentrant.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class PointMesh;

// Fits a plane to n points: plane.point is their centroid, plane.normal a unit vector.
// Returns the number of pivots the reduction found: 2 for points spanning a plane, 1 for collinear
// points (the normal is some direction perpendicular to the line), 0 for coincident points (the
// normal is (0, 0, 1)). The plane is always written.
// n < 1 or a null points: the origin with normal (0, 0, 1), result 0. A non-finite coordinate: the
// centroid with a zero (invalid) normal, result 0.
// Pivots count as zero below 1e-10 times the scatter matrix's trace, so the answer does not depend
// on the set's scale or position.
//
// Accuracy: the normal is the eigenvector of the scatter matrix's smallest eigenvalue exactly (to
// rounding) for planar, collinear and coincident sets. For other sets the reduction's normal (the
// null vector of the first two reduced pivot rows) is refined by inverse iteration on the scatter
// matrix and kept only when that spreads the points less. Measured against an eigen solve: rings
// of six neighbours around a vertex with 10 % height noise, at any tilt and nearly upright, within
// 0.01 degrees; 8 random points of a 2 x 2 square with height noise 0.1 within 0.1 degrees while
// the smallest eigenvalue stays under a tenth of the middle one.
// Cost O(n); above a few thousand points the sums run on the shared pool, in fixed blocks merged
// in order, so the result does not depend on the thread count.
ZO_GEOMALG_API int fit(int n, zoLinear::Point const* points, zoLinear::Plane& plane);

// fit over the mesh's vertex positions (floats, summed in double). No vertices: as n < 1 above.
ZO_GEOMALG_API int fit(PointMesh const& mesh, zoLinear::Plane& plane);

// Fits the plane and accepts it when every point lies within tol of it (unsigned distance).
// True with plane written; false with plane untouched for fewer than 3 points, an invalid fitted
// plane or a point farther than tol. Collinear and coincident sets are accepted with their
// fallback normal. Three points always pass a tol at rounding level or above.
ZO_GEOMALG_API bool recognizePlane(zo::vector<zoLinear::Point> const& points,
                                   zoLinear::Plane& plane, double tol);
ZO_GEOMALG_API bool recognizePlane(PointMesh const& mesh, zoLinear::Plane& plane, double tol);

// The plane through points[0] that contains the line to points[n - 1] and, around that line,
// follows the interior points' principal direction: its normal is perpendicular to both.
// n < 3, a null points, coincident ends or a non-finite end: the origin with a zero normal.
// Interior points all on the line: some plane through the line.
ZO_GEOMALG_API void fitWithEndsOnPlane(int n, zoLinear::Point const* points,
                                       zoLinear::Plane& plane);

} // namespace zoGeom
