#pragma once

// Connected components of compact meshes (triangles joined through shared corners) and of
// half-edge meshes (faces joined through twinned half-edges).

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class TopoMesh;

// Number of components: triangles sharing a vertex (a corner is enough) belong to one.
// Components are numbered in the order of their lowest-numbered triangle. O(V + T).
// adj: meshAdjTris of the same mesh; triangles it lists outside [0, T) are ignored.
// labels: may be null; otherwise resized to V, labels[v] = the component of the triangles that
// use v, -1 for a vertex no triangle uses. Corners outside [0, V) join nothing.
ZO_GEOMALG_API int meshComponents(CompactMesh const& mesh, MeshAdjTris const& adj,
                                  Array<int>* labels);

// Number of components of a half-edge mesh: faces joined by a chain of twinned half-edges
// belong to one; faces sharing only a vertex do not. O(F + E).
ZO_GEOMALG_API int meshComponents(TopoMesh& mesh);

} // namespace zoGeom
