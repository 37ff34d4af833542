// Point and polygon tests against an angular sector. The point test is a few cross products;
// the polygon test visits each edge once, so O(n) in the polygon's vertices plus O(m^2) for
// keeping the m common points distinct.
//
// Departure: a crossing on edge k is interpolated on that edge from its edge parameter, not
// read from the polyline by parameter k + edgeParam, which lands on another edge when the
// polygon's vertex parameters are not 0, 1, 2, ... (the regions returned here start at 1).

#include "Geometry/alg/spatial/zoGeomSectors.h"

#include <cmath>

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/spatial/zoGeomPointContainment.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

using zoLinear::Point2;
using zoLinear::Vector2;

// Positive when v lies counter-clockwise of u, negative when clockwise, zero when they are
// parallel; the sector tests below rest on this sign.
double cross2d(Vector2 const& u, Vector2 const& v) { return u.x * v.y - u.y * v.x; }

// The first occurrence keeps its place and later ones are dropped, so the order of calls fixes the
// order of the region's corners.
void appendUniquePoint(zo::vector<Point2>& points, Point2 const& p) {
  for (Point2 const& q : points)
    if (zoLinear::equivalent(q, p, zoLinear::epsilonTol))
      return;
  points.push_back(p);
}

// r needs no initial value because isPointInsideSector assigns it on every path; a degenerate
// sector counts as not in.
bool inOrOn(Point2 const& p, Point2 const& apex, Vector2 const& d1, Vector2 const& d2) {
  EPointSectorIntersection r;
  isPointInsideSector(p, apex, d1, d2, r, 1e-6);
  return r == pointSectorInside || r == pointSectorBoundary;
}

} // namespace

void isPointInsideSector(Point2 const& p, Point2 const& apex, Vector2 const& d1, Vector2 const& d2,
                         EPointSectorIntersection& result, double tol) {
  double const eps = zoLinear::epsilonTol;
  if (d1.length() < eps || d2.length() < eps) {
    result = pointSectorDegenerate;
    return;
  }
  // Must precede the ray tests: at the apex w is zero, so their dot > 0 conditions fail and the
  // point would not be reported as boundary.
  if (zoLinear::equivalent(p, apex, tol)) {
    result = pointSectorBoundary;
    return;
  }
  Vector2 const w = p - apex;
  // u is |d1| times the signed distance of p from the line along d1, so with |d1| = 10 the eps
  // band is a tenth as wide.
  double const o = cross2d(d1, d2), u = cross2d(d1, w), r = cross2d(w, d2);
  // A near-zero cross product also holds behind the apex, hence the dot tests. For o < 0 only the
  // wedge left out is outside: with d1 = (1, 0), d2 = (0, -1) and w = (1, -1), u = r = -1 gives
  // outside, while w = (-1, -1) has r = 1 and is inside.
  if (std::fabs(o) >= eps) {
    if (std::fabs(u) < eps && zoLinear::dot(d1, w) > 0.0)
      result = pointSectorBoundary;
    else if (std::fabs(r) < eps && zoLinear::dot(w, d2) > 0.0)
      result = pointSectorBoundary;
    else if (o > 0.0 && u > 0.0 && r > 0.0)
      result = pointSectorInside;
    else if (o < 0.0 && !(u < 0.0 && r < 0.0))
      result = pointSectorInside;
    else
      result = pointSectorOutside;
  } else if (zoLinear::dot(d1, d2) > 0.0) {
    result =
        std::fabs(u) < eps && zoLinear::dot(d1, w) > 0.0 ? pointSectorBoundary : pointSectorOutside;
  } else if (std::fabs(u) < eps || std::fabs(r) < eps) {
    result = pointSectorBoundary;
  } else {
    result = u > 0.0 && r > 0.0 ? pointSectorInside : pointSectorOutside;
  }
}

void isSectorPolygonIntersect(Point2 const& apex, Vector2 const& d1, Vector2 const& d2,
                              Polyline2d const& polygon, ESectorPolygonIntersection& result,
                              Polyline2d& region, double /*tol*/) {
  double const eps = zoLinear::epsilonTol;
  if (d1.length() < eps || d2.length() < eps) {
    result = sectorPolygonDegenerateSector;
    return;
  }
  int const n = polygon.getNumVertices();
  if (n <= 2 || !(polygon.getBoundingBox().area() > 0.0)) {
    result = sectorPolygonDegeneratePolygon;
    return;
  }
  pointPolygonRelation ra;
  intersectPointWithPolygon(apex, polygon, ra, 1e-6);
  // The apex is held back until the walk reaches the place in the outline where it belongs, since
  // the points are later joined in the order appended.
  bool apexPending = ra == pointInside || ra == pointOnBoundary;
  zo::vector<Point2> points;
  for (int k = 0; k + 1 < n; ++k) {
    Point2 const& a = polygon.getPoint(k);
    Point2 const& b = polygon.getPoint(k + 1);
    if (inOrOn(a, apex, d1, d2))
      appendUniquePoint(points, a);
    double s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    bool single1 = false, single2 = false;
    bool const hit1 = zoLinear::doesRayIntersectLineSegment(apex, d1, a, b, s1, e1, single1, eps);
    bool const hit2 = zoLinear::doesRayIntersectLineSegment(apex, d2, a, b, s2, e2, single2, eps);
    // A hit without its single flag adds no crossing, yet it still counts in the apex condition
    // below.
    bool const use1 = hit1 && single1, use2 = hit2 && single2;
    auto onEdge = [&](double t) { return Point2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)); };
    if (use1 && use2) {
      // Crossings go in along the edge from a to b: e1 = 0.7 and e2 = 0.2 put the d2 crossing
      // first.
      if (e2 < e1) {
        appendUniquePoint(points, onEdge(e2));
        appendUniquePoint(points, onEdge(e1));
      } else {
        appendUniquePoint(points, onEdge(e1));
        appendUniquePoint(points, onEdge(e2));
      }
    } else if (use1) {
      appendUniquePoint(points, onEdge(e1));
    } else if (use2) {
      appendUniquePoint(points, onEdge(e2));
    }
    bool const endIn = inOrOn(b, apex, d1, d2);
    if (endIn)
      appendUniquePoint(points, b);
    // An edge that meets a ray and does not end strictly inside is taken as leaving the sector, so
    // the apex follows its crossings and its end point, once only.
    if (apexPending && (hit1 || hit2)) {
      EPointSectorIntersection rb;
      isPointInsideSector(b, apex, d1, d2, rb, 1e-6);
      if (rb == pointSectorOutside || rb == pointSectorBoundary) {
        appendUniquePoint(points, apex);
        apexPending = false;
      }
    }
  }
  int const m = static_cast<int>(points.size());
  if (m == 0) {
    result = sectorPolygonNothing;
    return;
  }
  if (m <= 2) {
    result = sectorPolygonPoints;
    return;
  }
  // Repeating the first point closes the loop: m = 3 gives four points with parameters 1, 2, 3, 4.
  zo::vector<Point2> loop = points;
  loop.push_back(points[0]);
  zo::vector<double> params;
  for (int i = 0; i <= m; ++i)
    params.push_back(i + 1.0);
  region = Polyline2d(loop, params, true);
  result = sectorPolygonRegion;
}

} // namespace zoGeom
