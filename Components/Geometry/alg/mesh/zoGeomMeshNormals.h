#pragma once

// Triangle and vertex normals of compact meshes, and normalisation of float vector arrays.

#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class PointMesh;

// Stores the unit normal of every triangle in the triangle normal array (allocating it) and
// sends a MeshModification::Data notice with the triangle normals marked. Degenerate triangles
// get (0, 0, 1).
// A triangle with a corner outside [0, V) counts as degenerate.
// A mesh without triangles is left as it is, without a notice.
ZO_GEOMALG_API void meshComputeTriangleNormals(CompactMesh& mesh);

// Sets every vertex normal (allocating the array) to the normalised, unweighted sum of the unit
// normals of the triangles at the vertex, once per corner the vertex holds; marks the normals
// computed and sends a MeshModification::Data notice with the normals marked. O(V + T).
// A vertex without triangles, or whose sum cancels, gets (0, 0, 1). Corners outside [0, V)
// receive nothing; their triangle counts as degenerate for the others.
// A mesh without vertices is left as it is, without a notice.
ZO_GEOMALG_API void meshComputeNormals(CompactMesh& mesh);

// Normalises n float triples in place on the shared pool; a vector of squared length at most
// 1e-20 (or NaN) becomes (0, 0, 1). A null array or n < 1 does nothing.
ZO_GEOMALG_API void meshNormalize(float* vectors, int n);

// Normalises the mesh's vertex normals and sends a MeshModification::Data notice with the normals
// marked; the computed flag is kept. A mesh without normals is left as it is, without a notice.
ZO_GEOMALG_API void meshNormalize(PointMesh& mesh);

} // namespace zoGeom
