#pragma once

// In-place transforms of float point arrays, meshes and their normals by float affine
// matrices, of 2D arrays and two-dimensional vertex attributes by a 2D scale and offset, of
// half-edge meshes by double affine matrices, and the exchange of two compact meshes.
// Arrays of more than 9,999 points are spread over the shared pool, smaller ones stay on the
// calling thread; the results are the same either way.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearMatrix.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Base/zoString/zoStringCString.h"
#include "Base/zoUtil/zoUtilTransform2d.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zoGeom {

class CompactMesh;
class PointMesh;

// Maps n xyz float triples in place as row vectors (x, y, z, 1) times the 4 x 3 matrix.
// Nothing happens when the matrix is the identity within epsilonTolFlt, points is null or n < 1.
ZO_GEOMALG_API void meshTransform(float* points, int n, zoLinear::AffineMatrixFlt const& matrix);

// Maps n normals by the matrix's normal matrix (inverse transpose, sign of the determinant kept)
// and renormalises them; there is no identity shortcut. A singular matrix leaves the directions
// as they are (only renormalised).
ZO_GEOMALG_API void meshTransformNormals(float* normals, int n,
                                         zoLinear::AffineMatrixFlt const& matrix);

// Positions and vertex normals; a MeshModification::Positions notice, the normals marked when the
// mesh has them.
// The identity (within epsilonTolFlt) changes nothing and sends nothing.
ZO_GEOMALG_API void meshTransform(PointMesh& mesh, zoLinear::AffineMatrixFlt const& matrix);
// The point mesh form plus the triangle normals, marked when the mesh has them.
ZO_GEOMALG_API void meshTransform(CompactMesh& mesh, zoLinear::AffineMatrixFlt const& matrix);

// Maps n xy float pairs in place by the transform (see zoUtil::Transform2d for the kinds).
// A transform of kind 1 within epsilonTolFlt of the identity is skipped; kind 0 always runs.
// Nothing happens for a null array or n < 1.
ZO_GEOMALG_API void meshTransform2d(float* points, int n, zoUtil::Transform2d const& transform);

// Maps the named two-dimensional vertex attribute and sends a MeshModification::Data notice: UVs
// marked for "uvs", STs for "sts", the attribute's name marked for any other name. A missing
// attribute or one of another dimension is left untouched and unannounced, as is a skipped
// identity.
ZO_GEOMALG_API void meshTransform2d(PointMesh& mesh, zoString::CString const& name,
                                    zoUtil::Transform2d const& transform);

// The kind 0 transform taking the range from onto the range to, axis by axis.
// An axis on which from has zero or non-finite size keeps scale 1 and carries from's minimum
// onto to's; an empty range on either side gives the identity.
ZO_GEOMALG_API zoUtil::Transform2d changeOfBasis2d(zoLinear::Range2d const& from,
                                                   zoLinear::Range2d const& to);

// Maps every vertex of the half-edge mesh and sends a TopoMeshModification::Positions notice, the
// identity included.
ZO_GEOMALG_API void meshTransform(TopoMesh& mesh, zoLinear::AffineMatrix const& matrix);

// Maps the vertices of the listed entities (a vertex; an edge's two ends; the corners of a face),
// each vertex once however many entities hold it, then sends a TopoMeshModification::Positions
// notice, also for an empty list. Null entities and entities of other meshes are skipped.
ZO_GEOMALG_API void meshTransform(TopoMesh& mesh, zo::vector<TopoMeshEntity> const& entities,
                                  zoLinear::AffineMatrix const& matrix);

// Exchanges the whole content of a and b (each keeps its own signals), then sends each a
// MeshModification::Topology notice marking every vertex attribute of either mesh, and polygons,
// strips and fans, triangle normals, lines and line strips where either mesh has them: first a's,
// then b's.
ZO_GEOMALG_API void meshSwap(CompactMesh& a, CompactMesh& b);

} // namespace zoGeom
