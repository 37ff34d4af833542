#pragma once

// Signed distance from every vertex of a source mesh to a fixed target mesh, both placed in a
// common world frame by their own affine matrices.

#include "Base/zoLinear/zoLinearMatrix.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoUtil {
class Progress;
}

namespace zoGeom {

class CompactMesh;
class Octree;
class OctreeTris;

// The target is fixed at construction; calculate may then run for any number of sources.
class ZO_GEOMALG_API MeshDeviation {
public:
  // octree, octreeTris: the target's vertex octree and its triangle table (MeshCache). All
  // three are kept by reference and must outlive the object unchanged.
  // progress: may be null; reports per-thread fractions and is polled for cancellation.
  MeshDeviation(CompactMesh const& target, zoLinear::AffineMatrix const& targetMatrix,
                Octree const& octree, OctreeTris const& octreeTris, zoUtil::Progress* progress);
  ~MeshDeviation();
  MeshDeviation(MeshDeviation const&) = delete;
  MeshDeviation& operator=(MeshDeviation const&) = delete;

  // Fills deviations (one float per source vertex, provided by the caller) with each vertex's
  // world distance to the target, positive on the side the vertex's own normal points to
  // (negated again with flipSign). A source without normals gets unsigned distances. With
  // selectedOnly and a vertex selection with a set bit, unselected vertices get the largest float.
  // A vertex with no closest point (no target triangle, a non-finite position) gets the
  // distance of an empty search, 1.3407807929942596e154 as a float (infinity), unsigned.
  // On cancellation a thread stops at once; the rest of its block keeps what the caller had.
  // sourceMatrix is only read. Runs on the shared pool, one closest-point query per thread;
  // the values do not depend on the thread count. Prints "   meshDeviation thread time: %d %f \n"
  // per block and "   meshDeviation: %f s\n". A null source or deviations does nothing.
  void calculate(CompactMesh const* source, zoLinear::AffineMatrix& sourceMatrix, float* deviations,
                 bool selectedOnly, bool flipSign);

private:
  class MeshDeviationImpl;
  MeshDeviationImpl* m_impl;
  bool m_owns;
};

} // namespace zoGeom
