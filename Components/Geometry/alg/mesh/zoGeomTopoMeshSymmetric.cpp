// Symmetric copies. The cut deletes the faces touching the back half-space and the vertices
// left bare; the mirror vertices come from the reflection matrix; every boundary loop of the kept
// part is listed before any bridging quad exists (the quads' own sides are twinless until the
// final pairing and would otherwise look like boundary) and then joined quad by quad; the mirror
// faces list their corners in reverse so that the copy keeps an outward orientation; meshTwin
// pairs everything at the end. O(V + F) plus the pairing.

#include "Geometry/alg/mesh/zoGeomTopoMeshSymmetric.h"

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshDeleteFaces.h"

namespace zoGeom {

namespace {

using MirrorMap = zo::unordered_map<TopoMeshEntity, TopoMeshEntity>;

void removeNegativeHalf(TopoMesh& mesh, zoLinear::Plane const& plane, zo::unordered_set<TopoMeshVertex>& removed) {
  zo::unordered_set<TopoMeshFace> faces;
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList())
    if (plane.eval(v.point()) < -zoLinear::epsilonTol)
      getAdjacentFaces(v, faces);
  deleteTopoMeshFaces(mesh, faces);
  for (TopoMeshVertex v = mesh.firstVertex(); v;) {
    TopoMeshVertex const next = v.nextInList();
    if (!v.firstEdge()) {
      removed.insert(v);
      mesh.deleteVertex(v);
    }
    v = next;
  }
}

void mirrorVertices(TopoMesh& mesh, zoLinear::Plane const& plane, zo::vector<TopoMeshVertex> const& vertices,
                    MirrorMap& map) {
  zoLinear::AffineMatrix m(1.0);
  m.mirror(plane);
  for (TopoMeshVertex v : vertices)
    map[TopoMeshEntity(v)] = TopoMeshEntity(mesh.allocVertex(v.point() * m));
}

// Joins every boundary loop through the mirrored vertices to its mirror image.
void bridgeBoundaryLoops(TopoMesh& mesh, zo::vector<TopoMeshVertex> const& vertices, MirrorMap const& map) {
  zo::unordered_set<TopoMeshEdge> listed;
  zo::vector<TopoMeshEdge> loops;
  std::size_t const bound = static_cast<std::size_t>(mesh.numEdges());
  for (TopoMeshVertex v : vertices) {
    if (!v.onBoundary())
      continue;
    // Every boundary fan of v, so a vertex where two loops meet starts both.
    for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge start = it.next();) {
      if (start.twin() || listed.count(start))
        continue;
      TopoMeshEdge h = start;
      for (std::size_t k = 0; h && k < bound && listed.insert(h).second; ++k) {
        loops.push_back(h);
        h = TopoMeshBoundaryIterator::nextBoundaryEdge(h);
        if (h == start)
          break;
      }
    }
  }
  for (TopoMeshEdge h : loops) {
    auto mu = map.find(TopoMeshEntity(h.origin()));
    auto mw = map.find(TopoMeshEntity(h.destination()));
    if (mu == map.end() || mw == map.end())
      continue;
    mesh.allocQuad(h.destination(), h.origin(), mu->second.asVertex(), mw->second.asVertex());
  }
}

// Mirrors the faces (breadth-first over twins inside the set), corners reversed, then pairs.
void mirrorFaces(TopoMesh& mesh, zo::vector<TopoMeshFace> const& order, zo::unordered_set<TopoMeshFace> const& set,
                 MirrorMap& map) {
  zo::unordered_set<TopoMeshFace> visited;
  zo::vector<TopoMeshFace> queue;
  zo::vector<TopoMeshVertex> corners;
  for (TopoMeshFace seed : order) {
    if (visited.count(seed))
      continue;
    queue.clear();
    queue.push_back(seed);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      TopoMeshFace const g = queue[head];
      if (!visited.insert(g).second)
        continue;
      corners.clear();
      TopoMeshEdge const first = g.firstEdge();
      TopoMeshEdge h = first;
      int n = g.numVertices();
      bool complete = true;
      do {
        auto it = map.find(TopoMeshEntity(h.origin()));
        if (it == map.end())
          complete = false;
        else
          corners.insert(corners.begin(), it->second.asVertex());
        TopoMeshEdge const t = h.twin();
        if (t && set.count(t.face()) && !visited.count(t.face()))
          queue.push_back(t.face());
        h = h.next();
      } while (h != first && --n > 0);
      if (!complete)
        continue;
      if (TopoMeshFace const mf = mesh.allocFace(corners))
        map[TopoMeshEntity(g)] = TopoMeshEntity(mf);
    }
  }
  meshTwin(mesh);
}

