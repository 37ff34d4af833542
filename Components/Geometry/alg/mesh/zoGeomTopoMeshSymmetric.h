#pragma once

// Mirror operations on a half-edge mesh about a plane: cut away what lies behind the plane, add
// the mirror image of what remains (or of a strip along its boundary) and join the two along
// every boundary loop with a band of quads.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinear.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

// Deletes every face with a corner more than epsilonTol behind plane and every vertex left
// without half-edges, mirrors the rest, joins each boundary loop to its mirror with quads and
// pairs the half-edges. mirrors: cleared, then kept vertex -> mirror vertex and kept face ->
// mirror face. A loop lying in the plane is joined by flat quads; vertices are never merged.
// Sends type 1 notices (the cut, the pairing, the end). Cost: O(E log E) (the pairing).
ZO_GEOMALG_API void makeSymmetric(TopoMesh& mesh, zoLinear::Plane const& plane,
                                  zo::unordered_map<TopoMeshEntity, TopoMeshEntity>& mirrors);
ZO_GEOMALG_API void makeSymmetric(TopoMesh& mesh, zoLinear::Plane const& plane);

// makeSymmetric on a copy of mesh, which is not changed; the copy belongs to the caller and
// mirrors refers to its elements. Null, with mirrors untouched, for an invalid plane.
ZO_GEOMALG_API TopoMesh*
computeSymmetricCopy(TopoMesh& mesh, zoLinear::Plane const& plane,
                     zo::unordered_map<TopoMeshEntity, TopoMeshEntity>& mirrors);

// The same cut, entering the deleted vertices into removed (not cleared; the handles serve only
// as keys), then mirrors only the faces with a boundary edge and the faces bordering them, joined
// to the kept half along every boundary loop.
ZO_GEOMALG_API void makeSymmetricable(TopoMesh& mesh, zoLinear::Plane const& plane,
                                      zo::unordered_set<TopoMeshVertex>& removed);
ZO_GEOMALG_API void makeSymmetricable(TopoMesh& mesh, zoLinear::Plane const& plane);

} // namespace zoGeom
