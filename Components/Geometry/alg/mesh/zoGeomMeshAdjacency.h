#pragma once

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomAdjacency.h"

namespace zoGeom {

class CompactMesh;
struct MeshTriangle;

// The builders run on the shared pool for large meshes; their tables never depend on the number
// of threads.

// Vertex to incident triangles: row v lists, ascending, every triangle with v at a corner, once
// per such corner. O(V + T).
// A corner whose index lies outside [0, V) is skipped: it is neither counted nor listed, so the
// element count is the number of valid corners.
// out: replaced by the complete table.
ZO_GEOMALG_API void meshAdjTris(CompactMesh const& mesh, MeshAdjTris& out);

// Vertex to distinct neighbours: row v = [k, n1 .. nk] lists the other vertices of v's triangles
// in order of first appearance over v's triangles (ascending) and their corners 0, 1, 2.
// adjacency: meshAdjTris of the same mesh. Triangles it lists outside [0, T), and corners
// outside [0, V), are skipped; vertices past its vertex count get the row [0].
// out: replaced by the complete table. O(V + T).
ZO_GEOMALG_API void meshAdjVertices(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                                    MeshAdjVertices& out);

// Triangle to triangles across edges: row t lists, for t's edges k = 0, 1, 2 (corner k to corner
// (k+1) mod 3) in turn, every other triangle holding an edge between the same two vertices, in
// ascending order and once per such edge of it. A triangle never lists itself.
// An edge with an endpoint outside [0, V) joins nothing. A table that would exceed 2^31 - 1
// entries (a hostile pile of triangles on one edge) is not built: out becomes an empty table.
// out: replaced. O(V + T) for bounded edge valence.
ZO_GEOMALG_API void meshTriAdjTris(CompactMesh const& mesh, MeshTriAdjTris& out);

// The first triangle other than tri, in the adjacency row of corner `edge` of tri, that holds
// corner (edge + 1) mod 3 of tri; orientation plays no part.
// tri must index triangles, and adjacency must be meshAdjTris of the mesh triangles belongs
// to: the entries of its rows are checked against 0 only, not against the triangle count.
// Returns false, adjacentTri untouched, when there is none, when edge is outside 0..2, tri is
// negative or triangles is null.
// corner: where the second vertex stands in adjacentTri, or -1 when false is returned.
ZO_GEOMALG_API bool getSharedEdgeAdjacentTriangle(int const& tri, int edge,
                                                  MeshTriangle const* triangles,
                                                  MeshAdjTris const& adjacency, int& adjacentTri,
                                                  int& corner);

// Orders the n triangles around vertex into a fan: each triangle is followed by the first later
// one holding the directed edge from its corner at vertex to the corner before it; where none is
// left the order goes on unchanged. O(n^2).
// tris: n triangle indices into triangles, such as a row of meshAdjTris of the same mesh; each
// must lie in [0, T), as they are read unchecked.
// out: resized to n; empty when n < 1 or tris is null; tris unordered when triangles is null.
ZO_GEOMALG_API void sortAdjTris(int vertex, int n, int const* tris, MeshTriangle const* triangles,
                                zo::vector<int>& out);

} // namespace zoGeom
