#pragma once

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;

// Cuts a mesh into pieces of fewer than size vertices each, grown by MeshPartition over the
// vertex-to-triangle adjacency: every triangle lies in exactly one piece, and each piece is a
// new mesh holding its subset's vertices (with every named per-vertex attribute) and triangles,
// as meshExtract makes it. The pieces come in the partition's order and belong to the caller.
// pieces: emptied first (the meshes it pointed to are not freed), then filled; left empty when
//   the mesh makes a single piece, and when it has no triangles or size is 3 or less.
// Prints "meshSplit: %f s\n" unless the mesh makes a single piece. O(V + T) plus the copies.
ZO_GEOMALG_API void meshSplit(CompactMesh const& mesh, int size, zo::vector<CompactMesh*>& pieces);

} // namespace zoGeom
