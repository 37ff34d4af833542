#pragma once

// Overlap and containment tests of an axis-aligned box against a point, sphere, plane, frustum,
// segment and triangle, the projection of a box onto a direction, and the box of a changing set of
// items. Touching always counts as overlapping. All are stateless and reentrant.

#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomFrustum.h"
#include "Geometry/defs/zoGeomOctree.h"
#include "Geometry/defs/zoGeomSphere.h"

namespace zoGeom {

// The range [lo, hi] of d . x over the box, in float.
ZO_GEOMALG_API void project(BoundingBox const& b, zoLinear::VectorFlt const& d, float& lo,
                            float& hi);

// min <= p <= max on all three axes; false for the empty box and for a NaN coordinate.
inline bool contains(BoundingBox const& b, zoLinear::PointFlt const& p) {
  for (int k = 0; k < 3; ++k)
    if (!(b[k] <= p[k] && p[k] <= b[k + 3]))
      return false;
  return true;
}

// Whether box and ball meet: the box's distance to the centre (rounded to float) <= radius.
ZO_GEOMALG_API bool intersects(BoundingBox const& b, Sphere const& s);

// Side of the plane the box lies on: 1 entirely on the positive side, -1 entirely on the
// negative side, 0 when the plane meets (or touches) the box.
ZO_GEOMALG_API int intersects(BoundingBox const& b, zoLinear::Plane const& pl);

// Conservative box/frustum overlap: never rejects a box that meets the frustum, may accept a box
// lying near a frustum edge without meeting it.
ZO_GEOMALG_API bool intersects(BoundingBox const& b, Frustum const& f);

// Whether the segment from a to c (three floats each) meets the box.
ZO_GEOMALG_API bool intersects(BoundingBox const& b, float const* a, float const* c);

// Whether the triangle c0, c1, c2 (three floats each) meets the box (13 separating axes).
ZO_GEOMALG_API bool intersects(BoundingBox const& b, float const* c0, float const* c1,
                               float const* c2);

// Bit c set when Octree::childBox(node, c) is a valid box that meets b (touching counts), from
// the same comparisons as building each child box and testing it, without building them.
inline unsigned childBoxesMeeting(BoundingBox const& node, BoundingBox const& b) {
  unsigned lower = 0, upper = 0; // bit k: the lower (upper) half on axis k passes
  for (int k = 0; k < 3; ++k) {
    float const lo = node[k], hi = node[k + 3];
    float const mid = Octree::splitValue(lo, hi);
    if (lo <= mid && lo <= b[k + 3] && b[k] <= mid)
      lower |= 1u << k;
    if (mid <= hi && mid <= b[k + 3] && b[k] <= hi)
      upper |= 1u << k;
  }
  // Child c passes when, on every axis k, the half that bit k of c names passes: the children
  // with bit k clear are 0x55, 0x33, 0x0f for k = 0, 1, 2, those with it set the complement.
  unsigned mask = 0xffu;
  for (int k = 0; k < 3; ++k) {
    unsigned const low = k == 0 ? 0x55u : k == 1 ? 0x33u : 0x0fu;
    mask &= (lower >> k & 1u ? low : 0u) | (upper >> k & 1u ? ~low & 0xffu : 0u);
  }
  return mask;
}

namespace detail {
// The interval of n . x over the box [lo, hi] (per-axis products, in float).
inline void boxInterval(float const* lo, float const* hi, float const* n, float& mn, float& mx) {
  mn = mx = 0.0f;
  for (int k = 0; k < 3; ++k) {
    float const a = n[k] * lo[k];
    float const c = n[k] * hi[k];
    if (a < c) {
      mn += a;
      mx += c;
    } else {
      mn += c;
      mx += a;
    }
  }
}

// d x e_k for the coordinate axis k.
inline void crossAxis(float const* d, int k, float* n) {
  switch (k) {
  case 0:
    n[0] = 0.0f;
    n[1] = d[2];
    n[2] = -d[1];
    break;
  case 1:
    n[0] = -d[2];
    n[1] = 0.0f;
    n[2] = d[0];
    break;
  default:
    n[0] = d[1];
    n[1] = -d[0];
    n[2] = 0.0f;
    break;
  }
}
} // namespace detail

// The triangle test above for one triangle against many boxes: what depends on the triangle
// alone is worked out once, and each box costs its own products only. meets(b) equals
// intersects(b, c0, c1, c2) bit for bit (the same float operations, tested in another order;
// a box holding c0 passes every axis, which the first check uses).
class TriangleBoxTest {
public:
  // The point triangle at the origin.
  TriangleBoxTest() = default;
  TriangleBoxTest(float const* c0, float const* c1, float const* c2) {
    float e[3][3];
    for (int k = 0; k < 3; ++k) {
      m_c0[k] = c0[k];
      e[0][k] = c1[k] - c0[k];
      e[1][k] = c2[k] - c0[k];
      e[2][k] = c2[k] - c1[k];
    }
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        float* n = m_axes[3 * j + k];
        detail::crossAxis(e[j], k, n);
        interval(n, e[0], e[1], m_tmn[3 * j + k], m_tmx[3 * j + k]);
      }
    float* n = m_axes[9];
    n[0] = e[0][1] * e[1][2] - e[0][2] * e[1][1];
    n[1] = e[0][2] * e[1][0] - e[0][0] * e[1][2];
    n[2] = e[0][0] * e[1][1] - e[0][1] * e[1][0];
    for (int k = 0; k < 3; ++k) {
      float tmn = 0.0f, tmx = 0.0f;
      if (e[0][k] < tmn)
        tmn = e[0][k];
      if (e[0][k] > tmx)
        tmx = e[0][k];
      if (e[1][k] < tmn)
        tmn = e[1][k];
      if (e[1][k] > tmx)
        tmx = e[1][k];
      m_amn[k] = tmn;
      m_amx[k] = tmx;
    }
  }

