// Deleting the selection of a compact mesh: a stable compaction of the vertex and triangle
// arrays through delete maps, linear in V + T, with no sorting. A selected vertex survives while
// an unselected triangle uses it.
#include "Geometry/alg/mesh/zoGeomMeshDeleteSelected.h"

#include "Base/zoOS/zoOSStopWatch.h"
#include "Geometry/alg/mesh/zoGeomMeshCarriedPrivate.h"
#include "Geometry/alg/mesh/zoGeomMeshRemapVertices.h"
#include "Geometry/alg/mesh/zoGeomMeshSelect.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomDebug.h"
#include "Geometry/defs/zoGeomMeshModification.h"

namespace zoGeom {

MeshDeleteSelected::MeshDeleteSelected(CompactMesh& mesh) : m_mesh(&mesh) {}

MeshDeleteSelected::~MeshDeleteSelected() = default;

void MeshDeleteSelected::operator()() {
  CompactMesh& mesh = *m_mesh;
  BitVector& selTris = mesh.getSelectedTriangles();
  if (selTris.count() == 0)
    return;
  int const numVerts = mesh.getNumVertices();
  int const numTris = mesh.getNumTriangles();
  // Bits past the triangles select nothing; a vertex selection of another length is cut or
  // padded to the vertex count.
  if (selTris.size() != numTris) {
    selTris.resize(numTris);
    if (selTris.count() == 0)
      return;
  }
  BitVector& selVerts = mesh.getSelectedVertices();
  if (selVerts.size() != numVerts)
    selVerts.resize(numVerts);

  if (selTris.count() == numTris) {
    debugChannel().print("meshDeleteSelected:  deleting all vertices(%d) and triangles(%d)\n",
                         numVerts, numTris);
    mesh.resizeTriangleArray(0);
    mesh.resizeVertexArray(0);
    mesh.resizeLineArray(0);
    mesh.getLineStrips().clear();
    mesh.getTriStrips().clear();
    mesh.getTriFans().clear();
    mesh.getPolys().clear();
    selTris.resize(0);
    selVerts.resize(0);
    // Every vertex is gone: a fresh map of -1 entries, so no holder reads a stale one.
    m_remap = new Remap(numVerts, 0);
    MeshModification mod(&mesh, MeshModification::Topology);
    mesh.modified(mod);
    return;
  }

  zoOS::StopWatch watch;
  BitVector deleted(selVerts);
  MeshTriangle const* tris = mesh.getTriangles();
  // Most corners are unselected vertices: the inline test spares them the call.
  for (int t = 0; t < numTris; ++t) {
    if (selTris.test(t))
      continue;
    for (int c = 0; c < 3; ++c)
      if (deleted.test(tris[t][c]))
        deleted.clear(tris[t][c]);
  }
  debugChannel().print("meshDeleteSelected:  vertices %d(%d)  triangles %d(%d)\n", selVerts.count(),
                       numVerts, selTris.count(), numTris);

  zo::Reference<Remap> vertexRemap = new Remap(numVerts, numVerts - deleted.count());
  vertexRemap->setDeleteMap(deleted);

  detail::CarriedData const carried(mesh);

  meshRemapVertexData(mesh, *vertexRemap);
  debugChannel().print("  delete vertices: %f s\n", watch.clear());

  Remap triangleRemap;
  meshRemapVertexIndices(mesh, *vertexRemap, &selTris, &triangleRemap);
  debugChannel().print("  delete triangles: %f s\n", watch.clear());

  // Cleared but sized to the new counts, so a later set() selects.
  selTris.clearAll();
  selTris.resize(mesh.getNumTriangles());
  mesh.getSelectedVertices().clearAll();
  mesh.getSelectedVertices().resize(mesh.getNumVertices());
  m_remap = vertexRemap;

  MeshRemap const meshRemap(*vertexRemap, &triangleRemap);
  MeshModification mod(&mesh, MeshModification::Topology, &meshRemap);
  carried.markDataValid(mod);
  carried.markIndexListsModified(mod);
  mesh.modified(mod);
}

void MeshDeleteSelected::operator()(MeshAdjTris const& adjTris, zo::vector<int> const& triangles) {
  CompactMesh& mesh = *m_mesh;
  int const numTris = mesh.getNumTriangles();
  mesh.getSelectedVertices().resize(mesh.getNumVertices());
  BitVector& selTris = mesh.getSelectedTriangles();
  selTris.resize(numTris);
  for (int t : triangles)
    if (t >= 0 && t < numTris)
      selTris.set(t);
  MeshSelect(mesh, adjTris).selectVerticesFromTriangles();
  (*this)();
}

} // namespace zoGeom
