// Face-set deletion: re-point the first half-edges of the set's corners at faces that stay, then
// delete the faces by breadth-first walks over twins inside the set, one notice at the end.

#include "Geometry/alg/mesh/zoGeomTopoMeshDeleteFaces.h"

#include <algorithm>

#include "Geometry/alg/mesh/zoGeomTopoMeshFaceWalkPrivate.h"

namespace zoGeom {

void deleteTopoMeshFaces(TopoMesh& mesh, zo::unordered_set<TopoMeshFace> const& faces) {
  // Membership and visits by face id: the set is asked once per ring half-edge and face side.
  std::size_t const nf = topo_detail::Records::faces(mesh).size();
  zo::vector<char> inSet(nf, 0), visited(nf, 0);
  zo::vector<TopoMeshVertex> corners;
  for (TopoMeshFace f : faces) {
    if (f.mesh() != &mesh || f.isDeleted() || inSet[f.id()])
      continue;
    inSet[f.id()] = 1;
    detail::forEachFaceEdge(f, [&](TopoMeshEdge h) { corners.push_back(h.origin()); });
  }
  // The corners in handle order without repeats, as getAdjacentVertices gives them.
  std::sort(corners.begin(), corners.end(), zo::less<TopoMeshVertex>());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  for (TopoMeshVertex v : corners) {
    for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge h = it.next();) {
      if (!inSet[h.face().id()]) {
        mesh.setFirstEdge(v, h);
        break;
      }
    }
  }
  zo::vector<TopoMeshFace> queue;
  for (TopoMeshFace seed : faces) {
    if (seed.mesh() == &mesh && inSet[seed.id()])
      detail::breadthFirstFaces(
          seed, visited, queue, [&](TopoMeshFace g) { return inSet[g.id()] != 0; },
          [&](TopoMeshFace g) { mesh.deleteFace(g); });
  }
  TopoMeshModification mod(mesh, TopoMeshModification::Topology);
  mesh.modified(mod);
}

} // namespace zoGeom
