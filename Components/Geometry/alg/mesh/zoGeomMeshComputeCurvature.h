#pragma once

// Cotangent weights of triangles and discrete curvature per vertex (cotangent mean-curvature
// normal, angle-deficit Gaussian curvature over the mixed Voronoi area).

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"
#include "Geometry/defs/zoGeomMeshRecords.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshAdjVertices;

// The cotangents of one triangle's angles at corners 0, 1 and 2.
struct Cotangents {
  double c[3] = {0.0, 0.0, 0.0};

  double& operator[](int i) { return c[i]; }
  double operator[](int i) const { return c[i]; }
};

// What meshCurvature measures. Any other value gives 0 everywhere.
enum MeshCurvature : int {
  MeshCurvatureMean = 0,         // H, signed by the vertex normals
  MeshCurvatureGaussian = 1,     // K
  MeshCurvatureMinPrincipal = 2, // the principal curvature of smaller magnitude
  MeshCurvatureMaxPrincipal = 3  // the principal curvature of larger magnitude
};

// Resizes cotangents to the triangle count and fills record t with the cotangents of triangle
// t's corner angles, (u . w) / sqrt(|u|^2 |w|^2 - (u . w)^2) in double for the edge vectors u, w
// leaving the corner; runs on the shared pool. O(T).
// positions: three floats per vertex, not necessarily the mesh's own; null gives an empty array.
// Degenerate triangles get infinite or NaN cotangents; so does a triangle with a corner outside
// [0, V) (NaN).
ZO_GEOMALG_API void computeCotangents(CompactMesh const& mesh, MeshVertex const* positions,
                                      Array<Cotangents>& cotangents);

// One curvature value per vertex into values. Interior vertices (more than one neighbour and as
// many neighbours as triangles) are measured. Every other vertex with triangles is a boundary
// vertex, filled in two passes: first each one without exactly two neighbours takes the mean of
// its interior neighbours, then each one with at most two neighbours the mean of its neighbours
// that have more than two. Vertices without triangles, and boundary vertices without such
// neighbours, get 0. A degenerate triangle (one with a non-finite cotangent) adds nothing to the
// cotangent and area sums of its corners, and to their angle sums only its angles that are
// numbers (0 or pi at collinear corners); a vertex with no other triangle gets 0.
// O(V + T) for bounded valence; three runs on the shared pool.
// adjTris, adjVertices: the adjacency of the same mesh (one of another mesh gives meaningless
// values but is never read out of range).
// matrix: places the mesh for the measurement only (positions and normals are copied).
// values: V floats, written in full; null writes nothing.
// The mesh must carry vertex normals: without them every value is 0.
ZO_GEOMALG_API void meshCurvature(CompactMesh const& mesh, MeshAdjTris const& adjTris,
                                  MeshAdjVertices const& adjVertices,
                                  zoLinear::AffineMatrixFlt const& matrix, MeshCurvature kind,
                                  float* values);

} // namespace zoGeom
