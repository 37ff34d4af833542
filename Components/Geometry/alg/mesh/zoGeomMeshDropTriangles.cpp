// Deleting chosen triangles while the caller's selection survives: the selection is set aside,
// the chosen triangles and their corners are selected and deleted, and the saved bits are put
// back through the deletion's vertex remap and a triangle remap rebuilt from the dropped set
// (the deletion compacts stably). Linear in V + T.
#include "Geometry/alg/mesh/zoGeomMeshDropTrianglesPrivate.h"

#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {
namespace detail {

int dropTrianglesKeepingSelection(CompactMesh& mesh, MeshAdjTris const& adjacency,
                                  BitVector const& drop) {
  int const numTris = mesh.getNumTriangles();
  int const numVerts = mesh.getNumVertices();
  BitVector dropped(drop);
  dropped.resize(numTris);
  int const count = dropped.count();
  if (count == 0)
    return 0;

  BitVector keepTris(mesh.getSelectedTriangles());
  keepTris.resize(numTris);
  BitVector keepVerts(mesh.getSelectedVertices());
  keepVerts.resize(numVerts);

  mesh.getSelectedTriangles() = dropped;
  mesh.getSelectedVertices().resize(0);
  mesh.getSelectedVertices().resize(numVerts);
  MeshSelect(mesh, adjacency).selectVerticesFromTriangles();
  MeshDeleteSelected deleter(mesh);
  deleter();

  // Put back the caller's bits; the deleter left both selections empty.
  zo::Reference<Remap> const& vertexRemap = deleter.getRemap();
  BitVector& selTris = mesh.getSelectedTriangles();
  selTris.resize(mesh.getNumTriangles());
  if (keepTris.count() > 0) {
    int next = 0;
    for (int t = 0; t < numTris; ++t) {
      if (dropped.test(t))
        continue;
      if (keepTris.test(t))
        selTris.set(next);
      ++next;
    }
  }
  BitVector& selVerts = mesh.getSelectedVertices();
  selVerts.resize(mesh.getNumVertices());
  if (keepVerts.count() > 0 && vertexRemap)
    for (int v = 0; v < numVerts; ++v)
      if (keepVerts.test(v) && (*vertexRemap)[v] >= 0)
        selVerts.set((*vertexRemap)[v]);
  return count;
}

} // namespace detail
} // namespace zoGeom
