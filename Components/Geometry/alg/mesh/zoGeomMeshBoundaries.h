#pragma once

// Boundary loops of a compact mesh (whole, or one subset of a partition) as runs of vertices,
// and of a half-edge mesh as runs of twinless half-edges.

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

class ArrayOfSets;
class CompactMesh;
class MeshAdjTris;
class MeshAdjVertices;
class MeshBoundaries;
class MeshSubset;
class Remap;
struct MeshTriangle;

// The steps of the boundary walk. A boundary vertex is one whose neighbour count differs from its
// number of incident triangles; a boundary edge a->b is an edge of a triangle whose end b is a
// boundary vertex and whose reverse b->a no triangle holds. A triangle with a repeated corner has
// no boundary edge.
class ZO_GEOMALG_API Boundary {
public:
  Boundary() = delete;

  // The corner after the first corner of t that holds a, or -1 when t does not hold a.
  static int findEdge(int a, MeshTriangle const& t);

  // Whether a triangle of a's row has the edge a->b. False for a outside the adjacency.
  static bool hasEdge(CompactMesh const& mesh, MeshAdjTris const& adj, int a, int b);

  // One step along the boundary from v: the end of the boundary edge leaving v in the first
  // triangle of v's row that has one. False when none has.
  // next: the step's end, or the last candidate tried when false is returned (untouched when v
  // has no triangle).
  static bool walkBoundary(int v, int& next, CompactMesh const& mesh, MeshAdjTris const& adj,
                           MeshAdjVertices const& adjVertices);
};

// The boundary loops of the mesh, in the direction of the triangles' own edges. Vertices are
// taken in ascending order; an unplaced vertex with a boundary edge starts a loop, which ends on
// reaching a vertex already placed, so each loop starts at its smallest vertex and loops come in
// the order of that vertex. A closed or empty mesh gives no loop.
// adj, adjVertices: meshAdjTris and meshAdjVertices of the same mesh.
// out: replaced. Triangle corners outside [0, V) are never boundary vertices. O(V + T).
ZO_GEOMALG_API void meshComputeBoundary(CompactMesh const& mesh, MeshAdjTris const& adj,
                                        MeshAdjVertices const& adjVertices, MeshBoundaries& out);

// The boundary loops of subset s of a partition: only triangles mapped to s count, and a vertex
// listed by more than one subset (or on the mesh's boundary) is a boundary vertex, so the border
// between two subsets belongs to the loops of both. Loops start from the subset's vertices in
// their stored order.
// vertexSubsets, triangleSubset: meshVertSubsetMembership and meshTriSubsetMembership of the
// partition. Listed vertices outside [0, V) are skipped; a negative s gives no loop.
// out: replaced.
ZO_GEOMALG_API void meshComputeSubsetBoundary(CompactMesh const& mesh, MeshSubset const& subset,
                                              int s, MeshAdjTris const& adj,
                                              MeshAdjVertices const& adjVertices,
                                              ArrayOfSets const& vertexSubsets,
                                              Remap const& triangleSubset, MeshBoundaries& out);

// The boundary loops of a half-edge mesh, each the twinless half-edges in walking order. The
// first twinless half-edge (in edge-list order) of a loop not yet collected starts it; from each
// half-edge the loop goes on to the twinless half-edge leaving its end in the same fan, and stops
// on returning to its first half-edge, on meeting a half-edge already collected or where there is
// none. A closed mesh gives no loop.
// loops: cleared first. O(E).
ZO_GEOMALG_API void meshComputeBoundary(TopoMesh const& mesh,
                                        zo::vector<zo::vector<TopoMeshEdge>>& loops);

} // namespace zoGeom
