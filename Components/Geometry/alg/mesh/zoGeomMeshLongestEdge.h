#pragma once

// Two measurements that bound closest-point searches: the longest triangle edge of a mesh (in 3D
// or in a 2D coordinate channel) and, per vertex, the box of the triangles around it.

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomBoundingBox.h"

namespace zoGeom {

class CompactMesh;

// Length of the longest triangle edge; 0 for a mesh without triangles. Squared lengths are
// compared in float, the root taken in double. Triangles with an index outside [0, V) are skipped.
ZO_GEOMALG_API double meshLongestEdge(CompactMesh const& mesh);

// The same over a 2D coordinate array (two floats per vertex, indexed like the vertices, such as
// the mesh's UVs). coordinates: must cover the mesh's V vertices; null gives 0.
ZO_GEOMALG_API double meshLongestEdge2D(CompactMesh const& mesh, float const* coordinates);

// boxes[v] = the box of every corner of every triangle incident to v, for each of the mesh's V
// vertices; a vertex without triangles keeps the empty box.
// adjacency: meshAdjTris of the mesh. Triangles it lists outside [0, T), corners outside [0, V)
// and vertices past its vertex count contribute nothing.
// boxes: room for V boxes; null writes nothing.
ZO_GEOMALG_API void meshComputeNeighbourBBoxes(CompactMesh const& mesh,
                                               MeshAdjTris const& adjacency, BoundingBox* boxes);

} // namespace zoGeom
