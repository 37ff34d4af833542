/*
 * Turns eight corners into six outward planes. Both construction paths end in set, which stores
 * the corners first and derives each plane from them. The view direction and ray come from the cap
 * centroids, not from the planes.
 */
#include "Geometry/defs/zoGeomFrustum.h"

namespace zoGeom {

namespace {

// Corner quads of the six faces, each in cyclic order.
int const kFaces[6][4] = {{0, 1, 2, 3}, {0, 1, 5, 4}, {0, 3, 7, 4},
                          {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 6, 7}};

zoLinear::Point average(zoLinear::Point const* p, int const* idx, int n) {
  double s[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      s[k] += p[idx[i]][k];
  return {s[0] / n, s[1] / n, s[2] / n};
}

zoLinear::Vector cross(zoLinear::Vector const& a, zoLinear::Vector const& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int const kNear[4] = {0, 1, 2, 3};
int const kFar[4] = {4, 5, 6, 7};

} // namespace

Frustum Frustum::fromInverseProjection(zoLinear::ProjMatrix const& inverseProjection) {
  static double const kXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  zoLinear::Point corners[8];
  for (int i = 0; i < 8; ++i) {
    // i & 3 reuses the four xy pairs for the far cap: i = 6 takes kXY[2] = (1, 1) with z = 1.
    zoLinear::HPoint h(kXY[i & 3][0], kXY[i & 3][1], i < 4 ? -1.0 : 1.0, 1.0);
    zoLinear::HPoint q = h * inverseProjection;
    corners[i] = zoLinear::Point(q.x / q.w, q.y / q.w, q.z / q.w);
  }
  return Frustum(corners);
}

void Frustum::set(zoLinear::Point const corners[8]) {
  for (int i = 0; i < 8; ++i)
    m_corners[i] = corners[i];
  int const all[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // Reference point for orienting all the faces. The quads in kFaces need no consistent winding
  // because of it, and a projection that mirrors the corners still gets outward normals.
  zoLinear::Point const inside = average(m_corners, all, 8);
  for (int f = 0; f < 6; ++f) {
    int const* q = kFaces[f];
    zoLinear::Point const c = average(m_corners, q, 4);
    // The diagonals' cross product stays defined when one edge of the quad collapses (a pyramid
    // apex or a degenerate near cap).
    zoLinear::Vector n =
        cross(m_corners[q[2]] - m_corners[q[0]], m_corners[q[3]] - m_corners[q[1]]);
    zoLinear::Plane pl(c, zoLinear::Normal(n));
    // A positive value puts the corner centroid on the normal's side, meaning the normal points
    // inward. A volume flattened into the face's plane gives about 0, so its normal's side is
    // arbitrary.
    if (pl.eval(inside) > 0.0)
      pl.normal = -pl.normal;
    m_planes[f] = pl;
  }
}

zoLinear::Vector Frustum::getVector() const {
  return zoLinear::Normal(average(m_corners, kFar, 4) - average(m_corners, kNear, 4));
}

zoLinear::Line Frustum::getRay() const {
  return zoLinear::Line(average(m_corners, kNear, 4), average(m_corners, kFar, 4));
}

} // namespace zoGeom
