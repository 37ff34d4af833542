#pragma once

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class BitVector;
class CompactMesh;
class PointMesh;
class Remap;

// Carries a vertex renumbering through every per-vertex array of mesh (positions, normals, UVs,
// STs, colours and every named attribute) and through the vertex selection, then cuts or grows
// the mesh down to remap.getNumNew() vertices. O(V * floats per vertex), one scratch array.
// remap: entry i is the new index of old vertex i; -1, or any entry outside [0, getNumNew()),
//   drops the vertex. Its size() must be the vertex count and getNumNew() at most that.
// Where several old vertices map to one new index, the highest old index supplies the values and
// the new vertex is selected when any of them was. A new index no old vertex maps to gets zeros.
// Returns false, leaving the mesh as it was, when remap does not fit the mesh as above.
// Sends no notice: the caller builds it.
ZO_GEOMALG_API bool meshRemapVertexData(PointMesh& mesh, Remap const& remap);

// Renumbers every index list of mesh through a vertex remap: triangles, lines, line strips,
// triangle strips, triangle fans and polygons. O(T + total list length), in place.
// An element that names a dropped vertex, or an index outside [0, remap.size()), is dropped
// whole: a triangle (with its triangle normal and selection bit), a line, or a whole row of a
// line strip, strip, fan or polygon list. Points past the last row of a list are dropped too once
// any row is. Elements whose corners merge into one vertex are kept.
// dropTriangles: optional; its set bits drop those triangles as well (null: none).
// triangleRemap: optional output, the old-to-new triangle map (sequential when none dropped).
// Returns the number of triangles dropped. Sends no notice.
ZO_GEOMALG_API int meshRemapVertexIndices(CompactMesh& mesh, Remap const& remap,
                                          BitVector const* dropTriangles = nullptr,
                                          Remap* triangleRemap = nullptr);

// meshRemapVertexData followed by meshRemapVertexIndices: the whole mesh follows remap.
// triangleRemap: optional output as above. Returns false, changing nothing, when remap does not
// fit the mesh. Sends no notice.
ZO_GEOMALG_API bool meshApplyVertexRemap(CompactMesh& mesh, Remap const& remap,
                                         Remap* triangleRemap = nullptr);

} // namespace zoGeom
