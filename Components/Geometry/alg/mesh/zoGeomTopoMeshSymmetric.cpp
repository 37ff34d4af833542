// Symmetric copies. The cut deletes the faces touching the back half-space and the vertices
// left bare; the mirror vertices come from the reflection matrix; every boundary loop of the kept
// part is listed before any bridging quad exists (the quads' own sides are twinless until the
// final pairing and would otherwise look like boundary) and then joined quad by quad; the mirror
// faces list their corners in reverse so that the copy keeps an outward orientation; meshTwin
// pairs everything at the end. O(V + F) plus the pairing.

#include "Geometry/alg/mesh/zoGeomTopoMeshSymmetric.h"

#include <algorithm>

#include "Geometry/alg/mesh/zoGeomMeshTwin.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshAdjacency.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshDeleteFaces.h"
#include "Geometry/alg/mesh/zoGeomTopoMeshFaceWalkPrivate.h"

namespace zoGeom {

namespace {

using MirrorMap = zo::unordered_map<TopoMeshEntity, TopoMeshEntity>;
using topo_detail::Records;

// The mirror of each vertex by id (null for none), beside the entity map the caller receives.
using MirrorOf = zo::vector<TopoMeshVertex>;

void removeNegativeHalf(TopoMesh& mesh, zoLinear::Plane const& plane,
                        zo::unordered_set<TopoMeshVertex>& removed) {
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

void mirrorVertices(TopoMesh& mesh, zoLinear::Plane const& plane,
                    zo::vector<TopoMeshVertex> const& vertices, MirrorMap& map,
                    MirrorOf& mirrorOf) {
  zoLinear::AffineMatrix m(1.0);
  m.mirror(plane);
  mirrorOf.assign(Records::vertices(mesh).size(), TopoMeshVertex());
  for (TopoMeshVertex v : vertices) {
    TopoMeshVertex const w = mesh.allocVertex(v.point() * m);
    mirrorOf[v.id()] = w;
    map[TopoMeshEntity(v)] = TopoMeshEntity(w);
  }
}

// Joins every boundary loop through the mirrored vertices to its mirror image.
void bridgeBoundaryLoops(TopoMesh& mesh, zo::vector<TopoMeshVertex> const& vertices,
                         MirrorOf const& mirrorOf) {
  zo::vector<char> listed(Records::edges(mesh).size(), 0);
  zo::vector<TopoMeshEdge> loops;
  std::size_t const bound = static_cast<std::size_t>(mesh.numEdges());
  for (TopoMeshVertex v : vertices) {
    if (!v.onBoundary())
      continue;
    // Every boundary fan of v, so a vertex where two loops meet starts both.
    for (TopoMeshEdgeVertexIterator it(v); TopoMeshEdge start = it.next();) {
      if (start.twin() || listed[start.id()])
        continue;
      TopoMeshEdge h = start;
      for (std::size_t k = 0; h && k < bound && !listed[h.id()]; ++k) {
        listed[h.id()] = 1;
        loops.push_back(h);
        h = TopoMeshBoundaryIterator::nextBoundaryEdge(h);
      }
    }
  }
  for (TopoMeshEdge h : loops) {
    TopoMeshVertex const u = h.origin(), w = h.destination();
    if (mirrorOf[u.id()] && mirrorOf[w.id()])
      mesh.allocQuad(w, u, mirrorOf[u.id()], mirrorOf[w.id()]);
  }
}

// Mirrors the faces (breadth-first over twins inside the set), corners reversed, then pairs.
// inSet flags the set's faces by id.
void mirrorFaces(TopoMesh& mesh, zo::vector<TopoMeshFace> const& order,
                 zo::vector<char> const& inSet, MirrorMap& map, MirrorOf const& mirrorOf) {
  zo::vector<char> visited(inSet.size(), 0);
  zo::vector<TopoMeshFace> queue;
  zo::vector<TopoMeshVertex> corners;
  auto inside = [&](TopoMeshFace g) { return g.id() < inSet.size() && inSet[g.id()]; };
  for (TopoMeshFace seed : order)
    detail::breadthFirstFaces(seed, visited, queue, inside, [&](TopoMeshFace g) {
      corners.clear();
      bool complete = true;
      detail::forEachFaceEdge(g, [&](TopoMeshEdge h) {
        TopoMeshVertex const m = mirrorOf[h.origin().id()];
        complete = complete && m;
        corners.push_back(m);
      });
      if (!complete)
        return;
      // The mirrored corners in reverse order, from the mirror of the last corner.
      std::reverse(corners.begin(), corners.end());
      if (TopoMeshFace const mf = mesh.allocFace(corners))
        map[TopoMeshEntity(g)] = TopoMeshEntity(mf);
    });
  meshTwin(mesh);
}

// Mirrors the vertices, joins the loops, mirrors the faces (flagged by id in inSet), pairs and
// sends the closing notice.
void mirrorAndJoin(TopoMesh& mesh, zoLinear::Plane const& plane,
                   zo::vector<TopoMeshVertex> const& vertices,
                   zo::vector<TopoMeshFace> const& faces, zo::vector<char> const& inSet,
                   MirrorMap& map) {
  MirrorOf mirrorOf;
  mirrorVertices(mesh, plane, vertices, map, mirrorOf);
  bridgeBoundaryLoops(mesh, vertices, mirrorOf);
  mirrorFaces(mesh, faces, inSet, map, mirrorOf);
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
  zo::vector<char> inSet(Records::faces(mesh).size(), 0);
  for (TopoMeshFace f : faces)
    inSet[f.id()] = 1;
  mirrors.reserve(vertices.size() + faces.size());
  mirrorAndJoin(mesh, plane, vertices, faces, inSet, mirrors);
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

void makeSymmetricable(TopoMesh& mesh, zoLinear::Plane const& plane,
                       zo::unordered_set<TopoMeshVertex>& removed) {
  removeNegativeHalf(mesh, plane, removed);
  zo::vector<TopoMeshFace> strip;
  zo::vector<char> inStrip(Records::faces(mesh).size(), 0);
  for (TopoMeshFace f = mesh.firstFace(); f; f = f.nextInList())
    if (f.hasBoundaryEdge()) {
      strip.push_back(f);
      inStrip[f.id()] = 1;
    }
  // The ring of faces bordering the boundary faces, gathered apart so that the walk over the
  // boundary faces does not see its own additions.
  zo::vector<TopoMeshFace> ring;
  for (TopoMeshFace f : strip) {
    detail::forEachFaceEdge(f, [&](TopoMeshEdge h) {
      TopoMeshEdge const t = h.twin();
      if (t && !inStrip[t.face().id()])
        ring.push_back(t.face());
    });
  }
  zo::vector<TopoMeshVertex> corners;
  for (TopoMeshFace f : ring)
    if (!inStrip[f.id()]) {
      inStrip[f.id()] = 1;
      strip.push_back(f);
    }
  for (TopoMeshFace f : strip)
    detail::forEachFaceEdge(f, [&](TopoMeshEdge h) { corners.push_back(h.origin()); });
  std::sort(corners.begin(), corners.end(), zo::less<TopoMeshVertex>());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  MirrorMap map;
  mirrorAndJoin(mesh, plane, corners, strip, inStrip, map);
}

void makeSymmetricable(TopoMesh& mesh, zoLinear::Plane const& plane) {
  zo::unordered_set<TopoMeshVertex> removed;
  makeSymmetricable(mesh, plane, removed);
}

} // namespace zoGeom
