#pragma once

#include <cfloat>

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// Axis-aligned box of six contiguous floats: minimum x, y, z then maximum x, y, z.
// The empty box has minima +FLT_MAX and maxima -FLT_MAX; a box is empty (invalid) as soon as one
// axis has min > max or a NaN bound. Every operation below treats an empty box consistently:
// it stays empty under growth and transforms, meets nothing and has no size.
class ZO_GEOMDEFS_API BoundingBox {
public:
  // The empty box.
  BoundingBox() { setInvalid(); }
  BoundingBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
      : m_b{minX, minY, minZ, maxX, maxY, maxZ} {}
  // The degenerate box holding the one point.
  explicit BoundingBox(zoLinear::PointFlt const& p);
  BoundingBox(zoLinear::PointFlt const& lo, zoLinear::PointFlt const& hi);

  // The box of n points given as x, y, z triples; empty when n <= 0.
  static BoundingBox fromPoints(int n, float const* xyz);

  // Element i of the six floats (0-2 minimum, 3-5 maximum).
  float operator[](int i) const { return m_b[i]; }
  float& operator[](int i) { return m_b[i]; }
  float const* data() const { return m_b; }
  float* data() { return m_b; }

  float getMin(int axis) const { return m_b[axis]; }
  float getMax(int axis) const { return m_b[axis + 3]; }
  zoLinear::PointFlt getMin() const;
  zoLinear::PointFlt getMax() const;

  void setInvalid() {
    m_b[0] = m_b[1] = m_b[2] = FLT_MAX;
    m_b[3] = m_b[4] = m_b[5] = -FLT_MAX;
  }
  bool isValid() const { return m_b[0] <= m_b[3] && m_b[1] <= m_b[4] && m_b[2] <= m_b[5]; }
  bool isEmpty() const { return !isValid(); }

  // Grows the box to hold the point; the empty box becomes the point's degenerate box.
  void include(float x, float y, float z) {
    if (x < m_b[0])
      m_b[0] = x;
    if (y < m_b[1])
      m_b[1] = y;
    if (z < m_b[2])
      m_b[2] = z;
    if (x > m_b[3])
      m_b[3] = x;
    if (y > m_b[4])
      m_b[4] = y;
    if (z > m_b[5])
      m_b[5] = z;
  }
  void include(float const* xyz) { include(xyz[0], xyz[1], xyz[2]); }
  void include(zoLinear::PointFlt const& p);
  void include(BoundingBox const& b) { extend(b); }

  // The merge: the smaller minima and the larger maxima. Merging an empty box changes nothing.
  void extend(BoundingBox const& b);
  // Moves every minimum down and every maximum up by amount (a negative amount shrinks).
  // The empty box stays empty.
  void extend(float amount);
  // Grows the shorter sides about the centre to the longest side. The empty box stays empty.
  void extendToCube();

  // The centre and the side lengths; the origin and zero for the empty box.
  zoLinear::PointFlt centre() const;
  zoLinear::VectorFlt size() const;
  // Length of the diagonal; 0 for the empty box.
  float diagonalLength() const;

  // Euclidean distance (and its square) from p to the box, 0 inside; FLT_MAX for the empty box.
  float distance(zoLinear::PointFlt const& p) const;
  float distance2(zoLinear::PointFlt const& p) const;

  // Boundaries count: boxes that touch intersect. Always false when either box is empty.
  bool intersects(BoundingBox const& b) const;
  // The same test on x and y only; z is ignored, also its emptiness.
  bool intersects2D(BoundingBox const& b) const;
  // Boundary-inclusive containment; false for the empty box.
  bool contains(zoLinear::PointFlt const& p) const;
  bool contains(float const* xyz) const;
  // True when b lies inside this box, boundaries included; false when either is empty.
  bool contains(BoundingBox const& b) const;

  // Replaces the box by the box of its eight transformed corners. The empty box stays empty.
  void transform(zoLinear::AffineMatrixFlt const& m);
  void transform(zoLinear::AffineMatrix const& m);

private:
  float m_b[6];
};

// Per-component comparison: |a[i] - b[i]| <= tol for the six floats, so two empty boxes match.
ZO_GEOMDEFS_API bool equivalent(BoundingBox const& a, BoundingBox const& b, float tol);

} // namespace zoGeom
