#pragma once

// How far a point is from a compact mesh and where the nearest place on it lies: a reusable query
// over the vertex octree and its triangle table, a one-shot search through the vertices and their
// triangles, and the squared distance to the nearest vertex. All three walk the octree's leaves
// nearest first and stop once no unseen triangle (or vertex) can be closer.

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

class BoundingBox;
class CompactMesh;
class MeshAdjTris;
class Octree;
class OctreeTris;

// Closest-point queries on one mesh, answered any number of times. Keeps the mesh, the octree and
// the table by reference: the caller keeps all three alive and unchanged while the object lives.
// A query writes the object's working state, so each thread builds its own over the shared data.
class ZO_GEOMALG_API MeshClosestPoint {
public:
  // octree: the octree of mesh's vertices over a box holding them (MeshCache::getOctree).
  // tris: that octree's triangle table (computeOctreeTris, MeshCache::getOctreeTris).
  // Copies the octree's node tree and marks the leaves that long triangles crossing empty space
  // start in: O(V + T * depth), and one node record per octree node.
  MeshClosestPoint(CompactMesh const& mesh, Octree const& octree, OctreeTris const& tris);
  ~MeshClosestPoint();
  MeshClosestPoint(MeshClosestPoint const&) = delete;
  MeshClosestPoint& operator=(MeshClosestPoint const&) = delete;

  // Distance from p to the nearest point of the mesh's triangles. Leaves come nearest first,
  // those holding a corner of a long triangle over empty space moved ahead by its reach, and the
  // walk stops once no unexamined triangle can be nearer; each triangle is examined once.
  // coord: may be null; otherwise receives that point's triangle and weights. Of triangles at the
  // same distance the first met wins (nearer leaf, then earlier in the leaf's row).
  // Nothing found (no triangle, only degenerate ones, p not finite): returns 1.3407807929942596e154
  // (the root of the largest double) and leaves *coord as it was.
  // Triangles with a corner outside the vertex array are never found.
  double compute(zoLinear::Point const& p, MeshCoord* coord);

  // The stamp the next query marks its triangles with; exposed so that its wrap can be exercised.
  int getStamp() const;
  // Continues from the given stamp. 0 and -1 are never stamps: they clear the marks and give 1.
  void setStamp(int stamp);

private:
  CompactMesh const& m_mesh;
  [[maybe_unused]] Octree const& m_octree; // the search context copies what it needs of it
  OctreeTris const& m_tris;
  zo::ImplBase* m_context;
  bool m_owns;
};

// Closest point on the mesh found through the vertices near p and the triangles around them;
// needs no triangle table. Working state is the call's own, so calls may run concurrently.
// octree: the octree of mesh's vertices over a box holding them. adjTris: meshAdjTris of mesh.
// edgeLength: the mesh's longest edge (meshLongestEdge); it sets how far past the best distance
// leaves are still searched. Negative or NaN means unknown: every leaf is searched.
// bound2: squared distance beyond which nothing is wanted (DBL_MAX for no limit); negative or NaN
// is taken as 0.
// vertexBoxes: null, or one box per vertex holding the triangles around it
// (meshComputeNeighbourBBoxes); null computes them as needed.
// coord: may be null; written only when a point nearer than sqrt(bound2) is found.
// Returns the distance, or sqrt(bound2) when nothing nearer was found. O(V + T) per call for the
// visit marks.
ZO_GEOMALG_API double meshClosestPoint(CompactMesh const& mesh, Octree const& octree,
                                       MeshAdjTris const& adjTris, zoLinear::Point const& p,
                                       double edgeLength, double bound2,
                                       BoundingBox const* vertexBoxes, MeshCoord* coord);

// The same with edgeLength = meshLongestEdge(mesh), no bound and no vertex boxes. Finding the
// longest edge costs O(T) on every call: for repeated queries pass the edge length to the form
// above, or build one MeshClosestPoint.
ZO_GEOMALG_API double meshClosestPoint(CompactMesh const& mesh, Octree const& octree,
                                       MeshAdjTris const& adjTris, zoLinear::Point const& p,
                                       MeshCoord* coord);

// The SQUARED distance from p to the nearest vertex of the mesh; DBL_MAX when there is none.
// octree: the octree of mesh's vertices over a box holding them.
// Prints "   meshClosestVertex: %f s\n".
ZO_GEOMALG_API double meshClosestVertex2(CompactMesh const& mesh, Octree const& octree,
                                         zoLinear::Point const& p);

} // namespace zoGeom
