#pragma once

#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomArray.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;
class MeshAdjVertices;

// Deforms a mesh from handle displacements: handles move by exactly their displacement and the
// other (free) vertices by the harmonic interpolation of them, the solution of L_FF x = -L_FH d
// per coordinate for the cotangent Laplacian L (per-edge weights cot a + cot b, one term on a
// boundary edge). The Laplacian is assembled once; initialize fixes the handles; each deform
// starts again from the rest positions.
// Cost: assembly O(V * valence^2); a deform is three conjugate-gradient solves of F unknowns,
// each at most F steps of O(nnz).
class ZO_GEOMALG_API DeformDiffusion {
public:
  // Records the mesh's positions as the rest state. The mesh and the adjacencies (meshAdjTris
  // and meshAdjVertices of the mesh) are kept by reference and must outlive the object.
  DeformDiffusion(CompactMesh& mesh, MeshAdjTris const& adjTris,
                  MeshAdjVertices const& adjVertices);
  ~DeformDiffusion();
  DeformDiffusion(DeformDiffusion const&) = delete;
  DeformDiffusion& operator=(DeformDiffusion const&) = delete;

  // Sets the handles (vertex indices; one listed twice counts once, at its first position) and
  // builds the reduced system. False, keeping the previous handles, when an index lies outside
  // the mesh or the adjacencies do not fit it.
  bool initialize(Array<int> const& handles);

  // Moves every vertex: handle k of the list by displacements[k], the free vertices by the
  // diffused displacement. A free vertex whose solve stops short of convergence takes the last
  // iterate (finite by the solver's rules); one in a part of the mesh without handles stays at
  // rest, as do all free vertices for a coordinate whose displacements are not finite.
  // Sends no notice: the caller announces the position change.
  // False, leaving the mesh as it was, before a successful initialize, with fewer displacements
  // than handles, or when the mesh's vertex count has changed.
  bool deform(Array<zoLinear::Vector> const& displacements);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
