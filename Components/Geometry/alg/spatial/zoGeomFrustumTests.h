#pragma once

// Point and segment tests against a view frustum (eight corners, six planes with outward
// normals). Stateless and reentrant. A point with a NaN coordinate lies in no frustum.

#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomFrustum.h"

namespace zoGeom {

// Whether p lies on the inner side of, or on, all six planes (no tolerance).
ZO_GEOMALG_API bool contains(Frustum const& f, zoLinear::Point const& p);

// Whether p lies inside the frustum or outside each plane by at most epsilonTol.
ZO_GEOMALG_API bool pointFrustumIntersect(zoLinear::Point const& p, Frustum const& f);

// Whether the segment ab meets the frustum (inside as pointFrustumIntersect counts it).
// out: on true, a point of the segment in the frustum: a when a is inside, else b when b is
// inside, else the crossing with the first of the twelve face triangles (two per face, in a fixed
// order) that the segment pierces, which need not be the crossing nearest to a. Untouched on false.
// Cost O(1): six plane tests per end, at most twelve ray/triangle tests.
ZO_GEOMALG_API bool lineFrustumIntersect(zoLinear::PointFlt const& a, zoLinear::PointFlt const& b,
                                         Frustum const& f, zoLinear::PointFlt& out);
ZO_GEOMALG_API bool lineFrustumIntersect(zoLinear::PointFlt const& a, zoLinear::PointFlt const& b,
                                         Frustum const& f);

} // namespace zoGeom
