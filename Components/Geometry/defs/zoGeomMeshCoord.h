#pragma once

#include "Base/zoLinear/zoLinear.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// A point on a triangle as three barycentric weights; weight k belongs to corner k.
// The triangle is -1 when the coordinate names no point. The default is (0, 0, 0; -1).
class ZO_GEOMDEFS_API MeshCoordBase {
public:
  MeshCoordBase() = default;
  MeshCoordBase(double w0, double w1, double w2, int tri) : weights{w0, w1, w2}, triangle(tri) {}

  bool valid() const { return triangle >= 0; }
  int getTriangle() const { return triangle; }
  void setTriangle(int tri) { triangle = tri; }
  double getWeight(int corner) const { return weights[corner]; }
  void setWeights(double w0, double w1, double w2) {
    weights[0] = w0;
    weights[1] = w1;
    weights[2] = w2;
  }

  // The weights of the point of triangle (a, b, c) closest to p: clamped to the triangle, so they
  // are non-negative and sum to 1. False, with w untouched, for a degenerate triangle, that is
  // when |(b-a) x (c-a)|^2 <= epsilon2Tol * |b-a|^2 * |c-a|^2 or a corner is not finite, or
  // when p is not finite.
  static bool projectBase(zoLinear::Point const& a, zoLinear::Point const& b,
                          zoLinear::Point const& c, zoLinear::Point const& p, double w[3]);
  // The same, writing this coordinate's weights; the triangle index is left as it is.
  bool projectBase(zoLinear::Point const& a, zoLinear::Point const& b, zoLinear::Point const& c,
                   zoLinear::Point const& p);
  // w0 a + w1 b + w2 c.
  zoLinear::Point evaluateBase(zoLinear::Point const& a, zoLinear::Point const& b,
                               zoLinear::Point const& c) const;

  double weights[3] = {0.0, 0.0, 0.0};
  int triangle = -1;
};

// A MeshCoordBase read against a mesh's raw arrays: xyz floats per vertex and three vertex
// indices per triangle. Indices are trusted: the caller passes a triangle of the arrays.
class ZO_GEOMDEFS_API MeshCoord : public MeshCoordBase {
public:
  MeshCoord() = default;
  MeshCoord(double w0, double w1, double w2, int tri) : MeshCoordBase(w0, w1, w2, tri) {}
  explicit MeshCoord(MeshCoordBase const& base) : MeshCoordBase(base) {}

  // Becomes the point of triangle tri closest to p (clamped to the triangle). False, leaving
  // the coordinate unchanged, for a degenerate triangle, tri < 0 or null arrays.
  bool project(int tri, float const* v, int const* t, zoLinear::Point const& p);
  // The point the weights name on the coordinate's triangle; the origin when it is not valid
  // or an array is null.
  zoLinear::Point evaluate(float const* v, int const* t) const;
  // Becomes the barycentric coordinates of p's projection onto the plane of triangle tri,
  // unclamped, summing to 1. A degenerate triangle gives weight 1 at the corner nearest p.
  // tri < 0 or null arrays give the default coordinate.
  void setFromPoint(int tri, float const* v, int const* t, zoLinear::Point const& p);
  // True when the evaluated point lies within tol of a corner; *corner (may be null) gets the
  // nearest such corner. False for an invalid coordinate.
  bool onVertex(float const* v, int const* t, double tol, int* corner) const;
  // True when the evaluated point lies within tol of an edge, edge k running from corner k to
  // corner (k + 1) mod 3; *edge (may be null) gets the nearest such edge. Points at a corner
  // also lie on its two edges, so callers test onVertex first.
  bool onEdge(float const* v, int const* t, double tol, int* edge) const;
};

} // namespace zoGeom
