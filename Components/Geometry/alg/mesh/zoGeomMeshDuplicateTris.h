#pragma once

// Triangles a clean mesh must not have: duplicates (the same three vertices as another triangle,
// in any order and orientation), topologically degenerate ones (a repeated or invalid vertex
// index) and geometrically degenerate ones (two corners at exactly the same coordinates), and
// their removal.

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// What meshDuplicateTris found. A triangle is listed at most once per list; it can be listed in
// duplicates and in one of the other two.
struct ZO_GEOMALG_API MeshDuplicateTrisResult {
  // Every triangle whose vertex set equals that of a lower-numbered one (the lowest of each
  // group of equal sets is not listed), in order of vertex set, then triangle.
  zo::vector<int> duplicates;
  // Triangles with two equal vertex indices, or with an index outside [0, V) (whose corner is
  // then never read), ascending.
  zo::vector<int> topoDegenerate;
  // Triangles with three distinct valid indices of which two name vertices with identical
  // coordinates (a NaN coordinate equals nothing), ascending.
  zo::vector<int> geomDegenerate;

  // Clears triangles; then the ascending, distinct union of the three lists. Indices outside
  // [0, T) of mesh are left out.
  void getBadTriangles(CompactMesh const& mesh, zo::vector<int>& triangles) const;
};

// Clears the three lists and fills them; returns true when any is not empty. The lists do not
// depend on the thread count. O(T log T): one sort of the triangles' sorted vertex triples on the
// shared pool (12 bytes of key and an index per triangle) and one linear pass. Prints
// "meshDuplicateTris:  verts(%d) tris(%d) dup(%d) degenerate(%d) %f s\n".
ZO_GEOMALG_API bool meshDuplicateTris(CompactMesh const& mesh, MeshDuplicateTrisResult& result);

// Deletes every triangle named in result (indices outside [0, T) ignored) with the vertices only
// those triangles used, through MeshDeleteSelected: every per-vertex array and index list
// follows, and one MeshModification::Topology notice carries the vertex and triangle remaps.
// The caller's selected triangles and vertices that survive stay selected, renumbered. Nothing at
// all (no output, no notice) when the three lists are empty.
// adjacency: meshAdjTris of mesh as it is; stale afterwards, as is result.
// Prints "zoGeom::meshRemoveDuplicateTris\n", "           vertices(%d) triangles(%d)\n" and
// "  selected %d duplicate/degenerate tris: %f s\n" before the deletion's own lines.
ZO_GEOMALG_API void meshRemoveDuplicateTris(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                            MeshDuplicateTrisResult const& result);

// meshDuplicateTris into a local result and, when it finds anything, the removal above.
ZO_GEOMALG_API void meshRemoveDuplicateTris(CompactMesh& mesh, MeshAdjTris const& adjacency);

} // namespace zoGeom
