#pragma once

// Whether the triangles of a mesh are consistently oriented (no two run along a shared edge in
// the same direction), and a repair that flips triangles to make them so.

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomBitVector.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// One orientation test or repair of a mesh. The members are read by the mesh repair after
// orient(): `oriented` says whether a consistent orientation was reached and, when it was not,
// `visited` holds the offending region (the triangles the last search reached).
// Triangles with a corner outside [0, V) share no edge through it; adjacency rows naming
// triangles outside the mesh are skipped.
class ZO_GEOMALG_API MeshOrient {
public:
  // The mesh examined and edited; not owned.
  CompactMesh* mesh;
  // meshAdjTris of mesh; not owned. Flips keep it valid (they reorder corners only).
  MeshAdjTris const* adjacency;
  // Triangles reached by the last search; empty until orient() searches.
  BitVector visited;
  // The breadth-first queue, sized to the triangle count by the search.
  Array<int> queue;
  // The triangle at which the last search met a conflict; -1 when none did.
  int conflictTriangle;
  // Whether the mesh is consistently oriented, by the last test or repair.
  bool oriented;
  // Set once a test or repair finds the orientation consistent; never cleared.
  bool orientable;

  // Tests the mesh: oriented = computeOriented(), orientable = oriented. Changes nothing.
  MeshOrient(CompactMesh& mesh, MeshAdjTris const& adjacency);

  // True when no directed edge (a, b) belongs to two triangles. O(T) for bounded valence.
  bool computeOriented();
  // oriented = computeOriented(); sets orientable when true; returns oriented.
  bool compute();
  // Breadth-first flip from startTriangle over shared edges: a neighbour running along an edge
  // in the same direction is flipped (corners 1 and 2 swapped, its triangle normal negated), or,
  // when already visited, is a conflict: conflictTriangle is set and false returned.
  // changed: set true when a triangle was flipped; not cleared.
  bool search(bool& changed, int startTriangle);
  // Orients every connected region from its lowest-numbered triangle. On a conflict, clears
  // visited, searches once more from the conflict triangle (visited then holds what that search
  // reached) and returns false. changed: set to whether any triangle was flipped.
  bool computeOrientation(bool& changed);
  // Nothing when oriented; otherwise computeOrientation, oriented = its result (orientable set
  // when true). When any triangle was flipped, after success or a conflict, sends one notice of
  // type 1 without remap marking UVs, STs and colours valid (and the triangle normals, which the
  // flips negate). After a conflict the flips made so far stay.
  void orient();
};

// Whether the mesh is consistently oriented; true for a mesh without triangles.
// adjacency: meshAdjTris of mesh.
ZO_GEOMALG_API bool meshOriented(CompactMesh const& mesh, MeshAdjTris const& adjacency);

// MeshOrient(mesh, adjacency).orient(); returns its oriented.
ZO_GEOMALG_API bool meshMakeOriented(CompactMesh& mesh, MeshAdjTris const& adjacency);

} // namespace zoGeom
