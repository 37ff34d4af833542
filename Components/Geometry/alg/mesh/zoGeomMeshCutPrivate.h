#pragma once

// Direct access to the clean-up after a cut, for its tests: the same code the cut runs.

#include "Base/zo/zoContainers.h"
#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {
namespace detail {

// The passes of the clean-up over region (taken out of it as vertices go), each removed vertex
// sent on removed (may be null) before it is deleted. wholeMeshSweep: each pass's flip sweep
// runs over every edge of the mesh instead of only the edges at the region.
// Returns the number of passes run.
ZO_GEOMALG_API int conditionCutRegion(TopoMesh& mesh, zo::set<TopoMeshVertex>& region, double tol,
                                      zoRTB::SignalArg<TopoMeshVertex>* removed,
                                      bool wholeMeshSweep);
// Whether v is at a sliver triangle, judged through the two edges at v.
ZO_GEOMALG_API bool conditionHasSliverTriangle(TopoMeshVertex v);
// Flips v down to its target valence and deletes it, or undoes the flips; flips need an end and
// an opposite corner in region.
ZO_GEOMALG_API bool conditionRemoveVertexBySwaps(TopoMesh& mesh, zo::set<TopoMeshVertex>& region,
                                                 TopoMeshVertex v);

} // namespace detail
} // namespace zoGeom
