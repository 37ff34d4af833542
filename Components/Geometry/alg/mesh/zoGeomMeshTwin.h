#pragma once

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

// Pairs the half-edges of the mesh that have no twin yet with twinless half-edges between the
// same two vertices, whatever their directions. Keys are the two end vertices in handle order;
// in the sorted key list an entry and the next with equal keys are joined and the scan moves
// past both, so of three or more only neighbouring pairs join. Sends one TopoMeshModification::
// Topology notice when it joined any pair and prints "meshTwin: %d vertices: %f s\n".
// Cost: O(E + V) plus the sort of each group of half-edges that share their first vertex.
ZO_GEOMALG_API void meshTwin(TopoMesh& mesh);

} // namespace zoGeom
