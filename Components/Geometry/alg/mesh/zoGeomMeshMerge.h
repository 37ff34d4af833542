#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomMeshPlacement.h"

namespace zoUtil {
class Progress;
}

namespace zoGeom {

class CompactMesh;

// Joins placed meshes into a destination and welds every vertex lying within a tolerance box of
// an earlier representative: the destination's vertices and the placed sources' vertices are
// replaced by the representatives, and the destination's triangles followed by the sources'
// are rewritten to use them. About O(N log^2 N) for N vertices in all.
// Only positions and triangles come from the sources. The destination's own lines, line strips,
// strips, fans and polygons follow its new numbering; its other per-vertex arrays follow it too
// when every representative is one of its own vertices, and are removed otherwise. Its triangle
// normals are removed when sources add triangles.
class ZO_GEOMALG_API MeshMerge {
public:
  // sources: borrowed, must outlive merge; a null mesh counts as empty, the destination may be
  //   among them (its content before the merge is read).
  // tolerance: half the edge of the welding box; two vertices differing by at most this on every
  //   axis are welded. A negative or NaN tolerance welds nothing.
  MeshMerge(CompactMesh& mesh, zo::list<MeshPlacement> const& sources, float tolerance);
  ~MeshMerge();
  MeshMerge(MeshMerge const&) = delete;
  MeshMerge& operator=(MeshMerge const&) = delete;

  // Welds and sends one topology notice. The counts are taken afresh on every call, so a second
  // call welds the result again.
  void merge(zoUtil::Progress& progress);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
