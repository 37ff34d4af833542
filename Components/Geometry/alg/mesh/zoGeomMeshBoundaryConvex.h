#pragma once

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;

// Fills the concave pockets of a mesh's single boundary loop with new triangles, so that the
// boundary becomes the chain of its convex vertices. Convexity is judged at each boundary vertex
// in the plane of the boundary triangle arriving at it, so curved surfaces work; concave
// vertices are peeled pass after pass until every remaining one is convex, then each pocket
// between two remaining vertices is triangulated and its triangles appended (wound as the mesh).
// boundary: replaced by the remaining vertices in loop order (the direction of the triangles'
//   edges).
// Returns 0 when done, having sent one MeshModification::Topology notice (triangles modified)
// even when nothing was added. Returns -1, changing neither the mesh nor the vector, when the
// mesh has not exactly one boundary loop, when fewer than three vertices would remain, or when a
// pocket cannot be triangulated (its tables could not be allocated).
// Cost: O(L^2) in the loop length L for the peeling in the worst case, plus the triangulation of
// each pocket of g vertices, O(g^3).
ZO_GEOMALG_API int meshBoundaryMakeConvex(CompactMesh& mesh, zo::vector<int>& boundary);

} // namespace zoGeom
