#pragma once

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoUtil {
class Progress;
}

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshAdjVertices;
class MeshBoundaries;

// How far a hole's patch is worked: any value above 1 fairs.
enum HoleQuality {
  HoleTriangulate = 0, // minimum-weight triangulation of the loop only
  HoleRefine = 1,      // then split until the triangle sizes match the rim's edge lengths
  HoleFair = 2         // then place the new vertices by a bi-Laplacian (umbrella twice) solve
};

// Closes the listed boundary loops, in list order, on one half-edge view of the triangles within
// two rings of them, written back once (one change notice) when a hole was filled.
// adjacency, vertexAdjacency, boundaries: meshAdjTris, meshAdjVertices and meshComputeBoundary
//   of the mesh as passed; counts that disagree with the mesh fill nothing.
// holes: indices into boundaries; indices outside it are skipped.
// Returns the number of holes that received faces. A hole is skipped, leaving the mesh as it was
// there, when its loop has fewer than three vertices (after dropping the tips of dangling
// triangles that touch it), a non-finite position, a vertex met twice that cannot be cleaned up,
// or when its triangulation is empty or would create a half-edge that exists already.
// Cancelled (polled after each hole's triangulation, refinement and fairing, and every 100 solver
// steps): 0, with the mesh unchanged.
// Cost: O(m^3) per hole of m vertices for the triangulation; refinement and fairing are linear in
// the patch (the solve takes at most three steps per unknown).
ZO_GEOMALG_API int meshHoleFill(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                MeshAdjVertices const& vertexAdjacency,
                                MeshBoundaries const& boundaries, zo::list<int> const& holes,
                                HoleQuality quality, zoUtil::Progress& progress);

} // namespace zoGeom
