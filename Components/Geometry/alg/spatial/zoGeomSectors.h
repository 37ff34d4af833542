#pragma once

// Tests of an angular sector, the region swept counter-clockwise from a first direction d1 to a
// second direction d2 about an apex: a point against it, and a polygon against it with the
// outline of what they have in common. Less than a half-plane when cross(d1, d2) > 0, more when
// it is < 0, a half-plane for d2 opposite to d1, only the ray along d1 for d2 along d1.

#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class Polyline2d;

enum EPointSectorIntersection {
  pointSectorDegenerate = 0, // a direction shorter than epsilonTol
  pointSectorOutside = 1,
  pointSectorInside = 2,
  pointSectorBoundary = 3, // the apex or one of the rays
};

enum ESectorPolygonIntersection {
  sectorPolygonDegenerateSector = 1,
  sectorPolygonDegeneratePolygon = 2,
  sectorPolygonNothing = 3,
  sectorPolygonRegion = 4, // the common region is returned
  sectorPolygonPoints = 5, // one or two common points only
};

// Where p lies. tol serves only the comparison of p with the apex; the other tests compare the
// unnormalised cross products with epsilonTol.
ZO_GEOMALG_API void isPointInsideSector(zoLinear::Point2 const& p, zoLinear::Point2 const& apex,
                                        zoLinear::Vector2 const& d1, zoLinear::Vector2 const& d2,
                                        EPointSectorIntersection& result, double tol);

// What the sector and the polygon (stored vertices forming a closed loop, the last repeating
// the first) have in common: the polygon's vertices in or on the sector, the rays' crossings of
// its edges and the apex where it lies in or on the polygon, each once, in the order met. With
// three or more such points (result 4) region becomes the closed polyline through them with
// parameters 1 .. m + 1; otherwise region is untouched. The last argument is not used.
ZO_GEOMALG_API void isSectorPolygonIntersect(zoLinear::Point2 const& apex,
                                             zoLinear::Vector2 const& d1,
                                             zoLinear::Vector2 const& d2, Polyline2d const& polygon,
                                             ESectorPolygonIntersection& result, Polyline2d& region,
                                             double tol);

} // namespace zoGeom