void notify(TopoMesh& mesh) {
  TopoMeshModification mod(mesh, TopoMeshModification::Topology);
  mesh.modified(mod);
}

} // namespace

void makeSymmetric(TopoMesh& mesh, zoLinear::Plane const& plane, MirrorMap& mirrors) {
  mirrors.clear();
  zo::unordered_set<TopoMeshVertex> removed;
  removeNegativeHalf(mesh, plane, removed);
  zo::vector<TopoMeshVertex> vertices;
  vertices.reserve(static_cast<std::size_t>(mesh.numVertices()));
  for (TopoMeshVertex v = mesh.firstVertex(); v; v = v.nextInList())
    vertices.push_back(v);
  zo::vector<TopoMeshFace> faces;
  faces.reserve(static_cast<std::size_t>(mesh.numFaces()));
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    faces.push_back(f);
  zo::unordered_set<TopoMeshFace> const faceSet(faces.begin(), faces.end());
  mirrors.reserve(vertices.size() + faces.size());
  mirrorVertices(mesh, plane, vertices, mirrors);
  bridgeBoundaryLoops(mesh, vertices, mirrors);
  mirrorFaces(mesh, faces, faceSet, mirrors);
  notify(mesh);
}

void makeSymmetric(TopoMesh& mesh, zoLinear::Plane const& plane) {
  MirrorMap mirrors;
  makeSymmetric(mesh, plane, mirrors);
}

TopoMesh* computeSymmetricCopy(TopoMesh& mesh, zoLinear::Plane const& plane, MirrorMap& mirrors) {
  if (!plane.isValid())
    return nullptr;
  TopoMesh* copy = new TopoMesh(mesh);
  makeSymmetric(*copy, plane, mirrors);
  return copy;
}

void makeSymmetricable(TopoMesh& mesh, zoLinear::Plane const& plane, zo::unordered_set<TopoMeshVertex>& removed) {
  removeNegativeHalf(mesh, plane, removed);
  zo::vector<TopoMeshFace> strip;
  zo::unordered_set<TopoMeshFace> inStrip;
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    if (f.hasBoundaryEdge()) {
      strip.push_back(f);
      inStrip.insert(f);
    }
  // The ring of faces bordering the boundary faces, gathered apart so that the walk over the
  // boundary faces does not see its own additions.
  zo::vector<TopoMeshFace> ring;
  for (TopoMeshFace f : strip) {
    TopoMeshEdge const first = f.firstEdge();
    TopoMeshEdge h = first;
    int n = f.numVertices();
    do {
      TopoMeshEdge const t = h.twin();
      if (t && !inStrip.count(t.face()))
        ring.push_back(t.face());
      h = h.next();
    } while (h != first && --n > 0);
  }
  for (TopoMeshFace f : ring)
    if (inStrip.insert(f).second)
      strip.push_back(f);
  zo::vector<TopoMeshVertex> corners;
  getAdjacentVertices(inStrip, corners);
  MirrorMap map;
  mirrorVertices(mesh, plane, corners, map);
  bridgeBoundaryLoops(mesh, corners, map);
  mirrorFaces(mesh, strip, inStrip, map);
  notify(mesh);
}

void makeSymmetricable(TopoMesh& mesh, zoLinear::Plane const& plane) {
  zo::unordered_set<TopoMeshVertex> removed;
  makeSymmetricable(mesh, plane, removed);
}

} // namespace zoGeom
