#pragma once

// Elementary ray and line tests against one triangle, the single-ray record shared by the ray
// walks and tracers, and the library's one global setting, the back-face cull distance.
//
// Triangles come as three pointers to float triples (mesh vertex storage); directions are doubles.
// The hit tests follow Moeller and Trumbore ("Fast, minimum storage ray/triangle intersection",
// 1997) with unnormalised barycentrics: edges and offset are formed in float and widened, all
// later arithmetic is double. They are inline because the tracers call them in their inner loop.
// A hit means origin + t * dir == (1 - u - v) * c0 + u * c1 + v * c2, t in units of |dir|.

#include <atomic>
#include <cfloat>
#include <cmath>

#include "Base/zoLinear/zoLinearPoint.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

namespace detail {
// Read by every two-sided test on every thread while a host may change it, hence atomic; relaxed
// ordering is enough because nothing else is published through it.
ZO_GEOMALG_API extern std::atomic<double> backfaceCullDistance;

// |det| at or below this times |e1| |e2| |dir| means the ray runs along the triangle's plane (or
// the triangle is degenerate): no hit. Relative, so that the verdict does not change with the
// triangle's size or the direction's length; for unit edges and direction it is |det| <= 1e-6.
inline constexpr double rayTriangleDetTol = 1e-6;

// origin - c0 on one axis: in float for a float origin (the hit tests), in double for a double
// one (rayTriangleCoord).
inline double rayTriangleOffset(float o, float c) { return static_cast<float>(o - c); }
inline double rayTriangleOffset(double o, float c) { return o - static_cast<double>(c); }

// The products of the ray/triangle tests before division by det: with e1 = c1 - c0 and
// e2 = c2 - c0 formed in float and widened, s = origin - c0, p = dir x e2 and q = s x e1,
// det = e1 . p, up = s . p, vp = dir . q and tp() = e2 . q; detScale2 = |e1|^2 |e2|^2 |dir|^2.
struct RayTriangleTerms {
  double e2x, e2y, e2z, qx, qy, qz;
  double det, up, vp, detScale2;
  double tp() const { return (e2x * qx + e2y * qy) + e2z * qz; }
  // Whether |det| clears the relative threshold, strictly or at least reaching it; squared, to
  // keep a root out of the inner loop.
  bool detClear() const { return det * det > rayTriangleDetTol * rayTriangleDetTol * detScale2; }
  bool detReaches() const { return det * det >= rayTriangleDetTol * rayTriangleDetTol * detScale2; }
};

// The direction-free part of the terms: the edges and the offset s = origin - c0, widened.
struct RayTriangleEdges {
  double e1x, e1y, e1z, e2x, e2y, e2z, sx, sy, sz;
};

// From the corners' edges e1 = c1 - c0 and e2 = c2 - c0 as float triples (formed in float).
template <class Origin>
inline RayTriangleEdges rayTriangleEdges(Origin const* origin, float const* c0, float const* e1,
                                         float const* e2) {
  return RayTriangleEdges{e1[0],
                          e1[1],
                          e1[2],
                          e2[0],
                          e2[1],
                          e2[2],
                          rayTriangleOffset(origin[0], c0[0]),
                          rayTriangleOffset(origin[1], c0[1]),
                          rayTriangleOffset(origin[2], c0[2])};
}

inline RayTriangleTerms rayTriangleTerms(double const* dir, RayTriangleEdges const& g) {
  double const e1x = g.e1x, e1y = g.e1y, e1z = g.e1z, e2x = g.e2x, e2y = g.e2y, e2z = g.e2z;
  double const sx = g.sx, sy = g.sy, sz = g.sz;
  double const px = dir[1] * e2z - dir[2] * e2y;
  double const py = dir[2] * e2x - dir[0] * e2z;
  double const pz = dir[0] * e2y - dir[1] * e2x;
  double const det = (e1x * px + e1y * py) + e1z * pz;
  double const qx = sy * e1z - sz * e1y;
  double const qy = sz * e1x - sx * e1z;
  double const qz = sx * e1y - sy * e1x;
  double const up = (sx * px + sy * py) + sz * pz;
  double const vp = (dir[0] * qx + dir[1] * qy) + dir[2] * qz;
  double const scale2 = ((e1x * e1x + e1y * e1y) + e1z * e1z) *
                        ((e2x * e2x + e2y * e2y) + e2z * e2z) *
                        ((dir[0] * dir[0] + dir[1] * dir[1]) + dir[2] * dir[2]);
  return RayTriangleTerms{e2x, e2y, e2z, qx, qy, qz, det, up, vp, scale2};
}

template <class Origin>
inline RayTriangleTerms rayTriangleTerms(double const* dir, Origin const* origin, float const* c0,
                                         float const* c1, float const* c2) {
  float const e1[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
  float const e2[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
  return rayTriangleTerms(dir, rayTriangleEdges(origin, c0, e1, e2));
}

// The verdict of the two-sided test (intersectRayTriangle below) on its terms.
inline bool twoSidedHit(RayTriangleTerms const& r, double& t, double& u, double& v) {
  // Branch-free up to the verdict: on random rays the early exits of the textbook form are
  // unpredictable, and mispredictions cost more than the few products they save.
  double const det = r.det, up = r.up, vp = r.vp;
  double const tp = r.tp();
  // A back face mirrors every bound; negation is exact, so -(u' + v') = (-u') + (-v').
  // copysign keeps the choice of face free of branches.
  double const sign = std::copysign(1.0, det);
  double const adet = std::fabs(det), au = up * sign, av = vp * sign;
  bool const inside = r.detClear() & (au >= 0.0) & (au <= adet) & (av >= 0.0) &
                      (au + av <= adet); // a NaN fails every comparison
  double const w = 1.0 / det;
  double const tt = tp * w;
  bool const hit =
      inside & ((det > 0.0) | (tt >= backfaceCullDistance.load(std::memory_order_relaxed)));
  u = up;
  v = vp;
  if (!hit)
    return false;
  t = tt;
  u = up * w;
  v = vp * w;
  return true;
}
} // namespace detail

// Sets the distance below which back faces are culled by the two-sided test (initially 1e-6).
// Any value is stored; a negative one lets back faces behind the origin count as hits.
ZO_GEOMALG_API void setBackfaceCullDistance(double distance);

// Two-sided ray/triangle test. Direction FIRST, origin second.
// Front faces (the ray runs against the counter-clockwise normal) hit for any t, negative t
// included; back faces hit only when t >= the back-face cull distance.
// Barycentric bounds are inclusive: rays through an edge or a corner hit.
// t, u, v: the hit on true; on false t is untouched and u, v hold unscaled intermediate values.
inline bool intersectRayTriangle(double const* dir, float const* origin, float const* c0,
                                 float const* c1, float const* c2, double& t, double& u,
                                 double& v) {
  return detail::twoSidedHit(detail::rayTriangleTerms(dir, origin, c0, c1, c2), t, u, v);
}

// One-sided ray/triangle test: front faces only (det > 0 reaching the relative threshold above,
// a tie included), any t, negative t included.
// The cull distance is not consulted. Same argument order and out-values as the two-sided test.
inline bool intersectRayTriangleCull(double const* dir, float const* origin, float const* c0,
                                     float const* c1, float const* c2, double& t, double& u,
                                     double& v) {
  detail::RayTriangleTerms const r = detail::rayTriangleTerms(dir, origin, c0, c1, c2);
  double const det = r.det, up = r.up, vp = r.vp;
  bool const hit = (det > 0.0) & r.detReaches() & (up >= 0.0) & (up <= det) & (vp >= 0.0) &
                   (up + vp <= det); // a NaN fails every comparison
  if (!hit) {
    u = up;
    v = vp;
    return false;
  }
  double const w = 1.0 / det;
  t = r.tp() * w;
  u = up * w;
  v = vp * w;
  return true;
}

// The two-sided test on objects, true only for a hit strictly in front: t > epsilonTol.
ZO_GEOMALG_API bool intersectRayTriangle(zoLinear::Vector const& dir,
                                         zoLinear::PointFlt const& origin,
                                         zoLinear::PointFlt const& c0, zoLinear::PointFlt const& c1,
                                         zoLinear::PointFlt const& c2);

// The ray parameter and barycentrics of the line origin + t * dir in the triangle's plane, with no
// rejection. Origin FIRST (double), direction second.
// A degenerate triangle, or a direction along the plane, gives infinities or NaN.
ZO_GEOMALG_API void rayTriangleCoord(double const* origin, double const* dir, float const* c0,
                                     float const* c1, float const* c2, double& t, double& u,
                                     double& v);

// Whether the infinite line through p and q (both directions) pierces the triangle, edges and
// corners included. A line lying in the triangle's plane, or p == q, gives false.
ZO_GEOMALG_API bool checkRayTriangle(double const* p, double const* q, float const* c0,
                                     float const* c1, float const* c2);

// One ray with the quantities the box-slab walk needs. The slab indices address a box stored as
// six floats (min x, y, z, max x, y, z): slab[2k] is the near and slab[2k + 1] the far bound of
// axis k. The tracers lower t and store u, v as they find hits.
class ZO_GEOMALG_API Ray {
public:
  // dir is kept as given (not normalised); invDir[k] = float(1 / dir[k]) computed in double, so a
  // zero component gives an infinity of its sign; a NaN component takes the non-negative slabs.
  Ray(zoLinear::PointFlt const& origin, zoLinear::Vector const& direction);

  zoLinear::PointFlt origin;
  zoLinear::Vector dir;
  float invDir[3];
  int slab[6];
  double t = FLT_MAX;
  double u = 0.0;
  double v = 0.0;
};

} // namespace zoGeom
