#pragma once

// The points where a circle in space crosses the triangles of a compact mesh.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPlane.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class Octree;
class OctreeTris;

// Circle/mesh crossings, answered any number of times. Keeps the mesh, octree and table by
// reference (alive and unchanged while the object lives); one object per thread.
class ZO_GEOMALG_API MeshCircleIntersect {
public:
  // octree: the mesh's vertex octree; tris: its triangle table (computeOctreeTris). A table
  // without gap lists gets a private copy with them (O(T * depth) once), so triangles crossing
  // space no leaf covers are found too.
  // tol: how far a crossing point may lie from its triangle.
  MeshCircleIntersect(CompactMesh const& mesh, Octree const& octree, OctreeTris const& tris,
                      double tol);
  ~MeshCircleIntersect();
  MeshCircleIntersect(MeshCircleIntersect const&) = delete;
  MeshCircleIntersect& operator=(MeshCircleIntersect const&) = delete;

  // Appends to points (not cleared) the crossings of the circle centred at circle's point, in the
  // plane with circle's normal, with the given radius: per triangle examined, its one or two
  // crossings that lie on it within tol. Each triangle is examined once per query, but a point on
  // an edge or corner shared by several triangles comes once for each. Candidates are the
  // triangles of the octree stops met by the boxes of 12 chords of the circle. A circle with an
  // invalid normal or a radius that is negative or not finite gives nothing.
  void operator()(zoLinear::Plane const& circle, double radius,
                  zo::vector<zoLinear::Point>& points);

  // The stamp of the last query (1 at construction; each query advances it first, so the first
  // uses 2); exposed so that its wrap can be exercised. A query that would reach -1 clears the
  // marks and uses 1; setting 0 or -1 does the same at once.
  int getStamp() const;
  void setStamp(int stamp);

private:
  class IntersectImpl;
  IntersectImpl* m_impl;
  bool m_owns;
};

} // namespace zoGeom
