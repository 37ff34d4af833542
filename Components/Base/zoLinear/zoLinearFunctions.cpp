// Angles, rotations, projections and intersections of the zoLinear types. Intersections test
// their degenerate configurations (parallel or zero directions) explicitly and fall back to a
// stated point rather than dividing by a near-zero determinant.

#include "Base/zoLinear/zoLinearFunctions.h"

#include <cmath>

namespace zoLinear {

double distance(Point const& p, Line const& line) {
  Vector const w = p - line.origin;
  if (!line.direction.isValid())
    return w.length();
  // |w x d| with a unit d: no cancellation near the foot point.
  return cross(w, line.direction).length();
}

double angle(Vector const& a, Vector const& b) {
  return std::atan2(cross(a, b).length(), dot(a, b));
}

Vector rotate(Vector const& v, Normal const& axis, double ang) {
  if (!axis.isValid())
    return v;
  double const c = std::cos(ang), s = std::sin(ang);
  // v cos + (k x v) sin + k (k . v)(1 - cos).
  return (c * v + s * cross(axis, v)) + ((1.0 - c) * dot(axis, v)) * axis;
}

bool isParallel(Vector const& a, Vector const& b, double tol) {
  double const la = a.length(), lb = b.length();
  if (!(la > 0.0) || !(lb > 0.0))
    return false;
  return std::fabs(dot(a, b)) / (la * lb) >= tol;
}

bool projectParam(ParamPlane const& plane, Point const& p, double& s, double& t) {
  Vector const w = p - plane.origin;
  double const a11 = dot(plane.axis1, plane.axis1);
  double const a12 = dot(plane.axis1, plane.axis2);
  double const a22 = dot(plane.axis2, plane.axis2);
  double const b1 = dot(w, plane.axis1);
  double const b2 = dot(w, plane.axis2);
  double const det = a11 * a22 - a12 * a12;
  // det / (a11 a22) is the squared sine between the axes.
  if (!(det > perpendicular2Tol * a11 * a22)) {
    s = t = 0.0;
    return false;
  }
  s = (b1 * a22 - b2 * a12) / det;
  t = (a11 * b2 - a12 * b1) / det;
  return true;
}

Line intersect(Plane const& a, Plane const& b, bool& ok) {
  Vector const c = cross(a.normal, b.normal);
  double const c2 = c.length2();
  ok = c2 > perpendicular2Tol;
  Line line;
  line.origin = a.point;
  if (!ok)
    return line;
  line.direction = Normal(c);
  // X = pa + beta (nb - k na) lies on both planes and is nearest pa: with k = na . nb and
  // h = nb . (pb - pa), beta = h / (1 - k^2), and 1 - k^2 = |na x nb|^2 for unit normals.
  double const k = dot(a.normal, b.normal);
  double const h = dot(b.normal, b.point - a.point);
  double const beta = h / c2;
  line.origin = a.point + beta * (b.normal - k * a.normal);
  return line;
}

Point intersect(Line const& a, Line const& b, bool& ok, double tol) {
  Vector const c = cross(a.direction, b.direction);
  double const c2 = c.length2();
  ok = c2 > tol;
  if (!ok)
    return a.origin;
  // The parameter on a of the common perpendicular: ((ob - oa) x db) . c / |c|^2.
  double const t = dot(cross(b.origin - a.origin, b.direction), c) / c2;
  return a.eval(t);
}

Point intersect(Line const& line, Plane const& plane, bool& ok, double tol) {
  double const dn = dot(line.direction, plane.normal);
  ok = dn * dn > tol;
  if (!ok)
    return line.origin;
  return line.eval(-plane.eval(line.origin) / dn);
}

int intersectCylinder(Line const& line, Line const& axis, double radius, double& t0, double& t1) {
  Normal const& d = line.direction;
  Normal const& a = axis.direction;
  if (!(cross(d, a).length2() > perpendicular2Tol))
    return 0;
  // Work in the plane perpendicular to the axis: |w + t dp| = radius.
  Vector const w0 = line.origin - axis.origin;
  Vector const w = w0 - dot(w0, a) * a;
  Vector const dp = d - dot(d, a) * a;
  double const A = dp.length2();
  double const tc = -dot(w, dp) / A;
  double const dmin2 = (w + tc * dp).length2();
  double const h2 = (radius * radius - dmin2) / A;
  if (!(radius >= 0.0) || !(h2 >= 0.0))
    return -1;
  double const h = std::sqrt(h2);
  t0 = tc - h;
  t1 = tc + h;
  return 2;
}

namespace {

// Parameter in [0, 1] of the point of segment a-b nearest p (0 for a zero-length segment).
double segmentParam(Point2 const& p, Point2 const& a, Point2 const& b) {
  Vector2 const e = b - a;
  double const e2 = e.length2();
  if (!(e2 > 0.0))
    return 0.0;
  double t = dot(p - a, e) / e2;
  return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

double distanceToSegment(Point2 const& p, Point2 const& a, Point2 const& b) {
  return distance(p, a + segmentParam(p, a, b) * (b - a));
}

// Distance of p from the infinite line through a along the non-zero e.
double distanceToLine(Point2 const& p, Point2 const& a, Vector2 const& e) {
  return std::fabs(cross(e, p - a)) / e.length();
}

double clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

} // namespace

bool doLineSegmentsIntersect(Point2 const& p0, Point2 const& p1, Point2 const& a, Point2 const& b,
                             double& t, Point2& x, bool& single, double tol) {
  Vector2 const u = p1 - p0;
  Vector2 const v = b - a;
  double const lu = u.length(), lv = v.length();

  // Collinear within tol, judged against the longer segment's line (a short segment may turn a
  // lot and still stay within tol of it).
  bool collinear = false;
  if (lu > tol || lv > tol) {
    collinear = lu >= lv ? distanceToLine(a, p0, u) <= tol && distanceToLine(b, p0, u) <= tol
                         : distanceToLine(p0, a, v) <= tol && distanceToLine(p1, a, v) <= tol;
  }
  if (collinear && lu > tol) {
    double const u2 = u.length2();
    double const ta = dot(a - p0, u) / u2, tb = dot(b - p0, u) / u2;
    double const lo = std::fmax(0.0, std::fmin(ta, tb));
    double const hi = std::fmin(1.0, std::fmax(ta, tb));
    if ((lo - hi) * lu > tol)
      return false;
    if ((hi - lo) * lu > tol) {
      single = false;
      t = lo;
    } else {
      single = true;
      t = clamp01(0.5 * (lo + hi));
    }
    x = p0 + t * u;
    return true;
  }

  // A proper crossing.
  double const denom = cross(u, v);
  if (denom != 0.0) {
    Vector2 const w = a - p0;
    double const tt = cross(w, v) / denom;
    double const ss = cross(w, u) / denom;
    if (tt >= 0.0 && tt <= 1.0 && ss >= 0.0 && ss <= 1.0) {
      t = tt;
      x = p0 + t * u;
      single = true;
      return true;
    }
  }

  // Touching within tol: the end point nearest the other segment (this also covers zero-length
  // segments, which act as points).
  double const dist[4] = {distanceToSegment(p0, a, b), distanceToSegment(p1, a, b),
                          distanceToSegment(a, p0, p1), distanceToSegment(b, p0, p1)};
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (dist[k] < dist[best])
      best = k;
  if (!(dist[best] <= tol))
    return false;
  t = best == 0 ? 0.0 : best == 1 ? 1.0 : segmentParam(best == 2 ? a : b, p0, p1);
  x = p0 + t * u;
  single = true;
  return true;
}

bool doesRayIntersectLineSegment(Point2 const& rayOrigin, Vector2 const& dir, Point2 const& v0,
                                 Point2 const& v1, double& rayParam, double& edgeParam,
                                 bool& single, double tol) {
  double const d2 = dir.length2();
  if (!(d2 > 0.0))
    return false;
  double const ld = std::sqrt(d2);
  Vector2 const e = v1 - v0;
  double const le = e.length();
  // Ray parameter of the point of the ray nearest p, not below 0.
  auto rayFoot = [&](Point2 const& p) { return std::fmax(0.0, dot(p - rayOrigin, dir) / d2); };

  if (le > tol && distanceToLine(v0, rayOrigin, dir) <= tol &&
      distanceToLine(v1, rayOrigin, dir) <= tol) {
    // Collinear: the overlap point nearest the origin.
    double const r0 = dot(v0 - rayOrigin, dir) / d2, r1 = dot(v1 - rayOrigin, dir) / d2;
    double const rlo = std::fmin(r0, r1), rhi = std::fmax(r0, r1);
    if (rhi * ld < -tol)
      return false;
    double const start = std::fmax(0.0, rlo);
    rayParam = start;
    edgeParam = r1 != r0 ? clamp01((start - r0) / (r1 - r0)) : 0.0;
    single = !((rhi - start) * ld > tol);
    return true;
  }

  double const denom = cross(dir, e);
  if (denom != 0.0) {
    Vector2 const w = v0 - rayOrigin;
    double const s = cross(w, e) / denom;
    double const t = cross(w, dir) / denom;
    if (s >= 0.0 && t >= 0.0 && t <= 1.0) {
      rayParam = s;
      edgeParam = t;
      single = true;
      return true;
    }
  }

  // Touching within tol: an edge end near the ray, or the ray origin near the edge.
  double const f0 = rayFoot(v0), f1 = rayFoot(v1);
  double const dist[3] = {distance(v0, rayOrigin + f0 * dir), distance(v1, rayOrigin + f1 * dir),
                          distanceToSegment(rayOrigin, v0, v1)};
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (dist[k] < dist[best])
      best = k;
  if (!(dist[best] <= tol))
    return false;
  rayParam = best == 0 ? f0 : best == 1 ? f1 : 0.0;
  edgeParam = best == 0 ? 0.0 : best == 1 ? 1.0 : segmentParam(rayOrigin, v0, v1);
  single = true;
  return true;
}

} // namespace zoLinear
