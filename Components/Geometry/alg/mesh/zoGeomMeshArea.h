#pragma once

// Surface area of a mesh, of a placed mesh and of a list of placed meshes, over the positions or
// over a 2D coordinate channel (the parameter-space area of UVs or STs).

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshPlacement.h"

namespace zoGeom {

class CompactMesh;

// Area of the placed mesh, summed in double on the shared pool. Positions are transformed by the
// placement (edges as vectors, so a translation changes nothing); 2D coordinates are not.
// Returns 0 when the placement has no mesh, the channel is not positions, UVs or STs, or the mesh
// lacks that channel's array. Triangles with a corner outside [0, V) are skipped. O(T).
ZO_GEOMALG_API float meshArea(MeshPlacement const& placement, MeshChannel channel);

// The same under the identity placement.
ZO_GEOMALG_API float meshArea(CompactMesh const& mesh, MeshChannel channel);

// Total area of every placement (a float sum of their areas).
// fractions: cleared, then one entry per placement in list order: its share of the total, or its
// raw area when the total is below epsilonTolFlt (the result is then 0). Empty for a channel
// other than positions, UVs or STs.
ZO_GEOMALG_API float meshArea(zo::list<MeshPlacement> const& placements, MeshChannel channel,
                              zo::vector<float>& fractions);

} // namespace zoGeom