  bool meets(BoundingBox const& b) const {
    if (!b.isValid())
      return false;
    if (holds(b, m_c0))
      return true;
    float const lo[3] = {b[0] - m_c0[0], b[1] - m_c0[1], b[2] - m_c0[2]};
    float const hi[3] = {b[3] - m_c0[0], b[4] - m_c0[1], b[5] - m_c0[2]};
    for (int k = 0; k < 3; ++k)
      if (m_amn[k] > hi[k] || lo[k] > m_amx[k])
        return false;
    for (int a = 0; a < 9; ++a) {
      float bmn, bmx;
      detail::boxInterval(lo, hi, m_axes[a], bmn, bmx);
      if (m_tmn[a] > bmx || bmn > m_tmx[a])
        return false;
    }
    float bmn, bmx;
    detail::boxInterval(lo, hi, m_axes[9], bmn, bmx);
    return !(bmn > 0.0f || bmx < 0.0f);
  }

  // Whether the closed box b holds the point p (b valid): then meets(b) holds for a triangle
  // with p as c0.
  static bool holds(BoundingBox const& b, float const* p) {
    return b[0] <= p[0] && p[0] <= b[3] && b[1] <= p[1] && p[1] <= b[4] && b[2] <= p[2] &&
           p[2] <= b[5];
  }

private:
  // The interval of n . x over the triangle 0, e0, e1.
  static void interval(float const* n, float const* e0, float const* e1, float& tmn, float& tmx) {
    float const p1 = (n[0] * e0[0] + n[1] * e0[1]) + n[2] * e0[2];
    float const p2 = (n[0] * e1[0] + n[1] * e1[1]) + n[2] * e1[2];
    tmn = 0.0f;
    tmx = 0.0f;
    if (p1 < tmn)
      tmn = p1;
    if (p1 > tmx)
      tmx = p1;
    if (p2 < tmn)
      tmn = p2;
    if (p2 > tmx)
      tmx = p2;
  }

  float m_c0[3] = {};
  float m_axes[10][3] = {}; // the nine edge-by-axis crosses, then the normal
  float m_tmn[9] = {}, m_tmx[9] = {};
  float m_amn[3] = {}, m_amx[3] = {}; // the triangle's extent on each coordinate axis, from c0
};

// The box of a changing set of items, telling whether it is still tight after removals.
// The scene box is the union of every item box added since the last reset and never shrinks; the
// tracked box grows alongside it and is damaged by removals that reach a bound it attains, so the
// two differ once the scene box may be larger than the remaining items need. The host then
// rebuilds with reset() and re-adding the remaining items.
class ZO_GEOMALG_API SceneBoundingBox {
public:
  SceneBoundingBox() { reset(); }

  // Both boxes empty.
  void reset() {
    m_tracked.setInvalid();
    m_scene.setInvalid();
  }
  // Extends both boxes; an empty item box changes nothing.
  void addItemBox(BoundingBox const& b);
  // Damages the tracked box on every axis where b attains a bound of it; the scene box stays.
  void removeItemBox(BoundingBox const& b);

  BoundingBox const& getSceneBox() const { return m_scene; }
  // Whether the tracked box equals the scene box within epsilonTolFlt, i.e. no removal has
  // touched the scene's extent (or re-adding has restored it).
  bool known() const;

private:
  BoundingBox m_tracked;
  BoundingBox m_scene;
};

} // namespace zoGeom
