// Point containment: even-odd polygon tests (exact in float, or with a boundary tolerance in
// double), point on segment, and barycentric point-in-triangle tests in 3D and 2D. Each is O(1)
// or O(edges), without allocation.
// The 3D triangle test signs each sub-triangle area by its normal's direction against the
// triangle's; its comparisons are written so that NaN (a degenerate triangle or a NaN point)
// rejects the point rather than accepting it.
#include "Geometry/alg/spatial/zoGeomPointContainment.h"

#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

// Barycentric slack of the inclusive 3D test: points this little outside an edge still count.
constexpr double kInclusiveSlack = 1e-5;

// Closed point list read through point(i), i in [0, count).
template <class PointAt>
pointPolygonRelation pointInClosedList(zoLinear::Point2 const& p, int count, PointAt point,
                                       double tol) {
  bool inside = false;
  for (int i = 1; i < count; ++i) {
    zoLinear::Point2 const& a = point(i - 1);
    zoLinear::Point2 const& b = point(i);
    if ((a.y > p.y) == (b.y > p.y))
      continue;
    double const x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
    if (std::fabs(x - p.x) < tol)
      return pointOnBoundary;
    if (p.x < x)
      inside = !inside;
  }
  for (int j = 0; j + 1 < count; ++j) {
    zoLinear::Point2 const& a = point(j);
    zoLinear::Point2 const& b = point(j + 1);
    if ((a.x < p.x - tol && b.x < p.x - tol) || (a.y < p.y - tol && b.y < p.y - tol) ||
        (a.x > p.x + tol && b.x > p.x + tol) || (a.y > p.y + tol && b.y > p.y + tol))
      continue;
    if (isPointOnEdge(a, b, p, tol))
      return pointOnBoundary;
  }
  return inside ? pointInside : pointOutside;
}

// The sign of a sub-triangle's area: +1 when its normal runs along the triangle's.
double areaSign(zoLinear::Vector sub, zoLinear::Vector const& unitNormal) {
  sub.normalize();
  return zoLinear::dot(sub, unitNormal) > 0.0 ? 1.0 : -1.0;
}

} // namespace

bool pointPolygonIntersect2D(float const* point, float const (*polygon)[2], int n) {
  if (n < 3 || !point || !polygon)
    return false;
  float const x = point[0], y = point[1];
  // A NaN height would slip past the above/below rejection and hit the horizontal-edge rule.
  if (std::isnan(x) || std::isnan(y))
    return false;
  bool inside = false;
  for (int i = 0; i < n; ++i) {
    float const ax = polygon[i][0], ay = polygon[i][1];
    float const bx = polygon[i + 1][0], by = polygon[i + 1][1];
    if ((ay > y && by > y) || (ay < y && by < y) || (x > ax && x > bx))
      continue;
    if (ay == by) {
      // Not skipped above, so the edge lies at the point's height.
      if ((ax <= x && x <= bx) || (bx <= x && x <= ax))
        return true;
      continue;
    }
    float const t = (y - ay) / (by - ay);
    if (t >= 0.0f && t < 1.0f && ax + t * (bx - ax) - x >= 0.0f)
      inside = !inside;
  }
  return inside;
}

bool isPointOnEdge(zoLinear::Point2 const& a, zoLinear::Point2 const& b, zoLinear::Point2 const& p,
                   double tol) {
  zoLinear::Vector2 const d = b - a;
  double const len = d.length();
  if (len == 0.0)
    return zoLinear::equivalent(a, p, tol);
  zoLinear::Vector2 const u = d / len;
  zoLinear::Vector2 const m(u.y, -u.x);
  zoLinear::Vector2 const w = p - a;
  if (std::fabs(zoLinear::dot(w, m)) >= tol)
    return false;
  return zoLinear::Range1d(0.0, len).contains(zoLinear::dot(w, u), tol);
}

void isPointInPolygon(zoLinear::Point2 const& p, zo::vector<zoLinear::Point2> const& polygon,
                      pointPolygonRelation& rel, double tol) {
  rel = pointInClosedList(
      p, static_cast<int>(polygon.size()),
      [&polygon](int i) -> zoLinear::Point2 const& { return polygon[static_cast<std::size_t>(i)]; },
      tol);
}

