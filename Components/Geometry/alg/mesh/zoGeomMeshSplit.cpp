// Splitting a mesh into pieces of bounded vertex count: one partition of the triangles grown
// through the vertex-to-triangle adjacency, then one meshExtract per subset sharing one vertex
// table. Linear in the mesh plus the pieces' sizes.
#include "Geometry/alg/mesh/zoGeomMeshSplit.h"

#include <memory>

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomMeshExtractPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshPartition.h"
#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshSubset.h"

namespace zoGeom {

void meshSplit(CompactMesh const& mesh, int size, zo::vector<CompactMesh*>& pieces) {
  pieces.clear();
  zoOS::StopWatch watch;
  MeshAdjTris adjacency;
  meshAdjTris(mesh, adjacency);
  zo::list<zo::Reference<MeshSubset>> subsets;
  {
    MeshPartition partition(mesh, adjacency, size);
    subsets = partition.partition();
  }
  if (subsets.size() == 1)
    return;
  pieces.reserve(subsets.size());
  // One vertex table for all pieces, so that each piece costs its own size, not the mesh's.
  zo::vector<int> scratch;
  for (zo::Reference<MeshSubset> const& subset : subsets) {
    auto piece = std::make_unique<CompactMesh>();
    meshExtract(*piece, mesh, *subset, scratch);
    pieces.push_back(piece.get());
    piece.release();
  }
  debugChannel().print("meshSplit: %f s\n", watch.clear());
}

} // namespace zoGeom
