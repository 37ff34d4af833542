#pragma once

// Sharp folds of a mesh (edges whose dihedral angle is at most a limit) and the largest angle
// between the normals of neighbouring triangles.

#include <utility>

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// The folds found by meshFindAnglesLessThan.
struct ZO_GEOMALG_API MeshDihedralAnglesResult {
  // One entry per qualifying pair of triangles: a directed edge (first, second) of the lower
  // numbered triangle, in order of that triangle, then its edge, then the neighbour's place in
  // the adjacency row. An edge with several qualifying neighbours is listed once per neighbour.
  zo::vector<std::pair<int, int>> edges;

  // Replaces triangles with the ascending, distinct indices of every triangle that holds both
  // vertices of some listed edge (the repair deletes them).
  // adjacency: meshAdjTris of mesh. Edges naming vertices outside it add nothing.
  void getAdjacentTriangles(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                            zo::vector<int>& triangles) const;
};

// Clears result and lists every edge where two consistently oriented triangles meet at a
// dihedral angle of at most angleDegrees (0: only pairs folded flat back onto each other; 180:
// every consistent pair). Pairs that run along their edge in the same direction are never
// listed, nor pairs with a degenerate triangle or a non-finite corner (no normal to measure).
// adjacency: meshAdjTris of mesh. Triangles with a corner outside [0, V) are skipped.
// Runs on the shared pool; the list does not depend on the thread count. O(T) for bounded
// valence. Prints "   meshFindAnglesLessThan: %f s\n".
ZO_GEOMALG_API void meshFindAnglesLessThan(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                                           double angleDegrees, MeshDihedralAnglesResult& result);

// The largest angle, in radians in [0, pi], between the normals of two triangles that share two
// vertices, whatever their orientation; 0 when no pair shares an edge. Degenerate triangles and
// corners outside [0, V) take no part. O(T) for bounded valence, on the caller's thread.
ZO_GEOMALG_API double meshMaxDihedralAngle(CompactMesh const& mesh, MeshAdjTris const& adjacency);

} // namespace zoGeom
