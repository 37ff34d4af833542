#pragma once

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshSubset;

// Fills dst with the subset of src: new vertex i is the source vertex at entry i of the
// subset's vertex list, with every named per-vertex attribute of src (attributes of dst with
// the same names are replaced), and new triangle j is the source triangle at entry j of the
// triangle list, its corners renumbered to the new vertices.
// Triangle normals of src follow their triangles; dst's own are dropped when src has none.
// A corner whose vertex is not in the vertex list becomes -1 (of a vertex listed twice, the last
// entry counts). A vertex entry outside src's vertex range gives a vertex of zeros, and a
// triangle entry outside its triangle range the triangle (-1, -1, -1).
// Nothing of dst's old numbering survives: its attributes that src lacks are kept but
// zero-filled, its lines, line strips, triangle strips, fans and polygons are emptied, and both
// selections are cleared at the new counts.
// Sends dst one MeshModification::Topology notice without remap, marking every attribute written
// or zeroed and every index list emptied. O(subset + source vertex count + dst's old index lists).
// dst may be src: the source is then read from a copy.
ZO_GEOMALG_API void meshExtract(CompactMesh& dst, CompactMesh const& src, MeshSubset const& subset);

// meshExtract of the selected vertices and selected triangles of src, in ascending order.
ZO_GEOMALG_API void meshExtract(CompactMesh& dst, CompactMesh const& src);

} // namespace zoGeom
