#pragma once

#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshAdjTris;

// Covers the triangles of a compact mesh with triangle strips for rendering and stores them as the
// mesh's strips; its triangle array is left as it is and its fans are removed. Keeps the mesh and
// the adjacency by reference: both outlive the object.
class ZO_GEOMALG_API MeshTriStrip {
public:
  // adjacency: meshAdjTris of the mesh (triangles of each vertex in ascending order). Entries
  // naming a triangle or vertex the mesh lacks are passed over.
  MeshTriStrip(CompactMesh& mesh, MeshAdjTris const& adjacency);
  ~MeshTriStrip();
  MeshTriStrip(MeshTriStrip const&) = delete;
  MeshTriStrip& operator=(MeshTriStrip const&) = delete;

  // Greedy strips of at most maxLength points, each grown from the first triangle not covered yet
  // as the longest of three trials (one per edge of that triangle). Strip p0 .. p(n-1) stands for
  // (p(j-2), p(j-1), p(j)) for even j and (p(j-1), p(j-2), p(j)) for odd j, so every triangle keeps
  // its orientation. stitch: joins all strips into one through repeated points, which add only
  // degenerate triangles.
  // maxLength is clamped to [3, T + 2], T the triangle count; a very large value sets no limit.
  // Every call covers all triangles anew, replacing the strips of an earlier one. Sends a
  // MeshModification::Data notice marked strips and fans and prints
  // "MeshTriStrip: triangles(%d) compactness(%f): %f s\n" with compactness 2 V / P (P the strip
  // points, 1 when there are none).
  // O(T * (maxLength + valence)) worst case; memory the strips and three trials.
  void computeStrips(int maxLength, bool stitch);

private:
  zo::ImplBase* m_impl;
  bool m_owns;
};

} // namespace zoGeom
