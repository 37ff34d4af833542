#pragma once

// Boundary stitching: closes the gaps between boundaries of a compact mesh that run alongside
// each other within a matching tolerance. The boundaries are resampled into a line mesh, the
// boundary line topology pairs the facing stretches, pieces whose orientation disagrees are
// re-wound (and everything rebuilt once), the pairing's ends are inserted as mesh vertices, and
// every pair is zipped by seam stitching in a half-edge copy of a band two triangles deep around
// all boundaries, merged back at the end. Cost: the resampling (perimeter / (matchTol / 5)
// samples), the topology over them, the band's extraction and merge, the zips; twice after a
// re-winding.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshBoundaries;

// Stitches the listed boundaries (indices into boundaries) of mesh in place.
// adjTris, boundaries: meshAdjTris and meshComputeBoundary of mesh.
// matchTol: how close facing boundaries must run; seamTol: a fraction of an edge's length under
// which a zip snaps to an existing vertex.
// True when the seams were stitched and merged (one notice from the merge). False, with the mesh
// unchanged, when a reference is null, matchTol is not positive and finite, a boundary would take
// more samples than an int counts, fewer than two listed boundaries take more than 9 samples, or
// the pairing fails; false after re-winding when the orientation is still inconsistent on the
// second pass (the mesh then keeps the re-windings). The caller's selections are kept.
ZO_GEOMALG_API bool meshStitch(CompactMesh& mesh, zo::Reference<MeshAdjTris> adjTris,
                               zo::Reference<MeshBoundaries> boundaries,
                               zo::vector<int> const& boundaryList, double matchTol,
                               double seamTol);
// The same over every boundary.
ZO_GEOMALG_API bool meshStitch(CompactMesh& mesh, zo::Reference<MeshAdjTris> adjTris,
                               zo::Reference<MeshBoundaries> boundaries, double matchTol,
                               double seamTol);

} // namespace zoGeom
