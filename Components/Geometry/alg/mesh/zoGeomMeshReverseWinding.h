#pragma once

// Reversing the winding (and so the facing) of triangles of a compact mesh in place: the whole
// mesh with its strips and fans, the selected triangles, or the connected parts holding a given
// triangle. A triangle (a, b, c) becomes (b, a, c). Boundary stitching turns the components whose
// orientation disagrees with the three-argument form. Each sends one notice of type 1 without
// remap. O(V + T) (the component form adds the selection's flood, O(V + T)).

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// Reverses every triangle, strip and fan; negates every triangle normal, and every vertex normal
// when flipNormals. A strip of length 4, p0 p1 p2 p3, becomes p0 p2 p1 p3; an odd one is reversed
// end to end; any other even strip of 6 or more points (reversing it end to end would keep its
// winding) becomes two strips, p2 p1 p0 and p1 p2 .. p(k-1), so that strip arrays can grow.
// Strips of fewer than three points are copied unchanged. A fan keeps its hub and reverses the
// rest. The notice marks the vertex normals modified (flipNormals) or valid, the triangles,
// triangle normals, strips and fans modified and the UVs valid.
ZO_GEOMALG_API void meshReverseWinding(CompactMesh& mesh, bool flipNormals);

// Reverses the triangles selected in the mesh's triangle selection (bits past the triangle count,
// or triangles past the selection's size, count as not selected); negates their triangle normals
// and, once each, the vertex normals of their corners (so a vertex shared with an unselected
// triangle is negated too). The notice marks triangles, normals and triangle normals modified and
// UVs valid.
ZO_GEOMALG_API void meshReverseSelectedWinding(CompactMesh& mesh);

// Adds triangle to the mesh's triangle selection (bits already set stay set), grows the selection
// over every vertex-connected component holding a selected triangle, and reverses it as
// meshReverseSelectedWinding does; the selection then holds exactly the reversed triangles.
// adjacency: meshAdjTris of mesh. A triangle outside [0, T) adds nothing.
ZO_GEOMALG_API void meshReverseWinding(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                       int triangle);

} // namespace zoGeom
