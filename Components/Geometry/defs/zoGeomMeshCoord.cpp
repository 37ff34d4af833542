// Barycentric points on triangles. The clamped projection follows the region walk of the
// closest-point-on-triangle test (vertex, edge and face regions in turn), all in double.

#include "Geometry/defs/zoGeomMeshCoord.h"

#include <cmath>
#include <limits>

namespace zoGeom {

namespace {

using zoLinear::Point;
using zoLinear::Vector;

bool isDegenerate(Point const& a, Point const& b, Point const& c) {
  Vector const ab = b - a;
  Vector const ac = c - a;
  // Scale-free: the squared sine of the angle at a against epsilon2Tol. Written as a negated
  // comparison so that a non-finite corner (NaN products) counts as degenerate.
  return !(zoLinear::cross(ab, ac).length2() > zoLinear::epsilon2Tol * ab.length2() * ac.length2());
}

bool isFinite(Point const& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Point vertexAt(float const* v, int index) {
  float const* q = v + 3 * static_cast<long long>(index);
  return Point(q[0], q[1], q[2]);
}

void corners(float const* v, int const* t, int tri, Point out[3]) {
  int const* c = t + 3 * static_cast<long long>(tri);
  for (int k = 0; k < 3; ++k)
    out[k] = vertexAt(v, c[k]);
}

double segmentDistance2(Point const& a, Point const& b, Point const& p) {
  Vector const ab = b - a;
  double const len2 = ab.length2();
  double s = len2 > 0.0 ? zoLinear::dot(p - a, ab) / len2 : 0.0;
  s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
  return (p - (a + s * ab)).length2();
}

// Of the three corners (or edges) k, the one at the least distance(corners, point, k) from the
// coordinate's point, when that is at most tol: stored in *which (may be null), and true.
template <class Distance>
bool nearestWithin(MeshCoord const& coord, float const* v, int const* t, double tol, int* which,
                   Distance distance) {
  if (!coord.valid() || !v || !t)
    return false;
  Point c[3];
  corners(v, t, coord.getTriangle(), c);
  Point const q = coord.evaluateBase(c[0], c[1], c[2]);
  int found = -1;
  double best = 0.0;
  for (int k = 0; k < 3; ++k) {
    double const d = distance(c, q, k);
    if (d <= tol && (found < 0 || d < best)) {
      found = k;
      best = d;
    }
  }
  if (found < 0)
    return false;
  if (which)
    *which = found;
  return true;
}

} // namespace

bool MeshCoordBase::projectBase(Point const& a, Point const& b, Point const& c, Point const& p,
                                double w[3]) {
  if (!isFinite(p) || isDegenerate(a, b, c))
    return false;
  Vector const ab = b - a;
  Vector const ac = c - a;
  Vector const ap = p - a;
  double const d1 = zoLinear::dot(ab, ap);
  double const d2 = zoLinear::dot(ac, ap);
  if (d1 <= 0.0 && d2 <= 0.0) {
    w[0] = 1.0, w[1] = 0.0, w[2] = 0.0;
    return true;
  }
  Vector const bp = p - b;
  double const d3 = zoLinear::dot(ab, bp);
  double const d4 = zoLinear::dot(ac, bp);
  if (d3 >= 0.0 && d4 <= d3) {
    w[0] = 0.0, w[1] = 1.0, w[2] = 0.0;
    return true;
  }
  double const vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
    double const s = d1 / (d1 - d3);
    w[0] = 1.0 - s, w[1] = s, w[2] = 0.0;
    return true;
  }
  Vector const cp = p - c;
  double const d5 = zoLinear::dot(ab, cp);
  double const d6 = zoLinear::dot(ac, cp);
  if (d6 >= 0.0 && d5 <= d6) {
    w[0] = 0.0, w[1] = 0.0, w[2] = 1.0;
    return true;
  }
  double const vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
    double const s = d2 / (d2 - d6);
    w[0] = 1.0 - s, w[1] = 0.0, w[2] = s;
    return true;
  }
  double const va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
    double const s = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    w[0] = 0.0, w[1] = 1.0 - s, w[2] = s;
    return true;
  }
  double const denom = 1.0 / (va + vb + vc);
  double const wb = vb * denom;
  double const wc = vc * denom;
  w[0] = 1.0 - wb - wc, w[1] = wb, w[2] = wc;
  return true;
}

bool MeshCoordBase::projectBase(Point const& a, Point const& b, Point const& c, Point const& p) {
  return projectBase(a, b, c, p, weights);
}

Point MeshCoordBase::evaluateBase(Point const& a, Point const& b, Point const& c) const {
  return Point(weights[0] * a.x + weights[1] * b.x + weights[2] * c.x,
               weights[0] * a.y + weights[1] * b.y + weights[2] * c.y,
               weights[0] * a.z + weights[1] * b.z + weights[2] * c.z);
}

bool MeshCoord::project(int tri, float const* v, int const* t, Point const& p) {
  if (tri < 0 || !v || !t)
    return false;
  Point c[3];
  corners(v, t, tri, c);
  if (!projectBase(c[0], c[1], c[2], p, weights))
    return false;
  triangle = tri;
  return true;
}

Point MeshCoord::evaluate(float const* v, int const* t) const {
  if (!valid() || !v || !t)
    return Point(0.0, 0.0, 0.0);
  Point c[3];
  corners(v, t, triangle, c);
  return evaluateBase(c[0], c[1], c[2]);
}

void MeshCoord::setFromPoint(int tri, float const* v, int const* t, Point const& p) {
  if (tri < 0 || !v || !t) {
    *this = MeshCoord();
    return;
  }
  Point c[3];
  corners(v, t, tri, c);
  triangle = tri;
  if (isDegenerate(c[0], c[1], c[2])) {
    // A corner at a NaN distance never wins; with no finite distance corner 0 does.
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
      double const d = (p - c[k]).length2();
      if (d < best) {
        best = d;
        nearest = k;
      }
    }
    setWeights(nearest == 0, nearest == 1, nearest == 2);
    return;
  }
  // Solve p - a = wb (b - a) + wc (c - a) in the least-squares sense: the plane projection.
  Vector const e0 = c[1] - c[0];
  Vector const e1 = c[2] - c[0];
  Vector const ep = p - c[0];
  double const d00 = zoLinear::dot(e0, e0);
  double const d01 = zoLinear::dot(e0, e1);
  double const d11 = zoLinear::dot(e1, e1);
  double const dp0 = zoLinear::dot(ep, e0);
  double const dp1 = zoLinear::dot(ep, e1);
  double const denom = d00 * d11 - d01 * d01;
  double const wb = (d11 * dp0 - d01 * dp1) / denom;
  double const wc = (d00 * dp1 - d01 * dp0) / denom;
  setWeights(1.0 - wb - wc, wb, wc);
}

bool MeshCoord::onVertex(float const* v, int const* t, double tol, int* corner) const {
  return nearestWithin(*this, v, t, tol, corner,
                       [](Point const* c, Point const& q, int k) { return (q - c[k]).length(); });
}

bool MeshCoord::onEdge(float const* v, int const* t, double tol, int* edge) const {
  return nearestWithin(*this, v, t, tol, edge, [](Point const* c, Point const& q, int k) {
    return std::sqrt(segmentDistance2(c[k], c[(k + 1) % 3], q));
  });
}

} // namespace zoGeom
