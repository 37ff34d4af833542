#pragma once

// Whether a compact mesh is manifold (no edge used by more than two triangles, no vertex whose
// triangles form separate fans) and the repairs that make it so.

#include <utility>

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBitVector.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// What meshManifold found, for the mesh as it was tested.
struct ZO_GEOMALG_API MeshManifoldResult {
  // One bit per vertex: set where the vertex's triangles form two or more fans that meet only
  // there. Only filled when badEdges is empty.
  BitVector badVertices;
  // Edges used by more than two triangles, as (first, second) with first < second, ascending,
  // without repeats.
  zo::vector<std::pair<int, int>> badEdges;
};

// Fills result (badVertices resized to the vertex count and cleared, badEdges replaced) and
// prints "meshManifold:  vertices %d  triangles %d: %f s\n               badVertexAdj(%d)
// badEdgeAdj(%d)\n". adjacency: meshAdjTris of mesh as it is. Changes nothing.
// A triangle's repeated corner counts as two spokes, so a triangle with a repeated index can
// make an edge held by two triangles look over-used.
// O(V + T) for bounded valence; a vertex of valence k costs O(k^2).
ZO_GEOMALG_API void meshManifold(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                                 MeshManifoldResult& result);

// One repair step driven by a result meshManifold computed on this mesh and adjacency:
// - bad edges: of the triangles on each over-used edge, the two whose third corners carry the
//   most triangles stay (of equal ones the lower numbered) and the rest are deleted, with the
//   vertices only they used, through MeshDeleteSelected: one MeshModification::Topology notice
//   carrying the vertex and triangle remaps. Every per-vertex array and index list follows the
//   deletion.
// - else bad vertices: every fan after the first (in adjacency order) of each bad vertex gets a
//   new vertex, appended in order of vertex then fan, carrying every per-vertex array and the
//   selection bit of the vertex it splits; one MeshModification::Topology notice without remap
//   (old indices keep their meaning; the vertex count grows).
// - else nothing, and no notice.
// The caller's selected triangles and vertices that survive stay selected, renumbered by the
// deletion. Afterwards adjacency and result are stale.
ZO_GEOMALG_API void meshMakeManifold(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                     MeshManifoldResult const& result);

// Repeats meshManifold (on a fresh adjacency) and a repair step until the test is clean, or
// until a step changes nothing: that happens only for input with a repeated corner index, which
// can make an edge look over-used when nothing can be removed. The count line of the last test
// then shows the defects left (badEdgeAdj above 0); the mesh keeps the changes made before.
ZO_GEOMALG_API void meshMakeManifold(CompactMesh& mesh);

} // namespace zoGeom
