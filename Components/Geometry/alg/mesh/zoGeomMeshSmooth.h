#pragma once

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoUtil {
class Progress;
}

namespace zoGeom {

class CompactMesh;
class MeshAdjVertices;

// One Jacobi pass of Laplacian smoothing over the mesh's selected vertices: each moves to the
// float mean of its neighbours' positions as they were before the pass. O(V + selected
// neighbourhoods). A selected vertex without neighbours stays where it is.
// adjacency: meshAdjVertices of the mesh; one of another vertex count changes nothing and sends
//   nothing, and neighbours outside the mesh are passed over.
// Polls progress for cancellation every 1000 selected vertices; a cancelled pass changes nothing
// and sends nothing. Otherwise one positions notice (also with nothing selected).
ZO_GEOMALG_API void meshSmoothLaplacian(CompactMesh& mesh, MeshAdjVertices const& adjacency,
                                        zoUtil::Progress& progress);

// One bilateral pass over the selected vertices: each moves along its normal by the mean height
// of the surrounding vertices over its tangent plane, weighted by exp(-d^2 / (2 sigma^2)) for the
// distance d and by a Gaussian of the height whose variance is the heights' own, so that noise
// goes and creases stay. The neighbourhood is the part of the sigma-ball around the vertex
// reached through vertices inside it. O(selected * vertices within sigma).
// sigma: a length in the mesh's units. A mesh without normals changes nothing and sends nothing;
// otherwise as meshSmoothLaplacian.
ZO_GEOMALG_API void meshSmoothBilateral(CompactMesh& mesh, MeshAdjVertices const& adjacency,
                                        double sigma, zoUtil::Progress& progress);

} // namespace zoGeom
