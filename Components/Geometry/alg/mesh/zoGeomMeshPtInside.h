#pragma once

// Point classification against a closed mesh through its closest point and the interpolated
// vertex normal there; first ray hit along a frustum's ray; the line/triangle test; the mesh
// point nearest the point of a line closest to a given point.

#include "Base/zoLinear/zoLinearPlane.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/mesh/zoGeomMeshClosestPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBoundingBox.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

class CompactMesh;
class Frustum;
class MeshAdjTris;
class Octree;
class OctreeTris;

// Inside / outside / on classification, answered any number of times. Keeps the mesh, octree and
// table by reference (alive and unchanged while the object lives). One object per thread.
class ZO_GEOMALG_API MeshPtInside {
public:
  // octree, tris: the mesh's vertex octree and its triangle table (as for MeshClosestPoint).
  // tol: distance below which a point counts as on the surface.
  MeshPtInside(CompactMesh const& mesh, Octree const& octree, OctreeTris const& tris, double tol);

  // 0 inside, 1 outside, 2 within tol of the surface. Outside the mesh's box: 1 without a
  // search. Otherwise the sign of (closest point - p) . (blended vertex normal) decides, 0 giving
  // inside. Needs per-vertex normals; a mesh without them, without triangles, or where no
  // closest triangle is found gives 1.
  int evaluate(zoLinear::Point const& p);

private:
  CompactMesh const& m_mesh;
  [[maybe_unused]] Octree const& m_octree;
  [[maybe_unused]] OctreeTris const& m_tris;
  MeshClosestPoint m_closest;
  BoundingBox m_box;
  double m_tol;
};

// The first triangle hit by the frustum's ray (Frustum::getRay), searching the triangles around
// the vertices of the octree leaves the frustum meets, leaves front to back, then the leaf's
// vertices and their adjTris rows in order; the first hit in that order wins, not the nearest, and
// a triangle with no vertex in such a leaf is never tested. On true, hit holds the hit point and
// *tri (tri may be null) its triangle; on false neither is written.
// Prints "meshRayIntersect:  (%f,%f,%f) %f s\n" or "meshRayIntersect:  no intersection %f s\n".
// Visit marks are kept per thread between calls, so a call costs the triangles it visits, not the
// mesh's size (the first call on a thread, or on a larger mesh, sizes them).
ZO_GEOMALG_API bool meshRayIntersect(CompactMesh const& mesh, Octree const& octree,
                                     MeshAdjTris const& adjTris, Frustum const& frustum,
                                     zoLinear::PointFlt& hit, int* tri);

// Whether the line hits triangle tri (two-sided test with the back-face cull distance; the origin
// is rounded to float). hit is written only on true. A triangle or corner out of range misses.
ZO_GEOMALG_API bool meshRayTriIntersect(CompactMesh const& mesh, int tri,
                                        zoLinear::Line const& line, zoLinear::PointFlt& hit);
ZO_GEOMALG_API bool meshRayTriIntersect(CompactMesh const& mesh, int tri,
                                        zoLinear::Line const& line, zoLinear::Point& hit);

// The mesh point closest to x, the point of line nearest p (x = p when p lies on the line; the
// line's origin when its direction is zero). edgeLength: the mesh's longest edge
// (meshLongestEdge). Triangle -1 when nothing is found.
ZO_GEOMALG_API MeshCoord meshRayClosestPt(CompactMesh const& mesh, double edgeLength,
                                          Octree const& octree, MeshAdjTris const& adjTris,
                                          zoLinear::Line const& line, zoLinear::Point const& p);

} // namespace zoGeom
