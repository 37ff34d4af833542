#pragma once

// Interpolation inside the triangles of a compact mesh: per-vertex UVs or attribute elements
// blended with barycentric weights, and the blend of two surface points as a coordinate on a
// triangle both touch.

#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshCoord.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshAttributes;
struct MeshUV;

// uv = w0 uv(corner 0) + s uv(corner 1) + t uv(corner 2) of triangle tri, with w0 = (1 - s) - t,
// in float. A mesh without UVs gives (0, 0). A triangle outside the mesh, or a corner outside
// the vertices, leaves uv as it was.
ZO_GEOMALG_API void meshInterpolate(CompactMesh const& mesh, int tri, float s, float t, MeshUV& uv);

// Element e of dst = w0 src[a] + s src[b] + t src[c], per component, in float. Nothing is
// written unless a, b and c are elements of src, e is an element of dst and both have the same
// dimension.
ZO_GEOMALG_API void meshInterpolate(MeshAttributes const& src, int a, int b, int c, float s,
                                    float t, MeshAttributes& dst, int e);

// The coordinate of w1 p1 + w2 p2 (p1, p2 the points of c1 and c2) on a triangle that both
// points touch: their triangle, or a neighbour they reach through an edge or a vertex within
// tol. The blend's weights are the unclamped barycentric weights of its projection on that
// triangle's plane. The invalid coordinate (triangle -1) when no triangle is shared, or when
// either coordinate's triangle, or a corner of it, lies outside the mesh.
// adjTris: meshAdjTris of mesh. Cost: a half-edge mesh of the triangles around the corners of
// both triangles.
ZO_GEOMALG_API MeshCoord meshCoordInterpolate(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                                              double w1, MeshCoord const& c1, double w2,
                                              MeshCoord const& c2, double tol);

} // namespace zoGeom
