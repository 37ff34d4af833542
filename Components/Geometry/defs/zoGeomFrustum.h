#pragma once

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// A view volume bounded by six planes, given by its eight corners: corners 0-3 form the near cap,
// 4-7 the far cap, and corner i + 4 lies opposite corner i. The planes have outward normals, so a
// point X is outside plane k when getPlane(k).eval(X) > 0. Plane k bounds the face with corners
//   0: 0 1 2 3 (near)   1: 0 1 5 4   2: 0 3 7 4   3: 1 2 6 5   4: 2 3 7 6   5: 4 5 6 7 (far).
class ZO_GEOMDEFS_API Frustum {
public:
  // All corners at the origin with invalid planes (zero normals): nothing lies outside.
  Frustum() = default;
  explicit Frustum(zoLinear::Point const corners[8]) { set(corners); }

  // The frustum whose corners are the canonical view volume's corners (x, y, z in {-1, 1}, w = 1)
  // mapped by inverseProjection with the row-vector convention and divided by w. Corners 0-3 come
  // from z = -1 in the order (x, y) = (-1, -1), (1, -1), (1, 1), (-1, 1), corners 4-7 from z = 1.
  // A corner that maps to w = 0 lies at infinity: its coordinates are not finite.
  static Frustum fromInverseProjection(zoLinear::ProjMatrix const& inverseProjection);

  // Stores the corners and computes the planes. Each plane runs through the centroid of its
  // face with the normal of the face's diagonals, turned away from the centroid of the corners.
  // A face whose corners all coincide gets an invalid plane.
  void set(zoLinear::Point const corners[8]);

  zoLinear::Point const& getCorner(int i) const { return m_corners[i]; }
  zoLinear::Point const* getCorners() const { return m_corners; }
  zoLinear::Plane const& getPlane(int i) const { return m_planes[i]; }
  zoLinear::Plane const* getPlanes() const { return m_planes; }

  // The view direction: the unit vector from the near cap's centre to the far cap's centre
  // (zero when they coincide).
  zoLinear::Vector getVector() const;
  // The line through the two cap centres, from the near cap towards the far one.
  zoLinear::Line getRay() const;

private:
  zoLinear::Point m_corners[8];
  zoLinear::Plane m_planes[6];
};

} // namespace zoGeom
