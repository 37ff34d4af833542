// Ray/triangle tests: the out-of-line forms and the ray record. The inline hit tests live in the
// header. checkRayTriangle decides with the signs of three triple products (Pluecker-style side
// tests of the line against the three edges), so it needs no division and no tolerance.

#include "Geometry/alg/spatial/zoGeomRayTriangle.h"

namespace zoGeom {

namespace detail {
std::atomic<double> backfaceCullDistance{1e-6};
} // namespace detail

void setBackfaceCullDistance(double distance) {
  detail::backfaceCullDistance.store(distance, std::memory_order_relaxed);
}

bool intersectRayTriangle(zoLinear::Vector const& dir, zoLinear::PointFlt const& origin,
                          zoLinear::PointFlt const& c0, zoLinear::PointFlt const& c1,
                          zoLinear::PointFlt const& c2) {
  double const d[3] = {dir.x, dir.y, dir.z};
  float const o[3] = {origin.x, origin.y, origin.z};
  float const a[3] = {c0.x, c0.y, c0.z};
  float const b[3] = {c1.x, c1.y, c1.z};
  float const c[3] = {c2.x, c2.y, c2.z};
  double t, u, v;
  return intersectRayTriangle(d, o, a, b, c, t, u, v) && t > zoLinear::epsilonTol;
}

void rayTriangleCoord(double const* origin, double const* dir, float const* c0, float const* c1,
                      float const* c2, double& t, double& u, double& v) {
  detail::RayTriangleTerms const r = detail::rayTriangleTerms(dir, origin, c0, c1, c2);
  t = r.tp() / r.det;
  u = r.up / r.det;
  v = r.vp / r.det;
}

namespace {

// -1, 0 or +1; NaN gives 0.
inline int signOf(double x) { return (x > 0.0) - (x < 0.0); }

// sign((a x d) . b)
inline int tripleSign(double const* a, double const* d, double const* b) {
  double const cx = a[1] * d[2] - a[2] * d[1];
  double const cy = a[2] * d[0] - a[0] * d[2];
  double const cz = a[0] * d[1] - a[1] * d[0];
  return signOf((cx * b[0] + cy * b[1]) + cz * b[2]);
}

} // namespace

bool checkRayTriangle(double const* p, double const* q, float const* c0, float const* c1,
                      float const* c2) {
  double A[3], B[3], C[3], D[3];
  for (int k = 0; k < 3; ++k) {
    A[k] = c0[k] - p[k];
    B[k] = c1[k] - p[k];
    C[k] = c2[k] - p[k];
    D[k] = q[k] - p[k];
  }
  int const s[3] = {tripleSign(A, D, B), tripleSign(B, D, C), tripleSign(C, D, A)};
  int sign = 0;
  for (int k = 0; k < 3; ++k) {
    if (s[k] == 0)
      continue;
    if (sign != 0 && s[k] != sign)
      return false;
    sign = s[k];
  }
  return sign != 0;
}

Ray::Ray(zoLinear::PointFlt const& o, zoLinear::Vector const& direction)
    : origin(o), dir(direction) {
  for (int k = 0; k < 3; ++k) {
    invDir[k] = static_cast<float>(1.0 / dir[k]);
    bool const negative = invDir[k] < 0.0f; // a NaN takes the non-negative pair
    slab[2 * k] = negative ? k + 3 : k;
    slab[2 * k + 1] = negative ? k : k + 3;
  }
}

} // namespace zoGeom
