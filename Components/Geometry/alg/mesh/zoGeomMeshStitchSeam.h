#pragma once

// Seam stitching on a half-edge mesh: two boundary chains, or two whole boundary loops, are
// resampled to the same number of edges with their vertices paired in order, and optionally
// merged into shared edges.

#include "Base/zoRTB/zoRTBSignal.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomTopoMesh.h"

namespace zo {
class ImplBase;
}

namespace zoGeom {

// Zips boundary chains of one TopoMesh. The longer chain keeps its geometry; the other is moved
// onto it, with vertices inserted where the samplings differ and edges contracted where the
// chains turn apart by more than 85 degrees.
class ZO_GEOMALG_API MeshStitchSeam {
public:
  // Sent with every vertex an edit is about to delete (a contraction or a merge), while it lives.
  zoRTB::SignalArg<TopoMeshVertex> vertexRemovedSignal;

  explicit MeshStitchSeam(TopoMesh& mesh);
  ~MeshStitchSeam();
  MeshStitchSeam(MeshStitchSeam const&) = delete;
  MeshStitchSeam& operator=(MeshStitchSeam const&) = delete;

  // Zips the stretch a0..a1 (forward along the boundary) with b0..b1 (backward), pairing a0 with
  // b0 and a1 with b1; with merge the paired edges become twins, and where both chains bulge
  // alike between two seam vertices the faces folded onto each other there are cut away.
  // tol: a fraction of an edge's length under which a projection snaps to an edge end.
  // Leaves the mesh untouched and sends nothing when a vertex is null, foreign, deleted or off the
  // boundary, when a1 is not on a0's loop or b1 not on b0's, or when a stretch has no edge.
  // Otherwise sends one TopoMeshModification of type Topology.
  void stitch(TopoMeshVertex a0, TopoMeshVertex a1, TopoMeshVertex b0, TopoMeshVertex b1,
              double tol, bool merge);
  // Zips the loop through a with the loop through b (the longer loop shapes half of the seam, the
  // other the other half). Refused as stitch is, and also when a and b lie on one loop or the
  // vertices of b's loop nearest to a and to its opposite vertex coincide.
  void stitchCircular(TopoMeshVertex a, TopoMeshVertex b, double tol, bool merge);

  // After a call: true when the first-named side kept its geometry (it had at least as many
  // edges as the other), false when the roles were swapped.
  bool preservedA() const;

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
