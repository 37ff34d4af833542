// Triangle predicates in double. The triangle/triangle test is the interval test on the planes'
// common line (Moeller, "A fast triangle-triangle intersection test", 1997), without its coplanar
// branch: triangles in parallel planes never cross here. Departure: a corner lying on the other
// plane while its neighbours straddle it keeps the whole crossing segment (corner to opposite
// edge) as its interval, so such crossings are found. All functions are O(1).

#include "Geometry/alg/spatial/zoGeomTriangleTests.h"

#include <algorithm>
#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearMatrix.h"

using zoLinear::Normal;
using zoLinear::Point;
using zoLinear::Vector;

namespace zoGeom {

Normal triNormal(Point const& c0, Point const& c1, Point const& c2) {
  Normal n(zoLinear::cross(c2 - c1, c0 - c1));
  if (!n.isValid())
    n = Normal::unitZ;
  return n;
}

namespace {

inline bool straddle(double x, double y) {
  double const mn = std::min(x, y), mx = std::max(x, y);
  return (mn < 0.0 && mx >= 0.0) || (mn <= 0.0 && mx > 0.0);
}

// The interval of a triangle's crossing with the other plane, in parameters t along the common
// line, from the corners' signed distances d. False when it is undefined (all distances zero, a
// degenerate triangle lying in that plane, or NaN).
bool crossingInterval(double const* d, double const* t, zoLinear::Range1d& range) {
  double e0, e1;
  bool const s01 = straddle(d[0], d[1]), s02 = straddle(d[0], d[2]);
  if (s01 && s02) {
    if (d[0] == 0.0 && ((d[1] < 0.0 && d[2] > 0.0) || (d[1] > 0.0 && d[2] < 0.0))) {
      // Corner 0 on the plane, 1 and 2 on opposite sides: from corner 0 to the crossing of 1-2.
      e0 = t[0];
      e1 = t[1] + (t[2] - t[1]) * d[1] / (d[1] - d[2]);
    } else {
      e0 = t[0] + (t[1] - t[0]) * d[0] / (d[0] - d[1]);
      e1 = t[0] + (t[2] - t[0]) * d[0] / (d[0] - d[2]);
    }
  } else if (s01) {
    e0 = t[1] + (t[0] - t[1]) * d[1] / (d[1] - d[0]);
    e1 = t[1] + (t[2] - t[1]) * d[1] / (d[1] - d[2]);
  } else if (s02) {
    e0 = t[1] + (t[2] - t[1]) * d[1] / (d[1] - d[2]);
    e1 = t[0] + (t[2] - t[0]) * d[0] / (d[0] - d[2]);
  } else {
    return false;
  }
  if (!(e0 == e0) || !(e1 == e1))
    return false;
  range = zoLinear::Range1d(std::min(e0, e1), std::max(e0, e1));
  return true;
}

inline bool allPositive(double const* d) { return d[0] > 0.0 && d[1] > 0.0 && d[2] > 0.0; }
inline bool allNegative(double const* d) { return d[0] < 0.0 && d[1] < 0.0 && d[2] < 0.0; }

} // namespace

bool intersect(Point const& p0, Point const& p1, Point const& p2, Point const& q0, Point const& q1,
               Point const& q2, Point& a, Point& b) {
  Normal const n1 = triNormal(p0, p1, p2);
  Normal const n2 = triNormal(q0, q1, q2);
  if (zoLinear::equivalent(n1, n2, zoLinear::epsilonTol))
    return false;
  zoLinear::Plane const plane1(p0, n1), plane2(q0, n2);
  double const d1 = plane1.calculateD(), d2 = plane2.calculateD();

  Point const p[3] = {p0, p1, p2};
  Point const q[3] = {q0, q1, q2};
  double dp[3], dq[3];
  for (int i = 0; i < 3; ++i) {
    dp[i] = zoLinear::dot(n2, p[i].asVector()) + d2;
    dq[i] = zoLinear::dot(n1, q[i].asVector()) + d1;
  }
  if (allPositive(dp) || allNegative(dp) || allPositive(dq) || allNegative(dq))
    return false;

  bool ok = false;
  zoLinear::Line const line = zoLinear::intersect(plane1, plane2, ok);
  if (!ok)
    return false;

  double tp[3], tq[3];
  for (int i = 0; i < 3; ++i) {
    tp[i] = zoLinear::dot(p[i] - line.origin, line.direction);
    tq[i] = zoLinear::dot(q[i] - line.origin, line.direction);
  }
  zoLinear::Range1d rp, rq;
  if (!crossingInterval(dp, tp, rp) || !crossingInterval(dq, tq, rq))
    return false;
  // Disjoint intervals give an empty range (size 0), touching ones a single value.
  zoLinear::Range1d const common = zoLinear::intersect(rp, rq, zoLinear::epsilonTol);
  if (common.isEmpty() || common.size() == 0.0)
    return false;
  a = line.eval(common.lo);
  b = line.eval(common.hi);
  return true;
}

namespace {

inline int signOf(double x) { return (x > 0.0) - (x < 0.0); }

inline Point lerp(Point const& a, Point const& b, double lambda) {
  return zoLinear::combine(1.0 - lambda, a, lambda, b);
}

} // namespace

int intersect(double const* plane, Point const& c0, Point const& c1, Point const& c2, double tol,
              Point& x0, double& s0, int (&e0)[2], Point& x1, double& s1, int (&e1)[2]) {
  Point const c[3] = {c0, c1, c2};
  double f[3];
  int sg[3];
  for (int i = 0; i < 3; ++i) {
    f[i] = ((plane[0] * c[i].x + plane[1] * c[i].y) + plane[2] * c[i].z) + plane[3];
    if (f[i] != f[i])
      return 0;
    if (std::fabs(f[i]) < tol)
      f[i] = 0.0;
    sg[i] = signOf(f[i]);
  }
  int const sum = std::abs(sg[0] + sg[1] + sg[2]);
  if (sum == 3)
    return 0;
  auto corner = [&](int k, Point& x, double& s, int(&e)[2]) {
    x = c[k];
    s = 1.0;
    e[0] = e[1] = k;
  };
  if (sum == 2) {
    int const k = sg[0] != 0 ? (sg[1] != 0 ? 2 : 1) : 0;
    corner(k, x0, s0, e0);
    return 1;
  }
  int const n = (sg[0] != 0) + (sg[1] != 0) + (sg[2] != 0);
  if (n == 0)
    return 3;
  if (n == 1) {
    if (sg[0] != 0) {
      corner(1, x0, s0, e0);
      corner(2, x1, s1, e1);
    } else {
      corner(0, x0, s0, e0);
      corner(sg[1] != 0 ? 2 : 1, x1, s1, e1);
    }
    return 2;
  }
  if (n == 2) {
    int const k = sg[0] == 0 ? 0 : (sg[1] == 0 ? 1 : 2);
    corner(k, x0, s0, e0);
    // The crossing on the edge opposite k, from its first corner i towards j.
    int const i = k == 0 ? 1 : (k == 1 ? 2 : 0);
    int const j = k == 0 ? 2 : (k == 1 ? 0 : 1);
    double const lambda = f[i] / (f[i] - f[j]);
    x1 = lerp(c[i], c[j], lambda);
    s1 = lambda;
    e1[0] = j;
    e1[1] = i;
    return 2;
  }
  // No corner on the plane: k is the one alone on its side, j before it and m after it.
  int const k = sg[0] == sg[1] ? 2 : (sg[0] == sg[2] ? 1 : 0);
  int const j = (k + 2) % 3, m = (k + 1) % 3;
  double const l0 = f[j] / (f[j] - f[k]);
  double const l1 = f[k] / (f[k] - f[m]);
  x0 = lerp(c[j], c[k], l0);
  s0 = l0;
  e0[0] = k;
  e0[1] = j;
  x1 = lerp(c[k], c[m], l1);
  s1 = l1;
  e1[0] = m;
  e1[1] = k;
  return 2;
}

int intersect(double const* plane, Point const& c0, Point const& c1, Point const& c2, double tol,
              Point& x0, Point& x1) {
  double s0, s1;
  int e0[2], e1[2];
  return intersect(plane, c0, c1, c2, tol, x0, s0, e0, x1, s1, e1);
}

int circlePlaneIntersect(zoLinear::Plane const& circlePlane, double radius,
                         zoLinear::Plane const& plane, Point* out) {
  bool ok = false;
  zoLinear::Line const line = zoLinear::intersect(circlePlane, plane, ok);
  if (!ok)
    return 0;
  Point const& centre = circlePlane.point;
  Point const f = zoLinear::project(centre, line);
  double const h2 = radius * radius - zoLinear::distance2(centre, f);
  if (!(h2 >= 0.0))
    return 0;
  double const h = std::sqrt(h2);
  out[0] = f + h * line.direction;
  out[1] = f - h * line.direction;
  return zoLinear::equivalent(out[0], out[1], zoLinear::epsilonTol) ? 1 : 2;
}

namespace {

// Squared distance from p to the segment a-b (a point when a == b).
double segmentDistance2(Point const& p, Point const& a, Point const& b) {
  return zoLinear::distance2(p, zoLinear::ParamLine(a, b).projectBounded(p, 0.0, 1.0));
}

} // namespace

bool sphereTriIntersect(Sphere const& s, Point const& c0, Point const& c1, Point const& c2) {
  double const r2 = s.radius * s.radius;
  Point const& c = s.centre;
  if (zoLinear::distance2(c0, c) < r2 || zoLinear::distance2(c1, c) < r2 ||
      zoLinear::distance2(c2, c) < r2)
    return true;

  // Degenerate triangles are decided by the segment they reduce to.
  bool const e01 = zoLinear::equivalent(c0, c1, zoLinear::epsilonTol);
  bool const e12 = zoLinear::equivalent(c1, c2, zoLinear::epsilonTol);
  bool const e20 = zoLinear::equivalent(c2, c0, zoLinear::epsilonTol);
  if (e01 && e12)
    return false;
  if (e01)
    return segmentDistance2(c, c1, c2) < r2;
  if (e12)
    return segmentDistance2(c, c0, c1) < r2;
  if (e20)
    return segmentDistance2(c, c2, c1) < r2;

  auto edgesReach = [&] {
    return segmentDistance2(c, c0, c1) < r2 || segmentDistance2(c, c1, c2) < r2 ||
           segmentDistance2(c, c2, c0) < r2;
  };
  Normal const x(c1 - c0);
  Normal const z(zoLinear::cross(c1 - c0, c2 - c0));
  if (!z.isValid())
    return edgesReach(); // collinear corners
  Vector const y = zoLinear::cross(z, x);
  zoLinear::AffineMatrix toFrame;
  toFrame.setFrame(c0, x, y, z);
  if (!toFrame.invert())
    return edgesReach();
  Point const lc = c * toFrame;
  if (lc.z * lc.z > r2)
    return false;
  Point const l[3] = {c0 * toFrame, c1 * toFrame, c2 * toFrame};
  bool inside = true;
  for (int i = 0; i < 3 && inside; ++i) {
    Point const& a = l[i];
    Point const& b = l[(i + 1) % 3];
    inside = (b.x - a.x) * (lc.y - a.y) - (b.y - a.y) * (lc.x - a.x) > 0.0;
  }
  if (inside)
    return true;
  return edgesReach();
}

} // namespace zoGeom
