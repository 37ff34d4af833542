#pragma once

// Deletion of a set of faces from a half-edge mesh in one edit.

#include "Base/zo/zoContainers.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

// Deletes every face of faces from mesh, patch by patch in breadth-first order, after giving each
// of their corners that keeps a face a first half-edge in a face that stays; corners left without
// faces stay as vertices without half-edges. Sends one TopoMeshModification of type 1, also for
// an empty set. Handles that are null, deleted or of another mesh are passed over.
// Cost: O(sum of the faces' corners * valence) plus the sort of the corners.
ZO_GEOMALG_API void deleteTopoMeshFaces(TopoMesh& mesh,
                                        zo::unordered_set<TopoMeshFace> const& faces);

} // namespace zoGeom