void intersectPointWithPolygon(zoLinear::Point2 const& p, Polyline2d const& polygon,
                               pointPolygonRelation& rel, double tol) {
  if (!polygon.getBoundingBox().contains(p, tol)) {
    rel = pointOutside;
    return;
  }
  // The open polyline is closed in place of a copy: entry numVertices reads vertex 0.
  int const numVertices = polygon.getNumVertices();
  int const count = polygon.getClosed() ? numVertices : numVertices + 1;
  Polyline2d::vertex const* vertices = polygon.getVertices();
  rel = pointInClosedList(
      p, count,
      [vertices, numVertices](int i) -> zoLinear::Point2 const& {
        return vertices[i < numVertices ? i : 0].pos;
      },
      tol);
}

bool isPointInTriangleInclusive(zoLinear::Point const& p, zoLinear::Point const& a,
                                zoLinear::Point const& b, zoLinear::Point const& c,
                                zoLinear::Vector const& n) {
  double const area = n.length();
  if (!(area > 0.0) || !std::isfinite(area))
    return false;
  zoLinear::Vector const unitNormal = n / area;
  zoLinear::Vector const va = a - p, vb = b - p, vc = c - p;
  zoLinear::Vector const sub[3] = {zoLinear::cross(vb, vc) / 2.0, zoLinear::cross(vc, va) / 2.0,
                                   zoLinear::cross(va, vb) / 2.0};
  for (zoLinear::Vector const& s : sub) {
    if (areaSign(s, unitNormal) > 0.0)
      continue;
    // Written as "not below" so that a NaN coordinate rejects the point.
    if (!(s.length() / area < kInclusiveSlack))
      return false;
  }
  return true;
}

bool isPointInTriangleInclusive(zoLinear::Point const& p, zoLinear::Point const& a,
                                zoLinear::Point const& b, zoLinear::Point const& c) {
  return isPointInTriangleInclusive(p, a, b, c, zoLinear::cross(b - a, c - a) / 2.0);
}

bool isPointInTriangleInclusive(zoLinear::Point2Flt const& p, zoLinear::Point2Flt const& a,
                                zoLinear::Point2Flt const& b, zoLinear::Point2Flt const& c,
                                float& s, float& t) {
  zoLinear::Vector2Flt const d1 = b - a, d2 = c - a, w = p - a;
  float tt;
  if (d1.x != 0.0f) {
    float const den = d2.y * d1.x - d1.y * d2.x;
    if (den == 0.0f)
      return false;
    float const ss = (w.y * d1.x - d1.y * w.x) / den;
    s = ss;
    if (ss < 0.0f || ss > 1.0f)
      return false;
    tt = (w.x - d2.x * ss) / d1.x;
  } else {
    if (d2.x == 0.0f)
      return false;
    float const ss = w.x / d2.x;
    s = ss;
    if (ss < 0.0f || ss > 1.0f || d1.y == 0.0f)
      return false;
    tt = (w.y - d2.y * ss) / d1.y;
  }
  t = tt;
  return tt >= 0.0f && s + tt <= 1.0f;
}

bool isPointInTriangleDefinitive(zoLinear::Point2Flt const& p, zoLinear::Point2Flt const& a,
                                 zoLinear::Point2Flt const& b, zoLinear::Point2Flt const& c,
                                 float& s, float& t) {
  float const eps = zoLinear::epsilonTolFlt;
  zoLinear::Vector2Flt const d1 = b - a, d2 = c - a, w = p - a;
  float ss, tt;
  if (std::fabs(d1.x) < eps) {
    if (std::fabs(d2.x) < eps || std::fabs(d1.y) < eps) {
      s = t = 1.0f / 3.0f;
      return false;
    }
    ss = w.x / d2.x;
    tt = (w.y - d2.y * ss) / d1.y;
  } else {
    float const den = d2.y * d1.x - d1.y * d2.x;
    if (std::fabs(den) < eps) {
      s = t = 1.0f / 3.0f;
      return false;
    }
    ss = (w.y * d1.x - d1.y * w.x) / den;
    tt = (w.x - d2.x * ss) / d1.x;
  }
  s = ss;
  t = tt;
  return ss >= 0.0f && ss <= 1.0f && tt >= 0.0f && ss + tt <= 1.0f;
}

} // namespace zoGeom
