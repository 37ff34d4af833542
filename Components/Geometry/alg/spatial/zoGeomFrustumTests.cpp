// Frustum point and segment tests. A segment is rejected when both ends lie beyond one plane and
// accepted when an end lies inside; otherwise both ends are outside different planes and the
// segment meets the frustum exactly when it pierces its boundary, which the two-sided ray/triangle
// test decides against the twelve face triangles. O(1).

#include "Geometry/alg/spatial/zoGeomFrustumTests.h"

#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/alg/spatial/zoGeomRayTriangle.h"

namespace zoGeom {

namespace {

// The six faces as triangles of corner indices (0-3 one cap, 4-7 the other).
constexpr int kFaceTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1},
                                       {3, 7, 4}, {3, 4, 0}, {2, 1, 5}, {2, 5, 6},
                                       {3, 7, 6}, {3, 6, 2}, {6, 7, 4}, {6, 4, 5}};

bool hasNaN(zoLinear::Point const& p) {
  return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

} // namespace

bool contains(Frustum const& f, zoLinear::Point const& p) {
  if (hasNaN(p))
    return false;
  for (int j = 0; j < 6; ++j)
    if (f.getPlane(j).eval(p) > 0.0)
      return false;
  return true;
}

bool pointFrustumIntersect(zoLinear::Point const& p, Frustum const& f) {
  if (hasNaN(p))
    return false;
  for (int j = 0; j < 6; ++j)
    if (zoLinear::isAbove(p, f.getPlane(j), zoLinear::epsilonTol))
      return false;
  return true;
}

bool lineFrustumIntersect(zoLinear::PointFlt const& a, zoLinear::PointFlt const& b,
                          Frustum const& f, zoLinear::PointFlt& out) {
  zoLinear::Point const pa(a), pb(b);
  if (hasNaN(pa) || hasNaN(pb))
    return false;
  bool aInside = true, bInside = true;
  for (int j = 0; j < 6; ++j) {
    zoLinear::Plane const& pl = f.getPlane(j);
    bool const aAbove = zoLinear::isAbove(pa, pl, zoLinear::epsilonTol);
    bool const bAbove = zoLinear::isAbove(pb, pl, zoLinear::epsilonTol);
    if (aAbove && bAbove)
      return false;
    aInside = aInside && !aAbove;
    bInside = bInside && !bAbove;
  }
  if (aInside) {
    out = a;
    return true;
  }
  if (bInside) {
    out = b;
    return true;
  }
  zoLinear::Normal const dir(pb - pa);
  double const len = zoLinear::distance(pa, pb);
  double const d[3] = {dir.x, dir.y, dir.z};
  float const o[3] = {a.x, a.y, a.z};
  float c[8][3];
  for (int i = 0; i < 8; ++i) {
    zoLinear::PointFlt const q(f.getCorner(i));
    c[i][0] = q.x;
    c[i][1] = q.y;
    c[i][2] = q.z;
  }
  for (auto const& tri : kFaceTriangles) {
    double t, u, v;
    if (intersectRayTriangle(d, o, c[tri[0]], c[tri[1]], c[tri[2]], t, u, v) && t >= 0.0 &&
        t <= len) {
      out = zoLinear::PointFlt(pa + t * dir);
      return true;
    }
  }
  return false;
}

bool lineFrustumIntersect(zoLinear::PointFlt const& a, zoLinear::PointFlt const& b,
                          Frustum const& f) {
  zoLinear::PointFlt scratch;
  return lineFrustumIntersect(a, b, f, scratch);
}

} // namespace zoGeom
