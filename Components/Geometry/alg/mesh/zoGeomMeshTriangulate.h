#pragma once

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class Remap;

// Gives a mesh that holds only polygons a triangle array: each polygon q0 .. q(n-1) is fanned
// from its first corner into (q0, q(l), q(l+1)), l = 1 .. n - 2, polygons in order. The
// polygons stay. Nothing happens when the mesh already has triangles or has no polygons.
// A polygon of fewer than three corners yields no triangle; one of fewer than two corners, one
// running past the end of the corner array, or one with a corner outside the vertex range is
// skipped. Sends one MeshModification::Topology notice (triangles modified) when triangles
// were made. O(corners).
// remap: resized to (triangles made, polygons) and set to the polygon of every new triangle;
//   left as it was when nothing happens.
ZO_GEOMALG_API void meshTriangulate(CompactMesh& mesh, Remap& remap);
// The same without a map.
ZO_GEOMALG_API void meshTriangulate(CompactMesh& mesh);

} // namespace zoGeom
