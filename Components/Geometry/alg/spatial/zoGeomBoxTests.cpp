// Box tests. The segment and triangle tests are separating-axis tests in single precision
// (Akenine-Moeller, "Fast 3D triangle-box overlap testing", 2001, with the edge axes first); an
// axis separates only when the projections are strictly apart, so touching counts. The frustum test
// is the usual conservative corner/plane rejection in double. Every test is O(1).

#include "Geometry/alg/spatial/zoGeomBoxTests.h"

#include <cmath>

#include "Base/zoLinear/zoLinearTolerance.h"

namespace zoGeom {

void project(BoundingBox const& b, zoLinear::VectorFlt const& d, float& lo, float& hi) {
  for (int k = 0; k < 3; ++k) {
    float const a = d[k] * b[k];
    float const c = d[k] * b[k + 3];
    float const mn = a < c ? a : c;
    float const mx = a < c ? c : a;
    if (k == 0) {
      lo = mn;
      hi = mx;
    } else {
      lo += mn;
      hi += mx;
    }
  }
}

bool intersects(BoundingBox const& b, Sphere const& s) {
  return b.distance(zoLinear::PointFlt(s.centre)) <= s.radius;
}

int intersects(BoundingBox const& b, zoLinear::Plane const& pl) {
  // An empty box holds no point, so it lies (vacuously) on the positive side.
  if (!b.isValid())
    return 1;
  zoLinear::PointFlt c;
  double r = 0.0;
  for (int k = 0; k < 3; ++k) {
    c[k] = (b[k] + b[k + 3]) * 0.5f;
    float const half = (b[k + 3] - b[k]) * 0.5f;
    r += half * std::fabs(pl.normal[k]);
  }
  double const e = pl.eval(zoLinear::Point(c));
  if (e - r > 0.0)
    return 1;
  if (e + r < 0.0)
    return -1;
  return 0;
}

bool intersects(BoundingBox const& b, Frustum const& f) {
  if (!b.isValid())
    return false;
  double const lo[3] = {b[0], b[1], b[2]};
  double const hi[3] = {b[3], b[4], b[5]};

  // Frustum corners beyond each box face (below min x, y, z, above max x, y, z).
  int beyond[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    zoLinear::Point const& p = f.getCorner(i);
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      if (p[k] < lo[k]) {
        ++beyond[k];
        inside = false;
      }
      if (p[k] > hi[k]) {
        ++beyond[k + 3];
        inside = false;
      }
    }
    if (inside)
      break;
  }
  for (int j = 0; j < 6; ++j)
    if (beyond[j] == 8)
      return false;

  for (int j = 0; j < 6; ++j) {
    zoLinear::Plane const& pl = f.getPlane(j);
    bool allOutside = true;
    for (int h = 0; h < 8 && allOutside; ++h) {
      zoLinear::Point const x((h & 1) ? hi[0] : lo[0], (h & 2) ? hi[1] : lo[1],
                              (h & 4) ? hi[2] : lo[2]);
      allOutside = pl.eval(x) > 0.0;
    }
    if (allOutside)
      return false;
  }
  return true;
}

using detail::boxInterval;
using detail::crossAxis;

bool intersects(BoundingBox const& b, float const* a, float const* c) {
  if (!b.isValid())
    return false;
  for (int k = 0; k < 3; ++k) {
    if (a[k] < b[k] && c[k] < b[k])
      return false;
    if (a[k] > b[k + 3] && c[k] > b[k + 3])
      return false;
  }
  float const d[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  float const lo[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float const hi[3] = {b[3] - a[0], b[4] - a[1], b[5] - a[2]};
  for (int k = 0; k < 3; ++k) {
    float n[3];
    crossAxis(d, k, n);
    float mn, mx;
    boxInterval(lo, hi, n, mn, mx);
    if (!(mn <= 0.0f && 0.0f <= mx))
      return false; // the segment projects to 0
  }
  return true;
}

bool intersects(BoundingBox const& b, float const* c0, float const* c1, float const* c2) {
  return TriangleBoxTest(c0, c1, c2).meets(b);
}

void SceneBoundingBox::addItemBox(BoundingBox const& b) {
  if (!b.isValid())
    return;
  for (int k = 0; k < 3; ++k) {
    if (b[k] < m_tracked[k])
      m_tracked[k] = b[k];
    if (b[k + 3] > m_tracked[k + 3])
      m_tracked[k + 3] = b[k + 3];
    if (b[k] < m_scene[k])
      m_scene[k] = b[k];
    if (b[k + 3] > m_scene[k + 3])
      m_scene[k + 3] = b[k + 3];
  }
}

void SceneBoundingBox::removeItemBox(BoundingBox const& b) {
  for (int k = 0; k < 3; ++k) {
    float& lo = m_tracked[k];
    float& hi = m_tracked[k + 3];
    if (!(lo <= hi))
      continue;
    float const a = b[k], c = b[k + 3];
    if (!(c >= lo && a <= hi))
      continue;
    bool const atLo = a == lo, atHi = c == hi;
    if (atLo && atHi) {
      lo = FLT_MAX;
      hi = -FLT_MAX;
    } else if (atLo) {
      lo = hi;
    } else if (atHi) {
      hi = lo;
    }
  }
}

bool SceneBoundingBox::known() const {
  return equivalent(m_tracked, m_scene, zoLinear::epsilonTolFlt);
}

} // namespace zoGeom
